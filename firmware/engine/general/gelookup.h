// Ground length of a longitude unit by latitude band (|latitude in 1e-5 degree| >> 16,
// 0..137). Bands come from gelookup_latitudeBand; the tables do not check them.
#pragma once

#include <cstdint>

constexpr int GELOOKUP_BANDS = 138;

// The band of a latitude, north or south, clamped to the table.
inline int gelookup_latitudeBand(int32_t latitude)
{
    uint32_t magnitude = latitude < 0 ? 0u - static_cast<uint32_t>(latitude) : static_cast<uint32_t>(latitude);
    uint32_t band = magnitude >> 16;
    return band > GELOOKUP_BANDS - 1 ? GELOOKUP_BANDS - 1 : static_cast<int>(band);
}

// Metres per longitude unit at the band, in 1/4096 metre (4559 at the equator).
int32_t gelookup_cosLatitude(int band);
// Longitude units per metre at the band, in 1/4096 (3680 at the equator).
int32_t gelookup_secLatitude(int band);

// Ground offset in metres of a world delta taken at a latitude (1e-5 degree): a longitude step
// shrinks by the latitude's cosine. Not the view's scale, which a zoomed-out map stretches.
void gelookup_deltaToMetres(int32_t latitude, int32_t dx, int32_t dy, int32_t *mx, int32_t *my);
// Straight-line ground distance in metres between two world points, at the first one's latitude.
int32_t gelookup_groundMetres(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

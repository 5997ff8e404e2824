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

// Ground length of a longitude unit by latitude band (|latitude in 1e-5 degree| >> 16,
// 0..137). Callers compute the band; it is not checked.
#pragma once

#include <cstdint>

constexpr int GELOOKUP_BANDS = 138;

// Metres per longitude unit at the band, in 1/4096 metre (4559 at the equator).
int32_t gelookup_cosLatitude(int band);
// Longitude units per metre at the band, in 1/4096 (3680 at the equator).
int32_t gelookup_secLatitude(int band);

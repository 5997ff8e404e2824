// A position on the map: 1/100000 degree, x east, y north.
#pragma once

#include <cstdint>

struct WorldPoint {
    int32_t x;
    int32_t y;
    bool operator==(const WorldPoint &) const = default;
};

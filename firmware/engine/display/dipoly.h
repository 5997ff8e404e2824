// One area polygon on the 2D map: the class visibility switches the map screen sets, and the
// fill of a decoded polygon (its shell and holes) in its class colour.
#pragma once

#include "engine/display/diviewport.h"

#include <cstdint>

constexpr int DIPOLY_CLASSES = 129; // 0..127 own classes, 128 every height class
constexpr int DIPOLY_HEIGHT_CLASS = 128;
constexpr int DIPOLY_MAX_VERTICES = 1024;
constexpr int DIPOLY_MAX_RINGS = 128;
constexpr int DIPOLY_LAND_CLASS = 14;

struct AreaPoint {
    int32_t x, y; // offsets from the centre in 2^shift world units
};

// A decoded polygon as the sector walk hands it over.
struct AreaShape {
    const AreaPoint *points; // the shell, then the hole rings (each closing on its first vertex)
    int shellCount;
    int holeCount;
    int polyClass;
    int32_t centreX, centreY;
    int shift;
    uint8_t holed; // a polygon with holes: collinear shell vertices are thinned, AA by class only
    uint8_t convex;
    uint8_t boxTest; // 0 when the sector lies wholly in view or the record spares the test
    Rect box;        // world units, when boxTest
};

int dipoly_initClassVisibility();
void dipoly_setClassVisible(int index, int visible);
int dipoly_isClassVisible(int index);
// A 64-bit world coordinate held to the 32-bit range.
inline int32_t dipoly_clampWorld(int64_t v)
{
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// The index of a polygon class in the visibility table (every height class shares 128).
inline int dipoly_visibilityIndex(int polyClass)
{
    return polyClass >= DIPOLY_HEIGHT_CLASS ? DIPOLY_HEIGHT_CLASS : polyClass;
}

// A map without land polygons of its own: its rectangle in the colour of height 0.
void dipoly_fillLand(const Rect *bounds, const Viewport *frame);
// The height a height class stands for: the top of its 200 m band.
int32_t dipoly_bandHeight(int polyClass);
// Projects and fills the shape; 1 when it was filled.
int dipoly_fill(const AreaShape *shape, const Viewport *frame);

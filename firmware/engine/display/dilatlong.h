// Latitude/longitude grid lines over the map.
#pragma once

#include "engine/display/diviewport.h"

// World units between lines; 0 or less: no lines that way.
struct GridSpacing {
    int32_t x;
    int32_t y;
};

int dilatlong_init();
void dilatlong_setGridSpacing(int32_t x, int32_t y);
void dilatlong_getGridSpacing(int32_t *x, int32_t *y);
// The first grid line at or after a visible edge (2D: strictly above a non-negative edge).
int64_t dilatlong_firstLine(int32_t edge, int32_t spacing, int is3D);
void dilatlong_draw(const GridSpacing *spacing, const Viewport *frame);

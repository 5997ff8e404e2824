// The pen of every road-like line: a graphics pen plus the half width of the 3D ribbon.
#pragma once

#include "engine/graphics/grpen.h"

#include <cstdint>

struct GeoPen {
    GraphPen pen;
    uint8_t width3D;
};

// From the template, or the graphics library's default pen when there is none.
void digeopen_init(GeoPen *pen, const GraphPen *templatePen, uint8_t width3D);

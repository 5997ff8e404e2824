// The line style carried in the graphics context.
#pragma once

#include <cstdint>

struct GraphBitmap;

struct GraphPen {
    uint8_t width;         // 0 = thin line
    int16_t colour;        // pixel value of the current depth
    int32_t dashPattern;   // -1 = solid, else 32 on/off bits
    GraphBitmap *texture;  // NULL = plain colour
    uint16_t transparency; // 0 = opaque .. 256
    uint8_t antialias;
};

void graph_initPen(GraphPen *pen);

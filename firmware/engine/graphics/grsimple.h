// Pixels, spans, rectangles, thin lines, circles and segment clipping on the current
// context. Functions ending in Unclipped expect coordinates inside the clip.
#pragma once

#include "engine/general/gerect.h"

#include <cstdint>

struct GraphSegment {
    int16_t x0, y0, x1, y1;
};

enum {
    GRAPH_OUT_BELOW = 1,
    GRAPH_OUT_ABOVE = 2,
    GRAPH_OUT_LEFT = 4,
    GRAPH_OUT_RIGHT = 8,
};

void graph_setPixel(int x, int y, int colour);
void graph_blendPixel(int x, int y, int colour, int transparency);
void graph_blendPixelRgb(int x, int y, int r, int g, int b, int transparency);
void graph_drawHLine(int x0, int x1, int y, int colour);
// y0 is the lower end.
void graph_drawVLine(int x, int y0, int y1, int colour);
void graph_fillRect(const Rect *r, int colour);

void graph_drawLineUnclipped(int x0, int y0, int x1, int y1, int colour, int transparency);
void graph_drawLineAAUnclipped(int x0, int y0, int x1, int y1, int colour);

int graph_outcode(int x, int y);
// 0 and out untouched when nothing of the segment lies in the clip.
int graph_clipLine(int x0, int y0, int x1, int y1, GraphSegment *out);
int graph_drawLine(int x0, int y0, int x1, int y1, int width, int colour);
int graph_drawLineAA(int x0, int y0, int x1, int y1, int width, int colour);
int graph_drawLineTransparent(int x0, int y0, int x1, int y1, int colour, int transparency);

void graph_drawCircle(int cx, int cy, int radius, int colour);
void graph_fillCircle(int cx, int cy, int radius, int colour);
// 256 chords between the points of the 8-bit angles.
void graph_drawEllipse(int cx, int cy, int rx, int ry, int colour);

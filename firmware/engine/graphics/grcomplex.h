// Area fills beyond the plain rectangle (transparent overlays, four-corner gradients) and the
// thick, dashed and textured lines and polylines.
#pragma once

#include "engine/general/gerect.h"

#include <cstdint>

struct GraphBitmap;

// A polygon or polyline vertex: x in 1/512 pixel, y in pixels.
struct PolyVertex {
    int32_t x;
    int32_t y;
};

// One gradient colour: 8.8 fixed point per channel (channel value x 256).
struct GradientColour {
    int32_t r, g, b;
};

// One row of the span table shared by the thick lines and the convex anti-aliased fill.
struct GraphSpan {
    int16_t left, right;
};
constexpr int GRAPH_SPAN_ROWS = 2048;
extern GraphSpan graph_spans[GRAPH_SPAN_ROWS];
// The round ends of a thick line into the span table (row y at index base - y): on rows both
// discs cover, the start disc gives the left limit and the end disc the right one.
void graph_addDiscSpans(int x0, int y0, int x1, int y1, int radius, int base);

// Transparency 0..255 (255 draws nothing); new = (colour x (256 - t) + old x t) >> 8.
void graph_fillRectTransparent(const Rect *r, int colour, int transparency);
// Corners top-left, top-right, bottom-left, bottom-right; dither applies to 16-bit surfaces
// (8-bit surfaces are always error-diffused).
void graph_fillGradientRect(const Rect *r, const int colours[4], int dither);
void graph_gradientColourAt(GradientColour *out, const Rect *r, const GradientColour corners[4], int x, int y);
void graph_fillGradientRect8(int left, int bottom, int right, int top, const GradientColour corners[4], int dither);

// Width w is the radius of the end discs: the band is 2w + 1 pixels across; 0 = thin line.
void graph_drawThickLineUnclipped(int x0, int y0, int x1, int y1, int width, int colour);
void graph_drawThickLineAAUnclipped(int x0, int y0, int x1, int y1, int width, int colour);
void graph_drawTexturedThickLine(int x0, int y0, int x1, int y1, int width, const GraphBitmap *texture);
void graph_drawTexturedThickLineAA(int x0, int y0, int x1, int y1, int width, const GraphBitmap *texture);
// Bit 0 of *pattern says whether a pixel is drawn; the word rotates right per unit of length
// and is written back, so a polyline keeps its dash phase.
void graph_drawPatternLineUnclipped(int x0, int y0, int x1, int y1, int colour, int transparency, uint32_t *pattern);
int graph_drawPatternLine(int x0, int y0, int x1, int y1, int colour, int transparency, uint32_t *pattern);
void graph_drawPolyline(int count, const PolyVertex *points, int colour, int width);
void graph_drawPolylineAA(int count, const PolyVertex *points, int colour, int width);

// Polygon fills: the even-odd scan-line filler for polygons of several rings, the faster
// convex filler, their anti-aliased and pattern variants, the texture mapper, and the area
// and centroid of an outline. Vertices are PolyVertex (x in 1/512 pixel, y in pixels).
#pragma once

#include "engine/graphics/grcomplex.h"

#include <cstdint>

struct GraphBitmap;

// Limits of the scan-line tables.
constexpr int GRAPH_POLY_VERTICES = 4096;
constexpr int GRAPH_POLY_EDGES = 128;

struct GraphTexture {
    uint32_t mode; // bit 0: texels of value 0 are not drawn; bit 1: tiled
    uint8_t sizeU; // texels per row
    uint8_t sizeV; // rows
    const void *texels;
    uint8_t depth; // 8 or 16, the surface's depth
};

// A texture coordinate in 1/4096 texel.
struct TexCoord {
    int32_t u, v;
};

// Each ring closes by repeating its first vertex; ringStarts lists where rings begin (0 rings:
// the whole array is one). Holes and overlaps follow the even-odd rule.
void graph_fillPolygon(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts, int colour);
void graph_fillPolygonAA(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts, int colour);
// The pattern: 8-bit, width and height powers of two, tiled from the surface's top-left.
void graph_fillPolygonPattern(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts,
                              const GraphBitmap *pattern);
// One ring whose last vertex joins the first.
void graph_fillConvexPolygon(int count, const PolyVertex *vertices, int colour);
void graph_fillConvexPolygonAA(int count, const PolyVertex *vertices, int colour);
void graph_fillConvexPolygonPattern(int count, const PolyVertex *vertices, const GraphBitmap *pattern);
void graph_fillTexturedPolygon(int count, const PolyVertex *vertices, const TexCoord *coords,
                               const GraphTexture *texture);
// 0 with the centroid and area set; 1 for fewer than 3 points; 2 for a zero area (*area = 0).
// Any coordinate unit; the area is positive for anticlockwise vertices (y up).
int graph_polygonCentroid(const int32_t *xs, const int32_t *ys, uint32_t count, int32_t *cx, int32_t *cy,
                          int32_t *area);

// Small 2D and 3D vector operations of the display and the route simulation.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/graphics/grcomplex.h"

#include <cstdint>

struct Vertex3D {
    int32_t x;
    int32_t y;
    int32_t z;
};

void divertex_offset(WorldPoint *p, int32_t dx, int32_t dy);
void divertex_scale(WorldPoint *v, int32_t factor);
int divertex_equal(WorldPoint a, WorldPoint b);
int64_t divertex_dot2D(WorldPoint a, WorldPoint b);
int divertex_isSameDirection(WorldPoint a, WorldPoint b);
int32_t divertex_getLength2D(WorldPoint v);
int divertex_isLeftTurn(WorldPoint a, WorldPoint b);
// The outline point at corner c between neighbours a and b, w to the side (flag picks the
// side when both neighbours lie the same way).
WorldPoint divertex_getJoinPoint(WorldPoint c, WorldPoint a, WorldPoint b, int32_t w, int flag);
void divertex_worldToScreen(WorldPoint world, ScreenPoint *screen);
void divertex_set3D(Vertex3D *v, int32_t x, int32_t y, int32_t z);
Vertex3D divertex_subtract3D(Vertex3D a, Vertex3D b);
int64_t divertex_dot3D(Vertex3D a, Vertex3D b);
void divertex_setLength3D(Vertex3D *v, int32_t length);
void divertex_drawMarker(WorldPoint p, int colour);
// A screen point as a polygon vertex (x in 1/512 pixel), held to the range that fits.
PolyVertex divertex_toPolyVertex(ScreenPoint s);


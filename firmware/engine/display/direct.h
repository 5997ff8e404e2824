// Small operations on the display's world rectangles (inclusive bounds, y up).
#pragma once

#include "engine/display/diviewport.h"
#include "engine/graphics/grcomplex.h"

void direct_copy(Rect *dst, const Rect *src);
void direct_setEmpty(Rect *r);
int direct_isEmpty(const Rect *r);
void direct_union(Rect *r, const Rect *other);
void direct_fromPoint(Rect *r, WorldPoint p);
void direct_square(Rect *r, int32_t x, int32_t y, int32_t size);
void direct_centre(const Rect *r, WorldPoint *p);
// A filled screen rectangle with a border whose corners keep the fill.
void direct_drawFramed(const Rect *screenRect, int fill, int border);
// The corners of a world rectangle on the screen (in 3D cut to the ground first); the count,
// 0 when nothing is left.
int direct_projectWorldRect(const Rect *part, const Viewport *frame, PolyVertex out[8]);
void direct_fillWorldRect(const Rect *r, const Viewport *frame, int colour);

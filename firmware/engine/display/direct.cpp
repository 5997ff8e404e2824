// World rectangle helpers of the map display: empty rectangles, unions and centres, the
// framed screen box, and filling the part of a world rectangle that is in view.
#include "engine/display/direct.h"

#include "engine/display/di3dcalls.h"
#include "engine/display/divertex.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"

// Keeps world rectangles with inclusive bounds and turns them into screen polygons. A bounding box
// can start from direct_setEmpty and grow through direct_union, which recognises the inverted
// bounds as empty. direct_fillWorldRect cuts its rectangle to the view, has
// direct_projectWorldRect turn the cut into screen vertices, and fills the resulting polygon.
void direct_copy(Rect *dst, const Rect *src) { *dst = *src; }

void direct_setEmpty(Rect *r) { *r = {2147483637, 2147483637, -2147483638, -2147483638}; }

// Bounds are inclusive, so a single point with left equal to right is not empty.
int direct_isEmpty(const Rect *r) { return r->right < r->left || r->top < r->bottom; }

void direct_union(Rect *r, const Rect *other)
{
    // The inverted bounds of an empty rectangle must not be merged, so the other one replaces
    // them.
    if (direct_isEmpty(r)) {
        *r = *other;
        return;
    }
    if (other->left < r->left) r->left = other->left;
    if (other->bottom < r->bottom) r->bottom = other->bottom;
    if (other->right > r->right) r->right = other->right;
    if (other->top > r->top) r->top = other->top;
}

void direct_fromPoint(Rect *r, WorldPoint p) { *r = {p.x, p.y, p.x, p.y}; }

void direct_square(Rect *r, int32_t x, int32_t y, int32_t size) { *r = {x, y, x + size, y + size}; }

void direct_centre(const Rect *r, WorldPoint *p)
{
    // The sum is taken in 64 bits because two large coordinates overflow 32; the division rounds
    // towards zero, so -3 and 0 give -1.
    p->x = static_cast<int32_t>((int64_t(r->left) + r->right) / 2);
    p->y = static_cast<int32_t>((int64_t(r->bottom) + r->top) / 2);
}

void direct_drawFramed(const Rect *s, int fill, int border)
{
    graph_fillRect(s, fill);
    graph_drawLine(s->left + 1, s->top, s->right - 1, s->top, 0, border);
    graph_drawLine(s->left + 1, s->bottom, s->right - 1, s->bottom, 0, border);
    graph_drawLine(s->left, s->bottom + 1, s->left, s->top - 1, 0, border);
    graph_drawLine(s->right, s->bottom + 1, s->right, s->top - 1, 0, border);
}

int direct_projectWorldRect(const Rect *part, const Viewport *frame, PolyVertex out[8])
{
    WorldPoint corners[4] = {
        {part->left, part->bottom}, {part->left, part->top}, {part->right, part->top}, {part->right, part->bottom}};
    WorldPoint clipped[8];
    int count = 4;
    // Corners behind the camera have no usable projection, so 3D clips before converting; the cut
    // can change the corner count.
    if (frame->is3D) count = di3Dengi_clipPointArray(corners, 4, clipped, 8);
    else
        for (int i = 0; i < 4; i++) clipped[i] = corners[i];
    if (count < 3) return 0;
    for (int i = 0; i < count; i++) {
        ScreenPoint s;
        diviewport_worldToScreen(frame, clipped[i], &s);
        out[i] = divertex_toPolyVertex(s);
    }
    return count;
}

void direct_fillWorldRect(const Rect *r, const Viewport *frame, int colour)
{
    const Rect *v = diviewport_getVisibleRect(frame);
    // A rectangle that covers the whole view needs no projection, in 3D either.
    if (v->left >= r->left && v->right <= r->right && v->bottom >= r->bottom && v->top <= r->top) {
        graph_clear(colour);
        return;
    }
    Rect part;
    PolyVertex poly[8];
    if (!gerect_intersect(&part, v, r)) return;
    int count = direct_projectWorldRect(&part, frame, poly);
    if (count >= 3) graph_fillConvexPolygon(count, poly, colour);
}

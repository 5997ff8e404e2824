// The grid of latitude and longitude lines: projected straight in 2D, clipped to the
// ground footprint in 3D, always in translucent blue.
#include "engine/display/distats.h"
#include "engine/display/dilatlong.h"

#include "engine/display/di3dcalls.h"
#include "engine/display/display.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "platform/fwreset.h"

namespace {

// Draws evenly spaced vertical and horizontal lines over the visible rectangle. The spacing kept
// here is only stored and handed back; dilatlong_draw works from the spacing its caller passes,
// finds the first line with dilatlong_firstLine and sends each line through drawWorldLine, which
// counts those drawn.
GridSpacing g_spacing;
FW_RESET([] { g_spacing = {}; }, FWRESET_GUIDANCE);
constexpr int kTransparency = 200;

void drawWorldLine(const Viewport *frame, WorldPoint a, WorldPoint b, int colour)
{
    ScreenPoint s0, s1;
    if (frame->is3D) {
        // Clipping shortens the local copies a and b; a line with nothing left is neither drawn
        // nor counted.
        if (!di3Dengi_clipSegment64(&a, &b)) return;
        di3Dengi_projectWorldPoint(&s0.x, &s0.y, a.x, a.y);
        di3Dengi_projectWorldPoint(&s1.x, &s1.y, b.x, b.y);
    } else {
        display_projectPoint(&s0.x, &s0.y, a.x, a.y);
        display_projectPoint(&s1.x, &s1.y, b.x, b.y);
    }
    graph_drawLineTransparent(s0.x, s0.y, s1.x, s1.y, colour, kTransparency);
    distats_counters.gridLines++;
}

} // namespace

int dilatlong_init()
{
    g_spacing = {0, 0};
    return 1;
}

void dilatlong_setGridSpacing(int32_t x, int32_t y) { g_spacing = {x, y}; }

void dilatlong_getGridSpacing(int32_t *x, int32_t *y)
{
    *x = g_spacing.x;
    *y = g_spacing.y;
}

// spacing must not be 0. The remainder truncates towards zero: with spacing 100, edge -250 gives
// -200, while edge 250 gives 300 in 2D but 200 in 3D, where clipping deals with the line before
// the edge. The 64-bit result lets the caller step past the int32_t range without wrapping.
int64_t dilatlong_firstLine(int32_t edge, int32_t spacing, int is3D)
{
    int64_t first = int64_t(edge) - edge % spacing;
    if (!is3D && edge >= 0) first += spacing;
    return first;
}

void dilatlong_draw(const GridSpacing *spacing, const Viewport *frame)
{
    const Rect *v = diviewport_getVisibleRect(frame);
    int colour = graph_rgbToPixel(0, 0, 200);
    if (spacing->x > 0)
        for (int64_t x = dilatlong_firstLine(v->left, spacing->x, frame->is3D); x < v->right; x += spacing->x)
            drawWorldLine(frame, {int32_t(x), v->bottom}, {int32_t(x), v->top}, colour);
    if (spacing->y > 0)
        for (int64_t y = dilatlong_firstLine(v->bottom, spacing->y, frame->is3D); y < v->top; y += spacing->y)
            drawWorldLine(frame, {v->left, int32_t(y)}, {v->right, int32_t(y)}, colour);
}

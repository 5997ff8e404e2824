// The GPS position arrow: drawn when switched on and the fix is valid, as a yellow line
// arrow with a thin black one over it.
#include "engine/display/diarrow.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/guidance/gpparse.h"
#include "platform/fwreset.h"

namespace {
bool g_shown;
FW_RESET([] { g_shown = false; }, FWRESET_GUIDANCE);
} // namespace

int diarrow_init()
{
    g_shown = false;
    return 1;
}

void diarrow_hide() { g_shown = false; }
void diarrow_show() { g_shown = true; }
int diarrow_isShown() { return g_shown; }

void diarrow_drawArrow(int x, int y, int angle, int width, int colour)
{
    int32_t s = imath_sin(angle & 0xFF), c = imath_cos(angle & 0xFF);
    int tipX = x + ((18 * s) >> 12), tipY = y + ((18 * c) >> 12);
    int wx = (-5 * s) >> 12, wy = (-5 * c) >> 12;
    graph_drawLine(x, y, tipX, tipY, width, colour);
    graph_drawLine(tipX, tipY, tipX + wx + wy, tipY + wy - wx, width, colour);
    graph_drawLine(tipX, tipY, tipX + wx - wy, tipY + wy + wx, width, colour);
}

int diarrow_getScreenBox(Viewport *frame, Rect *out)
{
    if (!g_shown || !gpparse_isFixValid()) return 0;
    WorldPoint p = {gpparse_getLongitude(), gpparse_getLatitude()};
    if (!diviewport_isPointVisible(frame, p)) return 0;
    ScreenPoint s;
    diviewport_worldToScreen(frame, p, &s);
    *out = {s.x - 21, s.y - 21, s.x + 21, s.y + 21}; // the arrow's 18 pixels and its head, any way round
    return 1;
}

void diarrow_draw(Viewport *frame)
{
    if (!g_shown || !gpparse_isFixValid()) return;
    WorldPoint p = {gpparse_getLongitude(), gpparse_getLatitude()};
    if (!diviewport_isPointVisible(frame, p)) return;
    int angle = static_cast<int>(int64_t(gpparse_getCourse()) * 256 / 3600000) - frame->rotation;
    ScreenPoint s;
    diviewport_worldToScreen(frame, p, &s);
    // Yellow and black at the surface's depth (0xFFE0 and 0 are 16-bit pixels).
    diarrow_drawArrow(s.x, s.y, angle & 0xFF, 2, graph_rgbToPixel(255, 255, 0));
    diarrow_drawArrow(s.x, s.y, angle & 0xFF, 0, graph_rgbToPixel(0, 0, 0));
}

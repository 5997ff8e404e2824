// Frame timing text over the map: drawn when switched on, from the start time the frame
// stored in the viewport.
#include "engine/display/difps.h"

#include "engine/display/difonts.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>

namespace {
constexpr ScreenPoint kDefaultPosition = {2, -12};
bool g_enabled;
ScreenPoint g_position = kDefaultPosition;
void reset()
{
    g_enabled = false;
    g_position = kDefaultPosition;
}
FW_RESET(reset, FWRESET_GUIDANCE);
} // namespace

void difps_setEnabled(int on) { g_enabled = on != 0; }

void difps_setPosition(ScreenPoint position, ScreenPoint *previous)
{
    if (previous != nullptr) *previous = g_position;
    g_position = position;
}

void difps_beginFrame(Viewport *vp) { vp->frameStart = osTime(); }

void difps_formatText(char *out, int size, uint32_t ms)
{
    if (ms == 0) ms = 1;
    // Tenths of a frame per second: 199 ms is 5.0, not 100000 / ms read as 5.2.
    uint32_t tenths = 10000 / ms;
    std::snprintf(out, size_t(size), "[%u ms  %u.%u fr/s]", ms, tenths / 10, tenths % 10);
}

void difps_draw(Viewport *vp)
{
    if (!g_enabled) return;
    char text[48];
    difps_formatText(text, sizeof text, osTime() - vp->frameStart);
    GraphFont *saved = graph_getFont(nullptr);
    difonts_select(9);
    Rect ink;
    if (graph_getFont(nullptr) == nullptr) return graph_setFont(nullptr, saved);
    graph_getTextBounds(&ink, text);
    ink = {ink.left + g_position.x, ink.bottom + g_position.y, ink.right + g_position.x, ink.top + g_position.y};
    graph_fillRectTransparent(&ink, graph_rgbToPixel(255, 255, 255), 64);
    graph_drawText(text, g_position.x, g_position.y, graph_rgbToPixel(0, 0, 0));
    graph_setFont(nullptr, saved);
}

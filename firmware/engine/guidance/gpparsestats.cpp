// The parser's statistics overlay: its four counters as one line of text over a light box,
// drawn on the map picture when switched on (diagnosis only; nothing switches it on).
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "engine/guidance/gpparse.h"
#include "platform/fwreset.h"

#include <cstdio>

namespace {

struct StatsOverlay {
    int shown;
    int32_t x, y;
    GraphFont *font; // the display's overlay font; none: the current one
};

constexpr StatsOverlay kOverlayAtStart = {0, 2, -180, nullptr};
StatsOverlay s_overlay = kOverlayAtStart;

void resetOverlay() { s_overlay = kOverlayAtStart; }

} // namespace

void gpparse_setStatsShown(int shown) { s_overlay.shown = shown ? 1 : 0; }
int gpparse_isStatsShown() { return s_overlay.shown; }

void gpparse_setStatsPosition(int32_t x, int32_t y, int32_t *oldX, int32_t *oldY)
{
    if (oldX) *oldX = s_overlay.x;
    if (oldY) *oldY = s_overlay.y;
    s_overlay.x = x;
    s_overlay.y = y;
}

void gpparse_setStatsFont(GraphFont *font) { s_overlay.font = font; }

void gpparse_formatStats(char *out, int size)
{
    GpsParseStats st = gpparse_getStats();
    std::snprintf(out, static_cast<size_t>(size), "[%u ov,%u bad,%u full,%u tot]", st.overflows, st.bad, st.full,
                  st.total);
}

void gpparse_drawStats(GraphContext *)
{
    if (!s_overlay.shown) return;
    char text[64];
    gpparse_formatStats(text, sizeof text);
    GraphFont *saved = graph_getFont(&graph_context);
    if (s_overlay.font != nullptr) graph_setFont(&graph_context, s_overlay.font);
    if (graph_getFont(&graph_context) != nullptr) {
        Rect box;
        graph_getTextBounds(&box, text);
        box.left += s_overlay.x;
        box.right += s_overlay.x;
        box.top += s_overlay.y;
        box.bottom += s_overlay.y;
        graph_fillRectTransparent(&box, graph_rgbToPixel(255, 255, 255), 64);
        graph_drawText(text, s_overlay.x, s_overlay.y, graph_rgbToPixel(0, 0, 0));
    }
    graph_setFont(&graph_context, saved);
}

FW_RESET(resetOverlay, FWRESET_GUIDANCE);

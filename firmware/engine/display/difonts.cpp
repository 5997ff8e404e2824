// Font slots of the map display, filled by the start-up screens and read by the labels.
// Each slot is a font pointer; an unset slot falls back to the default font.
#include "engine/display/difonts.h"

#include "engine/display/di3dcalls.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "platform/fwreset.h"

namespace {
GraphFont *g_slots[DIFONTS_SLOTS];
FW_RESET(
    [] {
        for (GraphFont *&slot : g_slots) slot = nullptr;
    },
    FWRESET_GUIDANCE);
constexpr int kLabelSourceSlot = 7;

bool validSlot(int n) { return n >= 0 && n < DIFONTS_SLOTS; }
} // namespace

int difonts_init()
{
    for (GraphFont *&slot : g_slots) slot = graph_getFont(nullptr);
    return 1;
}

void difonts_setFont(int n, GraphFont *font)
{
    if (!validSlot(n) || !graph_isFont(font)) {
        ENLOG_WARN(LOG_CH_DISPLAY, "Warning: invalid font ptr for index=%d\n", n);
        return;
    }
    g_slots[n] = font;
    if (n == kLabelSourceSlot) di3Dengi_initLabelFonts();
}

GraphFont *difonts_getFont(int n) { return validSlot(n) ? g_slots[n] : nullptr; }

void difonts_select(int n)
{
    if (validSlot(n) && g_slots[n]) graph_setFont(nullptr, g_slots[n]);
}

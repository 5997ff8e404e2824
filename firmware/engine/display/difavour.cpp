// Favourites: every item the enumerator hands out, its bitmap centred on its position.
#include "engine/display/difavour.h"

#include "engine/display/display.h"
#include "engine/display/diframe.h"
#include "engine/graphics/grbitmap.h"
#include "platform/fwreset.h"

namespace {
FavouriteEnumerator g_enumerator;
FW_RESET([] { g_enumerator = nullptr; }, FWRESET_GUIDANCE);
} // namespace

int difavour_init()
{
    g_enumerator = nullptr;
    return 1;
}

void difavour_setEnumerator(FavouriteEnumerator enumerator) { g_enumerator = enumerator; }

void difavour_draw()
{
    if (g_enumerator == nullptr) return;
    Viewport view;
    diviewport_copyForFrame(display_getViewport(), &view);
    const Rect *visible = diviewport_getVisibleRect(&view);
    FavouriteMapItem item;
    for (int n = 0; g_enumerator(&item, visible, n); n++) {
        // The 3D view volume is the 3D engine's; until it draws, 3D shows no favourites.
        if (item.bitmap == nullptr || view.is3D || !diviewport_isPointVisible(&view, item.position)) continue;
        ScreenPoint s;
        diviewport_worldToScreen(&view, item.position, &s);
        graph_drawBitmap(item.bitmap, s.x - item.bitmap->width / 2, s.y + item.bitmap->height / 2, 0);
    }
}

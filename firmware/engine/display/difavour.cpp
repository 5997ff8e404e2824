// Favourites: every item the enumerator hands out, its bitmap centred on its position.
#include "engine/display/difavour.h"

#include "engine/display/di3dengi.h"
#include "engine/display/diframe.h"
#include "engine/display/dipoi.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "platform/fwreset.h"

namespace {
// Draws favourites that a registered callback supplies one at a time. difavour_draw takes its own
// copy of the display's viewport and draws on the surface current at that moment, so the frame
// must have set the map surface first. In 2D the bitmap keeps its size; in 3D it shrinks with
// depth.
FavouriteEnumerator g_enumerator;
FW_RESET([] { g_enumerator = nullptr; }, FWRESET_GUIDANCE);
} // namespace

int difavour_init()
{
    g_enumerator = nullptr;
    return 1;
}

namespace {

// 3D: inside the view volume, scaled by 32768 / depth (40..150 of 128), centred on the point.
void drawScaled3D(const FavouriteMapItem &item)
{
    const Camera3D &c = *di3Dengi_getCamera();
    if (!di3Dengi_isPointVisible(item.position, &c.footprintPlanes)) return;
    int32_t depth;
    ScreenPoint s = di3Dengi_projectGroundPointDepth(item.position.x - c.cameraX, item.position.y - c.cameraY, &depth);
    if (depth <= 0) return; // never divided by
    // Depth 256 gives 128, the natural size; depth 1000 gives 32, raised to 40, and depth 100
    // gives 327, cut to 150.
    int32_t scale = 32768 / depth;
    scale = scale < 40 ? 40 : scale > 150 ? 150 : scale;
    int w = (scale * item.bitmap->width) >> 7, h = (scale * item.bitmap->height) >> 7;
    // The draw position is the left and top edge, and y grows upwards, hence minus half the width
    // but plus half the height.
    graph_drawBitmapScaled(item.bitmap, s.x - w / 2, s.y + h / 2, scale, scale, dipoiranklist_getTransparency());
}

} // namespace

// Passing null stops the drawing of favourites.
void difavour_setEnumerator(FavouriteEnumerator enumerator) { g_enumerator = enumerator; }

void difavour_draw()
{
    if (g_enumerator == nullptr) return;
    Viewport view;
    diviewport_copyForFrame(display_getViewport(), &view);
    const Rect *visible = diviewport_getVisibleRect(&view);
    // One item serves all calls and is not cleared in between, so the enumerator must set the
    // bitmap and position each time.
    FavouriteMapItem item;
    for (int n = 0; g_enumerator(&item, visible, n); n++) {
        // An item without a bitmap is skipped but does not end the list.
        if (item.bitmap == nullptr) continue;
        if (view.is3D) {
            drawScaled3D(item);
            continue;
        }
        if (!diviewport_isPointVisible(&view, item.position)) continue;
        ScreenPoint s;
        diviewport_worldToScreen(&view, item.position, &s);
        graph_drawBitmap(item.bitmap, s.x - item.bitmap->width / 2, s.y + item.bitmap->height / 2,
                         dipoiranklist_getTransparency()); // favourites look like the POI icons
    }
}

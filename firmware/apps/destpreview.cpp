// Map previews. One picture buffer serves every preview: a window that finds another
// preview's picture in it draws its own again first.
#include "apps/destpreview.h"

#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dcalls.h"
#include "engine/display/diframe.h"
#include "engine/display/dilatlong.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

const uint32_t DESTPREVIEW_SCALES[DESTPREVIEW_ZOOMS] = {128,    320,    640,    1280,   2240,    3200,    6400,   12800,
                                                        32000,  64000,  128000, 256000, 512000, 1024000, 2048000};

namespace {

constexpr int kMaxW = 320, kMaxH = 240;
uint16_t s_pixels[kMaxW * kMaxH];

struct Shared {
    GraphBitmap picture;
    const DestPreview *owner; // whose map the picture holds
    DestPreview drawn;        // and for which view
    int32_t pathX[DESTPREVIEW_PATH], pathY[DESTPREVIEW_PATH]; // the stops in the picture
};
Shared s;

void destpreview_reset() { s = Shared{}; }

void drawCrossHair(int cx, int cy, int colour)
{
    graph_drawCircle(cx, cy, 4, colour);
    graph_drawCircle(cx, cy, 6, colour);
    graph_drawHLine(cx - 12, cx - 6, cy, colour);
    graph_drawHLine(cx + 6, cx + 12, cy, colour);
    graph_drawVLine(cx, cy - 12, cy - 6, colour);
    graph_drawVLine(cx, cy + 6, cy + 12, colour);
}

bool sameView(const DestPreview &a, const DestPreview &b)
{
    return a.x == b.x && a.y == b.y && a.zoomIndex == b.zoomIndex;
}

void renderInto(const DestPreview *p, int w, int h)
{
    s.picture = GraphBitmap{};
    s.picture.width = static_cast<uint16_t>(w);
    s.picture.height = static_cast<uint16_t>(h);
    s.picture.depth = static_cast<uint8_t>(os_getScreenDepth());
    s.picture.data = s_pixels;
    std::memset(s_pixels, 0, sizeof s_pixels);
    s.owner = p;
    s.drawn = *p;
    if (main_isEngineLoading()) return;
    // The map screen's view is borrowed for the picture and put back.
    Viewport saved = *display_getViewport();
    int was3D = di3Dengi_is3DMode();
    di3Dengi_set3DMode(0);
    display_setViewSize(w, -h);
    // A scale is metres across the view's larger side: the picture's, not the screen's, or
    // each step would show 196/320 of its distance and a POI chosen by distance falls outside.
    display_getViewport()->viewMax = static_cast<uint32_t>(w > h ? w : h);
    display_setScreenCentre(w / 2, -h / 2);
    display_setRotation(0);
    display_setCentre(p->x, p->y);
    int z = p->zoomIndex < 0 ? 0 : (p->zoomIndex >= DESTPREVIEW_ZOOMS ? DESTPREVIEW_ZOOMS - 1 : p->zoomIndex);
    display_setScale(DESTPREVIEW_SCALES[z]);
    // The grid of the preview's own zoom step, and the map screen's put back after.
    int32_t gridX = 0, gridY = 0;
    dilatlong_getGridSpacing(&gridX, &gridY);
    const int32_t grid = !prefs_getBool(MAPPREF_MAPGRID) ? 0 : z < 6 ? 1000 : z < 12 ? 20000 : 100000;
    dilatlong_setGridSpacing(grid, grid);
    display_redraw(&s.picture);
    dilatlong_setGridSpacing(gridX, gridY);
    int32_t sx = 0, sy = 0;
    if (p->marked) {
        // The point in the picture's own coordinates, taken while its view is current.
        display_worldToScreen(&sx, &sy, p->markX, p->markY);
        s.drawn.markX = sx;
        s.drawn.markY = sy; // downwards negative, as the screen's rows from the top
    }
    int stops = p->pathCount > DESTPREVIEW_PATH ? DESTPREVIEW_PATH : p->pathCount;
    for (int i = 0; i < stops; i++) display_worldToScreen(&s.pathX[i], &s.pathY[i], p->pathX[i], p->pathY[i]);
    di3Dengi_set3DMode(static_cast<uint8_t>(was3D));
    *display_getViewport() = saved;
}

void drawPreview(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    auto *p = static_cast<DestPreview *>(icon->data);
    int w = rect->right - rect->left + 1, h = rect->top - rect->bottom + 1;
    if (w > kMaxW) w = kMaxW;
    if (h > kMaxH) h = kMaxH;
    if (p == nullptr) return;
    if (s.owner != p || !sameView(s.drawn, *p) || s.picture.width != w || s.picture.height != h) renderInto(p, w, h);
    int x0, y0;
    gui_alignContent(&x0, &y0, icon, rect, w, h);
    graph_drawBitmap(&s.picture, x0, y0, 0);
    int cx = rect->left + w / 2, cy = rect->top - h / 2;
    if (p->marked) {
        int px = rect->left + s.drawn.markX, py = rect->top + s.drawn.markY;
        graph_drawLineAA(cx, cy, px, py, 2, colour_getDisplayColour(10));
        graph_drawLineAA(cx, cy, px, py, 1, colour_getDisplayColour(11));
        if (px >= rect->left && px <= rect->right && py <= rect->top && py >= rect->bottom) {
            graph_fillCircle(px, py, 5, colour_getDisplayColour(10));
            graph_fillCircle(px, py, 4, colour_getDisplayColour(1));
        }
    }
    int stops = p->pathCount > DESTPREVIEW_PATH ? DESTPREVIEW_PATH : p->pathCount;
    if (stops >= 2) {
        // Wide lines with their stops first, the thin ones over them, then the stops' centres.
        auto inside = [&](int i, int margin) {
            int x = rect->left + s.pathX[i], y = rect->top + s.pathY[i];
            return x > rect->left + margin && x < rect->right - margin && y < rect->top - margin &&
                   y > rect->bottom + margin;
        };
        for (int pass = 0; pass < 3; pass++) {
            for (int i = 0; i < stops; i++) {
                int x = rect->left + s.pathX[i], y = rect->top + s.pathY[i];
                if (pass < 2 && i + 1 < stops)
                    graph_drawLineAA(x, y, rect->left + s.pathX[i + 1], rect->top + s.pathY[i + 1], pass == 0 ? 2 : 1,
                                     colour_getDisplayColour(pass == 0 ? 10 : 11));
                if (pass == 0 && inside(i, 3)) graph_fillCircle(x, y, 5, colour_getDisplayColour(10));
                if (pass == 2 && inside(i, 2)) graph_fillCircle(x, y, 4, colour_getDisplayColour(1));
            }
        }
    }
    if (p->crossHair) drawCrossHair(cx, cy, colour_getDisplayColour(0));
    // Framed as the toolkit frames its pictures: a focused one highlighted and veiled white.
    bool focused = gui_isIconFocused(window, icon);
    int frame = colour_getDisplayColour(focused ? icon->highlightColour : 21);
    for (int i = 0; i < (focused ? 2 : 1); i++) {
        graph_drawHLine(rect->left + i, rect->right - i, rect->top - i, frame);
        graph_drawHLine(rect->left + i, rect->right - i, rect->bottom + i, frame);
        graph_drawVLine(rect->left + i, rect->bottom + i, rect->top - i, frame);
        graph_drawVLine(rect->right - i, rect->bottom + i, rect->top - i, frame);
    }
    if (focused) {
        Rect cut;
        if (gerect_intersect(&cut, rect, clip)) gui_veilRect(&cut, 255, 255, 255, 208);
    }
}

} // namespace
FW_RESET(destpreview_reset, FWRESET_APPS);

void destpreview_attach(GuiWindow *window, int iconId, DestPreview *preview)
{
    GuiIcon *icon = GET_ICON(iconId);
    if (icon == nullptr) return;
    gui_setIconDrawFunction(window, icon, drawPreview, preview);
}

void destpreview_render(GuiWindow *window, int iconId, DestPreview *preview)
{
    GuiIcon *icon = GET_ICON(iconId);
    if (icon == nullptr) return;
    s.owner = nullptr; // the maps may have changed under the same view
    Rect r;
    if (gui_getIconRect(window, icon, &r)) gui_redrawRect(window, &r);
    (void)preview;
}

int destpreview_zoom(DestPreview *preview, int key)
{
    int last = preview->lastZoom != 0 ? preview->lastZoom : DESTPREVIEW_ZOOMS - 1;
    int z = preview->zoomIndex + (key == '+' ? -1 : key == '-' ? 1 : 0);
    if (z < 0 || z > last || z == preview->zoomIndex) return 0;
    preview->zoomIndex = z;
    return 1;
}

int destpreview_zoomForDistance(uint32_t metres)
{
    for (int i = 0; i < DESTPREVIEW_ZOOMS; i++)
        if (DESTPREVIEW_SCALES[i] / 2 > metres) return i;
    return DESTPREVIEW_ZOOMS - 1;
}

int destpreview_lastMark(int32_t *x, int32_t *y, int *w, int *h)
{
    *x = s.drawn.markX;
    *y = -s.drawn.markY;
    *w = s.picture.width;
    *h = s.picture.height;
    return s.owner != nullptr && s.drawn.marked;
}

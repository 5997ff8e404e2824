// The global view record: its start-up, the setters the screens call (which also steer the
// 3D camera) and the transforms, fit and visibility tests on it.
#include "engine/display/display.h"

#include "engine/display/di3dcalls.h"
#include "engine/display/dilod.h"
#include "engine/display/diroad.h"
#include "engine/general/gelookup.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

Viewport g_view;
FW_RESET([] { g_view = {}; }, FWRESET_GUIDANCE);

int screenWidth()
{
    int w, h;
    os_getScreenSize(&w, &h);
    return w;
}

int screenHeight()
{
    int w, h;
    os_getScreenSize(&w, &h);
    return h;
}

} // namespace

Viewport *display_getViewport() { return &g_view; }

int display_initViewport()
{
    int w, h;
    os_getScreenSize(&w, &h);
    std::memset(&g_view, 0, sizeof g_view);
    g_view.latCorrection = 256;
    g_view.screenCentre = {w / 2, -(h / 2)};
    g_view.viewWidth = static_cast<uint32_t>(w);
    g_view.viewHeight = static_cast<uint32_t>(h);
    g_view.viewMax = static_cast<uint32_t>(w > h ? w : h);
    dilod_setDetailLevel(dilod_get(), 0);
    display_setScale(1000);
    engeo_setFitRectangle(display_fitRectangle);
    engeo_setDisplayedRoadLevel(diroad_getDisplayedRoadLevel);
    return 1;
}

int32_t display_cosLatitudeFactor(int band) { return diviewport_cosLatitude(&g_view, band); }

int32_t display_secLatitudeFactor(int band) { return diviewport_secLatitude(&g_view, band); }

void display_setCentre(int32_t x, int32_t y)
{
    diviewport_setCentre(&g_view, x, y);
    di3Dengi_setCentre(g_view.centre.y, g_view.centre.x);
}

void display_getCentre(int32_t *x, int32_t *y) { diviewport_getCentre(&g_view, x, y); }

void display_setScale(uint32_t scale) { diviewport_setScale(&g_view, scale); }

uint32_t display_getScale() { return g_view.scale; }

void display_setRotation(int angle)
{
    diviewport_setRotation(&g_view, angle);
    di3Dengi_setHeading(static_cast<int32_t>(g_view.rotation * 3600000 / 256));
}

int display_getRotation() { return g_view.rotation; }

void display_panByScreenDelta(int32_t dx, int32_t dy)
{
    WorldPoint c = diviewport_pannedCentre(&g_view, dx, dy);
    display_setCentre(c.x, c.y);
}

int display_fitRectangle(const Rect *r, WorldPoint *centre, int32_t *scale)
{
    centre->x = static_cast<int32_t>((int64_t(r->left) + r->right) >> 1);
    centre->y = static_cast<int32_t>((int64_t(r->bottom) + r->top) >> 1);
    int band = static_cast<int>((centre->y < 0 ? -int64_t(centre->y) : centre->y) >> 16);
    // Spans in 64 bits: a continent's width times the factor passes 2^32.
    int64_t spanX = int64_t(r->right) - r->left, spanY = int64_t(r->top) - r->bottom;
    uint64_t wm =
        static_cast<uint64_t>(spanX > 0 ? spanX : 0) * static_cast<uint32_t>(display_cosLatitudeFactor(band)) >> 12;
    uint64_t hm = static_cast<uint64_t>(spanY > 0 ? spanY : 0) * static_cast<uint32_t>(gelookup_cosLatitude(0)) >> 12;
    uint64_t w = g_view.viewWidth ? g_view.viewWidth : 1;
    uint64_t h = g_view.viewHeight ? g_view.viewHeight : 1;
    uint64_t s;
    if ((wm << 8) / w > (hm << 8) / h) s = w > h ? wm : wm * h / w;
    else s = w <= h ? hm : hm * w / h;
    *scale = static_cast<int32_t>(s > INT32_MAX ? INT32_MAX : s);
    return 1;
}

void display_setViewSize(int32_t w, int32_t h) { diviewport_setViewSize(&g_view, w, h, screenWidth(), screenHeight()); }

void display_getViewSize(uint32_t *w, uint32_t *h) { diviewport_getViewSize(&g_view, w, h); }

uint32_t display_getViewSizeMax()
{
    return g_view.viewWidth > g_view.viewHeight ? g_view.viewWidth : g_view.viewHeight;
}

void display_setScreenCentre(int32_t x, int32_t y)
{
    diviewport_setScreenCentre(&g_view, x, y, screenWidth(), screenHeight());
}

void display_getScreenCentre(int32_t *x, int32_t *y) { diviewport_getScreenCentre(&g_view, x, y); }

void display_projectPoint(int32_t *sx, int32_t *sy, int32_t x, int32_t y)
{
    ScreenPoint s;
    diviewport_project2D(&g_view, {x, y}, &s);
    *sx = s.x;
    *sy = s.y;
}

void display_unprojectPoint2D(int32_t *x, int32_t *y, int32_t sx, int32_t sy)
{
    WorldPoint w;
    diviewport_unproject2D(&g_view, {sx, sy}, &w);
    *x = w.x;
    *y = w.y;
}

void display_worldToScreen(int32_t *sx, int32_t *sy, int32_t x, int32_t y)
{
    if (di3Dengi_is3DMode()) di3Dengi_worldToScreen(sx, sy, x, y);
    else display_projectPoint(sx, sy, x, y);
}

void display_screenToWorld(int32_t *x, int32_t *y, int32_t sx, int32_t sy)
{
    if (di3Dengi_is3DMode()) di3Dengi_screenToWorld(x, y, sx, sy);
    else display_unprojectPoint2D(x, y, sx, sy);
}

int display_isRectVisible(const Rect *rect)
{
    if (di3Dengi_is3DMode()) return di3Dengi_isRectVisible(rect);
    return diviewport_isRectVisible(&g_view, rect);
}

int display_isPointVisible(int32_t x, int32_t y) { return diviewport_isPointVisible(&g_view, {x, y}); }

const Rect *display_getVisibleRect() { return &g_view.visible; }

void display_getLongitudeScale(int32_t *lon, int32_t *lat)
{
    *lon = g_view.lonMetres;
    *lat = g_view.latMetres;
}

void display_getLatitudeScale(int32_t *lon, int32_t *lat)
{
    *lon = g_view.lonUnits;
    *lat = g_view.latUnits;
}

void display_worldDeltaToMetres(int32_t *mx, int32_t *my, int32_t dx, int32_t dy)
{
    *mx = static_cast<int32_t>((int64_t(dx) * g_view.lonMetres) >> 12);
    *my = static_cast<int32_t>((int64_t(dy) * g_view.latMetres) >> 12);
}

void display_copyViewport(Viewport *out)
{
    *out = g_view;
    out->is3D = static_cast<uint8_t>(di3Dengi_is3DMode() ? 1 : 0);
    out->camera = out->is3D ? di3Dengi_getCamera() : nullptr;
    out->pen = nullptr;
    graph_getContext(&out->context);
    out->clipSet = out->is3D ? di3Dengi_getFootprintPlanes() : nullptr;
}

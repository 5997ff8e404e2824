// The car icon: in 2D the bitmap turned by the car's heading against the map's rotation; in 3D
// the turned icon rendered once into a small 8-bit surface, then drawn flattened by the view
// angle, standing 7 units above a half-transparent shadow of itself.
#include "engine/display/dicaricon.h"

#include "engine/display/di3dengi.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Draws the car icon from one shared CarIcon or from an icon the caller passes in. A frame goes
// through dicaricon_draw, which in 2D culls and turns the bitmap straight onto the map, and in 3D
// hands over to draw3D. There the turned icon goes into a static scratch surface, which is then
// scaled onto the map twice, first as a shadow and then as the raised icon. dicaricon_getScreenBox
// repeats the visibility tests of the drawing, so both must change together.
constexpr int kSide = DICARICON_MAX_SIZE + 2;
constexpr int32_t kLift = 7;

CarIcon g_icon;
// Two pixels wider and higher than the largest accepted bitmap. The size check in
// dicaricon_checkBitmap is what keeps draw3D inside both buffers.
uint8_t g_rendered[kSide * kSide];
uint8_t g_shadow[kSide * kSide];

FW_RESET([] { g_icon = {}; }, FWRESET_GUIDANCE);

GraphBitmap scratch(const uint8_t *pixels, int w, int h)
{
    GraphBitmap b{};
    b.width = static_cast<uint16_t>(w);
    b.height = static_cast<uint16_t>(h);
    b.depth = 8;
    b.data = pixels;
    b.colourKey = 1;
    return b;
}

void draw3D(const CarIcon *icon, const Viewport *frame)
{
    const Camera3D &c = *di3Dengi_getCamera();
    const GraphBitmap *bm = icon->bitmap;
    // Relative to the camera, as the depth test and the projections take their points.
    int32_t x = icon->x - c.cameraX, y = icon->y - c.cameraY;
    if (di3Dengi_getGroundDepthRel(x, y) < c.nearDistance) return; // behind or at the camera
    int w = bm->width + 2, h = bm->height + 2;

    GraphContext saved, off{};
    graph_getContext(&saved);
    // Pixels the icon leaves untouched must stay 0, since the shadow mask below takes 0 as empty.
    std::memset(g_rendered, 0, sizeof g_rendered);
    off.pixels = g_rendered;
    off.width = w;
    off.height = h;
    off.depth = 8;
    // Screen y is 0 at the top row and falls downwards, so a surface of h rows spans 1 - h to 0.
    off.clip = {0, 1 - h, w - 1, 0};
    graph_setContext(&off);
    graph_drawBitmapRotated(bm, (bm->width + 1) / 2, (bm->height + 1) / 2, w / 2, -(h / 2),
                            (frame->rotation - icon->heading) & 255, 0);
    // The map must be current again before the scaled draws, or they would write into the scratch
    // surface they read from.
    graph_setContext(&saved);

    ScreenPoint ground = di3Dengi_projectPoint3D(x, y, -c.cameraZ);
    ScreenPoint raised = di3Dengi_projectPoint3D(x, y, kLift - c.cameraZ);
    // Summed in 64 bits, as squares of world distances overflow 32; the root takes the low and
    // high halves separately.
    int64_t sq = int64_t(x) * x + int64_t(y) * y + int64_t(c.cameraZ) * c.cameraZ;
    int32_t root = imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(uint64_t(sq) >> 32));
    if (root <= 0) return;
    // Camera height over distance in 128ths, the flattening of something lying on the ground.
    // Height 100 at distance 200 gives 64, so 66 rows become (64 * 66 + 63) / 128 = 33.
    int s = static_cast<int>((int64_t(c.cameraZ) << 7) / root);
    int hh = (s * h + 63) / 128;
    // When the lift rounds away to the same screen row, the shadow is left out.
    if (ground.y != raised.y) {
        for (int i = 0; i < w * h; i++) g_shadow[i] = g_rendered[i] != 0 ? 1 : 0;
        GraphBitmap shadow = scratch(g_shadow, w, h);
        graph_drawBitmapScaled(&shadow, ground.x - w / 2, ground.y + hh / 2, 128, s, 128);
    }
    GraphBitmap rendered = scratch(g_rendered, w, h);
    graph_drawBitmapScaled(&rendered, raised.x - w / 2, raised.y + hh / 2, 128, s, 0);
}

} // namespace

int dicaricon_checkBitmap(CarIcon *icon, const GraphBitmap *bitmap)
{
    if (bitmap == nullptr || bitmap->data == nullptr || bitmap->depth != 8) {
        icon->bitmap = nullptr;
        return 1;
    }
    if (bitmap->width > DICARICON_MAX_SIZE || bitmap->height > DICARICON_MAX_SIZE) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 32767, "Warning: bitmap car icon too big [%dx%d]", bitmap->width,
                         bitmap->height);
        icon->bitmap = nullptr;
        return 0;
    }
    // Keeps the pointer without copying pixels, so the bitmap must outlive its use as the icon.
    icon->bitmap = bitmap;
    return 1;
}

int dicaricon_setBitmap(const GraphBitmap *bitmap) { return dicaricon_checkBitmap(&g_icon, bitmap); }

void dicaricon_setPosition(int32_t x, int32_t y, uint8_t heading)
{
    g_icon.x = x;
    g_icon.y = y;
    g_icon.heading = heading;
}

void dicaricon_setIconPosition(CarIcon *icon, int32_t x, int32_t y)
{
    icon->x = x;
    icon->y = y;
}

void dicaricon_setIconHeading(CarIcon *icon, uint8_t heading) { icon->heading = heading; }

CarIcon *dicaricon_get() { return &g_icon; }

void dicaricon_draw(const CarIcon *icon, const Viewport *frame)
{
    if (icon->bitmap == nullptr) return;
    if (frame->is3D) {
        draw3D(icon, frame);
        return;
    }
    Rect box = {icon->x - 10, icon->y - 10, icon->x + 10, icon->y + 10};
    if (!diviewport_isRectVisible(frame, &box)) return;
    ScreenPoint s;
    diviewport_worldToScreen(frame, {icon->x, icon->y}, &s);
    // The mask wraps the difference of the 8-bit angles: rotation 10 and heading 250 give -240 &
    // 255 = 16.
    graph_drawBitmapRotated(icon->bitmap, (icon->bitmap->width + 1) / 2, (icon->bitmap->height + 1) / 2, s.x, s.y,
                            (frame->rotation - icon->heading) & 255, 1);
}

void dicaricon_drawStep(Viewport *frame) { dicaricon_draw(&g_icon, frame); }

int dicaricon_getScreenBox(const CarIcon *icon, const Viewport *frame, Rect *out)
{
    if (icon->bitmap == nullptr) return 0;
    int w = icon->bitmap->width, h = icon->bitmap->height;
    // A 64 x 64 icon gets 49, against a half diagonal of just over 45.
    int r = (w > h ? w : h) * 3 / 4 + 1; // over half the diagonal: any turn fits
    ScreenPoint s;
    if (frame->is3D) {
        const Camera3D &c = *di3Dengi_getCamera();
        int32_t x = icon->x - c.cameraX, y = icon->y - c.cameraY;
        if (di3Dengi_getGroundDepthRel(x, y) < c.nearDistance) return 0;
        ScreenPoint ground = di3Dengi_projectPoint3D(x, y, -c.cameraZ);
        ScreenPoint raised = di3Dengi_projectPoint3D(x, y, kLift - c.cameraZ);
        // The icon is drawn at most at its own size about the raised point, its shadow at the ground.
        *out = {(ground.x < raised.x ? ground.x : raised.x) - r, (ground.y < raised.y ? ground.y : raised.y) - r,
                (ground.x > raised.x ? ground.x : raised.x) + r, (ground.y > raised.y ? ground.y : raised.y) + r};
        return 1;
    }
    Rect box = {icon->x - 10, icon->y - 10, icon->x + 10, icon->y + 10};
    if (!diviewport_isRectVisible(frame, &box)) return 0;
    diviewport_worldToScreen(frame, {icon->x, icon->y}, &s);
    *out = {s.x - r, s.y - r, s.x + r, s.y + r};
    return 1;
}

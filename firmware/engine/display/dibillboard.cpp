// Billboards: in 2D the picture centred on its projected position when the world box of its
// size is in view, and its text centred on it with a shadow; in 3D the picture (with its text
// drawn into a scratch bitmap first) scaled by depth and standing on its ground point.
#include "engine/display/dibillboard.h"

#include "engine/display/di3dengi.h"
#include "engine/display/difonts.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grmain.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kScratchSide = 64;
// Shared by all billboards with text, one at a time. It holds 64 x 64 pixels of 16 bits; an 8-bit
// picture needs at most half of it.
uint16_t g_scratch[kScratchSide * kScratchSide];

// Centres the text by its measured ink, not by its character count. The shadow goes first so that
// the text covers it where they overlap.
void drawText(const char *text, int sx, int sy, const BillboardText *style, int colour, int shadow)
{
    Rect ink;
    graph_getTextBounds(&ink, text);
    int x = sx + style->textOffset.x - (ink.right - ink.left) / 2;
    int y = sy + style->textOffset.y + (ink.top - ink.bottom) / 2;
    graph_drawText(text, x + style->shadowOffset.x, y + style->shadowOffset.y, shadow);
    graph_drawText(text, x, y, colour);
}

// A pixel value of one depth in another.
int convert(int pixel, uint32_t from, uint32_t to)
{
    if (from == to) return pixel;
    uint8_t r, g, b;
    if (from == 8) graph_indexToRgb(&r, &g, &b, pixel);
    else {
        // Splits a 5-6-5 pixel into 8-bit channels with the low bits zero: 0xFFE0 becomes 248,
        // 252, 0. Any source depth other than 8 is read this way.
        r = static_cast<uint8_t>(((pixel >> 11) & 31) << 3);
        g = static_cast<uint8_t>(((pixel >> 5) & 63) << 2);
        b = static_cast<uint8_t>((pixel & 31) << 3);
    }
    return to == 16 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                    : graph_rgb565ToIndex(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Without text the picture goes straight to the screen. With text, both are first put together at
// natural size in g_scratch, so that one scaling shrinks or enlarges them alike.
void draw3D(const Billboard *b, const BillboardText *style, const char *text)
{
    const Camera3D &c = *di3Dengi_getCamera();
    if (!di3Dengi_isPointVisible(b->position, &c.footprintPlanes)) return;
    int32_t depth;
    ScreenPoint s = di3Dengi_projectGroundPointDepth(b->position.x - c.cameraX, b->position.y - c.cameraY, &depth);
    if (depth <= 0) return; // never divided by
    // 128 is natural size, as the shifts by 7 below show. Depth 256 gives 128; depth 1000 gives
    // 32, raised to 40 so far pictures stay visible; depth 100 gives 327, cut to 150.
    int32_t scale = 32768 / depth;
    scale = scale < 40 ? 40 : scale > 150 ? 150 : scale;
    const GraphBitmap *bm = b->bitmap;
    int w = (scale * bm->width) >> 7, h = (scale * bm->height) >> 7;
    // A picture larger than the scratch bitmap would overrun it, so it loses its text but is still
    // drawn.
    if (text != nullptr && style != nullptr && (bm->width > kScratchSide || bm->height > kScratchSide)) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 1, "billboard %dx%d too large for its text", bm->width, bm->height);
        text = nullptr;
    }
    if (text == nullptr || style == nullptr) {
        graph_drawBitmapScaled(bm, s.x - w / 2, s.y + h / 2, scale, scale, 0);
        return;
    }
    // From graph_setContext(&scratch) until the saved context is put back, all drawing lands in
    // g_scratch. The restore must come before the final scaled draw, or that would not reach the
    // screen.
    GraphContext saved, scratch{};
    graph_getContext(&saved);
    // The scratch takes the picture's depth, not the screen's, so the text colours, given in the
    // screen's depth, have to be converted.
    uint32_t depthBits = bm->depth == 16 ? 16 : 8;
    // Wipes what the previous billboard left; pixels the picture does not paint stay 0.
    std::memset(g_scratch, 0, sizeof g_scratch);
    scratch.pixels = g_scratch;
    scratch.width = bm->width;
    scratch.height = bm->height;
    scratch.depth = depthBits;
    // Rows run from 1 - height to 0, so a picture 32 high spans -31 to 0 and its text is centred
    // at -16.
    scratch.clip = {0, 1 - bm->height, bm->width - 1, 0};
    scratch.font = saved.font;
    graph_setContext(&scratch);
    difonts_select(8);
    graph_drawBitmap(bm, 0, 0, 0);
    if (graph_getFont(nullptr) != nullptr)
        drawText(text, bm->width / 2, -(bm->height / 2), style, convert(style->colour, saved.depth, depthBits),
                 convert(style->shadowColour, saved.depth, depthBits));
    graph_setContext(&saved);
    GraphBitmap temp{};
    std::strncpy(temp.name, "tempBitmap", sizeof temp.name - 1);
    temp.width = bm->width;
    temp.height = bm->height;
    temp.depth = static_cast<uint8_t>(depthBits);
    temp.data = g_scratch;
    temp.colourKey = 1;
    graph_drawBitmapScaled(&temp, s.x - w / 2, s.y + h / 2, scale, scale, 0);
}

} // namespace

void dibillboard_draw(const Billboard *b, const Viewport *frame, const BillboardText *style, const char *text)
{
    if (b->bitmap == nullptr) return;
    if (frame->is3D) {
        draw3D(b, style, text);
        return;
    }
    WorldPoint left, right;
    // Measures the picture's width in world units by unprojecting two points of one screen row.
    // That length is then used on each side of the position, so the box holds whichever way the
    // map is turned.
    diviewport_unproject2D(frame, {0, -1}, &left);
    diviewport_unproject2D(frame, {b->bitmap->width - 1, -1}, &right);
    int64_t dx = int64_t(right.x) - left.x, dy = int64_t(right.y) - left.y;
    uint64_t sq = uint64_t(dx * dx + dy * dy);
    int64_t size = imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
    // Near the edge of the coordinate range the position plus or minus the size can leave 32 bits;
    // the sum is 64-bit and is cut back here.
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    Rect box = {clamp(b->position.x - size), clamp(b->position.y - size), clamp(b->position.x + size),
                clamp(b->position.y + size)};
    if (!diviewport_isRectVisible(frame, &box)) return;
    ScreenPoint s;
    diviewport_worldToScreen(frame, b->position, &s);
    graph_drawBitmapRotated(b->bitmap, b->bitmap->width / 2, b->bitmap->height / 2, s.x, s.y, 0, 1);
    if (text == nullptr || style == nullptr || graph_getFont(nullptr) == nullptr) return;
    drawText(text, s.x, s.y, style, style->colour, style->shadowColour);
}

void dibillboard_drawNumbered(const Billboard *b, const Viewport *frame, const BillboardText *style, int number)
{
    // Room for the longest int, -2147483648: 11 characters and the terminator.
    char text[12];
    if (number >= 0 && number <= 9) {
        text[0] = "0123456789"[number];
        text[1] = 0;
    } else {
        std::snprintf(text, sizeof text, "%d", number);
    }
    dibillboard_draw(b, frame, style, text);
}

void dibillboard_drawPlain(const Billboard *b, const Viewport *frame) { dibillboard_draw(b, frame, nullptr, nullptr); }

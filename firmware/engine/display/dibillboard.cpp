// Billboards in 2D: the picture centred on its projected position when the world box of its
// size is in view, and its text centred on it with a shadow.
#include "engine/display/dibillboard.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"

#include <cstdio>

void dibillboard_draw(const Billboard *b, const Viewport *frame, const BillboardText *style, const char *text)
{
    // The standing pictures of the 3D view belong to the 3D engine.
    if (b->bitmap == nullptr || frame->is3D) return;
    WorldPoint left, right;
    diviewport_unproject2D(frame, {0, -1}, &left);
    diviewport_unproject2D(frame, {b->bitmap->width - 1, -1}, &right);
    int64_t dx = int64_t(right.x) - left.x, dy = int64_t(right.y) - left.y;
    uint64_t sq = uint64_t(dx * dx + dy * dy);
    int64_t size = imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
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
    Rect ink;
    graph_getTextBounds(&ink, text);
    int x = s.x + style->textOffset.x - (ink.right - ink.left) / 2;
    int y = s.y + style->textOffset.y + (ink.top - ink.bottom) / 2;
    graph_drawText(text, x + style->shadowOffset.x, y + style->shadowOffset.y, style->shadowColour);
    graph_drawText(text, x, y, style->colour);
}

void dibillboard_drawNumbered(const Billboard *b, const Viewport *frame, const BillboardText *style, int number)
{
    char text[12];
    std::snprintf(text, sizeof text, "%d", number);
    dibillboard_draw(b, frame, style, text);
}

void dibillboard_drawPlain(const Billboard *b, const Viewport *frame) { dibillboard_draw(b, frame, nullptr, nullptr); }

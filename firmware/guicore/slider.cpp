// The slider: a thumb over a scale with a tick per value, drawn in one frame for its four layouts;
// "4" and "6" and the diagonals step it, and a touch moves it.
#include "guicore/slider.h"

#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "platform/platform.h"

#include <algorithm>
#include <initializer_list>

// Draws in a frame where u runs along the slider and w away from the scale; map() turns
// (u, w) into screen coordinates for the four layouts.
struct SliderFrame {
    int layout; // 0 thumb above (rows from top), 8 mirrored, 1 along left, 2 along right
    Rect r;
};

static void map(const SliderFrame &f, int u, int w, int *x, int *y)
{
    switch (f.layout) {
    case 8:
        *x = u;
        *y = f.r.bottom + w;
        break;
    case 1:
        *x = f.r.left + w;
        *y = u;
        break;
    case 2:
        *x = f.r.right - w;
        *y = u;
        break;
    default:
        *x = u;
        *y = f.r.top - w;
        break;
    }
}

static void line(const SliderFrame &f, int u0, int w0, int u1, int w1, int colour)
{
    int x0, y0, x1, y1;
    map(f, u0, w0, &x0, &y0);
    map(f, u1, w1, &x1, &y1);
    graph_drawLine(x0, y0, x1, y1, 1, colour);
}

void slider_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const SliderData *d = static_cast<const SliderData *>(icon->data);
    if (d == nullptr || d->maximum == d->minimum) return;
    int a = icon->alignment;
    SliderFrame f = {a == 1 || a == 2 || a == 8 ? a : 0, *rect};
    bool vertical = f.layout == 1 || f.layout == 2;
    int lo = vertical ? rect->bottom : rect->left;
    int hi = vertical ? rect->top : rect->right;
    int span = hi - lo;
    int range = d->maximum - d->minimum;
    int e = lo + ((span - 8) * (d->value - d->minimum)) / range;
    uint32_t g = icon->foreColour, l = d->lineColour;
    if (f.layout == 0) {
        if (icon->pressed || gui_isIconFocused(window, icon)) g = 24;
        else if (icon->disabled) {
            g = 9;
            l = 8;
        }
    }
    int gc = colour_getDisplayColour(g), lc = colour_getDisplayColour(l);
    line(f, lo + 1, 7, hi - 1, 7, gc);
    for (int w = 1; w <= 12; w++) line(f, e + 1, w, e + 7, w, gc);
    line(f, e + 2, 13, e + 7, 13, gc);
    line(f, e + 3, 14, e + 6, 14, gc);
    line(f, e + 4, 14, e + 4, 15, gc);
    for (int w : {6, 8}) {
        line(f, lo, w, e, w, lc);
        line(f, e + 8, w, hi, w, lc);
    }
    line(f, lo, 6, lo, 8, lc);
    line(f, hi, 6, hi, 8, lc);
    line(f, e, 0, e, 12, lc);
    line(f, e + 8, 0, e + 8, 12, lc);
    line(f, e, 0, e + 8, 0, lc);
    line(f, e, 12, e + 4, 16, lc);
    line(f, e + 4, 16, e + 8, 12, lc);
    for (int i = d->minimum; i <= d->maximum; i++) {
        int u = lo + 4 + ((span - 7) * (i - d->minimum)) / range;
        line(f, u, 18, u, 21, lc);
    }
}

int slider_handleTouch(GuiWindow *, GuiIcon *icon, int)
{
    SliderData *d = static_cast<SliderData *>(icon->data);
    if (d == nullptr || d->maximum == d->minimum) return 0;
    int x = 0, y = 0;
    os_getTouchPosition(&x, &y);
    if (!gui_rectContains(&icon->rect, x, y)) return 0;
    const Rect &r = icon->rect;
    bool vertical = icon->alignment == 1 || icon->alignment == 2;
    int extent = vertical ? r.top - r.bottom : r.right - r.left;
    if (extent == 0) return 0; // a slider drawn one pixel thin has no positions to touch
    int p = ((vertical ? y - r.bottom : x - r.left) * 100) / extent;
    // Half a step in percent rounds to the nearest value; a maximum of 0 is a valid range end.
    int range = d->maximum - d->minimum;
    int value = ((p + 50 / range) * range) / 100 + d->minimum;
    value = std::clamp(value, static_cast<int>(std::min(d->minimum, d->maximum)),
                       static_cast<int>(std::max(d->minimum, d->maximum)));
    d->value = static_cast<int16_t>(value);
    return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
}

int slider_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    SliderData *d = static_cast<SliderData *>(icon->data);
    if (d == nullptr) return 0;
    if (key == 0) return slider_handleTouch(window, icon, touchType);
    int step = 0;
    if (key == '4' || key == '7' || key == '1') step = -1;
    else if (key == '6' || key == '9' || key == '3') step = 1;
    else return 0;
    int value = d->value + step;
    if (value < d->minimum || value > d->maximum) return ICON_RESULT_HANDLED;
    d->value = static_cast<int16_t>(value);
    return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
}

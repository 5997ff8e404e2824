// The check box: a box bitmap and a label, toggled by enter or a touch with a notice to the
// window; its box-and-label drawing is shared with the radio buttons.
#include "guicore/check.h"

#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grbitmap.h"
#include "guicore/colour.h"
#include "guicore/resource.h"
#include "guicore/guidraw.h"
#include "engine/graphics/grtext.h"

#include <cstdio>

// Input and drawing meet in the CheckBoxData held by the icon: the event handler flips `checked`
// and asks for a redraw through its result flags, and the draw function picks the picture from
// that field. The shared routine paints back to front: background, highlight, label, box, then the
// veil of a disabled icon. Y grows upward here, so a rectangle's top is its larger y, and its
// edges are inclusive.
constexpr int kLabelOffset = 20;

void check_drawLabelled(GuiWindow *window, GuiIcon *icon, const Rect *rect, const char *label, const GraphBitmap *box,
                        int boxWidth, int boxHeight, bool alwaysHighlight, bool chosen)
{
    GraphFont *saved = graph_getFont(nullptr);
    // The font set here stays current for the measuring and drawing below; the end restores the
    // saved one, so an early return would leak this font into later drawing.
    if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
    if (icon->backColour != GUI_COLOUR_NONE) graph_fillRect(rect, colour_getDisplayColour(icon->backColour));
    int height = graph_getFontHeight();
    // Centres the label: with top 19, bottom 0 and a font height of 12, the spare 8 pixels are
    // halved and the text starts at y 15.
    int textY = rect->top - ((rect->top - rect->bottom + 1 - height) >> 1);
    // A label wider than the box ends in the ellipsis rather than being cut off at its edge.
    char text[256];
    std::snprintf(text, sizeof text, "%s", label != nullptr ? label : "");
    int textX = rect->left + kLabelOffset;
    gui_shortenText(text, rect->right - textX + 1);
    uint32_t colour = icon->foreColour;
    if (gui_isIconFocused(window, icon)) {
        if (alwaysHighlight || icon->highlightColour != GUI_COLOUR_NONE) {
            Rect h = {rect->left, rect->bottom, textX + graph_getTextWidth(text), rect->top};
            graph_fillRect(&h, colour_getDisplayColour(icon->highlightColour));
        }
        // Applies even when no bar was drawn, so a focused label shows although its own colour is
        // GUI_COLOUR_NONE.
        colour = GUI_TEXT_SELECTED_COLOUR;
    }
    if (colour != GUI_COLOUR_NONE) graph_drawText(text, textX, textY, colour_getDisplayColour(colour));
    int x, y;
    gui_alignContent(&x, &y, icon, rect, boxWidth, boxHeight);
    // Only the aligned y is kept; the box always sits at the left edge, clear of the label offset.
    x = rect->left;
    if (box != nullptr && graph_getBitmapData(box) != nullptr) {
        graph_drawBitmap(box, x, y, 0);
    } else {
        // Without the box picture: a framed white box, filled when set.
        Rect outer = {x, y - boxHeight + 1, x + boxWidth - 1, y};
        graph_fillRect(&outer, colour_getDisplayColour(0));
        Rect inner = {x + 1, y - boxHeight + 2, x + boxWidth - 2, y - 1};
        graph_fillRect(&inner, colour_getDisplayColour(7));
        // For a 14 by 13 box the mark is 8 by 7, leaving a white ring inside the frame.
        if (chosen) {
            Rect mark = {x + 3, y - boxHeight + 4, x + boxWidth - 4, y - 3};
            graph_fillRect(&mark, colour_getDisplayColour(0));
        }
    }
    if (icon->disabled) {
        uint8_t r, g, b;
        graph_pixelToRgb(&r, &g, &b, colour_getDisplayColour(9));
        Rect area = {x, y - boxHeight + 1, x + boxWidth - 1, y};
        gui_veilRect(&area, r, g, b, 64);
    }
    graph_setFont(nullptr, saved);
}

void check_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    // An icon without data is drawn unchecked with an empty label.
    const CheckBoxData *data = static_cast<const CheckBoxData *>(icon->data);
    bool checked = data != nullptr && data->checked;
    const GraphBitmap *box = resource_findBitmap(checked ? "check1" : "check0");
    check_drawLabelled(window, icon, rect, data != nullptr ? data->label : nullptr, box, 14, 13, true, checked);
}

int check_handleEvent(GuiWindow *, GuiIcon *icon, int key, int touchType)
{
    CheckBoxData *data = static_cast<CheckBoxData *>(icon->data);
    if (data == nullptr) return 0;
    if (key == 13 || touchType == TS_TOUCH_UP) {
        data->checked = data->checked ? 0 : 1;
        return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
    }
    return 0;
}

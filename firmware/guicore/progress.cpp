// The progress bar: a filled part and the rest between minimum and maximum, with an optional
// percentage drawn inverted where it lies over the fill.
#include "guicore/progress.h"

#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "engine/graphics/grtext.h"

#include <cstdio>

// Turns a value within a range into a whole percentage and paints it as two adjoining rectangles,
// an outline and optional text. The percentage is 0 unless the maximum exceeds the minimum, and
// the division truncates, so 1 of 3 gives 33. The low two bits of the icon's alignment pick the
// layout: 0 puts the text over the bar, 1 to its left, 2 to its right. Drawing switches to the
// icon's font and puts the previous one back at the end.
int progress_percent(const ProgressData *d)
{
    return d->maximum > d->minimum ? ((d->value - d->minimum) * 100) / (d->maximum - d->minimum) : 0;
}

// Edges are inclusive and y grows upwards, so a rectangle with left past right or bottom above top
// is empty and skipped.
static void fill(const Rect *r, uint32_t colour)
{
    if (colour != GUI_COLOUR_NONE && r->left <= r->right && r->bottom <= r->top)
        graph_fillRect(r, colour_getDisplayColour(colour));
}

static void outline(const Rect *r, uint32_t colour)
{
    if (colour == GUI_COLOUR_NONE) return;
    int c = colour_getDisplayColour(colour);
    graph_drawHLine(r->left, r->right, r->top, c);
    graph_drawHLine(r->left, r->right, r->bottom, c);
    graph_drawVLine(r->left, r->bottom, r->top, c);
    graph_drawVLine(r->right, r->bottom, r->top, c);
}

// Draws only the part of the text inside both the current clip and the given one, then restores
// the clip. An empty intersection returns before the clip has been changed.
static void textClipped(const char *text, int x, int y, const Rect *clip, uint32_t colour)
{
    Rect saved, c;
    graph_getClipRect(&saved);
    if (!gerect_intersect(&c, &saved, clip)) return;
    graph_setClipRect(&c);
    graph_drawText(text, x, y, colour_getDisplayColour(colour));
    graph_setClipRect(&saved);
}

void progress_draw(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const ProgressData *d = static_cast<const ProgressData *>(icon->data);
    if (d == nullptr) return;
    int layout = icon->alignment & 3;
    if (icon->alignment > 10 || layout == 3) return;
    GraphFont *saved = graph_getFont(nullptr);
    if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
    int p = progress_percent(d);
    int w = rect->right - rect->left + 1, h = rect->top - rect->bottom + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", p);
    int tw = graph_getTextWidth(text);
    int ty = rect->top - (h - graph_getFontHeight()) / 2;
    if (layout == 0) {
        // With left 0 and w 102, 50% gives a = 1..51 and b = 51..100. At 100%, a reaches column
        // 101, the border column, which the outline drawn afterwards covers.
        Rect a = {rect->left + 1, rect->bottom + 1, rect->left + 1 + (p * (w - 2)) / 100, rect->top - 1};
        Rect b = {a.right, rect->bottom + 1, rect->right - 1, rect->top - 1};
        if (p > 0) fill(&a, icon->foreColour);
        if (p < 100) fill(&b, icon->backColour);
        if (d->showPercent) {
            int tx = rect->left + (w - tw) / 2;
            // The same text is drawn twice at one position, each time clipped to one part and in
            // the other part's colour.
            if (icon->backColour != GUI_COLOUR_NONE && p > 0) textClipped(text, tx, ty, &a, icon->backColour);
            if (icon->foreColour != GUI_COLOUR_NONE && p < 100) textClipped(text, tx, ty, &b, icon->foreColour);
        }
        outline(rect, d->borderColour);
    } else {
        // Room is reserved for the widest text, so the bar keeps its size as the digits change.
        int r = d->showPercent ? graph_getTextWidth("100%") : 0;
        uint32_t fore = icon->foreColour == 0 ? GUI_COLOUR_NONE : icon->foreColour;
        uint32_t back = icon->backColour == 0 ? GUI_COLOUR_NONE : icon->backColour;
        Rect a, b, box;
        if (layout == 1) {
            a = {rect->left + r + 1, rect->bottom + 1, rect->left + r + 1 + (p * (w - r - 2)) / 100, rect->top - 1};
            b = {a.right, rect->bottom + 1, rect->right - 1, rect->top - 1};
            box = {rect->left + r, rect->bottom, rect->right, rect->top};
        } else {
            a = {rect->left + 1, rect->bottom + 1, rect->left + 1 + (p * (w - r - 2)) / 100, rect->top - 1};
            b = {a.right, rect->bottom + 1, rect->right - r - 1, rect->top - 1};
            box = {rect->left, rect->bottom, rect->right - r, rect->top};
        }
        fill(&a, fore);
        fill(&b, back);
        if (d->showPercent && icon->foreColour != GUI_COLOUR_NONE) {
            int tx = layout == 1 ? rect->left + (r - tw) / 2 : rect->left + w - r + tw / 4;
            graph_drawText(text, tx, ty, colour_getDisplayColour(icon->foreColour));
        }
        outline(&box, d->borderColour);
    }
    graph_setFont(nullptr, saved);
}

// The menu button: a caption, optionally with a bitmap, on a dithered gradient face that shows
// focus, disabled and pressed looks; the keyboard keys use the pressed variant.
#include "guicore/menubutton.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "engine/graphics/grtext.h"

struct Rgb {
    int r, g, b;
};

constexpr Rgb kFocusOutline = {255, 204, 0};
constexpr Rgb kFocusTop = {248, 248, 248}, kFocusBottom = {182, 210, 240};
constexpr Rgb kFocusText = {20, 24, 82};
constexpr Rgb kDark = {12, 24, 40};
constexpr Rgb kFaceTop = {48, 64, 88}, kFaceBottom = {24, 32, 64};
constexpr Rgb kWhite = {255, 255, 255};
constexpr int kBitmapGap = 4; // between the bitmap and the caption of a bitmap button

static int pixel(Rgb c) { return graph_rgbToPixel(c.r, c.g, c.b); }

// Draws a border one pixel thick just inside the rectangle, whose edges are inclusive.
static void outline(const Rect *r, Rgb c)
{
    int p = pixel(c);
    graph_drawHLine(r->left, r->right, r->top, p);
    graph_drawHLine(r->left, r->right, r->bottom, p);
    graph_drawVLine(r->left, r->bottom, r->top, p);
    graph_drawVLine(r->right, r->bottom, r->top, p);
}

// A vertical gradient, ordered-dithered so that the face shows no bands on 16-bit screens.
static void gradient(const Rect *r, Rgb top, Rgb bottom)
{
    // Equal colours in each pair leave no change from left to right, only from top to bottom.
    const int corners[4] = {pixel(top), pixel(top), pixel(bottom), pixel(bottom)};
    graph_fillGradientRect(r, corners, 1);
}

// Focus is tested before disabled, so a focused button gets the bright face even when disabled.
// The outlines count matters only with focus. A 100 by 30 face with 2 outlines leaves 96 by 26 for
// the gradient; without focus the single dark outline leaves 98 by 28.
void menubutton_drawFace(const Rect *face, int focused, int disabled, int outlines)
{
    Rect f = *face;
    if (focused) {
        for (int i = 0; i < outlines; i++) {
            outline(&f, kFocusOutline);
            gui_inflateRect(&f, -1);
        }
        gradient(&f, kFocusTop, kFocusBottom);
    } else if (disabled) {
        // No gradient here: the inside keeps what was painted behind the button.
        outline(&f, kDark);
    } else {
        outline(&f, kDark);
        gui_inflateRect(&f, -1);
        gradient(&f, kFaceTop, kFaceBottom);
    }
}

void menubutton_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const TMenuButtonParam *p = static_cast<const TMenuButtonParam *>(icon->data);
    if (p == nullptr) return;
    // Set before the caption is measured, since width and height come from the current font.
    // Without a valid font the one already set stays in use.
    if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
    const char *caption = p->caption != nullptr ? p->caption : "";
    int w = rect->right - rect->left + 1, h = rect->top - rect->bottom + 1;
    int cw = graph_getTextWidth(caption);
    int x;
    // Bits 0-1 place the caption: 0 centred, 2 right, 1 and 3 left. textX shifts it right, but
    // with right alignment it is an inset from the right edge. For columns 10 to 109, a caption 40
    // wide and textX 4, x is 44, 65 or 14.
    switch (icon->alignment & 3) {
    case 0: x = rect->left + p->textX + (w - cw) / 2; break;
    case 2: x = rect->right - (cw + p->textX); break;
    default: x = rect->left + p->textX; break;
    }
    // A face height of 0 or less means the full height of the icon.
    int faceHeight = p->faceHeight > 0 ? p->faceHeight : h;
    int bottom;
    // Bits 2-3 place a face lower than the icon: 0 centred, 4 towards the top, 8 and 12 at the
    // bottom. For rows -49 to -10 and a face height of 20, centring gives rows -39 to -20.
    switch (icon->alignment & 12) {
    case 0: bottom = rect->bottom + (h - faceHeight) / 2; break;
    case 4: bottom = rect->top - faceHeight; break;
    default: bottom = rect->bottom; break;
    }
    Rect face = {rect->left, bottom, rect->right, bottom + faceHeight - 1};
    // Half the spare height below the face's top: with top -20, face height 20 and font height 12,
    // y is -24.
    int y = bottom + faceHeight - 1 - (faceHeight - graph_getFontHeight()) / 2;
    bool focused = gui_isIconFocused(window, icon);
    // Frame style serves here only to pick the number of focus outlines, one for style 1 and two
    // otherwise.
    menubutton_drawFace(&face, focused, icon->disabled, icon->frameStyle == 1 ? 1 : 2);
    Rgb colour = focused ? kFocusText : icon->disabled ? kDark : kWhite;
    graph_drawText(caption, x, y, pixel(colour));
}

void menubutton_drawPressed(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    uint8_t style = icon->frameStyle;
    // Lent to menubutton_draw for this one call to get a single focus outline, then restored
    // because the icon outlives the paint. Without focus the result looks the same as the plain
    // button.
    icon->frameStyle = 1;
    menubutton_draw(window, icon, rect, clip);
    icon->frameStyle = style;
}

void menubutton_drawWithBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    // The face must come first, or it would cover the bitmap. Positive bitmapY moves the bitmap up
    // from the icon's top edge.
    menubutton_draw(window, icon, rect, clip);
    const TMenuButtonParam *p = static_cast<const TMenuButtonParam *>(icon->data);
    if (p != nullptr && p->bitmap != nullptr)
        graph_drawBitmap(p->bitmap, rect->left + p->bitmapX, rect->top + p->bitmapY, 0);
}

// Bitmap then caption side by side, placed as one group by alignment bits 0-1 like the caption
// of a plain menu button, on a face framed in style 6.
void menubutton_drawBitmapButton(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const TMenuButtonParam *p = static_cast<const TMenuButtonParam *>(icon->data);
    if (p == nullptr) return;
    if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
    const char *caption = p->caption != nullptr ? p->caption : "";
    int bw = p->bitmap != nullptr ? p->bitmap->width : 0, bh = p->bitmap != nullptr ? p->bitmap->height : 0;
    // The gap counts only when there is both a bitmap and a caption, so either one alone is
    // centred exactly.
    int gap = bw > 0 && caption[0] != '\0' ? kBitmapGap : 0;
    int group = bw + gap + graph_getTextWidth(caption);
    int w = rect->right - rect->left + 1, h = rect->top - rect->bottom + 1;
    int x;
    switch (icon->alignment & 3) {
    // With 100 columns from 10, a bitmap 16 wide, a caption of 40 and textX 0, the group is 60
    // wide: the bitmap starts at 30 and the caption at 50.
    case 0: x = rect->left + p->textX + (w - group) / 2; break;
    case 2: x = rect->right - (group + p->textX); break;
    default: x = rect->left + p->textX; break;
    }
    uint8_t style = icon->frameStyle;
    // gui_drawFrame gets the icon itself, so its style is swapped for the call and put back.
    icon->frameStyle = 6;
    gui_drawFrame(window, icon, rect, 0);
    icon->frameStyle = style;
    // Without a highlight colour, focus adds no fill here.
    if (gui_isIconFocused(window, icon) && icon->highlightColour != GUI_COLOUR_NONE) {
        Rect face = *rect;
        // Style 6 is 2 pixels wide on each side, so the fill stays inside the frame.
        gui_inflateRect(&face, -2);
        graph_fillRect(&face, colour_getDisplayColour(icon->highlightColour));
    }
    if (p->bitmap != nullptr) graph_drawBitmap(p->bitmap, x, rect->top - (h - bh) / 2, 0);
    int y = rect->top - (h - graph_getFontHeight()) / 2;
    // The caption uses the icon's own foreground colour, unlike menubutton_draw with its fixed
    // colours for each state.
    graph_drawText(caption, x + bw + gap, y, colour_getDisplayColour(icon->foreColour));
}

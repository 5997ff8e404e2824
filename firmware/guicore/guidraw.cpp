// Draw functions of the plain icon classes (labels, two-tone, shaded and word-wrapped texts,
// pictures) and the content alignment and background fill that every draw function uses.
#include "guicore/guidraw.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guiwin.h"
#include "engine/graphics/grtext.h"

#include <cstring>

// Paints the content of simple icons: usually the background is filled first, then a text or
// picture is placed by the icon's alignment bits and drawn. Y grows upward, so a rectangle's top
// is its larger y and lines of text go down by subtracting. Text is measured with the graphics
// layer's current font, so the icon's font is selected before any measuring and the previous one
// is restored on the way out. Word wrapping finds one line at a time, and both the line counter
// and the layout loop are built on that step.
constexpr int kLineBuffer = 256;
constexpr int kMultilineBuffer = 2048;

// The gap between end and next holds what the break swallows: "ab cd" broken at its blank has
// start 0, end 2 and next 3.
struct Line {
    int start, end; // [start, end) of the text
    int next;       // where the following line starts
};

static GraphFont *useIconFont(const GuiIcon *icon);
static bool nextLine(const char *text, int start, int available, Line *line);

int gui_isIconFocused(const GuiWindow *window, const GuiIcon *icon)
{
    return window != nullptr && window->focusIcon == icon;
}

// Gives the left x and top y of the content. The low two bits of alignment choose left (1), right
// (2) or centre; the next two choose top (4), bottom (8) or middle. Centring content 40 wide
// between left 0 and right 100 gives x = (100 - 40 + 1) >> 1 = 30. Content larger than the
// rectangle is not cut here and sticks out.
void gui_alignContent(int *outX, int *outY, const GuiIcon *icon, const Rect *rect, int width, int height)
{
    int f = gui_frameWidth(icon->frameStyle);
    int h = icon->alignment & 3, v = icon->alignment & 12;
    int x, y;
    if (h == 1) x = rect->left + f + 2;
    else if (h == 2) x = rect->right - width - f - 1;
    else x = rect->left + ((rect->right - rect->left - width + 1) >> 1);
    if (v == 4) y = rect->top - f - 2;
    else if (v == 8) y = rect->bottom + height + f + 1;
    else y = rect->top - ((rect->top - rect->bottom - height + 1) >> 1);
    // A pressed icon of these two frame styles has its content moved one pixel right and down.
    if (icon->pressed && (icon->frameStyle == 6 || icon->frameStyle == 7)) {
        x += 1;
        y -= 1;
    }
    *outX = x;
    *outY = y;
}

// The highlight replaces the background for a pressed or focused icon, even where the icon has no
// background colour of its own. The fill stays inside the frame, and a rectangle too small to have
// an inside is left unpainted.
void gui_fillIconBackground(GuiWindow *window, GuiIcon *icon, const Rect *rect)
{
    uint32_t colour = icon->backColour;
    if ((icon->pressed || gui_isIconFocused(window, icon)) && icon->highlightColour != GUI_COLOUR_NONE)
        colour = icon->highlightColour;
    if (colour == GUI_COLOUR_NONE) return;
    Rect r = *rect;
    gui_inflateRect(&r, -gui_frameWidth(icon->frameStyle));
    if (gui_rectIsValid(&r)) graph_fillRect(&r, colour_getDisplayColour(colour));
}

// The first pass drops two characters to make room for the ellipsis and later passes drop one
// each: "abcdef" becomes "abcd" plus ellipsis, then "abc" plus ellipsis, down to "a" plus
// ellipsis. Texts of one or two characters stay as they are, however wide.
void gui_shortenText(char *text, int maxWidth)
{
    int n = static_cast<int>(std::strlen(text));
    for (int k = 1; n > 2 && k < n - 1 && graph_getTextWidth(text) >= maxWidth; k++) {
        text[n - k - 1] = GUI_ELLIPSIS;
        text[n - k] = '\0';
    }
}

// The caller supplies kLineBuffer bytes for text and two ints for textX, which receive the x and y
// of the drawn line. With nothing to draw, text comes back empty and textX is left alone. The text
// is shortened in the copy, so the icon's own string is not changed.
static void drawOneLine(GuiWindow *window, GuiIcon *icon, const Rect *rect, int *textX, char *text)
{
    GraphFont *saved = useIconFont(icon);
    gui_fillIconBackground(window, icon, rect);
    text[0] = '\0';
    if (icon->data != nullptr && icon->foreColour != GUI_COLOUR_NONE) {
        std::strncpy(text, static_cast<const char *>(icon->data), kLineBuffer - 1);
        text[kLineBuffer - 1] = '\0';
        gui_shortenText(text, rect->right - rect->left);
        int x, y;
        gui_alignContent(&x, &y, icon, rect, graph_getTextWidth(text), graph_getFontHeight());
        uint32_t colour = icon->foreColour;
        // Being selected wins over being disabled, and both matter only to icons with a highlight
        // colour; a plain label keeps its own colour.
        if (icon->highlightColour != GUI_COLOUR_NONE && (icon->pressed || gui_isIconFocused(window, icon)))
            colour = GUI_TEXT_SELECTED_COLOUR;
        else if (icon->highlightColour != GUI_COLOUR_NONE && icon->disabled)
            colour = GUI_TWO_TONE_COLOUR; // a text button that cannot be chosen looks it
        graph_drawText(text, x, y, colour_getDisplayColour(colour));
        textX[0] = x;
        textX[1] = y;
    }
    graph_setFont(nullptr, saved);
}

void gui_drawText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    char text[kLineBuffer];
    int at[2] = {0, 0};
    drawOneLine(window, icon, rect, at, text);
}

// Draws the whole line in the normal colour, then draws the part from the first comma on again in
// the second colour. The search runs on the shortened copy, so a comma that was cut off leaves the
// line in one colour.
void gui_drawTwoToneText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    char text[kLineBuffer];
    int at[2] = {0, 0};
    drawOneLine(window, icon, rect, at, text);
    char *comma = std::strchr(text, ',');
    if (comma == nullptr) return;
    // drawOneLine has already restored the old font, so the icon's font is selected again;
    // otherwise the width before the comma could be measured wrongly and the second part would
    // miss its place.
    GraphFont *saved = useIconFont(icon);
    *comma = '\0';
    int x = at[0] + graph_getTextWidth(text);
    *comma = ',';
    graph_drawText(comma, x, at[1], colour_getDisplayColour(GUI_TWO_TONE_COLOUR));
    graph_setFont(nullptr, saved);
}

void gui_drawShadedText(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, 255);
    // Blends over what is already on the screen in place of a solid fill, so this must come before
    // the text.
    gui_veilRect(rect, r, g, b, 176);
    if (icon->data == nullptr || icon->foreColour == GUI_COLOUR_NONE) return;
    GraphFont *saved = useIconFont(icon);
    const char *text = static_cast<const char *>(icon->data);
    int x, y;
    gui_alignContent(&x, &y, icon, rect, graph_getTextWidth(text), graph_getFontHeight());
    graph_drawText(text, x, y, colour_getDisplayColour(icon->foreColour));
    graph_setFont(nullptr, saved);
}

// Runs through the text twice: the first pass counts all lines, because the last visible line has
// to know whether more follow. With 5 lines, maxLines 3 and capacity 32, three are filled, the
// third gets the ellipsis and *total is 5.
int gui_layoutLines(const char *text, int available, int maxLines, GuiTextLine *lines, int capacity, int *total)
{
    int count = 0;
    Line line;
    for (int s = 0; nextLine(text, s, available, &line); s = line.next) count++;
    if (total != nullptr) *total = count;
    int shown = count < maxLines ? count : maxLines;
    if (shown > capacity) shown = capacity;
    int s = 0;
    for (int n = 0; n < shown && nextLine(text, s, available, &line); n++, s = line.next) {
        char *out = lines[n].text;
        int length = line.end - line.start;
        // Leaves two bytes free, for the ellipsis and the closing zero.
        if (length > GUI_LINE_TEXT - 2) length = GUI_LINE_TEXT - 2;
        std::memcpy(out, text + line.start, static_cast<size_t>(length));
        out[length] = '\0';
        // The text goes on beyond the box: the last line that is drawn says so.
        if (n == shown - 1 && count > shown) {
            out[length] = GUI_ELLIPSIS;
            out[length + 1] = '\0';
            while (length > 0 && graph_getTextWidth(out) >= available) {
                out[--length] = GUI_ELLIPSIS;
                out[length + 1] = '\0';
            }
        }
    }
    return shown;
}

void gui_drawMultilineText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    GraphFont *saved = useIconFont(icon);
    gui_fillIconBackground(window, icon, rect);
    if (icon->data == nullptr || icon->foreColour == GUI_COLOUR_NONE) {
        graph_setFont(nullptr, saved);
        return;
    }
    // These buffers are static, so each call overwrites the text and lines of the one before.
    static char text[kMultilineBuffer];
    static GuiTextLine lines[GUI_MAX_TEXT_LINES];
    std::strncpy(text, static_cast<const char *>(icon->data), kMultilineBuffer - 1);
    text[kMultilineBuffer - 1] = '\0';
    int lineHeight = graph_getFontHeight();
    int maxLines = lineHeight > 0 ? (rect->top - rect->bottom) / lineHeight : 0;
    int available = rect->right - rect->left + 1;
    int shown = gui_layoutLines(text, available, maxLines, lines, GUI_MAX_TEXT_LINES, nullptr);
    int sum = shown * lineHeight;

    int a = icon->alignment;
    int y;
    // The first line's top is set so that the whole block is aligned: with top 100, bottom 0 and
    // two lines of 20, the middle case gives 100 - (100 - 40 + 1) / 2 = 70, and the second line is
    // drawn at 50.
    if (a >= 4 && a <= 6) y = rect->top - 2;
    else if (a >= 8 && a <= 10) y = rect->bottom + sum + 2;
    else y = rect->top - (rect->top - rect->bottom - sum + 1) / 2;

    int colour = colour_getDisplayColour(icon->foreColour);
    for (int n = 0; n < shown; n++) {
        int width = graph_getTextWidth(lines[n].text);
        int x;
        if (a == 1 || a == 5 || a == 9) x = rect->left + 2;
        else if (a == 2 || a == 6 || a == 10) x = rect->right - width - 1;
        else x = rect->left + (rect->right - rect->left - width + 1) / 2;
        graph_drawText(lines[n].text, x, y, colour);
        y -= lineHeight;
    }
    graph_setFont(nullptr, saved);
}

// Uses the same width rule and text limit as gui_drawMultilineText, but measures against the
// icon's own rect and does not stop at the box height, so the count can exceed what is drawn.
int gui_countTextLines(const GuiIcon *icon)
{
    if (icon->data == nullptr) return 0;
    GraphFont *saved = useIconFont(icon);
    const char *text = static_cast<const char *>(icon->data);
    int available = icon->rect.right - icon->rect.left + 1;
    int count = 0;
    Line line;
    for (int s = 0; s < kMultilineBuffer - 1 && nextLine(text, s, available, &line); s = line.next) count++;
    graph_setFont(nullptr, saved);
    return count;
}

static void drawAlignedBitmap(GuiIcon *icon, const Rect *rect, const GraphBitmap *bm)
{
    int x, y;
    gui_alignContent(&x, &y, icon, rect, bm->width, bm->height);
    graph_drawBitmap(bm, x, y, 0);
}

void gui_drawBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    gui_fillIconBackground(window, icon, rect);
    if (icon->data != nullptr) drawAlignedBitmap(icon, rect, static_cast<const GraphBitmap *>(icon->data));
}

void gui_drawFramedBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    gui_drawBitmap(window, icon, rect, clip);
    if (gui_isIconFocused(window, icon)) {
        int c = colour_getDisplayColour(icon->highlightColour);
        // Two nested one-pixel frames, the second inset by one on every side.
        for (int i = 0; i < 2; i++) {
            graph_drawHLine(rect->left + i, rect->right - i, rect->top - i, c);
            graph_drawHLine(rect->left + i, rect->right - i, rect->bottom + i, c);
            graph_drawVLine(rect->left + i, rect->bottom + i, rect->top - i, c);
            graph_drawVLine(rect->right - i, rect->bottom + i, rect->top - i, c);
        }
        // The veil comes last, so it lightens the picture and the frame together.
        gui_veilRect(rect, 255, 255, 255, 208);
    } else {
        int c = colour_getDisplayColour(21);
        graph_drawHLine(rect->left, rect->right, rect->top, c);
        graph_drawHLine(rect->left, rect->right, rect->bottom, c);
        graph_drawVLine(rect->left, rect->bottom, rect->top, c);
        graph_drawVLine(rect->right, rect->bottom, rect->top, c);
    }
}

void gui_drawMaskBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    gui_fillIconBackground(window, icon, rect);
    if (icon->foreColour == GUI_COLOUR_NONE || icon->data == nullptr) return;
    const GraphBitmap *bm = static_cast<const GraphBitmap *>(icon->data);
    const uint8_t *cover = graph_getBitmapData(bm);
    if (cover == nullptr) return;
    int x, y;
    gui_alignContent(&x, &y, icon, rect, bm->width, bm->height);
    Rect r = {x, y - bm->height + 1, x + bm->width - 1, y};
    // The bitmap supplies only the shape; the colour comes from the icon, so one mask can serve in
    // several colours.
    int colours[2] = {0, colour_getDisplayColour(icon->foreColour)};
    graph_drawCoverageBitmap(&r, cover, bm->width, 1, colours);
}

void gui_veilRect(const Rect *rect, int r, int g, int b, int transparency)
{
    if (transparency >= 255) return;
    Rect c;
    // Clipping first keeps the pixel loop from running over parts that could not be seen.
    if (!graph_clipToContext(&c, rect)) return;
    for (int y = c.top; y >= c.bottom; y--)
        for (int x = c.left; x <= c.right; x++) graph_blendPixelRgb(x, y, r, g, b, transparency);
}

// Returns the font that was current, which the caller must hand back to graph_setFont on every way
// out. An icon without a valid font is drawn in the current one.
static GraphFont *useIconFont(const GuiIcon *icon)
{
    GraphFont *saved = graph_getFont(nullptr);
    if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
    return saved;
}

// One line of the wrapping rule: break at the last blank before the text grows as wide as
// the box, else inside the word; a line feed always ends the line. False past the end.
static bool nextLine(const char *text, int start, int available, Line *line)
{
    if (text[start] == '\0') return false;
    int lastBlank = -1;
    int width = 0;
    char one[2] = {0, 0};
    for (int i = start;; i++) {
        char c = text[i];
        if (c == '\0') {
            *line = {start, i, i};
            return true;
        }
        // The line feed is swallowed, so one at the very end of the text adds no empty line.
        if (c == '\n') {
            *line = {start, i, i + 1};
            return true;
        }
        one[0] = c;
        int w = graph_getTextWidth(one);
        // The i > start test puts at least one character on each line; without it a box narrower
        // than a character would keep the callers looping on the same position.
        if (i > start && width + w >= available) {
            // At 10 pixels a character and 45 available, "ab cd" overflows at "d" (40 + 10) and
            // breaks at the blank: the line is "ab" and the next starts at "c". A blank at the
            // very start does not count as a break point, as it would leave an empty line.
            if (lastBlank > start) {
                int next = lastBlank, end = lastBlank;
                while (text[next] == ' ' || text[next] == '\t') next++;
                while (end > start + 1 && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
                *line = {start, end, next};
            } else {
                int next = i;
                while (text[next] == ' ' || text[next] == '\t') next++;
                *line = {start, i, next};
            }
            return true;
        }
        width += w;
        if (c == ' ' || c == '\t') lastBlank = i;
    }
}

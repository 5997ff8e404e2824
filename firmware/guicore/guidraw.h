// Draw functions of the plain icon classes (labels, multi-line texts, pictures) and the
// layout helpers that every draw function uses: content alignment and background fill.
#pragma once

#include "guicore/guimem.h"

constexpr char GUI_ELLIPSIS = '\x85';
constexpr int GUI_TEXT_SELECTED_COLOUR = 27; // text of a focused or pressed icon
constexpr int GUI_TWO_TONE_COLOUR = 9;

void gui_alignContent(int *outX, int *outY, const GuiIcon *icon, const Rect *rect, int width, int height);
void gui_fillIconBackground(GuiWindow *window, GuiIcon *icon, const Rect *rect);
int gui_isIconFocused(const GuiWindow *window, const GuiIcon *icon);

void gui_drawText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void gui_drawTwoToneText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void gui_drawShadedText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void gui_drawMultilineText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int gui_countTextLines(const GuiIcon *icon);
void gui_drawBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void gui_drawFramedBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void gui_drawMaskBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);

constexpr int GUI_LINE_TEXT = 256;
constexpr int GUI_MAX_TEXT_LINES = 32;
struct GuiTextLine {
    char text[GUI_LINE_TEXT];
};
// Word-wraps text to lines narrower than available on the current font; fills at most
// min(maxLines, capacity) lines, the last ending in the ellipsis when the text goes on.
// Returns the lines filled; *total (if given) the lines the whole text takes.
int gui_layoutLines(const char *text, int available, int maxLines, GuiTextLine *lines, int capacity, int *total);

// Shortens text in place with the ellipsis until it is narrower than maxWidth, on the
// current font; never below one character and the ellipsis.
void gui_shortenText(char *text, int maxWidth);
// Blends an RGB colour over the rectangle, cut to the clip; 0 paints, 255 leaves it.
void gui_veilRect(const Rect *rect, int r, int g, int b, int transparency);

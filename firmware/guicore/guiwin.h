// The window tree: the background window, windows and icons built from their definitions,
// geometry from client rectangle, frames and title bar, and the setters that reconfigure.
#pragma once

#include "guicore/guimem.h"

extern GuiWindow *gui_backgroundWindow;
extern Rect gui_screenRect; // {0, 1 - height, width - 1, 0}

constexpr int GUI_TITLE_BAR_HEIGHT = 20;

// Pixels per side that frame style `style` takes.
int gui_frameWidth(int style);

// Title bar icons draw their text with this function (the text class installs it).
void gui_setTitleDrawFunction(IconDrawFunction draw);

GuiWindow *gui_createBackgroundWindow();
GuiWindow *gui_createWindowFromDef(const WindowDef *def);
GuiIcon *gui_createIcon(const IconDef *def);
GuiWindow *gui_createPlainWindow(const Rect *rect, GuiWindow *parent);
void gui_destroyWindow(GuiWindow *window);
void gui_showWindow(GuiWindow *window, int shown);
int gui_setWindowRect(GuiWindow *window, const Rect *rect);
int gui_moveWindow(GuiWindow *window, int dx, int dy);
int gui_resizeWindow(GuiWindow *window, int width, int height);
void gui_setWindowScroll(GuiWindow *window, int scrollX, int scrollY);
void gui_setWindowTitle(GuiWindow *window, const char *text);
void gui_setTitleBar(GuiWindow *window, int on);
void gui_setWindowStyle(GuiWindow *window, uint32_t frameColour, uint32_t titleBackColour, uint32_t titleTextColour,
                        uint32_t clientColour, int outerFrameStyle, int clientFrameStyle);
void gui_setFillParent(GuiWindow *window);
// Recomputes the window's geometry and rebuilds its title and frame icons.
void gui_computeGeometry(GuiWindow *window);

void gui_showIcon(GuiWindow *window, GuiIcon *icon, int visible);
void gui_setIconDisabled(GuiWindow *window, GuiIcon *icon, int disabled);
void gui_setIconPressed(GuiWindow *window, GuiIcon *icon, int pressed);
void gui_setIconFont(GuiWindow *window, GuiIcon *icon, GraphFont *font);
void gui_setIconDrawFunction(GuiWindow *window, GuiIcon *icon, IconDrawFunction draw, void *data);
void gui_setIconStyle(GuiWindow *window, GuiIcon *icon, uint32_t foreColour, uint32_t backColour,
                      uint32_t highlightColour, int frameStyle, int alignment);
void gui_setIconFocusOrder(GuiWindow *window, GuiIcon *icon, int order);
void gui_setIconHandler(GuiWindow *window, GuiIcon *icon, IconEventHandler handler);
// Writes the icon's screen rectangle; returns the icon's own visible flag.
int gui_getIconRect(const GuiWindow *window, const GuiIcon *icon, Rect *out);
GuiIcon *gui_createIconIn(GuiWindow *window, const IconDef *def);
GuiIcon *gui_createBareIcon(const Rect *rect, GuiWindow *window, GuiIcon *parentIcon);
void gui_destroyIcon(GuiWindow *window, GuiIcon *icon);

int gui_isWindowShown(const GuiWindow *window);
int gui_iconChainVisible(const GuiWindow *window, const GuiIcon *icon);
int gui_iconChainDisabled(const GuiWindow *window, const GuiIcon *icon);

int gui_rectIsValid(const Rect *r);
int gui_rectContains(const Rect *r, int x, int y);
void gui_offsetRect(Rect *r, int dx, int dy);
void gui_offsetRectTo(Rect *out, const Rect *r, int dx, int dy);
void gui_inflateRect(Rect *r, int n);
void gui_rectCopy(Rect *out, const Rect *r);

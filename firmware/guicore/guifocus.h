// The focus window, the focus icon of each window, the activation stack, key handling
// with spatial and tab-order focus moves, and touch routing with capture.
#pragma once

#include "guicore/guimem.h"
#include "platform/platform.h" // key codes

extern GuiWindow *gui_focusWindow;

constexpr int GUI_ACTIVATION_DEPTH = 16;

void gui_setFocus(GuiWindow *window, GuiIcon *icon);
int gui_handleKey(int key);
int gui_handleTouch(int touchType, int x, int y);
int gui_processMouse(int touchType, int x, int y);
int gui_findClickIcon(int touchType, GuiWindow *window, int x, int y);
void gui_moveFocus(int direction);
int gui_keyToDirection(int key);
void gui_activateWindow(GuiWindow *window);
void gui_deactivateWindow(GuiWindow *window);

// A window that just became effectively shown takes the focus (its remembered icon, or
// the first in tab order).
void gui_focusShownWindow(GuiWindow *window);
// Drops every reference to a window (or one icon of it) that is about to be freed.
void gui_forgetWindow(GuiWindow *window);
void gui_forgetIcon(GuiWindow *window, GuiIcon *icon);
// No focus window, empty activation stack, no capture.
void gui_resetFocus();

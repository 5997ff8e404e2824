// Visible regions and immediate redraw. Every window with a visible area owns a list of
// disjoint rectangles where it shows; a repaint paints each affected region once, clipped,
// and flushes. A reconfiguration moves what can be moved on screen and repaints the rest.
#pragma once

#include "guicore/guimem.h"

void gui_redrawRect(GuiWindow *window, const Rect *rect);
void gui_reconfigureWindow(GuiWindow *window, const Rect *clientRect, int clientFrameStyle, int outerFrameStyle,
                           int scrollX, int scrollY, int hasTitleBar, int shown);
void gui_recomputeRegions();
void gui_drawRegion(GuiWindow *window, int kind, const Rect *rect);
void gui_drawIconTree(GuiWindow *window, GuiIcon *icon, int originX, int originY, int defaultColour, const Rect *clip);
void gui_drawFrame(GuiWindow *window, GuiIcon *icon, const Rect *iconRect, int defaultColour);
// Left and top edges light, right and bottom dark; colour words.
void gui_drawBox(const Rect *rect, uint32_t lightColour, uint32_t darkColour);
// Level 0 flushes on; 1 or more off.
void gui_freezeDisplay(int level);
int gui_isFlushOn();

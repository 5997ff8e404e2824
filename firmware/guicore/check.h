// Check box: a box bitmap and a label; enter or a touch toggles it and notifies the window.
#pragma once

#include "guicore/guimem.h"

struct GraphBitmap;

struct CheckBoxData {
    char *label;
    uint8_t checked;
};

void check_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int check_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
// The box and label of check boxes and radio buttons; without the box picture a plain box
// is drawn, filled when chosen.
void check_drawLabelled(GuiWindow *window, GuiIcon *icon, const Rect *rect, const char *label, const GraphBitmap *box,
                        int boxWidth, int boxHeight, bool alwaysHighlight, bool chosen);

// Slider: a thumb over a scale with a tick per value; "4"/"6" (and the diagonals) step it.
#pragma once

#include "guicore/guimem.h"

struct SliderData {
    int16_t value, minimum, maximum;
    uint8_t reserved[2];
    uint32_t lineColour;
};

void slider_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int slider_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int slider_handleTouch(GuiWindow *window, GuiIcon *icon, int touchType);

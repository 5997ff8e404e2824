// Multi-bitmap: one picture of a set; as a button, image 0 plain, 1 focused, 2 pressed.
#pragma once

#include "guicore/guimem.h"

struct GraphBitmap;

struct MultiBitmapSet {
    uint32_t reserved;
    const GraphBitmap *const *bitmaps;
    uint8_t count;
};

struct MultiBitmapData {
    uint32_t reserved[2];
    const MultiBitmapSet *set;
    uint8_t index;
};

void multibitmap_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void multibitmap_drawButton(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);

// Rotated bitmap: compass needles and junction pictures turned about a pivot.
#pragma once

#include "guicore/guimem.h"

struct GraphBitmap;

struct RotoBitmapData {
    const GraphBitmap *bitmap;
    int32_t pivotX, pivotY;   // from the bitmap's left edge, rows up from its bottom edge
    int32_t offsetX, offsetY; // of the pivot from the icon's left and bottom
    uint8_t angle;            // 256 steps per turn
};

void rotobitmap_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);

// Menu button: a caption on a gradient face; keyboard keys use the pressed-look variant.
#pragma once

#include "guicore/guimem.h"

struct GraphBitmap;

struct TMenuButtonParam {
    const GraphBitmap *bitmap;
    int32_t bitmapX, bitmapY;
    int32_t textX;
    int32_t reserved;
    int32_t faceHeight;
    char *caption;
};

void menubutton_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void menubutton_drawPressed(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void menubutton_drawWithBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
// The bitmap and caption side by side on a style-6 face, filled in the highlight colour when focused.
void menubutton_drawBitmapButton(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
// The face of a button: focused (gold outline, light face), disabled or plain (dark face).
void menubutton_drawFace(const Rect *face, int focused, int disabled, int outlines);

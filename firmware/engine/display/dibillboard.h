// Standing pictures at world positions (flags, no-entry signs), with an optional text.
#pragma once

#include "engine/display/diviewport.h"

struct GraphBitmap;

struct Billboard {
    WorldPoint position;
    const GraphBitmap *bitmap;
};

struct BillboardText {
    int colour, shadowColour;
    ScreenPoint shadowOffset, textOffset;
};

void dibillboard_draw(const Billboard *b, const Viewport *frame, const BillboardText *style, const char *text);
void dibillboard_drawNumbered(const Billboard *b, const Viewport *frame, const BillboardText *style, int number);
void dibillboard_drawPlain(const Billboard *b, const Viewport *frame);

// The avoid areas of the routing engine, filled with a pattern over their part in view.
#pragma once

#include "engine/display/diviewport.h"

struct GraphBitmap;

int digeoban_init();
void digeoban_setPattern(const GraphBitmap *pattern);
const GraphBitmap *digeoban_getPattern();
void digeoban_draw(const GraphBitmap *pattern, Viewport *frame);

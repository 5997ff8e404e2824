// The arrow at the raw GPS position, turned to the course over ground.
#pragma once

#include "engine/display/diviewport.h"

int diarrow_init();
void diarrow_hide();
void diarrow_show();
int diarrow_isShown();
void diarrow_draw(Viewport *frame);
// The screen box the arrow covers in a frame; 0 when it is not drawn.
int diarrow_getScreenBox(Viewport *frame, Rect *out);
// A line arrow of length 18 with a head of 5 at screen point (x, y), turned by angle.
void diarrow_drawArrow(int x, int y, int angle, int width, int colour);

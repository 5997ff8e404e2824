// The frame-time overlay: the milliseconds a frame took and the frames per second.
#pragma once

#include "engine/display/diviewport.h"

void difps_setEnabled(int on);
// The text's screen position; the previous one comes back in *previous (may be NULL).
void difps_setPosition(ScreenPoint position, ScreenPoint *previous);
void difps_beginFrame(Viewport *vp);
void difps_draw(Viewport *vp);
// "[ms ms  f.f fr/s]" for a frame of ms milliseconds (0 counts as 1).
void difps_formatText(char *out, int size, uint32_t ms);

// The pen of a drawing viewport: its GeoPen, its world and screen position, and the line to
// the next point with the road pens' line kinds.
#pragma once

#include "engine/display/diviewport.h"

enum : int {
    DIPEN_LABEL_LINE = 2, // record the drawn screen line for the labels
    DIPEN_THIN_3D = 4,    // 3D: a thin screen line instead of a ground ribbon
};

GeoPen *diviewport_getPen(Viewport *frame);
void diviewport_setPen(Viewport *frame, GeoPen *pen);
void diviewport_moveTo(Viewport *frame, WorldPoint p);
// 1 when something was drawn.
int diviewport_drawLineTo(Viewport *frame, WorldPoint p, int mode);

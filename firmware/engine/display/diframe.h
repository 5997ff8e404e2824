// One map picture: the frame that draws every layer in order into a map bitmap, its opening
// and closing steps, and the per-frame stores the layers share.
#pragma once

#include "engine/display/diviewport.h"

struct GraphBitmap;
struct RoadStyle;
struct OneWayBuffer;
struct LevelOfDetail;

void display_redraw(GraphBitmap *bitmap);
void display_update(Viewport *viewport, GraphBitmap *bitmap);

// The drawing copy of a view: its 3D state, no pen, the current graphics context.
void diviewport_copyForFrame(const Viewport *from, Viewport *frame);
void diviewport_beginFrame(Viewport *frame);
void diviewport_endFrame(Viewport *frame);

RoadStyle *diviewport_getRoadStyle();
OneWayBuffer *diviewport_getOneWayBuffer();
LevelOfDetail *diviewport_getLevelOfDetail();
// Boxes the names of a frame keep clear of, in the picture's screen pixels: what the screen lays
// over the map (compass, scale, top bar) and the screen beyond the picture's bottom and right
// edges. A null box frees the slot.
constexpr int DIFRAME_KEEP_CLEAR_SLOTS = 6;
void diframe_setKeepClear(int slot, const Rect *box);
// The car's screen box in the last frame; 0 when no car was drawn.
int diframe_getCarBox(Rect *out);
// The GPS position arrow's screen box in the last frame; 0 when it was not drawn.
int diframe_getGpsArrowBox(Rect *out);
// The box set in a keep-clear slot; 0 when the slot is free.
int diframe_getKeepClear(int slot, Rect *out);
// Pieces of the guidance arrows drawn in the frame, which its names keep clear of; pieces beyond
// the pool are left out.
constexpr int DIFRAME_ARROW_BOXES = 256;
void diframe_keepClearOfArrow(const Rect *box);
int diframe_getArrowBoxCount();
void diframe_getArrowBox(int i, Rect *out);

// The road name set emptied and the settlement name set emptied; 1 on success.
int diviewport_initNamePlacement();

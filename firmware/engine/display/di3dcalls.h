// What the 2D display asks of the 3D engine (answered by di3dcamera.cpp and its neighbours).
#pragma once

#include "engine/general/gerect.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

struct Camera3D;
struct ClipPlaneList;
struct GraphFont;

int di3Dengi_is3DMode();
void di3Dengi_setCentre(int32_t latitude, int32_t longitude);
void di3Dengi_setHeading(int32_t heading);
void di3Dengi_worldToScreen(int32_t *sx, int32_t *sy, int32_t x, int32_t y);
void di3Dengi_screenToWorld(int32_t *x, int32_t *y, int32_t sx, int32_t sy);
void di3Dengi_projectVertex(int32_t *sx, int32_t *sy, int32_t x, int32_t y, int32_t z);
int di3Dengi_isRectVisible(const Rect *rect);
const Rect *di3Dengi_getVisibleRect();
Camera3D *di3Dengi_getCamera();
ClipPlaneList *di3Dengi_getFootprintPlanes();
void di3Dengi_getCameraPosition(const Camera3D *camera, int32_t *x, int32_t *y, int32_t *z);
void di3Dengi_initLabelFonts();
// Clips a world polygon to the ground footprint; returns the points written (at most max).
int di3Dengi_clipPointArray(const WorldPoint *in, int count, WorldPoint *out, int max);
// Clips a world segment to the ground footprint; 0 when nothing is left.
int di3Dengi_clipSegment64(WorldPoint *a, WorldPoint *b);
void di3Dengi_projectWorldPoint(int32_t *sx, int32_t *sy, int32_t x, int32_t y);

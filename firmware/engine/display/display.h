// The global view of the map display, set by the screens and copied for every frame.
#pragma once

#include "engine/display/diviewport.h"

int display_initViewport();
Viewport *display_getViewport(); // the global record

void display_setCentre(int32_t x, int32_t y);
void display_getCentre(int32_t *x, int32_t *y);
void display_setScale(uint32_t scale);
uint32_t display_getScale();
void display_setRotation(int angle);
int display_getRotation();
void display_panByScreenDelta(int32_t dx, int32_t dy);
// Centre and scale that show the rectangle; the view is not changed.
int display_fitRectangle(const Rect *rect, WorldPoint *centre, int32_t *scale);
void display_setViewSize(int32_t w, int32_t h);
void display_getViewSize(uint32_t *w, uint32_t *h);
uint32_t display_getViewSizeMax();
void display_setScreenCentre(int32_t x, int32_t y);
void display_getScreenCentre(int32_t *x, int32_t *y);

void display_worldToScreen(int32_t *sx, int32_t *sy, int32_t x, int32_t y);
void display_screenToWorld(int32_t *x, int32_t *y, int32_t sx, int32_t sy);
void display_projectPoint(int32_t *sx, int32_t *sy, int32_t x, int32_t y);
void display_unprojectPoint2D(int32_t *x, int32_t *y, int32_t sx, int32_t sy);
int display_isRectVisible(const Rect *rect);
int display_isPointVisible(int32_t x, int32_t y);
const Rect *display_getVisibleRect();
void display_getLongitudeScale(int32_t *lon, int32_t *lat);
void display_getLatitudeScale(int32_t *lon, int32_t *lat);
void display_worldDeltaToMetres(int32_t *mx, int32_t *my, int32_t dx, int32_t dy);
void display_copyViewport(Viewport *out);

// The view record of the map display: centre, scale, rotation and view size, with the
// fixed-point matrices between world units (1/100000 degree) and screen pixels.
#pragma once

#include "engine/general/gerect.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

struct GeoPen;
struct Camera3D;
struct ClipPlaneList;

constexpr uint32_t DISPLAY_MIN_SCALE = 50;
constexpr uint32_t DISPLAY_MAX_SCALE = 16777216;
constexpr int32_t DISPLAY_MAX_LATITUDE = 8000000;

struct ScreenPoint {
    int32_t x;
    int32_t y;
};

struct Viewport {
    uint8_t is3D;
    GraphContext context;
    GeoPen *pen;
    WorldPoint penWorld;
    ScreenPoint penScreen;
    ClipPlaneList *clipSet;
    uint32_t frameStart;
    int32_t cosRot;
    int32_t sinRot;
    uint8_t rotation;
    int32_t lonMetres; // metres per world unit, 4096 = 1.0
    int32_t latMetres;
    int32_t lonUnits; // world units per metre, 4096 = 1.0
    int32_t latUnits;
    int32_t toScreen[4]; // a11 a12 a21 a22, 9 fraction bits after the zoom shift
    int32_t toWorld[4];  // b11 b12 b21 b22
    int32_t zoomShift;
    WorldPoint centre;
    uint32_t scale;        // metres across the larger view dimension
    int32_t latCorrection; // 256 = full
    ScreenPoint screenCentre;
    uint32_t viewWidth;
    uint32_t viewHeight;
    Rect visible;
    uint32_t viewMax; // larger screen dimension
    Camera3D *camera;
};

// East-west metres (and world units) per unit in a latitude band, the squeeze faded by the
// latitude correction of the global view.
int32_t display_cosLatitudeFactor(int band);
int32_t display_secLatitudeFactor(int band);
int32_t diviewport_cosLatitude(const Viewport *vp, int band);
int32_t diviewport_secLatitude(const Viewport *vp, int band);

void diviewport_updateTransform(Viewport *vp);
void diviewport_updateVisibleRect(Viewport *vp);
// The 2D transforms; results saturate at ±2^30 so that far vertices stay drawable.
void diviewport_project2D(const Viewport *vp, WorldPoint world, ScreenPoint *screen);
void diviewport_unproject2D(const Viewport *vp, ScreenPoint screen, WorldPoint *world);

void diviewport_worldToScreen(const Viewport *vp, WorldPoint world, ScreenPoint *screen);
void diviewport_screenToWorld(const Viewport *vp, ScreenPoint screen, WorldPoint *world);
void diviewport_project3D(const Viewport *vp, WorldPoint world, ScreenPoint *screen);
int diviewport_isRectVisible(const Viewport *vp, const Rect *rect);
int diviewport_isPointVisible(const Viewport *vp, WorldPoint point);
const Rect *diviewport_getVisibleRect(const Viewport *vp);
void diviewport_getCameraPosition(const Viewport *vp, int32_t *x, int32_t *y, int32_t *z);

void diviewport_setCentre(Viewport *vp, int32_t x, int32_t y);
void diviewport_getCentre(const Viewport *vp, int32_t *x, int32_t *y);
void diviewport_setScale(Viewport *vp, uint32_t scale);
uint32_t diviewport_getScale(const Viewport *vp);
void diviewport_setRotation(Viewport *vp, int angle);
int diviewport_getRotation(const Viewport *vp);
void diviewport_panByScreenDelta(Viewport *vp, int32_t dx, int32_t dy);
// The centre after moving by the screen vector, before clamping.
WorldPoint diviewport_pannedCentre(const Viewport *vp, int32_t dx, int32_t dy);
// h of either sign; both clamped to 1..the screen size. The transform is not recomputed.
void diviewport_setViewSize(Viewport *vp, int32_t w, int32_t h, int screenW, int screenH);
void diviewport_getViewSize(const Viewport *vp, uint32_t *w, uint32_t *h);
void diviewport_setScreenCentre(Viewport *vp, int32_t x, int32_t y, int screenW, int screenH);
void diviewport_getScreenCentre(const Viewport *vp, int32_t *x, int32_t *y);

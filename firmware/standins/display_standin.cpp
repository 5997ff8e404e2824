// Stand-ins for the map display's parts that have not landed: the 3D engine that the 2D
// display asks (never in 3D, no camera, nothing clipped in); and the display's start and its
// road level of the last picture as the map engine, a lower layer, calls them.
#include "apps/later_standin.h"
#include "engine/display/di3dcalls.h"
#include "engine/display/diinit.h"
#include "engine/display/diroadstyle.h"
#include "engine/mapdata/neighbours.h"

int diinit_init() { return diinit_initModules(); }
int diroad_getDisplayedRoadLevel() { return diroadstyle_getDisplayedLevel(); }

int di3Dengi_is3DMode() { return 0; }
void di3Dengi_setCentre(int32_t, int32_t) {}
void di3Dengi_setHeading(int32_t) {}
void di3Dengi_worldToScreen(int32_t *sx, int32_t *sy, int32_t, int32_t) { *sx = *sy = 0; }
void di3Dengi_screenToWorld(int32_t *x, int32_t *y, int32_t, int32_t) { *x = *y = INT32_MAX; }
void di3Dengi_projectVertex(int32_t *sx, int32_t *sy, int32_t, int32_t, int32_t) { *sx = *sy = 0; }
int di3Dengi_isRectVisible(const Rect *) { return 0; }
const Rect *di3Dengi_getVisibleRect()
{
    static const Rect none = {0, 0, -1, -1};
    return &none;
}
Camera3D *di3Dengi_getCamera() { return nullptr; }
ClipPlaneList *di3Dengi_getFootprintPlanes() { return nullptr; }
void di3Dengi_getCameraPosition(const Camera3D *, int32_t *x, int32_t *y, int32_t *z) { *x = *y = *z = 0; }
void di3Dengi_initLabelFonts() {}
int di3Dengi_clipPointArray(const WorldPoint *, int, WorldPoint *, int) { return 0; }
int di3Dengi_clipSegment64(WorldPoint *, WorldPoint *) { return 0; }
void di3Dengi_projectWorldPoint(int32_t *sx, int32_t *sy, int32_t, int32_t) { *sx = *sy = 0; }
// The map screen switches the 3D view and sets its camera distance; the 2D view ignores both.
void di3Dengi_set3DMode(int) {}
void di3Dengi_setCameraDistance(int32_t) {}

// Stand-ins for the display's parts that have not landed: the frame's start, the POI and
// road layers, the level of detail and the 3D engine (never in 3D, no camera, no clipping).
#include "engine/display/di3dcalls.h"

#include <cstdint>

#define KX_STANDIN __attribute__((weak))

KX_STANDIN int diinit_init() { return 1; }
KX_STANDIN int diworld_getShownPoiCount() { return 0; }

KX_STANDIN int di3Dengi_is3DMode() { return 0; }
KX_STANDIN void di3Dengi_setCentre(int32_t, int32_t) {}
KX_STANDIN void di3Dengi_setHeading(int32_t) {}
KX_STANDIN void di3Dengi_worldToScreen(int32_t *sx, int32_t *sy, int32_t, int32_t) { *sx = *sy = 0; }
KX_STANDIN void di3Dengi_screenToWorld(int32_t *x, int32_t *y, int32_t, int32_t) { *x = *y = INT32_MAX; }
KX_STANDIN void di3Dengi_projectVertex(int32_t *sx, int32_t *sy, int32_t, int32_t, int32_t) { *sx = *sy = 0; }
KX_STANDIN int di3Dengi_isRectVisible(const Rect *) { return 0; }
KX_STANDIN const Rect *di3Dengi_getVisibleRect()
{
    static const Rect none = {0, 0, -1, -1};
    return &none;
}
KX_STANDIN Camera3D *di3Dengi_getCamera() { return nullptr; }
KX_STANDIN ClipPlaneList *di3Dengi_getFootprintPlanes() { return nullptr; }
KX_STANDIN void di3Dengi_getCameraPosition(const Camera3D *, int32_t *x, int32_t *y, int32_t *z) { *x = *y = *z = 0; }
KX_STANDIN void di3Dengi_initLabelFonts() {}
KX_STANDIN int di3Dengi_clipPointArray(const WorldPoint *, int, WorldPoint *, int) { return 0; }
KX_STANDIN int di3Dengi_clipSegment64(WorldPoint *, WorldPoint *) { return 0; }
KX_STANDIN void di3Dengi_projectWorldPoint(int32_t *sx, int32_t *sy, int32_t, int32_t) { *sx = *sy = 0; }

// The 3D view's engine: the camera and its projections, the culling and clipping against its
// view planes, and the depth-sorted store of raised polygons with the ground-polygon path.
// Doubles only in the setters and the once-per-frame rebuild; per point it is integer.
#pragma once

#include "engine/display/di3dcalls.h"
#include "engine/display/diviewport.h"
#include "engine/general/gerect.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

struct DisplayPolygon;
struct GraphFont;
struct GraphTexture;
struct Vertex3D; // divertex.h

enum Di3DPlane : uint8_t {
    DI3D_LEFT,
    DI3D_RIGHT,
    DI3D_BOTTOM,
    DI3D_TOP,
    DI3D_NEAR,
    DI3D_FAR,
    DI3D_NEAR_FAR,
    DI3D_PLANES,
    DI3D_END = 8
};

// Plane numbers ended by DI3D_END.
struct ClipPlaneList {
    uint8_t planes[8];
};

struct Polygon3D {
    uint8_t kind; // 0 plain, 2 textured
    int16_t count;
    Vertex3D *vertices;
    int16_t fill;
    int16_t outline;
    int32_t *uv;     // kind 2: u, v pairs in 1/4096 texel
    uint8_t texture; // kind 2: index into the texture table (di3Dengi_setTextures)
};

struct Camera3D {
    int32_t distance;
    double tilt;
    double halfFovH;
    int32_t centreY;
    int32_t centreX;
    double heading;
    int32_t left, right, bottom, top;
    int32_t width, height;
    int32_t screenCentreX, screenCentreY;
    uint8_t dirty;
    int32_t cameraX, cameraY, cameraZ;
    int32_t lonScale;
    int32_t lonScaleInv;
    Rect footprintBounds;
    Rect footprintBoundsRel;
    Rect viewBounds;
    double halfFovV;
    double viewPlanes[DI3D_PLANES][4];
    double worldPlanes[DI3D_PLANES][4];
    int64_t worldPlanes64[DI3D_PLANES][4];
    int32_t groundPlanes[DI3D_PLANES][4];
    ClipPlaneList footprintPlanes;
    double focal;
    int32_t focalInt;
    int32_t focalShifted;
    uint8_t farBounded;
    double farEdgeAngle;
    int32_t nearDistance;
    int32_t farDistance;
    double rotation[3][3];
    double inverse[3][3];
    int64_t rotation64[3][3];
    int32_t rotation10[3][3];
    int32_t inverse10[3][3];
    int32_t upGroundTerm;
    int32_t depthGroundTerm;
    int32_t groundOffsets[DI3D_PLANES];
    int32_t nearestDistance;
    int32_t axisDistance;
    int32_t maxDepthFactor;
    double margin;
    // Depths go into the store's 12-bit keys shifted right by this, so that the far plane fits.
    int32_t depthShift;
    int32_t lodLevel; // the detail level the thresholds were last built for
};

constexpr int DI3D_LABEL_FONTS = 5;
constexpr int DI3D_CLIP_POINTS = 1044;
constexpr int DI3D_STORE_HALFWORDS = 14000;
constexpr int DI3D_STORE_NODES = 1200;

// Camera and projection.
int di3Dengi_init();
void di3Dengi_reset();
void di3Dengi_set3DMode(uint8_t on);
void di3Dengi_setTiltAngle(double degrees);
double di3Dengi_getTiltAngle();
int di3Dengi_getHeadingAngle();
void di3Dengi_setCameraDistance(int32_t distance);
int32_t di3Dengi_getCameraDistance();
void di3Dengi_setFieldOfView(double degrees);
void di3Dengi_setScreenRect(int32_t left, int32_t bottom, int32_t right, int32_t top);
void di3Dengi_beginFrame();
ScreenPoint di3Dengi_projectPoint3D(int32_t x, int32_t y, int32_t z);
// Replaces (x, y, z) by (screen x, screen y, depth).
void di3Dengi_projectVertexInPlace(Vertex3D *v);
ScreenPoint di3Dengi_projectGroundPoint(int32_t x, int32_t y);
ScreenPoint di3Dengi_projectGroundPointDepth(int32_t x, int32_t y, int32_t *depth);
WorldPoint di3Dengi_screenToGround(int32_t sx, int32_t sy);
WorldPoint di3Dengi_cameraToWorld(int32_t up, int32_t right, int32_t depth);
int32_t di3Dengi_getGroundDepth(int32_t x, int32_t y);
int32_t di3Dengi_getGroundDepthRel(int32_t x, int32_t y);
int32_t di3Dengi_getScreenPointDepth(int32_t sx, int32_t sy);
int32_t di3Dengi_getDepthFactor(int32_t x, int32_t y, int32_t *distance, int32_t *factor);
int32_t di3Dengi_getDepthFactorRel(int32_t x, int32_t y, int32_t *distance, int32_t *factor);
int32_t di3Dengi_getRectDepthFactor(const Rect *r, int32_t *distance, int32_t *factor);
int32_t di3Dengi_getRectDepthFactorRel(const Rect *r, int32_t *distance, int32_t *factor);
int32_t di3Dengi_getRectDistance(const Rect *rel);
int di3Dengi_getLabelFontCount();
GraphFont *di3Dengi_getLabelFont(int32_t depth);

// Culling and clipping.
int di3Dengi_isPointVisible(WorldPoint p, const ClipPlaneList *list);
int di3Dengi_isPointVisibleRel(WorldPoint p, const ClipPlaneList *list);
int di3Dengi_isPointNearViewRel(WorldPoint p, const ClipPlaneList *list, int32_t margin);
int di3Dengi_isPointNearView(WorldPoint p, const ClipPlaneList *list, int32_t margin);
int di3Dengi_isSegmentVisibleRel(WorldPoint a, WorldPoint b, const ClipPlaneList *list);
int di3Dengi_isSegmentVisible(WorldPoint a, WorldPoint b, const ClipPlaneList *list);
int di3Dengi_isRectVisiblePlanes(const Rect *world, const ClipPlaneList *list);
int di3Dengi_isRectVisibleRel(const Rect *rel);
// box: min x, min y, max x, max y, min z, max z (world)
int di3Dengi_isBoxVisible(const int32_t box[6]);
int di3Dengi_isBoxVisiblePlanes(const int32_t box[6], const ClipPlaneList *list);
ClipPlaneList *di3Dengi_getClipPlanesRel(const Rect *rel, ClipPlaneList *out);
ClipPlaneList *di3Dengi_getClipPlanes(const Rect *world, ClipPlaneList *out);
int di3Dengi_clipSegmentRel(WorldPoint *a, WorldPoint *b);
int di3Dengi_clipSegmentPlanesRel(WorldPoint *a, WorldPoint *b, const ClipPlaneList *list);
int di3Dengi_clipSegment(WorldPoint *a, WorldPoint *b, const ClipPlaneList *list);
DisplayPolygon *di3Dengi_clipPolygon2D(DisplayPolygon *poly, const ClipPlaneList *list);
Polygon3D *di3Dengi_clipPolygon3D(Polygon3D *poly, const ClipPlaneList *list);
// Value of a plane at a camera-relative 3D point (1024 times the distance).
int32_t di3Dengi_planeValueRel(int plane, int32_t x, int32_t y, int32_t z);
int32_t di3Dengi_groundPlaneValueRel(int plane, int32_t x, int32_t y);
int32_t di3Dengi_getClipDiscards(); // polygons discarded for the point limit since start

extern const ClipPlaneList DI3D_SOLID_PLANES;    // 0, 1, 6, 3, 2, 4
extern const ClipPlaneList DI3D_EXTRUDED_PLANES; // 0, 1, 5, 3, 2, 4

// The polygon store.
struct Di3DStats {
    int32_t stored;
    int32_t dropped;
    int32_t clippedVertices;
    int32_t discards;
};
void di3Dengi_resetPolygons();
int di3Dengi_addPolygon3D(Polygon3D *poly, const ClipPlaneList *list);
void di3Dengi_flushPolygons();
int di3Dengi_drawGroundPolygon(DisplayPolygon *poly, const ClipPlaneList *list);
// Wall textures by index (a stored textured polygon keeps the index).
void di3Dengi_setTextures(const GraphTexture *const *table, int count);
const Di3DStats *di3Dengi_getStats();
// Benchmarks: every plain fill of the ground path and the flush, as drawn (closed rings).
struct PolyVertex;
using Di3DFillRecorder = void (*)(int count, const PolyVertex *v, int rings, const int16_t *starts, int colour);
void di3Dengi_setFillRecorder(Di3DFillRecorder recorder);
// For tests: the store's nodes in drawing order as record offsets; the count.
int di3Dengi_walkOrder(uint16_t *records, int max);
// For tests: the 12-bit keys of a stored record (min/max depth, min/max height).
void di3Dengi_getRecordKeys(uint16_t record, int32_t keys[4]);
// For tests: vertex i of a record (screen x, y, u, v); 0 past the end, else 1 plain, 2 textured.
int di3Dengi_getRecordVertex(uint16_t record, int index, int32_t out[4]);
int di3Dengi_checkTree(); // height of a valid AVL tree, -1 when broken
// Order rule between two key sets (min depth, max depth, min height, max height): 1 after.
int di3Dengi_isAfter(const int32_t n[4], const int32_t m[4]);

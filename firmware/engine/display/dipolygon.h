// The display's point lists and area polygons: building, editing, the band outline with an
// arrow head, and the 2D fill.
#pragma once

#include "engine/display/diviewport.h"

#include <cstdint>

struct GraphBitmap;
struct Polygon3D;
struct ClipPlaneList;

constexpr int DIPOLYGON_MAX_POINTS = 499;

struct DisplayPolygon {
    uint8_t kind; // 0 plain, 1 pattern, 3 plain with outline, 4 pattern with outline
    int16_t outlineColour;
    int16_t fillColour;
    GraphBitmap *pattern;
    int16_t count;
    int16_t holeCount;
    int32_t fillHints; // 1 convex, 2 anti-aliased, 3 both
    int16_t *holeStarts;
    WorldPoint *points; // the caller's buffer of at least 499 points
};

void dipolygon_init(DisplayPolygon *list, WorldPoint *buffer);
void dipolygon_setPoints(DisplayPolygon *list, WorldPoint *buffer, int count);
void dipolygon_copy(DisplayPolygon *dst, const DisplayPolygon *src);
void dipolygon_append(DisplayPolygon *list, WorldPoint p);
void dipolygon_appendUnique(DisplayPolygon *list, WorldPoint p);
void dipolygon_insert(DisplayPolygon *list, int index, WorldPoint p);
void dipolygon_insertUnique(DisplayPolygon *list, int index, WorldPoint p);
void dipolygon_getBounds(const DisplayPolygon *list, Rect *out);
int dipolygon_removeDuplicates(DisplayPolygon *list);
void dipolygon_offset(DisplayPolygon *list, int32_t dx, int32_t dy);
void dipolygon_scale(DisplayPolygon *list, int32_t xMul, int32_t xDiv, int32_t yMul, int32_t yDiv);
void dipolygon_fill(const DisplayPolygon *list, int colour);
void dipolygon_makeOutline(DisplayPolygon *list, int32_t halfWidth);

// Scales the vector to the length (8 extra fraction bits); the zero vector stays.
void dipolygon_setVectorLength(WorldPoint *v, int32_t length);
void dipolygon_addPoint(WorldPoint *v, WorldPoint other);
void dipolygon_subtractPoint(WorldPoint *v, WorldPoint other);

// 3D: a world polygon handed to the 3D polygon store relative to the camera (1 when stored).
int dipolygon_addPolygon3D(Polygon3D *poly, const Viewport *frame, const ClipPlaneList *list);
// 3D: the list raised into a solid of the height on the ground: top face in the colour, the
// walls that face the camera in the colour halved, black outlines.
void dipolygon_drawExtruded(const DisplayPolygon *list, const Viewport *frame, int colour, int32_t height);
// 3D: true when the first edge's ground normal faces the camera from every vertex.
int dipolygon_isFacingCamera(const Polygon3D *poly, const Viewport *frame);

// One road segment as the display reads it: its points (first node, shape points, second
// node), bounds and names, with its sector held in a one-segment cache while it is drawn.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/enroad.h"

constexpr int DISEGMENT_MAX_POINTS = 17;

int disegment_draw(RoadSegment *segment, Viewport *frame, int flags);
int disegment_getPointCount(const RoadSegment *segment);
int disegment_getPoint(const RoadSegment *segment, int i, WorldPoint *out);
// 0 when the segment has more points than *maxCount; else the points, their bounds and the
// count in *maxCount.
int disegment_getPoints(const RoadSegment *segment, WorldPoint *out, int *maxCount, Rect *bounds);
// The segment's sector, data locked; NULL when it cannot be found or locked.
uint8_t *disegment_lockSector(const RoadSegment *segment);
void disegment_unlockSector(uint8_t *sector);
// The names as stored (the map's text code): the second name is read first, the first only when
// the second is not a road number ('#' first). Absent names are empty.
void disegment_getNames(const RoadSegment *segment, char *name1, char *name2, int *len1, int *len2);
// The coordinate shift of the segment's sector (from the cache while it is drawn).
int disegment_getShift(const RoadSegment *segment);

// Shapes and headings of road segments as the routing engine reads them, the manoeuvre records
// of a road node, and small road utilities.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtroute.h"

// `segment` decoded; its sector is locked for the decode.
int rtroadsegment_getShape(const RoadSegment *segment, int reversed, SegmentShape *out);
int rtroadsegment_getShapeById(uint32_t segment, SegmentShape *out);
// The part between the projections of `from` and `to`, from `from` to `to`.
int rtroadsegment_getPartialShape(const RoadSegment *segment, const WorldPoint *from, const WorldPoint *to,
                                  SegmentShape *out);
int rtroadsegment_getPartialShapeById(uint32_t segment, const WorldPoint *from, const WorldPoint *to,
                                      SegmentShape *out);
// The direction leaving `node` along the segment, scaled toward metres; 0 and (0, 0) when the
// node is not an end of the segment.
int rtroadsegment_getHeadingVector(const RoadSegment *segment, uint32_t node, WorldPoint *out);

// The node's manoeuvre records (at most 15); their number.
int rtroadnode_getManoeuvres(const RoadNode *node, RoadManoeuvre *out);

// Names equal up to a '$' reached at the same place compare equal.
int rtutil_compareRoadNames(const char *a, const char *b);
int rtutil_isRightHandTraffic(const uint8_t *sector);

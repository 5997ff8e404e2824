// Guidance's geometry on the road network: headings of segments where they leave a node,
// measured in map matching's metric plane, and the positions of instructions.
#include "engine/guidance/enguidegeom.h"

#include "engine/general/gemath.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"

namespace {

// The point next to `node` along the segment: its nearest shape point, else its far node.
bool nextPoint(const RoadSegment &s, bool fromStart, WorldPoint *out)
{
    int shapes = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
    if (shapes == 0) return road_getNodePosition(out, fromStart ? s.end2 : s.end1) != 0;
    uint8_t *sector = road_findSector(s.address);
    RoadSectorLock lock(sector);
    if (!lock.held()) return false;
    *out = road_getShapePoint(&s, sector, fromStart ? 0 : shapes - 1);
    return true;
}

int headingFrom(uint32_t segment, uint32_t node, int depth)
{
    RoadSegment s;
    WorldPoint at, next;
    if (segment == 0 || node == 0 || !road_getSegment(&s, segment) || !road_getNodePosition(&at, node)) return -1;
    if (s.end1 != node && s.end2 != node) return -1;
    bool fromStart = s.end1 == node;
    if (!nextPoint(s, fromStart, &next)) return -1;
    LocalPoint d;
    maplock_scaledDelta(&d, at.x, at.y, next.x, next.y);
    if (d.x != 0 || d.y != 0) return imath_atan2(d.y, d.x);
    // A segment that starts where it ends: the far node's next road says where it goes.
    uint32_t far = fromStart ? s.end2 : s.end1;
    RoadNode n;
    if (depth > 0 || far == 0 || !road_getNode(&n, far)) return -1;
    int count = static_cast<int>(n.flags & 0xF);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i)
        if (n.segments[i] != segment) return headingFrom(n.segments[i], far, depth + 1);
    return -1;
}

} // namespace

int enguide_getSegmentHeading(uint32_t segment, uint32_t node) { return headingFrom(segment, node, 0); }

int enguide_getInstrPositionOf(const GuideInstr *instr, WorldPoint *out)
{
    if (gdlist_isArrival(instr)) {
        const RoutePath *path = enjourney_getLegPath(instr->dest);
        uint32_t n = path != nullptr ? path->endShape.count : 0;
        if (n == 0 || n > RTROUTE_SHAPE_POINTS) return 0;
        *out = path->endShape.points[n - 1];
        return 1;
    }
    return instr->node != 0 && road_getNodePosition(out, instr->node) ? 1 : 0;
}

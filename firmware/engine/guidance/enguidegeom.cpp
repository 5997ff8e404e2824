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

// The first vector of a segment leaving a node, in metres.
bool firstVector(uint32_t segment, uint32_t node, RoadSegment *s, LocalPoint *d)
{
    WorldPoint at, next;
    if (segment == 0 || node == 0 || !road_getSegment(s, segment) || !road_getNodePosition(&at, node)) return false;
    if (s->end1 != node && s->end2 != node) return false;
    if (!nextPoint(*s, s->end1 == node, &next)) return false;
    maplock_scaledDelta(d, at.x, at.y, next.x, next.y);
    return true;
}

int headingFrom(uint32_t segment, uint32_t node, int depth)
{
    RoadSegment s;
    LocalPoint d;
    if (!firstVector(segment, node, &s, &d)) return -1;
    bool fromStart = s.end1 == node;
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

constexpr int kRingWalk = 64; // segments: longer rings are taken as one

// The one ring segment other than `in` that a car may drive away from `node` on; 0 when there
// is none or more than one.
uint32_t nextRingSegment(uint32_t in, uint32_t node)
{
    RoadNode n;
    if (!road_getNode(&n, node)) return 0;
    uint32_t next = 0;
    int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i) {
        RoadSegment s;
        if (n.segments[i] == in || !road_getSegment(&s, n.segments[i]) || !(s.attributes & FMT_SEG_ROUNDABOUT) ||
            enguide_isOneWayFrom(&s, node))
            continue;
        if (next != 0) return 0;
        next = n.segments[i];
    }
    return next;
}

// Twice the area the points a car drives through enclose with the origin, each new point
// adding its triangle (world units relative to the origin: the sign is what counts).
void addArea(const WorldPoint &origin, WorldPoint *last, const WorldPoint &p, int64_t *area2)
{
    *area2 += int64_t(last->x - origin.x) * (p.y - origin.y) - int64_t(last->y - origin.y) * (p.x - origin.x);
    *last = p;
}

} // namespace

int enguide_getRingSense(uint32_t segment, uint32_t node)
{
    // Driven on round its ring from `node`, the area the ring's traffic encloses says which way
    // it turns, whichever way its ways were drawn. Where the ring forks (a lane split off, a ring
    // touching it) the walk takes a piece it has not taken yet, and still comes back to `node`.
    WorldPoint origin;
    if (!road_getNodePosition(&origin, node)) return 0;
    uint32_t taken[kRingWalk];
    int64_t area2 = 0;
    WorldPoint last = origin;
    uint32_t at = node;
    for (int k = 0; k < kRingWalk; ++k) {
        RoadSegment s;
        if (segment == 0 || !road_getSegment(&s, segment) || !(s.attributes & FMT_SEG_ROUNDABOUT) ||
            (s.end1 != at && s.end2 != at) || enguide_isOneWayFrom(&s, at))
            return 0;
        taken[k] = segment;
        bool forward = s.end1 == at;
        int shapes = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
        if (shapes > 0) {
            uint8_t *sector = road_findSector(s.address);
            RoadSectorLock lock(sector);
            if (!lock.held()) return 0;
            for (int i = 0; i < shapes; ++i)
                addArea(origin, &last, road_getShapePoint(&s, sector, forward ? i : shapes - 1 - i), &area2);
        }
        at = forward ? s.end2 : s.end1;
        WorldPoint p;
        if (at == 0 || !road_getNodePosition(&p, at)) return 0;
        addArea(origin, &last, p, &area2);
        if (at == node) return area2 > 0 ? 1 : area2 < 0 ? -1 : 0;
        RoadNode n;
        if (!road_getNode(&n, at)) return 0;
        segment = 0;
        int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
        for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS && segment == 0; ++i) {
            RoadSegment o;
            if (!road_getSegment(&o, n.segments[i]) || !(o.attributes & FMT_SEG_ROUNDABOUT) ||
                enguide_isOneWayFrom(&o, at))
                continue;
            bool before = false;
            for (int t = 0; t <= k; ++t) before |= taken[t] == n.segments[i];
            if (!before) segment = n.segments[i];
        }
    }
    return 0;
}

uint32_t enguide_getRingReturn(uint32_t segment, uint32_t node)
{
    uint32_t at = node;
    for (int k = 0; k < kRingWalk; ++k) {
        RoadSegment s;
        if (!road_getSegment(&s, segment) || !(s.attributes & FMT_SEG_ROUNDABOUT)) return 0;
        at = s.end1 == at ? s.end2 : s.end1;
        if (at == node) return segment;
        segment = nextRingSegment(segment, at);
        if (segment == 0) return 0;
    }
    return 0;
}

int enguide_isSameRing(uint32_t from, uint32_t to, uint32_t node)
{
    // Walked on around its ring, `to` comes back to the node: by `from` when they are one ring.
    // Where the walk cannot tell (a fork of ring segments, a broken ring), they count as one.
    uint32_t segment = to, at = node;
    for (int k = 0; k < kRingWalk; ++k) {
        RoadSegment s;
        if (!road_getSegment(&s, segment) || !(s.attributes & FMT_SEG_ROUNDABOUT)) return k > 0 ? 1 : 0;
        at = s.end1 == at ? s.end2 : s.end1;
        if (at == node) return segment == from ? 1 : 0;
        segment = nextRingSegment(segment, at);
        if (segment == 0) return 1;
    }
    return 1;
}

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

int enguide_isOneWay(uint32_t attributes) { return ((attributes & 1u) != 0) != ((attributes & 2u) != 0) ? 1 : 0; }

int enguide_isOneWayFrom(const RoadSegment *s, uint32_t node)
{
    return s->end1 == node ? (s->attributes & 1u ? 1 : 0) : (s->attributes & 2u ? 1 : 0);
}

int enguide_isOneWayAt(const RoadSegment *s, uint32_t node)
{
    return s->end1 == node ? (s->attributes & 2u ? 1 : 0) : (s->attributes & 1u ? 1 : 0);
}

int enguide_isNoEntryFrom(const RoadSegment *s, uint32_t node)
{
    return s->end1 == node ? (s->attributes & 4u ? 1 : 0) : (s->attributes & 8u ? 1 : 0);
}

int enguide_isLeftOf(uint32_t armA, uint32_t armB, uint32_t node)
{
    RoadSegment a, b;
    LocalPoint va, vb;
    if (!firstVector(armA, node, &a, &va) || !firstVector(armB, node, &b, &vb)) return 0;
    return int64_t(va.x) * vb.y - int64_t(va.y) * vb.x > 0 ? 1 : 0;
}

int enguide_isAngleBetween(int a, int b, int c) { return ((b - a) & 0xFF) < ((c - a) & 0xFF) ? 1 : 0; }

uint32_t enguide_findJunctionArm(uint32_t segmentA, uint32_t segmentB)
{
    RoadSegment a, b;
    if (!road_getSegment(&a, segmentA) || !road_getSegment(&b, segmentB)) return 0;
    const uint32_t ends[2][2] = {{a.end1, a.end2}, {b.end1, b.end2}};
    for (uint32_t x : ends[0])
        for (uint32_t y : ends[1])
            if (x != 0 && x == y) return x;
    return 0;
}

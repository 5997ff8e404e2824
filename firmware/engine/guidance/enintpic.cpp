// The junction picture: arms of the next one or two junctions as angles from the approach,
// sorted and spread for drawing; a roundabout's exits placed round the centre of its ring.
#include "engine/guidance/enintpic.h"

#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grpoly.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fwreset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDefaultSeparation = 12, kMaxSeparation = 32;
constexpr int32_t kNearJunction = 100; // metres to the following instruction

struct Picture {
    int trafficSide;
    int arms[2], exit[2], flag[2];
    uint8_t angles[2][ENINTPIC_MAX_ARMS];
    int separation;
};

Picture s_pic = {1, {0, 0}, {0, 0}, {0, 0}, {}, kDefaultSeparation};

const GuideInstr *item(int n) { return gdlist_getItem(enguide_getList(), n); }

bool isRing(uint32_t segment)
{
    RoadSegment s;
    return road_getSegment(&s, segment) && (s.attributes & FMT_SEG_ROUNDABOUT) != 0;
}

// The one of `candidates` that has every other anticlockwise of it (or clockwise, `left`).
uint32_t extreme(const uint32_t *candidates, int count, uint32_t node, bool anticlockwise)
{
    int best = -1;
    for (int i = 0; i < count; ++i) {
        if (best < 0) {
            best = i;
            continue;
        }
        bool otherIsLeft = enguide_isLeftOf(candidates[best], candidates[i], node) != 0;
        if (otherIsLeft == anticlockwise) best = i;
    }
    return best < 0 ? 0 : candidates[best];
}

// Ascending angles; the exit index follows its own arm, not an angle another arm may share.
void sortArms(int j, int exitArm)
{
    uint8_t *a = s_pic.angles[j];
    int exit = exitArm;
    for (int i = 1; i < s_pic.arms[j]; ++i) {
        uint8_t v = a[i];
        bool moving = exit == i;
        int k = i;
        for (; k > 0 && a[k - 1] > v; --k) {
            a[k] = a[k - 1];
            if (exit == k - 1) exit = k;
        }
        a[k] = v;
        if (moving) exit = k;
    }
    s_pic.exit[j] = exit >= 0 && exit < s_pic.arms[j] ? exit : 0;
}

void ordinaryJunction(int j, const GuideInstr &in)
{
    RoadNode n;
    // Told where its leg starts, a turn is seen from the road the car came to the node by.
    uint32_t from = in.from != 0 ? in.from : enguide_getLegRoadIn(in.dest);
    int fromHeading = enguide_getSegmentHeading(from, in.node);
    if (fromHeading < 0 || !road_getNode(&n, in.node)) return;
    int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK), exitArm = -1;
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS && s_pic.arms[j] < ENINTPIC_MAX_ARMS; ++i) {
        if (n.segments[i] == from) continue;
        int h = enguide_getSegmentHeading(n.segments[i], in.node);
        if (h < 0) continue;
        uint8_t angle = static_cast<uint8_t>(h - fromHeading);
        if (n.segments[i] == in.to) exitArm = s_pic.arms[j];
        s_pic.angles[j][s_pic.arms[j]++] = angle;
    }
    sortArms(j, exitArm);
}

// A point of the ring, kept with the node it belongs to (none for shape points).
struct RingPoint {
    WorldPoint p;
    uint32_t node;
};

// Where a car that starts on the ring comes from: halfway along the ring piece before the entry.
bool carOnRing(uint32_t piece, WorldPoint *out)
{
    RoadSegment s;
    WorldPoint a, b;
    if (!road_getSegment(&s, piece) || !road_getNodePosition(&a, s.end1) || !road_getNodePosition(&b, s.end2))
        return false;
    *out = {static_cast<int32_t>((int64_t(a.x) + b.x) / 2), static_cast<int32_t>((int64_t(a.y) + b.y) / 2)};
    return true;
}

void resetPicture() { s_pic = {1, {0, 0}, {0, 0}, {0, 0}, {}, kDefaultSeparation}; }

} // namespace

void enintpic_spreadArms(uint8_t *angles, int b, int separation)
{
    if (b <= 0) return;
    int limit = std::min(256 / (b + 1), separation);
    int a[ENINTPIC_MAX_ARMS];
    for (int i = 0; i < b; ++i) a[i] = angles[i];
    // Gap k lies before arm k (gap 0 from the approach at 0, gap b round to 256).
    auto gap = [&](int k) { return (k < b ? a[k] : 256) - (k > 0 ? a[k - 1] : 0); };
    int passes = 0;
    // There is room for every gap; the pass cap only guards the loop.
    for (bool changed = true; changed && passes++ < 4096;) {
        changed = false;
        for (int k = 0; k <= b; ++k) {
            if (gap(k) >= limit) continue;
            if (k < b) ++a[k];
            if (k > 0) --a[k - 1];
            changed = true;
        }
    }
    for (int i = 0; i < b; ++i) angles[i] = static_cast<uint8_t>(a[i]);
}

int enintpic_buildRoundabout(int n, int j)
{
    const GuideInstr *in = item(n);
    if (in == nullptr || in->node == 0 || in->to == 0) return 3;
    RingPoint ring[ENINTPIC_RING_POINTS];
    uint32_t ringNodes[ENINTPIC_RING_SEGMENTS + 1];
    int points = 0, segments = 0;
    uint32_t node = in->node, segment = in->to;
    // Into the ring and out at the node it was entered: the ring goes on from there all the same.
    RoadNode entry;
    if (!isRing(segment) && road_getNode(&entry, node))
        for (int i = 0; i < static_cast<int>(entry.flags & FMT_NODE_SEGMENT_MASK) && i < ROAD_MAX_SEGMENTS; ++i) {
            RoadSegment s;
            if (road_getSegment(&s, entry.segments[i]) && (s.attributes & FMT_SEG_ROUNDABOUT) &&
                !enguide_isOneWayFrom(&s, node))
                segment = entry.segments[i];
        }
    // A ring its traffic drives clockwise is seen in a mirror: its forks, its roads' sides.
    int sense = enguide_getRingSense(segment, node);
    if (sense == 0) sense = s_pic.trafficSide;
    bool clockwise = sense < 0;
    for (;;) {
        if (segments >= ENINTPIC_RING_SEGMENTS) return 1;
        RoadSegment s;
        if (!road_getSegment(&s, segment)) return 3;
        ringNodes[segments++] = node;
        if (points < ENINTPIC_RING_POINTS && road_getNodePosition(&ring[points].p, node)) ring[points++].node = node;
        int shapes = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
        uint8_t *sector = road_findSector(segment);
        RoadSectorLock lock(sector);
        for (int k = 0; lock.held() && k < shapes && points < ENINTPIC_RING_POINTS; ++k)
            ring[points++] = {road_getShapePoint(&s, sector, s.end1 == node ? k : shapes - 1 - k), 0};
        uint32_t far = s.end1 == node ? s.end2 : s.end1;
        RoadNode fn;
        if (far == 0 || !road_getNode(&fn, far)) return 3;
        uint32_t next[ROAD_MAX_SEGMENTS];
        int count = 0;
        for (int i = 0; i < static_cast<int>(fn.flags & FMT_NODE_SEGMENT_MASK) && i < ROAD_MAX_SEGMENTS; ++i)
            if (fn.segments[i] != segment && isRing(fn.segments[i])) next[count++] = fn.segments[i];
        if (count == 0) return 3;
        segment = extreme(next, count, far, clockwise);
        node = far;
        // Round at the entry: a lane split off there may lead back to it, not to its first piece.
        if (node == in->node) break;
    }
    // The ring's centre, in metres from its first point.
    int32_t xs[ENINTPIC_RING_POINTS + 1], ys[ENINTPIC_RING_POINTS + 1];
    for (int i = 0; i < points; ++i) {
        LocalPoint d;
        maplock_scaledDelta(&d, ring[0].p.x, ring[0].p.y, ring[i].p.x, ring[i].p.y);
        xs[i] = d.x;
        ys[i] = d.y;
    }
    xs[points] = xs[0];
    ys[points] = ys[0];
    int32_t cx = 0, cy = 0, area = 0;
    if (graph_polygonCentroid(xs, ys, static_cast<uint32_t>(points + 1), &cx, &cy, &area) != 0) return 3;
    // Arm points round the ring from the node after the entry, ending with the approach. A car
    // that starts on the ring comes along it: the entry node is its first arm, and it approaches
    // from halfway along the ring piece it stands on.
    uint32_t roadIn = in->from != 0 ? in->from : enguide_getLegRoadIn(in->dest);
    bool onRing = roadIn != 0 && isRing(roadIn);
    const GuideInstr *leave = item(n + 1);
    uint32_t exitSegment = leave != nullptr ? leave->to : 0;
    // A place on the ring: its exit is where the ring piece it lies on ends.
    uint32_t exitNode = leave != nullptr && gdlist_isArrival(leave) ? leave->node : 0;
    WorldPoint arms[ENINTPIC_RING_SEGMENTS + 1];
    int m = 0, exitArm = -1;
    bool pendingOneWay = false;
    for (int k = onRing ? 0 : 1; k < (onRing ? segments : segments + 1); ++k) {
        uint32_t at = ringNodes[k % segments];
        bool approach = !onRing && k == segments;
        RoadNode rn;
        if (!road_getNode(&rn, at)) continue;
        uint32_t sides[ROAD_MAX_SEGMENTS];
        int count = 0;
        for (int i = 0; i < static_cast<int>(rn.flags & FMT_NODE_SEGMENT_MASK) && i < ROAD_MAX_SEGMENTS; ++i)
            if (!isRing(rn.segments[i])) sides[count++] = rn.segments[i];
        if (count == 0 && !approach) continue;
        WorldPoint here;
        road_getNodePosition(&here, at);
        uint32_t leftMost = extreme(sides, count, at, !clockwise), rightMost = extreme(sides, count, at, clockwise);
        RoadSegment ls;
        bool towardRing = count > 0 && road_getSegment(&ls, leftMost) && enguide_isOneWayFrom(&ls, at);
        bool few = static_cast<int>(rn.flags & FMT_NODE_SEGMENT_MASK) <= 3;
        if (pendingOneWay && towardRing && few && m > 0) {
            arms[m - 1] = {static_cast<int32_t>((int64_t(arms[m - 1].x) + here.x) / 2),
                           static_cast<int32_t>((int64_t(arms[m - 1].y) + here.y) / 2)};
        } else {
            arms[m++] = here;
        }
        for (int i = 0; i < count && exitArm < 0; ++i)
            if (sides[i] == exitSegment) exitArm = m - 1;
        if (exitArm < 0 && count > 0 && at == exitNode && !approach) exitArm = m - 1;
        RoadSegment rs;
        pendingOneWay = count > 0 && road_getSegment(&rs, rightMost) && enguide_isOneWayAt(&rs, at) && few;
    }
    if (onRing && m < ENINTPIC_RING_SEGMENTS + 1 && !carOnRing(roadIn, &arms[m++])) return 3;
    if (m < 2) return 3;
    auto headingTo = [&](const WorldPoint &w) {
        LocalPoint d;
        maplock_scaledDelta(&d, ring[0].p.x, ring[0].p.y, w.x, w.y);
        return imath_atan2(d.y - cy, d.x - cx);
    };
    int approach = headingTo(arms[m - 1]);
    s_pic.arms[j] = std::min(m - 1, ENINTPIC_MAX_ARMS);
    for (int i = 0; i < s_pic.arms[j]; ++i) s_pic.angles[j][i] = static_cast<uint8_t>(headingTo(arms[i]) - approach);
    // Ascending like an ordinary junction's, or spreading would pull arms across each other.
    sortArms(j, exitArm);
    // The route goes round the way the ring's traffic does, whichever side the map's traffic keeps.
    s_pic.trafficSide = area > 0 ? 1 : -1;
    return 0;
}

void enintpic_build(int n)
{
    int count = enguide_getInstrCount();
    const GuideInstr *first = item(n);
    int c = first != nullptr && first->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT && n > 0 ? n - 1 : n;
    s_pic.arms[0] = s_pic.arms[1] = s_pic.exit[0] = s_pic.exit[1] = s_pic.flag[0] = s_pic.flag[1] = 0;
    for (int j = 0; j < 2; ++j) {
        const GuideInstr *in = item(c + j);
        if (in == nullptr) break;
        s_pic.flag[j] = in->turnStyle == GD_STYLE_ROUNDABOUT_JUNCTION ? 1 : 0;
        if (in->node == 0) break;
        if (j == 0) {
            uint8_t *sector = road_findSector(in->node);
            s_pic.trafficSide = sector != nullptr && engeo_drivingSide(svm_getSectorMap(sector)) ? -1 : 1;
        }
        if (in->turnStyle == GD_STYLE_ENTER_ROUNDABOUT) {
            if (j == 1) break;
            if (enintpic_buildRoundabout(c, 0) == 0) {
                s_pic.flag[0] = 1;
                break;
            }
        }
        ordinaryJunction(j, *in);
        // The following junction is drawn only when it is close.
        const GuideInstr *next = item(c + j + 1);
        if (j == 0 && (next == nullptr || c + 1 >= count || next->distance > kNearJunction)) break;
    }
    for (int j = 0; j < 2; ++j) enintpic_spreadArms(s_pic.angles[j], s_pic.arms[j], s_pic.separation);
    ENLOG_DEBUG(LOG_CH_GUIDANCE, "<intPict>\n<roadCount>%d</roadCount>\n<exitNumber>%d</exitNumber>\n</intPict>\n",
                s_pic.arms[0], s_pic.exit[0]);
}

int enintpic_getJunctionCount() { return s_pic.arms[1] > 0 ? 2 : 1; }
int enintpic_getArmCount(int j) { return j == 0 || j == 1 ? s_pic.arms[j] : 0; }
int enintpic_getExitArm(int j) { return j == 0 || j == 1 ? s_pic.exit[j] : 0; }
int enintpic_getArmAngle(int i, int j)
{
    return (j == 0 || j == 1) && i >= 0 && i < s_pic.arms[j] ? s_pic.angles[j][i] : 0;
}
int enintpic_getFlag(int j) { return j == 0 || j == 1 ? s_pic.flag[j] : 0; }
int enintpic_getTrafficSide() { return s_pic.trafficSide; }
void enintpic_setMinArmSeparation(int a) { s_pic.separation = std::min(a, kMaxSeparation); }

FW_RESET(resetPicture, FWRESET_GUIDANCE);

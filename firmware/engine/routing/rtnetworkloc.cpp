// Road locations of the routing engine: the vehicle and the destinations placed on the nearest
// road segment, and the name and position of a road location.
#include "engine/routing/rtnetworkloc.h"

#include "engine/general/enlog.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/routing/rtpathcalc.h"

#include <cstring>

namespace {

int locate(RoadLocation *out, const NamedLocation *in)
{
    std::memset(out, 0, sizeof *out);
    if (in->x == -1 || in->y == -1) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: bad GPS coordinates");
        return 0;
    }
    if (!engeo_findNearestRoad(out, in, 7, 4)) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: unable to unpack road location");
        return 0;
    }
    if (out->segment == 0) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: bad segment at unpacked location");
        return 0;
    }
    return 1;
}

// Travel along the segment that puts the located point on the kerb side, as the locator reads
// a side for house numbers: a positive side is the kerb driving toward the second node in
// right-hand traffic, a negative one in left-hand traffic.
void faceKerb(RoadLocation *location)
{
    uint8_t *sector = road_findSector(location->segment);
    RoadSegment s;
    if (sector == nullptr || location->side == 0 || !road_getSegment(&s, location->segment)) return;
    int leftHand = engeo_drivingSide(svm_getSectorMap(sector));
    uint8_t towardEnd = (location->side < 0) == (leftHand != 0) ? 1 : 0;
    if (towardEnd != location->towardEnd) {
        int32_t rest = static_cast<int32_t>(s.length) - location->distToDestNode;
        location->distToDestNode = rest < 0 ? 0 : rest;
        location->towardEnd = towardEnd;
    }
}

// No car may drive a closed road or one barred at both ends, unless the bars are only for
// through traffic: the place on it is reached there.
bool barred(uint32_t attributes)
{
    return (attributes & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK ||
           ((attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK && !(attributes & FMT_SEG_DESTINATION));
}

bool openToCars(uint32_t attributes)
{
    return (attributes & FMT_SEG_ONEWAY_MASK) != FMT_SEG_ONEWAY_MASK && (attributes & FMT_SEG_NO_ENTRY_MASK) == 0;
}

// A car arrives at the node over the road: open, and not one way away from the node. A node
// left only by one-way roads is no place to reach, and a destination moved there was reached
// through the closed road after all.
bool arrivesByCar(const RoadSegment &s, uint32_t node)
{
    if (!openToCars(s.attributes)) return false;
    uint32_t oneWay = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (s.end2 == node) return (oneWay & 1u) == 0;
    if (s.end1 == node) return (oneWay & 2u) == 0;
    return true;
}

constexpr int CAR_POINT_NODES = 64;
constexpr uint32_t CAR_POINT_METRES = 5000;

// The barred network from a place, nearest node first: a small Dijkstra over fixed arrays.
struct BarredWalk {
    uint32_t key[CAR_POINT_NODES];
    uint32_t metres[CAR_POINT_NODES];
    uint32_t via[CAR_POINT_NODES]; // the barred segment it was reached by
    uint8_t done[CAR_POINT_NODES];
    int count;

    void reach(uint32_t node, uint32_t m, uint32_t segment)
    {
        if (node == 0 || m > CAR_POINT_METRES) return;
        for (int i = 0; i < count; ++i) {
            if (key[i] != node) continue;
            if (!done[i] && m < metres[i]) metres[i] = m, via[i] = segment;
            return;
        }
        if (count == CAR_POINT_NODES) return;
        key[count] = node, metres[count] = m, via[count] = segment, done[count] = 0;
        ++count;
    }
    int nearest() const
    {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (!done[i] && (best < 0 || metres[i] < metres[best])) best = i;
        return best;
    }
};

} // namespace

int rtnetworkloc_reachByCar(RoadLocation *location)
{
    RoadSegment own;
    if (!road_getSegment(&own, location->segment) || !barred(own.attributes)) return 0;
    uint32_t along = location->distToDestNode < 0 ? 0 : static_cast<uint32_t>(location->distToDestNode);
    if (along > own.length) along = own.length;
    uint32_t toSecond = location->towardEnd ? along : own.length - along;
    BarredWalk walk{};
    walk.reach(own.end1, own.length - toSecond, own.address);
    walk.reach(own.end2, toSecond, own.address);
    for (int at = walk.nearest(); at >= 0; at = walk.nearest()) {
        walk.done[at] = 1;
        RoadNode node;
        if (!road_getNode(&node, walk.key[at])) continue;
        int n = static_cast<int>(node.flags & FMT_NODE_SEGMENT_MASK);
        bool open = false;
        for (int i = 0; i < n && !open; ++i) {
            RoadSegment s;
            open = road_getSegmentAtNode(&s, node.segments[i], walk.key[at]) && arrivesByCar(s, walk.key[at]);
        }
        if (open) {
            RoadSegment via;
            if (!road_getSegment(&via, walk.via[at])) return 0;
            bool atSecond = via.end2 == walk.key[at];
            location->segment = via.address;
            location->x = node.position.x;
            location->y = node.position.y;
            location->fraction = atSecond ? 256 : 0;
            location->towardEnd = atSecond ? 1 : 0;
            location->distToDestNode = 0;
            location->numberSet = 0;
            // Within a few metres of the node the place is the node: the car reaches it.
            location->onFoot = walk.metres[at] > RTPATHCALC_NODE_SNAP ? walk.metres[at] : 0;
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            RoadSegment s;
            if (!road_getSegmentAtNode(&s, node.segments[i], walk.key[at]) || !barred(s.attributes)) continue;
            uint32_t far = s.end1 == walk.key[at] ? s.end2 : s.end1;
            walk.reach(far, walk.metres[at] + s.length, s.address);
        }
    }
    return 0;
}

int rtnetworkloc_locate(RoadLocation *out, const NamedLocation *in)
{
    // A house number is no heading: the locator must not snap a destination as if it were
    // driven at a direction of 17.
    NamedLocation where = *in;
    where.houseNumber = RTLOCATION_NONE;
    if (!locate(out, &where)) return 0;
    out->number = in->houseNumber;
    out->numberSet = 0;
    if (in->houseNumber >= 0) {
        out->numberSet = 1;
        faceKerb(out);
    }
    // A destination on a road no car may drive is reached where a car may, wherever it lies on
    // that road: the route never leads into it.
    rtnetworkloc_reachByCar(out);
    return 1;
}

int rtnetworkloc_locateVehicle(RoadLocation *out, const NamedLocation *in) { return locate(out, in); }

int rtnetworkloc_describe(const RoadLocation *in, NamedLocation *out)
{
    std::memset(out, 0, sizeof *out);
    out->x = in->x;
    out->y = in->y;
    out->houseNumber = in->numberSet ? static_cast<int16_t>(in->number) : RTLOCATION_NONE;
    char name[ROAD_NAME_SIZE + 1] = {};
    char number[ROAD_NAME_SIZE + 1] = {};
    if (in->segment != 0) road_getSegmentNames(in->segment, name, number);
    std::memcpy(out->name, name[0] ? name : number, RTLOCATION_NAME_SIZE);
    out->name[RTLOCATION_NAME_SIZE - 1] = '\0';
    return 1;
}

RoadLocation rtnetworkloc_identity(RoadLocation location) { return location; }

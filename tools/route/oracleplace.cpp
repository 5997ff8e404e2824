// The oracles' shared rules: segment costs, one-way and access bits, the rules of options, bans
// and avoid areas, junctions read from the loaded maps, and where a car may reach a place on a
// road no car may drive.
#include "oracle.h"
#include "oracleinternal.h"

#include "engine/mapdata/enformat.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtpathcalc.h"
#include "engine/routing/rtroadsegment.h"

#include <map>
#include <queue>
#include <vector>

namespace routeoracle {

// Widens to 64 bits before multiplying, so long roads do not overflow. The factor counts in 256ths
// and the result is rounded down: 100 m at factor 384 costs 150, and at factor 256 it costs its
// plain metres.
uint64_t costOf(uint32_t metres, uint32_t attributes)
{
    return uint64_t(metres) * rttravelcosts_getSegmentFactor(attributes) / 256;
}

// Bit 1 forbids driving from end1 to end2, bit 2 the other way. A `from` that is not end1 is taken
// for end2, so callers must pass one of the segment's own nodes.
bool mayLeave(const RoadSegment &s, uint32_t from)
{
    uint32_t bits = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (bits == 3) return false;
    return (bits & (s.end1 == from ? 1u : 2u)) == 0;
}

void ends(const RoadLocation &l, const RoadSegment &s, uint32_t *toFirst, uint32_t *toSecond)
{
    // A negative distance counts as 0 and one beyond the road as its length, so the two results
    // always add up to the length. On a 100 m road with 30 m left and `towardEnd` set, they are 70
    // and 30.
    uint32_t d = l.distToDestNode < 0 ? 0 : static_cast<uint32_t>(l.distToDestNode);
    if (d > s.length) d = s.length;
    *toFirst = l.towardEnd ? s.length - d : d;
    *toSecond = s.length - *toFirst;
}

bool readJunction(uint32_t key, Junction &j)
{
    uint8_t *sector = road_findSector(key);
    RoadSectorLock lock(sector);
    RoadNode node;
    if (sector == nullptr || !road_decodeNodeGlued(&node, sector, key)) return false;
    j.rightHand = rtutil_isRightHandTraffic(sector);
    j.manoeuvres = rtroadnode_getManoeuvres(&node, j.records);
    j.position = node.position;
    // Callers reuse one Junction for many nodes, so the count starts again here and entries from
    // `count` on are stale.
    j.count = 0;
    int n = static_cast<int>(node.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < n; ++i) {
        uint8_t *own = road_findSector(node.segments[i]);
        // The node's own sector is locked already, so only a segment stored in another sector
        // takes a second lock.
        RoadSectorLock ownLock(own != sector ? own : nullptr);
        RoadSegment &s = j.segments[j.count];
        // A segment that cannot be read leaves `count` as it is and the next one takes its slot.
        // `segments` and `headings` therefore stay parallel and without gaps, though `count` may
        // be below the node's own number.
        if (own == nullptr || !road_decodeSegmentAtNode(&s, own, node.segments[i], key)) continue;
        rtroadsegment_getHeadingVector(&s, key, &j.headings[j.count]);
        ++j.count;
    }
    return true;
}

// The toll, unsealed and ferry bits need their option set, while a forbidden ban counts whatever
// the options say. An avoided ferry that also charges a toll gives 1 + 8 = 9.
uint8_t keptKinds(const RoadSegment &s, const RouteOptions &opts)
{
    const uint8_t *o = opts.bytes;
    return (o[RTOPT_AVOID_TOLLS] && (s.attributes & FMT_SEG_TOLL) ? 1 : 0) |
           (o[RTOPT_AVOID_UNSEALED] && road_getSegmentForm(s.attributes) == 1 ? 2 : 0) |
           (rtbansegments_getBanType(s.address) == GEOBAN_FORBIDDEN ? 4 : 0) |
           (o[RTOPT_AVOID_FERRIES] && road_getSegmentForm(s.attributes) == 3 ? 8 : 0);
}

uint64_t takeCost(const RoadSegment *in, bool inTouched, const RoadSegment &out, WorldPoint at,
                  const RouteOptions &opts, bool *touched, bool keptEntry)
{
    // With no road before, the zeroed segment has no access, toll or form bits, so a first road is
    // judged as if entered from an ordinary one.
    static const RoadSegment kOpenRoad{};
    const RoadSegment &back = in ? *in : kOpenRoad;
    const uint8_t *o = opts.bytes;
    *touched = false;
    // A road without a second node leads nowhere.
    if (out.end2 == 0) return UINT64_MAX;
    // No entry, except along private roads from a private road, which a car on it may leave by.
    bool privateOut = (out.attributes & 12) == 12, privateIn = (back.attributes & 12) == 12;
    if ((out.attributes & 12) && !(privateOut && privateIn)) return UINT64_MAX;
    // From a road closed only to through traffic no car goes on onto a private one.
    if (privateOut && !(out.attributes & FMT_SEG_DESTINATION) && (back.attributes & FMT_SEG_DESTINATION)) return UINT64_MAX;
    // Avoided kinds are refused only on entry: a car already on a toll road may follow it further,
    // but once off it cannot come back. Unsealed roads, ferries and forbidden roads below work
    // alike.
    if (!keptEntry && o[RTOPT_AVOID_TOLLS] && (out.attributes & FMT_SEG_TOLL) && !(back.attributes & FMT_SEG_TOLL))
        return UINT64_MAX;
    int fin = road_getSegmentForm(back.attributes), fout = road_getSegmentForm(out.attributes);
    if (!keptEntry && o[RTOPT_AVOID_UNSEALED] && fout == 1 && fin != 1) return UINT64_MAX;
    uint64_t c = costOf(out.length, out.attributes);
    // Only boarding costs the penalty; going on from one ferry segment to the next adds nothing.
    if (fout == 3 && fin != 3) {
        if (!keptEntry && o[RTOPT_AVOID_FERRIES]) return UINT64_MAX;
        c += rttravelcosts_getFerryPenalty();
    }
    int ban = rtbansegments_getBanType(out.address);
    if (!keptEntry && ban == GEOBAN_FORBIDDEN && rtbansegments_getBanType(back.address) != GEOBAN_FORBIDDEN)
        return UINT64_MAX;
    if (rtbanareas_getCount() > 0) {
        int area = rtbanareas_checkSegment(at, &out, 1);
        // Unlike the bans on single roads, a forbidden area refuses the road even with `keptEntry`
        // and even when the road before touched it.
        if (area == GEOBAN_FORBIDDEN) return UINT64_MAX;
        *touched = area != GEOBAN_NONE;
        // Charged once for a run of roads that touch areas, which works only if the caller hands
        // this call's `touched` on as the next call's `inTouched`.
        if (*touched && !inTouched) c += rtbanareas_getMaxDistance();
    }
    // The shift comes last, so it also multiplies the ferry penalty and the area distance: a sum
    // of 1000 with a shift of 1 becomes 2000.
    return c << rtbansegments_getCostShift(ban);
}

} // namespace routeoracle

using namespace routeoracle;

namespace {

bool noCar(uint32_t attributes)
{
    return (attributes & 3) == 3 || ((attributes & 12) == 12 && !(attributes & FMT_SEG_DESTINATION));
}

} // namespace

// Turns a stop into the start of the next leg, keeping the way the car came. Within snapping
// distance of a node the car is put on the road it came by, at that node; elsewhere it stays put
// and only gets a heading. If the roads do not fit together, the plain car point is returned.
RoadLocation routeOracle_placeAfter(const RoadLocation &stop, uint32_t cameBy, const uint32_t *before, int beforeCount)
{
    RoadLocation at = routeOracle_carPoint(stop);
    RoadSegment own, came;
    if (!road_getSegment(&own, at.segment) || !road_getSegment(&came, cameBy)) return at;
    uint32_t toFirst, toSecond;
    ends(at, own, &toFirst, &toSecond);
    bool first = toFirst <= RTPATHCALC_NODE_SNAP && own.end1, second = toSecond <= RTPATHCALC_NODE_SNAP && own.end2;
    // The nearer node wins and a tie goes to end1; 0 means that neither is close enough.
    uint32_t node = first && (!second || toFirst <= toSecond) ? own.end1 : (second ? own.end2 : 0);
    WorldPoint p;
    RoadLocation placed = at;
    if (node == 0) {
        // Between nodes on the road it came by, the car heads on the way it drove in.
        RoadSegment prior;
        if (at.segment != cameBy || at.numberSet || beforeCount == 0 || !road_getSegment(&prior, before[0])) return at;
        // The road driven before shares the node where the car came in, so the car heads for the
        // other end. Entered at end1 of a 100 m road and now 30 m along, it has 70 m to go to
        // end2.
        bool fromFirst = prior.end1 == own.end1 || prior.end2 == own.end1;
        if (!fromFirst && prior.end1 != own.end2 && prior.end2 != own.end2) return at;
        placed.towardEnd = fromFirst ? 1 : 0;
        placed.distToDestNode = static_cast<int32_t>(fromFirst ? toSecond : toFirst);
    } else {
        if ((came.end1 != node && came.end2 != node) || !road_getNodePosition(&p, node)) return at;
        placed.segment = came.address;
        placed.x = p.x;
        placed.y = p.y;
        // The car has just driven into the node, so it faces that end with no metres left.
        placed.towardEnd = came.end2 == node ? 1 : 0;
        placed.distToDestNode = 0;
        placed.numberSet = 0;
    }
    placed.arrived = 1;
    // `placed` is a copy and may carry an older trail, so the list is refilled from the start, in
    // the order of `before` and up to its capacity.
    placed.behindCount = 0;
    for (int i = 0; i < beforeCount && i < RTLOCATION_BEHIND; ++i) placed.behind[placed.behindCount++] = before[i];
    return placed;
}

// A place on a road cars may use comes back unchanged, and so does one from which the search finds
// no way out.
RoadLocation routeOracle_carPoint(const RoadLocation &place)
{
    RoadSegment own;
    if (!road_getSegment(&own, place.segment) || !noCar(own.attributes)) return place;
    uint32_t toFirst, toSecond;
    ends(place, own, &toFirst, &toSecond);
    // Dijkstra in metres over the roads no car may drive, to the first node with one it may.
    std::map<uint32_t, std::pair<uint64_t, uint32_t>> best; // node: metres, segment reached by
    using Item = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    auto reach = [&](uint32_t node, uint64_t metres, uint32_t segment) {
        auto it = best.find(node);
        // Only a strictly shorter way replaces an earlier one. The older queue entry stays behind
        // and is dropped when popped, as its metres no longer match `best`.
        if (node == 0 || (it != best.end() && it->second.first <= metres)) return;
        best[node] = {metres, segment};
        queue.push({metres, node});
    };
    // Both ends start with their distance from the place itself: 50 m along a 200 m road they
    // enter with 50 and 150.
    reach(own.end1, toFirst, own.address);
    reach(own.end2, toSecond, own.address);
    Junction j;
    while (!queue.empty()) {
        auto [metres, key] = queue.top();
        queue.pop();
        if (best[key].first != metres || !readJunction(key, j)) continue;
        // A point a car reaches: a road open to cars into the node, not one way away from it.
        bool open = false;
        for (int i = 0; i < j.count; ++i) {
            uint32_t a = j.segments[i].attributes;
            uint32_t against = j.segments[i].end2 == key ? 1u : 2u; // the bit that forbids driving into it
            open = open || ((a & 3) != 3 && (a & 12) == 0 && (a & against) == 0);
        }
        if (open) {
            RoadSegment via;
            // The result lies on the closed road that led here, at its open node, not on the road
            // cars may use.
            if (!road_getSegment(&via, best[key].second)) break;
            RoadLocation moved = place;
            moved.segment = via.address;
            moved.x = j.position.x;
            moved.y = j.position.y;
            moved.towardEnd = via.end2 == key ? 1 : 0;
            moved.distToDestNode = 0;
            moved.numberSet = 0;
            return moved;
        }
        // The search goes on only along roads closed to cars. A road that cars may only drive away
        // from this node neither ends the search nor carries it on.
        for (int i = 0; i < j.count; ++i)
            if (noCar(j.segments[i].attributes))
                reach(j.segments[i].end1 == key ? j.segments[i].end2 : j.segments[i].end1,
                      metres + j.segments[i].length, j.segments[i].address);
    }
    return place;
}

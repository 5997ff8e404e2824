// The exact search under the engine's costs: a Dijkstra over (segment, node reached, turn-rule
// tail) states,
// with the places at both ends taken as the engine takes them (on a road node, or along their
// own segment).
#include "oracle.h"
#include "oracleinternal.h"

#include "engine/mapdata/enformat.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtpathcalc.h"
#include "engine/routing/rtroadsegment.h"

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <vector>

using namespace routeoracle;

namespace {

// A search state: a segment, the node it reached, the tail of turn rules it carries and whether
// the route so far drove a road of class 0-6 (or left a place on a node on one).
struct StateKey {
    uint32_t segment, node, tail;
    bool roads;
    // Entered from outside, only to stop in it: a zone barred at both ends (bit 0), roads kept to a
    // route's ends (`keptKinds`, shifted up one).
    uint8_t bound = 0;
    // Near a moving car: the metres and roads driven since the first node reached, while its turns
    // still weigh the car's speed (`kBeyond` once they no longer do).
    uint16_t near = kBeyond;
    uint8_t depth = 0;
    bool operator==(const StateKey &o) const
    {
        return segment == o.segment && node == o.node && tail == o.tail && roads == o.roads && bound == o.bound &&
               near == o.near && depth == o.depth;
    }
    static constexpr uint16_t kBeyond = 0xFFFF;
};
struct StateHash {
    size_t operator()(const StateKey &k) const
    {
        return (uint64_t(k.segment) << 32 | k.node) * 0x9E3779B97F4A7C15ull ^
               (uint64_t(k.near) << 44 | uint64_t(k.depth) << 36 | uint64_t(k.tail) << 6 | uint64_t(k.bound) << 1 |
                k.roads);
    }
};
struct State {
    uint64_t cost;
    bool ownSegment; // first state of a place along its own segment
    bool touched;    // its segment touches an avoid area
};

// One end of the leg.
struct End {
    RoadLocation loc;
    RoadSegment seg;
    uint32_t toFirst = 0, toSecond = 0;
    uint32_t node = 0; // the road node the place is, 0 along its segment
    bool inArea = false;
    std::vector<uint32_t> exits; // of a place on a node
    bool onRoads = false;        // one of them is of class 0-6
    uint64_t reverse = 0;        // turning against the heading a start has (a car's)
};

bool track(const RoadSegment &s) { return ((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT) == 7; }

// The weight of the fast turn tables for a car at `speed` m/s (0 standing): none below 5 m/s,
// 12 per m/s up to the whole table.
uint32_t speedWeight(int32_t speed)
{
    if (speed < 5) return 0;
    return speed >= 22 ? 256 : static_cast<uint32_t>(12 * speed);
}

// How far from the car its turns weigh its speed: the metres it covers in about 14 s, at most
// this many roads after the first node it reaches.
uint32_t speedReach(int32_t speed) { return speed > 0 ? static_cast<uint32_t>(speed) * 400 / 28 : 0; }
constexpr int kSpeedRoads = 10;

// The weight at a node `near` metres and `depth` roads past the first node a moving car reaches:
// falling to nothing over the reach.
uint32_t weightAt(int32_t speed, uint16_t near, uint8_t depth)
{
    uint32_t w = speedWeight(speed), reach = speedReach(speed);
    if (w == 0 || reach == 0 || near == StateKey::kBeyond || near >= reach || depth > kSpeedRoads) return 0;
    return static_cast<uint32_t>(uint64_t(w) * (reach - near) / reach);
}

// A car's turn against its heading: the reverse heading of the tables for its speed, halved on
// minor roads where the car stands.
uint64_t reverseHeading(const End &e, const RouteOptions &opts, uint32_t weight)
{
    if (!e.loc.numberSet) return 0;
    uint8_t *sector = road_findSector(e.seg.address);
    rtturncosts_setTables(sector ? rtutil_isRightHandTraffic(sector) : 1, weight);
    uint64_t u = rtturncosts_getCost(TURN_REVERSE_HEADING);
    if (weight == 0 && ((e.seg.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT) >= 5) u /= 2;
    return u * (255u - opts.bytes[RTOPT_DISTANCE_WEIGHT]) / 256;
}

bool readEnd(const RoadLocation &l, End &e, bool destination)
{
    e.loc = l;
    if (!road_getSegment(&e.seg, l.segment)) return false;
    ends(l, e.seg, &e.toFirst, &e.toSecond);
    WorldPoint at{l.x, l.y};
    e.inArea = rtbanareas_validateShape(&at, 1, 0) != GEOBAN_NONE;
    rtbanareas_markContaining(at);
    if (destination && l.numberSet) return true; // an address, on its own street
    if (!destination && l.arrived) return true;    // on the road the car came in by
    // Of both ends within those metres, the nearer.
    bool first = e.toFirst <= RTPATHCALC_NODE_SNAP && e.seg.end1, second = e.toSecond <= RTPATHCALC_NODE_SNAP && e.seg.end2;
    e.node = first && (!second || e.toFirst <= e.toSecond) ? e.seg.end1 : (second ? e.seg.end2 : 0);
    return true;
}

// What a place on a node counts as having come by: an ordinary open road, or within a zone
// closed to through traffic when its own road is one.
const RoadSegment *placeBack(const End &e)
{
    static RoadSegment zone{};
    zone.attributes = 12 | FMT_SEG_DESTINATION;
    return (e.seg.attributes & 12) == 12 && (e.seg.attributes & FMT_SEG_DESTINATION) ? &zone : nullptr;
}

// The node's roads a place on it may be left (origin) or reached (destination) by; none: the
// place keeps to its own segment, at the node.
void placeOnNode(End &e, bool origin, const RouteOptions &opts)
{
    if (e.node == 0) return;
    Junction j;
    if (readJunction(e.node, j)) {
        for (int i = 0; i < j.count; ++i) {
            const RoadSegment &s = j.segments[i];
            uint32_t far = s.end1 == e.node ? s.end2 : s.end1;
            bool touched;
            if (far == 0 || !mayLeave(s, origin ? e.node : far)) continue;
            if (takeCost(placeBack(e), e.inArea, s, j.position, opts, &touched) == UINT64_MAX) continue;
            e.exits.push_back(s.address);
            e.onRoads = e.onRoads || !track(s);
        }
    }
    if (!e.exits.empty()) return;
    // On its own segment then; but a road a car may not use there (closed, no entry, one way the
    // wrong way) gives way to one of the node's roads it may: the place belongs to that road.
    auto usable = [&](const RoadSegment &s) {
        uint32_t far = s.end1 == e.node ? s.end2 : s.end1;
        return far != 0 && (s.attributes & 12) == 0 && mayLeave(s, origin ? e.node : far);
    };
    if (!usable(e.seg))
        for (int i = 0; i < j.count; ++i)
            if (usable(j.segments[i])) {
                e.seg = j.segments[i];
                e.loc.segment = e.seg.address;
                // The origin leaves the node along it, the destination is reached along it.
                e.loc.towardEnd = (e.node == e.seg.end1) == origin ? 1 : 0;
                break;
            }
    bool atFirst = e.node == e.seg.end1;
    e.toFirst = atFirst ? 0 : e.seg.length;
    e.toSecond = atFirst ? e.seg.length : 0;
    e.node = 0;
}

// The part of a place's own segment between it and its end node `end` (1 or 2): its cost, or
// UINT64_MAX when the place may not use that end (leaving from it for the origin, reaching it
// through it for the destination).
uint64_t ownPart(const End &e, int end, bool origin, bool *touched)
{
    const RoadSegment &s = e.seg;
    uint32_t key = end == 1 ? s.end1 : s.end2;
    *touched = false;
    // A car leaves its own road through a no-entry end; a destination is not reached through one
    // unless its road is closed only to through traffic.
    bool toStop = (s.attributes & 12) == 12 && (s.attributes & FMT_SEG_DESTINATION);
    if (key == 0 || (!origin && !toStop && (s.attributes & (end == 1 ? 4u : 8u)))) return UINT64_MAX;
    uint32_t bits = s.attributes & FMT_SEG_ONEWAY_MASK;
    bool towardSecond = origin ? end == 2 : end == 1;
    if (bits != 3 && (bits & (towardSecond ? 1u : 2u))) return UINT64_MAX;
    uint64_t c = costOf(end == 1 ? e.toFirst : e.toSecond, s.attributes);
    if (origin && towardSecond != (e.loc.towardEnd != 0)) c += e.reverse;
    WorldPoint at{e.loc.x, e.loc.y}, nodePoint;
    SegmentShape part;
    if (rtbanareas_getCount() > 0 && road_getNodePosition(&nodePoint, key) &&
        rtroadsegment_getPartialShapeById(s.address, &at, &nodePoint, &part)) {
        int type = rtbanareas_validateShape(part.points, part.count, 1);
        if (type == GEOBAN_FORBIDDEN) return UINT64_MAX;
        *touched = type != GEOBAN_NONE;
        if (*touched && !e.inArea) c += rtbanareas_getMaxDistance();
    }
    return c;
}

// Both places along one segment: the drive between them, when its direction allows it.
uint64_t sameSegment(const End &a, const End &b)
{
    if (a.node || b.node || a.seg.address != b.seg.address) return UINT64_MAX;
    if (a.toFirst == b.toFirst) return a.loc.towardEnd != b.loc.towardEnd ? a.reverse : 0;
    bool towardSecond = b.toFirst > a.toFirst;
    uint32_t bits = a.seg.attributes & FMT_SEG_ONEWAY_MASK;
    if (bits != 3 && (bits & (towardSecond ? 1u : 2u))) return UINT64_MAX;
    uint64_t turned = towardSecond != (a.loc.towardEnd != 0) ? a.reverse : 0;
    return costOf(towardSecond ? b.toFirst - a.toFirst : a.toFirst - b.toFirst, a.seg.attributes) + turned;
}

// The turn from segment a into segment d of a junction, with the fast tables' share `weight`:
// nothing at a node of two segments.
uint64_t turnCost(const Junction &j, int a, int d, const RouteOptions &opts, uint32_t weight = 0)
{
    if (j.count <= 2) return 0;
    rtturncosts_setTables(j.rightHand, weight);
    return rtturncosts_getInitialTurnCost(rtturncosts_getTurnType(j.headings[a], j.headings[d]), &opts, &j.segments[a],
                                          &j.segments[d]);
}

bool contains(const std::vector<uint32_t> &v, uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// A road of class 7 that ends a run of them: it costs its passage when roads lie before the run
// and after it.
uint64_t passage(bool trackBefore, bool roadsBefore, bool trackAfter, bool roadsAfter)
{
    return (trackBefore || trackAfter) && roadsBefore && roadsAfter ? RTPATHCALC_TRACK_PASSAGE : 0;
}

} // namespace

uint64_t routeOracle_exact(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                           uint32_t maxStates, uint32_t *settledOut, int32_t speed)
{
    rttravelcosts_compute(&opts);
    rtbanareas_clearHits();
    End a, b;
    if (!readEnd(from, a, false) || !readEnd(routeOracle_carPoint(to), b, true)) return UINT64_MAX;
    a.reverse = reverseHeading(a, opts, speedWeight(speed));
    const uint16_t firstNear = speedReach(speed) > 0 ? 0 : StateKey::kBeyond;
    if (a.node && a.node == b.node) return 0;
    placeOnNode(a, true, opts);
    placeOnNode(b, false, opts);
    Rules rules;
    std::unordered_map<StateKey, State, StateHash> states;
    using Item = std::pair<uint64_t, StateKey>;
    auto later = [](const Item &x, const Item &y) { return x.first > y.first; };
    std::priority_queue<Item, std::vector<Item>, decltype(later)> queue(later);
    // Reaching `far` over `segment` after the tail `tail`, roads driven before it or not.
    // `near` and `depth`: how far past the first node reached the car has come at `far`.
    auto reach = [&](uint32_t segment, uint32_t far, uint32_t tail, uint64_t c, State s, bool roads, uint8_t bound,
                     uint16_t near, uint8_t depth) {
        if (c == UINT64_MAX) return;
        rules.readNode(far);
        StateKey key{segment, far, rules.after(tail, segment), roads, bound, near, depth};
        auto it = states.find(key);
        if (it != states.end() && it->second.cost <= c) return;
        s.cost = c;
        states[key] = s;
        queue.push({c, key});
    };
    uint64_t best = sameSegment(a, b);
    // Arriving on the destination's own segment through its end `end` after `before` (a ferry
    // boarded from any other road costs its penalty).
    bool ferryEnd = road_getSegmentForm(b.seg.attributes) == 3;
    auto arrive = [&](uint64_t before, int end, const RoadSegment *prev, bool roads) {
        bool touched;
        uint64_t part = ownPart(b, end, false, &touched);
        if (part == UINT64_MAX) return;
        if (ferryEnd && !(prev && road_getSegmentForm(prev->attributes) == 3)) part += rttravelcosts_getFerryPenalty();
        if (prev) part += passage(track(*prev), roads, track(b.seg), !track(b.seg));
        best = std::min(best, before + part);
    };
    Junction j;
    if (a.node && readJunction(a.node, j)) {
        rules.readNode(a.node);
        for (int i = 0; i < j.count; ++i) {
            const RoadSegment &s = j.segments[i];
            if (s.address == b.seg.address && b.node == 0) arrive(0, s.end1 == a.node ? 1 : 2, nullptr, a.onRoads);
            if (!contains(a.exits, s.address)) continue;
            bool touched;
            uint64_t c = takeCost(placeBack(a), a.inArea, s, j.position, opts, &touched);
            // A start with a heading on a node turns against it to go back along its own road
            // when it heads into the node, and to take any other when it heads out along its own.
            bool intoNode = (a.loc.towardEnd ? a.seg.end2 : a.seg.end1) == a.node;
            if (c != UINT64_MAX && (s.address == a.seg.address) == intoNode) c += a.reverse;
            reach(s.address, s.end1 == a.node ? s.end2 : s.end1, 0, c, {0, false, touched}, a.onRoads || !track(s),
                  false, firstNear, 0);
        }
    } else if (!a.node) {
        // A car that came in along its road carries the way it came in toward the node ahead.
        uint32_t ahead = a.loc.towardEnd ? a.seg.end2 : a.seg.end1, wayIn = 0;
        if (a.loc.arrived && a.loc.behindCount > 0) {
            for (int k = std::min<int>(a.loc.behindCount, RTLOCATION_BEHIND) - 1; k >= 0; --k) {
                rules.readSegmentEnds(a.loc.behind[k]);
                wayIn = rules.after(wayIn, a.loc.behind[k]);
            }
        }
        // Standing on the node ahead, the car turns round at that junction, under its rules.
        bool onAhead = a.loc.arrived && (ahead == a.seg.end1 ? a.toFirst : a.toSecond) <= RTPATHCALC_NODE_SNAP;
        if (onAhead) rules.readNode(ahead);
        // A destination behind it on its own road is reached by turning round at that junction too.
        bool backward = b.toFirst != a.toFirst && (b.toFirst > a.toFirst) != (a.loc.towardEnd != 0);
        if (best != UINT64_MAX && backward && onAhead &&
            rules.forbids(rules.after(wayIn, a.seg.address), ahead, a.seg.address))
            best = UINT64_MAX;
        for (int end = 1; end <= 2; ++end) {
            bool touched;
            uint64_t c = ownPart(a, end, true, &touched);
            uint32_t node = end == 1 ? a.seg.end1 : a.seg.end2;
            if (node != ahead && onAhead && rules.forbids(rules.after(wayIn, a.seg.address), ahead, a.seg.address))
                continue;
            reach(a.seg.address, node, node == ahead ? wayIn : 0, c, {0, true, touched}, !track(a.seg), false, firstNear,
                  0);
        }
    }
    uint32_t settled = 0;
    while (!queue.empty() && settled < maxStates) {
        auto [d, key] = queue.top();
        queue.pop();
        State here = states[key];
        if (here.cost != d) continue;
        if (d >= best) break;
        ++settled;
        uint32_t segment = key.segment, node = key.node;
        if (b.node == node && (contains(b.exits, segment) || (here.ownSegment && a.node == 0))) {
            RoadSegment last;
            bool trackLast = road_getSegment(&last, segment) && track(last);
            best = std::min(best, d + passage(trackLast, key.roads, false, b.onRoads));
            continue;
        }
        if (!readJunction(node, j)) continue;
        int in = -1;
        for (int i = 0; i < j.count && in < 0; ++i)
            if (j.segments[i].address == segment) in = i;
        if (in < 0) continue;
        const RoadSegment &back = j.segments[in];
        uint32_t weight = weightAt(speed, key.near, key.depth);
        for (int i = 0; i < j.count; ++i) {
            const RoadSegment &out = j.segments[i];
            if (i == in || rules.forbids(key.tail, node, out.address)) continue;
            // A zone barred at both ends is entered from outside only to stop in it, never left again.
            // Only a zone closed to through traffic lets a car in: a private road is never entered.
            bool zoneOut = (out.attributes & 12) == 12 && (out.attributes & FMT_SEG_DESTINATION),
                 enters = zoneOut && (back.attributes & 12) != 12;
            if ((key.bound & 1) && !zoneOut) continue;
            // So are the roads kept to a route's ends: the destination search enters them to stop
            // there (the origin search only leaves them), and never leaves them again.
            uint8_t kinds = keptKinds(out, opts), entering = kinds & ~keptKinds(back, opts);
            if ((key.bound >> 1) & ~kinds) continue;
            if (out.address == b.seg.address && b.node == 0) {
                arrive(d + turnCost(j, in, i, opts, weight), node == b.seg.end1 ? 1 : 2, &back, key.roads);
                continue;
            }
            bool both = (back.attributes & 3) == 3 && (out.attributes & 3) == 3;
            if (!both && !mayLeave(out, node)) continue;
            bool touched;
            RoadSegment entry = back;
            if (enters) entry.attributes |= 12;
            uint64_t c = takeCost(&entry, here.touched, out, j.position, opts, &touched, entering != 0);
            if (c == UINT64_MAX) continue;
            c += turnCost(j, in, i, opts, weight) + passage(track(back), key.roads, false, !track(out));
            uint32_t near = weight > 0 ? uint32_t(key.near) + out.length : StateKey::kBeyond;
            bool within = near < speedReach(speed) && key.depth < kSpeedRoads;
            reach(out.address, out.end1 == node ? out.end2 : out.end1, key.tail, d + c, {0, false, touched},
                  key.roads || !track(out), static_cast<uint8_t>(key.bound | (enters ? 1 : 0) | entering << 1),
                  within ? static_cast<uint16_t>(near) : StateKey::kBeyond,
                  within ? static_cast<uint8_t>(key.depth + 1) : 0);
        }
    }
    if (settledOut) *settledOut = settled;
    return best;
}

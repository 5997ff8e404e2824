// Starting the route search of one leg: the state reset, the cost tables for the options, and
// the initial nodes of both searches on the location's segment, including the route that
// never leaves that segment.
#include "engine/routing/rtpathcalc.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtpathinternal.h"
#include "engine/routing/rtroadsegment.h"

#include <cstring>

using namespace rtpath_internal;

PathCalcStats rtpath_internal::g_stats;

namespace {

enum Toward : int { TOWARD_NONE = -1, TOWARD_FIRST = 0, TOWARD_SECOND = 1 };

// A location on its decoded segment.
struct Place {
    const RoadLocation *loc;
    RoadSegment segment;
    uint32_t toFirst, toSecond; // metres to each end
    uint32_t reverseCost;       // U
    int otherToward;            // where the other location lies on this segment
    uint32_t otherDistance;     // h
    uint8_t inArea;             // the location lies in an avoid area
};

uint32_t scaled(uint32_t metres, uint32_t factor) { return static_cast<uint32_t>(uint64_t(metres) * factor / 256); }
// Travel toward an end; both direction bits together forbid neither at a location.
bool allowed(const RoadSegment &s, int toward)
{
    uint32_t bits = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (bits == 3) return true;
    return (bits & (toward == TOWARD_SECOND ? 1u : 2u)) == 0;
}

// Where `other` lies from `self` on their shared segment, and how far.
void otherOnSegment(Place &self, const RoadLocation &other)
{
    const RoadLocation &me = *self.loc;
    self.otherToward = TOWARD_NONE;
    self.otherDistance = 0;
    if (me.segment != other.segment) return;
    int32_t a = me.distToDestNode, b = other.distToDestNode, length = self.segment.length;
    bool same = me.towardEnd == other.towardEnd;
    int64_t h = same ? int64_t(a) - b : int64_t(length) - a - b;
    if (h == 0) return;
    self.otherDistance = static_cast<uint32_t>(h < 0 ? -h : h);
    bool ahead = same ? a > b : a + b > length;
    int forward = me.towardEnd ? TOWARD_SECOND : TOWARD_FIRST;
    self.otherToward = ahead ? forward : 1 - forward;
}

SearchNode *placeNode(SearchState *state, int side, uint32_t key, const RoadSegment &segment, uint32_t cost,
                      WorldPoint at, const RoadLocation &target, uint8_t avoidHit, bool onRoads, bool neighbour = false)
{
    uint32_t *open = openSet(state, side);
    SearchNode *node = rtsearchnode_findState(*open, key, segment.address);
    if (node != nullptr) {
        if (!neighbour) ENLOG_ERROR(LOG_CH_ENGINE, "Duplicate initial node found!");
        if (rtsearchnode_getG(node) <= cost) return node;
    } else {
        node = newNode(state);
        if (node == nullptr) return nullptr;
        std::memset(node, 0, sizeof *node);
        node->key = key;
        node->segment = segment.address;
        rtsearchnode_insert(open, node);
    }
    node->parent = 0;
    rtsearchnode_setG(node, cost);
    rtsearchnode_setClass(node, 0);
    rtsearchnode_setF(node, uint64_t(cost) + rtexpansion_heuristicDistance(at, {target.x, target.y}));
    rtsearchnode_setLevel(node, state->maplevel);
    node->word2 = (node->word2 & ~0xCu) | (avoidHit ? 4u : 0u) | (road_getSegmentForm(segment.attributes) == 3 ? 8u : 0u);
    rtsearchnode_setOnRoads(node, onRoads);
    rtsearchnode_setAtEnd(node, rtpathcalc_keptToEnds(segment, state->result->options));
    return node;
}

// The node at one end of the location's segment, when the location may reach it.
void addInitialNode(SearchState *state, int side, Place &p, int end, const RoadLocation &target)
{
    const RoadSegment &s = p.segment;
    uint32_t key = end == TOWARD_FIRST ? s.end1 : s.end2;
    if (key == 0) return;
    // The origin travels toward the end; the destination is reached through it.
    int travel = side == 0 ? end : 1 - end;
    if (!allowed(s, travel)) return;
    // A car may leave the road it stands on through a no-entry end (a private drive); a
    // destination is never reached through one, except on a road closed only to through traffic.
    bool toStop = (s.attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK && (s.attributes & FMT_SEG_DESTINATION);
    if (side == 1 && !toStop && (s.attributes & (end == TOWARD_FIRST ? 4u : 8u))) return;
    // The start's end beyond a destination ahead on its segment is the one-segment route's; the
    // destination's end beyond the start stays: a car that may not turn round to it where it
    // stands (a ban on the node it came to) comes round and passes where it stood.
    if (side == 0 && p.otherToward == end) return;
    uint32_t factor = rttravelcosts_getSegmentFactor(s.attributes);
    uint32_t cost = scaled(end == TOWARD_FIRST ? p.toFirst : p.toSecond, factor);
    bool againstHeading = (p.loc->towardEnd ? TOWARD_SECOND : TOWARD_FIRST) != travel;
    if (againstHeading) cost += p.reverseCost;
    // A car that came in and stands on the node ahead turns round at that junction, so its
    // bans and only-turns from the way in hold for the turn.
    uint32_t toAhead = p.loc->towardEnd ? p.toSecond : p.toFirst;
    if (side == 0 && againstHeading && p.loc->arrived && toAhead <= RTPATHCALC_NODE_SNAP &&
        !rtexpansionchecks_mayTurnBack(state, p.loc->towardEnd ? s.end2 : s.end1))
        return;
    WorldPoint at{p.loc->x, p.loc->y}, nodePoint;
    if (!road_getNodePosition(&nodePoint, key)) return;
    SegmentShape part;
    uint8_t hit = 0;
    if (rtbanareas_getCount() > 0 && rtroadsegment_getPartialShapeById(s.address, &at, &nodePoint, &part)) {
        int type = rtbanareas_validateShape(part.points, part.count, 1);
        if (type == GEOBAN_FORBIDDEN) return;
        if (type != GEOBAN_NONE) {
            hit = 1;
            if (!p.inArea) cost += rtbanareas_getMaxDistance();
        }
    }
    placeNode(state, side, key, s, cost, nodePoint, target, hit, rtpathcalc_roadClass(s) != 7);
}

int decodePlace(SearchState *state, Place &p, const RoadLocation *loc, int side)
{
    std::memset(&p, 0, sizeof p);
    p.loc = loc;
    p.otherToward = TOWARD_NONE;
    if (loc->segment == 0 || !road_getSegment(&p.segment, loc->segment)) return 0;
    const RoadSegment &s = p.segment;
    uint8_t *flags = side == 0 ? state->result->startFlags : state->result->endFlags;
    WorldPoint at{loc->x, loc->y};
    p.inArea = rtbanareas_validateShape(&at, 1, 0) != GEOBAN_NONE;
    flags[RTFLAG_AVOID_AREA] = rtbanareas_validateShape(&at, 1, 0) == GEOBAN_FORBIDDEN;
    flags[RTFLAG_TOLL] = (s.attributes & FMT_SEG_TOLL) != 0;
    flags[RTFLAG_UNSEALED] = road_getSegmentForm(s.attributes) == 1;
    flags[RTFLAG_FERRY] = road_getSegmentForm(s.attributes) == 3;
    flags[RTFLAG_CLOSED] = (s.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    rtbanareas_markContaining(at);
    uint32_t l = loc->distToDestNode < 0 ? 0 : static_cast<uint32_t>(loc->distToDestNode);
    if (l > s.length) l = s.length;
    uint32_t r = s.length - l;
    p.toFirst = loc->towardEnd ? r : l;
    p.toSecond = loc->towardEnd ? l : r;
    uint32_t weight =
        side == 0 && state->speed > 0 ? rtexpansionchecks_speedWeight(static_cast<uint32_t>(state->speed)) : 0;
    p.reverseCost = rtpathcalc_reverseHeadingCost(loc, &s, &state->result->options, weight);
    return 1;
}

// The road node a location lies on (within a few metres), else 0. An address is reached on its
// own street, at its kerb; a car that came in by its road leaves as it would a few metres
// before the node, under that road's turn rules.
uint32_t nodeOf(const Place &p, int side)
{
    if (side == 1 && p.loc->numberSet) return 0;
    if (side == 0 && p.loc->arrived) return 0;
    return rtpathcalc_nearNode(p.segment, p.toFirst, p.toSecond);
}

// The place moved onto its node, keeping its direction of travel along its segment.
void snapToNode(Place &p, RoadLocation *loc, uint32_t key)
{
    WorldPoint at;
    if (!road_getNodePosition(&at, key)) return;
    bool atFirst = key == p.segment.end1;
    loc->x = at.x;
    loc->y = at.y;
    loc->fraction = atFirst ? 0 : 256;
    loc->distToDestNode = (loc->towardEnd != 0) == atFirst ? p.segment.length : 0;
    p.toFirst = atFirst ? 0 : p.segment.length;
    p.toSecond = atFirst ? p.segment.length : 0;
}

// The far node of a checked candidate at the place's node, unless reached more cheaply.
void placeExit(SearchState *state, int side, NodePlace &np, const Expansion &exp, const RoadLocation &target)
{
    np.exits[np.exitCount++] = exp.segment.address;
    uint32_t far = exp.segment.end1 == np.key ? exp.segment.end2 : exp.segment.end1;
    uint32_t cost = addSaturated(placeReverseCost(np, side, exp.segment.address), rtexpansion_costValue(&exp.cost));
    // A place on roads that takes a track pays for it there, as a search does beside a road.
    if (np.onRoads && rtpathcalc_roadClass(exp.segment) == 7) cost = addSaturated(cost, RTPATHCALC_TRACK_PASSAGE);
    SearchNode *existing = rtsearchnode_findState(*openSet(state, side), far, exp.segment.address);
    if (existing != nullptr && rtsearchnode_getG(existing) <= cost) return;
    SearchNode *node = placeNode(state, side, far, exp.segment, cost, exp.farNode.position, target, exp.avoidHit,
                                 np.onRoads || rtpathcalc_roadClass(exp.segment) != 7, true);
    if (node != nullptr) rtsearchnode_setTurnType(node, TURN_NONE);
}

// A place on a road node leaves (origin) or is reached (destination) over each segment of the
// node that the checks allow after an ordinary open road, its own among them; the node itself
// waits in the closed set for the other search. False when no segment is allowed: the place
// then keeps to its own segment.
bool addNodePlace(SearchState *state, int side, Place &p, uint32_t key, const RoadLocation &target)
{
    NodePlace &np = state->places[side];
    np = {};
    np.key = key;
    np.segment = p.segment.address;
    np.towardNode = (p.loc->towardEnd ? p.segment.end2 : p.segment.end1) == key;
    np.reverseCost = p.reverseCost;
    SearchNode at{};
    at.key = key;
    at.word2 = p.inArea ? 4u : 0u; // inside an avoid area, leaving it costs nothing more
    ExpansionSet set;
    if (rtexpansion_beginSet(&set, state, &at)) {
        // A place in a zone closed to through traffic came by one of its roads: it may take the
        // others (a private road's places are reached where a car may begin it).
        bool zone = (p.segment.attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK &&
                    (p.segment.attributes & FMT_SEG_DESTINATION);
        set.atPlace = zone ? 2 : 1;
        int candidates = rtexpansion_getCandidateCount(&set);
        // First whether a road it may take is of class 0-6: then the place lies on roads, and a
        // track it takes is no longer at the route's end.
        for (int pass = 0; pass < 2; ++pass)
            for (int j = 0; j < candidates && np.exitCount < ROAD_MAX_SEGMENTS; ++j) {
                Expansion exp;
                if (takeCandidate(&set, j, &exp, target)) {
                    if (pass == 0) np.onRoads = np.onRoads || rtpathcalc_roadClass(exp.segment) != 7;
                    else placeExit(state, side, np, exp, target);
                }
                rtexpansion_endCandidate(&exp);
            }
    }
    rtexpansion_endSet(&set);
    if (np.exitCount == 0) {
        np = {};
        return false;
    }
    SearchNode *node = newNode(state);
    if (node == nullptr) return true;
    std::memset(node, 0, sizeof *node);
    node->key = key;
    node->segment = p.segment.address;
    rtsearchnode_setLevel(node, state->maplevel);
    rtsearchnode_setOnRoads(node, np.onRoads);
    rtsearchnode_insert(closedSet(state, side), node);
    np.node = node;
    return true;
}

// Whether a car may leave (origin) or reach (destination) the node `key` along the segment.
bool carRoad(const RoadSegment &s, uint32_t key, int side)
{
    if ((s.attributes & FMT_SEG_NO_ENTRY_MASK) || s.end2 == 0) return false;
    int travel = (key == s.end1) == (side == 0) ? TOWARD_SECOND : TOWARD_FIRST;
    return (s.attributes & FMT_SEG_ONEWAY_MASK) != FMT_SEG_ONEWAY_MASK && allowed(s, travel);
}

// A place on a node that keeps to its own segment, handed over on a road no car may use there,
// is on one a car may use at that node: else the route drove the closed road to reach it or to
// leave it, wherever a road open to cars (a track, a toll road avoided) met it there.
void onCarRoad(SearchState *state, Place &p, RoadLocation *loc, uint32_t key, int side)
{
    RoadNode node;
    if (carRoad(p.segment, key, side) || !road_getNode(&node, key)) return;
    int n = static_cast<int>(node.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < n; ++i) {
        RoadSegment s;
        if (!road_getSegment(&s, node.segments[i]) || !carRoad(s, key, side)) continue;
        bool atFirst = s.end1 == key;
        loc->segment = s.address;
        loc->fraction = atFirst ? 0 : 256;
        // The origin leaves the node along it, the destination is reached along it.
        loc->towardEnd = (side == 0) == atFirst ? 1 : 0;
        loc->distToDestNode = (loc->towardEnd != 0) == atFirst ? static_cast<int32_t>(s.length) : 0;
        decodePlace(state, p, loc, side);
        return;
    }
}

void addOneSegmentRoute(SearchState *state, Place &origin, Place &destination)
{
    const RoadSegment &s = origin.segment;
    uint32_t h = origin.otherDistance;
    int toward = origin.otherToward;
    if (h != 0 && !allowed(s, toward)) return;
    // Back along its own road from the node it came to, the car turns round at that junction:
    // only where the node's bans and only-turns let it, as for any other road it leaves by.
    int heading = origin.loc->towardEnd ? TOWARD_SECOND : TOWARD_FIRST;
    uint32_t toAhead = heading == TOWARD_SECOND ? origin.toSecond : origin.toFirst;
    if (h != 0 && toward != heading && origin.loc->arrived && toAhead <= RTPATHCALC_NODE_SNAP &&
        !rtexpansionchecks_mayTurnBack(state, heading == TOWARD_SECOND ? s.end2 : s.end1))
        return;
    uint32_t cost;
    if (h == 0) {
        cost = origin.loc->towardEnd != destination.loc->towardEnd ? origin.reverseCost : 0;
    } else {
        int forward = toward == TOWARD_SECOND;
        cost = scaled(h, rttravelcosts_getSegmentFactor(s.attributes));
        if ((origin.loc->towardEnd != 0) != forward) cost += origin.reverseCost;
        if ((destination.loc->towardEnd != 0) != forward) cost += destination.reverseCost;
    }
    SearchNode *node = newNode(state);
    if (node == nullptr) return;
    std::memset(node, 0, sizeof *node);
    node->key = RTSEARCHNODE_ONE_SEGMENT_KEY;
    node->segment = s.address;
    rtsearchnode_setG(node, cost);
    rtsearchnode_setF(node, cost);
    rtsearchnode_setLevel(node, state->maplevel);
    rtsearchnode_insert(closedSet(state, 0), node);
    state->met = 1;
    state->nodeLimit = RTPATHCALC_ONE_SEGMENT_LIMIT;
    state->bestCost = cost;
    state->bestOrigin = node;
    state->bestDestination = nullptr;
    sdebug_puts(0, "ROUTE: Searches have started to converge (1 segment route)");
}

void resetState(SearchState *state)
{
    state->maplevel = 0;
    state->sets = state->levelSets[0];
    for (uint32_t &root : state->levelSets[0]) rtsearchnode_clearSet(&root);
    for (uint32_t &root : state->levelSets[1]) rtsearchnode_clearSet(&root);
    state->side = 0;
    state->bestOrigin = state->bestDestination = nullptr;
    state->expanded[0] = state->expanded[1] = 0;
    state->bestCost = RTPATHCALC_NO_COST;
    state->met = 0;
    state->built = 0;
    state->maxClass = 7;
    state->nodeThreshold = RTPATHCALC_FIRST_THRESHOLD;
    state->reRouteSearchNodes = RTPATHCALC_REROUTE_NODES;
    state->nodeLimit = RTPATHCALC_NEVER;
    state->searchNodesUsed = 0;
    state->places[0] = state->places[1] = {};
}

} // namespace

SearchNode *rtpath_internal::newNode(SearchState *state)
{
    SearchNode *node = rtsearchnode_alloc();
    if (node != nullptr) ++state->searchNodesUsed;
    return node;
}

uint32_t rtpathcalc_reverseHeadingCost(const RoadLocation *location, const RoadSegment *segment,
                                       const RouteOptions *opts, uint32_t weight)
{
    if (!location->numberSet) return 0;
    uint8_t *sector = road_findSector(segment->address);
    rtturncosts_setTables(sector ? rtutil_isRightHandTraffic(sector) : 1, weight);
    uint32_t u = rtturncosts_getCost(TURN_REVERSE_HEADING);
    int roadClass = static_cast<int>((segment->attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
    if (weight == 0 && roadClass >= 5) u /= 2;
    return u * (255u - opts->bytes[RTOPT_DISTANCE_WEIGHT]) / 256;
}

int rtpathcalc_start(SearchState *state, const RouteOptions *opts, const RoadLocation *start, const RoadLocation *end,
                     int32_t speed, RoutePath *result, RoutePath *oldPath)
{
    result->options = *opts;
    state->start = *start;
    state->end = *end;
    state->oldPath = oldPath;
    state->result = result;
    path_assignId(result);
    resetState(state);
    state->reroute = oldPath != nullptr;
    std::memset(&g_stats, 0, sizeof g_stats);
    if (rtsearchnode_freeAll() > 0) ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Prior path calculation did not free memory!");
    result->cost = 0;
    result->searchNodesUsed = 0;
    result->reusedOldPath = 0;
    std::memset(result->startFlags, 0, sizeof result->startFlags);
    std::memset(result->endFlags, 0, sizeof result->endFlags);
    result->rerouted = state->reroute;
    result->startShape.count = result->endShape.count = 0;
    state->speed = speed;
    rttravelcosts_compute(opts);
    rtbanareas_clearHits();
    rtmanoeuvrestore_clear(&state->pemQueue);
    rtexpansionhints_clear(&state->hintQueue);

    Place origin, destination;
    bool haveOrigin = decodePlace(state, origin, &state->start, 0) != 0;
    bool haveDestination = decodePlace(state, destination, &state->end, 1) != 0;
    uint32_t startKey = haveOrigin ? nodeOf(origin, 0) : 0, endKey = haveDestination ? nodeOf(destination, 1) : 0;
    if (startKey != 0 && startKey == endKey) {
        // Both on one node: the route is already there.
        state->end = state->start;
        haveDestination = decodePlace(state, destination, &state->end, 1) != 0;
        startKey = endKey = 0;
    }
    if (startKey != 0) snapToNode(origin, &state->start, startKey);
    if (endKey != 0) snapToNode(destination, &state->end, endKey);
    state->side = 0;
    bool startOnNode = startKey != 0 && addNodePlace(state, 0, origin, startKey, state->end);
    if (startKey != 0 && !startOnNode) onCarRoad(state, origin, &state->start, startKey, 0);
    state->side = 1;
    bool endOnNode = endKey != 0 && addNodePlace(state, 1, destination, endKey, state->start);
    if (endKey != 0 && !endOnNode) onCarRoad(state, destination, &state->end, endKey, 1);
    if (haveOrigin && !startOnNode) {
        state->side = 0;
        // A destination on the same segment blocks the origin's end beyond it, and the reverse.
        if (haveDestination && !endOnNode && state->start.segment == state->end.segment) {
            otherOnSegment(origin, state->end);
            otherOnSegment(destination, state->start);
            addOneSegmentRoute(state, origin, destination);
        }
        addInitialNode(state, 0, origin, TOWARD_FIRST, state->end);
        addInitialNode(state, 0, origin, TOWARD_SECOND, state->end);
    }
    if (haveDestination && !endOnNode) {
        state->side = 1;
        addInitialNode(state, 1, destination, TOWARD_FIRST, state->start);
        addInitialNode(state, 1, destination, TOWARD_SECOND, state->start);
    }
    state->side = 0;
    int16_t status = 1;
    if (state->sets[RTSET_ORIGIN_OPEN] == 0 && state->sets[RTSET_ORIGIN_CLOSED] == 0) {
        rtsearchnode_freeAll();
        ENLOG_DEBUG(LOG_CH_ENGINE, "unable to setup initial start nodes");
        status = RTSTATUS_NO_START;
    } else if (state->sets[RTSET_DESTINATION_OPEN] == 0 && state->sets[RTSET_ORIGIN_CLOSED] == 0) {
        rtsearchnode_freeAll();
        ENLOG_DEBUG(LOG_CH_ENGINE, "unable to setup initial destination nodes");
        status = RTSTATUS_NOT_IN_JOURNEY;
    }
    result->status = status;
    return status;
}

namespace {

// The node where the road before reaches `came`, 0 if they do not meet.
uint32_t sharedNode(uint32_t before, const RoadSegment &came)
{
    RoadSegment b;
    if (!road_getSegment(&b, before)) return 0;
    if (b.end1 == came.end1 || b.end2 == came.end1) return came.end1;
    return b.end1 == came.end2 || b.end2 == came.end2 ? came.end2 : 0;
}

} // namespace

int rtpathcalc_placeAfter(const RoadLocation *stop, const RoutePath *before, RoadLocation *out)
{
    *out = *stop;
    const SegmentList *list = before->segments;
    if (before->status != RTSTATUS_DONE || list == nullptr || list->count == 0) return 0;
    Place p;
    std::memset(&p, 0, sizeof p);
    p.loc = stop;
    RoadSegment came;
    WorldPoint at;
    if (!road_getSegment(&p.segment, stop->segment) || !road_getSegment(&came, list->items[list->count - 1])) return 0;
    uint32_t l = stop->distToDestNode < 0 ? 0 : static_cast<uint32_t>(stop->distToDestNode);
    if (l > p.segment.length) l = p.segment.length;
    p.toFirst = stop->towardEnd ? p.segment.length - l : l;
    p.toSecond = p.segment.length - p.toFirst;
    uint32_t key = nodeOf(p, 1);
    if (key == 0) {
        // Between nodes, the car drives on along the road it came in by: a ban or an only-turn
        // begun before the stop holds at the node ahead.
        uint32_t entry = list->count > 1 ? sharedNode(list->items[list->count - 2], came) : 0;
        if (entry == 0 || came.address != stop->segment || stop->numberSet) return 0;
        out->towardEnd = entry == came.end1 ? 1 : 0;
        out->distToDestNode = static_cast<int32_t>(out->towardEnd ? p.toSecond : p.toFirst);
    } else {
        if ((came.end1 != key && came.end2 != key) || !road_getNodePosition(&at, key)) return 0;
        bool atSecond = came.end2 == key;
        out->segment = came.address;
        out->x = at.x;
        out->y = at.y;
        out->fraction = atSecond ? 256 : 0;
        out->towardEnd = atSecond ? 1 : 0;
        out->distToDestNode = 0;
        out->numberSet = 0;
    }
    out->arrived = 1;
    out->behindCount = 0;
    for (uint32_t i = list->count - 1; i > 0 && out->behindCount < RTLOCATION_BEHIND; --i)
        out->behind[out->behindCount++] = list->items[i - 1];
    return 1;
}

// Only the node ahead of the car continues its way in: the other end is reached by turning round.
int rtpathcalc_startHistory(const SearchState *state, const SearchNode *node, const uint32_t **segments)
{
    const RoadLocation &s = state->start;
    *segments = s.behind;
    if (node->parent != 0 || !s.arrived || s.behindCount == 0 || node->segment != s.segment ||
        node->key == RTSEARCHNODE_ONE_SEGMENT_KEY)
        return 0;
    RoadSegment own;
    if (!road_getSegment(&own, s.segment) || node->key != (s.towardEnd ? own.end2 : own.end1)) return 0;
    return s.behindCount > RTLOCATION_BEHIND ? RTLOCATION_BEHIND : s.behindCount;
}

uint32_t rtpathcalc_nearNode(const RoadSegment &s, uint32_t toFirst, uint32_t toSecond)
{
    bool first = toFirst <= RTPATHCALC_NODE_SNAP && s.end1 != 0, second = toSecond <= RTPATHCALC_NODE_SNAP && s.end2 != 0;
    // Junction nodes drawn a few metres apart: the place lies on the nearer, not on the first.
    if (first && second) return toFirst <= toSecond ? s.end1 : s.end2;
    return first ? s.end1 : (second ? s.end2 : 0);
}

void rtpathcalc_freeNodes() { rtsearchnode_freeAll(); }
const PathCalcStats *rtpathcalc_getStats() { return &g_stats; }

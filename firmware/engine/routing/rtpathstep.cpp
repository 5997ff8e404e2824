// One slice of the route search: thinning the network as it grows (minor roads, then network
// interconnects, then the move to the major network), joining a reroute's old path, and
// expanding the chosen nodes until the slice's iterations are spent or the search ends.
#include "engine/routing/rtpathcalc.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtpathinternal.h"

#include <cstring>

using namespace rtpath_internal;

namespace {

constexpr uint32_t THRESHOLD_STEP = 1000;
constexpr uint32_t THIN_MINOR = 10000, THIN_INTERCONNECT = 13000;
constexpr uint32_t THIN_MIN_NODES = 4;
constexpr uint32_t SWITCH_MIN_SEEDS = 3;
constexpr uint32_t REROUTE_RETRY = 2000;

enum class Outcome { Continue, Finish };

int roadClass(const RoadSegment &s)
{
    return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
}

// The twin on the major network of the first chain node that has one; 1 seeded, 0 none,
// -1 out of nodes.
int seedFrom(SearchState *state, int side, SearchNode *node)
{
    uint32_t *open = &state->levelSets[1][side == 0 ? RTSET_ORIGIN_OPEN : RTSET_DESTINATION_OPEN];
    for (SearchNode *c = node; c != nullptr; c = c->parent ? rtsearchnode_at(c->parent) : nullptr) {
        RoadNode road, twin;
        if (c->key == RTSEARCHNODE_ONE_SEGMENT_KEY || !road_getNode(&road, c->key)) continue;
        if (!(road.flags & FMT_NODE_TWIN) || (road.flags & FMT_NODE_SEGMENT_MASK) != 2 || road.twin == 0) continue;
        if (!road_getNode(&twin, road.twin) || (twin.flags & FMT_NODE_SEGMENT_MASK) < 2) return 0;
        int position = road.segments[0] == c->segment ? 0 : 1;
        if (road.flags & FMT_NODE_TWIN_SWAPPED) position = 1 - position;
        if (rtsearchnode_findState(*open, road.twin, twin.segments[position]) != nullptr) return 0;
        SearchNode *seed = newNode(state);
        if (seed == nullptr) return -1;
        *seed = *c;
        seed->left = seed->right = 0;
        seed->parent = rtsearchnode_link(c);
        seed->key = road.twin;
        seed->segment = twin.segments[position];
        rtsearchnode_setLevel(seed, 1);
        rtsearchnode_insert(open, seed);
        return 1;
    }
    return 0;
}

void switchToMajorNetwork(SearchState *state)
{
    sdebug_puts(0, "Attempting to switch search to layer 1");
    state->nodeThreshold += THRESHOLD_STEP;
    for (uint32_t &root : state->levelSets[1]) rtsearchnode_clearSet(&root);
    uint32_t seeded[2] = {0, 0};
    bool outOfNodes = false;
    for (int side = 0; side < 2 && !outOfNodes; ++side) {
        uint32_t levelZeroOpen = state->levelSets[0][side == 0 ? RTSET_ORIGIN_OPEN : RTSET_DESTINATION_OPEN];
        for (SearchNode *n = rtsearchnode_nextOfClass(levelZeroOpen, nullptr, state->maxClass); n != nullptr;
             n = rtsearchnode_nextOfClass(levelZeroOpen, n, state->maxClass)) {
            int r = seedFrom(state, side, n);
            if (r < 0) {
                outOfNodes = true;
                break;
            }
            seeded[side] += static_cast<uint32_t>(r);
        }
    }
    if (!outOfNodes && seeded[0] > SWITCH_MIN_SEEDS && seeded[1] > SWITCH_MIN_SEEDS) {
        state->maplevel = 1;
        state->sets = state->levelSets[1];
        state->nodeThreshold = RTPATHCALC_NEVER;
        state->maxClass = 7;
        rtmanoeuvrestore_clear(&state->pemQueue);
        rtexpansionhints_clear(&state->hintQueue);
        g_stats.levelSwitch = 1;
        sdebug_puts(0, "Successfully switched search to layer 1");
        return;
    }
    state->maplevel = 0;
    state->sets = state->levelSets[0];
}

bool bothOpenHold(SearchState *state, int maxClass)
{
    return rtsearchnode_countOfClass(*openSet(state, 0), maxClass) >= THIN_MIN_NODES &&
           rtsearchnode_countOfClass(*openSet(state, 1), maxClass) >= THIN_MIN_NODES;
}

void thinIfDue(SearchState *state)
{
    if (state->nodeThreshold == RTPATHCALC_NEVER || state->expanded[0] + state->expanded[1] < state->nodeThreshold)
        return;
    if (state->maplevel == 1) {
        state->nodeThreshold = RTPATHCALC_NEVER;
    } else if (state->maxClass == 7 || state->maxClass == 4) {
        bool minor = state->maxClass == 7;
        if (bothOpenHold(state, minor ? 4 : 2)) {
            state->maxClass = minor ? 4 : 2;
            state->nodeThreshold = minor ? THIN_MINOR : THIN_INTERCONNECT;
            ++g_stats.thinnings;
            sdebug_puts(0, minor ? "Now filtering out network minor roads"
                                 : "Now filtering out network interconnect roads");
        } else {
            state->nodeThreshold += THRESHOLD_STEP;
        }
    } else if (!state->met) {
        switchToMajorNetwork(state);
    } else {
        state->nodeThreshold = RTPATHCALC_NEVER;
    }
}

// A reroute that reaches its old path on the major network ends there.
bool tryJoinOldPath(SearchState *state)
{
    const RoutePath *old = state->oldPath;
    if (!state->reroute || state->maplevel != 1 || state->searchNodesUsed < state->reRouteSearchNodes || state->met ||
        old == nullptr || old->segments == nullptr || old->segments->count == 0)
        return false;
    SearchNode *bestParent = nullptr;
    int32_t bestIndex = 0;
    uint32_t open = *openSet(state, 0);
    for (SearchNode *n = rtsearchnode_next(open, nullptr); n != nullptr; n = rtsearchnode_next(open, n)) {
        if (n->parent == 0 || n->segment == 0) continue;
        SearchNode *parent = rtsearchnode_at(n->parent);
        if (parent->segment == 0) continue;
        int32_t i = path_findSegmentIndex(old, n->segment, 0, nullptr);
        if (i > 0 && old->segments->items[i - 1] == parent->segment && i > bestIndex) {
            WorldPoint at{0, 0};
            road_getNodePosition(&at, n->key);
            sdebug_printf(0, "REROUTE: Found a convergence point at lat=%d, long=%d", static_cast<int>(at.y),
                          static_cast<int>(at.x));
            bestIndex = i;
            bestParent = parent;
        }
    }
    if (bestParent == nullptr) {
        state->reRouteSearchNodes = state->searchNodesUsed + REROUTE_RETRY;
        return false;
    }
    if (buildReroutePath(state, bestParent, static_cast<uint32_t>(bestIndex))) g_stats.rerouteJoin = 1;
    return state->built != 0;
}

// Closes the side's open nodes that have left the roads their place lies on; whether any are left.
bool keepEndRoads(SearchState *state, int side)
{
    uint32_t *open = openSet(state, side), *closed = closedSet(state, side);
    for (SearchNode *n = rtsearchnode_next(*open, nullptr); n != nullptr;) {
        SearchNode *next = rtsearchnode_next(*open, n);
        if (!rtsearchnode_atEnd(n)) rtsearchnode_insert(closed, rtsearchnode_removeState(open, n->key, n->segment));
        n = next;
    }
    return *open != 0;
}

bool shouldStop(SearchState *state)
{
    if (state->searchNodesUsed >= state->nodeLimit) return true;
    for (int dry = 0; dry < 2; ++dry) {
        int other = 1 - dry;
        if (*openSet(state, dry) != 0 || state->expanded[other] <= state->expanded[dry] + RTPATHCALC_SIDE_LEAD) continue;
        // A dry search holds every node its place is reached from (or reaches) but over roads kept to a route's ends.
        if (!keepEndRoads(state, other)) return true;
    }
    return false;
}

// Whether a ring chose the side; otherwise the side behind in expansions takes its turn.
bool chooseSide(SearchState *state)
{
    uint32_t side = state->side;
    if (rtmanoeuvrestore_takeFrontSide(&state->pemQueue, &side) ||
        rtexpansionhints_takeFrontSide(&state->hintQueue, &side)) {
        state->side = static_cast<uint8_t>(side);
        return true;
    }
    if (state->expanded[state->side] > state->expanded[1 - state->side]) state->side = 1 - state->side;
    if (*openSet(state, state->side) == 0) state->side = 1 - state->side;
    return false;
}

// The segment by which the front pending manoeuvre's node was reached: the one its record
// names before (origin) or after (destination) the segment to take next.
bool pemSegment(SearchState *state, int side, uint32_t *segment)
{
    RoadManoeuvre record;
    uint32_t index;
    if (!rtmanoeuvrestore_getFrontRecord(&state->pemQueue, &record) ||
        !rtmanoeuvrestore_getFrontIndex(&state->pemQueue, &index))
        return false;
    uint32_t at = side == 0 ? index - 1 : index + 1;
    if ((side == 0 && index == 0) || at >= (record.head & 0x0Fu)) return false;
    *segment = record.segments[at];
    return true;
}

// The node to expand next, moved to the closed set; null when there is none.
SearchNode *pickNode(SearchState *state)
{
    int side = state->side;
    uint32_t *open = openSet(state, side), *closed = closedSet(state, side);
    uint32_t key, segment;
    if (rtmanoeuvrestore_getFrontNode(&state->pemQueue, &key) && pemSegment(state, side, &segment)) {
        SearchNode *n = rtsearchnode_removeState(open, key, segment);
        if (n != nullptr) return rtsearchnode_insert(closed, n);
        if ((n = rtsearchnode_findState(*closed, key, segment)) != nullptr) return n;
        ENLOG_ERROR(LOG_CH_ENGINE, "Could not find PEM node!");
        rtmanoeuvrestore_clear(&state->pemQueue);
    } else if (rtexpansionhints_getFrontNode(&state->hintQueue, &key)) {
        SearchNode *n = rtsearchnode_remove(open, key);
        if (n != nullptr) return rtsearchnode_insert(closed, n);
        ENLOG_WARN(LOG_CH_ENGINE, "Could not find hinted node!");
        rtexpansionhints_clear(&state->hintQueue);
    }
    SearchNode *n = rtsearchnode_findLowestCost(*open);
    if (n == nullptr) return nullptr;
    rtsearchnode_removeState(open, n->key, n->segment);
    return rtsearchnode_insert(closed, n);
}

void afterDrop(SearchState *state)
{
    HintQueue &hints = state->hintQueue;
    if (!rtexpansionhints_isLocked(&hints)) return;
    rtexpansionhints_popFront(&hints);
    if (rtexpansionhints_isEmpty(&hints)) rtexpansionhints_unlock(&hints);
}

// Whether the turns near the car weigh its speed: a moving car, and turns that cost anything.
bool weighsSpeed(const SearchState *state)
{
    return state->speed > 0 && rtexpansionchecks_speedWeight(static_cast<uint32_t>(state->speed)) > 0 &&
           state->result->options.bytes[RTOPT_DISTANCE_WEIGHT] != 255;
}

// What the destination chain's turns near a moving car cost more than its search weighed them.
uint32_t speedCostOnward(const SearchState *state, const SearchNode *origin, const SearchNode *destination)
{
    if (!weighsSpeed(state) || destination->parent == 0) return 0;
    RtSpeedNear near{0, 0};
    // Past a start on a node the route comes to the origin search's first nodes.
    if (origin != state->places[0].node) {
        RoadSegment s;
        near = rtexpansion_speedNear(state, origin);
        if (near.segments < 0 || !road_getSegment(&s, destination->segment)) return 0;
        near.metres += s.length;
        ++near.segments;
    }
    return rtexpansion_speedCostOnward(state, near, destination);
}

// Weighs every meeting of the node with the other search's nodes of its road node (one for each
// segment they were reached by), keeping the best. The node is expanded all the same: a turn
// there that the meeting's route does not take may lead to a cheaper one met further on.
void meets(SearchState *state, SearchNode *node)
{
    int side = state->side;
    uint32_t root = *closedSet(state, 1 - side);
    for (SearchNode *other = rtsearchnode_firstAt(root, node->key); other != nullptr && other->key == node->key;
         other = rtsearchnode_next(root, other)) {
        SearchNode *origin = side == 0 ? node : other, *destination = side == 0 ? other : node;
        uint32_t cost = 0;
        int atPlace = placeMeeting(state, origin, destination, &cost);
        if (atPlace == 0) continue;
        if (atPlace < 0) {
            ConvergencePoint cp;
            rtconvergencept_init(&cp, &state->result->options, node, other, side == 0);
            cp.state = state;
            if (!rtconvergencept_evaluate(&cp)) continue;
            cost = rtconvergencept_getCost(&cp);
        }
        cost = addSaturated(cost, speedCostOnward(state, origin, destination));
        if (!state->met) {
            state->nodeLimit = rtpathcalc_nodeLimitAfterMeeting(state->searchNodesUsed);
            sdebug_puts(0, "Searches have started to converge");
        }
        state->met = 1;
        if (cost < state->bestCost) {
            state->bestCost = cost;
            state->bestOrigin = origin;
            state->bestDestination = destination;
        }
    }
}

} // namespace

int rtpath_internal::placeMeeting(const SearchState *state, const SearchNode *origin, const SearchNode *destination,
                                  uint32_t *cost)
{
    int side = state->places[0].node == origin ? 0 : (state->places[1].node == destination ? 1 : -1);
    if (side < 0) return -1;
    const NodePlace &place = state->places[side], &far = state->places[1 - side];
    const SearchNode *other = side == 0 ? destination : origin;
    // The route begins or ends here: no turn, and only by a road the place may take, or by the
    // other place's own segment, which its own rules admitted.
    bool allowed = other->parent == 0 && far.key == 0 && other != far.node;
    for (int i = 0; i < place.exitCount && !allowed; ++i) allowed = place.exits[i] == other->segment;
    if (!allowed || origin->key != destination->key) return 0;
    *cost = addSaturated(addSaturated(rtsearchnode_getG(origin), rtsearchnode_getG(destination)),
                         placeReverseCost(place, side, other->segment));
    RoadSegment taken;
    if (!road_getSegment(&taken, other->segment)) return 1;
    // Leaving a place on a node by a ferry boards it there.
    if (side == 0 && road_getSegmentForm(taken.attributes) == 3)
        *cost = addSaturated(*cost, rttravelcosts_getFerryPenalty());
    // A place amid tracks only meets a track as a track would.
    bool track = roadClass(taken) == 7, roads = rtsearchnode_onRoads(other);
    uint32_t back = side == 0 ? rtpathcalc_passageBack(!place.onRoads, place.onRoads, track, roads)
                              : rtpathcalc_passageBack(track, roads, !place.onRoads, place.onRoads);
    *cost = *cost > back ? *cost - back : 0;
    return 1;
}

namespace {

// The far node of an allowed candidate reached more cheaply, or new; false when the pool
// ran out.
bool apply(SearchState *state, Expansion *exp)
{
    SearchNode *from = exp->set->node;
    uint32_t key = exp->segment.end1 == from->key ? exp->segment.end2 : exp->segment.end1;
    uint32_t g = addSaturated(rtsearchnode_getG(from), rtexpansion_costValue(&exp->cost));
    if (g > RTSEARCHNODE_MAX_G) g = RTSEARCHNODE_MAX_G;
    uint64_t f = uint64_t(g) + exp->heuristic;
    int side = state->side;
    uint32_t *open = openSet(state, side), *closed = closedSet(state, side);
    uint32_t segment = exp->segment.address;
    SearchNode *node = rtsearchnode_findState(*closed, key, segment);
    if (node != nullptr) {
        if (f >= rtsearchnode_getF(node)) return true;
        rtsearchnode_removeState(closed, key, segment);
        rtsearchnode_insert(open, node);
    } else if ((node = rtsearchnode_findState(*open, key, segment)) != nullptr) {
        if (f >= rtsearchnode_getF(node)) return true;
    } else {
        node = newNode(state);
        if (node == nullptr) return false;
        std::memset(node, 0, sizeof *node);
        node->key = key;
        node->segment = segment;
        rtsearchnode_insert(open, node);
    }
    node->parent = rtsearchnode_link(from);
    rtsearchnode_setG(node, g);
    rtsearchnode_setF(node, f);
    rtsearchnode_setClass(node, roadClass(exp->segment));
    node->word2 = (node->word2 & ~0xFu) | (static_cast<uint32_t>(state->maplevel) & 3) | (exp->avoidHit ? 4u : 0u) |
                  (road_getSegmentForm(exp->segment.attributes) == 3 ? 8u : 0u);
    rtsearchnode_setTurnType(node, exp->turnType);
    rtsearchnode_setOnRoads(node, rtsearchnode_onRoads(from) || roadClass(exp->segment) != 7);
    rtsearchnode_setAtEnd(node, rtsearchnode_atEnd(from) && rtpathcalc_keptToEnds(exp->segment, state->result->options));
    return true;
}

// Expands a node; false when node creation failed.
bool expand(SearchState *state, SearchNode *node)
{
    ExpansionSet set;
    if (!rtexpansion_beginSet(&set, state, node)) {
        rtexpansion_endSet(&set);
        return true;
    }
    const RoadLocation &target = state->side == 0 ? state->end : state->start;
    bool created = true;
    int candidates = rtexpansion_getCandidateCount(&set);
    for (int j = 0; j < candidates && created; ++j) {
        Expansion exp;
        if (takeCandidate(&set, j, &exp, target)) created = apply(state, &exp);
        rtexpansion_endCandidate(&exp);
    }
    rtexpansion_endSet(&set);
    return created;
}

// A node's cost with an estimate that never overstates the way on: the cheapest road straight
// there, less a little for the latitude band's rounding. The search's own estimate assumes slower
// roads, so its f may overstate a route through the node.
uint32_t lowerBound(const SearchNode *node)
{
    uint32_t g = rtsearchnode_getG(node), f = rtsearchnode_getF(node), factor = rttravelcosts_getHeuristicFactor();
    uint64_t h = f > g ? f - g : 0;
    if (factor > 0) h = h * rttravelcosts_getCheapestFactor() / factor;
    uint64_t bound = g + h - h / 64;
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bound);
}

struct BoundScan {
    uint32_t best;
    bool below;
};

int boundBelow(SearchNode *node, void *context)
{
    BoundScan *scan = static_cast<BoundScan *>(context);
    if (lowerBound(node) < scan->best) scan->below = true;
    return scan->below ? 0 : 1;
}

// Whether no node still open on the side, nor the one just picked, may lead to a route cheaper
// than the best meeting.
bool beyondBest(SearchState *state, const SearchNode *picked)
{
    uint32_t best = state->bestCost;
    if (rtsearchnode_getF(picked) < best || lowerBound(picked) < best) return false;
    BoundScan scan{best, false};
    rtsearchnode_walk(*openSet(state, state->side), boundBelow, &scan);
    return !scan.below;
}

// Whether a side's search drives every route to the other place, so that its end alone proves the
// best meeting: the origin search never enters a road kept to a route's ends (no entry, a toll,
// unsealed road or ferry the options avoid, a road the driver banned), so toward a destination on
// one it proves nothing (it stopped where such roads began, while the destination search had yet
// to come out there); nor the destination search from a start on one, which it never reaches.
// Else both sides must have nothing open below the best meeting.
bool endProvesAlone(const SearchState *state, int side)
{
    RoadSegment other;
    if (!road_getSegment(&other, side == 0 ? state->end.segment : state->start.segment)) return true;
    return !rtpathcalc_keptToEnds(other, state->result->options);
}

bool otherSideBeyondBest(SearchState *state)
{
    BoundScan scan{state->bestCost, false};
    rtsearchnode_walk(*openSet(state, 1 - state->side), boundBelow, &scan);
    return !scan.below;
}

// A node whose cost with the estimate that never overstates is already the best meeting's
// can lead to no cheaper route (on a track, less what a meeting may give back of its passage).
bool cannotBeatBest(const SearchState *state, const SearchNode *node)
{
    if (!state->met) return false;
    uint64_t enough = uint64_t(state->bestCost) + (rtsearchnode_getClass(node) == 7 ? RTPATHCALC_TRACK_PASSAGE : 0);
    return lowerBound(node) >= enough;
}

// Once met, the search ends when one side has nothing open below the best meeting; expanding
// both sides meanwhile only doubles the work, so the origin search is carried on alone. Not the
// destination search: its cost onward from a node may stand above the route's through it (seen
// on the demo card), so its end would not prove the best meeting. Nor the origin search toward
// a place on a track (it pays a passage for the last run of tracks that the meeting gives back),
// on a node, or on a road kept to a route's ends (no entry, or a toll, unsealed road or ferry the
// options avoid, or banned: such a road is entered only by the destination search); nor while
// its turns near a moving car weigh the car's speed: the cheapest way there may then pass a
// junction twice, round a block rather than turn sharply at once, which one search node per road
// node and way in cannot hold, but the destination search's chain can (seen on the Krems
// extract).
void keepToOrigin(SearchState *state)
{
    RoadSegment end;
    if (*openSet(state, 0) == 0 || weighsSpeed(state) || state->places[1].key != 0 ||
        !road_getSegment(&end, state->end.segment) || roadClass(end) == 7 ||
        rtpathcalc_keptToEnds(end, state->result->options))
        return;
    state->side = 0;
}

struct PassageScan {
    uint32_t below;
    bool found;
};

int holdsDearTrack(SearchNode *node, void *context)
{
    PassageScan *scan = static_cast<PassageScan *>(context);
    if (rtsearchnode_getClass(node) == 7 && rtsearchnode_getF(node) < scan->below) scan->found = true;
    return scan->found ? 0 : 1;
}

// Whether an open node of the side lies on a run of tracks whose passage a meeting may give
// back (`rtpathcalc_passageBack`): its f may overstate the route through it by that much.
bool passageMayComeBack(SearchState *state, int side)
{
    PassageScan scan{state->bestCost + RTPATHCALC_TRACK_PASSAGE, false};
    rtsearchnode_walk(*openSet(state, side), holdsDearTrack, &scan);
    return scan.found;
}

uint32_t openCount(uint32_t root) { return root ? rtsearchnode_countOfClass(root, 7) : 0; }

void sampleOpen(SearchState *state)
{
    uint32_t open = openCount(*openSet(state, 0)) + openCount(*openSet(state, 1));
    if (open > g_stats.peakOpen) g_stats.peakOpen = open;
}

} // namespace

bool rtpath_internal::takeCandidate(ExpansionSet *set, int j, Expansion *exp, const RoadLocation &target)
{
    if (!rtexpansion_beginCandidate(set, j, exp) || !rtpathcalc_checkExpansion(exp) || !rtexpansion_unpackFarNode(exp))
        return false;
    exp->heuristic = rtexpansion_heuristicDistance(exp->farNode.position, {target.x, target.y});
    uint64_t own = uint64_t(rttravelcosts_getSegmentFactor(exp->segment.attributes)) * exp->segment.length / 256;
    exp->cost.distCost = addSaturated(exp->cost.distCost, static_cast<uint32_t>(own));
    return true;
}

int rtpathcalc_step(SearchState *state, uint32_t iterations)
{
    RoutePath *result = state->result;
    if (result->status < 1 || result->status > 254) return result->status;
    ++g_stats.slices;
    thinIfDue(state);
    if (tryJoinOldPath(state)) return finish(state);
    for (uint32_t done = 0; done < iterations;) {
        if (shouldStop(state)) return finish(state);
        if (!chooseSide(state) && state->met) keepToOrigin(state);
        SearchNode *node = pickNode(state);
        if (node == nullptr) return finish(state);
        ++state->expanded[state->side];
        bool pem = rtmanoeuvrestore_getCount(&state->pemQueue) > 0;
        uint32_t f = rtsearchnode_getF(node);
        if (!pem && (rtsearchnode_getClass(node) > state->maxClass || f >= state->bestCost + state->bestCost / 4)) {
            afterDrop(state);
            continue;
        }
        // Nothing still open on this side can lead to a cheaper route than the best meeting.
        bool beyond = !pem && state->met && beyondBest(state, node) &&
                      (endProvesAlone(state, state->side) || otherSideBeyondBest(state));
        if (beyond && !passageMayComeBack(state, state->side)) return finish(state);
        if (!pem && cannotBeatBest(state, node)) {
            afterDrop(state);
            continue;
        }
        meets(state, node);
        if (!expand(state, node)) return finish(state);
        ++done;
    }
    sampleOpen(state);
    uint32_t limit = state->met ? state->nodeLimit : rtsearchnode_getMaximum();
    uint64_t progress = limit ? uint64_t(state->searchNodesUsed) * 254 / limit : 254;
    result->status = static_cast<int16_t>(progress < 1 ? 1 : (progress > 254 ? 254 : progress));
    return result->status;
}

int rtpath_internal::finish(SearchState *state)
{
    RoutePath *result = state->result;
    sampleOpen(state);
    g_stats.allocated = rtsearchnode_getAllocated();
    int16_t status;
    if (state->built) status = RTSTATUS_DONE;
    else if (state->met) status = buildFullPath(state) ? RTSTATUS_DONE : RTSTATUS_FAILED;
    else status = rtsearchnode_isExhausted() ? RTSTATUS_NO_MEMORY : RTSTATUS_NO_ROUTE;
    result->searchNodesUsed = state->searchNodesUsed;
    // A failed build must not leave half a route for its leg to take over.
    if (status != RTSTATUS_DONE) result->segments->count = result->sortedIndex->count = 0;
    rtsearchnode_freeAll();
    state->bestOrigin = state->bestDestination = nullptr;
    for (uint32_t &root : state->levelSets[0]) rtsearchnode_clearSet(&root);
    for (uint32_t &root : state->levelSets[1]) rtsearchnode_clearSet(&root);
    result->status = status;
    sdebug_printf(0, "Returning the best result found so far which is %d", static_cast<int>(status));
    return status;
}

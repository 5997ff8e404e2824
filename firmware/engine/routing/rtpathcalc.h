// The route search of one journey leg: a search forward from the start and one backward from
// the destination, best-first on cost plus estimate, until they meet; the checks each
// candidate segment passes; and the meeting points that may join the two searches.
#pragma once

#include "engine/mapdata/enformat.h"
#include "engine/routing/rtexpansion.h"

constexpr uint32_t RTPATHCALC_NO_COST = 268435455;
constexpr uint32_t RTPATHCALC_NEVER = 0xFFFFFFFF;
constexpr uint32_t RTPATHCALC_FIRST_THRESHOLD = 7000;
constexpr uint32_t RTPATHCALC_REROUTE_NODES = 14000;
constexpr uint32_t RTPATHCALC_ONE_SEGMENT_LIMIT = 5000;
constexpr uint32_t RTPATHCALC_SIDE_LEAD = 2500;
constexpr uint32_t RTPATHCALC_UTURN_LENGTH = 25; // metres of a median gap
constexpr uint32_t RTPATHCALC_NODE_SNAP = 5;     // metres within which a location lies on a road node
// A run of class-7 roads (tracks) with other roads before and after it: the way round may be that
// much longer (about 100 km of ordinary road) before the route takes it. Each search pays it
// where a run begins beside a road (the origin entering it, the destination search leaving it
// backward), and the meeting gives back what the route does not owe: tracks the route starts or
// ends on cost nothing more.
constexpr uint32_t RTPATHCALC_TRACK_PASSAGE = 100000;
inline int rtpathcalc_roadClass(const RoadSegment &s)
{
    return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
}

// Statistics of the last search, for the route tool and the benchmark.
struct PathCalcStats {
    uint32_t slices;
    uint32_t thinnings;  // steps of the road-class filter
    uint8_t levelSwitch; // 1 once the search moved to the major network
    uint8_t rerouteJoin; // 1 when a reroute joined its old path
    uint32_t peakOpen;   // the largest sum of the two open sets, sampled once per slice
    uint32_t allocated;  // search nodes the pool held in map-cache chunks at the end
};

int rtpathcalc_start(SearchState *state, const RouteOptions *opts, const RoadLocation *start, const RoadLocation *end,
                     int32_t speed, RoutePath *result, RoutePath *oldPath);
int rtpathcalc_step(SearchState *state, uint32_t iterations);
void rtpathcalc_freeNodes();
// The road node a place on `s`, `toFirst` and `toSecond` metres from its ends, lies on: the
// nearer end within `RTPATHCALC_NODE_SNAP` metres, else 0.
uint32_t rtpathcalc_nearNode(const RoadSegment &s, uint32_t toFirst, uint32_t toSecond);
// Where the next leg starts when the leg `before` ended at `stop` on a road node: at the node on
// the road the route came in by, heading into it, with no heading of its own (a stop may be
// left either way along that road). A stop between nodes with no heading of its own, on the
// road the leg came in by, heads on the way the leg drove it. Either way the place keeps the
// leg's segments before as its way in. 1 when so, 0 with `out` = `stop` otherwise.
int rtpathcalc_placeAfter(const RoadLocation *stop, const RoutePath *before, RoadLocation *out);
const PathCalcStats *rtpathcalc_getStats();
// The way in of the start (`behind`, the latest first) that continues an origin chain whose
// initial node is `node`: its length, 0 when the chain begins there. Manoeuvre checks read it
// as the segments before that node's.
int rtpathcalc_startHistory(const SearchState *state, const SearchNode *node, const uint32_t **segments);

// Checks and costs one candidate: 1 allowed, 0 refused.
int rtpathcalc_checkExpansion(Expansion *exp);
// Whether the checks let a route take the segment only next to one of its own kind (a closed or
// private road, a type-3 ban, a toll, unsealed or ferry road the options avoid): it may only
// begin or end a route's way.
bool rtpathcalc_keptToEnds(const RoadSegment &s, const RouteOptions &opts);
// The first meeting's node limit: max(5000, used / 8 + used / 16) more nodes.
uint32_t rtpathcalc_nodeLimitAfterMeeting(uint32_t used);
// The cost of a location's reverse heading (0 without a fixed direction).
uint32_t rtpathcalc_reverseHeadingCost(const RoadLocation *location, const RoadSegment *segment,
                                       const RouteOptions *opts, uint32_t weight);

// Whether the search's start, a car that came along its segment to the node `key` ahead, may
// turn round there under the node's manoeuvres from its way in: 1 allowed.
int rtexpansionchecks_mayTurnBack(SearchState *state, uint32_t key);

struct ConvergencePoint {
    SearchNode *origin, *destination;
    RoadSegment originSegment, destinationSegment;
    RoadNode node;
    int turnType;
    const RouteOptions *options;
    uint32_t total;
    uint8_t allowed;
    const SearchState *state; // the search, for the way in to its start; null: none
};

void rtconvergencept_init(ConvergencePoint *cp, const RouteOptions *opts, SearchNode *node, SearchNode *otherNode,
                          int nodeIsOrigin);
int rtconvergencept_evaluate(ConvergencePoint *cp);
// What a meeting gives back of the passages the two searches paid: the segments each side ends on
// at the meeting node in travel order, a track or not, and whether roads lie behind each on its
// side (a place on a node: its own roads).
uint32_t rtpathcalc_passageBack(bool trackBefore, bool roadsBefore, bool trackAfter, bool roadsAfter);
uint32_t rtconvergencept_getCost(const ConvergencePoint *cp);

// Shared by the candidate checks and the meeting points: 1 when the named turn is a U-turn
// through a median gap of a dual carriageway, with the penalty it costs in `penalty`.
int rtexpansionchecks_isMedianUturn(const RoadSegment *candidate, const RoadSegment *back, const SearchNode *node,
                                    int turnType, uint32_t *penalty, const RouteOptions *opts, int rightHand);

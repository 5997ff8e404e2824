// The search's cost model: what driving a segment costs by road form, class, urban, roundabout
// and one-way attributes and the route options; the straight-line estimate; which kind of turn
// two headings make and what it costs.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/mapdata/worldpoint.h"
#include "engine/routing/rtroute.h"

constexpr int RTCOSTS_FORMS = 4; // ordinary, unsealed, motorway, ferry
constexpr int RTCOSTS_CLASSES = 8;

enum TurnType : int {
    TURN_NONE,
    TURN_SLIGHTLEFT,
    TURN_LEFT,
    TURN_DEAD_LEFT,
    TURN_SHARPLEFT,
    TURN_SLIGHTRIGHT,
    TURN_RIGHT,
    TURN_DEAD_RIGHT,
    TURN_SHARPRIGHT,
    TURN_UTURN,
    TURN_REVERSE_HEADING,
    TURN_ROUNDABOUT,
    TURN_CHEAP,
    TURN_TYPES
};

// Speeds per class: ordinary, unsealed, motorway, ferry; ferry boarding penalties; then the
// one-way, roundabout, urban and heuristic percentages.
struct TravelCostParameters {
    uint32_t speed[RTCOSTS_FORMS][RTCOSTS_CLASSES];
    uint32_t ferryPenalty[RTCOSTS_CLASSES];
    uint32_t oneWayPercent, roundaboutPercent, urbanPercent, heuristicPercent;
};

void rttravelcosts_setDefaults();
void rttravelcosts_setParameters(const TravelCostParameters *parameters);
int rttravelcosts_compute(const RouteOptions *options);
uint32_t rttravelcosts_getSegmentFactor(uint32_t attributes);
// Seconds to drive `metres` of a segment at the engine's default options (turns left out): the
// journey times the driver sees follow the speeds the time-mode search prefers.
uint32_t rttravelcosts_getDrivingSeconds(uint32_t metres, uint32_t attributes);
uint32_t rttravelcosts_getFerryPenalty();
uint32_t rttravelcosts_getHeuristicFactor();
// The cost factor of the cheapest road under the options: the estimate's factor without what it
// adds for one-ways and its percentage, so that a distance times it never overstates a route.
uint32_t rttravelcosts_getCheapestFactor();
uint32_t rtexpansion_heuristicDistance(WorldPoint a, WorldPoint b);

void rtturncosts_setTables(int rightHand, uint32_t weight);
uint32_t rtturncosts_getCost(int type);
const char *rtturncosts_getTypeName(int type);
// `in` points back along the road arrived on, `out` along the road taken.
int rtturncosts_getTurnType(WorldPoint in, WorldPoint out);
uint32_t rtturncosts_getInitialTurnCost(int type, const RouteOptions *options, const RoadSegment *arrival,
                                        const RoadSegment *departure);
uint32_t rtexpansionchecks_speedWeight(uint32_t speed);

// Seconds a car loses at `node` between two segments decoded at it, beside their driving
// seconds: the turn by its kind, straight on across a road as important as its own, entering
// a roundabout, and the node's traffic signals or stop sign (tools/osmimport/README.md).
uint32_t rtturncosts_getJunctionSeconds(const RoadSegment *arrival, const RoadSegment *departure,
                                        const RoadNode *node, uint32_t key);

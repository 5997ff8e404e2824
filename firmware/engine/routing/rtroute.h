// The records that carry a route through the routing engine and out to guidance and the
// display: the itinerary of destinations, the calculated legs with their paths, the shapes of
// partly driven segments and the nine route option bytes.
#pragma once

#include "engine/mapdata/worldpoint.h"
#include "engine/routing/rtlocation.h"
#include "engine/routing/rtsegmentlist.h"

#include <cstdint>

constexpr int RTROUTE_MAX_LEGS = 16;
constexpr int RTROUTE_MAX_DESTINATIONS = 16;
constexpr int RTROUTE_SHAPE_POINTS = 17;
constexpr int RTROUTE_OPTION_BYTES = 9;

// Status of a path and of a leg.
constexpr int16_t RTSTATUS_DONE = 255;
constexpr int16_t RTSTATUS_TO_CALCULATE = 0;
constexpr int16_t RTSTATUS_FAILED = -1;
constexpr int16_t RTSTATUS_NO_START = -3;
constexpr int16_t RTSTATUS_NOT_IN_JOURNEY = -4;
constexpr int16_t RTSTATUS_NO_ROUTE = -5;
constexpr int16_t RTSTATUS_NO_MEMORY = -6;
constexpr int16_t RTSTATUS_NEVER = -8;

// What each option byte means.
enum RouteOptionByte : int {
    RTOPT_DISTANCE_WEIGHT = 0, // 0 travel time .. 255 distance
    RTOPT_MOTORWAY_USE = 1,
    RTOPT_UNSEALED_SPEED = 2,
    RTOPT_URBAN_AVOIDANCE = 3,
    RTOPT_FERRY_USE = 4,
    RTOPT_AVOID_TOLLS = 5,
    RTOPT_AVOID_UNSEALED = 6,
    RTOPT_AVOID_FERRIES = 7,
    RTOPT_UTURN_ALLOWANCE = 8,
};

struct RouteOptions {
    uint8_t bytes[RTROUTE_OPTION_BYTES];
};

// Points of one segment or part of one, in the stated order.
struct SegmentShape {
    uint32_t count; // 2..17
    WorldPoint points[RTROUTE_SHAPE_POINTS];
    uint8_t reversed; // 1: from the segment's second node to its first
};

// Flags of the first and last segment of a path.
enum RouteEndFlag : int {
    RTFLAG_AVOID_AREA = 0,
    RTFLAG_TOLL = 1,
    RTFLAG_UNSEALED = 2,
    RTFLAG_FERRY = 3,
    RTFLAG_CLOSED = 4,
    RTFLAG_COUNT = 5,
};

struct RoutePath {
    uint32_t id; // 0xFFFFFFFF after a reset
    int16_t status;
    SegmentList *segments;    // travel order
    SegmentList *sortedIndex; // positions into `segments`, by id
    SegmentShape startShape;
    SegmentShape endShape;
    RouteOptions options;
    uint32_t cost;
    uint32_t searchNodesUsed;
    uint8_t rerouted;
    uint8_t reusedOldPath;
    uint8_t startFlags[RTFLAG_COUNT];
    uint8_t endFlags[RTFLAG_COUNT];
};

struct Itinerary {
    uint32_t current;
    uint32_t count;
    RoadLocation destinations[RTROUTE_MAX_DESTINATIONS];
};

struct JourneyLeg {
    RoadLocation start;
    RoadLocation end;
    int16_t status;
    RoutePath path;
};

struct Journey {
    SegmentListStore *storeA; // segments of every path
    SegmentListStore *storeB; // their sorted indexes
    int16_t status;
    uint32_t currentLeg;
    uint32_t legCount;
    JourneyLeg legs[RTROUTE_MAX_LEGS];
    RoutePath result; // the working path of the leg being calculated
};

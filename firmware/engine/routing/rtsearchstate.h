// The state of one leg's bidirectional search: the two searches' node sets per network level,
// the best meeting point, thinning thresholds, the override rings and the leg's locations.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtqueues.h"
#include "engine/routing/rtroute.h"
#include "engine/routing/rtsearchnode.h"

// A start or destination lying on a road node (within a few metres) is that node: the route
// leaves or reaches it over the roads its options and access rules allow there, and over no
// other, whichever of them the locator handed over.
struct NodePlace {
    uint32_t key;                      // the road node; 0 when the place lies along its segment
    SearchNode *node;                  // in its side's closed set, where the other search meets it
    uint32_t exits[ROAD_MAX_SEGMENTS]; // the segments it may be left (or reached) by
    int exitCount;
    uint32_t segment;     // the place's own segment
    uint8_t towardNode;   // its direction of travel along that segment runs into the node
    uint32_t reverseCost; // of its direction, 0 when it has none
    uint8_t onRoads;      // a road it may take is of class 0-6
};

enum SearchSet : int {
    RTSET_ORIGIN_OPEN,
    RTSET_ORIGIN_CLOSED,
    RTSET_DESTINATION_OPEN,
    RTSET_DESTINATION_CLOSED,
    RTSET_COUNT
};

struct SearchState {
    uint8_t side; // 0 origin search, 1 destination search
    SearchNode *bestOrigin, *bestDestination;
    uint32_t expanded[2];
    uint32_t bestCost;
    uint8_t met;
    uint32_t reRouteSearchNodes;
    int8_t maxClass;
    uint32_t nodeThreshold;
    uint32_t nodeLimit;
    uint32_t searchNodesUsed;
    uint8_t maplevel;
    uint32_t *sets; // the four roots of the current level
    uint8_t built;
    PemQueue pemQueue;
    HintQueue hintQueue;
    uint32_t levelSets[2][RTSET_COUNT];
    RoadLocation start, end;
    RoutePath *oldPath;
    RoutePath *result;
    uint8_t reroute;
    int32_t speed;       // m/s; 0 for legs that do not start at the vehicle
    NodePlace places[2]; // of the start and the destination
};

// The state of one leg's bidirectional search: the two searches' node sets per network level,
// the best meeting point, thinning thresholds, the override rings and the leg's locations.
#pragma once

#include "engine/routing/rtqueues.h"
#include "engine/routing/rtroute.h"
#include "engine/routing/rtsearchnode.h"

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
    int32_t speed; // m/s; 0 for legs that do not start at the vehicle
    // A start or destination without a direction lying on a road node: that node's key (the
    // route may leave or reach it over any of its segments), else 0.
    uint32_t startNode, endNode;
};

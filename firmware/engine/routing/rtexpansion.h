// Expanding one search node: the road node it reached, decoded once, and each candidate
// segment leaving it; the parts many candidates do not need (back segment and heading, turn
// tables, manoeuvres, far node) are decoded on first use.
#pragma once

#include "engine/routing/rtsearchstate.h"

constexpr int RTEXPANSION_MAX_MANOEUVRES = 15;

enum ExpansionUnpacked : uint32_t {
    RTUNPACK_NODE_SECTOR_LOCKED = 0x01,
    RTUNPACK_BACK_SECTOR_KNOWN = 0x02,
    RTUNPACK_BACK_SECTOR_LOCKED = 0x04,
    RTUNPACK_BACK_SEGMENT = 0x10,
    RTUNPACK_BACK_HEADING = 0x20,
    RTUNPACK_MANOEUVRES = 0x40,
    RTUNPACK_TURN_COSTS = 0x80,
};

struct CostAccumulator {
    uint32_t turnCost, turnMul, turnShift;
    uint32_t distCost, distMul, distShift;
};

struct ExpansionSet {
    SearchState *state;
    SearchNode *node;
    uint8_t *sector;
    RoadNode road;
    uint32_t unpacked;
    RoadSegment backSegment;
    WorldPoint backHeading;
    RoadManoeuvre manoeuvres[RTEXPANSION_MAX_MANOEUVRES];
    int manoeuvreCount;
    uint8_t *backSector; // when it is not the node's sector
    uint8_t pemPending; // the queue's front entries this expansion follows (all for this node)
    // The node is where a start or destination lies: no route came by any of its segments, so
    // every one of them is a candidate, checked as after an ordinary open road, with no turn
    // and no manoeuvre record binding it.
    uint8_t atPlace; // 1 a place on a node, 2 one on a road closed only to through traffic
};

struct Expansion {
    ExpansionSet *set;
    uint8_t *sector;
    RoadSegment segment;
    RoadNode farNode;
    CostAccumulator cost;
    uint32_t heuristic;
    uint8_t avoidHit;
    int turnType;
    uint8_t sectorLocked; // the candidate's sector is locked apart from the node's
    uint8_t farNodeDecoded;
};

void rtexpansion_resetCost(CostAccumulator *cost);
// Saturates at 2^32 - 1; a shift of 32 or more gives 0 for its part.
uint32_t rtexpansion_costValue(const CostAccumulator *cost);
void rtexpansion_mergeCost(CostAccumulator *into, const CostAccumulator *other);

int rtexpansion_beginSet(ExpansionSet *set, SearchState *state, SearchNode *node);
int rtexpansion_getCandidateCount(const ExpansionSet *set);
int rtexpansion_beginCandidate(ExpansionSet *set, int j, Expansion *exp);
int rtexpansion_unpackBackSegment(ExpansionSet *set);
int rtexpansion_calcBackHeading(ExpansionSet *set);
int rtexpansion_setupTurnCosts(ExpansionSet *set);
int rtexpansion_unpackManoeuvres(ExpansionSet *set);
int rtexpansion_unpackFarNode(Expansion *exp);
void rtexpansion_endCandidate(Expansion *exp);
void rtexpansion_endSet(ExpansionSet *set);
// The blend toward the fast turn tables near a moving vehicle (0 on the destination search).
uint32_t rtexpansion_speedWeightAt(const SearchState *state, const SearchNode *node);
// How far a route has come from the origin's initial node to a node of the origin search: metres
// and roads (`segments` -1 once beyond where the car's speed weighs its turns).
struct RtSpeedNear {
    uint32_t metres;
    int segments;
};
RtSpeedNear rtexpansion_speedNear(const SearchState *state, const SearchNode *node);
// The blend at a node that far from the origin's initial node (either search, the meeting's turn too).
uint32_t rtexpansion_speedWeightNear(const SearchState *state, RtSpeedNear near);
// What the turns of a destination chain cost more near a moving car than the destination search
// weighed them: `near` is how far the route has come at the chain's first node's parent.
uint32_t rtexpansion_speedCostOnward(const SearchState *state, RtSpeedNear near, const SearchNode *destination);

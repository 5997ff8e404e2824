// What the parts of the route search share among themselves: the statistics, applying a
// costed candidate to the node sets, finishing a search and building its result path.
#pragma once

#include "engine/routing/rtpathcalc.h"

namespace rtpath_internal {

extern PathCalcStats g_stats;

inline uint32_t *openSet(SearchState *s, int side)
{
    return &s->sets[side == 0 ? RTSET_ORIGIN_OPEN : RTSET_DESTINATION_OPEN];
}
inline uint32_t *closedSet(SearchState *s, int side)
{
    return &s->sets[side == 0 ? RTSET_ORIGIN_CLOSED : RTSET_DESTINATION_CLOSED];
}
inline uint32_t addSaturated(uint32_t a, uint32_t b) { return b > 0xFFFFFFFFu - a ? 0xFFFFFFFFu : a + b; }

// Leaving (origin, side 0) or reaching (destination) a place on a node against its direction
// of travel along its own segment costs its reverse heading.
inline uint32_t placeReverseCost(const NodePlace &place, int side, uint32_t exit)
{
    return (side == 0) == ((exit == place.segment) == (place.towardNode != 0)) ? place.reverseCost : 0;
}
// 1 when a meeting of the two searches joins them at a place on a node (`cost` set), 0 when it
// is refused there, -1 when neither node is such a place.
int placeMeeting(const SearchState *state, const SearchNode *origin, const SearchNode *destination, uint32_t *cost);

// Candidate `j` of the set checked and costed as the search takes it: the checks, its own
// segment's cost and the estimate from its far node to `target`; false when refused.
bool takeCandidate(ExpansionSet *set, int j, Expansion *exp, const RoadLocation &target);
// A new node from the pool, counted; null when the pool is exhausted.
SearchNode *newNode(SearchState *state);
// 1 built, 0 failed (logged).
int buildFullPath(SearchState *state);
int buildReroutePath(SearchState *state, SearchNode *parent, uint32_t oldIndex);
int finish(SearchState *state);

} // namespace rtpath_internal

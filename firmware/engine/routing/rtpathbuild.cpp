// The result path of a finished search: the origin chain written backward and moved to the
// front, the destination chain (or the reused rest of the old path) appended, the ends
// checked, the index sorted and the shapes of the first and last segment cut.
#include "engine/routing/rtpathcalc.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/routing/rtpathinternal.h"
#include "engine/routing/rtroadsegment.h"

#include <cstring>

using namespace rtpath_internal;

namespace {

SearchNode *parentOf(const SearchNode *n) { return n->parent ? rtsearchnode_at(n->parent) : nullptr; }

// A node reached from the other network level repeats its parent's place: it is left out.
bool skipped(const SearchNode *n)
{
    const SearchNode *p = parentOf(n);
    return p != nullptr && rtsearchnode_getLevel(p) != rtsearchnode_getLevel(n);
}

// Writes the chain from `last` back to its initial node at the list's front; 0 out of room.
// A place on a node adds no segment: the route takes one of the node's.
int writeOriginChain(SegmentList *list, const SearchNode *last, const SearchNode *place)
{
    uint32_t at = list->capacity;
    for (const SearchNode *n = last; n != nullptr; n = parentOf(n)) {
        if (skipped(n) || n == place) continue;
        if (at == 0) {
            ENLOG_ERROR(LOG_CH_ENGINE, "Not enough room to copy origin segments");
            return 0;
        }
        list->items[--at] = n->segment;
    }
    list->count = list->capacity - at;
    std::memmove(list->items, list->items + at, list->count * sizeof(uint32_t));
    return 1;
}

// A location on a road node moves onto the segment of that node the route took: its driven
// part then runs from or to the node.
void moveOntoSegment(RoadLocation *loc, uint32_t node, uint32_t segment, bool leaving)
{
    RoadSegment s;
    WorldPoint at;
    if (node == 0 || !road_getSegment(&s, segment) || (s.end1 != node && s.end2 != node) ||
        !road_getNodePosition(&at, node))
        return;
    bool atFirst = s.end1 == node;
    loc->segment = segment;
    loc->x = at.x;
    loc->y = at.y;
    loc->fraction = atFirst ? 0 : 256;
    loc->towardEnd = atFirst == leaving ? 1 : 0;
    loc->distToDestNode = leaving ? static_cast<int32_t>(s.length) : 0;
}

int checkEnds(SearchState *state)
{
    const SegmentList *list = state->result->segments;
    if (list->count == 0) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Route has no segments");
        return 0;
    }
    moveOntoSegment(&state->start, state->places[0].key, list->items[0], true);
    moveOntoSegment(&state->end, state->places[1].key, list->items[list->count - 1], false);
    if (list->items[0] != state->start.segment) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Route does not originate on start segment");
        return 0;
    }
    return 1;
}

// The first segment from the start position to the node the origin chain first reached.
void cutStartShape(SearchState *state, const SearchNode *firstOfChain)
{
    RoutePath *r = state->result;
    WorldPoint from{state->start.x, state->start.y}, to;
    r->startShape.count = 0;
    if (firstOfChain && road_getNodePosition(&to, firstOfChain->key))
        rtroadsegment_getPartialShapeById(state->start.segment, &from, &to, &r->startShape);
}

const SearchNode *initialOf(const SearchNode *n)
{
    while (n && parentOf(n)) n = parentOf(n);
    return n;
}

// A car that came in by its road and stands on the node ahead (within a few metres) starts
// there on the road it takes when the route goes on through that node, as a place on a node
// does; the few metres of its own road are no segment of the route.
void startOnNodeAhead(SearchState *state, const SearchNode *lastOfOrigin, bool reroute)
{
    const RoadLocation &s = state->start;
    const SearchNode *first = initialOf(lastOfOrigin);
    RoadSegment own;
    if (state->places[0].key != 0 || !s.arrived || s.distToDestNode > static_cast<int32_t>(RTPATHCALC_NODE_SNAP) ||
        first == nullptr || !road_getSegment(&own, s.segment) || first->key != (s.towardEnd ? own.end2 : own.end1))
        return;
    // Met right there with a destination on that node (or the old path): the route keeps its
    // own road.
    bool more = first != lastOfOrigin || (!reroute && state->bestDestination != nullptr &&
                                          state->bestDestination != state->places[1].node);
    if (!more) return;
    state->places[0].key = first->key;
    state->places[0].node = const_cast<SearchNode *>(first);
}

// The node the origin chain reached first after the place it started at.
const SearchNode *afterPlace(const SearchState *state, const SearchNode *lastOfOrigin)
{
    const SearchNode *place = state->places[0].node;
    if (lastOfOrigin == place) return parentOf(state->bestDestination);
    const SearchNode *n = lastOfOrigin;
    while (n && parentOf(n) != place) n = parentOf(n);
    return n;
}

} // namespace

int rtpath_internal::buildFullPath(SearchState *state)
{
    sdebug_puts(0, "Building a FULL result path");
    RoutePath *r = state->result;
    if (state->bestOrigin == nullptr) {
        ENLOG_ERROR(LOG_CH_ENGINE, "No solution to build result path from");
        return 0;
    }
    r->cost = state->bestCost;
    r->searchNodesUsed = state->searchNodesUsed;
    r->reusedOldPath = 0;
    SegmentList *list = r->segments;
    startOnNodeAhead(state, state->bestOrigin, false);
    if (!writeOriginChain(list, state->bestOrigin, state->places[0].node)) return 0;
    for (const SearchNode *n = state->bestDestination; n != nullptr; n = parentOf(n)) {
        if (skipped(n) || n == state->places[1].node) continue;
        if (list->count >= list->capacity) {
            ENLOG_ERROR(LOG_CH_ENGINE, "Not enough room to copy destination segments");
            return 0;
        }
        list->items[list->count++] = n->segment;
    }
    if (!checkEnds(state)) return 0;
    if (list->items[list->count - 1] != state->end.segment) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Route does not terminate on end segment");
        return 0;
    }
    if (!rtsegmentlist_sort(list, r->sortedIndex)) return 0;
    WorldPoint start{state->start.x, state->start.y}, end{state->end.x, state->end.y};
    if (list->count == 1) {
        r->startShape.count = 0;
        rtroadsegment_getPartialShapeById(state->start.segment, &start, &end, &r->endShape);
    } else {
        // Met at a place on a node: the other search's chain holds the segment at that place.
        const SearchNode *first = initialOf(state->bestOrigin), *last = initialOf(state->bestDestination);
        if (first == state->places[0].node) first = afterPlace(state, state->bestOrigin);
        if (last == state->places[1].node) last = parentOf(state->bestOrigin);
        cutStartShape(state, first);
        WorldPoint from;
        r->endShape.count = 0;
        if (last && road_getNodePosition(&from, last->key))
            rtroadsegment_getPartialShapeById(state->end.segment, &from, &end, &r->endShape);
    }
    state->built = 1;
    return 1;
}

int rtpath_internal::buildReroutePath(SearchState *state, SearchNode *parent, uint32_t oldIndex)
{
    sdebug_puts(0, "Building a REROUTE result path");
    RoutePath *r = state->result;
    const RoutePath *old = state->oldPath;
    r->cost = rtsearchnode_getG(parent);
    r->searchNodesUsed = state->searchNodesUsed;
    r->reusedOldPath = 1;
    SegmentList *list = r->segments;
    startOnNodeAhead(state, parent, true);
    if (!writeOriginChain(list, parent, state->places[0].node)) return 0;
    uint32_t reused = old->segments->count - oldIndex;
    if (list->capacity - list->count < reused) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Not enough room to copy reused segments");
        return 0;
    }
    std::memcpy(list->items + list->count, old->segments->items + oldIndex, reused * sizeof(uint32_t));
    list->count += reused;
    if (!checkEnds(state) || !rtsegmentlist_sort(list, r->sortedIndex)) return 0;
    const SearchNode *first = initialOf(parent);
    cutStartShape(state, first == state->places[0].node ? afterPlace(state, parent) : first);
    r->endShape = old->endShape;
    state->built = 1;
    return 1;
}

// Path queries: entry nodes found back past loops and walked forward, shapes in travel order,
// road-kind tests, occurrences of a segment through the sorted index, and the route's bounds.
#include "engine/routing/rtpath.h"

#include "engine/general/enlog.h"
#include "engine/general/gebsrch.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtroadsegment.h"

namespace {

// The first path gets id 0. The counter is unsigned, so after 4294967295 it wraps to 0 and ids
// repeat.
uint32_t g_pathCounter = 0;

// Callers index items and compute count - 1 once this holds; with an empty list that subtraction
// would wrap around.
bool usable(const RoutePath *path)
{
    return path->status == RTSTATUS_DONE && path->segments != nullptr && path->segments->count > 0;
}
uint32_t segmentAt(const RoutePath *path, uint32_t n) { return path->segments->items[n]; }

// 1 when segment `address` meets `node` directly or through a twin or glue node.
bool meets(uint32_t address, uint32_t node)
{
    RoadSegment s;
    return node != 0 && road_getSegmentAtNode(&s, address, node) == 1;
}

// The end of segment `address` that is not `entry`; 0 when it has no such end.
uint32_t exitNode(uint32_t address, uint32_t entry)
{
    RoadSegment s;
    // Node 0 stands for no node, so a failed step stays 0 along the forward walk instead of
    // matching an absent end.
    if (entry == 0 || road_getSegmentAtNode(&s, address, entry) != 1) return 0;
    return s.end1 == entry ? s.end2 : s.end1;
}

} // namespace

void path_assignId(RoutePath *path) { path->id = g_pathCounter++; }
uint32_t path_getId(const RoutePath *path) { return path->id; }

// Works backward to a segment whose entry is certain, then forward again to n. Example: segments 1
// and 2 share both ends and n is 2. Segment 2 is ambiguous, segment 1 meets segment 0 only at its
// end1, so entry is that end1; one step across segment 1 gives its end2, the entry of segment 2.
int path_getSegmentEntryNode(const RoutePath *path, uint32_t n, uint32_t *node)
{
    *node = 0;
    if (!usable(path) || n < 1 || n >= path->segments->count) return 0;
    // Back to a segment that shares only one end with its predecessor (two segments that
    // share both ends form a loop and say nothing about direction).
    uint32_t i = n, entry = 0;
    for (;; --i) {
        RoadSegment s;
        if (!road_getSegment(&s, segmentAt(path, i))) return 0;
        bool first = meets(segmentAt(path, i - 1), s.end1), second = meets(segmentAt(path, i - 1), s.end2);
        // Neighbours without a common node mean the list is not continuous here, so no entry can
        // be given.
        if (!first && !second) return 0;
        if (first != second) {
            entry = first ? s.end1 : s.end2;
            break;
        }
        // Back at the start with nothing but loops, the direction the first segment was driven
        // decides: reversed means it ran toward end1, so segment 1 is entered there.
        if (i == 1) {
            RoadSegment start;
            if (!road_getSegment(&start, segmentAt(path, 0))) return 0;
            entry = path->startShape.reversed ? start.end1 : start.end2;
            break;
        }
    }
    // The exit of segment i is the entry of segment i + 1. When the backward walk stopped at n
    // itself, nothing is left to step over.
    for (; i < n; ++i) {
        entry = exitNode(segmentAt(path, i), entry);
        if (entry == 0) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "path_getSegmentEntryNode() invalid algorithm state");
            return 0;
        }
    }
    *node = entry;
    return 1;
}

// Both segments are decoded as seen from the same node, so the turn is costed between matching
// ends. A failed entry lookup, as for n = 0, yields 0.
uint32_t path_getJunctionSeconds(const RoutePath *path, uint32_t n)
{
    uint32_t key;
    RoadNode node;
    RoadSegment arrival, departure;
    if (!path_getSegmentEntryNode(path, n, &key) || !road_getNode(&node, key) ||
        road_getSegmentAtNode(&arrival, segmentAt(path, n - 1), key) != 1 ||
        road_getSegmentAtNode(&departure, segmentAt(path, n), key) != 1)
        return 0;
    return rtturncosts_getJunctionSeconds(&arrival, &departure, &node, key);
}

int path_getSegmentShape(const RoutePath *path, uint32_t n, SegmentShape *out)
{
    if (!usable(path) || n >= path->segments->count) return 0;
    // The last segment is tested before the first because a one-segment route keeps its whole
    // driven part in endShape and leaves startShape empty.
    if (n == path->segments->count - 1) {
        *out = path->endShape;
        return 1;
    }
    if (n == 0) {
        *out = path->startShape;
        return 1;
    }
    uint32_t entry;
    RoadSegment plain, seen;
    if (!path_getSegmentEntryNode(path, n, &entry) || !road_getSegment(&plain, segmentAt(path, n)) ||
        road_getSegmentAtNode(&seen, segmentAt(path, n), entry) != 1)
        return 0;
    // The shape comes from the plain decoding; the one seen from the entry node only tells the
    // direction. Entry at end2 makes the flag 1.
    return rtroadsegment_getShape(&plain, seen.end1 != entry, out);
}

int path_anySegment(const RoutePath *path, PathSegmentTest test)
{
    if (!usable(path)) return 0;
    for (uint32_t i = 0; i < path->segments->count; ++i) {
        RoadSegment s;
        // A segment that cannot be decoded counts as not matching, and the scan goes on.
        if (road_getSegment(&s, segmentAt(path, i)) && test(s.attributes)) return 1;
    }
    return 0;
}

int path_isTollSegment(uint32_t attributes) { return (attributes & FMT_SEG_TOLL) != 0; }
// Form is a single value, so a segment passes at most one of the motorway, unsealed and ferry
// tests, while toll is a separate bit that can accompany each of them.
int path_isMotorwaySegment(uint32_t attributes) { return road_getSegmentForm(attributes) == 2; }
int path_isUnsealedSegment(uint32_t attributes) { return road_getSegmentForm(attributes) == 1; }
int path_isFerrySegment(uint32_t attributes) { return road_getSegmentForm(attributes) == 3; }
int path_hasToll(const RoutePath *path) { return path_anySegment(path, path_isTollSegment); }
int path_hasMotorway(const RoutePath *path) { return path_anySegment(path, path_isMotorwaySegment); }
int path_hasUnsealed(const RoutePath *path) { return path_anySegment(path, path_isUnsealedSegment); }
int path_hasFerry(const RoutePath *path) { return path_anySegment(path, path_isFerrySegment); }

int path_crossesBan(const RoutePath *path)
{
    if (!usable(path)) return 0;
    for (uint32_t i = 0; i < path->segments->count; ++i) {
        if (rtbansegments_getBanType(segmentAt(path, i)) != 0) return 1;
        SegmentShape shape;
        // Shapes are built only when avoid areas exist. The first and last shapes are cut to the
        // driven part, so an area touching just the rest of those segments does not count.
        if (rtbanareas_getCount() > 0 && path_getSegmentShape(path, i, &shape) && shape.count > 0 &&
            rtbanareas_validateShape(shape.points, shape.count, 0) != 0)
            return 1;
    }
    return 0;
}

namespace {

// The comparison callback receives just the key and an index, so the path travels through this
// variable. It must be set before each search, and two searches must not overlap.
const RoutePath *g_searched; // the path the binary search reads

int compareWithIndexed(const void *key, int32_t k)
{
    return rtsegmentlist_compareIds(*static_cast<const uint32_t *>(key),
                                    segmentAt(g_searched, g_searched->sortedIndex->items[k]));
}

} // namespace

// The sorted index holds positions in the path, ordered by segment id. Example: ids 40, 10, 40, 20
// give the index 1, 3, 0, 2. Looking for 40 from position 1 skips entry 0 and returns 2 with more
// 0; from position 0 it returns 0 with more 1.
int32_t path_findSegmentIndex(const RoutePath *path, uint32_t segment, uint32_t fromIndex, int *more)
{
    if (more) *more = 0;
    if (!usable(path) || path->sortedIndex == nullptr) return -1;
    const SegmentList &index = *path->sortedIndex;
    g_searched = path;
    int32_t k = gebsrch_search(&segment, compareWithIndexed, static_cast<int32_t>(index.count));
    if (k < 0) return -1;
    auto idAt = [&](int32_t e) { return segmentAt(path, index.items[e]); };
    // Equal ids lie together in travel order: the first of them at or after fromIndex.
    while (k > 0 && idAt(k - 1) == segment) --k;
    for (; k < static_cast<int32_t>(index.count) && idAt(k) == segment; ++k) {
        if (index.items[k] < fromIndex) continue;
        if (more) *more = k + 1 < static_cast<int32_t>(index.count) && idAt(k + 1) == segment;
        return static_cast<int32_t>(index.items[k]);
    }
    return -1;
}

int path_getBounds(const RoutePath *path, Rect *out)
{
    *out = {RTPATH_BOUNDS_LIMIT, RTPATH_BOUNDS_LIMIT, -RTPATH_BOUNDS_LIMIT, -RTPATH_BOUNDS_LIMIT};
    if (!usable(path) || path->sortedIndex == nullptr) return 0;
    uint32_t count = path->segments->count;
    auto add = [&](const WorldPoint &p) {
        if (p.x < out->left) out->left = p.x;
        if (p.x > out->right) out->right = p.x;
        if (p.y < out->bottom) out->bottom = p.y;
        if (p.y > out->top) out->top = p.y;
    };
    uint8_t *locked = nullptr; // kept while consecutive segments share a sector
    // Going by sorted id rather than travel order brings neighbouring ids together, which saves
    // locking and unlocking sectors; the order does not affect the bounds.
    for (uint32_t k = 0; k < path->sortedIndex->count; ++k) {
        uint32_t id = segmentAt(path, path->sortedIndex->items[k]);
        uint8_t *sector = road_findSector(id);
        if (sector != locked) {
            if (locked) roadfile_unlockSector(locked);
            // A failed lock leaves null here, so the segment is skipped and the next one tries its
            // sector afresh.
            locked = sector != nullptr && roadfile_lockSector(sector) ? sector : nullptr;
        }
        RoadSegment s;
        if (locked == nullptr || !road_decodeSegment(&s, locked, id)) continue;
        // From 50 segments on, just the end1 node of each is added, which can miss bends and far
        // ends. This threshold goes with the margin below, which grows from 50 to 500 at the same
        // count.
        if (count > 49) {
            WorldPoint p;
            if (road_getNodePosition(&p, s.end1)) add(p);
            continue;
        }
        SegmentShape shape;
        if (rtroadsegment_getShape(&s, 0, &shape))
            for (uint32_t i = 0; i < shape.count; ++i) add(shape.points[i]);
    }
    if (locked) roadfile_unlockSector(locked);
    int32_t widen = count < 50 ? 50 : (count < 100 ? 500 : 2000);
    out->left -= widen;
    out->bottom -= widen;
    out->right += widen;
    out->top += widen;
    // If no point was added, the box is still inverted, since the widening is tiny beside the
    // starting limits, and the result is 0.
    return out->right >= out->left && out->top >= out->bottom;
}

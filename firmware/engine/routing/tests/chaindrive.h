// What a drive of one or more legs did, segment by segment, read from the legs' paths: where a
// leg turns back along the road the last one ended on, and whether the drive breaks a turn
// restriction's chain of segments. Shared by the routing and guidance tables of places on a
// restriction's nodes.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtroute.h"

#include <cstdint>
#include <vector>

namespace chaindrive {

// The segments in order (0 where the car turned round along a road, which ends any sequence)
// and the node the last one headed for.
struct Drive {
    std::vector<uint32_t> segments;
    uint32_t heading = 0;
};

// The node where segment a meets b, 0 if none.
inline uint32_t meeting(uint32_t a, uint32_t b)
{
    RoadSegment x, y;
    if (!road_getSegment(&x, a) || !road_getSegment(&y, b)) return 0;
    return x.end1 == y.end1 || x.end1 == y.end2 ? x.end1 : (x.end2 == y.end1 || x.end2 == y.end2 ? x.end2 : 0);
}

// The node the path drives its segment `i` toward (0 where it does not move).
inline uint32_t heads(const RoutePath &p, uint32_t i)
{
    const uint32_t *s = p.segments->items;
    uint32_t n = p.segments->count;
    RoadSegment g;
    if (!road_getSegment(&g, s[i])) return 0;
    if (i + 1 < n) return meeting(s[i], s[i + 1]);
    if (n > 1) {
        uint32_t entry = meeting(s[i - 1], s[i]);
        return entry == g.end1 ? g.end2 : g.end1;
    }
    const SegmentShape &e = p.endShape;
    if (e.count < 2 || (e.points[0].x == e.points[e.count - 1].x && e.points[0].y == e.points[e.count - 1].y)) return 0;
    return e.reversed ? g.end1 : g.end2;
}

// A leg after the drive so far. A leg that starts on the road the drive ended on either goes on
// along it (the road counted once) or turns back: at the junction ahead, a turn as any other,
// or, from a place between nodes (`midRoad`), on the road, which ends the sequence (0).
inline void append(const RoutePath &p, bool midRoad, Drive *d)
{
    const uint32_t *s = p.segments->items;
    uint32_t n = p.segments->count, first = 0;
    if (n == 0) return;
    if (!d->segments.empty() && d->segments.back() == s[0]) {
        uint32_t now = heads(p, 0);
        if (now == 0 || now == d->heading) first = 1;
        else if (midRoad) d->segments.push_back(0);
    }
    d->segments.insert(d->segments.end(), s + first, s + n);
    uint32_t last = heads(p, n - 1);
    if (last != 0) d->heading = last;
}

// Whether the segments driven break the restriction of `chain` (its segments in the order
// driven, the first leading to the road node `first`): a ban driven whole, or, come along its
// first segment to `first`, anything but the chain that an only-turn leaves (a turn back there too).
inline bool breaks(bool only, const std::vector<uint32_t> &chain, uint32_t first, const std::vector<uint32_t> &path)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] != chain[0] || path[i + 1] == 0) continue;
        RoadSegment taken;
        if (!road_getSegment(&taken, path[i + 1]) || (taken.end1 != first && taken.end2 != first)) continue;
        size_t k = 1;
        while (k < chain.size() && i + k < path.size() && path[i + k] == chain[k]) ++k;
        if (!only && k == chain.size()) return true;
        if (only && k < chain.size() && i + k < path.size() && path[i + k] != 0) return true;
    }
    return false;
}

} // namespace chaindrive

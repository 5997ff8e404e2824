// The route tool's lower bound: Dijkstra over road nodes of the loaded maps, one-way rules and
// the engine's segment factors, from the start's ends to the destination's ends.
#include "oracle.h"
#include "oracleinternal.h"

#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtcosts.h"

#include <queue>
#include <unordered_map>
#include <vector>

using namespace routeoracle;

// Seeds the queue with the end nodes the start's segment may be driven to, each at the cost of the
// stretch up to it. Nodes then settle in order of cost until the destination segment's ends are
// done, the queue is empty or `maxNodes` is reached. The last stretch is added only afterwards,
// from the costs kept in `dist`. When either segment can't be read, `settledOut` is left
// unwritten.
uint64_t routeOracle_cheapest(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                              uint32_t maxNodes, uint32_t *settledOut)
{
    rttravelcosts_compute(&opts);
    RoadSegment start, end;
    if (!road_getSegment(&start, from.segment) || !road_getSegment(&end, to.segment)) return UINT64_MAX;
    std::unordered_map<uint32_t, uint64_t> dist;
    using Item = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    auto reach = [&](uint32_t node, uint64_t c) {
        auto it = dist.find(node);
        // Node 0 means no node; an equal cost is dropped too, so a node is queued again only when
        // it got cheaper.
        if (node == 0 || (it != dist.end() && it->second <= c)) return;
        dist[node] = c;
        queue.push({c, node});
    };
    uint32_t toFirst, toSecond;
    ends(from, start, &toFirst, &toSecond);
    // Bit 1 bars driving toward end2, bit 2 toward end1, and both together bar neither: with 1
    // alone, only end1 is seeded.
    bool both = (start.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    if (both || (start.attributes & 2) == 0) reach(start.end1, costOf(toFirst, start.attributes));
    if (both || (start.attributes & 1) == 0) reach(start.end2, costOf(toSecond, start.attributes));
    uint32_t settled = 0;
    // Nothing settled after both ends of the destination's segment can improve on them.
    int endsLeft = end.end2 ? 2 : 1;
    while (!queue.empty() && settled < maxNodes && endsLeft > 0) {
        auto [d, key] = queue.top();
        queue.pop();
        // Older entries of an improved node stay queued: queued at 90, then at 70, it settles at
        // 70 and the 90 is skipped here.
        if (dist[key] != d) continue;
        ++settled;
        if (key == end.end1 || key == end.end2) --endsLeft;
        RoadNode node;
        if (!road_getNode(&node, key)) continue;
        int count = static_cast<int>(node.flags & FMT_NODE_SEGMENT_MASK);
        for (int i = 0; i < count; ++i) {
            RoadSegment s;
            if (!road_getSegmentAtNode(&s, node.segments[i], key) || s.end2 == 0) continue;
            if (s.attributes & FMT_SEG_NO_ENTRY_MASK) continue;
            if (!mayLeave(s, key)) continue;
            reach(s.end1 == key ? s.end2 : s.end1, d + costOf(s.length, s.attributes));
        }
    }
    if (settledOut) *settledOut = settled;
    ends(to, end, &toFirst, &toSecond);
    bool bothEnd = (end.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    uint64_t best = UINT64_MAX;
    auto arrive = [&](uint32_t node, uint32_t metres, bool allowed) {
        auto it = dist.find(node);
        if (allowed && it != dist.end()) best = std::min(best, it->second + costOf(metres, end.attributes));
    };
    // Entering at end1 means driving toward end2, so the bits are tested the other way round from
    // the start's: with 1 alone, only end2 lets the route in.
    arrive(end.end1, toFirst, bothEnd || (end.attributes & 1) == 0);
    arrive(end.end2, toSecond, bothEnd || (end.attributes & 2) == 0);
    return best;
}

// The route tool's lower bound: Dijkstra over road nodes of the loaded maps, one-way rules and
// the engine's segment factors, from the start's ends to the destination's ends.
#include "oracle.h"

#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtroadsegment.h"

#include <queue>
#include <unordered_map>
#include <vector>

namespace {

uint64_t costOf(uint32_t metres, uint32_t attributes)
{
    return uint64_t(metres) * rttravelcosts_getSegmentFactor(attributes) / 256;
}

bool mayLeave(const RoadSegment &s, uint32_t from)
{
    uint32_t bits = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (bits == 3) return false;
    return (bits & (s.end1 == from ? 1u : 2u)) == 0;
}

// Metres from a location to its segment's first and second node.
void ends(const RoadLocation &l, const RoadSegment &s, uint32_t *toFirst, uint32_t *toSecond)
{
    uint32_t d = l.distToDestNode < 0 ? 0 : static_cast<uint32_t>(l.distToDestNode);
    if (d > s.length) d = s.length;
    *toFirst = l.towardEnd ? s.length - d : d;
    *toSecond = s.length - *toFirst;
}

int roadClass(const RoadSegment &s)
{
    return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
}

// A road node with its segments as seen from it, their headings leaving it and its manoeuvres.
struct Junction {
    int count = 0;
    RoadSegment segments[ROAD_MAX_SEGMENTS];
    WorldPoint headings[ROAD_MAX_SEGMENTS];
    int manoeuvres = 0;
    RoadManoeuvre records[16];
    int rightHand = 1;
};

bool readJunction(uint32_t key, Junction &j)
{
    uint8_t *sector = road_findSector(key);
    RoadSectorLock lock(sector);
    RoadNode node;
    if (sector == nullptr || !road_decodeNodeGlued(&node, sector, key)) return false;
    j.rightHand = rtutil_isRightHandTraffic(sector);
    j.manoeuvres = rtroadnode_getManoeuvres(&node, j.records);
    j.count = 0;
    int n = static_cast<int>(node.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < n; ++i) {
        uint8_t *own = road_findSector(node.segments[i]);
        RoadSectorLock ownLock(own != sector ? own : nullptr);
        RoadSegment &s = j.segments[j.count];
        if (own == nullptr || !road_decodeSegmentAtNode(&s, own, node.segments[i], key)) continue;
        rtroadsegment_getHeadingVector(&s, key, &j.headings[j.count]);
        ++j.count;
    }
    return true;
}

struct State {
    uint64_t cost;
    uint64_t parent; // key of the state before, 0 for the start
};
uint64_t keyOf(uint32_t segment, uint32_t node) { return uint64_t(segment) << 32 | node; }

// The chain of segments of a state back to the start: last first, at most `n`.
int chainOf(const std::unordered_map<uint64_t, State> &states, uint64_t key, uint32_t *out, int n)
{
    int k = 0;
    for (; key != 0 && k < n; ++k) {
        out[k] = static_cast<uint32_t>(key >> 32);
        auto it = states.find(key);
        key = it == states.end() ? 0 : it->second.parent;
    }
    return k;
}

// Whether turning from `arrival` (the state's segment) into `departure` breaks a manoeuvre.
bool manoeuvreForbids(const Junction &j, const std::unordered_map<uint64_t, State> &states, uint64_t key,
                      uint32_t departure)
{
    uint32_t chain[ROAD_MAX_SEGMENTS];
    int have = chainOf(states, key, chain, ROAD_MAX_SEGMENTS);
    for (int r = 0; r < j.manoeuvres; ++r) {
        const RoadManoeuvre &m = j.records[r];
        int n = m.head & 0x0F, kind = m.head >> 4;
        if (n < 2) continue;
        if (kind == 2 && m.segments[n - 1] == departure && have >= n - 1) {
            bool all = true;
            for (int i = 0; i < n - 1 && all; ++i) all = chain[i] == m.segments[n - 2 - i];
            if (all) return true;
        }
        if (kind == 1 && m.segments[0] == chain[0] && m.segments[1] != departure) {
            // Another obligation of the same arrival may allow this departure.
            bool other = false;
            for (int q = 0; q < j.manoeuvres && !other; ++q)
                other = (j.records[q].head >> 4) == 1 && j.records[q].segments[0] == chain[0] &&
                        j.records[q].segments[1] == departure;
            if (!other) return true;
        }
    }
    return false;
}

// The turn from segment a into segment d of a junction: nothing at a node of two segments.
uint64_t turnCost(const Junction &j, int a, int d, const RouteOptions &opts)
{
    if (j.count <= 2) return 0;
    rtturncosts_setTables(j.rightHand, 0);
    return rtturncosts_getInitialTurnCost(rtturncosts_getTurnType(j.headings[a], j.headings[d]), &opts,
                                          &j.segments[a], &j.segments[d]);
}

// The engine's cost of going on from segment a into segment d of a junction, or UINT64_MAX when
// the rules refuse it.
uint64_t stepCost(const Junction &j, int a, int d, const RouteOptions &opts)
{
    const RoadSegment &in = j.segments[a], &out = j.segments[d];
    const uint8_t *o = opts.bytes;
    if (out.end2 == 0 || (out.attributes & FMT_SEG_NO_ENTRY_MASK)) return UINT64_MAX;
    bool both = (in.attributes & 3) == 3 && (out.attributes & 3) == 3;
    if (!both && !mayLeave(out, out.end1 == in.end1 || out.end1 == in.end2 ? out.end1 : out.end2)) return UINT64_MAX;
    if (roadClass(out) == 7 && roadClass(in) != 7) return UINT64_MAX;
    if (o[RTOPT_AVOID_TOLLS] && (out.attributes & FMT_SEG_TOLL) && !(in.attributes & FMT_SEG_TOLL)) return UINT64_MAX;
    int fin = road_getSegmentForm(in.attributes), fout = road_getSegmentForm(out.attributes);
    if (o[RTOPT_AVOID_UNSEALED] && fout == 1 && fin != 1) return UINT64_MAX;
    uint64_t c = costOf(out.length, out.attributes) + turnCost(j, a, d, opts);
    if (fout == 3 && fin != 3) {
        if (o[RTOPT_AVOID_FERRIES]) return UINT64_MAX;
        c += rttravelcosts_getFerryPenalty();
    }
    return c;
}

} // namespace

uint64_t routeOracle_exact(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                           uint32_t maxStates, uint32_t *settledOut)
{
    rttravelcosts_compute(&opts);
    RoadSegment start, end;
    if (!road_getSegment(&start, from.segment) || !road_getSegment(&end, to.segment)) return UINT64_MAX;
    std::unordered_map<uint64_t, State> states;
    using Item = std::pair<uint64_t, uint64_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    auto reach = [&](uint64_t key, uint64_t c, uint64_t parent) {
        auto it = states.find(key);
        if (it != states.end() && it->second.cost <= c) return;
        states[key] = {c, parent};
        queue.push({c, key});
    };
    uint32_t toFirst, toSecond;
    ends(from, start, &toFirst, &toSecond);
    bool both = (start.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    if (start.end1 && (both || (start.attributes & 2) == 0))
        reach(keyOf(start.address, start.end1), costOf(toFirst, start.attributes), 0);
    if (start.end2 && (both || (start.attributes & 1) == 0))
        reach(keyOf(start.address, start.end2), costOf(toSecond, start.attributes), 0);
    uint32_t endFirst, endSecond;
    ends(to, end, &endFirst, &endSecond);
    bool bothEnd = (end.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    uint64_t best = UINT64_MAX;
    uint32_t settled = 0;
    Junction j;
    while (!queue.empty() && settled < maxStates) {
        auto [d, key] = queue.top();
        queue.pop();
        if (states[key].cost != d) continue;
        if (d >= best) break;
        ++settled;
        uint32_t segment = static_cast<uint32_t>(key >> 32), node = static_cast<uint32_t>(key);
        if (!readJunction(node, j)) continue;
        int a = -1;
        for (int i = 0; i < j.count && a < 0; ++i)
            if (j.segments[i].address == segment) a = i;
        if (a < 0) continue;
        for (int i = 0; i < j.count; ++i) {
            const RoadSegment &out = j.segments[i];
            if (i == a || manoeuvreForbids(j, states, key, out.address)) continue;
            if (out.address == end.address) {
                // Arriving on the destination's segment through this node.
                bool throughFirst = node == end.end1;
                if (!(bothEnd || (end.attributes & (throughFirst ? 1u : 2u)) == 0)) continue;
                best = std::min(best, d + turnCost(j, a, i, opts) +
                                          costOf(throughFirst ? endFirst : endSecond, end.attributes));
                continue;
            }
            uint64_t step = stepCost(j, a, i, opts);
            if (step == UINT64_MAX) continue;
            reach(keyOf(out.address, out.end1 == node ? out.end2 : out.end1), d + step, key);
        }
    }
    if (settledOut) *settledOut = settled;
    return best;
}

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
        if (node == 0 || (it != dist.end() && it->second <= c)) return;
        dist[node] = c;
        queue.push({c, node});
    };
    uint32_t toFirst, toSecond;
    ends(from, start, &toFirst, &toSecond);
    bool both = (start.attributes & FMT_SEG_ONEWAY_MASK) == 3;
    if (both || (start.attributes & 2) == 0) reach(start.end1, costOf(toFirst, start.attributes));
    if (both || (start.attributes & 1) == 0) reach(start.end2, costOf(toSecond, start.attributes));
    uint32_t settled = 0;
    // Nothing settled after both ends of the destination's segment can improve on them.
    int endsLeft = end.end2 ? 2 : 1;
    while (!queue.empty() && settled < maxNodes && endsLeft > 0) {
        auto [d, key] = queue.top();
        queue.pop();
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
    arrive(end.end1, toFirst, bothEnd || (end.attributes & 1) == 0);
    arrive(end.end2, toSecond, bothEnd || (end.attributes & 2) == 0);
    return best;
}

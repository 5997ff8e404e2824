// Route oracles over the map writer's model, written from the rules and never from the
// firmware's decoders: the segment costs, a Dijkstra over road nodes, and a validator of a
// calculated path's segments.
#pragma once

#include "mapgen.h"

#include <cstdint>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace oracle {

// Attribute bits of the model's `flags` as the map declares them.
constexpr uint32_t FORBID_TO_END2 = 1, FORBID_TO_END1 = 2, NO_ENTRY_END1 = 4, NO_ENTRY_END2 = 8, TOLL = 16,
                   URBAN = 32, ROUNDABOUT = 64, SLIP = 128;

// Cost factor of a segment (256 = the reference speed) for the nine option bytes.
inline uint32_t factor(const mapgen::Segment &s, const uint8_t opts[9])
{
    static const uint32_t speed[4][8] = {{100, 90, 80, 70, 60, 50, 30, 30},
                                         {40, 35, 30, 25, 20, 15, 10, 10},
                                         {180, 160, 140, 120, 100, 80, 55, 55},
                                         {10, 10, 10, 10, 10, 10, 10, 10}};
    uint32_t a = opts[0], c = static_cast<uint32_t>(s.roadClass), ordinary = speed[0][c], v = ordinary;
    if (s.form == 2) v = (opts[1] * speed[2][c] + (256 - opts[1]) * ordinary) / 256;
    if (s.form == 1) v = ((256 - opts[2]) * speed[1][c] + opts[2] * ordinary) / 256;
    if (s.form == 3) v = ((256 - opts[4]) * speed[3][c] + ordinary * opts[4] * 4 / 5) / 256;
    uint32_t w = ((256 - a) * v + 50 * a) / 256;
    uint32_t f = 12800 / w;
    if (s.flags & URBAN) {
        uint32_t u = opts[3] * (256 - a) / 256;
        f = f * ((768 * u + 65536) / 256) / 256;
    }
    uint32_t oneWay = ((256 - a) * 25600 / 110 + 256 * a) / 256, roundabout = ((256 - a) * 25600 / 55 + 256 * a) / 256;
    uint32_t dir = s.flags & 3;
    if (s.flags & (ROUNDABOUT | SLIP)) f = f * roundabout / 256;
    else if (dir != 0 && c <= 3) f = f * oneWay / 256;
    return f;
}

inline uint32_t cost(uint32_t metres, uint32_t f) { return static_cast<uint32_t>(uint64_t(metres) * f / 256); }

// A place on a segment of the model: metres to each of its ends.
struct Place {
    int segment;
    uint32_t toEnd1, toEnd2;
};

// May travel run along s toward its first (toEnd2 false) or second node?
inline bool mayTravel(const mapgen::Segment &s, bool toEnd2)
{
    uint32_t dir = s.flags & 3;
    return dir == 3 ? false : (dir & (toEnd2 ? FORBID_TO_END2 : FORBID_TO_END1)) == 0;
}

// The cheapest cost from `from` to `to` over road nodes, for maps without manoeuvres, class 7,
// both-direction bits, no-entry bits or route options that depend on the segment before;
// UINT64_MAX when there is none. Start and destination lie on different segments.
inline uint64_t cheapest(const mapgen::RoadMap &m, const Place &from, const Place &to, const uint8_t opts[9])
{
    const size_t n = m.nodes.size();
    std::vector<std::vector<int>> at(n);
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const auto &s = m.segments[i];
        at[static_cast<size_t>(s.end1)].push_back(static_cast<int>(i));
        if (s.end2 >= 0) at[static_cast<size_t>(s.end2)].push_back(static_cast<int>(i));
    }
    std::vector<uint64_t> dist(n, UINT64_MAX);
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const auto &start = m.segments[static_cast<size_t>(from.segment)];
    uint32_t fs = factor(start, opts);
    auto seed = [&](int node, uint64_t c) {
        if (node >= 0 && c < dist[static_cast<size_t>(node)]) queue.push({dist[static_cast<size_t>(node)] = c, node});
    };
    bool bothStart = (start.flags & 3) == 3;
    if (bothStart || mayTravel(start, false)) seed(start.end1, cost(from.toEnd1, fs));
    if (bothStart || mayTravel(start, true)) seed(start.end2, cost(from.toEnd2, fs));
    while (!queue.empty()) {
        auto [d, u] = queue.top();
        queue.pop();
        if (d != dist[static_cast<size_t>(u)]) continue;
        for (int si : at[static_cast<size_t>(u)]) {
            const auto &s = m.segments[static_cast<size_t>(si)];
            if (s.end2 < 0 || si == from.segment) continue;
            bool toEnd2 = s.end1 == u;
            if (!mayTravel(s, toEnd2)) continue;
            seed(toEnd2 ? s.end2 : s.end1, d + cost(s.length, factor(s, opts)));
        }
    }
    const auto &end = m.segments[static_cast<size_t>(to.segment)];
    uint32_t fe = factor(end, opts);
    bool bothEnd = (end.flags & 3) == 3;
    uint64_t best = UINT64_MAX;
    // Arriving through the first node means travelling toward the second.
    if ((bothEnd || mayTravel(end, true)) && dist[static_cast<size_t>(end.end1)] != UINT64_MAX)
        best = std::min(best, dist[static_cast<size_t>(end.end1)] + cost(to.toEnd1, fe));
    if (end.end2 >= 0 && (bothEnd || mayTravel(end, false)) && dist[static_cast<size_t>(end.end2)] != UINT64_MAX)
        best = std::min(best, dist[static_cast<size_t>(end.end2)] + cost(to.toEnd2, fe));
    return best;
}

// What is wrong with a path of model segments from `from` to `to` (empty when nothing): each
// segment after the first entered at a node it shares with the one before, in an allowed
// direction, under the class-7 and option rules; and the path's cost by the oracle's factors
// (turn costs left out).
struct Verdict {
    std::string fault;
    uint64_t cost = 0;
};

inline Verdict validate(const mapgen::RoadMap &m, const std::vector<int> &path, const Place &from, const Place &to,
                        const uint8_t opts[9])
{
    Verdict v;
    if (path.empty()) return {"no segments", 0};
    if (path.front() != from.segment) return {"does not start on the start segment", 0};
    if (path.back() != to.segment) return {"does not end on the destination segment", 0};
    if (path.size() == 1) return v;
    auto shared = [&](const mapgen::Segment &a, const mapgen::Segment &b) {
        if (a.end1 == b.end1 || a.end1 == b.end2) return a.end1;
        if (a.end2 >= 0 && (a.end2 == b.end1 || a.end2 == b.end2)) return a.end2;
        return -1;
    };
    const auto &first = m.segments[static_cast<size_t>(path[0])];
    int node = shared(first, m.segments[static_cast<size_t>(path[1])]);
    if (node < 0) return {"segments 0 and 1 share no node", 0};
    if ((first.flags & 3) != 3 && !mayTravel(first, node == first.end2)) return {"start segment left against its direction", 0};
    v.cost += cost(node == first.end1 ? from.toEnd1 : from.toEnd2, factor(first, opts));
    for (size_t i = 1; i < path.size(); ++i) {
        const auto &prev = m.segments[static_cast<size_t>(path[i - 1])];
        const auto &s = m.segments[static_cast<size_t>(path[i])];
        std::string where = " at path index " + std::to_string(i);
        if (s.end1 != node && s.end2 != node) return {"segment not entered at the node reached" + where, v.cost};
        bool toEnd2 = s.end1 == node;
        bool both = (s.flags & 3) == 3 && (prev.flags & 3) == 3;
        bool last = i + 1 == path.size();
        if (!(both || (last && (s.flags & 3) == 3)) && !mayTravel(s, toEnd2)) return {"one-way entered against" + where, v.cost};
        if (s.flags & (NO_ENTRY_END1 | NO_ENTRY_END2)) return {"no-entry segment entered" + where, v.cost};
        if (s.roadClass == 7 && prev.roadClass != 7) return {"class 7 entered" + where, v.cost};
        if (opts[5] && (s.flags & TOLL) && !(prev.flags & TOLL)) return {"toll road entered" + where, v.cost};
        if (opts[6] && s.form == 1 && prev.form != 1) return {"unsealed road entered" + where, v.cost};
        if (opts[7] && s.form == 3 && prev.form != 3) return {"ferry boarded" + where, v.cost};
        if (!last) v.cost += cost(s.length, factor(s, opts));
        else v.cost += cost(toEnd2 ? to.toEnd1 : to.toEnd2, factor(s, opts));
        node = toEnd2 ? s.end2 : s.end1;
    }
    return v;
}

} // namespace oracle

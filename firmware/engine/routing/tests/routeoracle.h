// Route oracles over the map writer's model, written from the rules and never from the
// firmware's decoders: segment and turn costs, Dijkstras over road nodes and over (segment,
// node) states with turns, and a validator of a calculated path's segments.
#pragma once

#include "mapgen.h"

#include "engine/routing/rtpathcalc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace oracle {

// Attribute bits of the model's `flags` as the map declares them.
constexpr uint32_t FORBID_TO_END2 = 1, FORBID_TO_END1 = 2, NO_ENTRY_END1 = 4, NO_ENTRY_END2 = 8, TOLL = 16, URBAN = 32,
                   ROUNDABOUT = 64, SLIP = 128;

// Cost factor of a segment (256 = the reference speed) for the nine option bytes.
inline uint32_t factor(const mapgen::Segment &s, const uint8_t opts[9])
{
    // Driving speeds in half km/h: ordinary, unsealed, motorway, ferry.
    static const uint32_t speed[4][8] = {{200, 140, 70, 60, 55, 50, 30, 20},
                                         {80, 70, 60, 50, 40, 30, 20, 20},
                                         {240, 160, 100, 90, 80, 60, 40, 30},
                                         {20, 20, 20, 20, 20, 20, 20, 20}};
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
// `settled`, when given: the road nodes a one-way Dijkstra settles before it reaches the
// destination (those nearer than its cost).
inline uint64_t cheapest(const mapgen::RoadMap &m, const Place &from, const Place &to, const uint8_t opts[9],
                         uint32_t *settled = nullptr)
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
    if (settled != nullptr)
        *settled = static_cast<uint32_t>(std::count_if(dist.begin(), dist.end(), [&](uint64_t d) { return d < best; }));
    return best;
}

// What is wrong with a path of model segments from `from` to `to` (empty when nothing): each
// segment after the first entered at a node it shares with the one before, in an allowed
// direction, under the option rules; and the path's cost by the oracle's factors (turn costs
// left out), a run of class-7 roads with other roads before and after it costing a passage.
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
    const auto &second = m.segments[static_cast<size_t>(path[1])];
    int node = shared(first, second);
    if (node < 0) return {"segments 0 and 1 share no node", 0};
    // Two segments that share both ends (a loop of two one-ways): the second is left where the
    // third begins, or else the way the first may be driven.
    if (node == first.end1 && second.end2 >= 0 && (first.end2 == second.end1 || first.end2 == second.end2)) {
        int exit = path.size() > 2 ? shared(second, m.segments[static_cast<size_t>(path[2])]) : -1;
        if (exit >= 0) node = exit == second.end1 ? second.end2 : second.end1;
        else if ((first.flags & 3) != 3 && !mayTravel(first, false)) node = first.end2;
    }
    if ((first.flags & 3) != 3 && !mayTravel(first, node == first.end2))
        return {"start segment left against its direction", 0};
    v.cost += cost(node == first.end1 ? from.toEnd1 : from.toEnd2, factor(first, opts));
    for (size_t i = 1; i < path.size(); ++i) {
        const auto &prev = m.segments[static_cast<size_t>(path[i - 1])];
        const auto &s = m.segments[static_cast<size_t>(path[i])];
        std::string where = " at path index " + std::to_string(i);
        if (s.end1 != node && s.end2 != node) return {"segment not entered at the node reached" + where, v.cost};
        bool toEnd2 = s.end1 == node;
        bool both = (s.flags & 3) == 3 && (prev.flags & 3) == 3;
        bool last = i + 1 == path.size();
        if (!(both || (last && (s.flags & 3) == 3)) && !mayTravel(s, toEnd2))
            return {"one-way entered against" + where, v.cost};
        if (s.flags & (NO_ENTRY_END1 | NO_ENTRY_END2)) return {"no-entry segment entered" + where, v.cost};
        if (opts[5] && (s.flags & TOLL) && !(prev.flags & TOLL)) return {"toll road entered" + where, v.cost};
        if (opts[6] && s.form == 1 && prev.form != 1) return {"unsealed road entered" + where, v.cost};
        if (opts[7] && s.form == 3 && prev.form != 3) return {"ferry boarded" + where, v.cost};
        if (!last) v.cost += cost(s.length, factor(s, opts));
        else v.cost += cost(toEnd2 ? to.toEnd1 : to.toEnd2, factor(s, opts));
        node = toEnd2 ? s.end2 : s.end1;
    }
    auto track = [&](size_t i) { return m.segments[static_cast<size_t>(path[i])].roadClass == 7; };
    for (size_t i = 1; i + 1 < path.size(); ++i)
        if (track(i) && !track(i - 1)) {
            size_t end = i;
            while (end + 1 < path.size() && track(end + 1)) ++end;
            if (end + 1 < path.size()) v.cost += RTPATHCALC_TRACK_PASSAGE;
        }
    return v;
}

// Turns, written from the rules: the direction a segment leaves a node (the first shape
// point whose offset has non-zero low 8 bits, else the far end; longitude scaled by the cosine
// of the latitude), the turn type of two such directions, and the turn costs of the slow tables.
// `unit`: how long one unit of the unit's integer heading vector is here (it holds an offset of
// under 64 in metres x 4, a longer one in metres), so that its shift down to a whole unit can be allowed for.
struct Vec {
    double x, y;
    double unit = 0;
};

inline Vec leaving(const mapgen::RoadMap &m, const mapgen::Segment &s, int node)
{
    std::vector<mapgen::Point> pts{m.nodes[static_cast<size_t>(s.end1)].pos};
    pts.insert(pts.end(), s.shape.begin(), s.shape.end());
    pts.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
    if (node != s.end1) std::reverse(pts.begin(), pts.end());
    mapgen::Point o = pts.front(), d = pts.back();
    for (size_t k = 1; k + 1 < pts.size(); ++k)
        if (((pts[k].x - o.x) & 0xFF) || ((pts[k].y - o.y) & 0xFF)) {
            d = pts[k];
            break;
        }
    double lat = o.y / 100000.0 * 3.14159265358979 / 180;
    const bool fine = std::abs(d.x - o.x) < 64 && std::abs(d.y - o.y) < 64;
    return {(d.x - o.x) * std::cos(lat), double(d.y - o.y), (fine ? 1024 : 4096) / 4559.0};
}

// 0 none, 1..4 slight, plain, dead, sharp left, 5..8 the same right, 9 U-turn.
inline int turnType(Vec in, Vec out)
{
    if ((in.x == 0 && in.y == 0) || (out.x == 0 && out.y == 0)) return 0;
    double cross = in.x * out.y - in.y * out.x, dot = in.x * out.x + in.y * out.y, c = std::fabs(cross);
    int side = cross < 0 ? 0 : 4;
    if (dot < 0) {
        double n = -dot;
        if (n > 4 * c) return 0;
        return c < n ? side + 1 : (5 * n >= c ? side + 2 : side + 3);
    }
    if (5 * dot < c) return side + 3;
    if (c > 2 * dot) return side + 2;
    return 3 * c > dot ? side + 4 : 9;
}

inline uint32_t turnCost(int type, const mapgen::Segment &arrival, const mapgen::Segment &departure, bool rightHand,
                         const uint8_t opts[9])
{
    static const uint32_t slow[2][13] = {{0, 50, 125, 125, 200, 125, 250, 250, 375, 6000, 375, 75, 125},
                                         {0, 125, 250, 250, 375, 50, 125, 125, 200, 6000, 375, 75, 125}};
    const uint32_t *t = slow[rightHand ? 1 : 0];
    uint32_t c = t[type];
    bool crosses = rightHand ? (type >= 1 && type <= 4) : (type >= 5 && type <= 8);
    if (crosses &&
        ((arrival.roadClass <= 4 && departure.roadClass <= 4) || (arrival.roadClass >= 5 && departure.roadClass >= 5)))
        c /= 2;
    c = std::max<uint32_t>(c, 15);
    auto oneWay = [](const mapgen::Segment &x) { return (x.flags & 3) == 1 || (x.flags & 3) == 2; };
    if (arrival.flags & ROUNDABOUT) c = 0;
    else if (departure.flags & ROUNDABOUT) c = t[11];
    else if (oneWay(arrival) && oneWay(departure)) c = std::min(c / 2, t[12]);
    return c * (255u - opts[0]) / 256;
}

// The types of the turn from `arrival` into `departure` at `node` the unit's integer headings may
// give: a few degrees either way (its tables of the cosine differ a little), and where a heading
// vector is only a few of its units long, each component up to a unit lower (it shifts each down
// to a whole unit: a first point a metre off the node turns the heading by several degrees).
inline std::vector<int> turnTypes(const mapgen::RoadMap &m, int arrival, int departure, int node)
{
    const Vec in = leaving(m, m.segments[static_cast<size_t>(arrival)], node),
              out = leaving(m, m.segments[static_cast<size_t>(departure)], node);
    // A unit off matters beyond the 2 degrees where a vector is under 40 units long.
    auto floored = [](const Vec &v) {
        std::vector<Vec> all = {v};
        if (std::hypot(v.x, v.y) < 40 * v.unit)
            for (double dx : {-1.0, -0.5, 0.0})
                for (double dy : {-1.0, -0.5, 0.0}) all.push_back({v.x + dx * v.unit, v.y + dy * v.unit, v.unit});
        return all;
    };
    std::vector<int> types;
    for (const Vec &i : floored(in))
        for (const Vec &u : floored(out))
            for (double deg : {-2.0, 0.0, 2.0}) {
                double r = deg * 3.14159265358979 / 180;
                int t = turnType(i, {u.x * std::cos(r) - u.y * std::sin(r), u.x * std::sin(r) + u.y * std::cos(r)});
                if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
            }
    return types;
}

// The cheapest and dearest cost of the turn from `arrival` into `departure` at `node` over the
// types the unit may give it; nothing at a node of two segments.
// `segments`: how many segment ends meet at `node` (a loop counts twice).
inline std::pair<uint32_t, uint32_t> turnCostRangeAt(const mapgen::RoadMap &m, int arrival, int departure, int node,
                                                     size_t segments, const uint8_t opts[9])
{
    if (segments <= 2) return {0, 0};
    const auto &a = m.segments[static_cast<size_t>(arrival)], &d = m.segments[static_cast<size_t>(departure)];
    uint32_t lo = UINT32_MAX, hi = 0;
    for (int type : turnTypes(m, arrival, departure, node)) {
        uint32_t c = turnCost(type, a, d, (m.flags & 1) == 0, opts);
        lo = std::min(lo, c), hi = std::max(hi, c);
    }
    return {lo, hi};
}

inline std::pair<uint32_t, uint32_t> turnCostRange(const mapgen::RoadMap &m, int arrival, int departure, int node,
                                                   const uint8_t opts[9])
{
    size_t segments = 0;
    for (const auto &x : m.segments) segments += (x.end1 == node) + (x.end2 == node);
    return turnCostRangeAt(m, arrival, departure, node, segments, opts);
}

// The cheapest cost with turn costs (each at its cheapest type): a Dijkstra over (segment,
// node reached) states, for the same maps as `cheapest`.
inline uint64_t cheapestWithTurns(const mapgen::RoadMap &m, const Place &from, const Place &to, const uint8_t opts[9])
{
    const size_t n = m.segments.size();
    // Each segment under each of its ends (a loop twice): the ends meeting at a node are its
    // list's length, counted once here rather than over the whole map at every turn.
    std::vector<std::vector<int>> at(m.nodes.size());
    for (size_t i = 0; i < n; ++i) {
        at[static_cast<size_t>(m.segments[i].end1)].push_back(static_cast<int>(i));
        if (m.segments[i].end2 >= 0) at[static_cast<size_t>(m.segments[i].end2)].push_back(static_cast<int>(i));
    }
    auto turnRange = [&](int arrival, int departure, int node, const uint8_t *options) {
        return turnCostRangeAt(m, arrival, departure, node, at[static_cast<size_t>(node)].size(), options);
    };
    // State 2i: segment i driven to its first node; 2i+1: to its second.
    std::vector<uint64_t> dist(2 * n, UINT64_MAX);
    using Item = std::pair<uint64_t, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    auto reach = [&](size_t state, uint64_t c) {
        if (c < dist[state]) queue.push({dist[state] = c, state});
    };
    const auto &start = m.segments[static_cast<size_t>(from.segment)];
    size_t si = static_cast<size_t>(from.segment);
    bool bothStart = (start.flags & 3) == 3;
    if (bothStart || mayTravel(start, false)) reach(2 * si, cost(from.toEnd1, factor(start, opts)));
    if (bothStart || mayTravel(start, true)) reach(2 * si + 1, cost(from.toEnd2, factor(start, opts)));
    const auto &end = m.segments[static_cast<size_t>(to.segment)];
    bool bothEnd = (end.flags & 3) == 3;
    uint64_t best = UINT64_MAX;
    while (!queue.empty()) {
        auto [d, state] = queue.top();
        queue.pop();
        if (d != dist[state] || d >= best) continue;
        int s = static_cast<int>(state / 2);
        const auto &seg = m.segments[static_cast<size_t>(s)];
        int node = state % 2 ? seg.end2 : seg.end1;
        // Arriving at the destination's segment through this node.
        if (s != to.segment && (node == end.end1 || node == end.end2)) {
            bool throughFirst = node == end.end1;
            if (bothEnd || mayTravel(end, throughFirst))
                best = std::min(best, d + turnRange(s, to.segment, node, opts).first +
                                          cost(throughFirst ? to.toEnd1 : to.toEnd2, factor(end, opts)));
        }
        for (int t : at[static_cast<size_t>(node)]) {
            const auto &next = m.segments[static_cast<size_t>(t)];
            if (t == s || next.end2 < 0 || t == from.segment) continue;
            bool toEnd2 = next.end1 == node;
            if (!mayTravel(next, toEnd2)) continue;
            reach(2 * static_cast<size_t>(t) + (toEnd2 ? 1 : 0),
                  d + turnRange(s, t, node, opts).first + cost(next.length, factor(next, opts)));
        }
    }
    return best;
}

// The range of a path's cost with its turns (cheapest and dearest type of each).
inline std::pair<uint64_t, uint64_t> pathCostWithTurns(const mapgen::RoadMap &m, const std::vector<int> &path,
                                                       const Place &from, const Place &to, const uint8_t opts[9])
{
    Verdict v = validate(m, path, from, to, opts);
    uint64_t lo = v.cost, hi = v.cost;
    for (size_t i = 1; i < path.size(); ++i) {
        const auto &a = m.segments[static_cast<size_t>(path[i - 1])], &b = m.segments[static_cast<size_t>(path[i])];
        int node = (a.end1 == b.end1 || a.end1 == b.end2) ? a.end1 : a.end2;
        if (i >= 2) {
            // The node the previous segment was left by, when it shares both ends with this one.
            const auto &before = m.segments[static_cast<size_t>(path[i - 2])];
            int entered = (before.end1 == a.end1 || before.end2 == a.end1) ? a.end1 : a.end2;
            node = entered == a.end1 ? a.end2 : a.end1;
        }
        auto [l, h] = turnCostRange(m, path[i - 1], path[i], node, opts);
        lo += l, hi += h;
    }
    return {lo, hi};
}

} // namespace oracle

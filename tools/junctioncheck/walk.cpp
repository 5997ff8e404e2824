// Matching the engine's shape points to the extract's nodes and edges.
#include "walk.h"

#include <algorithm>
#include <cmath>

namespace junctioncheck {

namespace {

constexpr double kOnEdgeMetres = 4; // a place the engine put on a road lies on the OSM edge (a
                                     // standing car where map matching holds it, a metre or two off)

// A road node at p, preferably a neighbour of `prev`; one a unit off only where none is at p (the
// card may round a position by a unit, and nodes a unit apart exist).
int64_t nodeAt(const OsmModel &m, const Pos &p, int64_t prev)
{
    for (int reach = 0; reach <= 1; ++reach) {
        int64_t found = 0;
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy) {
                auto it = m.nodesAt.find({p.x + dx, p.y + dy});
                if (it == m.nodesAt.end()) continue;
                for (int64_t n : it->second) {
                    if (prev != 0 && !osmmodel_waysOfEdge(m, prev, n).empty()) return n;
                    if (found == 0) found = n;
                }
            }
        if (found != 0) return found;
    }
    return 0;
}

// Metres from p to the segment a-b, and where along it (0 at a, 1 at b).
double toSegment(const Pos &p, const Pos &a, const Pos &b, double *t)
{
    double k = std::cos(a.y * 1e-5 * M_PI / 180) * 1.11319, n = 1.11319;
    double ax = 0, ay = 0, bx = (b.x - a.x) * k, by = (b.y - a.y) * n, px = (p.x - a.x) * k, py = (p.y - a.y) * n;
    double len2 = bx * bx + by * by;
    double s = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0;
    if (t) *t = s;
    return std::hypot(px - (ax + s * bx), py - (ay + s * by));
}

std::vector<int64_t> neighbours(const OsmModel &m, int64_t n)
{
    std::vector<int64_t> out;
    auto it = m.waysAt.find(n);
    if (it == m.waysAt.end()) return out;
    for (int64_t id : it->second) {
        const std::vector<int64_t> &w = m.ways.at(id).nodes;
        for (size_t i = 0; i < w.size(); ++i) {
            if (w[i] != n) continue;
            if (i > 0) out.push_back(w[i - 1]);
            if (i + 1 < w.size()) out.push_back(w[i + 1]);
        }
    }
    return out;
}

// The neighbour a of b whose edge holds p.
int64_t edgeEndFor(const OsmModel &m, const Pos &p, int64_t b)
{
    int64_t best = 0;
    double bestMetres = kOnEdgeMetres;
    for (int64_t a : neighbours(m, b)) {
        double d = toSegment(p, m.nodes.at(a), m.nodes.at(b), nullptr);
        if (d <= bestMetres) best = a, bestMetres = d;
    }
    return best;
}

Move moveOf(const OsmModel &m, int64_t a, int64_t b, int leg)
{
    Move mv;
    mv.from = a;
    mv.to = b;
    mv.ways = osmmodel_waysOfEdge(m, a, b);
    mv.leg = leg;
    return mv;
}

// The nodes from a to b along one way that holds both (a and b excluded), if any.
bool fillAlongWay(const OsmModel &m, int64_t a, int64_t b, int leg, std::vector<Move> &out)
{
    auto it = m.waysAt.find(a);
    if (it == m.waysAt.end()) return false;
    for (int64_t id : it->second) {
        const std::vector<int64_t> &w = m.ways.at(id).nodes;
        auto ia = std::find(w.begin(), w.end(), a), ib = std::find(w.begin(), w.end(), b);
        if (ia == w.end() || ib == w.end()) continue;
        int step = ib > ia ? 1 : -1;
        for (auto k = ia; k != ib; k += step) out.push_back(moveOf(m, *k, *(k + step), leg));
        return true;
    }
    return false;
}

std::string where(const Pos &p) { return std::to_string(p.y) + " " + std::to_string(p.x); }

// A leg that never reaches a node: both ends on one edge.
bool withinOneEdge(const OsmModel &m, const Pos &p, const Pos &q, int leg, std::vector<Move> &out)
{
    for (const auto &[id, w] : m.ways) {
        if (!w.road) continue;
        for (size_t i = 0; i + 1 < w.nodes.size(); ++i) {
            double tp, tq;
            const Pos &a = m.nodes.at(w.nodes[i]), &b = m.nodes.at(w.nodes[i + 1]);
            if (toSegment(p, a, b, &tp) > kOnEdgeMetres || toSegment(q, a, b, &tq) > kOnEdgeMetres) continue;
            Move mv = tq >= tp ? moveOf(m, w.nodes[i], w.nodes[i + 1], leg) : moveOf(m, w.nodes[i + 1], w.nodes[i], leg);
            mv.partialStart = mv.partialEnd = true;
            out.push_back(mv);
            return true;
        }
    }
    return false;
}

} // namespace

double walk_metres(const Pos &a, const Pos &b)
{
    double k = std::cos((a.y + b.y) * 0.5e-5 * M_PI / 180) * 1.11319;
    return std::hypot((b.x - a.x) * k, (b.y - a.y) * 1.11319);
}

bool walk_onWay(const Move &mv, int64_t way) { return std::find(mv.ways.begin(), mv.ways.end(), way) != mv.ways.end(); }

LegWalk walk_leg(const OsmModel &m, const std::vector<Pos> &shape, int leg, std::vector<std::string> &problems)
{
    LegWalk out;
    std::vector<Pos> points;
    for (const Pos &p : shape)
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    if (points.empty()) return out;
    out.start = points.front();
    out.end = points.back();
    for (size_t i = 1; i < points.size(); ++i) out.metres += walk_metres(points[i - 1], points[i]);
    std::vector<int64_t> nodes;
    int64_t prev = 0;
    for (const Pos &p : points) {
        int64_t n = nodeAt(m, p, prev);
        nodes.push_back(n);
        if (n != 0) prev = n;
    }
    size_t first = 0;
    while (first < nodes.size() && nodes[first] == 0) ++first;
    if (first == nodes.size()) {
        if (points.size() > 1 && !withinOneEdge(m, points.front(), points.back(), leg, out.moves))
            problems.push_back("leg " + std::to_string(leg) + ": no road of the extract under " + where(points.front()));
        return out;
    }
    if (first > 0) {
        int64_t a = edgeEndFor(m, points.front(), nodes[first]);
        if (a == 0) problems.push_back("leg " + std::to_string(leg) + ": start " + where(points.front()) + " on no road");
        else {
            out.moves.push_back(moveOf(m, a, nodes[first], leg));
            out.moves.back().partialStart = true;
        }
    }
    int64_t at = nodes[first];
    for (size_t i = first + 1; i < nodes.size(); ++i) {
        if (nodes[i] == 0 || nodes[i] == at) continue;
        if (!osmmodel_waysOfEdge(m, at, nodes[i]).empty()) out.moves.push_back(moveOf(m, at, nodes[i], leg));
        else if (!fillAlongWay(m, at, nodes[i], leg, out.moves))
            problems.push_back("leg " + std::to_string(leg) + ": no road from node " + std::to_string(at) + " to " +
                               std::to_string(nodes[i]));
        at = nodes[i];
    }
    if (nodes.back() == 0) {
        int64_t b = edgeEndFor(m, points.back(), at);
        if (b == 0) problems.push_back("leg " + std::to_string(leg) + ": end " + where(points.back()) + " on no road");
        else {
            out.moves.push_back(moveOf(m, at, b, leg));
            out.moves.back().partialEnd = true;
        }
    }
    return out;
}

std::vector<Move> walk_trip(const std::vector<LegWalk> &legs)
{
    std::vector<Move> out;
    for (const LegWalk &l : legs)
        for (size_t i = 0; i < l.moves.size(); ++i) {
            const Move &mv = l.moves[i];
            // A stop between two nodes that the car drives on from, the same way.
            if (i == 0 && !out.empty() && out.back().partialEnd && mv.partialStart && out.back().from == mv.from &&
                out.back().to == mv.to) {
                out.back().partialEnd = mv.partialEnd;
                continue;
            }
            out.push_back(mv);
        }
    return out;
}

} // namespace junctioncheck

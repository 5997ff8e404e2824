// Matching the engine's shape points to the extract's nodes and edges.
#include "walk.h"

#include <algorithm>
#include <cmath>

namespace junctioncheck {

namespace {

constexpr double kOnEdgeMetres = 4; // a place the engine put on a road lies on the OSM edge (a
                                    // standing car where map matching holds it, a metre or two off)
constexpr double kMoveMetres = 1.5; // a part move shorter than this is the card's rounding (a unit
                                    // is up to 1.1 m, 1.5 m across): the place is on the node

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
bool fillAlongWay(const OsmModel &m, int64_t a, int64_t b, int leg, std::vector<Move> *out)
{
    auto it = m.waysAt.find(a);
    if (it == m.waysAt.end()) return false;
    for (int64_t id : it->second) {
        const std::vector<int64_t> &w = m.ways.at(id).nodes;
        auto ia = std::find(w.begin(), w.end(), a), ib = std::find(w.begin(), w.end(), b);
        if (ia == w.end() || ib == w.end()) continue;
        int step = ib > ia ? 1 : -1;
        if (out)
            for (auto k = ia; k != ib; k += step) out->push_back(moveOf(m, *k, *(k + step), leg));
        return true;
    }
    return false;
}

std::string where(const Pos &p) { return std::to_string(p.y) + " " + std::to_string(p.x); }

// A leg that never reaches a node: both ends on one edge.
bool withinOneEdge(const OsmModel &m, const Pos &p, const Pos &q, int leg, std::vector<Move> &out)
{
    for (const auto &[id, i] : osmmodel_edgesNear(m, p)) {
        const std::vector<int64_t> &n = m.ways.at(id).nodes;
        double tp, tq;
        const Pos &a = m.nodes.at(n[i]), &b = m.nodes.at(n[i + 1]);
        if (toSegment(p, a, b, &tp) > kOnEdgeMetres || toSegment(q, a, b, &tq) > kOnEdgeMetres) continue;
        Move mv = tq >= tp ? moveOf(m, n[i], n[i + 1], leg) : moveOf(m, n[i + 1], n[i], leg);
        mv.partialStart = mv.partialEnd = true;
        out.push_back(mv);
        return true;
    }
    return false;
}

// Where a point of the shape may put the drive: on a node, or (at the leg's ends) part of the way
// along an edge. Nodes closer together than a card unit share one point, so a point may stand for
// several nodes in a row, and the one that joins the points before and after is the one driven.
enum Kind { ON_NODE, PART_START, PART_END };
struct Candidate {
    Kind kind;
    int64_t node;  // where the drive is at this point (a part start: the node it heads for; a
                   // part end: the node it leaves)
    int64_t other; // the edge's other node of a part move
    double cost;   // how far the point is from being this, metres
};

struct Step {
    double cost = 1e18;
    int back = -1; // candidate of the layer before, or of this layer (several nodes at one point)
    bool sameLayer = false;
    bool broke = false; // no road from the layer before
};

struct Layer {
    size_t point;
    std::vector<Candidate> candidates;
    std::vector<Step> steps;
};

void addCandidate(std::vector<Candidate> &out, Candidate c)
{
    for (Candidate &o : out)
        if (o.kind == c.kind && o.node == c.node && o.other == c.other) {
            o.cost = std::min(o.cost, c.cost);
            return;
        }
    out.push_back(c);
}

std::vector<Candidate> candidatesAt(const OsmModel &m, const Pos &p, bool first, bool last)
{
    std::vector<Candidate> out;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            auto it = m.nodesAt.find({p.x + dx, p.y + dy});
            if (it == m.nodesAt.end()) continue;
            for (int64_t n : it->second) addCandidate(out, {ON_NODE, n, 0, walk_metres(p, m.nodes.at(n))});
        }
    if (!first && !last) return out;
    // A leg's end may lie off the node the card rounds it to, or along an edge.
    for (const auto &[id, i] : osmmodel_edgesNear(m, p)) {
        const int64_t a = m.ways.at(id).nodes[i], b = m.ways.at(id).nodes[i + 1];
        const Pos &pa = m.nodes.at(a), &pb = m.nodes.at(b);
        double t, off = toSegment(p, pa, pb, &t);
        if (off > kOnEdgeMetres) continue;
        const double length = walk_metres(pa, pb), fromA = t * length, toB = (1 - t) * length;
        if (fromA < kMoveMetres) addCandidate(out, {ON_NODE, a, 0, walk_metres(p, pa)});
        if (toB < kMoveMetres) addCandidate(out, {ON_NODE, b, 0, walk_metres(p, pb)});
        if (fromA < kMoveMetres || toB < kMoveMetres) continue;
        // A node at the point comes before an edge beside it.
        for (bool forward : {true, false}) {
            int64_t from = forward ? a : b, to = forward ? b : a;
            if (first) addCandidate(out, {PART_START, to, from, off + 0.5});
            if (last) addCandidate(out, {PART_END, from, to, off + 0.5});
        }
    }
    return out;
}

// The cost of going on from node a at one point to node b at the next, or -1 where no road joins
// them.
double joinCost(const OsmModel &m, int64_t a, int64_t b)
{
    if (a == b || !osmmodel_waysOfEdge(m, a, b).empty()) return 0;
    return fillAlongWay(m, a, b, 0, nullptr) ? 3 : -1;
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
    std::vector<Layer> layers;
    bool anyNode = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool first = i == 0 && points.size() > 1, last = i + 1 == points.size() && points.size() > 1;
        Layer l{i, candidatesAt(m, points[i], first, last), {}};
        for (const Candidate &c : l.candidates) anyNode = anyNode || (c.kind == ON_NODE && c.cost < 2.5);
        if (!l.candidates.empty()) layers.push_back(std::move(l));
    }
    if (!anyNode) {
        if (points.size() > 1 && !withinOneEdge(m, points.front(), points.back(), leg, out.moves))
            problems.push_back("leg " + std::to_string(leg) + ": no road of the extract under " +
                               where(points.front()));
        return out;
    }
    if (layers.front().point != 0)
        problems.push_back("leg " + std::to_string(leg) + ": start " + where(points.front()) + " on no road");
    if (layers.back().point + 1 != points.size())
        problems.push_back("leg " + std::to_string(leg) + ": end " + where(points.back()) + " on no road");
    // The cheapest way through the points' candidates that roads join.
    for (size_t li = 0; li < layers.size(); ++li) {
        Layer &l = layers[li];
        l.steps.assign(l.candidates.size(), Step{});
        bool reached = false;
        for (size_t c = 0; c < l.candidates.size(); ++c) {
            const Candidate &cand = l.candidates[c];
            if (li == 0) {
                if (cand.kind != PART_END) l.steps[c].cost = cand.cost;
                reached = true;
                continue;
            }
            if (cand.kind == PART_START) continue;
            const Layer &prev = layers[li - 1];
            for (size_t b = 0; b < prev.candidates.size(); ++b) {
                if (prev.candidates[b].kind == PART_END) continue;
                // A part move's shape goes to its node (or from it) with nothing between.
                if ((prev.candidates[b].kind == PART_START || cand.kind == PART_END) &&
                    prev.candidates[b].node != cand.node)
                    continue;
                double join = joinCost(m, prev.candidates[b].node, cand.node);
                if (join < 0 || prev.steps[b].cost + join + cand.cost >= l.steps[c].cost) continue;
                l.steps[c] = {prev.steps[b].cost + join + cand.cost, static_cast<int>(b), false, false};
                reached = true;
            }
        }
        if (!reached) {
            const Layer &prev = layers[li - 1];
            size_t best = 0;
            for (size_t b = 1; b < prev.steps.size(); ++b)
                if (prev.steps[b].cost < prev.steps[best].cost) best = b;
            problems.push_back("leg " + std::to_string(leg) + ": no road from node " +
                               std::to_string(prev.candidates[best].node) + " to " +
                               std::to_string(l.candidates.front().node));
            for (size_t c = 0; c < l.candidates.size(); ++c)
                if (l.candidates[c].kind != PART_START)
                    l.steps[c] = {prev.steps[best].cost + 100 + l.candidates[c].cost, static_cast<int>(best), false,
                                  true};
        }
        // Nodes closer than a unit at one point: the drive may pass several of them there.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t a = 0; a < l.candidates.size(); ++a)
                for (size_t c = 0; c < l.candidates.size(); ++c) {
                    const Candidate &from = l.candidates[a], &to = l.candidates[c];
                    if (a == c || from.kind == PART_END || to.kind != ON_NODE || l.steps[a].cost >= 1e17 ||
                        osmmodel_waysOfEdge(m, from.node, to.node).empty())
                        continue;
                    double cost = l.steps[a].cost + 1 + to.cost;
                    if (cost < l.steps[c].cost) l.steps[c] = {cost, static_cast<int>(a), true, false}, changed = true;
                }
        }
    }
    // Back from the cheapest end.
    const Layer &end = layers.back();
    size_t best = 0;
    for (size_t c = 1; c < end.steps.size(); ++c)
        if (end.steps[c].cost < end.steps[best].cost) best = c;
    std::vector<std::pair<const Candidate *, bool>> path; // the candidate, and whether no road led to it
    for (long li = static_cast<long>(layers.size()) - 1, c = static_cast<long>(best); li >= 0 && c >= 0;) {
        const Layer &l = layers[static_cast<size_t>(li)];
        const Step &s = l.steps[static_cast<size_t>(c)];
        path.emplace_back(&l.candidates[static_cast<size_t>(c)], s.broke);
        if (!s.sameLayer) --li;
        c = s.back;
    }
    std::reverse(path.begin(), path.end());
    for (size_t k = 0; k < path.size(); ++k) {
        const Candidate &c = *path[k].first;
        if (c.kind == PART_START) {
            out.moves.push_back(moveOf(m, c.other, c.node, leg));
            out.moves.back().partialStart = true;
        }
        if (k > 0 && !path[k].second) {
            int64_t a = path[k - 1].first->node;
            if (a != c.node && !osmmodel_waysOfEdge(m, a, c.node).empty())
                out.moves.push_back(moveOf(m, a, c.node, leg));
            else if (a != c.node) fillAlongWay(m, a, c.node, leg, &out.moves);
        }
        if (c.kind == PART_END) {
            out.moves.push_back(moveOf(m, c.node, c.other, leg));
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

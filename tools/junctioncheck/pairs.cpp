// Random journeys across an extract.
#include "pairs.h"

#include "osmimport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace junctioncheck {

// Draws repeatable random journeys from the map model, has the engine plan each one, and sorts the
// answers into a PairsResult. openNodes feeds both pickers, and roadNear drops places whose
// position could belong to a second road, because the engine is handed positions and not node ids.
// pairs_check and pairs_checkPlaces run check_trip on a journey that was found. Where none was,
// they ask reach_find first strictly, then leniently, to tell a miss from a fair refusal.
bool pairs_importCard(const std::string &osm, const std::string &dir, std::string *error)
{
    osmimport::Import import;
    if (!osmimport::importOsm(osm, import, error)) return false;
    return osmimport::writeImport(import, dir + "/korvex", error);
}

namespace {

// Gathers every node of every way through the given nodes, not just the neighbours, so a road that
// meets one of those ways far off still counts as joined. Nodes on no way add nothing.
std::set<int64_t> joinedAt(const OsmModel &m, std::initializer_list<int64_t> nodes)
{
    std::set<int64_t> joined;
    for (int64_t n : nodes) {
        auto at = m.waysAt.find(n);
        if (at == m.waysAt.end()) continue;
        for (int64_t id : at->second) joined.insert(m.ways.at(id).nodes.begin(), m.ways.at(id).nodes.end());
    }
    return joined;
}

// Whether a road sharing no node with the roads through `through` passes within `units` of p.
bool roadNear(const OsmModel &m, const Pos &p, std::initializer_list<int64_t> through, double units)
{
    // The roads' nodes are gathered only once an edge is that near: every road node is asked.
    std::set<int64_t> joined;
    // A flag of its own, since an empty set could not tell "not gathered yet" from "nothing
    // joined".
    bool gathered = false;
    // Longitude units shrink with the latitude's cosine: distances in latitude units.
    const double k = std::cos(p.y / 100000.0 * 3.14159265358979 / 180.0);
    for (const auto &[id, i] : osmmodel_edgesNear(m, p)) {
        const Way &w = m.ways.at(id);
        if (!w.road || i + 1 >= w.nodes.size()) continue;
        // An edge with an end whose position the model lacks cannot be measured and is passed
        // over.
        auto a = m.nodes.find(w.nodes[i]), b = m.nodes.find(w.nodes[i + 1]);
        if (a == m.nodes.end() || b == m.nodes.end()) continue;
        // Both ends are taken relative to p, so p is the origin below. At latitude 60 the cosine
        // is 0.5, and 100 units of longitude count as 50.
        double ax = (a->second.x - p.x) * k, ay = a->second.y - p.y, bx = (b->second.x - p.x) * k, by = b->second.y - p.y;
        double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        // The nearest point of the edge to the origin, kept between its ends. From (-3, 1) to (1,
        // 1), len is 16 and t is 12 / 16 = 0.75, which gives the point (0, 1) at distance 1. An
        // edge of no length takes t = 0, its first node.
        double t = len > 0 ? std::clamp(-(ax * dx + ay * dy) / len, 0.0, 1.0) : 0.0;
        if (std::hypot(ax + t * dx, ay + t * dy) > units) continue;
        // Most edges this near are of the roads through those nodes themselves.
        if (std::any_of(through.begin(), through.end(), [&](int64_t n) {
                auto at = m.waysAt.find(n);
                return at != m.waysAt.end() && std::find(at->second.begin(), at->second.end(), id) != at->second.end();
            }))
            continue;
        if (!gathered) joined = joinedAt(m, through), gathered = true;
        // One shared node is enough to treat the road as connected and go on to the next edge.
        if (std::none_of(w.nodes.begin(), w.nodes.end(), [&](int64_t x) { return joined.count(x) != 0; }))
            return true;
    }
    return false;
}

// Interpolates in map units by the share of the edge's length in metres: 20 m along an 80 m edge
// is t = 0.25, so an x difference of 72 moves the place by 18. An edge of no length gives a's own
// position.
Pos placeAlong(const OsmModel &m, const PlacePair &p)
{
    const Pos &a = m.nodes.at(p.a), &b = m.nodes.at(p.b);
    double length = walk_metres(a, b), t = length > 0 ? p.metres / length : 0;
    return {a.x + static_cast<int32_t>(std::lround((b.x - a.x) * t)), a.y + static_cast<int32_t>(std::lround((b.y - a.y) * t))};
}

// Nodes of roads open to cars, those beside another road left out (`leftOut`: how many).
std::vector<int64_t> openNodes(const OsmModel &m, int *leftOut)
{
    std::vector<int64_t> open;
    if (leftOut) *leftOut = 0;
    for (const auto &[n, ways] : m.waysAt)
        for (int64_t id : ways) {
            const Way &w = m.ways.at(id);
            auto usable = [](Access a) { return a == Access::Open || a == Access::Destination; };
            if (w.tags.count("highway") && (usable(w.car[0].access) || usable(w.car[1].access))) {
                // The unit is told a place by its position: beside a bridge it may be either road.
                if (pairs_besideAnotherRoad(m, n)) {
                    if (leftOut) ++*leftOut;
                } else {
                    open.push_back(n);
                }
                // The first usable way settles the node, kept or left out. Without this a junction
                // of three roads would be listed, or counted in leftOut, up to three times and
                // drawn more often.
                break;
            }
        }
    return open;
}

} // namespace

bool pairs_besideAnotherRoad(const OsmModel &m, int64_t n)
{
    if (!m.waysAt.count(n)) return false;
    return roadNear(m, m.nodes.at(n), {n}, 2.0);
}

std::vector<std::pair<int64_t, int64_t>> pairs_pick(const OsmModel &m, int count, unsigned seed, int *leftOut)
{
    std::vector<int64_t> open = openNodes(m, leftOut);
    std::vector<std::pair<int64_t, int64_t>> out;
    // With no node the modulo below would divide by zero, and with one the loop would never find a
    // distinct pair.
    if (open.size() < 2) return out;
    // A generator of fixed definition, so a seed means the same pairs on every machine.
    std::mt19937 random(seed);
    while (static_cast<int>(out.size()) < count) {
        // Separate declarators fix the order of the draws, a before b. As two arguments of one
        // call their order would be unspecified, and a seed could give swapped pairs.
        int64_t a = open[random() % open.size()], b = open[random() % open.size()];
        if (a != b) out.emplace_back(a, b);
    }
    return out;
}

// May return fewer than `count`: edges can run out, be too short, or lie too near another road.
std::vector<PlacePair> pairs_pickPlaces(const OsmModel &m, int count, unsigned seed)
{
    std::vector<PlacePair> out;
    std::vector<int64_t> open = openNodes(m, nullptr);
    if (open.empty() || count <= 0) return out;
    std::mt19937 random(seed + 1);
    // The edges places go on: each road leaving a restriction's via node (from the via), then
    // random edges of open roads.
    std::vector<std::pair<int64_t, int64_t>> edges;
    std::set<std::pair<int64_t, int64_t>> taken;
    for (const Restriction &r : m.restrictions) {
        // A viaNode of 0 marks a restriction that runs over via ways, which has no single node to
        // start from.
        if (r.viaNode == 0 || !m.waysAt.count(r.viaNode)) continue;
        for (int64_t id : m.waysAt.at(r.viaNode)) {
            const Way &w = m.ways.at(id);
            // Looks at each occurrence of the via, as a way may pass it twice. At i = 0, i - 1
            // wraps to the largest size_t and fails the bounds test. `taken` keeps restrictions
            // sharing a via from adding an edge again.
            for (size_t i = 0; i < w.nodes.size(); ++i)
                if (w.nodes[i] == r.viaNode)
                    for (size_t j : {i - 1, i + 1})
                        if (j < w.nodes.size() && taken.insert({r.viaNode, w.nodes[j]}).second)
                            edges.emplace_back(r.viaNode, w.nodes[j]);
        }
    }
    // Shuffled before the cut, so the half that stays is a sample and not just the first
    // restrictions. For a count of 25 at most 12 such edges stay.
    std::shuffle(edges.begin(), edges.end(), random);
    if (static_cast<int>(edges.size()) > count / 2) edges.resize(static_cast<size_t>(count / 2));
    // The guard ends the loop on an extract with too few edges: a count of 25 allows 2500 draws.
    for (int guard = 0; static_cast<int>(edges.size()) < count && guard < 100 * count; ++guard) {
        int64_t n = open[random() % open.size()];
        const std::vector<int64_t> &ways = m.waysAt.at(n);
        const Way &w = m.ways.at(ways[random() % ways.size()]);
        // Where n is the way's last node there is no next one, and the draw is spent without an
        // edge.
        size_t i = static_cast<size_t>(std::find(w.nodes.begin(), w.nodes.end(), n) - w.nodes.begin());
        if (i + 1 < w.nodes.size() && taken.insert({n, w.nodes[i + 1]}).second) edges.emplace_back(n, w.nodes[i + 1]);
    }
    for (const auto &[a, b] : edges) {
        PlacePair p;
        p.a = a;
        p.b = b;
        double length = walk_metres(m.nodes.at(a), m.nodes.at(b));
        // Shorter, the place is at a node (the card's rounding).
        if (length < 10) continue;
        // Never past the middle, so the place stays nearer a than b or halfway: 15 m on a 30 m
        // edge, 20 m on a 100 m one.
        p.metres = std::min(20.0, length / 2);
        if (roadNear(m, placeAlong(m, p), {a, b}, 4.0)) continue;
        do p.from = open[random() % open.size()];
        while (p.from == a || p.from == b);
        out.push_back(p);
    }
    return out;
}

void pairs_checkPlaces(const OsmModel &m, const std::vector<PlacePair> &places, PairsResult &out)
{
    for (const PlacePair &p : places) {
        Trip trip = unitrun_plan(unitrun_place(m.nodes.at(p.from)), {unitrun_place(placeAlong(m, p))});
        std::string label = "node " + std::to_string(p.from) + " to " + std::to_string(static_cast<int>(p.metres)) +
                            " m from node " + std::to_string(p.a) + " toward node " + std::to_string(p.b) + ": ";
        if (trip.ok) {
            ++out.journeys;
            for (const std::string &s : check_trip(m, trip)) out.found.push_back(label + s);
            continue;
        }
        // Passing p.b makes the search accept a move onto the edge from either end. Its metres
        // then include that whole last edge, not just the part up to the place.
        Reach sure = reach_find(m, p.from, p.a, Reading::Strict, p.b);
        if (!sure.found) {
            // The conditional picks which counter goes up; the lenient search runs only once the
            // strict one has failed.
            ++(reach_find(m, p.from, p.a, Reading::Lenient, p.b).found ? out.eitherWay : out.unreachable);
            continue;
        }
        ++out.missed;
        out.found.push_back(label + trip.error + ", though a car may drive there (" +
                            std::to_string(static_cast<long>(sure.metres)) + " m by nodes)");
    }
}

std::string pairs_summary(const OsmModel &m, int count, const PairsResult &r)
{
    std::string aside;
    // Each entry brings its own leading comma, so the list can follow the restriction count
    // directly and vanishes when empty.
    for (const auto &[why, n] : m.setAside) aside += ", " + std::to_string(n) + " " + why;
    auto n = [](auto v) { return std::to_string(v); };
    return n(count) + " pairs: " + n(r.journeys) + " journeys, " + n(r.unreachable) + " unreachable for a car, " +
           n(r.eitherWay) + " reachable only by a reading the map leaves open, " + n(r.missed) + " missed; " +
           n(r.roundabouts) + " roundabouts passed; " + n(r.found.size()) +
           " findings\nextract: " + n(m.restrictions.size()) + " restrictions binding a car" + aside + "; " +
           n(m.rings.size()) + " rings, " + n(m.minis.size()) + " mini roundabouts, " + n(m.nodeAccess.size()) +
           " nodes closed or doubtful, traffic keeps " +
           (m.drivingSide > 0   ? "right"
            : m.drivingSide < 0 ? "left"
                                : "right or left") +
           "\n";
}

// `sure` must not be null: it is overwritten whatever the answer, and holds a way only for Missed.
NoJourney pairs_whyNone(const OsmModel &m, int64_t a, int64_t b, Reach *sure)
{
    // No journey is the answer for a place a car may not reach; where the check's own search
    // finds a way, the engine missed it.
    *sure = reach_find(m, a, b, Reading::Strict);
    if (sure->found) return NoJourney::Missed;
    return reach_find(m, a, b, Reading::Lenient).found ? NoJourney::EitherWay : NoJourney::Unreachable;
}

PairsResult pairs_check(const OsmModel &m, const std::vector<std::pair<int64_t, int64_t>> &pairs)
{
    PairsResult out;
    for (const auto &[a, b] : pairs) {
        Trip trip = unitrun_plan(unitrun_place(m.nodes.at(a)), {unitrun_place(m.nodes.at(b))});
        std::string label = "node " + std::to_string(a) + " to node " + std::to_string(b) + ": ";
        if (!trip.ok) {
            Reach sure;
            switch (pairs_whyNone(m, a, b, &sure)) {
            case NoJourney::Unreachable: ++out.unreachable; break;
            case NoJourney::EitherWay: ++out.eitherWay; break;
            case NoJourney::Missed: {
                ++out.missed;
                std::string via;
                // Names at most the first six nodes of the way; a way of eight ends in " ...)".
                for (size_t k = 0; k < sure.nodes.size() && k < 6; ++k) via += " " + std::to_string(sure.nodes[k]);
                out.found.push_back(label + trip.error + ", though a car may drive there (" +
                                    std::to_string(static_cast<long>(sure.metres)) + " m by nodes" + via +
                                    (sure.nodes.size() > 6 ? " ...)" : ")"));
                break;
            }
            }
            continue;
        }
        ++out.journeys;
        for (const std::string &s : check_trip(m, trip)) out.found.push_back(label + s);
        std::vector<std::string> unused;
        // All legs are walked before any is counted, because rules_countExits looks back at the
        // leg before to see how the car came to a leg's start.
        std::vector<LegWalk> legs;
        for (size_t k = 0; k < trip.shapes.size(); ++k)
            legs.push_back(walk_leg(m, trip.shapes[k], static_cast<int>(k), unused));
        // The heading -1 means the car faces no known way. Every passage returned is counted,
        // optional ones and a mini roundabout at a leg's end included.
        for (size_t k = 0; k < legs.size(); ++k)
            out.roundabouts += static_cast<int>(rules_countExits(m, legs, k, -1).size());
    }
    return out;
}

} // namespace junctioncheck

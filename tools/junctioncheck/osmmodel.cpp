// Reading the extract with libosmium and deriving what the checks ask of it: which ways a car
// may drive and which way, the restrictions that bind a car, the rings of the roundabouts.
#include "osmmodel.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace junctioncheck {

namespace {

// Fills an OsmModel in two stages. The libosmium handler copies nodes and ways into the model and
// sets the relations aside; osmmodel_build then derives the rest. The order inside the build
// matters: road flags, access by direction and the node-to-way index come first, the network parts
// and the edge index are made from them, and restrictions and rings come last because they look
// all of that up. The query functions at the end only read the finished model.
const char *const kCarRoads[] = {
    "motorway", "trunk", "primary", "secondary",     "tertiary",   "unclassified", "residential",    "living_street",
    "service",  "track", "road",    "motorway_link", "trunk_link", "primary_link", "secondary_link", "tertiary_link"};

// A missing key reads as an empty string, so callers compare values without first testing whether
// the tag is there.
std::string tag(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

bool isCarRoad(const Tags &t)
{
    // Asked before the area and highway tests, so a ferry route counts as a road without any
    // highway tag.
    if (tag(t, "route") == "ferry") return true;
    // A highway drawn as an area is the surface of a square: its outline is no road to drive along.
    if (tag(t, "area") == "yes") return false;
    std::string h = tag(t, "highway");
    return std::find_if(std::begin(kCarRoads), std::end(kCarRoads), [&](const char *k) { return h == k; }) !=
           std::end(kCarRoads);
}

Tags tagsOf(const osmium::TagList &list)
{
    Tags tags;
    for (const osmium::Tag &t : list) tags.emplace(t.key(), t.value());
    return tags;
}

// Division by 256 rounding down for negatives too: 255 gives 0, -1 gives -1, -256 gives -1 and
// -257 gives -2. Plain integer division rounds toward zero and would make the square around zero
// twice as wide as the others.
int32_t square(int32_t units) { return units >= 0 ? units / 256 : -((-units + 255) / 256); }

// Rounds to the nearest unit instead of cutting off; 180 degrees is 18000000, well inside 32 bits.
int32_t toWorld(double degrees) { return static_cast<int32_t>(std::lround(degrees * 100000.0)); }

// Relations are only collected here, since judging a restriction needs the road flags and cleaned
// node lists that exist after osmmodel_build has gone over the ways.
struct Reader : osmium::handler::Handler {
    OsmModel &m;
    std::vector<RawRelation> &relations;
    Reader(OsmModel &model, std::vector<RawRelation> &r) : m(model), relations(r) {}
    void node(const osmium::Node &n)
    {
        // A node without a position is left out of the model, and osmmodel_build later takes it
        // out of the ways that name it.
        if (!n.location().valid()) return;
        m.nodes[n.id()] = {toWorld(n.location().lon()), toWorld(n.location().lat())};
        if (!n.tags().empty()) m.nodeTags[n.id()] = tagsOf(n.tags());
    }
    void way(const osmium::Way &w)
    {
        Way &way = m.ways[w.id()];
        way.id = w.id();
        for (const osmium::NodeRef &r : w.nodes()) way.nodes.push_back(r.ref());
        way.tags = tagsOf(w.tags());
    }
    void relation(const osmium::Relation &r)
    {
        RawRelation rel{r.id(), tagsOf(r.tags()), {}};
        for (const osmium::RelationMember &mb : r.members()) {
            char type = mb.type() == osmium::item_type::node ? 'n' : mb.type() == osmium::item_type::way ? 'w' : 'r';
            rel.members.push_back({type, mb.ref(), mb.role()});
        }
        relations.push_back(std::move(rel));
    }
};

bool endsAt(const Way &w, int64_t n) { return !w.nodes.empty() && (w.nodes.front() == n || w.nodes.back() == n); }

// The node two ways share at an end of `a`, 0 none.
int64_t endShared(const Way &a, const Way &b)
{
    // The front is tried first, so it is the answer when both ends of `a` lie on `b`. `a` must
    // have nodes; addRestriction makes sure of that with `known` before it asks.
    for (int64_t n : {a.nodes.front(), a.nodes.back()})
        if (std::find(b.nodes.begin(), b.nodes.end(), n) != b.nodes.end()) return n;
    return 0;
}

// Sorts the members by role, lets carrules_restriction judge the tags, then checks that the
// members exist and meet. A relation that passes goes to m.restrictions; one that does not is
// mostly counted by reason in m.setAside.
void addRestriction(OsmModel &m, const RawRelation &r)
{
    Restriction x;
    x.id = r.id;
    for (const RawRelation::Member &mb : r.members) {
        if (mb.role == "from" && mb.type == 'w') x.froms.push_back(mb.ref);
        if (mb.role == "to" && mb.type == 'w') x.tos.push_back(mb.ref);
        if (mb.role == "via" && mb.type == 'n') x.viaNode = mb.ref;
        if (mb.role == "via" && mb.type == 'w') x.viaWays.push_back(mb.ref);
    }
    RestrictionRule rule = carrules_restriction(r.tags, x.froms.size(), x.tos.size());
    if (rule.binding == Binding::NotForCars) ++m.setAside["not for cars (" + rule.why + ")"];
    if (rule.binding == Binding::NoBan) ++m.setAside["no ban (" + rule.why + ")"];
    // A relation judged invalid with no value at all leaves no count behind.
    if (rule.binding == Binding::Invalid && !rule.value.empty()) ++m.setAside["not read (" + rule.why + ")"];
    if (rule.binding != Binding::Binds && rule.binding != Binding::Timed) return;
    x.kind = rule.value;
    // rfind from position 0 tests the prefix: "only_right_turn" matches, "no_left_turn" does not.
    x.only = rule.value.rfind("only_", 0) == 0;
    x.timed = rule.binding == Binding::Timed;
    // Two nodes are the least that gives a way two ends, counted after nodes absent from the
    // extract were dropped. The size test also keeps front() and back() valid further down.
    auto known = [&](int64_t w) { return m.ways.count(w) && m.ways.at(w).road && m.ways.at(w).nodes.size() >= 2; };
    // The first term asks for exactly one sort of via. A node alone gives false != true and
    // passes, ways alone give true != false and pass; both together or neither compare equal and
    // fail.
    bool members = (x.viaNode == 0) != x.viaWays.empty() && std::all_of(x.froms.begin(), x.froms.end(), known) &&
                   std::all_of(x.tos.begin(), x.tos.end(), known) &&
                   std::all_of(x.viaWays.begin(), x.viaWays.end(), known);
    if (!members) {
        ++m.setAside["not read (members missing from the extract)"];
        return;
    }
    // From and to ways start or end at the via (a way running on through it leaves its side open:
    // every reading is allowed).
    bool ends = true;
    // With via ways, the from way has to touch the first of them with one of its own ends.
    // endShared gives 0 when it does not, and endsAt then finds no such end.
    for (int64_t f : x.froms)
        ends = ends &&
               endsAt(m.ways.at(f), x.viaNode != 0 ? x.viaNode : endShared(m.ways.at(f), m.ways.at(x.viaWays.front())));
    for (int64_t t : x.tos)
        ends = ends &&
               endsAt(m.ways.at(t), x.viaNode != 0 ? x.viaNode : endShared(m.ways.at(t), m.ways.at(x.viaWays.back())));
    if (!ends) {
        ++m.setAside["not read (a from or to way runs on through the via)"];
        return;
    }
    // Timed restrictions are counted here and still kept below, so a count in setAside does not by
    // itself mean the restriction was dropped.
    if (x.timed) ++m.setAside["timed, kept or not (" + rule.why + ")"];
    m.restrictions.push_back(x);
}

double headingOf(const Pos &a, const Pos &b)
{
    // The heading is in radians clockwise from north: due east gives pi/2. Degrees of longitude
    // shrink with latitude, so at 60 degrees north 100 units east count as 50; without the cosine,
    // bends would come out distorted.
    double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
    return std::atan2(east, north);
}

// A roundabout piece as driven: its nodes in driving order.
struct Piece {
    int64_t way;
    std::vector<int64_t> nodes;
    bool twoWay;
};

// Whether the cycle's nodes in order turn clockwise (the sign of its area).
bool turnsClockwise(const OsmModel &m, const std::vector<int64_t> &nodes)
{
    // Twice the signed area, negative for clockwise with x east and y north. For (0,0), (0,1),
    // (1,1) the terms are 0, -1 and 0, so the sum is -1: clockwise. The products are taken as
    // doubles because those of two coordinates do not fit 32 bits.
    double area = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Pos &a = m.nodes.at(nodes[i]), &b = m.nodes.at(nodes[(i + 1) % nodes.size()]);
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area < 0;
}

// Joins the pieces head to tail; where several go on from one node (rings touching there), the
// one bending the way the ring bends so far goes on with it (a ring touching another at a node
// turns one way, the other ring away), the least bending of those. Returns the pieces left over.
std::vector<Piece> joinCycles(OsmModel &m, std::vector<Piece> pieces)
{
    // Each piece not yet used starts a chain that grows at its tail until it comes back to its
    // first node or nothing goes on. Pieces need at least two different end nodes: buildRings
    // turns ways closed on themselves into rings before this.
    std::vector<bool> used(pieces.size(), false);
    std::vector<Piece> left;
    for (size_t s = 0; s < pieces.size(); ++s) {
        if (used[s]) continue;
        used[s] = true;
        std::vector<size_t> taken = {s};
        Ring ring;
        ring.nodes = pieces[s].nodes;
        ring.ways = {pieces[s].way};
        ring.twoWay = pieces[s].twoWay;
        bool closed = false;
        while (!closed) {
            int64_t end = ring.nodes.back();
            const Pos &a = m.nodes[ring.nodes[ring.nodes.size() - 2]], &b = m.nodes[end];
            // The side the ring turns to, from its first bend (0 while it has none).
            double side = 0;
            // remainder brings the difference into -pi to pi, positive for a right turn: from
            // heading 350 to 10 degrees the raw -340 becomes +20.
            if (ring.nodes.size() >= 3)
                side = std::remainder(headingOf(m.nodes[ring.nodes[1]], m.nodes[ring.nodes[2]]) -
                                          headingOf(m.nodes[ring.nodes[0]], m.nodes[ring.nodes[1]]),
                                      2 * M_PI);
            int best = -1;
            bool bestReversed = false;
            // Larger than the greatest bend possible, pi plus the 2 pi penalty (about 9.4), so the
            // first fitting piece is taken whatever its bend.
            double bestBend = 100;
            for (size_t k = 0; k < pieces.size(); ++k) {
                if (used[k]) continue;
                for (bool reversed : {false, true}) {
                    // A two-way piece may be joined by its tail as well; a one-way piece only in
                    // its driving direction.
                    if (reversed && !pieces[k].twoWay) continue;
                    const std::vector<int64_t> &n = pieces[k].nodes;
                    int64_t first = reversed ? n.back() : n.front(), second = reversed ? n[n.size() - 2] : n[1];
                    if (first != end) continue;
                    double turn = std::remainder(headingOf(b, m.nodes[second]) - headingOf(a, b), 2 * M_PI);
                    // Turning against the ring's side ranks after every turn with it.
                    double bend = std::fabs(turn) + (side * turn < 0 ? 2 * M_PI : 0);
                    // In a ring turning right, a left bend of 10 degrees ranks as 370, behind a
                    // right bend of 170. While `side` is 0 there is no penalty, and the smallest
                    // bend wins.
                    if (bend < bestBend) best = static_cast<int>(k), bestReversed = reversed, bestBend = bend;
                }
            }
            // The chain stays open. Its pieces remain marked as used, so no later start takes
            // them, and they are handed back for addChords to try.
            if (best < 0) break;
            used[static_cast<size_t>(best)] = true;
            taken.push_back(static_cast<size_t>(best));
            std::vector<int64_t> n = pieces[static_cast<size_t>(best)].nodes;
            if (bestReversed) std::reverse(n.begin(), n.end());
            ring.ways.insert(pieces[static_cast<size_t>(best)].way);
            ring.twoWay = ring.twoWay || pieces[static_cast<size_t>(best)].twoWay;
            // The joint and the start node must not be stored twice: 1,2,3 joined with 3,4,1
            // becomes 1,2,3,4. A piece that does not close the ring loses only its first node.
            if (n.back() == ring.nodes.front()) {
                ring.nodes.insert(ring.nodes.end(), n.begin() + 1, n.end() - 1);
                closed = true;
            } else {
                ring.nodes.insert(ring.nodes.end(), n.begin() + 1, n.end());
            }
        }
        if (closed) m.rings.push_back(ring);
        else
            for (size_t k : taken) left.push_back(pieces[k]);
    }
    return left;
}

// Ring pieces off the cycles (joined head to tail), and single one-way roads named as a ring
// (not joined: the two carriageways of a street named as the ring meet outside it), that run from
// one node of a cycle to another node of it: chords of that ring, a driver still on the
// roundabout along them (a turbo roundabout's lanes).
void addChords(OsmModel &m, std::vector<Piece> candidates, size_t pieces)
{
    // The first `pieces` candidates are ring pieces, the rest one-way roads sharing a ring's name.
    // `used` spans the loop over the rings, so a way becomes a chord of one ring at most.
    std::vector<bool> used(candidates.size(), false);
    for (Ring &ring : m.rings) {
        auto onCycle = [&](int64_t n) {
            return std::find(ring.nodes.begin(), ring.nodes.end(), n) != ring.nodes.end();
        };
        for (size_t s = 0; s < candidates.size(); ++s) {
            if (used[s] || !onCycle(candidates[s].nodes.front())) continue;
            std::vector<size_t> chain = {s};
            int64_t end = candidates[s].nodes.back();
            // Follows pieces head to tail until one ends on the cycle. The chain test keeps a
            // piece from being taken twice, and the length limit ends the search.
            while (!onCycle(end) && chain.size() < candidates.size()) {
                size_t next = candidates.size();
                // The test on `s` stops a named road from being continued, and the bound on `k`
                // stops it from continuing a piece.
                for (size_t k = 0; k < pieces && s < pieces; ++k)
                    if (!used[k] && std::find(chain.begin(), chain.end(), k) == chain.end() &&
                        candidates[k].nodes.front() == end)
                        next = k;
                if (next == candidates.size()) break;
                chain.push_back(next);
                end = candidates[next].nodes.back();
            }
            // A chain that never reaches the cycle, or comes back to the node it left from, is no
            // chord. Its pieces stay unused, so another ring may still take them.
            if (!onCycle(end) || end == candidates[s].nodes.front()) continue;
            // Each way of the chain gets the ends of the whole chain: pieces 5 to 8 and 8 to 9 are
            // both stored as a chord from 5 to 9.
            for (size_t k : chain) {
                used[k] = true;
                ring.ways.insert(candidates[k].way);
                ring.chords[candidates[k].way] = {candidates[s].nodes.front(), end, candidates[k].twoWay};
            }
        }
    }
}

// A ring drawn in pieces with a gap between two of them that one one-way road closes, from where
// a piece ends (no piece going on) to where another begins (none coming in): the road is driven
// on round as the ring (a turbo roundabout's pieces and the lane between them), one roundabout.
void addGapLinks(const OsmModel &m, std::vector<Piece> &pieces)
{
    std::map<int64_t, int> starts, ends;
    // Two-way pieces are left out, since they have no fixed start or end.
    for (const Piece &p : pieces)
        if (!p.twoWay) ++starts[p.nodes.front()], ++ends[p.nodes.back()];
    std::vector<Piece> links;
    for (const auto &[end, count] : ends) {
        auto at = m.waysAt.find(end);
        // A piece that starts here already carries the ring on, so there is no gap to close.
        if (starts.count(end) || at == m.waysAt.end()) continue;
        std::vector<Piece> found;
        for (int64_t id : at->second) {
            const Way &w = m.ways.at(id);
            // One-way for sure, and open to cars along it.
            const int along = w.against[1] ? 1 : w.against[0] ? -1 : 0;
            // `along` is 1 when driving against the node order is closed, -1 when driving along it
            // is, and 0 without a sure one-way rule. Only the direction actually driven has to be
            // open.
            if (w.roundabout || along == 0 || w.nodes.size() < 2 || w.car[along > 0 ? 0 : 1].access != Access::Open)
                continue;
            std::vector<int64_t> n = w.nodes;
            if (along < 0) std::reverse(n.begin(), n.end());
            // The road must run the right way from the loose end to a node where some piece starts
            // and none arrives.
            if (n.front() == end && starts.count(n.back()) && !ends.count(n.back())) found.push_back({id, n, false});
        }
        // With two such roads it is open which one belongs to the ring, so neither is added.
        if (found.size() == 1) links.push_back(found.front());
    }
    pieces.insert(pieces.end(), links.begin(), links.end());
}

void buildRings(OsmModel &m)
{
    std::vector<Piece> pieces;
    for (const auto &[id, w] : m.ways) {
        if (!w.road || !w.roundabout || w.nodes.size() < 2) continue;
        Piece p{id, w.nodes, w.oneway == 0};
        if (w.oneway < 0) std::reverse(p.nodes.begin(), p.nodes.end());
        // A way closed on itself is a whole ring. Its repeated last node goes, because a ring
        // holds each node once, and it takes no part in the joining.
        if (p.nodes.front() == p.nodes.back()) {
            p.nodes.pop_back();
            Ring ring;
            ring.nodes = p.nodes;
            ring.ways = {id};
            ring.twoWay = p.twoWay;
            m.rings.push_back(ring);
            continue;
        }
        pieces.push_back(p);
    }
    // Has to come before joinCycles, which can then treat the links as ordinary pieces when it
    // closes the ring.
    addGapLinks(m, pieces);
    std::vector<Piece> candidates = joinCycles(m, pieces);
    // Taken before the named roads are appended, as addChords tells the two sorts apart by this
    // index.
    const size_t leftPieces = candidates.size();
    for (Ring &ring : m.rings) ring.clockwise = turnsClockwise(m, ring.nodes);
    std::set<std::string> names;
    for (const Ring &ring : m.rings)
        for (int64_t id : ring.ways)
            if (m.ways.at(id).tags.count("name")) names.insert(m.ways.at(id).tags.at("name"));
    for (const auto &[id, w] : m.ways) {
        // Only one-way roads outside the rings that carry the name of a way on some cycle; each
        // becomes a candidate chord in its driving direction.
        if (!w.road || w.roundabout || w.oneway == 0 || w.nodes.size() < 2 || !w.tags.count("name") ||
            !names.count(w.tags.at("name")))
            continue;
        Piece p{id, w.nodes, false};
        if (w.oneway < 0) std::reverse(p.nodes.begin(), p.nodes.end());
        candidates.push_back(p);
    }
    addChords(m, candidates, leftPieces);
}

} // namespace

// Clears what it derives, so it can run again on the same model. It also removes unknown nodes
// from the ways, which later passes count on when they look up positions with at().
void osmmodel_build(OsmModel &m, const std::vector<RawRelation> &relations)
{
    m.restrictions.clear();
    m.setAside.clear();
    m.rings.clear();
    m.minis.clear();
    m.waysAt.clear();
    m.nodesAt.clear();
    m.nodeAccess.clear();
    for (auto &[id, w] : m.ways) {
        w.id = id;
        w.road = isCarRoad(w.tags);
        OneWay one = carrules_oneway(w.tags);
        w.oneway = one.along;
        for (int d = 0; d < 2; ++d) {
            CarAccess a = carrules_wayAccess(w.tags, d == 0);
            // A road of a kind not yet known: a car may or may not drive it.
            if (a.why.empty() && tag(w.tags, "highway") == "road") a = {Access::Either, "highway=road"};
            // Direction 0 runs along the node order and is wrong when the one-way goes against it
            // (-1); direction 1 is wrong when it goes along (1). A two-way road, 0, matches
            // neither.
            const bool wrongWay = one.along == (d == 0 ? -1 : 1);
            w.against[d] = wrongWay && !one.doubtful;
            // A reversible road is closed in both directions, a sure one-way road only against its
            // direction. A doubtful one merely lowers Open to Either; a stricter access from the
            // tags stays as it is.
            if (one.reversible || w.against[d]) a = {Access::Closed, one.why};
            // An untagged motorway link is one-way in one reading and two-way in the other.
            else if (wrongWay && a.access == Access::Open) a = {Access::Either, one.why};
            w.car[d] = a;
        }
        std::string junction = tag(w.tags, "junction");
        w.roundabout = junction == "roundabout" || junction == "circular";
        // The neighbours of a dropped node become neighbours of each other, so a way with a hole
        // in it runs straight across.
        w.nodes.erase(std::remove_if(w.nodes.begin(), w.nodes.end(), [&](int64_t n) { return !m.nodes.count(n); }),
                      w.nodes.end());
        if (!w.road) continue;
        for (int64_t n : w.nodes) {
            std::vector<int64_t> &at = m.waysAt[n];
            // A closed way, or one crossing itself, passes a node more than once but is listed
            // there once.
            if (std::find(at.begin(), at.end(), id) == at.end()) at.push_back(id);
        }
    }
    // The parts of the network joined by roads open to through traffic (union by smallest node).
    m.throughPart.clear();
    // Finds the root of a node's part and shortens the path on the way back. A node met for the
    // first time becomes a part of its own.
    std::function<int64_t(int64_t)> part = [&](int64_t n) {
        auto it = m.throughPart.find(n);
        if (it == m.throughPart.end()) return m.throughPart[n] = n;
        if (it->second == n) return n;
        return it->second = part(it->second);
    };
    for (const auto &[id, w] : m.ways) {
        if (!w.road) continue;
        bool through = false;
        for (int d = 0; d < 2; ++d) through = through || w.car[d].access == Access::Open || w.car[d].access == Access::Either;
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            // Asked before the test on `through`, so nodes on roads closed to through traffic get
            // an entry too, each its own part unless an open road joins it.
            int64_t a = part(w.nodes[i]);
            if (!through || i == 0) continue;
            int64_t b = part(w.nodes[i - 1]);
            // The larger root goes under the smaller, so a part is named by its smallest node
            // whatever the order of the ways: joining parts 9 and 5 gives 5.
            if (a != b) m.throughPart[std::max(a, b)] = std::min(a, b);
        }
    }
    // Points each node straight at its root, so two nodes are in the same part exactly when their
    // values are equal. No entry is added here, so the loop's iterators stay valid.
    for (auto &[n, p] : m.throughPart) p = part(n);
    m.edgesBySquare.clear();
    m.longEdges.clear();
    for (const auto &[id, w] : m.ways) {
        if (!w.road) continue;
        for (size_t i = 0; i + 1 < w.nodes.size(); ++i) {
            const Pos &a = m.nodes.at(w.nodes[i]), &b = m.nodes.at(w.nodes[i + 1]);
            // The margin of 8 units lets a lookup read just the point's own square. An edge from x
            // 250 to 252 reaches 242 to 260 and is filed under squares 0 and 1, so a point at x
            // 258 finds it.
            const int32_t x0 = square(std::min(a.x, b.x) - 8), x1 = square(std::max(a.x, b.x) + 8),
                          y0 = square(std::min(a.y, b.y) - 8), y1 = square(std::max(a.y, b.y) + 8);
            // An edge whose box covers more than 64 squares is kept in a list that each lookup
            // reads in full, instead of being filed under all of them.
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                m.longEdges.emplace_back(id, i);
                continue;
            }
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t y = y0; y <= y1; ++y) m.edgesBySquare[{x, y}].emplace_back(id, i);
        }
    }
    for (const auto &[n, ways] : m.waysAt) {
        const Pos &p = m.nodes[n];
        m.nodesAt[{p.x, p.y}].push_back(n);
        auto t = m.nodeTags.find(n);
        if (t == m.nodeTags.end()) continue;
        if (tag(t->second, "highway") == "mini_roundabout") m.minis.insert(n);
        CarAccess a = carrules_nodeAccess(t->second);
        // Only nodes that are not plainly open are stored, so absence means Open;
        // osmmodel_nodeAccess and `passable` both rely on that.
        if (a.access != Access::Open) m.nodeAccess[n] = a;
    }
    m.openPart.clear();
    // The same scheme as `part`, but over open roads only, and nodes a car may not pass split the
    // network here.
    std::function<int64_t(int64_t)> openRoot = [&](int64_t n) {
        auto it = m.openPart.find(n);
        if (it == m.openPart.end()) return m.openPart[n] = n;
        if (it->second == n) return n;
        return it->second = openRoot(it->second);
    };
    auto passable = [&](int64_t n) {
        auto it = m.nodeAccess.find(n);
        return it == m.nodeAccess.end() || it->second.access == Access::Open || it->second.access == Access::Either;
    };
    for (const auto &[id, w] : m.ways) {
        if (!w.road) continue;
        bool open = false;
        for (int d = 0; d < 2; ++d) open = open || w.car[d].access == Access::Open || w.car[d].access == Access::Either;
        if (!open) continue;
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            int64_t a = openRoot(w.nodes[i]);
            // A closed node keeps its own part and joins nothing: with nodes 1, 2, 3 in a row and
            // 2 closed, three parts remain. The root is taken first so that such a node still has
            // an entry.
            if (i == 0 || !passable(w.nodes[i]) || !passable(w.nodes[i - 1])) continue;
            int64_t b = openRoot(w.nodes[i - 1]);
            if (a != b) m.openPart[std::max(a, b)] = std::min(a, b);
        }
    }
    std::map<int64_t, size_t> openSize;
    // Stores the final root and counts it in one step.
    for (auto &[n, p] : m.openPart) ++openSize[p = openRoot(n)];
    // Two widest parts alike: neither lies behind the other.
    m.widestOpenPart = 0;
    size_t widest = 0, second = 0;
    // For parts of 40 and 40 nodes the second is not wider than the first but does raise `second`
    // to 40, so no single widest part is reported.
    for (const auto &[root, size] : openSize) {
        if (size > widest) {
            second = widest;
            widest = size;
            m.widestOpenPart = root;
        } else if (size > second) {
            second = size;
        }
    }
    m.oneWidestOpenPart = widest > second;
    std::vector<Tags> countries;
    for (const RawRelation &r : relations) {
        if (carrules_isCountryBoundary(r.tags)) countries.push_back(r.tags);
        std::string type = tag(r.tags, "type");
        // Takes plain restrictions and those typed for a kind of vehicle, such as
        // "restriction:hgv"; whether they bind a car is settled in addRestriction.
        if (type == "restriction" || type.rfind("restriction:", 0) == 0) addRestriction(m, r);
    }
    // Needs the boundaries of all countries in the extract, hence after the loop.
    m.drivingSide = carrules_drivingSide(countries);
    buildRings(m);
}

bool osmmodel_read(const std::string &path, OsmModel &out, std::string *error)
{
    // Starts from an empty model, so nothing of an earlier extract is mixed in. After a failure
    // `out` may hold the part read so far, with nothing derived from it.
    out = OsmModel{};
    std::vector<RawRelation> relations;
    try {
        osmium::io::Reader reader{path};
        Reader r{out, relations};
        osmium::apply(reader, r);
        // Closing explicitly lets an error at the end of reading reach the handler below; the
        // destructor would swallow it.
        reader.close();
    } catch (const std::exception &e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
    osmmodel_build(out, relations);
    return true;
}

// Only the order of the indices counts. A doubtful one-way passes here in both directions and
// shows up as Either in osmmodel_access instead.
bool osmmodel_canDrive(const Way &w, size_t i, size_t j) { return w.road && !w.against[j > i ? 0 : 1]; }

const CarAccess &osmmodel_access(const Way &w, size_t i, size_t j) { return w.car[j > i ? 0 : 1]; }

namespace {

int rank(Access a)
{
    return a == Access::Open ? 0 : a == Access::Either ? 1 : a == Access::Destination ? 2 : a == Access::Private ? 3 : 4;
}

} // namespace

Access osmmodel_edgeAccess(const OsmModel &m, int64_t a, int64_t b, std::string *why)
{
    // The reason is copied once at the end: the reach search asks this for every move it tries.
    Access best = Access::Closed;
    const std::string *reason = nullptr;
    auto it = m.waysAt.find(a);
    if (it != m.waysAt.end())
        for (int64_t id : it->second) {
            const Way &w = m.ways.at(id);
            for (size_t i = 0; i + 1 < w.nodes.size(); ++i)
                for (bool forward : {true, false}) {
                    size_t from = forward ? i : i + 1, to = forward ? i + 1 : i;
                    if (w.nodes[from] != a || w.nodes[to] != b) continue;
                    const CarAccess &c = osmmodel_access(w, from, to);
                    // The first way found sets the reason even when it is Closed, so "no road" is
                    // reported only if no way holds the edge. After that only a strictly better
                    // access replaces it, and the earlier way wins a tie.
                    if (!reason || rank(c.access) < rank(best)) best = c.access, reason = &c.why;
                }
        }
    if (why) *why = reason ? *reason : "no road";
    return best;
}

Access osmmodel_nodeAccess(const OsmModel &m, int64_t n, std::string *why)
{
    auto it = m.nodeAccess.find(n);
    // `why` is left untouched for a node without an entry.
    if (it == m.nodeAccess.end()) return Access::Open;
    if (why) *why = it->second.why;
    return it->second.access;
}

bool osmmodel_onOpenRoad(const OsmModel &m, int64_t n)
{
    auto it = m.waysAt.find(n);
    if (it == m.waysAt.end()) return false;
    // Destination access is enough here, whereas the open parts of the network are built from Open
    // and Either alone.
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        for (int d = 0; d < 2; ++d)
            if (w.car[d].access == Access::Open || w.car[d].access == Access::Either ||
                w.car[d].access == Access::Destination)
                return true;
    }
    return false;
}

std::vector<int64_t> osmmodel_waysOfEdge(const OsmModel &m, int64_t a, int64_t b)
{
    std::vector<int64_t> out;
    auto it = m.waysAt.find(a);
    if (it == m.waysAt.end()) return out;
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        // Matches the edge in either direction; leaving the loop at the first match keeps a way
        // that runs over it twice from being listed twice.
        for (size_t i = 0; i + 1 < w.nodes.size(); ++i)
            if ((w.nodes[i] == a && w.nodes[i + 1] == b) || (w.nodes[i] == b && w.nodes[i + 1] == a)) {
                out.push_back(id);
                break;
            }
    }
    return out;
}

std::vector<std::pair<int64_t, size_t>> osmmodel_edgesNear(const OsmModel &m, const Pos &p)
{
    // These are candidates only: long edges come along wherever p lies, so the caller still has to
    // measure the distance.
    std::vector<std::pair<int64_t, size_t>> out = m.longEdges;
    auto it = m.edgesBySquare.find({square(p.x), square(p.y)});
    if (it != m.edgesBySquare.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
}

int osmmodel_ringAt(const OsmModel &m, int64_t n, int skip)
{
    // Searches the cycles in order and gives the first match. A node lying only on a chord is not
    // found, and `skip` lets a caller ask for a second ring touching the one it knows.
    for (size_t r = 0; r < m.rings.size(); ++r)
        if (static_cast<int>(r) != skip &&
            std::find(m.rings[r].nodes.begin(), m.rings[r].nodes.end(), n) != m.rings[r].nodes.end())
            return static_cast<int>(r);
    return -1;
}

} // namespace junctioncheck

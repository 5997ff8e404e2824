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

namespace junctioncheck {

namespace {

const char *const kCarRoads[] = {"motorway",      "trunk",        "primary",       "secondary",   "tertiary",
                                 "unclassified",  "residential",  "living_street", "service",     "track",
                                 "road",          "motorway_link", "trunk_link",   "primary_link", "secondary_link",
                                 "tertiary_link"};

std::string tag(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

// The most specific access tag for a motor car decides.
bool closedToCars(const Tags &t)
{
    for (const char *key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
        std::string v = tag(t, key);
        if (!v.empty()) return v == "no" || v == "private";
    }
    return false;
}

int onewayOf(const Tags &t)
{
    std::string v = tag(t, "oneway");
    if (v == "yes" || v == "1" || v == "true") return 1;
    if (v == "-1" || v == "reverse") return -1;
    if (v == "no" || v == "0" || v == "false") return 0;
    std::string junction = tag(t, "junction");
    return junction == "roundabout" || junction == "circular" || tag(t, "highway") == "motorway" ? 1 : 0;
}

bool isCarRoad(const Tags &t)
{
    if (tag(t, "route") == "ferry") return true;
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

int32_t toWorld(double degrees) { return static_cast<int32_t>(std::lround(degrees * 100000.0)); }

struct Reader : osmium::handler::Handler {
    OsmModel &m;
    std::vector<RawRelation> &relations;
    Reader(OsmModel &model, std::vector<RawRelation> &r) : m(model), relations(r) {}
    void node(const osmium::Node &n)
    {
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

// The value that binds a motor car, empty when the relation binds none.
std::string restrictionValue(const Tags &t)
{
    std::string type = tag(t, "type");
    std::string except = tag(t, "except");
    if (except.find("motorcar") != std::string::npos) return {};
    std::string v = tag(t, "restriction:motorcar");
    if (!v.empty()) return v;
    if (type == "restriction") return tag(t, "restriction");
    if (type == "restriction:motorcar") return tag(t, "restriction");
    return {};
}

void addRestriction(OsmModel &m, const RawRelation &r)
{
    std::string v = restrictionValue(r.tags);
    Restriction x;
    x.id = r.id;
    x.kind = v;
    if (v.rfind("no_", 0) == 0) x.only = false;
    else if (v.rfind("only_", 0) == 0) x.only = true;
    else return;
    for (const RawRelation::Member &mb : r.members) {
        if (mb.role == "from" && mb.type == 'w') x.from = mb.ref;
        if (mb.role == "to" && mb.type == 'w') x.to = mb.ref;
        if (mb.role == "via" && mb.type == 'n') x.viaNode = mb.ref;
        if (mb.role == "via" && mb.type == 'w') x.viaWays.push_back(mb.ref);
    }
    if (x.from == 0 || x.to == 0 || (x.viaNode == 0) == x.viaWays.empty()) return;
    if (!m.ways.count(x.from) || !m.ways.count(x.to)) return;
    for (int64_t w : x.viaWays)
        if (!m.ways.count(w)) return;
    m.restrictions.push_back(x);
}

double headingOf(const Pos &a, const Pos &b)
{
    double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
    return std::atan2(east, north);
}

// A roundabout piece as driven: its nodes in driving order.
struct Piece {
    int64_t way;
    std::vector<int64_t> nodes;
    bool twoWay;
};

// Joins the pieces head to tail; where several go on from one node (rings touching there), the
// one bending the way the ring bends so far goes on with it (a ring touching another at a node
// turns one way, the other ring away), the least bending of those.
void buildRings(OsmModel &m)
{
    std::vector<Piece> pieces;
    for (const auto &[id, w] : m.ways) {
        if (!w.road || !w.roundabout || w.nodes.size() < 2) continue;
        Piece p{id, w.nodes, w.oneway == 0};
        if (w.oneway < 0) std::reverse(p.nodes.begin(), p.nodes.end());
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
    std::vector<bool> used(pieces.size(), false);
    for (size_t s = 0; s < pieces.size(); ++s) {
        if (used[s]) continue;
        used[s] = true;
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
            if (ring.nodes.size() >= 3)
                side = std::remainder(headingOf(m.nodes[ring.nodes[1]], m.nodes[ring.nodes[2]]) -
                                          headingOf(m.nodes[ring.nodes[0]], m.nodes[ring.nodes[1]]),
                                      2 * M_PI);
            int best = -1;
            bool bestReversed = false;
            double bestBend = 100;
            for (size_t k = 0; k < pieces.size(); ++k) {
                if (used[k]) continue;
                for (bool reversed : {false, true}) {
                    if (reversed && !pieces[k].twoWay) continue;
                    const std::vector<int64_t> &n = pieces[k].nodes;
                    int64_t first = reversed ? n.back() : n.front(), second = reversed ? n[n.size() - 2] : n[1];
                    if (first != end) continue;
                    double turn = std::remainder(headingOf(b, m.nodes[second]) - headingOf(a, b), 2 * M_PI);
                    // Turning against the ring's side ranks after every turn with it.
                    double bend = std::fabs(turn) + (side * turn < 0 ? 2 * M_PI : 0);
                    if (bend < bestBend) best = static_cast<int>(k), bestReversed = reversed, bestBend = bend;
                }
            }
            if (best < 0) break;
            used[static_cast<size_t>(best)] = true;
            std::vector<int64_t> n = pieces[static_cast<size_t>(best)].nodes;
            if (bestReversed) std::reverse(n.begin(), n.end());
            ring.ways.insert(pieces[static_cast<size_t>(best)].way);
            ring.twoWay = ring.twoWay || pieces[static_cast<size_t>(best)].twoWay;
            if (n.back() == ring.nodes.front()) {
                ring.nodes.insert(ring.nodes.end(), n.begin() + 1, n.end() - 1);
                closed = true;
            } else {
                ring.nodes.insert(ring.nodes.end(), n.begin() + 1, n.end());
            }
        }
        if (closed) m.rings.push_back(ring);
    }
}

} // namespace

void osmmodel_build(OsmModel &m, const std::vector<RawRelation> &relations)
{
    m.restrictions.clear();
    m.rings.clear();
    m.minis.clear();
    m.waysAt.clear();
    m.nodesAt.clear();
    for (auto &[id, w] : m.ways) {
        w.id = id;
        w.road = isCarRoad(w.tags);
        w.closed = closedToCars(w.tags);
        w.oneway = onewayOf(w.tags);
        std::string junction = tag(w.tags, "junction");
        w.roundabout = junction == "roundabout" || junction == "circular";
        w.nodes.erase(std::remove_if(w.nodes.begin(), w.nodes.end(), [&](int64_t n) { return !m.nodes.count(n); }),
                      w.nodes.end());
        if (!w.road) continue;
        for (int64_t n : w.nodes) {
            std::vector<int64_t> &at = m.waysAt[n];
            if (std::find(at.begin(), at.end(), id) == at.end()) at.push_back(id);
        }
    }
    for (const auto &[n, ways] : m.waysAt) {
        const Pos &p = m.nodes[n];
        m.nodesAt[{p.x, p.y}].push_back(n);
        auto t = m.nodeTags.find(n);
        if (t != m.nodeTags.end() && tag(t->second, "highway") == "mini_roundabout") m.minis.insert(n);
    }
    for (const RawRelation &r : relations) addRestriction(m, r);
    buildRings(m);
}

bool osmmodel_read(const std::string &path, OsmModel &out, std::string *error)
{
    out = OsmModel{};
    std::vector<RawRelation> relations;
    try {
        osmium::io::Reader reader{path};
        Reader r{out, relations};
        osmium::apply(reader, r);
        reader.close();
    } catch (const std::exception &e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
    osmmodel_build(out, relations);
    return true;
}

bool osmmodel_canDrive(const Way &w, size_t i, size_t j)
{
    if (!w.road) return false;
    int along = j > i ? 1 : -1;
    return w.oneway == 0 || w.oneway == along;
}

std::vector<int64_t> osmmodel_waysOfEdge(const OsmModel &m, int64_t a, int64_t b)
{
    std::vector<int64_t> out;
    auto it = m.waysAt.find(a);
    if (it == m.waysAt.end()) return out;
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        for (size_t i = 0; i + 1 < w.nodes.size(); ++i)
            if ((w.nodes[i] == a && w.nodes[i + 1] == b) || (w.nodes[i] == b && w.nodes[i + 1] == a)) {
                out.push_back(id);
                break;
            }
    }
    return out;
}

int osmmodel_ringAt(const OsmModel &m, int64_t n, int skip)
{
    for (size_t r = 0; r < m.rings.size(); ++r)
        if (static_cast<int>(r) != skip &&
            std::find(m.rings[r].nodes.begin(), m.rings[r].nodes.end(), n) != m.rings[r].nodes.end())
            return static_cast<int>(r);
    return -1;
}

} // namespace junctioncheck

// Turn restrictions: relations with a via node or via ways become manoeuvres over the segments
// that meet there (only_* kind 1, no_* kind 2); those whose ways do not meet are reported.
// A restriction through via ways is stored at every road node it passes, from its first junction
// to its last: the route search going forward reaches its last segment at the last, the
// backward one its first at the first, and a route that stops or meets in between sees it there.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>

namespace osmimport {

namespace {

struct Restriction {
    std::vector<int64_t> from, via, to; // way ids (via: ways), or via node
    int64_t viaNode = 0;
};

// The model node at an OSM node, -1 when it is none.
int modelNode(const Context &c, int64_t osmNode)
{
    auto it = c.out.osmNodes.find(osmNode);
    return it == c.out.osmNodes.end() ? -1 : it->second;
}

// The segments of a way that touch a node.
std::vector<int> touching(const Context &c, int64_t way, int node)
{
    std::vector<int> out;
    for (int g : c.out.ways.at(way).segments) {
        const mapgen::Segment &s = c.out.roads.segments[static_cast<size_t>(g)];
        if (s.end1 == node || s.end2 == node) out.push_back(g);
    }
    return out;
}

// The end nodes of a way as model nodes.
std::pair<int, int> ends(const Context &c, int64_t way)
{
    const std::vector<int> &segs = c.out.ways.at(way).segments;
    return {c.out.roads.segments[static_cast<size_t>(segs.front())].end1, c.out.roads.segments[static_cast<size_t>(segs.back())].end2};
}

// The node where two ways meet at an end of the second (via ways meet their neighbours at ends).
int meeting(const Context &c, int64_t a, int64_t b)
{
    auto [b1, b2] = ends(c, b);
    for (int n : {b1, b2})
        if (!touching(c, a, n).empty()) return n;
    return -1;
}

// The road nodes a manoeuvre passes, from the node of its first segment to that of its last.
std::vector<int> passedNodes(const Context &c, const mapgen::Manoeuvre &mv)
{
    std::vector<int> out{mv.node};
    for (size_t i = 1; i + 1 < mv.segments.size(); ++i) {
        const mapgen::Segment &s = c.out.roads.segments[static_cast<size_t>(mv.segments[i])];
        int next = s.end1 == out.back() ? s.end2 : s.end1;
        if (std::find(out.begin(), out.end(), next) == out.end()) out.push_back(next);
    }
    return out;
}

// The manoeuvre's segments, or why there is none.
bool buildManoeuvre(Context &c, const Restriction &r, mapgen::Manoeuvre &mv, std::string &why)
{
    for (const auto *list : {&r.from, &r.via, &r.to})
        for (int64_t w : *list)
            if (!c.out.ways.count(w)) {
                why = "way " + std::to_string(w) + " is no imported road";
                return false;
            }
    std::vector<int> junctions; // between consecutive ways: from, via..., to
    std::vector<int64_t> chain{r.from.front()};
    chain.insert(chain.end(), r.via.begin(), r.via.end());
    chain.push_back(r.to.front());
    if (r.via.empty()) {
        int via = modelNode(c, r.viaNode);
        if (via < 0) {
            why = "via node " + std::to_string(r.viaNode) + " is on no imported road";
            return false;
        }
        junctions.push_back(via);
    } else {
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            int j = meeting(c, chain[i], chain[i + 1]);
            if (j < 0) j = meeting(c, chain[i + 1], chain[i]);
            if (j < 0) {
                why = "ways " + std::to_string(chain[i]) + " and " + std::to_string(chain[i + 1]) + " do not meet";
                return false;
            }
            junctions.push_back(j);
        }
    }
    auto single = [&](int64_t way, int node, int &out) {
        std::vector<int> t = touching(c, way, node);
        if (t.size() == 1) return out = t.front(), true;
        why = t.empty() ? "way " + std::to_string(way) + " does not meet the via point"
                        : "way " + std::to_string(way) + " runs on through the via point";
        return false;
    };
    int first = -1, last = -1;
    if (!single(chain.front(), junctions.front(), first) || !single(chain.back(), junctions.back(), last)) return false;
    mv.node = junctions.front();
    mv.segments = {first};
    for (size_t i = 0; i < r.via.size(); ++i) {
        std::vector<int> segs = c.out.ways.at(r.via[i]).segments;
        if (c.out.roads.segments[static_cast<size_t>(segs.front())].end1 != junctions[i]) std::reverse(segs.begin(), segs.end());
        mv.segments.insert(mv.segments.end(), segs.begin(), segs.end());
    }
    mv.segments.push_back(last);
    if (mv.segments.size() > 15) {
        why = "more than 15 segments";
        return false;
    }
    return true;
}

} // namespace

void importRestrictions(Context &c)
{
    for (const auto &[id, rel] : c.data.relations) {
        auto type = rel.tags.find("type");
        if (type == rel.tags.end() || type->second != "restriction") continue;
        auto kindTag = rel.tags.find("restriction");
        if (kindTag == rel.tags.end()) kindTag = rel.tags.find("restriction:motorcar");
        std::string kind = kindTag == rel.tags.end() ? "" : kindTag->second;
        int mk = kind.rfind("only_", 0) == 0 ? 1 : kind.rfind("no_", 0) == 0 ? 2 : 0;
        if (mk == 0) {
            c.report('r', id, "restriction", "restriction of unknown kind '" + kind + "' left out");
            continue;
        }
        Restriction r;
        int viaNodes = 0;
        for (const OsmMember &m : rel.members) {
            if (m.role == "from" && m.type == 'w') r.from.push_back(m.ref);
            else if (m.role == "to" && m.type == 'w') r.to.push_back(m.ref);
            else if (m.role == "via" && m.type == 'w') r.via.push_back(m.ref);
            else if (m.role == "via" && m.type == 'n') r.viaNode = m.ref, ++viaNodes;
        }
        std::string why;
        mapgen::Manoeuvre mv;
        mv.kind = mk;
        auto full = [&](int node) {
            return std::count_if(c.out.roads.manoeuvres.begin(), c.out.roads.manoeuvres.end(),
                                 [&](const mapgen::Manoeuvre &o) { return o.node == node; }) >= 15;
        };
        if (r.from.size() != 1 || r.to.size() != 1 || (viaNodes == 1) == !r.via.empty() || viaNodes > 1)
            why = "members missing or more than one from, via or to";
        std::vector<int> nodes;
        if (why.empty() && buildManoeuvre(c, r, mv, why)) {
            nodes = passedNodes(c, mv);
            if (std::any_of(nodes.begin(), nodes.end(), full)) why = "more than 15 manoeuvres at the node";
        }
        if (why.empty()) {
            c.out.restrictions.push_back({id, static_cast<int>(c.out.roads.manoeuvres.size())});
            for (int node : nodes) {
                c.out.roads.manoeuvres.push_back(mv);
                c.out.roads.manoeuvres.back().node = node;
            }
            continue;
        }
        c.report('r', id, "restriction", "restriction left out: " + why);
    }
}

} // namespace osmimport

// Turn restrictions: relations with a via node or via ways become manoeuvres over the segments
// that meet there (only_* kind 1, no_* kind 2), one per from-to pair; those that bind no car
// (another mode's, excepting cars, turns on red), time-limited ones (the card holds no time)
// and those whose ways do not meet are reported.
// A restriction through via ways is stored at every road node it passes, from its first junction
// to its last: the route search going forward reaches its last segment at the last, the
// backward one its first at the first, and a route that stops or meets in between sees it there.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>

namespace osmimport {

namespace {

// One from-to pair of a relation: from way, via ways or via node, to way.
struct Restriction {
    int64_t from = 0, to = 0;
    std::vector<int64_t> via; // ways
    int64_t viaNode = 0;
};

// The modes whose rules bind a car.
const char *const kCarModes[] = {"motorcar", "motor_vehicle", "vehicle"};

bool carMode(const std::string &mode)
{
    return std::any_of(std::begin(kCarModes), std::end(kCarModes), [&](const char *m) { return mode == m; });
}

std::string tagOf(const Tags &t, const std::string &key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

// The kind of a restriction as it binds a car (only_* or no_*), or empty with `why` set when it
// binds none or the card cannot hold it; `partly` notes what of a kept one is left out.
std::string carKind(const Tags &t, std::string &why, std::string &partly)
{
    std::string type = tagOf(t, "type");
    if (type.rfind("restriction:", 0) == 0 && !carMode(type.substr(12))) {
        why = "binds " + type.substr(12) + " only, not cars";
        return {};
    }
    std::string kind;
    for (const char *key :
         {"restriction:motorcar", "restriction:motor_vehicle", "restriction:vehicle", "restriction"}) {
        kind = tagOf(t, key);
        if (!kind.empty()) break;
    }
    std::string conditional, conditionalKey;
    for (const char *key : {"restriction:motorcar:conditional", "restriction:motor_vehicle:conditional",
                            "restriction:vehicle:conditional", "restriction:conditional"}) {
        conditional = tagOf(t, key);
        conditionalKey = key;
        if (!conditional.empty()) break;
    }
    if (kind.empty()) {
        if (!conditional.empty()) {
            // The card holds no time: a ban for some hours is kept at every hour, which can only
            // make a journey longer.
            std::string value = conditional.substr(0, conditional.find('@'));
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(' ') + 1);
            for (size_t at = conditional.find('@'); at != std::string::npos; at = conditional.find('@', at + 1)) {
                size_t semi = conditional.rfind(';', at);
                std::string other = semi == std::string::npos ? value : conditional.substr(semi + 1, at - semi - 1);
                other.erase(0, other.find_first_not_of(' '));
                other.erase(other.find_last_not_of(' ') + 1);
                if (other != value) {
                    why = "time-limited to different rules (" + conditionalKey + "=" + conditional + "), left out";
                    return {};
                }
            }
            kind = value;
            partly = "time-limited (" + conditionalKey + "=" + conditional +
                     "), kept at every hour: the card holds no time";
        }
    }
    if (kind.empty()) {
        for (const auto &[key, value] : t)
            if (key.rfind("restriction:", 0) == 0) {
                why = "binds " + key.substr(12) + " only, not cars";
                return {};
            }
        why = "restriction of unknown kind '' left out";
        return {};
    }
    if (partly.empty() && !conditional.empty())
        partly = conditionalKey + "=" + conditional + " left out: the card holds no time, the ban stands at every hour";
    std::string except = tagOf(t, "except");
    for (size_t from = 0; from <= except.size();) {
        size_t semi = std::min(except.find(';', from), except.size());
        std::string mode = except.substr(from, semi - from);
        mode.erase(0, mode.find_first_not_of(' '));
        mode.erase(mode.find_last_not_of(' ') + 1);
        if (carMode(mode)) {
            why = "does not bind cars (except=" + except + ")";
            return {};
        }
        from = semi + 1;
    }
    for (const char *key : {"day_on", "day_off", "hour_on", "hour_off"})
        if (!tagOf(t, key).empty()) {
            partly = std::string("time-limited (") + key + "=" + tagOf(t, key) +
                     "), kept at every hour: the card holds no time";
            break;
        }
    // Every turn on red is allowed on green: no ban.
    if (kind.size() > 7 && kind.compare(kind.size() - 7, 7, "_on_red") == 0) {
        why = kind + " is no turn ban (a car may turn on green), left out";
        return {};
    }
    if (kind.rfind("only_", 0) != 0 && kind.rfind("no_", 0) != 0) {
        why = "restriction of unknown kind '" + kind + "' left out";
        return {};
    }
    return kind;
}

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

// May a car drive segment g toward (`arriving`) or away from its node `node`?
bool drivable(const Context &c, int g, int node, bool arriving)
{
    const mapgen::Segment &s = c.out.roads.segments[static_cast<size_t>(g)];
    bool towardEnd2 = (s.end2 == node) == arriving;
    return (s.flags & (towardEnd2 ? 0x01u : 0x02u)) == 0;
}

// The manoeuvre's segments, or why there is none.
bool buildManoeuvre(Context &c, const Restriction &r, mapgen::Manoeuvre &mv, std::string &why)
{
    std::vector<int64_t> chain{r.from};
    chain.insert(chain.end(), r.via.begin(), r.via.end());
    chain.push_back(r.to);
    for (int64_t w : chain)
        if (!c.out.ways.count(w)) {
            why = "way " + std::to_string(w) + " is no imported road";
            return false;
        }
    for (int64_t w : r.via)
        for (int64_t n : c.data.ways.at(w).nodes)
            if (c.out.closedNodes.count(n)) {
                why = "via way " + std::to_string(w) + " passes node " + std::to_string(n) +
                      ", closed to cars: no car drives it through";
                return false;
            }
    std::vector<int> junctions; // between consecutive ways: from, via..., to
    if (r.via.empty()) {
        if (c.out.closedNodes.count(r.viaNode)) {
            why = "via node " + std::to_string(r.viaNode) + " is closed to cars: no car passes it";
            return false;
        }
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
    // The segment of the from (arriving) or to way at the via point; a way that runs on through
    // it counts by the one segment a car may drive that way, when there is one.
    auto single = [&](int64_t way, int node, bool arriving, int &out) {
        std::vector<int> t = touching(c, way, node);
        if (t.size() > 1) {
            std::vector<int> open;
            for (int g : t)
                if (drivable(c, g, node, arriving)) open.push_back(g);
            if (open.size() == 1) t = open;
        }
        if (t.size() == 1) return out = t.front(), true;
        why = t.empty() ? "way " + std::to_string(way) + " does not meet the via point"
                        : "way " + std::to_string(way) + " runs on through the via point";
        return false;
    };
    int first = -1, last = -1;
    if (!single(chain.front(), junctions.front(), true, first) || !single(chain.back(), junctions.back(), false, last))
        return false;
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
        std::string type = tagOf(rel.tags, "type");
        if (type != "restriction" && type.rfind("restriction:", 0) != 0) continue;
        std::string why, partly;
        std::string kind = carKind(rel.tags, why, partly);
        if (kind.empty()) {
            c.report('r', id, "restriction", why);
            continue;
        }
        std::vector<int64_t> from, to, via;
        std::vector<int64_t> viaNodes;
        for (const OsmMember &m : rel.members) {
            // A way left out as a copy of another binds the way kept (same nodes).
            auto copy = m.type == 'w' ? c.out.duplicateWays.find(m.ref) : c.out.duplicateWays.end();
            int64_t ref = copy == c.out.duplicateWays.end() ? m.ref : copy->second;
            if (m.role == "from" && m.type == 'w') from.push_back(ref);
            else if (m.role == "to" && m.type == 'w') to.push_back(ref);
            else if (m.role == "via" && m.type == 'w') via.push_back(ref);
            else if (m.role == "via" && m.type == 'n') viaNodes.push_back(m.ref);
        }
        bool only = kind.rfind("only_", 0) == 0;
        if (from.empty() || to.empty()) why = "members missing: no from or no to way";
        else if (viaNodes.size() + (via.empty() ? 0 : 1) != 1)
            why = "members missing or more than one via node, or a via node and via ways";
        // Several from ways belong to no_entry only, several to ways to no_exit only: any other
        // such relation says no one turn.
        else if (from.size() > 1 && kind != "no_entry") why = "more than one from way for " + kind;
        else if (to.size() > 1 && kind != "no_exit") why = "more than one to way for " + kind;
        if (!why.empty()) {
            c.report('r', id, "restriction", "restriction left out: " + why);
            continue;
        }
        if (!partly.empty()) c.report('r', id, "restriction", partly);
        // no_entry from several ways, no_exit to several: one manoeuvre per pair.
        for (int64_t f : from)
            for (int64_t t : to) {
                Restriction r{f, t, via, viaNodes.empty() ? 0 : viaNodes.front()};
                mapgen::Manoeuvre mv;
                mv.kind = only ? 1 : 2;
                why.clear();
                std::vector<int> nodes;
                if (buildManoeuvre(c, r, mv, why)) {
                    nodes = passedNodes(c, mv);
                    auto full = [&](int node) {
                        return std::count_if(c.out.roads.manoeuvres.begin(), c.out.roads.manoeuvres.end(),
                                             [&](const mapgen::Manoeuvre &o) { return o.node == node; }) >= 15;
                    };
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
                std::string pair = from.size() * to.size() > 1
                                       ? "from way " + std::to_string(f) + " to way " + std::to_string(t) + ": "
                                       : "";
                c.report('r', id, "restriction", "restriction left out: " + pair + why);
            }
    }
}

} // namespace osmimport

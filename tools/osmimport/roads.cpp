// Roads from highway ways: class, form and attribute bits from the tags (what a car may do:
// access.cpp), ways split at junctions, traffic signals, stop signs and mini roundabouts and
// every 15 shape points, and cut apart at nodes no car may pass; at most 15 roads a node; the
// junctions of roundabouts.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace osmimport {

namespace {

struct RoadKind {
    const char *highway;
    int roadClass;
};
// A road of no known kind is driven (and leaves a ring) all the same.
const RoadKind kRoadKinds[] = {
    {"motorway", 0},    {"trunk", 1},      {"primary", 2},       {"secondary", 3}, {"tertiary", 4},
    {"unclassified", 5}, {"residential", 5}, {"living_street", 6}, {"service", 6},   {"track", 7}, {"road", 5},
};
const char *const kUnsealed[] = {"unpaved", "gravel", "fine_gravel", "dirt", "ground", "earth", "grass",
                                 "sand",    "mud",    "compacted",   "pebblestone", "rock", "woodchips"};
constexpr int kFerryClass = 5;
constexpr int kPedestrianClass = 6; // as a living street
constexpr double kMetresPerUnit = 1.1132; // 1/100000 degree of latitude
constexpr double kControlSnap = 30;       // metres from a junction within which a signal belongs to it

std::string tag(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

// The class of a way's highway tag (the link roads as their road), -1 when it is no road.
int roadClassOf(const Tags &t, bool &link)
{
    std::string hw = tag(t, "highway");
    link = hw.size() > 5 && hw.compare(hw.size() - 5, 5, "_link") == 0;
    if (link) hw.resize(hw.size() - 5);
    for (const RoadKind &k : kRoadKinds)
        if (hw == k.highway) return k.roadClass;
    if (tag(t, "route") == "ferry") return kFerryClass;
    // A pedestrian street is closed to cars unless its tags let them in (to reach a place there,
    // as a rule): dropped whatever they said, a place in it was reached on the nearest other road.
    if (hw == "pedestrian" && carTagsLetIn(t)) return kPedestrianClass;
    return -1;
}

// km/h of a maxspeed value ("30", "20 mph"); 0 when it gives none.
int maxspeedKmh(const std::string &v)
{
    int n = std::atoi(v.c_str());
    if (n <= 0) return 0;
    return v.find("mph") != std::string::npos ? n * 1609 / 1000 : n;
}

uint32_t attributeFlags(const Tags &t, bool link, std::vector<std::string> &notes)
{
    std::string junction = tag(t, "junction");
    bool roundabout = junction == "roundabout" || junction == "circular"; // circular: a ring all the same
    bool implied = roundabout || tag(t, "highway") == "motorway";
    uint32_t flags = onewayFlags(t, implied, notes);
    // A ring cars may drive either way is no roundabout to a driver: told as one, its exits were
    // counted the usual way round while the route went the other.
    if (roundabout && (flags & FMT_SEG_ONEWAY_MASK) != 0) flags |= FMT_SEG_ROUNDABOUT;
    if (link) flags |= FMT_SEG_SLIP_ROAD;
    if (tag(t, "toll") == "yes") flags |= FMT_SEG_TOLL;
    // A direction no car may take is one-way the other way; a road closed both ways has both
    // direction bits, so that the search never enters it from an open road (a car already on it
    // may still leave) and the map shows the no-entry sign on it; private roads have both
    // no-entry bits, so that no route uses them at all.
    return flags | accessFlags(t, notes);
}

int formOf(const Tags &t)
{
    if (tag(t, "route") == "ferry") return 3;
    std::string hw = tag(t, "highway");
    if (hw == "motorway" || hw == "motorway_link") return FMT_FORM_MOTORWAY;
    std::string surface = tag(t, "surface");
    for (const char *s : kUnsealed)
        if (surface == s) return 1;
    return 0;
}

// The node flag of a traffic control a car waits at or drives round (a mini roundabout painted
// on a junction: guidance tells it as a roundabout), 0 for other nodes.
uint16_t controlFlag(const Tags &t)
{
    std::string hw = tag(t, "highway");
    if (hw == "traffic_signals") return FMT_NODE_SIGNALS;
    if (hw == "mini_roundabout") return FMT_NODE_ROUNDABOUT_LIKE;
    return hw == "stop" ? FMT_NODE_STOP : 0;
}

struct RoadWay {
    int64_t id;
    const Tags *tags;
    std::vector<int64_t> nodes;
    int roadClass;
    bool link;
};

// The ways that become roads, with their node lists cleaned; the rest reported.
std::vector<RoadWay> selectWays(Context &c)
{
    std::vector<RoadWay> ways;
    std::map<std::vector<int64_t>, int64_t> seen;
    for (const auto &[id, way] : c.data.ways) {
        bool link = false;
        int cls = roadClassOf(way.tags, link);
        if (cls < 0) continue;
        if (tag(way.tags, "area") == "yes") {
            c.report('w', id, "road", "highway area left out");
            continue;
        }
        RoadWay r{id, &way.tags, {}, cls, link};
        for (int64_t n : way.nodes) {
            Point p;
            if (!c.location(n, p)) {
                c.report('w', id, "road", "node " + std::to_string(n) + " missing, left out of the way");
                continue;
            }
            if (!r.nodes.empty() && r.nodes.back() == n) {
                c.report('w', id, "road", "repeated node " + std::to_string(n) + " dropped");
                continue;
            }
            r.nodes.push_back(n);
        }
        if (r.nodes.size() < 2) {
            c.report('w', id, "road", "way of fewer than two nodes left out");
            continue;
        }
        std::vector<int64_t> key = r.nodes, back(r.nodes.rbegin(), r.nodes.rend());
        key = std::min(key, back);
        auto [kept, fresh] = seen.emplace(key, id);
        if (!fresh) {
            c.report('w', id, "road", "duplicate of way " + std::to_string(kept->second) + ", left out");
            c.out.duplicateWays[id] = kept->second;
            continue;
        }
        int limit = maxspeedKmh(tag(way.tags, "maxspeed"));
        if (cls == 5 && limit > 0 && limit <= 30) r.roadClass = 6;
        // A primary road signed for 70 or more runs outside towns: the class of country main roads.
        if (cls == 2 && limit >= 70) r.roadClass = 1;
        ways.push_back(std::move(r));
    }
    return ways;
}

double metresBetween(Point a, Point b)
{
    double kx = kMetresPerUnit * std::cos(a.y / 100000.0 * 3.14159265358979323846 / 180);
    return std::hypot((b.x - a.x) * kx, (b.y - a.y) * kMetresPerUnit);
}

// Metres along `w` from its node i to the nearest junction or end, forward or back, and that node.
std::pair<double, int64_t> toJunction(const Context &c, const RoadWay &w, size_t i, bool forward,
                                      const std::map<int64_t, int> &uses)
{
    double metres = 0;
    while (forward ? i + 1 < w.nodes.size() : i > 0) {
        size_t k = forward ? i + 1 : i - 1;
        Point a, b;
        c.location(w.nodes[i], a);
        c.location(w.nodes[k], b);
        metres += metresBetween(a, b);
        if (uses.at(w.nodes[k]) > 1) return {metres, w.nodes[k]};
        i = k;
    }
    return {metres, w.nodes[i]};
}

// The road nodes that carry traffic signals, stop signs and mini roundabouts, by OSM id: one on
// a junction stays there; one within a way goes to the junction beside it (signals stand at its
// stop lines), or the way is cut at it when none lies within kControlSnap metres. Those on no
// road are reported.
std::map<int64_t, uint16_t> trafficControls(Context &c, const std::vector<RoadWay> &ways,
                                            std::map<int64_t, int> &uses)
{
    std::map<int64_t, uint16_t> controls;
    for (const auto &[id, tags] : c.data.nodeTags) {
        uint16_t flag = controlFlag(tags);
        if (flag == 0) continue;
        auto it = uses.find(id);
        if (it == uses.end()) {
            c.report('n', id, "road", "highway=" + tag(tags, "highway") + " on no road, left out");
            continue;
        }
        int64_t at = id; // used more than once: on a junction or a way's end already
        for (const RoadWay &w : ways) {
            auto i = std::find(w.nodes.begin(), w.nodes.end(), id);
            if (it->second > 1 || i == w.nodes.end()) continue;
            size_t k = static_cast<size_t>(i - w.nodes.begin());
            auto back = toJunction(c, w, k, false, uses), ahead = toJunction(c, w, k, true, uses);
            auto nearer = back.first <= ahead.first ? back : ahead;
            if (nearer.first <= kControlSnap) at = nearer.second;
            else it->second = 2; // cut here
            break;
        }
        controls[at] |= flag;
    }
    return controls;
}

// The road nodes no car may pass (their access tags or barriers); the roads are cut there, so
// that a car may drive up to such a node and turn round, but never pass it. Nodes whose tags
// the card cannot hold are reported.
std::set<int64_t> closedNodes(Context &c, std::map<int64_t, int> &uses, std::map<int64_t, bool> &gates)
{
    std::set<int64_t> closed;
    for (const auto &[id, tags] : c.data.nodeTags) {
        auto it = uses.find(id);
        if (it == uses.end()) continue;
        std::string why;
        std::vector<std::string> notes;
        bool privately = false, destination = false;
        bool shut = nodeClosedToCars(tags, why, notes, &privately, &destination);
        for (const std::string &n : notes) c.report('n', id, "access", n);
        if (!shut) continue;
        it->second = std::max(it->second, 2); // cut here
        // A private gate is passed as a private road is entered: only by a place behind it
        // (findZones). Cut, a place behind it was stranded and a car standing there never got out.
        if (privately) gates[id] = destination;
        else closed.insert(id);
    }
    return closed;
}

// Cuts the stretch from..to of a way: at most 15 shape points a segment, and no segment that
// starts and ends at the same node.
void cutStretch(const RoadWay &w, size_t from, size_t to, std::vector<size_t> &breaks)
{
    size_t middle = from + (to - from) / 2;
    if (w.nodes[from] == w.nodes[to] && to - from >= 2) {
        cutStretch(w, from, middle, breaks);
        cutStretch(w, middle, to, breaks);
    } else if (to - from > FMT_SEG_MAX_SHAPE + 1) {
        cutStretch(w, from, from + FMT_SEG_MAX_SHAPE + 1, breaks);
        cutStretch(w, from + FMT_SEG_MAX_SHAPE + 1, to, breaks);
    } else {
        breaks.push_back(to);
    }
}

// Where a way is cut into segments: its ends, its junctions and what cutStretch adds.
std::vector<size_t> breaksOf(const RoadWay &w, const std::map<int64_t, int> &uses)
{
    std::vector<size_t> breaks{0};
    size_t from = 0;
    for (size_t i = 1; i < w.nodes.size(); ++i)
        if (i + 1 == w.nodes.size() || uses.at(w.nodes[i]) > 1) {
            cutStretch(w, from, i, breaks);
            from = i;
        }
    return breaks;
}

// A node of more than 15 roads keeps the 15 most important; the others are removed.
void limitRoadsPerNode(Context &c, std::vector<bool> &removed, const std::vector<int64_t> &segmentWay)
{
    mapgen::RoadMap &m = c.out.roads;
    std::vector<std::vector<int>> at(m.nodes.size());
    for (size_t g = 0; g < m.segments.size(); ++g) {
        at[static_cast<size_t>(m.segments[g].end1)].push_back(static_cast<int>(g));
        if (m.segments[g].end2 != m.segments[g].end1) at[static_cast<size_t>(m.segments[g].end2)].push_back(static_cast<int>(g));
    }
    for (size_t n = 0; n < at.size(); ++n) {
        std::vector<int> kept;
        for (int g : at[n])
            if (!removed[static_cast<size_t>(g)]) kept.push_back(g);
        if (kept.size() <= FMT_NODE_MAX_SEGMENTS) continue;
        std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
            return m.segments[static_cast<size_t>(a)].roadClass < m.segments[static_cast<size_t>(b)].roadClass;
        });
        for (size_t k = FMT_NODE_MAX_SEGMENTS; k < kept.size(); ++k) {
            removed[static_cast<size_t>(kept[k])] = true;
            c.report('w', segmentWay[static_cast<size_t>(kept[k])], "node",
                     "segment left out: more than 15 roads meet at one node");
        }
    }
}

// Parts the open roads of a barrier left whole (model node `n`, OSM node `id`).
void partBarrier(Context &c, int n, int64_t id);

} // namespace

void importRoads(Context &c)
{
    mapgen::RoadMap &m = c.out.roads;
    std::vector<RoadWay> ways = selectWays(c);
    std::map<int64_t, int> uses;
    for (const RoadWay &w : ways)
        for (size_t i = 0; i < w.nodes.size(); ++i) uses[w.nodes[i]] += (i == 0 || i + 1 == w.nodes.size()) ? 2 : 1;
    std::map<int64_t, uint16_t> controls = trafficControls(c, ways, uses);
    std::map<int64_t, bool> gates;
    std::set<int64_t> closed = closedNodes(c, uses, gates);
    std::vector<ZoneWay> zoneWays;
    for (const RoadWay &w : ways) zoneWays.push_back({w.tags, &w.nodes});
    Zones zones = findZones(c, zoneWays, closed, gates);
    closed.insert(zones.cut.begin(), zones.cut.end());
    for (int64_t n : zones.joined) closed.erase(n);
    auto nodeOf = [&](int64_t id) {
        auto it = c.out.osmNodes.find(id);
        if (it != c.out.osmNodes.end()) return it->second;
        Point p;
        c.location(id, p);
        int n = m.addNode(p.x, p.y);
        c.out.osmNodes[id] = n;
        return n;
    };
    // Each road that meets a node no car may pass ends at a node of its own there.
    auto endNode = [&](int64_t id) {
        bool met = c.out.osmNodes.count(id) > 0;
        int n = nodeOf(id);
        // Left whole, it is still a node no car passes: the restrictions through it bind none.
        if (zones.joined.count(id) && c.out.closedNodes[id].empty()) c.out.closedNodes[id].push_back(n);
        if (!closed.count(id)) return n;
        if (met) n = m.addNode(m.nodes[static_cast<size_t>(n)].pos.x, m.nodes[static_cast<size_t>(n)].pos.y);
        c.out.closedNodes[id].push_back(n);
        return n;
    };
    std::vector<int64_t> segmentWay;
    for (const RoadWay &w : ways) {
        std::string name, number = convertRef(tag(*w.tags, "ref"));
        std::string osmName = tag(*w.tags, "name");
        if (!osmName.empty()) name = c.name('w', w.id, osmName).stored;
        std::vector<std::string> notes;
        uint32_t flags = attributeFlags(*w.tags, w.link, notes);
        for (const std::string &n : notes) c.report('w', w.id, "access", n);
        int form = formOf(*w.tags);
        std::vector<size_t> breaks = breaksOf(w, uses);
        for (size_t k = 1; k < breaks.size(); ++k) {
            size_t from = breaks[k - 1], to = breaks[k];
            Point mid;
            c.location(w.nodes[(from + to) / 2], mid);
            int s =
                m.addSegment(endNode(w.nodes[from]), endNode(w.nodes[to]), w.roadClass, name, number, placeAt(c, mid));
            mapgen::Segment &seg = m.segments[static_cast<size_t>(s)];
            seg.form = form;
            seg.flags = flags;
            bool own = (flags & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK || (flags & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK;
            if (!own) seg.flags |= zones.flagsOf(w.nodes, from, to);
            for (size_t i = from + 1; i < to; ++i) {
                Point p;
                c.location(w.nodes[i], p);
                seg.shape.push_back(p);
            }
            segmentWay.push_back(w.id);
        }
    }
    for (const auto &[id, flag] : controls) m.nodes[static_cast<size_t>(nodeOf(id))].extraFlags |= flag;
    std::vector<bool> removed(m.segments.size(), false);
    limitRoadsPerNode(c, removed, segmentWay);
    std::vector<mapgen::Segment> kept;
    for (size_t g = 0; g < m.segments.size(); ++g) {
        if (removed[g]) continue;
        c.out.ways[segmentWay[g]].way = segmentWay[g];
        c.out.ways[segmentWay[g]].segments.push_back(static_cast<int>(kept.size()));
        kept.push_back(m.segments[g]);
    }
    m.segments = std::move(kept);
    // A barrier left whole where open roads meet it as well: no car passes it from one of them
    // to another (a turn back is how a car leaves it).
    for (int64_t id : zones.parted) {
        auto known = c.out.osmNodes.find(id);
        if (known == c.out.osmNodes.end()) continue;
        partBarrier(c, known->second, id);
    }
}

namespace {

// How far from a barrier its open roads are cut for the obligations that part them (world units,
// about 3 m): well within the distance at which a place is taken as on the barrier's node, so no
// place lies on the piece between.
constexpr int32_t kApproach = 3;
// Bans that part the open roads of a barrier while a node's records hold them, beside a few of the
// node's own turn restrictions.
constexpr size_t kMostBarrierBans = 12;
// Records a node holds: its count is four bits.
constexpr size_t kNodeRecords = 15;

// Cuts the segment `g` at a point `kApproach` from its end at `node`: `g` keeps the far piece, the
// piece at the node is a new segment, placed beside it in its way's list. Returns the new segment
// and sets `approach` to the node between them; -1 when the segment is too short to cut.
int cutApproach(Context &c, int g, int node, int64_t way, int &approach)
{
    mapgen::RoadMap &m = c.out.roads;
    mapgen::Segment far = m.segments[static_cast<size_t>(g)];
    bool atEnd1 = far.end1 == node;
    Point at = m.nodes[static_cast<size_t>(node)].pos;
    Point next = !far.shape.empty() ? (atEnd1 ? far.shape.front() : far.shape.back())
                                    : m.nodes[static_cast<size_t>(atEnd1 ? far.end2 : far.end1)].pos;
    double dx = double(next.x) - at.x, dy = double(next.y) - at.y, length = std::hypot(dx, dy);
    double t = std::min(kApproach / std::max(length, 1.0), 0.5);
    Point cut{static_cast<int32_t>(std::lround(at.x + dx * t)), static_cast<int32_t>(std::lround(at.y + dy * t))};
    // A first leg of a unit or so: cut at its shape point instead, as near.
    bool atShapePoint = (cut.x == at.x && cut.y == at.y) || (cut.x == next.x && cut.y == next.y);
    if (atShapePoint) {
        if (far.shape.empty()) return -1;
        cut = next;
        std::vector<Point> &shape = m.segments[static_cast<size_t>(g)].shape;
        shape.erase(atEnd1 ? shape.begin() : shape.end() - 1);
    }
    approach = m.addNode(cut.x, cut.y);
    mapgen::Segment near = far;
    near.shape.clear();
    if (atEnd1) {
        near.end2 = approach;
        m.segments[static_cast<size_t>(g)].end1 = approach;
    } else {
        near.end1 = approach;
        m.segments[static_cast<size_t>(g)].end2 = approach;
    }
    int h = static_cast<int>(m.segments.size());
    m.segments.push_back(near);
    std::vector<int> &list = c.out.ways[way].segments;
    auto it = std::find(list.begin(), list.end(), g);
    if (it != list.end()) list.insert(atEnd1 ? it : it + 1, h);
    return h;
}

void partBarrier(Context &c, int n, int64_t id)
{
    mapgen::RoadMap &m = c.out.roads;
    std::vector<int> in, out, behind;
    for (size_t g = 0; g < m.segments.size(); ++g) {
        const mapgen::Segment &s = m.segments[g];
        if (s.end1 != n && s.end2 != n) continue;
        if (s.end1 == s.end2) continue;
        // Roads behind it, closed to cars or entered only to reach a place there.
        if ((s.flags & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK ||
            (s.flags & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK) {
            behind.push_back(static_cast<int>(g));
            continue;
        }
        bool towardEnd2 = s.end2 == n;
        if ((s.flags & (towardEnd2 ? 0x01u : 0x02u)) == 0) in.push_back(static_cast<int>(g));
        if ((s.flags & (towardEnd2 ? 0x02u : 0x01u)) == 0) out.push_back(static_cast<int>(g));
    }
    std::vector<std::pair<int, int>> bans;
    for (int a : in)
        for (int b : out)
            if (a != b) bans.push_back({a, b});
    if (bans.size() <= kMostBarrierBans) {
        for (const auto &[a, b] : bans) m.manoeuvres.push_back({n, 2, {a, b}});
        return;
    }
    // More open roads than a node's bans can part (a node holds 15 records): each road in is cut a
    // few metres before the barrier, and a car that comes along it must turn back at the barrier or
    // go on into a zone behind it, where a car may drive to reach a place: one obligation a road,
    // stored at the cut and again at the barrier, as a restriction through a via way is, so that a
    // leg that starts at the barrier after a stop is held to it too. Cut at the barrier as before,
    // a place behind it had no route.
    std::vector<int> into;
    for (int g : behind)
        if (m.segments[static_cast<size_t>(g)].flags & FMT_SEG_DESTINATION) into.push_back(g);
    std::map<int, int64_t> wayOf;
    for (const auto &[way, road] : c.out.ways)
        for (int g : road.segments) wayOf[g] = way;
    // Too many to be let in from each by records (a gate of eight open roads or more): the last
    // metres of every open road are taken into the zone instead, so that a car enters them only
    // to reach a place in it (or at the gate) and leaves from one, and no car passes from one open
    // road to another. Left out, none of the roads led in.
    bool zoneAtGate = !into.empty() && in.size() * (1 + into.size()) > kNodeRecords;
    std::vector<int> parted = in;
    if (zoneAtGate)
        for (int g : out)
            if (std::find(parted.begin(), parted.end(), g) == parted.end()) parted.push_back(g);
    for (int a : parted) {
        int approach = -1;
        int near = cutApproach(c, a, n, wayOf[a], approach);
        if (near < 0) {
            c.report('n', id, "access", "a road meets the barrier too short to part it from the others");
            continue;
        }
        if (zoneAtGate) {
            m.segments[static_cast<size_t>(near)].flags |= FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION;
            continue;
        }
        for (int at : {approach, n}) {
            m.manoeuvres.push_back({at, 1, {a, near, near}});
            for (int b : into) m.manoeuvres.push_back({at, 1, {a, near, b}});
        }
    }
    if (zoneAtGate)
        c.report('n', id, "access",
                 "more roads meet at the gate than its records hold: their last metres are the zone's");
}

} // namespace

void markRoundaboutJunctions(mapgen::RoadMap &m)
{
    std::vector<int> ring(m.nodes.size(), 0), other(m.nodes.size(), 0);
    for (const mapgen::Segment &s : m.segments)
        for (int n : {s.end1, s.end2}) (s.flags & FMT_SEG_ROUNDABOUT ? ring : other)[static_cast<size_t>(n)] = 1;
    // Kept where a mini roundabout set it.
    for (size_t n = 0; n < m.nodes.size(); ++n)
        if (ring[n] && other[n]) m.nodes[n].extraFlags |= FMT_NODE_ROUNDABOUT_LIKE;
}

} // namespace osmimport

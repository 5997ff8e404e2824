// Places from administrative boundaries: the country (MONACO inside Monaco's national boundary,
// else FRANCE), the region, the commune and the quarter of each position, with the commune's
// postal code; the place entries of the road map.
#include "importpriv.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace osmimport {

namespace {

constexpr int32_t kPlaceNodeReach = 2000; // world units a place node stands in for its area

bool startsRing(const std::vector<int64_t> &ring) { return ring.size() >= 4 && ring.front() == ring.back(); }

int64_t cross(Point o, Point a, Point b) { return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x); }

// True when edges a-b and c-d cross at a point inside both.
bool edgesCross(Point a, Point b, Point c, Point d)
{
    int64_t d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The first vertex after which a closed ring crosses itself, -1 when it does not.
int selfCrossing(const std::vector<Point> &ring)
{
    size_t n = ring.size() - 1; // the last point repeats the first
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours across the closing point
            if (edgesCross(ring[i], ring[i + 1], ring[j], ring[j + 1])) return static_cast<int>(i);
        }
    return -1;
}

} // namespace

bool assembleRings(Context &c, const OsmRelation &rel, Area &a, std::string &why, bool report)
{
    std::deque<std::vector<int64_t>> chains;
    for (const OsmMember &m : rel.members) {
        if (m.type != 'w' || (m.role != "outer" && m.role != "inner" && !m.role.empty())) continue;
        auto it = c.data.ways.find(m.ref);
        if (it == c.data.ways.end()) {
            why = "member way " + std::to_string(m.ref) + " missing";
            continue;
        }
        if (it->second.nodes.size() >= 2) chains.push_back(it->second.nodes);
    }
    a.min = {INT32_MAX, INT32_MAX};
    a.max = {INT32_MIN, INT32_MIN};
    for (const auto &chain : chains)
        for (int64_t n : chain) {
            Point p;
            if (!c.location(n, p)) continue;
            a.min = {std::min(a.min.x, p.x), std::min(a.min.y, p.y)};
            a.max = {std::max(a.max.x, p.x), std::max(a.max.y, p.y)};
        }
    bool closed = why.empty() && !chains.empty();
    while (closed && !chains.empty()) {
        std::vector<int64_t> ring = chains.front();
        chains.pop_front();
        while (!startsRing(ring)) {
            auto next = std::find_if(chains.begin(), chains.end(),
                                     [&](const auto &p) { return p.front() == ring.back() || p.back() == ring.back(); });
            if (next == chains.end()) {
                why = "ring does not close at node " + std::to_string(ring.back());
                closed = false;
                break;
            }
            std::vector<int64_t> chain = *next;
            chains.erase(next);
            if (chain.front() != ring.back()) std::reverse(chain.begin(), chain.end());
            ring.insert(ring.end(), chain.begin() + 1, chain.end());
        }
        if (!closed) break;
        std::vector<Point> points;
        for (int64_t n : ring) {
            Point p;
            if (!c.location(n, p)) {
                why = "ring node " + std::to_string(n) + " missing";
                closed = false;
                break;
            }
            points.push_back(p);
        }
        if (int at = selfCrossing(points); at >= 0 && report)
            c.report('r', a.relation, "place", "ring crosses itself after node " + std::to_string(ring[static_cast<size_t>(at)]) +
                                               "; kept, its inside taken by the even-odd rule");
        a.rings.push_back(std::move(points));
    }
    if (!closed) a.rings.clear();
    return closed;
}

namespace {

// The place node that stands for a boundary whose rings do not close: its admin_centre or label
// member, else the place node of its name nearest to what geometry there is.
bool placeNodeFor(Context &c, const OsmRelation &rel, Area &a)
{
    Point centre{(a.min.x / 2 + a.max.x / 2), (a.min.y / 2 + a.max.y / 2)};
    int64_t best = -1;
    for (const OsmMember &m : rel.members)
        if (m.type == 'n' && (m.role == "admin_centre" || m.role == "label") && c.data.locations.count(m.ref)) best = m.ref;
    double bestDistance = 0;
    for (const auto &[id, tags] : c.data.nodeTags) {
        auto place = tags.find("place"), name = tags.find("name");
        Point p;
        if (best >= 0) break; // a member says which node
        if (place == tags.end() || name == tags.end() || !c.location(id, p)) continue;
        if (convertName(name->second).plain != a.name.plain) continue;
        double d = std::hypot(double(p.x) - centre.x, double(p.y) - centre.y);
        if (a.placeNode == 0 || d < bestDistance) a.placeNode = id, bestDistance = d;
    }
    if (best < 0) best = a.placeNode;
    if (best <= 0) return false;
    a.placeNode = best;
    c.location(best, a.min);
    a.max = a.min;
    a.min = {a.min.x - kPlaceNodeReach, a.min.y - kPlaceNodeReach};
    a.max = {a.max.x + kPlaceNodeReach, a.max.y + kPlaceNodeReach};
    return true;
}

Point centreOf(const Area &a) { return {a.min.x + (a.max.x - a.min.x) / 2, a.min.y + (a.max.y - a.min.y) / 2}; }

bool holds(const Area &a, Point p)
{
    if (a.everywhere) return true;
    if (p.x < a.min.x || p.x > a.max.x || p.y < a.min.y || p.y > a.max.y) return false;
    return a.closed ? insideRings(a.rings, p) : true;
}

// The area of a level that holds p: closed boundaries first, then the nearest stand-in node.
const Area *areaAt(const std::vector<Area> &areas, Point p)
{
    const Area *best = nullptr;
    double bestDistance = 0;
    for (const Area &a : areas) {
        if (!holds(a, p)) continue;
        if (a.closed) return &a;
        Point m = centreOf(a);
        double d = std::hypot(double(p.x) - m.x, double(p.y) - m.y);
        if (!best || d < bestDistance) best = &a, bestDistance = d;
    }
    return best;
}

// The most frequent addr:postcode of the address objects inside a commune (ties: the smaller).
std::string frequentPostcode(Context &c, const Area &a)
{
    std::map<std::string, int> counts;
    auto count = [&](const Tags &tags, Point p) {
        auto pc = tags.find("addr:postcode");
        if (pc != tags.end() && holds(a, p)) ++counts[pc->second];
    };
    for (const auto &[id, tags] : c.data.nodeTags) {
        Point p;
        if (c.location(id, p)) count(tags, p);
    }
    for (const auto &[id, way] : c.data.ways) {
        Point p;
        if (!way.nodes.empty() && way.tags.count("addr:postcode") && c.location(way.nodes.front(), p)) count(way.tags, p);
    }
    std::string best;
    int most = 0;
    for (const auto &[code, n] : counts)
        if (n > most) best = code, most = n;
    return best;
}

bool overlapsBox(const Area &a, const OsmData &d)
{
    if (!a.closed) return a.min.x + kPlaceNodeReach >= d.boxMin.x && a.min.x + kPlaceNodeReach <= d.boxMax.x &&
                          a.min.y + kPlaceNodeReach >= d.boxMin.y && a.min.y + kPlaceNodeReach <= d.boxMax.y;
    return a.max.x >= d.boxMin.x && a.min.x <= d.boxMax.x && a.max.y >= d.boxMin.y && a.min.y <= d.boxMax.y;
}

int entryFor(Context &c, const Area *country, const Area *region, const Area *commune, const Area *quarter)
{
    mapgen::Place p;
    p.names[6] = country ? "MONACO" : "FRANCE";
    if (!country && region) p.names[5] = region->name.plain;
    if (commune) p.names[4] = commune->name.plain, p.postal = commune->postal;
    if (quarter) p.names[0] = quarter->name.plain;
    std::string key;
    for (const std::string &n : p.names) key += n + "|";
    key += p.postal;
    auto it = c.placeEntries.find(key);
    if (it != c.placeEntries.end()) return it->second;
    const Area *box = quarter ? quarter : commune ? commune : country ? country : region;
    if (box) {
        p.centre = centreOf(*box);
        p.size = static_cast<uint32_t>(std::max(box->max.x - box->min.x, box->max.y - box->min.y));
    } else {
        p.centre = {c.data.boxMin.x / 2 + c.data.boxMax.x / 2, c.data.boxMin.y / 2 + c.data.boxMax.y / 2};
    }
    int entry = static_cast<int>(c.out.roads.places.size());
    c.out.roads.places.push_back(p);
    c.placeEntries[key] = entry;
    return entry;
}

// The commune a quarter lies in: the closed one holding most of its vertices (their shared
// borders hold some of them either way), else the one holding its centre.
int communeOf(Context &c, const Area &q)
{
    int best = -1, most = 0;
    for (size_t k = 0; k < c.communes.size(); ++k) {
        int n = 0;
        for (const auto &ring : q.rings)
            for (const Point &p : ring) n += holds(c.communes[k], p) ? 1 : 0;
        if (n > most) best = static_cast<int>(k), most = n;
    }
    if (best >= 0) return best;
    const Area *a = areaAt(c.communes, centreOf(q));
    return a ? static_cast<int>(a - c.communes.data()) : -1;
}

// A quarter's entry: its commune's country and region.
int placeOfQuarter(Context &c, const Area &q)
{
    const Area *commune = q.commune >= 0 ? &c.communes[static_cast<size_t>(q.commune)] : nullptr;
    Point at = commune ? centreOf(*commune) : centreOf(q);
    const Area *country = commune ? (commune->inMonaco ? &c.monaco.front() : nullptr) : areaAt(c.monaco, at);
    return entryFor(c, country, country ? nullptr : areaAt(c.regions, at), commune, &q);
}

} // namespace

bool insideRings(const std::vector<std::vector<Point>> &rings, Point p)
{
    bool inside = false;
    for (const auto &ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Point &a = ring[i], &b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) &&
                double(p.x) < double(b.x - a.x) * double(p.y - a.y) / double(b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
}

void importPlaces(Context &c)
{
    c.out.roads.places.assign(1, mapgen::Place{});
    c.out.roads.countries = {"MONACO", "FRANCE"};
    for (const auto &[id, rel] : c.data.relations) {
        const Tags &t = rel.tags;
        auto get = [&](const char *k) { auto it = t.find(k); return it == t.end() ? std::string() : it->second; };
        if (get("boundary") != "administrative") continue;
        std::string level = get("admin_level");
        bool monaco = level == "2" && get("ISO3166-1") == "MC";
        std::vector<Area> *list = monaco ? &c.monaco : level == "4" ? &c.regions : level == "8" ? &c.communes
                                  : level == "10"                     ? &c.quarters
                                                                       : nullptr;
        if (!list) continue;
        Area a;
        a.relation = id;
        a.level = std::stoi(level);
        a.name = c.name('r', id, get("name"));
        std::string why;
        a.closed = assembleRings(c, rel, a, why);
        if (!a.closed && list == &c.regions) {
            // A region clipped by the extract's box: it holds every position outside the other
            // country that no closed region holds.
            a.everywhere = true;
            c.report('r', id, "place", "boundary clipped: " + why + "; the region holds every position outside MONACO");
        } else if (!a.closed) {
            if (!placeNodeFor(c, rel, a)) {
                c.report('r', id, "place", "boundary left out: " + why + ", and no place node stands for it");
                continue;
            }
            c.report('r', id, "place", "boundary replaced by its place node: " + why);
        }
        if (!overlapsBox(a, c.data)) continue;
        if (a.name.plain.empty() && !monaco) {
            c.report('r', id, "place", "boundary without a name left out");
            continue;
        }
        a.postal = get("postal_code");
        if (a.postal.empty()) a.postal = get("addr:postcode");
        list->push_back(std::move(a));
    }
    // A country clipped by the extract's box takes the extent of the closed commune that holds
    // its place node.
    for (Area &a : c.monaco) {
        Point node;
        if (a.closed || !c.location(a.placeNode, node)) continue;
        for (const Area &commune : c.communes)
            if (commune.closed && holds(commune, node)) {
                a.rings = commune.rings, a.min = commune.min, a.max = commune.max, a.closed = true;
                c.report('r', a.relation, "place", "country taken as the extent of commune " + commune.name.plain);
                break;
            }
    }
    for (Area &a : c.communes) {
        std::string frequent = frequentPostcode(c, a);
        if (!frequent.empty()) a.postal = frequent;
        a.postal = convertName(a.postal).plain;
        a.inMonaco = areaAt(c.monaco, centreOf(a)) != nullptr;
    }
    // Every commune and quarter is a place entry, so that the geocoder finds it with or
    // without roads of its own.
    for (const Area &a : c.communes) {
        const Area *country = a.inMonaco ? &c.monaco.front() : nullptr;
        entryFor(c, country, country ? nullptr : areaAt(c.regions, centreOf(a)), &a, nullptr);
    }
    for (Area &q : c.quarters) {
        q.commune = communeOf(c, q);
        placeOfQuarter(c, q);
    }
}

int placeAt(Context &c, Point p)
{
    if (const Area *q = areaAt(c.quarters, p)) return placeOfQuarter(c, *q);
    const Area *country = areaAt(c.monaco, p);
    const Area *region = country ? nullptr : areaAt(c.regions, p);
    return entryFor(c, country, region, areaAt(c.communes, p), nullptr);
}

} // namespace osmimport

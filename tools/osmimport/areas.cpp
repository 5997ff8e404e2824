// Areas from closed ways and multipolygons (land use, water, parks, buildings) and the sea from
// the coastline, as the shapes of a version-9 polygon map.
#include "importpriv.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <tuple>

namespace osmimport {

namespace {

using mapgen::PolySector;
using mapgen::Shape;

constexpr uint8_t kWater = 2, kLand = 14;
constexpr size_t kMaxVertices = 1023; // shell and closed holes of one record

// The display drops a record once its level word is not above scale² / 8192 (scale in metres
// across the screen), so a shape keeps being drawn while it spans a few pixels when its level
// grows with the square of its size: 1.5 x (larger side in metres)².
uint32_t detailFor(const std::vector<Point> &shell)
{
    int64_t w = 0, h = 0;
    if (!shell.empty()) {
        auto [minX, maxX] = std::minmax_element(shell.begin(), shell.end(), [](Point a, Point b) { return a.x < b.x; });
        auto [minY, maxY] = std::minmax_element(shell.begin(), shell.end(), [](Point a, Point b) { return a.y < b.y; });
        w = int64_t(maxX->x) - minX->x;
        h = int64_t(maxY->y) - minY->y;
    }
    double metres = double(std::max(w, h)) * 1.1132; // 1/100000 degree of latitude
    double level = 1.5 * metres * metres;
    return level >= 4.0e9 ? 4000000000u : std::max<uint32_t>(1, static_cast<uint32_t>(level));
}

struct ClassRule {
    const char *key, *value; // value nullptr: any value but "no"
    uint8_t polyClass;
};
// The first rule a tag list meets gives the class: a building in a park is a building.
const ClassRule kRules[] = {
    {"building", nullptr, 3},          {"natural", "water", 2},         {"leisure", "swimming_pool", 2},
    {"waterway", "riverbank", 2},      {"landuse", "reservoir", 2},     {"leisure", "park", 1},
    {"leisure", "garden", 1},          {"landuse", "residential", 4},   {"landuse", "commercial", 4},
    {"landuse", "retail", 4},          {"landuse", "industrial", 5},    {"landuse", "railway", 5},
    {"landuse", "construction", 5},    {"landuse", "grass", 6},         {"leisure", "pitch", 6},
    {"natural", "scrub", 6},           {"landuse", "forest", 13},       {"natural", "wood", 13},
    {"landuse", "cemetery", 15},       {"amenity", "grave_yard", 15},   {"natural", "beach", 16},
};

int classOf(const Tags &tags)
{
    for (const ClassRule &r : kRules) {
        auto it = tags.find(r.key);
        if (it != tags.end() && (r.value ? it->second == r.value : it->second != "no")) return r.polyClass;
    }
    return -1;
}

using SectorKey = std::tuple<int32_t, int32_t, int>; // centre y, x, shift

struct AreaBuilder {
    Context &c;
    std::map<SectorKey, PolySector> sectors;
    bool land = false; // a shape of the map's own land was added

    // One shape: a shell and the holes inside it, closed rings of world points.
    // `object`: an area object of the extract (the land the coast leaves is none).
    void add(char kind, int64_t id, uint8_t cls, const std::vector<Point> &shell,
             const std::vector<std::vector<Point>> &holes, bool object = true)
    {
        GridPlace at;
        if (!placeOnGrid(c.data, shell, at)) return c.report(kind, id, "area", "too large for the map's squares");
        Shape s;
        s.polyClass = cls;
        s.detail = detailFor(shell);
        s.shell = ring(shell, at);
        if (s.shell.size() < 3) return c.report(kind, id, "area", "smaller than the map's steps");
        size_t holeVertices = 0;
        for (const auto &hole : holes) {
            std::vector<Point> h = ring(hole, at);
            if (h.size() < 3) continue; // a hole below the steps leaves nothing to cut
            holeVertices += h.size() + 1;
            s.holes.push_back(std::move(h));
        }
        if (holeVertices + 3 > kMaxVertices) return c.report(kind, id, "area", "holes of more than 1020 vertices; left out");
        if (s.shell.size() + holeVertices > kMaxVertices) {
            // Thinned rather than moved to coarser steps, so the coast keeps meeting the roads.
            thin(s.shell, kMaxVertices - holeVertices);
            c.report(kind, id, "area", "outline thinned to " + std::to_string(s.shell.size()) + " vertices");
        }
        PolySector &sector = sectors[{at.centre.y, at.centre.x, at.shift}];
        sector.centre = at.centre;
        sector.side = at.side;
        sector.shift = static_cast<uint8_t>(at.shift);
        sector.shapes.push_back(std::move(s));
        if (object) c.out.areaObjects[{kind, id}] = cls;
        land = land || cls == kLand;
    }

    // Drops the vertices whose triangle with their neighbours is smallest until `limit` remain.
    static void thin(std::vector<Point> &r, size_t limit)
    {
        auto area = [&](size_t i) {
            Point a = r[(i + r.size() - 1) % r.size()], b = r[i], d = r[(i + 1) % r.size()];
            return std::abs(int64_t(b.x - a.x) * (d.y - a.y) - int64_t(b.y - a.y) * (d.x - a.x));
        };
        while (r.size() > limit) {
            size_t least = 0;
            for (size_t i = 1; i < r.size(); ++i)
                if (area(i) < area(least)) least = i;
            r.erase(r.begin() + static_cast<long>(least));
        }
    }

    static std::vector<Point> ring(const std::vector<Point> &points, const GridPlace &at)
    {
        std::vector<Point> r = gridOffsets(points, at);
        if (r.size() > 1 && r.front() == r.back()) r.pop_back();
        return r;
    }
};

// Chains of node ids joined end to end; `turn` lets a chain join the other way round.
std::vector<std::vector<int64_t>> joinChains(std::deque<std::vector<int64_t>> chains, bool turn)
{
    std::vector<std::vector<int64_t>> out;
    while (!chains.empty()) {
        std::vector<int64_t> ring = chains.front();
        chains.pop_front();
        for (bool grew = true; grew && ring.front() != ring.back();) {
            grew = false;
            for (auto it = chains.begin(); it != chains.end(); ++it) {
                std::vector<int64_t> next = *it;
                if (next.front() == ring.back()) {
                } else if (turn && next.back() == ring.back()) {
                    std::reverse(next.begin(), next.end());
                } else if (next.back() == ring.front()) {
                    next.insert(next.end(), ring.begin() + 1, ring.end());
                    ring.swap(next);
                    chains.erase(it);
                    grew = true;
                    break;
                } else {
                    continue;
                }
                ring.insert(ring.end(), next.begin() + 1, next.end());
                chains.erase(it);
                grew = true;
                break;
            }
        }
        out.push_back(std::move(ring));
    }
    return out;
}

bool isClosed(const std::vector<int64_t> &nodes) { return nodes.size() >= 4 && nodes.front() == nodes.back(); }

void multipolygons(Context &c, AreaBuilder &b)
{
    for (const auto &[id, rel] : c.data.relations) {
        auto type = rel.tags.find("type");
        if (type == rel.tags.end() || type->second != "multipolygon") continue;
        int cls = classOf(rel.tags);
        if (cls < 0) continue;
        std::deque<std::vector<int64_t>> outer, inner;
        std::string missing;
        for (const OsmMember &m : rel.members) {
            if (m.type != 'w') continue;
            auto it = c.data.ways.find(m.ref);
            if (it == c.data.ways.end()) {
                missing = "member way " + std::to_string(m.ref) + " missing";
                break;
            }
            if (it->second.nodes.size() >= 2) (m.role == "inner" ? inner : outer).push_back(it->second.nodes);
        }
        if (!missing.empty()) {
            c.report('r', id, "area", missing + "; left out");
            continue;
        }
        auto closedRings = [&](std::deque<std::vector<int64_t>> chains) {
            std::vector<std::vector<Point>> rings;
            for (const auto &r : joinChains(std::move(chains), true)) {
                std::vector<Point> points;
                int64_t node = 0;
                if (!isClosed(r)) c.report('r', id, "area", "ring does not close at node " + std::to_string(r.back()) + "; left out");
                else if (!locationsOf(c, r, points, node)) c.report('r', id, "area", "ring node " + std::to_string(node) + " missing; ring left out");
                else rings.push_back(std::move(points));
            }
            return rings;
        };
        std::vector<std::vector<Point>> shells = closedRings(outer), holes = closedRings(inner);
        for (const auto &shell : shells) {
            std::vector<std::vector<Point>> mine;
            for (const auto &h : holes)
                if (insideRings({shell}, h.front())) mine.push_back(h);
            b.add('r', id, static_cast<uint8_t>(cls), shell, mine);
        }
    }
}

void closedWays(Context &c, AreaBuilder &b)
{
    for (const auto &[id, way] : c.data.ways) {
        int cls = classOf(way.tags);
        if (cls < 0) continue;
        std::vector<Point> points;
        int64_t node = 0;
        if (!isClosed(way.nodes)) c.report('w', id, "area", "does not close; left out");
        else if (!locationsOf(c, way.nodes, points, node)) c.report('w', id, "area", "node " + std::to_string(node) + " missing; left out");
        else b.add('w', id, static_cast<uint8_t>(cls), points, {});
    }
}

// The box's edge as one clockwise measure from its north-west corner.
struct BoxEdge {
    Point lo, hi;
    int64_t w() const { return int64_t(hi.x) - lo.x; }
    int64_t h() const { return int64_t(hi.y) - lo.y; }
    int64_t perimeter() const { return 2 * (w() + h()); }
    Point clamp(Point p) const { return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)}; }
    // The nearest point of the edge and its measure.
    int64_t measure(Point p, Point &on) const
    {
        p = clamp(p);
        int64_t top = hi.y - p.y, right = hi.x - p.x, bottom = p.y - lo.y, left = p.x - lo.x;
        int64_t m = std::min({top, right, bottom, left});
        if (m == top) return on = {p.x, hi.y}, left;
        if (m == right) return on = {hi.x, p.y}, w() + top;
        if (m == bottom) return on = {p.x, lo.y}, w() + h() + right;
        return on = {lo.x, p.y}, 2 * w() + h() + bottom;
    }
    Point corner(int k) const // the corner at measure k * ..., clockwise from the north-east
    {
        const Point c[4] = {{hi.x, hi.y}, {hi.x, lo.y}, {lo.x, lo.y}, {lo.x, hi.y}};
        return c[k];
    }
    int64_t cornerMeasure(int k) const
    {
        const int64_t m[4] = {w(), w() + h(), 2 * w() + h(), perimeter()};
        return m[k];
    }
};

// An open chain of the coastline and where its ends meet the box's edge.
struct Chain {
    std::vector<Point> points;
    int64_t start = 0, end = 0;
    Point startOn, endOn;
};

// Rings that follow each chain with the region on its right and go on clockwise along the box's
// edge from the chain's end to the next chain's start.
std::vector<std::vector<Point>> ringsAlong(const std::vector<Chain> &open, const BoxEdge &edge)
{
    std::vector<std::vector<Point>> rings;
    std::vector<bool> used(open.size(), false);
    int64_t p = edge.perimeter();
    auto ahead = [p](int64_t from, int64_t to) { return ((to - from) % p + p) % p; };
    for (size_t first = 0; first < open.size(); ++first) {
        if (used[first]) continue;
        std::vector<Point> shell;
        for (size_t at = first;;) {
            used[at] = true;
            const Chain &ch = open[at];
            shell.insert(shell.end(), ch.points.begin(), ch.points.end());
            size_t next = first;
            for (size_t k = 0; k < open.size(); ++k)
                if ((!used[k] || k == first) && ahead(ch.end, open[k].start) < ahead(ch.end, open[next].start))
                    next = k;
            shell.push_back(ch.endOn);
            int64_t gap = ahead(ch.end, open[next].start);
            std::vector<std::pair<int64_t, Point>> corners;
            for (int k = 0; k < 4; ++k)
                if (int64_t d = ahead(ch.end, edge.cornerMeasure(k) % p); d > 0 && d < gap)
                    corners.push_back({d, edge.corner(k)});
            std::sort(corners.begin(), corners.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
            for (const auto &corner : corners) shell.push_back(corner.second);
            shell.push_back(open[next].startOn);
            if (next == first) break;
            at = next;
        }
        shell.push_back(shell.front());
        rings.push_back(std::move(shell));
    }
    return rings;
}

// The sea and the land from the coastline. The coastline runs with the water on its right, so
// each open chain continues clockwise along the box's edge to the next chain's start to close
// the sea; closed coastline rings are islands. The land is the same walk with the chains turned
// round, and the islands: the map brings its own land, so that zoomed out, where none of its
// shapes is drawn, the world map's coast shows rather than the box filled with land, and no
// land fill's edge runs beside the sea's along the box (in 3D the two are rounded apart).
void coastline(Context &c, AreaBuilder &b)
{
    BoxEdge edge{c.data.boxMin, c.data.boxMax};
    std::deque<std::vector<int64_t>> coast;
    std::vector<int64_t> coastWays;
    for (const auto &[id, way] : c.data.ways) {
        auto it = way.tags.find("natural");
        if (it == way.tags.end() || it->second != "coastline") continue;
        if (way.nodes.size() < 2) {
            c.report('w', id, "area", "coastline of one node left out");
            continue;
        }
        coast.push_back(way.nodes);
        coastWays.push_back(id);
    }
    if (coast.empty()) return;
    int64_t reportId = coastWays.front();
    std::vector<Chain> open;
    std::vector<std::vector<Point>> islands;
    for (const auto &nodes : joinChains(std::move(coast), false)) {
        Chain ch;
        int64_t node = 0;
        if (!locationsOf(c, nodes, ch.points, node)) {
            c.report('w', reportId, "area", "coastline node " + std::to_string(node) + " missing; its chain left out of the sea");
            continue;
        }
        if (isClosed(nodes)) {
            islands.push_back(std::move(ch.points));
            continue;
        }
        ch.start = edge.measure(ch.points.front(), ch.startOn);
        ch.end = edge.measure(ch.points.back(), ch.endOn);
        open.push_back(std::move(ch));
    }
    std::vector<std::vector<Point>> seaIslands;
    for (const auto &shell : ringsAlong(open, edge)) {
        std::vector<std::vector<Point>> holes;
        for (const auto &island : islands)
            if (insideRings({shell}, island.front())) holes.push_back(island);
        b.add('w', reportId, kWater, shell, holes);
        seaIslands.insert(seaIslands.end(), holes.begin(), holes.end());
    }
    for (Chain &ch : open) {
        std::reverse(ch.points.begin(), ch.points.end());
        std::swap(ch.start, ch.end);
        std::swap(ch.startOn, ch.endOn);
    }
    for (const auto &shell : ringsAlong(open, edge)) b.add('w', reportId, kLand, shell, {}, false);
    for (const auto &island : seaIslands) b.add('w', reportId, kLand, island, {}, false);
}

} // namespace

bool locationsOf(const Context &c, const std::vector<int64_t> &nodes, std::vector<Point> &out, int64_t &missing)
{
    out.clear();
    for (int64_t n : nodes) {
        Point p;
        if (!c.location(n, p)) {
            missing = n;
            return false;
        }
        out.push_back(p);
    }
    return true;
}

void importAreas(Context &c)
{
    AreaBuilder b{c, {}};
    coastline(c, b);
    multipolygons(c, b);
    closedWays(c, b);
    // Without a coastline that crosses it the box is land.
    BoxEdge edge{c.data.boxMin, c.data.boxMax};
    if (!b.sectors.empty() && !b.land)
        b.add('w', 0, kLand, {edge.corner(0), edge.corner(1), edge.corner(2), edge.corner(3)}, {}, false);
    c.out.areas = mapgen::PolyMap{};
    c.out.areas.version = 9;
    c.out.areas.ownLand = true;
    // The sea and the land end at the box.
    c.out.areas.bounds = mapgen::SquareBounds{c.data.boxMin.x, c.data.boxMin.y, c.data.boxMax.x, c.data.boxMax.y};
    for (auto &[key, sector] : b.sectors) c.out.areas.sectors.push_back(std::move(sector));
}

} // namespace osmimport

// Lines that are not roads (coastline, waterways, railways, footways, boundaries of the country
// and the communes) as the arcs of an arc map, cut into pieces of at most 256 points.
#include "importpriv.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace osmimport {

namespace {

constexpr size_t kMaxPoints = 256;

struct KindRule {
    const char *key, *value;
    uint8_t kind;
};
const KindRule kRules[] = {
    {"natural", "coastline", 0}, {"waterway", "river", 1},      {"waterway", "stream", 1},
    {"waterway", "canal", 1},    {"waterway", "drain", 1},      {"waterway", "ditch", 1},
    {"railway", "rail", 2},      {"railway", "light_rail", 2},  {"railway", "narrow_gauge", 2},
    {"railway", "subway", 2},    {"railway", "tram", 2},        {"railway", "funicular", 2},
    {"highway", "footway", 3},   {"highway", "steps", 3},       {"highway", "path", 3},
    {"highway", "pedestrian", 3},
};
constexpr uint8_t kBoundary = 4;

int kindOf(const Tags &tags)
{
    for (const KindRule &r : kRules) {
        auto it = tags.find(r.key);
        if (it != tags.end() && it->second == r.value) return r.kind;
    }
    return -1;
}

using SectorKey = std::tuple<int32_t, int32_t, int>; // centre y, x, shift

struct ArcBuilder {
    Context &c;
    std::map<SectorKey, mapgen::ArcSector> sectors;

    // A way's line in pieces that share their end points, so the drawing stays joined.
    void add(int64_t id, uint8_t kind, const std::vector<Point> &line)
    {
        for (size_t from = 0; from + 1 < line.size(); from += kMaxPoints - 1) {
            std::vector<Point> piece(line.begin() + static_cast<long>(from),
                                     line.begin() + static_cast<long>(std::min(line.size(), from + kMaxPoints)));
            GridPlace at;
            if (!placeOnGrid(c.data, piece, at)) {
                c.report('w', id, "arc", "too long for the map's squares; piece left out");
                continue;
            }
            mapgen::ArcSector &s = sectors[{at.centre.y, at.centre.x, at.shift}];
            s.centre = at.centre;
            s.side = at.side;
            s.shift = static_cast<uint8_t>(at.shift);
            std::vector<Point> points = gridOffsets(piece, at);
            // Packed steps hold 12 bits a half; a longer step needs plain points.
            bool packed = true;
            for (size_t i = 1; i < points.size(); ++i)
                packed = packed && std::abs(points[i].x - points[i - 1].x) < 2048 && std::abs(points[i].y - points[i - 1].y) < 2048;
            s.arcs.push_back({kind, packed, -1, std::move(points)});
        }
    }
};

// Repeated nodes dropped (reported); false when fewer than two remain or a node is missing.
bool lineOf(Context &c, int64_t id, const std::vector<int64_t> &nodes, std::vector<Point> &line)
{
    int64_t missing = 0;
    if (!locationsOf(c, nodes, line, missing)) {
        c.report('w', id, "arc", "node " + std::to_string(missing) + " missing; left out");
        return false;
    }
    size_t before = line.size();
    line.erase(std::unique(line.begin(), line.end()), line.end());
    if (line.size() < 2) {
        c.report('w', id, "arc", "fewer than two distinct points; left out");
        return false;
    }
    if (line.size() != before) c.report('w', id, "arc", "repeated points dropped");
    return true;
}

} // namespace

void importArcs(Context &c)
{
    ArcBuilder b{c, {}};
    std::vector<Point> line;
    for (const auto &[id, way] : c.data.ways) {
        int kind = kindOf(way.tags);
        if (kind >= 0 && lineOf(c, id, way.nodes, line)) b.add(id, static_cast<uint8_t>(kind), line);
    }
    // A border shared by two boundaries is drawn once.
    std::set<int64_t> borders;
    for (const auto &[id, rel] : c.data.relations) {
        auto boundary = rel.tags.find("boundary"), level = rel.tags.find("admin_level");
        if (boundary == rel.tags.end() || boundary->second != "administrative" || level == rel.tags.end() ||
            (level->second != "2" && level->second != "8"))
            continue;
        for (const OsmMember &m : rel.members) {
            if (m.type != 'w' || !borders.insert(m.ref).second) continue;
            auto way = c.data.ways.find(m.ref);
            if (way == c.data.ways.end()) c.report('r', id, "arc", "member way " + std::to_string(m.ref) + " missing");
            else if (lineOf(c, m.ref, way->second.nodes, line)) b.add(m.ref, kBoundary, line);
        }
    }
    c.out.arcs = mapgen::ArcMap{};
    for (auto &[key, sector] : b.sectors) c.out.arcs.sectors.push_back(std::move(sector));
}

} // namespace osmimport

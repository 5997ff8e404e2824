// The area maps of the demo card: per country a polygon map (parks, lakes, built-up areas), a
// topography map (hills as height bands) and an arc map (a river, a railway, the borders),
// and one coarse world map, its sea cut from Natural Earth's countries (public domain: "Made with Natural Earth.
// Free vector and raster map data @ naturalearthdata.com") and, around the demo card, from GSHHG's
// shoreline (LGPL-3+, The GMT Team; see data/README.md).
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <geos_c.h>
#include <ostream>
#include <random>
#include <shapefil.h>
#include <stdexcept>

namespace mapgen {

namespace {

constexpr int32_t kSector = 4096; // world units, shift 0: offsets reach the square's edges
constexpr uint8_t kBuiltUp = 4, kPark = 1, kWater = 2, kHeightBand = 128;
constexpr uint8_t kBorder = 0, kRiver = 1, kRailway = 2;

// The grid of sector centres over a rectangle.
std::vector<Point> sectorCentres(const CountryArea &c)
{
    std::vector<Point> centres;
    for (int32_t y = c.y1 + kSector / 2; y - kSector / 2 < c.y2; y += kSector)
        for (int32_t x = c.x1 + kSector / 2; x - kSector / 2 < c.x2; x += kSector) centres.push_back({x, y});
    return centres;
}

// A ring of `n` vertices around (cx, cy), radius r with a wobble; the first vertex is not repeated.
std::vector<Point> blob(int32_t cx, int32_t cy, int32_t r, int n, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> wobble(-r / 5, r / 5);
    std::vector<Point> ring;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        int32_t rr = r + wobble(rng);
        ring.push_back({cx + static_cast<int32_t>(std::lround(rr * std::cos(a))),
                        cy + static_cast<int32_t>(std::lround(rr * std::sin(a)))});
    }
    return ring;
}

std::vector<Point> rectangle(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Shape shape(uint8_t cls, std::vector<Point> ring, uint32_t detail)
{
    Shape s;
    s.polyClass = cls;
    s.shell = std::move(ring);
    s.detail = detail;
    return s;
}

// A map of the country's sectors, each filled by `fill`.
template <class Fill> PolyMap sectorMap(const CountryArea &c, Fill fill)
{
    PolyMap m;
    m.ownLand = false;
    for (Point centre : sectorCentres(c)) {
        PolySector s;
        s.centre = centre;
        s.side = kSector;
        fill(s);
        m.sectors.push_back(std::move(s));
    }
    return m;
}

PolyMap landUse(const CountryArea &c, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> place(-1400, 1400);
    PolyMap m = sectorMap(c, [&](PolySector &s) {
        // A built-up block grid, a park, a green in small steps, a lake with a stored box.
        int32_t bx = place(rng), by = place(rng);
        for (int i = 0; i < 3; ++i)
            s.shapes.push_back(shape(kBuiltUp, rectangle(bx + 180 * i - 300, by - 300, 150, 600), 200));
        s.shapes.push_back(shape(kPark, blob(place(rng), place(rng), 40, 24, rng), 120));
        s.shapes.push_back(shape(kPark, rectangle(place(rng), place(rng), 7, 7), 60));
        Shape lake = shape(kWater, blob(place(rng) / 2, place(rng) / 2, 420, 40, rng), 255);
        setBox(lake);
        s.shapes.push_back(lake);
        // A pond in absolute points, seen only close up.
        Shape pond = shape(kWater, blob(place(rng), place(rng), 60, 8, rng), 40);
        pond.coding = 0;
        s.shapes.push_back(pond);
    });
    m.cells[3] = m.cells[4] = 0x18; // the built-up middle of the country at coarse levels
    return m;
}

PolyMap hills(const CountryArea &c, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> place(-900, 900);
    return sectorMap(c, [&](PolySector &s) {
        int32_t hx = place(rng), hy = place(rng);
        // Bands of 200 m, the higher inside the lower.
        for (int band = 0; band < 4; ++band) {
            Shape b = shape(static_cast<uint8_t>(kHeightBand + band), blob(hx, hy, 900 - 200 * band, 32, rng), 255);
            setBox(b);
            b.noBoxTest = band == 0;
            s.shapes.push_back(b);
        }
    });
}

// The part of the line y = f(x) that crosses a sector, as offsets from its centre.
template <class Line> std::vector<Point> pieceOf(Point centre, Line f, int step)
{
    std::vector<Point> points;
    for (int32_t dx = -kSector / 2; dx < kSector / 2; dx += step) {
        int32_t dy = f(centre.x + dx) - centre.y;
        if (dy >= -kSector / 2 && dy < kSector / 2) points.push_back({dx, dy});
    }
    return points;
}

ArcMap lines(const CountryArea &c)
{
    ArcMap m;
    int32_t riverY = c.y1 + (c.y2 - c.y1) / 3, railY = c.y1 + 2 * (c.y2 - c.y1) / 3;
    auto river = [&](int32_t x) { return riverY + static_cast<int32_t>(std::lround(300 * std::sin(x / 700.0))); };
    auto railway = [&](int32_t x) { return railY + (x - c.x1) / 20; };
    for (Point centre : sectorCentres(c)) {
        ArcSector s;
        s.centre = centre;
        s.side = kSector;
        std::vector<Point> r = pieceOf(centre, river, 40);
        if (!r.empty()) s.arcs.push_back({kRiver, true, -1, r});
        std::vector<Point> rail = pieceOf(centre, railway, 256);
        if (!rail.empty()) s.arcs.push_back({kRailway, false, -1, rail});
        // The borders run along the country's west and east edges.
        for (int32_t edge : {c.x1, c.x2}) {
            int32_t dx = edge - centre.x;
            if (dx < -kSector / 2 || dx >= kSector / 2) continue;
            std::vector<Point> border;
            for (int32_t dy = -kSector / 2; dy < kSector / 2; dy += 512) border.push_back({dx, dy});
            s.arcs.push_back({kBorder, true, -1, border});
        }
        m.sectors.push_back(std::move(s));
    }
    return m;
}

// A ring in degrees (longitude, latitude).
using DegreeRing = std::vector<std::pair<double, double>>;

// The part of a ring inside a box; edges along the box close the pieces a concave ring leaves.
DegreeRing clipRing(DegreeRing ring, double west, double south, double east, double north)
{
    auto side = [&](DegreeRing in, auto inside, auto cut) {
        DegreeRing out;
        for (size_t i = 0; i < in.size(); ++i) {
            const auto &a = in[(i + in.size() - 1) % in.size()], &b = in[i];
            if (inside(b) != inside(a)) out.push_back(cut(a, b));
            if (inside(b)) out.push_back(b);
        }
        return out;
    };
    auto atX = [](double x) {
        return [x](const auto &a, const auto &b) {
            return std::pair{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
        };
    };
    auto atY = [](double y) {
        return [y](const auto &a, const auto &b) {
            return std::pair{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
        };
    };
    ring = side(ring, [&](const auto &p) { return p.first >= west; }, atX(west));
    ring = side(ring, [&](const auto &p) { return p.first <= east; }, atX(east));
    ring = side(ring, [&](const auto &p) { return p.second >= south; }, atY(south));
    return side(ring, [&](const auto &p) { return p.second <= north; }, atY(north));
}

// Drops the vertices of a ring that lie within `tolerance` of the line their neighbours kept.
void simplify(const std::vector<Point> &ring, size_t from, size_t to, double tolerance, std::vector<bool> &keep)
{
    if (to <= from + 1) return;
    const double ax = ring[from].x, ay = ring[from].y, dx = ring[to].x - ax, dy = ring[to].y - ay;
    const double length = std::max(std::hypot(dx, dy), 1e-9);
    size_t far = from;
    double most = tolerance;
    for (size_t i = from + 1; i < to; ++i) {
        double d = std::abs(dx * (ring[i].y - ay) - dy * (ring[i].x - ax)) / length;
        if (d > most) most = d, far = i;
    }
    if (far == from) return;
    keep[far] = true;
    simplify(ring, from, far, tolerance, keep);
    simplify(ring, far, to, tolerance, keep);
}

// A ring of a sector, simplified until it keeps at most `limit` vertices.
std::vector<Point> simplified(std::vector<Point> ring, size_t limit)
{
    for (double tolerance = 0.5; ring.size() > limit; tolerance *= 2) {
        std::vector<bool> keep(ring.size(), false);
        keep.front() = keep.back() = true;
        simplify(ring, 0, ring.size() - 1, tolerance, keep);
        std::vector<Point> kept;
        for (size_t k = 0; k < ring.size(); ++k)
            if (keep[k]) kept.push_back(ring[k]);
        ring = std::move(kept);
    }
    return ring;
}

constexpr int32_t kDegree = 100000; // world units

// A rectangle in world units.
struct Box {
    int32_t west, south, east, north;
};

// The land of a shapefile's countries as rings in degrees: every part filled, the parts joined
// (GEOS) so that no border between two countries is left, then each piece's outline and its
// inner rings (seas that countries close round, such as the Caspian).
std::vector<DegreeRing> landRings(const char *path)
{
    SHPHandle shp = SHPOpen(path, "rb");
    if (!shp) throw std::runtime_error(std::string("cannot read ") + path);
    GEOSContextHandle_t geos = GEOS_init_r();
    std::vector<GEOSGeometry *> parts;
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject *o = SHPReadObject(shp, i);
        if (!o) continue;
        for (int part = 0; part < std::max(o->nParts, 1); ++part) {
            const int from = o->nParts ? o->panPartStart[part] : 0;
            const int to = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
            if (to - from < 4) continue;
            GEOSCoordSequence *points = GEOSCoordSeq_create_r(geos, unsigned(to - from), 2);
            for (int k = from; k < to; ++k) GEOSCoordSeq_setXY_r(geos, points, unsigned(k - from), o->padfX[k], o->padfY[k]);
            GEOSGeometry *polygon = GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, points), nullptr, 0);
            // A country's inner ring is another country (an enclave): filled parts cover both.
            if (polygon && !GEOSisValid_r(geos, polygon)) {
                GEOSGeometry *valid = GEOSMakeValid_r(geos, polygon);
                GEOSGeom_destroy_r(geos, polygon);
                polygon = valid;
            }
            if (polygon) parts.push_back(polygon);
        }
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    GEOSGeometry *all = GEOSGeom_createCollection_r(geos, GEOS_GEOMETRYCOLLECTION, parts.data(), unsigned(parts.size()));
    GEOSGeometry *land = GEOSUnaryUnion_r(geos, all);
    GEOSGeom_destroy_r(geos, all);
    if (!land) throw std::runtime_error(std::string("cannot join the land of ") + path);
    std::vector<DegreeRing> rings;
    auto addRing = [&](const GEOSGeometry *ring) {
        const GEOSCoordSequence *points = GEOSGeom_getCoordSeq_r(geos, ring);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(geos, points, &n);
        DegreeRing out;
        for (unsigned k = 0; k + 1 < n; ++k) { // the last repeats the first
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(geos, points, k, &x, &y);
            out.push_back({x, y});
        }
        if (out.size() >= 3) rings.push_back(std::move(out));
    };
    for (int i = 0; i < GEOSGetNumGeometries_r(geos, land); ++i) {
        const GEOSGeometry *piece = GEOSGetGeometryN_r(geos, land, i);
        if (GEOSGeomTypeId_r(geos, piece) != GEOS_POLYGON) continue;
        addRing(GEOSGetExteriorRing_r(geos, piece));
        for (int k = 0; k < GEOSGetNumInteriorRings_r(geos, piece); ++k) addRing(GEOSGetInteriorRingN_r(geos, piece, k));
    }
    GEOSGeom_destroy_r(geos, land);
    GEOS_finish_r(geos);
    return rings;
}

// Finer land inside a box: "box WEST SOUTH EAST NORTH", then per ring "ring N" and N lines of
// "LONGITUDE LATITUDE"; '#' starts a comment line.
struct FineLand {
    double west = 0, south = 0, east = 0, north = 0;
    std::vector<DegreeRing> rings;
};

FineLand readFineLand(const char *path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    FineLand land;
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
        } else if (word == "box") {
            in >> land.west >> land.south >> land.east >> land.north;
        } else if (word == "ring") {
            size_t n = 0;
            in >> n;
            DegreeRing ring(n);
            for (auto &[x, y] : ring) in >> x >> y;
            land.rings.push_back(std::move(ring));
        } else {
            throw std::runtime_error(std::string("unexpected '") + word + "' in " + path);
        }
        if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    }
    return land;
}

// One class-2 water record: the box with the land of the rings as its holes, as offsets of a
// sector at `centre` in 2^shift steps, simplified where it would pass 1023 vertices.
Shape seaRecord(Box box, const std::vector<DegreeRing> &rings, Point centre, uint8_t shift)
{
    constexpr size_t kMaxVertices = 1023, kMaxHoles = 120;
    auto offset = [&](double units, int32_t c) { return static_cast<int32_t>(std::lround((units - c) / (1 << shift))); };
    const int32_t w = offset(box.west, centre.x), s = offset(box.south, centre.y);
    Shape sea = shape(kWater, rectangle(w, s, offset(box.east, centre.x) - w, offset(box.north, centre.y) - s), 1000000);
    for (const DegreeRing &ring : rings) {
        std::vector<Point> points;
        for (auto [x, y] : clipRing(ring, double(box.west) / kDegree, double(box.south) / kDegree,
                                    double(box.east) / kDegree, double(box.north) / kDegree)) {
            Point p{offset(x * kDegree, centre.x), offset(y * kDegree, centre.y)};
            if (points.empty() || !(points.back() == p)) points.push_back(p);
        }
        while (points.size() > 1 && points.back() == points.front()) points.pop_back();
        if (points.size() >= 3) sea.holes.push_back(std::move(points));
    }
    if (sea.holes.size() > kMaxHoles) throw std::runtime_error("too many land pieces in a world sea record");
    // A record holds 1023 vertices, each hole closed by one more.
    for (size_t total = 0, limit = 256;; limit = limit * 3 / 4, total = 0) {
        for (std::vector<Point> &hole : sea.holes) total += hole.size() + 1;
        if (total + sea.shell.size() <= kMaxVertices) break;
        for (std::vector<Point> &hole : sea.holes) hole = simplified(hole, limit);
    }
    return sea;
}

// The parts of a square outside a box that lies within it: the bands south and north of the
// box, and the blocks west and east of it between them.
std::vector<Box> around(Box square, Box hole)
{
    std::vector<Box> parts = {{square.west, square.south, square.east, hole.south},
                              {square.west, hole.north, square.east, square.north},
                              {square.west, hole.south, hole.west, hole.north},
                              {hole.east, hole.south, square.east, hole.north}};
    std::erase_if(parts, [](const Box &b) { return b.west >= b.east || b.south >= b.north; });
    return parts;
}

// The world from Natural Earth's 1:110m country outlines, in 648 sectors of 10 degrees (shift 8),
// each with class-2 water records: the sector's square with the land as holes. A world map's land
// is the background the map is drawn on, so the sea is what it draws. Around the demo card the
// 1:110m coast lies kilometres off the real one, so there a box of finer land (GSHHG) takes over:
// its square loses the box, and the box is cut into sectors of its own in 18 m steps (shift 4).
PolyMap world()
{
    constexpr int32_t kWorldSector = 10 * kDegree, kFineSector = kDegree / 2;
    constexpr uint8_t kShift = 8, kFineShift = 4;
    const std::vector<DegreeRing> rings = landRings(MAPGEN_NATURALEARTH);
    const FineLand fine = readFineLand(MAPGEN_FINE_LAND);
    // The box's edges on the steps of its 10-degree square, and on 32 units for its own sectors,
    // so that the records meet without a gap.
    const int32_t fineSquareX = int32_t(std::floor(fine.west / 10)) * kWorldSector + kWorldSector / 2;
    const int32_t fineSquareY = int32_t(std::floor(fine.south / 10)) * kWorldSector + kWorldSector / 2;
    auto snap = [](double degrees, int32_t centre) {
        const int32_t step = 1 << kShift;
        const int32_t units = centre + int32_t(std::lround((degrees * kDegree - centre) / step)) * step;
        if (units % 32) throw std::runtime_error("the finer land's box does not meet its square's steps");
        return units;
    };
    const Box fineBox = {snap(fine.west, fineSquareX), snap(fine.south, fineSquareY), snap(fine.east, fineSquareX),
                         snap(fine.north, fineSquareY)};
    PolyMap m;
    m.version = 9;
    m.ownLand = true;
    // Zoomed out past level 0 the display draws the upper sector's own records: the same sea
    // in coarse steps (the upper sector's centre is the world's, 2047 steps reach 335 degrees).
    constexpr uint8_t kUpperShift = 14;
    m.bounds = SquareBounds{-180 * kDegree, -90 * kDegree, 180 * kDegree, 90 * kDegree};
    m.upperShift = kUpperShift;
    for (int32_t south = -90; south < 90; south += 10)
        for (int32_t west = -180; west < 180; west += 10)
            m.upperShapes.push_back(seaRecord({west * kDegree, south * kDegree, (west + 10) * kDegree, (south + 10) * kDegree},
                                              rings, {0, 0}, kUpperShift));
    for (int32_t south = -90; south < 90; south += 10)
        for (int32_t west = -180; west < 180; west += 10) {
            PolySector s;
            s.centre = {(west + 5) * kDegree, (south + 5) * kDegree};
            s.side = kWorldSector;
            s.shift = kShift;
            const Box square = {west * kDegree, south * kDegree, (west + 10) * kDegree, (south + 10) * kDegree};
            const bool holdsFine = s.centre.x == fineSquareX && s.centre.y == fineSquareY;
            for (const Box &part : holdsFine ? around(square, fineBox) : std::vector<Box>{square})
                s.shapes.push_back(seaRecord(part, rings, s.centre, kShift));
            m.sectors.push_back(std::move(s));
        }
    // The box in sectors of about half a degree, their edges on 32 units.
    const int columns = std::max(1, (fineBox.east - fineBox.west + kFineSector / 2) / kFineSector);
    const int rows = std::max(1, (fineBox.north - fineBox.south + kFineSector / 2) / kFineSector);
    auto edge = [](int32_t from, int32_t to, int i, int n) { return from + int32_t(int64_t(to - from) * i / n / 32 * 32); };
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const Box cell = {edge(fineBox.west, fineBox.east, column, columns),
                              edge(fineBox.south, fineBox.north, row, rows),
                              column + 1 == columns ? fineBox.east : edge(fineBox.west, fineBox.east, column + 1, columns),
                              row + 1 == rows ? fineBox.north : edge(fineBox.south, fineBox.north, row + 1, rows)};
            PolySector s;
            s.centre = {(cell.west + cell.east) / 2, (cell.south + cell.north) / 2};
            s.side = uint32_t(std::max(cell.east - cell.west, cell.north - cell.south));
            s.shift = kFineShift;
            s.shapes.push_back(seaRecord(cell, fine.rings, s.centre, kFineShift));
            m.sectors.push_back(std::move(s));
        }
    return m;
}

} // namespace

void writeAreaMaps(const std::string &folder, const std::vector<CountryArea> &countries, std::ostream &list)
{
    namespace fs = std::filesystem;
    fs::path polys = fs::path(folder) / "polys", topo = fs::path(folder) / "topo", arcs = fs::path(folder) / "arcs";
    for (const fs::path &p : {polys, topo, arcs}) fs::create_directories(p);
    auto save = [](const fs::path &dir, const std::string &name, const MapImage &image) {
        if (!saveMap(dir.string(), name, image)) throw std::runtime_error("cannot write " + name);
    };
    std::mt19937 rng(11);
    for (const CountryArea &c : countries) {
        PolyMap use = landUse(c, rng), height = hills(c, rng);
        ArcMap line = lines(c);
        std::string p = c.area + "P1.MAP", t = c.area + "T1.MAP", a = c.area + "A1.MAP";
        save(polys, p, writePolyMap(use));
        save(topo, t, writePolyMap(height));
        save(arcs, a, writeArcMap(line));
        list << "[" << c.area << "A]\nDescription=" << c.name << " AREAS\nEnabled=1\nPolys=" << p << "\nTopo=" << t
             << "\nArcs=" << a << "\n\n";
    }
    PolyMap w = world();
    save(polys, "WORLDP.MAP", writePolyMap(w));
    list << "[WORLD]\nDescription=World\nEnabled=1\nPolys=WORLDP.MAP\n\n";
}

} // namespace mapgen

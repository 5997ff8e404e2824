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
#include <functional>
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

// A ring in degrees (longitude, latitude), and one in world units.
using DegreeRing = std::vector<std::pair<double, double>>;
using UnitRing = std::vector<std::pair<double, double>>;

constexpr int32_t kDegree = 100000; // world units

// A rectangle in world units.
struct Box {
    int32_t west, south, east, north;
};

// The land as one GEOS geometry in world units, in a GEOS context of its own.
class Land {
  public:
    Land() : geos_(GEOS_init_r()) {}
    Land(const Land &) = delete;
    Land &operator=(const Land &) = delete;
    ~Land()
    {
        if (land_) GEOSGeom_destroy_r(geos_, land_);
        GEOS_finish_r(geos_);
    }

    // Joins the polygons (taken over) into the land, so that no border between two is left.
    void join(std::vector<GEOSGeometry *> parts, const std::string &what)
    {
        GEOSGeometry *all =
            GEOSGeom_createCollection_r(geos_, GEOS_GEOMETRYCOLLECTION, parts.data(), unsigned(parts.size()));
        land_ = all ? GEOSUnaryUnion_r(geos_, all) : nullptr;
        if (all) GEOSGeom_destroy_r(geos_, all);
        if (!land_) throw std::runtime_error("cannot join the land of " + what);
    }

    // A polygon of a ring in degrees (longitude, latitude), made valid, in world units.
    GEOSGeometry *polygon(const DegreeRing &ring) const
    {
        GEOSCoordSequence *points = GEOSCoordSeq_create_r(geos_, unsigned(ring.size() + 1), 2);
        for (size_t k = 0; k <= ring.size(); ++k) {
            const auto &[x, y] = ring[k % ring.size()];
            GEOSCoordSeq_setXY_r(geos_, points, unsigned(k), x * kDegree, y * kDegree);
        }
        GEOSGeometry *p = GEOSGeom_createPolygon_r(geos_, GEOSGeom_createLinearRing_r(geos_, points), nullptr, 0);
        if (p && !GEOSisValid_r(geos_, p)) {
            GEOSGeometry *valid = GEOSMakeValid_r(geos_, p);
            GEOSGeom_destroy_r(geos_, p);
            p = valid;
        }
        return p;
    }

    // The sea of a box: the pieces of the box the land leaves open, each an outer ring and the
    // islands wholly inside it, in world units.
    std::vector<std::vector<UnitRing>> seaOf(Box b) const
    {
        std::vector<std::vector<UnitRing>> pieces;
        GEOSGeometry *square = GEOSGeom_createRectangle_r(geos_, b.west, b.south, b.east, b.north);
        GEOSGeometry *sea = square ? GEOSDifference_r(geos_, square, land_) : nullptr;
        if (square) GEOSGeom_destroy_r(geos_, square);
        if (!sea) throw std::runtime_error("cannot cut the land out of a world sector");
        auto ringOf = [&](const GEOSGeometry *ring) {
            const GEOSCoordSequence *points = GEOSGeom_getCoordSeq_r(geos_, ring);
            unsigned n = 0;
            GEOSCoordSeq_getSize_r(geos_, points, &n);
            UnitRing out;
            for (unsigned k = 0; k + 1 < n; ++k) { // the last repeats the first
                double x = 0, y = 0;
                GEOSCoordSeq_getXY_r(geos_, points, k, &x, &y);
                out.push_back({x, y});
            }
            return out;
        };
        for (int i = 0; i < GEOSGetNumGeometries_r(geos_, sea); ++i) {
            const GEOSGeometry *piece = GEOSGetGeometryN_r(geos_, sea, i);
            if (GEOSGeomTypeId_r(geos_, piece) != GEOS_POLYGON) continue;
            std::vector<UnitRing> rings = {ringOf(GEOSGetExteriorRing_r(geos_, piece))};
            for (int k = 0; k < GEOSGetNumInteriorRings_r(geos_, piece); ++k)
                rings.push_back(ringOf(GEOSGetInteriorRingN_r(geos_, piece, k)));
            pieces.push_back(std::move(rings));
        }
        GEOSGeom_destroy_r(geos_, sea);
        return pieces;
    }

  private:
    GEOSContextHandle_t geos_;
    GEOSGeometry *land_ = nullptr;
};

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

// A ring of a sector, simplified until it keeps at most `limit` vertices; the vertices `pinned`
// says are kept.
std::vector<Point> simplified(std::vector<Point> ring, size_t limit, const std::function<bool(Point)> &pinned)
{
    for (double tolerance = 0.5; ring.size() > limit; tolerance *= 2) {
        std::vector<bool> keep(ring.size(), false);
        keep.front() = keep.back() = true;
        size_t fixed = 0;
        for (size_t k = 0; k < ring.size(); ++k) fixed += keep[k] = keep[k] || pinned(ring[k]);
        if (fixed == ring.size()) break; // nothing left to drop
        for (size_t from = 0, k = 1; k < ring.size(); ++k)
            if (keep[k]) simplify(ring, from, k, tolerance, keep), from = k;
        std::vector<Point> kept;
        for (size_t k = 0; k < ring.size(); ++k)
            if (keep[k]) kept.push_back(ring[k]);
        ring = std::move(kept);
    }
    return ring;
}

// The land of a shapefile's countries: every part filled, the parts joined (GEOS) so that no
// border between two countries is left; seas that countries close round (the Caspian) stay open.
void readShapefileLand(const char *path, Land &land)
{
    SHPHandle shp = SHPOpen(path, "rb");
    if (!shp) throw std::runtime_error(std::string("cannot read ") + path);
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
            DegreeRing ring;
            for (int k = from; k + 1 < to; ++k)
                ring.push_back({o->padfX[k], o->padfY[k]}); // the last repeats the first
            // A country's inner ring is another country (an enclave): filled parts cover both.
            if (GEOSGeometry *polygon = land.polygon(ring)) parts.push_back(polygon);
        }
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    land.join(std::move(parts), path);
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

// The class-2 water records of a box: each piece of sea a record, its islands the holes, as
// offsets of a sector at `centre` in 2^shift steps, simplified where a record would pass 1023
// vertices. No hole runs along the box's edge: where land meets the edge the sea's own outline
// turns along the coast, so no line of the fill is left between a hole and its shell.
std::vector<Shape> seaRecords(const Land &land, Box box, Point centre, uint8_t shift)
{
    constexpr size_t kMaxVertices = 1023, kMaxHoles = 120;
    auto offset = [&](double units, int32_t c) { return static_cast<int32_t>(std::lround((units - c) / (1 << shift))); };
    const Box edge = {offset(box.west, centre.x), offset(box.south, centre.y), offset(box.east, centre.x),
                      offset(box.north, centre.y)};
    // Vertices on the box's edge stay, so the records of neighbouring boxes keep meeting.
    auto onEdge = [&](Point p) {
        return p.x == edge.west || p.x == edge.east || p.y == edge.south || p.y == edge.north;
    };
    std::vector<Shape> records;
    for (const auto &piece : land.seaOf(box)) {
        std::vector<std::vector<Point>> rings;
        for (const auto &ring : piece) {
            std::vector<Point> points;
            for (auto [x, y] : ring) {
                Point p{offset(x, centre.x), offset(y, centre.y)};
                if (points.empty() || !(points.back() == p)) points.push_back(p);
            }
            while (points.size() > 1 && points.back() == points.front()) points.pop_back();
            if (points.size() >= 3 || rings.empty()) rings.push_back(std::move(points));
        }
        if (rings.front().size() < 3) continue; // a sliver below the steps
        Shape sea = shape(kWater, std::move(rings.front()), 1000000);
        sea.holes.assign(rings.begin() + 1, rings.end());
        if (sea.holes.size() > kMaxHoles) throw std::runtime_error("too many islands in a world sea record");
        // A record holds 1023 vertices, each hole closed by one more: the islands give way first.
        auto total = [&] {
            size_t n = sea.shell.size();
            for (const std::vector<Point> &hole : sea.holes) n += hole.size() + 1;
            return n;
        };
        for (size_t limit = 256; total() > kMaxVertices && limit >= 4; limit = limit * 3 / 4)
            for (std::vector<Point> &hole : sea.holes) hole = simplified(hole, limit, [](Point) { return false; });
        if (total() > kMaxVertices)
            sea.shell = simplified(sea.shell, sea.shell.size() + kMaxVertices - total(), onEdge);
        if (total() > kMaxVertices) throw std::runtime_error("a world sea record keeps more than 1023 vertices");
        records.push_back(std::move(sea));
    }
    return records;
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
    Land coarse, finer;
    readShapefileLand(MAPGEN_NATURALEARTH, coarse);
    const FineLand fine = readFineLand(MAPGEN_FINE_LAND);
    std::vector<GEOSGeometry *> fineParts;
    for (const DegreeRing &ring : fine.rings)
        if (GEOSGeometry *polygon = finer.polygon(ring)) fineParts.push_back(polygon);
    finer.join(std::move(fineParts), MAPGEN_FINE_LAND);
    // The box's edges on the steps of its 10-degree square, and on 32 units for its own sectors,
    // so that the records meet without a gap.
    const int32_t fineSquareX = int32_t(std::floor(fine.west / 10)) * kWorldSector + kWorldSector / 2;
    const int32_t fineSquareY = int32_t(std::floor(fine.south / 10)) * kWorldSector + kWorldSector / 2;
    // Inside the finer land's own box: beyond it that land has no coast, and its sectors would
    // hold a strip of sea along the box's edge.
    auto snap = [](double degrees, int32_t centre, bool up) {
        const int32_t step = 1 << kShift;
        const double steps = (degrees * kDegree - centre) / step;
        const int32_t units = centre + int32_t(up ? std::ceil(steps) : std::floor(steps)) * step;
        if (units % 32) throw std::runtime_error("the finer land's box does not meet its square's steps");
        return units;
    };
    const Box fineBox = {snap(fine.west, fineSquareX, true), snap(fine.south, fineSquareY, true),
                         snap(fine.east, fineSquareX, false), snap(fine.north, fineSquareY, false)};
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
            for (Shape &sea :
                 seaRecords(coarse, {west * kDegree, south * kDegree, (west + 10) * kDegree, (south + 10) * kDegree},
                            {0, 0}, kUpperShift))
                m.upperShapes.push_back(std::move(sea));
    for (int32_t south = -90; south < 90; south += 10)
        for (int32_t west = -180; west < 180; west += 10) {
            PolySector s;
            s.centre = {(west + 5) * kDegree, (south + 5) * kDegree};
            s.side = kWorldSector;
            s.shift = kShift;
            const Box square = {west * kDegree, south * kDegree, (west + 10) * kDegree, (south + 10) * kDegree};
            const bool holdsFine = s.centre.x == fineSquareX && s.centre.y == fineSquareY;
            for (const Box &part : holdsFine ? around(square, fineBox) : std::vector<Box>{square})
                for (Shape &sea : seaRecords(coarse, part, s.centre, kShift)) s.shapes.push_back(std::move(sea));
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
            s.shapes = seaRecords(finer, cell, s.centre, kFineShift);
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
    // The world's sea is cut out of its land once per process: test fixtures write a card per test.
    static const MapImage worldImage = [] {
        PolyMap w = world();
        return writePolyMap(w);
    }();
    save(polys, "WORLDP.MAP", worldImage);
    list << "[WORLD]\nDescription=World\nEnabled=1\nPolys=WORLDP.MAP\n\n";
}

} // namespace mapgen

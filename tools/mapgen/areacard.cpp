// The area maps of the demo card: per country a polygon map (parks, lakes, built-up areas), a
// topography map (hills as height bands) and an arc map (a river, a railway, the borders),
// and one coarse world map of the continents.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <random>
#include <stdexcept>

namespace mapgen {

namespace {

constexpr int32_t kSector = 4096; // world units, shift 0: offsets reach the square's edges
constexpr uint8_t kBuiltUp = 4, kPark = 1, kWater = 2, kLand = 14, kHeightBand = 128;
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

// Coarse continents in whole degrees, and a world of 8 sectors of 90 degrees (shift 12).
PolyMap world()
{
    static const std::vector<std::vector<Point>> kContinents = {
        {{-168, 65},
         {-140, 70},
         {-95, 72},
         {-60, 60},
         {-55, 50},
         {-80, 25},
         {-97, 18},
         {-105, 22},
         {-125, 40},
         {-135, 58}},
        {{-80, 10}, {-60, 10}, {-35, -7}, {-40, -22}, {-68, -55}, {-75, -45}, {-72, -18}, {-81, -5}},
        {{-10, 36}, {0, 50}, {-5, 58}, {10, 71}, {30, 70}, {40, 60}, {40, 45}, {25, 35}, {10, 44}},
        {{-17, 21}, {-5, 36}, {10, 37}, {32, 31}, {43, 12}, {51, 11}, {40, -15}, {20, -35}, {12, -17}, {9, 4}, {-8, 4}},
        {{40, 45}, {40, 60}, {60, 70}, {100, 76}, {100, 20}, {80, 8}, {60, 25}, {48, 30}},
        {{100, 76}, {140, 72}, {179, 68}, {160, 60}, {140, 50}, {122, 30}, {108, 10}, {100, 20}},
        {{113, -22}, {130, -12}, {142, -11}, {153, -25}, {146, -39}, {131, -32}, {115, -34}},
    };
    constexpr int32_t kDegree = 100000, kWorldSector = 90 * kDegree;
    constexpr uint8_t kShift = 12;
    PolyMap m;
    m.ownLand = true;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            PolySector s;
            s.centre = {-180 * kDegree + kWorldSector / 2 + col * kWorldSector, -kWorldSector / 2 + row * kWorldSector};
            s.side = kWorldSector;
            s.shift = kShift;
            m.sectors.push_back(s);
        }
    for (const std::vector<Point> &outline : kContinents) {
        int64_t sx = 0, sy = 0;
        for (Point p : outline) sx += p.x, sy += p.y;
        int64_t n = static_cast<int64_t>(outline.size());
        int col = static_cast<int>((sx / n + 180) / 90), row = sy / n >= 0 ? 1 : 0;
        PolySector &s = m.sectors[static_cast<size_t>(row * 4 + col)];
        std::vector<Point> ring;
        for (Point p : outline)
            ring.push_back({(p.x * kDegree - s.centre.x) >> kShift, (p.y * kDegree - s.centre.y) >> kShift});
        s.shapes.push_back(shape(kLand, ring, 255));
    }
    for (PolySector &s : m.sectors)
        if (s.shapes.empty()) s.data.assign(4, 0);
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

// Tests of polygon fills: closed and open rings, holes, agreement with even-odd sampling and with
// the convex filler, anti-aliased edges, tiled patterns, table limits, textures and centroids.
#include "engine/graphics/grpoly.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

PolyVertex at(int x, int y) { return {x << 9, y}; }

std::vector<int> inkRowsOf(const TestSurface &s, int colour)
{
    std::vector<int> rows;
    for (int y = 0; y > -s.height(); y--)
        for (int x = 0; x < s.width(); x++)
            if (s.get(x, y) == colour) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(PolygonFill, ClosedRingsFillTheirRowsAndOpenOnesLoseTheirLastSide)
{
    TestSurface s(40, 40, 16);
    s.fill(0);
    const PolyVertex closed[5] = {at(5, -20), at(25, -20), at(25, -10), at(5, -10), at(5, -20)};
    graph_fillPolygon(5, closed, 0, nullptr, 0xFFFF);
    std::vector<int> rows = inkRowsOf(s, 0xFFFF);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), -10);
    EXPECT_EQ(rows.back(), -20);
    EXPECT_EQ(rows.size(), 11u);

    s.fill(0);
    graph_fillPolygon(4, closed, 0, nullptr, 0xFFFF); // no edge back from (5,-10) to (5,-20)
    EXPECT_EQ(s.countNot(0), 0);
}

TEST(PolygonFill, ASecondRingCutsAHole)
{
    TestSurface s(40, 40, 8);
    s.fill(0);
    const PolyVertex rings[10] = {at(2, -30),  at(30, -30), at(30, -2),  at(2, -2),   at(2, -30),
                                  at(10, -20), at(20, -20), at(20, -10), at(10, -10), at(10, -20)};
    const int16_t starts[2] = {0, 5};
    graph_fillPolygon(10, rings, 2, starts, 7);
    EXPECT_EQ(s.get(5, -15), 7);
    EXPECT_EQ(s.get(15, -15), 0);
    EXPECT_EQ(s.get(25, -25), 7);
}

// A hole running along its shell's outline (a sea cut at its sector's edge, the land its hole)
// leaves no line of the fill where the two meet, on either side and on top or bottom; a single
// ring's tip at one position still takes its pixel.
TEST(PolygonFill, AHoleAlongItsShellsEdgeLeavesNoLine)
{
    struct Case {
        const char *where;
        std::vector<PolyVertex> hole;
        int x, y; // a pixel on the shared edge, inside the hole's rows
    } cases[] = {
        {"west", {at(2, -20), at(12, -20), at(12, -10), at(2, -10), at(2, -20)}, 2, -15},
        {"east", {at(20, -20), at(30, -20), at(30, -10), at(20, -10), at(20, -20)}, 30, -15},
        {"north-west corner", {at(2, -10), at(12, -10), at(12, -2), at(2, -2), at(2, -10)}, 2, -6},
    };
    for (const Case &c : cases)
        for (int depth : {8, 16}) {
            SCOPED_TRACE(std::string(c.where) + " " + std::to_string(depth));
            TestSurface s(40, 40, depth);
            s.fill(0);
            std::vector<PolyVertex> v = {at(2, -30), at(30, -30), at(30, -2), at(2, -2), at(2, -30)};
            v.insert(v.end(), c.hole.begin(), c.hole.end());
            const int16_t starts[2] = {0, 5};
            graph_fillPolygon(static_cast<int>(v.size()), v.data(), 2, starts, 7);
            EXPECT_EQ(s.get(c.x, c.y), 0) << "the shared edge";
            EXPECT_EQ(s.get(c.x, -25), 7) << "the shell's edge below the hole";
            EXPECT_EQ(s.get(16, -15), 7);
        }
    TestSurface s(40, 40, 16);
    s.fill(0);
    const PolyVertex spike[4] = {at(10, -20), at(10, -5), at(20, -20), at(10, -20)};
    graph_fillPolygon(4, spike, 0, nullptr, 0xFFFF);
    EXPECT_EQ(s.get(10, -19), 0xFFFF) << "a ring's own edges at one position";
}

// Even-odd rule at a point (pixel centre) against the closed rings.
bool insideEvenOdd(const std::vector<PolyVertex> &v, double px, double py)
{
    bool in = false;
    for (size_t i = 0; i + 1 < v.size(); i++) {
        double x0 = v[i].x / 512.0, y0 = v[i].y, x1 = v[i + 1].x / 512.0, y1 = v[i + 1].y;
        if ((y0 > py) != (y1 > py) && px < x0 + (py - y0) * (x1 - x0) / (y1 - y0)) in = !in;
    }
    return in;
}

double distanceToEdges(const std::vector<PolyVertex> &v, double px, double py)
{
    double best = 1e9;
    for (size_t i = 0; i + 1 < v.size(); i++) {
        double x0 = v[i].x / 512.0, y0 = v[i].y, x1 = v[i + 1].x / 512.0, y1 = v[i + 1].y;
        double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? std::fmax(0, std::fmin(1, ((px - x0) * dx + (py - y0) * dy) / len2)) : 0;
        best = std::fmin(best, std::hypot(px - x0 - t * dx, py - y0 - t * dy));
    }
    return best;
}

TEST(PolygonFill, MatchesEvenOddSamplingAwayFromEdgesAndStaysInTheClip)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; trial++) {
        std::vector<PolyVertex> v;
        int n = 3 + static_cast<int>(rng() % 9);
        for (int i = 0; i < n; i++)
            v.push_back({static_cast<int32_t>(rng() % (70 << 9)) - (5 << 9), -static_cast<int32_t>(rng() % 70)});
        v.push_back(v.front());
        TestSurface s(64, 64, 16, 3);
        s.fill(0);
        // Refill the guard after fill(0) so guardIntact checks only the fill.
        for (int y = 0; y > -64; y--)
            for (int x = 0; x < 64; x++)
                if (!graph_inClip(x, y)) s.set(x, y, TestSurface::kGuard);
        graph_fillPolygon(static_cast<int>(v.size()), v.data(), 0, nullptr, 0x1234);
        ASSERT_TRUE(s.guardIntact()) << trial;
        for (int y = -3; y > -61; y--)
            for (int x = 3; x < 61; x++) {
                if (distanceToEdges(v, x, y) < 1.5) continue;
                ASSERT_EQ(s.get(x, y) == 0x1234, insideEvenOdd(v, x, y)) << trial << " " << x << "," << y;
            }
    }
}

TEST(PolygonFill, OneVisibleRowDrawsNothingButAConvexFlatRowIsASpan)
{
    TestSurface s(30, 30, 16);
    s.fill(0);
    const PolyVertex tall[4] = {at(5, -20), at(15, -5), at(25, -20), at(5, -20)};
    Rect row = {0, -20, 29, -20};
    graph_setClipRect(&row); // only the bottom row is visible: first = last
    graph_fillPolygon(4, tall, 0, nullptr, 0xFFFF);
    EXPECT_EQ(s.countNot(0), 0);
    Rect all = {0, -29, 29, 0};
    graph_setClipRect(&all);
    const PolyVertex flat[3] = {at(3, -7), at(20, -7), at(9, -7)};
    graph_fillConvexPolygon(3, flat, 0xFFFF);
    EXPECT_EQ(s.countNot(0), 18);
}

TEST(PolygonFill, ConvexFillAgreesWithTheScanLineFill)
{
    const PolyVertex hexagon[6] = {at(20, -5), at(33, -12), at(33, -27), at(20, -34), at(7, -27), at(7, -12)};
    TestSurface convex(40, 40, 16);
    convex.fill(0);
    graph_fillConvexPolygon(6, hexagon, 0xFFFF);
    std::vector<int> a;
    for (int y = 0; y > -40; y--)
        for (int x = 0; x < 40; x++) a.push_back(convex.get(x, y));
    TestSurface scan(40, 40, 16);
    scan.fill(0);
    PolyVertex closed[7];
    for (int i = 0; i < 6; i++) closed[i] = hexagon[i];
    closed[6] = hexagon[0];
    graph_fillPolygon(7, closed, 0, nullptr, 0xFFFF);
    int differing = 0;
    for (int y = 0, i = 0; y > -40; y--)
        for (int x = 0; x < 40; x++, i++) differing += (scan.get(x, y) != a[static_cast<size_t>(i)]);
    EXPECT_LE(differing, 30); // the two walkers may differ on the top row only
    EXPECT_GT(convex.countNot(0), 300);
}

TEST(PolygonFill, AntiAliasedFillsBlendTheirEdges)
{
    graph_buildPalette565();
    const PolyVertex tri[4] = {at(5, -35), at(35, -30), at(12, -5), at(5, -35)};
    for (int convex : {0, 1}) {
        TestSurface s(40, 40, 16, 1);
        s.fill(0);
        for (int y = 0; y > -40; y--)
            for (int x = 0; x < 40; x++)
                if (!graph_inClip(x, y)) s.set(x, y, TestSurface::kGuard);
        if (convex) graph_fillConvexPolygonAA(3, tri, 0xFFFF);
        else graph_fillPolygonAA(4, tri, 0, nullptr, 0xFFFF);
        int full = 0, partial = 0;
        for (int y = -1; y > -39; y--)
            for (int x = 1; x < 39; x++) {
                int p = s.get(x, y);
                full += p == 0xFFFF;
                partial += p != 0 && p != 0xFFFF;
            }
        EXPECT_GT(full, 300) << convex;
        EXPECT_GT(partial, 20) << convex;
        EXPECT_TRUE(s.guardIntact()) << convex;
    }
}

TEST(PolygonFill, PatternTexelsAreTiledFromTheTopLeft)
{
    graph_buildPalette565();
    uint8_t texels[4] = {0x03, 0x00, 0x30, 0xC0}; // 2 x 2
    GraphBitmap pattern{};
    pattern.width = pattern.height = 2;
    pattern.depth = 8;
    pattern.colourKey = 1;
    pattern.data = texels;
    const PolyVertex square[5] = {at(2, -12), at(12, -12), at(12, -2), at(2, -2), at(2, -12)};
    TestSurface s(16, 16, 8);
    s.fill(0x55);
    graph_fillPolygonPattern(5, square, 0, nullptr, &pattern);
    for (int y = -3; y > -12; y--)
        for (int x = 3; x < 12; x++) {
            int texel = texels[2 * ((-y) & 1) + (x & 1)];
            ASSERT_EQ(s.get(x, y), texel ? texel : 0x55) << x << "," << y;
        }
    TestSurface d(16, 16, 16);
    d.fill(0);
    graph_fillConvexPolygonPattern(4, square, &pattern);
    EXPECT_EQ(d.get(4, -4), graph_indexToRgb565(0x03));
}

TEST(PolygonFill, TableLimitsAreCheckedNotOverrun)
{
    TestSurface s(64, 64, 8, 2);
    // A comb: 300 teeth crossing the same rows need more than 128 active edges; the edges
    // beyond the table are skipped and the rest still fill inside the clip.
    std::vector<PolyVertex> comb;
    for (int i = 0; i < 300; i++) {
        comb.push_back({(i * 64 << 9) / 300, -60});
        comb.push_back({(i * 64 << 9) / 300 + (20 << 9), -2});
    }
    comb.push_back(comb.front());
    graph_fillPolygon(static_cast<int>(comb.size()), comb.data(), 0, nullptr, 5);
    EXPECT_TRUE(s.guardIntact());
    EXPECT_GT(s.countNot(TestSurface::kGuard & 0xFF), 0);

    // A square ring of 5000 vertices is more than the vertex order holds: skipped whole.
    TestSurface t(64, 64, 8);
    t.fill(0);
    std::vector<PolyVertex> many;
    for (int i = 0; i < 1250; i++) many.push_back({((10 << 9) + i * (40 << 9) / 1250), -50});
    for (int i = 0; i < 1250; i++) many.push_back({50 << 9, -50 + i * 40 / 1250});
    for (int i = 0; i < 1250; i++) many.push_back({(50 << 9) - i * (40 << 9) / 1250, -10});
    for (int i = 0; i < 1249; i++) many.push_back({10 << 9, -10 - i * 40 / 1250});
    many.push_back(many.front());
    graph_fillPolygon(static_cast<int>(many.size()), many.data(), 0, nullptr, 5);
    EXPECT_EQ(t.countNot(0), 0);
    graph_fillPolygon(4000, many.data(), 0, nullptr, 5); // within the limit it draws
    EXPECT_GT(t.countNot(0), 0);
}

TEST(Texture, MapsCoordinatesAndRefusesBadTextures)
{
    uint8_t texels[4 * 4];
    for (int i = 0; i < 16; i++) texels[i] = static_cast<uint8_t>(i + 1);
    GraphTexture tex = {0, 4, 4, texels, 8};
    // An 8 x 8 square mapped onto the whole 4 x 4 texture: 2 x 2 pixels per texel, sampled
    // half a texel in; the clamped mode leaves the rows and columns that step past it.
    const PolyVertex quad[4] = {at(0, -8), at(8, -8), at(8, 0), at(0, 0)};
    const TexCoord uv[4] = {{0, 4 << 12}, {4 << 12, 4 << 12}, {4 << 12, 0}, {0, 0}};
    TestSurface s(12, 12, 8);
    s.fill(0);
    graph_fillTexturedPolygon(4, quad, uv, &tex);
    EXPECT_EQ(s.get(0, 0), texels[0]);
    EXPECT_EQ(s.get(1, -1), texels[5]);
    EXPECT_EQ(s.get(6, 0), texels[3]);
    EXPECT_EQ(s.get(0, -6), texels[12]);
    EXPECT_EQ(s.countNot(0), 7 * 7);

    struct Bad {
        GraphTexture texture;
    } bad[] = {{{2, 96, 4, texels, 8}}, {{2, 4, 3, texels, 8}}, {{0, 4, 4, texels, 16}}};
    for (const Bad &b : bad) {
        TestSurface t(12, 12, 8);
        t.fill(0);
        graph_fillTexturedPolygon(4, quad, uv, &b.texture);
        EXPECT_EQ(t.countNot(0), 0);
    }
}

TEST(Centroid, SquaresDegenerateCasesAndMapCoordinates)
{
    struct Case {
        std::vector<int32_t> xs, ys;
        int result;
        int32_t cx, cy, area;
    } cases[] = {
        {{0, 10, 10, 0}, {0, 0, 10, 10}, 0, 5, 5, 100},
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 0, 5, 5, -100},
        {{0, 10}, {0, 0}, 1, -1, -1, -1},
        {{0, 5, 10}, {0, 5, 10}, 2, -1, -1, 0},
        // A roundabout in map units far from the origin: the products need 64 bits.
        {{4000000, 4000200, 4000200, 4000000}, {6000000, 6000000, 6000200, 6000200}, 0, 4000100, 6000100, 40000},
    };
    for (const Case &c : cases) {
        int32_t cx = -1, cy = -1, area = -1;
        EXPECT_EQ(graph_polygonCentroid(c.xs.data(), c.ys.data(), static_cast<uint32_t>(c.xs.size()), &cx, &cy, &area),
                  c.result);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(area, c.area);
    }
}

} // namespace

namespace {

// Even-odd polygons with and without holes, many crossing the clip's edge, some wider than
// the surface: their pixels are pinned by a hash taken from the filler before its spans were
// written inline. Any change of one pixel, or a write into the guard border, changes it.
uint64_t polygonSceneHash(int depth)
{
    TestSurface s(160, 120, depth, 9);
    std::mt19937 rng(11);
    auto rnd = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int i = 0; i < 80; i++) {
        std::vector<PolyVertex> v;
        std::vector<int16_t> rings = {0};
        const int cx = rnd(-20, 180), cy = -rnd(-20, 140), r = rnd(2, i < 6 ? 120 : 30);
        const int n = rnd(3, 14);
        for (int ring = 0; ring < (i % 4 == 0 ? 2 : 1); ring++) {
            if (ring) rings.push_back(static_cast<int16_t>(v.size()));
            const int rr = ring ? r / 3 : r;
            for (int k = 0; k < n; k++) {
                const double a = 2 * 3.14159265 * k / n * (ring ? -1 : 1);
                const int d = rr * rnd(40, 100) / 100;
                v.push_back({(cx << 9) + static_cast<int32_t>(d * 512 * std::cos(a)) + rnd(0, 511),
                             cy + static_cast<int32_t>(std::lround(d * std::sin(a)))});
            }
            v.push_back(v[rings.back()]);
        }
        const int colour = depth == 8 ? rnd(0, 255) : rnd(0, 0xFFFF);
        graph_fillPolygon(static_cast<int>(v.size()), v.data(), static_cast<int>(rings.size()), rings.data(), colour);
    }
    EXPECT_TRUE(s.guardIntact());
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y > -120; y--)
        for (int x = 0; x < 160; x++) h = (h ^ static_cast<uint64_t>(s.get(x, y))) * 1099511628211ull;
    return h;
}

TEST(PolygonFill, SceneIsPixelForPixelAsBefore)
{
    EXPECT_EQ(polygonSceneHash(16), 0x9075de5aa8ab751bull);
    EXPECT_EQ(polygonSceneHash(8), 0x2b1a0d7d3e85d41bull);
}

} // namespace

namespace {

// Random convex polygons (corners on an ellipse at sorted angles, x with a sub-pixel part),
// filled anti-aliased over a grey ramp so that every fringe pixel blends with something.
int rampAt(int x, int y, int depth) { return depth == 8 ? (x * 7 - y) & 0xFF : static_cast<uint16_t>(x * 411 - y * 97); }

void convexAAScene(TestSurface &s, int depth, unsigned seed)
{
    for (int y = 0; y > -s.height(); y--)
        for (int x = 0; x < s.width(); x++) s.set(x, y, static_cast<uint16_t>(rampAt(x, y, depth)));
    std::mt19937 rng(seed);
    auto rnd = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int i = 0; i < 60; i++) {
        const int n = rnd(3, 9), cx = rnd(10, 150), cy = -rnd(10, 110), rx = rnd(2, 60), ry = rnd(2, 60);
        std::vector<double> angles;
        for (int k = 0; k < n; k++) angles.push_back(rnd(0, 35999) / 36000.0 * 2 * 3.14159265358979);
        std::sort(angles.begin(), angles.end());
        if (i % 2) std::reverse(angles.begin(), angles.end()); // both windings
        std::vector<PolyVertex> v;
        for (double a : angles)
            v.push_back({(cx << 9) + static_cast<int32_t>(std::lround(rx * 512 * std::cos(a))),
                         cy + static_cast<int32_t>(std::lround(ry * std::sin(a)))});
        graph_fillConvexPolygonAA(n, v.data(), depth == 8 ? rnd(0, 255) : rnd(0, 0xFFFF));
    }
}

// The convex anti-aliased fill takes a quicker path for an edge whose fringe lies inside the
// clip. Drawn once with the whole surface as the clip and once with clips that cut through
// the polygons, the pixels each cut clip keeps are the same, and nothing is written outside it.
TEST(PolygonFill, ConvexAAInsideAndCutClipsDrawTheSamePixels)
{
    graph_buildPalette565();
    const Rect cuts[] = {{40, -80, 120, -30}, {0, -119, 159, -60}, {75, -119, 76, 0}, {1, -118, 158, -1}};
    for (int depth : {8, 16})
        for (unsigned seed : {1u, 2u, 3u}) {
            TestSurface whole(160, 120, depth);
            convexAAScene(whole, depth, seed);
            for (const Rect &cut : cuts) {
                TestSurface s(160, 120, depth);
                graph_setClipRect(&cut);
                convexAAScene(s, depth, seed);
                int differing = 0, outside = 0;
                for (int y = 0; y > -120; y--)
                    for (int x = 0; x < 160; x++) {
                        const bool in = x >= cut.left && x <= cut.right && y >= cut.bottom && y <= cut.top;
                        if (in) differing += s.get(x, y) != whole.get(x, y);
                        else outside += s.get(x, y) != rampAt(x, y, depth);
                    }
                EXPECT_EQ(differing, 0) << "depth " << depth << " seed " << seed << " clip " << cut.left << ","
                                        << cut.bottom << "," << cut.right << "," << cut.top;
                EXPECT_EQ(outside, 0) << "written outside the clip, depth " << depth << " seed " << seed;
            }
        }
}

// The same scenes, pinned by a hash taken from the fill before its edges had the quicker path.
TEST(PolygonFill, ConvexAASceneIsPixelForPixelAsBefore)
{
    graph_buildPalette565();
    for (int depth : {8, 16}) {
        TestSurface s(160, 120, depth);
        convexAAScene(s, depth, 5);
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y > -120; y--)
            for (int x = 0; x < 160; x++) h = (h ^ static_cast<uint64_t>(s.get(x, y))) * 1099511628211ull;
        EXPECT_EQ(h, depth == 8 ? 0xdb4a1e18930a9d7cull : 0x5868aa46a3a6bd24ull) << depth;
    }
}

} // namespace

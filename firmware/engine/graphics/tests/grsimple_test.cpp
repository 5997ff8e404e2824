// Tests of the simple primitives: Bresenham and anti-aliased lines against worked examples, the
// clipping table and far-off ends, nothing written outside the clip, and circles and ellipses.
#include "engine/graphics/grsimple.h"

#include "engine/graphics/grmain.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

Points drawnPixels(const TestSurface &s, int background)
{
    Points p;
    for (int y = 0; y > -s.height(); y--)
        for (int x = 0; x < s.width(); x++)
            if (s.get(x, y) != background) p.insert({x, y});
    return p;
}

TEST(GraphLine, BresenhamWorkedExamples)
{
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {0, 0, 5, -2, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}, {5, -2}}},
        {0, 0, 3, -3, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}}, // 45 degrees: y-major loop
        {4, -4, 4, -4, {{4, -4}}},
        {5, -1, 0, -3, {{5, -1}, {4, -1}, {3, -2}, {2, -2}, {1, -3}, {0, -3}}},
    };
    for (const Case &c : cases) {
        TestSurface s(8, 8, 8);
        graph_clear(0);
        graph_drawLineUnclipped(c.x0, c.y0, c.x1, c.y1, 1, 0);
        EXPECT_EQ(drawnPixels(s, 0), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// One pixel per step of the major axis, each within half a pixel of the true line.
TEST(GraphLine, BresenhamStaysOnTheIdealLine)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; trial++) {
        TestSurface s(40, 40, 16);
        graph_clear(0);
        int x0 = static_cast<int>(rng() % 40), y0 = -static_cast<int>(rng() % 40);
        int x1 = static_cast<int>(rng() % 40), y1 = -static_cast<int>(rng() % 40);
        graph_drawLineUnclipped(x0, y0, x1, y1, 0xFFFF, 0);
        Points p = drawnPixels(s, 0);
        int major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        ASSERT_EQ(static_cast<int>(p.size()), major + 1);
        if (major == 0) continue;
        bool xMajor = std::abs(x1 - x0) > std::abs(y1 - y0);
        for (auto [x, y] : p) {
            double ideal =
                xMajor ? y0 + double(y1 - y0) * (x - x0) / (x1 - x0) : x0 + double(x1 - x0) * (y - y0) / (y1 - y0);
            double actual = xMajor ? y : x;
            ASSERT_LE(std::fabs(actual - ideal), 0.5 + 1e-9);
        }
    }
}

TEST(GraphLine, TransparentLineBlendsEveryPixel)
{
    TestSurface s(6, 6, 16);
    graph_clear(0);
    EXPECT_EQ(graph_drawLineTransparent(0, 0, 5, 0, 0xFFFF, 128), 1);
    for (int x = 0; x < 6; x++) EXPECT_EQ(s.get(x, 0), 0x7BEF);
}

// (0, 0) to (10, -3): 0.3 pixel down per column from the start pixel's centre. The line lies on
// its centre line: whole on the pixels it passes through the centres of, shared half and half
// where it passes between two, and the far end lands on its own pixel.
TEST(GraphLine, AntiAliasedWorkedExample)
{
    TestSurface s(12, 8, 16, 0);
    s.fill(0);
    graph_context.clip = {0, -7, 11, 0};
    auto expectBlend = [&](int x, int y, int t) {
        int r = (248 * (256 - t)) >> 8, g = (252 * (256 - t)) >> 8;
        EXPECT_EQ(s.get(x, y), graph_rgbToPixel(r, g, r)) << x << "," << y << " t=" << t;
    };
    graph_drawLineAAUnclipped(0, 0, 10, -3, 0xFFFF);
    const struct {
        int x, y, transparency;
    } pixels[] = {
        {0, 0, 0},    {0, -1, 256},                 // on the start pixel
        {1, 0, 77},   {1, -1, 179},                 // 0.3 below its centre
        {5, -1, 128}, {5, -2, 127},                 // half way between two centres
        {10, -3, 0},  {10, -2, 256}, {10, -4, 255}, // on the end pixel
    };
    for (const auto &p : pixels) expectBlend(p.x, p.y, p.transparency);
    EXPECT_TRUE(s.guardIntact());

    // Horizontal and single-point lines take the plain path.
    s.fill(0);
    graph_drawLineAA(3, -5, 3, -5, 0, 0xFFFF);
    EXPECT_EQ(s.countNot(0), 1);
    EXPECT_EQ(s.get(3, -5), 0xFFFF);
}

TEST(GraphLine, AntiAliasedFortyFiveDegreesUsesColumnWalk)
{
    TestSurface s(8, 8, 16);
    s.fill(0);
    graph_drawLineAAUnclipped(1, -1, 4, -4, 0xFFFF);
    // One row per column: every column hits its pixel's centre, whole, and leaves the row above.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(s.get(1 + i, -1 - i), 0xFFFF) << i;
        EXPECT_EQ(s.get(1 + i, -i), 0) << i;
    }
    EXPECT_EQ(s.countNot(0), 4);
}

TEST(GraphClip, SegmentTable)
{
    struct Case {
        int x0, y0, x1, y1;
        int result;
        GraphSegment out;
    } cases[] = {
        {10, 5, 50, 20, 0, {}},                    // wholly above
        {-10, -10, 10, -10, 1, {0, -10, 10, -10}}, // across the left edge
        {5, -5, 100, -100, 1, {5, -5, 100, -100}}, // inside: unchanged
        {-10, -5, 5, 10, 0, {}},                   // passes outside a corner
        {-1000000000, 1000000000, 1000000000, -1000000000, 1, {0, 0, 239, -239}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, {0, 0, 0, 0}},
        {160, INT_MAX, 160, INT_MIN, 1, {160, 0, 160, -239}},
        {INT_MIN, -100, INT_MAX, -100, 1, {0, -100, 319, -100}},
    };
    TestSurface s(320, 240, 8);
    for (const Case &c : cases) {
        GraphSegment out = {7, 7, 7, 7};
        ASSERT_EQ(graph_clipLine(c.x0, c.y0, c.x1, c.y1, &out), c.result) << c.x0 << "," << c.y0;
        GraphSegment want = c.result ? c.out : GraphSegment{7, 7, 7, 7};
        EXPECT_EQ(out.x0, want.x0);
        EXPECT_EQ(out.y0, want.y0);
        EXPECT_EQ(out.x1, want.x1);
        EXPECT_EQ(out.y1, want.y1);
    }
}

// Random far-off segments: the clipped ends lie in the clip and on the true line.
TEST(GraphClip, FarOffEndpointsStayOnTheLine)
{
    TestSurface s(320, 240, 8);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> far(-2000000000, 2000000000), near(-400, 700);
    for (int trial = 0; trial < 2000; trial++) {
        int x0 = far(rng), y0 = far(rng), x1 = near(rng), y1 = -near(rng);
        if (trial % 2) std::swap(x0, x1), std::swap(y0, y1);
        GraphSegment out;
        if (!graph_clipLine(x0, y0, x1, y1, &out)) continue;
        for (auto [x, y] : {std::pair<int, int>{out.x0, out.y0}, {out.x1, out.y1}}) {
            ASSERT_EQ(graph_outcode(x, y), 0);
            double cross = double(x1 - double(x0)) * (y - double(y0)) - double(y1 - double(y0)) * (x - double(x0));
            double length = std::hypot(double(x1) - x0, double(y1) - y0);
            ASSERT_LE(std::fabs(cross) / length, 2.0) << trial; // two truncated moves at most
        }
    }
}

// Every clipped primitive leaves the guard border alone, at both depths.
TEST(GraphClip, ClippedPrimitivesNeverWriteOutsideTheClip)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> coord(-100, 140), far(-100000, 100000);
    for (int depth : {8, 16}) {
        TestSurface s(60, 50, depth, 7);
        for (int trial = 0; trial < 400; trial++) {
            int a = coord(rng), b = -coord(rng), c = coord(rng), d = -coord(rng);
            int colour = depth == 8 ? 0x3C : 0x07E0;
            switch (trial % 9) {
            case 0: graph_drawLine(a, b, c, d, 0, colour); break;
            case 1: graph_drawLineAA(far(rng), far(rng), c, d, 0, colour); break;
            case 2: graph_drawLineTransparent(a, b, far(rng), far(rng), colour, 100); break;
            case 3: graph_drawCircle(a, b, std::abs(c) % 60, colour); break;
            case 4: graph_fillCircle(a, b, std::abs(c) % 60, colour); break;
            case 5: graph_drawHLine(std::min(a, c), std::max(a, c), b, colour); break;
            case 6: graph_drawVLine(a, std::min(b, d), std::max(b, d), colour); break;
            case 7: {
                Rect r = {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
                graph_fillRect(&r, colour);
                break;
            }
            default:
                graph_setPixel(a, b, colour);
                graph_blendPixel(c, d, colour, 30);
                graph_blendPixelRgb(a, d, 10, 20, 30, 60);
            }
            ASSERT_TRUE(s.guardIntact()) << "depth " << depth << " trial " << trial;
        }
    }
}

TEST(GraphShapes, EmptyCasesDrawNothing)
{
    TestSurface s(20, 20, 8, 2);
    graph_clear(0);
    graph_drawVLine(5, -3, -8, 9); // lower end above the upper end
    Rect outside = {30, -5, 40, 0};
    graph_fillRect(&outside, 9);
    EXPECT_EQ(graph_drawLine(25, 0, 40, -3, 0, 9), 0);
    EXPECT_EQ(s.countNot(0), 0);
    graph_drawCircle(10, -10, 0, 9);
    EXPECT_EQ(drawnPixels(s, 0), (Points{{10, -10}}));
}

TEST(GraphShapes, EllipseIsAClosedOutlineOfItsRadii)
{
    TestSurface s(80, 60, 8, 4);
    const int background = TestSurface::kGuard & 0xFF;
    graph_drawEllipse(40, -30, 30, 20, 1);
    Points p = drawnPixels(s, background);
    EXPECT_TRUE(p.count({40, -10})); // angle 0 lies along +y
    EXPECT_TRUE(p.count({70, -30})); // angle 64 along +x
    EXPECT_TRUE(p.count({40, -50}));
    for (auto [x, y] : p) {
        double u = (x - 40) / 30.0, v = (y + 30) / 20.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.12) << x << "," << y;
    }
    // Each column crossed by the ellipse is met above and below the centre.
    for (int x = 12; x <= 68; x++) {
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](auto q) { return q.first == x && q.second > -30; })) << x;
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](auto q) { return q.first == x && q.second < -30; })) << x;
    }
    graph_drawEllipse(40, -30, 300, 200, 1); // mostly outside: clipped, never past the guard
    EXPECT_TRUE(s.guardIntact());
}

TEST(GraphShapes, CirclesFollowTheRadius)
{
    for (int radius : {1, 4, 9, 15}) {
        TestSurface s(40, 40, 8);
        graph_clear(0);
        graph_drawCircle(20, -20, radius, 1);
        for (auto [x, y] : drawnPixels(s, 0)) {
            double d = std::hypot(x - 20.0, y + 20.0);
            EXPECT_LE(std::fabs(d - radius), 1.0) << radius;
        }
        graph_clear(0);
        graph_fillCircle(20, -20, radius, 1);
        // Filled: symmetric, solid inside, nothing beyond the radius.
        for (auto [x, y] : drawnPixels(s, 0)) {
            EXPECT_LE(std::hypot(x - 20.0, y + 20.0), radius + 0.5);
            EXPECT_NE(s.get(40 - x, -40 - y), 0);
        }
        for (int y = -20 - radius / 2; y <= -20 + radius / 2; y++)
            for (int x = 20 - radius / 2; x <= 20 + radius / 2; x++) EXPECT_EQ(s.get(x, y), 1);
    }
}

} // namespace

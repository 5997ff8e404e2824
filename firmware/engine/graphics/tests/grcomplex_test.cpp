// Tests of the complex fills: transparent rectangles, the bilinear gradient with dither and 8-bit
// diffusion, thick and anti-aliased lines, dash patterns, textured lines and polylines.
#include "engine/graphics/grcomplex.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int rgb565(int r, int g, int b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }

// A 16-bit texture of the one texel given.
GraphBitmap oneTexel(const uint16_t *texel)
{
    GraphBitmap t{};
    t.width = 1;
    t.height = 1;
    t.depth = 16;
    t.data = texel;
    return t;
}

TEST(TransparentRect, PlainBlendedAndInvisibleAtBothDepths)
{
    graph_buildPalette565();
    struct Case {
        int depth, t, colour, old, want;
    } cases[] = {
        {16, 0, 0xFFFF, 0x0000, 0xFFFF},
        {16, 255, 0xFFFF, 0x0000, 0x0000},
        {16, 128, 0xFFFF, 0x0000, rgb565(124, 126, 124)},
        {8, 0, 0x0C, 0x00, 0x0C},
        {8, 255, 0xFF, 0x00, 0x00},
        {8, 128, 0xFF, 0x00, 0x57}, // 127 per channel
    };
    for (const Case &c : cases) {
        TestSurface s(10, 8, c.depth, 2);
        s.fill(static_cast<uint16_t>(c.old));
        Rect r = {0, -7, 5, -1};
        graph_fillRectTransparent(&r, c.colour, c.t);
        int old = c.depth == 8 ? c.old & 0xFF : c.old;
        for (int y = 0; y > -8; y--)
            for (int x = 0; x < 10; x++) {
                bool inside = x >= 2 && x <= 5 && y <= -2 && y >= -5;
                ASSERT_EQ(s.get(x, y), inside ? c.want : old) << c.depth << " t " << c.t << " " << x << "," << y;
            }
    }
}

TEST(Gradient, ColourAtFollowsTheBilinearRule)
{
    const GradientColour c[4] = {{0xFF00, 0, 0}, {0, 0xFF00, 0}, {0, 0, 0xFF00}, {0, 0, 0}};
    const Rect r = {0, -9, 9, 0};
    GradientColour out;
    graph_gradientColourAt(&out, &r, c, 0, -9); // bottom-left is exactly its corner
    EXPECT_EQ(out.b, 0xFF00);
    EXPECT_EQ(out.r, 0);
    graph_gradientColourAt(&out, &r, c, 0, 0); // top row: 9/10 of the way up
    const int fy = (9 << 8) / 10;
    EXPECT_EQ(out.r, (0xFF00 * fy) >> 8);
    EXPECT_EQ(out.b, 0xFF00 + ((-0xFF00 * fy) >> 8));
}

TEST(Gradient, FlatCornersAndTheDitherMatrixZero)
{
    TestSurface s(32, 32, 16);
    const int flat = rgb565(0x40, 0x80, 0xC0);
    const int corners[4] = {flat, flat, flat, flat};
    Rect r = {0, -31, 31, 0};
    graph_fillGradientRect(&r, corners, 0);
    EXPECT_EQ(s.countNot(flat), 0);
    graph_fillGradientRect(&r, corners, 1);
    // Threshold 0 sits at (X & 15, Y & 15) = (8, 8): every channel one step brighter there.
    const int brighter = rgb565(0x48, 0x84, 0xC8);
    for (int y = 0; y > -32; y--)
        for (int x = 0; x < 32; x++)
            ASSERT_EQ(s.get(x, y), (x & 15) == 8 && (y & 15) == 8 ? brighter : flat) << x << "," << y;
}

TEST(Gradient, ClippedHalfMatchesTheWhole)
{
    graph_buildPalette565();
    const int corners16[4] = {rgb565(255, 0, 0), rgb565(0, 255, 0), rgb565(0, 0, 255), rgb565(255, 255, 255)};
    TestSurface whole(40, 30, 16);
    Rect r = {0, -29, 39, 0};
    graph_fillGradientRect(&r, corners16, 0);
    std::vector<int> expected;
    for (int y = 0; y > -30; y--)
        for (int x = 20; x < 40; x++) expected.push_back(whole.get(x, y));
    TestSurface half(40, 30, 16);
    Rect clip = {20, -29, 39, 0};
    graph_setClipRect(&clip);
    graph_fillGradientRect(&r, corners16, 0);
    std::vector<int> got;
    for (int y = 0; y > -30; y--)
        for (int x = 20; x < 40; x++) got.push_back(half.get(x, y));
    // Both step their colours incrementally from different starts: equal to within one
    // RGB565 step per channel.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_LE(std::abs((got[i] >> 11) - (expected[i] >> 11)), 1) << i;
        EXPECT_LE(std::abs(((got[i] >> 5) & 63) - ((expected[i] >> 5) & 63)), 1) << i;
        EXPECT_LE(std::abs((got[i] & 31) - (expected[i] & 31)), 1) << i;
    }
    EXPECT_EQ(half.get(19, -5), TestSurface::kGuard);
}

TEST(Gradient, EightBitDiffusionFillsEveryRowAndKeepsTheAverage)
{
    for (int rows : {20, 21}) {
        TestSurface s(64, rows + 2, 8, 1);
        const int grey = 0x55 + 0; // any index: the corners are expanded through the palette
        const int corners[4] = {0xFF, 0xFF, grey, grey};
        Rect r = {1, -rows, 62, -1};
        graph_fillGradientRect(&r, corners, 0);
        EXPECT_TRUE(s.guardIntact());
        EXPECT_EQ(s.countNot(TestSurface::kGuard & 0xFF), 62 * rows) << rows; // top row included
        // The mean of a middle row is near its interpolated grey despite 16 levels per channel.
        const int y = -(rows / 2);
        long sum = 0;
        for (int x = 1; x <= 62; x++) {
            uint8_t cr, cg, cb;
            graph_indexToRgb(&cr, &cg, &cb, s.get(x, y));
            sum += cg;
        }
        uint8_t lr, lg, lb;
        graph_indexToRgb(&lr, &lg, &lb, grey);
        const int fy = (((y - r.bottom) << 8) / rows);
        const double want = lg + (255 - lg) * fy / 256.0;
        EXPECT_NEAR(sum / 62.0, want, 6.0) << rows;
    }
}

// Rows of ink: {y, first x, last x} for every row that holds the colour.
std::vector<std::vector<int>> inkRows(const TestSurface &s, int colour)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y > -s.height(); y--) {
        int first = -1, last = -1;
        for (int x = 0; x < s.width(); x++)
            if (s.get(x, y) == colour) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) rows.push_back({y, first, last});
    }
    return rows;
}

TEST(ThickLine, HorizontalCapsuleAndCoincidentEndsAsADisc)
{
    TestSurface s(60, 60, 16);
    s.fill(0);
    graph_drawThickLineUnclipped(10, -50, 40, -50, 2, 0xFFFF);
    EXPECT_EQ(inkRows(s, 0xFFFF),
              (std::vector<std::vector<int>>{{-48, 9, 41}, {-49, 8, 42}, {-50, 8, 42}, {-51, 8, 42}, {-52, 9, 41}}));
    s.fill(0);
    graph_drawThickLineUnclipped(30, -30, 30, -30, 3, 0xFFFF);
    std::vector<std::vector<int>> disc = inkRows(s, 0xFFFF);
    ASSERT_EQ(disc.size(), 7u);
    EXPECT_EQ(disc.front()[0], -27);
    EXPECT_EQ(disc.back()[0], -33);
    for (const auto &row : disc) EXPECT_EQ(row[1] + row[2], 60) << row[0]; // symmetric about x = 30
}

TEST(ThickLine, SymmetricForBothDirectionsAndNothingOutsideTheClip)
{
    for (int depth : {8, 16}) {
        TestSurface b(80, 80, depth, 5);
        graph_drawLine(10, -12, 60, -65, 4, 1);
        std::vector<std::vector<int>> backward = inkRows(b, 1);
        EXPECT_TRUE(b.guardIntact());
        TestSurface c(80, 80, depth, 5);
        graph_drawLine(60, -65, 10, -12, 4, 1);
        EXPECT_EQ(inkRows(c, 1), backward) << depth;
        // Point symmetry of the band about the segment's midpoint (35, -38.5).
        for (const auto &row : backward) {
            int mirror = -77 - row[0];
            for (const auto &other : backward)
                if (other[0] == mirror) { EXPECT_EQ(row[1] + other[2], 70) << row[0]; }
        }
        // A line running off the surface stays inside the clip.
        TestSurface d(80, 80, depth, 5);
        graph_drawLine(-30, 10, 100, -100, 6, 1);
        graph_drawLineAA(-30, -100, 100, 10, 6, 1);
        EXPECT_TRUE(d.guardIntact()) << depth;
    }
}

// A context without pixels draws nothing: every kind of thick line at both depths, inside the
// clip and across its edge, leaves the surface that was bound before untouched.
TEST(ThickLine, NoPixelsDrawNothing)
{
    graph_buildPalette565();
    const uint16_t texel = 0x1234;
    const GraphBitmap texture = oneTexel(&texel);
    for (int depth : {16, 8}) {
        TestSurface s(40, 40, depth);
        s.fill(0);
        void *const pixels = graph_context.pixels;
        graph_context.pixels = nullptr;
        for (const int edge : {0, 30}) { // inside the clip, across its edge
            graph_drawLineAA(5 + edge, -5, 30 + edge, -20, 2, 0xFFFF);
            graph_drawThickLineAAUnclipped(5, -5, 5, -5, 3, 0xFFFF);
            graph_drawThickLineUnclipped(5 + edge, -5, 30 + edge, -20, 2, 0xFFFF);
            graph_drawTexturedThickLineAA(5 + edge, -5, 30 + edge, -20, 2, &texture);
        }
        graph_context.pixels = pixels;
        EXPECT_EQ(s.countNot(0), 0) << depth;
    }
}

TEST(ThickLine, AntiAliasedBandCoversThePlainOneAndBlendsOutside)
{
    graph_buildPalette565();
    auto countFull = [](const TestSurface &t) {
        int n = 0;
        for (int y = 0; y > -t.height(); y--)
            for (int x = 0; x < t.width(); x++) n += t.get(x, y) == 0xFFFF;
        return n;
    };
    TestSurface plain(60, 60, 16);
    plain.fill(0);
    graph_drawThickLineUnclipped(8, -10, 50, -40, 3, 0xFFFF);
    const int plainFull = countFull(plain);
    TestSurface aa(60, 60, 16);
    aa.fill(0);
    graph_drawThickLineAAUnclipped(8, -10, 50, -40, 3, 0xFFFF);
    const int full = countFull(aa);
    EXPECT_NEAR(full, plainFull, plainFull / 8);
    EXPECT_GT(aa.countNot(0) - full, 40); // blended fringe pixels along both long edges
}

// Distance from (px, py) to the segment (x0, y0)-(x1, y1).
double segmentDistance(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Share of the pixel (x, y) inside the capsule of the given radius about the segment, from an
// 8 x 8 grid of samples.
double capsuleCoverage(int x, int y, double radius, int x0, int y0, int x1, int y1)
{
    if (segmentDistance(x, y, x0, y0, x1, y1) > radius + 0.75) return 0;
    int in = 0;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
            in += segmentDistance(x - 0.5 + (i + 0.5) / 8, y - 0.5 + (j + 0.5) / 8, x0, y0, x1, y1) <= radius;
    return in / 64.0;
}

// The pixel centre (x, y) lies in the band between the two long edges `reach` either side of
// the segment, or within `radius` of an end.
bool insideBand(int x, int y, double reach, double radius, int x0, int y0, int x1, int y1)
{
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const double along = ((x - x0) * dx + (y - y0) * dy) / len, across = ((x - x0) * dy - (y - y0) * dx) / len;
    if (along >= 0 && along <= len && std::abs(across) <= reach) return true;
    return std::hypot(x - x0, y - y0) <= radius || std::hypot(x - x1, y - y1) <= radius;
}

// How much of the line's colour (white over black) a pixel holds, 0..1, from its green channel.
double inkOf(const TestSurface &s, int x, int y) { return ((s.get(x, y) >> 5) & 63) / 63.0; }

// Every pixel of anti-aliased bands at 48 angles and widths 1 to 6, drawn by each walker (plain
// colour with the whole line inside the clip, plain colour near the clip's edge, texture),
// against the exact coverage of the capsule of radius w + 1/2 (the band 2w + 1 across): a pixel
// wholly inside it is full colour, nothing lies beyond its fringe, the ink adds up to its area,
// every pixel holds its share within a third of a pixel, and the fringe fades away from the band.
TEST(ThickLine, AntiAliasedBandsHoldEveryPixelOfTheirCapsule)
{
    graph_buildPalette565();
    const uint16_t white = 0xFFFF;
    const GraphBitmap texture = oneTexel(&white);
    struct Walker {
        const char *name;
        bool textured;
        int margin; // from the line's box to the clip: the clip test per line fails below width + 3
    };
    const Walker walkers[] = {{"plain inside", false, 40}, {"plain at the clip", false, 0}, {"textured", true, 40}};
    for (const Walker &walker : walkers)
        for (int width = 1; width <= 6; width++)
            for (int k = 0; k < 48; k++) {
                const double a = k * 3.14159265358979 / 24;
                const int len = 30 + k % 5 * 7;
                const int ex = static_cast<int>(std::lround(len * std::cos(a)));
                const int ey = static_cast<int>(std::lround(len * std::sin(a)));
                // Both ends placed so that the line's box is `margin + width + 2` from the clip.
                const int guard = 2, off = walker.margin + width + 2 + guard;
                const int x0 = off + (ex < 0 ? -ex : 0), y0 = -(off + (ey > 0 ? ey : 0));
                const int x1 = x0 + ex, y1 = y0 + ey;
                const int size = 2 * off + (ex < 0 ? -ex : ex) + 1;
                const int rows = 2 * off + (ey < 0 ? -ey : ey) + 1;
                TestSurface s(size, rows, 16, guard);
                for (int y = -guard; y > guard - rows; y--)
                    for (int x = guard; x < size - guard; x++) s.set(x, y, 0);
                if (walker.textured) graph_drawTexturedThickLineAA(x0, y0, x1, y1, width, &texture);
                else graph_drawThickLineAAUnclipped(x0, y0, x1, y1, width, 0xFFFF);
                const std::string where = std::string(walker.name) + " width " + std::to_string(width) + " to (" +
                                          std::to_string(ex) + "," + std::to_string(ey) + ")";
                const double radius = width + 0.5;
                int holes = 0, stray = 0;
                double ink = 0, area = 0, worst = 0;
                // Distance and ink of the fringe pixels, for their fall-off.
                double sd = 0, si = 0, sdd = 0, sii = 0, sdi = 0;
                int fringe = 0, bandFringe = 0;
                for (int y = -guard; y > guard - rows; y--)
                    for (int x = guard; x < size - guard; x++) {
                        const double got = inkOf(s, x, y), want = capsuleCoverage(x, y, radius, x0, y0, x1, y1);
                        ink += got;
                        area += want;
                        worst = std::max(worst, std::abs(got - want));
                        // Wholly inside: the pixel's centre at least its half diagonal inside.
                        if (insideBand(x, y, radius - 0.75, width - 0.5, x0, y0, x1, y1) && s.get(x, y) != 0xFFFF)
                            holes++;
                        const double d = segmentDistance(x, y, x0, y0, x1, y1);
                        if (d > radius + 1.1 && got > 0) stray++;
                        const double along = (x - x0) * double(ex) + (y - y0) * double(ey);
                        if (got > 0 && got < 1) fringe++;
                        if (got > 0 && got < 1 && along >= 0 && along <= double(ex) * ex + double(ey) * ey) {
                            bandFringe++;
                            sd += d, si += got, sdd += d * d, sii += got * got, sdi += d * got;
                        }
                    }
                EXPECT_EQ(holes, 0) << where;
                EXPECT_EQ(stray, 0) << where;
                EXPECT_NEAR(ink, area, 2 + area * 0.03) << where;
                EXPECT_LT(worst, 0.42) << where;
                // Along its long edges, the nearer a fringe pixel to the centre line, the more
                // colour it holds (a line along an axis has its fringe only round its ends).
                ASSERT_GE(fringe, 4) << where;
                const int n = std::max(bandFringe, 1);
                const double cov = sdi / n - sd / n * si / n;
                const double vd = sdd / n - sd / n * sd / n, vi = sii / n - si / n * si / n;
                if (bandFringe > 4 && vd > 1e-9 && vi > 1e-9) {
                    EXPECT_LT(cov / std::sqrt(vd * vi), -0.3) << where;
                }
                EXPECT_TRUE(s.guardIntact()) << where;
            }
}

// Across a road's edges, widths 0 to 6 at angles all round: where the centre line passes
// through a pixel's centre (in the middle half of the line, away from its ends) the coverage on
// one side mirrors the other within one level of the 6-bit green; and along the line each side
// of the band (its last whole pixel plus its fringe's share) lies half the band's thickness
// from the centre line, so it moves by the slope at every step and never by a stair. A thin
// line's ink is centred on the centre line.
TEST(ThickLine, EdgesMirrorEachOtherAndFollowTheCentreLine)
{
    graph_buildPalette565();
    const struct {
        int dx, dy;
    } directions[] = {{60, 0}, {60, 12}, {60, 20}, {60, 30}, {60, 45}, {60, 60}, {45, 60}, {20, 60},
                      {12, 60}, {0, 60}, {60, -12}, {60, -30}, {45, -60}, {20, -60}, {-60, 20}, {-20, -60}};
    const double level = 1.0 / 63;
    for (const auto &dir : directions)
        for (int width = 0; width <= 6; width++)
            for (bool reversed : {false, true}) {
                const int pad = width + 6, ax = std::abs(dir.dx), ay = std::abs(dir.dy);
                TestSurface s(ax + 2 * pad, ay + 2 * pad, 16);
                s.fill(0);
                const int x0 = pad + (dir.dx < 0 ? ax : 0), y0 = -(pad + (dir.dy > 0 ? ay : 0));
                const int x1 = x0 + dir.dx, y1 = y0 + dir.dy;
                if (reversed) graph_drawThickLineAAUnclipped(x1, y1, x0, y0, width, 0xFFFF);
                else graph_drawThickLineAAUnclipped(x0, y0, x1, y1, width, 0xFFFF);
                const bool steep = ay > ax;
                const int major = steep ? ay : ax;
                // The centre line's minor coordinate at major step k from (x0, y0), and the ink at
                // minor coordinate v of that step.
                auto centre = [&](int k) {
                    return steep ? x0 + double(k) * dir.dx / ay : y0 + double(k) * dir.dy / ax;
                };
                auto at = [&](int k, int v) {
                    const int m = steep ? y0 + (dir.dy < 0 ? -k : k) : x0 + (dir.dx < 0 ? -k : k);
                    return steep ? inkOf(s, v, m) : inkOf(s, m, v);
                };
                const double half = (width + 0.5) * std::hypot(dir.dx, dir.dy) / major;
                const std::string where = "width " + std::to_string(width) + " to (" + std::to_string(dir.dx) + "," +
                                          std::to_string(dir.dy) + ")" + (reversed ? " reversed" : "");
                int mirrored = 0;
                double previousUpper = 0;
                for (int k = major / 4; k <= 3 * major / 4; k++) {
                    const double c = centre(k);
                    const int low = static_cast<int>(std::floor(c)) - width - 3, high = low + 2 * width + 7;
                    if (c == std::floor(c)) {
                        const int ci = static_cast<int>(c);
                        for (int j = 1; j <= width + 3; j++)
                            EXPECT_LE(std::abs(at(k, ci + j) - at(k, ci - j)), level + 1e-9)
                                << where << " step " << k << " side " << j;
                        mirrored++;
                    }
                    if (width == 0) {
                        double sum = 0, moment = 0;
                        for (int v = low; v <= high; v++) sum += at(k, v), moment += at(k, v) * v;
                        EXPECT_NEAR(moment / sum, c, 2 * level) << where << " step " << k;
                        continue;
                    }
                    // Each side: the outermost whole pixel's far side plus the share of the pixel beyond.
                    int top = high, bottom = low;
                    while (top > low && at(k, top) < 1) top--;
                    while (bottom < high && at(k, bottom) < 1) bottom++;
                    const double upper = top + 0.5 + at(k, top + 1), lower = bottom - 0.5 - at(k, bottom - 1);
                    EXPECT_NEAR(upper, c + half, 2 * level) << where << " step " << k;
                    EXPECT_NEAR(lower, c - half, 2 * level) << where << " step " << k;
                    if (k > major / 4) {
                        const double slope = steep ? double(dir.dx) / ay : double(dir.dy) / ax;
                        EXPECT_NEAR(upper - previousUpper, slope, 3 * level) << where << " step " << k;
                    }
                    previousUpper = upper;
                }
                EXPECT_GT(mirrored, 0) << where;
            }
}

// A band whose box lies inside the clip takes the untested path, whose edges store their limits
// before the end discs are merged in; one whose box the clip cuts takes the tested one, discs
// first. The clip here cuts only the box's outermost column, where nothing is drawn, so both
// draw the same pixels: short lines of every slope, whose end discs share rows, and long ones,
// in the middle and at the surface's bottom right: the box in its last row and column, where
// the untested path's eight-pixel stores come nearest the surface's end, or three pixels nearer,
// the band itself in that row and column.
TEST(ThickLine, InsideAndCutBoxesDrawTheSamePixels)
{
    graph_buildPalette565();
    std::srand(11);
    for (bool corner : {false, true})
        for (int width = 1; width <= 5; width++)
            for (int k = 0; k < 300; k++) {
                const int reach = k < 200 ? 2 * width + 2 : 30;
                const int dx = std::rand() % (2 * reach + 1) - reach, dy = std::rand() % (2 * reach + 1) - reach;
                if (dx == 0 && dy == 0) continue;
                // The box reaches width + 3 beyond the ends; the band and its fringe width + 2.
                const int nearer = k % 2 ? 3 : 0;
                const int x0 = corner ? 76 + nearer - width - std::max(dx, 0) : 40;
                const int y0 = corner ? -76 - nearer + width - std::min(dy, 0) : -40;
                const int x1 = x0 + dx, y1 = y0 + dy;
                std::vector<int> pixels[2];
                for (int cut = 0; cut < 2; cut++) {
                    TestSurface s(80, 80, 16);
                    for (int y = 0; y > -80; y--)
                        for (int x = 0; x < 80; x++)
                            s.set(x, y, static_cast<uint16_t>((x * 2731 + y * 977) & 0xFFFF));
                    if (cut) graph_context.clip.right = std::min(std::max(x0, x1) + width + 2, 79);
                    graph_drawThickLineAAUnclipped(x0, y0, x1, y1, width, 0x3A6D);
                    for (int y = 0; y > -80; y--)
                        for (int x = 0; x < 80; x++) pixels[cut].push_back(s.get(x, y));
                }
                ASSERT_EQ(pixels[0], pixels[1])
                    << (corner ? "corner" : "middle") << " width " << width << " to (" << dx << "," << dy << ")";
            }
}

// A dashed line that is solid all along covers the very pixels of the solid line, ties included.
TEST(PatternLine, DashesFollowTheSolidLineOnTies)
{
    const int ends[][2] = {{10, 5}, {10, 3}, {4, 10}, {-6, 3}, {7, -7}, {-12, -4}, {9, 0}, {2, -14}};
    for (const auto &e : ends) {
        TestSurface d(40, 40, 16); // each surface becomes the current context
        d.fill(0);
        uint32_t pattern = 0x7FFFFFFFu; // not solid, so the dashed walk runs; bit 31 never reached
        graph_drawPatternLineUnclipped(20, -20, 20 + e[0], -20 - e[1], 0xFFFF, 0, &pattern);
        TestSurface c(40, 40, 16);
        c.fill(0);
        graph_drawLineUnclipped(20, -20, 20 + e[0], -20 - e[1], 0xFFFF, 0);
        for (int y = 0; y > -40; y--)
            for (int x = 0; x < 40; x++) ASSERT_EQ(d.get(x, y), c.get(x, y)) << e[0] << "," << e[1] << " at " << x << "," << y;
    }
}

TEST(PatternLine, DashesRotateTheWordByWholeUnits)
{
    TestSurface s(40, 4, 16);
    s.fill(0);
    uint32_t pattern = 0xF0F0F0F0u;
    graph_drawPatternLineUnclipped(0, -1, 19, -1, 0xFFFF, 0, &pattern);
    std::string drawn;
    for (int x = 0; x < 20; x++) drawn += s.get(x, -1) ? '#' : '.';
    EXPECT_EQ(drawn, "....####....####....");
    EXPECT_EQ(pattern, (0xF0F0F0F0u >> 19) | (0xF0F0F0F0u << 13)); // 19 units walked

    // On a diagonal the counter grows by 181 per pixel: 20 pixels advance 14 bits.
    uint32_t diagonal = 0xFFFFFFFEu;
    graph_drawPatternLineUnclipped(0, 0, 3, -3, 0xFFFF, 0, &diagonal);
    EXPECT_EQ(diagonal, (0xFFFFFFFEu >> 2) | (0xFFFFFFFEu << 30)); // 3 x 181 = 543: two units
}

TEST(TexturedLine, TiledTexelsAndColourKeyedHoles)
{
    graph_buildPalette565();
    uint8_t texels[4] = {0x0C, 0x00, 0x30, 0xC0}; // 2 x 2, one transparent
    GraphBitmap tex{};
    tex.width = 2;
    tex.height = 2;
    tex.depth = 8;
    tex.colourKey = 1;
    tex.data = texels;
    TestSurface s(30, 10, 8);
    s.fill(0x03);
    graph_drawTexturedThickLine(5, -5, 20, -5, 1, &tex);
    for (int x = 6; x <= 19; x++)
        for (int y = -4; y >= -6; y--) {
            int texel = texels[((-y) % 2) * 2 + x % 2];
            ASSERT_EQ(s.get(x, y), texel ? texel : 0x03) << x << "," << y;
        }
    TestSurface d(30, 10, 16);
    graph_drawTexturedThickLine(5, -5, 20, -5, 1, &tex);
    EXPECT_EQ(d.get(6, -4), graph_indexToRgb565(texels[0]));
}

TEST(Polyline, SegmentsInPixelsAndNothingForOnePoint)
{
    TestSurface s(20, 20, 16);
    s.fill(0);
    const PolyVertex one[1] = {{5 << 9, -5}};
    graph_drawPolyline(1, one, 0xFFFF, 0);
    EXPECT_EQ(s.countNot(0), 0);
    const PolyVertex l[3] = {{(2 << 9) + 300, -2}, {10 << 9, -2}, {10 << 9, -9}};
    graph_drawPolyline(3, l, 0xFFFF, 0);
    EXPECT_EQ(s.countNot(0), 9 + 7);
    EXPECT_NE(s.get(2, -2), 0); // x taken as x >> 9, not rounded
}

} // namespace

namespace {

// A scene of anti-aliased polylines of widths 0 to 4, many of them crossing the clip's edge,
// plus textured ones: its pixels are pinned by their hash, taken once the bands followed their
// capsule with symmetric edges and smoothed ends (the coverage tests above stand behind those
// pixels), so the faster paths keep every pixel. Any change of a single pixel (or a write into
// the guard border) changes it.
uint64_t antiAliasedSceneHash(int depth)
{
    TestSurface s(160, 120, depth, 12); // the lines blend over the guard value
    uint16_t texels[4 * 3];
    for (int i = 0; i < 12; i++) texels[i] = static_cast<uint16_t>(depth == 8 ? i * 21 : i * 0x1111 + 1);
    GraphBitmap texture{};
    texture.width = 4;
    texture.height = 3;
    texture.depth = static_cast<uint8_t>(depth);
    texture.data = texels;
    std::srand(7);
    auto rnd = [](int lo, int hi) { return lo + std::rand() % (hi - lo + 1); };
    for (int i = 0; i < 120; i++) {
        std::vector<PolyVertex> line;
        int x = rnd(-20, 180), y = -rnd(-20, 140);
        for (int k = 0; k < 6; k++) {
            line.push_back({x << 9, y});
            x += rnd(-40, 40), y += rnd(-40, 40);
        }
        const int colour = depth == 8 ? rnd(0, 255) : rnd(0, 0xFFFF);
        graph_drawPolylineAA(static_cast<int>(line.size()), line.data(), colour, i % 5);
        if (i % 10 == 0)
            graph_drawTexturedThickLineAA(line[0].x >> 9, line[0].y, line[1].x >> 9, line[1].y, 1 + i % 3, &texture);
    }
    EXPECT_TRUE(s.guardIntact());
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y > -120; y--)
        for (int x = 0; x < 160; x++) h = (h ^ static_cast<uint64_t>(s.get(x, y))) * 1099511628211ull;
    return h;
}

// The discs as every octant of the midpoint circle wrote them, one limit at a time.
void octantDiscSpans(GraphSpan *rows, int x0, int y0, int x1, int y1, int radius, int base)
{
    auto set = [&](int y, int x, bool left) {
        const int i = base - y;
        if (i >= 0 && i < GRAPH_SPAN_ROWS) (left ? rows[i].left : rows[i].right) = static_cast<int16_t>(x);
    };
    for (int pass = 0; pass < 2; pass++) {
        int i = 0, c = radius, d = 3 - 2 * radius;
        for (;;) {
            const int rh[2][2] = {{i, c}, {c, i}};
            for (const auto &r : rh)
                for (int sign : {-1, 1}) {
                    set(pass ? y0 + sign * r[0] : y1 + sign * r[0], pass ? x0 - r[1] : x1 - r[1], true);
                    set(pass ? y1 + sign * r[0] : y0 + sign * r[0], pass ? x1 + r[1] : x0 + r[1], false);
                }
            if (i >= c) break;
            const int next = d >= 0 ? c - 1 : c;
            d += d < 0 ? 4 * i + 6 : 4 * i + 10 - 4 * c;
            i++;
            c = next;
        }
    }
}

// Radii inside and beyond the table of half-widths, discs apart, overlapping and cut by the
// ends of the span table.
TEST(ThickLine, DiscSpansAsTheOctantWalkGaveThem)
{
    static GraphSpan want[GRAPH_SPAN_ROWS];
    std::srand(7);
    for (int radius = 0; radius <= 45; radius++)
        for (int k = 0; k < 12; k++) {
            const int x0 = std::rand() % 200 - 100, y0 = std::rand() % 60 - 30;
            const int x1 = x0 + std::rand() % 50 - 25, y1 = y0 + std::rand() % (2 * radius + 3) - radius - 1;
            const int base = k < 8 ? radius + 40 : k < 10 ? y0 - 3 : y0 + GRAPH_SPAN_ROWS - 5;
            for (int i = 0; i < GRAPH_SPAN_ROWS; i++) want[i] = graph_spans[i] = {static_cast<int16_t>(i), -7};
            octantDiscSpans(want, x0, y0, x1, y1, radius, base);
            graph_addDiscSpans(x0, y0, x1, y1, radius, base);
            for (int i = 0; i < GRAPH_SPAN_ROWS; i++) {
                ASSERT_EQ(graph_spans[i].left, want[i].left) << "radius " << radius << " case " << k << " row " << i;
                ASSERT_EQ(graph_spans[i].right, want[i].right) << "radius " << radius << " case " << k << " row " << i;
            }
        }
}

TEST(PolylineAA, SceneIsPixelForPixelAsBefore)
{
    graph_buildPalette565();
    EXPECT_EQ(antiAliasedSceneHash(16), 0x654cab93ddc7564ull);
    EXPECT_EQ(antiAliasedSceneHash(8), 0xe9a6fb30f989b130ull);
}

} // namespace

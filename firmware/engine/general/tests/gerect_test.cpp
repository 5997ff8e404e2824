// Tests of the rectangle: the overlap and intersection table, extension only to the point, and
// subtraction partitioning the outer rectangle for random inner ones.
#include "engine/general/gerect.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Edges are inclusive, so a rectangle with left equal to right is one pixel wide and still valid;
// an empty one shows as crossed edges.
bool valid(const Rect &r) { return r.left <= r.right && r.bottom <= r.top; }
bool contains(const Rect &r, int x, int y) { return r.left <= x && x <= r.right && r.bottom <= y && y <= r.top; }
bool same(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

TEST(GeRect, OverlapAndIntersectionTable)
{
    struct Case {
        Rect a, b;
        int overlaps;
        Rect meet;
    } cases[] = {
        {{0, 0, 9, 9}, {9, 9, 20, 20}, 1, {9, 9, 9, 9}}, {{0, 0, 9, 9}, {10, 0, 20, 9}, 0, {}},
        {{0, 0, 9, 9}, {0, 10, 9, 20}, 0, {}},           {{0, -239, 319, 0}, {-50, -10, 50, 300}, 1, {0, -10, 50, 0}},
        {{5, 5, 6, 6}, {0, 0, 20, 20}, 1, {5, 5, 6, 6}},
    };
    for (const Case &c : cases) {
        // The odd starting values show that gerect_intersect leaves its output untouched when
        // nothing overlaps; meet is compared just for overlapping cases.
        Rect out = {-1, -2, -3, -4};
        EXPECT_EQ(gerect_overlaps(&c.a, &c.b), c.overlaps);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(gerect_overlaps(&c.b, &c.a), c.overlaps);
        EXPECT_EQ(gerect_intersect(&out, &c.a, &c.b), c.overlaps);
        EXPECT_TRUE(same(out, c.overlaps ? c.meet : Rect{-1, -2, -3, -4}));
    }
}

TEST(GeRect, ExtendGrowsOnlyToThePoint)
{
    Rect r = {0, 0, 9, 9};
    gerect_extend(&r, -5, 20);
    EXPECT_TRUE(same(r, Rect{-5, 0, 9, 20}));
    // A point already inside must leave all four edges alone.
    gerect_extend(&r, 3, 3);
    EXPECT_TRUE(same(r, Rect{-5, 0, 9, 20}));
    gerect_extend(&r, 12, -1);
    EXPECT_TRUE(same(r, Rect{-5, -1, 12, 20}));
}

TEST(GeRect, SubtractOfWorkedExample)
{
    // The strips above and below take the outer's full width, while left and right cover just the
    // inner's rows 2 to 5, so no corner is counted twice.
    Rect outer = {0, 0, 9, 9}, inner = {2, 2, 5, 5}, out[4];
    gerect_subtract(&outer, &inner, out);
    EXPECT_TRUE(same(out[GERECT_ABOVE], Rect{0, 6, 9, 9}));
    EXPECT_TRUE(same(out[GERECT_BELOW], Rect{0, 0, 9, 1}));
    EXPECT_TRUE(same(out[GERECT_LEFT], Rect{0, 2, 1, 5}));
    EXPECT_TRUE(same(out[GERECT_RIGHT], Rect{6, 2, 9, 5}));
    // With nothing left over, each strip must come out with crossed edges.
    gerect_subtract(&outer, &outer, out);
    for (const Rect &r : out) EXPECT_FALSE(valid(r));
}

// The strips and the inner rectangle cover the outer one exactly once.
TEST(GeRect, SubtractPartitionsOuterForRandomInners)
{
    // The fixed seed repeats the same 500 rectangles on each run.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 500; trial++) {
        Rect outer = {0, 0, 11, 11};
        // The modulus 12 - l is at least 1, as l stops at 11, and keeps r between l and 11.
        int l = static_cast<int>(rng() % 12), r = l + static_cast<int>(rng() % (12 - l));
        int b = static_cast<int>(rng() % 12), t = b + static_cast<int>(rng() % (12 - b));
        Rect inner = {l, b, r, t}, out[4];
        gerect_subtract(&outer, &inner, out);
        for (int y = 0; y <= 11; y++)
            for (int x = 0; x <= 11; x++) {
                // Exactly 1 means neither a gap (0) nor two pieces sharing a pixel (2 or more).
                int n = contains(inner, x, y);
                for (const Rect &s : out) n += valid(s) && contains(s, x, y);
                ASSERT_EQ(n, 1) << x << "," << y;
            }
    }
}

} // namespace

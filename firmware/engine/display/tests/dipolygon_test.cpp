// Tests of the display point lists: bounded append and insert, editing, outlines with their
// arrow head, join points on the bisector, vector helpers and the projected polygon fill.
#include "engine/display/dipolygon.h"
#include "engine/display/display.h"
#include "engine/display/divertex.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

// GoogleTest finds this printer by argument-dependent lookup, so it stands in WorldPoint's own
// global namespace; inside the unnamed one below, failures would not print points as coordinates.
inline void PrintTo(WorldPoint p, std::ostream *os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

// Copies only the first count points, so comparing the result checks the list's length as well as
// its coordinates.
std::vector<WorldPoint> pointsOf(const DisplayPolygon &list)
{
    return std::vector<WorldPoint>(list.points, list.points + list.count);
}

// Each test gets a fresh, empty list working on the fixture's own array, which has room for
// DIPOLYGON_MAX_POINTS.
class PointList : public ::testing::Test {
  protected:
    void SetUp() override { dipolygon_init(&list_, buffer_); }
    WorldPoint buffer_[DIPOLYGON_MAX_POINTS] = {};
    DisplayPolygon list_{};
};

TEST_F(PointList, AppendsAndInsertsStopAtTheBound)
{
    // 600 is meant to overrun the bound: surplus appends are dropped. The insert at 0 must then be
    // refused too, leaving point 0 in place rather than pushing the last point out.
    for (int i = 0; i < 600; i++) dipolygon_append(&list_, {i, i});
    EXPECT_EQ(list_.count, DIPOLYGON_MAX_POINTS);
    dipolygon_insert(&list_, 0, {-1, -1});
    EXPECT_EQ(list_.count, DIPOLYGON_MAX_POINTS);
    EXPECT_EQ(list_.points[0].x, 0);

    // Initialising again empties the list for the next part.
    dipolygon_init(&list_, buffer_);
    dipolygon_appendUnique(&list_, {5, 5});
    dipolygon_appendUnique(&list_, {5, 5});
    EXPECT_EQ(list_.count, 1);
    dipolygon_append(&list_, {7, 7});
    dipolygon_insert(&list_, 1, {6, 6});
    // Index 1 already holds {6, 6}, so nothing is added.
    dipolygon_insertUnique(&list_, 1, {6, 6});
    dipolygon_insert(&list_, 9, {9, 9}); // beyond the end: refused
    EXPECT_EQ(pointsOf(list_), (std::vector<WorldPoint>{{5, 5}, {6, 6}, {7, 7}}));
}

TEST_F(PointList, EditingOperations)
{
    for (WorldPoint p : {WorldPoint{1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}}) dipolygon_append(&list_, p);
    // Returns how many points went, not how many are left: five in, two kept, 3 removed.
    EXPECT_EQ(dipolygon_removeDuplicates(&list_), 3);
    EXPECT_EQ(pointsOf(list_), (std::vector<WorldPoint>{{1, 1}, {2, 2}}));
    dipolygon_append(&list_, {-4, 9});
    Rect r;
    dipolygon_getBounds(&list_, &r);
    EXPECT_EQ(r.left, -4);
    // World y grows upwards, so bottom is the smallest y and top the largest.
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.top, 9);
    dipolygon_offset(&list_, 10, -1);
    // The offset gives {11, 0}, {12, 1}, {6, 8}. Scaling x by 3/2 and y by 1/1 makes 11 into 16.5,
    // which integer arithmetic cuts to 16.
    dipolygon_scale(&list_, 3, 2, 1, 1);
    EXPECT_EQ(pointsOf(list_), (std::vector<WorldPoint>{{16, 0}, {18, 1}, {9, 8}}));
    WorldPoint other[DIPOLYGON_MAX_POINTS];
    DisplayPolygon copy{};
    dipolygon_init(&copy, other);
    dipolygon_copy(&copy, &list_);
    EXPECT_EQ(pointsOf(copy), pointsOf(list_));
}

TEST_F(PointList, OutlineOfAStraightPolylineEndsInAnArrowHead)
{
    dipolygon_append(&list_, {0, 0});
    dipolygon_append(&list_, {100, 0});
    // The outline replaces the line in the same list. It runs up the left side, round the head and
    // back down the right: the sides lie 10 off the line, the tail starts 10 early, and the head
    // is 20 wide each way with its tip 20 past the end.
    dipolygon_makeOutline(&list_, 10);
    EXPECT_EQ(pointsOf(list_),
              (std::vector<WorldPoint>{{-10, 10}, {100, 10}, {100, 20}, {120, 0}, {100, -20}, {100, -10}, {-10, -10}}));

    // A straight inner point takes the plain perpendicular offset.
    dipolygon_init(&list_, buffer_);
    for (WorldPoint p : {WorldPoint{0, 0}, {100, 0}, {200, 0}}) dipolygon_append(&list_, p);
    dipolygon_makeOutline(&list_, 10);
    // Two points for each of the three inputs plus three for the head make 9, so the middle
    // point's left and right offsets land at 1 and 7.
    ASSERT_EQ(list_.count, 9);
    EXPECT_EQ(list_.points[1], (WorldPoint{100, 10}));
    EXPECT_EQ(list_.points[7], (WorldPoint{100, -10}));
}

// At a right-angle corner the outline keeps the band's width on both sides: the outer
// point lies w·√2 out along the bisector, the inner one as far in.
TEST_F(PointList, CornerPointsLieOnTheBisectorAtTheBandsWidth)
{
    WorldPoint c = {0, 0}, prev = {-100, 0}, next = {0, 100}; // east, then north: a left turn
    WorldPoint left = divertex_getJoinPoint(c, prev, next, 10, 0);
    // Swapping the neighbours and passing 1 gives the opposite side of the same corner.
    WorldPoint right = divertex_getJoinPoint(c, next, prev, 10, 1);
    EXPECT_NEAR(left.x, -10, 1);
    EXPECT_NEAR(left.y, 10, 1);
    EXPECT_NEAR(right.x, 10, 1);
    EXPECT_NEAR(right.y, -10, 1);
}

TEST(Vectors, LengthsDotsAndTurns)
{
    WorldPoint v = {3, 4};
    dipolygon_setVectorLength(&v, 10);
    EXPECT_EQ(v, (WorldPoint{6, 8}));
    WorldPoint zero = {0, 0};
    // A zero vector has no direction to stretch and must come back unchanged, without a division
    // by its length.
    dipolygon_setVectorLength(&zero, 10);
    EXPECT_EQ(zero, (WorldPoint{0, 0}));
    WorldPoint huge = {2000000000, -1500000000}; // squares beyond 64 bits
    dipolygon_setVectorLength(&huge, 1000);
    // The length is 2,500,000,000, more than a signed 32-bit integer holds; 2.0 / 2.5 of 1000 is
    // 800.
    EXPECT_NEAR(huge.x, 800, 1);
    EXPECT_NEAR(huge.y, -600, 1);
    Vertex3D v3 = {2, 3, 6};
    divertex_setLength3D(&v3, 70);
    EXPECT_EQ(v3.x, 20);
    EXPECT_EQ(v3.y, 30);
    EXPECT_EQ(v3.z, 60);

    EXPECT_EQ(divertex_getLength2D({30, 40}), 50);
    EXPECT_TRUE(divertex_isSameDirection({1, 0}, {5, 5}));
    // Perpendicular vectors, whose dot product is 0, do not count as the same direction.
    EXPECT_FALSE(divertex_isSameDirection({1, 0}, {0, 5}));
    // Checks only that points on either side of the vector get different answers, not which side
    // is left.
    EXPECT_TRUE(divertex_isLeftTurn({0, 50}, {-10, 10}) != divertex_isLeftTurn({0, 50}, {10, 10}));
    EXPECT_EQ(divertex_dot3D({1, 2, 3}, {4, 5, 6}), 32);
    Vertex3D d = divertex_subtract3D({5, 5, 5}, {1, 2, 3});
    EXPECT_EQ(d.z, 2);
}

class PolygonFill : public UnitFixture {};

TEST_F(PolygonFill, FillsTheProjectedPolygonAndTheMarker)
{
    display_initViewport();
    display_setScale(1000);
    display_setCentre(742000, 4373000);
    DisplaySurface s(320, 240, 16);
    WorldPoint buffer[DIPOLYGON_MAX_POINTS];
    DisplayPolygon list{};
    dipolygon_init(&list, buffer);
    // The triangle surrounds the view's centre, so the centre's pixel must take the fill while one
    // near the screen's top left corner stays 0.
    for (WorldPoint p : {WorldPoint{741900, 4372950}, {742100, 4372950}, {742000, 4373080}}) dipolygon_append(&list, p);
    dipolygon_fill(&list, 0x1234);
    int32_t cx, cy;
    display_projectPoint(&cx, &cy, 742000, 4373000);
    EXPECT_EQ(s.at(cx, cy), 0x1234);
    EXPECT_EQ(s.at(5, -5), 0);
    // The marker stands 50 units below the triangle's base and has its own colour, so the fill
    // cannot account for its pixel.
    divertex_drawMarker({742000, 4372900}, 0x4321);
    display_projectPoint(&cx, &cy, 742000, 4372900);
    EXPECT_EQ(s.at(cx, cy), 0x4321);
}

} // namespace

// Map matching over small written maps: the local plane and its reference, the fix ring and
// elapsed times, dead reckoning, scores and their limits, the lock on and off a hand-built
// route, and the queries on the lock.
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include "engine/general/gelookup.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtsegmentlist.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t X0 = 1000000, Y0 = 5000000; // 10 E, 50 N

// World units per metre at Y0, east and north.
double unitsPerMetreX() { return 4096.0 / gelookup_cosLatitude(gelookup_latitudeBand(Y0)); }
double unitsPerMetreY() { return 4096.0 / gelookup_cosLatitude(0); }
int32_t east(double metres) { return X0 + static_cast<int32_t>(std::lround(metres * unitsPerMetreX())); }
int32_t north(double metres) { return Y0 + static_cast<int32_t>(std::lround(metres * unitsPerMetreY())); }

class MapLockTest : public RouteMapFixture {
  protected:
    HandJourney hand;
    Journey &journey = hand.journey;

    void start()
    {
        write();
        gpparse_reset();
        gpparse_setSource(GPS_SOURCE_HELD);
        ASSERT_EQ(maplock_init(), 1);
    }
    // A held fix: position, 8-bit heading, speed in m/s, time of day in ms.
    void fix(int32_t x, int32_t y, uint8_t heading, double mps, int32_t time)
    {
        gpparse_setLongitude(x);
        gpparse_setLatitude(y);
        gpparse_setCourse(heading);
        gpparse_setSpeedKnots(static_cast<int32_t>(std::lround(mps * 19438.445)));
        gpparse_setTimeOfDay(time);
        maplock_update();
    }
    // No journey and no lock: each case of a table starts afresh.
    void forgetRoute()
    {
        enjourney_set(nullptr);
        journey = Journey{};
        maplock_reset();
    }
    void setLeg(int leg, std::vector<int> segments)
    {
        std::vector<uint32_t> ids;
        for (int s : segments) ids.push_back(seg(s));
        hand.setLeg(leg, ids, m, segments);
    }
};

// A road east along Y0 from X0 over about 1400 m, in three pieces, and a one-way road 200 m north.
class StraightRoad : public MapLockTest {
  protected:
    void SetUp() override
    {
        MapLockTest::SetUp();
        m.places.push_back({});
        int a = m.addNode(X0, Y0), b = m.addNode(east(500), Y0), c = m.addNode(east(1000), Y0),
            d = m.addNode(east(1400), Y0);
        m.addSegment(a, b, 5, "MAIN ST");
        m.addSegment(b, c, 5, "", "A1");
        m.addSegment(c, d, 5, "HIGH RD", "#E5");
        int e = m.addNode(X0, north(200)), f = m.addNode(east(1000), north(200));
        m.addSegment(e, f, 5, "ONE WAY");
        m.segments[3].flags = 2; // no travel toward its first node: westward is wrong
        start();
        maplock_setEnabled(1);
    }
};

TEST_F(StraightRoad, FixNearTheRoadLocksOntoItHeadingForTheNodeAhead)
{
    fix(east(200), north(10), 64, 10, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    EXPECT_EQ(maplock_getSegment(), seg(0));
    EXPECT_EQ(maplock_getDestNode(), node(1));
    EXPECT_NEAR(maplock_getDistToDestNode(), 300, 3);
    EXPECT_NEAR(maplock_getHeading(), 64, 1);
    EXPECT_EQ(maplock_getPosition().y, Y0); // snapped onto the road
    EXPECT_NEAR(maplock_getPosition().x, east(200), 2);
    EXPECT_EQ(maplock_getSpeed(), 10);
    EXPECT_EQ(maplock_getRoadClass(), 5);
    EXPECT_EQ(maplock_getLevelShift(), 0);
    // Driving west the same point heads for the road's first node.
    fix(east(200), north(10), 192, 10, 36020000);
    EXPECT_EQ(maplock_getDestNode(), node(0));
    EXPECT_NEAR(maplock_getDistToDestNode(), 200, 3);
    EXPECT_NEAR(maplock_getHeading(), 192, 1);
}

// Elapsed time between fixes drives dead reckoning: after midnight the day is added; at 10 s
// or more nothing is carried forward and the fix is matched fresh.
TEST_F(StraightRoad, ElapsedTimeAcrossMidnightAndTheDeadReckoningLimit)
{
    struct Case {
        int32_t first, second;
        int32_t dt; // what the module must have taken; 0: no dead reckoning
    };
    const Case cases[] = {
        {36000000, 36001000, 1000}, {86399500, 500, 1000}, {36000000, 36009999, 9999},
        {36000000, 36010000, 0},    {86395000, 5000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        maplock_reset();
        fix(east(200), Y0, 64, 10, c.first);
        ASSERT_EQ(maplock_isLocked(), 1);
        int32_t before = maplock_getDistToDestNode(), v1 = maplock_getLastFix()->speed;
        fix(east(210), Y0, 64, 10, c.second);
        if (c.dt == 0) {
            EXPECT_EQ(maplock_getDrCount(), 0);
            continue;
        }
        ASSERT_GE(maplock_getDrCount(), 1);
        int32_t move = static_cast<int32_t>(int64_t(c.dt) * (v1 + maplock_getLastFix()->speed) / 2000000);
        EXPECT_GT(move, 0);
        EXPECT_EQ(maplock_getDrRecord(0)->distToDestNode, before - move);
        EXPECT_EQ(maplock_getDrRecord(0)->segID, seg(0));
    }
}

TEST_F(StraightRoad, FirstFixSetsTheReferenceAndARepeatedTimeChangesNothing)
{
    fix(east(200), north(10), 64, 10, 36000000);
    EXPECT_EQ(maplock_getReference().x, east(200));
    EXPECT_EQ(maplock_getReference().y, north(10));
    const MapLockRecord *ring = maplock_getLastFix();
    MapLockRecord before = *ring;
    fix(east(600), north(10), 64, 10, 36000000); // same time: ignored
    EXPECT_EQ(maplock_getLastFix(), ring);
    EXPECT_EQ(maplock_getLastFix()->x, before.x);
    EXPECT_EQ(maplock_getSegment(), seg(0));
    fix(east(600), north(10), 64, 10, 36001000);
    EXPECT_NE(maplock_getLastFix(), ring);
    EXPECT_EQ(maplock_getSegment(), seg(1));
}

// The reference follows the vehicle once a fix leaves +-32767 m; a jump of about 14.66 degrees
// east, whose 32-bit product would fold back next to the old reference, must not match there.
TEST_F(StraightRoad, ReferenceMovesOnTheTrueOffsetOfFarFixes)
{
    int32_t kx = gelookup_cosLatitude(gelookup_latitudeBand(Y0));
    int32_t fold = static_cast<int32_t>((int64_t(1) << 32) / kx); // dx x kx wraps to about 0
    struct Case {
        int32_t x, y;
        bool moves, locked;
    };
    const Case cases[] = {
        {east(200), north(30000), false, false},
        {east(200), north(33000), true, false},
        {east(200) + fold, north(2), true, false},
        {east(200), north(2), true, true},
    };
    fix(east(200), north(5), 64, 10, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        WorldPoint before = maplock_getReference();
        fix(c.x, c.y, 64, 10, time += 20000);
        WorldPoint after = maplock_getReference();
        EXPECT_EQ(after.x != before.x || after.y != before.y, c.moves);
        if (c.moves) { EXPECT_EQ(after.x, c.x); }
        EXPECT_EQ(maplock_isLocked(), c.locked ? 1 : 0);
        int32_t lx, ly;
        maplock_toLocal(&lx, &ly, c.x, c.y);
        EXPECT_LE(std::abs(lx), 32767);
        EXPECT_LE(std::abs(ly), 32767);
    }
    int32_t lx, ly;
    maplock_toLocal(&lx, &ly, maplock_getReference().x + fold, maplock_getReference().y);
    EXPECT_GT(lx, 1000000); // about 1 050 km, not a few metres
}

// Scores at L = 0 with the default tuning, worked by hand: 32768 - 8 d2 - 4 h (v / 1000), then
// the bonuses and the wrong-way penalty.
TEST_F(StraightRoad, ScoresOfDistanceHeadingSpeedAndDirection)
{
    fix(east(500), north(100), 64, 10, 36000000); // between the two roads: both are candidates
    ASSERT_EQ(maplock_getLevelShift(), 0);
    int oneWay = -1, main = -1;
    for (int i = 0; i < maplock_getCandidateSegmentCount(); ++i) {
        if (maplock_getCandidateSegment(i)->segID == seg(3)) oneWay = i;
        if (maplock_getCandidateSegment(i)->segID == seg(0)) main = i;
    }
    ASSERT_GE(oneWay, 0);
    ASSERT_GE(main, 0);
    const CandidateSegment *ow = maplock_getCandidateSegment(oneWay), *road = maplock_getCandidateSegment(main);
    ASSERT_EQ(ow->blockedTowardStart, 1);
    uint32_t owStart = maplock_getNodeAddress(ow->startNode), owEnd = maplock_getNodeAddress(ow->endNode);
    struct Case {
        const char *what;
        const CandidateSegment *c;
        uint32_t d2;
        int h;
        int32_t v;
        uint32_t fixSeg, headingFor;
        int32_t expected;
    };
    const Case cases[] = {
        {"64 m scores nothing", road, 4096, 0, 0, 0, 0, 0},
        {"63 m", road, 3969, 0, 0, 0, 0, 1016},
        {"heading at speed", road, 100, 64, 10000, 0, 0, 32768 - 800 - 2560},
        {"heading below 1 m/s", road, 100, 64, 999, 0, 0, 32768 - 800},
        {"same segment slow", road, 100, 0, 4999, seg(0), 0, 32768 - 800 + 4096},
        {"same segment fast", road, 100, 0, 5000, seg(0), 0, 32768 - 800},
        {"wrong way fast", ow, 100, 0, 5000, 0, owStart, 32768 - 800 - 32768},
        {"wrong way slow", ow, 100, 0, 4999, 0, owStart, 32768 - 800},
        {"right way fast", ow, 100, 0, 5000, 0, owEnd, 32768 - 800},
        {"saturated distance", road, UINT32_MAX, 0, 0, 0, 0, INT32_MIN},
        {"70 m with the same-segment bonus alone", road, 4900, 0, 0, seg(0), 0, 32768 - 39200 + 4096},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maplock_scorePoint(c.d2, c.h, c.c, c.v, c.fixSeg, c.headingFor, 0, -1), c.expected) << c.what;
}

TEST_F(StraightRoad, AFixTooFarFromEveryRoadHasNoLockButKeepsTheLastPosition)
{
    fix(east(200), north(5), 64, 10, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    WorldPoint last = maplock_getPosition();
    fix(east(200), north(-66), 64, 10, 36001000); // 66 m off, nothing on the other side
    EXPECT_EQ(maplock_isLocked(), 0);
    EXPECT_EQ(maplock_getPosition().x, last.x);
    EXPECT_EQ(maplock_getPosition().y, last.y);
    EXPECT_EQ(maplock_getSegment(), 0u);
    EXPECT_EQ(maplock_getRoadClass(), -1);
    EXPECT_EQ(maplock_getSpeed(), 0);
    EXPECT_STREQ(maplock_getRoadNameText(), "");
    NamedLocation where;
    maplock_getCurrentLocation(&where);
    EXPECT_STREQ(where.name, "");
    fix(east(200), north(-50), 64, 10, 36002000);
    EXPECT_EQ(maplock_isLocked(), 1);
}

// Maps written in the other text code are not searched; a card change between fixes (the
// road maps gone) loses the lock at the next fix, and the queries meanwhile read nothing from
// the map that left.
TEST_F(StraightRoad, MapsOfTheOtherTextCodeAndACardChangeLoseTheLock)
{
    fix(east(200), north(5), 64, 10, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    ASSERT_EQ(mapgen::fromTextCode(maplock_getRoadNameText(), m.encoding), "MAIN ST");
    int code = la_getTransformMode();
    setLanguageEncoding(code == 1 ? 0 : 1);
    fix(east(215), north(5), 64, 10, 36001000);
    EXPECT_EQ(maplock_isLocked(), 0);
    EXPECT_STREQ(maplock_getRoadNameText(), "");
    setLanguageEncoding(code);
    fix(east(230), north(5), 64, 10, 36002000);
    ASSERT_EQ(maplock_isLocked(), 1);

    int maps = englobal_getRoadMapCount();
    englobal_setRoadMapCount(0);
    RoadInfo info{};
    EXPECT_EQ(maplock_describeRoad(&info), 0);
    char name[MAPLOCK_ROAD_TEXT_SIZE] = "x";
    maplock_getRoadName(name);
    fix(east(245), north(5), 64, 10, 36003000);
    EXPECT_EQ(maplock_isLocked(), 0);
    EXPECT_EQ(maplock_getSegment(), 0u);
    EXPECT_STREQ(maplock_getRoadNameText(), "");
    englobal_setRoadMapCount(maps);
    fix(east(260), north(5), 64, 10, 36004000);
    EXPECT_EQ(maplock_isLocked(), 1);
}

// Below 5 m/s the wrong-way penalty is off and the road gives the heading; a slow car going
// west on the one-way road still locks onto it, a fast one does not.
TEST_F(StraightRoad, SlowDrivingIgnoresDirectionRulesAndTakesTheRoadsHeading)
{
    struct Case {
        double mps;
        uint8_t course;
        bool locked;
        int heading; // -1: the receiver's course
        int fromRoad;
    };
    const Case cases[] = {
        {3, 200, true, 64, 1}, // the road's heading: a one-way road is headed its own way
        {10, 192, false, -1, 0},
        {10, 64, true, 64, 1},
        {10, 100, true, -1, 0}, // 36 units off the road: the receiver's course stays
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mps * 1000 + c.course);
        maplock_reset();
        fix(east(500), north(170), c.course, c.mps, time += 20000);
        ASSERT_EQ(maplock_isLocked(), c.locked ? 1 : 0);
        if (!c.locked) continue;
        EXPECT_EQ(maplock_getSegment(), seg(3));
        EXPECT_NEAR(maplock_getHeading(), c.heading < 0 ? c.course : c.heading, 1);
        EXPECT_EQ(maplock_isHeadingFromRoad(), c.fromRoad);
    }
}

TEST_F(StraightRoad, CurrentRoadShowsTheNumberWhenTheNameIsEmptyOrTheNumberIsMarked)
{
    struct Case {
        double metres;
        int segment;
        const char *name, *number;
    };
    const Case cases[] = {{200, 0, "MAIN ST", ""}, {700, 1, "A1", "A1"}, {1200, 2, "#E5", "#E5"}};
    int32_t time = 36000000;
    for (const Case &c : cases) {
        fix(east(c.metres), north(3), 64, 10, time += 20000);
        ASSERT_EQ(maplock_getSegment(), seg(c.segment));
        NamedLocation where;
        maplock_getCurrentLocation(&where);
        EXPECT_EQ(mapgen::fromTextCode(where.name, m.encoding), c.name);
        EXPECT_EQ(where.houseNumber, maplock_getHeading());
        EXPECT_EQ(where.x, maplock_getPosition().x);
        char number[ROAD_NAME_SIZE + 1];
        maplock_getRoadNumber(number);
        EXPECT_EQ(mapgen::fromTextCode(number, m.encoding), c.number);
    }
}

// Equal best scores keep the earlier candidate: two segments over the same two nodes.
TEST_F(MapLockTest, EqualScoresKeepTheEarlierCandidate)
{
    m.places.push_back({});
    int a = m.addNode(X0, Y0), b = m.addNode(east(600), Y0);
    m.addSegment(a, b, 5);
    m.addSegment(a, b, 5);
    start();
    fix(east(300), north(20), 64, 2, 36000000);
    ASSERT_EQ(maplock_getCandidateCount(), 2);
    EXPECT_EQ(maplock_getCandidate(0)->score, maplock_getCandidate(1)->score);
    EXPECT_EQ(maplock_getSegment(), maplock_getCandidate(0)->segID);
    EXPECT_EQ(maplock_getCandidateScore(0), maplock_getCandidate(0)->score & 0xFFFF);
    EXPECT_EQ(maplock_getCandidateScore(2), 0);
    EXPECT_EQ(maplock_getCandidateScore(-1), 0);
}

// A car driven along a road through its junctions: each fix stays on the right segment and
// dead reckoning carries the lock over the node into the next one.
TEST_F(StraightRoad, DeadReckoningCarriesTheLockAcrossNodes)
{
    int32_t time = 36000000;
    for (int metres = 100; metres <= 1300; metres += 20) {
        fix(east(metres), north(4), 64, 20, time += 1000);
        ASSERT_EQ(maplock_isLocked(), 1) << metres;
        int expected = metres < 500 ? 0 : (metres < 1000 ? 1 : 2);
        if (metres % 500 > 20) { EXPECT_EQ(maplock_getSegment(), seg(expected)) << metres; }
        if (metres > 100) { EXPECT_GE(maplock_getDrCount(), 1) << metres; }
    }
}

// Route: legs over the straight road's segments, filled by hand.
TEST_F(StraightRoad, OnRouteIndexStaleAfterRecalculationAndPreviousLeg)
{
    setLeg(0, {0, 1, 2});
    fix(east(700), north(3), 64, 10, 36000000);
    ASSERT_EQ(maplock_getSegment(), seg(1));
    int32_t leg = -1;
    EXPECT_EQ(maplock_isOnRoute(), 1);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), 1);
    EXPECT_EQ(leg, 0);
    EXPECT_EQ(maplock_getCurrentLegPathIndex(), 1);
    EXPECT_EQ(maplock_checkStale(), 1);

    // Recalculated: a new path id; stale until the next fix is scored against it.
    path_assignId(&journey.legs[0].path);
    EXPECT_EQ(maplock_checkStale(), 0);
    EXPECT_EQ(maplock_isOnRoute(), 0);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), -1);
    fix(east(720), north(3), 64, 10, 36001000);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), 1);

    // The first segment is the leg's partial start shape; the route still finds it.
    fix(east(300), north(3), 64, 10, 36020000);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), 0);
    EXPECT_NEAR(maplock_getDistToDestNode(), 200, 3);

    // The lock on leg 0 while leg 1 is current: on route, but not on the current leg.
    setLeg(1, {2});
    journey.currentLeg = 1;
    fix(east(700), north(3), 64, 10, 36040000);
    EXPECT_EQ(maplock_isOnRoute(), 1);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), 1);
    EXPECT_EQ(leg, 0);
    EXPECT_EQ(maplock_getCurrentLegPathIndex(), -1);
    // The heading to the current leg's end: straight east.
    EXPECT_NEAR(maplock_getHeadingToLegEnd(), 64, 1);

    enjourney_set(nullptr);
    fix(east(720), north(3), 64, 10, 36041000);
    EXPECT_EQ(maplock_isOnRoute(), 0);
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), -1);
}

// A car standing on the node where its route begins, or goes on from a stop, is on the route's
// road out of it, whichever segment of the node it was matched to before; a car farther back
// keeps its own.
TEST_F(StraightRoad, AStandingCarAtTheNodeWhereItsLegBeginsTakesTheLegsRoad)
{
    struct Case {
        const char *what;
        double along; // metres east of X0 where the car stands on MAIN ST (node B at 500)
        bool stop;    // a first leg over MAIN ST ends at B, the current second leg leaves it
        int lockedOn; // model segment
    };
    const Case cases[] = {
        {"on the node", 500, false, 1},
        {"two metres before it", 498, false, 1},
        {"ten metres before it", 490, false, 0},
        {"on the node after a stop there", 500, true, 1},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forgetRoute();
        fix(east(c.along), Y0, 0, 0, time += 20000);
        ASSERT_EQ(maplock_getSegment(), seg(0)); // matched before any route
        int legOut = c.stop ? 1 : 0;
        if (c.stop) setLeg(0, {0});
        setLeg(legOut, {1, 2});
        journey.currentLeg = static_cast<uint32_t>(legOut);
        fix(east(c.along), Y0, 0, 0, time += 1000);
        EXPECT_EQ(maplock_getSegment(), seg(c.lockedOn));
        if (c.lockedOn == 1) {
            int32_t leg = -1;
            EXPECT_EQ(maplock_getRoutePathIndex(&leg), 0);
            EXPECT_EQ(leg, legOut);
        }
    }
}

// A place on the car's own node makes a leg that ends where it begins: the engine gives it no
// start shape and an end shape of that one point. A car standing there, or a few metres before
// it, is on that route (so its arrival can be said); one 100 m back is not.
TEST_F(StraightRoad, ACarAtALegsOnePointEndIsOnTheRoute)
{
    struct Case {
        const char *what;
        double along; // metres east of X0 on MAIN ST, whose node B at 500 is the place
        bool onRoute;
    };
    const Case cases[] = {
        {"on the node", 500, true},
        {"two metres before it", 498, true},
        {"a hundred metres before it", 400, false},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forgetRoute();
        setLeg(0, {0});
        RoutePath &path = journey.legs[0].path;
        path.startShape = SegmentShape{};
        path.endShape = SegmentShape{};
        path.endShape.points[path.endShape.count++] = {east(500), Y0};
        fix(east(c.along), Y0, 0, 0, time += 20000);
        fix(east(c.along), Y0, 0, 0, time += 1000);
        ASSERT_EQ(maplock_getSegment(), seg(0));
        int32_t leg = -1;
        EXPECT_EQ(maplock_isOnRoute(), c.onRoute ? 1 : 0);
        EXPECT_EQ(maplock_getRoutePathIndex(&leg), c.onRoute ? 0 : -1);
    }
}

// The route's bonuses let a road farther than 64 m win over no lock at all.
TEST_F(StraightRoad, RouteBonusesReachBeyondSixtyFourMetres)
{
    struct Case {
        double off;
        bool route, locked;
    };
    // On route and current leg: (32768 + 3072 + 80) / 8 = 4490, about 67 m.
    const Case cases[] = {{65, false, false}, {65, true, true}, {69, true, false}};
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.off);
        enjourney_set(nullptr);
        if (c.route) setLeg(0, {0, 1, 2});
        journey.currentLeg = 0;
        maplock_reset();
        fix(east(700), north(-c.off), 64, 2, time += 20000);
        EXPECT_EQ(maplock_isLocked(), c.locked ? 1 : 0);
    }
}

TEST_F(StraightRoad, DisabledMatchingForgetsTheLock)
{
    fix(east(200), north(5), 64, 10, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    maplock_setEnabled(0);
    EXPECT_EQ(maplock_update(), -1);
    EXPECT_EQ(maplock_isLocked(), 0);
    EXPECT_EQ(maplock_getCandidateCount(), 0);
    maplock_setEnabled(1);
    fix(east(200), north(5), 64, 10, 36001000);
    EXPECT_EQ(maplock_isLocked(), 1);
}

// A node of 15 segments, one a loop (it meets the node twice), among 5 m ring roads: every
// table stays in bounds and dead reckoning at 30 m/s over 9.9 s ends within its budget.
TEST_F(MapLockTest, DenseNodesAndLoopsStayInBounds)
{
    m.places.push_back({});
    int hub = m.addNode(X0, Y0);
    for (int i = 0; i < 13; ++i) {
        double a = i * 2 * M_PI / 13;
        int n = m.addNode(east(40 * std::sin(a)), north(40 * std::cos(a)));
        m.addSegment(hub, n, 5);
        if (i > 0) m.addSegment(n - 1, n, 5);
    }
    m.addSegment(hub, hub, 5);
    m.segments.back().shape = {{east(10), north(10)}, {east(15), north(0)}};
    start();
    int32_t time = 36000000;
    for (int i = 0; i < 6; ++i) {
        fix(east(5 + i), north(1), 64, 30, time += 9900);
        EXPECT_EQ(maplock_isLocked(), 1);
        EXPECT_LE(maplock_getDrCount(), MAPLOCK_MAX_CANDIDATES);
        EXPECT_LE(maplock_getCandidateCount(), MAPLOCK_MAX_CANDIDATES);
        EXPECT_LE(maplock_getNodesExplored(), MAPLOCK_NODE_BUDGET);
    }
}

// A crossing C with WEST ST in from A, EAST ST on to D, and a block north of WEST ST to come
// back to C by: A - P - Q - C. A trip stops on C from the west; straight on being banned there,
// its second leg turns back along WEST ST, round the block and through C again onto EAST ST.
class RouteBlock : public MapLockTest {
  protected:
    void SetUp() override
    {
        MapLockTest::SetUp();
        m.places.push_back({});
        int a = m.addNode(X0, Y0), c = m.addNode(east(200), Y0), d = m.addNode(east(300), Y0),
            p = m.addNode(X0, north(150)), q = m.addNode(east(200), north(150));
        m.addSegment(a, c, 5, "WEST ST");
        m.addSegment(c, d, 5, "EAST ST");
        m.addSegment(a, p, 5, "WEST AVE");
        m.addSegment(p, q, 5, "NORTH ST");
        m.addSegment(q, c, 5, "EAST AVE");
        start();
        setLeg(0, {0});
        setLeg(1, {0, 2, 3, 4, 1});
        hand.journey.legs[1].path.startShape = HandJourney::wholeShape(m, 0, true);
    }
};

// The car at its stop on C is where the second leg begins, however it comes there, stands or
// wanders by a few metres: never on that leg's last pass through C, whose end lies within the
// arrival's distance. Once it has driven round the block, the last pass is where it is.
TEST_F(RouteBlock, ACrossingTheRoutePassesAgainIsReachedOnlyByDrivingToIt)
{
    struct Fix {
        double e, n;
        uint8_t heading;
        double mps;
    };
    struct Case {
        const char *what;
        std::vector<Fix> fixes; // the second leg current from the third on (the stop's arrival said)
        bool restsOnItsRoute = true; // at the end on WEST ST, where the second leg begins
    };
    const Case cases[] = {
        // Carried a few metres past C onto EAST ST, off the route, then standing on C.
        {"driven onto the stop at 6 m/s", {{170, 0, 64, 6}, {185, 0, 64, 6}, {200, 0, 64, 6}, {203, 1, 64, 6},
                                           {200, 0, 64, 0}, {201, 1, 0, 0}, {200, -1, 128, 0}},
         false},
        {"coming to rest on it", {{176, 0, 64, 8}, {190, 0, 64, 6}, {200, 0, 64, 5}, {202, 0, 64, 0}, {200, 0, 64, 0}}},
        {"standing there, the fix wandering", {{192, 0, 64, 8}, {200, 0, 64, 0}, {204, -2, 20, 1}, {206, 3, 90, 5.5},
                                               {197, 4, 170, 0.5}, {200, -5, 250, 0}}},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        journey.currentLeg = 0;
        maplock_reset();
        for (size_t i = 0; i < c.fixes.size(); ++i) {
            if (i == 2) journey.currentLeg = 1;
            const Fix &f = c.fixes[i];
            fix(east(f.e), north(f.n), f.heading, f.mps, time += 1000);
            int32_t leg = -1, index = maplock_getRoutePathIndex(&leg);
            ASSERT_EQ(maplock_isLocked(), 1);
            EXPECT_FALSE(leg == 1 && index == 4) << "fix " << i << " on the last pass";
        }
        if (c.restsOnItsRoute) {
            int32_t leg = -1;
            EXPECT_EQ(maplock_getSegment(), seg(0));
            EXPECT_GE(maplock_getRoutePathIndex(&leg), 0);
        }
    }
    // Round the block at 10 m/s, then through C onto EAST ST: the last pass.
    std::vector<Fix> round;
    for (int e = 190; e >= 10; e -= 10) round.push_back({double(e), 0, 192, 10});
    for (int n = 10; n <= 140; n += 10) round.push_back({0, double(n), 0, 10});
    for (int e = 10; e <= 190; e += 10) round.push_back({double(e), 150, 64, 10});
    for (int n = 140; n >= 10; n -= 10) round.push_back({200, double(n), 128, 10});
    for (int e = 205; e <= 245; e += 10) round.push_back({double(e), 0, 64, 10});
    for (const Fix &f : round) fix(east(f.e), north(f.n), f.heading, f.mps, time += 1000);
    int32_t leg = -1;
    EXPECT_EQ(maplock_getSegment(), seg(1));
    EXPECT_EQ(maplock_getRoutePathIndex(&leg), 4);
    EXPECT_EQ(leg, 1);
}

// Whether the lock's way along its road is the car's: only once it was matched at 5 m/s or
// more, kept while the lock lasts, forgotten when matching starts afresh (a simulated drive
// begins or ends), and kept with the road itself across a restart of the map engine (a card
// change) while the car stands where it stood.
TEST_F(StraightRoad, TheWayOfTravelIsKnownOnlyOnceTheCarHasDriven)
{
    struct Case {
        const char *what;
        double mps;    // the drive east along MAIN ST up to 300 m from X0
        int afterward; // 0 nothing, 1 matching reset, 2 map engine restarted
        double standE; // where the receiver then stands, metres east of X0
        bool known;
    };
    const Case cases[] = {
        {"a receiver that never moved", 0, 0, 300, false},
        // 40 m along its road: the way it crawled is known as a faster car's is.
        {"crawled in at 3 m/s", 3, 0, 300, true},
        {"drove in at 8 m/s", 8, 0, 300, true},
        {"drove in, then a simulated drive", 8, 1, 300, false},
        {"drove in, then a card change", 8, 2, 300, true},
        {"drove in, card change, stands 200 m on", 8, 2, 500 + 200, false},
        {"never moved, then a card change", 0, 2, 300, false},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        maplock_reset();
        for (int e = 260; e <= 300; e += 10) fix(east(e), Y0, 64, c.mps, time += 1000);
        fix(east(300), Y0, 64, 0, time += 1000);
        ASSERT_EQ(maplock_isLocked(), 1);
        if (c.afterward == 1) maplock_reset();
        if (c.afterward == 2) {
            ASSERT_EQ(maplock_init(), 1);
        }
        // A standing receiver's course is anything: here, back west.
        fix(east(c.standE), north(2), 192, 0, time += 1000);
        ASSERT_EQ(maplock_isLocked(), 1);
        EXPECT_EQ(maplock_isTravelKnown(), c.known ? 1 : 0);
    }
}

// A car below driving speed whose lock goes 12 m or more one way along its road travels that way,
// also once it stands with its receiver's course turned round: into the one-way against it, along
// it, either way along MAIN ST. Less, or a receiver standing with its noise, leaves the way
// unknown and the lock heading where the road's rules or the fixes put it.
TEST_F(StraightRoad, ACarThatCreptAlongItsRoadTravelsTheWayItCrept)
{
    struct Case {
        const char *what;
        int32_t y;          // the road: MAIN ST (Y0) or ONE WAY (north 200 m)
        double fromE, toE;  // metres east of X0, 2 m a fix
        double mps;         // the receiver's speed while it moves
        bool known;
        int toward; // model node the lock heads for once the car stands
    };
    const int32_t oneWay = north(200);
    const Case cases[] = {
        {"crept 20 m west into the one-way, against it", oneWay, 600, 580, 2, true, 4},
        {"crept 20 m east along the one-way", oneWay, 580, 600, 2, true, 5},
        {"crept 14 m west along MAIN ST", Y0, 300, 286, 2, true, 0},
        {"crept 20 m east along MAIN ST", Y0, 280, 300, 2, true, 1},
        {"crept 8 m west into the one-way", oneWay, 600, 592, 2, false, 5},
        {"a standing receiver whose fixes wander 20 m west", oneWay, 600, 580, 0, false, 5},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        maplock_reset();
        int step = c.toE > c.fromE ? 2 : -2, course = c.toE > c.fromE ? 64 : 192;
        fix(east(c.fromE), c.y, course, 0, time += 1000);
        for (double e = c.fromE + step; step > 0 ? e <= c.toE : e >= c.toE; e += step)
            fix(east(e), c.y, course, c.mps, time += 1000);
        // Stopped, the receiver's course anything: here the other way.
        for (int k = 0; k < 3; ++k) fix(east(c.toE), c.y, (course + 128) & 0xFF, 0, time += 1000);
        ASSERT_EQ(maplock_isLocked(), 1);
        EXPECT_EQ(maplock_getSegment(), seg(c.y == Y0 ? 0 : 3));
        EXPECT_EQ(maplock_isTravelKnown(), c.known ? 1 : 0);
        EXPECT_EQ(maplock_getDestNode(), node(c.toward));
    }
}

// A receiver that drove while nothing matched it (the map screen opened only with the route) and
// stands: its first lock faces the way it drove, whatever course the standing receiver reports.
TEST_F(StraightRoad, AFirstLockAtRestFacesTheWayTheReceiverDrove)
{
    struct Case {
        const char *what;
        double mps;
        int course; // degrees, of the drive along MAIN ST
        uint8_t standing;
        int toward; // model node the lock heads for
    };
    const Case cases[] = {
        {"drove east, stands reporting west", 8, 90, 192, 1},
        {"drove east, stands reporting north", 8, 90, 0, 1},
        {"drove west, stands reporting east", 8, 270, 64, 0},
        {"drove west, stands reporting south-east", 8, 270, 96, 0},
        {"crawled east at 3 m/s, stands reporting west", 3, 90, 192, 0},
    };
    // One RMC of the receiver, fed to the parser as the port delivers it.
    auto rmc = [](int32_t x, int32_t y, double mps, int course, int second) {
        char body[128];
        std::snprintf(body, sizeof body, "GPRMC,1000%02d,A,%02d%06.3f,N,%03d%06.3f,E,%.1f,%d.0,230306,,", second,
                      y / 100000, (y % 100000) * 60.0 / 100000, x / 100000, (x % 100000) * 60.0 / 100000,
                      mps / 0.514444, course);
        unsigned sum = 0;
        for (const char *c = body; *c; ++c) sum ^= static_cast<uint8_t>(*c);
        char line[160];
        std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
        for (const char *c = line; *c; ++c) gpparse_putChar(static_cast<uint8_t>(*c));
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gpparse_reset();
        maplock_reset();
        for (int i = 0; i < 5; ++i) rmc(east(c.course == 90 ? 260 + 10 * i : 340 - 10 * i), Y0, c.mps, c.course, i);
        ASSERT_EQ(maplock_isLocked(), 0);
        gpparse_setSource(GPS_SOURCE_HELD);
        fix(east(300), north(2), c.standing, 0, time += 1000);
        ASSERT_EQ(maplock_isLocked(), 1);
        ASSERT_EQ(maplock_getSegment(), seg(0));
        EXPECT_EQ(maplock_getDestNode(), node(c.toward));
    }
}

// A card taken out and put back while the car stands on a junction with a wandering fix: the
// lock comes back on the road it came in by, heading for the junction, not on the road beyond
// it that the fix now lies nearer, nor the way the receiver's noise points.
TEST_F(StraightRoad, ACarStandingThroughACardChangeKeepsItsRoadAndHeading)
{
    struct Case {
        const char *what;
        double e, n;
        uint8_t heading;
    };
    const Case cases[] = {
        {"4 m past the junction, course west", 504, 1, 192},
        {"6 m past it, course north", 506, -2, 0},
        {"on it, course east", 500, 3, 64},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        maplock_reset();
        for (int e = 440; e <= 495; e += 5) fix(east(e), Y0, 64, 8, time += 1000);
        fix(east(500), Y0, 64, 0, time += 1000);
        ASSERT_EQ(maplock_getSegment(), seg(0));
        ASSERT_EQ(maplock_getDestNode(), node(1));
        int maps = englobal_getRoadMapCount();
        englobal_setRoadMapCount(0); // the card out: the lock goes with the maps
        fix(east(c.e), north(c.n), c.heading, 0, time += 1000);
        EXPECT_EQ(maplock_isLocked(), 0);
        englobal_setRoadMapCount(maps);
        ASSERT_EQ(maplock_init(), 1); // the card in: the engine starts again
        for (int i = 0; i < 3; ++i) {
            fix(east(c.e), north(c.n), static_cast<uint8_t>(c.heading + 40 * i), 0.4, time += 1000);
            EXPECT_EQ(maplock_getSegment(), seg(0));
            EXPECT_EQ(maplock_getDestNode(), node(1));
            EXPECT_EQ(maplock_isTravelKnown(), 1);
        }
    }
}

// A car that drove east to node B and stands there while its route leaves B over A1: the lock
// goes onto A1 by the route's bonus, yet routing gets the road the car came by, up to B, so B's
// turn rules still hold for it (a card change plans the route again at once). Once the car has
// driven on, or stands farther out, the lock's own road counts.
TEST_F(StraightRoad, ACarStandingOnItsNodeIsRoutedFromTheRoadItCameBy)
{
    struct Case {
        const char *what;
        double standE; // metres east of X0 where the receiver then stands
        double mps;    // speed of the fixes from B to there
        bool cardChange;
        int road;      // model segment handed to routing, heading east
        bool atNode;   // 0 m before its node ahead
    };
    const Case cases[] = {
        {"standing on B", 500, 0, false, 0, true},
        {"fix 8 m past B", 508, 0, false, 0, true},
        {"standing on B through a card change", 503, 0, true, 0, true},
        {"driven on 60 m past B", 560, 8, false, 1, false},
        {"crept 40 m past B", 540, 2, false, 1, false},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forgetRoute();
        for (int e = 440; e <= 495; e += 5) fix(east(e), Y0, 64, 8, time += 1000);
        fix(east(500), Y0, 64, 0, time += 1000);
        setLeg(0, {1, 2});
        for (double e = 500; e < c.standE; e += 10) fix(east(e), Y0, 64, c.mps, time += 1000);
        fix(east(c.standE), north(2), 0, 0, time += 1000);
        ASSERT_EQ(maplock_getSegment(), seg(1)); // the route's road out of B
        if (c.cardChange) {
            ASSERT_EQ(maplock_init(), 1);
            fix(east(c.standE), north(-2), 128, 0, time += 1000);
        }
        RtVehicleRoad road{};
        ASSERT_EQ(rtapibase_getVehicleSource()->getRoad(&road), 1);
        EXPECT_EQ(road.segment, seg(c.road));
        EXPECT_EQ(road.nodeAhead, node(c.road + 1));
        if (c.atNode) EXPECT_EQ(road.metresToNode, 0);
        else EXPECT_GT(road.metresToNode, 300);
    }
}

// The unit switched off and on while the car stands: only the place and heading the car stood
// at survive (nothing else of matching). A car that drove to node B is matched again on the road
// it came by, heading for B, and routed from there, whatever its standing receiver reports; one
// that never moved, or stands elsewhere now, has no known way.
TEST_F(StraightRoad, ACarStandingThroughAPowerOffKeepsTheRoadItCameBy)
{
    struct Case {
        const char *what;
        double driveFrom, stopE, mps; // the drive along MAIN ST or A1 (metres east of X0), speed
        bool onRoute;                 // a route out of B over A1 took the standing car's lock
        double standE, standN;        // where the receiver stands after the power-off
        bool known;
        int road; // model segment handed to routing then, heading for B
    };
    const Case cases[] = {
        {"drove east to B, stands on it", 440, 500, 8, false, 500, 0, true, 0},
        {"drove east to B, fix 6 m past it", 440, 500, 8, false, 506, -2, true, 0},
        {"drove east to B, the lock on the route out", 440, 500, 8, true, 504, 3, true, 0},
        {"drove east, stopped 20 m short of B", 400, 480, 8, false, 486, 3, true, 0},
        {"drove west to B, fix 5 m past it", 560, 500, 8, false, 495, 2, true, 1},
        {"never moved, on B", 440, 500, 0, false, 502, 2, false, 0},
        {"drove east to B, stands 40 m on after", 440, 500, 8, false, 540, 0, false, 1},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forgetRoute();
        double step = c.driveFrom < c.stopE ? 5 : -5;
        uint8_t course = step > 0 ? 64 : 192;
        for (double e = c.driveFrom; e != c.stopE; e += step) fix(east(e), Y0, course, c.mps, time += 1000);
        fix(east(c.stopE), Y0, course, 0, time += 1000);
        if (c.onRoute) {
            setLeg(0, {1, 2});
            fix(east(504), north(2), 0, 0, time += 1000);
            ASSERT_EQ(maplock_getSegment(), seg(1));
        }
        WorldPoint at{};
        int heading = 0;
        ASSERT_EQ(maplock_getStanding(&at, &heading), 1);
        EXPECT_EQ(heading >= 0, c.mps > 5);
        forgetRoute(); // switched off: nothing of matching nor the route survives
        ASSERT_EQ(maplock_init(), 1);
        if (heading >= 0) maplock_setResume(at, heading);
        for (int i = 0; i < 3; ++i) {
            fix(east(c.standE), north(c.standN), static_cast<uint8_t>(128 + 50 * i), 0, time += 1000);
            ASSERT_EQ(maplock_isLocked(), 1);
            EXPECT_EQ(maplock_isTravelKnown(), c.known ? 1 : 0);
        }
        if (!c.known) continue;
        RtVehicleRoad road{};
        ASSERT_EQ(rtapibase_getVehicleSource()->getRoad(&road), 1);
        EXPECT_EQ(road.segment, seg(c.road));
        EXPECT_EQ(road.nodeAhead, node(1));
        EXPECT_EQ(road.travelKnown, 1);
    }
}

// The roads a car drove before the one it stands on go to routing with it, the latest first, so
// that a turn ban through a via way it began further back still holds (MAIN ST, then A1 up to C).
TEST_F(StraightRoad, ACarStandingHandsOnTheRoadsItDroveBefore)
{
    struct Case {
        const char *what;
        double standE, standN; // where the receiver then stands, metres from X0
        bool cardChange;
        std::vector<int> behind; // model segments, the latest first
        int road;
        bool skipA1 = false; // no fix on A1: one on MAIN ST 5 m short of B, the next on HIGH RD
    };
    const Case cases[] = {
        {"standing on C", 1000, 0, false, {0}, 1},
        {"fix 6 m past C", 1006, 2, false, {0}, 1},
        {"on C through a card change", 1003, -2, true, {0}, 1},
        {"driven on 150 m past C", 1150, 0, false, {1, 0}, 2},
        {"then driven onto the one-way road", 600, 200, false, {}, 3},
        {"A1 passed over between two fixes", 1150, 0, false, {1, 0}, 2, true},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forgetRoute();
        for (int e = 440; e <= (c.skipA1 ? 495 : 995); e += 5) fix(east(e), Y0, 64, 8, time += 1000);
        if (c.skipA1) {
            ASSERT_EQ(maplock_getSegment(), seg(0));
            for (int e = 1100; e < c.standE; e += 10) fix(east(e), Y0, 64, 8, time += 1000);
        } else {
            fix(east(1000), Y0, 64, 0, time += 1000);
            ASSERT_EQ(maplock_getSegment(), seg(1));
            if (c.standN > 100) {
                for (int e = 400; e <= 600; e += 10) fix(east(e), north(c.standN), 64, 8, time += 1000);
            } else {
                for (double e = 1000; e < c.standE && c.standE > 1050; e += 10) fix(east(e), Y0, 64, 8, time += 1000);
            }
        }
        fix(east(c.standE), north(c.standN), 192, 0, time += 1000);
        if (c.cardChange) {
            ASSERT_EQ(maplock_init(), 1);
            fix(east(c.standE), north(c.standN + 3), 128, 0, time += 1000);
        }
        RtVehicleRoad road{};
        ASSERT_EQ(rtapibase_getVehicleSource()->getRoad(&road), 1);
        EXPECT_EQ(road.segment, seg(c.road));
        std::vector<uint32_t> behind(road.behind, road.behind + road.behindCount), want;
        for (int b : c.behind) want.push_back(seg(b));
        EXPECT_EQ(behind, want);
    }
}

// A car that drives east along a one-way road to a junction J, turns north there slowly (below
// driving speed, so the lock stays a few fixes on the road straight on, at its first metres) and
// stands on C, 22 m up the north road, where a second road goes on north to B: what it hands to
// routing says it came up J-C after WEST RD, whichever road the lock then holds, never that it
// drove on east.
TEST_F(MapLockTest, ACarTurningSlowlyHandsOnTheRoadItTurnedInto)
{
    m.places.push_back({});
    int w = m.addNode(X0, Y0), j = m.addNode(east(300), Y0), e = m.addNode(east(1500), Y0);
    int c = m.addNode(east(300), north(22)), b = m.addNode(east(300), north(44)), far = m.addNode(east(300), north(400));
    int west = m.addSegment(w, j, 2, "WEST RD"), straight = m.addSegment(j, e, 2, "EAST RD");
    int jc = m.addSegment(j, c, 5, "MIDDLE ST"), cb = m.addSegment(c, b, 5, "MIDDLE ST");
    m.addSegment(b, far, 5, "NORTH ST");
    m.addSegment(m.addNode(east(300), north(-200)), j, 5, "SOUTH ST");
    // One way east, as a dual carriageway's half.
    m.segments[static_cast<size_t>(west)].flags = m.segments[static_cast<size_t>(straight)].flags = 2;
    start();
    maplock_setEnabled(1);
    struct Case {
        const char *what;
        double creep; // m/s up the north road
    };
    const Case cases[] = {{"crept in at 4 m/s", 4}, {"crept in at 3 m/s", 3}, {"driven in at 8 m/s", 8}};
    int32_t time = 36000000;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        forgetRoute();
        // The receiver's last fix at speed lies a few metres on, on the road straight on.
        for (int m = 150; m <= 300; m += 15) fix(east(m), Y0, 64, 15, time += 1000);
        fix(east(304), Y0, 64, 6, time += 1000);
        int steps = static_cast<int>(std::lround(22 / k.creep));
        for (int i = 1; i <= steps; ++i) fix(east(300), north(22.0 * i / steps), 0, k.creep, time += 1000);
        for (int i = 0; i < 3; ++i) fix(east(300), north(22), 0, 0, time += 1000);
        RtVehicleRoad road{};
        ASSERT_EQ(rtapibase_getVehicleSource()->getRoad(&road), 1);
        std::vector<uint32_t> drove{road.segment};
        drove.insert(drove.end(), road.behind, road.behind + road.behindCount);
        // On J-C heading for C, or on C-B from C with J-C behind it.
        std::vector<uint32_t> onJC{seg(jc), seg(west)}, onCB{seg(cb), seg(jc), seg(west)};
        bool came = (drove == onJC && road.nodeAhead == node(c)) || (drove == onCB && road.nodeAhead == node(b));
        EXPECT_TRUE(came) << "road " << road.segment << " ahead " << road.nodeAhead << ", " << drove.size() - 1
                          << " behind";
    }
}

} // namespace

// A 10 m square with both diagonals: every node leaves two ways on, so a walk of 9.9 s at
// 16 m/s branches past 65536 nodes; within the budget the candidates are still carried forward.
TEST_F(MapLockTest, DeadReckoningThroughATightMeshKeepsItsRecords)
{
    m.places.push_back({});
    int p[4] = {m.addNode(X0, Y0), m.addNode(east(10), Y0), m.addNode(east(10), north(10)),
                m.addNode(X0, north(10))};
    for (int i = 0; i < 4; ++i) m.addSegment(p[i], p[(i + 1) % 4], 5);
    m.addSegment(p[0], p[2], 5);
    m.addSegment(p[1], p[3], 5);
    start();
    fix(east(5), north(1), 64, 16, 36000000);
    ASSERT_EQ(maplock_isLocked(), 1);
    fix(east(5), north(1), 64, 16, 36009900);
    EXPECT_GT(maplock_getNodesExplored(), 65536u);
    EXPECT_LT(maplock_getNodesExplored(), MAPLOCK_NODE_BUDGET);
    EXPECT_GT(maplock_getDrCount(), 0);
    EXPECT_EQ(maplock_isLocked(), 1);
}

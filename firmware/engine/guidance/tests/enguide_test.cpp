// Building the guidance list over routes laid by hand on a small written map: no instruction
// where the road goes straight on, a graded turn, a U-turn, the arrivals of one and several
// legs, a slot kept for every leg's arrival in a full list, and the merging of weak
// instructions just before another.
#include "mainstreet.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/gdlist.h"
#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class GuideBuild : public MainStreetMap {
  protected:
    GuideList list;

    // Legs over model segments; `backward` lists the legs' first or last segments driven against
    // their stored direction.
    void route(const std::vector<std::vector<int>> &legs, const std::vector<std::pair<bool, bool>> &backward = {})
    {
        hand.journey = {};
        for (size_t l = 0; l < legs.size(); ++l) {
            bool first = l < backward.size() && backward[l].first, last = l < backward.size() && backward[l].second;
            leg(static_cast<int>(l), legs[l], first, last);
        }
    }
    struct Expect {
        int style, grade, direction;
        uint32_t node;
        int32_t distance; // metres, within 1 % (stored lengths are the ellipsoid's); -1 not checked
    };
    void expectList(const std::vector<Expect> &want)
    {
        ASSERT_EQ(gdlist_getCount(&list), static_cast<int32_t>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            const GuideInstr *in = gdlist_getItem(&list, static_cast<int32_t>(i));
            SCOPED_TRACE(i);
            EXPECT_EQ(in->turnStyle, want[i].style);
            EXPECT_EQ(in->grade, want[i].grade);
            EXPECT_EQ(in->direction, want[i].direction);
            EXPECT_EQ(in->node, want[i].node);
            if (want[i].distance >= 0) { EXPECT_NEAR(in->distance, want[i].distance, want[i].distance / 100 + 1); }
        }
    }
};

// 800 units east at 50 N: 800 x 2929 / 4096 = 572 m a block.
TEST_F(GuideBuild, StraightOnNeedsNoInstructionAndTheArrivalCountsTheWholeWay)
{
    route({{ab, bc, cd}});
    EXPECT_EQ(enguide_buildList(&list, GDLIST_MAX), 1);
    expectList({{GD_STYLE_ARRIVE, -1, 0, node(d), 3 * 572}});
    EXPECT_EQ(gdlist_getItem(&list, 0)->from, seg(cd));
    EXPECT_EQ(gdlist_getItem(&list, 0)->to, 0u);
    EXPECT_EQ(gdlist_getItem(&list, 0)->pathIndex, 2);
    // Its time counts the whole way, the last segment too: three blocks of class 5 at 25 km/h,
    // and 2 s at B and at C, straight on across a road as important as MAIN.
    EXPECT_NEAR(gdlist_getItem(&list, 0)->time, 3 * 572 * 36 / 250 + 2 * 2, 3);
}

TEST_F(GuideBuild, TurnsUTurnsAndArrivals)
{
    struct Case {
        const char *what;
        std::vector<std::vector<int>> legs;
        std::vector<Expect> list;
    };
    // North of B: 600 units x 4559 / 4096 = 667 m.
    const Case cases[] = {
        {"left at B", {{ab, bn}}, {{GD_STYLE_TURN, 0, -1, 0, 572}, {GD_STYLE_ARRIVE, -1, 0, 0, 667}}},
        {"right at C onto the crossing road",
         {{ab, bc, cs}},
         {{GD_STYLE_TURN, 0, 1, 0, 2 * 572}, {GD_STYLE_ARRIVE, -1, 0, 0, 667}}},
        {"back at B", {{ab, ab}}, {{GD_STYLE_UTURN, 0, 0, 0, 572}, {GD_STYLE_ARRIVE, -1, 0, 0, 572}}},
        {"two legs",
         {{ab, bc}, {cd}},
         {{GD_STYLE_ARRIVE_WAYPOINT, -1, 0, 0, 2 * 572}, {GD_STYLE_ARRIVE_LAST, -1, 0, 0, 572}}},
    };
    const uint32_t nodes[][2] = {{node(b), node(n1)}, {node(c), node(s2)}, {node(b), node(a)}, {node(c), node(d)}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case &t = cases[k];
        SCOPED_TRACE(t.what);
        std::vector<std::pair<bool, bool>> backward(t.legs.size(), {false, false});
        if (k == 1) backward[0].second = true; // CROSS is stored northward and driven south
        if (k == 2) backward[0].second = true; // the U-turn drives MAIN back west
        route(t.legs, backward);
        std::vector<Expect> want = t.list;
        for (size_t i = 0; i < want.size(); ++i) want[i].node = nodes[k][i];
        enguide_buildList(&list, GDLIST_MAX);
        expectList(want);
    }
}

// Three legs that each turn at B, in a list of four: without a slot per later leg the last
// arrival (where the journey ends) would be dropped.
TEST_F(GuideBuild, AFullListKeepsEveryLegsArrival)
{
    route({{ab, bn}, {ab, bn}, {ab, bn}});
    EXPECT_EQ(enguide_buildList(&list, 4), 4);
    const int styles[] = {GD_STYLE_TURN, GD_STYLE_ARRIVE_WAYPOINT, GD_STYLE_ARRIVE_WAYPOINT, GD_STYLE_ARRIVE_LAST};
    const int legs[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gdlist_getItem(&list, i)->turnStyle, styles[i]) << i;
        EXPECT_EQ(gdlist_getItem(&list, i)->dest, legs[i]) << i;
    }
    // From the second leg on (the first reached) the whole route fits again.
    hand.journey.currentLeg = 1;
    EXPECT_EQ(enguide_buildList(&list, 4), 4);
    EXPECT_EQ(gdlist_getItem(&list, 3)->turnStyle, GD_STYLE_ARRIVE_LAST);
}

// What the car must do where a leg starts is told there (no road in, 0 m): after a stop, from the
// road the leg before ended on; standing, from the road map matching held it on, heading as it
// faced. C is a crossroads on MAIN (A - B - C - D, eastward) with CROSS north and south.
TEST_F(GuideBuild, WhatTheCarMustDoWhereALegStartsIsTold)
{
    struct Start {
        int segment = -1;   // model segment of the leg's start, -1 none
        bool known = false; // the way the car faced on it is known (its matched road)
    };
    struct Case {
        const char *what;
        std::vector<std::vector<int>> legs;
        std::vector<std::pair<bool, bool>> backward;
        bool halfway; // the first leg ends halfway along its last segment, the second starts there
        Start start;  // of the last leg
        int style;    // of the last leg's first instruction, told where it starts; -1 none there
        int direction;
    };
    const int A = GD_STYLE_ARRIVE_LAST, U = GD_STYLE_UTURN, T = GD_STYLE_TURN;
    const Case cases[] = {
        {"stop on C, on north", {{ab, bc}, {cn}}, {}, false, {}, T, -1},
        {"stop on C, on south", {{ab, bc}, {cs}}, {{false, false}, {true, true}}, false, {}, T, 1},
        {"stop on C, straight on", {{ab, bc}, {cd}}, {}, false, {}, -1, 0},
        {"stop on C, back west", {{ab, bc}, {bc, ab}}, {{false, false}, {true, true}}, false, {}, U, 0},
        {"stop halfway to C, back west", {{ab, bc}, {bc, ab}}, {{false, false}, {true, true}}, true, {}, U, 0},
        {"stop halfway to C, on", {{ab, bc}, {bc, cn}}, {}, true, {}, -1, 0},
        {"standing on C come along MAIN, north", {{cn}}, {}, false, {bc, true}, T, -1},
        {"standing on C come along MAIN, back west", {{bc, ab}}, {{true, true}}, false, {bc, true}, U, 0},
        {"standing on C, the road it came by unknown", {{cn}}, {}, false, {bc, false}, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        route(c.legs, c.backward);
        if (c.halfway) {
            // The stop halfway along B - C, eastward.
            RoutePath &before = hand.journey.legs[0].path, &after = hand.journey.legs[1].path;
            WorldPoint mid = {(before.endShape.points[0].x + before.endShape.points[1].x) / 2,
                              before.endShape.points[0].y};
            before.endShape.points[1] = mid;
            before.endShape.count = 2;
            after.startShape.points[0] = mid;
            after.startShape.count = 2;
        }
        RoadLocation &start = hand.journey.legs[c.legs.size() - 1].start;
        if (c.start.segment >= 0) {
            start.segment = seg(c.start.segment);
            start.towardEnd = 1; // MAIN runs east: toward C
            start.arrived = c.start.known ? 1 : 0;
        }
        enguide_buildList(&list, GDLIST_MAX);
        int leg = static_cast<int>(c.legs.size()) - 1, first = -1;
        for (int i = 0; i < gdlist_getCount(&list) && first < 0; ++i)
            if (gdlist_getItem(&list, i)->dest == leg) first = i;
        ASSERT_GE(first, 0);
        const GuideInstr *in = gdlist_getItem(&list, first);
        if (c.style < 0) {
            EXPECT_NE(in->from, 0u) << "nothing is told where the leg starts";
            continue;
        }
        EXPECT_EQ(in->turnStyle, c.style);
        EXPECT_EQ(in->direction, c.direction);
        EXPECT_EQ(in->from, 0u);
        EXPECT_EQ(in->distance, 0);
        EXPECT_EQ(in->to, hand.journey.legs[leg].path.segments->items[0]);
        EXPECT_EQ(gdlist_getItem(&list, gdlist_getCount(&list) - 1)->turnStyle,
                  c.legs.size() > 1 ? A : GD_STYLE_ARRIVE);
    }
}

TEST(GuideMerge, WeakInstructionsJustBeforeAnotherAreMerged)
{
    struct Case {
        const char *what;
        int8_t style, grade, direction;
        uint32_t attr;
        int32_t nextDistance;
        int count;         // after merging
        int firstStyle;    // of the first instruction left
        int32_t nextAfter; // distance of the next one after merging
    };
    const Case cases[] = {
        {"weak turn 20 m before", GD_STYLE_TURN, 8, 1, 0, 20, 1, GD_STYLE_ARRIVE, 120},
        {"weak turn 30 m before", GD_STYLE_TURN, 8, 1, 0, 30, 2, GD_STYLE_TURN, 30},
        {"weak straight 70 m before", GD_STYLE_TURN, 8, 0, 0, 70, 1, GD_STYLE_ARRIVE, 170},
        {"weak straight 80 m before", GD_STYLE_TURN, 8, 0, 0, 80, 2, GD_STYLE_TURN, 80},
        {"graded turn 20 m before", GD_STYLE_TURN, 2, 1, 0, 20, 2, GD_STYLE_TURN, 20},
        {"weak roundabout junction", GD_STYLE_ROUNDABOUT_JUNCTION, 8, 1, 0, 20, 1, GD_STYLE_ARRIVE, 120},
        {"weak turn onto a ferry", GD_STYLE_TURN, 8, 1, GD_ATTR_FERRY, 20, 2, GD_STYLE_ATTRIBUTE, 20},
    };
    static GuideList l;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gdlist_clear(&l);
        GuideInstr first{}, next{};
        first.turnStyle = c.style;
        first.grade = c.grade;
        first.direction = c.direction;
        first.attrChange = c.attr;
        first.distance = 100;
        first.time = 10;
        next.turnStyle = GD_STYLE_ARRIVE;
        next.distance = c.nextDistance;
        next.time = 2;
        gdlist_add(&l, &first);
        gdlist_add(&l, &next);
        enguide_mergeInstrs(&l);
        ASSERT_EQ(gdlist_getCount(&l), c.count);
        EXPECT_EQ(gdlist_getItem(&l, 0)->turnStyle, c.firstStyle);
        EXPECT_EQ(gdlist_getItem(&l, c.count - 1)->distance, c.nextAfter);
        if (c.count == 1) { EXPECT_EQ(gdlist_getItem(&l, 0)->time, 12); }
    }
}

// A weak instruction a few metres after a turn is where that turn's link meets the road taken:
// one manoeuvre, told once; what follows takes its distance and time.
TEST(GuideMerge, WeakInstructionsJustAfterAnotherAreMerged)
{
    struct Case {
        const char *what;
        int8_t beforeStyle, beforeGrade; // of the instruction before the weak one
        int32_t beforeLeg;
        int8_t grade; // of the one after it
        uint32_t attr;
        int32_t distance; // from the one before
        int count;        // after merging
        int32_t firstDistance;
        int middleStyle; // of the second instruction left
        int32_t lastDistance;
    };
    const Case cases[] = {
        {"weak turn 19 m after a right turn", GD_STYLE_TURN, 0, 0, 8, 0, 19, 2, 1786, GD_STYLE_ARRIVE, 513},
        {"weak turn 29 m after a roundabout exit", GD_STYLE_LEAVE_ROUNDABOUT, -1, 0, 8, 0, 29, 2, 1786, GD_STYLE_ARRIVE,
         523},
        {"weak turn 30 m after a turn", GD_STYLE_TURN, 0, 0, 8, 0, 30, 3, 1786, GD_STYLE_TURN, 494},
        {"graded turn 19 m after a turn", GD_STYLE_TURN, 0, 0, 3, 0, 19, 3, 1786, GD_STYLE_TURN, 494},
        {"weak turn 19 m after a stop", GD_STYLE_ARRIVE_WAYPOINT, -1, 0, 8, 0, 19, 3, 1786, GD_STYLE_TURN, 494},
        {"weak turn 19 m into the next leg", GD_STYLE_TURN, 0, 1, 8, 0, 19, 3, 1786, GD_STYLE_TURN, 494},
        {"weak turn 19 m after a tunnel's entry", GD_STYLE_ATTRIBUTE, 0, 0, 8, 0, 19, 3, 1786, GD_STYLE_TURN, 494},
        {"weak turn onto a toll road 19 m after a turn", GD_STYLE_TURN, 0, 0, 8, GD_ATTR_TOLL, 19, 3, 1786,
         GD_STYLE_ATTRIBUTE, 494},
        // The weak one before goes into this one, which stays: a left bend into a straight on.
        {"weak turn 29 m after a weak one", GD_STYLE_TURN, 8, 0, 8, 0, 29, 2, 1815, GD_STYLE_ARRIVE, 494},
    };
    static GuideList l;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gdlist_clear(&l);
        GuideInstr before{}, weak{}, last{};
        before.turnStyle = c.beforeStyle;
        before.grade = c.beforeGrade;
        before.direction = 1;
        before.dest = 0;
        before.distance = 1786;
        weak.turnStyle = GD_STYLE_TURN;
        weak.grade = c.grade;
        weak.direction = 1;
        weak.attrChange = c.attr;
        weak.dest = c.beforeLeg;
        weak.distance = c.distance;
        weak.time = 2;
        last.turnStyle = GD_STYLE_ARRIVE;
        last.dest = c.beforeLeg;
        last.distance = 494;
        last.time = 58;
        for (const GuideInstr *in : {&before, &weak, &last}) gdlist_add(&l, in);
        enguide_mergeInstrs(&l);
        ASSERT_EQ(gdlist_getCount(&l), c.count);
        EXPECT_EQ(gdlist_getItem(&l, 0)->turnStyle, c.beforeStyle);
        EXPECT_EQ(gdlist_getItem(&l, 0)->distance, c.firstDistance);
        EXPECT_EQ(gdlist_getItem(&l, 1)->turnStyle, c.middleStyle);
        EXPECT_EQ(gdlist_getItem(&l, c.count - 1)->distance, c.lastDistance);
        int32_t metres = 0, seconds = 0; // nothing of the way lost
        for (int i = 0; i < c.count; ++i)
            metres += gdlist_getItem(&l, i)->distance, seconds += gdlist_getItem(&l, i)->time;
        EXPECT_EQ(metres, 1786 + c.distance + 494);
        EXPECT_EQ(seconds, 60);
    }
}

TEST(GuideOptions, DefaultsAndReplacingTheSet)
{
    enguide_clearAnnounceOptions();
    for (int n : {1, 2, 3}) enguide_setAnnounceOption(n, 1); // what guidance's start leaves
    const int chosen[] = {0, 6, 42};
    enguide_setAnnounceOptions(chosen, 3); // clears the rest, ignores what is not an option
    for (int n = -1; n <= ENGUIDE_OPTIONS; ++n) EXPECT_EQ(enguide_getAnnounceOption(n), n == 0 || n == 6 ? 1 : 0) << n;
}

} // namespace

namespace {

// A one-way roundabout R1 (south) -> R2 (east) -> R3 (north) -> R4 (west) with an arm out at
// every node, entered from the south; and a motorway M0 -> M1 -> M2 with a slip road leaving
// M1 to the right.
class GuideRoundaboutAndMotorway : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
    GuideList list;
    int r[4], ring[4], approach, east, north, west, m1, mainIn, mainOut, slip;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        RingModel g = addRing(m, X0, Y0);
        std::copy(g.r, g.r + 4, r);
        std::copy(g.ring, g.ring + 4, ring);
        approach = g.approach;
        east = g.east;
        north = g.north;
        west = g.west;

        int32_t y = Y0 + 5000;
        int m0 = m.addNode(X0, y);
        m1 = m.addNode(X0 + 1500, y);
        int m2 = m.addNode(X0 + 3000, y), s1 = m.addNode(X0 + 2500, y - 400);
        mainIn = m.addSegment(m0, m1, 0, "", "#A1");
        mainOut = m.addSegment(m1, m2, 0, "", "#A1");
        slip = m.addSegment(m1, s1, 3, "", "");
        m.segments[static_cast<size_t>(mainIn)].form = m.segments[static_cast<size_t>(mainOut)].form = 2;
        m.segments[static_cast<size_t>(slip)].flags = FMT_SEG_SLIP_ROAD;
    }
    void route(std::vector<int> segments)
    {
        std::vector<uint32_t> ids;
        for (int s : segments) ids.push_back(seg(s));
        hand.journey = {};
        hand.setLeg(0, ids, m, segments);
        enguide_buildList(&list, GDLIST_MAX);
    }
};

TEST_F(GuideRoundaboutAndMotorway, RoundaboutEntryAndExitCountThePassedExits)
{
    write();
    struct Case {
        const char *what;
        std::vector<int> route;
        int exitNode, exits;
    };
    const Case cases[] = {
        {"first exit", {approach, ring[0], east}, 1, 0},
        {"second exit", {approach, ring[0], ring[1], north}, 2, 1},
        {"third exit", {approach, ring[0], ring[1], ring[2], west}, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        route(c.route);
        ASSERT_EQ(gdlist_getCount(&list), 3);
        const GuideInstr *enter = gdlist_getItem(&list, 0), *leave = gdlist_getItem(&list, 1);
        EXPECT_EQ(enter->turnStyle, GD_STYLE_ENTER_ROUNDABOUT);
        EXPECT_EQ(enter->node, node(r[0]));
        EXPECT_EQ(leave->turnStyle, GD_STYLE_LEAVE_ROUNDABOUT);
        EXPECT_EQ(leave->node, node(r[c.exitNode]));
        EXPECT_EQ(leave->exitCounter, c.exits);
        EXPECT_EQ(leave->direction, 1); // right-hand traffic
        EXPECT_EQ(gdlist_getItem(&list, 2)->turnStyle, GD_STYLE_ARRIVE);
    }
}

TEST_F(GuideRoundaboutAndMotorway, MotorwayExitKeepAndStraightOn)
{
    struct Case {
        const char *what;
        bool record; // a bifurcation record of kind 4 at M1
        std::vector<int> route;
        int style, direction;
        uint32_t attr; // besides the announced bits
    };
    const Case cases[] = {
        {"exit by the slip road", false, {mainIn, slip}, GD_STYLE_EXIT, 1, GD_ATTR_FROM_MOTORWAY | GD_ATTR_TO_SLIP},
        {"keep right at a recorded bifurcation",
         true,
         {mainIn, slip},
         GD_STYLE_KEEP_SLIP,
         1,
         GD_ATTR_FROM_MOTORWAY | GD_ATTR_TO_SLIP},
        {"keep left on the motorway at it",
         true,
         {mainIn, mainOut},
         GD_STYLE_KEEP,
         -1,
         GD_ATTR_FROM_MOTORWAY | GD_ATTR_TO_MOTORWAY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m.manoeuvres.clear();
        if (c.record) m.manoeuvres.push_back({m1, 4, {mainIn, slip, mainOut}});
        write();
        route(c.route);
        ASSERT_EQ(gdlist_getCount(&list), 2);
        const GuideInstr *in = gdlist_getItem(&list, 0);
        EXPECT_EQ(in->turnStyle, c.style);
        EXPECT_EQ(in->direction, c.direction);
        EXPECT_EQ(in->attrChange, c.attr);
        EXPECT_EQ(in->node, node(m1));
    }
    // Without a record, the motorway straight on needs no instruction.
    m.manoeuvres.clear();
    write();
    route({mainIn, mainOut});
    ASSERT_EQ(gdlist_getCount(&list), 1);
    EXPECT_EQ(gdlist_getItem(&list, 0)->turnStyle, GD_STYLE_ARRIVE);
}

} // namespace

namespace {

// Places on the nodes of the roundabout R1 (south) -> R2 -> R3 -> R4 entered from the south,
// whose exits from there are EAST at R2, NORTH at R3, WEST at R4 and SOUTH back at R1; and a
// ferry from a landing L, with a quay road in from the west and a pier to the north.
class GuidePlacesOnNodes : public GuideRoundaboutAndMotorway {
  protected:
    int landing = 0, quay = 0, ferry = 0, island = 0, unnamedLanding = 0, unnamedFerry = 0, isle = 0, beyond = 0;

    void SetUp() override
    {
        GuideRoundaboutAndMotorway::SetUp();
        int32_t y = Y0 - 5000;
        landing = m.addNode(X0, y);
        quay = m.addSegment(m.addNode(X0 - 800, y), landing, 5, "QUAY");
        ferry = m.addSegment(landing, island = m.addNode(X0 + 1600, y), 5, "LAKE FERRY");
        m.segments[static_cast<size_t>(ferry)].form = 3;
        m.addSegment(landing, m.addNode(X0, y + 600), 5, "PIER");
        // A ferry without a name to an island road and the road beyond it.
        y -= 2000;
        unnamedLanding = m.addNode(X0, y);
        int shore = m.addNode(X0 + 1600, y), inland = m.addNode(X0 + 2400, y);
        unnamedFerry = m.addSegment(unnamedLanding, shore, 5, "");
        m.segments[static_cast<size_t>(unnamedFerry)].form = 3;
        m.addSegment(m.addNode(X0 - 800, y), unnamedLanding, 5, "QUAY");
        isle = m.addSegment(shore, inland, 5, "ISLE ROAD");
        beyond = m.addSegment(inland, m.addNode(X0 + 3200, y), 5, "FAR ROAD");
        m.addSegment(inland, m.addNode(X0 + 2400, y + 600), 5, "SIDE ROAD");
        write();
    }
    // A leg's first or last segment driven from or up to halfway along it.
    struct Leg {
        std::vector<int> segments;
        bool halfStart = false, halfEnd = false;
        int startOn = -1; // the model segment its start was found on, -1 none
    };
    SegmentShape half(int s, bool firstHalf) const
    {
        SegmentShape whole = HandJourney::wholeShape(m, s, false), out{};
        const WorldPoint &a = whole.points[0], &b = whole.points[whole.count - 1];
        WorldPoint mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        out.points[out.count++] = firstHalf ? a : mid;
        out.points[out.count++] = firstHalf ? mid : b;
        return out;
    }
    void legs(const std::vector<Leg> &legs)
    {
        hand.journey = {};
        for (size_t l = 0; l < legs.size(); ++l) {
            const Leg &g = legs[l];
            std::vector<uint32_t> ids;
            for (int s : g.segments) ids.push_back(seg(s));
            hand.setLeg(static_cast<int>(l), ids, m, g.segments);
            RoutePath &path = hand.journey.legs[l].path;
            // A leg of one segment starts where its end shape does.
            if (g.halfStart)
                (g.segments.size() == 1 ? path.endShape : path.startShape) = half(g.segments.front(), false);
            if (g.halfEnd) path.endShape = half(g.segments.back(), true);
            hand.journey.legs[l].start.segment = g.startOn >= 0 ? seg(g.startOn) : 0;
        }
        // The unit's own list, which the turn details read.
        enguide_buildList(enguide_getList(), GDLIST_MAX);
        list = *enguide_getList();
    }
    struct Row {
        int style;
        int node;     // model node index
        bool atStart; // made where the leg starts: no road in, no distance
        int exit;     // the roundabout exit told: exitCounter + 1; 0 not checked
    };
    void expectRows(const std::vector<Row> &want)
    {
        ASSERT_EQ(gdlist_getCount(&list), static_cast<int32_t>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const GuideInstr *in = gdlist_getItem(&list, static_cast<int32_t>(i));
            EXPECT_EQ(in->turnStyle, want[i].style);
            if (want[i].node >= 0) { EXPECT_EQ(in->node, node(want[i].node)); }
            EXPECT_EQ(in->from == 0, want[i].atStart);
            if (want[i].atStart) { EXPECT_EQ(in->distance, 0); }
            if (want[i].exit > 0) { EXPECT_EQ(in->exitCounter + 1, want[i].exit); }
        }
    }
};

TEST_F(GuidePlacesOnNodes, APlaceOnTheRingHoldsTheExitAtOrAfterIt)
{
    struct Case {
        const char *what;
        std::vector<int> route;
        bool halfEnd;
        int exit; // told at the entry: the arrival's exitCounter + 1
    };
    const Case cases[] = {
        {"on R2", {approach, ring[0]}, false, 1},
        {"on R3", {approach, ring[0], ring[1]}, false, 2},
        {"between R3 and R4", {approach, ring[0], ring[1], ring[2]}, true, 3},
        {"between R4 and R1, past the last exit before the way in",
         {approach, ring[0], ring[1], ring[2], ring[3]},
         true,
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        legs({{c.route, false, c.halfEnd}});
        expectRows({{GD_STYLE_ENTER_ROUNDABOUT, r[0], false, 0}, {GD_STYLE_ARRIVE, -1, false, c.exit}});
        // The entry's text reads the exit from the instruction after it.
        TurnDetails t;
        enguide_getTurnDetailsNoName(&t, 0);
        EXPECT_EQ(t.exitCounter + 1, c.exit);
    }
}

TEST_F(GuidePlacesOnNodes, ACarOnTheRingIsToldItsExitCountedFromWhereItStands)
{
    struct Case {
        const char *what;
        std::vector<Leg> legs;
        std::vector<Row> rows;
        const char *exitRoad; // the road the roundabout's row names: the unnamed ring's way out
    };
    const int A = GD_STYLE_ARRIVE, R = GD_STYLE_ENTER_ROUNDABOUT, X = GD_STYLE_LEAVE_ROUNDABOUT;
    const Case cases[] = {
        {"halfway from R2 to R3, out west: NORTH, then WEST",
         {{{ring[1], ring[2], west}, true}},
         {{R, r[2], false, 0}, {X, r[3], false, 2}, {A, -1, false, 0}},
         "WEST"},
        {"halfway from R2 to R3, out north at the first junction",
         {{{ring[1], north}, true}},
         {{R, r[2], false, 0}, {X, r[2], false, 1}, {A, -1, false, 0}},
         "NORTH"},
        {"on R2 come along the ring: its own EAST first",
         {{{ring[1], ring[2], west}, false, false, ring[0]}},
         {{R, r[1], true, 0}, {X, r[3], false, 3}, {A, -1, false, 0}},
         "WEST"},
        {"on R2 come in by EAST: NORTH first",
         {{{ring[1], ring[2], west}, false, false, east}},
         {{R, r[1], true, 0}, {X, r[3], false, 2}, {A, -1, false, 0}},
         "WEST"},
        {"on R2, the road in unknown: counted from R3",
         {{{ring[1], ring[2], west}}},
         {{R, r[2], false, 0}, {X, r[3], false, 2}, {A, -1, false, 0}},
         "WEST"},
        {"after a stop on R2, on round to WEST",
         {{{approach, ring[0]}}, {{ring[1], ring[2], west}}},
         {{R, r[0], false, 0},
          {GD_STYLE_ARRIVE_WAYPOINT, -1, false, 1},
          {R, r[1], true, 0},
          {X, r[3], false, 3},
          {GD_STYLE_ARRIVE_LAST, -1, false, 0}},
         "WEST"},
        {"after a stop on R2, out by its own EAST",
         {{{approach, ring[0]}}, {{east}}},
         {{R, r[0], false, 0},
          {GD_STYLE_ARRIVE_WAYPOINT, -1, false, 1},
          {R, r[1], true, 0},
          {X, r[1], true, 1},
          {GD_STYLE_ARRIVE_LAST, -1, false, 0}},
         "EAST"},
    };
    // An unnamed ring, so the roundabout names the road its exit leads onto.
    for (int i = 0; i < 4; ++i) m.segments[static_cast<size_t>(ring[i])].name1.clear();
    write();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        legs(c.legs);
        expectRows(c.rows);
        // The roundabout told on this leg's ring, not the one entered before a stop.
        for (int i = 0; i < gdlist_getCount(&list); ++i) {
            const GuideInstr *in = gdlist_getItem(&list, i);
            if (in->turnStyle != R || in->dest != static_cast<int>(c.legs.size()) - 1) continue;
            TurnDetails t;
            enguide_getTurnDetails(&t, i);
            EXPECT_EQ(mapgen::fromTextCode(t.roadName, m.encoding), c.exitRoad);
        }
        // Nothing round the ring is told as a turn.
        for (int i = 0; i < gdlist_getCount(&list); ++i) {
            int style = gdlist_getItem(&list, i)->turnStyle;
            EXPECT_NE(style, GD_STYLE_TURN);
            EXPECT_NE(style, GD_STYLE_ROUNDABOUT_JUNCTION);
        }
    }
}

TEST_F(GuidePlacesOnNodes, AFerryBoardedWhereTheLegStartsIsTold)
{
    struct Case {
        const char *what;
        Leg leg;
        bool announced; // option 3
        std::vector<Row> rows;
        const char *road; // the ferry's row names it, or the first road named after it
    };
    const Case cases[] = {
        {"starting on the landing",
         {{ferry}},
         true,
         {{GD_STYLE_ATTRIBUTE, landing, true, 0}, {GD_STYLE_ARRIVE, -1, false, 0}},
         "LAKE FERRY"},
        {"the same, ferries not announced", {{ferry}}, false, {{GD_STYLE_ARRIVE, -1, false, 0}}, ""},
        {"starting halfway across, on board", {{ferry}, true}, true, {{GD_STYLE_ARRIVE, -1, false, 0}}, ""},
        {"coming along the quay",
         {{quay, ferry}},
         true,
         {{GD_STYLE_ATTRIBUTE, landing, false, 0}, {GD_STYLE_ARRIVE, -1, false, 0}},
         "LAKE FERRY"},
        {"starting on the landing of a ferry without a name",
         {{unnamedFerry, isle, beyond}},
         true,
         {{GD_STYLE_ATTRIBUTE, unnamedLanding, true, 0}, {GD_STYLE_ARRIVE, -1, false, 0}},
         "ISLE ROAD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enguide_setAnnounceOption(ENGUIDE_OPT_FERRY, c.announced ? 1 : 0);
        legs({c.leg});
        expectRows(c.rows);
        const GuideInstr *first = gdlist_getItem(&list, 0);
        if (first->turnStyle == GD_STYLE_ATTRIBUTE) {
            EXPECT_EQ(first->attrChange & GD_ATTR_ANNOUNCED, GD_ATTR_FERRY);
            EXPECT_EQ(enguide_isFerrySegment(first->to), 1);
            TurnDetails t;
            enguide_getTurnDetails(&t, 0);
            EXPECT_EQ(mapgen::fromTextCode(t.roadName, m.encoding), c.road);
        }
    }
}

} // namespace

namespace {

// Roads whose kind the driver is told of as the route moves onto them, each case's own 4 km apart
// south of the ring: a street A-B going on at B (a bend of two arms) into the road B-C, and a
// crossing D-E-F with a road E-G to the north. The road driven onto is private (no car may enter
// it at either end), a track (class 7), closed at one end only, or a ferry.
struct RoadKind {
    const char *what;
    uint32_t flags;
    int roadClass, form;
    bool atBend;   // along the street at the bend, else left off the crossing
    int style;     // the first row
    uint32_t told; // its announced attribute changes
};
constexpr uint32_t kPrivate = FMT_SEG_NO_ENTRY_MASK;
const RoadKind kRoadKinds[] = {
    {"on into a private road", kPrivate, 5, 0, true, GD_STYLE_ATTRIBUTE, GD_ATTR_PRIVATE},
    {"left into a private road", kPrivate, 5, 0, false, GD_STYLE_TURN, GD_ATTR_PRIVATE},
    {"on into a private track", kPrivate, 7, 0, true, GD_STYLE_ATTRIBUTE, GD_ATTR_PRIVATE},
    {"on into a track open to all", 0, 7, 0, true, GD_STYLE_ARRIVE, 0},
    {"left into a track open to all", 0, 7, 0, false, GD_STYLE_TURN, 0},
    {"on into a road with no entry at its far end only", 0x8, 5, 0, true, GD_STYLE_ARRIVE, 0},
    {"on onto a ferry", 0, 5, 3, true, GD_STYLE_ATTRIBUTE, GD_ATTR_FERRY},
    {"left onto a ferry", 0, 5, 3, false, GD_STYLE_ATTRIBUTE, GD_ATTR_FERRY},
};

class GuideRoadKinds : public GuideRoundaboutAndMotorway {
  protected:
    struct Laid {
        int street, onward, bend, westArm, northArm, crossing;
    } laid[std::size(kRoadKinds)] = {};

    void SetUp() override
    {
        GuideRoundaboutAndMotorway::SetUp();
        for (size_t k = 0; k < std::size(kRoadKinds); ++k) {
            const RoadKind &c = kRoadKinds[k];
            Laid &l = laid[k];
            int32_t y = Y0 - 9000 - 4000 * static_cast<int32_t>(k);
            l.bend = m.addNode(X0, y);
            l.street = m.addSegment(m.addNode(X0 - 800, y), l.bend, 5, "MILL LANE");
            l.onward = m.addSegment(l.bend, m.addNode(X0 + 800, y), c.roadClass, "BEYOND");
            y -= 2000;
            l.crossing = m.addNode(X0, y);
            l.westArm = m.addSegment(m.addNode(X0 - 800, y), l.crossing, 5, "WEST STREET");
            m.addSegment(l.crossing, m.addNode(X0 + 800, y), 5, "EAST STREET");
            l.northArm = m.addSegment(l.crossing, m.addNode(X0, y + 800), c.roadClass, "NORTH WAY");
            for (int s : {l.onward, l.northArm}) {
                m.segments[static_cast<size_t>(s)].flags = c.flags;
                m.segments[static_cast<size_t>(s)].form = static_cast<uint8_t>(c.form);
            }
        }
        write();
    }
};

TEST_F(GuideRoadKinds, TheMoveOntoAPrivateRoadOrAFerryIsTold)
{
    for (size_t k = 0; k < std::size(kRoadKinds); ++k) {
        const RoadKind &c = kRoadKinds[k];
        const Laid &l = laid[k];
        SCOPED_TRACE(c.what);
        const int options[] = {ENGUIDE_OPT_NAME_CHANGE, ENGUIDE_OPT_MOTORWAY, ENGUIDE_OPT_FERRY, ENGUIDE_OPT_PRIVATE};
        enguide_setAnnounceOptions(options, 4);
        const std::vector<int> way = c.atBend ? std::vector<int>{l.street, l.onward} : std::vector<int>{l.westArm, l.northArm};
        route(way);
        ASSERT_GE(gdlist_getCount(&list), 1);
        const GuideInstr *first = gdlist_getItem(&list, 0);
        EXPECT_EQ(first->turnStyle, c.style);
        EXPECT_EQ(first->attrChange & GD_ATTR_ANNOUNCED, c.told);
        if (c.style != GD_STYLE_ARRIVE) { EXPECT_EQ(first->node, node(c.atBend ? l.bend : l.crossing)); }
        if (c.style == GD_STYLE_TURN) { EXPECT_EQ(first->direction, -1); }
        // Without its option the private road goes untold.
        enguide_setAnnounceOption(ENGUIDE_OPT_PRIVATE, 0);
        route(way);
        EXPECT_EQ(gdlist_getItem(&list, 0)->attrChange & GD_ATTR_PRIVATE, 0u);
    }
}

// What guidance's start leaves: the private road told as the ferry is.
TEST(GuideOptions, GuidanceStartsTellingFerriesAndPrivateRoads)
{
    enguide_clearAnnounceOptions();
    enguide_init();
    for (int n = 0; n < ENGUIDE_OPTIONS; ++n) EXPECT_EQ(enguide_getAnnounceOption(n), n >= 1 && n <= 4 ? 1 : 0) << n;
}

} // namespace

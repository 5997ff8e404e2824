// Guidance queries over a list built on a small written map and a lock from held fixes: the
// next instruction and the distance and time to it and beyond, stale answers after a
// recalculation, turn details while a U-turn is due, the road name followed past unnamed
// segments, approach headings and the distance from the route.
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include "engine/general/gelookup.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gdturndetails.h"
#include "engine/language/latxt.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"

#include <cmath>
#include <iterator>
#include <string>

namespace {

// MAIN east A - B - C; at B left onto two unnamed blocks north (B - N1 - N2), then HIGH (#B7)
// to N3. A side road SIDE runs east from N1, and LOOSE lies 40 m south of MAIN, on no route.
class GuideQueries : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    struct StoredName {
        const char *name, *number, *shown;
    };
    static constexpr StoredName kStoredNames[] = {
        {"TURBIE$ROUTE DE LA", "#D2564", "D2564/ROUTE DE LA TURBIE"},
        {"COSTA$AVENUE DE LA", "", "AVENUE DE LA COSTA"},
        {"OSTENDE$AVENUE D'$", "#M6", "M6/AVENUE D'OSTENDE"},
        {"GRACE$BOULEVARD, MONACO", "D50", "BOULEVARD GRACE, MONACO"},
        {"", "#A8", "A8"},
    };
    HandJourney hand;
    int a, b, n1, n2, n3, ab, bn1, n1n2, n2n3, side, loose;
    int named[std::size(kStoredNames)];

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        a = m.addNode(X0, Y0);
        b = m.addNode(X0 + 800, Y0);
        n1 = m.addNode(X0 + 800, Y0 + 600);
        n2 = m.addNode(X0 + 800, Y0 + 1200);
        n3 = m.addNode(X0 + 800, Y0 + 1800);
        ab = m.addSegment(a, b, 5, "MAIN");
        bn1 = m.addSegment(b, n1, 5);
        n1n2 = m.addSegment(n1, n2, 5);
        n2n3 = m.addSegment(n2, n3, 5, "HIGH", "#B7");
        side = m.addSegment(n1, m.addNode(X0 + 1600, Y0 + 600), 5, "SIDE");
        m.addSegment(b, m.addNode(X0 + 1600, Y0), 5, "MAIN");
        loose = m.addSegment(m.addNode(X0, Y0 - 36), m.addNode(X0 + 600, Y0 - 36), 5, "LOOSE");
        // Far off the route: names with their generic words behind '$', with and without a number.
        for (size_t i = 0; i < std::size(kStoredNames); i++) {
            int32_t y = Y0 - 5000 - static_cast<int32_t>(i) * 400;
            named[i] = m.addSegment(m.addNode(X0, y), m.addNode(X0 + 600, y), 5, kStoredNames[i].name,
                                    kStoredNames[i].number);
        }
        write();
        std::vector<int> route = {ab, bn1, n1n2, n2n3};
        std::vector<uint32_t> ids;
        for (int s : route) ids.push_back(seg(s));
        hand.setLeg(0, ids, m, route);
        ASSERT_EQ(enguide_rebuild(), 1);
        gpparse_reset();
        gpparse_setSource(GPS_SOURCE_HELD);
        maplock_init();
        enguide_setUTurnDue(0);
    }
    void fix(int32_t x, int32_t y, uint8_t heading, int32_t time, int32_t mps = 10)
    {
        gpparse_setLongitude(x);
        gpparse_setLatitude(y);
        gpparse_setCourse(heading);
        gpparse_setSpeedKnots(mps * 19438);
        gpparse_setTimeOfDay(time);
        maplock_update();
    }
    static int32_t eastMetres(int32_t units) { return units * gelookup_cosLatitude(gelookup_latitudeBand(Y0)) / 4096; }
};

TEST_F(GuideQueries, TheListAndItsGettersWithIndexesOutOfRange)
{
    ASSERT_EQ(enguide_getInstrCount(), 2); // the left turn at B, the arrival at N3
    EXPECT_EQ(enguide_getInstrNode(0), node(b));
    EXPECT_EQ(enguide_isInstrLeft(0), 1);
    EXPECT_EQ(enguide_isInstrRight(0), 0);
    EXPECT_EQ(enguide_getInstrTurnStyle(1), GD_STYLE_ARRIVE);
    EXPECT_EQ(enguide_getFirstInstrOfLeg(0), 0);
    EXPECT_EQ(enguide_getLastInstrOfLeg(0), 1);
    EXPECT_EQ(enguide_getFirstInstrOfLeg(1), -1);
    for (int n : {-1, 2, 600}) {
        EXPECT_EQ(enguide_getInstrDistance(n), 0);
        EXPECT_EQ(enguide_getInstrNode(n), 0u);
        EXPECT_EQ(enguide_getInstrTurnStyle(n), -1);
        EXPECT_EQ(enguide_isInstrLeft(n), 0);
        WorldPoint p{1, 1};
        EXPECT_EQ(enguide_getInstrPosition(n, &p), 0);
    }
    struct Case {
        int8_t style, grade, direction;
        int sharpness;
    };
    const Case cases[] = {{-1, 5, 1, 0}, {0, 4, 1, 3}, {0, 5, 1, 3}, {0, 1, 1, 1}, {0, 7, 1, 1},
                          {0, 8, 1, 1},  {0, 8, 0, 0}, {0, 6, 1, 0}, {0, 0, 1, 2}, {0, 3, -1, 2}};
    GuideInstr &first = enguide_getList()->items[0];
    GuideInstr saved = first;
    for (const Case &c : cases) {
        first.turnStyle = c.style;
        first.grade = c.grade;
        first.direction = c.direction;
        EXPECT_EQ(enguide_getInstrSharpness(0), c.sharpness) << int(c.style) << " " << int(c.grade);
    }
    first = saved;
}

TEST_F(GuideQueries, DistanceAndTimeAheadAndStaleAfterARecalculation)
{
    fix(X0 + 200, Y0 + 2, 64, 36000000);
    ASSERT_EQ(maplock_isOnRoute(), 1);
    EXPECT_EQ(enguide_getNextInstrIndex(), 0);
    int32_t toB = enguide_getDistanceToInstr(-1);
    EXPECT_NEAR(toB, eastMetres(600), 2);
    EXPECT_EQ(enguide_getDistanceToInstr(0), toB);
    int32_t toBSeconds = (toB * 36 + 125) / 250 + 6; // class 5 at 25 km/h, 6 s for the left turn at B
    EXPECT_EQ(enguide_getTimeToInstr(0), toBSeconds);
    // Two places ahead: the arrival's own distance is added.
    EXPECT_EQ(enguide_getDistanceToInstr(1), toB + enguide_getInstrDistance(1));
    EXPECT_EQ(enguide_getTimeToInstr(1), toBSeconds + enguide_getInstrTime(1));

    path_assignId(&hand.journey.legs[0].path);
    EXPECT_EQ(enguide_getDistanceToInstr(1), 0);
    EXPECT_EQ(enguide_getNextInstrIndex(), -1);
    fix(X0 + 220, Y0 + 2, 64, 36001000);
    EXPECT_NEAR(enguide_getDistanceToInstr(0), eastMetres(580), 2);

    // Past the turn, on the unnamed blocks: the arrival is next.
    fix(X0 + 803, Y0 + 700, 0, 36030000);
    EXPECT_EQ(enguide_getNextInstrIndex(), 1);
}

// Start and destination inside one segment: its end shape runs from the start, not from a node,
// so what lies past the destination is measured from there to the node ahead.
TEST_F(GuideQueries, DistanceToADestinationOnTheStartSegment)
{
    struct Case {
        int32_t start, end, at; // units east of A along MAIN
        uint8_t heading;
    };
    const Case cases[] = {{200, 600, 300, 64}, {600, 200, 500, 192}, {50, 750, 100, 64}, {700, 100, 650, 192}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        bool west = c.end < c.start;
        hand.setLeg(0, {seg(ab)}, m, {ab}, false, west);
        RoutePath &path = hand.journey.legs[0].path;
        path.startShape = {};
        path.startShape.reversed = west ? 0 : 1; // left as a search before may have left it
        path.endShape.count = 2;
        path.endShape.points[0] = {X0 + c.start, Y0};
        path.endShape.points[1] = {X0 + c.end, Y0};
        ASSERT_EQ(enguide_rebuild(), 1);
        ASSERT_EQ(enguide_getInstrCount(), 1);
        EXPECT_EQ(enguide_getInstrNode(0), node(west ? a : b)) << "the arrival's node is the one ahead";
        maplock_init();
        fix(X0 + c.at, Y0 + 2, c.heading, 36000000);
        ASSERT_EQ(maplock_isOnRoute(), 1);
        EXPECT_NEAR(enguide_getDistanceToInstr(0), eastMetres(std::abs(c.end - c.at)), 5); // two ways of measuring
    }
}

// The route planned from where the car stands starts 200 units east of A: standing there the
// remaining route is the list's own, whichever way the car faces; farther on, a car facing back
// along the route (standing, or with its U-turn due) has the metres to B ahead of it, not to A.
TEST_F(GuideQueries, RemainingRouteCountsTowardTheRoutesWayOut)
{
    RoutePath &path = hand.journey.legs[0].path;
    path.startShape.count = 2;
    path.startShape.points[0] = {X0 + 200, Y0};
    path.startShape.points[1] = {X0 + 800, Y0};
    ASSERT_EQ(enguide_rebuild(), 1);
    const int last = enguide_getInstrCount() - 1;
    int32_t listMetres = 0, listSeconds = 0;
    for (int n = 0; n <= last; ++n) {
        listMetres += enguide_getInstrDistance(n);
        listSeconds += enguide_getInstrTime(n);
    }
    struct Case {
        const char *what;
        int32_t at; // units east of A
        uint8_t heading;
        int32_t mps;
        int uturn;
        int32_t toB; // units to B, or 0: the list's whole route
    };
    const Case cases[] = {
        {"standing at the start, facing the route", 200, 64, 0, 0, 0},
        {"standing at the start, facing away", 200, 192, 0, 0, 0},
        {"a metre or two into the start, as the two planes round it", 202, 64, 0, 0, 0},
        {"standing farther on, facing away", 500, 192, 0, 0, 300},
        {"driving away from B with a U-turn due", 300, 192, 10, 1, 500},
        {"driving on toward B", 300, 64, 10, 0, 500},
    };
    int32_t time = 36000000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        maplock_init();
        enguide_setUTurnDue(0);
        fix(X0 + c.at, Y0 + 2, c.heading, time += 1000, c.mps);
        ASSERT_EQ(maplock_isOnRoute(), 1);
        enguide_setUTurnDue(c.uturn);
        if (c.toB == 0) {
            EXPECT_EQ(enguide_getDistanceToInstr(last), listMetres);
            EXPECT_EQ(enguide_getTimeToInstr(last), listSeconds);
        } else {
            EXPECT_NEAR(enguide_getDistanceToInstr(last), eastMetres(c.toB) + enguide_getInstrDistance(last), 3);
        }
    }
    enguide_setUTurnDue(0);
}

TEST_F(GuideQueries, TurnDetailsFollowUnnamedRoadsAndDescribeADueUTurn)
{
    TurnDetails t;
    enguide_getTurnDetails(&t, 0);
    EXPECT_EQ(t.turnStyle, GD_STYLE_TURN);
    EXPECT_EQ(t.direction, -1);
    EXPECT_EQ(t.leg, 0);
    // The turn is onto unnamed blocks: the first named road after them, number first.
    EXPECT_EQ(mapgen::fromTextCode(t.roadName, m.encoding), "B7/HIGH");
    // The instruction text is built from the very record guidance filled.
    char line[LA_TURNTEXT_SIZE];
    laTxtUK_buildTurnText(line, &t);
    EXPECT_NE(std::string(line).find("LEFT"), std::string::npos) << line;
    enguide_getTurnDetailsNoName(&t, 0);
    EXPECT_STREQ(t.roadName, "");
    EXPECT_EQ(t.turnStyle, GD_STYLE_TURN);

    char text[8];
    EXPECT_EQ(enguide_getInstrRoadName(text, 4, seg(n2n3), -1, 0), 4); // cut to the length given
    enguide_setUTurnDue(1);
    for (int n : {-3, 0, 1, 77}) {
        enguide_getTurnDetails(&t, n);
        EXPECT_EQ(t.turnStyle, GD_STYLE_UTURN) << n;
        EXPECT_EQ(enguide_getInstrTurnStyle(n), GD_STYLE_UTURN) << n;
    }
    enguide_setUTurnDue(0);
}

// The instruction texts show each name as the driver reads it: the number first, then the name
// with its generic word back in front; formatting the joined text put the number inside the name.
TEST_F(GuideQueries, RoadNamesOfInstructionsAreShownInTheirDisplayForm)
{
    for (size_t i = 0; i < std::size(kStoredNames); i++) {
        char text[ENGUIDE_NAME_SIZE] = {};
        enguide_getInstrRoadName(text, ENGUIDE_NAME_SIZE - 1, seg(named[i]), -1, 0);
        EXPECT_EQ(mapgen::fromTextCode(text, m.encoding), kStoredNames[i].shown) << kStoredNames[i].name;
    }
}

TEST_F(GuideQueries, ApproachAndEndHeadings)
{
    EXPECT_NEAR(enguide_getInstrApproachHeading(0), 64, 1); // MAIN arrives at B heading east
    EXPECT_NEAR(enguide_getInstrApproachHeading(1), 0, 1);  // the end shape runs north
    WorldPoint same[3] = {{X0, Y0}, {X0, Y0}, {X0, Y0}};
    int heading = -1;
    EXPECT_EQ(enguide_getEndHeading(same, 3, &heading), 0);
    WorldPoint tail[3] = {{X0, Y0}, {X0 + 100, Y0}, {X0 + 100, Y0}}; // a repeated last point
    EXPECT_EQ(enguide_getEndHeading(tail, 3, &heading), 1);
    EXPECT_EQ(heading, 64);
    // An end shape of equal points: the approach falls back to the node's road.
    SegmentShape &end = hand.journey.legs[0].path.endShape;
    for (uint32_t i = 0; i < end.count; ++i) end.points[i] = end.points[0];
    EXPECT_NEAR(enguide_getInstrApproachHeading(1), 0, 1);
}

// Brute force over the route's polyline in metres beside the query.
TEST_F(GuideQueries, DistanceFromTheRouteAgreesWithBruteForce)
{
    fix(X0 + 300, Y0 - 36, 64, 36000000); // on LOOSE, 40 m south of MAIN
    ASSERT_EQ(maplock_isLocked(), 1);
    ASSERT_EQ(maplock_getSegment(), seg(loose));
    ASSERT_EQ(maplock_isOnRoute(), 0);
    WorldPoint at = maplock_getPosition();
    double kx = gelookup_cosLatitude(gelookup_latitudeBand(Y0)) / 4096.0, ky = gelookup_cosLatitude(0) / 4096.0;
    const int polyline[][2] = {{X0, Y0}, {X0 + 800, Y0}, {X0 + 800, Y0 + 1800}};
    double best = 1e9;
    for (int k = 0; k < 2; ++k) {
        double ax = (polyline[k][0] - at.x) * kx, ay = (polyline[k][1] - at.y) * ky;
        double bx = (polyline[k + 1][0] - at.x) * kx, by = (polyline[k + 1][1] - at.y) * ky;
        double dx = bx - ax, dy = by - ay, t = -(ax * dx + ay * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    EXPECT_NEAR(enguide_getDistanceFromRoute(), best, 2);
    fix(X0 + 300, Y0 + 2, 64, 36020000);
    EXPECT_EQ(enguide_getDistanceFromRoute(), 0); // on route
    enjourney_set(nullptr);
    EXPECT_EQ(enguide_getDistanceFromRoute(), -1);
}

// The road an instruction names, along routes whose first metres carry no name or only a number:
// each case its own leg over a chain of four segments after MAIN, with instructions laid by hand.
class GuideRoadsAhead : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    struct Road {
        const char *name, *number;
    };
    struct Instr {
        int8_t style;
        int pathIndex;
        const char *shown; // the road name its turn details carry
    };
    struct Case {
        const char *what;
        Road chain[4];
        Instr instrs[3]; // style -1 ends the list; the leg's arrival follows
    };
    HandJourney hand;
};

TEST_F(GuideRoadsAhead, InstructionsNameTheRoadTheDriverIsSentOnto)
{
    const Road unnamed{"", ""}, m37{"", "#M37"}, turbie{"TURBIE$ROUTE DE LA", "#M37"};
    const Road tunnel{"RAINIER III$TUNNEL", ""}, ring{"CANTON$ROND-POINT", ""};
    const Case cases[] = {
        {"a numbered link onto the named road of its number",
         {m37, m37, turbie, turbie},
         {{GD_STYLE_TURN, 0, "M37/ROUTE DE LA TURBIE"}, {-1, 0, ""}}},
        {"a numbered link onto another road's name",
         {m37, m37, {"TURBIE$ROUTE DE LA", "#D37"}, turbie},
         {{GD_STYLE_TURN, 0, "M37"}, {-1, 0, ""}}},
        {"the named road only after the next instruction",
         {m37, m37, turbie, turbie},
         {{GD_STYLE_TURN, 0, "M37"}, {GD_STYLE_TURN, 2, "M37/ROUTE DE LA TURBIE"}, {-1, 0, ""}}},
        {"a named road keeps its own name",
         {{"COSTA$AVENUE DE LA", ""}, turbie, turbie, turbie},
         {{GD_STYLE_TURN, 0, "AVENUE DE LA COSTA"}, {-1, 0, ""}}},
        {"an unnamed ring and an unnamed exit before the tunnel",
         {unnamed, unnamed, unnamed, tunnel},
         {{GD_STYLE_ENTER_ROUNDABOUT, 0, "TUNNEL RAINIER III"},
          {GD_STYLE_LEAVE_ROUNDABOUT, 2, "TUNNEL RAINIER III"},
          {-1, 0, ""}}},
        {"an unnamed ring and a named exit",
         {unnamed, unnamed, tunnel, tunnel},
         {{GD_STYLE_ENTER_ROUNDABOUT, 0, "TUNNEL RAINIER III"},
          {GD_STYLE_LEAVE_ROUNDABOUT, 2, "TUNNEL RAINIER III"},
          {-1, 0, ""}}},
        {"a named ring", {ring, ring, unnamed, tunnel},
         {{GD_STYLE_ENTER_ROUNDABOUT, 0, "ROND-POINT CANTON"},
          {GD_STYLE_LEAVE_ROUNDABOUT, 2, "TUNNEL RAINIER III"},
          {-1, 0, ""}}},
        {"no name anywhere", {unnamed, unnamed, unnamed, unnamed},
         {{GD_STYLE_ENTER_ROUNDABOUT, 0, ""}, {GD_STYLE_LEAVE_ROUNDABOUT, 2, ""}, {-1, 0, ""}}},
    };
    m.places.push_back({});
    std::vector<std::vector<int>> chains;
    for (size_t c = 0; c < std::size(cases); ++c) {
        int32_t y = Y0 + static_cast<int32_t>(c) * 2000;
        std::vector<int> chain{m.addSegment(m.addNode(X0, y), m.addNode(X0 + 600, y), 5, "MAIN")};
        for (int k = 0; k < 4; ++k)
            chain.push_back(m.addSegment(m.segments[static_cast<size_t>(chain.back())].end2,
                                         m.addNode(X0 + 600, y + 300 * (k + 1)), 5, cases[c].chain[k].name,
                                         cases[c].chain[k].number));
        chains.push_back(chain);
    }
    write();
    GuideList *list = enguide_getList();
    gdlist_clear(list);
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::vector<uint32_t> ids;
        for (int s : chains[c]) ids.push_back(seg(s));
        hand.setLeg(static_cast<int>(c), ids, m, chains[c]);
        for (const Instr &i : cases[c].instrs) {
            GuideInstr in{};
            in.turnStyle = i.style < 0 ? static_cast<int8_t>(GD_STYLE_ARRIVE_WAYPOINT) : i.style;
            in.pathIndex = static_cast<uint16_t>(i.style < 0 ? 4 : i.pathIndex);
            in.from = ids[in.pathIndex];
            in.to = i.style < 0 ? 0 : ids[in.pathIndex + 1u];
            in.dest = static_cast<int32_t>(c);
            gdlist_add(list, &in);
            if (i.style < 0) break;
        }
    }
    int n = 0;
    for (const Case &c : cases) {
        for (const Instr &i : c.instrs) {
            TurnDetails t;
            enguide_getTurnDetails(&t, n++);
            if (i.style < 0) break;
            EXPECT_EQ(mapgen::fromTextCode(t.roadName, m.encoding), i.shown) << c.what << ", instruction at " << i.pathIndex;
        }
    }
}

} // namespace

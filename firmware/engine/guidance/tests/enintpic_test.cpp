// The junction picture: arms spread apart, a crossroads seen from its approach (or, told where a
// leg starts, from the road the car came by), the following junction drawn only when close, a roundabout pictured from
// its exit instruction and from where the car comes onto it, and a ring that does not close drawn as an ordinary
// junction.
#include "mainstreet.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/enintpic.h"

#include <vector>

namespace {

TEST(JunctionPicture, ArmsCloserThanTheSeparationArePushedApart)
{
    struct Case {
        std::vector<uint8_t> in, out;
    };
    const Case cases[] = {
        {{100, 103}, {95, 108}}, // 3 apart become 13: one step each way a pass
        {{2}, {12}},             // off the approach at 0
        {{250}, {244}},          // and off it again at 256
        {{64, 128, 192}, {64, 128, 192}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> a = c.in;
        enintpic_spreadArms(a.data(), static_cast<int>(a.size()), 12);
        EXPECT_EQ(a, c.out);
    }
    std::vector<uint8_t> many(30, 128); // 30 arms leave 8 a gap: the limit shrinks with them
    enintpic_spreadArms(many.data(), 30, 12);
    for (size_t i = 1; i < many.size(); ++i) EXPECT_GE(many[i] - many[i - 1], 8);
}

class Picture : public MainStreetMap {
  protected:
    GuideList *list() { return enguide_getList(); }
    void add(uint32_t nodeAt, uint32_t from, uint32_t to, int style, int32_t distance)
    {
        GuideInstr in{};
        in.node = nodeAt;
        in.from = from;
        in.to = to;
        in.turnStyle = static_cast<int8_t>(style);
        in.distance = distance;
        gdlist_add(list(), &in);
    }
    // C seen from the west: CROSS north at 64, MAIN on at 128, CROSS south at 192.
    static void expectCFromTheWest(int exitArm)
    {
        ASSERT_EQ(enintpic_getArmCount(0), 3);
        EXPECT_NEAR(enintpic_getArmAngle(0, 0), 64, 1);
        EXPECT_NEAR(enintpic_getArmAngle(1, 0), 128, 1);
        EXPECT_NEAR(enintpic_getArmAngle(2, 0), 192, 1);
        EXPECT_EQ(enintpic_getExitArm(0), exitArm);
    }
};

TEST_F(Picture, CrossroadsAndTheFollowingJunction)
{
    gdlist_clear(list());
    add(node(c), seg(bc), seg(cd), GD_STYLE_TURN, 300);
    add(node(d), seg(cd), 0, GD_STYLE_ARRIVE, 572);
    enintpic_build(0);
    expectCFromTheWest(1);
    EXPECT_EQ(enintpic_getJunctionCount(), 1); // the next one is 572 m on
    EXPECT_EQ(enintpic_getTrafficSide(), 1);
    EXPECT_EQ(enintpic_getArmAngle(3, 0), 0);
    EXPECT_EQ(enintpic_getArmCount(2), 0);

    // B then C 80 m later: both are drawn.
    gdlist_clear(list());
    add(node(b), seg(ab), seg(bc), GD_STYLE_TURN, 300);
    add(node(c), seg(bc), seg(cn), GD_STYLE_TURN, 80);
    enintpic_build(0);
    EXPECT_EQ(enintpic_getJunctionCount(), 2);
    EXPECT_EQ(enintpic_getArmCount(0), 2);
    EXPECT_EQ(enintpic_getArmCount(1), 3);
    EXPECT_EQ(enintpic_getExitArm(1), 0); // north, the first arm clockwise from the approach
}

// A leg that starts on C, where the car came along MAIN from the west (after a stop, or standing
// there), is told its turn north with no road in: it is pictured from MAIN as a turn at C would be.
TEST_F(Picture, ATurnToldWhereTheLegStartsIsSeenFromTheRoadTheCarCameBy)
{
    leg(0, {bc});
    leg(1, {cn});
    gdlist_clear(list());
    add(node(c), seg(bc), 0, GD_STYLE_ARRIVE_WAYPOINT, 300);
    add(node(c), 0, seg(cn), GD_STYLE_TURN, 0);
    gdlist_getItem(list(), 1)->dest = 1;
    add(node(n2), seg(cn), 0, GD_STYLE_ARRIVE_LAST, 600);
    gdlist_getItem(list(), 2)->dest = 1;
    enintpic_build(1);
    expectCFromTheWest(0);
}

// Two segments leave J northward side by side (one arm angle) and a third east: the exit is
// the arm the route takes, not the first arm at its angle.
TEST_F(Picture, TwoArmsAtOneAngleMarkTheOneTaken)
{
    int j = m.addNode(X0 + 4000, Y0), w = m.addNode(X0 + 3200, Y0), n = m.addNode(X0 + 4000, Y0 + 600),
        e = m.addNode(X0 + 4800, Y0);
    int wj = m.addSegment(w, j, 5, "WEST"), p1 = m.addSegment(j, n, 5, "TWIN"), p2 = m.addSegment(j, n, 5, "TWIN"),
        je = m.addSegment(j, e, 5, "EAST");
    write();
    int seen[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        gdlist_clear(list());
        add(node(j), seg(wj), seg(k == 0 ? p1 : p2), GD_STYLE_TURN, 300);
        add(node(n), seg(k == 0 ? p1 : p2), 0, GD_STYLE_ARRIVE, 572);
        enintpic_build(0);
        ASSERT_EQ(enintpic_getArmCount(0), 3);
        seen[k] = enintpic_getExitArm(0);
        EXPECT_LT(enintpic_getArmAngle(seen[k], 0), 128); // a northward arm, left of straight on
    }
    EXPECT_NE(seen[0], seen[1]);
    gdlist_clear(list());
    add(node(j), seg(wj), seg(je), GD_STYLE_TURN, 300);
    add(node(e), seg(je), 0, GD_STYLE_ARRIVE, 572);
    enintpic_build(0);
    EXPECT_EQ(enintpic_getExitArm(0), 2);
}

class RingPicture : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
};

// Entered from the south and left northward at the second exit: the exit instruction pictures
// the ring from its entry; arms west, north, east at about 64, 128, 192 from the approach.
TEST_F(RingPicture, ARoundaboutIsPicturedFromItsExitInstruction)
{
    m.places.push_back({});
    RingModel g = addRing(m, X0, Y0);
    write();
    std::vector<int> route = {g.approach, g.ring[0], g.ring[1], g.north};
    std::vector<uint32_t> ids;
    for (int s : route) ids.push_back(seg(s));
    hand.setLeg(0, ids, m, route);
    ASSERT_EQ(enguide_rebuild(), 1);
    ASSERT_EQ(gdlist_getItem(enguide_getList(), 1)->turnStyle, GD_STYLE_LEAVE_ROUNDABOUT);
    EXPECT_EQ(enintpic_buildRoundabout(0, 0), 0);
    enintpic_build(1);
    EXPECT_EQ(enintpic_getFlag(0), 1);
    EXPECT_EQ(enintpic_getJunctionCount(), 1);
    ASSERT_EQ(enintpic_getArmCount(0), 3);
    EXPECT_NEAR(enintpic_getArmAngle(0, 0), 64, 2);
    EXPECT_NEAR(enintpic_getArmAngle(1, 0), 128, 2);
    EXPECT_NEAR(enintpic_getArmAngle(2, 0), 192, 2);
    EXPECT_EQ(enintpic_getExitArm(0), 1);
}

// The ring as the driver meets it: entered from the south to a place between R2 and R3, the
// place's exit is NORTH (the arm at R3); starting halfway from R4 to R1, R1's SOUTH is the
// first exit ahead, the approach halfway along R4 - R1 (about 151 from north, clockwise).
TEST_F(RingPicture, ARingIsPicturedFromWhereTheCarComesOntoIt)
{
    m.places.push_back({});
    RingModel g = addRing(m, X0, Y0);
    write();
    struct Case {
        const char *what;
        std::vector<int> route;
        bool startHalfway, endHalfway;
        std::vector<int> angles;
        int exit;
    };
    const Case cases[] = {
        {"entered from the south to a place on the ring",
         {g.approach, g.ring[0], g.ring[1]},
         false,
         true,
         {64, 128, 192},
         1},
        {"starting on the ring before R1, out north",
         {g.ring[3], g.ring[0], g.ring[1], g.north},
         true,
         false,
         {41, 105, 169, 233},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> ids;
        for (int s : c.route) ids.push_back(seg(s));
        hand.journey = {};
        hand.setLeg(0, ids, m, c.route);
        RoutePath &path = hand.journey.legs[0].path;
        auto halfway = [](const SegmentShape &s) {
            return WorldPoint{(s.points[0].x + s.points[s.count - 1].x) / 2,
                              (s.points[0].y + s.points[s.count - 1].y) / 2};
        };
        if (c.startHalfway) path.startShape.points[0] = halfway(path.startShape);
        if (c.endHalfway) path.endShape.points[path.endShape.count - 1] = halfway(path.endShape);
        ASSERT_EQ(enguide_rebuild(), 1);
        ASSERT_EQ(gdlist_getItem(enguide_getList(), 0)->turnStyle, GD_STYLE_ENTER_ROUNDABOUT);
        enintpic_build(0);
        EXPECT_EQ(enintpic_getFlag(0), 1);
        ASSERT_EQ(enintpic_getArmCount(0), static_cast<int>(c.angles.size()));
        for (size_t i = 0; i < c.angles.size(); ++i)
            EXPECT_NEAR(enintpic_getArmAngle(static_cast<int>(i), 0), c.angles[i], 3) << i;
        EXPECT_EQ(enintpic_getExitArm(0), c.exit);
    }
}

// Three ring segments that never come back: an ordinary junction at the entry.
TEST_F(RingPicture, ARingThatDoesNotCloseIsAnOrdinaryJunction)
{
    m.places.push_back({});
    int in = m.addNode(X0, Y0 - 900), e = m.addNode(X0, Y0 - 300), p = m.addNode(X0 + 300, Y0),
        q = m.addNode(X0, Y0 + 300), r = m.addNode(X0 - 300, Y0);
    int approach = m.addSegment(in, e, 5, "SOUTH");
    int ring1 = m.addSegment(e, p, 5, "RING"), ring2 = m.addSegment(p, q, 5, "RING"),
        ring3 = m.addSegment(q, r, 5, "RING");
    for (int s : {ring1, ring2, ring3}) m.segments[static_cast<size_t>(s)].flags = FMT_SEG_ROUNDABOUT | 2;
    int side = m.addSegment(e, m.addNode(X0 + 600, Y0 - 300), 5, "SIDE");
    (void)side;
    write();
    GuideInstr entry{};
    entry.node = node(e);
    entry.from = seg(approach);
    entry.to = seg(ring1);
    entry.turnStyle = GD_STYLE_ENTER_ROUNDABOUT;
    gdlist_clear(enguide_getList());
    gdlist_add(enguide_getList(), &entry);
    EXPECT_EQ(enintpic_buildRoundabout(0, 0), 3);
    enintpic_build(0);
    EXPECT_EQ(enintpic_getFlag(0), 0);
    EXPECT_EQ(enintpic_getArmCount(0), 2); // the ring's first segment and SIDE
}

} // namespace

// The next turn and the distance to it with the car on a junction node and a few metres either
// side: a plain junction driven straight over, the node of a turn, the nodes of a large
// roundabout and of a small one whose ring pieces are shorter than a second's drive. The lock
// comes from fixes of a car driving up to the place, as map matching makes it.
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"
#include "mainstreet.h"

#include "engine/general/gelookup.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gdlist.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"

#include <cmath>
#include <vector>

namespace {

class GuideAtNodes : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    struct Route {
        std::vector<int> segments, nodes; // in travel order, the nodes from the first segment's start
    };
    HandJourney hand;
    Route town, ring, small;
    std::vector<double> at; // metres along the route of each of its nodes
    std::vector<mapgen::Point> line;
    int32_t time = 36000000;

    double kx() const { return gelookup_cosLatitude(gelookup_latitudeBand(Y0)) / 4096.0; }
    double ky() const { return gelookup_cosLatitude(0) / 4096.0; }
    int32_t unitsEast(double metres) const { return static_cast<int32_t>(std::lround(metres / kx())); }
    int32_t unitsNorth(double metres) const { return static_cast<int32_t>(std::lround(metres / ky())); }

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        // MAIN east A - B - C with NORTH leaving B; CROSS crosses C; the route turns left at C.
        int a = m.addNode(X0, Y0), b = m.addNode(X0 + 800, Y0), c = m.addNode(X0 + 1600, Y0);
        int n2 = m.addNode(X0 + 1600, Y0 + 600);
        int ab = m.addSegment(a, b, 5, "MAIN"), bc = m.addSegment(b, c, 5, "MAIN");
        m.addSegment(c, m.addNode(X0 + 2400, Y0), 5, "MAIN");
        m.addSegment(b, m.addNode(X0 + 800, Y0 + 600), 5, "NORTH");
        int cn = m.addSegment(c, n2, 5, "CROSS");
        m.addSegment(m.addNode(X0 + 1600, Y0 - 600), c, 5, "CROSS");
        town = {{ab, bc, cn}, {a, b, c, n2}};
        // The large roundabout, left by its second exit.
        RingModel g = addRing(m, X0 + 6000, Y0);
        ring = {{g.approach, g.ring[0], g.ring[1], g.north},
                {m.segments[size_t(g.approach)].end1, g.r[0], g.r[1], g.r[2], m.segments[size_t(g.north)].end2}};
        // A small one: ring pieces of 9, 4 and 2 m between its entry and its exit, as some are.
        const int32_t x = X0 + 12000, y = Y0;
        int in = m.addNode(x, y - unitsNorth(200)), r0 = m.addNode(x, y);
        int r1 = m.addNode(x + unitsEast(6), y - unitsNorth(7)), r2 = m.addNode(x + unitsEast(9), y - unitsNorth(10));
        int r3 = m.addNode(x + unitsEast(11), y - unitsNorth(10));
        int out = m.addNode(x - unitsEast(130), y - unitsNorth(150)); // the exit turns back south-west
        int ring0 = m.addSegment(r0, r1, 5, "PLACE"), ring1 = m.addSegment(r1, r2, 5, "PLACE");
        int ring2 = m.addSegment(r2, r3, 5, "PLACE");
        m.addSegment(r3, m.addNode(x - unitsEast(20), y + unitsNorth(30)), 5, "BACK");
        for (int s : {ring0, ring1, ring2}) m.segments[size_t(s)].flags = FMT_SEG_ROUNDABOUT | 2;
        // Arms at the ring's nodes other than the exit: each is a roundabout node.
        m.addSegment(r1, m.addNode(x + unitsEast(100), y + unitsNorth(20)), 5, "SIDE");
        m.addSegment(r2, m.addNode(x + unitsEast(9), y - unitsNorth(200)), 5, "SOUTH");
        small = {{m.addSegment(in, r0, 5, "APPROACH"), ring0, ring1, ring2, m.addSegment(r3, out, 5, "EXIT")},
                 {in, r0, r1, r2, r3, out}};
        write();
        gpparse_reset();
        gpparse_setSource(GPS_SOURCE_HELD);
        enguide_setUTurnDue(0);
    }
    void use(const Route &r)
    {
        std::vector<uint32_t> ids;
        for (int s : r.segments) ids.push_back(seg(s));
        hand.journey = {};
        hand.setLeg(0, ids, m, r.segments);
        ASSERT_EQ(enguide_rebuild(), 1);
        line.clear();
        at.clear();
        for (int n : r.nodes) {
            const mapgen::Point &p = m.nodes[size_t(n)].pos;
            at.push_back(
                line.empty() ? 0 : at.back() + std::hypot((p.x - line.back().x) * kx(), (p.y - line.back().y) * ky()));
            line.push_back(p);
        }
    }
    // A fix `s` metres along the route, heading along the piece it lies on; at a node, along the
    // piece into it (`headingIn`) or out of it.
    void fixAt(double s, bool headingIn, int32_t mps = 10)
    {
        size_t k = 0;
        while (k + 2 < line.size() && (headingIn ? at[k + 1] < s : at[k + 1] <= s)) ++k;
        double t = (s - at[k]) / (at[k + 1] - at[k]);
        double dx = line[k + 1].x - line[k].x, dy = line[k + 1].y - line[k].y;
        gpparse_setLongitude(static_cast<int32_t>(std::lround(line[k].x + t * dx)));
        gpparse_setLatitude(static_cast<int32_t>(std::lround(line[k].y + t * dy)));
        gpparse_setCourse(static_cast<uint8_t>(std::lround(std::atan2(dx * kx(), dy * ky()) * 128 / M_PI) & 0xFF));
        gpparse_setSpeedKnots(mps * 19438);
        gpparse_setTimeOfDay(time += 1000);
        maplock_update();
    }
    // Metres along the route of instruction n's place: its node, or the route's end.
    double placeOf(const Route &r, int n) const
    {
        if (gdlist_isArrival(gdlist_getItem(enguide_getList(), n))) return at.back();
        for (size_t k = 0; k < r.nodes.size(); ++k)
            if (enguide_getInstrNode(n) == node(r.nodes[k])) return at[k];
        return -1;
    }
    // The car `s` metres along the route: on it, shown the first turn whose place lies beyond
    // the car (a turn at the node it stands on is made), at its distance along the route.
    void expectNextTurnAhead(const Route &r, double s)
    {
        ASSERT_EQ(maplock_isOnRoute(), 1);
        int want = 0;
        while (want < enguide_getInstrCount() && placeOf(r, want) <= s + 0.5) ++want;
        ASSERT_LT(want, enguide_getInstrCount());
        EXPECT_EQ(enguide_getNextInstrIndex(), want);
        EXPECT_NEAR(enguide_getDistanceToInstr(-1), placeOf(r, want) - s, 3);
    }
};

TEST_F(GuideAtNodes, TheNextTurnLiesAheadOfTheCarOnAndBesideEveryNodeItPasses)
{
    struct Place {
        const char *what;
        double offset;  // metres past the node, negative before it
        bool headingIn; // heading along the road into the node, else out of it
    };
    const Place places[] = {
        {"10 m before", -10, false}, {"on it, heading in", 0, true}, {"on it, heading out", 0, false},
        {"3 m after", 3, false},     {"10 m after", 10, false},
    };
    const struct {
        const char *what;
        const Route *route;
    } routes[] = {{"town", &town}, {"large roundabout", &ring}, {"small roundabout", &small}};
    for (const auto &r : routes) {
        use(*r.route);
        for (size_t k = 1; k + 1 < at.size(); ++k) {
            for (const Place &p : places) {
                SCOPED_TRACE(testing::Message() << r.what << ", node " << k << ", " << p.what);
                double target = at[k] + p.offset;
                maplock_init();
                for (double s = target - 40; s < target; s += 10) fixAt(s, false);
                fixAt(target, p.headingIn);
                expectNextTurnAhead(*r.route, target);
            }
        }
    }
}

// Driven round the small roundabout a fix a second at 8 m/s, from every starting phase: the ring
// pieces lie between two fixes, and the lock must not fall back onto a node the car has passed.
TEST_F(GuideAtNodes, DrivenRoundASmallRoundaboutTheTurnShownIsNeverBehindTheCar)
{
    use(small);
    for (int phase = 0; phase < 8; ++phase) {
        maplock_init();
        for (double s = at[1] - 60 + phase; s < at[4] + 40; s += 8) {
            SCOPED_TRACE(testing::Message() << "phase " << phase << ", " << s - at[1] << " m past the entry");
            fixAt(s, false, 8);
            expectNextTurnAhead(small, s);
        }
    }
}

} // namespace

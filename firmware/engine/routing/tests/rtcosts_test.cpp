// The cost model: segment factors from the option bytes, the estimate north and south of the
// equator, the turn types of heading vectors, turn costs and the speed weight.
#include "engine/general/gelookup.h"
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtoptions.h"

#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Road attributes are read by the map engine, which runs on the simulated unit.
using TravelCosts = UnitFixture;
using TurnCosts = UnitFixture;

// Neither value is masked, so a form or class too wide for its field would spill into its
// neighbour. The flags are ORed in unshifted and must already sit at their final bit positions.
uint32_t attributes(int form, int roadClass, uint32_t flags = 0)
{
    return static_cast<uint32_t>(form) << FMT_SEG_FORM_SHIFT | static_cast<uint32_t>(roadClass) << FMT_SEG_CLASS_SHIFT |
           flags;
}

// Changes are laid over the defaults, so an empty list means the default options. The index is not
// checked, and when a byte is listed twice the later value wins.
RouteOptions options(std::initializer_list<std::pair<int, uint8_t>> changes)
{
    RouteOptions o;
    rtoptions_setDefaults(&o);
    for (auto [b, v] : changes) o.bytes[b] = v;
    return o;
}

TEST_F(TravelCosts, SegmentFactorsFromTheOptions)
{
    struct Case {
        const char *what;
        RouteOptions options;
        uint32_t attributes;
        uint32_t factor;
    };
    // A factor is 12800 divided by a speed value of twice the km/h, so 25 km/h gives 12800 / 50 =
    // 256. The expected values divide in integers step by step, and the order matters: byte 1 =
    // 192 blends to 58880 / 256 = 230, then 12800 / 230 = 55. One-way class 3 is 213 * 232 / 256 =
    // 193, while one-way class 5 gets no such reduction.
    const Case cases[] = {
        {"reference road", options({}), attributes(0, 5), 256},
        {"motorway at byte 1 = 192", options({{1, 192}}), attributes(2, 0), 12800 / ((192 * 240 + 64 * 200) / 256)},
        {"motorway at byte 1 = 0 is an ordinary road", options({{1, 0}}), attributes(2, 0), 12800 / 200},
        {"one-way class 3", options({}), attributes(0, 3, 1), 12800 / 60 * 232 / 256},
        {"one-way class 5 is not slowed", options({}), attributes(0, 5, 2), 256},
        {"roundabout", options({}), attributes(0, 5, FMT_SEG_ROUNDABOUT), 465},
        {"slip road costed as a roundabout", options({}), attributes(0, 5, FMT_SEG_SLIP_ROAD), 465},
        {"roundabout one-way class 2: roundabout only", options({}), attributes(0, 2, FMT_SEG_ROUNDABOUT | 1),
         12800 / 70 * 465 / 256},
        {"built-up at full avoidance", options({{3, 255}}), attributes(0, 5, FMT_SEG_BUILT_UP), 1021},
        {"built-up without avoidance", options({}), attributes(0, 5, FMT_SEG_BUILT_UP), 256},
        {"unsealed at byte 2 = 0", options({}), attributes(1, 5), 12800 / 30},
        {"unsealed at byte 2 = 255", options({{2, 255}}), attributes(1, 5), 12800 / ((1 * 30 + 255 * 50) / 256)},
    };
    for (const Case &c : cases) {
        // The factors are state left by the last compute, so it must run before the lookup in
        // every round.
        ASSERT_EQ(rttravelcosts_compute(&c.options), 1);
        EXPECT_EQ(rttravelcosts_getSegmentFactor(c.attributes), c.factor) << c.what;
    }
    // The loop ended on options with byte 2 at 255, so the defaults are computed again before the
    // penalty and the heuristic factor are read.
    RouteOptions o = options({});
    rttravelcosts_compute(&o);
    EXPECT_EQ(rttravelcosts_getFerryPenalty(), 390u);
    // 12800 / 220 = 58, and 58 * 232 * 100 / 25600 = 52. That equals the factor of a default
    // motorway with the one-way reduction, 58 * 232 / 256 = 52.
    EXPECT_EQ(rttravelcosts_getHeuristicFactor(), 12800u / 220 * 232 * 100 / 25600);
    o = options({{4, 0}});
    rttravelcosts_compute(&o);
    EXPECT_EQ(rttravelcosts_getFerryPenalty(), 100000u);
}

// Journey times at the speeds of the import's table (km/h, within the 2 % the integer factors
// lose), whatever options the last search had.
TEST_F(TravelCosts, DrivingSecondsFollowTheRoadSpeeds)
{
    struct Case {
        const char *what;
        uint32_t attributes;
        double kmh;
    };
    const Case cases[] = {
        {"residential", attributes(0, 5), 25},
        {"service road", attributes(0, 6), 15},
        {"primary", attributes(0, 2), 35},
        {"one-way primary, 10 % faster", attributes(0, 2, 1), 38.5},
        {"roundabout of a residential road", attributes(0, 5, FMT_SEG_ROUNDABOUT), 13.75},
        {"motorway at the default motorway use", attributes(2, 0), 110},
        {"track", attributes(0, 7), 10},
    };
    // Distance mode with byte 1 at 0 would distort the times if they used the search's factors:
    // the motorway would count as 100 km/h instead of the expected 110.
    RouteOptions distance = options({{0, 255}, {1, 0}});
    rttravelcosts_compute(&distance);
    // The tolerance is 2 % of the expected time, 72 / kmh, plus half a second for whole-second
    // results. At 25 km/h that is 144 s, give or take 3.38 s.
    for (const Case &c : cases)
        EXPECT_NEAR(rttravelcosts_getDrivingSeconds(1000, c.attributes), 3600 / c.kmh, 72 / c.kmh + 0.5) << c.what;
    EXPECT_EQ(rttravelcosts_getDrivingSeconds(0, attributes(0, 5)), 0u);
}

// With byte 0 at 255, all 32 pairs of form and class must stay within 16 of the reference 256,
// about 6 %, so speed hardly matters any more. No flags are set, so their surcharges are not
// covered here.
TEST_F(TravelCosts, DistanceModeCostsAboutTheLength)
{
    RouteOptions o = options({{0, 255}});
    rttravelcosts_compute(&o);
    for (int form = 0; form < 4; ++form)
        for (int c = 0; c < 8; ++c) {
            uint32_t f = rttravelcosts_getSegmentFactor(attributes(form, c));
            EXPECT_GE(f, 240u) << form << "/" << c;
            EXPECT_LE(f, 272u) << form << "/" << c;
        }
}

TEST_F(TravelCosts, EstimateIsTheSameNorthAndSouthAndAcrossTheEquator)
{
    RouteOptions o = options({});
    rttravelcosts_compute(&o);
    struct Case {
        // Coordinates are in 1/100000 degree, so 5000000 is 50 degrees north. The case starting at
        // y = 100 with dy = -200 crosses the equator.
        int32_t y;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {5000000, 1000, 0}, {5000000, 3000, 4000}, {8000000, 300000, 10}, {100, 20000, -200}, {0, 1000000, 1000000}};
    for (const Case &c : cases) {
        uint32_t north = rtexpansion_heuristicDistance({1000000, c.y}, {1000000 + c.dx, c.y + c.dy});
        // Both axes are negated, which mirrors the longitude as well, so the sign of the x
        // difference must not matter either.
        uint32_t south = rtexpansion_heuristicDistance({-1000000, -c.y}, {-1000000 - c.dx, -c.y - c.dy});
        EXPECT_EQ(north, south) << c.y;
        // Metres at the latitude, scaled by the heuristic factor (within the units' rounding).
        double lat = (c.y + c.dy / 2.0) / 1e5 * 3.14159265 / 180;
        // One unit is 1.1132 m along a meridian, and only the x part shrinks with the cosine of
        // the middle latitude. For 1000 units east at 50 degrees that is about 716 m, and with the
        // factor 52 / 256 an estimate of about 145.
        double mx = c.dx * 1.1132 * std::cos(lat), my = c.dy * 1.1132;
        double want = std::sqrt(mx * mx + my * my) * rttravelcosts_getHeuristicFactor() / 256;
        EXPECT_NEAR(north, want, want * 0.02 + 2) << c.y;
    }
    EXPECT_EQ(rtexpansion_heuristicDistance({5, 5}, {5, 5}), 0u);
}

TEST_F(TurnCosts, TurnTypesOfHeadingVectors)
{
    const WorldPoint arrivedNorth = {0, -100}; // points back along the road arrived on
    struct Case {
        WorldPoint out;
        int type;
    };
    // The first vector points backwards, so an opposite vector is straight on and an equal one a
    // U-turn. TURN_DEAD_RIGHT is a narrow band around 90 degrees with TURN_RIGHT on both sides:
    // {100, 5} turns by 87 degrees and {100, -10} by 96, but {100, 30} by 73 and {100, -30} by
    // 107. {10, 100} is only 6 degrees off and still no turn.
    const Case cases[] = {
        {{0, 100}, TURN_NONE},    {{100, 0}, TURN_DEAD_RIGHT},   {{-100, 0}, TURN_DEAD_LEFT},
        {{0, -100}, TURN_UTURN},  {{30, 100}, TURN_SLIGHTRIGHT}, {{-30, 100}, TURN_SLIGHTLEFT},
        {{100, 30}, TURN_RIGHT},  {{100, 5}, TURN_DEAD_RIGHT},   {{100, -10}, TURN_DEAD_RIGHT},
        {{100, -30}, TURN_RIGHT}, {{100, -60}, TURN_SHARPRIGHT}, {{-100, -60}, TURN_SHARPLEFT},
        {{10, -100}, TURN_UTURN}, {{10, 100}, TURN_NONE},        {{0, 0}, TURN_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtturncosts_getTurnType(arrivedNorth, c.out), c.type) << c.out.x << "," << c.out.y;
    // A zero vector has no direction, so on either side it must give TURN_NONE.
    EXPECT_EQ(rtturncosts_getTurnType({0, 0}, {100, 0}), TURN_NONE);
    EXPECT_STREQ(rtturncosts_getTypeName(TURN_REVERSE_HEADING), "TURN_REVERSE_HEADING");
}

// Everything except the attributes is zeroed, so the expected costs can depend only on class and
// flags.
RoadSegment segment(int roadClass, uint32_t flags = 0)
{
    RoadSegment s{};
    s.attributes = attributes(0, roadClass, flags);
    return s;
}

TEST_F(TurnCosts, CostsOfTurnsBetweenSegments)
{
    struct Case {
        const char *what;
        int rightHand;
        // 0 selects the slow table and 256 the fast one; values between blend the two.
        uint32_t weight;
        int type;
        RoadSegment arrival, departure;
        uint8_t byte0;
        uint32_t cost;
    };
    // With byte 0 at 0 a cost is still scaled by 255 / 256 and truncated, so 15 becomes 14 and 250
    // becomes 249. With byte 0 at 255 even a U-turn costs nothing.
    const Case cases[] = {
        {"straight on raised to 15", 1, 0, TURN_NONE, segment(5), segment(5), 0, 15 * 255 / 256},
        {"left across traffic, both minor: halved", 1, 0, TURN_LEFT, segment(5), segment(6), 0, 125 * 255 / 256},
        {"left across traffic, major to minor: whole", 1, 0, TURN_LEFT, segment(3), segment(5), 0, 250 * 255 / 256},
        {"right in left-hand traffic crosses", 0, 0, TURN_RIGHT, segment(2), segment(4), 0, 125 * 255 / 256},
        {"one-way to one-way right", 1, 0, TURN_RIGHT, segment(5, 1), segment(5, 2), 0, 62 * 255 / 256},
        {"leaving a roundabout costs nothing", 1, 0, TURN_SHARPLEFT, segment(5, FMT_SEG_ROUNDABOUT), segment(5), 0, 0},
        {"entering a roundabout", 1, 0, TURN_RIGHT, segment(5), segment(5, FMT_SEG_ROUNDABOUT), 0, 75 * 255 / 256},
        {"blended tables are not halved", 1, 128, TURN_LEFT, segment(5), segment(5), 0, 500 * 255 / 256},
        {"fast table", 1, 256, TURN_UTURN, segment(5), segment(5), 0, 6000 * 255 / 256},
        {"distance mode", 1, 0, TURN_UTURN, segment(5), segment(5), 255, 0},
    };
    for (const Case &c : cases) {
        // The tables are shared state that outlives a case, so traffic side and weight are set
        // before each cost is read.
        rtturncosts_setTables(c.rightHand, c.weight);
        RouteOptions o = options({{0, c.byte0}});
        EXPECT_EQ(rtturncosts_getInitialTurnCost(c.type, &o, &c.arrival, &c.departure), c.cost) << c.what;
    }
}

TEST_F(TurnCosts, SpeedWeight)
{
    // The weight is 0 below speed 5, then 12 per unit of speed, capped at 256: 21 gives 252, while
    // 22 would give 264 and is cut. The huge speed checks that the cap holds far beyond that.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {4, 0}, {5, 60}, {21, 252}, {22, 256}, {100000, 256}};
    for (auto [speed, weight] : cases) EXPECT_EQ(rtexpansionchecks_speedWeight(speed), weight) << speed;
}

} // namespace

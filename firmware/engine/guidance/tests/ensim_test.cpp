// Route simulation over legs laid by hand on a small written map: speed limits, the travelled
// distance per tick and the position it reports, the journey's end (also placed there), no legs, a rerouted leg
// measured again, and map matching following the simulated vehicle on the route.
#include "mainstreet.h"

#include "engine/guidance/ensim.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "platform/host/headless/hostunit.h"

#include <cmath>

namespace {

class Simulation : public MainStreetMap {
  protected:
    void SetUp() override
    {
        MainStreetMap::SetUp();
        ensim_init();
    }
    static double unitsPerMetre() { return 4096.0 / 2929; } // east at 50 N
};

TEST(SimulationSpeed, LimitedTo111)
{
    const int32_t cases[][2] = {{28, 28}, {110, 110}, {111, 111}, {150, 111}, {0, 0}};
    for (const auto &c : cases) {
        ensim_setSpeed(c[0]);
        EXPECT_EQ(ensim_getSpeed(), c[1]) << c[0];
    }
    ensim_setSpeed(ENSIM_DEFAULT_SPEED);
}

TEST_F(Simulation, TicksAdvanceFourteenMetresAndReportThePreviousPlace)
{
    leg(0, {ab, bc});
    ensim_start(0); // placed at the start, then one second's worth ahead
    EXPECT_EQ(ensim_getX(), X0);
    EXPECT_EQ(ensim_getY(), Y0);
    EXPECT_EQ(ensim_getHeading(), 64);
    EXPECT_EQ(ensim_getTravelled(), 28);
    for (int tick = 1; tick <= 4; ++tick) {
        ensim_advance(500);
        EXPECT_EQ(ensim_getTravelled(), 28 + 14 * tick);
        EXPECT_NEAR(ensim_getX(), X0 + (28 + 14 * (tick - 1)) * unitsPerMetre(), 2) << tick;
    }
    EXPECT_EQ(ensim_getAltitude(), 10);
    EXPECT_EQ(ensim_getFixMode(), 3);
}

TEST_F(Simulation, TheVehicleStaysAtTheJourneysEndAndWithoutLegsStandsStill)
{
    leg(0, {ab, bc});
    ensim_start(0);
    WorldPoint last{0, 0};
    for (int i = 0; i < 120; ++i) { // 120 x 14 m: past the two blocks
        ensim_advance(500);
        if (ensim_getTravelled() < 1100) last = {ensim_getX(), ensim_getY()};
    }
    EXPECT_NEAR(ensim_getX(), X0 + 1600, 25); // the last place before the end
    EXPECT_GE(ensim_getX(), last.x);
    int32_t x = ensim_getX();
    ensim_advance(500);
    EXPECT_EQ(ensim_getX(), x);

    enjourney_set(nullptr);
    int32_t travelled = ensim_getTravelled();
    EXPECT_EQ(ensim_advance(500), 1);
    EXPECT_EQ(ensim_getTravelled(), travelled);
    EXPECT_EQ(ensim_getX(), x);
}

// A finished drive leaves the vehicle at the journey's end, whatever its legs; without legs it
// stays where it was.
TEST_F(Simulation, PlacedAtTheJourneysEnd)
{
    struct Case {
        std::vector<std::vector<int>> legs;
        int32_t x, y;
    };
    const Case cases[] = {{{{ab, bc}}, X0 + 1600, Y0}, {{{ab}, {bc}}, X0 + 1600, Y0}, {{{ab}, {bn}}, X0 + 800, Y0 + 600}};
    for (const Case &c : cases) {
        hand.journey = {};
        for (size_t l = 0; l < c.legs.size(); ++l) leg(static_cast<int>(l), c.legs[l]);
        ensim_start(0);
        ensim_placeAtEnd();
        EXPECT_NEAR(ensim_getX(), c.x, 2) << c.x << "," << c.y;
        EXPECT_NEAR(ensim_getY(), c.y, 2) << c.x << "," << c.y;
    }
    int32_t x = ensim_getX(), y = ensim_getY();
    enjourney_set(nullptr);
    ensim_placeAtEnd();
    EXPECT_EQ(ensim_getX(), x);
    EXPECT_EQ(ensim_getY(), y);
}

// Two legs A - B and B - C; the first is rerouted by way of NORTH: a position beyond B's 572 m
// lies on the new first leg, not on the second leg as the old length would put it.
TEST_F(Simulation, ARerouteIsMeasuredAgain)
{
    leg(0, {ab});
    leg(1, {bc});
    ensim_start(0);
    while (ensim_getTravelled() < 600) ensim_advance(500);
    ensim_advance(500); // placed at 600 m or more: on the second leg, east of B
    EXPECT_GT(ensim_getX(), X0 + 800);
    EXPECT_EQ(ensim_getY(), Y0);
    leg(0, {ab, bn}); // recalculated: a new path id
    ensim_advance(500);
    EXPECT_NEAR(ensim_getX(), X0 + 800, 1);
    EXPECT_GT(ensim_getY(), Y0); // on NORTH
    EXPECT_EQ(ensim_getHeading(), 0);
}

// The simulation as the GPS source: each tick's fix is matched onto the route, also when the
// unit has been up for a day or more (the fix carries a time of day, which wraps at midnight).
TEST_F(Simulation, MapMatchingFollowsTheSimulatedVehicle)
{
    constexpr uint32_t kDay = 86400000;
    for (uint32_t start : {0u, kDay - 20000, 3 * kDay + 1000}) {
        leg(0, {ab, bc, cd});
        gpparse_reset();
        gpparse_setSource(GPS_SOURCE_SIMULATION);
        maplock_init();
        ensim_start(0);
        int matched = 0;
        for (int tick = 1; tick <= 100; ++tick) {
            host_setMs(start + static_cast<uint32_t>(tick) * 500);
            ensim_advance(500);
            EXPECT_LT(ensim_getTimeOfDay(), static_cast<int32_t>(kDay)) << start;
            maplock_update();
            int32_t leg = -1;
            if (maplock_isOnRoute() && maplock_getRoutePathIndex(&leg) >= 0) ++matched;
            EXPECT_EQ(gpparse_getLongitude(), ensim_getX());
        }
        EXPECT_GE(matched, 95) << start;
    }
}

} // namespace

// The trip computer: samples of distance and whole seconds with the milliseconds carried, the
// stopped time, midnight, the two sets and their resets and restore, against hand-worked
// expectations; and the distance over a generated clean track against the straight sum.
#include "engine/general/gelookup.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "nmeagen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int32_t X0 = 1000000, Y0 = 5000000;
constexpr int32_t kKnots10 = 194384; // about 10 m/s in 1/10000 knot

void freshTrip()
{
    entrip_reset();
    entrip_reset2(1);
}

// Positions due north of X0 (latitude units scale by the equator band: 4559/4096 m each).
TEST(Trip, SamplesCarryMillisecondsCountStopsAndCrossMidnight)
{
    struct Step {
        int32_t dy, time; // units north of Y0, time of day ms
        uint32_t distance, time1, stopped;
    };
    // 90 units = 100 m (90 x 4559 / 4096 = 100.17, truncated).
    const Step steps[] = {
        {0, 36000000, 0, 0, 0},         // first position: remembered only
        {90, 36001500, 100, 1, 0},      // 1.5 s: 1 s now, 500 ms carried
        {180, 36003000, 200, 3, 0},     // 1.5 s + 500 ms = 2 s
        {180, 36005000, 200, 5, 2},     // standing: time and stopped time alike
        {270, 86399000, 300, 50399, 2}, // 50394 s later the same day
        {360, 1000, 400, 50401, 2},     // across midnight: 2 s, not a day back
    };
    freshTrip();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.time);
        entrip_onPosition(X0, Y0 + s.dy, s.time, kKnots10);
        EXPECT_EQ(entrip_getDistance(), s.distance);
        EXPECT_EQ(entrip_getTime(), s.time1);
        EXPECT_EQ(entrip_getStoppedTime(), s.stopped);
        EXPECT_EQ(entrip_getDistance2(), s.distance);
        EXPECT_EQ(entrip_getTime2(), s.time1);
    }
    EXPECT_EQ(entrip_getMaxSpeed(), 10);
    EXPECT_EQ(entrip_getAverageSpeed(0), 0u); // 400 m over 14 h
}

// A fix without a time field (-1) or a clock that steps back is skipped, not counted as the
// day it would take to come round; the next good fix measures from the last good one.
TEST(Trip, FixesWithoutATimeOrGoingBackAreSkipped)
{
    struct Step {
        int32_t dy, time;
        uint32_t distance, time1;
    };
    const Step steps[] = {
        {0, -1, 0, 0},                  // no time before any position: not even remembered
        {0, 36000000, 0, 0},            // the first position
        {90, -1, 0, 0},                 // no time
        {180, 36002000, 200, 2},        // measured from the first position
        {270, 35999000, 200, 2},        // 3 s back: skipped
        {360, 36003000, 400, 3},        // from the last good fix: 200 m, 1 s on
        {450, 1000, 400, 3},            // 10 h back is a step back, not midnight
        {450, 86400000, 400, 3},        // past the end of the day: no time of day
        {450, 36004000, 500, 4},
    };
    freshTrip();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.time);
        entrip_onPosition(X0, Y0 + s.dy, s.time, kKnots10);
        EXPECT_EQ(entrip_getDistance(), s.distance);
        EXPECT_EQ(entrip_getTime(), s.time1);
        EXPECT_EQ(entrip_getTime2(), s.time1);
    }
}

TEST(Trip, AveragesResetsAndRestoreOfTheTotal)
{
    freshTrip();
    entrip_addSample(0, 0, 0);
    EXPECT_EQ(entrip_getAverageSpeed(0), 0u); // no time: no division
    EXPECT_EQ(entrip_getAverageSpeed(1), 0u);
    entrip_addSample(300, 20, 50000);
    entrip_addSample(0, 10, 80000);
    EXPECT_EQ(entrip_getAverageSpeed(0), 10u); // 300 m / 30 s
    EXPECT_EQ(entrip_getAverageSpeed(1), 15u); // 300 m / 20 s moving
    EXPECT_EQ(entrip_getMaxSpeed(), 4);        // 80000 x 33 >> 6 = 41250 -> 4 m/s
    entrip_addSample(10, 0, 900000);           // no time: the maximum stays
    EXPECT_EQ(entrip_getMaxSpeed(), 4);

    entrip_reset();
    EXPECT_EQ(entrip_getDistance(), 0u);
    EXPECT_EQ(entrip_getDistance2(), 310u);
    entrip_reset2(0);
    EXPECT_EQ(entrip_getDistance2(), 310u);
    entrip_restore2(5000, 600, 60, 30);
    EXPECT_EQ(entrip_getDistance2(), 5000u);
    EXPECT_EQ(entrip_getTime2(), 600u);
    EXPECT_EQ(entrip_getStoppedTime2(), 60u);
    EXPECT_EQ(entrip_getAverageSpeed2(1), 9u);
    EXPECT_NEAR(entrip_getMaxSpeed2(), 30, 1);
    entrip_reset2(1);
    EXPECT_EQ(entrip_getTime2(), 0u);
    // After a reset the next position is a first one again.
    entrip_onPosition(X0, Y0, 36000000, 0);
    entrip_onPosition(X0, Y0 + 90, 36001000, 0);
    entrip_reset();
    entrip_onPosition(X0, Y0 + 900, 36002000, 0);
    EXPECT_EQ(entrip_getDistance(), 0u);
}

// Far from any reference and far apart: the distance is the true one at the fix's latitude.
TEST(Trip, DistanceIsScaledAtTheFixNotAtAFarReference)
{
    freshTrip();
    entrip_onPosition(X0, -6000000, 36000000, 0); // 60 S
    entrip_onPosition(X0 + 1000, -6000000, 36001000, 0);
    double expected = 1000.0 * gelookup_cosLatitude(gelookup_latitudeBand(-6000000)) / 4096;
    EXPECT_NEAR(entrip_getDistance(), expected, 1);
}

// Through the parser: a clean generated drive, with the parser calling the trip computer.
TEST(Trip, CleanTrackDistanceIsJustUnderTheStraightSum)
{
    freshTrip();
    gpparse_reset();
    gpparse_setPositionCallback(entrip_onPosition);
    std::vector<nmeagen::Piece> path = {{0, {{double(X0), double(Y0)}, {X0 + 3000.0, Y0 + 400.0}}},
                                        {1, {{X0 + 3000.0, Y0 + 400.0}, {X0 + 3000.0, Y0 + 2000.0}}}};
    nmeagen::Options o;
    o.mps = 17;
    o.stops = {{40, 5}};
    nmeagen::Track track = nmeagen::generate(path, o);
    int taken = 0, accepted = 0;
    const std::string &text = track.nmea;
    while (taken < static_cast<int>(text.size()))
        taken += gpparse_putBytes(reinterpret_cast<const uint8_t *>(text.data()) + taken,
                                  static_cast<int>(text.size()) - taken, &accepted);
    // The sum of straight distances between the positions as sent (4 decimals of a minute).
    double sum = 0;
    for (size_t i = 1; i < track.fixes.size(); ++i) {
        auto round = [](double units) { return std::round(units / 100000.0 * 600000) / 600000 * 100000; };
        const nmeagen::Point &a = track.fixes[i - 1].reported, &b = track.fixes[i].reported;
        double dx = (round(b.x) - round(a.x)) * nmeagen::metresPerUnitX(b.y),
               dy = (round(b.y) - round(a.y)) * nmeagen::metresPerUnitY();
        sum += std::sqrt(dx * dx + dy * dy);
    }
    int fixes = static_cast<int>(track.fixes.size());
    EXPECT_GT(fixes, 100);
    EXPECT_LE(entrip_getDistance(), sum + 0.5);
    EXPECT_GE(entrip_getDistance(), sum - fixes);
    EXPECT_EQ(entrip_getTime(), static_cast<uint32_t>(fixes - 1));
    EXPECT_EQ(entrip_getStoppedTime(), 5u);
    gpparse_setPositionCallback(nullptr);
}

} // namespace

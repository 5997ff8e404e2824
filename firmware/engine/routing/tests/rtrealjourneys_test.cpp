// Journeys on real extracts nobody here drew (the junction check's copies), from a standing car
// and from one at 13 m/s, by distance, by time and with the unit's options: each within 1 % of
// the exact search under the engine's own costs and never below it. The rows are journeys of
// `tools/route/route_table` that were off: near a moving car the turns weigh its speed, and the
// exact search weighs them the same way (every turn within the car's reach, wherever the two
// searches meet and however many nodes they made first).
#include "oracle.h"
#include "osmimport.h"
#include "routesearch.h"

#include "apps/map.h"
#include "apps/preferences.h"
#include "engine/routing/rtnetworkloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The unit's own options: those the map screen builds for the journey's start from the
// preferences a new unit starts with (they differ by region).
const uint8_t *const kUnitOptions = nullptr;

struct RealJourney {
    const char *extract;
    const char *what;
    int32_t fromLat, fromLon, toLat, toLon; // 1/100000 degree
    const uint8_t *options; // kUnitOptions: the unit's own for the start
};

class RealJourneyTest : public RouteSearchFixture {
  protected:
    void import(const std::string &path)
    {
        osmimport::Import im;
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        m = im.roads;
        writeAndStart();
    }
    static RoadLocation located(int32_t lat, int32_t lon)
    {
        NamedLocation at{};
        at.x = lon;
        at.y = lat;
        at.houseNumber = RTLOCATION_NONE;
        RoadLocation l{};
        EXPECT_EQ(rtnetworkloc_locate(&l, &at), 1) << lat << " " << lon;
        return l;
    }
};

TEST_F(RealJourneyTest, StandingAndMovingCarsDriveWithinAPercentOfTheExactOptimum)
{
    const RealJourney journeys[] = {
        // Cheapest round a block rather than a sharp turn at once: the destination search holds it.
        {KX_KREMS_EXTRACT, "round a block near a moving car", 4841259, 1560536, 4841032, 1561630, kTime},
        // Turns made after the search's first 150 nodes weighed the car's speed no less.
        {KX_KREMS_EXTRACT, "a late node near the car", 4840750, 1566285, 4840548, 1565563, kTime},
        {KX_KREMS_EXTRACT, "short town journey", 4841090, 1560733, 4841111, 1561633, kTime},
        {KX_KREMS_EXTRACT, "across the old town", 4841122, 1561809, 4840718, 1561273, kUnitOptions},
        // Met near the car: the meeting's turn and the destination chain's weigh the car's speed.
        {KX_HARRISBURG_EXTRACT, "100 m round the corner", 4021017, -7679615, 4021110, -7679639, kTime},
        {KX_HARRISBURG_EXTRACT, "across town", 4027962, -7682270, 4024512, -7680724, kUnitOptions},
        {KX_HARRISBURG_EXTRACT, "west across the river", 4028689, -7678794, 4029223, -7684015, kTime},
        // By distance a moving car's turns cost nothing: its search runs as a standing car's.
        {KX_BALTIMORE_EXTRACT, "across town by distance", 3928601, -7655633, 3930127, -7660946, kDistance},
        {KX_BALTIMORE_EXTRACT, "a few blocks", 3930163, -7660270, 3930409, -7659952, kTime},
        {KX_BALTIMORE_EXTRACT, "harbour to downtown", 3926628, -7653112, 3928236, -7657146, kTime},
        {KX_BALTIMORE_EXTRACT, "east to west", 3927863, -7654928, 3928835, -7660685, kUnitOptions},
        {KX_BAYREUTH_EXTRACT, "village street", 5000374, 1148855, 5000675, 1148833, kTime},
        {KX_BAYREUTH_EXTRACT, "village to village", 5003523, 1149097, 5001792, 1159828, kUnitOptions},
        {KX_ANDORRA_EXTRACT, "up the valley", 4250590, 152919, 4250969, 153385, kTime},
        {KX_ANDORRA_EXTRACT, "mountain village", 4257812, 164954, 4257827, 164774, kUnitOptions},
    };
    std::string loaded;
    int routes = 0;
    for (const RealJourney &j : journeys) {
        if (loaded != j.extract) {
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(import(j.extract));
            loaded = j.extract;
        }
        RoadLocation from = located(j.fromLat, j.fromLon), to = located(j.toLat, j.toLon);
        RouteOptions opts;
        if (j.options == kUnitOptions) {
            ASSERT_EQ(prefs_load(), 1); // no config.ini on the fixture's drive a:
            map_routeOptionBytes(opts.bytes, j.fromLon, j.fromLat);
        } else {
            std::memcpy(opts.bytes, j.options, 9);
        }
        for (int32_t speed : {0, 13}) {
            SCOPED_TRACE(testing::Message() << j.what << " (" << j.extract << ") at " << speed << " m/s, options "
                                            << testing::PrintToString(std::vector<int>(opts.bytes, opts.bytes + 9)));
            uint64_t exact = routeOracle_exact(from, to, opts, 4000000, nullptr, speed);
            int status = search(opts.bytes, from, to, speed);
            ASSERT_NE(exact, UINT64_MAX) << "the exact search finds a route";
            ASSERT_EQ(status, RTSTATUS_DONE);
            // Cheaper than the exact optimum: the route's cost was not what driving it costs.
            EXPECT_GE(result().cost, exact);
            EXPECT_LE(uint64_t(result().cost), exact + exact / 100) << "exact optimum " << exact;
            ++routes;
        }
    }
    EXPECT_EQ(routes, 30);
}

} // namespace

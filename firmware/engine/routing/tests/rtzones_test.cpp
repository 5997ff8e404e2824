// Zones closed to through traffic on real extracts nobody here drew (Krems and north of Bayreuth,
// the junction check's copies): every place on such a road is reached and left, at the exact
// oracle's cost, with the zone driven only as the route's last or first stretch; journeys between
// places outside every zone never drive a road barred at both ends.
#include "oracle.h"
#include "osmimport.h"
#include "routesearch.h"

#include "engine/mapdata/enformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

struct Extract {
    const char *name;
    const char *path;
};

const Extract kExtracts[] = {
    {"Krems", KX_KREMS_EXTRACT},
    {"north of Bayreuth", KX_BAYREUTH_EXTRACT},
};

class ZoneTest : public RouteSearchFixture {
  protected:
    osmimport::Import im;

    void import(const std::string &path)
    {
        im = {};
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        m = im.roads;
        writeAndStart();
    }
    bool barredBoth(int g) const
    {
        return g >= 0 && (m.segments[static_cast<size_t>(g)].flags & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK;
    }
    // The engine's route against the exact oracle: both find one or neither; never cheaper than
    // the exact optimum (cheaper broke a rule the oracle keeps), at most `over` (per mille) dearer,
    // as the searches may meet at a node before they weigh the turn there.
    bool route(const RoadLocation &from, const RoadLocation &to, std::vector<int> &path, uint64_t over)
    {
        RouteOptions o;
        std::memcpy(o.bytes, kDistance, 9);
        int status = search(kDistance, from, to);
        uint64_t exact = routeOracle_exact(from, to, o);
        EXPECT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "status " << status;
        if (status != RTSTATUS_DONE || exact == UINT64_MAX) return false;
        EXPECT_GE(result().cost, exact) << "cheaper than the exact oracle";
        EXPECT_LE(result().cost - std::min<uint64_t>(result().cost, exact), exact * over / 1000)
            << "the engine's cost " << result().cost << " over the exact oracle's " << exact;
        path = modelPath(result());
        return true;
    }
};

TEST_F(ZoneTest, RealZonesAreReachedAndLeftButNeverDrivenThrough)
{
    for (const Extract &x : kExtracts) {
        SCOPED_TRACE(x.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(import(x.path));
        std::vector<int> zone, open;
        for (size_t g = 0; g < m.segments.size(); ++g) {
            const mapgen::Segment &s = m.segments[g];
            if (s.end2 < 0) continue;
            if (barredBoth(static_cast<int>(g)) && (s.flags & FMT_SEG_DESTINATION)) zone.push_back(static_cast<int>(g));
            if ((s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 && s.form == 0)
                open.push_back(static_cast<int>(g));
        }
        ASSERT_GE(zone.size(), 5u) << "the extract holds roads closed to through traffic";
        // The far end: the longest open street (not a motorway) from which the exact oracle
        // reaches the first zone's place.
        std::vector<int> streets;
        for (int g : open)
            if (m.segments[static_cast<size_t>(g)].roadClass >= 2) streets.push_back(g);
        std::sort(streets.begin(), streets.end(), [&](int a, int b) {
            return m.segments[static_cast<size_t>(a)].length > m.segments[static_cast<size_t>(b)].length;
        });
        RouteOptions o;
        std::memcpy(o.bytes, kDistance, 9);
        RoadLocation far{}, first = placeOn(zone[0], m.segments[static_cast<size_t>(zone[0])].length / 2);
        bool found = false;
        for (size_t k = 0; k < streets.size() && k < 40 && !found; ++k) {
            far = placeOn(streets[k], m.segments[static_cast<size_t>(streets[k])].length / 2);
            found = routeOracle_exact(far, first, o) != UINT64_MAX;
        }
        ASSERT_TRUE(found) << "no street reaches the first zone";
        std::vector<int> path;
        size_t step = std::max<size_t>(1, zone.size() / 30), reached = 0;
        for (size_t k = 0; k < zone.size(); k += step) {
            int z = zone[k];
            SCOPED_TRACE("zone segment " + std::to_string(z));
            RoadLocation place = placeOn(z, m.segments[static_cast<size_t>(z)].length / 2);
            for (bool into : {true, false}) {
                if (!route(into ? far : place, into ? place : far, path, 10)) continue;
                reached += into;
                // In: outside roads, then the zone to the place; out: the zone, then outside roads.
                size_t border = 0;
                while (border < path.size() && barredBoth(path[border]) != into) ++border;
                for (size_t i = border; i < path.size(); ++i)
                    EXPECT_EQ(barredBoth(path[i]), into) << (into ? "left the zone on the way in" : "came back in");
                if (into) {
                    EXPECT_TRUE(!path.empty() && path.back() == z) << "ends on the place's road";
                }
            }
        }
        EXPECT_GT(reached, 0u);
        std::mt19937 rng(90);
        std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
        for (int n = 0; n < 60; ++n) {
            int a = open[pick(rng)], b = open[pick(rng)];
            RoadLocation from = placeOn(a, m.segments[static_cast<size_t>(a)].length / 2);
            RoadLocation to = placeOn(b, m.segments[static_cast<size_t>(b)].length / 2);
            SCOPED_TRACE("from " + std::to_string(from.y) + " " + std::to_string(from.x) + " to " + std::to_string(to.y) +
                         " " + std::to_string(to.x));
            if (!route(from, to, path, 1000)) continue;
            for (int g : path) EXPECT_FALSE(barredBoth(g)) << "drove through a zone, segment " << g;
        }
    }
}

} // namespace

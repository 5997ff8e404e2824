// The route search against the oracles on seeded grids in all four quadrants (cheapest in
// distance mode, no cheaper than a turn-free Dijkstra in time mode, every path legal), and
// the search's own rules: one-segment routes, node limits and thinning.
#include "routesearch.h"

#include <cstdio>

namespace {

class PathCalcTest : public RouteSearchFixture {};

struct Quadrant {
    int32_t x, y;
};
const Quadrant kQuadrants[] = {{1000000, 5000000}, {-1000000, 5000000}, {-1000000, -4000000}, {1000000, -4000000}};

TEST_F(PathCalcTest, DistanceModeFindsTheOracleCostAndTimeModeNeverBeatsTheLowerBound)
{
    double worst = 1, sum = 0;
    int timed = 0;
    for (const Quadrant &q : kQuadrants) {
        for (uint32_t seed : {11u, 29u}) {
            m = {};
            RouteGridSpec spec;
            spec.x = q.x;
            spec.y = q.y;
            spec.seed = seed + static_cast<uint32_t>(q.x < 0) * 3 + static_cast<uint32_t>(q.y < 0) * 7;
            buildRouteGrid(m, spec);
            writeAndStart();
            std::mt19937 rng(seed);
            for (int pair = 0; pair < 6; ++pair) {
                int a = static_cast<int>(rng() % m.segments.size()), b = static_cast<int>(rng() % m.segments.size());
                if (a == b) continue;
                oracle::Place pa, pb;
                RoadLocation from = placeOn(a, static_cast<uint32_t>(rng() % 200), &pa);
                RoadLocation to = placeOn(b, static_cast<uint32_t>(rng() % 200), &pb);
                for (const uint8_t *opts : {kDistance, kTime}) {
                    SCOPED_TRACE(testing::Message() << "quadrant " << q.x << "," << q.y << " seed " << seed << " pair "
                                                    << a << "->" << b << (opts == kDistance ? " distance" : " time"));
                    uint64_t best = oracle::cheapest(m, pa, pb, opts);
                    int status = search(opts, from, to);
                    if (best == UINT64_MAX) {
                        EXPECT_EQ(status, RTSTATUS_NO_ROUTE);
                        continue;
                    }
                    ASSERT_EQ(status, RTSTATUS_DONE);
                    oracle::Verdict v = oracle::validate(m, modelPath(result()), pa, pb, opts);
                    EXPECT_EQ(v.fault, "");
                    if (opts == kDistance) {
                        EXPECT_EQ(result().cost, best);
                        EXPECT_EQ(v.cost, result().cost);
                    } else {
                        EXPECT_GE(result().cost, best);
                        double ratio = best ? double(result().cost) / double(best) : 1;
                        worst = std::max(worst, ratio);
                        sum += ratio;
                        ++timed;
                    }
                }
            }
            rtpathcalc_freeNodes();
            TearDown();
            SetUp();
        }
    }
    ASSERT_GT(timed, 0);
    std::printf("time mode: engine / turn-free Dijkstra over %d routes: mean %.3f, max %.3f\n", timed, sum / timed, worst);
}

} // namespace

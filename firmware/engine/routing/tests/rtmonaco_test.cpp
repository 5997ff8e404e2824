// The route search on the real streets of Monaco (the OpenStreetMap extract the importer
// turns into a road map): in distance mode, with the manoeuvres, class-7 roads and closed
// bits left out of the model, every route costs what the oracle's Dijkstra finds and every
// path is legal; in time mode none beats the Dijkstra with turn costs.
#include "routesearch.h"

#include "osmimport.h"

#include <algorithm>

namespace {

class MonacoRouteTest : public RouteSearchFixture {};

TEST_F(MonacoRouteTest, DistanceModeRoutesCostWhatTheDijkstraFinds)
{
    osmimport::Import import;
    std::string error;
    ASSERT_TRUE(osmimport::importOsm(KX_MONACO_EXTRACT, import, &error)) << error;
    m = import.roads;
    // Only the rules the node Dijkstra can follow stay.
    m.manoeuvres.clear();
    for (mapgen::Segment &s : m.segments) {
        if (s.roadClass == 7) s.roadClass = 6;
        if ((s.flags & 3) == 3) s.flags &= ~3u;
        s.flags &= ~(oracle::NO_ENTRY_END1 | oracle::NO_ENTRY_END2);
        if (s.form == 3) s.form = 0;
    }
    writeAndStart();
    std::vector<int> detailed;
    for (size_t i = 0; i < m.segments.size(); ++i)
        if (m.segments[i].end2 >= 0 && m.nodes[static_cast<size_t>(m.segments[i].end1)].level == 0 &&
            m.segments[i].length > 0)
            detailed.push_back(static_cast<int>(i));
    ASSERT_GT(detailed.size(), 1000u);
    std::mt19937 rng(2026);
    int routes = 0, unreachable = 0;
    std::vector<double> ratios;
    for (int pair = 0; pair < 40; ++pair) {
        int a = detailed[rng() % detailed.size()], b = detailed[rng() % detailed.size()];
        if (a == b) continue;
        oracle::Place pa, pb;
        RoadLocation from =
            placeOn(a, static_cast<uint32_t>(rng() % (m.segments[static_cast<size_t>(a)].length + 1u)), &pa);
        RoadLocation to =
            placeOn(b, static_cast<uint32_t>(rng() % (m.segments[static_cast<size_t>(b)].length + 1u)), &pb);
        SCOPED_TRACE(testing::Message() << "segments " << a << " -> " << b);
        uint64_t best = oracle::cheapest(m, pa, pb, kDistance);
        int status = search(kDistance, from, to);
        if (best == UINT64_MAX) {
            EXPECT_EQ(status, RTSTATUS_NO_ROUTE);
            ++unreachable;
            continue;
        }
        ASSERT_EQ(status, RTSTATUS_DONE);
        oracle::Verdict v = oracle::validate(m, modelPath(result()), pa, pb, kDistance);
        EXPECT_EQ(v.fault, "");
        EXPECT_EQ(result().cost, best);
        EXPECT_EQ(v.cost, result().cost);
        ++routes;
        // In time mode no route may beat the Dijkstra over (segment, node) states with turns.
        ASSERT_EQ(search(kTime, from, to), RTSTATUS_DONE);
        uint64_t bound = oracle::cheapestWithTurns(m, pa, pb, kTime);
        EXPECT_GE(result().cost, bound);
        double ratio = double(result().cost) / double(bound ? bound : 1);
        ratios.push_back(ratio);
    }
    EXPECT_GT(routes, 30);
    std::sort(ratios.begin(), ratios.end());
    std::printf("Monaco: %d routes equal to the Dijkstra's, %d pairs without a route; time mode over the bound "
                "with turns: median %.3f, max %.3f\n",
                routes, unreachable, ratios[ratios.size() / 2], ratios.back());
}

} // namespace

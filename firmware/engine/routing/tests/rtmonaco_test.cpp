// The route search on the real streets of Monaco (the OpenStreetMap extract the importer
// turns into a road map): in distance mode, with the manoeuvres, class-7 roads and closed
// bits left out of the model, every route costs what the oracle's Dijkstra finds and every
// path is legal; in time mode none beats the Dijkstra with turn costs; town journeys take the
// time town driving takes.
#include "routesearch.h"

#include "oracle.h"
#include "osmimport.h"

#include "engine/routing/rtcosts.h"
#include "engine/routing/rtnetworkloc.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtroadsegment.h"

#include <algorithm>
#include <random>
#include <cstring>

namespace {

class MonacoRouteTest : public RouteSearchFixture {
  protected:
    // The extract is imported once per process (a fifth of the suite's time when each test did
    // it again); each test takes its own copy of the roads, which it may change.
    void importMonaco()
    {
        static osmimport::Import s_import;
        static std::string s_error;
        static const bool s_imported = osmimport::importOsm(KX_MONACO_EXTRACT, s_import, &s_error);
        ASSERT_TRUE(s_imported) << s_error;
        m = s_import.roads;
    }
    // Segments of the detailed network long enough for places off their nodes, open to cars.
    std::vector<int> openDetailedSegments() const
    {
        std::vector<int> out;
        for (size_t i = 0; i < m.segments.size(); ++i)
            if (m.segments[i].end2 >= 0 && m.nodes[static_cast<size_t>(m.segments[i].end1)].level == 0 &&
                m.segments[i].length > 2 * (RTPATHCALC_NODE_SNAP + 1) && !(m.segments[i].flags & 0xC))
                out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST_F(MonacoRouteTest, DistanceModeRoutesCostWhatTheDijkstraFinds)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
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
            m.segments[i].length > 2 * (RTPATHCALC_NODE_SNAP + 1)) // places off the nodes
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
            placeOn(a, offNode(a, static_cast<uint32_t>(rng() % (m.segments[static_cast<size_t>(a)].length + 1u))), &pa);
        RoadLocation to =
            placeOn(b, offNode(b, static_cast<uint32_t>(rng() % (m.segments[static_cast<size_t>(b)].length + 1u))), &pb);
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

// With every rule of the card kept (turn restrictions, one-ways, closed and private roads), each
// journey costs what the exact search under the engine's own costs finds, by distance and by time:
// the two the driver reported (7,889 m where 7,413 m is legal, and 2.3 % over) and seeded pairs.
TEST_F(MonacoRouteTest, JourneysWithEveryRuleCostTheExactOptimum)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    auto located = [](int32_t lat, int32_t lon) {
        NamedLocation at{};
        at.x = lon;
        at.y = lat;
        at.houseNumber = RTLOCATION_NONE;
        RoadLocation l{};
        EXPECT_EQ(rtnetworkloc_locate(&l, &at), 1);
        return l;
    };
    std::vector<std::pair<RoadLocation, RoadLocation>> pairs = {
        {located(4372356, 741047), located(4372233, 735627)}, {located(4372339, 741066), located(4375861, 738135)}};
    std::vector<int> open = openDetailedSegments();
    std::mt19937 rng(90);
    for (int k = 0; k < 30; ++k) {
        int a = open[rng() % open.size()], b = open[rng() % open.size()];
        pairs.push_back({placeOn(a, offNode(a, m.segments[size_t(a)].length / 2)),
                         placeOn(b, offNode(b, m.segments[size_t(b)].length / 3))});
    }
    for (size_t k = 0; k < pairs.size(); ++k)
        for (const uint8_t *bytes : {kDistance, kTime}) {
            SCOPED_TRACE(testing::Message() << "pair " << k << (bytes == kTime ? ", time" : ", distance"));
            RouteOptions opts;
            std::memcpy(opts.bytes, bytes, 9);
            uint64_t exact = routeOracle_exact(pairs[k].first, pairs[k].second, opts);
            int status = search(bytes, pairs[k].first, pairs[k].second);
            if (exact == UINT64_MAX) {
                EXPECT_EQ(status, RTSTATUS_NO_ROUTE);
                continue;
            }
            ASSERT_EQ(status, RTSTATUS_DONE);
            EXPECT_EQ(result().cost, exact);
        }
}

// Every turn between two roads of every junction of the real streets is of a type the reference
// allows for the unit's integer headings: the routes above are held against it. (The unit shifts
// each component down to a whole unit: a reference that took the exact heading, or one rounded
// to the nearest, told a short heading's turn differently and cost the route otherwise.)
TEST_F(MonacoRouteTest, EveryTurnOfTheStreetsIsOfATypeTheReferenceAllows)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    std::vector<std::vector<int>> at(m.nodes.size());
    for (size_t i = 0; i < m.segments.size(); ++i) {
        if (m.segments[i].end2 < 0 || m.nodes[static_cast<size_t>(m.segments[i].end1)].level != 0) continue;
        at[static_cast<size_t>(m.segments[i].end1)].push_back(static_cast<int>(i));
        at[static_cast<size_t>(m.segments[i].end2)].push_back(static_cast<int>(i));
    }
    int turns = 0, off = 0;
    for (size_t n = 0; n < at.size(); ++n) {
        if (at[n].size() < 3) continue;
        for (int a : at[n])
            for (int d : at[n]) {
                RoadSegment in, out;
                if (a == d || !road_getSegment(&in, seg(a)) || !road_getSegment(&out, seg(d))) continue;
                // Both ends of one segment may be this node's: the address of the model's own end.
                const uint32_t key = m.segments[static_cast<size_t>(a)].end1 == static_cast<int>(n) ? in.end1 : in.end2;
                WorldPoint vin, vout;
                ASSERT_TRUE(rtroadsegment_getHeadingVector(&in, key, &vin) && rtroadsegment_getHeadingVector(&out, key, &vout));
                const int type = rtturncosts_getTurnType(vin, vout);
                const std::vector<int> allowed = oracle::turnTypes(m, a, d, static_cast<int>(n));
                ++turns;
                if (std::find(allowed.begin(), allowed.end(), type) != allowed.end()) continue;
                ++off;
                ADD_FAILURE() << "node " << n << ", segment " << a << " into " << d << ": "
                              << rtturncosts_getTypeName(type) << " (" << vin.x << "," << vin.y << " / " << vout.x
                              << "," << vout.y << ")";
            }
    }
    EXPECT_GT(turns, 5000);
    std::printf("Monaco: %d turns, %d of a type the reference does not allow\n", turns, off);
}

// A start or destination placed on a junction node, whichever of the node's segments the
// locator hands over, costs what the best of the searches with a direction along each of the
// node's segments costs (any other way out costs that direction's reverse heading): at nodes
// with one-ways and at nodes with turn restrictions.
TEST_F(MonacoRouteTest, APlaceOnAJunctionTakesTheBestSegmentOfTheNode)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    std::vector<std::vector<int>> at(m.nodes.size());
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const mapgen::Segment &s = m.segments[i];
        if (s.end2 < 0 || m.nodes[static_cast<size_t>(s.end1)].level != 0 || (s.flags & 0xC)) continue;
        at[static_cast<size_t>(s.end1)].push_back(static_cast<int>(i));
        at[static_cast<size_t>(s.end2)].push_back(static_cast<int>(i));
    }
    std::vector<bool> restricted(m.nodes.size());
    for (const mapgen::Manoeuvre &r : m.manoeuvres) restricted[static_cast<size_t>(r.node)] = true;
    // A location on segment `s` at `node`; with a direction, leaving the node (or reaching it).
    auto onNode = [&](int s, int node, bool fixed, bool leaving) {
        const mapgen::Segment &g = m.segments[static_cast<size_t>(s)];
        bool first = g.end1 == node;
        RoadLocation loc = placeOn(s, first ? 0 : g.length);
        loc.towardEnd = first == leaving ? 1 : 0;
        loc.distToDestNode = leaving ? g.length : 0;
        loc.numberSet = fixed ? 1 : 0;
        return loc;
    };
    struct Kind {
        const char *what;
        bool restriction;
    } const kinds[] = {{"one-way at the node", false}, {"turn restriction at the node", true}};
    std::mt19937 rng(56);
    std::vector<int> ordinary;
    for (size_t i = 0; i < m.segments.size(); ++i)
        if (m.segments[i].end2 >= 0 && m.nodes[static_cast<size_t>(m.segments[i].end1)].level == 0 &&
            m.segments[i].length > 40 && (m.segments[i].flags & 3) == 0)
            ordinary.push_back(static_cast<int>(i));
    int checked = 0, improved = 0;
    for (const Kind &k : kinds) {
        std::vector<int> nodes;
        for (size_t n = 0; n < at.size(); ++n) {
            if (at[n].size() < 3 || restricted[n] != k.restriction) continue;
            bool oneWay = std::any_of(at[n].begin(), at[n].end(), [&](int s) {
                uint32_t d = m.segments[static_cast<size_t>(s)].flags & 3;
                return d == 1 || d == 2;
            });
            if (k.restriction || oneWay) nodes.push_back(static_cast<int>(n));
        }
        ASSERT_GE(nodes.size(), 6u) << k.what;
        for (int pick = 0; pick < 6; ++pick) {
            int node = nodes[rng() % nodes.size()];
            int other = ordinary[rng() % ordinary.size()];
            RoadLocation far = placeOn(other, m.segments[static_cast<size_t>(other)].length / 2);
            for (bool asStart : {true, false}) {
                // The best of the searches with a direction along each segment of the node.
                uint64_t best = UINT64_MAX;
                for (int s : at[static_cast<size_t>(node)]) {
                    if (s == other) continue;
                    RoadLocation here = onNode(s, node, true, asStart);
                    int status = asStart ? search(kDistance, here, far) : search(kDistance, far, here);
                    if (status == RTSTATUS_DONE) best = std::min<uint64_t>(best, result().cost);
                }
                if (best == UINT64_MAX) continue;
                for (int s : at[static_cast<size_t>(node)]) {
                    if (s == other) continue;
                    SCOPED_TRACE(testing::Message() << k.what << ": node " << node << " on segment " << s
                                                    << (asStart ? " as start" : " as destination") << ", other end "
                                                    << other);
                    RoadLocation here = onNode(s, node, false, asStart);
                    ASSERT_EQ(asStart ? search(kDistance, here, far) : search(kDistance, far, here), RTSTATUS_DONE);
                    EXPECT_LE(result().cost, best);
                    EXPECT_GE(result().cost * 100, best * 99);
                    std::vector<int> path = modelPath(result());
                    int end = asStart ? path.front() : path.back();
                    const mapgen::Segment &g = m.segments[static_cast<size_t>(end)];
                    EXPECT_TRUE(g.end1 == node || g.end2 == node) << "the route's end segment leaves the node";
                    ++checked;
                    improved += end != s;
                }
            }
        }
    }
    EXPECT_GT(checked, 60);
    std::printf("Monaco: %d places on junction nodes checked, %d took another segment of the node\n", checked,
                improved);
}

// Journey times of a few Monaco routes equal those worked out from the import's speed table
// (km/h by class; one-way roads of classes 0-3 10 % faster, roundabouts and slip roads at 55 %,
// motorways at 110).
TEST_F(MonacoRouteTest, JourneyTimesFollowTheSpeedTable)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    const double kmh[8] = {100, 70, 35, 30, 27.5, 25, 15, 10};
    auto byHand = [&](const mapgen::Segment &s) {
        double v = s.form == 2 && s.roadClass == 0 ? 110 : kmh[s.roadClass];
        uint32_t d = s.flags & 3;
        if (s.flags & (oracle::ROUNDABOUT | oracle::SLIP)) v *= 0.55;
        else if ((d == 1 || d == 2) && s.roadClass <= 3) v *= 1.1;
        return s.length * 3.6 / v;
    };
    struct Journey {
        int from, to; // model segments, by their index in a seeded draw
    };
    std::vector<int> detailed = openDetailedSegments();
    std::mt19937 rng(1300);
    int journeys = 0;
    for (int tries = 0; tries < 40 && journeys < 6; ++tries) {
        int a = detailed[rng() % detailed.size()], b = detailed[rng() % detailed.size()];
        if (a == b || search(kTime, placeOn(a, m.segments[static_cast<size_t>(a)].length / 2),
                             placeOn(b, m.segments[static_cast<size_t>(b)].length / 2)) != RTSTATUS_DONE)
            continue;
        double hand = 0;
        uint64_t unit = 0, metres = 0;
        for (int k : modelPath(result())) {
            ASSERT_GE(k, 0);
            const mapgen::Segment &s = m.segments[static_cast<size_t>(k)];
            hand += byHand(s);
            metres += s.length;
            RoadSegment decoded;
            ASSERT_TRUE(road_getSegment(&decoded, seg(k)));
            unit += rttravelcosts_getDrivingSeconds(s.length, decoded.attributes);
        }
        SCOPED_TRACE(testing::Message() << "segments " << a << " -> " << b << ", " << metres << " m");
        EXPECT_NEAR(double(unit), hand, hand * 0.02 + 2);
        // A town drive: between 10 and 60 km/h on average.
        EXPECT_GT(hand, metres * 3.6 / 60);
        EXPECT_LT(hand, metres * 3.6 / 10);
        ++journeys;
    }
    EXPECT_EQ(journeys, 6);
}

// Door-to-door town driving averages 15-30 km/h: five seeded Monaco journeys of 1-5 km, each
// timed as the route summary times it (the segments at their speeds, the junctions' seconds).
TEST_F(MonacoRouteTest, TownJourneysAverageFifteenToThirtyKmh)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    std::vector<int> detailed = openDetailedSegments();
    std::mt19937 rng(64);
    int journeys = 0;
    double metresAll = 0, secondsAll = 0;
    for (int tries = 0; tries < 60 && journeys < 5; ++tries) {
        int a = detailed[rng() % detailed.size()], b = detailed[rng() % detailed.size()];
        if (a == b || search(kTime, placeOn(a, m.segments[static_cast<size_t>(a)].length / 2),
                             placeOn(b, m.segments[static_cast<size_t>(b)].length / 2)) != RTSTATUS_DONE)
            continue;
        const RoutePath &p = result();
        uint64_t metres = 0, seconds = 0, junctions = 0;
        for (uint32_t i = 0; i < p.segments->count; ++i) {
            RoadSegment s;
            ASSERT_TRUE(road_getSegment(&s, p.segments->items[i]));
            metres += s.length;
            seconds += rttravelcosts_getDrivingSeconds(s.length, s.attributes);
            junctions += path_getJunctionSeconds(&p, i);
        }
        if (metres < 1000 || metres > 5000) continue;
        double kmh = metres * 3.6 / double(seconds + junctions);
        std::printf("Monaco journey %d: %llu m, driving %llu s, junctions %llu s: %.1f km/h\n", journeys + 1,
                    static_cast<unsigned long long>(metres), static_cast<unsigned long long>(seconds),
                    static_cast<unsigned long long>(junctions), kmh);
        EXPECT_GT(junctions, 0u) << "a town journey passes junctions";
        metresAll += double(metres);
        secondsAll += double(seconds + junctions);
        ++journeys;
    }
    ASSERT_EQ(journeys, 5);
    double average = metresAll * 3.6 / secondsAll;
    EXPECT_GE(average, 15.0);
    EXPECT_LE(average, 30.0);
}

// The Allées des Boulingrins are closed to cars: a destination anywhere along them, located as
// the screens locate one, is reached where a car may arrive, and no route from the Boulevard des
// Moulins leads into them. A point whose nearest open road leaves its node only one way away
// from it was kept on the closed road, and the route drove in.
TEST_F(MonacoRouteTest, EveryPointOfAClosedStreetIsReachedWithoutDrivingIt)
{
    ASSERT_NO_FATAL_FAILURE(importMonaco());
    writeAndStart();
    std::vector<int> closed;
    int moulins = -1;
    for (size_t i = 0; i < m.segments.size(); ++i) {
        const mapgen::Segment &s = m.segments[i];
        if (s.end2 < 0) continue;
        if (s.name1.find("BOULINGRINS") != std::string::npos && (s.flags & 3) == 3) closed.push_back(int(i));
        if (moulins < 0 && s.name1.find("MOULINS$BOULEVARD") != std::string::npos && (s.flags & 0xF) == 0 &&
            s.length > 40)
            moulins = int(i);
    }
    ASSERT_GE(closed.size(), 2u);
    ASSERT_GE(moulins, 0);
    RoadLocation from = placeOn(moulins, m.segments[size_t(moulins)].length / 2);
    int points = 0;
    for (int k : closed)
        for (double share : {0.1, 0.5, 0.9}) {
            RoadLocation near = placeOn(k, uint32_t(m.segments[size_t(k)].length * share));
            NamedLocation at{};
            at.x = near.x;
            at.y = near.y;
            at.houseNumber = RTLOCATION_NONE;
            RoadLocation to{};
            SCOPED_TRACE(testing::Message() << "segment " << k << " at " << share);
            ASSERT_EQ(rtnetworkloc_locate(&to, &at), 1);
            ASSERT_EQ(search(kDistance, from, to), RTSTATUS_DONE);
            std::vector<int> path = modelPath(result());
            for (size_t n = 0; n < path.size(); ++n) {
                ASSERT_GE(path[n], 0);
                EXPECT_NE(m.segments[size_t(path[n])].flags & 3, 3u)
                    << "drives the closed segment " << path[n] << " at " << n << " of " << path.size();
            }
            ++points;
        }
    EXPECT_EQ(points, int(closed.size()) * 3);
}

} // namespace

// The route search against the oracles on seeded grids in all four quadrants, left- and
// right-hand traffic (cheapest in distance mode, never below a Dijkstra with turn costs in time
// mode, every path legal and costed as its segments and turns), one-segment routes, the median U-turn and the node
// limit.
#include "routesearch.h"

#include "engine/routing/rtcosts.h"
#include "oracle.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Quadrant {
    int32_t x, y;
};

class PathCalcTest : public RouteSearchFixture {
  protected:
    // A seeded grid in the quadrant, left-hand traffic in the west, written and started.
    void loadGrid(const Quadrant &q, uint32_t seed)
    {
        m = {};
        RouteGridOptions grid;
        grid.x = q.x;
        grid.y = q.y;
        grid.seed = seed + static_cast<uint32_t>(q.x < 0) * 3 + static_cast<uint32_t>(q.y < 0) * 7;
        buildRouteGrid(m, grid);
        m.flags = q.x < 0 ? 1 : 0;
        writeAndStart();
    }
};

const Quadrant kQuadrants[] = {{1000000, 5000000}, {-1000000, 5000000}, {-1000000, -4000000}, {1000000, -4000000}};

TEST_F(PathCalcTest, DistanceModeFindsTheOracleCostAndTimeModeNeverBeatsTheLowerBound)
{
    double worst = 1, sum = 0;
    int timed = 0;
    for (const Quadrant &q : kQuadrants) {
        for (uint32_t seed : {11u, 29u}) {
            loadGrid(q, seed);
            std::mt19937 rng(seed);
            for (int pair = 0; pair < 6; ++pair) {
                int a = static_cast<int>(rng() % m.segments.size()), b = static_cast<int>(rng() % m.segments.size());
                if (a == b) continue;
                oracle::Place pa, pb;
                RoadLocation from = placeOn(a, offNode(a, static_cast<uint32_t>(rng() % 200)), &pa);
                RoadLocation to = placeOn(b, offNode(b, static_cast<uint32_t>(rng() % 200)), &pb);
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
                        // With turns the path's cost is its segments and each turn's cost.
                        auto [low, high] = oracle::pathCostWithTurns(m, modelPath(result()), pa, pb, opts);
                        EXPECT_LE(low, result().cost);
                        EXPECT_GE(high, result().cost);
                        uint64_t bound = oracle::cheapestWithTurns(m, pa, pb, opts);
                        EXPECT_GE(bound, best);
                        EXPECT_GE(result().cost, bound);
                        double ratio = bound ? double(result().cost) / double(bound) : 1;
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
    std::printf("time mode: engine / Dijkstra with turn costs over %d routes: mean %.3f, max %.3f\n", timed,
                sum / timed, worst);
}

// Once the two searches have met, finishing the search must not undo what meeting saved: in
// distance mode, where the estimate is the road's own measure, both searches together expand at
// most three fifths of the nodes a one-way Dijkstra settles before it reaches the destination
// (about 0.55 on these grids; 0.67 while both searches ran on to the end).
TEST_F(PathCalcTest, AMetSearchEndsWithinWhatAOneWayDijkstraSettles)
{
    uint64_t expanded = 0, settled = 0;
    for (const Quadrant &q : kQuadrants) {
        loadGrid(q, 41u);
        std::mt19937 rng(41u);
        int routes = 0;
        for (int pair = 0; pair < 16; ++pair) {
            int a = static_cast<int>(rng() % m.segments.size()), b = static_cast<int>(rng() % m.segments.size());
            if (a == b) continue;
            oracle::Place pa, pb;
            RoadLocation from = placeOn(a, offNode(a, static_cast<uint32_t>(rng() % 200)), &pa);
            RoadLocation to = placeOn(b, offNode(b, static_cast<uint32_t>(rng() % 200)), &pb);
            SCOPED_TRACE(testing::Message() << "quadrant " << q.x << "," << q.y << " pair " << a << "->" << b);
            uint32_t before = 0;
            uint64_t best = oracle::cheapest(m, pa, pb, kDistance, &before);
            if (best == UINT64_MAX) continue;
            ASSERT_EQ(search(kDistance, from, to), RTSTATUS_DONE);
            EXPECT_EQ(result().cost, best);
            const SearchState *state = rtapibase_getSearch();
            expanded += state->expanded[0] + state->expanded[1];
            settled += before;
            ++routes;
        }
        EXPECT_GT(routes, 8) << "quadrant " << q.x << "," << q.y;
        rtpathcalc_freeNodes();
        TearDown();
        SetUp();
    }
    std::printf("%llu expansions, %llu nodes settled by a one-way Dijkstra\n", static_cast<unsigned long long>(expanded),
                static_cast<unsigned long long>(settled));
    EXPECT_LE(expanded * 5, settled * 3);
}

TEST_F(PathCalcTest, StartAndDestinationOnOneSegment)
{
    // W -in- A -on- B: `on` is two-way or one-way toward B; W and B are dead ends.
    struct Case {
        uint32_t flags;
        uint32_t from, to; // metres from A
        int status;
        uint8_t reversed;
    };
    const Case cases[] = {
        {0, 100, 400, RTSTATUS_DONE, 0},
        {0, 400, 100, RTSTATUS_DONE, 1},
        {2, 100, 400, RTSTATUS_DONE, 0},
        {2, 400, 100, RTSTATUS_NO_ROUTE, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.flags << " " << k.from << "->" << k.to);
        m = {};
        m.places.push_back({});
        int w = m.addNode(1000000, 5000000), a = m.addNode(1001000, 5000000), b = m.addNode(1002000, 5000000);
        m.addSegment(w, a, 5);
        int on = m.addSegment(a, b, 5);
        m.segments[static_cast<size_t>(on)].flags = k.flags;
        writeAndStart();
        RoadLocation from = placeOn(on, k.from), to = placeOn(on, k.to);
        ASSERT_EQ(search(kDistance, from, to), k.status);
        if (k.status == RTSTATUS_DONE) {
            EXPECT_EQ(modelPath(result()), std::vector<int>{on});
            EXPECT_EQ(result().startShape.count, 0u);
            const SegmentShape &e = result().endShape;
            ASSERT_GE(e.count, 2u);
            EXPECT_EQ(e.points[0].x, from.x);
            EXPECT_EQ(e.points[e.count - 1].x, to.x);
            EXPECT_EQ(e.reversed, k.reversed);
            EXPECT_EQ(result().cost, k.from > k.to ? k.from - k.to : k.to - k.from);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PathCalcTest, MedianUturnFollowsTheAllowanceByte)
{
    // A dual carriageway: eastbound W-N11-N14, westbound N15-N12-E, a 22 m gap N11-N12 and
    // a loop of about 430 m from N14 to N15 at its end.
    const int32_t x = 1000000, y = 5000000;
    m.places.push_back({});
    int w = m.addNode(x, y), n11 = m.addNode(x + 1000, y), n14 = m.addNode(x + 2000, y);
    int e = m.addNode(x, y + 20), n12 = m.addNode(x + 1000, y + 20), n15 = m.addNode(x + 2000, y + 20);
    int n16 = m.addNode(x + 2300, y + 10);
    int east1 = m.addSegment(w, n11, 5, "DUAL ROAD"), east2 = m.addSegment(n11, n14, 5, "DUAL ROAD");
    int west2 = m.addSegment(n15, n12, 5, "DUAL ROAD"), west1 = m.addSegment(n12, e, 5, "DUAL ROAD");
    for (int s : {east1, east2, west2, west1}) m.segments[static_cast<size_t>(s)].flags = 2;
    int gap = m.addSegment(n11, n12, 5);
    m.addSegment(n14, n16, 5);
    m.addSegment(n16, n15, 5);
    writeAndStart();
    ASSERT_LE(m.segments[static_cast<size_t>(gap)].length, 25);
    auto run = [&](uint8_t allowance) {
        uint8_t opts[9];
        std::memcpy(opts, kTime, 9);
        opts[RTOPT_UTURN_ALLOWANCE] = allowance;
        EXPECT_EQ(search(opts, placeOn(east1, 200), placeOn(west1, 600)), RTSTATUS_DONE);
        std::vector<int> p = modelPath(result());
        return std::make_pair(std::find(p.begin(), p.end(), gap) != p.end(), result().cost);
    };
    auto [gapAtFree, costFree] = run(255);
    auto [gapAtNone, costNone] = run(0);
    auto [gapAtHalf, costHalf] = run(128);
    EXPECT_TRUE(gapAtFree);
    EXPECT_FALSE(gapAtNone);
    EXPECT_GT(costNone, costFree);
    // At 128 the gap costs ((255 - 128) x 6000 / 256) x 255 / 256 more, or the loop is taken.
    uint32_t penalty = ((255 - 128) * 6000 / 256) * 255 / 256;
    EXPECT_EQ(costHalf, std::min(costFree + penalty, costNone));
    EXPECT_EQ(gapAtHalf, costFree + penalty < costNone);
}

TEST_F(PathCalcTest, MedianUturnAtATwoSegmentNodeCostsTheSameWhereverTheSearchesMeet)
{
    // A dual carriageway that ends in a 22 m turning link: eastbound W-N11, the link N11-N12,
    // westbound N12-E. N11 and N12 join two segments each, where the expansion never applies
    // the U-turn rule; meeting at N12 must not apply it either.
    const int32_t x = 1000000, y = 5000000;
    m.places.push_back({});
    int w = m.addNode(x, y), n11 = m.addNode(x + 1000, y), n12 = m.addNode(x + 1000, y + 20), e = m.addNode(x, y + 20);
    int east = m.addSegment(w, n11, 5, "DUAL ROAD"), west = m.addSegment(n12, e, 5, "DUAL ROAD");
    for (int s : {east, west}) m.segments[static_cast<size_t>(s)].flags = 2;
    int link = m.addSegment(n11, n12, 5);
    writeAndStart();
    ASSERT_LE(m.segments[static_cast<size_t>(link)].length, 25);

    uint8_t none[9];
    std::memcpy(none, kTime, 9);
    none[RTOPT_UTURN_ALLOWANCE] = 0;
    ASSERT_EQ(search(kTime, placeOn(east, 200), placeOn(west, 600)), RTSTATUS_DONE);
    uint32_t freeCost = result().cost;
    ASSERT_EQ(search(none, placeOn(east, 200), placeOn(west, 600)), RTSTATUS_DONE);
    EXPECT_EQ(result().cost, freeCost);

    // The two searches meeting at N12: the origin came over the link from N11, turning left
    // there as it turns left again onto the westbound carriageway.
    rtsearchnode_init();
    auto searchNode = [&](int at, int segment, SearchNode *parent, uint32_t g) {
        SearchNode *n = rtsearchnode_alloc();
        *n = {};
        n->key = node(at);
        n->segment = seg(segment);
        n->parent = rtsearchnode_link(parent);
        rtsearchnode_setG(n, g);
        return n;
    };
    SearchNode *atN11 = searchNode(n11, east, nullptr, 100), *origin = searchNode(n12, link, atN11, 120);
    rtsearchnode_setTurnType(origin, TURN_DEAD_LEFT);
    SearchNode *destination = searchNode(n12, west, nullptr, 50);
    for (const uint8_t *opts : {kTime, static_cast<const uint8_t *>(none)}) {
        RouteOptions o;
        std::memcpy(o.bytes, opts, 9);
        ConvergencePoint cp;
        rtconvergencept_init(&cp, &o, origin, destination, 1);
        ASSERT_EQ(rtconvergencept_evaluate(&cp), 1) << "allowance " << int(opts[RTOPT_UTURN_ALLOWANCE]);
        EXPECT_EQ(cp.turnType, TURN_DEAD_LEFT);
        EXPECT_EQ(rtconvergencept_getCost(&cp), 170u) << "no turn cost at two segments, no U-turn penalty";
    }
    rtsearchnode_freeAll();
}

// A close reached from a town only along a road the options avoid, which winds so far round that
// the search on its side takes the whole town first. The search from the close runs dry at once
// (the rules keep it off that road); the other one goes on past its lead while it has nodes left
// on the road its place lies on, and ends as soon as it has none.
TEST_F(PathCalcTest, APlaceOnAnAvoidedRoadReachesAPlaceWhoseSearchRanDry)
{
    struct Case {
        const char *name;
        int optionByte;  // the road is unsealed (avoided by byte 6) or a toll road (byte 5)
        bool startOnIt;  // else the destination lies on it
        bool joined;     // the road reaches the close
    };
    const Case cases[] = {
        {"start on an unsealed road", RTOPT_AVOID_UNSEALED, true, true},
        {"destination on an unsealed road", RTOPT_AVOID_UNSEALED, false, true},
        {"start on a toll road", RTOPT_AVOID_TOLLS, true, true},
        {"destination on a toll road", RTOPT_AVOID_TOLLS, false, true},
        {"the close not joined to the road", RTOPT_AVOID_UNSEALED, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        m = {};
        m.places.push_back({});
        const int side = 60;
        std::vector<int> town;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) town.push_back(m.addNode(1000000 + c * 100, 5000000 + r * 70));
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                int here = town[static_cast<size_t>(r * side + c)];
                if (c + 1 < side) m.addSegment(here, town[static_cast<size_t>(r * side + c + 1)], 5, "STREET");
                if (r + 1 < side) m.addSegment(here, town[static_cast<size_t>((r + 1) * side + c)], 5, "AVENUE");
            }
        // From the middle of the town's east edge 6000 units east, 4000 north and 5400 back west.
        int last = town[static_cast<size_t>(side / 2 * side + side - 1)];
        const auto edge = m.nodes[static_cast<size_t>(last)].pos;
        int road = -1;
        const int32_t corners[][2] = {{6000, 0}, {6000, 4000}, {600, 4000}};
        for (const auto &c : corners) {
            const auto from = m.nodes[static_cast<size_t>(last)].pos;
            const int32_t dx = edge.x + c[0] - from.x, dy = edge.y + c[1] - from.y;
            const int pieces = static_cast<int>((std::abs(dx) + std::abs(dy)) / 500);
            for (int i = 1; i <= pieces; ++i) {
                int n = m.addNode(from.x + dx * i / pieces, from.y + dy * i / pieces);
                int s = m.addSegment(last, n, 5, "LONG ROAD");
                mapgen::Segment &g = m.segments[static_cast<size_t>(s)];
                if (k.optionByte == RTOPT_AVOID_UNSEALED) g.form = 1;
                else g.flags |= oracle::TOLL;
                if (road < 0) road = s;
                last = n;
            }
        }
        const auto end = m.nodes[static_cast<size_t>(last)].pos;
        int z = k.joined ? last : m.addNode(end.x, end.y + 100);
        int p = m.addNode(end.x + 300, end.y + 300), q = m.addNode(end.x - 300, end.y + 300);
        m.addSegment(z, p, 5, "CLOSE");
        int close = m.addSegment(p, q, 5, "CLOSE");
        m.addSegment(q, z, 5, "CLOSE");
        writeAndStart();
        uint8_t opts[9];
        std::memcpy(opts, kDistance, 9);
        opts[k.optionByte] = 1;
        RouteOptions o;
        std::memcpy(o.bytes, opts, 9);
        RoadLocation onRoad = placeOn(road, 100), inClose = placeOn(close, 200);
        const RoadLocation &from = k.startOnIt ? onRoad : inClose, &to = k.startOnIt ? inClose : onRoad;
        int status = search(opts, from, to);
        if (!k.joined) {
            EXPECT_EQ(status, RTSTATUS_NO_ROUTE);
            // The lead and the road's pieces, not the town's 3600 streets to their end.
            EXPECT_LT(result().searchNodesUsed, RTPATHCALC_SIDE_LEAD + 300);
        } else {
            // Distance mode on two-way roads: the way back costs the same, and the oracle follows
            // an avoided road from the start as far as it goes.
            EXPECT_EQ(status, RTSTATUS_DONE);
            if (status == RTSTATUS_DONE) {
                EXPECT_EQ(result().cost, routeOracle_exact(onRoad, inClose, o));
            }
        }
        TearDown();
        SetUp();
    }
}

TEST(PathCalcLimits, NodeLimitAfterTheFirstMeeting)
{
    struct Case {
        uint32_t used, limit;
    };
    const Case cases[] = {{40000, 47500}, {8000, 13000}, {0, 5000}, {26667, 26667 + 5000}, {26672, 26672 + 5001}};
    for (const Case &c : cases) EXPECT_EQ(rtpathcalc_nodeLimitAfterMeeting(c.used), c.limit) << c.used;
}

} // namespace

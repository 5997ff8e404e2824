// The routing interface on a written street grid: itineraries of up to 16 destinations
// calculated leg by leg in slices, cancel and clear (search nodes back to the map cache),
// reroutes, failures per leg, the vehicle speed, and bans ahead of the vehicle.
#include "routesearch.h"

#include "engine/mapdata/enmcache.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtoptions.h"

namespace {

// Plays the caller of the routing interface on a generated street grid and checks each outcome
// against the grid's own model. A place is named by the index of a model segment: it becomes a
// named location at the segment's middle and goes in as a destination or a start. The calculation
// is then stepped to its end, and the stored legs are read back from the one shared journey. The
// grid has to be built and started before a place is taken, because places are measured on the
// model. Journey, bans, search node limit, node allocator and vehicle source are set through free
// functions, so what one step sets holds for the steps after it.
class RoutingInterfaceTest : public RouteSearchFixture {
  protected:
    // Model index of the segment cut off from the grid; -1 unless `build(true)` ran.
    int island = -1;

    void build(bool withIsland = false)
    {
        RouteGridOptions grid;
        grid.oneWayPercent = 0;
        grid.forms = false;
        // The fixed seed gives the same grid on each run, so the segment numbers written into the
        // tests keep naming the same streets.
        grid.seed = 5;
        buildRouteGrid(m, grid);
        if (withIsland) {
            // Both nodes are new and joined only to each other, so no route leads onto this
            // segment or off it. It is added last, which makes it the last index of the model.
            int a = m.addNode(grid.x + 20000, grid.y), b = m.addNode(grid.x + 21000, grid.y);
            island = m.addSegment(a, b, 5, "ISLAND ROAD");
        }
        writeAndStart();
    }
    NamedLocation at(int segment) const
    {
        // Only coordinates are handed over, not the segment, so the interface has to find the
        // street again. The middle keeps the place away from junctions, where several segments
        // would be equally near.
        RoadLocation loc = placeOn(segment, m.segments[static_cast<size_t>(segment)].length / 2);
        NamedLocation n{};
        n.x = loc.x;
        n.y = loc.y;
        n.houseNumber = RTLOCATION_NONE;
        return n;
    }
    int append(int segment)
    {
        NamedLocation n = at(segment);
        return rtv3api_appendDestination(&n);
    }
    // `segment` is where the journey starts; the destinations must have been appended before.
    int calculate(int segment)
    {
        NamedLocation n = at(segment);
        return rtv3api_calculateRoute(&n);
    }
    // `segment` is the new start of the current leg; this is refused until a leg has been
    // calculated.
    int recalculate(int segment)
    {
        NamedLocation n = at(segment);
        return rtv3api_recalculateRoute(&n);
    }
    // Turns a location of the engine into the oracle's form: model index and the distances to both
    // ends. The location must lie on a segment of the model, as the search by segment id has no
    // answer for another one.
    oracle::Place placeOf(const RoadLocation &loc) const
    {
        int index = 0;
        while (index < static_cast<int>(m.segments.size()) && seg(index) != loc.segment) ++index;
        const mapgen::Segment &s = m.segments[static_cast<size_t>(index)];
        uint32_t l = std::min<uint32_t>(s.length, static_cast<uint32_t>(std::max(0, loc.distToDestNode)));
        // `distToDestNode` counts toward the node being driven to, so the direction decides which
        // end it belongs to. On a segment of 100 with 30 left, travel toward the end gives 70 to
        // end1 and 30 to end2; the other direction gives 30 and 70.
        uint32_t toEnd1 = loc.towardEnd ? s.length - l : l;
        return {index, toEnd1, s.length - toEnd1};
    }
    // Steps to the end; the results seen, checking that progress never falls.
    int stepToEnd(uint32_t iterations = 300)
    {
        int last = 0, r = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            r = rtv3api_stepCalculation(iterations);
            // A negative result is a failure and 255 is completion; anything else is progress and
            // the calculation goes on.
            if (r < 0 || r == 255) return r;
            EXPECT_GE(r, last);
            last = r;
        }
        ADD_FAILURE() << "the calculation does not end";
        return r;
    }
    // Every calculated leg is legal and as cheap as the turn-free Dijkstra allows.
    void expectLegsValid(int from, int to)
    {
        Journey *j = rtapibase_getJourney();
        for (int n = from; n < to; ++n) {
            SCOPED_TRACE(n);
            // A failed assertion leaves only this helper; the calling test carries on.
            ASSERT_EQ(rtv3api_getLegStatus(static_cast<uint32_t>(n)), RTSTATUS_DONE);
            const JourneyLeg &leg = j->legs[n];
            oracle::Place a = placeOf(leg.start), b = placeOf(leg.end);
            RouteOptions o;
            // Legs are judged by the default options, so this check fits only journeys calculated
            // with them.
            rtoptions_setDefaults(&o);
            oracle::Verdict v = oracle::validate(m, modelPath(leg.path), a, b, o.bytes);
            EXPECT_EQ(v.fault, "");
            // The Dijkstra ignores turns, so its cost is a lower bound and not the expected value.
            // The bound is not applied when both places share a segment.
            if (a.segment != b.segment) { EXPECT_GE(leg.path.cost, oracle::cheapest(m, a, b, o.bytes)); }
        }
    }
    // Meaningful only as a difference: tests compare it with a reading taken before the search
    // took its nodes.
    uint32_t cacheUse() const
    {
        MapCacheStats s;
        mapcache_getStats(&s);
        return s.mallocUnits;
    }
};

TEST_F(RoutingInterfaceTest, SixteenDestinationsGiveSixteenValidLegs)
{
    build();
    std::mt19937 rng(3);
    for (int i = 0; i < RTROUTE_MAX_DESTINATIONS; ++i)
        ASSERT_EQ(append(static_cast<int>(rng() % m.segments.size())), 1) << i;
    NamedLocation extra = at(0);
    // With 16 destinations held, both appending and inserting are refused with 0, and the leg
    // count below stays at 16.
    EXPECT_EQ(rtv3api_appendDestination(&extra), 0);
    EXPECT_EQ(rtv3api_insertDestination(3, &extra), 0);
    NamedLocation start = at(7);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    // The refused second start must leave the running calculation intact, since the steps below
    // still bring it to 255.
    EXPECT_EQ(rtv3api_calculateRoute(&start), -1) << "a calculation is running";
    EXPECT_EQ(rtv3api_stepCalculation(1), 0) << "an overall progress of 1 reads as 0";
    EXPECT_EQ(stepToEnd(), 255);
    EXPECT_EQ(rtv3api_getLegCount(), 16);
    expectLegsValid(0, 16);
    // An index past the last leg reads as 0 and not as a negative failure.
    EXPECT_EQ(rtv3api_getLegStatus(16), 0);

    // A segment's shape is copied only into a buffer that holds it.
    WorldPoint buffer[RTROUTE_SHAPE_POINTS];
    // `count` goes in as the buffer's capacity and comes back as the number of points the shape
    // has. One point is too few for any segment, so the call returns 0 but still tells the size
    // needed.
    uint32_t count = 1;
    EXPECT_EQ(rtapibase_getLegSegmentShape(3, 1, buffer, &count), 0);
    uint32_t needed = count;
    EXPECT_GE(needed, 2u);
    count = RTROUTE_SHAPE_POINTS;
    EXPECT_EQ(rtapibase_getLegSegmentShape(3, 1, buffer, &count), 1);
    EXPECT_EQ(count, needed);
    count = RTROUTE_SHAPE_POINTS;
    // For a leg that does not exist the count is set to 0, so a caller looping over it reads no
    // points.
    EXPECT_EQ(rtapibase_getLegSegmentShape(16, 1, buffer, &count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(RoutingInterfaceTest, StartAndItineraryRefusals)
{
    build();
    NamedLocation start = at(7), nowhere = at(7);
    nowhere.x = -1;
    EXPECT_EQ(rtv3api_calculateRoute(&start), -1) << "empty itinerary";
    // A destination is needed first: with an empty itinerary the answer is -1, which would hide
    // the -3 for a start that cannot be placed.
    ASSERT_EQ(rtv3api_appendDestination(&start), 1);
    EXPECT_EQ(rtv3api_calculateRoute(&nowhere), -3);
    EXPECT_EQ(rtv3api_appendDestination(&nowhere), 0);
    EXPECT_EQ(rtv3api_stepCalculation(100), -1) << "not running";
    EXPECT_EQ(rtv3api_recalculateRoute(&start), -1) << "no calculated leg";
}

TEST_F(RoutingInterfaceTest, CancelKeepsStoredLegsAndReturnsTheNodesToTheCache)
{
    build();
    uint32_t before = cacheUse();
    for (int s : {10, 60, 120}) ASSERT_EQ(append(s), 1);
    NamedLocation start = at(170);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    // Step until leg 1 is stored and leg 2 has started its search.
    Journey *j = rtapibase_getJourney();
    // Slices of 5 are small enough to stop while leg 2 is still searching; a large slice could
    // finish it within one call. The guard may also run out, hence the assertion after the loop.
    for (int guard = 0; guard < 10000 && !(j->legs[1].status == RTSTATUS_DONE && j->legs[2].status >= 1); ++guard) {
        int r = rtv3api_stepCalculation(5);
        ASSERT_GE(r, 0);
        EXPECT_EQ(rtv3api_getLegStatus(2) >= 0, true) << "a leg being calculated or waiting is no failure";
    }
    ASSERT_EQ(j->legs[1].status, RTSTATUS_DONE);
    EXPECT_GT(cacheUse(), before) << "leg 2's search holds nodes";
    EXPECT_GE(rtv3api_getLegStatus(2), 1) << "the leg being calculated reports its progress";
    rtv3api_cancelCalculation();
    EXPECT_EQ(cacheUse(), before);
    // Cancelling drops only the unfinished leg: legs 0 and 1 stay usable, and leg 2 then reads -1.
    expectLegsValid(0, 2);
    EXPECT_EQ(rtv3api_getLegStatus(2), -1);

    // Clearing a running calculation frees its nodes too.
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    ASSERT_GE(rtv3api_stepCalculation(3), 0);
    // Clearing goes further than cancelling, as the stored legs and the destinations go too.
    rtv3api_clearRoute();
    EXPECT_EQ(cacheUse(), before);
    EXPECT_EQ(rtv3api_getLegCount(), 0);
    EXPECT_EQ(rtv3api_getDestinationCount(), 0);
}

TEST_F(RoutingInterfaceTest, FailedLegsDoNotStopTheJourney)
{
    build(true);
    // The island is the end of leg 0 and the start of leg 1, so both legs fail. That leg 1 has a
    // status of its own shows it was still tried after leg 0 failed.
    ASSERT_EQ(append(island), 1);
    ASSERT_EQ(append(40), 1);
    NamedLocation start = at(3);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    EXPECT_EQ(stepToEnd(), -1);
    EXPECT_EQ(rtv3api_getLegStatus(0), RTSTATUS_NO_ROUTE);
    EXPECT_EQ(rtv3api_getLegStatus(1), RTSTATUS_NO_ROUTE);

    // Out of search nodes before the searches meet.
    rtv3api_clearRoute();
    // The island holds the last index, so size minus 2 is the last street of the grid. A route to
    // it exists, and only the limit of 30 nodes makes the leg fail, hence a different status from
    // the island's.
    ASSERT_EQ(append(static_cast<int>(m.segments.size()) - 2), 1);
    rtsearchnode_setMaximum(30);
    ASSERT_EQ(calculate(0), 0);
    EXPECT_EQ(stepToEnd(), -1);
    EXPECT_EQ(rtv3api_getLegStatus(0), RTSTATUS_NO_MEMORY);
}

TEST_F(RoutingInterfaceTest, CacheTooSmallForOneChunkFailsTheLegWithoutCrashing)
{
    build();
    // A map cache that cannot supply even the smallest chunk of search nodes.
    static const SearchNodeAllocator kFull = {[](uint32_t) -> void * { return nullptr; }, [](void *) {}};
    // The allocator is handed over by address, so `kFull` is static. It is set after the map has
    // started, and the null at the end of the test takes it out of use again.
    rtsearchnode_setAllocator(&kFull);
    ASSERT_EQ(append(120), 1);
    // Starting still succeeds; the lack of nodes shows only when the calculation is stepped.
    ASSERT_EQ(calculate(3), 0);
    EXPECT_EQ(stepToEnd(), -1);
    EXPECT_EQ(rtv3api_getLegStatus(0), RTSTATUS_NO_START);
    EXPECT_TRUE(logged("can not allocate space for searchNodes"));
    rtsearchnode_setAllocator(nullptr);
}

TEST_F(RoutingInterfaceTest, RerouteRecalculatesTheCurrentLegOnly)
{
    build();
    for (int s : {50, 90}) ASSERT_EQ(append(s), 1);
    ASSERT_EQ(calculate(5), 0);
    ASSERT_EQ(stepToEnd(), 255);
    Journey *j = rtapibase_getJourney();
    // The id is kept as well as the path, because a leg calculated again could come out with the
    // same segments and pass unnoticed.
    uint32_t laterId = j->legs[1].path.id;
    std::vector<int> laterPath = modelPath(j->legs[1].path);
    ASSERT_EQ(recalculate(30), 0);
    EXPECT_EQ(stepToEnd(), 255);
    EXPECT_EQ(rtapibase_isLegRerouted(0), 1);
    EXPECT_EQ(j->legs[1].path.id, laterId);
    EXPECT_EQ(modelPath(j->legs[1].path), laterPath);
    expectLegsValid(0, 2);
}

TEST_F(RoutingInterfaceTest, BanAtALocationAndAvoidAreasThroughTheInterface)
{
    build();
    NamedLocation where = at(50), nowhere = at(50);
    nowhere.x = -1;
    EXPECT_EQ(rtv3api_banSegmentAt(&where, 3), 1);
    EXPECT_EQ(rtv3api_banSegmentAt(&nowhere, 3), 0);
    EXPECT_EQ(rtdeprecated_getSegmentBanType(seg(50)), 3);
    EXPECT_EQ(rtbansegments_getCount(), 1) << "a map without a major network has no twin to ban";
    rtv3api_clearBannedSegments();
    EXPECT_EQ(rtdeprecated_getSegmentBanType(seg(50)), 0);

    // The screens delete every held area while walking the list.
    Rect r{0, 0, 10, 10};
    for (int i = 0; i < 4; ++i) ASSERT_NE(rtv3api_addBanArea(r, 1), nullptr);
    EXPECT_EQ(rtv3api_addBanArea(r, 0), nullptr);
    int deleted = 0;
    // The call for the next area takes no argument, so the position in the list is kept behind the
    // interface and has to survive the deletion of the area just returned. If it were lost, fewer
    // than 4 would be counted.
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getNextBanArea(), ++deleted) {
        Rect got;
        uint8_t type = 0;
        EXPECT_EQ(rtv3api_getBanArea(a, &got, &type), 1);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(rtv3api_deleteBanArea(a), 1);
    }
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(rtbanareas_getCount(), 0);
}

// The screens cut a calculation into slices of whatever size keeps the unit responsive; what a
// search carries from one slice to the next (its side, the manoeuvre and hint rings, the best
// meeting, the counters) must not depend on where the cuts fall. A grid big enough for many
// slices per leg, with manoeuvre records that keep the rings busy across the cuts; too small
// to reach the first thinning, which runs once per slice by design.
TEST_F(RoutingInterfaceTest, SliceSizeDoesNotChangeTheJourney)
{
    RouteGridOptions grid;
    grid.columns = grid.rows = 30;
    grid.oneWayPercent = 10;
    grid.seed = 11;
    buildRouteGrid(m, grid);
    // Nodes are numbered row by row: with 30 columns, column 2 of row 3 is 3 * 30 + 2 = 92.
    auto node = [&](int c, int r) { return r * grid.columns + c; };
    // Finds the segment joining two nodes whichever way it was drawn, or -1. The callers below
    // pass neighbouring nodes of the grid.
    auto between = [&](int a, int b) {
        for (size_t i = 0; i < m.segments.size(); ++i)
            if ((m.segments[i].end1 == a && m.segments[i].end2 == b) ||
                (m.segments[i].end1 == b && m.segments[i].end2 == a))
                return static_cast<int>(i);
        return -1;
    };
    // Coming in from the west: at some junctions the road obliges a left turn and one more
    // block north, at others going straight on is prohibited.
    for (int r = 2; r + 2 < grid.rows; r += 3)
        for (int c = 2; c + 1 < grid.columns; c += 3) {
            // At r = 2, c = 2 these are nodes 61, 62, 92 and 122: east into b, then north through
            // g to h. The sum 4 is even, so the left turn is obliged; at c = 5 the sum is 7 and
            // going straight on is prohibited. The loop bounds keep h and the node east of b
            // inside the grid.
            int a = node(c - 1, r), b = node(c, r), g = node(c, r + 1), h = node(c, r + 2);
            if ((r + c) % 2 == 0) {
                std::vector<int> path{between(a, b), between(b, g), between(g, h)};
                m.manoeuvres.push_back({b, 1, path});
                // The obliged path runs through two junctions, so the same path is recorded at b
                // and again at g.
                m.manoeuvres.push_back({g, 1, path});
            } else {
                m.manoeuvres.push_back({b, 2, {between(a, b), between(b, node(c + 1, r))}});
            }
        }
    writeAndStart();
    const int corner = between(node(0, 0), node(1, 0));
    const int stops[] = {between(node(28, 29), node(29, 29)), between(node(29, 0), node(29, 1)),
                         between(node(14, 15), node(15, 15))};

    // What has to match between two runs. The number of search nodes is included because equal
    // routes alone could come from different searches.
    struct Leg {
        int status;
        uint32_t cost, searchNodes;
        std::vector<int> path;
    };
    struct Run {
        uint32_t calls = 0;
        std::vector<Leg> legs;
    };
    // Runs the same journey from a cleared state and copies the results out, since the next run
    // replaces the shared journey they are read from.
    auto journey = [&](uint32_t slice) {
        Run run;
        rtv3api_clearRoute();
        for (int s : stops) EXPECT_EQ(append(s), 1);
        EXPECT_EQ(calculate(corner), 0);
        int r = 0;
        do r = rtv3api_stepCalculation(slice), ++run.calls;
        while (r >= 0 && r != 255 && run.calls < 1000000);
        EXPECT_EQ(r, 255) << "slice " << slice;
        Journey *j = rtapibase_getJourney();
        for (int n = 0; n < rtv3api_getLegCount(); ++n)
            run.legs.push_back({rtv3api_getLegStatus(static_cast<uint32_t>(n)), j->legs[n].path.cost,
                                j->legs[n].path.searchNodesUsed, modelPath(j->legs[n].path)});
        return run;
    };

    // The reference is cut as little as the interface allows, though it may still take several
    // calls.
    const Run whole = journey(UINT32_MAX);
    ASSERT_EQ(whole.legs.size(), 3u);
    expectLegsValid(0, 3);
    for (uint32_t slice : {1u, 7u, 200u, 500u}) {
        SCOPED_TRACE(slice);
        Run cut = journey(slice);
        // Guards the test itself: if the reference took 4 calls, a sliced run must take at least
        // 8, or the cuts would hardly be exercised.
        EXPECT_GE(cut.calls, 2 * whole.calls) << "the legs must span several slices";
        ASSERT_EQ(cut.legs.size(), whole.legs.size());
        for (size_t n = 0; n < whole.legs.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(cut.legs[n].status, RTSTATUS_DONE);
            EXPECT_EQ(cut.legs[n].cost, whole.legs[n].cost);
            EXPECT_EQ(cut.legs[n].path, whole.legs[n].path);
            EXPECT_EQ(cut.legs[n].searchNodes, whole.legs[n].searchNodes) << "the same search, cut elsewhere";
        }
    }
}

// The callbacks below capture nothing, so the values they report have to be static. They outlast a
// test, which is why each test sets the ones it relies on.
struct FakeVehicle {
    static inline int locked = 0, fix = 0;
    static inline int32_t lockSpeed = 0, gpsSpeed = 0, pathIndex = -1, dist = 0;
    static inline RtVehicleRoad road{};
};
// The entries are matched by position, so their order must follow the fields of `RtVehicleSource`.
const RtVehicleSource kFake = {
    [] { return FakeVehicle::locked; },
    [] { return FakeVehicle::lockSpeed; },
    [] { return FakeVehicle::fix; },
    [] { return FakeVehicle::gpsSpeed; },
    [] { return FakeVehicle::pathIndex; },
    [] { return FakeVehicle::dist; },
    [](RtVehicleRoad *out) {
        *out = FakeVehicle::road;
        return FakeVehicle::locked;
    },
};

TEST(RoutingVehicle, SpeedFromLockThenFixElseThirteen)
{
    struct Case {
        int locked, fix;
        int32_t lockSpeed, gpsSpeed, expected;
    };
    // In turn: a lock wins over a fix and the sign is dropped (-20 gives 20); without a lock the
    // fix counts (-7 gives 7); with neither, the speeds are ignored and 13 is used; a locked speed
    // of 0 is a real value and does not fall back.
    const Case cases[] = {{1, 1, -20, 7, 20}, {0, 1, -20, -7, 7}, {0, 0, 20, 7, 13}, {1, 0, 0, 7, 0}};
    rtapibase_setVehicleSource(nullptr);
    EXPECT_EQ(rtapibase_getVehicleSpeed(), RTAPI_DEFAULT_SPEED);
    rtapibase_setVehicleSource(&kFake);
    for (const Case &c : cases) {
        FakeVehicle::locked = c.locked, FakeVehicle::fix = c.fix;
        FakeVehicle::lockSpeed = c.lockSpeed, FakeVehicle::gpsSpeed = c.gpsSpeed;
        EXPECT_EQ(rtapibase_getVehicleSpeed(), c.expected) << c.locked << c.fix;
    }
    rtapibase_setVehicleSource(nullptr);
}

TEST_F(RoutingInterfaceTest, BansAheadOfTheVehicle)
{
    build();
    ASSERT_EQ(append(175), 1);
    ASSERT_EQ(calculate(1), 0);
    ASSERT_EQ(stepToEnd(), 255);
    uint32_t count = 0;
    const uint32_t *ids = rtapibase_getLegSegments(0, &count);
    // The checks below read the first two ids, the vehicle's own segment and the one after it.
    ASSERT_GE(count, 6u);
    uint32_t banned = 99;
    EXPECT_EQ(rtv3api_banSegmentsAhead(0, 500, &banned), -1) << "no lock";
    rtapibase_setVehicleSource(&kFake);
    FakeVehicle::locked = 1;
    // Puts the vehicle on the first segment of the leg, so `ids[0]` is its own and `ids[1]` the
    // next.
    FakeVehicle::pathIndex = 0;
    struct Case {
        // Metres left on the vehicle's segment, while `from` is counted from the vehicle itself.
        int32_t dist;
        uint32_t from, length;
        bool any;
    };
    // The window starts at the end of the vehicle's segment: 200 m left of it and a window
    // of 0..100 m ahead lies behind that end and bans nothing.
    const Case cases[] = {{200, 0, 100, false}, {200, 300, 1, true}, {0, 0, 1, true}};
    // With 200 m left, a window from 300 m begins 100 m past the end of the vehicle's segment and
    // bans the next one. With 0 m left, a window of 1 m from 0 already reaches it.
    for (const Case &c : cases) {
        // Bans add up, so each case starts with none; otherwise the count could come from the case
        // before.
        rtbansegments_reset();
        FakeVehicle::dist = c.dist;
        // A window that bans nothing still returns 0; -1 is kept for a vehicle without a position.
        ASSERT_EQ(rtv3api_banSegmentsAhead(c.from, c.length, &banned), 0);
        EXPECT_EQ(rtbansegments_getCount() > 0, c.any) << c.dist << " " << c.from;
        EXPECT_EQ(rtv3api_legCrossesBan(0), c.any ? 1 : 0);
        if (c.any) { EXPECT_EQ(rtbansegments_getBanType(ids[1]), 1); }
        EXPECT_EQ(rtbansegments_getBanType(ids[0]), 0) << "the vehicle's own segment stays";
    }
    rtapibase_setVehicleSource(nullptr);
}

} // namespace

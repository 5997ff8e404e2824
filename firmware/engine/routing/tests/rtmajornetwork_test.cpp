// A search too large for the detailed network: two towns joined only by the major network,
// each with long roads of twin nodes. The search thins the network, moves to the major
// network through the twins and finds the route there; a reroute from elsewhere in the first
// town joins its old path on the major network.
#include "routesearch.h"

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtpath.h"

namespace {

class MajorNetworkTest : public RouteSearchFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    static constexpr int SIDE = 56, SPACING = 250, CHAINS = 6, CHAIN = 600;
    int startSegment = -1, otherStart = -1, endSegment = -1, closeA = -1, closeB = -1;

    // A town's grid of class-5 streets with its south-west corner at (x, y); returns the
    // node index of (column, row) through `at`.
    std::vector<int> town(int32_t x, int32_t y)
    {
        std::vector<int> id(static_cast<size_t>(SIDE * SIDE));
        for (int r = 0; r < SIDE; ++r)
            for (int c = 0; c < SIDE; ++c)
                id[static_cast<size_t>(r * SIDE + c)] = m.addNode(x + c * SPACING, y + r * SPACING);
        for (int r = 0; r < SIDE; ++r)
            for (int c = 0; c < SIDE; ++c) {
                int here = id[static_cast<size_t>(r * SIDE + c)];
                if (c + 1 < SIDE) m.addSegment(here, id[static_cast<size_t>(r * SIDE + c + 1)], 5, "STREET");
                if (r + 1 < SIDE) m.addSegment(here, id[static_cast<size_t>((r + 1) * SIDE + c)], 5, "AVENUE");
            }
        return id;
    }

    // A class-2 road of degree-2 nodes leaving `from` in direction `dx`, each node twinned on
    // the major network; the twins form the same road there. Returns the twin at its far end.
    int chain(int from, int dx, const std::string &name)
    {
        const auto origin = m.nodes[static_cast<size_t>(from)].pos;
        int previous = from, previousTwin = -1;
        for (int k = 1; k <= CHAIN; ++k) {
            int32_t x = origin.x + dx * k * SPACING;
            int n = m.addNode(x, origin.y), t = m.addNode(x, origin.y, 1);
            m.nodes[static_cast<size_t>(n)].twin = t;
            m.nodes[static_cast<size_t>(t)].twin = n;
            m.addSegment(previous, n, 2, name);
            if (previousTwin >= 0) m.addSegment(previousTwin, t, 2, name);
            previous = n;
            previousTwin = t;
        }
        return previousTwin;
    }

    // A close of three streets a car reaches only along a track of two pieces from `from`, which
    // lies on the town's edge at `dy` (south -1, north +1); returns a segment of the close.
    int closeBehindTrack(int from, int dy)
    {
        const auto p = m.nodes[static_cast<size_t>(from)].pos;
        int t = m.addNode(p.x, p.y + dy * 600), entry = m.addNode(p.x, p.y + dy * 1200);
        int west = m.addNode(p.x - 500, p.y + dy * 1700), east = m.addNode(p.x + 500, p.y + dy * 1700);
        m.addSegment(from, t, 7, "");
        m.addSegment(t, entry, 7, "");
        int close = m.addSegment(entry, west, 5, "CLOSE");
        m.addSegment(west, east, 5, "CLOSE");
        m.addSegment(east, entry, 5, "CLOSE");
        return close;
    }

    void build()
    {
        m.places.push_back({});
        int32_t bx = X0 + SIDE * SPACING + 20000;
        std::vector<int> a = town(X0, Y0), b = town(bx, Y0);
        startSegment = 2 * (SIDE / 2 * SIDE + SIDE / 2);
        otherStart = 2 * ((SIDE / 2 + 6) * SIDE + SIDE / 2 + 4);
        endSegment = static_cast<int>(m.segments.size()) / 2 + startSegment;
        // The far ends of each town's roads meet through a major road around the south.
        for (int i = 0; i < CHAINS; ++i) {
            int row = 4 + i * (SIDE - 8) / (CHAINS - 1);
            int westEnd = chain(a[static_cast<size_t>(row * SIDE)], -1, "WEST ROAD " + std::to_string(i));
            int eastEnd = chain(b[static_cast<size_t>(row * SIDE + SIDE - 1)], 1, "EAST ROAD " + std::to_string(i));
            const auto w = m.nodes[static_cast<size_t>(westEnd)].pos, e = m.nodes[static_cast<size_t>(eastEnd)].pos;
            int previous = westEnd;
            const int32_t south = Y0 - 30000 - i * 1000;
            for (int32_t x = w.x; x < e.x; x += 2000) {
                int n = m.addNode(x, south, 1);
                m.addSegment(previous, n, 0, "RING ROAD");
                previous = n;
            }
            int corner = m.addNode(e.x, south, 1);
            m.addSegment(previous, corner, 0, "RING ROAD");
            m.addSegment(corner, eastEnd, 0, "RING ROAD");
        }
        closeA = closeBehindTrack(a[static_cast<size_t>(SIDE * (SIDE - 1) + SIDE / 3)], 1);
        closeB = closeBehindTrack(b[static_cast<size_t>(SIDE - 1 - SIDE / 3)], -1);
    }
    int run(int32_t iterations)
    {
        int r = 0;
        for (int guard = 0; guard < 200000; ++guard)
            if ((r = rtv3api_stepCalculation(static_cast<uint32_t>(iterations))) < 0 || r == 255) return r;
        return r;
    }
    NamedLocation at(int segment) const
    {
        RoadLocation loc = placeOn(segment, 100);
        NamedLocation n{};
        n.x = loc.x;
        n.y = loc.y;
        n.houseNumber = RTLOCATION_NONE;
        return n;
    }
    // Where the path enters its last segment: the end shape must start there.
    static WorldPoint lastEntry(const RoutePath &p)
    {
        uint32_t node = 0;
        WorldPoint at{-1, -1};
        if (path_getSegmentEntryNode(&p, p.segments->count - 1, &node)) road_getNodePosition(&at, node);
        return at;
    }
    bool onMajorNetwork(const RoutePath &p) const
    {
        std::vector<int> segments = modelPath(p);
        for (int s : segments)
            if (s >= 0 && m.nodes[static_cast<size_t>(m.segments[static_cast<size_t>(s)].end1)].level == 1) return true;
        return false;
    }
};

TEST_F(MajorNetworkTest, LongSearchMovesToTheMajorNetworkAndARerouteJoinsItsOldPath)
{
    build();
    writeAndStart();
    NamedLocation start = at(startSegment), end = at(endSegment), other = at(otherStart);
    ASSERT_EQ(rtv3api_appendDestination(&end), 1);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    ASSERT_EQ(run(1000), 255);
    const PathCalcStats stats = *rtpathcalc_getStats();
    EXPECT_EQ(stats.thinnings, 2u);
    EXPECT_EQ(stats.levelSwitch, 1);
    Journey *j = rtapibase_getJourney();
    const RoutePath &first = j->legs[0].path;
    EXPECT_TRUE(onMajorNetwork(first));
    EXPECT_EQ(first.segments->items[0], j->legs[0].start.segment);
    EXPECT_EQ(first.segments->items[first.segments->count - 1], j->legs[0].end.segment);
    EXPECT_EQ(first.reusedOldPath, 0);
    uint32_t oldCount = first.segments->count;
    std::vector<uint32_t> oldTail(first.segments->items + oldCount - 20, first.segments->items + oldCount);

    ASSERT_EQ(rtv3api_recalculateRoute(&other), 0);
    ASSERT_EQ(run(50), 255);
    const RoutePath &again = j->legs[0].path;
    EXPECT_EQ(rtpathcalc_getStats()->levelSwitch, 1);
    EXPECT_EQ(rtpathcalc_getStats()->rerouteJoin, 1);
    EXPECT_EQ(again.reusedOldPath, 1);
    EXPECT_EQ(again.rerouted, 1);
    EXPECT_EQ(again.segments->items[0], j->legs[0].start.segment);
    ASSERT_GE(again.segments->count, 20u);
    EXPECT_EQ(std::vector<uint32_t>(again.segments->items + again.segments->count - 20,
                                    again.segments->items + again.segments->count),
              oldTail);
    // The joined path enters the destination's segment as the old one did, so its end part holds.
    ASSERT_GE(again.endShape.count, 2u);
    EXPECT_EQ(again.endShape.points[0], lastEntry(again));
    EXPECT_EQ(again.endShape.points[again.endShape.count - 1], first.endShape.points[first.endShape.count - 1]);
}

// The old route is one segment, its end part running from the old start, not from a node. The
// join needs the old segment before the one it meets, so a far reroute never takes that end
// part: it is searched in full and its end part starts where it enters the destination's segment.
TEST_F(MajorNetworkTest, ARerouteFromAOneSegmentRouteEndsFromTheNodeItEntersBy)
{
    build();
    writeAndStart();
    auto named = [](const RoadLocation &loc) {
        NamedLocation n{};
        n.x = loc.x;
        n.y = loc.y;
        n.houseNumber = RTLOCATION_NONE;
        return n;
    };
    NamedLocation start = named(placeOn(startSegment, 140)), end = named(placeOn(startSegment, 40));
    NamedLocation far = at(endSegment);
    ASSERT_EQ(rtv3api_appendDestination(&end), 1);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    ASSERT_EQ(run(1000), 255);
    Journey *j = rtapibase_getJourney();
    const RoutePath &old = j->legs[0].path;
    ASSERT_EQ(old.segments->count, 1u);
    ASSERT_GE(old.endShape.count, 2u);
    const WorldPoint oldStart = old.endShape.points[0], destination = old.endShape.points[old.endShape.count - 1];
    EXPECT_EQ(oldStart, (WorldPoint{j->legs[0].start.x, j->legs[0].start.y}));
    const uint32_t segment = old.segments->items[0];

    ASSERT_EQ(rtv3api_recalculateRoute(&far), 0);
    ASSERT_EQ(run(50), 255);
    const RoutePath &again = j->legs[0].path;
    // The join was tried: the search reached the major network with the nodes a join needs.
    EXPECT_EQ(rtpathcalc_getStats()->levelSwitch, 1);
    EXPECT_GE(again.searchNodesUsed, RTPATHCALC_REROUTE_NODES);
    EXPECT_EQ(rtpathcalc_getStats()->rerouteJoin, 0);
    EXPECT_EQ(again.reusedOldPath, 0);
    EXPECT_EQ(again.rerouted, 1);
    ASSERT_GT(again.segments->count, 1u);
    EXPECT_EQ(again.segments->items[again.segments->count - 1], segment);
    ASSERT_GE(again.endShape.count, 2u);
    EXPECT_EQ(again.endShape.points[0], lastEntry(again));
    EXPECT_NE(again.endShape.points[0], oldStart);
    EXPECT_EQ(again.endShape.points[again.endShape.count - 1], destination);
}

// From a close behind a track in one town to one in the other: the search leaves the close over
// its track, moves to the major network and reaches the far close over its track, paying for the
// two tracks between streets beside what the journey between the towns' streets costs, in slices
// of any size (thinning is checked once a slice, so the route itself may differ).
TEST_F(MajorNetworkTest, ClosesBehindTracksAreReachedAcrossTheMajorNetwork)
{
    build();
    writeAndStart();
    auto journey = [&](int from, int to, int32_t slice) {
        NamedLocation a = at(from), b = at(to);
        rtv3api_clearRoute();
        EXPECT_EQ(rtv3api_appendDestination(&b), 1);
        EXPECT_EQ(rtv3api_calculateRoute(&a), 0);
        return run(slice);
    };
    ASSERT_EQ(journey(startSegment, endSegment, 1000), 255);
    const uint64_t streets = rtapibase_getJourney()->legs[0].path.cost;
    for (int32_t slice : {1000, 7}) {
        SCOPED_TRACE(testing::Message() << "slices of " << slice);
        ASSERT_EQ(journey(closeA, closeB, slice), 255);
        EXPECT_EQ(rtpathcalc_getStats()->levelSwitch, 1);
        const RoutePath &p = rtapibase_getJourney()->legs[0].path;
        EXPECT_TRUE(onMajorNetwork(p));
        EXPECT_GT(p.cost, streets + 2 * RTPATHCALC_TRACK_PASSAGE);
        EXPECT_LT(p.cost, streets + 3 * RTPATHCALC_TRACK_PASSAGE);
        int tracks = 0;
        for (int s : modelPath(p)) tracks += s >= 0 && m.segments[static_cast<size_t>(s)].roadClass == 7;
        EXPECT_EQ(tracks, 4) << "two pieces each way";
    }
}

TEST_F(MajorNetworkTest, JourneyBeyondTheSegmentStoresFailsItsLastLegsOnly)
{
    build();
    writeAndStart();
    // Sixteen legs back and forth between the towns hold more segment ids than a store.
    NamedLocation start = at(startSegment), end = at(endSegment);
    for (int i = 0; i < RTROUTE_MAX_DESTINATIONS; ++i) ASSERT_EQ(rtv3api_appendDestination(i % 2 ? &start : &end), 1);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    EXPECT_EQ(run(1000), -1);
    Journey *j = rtapibase_getJourney();
    uint32_t stored = 0;
    int firstFailed = -1;
    for (int n = 0; n < RTROUTE_MAX_LEGS; ++n) {
        int status = rtv3api_getLegStatus(static_cast<uint32_t>(n));
        if (status == RTSTATUS_DONE) {
            EXPECT_EQ(firstFailed, -1) << "leg " << n << " after a failed leg";
            const RoutePath &p = j->legs[n].path;
            EXPECT_EQ(p.segments->items[0], j->legs[n].start.segment);
            EXPECT_EQ(p.segments->items[p.segments->count - 1], j->legs[n].end.segment);
            stored += p.segments->count;
        } else {
            EXPECT_EQ(status, RTSTATUS_FAILED) << n;
            if (firstFailed < 0) firstFailed = n;
        }
    }
    EXPECT_GT(firstFailed, 0);
    EXPECT_LE(stored, RTSEGMENTLIST_CAPACITY);
}

TEST_F(MajorNetworkTest, BanningAStretchOfTheRouteBansTheMajorTwinsToo)
{
    build();
    writeAndStart();
    NamedLocation start = at(startSegment), end = at(endSegment);
    ASSERT_EQ(rtv3api_appendDestination(&end), 1);
    ASSERT_EQ(rtv3api_calculateRoute(&start), 0);
    ASSERT_EQ(run(1000), 255);
    const RoutePath &p = rtapibase_getJourney()->legs[0].path;
    std::vector<int> path = modelPath(p);
    // The route's first stretch on a detailed road that also exists on the major network.
    size_t first = 0;
    while (first < path.size() && m.segments[static_cast<size_t>(path[first])].roadClass != 2) ++first;
    ASSERT_LT(first, path.size());
    // The major twin of a detailed segment joins the twins of its ends.
    auto twinOf = [&](int s) {
        const mapgen::Segment &d = m.segments[static_cast<size_t>(s)];
        int a = m.nodes[static_cast<size_t>(d.end1)].twin, b = m.nodes[static_cast<size_t>(d.end2)].twin;
        for (size_t i = 0; i < m.segments.size(); ++i) {
            const mapgen::Segment &t = m.segments[i];
            if ((t.end1 == a && t.end2 == b) || (t.end1 == b && t.end2 == a)) return static_cast<int>(i);
        }
        return -1;
    };
    uint32_t banned = 0;
    rtbansegments_reset();
    ASSERT_EQ(rtbansegments_banPathRange(p.segments, static_cast<uint32_t>(first), 0, 2000, &banned), 0);
    EXPECT_GE(banned, 2000u);
    int twins = 0;
    uint32_t sum = 0;
    for (size_t i = first; i < path.size() && sum < 2000; ++i) {
        const mapgen::Segment &s = m.segments[static_cast<size_t>(path[i])];
        sum += s.length;
        EXPECT_EQ(rtbansegments_getBanType(seg(path[i])), GEOBAN_AVOID) << i;
        int twin = twinOf(path[i]);
        if (twin < 0) continue;
        ++twins;
        EXPECT_EQ(rtbansegments_getBanType(seg(twin)), GEOBAN_AVOID) << "twin of path segment " << i;
    }
    EXPECT_GT(twins, 0);
    EXPECT_EQ(rtbansegments_getBanType(p.segments->items[first - 1]), 0) << "the window starts at its index";

    // On the major network the detailed counterparts are banned: each major road segment here
    // has exactly one, the segment joining the twins of its ends.
    size_t major = first;
    while (major < path.size() &&
           m.nodes[static_cast<size_t>(m.segments[static_cast<size_t>(path[major])].end1)].level != 1)
        ++major;
    ASSERT_LT(major, path.size());
    rtbansegments_reset();
    ASSERT_EQ(rtbansegments_banPathRange(p.segments, static_cast<uint32_t>(major), 0, 600, &banned), 0);
    sum = 0;
    int covered = 0;
    for (size_t i = major; i < path.size() && sum < 600; ++i, ++covered) {
        sum += m.segments[static_cast<size_t>(path[i])].length;
        EXPECT_EQ(rtbansegments_getBanType(seg(path[i])), GEOBAN_AVOID) << i;
        EXPECT_EQ(rtbansegments_getBanType(seg(twinOf(path[i]))), GEOBAN_AVOID) << "counterpart of path segment " << i;
    }
    EXPECT_EQ(rtbansegments_getCount(), 2 * covered) << "nothing beyond each counterpart";
}

} // namespace

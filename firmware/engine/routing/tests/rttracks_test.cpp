// Tracks (class-7 roads) on a hand-written extract (`tests/trackcards.h`) and on real ones: a
// place a car reaches only along a track is reached from the streets and left for them, a track
// between two streets is taken only where no way round them is shorter than its price, and a
// track the route starts or ends on costs no more than its driving. Each leg costs what the route
// tool's exact oracle finds, and slices of any size give the same route. (With the move to the
// major network: `rtmajornetwork_test`.)
#include "routesearch.h"

#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourneycalc.h"
#include "engine/routing/rtnetworkloc.h"
#include "oracle.h"
#include "osmimport.h"
#include "trackcards.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace tc = trackcards;

// `metres` along a way from its first node; END: its last node.
struct Spot {
    int64_t way;
    uint32_t metres;
};
constexpr uint32_t END = 1u << 20;

struct Case {
    const char *name;
    Spot start;
    std::vector<Spot> stops; // the last is the destination
    int passages;            // track runs with streets before and after them
    bool drivesTrack;
};

const Case kCases[] = {
    {"a close behind a track, as the destination", {tc::SOUTH_WEST, 300}, {{tc::CLOSE_A, 200}}, 1, true},
    {"a close behind a track, as the start", {tc::CLOSE_A, 200}, {{tc::SOUTH_WEST, 300}}, 1, true},
    {"from one close behind a track to another", {tc::CLOSE_B, 100}, {{tc::CLOSE_A, 200}}, 2, true},
    {"the node where a close meets its tracks, as the destination", {tc::SOUTH_WEST, 300}, {{tc::CLOSE_A, 0}}, 1, true},
    {"the node where a close meets its tracks, as the start", {tc::CLOSE_A, 0}, {{tc::SOUTH_WEST, 300}}, 1, true},
    {"the node where a close meets its tracks, as a trip's stop",
     {tc::SOUTH_WEST, 300},
     {{tc::CLOSE_A, 0}, {tc::CLOSE_A, 200}},
     1,
     true},
    {"a track across a corner of the streets", {tc::SOUTH_EAST, 50}, {{tc::NORTH_EAST, 400}}, 0, false},
    {"a farm track, as the destination", {tc::SOUTH_WEST, 300}, {{tc::FIELD_EAST, 100}}, 0, true},
    {"a farm track, as the start", {tc::FIELD_EAST, 100}, {{tc::SOUTH_WEST, 300}}, 0, true},
    {"a junction of tracks alone, as the destination", {tc::SOUTH_WEST, 300}, {{tc::FIELD_EAST, 0}}, 0, true},
    {"a junction of tracks alone, as the start", {tc::FIELD_EAST, 0}, {{tc::SOUTH_WEST, 300}}, 0, true},
    {"from a farm track to a close behind a track", {tc::FIELD_EAST, 100}, {{tc::CLOSE_A, 200}}, 1, true},
    {"from the end of a stub track into its close", {tc::STUB_A + 5, END}, {{tc::CLOSE_A, 200}}, 0, true},
    {"from the node where a close meets its tracks to the end of its stub", {tc::CLOSE_A, 0}, {{tc::STUB_A + 5, END}}, 0,
     true},
    {"from one farm track to another across their junction", {tc::FIELD_EAST, 100}, {{tc::FIELD_WEST, 100}}, 0, true},
};

constexpr uint8_t kUnit[9] = {}; // what the unit sets with no preference chosen

class TrackTest : public RouteSearchFixture {
  protected:
    osmimport::Import im;
    std::string folder;

    void SetUp() override
    {
        RouteSearchFixture::SetUp();
        folder = testing::TempDir() + "tracks_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        RouteSearchFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    void import(const std::string &path)
    {
        im = {};
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        m = im.roads;
        writeAndStart();
    }
    RoadLocation place(const Spot &p, oracle::Place *model = nullptr) const
    {
        const std::vector<int> &segs = im.ways.at(p.way).segments;
        uint32_t left = p.metres;
        size_t i = 0;
        for (; i + 1 < segs.size() && left > m.segments[static_cast<size_t>(segs[i])].length; ++i)
            left -= m.segments[static_cast<size_t>(segs[i])].length;
        return placeOn(segs[i], left, model);
    }
    // The spot as the validator reads a place on the path's `segment`: a place on a node (a way's
    // end) at that node of the segment the route takes there.
    oracle::Place alongPath(const Spot &p, int segment) const
    {
        oracle::Place out;
        if (p.metres != 0 && p.metres != END) {
            place(p, &out);
            return out;
        }
        const std::vector<int> &segs = im.ways.at(p.way).segments;
        const mapgen::Segment &s = m.segments[static_cast<size_t>(segment)];
        const mapgen::Segment &own = m.segments[static_cast<size_t>(p.metres == 0 ? segs.front() : segs.back())];
        int node = p.metres == 0 ? own.end1 : own.end2;
        return {segment, node == s.end1 ? 0u : s.length, node == s.end2 ? 0u : s.length};
    }
    // Each leg against the exact oracle, a leg after a stop read as the car came in; the segments
    // driven in order and the total cost (UINT64_MAX when a leg has no route).
    uint64_t check(const RouteOptions &opts, const RoadLocation &start, const std::vector<RoadLocation> &stops,
                   std::vector<uint32_t> *driven)
    {
        const Journey *j = rtapibase_getJourney();
        uint64_t total = 0;
        for (uint32_t n = 0; n < j->legCount; ++n) {
            const RoutePath &p = j->legs[n].path;
            if (p.status != RTSTATUS_DONE || p.segments == nullptr) {
                ADD_FAILURE() << "leg " << n << " status " << p.status;
                return UINT64_MAX;
            }
            RoadLocation from = start;
            if (n > 0) {
                std::vector<uint32_t> earlier(driven->rbegin() + 1, driven->rend());
                from = routeOracle_placeAfter(stops[n - 1], driven->back(), earlier.data(),
                                              static_cast<int>(earlier.size()));
            }
            EXPECT_EQ(p.cost, routeOracle_exact(from, stops[n], opts)) << "leg " << n;
            driven->insert(driven->end(), p.segments->items, p.segments->items + p.segments->count);
            total += p.cost;
        }
        return total;
    }
    static bool drivesTrack(const std::vector<uint32_t> &path)
    {
        for (uint32_t s : path) {
            RoadSegment d;
            if (road_getSegment(&d, s) && rtpathcalc_roadClass(d) == 7) return true;
        }
        return false;
    }
    static std::vector<uint32_t> allLegs()
    {
        const Journey *j = rtapibase_getJourney();
        std::vector<uint32_t> out;
        for (uint32_t n = 0; n < j->legCount; ++n) {
            const RoutePath &p = j->legs[n].path;
            if (p.segments) out.insert(out.end(), p.segments->items, p.segments->items + p.segments->count);
        }
        return out;
    }
};

TEST_F(TrackTest, PlacesBehindTracksAreReachedAndTracksBetweenStreetsTakenOnlyWithoutAWayRound)
{
    std::string path = folder + "/tracks.osm";
    std::ofstream(path) << tc::osm();
    ASSERT_NO_FATAL_FAILURE(import(path));
    for (const Case &c : kCases) {
        for (const uint8_t *bytes : {kTime, kDistance, kUnit}) {
            RouteOptions opts;
            std::memcpy(opts.bytes, bytes, 9);
            SCOPED_TRACE(testing::Message() << c.name
                                            << (bytes == kTime ? ", time" : bytes == kDistance ? ", distance" : ", unit"));
            std::vector<RoadLocation> stops;
            for (const Spot &s : c.stops) stops.push_back(place(s));
            RoadLocation start = place(c.start);
            int status = journey(opts, start, stops, 1000);
            EXPECT_EQ(status, 255);
            std::vector<uint32_t> driven;
            uint64_t total = status == 255 ? check(opts, start, stops, &driven) : UINT64_MAX;
            if (total == UINT64_MAX) continue;
            // Driving is far below a passage's price on this card.
            EXPECT_EQ(total / RTPATHCALC_TRACK_PASSAGE, static_cast<uint64_t>(c.passages)) << total;
            EXPECT_EQ(drivesTrack(driven), c.drivesTrack);
            if (bytes != kTime) continue;
            for (uint32_t slice : {1u, 7u, 1000000u}) {
                SCOPED_TRACE(testing::Message() << "slices of " << slice);
                EXPECT_EQ(journey(opts, start, stops, slice), 255);
                EXPECT_EQ(allLegs(), driven);
            }
        }
    }
}

// However early the search ends (its node pool cut short soon after the two searches met), the
// route it gives costs what its segments and its passages cost (distance mode: no turns): each
// search pays for a track where it saw one begin beside a road, and the meeting gives back what
// the route does not owe, on a track run or at a place on a junction of tracks.
TEST_F(TrackTest, ARouteCostsItsPassagesWhereverTheSearchesMeet)
{
    std::string path = folder + "/tracks.osm";
    std::ofstream(path) << tc::osm();
    ASSERT_NO_FATAL_FAILURE(import(path));
    // Trips whose searches first meet with nodes still to make (on the tracks to the closes).
    const std::pair<Spot, Spot> trips[] = {
        {{tc::SOUTH_WEST, 300}, {tc::CLOSE_A, 200}},  {{tc::CLOSE_A, 200}, {tc::SOUTH_WEST, 300}},
        {{tc::CLOSE_B, 100}, {tc::CLOSE_A, 200}},     {{tc::CLOSE_A, 200}, {tc::FIELD_EAST, 100}},
        {{tc::FIELD_EAST, 100}, {tc::CLOSE_A, 200}},  {{tc::CLOSE_A, 200}, {tc::FIELD_EAST, 0}},
        {{tc::FIELD_EAST, 0}, {tc::CLOSE_A, 200}},
    };
    for (const auto &[from, to] : trips) {
        SCOPED_TRACE(testing::Message() << "way " << from.way << " at " << from.metres << " m to way " << to.way
                                        << " at " << to.metres << " m");
        RoadLocation a = place(from), b = place(to);
        ASSERT_EQ(search(kDistance, a, b), RTSTATUS_DONE);
        const uint32_t used = result().searchNodesUsed;
        int cut = 0;
        for (uint32_t pool = 2; pool < used; ++pool) {
            rtsearchnode_setMaximum(static_cast<int32_t>(pool));
            if (search(kDistance, a, b) != RTSTATUS_DONE) continue;
            ++cut;
            std::vector<int> driven = modelPath(result());
            oracle::Verdict v =
                oracle::validate(m, driven, alongPath(from, driven.front()), alongPath(to, driven.back()), kDistance);
            EXPECT_EQ(v.fault, "") << "pool " << pool;
            EXPECT_EQ(result().cost, v.cost) << "pool " << pool;
        }
        rtsearchnode_setMaximum(static_cast<int32_t>(RTSEARCHNODE_DEFAULT_MAXIMUM));
        EXPECT_GT(cut, 0) << "no search ended early with a route";
    }
}

// Journeys on real extracts that no route was found for while a car may drive them: each into or
// out of streets a car reaches only along a track (one is a node where a track meets a service
// road that loops back to it), found and costing what the exact oracle finds, give or take the
// unit's integer headings.
struct RealPair {
    const char *name;
    const char *extract;
    int32_t fromLat, fromLon, toLat, toLon; // 1/100000 degree, OSM nodes
};

const RealPair kRealPairs[] = {
    {"Krems, the B33 (node 620770) to a track beyond a close", KX_KREMS_EXTRACT, 4839809, 1558867, 4839360, 1561060},
    {"Krems, a track before a close (317806793) to the far east", KX_KREMS_EXTRACT, 4839194, 1561032, 4839326, 1567102},
    {"Krems, a close's track (1164174956) to the north", KX_KREMS_EXTRACT, 4839241, 1562386, 4841045, 1562960},
    {"Krems, a track meeting a service loop (1207370704) to the S5", KX_KREMS_EXTRACT, 4840076, 1565981, 4840250,
     1564490},
    {"Monaco, 21917586 to a close behind tracks (2571904191)", KX_MONACO_EXTRACT, 4373990, 742385, 4375822, 736928},
    {"Monaco, out of that close (2571904575) to 25243193", KX_MONACO_EXTRACT, 4376223, 736491, 4374861, 743053},
    {"Monaco, 25344671 to 3066522771", KX_MONACO_EXTRACT, 4371569, 735087, 4374062, 735786},
};

TEST_F(TrackTest, RealJourneysThroughTracksAreFoundAtTheOraclesCost)
{
    std::string loaded;
    for (const RealPair &r : kRealPairs) {
        SCOPED_TRACE(r.name);
        if (loaded != r.extract) {
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(import(r.extract));
            loaded = r.extract;
        }
        RoadLocation from, to;
        NamedLocation a{}, b{};
        a.y = r.fromLat, a.x = r.fromLon, a.houseNumber = RTLOCATION_NONE;
        b.y = r.toLat, b.x = r.toLon, b.houseNumber = RTLOCATION_NONE;
        ASSERT_EQ(rtnetworkloc_locate(&from, &a), 1);
        ASSERT_EQ(rtnetworkloc_locate(&to, &b), 1);
        for (const uint8_t *bytes : {kUnit, kTime}) {
            RouteOptions opts;
            std::memcpy(opts.bytes, bytes, 9);
            SCOPED_TRACE(bytes == kUnit ? "unit" : "time");
            int status = journey(opts, from, {to}, 1000);
            EXPECT_EQ(status, 255);
            const RoutePath &p = rtapibase_getJourney()->legs[0].path;
            uint64_t exact = routeOracle_exact(from, to, opts);
            EXPECT_NE(exact, UINT64_MAX);
            if (status != 255 || exact == UINT64_MAX) continue;
            EXPECT_GE(p.cost, exact);
            EXPECT_LE(p.cost - exact, exact % RTPATHCALC_TRACK_PASSAGE / 100) << "more than 1 % over the driving";
            EXPECT_EQ(p.cost / RTPATHCALC_TRACK_PASSAGE, 1u) << "one track between roads";
        }
    }
}

} // namespace

// Turn restrictions through a via way, imported from hand-written OpenStreetMap extracts
// (`tools/osmimport/tests/viawaycards.h`): a U-turn ban across a median, an only-straight-on and
// a no-left-turn through the median's own way. Each journey (from either side, far or near,
// with a trip stop, a destination, a start or a car on either node of the via way) never drives
// what the relation forbids, costs what the route tool's exact oracle finds, and costs more
// than on the same card without the relation.
#include "routesearch.h"

#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourneycalc.h"
#include "oracle.h"
#include "osmimport.h"
#include "tests/viawaycards.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace vc = viawaycards;

const vc::Restriction kUturn{"no_u_turn", vc::E1, {vc::M}, vc::W2};
const vc::Restriction kStraight{"only_straight_on", vc::S, {vc::M}, vc::N};
const vc::Restriction kNoLeft{"no_left_turn", vc::N, {vc::M}, vc::E2};

// A place on a way: `metres` from its first OSM node; `toFirst` travels toward that node;
// `heading` fixes the direction as a car's (a start that came along the way: `arrived`).
struct Spot {
    int64_t way = 0;
    uint32_t metres = 0;
    bool toFirst = false, arrived = false;
};
constexpr uint32_t END = 1u << 20; // at the way's last node

struct Case {
    const char *name;
    const vc::Restriction *rule;
    Spot start;
    std::vector<Spot> stops; // the last is the destination
};

const Case kCases[] = {
    {"u-turn ban, from the eastbound carriageway to the westbound", &kUturn, {vc::E1, 600}, {{vc::W2, 600}}},
    {"u-turn ban, from the west street", &kUturn, {45, 100}, {{vc::W2, 600}}},
    {"u-turn ban, to the far north-west", &kUturn, {vc::E1, 600}, {{45, 350}}},
    {"u-turn ban, stop on the first via node", &kUturn, {vc::E1, 600}, {{vc::E1, END}, {vc::W2, 600}}},
    {"u-turn ban, stop on the last via node", &kUturn, {vc::E1, 600}, {{vc::M, END}, {vc::W2, 600}}},
    {"u-turn ban, destination on the last via node", &kUturn, {vc::E1, 600}, {{vc::M, END}}},
    {"u-turn ban, start on the last via node", &kUturn, {vc::M, END}, {{vc::W2, 600}}},
    {"u-turn ban, car standing on the first via node", &kUturn, {vc::E1, END, false, true}, {{vc::W2, 600}}},
    {"only straight on, from the south street", &kStraight, {vc::S, 100}, {{vc::W2, 600}}},
    {"only straight on, from the far south-west", &kStraight, {41, 300}, {{vc::W2, 600}}},
    {"only straight on, stop on the first via node", &kStraight, {vc::S, 100}, {{vc::S, END}, {vc::W2, 600}}},
    {"only straight on, stop on the last via node", &kStraight, {vc::S, 100}, {{vc::M, END}, {vc::W2, 600}}},
    {"only straight on, car standing on the first via node", &kStraight, {vc::S, END, false, true}, {{vc::W2, 600}}},
    {"no left turn, from the north street", &kNoLeft, {vc::N, 100, true}, {{vc::E2, 600}}},
    {"no left turn, from the far north-east", &kNoLeft, {44, 900, true}, {{vc::E2, 600}}},
    {"no left turn, stop on the first via node", &kNoLeft, {vc::N, 100, true}, {{vc::N, 0, true}, {vc::E2, 600}}},
    {"no left turn, stop on the last via node", &kNoLeft, {vc::N, 100, true}, {{vc::M, 0, true}, {vc::E2, 600}}},
};

class ViaWayTest : public RouteSearchFixture {
  protected:
    osmimport::Import im;
    std::string folder;

    void SetUp() override
    {
        RouteSearchFixture::SetUp();
        folder = testing::TempDir() + "viaway_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        RouteSearchFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    void load(const vc::Restriction &r)
    {
        std::string path = folder + "/card.osm";
        std::ofstream(path) << vc::osm(r);
        im = {};
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        ASSERT_EQ(im.restrictions.size(), r.kind[0] ? 1u : 0u) << "the relation is kept";
        m = im.roads;
        writeAndStart();
    }
    // The model segment of a way of the card's median street or carriageways (one each).
    int segmentOf(int64_t way) const
    {
        const std::vector<int> &s = im.ways.at(way).segments;
        EXPECT_EQ(s.size(), 1u) << "way " << way;
        return s.front();
    }
    RoadLocation place(const Spot &p) const
    {
        const std::vector<int> &segs = im.ways.at(p.way).segments;
        uint32_t left = p.metres;
        int i = 0;
        for (; i + 1 < static_cast<int>(segs.size()) && left > m.segments[static_cast<size_t>(segs[i])].length; ++i)
            left -= m.segments[static_cast<size_t>(segs[i])].length;
        RoadLocation l = placeOn(segs[static_cast<size_t>(i)], left);
        if (p.toFirst) {
            l.towardEnd = 0;
            l.distToDestNode = static_cast<int32_t>(std::min<uint32_t>(left, m.segments[static_cast<size_t>(segs[i])].length));
        }
        l.arrived = p.arrived ? 1 : 0;
        l.numberSet = p.arrived ? 1 : 0;
        l.number = p.arrived ? 0 : -1;
        return l;
    }
    int journey(const RouteOptions &opts, const RoadLocation &start, const std::vector<RoadLocation> &stops)
    {
        rtitinerary_clear();
        for (const RoadLocation &l : stops) rtitinerary_append(&l);
        JourneyCalc calc;
        rtjourneycalc_init(&calc);
        if (rtjourneycalc_start(&calc, rtapibase_getSearch(), &opts, &start, 0, rtapibase_getJourney()) != 0) return -99;
        int s = 1;
        while (s >= 1 && s <= 254) s = rtjourneycalc_step(&calc, 1000);
        return s;
    }
    // The journey's legs checked against the oracle, each leg after a stop read as the car came
    // in; the segments driven in order and the total cost.
    uint64_t run(const Case &c, const RouteOptions &opts, std::vector<uint32_t> *driven)
    {
        std::vector<RoadLocation> stops;
        for (const Spot &s : c.stops) stops.push_back(place(s));
        RoadLocation start = place(c.start);
        EXPECT_EQ(journey(opts, start, stops), 255);
        const Journey *j = rtapibase_getJourney();
        EXPECT_EQ(j->legCount, stops.size());
        uint64_t total = 0;
        for (uint32_t n = 0; n < j->legCount; ++n) {
            const RoutePath &p = j->legs[n].path;
            if (p.status != RTSTATUS_DONE || p.segments == nullptr) {
                ADD_FAILURE() << "leg " << n << " status " << p.status;
                return UINT64_MAX;
            }
            RoadLocation from = start;
            if (n > 0) {
                std::vector<uint32_t> earlier; // the way in, the latest first
                for (size_t i = driven->size(); i > 1 && (*driven)[i - 2] != 0; --i) earlier.push_back((*driven)[i - 2]);
                from = routeOracle_placeAfter(stops[n - 1], driven->back(), earlier.data(), static_cast<int>(earlier.size()));
            }
            EXPECT_EQ(p.cost, routeOracle_exact(from, stops[n], opts)) << "leg " << n;
            // Every stop here lies on a node: a leg that sets off back along the road it came in by
            // turned round at that junction, so the sequence runs on across it as across any turn.
            driven->insert(driven->end(), p.segments->items, p.segments->items + p.segments->count);
            total += p.cost;
        }
        return total;
    }
    std::string describe(const std::vector<uint32_t> &path) const
    {
        std::string out;
        for (uint32_t a : path)
            for (const auto &[way, w] : im.ways)
                for (int g : w.segments)
                    if (seg(g) == a) out += std::to_string(way) + " ";
        return out;
    }
    // Where the route drives the restriction's ways in order, whether it breaks it.
    bool breaks(const vc::Restriction &r, const std::vector<uint32_t> &path) const
    {
        std::vector<uint32_t> chain{seg(segmentOf(r.from))};
        for (int64_t v : r.via) chain.push_back(seg(segmentOf(v)));
        chain.push_back(seg(segmentOf(r.to)));
        bool only = std::string(r.kind).rfind("only_", 0) == 0;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            if (path[i] != chain[0] || path[i + 1] != chain[1]) continue;
            size_t k = 2;
            while (k < chain.size() && i + k < path.size() && path[i + k] == chain[k]) ++k;
            if (!only && k == chain.size()) return true;
            if (only && k < chain.size() && i + k < path.size() && path[i + k] != 0) return true;
        }
        return false;
    }
};

TEST_F(ViaWayTest, JourneysKeepTheRestrictionAndTakeTheLegalWayRound)
{
    for (const Case &c : kCases) {
        for (const uint8_t *bytes : {kDistance, kTime}) {
            RouteOptions opts;
            std::memcpy(opts.bytes, bytes, 9);
            SCOPED_TRACE(testing::Message() << c.name << (bytes == kTime ? ", time" : ", distance"));
            ASSERT_NO_FATAL_FAILURE(load(vc::Restriction{"", 0, {}, 0}));
            std::vector<uint32_t> freePath;
            uint64_t free = run(c, opts, &freePath);
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(load(*c.rule));
            std::vector<uint32_t> path;
            uint64_t kept = run(c, opts, &path);
            EXPECT_FALSE(breaks(*c.rule, path)) << "drives what the relation forbids: " << describe(path);
            bool near = std::string(c.name).find("destination on") != std::string::npos ||
                        std::string(c.name).find("start on") != std::string::npos;
            // Reaching a via node, or starting on one with no way in, breaks nothing.
            if (near) EXPECT_EQ(kept, free);
            else EXPECT_GT(kept, free) << "the card without the relation would tell nothing";
            TearDown();
            SetUp();
        }
    }
}

} // namespace

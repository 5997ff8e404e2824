// Turn restrictions through a via way, imported from hand-written OpenStreetMap extracts
// (`tools/osmimport/tests/viawaycards.h`): a U-turn ban across a median, an only-straight-on and
// a no-left-turn through the median's own way. Each journey (from either side, far or near,
// with a trip stop, a destination, a start or a car on either node of the via way) never drives
// what the relation forbids, costs what the route tool's exact oracle finds, and costs more
// than on the same card without the relation. Then every place on every node of the via way (two
// nodes, or three with a junction halfway), on it and 3 m and 20 m along each road of the
// restriction from it, as a start, a trip stop, a destination and where a car stands after
// driving there, by time and by distance.
#include "chaindrive.h"
#include "routesearch.h"
#include "standingcar.h"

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
    void load(const vc::Restriction &r, bool inner = false, bool split = false)
    {
        std::string path = folder + "/card.osm";
        std::ofstream(path) << vc::osm(r, inner, split);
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
    RoadLocation place(const vc::Spot &s) const { return place(Spot{s.way, s.metres, s.toFirst}); }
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
        return breaks(r, chain, path);
    }
    bool breaks(const vc::Restriction &r, const std::vector<uint32_t> &chain, const std::vector<uint32_t> &path) const
    {
        uint32_t first = chaindrive::meeting(chain[0], chain[1]);
        if (chain[0] == chain[1]) first = node(im.osmNodes.at(r.viaNode));
        return chaindrive::breaks(std::string(r.kind).rfind("only_", 0) == 0, chain, first, path);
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

// A place by a node of the chain: `metres` from it along the segment toward `toward`.
struct ViaPlace {
    int64_t node, toward;
    uint32_t metres;
    bool onVia; // on a via node or between two
};

class ViaWayPlaceTest : public ViaWayTest {
  protected:
    // A car standing on a node may be matched to the road on out of it, with the road it came by
    // behind it (`STANDING_ON`).
    enum Role { START, STOP, DESTINATION, STANDING, STANDING_ON };
    static constexpr const char *kRoles[] = {"start", "stop", "destination", "car standing",
                                             "car standing, matched to the road on"};
    int modelNode(int64_t osm) const { return im.osmNodes.at(osm); }
    int segmentBetween(int64_t a, int64_t b) const
    {
        int na = modelNode(a), nb = modelNode(b);
        for (size_t i = 0; i < m.segments.size(); ++i) {
            const mapgen::Segment &g = m.segments[i];
            if ((g.end1 == na && g.end2 == nb) || (g.end1 == nb && g.end2 == na)) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no segment from node " << a << " to " << b;
        return 0;
    }
    RoadLocation at(const ViaPlace &p) const
    {
        int g = segmentBetween(p.node, p.toward);
        const mapgen::Segment &s = m.segments[static_cast<size_t>(g)];
        RoadLocation l = placeOn(g, s.end1 == modelNode(p.node) ? p.metres : s.length - p.metres);
        l.numberSet = 0;
        return l;
    }
    std::vector<uint32_t> chain(const std::vector<int64_t> &nodes) const
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i + 1 < nodes.size(); ++i) out.push_back(seg(segmentBetween(nodes[i], nodes[i + 1])));
        return out;
    }
    // Each node inside the chain, on it and 3 m and 20 m toward its neighbours along it (once
    // where both neighbours are one: a restriction from a way back onto itself).
    static std::vector<ViaPlace> placesOf(const std::vector<int64_t> &nodes)
    {
        std::vector<ViaPlace> out;
        for (size_t i = 1; i + 1 < nodes.size(); ++i) {
            out.push_back({nodes[i], nodes[i + 1], 0, true});
            for (uint32_t metres : {3u, 20u}) {
                out.push_back({nodes[i], nodes[i - 1], metres, i > 1});
                if (nodes[i + 1] != nodes[i - 1]) out.push_back({nodes[i], nodes[i + 1], metres, i + 2 < nodes.size()});
            }
        }
        return out;
    }
    // Each leg (or the drive there and the standing car's route) against the oracle; the segments
    // driven in order and the total cost.
    uint64_t trip(Role role, const RoadLocation &from, const RoadLocation &place, bool midRoad, const RoadLocation &to,
                  const RouteOptions &opts, chaindrive::Drive *driven, uint32_t onward = 0)
    {
        const Journey *j = rtapibase_getJourney();
        uint64_t total = 0;
        auto take = [&](const RoutePath &p, const RoadLocation &a, const RoadLocation &b) {
            if (p.status != RTSTATUS_DONE || p.segments == nullptr) {
                ADD_FAILURE() << "status " << p.status;
                return false;
            }
            EXPECT_EQ(p.cost, routeOracle_exact(a, b, opts));
            chaindrive::append(p, midRoad, driven);
            total += p.cost;
            return true;
        };
        switch (role) {
        case START:
            EXPECT_EQ(journey(opts, place, {to}), 255);
            take(j->legs[0].path, place, to);
            break;
        case DESTINATION:
            EXPECT_EQ(journey(opts, from, {place}), 255);
            take(j->legs[0].path, from, place);
            break;
        case STOP: {
            EXPECT_EQ(journey(opts, from, {place, to}), 255);
            if (!take(j->legs[0].path, from, place)) break;
            const std::vector<uint32_t> &d = driven->segments;
            std::vector<uint32_t> earlier(d.rbegin() + 1, d.rend());
            RoadLocation after = routeOracle_placeAfter(place, d.back(), earlier.data(), static_cast<int>(earlier.size()));
            SCOPED_TRACE("after the stop");
            take(j->legs[1].path, after, to);
            break;
        }
        case STANDING:
        case STANDING_ON: {
            EXPECT_EQ(journey(opts, from, {place}), 255);
            if (!take(j->legs[0].path, from, place)) break;
            RtVehicleRoad car = standingcar::after(j->legs[0].path, place);
            RoadSegment s, on;
            EXPECT_TRUE(road_getSegment(&s, car.segment));
            int heading = standingcar::headingToward(s, car.nodeAhead);
            RtVehicleRoad matched = car;
            if (role == STANDING_ON && road_getSegment(&on, onward)) {
                matched.segment = onward;
                matched.nodeAhead = on.end1 == car.nodeAhead ? on.end2 : on.end1;
                matched.metresToNode = on.length;
                matched.behind[0] = car.segment;
                matched.behindCount = static_cast<uint8_t>(std::min(car.behindCount + 1, RTLOCATION_BEHIND));
                std::copy(car.behind, car.behind + matched.behindCount - 1, matched.behind + 1);
            }
            EXPECT_EQ(standingcar::route(opts, matched, heading, {to}), 255);
            SCOPED_TRACE("setting off again");
            take(j->legs[0].path, standingcar::location(car, s, heading), to);
            break;
        }
        }
        return total;
    }
    // Every place of the shape in every role, on the card without the relation and with it.
    void runShape(const vc::Chain &shape, vc::Layout layout)
    {
        std::vector<int64_t> nodes = vc::chainNodes(shape, layout);
        struct Result {
            uint64_t cost;
            std::vector<uint32_t> path;
            bool broke; // read on its own card: the two cards lay out their segments apart
        };
        std::vector<Result> free;
        for (bool kept : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(load(kept ? shape.rule : vc::Restriction{"", 0, {}, 0}, vc::hasLane(layout), vc::isSplit(layout)));
            std::vector<uint32_t> order = chain(nodes);
            size_t row = 0;
            for (const ViaPlace &p : placesOf(nodes))
                for (Role role : {START, STOP, DESTINATION, STANDING, STANDING_ON})
                    for (const uint8_t *bytes : {kDistance, kTime}) {
                        uint32_t onward = seg(segmentBetween(p.node, p.toward));
                        if (role == STANDING_ON && (p.metres != 0 || onward == order[0])) continue;
                        RouteOptions opts;
                        std::memcpy(opts.bytes, bytes, 9);
                        SCOPED_TRACE(testing::Message()
                                     << kRoles[role] << " " << p.metres << " m from node " << p.node << " toward "
                                     << p.toward << (bytes == kTime ? ", time" : ", distance"));
                        Result r;
                        chaindrive::Drive d;
                        r.cost = trip(role, place(shape.from), at(p), p.metres > RTPATHCALC_NODE_SNAP, place(shape.to), opts,
                                      &d, onward);
                        r.path = d.segments;
                        r.broke = breaks(shape.rule, order, r.path);
                        if (!kept) {
                            bool through = (role == STOP || role == STANDING || role == STANDING_ON) && p.onVia;
                            EXPECT_TRUE(!through || r.broke)
                                << "the card without the relation would tell nothing: " << describe(r.path);
                            free.push_back(r);
                            continue;
                        }
                        const Result &f = free.at(row++);
                        EXPECT_FALSE(r.broke) << "drives what the relation forbids: " << describe(r.path);
                        if (f.broke) {
                            EXPECT_GT(r.cost, f.cost);
                        } else {
                            EXPECT_EQ(r.cost, f.cost) << "the legal route was there without the relation";
                        }
                    }
            TearDown();
            SetUp();
        }
    }
};

TEST_F(ViaWayPlaceTest, EveryPlaceOnEveryNodeOfTheChainKeepsTheRestriction)
{
    static const char *const kLayouts[] = {"", ", three via nodes", ", two via ways", ", two via ways and a lane"};
    for (const vc::Chain &shape : vc::chains())
        for (vc::Layout layout : shape.layouts) {
            SCOPED_TRACE(testing::Message() << shape.rule.kind << " from way " << shape.rule.from << kLayouts[layout]);
            runShape(shape, layout);
        }
}

} // namespace

// Turn restrictions through a via way, imported from hand-written OpenStreetMap extracts
// (`tools/osmimport/tests/viawaycards.h`): a U-turn ban across a median, an only-straight-on and
// a no-left-turn through the median's own way. Each journey (from either side, far or near,
// with a trip stop, a destination, a start or a car on either node of the via way) never drives
// what the relation forbids, costs what the route tool's exact oracle finds, and costs more
// than on the same card without the relation. Then every place on every node of the via way (two
// nodes, or three with a junction halfway), on it and 3 m and 20 m along each road of the
// restriction from it, as a start, a trip stop, a destination and where a car stands after
// driving there, by time and by distance.
#include "chaincards.h"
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
    void load(const vc::Restriction &r, bool inner = false, bool split = false, bool deadEnd = false)
    {
        loadOsm(vc::osm(r, inner, split, deadEnd), r.kind[0] ? 1u : 0u);
    }
    // A card imported from an extract that holds `relations` restrictions, each of them kept.
    void loadOsm(const std::string &text, size_t relations)
    {
        std::string path = folder + "/card.osm";
        std::ofstream(path) << text;
        im = {};
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        ASSERT_EQ(im.restrictions.size(), relations) << "the relations are kept";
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
  public:
    // A car standing on a node may be matched to the road on out of it, with the road it came by
    // behind it (`STANDING_ON`).
    enum Role { START, STOP, DESTINATION, STANDING, STANDING_ON };
    static constexpr const char *kRoles[] = {"start", "stop", "destination", "car standing",
                                             "car standing, matched to the road on"};

  protected:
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
        // Where the oracle finds no legal way, neither may the engine.
        auto take = [&](const RoutePath &p, const RoadLocation &a, const RoadLocation &b) {
            uint64_t exact = routeOracle_exact(a, b, opts);
            if (exact == UINT64_MAX) {
                EXPECT_EQ(p.status, RTSTATUS_NO_ROUTE) << "the oracle finds no route";
                return false;
            }
            if (p.status != RTSTATUS_DONE || p.segments == nullptr) {
                ADD_FAILURE() << "status " << p.status;
                return false;
            }
            EXPECT_EQ(p.cost, exact);
            chaindrive::append(p, midRoad, driven);
            total += p.cost;
            return true;
        };
        switch (role) {
        case START:
            journey(opts, place, {to});
            take(j->legs[0].path, place, to);
            break;
        case DESTINATION:
            journey(opts, from, {place});
            take(j->legs[0].path, from, place);
            break;
        case STOP: {
            journey(opts, from, {place, to});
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
            journey(opts, from, {place});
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
            standingcar::route(opts, matched, heading, {to});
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
            ASSERT_NO_FATAL_FAILURE(load(kept ? shape.rule : vc::Restriction{"", 0, {}, 0}, vc::hasLane(layout), vc::isSplit(layout),
                                         vc::isDeadEnd(layout)));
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
    static const char *const kLayouts[] = {"", ", three via nodes", ", two via ways", ", two via ways and a lane",
                                           ", its road a dead end"};
    for (const vc::Chain &shape : vc::chains())
        for (vc::Layout layout : shape.layouts) {
            SCOPED_TRACE(testing::Message() << shape.rule.kind << " from way " << shape.rule.from << kLayouts[layout]);
            runShape(shape, layout);
        }
}


// ---- Chains of restrictions on the grid of `chaincards.h`: two only-turns through via ways
// overlapping (the second beginning on the first's via way, agreeing or not, or on its to way),
// nested, an only- or no-turn at a via node on the first's via way, no-turns through via ways
// overlapping; each drawn eastward and mirrored westward.
namespace cc = chaincards;

// A place `metres` from node a toward node b (END: on b); `driving`: a car on its way to b.
struct ChainSpot {
    int64_t a, b;
    uint32_t metres;
    bool driving = false;
};
constexpr uint32_t MID = 150;

struct ChainTrip {
    const char *what;
    ViaWayPlaceTest::Role role;
    ChainSpot from, place, to; // a start or destination is `place`; `from` and `to` as the role needs
    int none = -1;             // worked out by hand: 1 no legal way, 0 one; -1 the oracle alone decides
};

struct ChainSet {
    const char *name;
    cc::Card card;
    std::vector<ChainTrip> byHand = {}; // beside every set's trips
};

using Role = ViaWayPlaceTest::Role;
const ChainSpot kWestEnd{cc::M(0), cc::M(1), MID, true}, kEastEnd{cc::M(4), cc::M(5), MID};

// Every set's trips, eastward through the chains (the mirror drives them westward).
std::vector<ChainTrip> chainTrips()
{
    std::vector<ChainTrip> out = {
        {"through, from between M0 and M1", Role::DESTINATION, {}, kEastEnd, {}},
        {"a car driving through", Role::DESTINATION, kWestEnd, kEastEnd, {}},
        {"back the other way", Role::DESTINATION, {cc::M(5), cc::M(4), MID, true}, {cc::M(1), cc::M(0), MID}, {}},
        {"from the north street", Role::DESTINATION, {cc::N(0), cc::N(1), MID, true}, kEastEnd, {}},
        {"to the north street", Role::DESTINATION, kWestEnd, {cc::N(2), cc::N(3), MID}, {}},
        {"stop between M1 and M2", Role::STOP, kWestEnd, {cc::M(1), cc::M(2), MID}, kEastEnd},
        {"car standing between M1 and M2", Role::STANDING, kWestEnd, {cc::M(1), cc::M(2), MID}, kEastEnd},
    };
    static const char *const kStart[] = {"", "start on M1", "start on M2", "start on M3"};
    static const char *const kStop[] = {"", "stop on M1", "stop on M2", "stop on M3", "stop on M4"};
    static const char *const kEnd[] = {"", "destination on M1", "destination on M2", "destination on M3", "destination on M4"};
    static const char *const kStand[] = {"", "car standing on M1", "car standing on M2", "car standing on M3"};
    for (int k = 1; k <= 4; ++k) {
        ChainSpot on{cc::M(k - 1), cc::M(k), END};
        if (k < 4) out.push_back({kStart[k], Role::START, {}, on, kEastEnd});
        out.push_back({kStop[k], Role::STOP, kWestEnd, on, kEastEnd});
        out.push_back({kEnd[k], Role::DESTINATION, kWestEnd, on, {}});
        if (k < 4) out.push_back({kStand[k], Role::STANDING, kWestEnd, on, kEastEnd});
    }
    return out;
}

const cc::Restriction kOnlyG1{"only_straight_on", cc::G(0), {cc::G(1)}, cc::G(2)};
const ChainTrip kBoundOnM2{"car standing on M2, bound by both", Role::STANDING, kWestEnd, {cc::M(1), cc::M(2), END}, kEastEnd, 1};
const ChainTrip kFromG0{"a car driving along the first's one-way from", Role::DESTINATION, kWestEnd, kEastEnd, {}, 1};

const ChainSet kChainSets[] = {
    {"only-turns overlapping, the second from the first's via way, agreeing",
     {{kOnlyG1, {"only_straight_on", cc::G(1), {cc::G(2)}, cc::G(3)}}},
     {{"car standing on M2, bound by both", Role::STANDING, kWestEnd, {cc::M(1), cc::M(2), END}, kEastEnd, 0}}},
    {"only-turns overlapping, the second from the first's via way, disagreeing",
     {{kOnlyG1, {"only_straight_on", cc::G(1), {cc::U(2)}, cc::H(2)}}},
     {kBoundOnM2}},
    {"the same, the first's from way one-way", {{kOnlyG1, {"only_straight_on", cc::G(1), {cc::U(2)}, cc::H(2)}}, {cc::G(0)}},
     {kFromG0, kBoundOnM2}},
    {"only-turns one after the other, the second from the first's to way",
     {{kOnlyG1, {"only_straight_on", cc::G(2), {cc::U(3)}, cc::H(3)}}}},
    {"only-turns nested, agreeing",
     {{{"only_straight_on", cc::G(0), {cc::G(1), cc::G(2)}, cc::G(3)}, {"only_straight_on", cc::G(1), {cc::G(2)}, cc::G(3)}}}},
    {"only-turns nested, disagreeing",
     {{{"only_straight_on", cc::G(0), {cc::G(1), cc::G(2)}, cc::G(3)}, {"only_left_turn", cc::G(1), {cc::G(2)}, cc::U(3)}}},
     {{"car standing on M2, bound by both", Role::STANDING, kWestEnd, {cc::M(1), cc::M(2), END}, kEastEnd, 1}}},
    {"three only-turns, the third beginning where two are held",
     {{{"only_straight_on", cc::G(0), {cc::G(1), cc::G(2)}, cc::G(3)},
       {"only_straight_on", cc::G(1), {cc::G(2), cc::G(3)}, cc::G(4)},
       {"only_left_turn", cc::G(2), {cc::G(3)}, cc::U(4)}}},
     {{"car standing on M3, bound by all three", Role::STANDING, kWestEnd, {cc::M(2), cc::M(3), END}, kEastEnd, 1}}},
    {"an only-turn at a via node on the first's via way",
     {{kOnlyG1, {"only_left_turn", cc::G(1), {}, cc::U(2), cc::M(2)}}},
     {kBoundOnM2}},
    {"a no-turn at a via node on the first's via way", {{kOnlyG1, {"no_straight_on", cc::G(1), {}, cc::G(2), cc::M(2)}}},
     {kBoundOnM2}},
    {"a no-turn through a via way after an only-turn", {{kOnlyG1, {"no_straight_on", cc::G(1), {cc::G(2)}, cc::G(3)}}}},
    {"no-turns through via ways overlapping",
     {{{"no_straight_on", cc::G(0), {cc::G(1)}, cc::G(2)}, {"no_straight_on", cc::G(1), {cc::G(2)}, cc::G(3)}}}},
    {"an only-turn through a via way ending where one at a via node begins",
     {{kOnlyG1, {"only_right_turn", cc::G(2), {}, cc::D(3), cc::M(3)}}}},
};

class ViaWayChainTest : public ViaWayPlaceTest {
  protected:
    bool west = false; // the card and its places mirrored

    RoadLocation spot(const ChainSpot &p) const
    {
        if (p.a == 0) return {};
        int64_t a = west ? cc::mirrorNode(p.a) : p.a, b = west ? cc::mirrorNode(p.b) : p.b;
        int g = segmentBetween(a, b);
        const mapgen::Segment &s = m.segments[static_cast<size_t>(g)];
        bool forward = s.end1 == modelNode(a);
        uint32_t fromA = std::min(p.metres, static_cast<uint32_t>(s.length));
        RoadLocation l = placeOn(g, forward ? fromA : s.length - fromA);
        l.numberSet = 0;
        if (p.driving) {
            l.towardEnd = forward ? 1 : 0;
            l.distToDestNode = static_cast<int32_t>(s.length - fromA);
            l.arrived = l.numberSet = 1;
            l.number = 0;
        }
        return l;
    }
    std::vector<uint32_t> segmentsOf(const cc::Restriction &r) const
    {
        std::vector<uint32_t> out{seg(segmentOf(r.from))};
        for (int64_t v : r.via) out.push_back(seg(segmentOf(v)));
        out.push_back(seg(segmentOf(r.to)));
        return out;
    }
    void runSet(const ChainSet &set)
    {
        cc::Card card = set.card;
        if (west) {
            for (cc::Restriction &r : card.restrictions) r = cc::mirror(r);
            for (int64_t &w : card.oneWays) w = cc::mirrorOneWay(w);
        }
        ASSERT_NO_FATAL_FAILURE(loadOsm(cc::osm(card), card.restrictions.size()));
        std::vector<ChainTrip> trips = chainTrips();
        trips.insert(trips.end(), set.byHand.begin(), set.byHand.end());
        for (const ChainTrip &t : trips)
            for (const uint8_t *bytes : {kDistance, kTime}) {
                RouteOptions opts;
                std::memcpy(opts.bytes, bytes, 9);
                SCOPED_TRACE(testing::Message() << t.what << (bytes == kTime ? ", time" : ", distance"));
                RoadLocation from = spot(t.from.a ? t.from : ChainSpot{cc::M(0), cc::M(1), MID}), place = spot(t.place);
                if (t.none >= 0 && t.role == DESTINATION) {
                    EXPECT_EQ(routeOracle_exact(from, place, opts) == UINT64_MAX, t.none == 1) << "the oracle";
                }
                chaindrive::Drive d;
                trip(t.role, from, place, t.place.metres > RTPATHCALC_NODE_SNAP && t.place.metres != END, spot(t.to), opts,
                     &d);
                const std::vector<uint32_t> &path = d.segments;
                // The car's own route: the trip held its cost to the oracle's, or both found none.
                if (t.none >= 0 && t.role == STANDING) {
                    EXPECT_EQ(rtapibase_getJourney()->legs[0].path.status == RTSTATUS_NO_ROUTE, t.none == 1)
                        << "the car standing there";
                }
                for (const cc::Restriction &r : card.restrictions)
                    EXPECT_FALSE(breaks(vc::Restriction{r.kind, 0, {}, 0}, segmentsOf(r), path))
                        << r.kind << " from " << r.from << " to " << r.to << ": drives what it forbids: " << describe(path);
            }
    }
};

TEST_F(ViaWayChainTest, EveryChainHoldsWhereAnotherBeginsAndTheOracleDecidesWhetherARouteExists)
{
    for (const ChainSet &set : kChainSets)
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message() << set.name << (mirrored ? ", westward" : ", eastward"));
            west = mirrored;
            runSet(set);
            TearDown();
            SetUp();
        }
}

} // namespace

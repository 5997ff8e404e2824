// Where a route begins, stops or ends, against the exact oracle of the route tool: on a node
// of each kind of the node cards (a junction whose east road carries an option or access kind,
// a banned turn, an only-turn, a ferry landing, a roundabout's ring node), handed over on each
// of its roads, 3 m and 20 m along each, and between the ring's nodes; as a start, a trip stop,
// a destination and where a car stands after driving there. A place on a node behaves as the
// place a few metres before it along the road the car came in by; a car leaves the road it
// stands on whatever its access; a destination on a road no car may drive is reached where a
// car may.
#include "nodecards.h"
#include "routesearch.h"
#include "standingcar.h"

#include "engine/routing/rtbans.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourneycalc.h"
#include "engine/routing/rtnetworkloc.h"
#include "oracle.h"

#include <algorithm>
#include <cmath>

namespace {

using nodecards::Card;
using nodecards::Kind;

class NodePlaceTest : public RouteSearchFixture {
  protected:
    Card card;
    // W -west- A =special= B -east- E =stub= G (a dead end), and the detour A - D - F - B.
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    int west = -1, special = -1, east = -1, stub = -1, detour = -1, b = -1, g = -1;

    void TearDown() override
    {
        rtapibase_setVehicleSource(nullptr);
        RouteSearchFixture::TearDown();
    }
    void build()
    {
        m.places.push_back({});
        int w = m.addNode(X0 - 600, Y0), a = m.addNode(X0, Y0);
        b = m.addNode(X0 + 1100, Y0);
        int e = m.addNode(X0 + 1700, Y0);
        g = m.addNode(X0 + 1700, Y0 - 300);
        int d = m.addNode(X0, Y0 + 800), f = m.addNode(X0 + 1100, Y0 + 800);
        west = m.addSegment(w, a, 5, "WEST ROAD");
        special = m.addSegment(a, b, 5, "SPECIAL ROAD");
        east = m.addSegment(b, e, 5, "EAST ROAD");
        stub = m.addSegment(e, g, 5, "SPECIAL STUB");
        m.addSegment(a, d, 5, "DETOUR");
        m.addSegment(d, f, 5, "DETOUR");
        detour = m.addSegment(f, b, 5, "DETOUR");
    }
    const mapgen::Segment &segment(int i) const { return m.segments[static_cast<size_t>(i)]; }
    // `metres` along segment i from the card's node (from its first node when it has no end there).
    RoadLocation along(int i, uint32_t metres) const
    {
        bool fromFirst = segment(i).end1 == card.node || segment(i).end2 != card.node;
        RoadLocation loc = placeOn(i, fromFirst ? metres : segment(i).length - metres);
        loc.numberSet = 0;
        return loc;
    }
    RoadLocation halfway(int i) const { return placeOn(i, segment(i).length / 2); }
    // Where the itinerary holds a destination the screens hand over at `place`.
    static RoadLocation heldDestination(const RoadLocation &place)
    {
        NamedLocation where{};
        where.x = place.x;
        where.y = place.y;
        where.houseNumber = RTLOCATION_NONE;
        rtv3api_clearRoute();
        RoadLocation held{};
        EXPECT_EQ(rtv3api_appendDestination(&where), 1);
        EXPECT_EQ(rtitinerary_getDestination(0, &held), 1);
        return held;
    }
};

enum Role { START, DESTINATION, STOP, STANDING };
const char *const kRoleNames[] = {"start", "destination", "stop", "car standing after arriving"};

// The leg's path turns from `in` straight into `out` somewhere, or the leg before it ended on
// `in` (`lastBefore`) and this one starts on `out`.
bool turns(const RoutePath &path, uint32_t lastBefore, uint32_t in, uint32_t out)
{
    const uint32_t *s = path.segments->items;
    uint32_t n = path.segments->count;
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (s[i] == in && s[i + 1] == out) return true;
    return n > 0 && lastBefore == in && s[0] == out;
}

uint32_t lastSegment(const RoutePath &p) { return p.segments->count ? p.segments->items[p.segments->count - 1] : 0; }

TEST_F(NodePlaceTest, APlaceOnANodeKeepsTheRoadTheCarCameInBy)
{
    int journeys = 0, turnChecks = 0;
    for (const Kind &k : nodecards::kKinds) {
        m = {};
        card = nodecards::build(m, k);
        writeAndStart();
        rtbans_init();
        const auto &p = m.nodes[static_cast<size_t>(segment(card.east).end1)].pos,
                   &q = m.nodes[static_cast<size_t>(segment(card.east).end2)].pos;
        if (k.banType) { ASSERT_EQ(rtbansegments_insert(seg(card.east), static_cast<uint8_t>(k.banType)), 1); }
        Rect r{(p.x + q.x) / 2 - 20, (p.y + q.y) / 2 - 20, (p.x + q.x) / 2 + 20, (p.y + q.y) / 2 + 20};
        if (k.areaType) { ASSERT_NE(rtbanareas_add(&r, static_cast<uint8_t>(k.areaType)), nullptr); }
        struct Position {
            std::string name;
            RoadLocation loc;
        };
        std::vector<Position> positions;
        for (int road : card.roads) {
            std::string name = segment(road).name1;
            positions.push_back({"on the node, handed over on " + name, along(road, 0)});
            positions.push_back({"3 m along " + name, along(road, 3)});
            positions.push_back({"20 m along " + name, along(road, 20)});
        }
        if (card.between >= 0) positions.push_back({"between ring nodes", halfway(card.between)});
        // On the road a turn rule forbids from the west, where the searches may meet at the
        // junction with the destination's own road the forbidden way on: half way and at its end.
        if (card.between < 0) {
            positions.push_back({"half way along EAST ROAD", halfway(card.east)});
            positions.push_back({"at the far end of EAST ROAD", along(card.east, segment(card.east).length)});
        }
        RoadLocation from = halfway(card.from), to = halfway(card.to);
        // Arriving from the west at the junction, the turns its manoeuvre rules out.
        std::vector<uint32_t> ruledOut;
        if (k.manoeuvre == 2) ruledOut = {seg(card.east)};
        if (k.manoeuvre == 1) ruledOut = {seg(card.east), seg(card.roads[3])};
        for (int time : {0, 1}) {
            RouteOptions opts;
            std::memcpy(opts.bytes, time ? kTime : kDistance, 9);
            if (k.optionByte >= 0) opts.bytes[k.optionByte] = 1;
            // One leg against the oracle from `a` to `b`; true when it was calculated.
            auto check = [&](const RoutePath &path, const RoadLocation &a, const RoadLocation &b, uint32_t lastBefore) {
                uint64_t exact = routeOracle_exact(a, b, opts);
                EXPECT_EQ(path.status == RTSTATUS_DONE, exact != UINT64_MAX) << "status " << path.status;
                if (path.status != RTSTATUS_DONE || exact == UINT64_MAX) return false;
                EXPECT_EQ(path.cost, exact);
                for (uint32_t out : ruledOut) {
                    ++turnChecks;
                    EXPECT_FALSE(turns(path, lastBefore, seg(card.roads[0]), out)) << "a turn the junction forbids";
                }
                return true;
            };
            for (const Position &pos : positions) {
                for (Role role : {START, DESTINATION, STOP, STANDING}) {
                    SCOPED_TRACE(testing::Message() << k.name << ", " << (time ? "time" : "distance") << ": "
                                                    << kRoleNames[role] << " " << pos.name);
                    // As the engine's locator leaves them: a destination where a car may reach it.
                    RoadLocation place = pos.loc, stop = pos.loc;
                    rtnetworkloc_reachByCar(&stop);
                    ++journeys;
                    const Journey *j = rtapibase_getJourney();
                    if (role == START) {
                        journey(opts, place, {to});
                        check(j->legs[0].path, place, to, 0);
                        continue;
                    }
                    if (role == STOP) journey(opts, from, {stop, to});
                    else journey(opts, from, {stop});
                    const RoutePath &first = j->legs[0].path;
                    bool there = check(first, from, place, 0);
                    uint32_t cameBy = there ? lastSegment(first) : 0;
                    if (role == STOP) {
                        SCOPED_TRACE("leg 1");
                        ASSERT_EQ(j->legCount, 2u);
                        RoadLocation after = there ? routeOracle_placeAfter(place, cameBy) : routeOracle_carPoint(place);
                        check(j->legs[1].path, after, to, cameBy);
                    } else if (role == STANDING && there) {
                        SCOPED_TRACE("setting off again");
                        RtVehicleRoad car = standingcar::after(first, place);
                        RoadSegment s;
                        ASSERT_TRUE(road_getSegment(&s, car.segment));
                        int heading = standingcar::headingToward(s, car.nodeAhead);
                        int status = standingcar::route(opts, car, heading, {to});
                        ASSERT_EQ(status == 255, j->legs[0].path.status == RTSTATUS_DONE);
                        check(j->legs[0].path, standingcar::location(car, s, heading), to, cameBy);
                    }
                }
            }
        }
        TearDown();
        SetUp();
    }
    EXPECT_GT(turnChecks, 0);
    EXPECT_EQ(journeys, 2 * 4 * (15 * 14 + 1 * 10));
}

// A node J where a road no car may use there meets only one a car may, which ordinary roads may
// not lead on to (a track, or a road the options avoid): a place on J, handed over on either road
// or located there by the screens' locator, 3 m and 20 m along either, belongs to the road a car
// may use. The closed road runs 1.5 km from J to the main road, the open one to L and a link road
// on to the main road, a way round of 2.6 km. As a start, a destination, a trip stop and a car standing after it drove
// there: each leg at the exact oracle's cost, none driving the closed road (but a start on it,
// 20 m out, leaving the road it stands on).
TEST_F(NodePlaceTest, APlaceWhereRoadsOfDifferentAccessMeetBelongsToTheRoadACarMayUse)
{
    struct Closed {
        const char *name;
        uint32_t flags; // of the closed road K-J, J its second node
        bool fromK;     // a car may drive it from K: a place along it is reached on it
    };
    const Closed closed[] = {{"closed to cars", FMT_SEG_ONEWAY_MASK, false},
                             {"private", FMT_SEG_NO_ENTRY_MASK, false},
                             {"no entry at J", 8, true}};
    struct Open {
        const char *name;
        int roadClass, form;
        uint32_t flags;
        int optionByte; // set to 1, -1 none
    };
    const Open open[] = {{"track", 7, 0, 0, -1},
                         {"toll road, tolls avoided", 5, 0, FMT_SEG_TOLL, RTOPT_AVOID_TOLLS},
                         {"unsealed road, avoided", 5, 1, 0, RTOPT_AVOID_UNSEALED}};
    int journeys = 0;
    for (const Closed &c : closed)
        for (const Open &o : open) {
            m = {};
            m.places.push_back({});
            int w = m.addNode(X0 - 1200, Y0), k = m.addNode(X0, Y0), mid = m.addNode(X0 + 1100, Y0),
                e = m.addNode(X0 + 1800, Y0), j = m.addNode(X0, Y0 + 1350), l = m.addNode(X0 + 1100, Y0 + 1350);
            int from = m.addSegment(w, k, 5, "MAIN ROAD");
            m.addSegment(k, mid, 5, "MAIN ROAD");
            int to = m.addSegment(mid, e, 5, "MAIN ROAD");
            int shut = m.addSegment(k, j, 7, "CLOSED ROAD");
            int free = m.addSegment(j, l, o.roadClass, "OPEN ROAD");
            m.addSegment(l, mid, 5, "LINK ROAD");
            m.segments[static_cast<size_t>(shut)].flags |= c.flags;
            m.segments[static_cast<size_t>(free)].flags |= o.flags;
            m.segments[static_cast<size_t>(free)].form = o.form;
            writeAndStart();
            card.node = j;
            struct Position {
                std::string name;
                RoadLocation loc;
                bool onClosed; // along the closed road, off the node
            };
            std::vector<Position> positions;
            for (int road : {shut, free}) {
                std::string name = segment(road).name1;
                positions.push_back({"on J, handed over on " + name, along(road, 0), false});
                positions.push_back({"3 m along " + name, along(road, 3), false});
                positions.push_back({"20 m along " + name, along(road, 20), road == shut});
            }
            const auto &at = m.nodes[static_cast<size_t>(j)].pos;
            RoadLocation located{};
            located.x = at.x;
            located.y = at.y;
            positions.push_back({"on J where the locator puts it", located, false});
            RoadLocation a = halfway(from), b = halfway(to);
            for (int time : {0, 1}) {
                RouteOptions opts;
                std::memcpy(opts.bytes, time ? kTime : kDistance, 9);
                if (o.optionByte >= 0) opts.bytes[o.optionByte] = 1;
                // One leg against the oracle; `leaves`: the leg may leave the closed road it starts on,
                // `along`: a place along it, where a car may drive it, may be reached on it.
                bool along = false;
                auto check = [&](const RoutePath &path, const RoadLocation &x, const RoadLocation &y, bool leaves) {
                    uint64_t exact = routeOracle_exact(x, y, opts);
                    EXPECT_EQ(path.status, RTSTATUS_DONE);
                    EXPECT_NE(exact, UINT64_MAX);
                    if (path.status != RTSTATUS_DONE) return false;
                    EXPECT_EQ(path.cost, exact);
                    for (uint32_t i = leaves ? 1 : 0; i < path.segments->count && !along; ++i)
                        EXPECT_NE(path.segments->items[i], seg(shut)) << "drives the closed road, at " << i;
                    return true;
                };
                for (const Position &pos : positions)
                    for (Role role : {START, DESTINATION, STOP, STANDING}) {
                        SCOPED_TRACE(testing::Message() << c.name << ", " << o.name << ", " << (time ? "time" : "distance")
                                                        << ": " << kRoleNames[role] << " " << pos.name);
                        ++journeys;
                        along = pos.onClosed && c.fromK;
                        const Journey *j0 = rtapibase_getJourney();
                        // The screens' place: located as a vehicle (a start) or a destination.
                        bool screens = pos.loc.segment == 0;
                        if (role == START) {
                            if (screens) {
                                rtv3api_clearRoute();
                                rtv3api_setOptions(opts.bytes);
                                NamedLocation there{}, dest{};
                                there.x = at.x, there.y = at.y, there.houseNumber = RTLOCATION_NONE;
                                dest.x = b.x, dest.y = b.y, dest.houseNumber = RTLOCATION_NONE;
                                ASSERT_EQ(rtv3api_appendDestination(&dest), 1);
                                int r = rtv3api_calculateRoute(&there);
                                while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
                                ASSERT_EQ(r, 255);
                                check(j0->legs[0].path, j0->legs[0].start, j0->legs[0].end, false);
                            } else {
                                journey(opts, pos.loc, {b});
                                check(j0->legs[0].path, pos.loc, b, pos.onClosed);
                            }
                            continue;
                        }
                        RoadLocation place = screens ? heldDestination(located) : pos.loc;
                        rtnetworkloc_reachByCar(&place);
                        if (role == STOP) journey(opts, a, {place, b});
                        else journey(opts, a, {place});
                        const RoutePath &first = j0->legs[0].path;
                        if (!check(first, a, place, false)) continue;
                        uint32_t cameBy = lastSegment(first);
                        if (role == STOP) {
                            SCOPED_TRACE("leg 1");
                            check(j0->legs[1].path, routeOracle_placeAfter(place, cameBy), b, false);
                        } else if (role == STANDING) {
                            SCOPED_TRACE("setting off again");
                            RtVehicleRoad car = standingcar::after(first, place);
                            RoadSegment s;
                            ASSERT_TRUE(road_getSegment(&s, car.segment));
                            int heading = standingcar::headingToward(s, car.nodeAhead);
                            ASSERT_EQ(standingcar::route(opts, car, heading, {b}), 255);
                            check(j0->legs[0].path, standingcar::location(car, s, heading), b, false);
                        }
                    }
            }
            TearDown();
            SetUp();
        }
    EXPECT_EQ(journeys, 3 * 3 * 2 * 7 * 4);
}

// Only left from the west road into a dead end: a route turns round only where a leg starts (the
// search takes no road back along the one a node was reached by, and a node of one road leaves
// none), so from the west the east road is out of reach; with a trip stop at the dead end, or a
// car standing there after it drove in, the leg from there turns back, at the exact oracle's cost.
TEST_F(NodePlaceTest, ADeadEndIsTurnedInOnlyWhereALegStarts)
{
    m.places.push_back({});
    int w = m.addNode(X0 - 800, Y0), q = m.addNode(X0, Y0), e = m.addNode(X0 + 800, Y0), r = m.addNode(X0, Y0 + 200);
    int westRoad = m.addSegment(w, q, 5, "WEST ROAD"), eastRoad = m.addSegment(q, e, 5, "EAST ROAD");
    int spur = m.addSegment(q, r, 5, "IMPASSE");
    m.manoeuvres.push_back({q, 1, {westRoad, spur}});
    writeAndStart();
    RoadLocation from = halfway(westRoad), to = halfway(eastRoad), end = placeOn(spur, segment(spur).length);
    for (int time : {0, 1}) {
        RouteOptions opts;
        std::memcpy(opts.bytes, time ? kTime : kDistance, 9);
        SCOPED_TRACE(time ? "time" : "distance");
        EXPECT_EQ(journey(opts, from, {to}), RTSTATUS_FAILED);
        EXPECT_EQ(rtapibase_getJourney()->legs[0].path.status, RTSTATUS_NO_ROUTE);
        EXPECT_EQ(routeOracle_exact(from, to, opts), UINT64_MAX);
        ASSERT_EQ(journey(opts, from, {end, to}), 255);
        const Journey *j = rtapibase_getJourney();
        const RoutePath &in = j->legs[0].path, &on = j->legs[1].path;
        ASSERT_EQ(lastSegment(in), seg(spur));
        EXPECT_EQ(on.segments->items[0], seg(spur)) << "back out of the dead end";
        EXPECT_EQ(on.cost, routeOracle_exact(routeOracle_placeAfter(end, seg(spur)), to, opts));
        RtVehicleRoad car = standingcar::after(in, end);
        RoadSegment s;
        ASSERT_TRUE(road_getSegment(&s, car.segment));
        int heading = standingcar::headingToward(s, car.nodeAhead);
        ASSERT_EQ(standingcar::route(opts, car, heading, {to}), 255);
        EXPECT_EQ(j->legs[0].path.cost, routeOracle_exact(standingcar::location(car, s, heading), to, opts));
    }
}

// A destination the screens hand over on a road closed to cars, 20 m from the junction where it
// begins: the itinerary holds that junction, and the route ends there.
TEST_F(NodePlaceTest, ADestinationOnAClosedRoadIsReachedWhereItBegins)
{
    build();
    m.segments[static_cast<size_t>(special)].flags |= 3;
    writeAndStart();
    card.node = b;
    RoadLocation held = heldDestination(along(special, 20));
    const auto &node = m.nodes[static_cast<size_t>(b)].pos;
    EXPECT_EQ(held.x, node.x);
    EXPECT_EQ(held.y, node.y);
    EXPECT_EQ(held.distToDestNode, 0);
}

// Which road map matching's lock gives a car standing on or by a junction: the road it came in by
// when it heads into the junction (the ban on straight on from the west holds), none when it heads
// out of it, stands where a road no car may drive begins, or the start is not the lock's place; and
// for a car that has not driven, no way along its road: any road the junction allows, either way.
TEST_F(NodePlaceTest, AStandingCarKeepsTheRoadItCameInByOnlyWhereItCameInByIt)
{
    const Kind *ban = &nodecards::kKinds[1], *onlyLeft = &nodecards::kKinds[2], *gated = &nodecards::kKinds[4];
    ASSERT_EQ(ban->manoeuvre, 2);
    ASSERT_EQ(onlyLeft->manoeuvre, 1);
    ASSERT_EQ(gated->flags, FMT_SEG_NO_ENTRY_MASK);
    struct Case {
        const char *name;
        const Kind *kind;
        int road;         // index into the card's roads: 0 west, 1 east
        bool intoNode;    // the lock heads for the junction, else away from it
        uint32_t metres;  // from the junction
        bool atLock;      // the start is the lock's place
        bool cameBy;      // the engine keeps the lock's road
        bool drove = true; // the lock's way along its road is the car's, not a standing receiver's
    };
    const Case cases[] = {
        {"heading in on the west road, on the junction", ban, 0, true, 0, true, true},
        {"heading in on the west road, 4 m before it", ban, 0, true, 4, true, true},
        // Kept, its U-turn onto the junction would arrive from the west, where only left is allowed.
        {"heading out on the west road, on the junction", onlyLeft, 0, false, 0, true, false},
        {"heading in on the west road, handed another place", ban, 0, true, 0, false, false},
        {"heading out on a private road, on the junction", gated, 1, false, 0, true, false},
        {"heading in on a private road, on the junction", gated, 1, true, 0, true, false},
        {"heading out on the west road, 20 m from the junction", ban, 0, false, 20, true, true},
        {"never driven, heading in on the west road, on the junction", ban, 0, true, 0, true, false, false},
        {"never driven, heading out on the west road, 20 m from the junction", ban, 0, false, 20, true, false, false},
    };
    RouteOptions opts;
    std::memcpy(opts.bytes, kDistance, 9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m = {};
        card = nodecards::build(m, *c.kind);
        writeAndStart();
        int road = card.roads[static_cast<size_t>(c.road)];
        RoadSegment s;
        ASSERT_TRUE(road_getSegment(&s, seg(road)));
        RoadLocation at = along(road, c.metres);
        uint32_t junction = node(card.node), far = s.end1 == junction ? s.end2 : s.end1;
        RtVehicleRoad car{seg(road), c.intoNode ? junction : far, 0, {at.x, at.y}, c.drove ? uint8_t{1} : uint8_t{0}, 0, {}};
        car.metresToNode = static_cast<int32_t>(c.intoNode ? c.metres : s.length - c.metres);
        RoadLocation to = halfway(card.to);
        int heading = standingcar::headingToward(s, car.nodeAhead);
        WorldPoint elsewhere{at.x + 1, at.y};
        ASSERT_EQ(standingcar::route(opts, car, heading, {to}, c.atLock ? nullptr : &elsewhere), 255);
        RoadLocation kept = standingcar::location(car, s, heading), free = at;
        uint64_t expected = routeOracle_exact(c.cameBy ? kept : free, to, opts);
        ASSERT_NE(expected, UINT64_MAX);
        EXPECT_EQ(rtapibase_getJourney()->legs[0].path.cost, expected);
        if (c.kind->manoeuvre != 0 && c.metres == 0) {
            EXPECT_NE(routeOracle_exact(kept, to, opts), routeOracle_exact(free, to, opts)) << "the case tells nothing";
        }
        TearDown();
        SetUp();
    }
}

// A car standing anywhere on a private drive of three roads off a street leaves it, along the
// drive's other private roads where it must; a destination anywhere on it is the drive's gate.
TEST_F(NodePlaceTest, AnyPlaceOnAPrivateDriveIsLeftAndReachedAtItsGate)
{
    m.places.push_back({});
    int west = m.addNode(X0 - 600, Y0), gate = m.addNode(X0, Y0), east = m.addNode(X0 + 600, Y0);
    int p1 = m.addNode(X0, Y0 - 200), p2 = m.addNode(X0 + 200, Y0 - 200), end = m.addNode(X0 + 200, Y0 - 400);
    int street = m.addSegment(west, gate, 5, "STREET");
    m.addSegment(gate, east, 5, "STREET");
    int drive[] = {m.addSegment(gate, p1, 6, "DRIVE"), m.addSegment(p1, p2, 6, "DRIVE"), m.addSegment(p2, end, 6, "DRIVE")};
    for (int d : drive) m.segments[static_cast<size_t>(d)].flags |= FMT_SEG_NO_ENTRY_MASK;
    writeAndStart();
    RoadLocation street1 = placeOn(street, segment(street).length / 2);
    const auto &at = m.nodes[static_cast<size_t>(gate)].pos;
    struct Case {
        int road;
        bool atEnd; // at the drive's dead end, else half way along the road
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {2, true}};
    for (int time : {0, 1}) {
        RouteOptions opts;
        std::memcpy(opts.bytes, time ? kTime : kDistance, 9);
        for (const Case &c : cases) {
            int d = drive[c.road];
            SCOPED_TRACE(testing::Message() << (time ? "time" : "distance") << ", drive road " << c.road
                                            << (c.atEnd ? " at its dead end" : " half way"));
            RoadLocation place = placeOn(d, c.atEnd ? segment(d).length : segment(d).length / 2);
            ASSERT_EQ(journey(opts, place, {street1}), 255) << "the car leaves the drive";
            uint64_t exact = routeOracle_exact(place, street1, opts);
            ASSERT_NE(exact, UINT64_MAX);
            EXPECT_EQ(rtapibase_getJourney()->legs[0].path.cost, exact);
            RoadLocation held = heldDestination(place);
            EXPECT_EQ(held.x, at.x);
            EXPECT_EQ(held.y, at.y);
        }
    }
}

} // namespace

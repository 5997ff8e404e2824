// Where a route begins or ends, against the exact oracle of the route tool under the same rules:
// every option and access kind on a special road, with the start, the destination or a stop
// exactly on the junction where it ends (handed over on each road of the node), 2 m and 20 m
// along each of those roads, and at the dead end of a special stub. A place on a node keeps
// every rule of the road it takes; a destination on a road no car may drive is reached where a
// car may.
#include "routesearch.h"

#include "engine/routing/rtbans.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourneycalc.h"
#include "engine/routing/rtnetworkloc.h"
#include "oracle.h"

#include <algorithm>

namespace {

class NodePlaceTest : public RouteSearchFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    // W -west- A =special= B -east- E =stub= G (a dead end), and the detour A - D - F - B.
    int west = -1, special = -1, east = -1, stub = -1, detour = -1, b = -1, g = -1;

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
    // `metres` along segment i from its node B (or from G on the stub).
    RoadLocation along(int i, uint32_t metres) const
    {
        bool fromFirst = segment(i).end1 == (i == stub ? g : b);
        RoadLocation loc = placeOn(i, fromFirst ? metres : segment(i).length - metres);
        loc.numberSet = 0;
        return loc;
    }
};

struct Kind {
    const char *name;
    uint32_t flags;
    int roadClass, form;
    int optionByte; // set to 1, -1 none
    int banType, areaType;
    bool eastward, westward; // the special road may be driven that way (A to B, B to A)
};
const Kind kKinds[] = {
    {"open road", 0, 5, 0, -1, 0, 0, true, true},
    {"toll, avoided", 16, 5, 0, RTOPT_AVOID_TOLLS, 0, 0, false, false},
    {"ferry, avoided", 0, 5, 3, RTOPT_AVOID_FERRIES, 0, 0, false, false},
    {"unsealed, avoided", 0, 5, 1, RTOPT_AVOID_UNSEALED, 0, 0, false, false},
    {"track", 0, 7, 0, -1, 0, 0, false, false},
    {"banned", 0, 5, 0, -1, 3, 0, false, false},
    {"in a forbidden avoid area", 0, 5, 0, -1, 0, 3, false, false},
    {"closed to cars", 3, 5, 0, -1, 0, 0, false, false},
    {"private", 12, 5, 0, -1, 0, 0, false, false},
    {"one way toward B", 2, 5, 0, -1, 0, 0, true, false},
    {"one way toward A", 1, 5, 0, -1, 0, 0, false, true},
};

enum Role { START, DESTINATION, STOP };
const char *const kRoleNames[] = {"start", "destination", "stop"};

TEST_F(NodePlaceTest, EveryRuleHoldsWhereverARouteBeginsOrEnds)
{
    int journeys = 0;
    for (const Kind &k : kKinds) {
        m = {};
        build();
        for (int i : {special, stub}) {
            m.segments[static_cast<size_t>(i)].flags |= k.flags;
            m.segments[static_cast<size_t>(i)].roadClass = k.roadClass;
            m.segments[static_cast<size_t>(i)].form = k.form;
        }
        writeAndStart();
        rtbans_init();
        for (int i : {special, stub}) {
            if (k.banType) { ASSERT_EQ(rtbansegments_insert(seg(i), static_cast<uint8_t>(k.banType)), 1); }
            const auto &p = m.nodes[static_cast<size_t>(segment(i).end1)].pos,
                       &q = m.nodes[static_cast<size_t>(segment(i).end2)].pos;
            Rect r{(p.x + q.x) / 2 - 20, (p.y + q.y) / 2 - 20, (p.x + q.x) / 2 + 20, (p.y + q.y) / 2 + 20};
            if (k.areaType) { ASSERT_NE(rtbanareas_add(&r, static_cast<uint8_t>(k.areaType)), nullptr); }
        }
        struct Position {
            std::string name;
            RoadLocation loc;
            bool onSpecial; // along the special road itself, off the node
        };
        std::vector<Position> positions;
        for (int road : {special, east, detour}) {
            std::string name = segment(road).name1;
            positions.push_back({"on B, handed over on " + name, along(road, 0), false});
            positions.push_back({"2 m along " + name, along(road, 2), false});
            positions.push_back({"20 m along " + name, along(road, 20), road == special});
        }
        positions.push_back({"at the stub's dead end", along(stub, 0), false});
        RoadLocation other = placeOn(west, segment(west).length / 2);
        for (int time : {0, 1}) {
            RouteOptions opts;
            std::memcpy(opts.bytes, time ? kTime : kDistance, 9);
            if (k.optionByte >= 0) opts.bytes[k.optionByte] = 1;
            for (const Position &pos : positions) {
                for (Role role : {START, DESTINATION, STOP}) {
                    SCOPED_TRACE(testing::Message() << k.name << ", " << (time ? "time" : "distance") << ": "
                                                    << kRoleNames[role] << " " << pos.name);
                    // As the engine's locator leaves them: a destination where a car may reach it.
                    RoadLocation place = pos.loc, stop = pos.loc;
                    rtnetworkloc_reachByCar(&stop);
                    rtitinerary_clear();
                    if (role != START) rtitinerary_append(&stop);
                    if (role != DESTINATION) rtitinerary_append(&other);
                    JourneyCalc calc;
                    rtjourneycalc_init(&calc);
                    Journey *j = rtapibase_getJourney();
                    ASSERT_EQ(
                        rtjourneycalc_start(&calc, rtapibase_getSearch(), &opts, role == START ? &place : &other, 0, j),
                        0);
                    int s = 1;
                    while (s >= 1 && s <= 254) s = rtjourneycalc_step(&calc, 1000);
                    ++journeys;
                    struct Leg {
                        RoadLocation from, to;
                        bool towardPlace;
                    };
                    std::vector<Leg> legs;
                    if (role != START) legs.push_back({other, place, true});
                    if (role != DESTINATION)
                        legs.push_back({role == STOP ? routeOracle_carPoint(place) : place, other, false});
                    ASSERT_EQ(j->legCount, legs.size());
                    for (size_t n = 0; n < legs.size(); ++n) {
                        SCOPED_TRACE(testing::Message() << "leg " << n);
                        const RoutePath &path = j->legs[n].path;
                        uint64_t exact = routeOracle_exact(legs[n].from, legs[n].to, opts);
                        ASSERT_EQ(path.status == RTSTATUS_DONE, exact != UINT64_MAX) << "status " << path.status;
                        if (exact == UINT64_MAX) continue;
                        EXPECT_EQ(path.cost, exact);
                        if (pos.onSpecial) continue;
                        const uint32_t *first = path.segments->items, *last = first + path.segments->count;
                        bool driven = std::find(first, last, seg(special)) != last;
                        EXPECT_EQ(driven, legs[n].towardPlace ? k.eastward : k.westward);
                    }
                }
            }
        }
        TearDown();
        SetUp();
    }
    EXPECT_EQ(journeys, 11 * 2 * 10 * 3);
}

// A destination the screens hand over on a road closed to cars, 20 m from the junction where it
// begins: the itinerary holds that junction, and the route ends there.
TEST_F(NodePlaceTest, ADestinationOnAClosedRoadIsReachedWhereItBegins)
{
    build();
    m.segments[static_cast<size_t>(special)].flags |= 3;
    writeAndStart();
    RoadLocation onRoad = along(special, 20);
    NamedLocation where{};
    where.x = onRoad.x;
    where.y = onRoad.y;
    where.houseNumber = RTLOCATION_NONE;
    rtv3api_clearRoute();
    ASSERT_EQ(rtv3api_appendDestination(&where), 1);
    RoadLocation held;
    ASSERT_EQ(rtitinerary_getDestination(0, &held), 1);
    const auto &node = m.nodes[static_cast<size_t>(b)].pos;
    EXPECT_EQ(held.x, node.x);
    EXPECT_EQ(held.y, node.y);
    EXPECT_EQ(held.distToDestNode, 0);
}

} // namespace

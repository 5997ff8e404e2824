// Zones closed to through traffic on real extracts nobody here drew (Krems and north of Bayreuth,
// the junction check's copies): every place on such a road is reached and left, at the exact
// oracle's cost, with the zone driven only as the route's last or first stretch; journeys between
// places outside every zone never drive a road barred at both ends. On small written maps: a
// private road beside a zone is no way into it or out of it; a place on roads kept to a route's
// ends is reached and left by the cheapest way.
#include "oracle.h"
#include "osmimport.h"
#include "routesearch.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gdturndetails.h"
#include "engine/language/la.h"
#include "engine/language/latxt.h"
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtnetworkloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

struct Extract {
    const char *name;
    const char *path;
};

const Extract kExtracts[] = {
    {"Krems", KX_KREMS_EXTRACT},
    {"north of Bayreuth", KX_BAYREUTH_EXTRACT},
};

class ZoneTest : public RouteSearchFixture {
  protected:
    osmimport::Import im;

    void import(const std::string &path)
    {
        im = {};
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(path, im, &error)) << error;
        m = im.roads;
        writeAndStart();
    }
    bool barredBoth(int g) const
    {
        return g >= 0 && (m.segments[static_cast<size_t>(g)].flags & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK;
    }
    // The engine's route against the exact oracle: both find one or neither; never cheaper than
    // the exact optimum (cheaper broke a rule the oracle keeps), at most `over` (per mille) dearer,
    // as the searches may meet at a node before they weigh the turn there.
    bool route(const RoadLocation &from, const RoadLocation &to, std::vector<int> &path, uint64_t over)
    {
        RouteOptions o;
        std::memcpy(o.bytes, kDistance, 9);
        int status = search(kDistance, from, to);
        uint64_t exact = routeOracle_exact(from, to, o);
        EXPECT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "status " << status;
        if (status != RTSTATUS_DONE || exact == UINT64_MAX) return false;
        EXPECT_GE(result().cost, exact) << "cheaper than the exact oracle";
        EXPECT_LE(result().cost - std::min<uint64_t>(result().cost, exact), exact * over / 1000)
            << "the engine's cost " << result().cost << " over the exact oracle's " << exact;
        path = modelPath(result());
        return true;
    }
};

TEST_F(ZoneTest, RealZonesAreReachedAndLeftButNeverDrivenThrough)
{
    for (const Extract &x : kExtracts) {
        SCOPED_TRACE(x.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(import(x.path));
        std::vector<int> zone, open;
        for (size_t g = 0; g < m.segments.size(); ++g) {
            const mapgen::Segment &s = m.segments[g];
            if (s.end2 < 0) continue;
            if (barredBoth(static_cast<int>(g)) && (s.flags & FMT_SEG_DESTINATION)) zone.push_back(static_cast<int>(g));
            if ((s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 && s.form == 0)
                open.push_back(static_cast<int>(g));
        }
        ASSERT_GE(zone.size(), 5u) << "the extract holds roads closed to through traffic";
        // The far end: the longest open street (not a motorway) from which the exact oracle
        // reaches the first zone's place.
        std::vector<int> streets;
        for (int g : open)
            if (m.segments[static_cast<size_t>(g)].roadClass >= 2) streets.push_back(g);
        std::sort(streets.begin(), streets.end(), [&](int a, int b) {
            return m.segments[static_cast<size_t>(a)].length > m.segments[static_cast<size_t>(b)].length;
        });
        RouteOptions o;
        std::memcpy(o.bytes, kDistance, 9);
        RoadLocation far{}, first = placeOn(zone[0], m.segments[static_cast<size_t>(zone[0])].length / 2);
        bool found = false;
        for (size_t k = 0; k < streets.size() && k < 40 && !found; ++k) {
            far = placeOn(streets[k], m.segments[static_cast<size_t>(streets[k])].length / 2);
            found = routeOracle_exact(far, first, o) != UINT64_MAX;
        }
        ASSERT_TRUE(found) << "no street reaches the first zone";
        std::vector<int> path;
        size_t step = std::max<size_t>(1, zone.size() / 30), reached = 0;
        for (size_t k = 0; k < zone.size(); k += step) {
            int z = zone[k];
            SCOPED_TRACE("zone segment " + std::to_string(z));
            RoadLocation place = placeOn(z, m.segments[static_cast<size_t>(z)].length / 2);
            for (bool into : {true, false}) {
                if (!route(into ? far : place, into ? place : far, path, 10)) continue;
                reached += into;
                // In: outside roads, then the zone to the place; out: the zone, then outside roads.
                size_t border = 0;
                while (border < path.size() && barredBoth(path[border]) != into) ++border;
                for (size_t i = border; i < path.size(); ++i)
                    EXPECT_EQ(barredBoth(path[i]), into) << (into ? "left the zone on the way in" : "came back in");
                if (into) {
                    EXPECT_TRUE(!path.empty() && path.back() == z) << "ends on the place's road";
                }
            }
        }
        EXPECT_GT(reached, 0u);
        std::mt19937 rng(90);
        std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
        for (int n = 0; n < 60; ++n) {
            int a = open[pick(rng)], b = open[pick(rng)];
            RoadLocation from = placeOn(a, m.segments[static_cast<size_t>(a)].length / 2);
            RoadLocation to = placeOn(b, m.segments[static_cast<size_t>(b)].length / 2);
            SCOPED_TRACE("from " + std::to_string(from.y) + " " + std::to_string(from.x) + " to " + std::to_string(to.y) +
                         " " + std::to_string(to.x));
            if (!route(from, to, path, 1000)) continue;
            for (int g : path) EXPECT_FALSE(barredBoth(g)) << "drove through a zone, segment " << g;
        }
    }
}

// Places on the real extracts' roads no car may drive (closed both ways: bus-only, reversible,
// closed to cars, behind a bollard; or private): each is brought to the nearest point a car may
// reach, the point the oracle's own reading takes, at least as far on foot as the place lies from
// it in a straight line; the route there never drives such a road, costs what the exact oracle's
// does, and its arrival reads as reached on foot.
TEST_F(ZoneTest, RealPlacesNoCarMayReachAreReachedWhereACarMayAndToldOnFoot)
{
    for (const Extract &x : kExtracts) {
        SCOPED_TRACE(x.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(import(x.path));
        auto shut = [&](int g) {
            uint32_t f = m.segments[static_cast<size_t>(g)].flags;
            return (f & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK ||
                   ((f & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK && !(f & FMT_SEG_DESTINATION));
        };
        std::vector<int> barred, streets;
        for (size_t g = 0; g < m.segments.size(); ++g) {
            const mapgen::Segment &s = m.segments[g];
            if (s.end2 < 0 || s.length < 20) continue;
            if (shut(static_cast<int>(g))) barred.push_back(static_cast<int>(g));
            else if ((s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 && s.form == 0 && s.roadClass >= 2)
                streets.push_back(static_cast<int>(g));
        }
        ASSERT_GE(barred.size(), 10u) << "the extract holds roads no car may drive";
        std::sort(streets.begin(), streets.end(), [&](int a, int b) {
            return m.segments[static_cast<size_t>(a)].length > m.segments[static_cast<size_t>(b)].length;
        });
        ASSERT_FALSE(streets.empty());
        RoadLocation far = placeOn(streets[0], m.segments[static_cast<size_t>(streets[0])].length / 2);
        RouteOptions o;
        std::memcpy(o.bytes, kDistance, 9);
        size_t step = std::max<size_t>(1, barred.size() / 30), told = 0;
        double cosLat = std::cos(far.y / 100000.0 * M_PI / 180);
        for (size_t k = 0; k < barred.size(); k += step) {
            int g = barred[k];
            SCOPED_TRACE("segment " + std::to_string(g));
            // A third of the way along: at the middle both ends may be the nearest.
            RoadLocation asked = placeOn(g, m.segments[static_cast<size_t>(g)].length / 3), place = asked;
            RoadLocation oracle = routeOracle_carPoint(asked);
            if (!rtnetworkloc_reachByCar(&place)) {
                EXPECT_TRUE(oracle.x == asked.x && oracle.y == asked.y) << "the oracle finds a point a car may reach";
                continue;
            }
            EXPECT_EQ(place.x, oracle.x) << "not the oracle's nearest point a car may reach";
            EXPECT_EQ(place.y, oracle.y);
            double straight = std::hypot((place.x - asked.x) * 1.11132 * cosLat, (place.y - asked.y) * 1.11132);
            EXPECT_GE(place.onFoot + 2, straight * 0.98) << "fewer metres on foot than the straight line";
            std::vector<int> path;
            if (!route(far, place, path, 10)) continue;
            for (int s : path) EXPECT_FALSE(shut(s)) << "the route drives segment " << s << ", no car may";
            ASSERT_EQ(journey(o, far, {place}), RTSTATUS_DONE);
            enjourney_reset(); // guidance reads the engine's journey
            ASSERT_EQ(enguide_rebuild(), 1);
            TurnDetails t{};
            enguide_getTurnDetails(&t, enguide_getInstrCount() - 1);
            char text[LA_TURNTEXT_SIZE] = {};
            laTxtUK_buildTurnText(text, &t);
            EXPECT_EQ(std::string(text).rfind("Destination on foot", 0), 0u) << text;
            ++told;
        }
        EXPECT_GE(told, 5u) << "places reached on foot";
    }
}

// MAIN: A -ab- B -bc- C open; a private road B -p- Z1 and the zone road Z1 -z- Z2 closed to
// through traffic, reached the long way by the open road C -cz- Z2. The private road is the
// shorter way to the zone and out of it; only a car that starts on it drives it.
TEST_F(ZoneTest, APrivateRoadBesideAZoneIsNoWayIntoItOrOutOfIt)
{
    constexpr int32_t X0 = 1000000, Y0 = 5000000;
    int ab = -1, bc = -1, p = -1, z = -1, cz = -1;
    auto build = [&] {
        m = {};
        m.places.push_back({});
        int a = m.addNode(X0, Y0), b = m.addNode(X0 + 1000, Y0), c = m.addNode(X0 + 2000, Y0);
        int z1 = m.addNode(X0 + 1000, Y0 + 300), z2 = m.addNode(X0 + 3000, Y0 + 300);
        ab = m.addSegment(a, b, 5, "MAIN ROAD");
        bc = m.addSegment(b, c, 5, "MAIN ROAD");
        p = m.addSegment(b, z1, 5, "FARM ROAD");
        z = m.addSegment(z1, z2, 5, "LANE");
        cz = m.addSegment(c, z2, 5, "LONG ROAD");
        m.segments[static_cast<size_t>(p)].flags |= FMT_SEG_NO_ENTRY_MASK;
        m.segments[static_cast<size_t>(z)].flags |= FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION;
    };
    build();
    struct Case {
        const char *name;
        int fromSeg, fromAt, toSeg, toAt; // metres from the segment's first node
        bool private_;                   // the route drives the private road
    };
    const Case cases[] = {
        {"into the zone, place along its road", ab, 500, z, 150, false},
        {"into the zone, place at the private road's end", ab, 500, z, 0, false},
        {"out of the zone, from along its road", z, 150, ab, 500, false},
        {"out of the zone, from the private road's end", z, 0, ab, 500, false},
        {"from the private road into the zone", p, 150, z, 1000, true},
        {"from the private road out to the main road", p, 150, ab, 500, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        build();
        writeAndStart();
        std::vector<int> path;
        ASSERT_TRUE(route(placeOn(k.fromSeg, static_cast<uint32_t>(k.fromAt)), placeOn(k.toSeg, static_cast<uint32_t>(k.toAt)),
                          path, 10));
        EXPECT_EQ(std::count(path.begin(), path.end(), p) > 0, k.private_);
        if (!k.private_) {
            EXPECT_EQ(std::count(path.begin(), path.end(), cz), 1) << "the long way";
        }
        TearDown();
        SetUp();
    }
}

} // namespace

// MAIN: A -ab- B open; the road B -z- C closed to through traffic (or private), and beyond it the
// open street C -cd- D, which only the zone leads to, or also the long way D -da- A. A place on
// that street is no place in the zone: the zone is no way to it nor out of it, from a standing or
// a moving car, by distance or by time, and once the searches met the search that runs on alone
// must not find one either.
TEST_F(ZoneTest, AnOpenStreetBehindAZoneIsNotReachedThroughIt)
{
    constexpr int32_t X0 = 1000000, Y0 = 5000000;
    int ab = -1, z = -1, cd = -1, da = -1;
    auto build = [&](uint32_t zoneFlags, bool longWay) {
        m = {};
        m.places.push_back({});
        int a = m.addNode(X0, Y0), b = m.addNode(X0 + 1000, Y0), c = m.addNode(X0 + 1500, Y0),
            d = m.addNode(X0 + 2500, Y0);
        ab = m.addSegment(a, b, 5, "MAIN ROAD");
        z = m.addSegment(b, c, 5, "LANE");
        cd = m.addSegment(c, d, 5, "BACK STREET");
        if (longWay) {
            int e = m.addNode(X0 + 1250, Y0 + 6000);
            da = m.addSegment(d, e, 5, "LONG ROAD");
            m.addSegment(e, a, 5, "LONG ROAD");
        }
        m.segments[static_cast<size_t>(z)].flags |= zoneFlags;
    };
    struct Case {
        const char *name;
        uint32_t zoneFlags;
        bool longWay;
    };
    const Case cases[] = {
        {"zone, only way", FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION, false},
        {"zone, long way round", FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION, true},
        {"private, only way", FMT_SEG_NO_ENTRY_MASK, false},
        {"private, long way round", FMT_SEG_NO_ENTRY_MASK, true},
    };
    int routes = 0, none = 0;
    for (const Case &k : cases)
        for (bool into : {true, false})
            for (const uint8_t *bytes : {kDistance, kTime})
                for (int32_t speed : {0, 13}) {
                    SCOPED_TRACE(testing::Message() << k.name << (into ? ", to the street" : ", from the street")
                                                    << (bytes == kTime ? ", time" : ", distance") << ", " << speed
                                                    << " m/s");
                    build(k.zoneFlags, k.longWay);
                    writeAndStart();
                    RoadLocation street = placeOn(cd, 600), main = placeOn(ab, 300);
                    const RoadLocation &from = into ? main : street, &to = into ? street : main;
                    RouteOptions o;
                    std::memcpy(o.bytes, bytes, 9);
                    uint64_t exact = routeOracle_exact(from, to, o, 4000000, nullptr, speed);
                    int status = search(bytes, from, to, speed);
                    EXPECT_EQ(exact != UINT64_MAX, k.longWay) << "the exact oracle";
                    if (exact == UINT64_MAX) {
                        EXPECT_NE(status, RTSTATUS_DONE) << "a route through the zone, cost " << result().cost;
                        ++none;
                    } else {
                        ASSERT_EQ(status, RTSTATUS_DONE);
                        EXPECT_EQ(result().cost, exact);
                        std::vector<int> path = modelPath(result());
                        EXPECT_EQ(std::count(path.begin(), path.end(), z), 0) << "through the zone";
                        EXPECT_EQ(std::count(path.begin(), path.end(), da), 1) << "the long way";
                        ++routes;
                    }
                    TearDown();
                    SetUp();
                }
    EXPECT_EQ(routes, 16);
    EXPECT_EQ(none, 16);
}

namespace {

// Roads a route takes only next to their own kind, at its ends: a junction G where eight open
// roads come in, each over its last 3 units of that kind (as the importer writes a gate where so
// many roads meet), and a dead end of that kind 444 units south of G. The origin search never
// enters that kind from an open road, so it may run dry before the destination search comes out
// where the route enters it: by time the entry from the south-west is a sharp turn, dearer than
// the others, and the cheapest way in. A car on that road, from a standing start and at 13 m/s,
// and a car on the dead end to that road: every route at the exact oracle's cost.
struct KeptKind {
    const char *name;
    uint32_t flags;
    int form;
    int option; // the option byte that keeps the kind to a route's ends, or -1
    bool banned;
};

const KeptKind kKeptKinds[] = {
    {"closed to through traffic", FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION, 0, -1, false},
    {"toll, tolls avoided", FMT_SEG_TOLL, 0, RTOPT_AVOID_TOLLS, false},
    {"unsealed, unsealed roads avoided", 0, 1, RTOPT_AVOID_UNSEALED, false},
    {"ferry, ferries avoided", 0, 3, RTOPT_AVOID_FERRIES, false},
    {"banned by the driver", 0, 0, -1, true},
};

} // namespace

TEST_F(ZoneTest, APlaceOnARoadKeptToARoutesEndsIsReachedAndLeftByTheCheapestWay)
{
    constexpr int32_t X0 = 1000000, Y0 = 5000000;
    static const int kDir[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {1, -1}, {2, 1}};
    constexpr int kSouthWest = 5;
    int open[8], spur = -1;
    std::vector<int> kept;
    auto build = [&](const KeptKind &k) {
        m = {};
        m.places.push_back({});
        kept.clear();
        int g = m.addNode(X0, Y0), outer[8];
        for (int r = 0; r < 8; ++r) {
            double unit = std::hypot(kDir[r][0], kDir[r][1]);
            outer[r] = m.addNode(X0 + 400 * kDir[r][0], Y0 + 400 * kDir[r][1]);
            int approach = m.addNode(X0 + static_cast<int32_t>(std::lround(3 * kDir[r][0] / unit)),
                                     Y0 + static_cast<int32_t>(std::lround(3 * kDir[r][1] / unit)));
            std::string name = "ROAD " + std::to_string(r + 1);
            open[r] = m.addSegment(outer[r], approach, 5, name);
            kept.push_back(m.addSegment(approach, g, 5, name));
        }
        for (int r = 0; r + 1 < 8; ++r) m.addSegment(outer[r], outer[r + 1], 5, "RING");
        spur = m.addSegment(g, m.addNode(X0, Y0 - 444), 5, "SPUR");
        kept.push_back(spur);
        for (int s : kept) {
            m.segments[static_cast<size_t>(s)].flags |= k.flags;
            m.segments[static_cast<size_t>(s)].form = k.form;
        }
    };
    for (const KeptKind &k : kKeptKinds)
        for (const uint8_t *bytes : {kDistance, kTime})
            for (bool into : {true, false})
                for (int32_t speed : {0, 13}) {
                    SCOPED_TRACE(testing::Message()
                                 << k.name << (bytes == kTime ? ", by time" : ", by distance")
                                 << (into ? ", to the dead end" : ", from the dead end") << ", at " << speed << " m/s");
                    build(k);
                    writeAndStart();
                    if (k.banned) {
                        for (int s : kept) ASSERT_TRUE(rtbansegments_insert(seg(s), GEOBAN_FORBIDDEN));
                    }
                    RouteOptions o;
                    std::memcpy(o.bytes, bytes, 9);
                    if (k.option >= 0) o.bytes[k.option] = 1;
                    const mapgen::Segment &road = m.segments[static_cast<size_t>(open[kSouthWest])];
                    RoadLocation out = placeOn(open[kSouthWest], road.length / 2), in = placeOn(spur, 300);
                    const RoadLocation &from = into ? out : in, &to = into ? in : out;
                    uint64_t exact = routeOracle_exact(from, to, o, 4000000, nullptr, speed);
                    ASSERT_NE(exact, UINT64_MAX) << "the exact oracle";
                    ASSERT_EQ(search(o.bytes, from, to, speed), RTSTATUS_DONE);
                    EXPECT_EQ(result().cost, exact);
                    TearDown();
                    SetUp();
                }
}

// The same on the real extracts of the junction check: places on their unsealed and toll roads,
// with the options avoiding that kind, reached from a far street and left for it, by distance and
// by time, standing: every route at the exact oracle's cost, the kind driven only as its last or
// first run. (Their only ferries, Baltimore's water taxis, meet no road.)
TEST_F(ZoneTest, RealRoadsKeptToARoutesEndsAreReachedAndLeftByTheCheapestWay)
{
    struct Kind {
        const char *name;
        int option;
        bool (*is)(const mapgen::Segment &);
    };
    static const Kind kinds[] = {
        {"unsealed", RTOPT_AVOID_UNSEALED, [](const mapgen::Segment &s) { return s.form == 1; }},
        {"toll", RTOPT_AVOID_TOLLS, [](const mapgen::Segment &s) { return (s.flags & FMT_SEG_TOLL) != 0; }},
    };
    static const Extract extracts[] = {
        {"Krems", KX_KREMS_EXTRACT},         {"north of Bayreuth", KX_BAYREUTH_EXTRACT},
        {"Andorra", KX_ANDORRA_EXTRACT},     {"Harrisburg", KX_HARRISBURG_EXTRACT},
        {"Baltimore", KX_BALTIMORE_EXTRACT},
    };
    size_t routes[std::size(kinds)] = {};
    for (const Extract &x : extracts) {
        SCOPED_TRACE(x.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(import(x.path));
        for (size_t n = 0; n < std::size(kinds); ++n) {
            const Kind &k = kinds[n];
            std::vector<int> kept;
            for (size_t g = 0; g < m.segments.size(); ++g) {
                const mapgen::Segment &s = m.segments[g];
                if (s.end2 >= 0 && k.is(s) && (s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 &&
                    s.roadClass < 7)
                    kept.push_back(static_cast<int>(g));
            }
            if (kept.empty()) continue;
            SCOPED_TRACE(k.name);
            auto isKept = [&](int g) { return g >= 0 && k.is(m.segments[static_cast<size_t>(g)]); };
            std::vector<int> streets;
            for (size_t g = 0; g < m.segments.size(); ++g) {
                const mapgen::Segment &s = m.segments[g];
                if (s.end2 >= 0 && !k.is(s) && (s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 &&
                    s.form == 0 && s.roadClass >= 2 && s.roadClass < 7)
                    streets.push_back(static_cast<int>(g));
            }
            std::sort(streets.begin(), streets.end(), [&](int a, int b) {
                return m.segments[static_cast<size_t>(a)].length > m.segments[static_cast<size_t>(b)].length;
            });
            size_t step = std::max<size_t>(1, kept.size() / 12);
            for (const uint8_t *bytes : {kDistance, kTime}) {
                RouteOptions o;
                std::memcpy(o.bytes, bytes, 9);
                o.bytes[k.option] = 1;
                // The far end: the longest street from which the exact oracle reaches one of the places
                // (a ferry may land where no road goes on).
                RoadLocation far{};
                bool found = false;
                for (size_t s = 0; s < streets.size() && s < 40 && !found; ++s) {
                    far = placeOn(streets[s], m.segments[static_cast<size_t>(streets[s])].length / 2);
                    for (size_t j = 0; j < kept.size() && !found; j += step)
                        found = routeOracle_exact(far,
                                                  placeOn(kept[j], m.segments[static_cast<size_t>(kept[j])].length / 2),
                                                  o) != UINT64_MAX;
                }
                ASSERT_TRUE(found) << "no street reaches a place";
                for (size_t j = 0; j < kept.size(); j += step) {
                    RoadLocation place = placeOn(kept[j], m.segments[static_cast<size_t>(kept[j])].length / 2);
                    for (bool into : {true, false}) {
                        SCOPED_TRACE(testing::Message() << "segment " << kept[j] << (into ? ", in" : ", out")
                                                        << (bytes == kTime ? ", by time" : ", by distance"));
                        const RoadLocation &from = into ? far : place, &to = into ? place : far;
                        uint64_t exact = routeOracle_exact(from, to, o);
                        int status = search(o.bytes, from, to);
                        ASSERT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "status " << status;
                        if (exact == UINT64_MAX) continue;
                        EXPECT_EQ(result().cost, exact);
                        // In: other roads, then the kind to the place; out: the kind, then other roads.
                        std::vector<int> path = modelPath(result());
                        size_t border = 0;
                        while (border < path.size() && isKept(path[border]) != into) ++border;
                        for (size_t i = border; i < path.size(); ++i)
                            EXPECT_EQ(isKept(path[i]), into)
                                << (into ? "left the kind on the way in" : "came back to it");
                        ++routes[n];
                    }
                }
            }
        }
    }
    for (size_t n = 0; n < std::size(kinds); ++n) EXPECT_GT(routes[n], 10u) << kinds[n].name << ": routes found";
}

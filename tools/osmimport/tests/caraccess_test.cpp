// What OpenStreetMap's tags say a car may do, held against the card the importer makes and the
// routes the firmware's engine drives on it: access on ways per mode and direction, one-ways per
// mode, access on nodes and barriers, and every form of turn restriction. Each expectation is
// written here from OpenStreetMap's definitions of the tags, not from the importer.
#include "handextract.h"
#include "oracle.h"
#include "osmimport.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gdturndetails.h"
#include "engine/language/la.h"
#include "engine/language/latxt.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtnetworkloc.h"
#include "engine/routing/tests/routesearch.h"
#include "engine/routing/tests/standingcar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using handextract::Extract;
using osmimport::Tags;

std::string describe(const Tags &tags)
{
    std::string out;
    for (const auto &[k, v] : tags) out += k + "=" + v + " ";
    return out;
}

bool reported(const osmimport::Import &im, char kind, int64_t id, const std::string &why)
{
    return std::any_of(im.report.begin(), im.report.end(), [&](const osmimport::ReportLine &r) {
        return r.kind == kind && r.id == id && r.why.find(why) != std::string::npos;
    });
}

// A ladder: W --west road-- A ==tested way== B --east road-- E, and a way round A - D - F - B
// 330 m north. The tested way is drawn from A to B (its forward direction) with a node M halfway.
struct Ladder {
    int64_t w, a, m, b, east, tested, west, eastRoad, round;
};

Ladder ladder(Extract &e, int index, int64_t firstWay, const Tags &tested, const Tags &middle)
{
    int x = (index % 8) * 16, y = (index / 8) * 6;
    Ladder l;
    l.w = e.node(x, y);
    l.a = e.node(x + 2, y);
    l.m = e.node(x + 6, y, middle);
    l.b = e.node(x + 10, y);
    l.east = e.node(x + 12, y);
    int64_t d = e.node(x + 2, y + 3), f = e.node(x + 10, y + 3);
    l.tested = firstWay, l.west = firstWay + 1, l.eastRoad = firstWay + 2, l.round = firstWay + 3;
    Tags t = tested;
    if (!t.count("highway")) t["highway"] = "residential";
    e.way(l.tested, {l.a, l.m, l.b}, t);
    e.way(l.west, {l.w, l.a}, {{"highway", "residential"}});
    e.way(l.eastRoad, {l.b, l.east}, {{"highway", "residential"}});
    e.way(l.round, {l.a, d, f, l.b}, {{"highway", "residential"}});
    return l;
}

// A card of small separate networks, each routed on by the engine.
class CarRuleCard : public RouteSearchFixture {
  protected:
    Extract e;
    osmimport::Import im;
    GeoSearchContext geoContext{};

    void SetUp() override
    {
        RouteSearchFixture::SetUp();
        e.d.boxMax = {760000, 4390000}; // room for every network of a table
    }
    void importAndStart()
    {
        im = e.run();
        m = im.roads;
        writeAndStart();
    }
    int modelNode(int64_t osm) const { return im.osmNodes.at(osm); }
    const mapgen::Segment &segment(int g) const { return m.segments[static_cast<size_t>(g)]; }
    // The way's segment that ends at the OSM node (the first one a closed node was cut into).
    int segmentAt(int64_t way, int64_t osmNode) const
    {
        std::vector<int> nodes{modelNode(osmNode)};
        auto cut = im.closedNodes.find(osmNode);
        if (cut != im.closedNodes.end()) nodes = cut->second;
        for (int g : im.ways.at(way).segments)
            for (int n : nodes)
                if (segment(g).end1 == n || segment(g).end2 == n) return g;
        ADD_FAILURE() << "way " << way << " does not reach node " << osmNode;
        return im.ways.at(way).segments.front();
    }
    // A place on segment g, `metres` from its end at `node`, heading toward that end or away.
    RoadLocation placeBy(int g, int node, uint32_t metres, bool towardNode) const
    {
        const mapgen::Segment &s = segment(g);
        uint32_t toEnd1 = s.end1 == node ? metres : s.length - std::min<uint32_t>(metres, s.length);
        RoadLocation l = placeOn(g, toEnd1);
        if ((s.end1 == node) == towardNode) {
            l.towardEnd = 0;
            l.distToDestNode = static_cast<int32_t>(toEnd1);
        }
        return l;
    }
    // The route the engine finds (status, model segments), its cost held against the exact oracle.
    int route(const RoadLocation &from, const RoadLocation &to, std::vector<int> &path, const uint8_t *opts = kDistance)
    {
        int status = search(opts, from, to);
        path = status == RTSTATUS_DONE ? modelPath(result()) : std::vector<int>{};
        if (status == RTSTATUS_DONE) {
            RouteOptions o;
            std::memcpy(o.bytes, opts, 9);
            EXPECT_EQ(result().cost, routeOracle_exact(from, to, o)) << "the engine's cost is the exact oracle's";
        }
        return status;
    }
    // The engine's route across a ladder, from the west road to the east road or back.
    std::vector<int> across(const Ladder &l, bool eastward)
    {
        int west = im.ways.at(l.west).segments.front(), east = im.ways.at(l.eastRoad).segments.front();
        RoadLocation w = placeOn(west, 50), e = placeOn(east, 150);
        std::vector<int> path;
        EXPECT_EQ(route(eastward ? w : e, eastward ? e : w, path), RTSTATUS_DONE) << (eastward ? "east" : "west");
        return path;
    }
    // Places found by position alone, as a destination typed as a position is.
    void locateByPosition()
    {
        geoContext = {};
        geoContext.noArea = 1;
        engeo_setSearchContext(&geoContext);
    }
    // The place at grid point (x, y) as the locator finds it (`asked`, what the oracle is handed)
    // and as the engine takes it (`place`: where a car may reach it).
    void locate(int x, int y, RoadLocation &asked, RoadLocation &place)
    {
        NamedLocation at{};
        at.x = 740000 + 100 * x, at.y = 4370000 + 100 * y;
        at.houseNumber = RTLOCATION_NONE;
        ASSERT_EQ(rtnetworkloc_locateVehicle(&asked, &at), 1);
        ASSERT_EQ(rtnetworkloc_locate(&place, &at), 1);
    }
    // The place at world position (x, y) as the locator finds it for a start or a destination.
    RoadLocation locatedAt(int32_t x, int32_t y, bool start) const
    {
        NamedLocation at{};
        at.x = x, at.y = y;
        at.houseNumber = RTLOCATION_NONE;
        RoadLocation place{};
        EXPECT_EQ(start ? rtnetworkloc_locateVehicle(&place, &at) : rtnetworkloc_locate(&place, &at), 1);
        return place;
    }
    // The longest segment of a way: where its places lie, away from its ends.
    int body(int64_t way) const
    {
        int best = -1;
        for (int g : im.ways.at(way).segments)
            if (best < 0 || segment(g).length > segment(best).length) best = g;
        return best;
    }
    static bool drives(const std::vector<int> &path, int g)
    {
        return std::find(path.begin(), path.end(), g) != path.end();
    }
    // Whether the path turns from segment a straight into segment b.
    static bool turns(const std::vector<int> &path, int a, int b)
    {
        for (size_t i = 0; i + 1 < path.size(); ++i)
            if (path[i] == a && path[i + 1] == b) return true;
        return false;
    }
};

// Access and one-ways on ways. forward: a car may drive the way as drawn; backward: against it;
// barred: private (no entry at all, both no-entry bits); note: a report line the way gets.
struct WayCase {
    Tags tags;
    bool forward, backward, barred;
    const char *note;
};

const WayCase kWayCases[] = {
    // access=*: who may use the way. yes, permissive (owner tolerates), designated (signed for
    // it), discouraged (legal, not advised) let a car in.
    {{{"access", "yes"}}, true, true, false, nullptr},
    {{{"access", "permissive"}}, true, true, false, nullptr},
    {{{"access", "designated"}}, true, true, false, nullptr},
    {{{"access", "discouraged"}}, true, true, false, nullptr},
    // destination: only to reach a place on it or behind it, never through: barred as private is.
    {{{"access", "destination"}}, false, false, true, nullptr},
    // private: only with the owner's leave; customers: only for its customers.
    {{{"access", "private"}}, false, false, true, nullptr},
    {{{"access", "customers"}}, false, false, true, nullptr},
    // Every other value is a class of users a car is not, or none at all.
    {{{"access", "no"}}, false, false, false, nullptr},
    {{{"access", "agricultural"}}, false, false, false, nullptr},
    {{{"access", "forestry"}}, false, false, false, nullptr},
    {{{"access", "psv"}}, false, false, false, nullptr},
    {{{"access", "bus"}}, false, false, false, nullptr},
    {{{"access", "taxi"}}, false, false, false, nullptr},
    {{{"access", "minibus"}}, false, false, false, nullptr},
    {{{"access", "foot"}}, false, false, false, nullptr},
    {{{"access", "restricted"}}, false, false, false, nullptr},
    {{{"access", "military"}}, false, false, false, nullptr},
    {{{"access", "official"}}, false, false, false, nullptr},
    {{{"access", "emergency"}}, false, false, false, nullptr},
    {{{"access", "delivery"}}, false, false, false, nullptr},
    {{{"access", "permit"}}, false, false, false, nullptr},
    // A value OpenStreetMap does not define promises nothing: closed, and said.
    {{{"access", "public"}}, false, false, false, "does not define"},
    // unknown: nobody knows; it says nothing, the road's own default (open) stands.
    {{{"access", "unknown"}}, true, true, false, "says nothing"},
    {{{"motor_vehicle", "unknown"}, {"access", "no"}}, false, false, false, "says nothing"},
    // A list lets a car in when one of its values does.
    {{{"access", "agricultural;forestry"}}, false, false, false, nullptr},
    {{{"access", "destination;delivery"}}, false, false, true, nullptr},
    {{{"access", "delivery; destination"}}, false, false, true, nullptr},
    {{{"access", "private;destination"}}, false, false, true, nullptr},
    {{{"access", "destination;yes"}}, true, true, false, nullptr},
    {{{"access", "private;delivery"}}, false, false, true, nullptr},
    {{{"motor_vehicle", "agricultural;forestry"}}, false, false, false, nullptr},
    // The modes: a car is a motorcar, a motor vehicle and a vehicle; the most specific key wins.
    {{{"vehicle", "no"}}, false, false, false, nullptr},
    {{{"motor_vehicle", "no"}}, false, false, false, nullptr},
    {{{"motorcar", "no"}}, false, false, false, nullptr},
    {{{"motorcar", "psv"}}, false, false, false, nullptr},
    {{{"access", "no"}, {"motor_vehicle", "yes"}}, true, true, false, nullptr},
    {{{"access", "no"}, {"motorcar", "destination"}}, false, false, true, nullptr},
    {{{"access", "yes"}, {"vehicle", "no"}}, false, false, false, nullptr},
    {{{"vehicle", "no"}, {"motor_vehicle", "permissive"}}, true, true, false, nullptr},
    {{{"motor_vehicle", "no"}, {"motorcar", "yes"}}, true, true, false, nullptr},
    {{{"motor_vehicle", "yes"}, {"motorcar", "agricultural"}}, false, false, false, nullptr},
    {{{"access", "private"}, {"motor_vehicle", "designated"}}, true, true, false, nullptr},
    {{{"access", "no"}, {"motorcar", "private"}}, false, false, true, nullptr},
    {{{"hgv", "no"}, {"bicycle", "no"}, {"foot", "no"}}, true, true, false, nullptr}, // not a car's keys
    // Per direction (:forward along the way as drawn, :backward against it); a direction's key
    // beats the plain key of its mode, a more specific mode beats both.
    {{{"access:forward", "no"}}, false, true, false, nullptr},
    {{{"access:backward", "no"}}, true, false, false, nullptr},
    {{{"access", "no"}, {"access:forward", "yes"}}, true, false, false, nullptr},
    {{{"access", "no"}, {"access:backward", "destination"}}, false, false, true, nullptr},
    // Closed to through traffic one way: closed to it both ways, a place on it still reached.
    {{{"motor_vehicle:forward", "destination"}}, false, false, true, "destination in one direction"},
    {{{"motorcar:backward", "no"}}, true, false, false, nullptr},
    {{{"motorcar:forward", "no"}, {"access", "yes"}}, false, true, false, nullptr},
    {{{"motor_vehicle:forward", "no"}, {"motorcar", "yes"}}, true, true, false, nullptr},
    {{{"vehicle:backward", "no"}, {"motor_vehicle:backward", "yes"}}, true, true, false, nullptr},
    {{{"vehicle:forward", "no"}, {"vehicle:backward", "no"}}, false, false, false, nullptr},
    {{{"access:forward", "private"}, {"access:backward", "private"}}, false, false, true, nullptr},
    // Private one way only: the card bars a road both ways or not at all, so that way is closed.
    {{{"access:backward", "private"}}, true, false, false, "private in one direction"},
    {{{"access", "private"}, {"access:forward", "no"}}, false, false, true, nullptr},
    // One-ways: yes/true/1 along the way, -1/reverse against it, no/false/0 both ways.
    {{{"oneway", "yes"}}, true, false, false, nullptr},
    {{{"oneway", "true"}}, true, false, false, nullptr},
    {{{"oneway", "1"}}, true, false, false, nullptr},
    {{{"oneway", "-1"}}, false, true, false, nullptr},
    {{{"oneway", "reverse"}}, false, true, false, nullptr},
    {{{"oneway", "no"}}, true, true, false, nullptr},
    {{{"oneway", "false"}}, true, true, false, nullptr},
    {{{"oneway", "0"}}, true, true, false, nullptr},
    // alternating: one lane, both directions in turn (lights, give way): a two-way road.
    {{{"oneway", "alternating"}}, true, true, false, nullptr},
    // reversible: the direction changes by the hour; a car may count on neither.
    {{{"oneway", "reversible"}}, false, false, false, "reversible"},
    {{{"oneway", "yes;no"}}, true, true, false, "does not define"},
    // One-ways per mode: oneway:motorcar beats oneway:motor_vehicle beats oneway:vehicle beats oneway.
    {{{"oneway", "yes"}, {"oneway:motorcar", "no"}}, true, true, false, nullptr},
    {{{"oneway", "no"}, {"oneway:motor_vehicle", "yes"}}, true, false, false, nullptr},
    {{{"oneway:vehicle", "-1"}}, false, true, false, nullptr},
    {{{"oneway:motor_vehicle", "no"}, {"oneway:motorcar", "yes"}}, true, false, false, nullptr},
    {{{"oneway", "yes"}, {"oneway:bicycle", "no"}}, true, false, false, nullptr},
    {{{"oneway", "yes"}, {"oneway:psv", "no"}}, true, false, false, nullptr},
    // Roundabouts and motorways are one-way unless tagged otherwise.
    {{{"junction", "roundabout"}}, true, false, false, nullptr},
    {{{"highway", "motorway"}}, true, false, false, nullptr},
    {{{"highway", "motorway"}, {"oneway", "no"}}, true, true, false, nullptr},
    // One-ways and access together.
    {{{"oneway", "yes"}, {"access:backward", "no"}}, true, false, false, nullptr},
    {{{"oneway", "yes"}, {"access:forward", "no"}}, false, false, false, nullptr},
    {{{"oneway", "-1"}, {"motor_vehicle", "no"}}, false, false, false, nullptr},
    // Time-limited rules: the card holds no time; the rule without a condition stands.
    {{{"motor_vehicle:conditional", "no @ (22:00-06:00)"}}, true, true, false, "holds no time"},
    {{{"access", "no"}, {"access:conditional", "yes @ (Mo-Fr 08:00-18:00)"}}, false, false, false, "holds no time"},
    {{{"oneway", "yes"}, {"oneway:conditional", "no @ (Su)"}}, true, false, false, "holds no time"},
    // A one-way for some hours is kept at every hour (it can only make a journey longer), unless
    // beside the plain one-way it would close the road both ways.
    {{{"oneway:conditional", "yes @ (Mo-Fr 07:00-09:00)"}}, true, false, false, "kept at every hour"},
    {{{"oneway:conditional", "-1 @ (Mo-Fr 07:00-09:00; Sa 08:00-12:00)"}}, false, true, false, "kept at every hour"},
    {{{"oneway:motor_vehicle:conditional", "yes @ (22:00-06:00)"}}, true, false, false, "kept at every hour"},
    {{{"oneway:conditional", "no @ (Su); yes @ (Mo-Fr 16:00-18:00)"}}, true, false, false, "kept at every hour"},
    {{{"oneway", "-1"}, {"oneway:conditional", "yes @ (Su)"}}, false, true, false, "close the road both ways"},
    {{{"oneway", "yes"}, {"oneway:conditional", "yes @ (Su)"}}, true, false, false, "plain one-way stands"},
    // An access road for emergency vehicles: closed to cars unless its tags let them in.
    {{{"highway", "service"}, {"service", "emergency_access"}}, false, false, false, nullptr},
    {{{"highway", "service"}, {"service", "emergency_access"}, {"motor_vehicle", "yes"}}, true, true, false, nullptr},
    {{{"highway", "service"}, {"service", "emergency_access"}, {"access", "private"}}, false, false, true, nullptr},
    {{{"highway", "service"}, {"service", "driveway"}}, true, true, false, nullptr},
};

TEST_F(CarRuleCard, WaysCarryWhatTheirTagsSayForCars)
{
    std::vector<Ladder> ladders;
    int index = 0;
    for (const WayCase &c : kWayCases) {
        ladders.push_back(ladder(e, index, 100 + 10 * index, c.tags, {}));
        ++index;
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    for (size_t i = 0; i < std::size(kWayCases); ++i) {
        const WayCase &c = kWayCases[i];
        const Ladder &l = ladders[i];
        SCOPED_TRACE(describe(c.tags));
        ASSERT_EQ(im.ways.at(l.tested).segments.size(), 1u);
        int t = im.ways.at(l.tested).segments.front();
        uint32_t flags = segment(t).flags;
        bool noEntry = (flags & FMT_SEG_NO_ENTRY_MASK) != 0;
        EXPECT_EQ(!noEntry && !(flags & 0x01), c.forward) << "the card's bits " << flags;
        EXPECT_EQ(!noEntry && !(flags & 0x02), c.backward) << "the card's bits " << flags;
        EXPECT_EQ(noEntry, c.barred) << "the card's bits " << flags;
        if (c.note) {
            EXPECT_TRUE(reported(im, 'w', l.tested, c.note)) << c.note;
        } else {
            EXPECT_FALSE(reported(im, 'w', l.tested, "")) << "nothing to report";
        }
        // Driven by the engine: from the west road to the east road and back, the tested way
        // (640 m) where a car may drive it, else the way round (1.3 km).
        for (bool eastward : {true, false})
            EXPECT_EQ(drives(across(l, eastward), t), eastward ? c.forward : c.backward)
                << (eastward ? "driving east" : "driving west");
    }
}

// Access on nodes and barriers: whether a car may pass the node.
struct NodeCase {
    Tags tags;
    bool passes;
    const char *note;
};

const NodeCase kNodeCases[] = {
    {{}, true, nullptr},
    // Barriers built to stop cars: posts, blocks, rails, gaps no car fits, things across the way.
    {{{"barrier", "bollard"}}, false, nullptr},
    {{{"barrier", "block"}}, false, nullptr},
    {{{"barrier", "jersey_barrier"}}, false, nullptr},
    {{{"barrier", "cycle_barrier"}}, false, nullptr},
    {{{"barrier", "motorcycle_barrier"}}, false, nullptr},
    {{{"barrier", "kissing_gate"}}, false, nullptr},
    {{{"barrier", "stile"}}, false, nullptr},
    {{{"barrier", "turnstile"}}, false, nullptr},
    {{{"barrier", "chain"}}, false, nullptr},
    {{{"barrier", "bus_trap"}}, false, nullptr},
    {{{"barrier", "log"}}, false, nullptr},
    {{{"barrier", "fence"}}, false, nullptr}, // drawn across the road, no gate in it
    {{{"barrier", "wicket_gate"}}, false, nullptr}, // a door for people only
    {{{"barrier", "spikes"}}, false, nullptr},
    {{{"barrier", "spikes"}, {"motor_vehicle", "yes"}}, true, nullptr},
    // ... unless the node's access tags let a car through.
    {{{"barrier", "bollard"}, {"motor_vehicle", "yes"}}, true, nullptr},
    {{{"barrier", "bollard"}, {"motorcar", "yes"}}, true, nullptr},
    {{{"barrier", "bollard"}, {"access", "no"}, {"motorcar", "yes"}}, true, nullptr},
    {{{"barrier", "chain"}, {"access", "permissive"}}, true, nullptr},
    {{{"barrier", "bollard"}, {"foot", "yes"}, {"bicycle", "yes"}}, false, nullptr},
    {{{"barrier", "block"}, {"motorcycle", "yes"}}, false, nullptr},
    // Barriers that open: a car passes unless the access tags close them.
    {{{"barrier", "gate"}}, true, nullptr},
    {{{"barrier", "lift_gate"}}, true, nullptr},
    {{{"barrier", "swing_gate"}}, true, nullptr},
    {{{"barrier", "toll_booth"}}, true, nullptr},
    {{{"barrier", "cattle_grid"}}, true, nullptr},
    {{{"barrier", "entrance"}}, true, nullptr},
    {{{"barrier", "kerb"}}, true, nullptr},
    {{{"barrier", "height_restrictor"}}, true, nullptr},
    {{{"barrier", "yes"}}, true, nullptr},
    {{{"barrier", "gate"}, {"access", "no"}}, false, nullptr},
    {{{"barrier", "gate"}, {"access", "private"}}, false, nullptr},
    {{{"barrier", "lift_gate"}, {"motor_vehicle", "no"}}, false, nullptr},
    {{{"barrier", "lift_gate"}, {"motorcar", "private"}}, false, nullptr},
    {{{"barrier", "gate"}, {"access", "agricultural;forestry"}}, false, nullptr},
    {{{"barrier", "gate"}, {"access", "no"}, {"motor_vehicle", "yes"}}, true, nullptr},
    // Closed to through traffic, on a road with a way round on both sides: nothing lies behind it.
    {{{"barrier", "gate"}, {"access", "destination"}}, false, nullptr},
    {{{"barrier", "bollard"}, {"access", "no"}, {"motorcar", "destination"}}, false, nullptr},
    {{{"barrier", "gate"}, {"foot", "no"}}, true, nullptr},
    // Access on a plain node: passing it.
    {{{"access", "no"}}, false, nullptr},
    {{{"vehicle", "no"}}, false, nullptr},
    {{{"motor_vehicle", "no"}}, false, nullptr},
    {{{"motorcar", "no"}}, false, nullptr},
    {{{"access", "yes"}}, true, nullptr},
    {{{"access", "unknown"}}, true, "says nothing"},
    // A node has no direction of its own: the card cannot hold one.
    {{{"barrier", "gate"}, {"motor_vehicle:forward", "no"}}, true, "no direction at a node"},
    // A feature's own access (a car park's) says nothing of passing the node.
    {{{"amenity", "parking"}, {"access", "private"}}, true, nullptr},
    {{{"barrier", "garage door"}}, true, "no barrier OpenStreetMap defines"},
};

TEST_F(CarRuleCard, NodesAndBarriersCloseTheRoadWhereTheirTagsSay)
{
    std::vector<Ladder> ladders;
    int index = 0;
    for (const NodeCase &c : kNodeCases) {
        ladders.push_back(ladder(e, index, 100 + 10 * index, {}, c.tags));
        ++index;
    }
    // A bollard on a junction: no car passes from any of its roads to another.
    Ladder onJunction = ladder(e, index, 100 + 10 * index, {}, {});
    e.d.nodeTags[onJunction.a] = {{"barrier", "bollard"}};
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    for (size_t i = 0; i < std::size(kNodeCases); ++i) {
        const NodeCase &c = kNodeCases[i];
        const Ladder &l = ladders[i];
        SCOPED_TRACE(describe(c.tags));
        if (c.note) {
            EXPECT_TRUE(reported(im, 'n', l.m, c.note)) << c.note;
        } else {
            EXPECT_FALSE(reported(im, 'n', l.m, "")) << "nothing to report";
        }
        // On the card: the way is cut at a node no car passes, each half ending at a node of its own.
        const std::vector<int> &tested = im.ways.at(l.tested).segments;
        EXPECT_EQ(tested.size(), c.passes ? 1u : 2u);
        if (!c.passes && tested.size() == 2) {
            EXPECT_NE(segment(tested[0]).end2, segment(tested[1]).end1) << "the halves share no node";
            EXPECT_EQ(im.closedNodes.at(l.m).size(), 2u);
        }
        for (bool eastward : {true, false}) {
            std::vector<int> path = across(l, eastward);
            bool through = std::all_of(tested.begin(), tested.end(), [&](int g) { return drives(path, g); });
            EXPECT_EQ(through, c.passes) << (eastward ? "driving east" : "driving west");
        }
        int west = im.ways.at(l.west).segments.front(), east = im.ways.at(l.eastRoad).segments.front();
        if (c.passes || tested.size() != 2) continue;
        // A car drives up to the closed node and turns round there: 20 m before it heading
        // for it, it goes back the way it came; a place beyond it is reached the way round.
        int half1 = segmentAt(l.tested, l.a), half2 = segmentAt(l.tested, l.b);
        std::vector<int> path;
        int mWest = segment(half1).end1 == modelNode(l.a) ? segment(half1).end2 : segment(half1).end1;
        RoadLocation before = placeBy(half1, mWest, 20, true);
        before.numberSet = 1; // a car heading for it
        before.number = 0;
        ASSERT_EQ(route(before, placeOn(east, 150), path), RTSTATUS_DONE);
        EXPECT_FALSE(drives(path, half2)) << "drove through the closed node";
        ASSERT_EQ(route(placeOn(west, 50), placeBy(half2, modelNode(l.b), 100, false), path), RTSTATUS_DONE);
        EXPECT_FALSE(drives(path, half1)) << "drove through the closed node";
        EXPECT_TRUE(drives(path, im.ways.at(l.round).segments.front())) << "the way round";
    }
    SCOPED_TRACE("a bollard on the junction");
    // The west road lies behind it (reached past it alone): left whole for a place there and a car
    // standing there (turns between the open roads there: the table below).
    EXPECT_EQ(im.closedNodes.at(onJunction.a).size(), 1u);
    int westRoad = im.ways.at(onJunction.west).segments.front();
    EXPECT_EQ(segment(westRoad).flags & FMT_SEG_ONEWAY_MASK, FMT_SEG_ONEWAY_MASK) << "a car may drive behind it";
    std::vector<int> path;
    EXPECT_EQ(route(placeOn(westRoad, 50), placeOn(im.ways.at(onJunction.eastRoad).segments.front(), 150), path),
              RTSTATUS_DONE)
        << "a car standing behind the bollard does not get out";
}

// A barrier where an open service road meets a private one: the open road comes from the west
// (from F) and ends at the barrier G, the private one goes on east to a dead end; with `junction`
// the open road turns south at G and goes on. Whether a car on the private road gets out past G
// (and whether a car reaches a place on it): a gate for the owner's leave lets a car on the private
// road out, as a private road does; a gate on the junction of two open roads is the private spur's
// way in and out all the same. Behind a bollard or a gate closed to cars the private road is a road
// no car may drive: a car standing on it leaves it as a car leaves any such road, and a place on it,
// as on every private road, is brought to the barrier and reached on foot from there.
struct MeetCase {
    const char *what;
    Tags barrier;
    bool junction;
};

const MeetCase kMeetCases[] = {
    {"gate for the owner's leave", {{"barrier", "gate"}, {"motorcar", "private"}}, false},
    {"lift gate private to all", {{"barrier", "lift_gate"}, {"access", "private"}}, false},
    {"bollard", {{"barrier", "bollard"}}, false},
    {"gate closed to cars", {{"barrier", "gate"}, {"motor_vehicle", "no"}}, false},
    {"private gate on a junction", {{"barrier", "gate"}, {"motorcar", "private"}}, true},
};

TEST_F(CarRuleCard, APlaceWhereRoadsOfDifferentAccessMeetIsOnTheRoadACarMayUse)
{
    struct Meet {
        int64_t f, g, open, closed;
    };
    // Each drawn twice: the private road before the open one in the card, and after it, so that
    // neither is the one met first at the barrier by chance.
    std::vector<Meet> meets;
    int index = 0;
    for (bool privateFirst : {true, false})
        for (const MeetCase &c : kMeetCases) {
            int y = 4 + 6 * index;
            int64_t first = 900 + 10 * index;
            Meet mt{e.node(2, y), e.node(5, y, c.barrier), privateFirst ? first + 1 : first,
                    privateFirst ? first : first + 1};
            int64_t p = e.node(8, y);
            if (c.junction) e.way(mt.open, {mt.f, mt.g, e.node(5, y - 3)}, {{"highway", "service"}});
            else e.way(mt.open, {mt.f, mt.g}, {{"highway", "service"}});
            e.way(mt.closed, {mt.g, p}, {{"highway", "service"}, {"access", "private"}});
            meets.push_back(mt);
            ++index;
        }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    GeoSearchContext context{};
    context.noArea = 1;
    engeo_setSearchContext(&context);
    // About 3 m and 20 m east-west at this latitude, in world units.
    const int32_t kNear = 4, kFar = 28;
    struct Spot {
        const char *where;
        int32_t dx;
        bool onPrivate;
    };
    const Spot kSpots[] = {{"on the node", 0, false},          {"3 m along the open road", -kNear, false},
                           {"20 m along the open road", -kFar, false}, {"3 m along the private road", kNear, true},
                           {"20 m along the private road", kFar, true}};
    for (size_t i = 0; i < meets.size(); ++i) {
        const MeetCase &c = kMeetCases[i % std::size(kMeetCases)];
        const Meet &mt = meets[i];
        const std::vector<int> &closed = im.ways.at(mt.closed).segments;
        int west = im.ways.at(mt.open).segments.front();
        RoadLocation far = placeOn(west, 30);
        const auto &g = e.d.locations.at(mt.g);
        for (const Spot &spot : kSpots)
            for (bool start : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (i < std::size(kMeetCases) ? " (private road drawn first), " : ", ") +
                             spot.where + (start ? ", a start" : ", a destination"));
                NamedLocation at{};
                at.x = g.x + spot.dx;
                at.y = g.y;
                at.houseNumber = RTLOCATION_NONE;
                RoadLocation place;
                ASSERT_EQ(start ? rtnetworkloc_locateVehicle(&place, &at) : rtnetworkloc_locate(&place, &at), 1);
                const RoadLocation &from = start ? place : far, &to = start ? far : place;
                std::vector<int> path;
                int status = route(from, to, path);
                EXPECT_EQ(status, RTSTATUS_DONE);
                if (!start && spot.onPrivate) {
                    EXPECT_EQ(place.x, g.x) << "not brought to the barrier";
                    EXPECT_EQ(place.y, g.y) << "not brought to the barrier";
                    // 3 m from the barrier the place is the barrier's node: a car reaches it.
                    EXPECT_EQ(place.onFoot > 0, spot.dx == kFar) << "on foot: " << place.onFoot << " m";
                }
                // The private road is driven only by a car that starts on it and leaves it.
                bool ownRoad = start && spot.onPrivate && !path.empty() && drives(closed, path.front());
                for (size_t k = ownRoad ? 1 : 0; k < path.size(); ++k)
                    EXPECT_FALSE(drives(closed, path[k])) << "drove the private road, segment " << path[k];
            }
    }
}

// Turn restrictions at a crossroads J with four arms 300 m long, each arm's far end joined to
// the next by a way round: S and N are drawn toward J, E and W away from it (so that every
// restriction's from and to way is drawn either way). With `through`, W and E are one way drawn
// west to east through J (one-way eastbound with `oneway`).
enum Arm { S, N, E, W };
const char *const kArmNames[] = {"S", "N", "E", "W"};

struct Turn {
    Arm from, to;
};

struct RestrictionCase {
    const char *name;
    Tags tags;
    std::vector<Arm> from, to;
    std::vector<Turn> banned, free; // for a car, by the tags' definitions
    const char *note;               // the relation's report line, if any
    bool through = false, oneway = false;
    int copy = 0; // the relation names a copy of the from (1) or to (2) way, same nodes, drawn later
};

// A restriction relation's tags: its kind under `key`, and more.
Tags rule(const char *key, const char *kind, Tags more = {})
{
    more.emplace("type", "restriction"); // unless it is a mode's own
    more[key] = kind;
    return more;
}
const char *const R = "restriction";

// Driving north on S, E is on the right; driving west on E, S is on the left; and so on.
// One case a line:
// clang-format off
const RestrictionCase kRestrictionCases[] = {
    {"no right turn", rule(R, "no_right_turn"), {S}, {E}, {{S, E}}, {{S, N}, {S, W}, {N, E}, {W, E}}, nullptr},
    {"for motorcars", rule("restriction:motorcar", "no_right_turn"), {S}, {E}, {{S, E}}, {{S, N}}, nullptr},
    {"for heavy goods vehicles", rule("restriction:hgv", "no_right_turn"), {S}, {E}, {}, {{S, E}}, "only, not cars"},
    {"theirs", rule(R, "no_right_turn", {{"type", "restriction:hgv"}}), {S}, {E}, {}, {{S, E}}, "only, not cars"},
    {"cars excepted", rule(R, "no_right_turn", {{"except", "motorcar"}}), {S}, {E}, {}, {{S, E}}, "not bind cars"},
    {"motor vehicles excepted", rule(R, "no_right_turn", {{"except", "psv;motor_vehicle"}}), {S}, {E}, {}, {{S, E}}, "not bind cars"},
    {"vehicles excepted", rule(R, "no_right_turn", {{"except", "vehicle"}}), {S}, {E}, {}, {{S, E}}, "not bind cars"},
    {"others excepted", rule(R, "no_right_turn", {{"except", "bicycle; hgv"}}), {S}, {E}, {{S, E}}, {{S, N}}, nullptr},
    // A ban for some hours is kept at every hour: the card holds no time.
    {"by condition", rule("restriction:conditional", "no_right_turn @ (Mo-Fr 07:00-09:00)"), {S}, {E}, {{S, E}}, {{S, N}}, "kept at every hour"},
    {"by conditions", rule("restriction:conditional", "no_right_turn @ (Mo-Fr 07:00-09:00); no_right_turn @ (Sa; Su)"), {S}, {E}, {{S, E}}, {{S, N}}, "kept at every hour"},
    {"an obligation by condition", rule("restriction:motorcar:conditional", "only_straight_on @ (22:00-06:00)"), {S}, {N}, {{S, E}, {S, W}}, {{S, N}}, "kept at every hour"},
    {"two rules by condition", rule("restriction:conditional", "no_right_turn @ (Mo); only_left_turn @ (Tu)"), {S}, {E}, {}, {{S, E}}, "different rules"},
    {"by hours", rule(R, "no_right_turn", {{"hour_on", "07:00"}, {"hour_off", "09:00"}}), {S}, {E}, {{S, E}}, {{S, N}}, "kept at every hour"},
    {"a timed exception", rule(R, "no_right_turn", {{"restriction:conditional", "none @ (Su)"}}), {S}, {E}, {{S, E}}, {{S, N}}, "no time"},
    // No turn on red: every such turn is allowed on green.
    {"no right turn on red", rule(R, "no_right_turn_on_red"), {S}, {E}, {}, {{S, E}}, "a car may turn on green"},
    {"no left turn on red", rule(R, "no_left_turn_on_red"), {S}, {W}, {}, {{S, W}}, "a car may turn on green"},
    {"no turn on red", rule(R, "no_turn_on_red"), {S}, {E}, {}, {{S, E}}, "a car may turn on green"},
    {"no straight on on red", rule("restriction:motorcar", "no_straight_on_on_red"), {S}, {N}, {}, {{S, N}}, "a car may turn on green"},
    {"no entry from two ways", rule(R, "no_entry"), {S, W}, {E}, {{S, E}, {W, E}}, {{N, E}, {S, N}}, nullptr},
    {"no exit to two ways", rule(R, "no_exit"), {S}, {E, N}, {{S, E}, {S, N}}, {{S, W}, {W, N}}, nullptr},
    // The to way drawn toward the via node.
    {"only straight on", rule(R, "only_straight_on"), {S}, {N}, {{S, E}, {S, W}}, {{S, N}, {W, E}}, nullptr},
    // The from way drawn away from it.
    {"only left turn", rule(R, "only_left_turn"), {E}, {S}, {{E, N}, {E, W}}, {{E, S}}, nullptr},
    {"no left turn", rule(R, "no_left_turn"), {W}, {N}, {{W, N}}, {{W, S}, {W, E}}, nullptr},
    {"no straight on", rule(R, "no_straight_on"), {N}, {S}, {{N, S}}, {{N, E}, {N, W}}, nullptr},
    {"only right turn", rule(R, "only_right_turn"), {N}, {W}, {{N, E}, {N, S}}, {{N, W}}, nullptr},
    // From a way back onto itself: no other way is taken from it at J.
    {"only u-turn", rule(R, "only_u_turn"), {S}, {S}, {{S, E}, {S, N}, {S, W}}, {{N, S}, {W, S}}, nullptr},
    // Several from ways belong to no_entry only, several to ways to no_exit only: any other
    // such relation names no one turn.
    {"an obligation from two ways", rule(R, "only_straight_on"), {W, S}, {E}, {}, {{W, N}, {S, N}}, "more than one from way"},
    {"an obligation to two ways", rule(R, "only_straight_on"), {S}, {N, W}, {}, {{S, E}}, "more than one to way"},
    {"a ban from two ways", rule(R, "no_right_turn"), {S, W}, {E}, {}, {{S, E}, {W, E}}, "more than one from way"},
    {"a ban to two ways", rule(R, "no_left_turn"), {S}, {W, N}, {}, {{S, W}, {S, N}}, "more than one to way"},
    {"no exit from two ways", rule(R, "no_exit"), {S, W}, {E}, {}, {{S, E}, {W, E}}, "more than one from way"},
    // A member drawn twice (same nodes): the copy is left out, the restriction binds the way kept.
    {"from a copy of a way", rule(R, "no_right_turn"), {S}, {E}, {{S, E}}, {{S, N}, {W, E}}, nullptr, false, false, 1},
    {"to a copy of a way", rule(R, "only_left_turn"), {S}, {W}, {{S, E}, {S, N}}, {{S, W}}, nullptr, false, false, 2},
    {"of unknown kind", rule(R, "maybe_turn"), {S}, {E}, {}, {{S, E}}, "unknown kind"},
    // The to way runs on through J: one-way, only one of its two pieces leaves J; two-way, the
    // restriction does not say which.
    {"onto a one-way road through J", rule(R, "no_left_turn"), {N}, {E}, {{N, E}}, {{N, S}}, nullptr, true, true},
    {"onto a two-way road through J", rule(R, "no_left_turn"), {N}, {E}, {}, {{N, E}, {N, W}}, "runs on through", true, false},
};
// clang-format on

struct Cross {
    int64_t j, far[4], arm[4], rel;
};

Cross cross(Extract &e, int index, const RestrictionCase &c)
{
    int x = (index % 6) * 12 + 4, y = (index / 6) * 10 + 4;
    Cross k;
    k.j = e.node(x, y);
    const int dx[4] = {0, 0, 3, -3}, dy[4] = {-3, 3, 0, 0};
    for (int a = 0; a < 4; ++a) k.far[a] = e.node(x + dx[a], y + dy[a]);
    int64_t base = 1000 + 20 * index;
    for (int a = 0; a < 4; ++a) k.arm[a] = base + a;
    Tags road = {{"highway", "residential"}};
    e.way(k.arm[S], {k.far[S], k.j}, road);
    e.way(k.arm[N], {k.far[N], k.j}, road);
    if (c.through) {
        Tags t = road;
        if (c.oneway) t["oneway"] = "yes";
        k.arm[E] = k.arm[W];
        e.way(k.arm[W], {k.far[W], k.j, k.far[E]}, t);
    } else {
        e.way(k.arm[E], {k.j, k.far[E]}, road);
        e.way(k.arm[W], {k.j, k.far[W]}, road);
    }
    // The ways round, corner to corner.
    const int order[4] = {S, E, N, W};
    for (int i = 0; i < 4; ++i) {
        int a = order[i], b = order[(i + 1) % 4];
        int64_t corner = e.node(x + dx[a] + dx[b], y + dy[a] + dy[b]);
        e.way(base + 10 + i, {k.far[a], corner, k.far[b]}, road);
    }
    int64_t copyOf = c.copy == 1 ? k.arm[c.from.front()] : c.copy == 2 ? k.arm[c.to.front()] : 0;
    if (copyOf) e.way(base + 5, e.d.ways.at(copyOf).nodes, road);
    std::vector<osmimport::OsmMember> members;
    for (Arm a : c.from) members.push_back({'w', c.copy == 1 ? base + 5 : k.arm[a], "from"});
    members.push_back({'n', k.j, "via"});
    for (Arm a : c.to) members.push_back({'w', c.copy == 2 ? base + 5 : k.arm[a], "to"});
    k.rel = 500 + index;
    e.relation(k.rel, members, c.tags);
    return k;
}

TEST_F(CarRuleCard, TurnRestrictionsBindCarsAsTheirTagsSay)
{
    std::vector<Cross> crosses;
    int index = 0;
    for (const RestrictionCase &c : kRestrictionCases) crosses.push_back(cross(e, index++, c));
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    for (size_t i = 0; i < std::size(kRestrictionCases); ++i) {
        const RestrictionCase &c = kRestrictionCases[i];
        const Cross &k = crosses[i];
        SCOPED_TRACE(c.name);
        int j = modelNode(k.j);
        auto armSegment = [&](Arm a) {
            int64_t way = k.arm[a];
            for (int g : im.ways.at(way).segments) {
                const mapgen::Segment &s = segment(g);
                int64_t far = k.far[a];
                if ((s.end1 == j && s.end2 == modelNode(far)) || (s.end2 == j && s.end1 == modelNode(far))) return g;
            }
            ADD_FAILURE() << "no segment for arm " << kArmNames[a];
            return 0;
        };
        // On the card: one manoeuvre at J per from-to pair, its kind the relation's.
        std::set<std::pair<int, int>> records;
        bool only = false;
        for (const mapgen::Manoeuvre &mv : im.roads.manoeuvres) {
            if (mv.node != j) continue;
            EXPECT_EQ(mv.segments.size(), 2u);
            records.insert({mv.segments.front(), mv.segments.back()});
            only = mv.kind == 1;
        }
        bool kept = !c.banned.empty();
        std::set<std::pair<int, int>> expected;
        if (kept)
            for (Arm f : c.from)
                for (Arm t : c.to) expected.insert({armSegment(f), armSegment(t)});
        EXPECT_EQ(records, expected) << "the manoeuvres at the junction";
        if (kept) {
            bool obligation = std::any_of(c.tags.begin(), c.tags.end(),
                                          [](const auto &kv) { return kv.second.rfind("only_", 0) == 0; });
            EXPECT_EQ(only, obligation) << "the manoeuvre's kind";
        }
        if (c.note) {
            EXPECT_TRUE(reported(im, 'r', k.rel, c.note)) << c.note;
        } else {
            EXPECT_FALSE(reported(im, 'r', k.rel, "")) << "nothing to report";
        }
        // Driven by the engine, from halfway along one arm heading for J to halfway along another.
        for (bool banned : {true, false})
            for (const Turn &t : banned ? c.banned : c.free) {
                SCOPED_TRACE(std::string(kArmNames[t.from]) + " to " + kArmNames[t.to] +
                             (banned ? ", banned" : ", free"));
                int a = armSegment(t.from), b = armSegment(t.to);
                std::vector<int> path;
                EXPECT_EQ(route(placeBy(a, j, 150, true), placeBy(b, j, 150, false), path), RTSTATUS_DONE);
                EXPECT_EQ(turns(path, a, b), !banned);
            }
    }
}

// A restriction from a way back onto itself binds where its via node says, not at the way's far
// end: a car that turned into the way elsewhere drives it and on beyond (an only-u-turn), and a
// car that drove along it to its far end turns back there (a no-u-turn). `arm` is the way (S is
// drawn toward J, E away from it), `in` the arm the car comes along into J.
struct SelfTurnCase {
    const char *name;
    const char *kind;
    Arm arm, in;
};

const SelfTurnCase kSelfTurnCases[] = {
    {"only u-turn from S, entered from N", "only_u_turn", S, N},
    {"only u-turn from E, entered from W", "only_u_turn", E, W},
    {"only u-turn from S, entered from W", "only_u_turn", S, W},
    {"no u-turn on S, a car at its far end", "no_u_turn", S, N},
    {"no u-turn on E, a car at its far end", "no_u_turn", E, W},
};

TEST_F(CarRuleCard, ARestrictionFromAWayBackOntoItselfBindsAtItsViaNodeAlone)
{
    std::vector<Cross> crosses;
    int index = 60;
    for (const SelfTurnCase &c : kSelfTurnCases) {
        RestrictionCase r{c.name, rule(R, c.kind), {c.arm}, {c.arm}, {}, {}, nullptr};
        crosses.push_back(cross(e, index++, r));
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    for (size_t i = 0; i < std::size(kSelfTurnCases); ++i) {
        const SelfTurnCase &c = kSelfTurnCases[i];
        const Cross &k = crosses[i];
        SCOPED_TRACE(c.name);
        int j = modelNode(k.j), far = modelNode(k.far[c.arm]);
        int own = segmentAt(k.arm[c.arm], k.j), from = segmentAt(k.arm[c.in], k.j);
        bool only = std::string(c.kind).rfind("only_", 0) == 0;
        bool held = std::any_of(im.roads.manoeuvres.begin(), im.roads.manoeuvres.end(), [&](const mapgen::Manoeuvre &mv) {
            return mv.node == j && mv.kind == (only ? 1 : 2) && mv.segments == std::vector<int>{own, own};
        });
        EXPECT_TRUE(held) << "no record from the way back onto itself at J";
        std::vector<int> path;
        if (only) {
            // The way round that begins at the arm's far end: S - E corner for S, E - N for E.
            const Arm order[4] = {S, E, N, W};
            int round = static_cast<int>(std::find(order, order + 4, c.arm) - order);
            const int64_t base = 1000 + 20 * (60 + static_cast<int64_t>(i));
            int beyond = im.ways.at(base + 10 + round).segments.front();
            ASSERT_EQ(segment(beyond).end1, far) << "the way round does not begin at the far end";
            EXPECT_EQ(route(placeBy(from, j, 150, true), placeOn(beyond, 30), path), RTSTATUS_DONE);
            EXPECT_TRUE(turns(path, from, own)) << "did not drive the way from J";
            EXPECT_TRUE(turns(path, own, beyond)) << "did not go on beyond the way's far end";
        } else {
            // Come along the way from J, 3 m before its far end: it turns back there.
            RoadLocation car = placeBy(own, far, 3, true);
            car.arrived = 1;
            car.behindCount = 1;
            car.behind[0] = seg(from);
            EXPECT_EQ(route(car, placeBy(own, j, 100, false), path), RTSTATUS_DONE);
            EXPECT_EQ(path, std::vector<int>{own}) << "did not turn back at the far end";
        }
    }
}

} // namespace

// Places reached only past a gate or a road closed to through traffic: a zone. The outside is a
// ladder (the tested way A - M - B between the west and east roads, the way round 300 m north);
// the zone hangs south of M: M - G - P - Q, G the gate when there is one, and with `second` a
// second entrance B - H - R - Q. With `roadsTagged` the ladder's A - M and M - B carry the tags
// themselves (closed to through traffic on the straight way) and the spur M - P - Q behind them
// is untagged. Wherever the zone lies, a place in it is reached and a car standing in it gets
// out; a car bound elsewhere never drives it; `toStop`: a car may drive in to reach the place
// (`destination`), else it is brought to where the zone begins (private).
struct ZoneCase {
    const char *what;
    Tags gate;  // the gate's tags (none: no gate)
    Tags roads; // the tags of the zone's own roads (with `roadsTagged`, A - M and M - B)
    bool roadsTagged, second, toStop;
};

const ZoneCase kZoneCases[] = {
    {"private lift gate, untagged roads", {{"barrier", "lift_gate"}, {"access", "private"}}, {}, false, false, false},
    {"private gate, untagged roads", {{"barrier", "gate"}, {"access", "private"}}, {}, false, false, false},
    {"gate for the owner's car", {{"barrier", "gate"}, {"motorcar", "private"}}, {}, false, false, false},
    {"two private gates", {{"barrier", "gate"}, {"access", "private"}}, {}, false, true, false},
    {"gate closed to through traffic", {{"barrier", "gate"}, {"access", "destination"}}, {}, false, false, true},
    {"two such gates", {{"barrier", "lift_gate"}, {"motor_vehicle", "destination"}}, {}, false, true, true},
    {"roads of the zone private too", {{"barrier", "gate"}, {"access", "private"}}, {{"access", "private"}}, false,
     false, false},
    {"access=destination roads", {}, {{"access", "destination"}}, true, false, true},
    {"vehicle=destination roads", {}, {{"vehicle", "destination"}}, true, false, true},
    {"motor_vehicle=destination roads", {}, {{"motor_vehicle", "destination"}}, true, false, true},
    {"motorcar=destination roads", {}, {{"access", "no"}, {"motorcar", "destination"}}, true, false, true},
    {"destination one way, open the other", {}, {{"motor_vehicle:forward", "destination"}}, true, false, true},
    {"destination both ways by direction",
     {},
     {{"access:forward", "destination"}, {"access:backward", "destination"}},
     true,
     false,
     true},
};

TEST_F(CarRuleCard, AZoneIsEnteredOnlyToReachAPlaceInItAndLeftFromOne)
{
    struct Zone {
        Ladder l;
        int64_t g = 0, p, q, h = 0, inner, spur, second = 0;
        std::vector<int64_t> zoneWays;
    };
    std::vector<Zone> zones;
    for (size_t i = 0; i < std::size(kZoneCases); ++i) {
        const ZoneCase &c = kZoneCases[i];
        Zone z;
        int x = static_cast<int>(i % 6) * 20, y = 6 + static_cast<int>(i / 6) * 12;
        int64_t first = 2000 + 20 * static_cast<int64_t>(i);
        // The ladder of ladder(), its tested way cut at M: A - M and M - B.
        z.l.w = e.node(x, y), z.l.a = e.node(x + 2, y), z.l.m = e.node(x + 8, y), z.l.b = e.node(x + 14, y);
        z.l.east = e.node(x + 16, y);
        int64_t d = e.node(x + 2, y + 3), f = e.node(x + 14, y + 3);
        z.l.tested = first, z.l.west = first + 1, z.l.eastRoad = first + 2, z.l.round = first + 3;
        Tags straight = c.roadsTagged ? c.roads : Tags{};
        straight["highway"] = "residential";
        e.way(first, {z.l.a, z.l.m}, straight);
        e.way(first + 4, {z.l.m, z.l.b}, straight);
        e.way(z.l.west, {z.l.w, z.l.a}, {{"highway", "residential"}});
        e.way(z.l.eastRoad, {z.l.b, z.l.east}, {{"highway", "residential"}});
        e.way(z.l.round, {z.l.a, d, f, z.l.b}, {{"highway", "residential"}});
        Tags inside = c.roadsTagged ? Tags{} : c.roads;
        inside["highway"] = "residential";
        z.p = e.node(x + 8, y - 3), z.q = e.node(x + 11, y - 3);
        // Drawn the common way: the gate a node of the road that runs through it.
        std::vector<int64_t> in{z.l.m};
        if (!c.gate.empty()) in.push_back(z.g = e.node(x + 8, y - 1, c.gate));
        in.push_back(z.p);
        z.spur = first + 5, z.inner = first + 6;
        e.way(z.spur, in, inside);
        e.way(z.inner, {z.p, z.q}, inside);
        z.zoneWays = {z.spur, z.inner};
        if (c.roadsTagged) z.zoneWays.insert(z.zoneWays.end(), {first, first + 4});
        if (c.second) {
            int64_t r = e.node(x + 14, y - 3);
            z.h = e.node(x + 14, y - 1, c.gate);
            z.second = first + 7;
            e.way(z.second, {z.l.b, z.h, r, z.q}, inside);
            z.zoneWays.push_back(z.second);
        }
        zones.push_back(z);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    GeoSearchContext context{};
    context.noArea = 1;
    engeo_setSearchContext(&context);
    auto located = [&](int64_t osm, bool start) {
        const auto &p = e.d.locations.at(osm);
        return locatedAt(p.x, p.y, start);
    };
    for (size_t i = 0; i < zones.size(); ++i) {
        const ZoneCase &c = kZoneCases[i];
        const Zone &z = zones[i];
        SCOPED_TRACE(c.what);
        // Up to a gate the road is the outside's: a car may drive to the gate.
        std::set<int> zone;
        for (int64_t w : z.zoneWays)
            for (int g : im.ways.at(w).segments) {
                bool beforeGate = !c.gate.empty() && (segment(g).end1 == modelNode(z.l.m) || segment(g).end2 == modelNode(z.l.m) ||
                                                      segment(g).end1 == modelNode(z.l.b) || segment(g).end2 == modelNode(z.l.b));
                if (!beforeGate) zone.insert(g);
            }
        EXPECT_GE(zone.size(), c.second ? 3u : 2u);
        // On the card: the zone's roads barred at both ends, a car let in to stop there or not.
        for (int g : zone) {
            EXPECT_EQ(segment(g).flags & FMT_SEG_NO_ENTRY_MASK, FMT_SEG_NO_ENTRY_MASK) << "segment " << g;
            EXPECT_EQ((segment(g).flags & FMT_SEG_DESTINATION) != 0, c.toStop) << "segment " << g;
        }
        for (int64_t w : {z.l.west, z.l.eastRoad, z.l.round})
            for (int g : im.ways.at(w).segments) EXPECT_EQ(segment(g).flags & FMT_SEG_NO_ENTRY_MASK, 0u) << "outside";
        int west = im.ways.at(z.l.west).segments.front(), east = im.ways.at(z.l.eastRoad).segments.front();
        RoadLocation w = placeOn(west, 50), out = placeOn(east, 150);
        auto inZone = [&](const std::vector<int> &path, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k)
                if (zone.count(path[k])) return true;
            return false;
        };
        std::vector<int> path;
        // Bound elsewhere: never through the zone, the way round where the zone is the straight way.
        for (bool eastward : {true, false}) {
            ASSERT_EQ(route(eastward ? w : out, eastward ? out : w, path), RTSTATUS_DONE);
            EXPECT_FALSE(inZone(path, 0, path.size())) << (eastward ? "east" : "west") << " through the zone";
        }
        // A place deep in the zone, on the gate and where the zone begins: in every role.
        for (int64_t where : {z.q, z.p, z.g, z.h}) {
            if (where == 0) continue;
            SCOPED_TRACE(where == z.q ? "at the zone's far end" : where == z.p ? "in the zone" : "on the gate");
            RoadLocation dest = located(where, false), car = located(where, true);
            ASSERT_EQ(route(w, dest, path), RTSTATUS_DONE) << "to the place";
            // Only the last roads of the route lie in the zone, and only where a car may stop there.
            size_t firstIn = path.size();
            for (size_t k = 0; k < path.size() && firstIn == path.size(); ++k)
                if (zone.count(path[k])) firstIn = k;
            for (size_t k = firstIn; k < path.size(); ++k) EXPECT_TRUE(zone.count(path[k])) << "left the zone again";
            if (!c.toStop) {
                EXPECT_EQ(firstIn, path.size()) << "drove into a private zone";
            } else if (where == z.q) {
                EXPECT_LT(firstIn, path.size()) << "stopped short of a place a car may drive to";
            }
            ASSERT_EQ(route(car, out, path), RTSTATUS_DONE) << "a car standing there gets out";
            for (size_t k = 0; k + 1 < path.size(); ++k)
                if (!zone.count(path[k])) {
                    EXPECT_FALSE(inZone(path, k + 1, path.size())) << "came back into the zone";
                    break;
                }
        }
    }
}

// A place a car may not quite reach: the open street W - A - B, and on from B the piece B - C - D - E
// under test, a dead end, with the place between D and E. Where its tags or a barrier at C keep
// cars out, the route ends at the nearest point a car may reach (`carAt`: B, or the barrier at C),
// and the driver is told the rest is on foot; where they let a car in to reach a place there, it
// drives to the place. Each expectation is read from the tags' definitions and the drawing.
struct ShortCase {
    const char *what;
    Tags piece;   // the tags of B - C - D - E besides its highway
    Tags barrier; // the tags of node C
    const char *highway;
    char carAt; // 'B', 'C', or 0: the place itself
};

const ShortCase kShortCases[] = {
    {"bus-only piece", {{"access", "no"}, {"bus", "designated"}}, {}, "service", 'B'},
    {"reversible dead end", {{"oneway", "reversible"}}, {}, "residential", 'B'},
    {"pedestrian street, cars to reach a place", {{"motor_vehicle", "destination"}}, {}, "pedestrian", 0},
    {"private road", {{"access", "private"}}, {}, "residential", 'B'},
    {"behind a bollard", {}, {{"barrier", "bollard"}}, "residential", 'C'},
    {"behind a gate closed to cars", {}, {{"barrier", "gate"}, {"motor_vehicle", "no"}}, "residential", 'C'},
    {"behind a private gate", {}, {{"barrier", "lift_gate"}, {"access", "private"}}, "residential", 'C'},
    {"open dead end", {}, {}, "residential", 0},
};

TEST_F(CarRuleCard, APlaceACarMayNotQuiteReachIsReachedWhereACarMayAndToldOnFoot)
{
    struct Short {
        int64_t w, a, b, c, d, e, open, piece;
        int placeX, y;
    };
    std::vector<Short> shorts;
    for (size_t i = 0; i < std::size(kShortCases); ++i) {
        const ShortCase &k = kShortCases[i];
        int x = static_cast<int>(i % 4) * 25, y = 40 + static_cast<int>(i / 4) * 10;
        Short s{};
        s.w = e.node(x, y), s.a = e.node(x + 3, y), s.b = e.node(x + 6, y);
        s.c = e.node(x + 8, y, k.barrier), s.d = e.node(x + 10, y), s.e = e.node(x + 13, y);
        s.open = 3000 + 2 * static_cast<int64_t>(i), s.piece = s.open + 1;
        s.placeX = x + 12, s.y = y;
        e.way(s.open, {s.w, s.a, s.b}, {{"highway", "residential"}});
        Tags piece = k.piece;
        piece["highway"] = k.highway;
        e.way(s.piece, {s.b, s.c, s.d, s.e}, piece);
        shorts.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    locateByPosition();
    RouteOptions o;
    std::memcpy(o.bytes, kDistance, 9);
    for (size_t i = 0; i < shorts.size(); ++i) {
        const ShortCase &k = kShortCases[i];
        const Short &s = shorts[i];
        SCOPED_TRACE(k.what);
        RoadLocation asked{}, place{};
        ASSERT_NO_FATAL_FAILURE(locate(s.placeX, s.y, asked, place));
        std::set<int> pieceSegments(im.ways.at(s.piece).segments.begin(), im.ways.at(s.piece).segments.end());
        ASSERT_FALSE(pieceSegments.empty()) << "the piece is no road on the card";
        int found = -1;
        for (size_t g = 0; g < m.segments.size(); ++g)
            if (seg(static_cast<int>(g)) == asked.segment) found = static_cast<int>(g);
        EXPECT_TRUE(pieceSegments.count(found)) << "the place is not found on its own road";
        RoadLocation oracle = routeOracle_carPoint(asked);
        EXPECT_EQ(place.x, oracle.x) << "where the engine ends is not the oracle's nearest point a car may reach";
        EXPECT_EQ(place.y, oracle.y);
        if (k.carAt != 0) {
            const auto &p = e.d.locations.at(k.carAt == 'B' ? s.b : s.c);
            EXPECT_EQ(place.x, p.x) << "not brought to " << k.carAt;
            EXPECT_EQ(place.y, p.y) << "not brought to " << k.carAt;
            // On foot along the road from there: 100 world units of longitude a grid step.
            double metres = (12 - (k.carAt == 'B' ? 6 : 8)) * 100 * 1.11132 * std::cos(43.75 * M_PI / 180);
            EXPECT_NEAR(place.onFoot, metres, metres * 0.05) << "metres on foot";
        } else {
            EXPECT_EQ(place.onFoot, 0u) << "a place a car may drive to told on foot";
            EXPECT_EQ(place.x, asked.x);
            EXPECT_EQ(place.y, asked.y);
        }
        int west = im.ways.at(s.open).segments.front();
        RoadLocation start = placeOn(west, 20);
        ASSERT_EQ(search(kDistance, start, place), RTSTATUS_DONE) << "no route";
        EXPECT_EQ(result().cost, routeOracle_exact(start, asked, o)) << "the engine's cost is the exact oracle's";
        std::vector<int> path = modelPath(result());
        bool entered = std::any_of(path.begin(), path.end(), [&](int g) {
            const mapgen::Segment &sg = segment(g);
            return pieceSegments.count(g) &&
                   (k.carAt != 'C' || (sg.end1 != modelNode(s.b) && sg.end2 != modelNode(s.b)));
        });
        EXPECT_EQ(entered, k.carAt == 0) << "the route and where a car may go";
        // As the driver is told: the arrival's words.
        ASSERT_EQ(journey(o, start, {place}), RTSTATUS_DONE);
        EXPECT_EQ(rtv3api_getLegOnFoot(0), place.onFoot);
        enjourney_reset(); // guidance reads the engine's journey
        ASSERT_EQ(enguide_rebuild(), 1);
        TurnDetails t{};
        enguide_getTurnDetails(&t, enguide_getInstrCount() - 1);
        char text[LA_TURNTEXT_SIZE] = {};
        laTxtUK_buildTurnText(text, &t);
        std::string said = text;
        EXPECT_EQ(said.rfind("Destination", 0), 0u) << said;
        EXPECT_EQ(said.find("on foot") != std::string::npos, k.carAt != 0) << said;
    }
}

// A barrier on a node where the open road runs on as well: the ladder's way A - M - B with the
// barrier at M, and a dead end M - P - Q behind it with the place between P and Q. Whatever side
// a car comes from it is brought to the barrier and told the rest is on foot (a private spur is
// no road to drive to a place on, as a private road is not), and it never passes the barrier along
// the open road; a car standing on the spur gets out. An open gate is driven through.
struct JunctionBarrierCase {
    const char *what;
    Tags barrier;
    bool barred; // no car passes the node; else it is driven as any junction
};

const JunctionBarrierCase kJunctionBarrierCases[] = {
    {"bollard", {{"barrier", "bollard"}}, true},
    {"gate closed to cars", {{"barrier", "gate"}, {"motor_vehicle", "no"}}, true},
    {"private lift gate", {{"barrier", "lift_gate"}, {"access", "private"}}, true},
    {"private gate", {{"barrier", "gate"}, {"access", "private"}}, true},
    {"open gate", {{"barrier", "gate"}}, false},
};

TEST_F(CarRuleCard, ABarrierWhereOpenRoadsMeetIsReachedFromEitherSideAndNeverPassed)
{
    struct Spur {
        Ladder l;
        int64_t p, q, way;
        int placeX, placeY;
    };
    std::vector<Spur> spurs;
    for (size_t i = 0; i < std::size(kJunctionBarrierCases); ++i) {
        int index = 24 + static_cast<int>(i);
        Spur s{};
        s.l = ladder(e, index, 5000 + 10 * index, {}, kJunctionBarrierCases[i].barrier);
        int x = (index % 8) * 16, y = (index / 8) * 6;
        s.p = e.node(x + 6, y - 2), s.q = e.node(x + 6, y - 4);
        s.way = 5000 + 10 * index + 5;
        e.way(s.way, {s.l.m, s.p, s.q}, {{"highway", "residential"}});
        s.placeX = x + 6, s.placeY = y - 3;
        spurs.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    locateByPosition();
    RouteOptions o;
    std::memcpy(o.bytes, kDistance, 9);
    for (size_t i = 0; i < spurs.size(); ++i) {
        const JunctionBarrierCase &k = kJunctionBarrierCases[i];
        const Spur &s = spurs[i];
        SCOPED_TRACE(k.what);
        RoadLocation asked{}, place{};
        ASSERT_NO_FATAL_FAILURE(locate(s.placeX, s.placeY, asked, place));
        RoadLocation oracle = routeOracle_carPoint(asked);
        EXPECT_EQ(place.x, oracle.x) << "where the engine ends is not the oracle's nearest point a car may reach";
        EXPECT_EQ(place.y, oracle.y);
        const auto &barrier = e.d.locations.at(s.l.m);
        if (k.barred) {
            EXPECT_EQ(place.x, barrier.x) << "not brought to the barrier";
            EXPECT_EQ(place.y, barrier.y) << "not brought to the barrier";
            double metres = 3 * 100 * 1.11132; // three grid steps of latitude
            EXPECT_NEAR(place.onFoot, metres, metres * 0.05) << "metres on foot";
        } else {
            EXPECT_EQ(place.onFoot, 0u) << "a place a car may drive to told on foot";
        }
        const std::vector<int> &tested = im.ways.at(s.l.tested).segments;
        ASSERT_EQ(tested.size(), 2u) << "the way is not split at the junction";
        std::set<int> spur(im.ways.at(s.way).segments.begin(), im.ways.at(s.way).segments.end());
        // From either side: both halves of the way meet the barrier.
        for (int64_t side : {s.l.west, s.l.eastRoad}) {
            SCOPED_TRACE(side == s.l.west ? "from the west" : "from the east");
            RoadLocation start = placeOn(im.ways.at(side).segments.front(), 40);
            ASSERT_EQ(search(kDistance, start, place), RTSTATUS_DONE) << "no route to the place";
            EXPECT_EQ(result().cost, routeOracle_exact(start, asked, o)) << "the engine's cost is the exact oracle's";
            std::vector<int> path = modelPath(result());
            bool entered = std::any_of(path.begin(), path.end(), [&](int g) { return spur.count(g) > 0; });
            EXPECT_EQ(entered, !k.barred) << "the spur and where a car may go";
            // The near half leads to the barrier; the far one is never driven.
            int farHalf = side == s.l.west ? segmentAt(s.l.tested, s.l.b) : segmentAt(s.l.tested, s.l.a);
            EXPECT_FALSE(drives(path, farHalf)) << "went round to come in from the other side";
        }
        // Across: the way round, never through the barrier.
        for (bool eastward : {true, false}) {
            std::vector<int> path = across(s.l, eastward);
            bool through = std::all_of(tested.begin(), tested.end(), [&](int g) { return drives(path, g); });
            EXPECT_EQ(through, !k.barred) << (eastward ? "driving east" : "driving west") << ": the barrier";
            EXPECT_EQ(drives(path, im.ways.at(s.l.round).segments.front()), k.barred) << "the way round";
        }
        // From one half heading for the barrier to a place on the other heading for it too: the
        // way round, never the turn across the barrier.
        if (k.barred)
            for (bool fromWest : {true, false}) {
                int from = segmentAt(s.l.tested, fromWest ? s.l.a : s.l.b);
                int to = segmentAt(s.l.tested, fromWest ? s.l.b : s.l.a);
                RoadLocation near = placeBy(from, modelNode(s.l.m), 30, true);
                std::vector<int> path;
                ASSERT_EQ(route(near, placeBy(to, modelNode(s.l.m), 30, true), path), RTSTATUS_DONE);
                EXPECT_FALSE(turns(path, from, to)) << "passed the barrier from one open road to the other";
            }
        // A car standing on the spur drives out.
        RoadLocation inside = placeOn(*spur.begin(), 30);
        RoadLocation out = placeOn(im.ways.at(s.l.west).segments.front(), 40);
        std::vector<int> path;
        EXPECT_EQ(route(inside, out, path), RTSTATUS_DONE) << "a car on the spur does not get out";
    }
}

// A long network reached only past a bollard: the open road W - A - G, the bollard at G, and on
// from G a road east 4 km long (longer than any small dead end) with a branch, the place near its
// far end. Closed within the extract it is reached past the bollard alone: the place is brought
// to the bollard and told on foot. Running to the extract's edge it may go on outside, where
// another way in may lie: it stays a network of its own, cut at the bollard, and nothing here
// reaches the place.
struct LongNetworkCase {
    const char *what;
    int row;
    bool toEdge;
};

const LongNetworkCase kLongNetworkCases[] = {
    {"closed within the extract", 0, false},
    {"running to the extract's edge", 1, true},
};

TEST_F(CarRuleCard, ALongNetworkBehindABarrierIsReachedOnFootUnlessItRunsToTheExtractsEdge)
{
    struct Long {
        int64_t w, g, road, end;
        int placeX, y;
    };
    constexpr int kSteps = 40, kFirst = 150; // grid steps of 100 world units
    std::vector<Long> longs;
    for (const LongNetworkCase &k : kLongNetworkCases) {
        // The box ends at x = 200: the edge row's road ends there.
        // The open road is the wider network: 6 km, against 4.3 km behind the bollard.
        int x0 = k.toEdge ? 200 - kSteps - 6 : 100, y = 60 + 8 * k.row;
        Long l{};
        l.w = e.node(x0 - 60, y);
        int64_t a = e.node(x0 + 3, y);
        l.g = e.node(x0 + 6, y, {{"barrier", "bollard"}});
        std::vector<int64_t> behind{l.g};
        for (int s = 5; s <= kSteps; s += 5) behind.push_back(e.node(x0 + 6 + s, y));
        l.end = behind.back();
        int64_t branch = e.node(x0 + 16, y + 3);
        l.road = kFirst * 100 + 10 * k.row;
        e.way(l.road, {l.w, a, l.g}, {{"highway", "residential"}});
        e.way(l.road + 1, behind, {{"highway", "residential"}});
        e.way(l.road + 2, {behind[2], branch}, {{"highway", "residential"}});
        l.placeX = x0 + 6 + kSteps - 2, l.y = y;
        longs.push_back(l);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    locateByPosition();
    RouteOptions o;
    std::memcpy(o.bytes, kDistance, 9);
    for (size_t i = 0; i < longs.size(); ++i) {
        const LongNetworkCase &k = kLongNetworkCases[i];
        const Long &l = longs[i];
        SCOPED_TRACE(k.what);
        RoadLocation asked{}, place{};
        ASSERT_NO_FATAL_FAILURE(locate(l.placeX, l.y, asked, place));
        RoadLocation start = placeOn(segmentAt(l.road, l.w), 40);
        uint64_t exact = routeOracle_exact(start, asked, o);
        const auto &bollard = e.d.locations.at(l.g);
        if (k.toEdge) {
            EXPECT_EQ(place.onFoot, 0u) << "a network that may go on outside told on foot";
            EXPECT_EQ(exact, UINT64_MAX) << "the oracle reaches a place past the bollard";
            EXPECT_NE(search(kDistance, start, place), RTSTATUS_DONE) << "a route past the bollard";
            // The bollard itself is reached from either side, and passed from neither.
            EXPECT_TRUE(reported(im, 'n', l.g, "runs to the extract's edge"));
            RoadLocation atAsked{}, at{};
            ASSERT_NO_FATAL_FAILURE(locate(l.placeX - kSteps + 2, l.y, atAsked, at));
            EXPECT_NEAR(at.x, bollard.x, 4) << "a place at the bollard is not by it";
            int beyond = segmentAt(l.road + 1, l.g);
            RoadLocation far = placeBy(beyond, segment(beyond).end1 == modelNode(l.g) ? segment(beyond).end1 : segment(beyond).end2,
                                       40, true);
            std::vector<int> path;
            for (const RoadLocation &from : {start, far}) {
                SCOPED_TRACE(&from == &start ? "from the near side" : "from beyond");
                EXPECT_EQ(route(from, at, path), RTSTATUS_DONE) << "no route to the bollard";
            }
            EXPECT_NE(route(far, start, path), RTSTATUS_DONE) << "a route past the bollard";
            EXPECT_EQ(routeOracle_exact(far, start, o), UINT64_MAX) << "the oracle passes the bollard";
            continue;
        }
        EXPECT_EQ(place.x, bollard.x) << "not brought to the bollard";
        EXPECT_EQ(place.y, bollard.y) << "not brought to the bollard";
        double metres = (kSteps - 2) * 100 * 1.11132 * std::cos(43.75 * M_PI / 180);
        EXPECT_NEAR(place.onFoot, metres, metres * 0.05) << "metres on foot";
        ASSERT_EQ(search(kDistance, start, place), RTSTATUS_DONE) << "no route";
        EXPECT_EQ(result().cost, exact) << "the engine's cost is the exact oracle's";
        // A car standing inside, a road beyond the first behind the bollard, drives out.
        std::vector<int> path;
        EXPECT_EQ(route(asked, start, path), RTSTATUS_DONE) << "a car standing there does not get out";
    }
}

namespace {

// A barrier B where `roads` open roads meet (1 to 9, spread east, north-east, north, north-west,
// west, south-west, south-east and three between them, 400 to 900 units long, their outer ends
// joined by an arc of roads and the first one going on east), and a dead end B - P - Q south of it
// behind the barrier, the place between P and Q. However many roads meet there, a place behind is
// brought to the barrier and reached from each of them, as a destination, a trip stop and for a car
// standing where it arrived, which turns back; so is a place at the barrier itself; a car on the
// dead end drives out; no route ever passes the barrier from one open road to another; every leg
// at the exact oracle's cost.
struct StarCase {
    const char *what;
    Tags barrier;
    int roads;
    bool driveIn = false; // a car may drive in to reach a place behind it
    bool bend = false;    // the first road bends a unit (about a metre) from the barrier
    bool oneWays = false; // the third road one-way away from the barrier, the fourth toward it
};

// The map screen's default preferences.
constexpr uint8_t kUnit[9] = {0, 192, 0, 0, 255, 0, 0, 0, 255};

const Tags kBollard{{"barrier", "bollard"}};
const Tags kClosedGate{{"barrier", "gate"}, {"motor_vehicle", "no"}};
const Tags kPrivateGate{{"barrier", "lift_gate"}, {"access", "private"}};
const Tags kDestinationGate{{"barrier", "gate"}, {"access", "destination"}};

const StarCase kStarCases[] = {
    {"bollard, 1 open road", kBollard, 1},
    {"bollard, 2 open roads", kBollard, 2},
    {"bollard, 3 open roads", kBollard, 3},
    {"bollard, 4 open roads", kBollard, 4},
    {"bollard, 5 open roads", kBollard, 5},
    {"bollard, 6 open roads", kBollard, 6},
    {"gate closed to cars, 4 open roads", kClosedGate, 4},
    {"gate closed to cars, 5 open roads", kClosedGate, 5},
    {"private gate, 2 open roads", kPrivateGate, 2},
    {"private gate, 4 open roads", kPrivateGate, 4},
    {"private gate, 5 open roads", kPrivateGate, 5},
    {"private gate, 6 open roads", kPrivateGate, 6},
    {"gate closed to through traffic, 4 open roads", kDestinationGate, 4, true},
    {"gate closed to through traffic, 6 open roads", kDestinationGate, 6, true},
    {"gate closed to through traffic, 8 open roads", kDestinationGate, 8, true},
    {"gate closed to through traffic, 9 open roads, one one-way from it and one toward it", kDestinationGate, 9, true,
     false, true},
    {"private gate, 8 open roads", kPrivateGate, 8},
    {"bollard, 5 open roads, one bending a metre from it", kBollard, 5, false, true},
    {"bollard, 5 open roads, one one-way from it and one toward it", kBollard, 5, false, false, true},
    {"bollard, 6 open roads, one one-way from it and one toward it", kBollard, 6, false, false, true},
};

} // namespace

TEST_F(CarRuleCard, ABarrierIsReachedFromEachOpenRoadAndPassedByNoneHoweverManyMeetThere)
{
    struct Star {
        int64_t b, spurWay;
        std::vector<int64_t> roadWays;
        int64_t feeder;
        int cx, cy;
    };
    static const int kDir[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {1, -1}, {2, 1}, {-1, 2}};
    std::vector<Star> stars;
    for (size_t i = 0; i < std::size(kStarCases); ++i) {
        const StarCase &k = kStarCases[i];
        Star s{};
        s.cx = 10 + static_cast<int>(i % 6) * 25, s.cy = 10 + static_cast<int>(i / 6) * 20;
        int64_t first = 7000 + 40 * static_cast<int64_t>(i);
        s.b = e.node(s.cx, s.cy, k.barrier);
        std::vector<int64_t> outer;
        for (int r = 0; r < k.roads; ++r) {
            outer.push_back(e.node(s.cx + 4 * kDir[r][0], s.cy + 4 * kDir[r][1]));
            s.roadWays.push_back(first + r);
            std::vector<int64_t> nodes{s.b, outer.back()};
            if (k.bend && r == 0) {
                int64_t bend = e.node(s.cx, s.cy);
                e.d.locations[bend].x += 1;
                e.d.locations[bend].y += 1;
                nodes.insert(nodes.begin() + 1, bend);
            }
            Tags tags{{"highway", "residential"}};
            if (k.oneWays && r == 2) tags["oneway"] = "yes";
            if (k.oneWays && r == 3) tags["oneway"] = "-1";
            e.way(first + r, nodes, tags);
        }
        for (int r = 0; r + 1 < k.roads; ++r)
            e.way(first + 16 + r, {outer[r], outer[r + 1]}, {{"highway", "residential"}});
        s.feeder = first + 32;
        e.way(s.feeder, {outer[0], e.node(s.cx + 8, s.cy)}, {{"highway", "residential"}});
        s.spurWay = first + 33;
        e.way(s.spurWay, {s.b, e.node(s.cx, s.cy - 2), e.node(s.cx, s.cy - 4)}, {{"highway", "residential"}});
        stars.push_back(s);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    locateByPosition();
    for (size_t i = 0; i < stars.size() * 3; ++i) {
        const StarCase &k = kStarCases[i / 3];
        const Star &s = stars[i / 3];
        const uint8_t *opts = i % 3 == 0 ? kDistance : i % 3 == 1 ? kTime : kUnit;
        RouteOptions o;
        std::memcpy(o.bytes, opts, 9);
        SCOPED_TRACE(std::string(k.what) + (i % 3 == 0   ? ", by distance"
                                            : i % 3 == 1 ? ", by time"
                                                         : ", the unit's options"));
        int b = modelNode(s.b);
        std::set<int> spur(im.ways.at(s.spurWay).segments.begin(), im.ways.at(s.spurWay).segments.end());
        std::set<int> open; // the open roads' segments at the barrier
        for (size_t g = 0; g < m.segments.size(); ++g)
            if ((segment(static_cast<int>(g)).end1 == b || segment(static_cast<int>(g)).end2 == b) && !spur.count(static_cast<int>(g)))
                open.insert(static_cast<int>(g));
        ASSERT_EQ(open.size(), static_cast<size_t>(k.roads)) << "the barrier is not one node of every road";
        auto passes = [&](const std::vector<int> &path) {
            for (size_t n = 0; n + 1 < path.size(); ++n)
                if (open.count(path[n]) && open.count(path[n + 1]) && path[n] != path[n + 1]) return true;
            return false;
        };
        RoadLocation asked{}, place{};
        ASSERT_NO_FATAL_FAILURE(locate(s.cx, s.cy - 3, asked, place));
        const auto &at = e.d.locations.at(s.b);
        if (k.driveIn) {
            EXPECT_EQ(place.onFoot, 0u) << "a place a car may drive to told on foot";
        } else {
            EXPECT_EQ(place.x, at.x) << "not brought to the barrier";
            EXPECT_EQ(place.y, at.y) << "not brought to the barrier";
            EXPECT_GT(place.onFoot, 0u) << "not told on foot";
        }
        for (int r = 0; r < k.roads; ++r) {
            SCOPED_TRACE("from open road " + std::to_string(r + 1));
            int own = body(s.roadWays[static_cast<size_t>(r)]);
            // Halfway along the road, heading for the barrier (or for the few metres before it
            // where the road is cut to be parted from the others).
            const mapgen::Segment &g = segment(own);
            int toward = g.end1 == b || g.end2 == b ? b : -1;
            for (int near : open)
                for (int end : {g.end1, g.end2})
                    if (toward < 0 && (end == segment(near).end1 || end == segment(near).end2)) toward = end;
            ASSERT_GE(toward, 0) << "the road does not lead to the barrier";
            RoadLocation start = placeBy(own, toward, g.length / 2, true);
            // A place on the next open road (one a car may come to, away from the barrier, where
            // some are one-way: the road on east of the first).
            int other = r + 1 < k.roads && !k.oneWays ? body(s.roadWays[static_cast<size_t>(r + 1)]) : body(s.feeder);
            RoadLocation elsewhere = placeOn(other, segment(other).length / 2);
            std::vector<int> path;
            // A destination behind the barrier.
            ASSERT_EQ(search(opts, start, place), RTSTATUS_DONE) << "no route to the place behind";
            EXPECT_EQ(result().cost, routeOracle_exact(start, asked, o)) << "the engine's cost is the exact oracle's";
            path = modelPath(result());
            ASSERT_FALSE(path.empty());
            EXPECT_TRUE((k.driveIn ? spur : open).count(path.back())) << "the route does not end where a car may go";
            EXPECT_FALSE(passes(path)) << "passed the barrier";
            // A destination at the barrier itself: reached, never across it.
            {
                RoadLocation askedAt{}, atBarrier{};
                ASSERT_NO_FATAL_FAILURE(locate(s.cx, s.cy, askedAt, atBarrier));
                ASSERT_EQ(search(opts, start, atBarrier), RTSTATUS_DONE) << "no route to the barrier itself";
                askedAt.numberSet = 0; // a position handed over as a destination, with no heading
                EXPECT_EQ(result().cost, routeOracle_exact(start, askedAt, o)) << "the route to the barrier itself";
                std::vector<int> in = modelPath(result());
                ASSERT_FALSE(in.empty());
                EXPECT_FALSE(passes(in)) << "passed the barrier to reach it";
                // A trip stop there, and on to the next open road.
                std::vector<uint32_t> before;
                for (size_t n = in.size() - 1; n > 0 && before.size() < RTLOCATION_BEHIND; --n)
                    before.push_back(seg(in[n - 1]));
                uint64_t onward = routeOracle_exact(
                    routeOracle_placeAfter(atBarrier, seg(in.back()), before.data(), static_cast<int>(before.size())),
                    elsewhere, o);
                int status = journey(o, start, {atBarrier, elsewhere});
                ASSERT_EQ(status == RTSTATUS_DONE, onward != UINT64_MAX)
                    << "a journey through a stop at the barrier itself";
                if (status == RTSTATUS_DONE) {
                    EXPECT_EQ(rtapibase_getJourney()->legs[1].path.cost, onward)
                        << "the leg after a stop at the barrier itself";
                    // Where eight or more open roads meet a gate into a zone closed to through
                    // traffic, their last metres are the zone's: a car that stopped at the gate
                    // itself is in the zone and leaves it by any of them.
                    std::vector<int> on = modelPath(rtapibase_getJourney()->legs[1].path);
                    on.insert(on.begin(), in.back());
                    if (!(k.driveIn && k.roads >= 8)) {
                        EXPECT_FALSE(passes(on)) << "passed the barrier after a stop at it";
                    }
                }
            }
            // A trip stop there: the leg on turns back (where the road it came by lets it: from a
            // one-way toward the barrier there is no way on, as the exact oracle finds none).
            uint32_t cameBy = seg(path.back());
            std::vector<uint32_t> before; // the leg's roads before it, the latest first
            for (size_t n = path.size() - 1; n > 0 && before.size() < RTLOCATION_BEHIND; --n)
                before.push_back(seg(path[n - 1]));
            uint64_t onward = routeOracle_exact(
                routeOracle_placeAfter(place, cameBy, before.data(), static_cast<int>(before.size())), elsewhere, o);
            int status = journey(o, start, {place, elsewhere});
            ASSERT_EQ(status == RTSTATUS_DONE, onward != UINT64_MAX) << "a journey through a stop behind";
            if (status == RTSTATUS_DONE) {
                const Journey *j = rtapibase_getJourney();
                const RoutePath &on = j->legs[1].path;
                EXPECT_EQ(on.cost, onward) << "the leg after the stop";
                std::vector<int> onPath = modelPath(on);
                ASSERT_FALSE(onPath.empty());
                if (!k.driveIn) {
                    EXPECT_EQ(seg(onPath.front()), cameBy) << "the leg after the stop does not turn back";
                }
                EXPECT_FALSE(passes(onPath)) << "the leg after the stop passed the barrier";
            }
            // A car standing where it arrived.
            {
                SCOPED_TRACE("a car standing at the barrier");
                ASSERT_EQ(search(opts, start, place), RTSTATUS_DONE);
                RoutePath first = result();
                RtVehicleRoad car = standingcar::after(first, place);
                RoadSegment sg;
                ASSERT_TRUE(road_getSegment(&sg, car.segment));
                int heading = standingcar::headingToward(sg, car.nodeAhead);
                uint64_t exact = routeOracle_exact(standingcar::location(car, sg, heading), elsewhere, o);
                int r = standingcar::route(o, car, heading, {elsewhere});
                ASSERT_EQ(r == 255, exact != UINT64_MAX) << "a car at the barrier";
                const RoutePath &out = rtapibase_getJourney()->legs[0].path;
                if (r == 255) {
                    EXPECT_EQ(out.cost, exact);
                    EXPECT_FALSE(passes(modelPath(out))) << "a car at the barrier passed it";
                }
                // Stranded only on a one-way into the barrier.
                EXPECT_EQ(r == 255, (sg.attributes & FMT_SEG_ONEWAY_MASK) == 0) << "a car at the barrier";
            }
            // Toward another open road from this one: round, never across; only a car on a one-way
            // into the barrier has no way on, the exact oracle finding none either.
            if (k.roads >= 2 && (r + 1 < k.roads || k.oneWays)) {
                uint64_t exact = routeOracle_exact(start, elsewhere, o);
                int status = route(start, elsewhere, path, opts);
                EXPECT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "the way round";
                EXPECT_EQ(status == RTSTATUS_DONE, !(k.oneWays && r == 3)) << "the way round";
                EXPECT_FALSE(passes(path)) << "passed the barrier";
            }
            // A car behind the barrier drives out to this road: 20 m from either end of the dead
            // end, and where the place behind was asked for, heading as the locator found, standing
            // and at 13 m/s.
            RoadLocation there = placeOn(own, segment(own).length / 2);
            uint32_t length = segment(*spur.rbegin()).length;
            for (const RoadLocation &inside :
                 {placeOn(*spur.rbegin(), 20), placeOn(*spur.rbegin(), length - 20), asked})
                for (int32_t speed : {0, 13}) {
                    SCOPED_TRACE("a car behind, " + std::to_string(inside.distToDestNode) +
                                 " m from the node it heads for, at " + std::to_string(speed) + " m/s");
                    ASSERT_EQ(search(opts, inside, there, speed), RTSTATUS_DONE) << "a car behind does not get out";
                    EXPECT_EQ(result().cost, routeOracle_exact(inside, there, o, 4000000, nullptr, speed))
                        << "the engine's cost is the exact oracle's";
                }
        }
    }
}


// A junction of road nodes a few metres apart, C0 - C1 - C2 north along a short spine: the west
// road meets C0, the east road C1, the spine runs on north from C2, and a one-way leaves the node
// `exit` south-west, the only way to a place half way along it (its far end joins the west road's,
// so a car comes out). The one-way is drawn toward that node against its way (`oneway=-1`) or
// away from it (`oneway=yes`); the link C0 - C1 is two-way or one-way either way, drawn either
// way. `x`, `y`: where C0 lies, in world units (1/100000 degree).
enum ClusterLink { TWO_WAY, TO_C0_AGAINST, TO_C0_ALONG, TO_C1_AGAINST, TO_C1_ALONG };
const char *const kClusterLinks[] = {"two-way", "one way to C0 drawn from it (oneway=-1)", "one way to C0",
                                     "one way to C1 drawn from it (oneway=-1)", "one way to C1"};

struct ClusterCase {
    std::string what;
    int spacing; // world units between the cluster's nodes along the spine (about 1.1 m each)
    int exit;    // the cluster node the one-way leaves
    bool reversed;
    ClusterLink link;
    int32_t x, y;
};

std::vector<ClusterCase> clusterCases()
{
    std::vector<ClusterCase> cases{{"the reported start 51.4559611 -2.5952093 by a reversed one-way to 51.4554642 "
                                    "-2.5957525",
                                    3, 0, true, TWO_WAY, -259521, 5145596}};
    int index = 1;
    for (int spacing : {1, 3, 5})
        for (int exit = 0; exit < 3; ++exit)
            for (bool reversed : {true, false})
                for (ClusterLink link : {TWO_WAY, TO_C0_AGAINST, TO_C0_ALONG, TO_C1_AGAINST, TO_C1_ALONG}) {
                    cases.push_back({std::to_string(spacing) + " units apart, the one-way from C" + std::to_string(exit) +
                                         (reversed ? " drawn toward it (oneway=-1)" : " drawn away from it") +
                                         ", the link " + kClusterLinks[link],
                                     spacing, exit, reversed, link, -259521 + 800 * (index % 10),
                                     5145596 + 900 * (index / 10)});
                    ++index;
                }
    return cases;
}

TEST_F(CarRuleCard, AJunctionOfNodesAFewMetresApartIsLeftAndReachedInEveryRole)
{
    const std::vector<ClusterCase> cases = clusterCases();
    struct Cluster {
        int64_t c[3], west, east, spine, oneWay;
    };
    e.d.boxMin = {-260500, 5144500};
    e.d.boxMax = {-250500, 5155500};
    std::vector<Cluster> clusters;
    int64_t wayId = 9000;
    auto at = [&](int32_t x, int32_t y) {
        int64_t id = e.node(0, 0);
        e.d.locations[id] = {x, y};
        return id;
    };
    const Tags road{{"highway", "residential"}};
    for (const ClusterCase &k : cases) {
        Cluster c{};
        for (int i = 0; i < 3; ++i) c.c[i] = at(k.x, k.y + i * k.spacing);
        int32_t top = k.y + 2 * k.spacing;
        int64_t wf = at(k.x - 200, k.y), ef = at(k.x + 200, k.y + k.spacing), nn = at(k.x, top + 150);
        const auto &ex = e.d.locations.at(c.c[k.exit]);
        int64_t d1 = at(ex.x - 108, ex.y - 100);
        c.west = wayId++, c.east = wayId++, c.spine = wayId++, c.oneWay = wayId++;
        e.way(c.west, {wf, c.c[0]}, road);
        e.way(c.east, {c.c[1], ef}, road);
        e.way(c.spine, {c.c[1], c.c[2], nn}, road);
        Tags link = road;
        if (k.link != TWO_WAY) link["oneway"] = k.link == TO_C0_AGAINST || k.link == TO_C1_AGAINST ? "-1" : "yes";
        bool fromC0 = k.link == TWO_WAY || k.link == TO_C0_AGAINST || k.link == TO_C1_ALONG;
        e.way(wayId++, fromC0 ? std::vector<int64_t>{c.c[0], c.c[1]} : std::vector<int64_t>{c.c[1], c.c[0]}, link);
        Tags one = road;
        one["oneway"] = k.reversed ? "-1" : "yes";
        if (k.reversed) e.way(c.oneWay, {d1, c.c[k.exit]}, one);
        else e.way(c.oneWay, {c.c[k.exit], d1}, one);
        e.way(wayId++, {d1, wf}, road);
        e.way(wayId++, {wf, at(k.x - 200, top + 150), nn}, road);
        e.way(wayId++, {ef, at(k.x + 200, top + 150), nn}, road);
        clusters.push_back(c);
    }
    ASSERT_NO_FATAL_FAILURE(importAndStart());
    locateByPosition();
    for (size_t i = 0; i < cases.size(); ++i) {
        const ClusterCase &k = cases[i];
        const Cluster &c = clusters[i];
        SCOPED_TRACE(k.what);
        const auto &ex = e.d.locations.at(c.c[k.exit]);
        RoadLocation target = locatedAt(ex.x - 54, ex.y - 50, false);
        ASSERT_EQ(target.segment, seg(body(c.oneWay))) << "the destination is not on the one-way";
        for (const uint8_t *opts : {kDistance, kTime, kUnit}) {
            RouteOptions o;
            std::memcpy(o.bytes, opts, 9);
            for (int node = 0; node < 3; ++node) {
                const auto &p = e.d.locations.at(c.c[node]);
                RoadLocation start = locatedAt(p.x, p.y, true), stop = locatedAt(p.x, p.y, false);
                SCOPED_TRACE(std::string(opts == kDistance ? "by distance" : opts == kTime ? "by time" : "the unit's options") +
                             ", on C" + std::to_string(node));
                {
                    SCOPED_TRACE("a start");
                    uint64_t exact = routeOracle_exact(start, target, o);
                    int status = search(opts, start, target);
                    ASSERT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "a route where the oracle has one";
                    if (status == RTSTATUS_DONE) {
                        EXPECT_EQ(result().cost, exact);
                    }
                    EXPECT_NE(exact, UINT64_MAX) << "the one-way is left from the junction";
                }
                for (int64_t way : {c.west, c.east, c.spine}) {
                    SCOPED_TRACE("coming from way " + std::to_string(way));
                    RoadLocation far = placeOn(body(way), segment(body(way)).length / 2);
                    // A destination on the node.
                    uint64_t exact = routeOracle_exact(far, stop, o);
                    int status = search(opts, far, stop);
                    ASSERT_EQ(status == RTSTATUS_DONE, exact != UINT64_MAX) << "a destination on the node";
                    ASSERT_NE(exact, UINT64_MAX) << "the node is reached";
                    EXPECT_EQ(result().cost, exact) << "a destination on the node";
                    RoutePath first = result();
                    std::vector<int> in = modelPath(first);
                    ASSERT_FALSE(in.empty());
                    uint32_t cameBy = seg(in.back());
                    std::vector<uint32_t> before;
                    for (size_t n = in.size() - 1; n > 0 && before.size() < RTLOCATION_BEHIND; --n)
                        before.push_back(seg(in[n - 1]));
                    // A car standing where it drove to.
                    RtVehicleRoad car = standingcar::after(first, stop);
                    RoadSegment sg;
                    ASSERT_TRUE(road_getSegment(&sg, car.segment));
                    // A trip stop on the node.
                    uint64_t onward = routeOracle_exact(
                        routeOracle_placeAfter(stop, cameBy, before.data(), static_cast<int>(before.size())), target, o);
                    EXPECT_EQ(journey(o, far, {stop, target}) == RTSTATUS_DONE, onward != UINT64_MAX) << "a journey";
                    EXPECT_EQ(rtapibase_getJourney()->legs[0].status, RTSTATUS_DONE) << "a trip stop on the node";
                    EXPECT_EQ(rtapibase_getJourney()->legs[1].path.status == RTSTATUS_DONE, onward != UINT64_MAX)
                        << "the leg after a trip stop on the node";
                    if (onward != UINT64_MAX) {
                        EXPECT_EQ(rtapibase_getJourney()->legs[1].path.cost, onward);
                    }
                    int heading = standingcar::headingToward(sg, car.nodeAhead);
                    uint64_t standing = routeOracle_exact(standingcar::location(car, sg, heading), target, o);
                    int r = standingcar::route(o, car, heading, {target});
                    EXPECT_EQ(r == 255, standing != UINT64_MAX) << "a car standing on the node";
                    if (r == 255) {
                        EXPECT_EQ(rtapibase_getJourney()->legs[0].path.cost, standing) << "a standing car";
                    }
                }
            }
        }
    }
}

// The check's own rules on drives written out by hand as node sequences over the table's
// extracts, apart from the engine: which sequences the restrictions and the roads' access rule
// out, and which exit a driver counts on each kind of roundabout.
#include "check.h"
#include "pairs.h"
#include "reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace junctioncheck;

const OsmModel &model(const std::string &file)
{
    static std::map<std::string, OsmModel> models;
    auto it = models.find(file);
    if (it != models.end()) return it->second;
    OsmModel &m = models[file];
    std::string error;
    EXPECT_TRUE(osmmodel_read(std::string(KX_JUNCTION_DATA) + "/" + file, m, &error)) << error;
    return m;
}

LegWalk walkOf(const OsmModel &m, const std::vector<int64_t> &nodes)
{
    std::vector<Pos> points;
    for (int64_t n : nodes) points.push_back(m.nodes.at(n));
    std::vector<std::string> problems;
    LegWalk w = walk_leg(m, points, 0, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return w;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

TEST(JunctionRules, RestrictionsAndAccessRuleOutTheirSequencesOnly)
{
    struct Case {
        const char *file;
        std::vector<int64_t> nodes;
        std::vector<const char *> found; // a piece of each message expected, in order; none: allowed
    };
    const Case cases[] = {
        // At the crossroads V = 1 (arms N 2, E 3, S 4, W 5).
        {"nodebans.osm", {4, 1, 5}, {"r201 (no_left_turn)"}},
        {"nodebans.osm", {5, 1, 4}, {"r202 (no_right_turn)"}},
        {"nodebans.osm", {4, 1, 3}, {}},
        {"nodebans.osm", {3, 1, 5}, {"r203 (no_straight_on)"}},
        {"nodebans.osm", {2, 1, 3}, {"r204 (only_right_turn)"}},
        {"nodebans.osm", {2, 1, 4}, {"r204 (only_right_turn)"}},
        {"nodebans.osm", {2, 1, 5}, {}},
        {"nodebans.osm", {3, 1, 3}, {"r205 (no_u_turn)"}},
        {"nodebans.osm", {3, 1, 2}, {}},
        // Across the median: the crossing way 1-2 between the southbound (west) and northbound.
        {"medianbans.osm", {3, 2, 1, 5}, {"r201 (no_u_turn)"}},
        {"medianbans.osm", {8, 1, 2, 6}, {"r202 (no_u_turn)"}},
        {"medianbans.osm", {3, 2, 6}, {}},
        {"medianbans.osm", {3, 2, 1, 9}, {"r205 (no_left_turn)"}},
        {"medianbans.osm", {9, 1, 5}, {"r203 (only_straight_on)"}},
        {"medianbans.osm", {9, 1, 2, 6}, {"r203 (only_straight_on)"}},
        {"medianbans.osm", {9, 1, 2, 10}, {}},
        {"medianbans.osm", {10, 2, 1, 9}, {}},
        {"medianbans.osm", {10, 2, 6}, {"r204 (only_straight_on)"}},
        {"medianbans.osm", {9, 1}, {}}, // the drive ends before the choice
        {"medianbans.osm", {2, 3}, {"against the one-way road from node 2 to node 3"}},
        // Private 1-3, closed 1-4, one-way 5 -> 1. Node 3 lies on open roads too: a car there is on
        // them, and may not take the private road.
        {"closedroads.osm", {5, 1, 3}, {"onto a road closed to cars (access=private) from node 1 to node 3"}},
        {"closedroads.osm", {2, 1, 4}, {"onto a road closed to cars (access=no) from node 1 to node 4"}},
        {"closedroads.osm", {3, 1, 2}, {"onto a road closed to cars (access=private) from node 3 to node 1"}},
        {"closedroads.osm", {2, 1, 5}, {"against the one-way road from node 1 to node 5"}},
    };
    for (const Case &c : cases) {
        const OsmModel &m = model(c.file);
        std::vector<Move> drive = walk_trip({walkOf(m, c.nodes)});
        std::vector<std::string> found = rules_checkTurns(m, drive);
        for (const std::string &s : rules_checkAccess(m, drive)) found.push_back(s);
        SCOPED_TRACE(testing::Message() << c.file << " " << testing::PrintToString(c.nodes) << "\n" << joined(found));
        ASSERT_EQ(found.size(), c.found.size());
        for (size_t i = 0; i < found.size(); ++i) EXPECT_NE(found[i].find(c.found[i]), std::string::npos);
    }
}

TEST(JunctionRules, ExitsAreCountedRoundTheRingFromTheExtract)
{
    struct Case {
        const char *file;
        std::vector<int64_t> nodes;
        int heading; // where a leg starts on a ring node; -1 none
        std::vector<int> exits;
    };
    // The 8-node ring: 1 S, 3 E, 5 N, 7 W with their avenues 11, 13, 15, 17, driven 1, 2, 3...
    auto headingIn = [](const OsmModel &in, int64_t a, int64_t b) {
        const Pos &p = in.nodes.at(a), &q = in.nodes.at(b);
        double east = (q.x - p.x) * std::cos(q.y * 1e-5 * M_PI / 180), north = q.y - p.y;
        return static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 255;
    };
    auto heading = [&](int64_t a, int64_t b) { return headingIn(model("ringstops.osm"), a, b); };
    const Case cases[] = {
        {"ringstops.osm", {11, 1, 2, 3, 13}, -1, {1}},
        {"ringstops.osm", {11, 1, 2, 3, 4, 5, 15}, -1, {2}},
        {"ringstops.osm", {11, 1, 2, 3, 4, 5, 6, 7, 17}, -1, {3}},
        {"ringstops.osm", {11, 1, 2, 3, 4, 5, 6, 7, 8, 1, 11}, -1, {4}},
        {"ringstops.osm", {11, 1, 2, 3, 4}, -1, {2}},          // ends between exits: the next one
        {"ringstops.osm", {1, 2, 3, 13}, heading(8, 1), {2}},  // stands on 1 come round the ring
        {"ringstops.osm", {1, 2, 3, 13}, heading(11, 1), {1}}, // come up the south avenue
        {"ringstops.osm", {1, 11}, heading(8, 1), {1}},        // and out at once
        {"ringstops.osm", {1, 11}, heading(11, 1), {}},        // back where it came from
        // Ring A 1 2 3 4 and ring B 1 5 6 7 touching at 1, roads out at 2 3 4 and 5 6 7.
        {"touchingrings.osm", {12, 2, 3, 4, 1, 5, 15}, -1, {3, 1}},
        {"touchingrings.osm", {14, 4, 1, 2, 12}, -1, {2}},
        {"touchingrings.osm", {17, 7, 1, 2, 3, 13}, -1, {1, 2}}, // two rings, two roundabouts
        // Standing on 1 come along ring A, onto ring B: A left at its first exit, then B.
        {"touchingrings.osm", {1, 5, 15}, headingIn(model("touchingrings.osm"), 4, 1), {1, 1}},
        {"touchingrings.osm", {1, 5, 15}, headingIn(model("touchingrings.osm"), 1, 5), {1}},
        // Standing on ring node 1 facing no way: its exits may lie ahead or behind.
        {"ringstops.osm", {1, 2, 3, 13}, -1, {1}},
        // Two-way ring 1 5 2 3 4; node 5 only has a one-way road in.
        {"twowayring.osm", {11, 1, 4, 14}, -1, {1}},
        {"twowayring.osm", {11, 1, 5, 2, 12}, -1, {1}},
        {"twowayring.osm", {14, 4, 3, 2, 5, 1, 11}, -1, {3}},
        // The mini roundabout 1 with N 2, E 3, S 4, W 5: from the south, right is the first.
        {"miniroundabout.osm", {4, 1, 3}, -1, {1}},
        {"miniroundabout.osm", {4, 1, 2}, -1, {2}},
        {"miniroundabout.osm", {4, 1, 5}, -1, {3}},
        {"miniroundabout.osm", {4, 1, 4}, -1, {4}},
        // Standing on it come up from the south: the turn is ahead; back south is a U-turn.
        {"miniroundabout.osm", {1, 3}, headingIn(model("miniroundabout.osm"), 4, 1), {1}},
        {"miniroundabout.osm", {1, 4}, headingIn(model("miniroundabout.osm"), 4, 1), {}},
        {"miniroundabout.osm", {1, 3}, -1, {}},
        {"nodebans.osm", {4, 1, 3}, -1, {}},
    };
    for (const Case &c : cases) {
        const OsmModel &m = model(c.file);
        std::vector<Passage> counted = rules_countExits(m, {walkOf(m, c.nodes)}, 0, c.heading);
        std::vector<int> exits;
        for (const Passage &p : counted) exits.push_back(p.exit);
        EXPECT_EQ(exits, c.exits) << c.file << " " << testing::PrintToString(c.nodes);
    }
}

TEST(JunctionRules, TheRowsToldMatchTheDriveAsADriverHearsThem)
{
    const Told left{1, true, -1}, straight{1, true, 0}, right{1, true, 1};
    auto exit = [](int k) { return Told{k, false, 0}; };
    struct Case {
        const char *file;
        std::vector<int64_t> nodes;
        std::vector<Told> told;
        bool agrees;
    };
    const Case cases[] = {
        // The mini roundabout (N 2, E 3, S 4, W 5) by the turn told, not an exit.
        {"miniroundabout.osm", {4, 1, 3}, {right}, true},
        {"miniroundabout.osm", {4, 1, 3}, {left}, false},
        {"miniroundabout.osm", {4, 1, 3}, {exit(1)}, false},
        {"miniroundabout.osm", {4, 1, 2}, {straight}, true},
        {"miniroundabout.osm", {4, 1, 2}, {right}, false},
        {"miniroundabout.osm", {4, 1, 4}, {left}, true},
        {"miniroundabout.osm", {4, 1, 2}, {}, false},
        // A two-way ring told as its plain junctions, or with the exits the way it is driven.
        {"twowayring.osm", {11, 1, 4, 14}, {}, true},
        {"twowayring.osm", {11, 1, 4, 14}, {exit(1)}, true},
        {"twowayring.osm", {11, 1, 4, 14}, {exit(2)}, false},
        // A one-way ring is told.
        {"ringstops.osm", {11, 1, 2, 3, 13}, {}, false},
        // A car put on ring node 1 facing no way may have the south avenue there ahead or behind.
        {"ringstops.osm", {1, 2, 3, 13}, {exit(1)}, true},
        {"ringstops.osm", {1, 2, 3, 13}, {exit(2)}, true},
        {"ringstops.osm", {1, 2, 3, 13}, {exit(3)}, false},
        // A leg on the ring from node 6 to node 7 passes no road: told the exit at its end, or not.
        {"ringstops.osm", {6, 7}, {}, true},
        {"ringstops.osm", {6, 7}, {exit(1)}, true},
        {"ringstops.osm", {6, 7}, {exit(2)}, false},
        {"ringstops.osm", {6, 7, 8, 1}, {}, false},
        // Ending on the mini roundabout's node: the route's last piece may go on through it.
        {"miniroundabout.osm", {4, 1}, {}, true},
        {"miniroundabout.osm", {4, 1}, {left}, true},
        {"miniroundabout.osm", {4, 1}, {exit(1)}, false},
    };
    for (const Case &c : cases) {
        const OsmModel &m = model(c.file);
        Trip trip;
        trip.ok = true;
        trip.shapes.emplace_back();
        for (int64_t n : c.nodes) trip.shapes[0].push_back(m.nodes.at(n));
        trip.told = {c.told};
        std::vector<std::string> found = check_trip(m, trip);
        EXPECT_EQ(found.empty(), c.agrees) << c.file << " " << testing::PrintToString(c.nodes) << "\n" << joined(found);
    }
}

TEST(JunctionRules, RingsAreJoinedFromTheirWaysAndTouchingRingsKeptApart)
{
    const OsmModel &m = model("touchingrings.osm");
    ASSERT_EQ(m.rings.size(), 2u);
    EXPECT_EQ(m.rings[0].nodes, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(m.rings[1].nodes, (std::vector<int64_t>{1, 5, 6, 7}));
    EXPECT_TRUE(model("twowayring.osm").rings.at(0).twoWay);
    EXPECT_FALSE(model("ringstops.osm").rings.at(0).twoWay);
    EXPECT_EQ(model("miniroundabout.osm").minis, (std::set<int64_t>{1}));
}

} // namespace

namespace {

// A model built here: positions in 1/100000 degree, every way a residential road.
OsmModel built(std::map<int64_t, Pos> nodes, std::map<int64_t, std::vector<int64_t>> ways,
               std::map<int64_t, Tags> extra = {})
{
    OsmModel m;
    m.nodes = std::move(nodes);
    for (auto &[id, n] : ways) {
        m.ways[id].nodes = n;
        m.ways[id].tags = {{"highway", "residential"}};
        for (auto &[k, v] : extra[id]) m.ways[id].tags[k] = v;
    }
    osmmodel_build(m, {});
    return m;
}

// A square drawn as a highway area is no road along its outline; every other way of a road kind
// is, whatever else it is tagged with.
TEST(JunctionWalk, AHighwayAreaIsNoRoadAlongItsOutline)
{
    const struct {
        Tags tags;
        bool road;
    } cases[] = {
        {{{"area", "yes"}}, false},
        {{{"area", "yes"}, {"highway", "pedestrian"}}, false},
        {{{"area", "no"}}, true},
        {{{"area:highway", "residential"}}, true},
        {{}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tags));
        const OsmModel m = built({{1, {740000, 4370000}}, {2, {740100, 4370000}}, {3, {740100, 4370100}}},
                                 {{11, {1, 2, 3, 1}}}, {{11, c.tags}});
        EXPECT_EQ(m.ways.at(11).road, c.road);
        std::vector<std::string> problems;
        walk_leg(m, {m.nodes.at(1), m.nodes.at(2)}, 0, problems);
        EXPECT_EQ(problems.empty(), c.road);
    }
}

// Road 11 = 1-2-3 eastward; road 12 = 4-5 crosses it northward `offset` units east of node 2 (at
// latitude 43.7 a longitude unit is 0.72 of a latitude unit), with the tags given and, where
// `meets`, starting at node 1 instead.
TEST(JunctionPairs, ANodeWithARoadOnALevelOfItsOwnBesideItIsNoPlaceToHandOver)
{
    const struct {
        int32_t offset;
        Tags tags;
        bool meets, beside;
    } cases[] = {
        {0, {}, false, true},
        {1, {}, false, true},
        {2, {}, false, true},
        {-2, {{"highway", "motorway"}, {"bridge", "yes"}, {"layer", "1"}}, false, true},
        {3, {}, false, false},   // 2.2 units
        {20, {}, false, false},
        {0, {{"highway", "footway"}}, false, false},
        {1, {}, true, false},    // a road that meets it at node 1 before it passes node 2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " " << testing::PrintToString(c.tags)
                                        << (c.meets ? " meeting at node 1" : ""));
        std::map<int64_t, Pos> nodes = {{1, {740000, 4370000}},
                                        {2, {740100, 4370000}},
                                        {3, {740200, 4370000}},
                                        {4, {740100 + c.offset, 4369900}},
                                        {5, {740100 + c.offset, 4370100}}};
        std::map<int64_t, std::vector<int64_t>> ways = {{11, {1, 2, 3}}, {12, {4, 5}}};
        if (c.meets) ways[12] = {1, 4, 5};
        const OsmModel m = built(nodes, ways, {{12, c.tags}});
        EXPECT_EQ(pairs_besideAnotherRoad(m, 2), c.beside);
        EXPECT_FALSE(pairs_besideAnotherRoad(m, 3));
        int leftOut = -1;
        std::vector<std::pair<int64_t, int64_t>> picked = pairs_pick(m, 40, 1, &leftOut);
        EXPECT_EQ(leftOut, c.beside ? 1 : 0);
        for (const auto &[a, b] : picked) EXPECT_TRUE(!c.beside || (a != 2 && b != 2)) << a << " " << b;
    }
}

TEST(JunctionWalk, AShapeIsMatchedToTheNodeAtItsPointBeforeOneAUnitOff)
{
    // Nodes 2 and 3 a unit apart, both next to 1 on roads of their own.
    const OsmModel m = built({{1, {740000, 4370000}},
                              {2, {740100, 4370000}},
                              {3, {740101, 4370000}},
                              {4, {740200, 4370000}},
                              {5, {740100, 4370100}}},
                             {{11, {1, 2, 5}}, {12, {1, 3, 4}}});
    std::vector<std::string> problems;
    LegWalk w = walk_leg(m, {m.nodes.at(1), m.nodes.at(3), m.nodes.at(4)}, 0, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(w.moves.size(), 2u);
    EXPECT_EQ(w.moves[0].to, 3);
    EXPECT_EQ(w.moves[1].to, 4);
    // A place between two nodes is a move part of the way; one on no road a problem.
    w = walk_leg(m, {{740050, 4370000}, m.nodes.at(2), m.nodes.at(5)}, 0, problems);
    ASSERT_EQ(w.moves.size(), 2u);
    EXPECT_TRUE(w.moves[0].partialStart);
    EXPECT_EQ(w.moves[0].from, 1);
    walk_leg(m, {{740050, 4370300}, m.nodes.at(2)}, 0, problems);
    EXPECT_EQ(problems.size(), 1u);
}

TEST(JunctionWalk, RingsSplitIntoPiecesAreJoinedRoundTheirOwnCentre)
{
    // Two one-way rings of two pieces each, touching at node 1: west ring 1-2-3-4, east 1-5-6-7.
    const Tags ring = {{"junction", "roundabout"}};
    const OsmModel m = built({{1, {740000, 4370000}},
                              {2, {739925, 4370054}},
                              {3, {739850, 4370000}},
                              {4, {739925, 4369946}},
                              {5, {740075, 4369946}},
                              {6, {740150, 4370000}},
                              {7, {740075, 4370054}}},
                             {{21, {2, 3, 4, 1}}, {22, {1, 2}}, {23, {1, 5, 6}}, {24, {6, 7, 1}}},
                             {{21, ring}, {22, ring}, {23, ring}, {24, ring}});
    ASSERT_EQ(m.rings.size(), 2u);
    EXPECT_EQ(m.rings[0].nodes, (std::vector<int64_t>{2, 3, 4, 1}));
    EXPECT_EQ(m.rings[1].nodes, (std::vector<int64_t>{1, 5, 6, 7}));
}

} // namespace

namespace {

// A drive round the ring and back down the avenue it came up: node 1 passed twice.
TEST(JunctionArrivals, EachArrivalIsSaidOnceWhereItsLegEndsNotWhereItWasPassedBefore)
{
    const OsmModel &m = model("ringstops.osm");
    const std::vector<int64_t> nodes = {11, 1, 2, 3, 4, 5, 6, 7, 8, 1, 11};
    Trip trip;
    trip.ok = trip.driven = true;
    trip.shapes.emplace_back();
    for (int64_t n : nodes) trip.shapes[0].push_back(m.nodes.at(n));
    trip.told = {{Told{4, false, 0}}};
    std::vector<std::string> problems;
    const double length = walk_leg(m, trip.shapes[0], 0, problems).metres;
    const DriveEvent atEnd{0, length - 20, m.nodes.at(11)}, atFirstPass{0, 300, m.nodes.at(1)},
        pastEnd{0, length + 150, m.nodes.at(11)};
    struct Case {
        std::vector<DriveEvent> said, reached;
        std::vector<const char *> found;
    };
    const Case cases[] = {
        {{atEnd}, {atEnd}, {}},
        {{atFirstPass}, {atFirstPass}, {"before its end", "before its end"}},
        {{atFirstPass, atEnd}, {atEnd}, {"before its end", "arrival said 2 times"}},
        {{}, {atEnd}, {"arrival said 0 times"}},
        {{atEnd}, {}, {"never reached"}},
        // Where the trip's stop is dropped: once, at the end.
        {{atEnd}, {atFirstPass}, {"before its end"}},
        {{atEnd}, {atFirstPass, atEnd}, {"before its end", "reached 2 times"}},
        {{atEnd}, {atEnd, atEnd}, {"reached 2 times"}},
        {{atEnd}, {pastEnd}, {"past its end"}},
    };
    for (const Case &c : cases) {
        trip.arrivals = c.said;
        trip.reached = c.reached;
        std::vector<std::string> found = check_trip(m, trip);
        SCOPED_TRACE(joined(found));
        ASSERT_EQ(found.size(), c.found.size());
        for (size_t i = 0; i < found.size(); ++i) EXPECT_NE(found[i].find(c.found[i]), std::string::npos);
    }
}

} // namespace

namespace {

// A model built here from nodes, ways with their tags (highway=residential unless they say
// otherwise), node tags and relations.
struct Sketch {
    std::map<int64_t, Pos> nodes;
    std::map<int64_t, std::vector<int64_t>> ways;
    std::map<int64_t, Tags> wayTags;
    std::map<int64_t, Tags> nodeTags;
    std::vector<RawRelation> relations;
};

OsmModel drawn(const Sketch &s)
{
    OsmModel m;
    m.nodes = s.nodes;
    m.nodeTags = s.nodeTags;
    for (const auto &[id, n] : s.ways) {
        m.ways[id].nodes = n;
        m.ways[id].tags = {{"highway", "residential"}};
        auto t = s.wayTags.find(id);
        if (t != s.wayTags.end())
            for (const auto &[k, v] : t->second) m.ways[id].tags[k] = v;
    }
    osmmodel_build(m, s.relations);
    return m;
}

std::vector<std::string> ruledOut(const OsmModel &m, const std::vector<Pos> &points)
{
    std::vector<std::string> problems;
    LegWalk w = walk_leg(m, points, 0, problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    std::vector<Move> drive = walk_trip({w});
    std::vector<std::string> found = rules_checkTurns(m, drive);
    for (const std::string &s : rules_checkAccess(m, drive)) found.push_back(s);
    return found;
}

std::vector<Pos> at(const OsmModel &m, const std::vector<int64_t> &nodes)
{
    std::vector<Pos> out;
    for (int64_t n : nodes) out.push_back(m.nodes.at(n));
    return out;
}

void expectFound(const std::vector<std::string> &found, const std::vector<const char *> &expected)
{
    SCOPED_TRACE(joined(found));
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NE(found[i].find(expected[i]), std::string::npos) << expected[i];
}

// A road under test, way 10 = 1-2-3 (drawn eastward), between open roads 0-1 (way 11) and 3-4
// (way 12), node 2 in its middle.
TEST(JunctionAccess, EveryAccessRuleForACarOnWaysAndNodesEachWayAlong)
{
    struct Case {
        Tags way, node;
        std::vector<int64_t> nodes;
        std::vector<const char *> found;
        bool startMid = false; // the drive starts halfway along its first edge
    };
    const std::vector<int64_t> east = {0, 1, 2, 3, 4}, west = {4, 3, 2, 1, 0};
    const Case cases[] = {
        {{}, {}, east, {}},
        {{{"access", "agricultural"}},
         {},
         east,
         {"closed to cars (access=agricultural) from node 1 to node 2", "from node 2 to node 3"}},
        {{{"motor_vehicle", "forestry;agricultural"}},
         {},
         west,
         {"closed to cars (motor_vehicle=forestry;agricultural) from node 3", "from node 2 to node 1"}},
        {{{"motor_vehicle", "destination;delivery"}}, {}, east, {}},
        {{{"access", "no"}, {"motorcar", "yes"}}, {}, east, {}},
        {{{"access", "yes"}, {"motor_vehicle", "no"}},
         {},
         east,
         {"(motor_vehicle=no) from node 1", "(motor_vehicle=no) from node 2"}},
        {{{"vehicle", "no"}, {"motor_vehicle", "permissive"}}, {}, west, {}},
        {{{"access", "customers"}}, {}, east, {"(access=customers) from node 1", "(access=customers) from node 2"}},
        {{{"access", "psv"}}, {}, east, {"(access=psv) from node 1", "(access=psv) from node 2"}},
        {{{"access", "unknown"}}, {}, east, {}},
        {{{"highway", "road"}}, {}, east, {}},
        // Per direction.
        {{{"access", "no"}, {"access:forward", "yes"}}, {}, east, {}},
        {{{"access", "no"}, {"access:forward", "yes"}},
         {},
         west,
         {"(access=no) from node 3 to node 2", "(access=no) from node 2 to node 1"}},
        {{{"motorcar:backward", "no"}}, {}, east, {}},
        {{{"motorcar:backward", "no"}},
         {},
         west,
         {"(motorcar:backward=no) from node 3 to node 2", "from node 2 to node 1"}},
        {{{"motor_vehicle:forward", "no"}, {"motorcar", "yes"}}, {}, east, {}},
        {{{"oneway", "yes"}, {"access:backward", "yes"}},
         {},
         west,
         {"against the one-way road from node 3 to node 2", "against the one-way road from node 2 to node 1"}},
        // One-ways per mode.
        {{{"oneway", "yes"}, {"oneway:motorcar", "no"}}, {}, west, {}},
        {{{"oneway:motor_vehicle", "-1"}}, {}, west, {}},
        {{{"oneway:motor_vehicle", "-1"}}, {}, east, {"against the one-way road from node 1 to node 2", "against"}},
        {{{"oneway", "no"}, {"oneway:vehicle", "yes"}},
         {},
         west,
         {"against the one-way road from node 3 to node 2", "against"}},
        {{{"oneway:bicycle", "yes"}}, {}, west, {}},
        {{{"oneway", "reversible"}},
         {},
         east,
         {"(oneway=reversible) from node 1 to node 2", "(oneway=reversible) from node 2"}},
        {{{"oneway", "reversible"}},
         {},
         west,
         {"(oneway=reversible) from node 3 to node 2", "(oneway=reversible) from node 2"}},
        {{{"oneway", "alternating"}}, {}, west, {}},
        {{{"highway", "motorway_link"}}, {}, west, {}}, // untagged: one-way or not
        // Nodes: barriers by their kind, and access on nodes.
        {{}, {{"barrier", "bollard"}}, east, {"through node 2 closed to cars (barrier=bollard)"}},
        {{}, {{"barrier", "bollard"}}, west, {"through node 2 closed to cars (barrier=bollard)"}},
        {{}, {{"barrier", "block"}}, east, {"through node 2 closed to cars (barrier=block)"}},
        {{}, {{"barrier", "cycle_barrier"}}, east, {"through node 2"}},
        {{}, {{"barrier", "bollard"}, {"motor_vehicle", "yes"}}, east, {}},
        {{}, {{"barrier", "gate"}}, east, {}},
        {{}, {{"barrier", "lift_gate"}}, west, {}},
        {{}, {{"barrier", "gate"}, {"access", "private"}}, east, {"through node 2 closed to cars (access=private)"}},
        {{}, {{"barrier", "lift_gate"}, {"motorcar", "no"}}, west, {"(motorcar=no)"}},
        {{}, {{"barrier", "kerb"}}, east, {}},
        {{}, {{"access", "no"}}, east, {"through node 2 closed to cars (access=no)"}},
        {{}, {{"motor_vehicle", "no"}}, east, {"(motor_vehicle=no)"}},
        // To a bollard and back, or from it: nothing passed.
        {{}, {{"barrier", "bollard"}}, {0, 1, 2}, {}},
        {{}, {{"barrier", "bollard"}}, {2, 3, 4}, {}},
        {{}, {{"barrier", "bollard"}}, {0, 1, 2, 1, 0}, {}},
        // A car on the closed road drives out of it; one on a node of an open road may not enter it.
        {{{"access", "no"}}, {}, {2, 1, 0}, {}, true},
        {{{"access", "no"}}, {{"barrier", "bollard"}}, {3, 2, 1, 0}, {}, true},
        {{{"access", "no"}}, {}, {1, 2}, {"(access=no) from node 1 to node 2"}},
        {{{"access", "no"}},
         {},
         {3, 2, 1, 0},
         {"(access=no) from node 3 to node 2", "(access=no) from node 2 to node 1"}},
    };
    for (const Case &c : cases) {
        Sketch s;
        s.nodes = {{0, {739900, 4370000}},
                   {1, {740000, 4370000}},
                   {2, {740100, 4370000}},
                   {3, {740200, 4370000}},
                   {4, {740300, 4370000}}};
        s.ways = {{10, {1, 2, 3}}, {11, {0, 1}}, {12, {3, 4}}};
        s.wayTags[10] = c.way;
        if (!c.node.empty()) s.nodeTags[2] = c.node;
        const OsmModel m = drawn(s);
        std::vector<Pos> points = at(m, c.nodes);
        if (c.startMid) points.front() = {(points[0].x + points[1].x) / 2, points[0].y};
        SCOPED_TRACE(testing::PrintToString(c.way) + " node " + testing::PrintToString(c.node) + " drive " +
                     testing::PrintToString(c.nodes));
        expectFound(ruledOut(m, points), c.found);
    }
}

// Roads closed to through traffic (`destination`): the zone 1-2-3 (way 10, 2 in its middle, and
// way 13 from 2 to 5) between open roads 0-1 and 3-4, with a way round 0-6-4 (way 14) unless
// `behind`: then 4 lies behind the zone, reached only through it.
TEST(JunctionAccess, ARoadClosedToThroughTrafficIsEnteredOnlyForAPlaceInOrBehindIt)
{
    struct Case {
        Tags zone;
        bool behind;
        std::vector<int64_t> nodes;
        std::vector<const char *> found;
        bool startMid = false, endMid = false;
    };
    const char *const through = "through a road closed to through traffic";
    const Case cases[] = {
        {{{"access", "destination"}}, false, {0, 1, 2, 3, 4}, {through}},
        {{{"motor_vehicle", "destination"}}, false, {4, 3, 2, 1, 0}, {"(motor_vehicle=destination) from node 3 to node 1"}},
        {{{"motorcar", "destination"}, {"access", "no"}}, false, {0, 1, 2, 3, 4}, {through}},
        {{{"vehicle", "destination;delivery"}}, false, {0, 1, 2, 3, 4}, {through}},
        {{{"vehicle:forward", "destination"}}, false, {0, 1, 2, 3, 4}, {through}},
        // Against the drawing the road is open: no zone that way.
        {{{"vehicle:forward", "destination"}}, false, {4, 3, 2, 1, 0}, {}},
        // Open, or reading either way: no zone.
        {{}, false, {0, 1, 2, 3, 4}, {}},
        {{{"access", "destination;yes"}}, false, {0, 1, 2, 3, 4}, {}},
        // A place in the zone, as a destination or a start; a drive into it and out again.
        {{{"access", "destination"}}, false, {0, 1, 2}, {}},
        {{{"access", "destination"}}, false, {2, 3, 4}, {}},
        {{{"access", "destination"}}, false, {0, 1, 2, 5}, {}},
        {{{"access", "destination"}}, false, {0, 1, 2}, {}, false, true},
        {{{"access", "destination"}}, false, {2, 3, 4}, {}, true},
        {{{"access", "destination"}}, false, {0, 1, 2, 1, 0}, {}},
        // A place behind the zone: the zone is the only way there.
        {{{"access", "destination"}}, true, {0, 1, 2, 3, 4}, {}},
        {{{"access", "destination"}}, true, {4, 3, 2, 1, 0}, {}},
        // Through the zone into its spur and out again.
        {{{"access", "destination"}}, false, {0, 1, 2, 5, 2, 3, 4}, {through}},
    };
    for (const Case &c : cases) {
        Sketch s;
        s.nodes = {{0, {739900, 4370000}}, {1, {740000, 4370000}}, {2, {740100, 4370000}}, {3, {740200, 4370000}},
                   {4, {740300, 4370000}}, {5, {740100, 4370100}}, {6, {740100, 4369800}}};
        s.ways = {{10, {1, 2, 3}}, {11, {0, 1}}, {12, {3, 4}}, {13, {2, 5}}};
        if (!c.behind) s.ways[14] = {0, 6, 4};
        s.wayTags[10] = c.zone;
        s.wayTags[13] = c.zone;
        const OsmModel m = drawn(s);
        std::vector<Pos> points = at(m, c.nodes);
        if (c.startMid) points.front() = {(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2};
        if (c.endMid) {
            const Pos &a = points[points.size() - 2], &b = points.back();
            points.back() = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        }
        SCOPED_TRACE(testing::PrintToString(c.zone) + (c.behind ? " behind" : "") + " drive " +
                     testing::PrintToString(c.nodes));
        expectFound(ruledOut(m, points), c.found);
    }
}

// A crossroads 1 with arms N 2, E 3, S 4, W 5 (ways 21-24 drawn from the arm to 1) and one
// restriction relation 9 through it.
// A street 7-8 (way 15) that the main road 0-1-2-3-4 (way 11) reaches only by way 16 = 2-6-7, a
// road closed to cars or one with a gate at 6 closed to them, and by way 17 = 4-8 (open, or closed
// to cars as well). A car standing in the street came in past them and drives out that way; one
// from the main road may not go in, nor one that is out go back in.
TEST(JunctionAccess, ACarStandingBehindRoadsClosedToCarsDrivesOutPastThem)
{
    struct Case {
        Tags road16, gate6, road17;
        std::vector<int64_t> nodes;
        std::vector<const char *> found;
    };
    const Tags priv{{"access", "private"}}, gate{{"barrier", "gate"}, {"access", "private"}};
    const char *const onto = "onto a road closed to cars (access=private)";
    const Case cases[] = {
        {priv, {}, priv, {8, 7, 6, 2, 1, 0}, {}},
        {{}, gate, priv, {8, 7, 6, 2, 1, 0}, {}},
        {priv, {}, priv, {0, 1, 2, 6, 7}, {onto, onto}},
        {{}, gate, priv, {0, 1, 2, 6, 7}, {"through node 6 closed to cars (access=private)"}},
        // Out and back in by the other road closed to cars.
        {priv, {}, priv, {7, 6, 2, 3, 4, 8}, {"(access=private) from node 4 to node 8"}},
        // Reached by an open road too: nothing lies behind, the closed road is not entered.
        {priv, {}, {}, {8, 7, 6, 2, 1, 0}, {onto, onto}},
    };
    for (const Case &c : cases) {
        Sketch s;
        s.nodes = {{0, {739900, 4370000}}, {1, {740000, 4370000}}, {2, {740100, 4370000}}, {3, {740200, 4370000}},
                   {4, {740300, 4370000}}, {6, {740100, 4370100}}, {7, {740100, 4370200}}, {8, {740300, 4370200}}};
        s.ways = {{11, {0, 1, 2, 3, 4}}, {15, {7, 8}}, {16, {2, 6, 7}}, {17, {4, 8}}};
        s.wayTags[16] = c.road16;
        s.wayTags[17] = c.road17;
        s.nodeTags[6] = c.gate6;
        const OsmModel m = drawn(s);
        SCOPED_TRACE(testing::PrintToString(c.road16) + testing::PrintToString(c.gate6) + testing::PrintToString(c.road17) +
                     " drive " + testing::PrintToString(c.nodes));
        expectFound(ruledOut(m, at(m, c.nodes)), c.found);
    }
}

TEST(JunctionAccess, EveryRestrictionFormThatBindsACarAndThoseThatDoNot)
{
    struct Case {
        Tags tags;
        std::vector<std::pair<const char *, int64_t>> members; // role and way ("via": node 1)
        std::vector<int64_t> nodes;
        bool banned;
    };
    const Tags left = {{"type", "restriction"}, {"restriction", "no_left_turn"}};
    auto with = [&](Tags more) {
        Tags t = left;
        for (auto &[k, v] : more) t[k] = v;
        return t;
    };
    const std::vector<std::pair<const char *, int64_t>> sToW = {{"from", 23}, {"via", 1}, {"to", 24}};
    const Case cases[] = {
        {left, sToW, {4, 1, 5}, true},
        {left, sToW, {4, 1, 3}, false},
        // no_entry from several ways, no_exit to several.
        {with({{"restriction", "no_entry"}}), {{"from", 23}, {"from", 24}, {"via", 1}, {"to", 21}}, {4, 1, 2}, true},
        {with({{"restriction", "no_entry"}}), {{"from", 23}, {"from", 24}, {"via", 1}, {"to", 21}}, {5, 1, 2}, true},
        {with({{"restriction", "no_entry"}}), {{"from", 23}, {"from", 24}, {"via", 1}, {"to", 21}}, {3, 1, 2}, false},
        {with({{"restriction", "no_exit"}}), {{"from", 23}, {"via", 1}, {"to", 21}, {"to", 22}}, {4, 1, 2}, true},
        {with({{"restriction", "no_exit"}}), {{"from", 23}, {"via", 1}, {"to", 21}, {"to", 22}}, {4, 1, 3}, true},
        {with({{"restriction", "no_exit"}}), {{"from", 23}, {"via", 1}, {"to", 21}, {"to", 22}}, {4, 1, 5}, false},
        // except, and the car's own restriction tag.
        {with({{"except", "bicycle;motorcar"}}), sToW, {4, 1, 5}, false},
        {with({{"except", "psv"}}), sToW, {4, 1, 5}, true},
        {{{"type", "restriction"}, {"restriction:motorcar", "no_left_turn"}}, sToW, {4, 1, 5}, true},
        {{{"type", "restriction"}, {"restriction:hgv", "no_left_turn"}}, sToW, {4, 1, 5}, false},
        {with({{"restriction:motorcar", "only_left_turn"}}), sToW, {4, 1, 5}, false},
        {with({{"restriction:motorcar", "only_left_turn"}}), sToW, {4, 1, 2}, true},
        // Held to hours, or no ban at all.
        {{{"type", "restriction"}, {"restriction:conditional", "no_left_turn @ (Mo-Fr 07:00-09:00)"}},
         sToW,
         {4, 1, 5},
         false},
        {with({{"day_on", "Monday"}, {"day_off", "Friday"}}), sToW, {4, 1, 5}, false},
        {with({{"restriction", "no_right_turn_on_red"}}), {{"from", 24}, {"via", 1}, {"to", 23}}, {5, 1, 4}, false},
        // A from way that runs on through the via leaves its side to either reading.
        {left, {{"from", 25}, {"via", 1}, {"to", 24}}, {8, 1, 5}, false},
    };
    for (const Case &c : cases) {
        Sketch s;
        s.nodes = {{1, {740000, 4370000}}, {2, {740000, 4370100}}, {3, {740100, 4370000}}, {4, {740000, 4369900}},
                   {5, {739900, 4370000}}, {8, {739900, 4369900}}, {9, {740100, 4370100}}};
        s.ways = {{21, {2, 1}}, {22, {3, 1}}, {23, {4, 1}}, {24, {5, 1}}, {25, {8, 1, 9}}};
        s.wayTags[25] = {{"highway", "service"}};
        RawRelation r{9, c.tags, {}};
        for (const auto &[role, ref] : c.members)
            r.members.push_back({std::string(role) == "via" ? 'n' : 'w', ref, role});
        s.relations = {r};
        const OsmModel m = drawn(s);
        std::vector<std::string> found = ruledOut(m, at(m, c.nodes));
        EXPECT_EQ(!found.empty(), c.banned)
            << testing::PrintToString(c.tags) << " drive " << testing::PrintToString(c.nodes) << "\n"
            << joined(found);
    }
}

} // namespace

namespace {

const Tags kRing = {{"highway", "primary"}, {"junction", "roundabout"}, {"name", "Place Ronde"}};
const Tags kCountry = {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "2"}};

// A ring of four nodes, 1 S, 2 E, 3 N, 4 W, drawn anticlockwise (1 2 3 4) or clockwise (1 4 3 2),
// with roads out to 11 (S of 1), 12 (NE of 2) and 13 (SE of 2), 14 (N of 3), 15 (W of 4).
Sketch fourRing(bool clockwise)
{
    Sketch s;
    s.nodes = {{1, {740000, 4369946}},  {2, {740075, 4370000}},  {3, {740000, 4370054}},
               {4, {739925, 4370000}},  {11, {740000, 4369800}}, {12, {740200, 4370100}},
               {13, {740200, 4369900}}, {14, {740000, 4370200}}, {15, {739800, 4370000}}};
    s.ways = {{101, clockwise ? std::vector<int64_t>{1, 4, 3, 2, 1} : std::vector<int64_t>{1, 2, 3, 4, 1}},
              {111, {1, 11}},
              {112, {2, 12}},
              {113, {2, 13}},
              {114, {3, 14}},
              {115, {4, 15}}};
    s.wayTags[101] = kRing;
    return s;
}

std::vector<int> exitsOf(const OsmModel &m, const std::vector<int64_t> &nodes, int heading = -1)
{
    std::vector<int> out;
    std::vector<std::string> problems;
    for (const Passage &p : rules_countExits(m, {walk_leg(m, at(m, nodes), 0, problems)}, 0, heading))
        out.push_back(p.cut ? -1 : p.exit);
    return out;
}

TEST(JunctionRings, ARingIsCountedTheWayItsTrafficDrivesItWhicheverWayItIsDrawn)
{
    struct Case {
        bool clockwise;
        Tags country;
        std::vector<int64_t> nodes;
        std::vector<int> exits;
    };
    Tags gb = kCountry, fr = kCountry;
    gb["ISO3166-1"] = "GB";
    fr["ISO3166-1"] = "FR";
    const Case cases[] = {
        // Anticlockwise: at node 2 the road to the south-east leaves before the one to the north-east.
        {false, fr, {11, 1, 2, 13}, {1}},
        {false, fr, {11, 1, 2, 12}, {2}},
        {false, fr, {11, 1, 2, 3, 4, 15}, {4}},
        // Clockwise, where traffic keeps left and where it keeps right alike: north-east first.
        {true, gb, {11, 1, 4, 15}, {1}},
        {true, gb, {11, 1, 4, 3, 2, 12}, {3}},
        {true, gb, {11, 1, 4, 3, 2, 13}, {4}},
        {true, fr, {11, 1, 4, 3, 2, 12}, {3}},
        {true, {}, {11, 1, 4, 3, 2, 13}, {4}},
    };
    for (const Case &c : cases) {
        Sketch s = fourRing(c.clockwise);
        if (!c.country.empty()) s.relations = {{7, c.country, {}}};
        const OsmModel m = drawn(s);
        ASSERT_EQ(m.rings.size(), 1u);
        EXPECT_EQ(m.rings[0].clockwise, c.clockwise);
        EXPECT_EQ(exitsOf(m, c.nodes), c.exits) << testing::PrintToString(c.nodes) << " clockwise " << c.clockwise;
    }
    Sketch gbRing = fourRing(true);
    gbRing.relations = {{7, gb, {}}};
    EXPECT_EQ(drawn(gbRing).drivingSide, -1);
    EXPECT_EQ(drawn(fourRing(true)).drivingSide, 1);
}

// The ring and its roads as driven, with what may be counted or not: a ring tagged circular, a
// ferry from it, a private road and a road of unknown kind out of it.
TEST(JunctionRings, EveryRoadADriverMayLeaveByIsAnExit)
{
    struct Case {
        Tags ring, road12;
        std::vector<int64_t> nodes;
        int exit, doubtful;
    };
    Tags circular = kRing;
    circular["junction"] = "circular";
    const Case cases[] = {
        {kRing, {}, {11, 1, 2, 3, 14}, 3, 0},
        {circular, {}, {11, 1, 2, 3, 14}, 3, 0},
        {kRing, {{"highway", ""}, {"route", "ferry"}}, {11, 1, 2, 3, 14}, 3, 0},
        {kRing, {{"highway", "footway"}}, {11, 1, 2, 3, 14}, 2, 0},
        {kRing, {{"access", "no"}}, {11, 1, 2, 3, 14}, 2, 0},
        {kRing, {{"oneway", "-1"}}, {11, 1, 2, 3, 14}, 2, 0},
        {kRing, {{"access", "private"}}, {11, 1, 2, 3, 14}, 2, 1},
        {kRing, {{"highway", "road"}}, {11, 1, 2, 3, 14}, 2, 1},
        {kRing, {{"motor_vehicle", "agricultural;destination"}}, {11, 1, 2, 3, 14}, 2, 1},
    };
    for (const Case &c : cases) {
        Sketch s = fourRing(false);
        s.wayTags[101] = c.ring;
        s.wayTags[112] = c.road12;
        if (c.road12.count("highway") && c.road12.at("highway").empty()) s.wayTags[112].erase("highway");
        const OsmModel m = drawn(s);
        ASSERT_EQ(m.rings.size(), 1u);
        std::vector<std::string> problems;
        std::vector<Passage> counted = rules_countExits(m, {walk_leg(m, at(m, c.nodes), 0, problems)}, 0, -1);
        ASSERT_EQ(counted.size(), 1u) << testing::PrintToString(c.road12);
        EXPECT_EQ(counted[0].exit, c.exit) << testing::PrintToString(c.road12);
        EXPECT_EQ(counted[0].doubtful, c.doubtful) << testing::PrintToString(c.road12);
    }
}

// A ring of eight nodes 1-8 anticlockwise from the south, roads out at each (21-28), a ring piece
// across it from 2 through 20 to 6 and a one-way road named as the ring from 4 through 30 to 8:
// lanes of one roundabout, the exits of the cycle beside them counted by a driver or not. A street
// named as the ring, split in two one-way carriageways meeting outside it, is no lane of it.
TEST(JunctionRings, LanesAcrossARingAreOfTheSameRoundabout)
{
    Sketch s;
    const double r = 60;
    for (int k = 0; k < 8; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 4;
        s.nodes[k + 1] = {740000 + static_cast<int32_t>(std::lround(r * std::cos(a))),
                          4370000 + static_cast<int32_t>(std::lround(r * std::sin(a)))};
        s.nodes[k + 21] = {740000 + static_cast<int32_t>(std::lround(3 * r * std::cos(a))),
                           4370000 + static_cast<int32_t>(std::lround(3 * r * std::sin(a)))};
        if (k + 1 != 7) s.ways[200 + k + 1] = {k + 1, k + 21};
    }
    s.nodes[20] = {740010, 4370005};
    s.nodes[30] = {739990, 4370010};
    s.nodes[40] = {739750, 4370000};
    s.ways[101] = {1, 2, 3, 4, 5, 6, 7, 8, 1};
    s.ways[102] = {2, 20, 6};
    s.ways[103] = {4, 30, 8};
    // The street to the west (node 7) in two carriageways from and to node 40.
    s.ways[104] = {7, 40};
    s.ways[105] = {40, 27, 7};
    s.wayTags[101] = s.wayTags[102] = kRing;
    s.wayTags[103] = s.wayTags[104] =
        s.wayTags[105] = {{"highway", "primary"}, {"oneway", "yes"}, {"name", "Place Ronde"}};
    const OsmModel m = drawn(s);
    ASSERT_EQ(m.rings.size(), 1u);
    EXPECT_EQ(m.rings[0].nodes.size(), 8u);
    EXPECT_EQ(m.rings[0].ways, (std::set<int64_t>{101, 102, 103}));
    std::vector<std::string> problems;
    struct Case {
        std::vector<int64_t> nodes;
        int exit, doubtful;
    };
    const Case cases[] = {
        {{21, 1, 2, 3, 4, 5, 25}, 4, 0},
        // Across by the ring piece: 22 and 26 passed; 23, 24 and 25 beside the lane.
        {{21, 1, 2, 20, 6, 26}, 2, 3},
        // By the named road: 24 passed, 25 and 26 (and the carriageway out at 7) beside it.
        {{21, 1, 2, 3, 4, 30, 8, 28}, 4, 3},
        // Ending on a lane, told the exit after its end: the lane is followed on to 6, past 23,
        // 24 and 25 beside it, to 26.
        {{21, 1, 2, 20}, 2, 3},
        {{21, 1, 2, 3, 4, 30}, 4, 3},
    };
    for (const Case &c : cases) {
        std::vector<Passage> counted = rules_countExits(m, {walk_leg(m, at(m, c.nodes), 0, problems)}, 0, -1);
        ASSERT_EQ(counted.size(), 1u) << testing::PrintToString(c.nodes);
        EXPECT_EQ(counted[0].exit, c.exit) << testing::PrintToString(c.nodes);
        EXPECT_EQ(counted[0].doubtful, c.doubtful) << testing::PrintToString(c.nodes);
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Ring pieces with a gap that one road closes: one ring with it when the road is one-way along the
// ring, from where a piece ends to where the next begins (a turbo roundabout's pieces and their
// lane); a road cars may drive either way is no piece of it, and the pieces make no ring.
TEST(JunctionRings, PiecesJoinedByAOneWayLinkAreOneRing)
{
    struct Case {
        const char *what;
        Tags link;
        std::vector<int64_t> nodes;
        std::vector<int> exits; // none: no ring
    };
    const Case cases[] = {
        {"one-way", {{"oneway", "yes"}, {"name", "Voie de Liaison"}}, {11, 1, 2, 3, 4, 15}, {4}},
        {"one-way, drawn the other way", {{"oneway", "-1"}}, {11, 1, 2, 3, 4, 15}, {4}},
        {"two-way", {{"name", "Voie de Liaison"}}, {11, 1, 2, 3, 4, 15}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Sketch s = fourRing(false);
        // Pieces 1-2-3 and 4-1, the link from 3 to 4.
        s.ways[101] = {1, 2, 3};
        s.ways[102] = {4, 1};
        s.ways[103] = c.link.count("oneway") && c.link.at("oneway") == "-1" ? std::vector<int64_t>{4, 3}
                                                                             : std::vector<int64_t>{3, 4};
        s.wayTags[102] = kRing;
        s.wayTags[103] = c.link;
        const OsmModel m = drawn(s);
        ASSERT_EQ(m.rings.size(), c.exits.empty() ? 0u : 1u);
        if (!c.exits.empty()) {
            EXPECT_EQ(m.rings[0].ways, (std::set<int64_t>{101, 102, 103}));
        }
        EXPECT_EQ(exitsOf(m, c.nodes), c.exits);
    }
    // The guidance's turbo card: two pieces and a named link, four roads out.
    const OsmModel &turbo = model("turboring.osm");
    ASSERT_EQ(turbo.rings.size(), 1u);
    EXPECT_EQ(exitsOf(turbo, {11, 1, 2, 3, 4, 5, 6, 7, 17}), (std::vector<int>{3}));
}

// At ring node 1 of the anticlockwise four-node ring, a one-way road in from the south-east (41)
// and one out to the south-west (42): from one to the other a car goes round.
TEST(JunctionRings, EntryAndExitAtOneNodeGoRound)
{
    Sketch s = fourRing(false);
    s.nodes[41] = {740060, 4369880};
    s.nodes[42] = {739940, 4369880};
    s.nodes[43] = {740120, 4369930};
    s.ways[121] = {41, 1};
    s.ways[122] = {1, 42};
    s.ways[123] = {1, 43};
    s.wayTags[121] = s.wayTags[122] = {{"oneway", "yes"}};
    s.wayTags[123] = {{"oneway", "yes"}};
    const OsmModel m = drawn(s);
    struct Case {
        std::vector<int64_t> nodes;
        std::vector<int> exits; // -1: a cut
    };
    const Case cases[] = {
        {{41, 1, 42}, {-1}},
        {{41, 1, 11}, {-1}},
        {{41, 1, 2, 3, 4, 1, 42}, {6}},
        // The road to the east-south-east leaves right after the entry: its first exit (and one
        // passed by a car going round).
        {{41, 1, 43}, {1}},
        // A road through the ring's inside is no cut.
        {{41, 1, 2, 12}, {3}},
    };
    for (const Case &c : cases) EXPECT_EQ(exitsOf(m, c.nodes), c.exits) << testing::PrintToString(c.nodes);
    // A stop on the ring node, come to by the road in, and on by the road out.
    std::vector<std::string> problems;
    const std::vector<LegWalk> legs = {walk_leg(m, at(m, {41, 1}), 0, problems),
                                       walk_leg(m, at(m, {1, 42}), 1, problems)};
    std::vector<Passage> second = rules_countExits(m, legs, 1, -1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second[0].cut);
    // A car come up the south road (facing north) turning back down it where it stands: either.
    EXPECT_EQ(exitsOf(m, {1, 11}, 0), (std::vector<int>{}));
    Trip trip;
    trip.ok = true;
    trip.shapes = {at(m, {41, 1, 42})};
    trip.told = {{}};
    std::vector<std::string> found = check_trip(m, trip);
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_NE(found[0].find("turns off the ring at node 1"), std::string::npos) << found[0];
}

// Where traffic keeps left a U-turn at a mini roundabout goes round to the right.
TEST(JunctionRings, AMiniRoundaboutIsGoneRoundTheWayTheMapsTrafficKeeps)
{
    EXPECT_TRUE(rules_turnFits(M_PI, -1, 1));
    EXPECT_FALSE(rules_turnFits(M_PI, 1, 1));
    EXPECT_TRUE(rules_turnFits(M_PI, 1, -1));
    EXPECT_FALSE(rules_turnFits(M_PI, -1, -1));
    EXPECT_TRUE(rules_turnFits(-M_PI, 1, 0));
    EXPECT_TRUE(rules_turnFits(-M_PI, -1, 0));
    EXPECT_TRUE(rules_turnFits(M_PI / 2, 1, -1));
}

// A mini roundabout on a road through it with no other road there: nothing to choose, told
// straight on or not at all; with a side road it is told.
TEST(JunctionRings, AMiniRoundaboutWithNoOtherRoadMayBeToldOrNot)
{
    const Told straight{1, true, 0}, left{1, true, -1};
    struct Case {
        bool sideRoad;
        std::vector<Told> told;
        bool agrees;
    };
    const Case cases[] = {
        {false, {}, true}, {false, {straight}, true}, {false, {left}, false},
        {true, {}, false}, {true, {straight}, true},
    };
    for (const Case &c : cases) {
        Sketch s;
        s.nodes = {{1, {739900, 4370000}}, {2, {740000, 4370000}}, {3, {740100, 4370000}}, {4, {740000, 4370100}}};
        s.ways = {{10, {1, 2, 3}}};
        if (c.sideRoad) s.ways[11] = {2, 4};
        s.nodeTags[2] = {{"highway", "mini_roundabout"}};
        const OsmModel m = drawn(s);
        Trip trip;
        trip.ok = true;
        trip.shapes = {at(m, {1, 2, 3})};
        trip.told = {c.told};
        std::vector<std::string> found = check_trip(m, trip);
        EXPECT_EQ(found.empty(), c.agrees) << "side road " << c.sideRoad << ", told " << c.told.size() << "\n"
                                           << joined(found);
    }
}

} // namespace

namespace {

// The check's own artefacts, each mended without a rule dropped.

// A start a couple of metres beside node 2 of the one-way road 1 -> 2 -> 3: the car is on the node
// (no move of no length against the one-way road to it).
TEST(JunctionArtefacts, AStartBesideANodeOfAOneWayRoadIsOnTheNode)
{
    Sketch s;
    s.nodes = {{1, {739900, 4370000}}, {2, {740000, 4370000}}, {3, {740100, 4370000}}, {4, {740000, 4370100}}};
    s.ways = {{10, {1, 2, 3}}, {11, {2, 4}}};
    s.wayTags[10] = {{"oneway", "yes"}};
    const OsmModel m = drawn(s);
    const Pos beside = {740001, 4369998};
    expectFound(ruledOut(m, {beside, m.nodes.at(2), m.nodes.at(3)}), {});
    expectFound(ruledOut(m, {beside, m.nodes.at(3)}), {});
    expectFound(ruledOut(m, {beside, m.nodes.at(2), m.nodes.at(4)}), {});
    // A start truly along the road behind, driven back against it, still counts.
    expectFound(ruledOut(m, {{740050, 4370000}, m.nodes.at(2), m.nodes.at(4)}),
                {"against the one-way road from node 3 to node 2"});
}

// Nodes A and B a unit apart each way, the card holding one point for both: the drive passes both.
TEST(JunctionArtefacts, NodesCloserThanACardUnitAreDrivenInTurn)
{
    Sketch s;
    s.nodes = {{1, {739900, 4370000}},
               {2, {740000, 4370000}},
               {3, {740001, 4370001}},
               {4, {740100, 4370100}},
               {5, {740000, 4369900}}};
    s.ways = {{11, {1, 2, 3}}, {12, {3, 4}}, {13, {2, 5}}};
    const OsmModel m = drawn(s);
    std::vector<std::string> problems;
    LegWalk w = walk_leg(m, {m.nodes.at(1), {740000, 4370001}, m.nodes.at(4)}, 0, problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    std::vector<int64_t> to;
    for (const Move &mv : w.moves) to.push_back(mv.to);
    EXPECT_EQ(to, (std::vector<int64_t>{2, 3, 4}));
    // The point on the first of them, going the other way.
    w = walk_leg(m, {m.nodes.at(4), {740000, 4370001}, m.nodes.at(5)}, 0, problems);
    to.clear();
    for (const Move &mv : w.moves) to.push_back(mv.to);
    EXPECT_EQ(to, (std::vector<int64_t>{3, 2, 5}));
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A car put on a ring node facing no way and leaving the ring at once: it may have come round
// the ring to the node or not, so the exit may be told or not.
TEST(JunctionArtefacts, AStartOnARingNodeFacingNoWayMayHaveComeRoundTheRing)
{
    const OsmModel m = drawn(fourRing(false));
    for (const std::vector<Told> &told : {std::vector<Told>{}, std::vector<Told>{Told{1, false, 0}}}) {
        Trip trip;
        trip.ok = true;
        trip.shapes = {at(m, {2, 13})};
        trip.told = {told};
        EXPECT_TRUE(check_trip(m, trip).empty()) << told.size() << "\n" << joined(check_trip(m, trip));
    }
    Trip second;
    second.ok = true;
    second.shapes = {at(m, {2, 13})};
    second.told = {{Told{2, false, 0}}};
    EXPECT_FALSE(check_trip(m, second).empty());
    // Facing out of the ring along the road it leaves by, it did not come round.
    EXPECT_EQ(exitsOf(m, {2, 13}, 0x60), (std::vector<int>{}));
}

// A car that came to a ring node by a road and stopped or stood there, then drives on round: the
// roads of that node before the ring goes on are passed (as where it drives straight on), not
// those behind a car facing on along the ring past the node. At node 3 of the ring driven
// clockwise the road west (13) comes before the one north-west (20).
TEST(JunctionArtefacts, OnRoundFromARingNodeComeToByARoadPassesItsRoadsFirst)
{
    const OsmModel &m = model("lefthandring.osm");
    auto heading = [&](int64_t a, int64_t b) {
        const Pos &p = m.nodes.at(a), &q = m.nodes.at(b);
        double east = (q.x - p.x) * std::cos(q.y * 1e-5 * M_PI / 180), north = q.y - p.y;
        return static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 255;
    };
    std::vector<std::string> problems;
    const std::vector<LegWalk> legs = {walk_leg(m, at(m, {13, 3}), 0, problems),
                                       walk_leg(m, at(m, {3, 4, 5, 15}), 1, problems)};
    std::vector<int> second;
    for (const Passage &p : rules_countExits(m, legs, 1, -1)) second.push_back(p.exit);
    EXPECT_EQ(second, (std::vector<int>{2}));
    EXPECT_EQ(exitsOf(m, {3, 4, 5, 15}, heading(13, 3)), (std::vector<int>{2}));
    EXPECT_EQ(exitsOf(m, {3, 4, 5, 15}, heading(3, 4)), (std::vector<int>{1}));
    EXPECT_EQ(exitsOf(m, {3, 4, 5, 15}, heading(2, 3)), (std::vector<int>{3}));
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A start two units along the one-way road 1 -> 2 -> 3 past node 2, the engine's shape stepping
// a unit back toward node 2 before it goes on to 3 (its rounding of the place): no drive back to
// node 2 against the road; likewise where a leg ends.
TEST(JunctionArtefacts, AShapeSteppingAUnitBackWhereItStartsIsThePlace)
{
    Sketch s;
    s.nodes = {{1, {739900, 4370000}}, {2, {740000, 4370000}}, {3, {740100, 4370000}}, {4, {740100, 4370100}}};
    s.ways = {{10, {1, 2, 3}}, {11, {3, 4}}};
    s.wayTags[10] = {{"oneway", "yes"}};
    const OsmModel m = drawn(s);
    expectFound(ruledOut(m, {{740002, 4370000}, {740001, 4370000}, m.nodes.at(3), m.nodes.at(4)}), {});
    expectFound(ruledOut(m, {m.nodes.at(1), {740098, 4370000}, {740099, 4370000}, {740098, 4370000}}), {});
    // Truly back to the node and on: against the road.
    expectFound(ruledOut(m, {{740050, 4370000}, m.nodes.at(2), m.nodes.at(3)}),
                {"against the one-way road from node 3 to node 2"});
}

// A pair without a journey is a place a car may not reach, one it may reach only by a reading the
// map leaves open, or a journey the engine missed.
TEST(JunctionArtefacts, APairWithoutAJourneySaysWhy)
{
    Sketch s;
    s.nodes = {{1, {739900, 4370000}}, {2, {740000, 4370000}}, {3, {740100, 4370000}}, {4, {740200, 4370000}},
               {5, {740300, 4370000}}, {6, {740400, 4370000}}, {7, {740000, 4370100}}, {8, {740000, 4370200}}};
    s.ways = {{10, {1, 2, 3}}, {11, {3, 4}}, {12, {4, 5}}, {13, {5, 6}}, {14, {2, 7}}, {15, {7, 8}}};
    s.wayTags[11] = {{"access", "no"}};
    s.wayTags[13] = {{"oneway", "-1"}};
    s.wayTags[14] = {{"highway", "road"}};
    const OsmModel m = drawn(s);
    struct Case {
        int64_t from, to;
        NoJourney why;
    };
    const Case cases[] = {
        {1, 3, NoJourney::Missed},      {3, 1, NoJourney::Missed},
        {1, 4, NoJourney::Unreachable},                               // behind a closed road
        {5, 6, NoJourney::Unreachable},                               // against a one-way road
        {6, 5, NoJourney::Missed},      {1, 8, NoJourney::EitherWay}, // through a road of unknown kind
    };
    for (const Case &c : cases) {
        Reach sure;
        EXPECT_EQ(static_cast<int>(pairs_whyNone(m, c.from, c.to, &sure)), static_cast<int>(c.why))
            << c.from << " " << c.to;
        if (c.why != NoJourney::Missed) continue;
        ASSERT_FALSE(sure.nodes.empty());
        EXPECT_EQ(sure.nodes.front(), c.from);
        EXPECT_EQ(sure.nodes.back(), c.to);
    }
}

// The check's own search: strict where it demands a journey, lenient where it allows none.
TEST(JunctionReach, TheSearchKeepsEveryRuleAndTellsTheReadingsApart)
{
    // Crossroads 1 with arms N 2, E 3, S 4, W 5, the E arm going on to 6.
    auto cross = [](std::vector<RawRelation> relations, Tags node1 = {}) {
        Sketch s;
        s.nodes = {{1, {740000, 4370000}}, {2, {740000, 4370100}}, {3, {740100, 4370000}},
                   {4, {740000, 4369900}}, {5, {739900, 4370000}}, {6, {740200, 4370000}}};
        s.ways = {{21, {2, 1}}, {22, {3, 1}}, {23, {4, 1}}, {24, {5, 1}}, {25, {3, 6}}};
        s.relations = std::move(relations);
        if (!node1.empty()) s.nodeTags[1] = node1;
        return drawn(s);
    };
    auto restriction = [](Tags tags, int64_t from, int64_t to) {
        RawRelation r{9, tags, {{'w', from, "from"}, {'n', 1, "via"}, {'w', to, "to"}}};
        r.tags["type"] = "restriction";
        return r;
    };
    struct Case {
        OsmModel m;
        int64_t from, to;
        bool strict, lenient;
        int64_t toOther = 0; // a place part way along the edge to-toOther
    };
    const Case cases[] = {
        {cross({}), 4, 6, true, true},
        // A place on the forbidden exit, between its nodes: the ban holds on the way to it.
        {cross({restriction({{"restriction", "no_right_turn"}}, 23, 22)}), 4, 1, false, true, 3},
        {cross({restriction({{"restriction", "only_straight_on"}}, 23, 21)}), 4, 1, false, true, 5},
        {cross({restriction({{"restriction", "only_straight_on"}}, 23, 21)}), 4, 1, true, true, 2},
        {cross({restriction({{"restriction", "no_right_turn"}}, 23, 22)}), 4, 1, true, true, 5},
        {cross({}, {{"barrier", "bollard"}}), 4, 1, false, false, 2},
        {cross({}, {{"barrier", "bollard"}}), 4, 1, true, true, 4}, // up to the bollard
        {cross({}, {{"barrier", "bollard"}}), 1, 3, true, true, 6},
        {cross({restriction({{"restriction", "no_left_turn"}}, 23, 22)}), 4, 6, false, true}, // round by a U-turn at 2
        {cross({restriction({{"restriction", "only_straight_on"}}, 23, 21)}), 4, 3, false, true},
        {cross({restriction({{"restriction:conditional", "no_right_turn @ (07:00-09:00)"}}, 23, 22)}), 4, 6, false,
         true},
        {cross({restriction({{"restriction", "no_right_turn_on_red"}}, 23, 22)}), 4, 6, true, true},
        {cross({}, {{"barrier", "bollard"}}), 4, 6, false, false},
        {cross({}, {{"barrier", "kerb"}}), 4, 6, false, true},
        {cross({}, {{"barrier", "gate"}}), 4, 6, true, true},
        {cross({}, {{"barrier", "bollard"}}), 1, 6, true, true}, // from the bollard itself
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reach_find(c.m, c.from, c.to, Reading::Strict, c.toOther).found, c.strict) << &c - cases;
        EXPECT_EQ(reach_find(c.m, c.from, c.to, Reading::Lenient, c.toOther).found, c.lenient) << &c - cases;
    }
    // Through ways: no U-turn across the median 1-2 of a dual carriageway (from the southbound 3
    // -> 2 onto the northbound 1 -> 4).
    Sketch dual;
    dual.nodes = {{1, {740000, 4370000}}, {2, {739990, 4370000}}, {3, {739990, 4370100}},
                  {4, {740000, 4370100}}, {5, {739990, 4369900}}, {6, {740000, 4369900}}};
    dual.ways = {{31, {3, 2}}, {34, {2, 5}}, {32, {6, 1}}, {35, {1, 4}}, {33, {2, 1}}};
    dual.wayTags[31] = dual.wayTags[32] = dual.wayTags[34] = dual.wayTags[35] = {{"oneway", "yes"}};
    RawRelation uturn{9,
                      {{"type", "restriction"}, {"restriction", "no_u_turn"}},
                      {{'w', 31, "from"}, {'w', 33, "via"}, {'w', 35, "to"}}};
    dual.relations = {uturn};
    const OsmModel m = drawn(dual);
    EXPECT_FALSE(reach_find(m, 3, 4, Reading::Strict).found);
    // Turning back on the crossing way first is no U-turn from the southbound.
    EXPECT_EQ(reach_find(m, 3, 4, Reading::Lenient).nodes, (std::vector<int64_t>{3, 2, 1, 2, 1, 4}));
    dual.relations.clear();
    EXPECT_TRUE(reach_find(drawn(dual), 3, 4, Reading::Strict).found);
}

} // namespace

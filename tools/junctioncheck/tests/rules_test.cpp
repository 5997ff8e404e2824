// The check's own rules on drives written out by hand as node sequences over the table's
// extracts, apart from the engine: which sequences the restrictions and the roads' access rule
// out, and which exit a driver counts on each kind of roundabout.
#include "check.h"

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
        // Private 1-3, closed 1-4, one-way 5 -> 1; a drive may leave the closed road it starts on.
        {"closedroads.osm", {5, 1, 3}, {"onto a road closed to cars from node 1 to node 3"}},
        {"closedroads.osm", {2, 1, 4}, {"onto a road closed to cars from node 1 to node 4"}},
        {"closedroads.osm", {3, 1, 2}, {}},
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
        {"ringstops.osm", {11, 1, 2, 3, 4}, -1, {2}}, // ends between exits: the next one
        {"ringstops.osm", {1, 2, 3, 13}, heading(8, 1), {2}}, // stands on 1 come round the ring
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

TEST(JunctionWalk, AShapeIsMatchedToTheNodeAtItsPointBeforeOneAUnitOff)
{
    // Nodes 2 and 3 a unit apart, both next to 1 on roads of their own.
    const OsmModel m = built({{1, {740000, 4370000}}, {2, {740100, 4370000}}, {3, {740101, 4370000}},
                              {4, {740200, 4370000}}, {5, {740100, 4370100}}},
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
    const OsmModel m = built({{1, {740000, 4370000}}, {2, {739925, 4370054}}, {3, {739850, 4370000}},
                              {4, {739925, 4369946}}, {5, {740075, 4369946}}, {6, {740150, 4370000}},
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

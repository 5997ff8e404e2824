// Junction shapes that real maps bring, each a small OSM extract in junctions/ imported as the
// importer makes a card: two rings that share a node and the same rings joined by a short road,
// a ring that cars may drive either way, a mini roundabout painted on a crossroads, and a
// motorway merge. Each route is calculated by the engine and driven by the simulation with map
// matching; what the driver gets is read: the list's texts in UK English, the turn shown and
// the phrases spoken. Each roundabout told has the exits a driver passes on that ring, and only
// a ring a car must drive one way round is told as a roundabout.
#include "osmcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace placedrive;

// UK phrase numbers, written out from the phrase table.
constexpr int kExitLeft = 45, kRoundabout = 55, kTurnLeft = 42, kTurnRight = 39, kStraightOn = 77;

class JunctionShapes : public OsmCardDrive {
  protected:
    void load(const std::string &file) { OsmCardDrive::load(KX_JUNCTION_EXTRACTS, file); }
};

TEST_F(JunctionShapes, EachRingIsToldWithTheExitsPassedOnItself)
{
    // Ring A (west) and ring B (east): sharing node 3, or joined by the road 3 - 8. West avenue
    // 11 - 1, A's south and north avenues at 2 and 4, B's north boulevard at 7, east avenue 6 - 15.
    // Counted by hand the way round each ring: from the west avenue A's exits are 2, then 3 (for
    // B); B's exits from its west node, 6 (5 is a bend). From the east avenue, B's are 7, then its
    // west node; A's 4, then 1.
    struct Case {
        const char *what;
        Role role;
        At place, before, after;
        std::vector<int> exits; // the roundabouts told, in order
        std::vector<int> said;  // those said, when not all of them
    };
    const At west = {1, 11, 200, true}, east = {6, 15, 200, true}, westOut = {1, 11, 200, false},
             eastOut = {6, 15, 200, false};
    for (const char *file : {"touching-rings.osm", "joined-rings.osm"}) {
        const int64_t b = std::string(file) == "touching-rings.osm" ? 3 : 8; // B's west node
        const Case cases[] = {
            {"west avenue to east avenue", DESTINATION, eastOut, west, {}, {2, 1}, {}},
            {"east avenue to west avenue", DESTINATION, westOut, east, {}, {2, 2}, {}},
            {"to ring A 20 m short of node 3", DESTINATION, {3, 2, 20, true}, west, {}, {2}, {}},
            {"to ring B 20 m past its west node", DESTINATION, {b, 5, 20, false}, west, {}, {2, 1}, {}},
            {"a stop on ring B, on to the east avenue", STOP, {b, 5, 20, false}, west, eastOut, {2, 1, 1}, {}},
            // A's exit is said where the car approaches node 3; where B's entry is at that node
            // too, it then lies behind the car, told in the list only.
            {"from ring A 20 m short of node 3", START, {3, 2, 20, true}, {}, eastOut, {1, 1},
             b == 3 ? std::vector<int>{1} : std::vector<int>{}},
            {"standing on node 3, come along ring A", STANDING, {3, 2, 0, true}, west, eastOut, {1, 1},
             b == 3 ? std::vector<int>{1} : std::vector<int>{}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << file << ": " << c.what);
            load(file);
            Told told = route(c.role, at(c.place), at(c.role == START ? c.place : c.before),
                              at(c.role == DESTINATION ? c.place : c.after), 10);
            EXPECT_EQ(told.roundabouts, c.exits);
            SCOPED_TRACE(rowsOf(told));
            // Each roundabout row reads its own ring's exit; nothing round a ring is a turn.
            size_t k = 0;
            for (const std::string &row : told.rows) {
                EXPECT_FALSE(startsWith(row, "LEFT") || startsWith(row, "RIGHT") || startsWith(row, "STRAIGHT"))
                    << row;
                if (row.find(" EXIT") == std::string::npos || startsWith(row, "Exit")) continue;
                ASSERT_LT(k, c.exits.size()) << row;
                EXPECT_TRUE(startsWith(row, kOrdinals[c.exits[k++]])) << row;
            }
            // Each is shown and said, the ring entered where the last was left too.
            for (const std::string &row : told.rows) {
                if (row.find(" EXIT") != std::string::npos && !startsWith(row, "Exit")) {
                    EXPECT_NE(std::find(told.shown.begin(), told.shown.end(), row), told.shown.end()) << row;
                }
            }
            EXPECT_EQ(exitsSaid(told.heard), c.said.empty() ? c.exits : c.said);
            // The legs reached in order (an arrival said with the exit just before it reaches its
            // leg there, and again where it is said itself).
            std::vector<int> reached = told.legsReached;
            reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
            EXPECT_EQ(reached, c.role == STOP ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
        }
    }
}

TEST_F(JunctionShapes, TwoRoadsLeavingOneRingNodeAreTwoExits)
{
    // From 200 m down the south avenue the way round meets 24 and 14 at node 4, then 21 and 11
    // at node 1, then 12: each road is an exit of its own, the second at a node too.
    struct Case {
        At to;
        int exit;
    };
    const Case cases[] = {
        {{4, 24, 200, false}, 1}, {{4, 14, 200, false}, 2}, {{1, 21, 200, false}, 3},
        {{1, 11, 200, false}, 4}, {{2, 12, 200, false}, 5},
    };
    // Also where the ring is tagged as a motorway's link.
    for (const char *file : {"paired-exits.osm", "paired-exits-link.osm"})
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << file << " to node " << c.to.b);
        load(file);
        Told told = route(DESTINATION, at(c.to), at({3, 13, 200, true}), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        EXPECT_EQ(told.roundabouts, std::vector<int>{c.exit});
        ASSERT_FALSE(told.rows.empty());
        EXPECT_TRUE(startsWith(told.rows[0], kOrdinals[c.exit])) << told.rows[0];
        EXPECT_EQ(exitsSaid(told.heard), std::vector<int>{c.exit});
    }
}

TEST_F(JunctionShapes, ARingCarsDriveEitherWayIsToldAsItsPlainJunctions)
{
    // The ring N 1, W 2, S 3, E 4 with avenues out to 11-14. From 200 m down the south avenue:
    // the west avenue is a quarter round clockwise (left onto the ring, left off it at 2), the
    // east one anticlockwise (right, right at 4).
    struct Case {
        const char *what;
        At to;
        int64_t leaveAt;
        int side; // -1 left, 1 right: onto the ring and off it
    };
    const Case cases[] = {
        {"to the west avenue", {2, 12, 200, false}, 2, -1},
        {"to the east avenue", {4, 14, 200, false}, 4, 1},
    };
    const At south = {3, 13, 200, true};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("two-way-ring.osm");
        Told told = route(DESTINATION, at(c.to), at(south), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        EXPECT_TRUE(told.roundabouts.empty());
        const std::string side = c.side < 0 ? "LEFT: " : "RIGHT: ";
        ASSERT_GE(told.rows.size(), 3u);
        EXPECT_EQ(told.rows[0], side + "PLACE RONDE");
        ASSERT_EQ(instrsAt(c.leaveAt).size(), 1u);
        EXPECT_EQ(instrsAt(c.leaveAt)[0]->direction, c.side);
        EXPECT_TRUE(startsWith(told.rows[told.rows.size() - 2], side + "AVENUE DE L'"));
        // No exit of a roundabout is said, and the turns are.
        bool exits = false, turns = false;
        for (const Heard &h : told.heard)
            for (int id : h.ids) {
                exits |= id >= kExitLeft && id <= kRoundabout;
                turns |= id == (c.side < 0 ? kTurnLeft : kTurnRight);
            }
        EXPECT_FALSE(exits);
        EXPECT_TRUE(turns);
    }
}

TEST_F(JunctionShapes, AMiniRoundaboutIsToldAsARoundabout)
{
    // The crossroads at node 1, come to from 200 m down Rue du Sud (13): each way out is a turn
    // at the roundabout, shown as the turn and said "... at the roundabout".
    struct Case {
        const char *what;
        At to;
        const char *shown;
        int phrase;
    };
    const Case cases[] = {
        {"left", {1, 12, 200, false}, "LEFT: RUE DE L'OUEST", kTurnLeft},
        {"right", {1, 14, 200, false}, "RIGHT: RUE DE L'EST", kTurnRight},
        {"straight on", {1, 11, 200, false}, "STRAIGHT: RUE DU NORD", kStraightOn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("mini-roundabout.osm");
        Told told = route(DESTINATION, at(c.to), at({1, 13, 200, true}), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        std::vector<const GuideInstr *> there = instrsAt(1);
        ASSERT_EQ(there.size(), 1u);
        EXPECT_EQ(there[0]->turnStyle, GD_STYLE_ROUNDABOUT_JUNCTION);
        ASSERT_FALSE(told.rows.empty());
        EXPECT_EQ(told.rows[0], c.shown);
        EXPECT_EQ(told.first, c.shown);
        bool said = false;
        for (const Heard &h : told.heard) said |= has(h.ids, c.phrase) && has(h.ids, kRoundabout);
        EXPECT_TRUE(said);
    }
}

TEST_F(JunctionShapes, APlaceOnAMotorwayMergeIsToldWithItsRoad)
{
    // The on-ramp from Route de la Turbie (11 - 12) merges into the A8 at node 2.
    struct Case {
        const char *what;
        At to;
    };
    const Case cases[] = {
        {"on the merge node", {2, 3, 0, false}},
        {"3 m on along the motorway", {2, 3, 3, false}},
        {"20 m on along the motorway", {2, 3, 20, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("motorway-merge.osm");
        Told told = route(DESTINATION, at(c.to), at({12, 11, 150, true}), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        ASSERT_FALSE(told.rows.empty());
        // Every row names the road it takes the driver onto.
        for (const std::string &row : told.rows) EXPECT_NE(row.find(": "), std::string::npos) << row;
        EXPECT_EQ(told.rows.back(), "Destination: A8/LA PROVEN\xC7" "ALE");
    }
}

} // namespace

// Rings as real maps draw them, each a small OSM extract of the junction check's cards imported
// as the importer makes a card: drawn clockwise (where traffic keeps right and where it keeps
// left), tagged circular, with a ferry out, a turbo roundabout's two pieces joined by a named link,
// a one-way road in and another out at one node, split into two lanes, crossed by a bus lane,
// and drawn as four ways. Each route is calculated by the engine and driven by the simulation with
// map matching; what the driver gets is read: the list's texts in UK English, the phrases spoken
// and the junction picture of the roundabout. Each exit is the one a driver counts going round the
// way the ring's traffic goes, written here by hand from the card's drawing.
#include "osmcard.h"

#include "engine/guidance/enintpic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace placedrive;

class RingShapes : public OsmCardDrive {};

constexpr int kFerryPhrase = 68; // UK English: "take the ferry"

// The ring's centre and the 8-bit heading of a ring node from it.
int bearingFromCentre(const osmimport::OsmData &osm, int64_t node)
{
    double x = 0, y = 0;
    for (int64_t n = 1; n <= 8; ++n) x += osm.locations.at(n).x / 8.0, y += osm.locations.at(n).y / 8.0;
    const mapgen::Point &p = osm.locations.at(node);
    return static_cast<int>(std::lround(std::atan2((p.x - x) * kEast, (p.y - y) * kNorth) * 128 / M_PI)) & 0xFF;
}

TEST_F(RingShapes, EachRingIsToldByTheExitsItsTrafficPasses)
{
    // Ring nodes 1-8 from the south node 1 the way the ring is drawn; a road out of node k ends at
    // node 10 + k (the left-hand ring's north node has two: North Road to 15, Abbey Road to 16).
    // Each route comes 200 m up a road to its ring node and leaves 200 m down another.
    struct Case {
        const char *card, *what;
        int64_t in, inEnd, out, outEnd;
        std::vector<int> exits; // the roundabouts told, in order
        int sense;              // 1 the ring's traffic goes anticlockwise, -1 clockwise
        int side;               // the side a car leaves the ring to: 1 right, -1 left
        double outMetres = 200; // along the road out
        const char *cards = KX_RING_CARDS;
    };
    const Case cases[] = {
        // Drawn clockwise where traffic keeps right: driven as drawn, S, W, N, E, and left to the
        // left, the way the ring turns away from.
        {"ringdrawnclockwise.osm", "south to west", 1, 11, 3, 13, {1}, -1, -1},
        {"ringdrawnclockwise.osm", "south to north", 1, 11, 5, 15, {2}, -1, -1},
        {"ringdrawnclockwise.osm", "south to east", 1, 11, 7, 17, {3}, -1, -1},
        {"ringdrawnclockwise.osm", "east to west", 7, 17, 3, 13, {2}, -1, -1},
        {"ringdrawnclockwise.osm", "west to south", 3, 13, 1, 11, {3}, -1, -1},
        // Where traffic keeps left: North Road leaves the north node before Abbey Road.
        {"ringkeepleft.osm", "south to west", 1, 11, 3, 13, {1}, -1, -1},
        {"ringkeepleft.osm", "south to north road", 1, 11, 5, 15, {2}, -1, -1},
        {"ringkeepleft.osm", "south to abbey road", 1, 11, 5, 16, {3}, -1, -1},
        {"ringkeepleft.osm", "south to east", 1, 11, 7, 17, {4}, -1, -1},
        {"ringkeepleft.osm", "east to abbey road", 7, 17, 5, 16, {4}, -1, -1},
        {"ringkeepleft.osm", "abbey road to north road", 5, 16, 5, 15, {4}, -1, -1},
        {"ringkeepleft.osm", "north road to abbey road, its first exit", 5, 15, 5, 16, {1}, -1, -1},
        // The same ring drawn anticlockwise where traffic keeps left: S, E, N, W, left to the
        // right; at the north node Abbey Road (NE) comes before North Road.
        {"ring-anticlockwise-left.osm", "south to east", 1, 11, 7, 17, {1}, 1, 1, 200, KX_JUNCTION_EXTRACTS},
        {"ring-anticlockwise-left.osm", "south to abbey road", 1, 11, 5, 16, {2}, 1, 1, 200, KX_JUNCTION_EXTRACTS},
        {"ring-anticlockwise-left.osm", "south to north road", 1, 11, 5, 15, {3}, 1, 1, 200, KX_JUNCTION_EXTRACTS},
        {"ring-anticlockwise-left.osm", "south to west", 1, 11, 3, 13, {4}, 1, 1, 200, KX_JUNCTION_EXTRACTS},
        {"ring-anticlockwise-left.osm", "west to east", 3, 13, 7, 17, {2}, 1, 1, 200, KX_JUNCTION_EXTRACTS},
        // Tagged junction=circular, drawn anticlockwise: S, E, N, W.
        {"ringcircular.osm", "south to east", 1, 11, 3, 13, {1}, 1, 1},
        {"ringcircular.osm", "south to north", 1, 11, 5, 15, {2}, 1, 1},
        {"ringcircular.osm", "south to west", 1, 11, 7, 17, {3}, 1, 1},
        // The ferry out of the east node is an exit.
        {"ferryring.osm", "south to north, past the ferry", 1, 11, 5, 15, {2}, 1, 1},
        {"ferryring.osm", "south to west", 1, 11, 7, 17, {3}, 1, 1},
        {"ferryring.osm", "west to north, past the ferry", 7, 17, 5, 15, {3}, 1, 1},
        {"ferryring.osm", "west across the ferry", 7, 17, 3, 13, {2}, 1, 1, 400},
        // A turbo roundabout: one ring, its link between the north and the north-west node.
        {"turboring.osm", "south to west, along the link", 1, 11, 7, 17, {3}, 1, 1},
        {"turboring.osm", "north to south, onto the link", 5, 15, 1, 11, {2}, 1, 1},
        {"turboring.osm", "east to west", 3, 13, 7, 17, {2}, 1, 1},
        // Lanes across the ring: a ring piece from SE to NW and a one-way road named as the ring
        // from NE to SW, neither an exit; along either the roads off the ring beside it are passed
        // and counted, as a driver counts them going round.
        {"turboroundabout.osm", "east to north, past the named lane", 3, 13, 5, 15, {1}, 1, 1},
        {"turboroundabout.osm", "south to north, past both lanes", 1, 11, 5, 15, {2}, 1, 1},
        {"turboroundabout.osm", "west to north", 7, 17, 5, 15, {3}, 1, 1},
        {"turboroundabout.osm", "east to south, along the named lane", 3, 13, 1, 11, {3}, 1, 1},
        {"turboroundabout.osm", "south to west, along the ring piece across", 1, 11, 7, 17, {3}, 1, 1},
        // In by Rue Montante and out by Rue Descendante at the south node: all the way round.
        {"entryexitring.osm", "in and out at one node", 1, 11, 1, 12, {4}, 1, 1},
        {"entryexitring.osm", "in at the south node to east", 1, 11, 3, 13, {1}, 1, 1},
        {"entryexitring.osm", "east to out at the south node", 3, 13, 1, 12, {3}, 1, 1},
        {"entryexitring.osm", "west to out at the south node", 7, 17, 1, 12, {1}, 1, 1},
        // Split into two lanes between E and N: the other lane is no exit.
        {"splitring.osm", "south to north", 1, 11, 5, 15, {2}, 1, 1},
        {"splitring.osm", "south to west", 1, 11, 7, 17, {3}, 1, 1},
        {"splitring.osm", "east to west", 3, 13, 7, 17, {2}, 1, 1},
        // A bus lane across it from S to N: no exit for a car.
        {"chordring.osm", "south to north", 1, 11, 5, 15, {2}, 1, 1},
        {"chordring.osm", "south to west", 1, 11, 7, 17, {3}, 1, 1},
        {"chordring.osm", "west to east", 7, 17, 3, 13, {2}, 1, 1},
        // Four ways drawn clockwise.
        {"piecesring.osm", "south to west", 1, 11, 3, 13, {1}, -1, -1},
        {"piecesring.osm", "south to east", 1, 11, 7, 17, {3}, -1, -1},
        {"piecesring.osm", "north to south", 5, 15, 1, 11, {2}, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << ": " << c.what);
        load(c.cards, c.card);
        Told told =
            route(DESTINATION, at({c.out, c.outEnd, c.outMetres, false}), at({c.in, c.inEnd, 200, true}), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        EXPECT_EQ(told.roundabouts, c.exits);
        size_t k = 0;
        for (const std::string &row : told.rows) {
            // Round the ring nothing is a turn.
            EXPECT_FALSE(startsWith(row, "LEFT") || startsWith(row, "RIGHT") || startsWith(row, "STRAIGHT")) << row;
            // The exit's own row reads the side the car leaves to, as its icon draws it.
            if (startsWith(row, "Exit")) { EXPECT_TRUE(startsWith(row, c.side > 0 ? "Exit RIGHT" : "Exit LEFT")) << row; }
            if (row.find(" EXIT") == std::string::npos || startsWith(row, "Exit")) continue;
            ASSERT_LT(k, c.exits.size()) << row;
            EXPECT_TRUE(startsWith(row, kOrdinals[c.exits[k++]])) << row;
        }
        EXPECT_EQ(exitsSaid(told.heard), c.exits);
        // Across the ferry it is boarded after the exit.
        bool ferry = std::string(c.card) == "ferryring.osm" && c.outMetres > 300;
        EXPECT_EQ(std::count(told.rows.begin(), told.rows.end(), "Enter ferry: BAC DU LAC"), ferry ? 1 : 0);
        // And shown and said before the car is on board ("take the ferry", 68), where the
        // unspoken exit it is boarded at stands.
        EXPECT_EQ(std::count(told.shown.begin(), told.shown.end(), "Enter ferry: BAC DU LAC"), ferry ? 1 : 0);
        bool ferrySaid = std::any_of(told.heard.begin(), told.heard.end(), [](const Heard &h) {
            return !h.ids.empty() && h.ids.back() == kFerryPhrase;
        });
        EXPECT_EQ(ferrySaid, ferry);
        int entry = -1;
        for (int n = 0; n < enguide_getInstrCount(); ++n) {
            const GuideInstr *in = gdlist_getItem(enguide_getList(), n);
            if (in->turnStyle == GD_STYLE_ENTER_ROUNDABOUT && entry < 0) entry = n;
            if (in->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT) { EXPECT_EQ(in->direction, c.side); }
        }
        ASSERT_GE(entry, 0);
        // The picture: the ring, its traffic going round the way it goes, and the exit taken
        // where its node lies from the ring's centre.
        enintpic_build(entry);
        EXPECT_EQ(enintpic_getFlag(0), 1);
        EXPECT_EQ(enintpic_getTrafficSide(), c.sense);
        if (c.in == c.out) continue; // the exit drawn where the car comes in
        int expected = (bearingFromCentre(osm, c.out) - bearingFromCentre(osm, c.in)) & 0xFF;
        int drawn = enintpic_getArmAngle(enintpic_getExitArm(0), 0);
        EXPECT_LE(std::abs(static_cast<int8_t>(static_cast<uint8_t>(drawn - expected))), 20)
            << "exit drawn at " << drawn << ", its node at " << expected;
    }
}

// Rings with roads at two nodes only, each made of two pieces that share both nodes: the roads a
// car passes are those of the node the route goes on round at, not of the other one. A
// destination on the ring past it is told the exit at or after it, as a driver counts on round.
TEST_F(RingShapes, ARingOfTwoPiecesCountsTheRoadsOfTheNodeItGoesOnAt)
{
    struct Case {
        const char *card, *what;
        At destination; // on the ring
        std::vector<int> exits;
    };
    const Case cases[] = {
        // Drawn from the south node, the roads at the north node; in from the south.
        {"ringtwojunctions.osm", "past the north node's two roads", {7, 6, 0, false}, {3}},
        {"ringtwojunctions.osm", "before the north node", {3, 2, 0, false}, {1}},
        // A turning circle at the end of its one road, drawn from the far node: in and out by it.
        {"turningcircle.osm", "past the node it is drawn from", {7, 6, 0, false}, {1}},
        {"turningcircle.osm", "before that node", {3, 2, 0, false}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << ": " << c.what);
        load(KX_RING_CARDS, c.card);
        Told told = route(DESTINATION, at(c.destination), at({1, 11, 150, true}), {}, 10);
        SCOPED_TRACE(rowsOf(told));
        EXPECT_EQ(told.roundabouts, c.exits);
        ASSERT_FALSE(told.rows.empty());
        EXPECT_TRUE(startsWith(told.rows.front(), kOrdinals[c.exits[0]])) << told.rows.front();
    }
}

TEST_F(RingShapes, ACarOnTheRingCountsTheExitsAheadOfIt)
{
    // A car standing on the ring 20 m before a ring node (or on it), facing it: its exits are those
    // it meets from there on, also where it leaves at that node by the second road out of it.
    struct Case {
        const char *card, *what;
        int64_t node, behind; // the car `metres` from `node` toward `behind`, facing `node`
        int64_t out, outEnd;
        std::vector<int> exits;
        double outMetres = 200, metres = 20;
        bool ahead = true; // the roundabout lies ahead of the car, shown and said first
    };
    const Case cases[] = {
        {"ringkeepleft.osm", "before the north node, to North Road", 5, 4, 5, 15, {1}},
        {"ringkeepleft.osm", "before the north node, to Abbey Road", 5, 4, 5, 16, {2}},
        {"ringkeepleft.osm", "before the north node, to the east", 5, 4, 7, 17, {3}},
        {"ringdrawnclockwise.osm", "before the west node, to the west", 3, 2, 3, 13, {1}},
        {"ringdrawnclockwise.osm", "before the west node, to the south", 3, 2, 1, 11, {4}},
        {"ferryring.osm", "before the ferry's node, across it", 3, 2, 3, 13, {1}, 400},
        {"ferryring.osm", "before the ferry's node, to the north", 3, 2, 5, 15, {2}},
        // On the ferry's node, come along the ring: its exit first, then the ferry.
        {"ferryring.osm", "on the ferry's node, across it", 3, 2, 3, 13, {1}, 400, 0},
        // On the bus lane, closed to cars, 40 m in from the south node: put on the ring there, the
        // road outside the ring at that node beyond the ring, not passed.
        {"chordring.osm", "on the bus lane, to the north", 1, 9, 5, 15, {2}, 200, 40, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << ": " << c.what);
        load(KX_RING_CARDS, c.card);
        Told told =
            route(START, at({c.node, c.behind, c.metres, true}), {}, at({c.out, c.outEnd, c.outMetres, false}), 10);
        SCOPED_TRACE(rowsOf(told));
        EXPECT_EQ(told.roundabouts, c.exits);
        if (c.ahead) {
            EXPECT_TRUE(startsWith(told.first, kOrdinals[c.exits[0]])) << told.first;
            EXPECT_EQ(exitsSaid(told.heard), c.exits);
        }
        bool ferry = c.outMetres > 300;
        EXPECT_EQ(std::count(told.rows.begin(), told.rows.end(), "Enter ferry: BAC DU LAC"), ferry ? 1 : 0);
    }
}

} // namespace

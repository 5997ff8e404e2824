// The two rules read from the extract alone: the turns its restrictions forbid or demand, and
// the exits of its roundabouts a driver counts.
#pragma once

#include "walk.h"

#include <string>
#include <vector>

namespace junctioncheck {

// Every place where the drive makes a sequence a restriction forbids (no_*), or leaves the one
// way an only_* restriction allows, one message each.
std::vector<std::string> rules_checkTurns(const OsmModel &m, const std::vector<Move> &trip);

// Restriction `r` through a node: whether coming along `in` and leaving along `on` breaks it.
bool rules_breaksViaNode(const Restriction &r, const Move &in, const Move &on);

// Restriction `r` through ways, come to along from way `from`: the node its chain starts at (0
// where they do not meet), and the node each via way is followed to (where the next via way, or
// the to way, meets it).
struct Chain {
    int64_t start = 0;
    std::vector<int64_t> ends;
};
Chain rules_chain(const OsmModel &m, const Restriction &r, int64_t from);

// Every move against a one-way road, and, once the drive is on a road a car may use (or starts on
// a node of one), every move onto a road closed to cars that way and every pass through a node
// closed to cars; one message each. What the map leaves open to either reading is no finding.
std::vector<std::string> rules_checkAccess(const OsmModel &m, const std::vector<Move> &trip);

// A roundabout passed on a leg: the exit a driver counts (1 the first) and where.
struct Passage {
    int exit = 0;
    int64_t entry = 0, exitNode = 0;
    bool mini = false;
    double turn = 0;       // a mini roundabout's turn driven, radians, right positive
    int side = 1;          // a mini roundabout's traffic: 1 right-hand, -1 left-hand, 0 either
    bool optional = false; // a two-way ring, or a ring a car put on it facing no way may not have
                           // driven: it may be told as the plain junctions it is
    int doubtful = 0;      // exits a driver may count or not (roads a car may or may not take,
                           // the ring's exits beside a lane across it)
    int exitAlt = 0;       // the exits at the node a car facing no way starts on, may count too
    bool cut = false;      // turned off at the ring node it came on, where a car goes round
    bool asTurn = false;   // left at the node it came on: may be told as a turn at the roundabout
};

// The roundabouts of leg `legIndex` of the trip, in order. Exits are the roads a car may take
// away from a ring node (not the ring's own ways, not closed to cars, not one-way toward the
// ring, two at one node two; private ones, and those the map leaves open, a driver may count or
// not), counted from the entry (the roads there the way round before the ring goes on) up to the
// exit taken; a leg that starts on a ring node counts that node when the car came to it along the
// ring (`startHeading`, 8-bit, for a first leg; -1 none: either); a leg that ends on the ring
// counts up to the first exit at or after its end. Where one node has several, the one a car
// going round the way the ring's traffic turns meets first comes first, whichever way the ring is
// drawn. A lane across the ring passes the exits beside it or not. Leaving at the node it came
// on, by a road the ring reaches only round it, is a cut. A mini roundabout counts its node's
// roads the way the map's traffic goes round, and holds the turn driven there: a driver is told
// it as a turn at the roundabout (so also where a leg starts on its node, come to along a road:
// the leg before, or `startHeading`).
std::vector<Passage> rules_countExits(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex,
                                      int startHeading);

// Whether a turn told at a mini roundabout (-1 left, 0 straight on, 1 right) is the one driven:
// straight on within 45 degrees, left or right beyond 20 (between, either is fair); a U-turn goes
// round to the left where traffic keeps right (`side` 1), to the right where it keeps left (-1).
bool rules_turnFits(double turn, int direction, int side = 1);

std::string rules_format(const std::vector<int> &exits);

} // namespace junctioncheck

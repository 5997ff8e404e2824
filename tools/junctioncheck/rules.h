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

// Every move onto a road closed to cars (access no or private) after the drive left the road it
// started on, and every move against a one-way road, one message each.
std::vector<std::string> rules_checkAccess(const OsmModel &m, const std::vector<Move> &trip);

// A roundabout passed on a leg: the exit a driver counts (1 the first) and where.
struct Passage {
    int exit = 0;
    int64_t entry = 0, exitNode = 0;
    bool mini = false;
    double turn = 0;       // a mini roundabout's turn driven, radians, right positive
    bool optional = false; // a two-way ring: it may be told as the plain junctions it is
    int exitAlt = 0;       // else: the exits at the node a car facing no way starts on, may count
};

// The roundabouts of leg `legIndex` of the trip, in order. Exits are the roads a car may take
// away from a ring node (not the ring's own ways, not closed to cars, not one-way toward the
// ring, two at one node two), counted from the entry (the roads there the way round before the
// ring goes on) up to the exit taken; a leg that starts on a ring
// node counts that node when the car came to it along the ring (`startHeading`, 8-bit, for a
// first leg; -1 none); a leg that ends on the ring counts up to the first exit at or after its
// end. Where one node has several, the one a car going round (anticlockwise) meets first comes
// first. A mini roundabout counts its node's roads the same way round from the road come by,
// and holds the turn driven there: a driver is told it as a turn at the roundabout (so also
// where a leg starts on its node, come to along a road: the leg before, or `startHeading`).
std::vector<Passage> rules_countExits(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex,
                                      int startHeading);

// Whether a turn told at a mini roundabout (-1 left, 0 straight on, 1 right) is the one driven:
// straight on within 45 degrees, left or right beyond 20 (between, either is fair); a U-turn goes
// round to the left (right-hand traffic).
bool rules_turnFits(double turn, int direction);

std::string rules_format(const std::vector<int> &exits);

} // namespace junctioncheck

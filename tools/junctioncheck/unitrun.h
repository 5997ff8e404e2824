// The engine under check: a headless unit on a card that calculates a journey through the
// routing interface, reads the guidance list's roundabouts and drives the journey by the route
// simulation with map matching, recording where each arrival is said and each leg reached.
#pragma once

#include "walk.h"

#include "engine/routing/rtlocation.h"

#include <string>
#include <vector>

namespace junctioncheck {

// Something guidance said or did at a point of the drive.
struct DriveEvent {
    int leg = -1;
    double travelled = 0; // metres from the drive's start
    Pos at;
};

// A roundabout row of the guidance list: an exit to take, or a turn said "at the roundabout" (a
// roundabout-like node, told by its direction rather than an exit).
struct Told {
    int exit = 0;        // 1 the first
    bool turn = false;   // told as a turn at the roundabout
    int direction = 0;   // of a turn: -1 left, 0 straight on, 1 right
};

struct Trip {
    bool ok = false;
    std::string error;
    std::vector<std::vector<Pos>> shapes;  // each leg's shape in travel order
    std::vector<std::vector<Told>> told;   // each leg's roundabouts as told
    bool driven = false;
    std::vector<DriveEvent> arrivals;      // an arrival said
    std::vector<DriveEvent> reached;       // guidance moving past a leg
    std::vector<std::pair<DriveEvent, std::vector<int>>> said; // every utterance, its phrase numbers
};

// Starts a fresh unit on the card (its root or korvex folder), with a map cache of `cacheBytes`
// (0: the unit's own size); false when no road map loads.
bool unitrun_start(const std::string &card, uint32_t cacheBytes = 0);
void unitrun_stop();

// A place (1/100000 degree), with the heading a car there faces (8-bit, -1 none).
NamedLocation unitrun_place(const Pos &p, int heading = -1);

// Calculates the journey from `from` through `stops` and reads its guidance list.
Trip unitrun_plan(const NamedLocation &from, const std::vector<NamedLocation> &stops);

// Drives the planned journey at `mps`; `arrive`: slows down at the end and stands there, as a
// driver stops; `standFirst`: stands there (where the journey starts) for two fixes first.
void unitrun_drive(Trip &trip, int mps, bool arrive, const NamedLocation *standFirst = nullptr);

// Drives the planned journey as a receiver reports it (one fix a second, no noise) at `mps`,
// standing `standSeconds` at each stop before the last.
void unitrun_track(Trip &trip, int mps, int standSeconds);

// Where map matching holds a car that stands after a drive, as a journey's start.
NamedLocation unitrun_standing();

} // namespace junctioncheck

// The check of one journey against the extract: the turns its restrictions rule on, the
// roundabout exits told against those counted, and, for a journey driven, each arrival said
// once at the end of its leg. One line per finding.
#pragma once

#include "rules.h"
#include "unitrun.h"

#include <string>
#include <vector>

namespace junctioncheck {

// How far before its leg's end (along the drive, and in a straight line) an arrival may be said:
// guidance says it with the turn before it when that turn is close.
constexpr double kArrivalReachMetres = 100;

// `startHeading`: the heading the car had where the journey starts (8-bit, -1 none); `before`:
// the journey the car drove to where this one starts (a car standing after arriving), whose
// last move the turn rules and a ring's count go on from.
std::vector<std::string> check_trip(const OsmModel &m, const Trip &trip, int startHeading = -1,
                                    const Trip *before = nullptr);

} // namespace junctioncheck

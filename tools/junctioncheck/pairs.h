// Journeys between random pairs of road nodes of an extract, checked for the turn rules and
// the roundabout exits; and a card imported from the extract to calculate them on.
#pragma once

#include "check.h"
#include "reach.h"

#include <string>
#include <vector>

namespace junctioncheck {

// Imports the extract into `dir`/korvex with the importer. False with `error` set on failure.
bool pairs_importCard(const std::string &osm, const std::string &dir, std::string *error);

// `count` pairs of distinct nodes of roads open to cars, the same for the same seed.
std::vector<std::pair<int64_t, int64_t>> pairs_pick(const OsmModel &m, int count, unsigned seed);

struct PairsResult {
    int journeys = 0;               // pairs the engine found a journey for
    int unreachable = 0;            // no journey, and none a car may drive by any reading of the map
    int eitherWay = 0;              // no journey, and a car may drive there only by a reading the map leaves open
    int missed = 0;                 // no journey where a car may drive (each a finding)
    int roundabouts = 0;            // roundabouts counted along the journeys
    std::vector<std::string> found; // each finding prefixed with its pair
};

// Why the engine's answer of no journey from node a to node b holds or not: a car may reach b
// by no reading of the map (unreachable), only by a reading the map leaves open, or surely
// (missed: a finding; `sure` the way found).
enum class NoJourney { Unreachable, EitherWay, Missed };
NoJourney pairs_whyNone(const OsmModel &m, int64_t a, int64_t b, Reach *sure);

// Each pair's journey on the started unit; a pair without one is held against the check's own
// search, so that every pair is counted as a journey, unreachable, or a finding.
PairsResult pairs_check(const OsmModel &m, const std::vector<std::pair<int64_t, int64_t>> &pairs);

// One line for the pairs and their findings, one for the extract's rules read.
std::string pairs_summary(const OsmModel &m, int count, const PairsResult &r);

} // namespace junctioncheck

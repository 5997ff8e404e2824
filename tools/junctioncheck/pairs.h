// Journeys between random pairs of road nodes of an extract, checked for the turn rules and
// the roundabout exits; and a card imported from the extract to calculate them on.
#pragma once

#include "check.h"

#include <string>
#include <vector>

namespace junctioncheck {

// Imports the extract into `dir`/korvex with the importer. False with `error` set on failure.
bool pairs_importCard(const std::string &osm, const std::string &dir, std::string *error);

// `count` pairs of distinct nodes of roads open to cars, the same for the same seed.
std::vector<std::pair<int64_t, int64_t>> pairs_pick(const OsmModel &m, int count, unsigned seed);

struct PairsResult {
    int journeys = 0;              // pairs the engine found a journey for
    int roundabouts = 0;           // roundabouts counted along them
    std::vector<std::string> found; // each finding prefixed with its pair
};

// Each pair's journey on the started unit.
PairsResult pairs_check(const OsmModel &m, const std::vector<std::pair<int64_t, int64_t>> &pairs);

} // namespace junctioncheck

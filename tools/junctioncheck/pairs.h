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

// Whether another road passes within 2 units (about 2 m) of road node `n`, on a level of its own
// (sharing no node with the roads through `n`, as a bridge over it): a place handed over by its
// position alone may then be on either road.
bool pairs_besideAnotherRoad(const OsmModel &m, int64_t n);

// `count` pairs of distinct nodes of roads open to cars, the same for the same seed; nodes beside
// another road are left out (`leftOut`: how many).
std::vector<std::pair<int64_t, int64_t>> pairs_pick(const OsmModel &m, int count, unsigned seed,
                                                    int *leftOut = nullptr);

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

// A journey from a node to a place part way along a road edge, `metres` from node a toward its
// neighbour b: the places on each road leaving a restriction's via node (where a route that meets
// at the via may take the forbidden exit to reach it), then between the nodes of random edges.
struct PlacePair {
    int64_t from = 0, a = 0, b = 0;
    double metres = 0;
};
// `count` such journeys, the same for the same seed; places within 4 m of another road left out.
std::vector<PlacePair> pairs_pickPlaces(const OsmModel &m, int count, unsigned seed);
// Each journey on the started unit, counted into `out` as pairs_check counts its pairs.
void pairs_checkPlaces(const OsmModel &m, const std::vector<PlacePair> &places, PairsResult &out);
// The pairs and places a run of `count` journeys takes: three in four between nodes.
inline int pairs_placeCount(int count) { return count / 4; }

// One line for the pairs and their findings, one for the extract's rules read.
std::string pairs_summary(const OsmModel &m, int count, const PairsResult &r);

} // namespace junctioncheck

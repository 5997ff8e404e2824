// Whether a car may drive from one node of the extract to another by the check's own rules (the
// roads' access and one-ways, the nodes a car may not pass, the restrictions), found by a search
// of its own: where the strict reading finds a way the engine must find a journey; where even
// the lenient one finds none, no journey is the right answer.
#pragma once

#include "osmmodel.h"

#include <cstdint>
#include <vector>

namespace junctioncheck {

enum class Reading {
    Strict,  // only what the map opens for sure; every restriction kept, timed ones too; no U-turn
    Lenient, // what some reading opens; timed restrictions not kept; U-turns where none bans them
};

struct Reach {
    bool found = false;
    std::vector<int64_t> nodes; // the way found, from the first node to the last
    double metres = 0;
};

// `toOther`: the place lies part way along the edge from `to` to `toOther` (neighbours on a road),
// reached by a move onto that edge from either end.
Reach reach_find(const OsmModel &m, int64_t from, int64_t to, Reading reading, int64_t toOther = 0);

} // namespace junctioncheck

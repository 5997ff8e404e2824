// The engine's path as the extract's roads: each leg's shape points matched to OSM nodes by
// position (the card keeps node positions at 1/100000 degree), as moves from node to node with
// the ways that hold each edge. A leg that starts or ends between two nodes has a partial move.
#pragma once

#include "osmmodel.h"

#include <string>
#include <vector>

namespace junctioncheck {

struct Move {
    int64_t from = 0, to = 0;
    std::vector<int64_t> ways;
    bool partialStart = false; // starts between `from` and `to`
    bool partialEnd = false;   // ends between them
    int leg = 0;
};

struct LegWalk {
    std::vector<Move> moves;
    Pos start, end; // where the leg's shape starts and ends
    double metres = 0; // along its shape
};

// `points`: the leg's shape in travel order. Points not on a road of the extract are problems.
LegWalk walk_leg(const OsmModel &m, const std::vector<Pos> &points, int leg, std::vector<std::string> &problems);

// The legs one after another as one drive: a move the next leg goes on with is joined.
std::vector<Move> walk_trip(const std::vector<LegWalk> &legs);

// Metres between two positions (a flat earth at their latitude).
double walk_metres(const Pos &a, const Pos &b);

bool walk_onWay(const Move &mv, int64_t way);

} // namespace junctioncheck

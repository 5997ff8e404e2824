// The extract as the check reads it, apart from the importer: road ways with their car access
// each way along them, nodes a car may not pass, turn restrictions, the roundabouts (rings of
// ways and single-node mini roundabouts) and the side traffic keeps to. Positions in 1/100000
// degree, as the card keeps them.
#pragma once

#include "carrules.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace junctioncheck {

struct Pos {
    int32_t x = 0, y = 0; // longitude, latitude
    bool operator==(const Pos &o) const { return x == o.x && y == o.y; }
};

struct Way {
    int64_t id = 0;
    std::vector<int64_t> nodes;
    Tags tags;
    bool road = false;    // a car may be on it at all (a highway for cars, or a ferry)
    CarAccess car[2];     // a car's access along the node order [0] and against it [1], one-ways included
    bool against[2] = {}; // that way closed by the one-way rules
    int oneway = 0;       // 1 along the node order, -1 against it, 0 both ways (a ring's direction)
    bool roundabout = false;
};

// A restriction from a way, through a node or a chain of ways, onto a way (several from ways for
// no_entry, several to ways for no_exit).
struct Restriction {
    int64_t id = 0;
    bool only = false;  // only_*: coming from a `from` way through the via, `to` is the one way on
    bool timed = false; // binds at some hours only: a car that cannot tell them may keep it or not
    std::string kind;   // the tag's value, for the messages
    std::vector<int64_t> froms, tos;
    int64_t viaNode = 0;          // set for a via node
    std::vector<int64_t> viaWays; // set for via ways, in order from `from` to `to`
};

// A way of a ring that is not on its cycle: a piece across it or beside it (a turbo lane, a ring
// piece or a one-way link named as the ring), from one node of the cycle to another.
struct Chord {
    int64_t from = 0, to = 0; // cycle nodes, in driving order
    bool twoWay = false;
};

// A ring of roundabout ways, the nodes of its cycle in its driving order (a two-way ring: either
// way round), with its chords.
struct Ring {
    std::vector<int64_t> nodes;      // each once, closed implicitly
    std::set<int64_t> ways;          // the cycle's and the chords'
    std::map<int64_t, Chord> chords; // by way
    bool twoWay = false;
    bool clockwise = false; // the cycle's node order turns clockwise
};

struct OsmModel {
    std::map<int64_t, Pos> nodes;
    std::map<int64_t, Tags> nodeTags;
    std::map<int64_t, Way> ways;
    std::map<int64_t, CarAccess> nodeAccess; // road nodes a car may not simply pass
    std::vector<Restriction> restrictions;   // those binding a car, the timed ones too
    std::map<std::string, int> setAside;     // restrictions binding no car, by why
    std::vector<Ring> rings;
    std::set<int64_t> minis;                                             // highway=mini_roundabout on a road node
    std::map<int64_t, std::vector<int64_t>> waysAt;                      // road node -> road ways through it
    std::map<std::pair<int32_t, int32_t>, std::vector<int64_t>> nodesAt; // road nodes by position
    int drivingSide = 1;                                                 // 1 right, -1 left, 0 either (both found)
    // Road node -> the part of the network it lies in over roads open to through traffic (open
    // either way, or by some reading): a drive that leaves a road closed to through traffic into
    // the part it entered it from went through it.
    std::map<int64_t, int64_t> throughPart;
    // Road node on a road open to cars -> the part of the network it lies in over such roads and
    // nodes a car may pass; `widestOpenPart` the part with most nodes. A car standing in any other
    // part came in past a road or node closed to cars and leaves the same way.
    std::map<int64_t, int64_t> openPart;
    int64_t widestOpenPart = 0;
    bool oneWidestOpenPart = false; // false: none, or two alike
    // Road edges (way, index of its first node) by square of 256 units they come within 8 units
    // of; edges over many squares in `longEdges`.
    std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int64_t, size_t>>> edgesBySquare;
    std::vector<std::pair<int64_t, size_t>> longEdges;
};

// Reads an .osm or .osm.pbf extract. False with `error` set when it cannot be read.
bool osmmodel_read(const std::string &path, OsmModel &out, std::string *error);

// Fills the derived parts (road flags, rings, indexes) from nodes, ways and relations' members;
// the reader calls it, a test may call it on a model built in code.
struct RawRelation {
    int64_t id = 0;
    Tags tags;
    struct Member {
        char type;
        int64_t ref;
        std::string role;
    };
    std::vector<Member> members;
};
void osmmodel_build(OsmModel &m, const std::vector<RawRelation> &relations);

// Whether the one-way rules let a car drive way `w` from node index `i` to index `j` (neighbours).
bool osmmodel_canDrive(const Way &w, size_t i, size_t j);
// A car's access driving way `w` from node index `i` to index `j`, one-ways included.
const CarAccess &osmmodel_access(const Way &w, size_t i, size_t j);
// The most a car may do on the edge a-b driven from a to b, over the ways holding it (Open before
// Either before Private before Closed); Closed when no road holds it.
Access osmmodel_edgeAccess(const OsmModel &m, int64_t a, int64_t b, std::string *why = nullptr);
// Whether a car may pass node n (Open), may or may not (Either), or not.
Access osmmodel_nodeAccess(const OsmModel &m, int64_t n, std::string *why = nullptr);
// Whether a node lies on a road a car may drive (some way of it open in some direction).
bool osmmodel_onOpenRoad(const OsmModel &m, int64_t n);
// The ways holding the edge a-b (a and b neighbours in the way).
std::vector<int64_t> osmmodel_waysOfEdge(const OsmModel &m, int64_t a, int64_t b);
// The road edges (way, index of its first node) that may come within 8 units of p.
std::vector<std::pair<int64_t, size_t>> osmmodel_edgesNear(const OsmModel &m, const Pos &p);
// The ring holding node n other than ring `skip` (-1 none).
int osmmodel_ringAt(const OsmModel &m, int64_t n, int skip = -1);

} // namespace junctioncheck

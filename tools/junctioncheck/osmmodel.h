// The extract as the check reads it, apart from the importer: road ways with their car access
// and direction, turn restrictions, and the roundabouts (rings of ways and single-node mini
// roundabouts). Positions in 1/100000 degree, as the card keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace junctioncheck {

using Tags = std::map<std::string, std::string>;

struct Pos {
    int32_t x = 0, y = 0; // longitude, latitude
    bool operator==(const Pos &o) const { return x == o.x && y == o.y; }
};

struct Way {
    int64_t id = 0;
    std::vector<int64_t> nodes;
    Tags tags;
    bool road = false;     // a car may be on it at all (a highway for cars, or a ferry)
    bool closed = false;   // access no or private: a car may not enter it
    int oneway = 0;        // 1 along the node order, -1 against it, 0 both ways
    bool roundabout = false;
};

// A restriction from a way, through a node or a chain of ways, onto a way.
struct Restriction {
    int64_t id = 0;
    bool only = false; // only_*: coming from `from` through the via, `to` is the one way on
    std::string kind;  // the tag's value, for the messages
    int64_t from = 0, to = 0;
    int64_t viaNode = 0;            // set for a via node
    std::vector<int64_t> viaWays;   // set for via ways, in order from `from` to `to`
};

// A ring of roundabout ways, the nodes in its driving order (a two-way ring: either way round).
struct Ring {
    std::vector<int64_t> nodes; // each once, closed implicitly
    std::set<int64_t> ways;
    bool twoWay = false;
};

struct OsmModel {
    std::map<int64_t, Pos> nodes;
    std::map<int64_t, Tags> nodeTags;
    std::map<int64_t, Way> ways;
    std::vector<Restriction> restrictions;
    std::vector<Ring> rings;
    std::set<int64_t> minis;                           // highway=mini_roundabout on a road node
    std::map<int64_t, std::vector<int64_t>> waysAt;    // road node -> road ways through it
    std::map<std::pair<int32_t, int32_t>, std::vector<int64_t>> nodesAt; // road nodes by position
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

// Whether a car may drive way `w` from node index `i` to index `j` (neighbours).
bool osmmodel_canDrive(const Way &w, size_t i, size_t j);
// The ways holding the edge a-b (a and b neighbours in the way).
std::vector<int64_t> osmmodel_waysOfEdge(const OsmModel &m, int64_t a, int64_t b);
// The ring holding node n other than ring `skip` (-1 none).
int osmmodel_ringAt(const OsmModel &m, int64_t n, int skip = -1);

} // namespace junctioncheck

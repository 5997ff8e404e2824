// Independent readings of an extract with libosmium, apart from the importer's own reader: the
// Monaco card tests hold what the importer kept and reported against them. Compiled once, in a
// library of their own (libosmium's reader is most of a unit's compile time).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace extractcount {

using ObjectIds = std::set<std::pair<char, int64_t>>; // kind 'n', 'w' or 'r' and the OSM id

// The names of drivable ways and ferries, the address objects with digits and a street, the
// restriction relations.
struct Counts {
    std::set<std::string> roadNames;
    std::map<std::string, std::vector<int64_t>> waysNamed;
    ObjectIds addresses;
    int restrictions = 0;
};
Counts countRoads(const char *path);

// Nodes and ways with a tag the card has a POI type for.
struct PoiCount {
    ObjectIds objects;
};
PoiCount countPois(const char *path);

// Ways and multipolygons tagged building.
struct BuildingCount {
    ObjectIds ids;
};
BuildingCount countBuildings(const char *path);

} // namespace extractcount

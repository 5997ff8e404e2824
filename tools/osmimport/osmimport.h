// The OpenStreetMap importer: an extract becomes the road model of tools/mapgen (roads, names,
// places, postal codes, house numbers, manoeuvres, the major network and a basemap), which the
// map-card writer turns into files. Everything left out or repaired is reported with its OSM id.
#pragma once

#include "mapgen.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace osmimport {

using Tags = std::map<std::string, std::string>;

// The extract as read: every node location, the tags of tagged nodes, ways and relations.
// Ordered containers, so every pass over them runs in id order and the output is stable.
struct OsmMember {
    char type = 'n'; // 'n', 'w' or 'r'
    int64_t ref = 0;
    std::string role;
};
struct OsmWay {
    std::vector<int64_t> nodes;
    Tags tags;
};
struct OsmRelation {
    std::vector<OsmMember> members;
    Tags tags;
};
struct OsmData {
    std::map<int64_t, mapgen::Point> locations; // world units, 1/100000 degree
    std::map<int64_t, Tags> nodeTags;
    std::map<int64_t, OsmWay> ways;
    std::map<int64_t, OsmRelation> relations;
    mapgen::Point boxMin, boxMax; // the extract's box (its header, else the nodes' extent)
};

// Reads an .osm.pbf (or any format libosmium reads). False with `error` set on failure.
bool readOsm(const std::string &path, OsmData &out, std::string *error);

// One line of the report: the object (kind 'n', 'w' or 'r' and its id), the stage that met it
// and why it was left out or repaired.
struct ReportLine {
    char kind = 'w';
    int64_t id = 0;
    std::string stage; // "name", "road", "access", "split", "node", "place", "address", "restriction", "area", "arc"
    std::string why;
};
using Report = std::vector<ReportLine>;
std::string formatReport(const Report &report);

// A name as the card keeps it.
struct CardName {
    std::string plain;  // Windows-1252 upper case, as shown (display form)
    std::string stored; // the search key first: "COSTA$AVENUE DE LA"
    bool repaired = false;     // characters replaced or dropped, blanks collapsed
    bool cut = false;            // longer than 71 bytes
};
// UTF-8 OSM name -> card name. Empty plain when nothing printable remains.
CardName convertName(const std::string &utf8);
// Any other text for the card (POI content): Windows-1252 upper case with single blanks, as
// the unit's text code holds it.
std::string cardText(const std::string &utf8);
// A `ref` value -> the second name ("A 8;N 7" -> "#A8"); empty when it has nothing to keep.
std::string convertRef(const std::string &utf8);

// Where imported things came from, for the report and the tests.
struct ImportedRoad {
    int64_t way = 0;
    std::vector<int> segments; // level-0 segments in way order
};
struct PlacedAddress {
    char kind = 'n';
    int64_t id = 0;
    std::string street; // stored name of the street
    int32_t number = 0;
    int segment = -1;
    int side = 0;
    mapgen::Point at;
};

struct Import {
    mapgen::RoadMap roads;   // MONAR1
    mapgen::RoadMap basemap; // MONARB
    mapgen::PolyMap areas;   // MONAP1, version 9
    mapgen::ArcMap arcs;     // MONAA1
    mapgen::PoiMap pois;     // MONAI1: POIs and settlements
    Report report;
    std::map<int64_t, ImportedRoad> ways;             // by way id
    std::map<int64_t, int> osmNodes;                  // OSM node id -> level-0 model node
    // OSM nodes no car may pass -> the level-0 nodes the roads meeting there end at, one each
    // (the first is the one in osmNodes).
    std::map<int64_t, std::vector<int>> closedNodes;
    std::vector<PlacedAddress> addresses;
    std::vector<std::pair<int64_t, int>> restrictions; // relation id -> model manoeuvre
    std::vector<int> ringTurns; // model manoeuvres: a turn at a ring node that is made by going round
    std::string drivingSide; // the side the card keeps and what says so, for the summary
    std::map<int64_t, int64_t> duplicateWays;            // a road way left out as a copy (same nodes) -> the way kept
    std::map<std::pair<char, int64_t>, int> areaObjects; // imported area objects -> class
    std::map<std::pair<char, int64_t>, int> poiObjects;  // imported POI objects -> type index
};

// The whole import: read, convert, check. False with `error` set when the extract cannot be
// read; bad objects inside it are reported, never fatal.
bool importOsm(const std::string &pbf, Import &out, std::string *error);

// The stages, in order, for tests that build their own extract.
void importData(const OsmData &data, Import &out);

// Writes MONAR1, MONARB, MONAP1, MONAA1, MONAI1 (with a copy of `poiIcons` as its icon file,
// when given), the OSM.TXT attribution and puts the Monaco entries first in
// `korvexDir`\curmaps.ini (other entries kept). False with `error` set on failure.
bool writeImport(Import &import, const std::string &korvexDir, std::string *error, const std::string &poiIcons = "");

// Whether traffic keeps left at p (1/100000 degree) by the built-in country outlines: the country
// holding p, else the nearest within 100 km; `country` gets its code (empty at sea).
bool outlineKeepsLeft(mapgen::Point p, std::string *country = nullptr);

// The attribution the card carries.
extern const char *const kAttribution;     // Windows-1252
extern const char *const kCardDescription; // curmaps.ini Description, Windows-1252

} // namespace osmimport

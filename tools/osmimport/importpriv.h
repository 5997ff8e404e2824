// What the import stages share: the extract, the result being built, the report, the places
// and the road names met so far.
#pragma once

#include "osmimport.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace osmimport {

using mapgen::Point;

// An administrative area: its closed rings (outer and inner alike: the even-odd rule makes the
// holes), or, when they do not close, a place node standing for it.
struct Area {
    int64_t relation = 0;
    int level = 0; // admin_level
    CardName name;
    std::vector<std::vector<Point>> rings;
    bool closed = false;
    Point min, max; // box of what geometry there is
    std::string postal;
    int commune = -1; // quarters: index into communes
    bool inMonaco = false;
    int64_t placeNode = 0;   // the place node standing for an area that does not close
    bool everywhere = false; // holds every position its level's others do not
};

struct Context {
    const OsmData &data;
    Import &out;
    std::vector<Area> monaco, regions, communes, quarters;
    std::map<std::string, int> placeEntries; // key of level names -> place entry

    void report(char kind, int64_t id, const char *stage, const std::string &why)
    {
        out.report.push_back({kind, id, stage, why});
    }
    // The location of an OSM node, false when the extract lacks it.
    bool location(int64_t node, Point &p) const
    {
        auto it = data.locations.find(node);
        if (it == data.locations.end()) return false;
        p = it->second;
        return true;
    }
    // A name for the card, reporting what was changed on the way.
    CardName name(char kind, int64_t id, const std::string &utf8);
};

// The centre of the box of a way's located nodes; false when none is located.
bool wayCentre(const Context &c, const OsmWay &w, Point &out);
bool insideRings(const std::vector<std::vector<Point>> &rings, Point p);
// Joins the member ways of a boundary into closed rings; false (and why) when one does not close.
// `report`: a ring crossing itself is reported.
bool assembleRings(Context &c, const OsmRelation &rel, Area &a, std::string &why, bool report = true);

// What a car may do by the tags (access.cpp). Notes (what the card cannot hold, values that say
// nothing) go to `notes` for the report.
enum class CarAccess { Unset, Open, Private, Destination, Closed };
// Direction bits of the one-way the most specific of oneway:motorcar, oneway:motor_vehicle,
// oneway:vehicle and oneway gives (`implied` where OpenStreetMap implies one: roundabouts,
// motorways); reversible roads are closed both ways.
uint32_t onewayFlags(const Tags &t, bool implied, std::vector<std::string> &notes);
// Direction and no-entry bits of the access tags, per direction: a direction closed to cars
// sets its direction bit, private both ways the no-entry bits; closed to through traffic
// (`destination`, either way) the no-entry bits and FMT_SEG_DESTINATION.
uint32_t accessFlags(const Tags &t, std::vector<std::string> &notes);
// Whether a car key (any mode or direction) lets a car in at all: a pedestrian street is a road
// only where its own tags say so.
bool carTagsLetIn(const Tags &t);
// Whether a car may not pass a node: its access tags decide, else its barrier; `why` names the tag,
// `privately` whether the owner's leave would let a car through (private or `destination`),
// `destination` whether any car may pass to reach a place behind it.
bool nodeClosedToCars(const Tags &t, std::string &why, std::vector<std::string> &notes, bool *privately = nullptr,
                      bool *destination = nullptr);

// Roads a car reaches only past a private or no-through-traffic gate (`gates`: node, whether
// it is the latter) or road, read as that kind (zones.cpp); `cut` the gates between two roads of
// one network, cut as a closed node is. `closed`: the nodes no car passes, `comp` over open roads.
struct ZoneWay {
    const Tags *tags;
    const std::vector<int64_t> *nodes;
};
struct Zones {
    struct {
        std::unordered_map<int64_t, int64_t> parent;
        int64_t find(int64_t x)
        {
            auto it = parent.find(x);
            if (it == parent.end()) return parent[x] = x;
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        }
        void join(int64_t a, int64_t b) { parent[find(a)] = find(b); }
    } comp;
    std::unordered_map<int64_t, uint32_t> zoneFlags; // component root -> no-entry (and destination) bits
    std::set<int64_t> cut;
    // Nodes no car passes that are left whole: one open road meets there the roads behind them.
    std::set<int64_t> joined;
    // Barriers and gates left whole that no car passes from one open road to another there.
    std::set<int64_t> parted;
    // The bits a segment of the way from node index `from` to `to` takes for its zone.
    uint32_t flagsOf(const std::vector<int64_t> &nodes, size_t from, size_t to);
};
Zones findZones(Context &c, const std::vector<ZoneWay> &ways, const std::set<int64_t> &closed,
                const std::map<int64_t, bool> &gates);

void importPlaces(Context &c);
int placeAt(Context &c, Point p); // the place entry for a position (0 = none)
void importRoads(Context &c);
// The side of the road the card's traffic keeps, from the national boundaries its roads lie in.
void importDrivingSide(Context &c);
// Ring pieces joined by a link, and the turns at a ring node a car makes by going round.
void importRings(Context &c);
// Node flag 0x800 where a roundabout meets other roads of the same map and level (added to the
// mini roundabouts that have it).
void markRoundaboutJunctions(mapgen::RoadMap &m);
void importHouseNumbers(Context &c);
void importRestrictions(Context &c);
void buildMajorNetwork(Context &c);
void buildBasemap(Context &c);
void importAreas(Context &c);
void importArcs(Context &c);
void importPois(Context &c);

// Where a shape or line goes: the grid square holding its centre, at the finest shift whose
// 12-bit offsets reach all its points.
struct GridPlace {
    Point centre;
    uint32_t side = 4096;
    int shift = 0;
};
bool placeOnGrid(const OsmData &data, const std::vector<Point> &points, GridPlace &out);
// Offsets from the square's centre in its steps, repeated points dropped.
std::vector<Point> gridOffsets(const std::vector<Point> &points, const GridPlace &at);
// The nodes' locations; false with `missing` set at the first the extract lacks.
bool locationsOf(const Context &c, const std::vector<int64_t> &nodes, std::vector<Point> &out, int64_t &missing);

} // namespace osmimport

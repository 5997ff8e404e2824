// The map-card writer: an in-memory model of road maps and the writer of map files and their
// chunk directories. It shares the format numbers with the firmware (enformat.h) and nothing
// of its decoding code, so model -> files -> firmware decoders -> model is a real check.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "poimodel.h"

namespace mapgen {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point &) const = default;
};

// House numbers of one side of a segment.
struct HouseSide {
    int32_t first = 0;
    int32_t last = 0;
    bool mixed = false;
};

struct Node {
    Point pos;
    int level = 0;         // 0 detailed network, 1 major network
    uint32_t glueId = 0;   // 0 = not a glue node
    int twin = -1;         // node of the other network level
    int extraFlags = 0;    // FMT_NODE_ROUNDABOUT_LIKE, FMT_NODE_TWIN_SWAPPED, FMT_NODE_CONVERGENCE
};

struct Segment {
    int end1 = -1;
    int end2 = -1; // -1 = none
    int roadClass = 5;
    int form = 0;            // 1 unsealed, 2 motorway, 3 ferry
    uint32_t flags = 0;      // attribute bits 0-7 (direction, no entry, FMT_SEG_TOLL, _BUILT_UP, ...)
    uint16_t length = 0;     // metres along the shape; the writer computes it
    std::string name1;       // road name, empty = none
    std::string name2;       // second name (road number), empty = none
    int place = 0;           // global place entry of the road
    std::vector<Point> shape; // at most 15 points
    bool hasHouseNumbers = false;
    HouseSide house[2];
    bool relativeHouseNumbers = false; // code sides as differences where they fit
};

struct Manoeuvre {
    int node = -1;
    int kind = 1;
    std::vector<int> segments;
};

// One place entry: names of the hierarchy levels 0 (settlement) .. 6 (country), postal code.
struct Place {
    std::string names[7];
    std::string postal;
    Point centre;
    uint32_t size = 0;
    uint8_t flags = 0;
};

// A road-number rule of the map's global info: shield colours for the road numbers that
// match `pattern` on roads of classes minLevel..maxLevel.
struct NumberRule {
    uint8_t colours[3] = {0, 0, 0}; // palette indexes: text, fill, border
    std::string pattern;            // at most 8 characters
    uint8_t minLevel = 0, maxLevel = 7;
};

// The address tables of a map (version 111): format aliases and rows, country profiles.
struct FormatAlias {
    std::string country; // plain text; stored in the map's text code
    uint32_t id = 0;
};
struct FormatRow {
    uint32_t id = 0;
    uint8_t element = 0, firstLevel = 0, lastLevel = 0, lineBreak = 0;
    std::string prefix, suffix; // at most 4 characters each
};
struct Profile {
    uint32_t id = 0;
    uint8_t slots[16] = {};
};

struct RoadMap {
    std::string fileName = "TESTR1.MAP"; // base name, 8.3
    std::string title = "Test"; // at most 31 characters
    int version = 111;
    uint8_t flags = 0;
    // 1: names are stored in the map's text code (collation weights, what units read by
    // default); 0: names are stored as given. The model always holds the plain texts.
    uint8_t encoding = 1;
    int sectorSide = 4096;    // level-0 sector grid, world units
    int majorSectorSide = 16384;
    int superFactor = 4;      // sectors per super sector side
    std::vector<Node> nodes;
    std::vector<Segment> segments;
    std::vector<Manoeuvre> manoeuvres;
    std::vector<Place> places; // entry 0 should be an empty place when unused
    std::vector<std::string> countries;
    std::vector<NumberRule> numberRules; // at most 16
    std::vector<uint32_t> countryProfiles;  // profile id of each country (table 2); 0 when missing
    std::vector<FormatAlias> formatAliases; // table 0
    std::vector<FormatRow> formatRows;      // table 1, rows of one format consecutive
    std::vector<Profile> profiles;          // table 3
    // Every further word of a road name (its generic word and article too, as the name is
    // shown) goes into the road-name list as a word entry, so that a search finds the road by
    // any word typed (`wordEntries` below).
    bool indexWords = false;

    int addNode(int32_t x, int32_t y, int level = 0);
    int addSegment(int a, int b, int roadClass, const std::string &name = "",
                   const std::string &number = "", int place = 0);
};

// The chunks of one map file before they are laid out.
struct Chunk {
    std::vector<uint8_t> data;
    bool dynamic = true;
    uint32_t records = 0;
};

// A map file and its directory as bytes.
struct MapImage {
    std::vector<uint8_t> file;
    std::vector<uint8_t> chk;
};

// Where the writer put things (file offsets), for tests and tools.
struct WrittenRoadMap {
    MapImage image;
    std::vector<uint32_t> nodeOffset;
    std::vector<uint32_t> segmentOffset;
    std::vector<uint32_t> sectorHeaderOffset; // per sector index (sectors, then super sectors)
    int sectorCount = 0;
    int superSectorCount = 0;
    // The stores as written, in the map's text code and its byte order.
    std::vector<std::string> roadNames;
    std::vector<std::string> placeNames;  // index 0 = ""
    std::vector<std::string> postalCodes; // index 0 = ""
};

// Length in metres of the line through `points` (world units, 1/100000 degree), on the
// WGS 84 ellipsoid.
double lengthInMetres(const std::vector<Point> &points);

// A text in the map's text code of `encoding`, and back.
std::string toTextCode(const std::string &plain, uint8_t encoding);
// A road name as the unit shows it: "COSTA$AVENUE DE LA" -> "AVENUE DE LA COSTA",
// "OSTENDE$AVENUE D'$" -> "AVENUE D'OSTENDE".
std::string shownRoadName(const std::string &stored);
// The word entries of a plain road name: the shown name from each word on that the name as
// stored does not already begin with, apostrophes as blanks, at most 66 characters.
std::vector<std::string> wordEntries(const std::string &stored);
std::string fromTextCode(const std::string &stored, uint8_t encoding);

// Extra tables 0-3 of a version-111 map: format aliases, format rows, the country table (with
// each country's profile id) and the profiles.
void writeAddressTables(const RoadMap &map, Chunk tables[4]);

// Lays chunks out contiguously from offset 0 (chunk 0's mapEnd is patched to the total).
MapImage layoutChunks(const std::vector<Chunk> &chunks);

// Writes the model. Node positions are quantised to their sector's grid in the model itself,
// so the model afterwards holds exactly what a reader decodes. Throws std::runtime_error when
// the model does not fit the format.
WrittenRoadMap writeRoadMap(RoadMap &map);

// Writes `name` and its directory into `folder` (host path). Returns false on I/O failure.
bool saveMap(const std::string &folder, const std::string &name, const MapImage &image);

// The squares of a map's sectors, for the bounds of its global info.
struct SquareBounds {
    int64_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    void add(Point centre, uint32_t side);
};
// Chunk 0 of a polygon, topography or arc map.
std::vector<uint8_t> areaGlobalInfo(const SquareBounds &bounds, int version, uint16_t flags);
bool fitsSigned(int32_t v, int bits);
// A packed position of two signed 12-bit offsets; throws when one does not fit.
void putPacked(std::vector<uint8_t> &b, Point p);

// One attribute block of a version-20 shape.
struct ShapeAttribute {
    uint16_t key = 0;
    std::vector<uint8_t> data;
    bool operator==(const ShapeAttribute &) const = default;
};

// One shape record of a polygon or topography sector. Vertices are offsets from the sector
// centre in 2^shift steps (signed 12 bits).
struct Shape {
    uint8_t polyClass = 0;
    uint32_t detail = 255;                 // version 20 keeps 8 bits
    std::vector<Point> shell;              // version 20: 1 to 255 vertices; version 9: at least 3
    std::vector<std::vector<Point>> holes; // version 9 only; each ring is written closed
    int coding = -1;                       // version 20: 0-3; -1: the writer takes the smallest
    bool convex = false;
    bool box = false; // store boxMin / boxMax (see setBox)
    bool noBoxTest = false;
    bool minScaled = false, maxScaled = false; // the corner is stored in 16 times coarser steps
    Point boxMin, boxMax;
    std::vector<ShapeAttribute> attributes;
};

// Stores the shell's bounds as the shape's box, scaled as its flags say.
void setBox(Shape &shape);
// The building height block (key 13139).
ShapeAttribute heightAttribute(uint16_t metres);
// One record, and the records of a sector laid end to end. Version 20 with coding -1 takes
// the smallest coding and writes it back into the model. Throws std::runtime_error when the
// shape does not fit the format.
std::vector<uint8_t> writeShape(Shape &shape, int version);
std::vector<uint8_t> writeShapes(std::vector<Shape> &shapes, int version);

// A polygon or topography map: sectors with their shape records (or their data as given), and
// one upper sector over all of them with an 8 x 8 cell mask and shapes of its own.
struct PolySector {
    Point centre;
    uint32_t side = 4096; // world units
    uint8_t shift = 0;
    uint8_t sideFlags = 0;  // 4 bits
    uint8_t classFlags = 0; // 4 bits
    uint16_t records = 0;
    std::vector<uint8_t> data;
    std::vector<Shape> shapes; // when given, they become the data and the record count
};

struct PolyMap {
    int version = 20; // or 9
    bool ownLand = true; // the map brings its own class-14 land polygons
    std::vector<PolySector> sectors; // the writer sorts them by centre y, then x
    uint8_t cells[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // one byte per row from the bottom, bit j = column j
    std::vector<Shape> upperShapes; // the upper sector's own records
    uint8_t upperShift = 0;         // at least this step for them (the writer raises it to fit the side)
    // The header's bounds; unset, the union of the sectors' squares. A map without land of its
    // own is filled with land over its bounds, so they must not reach past what its shapes cover.
    std::optional<SquareBounds> bounds;
};

// Writes a polygon map (sector index = position after sorting; the upper sector follows them).
MapImage writePolyMap(PolyMap &map);

// An arc: a line of 1 to 256 points, offsets from its sector's centre in 2^shift steps.
struct Arc {
    uint8_t kind = 0; // bits 0-3 the colour
    bool packed = false;
    int widthCode = -1; // packed: 0-3 (steps of 8, 12, 16, 24 bits); -1: the smallest that fits
    std::vector<Point> points;
};

struct ArcSector {
    Point centre;
    uint32_t side = 4096; // world units
    uint8_t shift = 0;
    std::vector<Arc> arcs;
};

// An arc map: sectors sorted by centre y, then x, and one upper sector over them.
struct ArcMap {
    std::vector<ArcSector> sectors;
    std::vector<Arc> upperArcs;
};

// One arc record; a packed arc with width -1 gets the smallest width written back.
std::vector<uint8_t> writeArc(Arc &arc);
MapImage writeArcMap(ArcMap &map);

// Deliberately broken variants of a good map, for the loader tests.
struct BrokenVariant {
    const char *name;
    const char *why; // what the loader must say or do
    void (*apply)(MapImage &image, std::string &fileName);
};
const std::vector<BrokenVariant> &brokenVariants();

// Little-endian helpers shared by the writer's parts.
void put8(std::vector<uint8_t> &b, uint32_t v);
void put16(std::vector<uint8_t> &b, uint32_t v);
void put24(std::vector<uint8_t> &b, uint32_t v);
void put32(std::vector<uint8_t> &b, uint32_t v);
void set16(std::vector<uint8_t> &b, size_t at, uint32_t v);
void set32(std::vector<uint8_t> &b, size_t at, uint32_t v);
uint32_t get32(const std::vector<uint8_t> &b, size_t at);

// Generators.
struct TownOptions {
    int32_t x = 1000000, y = 5000000; // south-west corner, world units
    int streetsX = 4, streetsY = 4;
    int spacing = 300;
    std::string prefix = "TOWN";
    bool withGlueEdge = false; // mark the eastern column as glue nodes
    uint32_t glueBase = 1000;
    int version = 111;
};
RoadMap makeTown(const TownOptions &options);

struct CardOptions {
    int countries = 3;
    int segmentsPerMap = 8000; // detailed maps; basemaps are coarser
    int maps = 0;              // stress: number of detailed maps (0 = one per country)
    uint32_t seed = 7;
    int poisPerMap = 5000;  // a POI map beside each detailed road map (0 = none)
    std::string poiIcons;   // icon file copied beside each POI map (empty = none)
    // The user type (category 18) in each POI map: such a map is searched by name whatever
    // place the search names, so a card that tests place filters leaves it out.
    bool userTypeInPoiMaps = true;
    // Where the user-type POIs left out of the POI maps go instead, as one user POI file of the
    // unit's mypoi folder ("MY POI.MAP"); empty: they are dropped.
    std::string userPoiFolder;
};
// Renames places and roads of a generated map so that the geocoder meets accents, blanks
// against hyphens, '#' and '$' names, a place at two levels and a shared postal code.
void addGeocoderNames(RoadMap &m, int mapIndex);

// A POI map of `count` POIs in the districts of a generated road map ("<area>I1.MAP"), with its
// places, settlements at the district centres and the road map's address tables.
PoiMap makePoiMap(const RoadMap &road, const std::string &area, int count, uint32_t seed);
// An empty POI map beside a road map: the built-in types, three levels, 4096-unit sectors, and
// the road map's places and address tables.
PoiMap poiMapBeside(const RoadMap &road);
// A user POI file ("<type>.MAP", for the unit's mypoi folder): one category-18 type named like
// the file, so that its alert set "<type>.INI" is also the file's companion, and the POIs of a
// list of lines "<longitude> <latitude> <name>" in degrees ('#' starts a comment, also after a
// name). Throws
// std::runtime_error on a malformed line or an empty list.
PoiMap userPoiMap(const std::string &type, const std::string &listText);
// The same of POIs already placed (their place: 0 none, 1 MONACO).
PoiMap userPoiMap(const std::string &type, std::vector<Poi> pois);
// Leaves out the user category, its types and their POIs; the other types keep their order.
// The POIs of the user type are added to `left` when given.
void dropUserType(PoiMap &m, std::vector<Poi> *left = nullptr);
// Writes a user POI file into a mypoi folder (made when missing), with the icon file beside it
// when one is given. Throws std::runtime_error when it cannot.
void saveUserPoiMap(const std::string &folder, PoiMap &map, const std::string &icons);
// The area maps of one country of a card: a version-20 polygon map (parks, lakes, built-up
// areas), a topography map (height bands) and an arc map (rivers, railways, borders).
struct CountryArea {
    std::string area; // four characters
    std::string name;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Writes them for each country, and one coarse world map, into `folder` (polys, topo, arcs)
// and their sections into `list`.
void writeAreaMaps(const std::string &folder, const std::vector<CountryArea> &countries, std::ostream &list);

// Writes the maps, their directories and the curmaps.ini list into `folder`
// (the folder that becomes \korvex on a card). Returns the number of segments written.
long writeCard(const std::string &folder, const CardOptions &options, std::string *error);

// A street grid in metres (rows west to east, columns south to north) for map matching's
// tracks; with parallelRow >= 0 a separate road runs parallelMetres north of that row, over
// the inner columns (it meets no column road at its ends).
struct TrackGridOptions {
    int32_t x = 1000000, y = 5000000; // south-west node, world units
    int columns = 6, rows = 6;
    double spacing = 150; // metres
    int roadClass = 5;
    int parallelRow = -1;
    double parallelMetres = 30;
};
struct TrackGrid {
    RoadMap map;
    TrackGridOptions options;
    int parallel = -1; // first segment of the parallel road, one per column gap, west to east
    int node(int c, int r) const;
    int horizontal(int c, int r) const; // from node (c, r) to (c + 1, r)
    int vertical(int c, int r) const;   // from node (c, r) to (c, r + 1)
};
TrackGrid makeTrackGrid(const TrackGridOptions &options);

} // namespace mapgen

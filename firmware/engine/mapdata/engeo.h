// The geocoder: address searches by name prefix in the loaded road maps (countries, states,
// regions, postal codes, places, roads, crossings and house numbers) within a search context,
// the ordering and qualification of their results, and the readers that turn results and map
// positions into addresses and locations.
//
// Names are in the map's text code (collation weights, enaccent.h). One search at a time: all
// state is module-global.
#pragma once

#include "engine/general/gerect.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/worldpoint.h"
#include "engine/routing/rtlocation.h"

#include <cstdint>

constexpr int GEO_NAME_SIZE = 72;
constexpr int GEO_LEVELS = 7;       // place levels 0..6 (6 = country)
constexpr int GEO_LEVEL_POSTAL = 7; // the postal code stands as level 7
constexpr int GEO_MAX_KEY = 71;     // a longer key matches no stored name
constexpr int GEO_MASK_MAPS = 160;  // room in the road-map masks
constexpr int GEO_MASK_ENTRIES = 65536;
constexpr int GEO_MASK_SLOTS = 4096;
constexpr int GEO_MASK_SUPERS = 65536;

struct GeoSearchContext {
    char country[GEO_NAME_SIZE];
    char region[GEO_NAME_SIZE];
    char postalCode[GEO_NAME_SIZE];
    char city[GEO_NAME_SIZE];
    char place[GEO_NAME_SIZE];
    char level0Place[GEO_NAME_SIZE];
    int32_t centreX, centreY;
    int32_t areaSide; // metres
    uint8_t noArea;
    uint8_t prefixMatch;
};

struct PoiSearchContext {
    char country[GEO_NAME_SIZE];
    char region[GEO_NAME_SIZE];
    char postalCode[GEO_NAME_SIZE];
    char city[GEO_NAME_SIZE];
    char place[GEO_NAME_SIZE];
    char level0Place[GEO_NAME_SIZE];
    int32_t centreX, centreY;
    uint32_t areaSide;
    uint8_t noArea;
    uint8_t categoryCode;
    char typeName[GEO_NAME_SIZE];
    uint8_t prefixMatch;
};

enum GeoResultType : uint8_t {
    RESULT_ROAD = 0,
    RESULT_ROAD_NAME = 1,
    RESULT_ADDRESS = 2,
    RESULT_COUNTRY = 3,
    RESULT_REGION = 4,
    RESULT_POSTAL_CODE = 5,
    RESULT_PLACE = 7, // searches make 7; readers accept 6 to 8
};

struct GeoResult {
    char name[GEO_NAME_SIZE];
    uint32_t map; // cache offset of the road map's chunk table (0 = none)
    uint32_t nameKey;
    int32_t segment;
    uint32_t parentKey;
    uint16_t generation;
    uint16_t hierarchy[GEO_LEVELS];
    uint16_t postalCodeIndex;
    uint8_t levelUsed[8];
    uint16_t sharing[8];
    uint16_t qualifierPlace;
    int8_t qualifierLevel;
    uint8_t outsideContext;
    int32_t duplicateCount;
    uint32_t rectCount;
    Rect rect;
    uint8_t type;
    uint8_t keyMatch; // while a road search runs: 2 the name matches its key, 1 it does not, 0 not known
};

// A result as a stored record (the country list of the map scan cache): 172 bytes, the
// fields in order, little-endian, the map word as stored, the tail zero.
constexpr int GEO_RESULT_RECORD = 172;
void engeo_resultToRecord(uint8_t *out, const GeoResult *result);
void engeo_resultFromRecord(GeoResult *result, const uint8_t *in);

// Ten lines: 0 the map's name, 1-7 place levels 0-6, 8 the postal code, 9 the road.
struct GeoAddress {
    char lines[10][GEO_NAME_SIZE];
};

struct RoadInfo {
    char roadName[GEO_NAME_SIZE];
    char secondName[GEO_NAME_SIZE];
    char mapName[GEO_NAME_SIZE];
    char placeNames[GEO_LEVELS][GEO_NAME_SIZE];
    char postalCode[GEO_NAME_SIZE];
    int32_t x, y;
    uint8_t roadClass;
    uint32_t segmentLength; // metres
    uint8_t drivingSide;
    uint8_t directionBit0;
    uint8_t directionBit1;
    uint8_t mixed0, mixed1;
    char firstNumber0[16], lastNumber0[16];
    char firstNumber1[16], lastNumber1[16];
    char houseNumber[16];
};

// The map handle a result names, or nullptr when it names none or a map no longer loaded.
MapHandle engeo_resultMap(const GeoResult *result);
uint32_t engeo_mapWord(MapHandle map);

int engeo_init();
void engeo_setSearchContext(const GeoSearchContext *context);
void engeo_getSearchContext(GeoSearchContext *out);
void engeo_applyResultToContext(GeoSearchContext *context, const GeoResult *result);
void engeo_makeDestination(PoiSearchContext *out, const GeoSearchContext *context);
void engeo_setPreferredResult(const GeoResult *result);
void engeo_setRangeLimitMode(int on);
// Tests: 0 makes the searches produce and compare the candidates that a full array would turn
// away, which they otherwise pass over; the results are the same either way.
void engeo_setShortcuts(int on);
int engeo_getRangeLimitMode();
// The key of the running search (in the map's text code) and its length.
const char *engeo_getRunningKey(int *length);
Rect engeo_squareAroundPosition(int32_t centreX, int32_t centreY, int32_t sideMetres);
// 1 when the result belongs to the current engine generation.
int engeo_isCurrent(const GeoResult *result);
// The same, logging a refused result; each reader has its own throttle of 10 lines.
#define engeo_checkGeneration(result)                                                                                  \
    (engeo_isCurrent(result) ? 1 : [&] {                                                                               \
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 10, "struct computed before re-initialising engine %d %d\n\n",                \
                          (result)->generation, static_cast<int>(eninit_getGenerationMark()));                         \
        return 0;                                                                                                      \
    }())

// Area and place searches: each returns the number of results written (0..capacity).
int engeo_searchCountries(GeoResult *results, int capacity, const char *key);
int engeo_countCountries(GeoResult *results, int capacity, const char *key);
int engeo_searchStates(GeoResult *results, int capacity, const char *key);
int engeo_countStates(GeoResult *results, int capacity, const char *key);
int engeo_searchRegions(GeoResult *results, int capacity, const char *key);
int engeo_countRegions(GeoResult *results, int capacity, const char *key);
int engeo_searchPostalCodes(GeoResult *results, int capacity, const char *key);
int engeo_countPostalCodes(GeoResult *results, int capacity, const char *key);
int engeo_searchPlaces(GeoResult *results, int capacity, const char *key);
int engeo_countPlaces(GeoResult *results, int capacity, const char *key);
int engeo_searchPlacesSkipFlagged(GeoResult *results, int capacity, const char *key);
int engeo_countPlacesSkipFlagged(GeoResult *results, int capacity, const char *key);

// Roads, crossings and house numbers.
int engeo_searchRoads(GeoResult *results, int capacity, const char *key);
int engeo_countRoads(GeoResult *results, int capacity, const char *key);
int engeo_searchRoadNames(GeoResult *results, int capacity, const char *key);
int engeo_searchIntersections(GeoResult *results, int capacity, const GeoResult *road, const char *key);
int engeo_searchHouseNumbers(GeoResult *results, int capacity, const GeoResult *road, const char *key);

// Ordering (the comparator of every search) and qualification.
int engeo_compareNumberNames(const char *a, const char *b);
int engeo_compareNames(const char *a, const char *b);
void engeo_qualifyDuplicates(GeoResult *results, int count);

// Locations, addresses and descriptions.
int engeo_getResultAddress(GeoAddress *out, const GeoResult *result);
int engeo_getRoadLocation(NamedLocation *out, const GeoResult *road);
int engeo_getRoadLocationExtent(NamedLocation *out, const GeoResult *road, int32_t *scaleOut);
int engeo_getPlaceLocation(NamedLocation *out, const GeoResult *place);
int engeo_getHouseNumberPosition(NamedLocation *out, const GeoResult *address);
// 1 when the road map drives on the left (bit 0 of its global flags), else 0.
int engeo_drivingSide(MapHandle map);
int engeo_findNearestRoad(RoadLocation *out, const NamedLocation *where, uint8_t maxClass, uint8_t level);
int engeo_getRoadNamesAt(NamedLocation *out, const WorldPoint *position, int16_t direction, const char *name,
                         uint8_t maxClass);
int engeo_getRoadNamesAtDisplayedLevel(NamedLocation *out, const WorldPoint *position, int16_t direction,
                                       const char *name);
int engeo_describePosition(RoadInfo *out, const NamedLocation *where);

// Benchmarks: what the geocoder has read since the program started.
struct GeoStats {
    uint64_t namesDecoded;
};
void engeo_getStats(GeoStats *stats);

// Measuring a segment against a point (the nearest-road metric), exposed for the tests.
struct GeoSegmentDistance {
    int32_t distance;                    // metres; 0x10000000 when no piece counted
    int32_t x, y;                        // nearest point, world units
    uint32_t position;                   // 0..256 along the segment
    uint32_t lengthToPoint, totalLength; // metres
    int32_t side;
    int32_t direction; // heading of travel at the point, -1 when undecided
    int decided;       // a travel direction was decided
    int forward;       // decided direction is the digitised one
};
int engeo_measureSegmentDistance(GeoSegmentDistance *out, uint32_t segment, const WorldPoint *point, int heading);

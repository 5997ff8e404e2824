// POI searches: the search context and its map bitsets, name ranges in the POI maps' tables,
// the bounded result list, the searches around the centre and of types and categories, and the
// readers of results: locations, addresses, details, the POI near a point, settlement centring.
//
// Names are in the map's text code. One search at a time: all state is module-global.
#pragma once

#include "engine/general/gerect.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enpoi.h"
#include "engine/routing/rtlocation.h"

#include <cstdint>

constexpr uint32_t POI_MAX_AREA_SIDE = 65535; // metres
constexpr int POI_CONTENT_TEXT = 1024;

enum PoiResultKind : uint8_t {
    POI_RESULT_BY_NAME = 0,
    POI_RESULT_NEARBY = 1,
    POI_RESULT_NAME_ONLY = 2,
    POI_RESULT_SETTLEMENT = 3,
    POI_RESULT_SETTLEMENT_NAME = 4,
    POI_RESULT_COUNTRY = 5,
    POI_RESULT_REGION = 6,
    POI_RESULT_POSTAL_CODE = 7,
    POI_RESULT_PLACE = 9,
    POI_RESULT_TYPE = 11,
    POI_RESULT_CATEGORY = 12,
};

struct PoiResult {
    char name[GEO_NAME_SIZE];
    uint32_t distance; // kind 1: metres in a returned list
    MapHandle map;
    uint32_t address; // kind 1: the record
    uint32_t nameKey;
    uint32_t parentKey;
    uint8_t typePlusOne;
    uint16_t generation;
    uint16_t hierarchy[GEO_LEVELS];
    uint16_t postalCodeIndex;
    uint16_t comparedLevel;
    uint8_t levelUsed[8];
    uint16_t sharing[GEO_LEVELS];
    uint16_t qualifierPlace;
    int8_t qualifierLevel;
    uint8_t outsideContext;
    uint32_t duplicateCount;
    uint8_t kind;
    char text[75];
};

struct PoiAddress {
    uint32_t distance;
    char mapName[GEO_NAME_SIZE];
    char place[GEO_LEVELS][GEO_NAME_SIZE];
    char postalCode[GEO_NAME_SIZE];
    char name[GEO_NAME_SIZE];
};

struct PoiHit {
    uint32_t address;
    int32_t x, y;
    uint8_t level;
};

struct PoiDetails {
    WorldPoint position;
    WorldPoint points[16];
    uint8_t pointCount;
    char name[GEO_NAME_SIZE];
    char name2[GEO_NAME_SIZE];
    char mapName[GEO_NAME_SIZE];
    char place[GEO_LEVELS][GEO_NAME_SIZE];
    char postalCode[GEO_NAME_SIZE];
    char typeName[GEO_NAME_SIZE];
    char categoryName[GEO_NAME_SIZE];
    char iconName[GEO_NAME_SIZE];
    uint8_t flag20;
    uint8_t flag10;
    uint8_t categoryCode;
};

struct PoiTypeSelection {
    char name[GEO_NAME_SIZE];
    uint32_t categoryCode;
};

// What the POI layer asks of the map display, installed by the display at its start. Until
// then: nothing drawn, every type shown, detail level 0, view centre (0, 0).
struct PoiDisplayServices {
    int (*shownPoiCount)();
    void (*shownPoi)(WorldPoint *position, uint32_t *address, int index);
    int (*selectTypeFilterMap)(MapHandle map); // how many of the map's types are shown
    int (*isTypeShown)(int type);
    int (*poiDetailLevel)(); // for the current scale and detail setting, 0..3
    void (*getCentre)(int32_t *x, int32_t *y);
};
void enpigeo_setDisplayServices(const PoiDisplayServices *services);

// Context.
void enpigeo_setSearchContext(const PoiSearchContext *context);
void enpigeo_getSearchContext(PoiSearchContext *out);
int enpigeo_clearSearchContext();
enum PoiMapSet : uint8_t {
    POI_SET_AREA,
    POI_SET_COUNTRY,
    POI_SET_REGION,
    POI_SET_CITY,
    POI_SET_PLACE,
    POI_SET_LEVEL0,
    POI_SETS
};
int enpigeo_isMapInSet(int set, int mapIndex);
// The search rectangle of the context and the squared distance of a point from its centre, in
// square metres (0xFFFFFFFF when it does not fit).
Rect enpigeo_getSearchRect();
uint32_t enpigeo_squaredDistance(int32_t x, int32_t y);

enum PoiNameTable : uint8_t { POI_TABLE_NAMES, POI_TABLE_SETTLEMENTS, POI_TABLE_PLACES, POI_TABLE_POSTAL_CODES };
// The inclusive range of entries of a table that `key` selects (prefix or whole by
// `prefixMatch`; an empty key selects all); 0 when it is empty.
int enpigeo_findNameRange(int *first, int *last, MapHandle map, PoiNameTable table, const char *key, int prefixMatch);

// Marks the map's types that pass the context's type filter; the number marked.
int enpigeo_selectTypes(MapHandle map, const char *typeName, uint8_t categoryCode);

// Searches: the number of results written, at most the capacity.
int enpigeo_doPoiSearch(PoiResult *results, int capacity, const char *prefix, int namesOnly, int stopWhenFull);
int enpigeo_searchPois(PoiResult *results, int capacity, const char *prefix);
int enpigeo_countPois(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPoiNames(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchSettlements(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchSettlementNames(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchCountries(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchRegions(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchAreas(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPlaces(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPostalCodes(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPoisNearby(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPoiTypes(PoiResult *results, int capacity, const char *prefix);
int enpigeo_searchPoiCategories(PoiResult *results, int capacity, const char *prefix);
int enpigeo_getPoiTypeSelection(PoiTypeSelection *out, const PoiResult *result);

// Result readers.
int enpigeo_getResultAddress(PoiAddress *out, const PoiResult *result);
int enpigeo_getPoiLocation(NamedLocation *out, const PoiResult *result);
int enpigeo_getSettlementLocation(NamedLocation *out, const PoiResult *result);
int enpigeo_findPoiRecord(PoiHit *out, const NamedLocation *query, int minimumRank, int shownTypesOnly);
int enpigeo_findDisplayedPoiAt(NamedLocation *out, const WorldPoint *position, const char *prefix);
int enpigeo_getPoiDetails(PoiDetails *out, char *content, int contentSize, const NamedLocation *query);
int enpigeo_getPoiTypeIcon(char *out, const PoiResult *result);
int enpigeo_centreOnSettlement(Rect *rect, const char *name);

void enpigeo_reset();

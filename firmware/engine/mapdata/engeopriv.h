// State and helpers the geocoder's files share: the context, the map masks, the working bit
// sets of the map being searched, the name-range lookups and the running search.
#pragma once

#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"

#include <cstdint>

enum GeoMask : uint8_t { GEO_AREA, GEO_COUNTRY, GEO_REGION, GEO_CITY, GEO_PLACE, GEO_LEVEL0, GEO_MASKS };
enum GeoList : uint8_t { GEO_LIST_ROADS, GEO_LIST_PLACES, GEO_LIST_POSTAL };
// Name-range lookups: the name equal to the key, the names that begin with the key byte for
// byte, or the bound-adjusted range that holds every name beginning with it accent-blind (and
// may hold others between them: the lists are in exact order).
enum GeoLookup : uint8_t { GEO_EXACT, GEO_PREFIX, GEO_BOUND };
enum GeoFilter : uint8_t { GEO_FILTER_POSTAL, GEO_FILTER_PLACE, GEO_FILTER_CITY, GEO_FILTER_LEVEL0, GEO_FILTERS };

constexpr int GEO_MAX_ROAD_KEY = 512;

struct GeoRange {
    int32_t low, high;
    bool empty() const { return low < 0 || high < low; }
    bool holds(int32_t i) const { return !empty() && i >= low && i <= high; }
};

// One decoded place entry of the global place index.
struct GeoPlaceEntry {
    uint16_t levels[GEO_LEVELS];
    uint16_t postal;
    int32_t x, y;
    uint32_t size;
    uint8_t flags;
};

struct GeoState {
    GeoSearchContext context;
    uint8_t maps[GEO_MASKS][GEO_MASK_MAPS / 8];
    uint8_t entries[GEO_MASK_ENTRIES / 8];
    uint8_t scratchEntries[GEO_MASK_ENTRIES / 8];
    uint8_t supers[GEO_MASK_SUPERS / 8];
    uint8_t slots[GEO_MASK_SLOTS / 8];
    GeoRange filters[GEO_FILTERS];
    Rect area;
    uint8_t rangeLimit;
    uint8_t shortcutsOff; // tests: candidates a full array would turn away are made all the same
    char key[GEO_MAX_ROAD_KEY + 1];
    int keyLength;
    GeoResult *results; // the array the comparison reads
    int capacity;
    GeoResult preferred;
    int missingMatches; // the road walk's count (engeo_compareResults raises it)
};
extern GeoState g_geo;

inline bool geo_bit(const uint8_t *set, uint32_t i) { return (set[i >> 3] >> (i & 7)) & 1; }
inline void geo_setBit(uint8_t *set, uint32_t i) { set[i >> 3] = static_cast<uint8_t>(set[i >> 3] | (1u << (i & 7))); }
inline void geo_clearBit(uint8_t *set, uint32_t i)
{
    set[i >> 3] = static_cast<uint8_t>(set[i >> 3] & ~(1u << (i & 7)));
}

// A search's name reads go through one batch of held name stores (enroad.h), on its stack.
class GeoNameBatch {
  public:
    GeoNameBatch() { road_openBatch(&m_batch); }
    ~GeoNameBatch() { road_closeBatch(&m_batch); }
    GeoNameBatch(const GeoNameBatch &) = delete;
    GeoNameBatch &operator=(const GeoNameBatch &) = delete;

  private:
    RoadNameBatch m_batch;
};

// Maps.
int engeo_isEligible(MapHandle map);
int engeo_mapRect(Rect *out, MapHandle map);
void engeo_mapName(char *out, MapHandle map); // plain text of the global information
int engeo_placeEntryCount(MapHandle map);
int engeo_readPlaceEntry(GeoPlaceEntry *out, MapHandle map, int k); // place index locked or not
// The place index of a map read entry by entry while the caller holds it locked.
struct GeoPlaceIndex {
    const uint8_t *data;
    uint32_t count, stride;
};
int engeo_openPlaceIndex(GeoPlaceIndex *index, MapHandle map); // 0 when it is not locked
int engeo_placeEntryAt(GeoPlaceEntry *out, const GeoPlaceIndex &index, int k);
uint8_t *engeo_superSector(MapHandle map, int level, int position);
int engeo_superSectorCount(MapHandle map, int level);
uint8_t *engeo_sector(MapHandle map, int level, int position);
int engeo_listName(char *out, MapHandle map, GeoList list, int index);
// The geocoder's reads of names (counted for the benchmarks).
int engeo_roadName(char *out, MapHandle map, int index);
int engeo_placeName(char *out, MapHandle map, int index);
int engeo_postalName(char *out, MapHandle map, int index);
int engeo_listCount(MapHandle map, GeoList list);

// Name ranges: `low`/`high` lookups of a key in one list of one map.
GeoRange engeo_lookupRange(MapHandle map, GeoList list, const char *key, GeoLookup kind);
int32_t engeo_lookupLow(MapHandle map, GeoList list, const char *key, int keyLength, GeoLookup kind);
int32_t engeo_lookupHigh(MapHandle map, GeoList list, const char *key, int keyLength, GeoLookup kind);
// The last index whose name sorts before `name` in byte order (or equals it, with `equalToo`);
// -1 for none.
int32_t engeo_lastUpTo(MapHandle map, GeoList list, const char *name, bool equalToo);
// The same over any sorted list reached by a reader (tests and the property check use it).
using GeoNameReader = int (*)(char *out, int index, void *context);
GeoRange engeo_lookupRangeIn(GeoNameReader read, void *context, int count, const char *key, int keyLength,
                             GeoLookup kind);

// The name positions of a segment found by its address (direct decode) and its sector.
int engeo_segmentNamePositions(int32_t *name1, int32_t *name2, uint8_t **sector, uint32_t address);

// Whether place index `index` of `map` passes a context filter naming `filter`: it is the name
// (prefixMatch 0), or it begins with it accent-blind; `range` is the filter's range from
// engeo_computeFilterRanges, which holds every such index.
bool engeo_filterHolds(const GeoRange &range, MapHandle map, GeoList list, const char *filter, int32_t index);

// Place-entry and sector masks of the map being searched.
void engeo_fillEntries(MapHandle map);
int engeo_filterEntriesByName(uint8_t *mask, int count, MapHandle map, const char *name, int first, int last);
int engeo_keepEntriesInArea(uint8_t *mask, int count, MapHandle map, const Rect *square);
int engeo_markSuperSectorsInArea(MapHandle map, const Rect *square);
int engeo_markSuperSectorsOfEntries(MapHandle map);
int engeo_markSectorSlots(uint8_t *superSector);
void engeo_resetFilterRanges();
void engeo_computeFilterRanges(MapHandle map);
void engeo_markOutsideContext(GeoResult *result);
bool engeo_entryHolds(const GeoPlaceEntry &entry, int index, int first, int last);
int engeo_levelFirst(int level); // first and last level of a level's group
int engeo_levelLast(int level);
uint8_t engeo_typeOfLevel(int level);
bool engeo_isPlaceType(uint8_t type); // 6..8

// The running search.
int engeo_setRunningKey(const char *key, int maxLength);
void engeo_beginCollect(GeoResult *results, int capacity);
int engeo_compareResults(const void *candidate, int32_t index);
int engeo_compareCandidates(const GeoResult *candidate, GeoResult *held);
// Whether a road name matches the running key of a road search: the name, or any word of it
// as it is shown, begins with the key or with the key's abbreviations written out.
int engeo_roadNameMatches(const char *name);
// The results' key matches are the running search's: a search clears them when it ends.
void engeo_forgetKeyMatches(GeoResult *results, int count);
int engeo_finishSearch(GeoResult *results, int capacity, int seen, uint8_t preferredType, uint8_t alternativeType);
int engeo_insertPreferred(GeoResult *results, int count, int capacity, uint8_t type);
void engeo_movePreferredFirst(GeoResult *results, int count);
void engeo_copyName(char *out, const char *in);
// Appends ", " and the text when the name has room (under 69 characters), cut at 71.
void engeo_appendQualifier(char *name, const char *text);
void engeo_cutAt(char *name, char c, int nth);

// Road segments, shared by the address and nearest-road searches.
struct RoadSegment;
struct WorldPoint;
int engeo_segmentPolyline(WorldPoint *points, uint8_t *sector, const RoadSegment &s);
int engeo_segmentPlaceEntry(uint8_t *sector, const RoadSegment &s);
// Narrows [low, high] to the house numbers of one side that the query range meets.
int engeo_clampHouseRange(int32_t *low, int32_t *high, int32_t first, int32_t last, int mixed, int32_t queryLow,
                          int32_t queryHigh);

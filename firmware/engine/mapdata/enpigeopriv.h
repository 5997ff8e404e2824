// State and helpers shared by the POI searches (enpigeo.cpp) and the readers of their results
// (enpigeoloc.cpp). Not for other modules.
#pragma once

#include "engine/general/gebsrch.h"
#include "engine/mapdata/enpigeo.h"

constexpr int POI_MAX_TYPES = 65536;  // type numbers are 16-bit
constexpr int POI_MAX_PLACES = 65536; // place entries are reached through 16-bit numbers

struct PoiGeoState {
    PoiSearchContext context;
    Rect rect;
    uint8_t sets[POI_SETS][ENGLOBAL_POI_MAPS];
    uint8_t typeMarks[POI_MAX_TYPES];
    uint8_t placeMarks[POI_MAX_PLACES];
    int placeCount;
    uint32_t limit;  // the nearby search's squared distance limit
    PoiResult *list; // the array a collection fills
    int capacity;
    bool full;                             // the array was full when the producer was last asked
    void (*narrow)(const PoiResult *last); // the running search's narrowing, or null
    uint32_t fullInsertions;
    uint32_t candidate, mergedCandidate; // serials: a candidate merges into one held result once
    const PoiDisplayServices *display;
};
extern PoiGeoState g_poi;

const PoiDisplayServices *enpigeo_display();
bool enpigeo_typeMarked(int type);
bool enpigeo_hasCategory(MapHandle map, uint8_t code);
bool enpigeo_typeFilterActive();
bool enpigeo_applyTypeFilter(MapHandle map);
enum PoiPlaceFilter {
    POI_FILTER_COUNTRY = 1,
    POI_FILTER_REGION = 2,
    POI_FILTER_POSTAL = 4,
    POI_FILTER_CITY = 8,
    POI_FILTER_PLACE = 16,
    POI_FILTER_LEVEL0 = 32,
    POI_FILTER_ALL = 63
};
bool enpigeo_selectPlaces(MapHandle map, int cityLo, int filters);
bool enpigeo_rectsOverlap(const Rect &a, const Rect &b);
bool enpigeo_superHasMarkedType(MapHandle map, uint8_t *super);
// The collection's comparison of name-like results (merges equal ones) and their final order.
int enpigeo_compareNameLike(const void *key, int32_t index);
void enpigeo_finalOrder(PoiResult *results, int n);
// Collects a producer's candidates into the array in final order; how many it holds. While the
// array is full, `narrow` is told the last held result on the first and every tenth insertion.
int enpigeo_collectNameLike(PoiResult *results, int capacity, GeBsrchProducer producer,
                            void (*narrow)(const PoiResult *last) = nullptr);
// Lowers *last (an end of a range of `table`) so that the range keeps only names that can still
// enter a full array ending with `lastHeld`; false when nothing can be cut.
bool enpigeo_narrowNameEnd(int *last, MapHandle map, PoiNameTable table, const PoiResult *lastHeld);
bool enpigeo_placeSelected(int entry);
bool enpigeo_refRange(int *first, int *last, MapHandle map, uint8_t *super, int array, int nameFirst, int nameLast);
int enpigeo_compareNames(const PoiResult *a, const PoiResult *b);

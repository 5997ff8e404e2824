// State and helpers shared by the POI searches (enpigeo.cpp) and the readers of their results
// (enpigeoloc.cpp). Not for other modules.
#pragma once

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
    uint32_t candidate, mergedCandidate; // serials: a candidate merges into one held result once
    const PoiDisplayServices *display;
};
extern PoiGeoState g_poi;

const PoiDisplayServices *enpigeo_display();
bool enpigeo_typeMarked(int type);
bool enpigeo_hasCategory(MapHandle map, uint8_t code);
bool enpigeo_typeFilterActive();
bool enpigeo_applyTypeFilter(MapHandle map);
bool enpigeo_selectPlaces(MapHandle map, int cityLo);
bool enpigeo_placeSelected(int entry);
bool enpigeo_refRange(int *first, int *last, MapHandle map, uint8_t *super, int array, int nameFirst, int nameLast);
int enpigeo_compareNames(const PoiResult *a, const PoiResult *b);

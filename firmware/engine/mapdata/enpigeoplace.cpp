// Place searches of the POI maps: countries, regions, areas, places and postal codes from the
// global place index, one candidate per level (or postal code) of each selected entry whose
// name lies in the prefix's range.
#include "engine/general/gebsrch.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpigeopriv.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

namespace {

struct PlaceSearch {
    int set;     // map bitset
    int filters; // place filter before
    int high, low;
    bool postal; // one candidate per entry: its postal code
};

struct PlaceWalk {
    const PlaceSearch *search = nullptr;
    int map = -1;
    MapHandle handle = nullptr;
    int entry = 0, entries = 0, level = -1;
    uint16_t current[GEO_LEVELS] = {}, previous[GEO_LEVELS] = {};
    bool hasPrevious = false;
    bool differs = false; // a level of this entry differed from the entry before: stop comparing
    int names[2] = {0, -1};
    uint16_t lastPostal = 0; // the postal code yielded last, and the places of its entry
    uint16_t lastPlaces[GEO_LEVELS] = {};
    const char *prefix = "";
};
PlaceWalk s_walk;

int groupLow(int level) { return level < 5 ? 0 : level; }
int groupHigh(int level) { return level < 5 ? 4 : level; }
uint8_t kindOf(int level)
{
    return level < 5 ? POI_RESULT_PLACE : (level == 5 ? POI_RESULT_REGION : POI_RESULT_COUNTRY);
}
uint32_t packed(uint16_t index, int level)
{
    return index | static_cast<uint32_t>(groupLow(level)) << 16 | static_cast<uint32_t>(groupHigh(level)) << 24;
}

bool nextEntry(PlaceWalk &w)
{
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    while (w.entry < w.entries) {
        int e = w.entry++;
        if (!enpigeo_placeSelected(e)) continue;
        if (w.level >= 0) { // the entry before becomes the one compared with
            std::memcpy(w.previous, w.current, sizeof w.current);
            w.hasPrevious = true;
        }
        enpoi_getGlobalPlaceIndex(raw, w.handle, e);
        for (int l = 0; l < GEO_LEVELS; ++l) w.current[l] = gebytes_readU16(raw + 2 * l);
        w.level = w.search->high;
        w.differs = false;
        return true;
    }
    return false;
}

bool candidate(PlaceWalk &w, int level, PoiResult *out)
{
    uint16_t index = w.current[level];
    // Levels equal to the entry before are passed over until the first that differs.
    if (w.hasPrevious && !w.differs) {
        if (index == w.previous[level]) return false;
        w.differs = true;
    }
    if (index == 0 || index < w.names[0] || index > w.names[1]) return false;
    std::memset(out, 0, sizeof *out);
    if (enpoi_getPlaceName(out->name, w.handle, index) == 0) return false;
    out->map = w.handle;
    out->kind = kindOf(level);
    out->nameKey = packed(index, level);
    out->qualifierLevel = -1;
    if (level == 6) return true;
    char own[GEO_NAME_SIZE], other[GEO_NAME_SIZE];
    std::memcpy(own, out->name, GEO_NAME_SIZE);
    for (int l = groupHigh(level) + 1; l < GEO_LEVELS; ++l) {
        if (w.current[l] == 0 || enpoi_getPlaceName(other, w.handle, w.current[l]) == 0) continue;
        if (std::strncmp(other, own, GEO_NAME_SIZE) == 0) continue;
        out->parentKey = packed(w.current[l], l);
        break;
    }
    int slot = enfrmgeo_getLevelSlot(level);
    for (int l = slot < 0 ? 0 : slot; l < GEO_LEVELS; ++l)
        if (l >= level || w.current[l] != index) out->hierarchy[l] = w.current[l];
    if (out->kind == POI_RESULT_PLACE && g_poi.context.postalCode[0]) {
        uint8_t raw[FMT_POI_PLACE_ENTRY];
        enpoi_getGlobalPlaceIndex(raw, w.handle, w.entry - 1);
        out->postalCodeIndex = gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL);
    }
    return true;
}

// The first enclosing place of levels `from`..6 whose name differs from the result's own.
void postalParent(const PlaceWalk &w, int from, PoiResult *out)
{
    char text[GEO_NAME_SIZE];
    out->parentKey = 0;
    for (int l = from; l < GEO_LEVELS && out->parentKey == 0; ++l)
        if (w.current[l] != 0 && enpoi_getPlaceName(text, w.handle, w.current[l]) > 0 &&
            std::strncmp(text, out->name, GEO_NAME_SIZE) != 0)
            out->parentKey = packed(w.current[l], l);
}

// Whether the held result's place of level l is the entry's: by index within one map, by name
// across maps (no place on both sides agrees too).
bool samePlace(const PlaceWalk &w, const PoiResult &held, int l)
{
    uint16_t mine = w.current[l], theirs = held.hierarchy[l];
    if (mine == 0 || theirs == 0 || held.map == w.handle) return mine == theirs;
    char a[GEO_NAME_SIZE], b[GEO_NAME_SIZE];
    if (enpoi_getPlaceName(a, w.handle, mine) == 0 || enpoi_getPlaceName(b, held.map, theirs) == 0) return false;
    return std::strncmp(a, b, GEO_NAME_SIZE) == 0;
}

// A postal code already held takes the entry in: it keeps only the places both agree on from
// the country down, so a code spread over several towns is not qualified by one of them.
void foldPostal(const PlaceWalk &w, PoiResult &held, uint16_t postal)
{
    int from = GEO_LEVELS;
    while (from > 0 && samePlace(w, held, from - 1)) --from;
    held.map = w.handle;
    held.nameKey = postal | 7u << 16 | 7u << 24;
    held.postalCodeIndex = postal;
    held.comparedLevel = static_cast<uint16_t>(from);
    for (int l = 0; l < GEO_LEVELS; ++l) held.hierarchy[l] = l >= from ? w.current[l] : 0;
    postalParent(w, from, &held);
    held.duplicateCount++;
}

// The entry's postal code when it lies in the range and is not the one yielded last from the
// same places; a code the array already holds is folded into that result and yields nothing.
bool postalCandidate(PlaceWalk &w, PoiResult *out, int held)
{
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    enpoi_getGlobalPlaceIndex(raw, w.handle, w.entry - 1);
    uint16_t postal = gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL);
    if (postal == 0 || postal < w.names[0] || postal > w.names[1]) return false;
    // The next entry of the same code in the same places would change nothing; in other places
    // it must still be folded in.
    if (postal == w.lastPostal && std::memcmp(w.lastPlaces, w.current, sizeof w.current) == 0) return false;
    std::memset(out, 0, sizeof *out);
    if (enpoi_getPostalCode(out->name, w.handle, postal) == 0) return false;
    w.lastPostal = postal;
    std::memcpy(w.lastPlaces, w.current, sizeof w.current);
    for (int i = 0; i < held; ++i) {
        PoiResult &r = g_poi.list[i];
        if (r.kind == POI_RESULT_POSTAL_CODE && std::strncmp(r.name, out->name, GEO_NAME_SIZE) == 0) {
            foldPostal(w, r, postal);
            out->name[0] = '\0';
            return true;
        }
    }
    out->map = w.handle;
    out->kind = POI_RESULT_POSTAL_CODE;
    out->nameKey = postal | 7u << 16 | 7u << 24;
    out->postalCodeIndex = postal;
    out->qualifierLevel = -1;
    for (int l = 0; l < GEO_LEVELS; ++l) out->hierarchy[l] = w.current[l];
    postalParent(w, 0, out);
    return true;
}

bool nextMap(PlaceWalk &w)
{
    w.handle = nullptr;
    while (++w.map < englobal_getPoiMapCount()) {
        MapHandle map = englobal_getPoiMaps()[w.map];
        if (!g_poi.sets[w.search->set][w.map] || enpoi_getMapEncoding(map) != la_getTransformMode()) continue;
        PoiNameTable table = w.search->postal ? POI_TABLE_POSTAL_CODES : POI_TABLE_PLACES;
        if (!enpigeo_findNameRange(&w.names[0], &w.names[1], map, table, w.prefix, 1)) continue;
        if (g_poi.full) enpigeo_narrowNameEnd(&w.names[1], map, table, &g_poi.list[g_poi.capacity - 1]);
        if (w.names[1] < w.names[0]) continue;
        if (!enpigeo_selectPlaces(map, 0, w.search->filters)) continue;
        w.handle = map;
        w.entry = 0;
        w.entries = g_poi.placeCount;
        w.level = -1;
        w.hasPrevious = false;
        w.lastPostal = 0;
        return true;
    }
    return false;
}

// A full array took another result: names after its last can no longer enter.
void narrowWalk(const PoiResult *last)
{
    PlaceWalk &w = s_walk;
    if (w.handle == nullptr) return;
    enpigeo_narrowNameEnd(&w.names[1], w.handle, w.search->postal ? POI_TABLE_POSTAL_CODES : POI_TABLE_PLACES, last);
}

int producePlace(void *scratch, void *, int32_t held, int32_t *, int32_t)
{
    ++g_poi.candidate;
    g_poi.full = held >= g_poi.capacity;
    PlaceWalk &w = s_walk;
    PoiResult *out = static_cast<PoiResult *>(scratch);
    for (;;) {
        if (w.search->postal && w.handle != nullptr && w.level >= 0) {
            w.level = -1; // one candidate per entry
            if (postalCandidate(w, out, held)) return 1;
        }
        while (!w.search->postal && w.handle != nullptr && w.level >= w.search->low) {
            int level = w.level--;
            if (candidate(w, level, out)) return 1;
        }
        if (w.handle != nullptr && nextEntry(w)) continue;
        if (!nextMap(w)) return 0;
    }
}

int placeSearch(PoiResult *results, int capacity, const char *prefix, const PlaceSearch &search)
{
    if (capacity <= 0) return 0;
    s_walk = PlaceWalk{};
    s_walk.search = &search;
    s_walk.prefix = prefix != nullptr ? prefix : "";
    return enpigeo_collectNameLike(results, capacity, producePlace, narrowWalk);
}

const PlaceSearch kCountries = {POI_SET_AREA, 0, 6, 6, false};
const PlaceSearch kRegions = {POI_SET_COUNTRY, POI_FILTER_COUNTRY, 5, 5, false};
const PlaceSearch kAreas = {POI_SET_COUNTRY, POI_FILTER_COUNTRY, 5, 0, false};
const PlaceSearch kPlaces = {POI_SET_REGION, POI_FILTER_COUNTRY | POI_FILTER_REGION | POI_FILTER_POSTAL, 4, 0, false};
const PlaceSearch kPostalCodes = {POI_SET_REGION, POI_FILTER_COUNTRY | POI_FILTER_REGION, 0, 0, true};

} // namespace

int enpigeo_searchCountries(PoiResult *results, int capacity, const char *prefix)
{
    return placeSearch(results, capacity, prefix, kCountries);
}
int enpigeo_searchRegions(PoiResult *results, int capacity, const char *prefix)
{
    return placeSearch(results, capacity, prefix, kRegions);
}
int enpigeo_searchAreas(PoiResult *results, int capacity, const char *prefix)
{
    return placeSearch(results, capacity, prefix, kAreas);
}
int enpigeo_searchPlaces(PoiResult *results, int capacity, const char *prefix)
{
    return placeSearch(results, capacity, prefix, kPlaces);
}
int enpigeo_searchPostalCodes(PoiResult *results, int capacity, const char *prefix)
{
    return placeSearch(results, capacity, prefix, kPostalCodes);
}

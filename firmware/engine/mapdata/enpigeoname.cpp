// POI and settlement searches by name: the walk over the maps, super sectors and name (or type)
// references that yields one candidate per name reference, with its place hierarchy and outside
// mark, for the POI, count, names-only and settlement searches.
#include "engine/general/gebsrch.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpigeopriv.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

namespace {

constexpr uint8_t kUserCategory = 18; // user POIs: searched in every map, whatever the places

// The position of one search, kept between producer calls: a map, a super sector in it and an item
// in that. A null handle means no map is open and a null super means no super sector is open.
struct NameWalk {
    int map = -1;
    MapHandle handle = nullptr;
    int level = 0, superIndex = 0, superCount = 0;
    uint8_t *super = nullptr;
    // Both pairs are inclusive; 0 and -1 stand for an empty range, as last lies below first.
    int names[2] = {0, -1}, refs[2] = {0, -1};
    int item = 0, itemEnd = 0; // over C, or over D with the type filter
    bool byType = false;
    bool userMap = false;
    bool namesOnly = false;
    bool settlements = false; // arrays F and G and the settlement names instead of C and E
    bool superYielded = false, stopWhenFull = false, stop = false;
    // Ranges of the context's postal code, city, place and level-0 place in this map (first >
    // last when the map lacks the name); `named` says which the context names.
    int ranges[4][2] = {};
    bool named[4] = {};
    const char *prefix = "";
};
// The narrowing callback gets no walk argument, so the walk has to be shared state. Two searches
// cannot run interleaved, since nameSearch resets it.
NameWalk s_walk;

struct PlaceTest {
    PoiNameTable table;
    int lo, hi;
};
// Row k belongs to contextName(k) and to named[k] and ranges[k] of the walk, so the order must
// change in all of them together.
const PlaceTest kOutsideTests[4] = {
    {POI_TABLE_POSTAL_CODES, 7, 7}, {POI_TABLE_PLACES, 0, 4}, {POI_TABLE_PLACES, 0, 4}, {POI_TABLE_PLACES, 0, 0}};

const char *contextName(int k)
{
    const PoiSearchContext &c = g_poi.context;
    const char *names[4] = {c.postalCode, c.city, c.place, c.level0Place};
    return names[k];
}

// The count search must see the names a super sector holds past the array's end: they decide
// where it stops.
bool narrows(const NameWalk &w) { return !w.stopWhenFull; }

// A full array took another result: names after its last can no longer enter.
void narrowWalk(const PoiResult *last)
{
    // Shortens the range of the open map and then that of the open super sector, so the walk under
    // way profits too and not just the next map.
    NameWalk &w = s_walk;
    if (!narrows(w) || w.handle == nullptr) return;
    PoiNameTable table = w.settlements ? POI_TABLE_SETTLEMENTS : POI_TABLE_NAMES;
    if (!enpigeo_narrowNameEnd(&w.names[1], w.handle, table, last) || w.super == nullptr) return;
    // Starts as an empty range. If it stays so, refs[1] becomes -1 and itemEnd 0, which ends a
    // walk over C or F at once.
    int first = 0, end = -1;
    enpigeo_refRange(&first, &end, w.handle, w.super, w.settlements ? POI_ARRAY_F : POI_ARRAY_C, w.names[0],
                     w.names[1]);
    if (end < w.refs[1]) w.refs[1] = end;
    // Example: references 10 to 40 narrowed to 25 move itemEnd from 41 to 26. In a type walk
    // itemEnd counts entries of D, which must stay; nextCandidate checks refs[1] for each of them
    // instead.
    if (!w.byType && w.itemEnd > w.refs[1] + 1) w.itemEnd = w.refs[1] + 1;
}

// Tests area, marked types, places and name references in turn. Only when all pass does it set the
// item range, so the caller must drop the super sector on false.
bool superPasses(NameWalk &w)
{
    MapHandle map = w.handle;
    uint8_t *super = w.super;
    if (!g_poi.context.noArea && !enpigeo_rectsOverlap(enpoi_getSectorSquare(super), g_poi.rect)) return false;
    bool byType = !w.settlements && enpigeo_typeFilterActive();
    if (byType && !enpigeo_superHasMarkedType(map, super)) return false;
    // One selected place is enough here, so candidate must test the place of each reference again.
    // A user map passes on its first entry, but an empty array still fails.
    int places = w.settlements ? POI_ARRAY_G : POI_ARRAY_E, refs = w.settlements ? POI_ARRAY_F : POI_ARRAY_C;
    bool place = false;
    for (int i = 0; !place && i < enpoi_getArrayCount(map, super, places); ++i)
        place = w.userMap || enpigeo_placeSelected(enpoi_getArrayValue(map, super, places, i));
    if (!place || !enpigeo_refRange(&w.refs[0], &w.refs[1], map, super, refs, w.names[0], w.names[1])) return false;
    w.byType = byType;
    // References 5 to 8 give item 5 and itemEnd 9. With the type filter the whole of D is walked,
    // and the name range is applied entry by entry.
    w.item = w.byType ? 0 : w.refs[0];
    w.itemEnd = w.byType ? enpoi_getArrayCount(map, super, POI_ARRAY_D) : w.refs[1] + 1;
    return true;
}

// The candidate of name reference `ref` (of type `type`, -1 unknown), false when its place is
// not selected.
bool candidate(NameWalk &w, int ref, int type, PoiResult *out)
{
    MapHandle map = w.handle;
    // Goes from the reference to a place number local to the super sector, and from that to the
    // entry in the map's place index.
    int local =
        w.settlements ? enpoi_getSettlementRefPlace(map, w.super, ref) : enpoi_getNameRefPlace(map, w.super, ref);
    int entry = w.settlements ? enpoi_getSettlementPlaceEntry(map, w.super, local)
                              : enpoi_getNameRefPlaceEntry(map, w.super, local);
    if (entry < 0 || (!w.userMap && !enpigeo_placeSelected(entry))) return false;
    // Clears what the candidate before left in the scratch result; the fields not set below count
    // as absent when they are zero.
    std::memset(out, 0, sizeof *out);
    int name =
        w.settlements ? enpoi_getSectorSettlementIndex(map, w.super, ref) : enpoi_getNameRefIndex(map, w.super, ref);
    if (w.settlements) enpoi_getSettlementName(out->name, map, name);
    else enpoi_getPoiName(out->name, map, name);
    out->map = map;
    out->nameKey = static_cast<uint32_t>(name);
    out->qualifierLevel = -1;
    // Names-only results carry no hierarchy or postal code, so enpigeo_compareNames finds equal
    // names equal even when they come from different maps.
    if (w.namesOnly) {
        out->kind = w.settlements ? POI_RESULT_SETTLEMENT_NAME : POI_RESULT_NAME_ONLY;
        return true;
    }
    out->kind = w.settlements ? POI_RESULT_SETTLEMENT : POI_RESULT_BY_NAME;
    out->parentKey = static_cast<uint32_t>(entry);
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    enpoi_getGlobalPlaceIndex(raw, map, entry);
    for (int l = 0; l < GEO_LEVELS; ++l) out->hierarchy[l] = gebytes_readU16(raw + 2 * l);
    if (g_poi.context.postalCode[0]) out->postalCodeIndex = gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL);
    // Stored plus one so that the zero from the memset means unknown: type 4 is kept as 5.
    if (type >= 0) out->typePlusOne = static_cast<uint8_t>(type + 1);
    if (!g_poi.context.noArea && !w.settlements)
        for (int k = 0; k < 4; ++k) {
            // Each place the context names must be met, and one miss marks the result as outside.
            // With a city range of 40 to 42, an entry holding 41 at any of levels 0 to 4 meets it.
            // The empty range 1 to 0 is met by no index.
            if (!w.named[k]) continue;
            bool in = false;
            for (int l = kOutsideTests[k].lo; l <= kOutsideTests[k].hi && !in; ++l) {
                int index = gebytes_readU16(raw + 2 * l);
                in = index != 0 && index >= w.ranges[k][0] && index <= w.ranges[k][1];
            }
            if (!in) out->outsideContext = 1;
        }
    // Levels below the slot are cleared, so a slot of 2 empties levels 0 and 1. The outside test
    // reads the raw entry and is not affected.
    int slot = enfrmgeo_getLevelSlot(w.settlements ? 11 : 10);
    for (int l = 0; l < slot && l < GEO_LEVELS; ++l) out->hierarchy[l] = 0;
    return true;
}

// Opens the next map that passes every filter. The handle is set last, so a rejected map is never
// taken for an open one; after the last map it stays null and further calls return false again.
bool nextMap(NameWalk &w)
{
    const PoiSearchContext &c = g_poi.context;
    w.handle = nullptr;
    while (++w.map < englobal_getPoiMapCount()) {
        MapHandle map = englobal_getPoiMaps()[w.map];
        w.level = enpoi_getLowestLevel(map);
        if (w.level < 0 || enpoi_getMapEncoding(map) != la_getTransformMode()) continue;
        w.userMap = !w.settlements && enpigeo_hasCategory(map, kUserCategory);
        int set = c.noArea || w.settlements ? POI_SET_LEVEL0 : POI_SET_REGION;
        if (!g_poi.sets[set][w.map] && !w.userMap) continue;
        PoiNameTable table = w.settlements ? POI_TABLE_SETTLEMENTS : POI_TABLE_NAMES;
        if (!enpigeo_findNameRange(&w.names[0], &w.names[1], map, table, w.prefix, c.prefixMatch)) continue;
        // The last list element may be read only when the array is full. Narrowing before the type
        // and place filters spares their work for a map with no name left.
        if (narrows(w) && g_poi.full) enpigeo_narrowNameEnd(&w.names[1], map, table, &g_poi.list[g_poi.capacity - 1]);
        if (w.names[1] < w.names[0]) continue;
        if (!w.settlements && !enpigeo_applyTypeFilter(map)) continue;
        int filters = POI_FILTER_COUNTRY | POI_FILTER_REGION;
        if (c.noArea || w.settlements) filters = POI_FILTER_ALL;
        // enpigeo_placeSelected takes only an entry and no map, so a user map, for which no
        // selection is made here, must not be tested with it; superPasses and candidate both skip
        // it.
        if (!w.userMap && !enpigeo_selectPlaces(map, w.settlements ? 4 : 0, filters)) continue;
        for (int k = 0; k < 4; ++k) {
            w.named[k] = contextName(k)[0] != '\0';
            // Set to an empty range first, so that a name the map lacks matches nothing.
            w.ranges[k][0] = 1;
            w.ranges[k][1] = 0;
            if (w.named[k])
                enpigeo_findNameRange(&w.ranges[k][0], &w.ranges[k][1], map, kOutsideTests[k].table, contextName(k),
                                      c.prefixMatch);
        }
        w.superIndex = 0;
        w.superCount = enpoi_getSuperSectorCount(map, w.level);
        w.handle = map;
        return true;
    }
    return false;
}

// Resumes where the last call stopped: first the items left in the open super sector, then the
// next passing super sector, then the next map.
bool nextCandidate(NameWalk &w, PoiResult *out)
{
    for (;;) {
        while (w.super != nullptr && w.item < w.itemEnd) {
            int i = w.item++;
            if (!w.byType) {
                if (candidate(w, i, -1, out)) return w.superYielded = true;
                continue;
            }
            // One word holds both parts: the type in the masked low bits, the name reference in
            // the bits from the shift upwards.
            uint32_t ref = 0;
            enpoi_getTypeRef(&ref, w.handle, w.super, i);
            int type = static_cast<int>(ref & FMT_TYPEREF_TYPE_MASK),
                c = static_cast<int>(ref >> FMT_TYPEREF_NAME_SHIFT);
            if (!enpigeo_typeMarked(type) || c < w.refs[0] || c > w.refs[1]) continue;
            if (candidate(w, c, type, out)) return w.superYielded = true;
        }
        // The count search ends once a super sector left the array full.
        if (w.super != nullptr && w.stopWhenFull && w.superYielded && g_poi.full) return false;
        // Reached when no super sector is open or the open one is used up. superYielded is reset
        // for each new one, so the count search looks at the current super sector alone.
        w.super = nullptr;
        while (w.handle != nullptr && w.super == nullptr && w.superIndex < w.superCount) {
            w.super = enpoi_getSuperSector(w.handle, w.level, w.superIndex++);
            w.superYielded = false;
            if (w.super != nullptr && !superPasses(w)) w.super = nullptr;
        }
        if (w.super != nullptr) continue;
        if (!nextMap(w)) return false;
    }
}

int produceName(void *scratch, void *, int32_t held, int32_t *, int32_t)
{
    // The fullness must be fresh before the walk goes on, because nextMap and nextCandidate both
    // decide by it.
    ++g_poi.candidate;
    g_poi.full = held >= g_poi.capacity;
    return nextCandidate(s_walk, static_cast<PoiResult *>(scratch)) ? 1 : 0;
}

} // namespace

static int nameSearch(PoiResult *results, int capacity, const char *prefix, bool settlements, int namesOnly,
                      int stopWhenFull)
{
    // Without this test a zero capacity would count as full at once, and the walk would read the
    // element before the list.
    if (capacity <= 0) return 0;
    s_walk = NameWalk{};
    s_walk.settlements = settlements;
    // Only the pointer is kept, so the caller's text must last until the search returns. Null is
    // searched as an empty prefix.
    s_walk.prefix = prefix != nullptr ? prefix : "";
    s_walk.namesOnly = namesOnly != 0;
    s_walk.stopWhenFull = stopWhenFull != 0;
    return enpigeo_collectNameLike(results, capacity, produceName, narrowWalk);
}

int enpigeo_doPoiSearch(PoiResult *results, int capacity, const char *prefix, int namesOnly, int stopWhenFull)
{
    return nameSearch(results, capacity, prefix, false, namesOnly, stopWhenFull);
}

int enpigeo_searchSettlements(PoiResult *results, int capacity, const char *prefix)
{
    return nameSearch(results, capacity, prefix, true, 0, 0);
}
int enpigeo_searchSettlementNames(PoiResult *results, int capacity, const char *prefix)
{
    return nameSearch(results, capacity, prefix, true, 1, 0);
}

int enpigeo_searchPois(PoiResult *results, int capacity, const char *prefix)
{
    return enpigeo_doPoiSearch(results, capacity, prefix, 0, 0);
}
// Fills the results like a search and returns how many are held, so the count cannot exceed the
// capacity.
int enpigeo_countPois(PoiResult *results, int capacity, const char *prefix)
{
    return enpigeo_doPoiSearch(results, capacity, prefix, 0, 1);
}
int enpigeo_searchPoiNames(PoiResult *results, int capacity, const char *prefix)
{
    return enpigeo_doPoiSearch(results, capacity, prefix, 1, 0);
}

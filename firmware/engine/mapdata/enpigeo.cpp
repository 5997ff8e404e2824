// POI search context and searches: the map bitsets a context implies, name ranges, place and
// type filters, the nearby search with its bounded nearest-first list, type and category lists.
#include "engine/mapdata/enpigeo.h"

#include "engine/general/gebsrch.h"
#include "engine/general/gebytes.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enpigeopriv.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

#include <cstring>

// Holds one search context and answers POI searches from it over the loaded maps.
// enpigeo_setSearchContext has to come first: it copies the context, derives the search square and
// fills the nested map sets from which the searches pick their maps. A search is a resumable walk
// that hands one candidate per call to gebsrch_collectSorted, whose compare callbacks reach the
// held results through g_poi.list. The type and place marks are shared too and describe the map
// last selected, so a walk refills those it needs on entering a map, and two searches must not be
// interleaved.
PoiGeoState g_poi;

namespace {

int noShownPois() { return 0; }
void noShownPoi(WorldPoint *position, uint32_t *address, int)
{
    position->x = position->y = 0;
    *address = 0;
}
int allTypesShown(MapHandle) { return 1; }
int typeShown(int) { return 1; }
int detailLevelZero() { return 0; }
void centreZero(int32_t *x, int32_t *y) { *x = *y = 0; }
// Used while no display is registered, so callers can use the services without a null test: no POI
// is shown, yet types count as shown.
const PoiDisplayServices kNoDisplay = {noShownPois, noShownPoi, allTypesShown, typeShown, detailLevelZero, centreZero};

// A name of a table by index, in a 72-byte buffer.
int tableName(char *out, MapHandle map, PoiNameTable table, int index)
{
    // Postal codes are the default case here and in tableCount, so a new table needs its own case
    // in both.
    switch (table) {
    case POI_TABLE_NAMES: return enpoi_getPoiName(out, map, index);
    case POI_TABLE_SETTLEMENTS: return enpoi_getSettlementName(out, map, index);
    case POI_TABLE_PLACES: return enpoi_getPlaceName(out, map, index);
    default: return enpoi_getPostalCode(out, map, index);
    }
}
int tableCount(MapHandle map, PoiNameTable table)
{
    switch (table) {
    case POI_TABLE_NAMES: return enpoi_getNameCount(map);
    case POI_TABLE_SETTLEMENTS: return enpoi_getSettlementNameCount(map);
    case POI_TABLE_PLACES: return enpoi_getPlaceNameCount(map);
    default: return enpoi_getPostalCodeCount(map);
    }
}

// The first index whose name compares not below (or, with `after`, above) the key over n bytes.
int boundOf(MapHandle map, PoiNameTable table, const char *key, size_t n, bool after)
{
    // Binary search, so the table must be sorted in strncmp order. For Bar, Cafe, Cafeteria, Deli
    // and the key Cafe over 4 bytes, the plain bound is 1 and the bound with `after` is 3, which
    // gives the range 1 to 2. A result equal to the table count means that no such name exists.
    int lo = 0, hi = tableCount(map, table);
    char name[GEO_NAME_SIZE];
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        tableName(name, map, table, mid);
        int c = std::strncmp(name, key, n);
        if (c < 0 || (after && c == 0)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

Rect boundsOf(MapHandle map)
{
    const uint8_t *gi = enpoi_getGlobalInfo(map);
    return Rect{
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1)),
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2))};
}

// A map without usable bounds is in the area when a super sector of its lowest level is.
bool mapInArea(MapHandle map, const Rect &area)
{
    Rect b = boundsOf(map);
    // An edge of exactly 0 counts as not filled in, and so do edges in the wrong order.
    bool usable = b.left != 0 && b.bottom != 0 && b.right != 0 && b.top != 0 && b.left <= b.right && b.bottom <= b.top;
    if (usable) return enpigeo_rectsOverlap(b, area);
    // The slower way: the super sectors' own squares are tested, and one hit is enough. A map
    // without levels is outside.
    int level = enpoi_getLowestLevel(map), first = 0, last = -1;
    if (level < 0 || !enpoi_findSuperSectorRange(&first, &last, map, level, &area)) return false;
    for (int i = first; i <= last; ++i) {
        uint8_t *super = enpoi_getSuperSector(map, level, i);
        if (super != nullptr && enpigeo_rectsOverlap(enpoi_getSectorSquare(super), area)) return true;
    }
    return false;
}

// Some place entry of the map names a place of levels lo..hi in the key's range.
bool mapHasPlace(MapHandle map, const char *key, int lo, int hi)
{
    // An empty key sets no condition, so the map passes without a look at its tables.
    if (key[0] == '\0') return true;
    int first = 0, last = -1;
    if (!enpigeo_findNameRange(&first, &last, map, POI_TABLE_PLACES, key, g_poi.context.prefixMatch)) return false;
    uint8_t entry[FMT_POI_PLACE_ENTRY];
    for (int e = 0; e < enpoi_getPlaceIndexCount(map); ++e) {
        enpoi_getGlobalPlaceIndex(entry, map, e);
        for (int l = lo; l <= hi; ++l) {
            // An entry holds 16-bit name indexes by level, level l at byte 2 * l, so the country
            // of level 6 is at byte 12. Index 0 means that no place is named there and must not
            // match, although the range may begin at 0.
            int index = gebytes_readU16(entry + 2 * l);
            if (index != 0 && index >= first && index <= last) return true;
        }
    }
    return false;
}

void computeSets()
{
    const PoiSearchContext &c = g_poi.context;
    std::memset(g_poi.sets, 0, sizeof g_poi.sets);
    for (int i = 0; i < englobal_getPoiMapCount(); ++i) {
        MapHandle map = englobal_getPoiMaps()[i];
        // Maps in another encoding stay out of the sets from the country on, since their names
        // could not be compared with the keys. Without an area, the area set still takes them.
        bool encoding = enpoi_getMapEncoding(map) == la_getTransformMode();
        bool in = c.noArea ? true : encoding && mapInArea(map, g_poi.rect);
        g_poi.sets[POI_SET_AREA][i] = in;
        // Each set is a subset of the one before: a map that fails the region is not tested for
        // the city. The level-0 set at the end therefore meets all the conditions, and the
        // searches below need to ask for that one alone.
        bool country = in && encoding && mapHasPlace(map, c.country, 6, 6);
        bool region = country && mapHasPlace(map, c.region, 5, 5);
        bool city = region && mapHasPlace(map, c.city, 0, 4);
        bool place = city && mapHasPlace(map, c.place, 0, 4);
        g_poi.sets[POI_SET_COUNTRY][i] = country;
        g_poi.sets[POI_SET_REGION][i] = region;
        g_poi.sets[POI_SET_CITY][i] = city;
        g_poi.sets[POI_SET_PLACE][i] = place;
        g_poi.sets[POI_SET_LEVEL0][i] = place && mapHasPlace(map, c.level0Place, 0, 0);
    }
}

} // namespace

bool enpigeo_rectsOverlap(const Rect &a, const Rect &b)
{
    // Edges are inclusive: a rectangle that ends at x = 10 overlaps one that begins at x = 10.
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

void enpigeo_setDisplayServices(const PoiDisplayServices *services)
{
    // Only the pointer is kept, so the caller's table must live as long as it is registered. Null
    // returns to the empty display.
    g_poi.display = services != nullptr ? services : &kNoDisplay;
}

const PoiDisplayServices *enpigeo_display() { return g_poi.display != nullptr ? g_poi.display : &kNoDisplay; }

void enpigeo_setSearchContext(const PoiSearchContext *context)
{
    g_poi.context = *context;
    PoiSearchContext &c = g_poi.context;
    // Capped in the copy, before the square is derived, so that the square and the later distance
    // limit use the same side.
    if (c.areaSide > POI_MAX_AREA_SIDE) c.areaSide = POI_MAX_AREA_SIDE;
    // The names are used as C strings however the screens filled them.
    char *names[] = {c.country, c.region, c.postalCode, c.city, c.place, c.level0Place, c.typeName};
    for (char *name : names) name[GEO_NAME_SIZE - 1] = '\0';
    g_poi.rect = engeo_squareAroundPosition(c.centreX, c.centreY, static_cast<int32_t>(c.areaSide));
    enfrmgeo_selectCountryProfile(c.country, 0);
    // Comes last because it reads both the copied context and the square.
    computeSets();
}

void enpigeo_getSearchContext(PoiSearchContext *out) { *out = g_poi.context; }

int enpigeo_clearSearchContext()
{
    // With the sets emptied as well, the searches find no map to walk until a new context is set.
    std::memset(&g_poi.context, 0, sizeof g_poi.context);
    g_poi.rect = Rect{0, 0, 0, 0};
    std::memset(g_poi.sets, 0, sizeof g_poi.sets);
    enfrmgeo_selectCountryProfile("", 1);
    return 1;
}

int enpigeo_isMapInSet(int set, int mapIndex)
{
    // The index is checked against the loaded maps, so an unknown set or map reads as not in the
    // set.
    return set >= 0 && set < POI_SETS && mapIndex >= 0 && mapIndex < englobal_getPoiMapCount()
               ? g_poi.sets[set][mapIndex]
               : 0;
}

Rect enpigeo_getSearchRect() { return g_poi.rect; }

uint32_t enpigeo_squaredDistance(int32_t x, int32_t y)
{
    const PoiSearchContext &c = g_poi.context;
    // One band, that of the centre, scales x for the whole search; y has the same scale at every
    // latitude and uses band 0.
    int band = gelookup_latitudeBand(c.centreY);
    // 64-bit products: world units times 1/4096 metre per unit.
    int64_t dx = ((int64_t(x) - c.centreX) * gelookup_cosLatitude(band)) >> 12;
    int64_t dy = ((int64_t(y) - c.centreY) * gelookup_cosLatitude(0)) >> 12;
    // 65535 squared still fits 32 bits, 65536 squared does not. Such distances become the largest
    // value, which sorts last.
    if (dx <= -65536 || dx >= 65536 || dy <= -65536 || dy >= 65536) return 0xFFFFFFFFu; // beyond 32 bits squared
    uint64_t d = uint64_t(dx * dx) + uint64_t(dy * dy);
    // Two sides in range can still overflow together: 60000 and 60000 give 7200000000, which is
    // cut to 4294967295 instead of wrapping to a small, near-looking distance.
    return d > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

int enpigeo_findNameRange(int *first, int *last, MapHandle map, PoiNameTable table, const char *key, int prefixMatch)
{
    size_t n = std::strlen(key);
    if (n == 0) {
        *first = 0;
        *last = tableCount(map, table) - 1;
        // An empty key gives the whole table, and fails only when the table is empty.
        return *last >= 0;
    }
    // Comparing over the full name size includes the terminator, so the key Cafe no longer takes
    // Cafeteria.
    if (!prefixMatch) n = GEO_NAME_SIZE;
    *first = boundOf(map, table, key, n, false);
    *last = boundOf(map, table, key, n, true) - 1;
    // Without a match both bounds meet at the same index, which leaves last one below first.
    return *last >= *first && *first >= 0;
}

bool enpigeo_narrowNameEnd(int *last, MapHandle map, PoiNameTable table, const PoiResult *lastHeld)
{
    // An outside result sorts after every inside one: any inside name could still enter.
    if (lastHeld->outsideContext) return false;
    // Results compare without leading '#'; such names sort below every key that begins above
    // '#', so only those keys may cut the table.
    const char *key = lastHeld->name;
    while (*key == '#') ++key;
    // This also refuses an empty held name, whose first byte is the terminator.
    if (static_cast<uint8_t>(key[0]) <= '#') return false;
    // The last index whose name is not above the held one; a held #Metro is looked up as Metro.
    int end = boundOf(map, table, key, GEO_NAME_SIZE, true) - 1;
    // The end is only moved down, so repeated calls keep the tightest cut. True is returned even
    // if it did not move.
    if (end < *last) *last = end;
    return true;
}

int enpigeo_selectTypes(MapHandle map, const char *typeName, uint8_t categoryCode)
{
    // The marks of the previous map go first, as type numbers have a meaning only within their
    // map.
    std::memset(g_poi.typeMarks, 0, sizeof g_poi.typeMarks);
    size_t n = std::strlen(typeName);
    int marked = 0, count = enpoi_getTypeCount(map);
    char name[GEO_NAME_SIZE];
    for (int t = 0; t < count && t < POI_MAX_TYPES; ++t) {
        // Category 0 accepts any category. The test stands before the name lookup to save that for
        // types that fail it.
        if (categoryCode != 0 && enpoi_getTypeCategory(map, t) != categoryCode) continue;
        enpoi_getTypeName(name, map, t);
        // A prefix comparison whatever the context's prefixMatch says; an empty name marks each
        // type of the category.
        if (std::strncmp(name, typeName, n) != 0) continue;
        g_poi.typeMarks[t] = 1;
        ++marked;
    }
    return marked;
}

bool enpigeo_typeMarked(int type) { return type >= 0 && type < POI_MAX_TYPES && g_poi.typeMarks[type]; }

bool enpigeo_hasCategory(MapHandle map, uint8_t code)
{
    for (int i = 0; i < enpoi_getCategoryCount(map); ++i)
        if (enpoi_getCategoryCode(map, i) == code) return true;
    return false;
}

// The super sector lists the context's category (when given) and a marked type.
bool enpigeo_superHasMarkedType(MapHandle map, uint8_t *super)
{
    uint8_t code = g_poi.context.categoryCode;
    // Relies on the marks of this map, so enpigeo_selectTypes must have run for it. Without a
    // category in the context the first loop is skipped; without a category match the second one
    // is.
    bool hasCode = code == 0;
    for (int i = 0; !hasCode && i < enpoi_getArrayCount(map, super, POI_ARRAY_A); ++i)
        hasCode = enpoi_getCategoryPresent(map, super, i) == code;
    bool hasType = false;
    for (int i = 0; hasCode && !hasType && i < enpoi_getArrayCount(map, super, POI_ARRAY_B); ++i)
        hasType = enpigeo_typeMarked(enpoi_getTypePresent(map, super, i));
    return hasType;
}

bool enpigeo_typeFilterActive() { return g_poi.context.categoryCode != 0 || g_poi.context.typeName[0] != '\0'; }

bool enpigeo_applyTypeFilter(MapHandle map)
{
    const PoiSearchContext &c = g_poi.context;
    // Returns before any marking, so the marks are then those of an earlier map. Callers must ask
    // enpigeo_typeFilterActive before they use enpigeo_typeMarked.
    if (!enpigeo_typeFilterActive()) return true;
    // Looks through the short category list first and spares the walk over the types when the map
    // lacks the category.
    if (c.categoryCode != 0 && !enpigeo_hasCategory(map, c.categoryCode)) return false;
    return enpigeo_selectTypes(map, c.typeName, c.categoryCode) > 0;
}

// Drops the place entries that lack a named place of the context among `filters`: country,
// region, postal code, city at `cityLo`..4, place at 0..4 and the level-0 place. False when
// none is left.
bool enpigeo_selectPlaces(MapHandle map, int cityLo, int filters)
{
    const PoiSearchContext &c = g_poi.context;
    int count = enpoi_getPlaceIndexCount(map);
    if (count > POI_MAX_PLACES) count = POI_MAX_PLACES;
    // Starts with every entry selected; the filters below can only clear marks, so an entry must
    // pass all that are active.
    std::memset(g_poi.placeMarks, 1, static_cast<size_t>(count));
    g_poi.placeCount = count;
    struct Filter {
        const char *key;
        PoiNameTable table;
        int lo, hi;
    } kinds[] = {
        {c.country, POI_TABLE_PLACES, 6, 6},
        {c.region, POI_TABLE_PLACES, 5, 5},
        {c.postalCode, POI_TABLE_POSTAL_CODES, 7, 7},
        {c.city, POI_TABLE_PLACES, cityLo, 4},
        {c.place, POI_TABLE_PLACES, 0, 4},
        {c.level0Place, POI_TABLE_PLACES, 0, 0},
    };
    uint8_t entry[FMT_POI_PLACE_ENTRY];
    for (int k = 0; k < 6; ++k) {
        const Filter &f = kinds[k];
        if (f.key[0] == '\0' || !(filters & (1 << k))) continue;
        int first = 0, last = -1;
        // A name that this map lacks ends the selection at once. The marks are then half filtered
        // and must not be used.
        if (!enpigeo_findNameRange(&first, &last, map, f.table, f.key, c.prefixMatch)) return false;
        for (int e = 0; e < count; ++e) {
            if (!g_poi.placeMarks[e]) continue;
            enpoi_getGlobalPlaceIndex(entry, map, e);
            bool keep = false;
            // One matching level is enough. With a city range of 12 to 14 and levels 0 to 4, an
            // entry that holds 13 at level 2 is kept.
            for (int l = f.lo; l <= f.hi && !keep; ++l) {
                int index = gebytes_readU16(entry + 2 * l);
                keep = index != 0 && index >= first && index <= last;
            }
            g_poi.placeMarks[e] = keep;
        }
    }
    for (int e = 0; e < count; ++e)
        if (g_poi.placeMarks[e]) return true;
    return false;
}

// Marks past placeCount may be left over from a map with more entries, hence the second bound.
bool enpigeo_placeSelected(int entry) { return entry >= 0 && entry < g_poi.placeCount && g_poi.placeMarks[entry]; }

// The inclusive range of array C (or F) whose name indexes lie in [nameFirst, nameLast].
bool enpigeo_refRange(int *first, int *last, MapHandle map, uint8_t *super, int array, int nameFirst, int nameLast)
{
    int count = enpoi_getArrayCount(map, super, array);
    // Lower bound over the array, which must be sorted by name index. The mask drops the other
    // bits of a reference, which would spoil the order. For the indexes 3, 5, 5, 9 and names 5 to
    // 8, bound(5) is 1 and bound(9) is 3, so the range is 1 to 2.
    auto bound = [&](int name) {
        int lo = 0, hi = count;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            uint32_t v = static_cast<uint32_t>(enpoi_getArrayValue(map, super, array, mid));
            if (static_cast<int>(v & FMT_NAMEREF_INDEX_MASK) < name) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    *first = bound(nameFirst);
    *last = bound(nameLast + 1) - 1;
    return *last >= *first;
}

// Compare callbacks of the collection: the candidate against held result i; equal ones merge.
// The binary search may compare a candidate with the same held result more than once, so the
// merge counts each candidate once.
static void mergeOnce(PoiResult &held)
{
    // The producers raise g_poi.candidate before they fill a candidate, so the first one is
    // already 1 and differs from the cleared mergedCandidate.
    if (g_poi.mergedCandidate == g_poi.candidate) return;
    g_poi.mergedCandidate = g_poi.candidate;
    held.duplicateCount++;
}

int enpigeo_compareNameLike(const void *key, int32_t index)
{
    // Valid only during a collection, while g_poi.list points at the caller's results.
    PoiResult &held = g_poi.list[index];
    int c = enpigeo_compareNames(static_cast<const PoiResult *>(key), &held);
    if (c == 0) mergeOnce(held);
    return c;
}

// Nearby results: nearest first; equal distances compare the candidates field by field.
static int compareNearby(const void *key, int32_t index)
{
    const PoiResult *a = static_cast<const PoiResult *>(key);
    PoiResult &held = g_poi.list[index];
    // Compared, not subtracted: the distances are unsigned and their difference may not fit an
    // int.
    if (a->distance != held.distance) return a->distance < held.distance ? -1 : 1;
    int c = std::strncmp(a->name, held.name, GEO_NAME_SIZE);
    if (c == 0 && a->address != held.address) c = a->address < held.address ? -1 : 1;
    // Maps are ordered by their cache offset, which completes the order when name and address
    // agree. Only a full tie counts as the same POI.
    if (c == 0 && a->map != held.map) c = mapcache_offsetOf(a->map) < mapcache_offsetOf(held.map) ? -1 : 1;
    if (c == 0) mergeOnce(held);
    return c;
}

// Takes over the squared distance of the given result, so the walk drops farther records and whole
// sectors early. The distances must therefore stay squared until the collection ends.
static void shrinkNearbyLimit(void *last) { g_poi.limit = static_cast<PoiResult *>(last)->distance; }

// --- the nearby search: a resumable walk over maps, super sectors, sectors and records ---

namespace {

// The position of the walk between two calls. The map starts at -1 because it is raised before
// use, the ranges start empty with a last index of -1, and record 0 means that no record is
// waiting.
struct NearbyWalk {
    int map = -1;
    MapHandle handle = nullptr;
    int level = 0, superIndex = 0, superLast = -1;
    uint8_t *super = nullptr;
    int sectorIndex = 0, sectorEnd = 0;
    uint8_t *sector = nullptr;
    uint32_t record = 0;
    PoiRecord decoded = {};
    int names[2] = {0, -1}; // the name range of the prefix
    int refs[2] = {0, -1};  // the range of array C it gives in the super sector
    const char *prefix = "";
};
NearbyWalk s_walk;

bool superPasses(NearbyWalk &w)
{
    MapHandle map = w.handle;
    uint8_t *super = w.super;
    // The tests run from the square to the name references, so that most of the work is spared for
    // super sectors outside the area.
    if (super == nullptr || !enpigeo_rectsOverlap(enpoi_getSectorSquare(super), g_poi.rect)) return false;
    if (enpigeo_typeFilterActive() && !enpigeo_superHasMarkedType(map, super)) return false;
    // At least one name reference must lead to a selected place entry; a super sector without
    // references is passed over.
    bool place = false;
    for (int i = 0; !place && i < enpoi_getArrayCount(map, super, POI_ARRAY_E); ++i)
        place = enpigeo_placeSelected(enpoi_getNameRefPlaceEntry(map, super, i));
    // Leaves the range in w.refs, against which refInRange tests the records of this super sector.
    return place && enpigeo_refRange(&w.refs[0], &w.refs[1], map, super, POI_ARRAY_C, w.names[0], w.names[1]);
}

// The squared distance from the centre to a square, 0 inside it: a circle that crosses the
// square only along an edge still reaches POIs in it.
uint32_t squareDistance(const Rect &r)
{
    const PoiSearchContext &c = g_poi.context;
    // The centre is clamped to the square: for a centre at x = 50 and a square from 100 to 200,
    // the nearest x is 100.
    int32_t x = c.centreX < r.left ? r.left : (c.centreX > r.right ? r.right : c.centreX);
    int32_t y = c.centreY < r.bottom ? r.bottom : (c.centreY > r.top ? r.top : c.centreY);
    return enpigeo_squaredDistance(x, y);
}

bool refInRange(const NearbyWalk &w, bool present, int ref) { return present && ref >= w.refs[0] && ref <= w.refs[1]; }

// The next accepted record of the walk into `out`; false when the walk is over.
bool nextNearby(NearbyWalk &w, PoiResult *out)
{
    // Each turn goes on at the innermost level that has something left: record, sector, super
    // sector, then map. A level that runs out clears its pointer, and the next turn falls through
    // to the one outside it.
    for (;;) {
        if (w.record != 0) {
            uint32_t at = w.record;
            // The next address is stored before the tests, so a `continue` moves on instead of
            // decoding the same record again. An address of 0 ends the sector.
            w.record = enpoi_decodePoi(&w.decoded, w.sector, at);
            const PoiRecord &r = w.decoded;
            if (r.address != at) continue;
            const Rect &area = g_poi.rect;
            if (r.x < area.left || r.x > area.right || r.y < area.bottom || r.y > area.top) continue;
            if (enpigeo_typeFilterActive() && !enpigeo_typeMarked(r.type)) continue;
            // Either name may satisfy the prefix; a record with no name fails here even when the
            // prefix is empty.
            if (!refInRange(w, r.hasName1, r.nameRef1) && !refInRange(w, r.hasName2, r.nameRef2)) continue;
            int entry = -1;
            if (r.hasName1 || r.hasName2) {
                entry = enpoi_getNameRefPlaceEntry(w.handle, w.super,
                                                   enpoi_getNameRefPlace(w.handle, w.super, r.lastNameRef));
                if (!enpigeo_placeSelected(entry)) continue;
            }
            uint32_t d = enpigeo_squaredDistance(r.x, r.y);
            // A record exactly at the limit still passes, so ties are settled by compareNearby.
            if (d > g_poi.limit) continue;
            // Cleared as a whole because the same scratch result is used for candidate after
            // candidate.
            std::memset(out, 0, sizeof *out);
            int32_t name = r.hasName1 ? enpoi_getNameRefIndex(w.handle, w.super, r.nameRef1) : 0;
            // Index 0 is no name, so the second name takes over when the first is missing or
            // empty.
            if (name <= 0 && r.hasName2) name = enpoi_getNameRefIndex(w.handle, w.super, r.nameRef2);
            if (name > 0) enpoi_getPoiName(out->name, w.handle, name);
            out->nameKey = name > 0 ? static_cast<uint32_t>(name) : 0;
            out->distance = d;
            out->map = w.handle;
            out->address = r.address;
            out->parentKey = entry < 0 ? 0 : static_cast<uint32_t>(entry);
            out->qualifierLevel = -1;
            out->kind = POI_RESULT_NEARBY;
            return true;
        }
        if (w.sector != nullptr || w.super != nullptr) {
            // The next sector of the super sector that the circle reaches.
            w.sector = nullptr;
            // Sectors run up to but not including sectorEnd, while the super sectors below include
            // superLast.
            while (w.super != nullptr && w.sectorIndex < w.sectorEnd) {
                uint8_t *s = enpoi_getSector(w.handle, w.level, w.sectorIndex++);
                Rect square = s != nullptr ? enpoi_getSectorSquare(s) : Rect{1, 1, 0, 0};
                // The limit is read anew for each sector, so later sectors profit from results
                // already collected.
                if (s == nullptr || !enpigeo_rectsOverlap(square, g_poi.rect) || squareDistance(square) > g_poi.limit)
                    continue;
                w.sector = s;
                w.record = enpoi_getFirstPoi(s, w.handle);
                // The decoder is given the same record each time, so it is cleared to keep values
                // of the previous sector out of this one.
                w.decoded = PoiRecord{};
                break;
            }
            if (w.sector != nullptr) continue;
            w.super = nullptr;
        }
        if (w.handle != nullptr && w.superIndex <= w.superLast) {
            w.super = enpoi_getSuperSector(w.handle, w.level, w.superIndex++);
            // Also takes care of a null super sector, which superPasses refuses.
            if (!superPasses(w)) {
                w.super = nullptr;
                continue;
            }
            w.sectorIndex = gebytes_readU16(w.super + FMT_ISS_FIRST_SECTOR);
            w.sectorEnd = gebytes_readU16(w.super + FMT_ISS_END_SECTOR);
            continue;
        }
        // The next map of the level-0 set that passes the filters.
        w.handle = nullptr;
        // The handle is set only after every test, so a map that fails one is skipped and the loop
        // goes on.
        while (w.handle == nullptr && ++w.map < englobal_getPoiMapCount()) {
            MapHandle map = englobal_getPoiMaps()[w.map];
            w.level = enpoi_getLowestLevel(map);
            if (!g_poi.sets[POI_SET_LEVEL0][w.map] || w.level < 0 || enpoi_getMapEncoding(map) != la_getTransformMode())
                continue;
            // Refills the type and place marks for this map before any of its records is read. The
            // city is looked for at level 4 alone here.
            if (!enpigeo_applyTypeFilter(map) || !enpigeo_selectPlaces(map, 4, POI_FILTER_ALL)) continue;
            // The typed text is matched as a prefix, independent of the context's prefixMatch.
            if (!enpigeo_findNameRange(&w.names[0], &w.names[1], map, POI_TABLE_NAMES, w.prefix, 1)) continue;
            if (!enpoi_findSuperSectorRange(&w.superIndex, &w.superLast, map, w.level, &g_poi.rect)) continue;
            w.handle = map;
        }
        if (w.handle == nullptr) return false;
    }
}

int produceNearby(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    // Each call gets a new number, by which mergeOnce tells a new candidate from a repeated
    // comparison.
    ++g_poi.candidate;
    return nextNearby(s_walk, static_cast<PoiResult *>(scratch)) ? 1 : 0;
}

} // namespace

int enpigeo_searchPoisNearby(PoiResult *results, int capacity, const char *prefix)
{
    // Without an area there is no centre to measure from.
    if (g_poi.context.noArea || capacity <= 0) return 0;
    uint32_t half = g_poi.context.areaSide / 2;
    // The limit is the circle inside the square. For a side of 2000 it is 1000 * 1000 = 1000000,
    // so a POI in the corner, at 1000 and 1000, has 2000000 and is refused.
    g_poi.limit = half * half;
    s_walk = NearbyWalk{};
    s_walk.prefix = prefix != nullptr ? prefix : "";
    // Must be set before the collection, because the compare callbacks read the held results
    // through it.
    g_poi.list = results;
    PoiResult candidate;
    int seen = gebsrch_collectSorted(results, capacity, 0, produceNearby, compareNearby, shrinkNearbyLimit, &candidate,
                                     sizeof(PoiResult));
    // More candidates may have been seen than the list holds; just the held ones are finished
    // below.
    int n = seen < capacity ? seen : capacity;
    for (int i = 0; i < n; ++i) {
        // Turned into a plain distance only now, when the order and the limit no longer need the
        // square.
        results[i].distance = imath_sqrt(results[i].distance);
        results[i].generation = eninit_getGenerationMark();
    }
    // The array belongs to the caller, so the pointer must not outlive the search.
    g_poi.list = nullptr;
    return n;
}

// --- type and category lists ---

namespace {

// Collects the candidates of one map's table through the name-like comparison.
struct ListWalk {
    // The map starts one before the first, as in the nearby walk; item is the next entry of the
    // current map, count the end.
    int map = -1, item = 0, count = 0;
    MapHandle handle = nullptr;
    bool types = true;
    const char *prefix = "";
};
ListWalk s_list;

int produceListItem(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    PoiResult *out = static_cast<PoiResult *>(scratch);
    ListWalk &w = s_list;
    ++g_poi.candidate;
    const PoiSearchContext &c = g_poi.context;
    for (;;) {
        while (w.handle != nullptr && w.item < w.count) {
            // Advanced before the tests, so that skipped entries are not met again on the next
            // turn or call.
            int i = w.item++;
            std::memset(out, 0, sizeof *out);
            out->map = w.handle;
            out->qualifierLevel = -1;
            if (w.types) {
                // These marks were set when the walk entered the map and must stay untouched until
                // it leaves it.
                if (!enpigeo_typeMarked(i)) continue;
                enpoi_getTypeName(out->name, w.handle, i);
                enpoi_getTypeNameDefault(out->text, w.handle, i);
                out->nameKey = static_cast<uint32_t>(i);
                // Both kinds keep their category code in parentKey, where
                // enpigeo_getPoiTypeSelection picks it up.
                out->parentKey = static_cast<uint32_t>(enpoi_getTypeCategory(w.handle, i));
                out->kind = POI_RESULT_TYPE;
            } else {
                enpoi_getCategoryName(out->name, w.handle, i);
                // An empty prefix compares zero bytes and accepts each category.
                if (std::strncmp(out->name, w.prefix, std::strlen(w.prefix)) != 0) continue;
                out->nameKey = static_cast<uint32_t>(i);
                out->parentKey = static_cast<uint32_t>(enpoi_getCategoryCode(w.handle, i));
                out->kind = POI_RESULT_CATEGORY;
            }
            return 1;
        }
        w.handle = nullptr;
        while (w.handle == nullptr && ++w.map < englobal_getPoiMapCount()) {
            MapHandle map = englobal_getPoiMaps()[w.map];
            if (!g_poi.sets[POI_SET_LEVEL0][w.map] || enpoi_getMapEncoding(map) != la_getTransformMode()) continue;
            if (w.types) {
                if (c.categoryCode != 0 && !enpigeo_hasCategory(map, c.categoryCode)) continue;
                // Types are chosen by the typed prefix, not by the type name of the context; the
                // context's category still applies. A map with no such type is skipped.
                if (enpigeo_selectTypes(map, w.prefix, c.categoryCode) == 0) continue;
                w.count = enpoi_getTypeCount(map);
            } else {
                w.count = enpoi_getCategoryCount(map);
                if (w.count == 0) continue;
            }
            w.item = 0;
            w.handle = map;
        }
        if (w.handle == nullptr) return 0;
    }
}

int collectList(PoiResult *results, int capacity, const char *prefix, bool types)
{
    if (capacity <= 0) return 0;
    s_list = ListWalk{};
    s_list.types = types;
    s_list.prefix = prefix != nullptr ? prefix : "";
    g_poi.list = results;
    PoiResult candidate;
    // No shrink callback is given, as names have no distance limit to tighten. Types or categories
    // that compare equal across maps are merged by the name comparison.
    int seen = gebsrch_collectSorted(results, capacity, 0, produceListItem, enpigeo_compareNameLike, nullptr,
                                     &candidate, sizeof(PoiResult));
    g_poi.list = nullptr;
    int n = seen < capacity ? seen : capacity;
    for (int i = 0; i < n; ++i) results[i].generation = eninit_getGenerationMark();
    return n;
}

} // namespace

int enpigeo_searchPoiTypes(PoiResult *results, int capacity, const char *prefix)
{
    return collectList(results, capacity, prefix, true);
}

int enpigeo_searchPoiCategories(PoiResult *results, int capacity, const char *prefix)
{
    return collectList(results, capacity, prefix, false);
}

int enpigeo_getPoiTypeSelection(PoiTypeSelection *out, const PoiResult *result)
{
    // Results of other kinds use parentKey differently, for instance as a place entry, and are
    // refused with `out` unchanged.
    if (result->kind != POI_RESULT_TYPE && result->kind != POI_RESULT_CATEGORY) return 0;
    std::memcpy(out->name, result->name, GEO_NAME_SIZE);
    out->name[GEO_NAME_SIZE - 1] = '\0';
    out->categoryCode = result->parentKey & 0xFF;
    return 1;
}

void enpigeo_reset()
{
    // Drops the context, sets, marks and candidate counters together; the display must be set
    // again afterwards because zeroing makes it null.
    std::memset(&g_poi, 0, sizeof g_poi);
    g_poi.display = &kNoDisplay;
    // The walks hold map handles and sector pointers, which must not survive a reset of the map
    // data.
    s_walk = NearbyWalk{};
    s_list = ListWalk{};
}
FW_RESET(enpigeo_reset, FWRESET_MAPDATA);

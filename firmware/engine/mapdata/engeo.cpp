// The geocoder's search context: the road-map masks it selects, the name-range lookups, the
// place-entry, super-sector and slot masks of the map being searched, outside-context marks,
// the generation check of results and the operations on contexts.
#include "engine/general/gebytes.h"
#include "engine/mapdata/engeo.h"

#include "engine/general/enaccent.h"
#include "engine/general/gebytes.h"
#include "engine/general/gelookup.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"

#include <bit>
#include <cstring>
#include <initializer_list>

// The single state of the geocoder: the search context, the map masks derived from it, and the
// entry, super-sector, slot and scratch masks that the functions below fill and read in turn.
// Because it is shared, a call that refills a mask destroys what an earlier one left there, and
// two searches cannot be interleaved.
GeoState g_geo;

namespace {

// Covers count / 8 + 1 bytes, so 20 bits take 3 bytes and 16 bits take 3 as well. The mask must
// have that many bytes.
void clearMask(uint8_t *mask, int count) { std::memset(mask, 0, static_cast<size_t>(count / 8 + 1)); }

// The set bits among the first `count` of a mask.
int countBits(const uint8_t *mask, int count)
{
    // Whole bytes are counted at once and the rest bit by bit up to count, because fillMask leaves
    // bits set beyond it. For count 20 the first loop takes bits 0 to 15 and the second bits 16 to
    // 19.
    int n = 0;
    for (int i = 0; i < count / 8; ++i) n += std::popcount(static_cast<unsigned>(mask[i]));
    for (int k = count / 8 * 8; k < count; ++k) n += geo_bit(mask, static_cast<uint32_t>(k));
    return n;
}
// Sets the spare bits of the last byte too, so readers must stop at count.
void fillMask(uint8_t *mask, int count) { std::memset(mask, 0xFF, static_cast<size_t>(count / 8 + 1)); }

int roadMapCount()
{
    // The map masks are GEO_MASK_MAPS bits wide; a map beyond that takes no part in them.
    int n = englobal_getRoadMapCount();
    return n > GEO_MASK_MAPS ? GEO_MASK_MAPS : n;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Maps and their records.

uint32_t engeo_mapWord(MapHandle map) { return map ? mapcache_offsetOf(map) : 0; }

// A result names its map by the word of engeo_mapWord and not by handle, so the handle has to be
// found among the maps that are loaded now.
MapHandle engeo_resultMap(const GeoResult *result)
{
    if (result->map == 0) return nullptr;
    MapHandle *maps = englobal_getRoadMaps();
    int count = englobal_getRoadMapCount();
    // Comparisons and qualifiers ask for the same few maps in turn.
    static int s_last = 0;
    // The remembered position is checked against the present count and word, so a changed map list
    // makes it miss rather than answer with another map.
    if (s_last < count && engeo_mapWord(maps[s_last]) == result->map) return maps[s_last];
    // Maps load in table order into ascending static memory: a binary search finds the word,
    // and a table in another order is scanned.
    int low = 0, high = count;
    // Ends at the first map whose word is not below the wanted one; the test after the loop
    // decides whether it is the map itself.
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (engeo_mapWord(maps[middle]) < result->map) low = middle + 1;
        else high = middle;
    }
    if (low < count && engeo_mapWord(maps[low]) == result->map) return maps[s_last = low];
    for (int i = 0; i < count; ++i)
        if (engeo_mapWord(maps[i]) == result->map) return maps[s_last = i];
    // Callers must expect nullptr for a map that is not loaded and do without its names.
    return nullptr;
}

// Depends on the current transform mode, so the answer for one map can change when that mode does.
// A null map is not eligible.
int engeo_isEligible(MapHandle map) { return map && road_getMapEncoding(map) == la_getTransformMode() ? 1 : 0; }

int engeo_mapRect(Rect *out, MapHandle map)
{
    const uint8_t *gi = mapfile_chunkData(map, FMT_RC_GLOBAL);
    // On failure the rectangle is left untouched, so the return value must be tested before it is
    // used.
    if (gi == nullptr || map[FMT_RC_GLOBAL].size < FMT_GI_HEAD_SIZE) return 0;
    out->left = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1));
    out->bottom = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1));
    out->right = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2));
    out->top = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2));
    return 1;
}

void engeo_mapName(char *out, MapHandle map)
{
    out[0] = '\0';
    const uint8_t *gi = map ? mapfile_chunkData(map, FMT_RC_GLOBAL) : nullptr;
    // An absent or short chunk leaves the empty name set above.
    if (gi == nullptr || map[FMT_RC_GLOBAL].size < FMT_RGI_NAME + FMT_RGI_NAME_SIZE) return;
    std::memcpy(out, gi + FMT_RGI_NAME, FMT_RGI_NAME_SIZE - 1);
    out[FMT_RGI_NAME_SIZE - 1] = '\0';
}

int engeo_drivingSide(MapHandle map)
{
    const uint8_t *gi = map ? mapfile_chunkData(map, FMT_RC_GLOBAL) : nullptr;
    // Returns the flag bit itself, to be tested for non-zero. A null map, and a chunk too short to
    // hold the flags, also give 0.
    return gi && map[FMT_RC_GLOBAL].size > FMT_RGI_FLAGS ? gi[FMT_RGI_FLAGS] & FMT_RGI_FLAG_LEFT_HAND : 0;
}

int engeo_placeEntryCount(MapHandle map)
{
    // Limited to the size of an entry mask, so an index below this count is a legal bit number
    // there.
    int n = road_getGlobalPlaceCount(map);
    return n > GEO_MASK_ENTRIES ? GEO_MASK_ENTRIES : n;
}

namespace {

void decodePlaceEntry(GeoPlaceEntry *out, const uint8_t *raw, bool wide)
{
    for (int l = 0; l < GEO_LEVELS; ++l) out->levels[l] = static_cast<uint16_t>(gebytes_readU16(raw + 2 * l));
    out->postal = static_cast<uint16_t>(gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL));
    // The shorter record form has no position, size or flags. They become zero, which a caller
    // cannot tell from stored zeros.
    if (wide) {
        out->x = static_cast<int32_t>(gebytes_readU32(raw + FMT_PLACE_X));
        out->y = static_cast<int32_t>(gebytes_readU32(raw + FMT_PLACE_Y));
        out->size = gebytes_readU32(raw + FMT_PLACE_SIZE);
        out->flags = raw[FMT_PLACE_FLAGS];
    } else {
        out->x = out->y = 0;
        out->size = 0;
        out->flags = 0;
    }
}

} // namespace

int engeo_readPlaceEntry(GeoPlaceEntry *out, MapHandle map, int k)
{
    // Sized for the long record form, so that either form can be read into it.
    uint8_t raw[FMT_PLACE_INDEX_LONG];
    // Cleared first, so a failed read leaves an entry without places instead of old data.
    std::memset(out, 0, sizeof *out);
    if (!road_getGlobalPlaceIndex(raw, map, k)) return 0;
    decodePlaceEntry(out, raw, road_getPlaceRecordSize(map) == FMT_PLACE_INDEX_LONG);
    return 1;
}

// Prepares direct access to the place-entry chunk. The caller must lock the chunk beforehand, as
// the functions below do with roadfile_lockPlaceIndex, and keep it locked while the index is in
// use, since data points into it.
int engeo_openPlaceIndex(GeoPlaceIndex *index, MapHandle map)
{
    index->stride = static_cast<uint32_t>(road_getPlaceRecordSize(map));
    // Without a lock there is no pointer; count then becomes 0 and engeo_placeEntryAt refuses
    // every index.
    index->data = mapfile_lockCount(map, FMT_RC_PLACE_INDEX) ? mapfile_chunkData(map, FMT_RC_PLACE_INDEX) : nullptr;
    uint32_t fit = index->data ? map[FMT_RC_PLACE_INDEX].size / index->stride : 0;
    index->count = static_cast<uint32_t>(road_getGlobalPlaceCount(map));
    // The stated number of entries is cut to those that lie wholly in the chunk: a stride of 20 in
    // 70 bytes would leave at most 3.
    if (index->count > fit) index->count = fit;
    return index->data != nullptr;
}

int engeo_placeEntryAt(GeoPlaceEntry *out, const GeoPlaceIndex &index, int k)
{
    // The entry is cleared as well, so a caller that ignores the result sees index 0 at each
    // level.
    if (k < 0 || static_cast<uint32_t>(k) >= index.count) {
        std::memset(out, 0, sizeof *out);
        return 0;
    }
    decodePlaceEntry(out, index.data + static_cast<uint32_t>(k) * index.stride, index.stride == FMT_PLACE_INDEX_LONG);
    return 1;
}

int engeo_superSectorCount(MapHandle map, int level)
{
    uint32_t table = FMT_RC_SUPER_TABLE + static_cast<uint32_t>(level);
    // Tested before map[table] is touched: a map with fewer chunks has no super sectors at this
    // level.
    if (level < 0 || level >= FMT_ROAD_LEVELS || table >= mapfile_getChunkCount(map)) return 0;
    uint32_t n = mapfile_chunkRecords(map, table);
    // The product is taken in 64 bits, because a large record count could wrap in 32 bits and pass
    // the comparison.
    if (uint64_t(n) * FMT_RSS_SIZE > map[table].size) n = map[table].size / FMT_RSS_SIZE;
    return n > GEO_MASK_SUPERS ? GEO_MASK_SUPERS : static_cast<int>(n);
}

uint8_t *engeo_superSector(MapHandle map, int level, int position)
{
    // Goes by the limited count, so a position outside the super-sector mask is refused too.
    if (position < 0 || position >= engeo_superSectorCount(map, level)) return nullptr;
    uint32_t table = FMT_RC_SUPER_TABLE + static_cast<uint32_t>(level);
    return svm_getSector(map[table].address + static_cast<uint32_t>(position) * FMT_RSS_SIZE, SECTOR_ROAD_SUPER);
}

uint8_t *engeo_sector(MapHandle map, int level, int position)
{
    uint32_t table = FMT_RC_SECTOR_TABLE + static_cast<uint32_t>(level);
    if (level < 0 || level >= FMT_ROAD_LEVELS || position < 0 || table >= mapfile_getChunkCount(map)) return nullptr;
    // The limit of the super-sector mask does not apply here; the record count and the chunk size
    // decide. Multiplying position + 1 makes sure that the whole record lies inside the chunk, not
    // just its start.
    if (static_cast<uint32_t>(position) >= mapfile_chunkRecords(map, table) ||
        uint64_t(position + 1) * FMT_RS_SIZE > map[table].size)
        return nullptr;
    return svm_getSector(map[table].address + static_cast<uint32_t>(position) * FMT_RS_SIZE, SECTOR_ROAD);
}

GeoStats g_geoStats;

// Names are read through this wrapper and the two below so that the statistics count them;
// readMapList adds to the counter itself when it reads through a cursor.
int engeo_roadName(char *out, MapHandle map, int index)
{
    ++g_geoStats.namesDecoded;
    return road_getRoadName(out, map, index);
}
int engeo_placeName(char *out, MapHandle map, int index)
{
    ++g_geoStats.namesDecoded;
    return road_getPlaceName(out, map, index);
}
int engeo_postalName(char *out, MapHandle map, int index)
{
    ++g_geoStats.namesDecoded;
    return road_getPostalCode(out, map, index);
}
void engeo_getStats(GeoStats *stats) { *stats = g_geoStats; }

int engeo_listName(char *out, MapHandle map, GeoList list, int index)
{
    switch (list) {
    case GEO_LIST_ROADS: return engeo_roadName(out, map, index);
    case GEO_LIST_PLACES: return engeo_placeName(out, map, index);
    default: return engeo_postalName(out, map, index);
    }
}

int engeo_listCount(MapHandle map, GeoList list)
{
    switch (list) {
    case GEO_LIST_ROADS: return road_getRoadNameCount(map);
    case GEO_LIST_PLACES: return road_getPlaceNameCount(map);
    default: return road_getPostalCodeCount(map);
    }
}

// ---------------------------------------------------------------------------------------------
// Name ranges.

namespace {

struct Lookup {
    GeoNameReader read;
    void *context;
    int count;
    // Borrowed from the caller, so the text must stay valid until the lookup has returned.
    const char *key;
    int keyLength;
    GeoLookup kind;
    // Receives the name of the present probe and is overwritten by the next one.
    char name[GEO_NAME_SIZE];
};
// Holds one lookup at a time: a reader that started another lookup from its callback would replace
// the key under the running search.
Lookup s_lookup;

// The key is the first operand, so a positive result means that the name lies before the bound
// that `upper` selects.
int compareAt(const char *name, int upper) { return enaccent_compareBound(s_lookup.key, name, s_lookup.keyLength, upper); }

const char *nameAt(char *buffer, int i)
{
    // A name that cannot be read is compared as an empty one, which in byte order stands before a
    // non-empty key.
    if (!s_lookup.read(buffer, i, s_lookup.context)) buffer[0] = '\0';
    return buffer;
}

// A list of one map read through the search's batch, or else through a cursor of its own:
// either way its chunks stay locked for the whole lookup.
struct MapList {
    MapHandle map;
    GeoList list;
    // Settled once in the constructor, so the destructor closes a cursor exactly when one was
    // opened, even if a batch begins or ends in between.
    bool own;
    RoadNameCursor cursor;
    int count;
    MapList(MapHandle map, GeoList list) : map(map), list(list), own(!road_inBatch())
    {
        if (own)
            road_openNames(&cursor, map,
                           list == GEO_LIST_ROADS ? ROAD_STORE_ROADS
                                                  : (list == GEO_LIST_PLACES ? ROAD_STORE_PLACES : ROAD_STORE_POSTAL));
        count = engeo_listCount(map, list);
    }
    ~MapList()
    {
        if (own) road_closeNames(&cursor);
    }
    // A copy would close the same cursor a second time.
    MapList(const MapList &) = delete;
    MapList &operator=(const MapList &) = delete;
};

int readMapList(char *out, int index, void *context)
{
    auto *m = static_cast<MapList *>(context);
    // Entry 0 counts as read even when its text is empty; for the other entries a length of 0
    // means failure.
    if (!m->own) return engeo_listName(out, m->map, m->list, index) > 0 || index == 0 ? 1 : 0;
    ++g_geoStats.namesDecoded;
    return road_cursorText(out, &m->cursor, index) > 0 || index == 0 ? 1 : 0;
}

void setLookup(GeoNameReader read, void *context, int count, const char *key, int keyLength, GeoLookup kind)
{
    s_lookup.read = read;
    s_lookup.context = context;
    s_lookup.count = count;
    s_lookup.key = key;
    s_lookup.keyLength = keyLength;
    s_lookup.kind = kind;
}

// The first index of [0, count) at which `before` turns false. Every lookup compares a name
// with one fixed text byte by byte (the bound comparisons of enaccentbound.cpp too), so over a
// list in strict byte order it changes sign once, and the boundary is found with one name per
// probe.
template <typename Before> int32_t partitionPoint(int count, Before before)
{
    int32_t low = 0, high = count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (before(middle)) low = middle + 1;
        else high = middle;
    }
    return low;
}

int32_t findLow(int count)
{
    // For a prefix just the key's length is compared. In the list AA, ABC, ABD, AC the key AB
    // gives 1 here and 2 in findHigh.
    if (s_lookup.kind == GEO_PREFIX)
        return partitionPoint(count, [](int32_t i) {
            return std::strncmp(nameAt(s_lookup.name, i), s_lookup.key, static_cast<size_t>(s_lookup.keyLength)) < 0;
        });
    return partitionPoint(count, [](int32_t i) { return compareAt(nameAt(s_lookup.name, i), 0) > 0; });
}

int32_t findHigh(int count)
{
    // The last match is one before the first name beyond the key. Without a match it falls below
    // the answer of findLow, which makes the range empty: the key ABX in AA, ABC, ABD, AC gives
    // low 3 and high 2.
    if (s_lookup.kind == GEO_PREFIX)
        return partitionPoint(count, [](int32_t i) {
                   return std::strncmp(nameAt(s_lookup.name, i), s_lookup.key, static_cast<size_t>(s_lookup.keyLength)) <= 0;
               }) -
               1;
    return partitionPoint(count, [](int32_t i) { return compareAt(nameAt(s_lookup.name, i), 1) >= 0; }) - 1;
}

int32_t findExact(int count)
{
    // Whole names are compared, so AB does not match ABC. The search gives the place where the key
    // would stand, and the next line tests whether it is really there.
    int32_t at = partitionPoint(
        count, [](int32_t i) { return std::strncmp(s_lookup.key, nameAt(s_lookup.name, i), GEO_NAME_SIZE) > 0; });
    return at < count && std::strncmp(s_lookup.key, nameAt(s_lookup.name, at), GEO_NAME_SIZE) == 0 ? at : -1;
}

// Which ends a lookup finds.
enum Ends : uint8_t { LOW = 1, HIGH = 2, BOTH = 3 };

GeoRange lookupIn(GeoNameReader read, void *context, int count, const char *key, int keyLength, GeoLookup kind,
                  Ends ends)
{
    // An empty list has no range, whatever the key, not even the whole-list range of an empty key.
    if (count <= 0) return {-1, -1};
    if (keyLength > GEO_MAX_KEY) return {-1, -1}; // no stored name is that long
    setLookup(read, context, count, key, keyLength, kind);
    if (kind == GEO_EXACT) {
        // Both ends are the same index, or -1 when the name is absent. `ends` plays no part here.
        int32_t r = findExact(count);
        return GeoRange{r, r};
    }
    // An empty key covers the whole list. This comes after the exact case, where an empty key has
    // to equal an empty name.
    if (keyLength <= 0) return {0, count - 1};
    // The end that was not asked for is -1, so a one-ended answer must not be used as a range.
    return GeoRange{ends & LOW ? findLow(count) : -1, ends & HIGH ? findHigh(count) : -1};
}

} // namespace

GeoRange engeo_lookupRangeIn(GeoNameReader read, void *context, int count, const char *key, int keyLength,
                             GeoLookup kind)
{
    // The caller's list must be in strict byte order like those of the maps, or the bisection
    // misses names.
    return lookupIn(read, context, count, key, keyLength, kind, BOTH);
}

GeoRange engeo_lookupRange(MapHandle map, GeoList list, const char *key, GeoLookup kind)
{
    // The object must outlive lookupIn, because its destructor closes the cursor that the callback
    // reads through.
    MapList m(map, list);
    return lookupIn(readMapList, &m, m.count, key, static_cast<int>(std::strlen(key)), kind, BOTH);
}

// For a prefix without a match the answer is the place where it would begin, which can equal the
// length of the list, so it needs a check before it is read.
int32_t engeo_lookupLow(MapHandle map, GeoList list, const char *key, int keyLength, GeoLookup kind)
{
    MapList m(map, list);
    return lookupIn(readMapList, &m, m.count, key, keyLength, kind, LOW).low;
}

int32_t engeo_lookupHigh(MapHandle map, GeoList list, const char *key, int keyLength, GeoLookup kind)
{
    MapList m(map, list);
    return lookupIn(readMapList, &m, m.count, key, keyLength, kind, HIGH).high;
}

int32_t engeo_lastUpTo(MapHandle map, GeoList list, const char *name, bool equalToo)
{
    MapList m(map, list);
    // The zero length and the kind have no effect here: the comparison below takes whole names and
    // needs just the reader and the key.
    setLookup(readMapList, &m, m.count, name, 0, GEO_EXACT);
    // In the list B, D, F the name D gives 0, or 1 with equalToo. A name that sorts before B gives
    // -1.
    return partitionPoint(m.count, [equalToo](int32_t i) {
               int order = std::strncmp(nameAt(s_lookup.name, i), s_lookup.key, GEO_NAME_SIZE);
               return order < 0 || (equalToo && order == 0);
           }) -
           1;
}

// ---------------------------------------------------------------------------------------------
// Levels.

int engeo_levelFirst(int level) { return level <= 4 ? 0 : level; }
// Levels 0 to 4 are treated as one group of places, while region, country and postal code stand
// for themselves. engeo_levelFirst gives the lower end of the same group.
int engeo_levelLast(int level) { return level <= 4 ? 4 : level; }
uint8_t engeo_typeOfLevel(int level)
{
    if (level <= 4) return RESULT_PLACE;
    if (level == 5) return RESULT_REGION;
    if (level == 6) return RESULT_COUNTRY;
    return RESULT_POSTAL_CODE;
}
bool engeo_isPlaceType(uint8_t type) { return type >= 6 && type <= 8; }

bool engeo_entryHolds(const GeoPlaceEntry &entry, int index, int first, int last)
{
    // The second condition keeps a level past the hierarchy, such as the postal one, from reading
    // beyond the array.
    for (int l = first; l <= last && l < GEO_LEVELS; ++l)
        if (entry.levels[l] == index) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Map masks.

namespace {

// The names of one list that a context filter names: with prefixMatch those that begin with it
// accent-blind, else the one equal to it. The lists are in exact order, where a name and the
// names spelt like it with accents need not lie together (NORDMARK, then ÑANDU, then NORTH): the
// names between the filter's bound-adjusted ends are read once, and those that begin with it
// are kept in the scratch bit set (one filter at a time).
class FilterNames {
  public:
    FilterNames(MapHandle map, GeoList list, const char *name)
    {
        // In exact mode the range is the one equal name, so no bit set is needed.
        if (!g_geo.context.prefixMatch) {
            m_range = engeo_lookupRange(map, list, name, GEO_EXACT);
            return;
        }
        // The filter is matched accent-blind whatever mode a count variant runs in.
        uint8_t rangeLimit = g_geo.rangeLimit;
        g_geo.rangeLimit = 0;
        m_range = engeo_lookupRange(map, list, name, GEO_BOUND);
        // Put back ahead of the early return below, so the caller's mode survives on both paths.
        g_geo.rangeLimit = rangeLimit;
        // A range too wide for the scratch mask is kept without bits, and holds then accepts every
        // index in it.
        if (m_range.empty() || m_range.high - m_range.low >= GEO_MASK_ENTRIES) return;
        // engeo_keepEntriesInArea uses the same scratch mask, so a filter must be finished with
        // before that function runs.
        m_bits = g_geo.scratchEntries;
        std::memset(m_bits, 0, static_cast<size_t>((m_range.high - m_range.low) / 8 + 1));
        int length = static_cast<int>(std::strlen(name)), matching = 0;
        for (int32_t i = m_range.low; i <= m_range.high; ++i) {
            char text[GEO_NAME_SIZE];
            if (engeo_listName(text, map, list, i) <= 0 || enaccent_compare(text, name, length) != 0) continue;
            geo_setBit(m_bits, static_cast<uint32_t>(i - m_range.low));
            ++matching;
        }
        // The bounds may enclose names none of which begins with the filter. Emptying the range
        // lets the callers give up before they read any place entry.
        if (matching == 0) m_range = {-1, -1};
    }
    bool empty() const { return m_range.empty(); }
    bool holds(int32_t index) const
    {
        // Bits count from the low end of the range: with low 100, index 103 is bit 3.
        return m_range.holds(index) && (m_bits == nullptr || geo_bit(m_bits, static_cast<uint32_t>(index - m_range.low)));
    }

  private:
    GeoRange m_range{-1, -1};
    uint8_t *m_bits = nullptr; // none: every index of the range
};

bool countryTableHolds(MapHandle map, const char *name)
{
    uint8_t record[FMT_ROAD_EXTRA_RECORD[FMT_ROAD_COUNTRY_TABLE]];
    int n = roadfile_getExtraTableCount(map, FMT_ROAD_COUNTRY_TABLE);
    // With prefixMatch the stored country need merely begin with the filter. The comparison goes
    // by bytes and is not accent-blind as in FilterNames.
    size_t length = g_geo.context.prefixMatch ? std::strlen(name) : GEO_NAME_SIZE;
    for (int i = 0; i < n; ++i) {
        if (!roadfile_readExtraRecord(record, map, FMT_ROAD_COUNTRY_TABLE, static_cast<uint32_t>(i))) continue;
        // Ends the name even if it fills the record to its last byte.
        record[sizeof record - 1] = 0;
        if (std::strncmp(reinterpret_cast<const char *>(record + FMT_COUNTRY_NAME), name, length) == 0) return true;
    }
    return false;
}

bool someEntryInRange(MapHandle map, const FilterNames &names, int first, int last)
{
    int count = engeo_placeEntryCount(map);
    if (roadfile_lockPlaceIndex(map) == 0) return false;
    bool found = false;
    GeoPlaceEntry entry;
    GeoPlaceIndex index;
    engeo_openPlaceIndex(&index, map);
    // The loops are left through `found` or a break and not by a return, because the lock taken
    // above has to be given back below.
    for (int k = 0; k < count && !found; ++k) {
        if (!engeo_placeEntryAt(&entry, index, k)) break;
        for (int l = first; l <= last && !found; ++l) found = names.holds(entry.levels[l]);
    }
    roadfile_unlockPlaceIndex(map);
    return found;
}

} // namespace

// A map named FR08... keeps its country in its level-6 names, whatever its country table says.
bool engeo_decidesByCountryTable(MapHandle map)
{
    char name[FMT_RGI_NAME_SIZE];
    engeo_mapName(name, map);
    // A map with an empty country table is also judged by its place entries.
    return std::strncmp(name, "FR08", 4) != 0 && roadfile_getExtraTableCount(map, FMT_ROAD_COUNTRY_TABLE) > 0;
}

void engeo_selectLevelRange(uint8_t *destination, const uint8_t *source, const char *name, int first, int last)
{
    int count = roadMapCount();
    if (name[0] == '\0') {
        // An unset filter restricts nothing, so the source mask passes through unchanged.
        std::memcpy(destination, source, GEO_MASK_MAPS / 8);
        return;
    }
    // Cleared before the source is read, so the two masks must be different arrays.
    std::memset(destination, 0, GEO_MASK_MAPS / 8);
    MapHandle *maps = englobal_getRoadMaps();
    for (int i = 0; i < count; ++i) {
        MapHandle map = maps[i];
        // Maps outside the source mask stay out: a filter can remove a map from the selection but
        // not add one.
        if (!geo_bit(source, static_cast<uint32_t>(i)) || !engeo_isEligible(map)) continue;
        bool qualifies;
        if (first == 6 && last == 6 && engeo_decidesByCountryTable(map)) {
            qualifies = countryTableHolds(map, name);
        } else {
            // It is not enough that the name occurs in the map's list; a place entry must use it
            // at one of the wanted levels. A name used solely for a region, for instance, does not
            // qualify the map for a city filter over levels 0 to 4.
            FilterNames names(map, GEO_LIST_PLACES, name);
            qualifies = !names.empty() && someEntryInRange(map, names, first, last);
        }
        if (qualifies) geo_setBit(destination, static_cast<uint32_t>(i));
    }
}

Rect engeo_squareAroundPosition(int32_t centreX, int32_t centreY, int32_t side)
{
    // The part of y above its low 16 bits picks the latitude band: -196608 gives -3 and so band 3.
    // Dropping the sign treats both hemispheres alike, and the limit below keeps the band within
    // the table.
    int band = (centreY >> 16);
    band = (band < 0 ? -band : band) & 255;
    if (band >= GELOOKUP_BANDS) band = GELOOKUP_BANDS - 1;
    // x is scaled by the secant for the band and y by that of band 0, so the box grows wider in x
    // with latitude. The 64-bit product keeps a large side from overflowing before the shift.
    int32_t halfX = static_cast<int32_t>((int64_t(side) * gelookup_secLatitude(band)) >> 13);
    int32_t halfY = static_cast<int32_t>((int64_t(side) * gelookup_secLatitude(0)) >> 13);
    return Rect{centreX - halfX, centreY - halfY, centreX + halfX, centreY + halfY};
}

// Builds six masks as a chain, each drawn from the one before it: area, country, region, city,
// place, level 0. The order is therefore fixed, and the last mask holds the maps that passed the
// whole chain.
static void computeMasks()
{
    const GeoSearchContext &c = g_geo.context;
    int count = roadMapCount();
    uint8_t *area = g_geo.maps[GEO_AREA];
    std::memset(area, 0, GEO_MASK_MAPS / 8);
    if (c.noArea) {
        fillMask(area, count);
        if (count / 8 + 1 < GEO_MASK_MAPS / 8)
            std::memset(area + count / 8 + 1, 0, GEO_MASK_MAPS / 8 - (count / 8 + 1));
    } else {
        g_geo.area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
        MapHandle *maps = englobal_getRoadMaps();
        for (int i = 0; i < count; ++i) {
            Rect r;
            // A map whose rectangle cannot be read is left out, as there is nothing to compare
            // with the search area.
            if (engeo_isEligible(maps[i]) && engeo_mapRect(&r, maps[i]) && gerect_overlaps(&r, &g_geo.area))
                geo_setBit(area, static_cast<uint32_t>(i));
        }
    }
    engeo_selectLevelRange(g_geo.maps[GEO_COUNTRY], area, c.country, 6, 6);
    engeo_selectLevelRange(g_geo.maps[GEO_REGION], g_geo.maps[GEO_COUNTRY], c.region, 5, 5);
    engeo_selectLevelRange(g_geo.maps[GEO_CITY], g_geo.maps[GEO_REGION], c.city, 0, 4);
    engeo_selectLevelRange(g_geo.maps[GEO_PLACE], g_geo.maps[GEO_CITY], c.place, 0, 4);
    engeo_selectLevelRange(g_geo.maps[GEO_LEVEL0], g_geo.maps[GEO_PLACE], c.level0Place, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The module.

int engeo_init()
{
    // Has to come first: the filter ranges set next need -1, and a later clearing would turn them
    // into 0, which engeo_markOutsideContext takes for no restriction.
    std::memset(&g_geo, 0, sizeof g_geo);
    engeo_resetFilterRanges();
    // The empty name selects the general profile, so enfrmgeo_getLevelSlot has values before a
    // context is set.
    enfrmgeo_selectCountryProfile("", 1);
    enaccent_init();
    return 1;
}

void engeo_setSearchContext(const GeoSearchContext *context)
{
    // Lives to the end of the function and so spans the name lookups that computeMasks makes
    // through FilterNames.
    GeoNameBatch batch;
    g_geo.context = *context;
    // The caller's fields may be full. The terminators must be in place before the profile search
    // and the masks read the names as strings.
    for (char *name : {g_geo.context.country, g_geo.context.region, g_geo.context.postalCode, g_geo.context.city,
                       g_geo.context.place, g_geo.context.level0Place})
        name[GEO_NAME_SIZE - 1] = '\0';
    enfrmgeo_selectCountryProfile(g_geo.context.country, 1);
    // Works on the context stored above. The filter ranges are not refreshed here, because they
    // belong to one map and come from engeo_computeFilterRanges.
    computeMasks();
}

void engeo_getSearchContext(GeoSearchContext *out) { *out = g_geo.context; }
void engeo_setRangeLimitMode(int on) { g_geo.rangeLimit = on ? 1 : 0; }
// Stored inverted, so that the state zeroed by engeo_init means shortcuts on.
void engeo_setShortcuts(int on) { g_geo.shortcutsOff = on ? 0 : 1; }
int engeo_getRangeLimitMode() { return g_geo.rangeLimit; }

// The pointer leads to the live buffer, whose text changes with the next engeo_setRunningKey.
// `length` may be null.
const char *engeo_getRunningKey(int *length)
{
    if (length) *length = g_geo.keyLength;
    return g_geo.key;
}

int engeo_setRunningKey(const char *key, int maxLength)
{
    size_t n = std::strlen(key);
    // A key that is too long is refused and the old one stays. maxLength does not include the
    // terminator, so g_geo.key must have room for one byte more.
    if (n > static_cast<size_t>(maxLength)) return 0;
    std::memcpy(g_geo.key, key, n + 1);
    g_geo.keyLength = static_cast<int>(n);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Place entries, super sectors and slots of one map.

void engeo_fillEntries(MapHandle map) { fillMask(g_geo.entries, engeo_placeEntryCount(map)); }

// Narrows the mask in place and returns how many entries remain, so several filters can be applied
// one after another. `last` also selects the list: the postal level is looked up among the postal
// codes, other levels among the places.
int engeo_filterEntriesByName(uint8_t *mask, int count, MapHandle map, const char *name, int first, int last)
{
    if (name[0] == '\0') return countBits(mask, count);
    FilterNames range(map, last == GEO_LEVEL_POSTAL ? GEO_LIST_POSTAL : GEO_LIST_PLACES, name);
    if (range.empty()) {
        clearMask(mask, count);
        return 0;
    }
    int left = 0;
    // Without the place index no entry can be confirmed, so the mask is emptied as for a name that
    // does not occur.
    if (roadfile_lockPlaceIndex(map) == 0) {
        clearMask(mask, count);
        return 0;
    }
    GeoPlaceEntry entry;
    GeoPlaceIndex index;
    engeo_openPlaceIndex(&index, map);
    for (int k = 0; k < count; ++k) {
        if (!geo_bit(mask, static_cast<uint32_t>(k))) continue;
        // Starts as false, so an entry that cannot be read is removed from the mask.
        bool keep = false;
        if (engeo_placeEntryAt(&entry, index, k)) {
            if (last == GEO_LEVEL_POSTAL) keep = range.holds(entry.postal);
            else
                for (int l = last; l >= first && !keep; --l) keep = range.holds(entry.levels[l]);
        }
        if (keep) ++left;
        else geo_clearBit(mask, static_cast<uint32_t>(k));
    }
    roadfile_unlockPlaceIndex(map);
    return left;
}

// Rebuilds g_geo.supers for the level-0 super sectors of this map and so replaces the marks of
// engeo_markSuperSectorsOfEntries. A super sector that cannot be loaded stays unmarked.
int engeo_markSuperSectorsInArea(MapHandle map, const Rect *square)
{
    int n = engeo_superSectorCount(map, 0), marked = 0;
    std::memset(g_geo.supers, 0, sizeof g_geo.supers);
    for (int i = 0; i < n; ++i) {
        uint8_t *s = engeo_superSector(map, 0, i);
        if (s == nullptr) continue;
        WorldPoint centre{static_cast<int32_t>(gebytes_readU32(s + FMT_RSS_X)),
                          static_cast<int32_t>(gebytes_readU32(s + FMT_RSS_Y))};
        int32_t r[4];
        road_squareAround(r, &centre, static_cast<int32_t>(gebytes_readU32(s + FMT_RSS_SIDE)));
        Rect box{r[0], r[1], r[2], r[3]};
        if (gerect_overlaps(&box, square)) {
            geo_setBit(g_geo.supers, static_cast<uint32_t>(i));
            ++marked;
        }
    }
    return marked;
}

int engeo_keepEntriesInArea(uint8_t *mask, int count, MapHandle map, const Rect *square)
{
    Rect r;
    // The last condition does more than test: it fills g_geo.supers, which the loop over the pairs
    // reads. The map's own rectangle is tried first, as it spares loading the super sectors of a
    // map that lies elsewhere.
    if (!engeo_mapRect(&r, map) || !gerect_overlaps(&r, square) || engeo_markSuperSectorsInArea(map, square) == 0) {
        clearMask(mask, count);
        return 0;
    }
    // Hits are collected apart from the mask because an entry can be paired with several super
    // sectors and one marked among them is enough. Clearing the mask inside the pair loop would
    // lose an entry whose other pair lies outside the square.
    uint8_t *kept = g_geo.scratchEntries;
    clearMask(kept, count);
    int pairs = road_getPlaceTableCount(map), supers = engeo_superSectorCount(map, 0);
    for (int k = 0; k < pairs; ++k) {
        int32_t entry, super;
        road_getPlaceTableEntry(&entry, &super, map, k);
        // Both indices come from the map's table and are checked before they address a bit.
        if (entry < 0 || entry >= count || super < 0 || super >= supers) continue;
        if (geo_bit(mask, static_cast<uint32_t>(entry)) && geo_bit(g_geo.supers, static_cast<uint32_t>(super)))
            geo_setBit(kept, static_cast<uint32_t>(entry));
    }
    int left = 0;
    for (int k = 0; k < count; ++k) {
        if (geo_bit(kept, static_cast<uint32_t>(k))) ++left;
        else geo_clearBit(mask, static_cast<uint32_t>(k));
    }
    return left;
}

int engeo_markSuperSectorsOfEntries(MapHandle map)
{
    // Goes from places to super sectors: g_geo.entries must already hold the wanted entries of
    // this same map, set by engeo_fillEntries and narrowed by the filters.
    std::memset(g_geo.supers, 0, sizeof g_geo.supers);
    int pairs = road_getPlaceTableCount(map), supers = engeo_superSectorCount(map, 0),
        count = engeo_placeEntryCount(map);
    int marked = 0;
    for (int k = 0; k < pairs; ++k) {
        int32_t entry, super;
        road_getPlaceTableEntry(&entry, &super, map, k);
        if (entry < 0 || entry >= count || super < 0 || super >= supers) continue;
        // The second condition counts a super sector once, however many of its entries are wanted.
        if (geo_bit(g_geo.entries, static_cast<uint32_t>(entry)) &&
            !geo_bit(g_geo.supers, static_cast<uint32_t>(super))) {
            geo_setBit(g_geo.supers, static_cast<uint32_t>(super));
            ++marked;
        }
    }
    return marked;
}

// Carries the entry mask over to one super sector: slot j is marked when the place entry it refers
// to is still wanted. g_geo.entries must belong to the map of this super sector. A return of 0
// means that none of its places is wanted.
int engeo_markSectorSlots(uint8_t *superSector)
{
    std::memset(g_geo.slots, 0, sizeof g_geo.slots);
    int n = static_cast<int>(gebytes_readU16(superSector + FMT_RSS_SLOT_COUNT));
    // A larger stored count would run past the slot mask.
    if (n > GEO_MASK_SLOTS) n = GEO_MASK_SLOTS;
    int count = engeo_placeEntryCount(svm_getSectorMap(superSector)), marked = 0;
    for (int j = 0; j < n; ++j) {
        int32_t entry = road_getSuperSectorPlace(superSector, j);
        if (entry >= 0 && entry < count && geo_bit(g_geo.entries, static_cast<uint32_t>(entry))) {
            geo_setBit(g_geo.slots, static_cast<uint32_t>(j));
            ++marked;
        }
    }
    return marked;
}

// ---------------------------------------------------------------------------------------------
// Outside-context marks.

void engeo_resetFilterRanges()
{
    // A low end of -1 makes engeo_markOutsideContext mark results as outside, so the ranges must
    // be computed before results are judged against an area.
    for (GeoRange &r : g_geo.filters) r = {-1, -1};
}

void engeo_computeFilterRanges(MapHandle map)
{
    GeoLookup kind = g_geo.context.prefixMatch ? GEO_BOUND : GEO_EXACT;
    const GeoSearchContext &c = g_geo.context;
    auto range = [&](GeoList list, const char *name) {
        if (name[0] == '\0') {
            // An unset filter spans the whole list. Its low end of 0 is what
            // engeo_markOutsideContext reads as no restriction.
            int n = engeo_listCount(map, list);
            return GeoRange{0, n - 1};
        }
        return engeo_lookupRange(map, list, name, kind);
    };
    // The ranges are indices into the lists of this map, so they have to be computed again before
    // results of another map are marked.
    g_geo.filters[GEO_FILTER_POSTAL] = range(GEO_LIST_POSTAL, c.postalCode);
    g_geo.filters[GEO_FILTER_PLACE] = range(GEO_LIST_PLACES, c.place);
    g_geo.filters[GEO_FILTER_CITY] = range(GEO_LIST_PLACES, c.city);
    g_geo.filters[GEO_FILTER_LEVEL0] = range(GEO_LIST_PLACES, c.level0Place);
}

bool engeo_filterHolds(const GeoRange &range, MapHandle map, GeoList list, const char *filter, int32_t index)
{
    if (!range.holds(index)) return false;
    // An exact range holds nothing but the equal name. With prefixMatch the range may enclose
    // names that do not begin with the filter, so the text itself is read and compared; without a
    // map the range alone decides.
    if (!g_geo.context.prefixMatch || filter[0] == '\0' || map == nullptr) return true;
    char text[GEO_NAME_SIZE];
    return engeo_listName(text, map, list, index) > 0 &&
           enaccent_compare(text, filter, static_cast<int>(std::strlen(filter))) == 0;
}

void engeo_markOutsideContext(GeoResult *result)
{
    // The mark is sticky: a result once outside is not examined again, and without an area
    // restriction none is marked here.
    if (g_geo.context.noArea || result->outsideContext == 1) return;
    const GeoRange *f = g_geo.filters;
    bool outside = false;
    // -1 means that the name is not in this map or that the ranges are not computed; either way
    // the result cannot be shown to fit.
    for (int i = 0; i < GEO_FILTERS; ++i)
        if (f[i].low < 0) outside = true;
    // A filter that names nothing in this map fails every result (an empty range).
    auto fails = [](const GeoRange &r, auto holds) { return r.low > 0 && (r.high < r.low || !holds(r)); };
    const GeoSearchContext &c = g_geo.context;
    MapHandle map = engeo_resultMap(result);
    // Builds a test that passes when one of the five place levels matches. `filter` is captured by
    // value because it is a parameter of the outer lambda and gone by the time the inner one runs.
    auto anyOf0to4 = [&](const char *filter) {
        return [&, filter](const GeoRange &r) {
            for (int l = 0; l <= 4; ++l)
                if (engeo_filterHolds(r, map, GEO_LIST_PLACES, filter, result->hierarchy[l])) return true;
            return false;
        };
    };
    if (fails(f[GEO_FILTER_POSTAL], [&](const GeoRange &r) {
            return engeo_filterHolds(r, map, GEO_LIST_POSTAL, c.postalCode, result->postalCodeIndex);
        }))
        outside = true;
    if (fails(f[GEO_FILTER_PLACE], anyOf0to4(c.place)) || fails(f[GEO_FILTER_CITY], anyOf0to4(c.city))) outside = true;
    // This filter looks at level 0 alone, whereas place and city may match anywhere from level 0
    // to 4.
    if (fails(f[GEO_FILTER_LEVEL0], [&](const GeoRange &r) {
            return engeo_filterHolds(r, map, GEO_LIST_PLACES, c.level0Place, result->hierarchy[0]);
        }))
        outside = true;
    if (outside) result->outsideContext = 1;
}

// ---------------------------------------------------------------------------------------------
// Generations and contexts.

int engeo_isCurrent(const GeoResult *result) { return eninit_isCurrentGeneration(result->generation); }

// The target must have GEO_NAME_SIZE bytes. A longer text is cut, and the result is terminated in
// either case.
void engeo_copyName(char *out, const char *in)
{
    int i = 0;
    for (; i < GEO_NAME_SIZE - 1 && in[i]; ++i) out[i] = in[i];
    out[i] = '\0';
}

void engeo_appendQualifier(char *name, const char *text)
{
    size_t length = std::strlen(name);
    // There must be room for the comma, the space and at least one letter: with a size of 72, a
    // name of 68 characters still gets one letter and one of 69 stays as it is.
    if (length + 3 >= GEO_NAME_SIZE) return;
    name[length++] = ',';
    name[length++] = ' ';
    for (size_t i = 0; text[i] && length < GEO_NAME_SIZE - 1; ++i) name[length++] = text[i];
    name[length] = '\0';
}

void engeo_cutAt(char *name, char c, int nth)
{
    // nth counts from 1: cutting "LEEDS, YORKSHIRE" at the first comma leaves "LEEDS". With fewer
    // occurrences the name stays whole.
    for (char *p = name; *p; ++p)
        if (*p == c && --nth == 0) {
            *p = '\0';
            return;
        }
}

void engeo_makeDestination(PoiSearchContext *out, const GeoSearchContext *context)
{
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->country, context->country, GEO_NAME_SIZE);
    std::memcpy(out->region, context->region, GEO_NAME_SIZE);
    std::memcpy(out->postalCode, context->postalCode, GEO_NAME_SIZE);
    std::memcpy(out->city, context->city, GEO_NAME_SIZE);
    std::memcpy(out->place, context->place, GEO_NAME_SIZE);
    std::memcpy(out->level0Place, context->level0Place, GEO_NAME_SIZE);
    // Without an area the centre and side keep the zeros from the clearing above.
    if (context->noArea) {
        out->noArea = context->noArea;
    } else {
        out->centreX = context->centreX;
        out->centreY = context->centreY;
        out->areaSide = static_cast<uint32_t>(context->areaSide);
    }
}

// Turns a chosen result into the context of a following search. It changes the given structure
// alone; the masks and the country profile follow when that is passed to engeo_setSearchContext.
void engeo_applyResultToContext(GeoSearchContext *context, const GeoResult *result)
{
    MapHandle map = engeo_resultMap(result);
    auto placeName = [&](char *out, int index) {
        // Emptied first, so that a map that is not loaded does not leave the name of the old
        // context standing.
        out[0] = '\0';
        if (map) engeo_placeName(out, map, index);
    };
    auto regionAndCountry = [&] {
        placeName(context->region, result->hierarchy[5]);
        placeName(context->country, result->hierarchy[6]);
    };
    auto locateArea = [&] {
        // A context without an area restriction stays without one.
        if (context->noArea) return;
        NamedLocation where;
        if (engeo_getPlaceLocation(&where, result)) {
            context->centreX = where.x;
            context->centreY = where.y;
            context->areaSide = rtlocation_getScale(&where);
        } else {
            // With no location the area becomes zero instead of staying around the previous place.
            context->centreX = context->centreY = context->areaSide = 0;
        }
    };
    switch (result->type) {
    case RESULT_ROAD: {
        placeName(context->place, result->qualifierPlace);
        context->postalCode[0] = '\0';
        if (map) engeo_postalName(context->postalCode, map, result->postalCodeIndex);
        regionAndCountry();
        if (!context->noArea) {
            NamedLocation where;
            int32_t scale = 0;
            if (engeo_getRoadLocationExtent(&where, result, &scale)) {
                context->centreX = where.x;
                context->centreY = where.y;
                // The scale reported for a road is doubled to give the side, whereas locateArea
                // takes the scale of a place as it is.
                context->areaSide = 2 * scale;
            } else {
                context->centreX = context->centreY = context->areaSide = 0;
            }
        }
        // The town that qualifies the road went into `place`; an old city filter left here could
        // exclude it.
        context->city[0] = '\0';
        break;
    }
    case RESULT_COUNTRY:
        engeo_copyName(context->country, result->name);
        // Choosing a country drops the narrower filters, which may name places in another one. The
        // area is left as it was.
        context->region[0] = context->postalCode[0] = context->city[0] = context->place[0] = '\0';
        break;
    case RESULT_REGION:
        engeo_copyName(context->region, result->name);
        // The name may carry qualifiers after a comma, as engeo_appendQualifier writes them, and
        // the filter needs the bare name.
        engeo_cutAt(context->region, ',', 1);
        placeName(context->country, result->hierarchy[6]);
        context->postalCode[0] = context->city[0] = context->place[0] = '\0';
        break;
    case RESULT_POSTAL_CODE:
        context->postalCode[0] = '\0';
        if (map) engeo_postalName(context->postalCode, map, result->postalCodeIndex);
        regionAndCountry();
        locateArea();
        context->city[0] = context->place[0] = '\0';
        break;
    case RESULT_PLACE:
        engeo_copyName(context->place, result->name);
        engeo_cutAt(context->place, ',', 1);
        // The place that qualifies the result becomes the city filter around it.
        placeName(context->city, result->qualifierPlace);
        context->postalCode[0] = '\0';
        regionAndCountry();
        locateArea();
        break;
    // Other result types leave the context unchanged, level0Place included.
    default: return;
    }
    context->level0Place[0] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Stored records.

namespace {

// Offsets of the fields in a stored result.
enum : int {
    // The offsets are the stored layout, so moving one makes existing records unreadable. A field
    // starts where the one before it ends: the hierarchy at 90 takes seven 16-bit indices and so
    // reaches 104. Bytes 134 and 135 belong to no field.
    REC_NAME = 0,
    REC_MAP = 72,
    REC_NAME_KEY = 76,
    REC_SEGMENT = 80,
    REC_PARENT = 84,
    REC_GENERATION = 88,
    REC_HIERARCHY = 90,
    REC_POSTAL = 104,
    REC_LEVEL_USED = 106,
    REC_SHARING = 114,
    REC_QUALIFIER_PLACE = 130,
    REC_QUALIFIER_LEVEL = 132,
    REC_OUTSIDE = 133,
    REC_DUPLICATES = 136,
    REC_RECT_COUNT = 140,
    REC_RECT = 144,
    REC_TYPE = 160,
};
// The type is the last field and one byte long, so this check covers the whole layout.
static_assert(REC_TYPE < GEO_RESULT_RECORD);

} // namespace

void engeo_resultToRecord(uint8_t *out, const GeoResult *r)
{
    // Also gives the bytes that belong to no field a fixed value of zero.
    std::memset(out, 0, GEO_RESULT_RECORD);
    std::memcpy(out + REC_NAME, r->name, GEO_NAME_SIZE);
    out[REC_NAME + GEO_NAME_SIZE - 1] = 0;
    gebytes_writeU32(out + REC_MAP, r->map);
    gebytes_writeU32(out + REC_NAME_KEY, r->nameKey);
    gebytes_writeU32(out + REC_SEGMENT, static_cast<uint32_t>(r->segment));
    gebytes_writeU32(out + REC_PARENT, r->parentKey);
    gebytes_writeU16(out + REC_GENERATION, r->generation);
    for (int l = 0; l < GEO_LEVELS; ++l) gebytes_writeU16(out + REC_HIERARCHY + 2 * l, r->hierarchy[l]);
    gebytes_writeU16(out + REC_POSTAL, r->postalCodeIndex);
    // There are 8 bytes between this offset and REC_SHARING; a larger array would be overwritten
    // by the sharing values that follow.
    std::memcpy(out + REC_LEVEL_USED, r->levelUsed, sizeof r->levelUsed);
    for (int l = 0; l < 8; ++l) gebytes_writeU16(out + REC_SHARING + 2 * l, r->sharing[l]);
    gebytes_writeU16(out + REC_QUALIFIER_PLACE, r->qualifierPlace);
    out[REC_QUALIFIER_LEVEL] = static_cast<uint8_t>(r->qualifierLevel);
    out[REC_OUTSIDE] = r->outsideContext;
    gebytes_writeU32(out + REC_DUPLICATES, static_cast<uint32_t>(r->duplicateCount));
    gebytes_writeU32(out + REC_RECT_COUNT, r->rectCount);
    // The order left, bottom, right, top is the one engeo_resultFromRecord relies on when it fills
    // the Rect.
    const int32_t rect[4] = {r->rect.left, r->rect.bottom, r->rect.right, r->rect.top};
    for (int k = 0; k < 4; ++k) gebytes_writeU32(out + REC_RECT + 4 * k, static_cast<uint32_t>(rect[k]));
    out[REC_TYPE] = r->type;
}

void engeo_resultFromRecord(GeoResult *r, const uint8_t *in)
{
    std::memset(r, 0, sizeof *r);
    std::memcpy(r->name, in + REC_NAME, GEO_NAME_SIZE);
    // Terminates the name whatever the record holds in its last byte.
    r->name[GEO_NAME_SIZE - 1] = '\0';
    r->map = gebytes_readU32(in + REC_MAP);
    r->nameKey = gebytes_readU32(in + REC_NAME_KEY);
    r->segment = static_cast<int32_t>(gebytes_readU32(in + REC_SEGMENT));
    r->parentKey = gebytes_readU32(in + REC_PARENT);
    // Kept as stored, so that engeo_isCurrent can refuse a record written under an earlier engine
    // initialisation, whose map word may no longer fit.
    r->generation = static_cast<uint16_t>(gebytes_readU16(in + REC_GENERATION));
    for (int l = 0; l < GEO_LEVELS; ++l)
        r->hierarchy[l] = static_cast<uint16_t>(gebytes_readU16(in + REC_HIERARCHY + 2 * l));
    r->postalCodeIndex = static_cast<uint16_t>(gebytes_readU16(in + REC_POSTAL));
    std::memcpy(r->levelUsed, in + REC_LEVEL_USED, sizeof r->levelUsed);
    for (int l = 0; l < 8; ++l) r->sharing[l] = static_cast<uint16_t>(gebytes_readU16(in + REC_SHARING + 2 * l));
    r->qualifierPlace = static_cast<uint16_t>(gebytes_readU16(in + REC_QUALIFIER_PLACE));
    // The cast restores the sign: a level of -1 is stored as 255 and comes back as -1.
    r->qualifierLevel = static_cast<int8_t>(in[REC_QUALIFIER_LEVEL]);
    r->outsideContext = in[REC_OUTSIDE];
    r->duplicateCount = static_cast<int32_t>(gebytes_readU32(in + REC_DUPLICATES));
    r->rectCount = gebytes_readU32(in + REC_RECT_COUNT);
    r->rect = Rect{static_cast<int32_t>(gebytes_readU32(in + REC_RECT)),
                   static_cast<int32_t>(gebytes_readU32(in + REC_RECT + 4)),
                   static_cast<int32_t>(gebytes_readU32(in + REC_RECT + 8)),
                   static_cast<int32_t>(gebytes_readU32(in + REC_RECT + 12))};
    r->type = in[REC_TYPE];
}

// The geocoder's area and place searches: countries, states, regions, postal codes and
// places by name prefix, with their count variants; the place, country-table and postal-code
// producers and their on-full narrowing.
#include "engine/general/gebytes.h"
#include "engine/general/enaccent.h"
#include "engine/general/gebsrch.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"

#include <cstring>

// Each search walks the road maps one by one and gathers matching names into a single sorted
// result array. runSearch, driven by one constant Search row per kind, turns the key into a range
// of name indexes, clears the place entries the context rules out and locks the map's place index.
// It then resets a file-level walk state and hands gebsrch_collectSorted a producer that gives at
// most one candidate per call; countries may instead come straight from a map's country table.
// Once the array is full, its last result limits the top of the range. The walk states and g_geo
// are shared, so one search must end before another starts.
bool engeo_decidesByCountryTable(MapHandle map);

namespace {

enum Kind : uint8_t { KIND_COUNTRY = 3, KIND_REGION = 4, KIND_POSTAL = 5, KIND_PLACE = 6 };

// Where producePlace resumes. One entry can give several candidates, one per level, so the
// position is the pair of cursor and level, and the decoded entry is kept between calls.
struct PlaceWalk {
    MapHandle map;
    GeoPlaceIndex index; // held by the search while the walk runs
    GeoRange range;
    int lowest, highest;
    Kind kind;
    bool skipFlagged;
    // `level` equal to `highest` means the entry at `cursor` is still to be decoded; a lower value
    // means `current` is valid and its levels from there down remain.
    int cursor, count, level;
    GeoPlaceEntry current, previous;
    int narrowCounter;
};
PlaceWalk s_walk;

struct TableWalk {
    MapHandle map;
    int cursor, count;
    // Borrowed from g_geo.key, so the running key must not change while the table is walked.
    const char *key;
};
TableWalk s_table;

// Clearing the whole result makes each field a producer leaves alone read as 0, which the level
// indexes use for "none".
void startCandidate(GeoResult *c)
{
    std::memset(c, 0, sizeof *c);
    c->generation = eninit_getGenerationMark();
}

// Packs a name index into the low 16 bits, its level group's first level into bits 16 to 23 and
// the last into bits 24 to 31. Index 300 in a group of levels 5 to 5 gives 0x0505012C; readers
// take the index back with & 0xFFFF.
uint32_t levelKey(int index, int level)
{
    return static_cast<uint32_t>(index) | static_cast<uint32_t>(engeo_levelFirst(level)) << 16 |
           static_cast<uint32_t>(engeo_levelLast(level)) << 24;
}

// The first non-zero entry index from `from` upward other than `self`, with its level group.
uint32_t parentFrom(const GeoPlaceEntry &e, int from, int self)
{
    for (int l = from; l < GEO_LEVELS; ++l)
        if (e.levels[l] != 0 && e.levels[l] != self) return levelKey(e.levels[l], l);
    return 0;
}

bool makePlace(GeoResult *c, int level, int index)
{
    startCandidate(c);
    if (engeo_placeName(c->name, s_walk.map, index) <= 0) return false;
    c->type = engeo_typeOfLevel(level);
    // A country result stops here with map, keys and hierarchy left at 0, so it is not tied to the
    // map it was found in.
    if (s_walk.kind == KIND_COUNTRY) return true;
    const GeoPlaceEntry &e = s_walk.current;
    c->map = engeo_mapWord(s_walk.map);
    c->nameKey = levelKey(index, level);
    int from = enfrmgeo_getLevelSlot(level);
    c->parentKey = parentFrom(e, from, index);
    // A level below 5 that holds the place itself is left 0, so the place is not listed as its own
    // parent; levels from 5 up are copied even when they equal it.
    for (int l = from; l < GEO_LEVELS; ++l)
        if (!(l < 5 && e.levels[l] == index)) c->hierarchy[l] = e.levels[l];
    if (s_walk.kind != KIND_REGION && g_geo.context.postalCode[0]) c->postalCodeIndex = e.postal;
    if (e.size != 0) {
        // The size is a full side length and is halved with rounding down: size 101 at x = 1000
        // gives 950 to 1050.
        int32_t half = static_cast<int32_t>(e.size >> 1);
        c->rectCount = 1;
        c->rect = Rect{e.x - half, e.y - half, e.x + half, e.y + half};
    }
    return true;
}

void nextEntry()
{
    s_walk.previous = s_walk.current;
    s_walk.cursor++;
    s_walk.level = s_walk.highest;
}

// Returns 0 only when the entries are used up. A return of 1 may come with an empty name, which
// means this step gave no candidate and the walk goes on.
int producePlace(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    PlaceWalk &w = s_walk;
    if (w.cursor >= w.count) return 0;
    // A masked-out entry is passed without touching `previous`, so the next entry is compared with
    // the last one actually walked.
    if (!geo_bit(g_geo.entries, static_cast<uint32_t>(w.cursor))) {
        w.cursor++;
        w.level = w.highest;
        return 1;
    }
    // Decoding only at the highest level keeps `current` intact when a call resumes the same entry
    // at a lower level.
    if (w.level == w.highest) {
        engeo_placeEntryAt(&w.current, w.index, w.cursor);
        if (w.skipFlagged && w.current.flags) {
            w.cursor++;
            return 1;
        }
    }
    for (int l = w.level; l >= w.lowest; --l) {
        int index = w.current.levels[l];
        // Only a repeat under the same higher levels is skipped. If level 5 goes from 12 to 13
        // while level 4 stays 30, `previous` is cleared at level 5, so 30 no longer looks repeated
        // and is offered again under its new parent.
        if (index == w.previous.levels[l]) continue; // produced for an earlier entry
        std::memset(&w.previous, 0, sizeof w.previous);
        if (index == 0 || !w.range.holds(index) || !makePlace(c, l, index)) continue;
        // The remaining levels of this entry wait for the next call; the entry is left only after
        // its lowest level.
        if (l > w.lowest) w.level = l - 1;
        else nextEntry();
        return 1;
    }
    nextEntry();
    return 1;
}

// The name must begin with the key byte for byte, with no accent folding, and an empty key takes
// each named record. An unreadable record is stepped over, since the cursor has already moved.
int engeo_produceCountryFromTable(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    if (s_table.cursor >= s_table.count) return 0;
    uint8_t record[76];
    if (roadfile_readExtraRecord(record, s_table.map, FMT_ROAD_COUNTRY_TABLE,
                                 static_cast<uint32_t>(s_table.cursor++))) {
        // Ends the name inside the buffer even if the record fills it without a terminator.
        record[75] = 0;
        const char *name = reinterpret_cast<const char *>(record + FMT_COUNTRY_NAME);
        if (name[0] && std::strncmp(name, s_table.key, std::strlen(s_table.key)) == 0) {
            startCandidate(c);
            engeo_copyName(c->name, name);
            c->type = RESULT_COUNTRY;
        }
    }
    return 1;
}

// Postal codes: one place entry per call; a code met again rewrites its held result.
struct PostalWalk {
    MapHandle map;
    GeoPlaceIndex index; // held by the search while the walk runs
    GeoRange range;
    int cursor, count;
    int narrowCounter;
};
PostalWalk s_postal;

// Levels below `departure` are zeroed, as the places using this code differ there; with departure
// 3, levels 0 to 2 become 0. The map word is rewritten together with the indexes because they only
// have meaning in that map.
void fillPostal(GeoResult *r, const GeoPlaceEntry &e, int departure)
{
    r->map = engeo_mapWord(s_postal.map);
    r->postalCodeIndex = e.postal;
    for (int l = 0; l < GEO_LEVELS; ++l) r->hierarchy[l] = l >= departure ? e.levels[l] : 0;
    r->nameKey = static_cast<uint32_t>(e.postal) | 7u << 16 | 7u << 24;
    // No level index can be -1, so nothing is excluded as "self".
    r->parentKey = parentFrom(e, departure, -1);
    r->type = RESULT_POSTAL_CODE;
    r->generation = eninit_getGenerationMark();
}

// Unlike producePlace, this reads the held results too. A code already held is widened in place
// and the candidate's name stays empty, so the same code is not added twice.
int producePostalCode(void *scratch, void *array, int32_t held, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    PostalWalk &w = s_postal;
    if (w.cursor >= w.count) return 0;
    int k = w.cursor++;
    if (!geo_bit(g_geo.entries, static_cast<uint32_t>(k))) return 1;
    GeoPlaceEntry e;
    if (!engeo_placeEntryAt(&e, w.index, k) || e.postal == 0 || !w.range.holds(e.postal)) return 1;
    char name[GEO_NAME_SIZE];
    if (engeo_postalName(name, w.map, e.postal) <= 0) return 1;
    int slot = enfrmgeo_getLevelSlot(ENFRMGEO_SLOT_POSTAL);
    auto *results = static_cast<GeoResult *>(array);
    for (int i = 0; i < held; ++i) {
        GeoResult &h = results[i];
        if (h.type != RESULT_POSTAL_CODE || std::strncmp(h.name, name, GEO_NAME_SIZE) != 0) continue;
        // The lowest level from the profile's up to 5 where the held place and this entry agree.
        MapHandle hm = engeo_resultMap(&h);
        // Names are compared rather than indexes because the held result may come from another
        // map. Two missing levels both give empty names and so count as agreeing. If nothing up to
        // 5 agrees, 6 stands and only the levels from there up are kept.
        int departure = 6;
        for (int l = slot; l <= 5; ++l) {
            char a[GEO_NAME_SIZE], b[GEO_NAME_SIZE];
            a[0] = b[0] = '\0';
            if (hm && h.hierarchy[l]) engeo_placeName(a, hm, h.hierarchy[l]);
            if (e.levels[l]) engeo_placeName(b, w.map, e.levels[l]);
            if (std::strncmp(a, b, GEO_NAME_SIZE) == 0) {
                departure = l;
                break;
            }
        }
        fillPostal(&h, e, departure);
        engeo_copyName(h.name, name);
        return 1;
    }
    startCandidate(c);
    engeo_copyName(c->name, name);
    fillPostal(c, e, slot);
    return 1;
}

// True on the 1st, 11th, 21st call and so on, which spares the name read and lookup on the nine
// calls between. The counter starts at 0 for each map's walk, so the first call acts.
bool narrowNow(int *counter)
{
    bool act = *counter == 0;
    *counter = (*counter + 1) % 10;
    return act;
}

// The high end of `walked`'s place names that a region or place result still admits: the upper
// bound of its name; -1 for none.
int32_t placeHighOf(const GeoResult *r, MapHandle walked)
{
    if (r->type != RESULT_REGION && !engeo_isPlaceType(r->type)) return -1;
    MapHandle map = engeo_resultMap(r);
    char name[GEO_NAME_SIZE];
    // The index belongs to the result's own map and means nothing in the walked one, so it is
    // turned into a name first and that name is looked up there.
    if (map == nullptr || engeo_placeName(name, map, static_cast<int>(r->nameKey & 0xFFFF)) <= 0) return -1;
    return engeo_lookupHigh(walked, GEO_LIST_PLACES, name, static_cast<int>(std::strlen(name)), GEO_BOUND);
}

void narrowPlaceRange(void *last)
{
    if (!narrowNow(&s_walk.narrowCounter)) return;
    int32_t high = placeHighOf(static_cast<GeoResult *>(last), s_walk.map);
    if (high >= 0) s_walk.range.high = high;
}

// A full array whose last place matches the key takes no name after its own in byte order (a
// name begun after '#' is compared as it is): a map's range ends there before its walk starts.
void narrowToLastPlace(GeoRange *range, const GeoResult &last, MapHandle map)
{
    if (static_cast<uint8_t>(last.name[0]) <= '#' || enaccent_compare(last.name, g_geo.key, g_geo.keyLength) != 0) return;
    int32_t high = engeo_lastUpTo(map, GEO_LIST_PLACES, last.name, true);
    // With a range of 100 to 500 and a last admissible index of 240, the walk covers 100 to 240. A
    // result of -1 empties the range, and runSearch then skips the map.
    if (high < range->high) range->high = high;
}

void narrowPostalRange(void *last)
{
    if (!narrowNow(&s_postal.narrowCounter)) return;
    auto *r = static_cast<GeoResult *>(last);
    MapHandle map = engeo_resultMap(r);
    char name[GEO_NAME_SIZE];
    if (map == nullptr || engeo_postalName(name, map, r->postalCodeIndex) <= 0) return;
    int32_t high =
        engeo_lookupHigh(s_postal.map, GEO_LIST_POSTAL, name, static_cast<int>(std::strlen(name)), GEO_BOUND);
    if (high >= 0) s_postal.range.high = high;
}

// One row per search: the span of place levels to offer, the map mask to consult, which context
// filters apply, and the result types passed to engeo_finishSearch.
struct Search {
    Kind kind;
    int lowest, highest;
    GeoMask mask;
    bool postalFilter, regionFilter;
    uint8_t preferred, alternative;
};

constexpr Search kCountries{KIND_COUNTRY, 6, 6, GEO_COUNTRY, false, false, RESULT_COUNTRY, RESULT_COUNTRY};
constexpr Search kStates{KIND_REGION, 5, 5, GEO_COUNTRY, false, false, RESULT_REGION, RESULT_REGION};
constexpr Search kRegions{KIND_REGION, 0, 5, GEO_COUNTRY, false, false, RESULT_REGION, RESULT_PLACE};
// The postal walk does not use the level span; it reads each entry's postal field instead.
constexpr Search kPostalCodes{KIND_POSTAL, 7, 7, GEO_REGION, false, true, RESULT_POSTAL_CODE, RESULT_POSTAL_CODE};
constexpr Search kPlaces{KIND_PLACE, 0, 4, GEO_REGION, true, true, RESULT_PLACE, RESULT_PLACE};

// The name up to which a full array still takes candidates, under the range-limit mode.
void upperKeyOf(char *out, const Search &s, const GeoResult &last)
{
    out[0] = '\0';
    // States and regions share a kind; a lowest level of 5 is what tells a state search apart.
    if (s.kind == KIND_COUNTRY || (s.kind == KIND_REGION && s.lowest == 5)) {
        GeoAddress address;
        if (engeo_getResultAddress(&address, &last)) engeo_copyName(out, address.lines[s.kind == KIND_COUNTRY ? 7 : 6]);
    } else if (s.kind == KIND_REGION) {
        engeo_copyName(out, last.name);
        engeo_cutAt(out, ',', 1);
    } else {
        MapHandle map = engeo_resultMap(&last);
        if (map) engeo_placeName(out, map, static_cast<int>(last.nameKey & 0xFFFF));
    }
}

// `seen` carries over from map to map and may exceed the capacity, so it is clamped wherever it
// serves as a number of held results. Both returns put the caller's rangeLimit back.
int runSearch(GeoResult *results, int capacity, const char *key, const Search &s, bool countOnly, bool skipFlagged)
{
    GeoNameBatch batch;
    if (capacity < 0) capacity = 0;
    uint8_t previousLimit = g_geo.rangeLimit;
    if (countOnly) g_geo.rangeLimit = 1;
    int seen = 0;
    const GeoSearchContext &c = g_geo.context;
    // A key longer than any stored name matches nothing.
    if (engeo_setRunningKey(key, GEO_MAX_KEY)) {
        if (!c.noArea) g_geo.area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
        engeo_beginCollect(results, capacity);
        MapHandle *maps = englobal_getRoadMaps();
        // The map masks have GEO_MASK_MAPS bits, so testing a later map would read outside its
        // row.
        int mapCount = englobal_getRoadMapCount() > GEO_MASK_MAPS ? GEO_MASK_MAPS : englobal_getRoadMapCount();
        GeoList list = s.kind == KIND_POSTAL ? GEO_LIST_POSTAL : GEO_LIST_PLACES;
        for (int m = 0; m < mapCount; ++m) {
            MapHandle map = maps[m];
            if (!geo_bit(g_geo.maps[s.mask], static_cast<uint32_t>(m)) || !engeo_isEligible(map)) continue;
            int held = seen < capacity ? seen : capacity;
            bool full = capacity > 0 && held == capacity;
            if (s.kind == KIND_COUNTRY && c.noArea == 1 && engeo_decidesByCountryTable(map)) {
                s_table = {map, 0, roadfile_getExtraTableCount(map, FMT_ROAD_COUNTRY_TABLE), g_geo.key};
                GeoResult scratch;
                seen = gebsrch_collectSorted(results, capacity, seen, engeo_produceCountryFromTable, engeo_compareResults,
                                             nullptr, &scratch, sizeof scratch);
            } else {
                int count = engeo_listCount(map, list);
                GeoRange range{0, count - 1};
                char upper[GEO_NAME_SIZE];
                // By default the upper key is the typed key itself, giving the range of names that
                // begin with it. Under the range limit, a full array's last name takes its place,
                // so names beyond it are not walked.
                engeo_copyName(upper, g_geo.key);
                if (s.kind != KIND_POSTAL && g_geo.rangeLimit && full) upperKeyOf(upper, s, results[capacity - 1]);
                int upperLength = static_cast<int>(std::strlen(upper));
                // An empty key keeps the low end at 0, and the high end at the last name unless a
                // full array supplies an upper key.
                if (g_geo.keyLength > 0) {
                    range.low = engeo_lookupLow(map, list, g_geo.key, g_geo.keyLength, GEO_BOUND);
                    range.high = engeo_lookupHigh(map, list, upper, upperLength, GEO_BOUND);
                } else if (full && s.kind != KIND_POSTAL && upperLength > 0) {
                    range.high = engeo_lookupHigh(map, list, upper, upperLength, GEO_BOUND);
                }
                if (full && s.kind != KIND_POSTAL && !range.empty() && !g_geo.shortcutsOff)
                    narrowToLastPlace(&range, results[capacity - 1], map);
                if (range.empty()) continue;
                int entries = engeo_placeEntryCount(map);
                engeo_fillEntries(map);
                int left = entries;
                // Each filter clears bits in the same mask and reports how many entries remain, so
                // engeo_fillEntries must come first and a count of 0 ends the chain. Level 7
                // selects the postal code, 5 the region and 6 the country.
                if (s.postalFilter) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.postalCode, 7, 7);
                if (left && s.regionFilter)
                    left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.region, 5, 5);
                if (left && s.kind != KIND_COUNTRY)
                    left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.country, 6, 6);
                if (left && !c.noArea) left = engeo_keepEntriesInArea(g_geo.entries, entries, map, &g_geo.area);
                if (left == 0) continue;
                // The lock comes before opening, as engeo_openPlaceIndex needs it, and lasts until
                // the collection is done because the walk state holds a pointer into the index
                // data. No path between here and the unlock may leave the loop body.
                if (roadfile_lockPlaceIndex(map) == 0) continue;
                GeoResult scratch;
                GeoPlaceIndex index;
                engeo_openPlaceIndex(&index, map);
                if (s.kind == KIND_POSTAL) {
                    s_postal = {map, index, range, 0, entries, 0};
                    seen = gebsrch_collectSorted(results, capacity, seen, producePostalCode, engeo_compareResults,
                                                 narrowPostalRange, &scratch, sizeof scratch);
                } else {
                    // Zeroing also clears `previous`, so the first entry's non-zero levels all
                    // count as new, and restarts the cursor and the narrowing counter.
                    std::memset(&s_walk, 0, sizeof s_walk);
                    s_walk.map = map;
                    s_walk.index = index;
                    s_walk.range = range;
                    s_walk.lowest = s.lowest;
                    s_walk.highest = s.highest;
                    s_walk.kind = s.kind;
                    s_walk.skipFlagged = skipFlagged;
                    s_walk.count = entries;
                    s_walk.level = s.highest;
                    seen = gebsrch_collectSorted(results, capacity, seen, producePlace, engeo_compareResults,
                                                 narrowPlaceRange, &scratch, sizeof scratch);
                }
                roadfile_unlockPlaceIndex(map);
            }
            // A count needs no more than the capacity: with room for 5 and 40 matches, it stops
            // after the map that reaches 5 and returns 5.
            if (countOnly && seen >= capacity) break;
        }
    }
    int count = seen < capacity ? seen : capacity;
    if (countOnly) {
        g_geo.rangeLimit = previousLimit;
        // A count returns without engeo_finishSearch, so it drops the preferred result itself.
        engeo_setPreferredResult(nullptr);
        return count;
    }
    // The bound-adjusted range may hold names between the matching ones that do not begin with the
    // key, so the count is cut to those that do.
    if (!g_geo.rangeLimit && g_geo.keyLength > 0) count = enaccent_countMatches(results, g_geo.key, count);
    count = engeo_finishSearch(results, capacity, count, s.preferred, s.alternative);
    g_geo.rangeLimit = previousLimit;
    return count;
}

} // namespace

int engeo_searchCountries(GeoResult *r, int n, const char *key)
{
    return runSearch(r, n, key, kCountries, false, false);
}
int engeo_countCountries(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kCountries, true, false); }
int engeo_searchStates(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kStates, false, false); }
int engeo_countStates(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kStates, true, false); }
int engeo_searchRegions(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kRegions, false, false); }
int engeo_countRegions(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kRegions, true, false); }
int engeo_searchPostalCodes(GeoResult *r, int n, const char *key)
{
    return runSearch(r, n, key, kPostalCodes, false, false);
}
int engeo_countPostalCodes(GeoResult *r, int n, const char *key)
{
    return runSearch(r, n, key, kPostalCodes, true, false);
}
int engeo_searchPlaces(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kPlaces, false, false); }
int engeo_countPlaces(GeoResult *r, int n, const char *key) { return runSearch(r, n, key, kPlaces, true, false); }
// Entries with any flag bit set are passed over whole, before any of their levels is offered.
int engeo_searchPlacesSkipFlagged(GeoResult *r, int n, const char *key)
{
    return runSearch(r, n, key, kPlaces, false, true);
}
int engeo_countPlacesSkipFlagged(GeoResult *r, int n, const char *key)
{
    return runSearch(r, n, key, kPlaces, true, true);
}

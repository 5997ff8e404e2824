// The geocoder's road, crossing and house-number searches: roads by name through the
// road-name search index or the super sectors of the area, the roads that cross a road, and
// the house numbers on a road.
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
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"

#include <cstdio>
#include <cstring>

int engeo_clampHouseRange(int32_t *low, int32_t *high, int32_t first, int32_t last, int mixed, int32_t queryLow,
                          int32_t queryHigh)
{
    int32_t lo = first < last ? first : last, hi = first < last ? last : first;
    *low = lo > queryLow ? lo : queryLow;
    *high = hi < queryHigh ? hi : queryHigh;
    if (*high < *low) return 0;
    if (!mixed) {
        bool odd = (first & 1) != 0;
        if (((*low & 1) != 0) != odd) ++*low;
        if (((*high & 1) != 0) != odd) --*high;
    }
    return *high >= *low ? 1 : 0;
}

namespace {

constexpr int32_t HOUSE_QUERY_END = 1000000;
constexpr int32_t HOUSE_MAX_KEY = 268435455;

// The forms of the typed key a road name may begin with: the key, its words (apostrophes and
// dots as a name's words are compared), and those with their abbreviated words written out.
constexpr int KEY_FORMS = 4;
struct KeyForms {
    int count;
    int length[KEY_FORMS];
    char text[KEY_FORMS][GEO_MAX_ROAD_KEY + 1];
};
KeyForms s_forms;

// Common abbreviations of the cards' languages and the words they stand for.
struct Abbreviation {
    const char *shortForm, *longForm;
};
constexpr Abbreviation kAbbreviations[] = {
    {"BD", "BOULEVARD"}, {"BLVD", "BOULEVARD"}, {"AV", "AVENUE"},  {"AVE", "AVENUE"},  {"ST", "SAINT"},
    {"STE", "SAINTE"},   {"PL", "PLACE"},       {"R", "RUE"},      {"RTE", "ROUTE"},   {"CH", "CHEMIN"},
    {"IMP", "IMPASSE"},  {"SQ", "SQUARE"},      {"ST", "STREET"},  {"RD", "ROAD"},     {"LN", "LANE"},
};

void encodeWord(char *out, const char *plain)
{
    bool weights = la_getTransformMode() == 1;
    for (; *plain; ++plain) *out++ = static_cast<char>(weights ? enaccent_charToWeight(static_cast<uint8_t>(*plain)) : *plain);
    *out = '\0';
}

bool isBlank(char c) { return c == ' ' || c == '-'; }

// The key as a name's words are compared: apostrophes as blanks, and a dot as the end of its
// word, as an abbreviation writes it ("AV. DE" and "AV.DE" are "AV DE", "AV." is "AV").
int wordsOfKey(char *out, const char *key, int keyLength)
{
    int n = 0;
    for (int i = 0; i < keyLength; ++i) {
        char c = key[i];
        if (c == '.' && (i + 1 == keyLength || isBlank(key[i + 1]))) continue;
        out[n++] = c == '\'' || c == '.' ? ' ' : c;
    }
    out[n] = '\0';
    return n;
}

// The key as typed (a stored name's apostrophes and dots included), then its words as above
// when they differ; each word of those that is an abbreviation gives the forms so far with its
// long form too; a last word that its long form begins with is already a prefix of it.
void buildKeyForms()
{
    KeyForms &f = s_forms;
    f.count = 1;
    std::memcpy(f.text[0], g_geo.key, static_cast<size_t>(g_geo.keyLength) + 1);
    f.length[0] = g_geo.keyLength;
    f.length[1] = wordsOfKey(f.text[1], g_geo.key, g_geo.keyLength);
    if (std::strcmp(f.text[1], f.text[0]) != 0) ++f.count;
    const int base = f.count - 1;
    const char *key = f.text[base];
    const int keyLength = f.length[base];
    int end = 0;
    for (int start = 0; start < keyLength; start = end) {
        while (start < keyLength && isBlank(key[start])) ++start;
        end = start;
        while (end < keyLength && !isBlank(key[end])) ++end;
        if (end == start) break;
        int forms = f.count;
        for (const Abbreviation &a : kAbbreviations) {
            char shortForm[8], longForm[16];
            encodeWord(shortForm, a.shortForm);
            encodeWord(longForm, a.longForm);
            int shortLength = static_cast<int>(std::strlen(shortForm)), longLength = static_cast<int>(std::strlen(longForm));
            if (shortLength != end - start || std::memcmp(key + start, shortForm, static_cast<size_t>(shortLength)) != 0)
                continue;
            if (end == keyLength && std::memcmp(longForm, shortForm, static_cast<size_t>(shortLength)) == 0) continue;
            for (int k = base; k < forms && f.count < KEY_FORMS; ++k) {
                // The word stands at the same place in every form: forms differ only in words before it.
                int at = start + (f.length[k] - keyLength);
                int length = f.length[k] - shortLength + longLength;
                if (length > GEO_MAX_ROAD_KEY) continue;
                char *t = f.text[f.count];
                std::memcpy(t, f.text[k], static_cast<size_t>(at));
                std::memcpy(t + at, longForm, static_cast<size_t>(longLength));
                std::memcpy(t + at + longLength, f.text[k] + at + shortLength, static_cast<size_t>(f.length[k] - at - shortLength) + 1);
                f.length[f.count++] = length;
            }
        }
    }
}

bool beginsWithAForm(const char *text)
{
    for (int k = 0; k < s_forms.count; ++k)
        if (enaccent_compare(text, s_forms.text[k], s_forms.length[k]) == 0) return true;
    return false;
}

bool nameMatchesKey(const char *name) { return engeo_roadNameMatches(name); }

// A road candidate of the map: place entry, road-name index and crossed road (-1 for none);
// `name` is the road's name when the caller has read it.
bool makeRoadResult(GeoResult *c, MapHandle map, int entry, int roadIndex, int32_t segment, const char *name = nullptr)
{
    std::memset(c, 0, sizeof *c);
    if (name) engeo_copyName(c->name, name);
    if ((name == nullptr && engeo_roadName(c->name, map, roadIndex) <= 0) || c->name[0] == '\0') {
        c->name[0] = '\0';
        return false;
    }
    c->segment = segment;
    c->parentKey = static_cast<uint32_t>(entry);
    c->map = engeo_mapWord(map);
    c->nameKey = static_cast<uint32_t>(roadIndex);
    c->type = RESULT_ROAD;
    GeoPlaceEntry e;
    if (engeo_readPlaceEntry(&e, map, entry)) {
        std::memcpy(c->hierarchy, e.levels, sizeof c->hierarchy);
        if (g_geo.context.postalCode[0]) c->postalCodeIndex = e.postal;
    }
    engeo_markOutsideContext(c);
    int keep = enfrmgeo_getLevelSlot(c->name[0] == '#' ? ENFRMGEO_SLOT_NUMBERED_ROAD : ENFRMGEO_SLOT_ROAD);
    for (int l = 0; l < keep && l < GEO_LEVELS; ++l) c->hierarchy[l] = 0;
    c->generation = eninit_getGenerationMark();
    return true;
}

// The positions [first, end) of a sorted table whose value lies in `range`.
template <typename ValueAt> void tableRange(int count, const GeoRange &range, ValueAt valueAt, int *first, int *end)
{
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (valueAt(mid) < range.low) lo = mid + 1;
        else hi = mid;
    }
    *first = lo;
    hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (valueAt(mid) <= range.high) lo = mid + 1;
        else hi = mid;
    }
    *end = lo;
}

void namePositions(uint8_t *super, const GeoRange &range, int *first, int *end)
{
    tableRange(
        static_cast<int>(gebytes_readU16(super + FMT_RSS_NAME_COUNT)), range,
        [&](int i) { return road_mapSectorNameIndex(super, i); }, first, end);
}

void nameSearchEntries(MapHandle map, const GeoRange &range, int *first, int *end)
{
    tableRange(
        road_getNameSearchCount(map), range,
        [&](int k) {
            int32_t name, entry;
            road_getNameSearchEntry(&name, &entry, map, k);
            return name;
        },
        first, end);
}

// The road-name index a word entry stands for, -1 when the entry is not one.
int roadOfWordEntry(MapHandle map, int index)
{
    char text[GEO_NAME_SIZE];
    if (engeo_roadName(text, map, index) <= 0 || static_cast<uint8_t>(text[0]) != FMT_WORD_ENTRY_MARK) return -1;
    const char *mark = std::strchr(text + 1, static_cast<char>(FMT_WORD_ENTRY_MARK));
    if (mark == nullptr) return -1;
    int road = 0;
    for (int b = 1; b <= FMT_WORD_ENTRY_INDEX_BYTES; ++b) {
        uint8_t v = static_cast<uint8_t>(mark[b]);
        if ((v & 0x80) == 0) return -1;
        road = road << 7 | (v & 0x7F);
    }
    return road < road_getRoadNameCount(map) ? road : -1;
}

// ---------------------------------------------------------------------------------------------
// Road walks.

struct RoadWalk {
    MapHandle map;
    uint8_t *super; // sector walk; nullptr for the index walk
    int cursor, end;
    bool namesOnly;
    bool words;           // a walk over word entries: roads come out of name order
    int lastWord, lastRoad; // the last word entry read and its road
    int lastIndex;
    char last[2][GEO_NAME_SIZE]; // road names have at most 71 characters
    // The road of the last pair read, which the pairs after it mostly repeat (one per place):
    // its name, whether it matches the key, and whether it sorts after a full array.
    int road;
    bool roadMatches, roadAfter;
    char roadName[GEO_NAME_SIZE];
};
RoadWalk s_road;

void startRoadWalk(MapHandle map, uint8_t *super, int first, int end, bool namesOnly, bool words)
{
    s_road.words = words;
    s_road.lastWord = s_road.lastRoad = -1;
    s_road.map = map;
    s_road.super = super;
    s_road.cursor = first;
    s_road.end = end;
    s_road.namesOnly = namesOnly;
    s_road.lastIndex = -1;
    s_road.last[0][0] = s_road.last[1][0] = '\0';
    s_road.road = -1;
    g_geo.missingMatches = g_geo.capacity;
}

const char *skipHashes(const char *name)
{
    while (*name == '#') ++name;
    return name;
}

// The last result of a full array when it matches the key inside the context: a road that sorts
// after it cannot enter the array, inside the context or not.
const GeoResult *boundingLast(const GeoResult *results, int held)
{
    if (g_geo.shortcutsOff || g_geo.capacity <= 0 || held < g_geo.capacity) return nullptr;
    const GeoResult *last = &results[held - 1];
    return last->outsideContext || !nameMatchesKey(last->name) ? nullptr : last;
}

// Whether a road of `map` that matches the key sorts after such a last result, as the
// comparison orders roads: by name without leading '#', then equal names by their map.
bool sortsAfterLast(const char *name, MapHandle map, const GeoResult *last, bool namesOnly)
{
    int order = std::strncmp(skipHashes(name), skipHashes(last->name), GEO_NAME_SIZE);
    return order > 0 || (order == 0 && !namesOnly && engeo_mapWord(map) > last->map);
}

// In a walk in name order, the roads after one whose name has at most one leading '#' sort no
// earlier than it.
bool nameOrderHolds(const char *name) { return static_cast<uint8_t>(name[name[0] == '#' ? 1 : 0]) > '#'; }

int produceRoad(void *scratch, void *array, int32_t held, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    RoadWalk &w = s_road;
    // Word entries give roads out of their order, so only a walk in name order may stop early.
    if (w.cursor >= w.end || (g_geo.missingMatches <= 0 && !w.words)) return 0;
    if (w.last[0][0] && enaccent_compare(w.last[0], w.last[1], GEO_MAX_ROAD_KEY) == 0 && nameMatchesKey(w.last[0])) {
        ++g_geo.missingMatches;
        w.last[1][0] = '\0';
    }
    int k = w.cursor++;
    int32_t roadIndex, entry;
    if (w.super == nullptr) {
        road_getNameSearchEntry(&roadIndex, &entry, w.map, k);
        if (entry < 0 || entry >= GEO_MASK_ENTRIES || !geo_bit(g_geo.entries, static_cast<uint32_t>(entry))) return 1;
    } else {
        roadIndex = road_mapSectorNameIndex(w.super, k);
        int32_t slot = road_getNamePlaceSlot(w.super, k);
        if (slot < 0 || slot >= GEO_MASK_SLOTS || !geo_bit(g_geo.slots, static_cast<uint32_t>(slot))) return 1;
        entry = road_getSuperSectorPlace(w.super, slot);
    }
    if (roadIndex < 0 || entry < 0) return 1;
    if (w.words) {
        if (roadIndex != w.lastWord) {
            w.lastWord = roadIndex;
            w.lastRoad = roadOfWordEntry(w.map, roadIndex);
        }
        roadIndex = w.lastRoad;
        if (roadIndex < 0) return 1;
    }
    if (roadIndex != w.road) {
        w.road = roadIndex;
        if (engeo_roadName(w.roadName, w.map, roadIndex) <= 0) w.roadName[0] = '\0';
        w.roadMatches = w.roadName[0] && nameMatchesKey(w.roadName);
        w.roadAfter = false;
    }
    if (w.roadName[0] == '\0' || (w.words && !w.roadMatches)) return 1;
    // A full array's last result only moves forward: a road after it stays after it.
    if (!w.roadAfter && w.roadMatches) {
        const GeoResult *last = boundingLast(static_cast<const GeoResult *>(array), held);
        w.roadAfter = last && sortsAfterLast(w.roadName, w.map, last, w.namesOnly);
    }
    // In name order, the rest of the walk would be turned away too.
    if (w.roadAfter) return w.words || !nameOrderHolds(w.roadName) ? 1 : 0;
    if (w.namesOnly) {
        if (roadIndex == w.lastIndex) return 1;
        w.lastIndex = roadIndex;
        std::memset(c, 0, sizeof *c);
        engeo_copyName(c->name, w.roadName);
        c->type = RESULT_ROAD_NAME;
        c->generation = eninit_getGenerationMark();
    } else if (!makeRoadResult(c, w.map, entry, roadIndex, -1, w.roadName)) {
        return 1;
    }
    c->keyMatch = w.roadMatches ? 2 : 1;
    if (w.roadMatches && (w.super == nullptr || !c->outsideContext)) --g_geo.missingMatches;
    std::memcpy(w.last[1], w.last[0], sizeof w.last[0]);
    engeo_copyName(w.last[0], c->name);
    return 1;
}

bool arrayFull(int seen) { return g_geo.capacity > 0 && seen >= g_geo.capacity; }

// Narrow mode: a full array whose last result lies inside the context and matches the key.
bool narrowMode(const GeoResult *results, int seen)
{
    if (!arrayFull(seen)) return false;
    const GeoResult &last = results[g_geo.capacity - 1];
    return !last.outsideContext && (g_geo.rangeLimit || nameMatchesKey(last.name));
}

GeoRange keyRange(MapHandle map, const char *key, int keyLength)
{
    if (keyLength == 0) {
        // "$" and on: names beginning with '#' are left to the second pass.
        int count = road_getRoadNameCount(map);
        return GeoRange{engeo_lookupLow(map, GEO_LIST_ROADS, "$", 1, GEO_BOUND), count - 1};
    }
    GeoRange r;
    r.low = engeo_lookupLow(map, GEO_LIST_ROADS, key, keyLength, GEO_BOUND);
    r.high = engeo_lookupHigh(map, GEO_LIST_ROADS, key, keyLength, GEO_BOUND);
    return r;
}

int matchCount(GeoResult *results, int count)
{
    if (g_geo.keyLength == 0 || g_geo.rangeLimit) return count;
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += results[i].keyMatch ? results[i].keyMatch == 2 : engeo_roadNameMatches(results[i].name);
    return n;
}

// The range of one pass of a key form: 0 the names, 1 the '#' numbers, 2 the word entries.
GeoRange passRange(MapHandle map, int pass, int form)
{
    const char *key = s_forms.text[form];
    int length = s_forms.length[form];
    if (pass == 0) return keyRange(map, key, length);
    char marked[GEO_MAX_ROAD_KEY + 2];
    marked[0] = pass == 1 ? '#' : static_cast<char>(FMT_WORD_ENTRY_MARK);
    if (pass == 2 && length > FMT_WORD_ENTRY_MAX_WORDS) length = FMT_WORD_ENTRY_MAX_WORDS;
    std::memcpy(marked + 1, key, static_cast<size_t>(length));
    marked[length + 1] = '\0';
    return GeoRange{engeo_lookupLow(map, GEO_LIST_ROADS, marked, length + 1, GEO_BOUND),
                    engeo_lookupHigh(map, GEO_LIST_ROADS, marked, length + 1, GEO_BOUND)};
}

// Sets the running key from a typed key: leading '#' skipped. False when it is too long.
bool startRoadKey(const char *key, char *hashed)
{
    while (*key == '#') ++key;
    if (!engeo_setRunningKey(key, GEO_MAX_ROAD_KEY)) return false;
    buildKeyForms();
    hashed[0] = '#';
    std::strcpy(hashed + 1, g_geo.key);
    const GeoSearchContext &c = g_geo.context;
    if (!c.noArea) g_geo.area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
    engeo_resetFilterRanges();
    return true;
}

int eligibleMapCount()
{
    return englobal_getRoadMapCount() > GEO_MASK_MAPS ? GEO_MASK_MAPS : englobal_getRoadMapCount();
}

int doRoadSearch(GeoResult *results, int capacity, const char *key, bool namesOnly, bool stopWhenFull)
{
    GeoNameBatch batch;
    if (capacity < 0) capacity = 0;
    char hashed[GEO_MAX_ROAD_KEY + 2];
    if (!startRoadKey(key, hashed)) return 0;
    const GeoSearchContext &c = g_geo.context;
    engeo_beginCollect(results, capacity);
    int seen = 0;
    MapHandle *maps = englobal_getRoadMaps();
    for (int m = 0; m < eligibleMapCount() && !(stopWhenFull && arrayFull(seen)); ++m) {
        MapHandle map = maps[m];
        if (!engeo_isEligible(map)) continue;
        bool narrow = narrowMode(results, seen);
        bool contextWalk = c.noArea || narrow;
        if (!geo_bit(g_geo.maps[contextWalk ? GEO_LEVEL0 : GEO_REGION], static_cast<uint32_t>(m))) continue;
        // An empty key lists every road by its name; word entries only add roads to a typed key.
        int passes = g_geo.keyLength == 0 ? 2 : 3;
        for (int step = 0; step < passes * s_forms.count && !(stopWhenFull && arrayFull(seen)); ++step) {
            int pass = step % passes, form = step / passes;
            GeoRange range = passRange(map, pass, form);
            // Names after a full array's bounding last result would only be turned away.
            const GeoResult *last = pass == 0 ? boundingLast(results, seen < capacity ? seen : capacity) : nullptr;
            const char *bound = last ? skipHashes(last->name) : nullptr;
            if (bound && static_cast<uint8_t>(bound[0]) > '#' && !range.empty()) {
                // Names after it in byte order sort after it; so do equal names of a later map.
                int32_t high = engeo_lastUpTo(map, GEO_LIST_ROADS, bound, namesOnly || engeo_mapWord(map) <= last->map);
                if (high < range.high) range.high = high;
            }
            if (range.empty()) continue;
            bool words = pass == 2;
            int entries = engeo_placeEntryCount(map);
            engeo_fillEntries(map);
            int left = entries;
            if (contextWalk) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.postalCode, 7, 7);
            if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.region, 5, 5);
            if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.country, 6, 6);
            if (left && !c.noArea) left = engeo_keepEntriesInArea(g_geo.entries, entries, map, &g_geo.area);
            if (left == 0) continue;
            GeoResult scratch;
            if (contextWalk) {
                left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.level0Place, 0, 0);
                if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.place, 0, 4);
                if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.city, 0, 4);
                if (left == 0) continue;
                int first, end;
                nameSearchEntries(map, range, &first, &end);
                startRoadWalk(map, nullptr, first, end, namesOnly, words);
                seen = gebsrch_collectSorted(results, capacity, seen, produceRoad, engeo_compareResults, nullptr,
                                             &scratch, sizeof scratch);
            } else {
                engeo_computeFilterRanges(map);
                for (int i = 0; i < engeo_superSectorCount(map, 0) && !(stopWhenFull && arrayFull(seen)); ++i) {
                    if (!geo_bit(g_geo.supers, static_cast<uint32_t>(i))) continue;
                    uint8_t *super = engeo_superSector(map, 0, i);
                    if (super == nullptr) continue;
                    svm_lockSector(super);
                    if (engeo_markSectorSlots(super) > 0) {
                        int first, end;
                        namePositions(super, range, &first, &end);
                        startRoadWalk(map, super, first, end, namesOnly, words);
                        seen = gebsrch_collectSorted(results, capacity, seen, produceRoad, engeo_compareResults,
                                                     nullptr, &scratch, sizeof scratch);
                    }
                    svm_unlockSector(super);
                }
            }
        }
    }
    int count = seen < capacity ? seen : capacity;
    if (stopWhenFull) {
        engeo_forgetKeyMatches(results, count);
        return count;
    }
    count = matchCount(results, count);
    return engeo_finishSearch(results, capacity, count, namesOnly ? RESULT_ROAD_NAME : RESULT_ROAD,
                              namesOnly ? RESULT_ROAD_NAME : RESULT_ROAD);
}

// The road a crossing or house-number search starts from: its name and its own name range.
bool roadOfResult(const GeoResult *road, char *name)
{
    if (!engeo_checkGeneration(road) || englobal_getRoadMapCount() == 0) return false;
    if (road->type != RESULT_ROAD && road->type != RESULT_ROAD_NAME) return false;
    GeoAddress address;
    if (!engeo_getResultAddress(&address, road)) return false;
    engeo_copyName(name, address.lines[9]);
    return name[0] != '\0';
}

// The entries that carry a road name of `range`, through the road-name search index.
int markEntriesOfNames(MapHandle map, const GeoRange &range)
{
    int entries = engeo_placeEntryCount(map);
    std::memset(g_geo.entries, 0, static_cast<size_t>(entries / 8 + 1));
    int first, end, marked = 0;
    nameSearchEntries(map, range, &first, &end);
    for (int k = first; k < end; ++k) {
        int32_t name, entry;
        road_getNameSearchEntry(&name, &entry, map, k);
        if (entry >= 0 && entry < entries && !geo_bit(g_geo.entries, static_cast<uint32_t>(entry))) {
            geo_setBit(g_geo.entries, static_cast<uint32_t>(entry));
            ++marked;
        }
    }
    return marked;
}

// The context filters of crossing and house-number searches; marks the super sectors to walk.
bool filterForRoad(MapHandle map, const char *postal)
{
    const GeoSearchContext &c = g_geo.context;
    int entries = engeo_placeEntryCount(map), left = entries;
    if (c.noArea) left = engeo_filterEntriesByName(g_geo.entries, entries, map, postal, 7, 7);
    if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.region, 5, 5);
    if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.country, 6, 6);
    if (left == 0) return false;
    if (c.noArea) {
        left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.level0Place, 0, 0);
        if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.place, 0, 4);
        if (left) left = engeo_filterEntriesByName(g_geo.entries, entries, map, c.city, 0, 4);
        return left > 0 && engeo_markSuperSectorsOfEntries(map) > 0;
    }
    left = engeo_keepEntriesInArea(g_geo.entries, entries, map, &g_geo.area);
    engeo_computeFilterRanges(map);
    return left > 0;
}

// ---------------------------------------------------------------------------------------------
// Crossings.

struct CrossingWalk {
    MapHandle map;
    uint8_t *sector;
    uint32_t cursor, end;
    int roadFirst, roadEnd; // positions of the road's names in the super sector
    GeoRange roadNames, key;
    int32_t roadIndex;
    RoadNode nodes[2];
    uint32_t segment; // the road's segment being examined, 0 = none
    int attached;     // next attached segment over both nodes
    bool pending;
    int pendingEntry;
    int32_t pendingIndex;
    int narrowCounter;
};
CrossingWalk s_cross;

// Road-name index and place entry of a segment's name at `position`.
bool nameOfSegment(uint8_t *sector, int position, int32_t *roadIndex, int *entry)
{
    uint8_t *super = svm_getSector(gebytes_readU32(sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
    if (super == nullptr) return false;
    svm_lockSector(super);
    *roadIndex = road_mapSectorNameIndex(super, position);
    int32_t slot = road_getNamePlaceSlot(super, position);
    *entry = slot < 0 ? -1 : road_getSuperSectorPlace(super, slot);
    svm_unlockSector(super);
    return *roadIndex >= 0 && *entry >= 0;
}

bool isCrossingName(int32_t index)
{
    const CrossingWalk &w = s_cross;
    return index > 0 && !w.roadNames.holds(index) && w.key.holds(index);
}

bool nextRoadSegment()
{
    CrossingWalk &w = s_cross;
    RoadSegment s;
    while (w.cursor < w.end && road_decodeSegment(&s, w.sector, w.cursor)) {
        w.cursor += s.recordSize;
        int position =
            (s.attributes & FMT_SEG_NAME1) ? s.nameIndex1 : ((s.attributes & FMT_SEG_NAME2) ? s.nameIndex2 : -1);
        if (position < w.roadFirst || position >= w.roadEnd) continue;
        int32_t roadIndex;
        int entry;
        if (!nameOfSegment(w.sector, position, &roadIndex, &entry)) continue;
        w.roadIndex = roadIndex;
        w.segment = s.address;
        w.attached = 0;
        if (!road_getNodeEx(&w.nodes[0], s.end1, 0)) w.nodes[0].flags = 0;
        if (s.end2 == 0 || !road_getNodeEx(&w.nodes[1], s.end2, 0)) w.nodes[1].flags = 0;
        return true;
    }
    return false;
}

int produceCrossing(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    CrossingWalk &w = s_cross;
    if (w.pending) {
        w.pending = false;
        makeRoadResult(c, w.map, w.pendingEntry, w.pendingIndex, w.roadIndex);
        return 1;
    }
    for (;;) {
        if (w.segment == 0 && !nextRoadSegment()) return 0;
        int counts[2] = {static_cast<int>(w.nodes[0].flags & FMT_NODE_SEGMENT_MASK),
                         static_cast<int>(w.nodes[1].flags & FMT_NODE_SEGMENT_MASK)};
        if (w.attached >= counts[0] + counts[1]) {
            w.segment = 0;
            continue;
        }
        int k = w.attached++;
        uint32_t other = k < counts[0] ? w.nodes[0].segments[k] : w.nodes[1].segments[k - counts[0]];
        if (other == w.segment) return 1;
        uint8_t *sector;
        int32_t p1, p2;
        if (!engeo_segmentNamePositions(&p1, &p2, &sector, other)) return 1;
        int32_t i1 = -1, i2 = -1;
        int e1 = -1, e2 = -1;
        if (p1 >= 0) nameOfSegment(sector, p1, &i1, &e1);
        if (p2 >= 0) nameOfSegment(sector, p2, &i2, &e2);
        bool q1 = e1 >= 0 && isCrossingName(i1), q2 = e2 >= 0 && isCrossingName(i2);
        if (q1 && q2) {
            w.pending = true;
            w.pendingEntry = e1;
            w.pendingIndex = i2;
        }
        if (q1) makeRoadResult(c, w.map, e1, i1, w.roadIndex);
        else if (q2) makeRoadResult(c, w.map, e2, i2, w.roadIndex);
        return 1;
    }
}

void narrowCrossingRange(void *last)
{
    bool act = s_cross.narrowCounter == 0;
    s_cross.narrowCounter = (s_cross.narrowCounter + 1) % 10;
    if (!act) return;
    auto *r = static_cast<GeoResult *>(last);
    MapHandle map = engeo_resultMap(r);
    char name[GEO_NAME_SIZE];
    if (map == nullptr || engeo_roadName(name, map, static_cast<int>(r->nameKey)) <= 0) return;
    int32_t high = engeo_lookupHigh(s_cross.map, GEO_LIST_ROADS, name, static_cast<int>(std::strlen(name)), GEO_BOUND);
    if (high >= 0 && high < s_cross.key.high) s_cross.key.high = high;
}

// Calls `walk(super, sector)` for each sector of the marked super sectors with the positions
// of the road's names.
template <typename Walk> int walkRoadSectors(MapHandle map, const GeoRange &roadNames, Walk walk)
{
    for (int i = 0; i < engeo_superSectorCount(map, 0); ++i) {
        if (!geo_bit(g_geo.supers, static_cast<uint32_t>(i))) continue;
        uint8_t *super = engeo_superSector(map, 0, i);
        if (super == nullptr) continue;
        svm_lockSector(super);
        int first = 0, end = 0;
        if (engeo_markSectorSlots(super) > 0) namePositions(super, roadNames, &first, &end);
        int sectorFirst = static_cast<int>(gebytes_readU16(super + FMT_RSS_FIRST_SECTOR)),
            sectorEnd = static_cast<int>(gebytes_readU16(super + FMT_RSS_END_SECTOR));
        for (int k = sectorFirst; first < end && k < sectorEnd; ++k) {
            uint8_t *sector = engeo_sector(map, 0, k);
            if (sector == nullptr || roadfile_lockSector(sector) == 0) continue;
            walk(sector, first, end);
            roadfile_unlockSector(sector);
        }
        svm_unlockSector(super);
    }
    return 0;
}

uint32_t segmentsEnd(const uint8_t *sector)
{
    return gebytes_readU32(sector + FMT_RS_SEGMENT_BASE) +
           gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1));
}

// ---------------------------------------------------------------------------------------------
// House numbers.

struct HouseWalk {
    MapHandle map;
    uint8_t *sector;
    HouseNumberCursor numbers; // keeps the stream position between segments
    uint32_t cursor, end;
    int roadFirst, roadEnd;
    int32_t number;
    HouseNumberRanges ranges;
    int side;
    int64_t queryLow, queryHigh;
    bool inProgress;
    uint32_t segment;
    int position, entry;
};
HouseWalk s_house;

void restartQuery()
{
    s_house.queryLow = s_house.number;
    s_house.queryHigh = s_house.number == 0 ? HOUSE_QUERY_END : s_house.number;
}

bool nextHouseSegment()
{
    HouseWalk &w = s_house;
    uint32_t size, attributes;
    int32_t position;
    while (w.cursor < w.end && (size = road_scanSegmentName(&attributes, &position, w.sector, w.cursor)) != 0) {
        uint32_t address = w.cursor;
        w.cursor += size;
        if (!(attributes & FMT_SEG_HOUSE_NUMBERS) || position < w.roadFirst || position >= w.roadEnd) continue;
        uint8_t *super = svm_getSector(gebytes_readU32(w.sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
        int32_t slot = super ? road_getNamePlaceSlot(super, position) : -1;
        if (slot < 0 || slot >= GEO_MASK_SLOTS || !geo_bit(g_geo.slots, static_cast<uint32_t>(slot))) continue;
        if (!road_nextHouseNumberRanges(&w.ranges, &w.numbers, w.sector, address)) continue;
        w.entry = road_getSuperSectorPlace(super, slot);
        w.segment = address;
        w.position = position;
        w.side = 0;
        w.inProgress = true;
        restartQuery();
        return true;
    }
    return false;
}

// "low" or "low - high", then ", " and the road's name when there is one and it fits.
void houseName(char *out, int32_t low, int32_t high, const char *road)
{
    if (low == high) std::snprintf(out, GEO_NAME_SIZE, "%d", low);
    else std::snprintf(out, GEO_NAME_SIZE, "%d - %d", low, high);
    if (road[0]) engeo_appendQualifier(out, road);
}

// Whether a map can still give the full array a house number: with a number typed, its least
// candidates are that number on each of the road names they can carry (longer numbers sort
// after it), and a candidate of another map that compares after the last result is turned away
// whatever it is. `roads` reads the names; it gives 0 when one cannot be read.
constexpr int HOUSE_BOUND_NAMES = 16; // more names in the road's range: the map is walked
template <typename Roads>
bool mapMayEnter(MapHandle map, int names, Roads roads, int32_t number, const GeoResult *results, int held)
{
    if (g_geo.shortcutsOff || number == 0 || g_geo.capacity <= 0 || held < g_geo.capacity || names > HOUSE_BOUND_NAMES)
        return true;
    const GeoResult &last = results[held - 1];
    GeoResult least;
    std::memset(&least, 0, sizeof least);
    least.type = RESULT_ADDRESS;
    least.map = engeo_mapWord(map);
    if (least.map == last.map) return true; // a candidate of the last result's own map may merge into it
    for (int i = 0; i < names; ++i) {
        char road[GEO_NAME_SIZE];
        if (roads(road, i) <= 0) return true;
        houseName(least.name, number, number, road);
        if (engeo_compareCandidates(&least, const_cast<GeoResult *>(&last)) <= 0) return true;
    }
    return false;
}

void makeHouseResult(GeoResult *c, int32_t low, int32_t high)
{
    HouseWalk &w = s_house;
    std::memset(c, 0, sizeof *c);
    int32_t roadIndex =
        road_mapSectorNameIndex(svm_getSector(gebytes_readU32(w.sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER), w.position);
    char road[GEO_NAME_SIZE];
    if (roadIndex < 0 || engeo_roadName(road, w.map, roadIndex) <= 0) road[0] = '\0';
    houseName(c->name, low, high, road);
    c->map = engeo_mapWord(w.map);
    c->nameKey = static_cast<uint32_t>(roadIndex < 0 ? 0 : roadIndex);
    c->segment = static_cast<int32_t>(w.segment);
    c->parentKey = static_cast<uint32_t>(low);
    c->type = RESULT_ADDRESS;
    c->generation = eninit_getGenerationMark();
    GeoPlaceEntry e;
    if (engeo_readPlaceEntry(&e, w.map, w.entry)) {
        std::memcpy(c->hierarchy, e.levels, sizeof c->hierarchy);
        if (g_geo.context.postalCode[0]) c->postalCodeIndex = e.postal;
    }
    engeo_markOutsideContext(c);
    for (int l = 0; l < enfrmgeo_getLevelSlot(ENFRMGEO_SLOT_ROAD) && l < GEO_LEVELS; ++l) c->hierarchy[l] = 0;
}

int produceHouseNumber(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    auto *c = static_cast<GeoResult *>(scratch);
    c->name[0] = '\0';
    HouseWalk &w = s_house;
    if (!w.inProgress && !nextHouseSegment()) return 0;
    for (;;) {
        if (w.queryHigh > HOUSE_QUERY_END) {
            if (w.side == 0) {
                w.side = 1;
                restartQuery();
                continue;
            }
            w.inProgress = false;
            return 1;
        }
        int32_t first = w.side == 0 ? w.ranges.first0 : w.ranges.first1,
                last = w.side == 0 ? w.ranges.last0 : w.ranges.last1;
        int mixed = w.side == 0 ? w.ranges.mixed0 : w.ranges.mixed1;
        int32_t low = 0, high = 0;
        bool hit =
            first != 0 && engeo_clampHouseRange(&low, &high, first, last, mixed, static_cast<int32_t>(w.queryLow),
                                                static_cast<int32_t>(w.queryHigh));
        w.queryLow *= 10;
        w.queryHigh = w.queryHigh * 10 + 9;
        if (hit) {
            makeHouseResult(c, low, high);
            return 1;
        }
    }
}

// The road names a crossing or house-number search walks: its own name, or with prefixMatch the
// names that begin with it. A folded binary search is no search over a list in exact order (an
// accented spelling between them sends it astray): the names begin with it byte for byte.
GeoRange ownRoadRange(MapHandle map, const char *name)
{
    return engeo_lookupRange(map, GEO_LIST_ROADS, name, g_geo.context.prefixMatch ? GEO_PREFIX : GEO_EXACT);
}

bool roadMapTakesPart(const GeoResult *road, int m, MapHandle map)
{
    const GeoSearchContext &c = g_geo.context;
    if (!engeo_isEligible(map)) return false;
    if (road->type == RESULT_ROAD && c.noArea)
        return engeo_resultMap(road) == map && geo_bit(g_geo.maps[GEO_LEVEL0], static_cast<uint32_t>(m));
    return geo_bit(g_geo.maps[c.noArea ? GEO_LEVEL0 : GEO_REGION], static_cast<uint32_t>(m));
}

} // namespace

int engeo_roadNameMatches(const char *name)
{
    bool number = *name == '#';
    while (*name == '#') ++name;
    if (g_geo.keyLength == 0 || beginsWithAForm(name)) return 1;
    if (number) return 0; // road numbers match from their start only
    // Any word of the name as it is shown, apostrophes as blanks.
    char shown[ROAD_NAME_SIZE];
    road_formatName(shown, name);
    for (char *c = shown; *c; ++c)
        if (*c == '\'') *c = ' ';
    for (int p = 0; shown[p]; ++p)
        if (!isBlank(shown[p]) && p > 0 && isBlank(shown[p - 1]) && beginsWithAForm(shown + p)) return 1;
    return beginsWithAForm(shown) ? 1 : 0;
}

int engeo_searchRoads(GeoResult *results, int capacity, const char *key)
{
    return doRoadSearch(results, capacity, key, false, false);
}
int engeo_searchRoadNames(GeoResult *results, int capacity, const char *key)
{
    return doRoadSearch(results, capacity, key, true, false);
}

int engeo_countRoads(GeoResult *results, int capacity, const char *key)
{
    uint8_t previous = g_geo.rangeLimit;
    g_geo.rangeLimit = 1;
    int n = doRoadSearch(results, capacity, key, false, true);
    g_geo.rangeLimit = previous;
    engeo_setPreferredResult(nullptr);
    return n;
}

int engeo_searchIntersections(GeoResult *results, int capacity, const GeoResult *road, const char *key)
{
    GeoNameBatch batch;
    if (capacity < 0) capacity = 0;
    char roadName[GEO_NAME_SIZE], hashed[GEO_MAX_ROAD_KEY + 2];
    if (!roadOfResult(road, roadName) || !startRoadKey(key, hashed)) return 0;
    engeo_beginCollect(results, capacity);
    int seen = 0;
    MapHandle *maps = englobal_getRoadMaps();
    for (int m = 0; m < eligibleMapCount(); ++m) {
        MapHandle map = maps[m];
        if (!roadMapTakesPart(road, m, map)) continue;
        for (int pass = 0; pass < 2; ++pass) {
            GeoRange own = ownRoadRange(map, roadName);
            GeoRange keys =
                pass == 0 ? keyRange(map, g_geo.key, g_geo.keyLength)
                          : GeoRange{engeo_lookupLow(map, GEO_LIST_ROADS, hashed, g_geo.keyLength + 1, GEO_BOUND),
                                     engeo_lookupHigh(map, GEO_LIST_ROADS, hashed, g_geo.keyLength + 1, GEO_BOUND)};
            if (own.empty() || keys.empty() || markEntriesOfNames(map, own) == 0) continue;
            if (!filterForRoad(map, g_geo.context.postalCode)) continue;
            walkRoadSectors(map, own, [&](uint8_t *sector, int first, int end) {
                std::memset(&s_cross, 0, sizeof s_cross);
                s_cross.map = map;
                s_cross.sector = sector;
                s_cross.cursor = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
                s_cross.end = segmentsEnd(sector);
                s_cross.roadFirst = first;
                s_cross.roadEnd = end;
                s_cross.roadNames = own;
                s_cross.key = keys;
                GeoResult scratch;
                seen = gebsrch_collectSorted(results, capacity, seen, produceCrossing, engeo_compareResults,
                                             narrowCrossingRange, &scratch, sizeof scratch);
            });
        }
    }
    int count = matchCount(results, seen < capacity ? seen : capacity);
    return engeo_finishSearch(results, capacity, count, RESULT_ROAD, RESULT_ROAD);
}

int engeo_searchHouseNumbers(GeoResult *results, int capacity, const GeoResult *road, const char *key)
{
    GeoNameBatch batch;
    if (capacity < 0) capacity = 0;
    if (!engeo_checkGeneration(road) || englobal_getRoadMapCount() == 0) return 0;
    if (road->type != RESULT_ROAD && road->type != RESULT_ROAD_NAME) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 10, "invalid resultType=%d\n", road->type);
        return 0;
    }
    char roadName[GEO_NAME_SIZE];
    if (!roadOfResult(road, roadName)) return 0;
    int32_t number = 0;
    char digits[16] = "";
    if (key[0]) {
        int64_t v = 0;
        for (const char *p = key; *p >= '0' && *p <= '9' && v <= HOUSE_MAX_KEY; ++p) v = v * 10 + (*p - '0');
        if (v < 1 || v > HOUSE_MAX_KEY) return 0;
        number = static_cast<int32_t>(v);
        std::snprintf(digits, sizeof digits, "%d", number);
    }
    // The numbers begin with the key's digits: "12A" lists 12.
    engeo_setRunningKey(digits, GEO_MAX_KEY);
    const GeoSearchContext &c = g_geo.context;
    if (!c.noArea) g_geo.area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
    engeo_resetFilterRanges();
    // Without a postal code in the context, the road's own one narrows the places.
    char postal[GEO_NAME_SIZE];
    engeo_copyName(postal, c.postalCode);
    MapHandle roadMap = engeo_resultMap(road);
    if (postal[0] == '\0' && roadMap && road->postalCodeIndex) engeo_postalName(postal, roadMap, road->postalCodeIndex);
    engeo_beginCollect(results, capacity);
    int seen = 0;
    MapHandle *maps = englobal_getRoadMaps();
    // Maps in the order the comparison gives equal names, so that a full array's last result
    // comes from the lowest maps and the maps after it can be passed over. Without a number
    // none can be passed over: those maps are read from the last, so that the first ones, which
    // the next keystroke's search reads, are still in the map cache then.
    static_assert(GEO_MASK_MAPS <= 256);
    uint8_t order[GEO_MASK_MAPS];
    int mapCount = eligibleMapCount();
    for (int m = 0; m < mapCount; ++m) {
        int at = m;
        while (at > 0 && engeo_mapWord(maps[order[at - 1]]) > engeo_mapWord(maps[m])) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = static_cast<uint8_t>(m);
    }
    for (int o = 0; o < mapCount; ++o) {
        int m = order[number == 0 ? mapCount - 1 - o : o];
        MapHandle map = maps[m];
        if (!engeo_isEligible(map) ||
            !geo_bit(g_geo.maps[c.noArea ? GEO_LEVEL0 : GEO_REGION], static_cast<uint32_t>(m)))
            continue;
        int held = seen < capacity ? seen : capacity;
        // Matched exactly, the road's names in any map are its own: no name of the map is read.
        if (!c.prefixMatch && !mapMayEnter(map, 1, [&](char *out, int) { return engeo_copyName(out, roadName), 1; },
                                          number, results, held))
            continue;
        GeoRange own = ownRoadRange(map, roadName);
        if (own.empty() ||
            !mapMayEnter(map, own.high - own.low + 1,
                         [&](char *out, int i) { return engeo_roadName(out, map, own.low + i); }, number, results, held) ||
            markEntriesOfNames(map, own) == 0)
            continue;
        if (c.noArea) {
            if (!filterForRoad(map, postal)) continue;
        } else if (!filterForRoad(map, c.postalCode)) {
            continue;
        }
        walkRoadSectors(map, own, [&](uint8_t *sector, int first, int end) {
            std::memset(&s_house, 0, sizeof s_house);
            s_house.map = map;
            s_house.sector = sector;
            s_house.cursor = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
            s_house.end = segmentsEnd(sector);
            s_house.roadFirst = first;
            s_house.roadEnd = end;
            s_house.number = number;
            road_startHouseNumbers(&s_house.numbers, sector);
            GeoResult scratch;
            seen = gebsrch_collectSorted(results, capacity, seen, produceHouseNumber, engeo_compareResults, nullptr,
                                         &scratch, sizeof scratch);
        });
    }
    int count = seen < capacity ? seen : capacity;
    if (!g_geo.rangeLimit && g_geo.keyLength > 0) count = enaccent_countMatches(results, g_geo.key, count);
    return engeo_finishSearch(results, capacity, count, RESULT_ADDRESS, RESULT_ADDRESS);
}

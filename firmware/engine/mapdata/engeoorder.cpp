// The geocoder's result ordering: the comparator that keeps a search's array sorted and
// merges duplicates, the finishing steps of every search, the preferred result, and the
// qualifiers that tell equal names apart.
#include "engine/general/gebytes.h"
#include "engine/general/enaccent.h"
#include "engine/general/gebsrch.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enroad.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// At the first difference, the end of a name, then ',', then ' ' sort before every other
// character, tested in that order for both names: "TOWN 1" sorts before "TOWN 1 12" whichever
// comes first (testing one name for all three first put each before the other).
int sortsFirst(char a, char b)
{
    for (char c : {'\0', ',', ' '}) {
        if (a == c) return -1;
        if (b == c) return 1;
    }
    return 0;
}
const char *skipHashes(const char *s)
{
    while (*s == '#') ++s;
    return s;
}
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Plain byte order without the separator rules of engeo_compareNames. It orders results while they
// are collected, not the finished list.
int compareText(const char *a, const char *b) { return sign(std::strncmp(a, b, GEO_NAME_SIZE)); }

// Two place indexes, of the same map or compared by name across maps.
int comparePlaces(MapHandle ma, int a, MapHandle mb, int b, bool postal = false)
{
    // Indexes are comparable within one map only. Across maps the names decide, and a zero index
    // gives an empty name, which sorts first.
    if (ma == mb) return sign(a - b);
    char na[GEO_NAME_SIZE], nb[GEO_NAME_SIZE];
    na[0] = nb[0] = '\0';
    if (a && ma) postal ? engeo_postalName(na, ma, a) : engeo_placeName(na, ma, a);
    if (b && mb) postal ? engeo_postalName(nb, mb, b) : engeo_placeName(nb, mb, b);
    return compareText(na, nb);
}

// The group 0-4: the sets of non-zero entries, matched across levels. Across maps the entries
// compare by name: each is read once, not once for every entry it is matched against.
int compareSettlements(const GeoResult *c, MapHandle mc, const GeoResult *h, MapHandle mh)
{
    constexpr int GROUP = 5;
    char names[2][GROUP][GEO_NAME_SIZE];
    if (mc != mh)
        for (int l = 0; l < GROUP; ++l) {
            names[0][l][0] = names[1][l][0] = '\0';
            if (c->hierarchy[l] && mc) engeo_placeName(names[0][l], mc, c->hierarchy[l]);
            if (h->hierarchy[l] && mh) engeo_placeName(names[1][l], mh, h->hierarchy[l]);
        }
    auto same = [&](int x, int l, int k) {
        const GeoResult *rx = x == 0 ? c : h, *ry = x == 0 ? h : c;
        if (mc == mh) return rx->hierarchy[l] == ry->hierarchy[k];
        return compareText(names[x][l], names[1 - x][k]) == 0;
    };
    // The level of x's unmatched entry with the smallest index, -1 when every one is matched.
    auto unmatched = [&](int x) {
        const GeoResult *rx = x == 0 ? c : h, *ry = x == 0 ? h : c;
        int best = -1;
        for (int l = 0; l < GROUP; ++l) {
            int v = rx->hierarchy[l];
            if (v == 0) continue;
            bool matched = false;
            for (int k = 0; k < GROUP && !matched; ++k) matched = ry->hierarchy[k] != 0 && same(x, l, k);
            if (!matched && (best < 0 || v < rx->hierarchy[best])) best = l;
        }
        return best;
    };
    // Equal when neither side has an entry the other lacks, whatever levels hold them: 5, 0, 9
    // against 9, 5, 0. A side with an extra entry sorts after one without; if both have one, the
    // smallest unmatched entries decide, so 5, 9 sorts after 5, 7.
    int uc = unmatched(0), uh = unmatched(1);
    if (uc < 0 && uh < 0) return 0;
    if (uh < 0) return 1;
    if (uc < 0) return -1;
    if (mc == mh) return sign(c->hierarchy[uc] - h->hierarchy[uh]);
    return compareText(names[0][uc], names[1][uh]);
}

} // namespace

int engeo_compareNumberNames(const char *a, const char *b)
{
    int i = 0;
    while (i < GEO_NAME_SIZE && a[i] == b[i] && a[i] != '\0') ++i;
    if (i == GEO_NAME_SIZE || a[i] == b[i]) return 0;
    // The longer run of digits is the larger number: "12" against "9" differs at the first
    // character, but 12 has one digit more and sorts after. Runs of equal length are decided by
    // the first differing digit.
    if (isDigit(a[i]) && isDigit(b[i])) {
        int difference = a[i] - b[i];
        int j = i + 1;
        while (j < GEO_NAME_SIZE && isDigit(a[j]) && isDigit(b[j])) ++j;
        if (j < GEO_NAME_SIZE && isDigit(a[j])) return 1;
        if (j < GEO_NAME_SIZE && isDigit(b[j])) return -1;
        return sign(difference);
    }
    // A digit against anything else, even the end of the name, makes the longer number: "12" and
    // "12A" both sort before "123".
    if (isDigit(a[i])) return 1;
    if (isDigit(b[i])) return -1;
    if (int first = sortsFirst(a[i], b[i])) return first;
    // Compared unsigned, so that bytes above 127 sort after ASCII whether or not char is signed.
    return sign(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
}

int engeo_compareNames(const char *a, const char *b)
{
    int i = 0;
    while (i < GEO_NAME_SIZE && a[i] == b[i] && a[i] != '\0') ++i;
    if (i == GEO_NAME_SIZE || a[i] == b[i]) return 0;
    if (int first = sortsFirst(a[i], b[i])) return first;
    return sign(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
}

// Tests from the coarsest difference to the finest and, when none is left, merges the candidate
// into the held result, so a return of 0 can change `h`. The array stays searchable only while
// these tests, and the fields they read, remain the same for the whole search.
int engeo_compareCandidates(const GeoResult *c, GeoResult *h)
{
    const char *cn = skipHashes(c->name), *hn = skipHashes(h->name);
    if (g_geo.keyLength > 0) {
        auto matches = [](const GeoResult *r, const char *name) {
            if (r->type != RESULT_ROAD && r->type != RESULT_ROAD_NAME)
                return enaccent_compare(name, g_geo.key, g_geo.keyLength) == 0;
            // keyMatch caches the answer for roads: 0 is not yet known, 2 is a match, any other
            // value is none.
            return r->keyMatch ? r->keyMatch == 2 : engeo_roadNameMatches(name) != 0;
        };
        bool cm = matches(c, cn), hm = matches(h, hn);
        if (cm != hm) return cm ? -1 : 1;
        if (!cm) return 0; // every non-matching candidate collapses into one, unmerged
    }
    if (c->outsideContext != h->outsideContext) return c->outsideContext ? 1 : -1;
    int r =
        c->type == RESULT_ADDRESS && h->type == RESULT_ADDRESS ? engeo_compareNumberNames(cn, hn) : compareText(cn, hn);
    if (r) return r;
    if (c->type != h->type) return c->type < h->type ? -1 : 1;
    // Roads and addresses of different maps never merge; the types that go on from here can, when
    // their places have equal names.
    if (c->map != h->map && (c->type == RESULT_ROAD || c->type == RESULT_ADDRESS)) return c->map < h->map ? -1 : 1;
    MapHandle mc = engeo_resultMap(c), mh = c->map == h->map ? mc : engeo_resultMap(h);
    if (c->map != h->map) {
        if ((r = comparePlaces(mc, c->segment, mh, h->segment))) return r;
    } else if (c->type != RESULT_ADDRESS && c->segment != h->segment) {
        return c->segment < h->segment ? -1 : 1;
    }
    if ((r = compareSettlements(c, mc, h, mh))) return r;
    // Levels 5 and 6 must agree level by level, unlike the lower five, which are matched as a set.
    for (int l = 5; l <= 6; ++l)
        if ((r = comparePlaces(mc, c->hierarchy[l], mh, h->hierarchy[l]))) return r;
    if (g_geo.context.postalCode[0] && (r = comparePlaces(mc, c->postalCodeIndex, mh, h->postalCodeIndex, true)))
        return r;
    // A duplicate: merged into the held result.
    if (c->type == RESULT_ROAD && c->segment < 0 && !c->outsideContext) ++g_geo.missingMatches;
    if (c->rectCount) {
        if (h->rectCount) {
            h->rect.left = std::min(h->rect.left, c->rect.left);
            h->rect.bottom = std::min(h->rect.bottom, c->rect.bottom);
            h->rect.right = std::max(h->rect.right, c->rect.right);
            h->rect.top = std::max(h->rect.top, c->rect.top);
            h->rectCount += c->rectCount;
        } else {
            h->rect = c->rect;
            h->rectCount = c->rectCount;
        }
    }
    ++h->duplicateCount;
    return 0;
}

// Must come before a search through engeo_compareResults, which is given just an index and takes
// the array from g_geo.
void engeo_beginCollect(GeoResult *results, int capacity)
{
    g_geo.results = results;
    g_geo.capacity = capacity;
}

int engeo_compareResults(const void *candidate, int32_t index)
{
    return engeo_compareCandidates(static_cast<const GeoResult *>(candidate), &g_geo.results[index]);
}

// ---------------------------------------------------------------------------------------------
// The preferred result.

void engeo_setPreferredResult(const GeoResult *result)
{
    // Null clears it; engeo_insertPreferred takes the empty name to mean that nothing is
    // preferred.
    if (result == nullptr) {
        std::memset(&g_geo.preferred, 0, sizeof g_geo.preferred);
        return;
    }
    g_geo.preferred = *result;
    g_geo.preferred.name[GEO_NAME_SIZE - 1] = '\0';
    g_geo.preferred.keyMatch = 0; // of its own search's key
    engeo_cutAt(g_geo.preferred.name, ',', result->type == RESULT_ADDRESS ? 2 : 1);
}

// Puts the remembered result into a collected array and returns the new count, or -1 with the
// array untouched when the result does not apply. Must run before engeo_qualifyDuplicates, because
// the search needs the collecting order and the names without qualifiers.
int engeo_insertPreferred(GeoResult *results, int count, int capacity, uint8_t type)
{
    GeoResult &p = g_geo.preferred;
    if (p.name[0] == '\0' || !eninit_isCurrentGeneration(p.generation) || p.type != type || capacity <= 0) return -1;
    g_geo.results = results;
    int32_t found = gebsrch_search(&p, engeo_compareResults, count);
    if (found >= 0) {
        // Generation 0 is a mark that stays with the result through the later sorting, for
        // engeo_movePreferredFirst to find. The comparison has already merged the preferred result
        // into this entry.
        results[found].generation = 0;
        return count;
    }
    if (count < capacity) ++count;
    // A full array loses its last result: with 10 held at capacity 10, 9 move up; with 4 held, all
    // 4 do and the count becomes 5.
    std::memmove(results + 1, results, static_cast<size_t>(count - 1) * sizeof *results);
    results[0] = p;
    results[0].generation = 0;
    return count;
}

void engeo_movePreferredFirst(GeoResult *results, int count)
{
    for (int i = 0; i < count; ++i) {
        if (results[i].generation != 0) continue;
        GeoResult marked = results[i];
        // Shifts the results in front of it by one, so the others keep their order; the mark is
        // then replaced by a real generation.
        std::memmove(results + 1, results, static_cast<size_t>(i) * sizeof *results);
        results[0] = marked;
        results[0].generation = eninit_getGenerationMark();
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Qualification.

namespace {

int compareByName(const GeoResult &a, const GeoResult &b)
{
    int r = a.type == RESULT_ADDRESS && b.type == RESULT_ADDRESS ? engeo_compareNumberNames(a.name, b.name)
                                                                 : engeo_compareNames(a.name, b.name);
    return r ? r : sign(a.outsideContext - b.outsideContext);
}

bool byName(const GeoResult &a, const GeoResult &b) { return compareByName(a, b) < 0; }

// The final order, with results inside the context first. qualifyRuns cannot use it, since equal
// names inside and outside would not be neighbours.
bool forDisplay(const GeoResult &a, const GeoResult &b)
{
    if (a.outsideContext != b.outsideContext) return a.outsideContext < b.outsideContext;
    return compareByName(a, b) < 0;
}

// LOWEST takes the lowest usable level, SHARING the one whose place the fewest results of the run
// share.
enum Rule { LOWEST, SHARING };

void levelName(char *out, const GeoResult &r, int level)
{
    out[0] = '\0';
    MapHandle map = engeo_resultMap(&r);
    if (map == nullptr) return;
    if (level == GEO_LEVEL_POSTAL) engeo_postalName(out, map, r.postalCodeIndex);
    else engeo_placeName(out, map, r.hierarchy[level]);
}

void appendQualifier(GeoResult &r, Rule rule)
{
    int level = -1;
    if (r.levelUsed[GEO_LEVEL_POSTAL]) {
        level = GEO_LEVEL_POSTAL;
    } else if (rule == LOWEST) {
        for (int l = 0; l < GEO_LEVELS && level < 0; ++l)
            if (r.levelUsed[l]) level = l;
    } else {
        // The rarest place tells the most: with counts of 3 at level 1 and 1 at level 4, level 4
        // is chosen. A tie goes to the lower level.
        for (int l = 0; l < GEO_LEVELS; ++l)
            if (r.levelUsed[l] && r.sharing[l] != 0 && (level < 0 || r.sharing[l] < r.sharing[level])) level = l;
    }
    if (level < 0) return;
    if (level < 5 && r.qualifierPlace == 0) r.qualifierPlace = r.hierarchy[level];
    // Cleared before the test below, so that a level which is passed over is not tried again.
    r.levelUsed[level] = 0;
    char text[GEO_NAME_SIZE];
    levelName(text, r, level);
    const GeoSearchContext &c = g_geo.context;
    bool postalWithout = r.type == RESULT_POSTAL_CODE && r.qualifierLevel < 0;
    // Level 6 is left out when the context gives a country and prefix matching is off, unless it
    // follows a postal code or would be the first qualifier of a postal code result.
    if (level == 6 && r.qualifierLevel != GEO_LEVEL_POSTAL && !postalWithout && !c.prefixMatch && c.country[0]) return;
    r.qualifierLevel = static_cast<int8_t>(level);
    engeo_appendQualifier(r.name, text);
}

// The place names of a run's levels 0-6 as 32-bit hashes (FNV-1a), each read once when first
// needed, so that a name that cannot equal another is told without reading it again; equal
// hashes are confirmed on the names.
constexpr int HASHED_RESULTS = 64;
struct LevelHashes {
    uint32_t hash[HASHED_RESULTS][GEO_LEVELS];
    uint8_t known[HASHED_RESULTS]; // bit l: hash[q][l] is read
};

uint32_t nameHash(const char *name)
{
    uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ static_cast<uint8_t>(*name)) * 16777619u;
    return h;
}

// Whether the name of `level` of run[q] may equal the text of hash `hash`.
bool mayEqual(LevelHashes &hashes, const GeoResult *run, int q, int level, uint32_t hash)
{
    if (q >= HASHED_RESULTS) return true;
    if (!(hashes.known[q] >> level & 1)) {
        char name[GEO_NAME_SIZE];
        levelName(name, run[q], level);
        hashes.hash[q][level] = nameHash(name);
        hashes.known[q] = static_cast<uint8_t>(hashes.known[q] | 1u << level);
    }
    return hashes.hash[q][level] == hash;
}

// How many results of the run from r on contain r's place of `level`; they get the count.
void countSharing(GeoResult *run, int n, int r, int level, LevelHashes &hashes)
{
    // Map and index pairs found to be r's place, so that a later result with the same pair matches
    // without a name being read. When all 16 are taken, further ones still match by name.
    struct Known {
        uint32_t map;
        int index;
    };
    Known known[16];
    int knownCount = 0;
    known[knownCount++] = {run[r].map, run[r].hierarchy[level]};
    // r's place name is read only when a result of another map is compared with it.
    char name[GEO_NAME_SIZE];
    bool named = false;
    uint32_t hash = 0;
    int matchedLevel[64];
    int count = 0;
    // The window of 64 is the size of matchedLevel; results beyond it are not counted for this r.
    for (int q = r; q < n && q < r + 64; ++q) {
        matchedLevel[q - r] = -1;
        for (int l = 0; l < GEO_LEVELS && matchedLevel[q - r] < 0; ++l) {
            if (!run[q].levelUsed[l] || run[q].hierarchy[l] == 0) continue;
            bool hit = false;
            for (int k = 0; k < knownCount && !hit; ++k)
                hit = known[k].map == run[q].map && known[k].index == run[q].hierarchy[l];
            // Within r's own map a different index is a different place, so names are compared for
            // other maps only.
            if (!hit && run[q].map != run[r].map && !named) {
                levelName(name, run[r], level);
                hash = nameHash(name);
                named = true;
            }
            if (!hit && run[q].map != run[r].map && mayEqual(hashes, run, q, l, hash)) {
                char other[GEO_NAME_SIZE];
                levelName(other, run[q], l);
                if (std::strncmp(other, name, GEO_NAME_SIZE) == 0) {
                    hit = true;
                    if (knownCount < 16) known[knownCount++] = {run[q].map, run[q].hierarchy[l]};
                }
            }
            if (hit) matchedLevel[q - r] = l;
        }
        if (matchedLevel[q - r] >= 0) ++count;
    }
    if (count < 2) {
        run[r].sharing[level] = 1;
        return;
    }
    // Each member gets the count at the level where it holds the place, and the caller then skips
    // it there. With places 5, 5 and 8 in one map, the first two get 2 and the third gets 1.
    for (int q = r; q < n && q < r + 64; ++q)
        if (matchedLevel[q - r] >= 0) run[q].sharing[matchedLevel[q - r]] = static_cast<uint16_t>(count);
}

// Expects equal names to be neighbours and qualifies each run of them. Names still equal after
// three rounds stay equal.
void qualifyRuns(GeoResult *results, int n, int depth)
{
    if (depth >= 3) return;
    int start = 0;
    while (start < n) {
        int end = start + 1;
        while (end < n && std::strncmp(results[end].name, results[start].name, GEO_NAME_SIZE) == 0) ++end;
        if (end - start == 1) {
            GeoResult &r = results[start];
            // A name unique from the start gets its lowest level, while one that became unique in
            // a later round needs no more. A postal code qualifier is followed by a place in
            // either case.
            if (depth == 0) appendQualifier(r, LOWEST);
            if (r.qualifierLevel == GEO_LEVEL_POSTAL) appendQualifier(r, LOWEST);
        } else {
            GeoResult *run = results + start;
            int len = end - start;
            for (int i = 0; i < len; ++i) std::memset(run[i].sharing, 0, sizeof run[i].sharing);
            LevelHashes hashes;
            std::memset(hashes.known, 0, sizeof hashes.known);
            for (int i = 0; i < len; ++i)
                for (int l = GEO_LEVELS - 1; l >= 0; --l)
                    if (run[i].levelUsed[l] && run[i].hierarchy[l] != 0 && run[i].sharing[l] == 0)
                        countSharing(run, len, i, l, hashes);
            // Only after all the counting, because appending clears levelUsed, which the counts
            // for the other results read.
            for (int i = 0; i < len; ++i) appendQualifier(run[i], SHARING);
            // The longer names may form new, smaller runs, whose members must be neighbours for
            // the next round.
            std::sort(run, run + len, byName);
            qualifyRuns(run, len, depth + 1);
        }
        start = end;
    }
}

} // namespace

void engeo_qualifyDuplicates(GeoResult *results, int count)
{
    const GeoSearchContext &c = g_geo.context;
    for (int i = 0; i < count; ++i) {
        GeoResult &r = results[i];
        r.qualifierPlace = 0;
        for (int l = 0; l < GEO_LEVELS; ++l) r.levelUsed[l] = r.hierarchy[l] != 0;
        // A postal code serves as qualifier when the context has one, but not for a result that is
        // itself a postal code.
        r.levelUsed[GEO_LEVEL_POSTAL] = r.type != RESULT_POSTAL_CODE && c.postalCode[0] && r.postalCodeIndex != 0;
        // A place that stands at several levels is kept at the highest, so that it is not appended
        // twice: 7, 7, 0, 9 leaves levels 1 and 3.
        for (int l = GEO_LEVELS - 1; l >= 1; --l)
            if (r.levelUsed[l])
                for (int k = 0; k < l; ++k)
                    if (r.hierarchy[k] == r.hierarchy[l]) r.levelUsed[k] = 0;
        r.qualifierLevel = -1;
    }
    std::sort(results, results + count, byName);
    qualifyRuns(results, count, 0);
    std::sort(results, results + count, forDisplay);
}

// ---------------------------------------------------------------------------------------------
// Finishing a search.

int engeo_finishSearch(GeoResult *results, int capacity, int count, uint8_t preferredType, uint8_t alternativeType)
{
    // The order of these steps matters: the insertion needs the collecting order and the key
    // matches, qualification changes names and order, and the move to the front must follow its
    // last sort. The preferred result serves one search and is then cleared.
    int n = engeo_insertPreferred(results, count, capacity, preferredType);
    if (n < 0 && alternativeType != preferredType) n = engeo_insertPreferred(results, count, capacity, alternativeType);
    if (n >= 0) count = n;
    engeo_qualifyDuplicates(results, count);
    engeo_movePreferredFirst(results, count);
    engeo_setPreferredResult(nullptr);
    engeo_forgetKeyMatches(results, count);
    return count;
}

void engeo_forgetKeyMatches(GeoResult *results, int count)
{
    for (int i = 0; i < count; ++i) results[i].keyMatch = 0;
}

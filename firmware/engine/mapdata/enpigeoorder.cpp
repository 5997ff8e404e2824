// The order of name-like POI results: the comparison that sorts and merges candidates (names,
// kinds, place hierarchies within one map by index and across maps by text), and the final
// ordering that appends a qualifying place to the names a list holds more than once.
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpigeopriv.h"

#include <cstdio>
#include <cstring>

namespace {

// Valid as an index into levelUsed, but the code for the text and comparison must turn to
// postalCodeIndex instead of hierarchy.
constexpr int kPostal = 7;        // the postal code as a qualifier level
constexpr int kMinQualified = 69; // a name this long gets no qualifier

// The text of a result's place of level l (the postal code at 7).
void placeText(char *out, const PoiResult *r, int l)
{
    // Emptied first, so a result without that place or without a map gives an empty text.
    out[0] = '\0';
    uint32_t index = l == kPostal ? r->postalCodeIndex : r->hierarchy[l];
    if (index == 0 || r->map == nullptr) return;
    if (l == kPostal) enpoi_getPostalCode(out, r->map, static_cast<int>(index));
    else enpoi_getPlaceName(out, r->map, static_cast<int>(index));
}

// Places of two results compared: by index within one map, by text across maps.
int comparePlace(const PoiResult *a, int la, const PoiResult *b, int lb)
{
    uint32_t x = la == kPostal ? a->postalCodeIndex : a->hierarchy[la];
    uint32_t y = lb == kPostal ? b->postalCodeIndex : b->hierarchy[lb];
    // An index means something only within its map, hence the text across maps. Zero means no
    // place: it equals another zero and sorts before any place, without a name being looked up.
    if (a->map == b->map || x == 0 || y == 0) return x == y ? 0 : (x < y ? -1 : 1);
    char s[GEO_NAME_SIZE], t[GEO_NAME_SIZE];
    placeText(s, a, la);
    placeText(t, b, lb);
    return std::strncmp(s, t, GEO_NAME_SIZE);
}

// Levels 0-4 are one group: equal when every name of each has an equal name in the other.
int compareSettlements(const PoiResult *a, const PoiResult *b)
{
    // Finds the lowest level of p whose place stands at none of q's levels 0 to 4, or -1. Within
    // one map, places 12 and 30 at levels 0 and 2 match 30 and 12 at levels 1 and 3, so such
    // results compare equal.
    auto firstUnmatched = [](const PoiResult *p, const PoiResult *q) {
        for (int l = 0; l < 5; ++l) {
            if (p->hierarchy[l] == 0) continue;
            bool matched = false;
            for (int k = 0; k < 5 && !matched; ++k) matched = q->hierarchy[k] != 0 && comparePlace(p, l, q, k) == 0;
            if (!matched) return l;
        }
        return -1;
    };
    int la = firstUnmatched(a, b), lb = firstUnmatched(b, a);
    if (la < 0 && lb < 0) return 0;
    // The side whose places all occur in the other comes first; this includes a side with no place
    // at all.
    if (la < 0 || lb < 0) return la < 0 ? -1 : 1;
    int c = comparePlace(a, la, b, lb);
    return c != 0 ? c : (la < lb ? -1 : 1);
}

// Byte-wise; at the first difference the side that ends there, or has ',' or ' ', comes first.
int compareQualified(const PoiResult *a, const PoiResult *b)
{
    for (int i = 0; i < GEO_NAME_SIZE; ++i) {
        auto x = static_cast<uint8_t>(a->name[i]), y = static_cast<uint8_t>(b->name[i]);
        if (x == y) {
            if (x == 0) break;
            continue;
        }
        // The order of the stops counts: "Rome" comes before "Rome, Italy", that before "Rome
        // Nord", and all of them before "Romeo", although a space is a lower byte than a comma.
        static const uint8_t kStops[] = {0, ',', ' '};
        for (uint8_t stop : kStops) {
            if (x == stop) return -1;
            if (y == stop) return 1;
        }
        return x < y ? -1 : 1;
    }
    return a->outsideContext == b->outsideContext ? 0 : (a->outsideContext < b->outsideContext ? -1 : 1);
}

// Insertion sort: lists are short and the order of equal results is kept.
void sortRange(PoiResult *r, int n, bool outsideFirst)
{
    // With outsideFirst the outside mark is the main key and its lower value leads, so results
    // inside the context come first. The strict comparison in `after` is what keeps equal results
    // in order.
    for (int i = 1; i < n; ++i) {
        PoiResult key = r[i];
        int j = i - 1;
        auto after = [&](const PoiResult &x) {
            if (outsideFirst && x.outsideContext != key.outsideContext) return x.outsideContext > key.outsideContext;
            return compareQualified(&x, &key) > 0;
        };
        while (j >= 0 && after(r[j])) {
            r[j + 1] = r[j];
            --j;
        }
        r[j + 1] = key;
    }
}

// Adds ", " and the place of one level to the name and takes that level off the candidates, so a
// later pass picks another.
void appendQualifier(PoiResult *r, int level)
{
    const PoiSearchContext &c = g_poi.context;
    // A country fixed by the context would tell nothing apart, so it is left out, except after a
    // postal code or on a postal code result with no qualifier yet. Returning here leaves the
    // level a candidate.
    if (level == 6 && c.country[0] && !c.prefixMatch && r->qualifierLevel != kPostal &&
        !(r->kind == POI_RESULT_POSTAL_CODE && r->qualifierLevel < 0))
        return;
    r->levelUsed[level] = 0;
    // Keeps the first place used from levels 0 to 4; later qualifiers do not replace it.
    if (level < 5 && r->qualifierPlace == 0) r->qualifierPlace = r->hierarchy[level];
    r->qualifierLevel = static_cast<int8_t>(level);
    size_t length = strnlen(r->name, GEO_NAME_SIZE);
    // The level already counts as used by now, so a long name stays as it is but later passes
    // still move on to other levels.
    if (length >= kMinQualified) return;
    char text[GEO_NAME_SIZE];
    placeText(text, r, level);
    // Has room for two full names, the separator and the terminator; only the copy back shortens
    // the text to the name field.
    char out[2 * GEO_NAME_SIZE + 2];
    std::snprintf(out, sizeof out, "%s, %s", r->name, text);
    std::memcpy(r->name, out, GEO_NAME_SIZE - 1);
    r->name[GEO_NAME_SIZE - 1] = '\0';
}

// The postal code if it is a candidate, else the lowest level left, or -1 when none is.
int firstCandidate(const PoiResult *r)
{
    if (r->levelUsed[kPostal]) return kPostal;
    for (int l = 0; l < GEO_LEVELS; ++l)
        if (r->levelUsed[l]) return l;
    return -1;
}

// Picks the place the fewest results of the run share: counts of 3, 2 and 3 at levels 0, 5 and 6
// give 5. A tie goes to the lower level, and a postal code wins uncounted. Needs countSharing to
// have run first.
int mostDistinguishing(const PoiResult *r)
{
    if (r->levelUsed[kPostal]) return kPostal;
    int best = -1;
    for (int l = 0; l < GEO_LEVELS; ++l)
        if (r->levelUsed[l] && r->sharing[l] != 0 && (best < 0 || r->sharing[l] < r->sharing[best])) best = l;
    return best;
}

// The highest candidate level of r whose place is the same as place `level` of `of`.
int sharedLevel(const PoiResult *r, const PoiResult *of, int level)
{
    for (int l = GEO_LEVELS - 1; l >= 0; --l)
        if (r->levelUsed[l] && comparePlace(r, l, of, level) == 0) return l;
    return -1;
}

// Sets sharing[l] to the number of results in the run that have the same place at some candidate
// level. Three equal names in one country but different towns get 3 at level 6 and 1 at each
// town's level.
void countSharing(PoiResult *run, int n)
{
    // Counts from an earlier pass must go, because the loop below takes any count other than zero
    // as already done.
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < GEO_LEVELS; ++l)
            if (run[i].levelUsed[l]) run[i].sharing[l] = 0;
    for (int i = 0; i < n; ++i)
        for (int l = GEO_LEVELS - 1; l >= 0; --l) {
            if (!run[i].levelUsed[l] || run[i].sharing[l] != 0) continue;
            int count = 1;
            // Looking only forward is enough: a place shared with an earlier result got its count
            // when that result was handled.
            for (int j = i + 1; j < n; ++j) count += sharedLevel(&run[j], &run[i], l) >= 0;
            if (count == 1) {
                run[i].sharing[l] = 1;
                continue;
            }
            run[i].sharing[l] = static_cast<uint16_t>(count);
            for (int j = i + 1; j < n; ++j) {
                int k = sharedLevel(&run[j], &run[i], l);
                if (k >= 0) run[j].sharing[k] = static_cast<uint16_t>(count);
            }
        }
}

bool sameName(const PoiResult &a, const PoiResult &b) { return std::strncmp(a.name, b.name, GEO_NAME_SIZE) == 0; }

// Needs r sorted by name, since only neighbours are grouped.
void disambiguate(PoiResult *r, int n, int depth)
{
    for (int i = 0; i < n;) {
        int end = i + 1;
        while (end < n && sameName(r[i], r[end])) ++end;
        if (end - i == 1) {
            // On the first pass a name that occurs once gets a qualifier as well; in later passes
            // it already has what set it apart.
            if (depth == 0) {
                int l = firstCandidate(&r[i]);
                if (l >= 0) appendQualifier(&r[i], l);
            }
            // A postal code does not stand alone as the last qualifier: "Cafe, 12345" goes on to
            // "Cafe, 12345, Berlin" when a place is left.
            if (r[i].qualifierLevel == kPostal) {
                int l = firstCandidate(&r[i]);
                if (l >= 0) appendQualifier(&r[i], l);
            }
        } else {
            countSharing(r + i, end - i);
            for (int k = i; k < end; ++k) {
                int l = mostDistinguishing(&r[k]);
                if (l >= 0) appendQualifier(&r[k], l);
            }
            // The new qualifiers changed the names, so the run is sorted again to bring those
            // still equal together for the next pass. The depth limit allows three passes in all,
            // and names may still be equal after them.
            sortRange(r + i, end - i, false);
            if (depth < 2) disambiguate(r + i, end - i, depth + 1);
        }
        i = end;
    }
}

} // namespace

// The keys in order are the outside mark, name without leading '#', text, kind, then places. Zero
// means the same result, so two equal names in different places stay apart.
int enpigeo_compareNames(const PoiResult *a, const PoiResult *b)
{
    if (a->outsideContext != b->outsideContext) return a->outsideContext < b->outsideContext ? -1 : 1;
    const char *x = a->name, *y = b->name;
    while (*x == '#') ++x;
    while (*y == '#') ++y;
    int c = std::strncmp(x, y, GEO_NAME_SIZE);
    if (c == 0) c = std::strncmp(a->text, b->text, sizeof a->text);
    if (c == 0 && a->kind != b->kind) c = a->kind < b->kind ? -1 : 1;
    // One result per postal code: its search folds every later entry of the code into it.
    if (a->kind == POI_RESULT_POSTAL_CODE && b->kind == POI_RESULT_POSTAL_CODE) return c;
    if (c == 0) c = compareSettlements(a, b);
    for (int l = 5; c == 0 && l < GEO_LEVELS; ++l) c = comparePlace(a, l, b, l);
    if (c == 0 && g_poi.context.postalCode[0]) c = comparePlace(a, kPostal, b, kPostal);
    return c;
}

void enpigeo_finalOrder(PoiResult *results, int n)
{
    const PoiSearchContext &c = g_poi.context;
    for (int i = 0; i < n; ++i) {
        PoiResult &r = results[i];
        r.qualifierPlace = 0;
        for (int l = 0; l < GEO_LEVELS; ++l) r.levelUsed[l] = r.hierarchy[l] != 0;
        r.levelUsed[kPostal] = c.postalCode[0] && r.kind != POI_RESULT_POSTAL_CODE && r.postalCodeIndex != 0;
        // A place standing at several levels is kept as a candidate at its highest only: index 9
        // at levels 0 and 3 leaves level 3, so the name is not qualified twice with the same text.
        for (int l = GEO_LEVELS - 1; l >= 1; --l)
            if (r.levelUsed[l])
                for (int k = 0; k < l; ++k)
                    if (r.hierarchy[k] == r.hierarchy[l]) r.levelUsed[k] = 0;
        r.qualifierLevel = -1;
    }
    // Brings equal names together for disambiguate; the sort after it puts the finished names in
    // order, those inside the context first.
    sortRange(results, n, false);
    disambiguate(results, n, 0);
    sortRange(results, n, true);
}

static void narrowOnFull(void *last)
{
    // Runs on the 1st, 11th, 21st such insertion and so on. A skipped call only leaves the walk's
    // range wider for a while.
    if (g_poi.narrow != nullptr && g_poi.fullInsertions++ % 10 == 0) g_poi.narrow(static_cast<const PoiResult *>(last));
}

int enpigeo_collectNameLike(PoiResult *results, int capacity, GeBsrchProducer producer,
                            void (*narrow)(const PoiResult *last))
{
    // Set before the collection starts, because the producer and the narrowing callback read them
    // while it runs.
    g_poi.list = results;
    g_poi.capacity = capacity;
    g_poi.narrow = narrow;
    g_poi.fullInsertions = 0;
    PoiResult scratch;
    int seen = gebsrch_collectSorted(results, capacity, 0, producer, enpigeo_compareNameLike, narrowOnFull, &scratch,
                                     sizeof(PoiResult));
    g_poi.list = nullptr;
    g_poi.narrow = nullptr;
    // More may be seen than the array holds: 130 seen with a capacity of 50 leaves 50 results.
    int n = seen < capacity ? seen : capacity;
    // Qualifiers change the names the results are merged by, so they may be added only once
    // collecting has ended.
    enpigeo_finalOrder(results, n);
    for (int i = 0; i < n; ++i) results[i].generation = eninit_getGenerationMark();
    return n;
}

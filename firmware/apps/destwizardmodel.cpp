// The wizard's search model: pools of results, their reference counts and stack nodes, the
// options each result offers and the text searches behind them.
#include "apps/destwizardmodel.h"

#include "apps/destwizardsave.h"
#include "apps/main.h"
#include "apps/poitypes.h"
#include "apps/preferences.h"
#include "engine/language/la.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/enroad.h"
#include "platform/errors.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Builds and keeps the chain of choices behind the wizard. Results lie in fixed pools and hand out
// interfaces embedded in their records; a method finds its record by subtracting the field's
// offset. Starting an option opens a page over its text search, and a selected match goes through
// searchResult_select, which reuses the result already on the stack or creates one whose node
// points down to its owner's. Geocoder calls work on a current context shared by all of them, so
// it must be set first. Reference counts on the record, its node and its destination option decide
// when a slot is free again.
constexpr int kNameSize = 256;
constexpr int kPrefFuzzyMatches = 109;

// A slot is free when its reference count, the first field of the record, is 0, so nothing is
// allocated from the heap. Options hold pointers into their own record, and interfaces are
// addresses inside it, so a live record must never be moved or copied to another slot.
CountryResult countryResults[RESULT_POOL_SIZE];
RegionResult regionResults[RESULT_POOL_SIZE];
PostalCodeResult postalCodeResults[RESULT_POOL_SIZE];
PlaceResult placeResults[RESULT_POOL_SIZE];
RoadResult roadResults[RESULT_POOL_SIZE];
AddressResult addressResults[RESULT_POOL_SIZE];
IntersectionResult intersectionResults[RESULT_POOL_SIZE];
PoiResultRecord poiResults[RESULT_POOL_SIZE];

// Where each kind keeps its fields; -1 where it has none.
struct KindInfo {
    // Used in the memory dump and as the start address from which kindOfRecord works out a
    // record's kind.
    const char *poolName;
    void *pool;
    size_t size;
    // Byte offsets from the start of the record. An entry of -1 must not reach field() or
    // recordAt(); the code that uses the destination fields is compiled or checked for the kinds
    // that have them.
    long destCount, result, state, destination, node, item, context, found, where;
    // The assertion text destRelease reports for this kind; null for the kinds without a
    // destination option.
    const char *destAssert;
    // destLabel is the UI string number of the destination button, -1 where the kind can't be a
    // destination.
    int label, destLabel, pageKind;
};

// The nine offsets follow the order of KindInfo's fields from destCount to where; changing one
// list without the other would make the generic code read the wrong fields.
#define KX_DEST_FIELDS(T)                                                                                              \
    static_cast<long>(offsetof(T, destOptionRefCount)), static_cast<long>(offsetof(T, result)),                       \
        static_cast<long>(offsetof(T, state)), static_cast<long>(offsetof(T, destination)),                           \
        static_cast<long>(offsetof(T, node)), static_cast<long>(offsetof(T, item)),                                   \
        static_cast<long>(offsetof(T, context)), static_cast<long>(offsetof(T, locationFound)),                       \
        static_cast<long>(offsetof(T, where))

// Indexed by the RESULT_KIND_ values, so the rows must stay in that order. Countries and regions
// are written out by hand because they have no destination fields.
const KindInfo kKinds[RESULT_KINDS] = {
    {"countryResults", countryResults, sizeof(CountryResult), -1, static_cast<long>(offsetof(CountryResult, result)),
     static_cast<long>(offsetof(CountryResult, state)), -1, static_cast<long>(offsetof(CountryResult, node)),
     static_cast<long>(offsetof(CountryResult, item)), static_cast<long>(offsetof(CountryResult, context)), -1, -1,
     nullptr, 0, -1, 0},
    {"regionResults", regionResults, sizeof(RegionResult), -1, static_cast<long>(offsetof(RegionResult, result)),
     static_cast<long>(offsetof(RegionResult, state)), -1, static_cast<long>(offsetof(RegionResult, node)),
     static_cast<long>(offsetof(RegionResult, item)), static_cast<long>(offsetof(RegionResult, context)), -1, -1,
     nullptr, 4, -1, 3},
    {"postalCodeResults", postalCodeResults, sizeof(PostalCodeResult), KX_DEST_FIELDS(PostalCodeResult),
     "postalCodeResult->destOptionRefCount > 0", 8, 9, 2},
    {"placeResults", placeResults, sizeof(PlaceResult), KX_DEST_FIELDS(PlaceResult),
     "placeResult->destOptionRefCount > 0", 13, 14, 3},
    {"roadResults", roadResults, sizeof(RoadResult), KX_DEST_FIELDS(RoadResult), "roadResult->destOptionRefCount > 0",
     18, 19, 4},
    {"addressResults", addressResults, sizeof(AddressResult), KX_DEST_FIELDS(AddressResult),
     "addressResult->destOptionRefCount > 0", 23, 24, 5},
    {"intersectionResults", intersectionResults, sizeof(IntersectionResult), KX_DEST_FIELDS(IntersectionResult),
     "intersectionResult->destOptionRefCount > 0", 28, 29, 6},
    {"poiResults", poiResults, sizeof(PoiResultRecord), KX_DEST_FIELDS(PoiResultRecord),
     "poiResult->destOptionRefCount > 0", 34, 35, -1},
};
#undef KX_DEST_FIELDS

// Assertion texts, indexed by kind, for a create call that returned null because its pool had no
// free record.
const char *const kPoolFull[RESULT_KINDS] = {
    "countryResult != NULL", "regionResult != NULL",       "postalCodeResult != NULL",   "placeResult != NULL",
    "roadResult != NULL",    "addressResult != NULL",      "intersectionResult != NULL", "poiResult != NULL",
};

// Typed access to a field at an offset from kKinds. The type isn't checked against the record, so
// the caller must name the one the field really has.
template <class T> T &field(char *record, long offset) { return *reinterpret_cast<T *>(record + offset); }
// Goes from the address of an embedded interface back to its record; right only with the offset of
// the very field that iface points at.
char *recordAt(void *iface, long offset) { return static_cast<char *>(iface) - offset; }
// Relies on the reference count being the first field of each result type.
int32_t &refCountOf(char *record) { return field<int32_t>(record, 0); }

// Fallback for callers that have no UI at hand, such as resGetName. It is not reference counted.
DestWizardUIIf *g_ui;
// The cached fuzzy match preference: -1 not read yet, otherwise 0 or 1.
int8_t g_fuzzyMarks = -1;
SearchResultStackIf g_emptyStack;
CountrySearchOption g_countryOption;

const char *uiString(DestWizardUIIf *ui, int number)
{
    // A null ui means the one set by destWizardModel_setUI; with neither, the result is null and
    // callers have to cope with it.
    if (ui == nullptr) ui = g_ui;
    return ui != nullptr ? (*ui)->getString(ui, number) : nullptr;
}

void copyString(DestWizardUIIf *ui, int number, char *buffer, int size)
{
    const char *text = uiString(ui, number);
    // A missing string becomes an empty one, so the buffer is filled in either case.
    main_safeStrncpy(buffer, text != nullptr ? text : "", static_cast<uint32_t>(size));
}

PoiSearchContext poiContextOf(const GeoSearchContext *context, const char *typeName)
{
    PoiSearchContext poi{};
    // The type name and prefix match are written after this call so that it can't overwrite them.
    // Callers not concerned with one POI type pass an empty name.
    engeo_makeDestination(&poi, context);
    main_safeStrncpy(poi.typeName, typeName, sizeof poi.typeName);
    poi.prefixMatch = 1;
    return poi;
}

// ---- results ----

void resultRelease(int kind, char *record);

// Stack node operations; a node reference is also a reference on its result.
SearchResultStack *nodeOf(SearchResultStackIf *self)
{
    // Valid for real nodes only. The empty stack is a bare interface with no node around it, which
    // is why it has a table of its own.
    return reinterpret_cast<SearchResultStack *>(recordAt(self, offsetof(SearchResultStack, ops)));
}

void nodeAddRef(SearchResultStackIf *self)
{
    SearchResultStack *node = nodeOf(self);
    // Raises both counts, so a held node keeps its record in use, and through the node's below
    // reference the whole chain beneath it.
    node->refCount++;
    (*node->result)->addRef(node->result);
}

void nodeRelease(SearchResultStackIf *self)
{
    SearchResultStack *node = nodeOf(self);
    FW_ASSERT_MSG(node->refCount > 0, "searchResultStackImpl->refCount > 0");
    // The node's count must drop before the result's: if this was the last reference,
    // resultRelease clears the record and asserts that the node count is already 0.
    node->refCount--;
    (*node->result)->release(node->result);
}

int nodeGetResults(SearchResultStackIf *self, SearchResultIf **results, int maxCount)
{
    int depth = 0;
    // The links run from the top down but results are listed bottom first, so the depth is counted
    // before positions can be given.
    for (SearchResultStackIf *n = self; n != nullptr; n = nodeOf(n)->below) depth++;
    int position = depth - 1;
    for (SearchResultStackIf *n = self; n != nullptr; n = nodeOf(n)->below, position--) {
        // The deepest levels are the ones left out when the array is short. With depth 3 and
        // maxCount 2, position 2 is skipped, positions 1 and 0 are filled and 3 is returned, so
        // the caller must not take the return value as the number of filled entries.
        if (position >= maxCount) continue;
        SearchResultIf *result = nodeOf(n)->result;
        (*result)->addRef(result);
        // Carries the reference just added; the caller releases each entry it received.
        results[position] = result;
    }
    return depth;
}

int nodeFindResultOfKind(SearchResultStackIf *self, int kind, SearchResultIf **out, void *record)
{
    *out = nullptr;
    // Searches from the top, so the nearest level of the kind wins. On success the caller owns a
    // reference on *out, and record must be big enough for a PoiResult when POIs are asked for,
    // otherwise for a GeoResult.
    for (SearchResultStackIf *n = self; n != nullptr; n = nodeOf(n)->below) {
        SearchResultStateIf *state = nodeOf(n)->state;
        if ((*state)->getRecordOfKind(state, kind, out, record)) return 1;
    }
    return 0;
}

bool sameItem(const GeoResult &a, const GeoResult &b)
{
    // Cheap test first: differing types can't be the same item, and the address look-ups are
    // spared.
    if (a.type != b.type) return false;
    GeoAddress x{}, y{};
    // An item whose address can't be had counts as different, so the choice becomes a new result
    // instead of being taken for the stacked one.
    if (!engeo_getResultAddress(&x, &a) || !engeo_getResultAddress(&y, &b)) return false;
    for (int line = 1; line <= 9; line++)
        if (std::strncmp(x.lines[line], y.lines[line], GEO_NAME_SIZE) != 0) return false;
    return std::strncmp(a.name, b.name, GEO_NAME_SIZE) == 0;
}

int nodeMatchResult(SearchResultStackIf *self, int kind, const GeoResult *item, SearchResultIf **out)
{
    *out = nullptr;
    // POIs have a PoiResult as their item, which neither fits the GeoResult buffer below nor can
    // be compared by sameItem.
    if (kind == RESULT_KIND_POI) return 0;
    GeoResult stacked;
    SearchResultIf *found = nullptr;
    if (!nodeFindResultOfKind(self, kind, &found, &stacked)) return 0;
    // On a match the reference taken by nodeFindResultOfKind passes to the caller; on a mismatch
    // it is given back below. Only the nearest result of the kind is compared.
    if (sameItem(stacked, *item)) {
        *out = found;
        return 1;
    }
    (*found)->release(found);
    return 0;
}

void nodeSave(SearchResultStackIf *self, const char *path)
{
    // Bounds the local array. A deeper chain trips the assertion in the loop before anything is
    // written past the end.
    constexpr int kMaxDepth = 16;
    SearchResultStack *nodes[kMaxDepth];
    int depth = 0;
    for (SearchResultStackIf *n = self; n != nullptr; n = nodeOf(n)->below) {
        FW_ASSERT_MSG(depth < kMaxDepth, "depth < kMaxDepth");
        nodes[depth++] = nodeOf(n);
    }
    static uint8_t record[DESTSAVE_SIZE];
    destWizard_initSaveRecord(record);
    // From the bottom up: a deeper level may fill what a shallower one left empty.
    while (depth > 0) {
        // The nodes were collected from the top down, so taking them from the end of the array
        // gives the bottom level first.
        SearchResultStateIf *state = nodes[--depth]->state;
        (*state)->saveState(state, record);
    }
    destWizard_writeSaveFile(record, path);
}

void emptySave(SearchResultStackIf *, const char *path)
{
    static uint8_t record[DESTSAVE_SIZE];
    // With no levels to add, the freshly initialised record is what gets written, so saving an
    // empty stack replaces what the file held.
    destWizard_initSaveRecord(record);
    destWizard_writeSaveFile(record, path);
}

void emptyAddRef(SearchResultStackIf *) {}
void emptyRelease(SearchResultStackIf *) {}
int emptyGetResults(SearchResultStackIf *, SearchResultIf **, int) { return 0; }
// Sets *out to null like the node version, so callers can test the pointer without asking which
// kind of stack they have.
int emptyFind(SearchResultStackIf *, int, SearchResultIf **out, void *)
{
    *out = nullptr;
    return 0;
}
int emptyMatch(SearchResultStackIf *, int, const GeoResult *, SearchResultIf **out)
{
    *out = nullptr;
    return 0;
}

const SearchResultStackOps kNodeOps = {nodeAddRef,      nodeRelease, nodeGetResults, nodeFindResultOfKind,
                                       nodeMatchResult, nodeSave};
// Its address also marks a stack as empty: isEmptyStack compares against it.
const SearchResultStackOps kEmptyStackOps = {emptyAddRef, emptyRelease, emptyGetResults, emptyFind, emptyMatch, emptySave};

// Null and the empty stack count as the same thing, so a parent may be given in either form.
bool isEmptyStack(SearchResultStackIf *stack) { return stack == nullptr || *stack == &kEmptyStackOps; }

// Which pool a record lies in.
int kindOfRecord(const void *record)
{
    for (int k = 0; k < RESULT_KINDS; k++) {
        const char *pool = static_cast<const char *>(kKinds[k].pool);
        // A range test, so an address anywhere inside a record will do. searchResult_getKind
        // depends on that, as it passes the address of the embedded interface.
        if (record >= pool && record < pool + RESULT_POOL_SIZE * kKinds[k].size) return k;
    }
    return -1;
}

// These three undo the embedding for one kind K. The tables are built per kind, so a method always
// subtracts the offset of its own record type.
template <int K> char *fromResult(SearchResultIf *self) { return recordAt(self, kKinds[K].result); }
template <int K> char *fromState(SearchResultStateIf *self) { return recordAt(self, kKinds[K].state); }
template <int K> char *fromDestination(DestinationOptionIf *self) { return recordAt(self, kKinds[K].destination); }

void resultRelease(int kind, char *record)
{
    int32_t &count = refCountOf(record);
    FW_ASSERT_MSG(count > 0, "refCount > 0");
    // Node and destination references are counted here too, so reaching 0 means that nobody holds
    // the result in any role.
    if (--count > 0) return;
    SearchResultStack &node = field<SearchResultStack>(record, kKinds[kind].node);
    FW_ASSERT_MSG(node.refCount == 0, "searchResultStackImpl->refCount == 0");
    // Read before the record is wiped, as the link lives inside it.
    SearchResultStackIf *below = node.below;
    // Frees the slot, because a zero count is what construct looks for, and leaves no old pointers
    // for the next user.
    std::memset(record, 0, kKinds[kind].size);
    // Gives back the reference construct took on the parent. This may free the parent and go on
    // down, so releasing the last leaf of a chain can free all of it.
    if (below != nullptr) (*below)->release(below);
}

template <int K> void resAddRef(SearchResultIf *self) { refCountOf(fromResult<K>(self))++; }
template <int K> void resRelease(SearchResultIf *self) { resultRelease(K, fromResult<K>(self)); }

// The name split into lines; an intersection's first two lines joined by the UI's format.
template <int K> int resGetName(SearchResultIf *self, char *buffer, int maxLength)
{
    // The limit matches the text buffers of this module; a larger maxLength trips the assertion.
    FW_ASSERT_MSG(maxLength <= kNameSize, "maxNameLength <= 256");
    char *record = fromResult<K>(self);
    buffer[0] = '\0';
    if constexpr (K == RESULT_KIND_POI)
        enfrmgeo_formatPoiResult(buffer, maxLength, &field<PoiResult>(record, kKinds[K].item));
    else
        enfrmgeo_formatResult(buffer, maxLength, &field<GeoResult>(record, kKinds[K].item));
    // The formatters work on encoded text, so decoding comes after them and is done in place.
    la_decodeText(buffer, buffer);
    // The joining format is string 33 of the current UI. With no UI set it is null and the name
    // keeps its separate lines.
    if constexpr (K == RESULT_KIND_INTERSECTION) destWizardModel_formatIntersection(buffer, maxLength, uiString(nullptr, 33));
    return static_cast<int>(std::strlen(buffer));
}

template <int K> void resGetDestinationOption(SearchResultIf *self, DestinationOptionIf **out)
{
    *out = nullptr;
    // Countries and regions have no destination field, their offset being -1, so for them this
    // block isn't compiled and *out stays null.
    if constexpr (K >= RESULT_KIND_POSTAL_CODE) {
        char *record = fromResult<K>(self);
        // A result whose position couldn't be found offers no destination, so the where field
        // isn't used unfilled.
        if (field<uint8_t>(record, kKinds[K].found) == 0) return;
        DestinationOptionIf *option = &field<DestinationOptionIf>(record, kKinds[K].destination);
        (*option)->addRef(option);
        *out = option;
    }
}

// The options on offer, in listing order.
template <int K> int resGetSearchOptions(SearchResultIf *self, SearchOptionIf **options, int maxCount)
{
    char *record = fromResult<K>(self);
    int n = 0;
    auto offer = [&](bool available, SearchOptionIf *option) {
        if (!available) return;
        // Counting goes on past maxCount, so the return value is the number on offer and may
        // exceed the entries written. The options carry no reference: they live in the record and
        // last as long as the caller holds the result.
        if (n < maxCount) options[n] = option;
        n++;
    };
    if constexpr (K <= RESULT_KIND_REGION) {
        // Regions are read through CountryResult as well, so the two types must keep the same
        // layout. available and options run in parallel by index.
        auto *r = reinterpret_cast<CountryResult *>(record);
        for (int i = 0; i < 4; i++) offer(r->available[i] != 0, &r->options[i].ops);
    } else if constexpr (K == RESULT_KIND_POSTAL_CODE || K == RESULT_KIND_PLACE) {
        // Postal codes are read through PlaceResult here and in createPlace, so these two layouts
        // must stay alike too.
        auto *r = reinterpret_cast<PlaceResult *>(record);
        offer(r->roadAvailable != 0, &r->roadOption.ops);
        offer(r->poiAvailable != 0, &r->poiOption.ops);
    } else if constexpr (K == RESULT_KIND_ROAD) {
        auto *r = reinterpret_cast<RoadResult *>(record);
        offer(r->numberAvailable != 0, &r->numberOption.ops);
        offer(r->crossingAvailable != 0, &r->crossingOption.ops);
    }
    return n;
}

template <int K> void resGetSearchResultStack(SearchResultIf *self, SearchResultStackIf **out)
{
    // The result's own node is the top of its stack; everything beneath is reached through below.
    // The caller gets a node reference and must release it through the stack interface.
    SearchResultStackIf *node = &field<SearchResultStack>(fromResult<K>(self), kKinds[K].node).ops;
    nodeAddRef(node);
    *out = node;
}

template <int K> int stateGetRecordOfKind(SearchResultStateIf *self, int kind, SearchResultIf **out, void *record)
{
    if (kind != K) return 0;
    char *rec = fromState<K>(self);
    // POI records hold a PoiResult, the others a GeoResult, so the size copied follows from the
    // kind and the caller's buffer must match it.
    if constexpr (K == RESULT_KIND_POI) std::memcpy(record, rec + kKinds[K].item, sizeof(PoiResult));
    else std::memcpy(record, rec + kKinds[K].item, sizeof(GeoResult));
    // The reference handed out with *out; whoever asked has to release it.
    refCountOf(rec)++;
    *out = &field<SearchResultIf>(rec, kKinds[K].result);
    return 1;
}

template <int K> void stateSave(SearchResultStateIf *self, uint8_t *saveRecord)
{
    char *rec = fromState<K>(self);
    // POIs are saved by a call of their own; the other levels are written with their kind and the
    // context that belongs to them.
    if constexpr (K == RESULT_KIND_POI) destWizard_savePoi(saveRecord, &field<PoiResult>(rec, kKinds[K].item));
    else
        destWizard_saveLevel(saveRecord, K, &field<GeoResult>(rec, kKinds[K].item),
                             &field<GeoSearchContext>(rec, kKinds[K].context));
}

// ---- destination options ----

template <int K> void destAddRef(DestinationOptionIf *self)
{
    char *rec = fromDestination<K>(self);
    // Counted twice, on the option and on the record, so the result stays alive as long as its
    // destination option is held and the dump can tell which role holds it.
    field<int32_t>(rec, kKinds[K].destCount)++;
    refCountOf(rec)++;
}

template <int K> void destRelease(DestinationOptionIf *self)
{
    char *rec = fromDestination<K>(self);
    int32_t &count = field<int32_t>(rec, kKinds[K].destCount);
    FW_ASSERT_MSG(count > 0, kKinds[K].destAssert);
    // Must come before resultRelease, which may wipe the record and this count with it.
    count--;
    resultRelease(K, rec);
}

template <int K> void destGetLabel(DestinationOptionIf *, DestWizardUIIf *ui, char *buffer, int size)
{
    copyString(ui, kKinds[K].destLabel, buffer, size);
}

template <int K> void destChoose(DestinationOptionIf *self, DestWizardUIIf *ui)
{
    char *rec = fromDestination<K>(self);
    const GeoSearchContext *context = &field<GeoSearchContext>(rec, kKinds[K].context);
    const NamedLocation *where = &field<NamedLocation>(rec, kKinds[K].where);
    if constexpr (K == RESULT_KIND_POI) {
        // The context is made current before the details page opens, so the page starts out with
        // the result's own context and not that of the last search.
        PoiSearchContext poi = poiContextOf(context, "");
        enpigeo_setSearchContext(&poi);
        (*ui)->showPoiDetails(ui, where, self);
    } else {
        engeo_setSearchContext(context);
        (*ui)->showAddressDetails(ui, where, self);
    }
}

template <int K> void destGetAddressText(DestinationOptionIf *self, DestWizardUIIf *, char *buffer, int maxLength)
{
    char *rec = fromDestination<K>(self);
    // Postal codes, places and roads are described by the road found at their position. House
    // numbers, crossings and POIs already have a name that says where they are.
    if constexpr (K <= RESULT_KIND_ROAD) {
        engeo_setSearchContext(&field<GeoSearchContext>(rec, kKinds[K].context));
        RoadInfo info{};
        // Stays empty if no description is found, which leads to the fallback on the name below.
        buffer[0] = '\0';
        if (engeo_describePosition(&info, &field<NamedLocation>(rec, kKinds[K].where)))
            enfrmgeo_formatRoadInfo(buffer, maxLength, &info);
        la_decodeText(buffer, buffer);
        // A centre whose nearest road has no name is described by nothing: say what it is the
        // centre of instead of showing an empty address.
        if (buffer[0] == '\0') {
            SearchResultIf *result = &field<SearchResultIf>(rec, kKinds[K].result);
            (*result)->getName(result, buffer, maxLength);
        }
    } else {
        SearchResultIf *result = &field<SearchResultIf>(rec, kKinds[K].result);
        (*result)->getName(result, buffer, maxLength);
    }
}

// ---- search options ----

// Which option an interface is: found through the result records' option fields.
enum OptionKind { OPT_COUNTRY, OPT_REGION, OPT_POSTAL_CODE, OPT_PLACE, OPT_ROAD, OPT_NUMBER, OPT_CROSSING, OPT_POI };
// UI string numbers of the option buttons.
const int kOptionLabel[] = {0, 4, 8, 13, 18, 23, 28, 34};
// The keyboard's three titles start after the label, and after the destination's label where
// the kind has one ("Go to this street address" is no title for a list of numbers).
const int kOptionTitles[] = {1, 5, 10, 15, 20, 25, 30, -1};
// The region option shares page 3 with places because its search can return either. The POI option
// has -1, as it opens a different kind of page.
const int kOptionPage[] = {0, 3, 2, 3, 4, 5, 6, -1};
const int kOptionResultKind[] = {RESULT_KIND_COUNTRY, RESULT_KIND_REGION,  RESULT_KIND_POSTAL_CODE,
                                 RESULT_KIND_PLACE,   RESULT_KIND_ROAD,    RESULT_KIND_ADDRESS,
                                 RESULT_KIND_INTERSECTION, RESULT_KIND_POI};

// The common view of an option whatever its layout.
struct OptionView {
    // Pointers to the option's own fields, not copies, so that a caller can see a changed owner
    // and store a stack through the view. A view is usable only while the option's record is
    // alive.
    SearchResultStackIf **owner; // none for the country option
    const GeoSearchContext *context;
    const GeoResult *road;
    SearchResultStackIf **stack;
};

template <int O> OptionView viewOf(void *optionIf)
{
    OptionView v{};
    // The country option is a global without owner or context; both stay null, and callers use a
    // fresh context instead.
    if constexpr (O == OPT_COUNTRY) {
        auto *o = reinterpret_cast<CountrySearchOption *>(recordAt(optionIf, offsetof(CountrySearchOption, ops)));
        v.stack = &o->stack;
    } else if constexpr (O == OPT_NUMBER || O == OPT_CROSSING) {
        auto *o = reinterpret_cast<RoadSearchOption *>(recordAt(optionIf, offsetof(RoadSearchOption, ops)));
        v.owner = &o->owner;
        v.context = o->context;
        v.road = o->road;
        v.stack = &o->stack;
    } else {
        auto *o = reinterpret_cast<SearchOption *>(recordAt(optionIf, offsetof(SearchOption, ops)));
        v.owner = &o->owner;
        v.context = o->context;
        v.stack = &o->stack;
    }
    return v;
}
// The text-search interface sits right after the option's table field.
template <int O> OptionView viewOfText(TextSearchIf *self)
{
    // Steps back over the table field to the option's first field, which is what viewOf expects.
    // The assertions below stop the build if a layout no longer allows this.
    return viewOf<O>(reinterpret_cast<char *>(self) - sizeof(SearchOptionIf));
}
static_assert(offsetof(SearchOption, textOps) == sizeof(SearchOptionIf));
static_assert(offsetof(RoadSearchOption, textOps) == sizeof(SearchOptionIf));
static_assert(offsetof(CountrySearchOption, textOps) == sizeof(SearchOptionIf));

// Options live inside their owner's record, or in a global for the country, and have no count of
// their own. A caller that keeps one must hold the result it came from.
void optionNoRef(SearchOptionIf *) {}

template <int O> void optionGetLabel(SearchOptionIf *, DestWizardUIIf *ui, char *buffer, int size)
{
    copyString(ui, kOptionLabel[O], buffer, size);
}

template <int O> void optionStart(SearchOptionIf *self, DestWizardUIIf *ui, SearchResultStackIf *stack)
{
    OptionView v = viewOf<O>(self);
    *v.stack = stack; // not held: the stack usually holds this option's owner
    // A POI search needs two lists, types and then names, so it has its own page and its own text
    // interface.
    if constexpr (O == OPT_POI) {
        engeo_setSearchContext(v.context);
        auto *option = reinterpret_cast<SearchOption *>(recordAt(self, offsetof(SearchOption, ops)));
        (*ui)->openPoiSearchPage(ui, &option->poiTextOps);
        return;
    }
    GeoSearchContext fresh = destWizardModel_freshContext();
    // The opened page may ask the geocoder at once, so the option's context is put in place first.
    // The country search has nothing above it and starts from a fresh one.
    engeo_setSearchContext(O == OPT_COUNTRY ? &fresh : v.context);
    // Three consecutive strings are passed. For a road the label is 18, the destination label 19
    // and the titles 20, 21 and 22.
    int title = kOptionTitles[O];
    (*ui)->openTextEntryPage(ui, reinterpret_cast<TextSearchIf *>(self + 1), title, title + 1, title + 2,
                             kOptionPage[O]);
}

template <int O> void textAddRef(TextSearchIf *self)
{
    OptionView v = viewOfText<O>(self);
    // An open page works with an interface inside the owner's record, so it holds the owner's node
    // to keep that memory in use. The country option is a global and needs nothing.
    if (v.owner != nullptr && *v.owner != nullptr) nodeAddRef(*v.owner);
}
template <int O> void textRelease(TextSearchIf *self)
{
    OptionView v = viewOfText<O>(self);
    if (v.owner != nullptr && *v.owner != nullptr) nodeRelease(*v.owner);
}

template <int O> int textSearch(TextSearchIf *self, const char *prefix, GeoResult *results, int maxCount, int *preferred)
{
    OptionView v = viewOfText<O>(self);
    // Clears what an earlier search may have set, since the preferred result is geocoder state
    // that outlasts a call.
    engeo_setPreferredResult(nullptr);
    *preferred = 0;
    GeoResult stacked;
    // Roads, house numbers and crossings get no preferred entry.
    if constexpr (O <= OPT_PLACE) {
        // An empty prefix lists the stacked choice of this level first (regions: else a place).
        const int kinds[2] = {O == OPT_REGION ? RESULT_KIND_REGION : kOptionResultKind[O],
                              O == OPT_REGION ? RESULT_KIND_PLACE : -1};
        SearchResultIf *found = nullptr;
        for (int kind : kinds) {
            // Stops as soon as something is found, when text has been typed or when there is no
            // stack. For regions the second round looks for a place, since a place may have been
            // chosen from the region list.
            if (prefix[0] != '\0' || *v.stack == nullptr || kind < 0 || found != nullptr) break;
            (**v.stack)->findResultOfKind(*v.stack, kind, &found, &stacked);
        }
        if (found != nullptr) {
            engeo_setPreferredResult(&stacked);
            *preferred = 1;
            (*found)->release(found);
        }
    }
    GeoSearchContext fresh = destWizardModel_freshContext();
    engeo_setSearchContext(O == OPT_COUNTRY ? &fresh : v.context);
    char key[kNameSize];
    // The searches expect an encoded key, except for house numbers, which are compared as typed.
    if constexpr (O == OPT_NUMBER) main_safeStrncpy(key, prefix, sizeof key); // numbers are plain digits
    else la_encodeText(key, prefix);
    int n = 0;
    switch (O) {
    case OPT_COUNTRY: n = engeo_searchCountries(results, maxCount, key); break;
    case OPT_REGION: n = engeo_searchRegions(results, maxCount, key); break;
    case OPT_POSTAL_CODE:
        // Switched on for this one search and off again right after, so the other searches don't
        // run in that mode.
        engeo_setRangeLimitMode(1);
        n = engeo_searchPostalCodes(results, maxCount, key);
        engeo_setRangeLimitMode(0);
        break;
    case OPT_PLACE: n = engeo_searchPlaces(results, maxCount, key); break;
    case OPT_ROAD: n = engeo_searchRoads(results, maxCount, key); break;
    case OPT_NUMBER: n = engeo_searchHouseNumbers(results, maxCount, v.road, key); break;
    case OPT_CROSSING: n = engeo_searchIntersections(results, maxCount, v.road, key); break;
    default: break;
    }
    // A negative return counts as no matches, and the count never exceeds the array the caller
    // supplied.
    return n < 0 ? 0 : (n > maxCount ? maxCount : n);
}

template <int O> void textGetItemText(TextSearchIf *, const GeoResult *item, char *buffer, int size)
{
    destWizardModel_itemText(buffer, size, item, kOptionResultKind[O]);
}

template <int O> void textSelectItem(TextSearchIf *self, DestWizardUIIf *ui, const GeoResult *item)
{
    OptionView v = viewOfText<O>(self);
    int kind = kOptionResultKind[O];
    SearchResultStackIf *owner = v.owner != nullptr ? *v.owner : nullptr;
    const GeoSearchContext *context = v.context;
    SearchResultIf *country = nullptr;
    if (O == OPT_COUNTRY && item->type == RESULT_REGION) {
        // A region listed by the country search: its country first, from the context's name.
        kind = RESULT_KIND_REGION;
        GeoSearchContext current;
        // Must be read before countryResult_create, which makes the new country's narrowed context
        // the current one.
        engeo_getSearchContext(&current);
        GeoResult c{};
        c.type = RESULT_COUNTRY;
        main_safeStrncpy(c.name, current.country, sizeof c.name);
        // The country is made up from the region's data: its name comes from the context, its
        // generation and hierarchy from the region item.
        c.generation = item->generation;
        std::memcpy(c.hierarchy, item->hierarchy, sizeof c.hierarchy);
        country = countryResult_create(&c);
        FW_ASSERT_MSG(country != nullptr, kPoolFull[RESULT_KIND_COUNTRY]);
        // From here on the region is created as if it had been chosen under that country.
        owner = searchResult_getNode(country);
        context = searchResult_getContext(country);
    } else if (O == OPT_REGION) {
        // The region search lists places too, so the item's type decides what is created: types 6
        // to 8 become places, a region stays a region, and others trip the assertion.
        if (item->type == RESULT_REGION) kind = RESULT_KIND_REGION;
        else if (item->type >= 6 && item->type <= 8) kind = RESULT_KIND_PLACE;
        else FW_ASSERT_MSG(false, "FALSE");
    }
    int isNew = 0;
    // The returned reference belongs to this method and is released after gotSearchResult, so a UI
    // that wants to keep the result must take its own.
    SearchResultIf *result =
        searchResult_select(kind, item, v.road, owner, context, *v.stack != nullptr ? *v.stack : &g_emptyStack, &isNew);
    // Drops the creation reference. A newly created region holds the country through its node and
    // keeps it alive; if the region was found on the stack instead, the temporary country is freed
    // here.
    if (country != nullptr) nodeRelease(searchResult_getNode(country));
    if (result == nullptr) return;
    (*ui)->gotSearchResult(ui, result, isNew);
    (*result)->release(result);
}

// ---- the POI option's search ----

SearchOption *poiOptionOf(PoiTextSearchIf *self)
{
    return reinterpret_cast<SearchOption *>(recordAt(self, offsetof(SearchOption, poiTextOps)));
}

void poiAddRef(PoiTextSearchIf *self) { nodeAddRef(poiOptionOf(self)->owner); }
void poiRelease(PoiTextSearchIf *self) { nodeRelease(poiOptionOf(self)->owner); }

// Orders by the raw stored name, cut at GEO_NAME_SIZE, which is the same comparison the duplicate
// test uses.
int byTypeName(const void *a, const void *b)
{
    return std::strncmp(static_cast<const PoiResult *>(a)->name, static_cast<const PoiResult *>(b)->name,
                        GEO_NAME_SIZE);
}

int clampCount(int n, int maxCount) { return n < 0 ? 0 : (n > maxCount ? maxCount : n); }

// The types of the area, the always-shown category's appended, sorted by name; a type stays
// when the POI type settings show it and the area holds at least one POI of it.
int poiSearchTypes(PoiTextSearchIf *self, const char *prefix, PoiResult *types, int maxCount)
{
    SearchOption *option = poiOptionOf(self);
    char key[kNameSize], empty[8];
    la_encodeText(key, prefix);
    la_encodeText(empty, "");
    PoiSearchContext poi = poiContextOf(option->context, "");
    enpigeo_setSearchContext(&poi);
    int found = clampCount(enpigeo_searchPoiTypes(types, maxCount, key), maxCount);
    // The second search adds the always-shown category in the room that is left. It uses the empty
    // key, so these types are listed whatever prefix was typed.
    if (found < maxCount) {
        poi.categoryCode = POITYPES_ALWAYS_SHOWN;
        enpigeo_setSearchContext(&poi);
        found += clampCount(enpigeo_searchPoiTypes(types + found, maxCount - found, empty), maxCount - found);
    }
    // Sorting also brings equal names next to each other, which the duplicate test below needs.
    std::qsort(types, static_cast<size_t>(found), sizeof types[0], byTypeName);
    int kept = 0;
    // Compacts the array in place: kept never passes i, so no entry is overwritten before it has
    // been looked at. With entries A, A, B and all of them shown, A and B end up at 0 and 1.
    for (int i = 0; i < found; i++) {
        // A type of the always-shown category may come back from both searches.
        if (kept > 0 && std::strncmp(types[i].name, types[kept - 1].name, GEO_NAME_SIZE) == 0) continue;
        PoiTypeSelection selection{};
        enpigeo_getPoiTypeSelection(&selection, &types[i]);
        char stored[kNameSize];
        // The settings are looked up by the type's text, or by its name if it has none, in decoded
        // form.
        la_decodeText(stored, types[i].text[0] != '\0' ? types[i].text : types[i].name);
        // Tested before the count below, so a hidden type doesn't cost a search.
        if (!poientry_isTypeShown(stored, selection.categoryCode == POITYPES_ALWAYS_SHOWN)) continue;
        // Restricts the POI search to this type; a single hit is enough to keep it.
        PoiSearchContext one = poiContextOf(option->context, types[i].name);
        enpigeo_setSearchContext(&one);
        PoiResult probe[1];
        if (enpigeo_countPois(probe, 1, empty) <= 0) continue;
        types[kept++] = types[i];
    }
    return kept;
}

void poiGetTypeText(PoiTextSearchIf *, const PoiResult *type, char *buffer, int size)
{
    // Decoded into a full-size buffer first, since the caller's may be smaller; the copy then cuts
    // the text to size.
    char decoded[kNameSize];
    la_decodeText(decoded, type->name);
    main_safeStrncpy(buffer, decoded, static_cast<uint32_t>(size));
}

int poiSearch(PoiTextSearchIf *self, const char *typeName, const char *prefix, PoiResult *results, int maxCount)
{
    PoiSearchContext poi = poiContextOf(poiOptionOf(self)->context, typeName);
    // Set again on each call, because the type list and other searches leave their own POI context
    // behind.
    enpigeo_setSearchContext(&poi);
    char key[kNameSize];
    la_encodeText(key, prefix);
    return clampCount(enpigeo_searchPois(results, maxCount, key), maxCount);
}

void poiGetItemText(PoiTextSearchIf *, const PoiResult *item, char *buffer, int size)
{
    char decoded[kNameSize];
    la_decodeText(decoded, item->name);
    destWizardModel_markFuzzy(buffer, size, decoded, item->outsideContext != 0);
}

// A POI is never matched again: each choice is a new result under the option's owner.
void poiSelectItem(PoiTextSearchIf *self, DestWizardUIIf *ui, const PoiResult *item)
{
    // The new result hangs on the owner's node, not on the stack being browsed, so its chain is
    // the option's owner and what lies beneath it.
    SearchOption *option = poiOptionOf(self);
    SearchResultIf *result = poiResult_create(item, option->owner, option->context);
    FW_ASSERT_MSG(result != nullptr, kPoolFull[RESULT_KIND_POI]);
    (*ui)->gotSearchResult(ui, result, 1);
    // The creation reference keeps the result alive during gotSearchResult. Afterwards it is freed
    // unless the UI has taken a reference.
    nodeRelease(searchResult_getNode(result));
}

const PoiTextSearchOps kPoiTextOps = {poiAddRef,      poiRelease,     poiSearchTypes, poiGetTypeText,
                                      poiSearch,      poiGetItemText, poiSelectItem};

// One table per option kind. A text table's address also identifies the kind, which setTextStack
// makes use of.
template <int O> constexpr SearchOptionOps kOptionOps = {optionNoRef, optionNoRef, optionGetLabel<O>, optionStart<O>};
template <int O>
constexpr TextSearchOps kTextOps = {textAddRef<O>, textRelease<O>, textSearch<O>, textGetItemText<O>,
                                    textSelectItem<O>};

template <int O> bool setTextStack(TextSearchIf *search, SearchResultStackIf *stack)
{
    // Finds out which option the interface belongs to by its table, because the place of the stack
    // field depends on the option's layout.
    if (*search != &kTextOps<O>) return false;
    *viewOfText<O>(search).stack = stack;
    return true;
}

template <int K>
constexpr SearchResultOps kResultOps = {resAddRef<K>,           resRelease<K>,           resGetName<K>,
                                        resGetDestinationOption<K>, resGetSearchOptions<K>, resGetSearchResultStack<K>};
template <int K> constexpr SearchResultStateOps kStateOps = {stateSave<K>, stateGetRecordOfKind<K>};
template <int K>
constexpr DestinationOptionOps kDestOps = {destAddRef<K>, destRelease<K>, destGetLabel<K>, destChoose<K>,
                                           destGetAddressText<K>};

// ---- construction ----

template <int O, class Opt> void initOption(Opt &option, char *record, int kind)
{
    option.ops = &kOptionOps<O>;
    if constexpr (O == OPT_POI) option.poiTextOps = &kPoiTextOps;
    else option.textOps = &kTextOps<O>;
    // Owner and context point into the option's own record and aren't counted: a reference of the
    // record on itself would keep it from ever being freed.
    option.owner = &field<SearchResultStack>(record, kKinds[kind].node).ops;
    option.context = &field<GeoSearchContext>(record, kKinds[kind].context);
    // Filled in by optionStart or textSearch_setStack; until then textSearch shows no preferred
    // entry.
    option.stack = nullptr;
}

// Takes the first free record of the pool and fills the common part (steps 1 and 2).
template <int K> char *construct(SearchResultStackIf *parent)
{
    char *pool = static_cast<char *>(kKinds[K].pool);
    char *record = nullptr;
    for (int i = 0; i < RESULT_POOL_SIZE && record == nullptr; i++)
        if (refCountOf(pool + i * kKinds[K].size) == 0) record = pool + i * kKinds[K].size;
    // A full pool is reported by null; callers assert on it with the text from kPoolFull.
    if (record == nullptr) return nullptr;
    std::memset(record, 0, kKinds[K].size);
    // The creation reference is one reference seen in two counts, here and on the node, so a
    // single nodeRelease takes back both.
    refCountOf(record) = 1;
    field<SearchResultIf>(record, kKinds[K].result) = &kResultOps<K>;
    field<SearchResultStateIf>(record, kKinds[K].state) = &kStateOps<K>;
    if constexpr (K >= RESULT_KIND_POSTAL_CODE) field<DestinationOptionIf>(record, kKinds[K].destination) = &kDestOps<K>;
    SearchResultStack &node = field<SearchResultStack>(record, kKinds[K].node);
    node.refCount = 1; // the creation reference
    node.ops = &kNodeOps;
    node.result = &field<SearchResultIf>(record, kKinds[K].result);
    node.state = &field<SearchResultStateIf>(record, kKinds[K].state);
    // The empty stack is stored as null, so walks down the chain end on a null test and never
    // treat the empty interface as a node.
    node.below = isEmptyStack(parent) ? nullptr : parent;
    // The child holds its parent until resultRelease frees the child, so a result can't outlive
    // the levels above it in the choice.
    if (node.below != nullptr) nodeAddRef(node.below);
    return record;
}

// Narrows the copied context by the item and makes it current (step 3).
void narrow(GeoSearchContext &context, const GeoSearchContext *parent, const GeoResult &item)
{
    // The item was found within the parent's context, so that one is current while the item is
    // applied. The narrowed context is left current at the end, and the probes that follow count
    // within it.
    engeo_setSearchContext(parent);
    engeo_applyResultToContext(&context, &item);
    engeo_setSearchContext(&context);
}

// The encoded form of an empty key, for probes that ask whether a search has any matches at all.
struct Empty {
    char key[8];
    Empty() { la_encodeText(key, ""); }
};

bool probeRegions(const char *key)
{
    // One entry is enough, as the probes ask for existence and not for the number.
    GeoResult one[1];
    return engeo_countRegions(one, 1, key) > 0;
}
bool probePlaces(const char *key)
{
    GeoResult one[1];
    return engeo_countPlaces(one, 1, key) > 0;
}
bool probeRoads(const char *key)
{
    GeoResult one[1];
    return engeo_countRoads(one, 1, key) > 0;
}
bool probePostalCodes(const char *key)
{
    GeoResult one[1];
    // The same mode as in textSearch, so the option is offered under the conditions its search
    // will run with.
    engeo_setRangeLimitMode(1);
    int n = engeo_countPostalCodes(one, 1, key);
    engeo_setRangeLimitMode(0);
    return n > 0;
}
bool probePois(const GeoSearchContext &context, const char *key)
{
    PoiSearchContext poi = poiContextOf(&context, "");
    enpigeo_setSearchContext(&poi);
    PoiResult one[1];
    bool found = enpigeo_countPois(one, 1, key) > 0;
    // Puts the geocoder's context back after the POI context was set, because createPlace goes on
    // to look up the place's location.
    engeo_setSearchContext(&context);
    return found;
}

SearchResultIf *resultIf(char *record, int kind) { return &field<SearchResultIf>(record, kKinds[kind].result); }

template <int K> SearchResultIf *createArea(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    char *record = construct<K>(parent);
    if (record == nullptr) return nullptr;
    // Serves both area kinds through CountryResult, relying on the equal layout of RegionResult.
    auto *r = reinterpret_cast<CountryResult *>(record);
    r->item = *item;
    GeoSearchContext fresh = destWizardModel_freshContext();
    // A country is created without a parent context, and the pointer is null then, so it is read
    // for regions only.
    r->context = K == RESULT_KIND_COUNTRY ? fresh : *parentContext;
    narrow(r->context, K == RESULT_KIND_COUNTRY ? &fresh : parentContext, *item);
    Empty empty;
    // Country: region, road, postal code, POI; region: place, road, postal code, POI.
    r->available[0] = K == RESULT_KIND_COUNTRY ? probeRegions(empty.key) : probePlaces(empty.key);
    r->available[1] = probeRoads(empty.key);
    r->available[2] = probePostalCodes(empty.key);
    // Probed last because it switches to a POI context. searchResult_getPoiSearch relies on POIs
    // being at index 3.
    r->available[3] = probePois(r->context, empty.key);
    if (K == RESULT_KIND_COUNTRY) initOption<OPT_REGION>(r->options[0], record, K);
    else initOption<OPT_PLACE>(r->options[0], record, K);
    initOption<OPT_ROAD>(r->options[1], record, K);
    initOption<OPT_POSTAL_CODE>(r->options[2], record, K);
    initOption<OPT_POI>(r->options[3], record, K);
    return resultIf(record, K);
}

template <int K> SearchResultIf *createPlace(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    char *record = construct<K>(parent);
    if (record == nullptr) return nullptr;
    auto *r = reinterpret_cast<PlaceResult *>(record);
    r->item = *item;
    r->context = *parentContext;
    r->context.noArea = 0; // searches below stay inside the place's area
    narrow(r->context, parentContext, *item);
    Empty empty;
    r->roadAvailable = probeRoads(empty.key);
    r->poiAvailable = probePois(r->context, empty.key);
    initOption<OPT_ROAD>(r->roadOption, record, K);
    initOption<OPT_POI>(r->poiOption, record, K);
    // Without a location the place can still be searched below, but resGetDestinationOption won't
    // offer it as a destination.
    r->locationFound = static_cast<uint8_t>(engeo_getPlaceLocation(&r->placeLocation, item) != 0);
    if (r->locationFound) {
        WorldPoint at{r->placeLocation.x, r->placeLocation.y};
        NamedLocation road{};
        // Prefers the road found at the centre as the destination. If there is none, the bare
        // coordinates are kept, so the place can still be driven to.
        if (engeo_getRoadNamesAt(&road, &at, -1, "", 6)) {
            r->where = road;
        } else {
            r->where = NamedLocation{};
            r->where.x = r->placeLocation.x;
            r->where.y = r->placeLocation.y;
        }
        // Set after both branches: a town or postal code has no house number, whatever the road
        // look-up filled in.
        r->where.houseNumber = -1;
    }
    return resultIf(record, K);
}

} // namespace

// ---- public ----

SearchResultIf *countryResult_create(const GeoResult *item)
{
    return createArea<RESULT_KIND_COUNTRY>(item, nullptr, nullptr);
}
SearchResultIf *regionResult_create(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    return createArea<RESULT_KIND_REGION>(item, parent, parentContext);
}
SearchResultIf *postalCodeResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                        const GeoSearchContext *parentContext)
{
    return createPlace<RESULT_KIND_POSTAL_CODE>(item, parent, parentContext);
}
SearchResultIf *placeResult_create(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    return createPlace<RESULT_KIND_PLACE>(item, parent, parentContext);
}

SearchResultIf *roadResult_create(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    char *record = construct<RESULT_KIND_ROAD>(parent);
    if (record == nullptr) return nullptr;
    auto *r = reinterpret_cast<RoadResult *>(record);
    r->item = *item;
    r->context = *parentContext;
    r->context.noArea = 1;
    narrow(r->context, parentContext, *item);
    Empty empty;
    GeoResult one[1];
    // Probes with the real searches, within the context narrow has just made current, so an option
    // is offered only if an empty prefix gives at least one match.
    r->numberAvailable = engeo_searchHouseNumbers(one, 1, &r->item, empty.key) > 0;
    r->crossingAvailable = engeo_searchIntersections(one, 1, &r->item, empty.key) > 0;
    initOption<OPT_NUMBER>(r->numberOption, record, RESULT_KIND_ROAD);
    initOption<OPT_CROSSING>(r->crossingOption, record, RESULT_KIND_ROAD);
    // Points at the item inside this record and not at the argument, which may be gone by the time
    // the options are used.
    r->numberOption.road = r->crossingOption.road = &r->item;
    r->locationFound = static_cast<uint8_t>(engeo_getRoadLocation(&r->where, item) != 0);
    // -1 stands for no house number; the position is that of the road as a whole.
    r->where.houseNumber = -1;
    return resultIf(record, RESULT_KIND_ROAD);
}

SearchResultIf *addressResult_create(const GeoResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    char *record = construct<RESULT_KIND_ADDRESS>(parent);
    if (record == nullptr) return nullptr;
    auto *r = reinterpret_cast<AddressResult *>(record);
    r->item = *item;
    // Taken over without narrowing, since nothing is searched below a house number. It is made
    // current for the position look-up.
    r->context = *parentContext;
    engeo_setSearchContext(&r->context);
    r->locationFound = static_cast<uint8_t>(engeo_getHouseNumberPosition(&r->where, item) != 0);
    return resultIf(record, RESULT_KIND_ADDRESS);
}

SearchResultIf *intersectionResult_create(const GeoResult *crossing, const GeoResult *road, SearchResultStackIf *parent,
                                          const GeoSearchContext *parentContext)
{
    char *record = construct<RESULT_KIND_INTERSECTION>(parent);
    if (record == nullptr) return nullptr;
    auto *r = reinterpret_cast<IntersectionResult *>(record);
    r->item = *crossing;
    // The crossed road is copied because the argument belongs to the caller, often to the record
    // of the road result.
    r->road = *road;
    r->context = *parentContext;
    engeo_setSearchContext(&r->context);
    // The crossing is located by the same call as a road; the item itself carries what is needed.
    r->locationFound = static_cast<uint8_t>(engeo_getRoadLocation(&r->where, crossing) != 0);
    return resultIf(record, RESULT_KIND_INTERSECTION);
}

SearchResultIf *poiResult_create(const PoiResult *item, SearchResultStackIf *parent, const GeoSearchContext *parentContext)
{
    char *record = construct<RESULT_KIND_POI>(parent);
    if (record == nullptr) return nullptr;
    auto *r = reinterpret_cast<PoiResultRecord *>(record);
    r->item = *item;
    r->context = *parentContext;
    PoiSearchContext poi = poiContextOf(&r->context, "");
    // The location look-up goes through the POI geocoder, so its context is set here and not the
    // plain one.
    enpigeo_setSearchContext(&poi);
    r->locationFound = static_cast<uint8_t>(enpigeo_getPoiLocation(&r->where, item) != 0);
    return resultIf(record, RESULT_KIND_POI);
}

// There is one country option for the whole wizard. Each call sets it up again and clears its
// stack, also for anyone still using it from an earlier call.
SearchOptionIf *countrySearch_getNewSearchOption()
{
    g_countryOption.ops = &kOptionOps<OPT_COUNTRY>;
    g_countryOption.textOps = &kTextOps<OPT_COUNTRY>;
    g_countryOption.stack = nullptr;
    return &g_countryOption.ops;
}

SearchResultStackIf *searchResultStack_getEmpty()
{
    // Installing the table on each call makes the empty stack usable even if the reset hasn't run
    // yet.
    g_emptyStack = &kEmptyStackOps;
    return &g_emptyStack;
}

// Gives -1 for null and for an address outside the pools; the accessors below turn that into null.
int searchResult_getKind(SearchResultIf *result) { return result != nullptr ? kindOfRecord(result) : -1; }

const GeoResult *searchResult_getItem(SearchResultIf *result)
{
    int kind = searchResult_getKind(result);
    // A POI's item has another type and can't be returned as a GeoResult.
    if (kind < 0 || kind == RESULT_KIND_POI) return nullptr;
    return &field<GeoResult>(recordAt(result, kKinds[kind].result), kKinds[kind].item);
}

const GeoSearchContext *searchResult_getContext(SearchResultIf *result)
{
    int kind = searchResult_getKind(result);
    if (kind < 0) return nullptr;
    return &field<GeoSearchContext>(recordAt(result, kKinds[kind].result), kKinds[kind].context);
}

SearchResultStackIf *searchResult_getNode(SearchResultIf *result)
{
    int kind = searchResult_getKind(result);
    if (kind < 0) return nullptr;
    // No reference is added, unlike getSearchResultStack, so the node is good only while the
    // caller holds the result.
    return &field<SearchResultStack>(recordAt(result, kKinds[kind].result), kKinds[kind].node).ops;
}

PoiTextSearchIf *searchResult_getPoiSearch(SearchResultIf *result)
{
    int kind = searchResult_getKind(result);
    // Nothing is counted here: a caller that keeps the search must hold it through its own addRef,
    // which holds the owner's node.
    char *record = kind >= 0 ? recordAt(result, kKinds[kind].result) : nullptr;
    if (kind == RESULT_KIND_COUNTRY || kind == RESULT_KIND_REGION) {
        auto *r = reinterpret_cast<CountryResult *>(record);
        return r->available[3] ? &r->options[3].poiTextOps : nullptr;
    }
    if (kind == RESULT_KIND_POSTAL_CODE || kind == RESULT_KIND_PLACE) {
        auto *r = reinterpret_cast<PlaceResult *>(record);
        return r->poiAvailable ? &r->poiOption.poiTextOps : nullptr;
    }
    return nullptr;
}

SearchResultIf *searchResult_select(int kind, const GeoResult *item, const GeoResult *road, SearchResultStackIf *owner,
                                    const GeoSearchContext *ownerContext, SearchResultStackIf *stack, int *isNew)
{
    *isNew = 0;
    SearchResultIf *result = nullptr;
    // Choosing the same item again returns the stacked result, already referenced and with *isNew
    // left at 0, so the levels chosen below it can be kept.
    if (stack != nullptr && (*stack)->matchResult(stack, kind, item, &result)) return result;
    GeoSearchContext fresh = destWizardModel_freshContext();
    const GeoSearchContext *context = ownerContext != nullptr ? ownerContext : &fresh;
    switch (kind) {
    case RESULT_KIND_COUNTRY: result = countryResult_create(item); break;
    case RESULT_KIND_REGION: result = regionResult_create(item, owner, context); break;
    case RESULT_KIND_POSTAL_CODE: result = postalCodeResult_create(item, owner, context); break;
    case RESULT_KIND_PLACE: result = placeResult_create(item, owner, context); break;
    case RESULT_KIND_ROAD: result = roadResult_create(item, owner, context); break;
    case RESULT_KIND_ADDRESS: result = addressResult_create(item, owner, context); break;
    case RESULT_KIND_INTERSECTION:
        // A crossing needs the road it lies on; without one nothing is created and the assertion
        // below fires. The same happens for a POI kind, which poiSelectItem creates directly.
        if (road != nullptr) result = intersectionResult_create(item, road, owner, context);
        break;
    default: break;
    }
    if (kind >= 0 && kind < RESULT_KINDS) FW_ASSERT_MSG(result != nullptr, kPoolFull[kind]);
    if (result == nullptr) return nullptr;
    // The creation reference is the node's; the caller gets a plain result reference.
    (*result)->addRef(result);
    // Creation leaves record 1 and node 1, the addRef above makes it 2 and 1, and this release
    // leaves 1 and 0: one plain reference for the caller.
    nodeRelease(searchResult_getNode(result));
    *isNew = 1;
    return result;
}

void destWizardModel_setUI(DestWizardUIIf *ui) { g_ui = ui; }
DestWizardUIIf *destWizardModel_getUI() { return g_ui; }

int destWizardModel_fuzzyMarks()
{
    // Read once on first use and then kept until destwizardmodel_reset, as lists ask for it once
    // per item.
    if (g_fuzzyMarks < 0) g_fuzzyMarks = prefs_getBool(kPrefFuzzyMatches) ? 1 : 0;
    return g_fuzzyMarks;
}

void destWizardModel_itemText(char *out, int size, const GeoResult *item, int kind)
{
    char formatted[kNameSize];
    // The road formatters take the stored name, so decoding follows after them.
    if (kind == RESULT_KIND_ROAD || kind == RESULT_KIND_INTERSECTION) road_formatName(formatted, item->name);
    else if (kind == RESULT_KIND_ADDRESS) road_formatAddressName(formatted, item->name);
    else main_safeStrncpy(formatted, item->name, sizeof formatted);
    char decoded[kNameSize];
    la_decodeText(decoded, formatted);
    destWizardModel_markFuzzy(out, size, decoded, item->outsideContext != 0);
}

void destWizardModel_markFuzzy(char *out, int size, const char *text, bool outside)
{
    if (size <= 0) return;
    // The mark needs the preference, an item outside the context, and room for more than the
    // terminator; with size 1 the plain copy is used.
    if (destWizardModel_fuzzyMarks() && outside && size > 1) {
        out[0] = '*';
        main_safeStrncpy(out + 1, text, static_cast<uint32_t>(size - 1));
    } else {
        main_safeStrncpy(out, text, static_cast<uint32_t>(size));
    }
}

void destWizardModel_formatIntersection(char *text, int size, const char *format)
{
    // Any missing part leaves the text as it was. The format is never given to printf; its two %s
    // are located and replaced by hand.
    if (format == nullptr || size <= 1) return;
    const char *first = std::strstr(format, "%s");
    const char *second = first != nullptr ? std::strstr(first + 2, "%s") : nullptr;
    char *break1 = std::strchr(text, '\n');
    char *break2 = break1 != nullptr ? std::strchr(break1 + 1, '\n') : nullptr;
    // Two line breaks are required, so "A\nB" stays unchanged. "A\nB\nTown" with the format "%s /
    // %s" becomes "A / B\nTown".
    if (second == nullptr || break2 == nullptr) return;
    char out[kNameSize * 2];
    size_t o = 0;
    auto put = [&](const char *from, size_t n) {
        // Cuts a piece that doesn't fit and always leaves one byte for the terminator set at the
        // end.
        if (n > sizeof out - 1 - o) n = sizeof out - 1 - o;
        std::memcpy(out + o, from, n);
        o += n;
    };
    put(format, static_cast<size_t>(first - format));
    put(text, static_cast<size_t>(break1 - text));
    put(first + 2, static_cast<size_t>(second - first - 2));
    put(break1 + 1, static_cast<size_t>(break2 - break1 - 1));
    put(second + 2, std::strlen(second + 2));
    put(break2, std::strlen(break2)); // the line break and what follows
    out[o] = '\0';
    // The result is built in a buffer of its own because the pieces are read from text until the
    // last put.
    main_safeStrncpy(text, out, static_cast<uint32_t>(size));
}

GeoSearchContext destWizardModel_freshContext()
{
    // Starts from all zeroes, so no country or other name from an earlier search limits the
    // result.
    GeoSearchContext context{};
    context.noArea = 1;
    context.prefixMatch = 1;
    return context;
}

int destWizard_dumpMemoryUsage()
{
    os_debugPrintf("--- begin dump of DestWizard memory usage ---\n");
    int listed = 0;
    for (int k = 0; k < RESULT_KINDS; k++) {
        for (int i = 0; i < RESULT_POOL_SIZE; i++) {
            char *record = static_cast<char *>(kKinds[k].pool) + i * kKinds[k].size;
            auto show = [&](const char *name, int32_t value) {
                // Counts of 0 are left out, so the return value is 0 when everything has been
                // released. A record that was just created gives two lines, one for itself and one
                // for its node.
                if (value == 0) return;
                os_debugPrintf("%s[%d].%s = %d\n", kKinds[k].poolName, i, name, static_cast<int>(value));
                listed++;
            };
            show("refCount", refCountOf(record));
            if (kKinds[k].destCount >= 0) show("destOptionRefCount", field<int32_t>(record, kKinds[k].destCount));
            show("searchResultStack.refCount", field<SearchResultStack>(record, kKinds[k].node).refCount);
        }
    }
    os_debugPrintf("--- end dump of DestWizard memory usage ---\n");
    return listed;
}

int destWizardModel_liveResults(int kind)
{
    if (kind < 0 || kind >= RESULT_KINDS) return 0;
    int live = 0;
    for (int i = 0; i < RESULT_POOL_SIZE; i++)
        live += refCountOf(static_cast<char *>(kKinds[kind].pool) + i * kKinds[kind].size) != 0;
    return live;
}

static void destwizardmodel_reset()
{
    // Wipes the pools without releasing anything, so results, nodes and options obtained before
    // the reset must not be used afterwards.
    for (const KindInfo &k : kKinds) std::memset(k.pool, 0, RESULT_POOL_SIZE * k.size);
    g_ui = nullptr;
    g_fuzzyMarks = -1;
    g_countryOption = CountrySearchOption{};
    // Needed because textSelectItem uses the empty stack directly when an option has no stack.
    g_emptyStack = &kEmptyStackOps;
}
FW_RESET(destwizardmodel_reset, FWRESET_APPS);

void textSearch_setStack(TextSearchIf *search, SearchResultStackIf *stack)
{
    if (search == nullptr) return;
    // The chain stops at the first kind whose table matches. As in optionStart the stack is stored
    // without a reference, so the caller must keep it alive while the search is in use.
    setTextStack<OPT_COUNTRY>(search, stack) || setTextStack<OPT_REGION>(search, stack) ||
        setTextStack<OPT_POSTAL_CODE>(search, stack) || setTextStack<OPT_PLACE>(search, stack) ||
        setTextStack<OPT_ROAD>(search, stack) || setTextStack<OPT_NUMBER>(search, stack) ||
        setTextStack<OPT_CROSSING>(search, stack);
}

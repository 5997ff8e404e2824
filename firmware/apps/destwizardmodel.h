// The wizard's search model: the chosen results (country, region, postal code, place, road,
// house number, crossing, POI) in fixed pools of four per kind, reference counted, each with a
// stack node holding the result it was reached from, and the searches each result offers next.
//
// Objects are reached only through interfaces: the address of a field that holds a pointer to
// an operation table. An operation finds its object by subtracting the field's offset.
#pragma once

#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/routing/rtlocation.h"

#include <cstdint>

enum SearchResultKind {
    RESULT_KIND_COUNTRY = 0,
    RESULT_KIND_REGION = 1,
    RESULT_KIND_POSTAL_CODE = 2,
    RESULT_KIND_PLACE = 3,
    RESULT_KIND_ROAD = 4,
    RESULT_KIND_ADDRESS = 5,
    RESULT_KIND_INTERSECTION = 6,
    RESULT_KIND_POI = 7,
    RESULT_KINDS = 8,
};
constexpr int RESULT_POOL_SIZE = 4;

struct SearchResultOps;
struct SearchResultStateOps;
struct DestinationOptionOps;
struct SearchOptionOps;
struct TextSearchOps;
struct PoiTextSearchOps;
struct SearchResultStackOps;
struct DestWizardUIOps;

// Interfaces: the table-pointer fields.
using SearchResultIf = const SearchResultOps *;
using SearchResultStateIf = const SearchResultStateOps *;
using DestinationOptionIf = const DestinationOptionOps *;
using SearchOptionIf = const SearchOptionOps *;
using TextSearchIf = const TextSearchOps *;
using PoiTextSearchIf = const PoiTextSearchOps *;
using SearchResultStackIf = const SearchResultStackOps *;
using DestWizardUIIf = const DestWizardUIOps *;

struct SearchResultOps {
    void (*addRef)(SearchResultIf *self);
    void (*release)(SearchResultIf *self);
    int (*getName)(SearchResultIf *self, char *buffer, int maxLength);
    void (*getDestinationOption)(SearchResultIf *self, DestinationOptionIf **out); // with a reference
    int (*getSearchOptions)(SearchResultIf *self, SearchOptionIf **options, int maxCount);
    void (*getSearchResultStack)(SearchResultIf *self, SearchResultStackIf **out); // with a reference
};

struct SearchResultStateOps {
    void (*saveState)(SearchResultStateIf *self, uint8_t *record);
    // The item of this result when it is of that kind (a GeoResult; POI: a PoiResult), with a
    // reference on the result.
    int (*getRecordOfKind)(SearchResultStateIf *self, int kind, SearchResultIf **out, void *record);
};

struct DestinationOptionOps {
    void (*addRef)(DestinationOptionIf *self);
    void (*release)(DestinationOptionIf *self);
    void (*getLabel)(DestinationOptionIf *self, DestWizardUIIf *ui, char *buffer, int size);
    void (*choose)(DestinationOptionIf *self, DestWizardUIIf *ui);
    void (*getAddressText)(DestinationOptionIf *self, DestWizardUIIf *ui, char *buffer, int maxLength);
};

struct SearchOptionOps {
    void (*addRef)(SearchOptionIf *self);
    void (*release)(SearchOptionIf *self);
    void (*getLabel)(SearchOptionIf *self, DestWizardUIIf *ui, char *buffer, int size);
    void (*start)(SearchOptionIf *self, DestWizardUIIf *ui, SearchResultStackIf *stack);
};

struct TextSearchOps {
    void (*addRef)(TextSearchIf *self);
    void (*release)(TextSearchIf *self);
    int (*search)(TextSearchIf *self, const char *prefix, GeoResult *results, int maxCount, int *preferred);
    void (*getItemText)(TextSearchIf *self, const GeoResult *item, char *buffer, int size);
    void (*selectItem)(TextSearchIf *self, DestWizardUIIf *ui, const GeoResult *item);
};

// The POI option's search: the types of the area first, then the POIs of a type.
struct PoiTextSearchOps {
    void (*addRef)(PoiTextSearchIf *self);
    void (*release)(PoiTextSearchIf *self);
    int (*searchTypes)(PoiTextSearchIf *self, const char *prefix, PoiResult *types, int maxCount);
    void (*getTypeText)(PoiTextSearchIf *self, const PoiResult *type, char *buffer, int size);
    int (*search)(PoiTextSearchIf *self, const char *typeName, const char *prefix, PoiResult *results, int maxCount);
    void (*getItemText)(PoiTextSearchIf *self, const PoiResult *item, char *buffer, int size);
    void (*selectItem)(PoiTextSearchIf *self, DestWizardUIIf *ui, const PoiResult *item);
};

struct SearchResultStackOps {
    void (*addRef)(SearchResultStackIf *self);
    void (*release)(SearchResultStackIf *self);
    // Results from the bottom up, each with a reference; returns the whole depth.
    int (*getResults)(SearchResultStackIf *self, SearchResultIf **results, int maxCount);
    int (*findResultOfKind)(SearchResultStackIf *self, int kind, SearchResultIf **out, void *record);
    int (*matchResult)(SearchResultStackIf *self, int kind, const GeoResult *item, SearchResultIf **out);
    // Writes the chain by name (every level from the bottom up) unless the file holds it already.
    void (*save)(SearchResultStackIf *self, const char *path);
};

// The wizard's screens as the model sees them.
struct DestWizardUIOps {
    void (*addRef)(DestWizardUIIf *self);
    void (*release)(DestWizardUIIf *self);
    const char *(*getString)(DestWizardUIIf *self, int number); // nullptr: none
    void (*gotSearchResult)(DestWizardUIIf *self, SearchResultIf *result, int isNew);
    void (*openTextEntryPage)(DestWizardUIIf *self, TextSearchIf *search, int enterTitle, int selectTitle,
                              int noMatchTitle, int pageKind);
    void (*openPoiSearchPage)(DestWizardUIIf *self, PoiTextSearchIf *search);
    void (*showAddressDetails)(DestWizardUIIf *self, const NamedLocation *where, DestinationOptionIf *option);
    void (*showIntersectionDetails)(DestWizardUIIf *self, const NamedLocation *where, DestinationOptionIf *option);
    void (*showPoiDetails)(DestWizardUIIf *self, const NamedLocation *where, DestinationOptionIf *option);
};

// The stack node inside every result.
struct SearchResultStack {
    int32_t refCount;
    SearchResultStackIf ops;
    SearchResultStackIf *below; // none for a country
    SearchResultIf *result;
    SearchResultStateIf *state;
};

// An option offered by a result; new results chain onto its owner's node.
struct SearchOption {
    SearchOptionIf ops;
    union {
        TextSearchIf textOps;
        PoiTextSearchIf poiTextOps; // the POI option's
    };
    SearchResultStackIf *owner;
    const GeoSearchContext *context;
    SearchResultStackIf *stack; // handed to start
};
// House number and crossing options also hold the road they search along.
struct RoadSearchOption {
    SearchOptionIf ops;
    TextSearchIf textOps;
    const GeoResult *road;
    SearchResultStackIf *owner;
    const GeoSearchContext *context;
    SearchResultStackIf *stack;
};
// The option that begins a fresh search.
struct CountrySearchOption {
    SearchOptionIf ops;
    TextSearchIf textOps;
    SearchResultStackIf *stack;
};

struct CountryResult { // also the region's layout
    int32_t refCount;
    SearchResultIf result;
    SearchResultStateIf state;
    SearchResultStack node;
    GeoResult item;
    GeoSearchContext context;
    uint8_t available[4];
    SearchOption options[4];
};
using RegionResult = CountryResult;

struct PlaceResult { // also the postal code's layout
    int32_t refCount;
    int32_t destOptionRefCount;
    SearchResultIf result;
    SearchResultStateIf state;
    DestinationOptionIf destination;
    SearchResultStack node;
    GeoResult item;
    GeoSearchContext context;
    uint8_t roadAvailable, poiAvailable, locationFound;
    SearchOption roadOption;
    SearchOption poiOption;
    NamedLocation placeLocation;
    NamedLocation where;
};
using PostalCodeResult = PlaceResult;

struct RoadResult {
    int32_t refCount;
    int32_t destOptionRefCount;
    SearchResultIf result;
    SearchResultStateIf state;
    DestinationOptionIf destination;
    SearchResultStack node;
    GeoResult item;
    GeoSearchContext context;
    uint8_t numberAvailable, crossingAvailable, locationFound;
    RoadSearchOption numberOption;
    RoadSearchOption crossingOption;
    NamedLocation where;
};

struct AddressResult {
    int32_t refCount;
    int32_t destOptionRefCount;
    SearchResultIf result;
    SearchResultStateIf state;
    DestinationOptionIf destination;
    SearchResultStack node;
    GeoResult item;
    GeoSearchContext context;
    uint8_t locationFound;
    NamedLocation where;
};

struct IntersectionResult {
    int32_t refCount;
    int32_t destOptionRefCount;
    SearchResultIf result;
    SearchResultStateIf state;
    DestinationOptionIf destination;
    SearchResultStack node;
    GeoResult item; // the cross street
    GeoResult road;
    GeoSearchContext context;
    uint8_t locationFound;
    NamedLocation where;
};

struct PoiResultRecord {
    int32_t refCount;
    int32_t destOptionRefCount;
    SearchResultIf result;
    SearchResultStateIf state;
    DestinationOptionIf destination;
    SearchResultStack node;
    PoiResult item;
    GeoSearchContext context;
    uint8_t locationFound;
    NamedLocation where;
};

// Creation: the new result with one reference, or none when its pool is full.
SearchResultIf *countryResult_create(const GeoResult *item);
SearchResultIf *regionResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                    const GeoSearchContext *parentContext);
SearchResultIf *postalCodeResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                        const GeoSearchContext *parentContext);
SearchResultIf *placeResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                   const GeoSearchContext *parentContext);
SearchResultIf *roadResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                  const GeoSearchContext *parentContext);
SearchResultIf *addressResult_create(const GeoResult *item, SearchResultStackIf *parent,
                                     const GeoSearchContext *parentContext);
SearchResultIf *intersectionResult_create(const GeoResult *crossing, const GeoResult *road,
                                          SearchResultStackIf *parent, const GeoSearchContext *parentContext);
SearchResultIf *poiResult_create(const PoiResult *item, SearchResultStackIf *parent,
                                 const GeoSearchContext *parentContext);

SearchOptionIf *countrySearch_getNewSearchOption();
SearchResultStackIf *searchResultStack_getEmpty();

// What the model knows of a result: its kind, its geocoder item (POI: none), its narrowed
// context, and its node.
int searchResult_getKind(SearchResultIf *result);
const GeoResult *searchResult_getItem(SearchResultIf *result);
const GeoSearchContext *searchResult_getContext(SearchResultIf *result);
SearchResultStackIf *searchResult_getNode(SearchResultIf *result); // no reference taken
// The POI search the result offers, none when it offers no POI option.
PoiTextSearchIf *searchResult_getPoiSearch(SearchResultIf *result);
// The chain a text search lists its stacked choice from and matches a chosen item against. It is
// not held: a keyboard shown again gives it the chain held then, as the one it started with may
// be gone.
void textSearch_setStack(TextSearchIf *search, SearchResultStackIf *stack);

// The result of this kind for an item under an owner: the stacked one that matches it (isNew 0)
// or a new one (isNew 1); none when the pool is full (asserted). The road is the crossing's.
SearchResultIf *searchResult_select(int kind, const GeoResult *item, const GeoResult *road,
                                    SearchResultStackIf *owner, const GeoSearchContext *ownerContext,
                                    SearchResultStackIf *stack, int *isNew);

// A search context with no names and no area limit, typed text the beginning of a name.
GeoSearchContext destWizardModel_freshContext();

// The listener every model call talks to, and the "*" mark of fuzzy matches (read once).
void destWizardModel_setUI(DestWizardUIIf *ui);
DestWizardUIIf *destWizardModel_getUI();
int destWizardModel_fuzzyMarks();
// A list item's text: decoded, roads and numbers in their display form, "*" before a fuzzy
// match when the unit marks them (one character less of the name fits then).
void destWizardModel_itemText(char *out, int size, const GeoResult *item, int kind);
void destWizardModel_markFuzzy(char *out, int size, const char *text, bool outside);
// The intersection format applied to a name of lines: "A\nB\nC" with "Intersection of %s & %s"
// gives "Intersection of A & B\nC"; fewer than two breaks or a format without two "%s" leave it.
void destWizardModel_formatIntersection(char *text, int size, const char *format);

// Logs every non-zero counter of every pool entry; returns how many it listed.
int destWizard_dumpMemoryUsage();
// Pools in use, per kind (tests and the walk checks).
int destWizardModel_liveResults(int kind);

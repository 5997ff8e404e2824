// The wizard's search model on a generated card: the options each kind of result offers, reuse
// of a stacked result when the same item is chosen again, full pools, reference counts of the
// chain and its destination options, and the memory dump that lists what is still held.
#include "screenfixture.h"
#include "smallcard.h"

#include "apps/destwizardmodel.h"
#include "apps/destwizardsave.h"
#include "apps/poitypes.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The screens as the model sees them: strings "S<n>", and a record of what was asked.
struct FakeUI {
    DestWizardUIIf ops;
    std::string strings[36];
    std::vector<std::string> calls;
    SearchResultIf *got = nullptr;
    int gotIsNew = -1;
    SearchResultStackIf *stack = nullptr; // held as the wizard holds its chain
    TextSearchIf *search = nullptr;
    PoiTextSearchIf *poiSearch = nullptr;
    int titles[4] = {-1, -1, -1, -1};
};
FakeUI *g_fake;

const char *fakeString(DestWizardUIIf *, int n) { return n >= 0 && n < 36 ? g_fake->strings[n].c_str() : nullptr; }
void fakeNoRef(DestWizardUIIf *) {}
void fakeGot(DestWizardUIIf *, SearchResultIf *result, int isNew)
{
    g_fake->calls.push_back("got");
    g_fake->got = result;
    g_fake->gotIsNew = isNew;
    if (isNew) {
        SearchResultStackIf *node = nullptr;
        (*result)->getSearchResultStack(result, &node);
        if (g_fake->stack != nullptr) (*g_fake->stack)->release(g_fake->stack);
        g_fake->stack = node;
    }
}
void fakeOpenText(DestWizardUIIf *, TextSearchIf *search, int enter, int select, int noMatch, int page)
{
    g_fake->calls.push_back("text");
    g_fake->search = search;
    g_fake->titles[0] = enter;
    g_fake->titles[1] = select;
    g_fake->titles[2] = noMatch;
    g_fake->titles[3] = page;
}
void fakeOpenPoi(DestWizardUIIf *, PoiTextSearchIf *search)
{
    g_fake->calls.push_back("poi");
    g_fake->poiSearch = search;
}
void fakeDetails(DestWizardUIIf *, const NamedLocation *, DestinationOptionIf *) { g_fake->calls.push_back("details"); }
const DestWizardUIOps kFakeOps = {fakeNoRef, fakeNoRef,   fakeString,  fakeGot,    fakeOpenText,
                                  fakeOpenPoi, fakeDetails, fakeDetails, fakeDetails};

class SearchModel : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
        ASSERT_TRUE(startAtMainMenu());
        fake.ops = &kFakeOps;
        for (int i = 0; i < 36; i++) fake.strings[i] = "S" + std::to_string(i);
        fake.strings[33] = "Intersection of %s & %s";
        g_fake = &fake;
        destWizardModel_setUI(&fake.ops);
    }
    void TearDown() override
    {
        destWizardModel_setUI(nullptr);
        g_fake = nullptr;
        ScreenFixture::TearDown();
    }

    // The labels of what a result offers: "D<label>" for its destination, then its searches.
    std::vector<std::string> offered(SearchResultIf *result)
    {
        std::vector<std::string> labels;
        DestinationOptionIf *destination = nullptr;
        (*result)->getDestinationOption(result, &destination);
        char text[72];
        if (destination != nullptr) {
            (*destination)->getLabel(destination, &fake.ops, text, sizeof text);
            labels.push_back(std::string("D") + text);
            (*destination)->release(destination);
        }
        SearchOptionIf *options[6];
        int n = (*result)->getSearchOptions(result, options, 6);
        for (int i = 0; i < n && i < 6; i++) {
            (*options[i])->getLabel(options[i], &fake.ops, text, sizeof text);
            labels.push_back(text);
        }
        return labels;
    }

    // Starts a search option and chooses the item at index of its list (empty prefix).
    SearchResultIf *choose(SearchOptionIf *option, int index, int *isNew, std::vector<GeoResult> *items = nullptr)
    {
        fake.search = nullptr;
        (*option)->start(option, &fake.ops, fake.stack);
        EXPECT_NE(fake.search, nullptr);
        if (fake.search == nullptr) return nullptr;
        static GeoResult list[99];
        int preferred = 0;
        int n = (*fake.search)->search(fake.search, "", list, 99, &preferred);
        EXPECT_GT(n, index);
        if (n <= index) return nullptr;
        if (items != nullptr) items->assign(list, list + n);
        fake.got = nullptr;
        (*fake.search)->selectItem(fake.search, &fake.ops, &list[index]);
        *isNew = fake.gotIsNew;
        return fake.got;
    }

    SearchOptionIf *optionLabelled(SearchResultIf *result, const std::string &label)
    {
        SearchOptionIf *options[6];
        int n = (*result)->getSearchOptions(result, options, 6);
        char text[72];
        for (int i = 0; i < n && i < 6; i++) {
            (*options[i])->getLabel(options[i], &fake.ops, text, sizeof text);
            if (label == text) return options[i];
        }
        return nullptr;
    }

    void dropStack()
    {
        if (fake.stack != nullptr) (*fake.stack)->release(fake.stack);
        fake.stack = nullptr;
    }

    FakeUI fake;

    // The first country chosen, and its option of that label.
    SearchOptionIf *countryOption(const char *label, SearchResultIf **country)
    {
        int isNew = 0;
        *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
        return *country != nullptr ? optionLabelled(*country, label) : nullptr;
    }

    // The first region (not a place) that the area search lists.
    SearchResultIf *chooseRegion(SearchResultIf *country)
    {
        SearchOptionIf *areas = optionLabelled(country, "S4");
        if (areas == nullptr) return nullptr;
        std::vector<GeoResult> listed;
        int isNew = 0;
        choose(areas, 0, &isNew, &listed);
        for (size_t i = 0; i < listed.size(); i++)
            if (listed[i].type == RESULT_REGION) return choose(areas, static_cast<int>(i), &isNew);
        ADD_FAILURE() << "no region listed";
        return nullptr;
    }

    // A road of the country that has house numbers and crossings, chosen from the road search.
    SearchResultIf *roadWithNumbers(SearchResultIf *country)
    {
        SearchOptionIf *roads = optionLabelled(country, "S18");
        if (roads == nullptr) return nullptr;
        for (int i = 0; i < 40; i++) {
            int isNew = 0;
            SearchResultIf *road = choose(roads, i, &isNew);
            if (road == nullptr) return nullptr;
            if (optionLabelled(road, "S23") != nullptr && optionLabelled(road, "S28") != nullptr) return road;
        }
        return nullptr;
    }
};

// What each kind offers, in listing order: its destination first ("D" + label), then searches.
TEST_F(SearchModel, OptionsPerKind)
{
    int isNew = 0;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(fake.titles[0], 1);
    EXPECT_EQ(fake.titles[3], 0) << "the country page";
    struct Row {
        const char *name;
        SearchResultIf *result;
        std::vector<std::string> labels;
    };
    std::vector<Row> rows;
    // Each result is held while the walk goes on: later choices replace the fake's stack.
    auto add = [&](Row row) {
        (*row.result)->addRef(row.result);
        rows.push_back(row);
    };
    add({"country", country, {"S4", "S18", "S8", "S34"}});
    SearchResultIf *region = chooseRegion(country);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(fake.titles[3], 3) << "the region page";
    ASSERT_EQ(searchResult_getKind(region), RESULT_KIND_REGION);
    add({"region", region, {"S13", "S18", "S8", "S34"}});
    SearchResultIf *place = choose(optionLabelled(region, "S13"), 0, &isNew);
    ASSERT_NE(place, nullptr);
    add({"place", place, {"DS14", "S18", "S34"}});
    SearchResultIf *postal = choose(optionLabelled(country, "S8"), 0, &isNew);
    ASSERT_NE(postal, nullptr);
    add({"postal code", postal, {"DS9", "S18", "S34"}});
    SearchResultIf *road = roadWithNumbers(country);
    ASSERT_NE(road, nullptr);
    add({"road", road, {"DS19", "S23", "S28"}});
    SearchResultIf *number = choose(optionLabelled(road, "S23"), 0, &isNew);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(fake.titles[3], 5);
    add({"address", number, {"DS24"}});
    SearchResultIf *crossing = choose(optionLabelled(road, "S28"), 0, &isNew);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(fake.titles[3], 6);
    add({"intersection", crossing, {"DS29"}});
    // A POI of the country, made as the POI page makes it.
    PoiSearchContext poiContext{};
    engeo_makeDestination(&poiContext, searchResult_getContext(country));
    poiContext.prefixMatch = 1;
    enpigeo_setSearchContext(&poiContext);
    PoiResult pois[1];
    ASSERT_GT(enpigeo_searchPois(pois, 1, ""), 0);
    SearchResultIf *poi = poiResult_create(pois, searchResult_getNode(country), searchResult_getContext(country));
    ASSERT_NE(poi, nullptr);
    add({"POI", poi, {"DS35"}});
    for (const Row &row : rows) EXPECT_EQ(offered(row.result), row.labels) << row.name;
    // The keyboard's titles of each search: enter, select, no match (never a destination's label).
    struct Titles {
        SearchOptionIf *option;
        int enter, select, noMatch;
    };
    const Titles titles[] = {
        {countrySearch_getNewSearchOption(), 1, 2, 3}, {optionLabelled(country, "S4"), 5, 6, 7},
        {optionLabelled(country, "S8"), 10, 11, 12},   {optionLabelled(region, "S13"), 15, 16, 17},
        {optionLabelled(country, "S18"), 20, 21, 22},  {optionLabelled(road, "S23"), 25, 26, 27},
        {optionLabelled(road, "S28"), 30, 31, 32},
    };
    for (const Titles &t : titles) {
        ASSERT_NE(t.option, nullptr);
        (*t.option)->start(t.option, &fake.ops, fake.stack);
        EXPECT_EQ(fake.titles[0], t.enter);
        EXPECT_EQ(fake.titles[1], t.select);
        EXPECT_EQ(fake.titles[2], t.noMatch);
    }
    // Choosing a POI option opens the POI page rather than a keyboard.
    SearchOptionIf *poiOption = optionLabelled(place, "S34");
    ASSERT_NE(poiOption, nullptr);
    fake.calls.clear();
    (*poiOption)->start(poiOption, &fake.ops, fake.stack);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"poi"});
    SearchResultStackIf *poiNode = searchResult_getNode(poi);
    (*poiNode)->release(poiNode);
    dropStack();
    for (const Row &row : rows) (*row.result)->release(row.result);
    EXPECT_EQ(destWizard_dumpMemoryUsage(), 0) << host_debugOutput().substr(host_debugOutput().rfind("--- begin"));
}

// Choosing an item that is already stacked hands the same result back (isNew 0) and takes no
// pool record; another item makes a new one.
TEST_F(SearchModel, ReselectingReusesTheStackedResult)
{
    int isNew = -1;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(isNew, 1);
    EXPECT_EQ(choose(countrySearch_getNewSearchOption(), 0, &isNew), country);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(destWizardModel_liveResults(RESULT_KIND_COUNTRY), 1);

    struct Case {
        const char *label;
        int kind;
    };
    const Case cases[] = {{"S4", RESULT_KIND_REGION}, {"S18", RESULT_KIND_ROAD}, {"S8", RESULT_KIND_POSTAL_CODE}};
    for (const Case &c : cases) {
        SearchOptionIf *option = optionLabelled(country, c.label);
        ASSERT_NE(option, nullptr) << c.label;
        SearchResultIf *first = choose(option, 0, &isNew);
        ASSERT_NE(first, nullptr) << c.label;
        EXPECT_EQ(isNew, 1) << c.label;
        int live = destWizardModel_liveResults(c.kind);
        EXPECT_EQ(choose(option, 0, &isNew), first) << c.label;
        EXPECT_EQ(isNew, 0) << c.label;
        EXPECT_EQ(destWizardModel_liveResults(c.kind), live) << c.label;
        SearchResultIf *second = choose(option, 1, &isNew);
        EXPECT_EQ(isNew, 1) << c.label;
        EXPECT_NE(second, first) << c.label;
    }
    dropStack();
    EXPECT_EQ(destWizard_dumpMemoryUsage(), 0);
}

// An empty prefix lists the stacked choice of the level first: a region, else a place.
TEST_F(SearchModel, EmptyPrefixPrefersTheStackedChoice)
{
    int isNew = 0;
    SearchResultIf *country = nullptr;
    SearchOptionIf *areas = countryOption("S4", &country);
    ASSERT_NE(areas, nullptr);
    std::vector<GeoResult> listed;
    SearchResultIf *region = choose(areas, 1, &isNew, &listed);
    ASSERT_NE(region, nullptr);
    GeoResult list[99];
    int preferred = 0;
    (*areas)->start(areas, &fake.ops, fake.stack);
    ASSERT_GT((*fake.search)->search(fake.search, "", list, 99, &preferred), 0);
    EXPECT_EQ(preferred, 1);
    EXPECT_STREQ(list[0].name, listed[1].name);
    // A typed prefix leaves the order alone.
    char first[2] = {listed[0].name[0], 0};
    char typed[72];
    la_decodeText(typed, first);
    (*fake.search)->search(fake.search, typed, list, 99, &preferred);
    EXPECT_EQ(preferred, 0);
    dropStack();
}

// Four records per kind: a fifth is refused, and choosing one then stops the unit.
TEST_F(SearchModel, FullPoolIsRefusedAndChoosingStops)
{
    GeoSearchContext fresh{};
    fresh.noArea = 1;
    engeo_setSearchContext(&fresh);
    GeoResult countries[2];
    ASSERT_EQ(engeo_searchCountries(countries, 2, ""), 2);
    SearchResultIf *held[RESULT_POOL_SIZE];
    for (SearchResultIf *&r : held) {
        r = countryResult_create(&countries[0]);
        ASSERT_NE(r, nullptr);
    }
    EXPECT_EQ(countryResult_create(&countries[0]), nullptr);
    EXPECT_EQ(destWizardModel_liveResults(RESULT_KIND_COUNTRY), RESULT_POOL_SIZE);
    // The second country matches none of them: a fifth record is needed.
    HostStop stop = expectStop([&] {
        int isNew = 0;
        searchResult_select(RESULT_KIND_COUNTRY, &countries[1], nullptr, nullptr, nullptr, searchResultStack_getEmpty(),
                            &isNew);
    });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_TRUE(logged("countryResult != NULL"));
}

// The chain's references: getResults fills at most its maximum but counts all levels; the
// dump lists every held counter; releasing the top frees the chain below it.
TEST_F(SearchModel, ChainReferencesAndDump)
{
    int isNew = 0;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    SearchResultIf *region = chooseRegion(country);
    ASSERT_NE(region, nullptr);
    SearchResultIf *postal = choose(optionLabelled(region, "S8"), 0, &isNew);
    ASSERT_NE(postal, nullptr);
    SearchResultIf *place = placeResult_create(searchResult_getItem(region), searchResult_getNode(postal),
                                               searchResult_getContext(postal));
    ASSERT_NE(place, nullptr);
    char empty[8];
    la_encodeText(empty, "");
    engeo_setSearchContext(searchResult_getContext(country));
    GeoResult roads[1];
    ASSERT_GT(engeo_searchRoads(roads, 1, empty), 0);
    SearchResultIf *road = roadResult_create(roads, searchResult_getNode(place), searchResult_getContext(place));
    ASSERT_NE(road, nullptr);
    SearchResultIf *number = addressResult_create(searchResult_getItem(postal), searchResult_getNode(road),
                                                  searchResult_getContext(road));
    PoiResult poi{};
    SearchResultIf *top = poiResult_create(&poi, searchResult_getNode(number), searchResult_getContext(number));
    ASSERT_NE(top, nullptr);
    // Only the deepest creation reference is kept; the levels hold each other.
    for (SearchResultIf *r : {place, road, number}) {
        SearchResultStackIf *node = searchResult_getNode(r);
        (*node)->release(node);
    }
    dropStack();
    SearchResultStackIf *stack = searchResult_getNode(top);
    SearchResultIf *list[6] = {};
    EXPECT_EQ((*stack)->getResults(stack, list, 6), 7);
    const int kinds[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(list[i], nullptr);
        EXPECT_EQ(searchResult_getKind(list[i]), kinds[i]);
    }
    host_clearDebugOutput();
    destWizard_dumpMemoryUsage();
    EXPECT_TRUE(logged("--- begin dump of DestWizard memory usage ---\r\n"));
    EXPECT_TRUE(logged("countryResults[0].refCount = 2\r\n")) << "the region's node and getResults";
    EXPECT_TRUE(logged("countryResults[0].searchResultStack.refCount = 1\r\n"));
    EXPECT_TRUE(logged("poiResults[0].refCount = 1\r\n"));
    EXPECT_FALSE(logged("destOptionRefCount")) << "no destination option handed out";
    for (SearchResultIf *r : list) (*r)->release(r);

    // A destination option holds its result too; one release too many stops the unit.
    DestinationOptionIf *destination = nullptr;
    (*road)->getDestinationOption(road, &destination);
    ASSERT_NE(destination, nullptr);
    (*stack)->release(stack);
    EXPECT_EQ(destWizardModel_liveResults(RESULT_KIND_POI), 0);
    EXPECT_EQ(destWizardModel_liveResults(RESULT_KIND_ROAD), 1) << "kept by its destination option";
    EXPECT_EQ(destWizardModel_liveResults(RESULT_KIND_COUNTRY), 1);
    (*destination)->release(destination);
    host_clearDebugOutput();
    EXPECT_EQ(destWizard_dumpMemoryUsage(), 0);
    EXPECT_EQ(host_debugOutput(),
              "--- begin dump of DestWizard memory usage ---\r\n--- end dump of DestWizard memory usage ---\r\n");
}

TEST_F(SearchModel, DestinationOptionReleasedTooOftenStops)
{
    int isNew = 0;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    SearchResultIf *place = choose(optionLabelled(chooseRegion(country), "S13"), 0, &isNew);
    ASSERT_NE(place, nullptr);
    DestinationOptionIf *destination = nullptr;
    (*place)->getDestinationOption(place, &destination);
    ASSERT_NE(destination, nullptr);
    (*destination)->release(destination);
    expectStop([&] { (*destination)->release(destination); });
    EXPECT_TRUE(logged("placeResult->destOptionRefCount > 0"));
}

// An intersection's name: its first two lines joined by the UI's format.
TEST_F(SearchModel, IntersectionNameUsesTheFormat)
{
    int isNew = 0;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    SearchResultIf *road = roadWithNumbers(country);
    ASSERT_NE(road, nullptr);
    SearchResultIf *crossing = choose(optionLabelled(road, "S28"), 0, &isNew);
    ASSERT_NE(crossing, nullptr);
    char name[256];
    (*crossing)->getName(crossing, name, sizeof name);
    EXPECT_EQ(std::string(name).rfind("Intersection of ", 0), 0u) << name;
    EXPECT_NE(std::strstr(name, " & "), nullptr) << name;
    // Without the format (the details page formatting an address) the lines stay.
    fake.strings[33] = "";
    (*crossing)->getName(crossing, name, sizeof name);
    EXPECT_EQ(std::string(name).find("Intersection"), std::string::npos) << name;
    EXPECT_NE(std::strchr(name, '\n'), nullptr);
    dropStack();
}

// The chain by name, each level from the bottom up: a region gives the country from its
// context and its own name up to the first comma; the empty stack writes only the version.
TEST_F(SearchModel, ChainSavedLevelByLevel)
{
    int isNew = 0;
    SearchResultIf *country = choose(countrySearch_getNewSearchOption(), 0, &isNew);
    ASSERT_NE(country, nullptr);
    SearchResultIf *region = chooseRegion(country);
    ASSERT_NE(region, nullptr);
    char countryName[72], regionName[72];
    la_decodeText(countryName, searchResult_getItem(country)->name);
    std::strcpy(regionName, searchResult_getItem(region)->name);
    if (char *comma = std::strchr(regionName, ',')) *comma = '\0';
    // Only the region level: its country comes from its narrowed context.
    SearchResultStackIf *node = searchResult_getNode(region);
    (*node)->save(node, DESTSAVE_PATH);
    std::string saved = readFile('a', "destdata.dat");
    ASSERT_EQ(saved.size(), 1598u);
    EXPECT_EQ(saved[586], 1) << "the country level is saved too";
    EXPECT_EQ(saved[587], 1);
    EXPECT_EQ(saved[588], 0);
    EXPECT_EQ(std::string(saved.c_str() + 370), regionName);
    char stored[72];
    la_decodeText(stored, saved.c_str() + 442);
    EXPECT_STREQ(stored, countryName);
    // Replayed: the country, then the region found again among the states.
    uint8_t record[DESTSAVE_SIZE];
    std::memcpy(record, saved.data(), sizeof record);
    static GeoResult chain[6], temp[99];
    int kinds[6];
    ASSERT_EQ(destWizard_replaySaveFile(record, chain, kinds, 6, temp, 99), 2);
    EXPECT_EQ(kinds[1], RESULT_KIND_REGION);
    std::string replayed = chain[1].name;
    EXPECT_EQ(replayed.substr(0, replayed.find(',')), regionName);
    std::memcpy(record + DESTSAVE_REGION, "NO SUCH REGION", 15);
    EXPECT_EQ(destWizard_replaySaveFile(record, chain, kinds, 6, temp, 99), 1) << "an unknown region ends it";
    SearchResultStackIf *empty = searchResultStack_getEmpty();
    (*empty)->save(empty, DESTSAVE_PATH);
    saved = readFile('a', "destdata.dat");
    ASSERT_EQ(saved.size(), 1598u);
    EXPECT_EQ(saved.substr(0, 10), std::string("3.60.1026\0", 10));
    EXPECT_EQ(saved.find_first_not_of('\0', 10), std::string::npos);
    dropStack();
}

// The POI option: the area's types sorted by name, each with POIs and shown in the settings,
// then the POIs of a type; a chosen POI is always a new result on the chain.
TEST_F(SearchModel, PoiTypesThenPoisOfAType)
{
    SearchResultIf *country = nullptr;
    SearchOptionIf *option = countryOption("S34", &country);
    ASSERT_NE(option, nullptr);
    (*option)->start(option, &fake.ops, fake.stack);
    PoiTextSearchIf *search = fake.poiSearch;
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search, searchResult_getPoiSearch(country));
    static PoiResult types[98], pois[99];
    int n = (*search)->searchTypes(search, "", types, 98);
    ASSERT_GT(n, 1);
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) {
        char text[72];
        (*search)->getTypeText(search, &types[i], text, sizeof text);
        names.push_back(text);
        if (i > 0) {
            EXPECT_LT(std::strncmp(types[i - 1].name, types[i].name, 72), 0) << "sorted, each once";
        }
        EXPECT_GT((*search)->search(search, types[i].name, "", pois, 99), 0) << text << " has POIs here";
    }
    // A type hidden in the settings is not offered.
    ASSERT_GT(poientry_loadPoiTypes(1), 0);
    std::string hidden;
    for (const std::string &name : names)
        if (hidden.empty() && poientry_setTypeCheckedByName(name.c_str(), 0)) hidden = name;
    ASSERT_FALSE(hidden.empty()) << "a listed type has a setting";
    int left = (*search)->searchTypes(search, "", types, 98);
    EXPECT_EQ(left, n - 1);
    for (int i = 0; i < left; i++) {
        char text[72];
        (*search)->getTypeText(search, &types[i], text, sizeof text);
        EXPECT_NE(hidden, text);
    }
    // Any type: every POI of the area; choosing one twice makes two results.
    ASSERT_GT((*search)->search(search, "", "", pois, 99), 0);
    (*search)->selectItem(search, &fake.ops, &pois[0]);
    EXPECT_EQ(fake.gotIsNew, 1);
    SearchResultIf *first = fake.got;
    ASSERT_EQ(searchResult_getKind(first), RESULT_KIND_POI);
    (*search)->selectItem(search, &fake.ops, &pois[0]);
    EXPECT_EQ(fake.gotIsNew, 1);
    EXPECT_NE(fake.got, first);
    SearchResultIf *chain[4];
    ASSERT_EQ((*fake.stack)->getResults(fake.stack, chain, 4), 2) << "the country, then the POI";
    EXPECT_EQ(chain[0], country);
    EXPECT_EQ(chain[1], fake.got);
    for (int i = 0; i < 2; i++) (*chain[i])->release(chain[i]);
    dropStack();
    EXPECT_EQ(destWizard_dumpMemoryUsage(), 0);
}

TEST(IntersectionFormat, JoinsTheFirstTwoLines)
{
    struct Case {
        const char *text, *format;
        int size;
        const char *expected;
    };
    const Case cases[] = {
        {"A\nB\nC", "Intersection of %s & %s", 256, "Intersection of A & B\nC"},
        {"A\nB\n", "Intersection of %s & %s", 256, "Intersection of A & B\n"},
        {"A\nB\nC\nD", "<%s|%s>", 256, "<A|B>\nC\nD"},
        {"A\nB", "Intersection of %s & %s", 256, "A\nB"}, // one break: unchanged
        {"A\nB\nC", "Intersection of %s", 256, "A\nB\nC"}, // one placeholder: unchanged
        {"A\nB\nC", nullptr, 256, "A\nB\nC"},
        {"MAIN STREET\nHIGH STREET\nTOWN", "Intersection of %s & %s", 20, "Intersection of MAI"},
    };
    for (const Case &c : cases) {
        char text[256];
        std::strcpy(text, c.text);
        destWizardModel_formatIntersection(text, c.size, c.format);
        EXPECT_STREQ(text, c.expected) << c.text << " / " << (c.format ? c.format : "none");
    }
}

} // namespace

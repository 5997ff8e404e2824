// The destination wizard over the geocoder: a chain of chosen results (country first), the
// option page of its deepest result, the keyboard over each search and the details page.
#include "apps/destwizard.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include "apps/destfocus.h"
#include "apps/destpreview.h"
#include "apps/destwizardmodel.h"
#include "apps/destwizardpages.h"
#include "apps/destwizardsave.h"
#include "apps/poidetail.h"
#include "apps/favedit.h"
#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/poitypes.h"
#include "apps/preferences.h"
#include "apps/rootwin.h"
#include "apps/textentry.h"
#include "engine/display/diworld.h"
#include "engine/language/la.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enroad.h"
#include "guicore/guidraw.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kOptionButtons = 6;
constexpr int kTextSize = 72;
constexpr int kNameText = 256;
constexpr int kInputTimer = 1041;
constexpr int kPreviewTimer = 1040;

const int kOptionIds[kOptionButtons] = {
    IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON2,
    IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON3, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON4,
    IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON5, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6,
};

// The model's string numbers and the resources that carry them.
const int kUiStrings[] = {
    IDS_DESTWIZ_STRINGS_NEW_SEARCH,
    IDS_DESTWIZ_STRINGS_ENTER_COUNTRY,
    IDS_DESTWIZ_STRINGS_SELECT_COUNTRY,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_COUNTRIES,
    IDS_DESTWIZ_STRINGS_FIND_AREA,
    IDS_DESTWIZ_STRINGS_ENTER_AREA,
    IDS_DESTWIZ_STRINGS_SELECT_AREA,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_AREAS,
    IDS_DESTWIZ_STRINGS_FIND_POSTAL_CODE,
    IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_POSTAL_CODE,
    IDS_DESTWIZ_STRINGS_ENTER_POSTAL_CODE,
    IDS_DESTWIZ_STRINGS_SELECT_POSTAL_CODE,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_POSTAL_CODES,
    IDS_DESTWIZ_STRINGS_FIND_PLACE,
    IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_PLACE,
    IDS_DESTWIZ_STRINGS_ENTER_PLACE,
    IDS_DESTWIZ_STRINGS_SELECT_PLACE,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_PLACES,
    IDS_DESTWIZ_STRINGS_FIND_ROAD,
    IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_ROAD,
    IDS_DESTWIZ_STRINGS_ENTER_ROAD,
    IDS_DESTWIZ_STRINGS_SELECT_ROAD,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_ROADS,
    IDS_DESTWIZ_STRINGS_FIND_ADDRESS,
    IDS_DESTWIZ_STRINGS_GO_TO_ADDRESS,
    IDS_DESTWIZ_STRINGS_ENTER_HOUSE_NUMBER,
    IDS_DESTWIZ_STRINGS_SELECT_HOUSE_NUMBER,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_HOUSE_NUMBERS,
    IDS_DESTWIZ_STRINGS_FIND_INTERSECTION,
    IDS_DESTWIZ_STRINGS_GO_TO_INTERSECTION,
    IDS_DESTWIZ_STRINGS_ENTER_INTERSECTING_ROAD,
    IDS_DESTWIZ_STRINGS_SELECT_INTERSECTING_ROAD,
    IDS_DESTWIZ_STRINGS_NO_MATCHING_INTERSECTING,
    IDS_DESTWIZ_STRINGS_INTERSECTION_FORMAT,
    IDS_DESTWIZ_STRINGS_FIND_POI,
    IDS_DESTWIZ_STRINGS_GO_TO_POI,
};
constexpr int kUiStringCount = static_cast<int>(sizeof kUiStrings / sizeof kUiStrings[0]);
constexpr int kIntersectionFormat = 33;
static_assert(kUiStringCount == 36);

// What the keyboard runs over: a text search of an option, the POI types or the POI names.
// The state list follows a country whose states must be chosen.
enum Mode { MODE_NONE = -1, MODE_TEXT, MODE_POI_TYPE, MODE_POI, MODE_STATE };

// The option's page kinds and the chain kind each one's result is listed under.
constexpr int PAGE_COUNTRY = 0, PAGE_POSTAL_CODE = 2, PAGE_HOUSE_NUMBER = 5;

// The pages of the chain. Each starts with its BrowserPage, whose ops point at the table field.
struct OptionPage {
    BrowserPage page;
    const BrowserPageOps *ops;
    SearchResultIf *result; // shown, with a reference
    int pressed;            // the button pressed last, -1 none
    int changeButton;       // -1 none
};
struct TextPage {
    BrowserPage page;
    const BrowserPageOps *ops;
    BrowserPage *previousCurrent; // the page it was opened from
    TextSearchIf *search;         // with a reference
    TextEntry request;            // as the keyboard left it
    uint8_t numbers;
    int pageKind;
    char typed[kTextSize];
};
struct PoiPage {
    BrowserPage page;
    const BrowserPageOps *ops;
    BrowserPage *previousCurrent;
    PoiTextSearchIf *search; // with a reference
    TextEntry request;       // the POI names' keyboard as it was left
    uint8_t namesRun;
    char typed[kTextSize];
};
struct DetailsPage {
    BrowserPage page;
    const BrowserPageOps *ops;
    DestinationOptionIf *option; // with a reference
    SearchResultIf *result;      // whose destination it is, with a reference
};

struct Wizard {
    DestWizardUIIf listener; // the screens as the model sees them
    DestWizardUI ui;
    GeoResult chain[WIZ_MAX_CHAIN];
    GeoResult results[WIZ_MAX_RESULTS];
    PoiResult poiTypes[WIZ_MAX_RESULTS]; // entry 0 unused: "- ANY TYPE -"
    PoiResult pois[WIZ_MAX_RESULTS];
    int poiTypeCount; // -1 not searched yet
    char poiTypeName[GEO_NAME_SIZE];
    TextEntry entry;
    char text[kTextSize];
    int mode;
    int pageKind;
    uint8_t firstSearch; // the empty prefix's matches are in results[]
    uint8_t formattingAddress; // the intersection format is withheld meanwhile
    uint8_t countryListed;      // the country was chosen from a list, not taken as the only one
    uint8_t preferStackedRegion; // the state list offers the stacked state first
    GeoSearchContext stateContext; // the chosen country's, for its state list
    // The running searches (each holding its result), the shown page's options (they live in
    // its result, which the chain holds) and the destination the page and the details hold.
    TextSearchIf *textSearch;
    PoiTextSearchIf *poiSearch;
    SearchOptionIf *options[kOptionButtons];
    DestinationOptionIf *pageDestination;
    DestinationOptionIf *detailsDestination;
    int changeButton; // -1 none
    GuiWindow *optionsWindow;
    GuiWindow *detailsWindow;
    DestPreview preview;
    uint8_t blocked;
    uint8_t loaded; // the save file was replayed since start-up
    // The chosen results in their pools: the deepest one's node, which holds every level above
    // it (none: the empty stack). chain[] and chainKinds[] are copies of it for the pages.
    SearchResultStackIf *stack;
    int changeLabel; // the change-country button's string, 0 none, -1 not decided since the maps loaded
    uint8_t saveRecord[DESTSAVE_SIZE];
    OptionPage optionPages[WIZ_MAX_PAGES];
    TextPage textPages[WIZ_MAX_PAGES];
    PoiPage poiPage;
    DetailsPage detailsPage;
    BrowserPage *firstPage;
    BrowserPage *currentPage;
    TextPage *runningText;     // the page whose keyboard runs
    SearchResultIf *choosing;  // the result whose destination is being chosen
    uint8_t leavingDetails;    // the details window was ended to show another page
    char lastTyped[kTextSize]; // what the search ran on last
};
Wizard w;

void destwizard_reset()
{
    w = Wizard{};
    w.ui.searchKind = -1;
    w.mode = MODE_NONE;
    w.changeLabel = -1;
    w.changeButton = -1;
}

SearchResultStackIf *stackOrEmpty() { return w.stack != nullptr ? w.stack : searchResultStack_getEmpty(); }

// The stacked result at a depth of the chain, with a reference; none above the country.
SearchResultIf *resultAt(int depth)
{
    SearchResultIf *list[WIZ_MAX_CHAIN];
    SearchResultStackIf *stack = stackOrEmpty();
    int n = (*stack)->getResults(stack, list, WIZ_MAX_CHAIN);
    if (n > WIZ_MAX_CHAIN) n = WIZ_MAX_CHAIN;
    SearchResultIf *found = nullptr;
    for (int i = 0; i < n; i++) {
        if (i == depth) found = list[i];
        else (*list[i])->release(list[i]);
    }
    return found;
}

void releaseTextSearch()
{
    if (w.textSearch != nullptr) (*w.textSearch)->release(w.textSearch);
    w.textSearch = nullptr;
}

void releasePoiSearch()
{
    if (w.poiSearch != nullptr) (*w.poiSearch)->release(w.poiSearch);
    w.poiSearch = nullptr;
}

void releasePageOptions()
{
    if (w.pageDestination != nullptr) (*w.pageDestination)->release(w.pageDestination);
    w.pageDestination = nullptr;
    for (SearchOptionIf *&option : w.options) option = nullptr;
    w.changeButton = -1;
}

void releaseDetailsDestination()
{
    if (w.detailsDestination != nullptr) (*w.detailsDestination)->release(w.detailsDestination);
    w.detailsDestination = nullptr;
}

int genFunc(const char *typedText)
{
    int n = 0;
    switch (w.mode) {
    case MODE_TEXT:
        // The empty prefix was searched as the keyboard opened (with the stacked choice first).
        if (w.firstSearch && typedText[0] == '\0') {
            w.lastTyped[0] = '\0';
            return w.ui.count;
        }
        if (w.textSearch != nullptr) {
            int preferred = 0;
            n = (*w.textSearch)->search(w.textSearch, typedText, w.results, WIZ_MAX_RESULTS, &preferred);
        }
        break;
    case MODE_POI_TYPE:
        if (w.poiTypeCount < 0)
            w.poiTypeCount = w.poiSearch != nullptr
                                 ? (*w.poiSearch)->searchTypes(w.poiSearch, "", w.poiTypes + 1, WIZ_MAX_RESULTS - 1)
                                 : 0;
        n = w.poiTypeCount + 1;
        break;
    case MODE_POI:
        if (w.poiSearch != nullptr)
            n = (*w.poiSearch)->search(w.poiSearch, w.poiTypeName, typedText, w.pois, WIZ_MAX_RESULTS);
        break;
    case MODE_STATE: {
        engeo_setSearchContext(&w.stateContext);
        engeo_setPreferredResult(nullptr);
        GeoResult stacked;
        SearchResultIf *found = nullptr;
        if (typedText[0] == '\0' && w.preferStackedRegion && w.stack != nullptr &&
            (*w.stack)->findResultOfKind(w.stack, RESULT_KIND_REGION, &found, &stacked)) {
            engeo_setPreferredResult(&stacked);
            (*found)->release(found);
        }
        char key[kNameText];
        la_encodeText(key, typedText);
        n = engeo_searchStates(w.results, WIZ_MAX_RESULTS, key);
        engeo_setPreferredResult(nullptr);
        break;
    }
    default: break;
    }
    w.firstSearch = 0;
    if (w.mode == MODE_TEXT || w.mode == MODE_POI) main_safeStrncpy(w.lastTyped, typedText, sizeof w.lastTyped);
    w.ui.count = n < 0 ? 0 : (n > WIZ_MAX_RESULTS ? WIZ_MAX_RESULTS : n);
    return w.ui.count;
}

const GraphBitmap *poiTypeIcon(int index)
{
    if (w.mode != MODE_POI_TYPE || index < 1 || index > w.poiTypeCount) return nullptr;
    char iconName[GEO_NAME_SIZE];
    if (!enpigeo_getPoiTypeIcon(iconName, &w.poiTypes[index])) return nullptr;
    return diworld_getPoiIcon(iconName);
}

int getFunc(char *buffer, int size, int index)
{
    if (index < 0 || index >= w.ui.count) return 0;
    if (buffer == nullptr) return 1;
    if (w.mode == MODE_POI_TYPE && index == 0) {
        main_safeStrncpy(buffer, GET_STRING(IDS_DESTWIZ_POI_STRINGS_ANY_TYPE), size);
    } else if (w.mode == MODE_POI_TYPE || w.mode == MODE_POI) {
        if (w.poiSearch == nullptr) return 0;
        if (w.mode == MODE_POI) (*w.poiSearch)->getItemText(w.poiSearch, &w.pois[index], buffer, size);
        else (*w.poiSearch)->getTypeText(w.poiSearch, &w.poiTypes[index], buffer, size);
    } else if (w.mode == MODE_STATE) {
        destWizardModel_itemText(buffer, size, &w.results[index], RESULT_KIND_REGION);
    } else {
        if (w.textSearch == nullptr) return 0;
        (*w.textSearch)->getItemText(w.textSearch, &w.results[index], buffer, size);
    }
    return 1;
}


// The page copies of the stacked chain, bottom first; the depth shown is left to the caller.
int refreshChain(SearchResultIf *find, int *position)
{
    SearchResultIf *list[WIZ_MAX_CHAIN];
    SearchResultStackIf *stack = stackOrEmpty();
    int depth = (*stack)->getResults(stack, list, WIZ_MAX_CHAIN);
    int n = depth < WIZ_MAX_CHAIN ? depth : WIZ_MAX_CHAIN;
    for (int i = 0; i < n; i++) {
        const GeoResult *item = searchResult_getItem(list[i]);
        w.chain[i] = item != nullptr ? *item : GeoResult{};
        if (item == nullptr) (*list[i])->getName(list[i], w.chain[i].name, GEO_NAME_SIZE);
        w.ui.chainKinds[i] = searchResult_getKind(list[i]);
        if (list[i] == find) *position = i;
        (*list[i])->release(list[i]);
    }
    w.ui.heldLength = n;
    return n;
}

// A chosen result becomes the page's: a new one's node replaces the stack (releasing levels
// no longer under it), a stacked one is shown at its depth.
void adopt(SearchResultIf *result, int isNew)
{
    if (isNew) {
        SearchResultStackIf *node = nullptr;
        (*result)->getSearchResultStack(result, &node);
        if (w.stack != nullptr) (*w.stack)->release(w.stack);
        w.stack = node;
    }
    int position = -1;
    refreshChain(result, &position);
    w.ui.chainLength = position + 1;
    destWizard_dumpMemoryUsage();
}

void dropStack()
{
    if (w.stack != nullptr) (*w.stack)->release(w.stack);
    w.stack = nullptr;
    w.ui.chainLength = 0;
    w.ui.heldLength = 0;
}

// A replayed level under the deepest one so far; a POI has its own item.
bool pushReplayed(const GeoResult &item, int kind, const PoiResult *poi)
{
    SearchResultIf *owner = w.ui.chainLength > 0 ? resultAt(w.ui.chainLength - 1) : nullptr;
    SearchResultStackIf *ownerNode = owner != nullptr ? searchResult_getNode(owner) : nullptr;
    const GeoSearchContext *ownerContext = owner != nullptr ? searchResult_getContext(owner) : nullptr;
    const GeoSearchContext fresh = destWizardModel_freshContext();
    SearchResultIf *result = nullptr;
    if (kind == WIZ_POI) {
        result = poi != nullptr ? poiResult_create(poi, ownerNode, ownerContext != nullptr ? ownerContext : &fresh)
                                : nullptr;
        if (result != nullptr) {
            adopt(result, 1);
            // The creation reference was the node's; the stack holds its own now.
            SearchResultStackIf *node = searchResult_getNode(result);
            (*node)->release(node);
        }
    } else {
        const GeoResult *road = kind == WIZ_CROSSING && owner != nullptr ? searchResult_getItem(owner) : nullptr;
        int isNew = 0;
        result = searchResult_select(kind, &item, road, ownerNode, ownerContext, searchResultStack_getEmpty(), &isNew);
        if (result != nullptr) {
            adopt(result, isNew);
            (*result)->release(result);
        }
    }
    if (owner != nullptr) (*owner)->release(owner);
    return result != nullptr;
}

constexpr int kPrefForcedStates = 108;

// Whether a country's states must be chosen: it is in the ForcedStateCountries list.
bool forcedStateCountry(const GeoResult &country)
{
    char name[kNameText];
    la_decodeText(name, country.name);
    return destWizardUI_isForcedStateCountry(prefs_getString(kPrefForcedStates), name) != 0;
}

void startPoiTypes();
void startPoiNames();

void startStateList(const GeoResult &country, bool preferStacked);
void startCountrySearch();

// ---- the page chain ----

void fillOptions(GuiWindow *window);
void searchDone(int result);
void startKeyboard(bool numbers);
void runDetailsWindow();
void saveChain();

void onOptionOpen(BrowserPage *page);
void onOptionClose(BrowserPage *page);
void onOptionShow(BrowserPage *page, int direction);
void onDetailsOpen(BrowserPage *page);
void onDetailsClose(BrowserPage *page);
void onDetailsShow(BrowserPage *page, int direction);
void onTextOpen(BrowserPage *page);
void onTextClose(BrowserPage *page);
void onTextShow(BrowserPage *page, int direction);
void onPoiOpen(BrowserPage *page);
void onPoiClose(BrowserPage *page);
void onPoiShow(BrowserPage *page, int direction);

const BrowserPageOps kOptionPageOps = {onOptionOpen, onOptionClose, onOptionShow};
const BrowserPageOps kDetailsPageOps = {onDetailsOpen, onDetailsClose, onDetailsShow};
const BrowserPageOps kTextPageOps = {onTextOpen, onTextClose, onTextShow};
const BrowserPageOps kPoiPageOps = {onPoiOpen, onPoiClose, onPoiShow};

int kindOfPage(const BrowserPage *page)
{
    const BrowserPageOps *ops = *page->ops;
    if (ops == &kOptionPageOps) return WIZ_PAGE_OPTIONS;
    if (ops == &kDetailsPageOps) return WIZ_PAGE_DETAILS;
    if (ops == &kTextPageOps) return WIZ_PAGE_TEXT;
    return WIZ_PAGE_POI;
}

// Pages start with their BrowserPage.
OptionPage *optionPage(BrowserPage *page) { return reinterpret_cast<OptionPage *>(page); }
TextPage *textPage(BrowserPage *page) { return reinterpret_cast<TextPage *>(page); }
PoiPage *poiPage(BrowserPage *page) { return reinterpret_cast<PoiPage *>(page); }

// The depth of a result in the held chain (1 the country), 0 when it is not there.
int depthOf(SearchResultIf *result)
{
    SearchResultIf *list[WIZ_MAX_CHAIN];
    SearchResultStackIf *stack = stackOrEmpty();
    int n = (*stack)->getResults(stack, list, WIZ_MAX_CHAIN);
    if (n > WIZ_MAX_CHAIN) n = WIZ_MAX_CHAIN;
    int depth = 0;
    for (int i = 0; i < n; i++) {
        if (list[i] == result) depth = i + 1;
        (*list[i])->release(list[i]);
    }
    return depth;
}

// The levels a page shows: its own result's, or for a keyboard the page it was opened from.
int pageDepth(BrowserPage *page)
{
    for (int guard = 0; page != nullptr && guard < 2 * WIZ_MAX_PAGES + 2; guard++) {
        switch (kindOfPage(page)) {
        case WIZ_PAGE_OPTIONS: return depthOf(optionPage(page)->result);
        case WIZ_PAGE_DETAILS: return depthOf(w.detailsPage.result);
        default: page = page->previousPage; break;
        }
    }
    return 0;
}

void setCurrent(BrowserPage *page, int shownByOnShow, int direction)
{
    w.currentPage = page;
    w.ui.shownByOnShow = static_cast<uint8_t>(shownByOnShow);
    w.ui.onShowDirection = static_cast<uint8_t>(direction);
    if (page != nullptr) w.ui.chainLength = pageDepth(page);
}

// Another page takes the screen from the details window.
void leaveDetailsWindow()
{
    if (w.detailsWindow == nullptr) return;
    GuiWindow *details = w.detailsWindow;
    w.detailsWindow = nullptr;
    w.leavingDetails = 1;
    gui_freezeDisplay(1);
    guiex_endModal(details, GUI_IDOK);
}

void showOptionPage(BrowserPage *page, int shownByOnShow, int direction)
{
    setCurrent(page, shownByOnShow, direction);
    if (w.ui.rebuilding) return;
    leaveDetailsWindow();
    if (w.optionsWindow == nullptr) return;
    gui_freezeDisplay(0);
    fillOptions(w.optionsWindow);
}

void onOptionOpen(BrowserPage *page) { showOptionPage(page, 0, 1); }
void onOptionShow(BrowserPage *page, int direction) { showOptionPage(page, 1, direction); }

void onOptionClose(BrowserPage *page)
{
    OptionPage *option = optionPage(page);
    w.ui.numOpenOptionPages--;
    FW_ASSERT_MSG(w.ui.numOpenOptionPages >= 0 && option == &w.optionPages[w.ui.numOpenOptionPages],
                  "getSearchOptionPage == &destWizardUI->getSearchOptionPages[destWizardUI->numOpenGetSearchOptionPages]");
    if (w.currentPage == page) {
        // The window shows this page's options: they go with its result.
        if (!w.ui.rebuilding && w.optionsWindow != nullptr) saveChain();
        releasePageOptions();
        w.currentPage = nullptr;
    }
    if (w.firstPage == page) w.firstPage = nullptr;
    if (option->result != nullptr) (*option->result)->release(option->result);
    option->result = nullptr;
}

void onDetailsOpen(BrowserPage *page)
{
    setCurrent(page, 0, 1);
    runDetailsWindow();
}

void onDetailsShow(BrowserPage *page, int direction)
{
    setCurrent(page, 1, direction);
    runDetailsWindow();
}

void onDetailsClose(BrowserPage *page)
{
    if (w.detailsWindow != nullptr) {
        GuiWindow *details = w.detailsWindow;
        w.detailsWindow = nullptr;
        guiex_destroyWindow(details);
    }
    DetailsPage &d = w.detailsPage;
    if (d.option != nullptr) (*d.option)->release(d.option);
    if (d.result != nullptr) (*d.result)->release(d.result);
    d.option = nullptr;
    d.result = nullptr;
    if (w.currentPage == page) w.currentPage = nullptr;
    if (w.firstPage == page) w.firstPage = nullptr;
}

void onTextOpen(BrowserPage *page)
{
    textPage(page)->previousCurrent = w.currentPage;
    setCurrent(page, 0, 1);
}

void onTextClose(BrowserPage *page)
{
    TextPage *text = textPage(page);
    w.ui.numOpenTextEntryPages--;
    FW_ASSERT_MSG(w.ui.numOpenTextEntryPages >= 0 && text == &w.textPages[w.ui.numOpenTextEntryPages],
                  "textEntryPage == &destWizardUI->textEntryPages[destWizardUI->numOpenTextEntryPages]");
    if (w.runningText == text) w.runningText = nullptr;
    if (text->search != nullptr) (*text->search)->release(text->search);
    text->search = nullptr;
    if (w.currentPage == page) w.currentPage = nullptr;
    if (w.firstPage == page) w.firstPage = nullptr;
}

// The keyboard again over the page's search, with what was typed on it.
void onTextShow(BrowserPage *page, int direction)
{
    TextPage *text = textPage(page);
    browserPage_cutAfter(page);
    setCurrent(page, 1, direction);
    leaveDetailsWindow();
    releaseTextSearch();
    (*text->search)->addRef(text->search);
    w.textSearch = text->search;
    textSearch_setStack(text->search, stackOrEmpty());
    w.mode = MODE_TEXT;
    w.pageKind = text->pageKind;
    w.ui.searchKind = text->pageKind;
    w.entry = text->request;
    w.entry.parentWindow = w.optionsWindow;
    w.entry.text = w.text;
    w.entry.doneCallback = searchDone;
    main_safeStrncpy(w.text, text->typed, sizeof w.text);
    w.firstSearch = 0;
    w.runningText = text;
    startKeyboard(text->numbers != 0);
}

void onPoiOpen(BrowserPage *page)
{
    poiPage(page)->previousCurrent = w.currentPage;
    setCurrent(page, 0, 1);
}

void onPoiClose(BrowserPage *page)
{
    PoiPage *poi = poiPage(page);
    if (poi->search != nullptr) (*poi->search)->release(poi->search);
    poi->search = nullptr;
    if (w.currentPage == page) w.currentPage = nullptr;
    if (w.firstPage == page) w.firstPage = nullptr;
}

// Forward: the type list from "- ANY TYPE -"; back: the POI names as they were left.
void onPoiShow(BrowserPage *page, int direction)
{
    PoiPage *poi = poiPage(page);
    browserPage_cutAfter(page);
    setCurrent(page, 1, direction);
    leaveDetailsWindow();
    releasePoiSearch();
    (*poi->search)->addRef(poi->search);
    w.poiSearch = poi->search;
    if (direction == 0 && poi->namesRun) {
        w.mode = MODE_POI;
        w.ui.searchKind = WIZ_POI;
        w.entry = poi->request;
        w.entry.parentWindow = w.optionsWindow;
        w.entry.text = w.text;
        w.entry.doneCallback = searchDone;
        main_safeStrncpy(w.text, poi->typed, sizeof w.text);
        startKeyboard(false);
        return;
    }
    startPoiTypes();
}

// Pushed after the current page, or the first page of a new chain.
void pushPage(BrowserPage *page)
{
    if (w.currentPage != nullptr) {
        browserPage_pushAfter(w.currentPage, page);
    } else {
        w.firstPage = page;
        browserPage_open(page, nullptr);
    }
}

void closeChain()
{
    BrowserPage *first = w.firstPage;
    if (first != nullptr) browserPage_close(first);
    w.firstPage = nullptr;
    w.currentPage = nullptr;
}

// The choice as the keyboard shows it again: a list row by its index, an inline row under the
// text box by the index's complement (-1 the first row, -2 the second).
int32_t indexToShowAgain(const TextEntry &entry)
{
    return entry.selectedIndex >= 0 && entry.keyboardShown ? ~entry.selectedIndex : entry.selectedIndex;
}

void searchDone(int result)
{
    int mode = w.mode;
    int pageKind = w.pageKind;
    w.mode = MODE_NONE;
    w.ui.searchKind = -1;
    int index = w.entry.selectedIndex;
    // The keyboard's page keeps what was typed and chosen, for Back and Next to show again; a
    // country taken from the list has no page.
    TextPage *running = mode == MODE_TEXT ? w.runningText : nullptr;
    if (running != nullptr) {
        running->request = w.entry;
        running->request.preselect = 1;
        running->request.selectedIndex = indexToShowAgain(w.entry);
        main_safeStrncpy(running->typed, w.lastTyped, sizeof running->typed);
    }
    if (mode == MODE_POI) {
        w.poiPage.request = w.entry;
        w.poiPage.request.preselect = 1;
        w.poiPage.request.selectedIndex = indexToShowAgain(w.entry);
        w.poiPage.namesRun = 1;
        main_safeStrncpy(w.poiPage.typed, w.lastTyped, sizeof w.poiPage.typed);
    }
    if (result == GUI_IDMENU) {
        os_debugPrintf("destWizardUI_searchDone(): GUI_IDMENU\n");
        w.runningText = nullptr;
        releaseTextSearch();
        releasePoiSearch();
        if (w.optionsWindow != nullptr) guiex_endModal(w.optionsWindow, GUI_IDMENU);
        return;
    }
    if (result != GUI_IDOK && mode == MODE_STATE && w.countryListed) {
        // Back from the states: the countries again.
        os_debugPrintf("destWizardUI_stateSearchDone(): GUI_IDCANCEL\n");
        releaseTextSearch();
        startCountrySearch();
        return;
    }
    if (result != GUI_IDOK && mode == MODE_POI) {
        // Back from the POI names: the type list again.
        startPoiTypes();
        return;
    }
    if (result != GUI_IDOK || index < 0 || index >= w.ui.count) {
        // Nothing chosen: the page the keyboard was opened from, going back; out of the wizard
        // when there is none yet.
        releaseTextSearch();
        BrowserPage *back = nullptr;
        if (running != nullptr) {
            w.runningText = nullptr;
            w.currentPage = running->previousCurrent;
            back = running->page.previousPage;
        } else if (mode == MODE_POI_TYPE && w.poiPage.page.isOpen) {
            releasePoiSearch();
            w.currentPage = w.poiPage.previousCurrent;
            back = w.poiPage.page.previousPage;
        } else {
            releasePoiSearch();
            back = w.currentPage;
        }
        if (back != nullptr) browserPage_show(back, 0);
        else if (w.optionsWindow != nullptr) guiex_endModal(w.optionsWindow, GUI_IDCANCEL);
        return;
    }
    os_debugPrintf("destWizardUI_searchDone(): GUI_IDOK\n");
    if (mode == MODE_POI_TYPE) {
        // "- ANY TYPE -" searches every type.
        if (index == 0) w.poiTypeName[0] = '\0';
        else main_safeStrncpy(w.poiTypeName, w.poiTypes[index].name, sizeof w.poiTypeName);
        startPoiNames();
        return;
    }
    if (mode == MODE_POI) {
        PoiTextSearchIf *search = w.poiSearch;
        w.poiSearch = nullptr;
        if (search != nullptr) {
            (*search)->selectItem(search, &w.listener, &w.pois[index]);
            (*search)->release(search);
        }
        return;
    }
    if (mode == MODE_TEXT && pageKind == PAGE_COUNTRY && w.results[index].type == RESULT_COUNTRY &&
        forcedStateCountry(w.results[index])) {
        // A country whose states must be chosen, when there is a choice: with one state, or
        // with none in the maps (an empty state list would leave nothing to choose), the
        // country is taken as it is.
        GeoSearchContext context{};
        context.noArea = 1;
        context.prefixMatch = 1;
        engeo_applyResultToContext(&context, &w.results[index]);
        engeo_setSearchContext(&context);
        char empty[8];
        la_encodeText(empty, "");
        GeoResult two[2];
        if (engeo_countStates(two, 2, empty) >= 2) {
            w.stateContext = context;
            startStateList(w.results[index], index == 0);
            return;
        }
    }
    TextSearchIf *search = w.textSearch;
    w.textSearch = nullptr;
    w.runningText = nullptr;
    if (search == nullptr) return;
    // A new country may have other states: its change button's label is decided again.
    if (pageKind == PAGE_COUNTRY) w.changeLabel = -1;
    // A state is chosen under its country: the country's context is the current one.
    if (mode == MODE_STATE) engeo_setSearchContext(&w.stateContext);
    (*search)->selectItem(search, &w.listener, &w.results[index]);
    (*search)->release(search);
}

// The keyboard request common to every search the wizard runs.
void newRequest(const char *enterTitle, const char *selectTitle, const char *noMatchTitle)
{
    w.text[0] = '\0';
    w.entry = TextEntry{};
    w.entry.parentWindow = w.optionsWindow;
    w.entry.genFunc = genFunc;
    w.entry.getFunc = getFunc;
    w.entry.text = w.text;
    w.entry.textSize = kTextSize;
    w.entry.countTitle = enterTitle;
    w.entry.listTitle = selectTitle;
    w.entry.noMatchTitle = noMatchTitle;
    w.entry.twoToneRows = 1;
    w.entry.doneCallback = searchDone;
}

const char *uiString(int number)
{
    DestWizardUIIf *ui = &w.listener;
    const char *text = (*ui)->getString(ui, number);
    return text != nullptr ? text : "";
}

void startPoiTypes()
{
    w.mode = MODE_POI_TYPE;
    w.ui.searchKind = WIZ_POI_TYPE;
    w.poiTypeCount = -1;
    const char *select = GET_STRING(IDS_DESTWIZ_POI_STRINGS_SELECT_POI);
    newRequest("", select, "");
    w.entry.noKeyboard = 1;
    w.entry.poiList = 1;
    w.entry.iconFunc = poiTypeIcon;
    text_doLetterEntry(&w.entry);
}

void startPoiNames()
{
    w.mode = MODE_POI;
    w.ui.searchKind = WIZ_POI;
    newRequest(GET_STRING(IDS_DESTWIZ_POI_STRINGS_ENTER_POI), GET_STRING(IDS_DESTWIZ_POI_STRINGS_SELECT_POI),
               GET_STRING(IDS_DESTWIZ_POI_STRINGS_NO_MATCH));
    w.entry.showInlineRows = 1;
    text_doLetterEntry(&w.entry);
}

void startStateList(const GeoResult &, bool preferStacked)
{
    w.mode = MODE_STATE;
    w.pageKind = PAGE_COUNTRY;
    w.ui.searchKind = WIZ_REGION;
    w.preferStackedRegion = preferStacked ? 1 : 0;
    newRequest(GET_STRING(IDS_DESTWIZ_STRINGS_ENTER_STATE), GET_STRING(IDS_DESTWIZ_STRINGS_SELECT_STATE),
               GET_STRING(IDS_DESTWIZ_STRINGS_NO_MATCHING_STATES));
    w.entry.noKeyboard = 1;
    text_doLetterEntry(&w.entry);
}

// ---- the listener ----

void uiNoRef(DestWizardUIIf *) {}

const char *uiGetString(DestWizardUIIf *, int number)
{
    if (number < 0 || number >= kUiStringCount) return nullptr;
    if (number == kIntersectionFormat && w.formattingAddress) return nullptr;
    return GET_STRING(kUiStrings[number]);
}

void uiGotSearchResult(DestWizardUIIf *ui, SearchResultIf *result, int isNew)
{
    os_debugPrintf("destWizardUI_gotSearchResult(): on entry\n");
    destWizard_dumpMemoryUsage();
    // A new country from the first page's change button begins a new chain; anything else
    // follows the page it was chosen on.
    BrowserPage *current = w.currentPage;
    if (current != nullptr && current == w.firstPage && kindOfPage(current) == WIZ_PAGE_OPTIONS &&
        optionPage(current)->pressed >= 0 && optionPage(current)->pressed == optionPage(current)->changeButton) {
        closeChain();
    } else if (current != nullptr) {
        browserPage_cutAfter(current);
    }
    w.ui.destinationFromOptionPage = 0;
    adopt(result, isNew);
    SearchOptionIf *first[1];
    if ((*result)->getSearchOptions(result, first, 1) == 0) {
        // Nothing more to search: straight to its details when it can be driven to.
        DestinationOptionIf *destination = nullptr;
        (*result)->getDestinationOption(result, &destination);
        if (destination != nullptr) {
            w.choosing = result;
            (*destination)->choose(destination, &w.listener);
            (*destination)->release(destination);
            w.choosing = nullptr;
            return;
        }
    }
    FW_ASSERT_MSG(w.ui.numOpenOptionPages >= 0 && w.ui.numOpenOptionPages < WIZ_MAX_PAGES,
                  "numOpenGetSearchOptionPages < 6");
    OptionPage *page = &w.optionPages[w.ui.numOpenOptionPages++];
    browserPage_init(&page->page, &page->ops);
    page->ops = &kOptionPageOps;
    (*result)->addRef(result);
    page->result = result;
    page->pressed = -1;
    page->changeButton = -1;
    pushPage(&page->page);
    if (isNew || w.ui.rebuilding) return;
    // A result chosen again: the deeper pages of the held chain follow it, for Next to walk.
    w.ui.rebuilding = 1;
    SearchResultIf *list[WIZ_MAX_CHAIN];
    SearchResultStackIf *stack = stackOrEmpty();
    int n = (*stack)->getResults(stack, list, WIZ_MAX_CHAIN);
    if (n > WIZ_MAX_CHAIN) n = WIZ_MAX_CHAIN;
    bool below = false;
    for (int i = 0; i < n; i++) {
        if (below && (*list[i])->getSearchOptions(list[i], first, 1) > 0) uiGotSearchResult(ui, list[i], 0);
        if (list[i] == result) below = true;
    }
    for (int i = 0; i < n; i++) (*list[i])->release(list[i]);
    w.ui.rebuilding = 0;
    browserPage_show(&page->page, 1);
}

void uiOpenTextEntryPage(DestWizardUIIf *, TextSearchIf *search, int enterTitle, int selectTitle, int noMatchTitle,
                         int pageKind)
{
    releaseTextSearch();
    (*search)->addRef(search);
    w.textSearch = search;
    w.runningText = nullptr;
    w.mode = MODE_TEXT;
    w.pageKind = pageKind;
    w.ui.searchKind = pageKind;
    newRequest(uiString(enterTitle), uiString(selectTitle), uiString(noMatchTitle));
    w.entry.showInlineRows = 1;
    int preferred = 0;
    rootwin_showHourglass(1);
    int n = (*search)->search(search, "", w.results, WIZ_MAX_RESULTS, &preferred);
    rootwin_showHourglass(0);
    w.ui.count = n < 0 ? 0 : (n > WIZ_MAX_RESULTS ? WIZ_MAX_RESULTS : n);
    w.firstSearch = 1;
    if (preferred) {
        // The stacked choice is listed first: the first inline row.
        w.entry.preselect = 1;
        w.entry.selectedIndex = -1;
    }
    if (pageKind == PAGE_COUNTRY) {
        w.countryListed = w.ui.count != 1;
        if (w.ui.count == 1) {
            // One country: chosen without a keyboard.
            w.entry.selectedIndex = 0;
            searchDone(GUI_IDOK);
            return;
        }
        w.entry.noKeyboard = w.ui.count < WIZ_MAX_RESULTS;
        w.entry.showInlineRows = 0;
    }
    bool numbers = pageKind == PAGE_HOUSE_NUMBER ||
                   (pageKind == PAGE_POSTAL_CODE && w.ui.count > 0 && w.results[0].name[0] >= '0' &&
                    w.results[0].name[0] <= '9');
    if (pageKind == PAGE_HOUSE_NUMBER) w.entry.noAutoJumpToList = 1;
    if (pageKind != PAGE_COUNTRY) {
        // Its own page, after the one it was opened from, for Back and Next to come back to.
        FW_ASSERT_MSG(w.ui.numOpenTextEntryPages >= 0 && w.ui.numOpenTextEntryPages < WIZ_MAX_PAGES,
                      "numOpenTextEntryPages < 6");
        TextPage *page = &w.textPages[w.ui.numOpenTextEntryPages++];
        browserPage_init(&page->page, &page->ops);
        page->ops = &kTextPageOps;
        (*search)->addRef(search);
        page->search = search;
        page->request = w.entry;
        page->numbers = numbers ? 1 : 0;
        page->pageKind = pageKind;
        page->typed[0] = '\0';
        pushPage(&page->page);
        w.runningText = page;
    }
    startKeyboard(numbers);
}

void startKeyboard(bool numbers)
{
    if (numbers) text_doNumberEntry(&w.entry);
    else text_doLetterEntry(&w.entry);
}

void uiOpenPoiSearchPage(DestWizardUIIf *, PoiTextSearchIf *search)
{
    releasePoiSearch();
    (*search)->addRef(search);
    w.poiSearch = search;
    if (w.currentPage != nullptr) browserPage_cutAfter(w.currentPage);
    PoiPage *page = &w.poiPage;
    if (page->page.isOpen) browserPage_close(&page->page);
    browserPage_init(&page->page, &page->ops);
    page->ops = &kPoiPageOps;
    (*search)->addRef(search);
    page->search = search;
    page->namesRun = 0;
    page->typed[0] = '\0';
    pushPage(&page->page);
    startPoiTypes();
}

void openDetails(const NamedLocation *where, DestinationOptionIf *option, uint8_t type)
{
    FW_ASSERT_MSG(w.currentPage != nullptr, "destWizardUIImpl->currentPage != NULL");
    DestinationRecord &record = w.ui.record;
    record = DestinationRecord{};
    record.type = type;
    NamedLocation at = *where;
    // A POI keeps its name as the maps store it: its details are looked up again by that name.
    if (type == DEST_POI) at.houseNumber = 0;
    destination_setLocation(&record, &at);
    if (type == DEST_POI) poidetail_fillDestination(&record, &at);
    if (record.lines[0][0] == '\0') {
        char text[kNameText] = "";
        // The record's lines are the address itself: no intersection format in them.
        w.formattingAddress = type == DEST_ADDRESS;
        (*option)->getAddressText(option, &w.listener, text, sizeof text);
        w.formattingAddress = 0;
        destination_splitLines(&record, text);
    }
    // The details page is always the last one.
    DetailsPage *page = &w.detailsPage;
    if (page->page.isOpen) browserPage_close(&page->page);
    browserPage_init(&page->page, &page->ops);
    page->ops = &kDetailsPageOps;
    (*option)->addRef(option);
    page->option = option;
    SearchResultIf *owner = w.choosing;
    if (owner == nullptr && kindOfPage(w.currentPage) == WIZ_PAGE_OPTIONS) owner = optionPage(w.currentPage)->result;
    if (owner != nullptr) (*owner)->addRef(owner);
    page->result = owner;
    browserPage_pushAfter(w.currentPage, &page->page);
}

// The details page's window, modal over the option page's.
void runDetailsWindow()
{
    if (w.optionsWindow == nullptr) return;
    if (w.detailsWindow != nullptr) guiex_destroyWindow(w.detailsWindow);
    w.detailsWindow = nullptr;
    releaseDetailsDestination();
    DestinationOptionIf *option = w.detailsPage.option;
    (*option)->addRef(option);
    w.detailsDestination = option;
    w.detailsWindow = guiex_createWindow(IDW_DESTWIZARDDETAILS, destWizardDetailsWndProc);
    if (w.detailsWindow == nullptr) return;
    gui_freezeDisplay(0);
    guiex_doModal(w.optionsWindow, w.detailsWindow);
}

void uiShowAddressDetails(DestWizardUIIf *, const NamedLocation *where, DestinationOptionIf *option)
{
    openDetails(where, option, DEST_ADDRESS);
}
void uiShowIntersectionDetails(DestWizardUIIf *, const NamedLocation *where, DestinationOptionIf *option)
{
    openDetails(where, option, DEST_INTERSECTION);
}
void uiShowPoiDetails(DestWizardUIIf *, const NamedLocation *where, DestinationOptionIf *option)
{
    openDetails(where, option, DEST_POI);
}

const DestWizardUIOps kListenerOps = {uiNoRef,
                                      uiNoRef,
                                      uiGetString,
                                      uiGotSearchResult,
                                      uiOpenTextEntryPage,
                                      uiOpenPoiSearchPage,
                                      uiShowAddressDetails,
                                      uiShowIntersectionDetails,
                                      uiShowPoiDetails};

// ---- the option page ----

// The change-country button's label: with two countries or more "Change country", or
// "Change country or state" for a forced-state country of two states or more; with one
// country only "Change state" for such a country, else no button.
int changeCountryLabel()
{
    const GeoSearchContext fresh = destWizardModel_freshContext();
    engeo_setSearchContext(&fresh);
    char empty[8];
    la_encodeText(empty, "");
    GeoResult two[2];
    int countries = engeo_countCountries(two, 2, empty);
    int states = 0;
    if (w.ui.chainLength > 0 && w.ui.chainKinds[0] == WIZ_COUNTRY) {
        if (forcedStateCountry(w.chain[0])) {
            GeoSearchContext country = fresh;
            engeo_applyResultToContext(&country, &w.chain[0]);
            engeo_setSearchContext(&country);
            states = engeo_countStates(two, 2, empty);
        }
    }
    if (countries >= 2)
        return states >= 2 ? IDS_DESTWIZ_STRINGS_CHANGE_COUNTRY_OR_STATE : IDS_DESTWIZ_STRINGS_CHANGE_COUNTRY;
    return states >= 2 ? IDS_DESTWIZ_STRINGS_CHANGE_STATE : 0;
}

void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    FW_ASSERT_MSG(icon != nullptr && icon->def != nullptr, "GET_ICON (wizard)");
    main_safeStrncpy(GET_STRING(id), text, icon->def->maxLength);
}

void fillOptions(GuiWindow *window)
{
    releasePageOptions();
    OptionPage *page = w.currentPage != nullptr && kindOfPage(w.currentPage) == WIZ_PAGE_OPTIONS
                           ? optionPage(w.currentPage)
                           : nullptr;
    SearchResultIf *shown = page != nullptr ? page->result : nullptr;
    if (shown != nullptr) (*shown)->addRef(shown);
    DestWizardUIIf *ui = &w.listener;
    int buttons = 0;
    char label[kNameText];
    SearchOptionIf *offered[kOptionButtons - 1];
    int options = 0;
    if (shown != nullptr) {
        (*shown)->getDestinationOption(shown, &w.pageDestination);
        options = (*shown)->getSearchOptions(shown, offered, kOptionButtons - 1);
        if (options > kOptionButtons - 1) options = kOptionButtons - 1;
    }
    if (w.pageDestination != nullptr) {
        (*w.pageDestination)->getLabel(w.pageDestination, ui, label, sizeof label - 1);
        size_t end = std::strlen(label);
        label[end] = ' ';
        label[end + 1] = '\0';
        setText(kOptionIds[buttons++], label);
    }
    // With a destination first and five options there is no room for the last one.
    for (int i = 0; i < options && buttons < kOptionButtons; i++) {
        (*offered[i])->getLabel(offered[i], ui, label, sizeof label);
        w.options[buttons] = offered[i];
        setText(kOptionIds[buttons++], label);
    }
    // The first page only: the change of country (or state) starts the chain again; its button
    // stands 8 pixels apart from the options.
    if (page != nullptr && &page->page == w.firstPage && buttons < kOptionButtons) {
        if (w.changeLabel < 0) w.changeLabel = changeCountryLabel();
        if (w.changeLabel > 0) {
            w.changeButton = buttons;
            setText(kOptionIds[buttons++], GET_STRING(w.changeLabel));
        }
    }
    for (int b = 0; b < kOptionButtons; b++) gui_showIcon(window, GET_ICON(kOptionIds[b]), b < buttons);
    // The page has 7 rows (one more per 5 text lines) for the buttons and the text: a text that
    // does not fit is joined after its first line, then wholly.
    GuiIcon *box = GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX);
    box->rect = box->def->rect;
    char text[kNameText] = "";
    if (shown != nullptr) (*shown)->getName(shown, text, sizeof text);
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
    setText(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX, text);
    int lines = gui_countTextLines(box);
    for (int from = 1; from >= 0 && !destWizardUI_textFits(buttons, lines); from--) {
        destWizardUI_joinLines(text, sizeof text, from);
        setText(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX, text);
        lines = gui_countTextLines(box);
    }
    // The text box grows by 19 pixels per line beyond the first, as far as the rows allow.
    int most = destWizardUI_mostTextLines(buttons);
    int extra = (lines < most ? lines : most) - 1;
    if (extra < 0) extra = 0;
    box->rect.bottom -= 19 * extra;
    for (int b = 0; b < kOptionButtons; b++) {
        GuiIcon *button = GET_ICON(kOptionIds[b]);
        button->rect = button->def->rect;
        gui_offsetRect(&button->rect, 0, -19 * extra + (b == w.changeButton ? -8 : 0));
    }
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_NODATA), options == 0);
    bool next = page != nullptr && browserPage_hasNext(&page->page);
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP), next);
    if (page != nullptr) page->changeButton = w.changeButton;
    // Shown again: the button pressed last, else Next going forward, else Back. Newly opened:
    // the first search option, else the destination, else Back.
    int focus = -1;
    GuiIcon *focusIcon = GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONBACK_BUTBACKUP);
    if (w.ui.shownByOnShow) {
        if (page != nullptr && page->pressed >= 0 && page->pressed < buttons) focus = page->pressed;
        else if (w.ui.onShowDirection == 1 && next) focusIcon = GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP);
    } else {
        focus = options > 0 ? (w.pageDestination != nullptr ? 1 : 0) : (buttons > 0 ? 0 : -1);
        if (page != nullptr) page->pressed = focus;
    }
    guiex_setFocus(window, focus >= 0 ? GET_ICON(kOptionIds[focus]) : focusIcon);
    if (shown != nullptr) (*shown)->release(shown);
    gui_redrawRect(window, &window->outerRect);
}

void startCountrySearch()
{
    SearchOptionIf *country = countrySearch_getNewSearchOption();
    (*country)->start(country, &w.listener, stackOrEmpty());
}

// A button of the option page: the destination's details, a search, or a new country. What
// followed the page goes unless the change of country is given up.
void pressOption(int b)
{
    DestWizardUIIf *ui = &w.listener;
    BrowserPage *current = w.currentPage;
    if (current == nullptr || kindOfPage(current) != WIZ_PAGE_OPTIONS) return;
    optionPage(current)->pressed = b;
    if (b == w.changeButton) {
        startCountrySearch();
        return;
    }
    browserPage_cutAfter(current);
    if (w.optionsWindow != nullptr)
        gui_showIcon(w.optionsWindow, GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP), 0);
    if (b == 0 && w.pageDestination != nullptr) {
        w.ui.destinationFromOptionPage = 1;
        DestinationOptionIf *destination = w.pageDestination;
        (*destination)->addRef(destination);
        (*destination)->choose(destination, ui);
        (*destination)->release(destination);
        return;
    }
    SearchOptionIf *option = w.options[b];
    if (option != nullptr) (*option)->start(option, ui, stackOrEmpty());
}
constexpr int STAY = DESTFOCUS_STAY;
constexpr int MAPVIEW = IDI_DESTWIZARDDETAILS_MAPVIEW, GO = IDI_DESTWIZARDDETAILS_GOBUTTON,
              SAVE = IDI_DESTWIZARDDETAILS_SAVEBUTTON, TRIP = IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON,
              BACK = IDI_DESTWIZARDDETAILS_BUTTONBACK_BUTBACKUP, PROP = IDI_DESTWIZARDDETAILS_PROPERTY_PROPERTYICON;
// Without and with the property button (POIs only).
const DestFocusMove kGoMoves[] = {
    {MAPVIEW, BACK, GO, SAVE, GO},
    {GO, SAVE, BACK, MAPVIEW, MAPVIEW},
    {SAVE, BACK, GO, MAPVIEW, MAPVIEW},
    {BACK, GO, SAVE, MAPVIEW, MAPVIEW},
};
const DestFocusMove kGoMovesPoi[] = {
    {MAPVIEW, BACK, GO, PROP, GO},      {GO, SAVE, BACK, MAPVIEW, PROP}, {SAVE, BACK, GO, MAPVIEW, MAPVIEW},
    {BACK, GO, SAVE, MAPVIEW, MAPVIEW}, {PROP, STAY, STAY, GO, MAPVIEW},
};
const DestFocusMove kTripMoves[] = {
    {MAPVIEW, BACK, TRIP, TRIP, TRIP},
    {TRIP, BACK, BACK, MAPVIEW, MAPVIEW},
    {BACK, TRIP, TRIP, MAPVIEW, MAPVIEW},
};
const DestFocusMove kTripMovesPoi[] = {
    {MAPVIEW, BACK, TRIP, PROP, TRIP},
    {TRIP, BACK, BACK, MAPVIEW, PROP},
    {BACK, TRIP, TRIP, MAPVIEW, MAPVIEW},
    {PROP, STAY, STAY, TRIP, MAPVIEW},
};

int detailsHint(int id)
{
    switch (id) {
    case GO: return IDS_DESTWIZ_LABELS_GOING_TO;
    case SAVE: return IDS_DESTWIZ_LABELS_SAVE_AS;
    case TRIP: return IDS_DESTWIZ_LABELS_ADD_TO_TRIP;
    case MAPVIEW: return IDS_DESTWIZ_LABELS_SHOW_ON_MAP;
    case PROP: return IDS_DESTWIZ_LABELS_SHOW_DETAIL;
    default: return IDS_DESTWIZ_LABELS_BACK_TO;
    }
}

void setDetailsHint(GuiWindow *window, int id)
{
    setText(IDI_DESTWIZARDDETAILS_TITLE, GET_STRING(detailsHint(id)));
    Rect r;
    if (gui_getIconRect(window, GET_ICON(IDI_DESTWIZARDDETAILS_TITLE), &r)) gui_redrawRect(window, &r);
}

int moveDetailsFocus(GuiWindow *window, int key)
{
    bool poi = w.ui.record.type == DEST_POI, trip = w.ui.tripMode != 0;
    if (trip) return poi ? destfocus_move(window, kTripMovesPoi, 4, key, setDetailsHint)
                         : destfocus_move(window, kTripMoves, 3, key, setDetailsHint);
    return poi ? destfocus_move(window, kGoMovesPoi, 5, key, setDetailsHint)
               : destfocus_move(window, kGoMoves, 4, key, setDetailsHint);
}

void fillDetails(GuiWindow *window)
{
    const DestinationRecord &record = w.ui.record;
    // The address as the destination words it (an intersection by the format), on one line.
    char text[kNameText] = "";
    if (w.detailsDestination != nullptr)
        (*w.detailsDestination)->getAddressText(w.detailsDestination, &w.listener, text, sizeof text);
    destWizardUI_joinLines(text, sizeof text, 0);
    setText(IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX, text);
    // The text box grows by a line of 19 pixels for each further line (at most two more); the
    // map view and the buttons beside it move down as much.
    GuiIcon *box = GET_ICON(IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX);
    box->rect = box->def->rect;
    int lines = gui_countTextLines(box);
    int more = 19 * (lines > 3 ? 2 : (lines > 1 ? lines - 1 : 0));
    box->rect.bottom -= more;
    static const int kBelow[] = {IDI_DESTWIZARDDETAILS_MAPVIEW, IDI_DESTWIZARDDETAILS_GOBUTTON,
                                 IDI_DESTWIZARDDETAILS_SAVEBUTTON, IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON};
    for (int id : kBelow) {
        GuiIcon *icon = GET_ICON(id);
        icon->rect = icon->def->rect;
        if (id == IDI_DESTWIZARDDETAILS_MAPVIEW) icon->rect.top -= more;
        else gui_offsetRect(&icon->rect, 0, -more);
    }
    bool trip = w.ui.tripMode != 0;
    setText(IDI_DESTWIZARDDETAILS_TITLE,
            GET_STRING(trip ? IDS_DESTWIZ_LABELS_ADD_TO_TRIP : IDS_DESTWIZ_LABELS_GOING_TO));
    // A full plan takes no more stops: the button is not offered then.
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON), trip && multiroute_hasRoom());
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDDETAILS_GOBUTTON), !trip);
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDDETAILS_SAVEBUTTON), !trip);
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDDETAILS_PROPERTY_PROPERTYICON), record.type == DEST_POI);
    int focus = !trip ? IDI_DESTWIZARDDETAILS_GOBUTTON
                : GET_ICON(IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON)->visible ? IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON
                                                                           : IDI_DESTWIZARDDETAILS_BUTTONBACK_BUTBACKUP;
    guiex_setFocus(window, GET_ICON(focus));
    NamedLocation where;
    destination_getLocation(&where, &record);
    w.preview = DestPreview{};
    w.preview.x = where.x;
    w.preview.y = where.y;
    w.preview.zoomIndex = 3;
    w.preview.crossHair = 1;
    destpreview_attach(window, IDI_DESTWIZARDDETAILS_MAPVIEW, &w.preview);
}

void endWizard(int code)
{
    gui_freezeDisplay(1);
    if (w.detailsWindow != nullptr) {
        GuiWindow *details = w.detailsWindow;
        w.detailsWindow = nullptr;
        guiex_endModal(details, code);
    } else if (w.optionsWindow != nullptr) {
        guiex_endModal(w.optionsWindow, code);
    }
}

} // namespace
FW_RESET(destwizard_reset, FWRESET_APPS);

const DestWizardUI *destWizardUI_get() { return &w.ui; }

int destWizardUI_isForcedStateCountry(const char *list, const char *name)
{
    if (list == nullptr || name == nullptr) return 0;
    size_t length = std::strlen(name);
    for (const char *element = list;; element++) {
        const char *end = std::strchr(element, ',');
        size_t n = end != nullptr ? static_cast<size_t>(end - element) : std::strlen(element);
        if (n == length && std::strncmp(element, name, n) == 0) return 1;
        if (end == nullptr) return 0;
        element = end;
    }
}

int destWizardUI_textFits(int buttons, int lines) { return buttons + lines <= 7 + lines / 5; }

int destWizardUI_mostTextLines(int buttons)
{
    // Past 7 + n / 5 rows the buttons and n lines never fit again once n passes 9.
    int most = 0;
    for (int n = 0; n <= 10; n++)
        if (destWizardUI_textFits(buttons, n)) most = n;
    return most;
}

void destWizardUI_joinLines(char *text, int size, int fromLine)
{
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
    char *start = text;
    for (int line = 0; line < fromLine; line++) {
        start = std::strchr(start, '\n');
        if (start == nullptr) return;
        start++;
    }
    char joined[kNameText];
    int room = size - static_cast<int>(start - text); // with the terminator
    if (room > kNameText) room = kNameText;
    int o = 0;
    for (const char *p = start; *p != '\0' && o < room - 1; p++) {
        if (*p != '\n') {
            joined[o++] = *p;
            continue;
        }
        // A break after a comma becomes a blank, any other ", ".
        if (o == 0 || joined[o - 1] != ',') joined[o++] = ',';
        if (o < room - 1) joined[o++] = ' ';
    }
    joined[o] = '\0';
    std::memcpy(start, joined, static_cast<size_t>(o) + 1);
}

void destWizardUI_itemText(char *out, int size, const GeoResult *result, int kind)
{
    destWizardModel_itemText(out, size, result, kind);
}

int destWizardUI_takeDetailsGo()
{
    int pressed = w.ui.detailsGoPressed;
    w.ui.detailsGoPressed = 0;
    return pressed;
}

namespace {
// The whole held chain, deeper levels than the page shown too: the next opening offers them
// again behind Next.
void saveChain()
{
    SearchResultStackIf *node = stackOrEmpty();
    (*node)->save(node, DESTSAVE_PATH);
}
} // namespace

int destWizardUI_pages(int *kinds, int max, int *current)
{
    int n = 0;
    *current = -1;
    for (BrowserPage *page = w.firstPage; page != nullptr && n < 2 * WIZ_MAX_PAGES + 2; page = page->nextPage) {
        if (page == w.currentPage) *current = n;
        if (n < max) kinds[n] = kindOfPage(page);
        n++;
    }
    return n;
}

int destWizardUI_handleBrowserPageEvents(DestWizardUI *ui, int backButtonId, int nextButtonId, GuiWindow *window,
                                         int32_t message, int32_t param1, int32_t param2)
{
    (void)ui; // the one wizard's state
    switch (message) {
    case WM_GUI_SETFOCUS:
        // Input is ignored for 300 ms after a page gets the focus.
        w.blocked = 1;
        guiex_setTimer(window, 300, kInputTimer, nullptr);
        return 0;
    case WM_GUI_KILLFOCUS: guiex_killTimer(window, kInputTimer, nullptr); return 0;
    case WM_GUI_TIMER:
        if (param1 != kInputTimer) return 0;
        guiex_killTimer(window, kInputTimer, nullptr);
        w.blocked = 0;
        return 1;
    case WM_GUI_KEY:
    case WM_GUI_NOTIFY: {
        if (w.blocked) return 1;
        bool key = message == WM_GUI_KEY;
        if ((key && param2 == KEY_CANCEL) || (!key && param1 == backButtonId)) {
            FW_ASSERT_MSG(w.currentPage != nullptr, "destWizardUI->currentPage != NULL");
            if (browserPage_hasPrevious(w.currentPage)) {
                browserPage_showPrevious(w.currentPage);
            } else {
                FW_ASSERT_MSG(w.currentPage == w.firstPage, "destWizardUI->currentPage == destWizardUI->firstPage");
                os_debugPrintf("destWizardUI_handleBrowserPageEvents(): WM_GUI_KEY,KEY_CANCEL or "
                               "WM_GUI_NOTIFY,backButtonResourceID\n");
                endWizard(GUI_IDCANCEL);
            }
            return 1;
        }
        if ((key && param2 == KEY_OPTIONS) || (!key && param1 == nextButtonId)) {
            if (w.currentPage != nullptr && browserPage_hasNext(w.currentPage)) {
                browserPage_showNext(w.currentPage);
                return 1;
            }
            FW_ASSERT_MSG(!GET_ICON(nextButtonId)->visible, "!GET_ICON(pageButtonResourceID)->visible");
            return 0;
        }
        if (key && param2 == KEY_MENU) {
            FW_ASSERT_MSG(w.firstPage != nullptr, "destWizardUI->firstPage != NULL");
            os_debugPrintf("destWizardUI_handleBrowserPageEvents(): WM_GUI_MODAL,IDW_MAPRELOAD,GUI_IDOK or "
                           "WM_GUI_KEY,KEY_MENU\n");
            endWizard(GUI_IDMENU);
            return 1;
        }
        return 0;
    }
    case WM_GUI_MODAL:
        if ((param1 == IDW_MAPRELOAD && param2 == GUI_IDOK) || (param1 != IDW_TEXT && param1 != IDW_TEXTLIST &&
                                                                 param1 != IDW_POILIST && param2 == GUI_IDMENU)) {
            endWizard(GUI_IDMENU);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded)
{
    if (w.ui.searchKind == 0 && w.optionsWindow == nullptr) w.ui.searchKind = -1;
    // The model talks to these screens only.
    w.listener = &kListenerOps;
    destWizardModel_setUI(&w.listener);
    if (!w.loaded || mapsReloaded) {
        // The chain by name, searched again: results of the maps before are stale.
        w.loaded = 1;
        w.changeLabel = -1;
        dropStack();
        static GeoResult replayed[WIZ_MAX_CHAIN];
        static PoiResult poi;
        int kinds[WIZ_MAX_CHAIN];
        int levels = 0;
        if (destWizard_loadSaveFile(DESTSAVE_PATH, w.saveRecord))
            levels = destWizard_replaySaveFile(w.saveRecord, replayed, kinds, WIZ_MAX_CHAIN, w.results, WIZ_MAX_RESULTS,
                                               w.pois, WIZ_MAX_RESULTS, &poi);
        for (int i = 0; i < levels; i++)
            if (!pushReplayed(replayed[i], kinds[i], &poi)) break;
    }
    FW_ASSERT_MSG(w.firstPage == nullptr, "destWizardUI->firstPage == NULL");
    w.ui.tripMode = addToTrip ? 1 : 0;
    w.ui.detailsGoPressed = 0;
    w.optionsWindow = guiex_createWindow(IDW_DESTWIZARDSEARCHOPTIONS, destWizardOptionsWndProc);
    if (w.optionsWindow == nullptr) return nullptr;
    // The held chain's pages from its country (a forced-state country: from its state); the
    // deeper ones follow behind Next. Without a country the country search starts as it shows.
    SearchResultIf *country = resultAt(0);
    SearchResultIf *first = country;
    if (country != nullptr && searchResult_getKind(country) != WIZ_COUNTRY) first = nullptr;
    if (first != nullptr && w.ui.heldLength >= 2 && w.ui.chainKinds[1] == WIZ_REGION && forcedStateCountry(w.chain[0]))
        first = resultAt(1);
    if (first != nullptr) uiGotSearchResult(&w.listener, first, 0);
    if (first != nullptr && first != country) (*first)->release(first);
    if (country != nullptr) (*country)->release(country);
    return w.optionsWindow;
}

int destWizardOptionsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (message == WM_GUI_MODAL && param1 == IDW_DESTWIZARDDETAILS) {
        gui_freezeDisplay(0);
        if (w.leavingDetails) {
            // Ended to show another page, which is up already.
            w.leavingDetails = 0;
            return 1;
        }
        // The details ended the wizard (Go, Show on map, Add to trip, saved, menu).
        guiex_endModal(window, param2);
        return 1;
    }
    if (destWizardUI_handleBrowserPageEvents(&w.ui, IDI_DESTWIZARDSEARCHOPTIONS_BUTTONBACK_BUTBACKUP,
                                             IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP, window, message, param1,
                                             param2))
        return 1;
    switch (message) {
    case WM_GUI_CREATE:
        setText(IDI_DESTWIZARDSEARCHOPTIONS_TITLE, GET_STRING(IDS_DESTWIZ_LABELS_GOING_TO));
        if (w.currentPage != nullptr) fillOptions(window);
        return 1;
    case WM_GUI_SHOW:
        // The first page of a new search is the country's.
        if (w.firstPage == nullptr && w.ui.searchKind < 0) startCountrySearch();
        return 1;
    case WM_GUI_NOTIFY: {
        for (int b = 0; b < kOptionButtons; b++)
            if (kOptionIds[b] == param1 && GET_ICON(param1)->visible) pressOption(b);
        return 1;
    }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_DESTROY:
        if (w.optionsWindow == window) w.optionsWindow = nullptr;
        saveChain();
        closeChain();
        releasePageOptions();
        releaseTextSearch();
        releasePoiSearch();
        w.runningText = nullptr;
        return 1;
    case WM_GUI_CANCEL:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE: return 1;
    default: return 0;
    }
}

int destWizardDetailsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (message == WM_GUI_TIMER && param1 == kPreviewTimer) {
        guiex_killTimer(window, kPreviewTimer, nullptr);
        destpreview_render(window, IDI_DESTWIZARDDETAILS_MAPVIEW, &w.preview);
        return 1;
    }
    if (destWizardUI_handleBrowserPageEvents(&w.ui, IDI_DESTWIZARDDETAILS_BUTTONBACK_BUTBACKUP,
                                             IDI_DESTWIZARDDETAILS_BUTTONPAGE_BUTNEXTUP, window, message, param1,
                                             param2))
        return 1;
    switch (message) {
    case WM_GUI_CREATE: fillDetails(window); return 1;
    case WM_GUI_SHOW: guiex_setTimer(window, 0, kPreviewTimer, nullptr); return 1;
    case WM_GUI_KEY:
        if (param2 == '+' || param2 == '-') {
            if (destpreview_zoom(&w.preview, param2)) destpreview_render(window, IDI_DESTWIZARDDETAILS_MAPVIEW, &w.preview);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveDetailsFocus(window, param2);
        return 0;
    case WM_GUI_NOTIFY:
        switch (param1) {
        case IDI_DESTWIZARDDETAILS_GOBUTTON:
            os_debugPrintf("destinationDetailsPage_windowProc(): WM_GUI_NOTIFY: IDI_DESTWIZARDDETAILS_GOBUTTON:\n");
            w.ui.detailsGoPressed = 1;
            map_setNewDestination(&w.ui.record);
            endWizard(3);
            break;
        case IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON:
            os_debugPrintf(
                "destinationDetailsPage_windowProc(): WM_GUI_NOTIFY: IDI_DESTWIZARDDETAILS_ADDTOTRIPBUTTON\n");
            // A refused stop (a full plan) ends with 0, not as added.
            endWizard(multiroute_addStop(window, &w.ui.record, -1, -1) > 0 ? 12 : GUI_IDCANCEL);
            break;
        case IDI_DESTWIZARDDETAILS_SAVEBUTTON: {
            favedit_setRecord(-1);
            map_setSelectedDestination(&w.ui.record);
            GuiWindow *editor = favedit_editNewFromSelected();
            if (editor != nullptr) guiex_doModal(window, editor);
            break;
        }
        case IDI_DESTWIZARDDETAILS_MAPVIEW:
            os_debugPrintf("destinationDetailsPage_windowProc(): WM_GUI_NOTIFY: IDI_DESTWIZARDDETAILS_MAPVIEW\n");
            map_setViewDestination(&w.ui.record);
            endWizard(2);
            break;
        case IDI_DESTWIZARDDETAILS_PROPERTY_PROPERTYICON: {
            if (w.ui.record.type != DEST_POI) break;
            os_debugPrintf("destinationDetailsPage_windowProc(): WM_GUI_NOTIFY: IDI_DESTWIZARDDETAILS_PROPERTY\n");
            NamedLocation where;
            destination_getLocation(&where, &w.ui.record);
            GuiWindow *detail = poidetail_createWindow(w.ui.tripMode ? 5 : 4, &where);
            if (detail != nullptr) guiex_doModal(window, detail);
            break;
        }
        default: break;
        }
        destWizard_dumpMemoryUsage();
        return 1;
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        if ((param1 == IDW_FAVEDIT || param1 == IDW_POIDETAIL) &&
            (param2 == 1 || param2 == 2 || param2 == 3 || param2 == 12 || param2 == GUI_IDMENU)) {
            os_debugPrintf("destinationDetailsPage_windowProc(): WM_GUI_MODAL: IDW_FAVEDIT or IDW_POIDETAIL\n");
            endWizard(param2);
            return 1;
        }
        if (param1 == IDW_POIDETAIL && param2 == 4) {
            // Saved on the POI's page: as Save here.
            favedit_setRecord(-1);
            GuiWindow *editor = favedit_editNewFromSelected();
            if (editor != nullptr) guiex_doModal(window, editor);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_DESTROY:
        if (w.detailsWindow == window) w.detailsWindow = nullptr;
        releaseDetailsDestination();
        return 1;
    case WM_GUI_CANCEL:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE: return 1;
    default: return 0;
    }
}

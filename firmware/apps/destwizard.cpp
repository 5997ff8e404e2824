// The destination wizard over the geocoder: a chain of chosen results (country first), the
// option page of its deepest result, the keyboard over each search and the details page.
#include "apps/destwizard.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include "apps/destfocus.h"
#include "apps/destpreview.h"
#include "apps/destwizardmodel.h"
#include "apps/destwizardsave.h"
#include "apps/poidetail.h"
#include "apps/favedit.h"
#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/later_standin.h"
#include "apps/main.h"
#include "apps/poitypes.h"
#include "apps/preferences.h"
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

// What a button of the option page does.
enum Action {
    ACT_NONE,
    ACT_DESTINATION,
    ACT_SEARCH_POSTAL,
    ACT_SEARCH_PLACE,
    ACT_SEARCH_ROAD,
    ACT_SEARCH_NUMBER,
    ACT_SEARCH_CROSSING,
    ACT_SEARCH_POI,
    ACT_CHANGE_COUNTRY
};

struct SearchKind {
    int kind;
    int enterTitle, selectTitle, noMatchTitle;
};
const SearchKind kSearches[] = {
    {WIZ_COUNTRY, IDS_DESTWIZ_STRINGS_ENTER_COUNTRY, IDS_DESTWIZ_STRINGS_SELECT_COUNTRY,
     IDS_DESTWIZ_STRINGS_NO_MATCHING_COUNTRIES},
    {WIZ_POSTAL_CODE, IDS_DESTWIZ_STRINGS_ENTER_POSTAL_CODE, IDS_DESTWIZ_STRINGS_SELECT_POSTAL_CODE,
     IDS_DESTWIZ_STRINGS_NO_MATCHING_POSTAL_CODES},
    {WIZ_PLACE, IDS_DESTWIZ_STRINGS_ENTER_PLACE, IDS_DESTWIZ_STRINGS_SELECT_PLACE,
     IDS_DESTWIZ_STRINGS_NO_MATCHING_PLACES},
    {WIZ_ROAD, IDS_DESTWIZ_STRINGS_ENTER_ROAD, IDS_DESTWIZ_STRINGS_SELECT_ROAD, IDS_DESTWIZ_STRINGS_NO_MATCHING_ROADS},
    {WIZ_NUMBER, IDS_DESTWIZ_STRINGS_ENTER_HOUSE_NUMBER, IDS_DESTWIZ_STRINGS_SELECT_HOUSE_NUMBER,
     IDS_DESTWIZ_STRINGS_NO_MATCHING_HOUSE_NUMBERS},
    {WIZ_CROSSING, IDS_DESTWIZ_STRINGS_ENTER_INTERSECTING_ROAD, IDS_DESTWIZ_STRINGS_SELECT_INTERSECTING_ROAD,
     IDS_DESTWIZ_STRINGS_NO_MATCHING_INTERSECTING},
    {WIZ_POI_TYPE, IDS_DESTWIZ_POI_STRINGS_SELECT_POI, IDS_DESTWIZ_POI_STRINGS_SELECT_POI,
     IDS_DESTWIZ_POI_STRINGS_NO_MATCH},
    {WIZ_POI, IDS_DESTWIZ_POI_STRINGS_ENTER_POI, IDS_DESTWIZ_POI_STRINGS_SELECT_POI, IDS_DESTWIZ_POI_STRINGS_NO_MATCH},
};

struct Wizard {
    DestWizardUI ui;
    GeoResult chain[WIZ_MAX_CHAIN];
    GeoResult results[WIZ_MAX_RESULTS];
    PoiResult poiTypes[WIZ_MAX_RESULTS]; // entry 0 unused: "- ANY TYPE -"
    PoiResult pois[WIZ_MAX_RESULTS];
    int poiTypeCount; // -1 not searched yet
    char poiTypeName[GEO_NAME_SIZE];
    TextEntry entry;
    char text[kTextSize];
    Action actions[kOptionButtons];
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
};
Wizard w;

void destwizard_reset()
{
    w = Wizard{};
    w.ui.searchKind = -1;
    w.changeLabel = -1;
}


// A result of this kind left above the current chain (by Back or Change country), which a new
// search of its level lists first; none when the chain was changed below it since.
const GeoResult *rememberedOf(int kind)
{
    for (int i = w.ui.chainLength; i < w.ui.heldLength && i < WIZ_MAX_CHAIN; i++)
        if (w.ui.chainKinds[i] == kind) return &w.chain[i];
    return nullptr;
}

const SearchKind &searchOf(int kind)
{
    for (const SearchKind &k : kSearches)
        if (k.kind == kind) return k;
    return kSearches[0];
}

const GeoResult *top() { return w.ui.chainLength > 0 ? &w.chain[w.ui.chainLength - 1] : nullptr; }
int topKind() { return w.ui.chainLength > 0 ? w.ui.chainKinds[w.ui.chainLength - 1] : -1; }

const GeoResult *roadOfChain()
{
    for (int i = w.ui.chainLength - 1; i >= 0; i--)
        if (w.ui.chainKinds[i] == WIZ_ROAD) return &w.chain[i];
    return nullptr;
}

// The geocoder's context narrowed by every area of the chain.
void applyContext()
{
    GeoSearchContext context{};
    context.noArea = 1;
    context.prefixMatch = 1; // typed text is the beginning of a name
    for (int i = 0; i < w.ui.chainLength; i++)
        if (w.ui.chainKinds[i] <= WIZ_PLACE) engeo_applyResultToContext(&context, &w.chain[i]);
    engeo_setSearchContext(&context);
}

SearchResultIf *resultAt(int depth);

// The POI search the page's result offers (its types, then the POIs of a type), none when it
// offers none; the chain holds the result while the search runs.
PoiTextSearchIf *pagePoiSearch()
{
    SearchResultIf *shown = w.ui.chainLength > 0 ? resultAt(w.ui.chainLength - 1) : nullptr;
    if (shown == nullptr) return nullptr;
    PoiTextSearchIf *search = searchResult_getPoiSearch(shown);
    (*shown)->release(shown);
    return search;
}

int runSearch(int kind, const char *typedText)
{
    char key[kNameText];
    if (kind == WIZ_NUMBER) main_safeStrncpy(key, typedText, sizeof key); // numbers are plain digits
    else la_encodeText(key, typedText);
    applyContext();
    engeo_setPreferredResult(nullptr);
    const GeoResult *remembered = nullptr;
    if (typedText[0] == '\0' && (kind == WIZ_COUNTRY || kind == WIZ_POSTAL_CODE || kind == WIZ_PLACE))
        remembered = rememberedOf(kind);
    if (remembered != nullptr) engeo_setPreferredResult(remembered);
    int n = 0;
    switch (kind) {
    case WIZ_COUNTRY: n = engeo_searchCountries(w.results, WIZ_MAX_RESULTS, key); break;
    case WIZ_POSTAL_CODE:
        engeo_setRangeLimitMode(1);
        n = engeo_searchPostalCodes(w.results, WIZ_MAX_RESULTS, key);
        engeo_setRangeLimitMode(0);
        break;
    case WIZ_PLACE: n = engeo_searchPlaces(w.results, WIZ_MAX_RESULTS, key); break;
    case WIZ_ROAD: n = engeo_searchRoads(w.results, WIZ_MAX_RESULTS, key); break;
    case WIZ_NUMBER:
    case WIZ_CROSSING: {
        const GeoResult *road = roadOfChain();
        if (road == nullptr) return 0;
        n = kind == WIZ_NUMBER ? engeo_searchHouseNumbers(w.results, WIZ_MAX_RESULTS, road, key)
                               : engeo_searchIntersections(w.results, WIZ_MAX_RESULTS, road, key);
        break;
    }
    case WIZ_POI_TYPE:
        if (w.poiTypeCount < 0) {
            PoiTextSearchIf *search = pagePoiSearch();
            w.poiTypeCount = search != nullptr ? (*search)->searchTypes(search, "", w.poiTypes + 1, WIZ_MAX_RESULTS - 1) : 0;
        }
        n = w.poiTypeCount + 1;
        break;
    case WIZ_POI: {
        PoiTextSearchIf *search = pagePoiSearch();
        n = search != nullptr ? (*search)->search(search, w.poiTypeName, typedText, w.pois, WIZ_MAX_RESULTS) : 0;
        break;
    }
    default: break;
    }
    // Only this search lists it first: the counts and probes that follow see the maps as they are.
    if (remembered != nullptr) engeo_setPreferredResult(nullptr);
    return n < 0 ? 0 : (n > WIZ_MAX_RESULTS ? WIZ_MAX_RESULTS : n);
}

void itemText(char *out, int size, const GeoResult &result, int kind)
{
    destWizardModel_itemText(out, size, &result, kind);
}

int genFunc(const char *typedText)
{
    w.ui.count = runSearch(w.ui.searchKind, typedText);
    return w.ui.count;
}

const GraphBitmap *poiTypeIcon(int index)
{
    if (w.ui.searchKind != WIZ_POI_TYPE || index < 1 || index > w.poiTypeCount) return nullptr;
    char iconName[GEO_NAME_SIZE];
    if (!enpigeo_getPoiTypeIcon(iconName, &w.poiTypes[index])) return nullptr;
    return diworld_getPoiIcon(iconName);
}

int getFunc(char *buffer, int size, int index)
{
    if (index < 0 || index >= w.ui.count) return 0;
    if (buffer == nullptr) return 1;
    if (w.ui.searchKind == WIZ_POI_TYPE && index == 0) {
        main_safeStrncpy(buffer, GET_STRING(IDS_DESTWIZ_POI_STRINGS_ANY_TYPE), size);
    } else if (w.ui.searchKind == WIZ_POI_TYPE || w.ui.searchKind == WIZ_POI) {
        PoiTextSearchIf *search = pagePoiSearch();
        if (search == nullptr) return 0;
        if (w.ui.searchKind == WIZ_POI) (*search)->getItemText(search, &w.pois[index], buffer, size);
        else (*search)->getTypeText(search, &w.poiTypes[index], buffer, size);
    } else {
        itemText(buffer, size, w.results[index], w.ui.searchKind);
    }
    return 1;
}

// The result's address, its lines joined into one text.
void resultText(char *out, int size, const GeoResult &result, bool joined)
{
    char text[kNameText];
    if (enfrmgeo_formatResult(text, sizeof text, &result) <= 0) main_safeStrncpy(text, result.name, sizeof text);
    la_decodeText(text, text);
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
    if (!joined) {
        main_safeStrncpy(out, text, size);
        return;
    }
    int o = 0;
    for (int i = 0; text[i] != '\0' && o < size - 3; i++) {
        if (text[i] != '\n') {
            out[o++] = text[i];
            continue;
        }
        if (o > 0 && out[o - 1] != ',') out[o++] = ',';
        out[o++] = ' ';
    }
    out[o] = '\0';
}

void showOptions();
void showDetails();
void showPoiDetails(const PoiResult &poi);
void startSearch(int kind);

SearchResultStackIf *stackOrEmpty() { return w.stack != nullptr ? w.stack : searchResultStack_getEmpty(); }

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

// The level a new choice of this kind goes to: it replaces what lay at its depth or deeper.
int depthFor(int kind)
{
    int depth = 0;
    while (depth < w.ui.chainLength && w.ui.chainKinds[depth] < kind &&
           !(kind == WIZ_CROSSING && w.ui.chainKinds[depth] == WIZ_NUMBER))
        depth++;
    if (kind == WIZ_POSTAL_CODE || kind == WIZ_PLACE)
        while (depth > 0 && w.ui.chainKinds[depth - 1] >= WIZ_POSTAL_CODE) depth--;
    FW_ASSERT_MSG(depth < WIZ_MAX_CHAIN, "depth < WIZ_MAX_CHAIN");
    return depth;
}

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

// The chosen item as a result under the level above it: the stacked one when it matches.
bool push(const GeoResult &item, int kind)
{
    int depth = depthFor(kind);
    SearchResultIf *owner = depth > 0 ? resultAt(depth - 1) : nullptr;
    const GeoResult *road = kind == WIZ_CROSSING ? roadOfChain() : nullptr;
    GeoResult roadCopy = road != nullptr ? *road : GeoResult{};
    int isNew = 0;
    SearchResultIf *result =
        searchResult_select(kind, &item, road != nullptr ? &roadCopy : nullptr,
                            owner != nullptr ? searchResult_getNode(owner) : nullptr,
                            owner != nullptr ? searchResult_getContext(owner) : nullptr, stackOrEmpty(), &isNew);
    if (owner != nullptr) (*owner)->release(owner);
    if (result == nullptr) return false;
    adopt(result, isNew);
    (*result)->release(result);
    return true;
}

// A POI is the chain's last level: it is never matched again.
void pushPoi(const PoiResult &poi)
{
    SearchResultIf *owner = w.ui.chainLength > 0 ? resultAt(w.ui.chainLength - 1) : nullptr;
    GeoSearchContext fresh{};
    fresh.noArea = 1;
    fresh.prefixMatch = 1;
    SearchResultIf *result = poiResult_create(&poi, owner != nullptr ? searchResult_getNode(owner) : nullptr,
                                              owner != nullptr ? searchResult_getContext(owner) : &fresh);
    if (owner != nullptr) (*owner)->release(owner);
    FW_ASSERT_MSG(result != nullptr, "poiResult != NULL");
    if (result == nullptr) return;
    adopt(result, 1);
    // The creation reference was the node's; the stack holds its own now.
    SearchResultStackIf *node = searchResult_getNode(result);
    (*node)->release(node);
}

// A number, crossing or POI has nothing more to search: its page is the level above.
void trimToOptionPage()
{
    while (topKind() == WIZ_NUMBER || topKind() == WIZ_CROSSING || topKind() == WIZ_POI) w.ui.chainLength--;
}

void searchDone(int result)
{
    int kind = w.ui.searchKind;
    w.ui.searchKind = -1;
    if (result == GUI_IDMENU) {
        if (w.optionsWindow != nullptr) guiex_endModal(w.optionsWindow, GUI_IDMENU);
        return;
    }
    int index = w.entry.selectedIndex;
    if (result != GUI_IDOK && kind == WIZ_POI) {
        // Back from the POI names: the type list again.
        startSearch(WIZ_POI_TYPE);
        return;
    }
    if (result != GUI_IDOK || index < 0 || index >= w.ui.count) {
        // Nothing chosen: back on the option page, or out when there is none yet.
        if (w.ui.chainLength == 0 && w.optionsWindow != nullptr) guiex_endModal(w.optionsWindow, GUI_IDCANCEL);
        else showOptions();
        return;
    }
    if (kind == WIZ_POI_TYPE) {
        // "- ANY TYPE -" searches every type.
        if (index == 0) w.poiTypeName[0] = '\0';
        else main_safeStrncpy(w.poiTypeName, w.poiTypes[index].name, sizeof w.poiTypeName);
        startSearch(WIZ_POI);
        return;
    }
    if (kind == WIZ_POI) {
        pushPoi(w.pois[index]);
        showPoiDetails(w.pois[index]);
        return;
    }
    if (!push(w.results[index], kind)) {
        showOptions();
        return;
    }
    if (kind == WIZ_NUMBER || kind == WIZ_CROSSING) showDetails();
    else showOptions();
}

void startSearch(int kind)
{
    const SearchKind &k = searchOf(kind);
    w.ui.searchKind = kind;
    w.text[0] = '\0';
    w.entry = TextEntry{};
    w.entry.parentWindow = w.optionsWindow;
    w.entry.genFunc = genFunc;
    w.entry.getFunc = getFunc;
    w.entry.text = w.text;
    w.entry.textSize = kTextSize;
    w.entry.countTitle = GET_STRING(k.enterTitle);
    w.entry.listTitle = GET_STRING(k.selectTitle);
    w.entry.noMatchTitle = GET_STRING(k.noMatchTitle);
    w.entry.twoToneRows = 1;
    w.entry.showInlineRows = 1;
    w.entry.doneCallback = searchDone;
    if (kind == WIZ_COUNTRY) {
        int n = runSearch(WIZ_COUNTRY, "");
        if (n == 1) {
            // One country: chosen without a keyboard.
            w.ui.count = 1;
            w.entry.selectedIndex = 0;
            searchDone(GUI_IDOK);
            return;
        }
        w.entry.noKeyboard = n < WIZ_MAX_RESULTS;
        w.entry.showInlineRows = 0;
    }
    if (kind == WIZ_NUMBER) {
        w.entry.noAutoJumpToList = 1;
        text_doNumberEntry(&w.entry);
        return;
    }
    if (kind == WIZ_POI_TYPE) {
        w.poiTypeCount = -1;
        w.entry.noKeyboard = 1;
        w.entry.poiList = 1;
        w.entry.iconFunc = poiTypeIcon;
        w.entry.countTitle = w.entry.noMatchTitle = "";
    }
    text_doLetterEntry(&w.entry);
}

constexpr int kPrefForcedStates = 108;

// The change-country button's label: with two countries or more "Change country", or
// "Change country or state" for a forced-state country of two states or more; with one
// country only "Change state" for such a country, else no button.
int changeCountryLabel()
{
    GeoSearchContext fresh{};
    fresh.noArea = 1;
    fresh.prefixMatch = 1;
    engeo_setSearchContext(&fresh);
    char empty[8];
    la_encodeText(empty, "");
    GeoResult two[2];
    int countries = engeo_countCountries(two, 2, empty);
    int states = 0;
    if (w.ui.chainLength > 0 && w.ui.chainKinds[0] == WIZ_COUNTRY) {
        char name[kNameText];
        la_decodeText(name, w.chain[0].name);
        if (destWizardUI_isForcedStateCountry(prefs_getString(kPrefForcedStates), name)) {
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

int locate(NamedLocation *out, const GeoResult &result, int kind);

// Whether the option would find anything (an empty prefix, a limit of 1) in the chain's
// context; an option that finds nothing is not offered.
bool available(Action action)
{
    char empty[4];
    la_encodeText(empty, "");
    applyContext();
    GeoResult one[1];
    switch (action) {
    case ACT_SEARCH_PLACE: return engeo_countPlaces(one, 1, empty) > 0;
    case ACT_SEARCH_POSTAL: {
        engeo_setRangeLimitMode(1);
        int n = engeo_countPostalCodes(one, 1, empty);
        engeo_setRangeLimitMode(0);
        return n > 0;
    }
    case ACT_SEARCH_ROAD: return engeo_countRoads(one, 1, empty) > 0;
    case ACT_SEARCH_NUMBER:
    case ACT_SEARCH_CROSSING: {
        const GeoResult *road = roadOfChain();
        if (road == nullptr) return false;
        return action == ACT_SEARCH_NUMBER ? engeo_searchHouseNumbers(one, 1, road, empty) > 0
                                           : engeo_searchIntersections(one, 1, road, empty) > 0;
    }
    case ACT_SEARCH_POI: return pagePoiSearch() != nullptr;
    case ACT_DESTINATION: {
        NamedLocation where;
        return top() != nullptr && locate(&where, *top(), topKind());
    }
    default: return true;
    }
}

void fillOptions(GuiWindow *window)
{
    int buttons = 0;
    auto add = [&](Action action, int label) {
        if (!available(action)) return;
        FW_ASSERT_MSG(buttons < kOptionButtons, "buttons < kOptionButtons");
        w.actions[buttons] = action;
        setText(kOptionIds[buttons], GET_STRING(label));
        buttons++;
    };
    switch (topKind()) {
    case WIZ_COUNTRY:
        add(ACT_SEARCH_PLACE, IDS_DESTWIZ_STRINGS_FIND_PLACE);
        add(ACT_SEARCH_POSTAL, IDS_DESTWIZ_STRINGS_FIND_POSTAL_CODE);
        add(ACT_SEARCH_ROAD, IDS_DESTWIZ_STRINGS_FIND_ROAD);
        add(ACT_SEARCH_POI, IDS_DESTWIZ_STRINGS_FIND_POI);
        break;
    case WIZ_POSTAL_CODE:
        add(ACT_DESTINATION, IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_POSTAL_CODE);
        add(ACT_SEARCH_ROAD, IDS_DESTWIZ_STRINGS_FIND_ROAD);
        add(ACT_SEARCH_POI, IDS_DESTWIZ_STRINGS_FIND_POI);
        break;
    case WIZ_PLACE:
        add(ACT_DESTINATION, IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_PLACE);
        add(ACT_SEARCH_ROAD, IDS_DESTWIZ_STRINGS_FIND_ROAD);
        add(ACT_SEARCH_POI, IDS_DESTWIZ_STRINGS_FIND_POI);
        break;
    case WIZ_ROAD:
        add(ACT_DESTINATION, IDS_DESTWIZ_STRINGS_GO_TO_CENTER_OF_ROAD);
        add(ACT_SEARCH_NUMBER, IDS_DESTWIZ_STRINGS_FIND_ADDRESS);
        add(ACT_SEARCH_CROSSING, IDS_DESTWIZ_STRINGS_FIND_INTERSECTION);
        break;
    default: break;
    }
    // The first page only: the change of country (or state) starts the chain again; its button
    // stands 8 pixels apart from the options.
    int changeButton = -1;
    if (w.ui.chainLength == 1) {
        if (w.changeLabel < 0) w.changeLabel = changeCountryLabel();
        if (w.changeLabel > 0) {
            changeButton = buttons;
            add(ACT_CHANGE_COUNTRY, w.changeLabel);
        }
    }
    for (int b = buttons; b < kOptionButtons; b++) w.actions[b] = ACT_NONE;
    for (int b = 0; b < kOptionButtons; b++) gui_showIcon(window, GET_ICON(kOptionIds[b]), b < buttons);
    // The page has 7 rows (one more per 5 text lines) for the buttons and the text: a text that
    // does not fit is joined after its first line, then wholly.
    GuiIcon *box = GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX);
    box->rect = box->def->rect;
    char text[kNameText] = "";
    if (top() != nullptr) resultText(text, sizeof text, *top(), false);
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
        gui_offsetRect(&button->rect, 0, -19 * extra + (b == changeButton ? -8 : 0));
    }
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_NODATA), buttons == 0);
    gui_showIcon(window, GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP), 0);
    int first = buttons > 1 && w.actions[0] == ACT_DESTINATION ? 1 : 0;
    guiex_setFocus(window, buttons > 0 ? GET_ICON(kOptionIds[first])
                                       : GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONBACK_BUTBACKUP));
    gui_redrawRect(window, &window->outerRect);
}

void showOptions()
{
    if (w.optionsWindow == nullptr) return;
    gui_freezeDisplay(0);
    fillOptions(w.optionsWindow);
}

// The location of the deepest result: its house number, its road, or its place.
int locate(NamedLocation *out, const GeoResult &result, int kind)
{
    std::memset(out, 0, sizeof *out);
    out->houseNumber = -1;
    switch (kind) {
    case WIZ_NUMBER: return engeo_getHouseNumberPosition(out, &result);
    case WIZ_ROAD:
    case WIZ_CROSSING: return engeo_getRoadLocation(out, &result);
    default: return engeo_getPlaceLocation(out, &result);
    }
}

void showDetails()
{
    const GeoResult *result = top();
    if (result == nullptr || w.optionsWindow == nullptr) return;
    DestinationRecord &record = w.ui.record;
    record = DestinationRecord{};
    record.type = DEST_ADDRESS;
    NamedLocation where;
    if (!locate(&where, *result, topKind())) {
        os_debugPrintf("destWizard: no location for the chosen result\n");
        showOptions();
        return;
    }
    if (topKind() != WIZ_NUMBER) where.houseNumber = -1;
    destination_setLocation(&record, &where);
    char text[kNameText];
    resultText(text, sizeof text, *result, false);
    destination_splitLines(&record, text);
    if (w.detailsWindow != nullptr) guiex_destroyWindow(w.detailsWindow);
    w.detailsWindow = guiex_createWindow(IDW_DESTWIZARDDETAILS, destWizardDetailsWndProc);
    if (w.detailsWindow == nullptr) return;
    gui_freezeDisplay(0);
    guiex_doModal(w.optionsWindow, w.detailsWindow);
}

void openDetails()
{
    if (w.detailsWindow != nullptr) guiex_destroyWindow(w.detailsWindow);
    w.detailsWindow = guiex_createWindow(IDW_DESTWIZARDDETAILS, destWizardDetailsWndProc);
    if (w.detailsWindow == nullptr) return;
    gui_freezeDisplay(0);
    guiex_doModal(w.optionsWindow, w.detailsWindow);
}

void showPoiDetails(const PoiResult &poi)
{
    DestinationRecord &record = w.ui.record;
    record = DestinationRecord{};
    record.type = DEST_POI;
    NamedLocation where{};
    if (w.optionsWindow == nullptr || !enpigeo_getPoiLocation(&where, &poi)) {
        showOptions();
        return;
    }
    where.houseNumber = 0;
    la_decodeText(where.name, where.name);
    destination_setLocation(&record, &where);
    char text[kNameText];
    if (enfrmgeo_formatPoiResult(text, sizeof text, &poi) <= 0) main_safeStrncpy(text, poi.name, sizeof text);
    la_decodeText(text, text);
    destination_splitLines(&record, text);
    openDetails();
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
    char text[kNameText] = "";
    for (const auto &line : record.lines) {
        if (line[0] == '\0') continue;
        if (text[0] != '\0') std::strncat(text, ", ", sizeof text - std::strlen(text) - 1);
        std::strncat(text, line, sizeof text - std::strlen(text) - 1);
    }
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

// Input is ignored for 300 ms after a page gets the focus.
int commonEvents(GuiWindow *window, int32_t message, int32_t param1)
{
    switch (message) {
    case WM_GUI_SETFOCUS:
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
    case WM_GUI_NOTIFY: return w.blocked;
    default: return 0;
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

void destWizardUI_itemText(char *out, int size, const GeoResult *result, int kind) { itemText(out, size, *result, kind); }

int destWizardUI_takeDetailsGo()
{
    int pressed = w.ui.detailsGoPressed;
    w.ui.detailsGoPressed = 0;
    return pressed;
}

// The chain as far as it is shown is what the next opening replays.
static void saveChain()
{
    SearchResultIf *shown = w.ui.chainLength > 0 ? resultAt(w.ui.chainLength - 1) : nullptr;
    SearchResultStackIf *node = shown != nullptr ? searchResult_getNode(shown) : searchResultStack_getEmpty();
    (*node)->save(node, DESTSAVE_PATH);
    if (shown != nullptr) (*shown)->release(shown);
}

GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded)
{
    if (w.ui.searchKind == 0 && w.optionsWindow == nullptr) w.ui.searchKind = -1;
    if (!w.loaded || mapsReloaded) {
        // The chain by name, searched again: results of the maps before are stale.
        w.loaded = 1;
        w.changeLabel = -1;
        dropStack();
        static GeoResult replayed[WIZ_MAX_CHAIN];
        int kinds[WIZ_MAX_CHAIN];
        int levels = 0;
        if (destWizard_loadSaveFile(DESTSAVE_PATH, w.saveRecord))
            levels = destWizard_replaySaveFile(w.saveRecord, replayed, kinds, WIZ_MAX_CHAIN, w.results, WIZ_MAX_RESULTS);
        for (int i = 0; i < levels; i++)
            if (!push(replayed[i], kinds[i])) break;
    }
    trimToOptionPage();
    w.ui.tripMode = addToTrip ? 1 : 0;
    w.ui.detailsGoPressed = 0;
    w.optionsWindow = guiex_createWindow(IDW_DESTWIZARDSEARCHOPTIONS, destWizardOptionsWndProc);
    return w.optionsWindow;
}

int destWizardOptionsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (commonEvents(window, message, param1)) return 1;
    switch (message) {
    case WM_GUI_CREATE:
        setText(IDI_DESTWIZARDSEARCHOPTIONS_TITLE, GET_STRING(IDS_DESTWIZ_LABELS_GOING_TO));
        fillOptions(window);
        return 1;
    case WM_GUI_SHOW:
        // The first page of a new search is the country's.
        if (w.ui.chainLength == 0 && w.ui.searchKind < 0) startSearch(WIZ_COUNTRY);
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_MENU) {
            endWizard(GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            // Back walks up the chain; from the country it leaves the wizard.
            if (w.ui.chainLength > 1) {
                w.ui.chainLength--;
                fillOptions(window);
            } else {
                endWizard(GUI_IDCANCEL);
            }
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY: {
        if (param1 == IDI_DESTWIZARDSEARCHOPTIONS_BUTTONBACK_BUTBACKUP) {
            return destWizardOptionsWndProc(window, WM_GUI_KEY, 0, KEY_CANCEL);
        }
        for (int b = 0; b < kOptionButtons; b++) {
            if (kOptionIds[b] != param1) continue;
            switch (w.actions[b]) {
            case ACT_DESTINATION: showDetails(); break;
            case ACT_SEARCH_POSTAL: startSearch(WIZ_POSTAL_CODE); break;
            case ACT_SEARCH_PLACE: startSearch(WIZ_PLACE); break;
            case ACT_SEARCH_ROAD: startSearch(WIZ_ROAD); break;
            case ACT_SEARCH_NUMBER: startSearch(WIZ_NUMBER); break;
            case ACT_SEARCH_CROSSING: startSearch(WIZ_CROSSING); break;
            case ACT_SEARCH_POI: startSearch(WIZ_POI_TYPE); break;
            case ACT_CHANGE_COUNTRY:
                w.ui.chainLength = 0;
                startSearch(WIZ_COUNTRY);
                break;
            default: break;
            }
        }
        return 1;
    }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        if (param1 == IDW_DESTWIZARDDETAILS) {
            if (param2 == 3 || param2 == 12 || param2 == GUI_IDMENU) {
                guiex_endModal(window, param2);
                return 1;
            }
            // Back from the details of a number or crossing: the road's page again.
            trimToOptionPage();
            fillOptions(window);
        } else {
            gui_redrawRect(window, &window->outerRect);
        }
        return 1;
    case WM_GUI_DESTROY:
        if (w.optionsWindow == window) w.optionsWindow = nullptr;
        saveChain();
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
    if (commonEvents(window, message, param1)) return 1;
    switch (message) {
    case WM_GUI_CREATE: fillDetails(window); return 1;
    case WM_GUI_SHOW: guiex_setTimer(window, 0, kPreviewTimer, nullptr); return 1;
    case WM_GUI_KEY:
        if (param2 == '+' || param2 == '-') {
            if (destpreview_zoom(&w.preview, param2)) destpreview_render(window, IDI_DESTWIZARDDETAILS_MAPVIEW, &w.preview);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveDetailsFocus(window, param2);
        if (param2 == KEY_MENU) {
            endWizard(GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            w.detailsWindow = nullptr;
            guiex_endModal(window, GUI_IDCANCEL);
            return 1;
        }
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
        case IDI_DESTWIZARDDETAILS_BUTTONBACK_BUTBACKUP:
            w.detailsWindow = nullptr;
            guiex_endModal(window, GUI_IDCANCEL);
            break;
        default: break;
        }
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
        return 1;
    case WM_GUI_CANCEL:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE: return 1;
    default: return 0;
    }
}

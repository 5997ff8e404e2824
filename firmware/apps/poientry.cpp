// The POI entry form. The geocoder's POI context holds the choice (category, type, country,
// area); the keyboard lists the POIs it finds, and the detail window reports what the driver
// pressed, which the form then does with the POI's record.
#include "apps/poientry.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/msgdlg.h"
#include "apps/multiroutefile.h"
#include "apps/poidetail.h"
#include "apps/poitypes.h"
#include "apps/preferences.h"
#include "apps/textentry.h"
#include "engine/display/diworld.h"
#include "engine/graphics/grbitmap.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enroad.h"
#include "guicore/cycle.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kTypes = POITYPES_MAX;
constexpr int kCycleItems = 255; // a cycle's position is one byte
constexpr int kNearA = 18, kNearB = 19; // categories searched around the position: no country or area
constexpr int kFirstCategoryPref = 32;  // POI/Type_n is preference 32 + n
constexpr int kLastCategoryPref = 64;
constexpr int kMessageTimer = 1050;

// Tells the end of a keyboard window whether the chosen row is an area or a POI, because both
// searches share the same results and the same callback.
enum Keyboard : uint8_t { NONE, AREA, POI };

// The name stays in the map's text code for comparing; it is decoded only when it is put on the
// screen.
struct Category {
    char name[72]; // the map's text code
    uint8_t code;
};

// Everything one form knows. The callbacks of the keyboard carry no form pointer, so they all work
// on the single instance below, and two forms cannot be open at once: creating one resets it.
struct State {
    GuiWindow *window;
    Category categories[POIENTRY_CATEGORIES];
    int categoryCount, foundCategories;
    PoiResult countries[POIENTRY_COUNTRIES];
    int countryCount;
    int typeCount; // without "All"
    int category, type, country;
    PoiSearchContext context, saved; // saved: the context before a "near" category
    bool near;
    char area[72];
    PoiResult results[POIENTRY_RESULTS];
    int resultCount;
    TextEntry entry;
    char typed[72];
    Keyboard keyboard;
    // The value -2 means the Menu key ended the keyboard. Otherwise it is an index into results,
    // good until the next search.
    int chosenResult; // -1 none
    GuiIcon *categoryCycle, *typeCycle, *countryCycle;
    PreparedPoi poi;
    NamedLocation where;
    PoiEntryLines lines;
    // Above 0 a message is still to be shown; once shown the number is negated, so it is not
    // raised again but its kind can still be read.
    int message;
};
State s;
// Kept outside State, so a reset does not clear it. Only the first s.typeCount entries count, and
// entry i is row i + 1 of the type cycle, since row 0 is "All".
PoiResult s_types[kTypes];
void forget() { s = State{}; }

// Decodes into a larger buffer first and then copies, so the result is cut to the caller's size.
void decoded(char *out, int size, const char *text)
{
    char buffer[256];
    la_decodeText(buffer, text);
    main_safeStrncpy(out, buffer, static_cast<uint32_t>(size));
}

// The name up to its last comma (a place's name carries its area after one).
void cutAtLastComma(char *text)
{
    // "Bath, Somerset" becomes "Bath" and "A, B, C" becomes "A, B"; a text without a comma stays
    // as it is.
    char *comma = std::strrchr(text, ',');
    if (comma != nullptr) *comma = '\0';
}

// The country is left alone; a caller that wants it gone clears it too.
void clearAreaFields(PoiSearchContext *context)
{
    context->city[0] = '\0';
    context->place[0] = '\0';
    context->level0Place[0] = '\0';
}

// Only codes up to 32 have a switch in the settings: code 18 reads preference 50 and code 32 reads
// 64, while code 33 would give 65 and is offered without asking.
bool categoryOffered(uint8_t code)
{
    int pref = kFirstCategoryPref + code;
    return pref > kLastCategoryPref || prefs_getBool(pref);
}


// Fills s.categories with what the cycle offers and keeps a second count of the distinct names
// found, so that create can tell "no POIs at all" from "all left out".
void findCategories()
{
    PoiResult found[POIENTRY_CATEGORIES];
    PoiSearchContext empty{};
    empty.noArea = 1;
    enpigeo_setSearchContext(&empty);
    int count = enpigeo_searchPoiCategories(found, POIENTRY_CATEGORIES, "");
    s.categoryCount = s.foundCategories = 0;
    for (int i = 0; i < count && i < POIENTRY_CATEGORIES; i++) {
        bool twice = false;
        // Compares with the raw results, not the kept ones, so the repeat of a category that was
        // left out is skipped as well.
        for (int j = 0; j < i && !twice; j++) twice = std::strncmp(found[j].name, found[i].name, 72) == 0;
        if (twice) continue;
        // Counted before the tests below; moving it after them would turn "no category switched
        // on" into "no POIs loaded".
        s.foundCategories++;
        PoiTypeSelection sel{};
        if (!enpigeo_getPoiTypeSelection(&sel, &found[i])) continue;
        auto code = static_cast<uint8_t>(sel.categoryCode);
        if (!categoryOffered(code)) continue;
        Category &c = s.categories[s.categoryCount++];
        main_safeStrncpy(c.name, found[i].name, sizeof c.name);
        c.code = code;
    }
}

void findCountries()
{
    PoiSearchContext empty{};
    empty.noArea = 1;
    enpigeo_setSearchContext(&empty);
    int count = enpigeo_searchCountries(s.countries, POIENTRY_COUNTRIES, "");
    // A failed search (negative) counts as no countries, which also keeps the area keyboard from
    // opening.
    s.countryCount = count < 0 ? 0 : count > POIENTRY_COUNTRIES ? POIENTRY_COUNTRIES : count;
}

// Replaces all rows of a cycle. The text function is called with each row number, and rows from
// 255 on are dropped because the position is one byte.
void fillCycle(GuiIcon *cycle, int count, void (*text)(char *, int, int), int index)
{
    if (cycle == nullptr) return;
    auto *data = static_cast<CycleData *>(cycle->data);
    cycle_freeItems(data);
    data->table = nullptr;
    for (int i = 0; i < count && i < kCycleItems; i++) {
        char item[72];
        text(item, sizeof item, i);
        cycle_addItem(data, item);
    }
    data->index = static_cast<uint8_t>(index);
}

void categoryText(char *out, int size, int i) { decoded(out, size, s.categories[i].name); }
void countryText(char *out, int size, int i) { decoded(out, size, s.countries[i].name); }
void typeText(char *out, int size, int i)
{
    if (i == 0) main_safeStrncpy(out, GET_STRING(IDS_POIENTRY_ALL), static_cast<uint32_t>(size));
    else decoded(out, size, s_types[i - 1].name);
}

// The types of the chosen category (and country), those hidden in the settings left out.
void findTypes()
{
    // Goes back to "All" before the context is used, matching s.type = 0 below; a type of the
    // previous category must not stay in the search.
    s.context.typeName[0] = '\0';
    enpigeo_setSearchContext(&s.context);
    int count = enpigeo_searchPoiTypes(s_types, kTypes, "");
    if (count < 0) count = 0;
    if (count > kTypes) count = kTypes;
    int kept = 0;
    for (int i = 0; i < count; i++) {
        // Looks only at the last kept entry, so it removes repeats that follow each other; it
        // relies on equal names being adjacent.
        if (kept > 0 && std::strncmp(s_types[kept - 1].name, s_types[i].name, 72) == 0) continue;
        char stored[256];
        la_decodeText(stored, s_types[i].text[0] != '\0' ? s_types[i].text : s_types[i].name);
        // Reads s.categories[s.category], so the caller must set s.category before calling
        // findTypes. The second argument is true for the category whose code is
        // POITYPES_ALWAYS_SHOWN.
        if (!poientry_isTypeShown(stored, s.categories[s.category].code == POITYPES_ALWAYS_SHOWN)) continue;
        // Packs the list in place. kept is never above i, so no entry is overwritten before it has
        // been read.
        s_types[kept++] = s_types[i];
    }
    // At most 254 types, which with "All" make 255 rows, positions 0 to 254.
    s.typeCount = kept < kCycleItems - 1 ? kept : kCycleItems - 1;
    s.type = 0;
    fillCycle(s.typeCycle, s.typeCount + 1, typeText, 0);
}

// Writes into the icon's own text buffer, cut to the length its definition allows; an icon that is
// missing or has no buffer is skipped.
void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon == nullptr || icon->data == nullptr) return;
    main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

// With a "near" category the country and area do not count: greyed, out of the focus walk.
void greyAreaFields(GuiWindow *window)
{
    static const int kFields[] = {IDI_POISELECT_BACKGROUND_LABELCOUNTRY, IDI_POISELECT_BACKGROUND_LABELAREA,
                                  IDI_POISELECT_EDITAREA};
    // The same call enables the fields again after a normal category is chosen, as s.near is then
    // false.
    for (int id : kFields) gui_setIconDisabled(window, GET_ICON(id), s.near);
    if (s.countryCycle != nullptr) gui_setIconDisabled(window, s.countryCycle, s.near);
}

void chooseCategory(int index)
{
    if (index < 0 || index >= s.categoryCount) return;
    s.category = index;
    uint8_t code = s.categories[index].code;
    bool near = code == kNearA || code == kNearB;
    // Saved only on the step from a normal to a "near" category. Going from 3 to 18 saves, 18 to
    // 19 keeps that copy, and 19 back to 3 restores the country and area from it. Saving again at
    // 19 would store the emptied fields.
    if (near && !s.near) s.saved = s.context;
    if (!near && s.near) s.context = s.saved;
    s.near = near;
    // Must come after the restore, which brings back the old category code. The old type name it
    // also brings back is cleared in findTypes.
    s.context.categoryCode = code;
    if (near) {
        // Only the context is emptied. s.country and s.area keep their values, so the greyed
        // fields still agree with the context when it is restored.
        s.context.country[0] = '\0';
        clearAreaFields(&s.context);
    }
    findTypes();
}

void chooseCountry(int index)
{
    if (index < 0 || index >= s.countryCount) return;
    s.country = index;
    main_safeStrncpy(s.context.country, s.countries[index].name, sizeof s.context.country);
    // An area belongs to its country, so it goes from the state, the context and the screen
    // together before the types are searched again.
    s.area[0] = '\0';
    clearAreaFields(&s.context);
    setText(IDI_POISELECT_EDITAREA, "");
    findTypes();
}

// --- keyboards ---

// The results of a search for the typed text (in the map's text code) within the context.
int searchTyped(const char *typed, const PoiSearchContext &context, int (*search)(PoiResult *, int, const char *))
{
    main_safeStrncpy(s.typed, typed, sizeof s.typed);
    enpigeo_setSearchContext(&context);
    char key[256];
    // The driver types display text, but the map is searched in its own text code.
    la_encodeText(key, typed);
    int count = search(s.results, POIENTRY_RESULTS, key);
    // This count is the bound that placeGet, poiGet and keyboardDone check their index against.
    s.resultCount = count < 0 ? 0 : count > POIENTRY_RESULTS ? POIENTRY_RESULTS : count;
    return s.resultCount;
}

int placeGen(const char *typed)
{
    // Works on a copy, so an area chosen earlier does not narrow the search for a new one and yet
    // stays in force if the driver backs out.
    PoiSearchContext c = s.context;
    c.place[0] = '\0'; // the place being chosen
    return searchTyped(typed, c, enpigeo_searchPlaces);
}

int placeGet(char *buffer, int size, int index)
{
    if (index < 0 || index >= s.resultCount) return 0;
    // Without a buffer the call only asks whether the row exists.
    if (buffer == nullptr) return 1;
    decoded(buffer, size, s.results[index].name);
    cutAtLastComma(buffer);
    return 1;
}

int poiGen(const char *typed) { return searchTyped(typed, s.context, enpigeo_searchPois); }

// Shortens the name in two steps. With the area "Bath", "Royal Hotel, Bath, Somerset" first loses
// the part after its last comma and then ", Bath", leaving "Royal Hotel".
int poiGet(char *buffer, int size, int index)
{
    if (index < 0 || index >= s.resultCount) return 0;
    if (buffer == nullptr) return 1;
    char name[256];
    la_decodeText(name, s.results[index].name);
    cutAtLastComma(name);
    // The area is on the form already: ", <area>" goes from the name.
    if (s.area[0] != '\0') {
        char tail[80];
        std::snprintf(tail, sizeof tail, ", %s", s.area);
        // The text after the match moves down over it; the + 1 takes the terminating zero along,
        // and memmove is needed as the two ranges can overlap.
        if (char *at = std::strstr(name, tail)) std::memmove(at, at + std::strlen(tail), std::strlen(at + std::strlen(tail)) + 1);
    }
    main_safeStrncpy(buffer, name, static_cast<uint32_t>(size));
    return 1;
}

// Only notes the outcome. The form acts on it later, in WM_GUI_MODAL, when the keyboard window has
// ended.
void keyboardDone(int result)
{
    s.chosenResult = -1;
    if (result == GUI_IDMENU) {
        s.chosenResult = -2;
        return;
    }
    if (result != GUI_IDOK) return;
    int index = s.entry.selectedIndex;
    if (index >= 0 && index < s.resultCount) s.chosenResult = index;
}

void runKeyboard(Keyboard which)
{
    s.keyboard = which;
    s.chosenResult = -1;
    s.typed[0] = '\0';
    // The entry lives in the state, not on the stack, because keyboardDone reads the selection
    // from it after this function has returned.
    s.entry = TextEntry{};
    s.entry.parentWindow = s.window;
    s.entry.genFunc = which == AREA ? placeGen : poiGen;
    s.entry.getFunc = which == AREA ? placeGet : poiGet;
    s.entry.text = s.typed;
    s.entry.textSize = sizeof s.typed;
    s.entry.selectedIndex = -1;
    s.entry.countTitle = GET_STRING(which == AREA ? IDS_POIENTRY_SELECT_AREA : IDS_POIENTRY_SELECT_POI);
    s.entry.listTitle = GET_STRING(which == AREA ? IDS_POIENTRY_SELECT_AREA_PAGE : IDS_POIENTRY_SELECT_POI_PAGE);
    s.entry.noMatchTitle =
        GET_STRING(which == AREA ? IDS_POIENTRY_SELECT_AREA_NONE : IDS_POIENTRY_SELECT_POI_NONE);
    s.entry.poiList = which == POI ? 1 : 0;
    s.entry.doneCallback = keyboardDone;
    // If no keyboard opens, no end of one will come to reset this.
    if (!text_doEntry(&s.entry)) s.keyboard = NONE;
}

// The index points into the results of the last area search, which are still in place here. The
// form shows the decoded name, while the context takes the area from the result itself. The chosen
// type is kept.
void areaChosen(GuiWindow *window, int index)
{
    char name[72];
    placeGet(name, sizeof name, index);
    main_safeStrncpy(s.area, name, sizeof s.area);
    setText(IDI_POISELECT_EDITAREA, s.area);
    poientry_setArea(&s.context, &s.results[index]);
    guiex_setFocus(window, GET_ICON(IDI_POISELECT_BUTTONNEXT_BUTNEXTUP));
    gui_redrawRect(window, &window->outerRect);
}

void poiChosen(GuiWindow *window, int index)
{
    NamedLocation where{};
    if (!enpigeo_getPoiLocation(&where, &s.results[index])) return;
    // Must come before the detail window is opened, since it fills s.poi, and also the lines and
    // position that detailEnded builds the record from.
    poientry_choosePoi(&where);
    GuiWindow *detail = poidetail_openWithPoi(0, &s.poi);
    if (detail != nullptr) guiex_doModal(window, detail);
}

// What the detail window reported, done with the POI's own record.
void detailEnded(GuiWindow *window, int result)
{
    DestinationRecord record{};
    // Results 2, 3, 4 and 12 need a record; 0 and 9 close the form with the same result; others,
    // such as 10, leave the form open.
    switch (result) {
    case 2:
    case 3:
    case 4:
    case 12: poientry_makeDestination(&record); break;
    case 0:
    case 9: guiex_endModal(window, result); return;
    default: return; // back on the form
    }
    // Past the switch only 2, 3, 4 and 12 are left, so the last branch is "add to trip". If no
    // stop was added, the form ends as cancelled instead of reporting 12.
    if (result == 2) map_setViewDestination(&record);
    else if (result == 3) map_setNewDestination(&record);
    else if (result == 4) map_setSelectedDestination(&record);
    else if (multiroute_addStop(window, &record, -1, -1) <= 0) result = GUI_IDCANCEL; // a full plan
    guiex_endModal(window, result);
}

void drawTypeIcon(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    gui_fillIconBackground(window, icon, rect);
    // Row 0 is "All" and has no icon of its own.
    if (s.type < 1 || s.type > s.typeCount) return;
    char iconName[72];
    if (!enpigeo_getPoiTypeIcon(iconName, &s_types[s.type - 1])) return;
    const GraphBitmap *bitmap = diworld_getPoiIcon(iconName);
    if (bitmap == nullptr) return;
    // Centres the bitmap. The edges are inclusive, hence the + 1, and y grows upwards, so top is
    // the larger value. With left 10, right 49 and width 20, x is 20; with top 59, bottom 20 and
    // height 30, y is 54.
    int x = rect->left + (rect->right - rect->left + 1 - bitmap->width) / 2;
    int y = rect->top - (rect->top - rect->bottom + 1 - bitmap->height) / 2;
    graph_drawBitmap(bitmap, x, y, 0);
}

void cycleChanged(GuiWindow *window, GuiIcon *icon)
{
    int index = static_cast<CycleData *>(icon->data)->index;
    if (icon == s.categoryCycle) {
        // Comes before the greying, which reads the s.near set here. It also refills the type
        // cycle.
        chooseCategory(index);
        greyAreaFields(window);
        s.type = 0;
    } else if (icon == s.countryCycle) {
        chooseCountry(index);
    } else if (icon == s.typeCycle) {
        s.type = index;
        // An empty type name in the context stands for "All".
        if (index == 0) s.context.typeName[0] = '\0';
        else if (index <= s.typeCount) main_safeStrncpy(s.context.typeName, s_types[index - 1].name, 72);
    }
    gui_redrawRect(window, &window->outerRect);
}

void create(GuiWindow *window)
{
    s.window = window;
    GuiIcon *cycles[3] = {};
    int n = 0;
    // The cycles are told apart only by their order in the window's icon list: category, type,
    // country. Changing that order in the resource would swap their meaning.
    for (GuiIcon *icon = gui_first<GuiIcon>(window->icons); icon != nullptr && n < 3; icon = gui_next(icon))
        if (icon->def != nullptr && icon->def->draw == cycle_draw) cycles[n++] = icon;
    s.categoryCycle = cycles[0];
    s.typeCycle = cycles[1];
    s.countryCycle = cycles[2];
    setText(IDI_POISELECT_TITLE, GET_STRING(IDS_POIENTRY_SCREEN_TITLE));
    setText(IDI_POISELECT_EDITAREA, "");
    GuiIcon *bitmap = GET_ICON(IDI_POISELECT_TYPEBITMAP);
    if (bitmap != nullptr) gui_setIconDrawFunction(window, bitmap, drawTypeIcon, nullptr);

    s.context = PoiSearchContext{};
    s.context.noArea = 1; // the whole country, not an area around a point
    findCategories();
    findCountries();
    s.message = s.foundCategories == 0 ? 1 : s.categoryCount == 0 ? 2 : 0;
    fillCycle(s.categoryCycle, s.categoryCount, categoryText, 0);
    fillCycle(s.countryCycle, s.countryCount, countryText, 0);
    // Set before the first category is chosen, so that the first type search has a country, and so
    // has the saved context if that category is a "near" one.
    if (s.countryCount > 0) main_safeStrncpy(s.context.country, s.countries[0].name, sizeof s.context.country);
    if (s.categoryCount > 0) chooseCategory(0);
    else fillCycle(s.typeCycle, 1, typeText, 0);
    greyAreaFields(window);
    if (s.message > 0) guiex_setTimer(window, 1, kMessageTimer, nullptr);
}

void freeCycles()
{
    // The pointers are cleared afterwards, so code that checks them does not touch the freed
    // items.
    for (GuiIcon *c : {s.categoryCycle, s.typeCycle, s.countryCycle})
        if (c != nullptr && c->data != nullptr) cycle_freeItems(static_cast<CycleData *>(c->data));
    s.categoryCycle = s.typeCycle = s.countryCycle = nullptr;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

void poientry_linesToRecord(DestinationRecord *record, const PoiEntryLines *l)
{
    // ", " only between two parts that both have text.
    auto join = [](char *out, const char *a, const char *b) {
        // "12" and "High St" give "12, High St"; without a house number the line is just "High
        // St", with no leading comma.
        main_safeSprintf(out, DEST_LINE_SIZE, "%s%s%s", a, a[0] != '\0' && b[0] != '\0' ? ", " : "", b);
    };
    std::memset(record->lines, 0, sizeof record->lines);
    record->type = DEST_POI;
    main_safeStrncpy(record->lines[0], l->name, DEST_LINE_SIZE);
    join(record->lines[1], l->houseNumber, l->road);
    join(record->lines[2], l->detail1, l->street);
    join(record->lines[3], l->town, l->region);
    main_safeStrncpy(record->lines[4], l->detail2, DEST_LINE_SIZE);
}

// Fills s.where, s.lines and s.poi for the record and the detail window. The return value speaks
// only of the details: at 0 the position and whatever lines were found are still set.
int poientry_choosePoi(const NamedLocation *where)
{
    s.where = *where;
    s.lines = PoiEntryLines{};
    int have = poidetail_loadDetails(&s.poi, where);
    const auto &line = s.poi.lines;
    PoiEntryLines &l = s.lines;
    // The detail line wins; the POI's plain name is used when that line is empty.
    main_safeStrncpy(l.name, line[PD_NAME][0] != '\0' ? line[PD_NAME] : s.poi.name, sizeof l.name);
    main_safeStrncpy(l.street, line[PD_STREET], sizeof l.street);
    main_safeStrncpy(l.detail1, line[PD_DETAIL1], sizeof l.detail1);
    main_safeStrncpy(l.detail2, line[PD_DETAIL2], sizeof l.detail2);
    main_safeStrncpy(l.town, line[PD_TOWN], sizeof l.town);
    main_safeStrncpy(l.region, line[PD_REGION], sizeof l.region);
    RoadInfo road;
    // A copy, so that s.where keeps the house number it was given.
    NamedLocation at = *where;
    at.houseNumber = -1;
    // If the position cannot be described, road and house number stay empty from the reset above,
    // and the record's second line is blank.
    if (engeo_describePosition(&road, &at)) {
        char name[256];
        road_formatName(name, road.roadName);
        decoded(l.road, sizeof l.road, name);
        main_safeStrncpy(l.houseNumber, road.houseNumber, sizeof l.houseNumber);
    }
    return have;
}

// Uses the lines and position left by poientry_choosePoi, which must have run first.
void poientry_makeDestination(DestinationRecord *record)
{
    *record = DestinationRecord{};
    poientry_linesToRecord(record, &s.lines);
    destination_setLocation(record, &s.where);
}

GuiWindow *poientry_createWindow(int)
{
    // Must come before the window is created: creation runs create, which stores the cycles and
    // lists here, and a later reset would lose them.
    s = State{};
    // The zero from the reset would be a valid row, so "none" has to be set explicitly.
    s.chosenResult = -1;
    GuiWindow *window = guiex_createWindow(IDW_POISELECT, poientryWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    if (s.categoryCycle != nullptr) guiex_setFocus(window, s.categoryCycle);
    return window;
}

int poientry_setArea(PoiSearchContext *context, const PoiResult *place)
{
    // Done first, so a result that cannot be expanded leaves no area rather than the old one.
    clearAreaFields(context);
    PoiAddress address;
    if (!enpigeo_getResultAddress(&address, place)) return 0;
    const char *line = "";
    char *field = nullptr;
    switch (place->kind) {
    case 8:
        line = address.place[4];
        field = context->city;
        break;
    case POI_RESULT_PLACE:
        for (int l = 0; l <= 4 && line[0] == '\0'; l++) line = address.place[l];
        field = context->place;
        break;
    case 10:
        line = address.place[0];
        field = context->level0Place;
        break;
    default: break;
    }
    if (field != nullptr) main_safeStrncpy(field, line, GEO_NAME_SIZE);
    // Else the list's name, less the qualifier after its last comma.
    if (place->kind != POI_RESULT_PLACE || line[0] == '\0') {
        // Kinds 8 and 10 come here too, so they set two fields: the city or level-0 place from the
        // address, and the place from the result's own name. A place result comes here only if its
        // five lines were all empty.
        main_safeStrncpy(context->place, place->name, GEO_NAME_SIZE);
        cutAtLastComma(context->place);
    }
    return 1;
}

PoiEntryView poientry_view()
{
    // The returned pointers lead to these buffers and into the live state, so the next call or a
    // change in the form alters what they show.
    static char category[72], type[72], country[72];
    category[0] = type[0] = country[0] = '\0';
    if (s.categoryCount > 0) categoryText(category, sizeof category, s.category);
    typeText(type, sizeof type, s.type);
    if (s.countryCount > 0) countryText(country, sizeof country, s.country);
    return {s.categoryCount, s.countryCount, s.typeCount + 1, s.category, s.type,    s.country,
            category,        type,           country,         s.area,     s.message, &s.context};
}

int poientryWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: create(window); return 1;
    case WM_GUI_TIMER:
        // The message waits until the form is the modal window.
        if (param1 != kMessageTimer) return 0;
        // Stopped at the first tick, which makes the timer a single shot.
        guiex_killTimer(window, kMessageTimer, nullptr);
        if (s.message > 0) {
            const char *text = GET_STRING(s.message == 1 ? IDS_POIENTRY_NO_DATA : IDS_POIENTRY_NO_CATS);
            GuiWindow *box = msgdlg_show(MSGDLG_INFO, 0, text, nullptr, GET_STRING(IDS_POIENTRY_BUTTON1));
            s.message = -s.message; // shown once
            if (box != nullptr) guiex_doModal(window, box);
        }
        return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_POISELECT_BUTTONBACK_BUTBACKUP) {
            guiex_endModal(window, GUI_IDOK);
            return 1;
        }
        if (param1 == IDI_POISELECT_BUTTONNEXT_BUTNEXTUP) {
            if (s.categoryCount > 0) runKeyboard(POI);
            return 1;
        }
        if (param1 == IDI_POISELECT_EDITAREA) {
            // With a "near" category the area does not count, and without a country there is
            // nothing to search in.
            if (!s.near && s.countryCount > 0) runKeyboard(AREA);
            return 1;
        }
        {
            GuiIcon *icon = GET_ICON(param1);
            // When no icon has the reported id, the focused one is taken; only cycles are acted
            // on.
            if (icon == nullptr) icon = window->focusIcon;
            if (icon != nullptr && icon->def != nullptr && icon->def->draw == cycle_draw) cycleChanged(window, icon);
        }
        return 1;
    case WM_GUI_MODAL:
        if (param1 == IDW_TEXT || param1 == IDW_TEXTLIST || param1 == IDW_POILIST) {
            gui_freezeDisplay(0);
            // Read and cleared before acting, because poiChosen opens another modal window from
            // here.
            Keyboard which = s.keyboard;
            s.keyboard = NONE;
            if (s.chosenResult == -2) guiex_endModal(window, GUI_IDMENU);
            else if (s.chosenResult >= 0 && which == AREA) areaChosen(window, s.chosenResult);
            else if (s.chosenResult >= 0 && which == POI) poiChosen(window, s.chosenResult);
            else gui_redrawRect(window, &window->outerRect);
            return 1;
        }
        if (param1 == IDW_POIDETAIL) {
            detailEnded(window, param2);
            return 1;
        }
        if (param1 == IDW_MESSAGE_WINDOW) {
            // The message appears only when there is no category to choose, so closing it closes
            // the form as well; Menu is passed on.
            guiex_endModal(window, param2 == GUI_IDMENU ? GUI_IDMENU : GUI_IDCANCEL);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_KEY:
        // The options key does the same as the Next button.
        if (param2 == KEY_OPTIONS) {
            if (s.categoryCount > 0) runKeyboard(POI);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            guiex_endModal(window, GUI_IDOK);
            return 1;
        }
        if (param2 == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        return 0;
    case WM_GUI_DESTROY:
        // The form can be closed before the timer has fired.
        guiex_killTimer(window, kMessageTimer, nullptr);
        freeCycles();
        s.window = nullptr;
        return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}

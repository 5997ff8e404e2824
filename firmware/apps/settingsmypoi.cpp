/*
 * Lists user POI types, lets the user switch them on or off, and edits the alert values of one of
 * them. settings_buildMyPoiList joins the types of the loaded maps with the sets read from ini
 * files into s_list; s_marks holds the on/off choice by list position. The My POI page changes
 * marks in memory, and settings_writeMyPoiFiles(1) carries them to the files. The type entry
 * offers the switched-on names and leaves the choice in s_pending; settings_openChosenActivePoi
 * then opens the activation page, which finds its set through s_editName and writes the file on
 * Save.
 */
#include "apps/settingsmypoi.h"

#include "apps/activepoi.h"
#include "apps/guiex.h"
#include "apps/inifile.h"
#include "apps/inirewrite.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "apps/settings.h"
#include "apps/settingsnav.h"
#include "apps/startupservices.h"
#include "apps/textentry.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpigeo.h"
#include "guicore/check.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guicore/slider.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

// One stop of the distance slider. The metres go into the ini file whatever the units; the feet
// serve the imperial conversion and the two texts the label.
struct AlertDistance {
    int32_t metres, feet;
    const char *imperial, *metric;
};
// Rows must stay in ascending order of metres, because settings_alertDistanceIndex takes the first
// row that is large enough. Row 0 also serves as the fallback for an index out of range.
const AlertDistance kDistances[ALERT_DISTANCES] = {
    {0, 0, "0ft", "0m"},         {50, 150, "150ft", "50m"},     {100, 300, "300ft", "100m"},
    {200, 600, "600ft", "200m"}, {500, 1320, "0.25mi", "500m"}, {1000, 2640, "0.5mi", "1km"},
    {2000, 5280, "1mi", "2km"},
};

constexpr uint8_t kUserCategory = 18;
constexpr int kWriterTypes = 16;
// Also the size of the arrays that receive the search results, so no caller may ask for more types
// than this.
constexpr int kPageTypes = 25;
// Kept as text like the values of a set. 200 is row 3 of kDistances, so the distance slider starts
// at position 3.
constexpr const char *kDefaultDistance = "200";
constexpr const char *kDefaultTime = "20";
constexpr int kTimeSliderMax = 60;

// A line of the list: a type from the maps, a set from a file, or both joined by name.
struct Entry {
    char name[ACTIVEPOI_TEXT];
    int set; // index into s_sets, -1 for a type without a file
};

// Filled from the front; the first set with an empty name ends the list, so zeroed memory reads as
// no sets.
MyPoiSet s_sets[ACTIVEPOI_SETS];
Entry s_list[MYPOI_LIST];
int s_count;
// Unknown until the page is first filled, also before any reset has run.
constexpr std::array<uint8_t, MYPOI_LIST> unknownMarks()
{
    std::array<uint8_t, MYPOI_LIST> marks{};
    marks.fill(MYPOI_MARK_UNKNOWN);
    return marks;
}
// Indexed by position in s_list, not by name: 1 is on, 0 is off, and an unknown mark is filled in
// by the next settings_buildMyPoiList.
std::array<uint8_t, MYPOI_LIST> s_marks = unknownMarks();
int s_first; // the My POI page's first entry

// The activation page.
MyPoiSet *s_editing;
// The name without the bracketed suffix. It is the key for finding the set, and the file name when
// the type has no file yet.
char s_editName[72];
// Set by the check boxes and sliders, cleared when the page is filled; without it Save closes the
// page and writes nothing.
int s_changed;
int s_titleRefresh; // a language change since the title was made

const int kBoxes[MYPOI_PER_PAGE] = {
    IDI_SETTINGS_MYPOI_ENABLE_TYPE_1, IDI_SETTINGS_MYPOI_ENABLE_TYPE_2, IDI_SETTINGS_MYPOI_ENABLE_TYPE_3,
    IDI_SETTINGS_MYPOI_ENABLE_TYPE_4, IDI_SETTINGS_MYPOI_ENABLE_TYPE_5, IDI_SETTINGS_MYPOI_ENABLE_TYPE_6,
    IDI_SETTINGS_MYPOI_ENABLE_TYPE_7, IDI_SETTINGS_MYPOI_ENABLE_TYPE_8, IDI_SETTINGS_MYPOI_ENABLE_TYPE_9};

// The marks need their own fill, since zeroing them would read as every type switched off instead
// of not yet known.
void forget()
{
    std::memset(s_sets, 0, sizeof s_sets);
    std::memset(s_list, 0, sizeof s_list);
    s_marks = unknownMarks();
    s_count = s_first = 0;
    s_editing = nullptr;
    s_editName[0] = '\0';
    s_changed = 0;
    s_titleRefresh = 0;
}

void upper(char *text)
{
    // The cast matters: toupper is undefined for negative values other than EOF, which bytes above
    // 127 become where char is signed.
    for (; *text != '\0'; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Exactly "1" counts as on; an empty value or a word such as "yes" is off.
bool isOn(const char *value) { return std::strcmp(value, "1") == 0; }

// The user POI types of the loaded maps, decoded; the search context is put back after.
int searchUserTypes(char names[][ACTIVEPOI_TEXT], int limit)
{
    static PoiSearchContext saved;
    enpigeo_getSearchContext(&saved);
    PoiSearchContext context{};
    context.categoryCode = kUserCategory;
    context.noArea = 1;
    context.prefixMatch = 1;
    enpigeo_setSearchContext(&context);
    // Holds kPageTypes results, so limit must not exceed that; the callers pass 25 or 16.
    static PoiResult results[kPageTypes];
    int found = enpigeo_searchPoiTypes(results, limit, "");
    enpigeo_setSearchContext(&saved);
    // A negative result is treated as no types, so the list can still be built from the files.
    if (found < 0) found = 0;
    for (int i = 0; i < found; ++i) {
        // Names are decoded in a buffer twice the stored size and cut to ACTIVEPOI_TEXT
        // afterwards, so the cut falls on decoded text.
        char decoded[GEO_NAME_SIZE * 2];
        la_decodeText(decoded, results[i].name);
        main_safeStrncpy(names[i], decoded, ACTIVEPOI_TEXT);
    }
    return found;
}

void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

// Does nothing when the icon or its buffer is absent; otherwise the icon's own maxLength bounds
// the copy.
void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && icon->data != nullptr)
        main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

// Gives null when the icon or its data is absent, so callers test the result before using it.
CheckBoxData *box(int id)
{
    GuiIcon *icon = GET_ICON(id);
    return icon != nullptr ? static_cast<CheckBoxData *>(icon->data) : nullptr;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int32_t settings_alertDistanceMetres(int n) { return n >= 0 && n < ALERT_DISTANCES ? kDistances[n].metres : 0; }

void settings_alertDistanceText(int n, char *out, int size)
{
    const AlertDistance &d = kDistances[n >= 0 && n < ALERT_DISTANCES ? n : 0];
    main_safeStrncpy(out, settings_isImperial() ? d.imperial : d.metric, static_cast<uint32_t>(size));
}

// Rounds up to the next stop: 150 gives position 3 (200 m), 200 also gives 3. A value above the
// last row, 2000, falls through to position 0.
int settings_alertDistanceIndex(int32_t metres)
{
    for (int n = 0; n < ALERT_DISTANCES; ++n)
        if (kDistances[n].metres >= metres) return n;
    return 0;
}

// In imperial units the feet of the row are converted with 39/128, about 0.3047 m to the foot, in
// whole numbers: 1320 ft gives 51480 / 128 = 402 m, where the metric column has 500.
int32_t settings_alertDistanceToMetres(int n)
{
    if (n < 0 || n >= ALERT_DISTANCES) return 0;
    return settings_isImperial() ? kDistances[n].feet * 39 / 128 : kDistances[n].metres;
}

// Types from the maps come first, then the sets that no type claimed. With types A and B and files
// b and c, the list is A without a set, B joined to b, and C. Known marks are left alone, so a
// rebuild while the user is choosing keeps the choices.
int settings_buildMyPoiList(int typeLimit)
{
    if (typeLimit > MYPOI_LIST) typeLimit = MYPOI_LIST;
    int sets = 0;
    activePOI_readSets(s_sets);
    while (sets < ACTIVEPOI_SETS && s_sets[sets].name[0] != '\0') ++sets;
    // A set is claimed by one type at most; a second type of the same name is listed without a
    // set.
    bool matched[ACTIVEPOI_SETS] = {};
    static char types[kPageTypes][ACTIVEPOI_TEXT];
    int typeCount = searchUserTypes(types, typeLimit);
    s_count = 0;
    for (int t = 0; t < typeCount && s_count < MYPOI_LIST; ++t) {
        Entry &e = s_list[s_count++];
        main_safeStrncpy(e.name, types[t], sizeof e.name);
        e.set = -1;
        for (int k = 0; k < sets && e.set < 0; ++k)
            if (!matched[k] && main_strcasecmp(s_sets[k].name, types[t]) == 0) {
                matched[k] = true;
                e.set = k;
            }
    }
    // Files whose type is not among the types found still get a line, in capitals, as long as the
    // list has room.
    for (int k = 0; k < sets && s_count < MYPOI_LIST; ++k) {
        if (matched[k]) continue;
        Entry &e = s_list[s_count++];
        main_safeStrncpy(e.name, s_sets[k].name, sizeof e.name);
        upper(e.name);
        e.set = k;
    }
    // The marks of a fresh fill come from the files.
    for (int i = 0; i < s_count; ++i) {
        // A type without a file starts switched on, a type with a file follows its enabled value,
        // and a file without a type starts switched off whatever it says.
        if (s_marks[i] != MYPOI_MARK_UNKNOWN) continue;
        const Entry &e = s_list[i];
        bool fromType = i < typeCount;
        if (e.set < 0) s_marks[i] = 1;
        else if (fromType) s_marks[i] = isOn(s_sets[e.set].values[MYPOI_ENABLED]) ? 1 : 0;
        else s_marks[i] = 0;
    }
    return s_count;
}

int settings_myPoiCount() { return s_count; }
const char *settings_myPoiName(int n) { return n >= 0 && n < s_count ? s_list[n].name : ""; }
// Bounded by the size of the array and not by s_count, so a position past the current entries
// gives whatever mark is stored there.
uint8_t settings_myPoiMark(int n) { return n >= 0 && n < MYPOI_LIST ? s_marks[n] : MYPOI_MARK_UNKNOWN; }
void settings_setMyPoiMark(int n, uint8_t mark)
{
    if (n >= 0 && n < MYPOI_LIST) s_marks[n] = mark;
}

// With 1 it writes the marks to the ini files; with any other value it writes nothing. Either way
// the marks end as unknown, so the next list takes them from the files again.
void settings_writeMyPoiFiles(int write)
{
    if (write == 1) {
        // The rebuild fills marks that are still unknown. Putting the copy back undoes that, so
        // the files get the marks as they stood on entry, and an unknown one is written as "0".
        std::array<uint8_t, MYPOI_LIST> marks = s_marks;
        settings_buildMyPoiList(kWriterTypes);
        s_marks = marks;
        for (int i = 0; i < s_count; ++i) {
            const Entry &e = s_list[i];
            const char *enabled = s_marks[i] == 1 ? "1" : "0";
            char path[MAX_PATH];
            if (e.set >= 0) {
                // The file keeps the name it was found by, and every key it holds.
                MyPoiSet &set = s_sets[e.set];
                // The new state goes into the set first, because the loop below collects the
                // values to write from there.
                main_safeStrncpy(set.values[MYPOI_ENABLED], enabled, ACTIVEPOI_TEXT);
                main_safeSprintf(path, sizeof path, "%s%s.ini", ACTIVEPOI_FOLDER, set.name);
                static const int kWritten[] = {MYPOI_ENABLED, MYPOI_ACTIVE,        MYPOI_DISTANCE,
                                               MYPOI_TIME,    MYPOI_VISUALWARNING, MYPOI_SOUNDWARNING};
                const char *keys[6], *values[6];
                for (int k = 0; k < 6; ++k) {
                    keys[k] = activePOI_keyName(kWritten[k]);
                    values[k] = set.values[kWritten[k]];
                }
                if (!inirewrite_setValues(path, set.name, keys, values, 6)) os_debugPrintf("cannot write %s\n", path);
            } else {
                // A type without a file gets one named in capitals, holding just the enabled key;
                // the activation page adds the other keys when it saves.
                char name[ACTIVEPOI_TEXT];
                main_safeStrncpy(name, e.name, sizeof name);
                upper(name);
                main_safeSprintf(path, sizeof path, "%s%s.ini", ACTIVEPOI_FOLDER, name);
                const char *keys[1] = {activePOI_keyName(MYPOI_ENABLED)}, *values[1] = {enabled};
                if (!inirewrite_setValues(path, name, keys, values, 1)) os_debugPrintf("cannot write %s\n", path);
            }
        }
        // Reloaded once, after the whole list is written, so the alerts follow the new files.
        activePOI_loadSets();
    }
    s_marks = unknownMarks();
}

// --- My POI page ---

void settings_fillMyPoiPage(GuiWindow *window, int first)
{
    // Box j stands for entry first + j, and the notify handler relies on s_first to turn a box
    // back into an entry. With nine boxes and 20 entries the pages start at 0, 9 and 18, the last
    // showing two boxes and hiding the rest.
    s_first = first;
    for (int j = 0; j < MYPOI_PER_PAGE; ++j) {
        GuiIcon *icon = GET_ICON(kBoxes[j]);
        if (icon == nullptr) continue;
        int n = first + j;
        bool exists = n < s_count;
        if (exists) {
            auto *data = static_cast<CheckBoxData *>(icon->data);
            main_safeStrncpy(data->label, s_list[n].name, icon->def->maxLength);
            data->checked = s_marks[n] == 1 ? 1 : 0;
        }
        gui_showIcon(window, icon, exists);
    }
    // The same condition as in myPoiNext, so the button is visible just when there is a page to go
    // to.
    gui_showIcon(window, GET_ICON(IDI_SETTINGS_MYPOI_NEXT_BUTNEXTUP),
                 first + MYPOI_PER_PAGE < s_count && s_marks[first + MYPOI_PER_PAGE] != MYPOI_MARK_UNKNOWN);
    repaint(window);
}

GuiWindow *settings_createMyPoiWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_SETTINGS_MYPOI, settingsMyPoiWndProc);
    if (window == nullptr) return nullptr;
    // The list must be built before the page is filled, as the fill reads s_list, s_count and
    // s_marks.
    settings_buildMyPoiList(kPageTypes);
    gui_showWindow(window, 1);
    settings_fillMyPoiPage(window, 0);
    // Focus is chosen after the fill, which decides what is visible: with an empty list the first
    // box is hidden and Back takes the focus.
    GuiIcon *first = GET_ICON(kBoxes[0]);
    guiex_setFocus(window, first != nullptr && first->visible ? first : GET_ICON(IDI_SETTINGS_MYPOI_BACK_BUTBACKUP));
    return window;
}

namespace {

void myPoiNext(GuiWindow *window)
{
    int next = s_first + MYPOI_PER_PAGE;
    // Tested here as well as for the button, because the options key gets here even while the
    // button is hidden.
    if (next >= s_count || s_marks[next] == MYPOI_MARK_UNKNOWN) return;
    settings_fillMyPoiPage(window, next);
    guiex_setFocus(window, GET_ICON(kBoxes[0]));
}

// Leaves from the first page and otherwise goes one page back. s_first moves in whole pages, so it
// cannot drop below 0, and the earlier page is full, so its last box can take the focus.
void myPoiBack(GuiWindow *window)
{
    if (s_first == 0) {
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    settings_fillMyPoiPage(window, s_first - MYPOI_PER_PAGE);
    guiex_setFocus(window, GET_ICON(kBoxes[MYPOI_PER_PAGE - 1]));
}

void myPoiSave(GuiWindow *window)
{
    // Read before saving, so the decision rests on what the check boxes left: a changed box sets
    // this preference to 0, and that asks for a map reload.
    int reload = prefs_getBool(PREF_USER_MYPOI) == 0;
    // Saving also forgets the remembered values, so the restore in WM_GUI_DESTROY has nothing left
    // to undo.
    settings_savePreferences();
    settings_applyDistanceUnits();
    if (reload) {
        GuiWindow *child = mapreload_createWindow();
        if (child != nullptr) {
            // This window stays open under the reload window and closes when WM_GUI_MODAL arrives.
            // If the reload window cannot be made, it closes at once below.
            guiex_doModal(window, child);
            return;
        }
    }
    guiex_endModal(window, GUI_IDMENU);
}

} // namespace

// Returns 1 for a message it handled and 0 for the rest. The options and cancel keys do the same
// as the Next and Back buttons, the menu key leaves from any page, and other keys go to the shared
// navigation.
int settingsMyPoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_NOTIFY:
        if (param1 == IDI_SETTINGS_MYPOI_BACK_BUTBACKUP) myPoiBack(window);
        else if (param1 == IDI_SETTINGS_MYPOI_NEXT_BUTNEXTUP) myPoiNext(window);
        else if (param1 == IDI_SETTINGS_MYPOI_SAVE) myPoiSave(window);
        else
            for (int j = 0; j < MYPOI_PER_PAGE; ++j)
                if (param1 == kBoxes[j] && s_first + j < s_count) {
                    CheckBoxData *data = box(param1);
                    s_marks[s_first + j] = data != nullptr && data->checked ? 1 : 0;
                    // Must come before the preference is changed, since it stores the current
                    // value. Only the first change counts, so ticking several boxes still restores
                    // the value from before the first.
                    settings_rememberBeforeChange(PREF_USER_MYPOI);
                    prefs_setBool(PREF_USER_MYPOI, 0);
                }
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_OPTIONS) myPoiNext(window);
        else if (param2 == KEY_CANCEL) myPoiBack(window);
        else if (param2 == KEY_MENU) guiex_endModal(window, GUI_IDMENU);
        else return settings_navKey(window, IDW_SETTINGS_MYPOI, param2);
        return 1;
    case WM_GUI_MODAL: // the map reload after a save
        guiex_endModal(window, GUI_IDMENU);
        return 1;
    case WM_GUI_DESTROY:
        // Drops the marks and puts back unsaved preferences, which is how leaving without Save
        // undoes the page. The files are untouched.
        settings_writeMyPoiFiles(0);
        settings_restoreRemembered();
        return 1;
    case WM_GUI_CREATE:
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}

// --- type entry and activation page ---

namespace {

// The Active box's own text, so that the list reads in the unit's language.
const char *activeSuffix() { return GET_STRING(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS); }

// The items of the entry: switched-on entries whose names begin with the typed text.
int s_items[MYPOI_LIST];
// The items are positions in s_list, so they hold only until the list is rebuilt;
// settings_poiTypeGenFunc does both together.
int s_itemCount;
// Static because entryDone reads the selected index from it after settings_openPoiTypeEntry has
// handed it over.
TextEntry s_entry;
char s_typed[ACTIVEPOI_TEXT];

// An active set gets its name followed by a space and the bracketed suffix.
// settings_createActivePoiWindow cuts at that same space and bracket, so the two formats must
// change together.
void itemText(int n, char *out, int size)
{
    const Entry &e = s_list[n];
    bool active = e.set >= 0 && isOn(s_sets[e.set].values[MYPOI_ACTIVE]);
    if (active) main_safeSprintf(out, static_cast<uint32_t>(size), "%s [%s]", e.name, activeSuffix());
    else main_safeStrncpy(out, e.name, static_cast<uint32_t>(size));
}

char s_pending[ACTIVEPOI_TEXT]; // the item chosen, opened once the keyboard is gone

void entryDone(int result)
{
    int index = s_entry.selectedIndex;
    // Cleared first, so a cancelled entry or an index out of range leaves nothing to open.
    s_pending[0] = '\0';
    if (result != GUI_IDOK || index < 0 || index >= s_itemCount) return;
    itemText(s_items[index], s_pending, sizeof s_pending);
}

} // namespace

// Rebuilds the list and keeps the switched-on entries that begin with the text, ignoring case:
// "ca" finds "CAMERAS". A null or empty text keeps all switched-on entries.
int settings_poiTypeGenFunc(const char *text)
{
    settings_buildMyPoiList(kPageTypes);
    auto typed = static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0);
    s_itemCount = 0;
    for (int i = 0; i < s_count; ++i) {
        if (s_marks[i] != 1) continue;
        if (typed > 0 && main_strncasecmp(s_list[i].name, text, typed) != 0) continue;
        s_items[s_itemCount++] = i;
    }
    return s_itemCount;
}

int settings_poiTypeGetFunc(char *out, int size, int n)
{
    if (n < 0 || n >= s_itemCount) return 0;
    // A null buffer only asks whether item n exists.
    if (out == nullptr) return 1;
    char item[ACTIVEPOI_TEXT];
    itemText(s_items[n], item, sizeof item);
    // Cuts the shown text at its last comma, and with it any suffix behind it. entryDone builds
    // its text again without this cut, so the look-up still gets the full name.
    if (char *comma = std::strrchr(item, ',')) *comma = '\0';
    upper(item);
    main_safeStrncpy(out, item, static_cast<uint32_t>(size));
    return 1;
}

// Starts with no typed text and ties the three callbacks together: one collects the matches, one
// gives their text, one stores the choice. The page opens only when settings_openChosenActivePoi
// is called later.
int settings_openPoiTypeEntry(GuiWindow *alertsPage)
{
    s_typed[0] = '\0';
    s_entry = TextEntry{};
    s_entry.parentWindow = alertsPage;
    s_entry.genFunc = settings_poiTypeGenFunc;
    s_entry.getFunc = settings_poiTypeGetFunc;
    s_entry.text = s_typed;
    s_entry.textSize = sizeof s_typed;
    s_entry.doneCallback = entryDone;
    s_entry.countTitle = GET_STRING(IDS_MENU_MESSAGES_ACTIVE_POI_TS);
    s_entry.listTitle = GET_STRING(IDS_MENU_MESSAGES_ACTIVE_POI_PAGE);
    s_entry.noMatchTitle = GET_STRING(IDS_MENU_MESSAGES_ACTIVE_POI);
    return text_doLetterEntry(&s_entry);
}

int settings_openChosenActivePoi(GuiWindow *alertsPage)
{
    if (s_pending[0] == '\0') return 0;
    GuiWindow *window = settings_createActivePoiWindow(s_pending);
    // The window has already copied the name into s_editName, so the choice can be cleared.
    // Clearing before the null test means a failed window is not tried again on the next call.
    s_pending[0] = '\0';
    if (window == nullptr) return 0;
    guiex_doModal(alertsPage, window);
    return 1;
}

namespace {

void showDistance(GuiWindow *window, int position)
{
    char text[16];
    settings_alertDistanceText(position, text, sizeof text);
    setText(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL, text);
    (void)window;
}

void showTime(int seconds)
{
    char text[16];
    main_safeSprintf(text, sizeof text, "%d%s", seconds, GET_STRING(IDS_SETTINGS_SECONDS));
    setText(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOITIME2VAL, text);
}

SliderData *slider(int id)
{
    GuiIcon *icon = GET_ICON(id);
    return icon != nullptr ? static_cast<SliderData *>(icon->data) : nullptr;
}

// Only greys the controls; saveActive writes their values even when the type is not active.
void greyDependants(GuiWindow *window, bool active)
{
    gui_setIconDisabled(window, GET_ICON(IDI_SETTINGS_ACTIVEPOI_VISUAL), !active);
    gui_setIconDisabled(window, GET_ICON(IDI_SETTINGS_ACTIVEPOI_AUDIO), !active);
    gui_setIconDisabled(window, GET_ICON(IDI_ACTIVEPOISLIDER2), !active);
}

// The set's name with the short unit the map shows distances in.
void showTitle()
{
    char distance[16], unit[8], title[96];
    // Called for the unit it returns; the distance text itself is not used.
    int shortUnit = map_formatDistance(distance, 83, sizeof distance, 0);
    map_getDistanceUnitText(unit, shortUnit, sizeof unit);
    main_safeSprintf(title, sizeof title, "%s (%s)", s_editName, unit);
    setText(IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY, title);
    s_titleRefresh = 0;
}

void fillActivePage(GuiWindow *window)
{
    // Looked up again by name at each fill, ignoring case. It stays null for a type without a
    // file, which makes saveActive use s_editName as the file name and the default sound file.
    s_editing = nullptr;
    for (int k = 0; k < ACTIVEPOI_SETS && s_sets[k].name[0] != '\0'; ++k)
        if (main_strcasecmp(s_sets[k].name, s_editName) == 0) s_editing = &s_sets[k];
    MyPoiSet fresh{};
    MyPoiSet *set = s_editing;
    if (set == nullptr) { // a type with no file yet: the defaults
        set = &fresh;
        for (int k = 0; k < MYPOI_KEYS; ++k) main_safeStrncpy(set->values[k], activePOI_default(k), ACTIVEPOI_TEXT);
    }
    // If either value is empty both are replaced: a distance of 500 with no time becomes 200 and
    // 20. For an existing set this changes the copy in memory, and the file only follows on a
    // save.
    if (set->values[MYPOI_DISTANCE][0] == '\0' || set->values[MYPOI_TIME][0] == '\0') {
        main_safeStrncpy(set->values[MYPOI_DISTANCE], kDefaultDistance, ACTIVEPOI_TEXT);
        main_safeStrncpy(set->values[MYPOI_TIME], kDefaultTime, ACTIVEPOI_TEXT);
    }
    showTitle();
    bool active = isOn(set->values[MYPOI_ACTIVE]);
    if (CheckBoxData *b = box(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS)) b->checked = active;
    if (CheckBoxData *b = box(IDI_SETTINGS_ACTIVEPOI_VISUAL)) b->checked = isOn(set->values[MYPOI_VISUALWARNING]);
    if (CheckBoxData *b = box(IDI_SETTINGS_ACTIVEPOI_AUDIO)) b->checked = isOn(set->values[MYPOI_SOUNDWARNING]);
    // The file holds metres and the slider a row number, so a distance between two stops moves up
    // to the next one.
    int position = settings_alertDistanceIndex(inifile_parseNumber(set->values[MYPOI_DISTANCE]));
    if (SliderData *d = slider(IDI_ACTIVEPOISLIDER2)) d->value = static_cast<int16_t>(position);
    showDistance(window, position);
    int32_t seconds = inifile_parseNumber(set->values[MYPOI_TIME]);
    // Kept within 0 to 60 before it reaches the slider and the label, so a file value of 90 shows
    // as 60.
    if (seconds < 0) seconds = 0;
    if (seconds > kTimeSliderMax) seconds = kTimeSliderMax;
    if (SliderData *d = slider(IDI_ACTIVEPOISLIDER3)) d->value = static_cast<int16_t>(seconds);
    showTime(seconds);
    greyDependants(window, active);
    // Cleared last: the values just put into the controls are not changes by the user.
    s_changed = 0;
}

void saveActive(GuiWindow *window)
{
    if (s_changed) {
        char path[MAX_PATH];
        // An existing set keeps its own spelling, so the values go back to the file they came
        // from.
        const char *fileName = s_editing != nullptr ? s_editing->name : s_editName;
        main_safeSprintf(path, sizeof path, "%s%s.ini", ACTIVEPOI_FOLDER, fileName);
        char distance[12], time[12];
        SliderData *d = slider(IDI_ACTIVEPOISLIDER2);
        SliderData *t = slider(IDI_ACTIVEPOISLIDER3);
        // Turns the slider position back into metres, also in imperial units: position 4 is
        // written as 500 though the label says 0.25mi.
        main_safeSprintf(distance, sizeof distance, "%d",
                         static_cast<int>(settings_alertDistanceMetres(d != nullptr ? d->value : 0)));
        main_safeSprintf(time, sizeof time, "%d", t != nullptr ? t->value : 0);
        CheckBoxData *active = box(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS), *visual = box(IDI_SETTINGS_ACTIVEPOI_VISUAL),
                     *audio = box(IDI_SETTINGS_ACTIVEPOI_AUDIO);
        const char *keys[] = {"enabled", "active", "distance", "time", "visualwarning", "soundwarning", "soundfile"};
        // The order must match keys above, item by item. Enabled is written as "1" because the
        // type entry offers only switched-on types.
        const char *values[] = {"1",
                                active != nullptr && active->checked ? "1" : "0",
                                distance,
                                time,
                                visual != nullptr && visual->checked ? "1" : "0",
                                audio != nullptr && audio->checked ? "1" : "0",
                                s_editing != nullptr ? s_editing->values[MYPOI_SOUNDFILE]
                                                     : activePOI_default(MYPOI_SOUNDFILE)};
        if (!inirewrite_setValues(path, fileName, keys, values, 7)) os_debugPrintf("cannot write %s\n", path);
        // After the write the sets are loaded and s_sets is read again, so the type list shows the
        // new active state. A failed write is only logged, and the page closes all the same.
        activePOI_loadSets();
        activePOI_readSets(s_sets);
    }
    guiex_endModal(window, GUI_IDMENU);
}

} // namespace

GuiWindow *settings_createActivePoiWindow(const char *item)
{
    // The name must be in place before the window is shown, because WM_GUI_SHOW fills the page
    // from it.
    main_safeStrncpy(s_editName, item, sizeof s_editName);
    if (char *suffix = std::strstr(s_editName, " [")) *suffix = '\0';
    GuiWindow *window = guiex_createWindow(IDW_SETTINGS_ACTIVEPOI, settingsActivePoiWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    guiex_setFocus(window, GET_ICON(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS));
    return window;
}

const char *settings_activePoiName() { return s_editName; }

// Only raises a flag; the title is made again at the next WM_GUI_UPDATE. If the page is not open
// this does no harm, as filling it makes the title and clears the flag.
void settings_refreshActivePoiTitle() { s_titleRefresh = 1; }

// Edits stay in the controls until saveActive reads them, so the cancel and menu keys and Back can
// close the page with nothing to undo.
int settingsActivePoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW:
        // The page needs s_sets to find its values, and building the list is what reads them, so
        // an empty list is built first.
        if (s_count == 0) settings_buildMyPoiList(kPageTypes);
        fillActivePage(window);
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL) guiex_endModal(window, GUI_IDCANCEL);
        else if (param2 == KEY_MENU) guiex_endModal(window, GUI_IDMENU);
        else return settings_navKey(window, IDW_SETTINGS_ACTIVEPOI, param2);
        return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS) {
            CheckBoxData *b = box(param1);
            // The dependants follow the box at once, and the page is repainted to show it; the
            // other two boxes only note the change.
            greyDependants(window, b != nullptr && b->checked);
            s_changed = 1;
            repaint(window);
        } else if (param1 == IDI_SETTINGS_ACTIVEPOI_AUDIO || param1 == IDI_SETTINGS_ACTIVEPOI_VISUAL) {
            s_changed = 1;
        } else if (param1 == IDI_SETTINGS_ACTIVEPOI_BACK_BUTBACKUP) {
            guiex_endModal(window, GUI_IDCANCEL);
        } else if (param1 == IDI_SETTINGS_ACTIVEPOI_NEXT_BUTNEXTUP) {
            os_debugPrintf("goto next screen\n");
        } else if (param1 == IDI_SETTINGS_ACTIVEPOI_SAVE) {
            saveActive(window);
        }
        return 1;
    case WM_GUI_UPDATE:
        if (s_titleRefresh) {
            showTitle();
            repaint(window);
        }
        return 1;
    case WM_GUI_CREATE:
    case WM_GUI_HIDE:
    case WM_GUI_CANCEL:
    case WM_GUI_DESTROY: return 1;
    default: return 0;
    }
}

// The sliders' own handling, then their labels follow the value.
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    auto *data = static_cast<SliderData *>(icon->data);
    // The slider code changes the value in place, so the old one is kept for comparison. An event
    // that leaves the value alone then neither repaints nor counts as a change to save.
    int16_t before = data != nullptr ? data->value : 0;
    int result = slider_handleEvent(window, icon, key, touchType);
    if (data != nullptr && data->value != before) {
        showDistance(window, data->value);
        s_changed = 1;
        repaint(window);
    }
    return result;
}

// The same steps for the time slider: its value is the number of seconds itself, so it goes to the
// label without a table.
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    auto *data = static_cast<SliderData *>(icon->data);
    int16_t before = data != nullptr ? data->value : 0;
    int result = slider_handleEvent(window, icon, key, touchType);
    if (data != nullptr && data->value != before) {
        showTime(data->value);
        s_changed = 1;
        repaint(window);
    }
    return result;
}

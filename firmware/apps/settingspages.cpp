// The settings tree: every page is a catalogue window run by settingsWndProc. A control writes
// its preference at once (remembering the earlier value); Save commits; leaving a top page
// without Save puts the remembered values back.
#include "apps/settingspages.h"

#include "apps/about.h"
#include "apps/colourscheme.h"
#include "apps/gpssatellite.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/mapformat.h"
#include "apps/map.h"
#include "apps/logwin.h"
#include "apps/main.h"
#include "apps/mapinfo.h"
#include "apps/msgdlg.h"
#include "apps/preferences.h"
#include "apps/settings.h"
#include "apps/settingsmypoi.h"
#include "apps/settingsnav.h"
#include "apps/settingspoi.h"
#include "apps/startupservices.h"
#include "apps/voicescheme.h"
#include "engine/guidance/gpparse.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "guicore/cycle.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guicore/slider.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Preference numbers of the table that only these pages use.
enum : int {
    P_AUTOZOOM = 9,
    P_CONTOURS = 10,
    P_MAPGRID = 11,
    P_MYDESTINATION = 12,
    P_NOENTRYROADS = 13,
    P_ROUTE_TYPE = 15,
    P_AVOIDTOLLS = 16,
    P_WARN_TOLLS = 17,
    P_AVOIDURBAN = 18,
    P_AVOIDFERRY = 20,
    P_WARN_FERRY = 21,
    P_AVOIDUNSEALED = 22,
    P_WARN_UNSEALED = 23,
    P_FREEWAY = 24,
    P_COMPASS = 29,
    P_VOICEINSTRUCTION = 31,
    P_TIMEZONE = 66,
    P_12HOUR = 68,
    P_LOCKLOSTWARNING = 72,
    P_DRIVERWARNING = 78,
    P_RECALCWARNING = 82,
    P_SIM_AUTO = 86,
    P_SIM_REPEAT = 87,
    P_WARNING = 89,
    P_WARNINGSPEED1 = 90,
    P_NEXTTURN = 98,
    P_NEXT4TURNS = 99,
};

// RADIO compares and stores a number, RADIO_TEXT a string. SLIDER_URBAN differs from SLIDER by the
// flag handed to settings_sliderPosition and settings_sliderValue, which must agree in both
// directions.
enum Kind : uint8_t { CHECK, RADIO, RADIO_TEXT, SLIDER, SLIDER_URBAN };

// Ties one control to one preference, so fillBindings can load it and applyBinding can store it
// without code of its own. The window field is read by fillBindings; findBinding goes by the icon
// alone, so an icon id may appear in one row at most.
struct Binding {
    int window;
    int icon;
    Kind kind;
    int pref;
    int32_t value;    // a radio's value
    const char *text; // a text radio's value
};

// Radios of a group share a preference and differ in value: day is 1 and night is 2 of
// PREF_DISPLAY_DAYNIGHT, so storing one unchooses the other. A plain check box, slider or radio
// needs a row here; the cycle lists are filled and stored by separate functions.
const Binding kBindings[] = {
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE, SLIDER, P_ROUTE_TYPE, 0, nullptr},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_FREEWAY, SLIDER, P_FREEWAY, 0, nullptr},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_URBAN, SLIDER_URBAN, P_AVOIDURBAN, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS, CHECK, P_AVOIDTOLLS, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS, CHECK, P_AVOIDUNSEALED, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_FERRY, CHECK, P_AVOIDFERRY, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS_WARNING, CHECK, P_WARN_TOLLS, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS_WARNING, CHECK, P_WARN_UNSEALED, 0, nullptr},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_FERRY_WARNING, CHECK, P_WARN_FERRY, 0, nullptr},
    {IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTES_AUTO_DEMONSTRATE, CHECK, P_SIM_AUTO, 0, nullptr},
    {IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTES_REPEAT, CHECK, P_SIM_REPEAT, 0, nullptr},
    {IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTES_DEMONSTRATOR, CHECK, PREF_SIMULATOR_SHOPDEMO, 0, nullptr},
    {IDW_SETTINGS_LANGUAGE, IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE, CHECK, PREF_GUIDE_VOICEENABLED, 0, nullptr},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_AUTOZOOM, CHECK, P_AUTOZOOM, 0, nullptr},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_NEXT_TURN_SCREEN, CHECK, P_NEXTTURN, 0, nullptr},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_NEXT_5TURNS_SCREEN, CHECK, P_NEXT4TURNS, 0, nullptr},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_RADIO_COLOR_DAY, RADIO, PREF_DISPLAY_DAYNIGHT, 1, nullptr},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_RADIO_COLOR_NIGHT, RADIO, PREF_DISPLAY_DAYNIGHT, 2, nullptr},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_TOPOGRAPHIC, CHECK, P_CONTOURS, 0, nullptr},
    {IDW_SETTINGS_POI, IDI_SETTINGS_POI_SHOW_ICONS, CHECK, PREF_POI_DISPLAY, 0, nullptr},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_MAP_GRID, CHECK, P_MAPGRID, 0, nullptr},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_NO_ENTRY_ROADS, CHECK, P_NOENTRYROADS, 0, nullptr},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_MY_DESTINATIONS, CHECK, P_MYDESTINATION, 0, nullptr},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_DRIVER_PROTECTION, CHECK, P_DRIVERWARNING, 0,
     nullptr},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST, CHECK, P_LOCKLOSTWARNING, 0, nullptr},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_RECALCULATING_ROUTE, CHECK, P_RECALCWARNING, 0,
     nullptr},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_VOICE_INSTRUCTION, CHECK, P_VOICEINSTRUCTION, 0,
     nullptr},
    {IDW_SETTINGS_GENERAL_STARTUP, IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL, CHECK, PREF_USER_TUTORIAL, 0,
     nullptr},
    {IDW_SETTINGS_GENERAL_STARTUP, IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_LANGSELECT, CHECK,
     PREF_GUIDE_LANGUAGESELECTION, 0, nullptr},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DECIMAL, RADIO_TEXT,
     PREF_GPS_LATLONGSTYLE, 0, "D.DDDDD"},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DEG_MIN_SEC, RADIO_TEXT,
     PREF_GPS_LATLONGSTYLE, 0, "DMS.D"},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_12_HOUR, RADIO, P_12HOUR, 1, nullptr},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_24_HOUR, RADIO, P_12HOUR, 0, nullptr},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM, RADIO, PREF_GUIDE_UNITS, 0, nullptr},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES, RADIO, PREF_GUIDE_UNITS, 1,
     nullptr},
};

using Opener = GuiWindow *(*)();
// Declared early because applyBinding calls it ahead of its definition.
void applyScheme();

// What a button opens or does, per page.
enum Action : uint8_t { OPEN, SAVE, BACK, DEFAULTS, SATELLITES, GPSLOG, CLEAR, TUTORIAL, POITYPES };
// The opener is used by OPEN and must be set there, as press calls it without a test. The other
// actions leave it nullptr.
struct Button {
    int icon;
    Action action;
    Opener opener;
};
// Looked up by icon id without regard to the page, so ids must differ across pages.
// settingsWndProc searches kBindings first: an id listed in both tables would act as a preference
// control and its button action would not run.
const Button kButtons[] = {
    {IDI_SETTINGS_ROUTES2_NEXT_BUTNEXTUP, OPEN, settings_createRoutesWindow},
    {IDI_SETTINGS_ROUTES_NEXT_BUTNEXTUP, OPEN, settings_createRoutes1Window},
    {IDI_SETTINGS_DISPLAY0_NEXT_BUTNEXTUP, OPEN, settings_createDisplay1Window},
    {IDI_SETTINGS_MAPS_DISPLAY, OPEN, settings_createDisplay0Window},
    {IDI_SETTINGS_MAPS_INTERNAL_MAPS, OPEN, mapinfo_createIntWindow},
    {IDI_SETTINGS_MAPS_POI, OPEN, settings_createPoiWindow},
    {IDI_SETTINGS_ALERTS_SPEED, OPEN, settings_createAlertSpeedWindow},
    {IDI_SETTINGS_MYDATA_CLEAR_DATA, OPEN, settings_createClearDataWindow},
    {IDI_SETTINGS_MYDATA_MY_POI, OPEN, settings_createMyPoiWindow},
    {IDI_SETTINGS_ALERTS_ACTIVE_POI, POITYPES, nullptr},
    {IDI_SETTINGS_GENERAL_STARTUP_AND_TUTORIAL, OPEN, settings_createStartupWindow},
    {IDI_SETTINGS_GENERAL_MEASUREMENTS, OPEN, settings_createMeasurementWindow},
    {IDI_SETTINGS_GENERAL_GPS_STATUS, SATELLITES, nullptr},
    {IDI_SETTINGS_GENERAL_ABOUT, OPEN, settings_createAboutWindow},
    {IDI_ABOUT_NEXT_BUTNEXTUP, OPEN, settings_createCopyrightWindow},
    {IDI_ABOUT_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_GENERAL_STARTUP_SHOW_TUTORIAL, TUTORIAL, nullptr},
    {IDI_SETTINGS_ROUTES_TRACK_RECORDING, GPSLOG, nullptr},
    {IDI_SETTINGS_ROUTES_SET_DEFAULT, DEFAULTS, nullptr},
    {IDI_SETTINGS_CLEAR_DATA_RECENTS, CLEAR, nullptr},
    {IDI_SETTINGS_CLEAR_DATA_FAV, CLEAR, nullptr},
    {IDI_SETTINGS_CLEAR_DATA_GEOBANS, CLEAR, nullptr},
    {IDI_SETTINGS_CLEAR_DATA_GPS, CLEAR, nullptr},
    {IDI_SETTINGS_ROUTE1_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_ROUTE2_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_ROUTE3_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_LANGUAGE_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_DISPLAY1_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_DISPLAY2_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_LANG_SAFETY_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_STARTUP_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_MEASUREMENTS_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_POI1_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_POI2_SAVE, SAVE, nullptr},
    {IDI_SETTINGS_POI_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_ROUTES2_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_ROUTES_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_ROUTES1_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_LANGUAGE_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_MAPS_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_DISPLAY0_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_DISPLAY1_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_ALERTS_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_ALERT_SPEED_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_MYDATA_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_CLEAR_DATA_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_GENERAL_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_GENERAL_STARTUP_BACK_BUTBACKUP, BACK, nullptr},
    {IDI_SETTINGS_GENERAL_MEASUREMENT_BACK_BUTBACKUP, BACK, nullptr},
};

// KEY_OPTIONS opens the next page of a sequence.
struct NextPage {
    int window;
    Opener opener;
};
// The openers match those of the Next buttons in kButtons, so key and button lead to the same
// page; change both together. On a page without a row here KEY_OPTIONS is used up and does
// nothing.
const NextPage kNext[] = {
    {IDW_SETTINGS_ROUTES2, settings_createRoutesWindow},
    {IDW_SETTINGS_ROUTES, settings_createRoutes1Window},
    {IDW_SETTINGS_DISPLAY0, settings_createDisplay1Window},
    {IDW_ABOUT, settings_createCopyrightWindow},
};

// Pages whose end puts the remembered values back.
const int kUndoingPages[] = {IDW_SETTINGS_ROUTES2,
                             IDW_SETTINGS_DISPLAY0,
                             IDW_SETTINGS_GENERAL_MEASUREMENT,
                             IDW_SETTINGS_GENERAL_STARTUP,
                             IDW_SETTINGS_ALERT_SPEED,
                             IDW_SETTINGS_LANGUAGE,
                             IDW_SETTINGS_POI};

constexpr int kCurrentTimeTimer = 8765;
// Item 0 is "off" and items 1 to 40 are the speeds 5 to 200 in steps of 5, which makes 41.
constexpr int kSpeedItems = 41;

// Shared by the pages, since they run through one window procedure. A cycle pointer is set when
// its page is created and goes back to nullptr in pageEnded, so a non-null pointer means that the
// page is open and owns a filled item list.
struct State {
    int clearAction;      // the Clear Data button that asked
    int reloadPending;    // the page waits for the map reload after a save
    GuiIcon *zoneCycle;   // measurement page
    GuiIcon *speedCycle;  // safety page
    GuiIcon *voiceCycle;  // language page
    GuiIcon *schemeCycle; // display page
};
State s;
// Drops the pointers and flags without freeing cycle items; freeing belongs to pageEnded.
void forget() { s = State{}; }

// Returns nullptr for an icon that is not a button, which lets the notify handling go on to the
// cycle lists.
const Button *findButton(int icon)
{
    for (const Button &b : kButtons)
        if (b.icon == icon) return &b;
    return nullptr;
}

const Binding *findBinding(int icon)
{
    for (const Binding &b : kBindings)
        if (b.icon == icon) return &b;
    return nullptr;
}

bool contains(const int *list, int count, int id)
{
    for (int i = 0; i < count; ++i)
        if (list[i] == id) return true;
    return false;
}

void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

// Finds a cycle list that has no id to ask for, by the draw function in its definition. The first
// match wins, so a page that relies on this can hold one such list; a second would stay unfilled.
GuiIcon *findIconByDraw(GuiWindow *window, IconDrawFunction draw)
{
    for (GuiIcon *icon = gui_first<GuiIcon>(window->icons); icon != nullptr; icon = gui_next(icon))
        if (icon->def != nullptr && icon->def->draw == draw) return icon;
    return nullptr;
}

// The earlier value has to be remembered before the write. The other way round, the new value
// would be remembered and leaving without Save would restore nothing.
void setPrefInt(int pref, int32_t value)
{
    settings_rememberBeforeChange(pref);
    prefs_setInt(pref, value);
}

// The text comparison is exact, including case: a stored style that equals neither "D.DDDDD" nor
// "DMS.D" leaves both radios of that pair empty.
bool radioChosen(const Binding &b)
{
    if (b.kind == RADIO_TEXT) return std::strcmp(prefs_getString(b.pref), b.text) == 0;
    return prefs_getInt(b.pref) == b.value;
}

// Radios of these pages stand alone: the preference says which one is chosen.
void drawRadio(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    // The choice is looked up at each paint and not kept in the icon. A changed preference
    // therefore shows on both radios after a repaint, with no state to keep in step. The icon's
    // data holds just the label text.
    const Binding *b = findBinding(resource_getIconId(icon));
    bool chosen = b != nullptr && radioChosen(*b);
    const GraphBitmap *box = resource_findBitmap(chosen ? "radio1Trans" : "radio0Trans");
    check_drawLabelled(window, icon, rect, static_cast<const char *>(icon->data), box, 14, 14, false, chosen);
}

int handleRadio(GuiWindow *, GuiIcon *, int key, int touchType)
{
    // Reacts to Enter (13) and to the release of a touch, not to its start. The preference is not
    // touched here: the notify result leads to WM_GUI_NOTIFY, where applyBinding writes it.
    if (key != 13 && touchType != TS_TOUCH_UP) return 0;
    return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
}

// Copies preferences into the controls of one page, with no write back. It runs when a page is
// created and again after the route defaults are set, to move the sliders. Rows whose control is
// not on the window are passed over.
void fillBindings(GuiWindow *window, int windowId)
{
    for (const Binding &b : kBindings) {
        if (b.window != windowId) continue;
        GuiIcon *icon = GET_ICON(b.icon);
        if (icon == nullptr) continue;
        if (b.kind == CHECK) {
            auto *data = static_cast<CheckBoxData *>(icon->data);
            if (data != nullptr) data->checked = static_cast<uint8_t>(prefs_getBool(b.pref));
        } else if (b.kind == SLIDER || b.kind == SLIDER_URBAN) {
            auto *data = static_cast<SliderData *>(icon->data);
            // The slider holds a position and not the preference itself; settings_sliderValue
            // makes the way back in applyBinding.
            if (data != nullptr)
                data->value =
                    static_cast<int16_t>(settings_sliderPosition(prefs_getInt(b.pref), b.kind == SLIDER_URBAN));
        } else {
            // The same data pointer is handed back so that the radio keeps its label while its
            // drawing and input handling are replaced.
            gui_setIconDrawFunction(window, icon, drawRadio, icon->data);
            gui_setIconHandler(window, icon, handleRadio);
        }
    }
}

// The reverse of fillBindings for a single control: takes what the user set, stores it through the
// remembering path and brings the running parts of the program into line. Nothing is committed
// here; that is left to save.
void applyBinding(GuiWindow *window, const Binding &b)
{
    GuiIcon *icon = GET_ICON(b.icon);
    if (icon == nullptr) return;
    switch (b.kind) {
    case CHECK: {
        auto *data = static_cast<CheckBoxData *>(icon->data);
        if (data == nullptr) return;
        setPrefInt(b.pref, data->checked ? 1 : 0);
        // Sound follows the box at once, before Save. pageEnded sets it again from the preference,
        // so an undone change also reaches the sound module.
        if (b.pref == PREF_GUIDE_VOICEENABLED) disound_setEnabled(data->checked);
        // These three boxes change what the map shows, so the map is told straight away. A new box
        // with a visible effect on the map belongs in this condition, and its page's end must
        // apply the restored value as well.
        if (b.pref == P_CONTOURS || b.pref == P_NOENTRYROADS || b.pref == PREF_POI_DISPLAY) map_applyDisplaySettings();
        return;
    }
    case SLIDER:
    case SLIDER_URBAN: {
        auto *data = static_cast<SliderData *>(icon->data);
        if (data != nullptr) setPrefInt(b.pref, settings_sliderValue(data->value, b.kind == SLIDER_URBAN));
        return;
    }
    case RADIO: setPrefInt(b.pref, b.value); break;
    case RADIO_TEXT:
        // setPrefInt handles numbers, so the text radio has to do its own remembering ahead of the
        // write.
        settings_rememberBeforeChange(b.pref);
        prefs_setString(b.pref, b.text);
        break;
    }
    // Both calls come after the switch because the preference must already hold the new value:
    // applyScheme, for one, reads PREF_DISPLAY_DAYNIGHT to pick the day or night colours.
    if (b.pref == PREF_GUIDE_UNITS) settings_applyDistanceUnits();
    if (b.pref == PREF_DISPLAY_DAYNIGHT) applyScheme();
    repaint(window); // the other radio of the pair
}

// Miles are offered only with the English languages.
void showUnits(GuiWindow *window)
{
    // Languages 0 and 1 count as English. Only the visibility of the miles radio and its label
    // changes; the stored unit is left as it is.
    bool english = la_getLanguage() < 2;
    gui_showIcon(window, GET_ICON(IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES), english);
    gui_showIcon(window, GET_ICON(IDI_SETTINGS_GENERAL_MEASUREMENT_LABEL_DIST_UNITS), english);
}

// Item i of the list stands for entry i of settings_timeZones, and cycleChanged relies on that to
// turn an index back into a zone. The items are built afresh for the page and released in
// pageEnded.
void fillZoneCycle(GuiWindow *window)
{
    s.zoneCycle = findIconByDraw(window, cycle_draw);
    if (s.zoneCycle == nullptr) return;
    auto *data = static_cast<CycleData *>(s.zoneCycle->data);
    data->table = nullptr;
    const int16_t *zones = settings_timeZones();
    // Stays 0 when the stored zone is not in the table. The first zone is then shown, but the
    // preference keeps its value until the user moves the list.
    data->index = 0;
    for (int i = 0; i < SETTINGS_TIMEZONES; ++i) {
        char text[24];
        settings_timeZoneText(zones[i], text, sizeof text);
        cycle_addItem(data, text);
        if (zones[i] == prefs_getInt(P_TIMEZONE)) data->index = static_cast<uint8_t>(i);
    }
}

void fillSpeedCycle(GuiWindow *)
{
    s.speedCycle = GET_ICON(IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0);
    if (s.speedCycle == nullptr) return;
    auto *data = static_cast<CycleData *>(s.speedCycle->data);
    data->table = nullptr;
    cycle_addItem(data, GET_STRING(IDS_SETTINGS_SPEED_OFF));
    // Starts at 1 because item 0 is the "off" text: item 1 reads "5", item 12 reads "60" and item
    // 40 reads "200". The numbers are the same in both unit systems; the label beside the list
    // tells which is meant.
    for (int i = 1; i < kSpeedItems; ++i) {
        char text[8];
        main_safeSprintf(text, sizeof text, "%d", i * 5);
        cycle_addItem(data, text);
    }
    // Read once so that the chosen item and the unit label agree. cycleChanged passes the same
    // setting to settings_speedFromItem when it converts an item back.
    int imperial = settings_isImperial();
    data->index =
        static_cast<uint8_t>(settings_speedItem(prefs_getInt(P_WARNING), prefs_getInt(P_WARNINGSPEED1), imperial));
    GuiIcon *unit = GET_ICON(IDI_SETTINGS_ALERT_SPEED_LABEL_SPEED_UNIT);
    // The label text is overwritten in place, so the copy is limited by the length its definition
    // allows.
    if (unit != nullptr && unit->data != nullptr)
        main_safeStrncpy(static_cast<char *>(unit->data), GET_STRING(imperial ? IDS_MAP_UNITS_MPH : IDS_MAP_UNITS_KPH),
                         unit->def->maxLength);
}

// The voices found on the unit, by the names in their headers.
void fillVoiceCycle(GuiWindow *window)
{
    s.voiceCycle = findIconByDraw(window, cycle_draw);
    if (s.voiceCycle == nullptr) return;
    auto *data = static_cast<CycleData *>(s.voiceCycle->data);
    data->table = nullptr;
    // The list keeps the order of the scan, because cycleChanged passes the item index to
    // voicescheme_getFileName. Sorting or skipping items here would select the wrong voice.
    int count = voicescheme_scanForFiles(1);
    for (int i = 0; i < count; ++i) {
        const char *name = voicescheme_getName(i);
        // A voice whose header gives no name is listed by its file name, so it can still be told
        // apart and chosen.
        cycle_addItem(data, name[0] != '\0' ? name : voicescheme_getFileName(i));
    }
    int current = voicescheme_find(prefs_getString(PREF_GUIDE_VOICESCHEME));
    // A negative result means that the stored voice was not found; the first item is shown instead
    // and the preference stays unchanged.
    data->index = static_cast<uint8_t>(current < 0 ? 0 : current);
    // Without voices index 0 names no item, so the list is hidden rather than shown empty.
    if (count == 0) gui_showIcon(window, s.voiceCycle, 0);
}

// The colour schemes of a:\MapCols by their descriptions.
void fillSchemeCycle(GuiWindow *window)
{
    s.schemeCycle = findIconByDraw(window, cycle_draw);
    if (s.schemeCycle == nullptr) return;
    auto *data = static_cast<CycleData *>(s.schemeCycle->data);
    data->table = nullptr;
    int count = colourscheme_scan(COLOURSCHEME_FOLDER);
    // As with the voices, the item index must equal the scan number, since
    // colourscheme_getFileName is later asked with it.
    for (int i = 0; i < count; ++i) cycle_addItem(data, colourscheme_getDescription(i));
    int current = colourscheme_find(prefs_getString(PREF_DISPLAY_MAPSCHEME));
    data->index = static_cast<uint8_t>(current < 0 ? 0 : current);
    if (count == 0) {
        gui_showIcon(window, s.schemeCycle, 0);
        // The heading goes together with the list, or it would stand over an empty space.
        gui_showIcon(window, GET_ICON(IDI_SETTINGS_DISPLAY_TITLE_MAPCOLOURS), 0);
    }
}

void applyScheme()
{
    // The value 2 is the one the night radio stores; any other value loads the day colours. Both
    // preferences must be written before this runs, as it takes no arguments.
    colourscheme_load(prefs_getString(PREF_DISPLAY_MAPSCHEME), prefs_getInt(PREF_DISPLAY_DAYNIGHT) == 2);
}

// Writes the time into the label's own text at each paint, for example "[ 14:30 ]", and then lets
// the draw function of the definition paint it. A plain repaint is thus enough to bring the clock
// up to date.
void drawCurrentTime(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    char time[24], text[32];
    settings_formatCurrentTime(time, sizeof time);
    main_safeSprintf(text, sizeof text, "[ %s ]", time);
    if (icon->data != nullptr) main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
    if (icon->def->draw != nullptr) icon->def->draw(window, icon, rect, clip);
}

// Tells the lists apart by the pointers the fill functions stored, so a list that was not
// registered in the state is ignored. Like the bound controls, each branch remembers the earlier
// value before it writes.
void cycleChanged(GuiWindow *window, GuiIcon *icon)
{
    auto *data = static_cast<CycleData *>(icon->data);
    if (icon == s.zoneCycle) {
        if (data->index < SETTINGS_TIMEZONES) setPrefInt(P_TIMEZONE, settings_timeZones()[data->index]);
        // The current time label depends on the zone just stored, so it has to be drawn again.
        repaint(window);
    } else if (icon == s.voiceCycle) {
        const char *path = voicescheme_getFileName(data->index);
        // An index without a file leaves the preference and the loaded voice alone.
        if (path[0] == '\0') return;
        settings_rememberBeforeChange(PREF_GUIDE_VOICESCHEME);
        prefs_setString(PREF_GUIDE_VOICESCHEME, path);
        voicescheme_load(path, prefs_getBool(PREF_GUIDE_VOICEENABLED));
        settings_applyDistanceUnits();
        tutorial_clearExtraText();
    } else if (icon == s.schemeCycle) {
        const char *path = colourscheme_getFileName(data->index);
        if (path[0] == '\0') return;
        settings_rememberBeforeChange(PREF_DISPLAY_MAPSCHEME);
        prefs_setString(PREF_DISPLAY_MAPSCHEME, path);
        applyScheme();
    } else if (icon == s.speedCycle) {
        // One item becomes two preferences, the warning switch and the speed. settings_speedItem
        // needs both to find the item again, so they are written together.
        int32_t warning, speed;
        settings_speedFromItem(data->index, settings_isImperial(), &warning, &speed);
        setPrefInt(P_WARNING, warning);
        setPrefInt(P_WARNINGSPEED1, speed);
    }
}

void openChild(GuiWindow *window, GuiWindow *child)
{
    // A page that could not be created comes back as nullptr and the current page simply stays.
    // Otherwise the child's result arrives later as WM_GUI_MODAL in settingsWndProc.
    if (child != nullptr) guiex_doModal(window, child);
}

// Commits the changes, then closes the settings tree. The page's end still runs
// settings_restoreRemembered, so the saving calls have to come before guiex_endModal.
void save(GuiWindow *window)
{
    // Read ahead of the saving calls, so that the choice below rests on the value as it was when
    // Save was pressed.
    int myPoi = prefs_getBool(PREF_USER_MYPOI);
    settings_savePoiTypes();
    settings_savePreferences();
    settings_applyDistanceUnits();
    mapspeedometer_reloadSettings();
    mapspeedometer_applySettings();
    if (myPoi == 0) {
        GuiWindow *reload = mapreload_createWindow();
        if (reload != nullptr) {
            // Set before the reload window opens, because its end is recognised by this flag. The
            // page stays open meanwhile, hence the return; the WM_GUI_MODAL case closes it. If no
            // reload window can be made, the page closes directly below.
            s.reloadPending = 1;
            guiex_doModal(window, reload);
            return;
        }
    }
    // The menu result travels upwards: each settings page that gets it from its child ends itself
    // with the same result. Saving on the third route page thus closes all three.
    guiex_endModal(window, GUI_IDMENU);
}

// The default text is the GPS question, so a new CLEAR button needs its own case here as well as
// in clearConfirmed; without one it would ask about the GPS and then do nothing.
const char *clearQuestion(int icon)
{
    switch (icon) {
    case IDI_SETTINGS_CLEAR_DATA_RECENTS: return "Are you sure you wish to delete all recent destinations?";
    case IDI_SETTINGS_CLEAR_DATA_FAV: return "Are you sure you wish to delete all favourites?";
    case IDI_SETTINGS_CLEAR_DATA_GEOBANS: return "Are you sure you wish to delete all Avoid Areas?";
    default: return "Are you sure you wish to reset the GPS?";
    }
}

void clearConfirmed()
{
    // Runs after a yes, when the button that asked is long past, so the stored icon id decides
    // what is deleted.
    switch (s.clearAction) {
    case IDI_SETTINGS_CLEAR_DATA_RECENTS: favorites_clearRecent(); break;
    case IDI_SETTINGS_CLEAR_DATA_FAV:
        favorites_clearFavourites();
        // The home entry is cleared along with the favourites, although the question does not
        // mention it.
        favorites_clearHome();
        break;
    case IDI_SETTINGS_CLEAR_DATA_GEOBANS: geoban_clearAll(); break;
    case IDI_SETTINGS_CLEAR_DATA_GPS: os_resetGPS(); break;
    default: break;
    }
}

// Carries out a button's action. Most actions open a child window and return; what happens after
// the child closes is decided in the WM_GUI_MODAL case, not here.
void press(GuiWindow *window, const Button &b)
{
    switch (b.action) {
    case OPEN: openChild(window, b.opener()); break;
    case SAVE: save(window); break;
    case BACK: guiex_endModal(window, GUI_IDOK); break;
    case SATELLITES: openChild(window, gpssatellite_createWindow()); break;
    case TUTORIAL: openChild(window, tutorial_createWindow()); break;
    // This opens the type entry first. The activation page follows from the WM_GUI_MODAL case once
    // an item has been chosen.
    case POITYPES: settings_openPoiTypeEntry(window); break;
    case GPSLOG: openChild(window, log_openWindow()); break;
    case DEFAULTS:
        // The defaults go through the same remembering writes as a slider move, so they too are
        // undone unless saved. The controls must then be refilled, since writing a preference does
        // not move its slider.
        setPrefInt(P_ROUTE_TYPE, 0);
        setPrefInt(P_FREEWAY, 192);
        setPrefInt(P_AVOIDURBAN, 0);
        fillBindings(window, IDW_SETTINGS_ROUTES2);
        repaint(window);
        break;
    case CLEAR:
        // Stored before the question is shown, since the answer comes back without saying which
        // button asked.
        s.clearAction = b.icon;
        openChild(window, msgdlg_show(MSGDLG_WARNING, 0, clearQuestion(b.icon), GET_STRING(IDS_SETTINGS_USER_YES),
                                      GET_STRING(IDS_SETTINGS_USER_NO)));
        break;
    }
}

// The GPS Logging box shows whether a log is written; the log window decides.
void showLogging()
{
    // The box is set from the preference on opening the page and after the log window ends, so it
    // shows the outcome there and not the press itself.
    GuiIcon *icon = GET_ICON(IDI_SETTINGS_ROUTES_TRACK_RECORDING);
    if (icon != nullptr && icon->data != nullptr)
        static_cast<CheckBoxData *>(icon->data)->checked = static_cast<uint8_t>(prefs_getBool(PREF_GPS_LOGGINGENABLED));
}

// Releases the lists of the page that ends and, for a top page, undoes what was not saved. The
// window id is tested because pages lie on top of each other: when the second display page closes,
// the first is still open beneath it and needs its scheme list.
void pageEnded(int windowId)
{
    if (s.zoneCycle != nullptr && windowId == IDW_SETTINGS_GENERAL_MEASUREMENT) {
        cycle_freeItems(static_cast<CycleData *>(s.zoneCycle->data));
        s.zoneCycle = nullptr;
    }
    if (s.voiceCycle != nullptr && windowId == IDW_SETTINGS_LANGUAGE) {
        cycle_freeItems(static_cast<CycleData *>(s.voiceCycle->data));
        s.voiceCycle = nullptr;
    }
    if (s.schemeCycle != nullptr && windowId == IDW_SETTINGS_DISPLAY0) {
        cycle_freeItems(static_cast<CycleData *>(s.schemeCycle->data));
        s.schemeCycle = nullptr;
    }
    if (s.speedCycle != nullptr && windowId == IDW_SETTINGS_ALERT_SPEED) {
        cycle_freeItems(static_cast<CycleData *>(s.speedCycle->data));
        s.speedCycle = nullptr;
    }
    // Follow-up pages stop here and leave their changes remembered. Going back from the second
    // display page therefore keeps its boxes as set; they are put back when the first display page
    // ends without Save.
    if (!contains(kUndoingPages, sizeof kUndoingPages / sizeof kUndoingPages[0], windowId)) return;
    settings_writeMyPoiFiles(0);
    // Everything below reads preferences, so the restore has to come first. Applied earlier,
    // voice, map and speedometer would keep the abandoned settings.
    settings_restoreRemembered();
    if (windowId == IDW_SETTINGS_LANGUAGE) settings_applyVoiceAndLanguage();
    if (windowId == IDW_SETTINGS_DISPLAY0) map_applyDisplaySettings(); // the scheme and the (2/2) boxes undone
    if (windowId == IDW_SETTINGS_POI) {
        settings_endPoiPages();
        map_applyDisplaySettings(); // an unsaved "Show Icons on Map" undone
    }
    disound_setEnabled(prefs_getBool(PREF_GUIDE_VOICEENABLED));
    mapspeedometer_reloadSettings();
    mapspeedometer_applySettings();
}

// Common way to open a settings page. The given control gets the focus if the window has it; a
// missing one does not keep the page from opening. Returns nullptr when the window cannot be
// created.
GuiWindow *openPage(int windowId, int focus)
{
    GuiWindow *window = guiex_createWindow(windowId, settingsWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    GuiIcon *icon = GET_ICON(focus);
    if (icon != nullptr) guiex_setFocus(window, icon);
    return window;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

// The route pages open in the order Routes2, Routes, Routes1, whatever their names suggest. Only
// this first one is in kUndoingPages, so it undoes for all three.
GuiWindow *settings_createRoutes2Window()
{
    return openPage(IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE);
}
GuiWindow *settings_createRoutesWindow() { return openPage(IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS); }
GuiWindow *settings_createRoutes1Window()
{
    return openPage(IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTES_AUTO_DEMONSTRATE);
}
GuiWindow *settings_createLanguageWindow()
{
    return openPage(IDW_SETTINGS_LANGUAGE, IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE);
}
GuiWindow *settings_createMapsWindow() { return openPage(IDW_SETTINGS_MAPS, IDI_SETTINGS_MAPS_DISPLAY); }
GuiWindow *settings_createDisplay0Window()
{
    return openPage(IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_RADIO_COLOR_DAY);
}
GuiWindow *settings_createDisplay1Window() { return openPage(IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_TOPOGRAPHIC); }
GuiWindow *settings_createAlertsWindow() { return openPage(IDW_SETTINGS_ALERTS, IDI_SETTINGS_ALERTS_ACTIVE_POI); }
GuiWindow *settings_createAlertSpeedWindow()
{
    return openPage(IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0);
}
GuiWindow *settings_createMyDataWindow() { return openPage(IDW_SETTINGS_MYDATA, IDI_SETTINGS_MYDATA_MY_POI); }
GuiWindow *settings_createClearDataWindow()
{
    return openPage(IDW_SETTINGS_CLEAR_DATA, IDI_SETTINGS_CLEAR_DATA_RECENTS);
}
GuiWindow *settings_createGeneralWindow() { return openPage(IDW_SETTINGS_GENERAL, IDI_SETTINGS_GENERAL_ABOUT); }
GuiWindow *settings_createStartupWindow()
{
    return openPage(IDW_SETTINGS_GENERAL_STARTUP, IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL);
}
GuiWindow *settings_createMeasurementWindow()
{
    return openPage(IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DECIMAL);
}

// Gives the time of day for the measurement page, or a text that says why there is none. The zone
// and the 12-hour choice are read at each call, so changes on the page show with the next paint.
void settings_formatCurrentTime(char *out, int size)
{
    auto n = static_cast<uint32_t>(size);
    // Tested before the fix, so a simulated run shows the simulation text even when a time is at
    // hand.
    if (gpparse_getSource() == 1) {
        main_safeStrncpy(out, GET_STRING(IDS_SETTINGS_GPS_SIMULATING), n);
        return;
    }
    int32_t tod = gpparse_getTimeOfDay();
    // The time of day is in milliseconds, and a day has 24 x 3600 x 1000 = 86400000 of them, so 0
    // to 86399999 is accepted. A value of 52200000 becomes 52200 seconds, which is 14:30 before
    // the zone is applied.
    if (!gpparse_isFixValid() || tod < 0 || tod >= 86400000) {
        main_safeStrncpy(out, GET_STRING(IDS_SETTINGS_GPS_NO_GPS), n);
        return;
    }
    map_formatTime(out, tod / 1000, "HH:MM", prefs_getInt(P_TIMEZONE), prefs_getBool(P_12HOUR), size);
}

int settingsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    // One procedure serves the whole tree, so the id selects whatever is special to a page.
    int id = resource_getWindowId(window);
    switch (message) {
    case WM_GUI_CREATE:
        fillBindings(window, id);
        if (id == IDW_SETTINGS_GENERAL_MEASUREMENT) {
            fillZoneCycle(window);
            showUnits(window);
            GuiIcon *label = GET_ICON(IDI_SETTINGS_GENERAL_MEASUREMENT_LABEL_CURRENT_TIME);
            // The label keeps its data, as drawCurrentTime writes the time into that buffer.
            if (label != nullptr) gui_setIconDrawFunction(window, label, drawCurrentTime, label->data);
        }
        if (id == IDW_SETTINGS_ALERT_SPEED) fillSpeedCycle(window);
        if (id == IDW_SETTINGS_ROUTES1) showLogging();
        if (id == IDW_SETTINGS_DISPLAY0) fillSchemeCycle(window);
        if (id == IDW_SETTINGS_LANGUAGE) fillVoiceCycle(window);
        return 1;
    case WM_GUI_SETFOCUS:
        // The timer runs while the page has the focus and stops when it loses it, so the clock is
        // not repainted behind a child page.
        if (id == IDW_SETTINGS_GENERAL_MEASUREMENT) guiex_setTimer(window, 10000, kCurrentTimeTimer, nullptr);
        return 1;
    case WM_GUI_KILLFOCUS:
        if (id == IDW_SETTINGS_GENERAL_MEASUREMENT) guiex_killTimer(window, kCurrentTimeTimer, nullptr);
        return 1;
    case WM_GUI_TIMER:
        if (param1 == kCurrentTimeTimer) repaint(window);
        return 1;
    case WM_GUI_DESTROY:
        // Done for whichever page ends, in case it is destroyed without having lost the focus
        // first.
        guiex_killTimer(window, kCurrentTimeTimer, nullptr);
        pageEnded(id);
        return 1;
    case WM_GUI_NOTIFY: {
        // The order matters: the POI pages may claim a control first, then come bound controls,
        // then buttons, and what is left is tried as a cycle list.
        if (settings_poiNotify(window, id, param1)) return 1;
        if (const Binding *b = findBinding(param1)) {
            applyBinding(window, *b);
            return 1;
        }
        if (const Button *b = findButton(param1)) {
            press(window, *b);
            return 1;
        }
        // An unnamed cycle list cannot be found by the id in the message, so the focused control
        // is taken instead. The draw function test then keeps other controls out of cycleChanged.
        GuiIcon *icon = GET_ICON(param1);
        if (icon == nullptr) icon = window->focusIcon;
        if (icon != nullptr && icon->def != nullptr && icon->def->draw == cycle_draw) cycleChanged(window, icon);
        return 1;
    }
    case WM_GUI_MODAL:
        if (param1 == IDW_TEXT || param1 == IDW_TEXTLIST) {
            gui_freezeDisplay(0);
            // The type entry has ended. If an item was chosen its activation page is now opening;
            // otherwise this page is uncovered and must be painted again.
            if (!settings_openChosenActivePoi(window)) repaint(window);
            return 1;
        }
        if (param1 == IDW_MESSAGE_WINDOW) {
            // The flag shows that the message was a clear question. It is reset below whatever the
            // answer, so a later message cannot repeat the deletion.
            if (param2 == GUI_IDBUTTON1 && s.clearAction != 0) clearConfirmed();
            s.clearAction = 0;
            repaint(window);
            return 1;
        }
        if (param1 == IDW_LOG_WINDOW) {
            showLogging();
            repaint(window);
            return 1;
        }
        // Stands after the text, message and log cases, which end in this page and do not close
        // it. The reload closes the page whatever its own result was, as the settings are already
        // saved by then.
        if (param2 == GUI_IDMENU || (param1 == IDW_MAPRELOAD && s.reloadPending)) {
            s.reloadPending = 0;
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param1 == IDW_SETTINGS_POI2) settings_fillPoiPage(window, id); // the steps switched types
        repaint(window);
        return 1;
    case WM_GUI_KEY:
        // The POI pages and the focus moves see a key before the general keys below. A key they
        // use up does not reach Cancel, Menu or Options.
        if (settings_poiKey(window, id, param2)) return 1;
        if (settings_navKey(window, id, param2)) return 1;
        // Closes this page alone, like the Back button, while KEY_MENU below also closes the
        // settings pages beneath it.
        if (param2 == KEY_CANCEL) {
            guiex_endModal(window, GUI_IDOK);
            return 1;
        }
        if (param2 == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_OPTIONS) {
            for (const NextPage &n : kNext)
                if (n.window == id) openChild(window, n.opener());
            return 1;
        }
        // Zero leaves the key to the toolkit, which passes it to the focused control, such as a
        // slider or a cycle list.
        return 0;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}

// The root window: its callback sees every message first (key gestures, card events, timers,
// temperature watch, power-off), and its procedure drives the start-up window sequence.
#include "apps/map.h"
#include "apps/rootwin.h"

#include "apps/errors.h"
#include "apps/favorites.h"
#include "apps/startupservices.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/logwin.h"
#include "apps/main.h"
#include "apps/menus.h"
#include "apps/msgdlg.h"
#include "apps/inifile.h"
#include "apps/lastpos.h"
#include "apps/preferences.h"
#include "apps/splashwin.h"
#include "engine/general/gebytes.h"
#include "engine/graphics/grmain.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"
#include "platform/platsound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

constexpr const char *kModel = "RDQ-71";
constexpr int kCardRemoved = KEY_CARD_REMOVED, kCardInserted = KEY_CARD_INSERTED;
constexpr int kReleased = 0x80;
constexpr int kBeepSample = 76; // of the voice file

static struct {
    GuiWindow *rootWindow;
    uint8_t mapReloadPending, powerOffOpen, popupOpen, shopDemoRunning;
    uint8_t temperatureState, startUpState, shopDemoAtStart;
    uint8_t volumeOpen, volumeHeld, brightOpen, zoomHeld, hourglassOpen, mapShown;
    uint8_t driverWarningOpen, promptRepeatAllowed;
    // The key a "Yes" lets through: the map window takes the focus back before the key comes
    // again, which would otherwise set mapShown and ask once more.
    uint8_t driverKeyPasses;
    int savedCardKey;
    GuiWindow *driverWarningWindow;
    // The windows the volume and zoom holds opened (or what stands in for them): their
    // closing releases the hold, whatever their resource.
    GuiWindow *volumeWindow, *brightWindow;
    int driverWarningKey;
    int captureCounter;
} s;

static int rootWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
static int processEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
static int processKey(GuiWindow *window, int a, int32_t param1, int key);
static int processTimer(GuiWindow *window, int id);
static void powerOffSequence(GuiWindow *window);
static void powerOff();
static void keepUnsavedSettings();
static bool isMapWindow(int id);
static bool mapWindowExists();
static bool hasNoParent(const GuiWindow *window);
static void shopDemoPoke();
static void shopDemoStart();
static bool shopDemoRoute(int record, DestinationRecord *destination);
static GuiWindow *boxParent(GuiWindow *fallback);
static void showBox(GuiWindow *parent, GuiWindow *box);

GuiWindow *rootwin_create()
{
    s.promptRepeatAllowed = 1;
    GuiWindow *window = guiex_createRootWindow(IDW_ROOTWINDOW, rootwin_eventHook);
    if (window == nullptr) return nullptr;
    s.rootWindow = window;
    main_safeStrncpy(GET_STRING(IDI_ROOTWINDOW_TITLE), kModel, GET_ICON(IDI_ROOTWINDOW_TITLE)->def->maxLength);
    gui_showWindow(window, 1);
    os_updateDisplay();
    return window;
}

int rootwin_eventHook(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (s.rootWindow == nullptr || window == s.rootWindow) return rootWndProc(window, message, param1, param2);
    return processEvent(window, message, param1, param2);
}

int rootwin_getStartUpState() { return s.startUpState; }
int rootwin_getTemperatureState() { return s.temperatureState; }

void rootwin_reset() { s = {}; }
FW_RESET(rootwin_reset, FWRESET_APPS);

static int rootWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE:
        s.shopDemoAtStart = static_cast<uint8_t>(prefs_getBool(PREF_SIMULATOR_SHOPDEMO));
        s.volumeOpen = s.volumeHeld = s.brightOpen = s.zoomHeld = s.driverWarningOpen = 0;
        os_setExitHook(rootwin_onAppExit);
        break;
    case WM_GUI_SHOW:
        if (window == nullptr) window = s.rootWindow;
        incrementStartUpState(window);
        guiex_setTimer(nullptr, 60000, ROOT_TIMER_TEMPERATURE, processEvent);
        break;
    case WM_GUI_MODAL:
        if (s.startUpState < 6 && !s.powerOffOpen) {
            incrementStartUpState(window);
            break;
        }
        if (s.powerOffOpen) {
            if (param1 == IDW_MESSAGE_WINDOW && param2 == GUI_IDTIMEOUT) powerOff();
            s.powerOffOpen = 0;
        }
        if ((param2 == 0 || param2 == 2 || param2 == 3 || param2 == 13) && !mapWindowExists()) {
            map_init();
            s.mapShown = 1;
            if (param2 != 0) guiex_postEvent(nullptr, WM_GUI_MODAL, 0, param2);
        } else if (param1 == IDW_MAINMENU_ && map_isMapWindowOpen()) {
            // The menu opened over the background ends into the map, which takes the focus.
            guiex_postEvent(map_getState()->currentMapModeWindow, WM_GUI_MODAL, param1, param2);
        }
        break;
    default: break;
    }
    return 1;
}

void incrementStartUpState(GuiWindow *parent)
{
    for (;;) {
        if (msgdlg_isOpen()) return;
        if (s.startUpState >= 6) return;
        os_debugPrintf("rootWin: incrementStartUpState %d. osTime()=%d\n", s.startUpState, static_cast<int>(osTime()));
        s.startUpState++;
        GuiWindow *next = nullptr;
        switch (s.startUpState) {
        case 1:
            gpsTimer_startColdStart();
            next = splash_createWindow();
            break;
        case 2:
            if (prefs_getBool(PREF_GUIDE_LANGUAGESELECTION)) next = languageselect_createWindow();
            break;
        case 3: next = legal_createWindow(); break;
        case 4:
            if (prefs_getBool(PREF_GPS_LOGGINGENABLED)) next = log_openWindow();
            break;
        case 5:
            if (prefs_getBool(PREF_USER_TUTORIAL)) next = tutorial_createWindow();
            break;
        case 6:
            if (map_hasSavedRoute() && destination_mapsAvailable()) {
                map_init();
                s.mapShown = 1;
            } else if (s.shopDemoAtStart) {
                map_init();
                s.mapShown = 1;
                if (prefs_getBool(PREF_SIMULATOR_SHOPDEMO)) map_cancelRoute(0);
            } else {
                GuiWindow *menu = menus_openMainMenu();
                if (menu != nullptr) guiex_doModal(gui_backgroundWindow, menu);
                s.mapShown = 0;
            }
            return;
        default: return;
        }
        if (next != nullptr) {
            guiex_doModal(parent, next);
            return;
        }
    }
}

static int processEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    int a = resource_getWindowId(window);
    switch (message) {
    case WM_GUI_SHOW:
    case WM_GUI_SETFOCUS:
        if (isMapWindow(a)) s.mapShown = 1;
        return 0;
    case WM_GUI_HIDE:
        if (a == IDW_VOLUME || (window != nullptr && window == s.volumeWindow)) {
            s.volumeOpen = s.volumeHeld = 0;
            s.volumeWindow = nullptr;
        }
        if (a == IDW_BRIGHT || (window != nullptr && window == s.brightWindow)) {
            s.brightOpen = s.zoomHeld = 0;
            s.brightWindow = nullptr;
        }
        if (a == IDW_MAP_POPUP) s.popupOpen = 0;
        // A window nobody owns (any more) leaving with no map behind it would leave the screen
        // empty. Not during start-up: its windows come and go while the sequence runs.
        if (s.startUpState >= 6 && hasNoParent(window) && !mapWindowExists()) {
            map_init();
            s.mapShown = 1;
        }
        return 0;
    case WM_GUI_KEY: return processKey(window, a, param1, param2);
    case WM_GUI_UPDATE: map_handleEvent(window, message, param1, param2); return 0;
    case WM_GUI_MODAL:
        if (param1 == IDW_DRIVERWIN && s.driverWarningOpen) {
            s.driverWarningOpen = 0;
            if (param2 == GUI_IDBUTTON1) {
                s.mapShown = 0;
                s.driverKeyPasses = 1;
                guiex_postEvent(s.driverWarningWindow, WM_GUI_KEY, 1, s.driverWarningKey);
            }
        }
        if (s.mapReloadPending && param1 == IDW_MAPRELOAD) {
            s.mapReloadPending = 0;
            guiex_postEvent(window, WM_GUI_KEY, 1, s.savedCardKey);
            // The reload planned the journey again: the driver goes back to the map from the box
            // that said it waited and from the menu.
            GuiWindow *modal = guiex_getModalWindow();
            if (map_getSavedRouteFate() == JOURNEY_ON_MAPS && map_isSavedRouteBox(modal)) {
                GuiWindow *below = guiex_getModalParent(modal);
                guiex_endModal(modal, GUI_IDOK);
                modal = below;
            }
            if (map_getSavedRouteFate() == JOURNEY_ON_MAPS && modal != nullptr &&
                resource_getWindowId(modal) == IDW_MAINMENU_)
                guiex_endModal(modal, GUI_IDOK);
            // The reload ended into a window that does not tell why the journey stopped (the
            // map's pop-up, the volume window): told once such windows have gone.
            guiex_setTimer(nullptr, 250, ROOT_TIMER_JOURNEY_BOX, processEvent);
        }
        if (s.powerOffOpen) {
            if (param1 == IDW_MESSAGE_WINDOW && param2 == GUI_IDTIMEOUT) powerOff();
            s.powerOffOpen = 0;
        }
        return 0;
    case WM_GUI_TIMER: return processTimer(window, param1);
    case WM_GUI_TOUCH_UP: shopDemoPoke(); return 0;
    default: return 0;
    }
}

static int processKey(GuiWindow *window, int a, int32_t param1, int key)
{
    if (a == IDW_MAPNAVIGATION && !s.popupOpen && key == KEY_ENTER) {
        s.popupOpen = 1;
        mappop_openOver(window);
        return 1;
    }
    shopDemoPoke();
    if (key == KEY_MENU && param1 == 0 && !msgdlg_isOpen()) {
        guiex_setTimer(window, 1000, ROOT_TIMER_MENU, nullptr);
        return 1;
    }
    if (key == (KEY_MENU | kReleased)) {
        guiex_killTimer(window, ROOT_TIMER_MENU, nullptr);
        if (s.powerOffOpen) guiex_sendEvent(GET_WINDOW(IDW_MESSAGE_WINDOW), WM_GUI_CANCEL, 0, 0);
        else guiex_sendEvent(window, WM_GUI_KEY, 1, KEY_MENU);
        return 1;
    }
    if (!s.volumeOpen) {
        if (key == (KEY_VOLUME_UP | kReleased) || key == (KEY_VOLUME_DOWN | kReleased)) {
            s.volumeHeld = 0;
            guiex_killTimer(window, ROOT_TIMER_VOLUME, nullptr);
            if (s.promptRepeatAllowed) {
                s.promptRepeatAllowed = 0;
                guiex_setTimer(nullptr, 1000, ROOT_TIMER_PROMPT, processEvent);
                enguide_resetLastPrompt();
                if (enguide_update() == -11) rootwin_playBeep();
            }
            return 1;
        }
        if ((key == KEY_VOLUME_UP || key == KEY_VOLUME_DOWN) && !s.volumeHeld) {
            s.volumeHeld = 1;
            guiex_killTimer(window, ROOT_TIMER_VOLUME, nullptr);
            guiex_setTimer(window, 1000, ROOT_TIMER_VOLUME, nullptr);
            return 1;
        }
    }
    // Before the brightness window's keys: it would take the card event, and the maps with it.
    if ((key == kCardRemoved || key == kCardInserted) && param1 == 0) {
        const char *what = key == kCardRemoved ? "remove" : "insert";
        const char *What = key == kCardRemoved ? "Remove" : "Insert";
        if (s.startUpState <= 1)
            os_debugPrintf(
                "processEvent(WM_GUI_KEY): SD Card %s event during initial map load - IDW_MAPRELOAD not created\n",
                what);
        else if (main_isEngineLoading())
            os_debugPrintf("processEvent(WM_GUI_KEY): %s event during map reload.\n", What);
        else if (GET_WINDOW(IDW_MAPRELOAD) == nullptr) {
            GuiWindow *reload = mapreload_createWindow();
            if (reload != nullptr) guiex_doModal(window, reload);
            mapinfo_invalidateCardMapList();
            s.mapReloadPending = 1;
        } else os_debugPrintf("processEvent(WM_GUI_KEY): %s event while IDW_MAPRELOAD is already open.\n", What);
        s.savedCardKey = key;
        return 0;
    }
    if (s.brightOpen) {
        if (key == KEY_ZOOM_IN) {
            guiex_sendEvent(gui_focusWindow, WM_GUI_KEY, 0, '+');
            return 1;
        }
        if (key == KEY_ZOOM_OUT) {
            guiex_sendEvent(gui_focusWindow, WM_GUI_KEY, 0, '-');
            return 1;
        }
        return 0;
    }
    if (key == (KEY_ZOOM_IN | kReleased) || key == (KEY_ZOOM_OUT | kReleased)) {
        s.zoomHeld = 0;
        guiex_killTimer(window, ROOT_TIMER_ZOOM, nullptr);
        guiex_sendEvent(gui_focusWindow, WM_GUI_KEY, 0, key == (KEY_ZOOM_IN | kReleased) ? '+' : '-');
        return 1;
    }
    if ((key == KEY_ZOOM_IN || key == KEY_ZOOM_OUT) && !s.zoomHeld) {
        s.zoomHeld = 1;
        guiex_killTimer(window, ROOT_TIMER_ZOOM, nullptr);
        guiex_setTimer(window, 1000, ROOT_TIMER_ZOOM, nullptr);
        return 1;
    }
    // Menu on any map and Enter on the browse map ask first whether a passenger operates the unit
    // while moving; "Yes" clears mapShown and sends the key again, which then passes.
    if (key == KEY_MENU || key == KEY_ENTER) {
        bool guarded = key == KEY_MENU ? isMapWindow(a) : a == IDW_MAPBROWSER;
        if (!s.mapShown || !guarded) return 0;
        if (s.driverKeyPasses && param1 == 1 && key == s.driverWarningKey) {
            s.driverKeyPasses = 0;
            return 0;
        }
        return s.driverWarningOpen || rootwin_showDriverWarning(window, key) ? 1 : 0;
    }
    return 0;
}

// 1 for the root window's own timers, which the windows never see.
static int processTimer(GuiWindow *window, int id)
{
    switch (id) {
    case ROOT_TIMER_VOLUME: {
        if (s.volumeOpen) break;
        guiex_killTimer(window, id, nullptr);
        // The parent is taken before the window exists: it takes the focus when it opens, and a
        // window that is its own parent ends into nothing and leaves no one answering keys.
        GuiWindow *parent = boxParent(gui_focusWindow);
        s.volumeWindow = volume_createWindow();
        s.volumeOpen = s.volumeWindow != nullptr; // a refused window holds nothing
        showBox(parent, s.volumeWindow);
        break;
    }
    case ROOT_TIMER_ZOOM: {
        if (s.brightOpen) break;
        guiex_killTimer(window, id, nullptr);
        GuiWindow *parent = boxParent(gui_focusWindow);
        s.brightWindow = bright_createWindow();
        s.brightOpen = s.brightWindow != nullptr;
        showBox(parent, s.brightWindow);
        break;
    }
    case ROOT_TIMER_MENU: powerOffSequence(window); break;
    case ROOT_TIMER_PROMPT:
        guiex_killTimer(nullptr, id, processEvent);
        s.promptRepeatAllowed = 1;
        break;
    case ROOT_TIMER_TEMPERATURE: rootwin_checkTemperature(); break;
    case ROOT_TIMER_HOT_EXIT:
        keepUnsavedSettings();
        main_requestExit(2);
        break;
    case ROOT_TIMER_COLD_EXIT:
        keepUnsavedSettings();
        main_requestExit(3);
        break;
    case ROOT_TIMER_BUSY: guiex_killTimer(nullptr, id, processEvent); break;
    case ROOT_TIMER_JOURNEY_BOX:
        if (s.popupOpen || s.volumeOpen || s.brightOpen || msgdlg_isOpen() || s.mapReloadPending) break;
        guiex_killTimer(nullptr, id, processEvent);
        map_tellSavedRouteFate(boxParent(map_focusOrMapWindow()));
        break;
    case ROOT_TIMER_SHOPDEMO:
    case ROOT_TIMER_SHOPDEMO_RUN:
        if (!prefs_getBool(PREF_SIMULATOR_SHOPDEMO)) guiex_killTimer(nullptr, id, processEvent);
        else if (id == ROOT_TIMER_SHOPDEMO) shopDemoStart();
        else if (!s.shopDemoRunning || !map_isCalculatingRoute()) {
            s.shopDemoRunning = 0;
            guiex_killTimer(nullptr, id, processEvent);
        }
        return 0;
    default: return 0;
    }
    return 1;
}

// Settings changed just before the unit stops may still wait for their delayed saves: a level
// pop-up's two seconds, the map view's five.
static void keepUnsavedSettings()
{
    int levels = volume_keepLevel();
    levels |= bright_keepLevel();
    // A car standing on a junction keeps the road it came by when the unit is on again.
    levels |= lastpos_keep();
    if (!map_flushSettingsSave() && levels) prefs_save();
}

static void powerOff()
{
    keepUnsavedSettings();
    os_setBacklight(0);
    main_requestExit(2);
}

static void powerOffSequence(GuiWindow *window)
{
    if (msgdlg_isOpen() || s.mapReloadPending) return;
    guiex_killTimer(window, ROOT_TIMER_MENU, nullptr);
    GuiWindow *parent = guiex_getModalWindow();
    if (parent == nullptr) parent = gui_backgroundWindow;
    if (parent == nullptr) return;
    inifile_setFileName("a:\\korvex\\captures\\capture.ini");
    if (inifile_open(0)) {
        int32_t enabled = 0;
        if (inifile_readInt("Screen Capture", "Enabled", &enabled) && enabled != 0) {
            char path[MAX_PATH];
            do {
                std::snprintf(path, sizeof path, "a:\\korvex\\captures\\%08d.bmp", s.captureCounter++);
            } while (os_getFileSize(path) != -1);
            rootwin_captureScreen(path);
        }
        inifile_close();
    }
    if (msgdlg_isOpen()) {
        os_debugPrintf("Can't open poweroff window, dialog open\n");
        return;
    }
    s.powerOffOpen = 1;
    showBox(parent, msgdlg_show(MSGDLG_INFO, 3, GET_STRING(IDS_ROOTWINDOW_POWEROFF_WARNING), nullptr,
                                GET_STRING(IDS_ROOTWINDOW_POWEROFF_CANCEL)));
}

static bool isMapWindow(int id)
{
    return id == IDW_MAPNAVIGATION || id == IDW_MAPBROWSER || id == IDW_MAPBIGTURN || id == IDW_MAP5TURNS;
}

static bool mapWindowExists()
{
    return GET_WINDOW(IDW_MAPNAVIGATION) != nullptr || GET_WINDOW(IDW_MAPBROWSER) != nullptr ||
           GET_WINDOW(IDW_MAPBIGTURN) != nullptr || GET_WINDOW(IDW_MAP5TURNS) != nullptr;
}

// Shown without a modal parent, or left without one when the parent was destroyed.
static bool hasNoParent(const GuiWindow *window)
{
    const GuiexWindowEntry *entry = window != nullptr ? guiex_findWindow(window) : nullptr;
    return entry != nullptr && entry->parent == nullptr;
}

static GuiWindow *boxParent(GuiWindow *fallback)
{
    GuiWindow *modal = guiex_getModalWindow();
    return modal != nullptr ? modal : fallback;
}

static void showBox(GuiWindow *parent, GuiWindow *box)
{
    if (box != nullptr && parent != nullptr) guiex_doModal(parent, box);
}

int rootwin_showDriverWarning(GuiWindow *window, int key)
{
    if (!driverwin_shouldShow() || window == nullptr) return 0;
    GuiWindow *popup = GET_WINDOW(IDW_MAP_POPUP);
    if (popup != nullptr && popup == window) {
        guiex_endModal(popup, 1);
        window = map_focusOrMapWindow();
    }
    GuiWindow *driver = driverwin_createWindow();
    if (driver == nullptr || window == nullptr) return 0;
    gui_showWindow(driver, 1);
    guiex_doModal(window, driver);
    s.driverWarningOpen = 1;
    s.driverWarningWindow = window;
    s.driverWarningKey = key;
    return 1;
}

void rootwin_playBeep()
{
    os_clearPcm();
    os_speechAddBuffer(kBeepSample);
    os_playPcm();
}

void rootwin_startShopDemoTimer()
{
    guiex_killTimer(nullptr, ROOT_TIMER_SHOPDEMO, processEvent);
    if (prefs_getBool(PREF_SIMULATOR_SHOPDEMO)) guiex_setTimer(nullptr, 10000, ROOT_TIMER_SHOPDEMO, processEvent);
}

int rootwin_isShopDemoRunning() { return s.shopDemoRunning; }

// A key or touch while the demonstration waits (no route, or one still being calculated) puts
// its start off by the whole period again.
static void shopDemoPoke()
{
    if (prefs_getBool(PREF_SIMULATOR_SHOPDEMO) && !s.shopDemoRunning && (!map_hasRoute() || map_isCalculatingRoute()))
        rootwin_startShopDemoTimer();
}

// The route between favourites 1 (the start) and 2 (the destination), planned by the map.
static void shopDemoStart()
{
    if (map_hasRoute() && !map_isCalculatingRoute()) return;
    // The card is out: the demonstration's journey waits for its maps, to be planned again with them.
    if (map_getSavedRouteFate() == JOURNEY_HELD) {
        rootwin_startShopDemoTimer();
        return;
    }
    if (map_isCalculatingRoute()) map_cancelRoute(0);
    guiex_killTimer(nullptr, ROOT_TIMER_SHOPDEMO, processEvent);
    static DestinationRecord destination;
    static DestinationRecord to;
    // Without its two favourites the demonstration would wait for ever: the unit says what it needs.
    if (!shopDemoRoute(1, &destination) || !shopDemoRoute(2, &to)) {
        GuiWindow *over = map_focusOrMapWindow();
        GuiWindow *box = msgdlg_isOpen() ? nullptr
                                         : msgdlg_show(MSGDLG_INFO, 0, GET_STRING(IDS_MAP_SHOPDEMO_NEEDS_FAVOURITES),
                                                       nullptr, GET_STRING(IDS_MAP_OK));
        if (box != nullptr && over != nullptr) guiex_doModal(over, box);
        return;
    }
    map_startRouteTo(&destination);
    map_setNewDestination(&to);
    // To the map itself: a box holding the focus (the GPS-lost warning after an arrival) would take it.
    guiex_postEvent(map_getState()->currentMapModeWindow, WM_GUI_MODAL, 0, 3);
    s.shopDemoRunning = 1;
    guiex_setTimer(nullptr, 10000, ROOT_TIMER_SHOPDEMO_RUN, processEvent);
}

// The first stop of a favourite record, when the record is read and the stop is in use.
static bool shopDemoRoute(int record, DestinationRecord *destination)
{
    static uint8_t buffer[FAV_RECORD_SIZE];
    if (favorites_read(record, 1, buffer) != 1 || buffer[FAV_STOPS] == 255) return false;
    favorites_makeDestination(destination, buffer + FAV_STOPS);
    return true;
}

int rootwin_showHourglass(int show)
{
    if (show && !s.hourglassOpen) {
        GuiWindow *hourglass = hourglass_createWindow();
        if (hourglass == nullptr || gui_focusWindow == nullptr) return 0;
        guiex_doModal(gui_focusWindow, hourglass);
        s.hourglassOpen = 1;
        return 1;
    }
    if (s.hourglassOpen) {
        guiex_endModal(GET_WINDOW(IDW_HOURGLASS), 1);
        s.hourglassOpen = 0;
    }
    return 0;
}

void rootwin_startBusyBitmapTimer()
{
    guiex_killTimer(nullptr, ROOT_TIMER_BUSY, processEvent);
    guiex_setTimer(nullptr, 3000, ROOT_TIMER_BUSY, processEvent);
}

static void showTemperatureBox(int timeout, int line1, int line2, int line3, const char *button)
{
    if (msgdlg_isOpen()) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s\n%s\n%s", GET_STRING(line1), GET_STRING(line2), GET_STRING(line3));
    showBox(boxParent(gui_focusWindow), msgdlg_show(MSGDLG_WARNING, timeout, text, nullptr, button));
}

void rootwin_checkTemperature()
{
    if (s.temperatureState == 4) {
        os_debugPrintf("In DEVICE_STATE_SHUTDOWN_320 state.\n");
        return;
    }
    int t = os_readTemperatureSensor();
    int user = prefs_getInt(PREF_DISPLAY_BRIGHTNESS);
    if (t > 75) {
        os_debugPrintf("Temperature critical. Unit shutting down unit.\n");
        bright_setBrightness(user);
        os_debugPrintf("Setting brightness to user setting before displaying shutdown message.\n");
        showTemperatureBox(0, IDS_ROOTWINDOW_TEMP_POWEROFF1, IDS_ROOTWINDOW_TEMP_POWEROFF2,
                           IDS_ROOTWINDOW_TEMP_POWEROFF3, nullptr);
        s.temperatureState = 4;
        os_debugPrintf("Going into DEVICE_STATE_SHUTDOWN_320 state.\n");
        guiex_setTimer(nullptr, 3000, ROOT_TIMER_HOT_EXIT, processEvent);
        return;
    }
    if (t <= -5) {
        os_debugPrintf("WYV340 needs to warm up because of low temperature. \n");
        showTemperatureBox(0, IDS_ROOTWINDOW_TEMP_WARMUP1, IDS_ROOTWINDOW_TEMP_POWEROFF2, IDS_ROOTWINDOW_TEMP_POWEROFF3,
                           nullptr);
        s.temperatureState = 4;
        os_debugPrintf("Going into DEVICE_STATE_SHUTDOWN_320 state.\n");
        guiex_setTimer(nullptr, 3000, ROOT_TIMER_COLD_EXIT, processEvent);
        bright_setBrightness(CalculateClosestAppBrightness(80));
        return;
    }
    int level;
    if (t <= 10) {
        level = 100;
    } else if (t <= 60) {
        level = user;
        os_debugPrintf("Normal temperature state.\n");
    } else {
        level = t <= 65 ? 75 : t <= 70 ? 50 : 25;
        if (t > 70 && !msgdlg_isOpen())
            showBox(boxParent(gui_focusWindow), msgdlg_show(MSGDLG_WARNING, 5, GET_STRING(IDS_ROOTWINDOW_TEMP_WARNING1),
                                                            nullptr, GET_STRING(IDS_ROOTWINDOW_TEMP_BUTTON2)));
        if (user < level) {
            os_debugPrintf("User brightness is %d%%. Setting to user brightness.\n", user);
            level = user;
        }
    }
    os_debugPrintf("Temp is %d setting app brightness to: %d.\n", t, level);
    bright_setBrightness(level);
    guiex_setTimer(nullptr, 60000, ROOT_TIMER_TEMPERATURE, processEvent);
}

// The sensor value corrected for the heat of the backlight (PWM 0 to 100). In 64 bits: the
// products overflow 32 bits from a reading of 215 on, and the sensor's not-ready values are huge.
int32_t rootwin_getCompensatedTemperature()
{
    int64_t t = os_readTemperatureSensor();
    int64_t b = std::clamp(os_getBacklight(), 0, 100);
    int64_t c = (t * 10000000 + b * b * 3600 + b * 206000 - 262000000) / (b * 45000 + 6200000);
    return static_cast<int32_t>(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
}

void h_fwritex(uint32_t value, int size, void *file)
{
    FW_ASSERT_MSG(size == 1 || size == 2 || size == 4, "h_fwritex can only write 1, 2, or 4 bytes at a time");
    uint8_t bytes[4];
    gebytes_writeU32(bytes, value); // the first `size` bytes are the value's
    os_fwrite(bytes, size, static_cast<OsFile>(file));
}

void rootwin_captureScreen(const char *path)
{
    OsFile file = os_fopen(path, "wb");
    if (file == nullptr) return;
    int w = 0, h = 0;
    os_getScreenSize(&w, &h);
    int depth = os_getScreenDepth();
    if (depth != 8 && depth != 16) {
        os_debugPrintf("FAILED:rootwin_captureScreen only works for 8 and 16 bit screen depths\n");
        os_fclose(file);
        return;
    }
    uint32_t row = depth == 8 ? (w + 3) / 4 * 4 : (2 * w + 3) / 4 * 4;
    uint32_t offset = depth == 8 ? 1078 : 66;
    h_fwritex('B' | 'M' << 8, 2, file);
    h_fwritex(offset + row * h, 4, file);
    h_fwritex(0, 4, file);
    h_fwritex(offset, 4, file);
    h_fwritex(40, 4, file);
    h_fwritex(w, 4, file);
    h_fwritex(h, 4, file);
    h_fwritex(1, 2, file);
    h_fwritex(depth, 2, file);
    h_fwritex(depth == 8 ? 0 : 3, 4, file);
    h_fwritex(depth == 8 ? row * h : w * h * 2, 4, file);
    h_fwritex(depth == 8 ? 0 : 4144, 4, file);
    h_fwritex(depth == 8 ? 0 : 4144, 4, file);
    h_fwritex(depth == 8 ? 256 : 0, 4, file);
    h_fwritex(depth == 8 ? 256 : 0, 4, file);
    if (depth == 16) {
        h_fwritex(0xF800, 4, file);
        h_fwritex(0x07E0, 4, file);
        h_fwritex(0x001F, 4, file);
    } else {
        for (int i = 0; i < 256; ++i) {
            uint8_t r, g, b;
            graph_indexToRgb(&r, &g, &b, i);
            h_fwritex(b | g << 8 | r << 16, 4, file);
        }
    }
    const uint8_t *pixels = static_cast<const uint8_t *>(os_getFrameBuffer());
    static uint8_t padded[2 * 320 + 4];
    int bytes = w * (depth / 8);
    for (int y = h - 1; y >= 0; --y) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, pixels + y * bytes, static_cast<size_t>(bytes));
        os_fwrite(padded, static_cast<int32_t>(row), file);
    }
    os_fclose(file);
}

// The exit report is already on the storage (the platform writes exitLog.txt before calling
// here); a box that cannot open (one is open, the pools are spent) just leaves the text.
int rootwin_onAppExit(int, const char *message)
{
    GuiWindow *box = msgdlg_show(MSGDLG_ERROR, 0, message, nullptr, "Restart");
    if (box != nullptr && s.rootWindow != nullptr) guiex_doModal(s.rootWindow, box);
    if (gui_backgroundWindow != nullptr) gui_redrawRect(gui_backgroundWindow, &gui_screenRect);
    os_updateDisplay();
    os_dumpDebugLog("exitLog.txt");
    for (;;) {
        int key = os_getKey();
        if (key == KEY_ENTER || key == KEY_USB_CONNECT || key == KEY_USB_DISCONNECT) return key;
    }
}

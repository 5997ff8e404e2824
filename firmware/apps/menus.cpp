// The main, destination, route and setup menus under one window procedure; each menu is modal
// over its opener, and settings pages are kept or thrown away by how their box ends.
#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "apps/menus.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/msgdlg.h"
#include "apps/poientry.h"
#include "apps/preferences.h"
#include "apps/rootwin.h"
#include "apps/settings.h"
#include "apps/startupservices.h"
#include "engine/guidance/gpparse.h"
#include "engine/routing/rtapi.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>

// Unused stack wanted when the main menu opens. 51200 bytes is 50 k; having less only prints a
// warning, and the menu still opens.
constexpr uint32_t kStackMinimum = 51200;
constexpr int kMyHomeShift = 32; // the items below "My Home" move up by its height

// Handed to the next address wizard and cleared straight after, so one setting of the flag reaches
// one wizard at most.
static uint8_t s_mapsReloaded;
// The mode given to the last destination menu created, 0 after a reset. It decides whether "My
// Home" is offered and what the search screens are told.
static uint8_t s_destMenuMode;
// A box the menus opened themselves is open: its ending says nothing about settings.
static uint8_t s_ownBoxOpen;

static void openOver(GuiWindow *parent, GuiWindow *child);
static void handleItem(GuiWindow *window, int item);
static void handleModal(GuiWindow *window, int id, int child, int result);
static bool routeReady();
static void goHome(GuiWindow *window);
static void settingsBoxEnded(GuiWindow *window, int result);
static void openOwnBox(GuiWindow *parent, GuiWindow *box);
static void repaint(GuiWindow *window);

// A main menu that already exists is reused, not created twice. The Route item is set again on
// each call, so it follows map_hasRoute() at the time of opening.
GuiWindow *menus_openMainMenu()
{
    GuiWindow *window = GET_WINDOW(IDW_MAINMENU_);
    if (window == nullptr) window = guiex_createWindow(IDW_MAINMENU_, menusWndProc);
    if (window == nullptr) return nullptr;
    GuiIcon *route = GET_ICON(IDI_MAINMENU_ROUTE);
    FW_ASSERT_MSG(route != nullptr, "GET_ICON (IDI_MAINMENU_ROUTE)");
    gui_setIconDisabled(window, route, !map_hasRoute());
    uint32_t left = os_checkStack(kStackMinimum);
    if (left < kStackMinimum)
        os_debugPrintf("WARNING *** Unused Stack below minimum safe levels == %dk****\n",
                       static_cast<int>(left / 1024));
    return window;
}

GuiWindow *menus_openDestMenu(int mode)
{
    GuiWindow *window = guiex_createWindow(IDW_DESTMENU, menusWndProc);
    if (window == nullptr) return nullptr;
    // Stored only once the window exists, so a failed creation leaves the earlier mode in force.
    s_destMenuMode = static_cast<uint8_t>(mode);
    gui_showIcon(window, GET_ICON(IDI_DESTMENU_POI), 0);
    int title = mode == DESTMENU_FROM_TRIP ? IDS_MENU_MESSAGES_ADD_TO_TRIP_TITLE : IDS_MENU_MESSAGES_GO_TO_TITLE;
    // The title is written over the icon's own string resource, so the copy is bounded by that
    // icon's maxLength and not by the length of the source text.
    main_safeStrncpy(GET_STRING(IDI_DESTMENU_TITLE), GET_STRING(title), GET_ICON(IDI_DESTMENU_TITLE)->def->maxLength);
    return window;
}

GuiWindow *menus_openRouteMenu()
{
    GuiWindow *window = guiex_createWindow(IDW_ROUTEMENU, menusWndProc);
    if (window == nullptr) return nullptr;
    // Legs count from 0: with 3 legs, leg 2 gives 2 + 1 >= 3, so there is no waypoint left to
    // skip. A route of no legs disables the item too.
    bool lastLeg = rtv3api_getCurrentLeg() + 1 >= rtv3api_getLegCount();
    gui_setIconDisabled(window, GET_ICON(IDI_ROUTEMENU_SKIP_WAYPOINT), lastLeg);
    return window;
}

GuiWindow *menus_openSetupMenu()
{
    GuiWindow *window = guiex_createWindow(IDW_SETUPMENU, menusWndProc);
    if (window == nullptr) return nullptr;
    gui_showIcon(window, GET_ICON(IDI_SETUPMENU_NEXT_BUTNEXTUP), 0);
    guiex_setFocus(window, GET_ICON(IDI_SETUPMENU_ROUTES));
    return window;
}

void menus_setMapsReloaded(int flag) { s_mapsReloaded = static_cast<uint8_t>(flag); }

GuiWindow *menus_showNoMapData()
{
    return msgdlg_show(MSGDLG_INFO, 0, GET_STRING(IDS_MENU_MESSAGES_NO_MAP_DATA_AVAILABLE), nullptr,
                       GET_STRING(IDS_MENU_MESSAGES_OK));
}

void menus_reset()
{
    s_mapsReloaded = 0;
    s_destMenuMode = 0;
    s_ownBoxOpen = 0;
}
FW_RESET(menus_reset, FWRESET_APPS);

// The window id is looked up once and tells the four menus apart where they differ. A return of 1
// means the message was dealt with, 0 that it was not.
int menusWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    int id = resource_getWindowId(window);
    switch (message) {
    case WM_GUI_SHOW:
        if (id == IDW_MAINMENU_) {
            GuiIcon *back = GET_ICON(IDI_MAINMENU_BACK);
            FW_ASSERT_MSG(back != nullptr, "GET_ICON(IDI_MAINMENU_BACK)");
            // A main menu directly over the background window has no screen to go back to, so its
            // back icon is hidden. The map item uses the same test to decide whether the map must
            // first be initialised.
            if (guiex_getModalParent(window) == gui_backgroundWindow) gui_showIcon(window, back, 0);
        }
        if (id == IDW_DESTMENU && !GET_ICON(IDI_DESTMENU_MYHOME)->visible)
            guiex_setFocus(window, GET_ICON(IDI_DESTMENU_ADDRESS));
        return 1;
    case WM_GUI_SETFOCUS:
        if (id == IDW_DESTMENU) {
            // "My Home" is worked out on every gain of focus, so a home stored or removed in a
            // child screen shows on return. It is not offered while stops are being added to a
            // trip.
            bool home = s_destMenuMode == DESTMENU_FROM_MAIN && favorites_hasHome();
            gui_showIcon(window, GET_ICON(IDI_DESTMENU_MYHOME), home);
            static const int kBelow[] = {IDI_DESTMENU_ADDRESS, IDI_DESTMENU_FAVOURITES, IDI_DESTMENU_RECENT,
                                         IDI_DESTMENU_NEARESTPOI};
            for (int item : kBelow) {
                GuiIcon *icon = GET_ICON(item);
                // Each item starts again from its defined rectangle before it is shifted. Without
                // this, every further focus message would add another 32 to the offset of the one
                // before.
                icon->rect = icon->def->rect;
                if (!home) gui_offsetRect(&icon->rect, 0, kMyHomeShift);
            }
            gui_setIconDisabled(window, GET_ICON(IDI_DESTMENU_NEARESTPOI), !gpparse_isFixValid());
            repaint(window);
        }
        return 0;
    case WM_GUI_KEY:
        if (param2 == KEY_MENU && id != IDW_MAINMENU_) {
            // The display is frozen before the chain of menus starts to close, so the menus in
            // between are not seen one by one. handleModal() thaws it when the main menu is
            // reached, so the two calls must stay paired.
            gui_freezeDisplay(1);
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_OPTIONS && id == IDW_SETUPMENU) {
            openOver(window, settings_createGeneralWindow());
            return 1;
        }
        // Without maps there is no map screen to fall back to, so the key brings up the message
        // and is used up here.
        if (param2 == KEY_CANCEL && id == IDW_MAINMENU_ && !destination_mapsAvailable()) {
            openOwnBox(window, menus_showNoMapData());
            return 1;
        }
        return 0;
    case WM_GUI_CANCEL: guiex_endModal(window, GUI_IDCANCEL); return 1;
    case WM_GUI_NOTIFY: handleItem(window, param1); return 1;
    case WM_GUI_MODAL: handleModal(window, id, param1, param2); return 1;
    default: return 0;
    }
}

static void openOver(GuiWindow *parent, GuiWindow *child)
{
    if (child != nullptr) guiex_doModal(parent, child);
}

// A saved route alone is not enough: until its instructions exist the list, the summary and the
// map view have nothing to work from, and showStillCalculating() appears instead.
static bool routeReady() { return map_hasSavedRoute() && enguide_getInstrCount() != 0; }

// Message boxes raised by the menus must go through here. Their OK is the second button, so they
// end with GUI_IDBUTTON2, which settingsBoxEnded() would otherwise take as an order to keep
// settings. A null box leaves the flag alone, since no ending would come to clear it.
static void openOwnBox(GuiWindow *parent, GuiWindow *box)
{
    if (box == nullptr) return;
    s_ownBoxOpen = 1;
    guiex_doModal(parent, box);
}

static void showStillCalculating(GuiWindow *window)
{
    openOwnBox(window, msgdlg_show(MSGDLG_INFO, 5, GET_STRING(IDS_MENU_MESSAGES_NOROUTE), nullptr,
                                   GET_STRING(IDS_MENU_MESSAGES_OK)));
}

// Acts on the item pressed in any of the four menus. Items either open a child over this menu or
// end it with a result, which handleModal() of the menu below then receives.
static void handleItem(GuiWindow *window, int item)
{
    bool maps = destination_mapsAvailable() != 0;
    switch (item) {
    case IDI_DESTMENU_MYHOME: goHome(window); break;
    case IDI_DESTMENU_ADDRESS:
        favedit_setRecord(-1);
        openOver(window, destWizardUI_open(s_destMenuMode == DESTMENU_FROM_TRIP, s_mapsReloaded));
        // Cleared even when the wizard could not be created.
        s_mapsReloaded = 0;
        break;
    case IDI_DESTMENU_FAVOURITES:
        favedit_setMode(s_destMenuMode);
        openOver(window, favlist_createWindow());
        break;
    case IDI_DESTMENU_RECENT:
        favedit_setRecord(-1);
        openOver(window, recent_createWindow(s_destMenuMode));
        break;
    case IDI_DESTMENU_NEARESTPOI:
        favedit_setRecord(-1);
        openOver(window, nearestpoientry_createWindow(s_destMenuMode == DESTMENU_FROM_TRIP ? 5 : 4));
        break;
    case IDI_DESTMENU_POI:
        favedit_setRecord(-1);
        openOver(window, poientry_createWindow(item));
        break;
    case IDI_MAINMENU_DESTINATION:
        if (maps) openOver(window, menus_openDestMenu(DESTMENU_FROM_MAIN));
        else openOwnBox(window, menus_showNoMapData());
        break;
    case IDI_MAINMENU_MAP:
        if (!maps) {
            openOwnBox(window, menus_showNoMapData());
            break;
        }
        // Over the background window no map has been set up yet, so it is initialised here, before
        // the menu closes. Opened from anywhere else, the menu just closes onto what lies under
        // it. A failed initialisation is fatal.
        if (guiex_getModalParent(window) == gui_backgroundWindow) {
            rootwin_showHourglass(1);
            int ok = map_init();
            rootwin_showHourglass(0);
            if (!ok) {
                os_debugPrintf("Error initialising initial map display.\n");
                os_exitFatal(__FILE__, __LINE__);
            }
            os_debugPrintf("Initial map display initialised.\n");
        }
        guiex_endModal(window, GUI_IDOK);
        break;
    case IDI_MAINMENU_MSROUTE:
        if (maps) openOver(window, multiroute_createWindow());
        else openOwnBox(window, menus_showNoMapData());
        break;
    case IDI_MAINMENU_SETUP: openOver(window, menus_openSetupMenu()); break;
    case IDI_MAINMENU_TUTORIAL: openOver(window, tutorial_createWindow()); break;
    case IDI_MAINMENU_ROUTE: openOver(window, menus_openRouteMenu()); break;
    case IDI_ROUTEMENU_SHOW:
        // Result 11 is passed on by the main menu as well, so both menus close.
        if (routeReady()) guiex_endModal(window, 11);
        else showStillCalculating(window);
        break;
    case IDI_ROUTEMENU_INSTRUCTION_LIST:
        if (routeReady()) openOver(window, instlist_createWindow());
        else showStillCalculating(window);
        break;
    case IDI_ROUTEMENU_SUMMARY:
        if (routeReady()) openOver(window, routesum_openFromMenu());
        else showStillCalculating(window);
        break;
    case IDI_ROUTEMENU_SKIP_WAYPOINT:
        // The menu stays open unless the skip worked; 17 then closes the main menu too.
        if (map_skipWaypoint() == 1) guiex_endModal(window, 17);
        break;
    case IDI_ROUTEMENU_CANCEL_ROUTE:
        // GUI_IDOK is not passed on, so a cancelled route leads back to the main menu, which
        // disables its Route item in handleModal().
        if (map_cancelRoute(0) == 1) guiex_endModal(window, GUI_IDOK);
        break;
    case IDI_SETUPMENU_ROUTES: openOver(window, settings_createRoutes2Window()); break;
    case IDI_SETUPMENU_LANGUAGE: openOver(window, settings_createLanguageWindow()); break;
    case IDI_SETUPMENU_MAPS: openOver(window, settings_createMapsWindow()); break;
    case IDI_SETUPMENU_ALERTS: openOver(window, settings_createAlertsWindow()); break;
    case IDI_SETUPMENU_MYDATA: openOver(window, settings_createMyDataWindow()); break;
    case IDI_SETUPMENU_GENERAL:
    case IDI_SETUPMENU_NEXT_BUTNEXTUP: openOver(window, settings_createGeneralWindow()); break;
    case IDI_MAINMENU_BACK_BUTBACKUP:
    case IDI_DESTMENU_BACK_BUTBACKUP:
    case IDI_ROUTEMENU_BACK_BUTBACKUP:
    case IDI_SETUPMENU_BACK_BUTBACKUP: guiex_endModal(window, GUI_IDOK); break;
    default: break;
    }
}

// Runs in the menu whose child has just ended: `child` is that window's id and `result` the value
// it ended with. The steps are ordered: results that close this menu return early, and what
// follows them is the refresh of a menu that stays open.
static void handleModal(GuiWindow *window, int id, int child, int result)
{
    // 13 is how goHome() reports that a trip was filled. It and an accepted favourite editor close
    // each menu in turn, before any of the redrawing below.
    if (result == 13 || (child == IDW_FAVEDIT && result == GUI_IDOK)) {
        guiex_endModal(window, result);
        return;
    }
    if (id == IDW_MAINMENU_ && child == IDW_ROUTEMENU) {
        GuiIcon *route = GET_ICON(IDI_MAINMENU_ROUTE);
        // Cancelling in the route menu may have removed the route, so the item is set again from
        // the saved route.
        if (map_hasSavedRoute()) {
            gui_setIconDisabled(window, route, 0);
        } else {
            FW_ASSERT_MSG(GET_ICON(IDI_MAINMENU_TUTORIAL) != nullptr, "GET_ICON(IDI_MAINMENU_TUTORIAL)");
            // The focus leaves Route before that item is disabled, so it does not rest on an item
            // that cannot be pressed.
            guiex_setFocus(window, GET_ICON(IDI_MAINMENU_TUTORIAL));
            gui_setIconDisabled(window, route, 1);
            repaint(window);
        }
    }
    if (child == IDW_MESSAGE_WINDOW) {
        repaint(window);
        // Only a box not opened through openOwnBox() is a settings page's question. The flag is
        // cleared on the first ending, ready for the next box.
        if (s_ownBoxOpen) s_ownBoxOpen = 0;
        else settingsBoxEnded(window, result);
    }
    switch (result) {
    // These results are meant for a window further down, so each menu closes and hands the same
    // value on. For example, 3 from goHome() ends the destination menu, then the main menu.
    case 2:
    case 3:
    case 11:
    case 17: guiex_endModal(window, result); return;
    case 4: openOver(window, favedit_editNewFromSelected()); break;
    case GUI_IDMENU:
        // The chain closes up to the main menu, which thaws the display once at the end.
        if (id != IDW_MAINMENU_) {
            guiex_endModal(window, GUI_IDMENU);
            return;
        }
        break;
    case 12:
        // The trip planner is opened from the main menu only; any other menu closes first and lets
        // 12 travel down to it.
        if (id == IDW_MAINMENU_) openOver(window, multiroute_createWindow());
        else guiex_endModal(window, 12);
        return;
    default: break;
    }
    if (id == IDW_DESTMENU) {
        GuiIcon *nearest = GET_ICON(IDI_DESTMENU_NEARESTPOI);
        // The nearest-POI item is disabled while there is no valid fix. If the focus was left on
        // it, it moves to the recent list.
        if (nearest->disabled && window->focusIcon == nearest) guiex_setFocus(window, GET_ICON(IDI_DESTMENU_RECENT));
    }
    if (child == IDW_SETTINGS_LANGUAGE) repaint(window); // its texts may have changed
    // Only the main menu gets this far with GUI_IDMENU, since the others returned above. This is
    // the thaw for the freeze made on KEY_MENU.
    if (result == GUI_IDMENU) {
        gui_freezeDisplay(0);
        repaint(window);
    }
    if (child == IDW_MAPRELOAD && result == GUI_IDOK) {
        GuiWindow *modal = guiex_getModalWindow();
        // After a reload the window now on top, such as the setup menu, is closed as well, but the
        // main menu stays open.
        if (modal != nullptr && resource_getWindowId(modal) != IDW_MAINMENU_) guiex_endModal(modal, GUI_IDOK);
        map_tellSavedRouteFate(window); // a journey that stopped says why
    }
}

// The box a settings page leaves over the menu: its second button keeps the settings, any
// other ending throws them away.
static void settingsBoxEnded(GuiWindow *window, int result)
{
    if (result == GUI_IDBUTTON2) {
        // Read before the save, so the decision to open the map reload rests on the value from
        // before settings_savePreferences() ran.
        int myPoi = prefs_getBool(PREF_USER_MYPOI);
        settings_savePreferences();
        mapspeedometer_reloadSettings();
        mapspeedometer_applySettings();
        if (myPoi == 0) openOver(window, mapreload_createWindow());
        return;
    }
    settings_writeMyPoiFiles(0);
    // The remembered values must be back before the calls below, which put voice, language and
    // speedometer in step with them.
    settings_restoreRemembered();
    settings_applyVoiceAndLanguage();
    mapspeedometer_reloadSettings();
    mapspeedometer_applySettings();
}

// "My Home": a home of one stop is the next destination; a home of several is a trip.
static void goHome(GuiWindow *window)
{
    static uint8_t record[FAV_RECORD_SIZE];
    static DestinationRecord destination;
    // Record 0 is the home. If it cannot be read or its first stop is empty, nothing happens and
    // the menu stays open.
    if (favorites_read(0, 1, record) != 1 || record[FAV_STOPS] == DEST_TYPE_EMPTY) return;
    // A damaged count must not lead past the record's 14 stops.
    int stops = std::clamp(static_cast<int>(os_readU32(record + FAV_STOP_COUNT)), 1, FAV_MAX_STOPS);
    if (stops == 1) {
        favorites_makeDestination(&destination, record + FAV_STOPS);
        map_setNewDestination(&destination);
        guiex_endModal(window, 3);
        return;
    }
    for (int i = 0; i < stops; i++) {
        const uint8_t *stop = record + FAV_STOPS + i * FAV_STOP_SIZE;
        if (stop[0] == DEST_TYPE_EMPTY) continue;
        favorites_makeDestination(&destination, stop);
        // Each call appends to the plan as saved and writes it again, so stops already planned
        // stay in front of those of the home. Once the plan holds 14 stops, further ones are
        // refused.
        multiroute_addStop(window, &destination, -1, -1);
    }
    guiex_endModal(window, 13);
}

static void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

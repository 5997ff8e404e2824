// Stand-ins for the screens and services of later subsystems (see later_standin.h): the
// screens that open windows show a message box that says what will be there.
#include "apps/later_standin.h"

#include "apps/guiex.h"
#include "apps/menus.h"
#include "apps/msgdlg.h"
#include "apps/preferences.h"
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "guicore/slider.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

GuiWindow *later_showStandIn(const char *what) { return msgdlg_show(MSGDLG_INFO, 0, what, nullptr, "OK"); }

// The map screen: its window takes the focus, says what will be there, and Esc or the menu
// key goes back to the main menu, so the unit never sits on a screen no key leaves.
namespace {
GuiWindow *s_mapWindow;

int mapWndProc(GuiWindow *window, int32_t message, int32_t, int32_t key)
{
    if (message == WM_GUI_DESTROY) s_mapWindow = nullptr;
    if (message == WM_GUI_MODAL) guiex_setFocus(window, nullptr); // the box closed
    if (message != WM_GUI_KEY || (key != KEY_CANCEL && key != KEY_MENU)) return 0;
    guiex_destroyWindow(window);
    GuiWindow *menu = menus_openMainMenu();
    if (menu != nullptr) guiex_doModal(gui_backgroundWindow, menu);
    return 1;
}

void forgetMapWindow() { s_mapWindow = nullptr; }
} // namespace
FW_RESET(forgetMapWindow, FWRESET_APPS);

int map_init()
{
    if (s_mapWindow != nullptr) return 1;
    s_mapWindow = guiex_createWindow(IDW_MAPNAVIGATION, mapWndProc);
    if (s_mapWindow == nullptr) return 1; // no map is no reason to stop the unit
    gui_showWindow(s_mapWindow, 1);
    guiex_setFocus(s_mapWindow, nullptr);
    GuiWindow *box = later_showStandIn("The map will be here. Esc goes back to the main menu.");
    if (box != nullptr) guiex_doModal(s_mapWindow, box);
    return 1;
}
int map_hasRoute() { return 0; }
int map_hasSavedRoute() { return 0; }
int map_isCalculatingRoute() { return 0; }
int map_cancelRoute(int) { return 0; }
int map_skipWaypoint() { return 0; }
int map_handleEvent(GuiWindow *, int32_t, int32_t, int32_t) { return 0; }
int driverwin_shouldShow() { return 0; }
void mapinfo_invalidateCardMapList() {}

GuiWindow *hourglass_createWindow() { return nullptr; }
GuiWindow *volume_createWindow() { return later_showStandIn("Volume: the volume bars will be here."); }
GuiWindow *bright_createWindow() { return later_showStandIn("Brightness: the brightness bars will be here."); }
GuiWindow *mapreload_createWindow() { return later_showStandIn("The maps of the new card will be loaded here."); }
// The start-up windows clear their question once answered, as the real screens do, so the
// next start does not ask again.
static GuiWindow *answerAtStart(int preference, const char *what)
{
    prefs_setBool(preference, 0);
    prefs_save();
    return later_showStandIn(what);
}
GuiWindow *languageselect_createWindow()
{
    return answerAtStart(PREF_GUIDE_LANGUAGESELECTION, "Language selection will be here. The unit speaks UK English.");
}
GuiWindow *legal_createWindow() { return later_showStandIn("Legal Agreement: the notice to accept will be here."); }
GuiWindow *tutorial_createWindow()
{
    return answerAtStart(PREF_USER_TUTORIAL,
                         "The tutorial pages will be here. They will not be shown at start-up again.");
}
GuiWindow *multiroute_createWindow() { return later_showStandIn("The trip planner will be here."); }
GuiWindow *instlist_createWindow() { return later_showStandIn("The instruction list will be here."); }
GuiWindow *routesum_openFromMenu() { return later_showStandIn("The route summary will be here."); }
GuiWindow *nearestpoientry_createWindow(int)
{
    return later_showStandIn("The nearest places of interest will be listed here.");
}
GuiWindow *poientry_createWindow(int) { return later_showStandIn("Places of interest will be chosen here."); }
GuiWindow *settings_createRoutes2Window() { return later_showStandIn("Routing settings will be here."); }
GuiWindow *settings_createLanguageWindow() { return later_showStandIn("Language and voice settings will be here."); }
GuiWindow *settings_createMapsWindow() { return later_showStandIn("Map settings will be here."); }
GuiWindow *settings_createAlertsWindow() { return later_showStandIn("Alert settings will be here."); }
GuiWindow *settings_createMyDataWindow() { return later_showStandIn("My Data settings will be here."); }
GuiWindow *settings_createGeneralWindow() { return later_showStandIn("More settings will be here."); }

void geoban_init() {}
void geoban_load() {}
void geoban_syncToRouting() {}
void poientry_loadPoiTypes(int) {}

// The brightness percentage of a backlight PWM value: 10 x i for the first step whose PWM is
// at least pwm, 0 past the brightest.
int CalculateClosestAppBrightness(int pwm)
{
    static const int kPwm[11] = {3, 4, 7, 10, 20, 30, 40, 50, 55, 65, 80};
    for (int i = 0; i < 11; i++)
        if (kPwm[i] >= pwm) return 10 * i;
    return 0;
}

static DestinationRecord s_newDestination, s_viewDestination, s_selectedDestination;
static DestinationRecord s_trip[14];
static int s_tripStops;

const DestinationRecord *later_newDestination() { return &s_newDestination; }
const DestinationRecord *later_viewDestination() { return &s_viewDestination; }
int later_tripStopCount() { return s_tripStops; }

static void forgetRequests()
{
    s_newDestination = DestinationRecord{};
    s_viewDestination = DestinationRecord{};
    s_selectedDestination = DestinationRecord{};
    s_tripStops = 0;
}
FW_RESET(forgetRequests, FWRESET_APPS);

// Degrees with five decimals and the hemisphere letter, until the GPS status screen lands.
int gpsstatus_formatCoordinate(char *buffer, int size, int32_t value, const char *, const char *positive,
                               const char *negative)
{
    int32_t magnitude = value < 0 ? -value : value;
    return std::snprintf(buffer, static_cast<size_t>(size), "%d.%05d%s", static_cast<int>(magnitude / 100000),
                         static_cast<int>(magnitude % 100000), value < 0 ? negative : positive);
}

void map_setNewDestination(const DestinationRecord *destination) { s_newDestination = *destination; }
void map_setViewDestination(const DestinationRecord *destination) { s_viewDestination = *destination; }
void map_setSelectedDestination(const DestinationRecord *destination) { s_selectedDestination = *destination; }
const DestinationRecord *map_getSelectedDestination() { return &s_selectedDestination; }
int multiroute_addStop(GuiWindow *, const DestinationRecord *destination, int, int)
{
    if (s_tripStops >= 14) return 0;
    s_trip[s_tripStops] = *destination;
    return ++s_tripStops;
}
int multiroute_getStopCount() { return s_tripStops; }
const DestinationRecord *multiroute_getStop(int index) { return &s_trip[index < 0 || index >= 14 ? 0 : index]; }
void multiroute_clearFile() { s_tripStops = 0; }
int multiroute_isPlanned() { return s_tripStops > 0; }
void mapspeedometer_reloadSettings() {}
void settings_applyVoiceAndLanguage() {}

int mapbrowserbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return guiex_handleIconEvent(window, icon, key, touchType);
}
int mapnavigationbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return guiex_handleIconEvent(window, icon, key, touchType);
}
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}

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
int destination_mapsAvailable() { return 1; }
int driverwin_shouldShow() { return 0; }

GuiWindow *hourglass_createWindow() { return nullptr; }
GuiWindow *mapreload_createWindow() { return later_showStandIn("The maps of the new card will be loaded here."); }
// The start-up windows clear their question once answered, as the real screens do, so the
// next start does not ask again.
static GuiWindow *answerAtStart(int preference, const char *what)
{
    prefs_setBool(preference, 0);
    prefs_save();
    return later_showStandIn(what);
}
GuiWindow *tutorial_createWindow()
{
    return answerAtStart(PREF_USER_TUTORIAL,
                         "The tutorial pages will be here. They will not be shown at start-up again.");
}
GuiWindow *multiroute_createWindow() { return later_showStandIn("The trip planner will be here."); }
GuiWindow *instlist_createWindow() { return later_showStandIn("The instruction list will be here."); }
GuiWindow *routesum_openFromMenu() { return later_showStandIn("The route summary will be here."); }
GuiWindow *favlist_createWindow() { return later_showStandIn("Your favourites will be listed here."); }
GuiWindow *recent_createWindow(int) { return later_showStandIn("Recent destinations will be listed here."); }
GuiWindow *nearestpoientry_createWindow(int)
{
    return later_showStandIn("The nearest places of interest will be listed here.");
}
GuiWindow *poientry_createWindow(int) { return later_showStandIn("Places of interest will be chosen here."); }
GuiWindow *destWizardUI_open(int, int)
{
    return later_showStandIn("Address entry: country, place, road and house number will be entered here.");
}

void geoban_init() {}
void geoban_load() {}
void geoban_syncToRouting() {}
void poientry_loadPoiTypes(int) {}

static const TextEntry *s_lastTextEntry;

const TextEntry *later_lastTextEntry() { return s_lastTextEntry; }

int text_doLetterEntry(TextEntry *request)
{
    s_lastTextEntry = request;
    if (request->text != nullptr && static_cast<int32_t>(std::strlen(request->text)) + 2 > request->textSize) {
        os_debugPrintf("ERROR: inadequate text buffer size in call to text_doEntry (2 bytes minimum).\n");
        return 0;
    }
    GuiWindow *box = later_showStandIn("The keyboard to enter the text will be here.");
    if (box != nullptr) guiex_doModal(request->parentWindow, box);
    return 1;
}

static DestinationRecord s_newDestination;
static int s_tripStops;

const DestinationRecord *later_newDestination() { return &s_newDestination; }
int later_tripStopCount() { return s_tripStops; }

static void forgetRequests()
{
    s_lastTextEntry = nullptr;
    s_newDestination = DestinationRecord{};
    s_tripStops = 0;
}
FW_RESET(forgetRequests, FWRESET_APPS);

// Reads the favourites file itself, so a unit with a home can be tried before its screens land.
int favorites_read(int first, int count, uint8_t *records)
{
    OsFile file = os_fopen("FavVer4.dat", "rb");
    if (file == nullptr) return 0;
    int got = 0;
    if (os_fseek(file, first * FAV_RECORD_SIZE, 0) == 0)
        got = os_fread(records, count * FAV_RECORD_SIZE, file) / FAV_RECORD_SIZE;
    os_fclose(file);
    return got;
}

int favorites_hasHome()
{
    static uint8_t record[FAV_RECORD_SIZE];
    return favorites_read(0, 1, record) == 1 && record[FAV_STOPS] != DEST_TYPE_EMPTY;
}

void favorites_makeDestination(DestinationRecord *destination, const uint8_t *stop)
{
    *destination = DestinationRecord{};
    destination->type = stop[0];
    std::memcpy(destination->location, stop + 4, NAMED_LOCATION_SIZE);
    std::memcpy(destination->lines[0], stop + 4, sizeof destination->lines[0] - 1);
}

void favedit_setRecord(int) {}
void favedit_setMode(int) {}
GuiWindow *favedit_editNewFromSelected() { return later_showStandIn("A new favourite will be edited here."); }
void map_setNewDestination(const DestinationRecord *destination) { s_newDestination = *destination; }
int multiroute_addStop(GuiWindow *, const DestinationRecord *, int, int) { return ++s_tripStops; }
void mapspeedometer_reloadSettings() {}

void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    gui_drawText(window, icon, rect, clip);
}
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

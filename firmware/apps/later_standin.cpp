// Stand-ins for the screens and services of later subsystems (see later_standin.h). Weak, so
// the real screens replace them at link time.
#include "apps/later_standin.h"

#include "apps/guiex.h"
#include "apps/msgdlg.h"
#include "guicore/guidraw.h"
#include "guicore/slider.h"
#include "platform/platform.h"

#include <cstring>

// Lets the application frame link and run without the real screens. Queries and loaders return
// fixed answers, window openers show a message box through later_showStandIn(), and icon handlers
// pass their events to the general ones. A few functions do real work on a small scale: they read
// the favourites file, check a text buffer or remember what they were given. That remembered state
// is static here and is read back through the later_ functions.
#define WEAK __attribute__((weak))

GuiWindow *later_showStandIn(const char *what)
{
    return msgdlg_show(MSGDLG_INFO, 0, what, nullptr, "OK");
}

// Start-up steps and map checks answer 1 and so let the start go on, while questions about a route
// answer 0, as if none were planned.
WEAK int map_init() { return 1; }
WEAK int map_hasRoute() { return 0; }
WEAK int map_hasSavedRoute() { return 0; }
WEAK int map_isCalculatingRoute() { return 0; }
WEAK int map_cancelRoute(int) { return 0; }
WEAK int map_skipWaypoint() { return 0; }
WEAK int map_handleEvent(GuiWindow *, int32_t, int32_t, int32_t) { return 0; }
WEAK int destination_mapsAvailable() { return 1; }
WEAK int driverwin_shouldShow() { return 0; }
WEAK void mapinfo_invalidateCardMapList() {}

// Opens no message box, unlike the other window functions here, so a caller gets nullptr and has
// to cope with it.
WEAK GuiWindow *hourglass_createWindow() { return nullptr; }
WEAK GuiWindow *volume_createWindow() { return later_showStandIn("Volume: the volume bars will be here."); }
WEAK GuiWindow *bright_createWindow() { return later_showStandIn("Brightness: the brightness bars will be here."); }
WEAK GuiWindow *mapreload_createWindow() { return later_showStandIn("The maps of the new card will be loaded here."); }
WEAK GuiWindow *languageselect_createWindow() { return later_showStandIn("Language selection will be here."); }
WEAK GuiWindow *legal_createWindow() { return later_showStandIn("Legal Agreement: the notice to accept will be here."); }
WEAK GuiWindow *tutorial_createWindow() { return later_showStandIn("The tutorial pages will be here."); }
WEAK GuiWindow *multiroute_createWindow() { return later_showStandIn("The trip planner will be here."); }
WEAK GuiWindow *instlist_createWindow() { return later_showStandIn("The instruction list will be here."); }
WEAK GuiWindow *routesum_openFromMenu() { return later_showStandIn("The route summary will be here."); }
WEAK GuiWindow *favlist_createWindow() { return later_showStandIn("Your favourites will be listed here."); }
// The mode arguments here and below are ignored: each mode gives the same message.
WEAK GuiWindow *recent_createWindow(int) { return later_showStandIn("Recent destinations will be listed here."); }
WEAK GuiWindow *nearestpoientry_createWindow(int) { return later_showStandIn("The nearest places of interest will be listed here."); }
WEAK GuiWindow *poientry_createWindow(int) { return later_showStandIn("Places of interest will be chosen here."); }
WEAK GuiWindow *destWizardUI_open(int, int) { return later_showStandIn("Address entry: country, place, road and house number will be entered here."); }
WEAK GuiWindow *settings_createRoutes2Window() { return later_showStandIn("Routing settings will be here."); }
WEAK GuiWindow *settings_createLanguageWindow() { return later_showStandIn("Language and voice settings will be here."); }
WEAK GuiWindow *settings_createMapsWindow() { return later_showStandIn("Map settings will be here."); }
WEAK GuiWindow *settings_createAlertsWindow() { return later_showStandIn("Alert settings will be here."); }
WEAK GuiWindow *settings_createMyDataWindow() { return later_showStandIn("My Data settings will be here."); }
WEAK GuiWindow *settings_createGeneralWindow() { return later_showStandIn("More settings will be here."); }

WEAK void geoban_init() {}
WEAK void geoban_load() {}
WEAK void geoban_syncToRouting() {}
// The loaders report 1 without reading anything.
WEAK int poifile_loadMaps() { return 1; }
WEAK int arcfile_loadMaps() { return 1; }
WEAK int polyfile_loadMaps() { return 1; }
WEAK void poientry_loadPoiTypes(int) {}

// The index of the smallest brightness step that is at least pwm.
WEAK int CalculateClosestAppBrightness(int pwm)
{
    // Must stay in ascending order, because the search takes the first step that is large enough:
    // 35 gives index 3, the step of 40.
    static const int kSteps[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 10; i++)
        if (kSteps[i] >= pwm) return i;
    // A value above 100 gets the last step.
    return 9;
}

// Holds the caller's pointer, not a copy, so it is of use only while that request exists; nullptr
// until the first one.
static const TextEntry *s_lastTextEntry;

const TextEntry *later_lastTextEntry() { return s_lastTextEntry; }

WEAK int text_doLetterEntry(TextEntry *request)
{
    // Recorded before the size check, so a refused request can be looked at as well.
    s_lastTextEntry = request;
    // Asks for two bytes beyond the text's length: a buffer of 10 takes a text of 8 characters,
    // while 9 are refused. A request without text skips the check.
    if (request->text != nullptr && static_cast<int32_t>(std::strlen(request->text)) + 2 > request->textSize) {
        os_debugPrintf("ERROR: inadequate text buffer size in call to text_doEntry (2 bytes minimum).\n");
        return 0;
    }
    GuiWindow *box = later_showStandIn("The keyboard to enter the text will be here.");
    // Runs the box modally over the request's window. The request's text is not edited, and the
    // result is 1 even when no box could be made.
    if (box != nullptr) guiex_doModal(request->parentWindow, box);
    return 1;
}

static DestinationRecord s_newDestination;
static int s_tripStops;

const DestinationRecord *later_newDestination() { return &s_newDestination; }
int later_tripStopCount() { return s_tripStops; }

// Reads the favourites file itself, so a unit with a home can be tried before its screens land.
WEAK int favorites_read(int first, int count, uint8_t *records)
{
    OsFile file = os_fopen("FavVer4.dat", "rb");
    // A missing file counts as an empty list, not as an error.
    if (file == nullptr) return 0;
    int got = 0;
    // Records have a fixed size, so the index gives the offset directly. The division counts whole
    // records only; a cut-off last one is left out, and a failed seek gives 0.
    if (os_fseek(file, first * FAV_RECORD_SIZE, 0) == 0)
        got = os_fread(records, count * FAV_RECORD_SIZE, file) / FAV_RECORD_SIZE;
    os_fclose(file);
    return got;
}

WEAK int favorites_hasHome()
{
    static uint8_t record[FAV_RECORD_SIZE];
    // The home is record 0, and it is set when its first stop has a type. The count is tested
    // first because the static buffer may still hold a record from an earlier call.
    return favorites_read(0, 1, record) == 1 && record[FAV_STOPS] != DEST_TYPE_EMPTY;
}

WEAK void favorites_makeDestination(DestinationRecord *destination, const uint8_t *stop)
{
    *destination = DestinationRecord{};
    // The stop's first byte is its type and its location starts at byte 4, so the stop must have
    // at least 4 + NAMED_LOCATION_SIZE bytes.
    destination->type = stop[0];
    std::memcpy(destination->location, stop + 4, NAMED_LOCATION_SIZE);
    // The location's leading bytes also serve as the first text line. One byte less than the line
    // holds is copied, so the zero from the clearing above still ends it.
    std::memcpy(destination->lines[0], stop + 4, sizeof destination->lines[0] - 1);
}

WEAK void favedit_setRecord(int) {}
WEAK void favedit_setMode(int) {}
WEAK GuiWindow *favedit_editNewFromSelected() { return later_showStandIn("A new favourite will be edited here."); }
// Copies the whole record, so the caller's may go away afterwards.
WEAK void map_setNewDestination(const DestinationRecord *destination) { s_newDestination = *destination; }
// Only counts the stop and returns the new total, so the first call gives 1.
WEAK int multiroute_addStop(GuiWindow *, const DestinationRecord *, int, int) { return ++s_tripStops; }
WEAK void mapspeedometer_reloadSettings() {}
WEAK void settings_applyVoiceAndLanguage() {}

WEAK void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    gui_drawText(window, icon, rect, clip);
}
WEAK int mapbrowserbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return guiex_handleIconEvent(window, icon, key, touchType);
}
WEAK int mapnavigationbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return guiex_handleIconEvent(window, icon, key, touchType);
}
// Both slider functions, for events and for touches, lead to the same general handler.
WEAK int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}
WEAK int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}

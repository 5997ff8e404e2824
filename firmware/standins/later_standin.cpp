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

int destination_mapsAvailable() { return 1; }
void mapinfo_invalidateCardMapList() {}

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
GuiWindow *settings_createRoutes2Window() { return later_showStandIn("Routing settings will be here."); }
GuiWindow *settings_createLanguageWindow() { return later_showStandIn("Language and voice settings will be here."); }
GuiWindow *settings_createMapsWindow() { return later_showStandIn("Map settings will be here."); }
GuiWindow *settings_createAlertsWindow() { return later_showStandIn("Alert settings will be here."); }
GuiWindow *settings_createMyDataWindow() { return later_showStandIn("My Data settings will be here."); }
GuiWindow *settings_createGeneralWindow() { return later_showStandIn("More settings will be here."); }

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

static void forgetRequests() { s_lastTextEntry = nullptr; }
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
void settings_applyVoiceAndLanguage() {}

void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    gui_drawText(window, icon, rect, clip);
}
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}

// No recent destinations are kept until the destination screens land; a destination is
// described by its location's name.
int favorites_readRecent(int, DestinationRecord *) { return 0; }
void favorites_addRecent(const DestinationRecord *) {}
void destination_formatLines(DestinationRecord *destination)
{
    std::memcpy(destination->lines[0], destination->location, sizeof destination->lines[0] - 1);
    destination->lines[0][sizeof destination->lines[0] - 1] = 0;
    if (destination->lines[0][0] == 0) std::snprintf(destination->lines[0], sizeof destination->lines[0], "Map position");
}
DestWizardUIState DestWizardUI;

// Degrees with five decimals and the hemisphere letter, until the GPS screens land.
void gpsstatus_formatCoordinate(char *text, int size, int32_t value, int isLatitude)
{
    char hemisphere = isLatitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    int32_t a = value < 0 ? -value : value;
    std::snprintf(text, static_cast<size_t>(size), "%c %d.%05d", hemisphere, static_cast<int>(a / 100000),
                  static_cast<int>(a % 100000));
}

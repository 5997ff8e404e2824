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

// Degrees with five decimals and the hemisphere letter, until the GPS status screen lands.
int gpsstatus_formatCoordinate(char *buffer, int size, int32_t value, const char *, const char *positive,
                               const char *negative)
{
    int32_t magnitude = value < 0 ? -value : value;
    return std::snprintf(buffer, static_cast<size_t>(size), "%d.%05d%s", static_cast<int>(magnitude / 100000),
                         static_cast<int>(magnitude % 100000), value < 0 ? negative : positive);
}

void favedit_setRecord(int) {}
void favedit_setMode(int) {}
GuiWindow *favedit_editNewFromSelected() { return later_showStandIn("A new favourite will be edited here."); }
void settings_applyVoiceAndLanguage() {}

int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}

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
GuiWindow *poientry_createWindow(int) { return later_showStandIn("Places of interest will be chosen here."); }



int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    return slider_handleEvent(window, icon, key, touchType);
}

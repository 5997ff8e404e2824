/*
 * Drives the reload as a chain of posted messages: showing the window resets the progress state
 * and posts the first WM_LOAD_STEP, and each step runs, advances the phase, repaints and posts the
 * next. While a step runs, the map loader reports back through a file callback that updates the
 * icons or the area label. Scale and centre saved in the first step are put back in the last, so
 * the steps must run in order. After the fifth step a journey that still lies on the maps is
 * resumed and the modal window ends.
 */
#include "apps/mapreload.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/menus.h"
#include "apps/preferences.h"
#include "apps/splashwin.h"
#include "apps/startupservices.h"
#include "engine/display/display.h"
#include "engine/guidance/maplock.h"
#include "engine/language/disound.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enrfile.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// Both intervals are in osTime() units. An update must come later than the interval: after one at
// 1000, a label at 1250 is dropped and one at 1251 is shown.
constexpr uint32_t kLabelInterval = 250;
constexpr uint32_t kChaserInterval = 300;

const int kIcons[MAPRELOAD_STEPS] = {
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON1_STEP2TRANS, IDI_MAPRELOAD_BACKGROUND_PROGRESSICON2_STEP2TRANS,
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON3_STEP2TRANS, IDI_MAPRELOAD_BACKGROUND_PROGRESSICON4_STEP2TRANS,
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON5_STEP2TRANS};
// Assertion texts, matched to kIcons by index: keep both arrays in the same order.
const char *const kIconCalls[MAPRELOAD_STEPS] = {
    "redrawProgressIcon(IDI_MAPRELOAD_BACKGROUND_PROGRESSICON1, progress > 0 ? 1 : 0)",
    "redrawProgressIcon(IDI_MAPRELOAD_BACKGROUND_PROGRESSICON2, progress > 1 ? 1 : 0)",
    "redrawProgressIcon(IDI_MAPRELOAD_BACKGROUND_PROGRESSICON3, progress > 2 ? 1 : 0)",
    "redrawProgressIcon(IDI_MAPRELOAD_BACKGROUND_PROGRESSICON4, progress > 3 ? 1 : 0)",
    "redrawProgressIcon(IDI_MAPRELOAD_BACKGROUND_PROGRESSICON5, progress > 4 ? 1 : 0)"};

// Progress of the current reload, plus the map view carried from the first step to the last.
struct State {
    int phase;
    uint32_t scale;
    int32_t centreX, centreY;
    int chaser;
    uint32_t lastLabel, lastChaser;
    uint8_t labelled, chased; // a first update is never held back
};
State s;
void forget() { s = State{}; }

// Lights the one icon at index lit and turns the others off; -1 matches none, so all go dark.
// Nothing is repainted here.
void setIcons(int lit)
{
    for (int i = 0; i < MAPRELOAD_STEPS; ++i)
        if (!redrawProgressIcon(kIcons[i], i == lit)) errors_assertFailed(__FILE__, __LINE__, kIconCalls[i]);
}

void restartEngine()
{
    // The flag set below stays set across the steps until the last one clears it, so a second
    // restart in between trips this assertion.
    if (main_isEngineLoading()) errors_assertFailed(__FILE__, __LINE__, "!main_isEngineLoading()");
    // Read before the engine is initialised again; step 4 restores both.
    s.scale = display_getScale();
    display_getCentre(&s.centreX, &s.centreY);
    main_setEngineLoading(1);
    if (!eninit_initMapEngine()) {
        os_debugPrintf("FATAL: Error initialising map engine!\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    os_debugPrintf("Engine initialised.\n");
    map_registerLegCallback();
    splash_loadMapFonts();
    disound_setEnabled(prefs_getBool(PREF_GUIDE_VOICEENABLED));
    settings_applyDistanceUnits();
    // Cancels with flag 1, which leaves route.dat alone, and keeps a chosen start and a running
    // simulation for the resume.
    map_stopRouteForReload(); // the saved journey outlives the maps: settled once they are in again
    os_debugPrintf("reloading maps...\n");
    mapload_setFileCallback(mapreload_showPhaseProgress);
    initMapLoading();
    // From here on the icons count finished steps, so the running light must no longer overwrite
    // them; only the label follows the files.
    mapload_setFileCallback(mapreload_showFileProgress);
}

// Roads, POIs, then topography and polygons, then arcs.
void runStep(int step)
{
    switch (step) {
    case 0: restartEngine(); break;
    case 1:
        roadfile_loadMaps();
        os_debugPrintf("Roads reloaded.\n");
        break;
    case 2:
        poifile_loadMaps();
        os_debugPrintf("POIs reloaded.\n");
        break;
    case 3:
        polyfile_loadMaps();
        os_debugPrintf("Polygons reloaded.\n");
        break;
    case 4:
        arcfile_loadMaps();
        os_debugPrintf("Arcs reloaded.\n");
        // The file callback draws into the modal window, so it is removed before that window ends.
        mapload_setFileCallback(nullptr);
        mapload_findCountries();
        main_setEngineLoading(0);
        menus_setMapsReloaded(1);
        map_setZoomToScale(s.scale);
        display_setCentre(s.centreX, s.centreY);
        map_applyDisplaySettings();
        poientry_loadPoiTypes(1);
        // The restarted engine holds no lock until the receiver's next second: matched now, the map
        // names the road the car is on, and a journey planned again starts from it, rather than
        // "GO TO NEAREST ROAD" meanwhile.
        maplock_update();
        // Needs the road maps loaded, as it tests each stop against their bounds; the fate it sets
        // is read when the last step finishes.
        map_settleSavedRoute();
        break;
    default: break;
    }
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

GuiWindow *mapreload_createWindow() { return guiex_createWindow(IDW_MAPRELOAD, mapreloadWndProc); }

// Counts finished steps, since it rises after each one: 0 during the engine restart, 5 once all is
// loaded, and still 5 until the next show or reset.
int mapreload_getPhase() { return s.phase; }

int redrawProgressIcon(int iconId, int on)
{
    GuiIcon *icon = GET_ICON(iconId);
    if (icon == nullptr || icon->data == nullptr) return 0;
    static_cast<MultiBitmapData *>(icon->data)->index = static_cast<uint8_t>(on ? 1 : 0);
    return 1;
}

void mapreload_showProgress(GuiWindow *window, int phase)
{
    // Icons below the phase are lit: phase 2 lights the first two and clears the rest.
    for (int i = 0; i < MAPRELOAD_STEPS; ++i)
        if (!redrawProgressIcon(kIcons[i], phase > i)) errors_assertFailed(__FILE__, __LINE__, kIconCalls[i]);
    gui_redrawRect(window, &window->outerRect);
}

void mapreload_showFileProgress(const char *, const char *description)
{
    uint32_t now = osTime();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 50 is 66, still
    // held back.
    if (s.labelled && now - s.lastLabel <= kLabelInterval) return;
    s.labelled = 1;
    s.lastLabel = now;
    GuiIcon *label = GET_ICON(IDI_MAPRELOAD_BACKGROUND_AREALABEL);
    if (label == nullptr) errors_assertFailed(__FILE__, __LINE__, "ic != NULL");
    GuiWindow *modal = guiex_getModalWindow();
    if (modal == nullptr) errors_assertFailed(__FILE__, __LINE__, "guiex_getModalWindow() != NULL");
    if (label == nullptr || modal == nullptr) return;
    // Without a description the old text stays in the buffer and the label is hidden instead.
    if (description != nullptr) main_safeStrncpy(static_cast<char *>(label->data), description, label->def->maxLength);
    gui_showIcon(modal, label, description != nullptr);
    gui_redrawRect(modal, &modal->outerRect);
}

void mapreload_showPhaseProgress(const char *fileName, const char *description)
{
    uint32_t now = osTime();
    if (s.chased && now - s.lastChaser <= kChaserInterval) return;
    s.chased = 1;
    s.lastChaser = now;
    // Changes the icons in memory only; the repaint comes from the label update below, whose
    // shorter interval has normally run out by then.
    setIcons(s.chaser);
    s.chaser = (s.chaser + 1) % MAPRELOAD_STEPS;
    mapreload_showFileProgress(fileName, description);
}

int mapreloadWndProc(GuiWindow *window, int32_t message, int32_t, int32_t)
{
    switch (message) {
    case WM_GUI_SHOW: {
        // Centred on the screen; the toolkit's y axis points up.
        int w = window->outerRect.right - window->outerRect.left + 1;
        int h = window->outerRect.top - window->outerRect.bottom + 1;
        gui_moveWindow(window, (320 - w) / 2, -((240 - h) / 2));
        s.phase = 0;
        s.labelled = s.chased = 0;
        s.chaser = 0;
        setIcons(-1);
        // Posted rather than looped, so control returns to the message loop between steps.
        guiex_postEvent(window, WM_LOAD_STEP, 0, 0);
        return 1;
    }
    case WM_LOAD_STEP:
        if (s.phase >= MAPRELOAD_STEPS) return 1;
        runStep(s.phase);
        s.phase++;
        mapreload_showProgress(window, s.phase);
        if (s.phase >= MAPRELOAD_STEPS) {
            // Only a journey with every stop on a loaded road map is planned again; a held or
            // dropped one is left for map_tellSavedRouteFate().
            if (map_getSavedRouteFate() == JOURNEY_ON_MAPS) map_resumeRouteAfterReload();
            guiex_endModal(window, GUI_IDOK);
            return 1;
        }
        // Reached after the first four steps only, as the last one has returned above.
        if (GuiWindow *menu = GET_WINDOW(IDW_MAINMENU_)) {
            GuiIcon *route = GET_ICON(IDI_MAINMENU_ROUTE);
            if (route != nullptr) {
                gui_setIconDisabled(menu, route, 1);
                gui_redrawRect(menu, &menu->outerRect);
            }
        }
        guiex_postEvent(window, WM_LOAD_STEP, 0, 0);
        return 1;
    case WM_GUI_MODAL:
        // Before the last step is done this request is answered but does not close the window.
        if (s.phase >= MAPRELOAD_STEPS) guiex_endModal(window, GUI_IDOK);
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_SETFOCUS:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_KEY:
    case WM_GUI_CREATE:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER:
    case WM_GUI_CANCEL:
    case 12: return 1;
    default: return 0;
    }
}

// The splash window: loads the map files in five phases, one private message per phase, with
// file and phase progress on screen, then ends so the start-up sequence continues.
#include "apps/geoban.h"
#include "apps/splashwin.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "apps/startupservices.h"
#include "engine/display/difonts.h"
#include "engine/graphics/grfont.h"
#include "engine/language/disound.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enrfile.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

// Loads the map data as a chain of WM_LOAD_STEP messages: showing the window posts the first, and
// runPhase does one phase and posts the next until loadPhase reaches SPLASH_PHASES and the modal
// state ends. During a phase the loaders report through the file callback to
// splash_showFileProgress or splash_showPhaseProgress, which limit how often they repaint. Both
// work on the current modal window, so the splash has to be modal while files load. Phase number,
// timings and throttle times are shared in s.
constexpr uint32_t kLabelInterval = 250; // ms between label repaints
// Longer than kLabelInterval, so a chaser step normally passes the label throttle too and gets
// painted.
constexpr uint32_t kChaserInterval = 300;

// In phase order: icon i is lit once phase i has finished.
static const int kProgressIcons[SPLASH_PHASES] = {
    IDI_SPLASHWIN_BACKGROUND_PROGRESSICON1_STEP2TRANS, IDI_SPLASHWIN_BACKGROUND_PROGRESSICON2_STEP2TRANS,
    IDI_SPLASHWIN_BACKGROUND_PROGRESSICON3_STEP2TRANS, IDI_SPLASHWIN_BACKGROUND_PROGRESSICON4_STEP2TRANS,
    IDI_SPLASHWIN_BACKGROUND_PROGRESSICON5_STEP2TRANS};

static struct {
    int loadPhase;
    uint32_t createdAt, phaseStart;
    int callbacks, updates;
    // The repaint time is part of the callback time, not added to it.
    uint32_t ticksInCallbacks, ticksInRepaint;
    uint32_t lastLabel, lastChaser;
    int chaser;
} s;

// The display fonts of the map: slot, size, bold.
static const struct {
    int size, bold;
} kMapFonts[] = {{10, 1}, {11, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 1}, {10, 1}, {10, 1}};

static void runPhase(GuiWindow *window);

void splash_loadMapFonts()
{
    // The loop count must match the rows of kMapFonts; slot 2, for instance, gets size 9 without
    // bold.
    for (int slot = 0; slot < 8; slot++)
        difonts_setFont(slot, graph_findFont("Tahoma", static_cast<uint32_t>(kMapFonts[slot].size),
                                             static_cast<uint8_t>(kMapFonts[slot].bold), 0));
    os_debugPrintf("Engine font palette initialised.\n");
}

GuiWindow *splash_createWindow() { return guiex_createWindow(IDW_SPLASHWIN, splashWndProc); }

int splash_getLoadPhase() { return s.loadPhase; }

void splash_reset() { s = {}; }
FW_RESET(splash_reset, FWRESET_APPS);

int splash_setIconImage(int id, int image)
{
    // Rejects ids outside the resource table before the icon lookup.
    if (id < 1 || id >= guidef_resourceCount) return 0;
    GuiIcon *icon = GET_ICON(id);
    if (icon == nullptr || icon->data == nullptr) return 0;
    // The cast relies on the caller passing only multi-bitmap icons; the image number is cut to
    // eight bits.
    static_cast<MultiBitmapData *>(icon->data)->index = static_cast<uint8_t>(image);
    return 1;
}

void splash_setProgress(GuiWindow *window, int n)
{
    // With n = 2 the first two icons are lit and the other three dark; 0 darkens them all.
    for (int i = 0; i < SPLASH_PHASES; i++) splash_setIconImage(kProgressIcons[i], i < n ? 1 : 0);
    gui_redrawRect(window, &window->outerRect);
}

int splashWndProc(GuiWindow *window, int32_t message, int32_t, int32_t)
{
    switch (message) {
    case WM_GUI_CREATE: s.createdAt = osTime(); return 1;
    case WM_GUI_SHOW:
        s.loadPhase = 0;
        splash_setProgress(window, 0);
        // Posted instead of called, so that the message loop runs between showing the window and
        // the first phase, as it does between phases.
        guiex_postEvent(window, WM_LOAD_STEP, 0, 0);
        s.phaseStart = osTime();
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_SETFOCUS:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_KEY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER:
    case WM_GUI_CANCEL:
    case 12: return 1;
    case WM_GUI_DESTROY:
        os_debugPrintf("SplashScreen: Total Load time Took = %d\n", static_cast<int>(osTime() - s.createdAt));
        return 1;
    case WM_GUI_MODAL:
        // If the phases are already done when this message comes, no further load step would end
        // the window, so it is ended here.
        if (s.loadPhase >= SPLASH_PHASES) guiex_endModal(window, 1);
        return 1;
    case WM_LOAD_STEP: runPhase(window); return 1;
    default: return 0;
    }
}

static void runPhase(GuiWindow *window)
{
    int took;
    switch (s.loadPhase) {
    case 0:
        geoban_init();
        geoban_load();
        geoban_syncToRouting();
        splash_loadMapFonts();
        disound_setEnabled(prefs_getBool(PREF_GUIDE_VOICEENABLED));
        settings_applyDistanceUnits();
        // The number of finished phases is still 0, so the icons are free to run as a chaser
        // during this call.
        mapload_setFileCallback(splash_showPhaseProgress);
        initMapLoading();
        // From here on the icons show finished phases; the chaser callback would overwrite them.
        mapload_setFileCallback(splash_showFileProgress);
        took = static_cast<int>(osTime() - s.phaseStart);
        os_debugPrintf("SplashScreen: Phase 0 Took = %d\n", took);
        break;
    case 1:
        roadfile_loadMaps();
        os_debugPrintf("SplashScreen: Roads loaded, took %d\n", static_cast<int>(osTime() - s.phaseStart));
        break;
    case 2:
        poifile_loadMaps();
        os_debugPrintf("SplashScreen: POI's loaded, took %d\n", static_cast<int>(osTime() - s.phaseStart));
        break;
    case 3:
        arcfile_loadMaps();
        os_debugPrintf("SplashScreen: Arcs loaded, took %d\n", static_cast<int>(osTime() - s.phaseStart));
        break;
    case 4:
        polyfile_loadMaps();
        // Removed before the splash ends, because the callback asserts a modal window and the
        // splash icons.
        mapload_setFileCallback(nullptr);
        mapload_findCountries();
        main_setEngineLoading(0);
        poientry_loadPoiTypes(1);
        os_debugPrintf("SplashScreen: Polys loaded, took %d\n", static_cast<int>(osTime() - s.phaseStart));
        // The second figure is handler time without repainting: 500 ms in callbacks with 420 ms of
        // repaint prints 500, 80.
        os_debugPrintf("SplashScreen: Time in display handlers = %d, %d in %d calls with %d updates\n",
                       static_cast<int>(s.ticksInCallbacks), static_cast<int>(s.ticksInCallbacks - s.ticksInRepaint),
                       s.callbacks, s.updates);
        break;
    // A load step after the last phase changes nothing and does not end the window again.
    default: return;
    }
    s.phaseStart = osTime();
    // Counted up before the icons are set, so finishing phase 0 lights one icon and clears what
    // the chaser left.
    s.loadPhase++;
    splash_setProgress(window, s.loadPhase);
    if (s.loadPhase < SPLASH_PHASES) {
        guiex_postEvent(window, WM_LOAD_STEP, 0, 0);
        os_debugPrintf("progressing count = %d\n", s.loadPhase);
    } else {
        os_debugPrintf("closing splash window modalWindow = %p\n", static_cast<void *>(guiex_getModalWindow()));
        guiex_endModal(window, 1);
    }
}

void splash_showFileProgress(const char *text1, const char *text2)
{
    uint32_t start = osTime();
    s.callbacks++;
    // Calls within 250 ms of the last repaint are only counted, so some file names never show. The
    // unsigned difference stays right when the clock wraps.
    if (start - s.lastLabel < kLabelInterval) return;
    s.lastLabel = start;
    s.updates++;
    GuiWindow *modal = guiex_getModalWindow();
    FW_ASSERT_MSG(modal != nullptr, "guiex_getModalWindow() != NULL");
    GuiIcon *loading = GET_ICON(IDI_SPLASHWIN_BACKGROUND_LOADINGLABEL);
    FW_ASSERT_MSG(loading != nullptr, "ic != NULL");
    // text1 only decides whether the loading label is visible; its wording is not used. text2 is
    // copied into the area label.
    gui_showIcon(modal, loading, text1 != nullptr);
    GuiIcon *area = GET_ICON(IDI_SPLASHWIN_BACKGROUND_AREALABEL);
    FW_ASSERT_MSG(area != nullptr, "ic != NULL");
    if (text2 != nullptr) main_safeStrncpy(GET_STRING(IDI_SPLASHWIN_BACKGROUND_AREALABEL), text2, area->def->maxLength);
    gui_showIcon(modal, area, text2 != nullptr);
    uint32_t repaint = osTime();
    Rect r;
    if (gui_getIconRect(modal, GET_ICON(IDI_SPLASHSCREEN_PANEL), &r)) gui_redrawRect(modal, &r);
    s.ticksInRepaint += osTime() - repaint;
    s.ticksInCallbacks += osTime() - start;
}

void splash_showPhaseProgress(const char *text1, const char *text2)
{
    uint32_t now = osTime();
    // Calls dropped here do not reach splash_showFileProgress, so they are missing from its
    // callback count.
    if (now - s.lastChaser < kChaserInterval) return;
    s.lastChaser = now;
    // Lights a single icon; after the fifth the chaser returns to the first. Painting is left to
    // splash_showFileProgress.
    for (int i = 0; i < SPLASH_PHASES; i++) splash_setIconImage(kProgressIcons[i], i == s.chaser ? 1 : 0);
    s.chaser = (s.chaser + 1) % SPLASH_PHASES;
    splash_showFileProgress(text1, text2);
}

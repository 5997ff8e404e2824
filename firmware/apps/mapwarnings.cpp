// Warnings of the map screen: the speed warning in the status bar, the GPS-lock warning window
// and the receiver's cold-start reset, the driver warning test and the hourglass window.
#include "apps/map.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/msgdlg.h"
#include "apps/preferences.h"
#include "apps/startupservices.h"
#include "engine/guidance/gpparse.h"
#include "guicore/guifocus.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// Raises the map screen's speed and GPS-lock warnings and runs the driver question and hourglass
// windows. For speed, the loaded settings in s_speed feed mapspeedometer_step, which decides
// whether a warning is due, and mapspeedometer_checkSpeed turns that into sound and status text.
// For the lock, gpsCheckLock compares the fix with the one it saw last and starts or stops a
// timer. gpsTimer_HandleEvent then opens the delayed window, or resets a receiver that has had no
// fix. The flags tying these together are put back by warningsReset.
constexpr int kPrefLockLostWarning = 72, kPrefLockLostSound = 73, kPrefLostLockDelay = 75, kPrefColdStartDelay = 76;
constexpr int kPrefDriverWarning = 78;
constexpr uint32_t kSpeedMessageMs = 5000; // the timed flashing message of a warning
constexpr int kPrefSpeedLimits = 90, kPrefIncThreshold = 93, kPrefDecThreshold = 94, kPrefPopup = 95,
              kPrefInterval = 96, kPrefSound = 97;

// Holds both the settings and the running state. A warningIndex of -1 means the speed warning is
// off; warnedSpeed and warnedTime both at 0 mean no warning is running.
SpeedWarning s_speed;
// s_gpsLocked is the fix as gpsCheckLock last saw it, so a loss or gain shows up as a difference.
// s_gpsResetPending starts at 1 and is cleared by a fix, which keeps the cold-start timer from
// resetting a receiver that has already found one.
uint8_t s_gpsLocked, s_gpsWarningShown, s_gpsResetPending = 1;
uint8_t s_gpsSimulated; // the fix last seen was the simulated drive's

int gpswarningWndProc(GuiWindow *window, int32_t message, int32_t, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: {
        char text[256];
        std::snprintf(text, sizeof text, "%s", GET_STRING(IDS_GPSWARNING_STANDARD));
        // With a speed warning chosen, a second sentence is added. The call gets just the space
        // left behind the first text, so long translations are cut off instead of running past the
        // buffer.
        if (s_speed.warningIndex != -1)
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " %s",
                          GET_STRING(IDS_GPSWARNING_SPEEDOMETER));
        char *buffer = GET_STRING(IDI_GPSWARNING_MULTILINE);
        GuiIcon *ic = GET_ICON(IDI_GPSWARNING_MULTILINE);
        if (buffer != nullptr && ic != nullptr && ic->def != nullptr)
            main_safeStrncpy(buffer, text, ic->def->maxLength);
        return 1;
    }
    case WM_GUI_SHOW:
        gui_moveWindow(window, 40, -60);
        guiex_setFocus(window, GET_ICON(IDI_GPSWARNING_BUTTON));
        return 1;
    // The flag is lowered on hiding rather than in the key, tap and update cases that end the
    // window. While it is set, gpsCheckLock starts no further warning.
    case WM_GUI_HIDE: s_gpsWarningShown = 0; return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_ENTER || param2 == KEY_CANCEL || param2 == KEY_MENU || param2 == KEY_OPTIONS) {
            guiex_endModal(window, GUI_IDOK);
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY: guiex_endModal(window, GUI_IDOK); return 1;
    case WM_GUI_UPDATE:
        if (gpparse_isFixValid()) guiex_endModal(window, GUI_IDOK);
        return 1;
    default: return 0;
    }
}

int hourglassWndProc(GuiWindow *window, int32_t message, int32_t, int32_t)
{
    if (message != WM_GUI_SHOW) return 0;
    GuiIcon *ic = GET_ICON(IDI_HOURGLASS_BITMAP_HOURGLASS01TRANS);
    if (ic != nullptr && ic->data != nullptr) static_cast<MultiBitmapData *>(ic->data)->index = 5;
    int w = 0, h = 0;
    os_getScreenSize(&w, &h);
    const Rect &r = window->outerRect;
    // Edges are inclusive, hence the + 1: a window from 0 to 99 is 100 wide and lands at x 110 on
    // a 320 wide screen. The y is negated because positions run negative down the screen.
    gui_moveWindow(window, (w - (r.right - r.left + 1)) / 2, -(h - (r.top - r.bottom + 1)) / 2);
    return 1;
}

// The question whether a passenger operates the unit; the window ends with the box's answer.
// The box opens once the window's own showing is done: opened inside it, the windows below
// were left drawing over the screens opened later.
constexpr int kDriverBoxEvent = 1;

// Joins the three texts and puts them to the user as a yes/no box over this window. The text
// buffer is static, so it still exists after the function has returned.
void openDriverBox(GuiWindow *window)
{
    const char *t1 = GET_STRING(IDS_DRIVERWIN_TEXT1), *t2 = GET_STRING(IDS_DRIVERWIN_TEXT2),
               *t3 = GET_STRING(IDS_DRIVERWIN_TEXT3), *yes = GET_STRING(IDS_DRIVERWIN_BUTTON1),
               *no = GET_STRING(IDS_DRIVERWIN_BUTTON2);
    FW_ASSERT_MSG(t1 != nullptr && t2 != nullptr && t3 != nullptr && yes != nullptr && no != nullptr,
                  "Resource error during driver protection window initialisation.");
    FW_ASSERT_MSG(std::strlen(t1) + std::strlen(t2) + std::strlen(t3) < 255,
                  "strlen(GET_STRING(IDS_DRIVERWIN_TEXT1)) + strlen(GET_STRING(IDS_DRIVERWIN_TEXT2)) + "
                  "strlen(GET_STRING(IDS_DRIVERWIN_TEXT3)) < DRIVERWIN_TEXT_LEN");
    static char text[256];
    std::snprintf(text, sizeof text, "%s\n%s\n%s", t1, t2, t3);
    GuiWindow *box = msgdlg_show(MSGDLG_WARNING, 10, text, yes, no);
    // Without a box there would be no question to answer, so the window ends with a cancel and
    // whoever waits on it still gets a result.
    if (box != nullptr) guiex_doModal(window, box);
    else guiex_endModal(window, GUI_IDCANCEL);
}

int driverwinWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW:
        gui_moveWindow(window, 43, -58);
        guiex_postEvent(window, WM_GUI_NOTIFY, kDriverBoxEvent, 1);
        return 1;
    case WM_GUI_NOTIFY:
        // Both values must match the event posted on showing. Other notifications are taken as
        // handled and open no second box.
        if (param1 == kDriverBoxEvent && param2 == 1) openDriverBox(window);
        return 1;
    case WM_GUI_MODAL: guiex_endModal(window, param2); return 1;
    // Cancel is reported as handled without ending the window, so the question stays up.
    case WM_GUI_KEY: return param2 == KEY_CANCEL;
    case WM_GUI_HIDE:
    case WM_GUI_SETFOCUS:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_CREATE:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER: return 1;
    default: return 0;
    }
}

// Returns null when there is no window to stand over, when a warning window already exists, or
// when creation fails. The flag goes up before the window is shown, since hiding is what lowers
// it.
GuiWindow *openGpsWarning(GuiWindow *over)
{
    if (over == nullptr || GET_WINDOW(IDW_GPSWARNING) != nullptr) return nullptr;
    GuiWindow *window = gpswarning_createWindow();
    if (window == nullptr) return nullptr;
    s_gpsWarningShown = 1;
    gui_showWindow(window, 1);
    guiex_doModal(over, window);
    return window;
}

void warningsReset()
{
    s_speed = SpeedWarning{};
    s_speed.warningIndex = -1;
    s_gpsLocked = s_gpsWarningShown = s_gpsSimulated = 0;
    s_gpsResetPending = 1;
}
FW_RESET(warningsReset, FWRESET_APPS);

} // namespace

void mapspeedometer_loadSettings()
{
    SpeedWarning &w = s_speed;
    w.warningIndex = prefs_getInt(MAPPREF_SPEEDO_WARNING);
    for (int i = 0; i < 3; i++) w.limits[i] = prefs_getInt(kPrefSpeedLimits + i);
    w.incThreshold = prefs_getInt(kPrefIncThreshold);
    w.decThreshold = prefs_getInt(kPrefDecThreshold);
    w.popup = prefs_getBool(kPrefPopup);
    w.interval = prefs_getInt(kPrefInterval);
    w.sound = prefs_getInt(kPrefSound);
    if (map_isImperial()) {
        // 159/256 is about 0.621, km/h to mph in whole numbers: 100 becomes 62. The first limit is
        // also brought to a multiple of five: 50 becomes 31, and (31 + 1) / 5 * 5 gives 30.
        for (int32_t &l : w.limits) l = l * 159 / 256;
        w.incThreshold = w.incThreshold * 159 / 256;
        w.decThreshold = w.decThreshold * 159 / 256;
        w.limits[0] = (w.limits[0] + 1) / 5 * 5;
    }
    if (w.warningIndex < -1 || w.warningIndex > 2) w.warningIndex = -1;
    static const int32_t kFallback[3] = {50, 70, 70};
    // The range is checked after the conversion, so a fallback is used as it stands in whichever
    // unit is active.
    for (int i = 0; i < 3; i++)
        if (w.limits[i] > 330 || w.limits[i] < 0) w.limits[i] = kFallback[i];
}

void mapspeedometer_reloadSettings()
{
    // Clearing both fields ends a running warning, so the next step judges the speed afresh
    // against the new limits. Loading alone leaves them untouched.
    s_speed.warnedSpeed = 0;
    s_speed.warnedTime = 0;
    mapspeedometer_loadSettings();
}

int mapspeedometer_applySettings() { return 1; }

SpeedWarning *mapspeedometer_getState() { return &s_speed; }

// Returns 1 when a warning is due. Take a limit of 50, an incThreshold of 5 and a decThreshold of
// 3: 51 warns, and 57 warns again because it is above 51 + 5. Within the interval, 48 to 56 stays
// quiet with the warning still running, and 47 ends it, so hovering around the limit does not set
// it off repeatedly.
int mapspeedometer_step(int32_t speed, uint32_t now)
{
    SpeedWarning &w = s_speed;
    if (w.warningIndex < 0 || w.warningIndex > 2) return 0;
    int32_t limit = w.limits[w.warningIndex];
    bool warn = false;
    if (w.warnedSpeed == 0 && w.warnedTime == 0) {
        warn = speed > limit;
    } else if (w.warnedSpeed > 0) {
        if (speed > w.warnedSpeed + w.incThreshold) warn = true;
        else if (now - w.warnedTime >= static_cast<uint32_t>(w.interval)) warn = true;
        else if (speed == 0 || speed <= limit - w.decThreshold) w.warnedSpeed = 0, w.warnedTime = 0;
    } else if (speed > limit) {
        w.warnedSpeed = speed;
        w.warnedTime = now;
        return 0;
    }
    if (!warn) return 0;
    w.warnedSpeed = speed;
    // A clock reading of 0 is stored as 1, because a time of 0 belongs to the state without a
    // warning.
    w.warnedTime = now == 0 ? 1 : now;
    return 1;
}

int mapspeedometer_isMessageShown()
{
    // Goes by the clock and not by what the status bar holds. A warning that ends early sets
    // warnedSpeed to 0, which ends the message before its 5000 ms are up.
    return s_speed.popup && s_speed.warnedSpeed > 0 && osTime() - s_speed.warnedTime < kSpeedMessageMs;
}

// The warning argument just switches the check off when it is -1; the limit comes from s_speed. A
// nonzero result from mapspeedometer_step guarantees an index of 0 to 2 for the text built below.
void mapspeedometer_checkSpeed(GuiWindow *, int warning)
{
    if (warning == -1 || (!gpparse_isFixValid() && !main_isSimulating())) return;
    int32_t knots = gpparse_getSpeedKnots() / 10000;
    bool imperial = map_isImperial();
    // Whole-number factors of about 1.152 for mph and 1.852 for km/h, rounded down: 54 knots give
    // 62 mph or 99 km/h.
    int32_t speed = imperial ? knots * 295 / 256 : knots * 237 / 128;
    if (!mapspeedometer_step(speed, osTime())) {
        map_showStatusText(nullptr, 0, 0);
        return;
    }
    if (s_speed.sound != 0) map_playSound(s_speed.sound);
    if (!s_speed.popup) return;
    char text[128];
    std::snprintf(text, sizeof text, "* %s %d %s *", GET_STRING(IDS_GPSWARNING_BARALERT),
                  static_cast<int>(s_speed.limits[s_speed.warningIndex]),
                  GET_STRING(imperial ? IDS_MAP_UNITS_MPH : IDS_MAP_UNITS_KPH));
    map_showStatusText(text, 1, 1);
}

void gpsCheckLock(GuiWindow *window)
{
    int fix = gpparse_isFixValid();
    // A simulated drive that ends takes its fix along: no receiver's signal was lost.
    if (s_gpsLocked && !fix && s_gpsSimulated) s_gpsLocked = 0;
    // Updated after the test above, which needs the value from the previous call: once a
    // simulation has ended, main_isSimulating no longer tells that the lost fix was its own.
    s_gpsSimulated = static_cast<uint8_t>(main_isSimulating() != 0);
    if (s_gpsLocked && !fix) {
        s_gpsLocked = 0;
        bool watching = prefs_getInt(MAPPREF_SPEEDO_WARNING) >= 0 || prefs_getBool(kPrefLockLostWarning) ||
                        s_speed.warningIndex != -1;
        if (window != nullptr && window == gui_focusWindow && !s_gpsWarningShown && gui_isWindowShown(window) &&
            watching) {
            // The immediate window depends on its preference, but the timer is started either way.
            // Its handler looks at the preferences again when it fires.
            if (prefs_getBool(kPrefLockLostWarning)) openGpsWarning(window);
            if (!guiex_isTimerSet(nullptr, MAP_TIMER_GPS_WARNING, gpsTimer_HandleEvent)) {
                os_debugPrintf("gpsCheckLock(): Start TIMER_GPS_WARNING\n");
                guiex_setTimer(nullptr, static_cast<uint32_t>(prefs_getInt(kPrefLostLockDelay)), MAP_TIMER_GPS_WARNING,
                               gpsTimer_HandleEvent);
            }
        }
    } else if (!s_gpsLocked && fix) {
        os_debugPrintf("gpsCheckLock(): Kill TIMER_GPS_WARNING\n");
        guiex_killTimer(nullptr, MAP_TIMER_GPS_WARNING, gpsTimer_HandleEvent);
    }
    // Stored even if no warning could be opened, so a loss that happens while the map window lacks
    // focus is not reported here later.
    s_gpsLocked = static_cast<uint8_t>(fix != 0);
    if (fix) s_gpsResetPending = 0;
}

int gpsTimer_HandleEvent(GuiWindow *, int32_t message, int32_t timerId, int32_t)
{
    if (message != WM_GUI_TIMER) return 0;
    if (timerId == MAP_TIMER_GPS_WARNING) {
        // The delayed window is for a speed warning that is on while the immediate lock warning is
        // off. It is opened over the current modal window if there is one, otherwise over the
        // window the map code names.
        if (prefs_getInt(MAPPREF_SPEEDO_WARNING) >= 0 && !prefs_getBool(kPrefLockLostWarning)) {
            os_debugPrintf("gpsTimer_HandleEvent(): TIMER_GPS_WARNING\n");
            guiex_killTimer(nullptr, MAP_TIMER_GPS_WARNING, gpsTimer_HandleEvent);
            GuiWindow *over = guiex_getModalWindow() != nullptr ? guiex_getModalWindow() : map_focusOrMapWindow();
            openGpsWarning(over);
        }
        return 1;
    }
    if (timerId == MAP_TIMER_COLD_START) {
        os_debugPrintf("gpsTimer_HandleEvent(): TIMER_GPS_WARNING\n");
        guiex_killTimer(nullptr, MAP_TIMER_COLD_START, gpsTimer_HandleEvent);
        if (s_gpsResetPending) os_resetGPS();
        return 1;
    }
    return 0;
}

void gpsTimer_startColdStart()
{
    // A delay of zero or less leaves the reset out. The handler kills this timer when it fires, so
    // it does not repeat.
    int32_t delay = prefs_getInt(kPrefColdStartDelay);
    if (delay > 0) guiex_setTimer(nullptr, static_cast<uint32_t>(delay), MAP_TIMER_COLD_START, gpsTimer_HandleEvent);
}

int gpsCheckLock_isWarningShown() { return s_gpsWarningShown; }

GuiWindow *gpswarning_createWindow()
{
    int sound = prefs_getInt(kPrefLockLostSound);
    GuiWindow *window = guiex_createWindow(IDW_GPSWARNING, gpswarningWndProc);
    // The sound belongs to creation, not to showing, and is skipped when the window could not be
    // made or the preference is 0.
    if (window != nullptr && sound != 0) map_playSound(sound);
    return window;
}

int driverwin_shouldShow()
{
    // The question waits for a valid fix and a speed above 3 m/s, about 10.8 km/h, so a parked car
    // does not bring it up.
    return prefs_getBool(kPrefDriverWarning) && gpparse_isFixValid() && gpparse_getSpeedMps() > 3;
}

GuiWindow *driverwin_createWindow() { return guiex_createWindow(IDW_DRIVERWIN, driverwinWndProc); }

GuiWindow *hourglass_createWindow() { return guiex_createWindow(IDW_HOURGLASS, hourglassWndProc); }

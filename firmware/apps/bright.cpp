// Brightness: percent steps to backlight PWM, and the pop-up whose '+' and '-' change the level
// and which saves it after two seconds without a key (Esc puts the saved level back).
#include "apps/bright.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/preferences.h"
#include "engine/general/enlog.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

constexpr int kPwm[11] = {3, 4, 7, 10, 20, 30, 40, 50, 55, 65, 80};
constexpr int kTimer = 1000;
constexpr int kBars[10] = {IDI_BRIGHT_BAR0_VOL_GREY, IDI_BRIGHT_BAR1_VOL_GREY, IDI_BRIGHT_BAR2_VOL_GREY,
                           IDI_BRIGHT_BAR3_VOL_GREY, IDI_BRIGHT_BAR4_VOL_GREY, IDI_BRIGHT_BAR5_VOL_GREY,
                           IDI_BRIGHT_BAR6_VOL_GREY, IDI_BRIGHT_BAR7_VOL_GREY, IDI_BRIGHT_BAR8_VOL_GREY,
                           IDI_BRIGHT_BAR9_VOL_GREY};

int s_saved = 255; // not read from the preferences yet
int s_level;
int s_shown; // the level is read at the first show of each window
int s_pwm = -1;

void forget()
{
    s_saved = 255;
    s_level = 0;
    s_pwm = -1;
}

void showLevel(GuiWindow *window)
{
    for (int k = 0; k < 10; ++k) {
        GuiIcon *bar = GET_ICON(kBars[k]);
        FW_ASSERT_MSG(bar != nullptr, "ic != NULL");
        auto *data = static_cast<MultiBitmapData *>(bar->data);
        FW_ASSERT_MSG(data != nullptr, "mb != NULL");
        // The three brightest bars are red: a bright screen heats the unit.
        data->index = static_cast<uint8_t>(s_level >= 10 * (k + 1) ? (k >= 7 ? 2 : 1) : 0);
    }
    bright_setBrightness(s_level);
    gui_redrawRect(window, &window->outerRect);
}

void storeLevel(bool fromTimer)
{
    if (!prefs_setInt(PREF_DISPLAY_BRIGHTNESS, s_level))
        os_debugPrintf(fromTimer ? "brightWndProc(WM_GUI_TIMER - BRIGHT_TIMER): Didn't save brightness!\n"
                                 : "brightWndProc: Didn't save brightness!\n");
    s_saved = s_level;
}

void save(GuiWindow *window, bool fromTimer)
{
    storeLevel(fromTimer);
    prefs_save();
    guiex_killTimer(window, kTimer, nullptr);
    guiex_endModal(window, GUI_IDOK);
}

void cancel(GuiWindow *window)
{
    gui_redrawRect(window, &window->outerRect);
    if (!prefs_setInt(PREF_DISPLAY_BRIGHTNESS, s_saved))
        os_debugPrintf("brightWndProc(WM_GUI_CANCEL): Didn't save brightness!\n");
    prefs_save();
    bright_setBrightness(s_saved);
    guiex_killTimer(window, kTimer, nullptr);
    guiex_endModal(window, GUI_IDOK);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int bright_keepLevel()
{
    if (GET_WINDOW(IDW_BRIGHT) == nullptr || !s_shown) return 0;
    storeLevel(false);
    return 1;
}

int CalculateClosestAppBrightness(int pwm)
{
    os_debugPrintf("CalculateClosestAppBrightness(). Given brightness (PWM): %d\n", pwm);
    // The nearest step; halfway between two the brighter one wins.
    int best = 0;
    for (int i = 1; i < 11; ++i)
        if (std::abs(kPwm[i] - pwm) <= std::abs(kPwm[best] - pwm)) best = i;
    int percent = 10 * best;
    os_debugPrintf("Nearest application brightness %%: %d\n", percent);
    return percent;
}

void bright_setBrightness(int percent)
{
    if (percent < 0 || percent > 100) return;
    // The simulated unit's backlight takes the step's percentage; the PWM is kept for the unit's
    // temperature watch and for tests.
    s_pwm = kPwm[percent / 10];
    os_setBacklight(percent / 10 * 10);
}

int bright_getPwm() { return s_pwm; }

int bright_barsLit(int level)
{
    int lit = 0;
    for (int k = 0; k < 10; ++k) lit += level >= 10 * (k + 1);
    return lit;
}

// Centred, 45 pixels below the middle of the screen.
void bright_placePopup(GuiWindow *window)
{
    int w = window->outerRect.right - window->outerRect.left + 1;
    int h = window->outerRect.top - window->outerRect.bottom + 1;
    int x = (320 - w) / 2, y = (240 - h) / 2 + 45;
    gui_moveWindow(window, x - window->outerRect.left, -y - window->outerRect.top);
}

GuiWindow *bright_openPopup(int windowId, WndProc proc, int backgroundId)
{
    GuiWindow *window = guiex_createWindow(windowId, proc);
    FW_ASSERT_MSG(window != nullptr, "w != NULL");
    gui_showWindow(window, 1);
    // Focus on a control puts the pop-up on the activation stack, so the window below gets
    // the keys back when it closes.
    guiex_setFocus(window, resource_getIcon(backgroundId));
    return window;
}

GuiWindow *bright_createWindow()
{
    s_shown = 0;
    return bright_openPopup(IDW_BRIGHT, brightWndProc, IDI_BrightBGround);
}

int brightWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    switch (message) {
    case WM_GUI_SHOW:
        bright_placePopup(window);
        if (s_shown) return 1; // shown again over a closed box: the level stays
        s_shown = 1;
        if (s_saved == 255) {
            s_saved = prefs_getInt(PREF_DISPLAY_BRIGHTNESS);
            if (s_saved > 100 || s_saved < 0) s_saved = 75;
        }
        s_level = s_saved;
        showLevel(window);
        guiex_setTimer(window, 2000, kTimer, nullptr);
        return 1;
    case WM_GUI_KEY:
        if (key == '+' || key == KEY_ZOOM_IN) s_level = s_level + 10 > 100 ? 100 : s_level + 10;
        else if (key == '-' || key == KEY_ZOOM_OUT) s_level = s_level < 11 ? 0 : s_level - 10;
        else if (key == KEY_ENTER) {
            save(window, false);
            return 1;
        } else if (key == KEY_CANCEL) {
            cancel(window);
            return 1;
        } else return 0;
        showLevel(window);
        guiex_killTimer(window, kTimer, nullptr);
        guiex_setTimer(window, 2000, kTimer, nullptr);
        return 1;
    case WM_GUI_TIMER:
        if (param1 == kTimer) save(window, true);
        return 1;
    case WM_GUI_CANCEL: cancel(window); return 1;
    case WM_GUI_HIDE:
    case WM_GUI_MODAL: return 1;
    default: return 0;
    }
}

// The volume pop-up: the volume keys change the level at once; it is saved after two seconds
// without a key or on Enter, and Esc puts the saved level back.
#include "apps/volume.h"

#include "apps/bright.h"
#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/preferences.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"
#include "platform/platsound.h"

// Indexed by level / 10: level 50 gives 70. The `extern` gives this const table external linkage,
// so other files can use it.
extern const int volume_levelTable[11] = {0, 40, 55, 60, 65, 70, 80, 85, 90, 95, 100};

namespace {

constexpr int kTimer = 1039;
constexpr int kBars[10] = {IDI_VOLUME_BAR0_VOL_GREY, IDI_VOLUME_BAR1_VOL_GREY, IDI_VOLUME_BAR2_VOL_GREY,
                           IDI_VOLUME_BAR3_VOL_GREY, IDI_VOLUME_BAR4_VOL_GREY, IDI_VOLUME_BAR5_VOL_GREY,
                           IDI_VOLUME_BAR6_VOL_GREY, IDI_VOLUME_BAR7_VOL_GREY, IDI_VOLUME_BAR8_VOL_GREY,
                           IDI_VOLUME_BAR9_VOL_GREY};

// 255 lies outside the 0 to 100 range and means the preference has not been read yet.
int s_saved = 255;
int s_level;
int s_shown; // the level is read at the first show of each window

void forget()
{
    s_saved = 255;
    s_level = 0;
}

// The level must be 0 to 100 to stay inside the table. Levels between steps round down: 75 uses
// entry 7, which is 85.
void setVolume(int level) { os_setVolume(volume_levelTable[level / 10]); }

// Each step says the new level at its own loudness: 100 as "one hundred", 10 to 99 by its tens
// word alone; below 10 there is nothing to hear.
void sayLevel(int level)
{
    int tens = la_getTensSampleBase();
    if (tens < 0 || level < 10) return;
    disound_beginUtterance();
    if (level >= 100) {
        os_speechAddBuffer(la_getOnesSampleBase() + 1);
        os_speechAddBuffer(tens + 10);
    } else if (level >= 20) {
        // Level 75 plays sample tens + 7, "seventy"; 10 to 19 have a sample of their own below.
        os_speechAddBuffer(tens + level / 10);
    } else {
        os_speechAddBuffer(la_getTenSample());
    }
    disound_speak();
}

void showLevel(GuiWindow *window)
{
    for (int k = 0; k < 10; ++k) {
        GuiIcon *bar = GET_ICON(kBars[k]);
        FW_ASSERT_MSG(bar != nullptr, "ic != NULL");
        auto *data = static_cast<MultiBitmapData *>(bar->data);
        FW_ASSERT_MSG(data != nullptr, "mb != NULL");
        // Bar k lights from level 10 * (k + 1), so 75 lights the first seven bars.
        data->index = static_cast<uint8_t>(s_level >= 10 * (k + 1) ? 1 : 0);
    }
    gui_redrawRect(window, &window->outerRect);
}

// Sets the preference without writing it out, which finish() does. s_saved follows even when
// setting fails, so the next pop-up starts from this level.
void storeLevel(int level)
{
    if (!prefs_setInt(PREF_GUIDE_LEVEL, level)) os_debugPrintf("Didn't save volume!\n");
    s_saved = level;
}

// Confirming passes the current level and cancelling the saved one, so setting the volume here
// also undoes the steps tried.
void finish(GuiWindow *window, int level)
{
    storeLevel(level);
    prefs_save();
    setVolume(level);
    guiex_killTimer(window, kTimer, nullptr);
    guiex_endModal(window, GUI_IDOK);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int volume_keepLevel()
{
    // Before the first show s_level does not yet belong to this window, so there is nothing to
    // keep.
    if (GET_WINDOW(IDW_VOLUME) == nullptr || !s_shown) return 0;
    storeLevel(s_level);
    return 1;
}

// Clamps at both ends and keeps odd levels off the tens: 75 goes up to 85, 95, then 100, and 5
// goes down to 0.
int volume_step(int level, int up)
{
    if (up) return level > 90 ? 100 : level + 10;
    return level < 10 ? 0 : level - 10;
}

GuiWindow *volume_createWindow()
{
    s_shown = 0;
    return bright_openPopup(IDW_VOLUME, volumeWndProc, IDI_VolBGround);
}

int volumeWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    switch (message) {
    case WM_GUI_SHOW:
        bright_placePopup(window);
        if (s_shown) return 1; // shown again over a closed box: the level stays
        s_shown = 1;
        if (s_saved == 255) {
            s_saved = prefs_getInt(PREF_GUIDE_LEVEL);
            // A stored level out of range falls back to 75, which also keeps the table index
            // valid.
            if (s_saved > 100 || s_saved < 0) s_saved = 75;
        }
        s_level = s_saved;
        showLevel(window);
        guiex_setTimer(window, 2000, kTimer, nullptr);
        return 1;
    case WM_GUI_KEY:
        if (key == KEY_VOLUME_UP || key == KEY_VOLUME_DOWN) {
            s_level = volume_step(s_level, key == KEY_VOLUME_UP);
            showLevel(window);
            // The volume is set before the level is spoken, so the voice is heard at the new
            // loudness.
            setVolume(s_level);
            sayLevel(s_level);
            // Restarting the timer makes the two seconds count from the last volume key.
            guiex_killTimer(window, kTimer, nullptr);
            guiex_setTimer(window, 2000, kTimer, nullptr);
            return 1;
        }
        if (key == KEY_ENTER) {
            finish(window, s_level);
            return 1;
        }
        if (key == KEY_CANCEL) {
            gui_redrawRect(window, &window->outerRect);
            // s_saved is the level from before the steps, unless volume_keepLevel() has stored a
            // newer one meanwhile.
            finish(window, s_saved);
            return 1;
        }
        return 0;
    case WM_GUI_TIMER:
        if (param1 == kTimer) finish(window, s_level);
        return 1;
    case WM_GUI_CANCEL:
        gui_redrawRect(window, &window->outerRect);
        finish(window, s_saved);
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_MODAL: return 1;
    default: return 0;
    }
}

// The GPS log window: the driver names the raw GPS log through the letter keyboard and
// switches it on (Yes) or off (No); the choice and name are saved in the preferences.
#include "apps/logwin.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/log.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/platform.h"

// Holds the log name in a working copy, s_name, that the window's messages fill, change and store.
// Creation loads it from the preferences; a notification from the name icon copies it into s_edit
// for the keyboard, and the keyboard's result copies it back on OK. Yes stores the name with the
// enabled flag and hands the finished path to the receiver log in the main module. Back and Cancel
// close the window without storing anything.
constexpr int kEditSize = LOG_NAME_MAX + 2; // the keyboard keeps its text 2 bytes short

static char s_name[LOG_NAME_MAX + 1];
static char s_edit[kEditSize];
static TextEntry s_entry;

// Writes into the string's own buffer, so the bound is the icon's maxLength rather than the size
// of s_name. Both checks come first because that bound is read through icon and def.
static void showName()
{
    GuiIcon *icon = GET_ICON(IDI_LOG_FILENAME);
    FW_ASSERT_MSG(icon != nullptr, "ic");
    FW_ASSERT_MSG(icon->def != nullptr, "ic->def");
    main_safeStrncpy(GET_STRING(IDI_LOG_FILENAME), s_name, icon->def->maxLength);
}

GuiWindow *log_openWindow() { return guiex_createWindow(IDW_LOG_WINDOW, logWndProc); }

int logWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE:
        main_safeStrncpy(s_name, prefs_getString(PREF_GPS_LOGGINGFILENAME), sizeof s_name);
        showName();
        return 1;
    case WM_GUI_KEY:
        // A '4' on the focused Yes button moves to No; on any other icon it returns 0 and is left
        // to the default handling.
        if (param2 == '4' && window->focusIcon == GET_ICON(IDI_LOG_YES)) {
            guiex_setFocus(window, GET_ICON(IDI_LOG_NO));
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            guiex_endModal(window, GUI_IDCANCEL);
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_LOG_FILENAME) {
            // At most 8 characters and the terminator are copied, 9 of the 10 bytes of s_edit.
            main_safeStrncpy(s_edit, s_name, LOG_NAME_MAX + 1);
            // Clears what an earlier entry left in the shared record before the three fields are
            // set.
            s_entry = TextEntry{};
            s_entry.parentWindow = window;
            s_entry.text = s_edit;
            s_entry.textSize = kEditSize;
            text_doLetterEntry(&s_entry);
        } else if (param1 == IDI_LOG_NO) {
            prefs_setBool(PREF_GPS_LOGGINGENABLED, 0);
            prefs_save();
            guiex_endModal(window, GUI_IDCANCEL);
        } else if (param1 == IDI_LOG_YES) {
            prefs_setBool(PREF_GPS_LOGGINGENABLED, 1);
            prefs_setString(PREF_GPS_LOGGINGFILENAME, s_name);
            char path[128];
            log_buildPath(s_name, path, sizeof path);
            // The path may be a local array: main_setGpsLogFile copies it into its own buffer.
            main_setGpsLogFile(path);
            os_debugPrintf("logging enabled\n");
            prefs_save();
            guiex_endModal(window, GUI_IDOK);
        } else if (param1 == IDI_LOG_BACK_BUTBACKUP) {
            guiex_endModal(window, GUI_IDCANCEL);
        }
        return 1;
    case WM_GUI_MODAL:
        if (param1 == IDW_TEXT) {
            // The display is released after OK and after cancel alike, and before the redraw that
            // brings the window back.
            gui_freezeDisplay(0);
            if (param2 == GUI_IDOK) {
                main_safeStrncpy(s_name, s_edit, LOG_NAME_MAX + 1);
                showName();
            }
            gui_redrawRect(window, &window->outerRect);
        }
        return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER:
    case WM_GUI_CANCEL: return 1; // the window's own: nothing to do, and the defaults must not act on them
    default: return 0;
    }
}

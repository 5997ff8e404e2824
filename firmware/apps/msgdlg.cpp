/*
 * Builds a message box, fills in its title, icon, text and buttons, and turns whatever ends it
 * into a modal result. msgdlg_show() only creates and shows the window; the caller must then pass
 * it to guiex_doModal(), and the window procedure ends it on a button, cancel, the menu key or the
 * time-out. The open flag is set on creation and cleared when the window is hidden, which is what
 * lets the next box be created.
 */
#include "apps/msgdlg.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guicore/menubutton.h"
#include "guicore/multibitmap.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

// Both lengths leave out the terminating NUL, so the copies below pass one more.
constexpr int kTextLength = 254;
constexpr int kCaptionLength = 63;
constexpr int kIcons = 6; // the controls of the box

static uint8_t s_open;

static void setCaption(int id, const char *caption, GuiWindow *window);

GuiWindow *msgdlg_show(int type, int timeoutSeconds, const char *text, const char *button1,
                       const char *button2)
{
    // A second box, or one while the pools are spent, would end in the fatal path that
    // itself opens a box: refuse it instead.
    if (s_open || GET_WINDOW(IDW_MESSAGE_WINDOW) != nullptr) {
        os_debugPrintf("msgdlg_show(): a message box is already open\n");
        return nullptr;
    }
    // The box needs one free window and six free icons: with exactly six left it is created, with
    // five it is refused.
    if (gui_windowsInUse() >= GUI_MAX_WINDOWS || gui_iconsInUse() + kIcons > GUI_MAX_ICONS)
        return nullptr;
    GuiWindow *window = guiex_createWindow(IDW_MESSAGE_WINDOW, msgdlgWndProc);
    if (window == nullptr) return nullptr;
    // Set only after creation succeeded; a failed attempt would otherwise block every later box,
    // since no WM_GUI_HIDE would come to clear it.
    s_open = 1;

    GuiIcon *title = GET_ICON(IDI_MESSAGE_TITLE);
    FW_ASSERT_MSG(title != nullptr, "GET_ICON (IDI_MESSAGE_TITLE)!=NULL");
    static const int kTitles[] = {IDS_MESSAGE_TITLEINFO, IDS_MESSAGE_TITLEERROR, IDS_MESSAGE_TITLEWARNING};
    if (type >= 0 && type <= 2)
        main_safeStrncpy(GET_STRING(IDI_MESSAGE_TITLE), GET_STRING(kTitles[type]), 64);

    GuiIcon *icon = GET_ICON(IDI_MESSAGE_ICON_ALERTIC);
    FW_ASSERT_MSG(icon != nullptr, "ic != NULL");
    if (icon->data != nullptr) static_cast<MultiBitmapData *>(icon->data)->index = static_cast<uint8_t>(type);

    GuiIcon *textIcon = GET_ICON(IDI_MESSAGE_TEXT);
    FW_ASSERT_MSG(textIcon != nullptr, "ic != NULL");
    main_safeStrncpy(GET_STRING(IDI_MESSAGE_TEXT), text != nullptr ? text : "", kTextLength + 1);

    // A null caption hides its button. This has to be done before the window is shown, because
    // WM_GUI_SHOW picks the focus by which button is visible.
    setCaption(IDI_MESSAGE_BUTTON1, button1, window);
    setCaption(IDI_MESSAGE_BUTTON2, button2, window);
    gui_showWindow(window, 1);
    // A time-out of 0 sets no timer, so the box waits for a key; 5 becomes 5000 ms.
    if (timeoutSeconds != 0)
        guiex_setTimer(window, static_cast<uint32_t>(timeoutSeconds) * 1000, MSGDLG_TIMER, nullptr);
    return window;
}

int msgdlg_isOpen() { return s_open; }

void msgdlg_reset() { s_open = 0; }
FW_RESET(msgdlg_reset, FWRESET_APPS);

int msgdlgWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW: {
        gui_moveWindow(window, 43, -58);
        GuiIcon *second = GET_ICON(IDI_MESSAGE_BUTTON2);
        // The second button is preferred. A box with a lone OK passes it as the second caption, so
        // the focus lands on it there too.
        GuiIcon *focus = second != nullptr && second->visible ? second : GET_ICON(IDI_MESSAGE_BUTTON1);
        guiex_setFocus(window, focus);
        return 1;
    }
    case WM_GUI_HIDE:
        // The timer must not outlive the box, whichever way it ended.
        guiex_killTimer(window, MSGDLG_TIMER, nullptr);
        os_debugPrintf("Message dialogue window closed.\n");
        s_open = 0;
        return 1;
    case WM_GUI_KEY: {
        GuiIcon *focus = window->focusIcon;
        int key = param2;
        bool onFirst = focus != nullptr && focus == GET_ICON(IDI_MESSAGE_BUTTON1);
        bool onSecond = focus != nullptr && focus == GET_ICON(IDI_MESSAGE_BUTTON2);
        // Digits used up here do nothing: the 1-4-7 column on the first button, the 3-6-9 column
        // on the second, and 2 and 8 on both. The rest are returned as not handled, for example 6
        // on the first button.
        if ((onFirst && (key == '1' || key == '4' || key == '7')) ||
            (onSecond && (key == '3' || key == '6' || key == '9')) || key == '2' || key == '8')
            return 1;
        if (key == KEY_MENU) {
            // While the driver window exists the menu key is swallowed and the box stays.
            if (GET_WINDOW(IDW_DRIVERWIN) == nullptr) guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        return 0;
    }
    case WM_GUI_TIMER:
        if (param1 == MSGDLG_TIMER) guiex_endModal(window, GUI_IDTIMEOUT);
        return 1;
    case WM_GUI_CANCEL:
        guiex_endModal(window, GUI_IDCANCEL);
        return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_MESSAGE_BUTTON1) guiex_endModal(window, GUI_IDBUTTON1);
        else if (param1 == IDI_MESSAGE_BUTTON2) guiex_endModal(window, GUI_IDBUTTON2);
        return 1;
    case WM_GUI_KILLFOCUS:
    case WM_GUI_CREATE:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_MODAL:
        return 1;
    default:
        return 0;
    }
}

static void setCaption(int id, const char *caption, GuiWindow *window)
{
    GuiIcon *button = GET_ICON(id);
    FW_ASSERT_MSG(button != nullptr, "ic != NULL");
    if (caption == nullptr) {
        gui_showIcon(window, button, 0);
        return;
    }
    FW_ASSERT_MSG(button->data != nullptr, "ic->data != NULL");
    TMenuButtonParam *p = static_cast<TMenuButtonParam *>(button->data);
    FW_ASSERT_MSG(p->caption != nullptr, "((TMenuButtonParam*)ic->data)->caption != NULL");
    // The caption goes into the button's own buffer, so the caller's string need not outlive the
    // call.
    main_safeStrncpy(p->caption, caption, kCaptionLength + 1);
    gui_showIcon(window, button, 1);
}

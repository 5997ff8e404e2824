// The legal notice: '4' and '6' choose between Decline and Accept, Enter takes the choice.
#include "apps/legal.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// Keeps one choice, Accept at first, and turns it into the end of a modal window. Direction keys
// change the choice, Enter answers with it, and a tap on a button answers directly whatever the
// choice was.
int s_acceptSelected = 1;
void forget() { s_acceptSelected = 1; }

// Sets the stored choice and the focus together, so that Enter always answers with the button that
// select() last focused.
void select(GuiWindow *window, int accept)
{
    s_acceptSelected = accept;
    guiex_setFocus(window, GET_ICON(accept ? IDI_LEGAL_ACCEPT : IDI_LEGAL_DECLINE));
}

void answer(GuiWindow *window, int accept)
{
    if (accept) {
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    // Only declining asks for the exit, and it does so before the modal window ends.
    main_requestExit(2);
    guiex_endModal(window, GUI_IDCANCEL);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

GuiWindow *legal_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_LEGAL_WINDOW, legalWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    select(window, 1);
    return window;
}

int legalWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    switch (message) {
    case WM_GUI_CREATE: s_acceptSelected = 1; return 1;
    case WM_GUI_KEY:
        if (key == '6') select(window, 1);
        else if (key == '4') select(window, 0);
        else if (key == KEY_ENTER) answer(window, s_acceptSelected);
        return 1; // every other key is swallowed: the notice must be answered
    case WM_GUI_NOTIFY:
        if (param1 == IDI_LEGAL_ACCEPT) answer(window, 1);
        else if (param1 == IDI_LEGAL_DECLINE) answer(window, 0);
        return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS: return 1;
    // The remaining window messages from destroy to cancel count as handled; anything outside that
    // range does not.
    default: return message >= WM_GUI_DESTROY && message <= WM_GUI_CANCEL ? 1 : 0;
    }
}

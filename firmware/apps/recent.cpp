// The recent destinations screen: a page of eight rows from Recent.dat (a ninth record read
// says whether a next page exists); a chosen row opens its details screen.
#include "apps/recent.h"
#include "apps/map.h"

#include "apps/destdetail.h"
#include "apps/errors.h"
#include "apps/favorites.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRows = 8;
const int kRowIds[kRows] = {IDI_RECENT1, IDI_RECENT2, IDI_RECENT3, IDI_RECENT4,
                            IDI_RECENT5, IDI_RECENT6, IDI_RECENT7, IDI_RECENT8};

struct Recent {
    int mode;
    int page;
    DestinationRecord records[kRows + 1];
    uint8_t hasNext;
};
Recent s;

void recent_reset() { s = Recent{}; }

bool shown(const DestinationRecord &r)
{
    int32_t xy[2];
    std::memcpy(xy, r.location + 72, sizeof xy);
    return (xy[0] != 0 || xy[1] != 0) && r.lines[0][0] != '\0';
}

void fillPage(GuiWindow *window)
{
    for (auto &r : s.records) r.lines[0][0] = '\0';
    favorites_readRecent(s.page * kRows, kRows + 1, s.records);
    for (int i = 0; i < kRows; i++) {
        const DestinationRecord &r = s.records[i];
        GuiIcon *row = GET_ICON(kRowIds[i]);
        char text[104];
        if (r.lines[1][0] != '\0') main_safeSprintf(text, 101, "%s, %s", r.lines[0], r.lines[1]);
        else main_safeSprintf(text, 101, "%s", r.lines[0]);
        main_safeStrncpy(GET_STRING(kRowIds[i]), text, row->def->maxLength);
        gui_setIconDrawFunction(window, row, gui_drawTwoToneText, row->data);
        gui_showIcon(window, row, shown(r));
    }
    s.hasNext = s.records[kRows].lines[0][0] != '\0';
    gui_showIcon(window, GET_ICON(IDI_RECENT_NEXTBUTTON_BUTNEXTUP), s.hasNext);
    gui_redrawRect(window, &window->outerRect);
}

void turn(GuiWindow *window, int by, int focusRow)
{
    s.page += by;
    fillPage(window);
    if (focusRow >= 0) guiex_setFocus(window, GET_ICON(kRowIds[focusRow]));
}

// On page 0 the screen ends; otherwise the page before, the focus on its first row or, from
// the back button, staying there.
void back(GuiWindow *window, int focusRow)
{
    if (s.page == 0) guiex_endModal(window, GUI_IDCANCEL);
    else turn(window, -1, focusRow);
}

int rowOf(const GuiIcon *icon)
{
    for (int i = 0; i < kRows; i++)
        if (GET_ICON(kRowIds[i]) == icon) return i;
    return -1;
}

// Left and right between the rows and the two buttons: a row's left is the back button, its
// right the next button (the back button while there is no next page); the next button's left
// is the back button and its right and down stay; the back button's right is the next button.
int sideKey(GuiWindow *window, int row, int key)
{
    GuiIcon *backButton = GET_ICON(IDI_RECENT_BACKBUTTON_BUTBACKUP);
    GuiIcon *nextButton = GET_ICON(IDI_RECENT_NEXTBUTTON_BUTNEXTUP);
    GuiIcon *focused = window->focusIcon;
    if (key == '4' && (row >= 0 || focused == nextButton)) {
        guiex_setFocus(window, backButton);
        return 1;
    }
    if (key == '6' && row >= 0) {
        guiex_setFocus(window, s.hasNext ? nextButton : backButton);
        return 1;
    }
    if (key == '6' && focused == backButton) {
        if (s.hasNext) guiex_setFocus(window, nextButton);
        return 1;
    }
    if ((key == '6' || key == '2') && focused == nextButton) return 1;
    return 0;
}

} // namespace
FW_RESET(recent_reset, FWRESET_APPS);

GuiWindow *recent_createWindow(int mode)
{
    s = Recent{};
    s.mode = mode;
    return guiex_createWindow(IDW_RECENT, recentWndProc);
}

int recentWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillPage(window); return 1;
    case WM_GUI_KEY: {
        int row = rowOf(window->focusIcon);
        switch (param2) {
        case KEY_CANCEL: back(window, 0); return 1;
        case KEY_MENU:
            gui_freezeDisplay(1);
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        case KEY_OPTIONS:
            if (s.hasNext) turn(window, 1, 0);
            return 1;
        case '2':
            if (row == kRows - 1 && s.hasNext) {
                turn(window, 1, 0);
                return 1;
            }
            return sideKey(window, row, param2);
        case '4':
        case '6': return sideKey(window, row, param2);
        case '8':
            if (row == 0 && s.page > 0) {
                turn(window, -1, kRows - 1);
                return 1;
            }
            return 0;
        default: return 0;
        }
    }
    case WM_GUI_NOTIFY: {
        if (param1 == IDI_RECENT_BACKBUTTON_BUTBACKUP) back(window, -1);
        // The page after from its first row: on the last page the next button is gone.
        else if (param1 == IDI_RECENT_NEXTBUTTON_BUTNEXTUP && s.hasNext) turn(window, 1, 0);
        for (int i = 0; i < kRows; i++)
            if (kRowIds[i] == param1 && shown(s.records[i])) {
                GuiWindow *details = destdetail_createWindow(s.mode, &s.records[i]);
                if (details != nullptr) guiex_doModal(window, details);
            }
        return 1;
    }
    case WM_GUI_CANCEL: guiex_endModal(window, GUI_IDOK); return 1;
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        // A card change reloaded the maps: the rows may name places that are gone.
        if (param1 == IDW_MAPRELOAD && param2 == GUI_IDOK) param2 = GUI_IDMENU;
        if (param2 == 2 || param2 == 3 || param2 == 4 || param2 == 12 || param2 == GUI_IDMENU) {
            gui_freezeDisplay(1);
            guiex_endModal(window, param2);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER: return 1;
    default: return 0;
    }
}

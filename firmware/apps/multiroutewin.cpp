/*
 * Shows the trip plan as pages of six stops and lets the user open, reorder, delete, save or start
 * it. The stops belong to the plan in memory; this screen keeps only the selection, the page and
 * whether a stop is being moved. Handlers change the selection or the plan and then call
 * multiroute_refresh(), which works out the page and sets up the icons and the focus from them. A
 * move changes memory alone until the stop is pressed, which saves it; leaving the move in another
 * way reads the file again. Child screens report back through WM_GUI_MODAL.
 */
#include "apps/multiroutewin.h"

#include "apps/destdetail.h"
#include "apps/destination.h"
#include "apps/favedit.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/menus.h"
#include "apps/multiroutefile.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr uint8_t kMovingFrame = 11;
constexpr int kKeyDown = '2', kKeyUp = '8', kKeyLeft = '4', kKeyRight = '6';

const int kItems[MULTIROUTE_PER_PAGE] = {IDI_MR_ITEM1, IDI_MR_ITEM2, IDI_MR_ITEM3,
                                         IDI_MR_ITEM4, IDI_MR_ITEM5, IDI_MR_ITEM6};

struct State {
    // Index in the whole plan, not on the page; -1 when no stop is selected.
    int selected = -1;
    // Derived from `selected` by multiroute_refresh(); other code changes the selection, not the
    // page.
    int page = 0;
    // While set, `selected` is the stop being moved and the plan in memory may differ from the
    // file.
    int moving = 0;
    uint8_t itemFrame = 0; // the stop buttons' own frame style
};
State s;
void forget() { s = State{}; }

int stops() { return multiroute_getStopCount(); }
TripRecord &record(int n) { return multiroute_plan()[n]; }

int itemIndex(int id)
{
    for (int i = 0; i < MULTIROUTE_PER_PAGE; ++i)
        if (kItems[i] == id) return i;
    return -1;
}

void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

void abandonMove()
{
    if (!s.moving) return;
    multiroute_load(); // the reordering is lost
    s.moving = 0;
}

// The page follows by itself: selecting stop 6 shows page 1. An index outside the plan ends as no
// selection on page 0.
void select(GuiWindow *window, int n)
{
    s.selected = n;
    multiroute_refresh(window);
}

void close(GuiWindow *window, int result) { guiex_endModal(window, result); }

void previousPage(GuiWindow *window)
{
    // Going back from the first page leaves the planner; from page 2 it selects stop 6, the first
    // of page 1.
    if (s.page == 0) {
        close(window, GUI_IDCANCEL);
        return;
    }
    select(window, (s.page - 1) * MULTIROUTE_PER_PAGE);
}

void nextPage(GuiWindow *window)
{
    // With 7 stops, (7 - 1) / 6 = 1, so page 0 has a successor; with 6 stops it has none. An empty
    // plan gives -1 / 6 = 0 and stays on page 0.
    if ((stops() - 1) / MULTIROUTE_PER_PAGE > s.page) select(window, (s.page + 1) * MULTIROUTE_PER_PAGE);
    else multiroute_refresh(window);
}

// The stop with its lines made afresh, the stored name kept first when it differs.
void showStop(GuiWindow *window, int n)
{
    TripRecord &r = record(n);
    // The work is done on a copy, so the plan itself keeps its stored lines.
    DestinationRecord shown = r.destination;
    if (shown.type != DEST_TYPE_EMPTY) {
        DestinationRecord fresh = shown;
        destination_formatLines(&fresh);
        if (main_strcasecmp(fresh.lines[0], shown.lines[0]) != 0) {
            for (int i = DEST_LINES - 1; i > 0; --i) std::memcpy(shown.lines[i], fresh.lines[i - 1], DEST_LINE_SIZE);
        } else {
            std::memcpy(shown.lines, fresh.lines, sizeof shown.lines);
        }
    }
    GuiWindow *detail = destdetail_createWindow(3, &shown);
    if (detail != nullptr) guiex_doModal(window, detail);
}

void pressItem(GuiWindow *window, int n)
{
    if (n < 0 || n >= stops()) return;
    // During a move, pressing an item means "put it down here": the new order is saved and no
    // details open.
    if (s.moving) {
        s.moving = 0;
        multiroute_savePlan();
        multiroute_refresh(window);
        return;
    }
    s.selected = n;
    showStop(window, n);
}

void deleteSelected(GuiWindow *window)
{
    if (s.selected < 0 || s.selected >= stops()) return;
    multiroute_deleteStop(window, s.selected);
    if (stops() == 0) s.selected = -1;
    else if (s.selected >= stops()) s.selected = stops() - 1;
    multiroute_refresh(window);
}

// Keys 2 and 8 on a stop: move it while moving, else walk the stops across pages.
int stepKey(GuiWindow *window, int key)
{
    GuiIcon *focus = window->focusIcon;
    int id = focus != nullptr ? resource_getIconId(focus) : 0;
    // Down from the back button enters the list at the first stop of this page.
    if (id == IDI_TEXTLIST_MRBACK_BUTBACKUP && key == kKeyDown && stops() > 0) {
        select(window, s.page * MULTIROUTE_PER_PAGE);
        return 1;
    }
    int i = itemIndex(id);
    if (i < 0) return 0;
    int n = s.page * MULTIROUTE_PER_PAGE + i;
    int other = key == kKeyDown ? n + 1 : n - 1;
    if (s.moving) {
        // The moving stop trades places with its neighbour and stays selected, so the page turns
        // when it goes from 5 to 6. At either end of the plan the key is used up without effect.
        if (other >= 0 && other < stops()) {
            TripRecord t = record(n);
            record(n) = record(other);
            record(other) = t;
            select(window, other);
        }
        return 1;
    }
    if (other < 0) {
        guiex_setFocus(window, GET_ICON(IDI_TEXTLIST_MRBACK_BUTBACKUP));
        return 1;
    }
    if (other >= stops()) {
        // Below the last stop the focus goes to Add, or to Clear when the plan is full, as Add is
        // then disabled.
        guiex_setFocus(window, GET_ICON(stops() >= TRIP_RECORDS ? IDI_MR_CLEAR : IDI_MR_ADD));
        return 1;
    }
    select(window, other);
    return 1;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int multiroute_getSelected() { return s.selected; }
int multiroute_getPage() { return s.page; }
int multiroute_isMoving() { return s.moving; }

GuiWindow *multiroute_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_MULTIROUTEWINDOW, multirouteWndProc);
    if (window == nullptr) return nullptr;
    GuiIcon *hint = GET_ICON(IDI_MULTIROUTEWINDOW_HINT);
    if (hint != nullptr && hint->data != nullptr) static_cast<char *>(hint->data)[0] = '\0';
    GuiIcon *first = GET_ICON(kItems[0]);
    // Taken from the fresh icon, before a refresh can give it the moving frame, so that
    // multiroute_refresh() can put it back after a move.
    s.itemFrame = first != nullptr ? first->frameStyle : 0;
    gui_showWindow(window, 1);
    return window;
}

void multiroute_refresh(GuiWindow *window)
{
    int count = stops();
    // A selection that no longer fits the plan is dropped here, so callers may pass on an index
    // without checking it.
    if (s.selected < 0 || s.selected >= count) {
        s.selected = -1;
        s.page = 0;
    } else {
        s.page = s.selected / MULTIROUTE_PER_PAGE;
    }
    for (int i = 0; i < MULTIROUTE_PER_PAGE; ++i) {
        GuiIcon *item = GET_ICON(kItems[i]);
        if (item == nullptr) continue;
        int n = s.page * MULTIROUTE_PER_PAGE + i;
        // Page 2 spans 12 to 17 but the plan ends at 13, so the last four items stay blank and
        // disabled.
        const char *line = n < TRIP_RECORDS ? record(n).destination.lines[0] : "";
        if (item->data != nullptr) main_safeStrncpy(static_cast<char *>(item->data), line, item->def->maxLength);
        gui_setIconDisabled(window, item, line[0] == '\0');
        item->frameStyle = s.moving && n == s.selected ? kMovingFrame : s.itemFrame;
    }
    bool empty = count == 0;
    // During a move these four buttons are off, which leaves putting the stop down or giving up
    // the move.
    gui_setIconDisabled(window, GET_ICON(IDI_MR_ADD), count >= TRIP_RECORDS || s.moving);
    gui_setIconDisabled(window, GET_ICON(IDI_MR_GO), empty || s.moving);
    gui_setIconDisabled(window, GET_ICON(IDI_MR_CLEAR), empty || s.moving);
    gui_setIconDisabled(window, GET_ICON(IDI_MR_SAVE), empty || s.moving);
    gui_showIcon(window, GET_ICON(IDI_TEXTLIST_MRNEXT_BUTNEXTUP), count > 0 && (count - 1) / MULTIROUTE_PER_PAGE > s.page);
    // Stop 8 is item 8 % 6 = 2 of its page.
    if (s.selected >= 0) guiex_setFocus(window, GET_ICON(kItems[s.selected % MULTIROUTE_PER_PAGE]));
    else guiex_setFocus(window, GET_ICON(empty ? IDI_MR_ADD : IDI_MR_GO));
    repaint(window);
}

int multirouteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW:
        s.selected = -1;
        s.moving = 0;
        multiroute_refresh(window);
        return 1;
    case WM_GUI_HIDE: favedit_setMode(1); return 1;
    case WM_GUI_KILLFOCUS:
        // Losing the focus during a move gives it up, so the unsaved order is not left in memory.
        abandonMove();
        return 1;
    case WM_GUI_CANCEL:
    case 12: close(window, GUI_IDOK); return 1;
    case WM_GUI_MODAL:
        switch (param2) {
        case 1:
            if (param1 == IDW_MAPRELOAD) close(window, 1);
            else multiroute_refresh(window);
            return 1;
        case 2:
        case 3:
        case GUI_IDMENU: close(window, param2); return 1;
        case 12:
            // The plan is read from its file again and its last stop selected; with no stops the
            // index becomes -1, no selection.
            multiroute_load();
            s.selected = stops() - 1;
            multiroute_refresh(window);
            return 1;
        case 15: deleteSelected(window); return 1;
        case 16:
            // A single stop has nowhere to move to, so the mode is not entered.
            if (stops() > 1) s.moving = 1;
            multiroute_refresh(window);
            return 1;
        default: multiroute_refresh(window); return 1;
        }
    case WM_GUI_KEY:
        switch (param2) {
        case KEY_CANCEL:
            // The first press only gives up the move and restores the saved order; the next one
            // goes back a page or closes.
            if (s.moving) {
                abandonMove();
                multiroute_refresh(window);
            } else {
                previousPage(window);
            }
            return 1;
        case KEY_MENU: close(window, GUI_IDMENU); return 1;
        case KEY_OPTIONS:
            // Comes before the page turn: nextPage() changes the selection, which during a move is
            // the moving stop.
            abandonMove();
            nextPage(window);
            return 1;
        case kKeyDown:
        case kKeyUp: return stepKey(window, param2);
        case kKeyLeft:
        // Left and right are used up during a move so that the focus stays on the moving stop;
        // otherwise they are left unhandled.
        case kKeyRight: return s.moving && itemIndex(resource_getIconId(window->focusIcon)) >= 0 ? 1 : 0;
        case '1':
        case '3':
        case '7':
        case '9': return 1;
        default: return 0;
        }
    case WM_GUI_NOTIFY: {
        int i = itemIndex(param1);
        if (i >= 0) {
            pressItem(window, s.page * MULTIROUTE_PER_PAGE + i);
            return 1;
        }
        switch (param1) {
        case IDI_MR_ADD: {
            // The 2 is DESTMENU_FROM_TRIP, which gives the menu its "add to trip" title and hides
            // "My Home".
            GuiWindow *menu = menus_openDestMenu(2);
            if (menu != nullptr) guiex_doModal(window, menu);
            return 1;
        }
        case IDI_MR_CLEAR:
            // Clears the file as well as the memory, at once and without asking.
            multiroute_clearPlan();
            s.selected = -1;
            multiroute_refresh(window);
            guiex_setFocus(window, GET_ICON(IDI_MR_ADD));
            return 1;
        case IDI_MR_SAVE:
            if (stops() > 0) {
                favedit_setRecord(-1);
                GuiWindow *editor = favedit_editTripPlan();
                if (editor != nullptr) guiex_doModal(window, editor);
            }
            return 1;
        case IDI_MR_GO:
            map_resetReachedWaypoint();
            close(window, MULTIROUTE_RESULT_GO);
            return 1;
        case IDI_TEXTLIST_MRBACK_BUTBACKUP: previousPage(window); return 1;
        case IDI_TEXTLIST_MRNEXT_BUTNEXTUP: nextPage(window); return 1;
        default: return 1;
        }
    }
    case WM_GUI_CREATE:
    case WM_GUI_SETFOCUS:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER:
    case WM_GUI_DESTROY: return 1;
    default: return 0;
    }
}

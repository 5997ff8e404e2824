// The favourites list (eight rows a page, the home first on page 0 when there is one; a ninth
// record read says whether a next page exists) and the favourite screen of a chosen row.
#include "apps/destpreview.h"
#include "apps/favedit.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include "apps/favorites.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/textentry.h"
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
const int kRowIds[kRows] = {IDI_FAVLIST1, IDI_FAVLIST2, IDI_FAVLIST3, IDI_FAVLIST4,
                            IDI_FAVLIST5, IDI_FAVLIST6, IDI_FAVLIST7, IDI_FAVLIST8};
constexpr int kMinShortened = 5;
constexpr int kPreviewTimer = 1044;

// One static instance serves both the list and the favourite screen. records and used hold one
// entry more than the rows on screen; entry kRows is read only to learn whether another page
// follows. shownRows is the last used row plus one, or 0 for an empty page. editName and entry
// must stay here rather than on the stack, because the edited name is read back in a later
// message, after the handler that started the entry has returned.
struct FavList {
    int page;
    uint8_t home;
    uint8_t used[kRows + 1];
    uint8_t hasNext;
    int shownRows;
    uint8_t records[kRows + 1][FAV_RECORD_SIZE];
    char editName[257];
    TextEntry entry;
    DestPreview preview;
};
FavList s;

// Clearing the page is enough: creating the list window reads the rows again, and creating the
// favourite screen rebuilds the preview.
void favlist_reset() { s.page = 0; }

// A record counts as used when the type byte of its first stop is not empty; its name plays no
// part.
bool isUsed(const uint8_t *record) { return record[FAV_STOPS] != DEST_TYPE_EMPTY; }

// A name too wide for its row loses characters from the end, the last three before the cut
// shown as "...", never below five characters.
void fitName(char *out, int size, const char *name, const GuiIcon *row)
{
    main_safeStrncpy(out, name, static_cast<uint32_t>(size));
    int width = row->def->rect.right - row->def->rect.left - 10;
    int n = static_cast<int>(std::strlen(out));
    // "Station Road" (12 characters) becomes "Station ..." at n = 11, then "Station..." at n = 10,
    // and "St..." at the limit of 5. The text is measured again after each cut because the width
    // depends on the font. A name of five characters or fewer stays whole even when it is too
    // wide.
    while (n > kMinShortened && main_getTextWidth(out, row->font) > width) {
        n--;
        out[n] = '\0';
        for (int i = n - 3; i < n; i++) out[i] = '.';
    }
}

// The home icon's picture follows the focus on its row: the icon's second picture (the
// table entry after its own) while the first row has the focus.
const void *homePicture(bool selected)
{
    // The scan starts at entry 1 and ends at the entry with an empty name and id 0. Looking at t[i
    // + 1] stays inside the table, since at least that end entry follows a match. When the next
    // entry has another id there is no second picture, and the first serves both states. Null
    // comes back when there is no table or no match.
    const ResourceEntry *t = resource_getTable();
    if (t == nullptr) return nullptr;
    for (int i = 1; !(t[i].name != nullptr && t[i].name[0] == '\0' && t[i].id == 0); i++)
        if (t[i].id == IDI_FAVLIST_MYHOMEICON_MYHOME)
            return selected && t[i + 1].id == IDI_FAVLIST_MYHOMEICON_MYHOME ? t[i + 1].data : t[i].data;
    return nullptr;
}

void drawHomeIcon(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    // The picture is chosen again at each draw, so a redraw of the icon is all that a change of
    // focus needs. The test is on the first row, not on the icon itself.
    icon->data = const_cast<void *>(homePicture(window->focusIcon == GET_ICON(kRowIds[0])));
    gui_drawBitmap(window, icon, rect, clip);
}

// Record 0 is kept for the home. With a home, page 0 starts at record 0 and page 1 at record 8;
// without one they start at 1 and 9, so the empty home slot never takes up a row.
int firstRecord() { return s.page * kRows + (s.home ? 0 : 1); }

// Rereads the current page from the favourites store and rewrites the row texts, the visibility of
// the icons and the title. s.home has to be set before firstRecord() is used, as it shifts the
// records by one.
void fillPage(GuiWindow *window)
{
    s.home = favorites_hasHome() ? 1 : 0;
    int count = favorites_count();
    for (;;) {
        // favorites_read may return fewer records than asked for. Rows past that number keep old
        // bytes in s.records, and the cleared flag is what hides them.
        std::memset(s.used, 0, sizeof s.used);
        int got = favorites_read(firstRecord(), kRows + 1, s.records[0]);
        for (int i = 0; i < got && i <= kRows; i++) s.used[i] = isUsed(s.records[i]) ? 1 : 0;
        // If the first record of the page is free, the page before is tried, down to page 0, which
        // is accepted even when empty. For example, deleting the only favourite on page 1 leads
        // back to page 0.
        if (s.page == 0 || s.used[0]) break;
        s.page--; // the page emptied by deletions
    }
    s.shownRows = 0;
    for (int i = 0; i < kRows; i++) {
        GuiIcon *row = GET_ICON(kRowIds[i]);
        bool homeRow = s.page == 0 && s.home && i == 0;
        char text[260];
        if (homeRow) std::snprintf(text, sizeof text, "     %s", GET_STRING(IDS_FAVORITE_MY_HOME));
        else fitName(text, sizeof text, reinterpret_cast<const char *>(s.records[i]), row);
        main_safeStrncpy(GET_STRING(kRowIds[i]), text, row->def->maxLength);
        gui_showIcon(window, row, s.used[i]);
        if (s.used[i]) s.shownRows = i + 1;
    }
    gui_showIcon(window, GET_ICON(IDI_FAVLIST_MYHOMEICON_MYHOME), s.page == 0 && s.home);
    s.hasNext = s.used[kRows];
    gui_showIcon(window, GET_ICON(IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP), s.hasNext);
    // With a count of 11, page 1 gives first = 9 and last = 11, the smaller of 11 and 16. An empty
    // list gives 0 and 0. The format comes from a string resource and must take three integers in
    // this order.
    int first = count > 0 ? s.page * kRows + 1 : 0;
    int last = count < s.page * kRows + kRows ? count : s.page * kRows + kRows;
    std::snprintf(GET_STRING(IDI_FAVLIST_TITLE), GET_ICON(IDI_FAVLIST_TITLE)->def->maxLength,
                  GET_STRING(IDS_FAVORITE_FAVORITE), first, last, count);
    gui_redrawRect(window, &window->outerRect);
}

// The caller must know that the page exists: hasNext before going forward, page above 0 before
// going back, as nothing here stops the page from turning negative. A focusRow that is not shown
// on the new page leaves the focus where it was.
void turn(GuiWindow *window, int by, int focusRow)
{
    s.page += by;
    fillPage(window);
    if (focusRow >= 0 && focusRow < s.shownRows) guiex_setFocus(window, GET_ICON(kRowIds[focusRow]));
}

// Goes back one page at a time, and closes the list only from page 0.
void back(GuiWindow *window)
{
    if (s.page == 0) guiex_endModal(window, GUI_IDCANCEL);
    else turn(window, -1, 0);
}

// Returns -1 for an icon that is not a row; listKey takes that as a button, and openRow ignores
// it.
int rowOf(const GuiIcon *icon)
{
    for (int i = 0; i < kRows; i++)
        if (GET_ICON(kRowIds[i]) == icon) return i;
    return -1;
}

void focus(GuiWindow *window, int id) { guiex_setFocus(window, GET_ICON(id)); }

// Keys 2/1 down, 6/3 right, 4/7 left, 8/9 up on the rows and the two buttons; 0 leaves the
// key to the toolkit.
int listKey(GuiWindow *window, int row, int key)
{
    enum { NONE, DOWN, RIGHT, LEFT, UP } dir = NONE;
    if (key == '2' || key == '1') dir = DOWN;
    else if (key == '6' || key == '3') dir = RIGHT;
    else if (key == '4' || key == '7') dir = LEFT;
    else if (key == '8' || key == '9') dir = UP;
    if (dir == NONE) return 0;
    // On an empty page both row targets become the Back button, so the focus is not put on a
    // hidden row.
    int lastRow = s.shownRows > 0 ? kRowIds[s.shownRows - 1] : IDI_FAVLIST_BACKBUTTON_BUTBACKUP;
    int firstRow = s.shownRows > 0 ? kRowIds[0] : IDI_FAVLIST_BACKBUTTON_BUTBACKUP;
    int next = s.hasNext ? IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP : 0;
    int id = resource_getIconId(window->focusIcon);
    if (row >= 0) {
        switch (dir) {
        case LEFT: focus(window, IDI_FAVLIST_BACKBUTTON_BUTBACKUP); return 1;
        case RIGHT: focus(window, next != 0 ? next : IDI_FAVLIST_BACKBUTTON_BUTBACKUP); return 1;
        case DOWN:
            // Down on the eighth row continues on the first row of the next page. Otherwise only
            // the step from row 0 to row 1 is made here, and 0 is returned for the rest.
            if (row == kRows - 1 && s.hasNext) {
                turn(window, 1, 0);
                return 1;
            }
            if (row == 0 && s.shownRows > 1) {
                focus(window, kRowIds[1]);
                return 1;
            }
            return 0;
        case UP:
            // Up from row 1 is the counterpart of that step. Up from row 0 goes to the eighth row
            // of the page before, or to the Back button on page 0.
            if (row == 1) {
                focus(window, kRowIds[0]);
                return 1;
            }
            if (row != 0) return 0;
            if (s.page > 0) turn(window, -1, kRows - 1);
            else focus(window, IDI_FAVLIST_BACKBUTTON_BUTBACKUP);
            return 1;
        default: return 0;
        }
    }
    if (id == IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP) {
        if (dir == DOWN) focus(window, firstRow);
        else if (dir == LEFT) focus(window, IDI_FAVLIST_BACKBUTTON_BUTBACKUP);
        else if (dir == UP) focus(window, lastRow);
        return 1; // right: consumed
    }
    if (id == IDI_FAVLIST_BACKBUTTON_BUTBACKUP) {
        if (dir == DOWN) focus(window, firstRow);
        else if (dir == RIGHT && next != 0) focus(window, next);
        else if (dir == UP) focus(window, lastRow);
        return 1; // left: consumed
    }
    return 0;
}

void openRow(GuiWindow *window, int row)
{
    // The used test also covers a press on the home icon, which arrives here as row 0.
    if (row < 0 || !s.used[row]) return;
    // This is a list position, not a record number: page 1, row 2 is position 10, which is record
    // 10 with a home and record 11 without. The position must be set before favedit_load, which
    // reads the record it selects.
    favedit_setRecord(s.page * kRows + row);
    if (!favedit_load()) return;
    GuiWindow *screen = guiex_createWindow(IDW_FAVOURITE, favouriteWndProc);
    if (screen != nullptr) guiex_doModal(window, screen);
}

// ---- The favourite screen ----

int hintOf(int id)
{
    switch (id) {
    case IDI_FAVOURITE_GO: return IDS_FAVORITE_GOING_TO;
    case IDI_FAVOURITE_MAPVIEW: return IDS_FAVORITE_SHOW_ON_MAP;
    case IDI_FAVOURITE_SAVE: return IDS_FAVORITE_SAVE_AS;
    case IDI_FAVOURITE_ADDTOTRIP: return IDS_FAVORITE_ADD_TO_TRIP;
    case IDI_FAVOURITE_PROPERTY_PROPERTYICON: return IDS_FAVORITE_SHOW_DETAIL;
    case IDI_FAVOURITE_DELETE: return IDS_FAVORITE_DELETE_IT;
    case IDI_FAVOURITE_EDITTEXT: return IDS_FAVORITE_EDIT_TEXT;
    default: return IDS_FAVORITE_BACK_TO;
    }
}

// The title doubles as a hint for the focused icon, so it has to be set again with each move of
// the focus. Only the title's own rectangle is redrawn. Record 0 is the home already, so the "or
// as My Home" part is left out for it.
void setHint(GuiWindow *window, int id)
{
    char text[80];
    if (id == IDI_FAVOURITE_SAVE && favedit_recordIndex() != 0)
        std::snprintf(text, sizeof text, "%s %s", GET_STRING(IDS_FAVORITE_SAVE_AS),
                      GET_STRING(IDS_FAVORITE_OR_AS_MYHOME));
    else main_safeStrncpy(text, GET_STRING(hintOf(id)), sizeof text);
    main_safeStrncpy(GET_STRING(IDI_FAVOURITE_TITLE), text, GET_ICON(IDI_FAVOURITE_TITLE)->def->maxLength);
    GuiIcon *title = GET_ICON(IDI_FAVOURITE_TITLE);
    Rect r;
    if (gui_getIconRect(window, title, &r)) gui_redrawRect(window, &r);
}

void fillFavourite(GuiWindow *window)
{
    // The home shows a fixed label in place of the editable name. In mode 2, Add to trip takes the
    // place of Go, and Save and Delete are disabled.
    bool home = favedit_recordIndex() == 0;
    bool trip = favedit_mode() == 2;
    main_safeStrncpy(GET_STRING(IDI_FAVOURITE_EDITTEXT), reinterpret_cast<const char *>(favedit_record()),
                     GET_ICON(IDI_FAVOURITE_EDITTEXT)->def->maxLength);
    gui_showIcon(window, GET_ICON(IDI_FAVOURITE_EDITTEXT), !home);
    gui_showIcon(window, GET_ICON(IDI_FAVOURITE_LABELMYHOME), home);
    gui_setIconDisabled(window, GET_ICON(IDI_FAVOURITE_SAVE), trip);
    gui_setIconDisabled(window, GET_ICON(IDI_FAVOURITE_DELETE), trip);
    gui_showIcon(window, GET_ICON(IDI_FAVOURITE_GO), !trip);
    gui_showIcon(window, GET_ICON(IDI_FAVOURITE_ADDTOTRIP), trip);
    int focus = trip ? IDI_FAVOURITE_ADDTOTRIP : IDI_FAVOURITE_GO;
    guiex_setFocus(window, GET_ICON(focus));
    setHint(window, focus);
    // The preview: centred on the last stop, every stop joined in order.
    const uint8_t *record = favedit_record();
    int32_t stops = 0;
    // The record is a plain byte array, so numbers are copied out with memcpy rather than read
    // through a cast pointer that might be misaligned. A count outside 0 to FAV_MAX_STOPS is
    // treated as no stops, because it limits the loop that fills the path arrays.
    std::memcpy(&stops, record + FAV_STOP_COUNT, sizeof stops);
    if (stops < 0 || stops > FAV_MAX_STOPS) stops = 0;
    s.preview = DestPreview{};
    s.preview.zoomIndex = 3;
    s.preview.crossHair = 1;
    s.preview.pathCount = static_cast<uint8_t>(stops);
    for (int i = 0; i < stops; i++) {
        const uint8_t *stop = record + FAV_STOPS + i * FAV_STOP_SIZE;
        // Within a stop, x lies at byte 76 and y at byte 80, four bytes each.
        std::memcpy(&s.preview.pathX[i], stop + 4 + 72, 4);
        std::memcpy(&s.preview.pathY[i], stop + 4 + 76, 4);
    }
    // Without stops the centre keeps the value that the fresh DestPreview gave it.
    if (stops > 0) {
        s.preview.x = s.preview.pathX[stops - 1];
        s.preview.y = s.preview.pathY[stops - 1];
    }
    destpreview_attach(window, IDI_FAVOURITE_MAPVIEW, &s.preview);
    gui_redrawRect(window, &window->outerRect);
}

struct Move {
    int from, left, right, up, down; // 0: left to the toolkit, -1: stay
};
// A move to STAY uses up the key without moving the focus, while 0 hands the key on.
constexpr int STAY = -1;

// Focus moves of the favourite screen (keys 4, 6, 8, 2), by mode.
const Move kTripMoves[] = {
    {IDI_FAVOURITE_MAPVIEW, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_ADDTOTRIP, IDI_FAVOURITE_EDITTEXT,
     IDI_FAVOURITE_ADDTOTRIP},
    {IDI_FAVOURITE_ADDTOTRIP, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_MAPVIEW,
     IDI_FAVOURITE_MAPVIEW},
    {IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_ADDTOTRIP, IDI_FAVOURITE_ADDTOTRIP, IDI_FAVOURITE_MAPVIEW,
     IDI_FAVOURITE_MAPVIEW},
    {IDI_FAVOURITE_EDITTEXT, STAY, STAY, IDI_FAVOURITE_ADDTOTRIP, IDI_FAVOURITE_MAPVIEW},
};
// Left runs in a ring through Go, Delete, Save, Back and Go again, and right runs the other way.
// Up from these four leads to the map.
const Move kMoves[] = {
    {IDI_FAVOURITE_MAPVIEW, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_GO, IDI_FAVOURITE_EDITTEXT, IDI_FAVOURITE_GO},
    {IDI_FAVOURITE_GO, IDI_FAVOURITE_DELETE, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_MAPVIEW, STAY},
    {IDI_FAVOURITE_DELETE, IDI_FAVOURITE_SAVE, IDI_FAVOURITE_GO, IDI_FAVOURITE_MAPVIEW, IDI_FAVOURITE_MAPVIEW},
    {IDI_FAVOURITE_SAVE, IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_DELETE, IDI_FAVOURITE_MAPVIEW,
     IDI_FAVOURITE_MAPVIEW},
    {IDI_FAVOURITE_BACK_BUTBACKUP, IDI_FAVOURITE_GO, IDI_FAVOURITE_SAVE, IDI_FAVOURITE_MAPVIEW, IDI_FAVOURITE_MAPVIEW},
    {IDI_FAVOURITE_EDITTEXT, STAY, STAY, IDI_FAVOURITE_GO, IDI_FAVOURITE_MAPVIEW},
};

int moveFocus(GuiWindow *window, int key)
{
    bool trip = favedit_mode() == 2;
    const Move *table = trip ? kTripMoves : kMoves;
    // These are the row counts of the two tables and must change with them; a row beyond the count
    // would never be matched.
    int n = trip ? 4 : 6;
    for (int i = 0; i < n; i++) {
        if (window->focusIcon != GET_ICON(table[i].from)) continue;
        // The codes are the digits '4', '6', '8' and, for the last branch, '2'. The caller passes
        // no others, so down needs no test of its own.
        int to = key == 52 ? table[i].left : key == 54 ? table[i].right : key == 56 ? table[i].up : table[i].down;
        if (to == STAY) return 1;
        // The name field takes part only while it is shown (not for the home).
        if (to == IDI_FAVOURITE_EDITTEXT && !GET_ICON(to)->visible)
            to = trip ? IDI_FAVOURITE_ADDTOTRIP : IDI_FAVOURITE_GO;
        if (to == 0) return 0;
        guiex_setFocus(window, GET_ICON(to));
        setHint(window, to);
        return 1;
    }
    return 0;
}

// The display is frozen before the window ends, and whoever handles the resulting WM_GUI_MODAL
// must release it with gui_freezeDisplay(0), as both window procedures below do first.
void endScreen(GuiWindow *window, int result)
{
    gui_freezeDisplay(1);
    guiex_endModal(window, result);
}

} // namespace
FW_RESET(favlist_reset, FWRESET_APPS);

GuiWindow *favlist_createWindow()
{
    s.page = 0;
    return guiex_createWindow(IDW_FAVLIST, favlistWndProc);
}

int favlistWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE:
        gui_setIconDrawFunction(window, GET_ICON(IDI_FAVLIST_MYHOMEICON_MYHOME), drawHomeIcon, nullptr);
        fillPage(window);
        if (s.shownRows > 0) guiex_setFocus(window, GET_ICON(kRowIds[0]));
        return 1;
    case WM_GUI_KEY: {
        int row = rowOf(window->focusIcon);
        int result = 0;
        switch (param2) {
        case KEY_CANCEL: back(window); return 1;
        case KEY_MENU:
            gui_freezeDisplay(1);
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        case KEY_OPTIONS:
            if (s.hasNext) turn(window, 1, 0);
            return 1;
        default: result = listKey(window, row, param2); break;
        }
        return result;
    }
    // An icon that is neither a button, the home icon nor a row gives row -1, and openRow then
    // does nothing.
    case WM_GUI_NOTIFY:
        if (param1 == IDI_FAVLIST_BACKBUTTON_BUTBACKUP) back(window);
        else if (param1 == IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP && s.hasNext) turn(window, 1, 0);
        else if (param1 == IDI_FAVLIST_MYHOMEICON_MYHOME) openRow(window, 0);
        else openRow(window, rowOf(GET_ICON(param1)));
        return 1;
    case WM_GUI_CANCEL: guiex_endModal(window, GUI_IDOK); return 1;
    // Sent when a window opened from the list has ended: param1 is that window's id and param2 its
    // result. Some results close the list as well and are passed on to its opener; after the
    // others the list stays open.
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        if (param1 == IDW_MAPRELOAD && param2 == GUI_IDOK) {
            endScreen(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == 2 || param2 == 3 || param2 == 13 || param2 == GUI_IDMENU || param2 == 12) {
            endScreen(window, param2);
            return 1;
        }
        // The favourite may have been renamed or deleted meanwhile, so the page is read again. If
        // the focused row is no longer shown, the focus moves to the first row. A focused button
        // gives -1 and keeps the focus.
        fillPage(window);
        if (rowOf(window->focusIcon) >= s.shownRows && s.shownRows > 0) guiex_setFocus(window, GET_ICON(kRowIds[0]));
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

int favouriteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillFavourite(window); return 1;
    // The map is not drawn with the window but when this timer fires. The timer is stopped at its
    // first tick, so the preview is rendered once for each show.
    case WM_GUI_SHOW: guiex_setTimer(window, 0, kPreviewTimer, nullptr); return 1;
    case WM_GUI_TIMER:
        if (param1 == kPreviewTimer) {
            guiex_killTimer(window, kPreviewTimer, nullptr);
            destpreview_render(window, IDI_FAVOURITE_MAPVIEW, &s.preview);
        }
        return 1;
    case WM_GUI_KEY:
        if (param2 == '+' || param2 == '-') {
            // The map is rendered again only when the zoom call reports a change.
            if (destpreview_zoom(&s.preview, param2)) destpreview_render(window, IDI_FAVOURITE_MAPVIEW, &s.preview);
            return 1;
        }
        if (param2 == KEY_MENU) {
            endScreen(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            endScreen(window, GUI_IDCANCEL);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveFocus(window, param2);
        return 0;
    case WM_GUI_NOTIFY: {
        // A result of -1 keeps the screen open, which is also what Go and Add to trip return after
        // asking a question. Any result from 0 up ends the screen with that value.
        int result = -1;
        switch (param1) {
        case IDI_FAVOURITE_PROPERTY_PROPERTYICON:
        case IDI_FAVOURITE_SAVE: {
            GuiWindow *editor = favedit_open();
            if (editor != nullptr) guiex_doModal(window, editor);
            break;
        }
        case IDI_FAVOURITE_EDITTEXT: {
            // The entry works on a copy of the name, so the current record stays as it is until
            // favedit_rename is called with the finished text.
            main_safeStrncpy(s.editName, reinterpret_cast<const char *>(favedit_record()), sizeof s.editName);
            s.entry = TextEntry{};
            s.entry.parentWindow = window;
            s.entry.text = s.editName;
            s.entry.textSize = sizeof s.editName;
            s.entry.enterSaves = 1;
            text_doLetterEntry(&s.entry);
            break;
        }
        case IDI_FAVOURITE_MAPVIEW: result = favedit_show(); break;
        case IDI_FAVOURITE_DELETE: {
            favedit_askDelete(window);
            break;
        }
        case IDI_FAVOURITE_GO: result = favedit_go(window, 0); break;
        case IDI_FAVOURITE_ADDTOTRIP: result = favedit_addToTrip(window); break;
        case IDI_FAVOURITE_BACK_BUTBACKUP: result = GUI_IDCANCEL; break;
        default: break;
        }
        if (result >= 0) endScreen(window, result);
        return 1;
    }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        if (param1 == IDW_TEXT && param2 == 1) {
            // A renamed favourite is saved by the editor's rules (duplicates, limit).
            favedit_rename(window, s.editName);
            return 1;
        }
        // The answer to a question asked by Go, Add to trip or Delete arrives here. The first
        // button counts as yes, and -1 from favedit_answer again means that the screen stays, so
        // it is repainted.
        if (param1 == IDW_MESSAGE_WINDOW) {
            int result = favedit_answer(window, param2 == GUI_IDBUTTON1);
            if (result >= 0) endScreen(window, result);
            else gui_redrawRect(window, &window->outerRect);
            return 1;
        }
        // When the editor ends with anything but cancel, this screen closes too and hands the
        // editor's result to the list. After a cancel it is only repainted.
        if (param1 == IDW_FAVEDIT && param2 != GUI_IDCANCEL) {
            endScreen(window, param2);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_CANCEL: endScreen(window, GUI_IDCANCEL); return 1;
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE: return 1;
    default: return 0;
    }
}

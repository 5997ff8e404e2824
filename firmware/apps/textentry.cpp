// The on-screen keyboard: three keyboards from string resources, the typed text with its
// cursor, the search at every key with the count in the title and two inline rows, and the
// list window that pages through the matches (8 rows, or 7 in the POI list).
#include "apps/textentry.h"
#include "engine/graphics/grbitmap.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"
#include "guicore/guidraw.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs one text entry at a time: startEntry checks the request, opens the keyboard window as a
// modal and lets openKeyboard fill it. Key presses change the request's own text buffer, and a
// change runs the search, whose count decides the title, the inline rows and whether the list can
// open. The list window pages through the same matches and hands its result back to textWndProc as
// WM_GUI_MODAL. Both windows share the state s, and endEntry closes the entry and reports the
// result through the callback.
constexpr int kKeys = 29;
constexpr int kOwnTextSize = 256;
constexpr int kInlineRows = 2;
constexpr int kRowText = 256;
constexpr int kCursorTimer = 1035;
constexpr int kCursorPeriod = 500; // ms of each phase of the blink
constexpr int kCancelHoldTimer = 1036;
constexpr int kListInputTimer = 1038;
// A keyboard string uses this character to keep a position without a key: setUpKeyboard hides the
// icon and handleNotify ignores a press on it.
constexpr uint8_t kHiddenKey = 0xA3;

enum Keyboard { KB_LETTER, KB_ALT, KB_NUMBER };

// The index here is also the index into the keyboard string, so the order must not change. An id
// names a place, not a character: on the number keyboard IDI_TEXT_KEY_A types whatever that string
// holds at 0.
const int kKeyIds[kKeys] = {
    IDI_TEXT_KEY_A, IDI_TEXT_KEY_B, IDI_TEXT_KEY_C,       IDI_TEXT_KEY_D,       IDI_TEXT_KEY_E,       IDI_TEXT_KEY_F,
    IDI_TEXT_KEY_G, IDI_TEXT_KEY_H, IDI_TEXT_KEY_I,       IDI_TEXT_KEY_J,       IDI_TEXT_KEY_K,       IDI_TEXT_KEY_L,
    IDI_TEXT_KEY_M, IDI_TEXT_KEY_N, IDI_TEXT_KEY_O,       IDI_TEXT_KEY_P,       IDI_TEXT_KEY_Q,       IDI_TEXT_KEY_R,
    IDI_TEXT_KEY_S, IDI_TEXT_KEY_T, IDI_TEXT_KEY_U,       IDI_TEXT_KEY_V,       IDI_TEXT_KEY_W,       IDI_TEXT_KEY_X,
    IDI_TEXT_KEY_Y, IDI_TEXT_KEY_Z, IDI_TEXT_KEY_SPACE_1, IDI_TEXT_KEY_SPACE_2, IDI_TEXT_KEY_SPACE_3,
};
// The two row tables must keep the lengths that pageSize() returns, 8 here and 7 for the POI rows,
// because fillList and the list's key handling index them up to that size.
const int kTextRows[] = {IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM02, IDI_TEXTLIST_ITEM03, IDI_TEXTLIST_ITEM04,
                         IDI_TEXTLIST_ITEM05, IDI_TEXTLIST_ITEM06, IDI_TEXTLIST_ITEM07, IDI_TEXTLIST_ITEM08};
const int kPoiRows[] = {IDI_POILIST_ITEM01, IDI_POILIST_ITEM02, IDI_POILIST_ITEM03, IDI_POILIST_ITEM04,
                        IDI_POILIST_ITEM05, IDI_POILIST_ITEM06, IDI_POILIST_ITEM07};
// Runs parallel to kPoiRows: fillList uses the same row number for a text and its picture.
const int kPoiIcons[] = {IDI_POILIST_ICON01, IDI_POILIST_ICON02, IDI_POILIST_ICON03, IDI_POILIST_ICON04,
                         IDI_POILIST_ICON05, IDI_POILIST_ICON06, IDI_POILIST_ICON07};

struct State {
    // Held by pointer, not copied: the caller's request and its text buffer must stay alive until
    // the entry has ended.
    TextEntry *request;
    // Null once the window is destroyed. textWndProc ignores messages for any window but this one.
    GuiWindow *keyboardWindow;
    GuiWindow *listWindow;
    // Lent to requests that come without a text buffer. The next such request empties it, so a
    // caller must read the result before then.
    char ownText[kOwnTextSize];
    int keyboard;
    // Matches of the last search, without the extra first row; slotCount() adds that one.
    int count;
    int listStart;       // first slot of the list page (slot 0 may be the first row)
    int listFocusRow;    // the row focused when the list opens (a preselected item's)
    uint8_t listAlone;   // the list was opened without the keyboard
    uint8_t listBlocked; // input ignored just after the list opened
    uint8_t cursorShown; // the blink's phase: '_' or a blank after the text
    // Set by endEntry and cleared by startEntry, so that one entry reports one result.
    uint8_t ended;
};
State s;

// Leaves request null, which makes both window procedures return 0 at once until startEntry sets a
// new one.
void textentry_reset() { s = State{}; }

char *typed() { return s.request->text; }
int typedLength() { return static_cast<int>(std::strlen(typed())); }

const char *stringOr(const char *given, int fallback)
{
    return given != nullptr && given[0] != '\0' ? given : GET_STRING(fallback);
}

// The fixed first row, or the typed text offered as the first row; 0 when there is none.
int firstRow(char *out, int size)
{
    // With out null nothing is written and only the presence of the row is asked. The result, 0 or
    // 1, is the shift between list slots and item numbers, so it depends on the current text and
    // count and must be asked again after either changes.
    const TextEntry *te = s.request;
    if (typedLength() == 0 && te->firstRowText != nullptr && s.count > 0) {
        if (out != nullptr) main_safeStrncpy(out, te->firstRowText, size);
        return 1;
    }
    // With exactly one match the typed text is not offered, and the match takes slot 0 itself.
    // With no match it is still offered, so the list can be opened although count is 0.
    if (te->offerTypedText && typedLength() > 0 && s.count != 1) {
        if (out != nullptr) std::snprintf(out, static_cast<size_t>(size), "%s\x85", typed());
        return 1;
    }
    return 0;
}

// Text of list slot k (the first row shifts the items by one); 0 past the end.
int slotText(int slot, char *out, int size)
{
    // With a first row present the shift is 1, so slot 3 asks getFunc for item 2. Without one,
    // slot and item numbers are equal.
    int shift = firstRow(nullptr, 0);
    if (slot < shift) return firstRow(out, size);
    int item = slot - shift;
    if (item >= s.count || s.request->getFunc == nullptr) return 0;
    // A getFunc that reports success without writing leaves an empty text instead of stale
    // characters.
    out[0] = '\0';
    return s.request->getFunc(out, size, item) ? 1 : 0;
}

int slotCount() { return s.count + firstRow(nullptr, 0); }

void setIconText(int id, const char *text)
{
    // The text is copied into the icon's own string, so its length is bounded by the maxLength of
    // the icon's definition; an icon without a definition has no bound and trips the assertion.
    GuiIcon *icon = GET_ICON(id);
    FW_ASSERT_MSG(icon != nullptr && icon->def != nullptr, "GET_ICON (text)");
    main_safeStrncpy(GET_STRING(id), text, icon->def->maxLength);
}

// ---- Keyboard window ----

const char *keyboardString()
{
    switch (s.keyboard) {
    case KB_ALT: return GET_STRING(IDS_TEXT_KB_ALT);
    case KB_NUMBER: return GET_STRING(IDS_TEXT_KB_NUM);
    default: return GET_STRING(IDS_TEXT_KB_STN);
    }
}

uint8_t keyChar(const char *keys, int position)
{
    // A string shorter than the keyboard gives 0 for its missing positions, which hides those
    // keys. The unsigned cast lets characters above 0x7F compare equal to kHiddenKey where char is
    // signed.
    return position < static_cast<int>(std::strlen(keys)) ? static_cast<uint8_t>(keys[position]) : 0;
}

void setUpKeyboard(GuiWindow *window, int keyboard)
{
    s.keyboard = keyboard;
    const char *keys = keyboardString();
    // The three small keys from position 26 give way to the wide space key when the string has
    // nothing but blanks, or nothing at all, there. A 26-character string therefore shows the wide
    // key; one other character at 26 to 28 brings the small keys back.
    bool wideSpace = true;
    for (int p = 26; p < kKeys; p++)
        if (keyChar(keys, p) != 0 && keyChar(keys, p) != ' ') wideSpace = false;
    for (int p = 0; p < kKeys; p++) {
        uint8_t c = keyChar(keys, p);
        char label[2] = {static_cast<char>(c), '\0'};
        setIconText(kKeyIds[p], label);
        bool shown = c != 0 && c != kHiddenKey && !(p >= 26 && wideSpace);
        gui_showIcon(window, GET_ICON(kKeyIds[p]), shown);
    }
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_SPACE), wideSpace);
    // The number key and its return key exclude each other, as do the alternate key and its own
    // return key, so a way back to the letters is shown on both other keyboards.
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_NUMBER), keyboard != KB_NUMBER);
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_STANDARD1), keyboard == KB_NUMBER);
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_ALT), keyboard != KB_ALT);
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_STANDARD2), keyboard == KB_ALT);
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_SPACE_BOTTOM), keyboard != KB_LETTER);
}

void focusKey(GuiWindow *window, int id)
{
    // A hidden key is skipped silently and the focus stays where it was; callers therefore set up
    // the keyboard before they focus a key.
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && icon->visible) guiex_setFocus(window, icon);
}

void showTypedText(GuiWindow *window)
{
    // One character always follows the text, '_' or a blank, so the blink changes just the last
    // position. text_drawEntryBox counts on that when it measures. A longer text from a caller's
    // larger buffer is cut to this size for display.
    char shown[kOwnTextSize + 2];
    std::snprintf(shown, sizeof shown, "%s%c", typed(), s.cursorShown ? '_' : ' ');
    setIconText(IDI_TEXT_TEXT, shown);
    gui_redrawRect(window, &GET_ICON(IDI_TEXT_TEXT)->rect);
}

void updateDisplay(GuiWindow *window)
{
    const TextEntry *te = s.request;
    if (te->genFunc == nullptr) return;
    int rows = 0;
    // Slots 0 and 1 are read even when the inline rows are not shown, because the number found
    // decides between the no-match title and the count title.
    for (int r = 0; r < kInlineRows; r++) {
        char text[kRowText] = "";
        if (slotText(r, text, sizeof text)) rows++;
        int id = r == 0 ? IDI_TEXT_ITEM01 : IDI_TEXT_ITEM02;
        setIconText(id, te->showInlineRows ? text : "");
        // Only a row that shows a match can be chosen.
        GuiIcon *row = GET_ICON(id);
        bool choosable = te->showInlineRows && text[0] != '\0';
        // True exactly when the row's state has to change: it is disabled but choosable, or
        // enabled but not choosable.
        if (row->disabled == choosable) {
            if (s.keyboardWindow != nullptr) gui_setIconDisabled(s.keyboardWindow, row, !choosable);
            else row->disabled = !choosable;
        }
        // A row that has just lost its match cannot keep the focus, so the focus returns to the
        // first key.
        if (!choosable && s.keyboardWindow != nullptr && s.keyboardWindow->focusIcon == row)
            focusKey(s.keyboardWindow, kKeyIds[0]);
    }
    char title[kRowText];
    if (rows == 0) {
        main_safeStrncpy(title, stringOr(te->noMatchTitle, IDS_TEXT_TEXT_TITLE_NONE), sizeof title);
    } else if (!te->showInlineRows) {
        // Both numbers of the title are filled, as the format expects two, and then the part from
        // " (" on is dropped because there are no inline rows for it to count.
        std::snprintf(title, sizeof title, stringOr(te->countTitle, IDS_TEXT_TEXT_TITLE), s.count, s.count);
        char *cut = std::strstr(title, " (");
        if (cut != nullptr) *cut = '\0';
    } else {
        std::snprintf(title, sizeof title, stringOr(te->countTitle, IDS_TEXT_TEXT_TITLE), rows, s.count);
    }
    setIconText(IDI_TEXT_TITLE, title);
    // getFunc is asked for item 0 with a null buffer of size 0, so an implementation must accept
    // that as a plain question whether the item exists. An offered first row is enough to keep the
    // button enabled without it.
    int next = te->getFunc != nullptr && te->getFunc(nullptr, 0, 0);
    gui_setIconDisabled(window, GET_ICON(IDI_TEXT_NEXT_BUTNEXTUP), !next && firstRow(nullptr, 0) == 0);
    gui_redrawRect(window, &window->outerRect);
}

void search(GuiWindow *window)
{
    if (s.request->genFunc == nullptr) return;
    uint32_t start = osTime();
    s.count = s.request->genFunc(typed());
    // A negative count from genFunc is taken as no matches, which keeps the slot arithmetic valid.
    if (s.count < 0) s.count = 0;
    os_debugPrintf("TextEntry: Search Took = %d\n", static_cast<int>(osTime() - start));
    updateDisplay(window);
}

void endEntry(GuiWindow *window, int result)
{
    // A second call does nothing, so the callback is not run twice for one entry. The flag is set
    // before the modal is ended, and the callback comes last, after the timers are stopped.
    if (s.ended) return;
    s.ended = 1;
    os_setTextInput(0);
    guiex_killTimer(window, kCancelHoldTimer, nullptr);
    guiex_killTimer(window, kCursorTimer, nullptr);
    gui_freezeDisplay(1);
    guiex_endModal(window, result);
    // The GPS log name asks without a callback: nothing to call then.
    if (s.request->doneCallback != nullptr) s.request->doneCallback(result);
}

int pageSize();

void openList(GuiWindow *parent, bool alone, int item)
{
    if (slotCount() == 0) return;
    // Set before pageSize() is used below, as the size depends on it. The page start and focus row
    // must also be ready before the window is created, because the list fills itself on
    // WM_GUI_CREATE.
    s.listAlone = alone ? 1 : 0;
    s.listStart = 0;
    s.listFocusRow = 0;
    if (item >= 0 && item < s.count) {
        // The page that holds the item, the item focused.
        int slot = item + firstRow(nullptr, 0);
        // Integer division finds the page: item 9 with a first row is slot 10, so with 8 rows the
        // page starts at 8 and row 2 gets the focus.
        s.listStart = slot / pageSize() * pageSize();
        s.listFocusRow = slot - s.listStart;
    }
    // Must agree with pageSize(): the POI window with its 7 rows is used under the same two
    // conditions.
    int id = s.request->poiList && alone ? IDW_POILIST : IDW_TEXTLIST;
    GuiWindow *list = guiex_createWindow(id, textListWndProc);
    if (list == nullptr) return;
    s.request->keyboardShown = 0;
    guiex_doModal(parent, list);
}

void typeChar(GuiWindow *window, uint8_t c)
{
    int n = typedLength();
    // Keeps the same limit as startEntry's check. With 256 bytes the last character is accepted at
    // length 253, which leaves 254 characters, the terminator and one spare byte.
    if (n >= s.request->textSize - 2) return; // full: held back
    typed()[n] = static_cast<char>(c);
    typed()[n + 1] = '\0';
    s.cursorShown = 1;
    showTypedText(window);
    search(window);
}

void backspace(GuiWindow *window)
{
    int n = typedLength();
    // Deleting from an empty text cancels the entry, which makes the cancel key both delete and
    // leave.
    if (n == 0) {
        endEntry(window, GUI_IDCANCEL);
        return;
    }
    typed()[n - 1] = '\0';
    s.cursorShown = 1;
    showTypedText(window);
    search(window);
}

int keyPosition(int iconId)
{
    for (int p = 0; p < kKeys; p++)
        if (kKeyIds[p] == iconId) return p;
    return -1;
}

void chooseInline(GuiWindow *window, int row);
bool takesFocus(int id);

void handleNotify(GuiWindow *window, int id)
{
    // Character keys are looked up in the string of the current keyboard, so one icon types
    // different characters after a switch. The remaining ids are commands.
    int p = keyPosition(id);
    if (p >= 0) {
        uint8_t c = keyChar(keyboardString(), p);
        if (c != 0 && c != kHiddenKey) typeChar(window, c);
        return;
    }
    switch (id) {
    case IDI_TEXT_KEY_SPACE:
    case IDI_TEXT_KEY_SPACE_BOTTOM: typeChar(window, ' '); break;
    case IDI_TEXT_KEY_BACKSPACE: backspace(window); break;
    case IDI_TEXT_KEY_NUMBER:
        setUpKeyboard(window, KB_NUMBER);
        focusKey(window, kKeyIds[9]);
        gui_redrawRect(window, &window->outerRect);
        break;
    case IDI_TEXT_KEY_ALT:
        setUpKeyboard(window, KB_ALT);
        // The key just pressed is now hidden, so the focus goes to the return key that
        // setUpKeyboard shows along with this keyboard.
        focusKey(window, IDI_TEXT_KEY_STANDARD2);
        gui_redrawRect(window, &window->outerRect);
        break;
    case IDI_TEXT_KEY_STANDARD1:
    case IDI_TEXT_KEY_STANDARD2:
        setUpKeyboard(window, KB_LETTER);
        focusKey(window, kKeyIds[0]);
        gui_redrawRect(window, &window->outerRect);
        break;
    case IDI_TEXT_KEY_ENTER: endEntry(window, GUI_IDOK); break;
    case IDI_TEXT_BACK_BUTBACKUP: endEntry(window, GUI_IDCANCEL); break;
    case IDI_TEXT_NEXT_BUTNEXTUP: openList(window, false, -1); break;
    case IDI_TEXT_ITEM01: chooseInline(window, 0); break;
    case IDI_TEXT_ITEM02: chooseInline(window, 1); break;
    default: break;
    }
}

void openKeyboard(GuiWindow *window)
{
    TextEntry *te = s.request;
    te->keyboardShown = 1;
    setUpKeyboard(window, s.keyboard);
    s.cursorShown = 1;
    guiex_setTimer(window, kCursorPeriod, kCursorTimer, nullptr);
    bool list = te->genFunc != nullptr;
    // Texts first: showing a control draws it, and nothing draws it again afterwards.
    if (!list) {
        setIconText(IDI_TEXT_TITLE_NOLIST, stringOr(te->noMatchTitle, IDS_TEXT_TEXT_TITLE_NONE));
        setIconText(IDI_TEXT_KEY_ENTER,
                    GET_STRING(te->enterSaves ? IDS_TEXT_KB_ENTER_SAVE : IDS_TEXT_KB_ENTER_DEFAULT));
    }
    gui_showIcon(window, GET_ICON(IDI_TEXT_TITLE), list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_TITLE_NOLIST), !list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_LISTPANEL), list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_ITEM01), list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_ITEM02), list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_KEY_ENTER), !list);
    gui_showIcon(window, GET_ICON(IDI_TEXT_NEXT_BUTNEXTUP), list);
    GuiIcon *box = GET_ICON(IDI_TEXT_TEXT);
    // Starts from the definition each time, since an entry without a list widens the box below and
    // a later one with a list needs the original width.
    box->rect = box->def->rect;
    if (!list) {
        box->rect.left = 5;
        box->rect.right = 314;
    }
    showTypedText(window);
    os_setTextInput(1);
    // Must precede the preselection below, which compares the index with the new count and needs
    // the inline rows enabled or disabled by updateDisplay.
    if (list) search(window);
    bool postcode = te->countTitle != nullptr && std::strncmp(te->countTitle, GET_STRING(IDS_DESTINATION_POSTCODE),
                                                              std::strlen(GET_STRING(IDS_DESTINATION_POSTCODE))) == 0;
    if (s.keyboard == KB_NUMBER) focusKey(window, kKeyIds[9]);
    else if (postcode) focusKey(window, IDI_TEXT_KEY_NUMBER);
    else focusKey(window, kKeyIds[0]);
    // A preselected item opens the list at it; -1 and -2 stand for the inline rows.
    int preselected = -1;
    // An index at or beyond the count is dropped, since the search may now find fewer items.
    // Values below -2 trip the assertion.
    if (te->preselect) {
        if (te->selectedIndex >= 0) {
            if (te->selectedIndex < s.count) preselected = te->selectedIndex;
        } else if (te->selectedIndex == -1 || te->selectedIndex == -2) {
            int row = te->selectedIndex == -1 ? IDI_TEXT_ITEM01 : IDI_TEXT_ITEM02;
            if (takesFocus(row)) guiex_setFocus(window, GET_ICON(row));
        } else {
            FW_ASSERT_MSG(false, "FALSE");
        }
    }
    // Without noKeyboard, the list opens by itself for an empty text on the letter keyboard with 1
    // to 8 matches; 9 matches leave the keyboard up.
    bool listAtOnce = list && (te->noKeyboard || (!te->noAutoJumpToList && typedLength() == 0 &&
                                                  s.keyboard == KB_LETTER && s.count >= 1 && s.count <= 8));
    if (listAtOnce) {
        // The keyboard stays covered for the rest of this entry, because leaving a list opened
        // alone ends the entry, so the cursor need not blink.
        guiex_killTimer(window, kCursorTimer, nullptr);
        openList(window, true, preselected);
    } else if (list && preselected >= 0) {
        openList(window, false, preselected);
    }
    // Cleared after the preselection has been used. Text finished with Enter thus reports -1, and
    // an item number appears only when a match is chosen.
    te->selectedIndex = -1;
}

// ---- List window ----

int pageSize() { return s.request->poiList && s.listAlone ? 7 : 8; }
// Chooses the table by the page size alone, so the sizes of the two list windows have to stay
// different.
const int *rowIds() { return pageSize() == 7 ? kPoiRows : kTextRows; }

void fillList(GuiWindow *window)
{
    int size = pageSize();
    int total = slotCount();
    int shown = 0;
    for (int r = 0; r < size; r++) {
        // Emptied for each row, as slots past the end leave it untouched; those rows are blanked
        // and hidden.
        char text[kRowText] = "";
        int has = s.listStart + r < total && slotText(s.listStart + r, text, sizeof text);
        setIconText(rowIds()[r], has ? text : "");
        GuiIcon *row = GET_ICON(rowIds()[r]);
        gui_showIcon(window, row, has);
        if (s.request->twoToneRows) gui_setIconDrawFunction(window, row, gui_drawTwoToneText, row->data);
        if (size == 7) {
            GuiIcon *picture = GET_ICON(kPoiIcons[r]);
            const GraphBitmap *bitmap = nullptr;
            // The item number is stored in the picture's data pointer and read back by
            // text_drawPoiListIcon. On the first row it would be -1, but the bitmap stays null
            // there and the picture is hidden.
            int slot = s.listStart + r, shift = firstRow(nullptr, 0);
            if (has && s.request->iconFunc != nullptr && slot >= shift) bitmap = s.request->iconFunc(slot - shift);
            // The icon source may reuse one picture for every icon: each is fetched as it is drawn.
            if (s.request->iconFunc != nullptr)
                gui_setIconDrawFunction(window, picture, text_drawPoiListIcon,
                                        reinterpret_cast<void *>(static_cast<intptr_t>(slot - shift)));
            gui_showIcon(window, picture, has && (s.request->iconFunc == nullptr || bitmap != nullptr));
        }
        if (has) shown++;
    }
    char title[kRowText];
    std::snprintf(title, sizeof title, stringOr(s.request->listTitle, IDS_TEXT_TEXTLIST_TITLE), s.listStart + 1,
                  s.listStart + shown, s.count);
    int titleId = size == 7 ? IDI_POILIST_TITLE : IDI_TEXTLIST_TITLE;
    setIconText(titleId, title);
    int nextId = size == 7 ? IDI_POILIST_NEXT_BUTNEXTUP : IDI_TEXTLIST_NEXT_BUTNEXTUP;
    // Disabled when nothing lies beyond this page: with 16 slots and 8 rows, the page starting at
    // 8 reaches 16 and is the last.
    gui_setIconDisabled(window, GET_ICON(nextId), s.listStart + size >= total);
    guiex_setFocus(window, GET_ICON(rowIds()[s.listFocusRow]));
    // The preselected row counts once; later pages start with the focus on their first row.
    s.listFocusRow = 0;
    gui_redrawRect(window, &window->outerRect);
}

void listPage(GuiWindow *window, int direction)
{
    int size = pageSize();
    if (direction > 0) {
        if (s.listStart + size >= slotCount()) return;
        // The start remains a multiple of the page size, so stepping back by one page lands on 0
        // and never below it.
        s.listStart += size;
    } else if (s.listStart == 0) {
        // Paging back from the first page leaves the list. What follows is decided in textWndProc:
        // a list opened alone ends the entry, otherwise the keyboard is used again.
        if (s.listAlone) s.request->keyboardShown = 0;
        gui_freezeDisplay(1);
        guiex_endModal(window, GUI_IDCANCEL);
        return;
    } else {
        s.listStart -= size;
    }
    fillList(window);
}

void chooseRow(GuiWindow *window, int row)
{
    TextEntry *te = s.request;
    int slot = s.listStart + row;
    int shift = firstRow(nullptr, 0);
    if (slot < shift) {
        // -1 tells the caller that the first row was taken rather than a match.
        te->selectedIndex = -1;
        if (typedLength() == 0 || te->firstRowText != nullptr) typed()[0] = '\0';
    } else {
        te->selectedIndex = slot - shift;
        char text[kRowText] = "";
        // The item is fetched again instead of read from the row, whose string is limited by the
        // icon's maxLength. The copy into the request is limited by textSize.
        te->getFunc(text, sizeof text, te->selectedIndex);
        main_safeStrncpy(typed(), text, te->textSize);
    }
    gui_freezeDisplay(1);
    guiex_endModal(window, GUI_IDOK);
}


// ---- Focus moves of the keyboard ----

// Table entries beside key ids: 0 leaves the key press to the toolkit.
constexpr int KB_STAY = -1; // consumed, the focus stays
constexpr int KB_TOP = -2;  // to the toolkit while the list panel is shown, else stay

// One row gives the targets of a key for the four directions. Positive values are icon ids, so 0
// and the negative constants can never be mistaken for a key.
struct KeyMove {
    int from, left, right, up, down;
};

constexpr int A = IDI_TEXT_KEY_A, B = IDI_TEXT_KEY_B, C = IDI_TEXT_KEY_C, D = IDI_TEXT_KEY_D, E = IDI_TEXT_KEY_E,
              F = IDI_TEXT_KEY_F, G = IDI_TEXT_KEY_G, H = IDI_TEXT_KEY_H, I = IDI_TEXT_KEY_I, J = IDI_TEXT_KEY_J,
              K = IDI_TEXT_KEY_K, M = IDI_TEXT_KEY_M, O = IDI_TEXT_KEY_O, P = IDI_TEXT_KEY_P, Q = IDI_TEXT_KEY_Q,
              R = IDI_TEXT_KEY_R, S = IDI_TEXT_KEY_S, U = IDI_TEXT_KEY_U, W = IDI_TEXT_KEY_W, X = IDI_TEXT_KEY_X,
              Y = IDI_TEXT_KEY_Y, Z = IDI_TEXT_KEY_Z, DEL = IDI_TEXT_KEY_BACKSPACE, NUM = IDI_TEXT_KEY_NUMBER,
              SPACE = IDI_TEXT_KEY_SPACE, LOW_SPACE = IDI_TEXT_KEY_SPACE_BOTTOM, SMALL1 = IDI_TEXT_KEY_SPACE_1,
              SMALL3 = IDI_TEXT_KEY_SPACE_3, ROW1 = IDI_TEXT_ITEM01, ROW2 = IDI_TEXT_ITEM02, ENTER = IDI_TEXT_KEY_ENTER,
              BACK = IDI_TEXT_BACK_BUTBACKUP, NEXT = IDI_TEXT_NEXT_BUTNEXTUP, RETURN1 = IDI_TEXT_KEY_STANDARD1,
              T = KB_TOP, STAY = KB_STAY;

// {A, H, 0, T, I} reads: left of A is H, right is left to the toolkit, up follows KB_TOP, down is
// I. A key without a row is left to the toolkit in all directions.
const KeyMove kLetterMoves[] = {
    {A, H, 0, T, I},       {B, 0, 0, T, 0},        {C, 0, 0, T, 0},     {D, 0, 0, T, 0},     {E, 0, 0, T, 0},
    {F, 0, 0, T, 0},       {G, 0, 0, T, 0},        {H, 0, A, T, P},     {I, P, J, A, Q},     {P, O, I, H, X},
    {Q, X, R, I, Y},       {X, W, Q, P, DEL},      {Y, DEL, Z, Q, 0},   {Z, 0, SPACE, 0, 0}, {NUM, SPACE, 0, 0, 0},
    {DEL, 0, Y, X, 0},     {ROW1, 0, 0, SPACE, 0}, {ENTER, BACK, STAY, DEL, H},
};
// Differs from the letter table in four entries, all around the space keys: right of Z, left of
// NUM, up from ROW1 and left of ENTER.
const KeyMove kAltMoves[] = {
    {A, H, 0, T, I},          {B, 0, 0, T, 0},            {C, 0, 0, T, 0},      {D, 0, 0, T, 0},
    {E, 0, 0, T, 0},          {F, 0, 0, T, 0},            {G, 0, 0, T, 0},      {H, 0, A, T, P},
    {I, P, J, A, Q},          {P, O, I, H, X},            {Q, X, R, I, Y},      {X, W, Q, P, DEL},
    {Y, DEL, Z, Q, 0},        {Z, 0, SMALL1, 0, 0},       {NUM, SMALL3, 0, 0, 0}, {DEL, 0, Y, X, 0},
    {ROW1, 0, 0, LOW_SPACE, 0}, {ENTER, LOW_SPACE, STAY, DEL, H},
};
// The only table with a row for ROW2, whose down move goes to E.
const KeyMove kNumberMoves[] = {
    {A, H, 0, T, I},        {B, 0, 0, T, 0},          {C, 0, E, T, 0},           {E, C, 0, T, 0},
    {H, 0, A, T, P},        {I, P, J, A, Q},          {K, 0, M, 0, 0},           {M, K, 0, 0, 0},
    {P, O, I, H, X},        {Q, X, R, I, 0},          {S, 0, U, 0, 0},           {U, S, 0, 0, 0},
    {X, W, Q, P, DEL},      {Z, DEL, SMALL3, 0, 0},   {SMALL3, Z, RETURN1, 0, 0}, {DEL, 0, Z, X, 0},
    {ROW1, 0, 0, LOW_SPACE, 0}, {ROW2, 0, 0, 0, E},   {ENTER, LOW_SPACE, STAY, DEL, H},
};

bool takesFocus(int id)
{
    const GuiIcon *icon = GET_ICON(id);
    return icon != nullptr && icon->visible && !icon->disabled && icon->focusOrder > 0;
}

const KeyMove *moveRow(int from)
{
    const KeyMove *table = s.keyboard == KB_NUMBER ? kNumberMoves : s.keyboard == KB_ALT ? kAltMoves : kLetterMoves;
    int rows = s.keyboard == KB_NUMBER ? static_cast<int>(sizeof kNumberMoves / sizeof kNumberMoves[0])
               : s.keyboard == KB_ALT  ? static_cast<int>(sizeof kAltMoves / sizeof kAltMoves[0])
                                       : static_cast<int>(sizeof kLetterMoves / sizeof kLetterMoves[0]);
    for (int i = 0; i < rows; i++)
        if (table[i].from == from) return &table[i];
    return nullptr;
}

int entryOf(const KeyMove *row, int direction)
{
    if (row == nullptr) return 0;
    int to = direction == 0 ? row->left : direction == 1 ? row->right : direction == 2 ? row->up : row->down;
    // The panel is shown exactly when the request has a genFunc, so that pointer stands in for the
    // visibility test.
    if (to == KB_TOP) return s.request->genFunc != nullptr ? 0 : KB_STAY;
    // Enter's left is Back, nothing while Back is hidden.
    if (row->from == ENTER && to == BACK && !GET_ICON(BACK)->visible) return 0;
    return to;
}

// Back and the next button move by rules, not by the table.
int ruleMove(int from, int direction)
{
    bool lowSpace = takesFocus(LOW_SPACE);
    switch (direction) {
    case 3:
        // Down prefers the first inline row if it can be chosen. The id returned here may still be
        // hidden, since selectFocusIcon passes over such keys afterwards.
        if (takesFocus(ROW1)) return ROW1;
        if (from == BACK) return takesFocus(A) ? A : C;
        return H;
    case 0:
        if (from == NEXT) return lowSpace ? LOW_SPACE : BACK;
        return KB_STAY;
    case 1:
        if (from == BACK && lowSpace) return LOW_SPACE;
        if (takesFocus(NEXT)) return NEXT;
        if (GET_ICON(ENTER)->visible) return ENTER;
        return KB_STAY;
    default: return 0;
    }
}

// The navigation keys by the current keyboard's table; 0 leaves the key to the toolkit.
int selectFocusIcon(GuiWindow *window, int key)
{
    // Two codes serve each direction, and whatever is not left, right or up counts as down, so the
    // caller must pass navigation keys only.
    int direction = (key == 52 || key == 55) ? 0 : (key == 54 || key == 51) ? 1 : (key == 56 || key == 57) ? 2 : 3;
    int from = window->focusIcon != nullptr ? resource_getIconId(window->focusIcon) : 0;
    int to = from == BACK || from == NEXT ? ruleMove(from, direction) : entryOf(moveRow(from), direction);
    // Keys that cannot take the focus are passed over along their own entries.
    for (int guard = 0; to > 0 && !takesFocus(to) && guard < kKeys + 12; guard++) {
        int further = entryOf(moveRow(to), direction);
        if (further == 0) {
            // Nothing beyond: the toolkit moves on from the passed-over key.
            window->focusIcon = GET_ICON(to);
            return 0;
        }
        to = further;
    }
    if (to == KB_STAY) return 1;
    if (to <= 0 || !takesFocus(to)) return 0;
    guiex_setFocus(window, GET_ICON(to));
    return 1;
}

// A match chosen from a row under the text box.
void chooseInline(GuiWindow *window, int row)
{
    TextEntry *te = s.request;
    int shift = firstRow(nullptr, 0);
    if (row < shift) {
        te->selectedIndex = -1;
        if (te->firstRowText != nullptr) typed()[0] = '\0';
    } else {
        int item = row - shift;
        // A row without a match is ignored and the entry goes on.
        if (item >= s.count) return;
        te->selectedIndex = item;
        char text[kRowText] = "";
        te->getFunc(text, sizeof text, item);
        main_safeStrncpy(typed(), text, static_cast<uint32_t>(te->textSize));
    }
    endEntry(window, GUI_IDOK);
}

} // namespace
FW_RESET(textentry_reset, FWRESET_APPS);

// Still returns the last request after its entry has ended; it is null only before the first entry
// or after a reset.
const TextEntry *text_currentRequest() { return s.request; }

static int startEntry(TextEntry *request, int keyboard)
{
    // A preset text of 6 characters needs a buffer of at least 8 bytes, the same limit at which
    // typeChar stops.
    if (request->text != nullptr && static_cast<int32_t>(std::strlen(request->text)) + 2 > request->textSize) {
        os_debugPrintf("ERROR: inadequate text buffer size in call to text_doEntry (2 bytes minimum).\n");
        return 0;
    }
    // The two work as a pair: genFunc supplies the count, and choosing a match calls getFunc
    // without a further null check.
    if ((request->genFunc == nullptr) != (request->getFunc == nullptr)) {
        os_debugPrintf("ERROR: it is invalid to call text_doEntry with a genFunc but no getFunc, or vice versa.\n");
        return 0;
    }
    FW_ASSERT_MSG(!(request->noAutoJumpToList && request->noKeyboard),
                  "!(text_te->noAutoJumpToList && text_te->noKeyboard)");
    if (request->text == nullptr) {
        s.ownText[0] = '\0';
        request->text = s.ownText;
        request->textSize = kOwnTextSize;
    }
    // The shared state is taken over only after the window exists, so a failed creation leaves
    // s.request and the window pointer as they were.
    GuiWindow *window = guiex_createWindow(IDW_TEXT, textWndProc);
    if (window == nullptr) return 0;
    s.request = request;
    s.keyboardWindow = window;
    s.keyboard = keyboard;
    s.ended = 0;
    s.count = 0;
    // Returns while the entry is still running; its end arrives later through endEntry. It comes
    // before openKeyboard because that may open the list at once as a modal on top of this window.
    guiex_doModal(request->parentWindow, window);
    openKeyboard(window);
    return 1;
}

int text_doEntry(TextEntry *request) { return startEntry(request, KB_LETTER); }
int text_doLetterEntry(TextEntry *request) { return startEntry(request, KB_LETTER); }
int text_doNumberEntry(TextEntry *request) { return startEntry(request, KB_NUMBER); }

void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    const char *text = static_cast<const char *>(icon->data);
    if (text == nullptr) return gui_drawText(window, icon, rect, clip);
    char shown[kOwnTextSize + 4];
    GraphFont *saved = graph_getFont(nullptr);
    if (icon->font != nullptr) graph_setFont(nullptr, icon->font);
    int width = rect->right - rect->left - 3;
    // Measured with the wider cursor phase, so the text does not jump as the cursor blinks.
    char cursor = graph_getTextWidth("_") >= graph_getTextWidth(" ") ? '_' : ' ';
    auto tooWide = [&](const char *from, bool ellipsis) {
        char measured[kOwnTextSize + 4];
        int n = std::snprintf(measured, sizeof measured, "%s%s", ellipsis ? "\x85" : "", from);
        // The last character is the blinking one, so it is replaced by the wider of its two forms
        // before measuring.
        if (n > 0 && static_cast<size_t>(n) < sizeof measured) measured[n - 1] = cursor;
        return graph_getTextWidth(measured) > width;
    };
    const char *from = text;
    bool cut = false;
    // Characters are dropped from the front until the rest fits, which keeps the end with the
    // cursor in view. After the first drop the 0x85 mark is measured too, as it will be drawn in
    // front.
    while (*from != '\0' && tooWide(from, cut)) {
        ++from;
        cut = true;
    }
    std::snprintf(shown, sizeof shown, "%s%s", cut ? "\x85" : "", from);
    graph_setFont(nullptr, saved);
    // The icon points at a local buffer only during the draw call and must get its own text back
    // before this function returns.
    icon->data = shown;
    gui_drawText(window, icon, rect, clip);
    icon->data = const_cast<char *>(text);
}

int textWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    // Messages sent while startEntry is still creating the window arrive before keyboardWindow is
    // set and are ignored here, which is why openKeyboard does the set-up afterwards.
    if (s.request == nullptr || window != s.keyboardWindow) return 0;
    switch (message) {
    case WM_GUI_CHAR:
        if (param2 == '\b') backspace(window);
        else if (param2 >= 0x20 && param2 != 0x7F) typeChar(window, static_cast<uint8_t>(param2));
        return 1;
    case WM_GUI_KEY:
        switch (param2) {
        case KEY_MENU: endEntry(window, GUI_IDMENU); return 1;
        case KEY_CANCEL:
            // A press deletes one character, and holding the key for 1000 ms clears the whole
            // text. No hold timer is started if the press ended the entry, and the key's release
            // stops it.
            backspace(window);
            if (!s.ended) guiex_setTimer(window, 1000, kCancelHoldTimer, nullptr);
            return 1;
        case KEY_CANCEL | KEY_RELEASED: guiex_killTimer(window, kCancelHoldTimer, nullptr); return 1;
        case KEY_OPTIONS:
            if (!gui_iconChainDisabled(window, GET_ICON(IDI_TEXT_NEXT_BUTNEXTUP))) openList(window, false, -1);
            return 1;
        // The zoom keys reach windows as '+' and '-' (the root window turns them so).
        case '+': handleNotify(window, IDI_TEXT_KEY_ALT); return 1;
        // The counterpart of '+': back to the letters, with the focus on the alternate key that is
        // visible again.
        case '-':
            setUpKeyboard(window, KB_LETTER);
            focusKey(window, IDI_TEXT_KEY_ALT);
            gui_redrawRect(window, &window->outerRect);
            return 1;
        case 49: case 50: case 51: case 52: case 54: case 55: case 56: case 57:
            return selectFocusIcon(window, param2);
        default: return 0;
        }
    case WM_GUI_TIMER:
        if (param1 == kCursorTimer) {
            s.cursorShown = !s.cursorShown;
            showTypedText(window);
        }
        if (param1 == kCancelHoldTimer) {
            // Stopped by hand so that it acts once per hold instead of clearing the text again.
            guiex_killTimer(window, kCancelHoldTimer, nullptr);
            typed()[0] = '\0';
            showTypedText(window);
            search(window);
        }
        return 1;
    case WM_GUI_NOTIFY: handleNotify(window, param1); return 1;
    case WM_GUI_MODAL:
        if (param1 != IDW_TEXTLIST && param1 != IDW_POILIST) return 1;
        // Undoes the freeze set by the list just before it ended its modal.
        gui_freezeDisplay(0);
        // A choice, the menu key or any end of a list opened alone ends the whole entry with the
        // list's result. Otherwise the keyboard takes over again with its text and rows refreshed.
        if (param2 == GUI_IDOK || param2 == GUI_IDMENU || s.listAlone) {
            endEntry(window, param2);
        } else {
            s.request->keyboardShown = 1;
            showTypedText(window);
            updateDisplay(window);
        }
        return 1;
    case WM_GUI_CANCEL:
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_UPDATE: return 1;
    case WM_GUI_DESTROY: s.keyboardWindow = nullptr; return 1;
    default: return 0;
    }
}

int textListWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (s.request == nullptr) return 0;
    int size = pageSize();
    switch (message) {
    case WM_GUI_CREATE:
        s.listWindow = window;
        // For the first 500 ms keys and row presses are swallowed, so a press meant for the
        // keyboard cannot choose a row. The menu key is handled before this check and works at
        // once.
        s.listBlocked = 1;
        guiex_setTimer(window, 500, kListInputTimer, nullptr);
        fillList(window);
        return 1;
    case WM_GUI_TIMER:
        if (param1 == kListInputTimer) {
            guiex_killTimer(window, kListInputTimer, nullptr);
            s.listBlocked = 0;
        }
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_MENU) {
            gui_freezeDisplay(1);
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (s.listBlocked) return 1;
        if (param2 == KEY_OPTIONS) {
            listPage(window, 1);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            listPage(window, -1);
            return 1;
        }
        // Down on the last row turns the page. On the final page listPage does nothing, and the
        // key is still consumed.
        if ((param2 == '2' || param2 == '1') && window->focusIcon == GET_ICON(rowIds()[size - 1])) {
            listPage(window, 1);
            return 1;
        }
        if ((param2 == '8' || param2 == '9') && window->focusIcon == GET_ICON(rowIds()[0]) && s.listStart > 0) {
            listPage(window, -1);
            // fillList has put the focus on the first row; moving up continues at the bottom
            // instead. That row is filled, as a page with another after it is full.
            guiex_setFocus(window, GET_ICON(rowIds()[size - 1]));
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY:
        if (s.listBlocked) return 1;
        if (param1 == IDI_TEXTLIST_NEXT_BUTNEXTUP || param1 == IDI_POILIST_NEXT_BUTNEXTUP) listPage(window, 1);
        else if (param1 == IDI_TEXTLIST_BACK_BUTBACKUP || param1 == IDI_POILIST_BACK_BUTBACKUP) listPage(window, -1);
        else
            for (int r = 0; r < size; r++)
                if (rowIds()[r] == param1) chooseRow(window, r);
        return 1;
    case WM_GUI_CANCEL:
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_UPDATE: return 1;
    case WM_GUI_DESTROY:
        if (s.listWindow == window) s.listWindow = nullptr;
        return 1;
    default: return 0;
    }
}

void text_drawPoiListIcon(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    // Painted first, so that a missing or empty bitmap still clears what was drawn there before.
    gui_fillIconBackground(window, icon, rect);
    if (s.request == nullptr || s.request->iconFunc == nullptr) return;
    const GraphBitmap *bitmap = s.request->iconFunc(static_cast<int>(reinterpret_cast<intptr_t>(icon->data)));
    if (bitmap == nullptr || bitmap->width == 0 || bitmap->height == 0) return;
    // Both edges belong to the slot, hence the + 1, and top is the larger coordinate, so the
    // height is top minus bottom.
    int slotWidth = rect->right - rect->left + 1, slotHeight = rect->top - rect->bottom + 1;
    if (static_cast<int>(bitmap->width) <= slotWidth && static_cast<int>(bitmap->height) <= slotHeight) {
        graph_drawBitmap(bitmap, rect->left + (slotWidth - static_cast<int>(bitmap->width)) / 2,
                         rect->top - (slotHeight - static_cast<int>(bitmap->height)) / 2, 0);
        return;
    }
    // Larger than the slot: down to the tighter side, proportions kept (scale 128 = 1.0).
    int scale = std::min(128 * slotWidth / static_cast<int>(bitmap->width),
                         128 * slotHeight / static_cast<int>(bitmap->height));
    // A bitmap more than 128 times the slot's size would round to a scale of 0.
    if (scale < 1) scale = 1;
    int width = (scale * static_cast<int>(bitmap->width) + 63) >> 7;
    int height = (scale * static_cast<int>(bitmap->height) + 63) >> 7;
    graph_drawBitmapScaled(bitmap, rect->left + (slotWidth - width) / 2, rect->top - (slotHeight - height) / 2, scale,
                           scale, 0);
}

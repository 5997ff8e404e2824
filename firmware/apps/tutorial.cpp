/*
 * Runs a chain of modal windows that share one window procedure, which finds its page in a table
 * by the window's id. Going forward opens the following page over the current one, so the pages
 * passed stay open underneath. A page that closes reports its result to the page below: OK and
 * menu travel on down the chain, while cancel stops there and gives that page the focus. The extra
 * page has no window of its own: the last page swaps its text, heading and number, and two statics
 * remember the swap.
 */
#include "apps/tutorial.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "guicore/check.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr int kExtraSize = 512;

// A page's place in the table is its number less one, so the rows must stay in page order. `open`
// creates the page after this one and is null on the last; `number` is the icon showing the "2/6"
// text.
struct Page {
    int window, back, next;
    GuiWindow *(*open)();
    int number;
};
const Page kPages[TUTORIAL_PAGES] = {
    {IDW_TUT1, IDI_TUT1_BACK_BUTBACKUP, IDI_TUT1_NEXT_BUTNEXTUP, tutorial_createTut2Window, IDI_TUT1_TITLENUM},
    {IDW_TUT2, IDI_TUT2_BACK_BUTBACKUP, IDI_TUT2_NEXT_BUTNEXTUP, tutorial_createTut3Window, IDI_TUT2_TITLENUM},
    {IDW_TUT3, IDI_TUT3_BACK_BUTBACKUP, IDI_TUT3_NEXT_BUTNEXTUP, tutorial_createTut4Window, IDI_TUT3_TITLENUM},
    {IDW_TUT4, IDI_TUT4_BACK_BUTBACKUP, IDI_TUT4_NEXT_BUTNEXTUP, tutorial_createTut5Window, IDI_TUT4_TITLENUM},
    {IDW_TUT5, IDI_TUT5_BACK_BUTBACKUP, IDI_TUT5_NEXT_BUTNEXTUP, tutorial_createTut6Window, IDI_TUT5_TITLENUM},
    {IDW_TUT6, IDI_TUT6_BACK_BUTBACKUP, IDI_TUT6_NEXT_BUTNEXTUP, nullptr, IDI_TUT6_TITLENUM},
};

char s_page6Text[kExtraSize]; // page 6's own text while the extra page is shown
int s_extraShown;

void forget()
{
    s_page6Text[0] = '\0';
    s_extraShown = 0;
}

const Page *pageOf(GuiWindow *window)
{
    int id = resource_getWindowId(window);
    for (const Page &p : kPages)
        if (p.window == id) return &p;
    return nullptr;
}
int numberOf(const Page *p) { return static_cast<int>(p - kPages) + 1; }

// There is no start-up flag: the run counts as start-up when neither the main menu nor the general
// settings window exists to have opened it.
bool startUpRun() { return GET_WINDOW(IDW_SETTINGS_GENERAL_STARTUP) == nullptr && GET_WINDOW(IDW_MAINMENU_) == nullptr; }

const char *extraText() { return GET_STRING(IDS_TUT7_TEXT); }
bool hasExtraPage() { return extraText() != nullptr && extraText()[0] != '\0'; }

// Writes into the icon's own buffer, bounded by its maxLength, so the former text is lost unless
// it was copied first.
void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && icon->data != nullptr)
        main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

void setNumber(int id, int n, int of)
{
    char text[8];
    main_safeSprintf(text, sizeof text, "%d%s%d", n, "/", of);
    setText(id, text);
}

GuiWindow *open(int n)
{
    const Page &p = kPages[n - 1];
    GuiWindow *window = guiex_createWindow(p.window, tutorialWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    // The box is looked up only for page 1, where create() shows it in a start-up run; otherwise
    // the focus begins on the next button.
    GuiIcon *focus = GET_ICON(n == 1 && GET_ICON(IDI_TUT1_CHECKBOX)->visible ? IDI_TUT1_CHECKBOX : p.next);
    guiex_setFocus(window, focus);
    return window;
}

void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

void create(GuiWindow *window, const Page *p)
{
    int n = numberOf(p);
    if (n == 1) {
        bool startUp = startUpRun();
        GuiIcon *box = GET_ICON(IDI_TUT1_CHECKBOX);
        gui_showIcon(window, box, startUp);
        // The box means the opposite of the preference: a stored 0 shows it checked, and
        // keepBoxChoice() writes 0 back for a checked box.
        if (startUp && box != nullptr && box->data != nullptr)
            static_cast<CheckBoxData *>(box->data)->checked = prefs_getBool(PREF_USER_TUTORIAL) == 0;
        gui_showIcon(window, GET_ICON(IDI_TUT1_BACK_BUTBACKUP), !startUp);
    }
    setNumber(p->number, n, hasExtraPage() ? 7 : TUTORIAL_PAGES);
    if (hasExtraPage()) {
        if (n == TUTORIAL_PAGES) {
            GuiIcon *text = GET_ICON(IDI_TUT6_TEXT);
            // A kept copy wins over the icon's text, because a run that ended on the extra page
            // leaves that page's text in the icon. Only when the copy is empty is the icon's text
            // taken as page 6's own.
            if (s_page6Text[0] != '\0') setText(IDI_TUT6_TEXT, s_page6Text);
            else if (text != nullptr && text->data != nullptr)
                main_safeStrncpy(s_page6Text, static_cast<const char *>(text->data), sizeof s_page6Text);
        }
    }
    s_extraShown = 0;
}

// Page 1 of a start-up run: the "do not show" box is kept whichever way the driver leaves it.
void keepBoxChoice()
{
    GuiIcon *icon = GET_ICON(IDI_TUT1_CHECKBOX);
    // Outside a start-up run the box is hidden and the preference stays as it was.
    if (icon == nullptr || !icon->visible) return;
    prefs_setBool(PREF_USER_TUTORIAL, static_cast<CheckBoxData *>(icon->data)->checked ? 0 : 1);
    prefs_save();
}

void back(GuiWindow *window, const Page *p)
{
    // From the extra page, back only undoes the swap made by next(); the window stays open and a
    // second back closes it.
    if (numberOf(p) == TUTORIAL_PAGES && s_extraShown) {
        setNumber(p->number, TUTORIAL_PAGES, 7);
        gui_showIcon(window, GET_ICON(IDI_TUT6_HEADING), 1);
        setText(IDI_TUT6_TEXT, s_page6Text);
        s_extraShown = 0;
        repaint(window);
        return;
    }
    guiex_endModal(window, GUI_IDCANCEL);
}

void next(GuiWindow *window, const Page *p)
{
    // This page stays open below its child. If the child cannot be created, nothing changes.
    if (p->open != nullptr) {
        GuiWindow *child = p->open();
        if (child != nullptr) guiex_doModal(window, child);
        return;
    }
    if (hasExtraPage() && !s_extraShown) {
        setNumber(p->number, 7, 7);
        gui_showIcon(window, GET_ICON(IDI_TUT6_HEADING), 0);
        setText(IDI_TUT6_TEXT, extraText());
        s_extraShown = 1;
        repaint(window);
        return;
    }
    // The end: the pages below leave the screen at once, then the chain closes.
    for (int i = 0; i < TUTORIAL_PAGES - 1; ++i)
        if (GuiWindow *w = GET_WINDOW(kPages[i].window)) gui_moveWindow(w, 0, -240);
    // The pages below receive this OK as WM_GUI_MODAL and end themselves with OK in turn.
    guiex_endModal(window, GUI_IDOK);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

GuiWindow *tutorial_createWindow() { return open(1); }
GuiWindow *tutorial_createTut2Window() { return open(2); }
GuiWindow *tutorial_createTut3Window() { return open(3); }
GuiWindow *tutorial_createTut4Window() { return open(4); }
GuiWindow *tutorial_createTut5Window() { return open(5); }
GuiWindow *tutorial_createTut6Window() { return open(6); }

// With the copy empty, the next creation of page 6 that has an extra page copies the icon's text
// afresh.
void tutorial_clearExtraText() { s_page6Text[0] = '\0'; }
int tutorial_isExtraPageShown() { return s_extraShown; }

int tutorialWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    const Page *p = pageOf(window);
    if (p == nullptr) return 0;
    bool first = numberOf(p) == 1;
    switch (message) {
    case WM_GUI_CREATE: create(window, p); return 1;
    case WM_GUI_KEY:
        switch (param2) {
        case '4':
            if (GET_ICON(p->back)->visible) guiex_setFocus(window, GET_ICON(p->back));
            return 1;
        case '6': guiex_setFocus(window, GET_ICON(p->next)); return 1;
        case KEY_CANCEL:
            // In a start-up run page 1 has no visible back button, so the cancel key is swallowed
            // there.
            if (!first || GET_ICON(p->back)->visible) back(window, p);
            return 1;
        case KEY_OPTIONS:
            if (first) keepBoxChoice();
            next(window, p);
            return 1;
        case KEY_MENU:
            if (first) keepBoxChoice();
            guiex_endModal(window, first && startUpRun() ? GUI_IDOK : GUI_IDMENU);
            return 1;
        default: return 0;
        }
    case WM_GUI_NOTIFY:
        // Toggling the box saves nothing yet; its state is read when page 1 is left by a button,
        // the options key or the menu key.
        if (param1 == IDI_TUT1_CHECKBOX) return 1;
        if (first) keepBoxChoice();
        if (param1 == p->back) back(window, p);
        else if (param1 == p->next) next(window, p);
        return 1;
    case WM_GUI_MODAL:
        if (param2 == GUI_IDOK) guiex_endModal(window, GUI_IDOK);
        else if (param2 == GUI_IDCANCEL) {
            guiex_setFocus(window, GET_ICON(p->back));
            repaint(window);
        } else if (param2 == GUI_IDMENU) {
            // The menu result ends here in a start-up run. With the menu key on page 3, pages 3
            // and 2 end with GUI_IDMENU and page 1 turns it into GUI_IDOK.
            if (first && startUpRun()) {
                guiex_endModal(window, GUI_IDOK);
                gui_freezeDisplay(0);
            } else {
                guiex_endModal(window, GUI_IDMENU);
            }
        }
        return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE:
    case WM_GUI_CANCEL:
    case WM_GUI_DESTROY: return 1;
    default: return 0;
    }
}

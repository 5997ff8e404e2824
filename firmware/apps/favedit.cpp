// The favourite being shown or edited, the actions the favourite screen and the editor share,
// and the editor. A save is one write of the store (favorites_store): the record it replaces
// is dropped in the same write, so a refused or failed save leaves the file as it was.
#include "apps/favedit.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include "apps/favorites.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/msgdlg.h"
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

// Holds one favourite in a single static state and runs the save, delete, show, go and trip
// actions on it. A caller picks a record and loads it, or starts a new one from the selected
// destination or the trip plan; the edited name is kept apart and copied into the record when it
// is stored. A step that needs a yes or no leaves a pending code and opens a message box, and
// favedit_answer carries the step on. Actions return the result to close the window with, or a
// negative value to keep it open.
constexpr int kNameSize = 257;
constexpr int kTripStops = 14;

// The question a message box is open for: ask sets it, and favedit_answer takes it back to NONE
// before acting.
enum Pending { NONE = 0, LIMIT = 2, OVERWRITE = 3, DELETE = 4, CANCEL_TRIP = 5, NOT_ALL = 6, AS_HOME = 7 };

struct FavEdit {
    uint8_t record[FAV_RECORD_SIZE];
    int index; // the file record, -1 for a new favourite
    uint8_t isNew;
    int mode;
    // The name as loaded or first proposed, put back when an overwrite is declined.
    char oldName[kNameSize];
    char name[kNameSize];
    int pending;
    int dup;
    uint8_t savingAsHome; // the overwrite question came from Save as My Home
    TextEntry entry;
};
FavEdit s;

void favedit_reset()
{
    s = FavEdit{};
    // Record 0 is the home, so a zeroed index would point at it; -1 stands for no record.
    s.index = -1;
    s.dup = -1;
}

// The count lies in a byte array, so it is copied out with memcpy whatever its alignment. It is
// clamped because it may come from a file, which keeps loops over the stops inside the record.
int32_t stopCountOf(const uint8_t *record)
{
    int32_t n;
    std::memcpy(&n, record + FAV_STOP_COUNT, sizeof n);
    return n < 0 ? 0 : n > FAV_MAX_STOPS ? FAV_MAX_STOPS : n;
}

void startRecord(const char *name)
{
    std::memset(s.record, 0, sizeof s.record);
    for (int i = 0; i < FAV_MAX_STOPS; i++) s.record[FAV_STOPS + i * FAV_STOP_SIZE] = DEST_TYPE_EMPTY;
    main_safeStrncpy(reinterpret_cast<char *>(s.record), name, kNameSize - 1);
    s.index = -1;
    s.isNew = 1;
}

// Stores the type and the location; the text lines are not kept. The count becomes i + 1, so stops
// must be put in rising order: putting stop 0 last would leave a count of 1.
void putStop(int i, const DestinationRecord &d)
{
    uint8_t *stop = s.record + FAV_STOPS + i * FAV_STOP_SIZE;
    stop[0] = d.type;
    std::memcpy(stop + 4, d.location, NAMED_LOCATION_SIZE);
    int32_t n = i + 1;
    std::memcpy(s.record + FAV_STOP_COUNT, &n, sizeof n);
}

// The answer is not returned here but reaches the window procedure as WM_GUI_MODAL. If no box
// could be made, pending is cleared again, so that a later answer is not taken for this question.
GuiWindow *ask(GuiWindow *parent, int pending, const char *text, bool yesNo)
{
    s.pending = pending;
    GuiWindow *box =
        yesNo ? msgdlg_show(MSGDLG_WARNING, 0, text, GET_STRING(IDS_FAVORITE_YES), GET_STRING(IDS_FAVORITE_NO))
              : msgdlg_show(MSGDLG_INFO, 0, text, nullptr, GET_STRING(IDS_FAVORITE_TOO_MANY_OK));
    if (box == nullptr) {
        s.pending = NONE;
        return nullptr;
    }
    guiex_doModal(parent, box);
    return box;
}

int addStops(GuiWindow *window, int count)
{
    int added = 0;
    for (int i = 0; i < count; i++) {
        DestinationRecord d;
        favedit_stop(&d, i);
        if (multiroute_addStop(window, &d, -1, -1) > 0) added++;
    }
    return added;
}

// ---- Saving ----

void end(GuiWindow *window, int result)
{
    gui_freezeDisplay(1);
    guiex_endModal(window, result);
}

// The name being edited into the record, and the record stored in place of the one edited.
int store(int asHome)
{
    main_safeStrncpy(reinterpret_cast<char *>(s.record), s.name, kNameSize - 1);
    // An edited favourite names its own record to be replaced, so it is not kept twice; a new one
    // replaces nothing.
    int replacing = s.isNew ? -1 : s.index;
    int ok = favorites_store(s.record, replacing, asHome);
    os_debugPrintf("writing favorite at %d\n", asHome ? 0 : s.dup);
    if (!ok) return 0;
    if (asHome) s.index = 0;
    s.isNew = 0;
    return 1;
}

bool replacing() { return !s.isNew || s.dup >= 0; }

// The last step of a save by name: a namesake is asked about first, then the limit is checked,
// then the record is written. A store that fails shows the same message as a full list.
void saveByName(GuiWindow *window)
{
    if (s.dup >= 0) {
        s.savingAsHome = 0;
        ask(window, OVERWRITE, GET_STRING(IDS_FAVORITE_OVERWRITE_FAVOURITE), true);
        return;
    }
    // Only a save that adds a record meets the limit; one that replaces never does.
    if (!replacing() && favorites_count() >= FAV_MAX_RECORDS) {
        ask(window, LIMIT, GET_STRING(IDS_FAVORITE_TOO_MANY1), false);
        return;
    }
    if (store(0)) end(window, 1);
    else ask(window, LIMIT, GET_STRING(IDS_FAVORITE_TOO_MANY1), false);
}

// Looks for a namesake, then offers to make the favourite the home while there is none, and
// otherwise goes straight to saveByName. The namesake stays in s.dup because the answer to that
// offer comes later, and saveByName relies on it then.
void saveAsFavourite(GuiWindow *window)
{
    if (s.name[0] == '\0') return;
    if (s.isNew) {
        s.dup = favorites_findDuplicate(s.name, 0, -1);
        os_debugPrintf("adding new favourite, dup = %d\n", s.dup);
    } else {
        s.dup = favorites_findDuplicate(s.name, 1, s.index);
        os_debugPrintf("editing favourite at rec = %d, dup = %d\n", s.index, s.dup);
    }
    if (s.dup == 0) s.dup = -1; // the home is not a namesake
    if (!favorites_hasHome() && s.index != 0) {
        ask(window, AS_HOME, GET_STRING(IDS_FAVORITE_SAVE_AS_MYHOME), true);
        return;
    }
    saveByName(window);
}

// Another home is replaced only after a yes, while editing the home itself needs no question.
// savingAsHome tells favedit_answer which of the two AS_HOME questions was asked.
void saveAsHome(GuiWindow *window)
{
    if (favorites_hasHome() && s.index != 0) {
        s.savingAsHome = 1;
        ask(window, AS_HOME, GET_STRING(IDS_FAVORITE_OVERWRITE_FAVOURITE), true);
        return;
    }
    if (store(1)) end(window, 1);
}

void fillEditor(GuiWindow *window)
{
    bool home = s.index == 0;
    main_safeStrncpy(GET_STRING(IDI_FAVEDIT_TITLE),
                     GET_STRING(s.isNew ? IDS_FAVORITE_NEW_FAVORITE : IDS_FAVORITE_EDIT_FAVORITE),
                     GET_ICON(IDI_FAVEDIT_TITLE)->def->maxLength);
    static const int kLines[5] = {IDI_FAVEDIT_LINE1, IDI_FAVEDIT_LINE2, IDI_FAVEDIT_LINE3, IDI_FAVEDIT_LINE4,
                                  IDI_FAVEDIT_LINE5};
    // Zeroed so that the five lines come out blank for a record without stops; otherwise the last
    // stop is shown, where a trip ends.
    DestinationRecord last{};
    int stops = favedit_stopCount();
    if (stops > 0) favedit_stop(&last, stops - 1);
    for (int i = 0; i < 5; i++)
        main_safeStrncpy(GET_STRING(kLines[i]), last.lines[i], GET_ICON(kLines[i])->def->maxLength);
    main_safeStrncpy(GET_STRING(IDI_FAVEDIT_EDITTEXT), s.name, GET_ICON(IDI_FAVEDIT_EDITTEXT)->def->maxLength);
    // The home shows a fixed label in place of the editable name, and cannot be saved as home
    // again.
    gui_showIcon(window, GET_ICON(IDI_FAVEDIT_EDITTEXT), !home);
    gui_showIcon(window, GET_ICON(IDI_FAVEDIT_LABELMYHOME), home);
    gui_setIconDisabled(window, GET_ICON(IDI_FAVEDIT_SAVEASHOME), home);
    gui_setIconDisabled(window, GET_ICON(IDI_FAVEDIT_DELETE), s.isNew);
    guiex_setFocus(window, GET_ICON(IDI_FAVEDIT_SAVEASFAV));
    gui_redrawRect(window, &window->outerRect);
}

// The letter entry works on s.name itself, so the typed text is already there when WM_GUI_MODAL
// arrives from IDW_TEXT. The entry is kept in s so that it stays valid after this call returns.
void editName(GuiWindow *window)
{
    s.entry = TextEntry{};
    s.entry.parentWindow = window;
    s.entry.text = s.name;
    s.entry.textSize = kNameSize;
    s.entry.enterSaves = !s.isNew;
    text_doLetterEntry(&s.entry);
}

bool canFocus(int id)
{
    const GuiIcon *icon = GET_ICON(id);
    return icon != nullptr && icon->visible && !icon->disabled;
}

// The editor's focus move for keys 4, 6, 8, 2: the target, 0 to leave the key to the
// toolkit, -1 to keep the focus.
int editorMove(int from, int key)
{
    constexpr int STAY = -1;
    // A direction that a case does not set stays 0 and is left to the toolkit.
    int left = 0, right = 0, up = 0, down = 0;
    bool name = canFocus(IDI_FAVEDIT_EDITTEXT);
    bool save = canFocus(IDI_FAVEDIT_SAVE);
    switch (from) {
    case IDI_FAVEDIT_BACKBUTTON_BUTBACKUP:
        left = canFocus(IDI_FAVEDIT_SAVEASFAV)    ? IDI_FAVEDIT_SAVEASFAV
               : canFocus(IDI_FAVEDIT_SAVEASHOME) ? IDI_FAVEDIT_SAVEASHOME
                                                  : STAY;
        right = up = save ? IDI_FAVEDIT_SAVE : 0;
        down = name ? IDI_FAVEDIT_EDITTEXT : 0;
        break;
    case IDI_FAVEDIT_EDITTEXT:
        right = IDI_FAVEDIT_GO;
        up = IDI_FAVEDIT_BACKBUTTON_BUTBACKUP;
        break;
    case IDI_FAVEDIT_SAVE:
        left = s.isNew ? STAY : IDI_FAVEDIT_GO;
        right = s.isNew ? STAY : IDI_FAVEDIT_DELETE;
        break;
    case IDI_FAVEDIT_DELETE:
        left = save ? IDI_FAVEDIT_SAVE : IDI_FAVEDIT_GO;
        right = IDI_FAVEDIT_SHOW;
        break;
    case IDI_FAVEDIT_SHOW:
        left = IDI_FAVEDIT_DELETE;
        right = IDI_FAVEDIT_GO;
        break;
    case IDI_FAVEDIT_GO:
        left = IDI_FAVEDIT_SHOW;
        right = save ? IDI_FAVEDIT_SAVE : IDI_FAVEDIT_DELETE;
        break;
    case IDI_FAVEDIT_SAVEASHOME:
        left = IDI_FAVEDIT_BACKBUTTON_BUTBACKUP;
        right = canFocus(IDI_FAVEDIT_SAVEASFAV) ? IDI_FAVEDIT_SAVEASFAV : IDI_FAVEDIT_BACKBUTTON_BUTBACKUP;
        up = name ? IDI_FAVEDIT_EDITTEXT : 0;
        down = IDI_FAVEDIT_SAVEASFAV;
        break;
    case IDI_FAVEDIT_SAVEASFAV:
        left = right = down = IDI_FAVEDIT_BACKBUTTON_BUTBACKUP;
        // fillEditor disables Save as home whenever it hides the name, so the test of the name
        // serves for both.
        up = name ? IDI_FAVEDIT_SAVEASHOME : 0;
        break;
    default: return 0;
    }
    // The keys are character codes: 52 is '4' for left, 54 is '6' for right, 56 is '8' for up, and
    // the remaining 50 is '2' for down.
    return key == 52 ? left : key == 54 ? right : key == 56 ? up : down;
}

// A target of 0 is reported as not handled. A kept focus or a target that cannot take it counts as
// handled, so the toolkit does not move the focus either.
int moveEditorFocus(GuiWindow *window, int key)
{
    int to = editorMove(resource_getIconId(window->focusIcon), key);
    if (to == 0) return 0;
    if (to < 0) return 1;
    if (!canFocus(to)) {
        os_debugPrintf("favedit: %d cannot take the focus\n", to);
        return 1;
    }
    guiex_setFocus(window, GET_ICON(to));
    return 1;
}

} // namespace
FW_RESET(favedit_reset, FWRESET_APPS);

// Turns a list position into a file record. Record 0 is kept for the home, so without a home the
// list starts at record 1: position 2 is then record 3, but record 2 when there is a home. A
// negative position selects nothing. Only the index changes here; favedit_load reads the record.
int favedit_setRecord(int position)
{
    int home = favorites_hasHome();
    s.index = position < 0 ? -1 : position + (home ? 0 : 1);
    return home;
}

void favedit_setMode(int mode) { s.mode = mode; }
int favedit_mode() { return s.mode; }
const uint8_t *favedit_record() { return s.record; }
int favedit_recordIndex() { return s.index; }
int favedit_stopCount() { return stopCountOf(s.record); }

// Fails without an index, on a failed read and on a record whose first stop is empty. The names
// and isNew then keep their old values, although the read goes straight into s.record.
int favedit_load()
{
    int index = s.index;
    if (index < 0 || favorites_read(index, 1, s.record) != 1 || s.record[FAV_STOPS] == DEST_TYPE_EMPTY) return 0;
    s.record[kNameSize - 1] = '\0';
    s.isNew = 0;
    main_safeStrncpy(s.name, reinterpret_cast<const char *>(s.record), kNameSize);
    main_safeStrncpy(s.oldName, s.name, kNameSize);
    return 1;
}

void favedit_stop(DestinationRecord *out, int stop)
{
    favorites_makeDestination(out, s.record + FAV_STOPS + stop * FAV_STOP_SIZE);
}

GuiWindow *favedit_open()
{
    s.pending = NONE;
    return guiex_createWindow(IDW_FAVEDIT, faveditWndProc);
}

GuiWindow *favedit_editNewFromSelected()
{
    DestinationRecord selected;
    map_getSelectedDestination(&selected);
    const DestinationRecord *d = &selected;
    // A destination without a first line gets its lines formatted in this copy, just to propose a
    // name; the stop itself is stored from the original.
    DestinationRecord copy = *d;
    if (copy.lines[0][0] == '\0') destination_formatLines(&copy);
    char name[kNameSize];
    main_safeStrncpy(name, copy.lines[0], DEST_LINE_SIZE);
    startRecord(name);
    putStop(0, *d);
    main_safeStrncpy(s.name, name, kNameSize);
    main_safeStrncpy(s.oldName, name, kNameSize);
    return favedit_open();
}

GuiWindow *favedit_editTripPlan()
{
    s.mode = 1;
    int n = multiroute_getStopCount();
    if (n > kTripStops) n = kTripStops;
    if (n <= 0) return nullptr;
    // The record's own name stays empty until store copies s.name in.
    startRecord("");
    for (int i = 0; i < n; i++) {
        DestinationRecord stop{};
        multiroute_getStop(&stop, i);
        putStop(i, stop);
    }
    DestinationRecord last;
    favedit_stop(&last, n - 1);
    // Several stops are named after the last one, behind the prefix text; a single stop takes its
    // own first line.
    if (n >= 2) std::snprintf(s.name, kNameSize, "%s %s", GET_STRING(IDS_FAVORITE_TRIP_PRETEXT), last.lines[0]);
    else main_safeStrncpy(s.name, last.lines[0], kNameSize);
    main_safeStrncpy(s.oldName, s.name, kNameSize);
    return favedit_open();
}

// ---- Actions ----

int favedit_go(GuiWindow *window, int askFirst)
{
    int stops = favedit_stopCount();
    if (stops <= 0) return -1;
    if (stops == 1) {
        DestinationRecord d;
        favedit_stop(&d, 0);
        map_setNewDestination(&d);
        return 3;
    }
    // The planned trip is cleared only after a yes; favedit_answer then calls again with askFirst
    // 0, so the question does not come up twice.
    if (askFirst && multiroute_isPlanned()) {
        ask(window, CANCEL_TRIP, GET_STRING(IDS_FAVORITE_CONFIRM_GOTRIP), true);
        return -1;
    }
    TripRecord plan[TRIP_RECORDS];
    multiroute_clearFile(MULTIROUTE_PLAN_FILE, plan, TRIP_RECORDS);
    // Loaded again after the file was cleared, so that the stops go into an empty plan and not
    // behind the old ones.
    multiroute_load();
    addStops(window, stops);
    return 13;
}

int favedit_show()
{
    int stops = favedit_stopCount();
    if (stops <= 0) return -1;
    DestinationRecord d;
    favedit_stop(&d, stops - 1);
    map_setViewDestination(&d);
    return 2;
}

int favedit_addToTrip(GuiWindow *window)
{
    int stops = favedit_stopCount();
    if (stops <= 0) return -1;
    if (stops == 1) {
        DestinationRecord d;
        favedit_stop(&d, 0);
        // A single stop enters the trip under the favourite's name and not its own first line.
        main_safeStrncpy(d.lines[0], s.name, DEST_LINE_SIZE);
        return multiroute_addStop(window, &d, -1, -1) > 0 ? 12 : 0;
    }
    // With 10 stops planned and 6 to add, 16 exceeds 14 and the user is asked; a yes then adds
    // only the first 4.
    if (multiroute_getStopCount() + stops > kTripStops) {
        ask(window, NOT_ALL, GET_STRING(IDS_FAVORITE_CONF_ADD), true);
        return -1;
    }
    addStops(window, stops);
    return 12;
}

// The answer to the pending question: the result to end with, or -1 to stay.
int favedit_answer(GuiWindow *window, int yes)
{
    int pending = s.pending;
    // Cleared before acting, because saveByName may ask the next question and set it again.
    s.pending = NONE;
    switch (pending) {
    case DELETE:
        if (!yes) return -1;
        if (s.index == 0) favorites_clearHome();
        else if (s.index > 0) favorites_delete(s.index);
        return 1;
    case CANCEL_TRIP:
        if (!yes) return -1;
        return favedit_go(window, 0);
    case NOT_ALL: {
        if (!yes) return -1;
        int room = kTripStops - multiroute_getStopCount();
        addStops(window, room < 0 ? 0 : room);
        return 12;
    }
    case OVERWRITE:
        if (yes) return store(0) ? 1 : -1;
        // The old name back; an edited favourite stays as it was (nothing was removed).
        main_safeStrncpy(s.name, s.oldName, kNameSize);
        // favedit_rename can lead here with no editor open, so the shown text is put back only if
        // the editor exists.
        if (GET_WINDOW(IDW_FAVEDIT) != nullptr)
            main_safeStrncpy(GET_STRING(IDI_FAVEDIT_EDITTEXT), s.name, GET_ICON(IDI_FAVEDIT_EDITTEXT)->def->maxLength);
        return -1;
    case AS_HOME:
        if (s.savingAsHome) {
            s.savingAsHome = 0;
            if (yes) return store(1) ? 1 : -1;
            // After a no, a new favourite stays in the editor, while one already stored closes
            // with 0.
            return s.isNew ? -1 : 0;
        }
        if (yes) return store(1) ? 1 : -1;
        // A no to the offered home still saves the record as an ordinary favourite.
        saveByName(window);
        return -2; // saveByName ends or asks itself
    default: return -1;
    }
}

// Needs a loaded record, because the save writes the whole of s.record under the new name. oldName
// is left alone, so a declined overwrite can restore it.
void favedit_rename(GuiWindow *window, const char *name)
{
    main_safeStrncpy(s.name, name, kNameSize);
    saveAsFavourite(window);
}

void favedit_askDelete(GuiWindow *window)
{
    if (!s.isNew) ask(window, DELETE, GET_STRING(IDS_FAVORITE_CONFIRM_DELETE), true);
}

int faveditWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillEditor(window); return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_MENU) {
            end(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            end(window, GUI_IDCANCEL);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveEditorFocus(window, param2);
        return 0;
    case WM_GUI_NOTIFY: {
        // Cases that open a box or close the window themselves leave this at -1, so the window is
        // not ended a second time below.
        int result = -1;
        switch (param1) {
        case IDI_FAVEDIT_EDITTEXT: editName(window); break;
        case IDI_FAVEDIT_SAVE:
        case IDI_FAVEDIT_SAVEASFAV: saveAsFavourite(window); break;
        case IDI_FAVEDIT_SAVEASHOME: saveAsHome(window); break;
        case IDI_FAVEDIT_DELETE:
            if (!s.isNew) ask(window, DELETE, GET_STRING(IDS_FAVORITE_CONFIRM_DELETE), true);
            break;
        case IDI_FAVEDIT_SHOW: result = favedit_show(); break;
        case IDI_FAVEDIT_JOURNEY: result = favedit_addToTrip(window); break;
        case IDI_FAVEDIT_GO: result = favedit_go(window, 1); break;
        case IDI_FAVEDIT_BACKBUTTON_BUTBACKUP: result = GUI_IDCANCEL; break;
        default: break;
        }
        if (result >= 0) end(window, result);
        return 1;
    }
    case WM_GUI_MODAL: {
        // Has to come before the redraw below, which a frozen display would not show.
        gui_freezeDisplay(0);
        if (param1 == IDW_TEXT) {
            main_safeStrncpy(GET_STRING(IDI_FAVEDIT_EDITTEXT), s.name, GET_ICON(IDI_FAVEDIT_EDITTEXT)->def->maxLength);
            if (param2 == 1 && !s.isNew) saveAsFavourite(window); // Enter reads "Save"
        } else if (param1 == IDW_MESSAGE_WINDOW) {
            // Any answer but the first button counts as a no. The limit notice has no step to
            // carry on, so it keeps the editor open whichever way it is closed.
            int result = favedit_answer(window, param2 == GUI_IDBUTTON1);
            if (result >= 0) {
                end(window, result);
                return 1;
            }
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    }
    case WM_GUI_CANCEL: end(window, GUI_IDCANCEL); return 1;
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER: return 1;
    default: return 0;
    }
}

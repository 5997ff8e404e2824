// The destination details screen. One state for both forms: the list form opened from the
// map form shares it, and a new opening overwrites it.
#include "apps/destdetail.h"
#include "apps/destfocus.h"
#include "apps/destpreview.h"
#include "engine/routing/rtlocation.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include "apps/favedit.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"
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

// Each text line beyond the first makes the map form's text box this many pixels taller, and the
// icons below move down by the same amount.
constexpr int kLineHeight = 19;
// The text may take at most this many lines beyond the first, so the form makes room for three
// lines and shifts its icons by no more than 2 * 19 = 38 pixels.
constexpr int kMoreLines = 2;

constexpr int kPreviewTimer = 1043;

// The map form's icon holds a pointer to preview, so this state has to outlive every window that
// draws it; that is why it is static and not kept per window.
struct DestDetail {
    DestPreview preview;
    uint8_t mode;
    DestinationRecord record;
    char text[256];
};
DestDetail s;

void destdetail_reset() { s = DestDetail{}; }

// Writes into the string's own buffer, bounded by the maxLength of the icon with the same id. The
// id must therefore name both a string and an icon of the form that is open.
void setText(int id, const char *text) { main_safeStrncpy(GET_STRING(id), text, GET_ICON(id)->def->maxLength); }

// Appends as much of text as fits and keeps out terminated. With size 256 and 250 characters used,
// 6 bytes remain, so five more characters and the terminator go in; a full buffer is left as it
// is.
void append(char *out, int size, const char *text)
{
    size_t used = std::strlen(out);
    if (used + 1 < static_cast<size_t>(size)) std::snprintf(out + used, static_cast<size_t>(size) - used, "%s", text);
}

int hintOf(int id)
{
    switch (id) {
    case IDI_DESTDETAIL_MAP_GO: return IDS_DESTDETAIL_GOING_TO;
    case IDI_DESTDETAIL_MAP_MAPVIEW: return IDS_DESTDETAIL_SHOW_ON_MAP;
    case IDI_DESTDETAIL_MAP_SAVE: return IDS_DESTDETAIL_SAVE_AS;
    case IDI_DESTDETAIL_MAP_ADDTOTRIP: return IDS_DESTDETAIL_ADD_TO_TRIP;
    case IDI_DESTDETAIL_MAP_PROPERTY_PROPERTYICON: return IDS_DESTDETAIL_SHOW_DETAIL;
    case IDI_DESTDETAIL_MAP_MOVE: return IDS_DESTDETAIL_MOVE_TO;
    case IDI_DESTDETAIL_MAP_DELETE: return IDS_DESTDETAIL_DELETE_FROM;
    default: return IDS_DESTDETAIL_BACK_TO;
    }
}

// Also handed to destfocus_move as its callback, so the title follows the focus on key moves. Only
// the title's rectangle is redrawn.
void setHint(GuiWindow *window, int id)
{
    setText(IDI_DESTDETAIL_MAP_TITLE, GET_STRING(hintOf(id)));
    Rect r;
    if (gui_getIconRect(window, GET_ICON(IDI_DESTDETAIL_MAP_TITLE), &r)) gui_redrawRect(window, &r);
}

// Screen rows count upwards here, with top greater than bottom, so subtracting moves an icon down.
// The grow amount goes to the bottom edge alone and makes the icon taller. The change is relative
// to the current rectangle: a second call on the same icon adds to the first.
void moveIcon(GuiIcon *icon, int down, int grow)
{
    icon->rect.top -= down;
    icon->rect.bottom -= down + grow;
}

// Runs on WM_GUI_CREATE from the mode and record that destdetail_createWindow stored. The text
// comes first because its line count decides how far the other icons move.
void fillMapForm(GuiWindow *window)
{
    int lines = destdetail_formatText(s.text, sizeof s.text, &s.record);
    setText(IDI_DESTDETAIL_MAP_RESULTTEXTBOX, s.text);
    static const int kActions[] = {IDI_DESTDETAIL_MAP_SAVE, IDI_DESTDETAIL_MAP_GO, IDI_DESTDETAIL_MAP_MOVE,
                                   IDI_DESTDETAIL_MAP_DELETE, IDI_DESTDETAIL_MAP_ADDTOTRIP};
    // All actions are hidden first, so a mode only has to show its own. Mode 3 keeps the initial
    // focus on Back, while modes 1 and 2 move it to their main action.
    for (int id : kActions) gui_showIcon(window, GET_ICON(id), 0);
    int focus = IDI_DESTDETAIL_MAP_BACK_BUTBACKUP;
    if (s.mode == 1) {
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MAP_SAVE), 1);
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MAP_GO), 1);
        focus = IDI_DESTDETAIL_MAP_GO;
    } else if (s.mode == 2) {
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MAP_ADDTOTRIP), 1);
        focus = IDI_DESTDETAIL_MAP_ADDTOTRIP;
    } else if (s.mode == 3) {
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MAP_MOVE), 1);
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MAP_DELETE), 1);
    }
    // Three lines give (3 - 1) * 19 = 38: the text box grows by 38 pixels at its bottom, and the
    // map and buttons move down by 38. One line gives 0 and leaves the layout alone.
    int more = (lines > 1 ? lines - 1 : 0) * kLineHeight;
    moveIcon(GET_ICON(IDI_DESTDETAIL_MAP_RESULTTEXTBOX), 0, more);
    moveIcon(GET_ICON(IDI_DESTDETAIL_MAP_MAPVIEW), more, 0);
    for (int id : kActions) moveIcon(GET_ICON(id), more, 0); // beside the map, below the text
    guiex_setFocus(window, GET_ICON(focus));
    setHint(window, focus);
    NamedLocation where;
    destination_getLocation(&where, &s.record);
    s.preview = DestPreview{};
    s.preview.x = where.x;
    s.preview.y = where.y;
    // Step 3 is 1280 metres across the picture. With lastZoom 11 the user can zoom out to 256000
    // metres, although the scale table goes further.
    s.preview.zoomIndex = 3;
    s.preview.lastZoom = 11;
    s.preview.crossHair = 1;
    destpreview_attach(window, IDI_DESTDETAIL_MAP_MAPVIEW, &s.preview);
    gui_redrawRect(window, &window->outerRect);
}

constexpr int STAY = DESTFOCUS_STAY;
constexpr int MAPVIEW = IDI_DESTDETAIL_MAP_MAPVIEW, GO = IDI_DESTDETAIL_MAP_GO, SAVE = IDI_DESTDETAIL_MAP_SAVE,
              TRIP = IDI_DESTDETAIL_MAP_ADDTOTRIP, DEL = IDI_DESTDETAIL_MAP_DELETE, MOVE = IDI_DESTDETAIL_MAP_MOVE,
              BACK = IDI_DESTDETAIL_MAP_BACK_BUTBACKUP, PROP = IDI_DESTDETAIL_MAP_PROPERTY_PROPERTYICON;

// Columns are from, left, right, up, down. On Go, key 52 leads to Save and 56 to the map. The
// sideways moves form a ring through Go, Save and Back, and from the property icon they use up the
// key without moving.
const DestFocusMove kGoMoves[] = {
    {MAPVIEW, BACK, GO, PROP, GO},      {GO, SAVE, BACK, MAPVIEW, PROP}, {SAVE, BACK, GO, MAPVIEW, MAPVIEW},
    {BACK, GO, SAVE, MAPVIEW, MAPVIEW}, {PROP, STAY, STAY, GO, MAPVIEW},
};
const DestFocusMove kTripMoves[] = {
    {MAPVIEW, BACK, TRIP, PROP, TRIP},
    {TRIP, BACK, BACK, MAPVIEW, PROP},
    {BACK, TRIP, TRIP, MAPVIEW, MAPVIEW},
    {PROP, STAY, STAY, TRIP, MAPVIEW},
};
// For mode 3, where left runs from Delete to Move to Back and round again. Every target must be an
// icon this mode shows, or the focus would land on a hidden button.
const DestFocusMove kStopMoves[] = {
    {MAPVIEW, BACK, DEL, PROP, DEL},  {DEL, MOVE, BACK, MAPVIEW, PROP}, {MOVE, BACK, DEL, MAPVIEW, PROP},
    {BACK, DEL, MOVE, MAPVIEW, PROP}, {PROP, STAY, STAY, DEL, MAPVIEW},
};

// The row counts passed here must match the tables: four for the trip table, five for the other
// two. Returns 1 when the key was used.
int moveFocus(GuiWindow *window, int key)
{
    if (s.mode == 2) return destfocus_move(window, kTripMoves, 4, key, setHint);
    return s.mode == 3 ? destfocus_move(window, kStopMoves, 5, key, setHint)
                       : destfocus_move(window, kGoMoves, 5, key, setHint);
}

// Serves mode 0 directly and the other modes when the map form opens it through its property icon;
// s.mode then still holds the map form's mode and selects the matching buttons.
void fillListForm(GuiWindow *window)
{
    int title = s.record.type == DEST_INTERSECTION ? IDS_DESTDETAIL_INTERSECTION_TITLE
                : s.record.type == DEST_SETTLEMENT ? IDS_DESTDETAIL_SETTLEMENT_TITLE
                                                   : IDS_DESTDETAIL_ADDRESS_TITLE;
    setText(IDI_DESTDETAIL_TITLE, GET_STRING(title));
    static const int kData[DEST_LINES] = {IDI_DESTDETAIL_DATA1, IDI_DESTDETAIL_DATA2, IDI_DESTDETAIL_DATA3,
                                          IDI_DESTDETAIL_DATA4, IDI_DESTDETAIL_DATA5, IDI_DESTDETAIL_DATA6};
    for (int i = 0; i < DEST_LINES; i++) {
        // One byte more than a stored line, which leaves room for a terminator even when the text
        // fills all 72 bytes.
        char line[DEST_LINE_SIZE + 1];
        main_safeStrncpy(line, s.record.lines[i], sizeof line);
        setText(kData[i], line);
    }
    int32_t xy[2];
    // The location bytes start with a 72-byte name, followed by x and y. So xy[0] is the longitude
    // and xy[1] the latitude, which is shown first.
    std::memcpy(xy, s.record.location + 72, sizeof xy);
    char text[40];
    destination_formatCoordinate(text, sizeof text, xy[1], 1);
    setText(IDI_DESTDETAIL_LAT, text);
    destination_formatCoordinate(text, sizeof text, xy[0], 0);
    setText(IDI_DESTDETAIL_LONG, text);
    static const int kActions[] = {IDI_DESTDETAIL_FROMMAP_ADDTOTRIP,
                                   IDI_DESTDETAIL_FROMMAP_GO,
                                   IDI_DESTDETAIL_FROMMAP_SAVE,
                                   IDI_DESTDETAIL_FROMMAP_START,
                                   IDI_DESTDETAIL_MOVE,
                                   IDI_DESTDETAIL_DELETE,
                                   IDI_DESTDETAIL_SAVE,
                                   IDI_DESTDETAIL_GO,
                                   IDI_DESTDETAIL_ADDTOTRIP};
    // The FROMMAP buttons are hidden along with the rest, and no mode below shows them again.
    for (int id : kActions) gui_showIcon(window, GET_ICON(id), 0);
    int focus = IDI_DESTDETAIL_BACK_BUTBACKUP;
    switch (s.mode) {
    case 0:
    case 1:
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_SAVE), 1);
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_GO), 1);
        focus = IDI_DESTDETAIL_GO;
        // Adding to the trip is offered in mode 0 only, and only while the route has fewer than
        // FAV_MAX_STOPS stops. In mode 1 the button stays hidden.
        if (s.mode == 0 && multiroute_getStopCount() < FAV_MAX_STOPS)
            gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_ADDTOTRIP), 1);
        break;
    case 2:
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_ADDTOTRIP), 1);
        focus = IDI_DESTDETAIL_ADDTOTRIP;
        break;
    case 3:
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_MOVE), 1);
        gui_showIcon(window, GET_ICON(IDI_DESTDETAIL_DELETE), 1);
        break;
    default: break;
    }
    guiex_setFocus(window, GET_ICON(focus));
    gui_redrawRect(window, &window->outerRect);
}

// Freezes the display before closing, so whoever opened the form has to unfreeze it. Both window
// procedures here do that first on WM_GUI_MODAL.
void end(GuiWindow *window, int result)
{
    gui_freezeDisplay(1);
    guiex_endModal(window, result);
}

// Save: a new one-stop favourite of this destination, in the editor.
void save(GuiWindow *window)
{
    // The record number and the selected destination are set before the editor is created, because
    // the call that creates it takes no arguments.
    favedit_setRecord(-1);
    map_setSelectedDestination(&s.record);
    GuiWindow *editor = favedit_editNewFromSelected();
    if (editor != nullptr) guiex_doModal(window, editor);
}

// The actions both forms share; the result to end with, or -1.
int act(GuiWindow *window, int action)
{
    // Move and Delete change nothing here; they only report 16 or 15 for the opener to act on.
    // Save returns -1 because the form stays open under the editor, whose result arrives later as
    // WM_GUI_MODAL. A stop that could not be added still ends the form, with 0.
    switch (action) {
    case GO: map_setNewDestination(&s.record); return 3;
    case SAVE: save(window); return -1;
    case TRIP: return multiroute_addStop(window, &s.record, -1, -1) > 0 ? 12 : 0;
    case MOVE: return 16;
    case DEL: return 15;
    case BACK: return GUI_IDCANCEL;
    default: return -1;
    }
}

// Fallback for messages that a form does not handle itself. 1 means the message is used up; 0
// leaves it to the toolkit, as happens with keys other than Cancel and Menu.
int common(GuiWindow *window, int32_t message, int32_t param2)
{
    switch (message) {
    case WM_GUI_CANCEL: end(window, GUI_IDCANCEL); return 1;
    case WM_GUI_SHOW:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_TIMER: return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL || param2 == KEY_MENU) {
            end(window, param2 == KEY_MENU ? GUI_IDMENU : GUI_IDCANCEL);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

} // namespace
FW_RESET(destdetail_reset, FWRESET_APPS);

// For an intersection the first line goes in with the prefix and the loop starts at the second,
// which gets no comma before it. Lines A, B, C thus end as "A & B, C". The buffer needs room for
// at least one byte, since it is emptied first.
int destdetail_formatText(char *out, int size, const DestinationRecord *record)
{
    out[0] = '\0';
    int first = 0;
    if (record->type == DEST_INTERSECTION) {
        std::snprintf(out, static_cast<size_t>(size), "%s %.72s & ", GET_STRING(IDS_DESTDETAIL_INTERSECTION_TEXT),
                      record->lines[0]);
        first = 1;
    }
    bool comma = false;
    for (int i = first; i < DEST_LINES; i++) {
        char line[DEST_LINE_SIZE + 1];
        main_safeStrncpy(line, record->lines[i], sizeof line);
        // Skipped before the comma is written, so a gap between lines leaves no doubled separator.
        if (line[0] == '\0') continue;
        if (comma) append(out, size, ", ");
        append(out, size, line);
        comma = true;
    }
    const GuiIcon *box = GET_ICON(IDI_DESTDETAIL_MAP_RESULTTEXTBOX);
    // Without the map form's text box there is no width to measure against, so the text counts as
    // one line.
    if (box == nullptr) return 1;
    // Laid out as the box draws it.
    GraphFont *saved = graph_getFont(nullptr);
    // The line breaks depend on the font in force, so the box's own font is set for the layout and
    // the previous one put back afterwards.
    if (box->font != nullptr) graph_setFont(nullptr, box->font);
    static GuiTextLine lines[GUI_MAX_TEXT_LINES];
    int total = 0;
    // Both edges belong to the box, hence the + 1: left 10 and right 209 are 200 pixels. Only the
    // count in total is used; the line table is discarded.
    gui_layoutLines(out, box->def->rect.right - box->def->rect.left + 1, GUI_MAX_TEXT_LINES, lines, GUI_MAX_TEXT_LINES,
                    &total);
    graph_setFont(nullptr, saved);
    // An empty text still takes one line, and anything above three is reported as three, which
    // limits how far the form stretches.
    if (total < 1) total = 1;
    return total > 1 + kMoreLines ? 1 + kMoreLines : total;
}

// The state must be filled before the window is created, because WM_GUI_CREATE reads it. A null
// record leaves a zeroed one, which counts as an address with empty lines. Mode 0 gives the list
// form, any other mode the map form.
GuiWindow *destdetail_createWindow(int mode, const DestinationRecord *record)
{
    s = DestDetail{};
    s.mode = static_cast<uint8_t>(mode);
    if (record != nullptr) s.record = *record;
    if (mode != 0) return guiex_createWindow(IDW_DESTDETAIL_MAP, destdetailMapWndProc);
    return guiex_createWindow(IDW_DESTDETAIL, destdetailWndProc);
}

DestDetailView destdetail_view() { return DestDetailView{s.mode, s.preview.zoomIndex}; }

int destdetailMapWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillMapForm(window); return 1;
    // A timer with no delay puts the preview's rendering off until a later message. Its handler
    // kills it at once, so it acts once per show, and sets the zoom back to step 3.
    case WM_GUI_SHOW: guiex_setTimer(window, 0, kPreviewTimer, nullptr); return 1;
    case WM_GUI_TIMER:
        if (param1 != kPreviewTimer) return 1;
        guiex_killTimer(window, kPreviewTimer, nullptr);
        s.preview.zoomIndex = 3;
        destpreview_render(window, MAPVIEW, &s.preview);
        return 1;
    case WM_GUI_KEY:
        if (param2 == '+' || param2 == '-') {
            // '+' takes step 3 to step 2, from 1280 to 640 metres. At either end destpreview_zoom
            // returns 0 and nothing is redrawn, but the key is still used up.
            if (destpreview_zoom(&s.preview, param2)) destpreview_render(window, MAPVIEW, &s.preview);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveFocus(window, param2);
        return common(window, message, param2);
    case WM_GUI_NOTIFY: {
        int result = -1;
        if (param1 == PROP) {
            // Created directly and not through destdetail_createWindow, which would clear the
            // state this form is still using.
            GuiWindow *list = guiex_createWindow(IDW_DESTDETAIL, destdetailWndProc);
            if (list != nullptr) guiex_doModal(window, list);
        } else if (param1 == MAPVIEW) {
            map_setViewDestination(&s.record);
            result = 2;
        } else {
            result = act(window, param1);
        }
        if (result >= 0) end(window, result);
        return 1;
    }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        // Any result but cancel from the editor or the list form also ends this form, so a Go
        // chosen in the list reaches the map form's opener as 3. After a cancel the form is only
        // redrawn.
        if ((param1 == IDW_FAVEDIT || param1 == IDW_DESTDETAIL) && param2 != GUI_IDCANCEL) {
            end(window, param2);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_HIDE: return 1;
    default: return common(window, message, param2);
    }
}

int destdetailWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillListForm(window); return 1;
    case WM_GUI_NOTIFY: {
        int action = -1;
        // Translates the list form's button ids into the map form's, which act understands. An id
        // not listed leaves -1 and does nothing.
        switch (param1) {
        case IDI_DESTDETAIL_GO:
        case IDI_DESTDETAIL_FROMMAP_GO: action = GO; break;
        case IDI_DESTDETAIL_SAVE:
        case IDI_DESTDETAIL_FROMMAP_SAVE: action = SAVE; break;
        case IDI_DESTDETAIL_ADDTOTRIP:
        case IDI_DESTDETAIL_FROMMAP_ADDTOTRIP: action = TRIP; break;
        case IDI_DESTDETAIL_MOVE: action = MOVE; break;
        case IDI_DESTDETAIL_DELETE: action = DEL; break;
        case IDI_DESTDETAIL_BACK_BUTBACKUP: action = BACK; break;
        case IDI_DESTDETAIL_FROMMAP_START: end(window, 10); return 1;
        default: break;
        }
        int result = action >= 0 ? act(window, action) : -1;
        if (result >= 0) end(window, result);
        return 1;
    }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        if (param1 == IDW_FAVEDIT && param2 != GUI_IDCANCEL) {
            end(window, param2);
            return 1;
        }
        gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_HIDE:
        // In the other modes the map form lies beneath and still needs the mode, record and
        // preview, so only a list form opened by itself clears them.
        if (s.mode == 0) s = DestDetail{};
        return 1;
    default: return common(window, message, param2);
    }
}

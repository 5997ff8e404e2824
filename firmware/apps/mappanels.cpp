// The windows opened over the map: the route summary, the instruction list, the pop-up with
// the time and distance to go, and the location menu of the browse cursor.
#include "apps/map.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/multiroutefile.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/maplock.h"
#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/menubutton.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Each window has its own timer number, which lets its procedure ignore timers that belong to
// others.
constexpr int kPopupTimer = 1015, kMenuTimer = 1014;

// Writes into a control's string buffer and leaves the repaint to the caller. The control has to
// exist, so the window must be created before its texts are filled. Where the definition gives no
// length, 24 is the limit.
void setText(int id, const char *text)
{
    GuiIcon *ic = GET_ICON(id);
    FW_ASSERT_MSG(ic != nullptr && ic->def != nullptr, "ic->def");
    char *buffer = GET_STRING(id);
    if (buffer != nullptr) main_safeStrncpy(buffer, text, ic->def->maxLength > 0 ? ic->def->maxLength : 24);
}

void repaint(GuiWindow *window) { gui_redrawRect(window, &window->outerRect); }

// Adds up in 64 bits and stops at INT32_MAX, so a very long route can't wrap to a negative number,
// which fillPopup would show as no figure. Without instructions the sum is 0, and callers check
// the instruction count first to tell that from a real total.
int32_t sumTimes()
{
    int64_t t = 0;
    for (int i = 0; i < enguide_getInstrCount(); i++) t += enguide_getInstrTime(i);
    return static_cast<int32_t>(t > INT32_MAX ? INT32_MAX : t);
}

// Same summing and limit as sumTimes, for the lengths.
int32_t sumDistances()
{
    int64_t d = 0;
    for (int i = 0; i < enguide_getInstrCount(); i++) d += enguide_getInstrDistance(i);
    return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : d);
}

void distanceText(char *out, int size, int32_t metres)
{
    char value[16], unit[8];
    // The formatter returns which unit it chose, so the number has to be formatted before the unit
    // text is looked up.
    int shortUnit = map_formatDistance(value, metres, sizeof value, 1);
    map_getDistanceUnitText(unit, shortUnit, sizeof unit);
    std::snprintf(out, static_cast<size_t>(size), "%s %s", value, unit);
}

// ---- Route summary ----

void fillSummary()
{
    static const int kFrom[4] = {IDI_ROUTESUMMARY_FROM1, IDI_ROUTESUMMARY_FROM2, IDI_ROUTESUMMARY_FROM3,
                                 IDI_ROUTESUMMARY_FROM4};
    static const int kTo[4] = {IDI_ROUTESUMMARY_TO1, IDI_ROUTESUMMARY_TO2, IDI_ROUTESUMMARY_TO3, IDI_ROUTESUMMARY_TO4};
    DestinationRecord start{};
    // The start address lines stay blank unless exactly one record is read.
    bool haveStart = favorites_readRecent(1, 1, &start) == 1;
    static TripRecord journey[TRIP_RECORDS];
    multiroute_readFile(MULTIROUTE_ROUTE_FILE, journey, TRIP_RECORDS);
    int stops = multiroute_countStops(journey, TRIP_RECORDS);
    for (int i = 0; i < 4; i++) {
        setText(kFrom[i], haveStart ? start.lines[i] : "");
        // The summary names the end of the whole journey, not the next stop: with three stops it
        // takes journey[2]. Without stops the lines are cleared, so nothing from an earlier route
        // remains.
        setText(kTo[i], stops > 0 ? journey[stops - 1].destination.lines[i] : "");
    }
    char text[32];
    if (enguide_getInstrCount() > 0) {
        // Times are rounded to whole minutes before they are split. 59 minutes are shown as
        // minutes alone, while 90 become 1:30 with the hours word.
        int32_t minutes = map_roundUpToMinute(sumTimes()) / 60;
        if (minutes > 59)
            std::snprintf(text, sizeof text, "%d:%02d %s", static_cast<int>(minutes / 60),
                          static_cast<int>(minutes % 60), GET_STRING(IDS_MAP_UNITS_HOURS));
        else std::snprintf(text, sizeof text, "%d %s", static_cast<int>(minutes), GET_STRING(IDS_MAP_UNITS_MIN));
        setText(IDI_ROUTESUMMARY_TIME, text);
        distanceText(text, sizeof text, sumDistances());
        setText(IDI_ROUTESUMMARY_DISTANCE, text);
    } else {
        setText(IDI_ROUTESUMMARY_TIME, "-");
        setText(IDI_ROUTESUMMARY_DISTANCE, "-");
    }
}

// The summary closes on nearly everything: enter, cancel and any tap end it with GUI_IDCANCEL, the
// menu key with GUI_IDMENU. The caller can tell by the code whether to go back to the map or on to
// the menu.
int summaryWndProc(GuiWindow *window, int32_t message, int32_t, int32_t param2)
{
    switch (message) {
    case WM_GUI_SETFOCUS:
        fillSummary();
        repaint(window);
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_ENTER || param2 == KEY_CANCEL) guiex_endModal(window, GUI_IDCANCEL);
        else if (param2 == KEY_MENU) guiex_endModal(window, GUI_IDMENU);
        else return 0;
        return 1;
    case WM_GUI_NOTIFY: guiex_endModal(window, GUI_IDCANCEL); return 1;
    case WM_GUI_UPDATE:
        // The route can disappear while the window is open; there is then nothing left to sum up
        // and the menu is asked for.
        if (!map_hasSavedRoute()) guiex_endModal(window, GUI_IDMENU);
        return 1;
    case WM_GUI_KILLFOCUS:
    case WM_GUI_TIMER: return 1;
    default: return 0;
    }
}

// ---- Instruction list ----

struct ListRow {
    // The control ids that make up one line of the list. group is the row's background, whose face
    // drawRowFace paints; the other four lie on it.
    int group, icon, text, distance, unit;
};
const ListRow kListRows[4] = {
    {IDI_INSTLIST_BKGRD_TURN1, IDI_INSTLIST_BKGRD_TURN1_ICON1_DST135L, IDI_INSTLIST_BKGRD_TURN1_TEXT1,
     IDI_INSTLIST_BKGRD_TURN1_DISTANCE1, IDI_INSTLIST_BKGRD_TURN1_UNITS1},
    {IDI_INSTLIST_BKGRD_TURN2, IDI_INSTLIST_BKGRD_TURN2_ICON2_DST135L, IDI_INSTLIST_BKGRD_TURN2_TEXT2,
     IDI_INSTLIST_BKGRD_TURN2_DISTANCE2, IDI_INSTLIST_BKGRD_TURN2_UNITS2},
    {IDI_INSTLIST_BKGRD_TURN3, IDI_INSTLIST_BKGRD_TURN3_ICON3_DST135L, IDI_INSTLIST_BKGRD_TURN3_TEXT3,
     IDI_INSTLIST_BKGRD_TURN3_DISTANCE3, IDI_INSTLIST_BKGRD_TURN3_UNITS3},
    {IDI_INSTLIST_BKGRD_TURN4, IDI_INSTLIST_BKGRD_TURN4_ICON4_DST135L, IDI_INSTLIST_BKGRD_TURN4_TEXT4,
     IDI_INSTLIST_BKGRD_TURN4_DISTANCE4, IDI_INSTLIST_BKGRD_TURN4_UNITS4},
};

// s_pageStart is a row position, not an instruction number, and stays a multiple of 4 because it
// moves only by whole pages or through listPageOf. The next two hold what was last seen, so that
// listUpdate can skip a redraw and listWndProc can notice a new route.
int s_pageStart, s_nextSeen = -2, s_listRouteId = -1;
int32_t s_lastDistance;

// The row of the next turn stands out: its face in colour 24, its texts in 27 and its picture
// from the first image set; the other rows keep their own colours and take the second set.
constexpr uint32_t kNextRowBack = 24, kNextRowText = 27;
// The pictures numbered 0 to 12 by map_getTurnIconIndex fill one set. In the joined array the
// second set begins at 13, so picture 4 has its counterpart at 17.
constexpr int kImageSetSize = 13;

// Each row's own pictures followed by the second set (the five-turns rows' pictures).
const GraphBitmap *s_rowImages[2 * kImageSetSize];
MultiBitmapSet s_rowImageSet{0, s_rowImages, 2 * kImageSetSize};

// Joins the two picture sets into one array and points the four rows' definitions at it. The
// change is made in the definitions, so it outlasts the window, and a second opening must not join
// again: it would read from the very array it is writing.
void joinRowImageSets()
{
    const IconDef *first = resource_getIconDef(kListRows[0].icon);
    const IconDef *second = resource_getIconDef(IDI_MAP5TURNS_BKGRD_TURN2_ICON2_ST135L);
    FW_ASSERT_MSG(first != nullptr && second != nullptr, "GET_ICON(instlist_res[iconIndex].icon)");
    const MultiBitmapSet *a = static_cast<const MultiBitmapData *>(first->data)->set;
    const MultiBitmapSet *b = static_cast<const MultiBitmapData *>(second->data)->set;
    if (a == &s_rowImageSet) return; // joined when the list was first opened
    // The second set is reached by a fixed offset of 13, so a set of any other size would shift
    // every picture after it.
    FW_ASSERT(a->count == kImageSetSize && b->count == kImageSetSize);
    for (int i = 0; i < kImageSetSize; i++) {
        s_rowImages[i] = a->bitmaps[i];
        s_rowImages[kImageSetSize + i] = b->bitmaps[i];
    }
    // Done after copying, since the first row's old set is one of the sources. All four rows then
    // share the first row's pictures.
    for (const ListRow &r : kListRows) {
        const IconDef *def = resource_getIconDef(r.icon);
        static_cast<MultiBitmapData *>(def->data)->set = &s_rowImageSet;
    }
}

// Row faces: the next turn's filled in its colour, the others as the menu buttons' plain face
// (the fourth row is a text control without a face of its own).
void drawRowFace(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    // The colour that listPage leaves in the control tells which face to draw, so drawing needs no
    // look at the route.
    if (icon->backColour == kNextRowBack) graph_fillRect(rect, colour_getDisplayColour(kNextRowBack));
    else menubutton_drawFace(rect, 0, 0, 2);
}

// The list's rows by position (pages and the title count rows, not instructions): the row at a
// position, and how many rows there are.
int listInstrAt(int position)
{
    // Starting from -1 gives the first listed instruction; instructions that aren't listed are
    // stepped over. Position 2 is thus the third row. Past the end the result is at or beyond the
    // instruction count, which callers have to expect.
    int n = map_getNextListedInstr(-1);
    for (; position > 0 && n < enguide_getInstrCount(); position--) n = map_getNextListedInstr(n);
    return n;
}

int listRowCount()
{
    int rows = 0;
    for (int n = map_getNextListedInstr(-1); n < enguide_getInstrCount(); n = map_getNextListedInstr(n)) rows++;
    return rows;
}

// The first position of the page that holds instruction n.
int listPageOf(int n)
{
    int position = 0;
    for (int i = map_getNextListedInstr(-1); i < n && i < enguide_getInstrCount(); i = map_getNextListedInstr(i))
        position++;
    // Whole-number division drops the remainder: position 6 gives 6 / 4 * 4 = 4, the second page.
    // If n itself is not a listed instruction, the rows before it decide the page.
    return position / 4 * 4;
}

// Fills the four rows from s_pageStart on, along with the title and the next-page button, and
// repaints the window. It doesn't correct s_pageStart, so callers have to keep it within the list.
void listPage(GuiWindow *window)
{
    int count = listRowCount();
    int next = map_getNextInstr();
    char title[48];
    // The format comes from the language strings and has to take three integers: first row, last
    // row, and total. With ten rows, the page at 4 shows 5, 8 and 10, and the page at 8 shows 9,
    // 10 and 10.
    std::snprintf(title, sizeof title, GET_STRING(IDS_INSTLIST_STRINGS_TITLE), s_pageStart + 1,
                  s_pageStart + 4 < count ? s_pageStart + 4 : count, count);
    setText(IDI_INSTLIST_BKGRD_THETITLE, title);
    GuiIcon *nextPage = GET_ICON(IDI_INSTLIST_BKGRD_PAGEBUTTON_BUTNEXTUP);
    if (nextPage != nullptr) gui_showIcon(window, nextPage, s_pageStart + 4 < count);
    int n = listInstrAt(s_pageStart);
    // On a partly filled last page n runs past the final instruction. The result of
    // map_fillTurnRow then decides whether the row's controls are shown or hidden.
    for (int i = 0; i < 4; i++, n = map_getNextListedInstr(n)) {
        const ListRow &r = kListRows[i];
        bool current = n == next;
        int shown = map_fillTurnRow(window, n, r.icon, r.text, r.distance, r.unit, 1, current ? 0 : kImageSetSize,
                                    MAP_JUNCTION_LIST + i);
        for (int id : {r.group, r.icon, r.text, r.distance, r.unit}) {
            GuiIcon *ic = GET_ICON(id);
            FW_ASSERT_MSG(ic != nullptr, "GET_ICON(instlist_res[iconIndex].icon)");
            if (ic->visible != (shown != 0)) gui_showIcon(window, ic, shown);
            // Both colours are set on each pass, not just for the next turn, because a row that
            // was highlighted before has to get its defined colours back. The picture is left out,
            // as it stands out by its image set instead.
            if (id == r.group) ic->backColour = current ? kNextRowBack : ic->def->backColour;
            else if (id != r.icon) ic->foreColour = current ? kNextRowText : ic->def->foreColour;
        }
    }
    repaint(window);
}

// Redraws only if the next turn or its distance has changed. The page isn't part of that
// comparison, so every change of s_pageStart has to come with force. Without a saved route nothing
// is drawn.
void listUpdate(GuiWindow *window, int force)
{
    if (!map_hasSavedRoute()) return;
    int next = map_getNextInstr();
    // With no next instruction the distance counts as 0, which keeps the comparison steady from
    // one update to the next.
    int32_t d = next >= 0 ? enguide_getDistanceToInstr(next) : 0;
    if (!force && next == s_nextSeen && d == s_lastDistance) return;
    s_nextSeen = next;
    s_lastDistance = d;
    listPage(window);
}

int listWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    // Counted afresh for each message, since the route and its rows can change while the list is
    // open.
    int count = listRowCount();
    switch (message) {
    case WM_GUI_CREATE:
        // Rows begin hidden; listPage shows those that have an instruction.
        for (const ListRow &r : kListRows)
            for (int id : {r.group, r.icon, r.text, r.distance, r.unit})
                if (GET_ICON(id) != nullptr) gui_showIcon(window, GET_ICON(id), 0);
        for (const ListRow &r : kListRows)
            if (GuiIcon *row = GET_ICON(r.group)) gui_setIconDrawFunction(window, row, drawRowFace, row->data);
        // Has to be done before the first fill, which already asks for pictures of the second set.
        joinRowImageSets();
        return 1;
    case WM_GUI_SETFOCUS: {
        int next = map_getNextInstr();
        // Opens on the page with the next turn. Without one, the page from the last visit is kept.
        if (next >= 0) s_pageStart = listPageOf(next);
        s_listRouteId = map_getRouteId();
        listUpdate(window, 1);
        return 1;
    }
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL) {
            // Cancel goes back a page; on the first page it is left unhandled here, and the list
            // ends through WM_GUI_CANCEL below.
            if (s_pageStart == 0) return 0;
            s_pageStart -= 4;
            listUpdate(window, 1);
            return 1;
        }
        if (param2 == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_OPTIONS) {
            // On the last page the position stays, so the list never moves to an empty page.
            if (s_pageStart + 4 < count) s_pageStart += 4;
            listUpdate(window, 1);
            return 1;
        }
        return 0;
    case WM_GUI_CANCEL: guiex_endModal(window, GUI_IDCANCEL); return 1;
    case WM_GUI_UPDATE:
        if (!map_hasSavedRoute()) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        // Row positions of the old route mean nothing in a new one, so the list jumps to the page
        // with the next turn and redraws in full. With the same route the page chosen by the user
        // is left alone.
        if (map_getRouteId() != s_listRouteId) {
            s_listRouteId = map_getRouteId();
            int next = map_getNextInstr();
            if (next >= 0) s_pageStart = listPageOf(next);
            listUpdate(window, 1);
        } else {
            listUpdate(window, 0);
        }
        return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_INSTLIST_BKGRD_BACKBUTTON_BUTBACKUP) {
            // The back button works like the cancel key, except that on the first page it ends the
            // list itself.
            if (s_pageStart == 0) guiex_endModal(window, GUI_IDCANCEL);
            else {
                s_pageStart -= 4;
                listUpdate(window, 1);
            }
        } else if (param1 == IDI_INSTLIST_BKGRD_PAGEBUTTON_BUTNEXTUP && s_pageStart + 4 < count) {
            s_pageStart += 4;
            listUpdate(window, 1);
        }
        return 1;
    default: return 0;
    }
}

// ---- Pop-up ----

int fillPopup()
{
    static const int kLines[5] = {IDI_MAP_POPUP_LABELDESTONE, IDI_MAP_POPUP_LABELDESTTWO, IDI_MAP_POPUP_LABELTTG,
                                  IDI_MAP_POPUP_LABELDTG, IDI_MAP_POPUP_LABELPERCENT};
    for (int id : kLines) FW_ASSERT_MSG(GET_ICON(id) != nullptr, "GET_ICON (IDI_MAP_POPUP_LABELDESTONE)!=NULL");
    DestinationRecord destination{};
    int32_t savedTime = -1, savedDistance = -1;
    // Without a saved route only the first line carries a message. The others are cleared, as they
    // may still hold figures from an earlier opening.
    if (!map_readSavedRoute(&destination, &savedTime, &savedDistance)) {
        setText(kLines[0], GET_STRING(IDS_POPUP_NO_ROUTE));
        for (int i = 1; i < 5; i++) setText(kLines[i], "");
        return 0;
    }
    int32_t leg = -1;
    maplock_getRouteLeg(&leg);
    // The lock's leg comes first; if that leaves the value negative, the journey's own current leg
    // is used.
    if (leg < 0) leg = enjourney_getCurrentLeg();
    // The last instruction of the leg being driven: the turn list's own count to the next stop.
    int n = enguide_getLastInstrOfLeg(leg);
    // Figures to the end of the leg need all three: a lock, a position on the route, and a last
    // instruction to measure to.
    bool onRoute = maplock_isLocked() && maplock_isOnRoute() && n >= 0;
    // Through a lost signal the kept lock is where the car was: no figure from it, nor the
    // whole route's as if none of it were driven.
    bool frozen = map_isLockFrozen() != 0;
    setText(kLines[0], destination.lines[0]);
    setText(kLines[1], destination.lines[1]);
    char text[64], value[32];
    // Three sources in order: none while frozen, the time to the end of the leg when on the route,
    // and otherwise the sum over the whole route. -1 stands for no figure.
    int32_t seconds = frozen ? -1 : onRoute ? enguide_getTimeToInstr(n) : enguide_getInstrCount() > 0 ? sumTimes() : -1;
    if (seconds < 0) {
        // The minutes word is appended directly below, so each form of value ends with its own
        // space. 65 minutes become 1, the hours word and 05, followed by the minutes word.
        std::snprintf(value, sizeof value, "- ");
    } else {
        int32_t minutes = map_roundUpToMinute(seconds) / 60;
        if (minutes >= 60)
            std::snprintf(value, sizeof value, "%d %s %02d ", static_cast<int>(minutes / 60),
                          GET_STRING(IDS_MAP_UNITS_HOURS), static_cast<int>(minutes % 60));
        else std::snprintf(value, sizeof value, "%d ", static_cast<int>(minutes));
    }
    std::snprintf(text, sizeof text, "%s: %s%s", GET_STRING(IDS_POPUP_TTG), value, GET_STRING(IDS_MAP_UNITS_MIN));
    setText(kLines[2], text);
    int32_t metres = frozen                        ? -1
                     : onRoute                     ? enguide_getDistanceToInstr(n)
                     : enguide_getInstrCount() > 0 ? sumDistances()
                                                   : -1;
    if (metres < 0) std::snprintf(value, sizeof value, "-");
    else distanceText(value, sizeof value, metres);
    std::snprintf(text, sizeof text, "%s: %s", GET_STRING(IDS_POPUP_DTG), value);
    setText(kLines[3], text);
    // If more remains than the saved distance, say 12000 against 10000, the first trip record is
    // rewritten with the new time and distance. It happens only if the file can be read and that
    // record is in use.
    if (onRoute && !frozen && metres > savedDistance) {
        static TripRecord journey[TRIP_RECORDS];
        if (multiroute_readFile(MULTIROUTE_ROUTE_FILE, journey, TRIP_RECORDS) && multiroute_isInUse(&journey[0])) {
            journey[0].time = seconds;
            journey[0].distance = metres;
            multiroute_writeFile(MULTIROUTE_ROUTE_FILE, journey, TRIP_RECORDS);
        }
    }
    // With as much or more left than was saved, the share is 0. While frozen, metres is -1 and the
    // number worked out here would mean nothing; the next branch prints a dash in its place.
    int percent = onRoute && metres < savedDistance ? map_percentComplete(metres, savedDistance) : 0;
    if (frozen) std::snprintf(text, sizeof text, "-%% %s", GET_STRING(IDS_POPUP_COMPLETE));
    else std::snprintf(text, sizeof text, "%d%% %s", percent, GET_STRING(IDS_POPUP_COMPLETE));
    setText(kLines[4], text);
    return 1;
}

// The pop-up only as wide as its texts.
void fitPopup(GuiWindow *window)
{
    static const int kTexts[6] = {IDI_POPUPTITLE,         IDI_MAP_POPUP_LABELDESTONE, IDI_MAP_POPUP_LABELDESTTWO,
                                  IDI_MAP_POPUP_LABELTTG, IDI_MAP_POPUP_LABELDTG,     IDI_MAP_POPUP_LABELPERCENT};
    GraphContext context;
    graph_getContext(&context);
    // The loop below changes the context's font for each text, so the caller's font is kept and
    // put back.
    GraphFont *saved = context.font;
    int widest = 0;
    for (int id : kTexts) {
        GuiIcon *ic = GET_ICON(id);
        if (ic == nullptr) continue;
        if (ic->font != nullptr) graph_setFont(nullptr, ic->font);
        int w = graph_getTextWidth(GET_STRING(id)) + 6;
        if (w > widest) widest = w;
    }
    graph_setFont(nullptr, saved);
    // An upper limit, so a long destination name can't widen the window without end.
    if (widest > 232) widest = 232;
    GuiIcon *back = GET_ICON(IDI_MAP_POPUP_BACK);
    if (back == nullptr) return;
    // The surplus width to cut off. With a background 240 wide and a widest text of 150, c is 87
    // and 153 remain. At zero or below the texts already need the full width and nothing is
    // changed.
    int c = back->rect.right - back->rect.left + 1 - widest - 3;
    if (c <= 0) return;
    gui_moveWindow(window, c, 0);
    back->rect.right -= c;
    for (int id : kTexts)
        if (GET_ICON(id) != nullptr) GET_ICON(id)->rect.right -= c;
    // Taken after the background has shrunk, so the window gets its new size; both edges count,
    // hence the + 1.
    gui_resizeWindow(window, back->rect.right - back->rect.left + 1, back->rect.top - back->rect.bottom + 1);
}

int popupWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW:
        // The message that there is no route stays for 1500, the figures for 5500. The timer
        // starts on showing, so a window that is only created doesn't run out.
        guiex_setTimer(window, map_hasSavedRoute() ? 5500 : 1500, kPopupTimer, nullptr);
        gui_moveWindow(window, 163, -56);
        return 1;
    case WM_GUI_KEY:
        // Keys from 128 up are left unhandled; any lower one closes the pop-up.
        if (param2 >= 128) return 0;
        guiex_killTimer(window, kPopupTimer, nullptr);
        guiex_endModal(window, GUI_IDOK);
        return 1;
    case WM_GUI_UPDATE:
        // The texts are renewed with each update, but the width is not: fitPopup runs only once,
        // when the window is created.
        fillPopup();
        repaint(window);
        return 1;
    case WM_GUI_TIMER:
        // Our own timer falls through to the cancel case, so running out and cancelling close the
        // pop-up in the same way; other timers are swallowed.
        if (param1 != kPopupTimer) return 1;
        [[fallthrough]];
    case WM_GUI_CANCEL:
        guiex_killTimer(window, kPopupTimer, nullptr);
        guiex_endModal(window, GUI_IDOK);
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_KILLFOCUS:
    case WM_GUI_CREATE:
    case WM_GUI_DESTROY:
    case WM_GUI_MODAL:
    case WM_GUI_NOTIFY: return 1;
    default: return 0;
    }
}

// ---- Location menu ----

const int kMenuItems[7] = {IDI_MAPMENU_1, IDI_MAPMENU_2, IDI_MAPMENU_3, IDI_MAPMENU_4,
                           IDI_MAPMENU_5, IDI_MAPMENU_6, IDI_MAPMENU_7};

int menuWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_SHOW: {
        gui_moveWindow(window, 43, -58);
        GuiIcon *first = nullptr;
        // Focus goes to the first item that isn't disabled, so mapmenu_open's marking has to be
        // done before the window is shown. If all are disabled, first stays null.
        for (int id : kMenuItems)
            if (first == nullptr && GET_ICON(id) != nullptr && !GET_ICON(id)->disabled) first = GET_ICON(id);
        guiex_setFocus(window, first);
        return 1;
    }
    // Stopped on hiding, so the timer ends whichever way the menu was closed.
    case WM_GUI_HIDE: guiex_killTimer(window, kMenuTimer, nullptr); return 1;
    case WM_GUI_KEY:
        // Every key press starts the wait again, even one the menu doesn't use, so the menu times
        // out only when left alone.
        map_restartTimer(window, 10000, kMenuTimer, nullptr);
        if (param2 == '1' || param2 == '4' || param2 == '7') return 1;
        if (param2 == KEY_CANCEL) guiex_endModal(window, GUI_IDCANCEL);
        else if (param2 == KEY_MENU) guiex_endModal(window, GUI_IDMENU);
        else return 0;
        return 1;
    case WM_GUI_CANCEL: guiex_endModal(window, GUI_IDCANCEL); return 1;
    case WM_GUI_TIMER:
        if (param1 == kMenuTimer) guiex_endModal(window, GUI_IDTIMEOUT);
        return 1;
    case WM_GUI_NOTIFY:
        // The item's place is returned as 101 + i: the third item ends the menu with 103.
        // Reordering kMenuItems therefore changes what the caller receives.
        for (int i = 0; i < 7; i++)
            if (param1 == kMenuItems[i]) guiex_endModal(window, 101 + i);
        return 1;
    case WM_GUI_KILLFOCUS:
    case WM_GUI_CREATE:
    case WM_GUI_DESTROY:
    case WM_GUI_UPDATE:
    case WM_GUI_MODAL: return 1;
    default: return 0;
    }
}

// Resets the instruction list's state. The joined pictures are left as they are, because
// joinRowImageSets tells from the definitions whether the work has been done.
void panelsReset()
{
    s_pageStart = 0;
    s_nextSeen = -2;
    s_listRouteId = -1;
    s_lastDistance = 0;
}
FW_RESET(panelsReset, FWRESET_APPS);

} // namespace

// The share already driven, from 0 to 100. A total of zero or less gives 0, which also keeps the
// division from failing.
int map_percentComplete(int32_t remaining, int32_t total)
{
    if (total <= 0) return 0;
    // Reckons in thousandths and adds 5 before dividing by 10, which rounds to the nearest
    // percent: 333 left of 1000 gives 667, then 672, then 67. The product is formed in 64 bits,
    // since a distance times 1000 can exceed 32. More left than the total comes out negative and
    // is held at 0.
    int64_t p = (1000 - int64_t(remaining) * 1000 / total + 5) / 10;
    return static_cast<int>(p < 0 ? 0 : p > 100 ? 100 : p);
}

GuiWindow *routesum_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_ROUTESUMMARY_WINDOW, summaryWndProc);
    if (window == nullptr || map_hasSavedRoute()) return window;
    // Nothing to sum up: the window ends at once, and the caller gets no window to open.
    guiex_endModal(window, GUI_IDOK);
    return nullptr;
}

GuiWindow *routesum_openFromMenu() { return routesum_createWindow(); }

GuiWindow *instlist_createWindow() { return guiex_createWindow(IDW_INSTLIST, listWndProc); }

GuiWindow *mappop_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_MAP_POPUP, popupWndProc);
    if (window == nullptr) return nullptr;
    // Filled before fitting, because fitPopup measures the texts as they stand in the buffers.
    fillPopup();
    fitPopup(window);
    return window;
}

GuiWindow *mappop_openOver(GuiWindow *parent)
{
    // Only one pop-up at a time; a second request gets null and leaves the open one as it is.
    if (GET_WINDOW(IDW_MAP_POPUP) != nullptr) return nullptr;
    GuiWindow *popup = mappop_createWindow();
    if (popup == nullptr) return nullptr;
    gui_showWindow(popup, 1);
    guiex_doModal(parent, popup);
    guiex_setFocus(popup, nullptr); // any key closes it
    return popup;
}

// Creates and prepares the menu but doesn't show it; that is left to the caller. enabled follows
// the order of kMenuItems, and the choice comes back as the modal result from menuWndProc. Returns
// null if the window can't be created.
GuiWindow *mapmenu_open(const char *title, const uint8_t enabled[7])
{
    GuiWindow *window = guiex_createWindow(IDW_MAPMENU_WINDOW, menuWndProc);
    if (window == nullptr) return nullptr;
    setText(IDI_MAPMENU_TITLE, title);
    for (int i = 0; i < 7; i++) {
        GuiIcon *ic = GET_ICON(kMenuItems[i]);
        if (ic == nullptr) continue;
        gui_setIconDisabled(window, ic, !enabled[i]);
        ic->foreColour = enabled[i] ? 0 : 29;
    }
    // Starts the first wait; menuWndProc restarts it on each key and ends the menu with
    // GUI_IDTIMEOUT when it runs out.
    guiex_setTimer(window, 10000, kMenuTimer, nullptr);
    return window;
}

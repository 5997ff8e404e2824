// The two turn modes: the big next turn, and the next turns as rows.
#include "apps/map.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dcalls.h"
#include "engine/display/display.h"
#include "apps/rootwin.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/maplock.h"
#include "engine/language/la.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/errors.h"
#include "platform/fwreset.h"

#include <cctype>
#include <initializer_list>
#include <cstdio>

namespace {

// Fills two route-guidance windows from the guidance engine: one large turn with a small junction
// map, and four rows of coming turns. The window procedures set up icons and map view on creation
// and focus, after the shared map handler has had its look at the message. From then on the
// followFix functions bring the content along. They compare instruction, distance and route id
// with what the file-level state says was last shown, so unchanged content costs no repaint.
// turnsReset puts that state back to its starting values.
struct Row {
    int group, icon, text, distance, unit;
};
const Row kRows[4] = {
    {IDI_MAP5TURNS_BKGRD_TURN1, IDI_MAP5TURNS_BKGRD_TURN1_ICON1_DST135L, IDI_MAP5TURNS_BKGRD_TURN1_TEXT1,
     IDI_MAP5TURNS_BKGRD_TURN1_DISTANCE1, IDI_MAP5TURNS_BKGRD_TURN1_UNITS1},
    {IDI_MAP5TURNS_BKGRD_TURN2, IDI_MAP5TURNS_BKGRD_TURN2_ICON2_ST135L, IDI_MAP5TURNS_BKGRD_TURN2_TEXT2,
     IDI_MAP5TURNS_BKGRD_TURN2_DISTANCE2, IDI_MAP5TURNS_BKGRD_TURN2_UNITS2},
    {IDI_MAP5TURNS_BKGRD_TURN3, IDI_MAP5TURNS_BKGRD_TURN3_ICON3_ST135L, IDI_MAP5TURNS_BKGRD_TURN3_TEXT3,
     IDI_MAP5TURNS_BKGRD_TURN3_DISTANCE3, IDI_MAP5TURNS_BKGRD_TURN3_UNITS3},
    {IDI_MAP5TURNS_BKGRD_TURN4, IDI_MAP5TURNS_BKGRD_TURN4_ICON4_ST135L, IDI_MAP5TURNS_BKGRD_TURN4_TEXT4,
     IDI_MAP5TURNS_BKGRD_TURN4_DISTANCE4, IDI_MAP5TURNS_BKGRD_TURN4_UNITS4},
};

// Instruction the first row starts from. -1 means the rows have not been filled since the window
// was created, which makes fiveTurnsUpdate begin at instruction 0.
int s_firstShown = -1;
// What the big turn window last drew, with -1 for nothing shown or seen yet. firstUpdate stays set
// from focus until the window's first update has handed the map over. dashShown keeps the distance
// dash from being written again on later passes.
struct BigTurnState {
    int shownInstr = -1;
    int32_t shownDistance = -1, routeIdSeen = -1;
    uint8_t firstUpdate = 0, dashShown = 0;
};
BigTurnState s_bigTurn;
// These belong to the rows alone. The big turn keeps its own route id, so both followFix functions
// notice a route change for themselves.
int32_t s_lastDistance, s_routeIdSeen = -1;
int s_frozenShown;

// Copies the text into the string buffer that shares its id with the icon, cut to the icon's
// maxLength, or to 24 when the definition gives none. A missing icon or buffer leaves things as
// they were. Nothing is redrawn here, so the caller has to repaint.
void setText(int id, const char *text)
{
    GuiIcon *ic = GET_ICON(id);
    char *buffer = GET_STRING(id);
    if (ic == nullptr || buffer == nullptr) return;
    main_safeStrncpy(buffer, text, ic->def != nullptr && ic->def->maxLength > 0 ? ic->def->maxLength : 24);
}

// Calls the toolkit just for icons whose visibility really changes. The flag is reduced to 0 or 1
// for that comparison, so any nonzero value counts as visible.
void showGroup(GuiWindow *window, const Row &row, int shown)
{
    for (int id : {row.group, row.icon, row.text, row.distance, row.unit}) {
        GuiIcon *ic = GET_ICON(id);
        if (ic != nullptr && ic->visible != (shown != 0)) gui_showIcon(window, ic, shown);
    }
}

// Refills the rows when forced, when the frozen state flips, or when the next instruction or its
// distance differs from the last pass. An unforced call without a next instruction keeps the rows
// as they are.
void fiveTurnsUpdate(GuiWindow *window, int force)
{
    int next = map_getNextInstr();
    int32_t distance = next >= 0 ? enguide_getDistanceToInstr(next) : 0;
    // The rows lose their distances when the signal goes, and get them back with it.
    int frozen = map_isLockFrozen();
    if (frozen != s_frozenShown) force = 1;
    s_frozenShown = frozen;
    if (!force && (next < 0 || (next == s_firstShown && distance == s_lastDistance))) return;
    // The first fill after creation starts at instruction 0 even if the car is further along. With
    // next at 3, this pass lists from 0 and notes distance 0. The following pass finds that 3
    // differs from 0 and moves the first row to 3.
    if (s_firstShown == -1 && next != 0) {
        s_firstShown = 0;
        s_lastDistance = 0;
    } else if (next >= 0) {
        s_firstShown = next;
        s_lastDistance = distance;
    }
    if (s_firstShown < 0) s_firstShown = 0;
    // The helper searches from one past the number it is given, so one less goes in to let
    // s_firstShown itself take the first row: for 3 it gets 2 and starts looking at 3.
    int n = map_getNextListedInstr(s_firstShown - 1);
    for (int i = 0; i < 4; i++, n = map_getNextListedInstr(n)) {
        const Row &r = kRows[i];
        int shown = map_fillTurnRow(window, n, r.icon, r.text, r.distance, r.unit, 0, 0, MAP_JUNCTION_FIVETURNS + i);
        // A row below the first is hidden when its turn image is 10 or 11. It has already been
        // filled and keeps its place, so the rows after it do not move up.
        if (i > 0 && shown) {
            int image = map_getTurnIconIndex(n);
            if (image == 10 || image == 11) shown = 0;
        }
        showGroup(window, r, shown);
    }
    gui_redrawRect(window, &window->outerRect);
}

constexpr int kPrefBigTurnToggle = 7, kPrefFiveTurnsToggle = 8;

// '4' and '6' step the information type through 1..6 (0 is left out); the other digits of the
// pan pad and Cancel do nothing here.
int turnScreenKey(int key, int pref)
{
    if (key == '4' || key == '6') {
        int t = map_getInfoType();
        t = key == '4' ? (t <= 1 ? 6 : t - 1) : (t >= 6 ? 1 : t + 1);
        map_setInfoType(t);
        prefs_setInt(pref, t);
        map_scheduleSettingsSave();
        return 1;
    }
    // Cancel left to the toolkit would close the map window.
    return key == '1' || key == '2' || key == '3' || key == '7' || key == '8' || key == '9' || key == KEY_CANCEL;
}

// Just a result of 2 from the shared handler changes the information type, which is then stored
// under the calling screen's preference. The tap counts as handled whatever was hit.
int turnScreenTap(GuiWindow *window, int32_t iconId, int pref)
{
    if (map_handleSharedIconTap(window, static_cast<uint32_t>(iconId)) == 2) {
        map_cycleInfoType(0);
        prefs_setInt(pref, map_getInfoType());
        map_scheduleSettingsSave();
    }
    return 1;
}

int fiveTurnsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (message != WM_GUI_UPDATE && map_handleEvent(window, message, param1, param2)) return 1;
    switch (message) {
    case WM_GUI_CREATE:
        map_setCurrentStatusBarIcon(IDI_MAP5TURNS_BKGRD_BOTTOMBAR_STREETLABEL);
        map_setCurrentGPSStatusIcon(IDI_MAP5TURNS_BKGRD_BOTTOMBAR_GPSICON_GPS_ICON_RED);
        map_setCurrentGPSBarsIcon(IDI_MAP5TURNS_BKGRD_BOTTOMBAR_GPSBARS_GPSBAR0);
        map_setCurrentBigToggleIcon(IDI_MAP5TURNS_BKGRD_BOTTOMBAR_TOGGLEBIG);
        map_setCurrentSmallToggleIcon(IDI_MAP5TURNS_BKGRD_BOTTOMBAR_TOGGLESMALL);
        map_setCurrentCalcBitmap(IDI_MAP5TURNS_CALCULATINGBITMAP_SPIN01TRANS);
        // The rows stay hidden until the forced update on focus fills them, so no leftover texts
        // appear in a new window.
        for (const Row &r : kRows) showGroup(window, r, 0);
        s_firstShown = -1;
        return 1;
    case WM_GUI_SETFOCUS:
        // Following, rotation and automatic zoom are set again on focus because the big turn
        // window switches all three off for its junction map.
        map_setFollowVehicle(1);
        map_setAutoZoomAllowed(1);
        map_setRotateWithHeading(1);
        map_setRoadNamesShown(1);
        map_setCursorShown(0);
        map_getSettings()->infoType = prefs_getInt(kPrefFiveTurnsToggle);
        map_showStatusText(GET_STRING(IDS_MAP_AUTOMATIC), 1, 0);
        fiveTurnsUpdate(window, 1);
        return 1;
    case WM_GUI_UPDATE: return 0; // the map screen's update brings the rows along (followFix)
    case WM_GUI_KEY: return turnScreenKey(param2, kPrefFiveTurnsToggle);
    case WM_GUI_NOTIFY:
        map_focusMapIcon(window, 0);
        return turnScreenTap(window, param1, kPrefFiveTurnsToggle);
    default: return 0;
    }
}

// The big turn's layout on focus (left, bottom, right, top).
struct Placement {
    int id;
    Rect rect;
};
// Screen y grows more negative downwards: the picture spans -49 to -161, the distance starts just
// under it at -164, and the units follow from -194.
const Placement kBigTurnLayout[] = {
    {IDI_MAPBIGTURN_MULTIBITMAP_TURNICON_BT135LEFT, {2, -161, 144, -49}},
    {IDI_MAPBIGTURN_TURNDIST, {4, -194, 144, -164}},
    {IDI_MAPBIGTURN_TURNDISTUNITS, {4, -209, 144, -194}},
    {IDI_MAPBIGTURN_LABEL_NEXTTURN, {0, -51, 319, -1}},
};

// Works in two steps, so a changing distance alone does not set the picture, the label and the map
// centre again. One repaint at the end covers whatever changed.
void bigTurnUpdate(GuiWindow *window, int force)
{
    BigTurnState &b = s_bigTurn;
    int count = enguide_getInstrCount();
    int n = map_getNextInstr();
    // Has to be worked out before n is replaced by 0 below. With no next instruction the first one
    // is shown as a preview, and this stays false so that its leg length is used rather than a
    // distance from the car.
    bool onRoute = n >= 0 && maplock_isLocked() && maplock_isOnRoute();
    // Through a lost signal the kept lock's distance froze while the car drove on: none is shown.
    bool frozen = map_isLockFrozen() != 0;
    if (n < 0 && count > 0) n = 0;
    bool changed = false;
    if (n != b.shownInstr || force) {
        b.shownInstr = n;
        changed = true;
        GuiIcon *ic = GET_ICON(IDI_MAPBIGTURN_MULTIBITMAP_TURNICON);
        FW_ASSERT_MSG(ic != nullptr, "GET_ICON(IDI_MAPBIGTURN_MULTIBITMAP_TURNICON)");
        int image = map_getTurnIconIndex(n);
        if (ic->def != nullptr && ic->def->data != nullptr)
            static_cast<MultiBitmapData *>(ic->def->data)->index = static_cast<uint8_t>(image);
        map_setTurnIcon(window, ic, n, image, MAP_JUNCTION_BIG);
        char text[160] = "";
        WorldPoint p;
        if (n >= 0) {
            // The small map shows the junction, turned to the way the route comes in.
            if (enguide_getInstrPosition(n, &p)) {
                display_setCentre(p.x, p.y);
                // The mask wraps the negated heading into 0 to 255: a heading of 64 gives -64,
                // which becomes 192.
                display_setRotation((-enguide_getInstrApproachHeading(n)) & 0xFF);
            }
            map_buildTurnText(text, sizeof text, n);
        } else if (map_getNewDestinationPosition(&p.x, &p.y) && p.x != -1) {
            // Reached when the route has no instructions: the map centres on the new destination
            // instead, and the label is emptied. An x of -1 counts as no position.
            display_setCentre(p.x, p.y);
        }
        setText(IDI_MAPBIGTURN_LABEL_NEXTTURN, text);
    }
    if (n >= 0 && !frozen) {
        // Off the route the way to the turn is unknown: the turn's own leg is shown.
        int32_t metres = onRoute ? enguide_getDistanceToInstr(n) : enguide_getInstrDistance(n);
        // Equal metres are still written after a dash or a new instruction, because comparing the
        // number alone would miss both.
        if (metres != b.shownDistance || b.dashShown || changed) {
            b.shownDistance = metres;
            b.dashShown = 0;
            char distance[24], unit[8];
            int shortUnit = map_formatDistance(distance, metres, sizeof distance, 1);
            map_getDistanceUnitText(unit, shortUnit, sizeof unit);
            setText(IDI_MAPBIGTURN_TURNDIST, distance);
            setText(IDI_MAPBIGTURN_TURNDISTUNITS, unit);
            changed = true;
        }
    } else if (!b.dashShown) {
        // The flag lets the dash be written once per loss. When a distance returns, the same flag
        // makes the branch above replace the dash even if the metres match.
        b.dashShown = 1;
        b.shownDistance = -1;
        setText(IDI_MAPBIGTURN_TURNDIST, "-");
        setText(IDI_MAPBIGTURN_TURNDISTUNITS, "");
        changed = true;
    }
    if (changed) map_repaint(window, 1);
}

int bigTurnWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (message != WM_GUI_UPDATE && map_handleEvent(window, message, param1, param2)) return 1;
    BigTurnState &b = s_bigTurn;
    switch (message) {
    case WM_GUI_CREATE:
        map_setCurrentStatusBarIcon(IDI_MAPBIGTURN_LABEL_CURENTSTREET);
        map_setCurrentGPSStatusIcon(IDI_MAPBIGTURN_GPS_ICON_GPS_ICON_RED);
        map_setCurrentGPSBarsIcon(IDI_MAPBIGTURN_GPS_BARS_GPSBAR0);
        map_setCurrentBigToggleIcon(IDI_MAPBIGTURN_BOTTOMBAR_TOGGLETEXT);
        map_setCurrentSmallToggleIcon(IDI_MAPBIGTURN_BOTTOMBAR_TOGGLEUNITS);
        map_setCurrentCalcBitmap(IDI_MAPBIGTURN_CALCULATINGBITMAP_SPIN01TRANS);
        return 1;
    case WM_GUI_SETFOCUS: {
        // While this is set mapbigturn_followFix does nothing, so fixes cannot drive the small map
        // before WM_GUI_UPDATE has given it the map picture.
        b.firstUpdate = 1;
        b.shownInstr = b.shownDistance = -1;
        b.dashShown = 0;
        if (GuiIcon *frame = GET_ICON(IDI_MAPBIGTURN_MAP_FRAME)) gui_showIcon(window, frame, 0);
        for (const Placement &p : kBigTurnLayout)
            if (GuiIcon *ic = GET_ICON(p.id)) ic->rect = p.rect;
        map_setCurrentCarIcon(IDI_MAPBIGTURN_CARICON);
        map_setCurrentScaleIcon(IDI_MAPBIGTURN_SCALELABEL);
        map_setCurrentCompassIcon(IDI_MAPBIGTURN_COMPASS);
        di3Dengi_set3DMode(0);
        map_showStatusText(GET_STRING(IDS_MAP_AUTOMATIC), 1, 0);
        map_setRoadNamesShown(1);
        map_setAutoZoomAllowed(0);
        map_setZoomIndex(3);
        map_setCursorShown(0);
        map_getSettings()->infoType = prefs_getInt(kPrefBigTurnToggle);
        bigTurnUpdate(window, 1);
        return 1;
    }
    case WM_GUI_UPDATE:
        if (b.firstUpdate) {
            // The small map takes over the map picture once the window is up.
            b.firstUpdate = 0;
            if (GuiIcon *frame = GET_ICON(IDI_MAPBIGTURN_MAP_FRAME)) gui_showIcon(window, frame, 1);
            map_setFollowVehicle(0);
            map_setRotateWithHeading(0);
            di3Dengi_setTiltAngle(prefs_getInt(MAPPREF_NAV_3D_ANGLE));
            map_setMapIcon(window, IDI_MAPBIGTURN_TURN_MAP); // the view takes the small map's size
            uint32_t w, h;
            display_getViewSize(&w, &h);
            // Half the view size is right only after map_setMapIcon has resized the view. The y is
            // negated to suit the screen's direction: a view of 140 by 100 is centred at 70, -50.
            display_setScreenCentre(static_cast<int32_t>(w / 2), -static_cast<int32_t>(h / 2));
            // Forced, so the junction is centred and turned again now that the view has changed.
            // Noting the route id straight after keeps the next followFix from forcing the same
            // work once more.
            bigTurnUpdate(window, 1);
            b.routeIdSeen = map_getRouteId();
        }
        return 0; // after that the map screen's update brings the turn along (followFix)
    case WM_GUI_KEY:
        if (param2 == '+' || param2 == '-') {
            map_zoomBy(param2 == '+' ? 1 : -1);
            map_repaint(window, 1);
            return 1;
        }
        return turnScreenKey(param2, kPrefBigTurnToggle);
    case WM_GUI_NOTIFY:
        map_focusMapIcon(window, IDI_MAPBIGTURN_TURN_MAP);
        if (param1 == IDI_MAPBIGTURN_MULTIBITMAP_TURNICON_BT135LEFT) {
            // A tap on the turn picture clears the last prompt before running the guidance update;
            // the order matters, as the update should not find the old prompt. A result of -11 is
            // answered with a beep.
            enguide_resetLastPrompt();
            if (enguide_update() == -11) rootwin_playBeep();
            return 1;
        }
        return turnScreenTap(window, param1, kPrefBigTurnToggle);
    default: return 0;
    }
}

void turnsReset()
{
    s_firstShown = -1;
    s_lastDistance = 0;
    s_routeIdSeen = -1;
    s_frozenShown = 0;
    // A fresh object brings back the -1 markers from the member defaults. Plain zeroes would pass
    // for instruction 0 already being shown.
    s_bigTurn = BigTurnState{};
}
FW_RESET(turnsReset, FWRESET_APPS);

} // namespace

// A new route can have the same next instruction number and distance as the old one, so a changed
// id forces the refill. The id is stored after the comparison, or the change would go unnoticed.
void map5turns_followFix(GuiWindow *window, int force)
{
    fiveTurnsUpdate(window, map_getRouteId() != s_routeIdSeen || force);
    s_routeIdSeen = map_getRouteId();
}

void mapbigturn_followFix(GuiWindow *window, int force)
{
    BigTurnState &b = s_bigTurn;
    if (b.firstUpdate) return; // the window takes the small map over first, at its own update
    bigTurnUpdate(window, map_getRouteId() != b.routeIdSeen || force);
    b.routeIdSeen = map_getRouteId();
}

// Fills one row and returns 1, or returns 0 with nothing touched when n lies outside the
// instruction list. A nonzero alongRoute asks for distances from the start of the route instead of
// from the car. imageBase is an offset into the icon's image set.
int map_fillTurnRow(GuiWindow *window, int n, int iconId, int textId, int distanceId, int unitId, int alongRoute,
                    int imageBase, int slot)
{
    if (n < 0 || n >= enguide_getInstrCount()) return 0;
    GuiIcon *ic = GET_ICON(iconId);
    // The image set stays with the definition while a junction picture is shown instead.
    if (ic != nullptr && ic->def != nullptr && ic->def->data != nullptr) {
        auto *data = static_cast<MultiBitmapData *>(ic->def->data);
        int turn = map_getTurnIconIndex(n), image = turn + imageBase;
        // Keeps the offset image inside the set: with 40 images, 45 becomes 39. map_setTurnIcon
        // below still gets the plain turn number, without offset or limit.
        if (data->set != nullptr && image >= data->set->count) image = data->set->count - 1;
        data->index = static_cast<uint8_t>(image);
        map_setTurnIcon(window, ic, n, turn, slot);
    }
    char text[160];
    map_buildTurnText(text, sizeof text, n);
    setText(textId, text);
    int32_t metres = 0;
    char distance[24] = "-", unit[8] = "";
    if (!alongRoute && map_isLockFrozen()) {
        // Kept through a lost signal, the lock is where the car was: no distance from it.
    } else {
        if (!alongRoute && maplock_isLocked() && maplock_isOnRoute()) {
            metres = enguide_getDistanceToInstr(n);
        } else {
            // Adds the legs up to and including turn n: legs of 100, 250 and 400 metres give 750
            // for n = 2. Off the route the rows use this sum too, whereas the big turn shows the
            // turn's own leg.
            for (int i = 0; i <= n; i++) metres += enguide_getInstrDistance(i);
        }
        int shortUnit = map_formatDistance(distance, metres, sizeof distance, 1);
        map_getDistanceUnitText(unit, shortUnit, sizeof unit);
    }
    setText(distanceId, distance);
    setText(unitId, unit);
    return 1;
}

// The search begins one past n, so -1 asks for the first listed instruction, and a result can be
// passed back in to step on to the next.
int map_getNextListedInstr(int n) { return enguide_getShownInstr(n + 1); }

GuiWindow *mapbigturn_createWindow()
{
    di3Dengi_set3DMode(0);
    return guiex_createWindow(IDW_MAPBIGTURN, bigTurnWndProc);
}

GuiWindow *map5turns_createWindow()
{
    // The rows' own code leaves 3D mode just here, while the big turn window does so again at each
    // focus.
    di3Dengi_set3DMode(0);
    return guiex_createWindow(IDW_MAP5TURNS, fiveTurnsWndProc);
}

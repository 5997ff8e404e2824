// The browse map: north up, following the vehicle (AUTOMATIC), panned freely (MANUAL), or
// with a cursor that names the place under it (SELECT).
#include "apps/map.h"

#include "apps/destdetail.h"
#include "apps/geoban.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "engine/general/gelookup.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dcalls.h"
#include "apps/mapformat.h"
#include "apps/poidetail.h"
#include "apps/poientry.h"
#include "apps/preferences.h"
#include "engine/display/display.h"
#include "engine/guidance/gpparse.h"
#include "engine/display/diname.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtapi.h"
#include "engine/language/la.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Stays 1 while the cursor is shown over a following map, so Cancel knows to resume following.
// Panning clears it through makeManual.
uint8_t s_automatic = 1;
// World centre noted when following is interrupted, used to restore the view when there is no fix.
// The value (0, 0) counts as not noted yet.
WorldPoint s_savedBrowseCentre;
// Filled by describeCursor and read later by menuResult, once the modal menu has closed, so it has
// to outlive the call that opened the menu.
DestinationRecord s_selection;
char s_selectionText[72];
// The avoid area being drawn: its first corner and its entry in the routing engine.
uint8_t s_drawingArea;
// Set when Enter goes down with the cursor shown and consumed by the matching release in
// handleKey.
uint8_t s_chooseOnRelease;
// A touch on the map: where it went down, the cursor and the map icon's rectangle then.
struct BrowseTouch {
    // Screen pixels. lastX and lastY hold the previous move, so the picture shifts by differences,
    // while downX and downY give the whole distance on release.
    int32_t downX, downY, lastX, lastY;
    int32_t cursorX, cursorY;
    Rect iconRect;
    // dragCursor and moved exclude each other within one gesture: the finger drags either the
    // cursor or the map. started is 0 outside a gesture, which makes stray moves and releases
    // harmless no-ops.
    uint8_t dragCursor, moved, held, started;
} s_touch;
// World coordinates, so the corner stays on its place when the map pans during drawing.
WorldPoint s_areaCorner;
// Handle from the routing engine, replaced whenever the cursor moves. Null means followCorner has
// nothing to delete first.
BanArea *s_area;

int browserWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

void showMode()
{
    // The cursor takes precedence over the other modes: with it shown the text is the corner hint
    // or SELECT, whatever s_automatic says.
    int id = !map_isCursorShown() ? (s_automatic ? IDS_MAP_AUTOMATIC : IDS_MAP_MANUAL)
             : s_drawingArea      ? IDS_MAP_AREA_CORNER
                                  : IDS_MAP_SELECT;
    map_showStatusText(GET_STRING(id), 1, 0);
}

// The cursor's status text: while an avoid area is drawn, how to finish it ("SELECT" alone
// left the driver guessing that the cursor now moves the area's second corner).
void showCursorHint() { map_showStatusText(GET_STRING(s_drawingArea ? IDS_MAP_AREA_CORNER : IDS_MAP_SELECT), 0, 0); }

void following(int on)
{
    MapScreenSettings *s = map_getSettings();
    s->followVehicle = s->autoZoomAllowed = s->roadNamesShown = static_cast<uint8_t>(on != 0);
}

void makeManual()
{
    // Leaving early when already manual keeps the centre noted at the moment following stopped.
    // Without this, a second pan would overwrite it.
    if (!s_automatic) return;
    s_automatic = 0;
    display_getCentre(&s_savedBrowseCentre.x, &s_savedBrowseCentre.y);
    following(0);
    map_setRotateWithHeading(0);
    map_showStatusText(GET_STRING(IDS_MAP_MANUAL), 1, 0);
}

// The road under the cursor into the selection and the status bar; 1 when one was found.
int32_t metresBetween(WorldPoint a, int32_t x, int32_t y) { return gelookup_groundMetres(a.x, a.y, x, y); }

// The road or the drawn POI under the cursor into the selection and the status bar; 1 when
// one was found. The road wins unless the POI lies closer by more than 22 world units.
int describeCursor()
{
    int32_t cx, cy, wx, wy;
    map_getCursorScreenPos(&cx, &cy);
    display_screenToWorld(&wx, &wy, cx, cy);
    WorldPoint p = {wx, wy};
    // A miss must leave an empty selection. The type is set explicitly because 0 stands for a road
    // here, so a merely zeroed record would pass for one.
    s_selection = DestinationRecord{};
    s_selection.type = DEST_TYPE_EMPTY;
    s_selectionText[0] = 0;
    diname_setHighlightName(nullptr);
    NamedLocation road{}, poi{};
    // A hit without a name counts as no hit, since there would be nothing to show or to use as the
    // menu title.
    bool haveRoad = engeo_getRoadNamesAt(&road, &p, -1, nullptr, 6) && road.name[0] != 0;
    bool havePoi = enpigeo_findDisplayedPoiAt(&poi, &p, nullptr) && poi.name[0] != 0;
    if (haveRoad && havePoi) {
        // The 22 world units are measured eastward from the cursor and turned into metres there,
        // so they can be compared with the two distances.
        int32_t slack = metresBetween(p, p.x + 22, p.y);
        // With a slack of 10 m and a POI at 20 m, a road at 5 m is kept (5 < 10), while a road at
        // 12 m gives way to the POI (12 < 10 fails).
        if (metresBetween(p, road.x, road.y) < metresBetween(p, poi.x, poi.y) - slack) havePoi = false;
        else haveRoad = false;
    }
    if (!haveRoad && !havePoi) return 0;
    char text[72];
    if (haveRoad) {
        s_selection.type = 0;
        // Raw copy of the NamedLocation into the record's location bytes. makePoiDestination and
        // menuResult copy it back out the same way, so the type and size must match in all these
        // places.
        std::memcpy(s_selection.location, &road, sizeof road);
        char decoded[72];
        la_decodeText(decoded, road.name);
        road_formatName(text, decoded);
        // The highlight gets the name as the map data encodes it, not the decoded and formatted
        // text shown to the driver.
        diname_setHighlightName(road.name);
    } else {
        s_selection.type = 2;
        std::memcpy(s_selection.location, &poi, sizeof poi);
        la_decodeText(text, poi.name);
    }
    // Runs after type and location are filled in, because the record is all it is given to work
    // from.
    destination_formatLines(&s_selection);
    std::snprintf(s_selectionText, sizeof s_selectionText, "%s", text);
    if (text[0] != 0) map_showStatusText(text, 0, 0);
    map_repaint(map_getState()->currentMapModeWindow, 1);
    return 1;
}

WorldPoint cursorWorld()
{
    int32_t cx, cy;
    WorldPoint p;
    map_getCursorScreenPos(&cx, &cy);
    display_screenToWorld(&p.x, &p.y, cx, cy);
    return p;
}

// The area being drawn spans its first corner and the cursor.
void followCorner()
{
    WorldPoint c = cursorWorld();
    // Sorting the coordinates lets the cursor lie on any side of the first corner: corner (100,
    // 50) and cursor (80, 70) give 80, 50, 100, 70.
    Rect r = {std::min(s_areaCorner.x, c.x), std::min(s_areaCorner.y, c.y), std::max(s_areaCorner.x, c.x),
              std::max(s_areaCorner.y, c.y)};
    // The previous rectangle is removed before the new one is added, so a moving cursor does not
    // leave a trail of areas in the engine. If adding fails, s_area is null and the next move
    // tries again.
    if (s_area != nullptr) rtv3api_deleteBanArea(s_area);
    s_area = rtv3api_addBanArea(r, 2);
}

BanArea *areaAtCursor()
{
    WorldPoint c = cursorWorld();
    // The next call takes no position, so the walk's state is kept in the engine: don't start
    // another walk inside this loop.
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getNextBanArea()) {
        Rect r;
        uint8_t type;
        // World y grows upward here, hence bottom <= y <= top. Edges count as inside, and where
        // areas overlap the first one in the engine's order wins.
        if (rtv3api_getBanArea(a, &r, &type) && c.x >= r.left && c.x <= r.right && c.y >= r.bottom && c.y <= r.top)
            return a;
    }
    return nullptr;
}

int areaCount()
{
    int n = 0;
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getNextBanArea()) n++;
    return n;
}

void saveAreas()
{
    // The list is taken over from the routing engine before it is saved. In the other order the
    // change just made there would be left out of the save.
    geoban_readFromRouting();
    geoban_save();
}

// Enter with the cursor: the place under it, then the location menu. A touch away from the
// cursor ends the cursor mode instead.
void chooseAtCursor(GuiWindow *window, bool fromTouch = false, int32_t touchX = 0, int32_t touchY = 0)
{
    if (s_drawingArea) {
        s_drawingArea = 0;
        // Dropping the handle without deleting keeps the finished area in the engine, where
        // saveAreas then picks it up. Cancel deletes the area instead.
        s_area = nullptr;
        map_setCursorShown(0);
        showMode();
        saveAreas();
        map_repaint(window, 1);
        return;
    }
    int32_t cx, cy;
    map_getCursorScreenPos(&cx, &cy);
    // With the cursor at (160, -120), a touch at (165, -125) still chooses, while one at (166,
    // -120) cancels. An open menu also turns the call into a Cancel, so a second menu is not
    // opened on top.
    if ((fromTouch && (std::abs(touchX - cx) > 5 || std::abs(touchY - cy) > 5)) ||
        GET_WINDOW(IDW_MAPMENU_WINDOW) != nullptr) {
        guiex_sendEvent(gui_focusWindow, WM_GUI_KEY, 0, KEY_CANCEL);
        return;
    }
    // Described afresh instead of relying on the delayed timer, which may not have fired since the
    // cursor last moved.
    int place = describeCursor();
    uint8_t enabled[7] = {0, 0, 0, 0, 0, 0, 1};
    // Entries 0 to 3 need a named place, entry 4 room for another area (at most ten), entry 5 an
    // area under the cursor. Entry 6 is on in all cases.
    for (int i = 0; i < 4; i++) enabled[i] = static_cast<uint8_t>(place);
    enabled[4] = areaCount() < 10;
    enabled[5] = areaAtCursor() != nullptr;
    const char *title = place ? s_selectionText : GET_STRING(IDS_MAPMENU_NOSNAP);
    bool any = false;
    // Stops before entry 6, which is permanently on and would make the result true every time. No
    // place, ten areas and none under the cursor gives the NO_OPT title.
    for (int i = 0; i < 6; i++) any = any || enabled[i];
    if (!any) title = GET_STRING(IDS_MAPMENU_NO_OPT);
    GuiWindow *menu = mapmenu_open(title, enabled);
    if (menu == nullptr) return;
    gui_showWindow(menu, 1);
    // The choice comes back to browserWndProc as WM_GUI_MODAL, which passes it to menuResult.
    guiex_doModal(window, menu);
}

// A POI under the cursor becomes a destination as the POI screens make one: its name and the
// address lines read from the maps. Without details in the maps it keeps the name it was shown by.
void makePoiDestination()
{
    NamedLocation where;
    std::memcpy(&where, s_selection.location, sizeof where);
    DestinationRecord made;
    // The choice has to come first: poientry_makeDestination is given just the output record and
    // builds on the POI chosen before.
    poientry_choosePoi(&where);
    poientry_makeDestination(&made);
    if (made.lines[0][0] == '\0') std::snprintf(made.lines[0], sizeof made.lines[0], "%s", s_selectionText);
    s_selection = made;
}

void menuResult(GuiWindow *window, int result)
{
    switch (result) {
    case 101:
    case 102:
        // Taking a destination ends manual mode, so the map follows the vehicle when the driver
        // comes back to it. Result 101 also hides the cursor, while 102 leaves it shown.
        s_automatic = 1;
        if (result == 101) map_setCursorShown(0);
        // Must precede map_setNewDestination, because it replaces the whole of s_selection.
        if (s_selection.type == DEST_POI) makePoiDestination();
        map_setNewDestination(&s_selection);
        guiex_postEvent(window, WM_GUI_MODAL, 0, result == 101 ? 3 : 10);
        break;
    case 103: {
        s_automatic = 1;
        map_setSelectedDestination(&s_selection);
        favedit_setRecord(-1);
        GuiWindow *edit = favedit_editNewFromSelected();
        if (edit != nullptr) guiex_doModal(window, edit);
        break;
    }
    case 104: {
        map_setSelectedDestination(&s_selection);
        GuiWindow *details;
        if (s_selection.type == 2) {
            // Static so that the pointer given to the details window stays valid after this
            // function returns. The next POI opened overwrites it.
            static PreparedPoi poi;
            NamedLocation where;
            std::memcpy(&where, s_selection.location, sizeof where);
            poidetail_loadDetails(&poi, &where);
            details = poidetail_openWithPoi(gpparse_isFixValid() ? 1 : 3, &poi);
        } else {
            details = destdetail_createWindow(1, &s_selection);
        }
        if (details != nullptr) guiex_doModal(window, details);
        break;
    }
    case 105: {
        int32_t cx, cy;
        map_getCursorScreenPos(&cx, &cy);
        // Read before the cursor is shifted, otherwise both corners would coincide. Screen y is
        // negative downward, so from (160, -120) the cursor goes to (180, -138), right and below,
        // and the area starts with some size.
        s_areaCorner = cursorWorld();
        map_getState()->cursorX = cx + 20;
        map_getState()->cursorY = cy - 18;
        s_area = nullptr;
        followCorner();
        // Drawing begins only if the engine accepted the area. The flag is set before the hint
        // because showCursorHint picks its text by it.
        s_drawingArea = s_area != nullptr;
        showCursorHint();
        map_repaint(window, 1);
        break;
    }
    case 106: {
        BanArea *a = areaAtCursor();
        if (a != nullptr) {
            rtv3api_deleteBanArea(a);
            saveAreas();
            map_repaint(window, 1);
        }
        break;
    }
    case 107: {
        GuiWindow *nearest = nearestpoientry_createWindow(1);
        if (nearest != nullptr) guiex_doModal(window, nearest);
        break;
    }
    default: break;
    }
}

void moveCursor(GuiWindow *window, int key)
{
    int32_t x, y;
    map_getCursorScreenPos(&x, &y);
    uint32_t w, h;
    display_getViewSize(&w, &h);
    int32_t dx = 0, dy = 0;
    if (key == '7' || key == '8' || key == '9') {
        // The cursor steps 9 pixels until it is near the top, then the map pans instead: from y =
        // -19 it goes to -10, and the next press pans by 17. The other edges work alike, and a
        // diagonal key may step on one axis while panning on the other.
        if (y < -18) y += 9;
        else dy = -17;
    }
    if (key == '1' || key == '2' || key == '3') {
        // The lower limit is -181: a cursor at -180 steps to -189, and one already at -181 or
        // below pans.
        if (y > 59 - 240) y -= 9;
        else dy = 17;
    }
    if (key == '1' || key == '4' || key == '7') {
        if (x >= 20) x -= 10;
        else dx = 17;
    }
    if (key == '3' || key == '6' || key == '9') {
        // The cast keeps the comparison signed. With an unsigned width a negative x would convert
        // to a huge number and pan instead of stepping.
        if (x <= static_cast<int32_t>(w) - 20) x += 10;
        else dx = -17;
    }
    if (dx != 0 || dy != 0) display_panByScreenDelta(dx, dy);
    map_getState()->cursorX = x;
    map_getState()->cursorY = y;
    // Needs the new cursor position and the finished pan, since the second corner is worked out
    // from both.
    if (s_drawingArea) followCorner();
    // Restarted on each key, so the map lookup waits until the cursor has rested for a second.
    map_restartTimer(window, 1000, MAP_TIMER_DESCRIBE, nullptr);
    showCursorHint();
    map_repaint(window, dx != 0 || dy != 0);
}

void pan(GuiWindow *window, int key)
{
    // Indexed by digit in keypad layout: '1' pans by (17, 17), '9' by (-17, -17). The index is not
    // checked, so the caller must pass '0' to '9'.
    static const int kDx[10] = {0, 17, 0, -17, 17, 0, -17, 17, 0, -17};
    static const int kDy[10] = {0, 17, 17, 17, 0, 0, 0, -17, -17, -17};
    int d = key - '0';
    // Comes before the pan so that the centre noted is the one from before the map moved.
    makeManual();
    display_panByScreenDelta(kDx[d], kDy[d]);
    map_repaint(window, 1);
}

void showCursorAt(int32_t x, int32_t y)
{
    // Noted only in automatic mode. In manual mode the centre stored by makeManual must survive,
    // as Cancel may still return to it.
    if (s_automatic) display_getCentre(&s_savedBrowseCentre.x, &s_savedBrowseCentre.y);
    map_getState()->cursorX = x;
    map_getState()->cursorY = y;
    map_setCursorShown(1);
    // Stops the map from moving under the cursor, while s_automatic keeps its value for Cancel.
    following(0);
    showMode();
}

// Enter from a touch at x, y: the cursor shown there and the place described, or with the
// cursor the choice at it.
void enterFromTouch(GuiWindow *window, int32_t x, int32_t y)
{
    if (map_isCursorShown()) {
        chooseAtCursor(window, true, x, y);
        return;
    }
    showCursorAt(x, y);
    // Called after showCursorAt so that a name found replaces the SELECT text just shown.
    describeCursor();
    map_repaint(window, 0);
}

// resent: the root window sends the key again after the driver warning, with no release to follow.
int handleKey(GuiWindow *window, int key, int resent = 0)
{
    uint32_t w, h;
    display_getViewSize(&w, &h);
    if (key >= '1' && key <= '9' && key != '5') {
        if (map_isCursorShown()) moveCursor(window, key);
        else pan(window, key);
        return 1;
    }
    switch (key) {
    case KEY_ENTER | KEY_RELEASED:
        // The menu opens on the release, which would otherwise choose its first item.
        if (s_chooseOnRelease) {
            s_chooseOnRelease = 0;
            chooseAtCursor(window);
        }
        return 1;
    case KEY_ENTER:
        if (map_isCursorShown()) {
            // A resent key has no release to follow, so waiting for one would leave the choice
            // undone.
            if (resent) chooseAtCursor(window);
            else s_chooseOnRelease = 1;
            return 1;
        }
        showCursorAt(static_cast<int32_t>(w / 2), -static_cast<int32_t>(h / 2));
        return 1;
    case '+':
    case '-': {
        // With the auto zoom preference on, zooming by hand ends automatic mode, as automatic zoom
        // would otherwise work against it.
        if (s_automatic && prefs_getBool(MAPPREF_AUTOZOOM)) makeManual();
        if (map_isCursorShown()) {
            // Zooms about the cursor: its world point becomes the centre and the cursor moves to
            // the middle of the view. The point has to be read before the centre changes.
            int32_t cx, cy, wx, wy;
            map_getCursorScreenPos(&cx, &cy);
            display_screenToWorld(&wx, &wy, cx, cy);
            display_setCentre(wx, wy);
            map_getState()->cursorX = static_cast<int32_t>(w / 2);
            map_getState()->cursorY = -static_cast<int32_t>(h / 2);
        }
        map_zoomBy(key == '+' ? 1 : -1);
        map_repaint(window, 1);
        // With the preference on, makeManual has already cleared s_automatic, so this is reached
        // when the preference is off. Auto zoom is withheld for five seconds, until
        // MAP_TIMER_AUTOZOOM fires.
        if (s_automatic) {
            map_restartTimer(window, 5000, MAP_TIMER_AUTOZOOM, nullptr);
            map_setAutoZoomAllowed(0);
        }
        return 1;
    }
    case KEY_CANCEL:
        // Throws the unfinished area away, then falls on into the code that hides the cursor.
        // Nothing is saved, because saveAreas runs when an area is finished or deleted from the
        // menu.
        if (s_drawingArea) {
            if (s_area != nullptr) rtv3api_deleteBanArea(s_area);
            s_area = nullptr;
            s_drawingArea = 0;
        }
        if (map_isCursorShown()) {
            // Taken while the cursor is still shown, as the last branch below needs the place
            // after it is hidden.
            WorldPoint cursor = cursorWorld();
            map_setCursorShown(0);
            if (s_automatic) {
                following(1);
                // Without a fix the view stays where the driver left it, or goes to the cursor
                // when no place was noted yet.
                if (gpparse_isFixValid()) display_setCentre(gpparse_getLongitude(), gpparse_getLatitude());
                else if (s_savedBrowseCentre.x != 0 || s_savedBrowseCentre.y != 0)
                    display_getCentre(&s_savedBrowseCentre.x, &s_savedBrowseCentre.y);
                else display_setCentre(cursor.x, cursor.y);
            }
            showMode();
            map_repaint(window, 1);
            return 1;
        }
        // Cancel in manual mode without the cursor resumes following. Without a fix the view
        // returns to where following stopped. From the cursor in manual mode this takes two
        // presses, the first one just hiding the cursor.
        if (!s_automatic) {
            s_automatic = 1;
            following(1);
            if (gpparse_isFixValid()) display_setCentre(gpparse_getLongitude(), gpparse_getLatitude());
            else display_setCentre(s_savedBrowseCentre.x, s_savedBrowseCentre.y);
            showMode();
            map_repaint(window, 1);
            return 1;
        }
        return 1;
    default: return 0;
    }
}

void registerIcons(GuiWindow *window)
{
    map_setCurrentStatusBarIcon(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL);
    map_setCurrentGPSStatusIcon(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED);
    map_setCurrentGPSBarsIcon(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0);
    map_setCurrentBigToggleIcon(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_TOGGLEBIG);
    map_setCurrentSmallToggleIcon(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_TOGGLESMALL);
    map_setCurrentCarIcon(IDI_MAPBROWSER_MAPICON_CARICON);
    map_setCurrentScaleIcon(IDI_MAPBROWSER_MAPICON_SCALELABEL);
    map_setCurrentCompassIcon(IDI_MAPBROWSER_MAPICON_COMPASS);
    map_setCurrentCalcBitmap(IDI_MAPBROWSER_CALCULATINGBITMAP_SPIN01TRANS);
    map_setMapIcon(window, IDI_MAPBROWSER_MAPICON);
}

int browserWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    // The shared map handler sees a message first, and what it handles goes no further.
    // WM_GUI_UPDATE bypasses it and ends in the default branch, returning 0.
    if (message != WM_GUI_UPDATE && map_handleEvent(window, message, param1, param2)) return 1;
    switch (message) {
    case WM_GUI_CREATE: registerIcons(window); return 1;
    case WM_GUI_SETFOCUS: {
        main_setKeyRepeatDelay(200);
        main_setKeyRepeatInterval(50);
        GuiIcon *compass = GET_ICON(IDI_MAPBROWSER_MAPICON_COMPASS);
        if (compass != nullptr) gui_showIcon(window, compass, prefs_getBool(MAPPREF_COMPASS));
        // Focus also returns after the menu closes. If the cursor is still shown then, the map
        // must stay still under it.
        following(s_automatic && !map_isCursorShown());
        map_setRotateWithHeading(0);
        display_setRotation(0);
        uint32_t w, h;
        display_getViewSize(&w, &h);
        display_setScreenCentre(static_cast<int32_t>(w / 2), -static_cast<int32_t>(h / 2));
        map_getSettings()->infoType = prefs_getInt(MAPPREF_BROWSE_TOGGLE);
        // During a route calculation the status text is left as it is.
        if (!map_isCalculatingRoute()) showMode();
        map_updateInfoField();
        map_repaint(window, 1);
        return 1;
    }
    case WM_GUI_KILLFOCUS:
        // Stops both timers so that no description or zoom change arrives while another window has
        // the focus.
        guiex_killTimer(window, MAP_TIMER_DESCRIBE, nullptr);
        guiex_killTimer(window, MAP_TIMER_AUTOZOOM, nullptr);
        return 1;
    case WM_GUI_KEY: return handleKey(window, param2, param1 == 1);
    case WM_GUI_NOTIFY:
        if (param1 == IDI_MAPBROWSER_MAPICON) {
            // A tap has no release to wait for.
            if (map_isCursorShown()) chooseAtCursor(window);
            else handleKey(window, KEY_ENTER);
            return 1;
        }
        map_focusMapIcon(window, IDI_MAPBROWSER_MAPICON);
        if (map_handleSharedIconTap(window, static_cast<uint32_t>(param1)) == 2) {
            map_cycleInfoType(0);
            prefs_setInt(MAPPREF_BROWSE_TOGGLE, map_getInfoType());
            map_scheduleSettingsSave();
        }
        return 1;
    case WM_GUI_MODAL:
        if (param1 == IDW_MAPMENU_WINDOW) menuResult(window, param2);
        // Tested for whichever window closed, not just the menu. The new favourite is made from
        // the selected destination, which case 104 sets before opening the details.
        if (param2 == 4) {
            GuiWindow *edit = favedit_editNewFromSelected();
            if (edit != nullptr) guiex_doModal(window, edit);
        }
        return 1;
    case WM_GUI_TIMER:
        if (param1 == MAP_TIMER_DESCRIBE) {
            // Killed on its first firing, so the place is described once for each rest of the
            // cursor.
            guiex_killTimer(window, MAP_TIMER_DESCRIBE, nullptr);
            // The road under a corner is not what the driver picks: the hint stays.
            if (s_drawingArea) showCursorHint();
            else if (map_isCursorShown()) describeCursor();
            return 1;
        }
        if (param1 == MAP_TIMER_AUTOZOOM) {
            guiex_killTimer(window, MAP_TIMER_AUTOZOOM, nullptr);
            map_setAutoZoomAllowed(1);
            guiex_postEvent(window, WM_GUI_UPDATE, 0, 0);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void browserReset()
{
    // Puts the state back to its start values without touching the areas in the routing engine.
    // s_area is merely forgotten, not deleted.
    s_automatic = 1;
    s_savedBrowseCentre = {0, 0};
    s_selection = DestinationRecord{};
    s_selection.type = DEST_TYPE_EMPTY;
    s_selectionText[0] = 0;
    s_drawingArea = 0;
    s_chooseOnRelease = 0;
    s_touch = BrowseTouch{};
    s_area = nullptr;
    s_areaCorner = {0, 0};
}
FW_RESET(browserReset, FWRESET_APPS);

} // namespace

int mapbrowser_isAutomatic() { return s_automatic; }

GuiWindow *mapbrowser_createWindow()
{
    di3Dengi_set3DMode(0);
    os_debugPrintf("Opened mapbrowser\n");
    return guiex_createWindow(IDW_MAPBROWSER, browserWndProc);
}

int mapbrowserbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    if (touchType == 0) return guiex_handleIconEvent(window, icon, key, touchType);
    int x = 0, y = 0;
    os_getTouchPosition(&x, &y);
    BrowseTouch &t = s_touch;
    switch (touchType) {
    case TS_TOUCH_DOWN:
        // Clears the flags of an earlier gesture that may have ended without a release.
        t = BrowseTouch{};
        t.downX = t.lastX = x;
        t.downY = t.lastY = y;
        map_getCursorScreenPos(&t.cursorX, &t.cursorY);
        t.iconRect = icon->rect;
        t.started = 1;
        return ICON_RESULT_HANDLED;
    case TS_TOUCH_HOLD:
        if (!t.started) return ICON_RESULT_HANDLED;
        t.held = 1;
        // Without a cursor the first call puts one under the finger and the second chooses there,
        // so a hold leads straight to the menu. With the cursor shown, just the second call runs
        // and acts like a tap.
        if (!map_isCursorShown()) enterFromTouch(window, x, y);
        enterFromTouch(window, x, y);
        return ICON_RESULT_HANDLED;
    case TS_TOUCH_MOVE: {
        if (!t.started) return ICON_RESULT_HANDLED;
        // Moving after a hold cancels it, so the release is handled as the end of a drag or tap.
        t.held = 0;
        // Whether the cursor is grabbed depends on where the finger went down, within the same 5
        // pixels as in chooseAtCursor. Once the map has started to move, the gesture stays a map
        // drag.
        if (!t.moved && !t.dragCursor && map_isCursorShown() && std::abs(t.downX - t.cursorX) <= 5 &&
            std::abs(t.downY - t.cursorY) <= 5)
            t.dragCursor = 1;
        if (t.dragCursor) {
            map_getState()->cursorX = x;
            map_getState()->cursorY = y;
            if (s_drawingArea) followCorner();
            map_repaint(window, 1);
        } else if (!s_drawingArea && (x != t.lastX || y != t.lastY)) {
            // The picture follows the finger; the map is drawn again on the release.
            if (!t.moved) makeManual();
            t.moved = 1;
            gui_offsetRect(&icon->rect, x - t.lastX, y - t.lastY);
            // The cursor travels with the picture, staying on the same place until the release.
            map_getState()->cursorX += x - t.lastX;
            map_getState()->cursorY += y - t.lastY;
            map_repaint(window, 0);
        }
        t.lastX = x;
        t.lastY = y;
        return ICON_RESULT_HANDLED;
    }
    case TS_TOUCH_UP:
        if (!t.started) return ICON_RESULT_HANDLED;
        t.started = 0;
        // The hold has already acted, so its release must not act a second time.
        if (t.held) {
            os_debugPrintf("mapbrowserbitmap_click: TS_TOUCH_UP - bTouchScreenHold\n");
            return ICON_RESULT_HANDLED;
        }
        if (t.dragCursor) {
            map_getState()->cursorX = x;
            map_getState()->cursorY = y;
            if (s_drawingArea) {
                followCorner();
                showCursorHint();
                map_repaint(window, 1);
            } else {
                describeCursor();
                // Replaces the name that describeCursor has just shown, while the selection and
                // the highlight remain.
                map_showStatusText(GET_STRING(IDS_MAP_SELECT), 0, 0);
            }
            return ICON_RESULT_HANDLED;
        }
        if (t.moved) {
            // The icon goes back to its place and the map itself is panned by the whole drag: down
            // at (100, -80) and last at (130, -90) pans by (30, -10).
            icon->rect = t.iconRect;
            display_panByScreenDelta(t.lastX - t.downX, t.lastY - t.downY);
            if (map_isCursorShown()) {
                // The cursor returns to its screen position from before the drag. The map has
                // moved beneath it, so the place there has to be described again.
                map_getState()->cursorX = t.cursorX;
                map_getState()->cursorY = t.cursorY;
                describeCursor();
                map_showStatusText(GET_STRING(IDS_MAP_SELECT), 0, 0);
            }
            map_repaint(window, 1);
            return ICON_RESULT_HANDLED;
        }
        enterFromTouch(window, x, y);
        return ICON_RESULT_HANDLED;
    default: return ICON_RESULT_HANDLED;
    }
}

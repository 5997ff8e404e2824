// The navigation map: follows the vehicle heading up, with the next turn's picture, text and
// distance in the top bar.
#include "apps/map.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dcalls.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"
#include "apps/rootwin.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/errors.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The map icon's pop-up panel: never left over the map when the window comes back.
const int kPopupPanel[] = {IDI_MAPNAVIGATION_MAPICON_POPUP_MAIN,  IDI_MAPNAVIGATION_MAPICON_POPUP_BACK,
                           IDI_MAPNAVIGATION_MAPICON_POPUP_TITLE, IDI_MAPNAVIGATION_MAPICON_POPUP_DEST,
                           IDI_MAPNAVIGATION_MAPICON_POPUP_TWO,   IDI_MAPNAVIGATION_MAPICON_POPUP_TTG,
                           IDI_MAPNAVIGATION_MAPICON_POPUP_DTG,   IDI_MAPNAVIGATION_MAPICON_POPUP_PERCENT};

// What mapnavigation_followFix saw last time. It picks a new turn picture only when the route id
// or the next instruction differs from these, or when it is forced.
int32_t s_routeIdSeen = -1;
int s_nextSeen = -2;
// How many text lines the top bar controls are laid out for at present, 1 or 2. setTopBarLines
// returns early when asked for this same number, so it has to go back to 1 whenever the controls
// are built anew, or the layout and this count would part ways.
int s_topBarLines = 1;

GuiWindow *s_window;
// The touch height at the last event, so that each move tilts the camera by the step since then
// and not by the whole drag.
int s_touchY;
uint8_t s_touchHeld;

// The width a text takes in a font.
int textWidth(GraphFont *font, const char *text)
{
    GraphContext context;
    graph_getContext(&context);
    // Text is measured in the context's current font, so the wanted font is put in for the
    // measurement and the caller's own font is put back afterwards.
    GraphFont *saved = context.font;
    graph_setFont(nullptr, font);
    int w = graph_getTextWidth(text);
    graph_setFont(nullptr, saved);
    return w;
}

// Both edges of a rectangle belong to it, hence the + 1; four pixels are then held back from the
// text. A control from 10 to 109 is 100 wide and offers 96.
int iconWidth(const GuiIcon *ic) { return ic->rect.right - ic->rect.left + 1 - 4; }

// Copies the text into the control's string buffer and chooses its font: the first, unless the
// text is too wide in it and a second is given. The second font is not measured, so a caller that
// needs certainty has to measure first, as mapnavigation_updateTopBar does. With second null the
// first font stays whatever the width.
void setLabel(GuiWindow *window, int id, const char *text, GraphFont *first, GraphFont *second)
{
    GuiIcon *ic = GET_ICON(id);
    if (ic == nullptr) return;
    char *buffer = GET_STRING(id);
    if (buffer != nullptr)
        main_safeStrncpy(buffer, text, ic->def != nullptr && ic->def->maxLength > 0 ? ic->def->maxLength : 24);
    GraphFont *font = first;
    if (first != nullptr && second != nullptr && textWidth(first, text) > iconWidth(ic)) font = second;
    if (font != nullptr) gui_setIconFont(window, ic, font);
}

// Puts the picture of the next turn into the top bar. Without a next instruction the route's first
// one stands in, which matches the choice mapnavigation_updateTopBar makes when a U-turn is due.
// With no instructions at all the picture is 7 and the instruction passed on is -1.
void updateTurnIcon(GuiWindow *window)
{
    GuiIcon *ic = GET_ICON(IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L);
    if (ic == nullptr || ic->def == nullptr || ic->def->data == nullptr) return;
    int count = enguide_getInstrCount();
    int n = map_getNextInstr();
    if (n < 0 && count > 0) n = 0;
    int image = count == 0 ? 7 : map_getTurnIconIndex(n);
    // The picture number lives in the definition's data, not in the control, so the control has to
    // be redrawn below for the change to show.
    static_cast<MultiBitmapData *>(ic->def->data)->index = static_cast<uint8_t>(image);
    map_setTurnIcon(window, ic, count == 0 ? -1 : n, image, MAP_JUNCTION_NAVIGATION);
    gui_redrawRect(window, &ic->rect);
}

// A turn text too wide for one line in either font takes the two-line bar: the label grows to
// two lines and the compass moves below them.
constexpr int kTwoLineLabelHeight = 52, kTwoLineCompassDrop = 27, kTwoLineDistanceTop = -46;

// Switches the bar, label, distance and compass together between the one-line and two-line
// layouts. Without the tall bar picture a request for two lines becomes one. The two-line branch
// sets only what differs, while the one-line branch restores draw functions and rectangles from
// the definitions.
void setTopBarLines(GuiWindow *window, int lines)
{
    const GraphBitmap *full = static_cast<const GraphBitmap *>(resource_getTable()[IDI_NAVTOPBAR_TOP_BAR_FULL].data);
    if (full == nullptr) lines = 1;
    if (lines == s_topBarLines) return;
    GuiIcon *bar = GET_ICON(IDI_NAVTOPBAR_TOP_BAR);
    GuiIcon *label = GET_ICON(IDI_NEXTSTREETLABEL);
    GuiIcon *distance = GET_ICON(IDI_MAPNAVIGATION_DistToTurn);
    GuiIcon *compass = GET_ICON(IDI_MAPNAVIGATION_MAPICON_COMPASS);
    if (bar == nullptr || label == nullptr || distance == nullptr || compass == nullptr) return;
    // Recorded only once all four controls are found; after an early return the old count stands,
    // and the next call tries the change again.
    s_topBarLines = lines;
    // The bar's area before the change. Going from two lines to one, the old bar is the taller;
    // going the other way, the bottom is lowered further down to take in the new one.
    Rect dirty = bar->rect;
    if (lines == 2) {
        gui_setIconDrawFunction(window, bar, bar->def->draw, const_cast<GraphBitmap *>(full));
        // Heights run upward here, so the bottom is the smaller number, and both edges count. A
        // label with its top at -5 and a height of 52 ends at -56, not -57.
        bar->rect.bottom = bar->rect.top - (full->height - 1);
        gui_setIconDrawFunction(window, label, gui_drawMultilineText, label->data);
        label->rect.bottom = label->rect.top - (kTwoLineLabelHeight - 1);
        // The distance keeps the height from its definition and only moves, so its text is not
        // squeezed.
        int height = distance->def->rect.top - distance->def->rect.bottom;
        distance->rect.top = kTwoLineDistanceTop;
        distance->rect.bottom = kTwoLineDistanceTop - height;
        // Starts from the defined place before dropping, so the shift never adds up over repeated
        // changes.
        compass->rect = compass->def->rect;
        gui_offsetRect(&compass->rect, 0, -kTwoLineCompassDrop);
    } else {
        gui_setIconDrawFunction(window, bar, bar->def->draw, bar->def->data);
        gui_setIconDrawFunction(window, label, label->def->draw, label->data);
        bar->rect = bar->def->rect;
        label->rect = label->def->rect;
        distance->rect = distance->def->rect;
        compass->rect = compass->def->rect;
    }
    // The map shows again where the taller bar and the compass were.
    if (bar->rect.bottom < dirty.bottom) dirty.bottom = bar->rect.bottom;
    gui_redrawRect(window, &dirty);
    map_updateCompass();
}

// The camera clamps the tilt; what it took is what is kept for the next start.
void tiltBy(GuiWindow *window, int degrees)
{
    di3Dengi_setTiltAngle(di3Dengi_getTiltAngle() + degrees);
    prefs_setInt(MAPPREF_NAV_3D_ANGLE, static_cast<int32_t>(std::lround(di3Dengi_getTiltAngle())));
    map_scheduleSettingsSave();
    map_repaint(window, 1);
}

// The shared map handler sees each message first, except WM_GUI_UPDATE, and what it takes goes no
// further. The cases below therefore get only what that handler leaves over, and a key added here
// has no effect if map_handleEvent already claims it.
int navigationWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    if (message != WM_GUI_UPDATE && map_handleEvent(window, message, param1, param2)) return 1;
    switch (message) {
    case WM_GUI_CREATE:
        s_window = window;
        s_topBarLines = 1; // the controls start from their definitions
        // The shared map code works on whichever controls are registered as current, so this
        // window names its own before the map control is set up.
        map_setCurrentStatusBarIcon(IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL);
        map_setCurrentGPSStatusIcon(IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED);
        map_setCurrentGPSBarsIcon(IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0);
        map_setCurrentBigToggleIcon(IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG);
        map_setCurrentSmallToggleIcon(IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL);
        map_setCurrentCarIcon(IDI_MAPNAVIGATION_MAPICON_CARICON);
        map_setCurrentScaleIcon(IDI_MAPNAVIGATION_MAPICON_SCALELABEL);
        map_setCurrentCompassIcon(IDI_MAPNAVIGATION_MAPICON_COMPASS);
        map_setCurrentCalcBitmap(IDI_MAPNAVIGATION_CALCULATINGBITMAP_SPIN01TRANS);
        map_setMapIcon(window, IDI_MAPNAVIGATION_MAPICON);
        map_setHorizonPicture();
        return 1;
    case WM_GUI_DESTROY: s_window = nullptr; return 0;
    case WM_GUI_SETFOCUS: {
        for (int id : kPopupPanel) {
            GuiIcon *ic = GET_ICON(id);
            FW_ASSERT_MSG(ic != nullptr, "ic");
            if (ic->visible) gui_showIcon(window, ic, 0);
        }
        MapScreenSettings *s = map_getSettings();
        s->followVehicle = s->autoZoomAllowed = s->roadNamesShown = 1;
        map_setRotateWithHeading(1);
        map_setCursorShown(0);
        main_setKeyRepeatDelay(300);
        main_setKeyRepeatInterval(30);
        GuiIcon *compass = GET_ICON(IDI_MAPNAVIGATION_MAPICON_COMPASS);
        FW_ASSERT_MSG(compass != nullptr, "ic");
        gui_showIcon(window, compass, prefs_getBool(MAPPREF_COMPASS));
        // Headings count 256 to the full circle. The course from the receiver has 3600000 to the
        // circle, so 900000 becomes 64, a quarter turn. The lock's heading is used as it comes,
        // already in the 256 scale.
        int heading =
            maplock_isLocked() ? maplock_getHeading() : static_cast<int>(int64_t(gpparse_getCourse()) * 256 / 3600000);
        // The map turns against the heading to keep the direction of travel up. The mask wraps
        // negative results: heading 64 gives -64, which becomes 192.
        display_setRotation((-heading) & 0xFF);
        // Seeded with the same heading as the rotation, so that both start from one value when the
        // window gains focus.
        map_getSettings()->smoothedHeading = static_cast<int16_t>(heading & 0xFF);
        uint32_t w, h;
        display_getViewSize(&w, &h);
        // The vehicle's point sits in the middle across and two thirds of the way down, leaving
        // more map ahead than behind. The height is negative because y grows upward: a view of 320
        // by 240 gives 160, -160.
        display_setScreenCentre(static_cast<int32_t>(w / 2), -static_cast<int32_t>(2 * h / 3));
        map_getSettings()->infoType = prefs_getInt(MAPPREF_NAV_TOGGLE);
        di3Dengi_setTiltAngle(prefs_getInt(MAPPREF_NAV_3D_ANGLE));
        // The automatic text is held back while a route is being calculated, so as not to replace
        // what the status shows then.
        if (!map_isCalculatingRoute()) map_showStatusText(GET_STRING(IDS_MAP_AUTOMATIC), 1, 0);
        updateTurnIcon(window);
        mapnavigation_updateTopBar(window);
        map_updateInfoField();
        map_repaint(window, 1);
        return 1;
    }
    case WM_GUI_KEY:
        switch (param2) {
        case KEY_ENTER: {
            // The pop-up with the time and distance to go (the root filter opens it first).
            mappop_openOver(window);
            return 1;
        }
        // The two keys step through the information types in opposite directions, and the choice
        // is stored so that the next focus restores it from the preferences.
        case '4':
        case '6':
            map_cycleInfoType(param2 == '6');
            prefs_setInt(MAPPREF_NAV_TOGGLE, map_getInfoType());
            map_scheduleSettingsSave();
            return 1;
        case KEY_CANCEL: return 1; // left to the toolkit it would close the map window
        case '2':
        case '8':
            // Without 3D there is no tilt to change, so the key is reported as not handled.
            if (!di3Dengi_is3DMode()) return 0;
            tiltBy(window, param2 == '2' ? 5 : -5);
            return 1;
        case '+':
        case '-':
            map_zoomBy(param2 == '+' ? 1 : -1);
            map_repaint(window, 1);
            // Zooming by hand suspends automatic zoom. Each further press restarts the timer, so
            // automatic zoom comes back only after 5000 without a zoom key, in the WM_GUI_TIMER
            // case below.
            map_restartTimer(window, 5000, MAP_TIMER_AUTOZOOM, nullptr);
            map_setAutoZoomAllowed(0);
            return 1;
        default: return 0;
        }
    case WM_GUI_UPDATE: return 0; // the map screen's update brings the top bar along (followFix)
    case WM_GUI_TIMER:
        if (param1 == MAP_TIMER_AUTOZOOM) {
            // The timer is ended on its first firing, as it has done its work once automatic zoom
            // is allowed again. The posted update then lets the map react without waiting for the
            // next fix.
            guiex_killTimer(window, MAP_TIMER_AUTOZOOM, nullptr);
            map_setAutoZoomAllowed(1);
            guiex_postEvent(window, WM_GUI_UPDATE, 0, 0);
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY:
        map_focusMapIcon(window, IDI_MAPNAVIGATION_MAPICON);
        // A result of 2 asks for the next information type; it is cycled and stored just as key
        // '4' does it.
        if (map_handleSharedIconTap(window, static_cast<uint32_t>(param1)) == 2) {
            map_cycleInfoType(0);
            prefs_setInt(MAPPREF_NAV_TOGGLE, map_getInfoType());
            map_scheduleSettingsSave();
        }
        if (param1 == IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L) {
            // A tap on the turn picture asks for the prompt again. The record of the last prompt
            // has to be cleared before the update, or guidance could take the prompt as already
            // given. The result -11 is answered with a beep.
            enguide_resetLastPrompt();
            if (enguide_update() == -11) rootwin_playBeep();
        }
        return 1;
    default: return 0;
    }
}

// Puts the file's state back to the values it starts with. A static added above needs its starting
// value repeated here, or it would outlive a reset.
void navigationReset()
{
    s_touchY = 0;
    s_touchHeld = 0;
    s_routeIdSeen = -1;
    s_nextSeen = -2;
    s_topBarLines = 1;
    s_window = nullptr;
}
FW_RESET(navigationReset, FWRESET_APPS);

} // namespace

// The text is built at full length in a local buffer, put into capitals and only then cut to the
// caller's size, so a small buffer gets a shortened but terminated text.
void map_buildTurnText(char *out, int size, int n)
{
    TurnDetails details{};
    enguide_getTurnDetails(&details, n); // the names already in their display form
    char text[256] = "";
    la_buildTurnText(text, &details);
    // The cast matters: std::toupper is undefined for negative values, which accented letters give
    // where char is signed.
    for (char *p = text; *p != 0; p++) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
}

// Gives the number of a turn picture, from 0 to 12. The turn style decides first; sharpness and
// side count only for styles not caught by the earlier tests. A left turn of sharpness 1 gives 2
// and a right one 3, sharpness 3 gives 0 and 1, other values give 4 and 5, and a turn to neither
// side gives 9. An instruction outside the route gives 7.
int map_getTurnIconIndex(int n)
{
    if (n < 0 || n >= enguide_getInstrCount()) return 7;
    int style = enguide_getInstrTurnStyle(n);
    if (style >= 12) return 7;
    if (style == 2) return 8;
    if (style == 7) {
        RoadInfo road{};
        // Style 7 has a picture for each driving side. If the road can't be described, its driving
        // side is not consulted and 10 is used.
        return maplock_describeRoad(&road) && road.drivingSide ? 11 : 10;
    }
    if (style == 8 || style == 9 || style == 10) return 6;
    if (style == 11) {
        TurnDetails details{};
        enguide_getTurnDetailsNoName(&details, n);
        return (details.attrChange & 2) != 0 ? 12 : 7;
    }
    int sharp = enguide_getInstrSharpness(n);
    if (enguide_isInstrLeft(n)) return sharp == 1 ? 2 : sharp == 3 ? 0 : 4;
    if (enguide_isInstrRight(n)) return sharp == 1 ? 3 : sharp == 3 ? 1 : 5;
    return 9;
}

void mapnavigation_updateTopBar(GuiWindow *window)
{
    if (window == nullptr) return;
    static const int kTopBar[] = {IDI_NAVTOPBAR_TOP_BAR, IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L,
                                  IDI_NEXTSTREETLABEL, IDI_MAPNAVIGATION_DistToTurn};
    int n = map_getNextInstr();
    // A U-turn back onto the route's first segment is due from just off it.
    if (n < 0 && enguide_isUTurnDue()) n = 0;
    // Off the route no instruction of it applies: the first one, as the bar used to show there,
    // read as a turn to take where the car is until the recalculation began.
    bool shown = map_getState()->routeState == ROUTE_READY && enguide_getInstrCount() > 0 && n >= 0;
    // Visibility is touched only where it differs, which spares needless hiding and showing on
    // each fix.
    for (int id : kTopBar) {
        GuiIcon *ic = GET_ICON(id);
        if (ic != nullptr && ic->visible != shown) gui_showIcon(window, ic, shown);
    }
    if (!shown) {
        // A hidden bar goes back to one line as well, so that the compass returns to its usual
        // place.
        setTopBarLines(window, 1);
        return;
    }
    char text[160];
    map_buildTurnText(text, sizeof text, n);
    GraphFont *bold11 = graph_findFont("Tahoma", 11, 1, 0), *plain11 = graph_findFont("Tahoma", 11, 0, 0);
    GraphFont *bold10 = graph_findFont("Tahoma", 10, 1, 0), *plain10 = graph_findFont("Tahoma", 10, 0, 0);
    GuiIcon *label = GET_ICON(IDI_NEXTSTREETLABEL);
    int lines = 1;
    if (label != nullptr && bold11 != nullptr) {
        // One line is kept if either font fits. With room for 200, a text of 210 in bold and 195
        // in plain stays on one line in plain; at 210 and 205 it takes two. A missing plain font
        // counts as not fitting. The two-line layout leaves the label's left and right edges
        // alone, so the room is the same in both and the choice can't flip back and forth.
        int room = iconWidth(label);
        if (textWidth(bold11, text) > room && (plain11 == nullptr || textWidth(plain11, text) > room)) lines = 2;
    }
    setTopBarLines(window, lines);
    // The two-line label stays bold: no second font is passed, since the text is already known to
    // be too wide for one line.
    if (lines == 2) setLabel(window, IDI_NEXTSTREETLABEL, text, bold11, nullptr);
    else setLabel(window, IDI_NEXTSTREETLABEL, text, bold11, plain11);
    char distance[24] = "", unit[8] = "", both[32] = "";
    // A U-turn is due now: the way back to the turn ahead only grows while the car drives on. Through
    // a lost signal the lock stands where the car was: its distance froze ("0 m" when lost at a turn).
    if (!enguide_isUTurnDue() && map_isLockCurrent()) {
        // Formatting the number also decides between the long and the short unit, so the unit text
        // has to be fetched after it. When this block is skipped the label is set to an empty
        // text, which clears the old distance.
        int shortUnit = map_formatDistance(distance, enguide_getDistanceToInstr(n), sizeof distance, 1);
        map_getDistanceUnitText(unit, shortUnit, sizeof unit);
        std::snprintf(both, sizeof both, "%s %s", distance, unit);
    }
    setLabel(window, IDI_MAPNAVIGATION_DistToTurn, both, bold10, plain10);
    gui_redrawRect(window, &window->outerRect);
}

void mapnavigation_followFix(GuiWindow *window, int force)
{
    int next = map_getNextInstr();
    // The route id is compared too, because after a recalculation the same instruction number can
    // stand for a different turn.
    if (map_getRouteId() != s_routeIdSeen || next != s_nextSeen || force) {
        s_routeIdSeen = map_getRouteId();
        s_nextSeen = next;
        updateTurnIcon(window);
    }
    // Refreshed on every call, as the distance changes even while the next turn stays the same.
    mapnavigation_updateTopBar(window);
}

// Tells how much of the map the bar covers: 0 while it is hidden or doesn't exist, otherwise 1 or
// 2 lines.
int mapnavigation_getTopBarLines()
{
    GuiIcon *bar = GET_ICON(IDI_NAVTOPBAR_TOP_BAR);
    if (bar == nullptr || !bar->visible) return 0;
    return s_topBarLines;
}

GuiWindow *mapnavigation_createWindow()
{
    // The window starts with 3D off, set before creation; until it is turned on, the tilt keys and
    // dragging leave the camera alone.
    di3Dengi_set3DMode(0);
    return guiex_createWindow(IDW_MAPNAVIGATION, navigationWndProc);
}

int mapnavigationbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    // Touch type 0 is not a touch phase handled here and goes to the general icon handling;
    // everything else is consumed.
    if (touchType == 0) return guiex_handleIconEvent(window, icon, key, touchType);
    int x = 0, y = 0;
    os_getTouchPosition(&x, &y);
    switch (touchType) {
    case TS_TOUCH_DOWN:
        s_touchY = y;
        s_touchHeld = 0;
        return 1;
    case TS_TOUCH_HOLD: s_touchHeld = 1; return 1;
    case TS_TOUCH_MOVE:
        // Touch y grows upward: dragging down tips the camera towards the horizon.
        if (di3Dengi_is3DMode() && y != s_touchY) tiltBy(window, s_touchY - y);
        // Stored even when nothing was tilted, so a drag that began without 3D doesn't cause a
        // jump later. Each unit of movement is one degree: from -100 down to -108 adds 8.
        s_touchY = y;
        return 1;
    default: return 1;
    }
}

// The map screen's shared part: its state, the first position, the mode windows and their
// switching, the GPS update, the modal results of the screens opened from the map, the
// destinations and the timers.
#include "apps/map.h"
#include "apps/activepoi.h"
#include "apps/colourscheme.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/lastpos.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/menus.h"
#include "apps/msgdlg.h"
#include "apps/multiroutefile.h"
#include "apps/gpssatellite.h"
#include "apps/preferences.h"
#include "apps/rootwin.h"
#include "engine/display/di3dengi.h"
#include "engine/display/diname.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/dipoly.h"
#include "engine/display/disnailtr.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/display/dicolour.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/display/di3dcalls.h"
#include "guicore/guifocus.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtapi.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "platform/platsound.h"
#include "guicore/resource.h"
#include "guicore/rotobitmap.h"
#include "guicore/multibitmap.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds the one state of the map screen and steers its four mode windows, of which one is current
// at a time. map_init places the map and opens the browse window; from then on map_handleEvent
// passes GPS updates to gpsUpdate, results of screens opened over the map to handleModal and
// timers to handleTimer. map_changeMode swaps the window and clears the icon ids, which the
// setters at the end record for the code shared by all modes. The destination records are kept
// here by value.
MapScreenState s_state;
// Power-on values as initialised data: the unit starts without running the module resets, and
// a reachedLeg of 0 would ignore the first stop of every trip.
constexpr MapScreenSettings kDefaultSettings = {1, 1, 1, 4, -1, -1, -1, 500};
MapScreenSettings s_settings = kDefaultSettings;
// No destination at power-on, as after a reset: a zeroed record is a destination at 0,0.
constexpr DestinationRecord emptyDestination()
{
    DestinationRecord empty{};
    empty.type = DEST_TYPE_EMPTY;
    return empty;
}
DestinationRecord s_newDestination = emptyDestination(), s_viewDestination = emptyDestination(),
                  s_selectedDestination = emptyDestination(), s_startPoint = emptyDestination();
// A plan asked for while another box was open: asked once no box is open.
int32_t s_askLater;

using CreateFn = GuiWindow *(*)();
// Indexed by mapMode, so the order is fixed: browse, navigation, big turn, five turns. The follow
// table below uses the same order.
const CreateFn MapModeTable[4] = {mapbrowser_createWindow, mapnavigation_createWindow, mapbigturn_createWindow,
                                  map5turns_createWindow};
using FollowFn = void (*)(GuiWindow *, int);
// Browse has no follow step; gpsUpdate tests for the null entry.
const FollowFn MapModeFollowTable[4] = {nullptr, mapnavigation_followFix, mapbigturn_followFix, map5turns_followFix};

// The -1 values match no real fix mode or signal level, so the first update sets both icons.
void defaults()
{
    s_state = MapScreenState{};
    s_state.lastFixMode = -1;
    s_state.lastSatLevel = -1;
    s_state.progress = -1;
    s_settings = kDefaultSettings;
    s_newDestination = s_viewDestination = s_selectedDestination = s_startPoint = emptyDestination();
    s_askLater = 0;
}

bool validPosition(int32_t x, int32_t y)
{
    // Any position on the globe, west and south included; -1 is "none".
    return x != -1 && y != -1 && x >= -18000000 && x <= 18000000 && y >= -9000000 && y <= 9000000;
}

// The record keeps its location as raw bytes and this views them in place: writing through the
// pointer changes the record itself.
NamedLocation *locationOf(DestinationRecord *d) { return reinterpret_cast<NamedLocation *>(d->location); }
[[maybe_unused]] const NamedLocation *locationOf(const DestinationRecord *d)
{
    return reinterpret_cast<const NamedLocation *>(d->location);
}

// The first map position: the fix, a favourite, a recent destination, else the first road.
WorldPoint firstPosition()
{
    WorldPoint p = {gpparse_getLongitude(), gpparse_getLatitude()};
    if (gpparse_isFixValid() && validPosition(p.x, p.y)) return p;
    // Without a valid fix, a position the parser still holds is good enough, unless either
    // coordinate is 0.
    if (validPosition(p.x, p.y) && p.x != 0 && p.y != 0) return p;
    static uint8_t record[FAV_RECORD_SIZE];
    static const int kSlots[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int slot : kSlots) {
        // The nine slots are tried in order, and unreadable or empty ones are passed over.
        if (favorites_read(slot, 1, record) != 1 || record[FAV_STOPS] == DEST_TYPE_EMPTY) continue;
        DestinationRecord d;
        favorites_makeDestination(&d, record + FAV_STOPS);
        const NamedLocation *l = locationOf(&d);
        if (validPosition(l->x, l->y)) return {l->x, l->y};
    }
    DestinationRecord recent;
    // A recent destination counts only if its first line holds text.
    if (favorites_readRecent(0, 1, &recent) == 1 && recent.lines[0][0] != 0) {
        const NamedLocation *l = locationOf(&recent);
        if (validPosition(l->x, l->y)) return {l->x, l->y};
    }
    uint32_t t0 = osTime();
    static GeoResult roads[1];
    // Uses the search context set by map_init, which has to come before this call.
    if (engeo_countRoads(roads, 1, "") > 0) {
        DestinationRecord road{};
        road.type = 0;
        if (engeo_getRoadLocation(locationOf(&road), &roads[0])) {
            // Not put in the recent destinations: only a planned route records anything there.
            os_debugPrintf("map_init: Lookup first road took %d\n", static_cast<int>(osTime() - t0));
            return {locationOf(&road)->x, locationOf(&road)->y};
        }
    }
    // Nothing better was found, so the caller gets the parser's raw position and must check it
    // itself.
    return p;
}

// Id 0 is accepted and means the current window has no such icon; any other id must belong to an
// existing icon.
int setIcon(uint32_t *slot, uint32_t id, const char *what)
{
    if (id != 0 && GET_ICON(static_cast<int>(id)) == nullptr) errors_assertFailedMsg(__FILE__, __LINE__, what, what);
    *slot = id;
    return 1;
}

GuiIcon *icon(uint32_t id) { return id == 0 ? nullptr : GET_ICON(static_cast<int>(id)); }

void setIconImage(uint32_t id, int image)
{
    GuiIcon *ic = icon(id);
    if (ic == nullptr || ic->data == nullptr) return;
    auto *data = static_cast<MultiBitmapData *>(ic->data);
    // An image beyond the set falls back to its last one: image 4 in a set of 4 becomes 3.
    if (data->set != nullptr && image >= data->set->count) image = data->set->count - 1;
    // The icon is redrawn only when its image changes, so regular updates cost nothing here.
    if (data->index != image) {
        data->index = static_cast<uint8_t>(image);
        if (s_state.currentMapModeWindow != nullptr) gui_redrawRect(s_state.currentMapModeWindow, &ic->rect);
    }
}

// Asks whether the saved route may be dropped for a new plan. The plan's result code waits in
// pendingModalResult until handleModal receives Yes (6) or No (7).
void askCancelQuestion(int32_t result)
{
    const char *t1 = GET_STRING(IDS_MENU_MESSAGES_TEXT1), *t2 = GET_STRING(IDS_MENU_MESSAGES_TEXT2);
    FW_ASSERT_MSG(t1 != nullptr && t2 != nullptr, "Resource error during msg window initialisation.");
    FW_ASSERT_MSG(std::strlen(t1) < 255, "strlen(GET_STRING(IDS_MENU_MESSAGES_TEXT1)) < MAPWIN_TEXT_LEN");
    FW_ASSERT_MSG(GET_STRING(IDS_MENU_MESSAGES_YES) != nullptr && GET_STRING(IDS_MENU_MESSAGES_NO) != nullptr,
                  "Resource error during msg window initialisation");
    static char text[256];
    std::snprintf(text, sizeof text, "%s\n%s", t1, t2);
    GuiWindow *over = map_focusOrMapWindow(); // before the box takes the focus
    GuiWindow *box =
        msgdlg_show(MSGDLG_WARNING, 0, text, GET_STRING(IDS_MENU_MESSAGES_YES), GET_STRING(IDS_MENU_MESSAGES_NO));
    // The box could not be opened, so the question is kept and askHeldQuestion tries again later.
    if (box == nullptr) {
        s_askLater = result;
        return;
    }
    s_state.pendingModalResult = result;
    s_askLater = 0;
    guiex_doModal(over, box);
}

// Called after a message box closes and at each GPS update, so a question that had to wait is
// asked as soon as no box is open.
void askHeldQuestion()
{
    if (s_askLater != 0 && !msgdlg_isOpen() && s_state.currentMapModeWindow != nullptr) askCancelQuestion(s_askLater);
}

// Shows the browse map away from the vehicle: centred on the view destination, or with fitRoute
// set, on the current leg of the route at a scale that holds it.
void showRoute(int fitRoute)
{
    if (s_state.mapMode != MAPMODE_BROWSE) map_forceBrowseMode();
    s_state.viewDetached = 1;
    diname_setHighlightName(nullptr); // the road under the old cursor
    s_state.cursorShown = 1;
    uint32_t scale = display_getScale();
    // Finds the last level whose scale does not exceed the current one: with levels of 100, 200
    // and 500, a scale of 300 gives level 1.
    int level = 0;
    for (int i = 0; i < map_getZoomLevelCount(); i++)
        if (map_getZoomScale(i) <= scale) level = i;
    s_state.zoomIndex = level;
    const NamedLocation *view = locationOf(&s_viewDestination);
    if (!fitRoute && validPosition(view->x, view->y)) display_setCentre(view->x, view->y);
    if (fitRoute && map_hasSavedRoute() && rtv3api_getLegCount() > 0) {
        Rect bounds;
        WorldPoint centre;
        int32_t fitted;
        if (rtv3api_getLegBounds(static_cast<uint32_t>(rtv3api_getCurrentLeg()), &bounds) &&
            display_fitRectangle(&bounds, &centre, &fitted)) {
            display_setCentre(centre.x, centre.y);
            // Adds a fifth as a margin around the leg: 1000 becomes 1200.
            uint32_t f = static_cast<uint32_t>(fitted) + static_cast<uint32_t>(fitted) / 5;
            // Takes the first level above that value, so levels of 500, 1000 and 2000 give 2000
            // for 1200. If none is large enough the last one is used.
            int n = map_getZoomLevelCount(), chosen = n - 1;
            for (int i = 1; i < n; i++)
                if (map_getZoomScale(i) > f) {
                    chosen = i;
                    break;
                }
            s_state.zoomIndex = chosen;
            // Switched off because the next GPS update would otherwise move the map back to the
            // vehicle or zoom by its speed.
            s_settings.followVehicle = s_settings.autoZoomAllowed = 0;
            s_state.rotateWithHeading = 0;
            s_settings.roadNamesShown = 0;
            display_setScale(map_getZoomScale(chosen));
        }
    }
    map_applyModeSettings();
    uint32_t w, h;
    display_getViewSize(&w, &h);
    // Screen y is negative downwards, so the middle of the view has a negative y.
    map_setCursorScreenPos(static_cast<int32_t>(w / 2), -static_cast<int32_t>(h / 2));
    map_repaint(s_state.currentMapModeWindow, 1);
}

void openMainMenu(GuiWindow *over)
{
    gui_freezeDisplay(0);
    GuiWindow *menu = menus_openMainMenu();
    if (menu != nullptr && over != nullptr) guiex_doModal(over, menu);
}

// Acts on the result code first, whichever screen sent it, and on the closed screen's id after
// that. Codes 2 and 11 show the route, 3, 13 and 14 plan one, 6 and 7 answer the cancel question.
int handleModal(GuiWindow *window, int32_t child, int32_t result)
{
    if (s_state.currentMapModeWindow == nullptr) return 0;
    // The map is the bottom of every chain of screens: a chain that froze the display while it
    // closed ends here, whatever its result.
    gui_freezeDisplay(0);
    // The map takes the focus back unless another modal window is still open above it.
    if (guiex_getModalWindow() == nullptr && gui_focusWindow != s_state.currentMapModeWindow)
        guiex_setFocus(s_state.currentMapModeWindow, nullptr);
    switch (result) {
    case 2:
        s_state.viewDetached = 0;
        showRoute(0);
        return 1;
    case 11:
        s_state.viewDetached = 0;
        showRoute(1);
        return 1;
    case 3:
    case 13:
        // A saved route is not replaced without asking; code 14 below plans straight away.
        if (map_hasSavedRoute()) {
            if (msgdlg_isOpen()) s_askLater = result; // asked once that box has closed
            else askCancelQuestion(result);
            return 1;
        }
        map_planJourney(window, result);
        return 1;
    case 14: map_planJourney(window, result); return 1;
    case 6: {
        // Yes counts only from a message box and only while a plan is held, so the Yes of an
        // unrelated box does nothing here.
        if (child != IDW_MESSAGE_WINDOW || s_state.pendingModalResult == 0) return 1;
        main_setSimulation(0);
        if (!map_hasSavedRoute()) return 1;
        int32_t held = s_state.pendingModalResult;
        map_cancelRoute(0);
        s_state.viewDetached = 0;
        s_state.pendingModalResult = 0;
        // Sends the held code through again as if its screen had just closed. The route is
        // cancelled first; with a saved route still present, codes 3 and 13 would ask the same
        // question again.
        guiex_sendEvent(s_state.currentMapModeWindow, WM_GUI_MODAL, 0, held);
        return 1;
    }
    case 7: {
        // "No": the held plan is dropped, so a later box's button cannot act on it.
        int held = s_state.pendingModalResult != 0;
        s_state.pendingModalResult = 0;
        if (child == IDW_MESSAGE_WINDOW) askHeldQuestion();
        return held ? 0 : 1;
    }
    case GUI_IDMENU: openMainMenu(s_state.currentMapModeWindow); return 0;
    case 10: {
        main_setSimulation(0);
        map_cancelRoute(0);
        s_state.viewDetached = 0;
        // The new destination becomes the starting point of the route. startPointMode also keeps
        // gpsUpdate from moving the map to the vehicle unless a simulation runs.
        locationOf(&s_newDestination)->houseNumber = -1;
        s_startPoint = s_newDestination;
        s_state.startPointMode = 1;
        rtv3api_cancelCalculation();
        return 1;
    }
    default: break;
    }
    if (child == IDW_MAPRELOAD && result == 1) {
        if (map_getSavedRouteFate() == JOURNEY_ON_MAPS) return 1; // planned again: the driver stays on the map
        openMainMenu(s_state.currentMapModeWindow);
        map_tellSavedRouteFate(guiex_getModalWindow());
        return 1;
    }
    if (child == IDW_NEARESTPOI && result == 0) {
        // Puts back the scale of the current zoom level after the search screen closes with result
        // 0.
        display_setScale(map_getZoomScale(s_state.zoomIndex));
        map_repaint(s_state.currentMapModeWindow, 1);
        return 0;
    }
    // The centre was saved when the map lost the focus and is restored here. If the route was
    // dropped in the menus, the route modes give way to browse.
    if (child == IDW_MAINMENU_) {
        if (s_state.mapMode == MAPMODE_NAVIGATION) display_setCentre(s_state.savedCentre.x, s_state.savedCentre.y);
        if (s_state.mapMode == MAPMODE_BROWSE) display_setCentre(s_state.savedCentre.x, s_state.savedCentre.y);
        if (s_state.mapMode != MAPMODE_BROWSE && !map_hasRoute()) map_forceBrowseMode();
        map_applyModeSettings();
        display_setScale(map_getZoomScale(s_state.zoomIndex));
        map_repaint(s_state.currentMapModeWindow, 1);
        if (child == IDW_MESSAGE_WINDOW) askHeldQuestion();
        return 1;
    }
    if (child == IDW_MESSAGE_WINDOW) askHeldQuestion();
    s_state.viewDetached = 0;
    return 0;
}

int handleTimer(GuiWindow *window, int32_t id)
{
    switch (id) {
    case MAP_TIMER_STATUS:
        // The status text is cleared once, so its timer is stopped here.
        if (s_state.currentMapModeWindow != nullptr) guiex_killTimer(s_state.currentMapModeWindow, id, nullptr);
        s_state.statusFlashing = 0;
        map_showStatusText(nullptr, 0, 0);
        return 1;
    case MAP_TIMER_FLASH: {
        GuiIcon *bar = icon(s_state.currentStatusBarIcon);
        if (bar != nullptr && s_state.currentMapModeWindow != nullptr) {
            static const uint8_t kCycle[3] = {3, 3, 3};
            s_state.flashStep = (s_state.flashStep + 1) % 3;
            bar->foreColour = kCycle[s_state.flashStep];
            gui_redrawRect(s_state.currentMapModeWindow, &bar->rect);
        }
        return 0;
    }
    case MAP_TIMER_WAIT_POSITION:
        // Each firing looks again for a lock or a fix; until one is there, only the waiting text
        // is shown.
        if (maplock_isLocked() || gpparse_isFixValid()) {
            map_startRouteCalculation(window, s_state.routeState != ROUTE_CALCULATING);
        } else {
            map_showProgress(window, GET_STRING(IDS_MAP_WAITING_GPS), s_state.progress);
        }
        return 1;
    case MAP_TIMER_SLICE: map_stepRouteCalculation(window, s_state.routeState == ROUTE_RECALCULATING); return 1;
    case MAP_TIMER_SAVE:
        // Several changes share this one save. The timer is stopped with the same window, id and
        // callback it was set with.
        prefs_save();
        guiex_killTimer(nullptr, MAP_TIMER_SAVE, map_handleEvent);
        return 1;
    default: return 0;
    }
}

// Scales a full circle of 3600000 to 256 steps: 900000, a quarter turn, gives 64. The mask turns a
// full circle back into 0.
int headingOfCourse() { return static_cast<int>(int64_t(gpparse_getCourse()) * 256 / 3600000) & 0xFF; }

void gpsUpdate(GuiWindow *window, int force)
{
    MapScreenState &s = s_state;
    int fixValid = gpparse_isFixValid();
    // Runs first because the position, guidance and status text below are all read from this lock.
    maplock_update();
    disnailtr_recordSample();
    lastpos_watch();
    int locked = maplock_isLocked();
    // Saves the time and distance left on the leg in the first record of the route file. The flag
    // stays set until a distance above 0 is known, so the attempt is repeated at later updates.
    if (locked && maplock_isOnRoute() && s.saveRemainingDue) {
        int32_t leg = -1;
        maplock_getRouteLeg(&leg);
        int n = enguide_getLastInstrOfLeg(leg);
        int32_t d = n > 0 ? enguide_getDistanceToInstr(n) : 0;
        if (n > 0 && d > 0) {
            static TripRecord journey[TRIP_RECORDS];
            if (multiroute_readFile(MULTIROUTE_ROUTE_FILE, journey, TRIP_RECORDS) && multiroute_isInUse(&journey[0])) {
                journey[0].time = enguide_getTimeToInstr(n);
                journey[0].distance = d;
                multiroute_writeFile(MULTIROUTE_ROUTE_FILE, journey, TRIP_RECORDS);
            }
            s.saveRemainingDue = 0;
        }
    }
    // Comes before the off-route test, which reads its distance and wrong-way time from guidance.
    if (s.routeState == ROUTE_READY && locked) enguide_update();
    map_reachSimulatedStop();
    // A route from a chosen starting point is not recalculated, since the vehicle need not be on
    // it.
    if (s.routeState == ROUTE_READY && locked && s.startPointMode == 0 &&
        map_isLeavingRoute(enguide_getDistanceFromRoute(), enguide_getWrongWaySeconds()))
        map_startRouteCalculation(window, 1);
    static PoiAlert noAlert;
    // Without a fix an alert's distance is from where the signal went: its text ends until the fix is back.
    if (fixValid) activePOI_check(window);
    else map_showPoiAlerts(window, "", &noAlert, 0);
    int fixMode = gpparse_getFixMode();
    // Redrawn on a change, or when force is set because a new mode window has not shown its icons
    // yet.
    if (fixMode != s.lastFixMode || force) {
        s.lastFixMode = static_cast<int8_t>(fixMode);
        setIconImage(s.currentGPSStatusIcon, fixMode >= 2 ? 1 : 0);
    }
    int level = map_getSignalLevel();
    if (level != s.lastSatLevel || force) {
        s.lastSatLevel = static_cast<int16_t>(level);
        // The steps lie just above 10, 20, 30 and 40: a level of 20 gives image 1, 21 gives 2, 40
        // gives 3 and 41 gives 4.
        setIconImage(s.currentGPSBarsIcon, level > 40 ? 4 : level > 30 ? 3 : level >= 21 ? 2 : level >= 11 ? 1 : 0);
    }
    map_updateCompass();
    // Stays at -1 when there is neither a current lock nor a fix, which keeps the map from being
    // centred.
    WorldPoint position = {-1, -1};
    int heading = -1;
    static char text[72];
    // A lock kept through a lost signal is stale: the driver is told the signal is gone.
    if (map_isLockCurrent()) {
        position = maplock_getPosition();
        heading = maplock_getHeading() & 0xFF;
        char decoded[72];
        la_decodeText(decoded, maplock_getRoadNameText());
        road_formatName(text, decoded);
    } else {
        // With a fix but no road, the raw position and course stand in for those of the lock.
        if (fixValid) {
            position = {gpparse_getLongitude(), gpparse_getLatitude()};
            heading = headingOfCourse();
        }
        map_formatNoRoadText(text, sizeof text);
    }
    if (position.x != s.centre.x || position.y != s.centre.y || force) {
        // Recorded even when the map does not move, so the next update compares against the
        // vehicle's real last position.
        s.centre = position;
        if (position.x != -1 && position.y != -1 && s_settings.followVehicle && !s.viewDetached &&
            (s.startPointMode == 0 || main_isSimulating()) &&
            !(s.mapMode == MAPMODE_BROWSE && !mapbrowser_isAutomatic()))
            display_setCentre(position.x, position.y);
    }
    // Redraws the status bar only when the text differs from the last one kept.
    if (std::strcmp(text, s.lastStatusText) != 0 || force) {
        std::snprintf(s.lastStatusText, sizeof s.lastStatusText, "%s", text);
        map_showStatusText(nullptr, 0, 0);
    }
    if (s.startPointMode == 0 || main_isSimulating()) {
        int32_t speed = fixValid ? gpparse_getSpeedMps() : 0;
        // 8 m/s still gives level 2, 14 gives 3 and 15 gives 4.
        int zoom = speed > 14 ? 4 : speed > 8 ? 3 : 2;
        // The browse map zooms by speed only while it follows the vehicle (automatic).
        if (prefs_getBool(MAPPREF_AUTOZOOM) && s_settings.autoZoomAllowed && zoom != s.zoomIndex &&
            (s.mapMode != MAPMODE_BROWSE || mapbrowser_isAutomatic()))
            map_setZoomIndex(zoom);
    }
    struct Warning {
        uint8_t *due;
        int text;
    } warnings[3] = {{&s.ferryWarningDue, IDS_MAP_WARNING_FERRY_IN_ROUTE},
                     {&s.tollWarningDue, IDS_MAP_WARNING_TOLL_ROAD_IN_ROUTE},
                     {&s.unsealedWarningDue, IDS_MAP_WARNING_UNSEALED_ROAD_IN_ROUTE}};
    // One box is shown at a time. A warning that finds a box open, or whose own box fails to open,
    // keeps its flag and is tried again at the next update.
    for (Warning &w : warnings) {
        if (!*w.due || msgdlg_isOpen() || s.currentMapModeWindow == nullptr) continue;
        GuiWindow *box = msgdlg_show(MSGDLG_WARNING, 5, GET_STRING(w.text), nullptr, GET_STRING(IDS_MENU_MESSAGES_OK));
        if (box == nullptr) continue;
        guiex_doModal(s.currentMapModeWindow, box);
        os_clearPcm();
        map_playSound(4);
        *w.due = 0;
    }
    askHeldQuestion();
    if (heading >= 0 && heading != s_settings.smoothedHeading) {
        // Without an earlier heading the new one is taken as it is, because the difference becomes
        // 0.
        int from = s_settings.smoothedHeading < 0 ? heading : s_settings.smoothedHeading;
        // Turns the short way round in steps of at most 22, about 31 degrees. From 250 to 10 the
        // difference is 16 and the result is 10; from 10 to 200 it is 190, which becomes -66, is
        // cut to -22 and gives 244.
        int diff = (heading - from) & 0xFF;
        if (diff > 128) diff -= 256;
        if (diff > 22) diff = 22;
        if (diff < -22) diff = -22;
        s_settings.smoothedHeading = static_cast<int16_t>((from + diff) & 0xFF);
        // The map turns against the vehicle so that the direction of travel points up: a heading
        // of 64 gives a rotation of 192.
        if (s.rotateWithHeading) display_setRotation((-s_settings.smoothedHeading) & 0xFF);
        map_updateCompass();
    }
    // The turn's distance in the mode's own fields and in the information field reach the screen
    // in one frame, whatever window is modal over the map.
    const int flushing = gui_isFlushOn();
    if (flushing) gui_freezeDisplay(1);
    if (MapModeFollowTable[s.mapMode] != nullptr) MapModeFollowTable[s.mapMode](s.currentMapModeWindow, force);
    map_updateInfoField();
    if (flushing) gui_freezeDisplay(0);
    gpsCheckLock(gui_focusWindow);
    int warning = prefs_getInt(MAPPREF_SPEEDO_WARNING);
    // A negative preference switches the speed check off.
    if (s.currentMapModeWindow != nullptr && warning >= 0) mapspeedometer_checkSpeed(s.currentMapModeWindow, warning);
    // Comes last, so one repaint shows the centre, zoom and rotation set above.
    if (s.currentMapModeWindow != nullptr) map_repaint(s.currentMapModeWindow, 1);
}

} // namespace

MapScreenState *map_getState() { return &s_state; }
MapScreenSettings *map_getSettings() { return &s_settings; }

void map_reset() { defaults(); }
FW_RESET(map_reset, FWRESET_APPS);

// Over 400 from the route, 5 seconds the wrong way are enough; nearer to it, 9 are needed. So 500
// with 5 seconds counts as leaving, and 300 with 8 does not.
int map_isLeavingRoute(int32_t distanceFromRoute, int32_t wrongWaySeconds)
{
    return (distanceFromRoute > 400 && wrongWaySeconds > 4) || wrongWaySeconds > 8;
}

int map_init()
{
    // A second call finds the window open and changes nothing.
    if (s_state.currentMapModeWindow != nullptr) return 1;
    uint32_t t0 = osTime();
    s_state.viewDetached = 0;
    int w = 0, h = 0;
    os_getScreenSize(&w, &h);
    if (w != 320 || h != 240) {
        os_debugPrintf("Error initialising map bitmap. Platform has incorrect screen size.\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    int depth = os_getScreenDepth();
    if (depth != 8 && depth != 16) {
        os_debugPrintf("Error: screen depth=%d not yet supported!\n", depth);
        os_exitFatal(__FILE__, __LINE__);
    }
    display_setViewSize(320, -240);
    display_setScreenCentre(160, -120);
    GeoSearchContext context{};
    context.noArea = 1; // the first road of any map
    engeo_setSearchContext(&context);
    WorldPoint p = firstPosition();
    os_debugPrintf("map_init: first position %d,%d\n", static_cast<int>(p.x), static_cast<int>(p.y));
    // Seeds the centre that is put back when the main menu closes, in case the map has not lost
    // the focus before.
    s_state.savedCentre = p;
    if (validPosition(p.x, p.y)) display_setCentre(p.x, p.y);
    display_setRotation(0);
    map_setZoomToScale(1000);
    // Follows the centring above, because it moves the centre inside the bounds of the maps.
    map_applyDisplaySettings();
    activePOI_loadSets();
    s_startPoint = DestinationRecord{};
    s_startPoint.type = DEST_TYPE_EMPTY;
    s_state.mapMode = MAPMODE_BROWSE;
    s_state.bigTurnEnabled = static_cast<uint8_t>(prefs_getBool(MAPPREF_NEXT_TURN));
    s_state.fiveTurnsEnabled = static_cast<uint8_t>(prefs_getBool(MAPPREF_NEXT_4_TURNS));
    s_state.currentMapModeWindow = MapModeTable[0]();
    if (s_state.currentMapModeWindow == nullptr) return 0;
    map_updateInfoField();
    map_updateScaleBar();
    gui_showWindow(s_state.currentMapModeWindow, 1);
    guiex_setFocus(s_state.currentMapModeWindow, nullptr);
    // The window must exist by now: handling a resumed route may need something to draw on.
    map_resumeSavedRoute();
    map_registerLegCallback();
    os_debugPrintf("map_init: Total Time taken %d\n", static_cast<int>(osTime() - t0));
    return 1;
}

// Applies the display preferences to the map engine, then pulls the centre back inside the loaded
// maps.
void map_applyDisplaySettings()
{
    colourscheme_load(prefs_getString(PREF_DISPLAY_MAPSCHEME), prefs_getInt(PREF_DISPLAY_DAYNIGHT) == 2);
    dipoly_setClassVisible(DIPOLY_HEIGHT_CLASS, prefs_getBool(MAPPREF_CONTOURS));
    dicolour_setFillPatterns(prefs_getBool(MAPPREF_CONTOURS));
    diworld_setPoiIconsShown(prefs_getBool(PREF_POI_DISPLAY));
    dionewaybuffer_setNoEntryShown(prefs_getBool(MAPPREF_NOENTRY));
    diworld_getMapsBounds(&s_state.mapsBounds);
    int32_t x, y;
    display_getCentre(&x, &y);
    const Rect &b = s_state.mapsBounds;
    // Bounds that are the wrong way round describe no area, and the centre is left alone.
    // Otherwise, with x limits of 100 and 200, a centre at 250 moves to 200.
    if (b.left <= b.right && b.bottom <= b.top) {
        x = x < b.left ? b.left : x > b.right ? b.right : x;
        y = y < b.bottom ? b.bottom : y > b.top ? b.top : y;
        display_setCentre(x, y);
    }
}

// Steps to the next or previous mode and passes over those that cannot be shown. The two turn
// modes need their preference switched on and a calculated route.
int map_changeMode(int forward)
{
    MapScreenState &s = s_state;
    s.viewDetached = 0;
    int mode = s.mapMode;
    bool route = map_hasRoute() != 0;
    bool calculated = s.routeState == ROUTE_READY || s.routeState == ROUTE_RECALCULATING;
    if (forward) {
        mode++;
        while (!calculated && (mode == 2 || mode == 3)) mode++;
        // With big turn off and five turns on, a step from navigation goes 2, then 3. With both
        // off it ends at browse.
        if (mode == 2 && !(s.bigTurnEnabled && route)) mode = 3;
        if (mode == 3 && !(s.fiveTurnsEnabled && route)) mode = 0;
        if (mode > 3) mode = 0;
    } else {
        // Backwards from browse tries 3, then 2, and settles on navigation, which needs no check.
        mode = mode == 0 ? 3 : mode - 1;
        if (mode == 3 && !(s.fiveTurnsEnabled && route && calculated)) mode = 2;
        if (mode == 2 && !(s.bigTurnEnabled && route && calculated)) mode = 1;
    }
    FW_ASSERT_MSG(mode <= 3, "!\"Undefined mapmode selected\"");
    if (mode == s.mapMode && s.currentMapModeWindow != nullptr) return mode;
    // Cleared before the new window is created, so that ids it registers while being created are
    // not wiped again.
    s.currentStatusBarIcon = s.currentGPSStatusIcon = s.currentGPSBarsIcon = s.currentBigToggleIcon =
        s.currentSmallToggleIcon = s.currentCarIcon = s.currentScaleIcon = s.currentCompassIcon = s.currentCalcBitmap =
            0;
    GuiWindow *old = s.currentMapModeWindow;
    s.mapMode = static_cast<uint8_t>(mode);
    s.currentMapModeWindow = MapModeTable[mode]();
    FW_ASSERT_MSG(s.currentMapModeWindow != nullptr, "currentMapModeWindow != NULL");
    if (mode == MAPMODE_NAVIGATION) di3Dengi_set3DMode(1);
    // The new window is shown before the old one is destroyed, so there is always a map window on
    // the screen during the change.
    gui_showWindow(s.currentMapModeWindow, 1);
    if (old != nullptr) guiex_destroyWindow(old);
    guiex_setFocus(s.currentMapModeWindow, nullptr);
    // Forgetting the last fix, level and text makes the update below treat all three as changed.
    s.lastFixMode = -1;
    s.lastSatLevel = -1;
    s.lastStatusText[0] = 0;
    // The 1 in param1 is what map_handleEvent passes to gpsUpdate as force.
    guiex_sendEvent(s.currentMapModeWindow, WM_GUI_UPDATE, 1, 0);
    return mode;
}

// Pretends that five turns is current, so the forward step runs from 3 to 4 and wraps to browse.
// As the mode then differs, the browse window is built anew even if it was already open.
void map_forceBrowseMode()
{
    s_state.mapMode = MAPMODE_FIVETURNS;
    map_changeMode(1);
}

GuiWindow *map_focusOrMapWindow()
{
    // The focus can sit on a window the event layer does not know (the root's): the map then.
    if (gui_focusWindow != nullptr && guiex_findWindow(gui_focusWindow) != nullptr) return gui_focusWindow;
    return s_state.currentMapModeWindow;
}

int map_isMapWindowId(int id)
{
    return id == IDW_MAPBROWSER || id == IDW_MAPNAVIGATION || id == IDW_MAPBIGTURN || id == IDW_MAP5TURNS;
}
int map_isMapWindowOpen() { return s_state.currentMapModeWindow != nullptr; }
// True from the start of a calculation, not just once the route is ready.
int map_hasRoute() { return s_state.routeState != ROUTE_NONE; }
int map_isCalculatingRoute()
{
    return s_state.routeState == ROUTE_CALCULATING || s_state.routeState == ROUTE_RECALCULATING;
}
int map_getRouteId() { return s_state.routeId; }

int map_handleEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    // Keeps the centre as the map loses the focus; handleModal puts it back when the main menu
    // closes.
    case WM_GUI_KILLFOCUS: display_getCentre(&s_state.savedCentre.x, &s_state.savedCentre.y); return 0;
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL) {
            // Ends a detached view, then returns 0 so that the caller can still act on Cancel.
            s_state.viewDetached = 0;
            return 0;
        }
        if (param2 == KEY_MENU && s_state.currentMapModeWindow != nullptr) {
            openMainMenu(s_state.currentMapModeWindow);
            return 1;
        }
        if (param2 == KEY_OPTIONS && s_state.currentMapModeWindow != nullptr) {
            map_changeMode(1);
            return 1;
        }
        return 0;
    case WM_GUI_UPDATE:
        // The update is dropped rather than kept; the next one brings the screen up to date.
        if (main_isEngineLoading()) {
            os_debugPrintf("GPS EVENT: discarded while loading maps\n");
            return 0;
        }
        if (s_state.currentMapModeWindow != nullptr) gpsUpdate(window, param1);
        return 0;
    case WM_GUI_MODAL: return handleModal(window, param1, param2);
    case WM_GUI_TIMER: return handleTimer(window, param1);
    default: return 0;
    }
}

void map_statusBarTapped(GuiWindow *window)
{
    // If the driver warning takes the tap, it is given KEY_MENU and the menu is not opened here.
    if (window == nullptr || rootwin_showDriverWarning(window, KEY_MENU)) return;
    openMainMenu(window);
}

void map_focusMapIcon(GuiWindow *window, int mapIconId)
{
    GuiIcon *icon = mapIconId != 0 ? GET_ICON(mapIconId) : nullptr;
    // Id 0 takes the focus off any icon, while an id without an icon changes nothing. The window
    // must already have the focus, so this cannot steal it from a screen above the map.
    if ((icon != nullptr || mapIconId == 0) && window != nullptr && gui_focusWindow == window &&
        window->focusIcon != icon)
        gui_setFocus(window, icon);
}

// Returns 0 for an icon that is not shared, 1 when the tap was dealt with here, and 2 for a toggle
// or calculation icon, which the caller must act on.
int map_handleSharedIconTap(GuiWindow *window, uint32_t iconId)
{
    // Icons the current mode lacks have id 0, so a tap with id 0 would match the first of them.
    if (iconId == 0 || window == nullptr) return 0;
    if (iconId == s_state.currentGPSStatusIcon || iconId == s_state.currentGPSBarsIcon) {
        GuiWindow *satellites = gpssatellite_createWindow();
        if (satellites != nullptr) {
            gui_showWindow(satellites, 1);
            guiex_doModal(window, satellites);
        }
        return 1;
    }
    if (iconId == s_state.currentStatusBarIcon) {
        map_statusBarTapped(window);
        return 1;
    }
    if (iconId == s_state.currentBigToggleIcon || iconId == s_state.currentSmallToggleIcon ||
        iconId == s_state.currentCalcBitmap)
        return 2;
    return 0;
}

// Reads the two turn preferences again, as the menus may have changed them; map_changeMode relies
// on these copies.
void map_applyModeSettings()
{
    if (s_state.currentMapModeWindow == nullptr) return;
    s_state.bigTurnEnabled = static_cast<uint8_t>(prefs_getBool(MAPPREF_NEXT_TURN));
    s_state.fiveTurnsEnabled = static_cast<uint8_t>(prefs_getBool(MAPPREF_NEXT_4_TURNS));
    if (s_state.mapMode == MAPMODE_BROWSE || s_state.mapMode == MAPMODE_NAVIGATION) map_applyGridSpacing();
}

// Every call starts the five seconds over, so a run of quick changes ends in a single write.
void map_scheduleSettingsSave() { map_restartTimer(nullptr, 5000, MAP_TIMER_SAVE, map_handleEvent); }

// Writes at once if a save is still waiting, and returns whether it did. The timer is found by the
// same window, id and callback that map_scheduleSettingsSave uses.
int map_flushSettingsSave()
{
    if (!guiex_isTimerSet(nullptr, MAP_TIMER_SAVE, map_handleEvent)) return 0;
    guiex_killTimer(nullptr, MAP_TIMER_SAVE, map_handleEvent);
    prefs_save();
    return 1;
}

void map_restartTimer(GuiWindow *window, uint32_t ms, int32_t id,
                      int (*callback)(GuiWindow *, int32_t, int32_t, int32_t))
{
    // Setting a running timer again makes it fire at the next run: a restart kills it first.
    guiex_killTimer(window, id, callback);
    guiex_setTimer(window, ms, id, callback);
}

void map_registerLegCallback() { enguide_setLegReachedCallback(map_passWaypoint); }

void map_setNewDestination(const DestinationRecord *d) { s_newDestination = *d; }
// Points at the live record, so its content changes with the next map_setNewDestination.
const DestinationRecord *map_getNewDestination() { return &s_newDestination; }
void map_setViewDestination(const DestinationRecord *d) { s_viewDestination = *d; }
const DestinationRecord *map_getViewDestination() { return &s_viewDestination; }
void map_setSelectedDestination(const DestinationRecord *d) { s_selectedDestination = *d; }
void map_getSelectedDestination(DestinationRecord *out) { *out = s_selectedDestination; }
// Copies the record as the starting point and sets the mode that separates the route from the
// vehicle's own position.
void map_startRouteTo(const DestinationRecord *d)
{
    s_startPoint = *d;
    s_state.startPointMode = 1;
}
const DestinationRecord *map_getStartPoint() { return &s_startPoint; }
void map_clearStartPoint()
{
    s_startPoint = DestinationRecord{};
    s_startPoint.type = DEST_TYPE_EMPTY;
    s_state.startPointMode = 0;
}

int map_getNewDestinationPosition(int32_t *x, int32_t *y)
{
    // A type above 4 has no position to give; the outputs are then left as they were.
    if (s_newDestination.type > 4) return 0;
    *x = locationOf(&s_newDestination)->x;
    *y = locationOf(&s_newDestination)->y;
    return 1;
}

void map_getCursorScreenPos(int32_t *x, int32_t *y)
{
    *x = s_state.cursorX;
    *y = s_state.cursorY;
}

void map_setCursorScreenPos(int32_t x, int32_t y)
{
    s_state.cursorX = x;
    s_state.cursorY = y;
    if (s_state.currentMapModeWindow != nullptr) map_repaint(s_state.currentMapModeWindow, 0);
}

void map_setCursorShown(int flag)
{
    // Compared as true or false, so 1 and 5 are the same and an unchanged state costs no repaint.
    if ((flag != 0) == (s_state.cursorShown != 0)) return;
    s_state.cursorShown = static_cast<uint8_t>(flag != 0);
    diname_setHighlightName(nullptr);
    if (s_state.currentMapModeWindow != nullptr) map_repaint(s_state.currentMapModeWindow, 1);
}

int map_isCursorShown() { return s_state.cursorShown; }
// Any non-zero value is stored as 1; a plain cast would turn 256 into 0.
void map_setFollowVehicle(int flag) { s_settings.followVehicle = static_cast<uint8_t>(flag != 0); }
void map_setAutoZoomAllowed(int flag) { s_settings.autoZoomAllowed = static_cast<uint8_t>(flag != 0); }
// Changes the flag alone. gpsUpdate turns the map at the next change of heading, and clearing the
// flag does not turn it back.
void map_setRotateWithHeading(int flag) { s_state.rotateWithHeading = static_cast<uint8_t>(flag != 0); }
void map_setRoadNamesShown(int flag) { s_settings.roadNamesShown = static_cast<uint8_t>(flag != 0); }

// This and the next setters record which icons of the current window the shared code may update or
// react to. An id of 0 says the window has no such icon.
void map_setCurrentStatusBarIcon(uint32_t id)
{
    setIcon(&s_state.currentStatusBarIcon, id, "GET_ICON(currentStatusBarIcon) != NULL");
}
// gpsUpdate switches this icon's image by fix mode, and a tap on it opens the satellite window, as
// does one on the bars icon.
void map_setCurrentGPSStatusIcon(uint32_t id)
{
    setIcon(&s_state.currentGPSStatusIcon, id, "GET_ICON(currentGPSStatusIcon) != NULL");
}
void map_setCurrentGPSBarsIcon(uint32_t id)
{
    setIcon(&s_state.currentGPSBarsIcon, id, "GET_ICON(currentGPSBarsIcon) != NULL");
}
// Taps on this icon, the small toggle and the calculation bitmap are recognised by
// map_handleSharedIconTap but handed back to the caller.
void map_setCurrentBigToggleIcon(uint32_t id)
{
    setIcon(&s_state.currentBigToggleIcon, id, "GET_ICON(currentBigToggleIcon) != NULL");
}
void map_setCurrentSmallToggleIcon(uint32_t id)
{
    setIcon(&s_state.currentSmallToggleIcon, id, "GET_ICON(currentSmallToggleIcon) != NULL");
}
void map_setCurrentCarIcon(uint32_t id) { setIcon(&s_state.currentCarIcon, id, "GET_ICON(currentCarIcon) != NULL"); }
void map_setCurrentScaleIcon(uint32_t id)
{
    setIcon(&s_state.currentScaleIcon, id, "GET_ICON(currentScaleIcon) != NULL");
}
void map_setCurrentCompassIcon(uint32_t id)
{
    setIcon(&s_state.currentCompassIcon, id, "GET_ICON(currentCompassIcon) != NULL");
    s_settings.lastRotation = -1; // a new needle: turned at the next update
}
void map_setCurrentCalcBitmap(uint32_t id)
{
    setIcon(&s_state.currentCalcBitmap, id, "GET_ICON(currentCalcBitmap) != NULL");
}

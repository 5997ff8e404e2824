// Route calculation from the map screen: the saved journey (route.dat) handed to the routing
// engine, the calculation in slices retuned to about 100 ms, progress and errors on the
// map, waypoints passed and skipped, and the route cancelled.
#include "apps/map.h"
#include "apps/rootwin.h"

#include "apps/destwizard.h"

#include "apps/activepoi.h"
#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/msgdlg.h"
#include "apps/multiroutefile.h"
#include "apps/preferences.h"
#include "engine/display/di3dengi.h"
#include "engine/display/display.h"
#include "engine/guidance/ensim.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gdlist.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/display/diroad.h"
#include "apps/destination.h"
#include "engine/routing/rtlocation.h"
#include "engine/routing/rtapi.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Below this a fix's course gives the start no heading (mm/s).
constexpr int32_t kCourseMinMmps = 5000;

TripRecord s_journey[TRIP_RECORDS];
RouteCalcStats s_stats;
// A stop skipped from the menu passes without being said to be reached.
uint8_t s_skipping;
// What a map reload stopped besides the journey: the chosen start location and a simulated drive,
// kept until the journey is planned again or dropped.
DestinationRecord s_heldStart;
uint8_t s_startHeld, s_heldSimulation, s_simulateWhenPlanned;

NamedLocation *locationOf(DestinationRecord *d) { return reinterpret_cast<NamedLocation *>(d->location); }

void resetStats()
{
    s_stats = RouteCalcStats{};
    s_stats.minTime = s_stats.minIterations = 65535;
    s_stats.startTime = static_cast<int32_t>(osTime());
}

void hideCalcBitmap()
{
    MapScreenState *s = map_getState();
    GuiIcon *ic = s->currentCalcBitmap != 0 ? GET_ICON(static_cast<int>(s->currentCalcBitmap)) : nullptr;
    if (ic != nullptr && s->currentMapModeWindow != nullptr) gui_showIcon(s->currentMapModeWindow, ic, 0);
}

// The top bar holds the next turn of the route being replaced: it goes with the calculation's
// start, not with the next fix.
void hideTopBar(MapScreenState *s)
{
    if (s->mapMode == MAPMODE_NAVIGATION) mapnavigation_updateTopBar(s->currentMapModeWindow);
}

void killCalcTimers()
{
    guiex_killTimer(nullptr, MAP_TIMER_WAIT_POSITION, map_handleEvent);
    guiex_killTimer(nullptr, MAP_TIMER_SLICE, map_handleEvent);
}

void showError(const char *text)
{
    if (msgdlg_isOpen()) return;
    GuiWindow *over = map_focusOrMapWindow(); // before the box takes the focus
    GuiWindow *box = msgdlg_show(MSGDLG_INFO, 0, text, nullptr, GET_STRING(IDS_MAP_OK));
    if (box != nullptr && over != nullptr) guiex_doModal(over, box);
}

bool simulating() { return prefs_getBool(MAPPREF_SIM_AUTO) || prefs_getBool(MAPPREF_SIM_SHOPDEMO); }

// The start of a route: the chosen start point, the lock, the fix; type 255 when none.
DestinationRecord findStart()
{
    MapScreenState *s = map_getState();
    DestinationRecord start{};
    start.type = DEST_TYPE_EMPTY;
    if (s->startPointMode != 0) {
        start = *map_getStartPoint();
        gpparse_init();
        maplock_reset();
        const NamedLocation *l = locationOf(&start);
        if (l->x != -1 && l->y != -1) display_setCentre(l->x, l->y);
    } else if (maplock_update() > 0) {
        // Matched now: a map screen opened with the route (a destination screen's Go) has not
        // matched the fix yet, and the bare fix keeps no road nor the way the car drove in.
        start.type = 4;
        maplock_getCurrentLocation(locationOf(&start));
    } else if (gpparse_isFixValid()) {
        start.type = 4;
        WorldPoint p = {gpparse_getLongitude(), gpparse_getLatitude()};
        NamedLocation *l = locationOf(&start);
        if (!engeo_getRoadNamesAt(l, &p, -1, nullptr, 6)) {
            std::memset(l, 0, sizeof *l);
            l->x = p.x;
            l->y = p.y;
        }
        // A standing receiver's course is noise, no heading: taken as one, it puts the start on
        // another road, and the car standing off its route is rerouted. Map matching trusts
        // the course from the same speed on.
        l->houseNumber = gpparse_getSpeedMmps() >= kCourseMinMmps
                             ? static_cast<int16_t>(int64_t(gpparse_getCourse()) * 256 / 3600000)
                             : int16_t{-1};
    }
    return start;
}

} // namespace

int map_retuneSlice(int32_t iterations, int32_t elapsedMs)
{
    if (elapsedMs <= 0) elapsedMs = 100;
    uint32_t next = static_cast<uint32_t>(iterations) * 100u / static_cast<uint32_t>(elapsedMs);
    if (next > 1000) next = 1000;
    if (next < 200) next = 200;
    return static_cast<int>(next);
}

const RouteCalcStats *map_getRouteCalcStats() { return &s_stats; }

void map_routeOptionBytes(uint8_t out[9], int32_t x, int32_t y)
{
    out[0] = static_cast<uint8_t>(prefs_getInt(MAPPREF_ROUTE_TYPE));
    out[1] = static_cast<uint8_t>(prefs_getInt(MAPPREF_FREEWAY_USAGE));
    out[2] = 0;
    out[3] = static_cast<uint8_t>(prefs_getInt(MAPPREF_AVOID_URBAN));
    out[4] = 255;
    out[5] = static_cast<uint8_t>(prefs_getBool(MAPPREF_AVOID_TOLLS));
    out[6] = static_cast<uint8_t>(prefs_getBool(MAPPREF_AVOID_UNSEALED));
    out[7] = static_cast<uint8_t>(prefs_getBool(MAPPREF_AVOID_FERRY));
    bool region = y >= -4441239 && y < -1121032 && x > 11193644 && x < 15841437;
    out[8] = region ? 0 : 255;
}

void map_setRouteOptions()
{
    int32_t x, y;
    if (gpparse_isFixValid()) {
        x = gpparse_getLongitude();
        y = gpparse_getLatitude();
    } else {
        const NamedLocation *l = reinterpret_cast<const NamedLocation *>(map_getStartPoint()->location);
        x = l->x;
        y = l->y;
    }
    uint8_t bytes[RTROUTE_OPTION_BYTES] = {};
    static_assert(RTROUTE_OPTION_BYTES >= 9);
    map_routeOptionBytes(bytes, x, y);
    rtv3api_setOptions(bytes);
}

int map_planJourney(GuiWindow *window, int result)
{
    MapScreenState *s = map_getState();
    s->viewDetached = 0;
    s->startPointMode = s->startPointMode == 1 ? 2 : 0;
    DestinationRecord destination = *map_getNewDestination();
    if (destWizardUI_takeDetailsGo() == 0) locationOf(&destination)->houseNumber = -1;
    if (result == 3) {
        for (TripRecord &r : s_journey) multiroute_clearRecord(&r);
        s_journey[0].destination = destination;
        s_journey[0].time = s_journey[0].distance = -1;
        s->stopCount = 1;
    } else if (result == 13) {
        multiroute_load();
        s->stopCount = multiroute_copyStops(s_journey, TRIP_RECORDS);
    } else {
        os_debugPrintf("Recalc Route\n");
    }
    rtv3api_clearRoute();
    for (int i = 0; i < s->stopCount && i < TRIP_RECORDS; i++)
        rtv3api_appendDestination(reinterpret_cast<const NamedLocation *>(s_journey[i].destination.location));
    if (rtv3api_getDestinationCount() == 0) {
        os_debugPrintf("No roads a added by path_add\n");
        return 0;
    }
    multiroute_writeFile(MULTIROUTE_ROUTE_FILE, s_journey, TRIP_RECORDS);
    map_setNewDestination(&s_journey[0].destination);
    map_startRouteCalculation(window, 0);
    activePOI_loadSets(); // sets changed since start-up alert on the new journey
    return 1;
}

void map_startRouteCalculation(GuiWindow *window, int recalc)
{
    MapScreenState *s = map_getState();
    // A new route starts from where the unit really is, not where a simulated drive ended nor
    // from a simulation with no route to drive.
    if (!recalc && main_isSimulating() && (ensim_getSpeed() == 0 || s->routeState != ROUTE_READY))
        main_setSimulation(0);
    hideCalcBitmap();
    killCalcTimers();
    s->routeState = ROUTE_NONE;
    if (!recalc) s->recalcDistance = s->recalcCount = 0;
    resetStats();
    DestinationRecord start = findStart();
    if (start.type != DEST_TYPE_EMPTY) {
        map_setRouteOptions();
        int status;
        if (recalc) {
            status = rtv3api_recalculateRoute(locationOf(&start));
        } else {
            DestinationRecord destination = *map_getNewDestination();
            destination_formatLines(&start);
            destination_formatLines(&destination);
            status = rtv3api_calculateRoute(locationOf(&start));
            // Only a route the engine took: a refused start (the simulation without a route
            // has no position) must not leave its place in the recent destinations. The
            // destination ends up newest, the start second, where the summary reads it.
            if (status >= 0) favorites_addRecent(&start, &destination);
        }
        s->progress = static_cast<int16_t>(status);
        if (status < 0) {
            char text[256];
            map_formatRouteError(status, -1, text, sizeof text);
            // The vehicle's position was refused: point to the way out without a fix, the
            // cursor's location menu item, in the unit's own words. A receiver's fix off every
            // road waits for nothing: the refusal alone.
            if (status == -3 && s->startPointMode == 0 && (main_isSimulating() || !gpparse_isFixValid())) {
                size_t used = std::strlen(text);
                std::snprintf(text + used, sizeof text - used, " %s: %s", GET_STRING(IDS_GPSS_NOGPS),
                              GET_STRING(IDI_MAPMENU_2));
            }
            showError(text);
            map_cancelRoute(0);
            return;
        }
        map_stepRouteCalculation(window, recalc);
        return;
    }
    GuiIcon *calc = s->currentCalcBitmap != 0 ? GET_ICON(static_cast<int>(s->currentCalcBitmap)) : nullptr;
    if (calc != nullptr && s->currentMapModeWindow != nullptr) gui_showIcon(s->currentMapModeWindow, calc, 1);
    guiex_setTimer(nullptr, 1000, MAP_TIMER_WAIT_POSITION, map_handleEvent);
    s->progress = -1;
    int fix = gpparse_isFixValid();
    int text = recalc ? (fix ? IDS_MAP_BACK_ON_TRACK : IDS_MAP_WAITING_GPS)
                      : (fix ? IDS_MAP_CALCULATING_ROUTE : IDS_MAP_WAITING_GPS);
    s->routeState = recalc ? ROUTE_RECALCULATING : ROUTE_CALCULATING;
    map_showProgress(window, GET_STRING(text), -1);
    hideTopBar(s);
}

void map_stepRouteCalculation(GuiWindow *window, int recalc)
{
    MapScreenState *s = map_getState();
    MapScreenSettings *settings = map_getSettings();
    uint32_t t0 = osTime();
    int32_t iterations = settings->iterationsPerSlice;
    int progress = rtv3api_stepCalculation(static_cast<uint32_t>(iterations));
    uint32_t t1 = osTime();
    s->progress = static_cast<int16_t>(progress);
    int32_t elapsed = static_cast<int32_t>(t1 - t0);
    if (elapsed <= 0) elapsed = 100;
    s_stats.calls++;
    s_stats.totalIterations += iterations;
    s_stats.timeInSearch += elapsed;
    if (elapsed < s_stats.minTime) s_stats.minTime = elapsed;
    if (elapsed > s_stats.maxTime) s_stats.maxTime = elapsed;
    if (iterations < s_stats.minIterations) s_stats.minIterations = iterations;
    if (iterations > s_stats.maxIterations) s_stats.maxIterations = iterations;
    settings->iterationsPerSlice = map_retuneSlice(iterations, elapsed);
    if (s->startPointMode != 0 && !main_isSimulating() && recalc) return;
    if (progress < 0) {
        map_showProgress(window, GET_STRING(IDS_MAP_ROUTE_CALC_ERROR), 255);
        guiex_killTimer(nullptr, MAP_TIMER_SLICE, map_handleEvent);
        s->routeState = ROUTE_NONE;
        int status = 0, leg = -1;
        map_findFailedLeg(&status, &leg);
        char text[256];
        map_formatRouteError(status, leg, text, sizeof text);
        showError(text);
        map_cancelRoute(0);
        return;
    }
    if (progress < 255) {
        if (s->routeState != ROUTE_CALCULATING && s->routeState != ROUTE_RECALCULATING)
            guiex_setTimer(nullptr, 0, MAP_TIMER_SLICE, map_handleEvent);
        // Only the vehicle's position waits for a fix: a route from a chosen start location is
        // calculated without one.
        if (!gpparse_isFixValid() && !simulating() && s->startPointMode == 0) {
            s->progress = -1;
            map_showProgress(window, GET_STRING(recalc ? IDS_MAP_BACK_ON_TRACK : IDS_MAP_WAITING_GPS), -1);
            // The slices go on, so the state stays: "no route" here would grey the route's menus
            // and run the next slice of a recalculation as a first calculation.
            s->routeState = recalc ? ROUTE_RECALCULATING : ROUTE_CALCULATING;
            hideTopBar(s);
            return;
        }
        s->routeState = recalc ? ROUTE_RECALCULATING : ROUTE_CALCULATING;
        map_showProgress(window, GET_STRING(recalc ? IDS_MAP_BACK_ON_TRACK : IDS_MAP_CALCULATING_ROUTE), progress);
        hideTopBar(s);
        return;
    }
    // The progress showed in yellow; the field's own values are white.
    const uint32_t infoIcons[2] = {s->currentBigToggleIcon, s->currentSmallToggleIcon};
    for (uint32_t id : infoIcons)
        if (id != 0 && GET_ICON(static_cast<int>(id)) != nullptr) GET_ICON(static_cast<int>(id))->foreColour = 20;
    guiex_killTimer(nullptr, MAP_TIMER_SLICE, map_handleEvent);
    s->routeState = ROUTE_READY;
    s_stats.endTime = static_cast<int32_t>(t1);
    os_debugPrintf("Route Calculation Stats \n");
    os_debugPrintf("Elapsed Time  \t%10d\n", s_stats.endTime - s_stats.startTime);
    os_debugPrintf("Time in PP    \t%10d\n", s_stats.timeInSearch);
    os_debugPrintf("Total Iter    \t%10d\n", s_stats.totalIterations);
    os_debugPrintf("Calls to pp   \t%10d\n", s_stats.calls);
    os_debugPrintf("min Time in PP\t%10d\n", s_stats.minTime);
    os_debugPrintf("max Time in PP\t%10d\n", s_stats.maxTime);
    os_debugPrintf("min Iter in PP\t%10d\n", s_stats.minIterations);
    os_debugPrintf("max Iter in PP\t%10d\n", s_stats.maxIterations);
    s->routeId = static_cast<int32_t>(std::rand());
    enguide_rebuild();
    if (enguide_update() == -10 || enguide_getInstrCount() == 0) {
        map_cancelRoute(0);
        return;
    }
    if (recalc) {
        int32_t d = enguide_getDistanceToInstr(enguide_getInstrCount() - 1);
        if (d > s->recalcDistance) {
            s->recalcDistance = d;
            if (++s->recalcCount >= 2) {
                map_startRouteCalculation(window, 0);
                return;
            }
        } else {
            s->recalcDistance = s->recalcCount = 0;
        }
    }
    // A reroute while simulating (a skipped stop) starts where the vehicle is: drive it from there.
    if (recalc && main_isSimulating()) ensim_startAtLeg(rtv3api_getCurrentLeg());
    if (prefs_getBool(MAPPREF_SIM_AUTO) || prefs_getBool(MAPPREF_SIM_SHOPDEMO) || s_simulateWhenPlanned)
        main_setSimulation(1);
    s_simulateWhenPlanned = 0;
    GuiWindow *map = s->currentMapModeWindow;
    if (s->mapMode == MAPMODE_BROWSE && !recalc && map != nullptr && gui_focusWindow == map) {
        map_refreshMap();
        map_changeMode(1);
    } else if (map != nullptr) {
        if (s->mapMode == MAPMODE_NAVIGATION) di3Dengi_set3DMode(1);
        if (s->mapMode == MAPMODE_NAVIGATION && di3Dengi_is3DMode()) mapnavigation_updateTopBar(map);
        map_repaint(map, 1);
    }
    s->lastStatusText[0] = 0;
    // The progress took the place of any message: a flashing one would keep "BACK-ON-TRACK".
    s->statusFlashing = 0;
    map_showStatusText(nullptr, 0, 0);
    hideCalcBitmap();
    map_updateInfoField();
    // A place no car may reach: the driver hears of the walk when the route is planned, not first
    // where it ends.
    for (int leg = rtv3api_getCurrentLeg(); !recalc && leg >= 0 && leg < rtv3api_getLegCount(); leg++)
        if (rtv3api_getLegOnFoot(static_cast<uint32_t>(leg)) > 0) {
            map_showStatusText(GET_STRING(IDS_MAP_ON_FOOT), 1, 1);
            break;
        }
    if (!recalc) {
        int32_t time = 0, distance = 0;
        for (int i = 0; i < enguide_getInstrCount(); i++) {
            time += enguide_getInstrTime(i);
            distance += enguide_getInstrDistance(i);
        }
        if (distance <= 0) time = distance = 0;
        s_journey[0].time = time;
        s_journey[0].distance = distance;
        multiroute_writeFile(MULTIROUTE_ROUTE_FILE, s_journey, TRIP_RECORDS);
        s->saveRemainingDue = 1;
        s->ferryWarned = s->tollWarned = s->unsealedWarned = 0;
    }
    map_checkRouteWarnings(window);
}

void map_checkRouteWarnings(GuiWindow *)
{
    MapScreenState *s = map_getState();
    struct Check {
        uint8_t *warned, *due;
        int pref;
        int (*test)(uint32_t);
    } checks[3] = {{&s->ferryWarned, &s->ferryWarningDue, MAPPREF_WARN_FERRY, rtv3api_legHasFerry},
                   {&s->tollWarned, &s->tollWarningDue, MAPPREF_WARN_TOLLS, rtv3api_legHasToll},
                   {&s->unsealedWarned, &s->unsealedWarningDue, MAPPREF_WARN_UNSEALED, rtv3api_legHasUnsealed}};
    for (Check &c : checks) {
        if (*c.warned || !prefs_getBool(c.pref)) continue;
        for (int leg = rtv3api_getCurrentLeg(); leg >= 0 && leg < rtv3api_getLegCount(); leg++)
            if (c.test(static_cast<uint32_t>(leg))) {
                *c.due = 1;
                *c.warned = 1;
                break;
            }
    }
}

void map_findFailedLeg(int *status, int *leg)
{
    FW_ASSERT_MSG(status != nullptr, "result != NULL");
    FW_ASSERT_MSG(leg != nullptr, "legNumber != NULL");
    *status = 255;
    int count = rtv3api_getLegCount();
    for (int n = rtv3api_getCurrentLeg(); n >= 0 && n < count; n++) {
        *status = rtv3api_getLegStatus(static_cast<uint32_t>(n));
        *leg = n;
        if (*status != 255) break;
    }
    if (count == 1) *leg = -1;
}

void map_formatRouteError(int status, int leg, char *text, int size)
{
    if (size <= 0) return;
    char head[128];
    if (leg >= 0) std::snprintf(head, sizeof head, GET_STRING(IDS_MAP_ROUTEERRORINLEGTEXT), leg + 1);
    else std::snprintf(head, sizeof head, "%s", GET_STRING(IDS_MAP_ROUTEERRORTEXT));
    FW_ASSERT_MSG(static_cast<int>(std::strlen(head)) < size, "strlen(errorMessage) < size");
    int reason = 0;
    switch (status) {
    case -6: reason = IDS_MAP_ERROROUTOFMEM; break;
    case -5: reason = IDS_MAP_ERRORNOPATH; break;
    case -4: reason = IDS_MAP2_ERRORBADEND; break;
    case -3: reason = IDS_MAP2_ERRORBADSTART; break;
    case -2: std::snprintf(text, static_cast<size_t>(size), "Error: PATH_RESULT_NO_EXISTING_PATH"); return;
    case -1: std::snprintf(text, static_cast<size_t>(size), "Error: PATH_RESULT_ERROR"); return;
    default: std::snprintf(text, static_cast<size_t>(size), "Error: Unknown route calculation error"); return;
    }
    std::snprintf(text, static_cast<size_t>(size), "%s %s", head, GET_STRING(reason));
}

int map_cancelRoute(int flag)
{
    MapScreenState *s = map_getState();
    os_debugPrintf("map_cancelRoute()\n");
    if (flag == 0) {
        s_simulateWhenPlanned = 0;
        for (TripRecord &r : s_journey) multiroute_clearRecord(&r);
        multiroute_writeFile(MULTIROUTE_ROUTE_FILE, s_journey, TRIP_RECORDS);
    }
    map_clearStartPoint();
    if (map_isCalculatingRoute()) {
        hideCalcBitmap();
        killCalcTimers();
        rtv3api_cancelCalculation();
    }
    s->routeState = ROUTE_NONE;
    main_setSimulation(0);
    rtv3api_clearRoute();
    enguide_rebuild();
    s->lastStatusText[0] = 0;
    if (s->currentMapModeWindow != nullptr) {
        map_showStatusText(nullptr, 0, 0);
        map_updateInfoField();
        map_repaint(s->currentMapModeWindow, 1);
    }
    rootwin_startShopDemoTimer();
    return 1;
}

void map_passWaypoint(int leg)
{
    MapScreenState *s = map_getState();
    MapScreenSettings *settings = map_getSettings();
    s->saveRemainingDue = 1;
    if (leg + 1 >= rtv3api_getLegCount()) {
        if (main_isSimulating() != 0) {
            os_debugPrintf("simulating and at destination\n");
            if (prefs_getBool(MAPPREF_SIM_REPEAT)) {
                main_setSimulation(0);
                map_startRouteCalculation(s->currentMapModeWindow, 0);
                return;
            }
        }
        // The simulated drive ends with its route (the cancel stops it): the map shows the
        // receiver's position again, and a held simulation with no route left had to be
        // switched off by hand while its car stood on whatever road map matching picked.
        map_cancelRoute(0);
        settings->reachedLeg = -1;
        if (s->currentMapModeWindow != nullptr && gui_focusWindow == s->currentMapModeWindow &&
            s->mapMode != MAPMODE_BROWSE)
            map_forceBrowseMode();
        return;
    }
    if (leg <= settings->reachedLeg) return;
    settings->reachedLeg = leg;
    // The driver hears the arrival only with the voice on: the status bar says it too.
    if (!s_skipping) map_showStopReached();
    for (int i = 0; i + 1 < TRIP_RECORDS; i++) s_journey[i] = s_journey[i + 1];
    multiroute_clearRecord(&s_journey[TRIP_RECORDS - 1]);
    multiroute_writeFile(MULTIROUTE_ROUTE_FILE, s_journey, TRIP_RECORDS);
}

void map_toggleSimulation()
{
    if (main_isSimulating() != 0) {
        main_setSimulation(0);
        return;
    }
    // Without a journey the simulated car has no position: the map would lose the car, the speed
    // read 100 km/h and the next route's start be refused in place of the receiver's fix.
    if (map_getState()->routeState == ROUTE_READY) main_setSimulation(1);
    else if (map_isCalculatingRoute()) s_simulateWhenPlanned ^= 1;
}

void map_reachSimulatedStop()
{
    const int leg = rtv3api_getCurrentLeg();
    if (map_getState()->routeState != ROUTE_READY || main_isSimulating() == 0 || leg < 0 || ensim_getLeg() <= leg)
        return;
    // The car stood past the stop while map matching took it for a road beside the route's last
    // metres (a long pass jumped it there): guidance would never reach the stop.
    GuideList *list = enguide_getList();
    for (int n = 0; n < gdlist_getCount(list); ++n) {
        const GuideInstr *in = gdlist_getItem(list, n);
        if (!gdlist_isArrival(in) || in->dest != leg) continue;
        GuidePrompt arrival{};
        arrival.node = in->node;
        arrival.turnStyle = in->turnStyle;
        arrival.grade = in->grade;
        arrival.direction = in->direction;
        arrival.angle = in->angle;
        arrival.leg = leg;
        arrival.nextDistance = -1;
        arrival.nextGrade = -1;
        arrival.nextTurnStyle = -1;
        arrival.state = ENGUIDE_STATE_NOW;
        enguide_setUTurnDue(0); // standing at the stop, no way back to it is due
        if (enguide_speakPrompt(&arrival) == ENGUIDE_HANDLED) return; // said, and the legs moved on
        break;
    }
    enguide_advanceLegs(leg);
}

int map_skipWaypoint()
{
    // A route from a chosen start point cannot recalculate from the vehicle: keep it.
    if (map_getState()->startPointMode != 0) return 0;
    if (rtv3api_getCurrentLeg() + 1 >= rtv3api_getLegCount()) return 0;
    map_getSettings()->reachedLeg = -1;
    s_skipping = 1;
    map_passWaypoint(rtv3api_getCurrentLeg());
    s_skipping = 0;
    rtv3api_nextLeg();
    map_startRouteCalculation(map_getState()->currentMapModeWindow, 1);
    return 1;
}

int map_getShownInstr(int n)
{
    n = enguide_getShownInstr(n);
    const GuideInstr *in = n >= 0 ? gdlist_getItem(enguide_getList(), n) : nullptr;
    // The journey moves to the next leg as the stop is reached; the lock follows a few seconds on.
    // A stop behind an exit is reached at the exit, before the lock is past it.
    if (in != nullptr && gdlist_isArrival(in) && in->dest < rtv3api_getCurrentLeg() && n + 1 < enguide_getInstrCount())
        return enguide_getShownInstr(n + 1);
    return n;
}

int map_getNextInstr() { return map_getShownInstr(enguide_getNextInstrIndex()); }

void map_resetReachedWaypoint() { map_getSettings()->reachedLeg = -1; }

int map_readSavedRoute(DestinationRecord *destination, int32_t *time, int32_t *distance)
{
    if (!multiroute_readFile(MULTIROUTE_ROUTE_FILE, s_journey, TRIP_RECORDS)) return 0;
    if (destination != nullptr) *destination = s_journey[0].destination;
    if (time != nullptr) *time = s_journey[0].time;
    if (distance != nullptr) *distance = s_journey[0].distance;
    return multiroute_isInUse(&s_journey[0]);
}

int map_hasSavedRoute() { return map_readSavedRoute(nullptr, nullptr, nullptr); }

void map_resumeSavedRoute()
{
    MapScreenState *s = map_getState();
    map_readSavedRoute(nullptr, nullptr, nullptr);
    s->stopCount = multiroute_countStops(s_journey, TRIP_RECORDS);
    if (s->stopCount > 0 && s->currentMapModeWindow != nullptr)
        guiex_sendEvent(s->currentMapModeWindow, WM_GUI_MODAL, 1, 14);
}

static int s_journeyFate = JOURNEY_NONE;
static GuiWindow *s_journeyBox; // the box saying the journey waits for its maps
static uint8_t s_journeyTold;

static bool onRoadMap(const DestinationRecord &stop)
{
    NamedLocation at{};
    destination_getLocation(&at, &stop);
    MapHandle *maps = englobal_getRoadMaps();
    for (int i = 0; i < englobal_getRoadMapCount(); ++i) {
        Rect r;
        if (diroadmap_getBounds(maps[i], &r) && at.x >= r.left && at.x <= r.right && at.y >= r.bottom && at.y <= r.top)
            return true;
    }
    return false;
}

void map_stopRouteForReload()
{
    MapScreenState *s = map_getState();
    // A second reload (the card back) finds them cleared by the first: what the first kept stays.
    if (s->startPointMode != 0) {
        s_heldStart = *map_getStartPoint();
        s_startHeld = 1;
    }
    if (main_isSimulating()) s_heldSimulation = 1;
    map_cancelRoute(1);
}

static void forgetHeldStart()
{
    s_startHeld = s_heldSimulation = 0;
}

void map_settleSavedRoute()
{
    s_journeyFate = JOURNEY_NONE;
    s_journeyTold = 0;
    if (!map_hasSavedRoute()) {
        forgetHeldStart();
        return;
    }
    int stops = multiroute_countStops(s_journey, TRIP_RECORDS);
    bool covered = true;
    for (int i = 0; i < stops && covered; ++i) covered = onRoadMap(s_journey[i].destination);
    if (covered) s_journeyFate = JOURNEY_ON_MAPS;
    else if (!destination_mapsAvailable()) s_journeyFate = JOURNEY_HELD;
    else {
        s_journeyFate = JOURNEY_DROPPED;
        forgetHeldStart();
        map_cancelRoute(0);
    }
}

void map_resumeRouteAfterReload()
{
    // The journey planned again from where it was planned before: a start location the driver
    // chose (no receiver needed) and a simulated drive go on too.
    if (s_startHeld && onRoadMap(s_heldStart)) map_startRouteTo(&s_heldStart);
    s_simulateWhenPlanned = s_heldSimulation;
    forgetHeldStart();
    map_resumeSavedRoute();
}

int map_getSavedRouteFate() { return s_journeyFate; }

void map_tellSavedRouteFate(GuiWindow *over)
{
    int text = s_journeyFate == JOURNEY_HELD      ? IDS_MAP_ROUTE_WAITS_FOR_MAPS
               : s_journeyFate == JOURNEY_DROPPED ? IDS_MAP_ROUTE_MAPS_CHANGED
                                                  : 0;
    if (text == 0 || s_journeyTold || over == nullptr || msgdlg_isOpen()) return;
    GuiWindow *box = msgdlg_show(MSGDLG_INFO, 0, GET_STRING(text), nullptr, GET_STRING(IDS_MAP_OK));
    if (box == nullptr) return;
    guiex_doModal(over, box);
    s_journeyTold = 1; // once per reload
    s_journeyBox = text == IDS_MAP_ROUTE_WAITS_FOR_MAPS ? box : nullptr;
}

int map_isSavedRouteBox(GuiWindow *window) { return window != nullptr && window == s_journeyBox; }

static void maprouteReset()
{
    s_journeyFate = JOURNEY_NONE;
    s_journeyBox = nullptr;
    s_journeyTold = 0;
    forgetHeldStart();
    s_simulateWhenPlanned = 0;
    for (TripRecord &r : s_journey) multiroute_clearRecord(&r);
    s_stats = RouteCalcStats{};
    s_skipping = 0;
}
FW_RESET(maprouteReset, FWRESET_APPS);

// The map screen: the four map modes (browse, navigation, big turn, five turns), the shared
// event handling every mode window calls, the destinations handed in by other screens, the
// route calculation in slices, the status bar, the information field and the zoom.
#pragma once

#include "apps/screens.h"
#include "engine/general/gerect.h"
#include "engine/graphics/grcomplex.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

struct GuiWindow;
struct GuiIcon;
struct GraphBitmap;

enum MapMode : uint8_t { MAPMODE_BROWSE = 0, MAPMODE_NAVIGATION = 1, MAPMODE_BIGTURN = 2, MAPMODE_FIVETURNS = 3 };
enum RouteState : uint8_t { ROUTE_NONE = 0, ROUTE_READY = 1, ROUTE_CALCULATING = 2, ROUTE_RECALCULATING = 3 };

// Timers of the map screen.
enum {
    MAP_TIMER_STATUS = 1006,
    MAP_TIMER_FLASH = 1007,
    MAP_TIMER_WAIT_POSITION = 1008,
    MAP_TIMER_SLICE = 1009,
    MAP_TIMER_SAVE = 1010,
    MAP_TIMER_DESCRIBE = 1012,
    MAP_TIMER_AUTOZOOM = 1013,
    MAP_TIMER_GPS_WARNING = 1017,
    MAP_TIMER_COLD_START = 1018,
};

struct RouteCalcStats {
    int32_t calls, totalIterations, timeInSearch, startTime, endTime, minTime, maxTime, minIterations, maxIterations;
};

struct MapScreenState {
    uint8_t statusFlashing, rotateWithHeading, cursorShown;
    int8_t lastFixMode;
    uint8_t startPointMode, routeState, saveRemainingDue, bigTurnEnabled, fiveTurnsEnabled;
    uint8_t ferryWarningDue, tollWarningDue, unsealedWarningDue;
    uint8_t labelAbove, labelLeft, mapMode, viewDetached;
    uint8_t ferryWarned, tollWarned, unsealedWarned;
    int16_t lastSatLevel, progress;
    GuiWindow *currentMapModeWindow;
    uint32_t currentStatusBarIcon, currentGPSStatusIcon, currentGPSBarsIcon, currentBigToggleIcon,
        currentSmallToggleIcon, currentCarIcon, currentScaleIcon, currentCompassIcon, currentCalcBitmap;
    int32_t zoomIndex;
    WorldPoint centre;
    int32_t recalcDistance, recalcCount, routeId, pendingModalResult, stopCount, flashStep;
    int32_t cursorX, cursorY;
    uint32_t stopNoticeTime; // ms, when a reached stop was last said (0: never)
    WorldPoint savedCentre;
    char infoValue[12], infoUnit[6], statusText[128], lastStatusText[72];
    Rect mapsBounds;
};

struct MapScreenSettings {
    uint8_t followVehicle, autoZoomAllowed, roadNamesShown;
    int32_t infoType, lastRotation;
    int16_t smoothedHeading;
    int32_t reachedLeg, iterationsPerSlice;
};

MapScreenState *map_getState();
MapScreenSettings *map_getSettings();
void map_reset();

// Start-up and modes.
int map_init();
void map_applyDisplaySettings();
int map_changeMode(int forward);
void map_forceBrowseMode();
int map_isMapWindowOpen();
// Where the map screen's boxes open: the focus window, else the map window.
GuiWindow *map_focusOrMapWindow();
int map_isMapWindowId(int windowId);
int map_hasRoute();
int map_isCalculatingRoute();
int map_handleEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
void map_applyModeSettings();
void map_scheduleSettingsSave();
// Writes a scheduled save now (the unit is about to stop); 1 when one was due.
int map_flushSettingsSave();
// Starts a timer afresh (a running one set again would fire at once).
void map_restartTimer(GuiWindow *window, uint32_t ms, int32_t id,
                      int (*callback)(GuiWindow *, int32_t, int32_t, int32_t));
void map_registerLegCallback();
int map_getRouteId();
// The window procedure every mode window starts with.
int map_isLeavingRoute(int32_t distanceFromRoute, int32_t wrongWaySeconds);

// Destinations.
void map_setNewDestination(const DestinationRecord *destination);
const DestinationRecord *map_getNewDestination();
void map_setViewDestination(const DestinationRecord *destination);
const DestinationRecord *map_getViewDestination(); // the destination the map was asked to show
void map_setSelectedDestination(const DestinationRecord *destination);
void map_getSelectedDestination(DestinationRecord *out);
void map_startRouteTo(const DestinationRecord *destination);
int map_getNewDestinationPosition(int32_t *x, int32_t *y);
const DestinationRecord *map_getStartPoint();
void map_clearStartPoint();

// Cursor and view flags.
void map_getCursorScreenPos(int32_t *x, int32_t *y);
void map_setCursorScreenPos(int32_t x, int32_t y);
void map_setCursorShown(int flag);
int map_isCursorShown();
void map_setFollowVehicle(int flag);
void map_setAutoZoomAllowed(int flag);
void map_setRotateWithHeading(int flag);
void map_setRoadNamesShown(int flag);

// The icons of the current mode window that the shared code updates.
void map_setCurrentStatusBarIcon(uint32_t id);
void map_setCurrentGPSStatusIcon(uint32_t id);
void map_setCurrentGPSBarsIcon(uint32_t id);
void map_setCurrentBigToggleIcon(uint32_t id);
void map_setCurrentSmallToggleIcon(uint32_t id);
void map_setCurrentCarIcon(uint32_t id);
void map_setCurrentScaleIcon(uint32_t id);
void map_setCurrentCompassIcon(uint32_t id);
void map_setCurrentCalcBitmap(uint32_t id);
void map_setMapIcon(GuiWindow *window, uint32_t iconId);

// Route calculation.
int map_planJourney(GuiWindow *window, int result);
void map_startRouteCalculation(GuiWindow *window, int recalc);
void map_stepRouteCalculation(GuiWindow *window, int recalc);
void map_setRouteOptions();
void map_routeOptionBytes(uint8_t out[9], int32_t x, int32_t y); // the nine option bytes for a position
int map_retuneSlice(int32_t iterations, int32_t elapsedMs);
const RouteCalcStats *map_getRouteCalcStats();
int map_cancelRoute(int flag);
void map_passWaypoint(int leg);
int map_skipWaypoint();
// The simulation key: a ready route's simulated drive switched on, or any simulation off. Without a
// route nothing changes; while one is calculated, its drive starts (or no longer) once it is ready.
void map_toggleSimulation();
// A stop the simulated car has driven past while guidance saw it beside the route is reached all
// the same (said and passed as guidance does): a simulated drive always arrives.
void map_reachSimulatedStop();
// The instruction every screen shows for instruction n ahead (-1: none): a stop already reached
// lies behind, though the car is still on its road, and an unannounced roundabout exit with the
// arrival right behind it is shown as that arrival.
int map_getShownInstr(int n);
// The shown instruction for the next one ahead of the car.
int map_getNextInstr();
void map_resetReachedWaypoint();
int map_readSavedRoute(DestinationRecord *destination, int32_t *time, int32_t *distance);
int map_hasSavedRoute();
void map_resumeSavedRoute();
// What a map reload left of the saved journey: none, on the loaded maps (planned again), held
// while no maps are loaded (the card is out), or dropped because the maps changed.
enum SavedJourneyFate { JOURNEY_NONE, JOURNEY_ON_MAPS, JOURNEY_HELD, JOURNEY_DROPPED };
// Called once the reloaded maps are in: settles the journey and tells the driver when it stopped.
void map_settleSavedRoute();
// The route stopped for a reload (the saved journey kept) and planned again once its maps are in.
void map_stopRouteForReload();
void map_resumeRouteAfterReload();
int map_getSavedRouteFate();
// The box that says why the journey stopped after a reload (held or dropped), over the window.
void map_tellSavedRouteFate(GuiWindow *over);
int map_isSavedRouteBox(GuiWindow *window); // the box of a held journey, still open
void map_formatRouteError(int status, int leg, char *text, int size);
void map_findFailedLeg(int *status, int *leg);
void map_checkRouteWarnings(GuiWindow *window);

// Status bar, information field, picture, zoom.
void map_showStatusText(const char *text, int timed, int flashing);
// 1 while the lock follows a fix, the receiver's or the simulated drive's: one kept through a lost
// signal is where the car was, not where it is.
int map_isLockCurrent();
// 1 while a lock is kept through a lost signal: no figure is to be taken from it.
int map_isLockFrozen();
// The road the car is locked on as the status bar shows it (house number and name); 0 when the
// lock holds no road to show.
int map_formatRoadText(char *out, int size);
// The status bar with no road to show: "WAITING FOR GPS" without a fix, "GO TO NEAREST ROAD" with
// one, and nothing with no road maps loaded (the card out), as for a road without a name: there is
// no road to go to.
void map_formatNoRoadText(char *out, int size);
// A stop of the trip reached on the way, said as a flashing message that POI alerts leave alone.
void map_showStopReached();
int map_isStopNoticeShown();
void map_showProgress(GuiWindow *window, const char *text, int progress);
int map_updateInfoField();
int map_getInfoType();
void map_setInfoType(int type);
void map_cycleInfoType(int forward);
void map_showInfoTypeName();
int map_getSignalLevel();
void map_refreshMap();
void map_updateCarIcon(int32_t x, int32_t y, int heading);
// The 3D view's horizon: the clouds picture of the catalogue.
void map_setHorizonPicture();
// Turns the compass icon's needle with the map rotation when it changed since last shown.
void map_updateCompass();
void map_updateScaleBar();
void map_drawMapBitmap(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
void map_setZoomIndex(int index);
// The lat/long grid of the current zoom level, or none with Display/MapGrid off.
void map_applyGridSpacing();
// One level in (1) or out (-1); in 3D the key stops at the level of the farthest camera.
void map_zoomBy(int delta);
void map_setZoomToScale(uint32_t scale);
int map_getZoomIndex();
void map_playSound(int n);
// A POI of the driver's own sets that is near enough to warn of (apps/activepoi.h).
struct PoiAlert;
void map_showPoiAlerts(GuiWindow *window, const char *soundFolder, PoiAlert *alerts, int count);
void map_repaint(GuiWindow *window, int refresh);

// Windows over the map: route summary, instruction list, pop-up, location menu (items 101-107,
// enabled[i] for item i).
// The route summary; without a saved route it ends at once (GUI_IDOK) and gives NULL.
GuiWindow *routesum_createWindow();
GuiWindow *routesum_openFromMenu();
GuiWindow *instlist_createWindow();
GuiWindow *mappop_createWindow();
// The pop-up made modal over a map window with the focus on no control; NULL when one is open.
GuiWindow *mappop_openOver(GuiWindow *parent);
GuiWindow *mapmenu_open(const char *title, const uint8_t enabled[7]);
// The part of a route done, 0..100, from the metres left of the whole (64-bit: any length).
int map_percentComplete(int32_t remaining, int32_t total);

// Warnings: speed (in the status bar), GPS lock lost, driver, hourglass.
struct SpeedWarning {
    int32_t warningIndex; // -1 off, else the limit in use
    int32_t limits[3];
    int32_t incThreshold, decThreshold, popup, interval, sound;
    int32_t warnedSpeed;
    uint32_t warnedTime;
};
void mapspeedometer_loadSettings();
void mapspeedometer_reloadSettings();
int mapspeedometer_applySettings();
SpeedWarning *mapspeedometer_getState();
// One speed (km/h or mph) at a time (ms): 1 when it gives a warning.
int mapspeedometer_step(int32_t speed, uint32_t now);
void mapspeedometer_checkSpeed(GuiWindow *window, int warning);
// 1 while the speed warning's status-bar message is up (its five seconds since the warning).
int mapspeedometer_isMessageShown();
void gpsCheckLock(GuiWindow *window);
int gpsTimer_HandleEvent(GuiWindow *window, int32_t message, int32_t timerId, int32_t param);
void gpsTimer_startColdStart();
GuiWindow *gpswarning_createWindow();
int driverwin_shouldShow();
GuiWindow *driverwin_createWindow();
// The status bar tapped: the driver warning when it applies, else the main menu.
void map_statusBarTapped(GuiWindow *window);
// A tap on one of the shared icons of a mode window: 1 handled (GPS icons, status bar),
// 2 when the information type is to step back, 0 not one of them.
// A touched control of the bars takes the focus; keys belong to the map again afterwards
// (0: a window without map icon, where no control holds the focus).
void map_focusMapIcon(GuiWindow *window, int mapIconId);
int map_handleSharedIconTap(GuiWindow *window, uint32_t iconId);
GuiWindow *hourglass_createWindow();

// Mode windows.
GuiWindow *mapbrowser_createWindow();
GuiWindow *mapnavigation_createWindow();
GuiWindow *mapbigturn_createWindow();
GuiWindow *map5turns_createWindow();
void mapnavigation_updateTopBar(GuiWindow *window);
// Each turn mode's own fields (the navigation's top bar, the big turn, the turn rows) brought to
// the fix by the map screen's update, with the bars: the mode windows miss the update's broadcast
// while a window such as the volume or the pop-up is modal over them.
void mapnavigation_followFix(GuiWindow *window, int force);
void mapbigturn_followFix(GuiWindow *window, int force);
void map5turns_followFix(GuiWindow *window, int force);
// 0 while the top bar is hidden, else its lines: 2 when the turn text fits no single line.
int mapnavigation_getTopBarLines();
int map_getTurnIconIndex(int n);
// The turn text of instruction n in capitals, road names as the driver reads them.
void map_buildTurnText(char *out, int size, int n);
// A turn list row: image or junction picture (in the slot), text in capitals, distance and
// unit; 0 when there is no such row.
int map_fillTurnRow(GuiWindow *window, int n, int iconId, int textId, int distanceId, int unitId, int alongRoute,
                    int imageBase, int slot);
// The instruction of the turn list row after instruction n's (n = -1: the first row's): the lists
// leave out an exit whose arrival stands in for it.
int map_getNextListedInstr(int n);
// Junction pictures, one slot per turn icon on screen: 50 x 40, the big turn's 143 x 113.
enum {
    MAP_JUNCTION_NAVIGATION = 0,
    MAP_JUNCTION_FIVETURNS = 1, // four rows
    MAP_JUNCTION_LIST = 5,      // four rows
    MAP_JUNCTION_BIG = 9,
    MAP_JUNCTION_SLOTS = 10,
    MAP_JUNCTION_ROW_SLOTS = 9,
};
// A junction as the picture shows it: arms at angles from the approach (256 per turn,
// clockwise), the exit arm, a roundabout, and the next junction when close (arms[1] > 0).
struct JunctionShape {
    int arms[2];
    int exitArm[2];
    uint8_t angle[2][32];
    uint8_t roundabout;
    int8_t trafficSide; // -1 left-hand traffic
};
// The junction picture's pixels, palette indices below 64 so that a pass drawing in RGB565
// with the index as its green component gives them back. The pieces' texels give them by
// their palette green: road 0x2A, route 0x2F, island 0x20, as the artwork draws them.
enum {
    MAP_JUNCTION_ISLAND = 0x22,
    MAP_JUNCTION_ROAD = 0x2A,
    MAP_JUNCTION_ROUTE = 0x2E,
    MAP_JUNCTION_FRAME = 0x3F,
};
// The pieces a junction picture is drawn from, each 8-bit, colour-keyed, turned about its
// middle: an arm pointing down (the way in when unturned), the exit arm with the route and
// its arrow, an arm carrying the route without arrow (the way in), the centre of an ordinary
// junction, a roundabout's ring with its island.
enum {
    MAP_JUNCTION_ARM,
    MAP_JUNCTION_EXIT,
    MAP_JUNCTION_APPROACH,
    MAP_JUNCTION_CENTRE,
    MAP_JUNCTION_RING,
    MAP_JUNCTION_PIECES,
};
// The exit arrow round a roundabout's ring (centre in picture coordinates, y upward): the way
// from the entry at the bottom to the exit in the driving direction as arc pieces of at most
// an eighth of the ring, each a ring of six vertices closed by repeating the first, half wide
// on either side of the radius.
enum { MAP_ARROW_PIECES = 8 };
struct RoundaboutArrow {
    PolyVertex vertices[MAP_ARROW_PIECES * 7];
    int16_t ringStarts[MAP_ARROW_PIECES];
    int count, rings;
};
void map_buildRoundaboutArrow(const JunctionShape *shape, double cx, double cy, double radius, double half,
                              RoundaboutArrow *out);
// Replaces a piece of the row-sized (big 0) or big-turn set (1); NULL goes back to the
// catalogue's bitmap.
void map_setJunctionPiece(int big, int which, const GraphBitmap *bitmap);
// Two RGB565 passes into one 8-bit picture: per pixel the larger green component (8-bit
// scale) divided by 4; 0 stays 0, transparent.
void map_combineJunctionPasses(const uint16_t *first, const uint16_t *second, uint8_t *out, int count);
// Draws a junction into an 8-bit picture (0 transparent) of width x height, at most the big
// turn's 143 x 113 of it.
void map_drawJunction(const JunctionShape *shape, uint8_t *pixels, int width, int height);
// Draws instruction n's junction into the slot; 0 when it has no junction to show.
int map_drawJunctionPicture(int slot, int n);
const GraphBitmap *map_getJunctionPicture(int slot);
// The turn icon shows image `image` of its set, or for ordinary turns the junction picture.
void map_setTurnIcon(GuiWindow *window, GuiIcon *icon, int n, int image, int slot);
int mapbrowser_isAutomatic();

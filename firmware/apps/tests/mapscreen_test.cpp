// The map screen on a small generated card: opening it, switching modes, the question before a
// new route replaces the saved one, and the route kept where the screen must not drop it.
#include "mapscreenfixture.h"

#include "apps/map.h"
#include "apps/settingspages.h"
#include "apps/activepoi.h"
#include "apps/mapformat.h"
#include "apps/multiroutefile.h"
#include "apps/poidetail.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "apps/preferences.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gdlist.h"
#include "engine/guidance/gpparse.h"
#include "engine/routing/rtapi.h"
#include "engine/display/display.h"
#include "engine/display/di3dcalls.h"
#include "engine/display/di3dengi.h"
#include "engine/display/dicaricon.h"
#include "engine/display/dilatlong.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/dipoly.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class MapScreen : public MapScreenFixture {};

TEST_F(MapScreen, ModesFollowTheRouteAndTheTurnScreenSettings)
{
    struct Case {
        const char *what;
        uint8_t routeState, bigTurn, fiveTurns;
        uint8_t from;
        int forward, to;
    } cases[] = {
        {"no route: navigation to browse", ROUTE_NONE, 1, 1, MAPMODE_NAVIGATION, 1, MAPMODE_BROWSE},
        {"no route: browse back to navigation", ROUTE_NONE, 1, 1, MAPMODE_BROWSE, 0, MAPMODE_NAVIGATION},
        {"route: navigation to big turn", ROUTE_READY, 1, 1, MAPMODE_NAVIGATION, 1, MAPMODE_BIGTURN},
        {"big turn off: navigation to five turns", ROUTE_READY, 0, 1, MAPMODE_NAVIGATION, 1, MAPMODE_FIVETURNS},
        {"big turn off: browse back to five turns", ROUTE_READY, 0, 1, MAPMODE_BROWSE, 0, MAPMODE_FIVETURNS},
        {"both off: navigation to browse", ROUTE_READY, 0, 0, MAPMODE_NAVIGATION, 1, MAPMODE_BROWSE},
        {"calculating: navigation to browse", ROUTE_CALCULATING, 1, 1, MAPMODE_NAVIGATION, 1, MAPMODE_BROWSE},
        {"five turns forward to browse", ROUTE_READY, 1, 1, MAPMODE_FIVETURNS, 1, MAPMODE_BROWSE},
    };
    static const int kWindows[4] = {IDW_MAPBROWSER, IDW_MAPNAVIGATION, IDW_MAPBIGTURN, IDW_MAP5TURNS};
    for (const Case &c : cases) {
        MapScreenState *s = map_getState();
        s->routeState = ROUTE_NONE;
        if (s->mapMode != c.from) {
            s->mapMode = static_cast<uint8_t>(c.from == 0 ? 3 : c.from - 1);
            s->routeState = ROUTE_READY;
            s->bigTurnEnabled = s->fiveTurnsEnabled = 0;
            if (c.from >= 2) (c.from == 2 ? s->bigTurnEnabled : s->fiveTurnsEnabled) = 1;
            map_changeMode(1);
            runFor(20);
        }
        ASSERT_EQ(s->mapMode, c.from) << c.what;
        s->routeState = c.routeState;
        s->bigTurnEnabled = c.bigTurn;
        s->fiveTurnsEnabled = c.fiveTurns;
        EXPECT_EQ(map_changeMode(c.forward), c.to) << c.what;
        runFor(20);
        EXPECT_EQ(resource_getWindowId(gui_focusWindow), kWindows[c.to]) << c.what;
        int open = 0;
        for (int id : kWindows) open += GET_WINDOW(id) != nullptr;
        EXPECT_EQ(open, 1) << c.what << ": one map window at a time";
        tap(KEY_CANCEL);
        EXPECT_EQ(resource_getWindowId(gui_focusWindow), kWindows[c.to]) << c.what << ": Cancel keeps the map";
    }
    map_getState()->routeState = ROUTE_NONE;
}

// "No" to the question forgets the plan: the OK of a later box must not cancel the route.
TEST_F(MapScreen, NoThenOkKeepsTheRoute)
{
    saveRoute();
    newDestination("Port");
    modal(0, 3);
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    EXPECT_STREQ(boxText(), "Do you wish to cancel\nthe current route?");
    answer(IDI_MESSAGE_BUTTON2); // No
    EXPECT_EQ(map_getState()->pendingModalResult, 0);
    modal(IDW_MESSAGE_WINDOW, GUI_IDBUTTON1); // a warning box's button
    EXPECT_EQ(map_hasSavedRoute(), 1);
    EXPECT_EQ(map_getNewDestination()->lines[0][0], 'P');
}

// A destination chosen while another box is open is asked about once that box has closed.
TEST_F(MapScreen, APlanDuringABoxIsAskedAfterIt)
{
    saveRoute();
    GuiWindow *box = msgdlg_show(MSGDLG_INFO, 0, "Something else", nullptr, "OK");
    ASSERT_NE(box, nullptr);
    guiex_doModal(map_getState()->currentMapModeWindow, box);
    newDestination("Port");
    modal(0, 3);
    EXPECT_EQ(map_hasSavedRoute(), 1) << "the route is not dropped";
    EXPECT_STREQ(boxText(), "Something else");
    answer(IDI_MESSAGE_BUTTON2);
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW) << "the question follows";
    EXPECT_STREQ(boxText(), "Do you wish to cancel\nthe current route?");
    answer(IDI_MESSAGE_BUTTON1); // Yes
    // The old route is cancelled and the new one planned; without maps it cannot be located.
    EXPECT_TRUE(logged("map_cancelRoute()"));
    EXPECT_TRUE(logged("No roads a added by path_add"));
}

TEST_F(MapScreen, SkippingAWaypointOfARouteFromAChosenStartKeepsIt)
{
    DestinationRecord start{};
    start.type = 0;
    std::snprintf(start.lines[0], sizeof start.lines[0], "Start");
    map_startRouteTo(&start);
    saveRoute();
    EXPECT_EQ(map_skipWaypoint(), 0);
    EXPECT_EQ(map_getState()->startPointMode, 1);
    EXPECT_EQ(map_hasSavedRoute(), 1);
}

TEST_F(MapScreen, BrowseCursorAndPanKeys)
{
    MapScreenState *s = map_getState();
    tap(KEY_ENTER);
    EXPECT_EQ(s->cursorShown, 1);
    EXPECT_STREQ(GET_STRING(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL), "SELECT");
    int32_t x0 = s->cursorX, y0 = s->cursorY;
    tap('6');
    EXPECT_EQ(s->cursorX, x0 + 10);
    tap('2');
    EXPECT_EQ(s->cursorY, y0 - 9);
    // At the top edge '8' pans the view instead of moving the cursor.
    s->cursorY = -10;
    int32_t cx, cy, px, py;
    display_getCentre(&cx, &cy);
    tap('8');
    display_getCentre(&px, &py);
    EXPECT_EQ(s->cursorY, -10);
    EXPECT_NE(py, cy) << "the view panned";
    tap(KEY_CANCEL);
    EXPECT_EQ(s->cursorShown, 0);
    // Without the cursor a digit makes the view manual.
    tap('4');
    EXPECT_EQ(mapbrowser_isAutomatic(), 0);
    EXPECT_STREQ(GET_STRING(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL), "MANUAL");
    int zoom = s->zoomIndex;
    tap('-');
    EXPECT_EQ(s->zoomIndex, zoom + 1);
    tap('+');
    tap('+');
    EXPECT_EQ(s->zoomIndex, zoom - 1);
}

// In 3D the levels past the farthest camera draw one picture: the zoom key stops at that level,
// also when the index came from the 2D map beyond it, and zooms in from the level shown; the 2D
// map goes on past it.
TEST_F(MapScreen, ZoomKeyStopsAtTheFarthest3DCamera)
{
    MapScreenState *s = map_getState();
    const int farthest = map_zoomLevelIn3D(map_getZoomLevelCount() - 1);
    ASSERT_GT(farthest, 2);
    ASSERT_LT(farthest, 14);
    struct Step {
        bool in3D;
        int from, delta, index;
    } steps[] = {
        {true, farthest - 1, -1, farthest}, {true, farthest, -1, farthest}, {true, farthest, 1, farthest - 1},
        {true, 14, -1, 14},                 {true, 14, 1, farthest - 1},    {false, farthest, -1, farthest + 1},
        {false, 14, 1, 13},
    };
    for (const Step &c : steps) {
        di3Dengi_set3DMode(c.in3D ? 1 : 0);
        map_setZoomIndex(c.from);
        map_zoomBy(c.delta);
        EXPECT_EQ(s->zoomIndex, c.index) << c.in3D << " from " << c.from << " by " << c.delta;
        if (c.in3D) {
            EXPECT_EQ(di3Dengi_getCameraDistance(), map_getZoomCameraDistance(map_zoomLevelIn3D(c.index)));
        }
    }
    di3Dengi_set3DMode(0);
}

// Touches on the browse map, at pixels from the top left: a tap shows the cursor there, a tap
// on it chooses, a tap away ends it; dragging the cursor moves it, dragging the map pans it
// and the picture comes back to its place; a hold chooses at once.
TEST_F(MapScreen, BrowseMapTouches)
{
    MapScreenState *s = map_getState();
    auto touch = [&](int kind, int x, int y, int after = 20) {
        host_touch(kind, x, y, host_elapsedMs() + 1);
        runFor(after);
    };
    auto tapAt = [&](int x, int y) {
        touch(TS_TOUCH_DOWN, x, y, 50);
        touch(TS_TOUCH_UP, x, y, 50);
    };
    const char *status = GET_STRING(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL);
    GuiIcon *mapIcon = GET_ICON(IDI_MAPBROWSER_MAPICON);
    const Rect home = mapIcon->rect;

    tapAt(100, 50);
    ASSERT_EQ(s->cursorShown, 1);
    EXPECT_EQ(s->cursorX, 100);
    EXPECT_EQ(s->cursorY, -50);
    tapAt(200, 150); // away from the cursor
    EXPECT_EQ(s->cursorShown, 0);
    EXPECT_EQ(modalId(), 0);
    tapAt(100, 50);
    tapAt(103, 52); // on the cursor
    EXPECT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    tap(KEY_CANCEL);
    ASSERT_EQ(modalId(), 0);

    // The cursor dragged from near it to where the finger leaves.
    touch(TS_TOUCH_DOWN, 102, 48);
    touch(TS_TOUCH_MOVE, 120, 60);
    touch(TS_TOUCH_MOVE, 150, 120);
    touch(TS_TOUCH_UP, 150, 120);
    EXPECT_EQ(s->cursorShown, 1);
    EXPECT_EQ(s->cursorX, 150);
    EXPECT_EQ(s->cursorY, -120);
    EXPECT_EQ(modalId(), 0);
    tap(KEY_CANCEL);
    ASSERT_EQ(s->cursorShown, 0);

    // The map dragged sideways: the picture follows, then the view pans east to west.
    int32_t cx, cy, px, py;
    display_getCentre(&cx, &cy);
    touch(TS_TOUCH_DOWN, 100, 100);
    touch(TS_TOUCH_MOVE, 130, 100);
    EXPECT_EQ(mapIcon->rect.left, home.left + 30) << "the picture moved with the finger";
    EXPECT_EQ(mapbrowser_isAutomatic(), 0);
    EXPECT_STREQ(status, "MANUAL");
    touch(TS_TOUCH_MOVE, 160, 100);
    touch(TS_TOUCH_UP, 160, 100);
    display_getCentre(&px, &py);
    EXPECT_EQ(mapIcon->rect.left, home.left);
    EXPECT_EQ(mapIcon->rect.bottom, home.bottom);
    EXPECT_LT(px, cx) << "dragged to the right the view looks further west";
    EXPECT_EQ(py, cy);
    EXPECT_EQ(s->cursorShown, 0) << "a drag is no tap";

    // A hold shows the cursor and opens the menu; its release does nothing more.
    touch(TS_TOUCH_DOWN, 60, 80);
    touch(TS_TOUCH_HOLD, 60, 80);
    EXPECT_EQ(s->cursorShown, 1);
    EXPECT_EQ(s->cursorX, 60);
    EXPECT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    touch(TS_TOUCH_UP, 60, 80);
    EXPECT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    EXPECT_EQ(s->cursorShown, 1);
}

// Without a road under the cursor only the avoid-area items and "Nearest POI" are offered; an
// area added there is saved when Enter ends its drawing.
class MapScreenWithoutMaps : public MapScreen {
  protected:
    bool withMaps() const override { return false; }
};

TEST_F(MapScreenWithoutMaps, LocationMenuWithoutARoadAndAnAvoidArea)
{
    tap(KEY_ENTER); // the cursor
    tap(KEY_ENTER); // the menu, on the key's release
    ASSERT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_MAPMENU_TITLE), "(No Road Selected)");
    struct Item {
        int id, disabled;
    } items[] = {{IDI_MAPMENU_1, 1}, {IDI_MAPMENU_2, 1}, {IDI_MAPMENU_3, 1}, {IDI_MAPMENU_4, 1},
                 {IDI_MAPMENU_5, 0}, {IDI_MAPMENU_6, 1}, {IDI_MAPMENU_7, 0}};
    for (const Item &i : items) EXPECT_EQ(GET_ICON(i.id)->disabled, i.disabled) << i.id;
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_MAPMENU_5)) << "the first item that can be chosen";
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAPMENU_5, 0);
    runFor(50);
    EXPECT_EQ(modalId(), 0);
    tap(KEY_ENTER); // ends the drawing
    EXPECT_EQ(map_getState()->cursorShown, 0);
    std::string saved = readFile('a', "geoban.dat");
    ASSERT_EQ(saved.size(), 128u);
    EXPECT_EQ(saved[108], 2) << "ban type 2";
    // The menu closes by itself after 10 s without a key.
    tap(KEY_ENTER);
    tap(KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    EXPECT_EQ(GET_ICON(IDI_MAPMENU_6)->disabled, 0) << "the cursor lies in the area";
    runFor(9000);
    EXPECT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    runFor(1500);
    EXPECT_EQ(modalId(), 0);
}

TEST_F(MapScreen, PopUpWithoutARouteClosesAfterASecondAndAHalf)
{
    map_changeMode(0); // browse back to navigation
    runFor(20);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    tap(KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_MAP_POPUP);
    EXPECT_STREQ(GET_STRING(IDI_MAP_POPUP_LABELDESTONE), "No Route Active");
    EXPECT_STREQ(GET_STRING(IDI_MAP_POPUP_LABELTTG), "");
    runFor(1100);
    EXPECT_EQ(modalId(), IDW_MAP_POPUP);
    runFor(400);
    EXPECT_EQ(modalId(), 0);
    // Any key closes it at once, and the key does nothing else.
    tap(KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_MAP_POPUP);
    tap(KEY_OPTIONS);
    EXPECT_EQ(modalId(), 0);
    EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
}

std::string rmc(bool valid, const char *knots = "0.0") { return mapRmc(valid, knots); }

// The measurement page's current time is the map's clock text: the zone in hundredths of an
// hour, no leading zero, "am"/"pm" from the string file.
TEST_F(MapScreen, CurrentTimeOfTheMeasurementPage)
{
    host_gpsFeed(rmc(true), host_elapsedMs() + 1); // 10:00:00 UTC
    runFor(1000);
    struct Case {
        int zone, twelveHour;
        const char *text;
    } cases[] = {{0, 0, "10:00"}, {-500, 0, "5:00"}, {550, 0, "15:30"}, {550, 1, "3:30 pm"}, {-1200, 1, "10:00 pm"}};
    for (const Case &c : cases) {
        prefs_setInt(66, c.zone);
        prefs_setBool(68, c.twelveHour);
        char text[32];
        settings_formatCurrentTime(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.zone;
    }
}

// A lost fix opens the GPS warning at once with LockLostWarning on; with it off and the speed
// warning on, after LostLockWarningDelay unless the fix comes back first.
TEST_F(MapScreen, LostFixWarningsFollowTheSettings)
{
    struct Case {
        const char *what;
        int lockLostWarning, speedWarning;
        int openAt; // ms after the fix was lost; -1 never
    } cases[] = {
        {"lock-lost warning on", 1, -1, 0},
        {"speed warning only", 0, 0, 5000},
        {"neither", 0, -1, -1},
    };
    for (const Case &c : cases) {
        SetUp();
        prefs_setBool(72, c.lockLostWarning);
        prefs_setInt(MAPPREF_SPEEDO_WARNING, c.speedWarning);
        mapspeedometer_reloadSettings(); // as the settings screens do
        host_gpsFeed(rmc(true), host_elapsedMs() + 1);
        runFor(1000);
        host_gpsFeed(rmc(false), host_elapsedMs() + 1);
        runFor(300);
        bool now = GET_WINDOW(IDW_GPSWARNING) != nullptr;
        runFor(5000);
        bool later = GET_WINDOW(IDW_GPSWARNING) != nullptr;
        EXPECT_EQ(now, c.openAt == 0) << c.what;
        EXPECT_EQ(later, c.openAt >= 0) << c.what;
        if (later) {
            const char *text = c.speedWarning >= 0 ? "GPS signal has been lost. Speed limit warning is inoperable."
                                                   : "GPS signal has been lost.";
            EXPECT_STREQ(GET_STRING(IDI_GPSWARNING_MULTILINE), text) << c.what;
        }
        TearDown();
    }
}

// The camera's tilt follows '2' and '8' in navigation, within 0..65 degrees, and the tilt the
// camera took is the one kept.
TEST_F(MapScreen, NavigationTiltKeys)
{
    map_changeMode(0); // browse back to navigation
    runFor(20);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    ASSERT_TRUE(di3Dengi_is3DMode());
    EXPECT_EQ(std::lround(di3Dengi_getTiltAngle()), prefs_getInt(MAPPREF_NAV_3D_ANGLE)) << "from the settings";
    struct Case {
        int from, key, to;
    } cases[] = {{30, '2', 35}, {30, '8', 25}, {63, '2', 65}, {65, '2', 65}, {3, '8', 0}};
    for (const Case &c : cases) {
        di3Dengi_setTiltAngle(c.from);
        tap(c.key);
        EXPECT_EQ(std::lround(di3Dengi_getTiltAngle()), c.to) << c.from << " " << char(c.key);
        EXPECT_EQ(prefs_getInt(MAPPREF_NAV_3D_ANGLE), c.to) << c.from << " " << char(c.key);
    }
}

// A tilt changed in navigation is written 5 s later, or at once when the unit is switched off
// before that; nothing is written twice.
TEST_F(MapScreen, ScheduledSettingsSaveIsFlushedBeforeSwitchOff)
{
    map_changeMode(0); // browse back to navigation
    runFor(20);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    di3Dengi_setTiltAngle(30);
    tap('2');
    ASSERT_EQ(prefs_getInt(MAPPREF_NAV_3D_ANGLE), 35);
    EXPECT_EQ(readFile('a', "config.ini").find("Nav3DAngle=35"), std::string::npos) << "written before its time";
    EXPECT_EQ(map_flushSettingsSave(), 1);
    EXPECT_NE(readFile('a', "config.ini").find("Nav3DAngle=35"), std::string::npos);
    EXPECT_EQ(map_flushSettingsSave(), 0) << "the save ran once";

    tap('2');
    runFor(5100);
    EXPECT_NE(readFile('a', "config.ini").find("Nav3DAngle=40"), std::string::npos) << "the delayed save";
    EXPECT_EQ(map_flushSettingsSave(), 0) << "nothing left to write";
}

// The car stands where the vehicle is on the map picture, also on the big turn's small map,
// which does not start at the screen's top left.
TEST_F(MapScreen, CarIconOnTheMapPicture)
{
    struct Case {
        const char *what;
        uint8_t from; // the mode before the one wanted (the browse map is open at first)
        uint8_t bigTurn;
        int window, map, car;
    } cases[] = {
        {"big turn", MAPMODE_NAVIGATION, 1, IDW_MAPBIGTURN, IDI_MAPBIGTURN_TURN_MAP, IDI_MAPBIGTURN_CARICON},
        {"browse", MAPMODE_FIVETURNS, 0, IDW_MAPBROWSER, IDI_MAPBROWSER_MAPICON, IDI_MAPBROWSER_MAPICON_CARICON},
    };
    for (const Case &c : cases) {
        MapScreenState *s = map_getState();
        s->mapMode = c.from;
        s->routeState = ROUTE_READY;
        s->bigTurnEnabled = c.bigTurn;
        map_changeMode(1);
        runFor(20);
        ASSERT_EQ(resource_getWindowId(gui_focusWindow), c.window) << c.what;
        // The vehicle at the centre of the view, 20 pixels right and 10 down of it.
        int32_t x, y;
        uint32_t w, h;
        display_getViewSize(&w, &h);
        display_screenToWorld(&x, &y, static_cast<int32_t>(w / 2) + 20, -static_cast<int32_t>(h / 2) - 10);
        map_updateCarIcon(x, y, 0);
        const Rect &car = GET_ICON(c.car)->rect, &map = GET_ICON(c.map)->rect;
        EXPECT_TRUE(GET_ICON(c.car)->visible) << c.what;
        EXPECT_NEAR((car.left + car.right) / 2, (map.left + map.right) / 2 + 20, 2) << c.what;
        EXPECT_NEAR((car.top + car.bottom) / 2, (map.top + map.bottom) / 2 - 10, 2) << c.what;
    }
    map_getState()->routeState = ROUTE_NONE;
}

// Taps on the bottom bar: the GPS icons open the satellites, the status bar the driver warning
// while moving (else the main menu), the information field steps its type back. The main menu
// also comes back after a map reload.
TEST_F(MapScreen, BottomBarTapsAndTheMainMenu)
{
    struct Case {
        const char *what;
        int icon;
        const char *knots; // nullptr: no fix
        int driverWarning;
        int opens;
    } cases[] = {
        {"GPS icon", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED, nullptr, 1, IDW_SATELLITEWIN},
        {"GPS bars", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0, nullptr, 1, IDW_SATELLITEWIN},
        {"status bar, no fix", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL, nullptr, 1, IDW_MAINMENU_},
        {"status bar at 2.6 m/s", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL, "5.0", 1, IDW_MAINMENU_},
        {"status bar at 5.1 m/s", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL, "10.0", 1, IDW_MESSAGE_WINDOW},
        {"status bar moving, warning off", IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL, "10.0", 0, IDW_MAINMENU_},
    };
    for (const Case &c : cases) {
        SetUp();
        prefs_setBool(78, c.driverWarning);
        if (c.knots != nullptr) {
            host_gpsFeed(rmc(true, c.knots), host_elapsedMs() + 1);
            runFor(1200);
        }
        guiex_postEvent(gui_focusWindow, WM_GUI_NOTIFY, c.icon, 0);
        runFor(50);
        EXPECT_EQ(modalId(), c.opens) << c.what;
        if (c.opens == IDW_MESSAGE_WINDOW) {
            EXPECT_NE(GET_WINDOW(IDW_DRIVERWIN), nullptr) << c.what;
            EXPECT_STREQ(boxText(), "Operating this unit while\ndriving is dangerous.\nAre you a passenger?");
            answer(IDI_MESSAGE_BUTTON1); // "Yes": the menu the tap asked for
            EXPECT_EQ(GET_WINDOW(IDW_DRIVERWIN), nullptr) << c.what;
            EXPECT_EQ(modalId(), IDW_MAINMENU_) << c.what;
        }
        TearDown();
    }
    // Back from a map reload the main menu opens again.
    SetUp();
    modal(IDW_MAPRELOAD, 1);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    TearDown();
    SetUp();
    map_setInfoType(3);
    guiex_postEvent(gui_focusWindow, WM_GUI_NOTIFY, IDI_MAPBROWSER_MAPICON_BOTTOMBAR_TOGGLEBIG, 0);
    runFor(20);
    EXPECT_EQ(map_getInfoType(), 2);
    EXPECT_EQ(prefs_getInt(MAPPREF_BROWSE_TOGGLE), 2);
}

// Menu on a map window and Enter on the browse map ask the driver first while the unit moves;
// "Yes" lets the key through, "No" swallows it, standing still asks nothing.
TEST_F(MapScreen, KeysWhileMovingAskTheDriverFirst)
{
    struct Case {
        const char *what;
        int key;
        const char *knots;
        int answerButton; // 0: no question expected
        int opens;        // the modal window after the answer
        int cursor;       // the browse cursor afterwards
    } cases[] = {
        {"menu at 5.1 m/s, yes", KEY_MENU, "10.0", IDI_MESSAGE_BUTTON1, IDW_MAINMENU_, 0},
        {"menu at 5.1 m/s, no", KEY_MENU, "10.0", IDI_MESSAGE_BUTTON2, 0, 0},
        {"menu at 2.6 m/s", KEY_MENU, "5.0", 0, IDW_MAINMENU_, 0},
        {"enter at 5.1 m/s, yes", KEY_ENTER, "10.0", IDI_MESSAGE_BUTTON1, 0, 1},
        {"enter at 5.1 m/s, no", KEY_ENTER, "10.0", IDI_MESSAGE_BUTTON2, 0, 0},
        {"enter at 2.6 m/s", KEY_ENTER, "5.0", 0, 0, 1},
    };
    for (const Case &c : cases) {
        SetUp();
        host_gpsFeed(rmc(true, c.knots), host_elapsedMs() + 1);
        runFor(1200);
        ASSERT_EQ(modalId(), 0) << c.what;
        tap(c.key);
        if (c.answerButton != 0) {
            ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW) << c.what;
            EXPECT_NE(GET_WINDOW(IDW_DRIVERWIN), nullptr) << c.what;
            answer(c.answerButton);
            runFor(100);
            EXPECT_EQ(GET_WINDOW(IDW_DRIVERWIN), nullptr) << c.what;
        }
        EXPECT_EQ(modalId(), c.opens) << c.what;
        EXPECT_EQ(map_getState()->cursorShown, c.cursor) << c.what;
        TearDown();
    }
    // With the cursor shown, Enter let through after the question opens the location menu.
    SetUp();
    tap(KEY_ENTER);
    ASSERT_EQ(map_getState()->cursorShown, 1);
    host_gpsFeed(rmc(true, "10.0"), host_elapsedMs() + 1);
    runFor(1200);
    tap(KEY_ENTER);
    answer(IDI_MESSAGE_BUTTON1);
    runFor(100);
    EXPECT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    // The menu of the navigation map asks too.
    TearDown();
    SetUp();
    map_changeMode(0);
    runFor(20);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    host_gpsFeed(rmc(true, "10.0"), host_elapsedMs() + 1);
    runFor(1200);
    tap(KEY_MENU);
    EXPECT_NE(GET_WINDOW(IDW_DRIVERWIN), nullptr);
}

// "Show Details" of a POI opens the POI's own details and "Nearest POI" the list around the
// cursor; both come back to the browse map.
TEST_F(MapScreen, PoiDetailsAndNearestPoiFromTheLocationMenu)
{
    PoiSearchContext context{};
    context.noArea = 1;
    enpigeo_setSearchContext(&context);
    PoiResult results[4];
    NamedLocation poi{};
    ASSERT_GT(enpigeo_searchPois(results, 4, ""), 0);
    ASSERT_TRUE(enpigeo_getPoiLocation(&poi, &results[0]));
    char name[72];
    la_decodeText(name, poi.name);
    auto openMenu = [&] {
        display_setCentre(poi.x, poi.y);
        map_setZoomIndex(0);
        runFor(20);
        tap(KEY_ENTER); // the cursor on the POI
        tap(KEY_ENTER); // the menu
        ASSERT_EQ(modalId(), IDW_MAPMENU_WINDOW);
        EXPECT_STREQ(GET_STRING(IDI_MAPMENU_TITLE), name);
        EXPECT_EQ(GET_ICON(IDI_MAPMENU_4)->disabled, 0);
    };
    openMenu();
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAPMENU_4, 0);
    runFor(100);
    ASSERT_EQ(modalId(), IDW_POIDETAIL);
    EXPECT_EQ(std::string(GET_STRING(IDI_POIDETAIL_LABELNAMEDATA)).rfind(name, 0), 0u)
        << GET_STRING(IDI_POIDETAIL_LABELNAMEDATA);
    EXPECT_NE(GET_STRING(IDI_POIDETAIL_LABELTYPEDATA)[0], '\0');
    DestinationRecord selected{};
    map_getSelectedDestination(&selected);
    EXPECT_EQ(selected.type, 2);
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), 0);
    EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER);

    tap(KEY_CANCEL); // the cursor goes
    openMenu();
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAPMENU_7, 0);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    EXPECT_NE(GET_WINDOW(IDW_NEARESTPOI), nullptr);
    NearestPoiView view = nearestpoientry_view();
    EXPECT_LT(std::abs(view.centreX - poi.x), 20) << "around the cursor";
    EXPECT_LT(std::abs(view.centreY - poi.y), 20);
    EXPECT_GT(view.typeCount, 0);
    runFor(600);
    tap(KEY_CANCEL);
    runFor(400);
    EXPECT_EQ(GET_WINDOW(IDW_NEARESTPOI), nullptr);
    EXPECT_EQ(modalId(), 0);
    EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER);
}

// POI alerts: a sound once per alert (its own file, else default.wav, else the built-in one),
// the text with the distance less 20 m while the alert is shown.
TEST_F(MapScreen, PoiAlerts)
{
    std::string wav("RIFF\0\0\0\0WAVEfmt ", 16);
    wav.resize(44, '\0');
    wav[22] = 1;                               // mono
    wav[24] = static_cast<char>(11025 & 0xFF); // 11 kHz
    wav[25] = static_cast<char>(11025 >> 8);
    wav[34] = 8;
    std::memcpy(&wav[36], "data", 4);
    wav[40] = 4;
    wav += std::string(4, '\x80');
    struct Case {
        const char *what;
        const char *soundFile;
        bool haveFile, haveDefault;
        int32_t sound, sounded, visual, distance;
        const char *played; // a file path, "alert" for the built-in sound, "" nothing
        const char *status;
        bool speeding = false; // the speed warning's message is up: the alert keeps to its sound
    } cases[] = {
        {"own file", "cam.wav", true, true, 1, 0, 1, 500, "korvex/mypoi/cam.wav", "* 480m SPEED CAMERA *"},
        {"default file", "cam.wav", false, true, 1, 0, 0, 500, "korvex/mypoi/default.wav", nullptr},
        {"built-in sound", "cam.wav", false, false, 1, 0, 0, 500, "alert", nullptr},
        {"sounded already", "cam.wav", true, true, 1, 1, 1, 1520, "", "* 1.5km SPEED CAMERA *"},
        {"no sound", "cam.wav", true, true, 0, 0, 1, 30, "", "* 10m SPEED CAMERA *"},
        {"within its last 20 m", "cam.wav", true, true, 0, 0, 1, 12, "", "* 0m SPEED CAMERA *"},
        {"under a speed warning", "cam.wav", true, true, 1, 0, 1, 500, "korvex/mypoi/cam.wav", nullptr, true},
        {"a kilometre", "cam.wav", true, true, 0, 0, 1, 1020, "", "* 1.0km SPEED CAMERA *"},
        {"four digits", "cam.wav", true, true, 0, 0, 1, 970, "", "* 1000m SPEED CAMERA *"},
        {"tens of km", "cam.wav", true, true, 0, 0, 1, 99999 + 20, "", "* 99.9km SPEED CAMERA *"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(hostPath('a', "korvex/mypoi"));
        std::filesystem::create_directories(hostPath('a', "korvex/mypoi"));
        if (c.haveFile) writeFile('a', "korvex/mypoi/cam.wav", wav);
        if (c.haveDefault) writeFile('a', "korvex/mypoi/default.wav", wav);
        map_showStatusText("NO ALERT", 0, 0);
        host_clearDebugOutput();
        SpeedWarning *speed = mapspeedometer_getState();
        speed->popup = c.speeding ? 1 : 0;
        speed->warnedSpeed = c.speeding ? 80 : 0;
        speed->warnedTime = c.speeding ? osTime() : 0;
        PoiAlert alert{};
        std::snprintf(alert.name, sizeof alert.name, "SPEED CAMERA");
        alert.soundFile = c.soundFile;
        alert.sound = c.sound;
        alert.sounded = c.sounded;
        alert.visual = c.visual;
        alert.distance = c.distance;
        map_showPoiAlerts(gui_focusWindow, "a:\\korvex\\mypoi\\", &alert, 1);
        std::string played = std::string(c.played);
        if (played == "alert") EXPECT_TRUE(logged("error opening sound file a:\\korvex\\mypoi\\default.wav")) << c.what;
        else if (!played.empty()) {
            std::string name = played.substr(played.rfind('/') + 1);
            EXPECT_TRUE(logged("opened sound file a:\\korvex\\mypoi\\" + name)) << c.what;
        } else EXPECT_FALSE(logged("sound file")) << c.what;
        EXPECT_EQ(alert.sounded, c.sound == 1 ? 1 : c.sounded) << c.what;
        EXPECT_STREQ(GET_STRING(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL), c.status ? c.status : "NO ALERT")
            << c.what;
    }
}

// With no fix for the whole cold-start delay the receiver is reset once; a fix before then
// prevents it. The receiver talks all along, with or without a fix.
TEST_F(MapScreen, ColdStartResetOnce)
{
    struct Case {
        const char *what;
        bool fix;
        bool reset;
    } cases[] = {{"no fix", false, true}, {"a fix", true, false}};
    for (const Case &c : cases) {
        TearDown();
        config = kQuietStart;
        config.replace(config.find("[Gps]\r\n") + 7, 0, "ColdStartDelay=4000\r\n");
        SetUp(); // the map screen, about 100 ms after the start
        host_clearDebugOutput();
        for (int second = 0; second < 30; second++) {
            host_gpsFeed(rmc(c.fix), host_elapsedMs() + 1);
            runFor(1000);
            if (second == 2) { EXPECT_FALSE(logged("os_resetGPS()")) << c.what << ": not before the delay"; }
        }
        EXPECT_EQ(logged("os_resetGPS(): $PSRF101"), c.reset) << c.what;
        EXPECT_FALSE(logged("resets since start")) << c.what << ": once";
    }
}

// Cancel on the browse cursor in automatic mode without a fix: the view stays where the driver
// left it when a centre was noted, else it goes to the cursor.
TEST_F(MapScreen, BrowseCancelWithoutAFix)
{
    struct Case {
        const char *what;
        bool enterFirst; // Enter notes the centre before the cursor shows
        bool toCursor;
    } cases[] = {{"no centre noted: to the cursor", false, true}, {"centre noted: kept", true, false}};
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        ASSERT_FALSE(gpparse_isFixValid());
        ASSERT_EQ(mapbrowser_isAutomatic(), 1) << c.what;
        int32_t cx = 0, cy = 0;
        display_getCentre(&cx, &cy);
        if (c.enterFirst) {
            tap(KEY_ENTER);
            for (int i = 0; i < 3; i++) tap('6');
        } else {
            map_setCursorScreenPos(250, -60);
            map_setCursorShown(1);
        }
        ASSERT_EQ(map_isCursorShown(), 1) << c.what;
        int32_t sx = 0, sy = 0, wx = 0, wy = 0;
        map_getCursorScreenPos(&sx, &sy);
        display_screenToWorld(&wx, &wy, sx, sy);
        display_getCentre(&cx, &cy);
        tap(KEY_CANCEL);
        int32_t x = 0, y = 0;
        display_getCentre(&x, &y);
        EXPECT_EQ(map_isCursorShown(), 0) << c.what;
        EXPECT_EQ(mapbrowser_isAutomatic(), 1) << c.what;
        EXPECT_EQ(map_getSettings()->followVehicle, 1) << c.what;
        EXPECT_EQ(x, c.toCursor ? wx : cx) << c.what;
        EXPECT_EQ(y, c.toCursor ? wy : cy) << c.what;
        EXPECT_NE(wx, cx) << c.what << ": the cursor lies away from the centre";
    }
}

// The map icon's pop-up panel is defined shown: the navigation map hides it whenever it takes the
// focus, on its first showing and when it comes back (here from its pop-up).
TEST_F(MapScreen, NavigationFocusHidesThePopUpPanel)
{
    static const int kPanel[] = {IDI_MAPNAVIGATION_MAPICON_POPUP_MAIN,  IDI_MAPNAVIGATION_MAPICON_POPUP_BACK,
                                 IDI_MAPNAVIGATION_MAPICON_POPUP_TITLE, IDI_MAPNAVIGATION_MAPICON_POPUP_DEST,
                                 IDI_MAPNAVIGATION_MAPICON_POPUP_TWO,   IDI_MAPNAVIGATION_MAPICON_POPUP_TTG,
                                 IDI_MAPNAVIGATION_MAPICON_POPUP_DTG,   IDI_MAPNAVIGATION_MAPICON_POPUP_PERCENT};
    for (int id : kPanel) EXPECT_EQ(resource_getIconDef(id)->visible, 1) << id;
    map_changeMode(0);
    runFor(20);
    GuiWindow *navigation = GET_WINDOW(IDW_MAPNAVIGATION);
    ASSERT_NE(navigation, nullptr);
    for (int id : kPanel) EXPECT_EQ(GET_ICON(id)->visible, 0) << "first showing " << id;
    for (int id : kPanel) gui_showIcon(navigation, GET_ICON(id), 1);
    tap(KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_MAP_POPUP);
    tap(KEY_OPTIONS);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    for (int id : kPanel) EXPECT_EQ(GET_ICON(id)->visible, 0) << id;
}

// A route whose guidance list is laid by hand: attribute changes (the lost picture, 7) and the
// arrival (6), at 100 m steps and a minute each.
class MapTurnScreens : public MapScreen {
  protected:
    GuiWindow *openOverMap(GuiWindow *window)
    {
        if (window == nullptr) return nullptr;
        gui_showWindow(window, 1);
        guiex_doModal(map_getState()->currentMapModeWindow, window);
        runFor(20);
        return window;
    }
    const char *text(int id) { return GET_STRING(id); }
    std::string distance(int32_t metres)
    {
        char value[16], unit[8];
        map_getDistanceUnitText(unit, map_formatDistance(value, metres, sizeof value, 1), sizeof unit);
        return std::string(value) + " " + unit;
    }
};

// Six instructions page as 1 - 4 and 5 - 6 of 6; without a next turn every row keeps its own
// colours and the second picture set (index + 13); Cancel pages back, then closes the list; a
// cancelled route closes it with the menu result.
TEST_F(MapTurnScreens, InstructionListPagesAndColours)
{
    saveRoute();
    layInstructions(6);
    ASSERT_LT(enguide_getNextInstrIndex(), 0);
    ASSERT_NE(openOverMap(instlist_createWindow()), nullptr);
    ASSERT_EQ(modalId(), IDW_INSTLIST);
    struct Row {
        int group, icon, text, distance;
    };
    static const Row kRows[4] = {
        {IDI_INSTLIST_BKGRD_TURN1, IDI_INSTLIST_BKGRD_TURN1_ICON1_DST135L, IDI_INSTLIST_BKGRD_TURN1_TEXT1,
         IDI_INSTLIST_BKGRD_TURN1_DISTANCE1},
        {IDI_INSTLIST_BKGRD_TURN2, IDI_INSTLIST_BKGRD_TURN2_ICON2_DST135L, IDI_INSTLIST_BKGRD_TURN2_TEXT2,
         IDI_INSTLIST_BKGRD_TURN2_DISTANCE2},
        {IDI_INSTLIST_BKGRD_TURN3, IDI_INSTLIST_BKGRD_TURN3_ICON3_DST135L, IDI_INSTLIST_BKGRD_TURN3_TEXT3,
         IDI_INSTLIST_BKGRD_TURN3_DISTANCE3},
        {IDI_INSTLIST_BKGRD_TURN4, IDI_INSTLIST_BKGRD_TURN4_ICON4_DST135L, IDI_INSTLIST_BKGRD_TURN4_TEXT4,
         IDI_INSTLIST_BKGRD_TURN4_DISTANCE4},
    };
    struct Page {
        const char *title;
        bool nextPage;
        int shownRows, firstImage; // the first row's picture; the last instruction's is 6 + 13
        int32_t firstDistance;     // along the route from its start
    } pages[] = {{"Instruction (1 - 4 of 6)", true, 4, 7 + 13, 100},
                 {"Instruction (5 - 6 of 6)", false, 2, 7 + 13, 100 + 200 + 300 + 400 + 500}};
    for (const Page &page : pages) {
        if (&page != &pages[0]) tap(KEY_OPTIONS);
        EXPECT_STREQ(text(IDI_INSTLIST_BKGRD_THETITLE), page.title);
        EXPECT_EQ(GET_ICON(IDI_INSTLIST_BKGRD_PAGEBUTTON_BUTNEXTUP)->visible, page.nextPage) << page.title;
        EXPECT_EQ(text(IDI_INSTLIST_BKGRD_TURN1_DISTANCE1) + std::string(" ") + text(IDI_INSTLIST_BKGRD_TURN1_UNITS1),
                  distance(page.firstDistance))
            << page.title;
        for (int i = 0; i < 4; i++) {
            const Row &r = kRows[i];
            GuiIcon *group = GET_ICON(r.group), *icon = GET_ICON(r.icon), *label = GET_ICON(r.text);
            EXPECT_EQ(icon->visible, i < page.shownRows) << page.title << " row " << i;
            if (i >= page.shownRows) continue;
            bool last = &page == &pages[1] && i == 1;
            EXPECT_EQ(static_cast<const MultiBitmapData *>(icon->def->data)->index, last ? 6 + 13 : page.firstImage)
                << page.title << " row " << i;
            EXPECT_EQ(group->backColour, group->def->backColour) << page.title << " row " << i;
            EXPECT_EQ(label->foreColour, label->def->foreColour) << page.title << " row " << i;
            EXPECT_EQ(GET_ICON(r.distance)->foreColour, 20u) << page.title << " row " << i;
        }
    }
    tap(KEY_OPTIONS); // no page after the last
    EXPECT_STREQ(text(IDI_INSTLIST_BKGRD_THETITLE), "Instruction (5 - 6 of 6)");
    tap(KEY_CANCEL);
    EXPECT_STREQ(text(IDI_INSTLIST_BKGRD_THETITLE), "Instruction (1 - 4 of 6)");
    tap(KEY_CANCEL);
    EXPECT_EQ(GET_WINDOW(IDW_INSTLIST), nullptr) << "Cancel on the first page closes the list";

    ASSERT_NE(openOverMap(instlist_createWindow()), nullptr);
    ASSERT_EQ(map_cancelRoute(0), 1);
    guiex_postEvent(GET_WINDOW(IDW_INSTLIST), WM_GUI_UPDATE, 0, 0);
    runFor(50);
    EXPECT_EQ(GET_WINDOW(IDW_INSTLIST), nullptr) << "the list closes with the route";
    EXPECT_EQ(modalId(), IDW_MAINMENU_) << "with the menu result";
}

// A roundabout before the arrival: a start (attribute change), its entry, its exit to the right
// and the arrival `behind` metres after the exit.
void layRoundaboutArrival(int32_t behind)
{
    GuideList *list = enguide_getList();
    gdlist_clear(list);
    const struct {
        int8_t style, direction;
        int32_t metres;
    } kInstrs[] = {{GD_STYLE_ATTRIBUTE, 0, 100},
                   {GD_STYLE_ENTER_ROUNDABOUT, 0, 300},
                   {GD_STYLE_LEAVE_ROUNDABOUT, 1, 40},
                   {GD_STYLE_ARRIVE_LAST, 0, behind}};
    for (const auto &k : kInstrs) {
        GuideInstr instr{};
        instr.turnStyle = k.style;
        instr.grade = -1;
        instr.direction = k.direction;
        instr.distance = k.metres;
        instr.time = 10;
        ASSERT_EQ(gdlist_add(list, &instr), 1);
    }
}

// The instruction the screens show for one ahead: an exit not announced stands for the arrival
// right behind it; announced, or with the arrival farther on, it is itself, as is every other.
TEST_F(MapTurnScreens, AnUnannouncedExitWithTheArrivalBehindIsShownAsTheArrival)
{
    struct Case {
        const char *what;
        int announced;
        int32_t behind;
        int n, shown;
    } cases[] = {
        {"the exit, the arrival 20 m on", 0, 20, 2, 3},
        {"the exit, the arrival 29 m on", 0, 29, 2, 3},
        {"the exit, the arrival 30 m on", 0, 30, 2, 2},
        {"the exit, exits announced", 1, 20, 2, 2},
        {"the entry", 0, 20, 1, 1},
        {"the start", 0, 20, 0, 0},
        {"the arrival", 0, 20, 3, 3},
        {"none ahead", 0, 20, -1, -1},
    };
    for (const Case &c : cases) {
        layRoundaboutArrival(c.behind);
        enguide_setAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS, c.announced);
        EXPECT_EQ(map_getShownInstr(c.n), c.shown) << c.what;
    }
    enguide_setAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS, 0);
}

// The five turns and the instruction list give an exit that its arrival stands for no row of
// its own: the entry, then the arrival, and the title counts three rows. Announced, the exit
// has its row between them.
TEST_F(MapTurnScreens, TurnListsLeaveOutTheExitTheArrivalStandsFor)
{
    saveRoute();
    const struct {
        int group, icon;
    } kFive[4] = {{IDI_MAP5TURNS_BKGRD_TURN1, IDI_MAP5TURNS_BKGRD_TURN1_ICON1_DST135L},
                  {IDI_MAP5TURNS_BKGRD_TURN2, IDI_MAP5TURNS_BKGRD_TURN2_ICON2_ST135L},
                  {IDI_MAP5TURNS_BKGRD_TURN3, IDI_MAP5TURNS_BKGRD_TURN3_ICON3_ST135L},
                  {IDI_MAP5TURNS_BKGRD_TURN4, IDI_MAP5TURNS_BKGRD_TURN4_ICON4_ST135L}},
      kList[4] = {{IDI_INSTLIST_BKGRD_TURN1, IDI_INSTLIST_BKGRD_TURN1_ICON1_DST135L},
                  {IDI_INSTLIST_BKGRD_TURN2, IDI_INSTLIST_BKGRD_TURN2_ICON2_DST135L},
                  {IDI_INSTLIST_BKGRD_TURN3, IDI_INSTLIST_BKGRD_TURN3_ICON3_DST135L},
                  {IDI_INSTLIST_BKGRD_TURN4, IDI_INSTLIST_BKGRD_TURN4_ICON4_DST135L}};
    // Rows' pictures: the start's lost picture (7), the roundabout (8), the exit to the right (5),
    // the arrival (6); -1 a hidden row. The list's rows take the second set (+ 13).
    struct Case {
        const char *what;
        int announced;
        const char *title;
        int images[4];
    } cases[] = {
        {"not announced", 0, "Instruction (1 - 3 of 3)", {7, 8, 6, -1}},
        {"announced", 1, "Instruction (1 - 4 of 4)", {7, 8, 5, 6}},
    };
    auto image = [](int id) { return int(static_cast<const MultiBitmapData *>(GET_ICON(id)->def->data)->index); };
    layRoundaboutArrival(20);
    MapScreenState *s = map_getState();
    s->routeState = ROUTE_READY;
    s->bigTurnEnabled = 0;
    s->fiveTurnsEnabled = 1;
    s->mapMode = MAPMODE_NAVIGATION;
    ASSERT_EQ(map_changeMode(1), MAPMODE_FIVETURNS);
    runFor(20);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAP5TURNS);
    for (const Case &c : cases) {
        layRoundaboutArrival(20);
        enguide_setAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS, c.announced);
        guiex_postEvent(gui_focusWindow, WM_GUI_UPDATE, 1, 0); // forced, as for a new route
        runFor(20);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(GET_ICON(kFive[i].group)->visible, c.images[i] >= 0) << c.what << ": five turns row " << i;
            if (c.images[i] < 0) continue;
            EXPECT_EQ(image(kFive[i].icon), c.images[i]) << c.what << ": five turns row " << i;
        }
        ASSERT_NE(openOverMap(instlist_createWindow()), nullptr) << c.what;
        EXPECT_STREQ(text(IDI_INSTLIST_BKGRD_THETITLE), c.title) << c.what;
        EXPECT_EQ(GET_ICON(IDI_INSTLIST_BKGRD_PAGEBUTTON_BUTNEXTUP)->visible, 0) << c.what;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(GET_ICON(kList[i].icon)->visible, c.images[i] >= 0) << c.what << ": list row " << i;
            if (c.images[i] < 0) continue;
            EXPECT_EQ(image(kList[i].icon), c.images[i] + 13) << c.what << ": list row " << i;
        }
        tap(KEY_CANCEL);
        ASSERT_EQ(GET_WINDOW(IDW_INSTLIST), nullptr) << c.what;
    }
    enguide_setAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS, 0);
    map_getState()->routeState = ROUTE_NONE;
}

// The summary of a saved route: the time of all instructions (61 minutes as 1:01 hrs, seconds
// rounded up to the next minute) and their distance; "-" for both without instructions; Enter closes it; a cancelled route closes it with
// the menu result at the next update; without a saved route it ends at once and gives no window.
TEST_F(MapTurnScreens, RouteSummary)
{
    EXPECT_EQ(routesum_createWindow(), nullptr);
    EXPECT_EQ(GET_WINDOW(IDW_ROUTESUMMARY_WINDOW), nullptr);
    EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER);

    saveRoute();
    struct Case {
        const char *what;
        int instructions;
        int32_t seconds; // each
        const char *time;
        int32_t metres; // 0: "-"
    } cases[] = {
        {"61 minutes", 1, 61 * 60, "1:01 hrs", 100},
        {"59 minutes", 3, 59 * 20, "59 min", 100 + 200 + 300},
        {"4 min 45 s", 1, 4 * 60 + 45, "5 min", 100},
        {"59 min 1 s", 1, 59 * 60 + 1, "1:00 hrs", 100},
        {"no instructions", 0, 0, "-", 0},
    };
    for (const Case &c : cases) {
        layInstructions(c.instructions, c.seconds);
        ASSERT_NE(openOverMap(routesum_openFromMenu()), nullptr) << c.what;
        ASSERT_EQ(modalId(), IDW_ROUTESUMMARY_WINDOW) << c.what;
        EXPECT_STREQ(text(IDI_ROUTESUMMARY_TIME), c.time) << c.what;
        EXPECT_EQ(text(IDI_ROUTESUMMARY_DISTANCE), c.metres ? distance(c.metres) : "-") << c.what;
        EXPECT_STREQ(text(IDI_ROUTESUMMARY_TO1), "Casino") << c.what;
        tap(KEY_ENTER);
        EXPECT_EQ(GET_WINDOW(IDW_ROUTESUMMARY_WINDOW), nullptr) << c.what;
        EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER) << c.what;
    }

    ASSERT_NE(openOverMap(routesum_openFromMenu()), nullptr);
    ASSERT_EQ(map_cancelRoute(0), 1);
    guiex_postEvent(GET_WINDOW(IDW_ROUTESUMMARY_WINDOW), WM_GUI_UPDATE, 0, 0);
    runFor(50);
    EXPECT_EQ(GET_WINDOW(IDW_ROUTESUMMARY_WINDOW), nullptr);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// The big turn without an instruction: its layout, "-" as the distance, and the small map framed
// and centred on the new destination.
TEST_F(MapTurnScreens, BigTurnWithoutAnInstructionShowsTheDestination)
{
    DestinationRecord d{};
    d.type = 0;
    std::snprintf(d.lines[0], sizeof d.lines[0], "Port");
    NamedLocation where{};
    WorldPoint centre = map_getState()->savedCentre;
    where.x = centre.x + 2000;
    where.y = centre.y - 1000;
    std::memcpy(d.location, &where, sizeof where);
    map_setNewDestination(&d);
    openBigTurn();
    EXPECT_STREQ(text(IDI_MAPBIGTURN_TURNDIST), "-");
    EXPECT_STREQ(text(IDI_MAPBIGTURN_TURNDISTUNITS), "");
    struct Placed {
        int id;
        Rect rect;
    } layout[] = {{IDI_MAPBIGTURN_MULTIBITMAP_TURNICON_BT135LEFT, {2, -161, 144, -49}},
                  {IDI_MAPBIGTURN_TURNDIST, {4, -194, 144, -164}},
                  {IDI_MAPBIGTURN_TURNDISTUNITS, {4, -209, 144, -194}},
                  {IDI_MAPBIGTURN_LABEL_NEXTTURN, {0, -51, 319, -1}}};
    for (const Placed &p : layout) {
        const Rect &r = GET_ICON(p.id)->rect;
        EXPECT_TRUE(r.left == p.rect.left && r.bottom == p.rect.bottom && r.right == p.rect.right &&
                    r.top == p.rect.top)
            << p.id << ": " << r.left << "," << r.bottom << "," << r.right << "," << r.top;
    }
    // The mode change's own update is the first: the small map in its frame.
    EXPECT_EQ(GET_ICON(IDI_MAPBIGTURN_MAP_FRAME)->visible, 1);
    int32_t x = 0, y = 0;
    display_getCentre(&x, &y);
    EXPECT_EQ(x, where.x);
    EXPECT_EQ(y, where.y);
    EXPECT_STREQ(text(IDI_MAPBIGTURN_TURNDIST), "-");
    map_getState()->routeState = ROUTE_NONE;
}

// The three files as an independent writer lays them out (tests/data/tripfiles.py): the plan
// after an addition and a deletion, route.dat when a route is asked for and when it is ready,
// and an avoid area drawn on the map.
class MapFiles : public MapScreen {
  protected:
    std::string expected(const std::string &kind, std::initializer_list<std::string> items)
    {
        std::string out = testing::TempDir() + "tripfiles-expected.bin";
        std::string command = "python3 '" KX_TEST_DATA_DIR "/tripfiles.py' " + kind + " '" + out + "'";
        for (const std::string &item : items) command += " '" + item + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static DestinationRecord place(const char *name, int32_t x, int32_t y, int16_t house)
    {
        DestinationRecord d{};
        d.type = 0;
        std::snprintf(d.lines[0], sizeof d.lines[0], "%s", name);
        NamedLocation l{};
        std::snprintf(l.name, sizeof l.name, "%s", name);
        l.x = x;
        l.y = y;
        l.houseNumber = house;
        std::memcpy(d.location, &l, sizeof l);
        return d;
    }
    // NMEA degrees and minutes of a coordinate in 1/100000 degree.
    static std::string nmeaAngle(int32_t v, int degreeDigits)
    {
        double deg = std::abs(v) / 1e5;
        int whole = int(deg);
        char text[32];
        std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, whole, (deg - whole) * 60);
        return text;
    }
    std::string fixAt(int32_t x, int32_t y)
    {
        std::string body = "GPRMC,100000.000,A," + nmeaAngle(y, 2) + (y < 0 ? ",S," : ",N,") + nmeaAngle(x, 3) +
                           (x < 0 ? ",W," : ",E,") + "0.0,,120626,,,A";
        uint8_t sum = 0;
        for (char c : body) sum ^= static_cast<uint8_t>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + body + tail;
    }
};

TEST_F(MapFiles, LaidOutAsAnIndependentWriterLaysThemOut)
{
    DestinationRecord a = place("Casino", 742100, 4373900, 12), b = place("Port", 742300, 4373500, -1);
    ASSERT_EQ(multiroute_addStop(nullptr, &a, -1, -1), 1);
    ASSERT_EQ(multiroute_addStop(nullptr, &b, -1, -1), 1);
    EXPECT_EQ(readFile('a', "tripPlan.dat"),
              expected("trip", {"0:Casino:Casino:742100:4373900:12:-1:-1", "0:Port:Port:742300:4373500:-1:-1:-1"}));
    ASSERT_EQ(multiroute_deleteStop(nullptr, 0), 1);
    EXPECT_EQ(readFile('a', "tripPlan.dat"), expected("trip", {"0:Port:Port:742300:4373500:-1:-1:-1"}));

    // A route to the first road, from a fix a little way off: the house number goes, the time
    // and distance are unknown until the route is ready.
    WorldPoint road = map_getState()->savedCentre;
    DestinationRecord d = place("First road", road.x, road.y, 5);
    map_setNewDestination(&d);
    modal(0, 3);
    std::string asked = "0:First road:First road:" + std::to_string(road.x) + ":" + std::to_string(road.y) + ":-1";
    EXPECT_EQ(readFile('a', "route.dat"), expected("trip", {asked + ":-1:-1"}));
    for (int i = 0; i < 30 && map_getState()->routeState != ROUTE_READY; i++) {
        host_gpsFeed(fixAt(road.x + 300, road.y + 200), host_elapsedMs() + 1);
        runFor(1000);
    }
    ASSERT_EQ(map_getState()->routeState, ROUTE_READY);
    int32_t time = 0, distance = 0;
    for (int i = 0; i < enguide_getInstrCount(); i++) {
        time += enguide_getInstrTime(i);
        distance += enguide_getInstrDistance(i);
    }
    EXPECT_GT(distance, 0);
    EXPECT_EQ(readFile('a', "route.dat").substr(0, TRIP_RECORD_SIZE),
              expected("trip", {asked + ":" + std::to_string(time) + ":" + std::to_string(distance)})
                  .substr(0, TRIP_RECORD_SIZE));

    // An avoid area drawn from the location menu.
    map_forceBrowseMode();
    runFor(50);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER);
    tap(KEY_ENTER);
    tap(KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_MAPMENU_WINDOW);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAPMENU_5, 0);
    runFor(50);
    tap(KEY_ENTER);
    BanArea *area = rtv3api_getFirstBanArea();
    ASSERT_NE(area, nullptr);
    Rect r;
    uint8_t type = 0;
    ASSERT_EQ(rtv3api_getBanArea(area, &r, &type), 1);
    EXPECT_EQ(readFile('a', "geoban.dat"),
              expected("geoban", {"2:" + std::to_string(r.left) + ":" + std::to_string(r.bottom) + ":" +
                                  std::to_string(r.right) + ":" + std::to_string(r.top)}));
}

// A favourite south and west of zero is a first position like any other.
TEST(MapFirstPosition, SouthAndWestAreAccepted)
{
    struct Unit : ScreenFixture {
        void TestBody() override {}
        using ScreenFixture::hostPath;
        using ScreenFixture::runFor;
        using ScreenFixture::SetUp;
        using ScreenFixture::start;
        using ScreenFixture::TearDown;
        using ScreenFixture::writeFile;
    } unit;
    unit.SetUp();
    ASSERT_TRUE(writeSmallCard(unit.hostPath('b', "korvex").string()));
    std::string record(FAV_RECORD_SIZE, '\0');
    record[FAV_STOPS] = 0; // an address
    std::memcpy(&record[FAV_STOPS + 4], "Santiago", 8);
    const int32_t x = -7064800, y = -3344900;
    std::memcpy(&record[FAV_STOPS + 4 + 72], &x, 4);
    std::memcpy(&record[FAV_STOPS + 4 + 76], &y, 4);
    unit.writeFile('a', "FavVer4.dat", record);
    ASSERT_EQ(unit.start(kQuietStart), 0);
    unit.runFor(50);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_LEGAL_ACCEPT, 0); // legal notice
    unit.runFor(50);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_MAP, 0);
    unit.runFor(50);
    EXPECT_EQ(map_getState()->savedCentre.x, x);
    EXPECT_EQ(map_getState()->savedCentre.y, y);
    unit.TearDown();
}

// The first position in its order: a fix, then a recent destination, then the first road of
// the maps, which also becomes a recent destination. (A favourite is tested above.)
TEST(MapFirstPosition, FixThenRecentThenFirstRoad)
{
    struct Unit : ScreenFixture {
        void TestBody() override {}
        using ScreenFixture::hostPath;
        using ScreenFixture::logged;
        using ScreenFixture::runFor;
        using ScreenFixture::SetUp;
        using ScreenFixture::startAtMainMenu;
        using ScreenFixture::TearDown;
    };
    const int32_t recentX = 740500, recentY = 4373800;
    enum Kind { Fix, Recent, FirstRoad };
    for (Kind kind : {Fix, Recent, FirstRoad}) {
        Unit unit;
        unit.SetUp();
        ASSERT_TRUE(writeSmallCard(unit.hostPath('b', "korvex").string()));
        ASSERT_TRUE(unit.startAtMainMenu());
        if (kind == Fix) {
            host_gpsFeed(rmc(true), host_elapsedMs() + 1);
            unit.runFor(1200);
            ASSERT_TRUE(gpparse_isFixValid());
        }
        if (kind != FirstRoad) {
            // A recent destination; under a fix it must not win.
            DestinationRecord d{};
            d.type = 0;
            NamedLocation l{};
            l.x = recentX;
            l.y = recentY;
            std::memcpy(d.location, &l, sizeof l);
            std::snprintf(d.lines[0], sizeof d.lines[0], "Quai Antoine");
            favorites_addRecent(&d, nullptr);
        }
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_MAP, 0);
        unit.runFor(50);
        ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER) << kind;
        WorldPoint at = map_getState()->savedCentre;
        DestinationRecord recent[2]{};
        int recents = favorites_readRecent(0, 2, recent);
        if (kind != FirstRoad) { ASSERT_EQ(recents, 2); }
        switch (kind) {
        case Fix: // 43 deg 44.4103' N, 7 deg 25.1904' E
            EXPECT_EQ(at.x, 741984);
            EXPECT_EQ(at.y, 4374017);
            break;
        case Recent:
            EXPECT_EQ(at.x, recentX);
            EXPECT_EQ(at.y, recentY);
            EXPECT_EQ(recent[1].lines[0][0], '\0') << "no first road added";
            break;
        case FirstRoad: {
            // On a road of the card, which is not recorded: no route was planned.
            NamedLocation road{};
            ASSERT_TRUE(engeo_getRoadNamesAt(&road, &at, -1, nullptr, 6));
            EXPECT_NE(road.name[0], '\0');
            EXPECT_TRUE(recents == 0 || recent[0].lines[0][0] == '\0') << recent[0].lines[0];
            EXPECT_TRUE(unit.logged("map_init: Lookup first road took"));
            break;
        }
        }
        unit.TearDown();
    }
}

} // namespace

namespace {

// The Display page's switches reach the map picture: Contours the height classes, NoEntryRoads
// the no-entry signs, MapGrid the grid of the zoom level; the car goes to the frame too.
TEST_F(MapScreen, DisplaySettingsAndTheCarReachTheMapPicture)
{
    struct Case {
        bool contours, noEntry, grid;
    } cases[] = {{true, true, true}, {false, false, false}, {true, false, true}, {false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.contours) + std::to_string(c.noEntry) + std::to_string(c.grid));
        prefs_setBool(MAPPREF_CONTOURS, c.contours);
        prefs_setBool(MAPPREF_NOENTRY, c.noEntry);
        prefs_setBool(MAPPREF_MAPGRID, c.grid);
        map_applyDisplaySettings();
        map_applyModeSettings();
        EXPECT_EQ(dipoly_isClassVisible(DIPOLY_HEIGHT_CLASS), c.contours ? 1 : 0);
        EXPECT_EQ(dionewaybuffer_isNoEntryShown(), c.noEntry ? 1 : 0);
        int32_t gx = -1, gy = -1;
        dilatlong_getGridSpacing(&gx, &gy);
        const int32_t want = c.grid ? map_getZoomGrid(map_getZoomIndex()) : 0;
        EXPECT_EQ(gx, want);
        EXPECT_EQ(gy, want);
        ASSERT_GT(map_getZoomGrid(map_getZoomIndex()), 0);
    }
    int32_t x, y;
    display_getCentre(&x, &y);
    map_updateCarIcon(x + 10, y - 20, 64);
    EXPECT_EQ(dicaricon_get()->x, x + 10);
    EXPECT_EQ(dicaricon_get()->y, y - 20);
    EXPECT_EQ(dicaricon_get()->heading, 64);
}

} // namespace

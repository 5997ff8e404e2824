// The map screen's rules around a position update: nothing while the maps load, the picture only
// behind a map window, the zoom by speed, the 3D sky, the big turn's distance, the alert sets read
// again for a new journey and a calculation that waits for a fix.
#include "mapscreenfixture.h"

#include "apps/activepoi.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/display.h"
#include "engine/guidance/gdlist.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"

#include <algorithm>
#include <fstream>
#include <cstring>

namespace {

class MapUpdate : public MapScreenFixture {
  protected:
    // A receiver's RMC sentence at a card position (1/100000 degree), at a speed in knots.
    static std::string rmcAt(int32_t x, int32_t y, double knots, bool valid = true, double course = 0,
                             const char *time = "100000.000")
    {
        auto angle = [](int32_t v, int degreeDigits, char positive, char negative) {
            double d = std::abs(v) / 100000.0;
            int whole = static_cast<int>(d);
            char text[32];
            std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, whole, (d - whole) * 60.0,
                          v < 0 ? negative : positive);
            return std::string(text);
        };
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.1f,%.1f", knots, course);
        std::string body = std::string("GPRMC,") + time + (valid ? ",A," : ",V,") + angle(y, 2, 'N', 'S') + "," +
                           angle(x, 3, 'E', 'W') + "," + speed + ",120626,,,A";
        uint8_t sum = 0;
        for (char c : body) sum ^= static_cast<uint8_t>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + body + tail;
    }
    // A fix where the screen started (the card's first road), then the loop for a second.
    void fixHere(double knots = 0, bool valid = true)
    {
        WorldPoint at = map_getState()->savedCentre;
        host_gpsFeed(rmcAt(at.x, at.y, knots, valid), host_elapsedMs() + 1);
        runFor(1000);
    }
    // The status bar of whichever map window is up.
    const char *status() { return map_getState()->statusText; }
};

// While the maps load an update is logged and dropped: the screen still waits for the GPS. Once loaded the same fix reaches the screen.
TEST_F(MapUpdate, AnUpdateWhileTheMapsLoadIsDropped)
{
    const MapScreenState *s = map_getState();
    const std::string before = s->lastStatusText;
    main_setEngineLoading(1);
    host_clearDebugOutput();
    fixHere();
    EXPECT_TRUE(logged("GPS EVENT: discarded while loading maps"));
    EXPECT_EQ(s->lastStatusText, before);
    main_setEngineLoading(0);
    fixHere();
    EXPECT_NE(s->lastStatusText, before);
    EXPECT_STRNE(s->lastStatusText, "WAITING FOR GPS");
}

// The refresh draws the picture only while a map window has the focus, and not at all while the
// maps load; on the browse map it first brings the view back over the maps.
TEST_F(MapUpdate, TheRefreshDrawsOnlyBehindAMapWindowAndNotWhileLoading)
{
    const GraphBitmap *picture = static_cast<const GraphBitmap *>(GET_ICON(IDI_MAPBROWSER_MAPICON)->data);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->data, nullptr);
    const size_t bytes = size_t(picture->width) * picture->height * (picture->depth / 8);
    // Maps around the start, and a view well outside them.
    const WorldPoint c = map_getState()->savedCentre;
    const Rect bounds = {c.x - 1000, c.y - 1000, c.x + 1000, c.y + 1000};
    map_getState()->mapsBounds = bounds;
    struct Case {
        const char *what;
        bool loading, menuOver;
        bool drawn;
    } cases[] = {
        {"browse map focused", false, false, true},
        {"maps loading", true, false, false},
        {"main menu over the map", false, true, false},
    };
    for (const Case &c : cases) {
        if (c.menuOver) {
            tap(KEY_MENU);
            ASSERT_EQ(modalId(), IDW_MAINMENU_) << c.what;
        }
        main_setEngineLoading(c.loading ? 1 : 0);
        display_setCentre(bounds.right + 5000, bounds.top + 5000);
        std::memset(const_cast<void *>(picture->data), 0x5A, bytes);
        map_refreshMap();
        const uint8_t *p = static_cast<const uint8_t *>(picture->data);
        EXPECT_EQ(std::count(p, p + bytes, 0x5A) != static_cast<long>(bytes), c.drawn) << c.what;
        int32_t x = 0, y = 0;
        display_getCentre(&x, &y);
        EXPECT_EQ(x == bounds.right && y == bounds.top, c.drawn) << c.what;
        main_setEngineLoading(0);
        if (c.menuOver) {
            tap(KEY_CANCEL);
            ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER) << c.what;
        }
    }
}

// The navigation map zooms by speed: level 4 above 14 m/s, 3 above 8 m/s, else 2; not with the
// setting off, and not while a chosen start point stands in for the vehicle.
TEST_F(MapUpdate, NavigationZoomFollowsTheSpeed)
{
    ASSERT_EQ(map_changeMode(0), MAPMODE_NAVIGATION);
    runFor(50);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPNAVIGATION);
    struct Case {
        const char *what;
        double knots; // 1 knot = 0.5144 m/s
        bool autoZoom;
        int startPointMode;
        int zoom; // -1: left as it was
    } cases[] = {
        {"15 m/s", 29.2, true, 0, 4},         {"14 m/s", 27.3, true, 0, 3},   {"9 m/s", 17.5, true, 0, 3},
        {"8 m/s", 15.6, true, 0, 2},          {"standing", 0.0, true, 0, 2},  {"setting off", 29.2, false, 0, -1},
        {"a chosen start", 29.2, true, 1, -1},
    };
    for (const Case &c : cases) {
        prefs_setBool(MAPPREF_AUTOZOOM, c.autoZoom);
        map_getState()->startPointMode = static_cast<uint8_t>(c.startPointMode);
        map_setZoomIndex(6);
        runFor(20);
        fixHere(c.knots);
        EXPECT_EQ(map_getState()->zoomIndex, c.zoom < 0 ? 6 : c.zoom) << c.what;
    }
    map_getState()->startPointMode = 0;
}

// The navigation map hands the 3D view its clouds for the sky.
TEST_F(MapUpdate, TheNavigationMapGivesThe3DSkyItsClouds)
{
    di3Dlayr_setHorizonBitmap(nullptr);
    ASSERT_EQ(map_changeMode(0), MAPMODE_NAVIGATION);
    runFor(50);
    const GraphBitmap *clouds = nullptr;
    const ResourceEntry *t = resource_getTable();
    for (int i = 1; t[i].id != 0 || t[i].name[0] != '\0'; i++)
        if (t[i].id == IDI_3D_CLOUDS) clouds = static_cast<const GraphBitmap *>(t[i].data);
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(di3Dlayr_getHorizonBitmap(), clouds);
}

// Off the route the big turn shows the instruction's own distance, not a distance from the car.
TEST_F(MapUpdate, BigTurnOffTheRouteShowsTheInstructionsOwnDistance)
{
    saveRoute();
    layInstructions(3, 60, 700);
    openBigTurn();
    fixHere(); // a fix, and no lock on a route of made-up instructions
    char value[16], unit[8];
    map_getDistanceUnitText(unit, map_formatDistance(value, 700, sizeof value, 1), sizeof unit);
    EXPECT_STREQ(GET_STRING(IDI_MAPBIGTURN_TURNDIST), value);
    EXPECT_STREQ(GET_STRING(IDI_MAPBIGTURN_TURNDISTUNITS), unit);
    map_getState()->routeState = ROUTE_NONE;
}

// On the route the big turn measures from the car to the turn, along the route.
TEST_F(MapUpdate, BigTurnOnTheRouteMeasuresFromTheCar)
{
    fixHere();
    const WorldPoint c0 = map_getState()->savedCentre;
    DestinationRecord d{};
    d.type = 0;
    std::snprintf(d.lines[0], sizeof d.lines[0], "There");
    for (int32_t step : {5000, -5000, 3000, -3000, 8000}) {
        NamedLocation where{};
        where.x = c0.x + step;
        where.y = c0.y + step / 2;
        where.houseNumber = -1;
        std::memcpy(d.location, &where, sizeof where);
        map_setNewDestination(&d);
        host_clearDebugOutput();
        modal(0, 3);
        if (!logged("No roads a added by path_add")) break;
    }
    for (uint64_t end = host_elapsedMs() + 60000; map_getState()->routeState != ROUTE_READY; runFor(10))
        ASSERT_LT(host_elapsedMs(), end) << "the route";
    map_getState()->bigTurnEnabled = 1;
    if (map_getState()->mapMode != MAPMODE_BIGTURN) {
        map_getState()->mapMode = MAPMODE_NAVIGATION;
        ASSERT_EQ(map_changeMode(1), MAPMODE_BIGTURN);
    }
    main_setSimulation(1); // the car drives the route
    for (uint64_t end = host_elapsedMs() + 60000; !(maplock_isLocked() && maplock_isOnRoute()); runFor(100))
        ASSERT_LT(host_elapsedMs(), end) << "the car on the route";
    runFor(1500);
    main_setSimulation(2); // held where it is
    runFor(1500);
    ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBIGTURN);
    ASSERT_TRUE(maplock_isLocked() && maplock_isOnRoute());
    const int n = enguide_getNextInstrIndex();
    ASSERT_GE(n, 0);
    auto shown = [](int32_t metres) {
        char value[16], unit[8];
        map_getDistanceUnitText(unit, map_formatDistance(value, metres, sizeof value, 1), sizeof unit);
        return std::string(value) + " " + unit;
    };
    const std::string fromCar = shown(enguide_getDistanceToInstr(n)), own = shown(enguide_getInstrDistance(n));
    ASSERT_NE(fromCar, own) << "the two distances must differ for the check to tell them apart";
    EXPECT_EQ(std::string(GET_STRING(IDI_MAPBIGTURN_TURNDIST)) + " " + GET_STRING(IDI_MAPBIGTURN_TURNDISTUNITS), fromCar);
    main_setSimulation(0);
    EXPECT_EQ(map_cancelRoute(0), 1);
}

// A new journey reads the alert sets again, so that a set copied on since start-up alerts on it.
TEST_F(MapUpdate, PlanningReadsTheAlertSetsAgain)
{
    const int before = activePOI_getSetCount();
    writeFile('a', "korvex/mypoi/CAMS.ini", "[CAMS]\r\nactive=1\r\ndistance=500\r\n");
    EXPECT_EQ(activePOI_getSetCount(), before);
    fixHere();
    DestinationRecord d{};
    d.type = 0;
    std::snprintf(d.lines[0], sizeof d.lines[0], "Here");
    NamedLocation where{};
    where.x = map_getState()->savedCentre.x;
    where.y = map_getState()->savedCentre.y;
    where.houseNumber = -1;
    std::memcpy(d.location, &where, sizeof where);
    map_setNewDestination(&d);
    modal(0, 3);
    ASSERT_FALSE(logged("No roads a added by path_add")) << "the destination lies on the card";
    EXPECT_EQ(activePOI_getSetCount(), before + 1);
    EXPECT_NE(activePOI_findSet("CAMS"), nullptr);
}

// A calculation that loses its fix between slices goes on as what it was: a recalculation stays
// one ("BACK-ON-TRACK", state 3) and the route is still there for the menus.
TEST_F(MapUpdate, ACalculationThatLosesItsFixKeepsItsState)
{
    struct Case {
        const char *what;
        int recalc;
        uint8_t state;
        const char *text;
    } cases[] = {
        {"first calculation", 0, ROUTE_CALCULATING, "WAITING FOR GPS"},
        {"recalculation", 1, ROUTE_RECALCULATING, "BACK-ON-TRACK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixHere();
        saveRoute();
        // A destination a few kilometres off, on the first of these that lies on the card's roads.
        const WorldPoint c0 = map_getState()->savedCentre;
        rtv3api_clearRoute();
        for (int32_t d : {5000, -5000, 3000, -3000, 8000}) {
            NamedLocation far{};
            far.x = c0.x + d;
            far.y = c0.y + d / 2;
            far.houseNumber = -1;
            rtv3api_appendDestination(&far);
            if (rtv3api_getDestinationCount() > 0) break;
        }
        ASSERT_GT(rtv3api_getDestinationCount(), 0);
        GuiWindow *window = map_getState()->currentMapModeWindow;
        if (c.recalc) { // a route to recalculate
            map_startRouteCalculation(window, 0);
            for (uint64_t end = host_elapsedMs() + 60000; map_getState()->routeState != ROUTE_READY; runFor(10))
                ASSERT_LT(host_elapsedMs(), end) << "the first route";
        }
        map_getSettings()->iterationsPerSlice = 1;
        map_startRouteCalculation(window, c.recalc);
        ASSERT_EQ(map_getState()->routeState, c.state);
        ASSERT_LT(map_getState()->progress, 255);
        gpparse_parseSentence(rmcAt(0, 0, 0, false).c_str());
        ASSERT_FALSE(gpparse_isFixValid());
        map_stepRouteCalculation(window, map_getState()->routeState == ROUTE_RECALCULATING);
        EXPECT_EQ(map_getState()->routeState, c.state);
        EXPECT_EQ(map_hasRoute(), 1);
        EXPECT_STREQ(status(), c.text);
        EXPECT_EQ(map_cancelRoute(0), 1);
    }
}

// A road that bends: BENT ST runs 300 units east from A to B, then 300 north from B to C, alone on
// its own map beside the small card's.
class MapUpdateBentRoad : public MapUpdate {
  protected:
    static constexpr int32_t kX = 700000, kY = 4600000;
    void addMaps() override
    {
        mapgen::RoadMap m;
        m.fileName = "BENTR1.MAP";
        m.title = "Bent";
        const int a = m.addNode(kX, kY), b = m.addNode(kX + 300, kY), c = m.addNode(kX + 300, kY + 300);
        m.addSegment(a, b, 5, "BENT ST");
        m.addSegment(b, c, 5, "BENT ST");
        ASSERT_TRUE(mapgen::saveMap(hostPath('b', "korvex/maps").string(), m.fileName,
                                    mapgen::writeRoadMap(m).image));
        std::ofstream list(hostPath('b', "korvex/curmaps.ini"), std::ios::app);
        list << "[BENT]\nDescription=Bent\nEnabled=1\nMaps=" << m.fileName << "\n\n";
        ASSERT_TRUE(list.good());
    }
};

// A route planned before map matching has locked starts from the fix: a standing receiver's
// course is no heading, so the route begins on the road the car stands on, 30 m before the bend,
// whatever the course says, not on the bend's other arm that the course points along.
TEST_F(MapUpdateBentRoad, ARouteFromAFixBeforeTheLockStartsWhereTheCarStands)
{
    struct Case {
        const char *what;
        double knots, course;
    } cases[] = {
        {"standing, course north", 0, 0},   {"standing, course east", 0, 90},
        {"standing, course south", 0, 180}, {"standing, course west", 0, 270},
        {"standing, course north-east", 0, 20}, {"rolling at 2 m/s, course north", 3.9, 0},
    };
    GuiWindow *window = map_getState()->currentMapModeWindow;
    const WorldPoint at = {kX + 260, kY};
    int second = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char time[24]; // room for any int the compiler cannot rule out
        std::snprintf(time, sizeof time, "1001%02d.000", second++);
        host_gpsFeed(rmcAt(at.x, at.y, c.knots, true, c.course, time), host_elapsedMs() + 1);
        runFor(1000);
        ASSERT_TRUE(maplock_isLocked());
        const uint32_t road = maplock_getSegment();
        maplock_reset(); // the route is planned before the matching locks again
        rtv3api_clearRoute();
        NamedLocation end{};
        end.x = kX + 300;
        end.y = kY + 250;
        end.houseNumber = -1;
        rtv3api_appendDestination(&end);
        ASSERT_EQ(rtv3api_getDestinationCount(), 1);
        map_startRouteCalculation(window, 0);
        for (uint64_t until = host_elapsedMs() + 60000; map_getState()->routeState != ROUTE_READY; runFor(10))
            ASSERT_LT(host_elapsedMs(), until) << "the route";
        uint32_t count = 0;
        const uint32_t *segments = rtapibase_getLegSegments(0, &count);
        ASSERT_EQ(count, 2u) << "the route from before the bend takes both arms";
        EXPECT_EQ(segments[0], road);
        EXPECT_EQ(map_cancelRoute(0), 1);
    }
}

} // namespace

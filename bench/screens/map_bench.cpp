// The map screen on the demo unit's card: a GPS update through map_handleEvent per mode, with
// its map matching, guidance and drawing timed apart; a mode switch to its first frame; and a
// destination to the route ready (slices, iterations, ms) for a short, a middle and a long route.
//
//   bench_mapscreen DEMO_UNIT [RUNS]     (DEMO_UNIT: build/dev/demo-unit after `demo_unit`)
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "unitloop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


namespace {


std::string withChecksum(const std::string &body)
{
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// One receiver second at a position (degrees), speed in knots and course in degrees.
void feedFix(double lat, double lon, double knots, double course, int second, uint64_t at)
{
    auto dm = [](double v, int degreeDigits) {
        double a = std::fabs(v);
        int d = static_cast<int>(a);
        char out[32];
        std::snprintf(out, sizeof out, "%0*d%07.4f", degreeDigits, d, (a - d) * 60);
        return std::string(out);
    };
    char time[16];
    std::snprintf(time, sizeof time, "10%02d%02d.000", second / 60 % 60, second % 60);
    std::string ns = lat < 0 ? "S" : "N", ew = lon < 0 ? "W" : "E";
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f,%.1f", knots, course);
    host_gpsFeed(withChecksum("GPGGA," + std::string(time) + "," + dm(lat, 2) + "," + ns + "," + dm(lon, 3) + "," + ew +
                              ",1,08,1.0,100.0,M,47.0,M,,"),
                 at);
    host_gpsFeed(withChecksum("GPGSA,A,3,04,05,09,12,24,25,29,31,,,,,1.8,1.0,1.5"), at);
    host_gpsFeed(withChecksum("GPRMC," + std::string(time) + ",A," + dm(lat, 2) + "," + ns + "," + dm(lon, 3) + "," +
                              ew + "," + speed + ",120626,,,A"),
                 at);
}

struct Stats {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double median()
    {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double max() { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

bool startUnit(const std::filesystem::path &unit)
{
    host_reset();
    fwreset_all();
    host_setDrive('a', (unit / "a").string());
    host_setDrive('b', (unit / "b").string());
    host_setAutoAdvanceMs(1);
    host_setTimeLimitMs(100000000);
    unitloop_writeQuietConfig(unit / "a");
    char argument[] = "a:\\korvex\\app.bin";
    char *args[] = {argument};
    if (main_test(1, args) != 0) return false;
    for (int i = 0; i < 200000 && resource_getWindowId(guiex_getModalWindow()) != IDW_MAINMENU_; i++) {
        // The questions of a first start: language (the one offered), legal notice, message boxes.
        GuiWindow *modal = guiex_getModalWindow();
        int id = resource_getWindowId(modal);
        if (id == IDW_MESSAGE_WINDOW) guiex_endModal(modal, GUI_IDBUTTON2);
        if (id == IDW_LEGAL_WINDOW) guiex_postEvent(modal, WM_GUI_NOTIFY, IDI_LEGAL_ACCEPT, 0);
        if (id == IDW_LANGUAGESELECT && i % 100 == 0) guiex_postEvent(modal, WM_GUI_KEY, 0, KEY_OPTIONS);
        pass();
    }
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_MAP, 0);
    passUntil(host_elapsedMs() + 100);
    return map_isMapWindowOpen();
}

struct Trip {
    const char *what;
    double lat0, lon0, lat1, lon1;
};

// The receiver's clock across every trip: map matching ignores a fix whose time it has seen
// last, and would keep the lock (and so the start) of the trip before.
int g_receiverSecond = 0;

void routeTo(const Trip &t, int runs)
{
    Stats ms;
    int slices = 0, iterations = 0, status = 0;
    for (int r = 0; r < runs; r++) {
        map_cancelRoute(0);
        uint64_t at = host_elapsedMs() + 1;
        feedFix(t.lat0, t.lon0, 0, 0, g_receiverSecond++, at);
        passUntil(at + 50);
        DestinationRecord d{};
        d.type = 0;
        NamedLocation l{};
        std::snprintf(l.name, sizeof l.name, "bench");
        l.x = static_cast<int32_t>(std::lround(t.lon1 * 1e5));
        l.y = static_cast<int32_t>(std::lround(t.lat1 * 1e5));
        l.houseNumber = -1;
        std::memcpy(d.location, &l, sizeof l);
        std::snprintf(d.lines[0], sizeof d.lines[0], "bench");
        map_setNewDestination(&d);
        Clock::time_point t0 = Clock::now();
        map_handleEvent(map_getState()->currentMapModeWindow, WM_GUI_MODAL, 0, 3);
        // The receiver goes on reporting while the route is planned, as a real one does: a
        // long calculation must not end up waiting for a lost fix.
        uint64_t nextFix = host_elapsedMs() + 1000;
        for (int i = 0; i < 100000 && map_isCalculatingRoute(); i++) {
            if (host_elapsedMs() >= nextFix) {
                feedFix(t.lat0, t.lon0, 0, 0, g_receiverSecond++, nextFix);
                nextFix += 1000;
            }
            pass();
        }
        ms.add(msSince(t0));
        slices = map_getRouteCalcStats()->calls;
        iterations = map_getRouteCalcStats()->totalIterations;
        status = map_getState()->routeState;
    }
    std::printf("%-44s route %s, %d slices, %d iterations, median %.1f ms, max %.1f ms\n", t.what,
                status == ROUTE_READY ? "ready" : "not found", slices, iterations, ms.median(), ms.max());
}

// GPS updates along a straight northward run: each fix timed once through map_handleEvent and
// the repaint, and the next fix timed by its phases (matching, guidance, drawing) one by one.
void gpsUpdates(const char *what, double lat, double lon, int count)
{
    Stats whole, matching, guidance, drawing;
    GuiWindow *map = map_getState()->currentMapModeWindow;
    for (int i = 0; i < 2 * count; i++) {
        std::string lines;
        char body[160];
        double y = lat + i * 0.00004;
        std::snprintf(body, sizeof body, "GPRMC,10%02d%02d.000,A,%02d%07.4f,N,%03d%07.4f,E,20.0,0.0,120626,,,A", i / 60,
                      i % 60, static_cast<int>(y), (y - static_cast<int>(y)) * 60, static_cast<int>(lon),
                      (lon - static_cast<int>(lon)) * 60);
        gpparse_parseSentence(withChecksum(body).c_str());
        Clock::time_point t0 = Clock::now();
        if (i % 2 == 0) {
            map_handleEvent(map, WM_GUI_UPDATE, 0, 0);
            gui_redrawRect(map, &map->outerRect);
            whole.add(msSince(t0));
            continue;
        }
        maplock_update();
        matching.add(msSince(t0));
        t0 = Clock::now();
        if (map_getState()->routeState == ROUTE_READY && maplock_isLocked()) enguide_update();
        guidance.add(msSince(t0));
        t0 = Clock::now();
        map_refreshMap();
        gui_redrawRect(map, &map->outerRect);
        drawing.add(msSince(t0));
    }
    std::printf("%-44s whole %.2f ms (max %.2f): matching %.2f, guidance %.2f, drawing %.2f (medians)\n", what,
                whole.median(), whole.max(), matching.median(), guidance.median(), drawing.median());
}

int run(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mapscreen DEMO_UNIT [RUNS]\n");
        return 64;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::filesystem::path source = argv[1];
    std::filesystem::path unit = std::filesystem::temp_directory_path() / "kx-bench-mapscreen";
    std::filesystem::remove_all(unit);
    std::filesystem::copy(source, unit, std::filesystem::copy_options::recursive);
    if (!startUnit(unit)) {
        std::fprintf(stderr, "the map screen did not open\n");
        return 1;
    }
    static const Trip kTrips[] = {
        {"Monaco, short (about 2.7 km)", 43.7400, 7.4200, 43.7320, 7.4180},
        {"Monaco, middle (across it, about 3.8 km)", 43.7280, 7.4120, 43.7480, 7.4350},
        {"demo countries, long (about 53 km)", 45.00500, 6.00500, 45.15000, 6.46000},
    };
    for (const Trip &t : kTrips) routeTo(t, runs);

    // Navigation mode on a short route.
    routeTo(kTrips[0], 1);
    if (map_getState()->mapMode != MAPMODE_NAVIGATION) map_changeMode(1);
    gpsUpdates("GPS update, navigation mode", 43.7400, 7.4200, 20);
    map_forceBrowseMode();
    gpsUpdates("GPS update, browse mode", 43.7400, 7.4200, 20);
    Stats toNav, toBrowse;
    for (int r = 0; r < runs * 4; r++) {
        Clock::time_point t0 = Clock::now();
        map_changeMode(1);
        pass();
        toNav.add(msSince(t0));
        t0 = Clock::now();
        map_forceBrowseMode();
        pass();
        toBrowse.add(msSince(t0));
    }
    std::printf("%-44s to navigation %.2f ms, to browse %.2f ms (medians; key repeat 30 ms)\n",
                "mode switch to its first frame", toNav.median(), toBrowse.median());
    return 0;
}

} // namespace

int main(int argc, char **argv) { return unitloop_main(run, argc, argv); }

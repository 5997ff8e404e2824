// The settings and other unit screens on the demo unit: opening and first draw of each page,
// the map reload per step (the demo card, and a generated card of 150 maps), the map list
// windows with 150 maps, a satellite window redraw with 12 satellites, and the POI alert check
// per GPS update with 16 alert sets.
//
//   bench_settingsscreens DEMO_UNIT [RUNS] [--no-stress] [--shots DIR] [--depth 8|16]
#include "apps/activepoi.h"
#include "apps/gpssatellite.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapinfo.h"
#include "apps/mapreload.h"
#include "apps/multiroutewin.h"
#include "apps/settingsmypoi.h"
#include "apps/settingspages.h"
#include "apps/tutorial.h"
#include "engine/guidance/gpparse.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpigeo.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "mapgen.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "unitloop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Empty when --shots is not given, and reload() then takes no picture.
std::string s_shots; // --shots DIR: the reload window between its steps, as PNG
int s_depth;          // --depth 8|16


// A fresh unit from `a` and `b` up to the main menu; false when it does not get there.
bool startUnit(const fs::path &a, const fs::path &b)
{
    // The simulated unit and the program's own state are cleared first, because run() starts a
    // second unit in the same process. Drives, clock, depth and the quiet config are then set
    // before main_test() starts the program.
    host_reset();
    fwreset_all();
    host_setDrive('a', a.string());
    host_setDrive('b', b.string());
    host_setAutoAdvanceMs(1);
    // 1e11 ms is about three years of the unit's clock, far beyond what these runs use, so the
    // time limit does not end a benchmark.
    host_setTimeLimitMs(100000000000ull);
    host_forceDepth(s_depth);
    unitloop_writeQuietConfig(a);
    char argument[] = "a:\\korvex\\app.bin";
    char *args[] = {argument};
    if (main_test(1, args) != 0) return false;
    // The pass count is bounded, so a unit that never shows the main menu ends the wait instead of
    // hanging. The legal notice is the one window dismissed on the way.
    for (int i = 0; i < 200000 && resource_getWindowId(guiex_getModalWindow()) != IDW_MAINMENU_; ++i) {
        GuiWindow *modal = guiex_getModalWindow();
        if (modal != nullptr && resource_getWindowId(modal) == IDW_LEGAL_WINDOW) guiex_endModal(modal, GUI_IDOK);
        pass();
    }
    // The loop also ends when its passes run out, so the window is checked again to tell the two
    // cases apart.
    return resource_getWindowId(guiex_getModalWindow()) == IDW_MAINMENU_;
}

struct Summary {
    // Starts above any expected sample, so the first add() replaces it. Without samples it stays
    // at 1e9, while mean() avoids the division and gives 0.
    double best = 1e9, total = 0;
    int runs = 0;
    void add(double ms)
    {
        best = std::min(best, ms);
        total += ms;
        ++runs;
    }
    double mean() const { return runs > 0 ? total / runs : 0; }
};

// Opening a page (created, filled, shown and drawn), then closing it.
void pages(int runs)
{
    struct Page {
        const char *name;
        GuiWindow *(*open)();
    } list[] = {
        {"Route (1/3)", settings_createRoutes2Window},   {"Route (2/3)", settings_createRoutesWindow},
        {"Route (3/3)", settings_createRoutes1Window},   {"Language", settings_createLanguageWindow},
        {"Maps", settings_createMapsWindow},             {"Display (1/2)", settings_createDisplay0Window},
        {"Display (2/2)", settings_createDisplay1Window}, {"Alerts", settings_createAlertsWindow},
        {"Safety", settings_createAlertSpeedWindow},     {"My Data", settings_createMyDataWindow},
        {"My POI", settings_createMyPoiWindow},          {"Clear Data", settings_createClearDataWindow},
        {"Settings (2/2)", settings_createGeneralWindow}, {"Startup", settings_createStartupWindow},
        {"Measurements", settings_createMeasurementWindow}, {"Trip planner", multiroute_createWindow},
        {"Tutorial 1", tutorial_createWindow},
    };
    // The main menu that startUnit() ended on is the parent for every page; each page is closed
    // again before the next one opens.
    GuiWindow *menu = guiex_getModalWindow();
    for (const Page &p : list) {
        Summary s;
        for (int r = 0; r < runs; ++r) {
            // The clock starts before open(), so creating and filling the page count along with
            // its first draw. Closing it and the 5 ms that follow come after the sample is taken.
            Clock::time_point t = Clock::now();
            GuiWindow *w = p.open();
            if (w == nullptr) break;
            guiex_doModal(menu, w);
            pass(); // the show and its first draw
            s.add(msSince(t));
            guiex_endModal(w, GUI_IDOK);
            runFor(5);
        }
        std::printf("open and first draw %-16s best %.2f ms, mean %.2f ms\n", p.name, s.best, s.mean());
    }
}

// The five steps of a reload, each timed apart, averaged over runs.
void reload(const char *card, int runs)
{
    // Holds sums over all runs; they are divided by runs only when printed, so runs must be at
    // least 1, which run() ensures.
    double steps[MAPRELOAD_STEPS] = {};
    GuiWindow *menu = guiex_getModalWindow();
    for (int r = 0; r < runs; ++r) {
        GuiWindow *w = mapreload_createWindow();
        guiex_doModal(menu, w);
        // The step index doubles as the phase number: the loop waits while the window is still in
        // phase `step`. A phase that has already passed costs about 0 ms here.
        for (int step = 0; step < MAPRELOAD_STEPS; ++step) {
            Clock::time_point t = Clock::now();
            while (mapreload_getPhase() == step) guiex_processEvents(1);
            steps[step] += msSince(t);
            // Taken in the first run only, after phase 2 has ended and before the timer of step 3
            // starts, so writing the PNG is counted in no step.
            if (!s_shots.empty() && r == 0 && step == 2)
                host_saveScreenPng(s_shots + "/reload_" + std::to_string(host_depth()) + ".png");
        }
        runFor(20);
    }
    std::printf("map reload on %s, mean ms per step:", card);
    double total = 0;
    for (double s : steps) {
        std::printf(" %.1f", s / runs);
        total += s / runs;
    }
    std::printf(" (total %.1f ms)\n", total);
}

// Opens the internal and the card map list on the same generated index. Its sections run from
// M1000 to M1149, the first described as "Stress map 1" with the file M1000R1.MAP. Only the index
// is written, not the map files it names.
void mapLists(const fs::path &a, int runs)
{
    std::string list;
    for (int i = 0; i < 150; ++i)
        list += "[M" + std::to_string(1000 + i) + "]\r\nDescription=Stress map " + std::to_string(i + 1) +
                "\r\nEnabled=1\r\nMaps=M" + std::to_string(1000 + i) + "R1.MAP\r\nSize=1234567\r\n\r\n";
    // Binary mode keeps the \r\n endings exactly as built. The temporary stream is closed at the
    // end of the statement, so the file is complete before a window is opened.
    std::ofstream(a / "korvex" / "curmaps.ini", std::ios::binary) << list;
    GuiWindow *menu = guiex_getModalWindow();
    for (int medium = 0; medium < 2; ++medium) {
        if (medium == 1) std::ofstream(fs::path(host_drive('b')) / "korvex" / "curmaps.ini", std::ios::binary) << list;
        Summary s;
        for (int r = 0; r < runs; ++r) {
            Clock::time_point t = Clock::now();
            GuiWindow *w = medium == 0 ? mapinfo_createIntWindow() : mapinfo_createSdWindow();
            guiex_doModal(menu, w);
            pass();
            s.add(msSince(t));
            guiex_endModal(w, GUI_IDOK);
            runFor(5);
        }
        std::printf("open %s map list with 150 maps: best %.2f ms, mean %.2f ms\n", medium == 0 ? "internal" : "card",
                    s.best, s.mean());
    }
    // The internal storage is later copied for the stress unit, which would otherwise inherit this
    // list of 150 maps.
    fs::remove(a / "korvex" / "curmaps.ini");
}

// Frames an NMEA sentence: the checksum is the XOR of the characters between $ and *, as two
// upper-case hex digits. For the body "AB", 0x41 ^ 0x42 = 0x03 gives "$AB*03" and a line end.
std::string sentence(const std::string &body)
{
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

void satellites(int runs)
{
    // The sentences must agree with each other: GGA counts 12 satellites, GSA names the 12 in use,
    // and three GSV messages describe the same numbers, four each, with elevation, azimuth and
    // signal strength.
    std::string fix = sentence("GPGGA,101500.000,4344.4000,N,00725.2000,E,1,12,0.9,50.0,M,47.0,M,,") +
                      sentence("GPGSA,A,3,02,05,07,09,13,15,17,20,24,26,28,30,1.5,0.9,1.2") +
                      sentence("GPGSV,3,1,12,02,65,045,48,05,30,120,42,07,12,300,20,09,80,200,60") +
                      sentence("GPGSV,3,2,12,13,45,010,35,15,20,250,33,17,55,090,44,20,05,170,25") +
                      sentence("GPGSV,3,3,12,24,35,330,38,26,70,270,51,28,15,060,30,30,40,150,46") +
                      sentence("GPRMC,101500.000,A,4344.4000,N,00725.2000,E,30.0,90.0,120626,,,A");
    // The time given lies 1 ms ahead of the unit's clock, and the 50 ms run carries the clock past
    // it before the window is opened.
    host_gpsFeed(fix, host_elapsedMs() + 1);
    runFor(50);
    GuiWindow *w = gpssatellite_createWindow();
    guiex_doModal(guiex_getModalWindow(), w);
    runFor(1100); // a tick of the window's second timer reads the satellites
    for (int page = 1; page <= 2; ++page) {
        if (page == 2) {
            // Turns to the second page through its own button; the pass afterwards handles what
            // that left pending before the timer starts.
            guiex_sendEvent(w, WM_GUI_NOTIFY, IDI_GPSS_NEXTBUTTON_BUTNEXTUP, 0);
            pass();
        }
        const int n = runs * 20;
        Clock::time_point t = Clock::now();
        // Calls the redraw directly, without passes of the main loop, so the figure is drawing
        // alone. With 5 runs it is the mean of 100 redraws.
        for (int i = 0; i < n; ++i) gui_redrawRect(w, &w->outerRect);
        std::printf("satellite window page %d redraw with 12 satellites: %.3f ms\n", page, msSince(t) / n);
    }
    guiex_endModal(w, GUI_IDOK);
    runFor(20);
}

// 16 sets, one of them for the cards' user POIs and the unit's own (the Monaco sample's); the
// check at a user POI and in Monaco, where the sample's POIs are searched but none is in range.
void poiAlerts(const fs::path &a, int runs)
{
    fs::path folder = a / "korvex" / "mypoi";
    fs::create_directories(folder);
    std::ofstream(folder / "MY POI.ini") << "[MY POI]\r\nactive=1\r\ndistance=2000\r\nsoundwarning=0\r\n";
    // Sets already in the folder count towards the 16, including the MY POI.ini just written. If
    // that is the only one, 15 more follow, SET10 to SET24; with 16 or more, none is added.
    int sets = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(folder))
        if (e.path().extension() == ".ini" || e.path().extension() == ".INI") ++sets;
    for (int i = 0; sets < 16; ++i, ++sets)
        std::ofstream(folder / ("SET" + std::to_string(10 + i) + ".ini"))
            << "[SET" << 10 + i << "]\r\nactive=1\r\ndistance=500\r\ntime=20\r\n";
    // Has to come after the files are written, since the sets are read from them here.
    activePOI_loadSets();
    PoiSearchContext c{};
    c.categoryCode = 18;
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    PoiResult r[2];
    NamedLocation at{};
    // The location is read only when the search found something. Without a user POI there is no
    // first place to test, so the whole check is left out.
    if (enpigeo_searchPois(r, 2, "") < 1 || !enpigeo_getPoiLocation(&at, &r[0])) {
        std::printf("POI alert check: the card has no user POIs\n");
        return;
    }
    char name[2 * GEO_NAME_SIZE];
    la_decodeText(name, at.name);
    std::printf("(the user POI \"%s\" at %d,%d)\n", name, static_cast<int>(at.x), static_cast<int>(at.y));
    gpparse_setSource(GPS_SOURCE_MANUAL);
    struct Where {
        const char *name;
        int32_t x, y;
    } places[] = {{"beside a user POI", at.x + 200, at.y}, {"in Monaco (sample POIs, none in range)", 742000, 4374000}};
    for (const Where &p : places) {
        gpparse_setLongitude(p.x);
        gpparse_setLatitude(p.y);
        const int n = runs * 50;
        int fired = 0;
        Clock::time_point t = Clock::now();
        // The results are summed so that the printed line shows whether the time is that of checks
        // that fired or of checks that found nothing.
        for (int i = 0; i < n; ++i) fired += activePOI_check(nullptr);
        std::printf("activePOI_check with %d sets %s: %.3f ms per GPS update (%d of %d fired)\n",
                    activePOI_getSetCount(), p.name, msSince(t) / n, fired, n);
    }
}

int run(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_settingsscreens DEMO_UNIT [RUNS] [--no-stress] [--shots DIR] [--depth 8|16]\n");
        return 2;
    }
    // Text that is no number, zero and negative values all become 1, which keeps the divisions by
    // runs valid.
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bool stress = true;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-stress") == 0) stress = false;
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) s_shots = argv[++i];
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) s_depth = std::atoi(argv[++i]);
    }
    // Everything runs on a copy, because the benchmarks write a config, map lists and POI sets
    // into the unit; DEMO_UNIT itself is only read. Leftovers of a run that ended early are
    // removed first.
    fs::path root = fs::temp_directory_path() / "kx-bench-settings";
    fs::remove_all(root);
    fs::create_directories(root / "unit");
    fs::copy(argv[1], root / "unit", fs::copy_options::recursive);
    if (!startUnit(root / "unit" / "a", root / "unit" / "b")) {
        std::fprintf(stderr, "the demo unit did not reach the main menu\n");
        return 1;
    }
    // Each benchmark expects the main menu as the modal window and leaves it so for the next.
    // poiAlerts() comes last because it switches the GPS source to manual, while satellites()
    // relies on the fed sentences.
    pages(runs);
    reload("the demo card", runs);
    mapLists(root / "unit" / "a", runs);
    satellites(runs);
    poiAlerts(root / "unit" / "a", runs);
    if (stress) {
        fs::path card = root / "stress" / "b";
        fs::create_directories(card / "korvex");
        fs::create_directories(root / "stress" / "a");
        // The stress unit takes the demo unit's internal storage and gets only its card from the
        // generator.
        fs::copy(root / "unit" / "a", root / "stress" / "a", fs::copy_options::recursive);
        mapgen::CardOptions o;
        o.countries = 0;
        o.maps = 150;
        o.segmentsPerMap = 6000;
        o.poisPerMap = 2000;
        std::string error;
        Clock::time_point t = Clock::now();
        if (mapgen::writeCard((card / "korvex").string(), o, &error) < 0) {
            std::fprintf(stderr, "stress card: %s\n", error.c_str());
            return 1;
        }
        std::printf("(stress card of 150 maps written in %.0f ms)\n", msSince(t));
        if (!startUnit(root / "stress" / "a", card)) {
            std::fprintf(stderr, "the stress unit did not reach the main menu\n");
            return 1;
        }
        // Half the runs, as this card is much larger, but at least one: 5 runs become 2, and 1 / 2
        // = 0 is raised to 1.
        reload("the 150-map card", std::max(1, runs / 2));
    }
    fs::remove_all(root);
    return 0;
}

} // namespace

// Going through unitloop_main() turns a HostStop thrown anywhere in run() into a message and exit
// code 1.
int main(int argc, char **argv) { return unitloop_main(run, argc, argv); }

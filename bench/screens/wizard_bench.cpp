// The destination wizard on a card: a keystroke to the redrawn match list per level (area,
// street, street number, POI name) and typed prefix length 0-4; opening the wizard with the
// save file replayed; the POI entry form opened and its POI names by keystroke; adding and
// deleting a favourite in a full FavVer4.dat; building the POI type list. Pictures of the POI
// entry form at 16 and 8 bits per pixel are left in WORK.
//
//   bench_wizard DEMO_UNIT [WORK] [RUNS]   (DEMO_UNIT: build/.../demo-unit after `demo_unit`;
//                                           WORK keeps the 150-map stress card between runs)
#include "apps/destwizard.h"
#include "apps/favorites.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/poientry.h"
#include "apps/poitypes.h"
#include "apps/textentry.h"
#include "apps/tests/wizardpage.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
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
int modalId() { return resource_getWindowId(guiex_getModalWindow()); }
void notify(int id, int wait)
{
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
    runFor(static_cast<uint64_t>(wait));
}

int optionWith(const char *label) { return wizardpage_optionWith(label); }

// One typed character to the keyboard and the pass that redraws its list, in ms.
double keystroke(int c)
{
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, c);
    Clock::time_point t = Clock::now();
    pass();
    double ms = msSince(t);
    runFor(20);
    return ms;
}

struct Row {
    double open = 0; // the option pressed to its first list (empty prefix) drawn
    int matches = 0;
    bool reached = false; // the option was offered
    double ms[5] = {};
    int samples = 0;
};

// Presses the option and times the pass that searches the empty prefix and draws the page.
double openLevel(int option)
{
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, option, 0);
    Clock::time_point t = Clock::now();
    pass();
    double ms = msSince(t);
    runFor(600);
    return ms;
}

// Prefixes of the first match's text typed 1-4 characters, and deleted back to 0, runs times.
// Timed: each key; prefix 0 is the Backspace that empties the text.
Row typeLevel(int runs, double open, int matches = -1)
{
    Row row;
    row.open = open;
    row.reached = true;
    row.matches = matches >= 0 ? matches : destWizardUI_get()->count;
    if (modalId() != IDW_TEXT) return row; // few enough to be listed at once
    const TextEntry *request = text_currentRequest();
    char first[256] = "";
    if (request == nullptr || !request->getFunc(first, sizeof first, 0)) return row;
    // Rows of the POI lists may begin with a distance; the keyboard types the name.
    const char *name = first;
    if (name[0] == '(') {
        const char *close = std::strstr(name, ") ");
        if (close != nullptr) name = close + 2;
    }
    int n = static_cast<int>(std::min<size_t>(4, std::strlen(name)));
    if (n == 0) return row;
    for (int r = 0; r < runs; r++) {
        for (int i = 0; i < n; i++) row.ms[i + 1] += keystroke(static_cast<unsigned char>(name[i]));
        for (int i = n; i > 1; i--) keystroke('\b');
        row.ms[0] += keystroke('\b'); // the last character: back to the empty prefix
        // An empty text and Backspace again would leave; the keyboard stays with the empty text.
        keystroke(static_cast<unsigned char>(name[0]));
        keystroke('\b');
    }
    row.samples = runs;
    return row;
}

void printRow(const char *card, const char *level, const Row &row)
{
    if (!row.reached) {
        std::printf("  %-22s %-14s (not offered: nothing to find there)\n", card, level);
        return;
    }
    std::printf("  %-22s %-14s %8.2f", card, level, row.open);
    if (row.samples == 0) {
        std::printf("   (%d matches: %s)\n", row.matches, row.matches == 0 ? "nothing to type" : "listed at once");
        return;
    }
    for (double v : row.ms) std::printf(" %8.2f", v / row.samples);
    std::printf("   (%d matches)\n", row.matches);
}

// Picks the first match of the keyboard's list (through the list window).
bool pickFirst()
{
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    if (modalId() == IDW_TEXTLIST || modalId() == IDW_POILIST) {
        notify(modalId() == IDW_TEXTLIST ? IDI_TEXTLIST_ITEM01 : IDI_POILIST_ITEM01, 600);
        return true;
    }
    return false;
}

// The menu key, then every window left ended, down to the main menu.
void closeToMainMenu()
{
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, KEY_MENU);
    runFor(600);
    while (modalId() != IDW_MAINMENU_ && guiex_getModalWindow() != nullptr) {
        guiex_endModal(guiex_getModalWindow(), GUI_IDMENU);
        runFor(100);
    }
}

bool startUnit(const fs::path &unit, int depth = 0)
{
    host_reset();
    fwreset_all();
    if (depth != 0) host_forceDepth(depth);
    host_setDrive('a', (unit / "a").string());
    host_setDrive('b', (unit / "b").string());
    host_setAutoAdvanceMs(1);
    host_setTimeLimitMs(100000000);
    std::ofstream(unit / "a" / "config.ini")
        << "[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n";
    char argument[] = "a:\\korvex\\app.bin";
    char *args[] = {argument};
    if (main_test(1, args) != 0) return false;
    runFor(50);
    guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2); // the legal notice
    runFor(50);
    return modalId() == IDW_MAINMENU_;
}

// The country list's row with that name (the first row when none has it).
void chooseCountry(const char *name)
{
    static const int rows[] = {IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM02, IDI_TEXTLIST_ITEM03, IDI_TEXTLIST_ITEM04,
                               IDI_TEXTLIST_ITEM05, IDI_TEXTLIST_ITEM06, IDI_TEXTLIST_ITEM07, IDI_TEXTLIST_ITEM08};
    int row = rows[0];
    for (int id : rows)
        if (name != nullptr && std::strcmp(GET_STRING(id), name) == 0) row = id;
    runFor(600);
    notify(row, 600);
}

void benchCard(const char *card, const fs::path &unit, int runs, const char *country)
{
    fs::remove(unit / "a" / "destdata.dat");
    if (!startUnit(unit)) {
        std::printf("  %-22s the unit did not reach the main menu\n", card);
        return;
    }
    notify(IDI_MAINMENU_DESTINATION, 20);
    notify(IDI_DESTMENU_ADDRESS, 600);
    if (modalId() == IDW_TEXTLIST) chooseCountry(country);
    if (modalId() != IDW_DESTWIZARDSEARCHOPTIONS) {
        std::printf("  %-22s no option page after the country\n", card);
        return;
    }
    Row town, street, number, poi;
    std::printf("  %-22s options:", card);
    for (int id : {IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON2,
                   IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON3, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON4,
                   IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON5, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6})
        if (GET_ICON(id)->visible) std::printf(" \"%s\"", GET_STRING(id));
    std::printf("\n");
    // A country lists its areas, towns among them; a region's page its towns.
    const char *areas = optionWith("Find area") != 0 ? "Find area" : "Find town/city";
    if (optionWith(areas) != 0) {
        town = typeLevel(runs, openLevel(optionWith(areas)));
        if (modalId() == IDW_TEXT && destWizardUI_get()->count == 0) {
            // No town under this country: the streets and POIs of the whole country instead.
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
            runFor(600);
        }
        if (modalId() == IDW_TEXTLIST) notify(IDI_TEXTLIST_ITEM01, 600);
        if (modalId() == IDW_TEXT) pickFirst();
        // The area chosen was a region: its first town, untimed.
        if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Find town/city") != 0) {
            notify(optionWith("Find town/city"), 600);
            if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
            if (modalId() == IDW_TEXTLIST) notify(IDI_TEXTLIST_ITEM01, 600);
        }
    }
    if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Find place of interest") != 0) {
        notify(optionWith("Find place of interest"), 600);
        if (modalId() == IDW_POILIST) {
            runFor(600);
            poi = typeLevel(runs, openLevel(IDI_POILIST_ITEM01)); // any type
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
            runFor(600);
            if (modalId() == IDW_POILIST) guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, KEY_CANCEL);
            runFor(600);
        }
    }
    if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Find street") != 0) {
        street = typeLevel(runs, openLevel(optionWith("Find street")));
        if (modalId() == IDW_TEXTLIST) notify(IDI_TEXTLIST_ITEM01, 600);
        if (modalId() == IDW_TEXT) pickFirst();
    }
    if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Enter street number") != 0)
        number = typeLevel(runs, openLevel(optionWith("Enter street number")));
    printRow(card, "area/town", town);
    printRow(card, "street", street);
    printRow(card, "street number", number);
    printRow(card, "POI name", poi);

    // The chain is saved when the wizard closes; opening after a map reload replays it.
    closeToMainMenu();
    double open = 0;
    int opens = 0;
    for (int r = 0; r < runs; r++) {
        Clock::time_point t = Clock::now();
        GuiWindow *wizard = destWizardUI_open(0, 1);
        if (wizard == nullptr) break;
        guiex_doModal(guiex_getModalWindow(), wizard);
        pass();
        open += msSince(t);
        opens++;
        int chain = destWizardUI_get()->chainLength;
        if (r == 0) std::printf("  %-22s replayed chain of %d\n", card, chain);
        guiex_endModal(wizard, GUI_IDMENU);
        runFor(100);
        while (modalId() != IDW_MAINMENU_ && guiex_getModalWindow() != nullptr) {
            guiex_endModal(guiex_getModalWindow(), GUI_IDMENU);
            runFor(100);
        }
    }
    if (opens > 0) std::printf("  %-22s open with replay  %8.2f ms\n", card, open / opens);

    double types = 0;
    int count = 0;
    for (int r = 0; r < runs; r++) {
        Clock::time_point t = Clock::now();
        count = poientry_loadPoiTypes(1);
        types += msSince(t);
    }
    std::printf("  %-22s POI type list of %d types  %8.3f ms\n", card, count, types / runs);
}

// The keyboard's matches as its list has them.
int listedMatches()
{
    const TextEntry *request = text_currentRequest();
    int n = 0;
    while (request != nullptr && n < 10000 && request->getFunc(nullptr, 0, n)) n++;
    return n;
}

// The POI entry form: opened over the main menu and drawn (its category, country and type
// searches included), then Next to the keyboard of POI names and prefixes 0-4 typed.
void benchPoiEntry(const char *card, const fs::path &unit, int runs)
{
    if (!startUnit(unit)) {
        std::printf("  %-22s the unit did not reach the main menu\n", card);
        return;
    }
    double open = 0;
    GuiWindow *form = nullptr;
    for (int r = 0; r < runs; r++) {
        Clock::time_point t = Clock::now();
        form = poientry_createWindow(0);
        if (form == nullptr) break;
        guiex_doModal(guiex_getModalWindow(), form);
        pass();
        open += msSince(t);
        runFor(600);
        if (r + 1 < runs) {
            guiex_endModal(form, GUI_IDOK);
            runFor(100);
        }
    }
    if (form == nullptr || modalId() != IDW_POISELECT) {
        std::printf("  %-22s the POI entry form did not open\n", card);
        return;
    }
    PoiEntryView view = poientry_view();
    std::printf("  %-22s POI entry form opened %8.2f ms (%d categories, %d countries, %d types)\n", card,
                open / runs, view.categoryCount, view.countryCount, view.typeCount);
    double next = openLevel(IDI_POISELECT_BUTTONNEXT_BUTNEXTUP);
    if (modalId() != IDW_TEXT) {
        std::printf("  %-22s no keyboard of POI names\n", card);
        return;
    }
    printRow(card, "POI entry name", typeLevel(runs, next, listedMatches()));
    // Closed, so its cycle items go back to their pool before the next start-up resets it.
    closeToMainMenu();
}

// The POI entry form as the unit shows it, at depth bits per pixel.
void shootPoiEntry(const fs::path &unit, int depth, const fs::path &png)
{
    if (!startUnit(unit, depth)) return;
    GuiWindow *form = poientry_createWindow(0);
    if (form == nullptr) return;
    guiex_doModal(guiex_getModalWindow(), form);
    runFor(600);
    if (!host_saveScreenPng(png.string())) std::printf("  no picture written to %s\n", png.string().c_str());
    closeToMainMenu();
}

void benchFavourites(const fs::path &unit, int runs)
{
    if (!startUnit(unit)) return;
    favorites_clearHome();
    favorites_clearFavourites();
    uint8_t record[FAV_RECORD_SIZE];
    auto make = [&](int i) {
        std::memset(record, 0, sizeof record);
        std::snprintf(reinterpret_cast<char *>(record), FAV_NAME_SIZE, "PLACE %04d", (i * 7919) % 10000);
        uint32_t one = 1;
        std::memcpy(record + FAV_STOP_COUNT, &one, 4);
    };
    for (int i = 0; favorites_count() < FAV_MAX_RECORDS - 1 && i < 400; i++) {
        make(i);
        favorites_add(record);
    }
    double add = 0, del = 0;
    for (int r = 0; r < runs; r++) {
        Clock::time_point t = Clock::now();
        favorites_delete(100);
        del += msSince(t);
        make(1000 + r);
        t = Clock::now();
        favorites_add(record);
        add += msSince(t);
    }
    auto records = static_cast<int>(fs::file_size(unit / "a" / "FavVer4.dat") / FAV_RECORD_SIZE);
    std::printf("  FavVer4.dat of %d records (%d used, the home slot empty): add %.3f ms, delete %.3f ms"
                " (each a whole-file write)\n",
                records, favorites_count(), add / runs, del / runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_wizard DEMO_UNIT [WORK] [RUNS]\n");
        return 2;
    }
    fs::path demo = argv[1];
    fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "kx-bench-wizard";
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    try {
        fs::path monaco = work / "demo-unit";
        fs::remove_all(monaco);
        fs::create_directories(monaco);
        fs::copy(demo, monaco, fs::copy_options::recursive);
        fs::path stress = work / "stress-150";
        if (!fs::exists(stress / "b" / "korvex" / "curmaps.ini")) {
            mapgen::CardOptions o;
            o.countries = 0;
            o.maps = 150;
            o.segmentsPerMap = 2000;
            o.poisPerMap = 200;
            fs::create_directories(stress / "a");
            std::string error;
            if (mapgen::writeCard((stress / "b" / "korvex").string(), o, &error) < 0) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        std::printf("Keystroke to redrawn list, ms: the option pressed to its list, then by typed prefix length"
                    " 0 1 2 3 4 (mean of %d)\n",
                    runs);
        benchCard("demo unit (Monaco)", monaco, runs, "MONACO");
        // The stress card's maps lie in ZENTRALIA; its other countries hold only POIs.
        benchCard("150-map stress card", stress, runs, "ZENTRALIA");
        benchPoiEntry("demo unit (Monaco)", monaco, runs);
        benchPoiEntry("150-map stress card", stress, runs);
        benchFavourites(monaco, runs * 4);
        shootPoiEntry(monaco, 16, work / "poiselect-16.png");
        shootPoiEntry(monaco, 8, work / "poiselect-8.png");
    } catch (const HostStop &stop) {
        std::fprintf(stderr, "the unit stopped (%d): %s\n", static_cast<int>(stop.kind), stop.text.c_str());
        return 1;
    }
    return 0;
}

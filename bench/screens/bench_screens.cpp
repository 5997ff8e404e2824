// Start-up of the headless unit to the main menu drawn (no maps), and creating and
// destroying the largest window of the catalogue.
//
//   bench_screens [RUNS]
#include "platform/fwreset.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "guicore/guimem.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/host/headless/hostunit.h"
#include "unitloop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>



// Runs passes of the application's main loop until the main menu is the modal window. It also
// returns when main_loopPass reports an end, so a start that quits does not hang the benchmark.
static void runUntilMainMenu()
{
    uint32_t lastKey = 0;
    int exitValue = 0;
    while (resource_getWindowId(guiex_getModalWindow()) != IDW_MAINMENU_) {
        GuiWindow *modal = guiex_getModalWindow();
        // The legal notice is accepted at once.
        if (modal != nullptr && resource_getWindowId(modal) == IDW_LEGAL_WINDOW) guiex_endModal(modal, GUI_IDOK);
        if (main_loopPass(&lastKey, &exitValue)) return;
    }
}

static int run(int argc, char **argv);

int main(int argc, char **argv) { return unitloop_main(run, argc, argv); }

static int run(int argc, char **argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "kx-bench-screens";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "b");
    unitloop_writeQuietConfig(root / "a");

    // best starts above any likely time, so the first run replaces it. The first run is also
    // reported by itself, though it stays part of the mean.
    double best = 1e9, total = 0, first = 0;
    for (int r = 0; r < runs; r++) {
        // Each run begins from a reset unit; the drives and clock settings are applied after the
        // resets and before main_test.
        host_reset();
        fwreset_all();
        host_setDrive('a', (root / "a").string());
        host_setDrive('b', (root / "b").string());
        host_setAutoAdvanceMs(1);
        host_setTimeLimitMs(100000000);
        // A writable array, because argv entries are char * and C++ does not convert a string
        // literal to that.
        char argument[] = "a:\\korvex\\app.bin";
        char *args[] = {argument};
        // Started after the resets and settings, so the time covers main_test and the loop up to
        // the main menu.
        Clock::time_point t = Clock::now();
        if (main_test(1, args) != 0) return 1;
        runUntilMainMenu();
        double ms = msSince(t);
        if (r == 0) first = ms;
        best = ms < best ? ms : best;
        total += ms;
    }
    std::printf("start-up to the main menu drawn: first %.2f ms, best %.2f ms, mean %.2f ms over %d runs\n",
                first, best, total / runs, runs);

    // The window with the most controls.
    ResourceEntry *t = guidef_resourceTable();
    int largest = 0, largestControls = 0;
    for (int i = 1; i < guidef_resourceCount; i++) {
        // Considers entries whose id equals their index and whose name marks a window; others
        // cannot be the start of a count.
        if (t[i].id != i || std::strncmp(t[i].name, "IDW_", 4) != 0) continue;
        // The controls of a window follow it in the table up to the next IDW_ or IDS_ name.
        // Entries whose id differs from their index are passed over without ending the count.
        int controls = 0;
        for (int k = i + 1; k < guidef_resourceCount && std::strncmp(t[k].name, "IDW_", 4) != 0 &&
                            std::strncmp(t[k].name, "IDS_", 4) != 0;
             k++)
            if (t[k].id == k) controls++;
        // The strict comparison keeps the earliest window when two have equally many controls.
        if (controls > largestControls) {
            largest = i;
            largestControls = controls;
        }
    }
    const int cycles = 2000;
    // The first pass creates and destroys without showing, the second also shows the window, so
    // the difference between them is the cost of drawing and repainting.
    for (int shown = 0; shown < 2; shown++) {
        Clock::time_point c = Clock::now();
        for (int n = 0; n < cycles; n++) {
            GuiWindow *w = guiex_createWindow(largest, guiex_defaultWndProc);
            if (w == nullptr) return 1;
            if (shown) gui_showWindow(w, 1);
            guiex_destroyWindow(w);
        }
        // Milliseconds for 2000 cycles become microseconds per cycle: 500 ms gives 250 us.
        double us = msSince(c) * 1000.0 / cycles;
        std::printf("create and destroy %s (%d controls)%s: %.1f us\n", t[largest].name, largestControls,
                    shown ? ", shown and drawn, then the screen below repainted" : ", not shown", us);
    }
    std::filesystem::remove_all(root);
    return 0;
}

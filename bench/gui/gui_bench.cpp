// Figures of the GUI core on the simulated unit:
// - full-screen invalidate and repaint of 15 windows with 40 controls: microseconds per
//   repaint and pixels filled per repaint beside the 76800 of the screen (overdraw);
// - message post plus dispatch, per message;
// - thin lines, plain and anti-aliased, pixels per second at 8 and 16 bits per pixel.
#include "apps/guiex.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sums the clip areas drawControl reports over all rounds. benchRepaint zeroes it just before
// timing and divides it by the rounds, because regionFill counts one repaint only.
int64_t g_filled; // pixels filled by the control draw functions

// Rect edges are inclusive and top is the larger y, hence the + 1 on both sides: the full screen,
// 0 to 319 by -239 to 0, gives 320 * 240 = 76800. The first factor is widened so that the product
// is taken in 64 bits.
int64_t area(const Rect &r) { return int64_t{r.right - r.left + 1} * (r.top - r.bottom + 1); }

// Serves both as the title draw function and as the draw function of each bench control. It is
// handed the whole rectangle but counts the clip only, so a control drawn in several clipped
// pieces adds the area of each piece, not its full size each time.
void drawControl(GuiWindow *, GuiIcon *icon, const Rect *r, const Rect *clip)
{
    if (icon->backColour == GUI_COLOUR_NONE) return;
    graph_fillRect(r, colour_getDisplayColour(icon->backColour));
    g_filled += area(*clip);
}

// What the toolkit itself fills: each region once, unless its colour is none.
int64_t regionFill(const GuiWindow *w)
{
    int64_t total = 0;
    for (WindowRegion *g = gui_first<WindowRegion>(w->regions); g != nullptr; g = gui_next(g)) {
        // Client regions take the window's client colour and every other kind takes the frame
        // colour, so a window without a frame colour adds its client area alone.
        uint32_t colour = g->kind == GUI_REGION_CLIENT ? w->clientColour : w->frameColour;
        if (colour != GUI_COLOUR_NONE) total += area(g->rect);
    }
    // The recursion takes in the whole tree below the window, so a call on the background window
    // covers every window shown.
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) total += regionFill(c);
    return total;
}

// benchRepaint and benchMessages both begin here, so neither builds on the other's windows. The
// background window is created last, and benchRepaint needs it as the parent of its own windows.
void startUnit(int depth)
{
    host_reset();
    os_reset();
    os_setScreenDepth(depth);
    graph_reinit();
    gui_setTitleDrawFunction(drawControl);
    gui_createBackgroundWindow();
}

void benchRepaint()
{
    startUnit(16);
    // The fixed seed gives the same layout on each run. Positions and colours come from this one
    // sequence, so an added or removed draw changes everything placed after it.
    std::mt19937 rng(1);
    int controls = 0;
    // Fourteen windows and the background window make the fifteen that are measured.
    for (int i = 0; i < 14; i++) {
        int x = static_cast<int>(rng() % 200), y = -static_cast<int>(rng() % 120);
        // The fields are left, bottom, right, top, with y falling down the screen. A window is 111
        // by 91 pixels; the extremes x = 199 and y = -119 end at 309 and -209, so each one lies
        // wholly on the 320 by 240 screen.
        Rect r = {x, y - 90, x + 110, y};
        GuiWindow *w = gui_createPlainWindow(&r, gui_backgroundWindow);
        w->clientColour = static_cast<uint32_t>(rng() % 20);
        gui_showWindow(w, 1);
        int here = i < 12 ? 3 : 2; // 12 * 3 + 2 * 2 = 40
        for (int k = 0; k < here; k++, controls++) {
            // The controls stand in a row 34 pixels apart, each 31 wide: the first covers 4 to 34
            // and the third 72 to 102, inside the window's 111 pixels.
            Rect place = {4 + k * 34, -60, 34 + k * 34, -8};
            GuiIcon *icon = gui_createBareIcon(&place, w, nullptr);
            icon->draw = drawControl;
            icon->backColour = static_cast<uint32_t>(rng() % 30);
            icon->frameStyle = static_cast<uint8_t>(1 + k % 7);
            gui_showIcon(w, icon, 1);
        }
    }
    // Taken once after all windows are shown, since the layout stays the same during the timed
    // rounds.
    int64_t regionPixels = regionFill(gui_backgroundWindow);
    const int rounds = 2000;
    g_filled = 0;
    auto start = Clock::now();
    for (int i = 0; i < rounds; i++) gui_redrawRect(gui_backgroundWindow, &gui_screenRect);
    double s = secondsSince(start);
    double perRepaint = static_cast<double>(regionPixels) + static_cast<double>(g_filled) / rounds;
    std::printf("repaint: %d windows, %d controls, %d regions: %.1f us per full repaint, "
                "%.0f pixels filled per repaint (%.2f x the 76800 of the screen; frame lines not counted)\n",
                gui_windowsInUse(), controls, gui_windowRegionsInUse(), s * 1e6 / rounds, perRepaint,
                perRepaint / 76800.0);
}

// Does no work and returns 1 for every message, so the time measured is that of posting and
// dispatching.
int countingProc(GuiWindow *, int32_t, int32_t, int32_t) { return 1; }

void benchMessages()
{
    startUnit(16);
    guiex_reset();
    // The definition and the resource table hold the addresses of these objects; being static,
    // they stay valid after this function returns.
    static GuiWindow *slot;
    static char title[GUI_TITLE_SIZE];
    static WindowDef def;
    def.slot = &slot;
    def.rect = {10, -100, 100, -10};
    def.title = title;
    def.frameColour = GUI_COLOUR_NONE;
    static ResourceEntry table[] = {{"", 0, nullptr, nullptr, 0}, {"IDW_BENCH", 1, &def, title, GUI_TITLE_SIZE},
                                    {"", 0, nullptr, nullptr, 0}};
    resource_setTable(table);
    GuiWindow *w = guiex_createWindow(1, countingProc);
    // The product, 1980000 messages, fits an int, which the division and the printf below rely on.
    const int batches = 20000, perBatch = 99;
    auto start = Clock::now();
    for (int b = 0; b < batches; b++) {
        for (int i = 0; i < perBatch; i++) guiex_postEvent(w, WM_GUI_NOTIFY, i, 0);
        guiex_processEvents(perBatch);
    }
    double s = secondsSince(start);
    std::printf("messages: %.1f ns per post and dispatch (%d messages)\n", s * 1e9 / (batches * perBatch),
                batches * perBatch);
}

void benchLines()
{
    for (int depth : {8, 16}) {
        std::vector<uint16_t> pixels(320 * 240);
        GraphContext c{};
        c.pixels = pixels.data();
        c.width = 320;
        c.height = 240;
        c.depth = static_cast<uint32_t>(depth);
        c.clip = {0, -239, 319, 0};
        graph_setContext(&c);
        graph_buildPalette565();
        std::mt19937 rng(7);
        struct Line {
            int x0, y0, x1, y1;
        };
        std::vector<Line> lines(4096);
        int64_t steps = 0;
        for (Line &l : lines) {
            l = {static_cast<int>(rng() % 320), -static_cast<int>(rng() % 240), static_cast<int>(rng() % 320),
                 -static_cast<int>(rng() % 240)};
            // A line takes one step per pixel along its longer axis, both ends included: from (0,
            // 0) to (10, -4) that is 11 steps.
            steps += std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)) + 1;
        }
        const int rounds = 100;
        auto start = Clock::now();
        for (int r = 0; r < rounds; r++)
            for (const Line &l : lines) graph_drawLine(l.x0, l.y0, l.x1, l.y1, 0, 0x1234 + r);
        double plain = secondsSince(start);
        // The same lines and rounds are drawn again, so the step count serves for both figures.
        start = Clock::now();
        for (int r = 0; r < rounds; r++)
            for (const Line &l : lines) graph_drawLineAA(l.x0, l.y0, l.x1, l.y1, 0, 0x4321 + r);
        double aa = secondsSince(start);
        // An anti-aliased step blends two pixels.
        std::printf("lines at depth %d: plain %.1f Mpixel/s, anti-aliased %.1f Mpixel/s\n", depth,
                    static_cast<double>(steps) * rounds / plain / 1e6, 2.0 * static_cast<double>(steps) * rounds / aa / 1e6);
    }
}

} // namespace

int main()
{
    // Read before the benchmarks add their own load; if the file cannot be opened the string stays
    // empty and the run goes on.
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("load average: %s\n", load.c_str());
    benchRepaint();
    benchMessages();
    benchLines();
    return 0;
}

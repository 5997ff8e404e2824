// The map bitmap the display harnesses draw into: 320 x 240 at 16 bits between two guard bands
// that no pixel may reach, and a tiny screen as the current surface.
#pragma once

#include "engine/display/dicolour.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

struct GuardedMap {
    static constexpr int kW = 320, kH = 240, kGuard = 4096;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kW * kH + 2 * kGuard);
    GraphBitmap map{};
};

// Fills the guards, makes the screen current and the display's colours; the bitmap to draw into.
inline GraphBitmap *guardedmap_begin(GuardedMap *g)
{
    std::fill(g->pixels.begin(), g->pixels.end(), 0xA5A5);
    g->map = {};
    g->map.width = GuardedMap::kW;
    g->map.height = GuardedMap::kH;
    g->map.depth = 16;
    g->map.data = g->pixels.data() + GuardedMap::kGuard;
    static GraphContext screen{};
    static uint16_t screenPixels[4];
    screen.pixels = screenPixels;
    screen.width = screen.height = 2;
    screen.depth = 16;
    graph_setContext(&screen);
    dicolour_init();
    return &g->map;
}

// A pixel written into either guard band ends the run.
inline void guardedmap_check(const GuardedMap &g)
{
    for (int i = 0; i < GuardedMap::kGuard; i++)
        if (g.pixels[size_t(i)] != 0xA5A5 || g.pixels[g.pixels.size() - 1 - size_t(i)] != 0xA5A5) std::abort();
}

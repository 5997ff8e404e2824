// Frames of the map display over a town map whose sector tables and sector data are the
// input. A fatal stop of the engine is a controlled end; a read or write out of bounds, or a
// pixel written outside the map bitmap, is not.
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/diinit.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enformat.h"
#include "fuzzmapunit.h"
#include "mapgen.h"

#include <cstdlib>
#include <vector>

namespace {

mapgen::MapImage s_base;
uint32_t s_tablesAt;

void setUp()
{
    fuzzmapunit_start("display");
    mapgen::RoadMap town = fuzzmapunit_town();
    s_base = mapgen::writeRoadMap(town).image;
    s_tablesAt = mapgen::get32(s_base.chk, 4 + size_t(FMT_RC_SECTOR_TABLE) * 20) & 0x7FFFFFFF;
}

void drawFrames()
{
    if (!fuzzmapunit_loadMap()) return;
    // A guard band around the picture: any pixel written there is a fault.
    constexpr int kW = 320, kH = 240, kGuard = 4096;
    static std::vector<uint16_t> pixels(kW * kH + 2 * kGuard);
    std::fill(pixels.begin(), pixels.end(), 0xA5A5);
    GraphBitmap map{};
    map.width = kW;
    map.height = kH;
    map.depth = 16;
    map.data = pixels.data() + kGuard;
    GraphContext screen{};
    static uint16_t screenPixels[4];
    screen.pixels = screenPixels;
    screen.width = screen.height = 2;
    screen.depth = 16;
    graph_setContext(&screen);
    dicolour_init();
    display_setCentre(1000000 + 2000, 5000000 + 1500);
    for (uint32_t scale : {50u, 700u, 1000u, 5000u, 30000u, 600000u}) {
        display_setScale(scale);
        display_redraw(&map);
    }
    for (int i = 0; i < kGuard; i++)
        if (pixels[size_t(i)] != 0xA5A5 || pixels[pixels.size() - 1 - size_t(i)] != 0xA5A5) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (setUp(), true);
    (void)ready;
    mapgen::MapImage image = s_base;
    for (size_t i = 0; i < size && s_tablesAt + i < image.file.size(); ++i) image.file[s_tablesAt + i] = data[i];
    fuzzmapunit_save(image);
    try {
        drawFrames();
    } catch (const HostStop &) {
        // A fatal stop of the engine: controlled, not a fault.
    }
    return 0;
}

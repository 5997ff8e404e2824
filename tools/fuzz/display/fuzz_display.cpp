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
#include "guardedmap.h"
#include "mapgen.h"

#include <cstdlib>
#include <vector>

namespace {

mapgen::MapImage s_base;
uint32_t s_tablesAt;

void setUp()
{
    fuzzmapunit_start("display");
    eninit_setUpperStart(ENINIT_START_DISPLAY, diinit_init); // the product's main installs it
    mapgen::RoadMap town = fuzzmapunit_town();
    s_base = mapgen::writeRoadMap(town).image;
    s_tablesAt = mapgen::get32(s_base.chk, 4 + size_t(FMT_RC_SECTOR_TABLE) * 20) & 0x7FFFFFFF;
}

void drawFrames()
{
    if (!fuzzmapunit_loadMap()) return;
    static GuardedMap guarded;
    GraphBitmap &map = *guardedmap_begin(&guarded);
    display_setCentre(1000000 + 2000, 5000000 + 1500);
    for (uint32_t scale : {50u, 700u, 1000u, 5000u, 30000u, 600000u}) {
        display_setScale(scale);
        display_redraw(&map);
    }
    guardedmap_check(guarded);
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

// Map display frames on the demo card at five scales, 2D, 16 bits: ms per whole frame and per
// layer (areas with the background, roads with their one-way arrows), sides interleaved.
#include "engine/display/diframe.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "interleave.h"
#include "mapview.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::string card = argc > 1 ? argv[1] : "build/demo-unit/b";
    // The view: the given LON,LAT, else the centre of all maps.
    mapview::Options o;
    o.card = card;
    o.scale = 1000;
    if (argc > 2 && mapview::parseLonLat(argv[2], &o.lon, &o.lat)) o.at = true;
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(o, &picture, &error)) {
        std::fprintf(stderr, "bench_display: %s\n", error.c_str());
        return 1;
    }
    std::printf("map display on %s (%d road maps), centre %.5f,%.5f, load %s\n", card.c_str(), picture.roadMaps,
                picture.lon / 1e5, picture.lat / 1e5, bench_loadAverage().c_str());
    std::printf("budget: a frame within navigation mode's 30 ms key repeat; host goal 10 ms\n");
    GraphBitmap map{};
    map.width = 320;
    map.height = 240;
    map.depth = 16;
    map.data = picture.pixels.data();
    GraphContext mapContext;
    graph_getContext(&mapContext);
    mapContext.pixels = picture.pixels.data();
    mapContext.width = 320;
    mapContext.height = 240;
    mapContext.clip = {0, -239, 319, 0};
    for (uint32_t scale : {300u, 1000u, 5000u, 30000u, 300000u}) {
        display_setScale(scale);
        Viewport frame;
        auto layer = [&](void (*draw)(Viewport *)) {
            GraphContext saved;
            graph_getContext(&saved);
            graph_setContext(&mapContext);
            diviewport_copyForFrame(display_getViewport(), &frame);
            diroadstyle_reset(diviewport_getRoadStyle());
            dionewaybuffer_clear(diviewport_getOneWayBuffer());
            draw(&frame);
            graph_setContext(&saved);
        };
        std::vector<BenchSide> sides = {
            {"frame", [&] { display_redraw(&map); }},
            {"areas and background", [&] { layer(diworld_drawAreas); }},
            {"roads",
             [&] {
                 layer([](Viewport *f) {
                     diworld_drawRoads(f);
                     dionewaybuffer_draw(diviewport_getOneWayBuffer(), f);
                 });
             }},
        };
        bench_interleave(sides, 7, 5);
        std::printf("scale %u m (ms per call, slowest - median):\n", scale);
        for (const BenchSide &s : sides)
            std::printf("  %-22s %8.3f - %8.3f ms\n", s.name.c_str(), bench_max(s.seconds) * 1e3,
                        bench_median(s.seconds) * 1e3);
    }
    return 0;
}

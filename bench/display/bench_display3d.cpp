// The 3D view on the Monaco card: whole frames and layers at the camera distances of five zoom
// steps, with a route and buildings shaded (2) and textured (4), 16 bits; the store's counters;
// a full store; and the frame's plain fills replayed by our filler and by cairo, interleaved.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/display/dibuilding.h"
#include "engine/display/diframe.h"
#include "engine/display/dijourney.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "engine/display/diroad.h"
#include "engine/display/diworld.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "interleave.h"
#include "mapview.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A recorded polygon with its own copies of the vertices and ring starts, so it stays valid after
// the callback returns. rings holds indices into v.
struct Fill {
    std::vector<PolyVertex> v;
    std::vector<int16_t> rings;
    int colour;
};
std::vector<Fill> g_fills;

// Called once per plain fill while the recorder is set, and appends to g_fills. starts is read
// only when there are rings, so it may be null otherwise.
void record(int count, const PolyVertex *v, int rings, const int16_t *starts, int colour)
{
    Fill f{std::vector<PolyVertex>(v, v + count), {}, colour};
    if (rings > 0) f.rings.assign(starts, starts + rings);
    g_fills.push_back(std::move(f));
}

void report(const std::vector<BenchSide> &sides)
{
    for (const BenchSide &s : sides)
        std::printf("  %-28s %8.3f - %8.3f ms\n", s.name.c_str(), bench_max(s.seconds) * 1e3,
                    bench_median(s.seconds) * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    std::string card = argc > 1 ? argv[1] : "build/demo-unit/b";
    std::string storage = argc > 2 ? argv[2] : "build/demo-unit/a";
    mapview::Options o;
    o.card = card;
    o.storage = storage;
    o.threeD = true;
    o.at = true;
    mapview::parseLonLat("7.4236,43.7350", &o.lon, &o.lat);
    mapview::parseRoute("7.4180,43.7330;7.4270,43.7420", &o.route);
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(o, &picture, &error)) {
        std::fprintf(stderr, "bench_display3d: %s\n", error.c_str());
        return 1;
    }
    std::printf("3D map display on %s (%d road maps), Monaco centre, route status %d, load %s\n", card.c_str(),
                picture.roadMaps, picture.routeStatus, bench_loadAverage().c_str());
    std::printf("budget: a frame within navigation mode's 30 ms key repeat; host goal 20 ms\n");
    GraphBitmap map{};
    map.width = 320;
    map.height = 240;
    map.depth = 16;
    map.data = picture.pixels.data();
    // Built after the render, since it points into the picture's pixels; the picture must stay
    // alive and its buffer unmoved for as long as this is used.
    GraphContext mapContext;
    graph_getContext(&mapContext);
    mapContext.pixels = picture.pixels.data();
    mapContext.width = 320;
    mapContext.height = 240;
    mapContext.depth = 16;
    mapContext.clip = {0, -239, 319, 0};
    // flip alternates between 1 and 0, so the latitude differs from the previous call each time
    // but never drifts more than one unit from the start.
    int flip = 0;
    // Every frame moves the camera by a unit, so the set-up is rebuilt as when driving.
    auto nudge = [&] { di3Dengi_setCentre(o.lat + (flip ^= 1), o.lon); };

    // Two building modes at five distances make ten tables. The mode and the distance stay set
    // after the loop, so later steps choose their own.
    for (int mode : {2, 4})
        for (int32_t distance : {150, 250, 500, 1000, 2000}) {
            dibuilding_setRenderMode(mode);
            di3Dengi_setCameraDistance(distance);
            Viewport frame;
            // Runs one layer on a fresh copy of the viewport with the picture as target, then puts
            // the previous context back. The copy is included in the time of each layer.
            auto layer = [&](void (*draw)(Viewport *)) {
                GraphContext saved;
                graph_getContext(&saved);
                graph_setContext(&mapContext);
                diviewport_copyForFrame(display_getViewport(), &frame);
                draw(&frame);
                graph_setContext(&saved);
            };
            // One frame for the counters, then the store is refilled by the areas side.
            display_redraw(&map);
            // Taken by value, because the timed sides draw again and would change the figures
            // before they are printed.
            Di3DStats stats = *di3Dengi_getStats();
            const DiCounters counters = distats_counters;
            std::vector<BenchSide> sides = {
                {"frame", [&] { nudge(), display_redraw(&map); }},
                {"set-up (camera, store reset)",
                 [&] {
                     // The camera has to move before the frame begins, or the set-up would be
                     // measured with nothing changed.
                     nudge();
                     di3Dengi_beginFrame();
                     di3Dengi_resetPolygons();
                 }},
                {"areas and store fill",
                 [&] {
                     // The store is emptied first, or repeated runs would keep adding polygons
                     // until it was full. What this side stores is what the flush side has to
                     // draw, as that side adds nothing itself.
                     di3Dengi_resetPolygons();
                     layer(diworld_drawAreas);
                 }},
                {"roads and route",
                 [&] {
                     // Clears the road style and the arrow buffer first, so arrows from earlier
                     // runs aren't drawn again.
                     layer([](Viewport *f) {
                         diroadstyle_reset(diviewport_getRoadStyle());
                         dionewaybuffer_clear(diviewport_getOneWayBuffer());
                         diworld_drawRoads(f);
                         dionewaybuffer_draw(diviewport_getOneWayBuffer(), f);
                         dijourney_drawRoute(f);
                     });
                 }},
                {"flush", [&] { layer([](Viewport *) { di3Dengi_flushPolygons(); }); }},
                {"sky", [&] { layer([](Viewport *f) { dineighbours_runStep(DISTEP_SKY, f); }); }},
                {"billboards (flags)", [&] { layer(dijourney_drawFlags); }},
                {"labels",
                 [&] { layer([](Viewport *) { dineighbours_runStep(DISTEP_ROAD_NAMES, display_getViewport()); }); }},
            };
            bench_interleave(sides, 7, 5);
            std::printf("buildings %d, camera distance %d (ms per call, slowest - median); stored %d, dropped %d, "
                        "clipped vertices %d, discards %d; road records %d, segments drawn %d, arcs %d:\n",
                        mode, distance, stats.stored, stats.dropped, stats.clippedVertices, stats.discards,
                        counters.segmentsVisited, counters.segmentsDrawn, counters.arcs);
            report(sides);
        }

    // A full store: triangles until the arena is full, then the flush.
    {
        GraphContext saved;
        graph_getContext(&saved);
        graph_setContext(&mapContext);
        // The distance is set first, then the frame begun, and only then is the camera read,
        // because the triangles below are placed by its height.
        di3Dengi_setCameraDistance(250);
        di3Dengi_beginFrame();
        const Camera3D &c = *di3Dengi_getCamera();
        auto fill = [&] {
            di3Dengi_resetPolygons();
            for (int i = 0; i < 1200; i++) {
                // Lays the triangles out as 30 rows of 40: x runs from -120 to 114 in steps of 6,
                // y from 150 to 382 in steps of 8, and z varies by up to 18. For i = 85, x is 5 *
                // 6 - 120 = -90, y is 150 + 2 * 8 = 166 and z is 3 above -cameraZ.
                int32_t x = (i % 40) * 6 - 120, y = 150 + (i / 40) * 8, z = -c.cameraZ + (i % 7) * 3;
                Vertex3D v[3] = {{x, y, z}, {x + 5, y, z}, {x, y + 5, z + 10}};
                Polygon3D p{};
                p.count = 3;
                p.vertices = v;
                p.fill = static_cast<int16_t>(graph_rgbToPixel(120, 120, 120));
                p.outline = 0;
                di3Dengi_addPolygon3D(&p, &DI3D_SOLID_PLANES);
            }
        };
        // The second side repeats the whole fill before flushing, so the cost of the flush is the
        // difference between the two.
        std::vector<BenchSide> sides = {{"fill 1200 (arena keeps 1000)", fill},
                                        {"fill and flush", [&] { fill(), di3Dengi_flushPolygons(); }}};
        bench_interleave(sides, 7, 5);
        // Reads the counts left by the last run; dropped shows how many of the triangles found no
        // room.
        std::printf("full store: stored %d, dropped %d:\n", di3Dengi_getStats()->stored, di3Dengi_getStats()->dropped);
        report(sides);
        graph_setContext(&saved);
    }

    // The plain fills of one frame (buildings 2, distance 250), replayed by ours and by cairo.
    dibuilding_setRenderMode(2);
    // Set again with the mode above, because the loop ended with mode 4. A recording has to start
    // from known settings, not from whatever ran last.
    di3Dengi_setCameraDistance(250);
    g_fills.clear();
    // Set for a single redraw and removed before the replay is timed, so g_fills holds one frame
    // and doesn't change while the sides walk through it.
    di3Dengi_setFillRecorder(record);
    display_redraw(&map);
    di3Dengi_setFillRecorder(nullptr);
    size_t vertices = 0;
    for (const Fill &f : g_fills) vertices += f.v.size();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, 320, 240);
    cairo_t *cr = cairo_create(surface);
    std::vector<BenchSide> replay = {
        {"ours",
         [&] {
             // Draws into the map picture and restores the context after each run. A polygon
             // without ring starts passes a null pointer with a count of 0.
             GraphContext saved;
             graph_getContext(&saved);
             graph_setContext(&mapContext);
             for (const Fill &f : g_fills)
                 graph_fillPolygon(int(f.v.size()), f.v.data(), int(f.rings.size()),
                                   f.rings.empty() ? nullptr : f.rings.data(), f.colour);
             graph_setContext(&saved);
         }},
        {"cairo (RGB16_565, no AA)",
         [&] {
             // Smoothing is off for every polygon, to match our plain filler, and even-odd filling
             // leaves inner rings as holes.
             cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             for (const Fill &f : g_fills) {
                 cairo_set_source_rgb(cr, ((f.colour >> 11) & 31) / 31.0, ((f.colour >> 5) & 63) / 63.0,
                                      (f.colour & 31) / 31.0);
                 // A vertex opens a ring if it is the first or its index is in rings: with rings
                 // {0, 4}, vertices 0 and 4 move and the others draw edges. The search is part of
                 // cairo's time. x is in 1/512 pixel, and y is negated because cairo's grows
                 // downwards.
                 for (size_t k = 0; k < f.v.size(); k++)
                     if (k == 0 || std::find(f.rings.begin(), f.rings.end(), int16_t(k)) != f.rings.end())
                         cairo_move_to(cr, f.v[k].x / 512.0, -f.v[k].y);
                     else cairo_line_to(cr, f.v[k].x / 512.0, -f.v[k].y);
                 // Closes the open rings and clears the path, so the next polygon doesn't inherit
                 // these vertices.
                 cairo_fill(cr);
             }
         }},
    };
    bench_interleave(replay, 7, 5);
    std::printf("the frame's plain fills (%zu polygons, %zu vertices) replayed:\n", g_fills.size(), vertices);
    report(replay);
    // Cairo's median over ours, by position in the list: 6 ms against 3 ms prints 2.0, and above 1
    // means ours is faster.
    std::printf("  ours is %.1fx cairo's median\n", bench_median(replay[1].seconds) / bench_median(replay[0].seconds));
    // The cairo side holds cr by reference, so it may be released only once no run is left; the
    // surface goes after the context that draws on it.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}

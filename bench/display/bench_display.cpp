// Map display frames in 2D at five scales, 16 bits, with a route: ms per whole frame and per
// layer, the frame's counters, the frame's plain fills and solid lines replayed by our graphics
// library and by cairo, and a worst case with the name, label-line, one-way and POI stores full.
#include "engine/display/diframe.h"
#include "engine/display/diline.h"
#include "engine/display/diname.h"
#include "engine/display/dijourney.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/dipoi.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disettlement.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "engine/display/diworld.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/mapdata/enroad.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "interleave.h"
#include "mapview.h"

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One recorded polygon with its own copies of the arrays, so the replay doesn't depend on the
// drawing code's memory after the callback returns. rings holds the index in v at which each ring
// starts and is empty when none were given.
struct Fill {
    std::vector<PolyVertex> v;
    std::vector<int16_t> rings;
    int colour, aa;
};
struct Line {
    int x0, y0, x1, y1, width, colour, aa;
};
// Filled by the two recorders during a single redraw and read by replay. They are globals because
// the recorders are plain functions that carry no state of their own.
std::vector<Fill> g_fills;
std::vector<Line> g_lines;

// starts is read only when rings is above zero, so it may be null for a polygon without ring
// starts.
void recordFill(int count, const PolyVertex *v, int rings, const int16_t *starts, int colour, int aa)
{
    Fill f{std::vector<PolyVertex>(v, v + count), {}, colour, aa};
    if (rings > 0) f.rings.assign(starts, starts + rings);
    g_fills.push_back(std::move(f));
}
void recordLine(int x0, int y0, int x1, int y1, int width, int colour, int aa)
{
    g_lines.push_back({x0, y0, x1, y1, width, colour, aa});
}

// Prints the slowest run first and the median second, converted from seconds to milliseconds. The
// sides must have been through bench_interleave, which supplies their times.
void report(const std::vector<BenchSide> &sides)
{
    for (const BenchSide &s : sides)
        std::printf("  %-26s %8.3f - %8.3f ms\n", s.name.c_str(), bench_max(s.seconds) * 1e3,
                    bench_median(s.seconds) * 1e3);
}

// The current context drawing into a picture's pixels.
GraphContext contextOn(mapview::Picture *picture)
{
    // Starts from the current context and replaces only the target and the clip, so the other
    // settings carry over. The result points into the picture's pixels: the picture must outlive
    // it and its pixel buffer must not be reallocated.
    GraphContext c;
    graph_getContext(&c);
    c.pixels = picture->pixels.data();
    c.width = 320;
    c.height = 240;
    // Screen y runs downwards as negative numbers, so the 240 rows are 0 to -239.
    c.clip = {0, -239, 319, 0};
    return c;
}

// Splits a 5-6-5 pixel and scales each part to 0..1, as cairo expects. 0xF800 gives red 31 / 31 =
// 1.0 with green and blue 0; 0x07E0 gives green 63 / 63 = 1.0.
void cairoColour(cairo_t *cr, int c)
{
    cairo_set_source_rgb(cr, ((c >> 11) & 31) / 31.0, ((c >> 5) & 63) / 63.0, (c & 31) / 31.0);
}

// The recorded primitives of one frame, by our library and by cairo (RGB16_565, no AA).
void replay(GraphContext *mapContext)
{
    size_t vertices = 0;
    for (const Fill &f : g_fills) vertices += f.v.size();
    // Created once, outside the timed sides, so cairo's figure covers drawing and not the set-up
    // of the surface.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, 320, 240);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // With even-odd filling an inner ring cuts a hole whatever its winding direction.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    std::vector<BenchSide> sides = {
        {"ours",
         [&] {
             // The context is put back after each run, so the code that draws next finds the one
             // it had.
             GraphContext saved;
             graph_getContext(&saved);
             graph_setContext(mapContext);
             for (const Fill &f : g_fills)
                 (f.aa ? graph_fillPolygonAA : graph_fillPolygon)(int(f.v.size()), f.v.data(), int(f.rings.size()),
                                                                  f.rings.empty() ? nullptr : f.rings.data(),
                                                                  f.colour);
             // The lines go on top of all the fills on both sides; the order in which the frame
             // mixed the two is not kept.
             for (const Line &l : g_lines)
                 (l.aa ? graph_drawThickLineAAUnclipped : graph_drawThickLineUnclipped)(l.x0, l.y0, l.x1, l.y1,
                                                                                        l.width, l.colour);
             graph_setContext(&saved);
         }},
        {"cairo",
         [&] {
             for (const Fill &f : g_fills) {
                 // Switched per primitive so that cairo smooths exactly the ones our library
                 // smooths.
                 cairo_set_antialias(cr, f.aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
                 cairoColour(cr, f.colour);
                 size_t ring = 0;
                 for (size_t k = 0; k < f.v.size(); k++) {
                     // Vertex 0 opens a ring even if the list doesn't name it. With 8 vertices and
                     // rings {0, 4}, k = 0 moves and advances ring to 1, k = 4 moves and advances
                     // it to 2, and the rest draw edges. The starts must be in ascending order,
                     // since ring only moves forward.
                     bool starts = k == 0 || (ring < f.rings.size() && f.rings[ring] == int16_t(k));
                     if (starts) {
                         // Polygon x is in 1/512 pixel and y in whole pixels, negative downwards,
                         // while cairo's y grows downwards. A vertex (5120, -20) becomes (10, 20).
                         cairo_move_to(cr, f.v[k].x / 512.0, -f.v[k].y);
                         if (ring < f.rings.size() && f.rings[ring] == int16_t(k)) ring++;
                     } else {
                         cairo_line_to(cr, f.v[k].x / 512.0, -f.v[k].y);
                     }
                 }
                 // cairo closes each open ring when filling and then drops the path, so no
                 // explicit close is needed and the next polygon starts empty.
                 cairo_fill(cr);
             }
             for (const Line &l : g_lines) {
                 cairo_set_antialias(cr, l.aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
                 cairoColour(cr, l.colour);
                 // Widths below 1 are raised to 1, so that a zero-width line still draws.
                 cairo_set_line_width(cr, l.width > 1 ? l.width : 1);
                 // Line ends are whole pixels in both directions, unlike polygon x. The half moves
                 // them to pixel centres: (10, -20) becomes (10.5, 20.5).
                 cairo_move_to(cr, l.x0 + 0.5, -l.y0 + 0.5);
                 cairo_line_to(cr, l.x1 + 0.5, -l.y1 + 0.5);
                 cairo_stroke(cr);
             }
         }},
    };
    // Fills in the times of both sides, so it must come before the report and the ratio.
    bench_interleave(sides, 7, 5);
    int aaFills = 0, aaLines = 0;
    for (const Fill &f : g_fills) aaFills += f.aa;
    for (const Line &l : g_lines) aaLines += l.aa;
    std::printf("  replayed: %zu plain fills (%d anti-aliased, %zu vertices), %zu solid lines (%d anti-aliased)\n",
                g_fills.size(), aaFills, vertices, g_lines.size(), aaLines);
    report(sides);
    // Relies on the order of sides, ours at 0 and cairo at 1. Medians of 2 ms for ours and 5 ms
    // for cairo print 2.5; above 1 means ours is faster.
    std::printf("  ours is %.1fx cairo's median\n", bench_median(sides[1].seconds) / bench_median(sides[0].seconds));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Renders the view once through mapview, which loads the maps and sets the position, then redraws
// into the same picture at each scale. If that render fails, the error is printed and only this
// scene is skipped.
void scene(const std::string &title, const mapview::Options &o)
{
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(o, &picture, &error)) {
        std::fprintf(stderr, "bench_display: %s: %s\n", title.c_str(), error.c_str());
        return;
    }
    // Positions are kept in hundred-thousandths of a degree: 742360 prints as 7.42360.
    std::printf("\n%s: %d road maps, %d POI maps, centre %.5f,%.5f, route status %d\n", title.c_str(), picture.roadMaps,
                picture.poiMaps, picture.lon / 1e5, picture.lat / 1e5, picture.routeStatus);
    GraphBitmap map{};
    map.width = 320;
    map.height = 240;
    map.depth = 16;
    map.data = picture.pixels.data();
    GraphContext mapContext = contextOn(&picture);
    for (uint32_t scale : {300u, 1000u, 5000u, 30000u, 300000u}) {
        display_setScale(scale);
        Viewport frame;
        // Draws one layer into the picture outside a whole redraw. Each call works on a fresh copy
        // of the viewport, so what a layer changes in it can't reach the next run; the copy is
        // part of each layer's time. The parameter is a plain function pointer, so the lambdas
        // passed in can't capture anything.
        auto layer = [&](void (*draw)(Viewport *)) {
            GraphContext saved;
            graph_getContext(&saved);
            graph_setContext(&mapContext);
            diviewport_copyForFrame(display_getViewport(), &frame);
            draw(&frame);
            graph_setContext(&saved);
        };
        // One frame for the counters and the recorded primitives.
        const int loads = dipoimap_getIconLoads();
        // Emptied for each scale, so the replay covers one frame of the current scale only.
        g_fills.clear();
        g_lines.clear();
        // The recorders are on for this one redraw. Left on, they would append to the lists in
        // every timed frame and add the copying to its time.
        distats_setRecorders(recordFill, recordLine);
        display_redraw(&map);
        distats_setRecorders(nullptr, nullptr);
        // Copied before the timed sides run, because those draw again and change the counters. The
        // label line and name counts below are taken here for the same reason.
        const DiCounters c = distats_counters;
        const int labelLines = diline_getLineCount(diline_get()), names = didisplaynameset_get()->count;
        // The load count keeps running across frames, so the frame's own share is the difference
        // from the value read before it.
        const int iconLoads = dipoimap_getIconLoads() - loads;
        std::vector<BenchSide> sides = {
            {"frame", [&] { display_redraw(&map); }},
            {"areas and background", [&] { layer(diworld_drawAreas); }},
            {"arcs", [&] { layer(diworld_drawArcs); }},
            {"roads and one-way arrows",
             [&] {
                 // The road style, arrows, names and label lines are cleared first, so repeated
                 // runs each collect the same amount instead of piling up.
                 layer([](Viewport *f) {
                     diroadstyle_reset(diviewport_getRoadStyle());
                     dionewaybuffer_clear(diviewport_getOneWayBuffer());
                     dineighbours_runStep(DISTEP_NAMES_RESET, f);
                     dineighbours_runStep(DISTEP_LABEL_LINES_CLEAR, f);
                     diworld_drawRoads(f);
                     dionewaybuffer_draw(diviewport_getOneWayBuffer(), f);
                 });
             }},
            {"route and flags",
             [&] {
                 layer([](Viewport *f) {
                     dijourney_drawRoute(f);
                     dijourney_drawFlags(f);
                 });
             }},
            {"POIs", [&] { layer(diworld_drawPoiIcons); }},
            {"names (settlements, roads)",
             [&] {
                 layer([](Viewport *f) {
                     // The collections stay from the roads side; the placed boxes go each time.
                     diline_dropBoxes(diline_get());
                     // Settlement names are reset, collected, placed and only then drawn with the
                     // road names in between. The road names step is given the display's own
                     // viewport, not the frame copy.
                     dineighbours_runStep(DISTEP_SETTLEMENTS_RESET, f);
                     diworld_drawSettlementNames(f);
                     dineighbours_runStep(DISTEP_SETTLEMENTS_PLACE, f);
                     dineighbours_runStep(DISTEP_ROAD_NAMES, display_getViewport());
                     dineighbours_runStep(DISTEP_SETTLEMENT_NAMES, f);
                 });
             }},
        };
        bench_interleave(sides, 7, 5);
        std::printf("scale %u m (ms per call, slowest - median); road records %d, segments drawn %d, area shapes "
                    "%d, arcs %d, POI records %d, settlement entries %d, label lines %d, names %d, name compares "
                    "%d, icon loads %d:\n",
                    scale, c.segmentsVisited, c.segmentsDrawn, c.polygons, c.arcs, c.poiRecords, c.settlements,
                    labelLines, names, c.nameCompares, iconLoads);
        report(sides);
        // Uses the primitives recorded above, so it has to run before the next scale clears them.
        replay(&mapContext);
    }
}

// Every store of a frame full: 499 names over 10000 label lines, 200 one-way arrows, POIs
// crowding the rank list, 30 settlements; the placement and drawing that scale with them.
void worstCase(GraphContext *mapContext)
{
    // Works on the viewport left by the last render, so a map must have been rendered first. The
    // picture's context stays current for the whole function and is put back at the end.
    std::printf("\nworst case, every store full (scale 1000 m):\n");
    display_setScale(1000);
    Viewport frame;
    diviewport_copyForFrame(display_getViewport(), &frame);
    GraphContext saved;
    graph_getContext(&saved);
    graph_setContext(mapContext);
    // Empties and refills the name, label line and settlement stores, so each run starts from the
    // same load.
    auto fillNames = [&] {
        DisplayNameSet *set = didisplaynameset_get();
        didisplaynameset_reset(set, &frame);
        LabelLineStore *store = diline_get();
        diline_clear(store);
        RoadSegment s{};
        s.attributes = 3u << 0;
        s.length = 100;
        char name[32];
        for (int i = 0; i < DINAME_MAX_NAMES; i++) {
            // The number makes each name different, so that every insert brings a new name.
            std::snprintf(name, sizeof name, "STREET %03d", i);
            uint16_t n = didisplaynameset_insert(set, name, &s, &frame);
            // Lines of 4 screen segments each across the picture.
            for (int k = 0; k < DILINE_MAX_LINES / DINAME_MAX_NAMES; k++) {
                // The loop shares the lines out by integer division: 10000 lines over 499 names
                // make 20 each, 9980 in all.
                diline_beginLine(store);
                // Spreads the lines without random numbers, so runs can be compared. y falls in
                // -10..-229 and x in 0..279; four segments of 10 pixels end at 319 at most, inside
                // the picture. For i = 1, k = 2, y is -(33 % 220) - 10 = -43 and x is 45.
                int y = -((i * 7 + k * 13) % 220) - 10, x = (i * 11 + k * 17) % 280;
                for (int seg = 0; seg < 4; seg++) {
                    DisplayLine l;
                    didisplayline_init(&l, x + seg * 10, y, x + seg * 10 + 10, y);
                    diline_addSegment(store, &l);
                }
                // n is the value the insert returned, which ties these lines to their name.
                diline_endLine(store, 1, n);
            }
        }
        SettlementNameSet *towns = disettlementnameset_get();
        disettlementnameset_reset(towns);
        for (int i = 0; i < DISETTLEMENT_MAX; i++) {
            WorldPoint w;
            // Positions are chosen on the screen and turned into world points, because the set
            // takes world positions. Town 3 lands at x = 111 + 10 = 121 and y = -159 - 10 = -169.
            diviewport_screenToWorld(&frame, {(i * 37) % 300 + 10, -((i * 53) % 220) - 10}, &w);
            std::snprintf(name, sizeof name, "TOWN %02d", i);
            disettlementnameset_add(towns, name, w, i % 4);
        }
    };
    std::vector<BenchSide> sides = {
        {"names placed and drawn",
         [&] {
             // Placing takes the label line store as well as the towns, so both must be filled
             // first. The refill is part of this time; the side below measures it alone, and the
             // difference is the placing and drawing.
             fillNames();
             disettlementnameset_place(disettlementnameset_get(), diline_get(), &frame);
             didisplaynameset_draw(didisplaynameset_get(), display_getViewport());
             disettlementnameset_draw(disettlementnameset_get(), &frame);
         }},
        {"names filled only", fillNames},
        {"200 one-way arrows",
         [&] {
             OneWayBuffer *b = diviewport_getOneWayBuffer();
             dionewaybuffer_clear(b);
             for (int i = 0; i < DIONEWAYBUFFER_SIZE; i++) {
                 WorldPoint w;
                 diviewport_screenToWorld(&frame, {(i * 23) % 300 + 10, -((i * 29) % 220) - 10}, &w);
                 // The two flags alternate and exactly one is set: 0 and 1 for even i, 1 and 0 for
                 // odd i.
                 dionewaybuffer_add(b, i * 13, i & 1, 1 - (i & 1), w);
             }
             dionewaybuffer_draw(b, &frame);
         }},
        {"2000 POIs ranked, 39 drawn",
         [&] {
             PoiRankList *list = diworld_getPoiRankList();
             dipoiranklist_clear(list);
             // Offers far more entries than are drawn, so the time includes ranking the ones that
             // drop out. The last argument runs from 1 to 2000 and is never 0.
             for (int i = 0; i < 2000; i++) {
                 PlacedPoi e;
                 ScreenPoint at = {(i * 37) % 320, -((i * 59) % 240)};
                 dipoiranklist_makeEntry(&e, i % 4, i % 50, 0, at, {at.x, at.y}, 0, uint32_t(i + 1));
                 dipoiranklist_add(list, &e);
             }
             dipoiranklist_draw(list, &frame);
         }},
    };
    bench_interleave(sides, 7, 5);
    // These counts are what the last runs left in the stores, and show whether they really were
    // filled.
    std::printf("  names %d, label lines %d, one-way arrows %d, POIs kept %d\n", didisplaynameset_get()->count,
                diline_getLineCount(diline_get()), diviewport_getOneWayBuffer()->count,
                diworld_getPoiRankList()->count);
    report(sides);
    graph_setContext(&saved);
}

} // namespace

int main(int argc, char **argv)
{
    std::string card = argc > 1 ? argv[1] : "build/demo-unit/b";
    std::string storage = argc > 2 ? argv[2] : "build/demo-unit/a";
    std::printf("2D map display on %s, 16 bits, load %s\n", card.c_str(), bench_loadAverage().c_str());
    std::printf("budget: a frame within navigation mode's 30 ms key repeat; host goal 10 ms\n");
    mapview::Options monaco;
    monaco.card = card;
    monaco.storage = storage;
    monaco.at = true;
    mapview::parseLonLat("7.4236,43.7350", &monaco.lon, &monaco.lat);
    mapview::parseRoute("7.4180,43.7330;7.4270,43.7420", &monaco.route);
    scene("Monaco centre with a route", monaco);

    // The middle of the first generated demo country (or the given LON,LAT), no route.
    mapview::Options demo;
    demo.card = card;
    demo.storage = storage;
    demo.at = true;
    mapview::parseLonLat(argc > 3 ? argv[3] : "6.0800,45.0800", &demo.lon, &demo.lat);
    scene("demo card centre", demo);

    // Monaco is rendered again because scene's picture was local to it and the demo scene has
    // since moved the view. The context is taken only after the render, when the pixels exist.
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(monaco, &picture, &error)) return 1;
    GraphContext mapContext = contextOn(&picture);
    worstCase(&mapContext);
    return 0;
}

// Throughput of the graphics library's blits, gradient, text, thick anti-aliased polylines and
// polygon fill, and a map-like frame (300 polylines, 100 polygons, 50 labels at 320 x 240)
// beside cairo drawing the same scene, interleaved: with settings matched to ours and at its
// defaults, into RGB565 and RGB24 image surfaces. Prints a hash of our frame.
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grtext.h"
#include "guidef/builtinfonts.h"
#include "interleave.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 320, H = 240;
using Clock = std::chrono::steady_clock;

// The one frame buffer that all our drawing goes to and that frameHash reads. At 16 bits per pixel
// it is filled exactly; 8-bit drawing needs only half of its bytes.
std::vector<uint16_t> g_pixels(W *H);

// Points the graphics library at g_pixels with the given depth. It must run before any drawing or
// text measuring, and again whenever the depth changes.
void bind(int depth)
{
    GraphContext c{};
    c.pixels = g_pixels.data();
    c.width = W;
    c.height = H;
    c.depth = static_cast<uint32_t>(depth);
    // The y axis points up with row 0 at the top, so the screen covers x from 0 to 319 and y from
    // -239 to 0.
    c.clip = {0, 1 - H, W - 1, 0};
    c.font = fonts_builtinTable()[0];
    graph_initPen(&c.pen);
    graph_setContext(&c);
}

// Returns the wall time of all rounds together, not of one; report does the division.
template <typename F> double seconds(F f, int rounds)
{
    const auto start = Clock::now();
    for (int i = 0; i < rounds; i++) f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the total time of all rounds. For example, 76800 pixels over 2000 rounds in 0.1 s print as
// 1536.0 Mpixel/s and 0.050 ms per call.
void report(const char *what, double pixelsPerRound, int rounds, double s)
{
    std::printf("%-44s %8.1f Mpixel/s  (%.3f ms per call)\n", what, pixelsPerRound * rounds / s / 1e6, s * 1e3 / rounds);
}

// Input shared by drawOurs and drawCairo. Polyline and polygon vertices hold x in 1/512 pixel and
// y in whole pixels, negative downwards; labels are in whole pixels on both axes. Entry i of
// widths belongs to entry i of lines, so the two must grow together.
struct Scene {
    std::vector<std::vector<PolyVertex>> lines;
    std::vector<int> widths;
    std::vector<std::vector<PolyVertex>> polygons;
    std::vector<std::pair<int, int>> labels;
};

// Builds the scene from a fixed seed. Each shape depends on the draws made before it, so adding,
// removing or reordering a draw changes the rest of the scene and with it the frame hash.
Scene makeScene()
{
    std::mt19937 rng(42);
    Scene s;
    // Both ends are included: rnd(0, 3) takes the remainder by 4 and gives 0 to 3.
    auto rnd = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int i = 0; i < 300; i++) {
        std::vector<PolyVertex> l;
        // Starting points reach 20 pixels beyond each edge, so some lines have to be clipped.
        int x = rnd(-20, W + 20), y = -rnd(-20, H + 20);
        for (int k = 0; k < 8; k++) {
            // The shift by 9 turns pixels into 1/512 units, so x = 10 is stored as 5120; y is
            // stored as it is.
            l.push_back({x << 9, y});
            x += rnd(-30, 30), y += rnd(-30, 30);
        }
        s.lines.push_back(l);
        s.widths.push_back(rnd(0, 3));
    }
    for (int i = 0; i < 100; i++) {
        std::vector<PolyVertex> p;
        const int cx = rnd(0, W), cy = -rnd(0, H), r = rnd(8, 30);
        for (int k = 0; k < 8; k++) {
            const double a = k * 3.14159265 / 4;
            // Each corner lies at 60 to 100 percent of the radius, in whole pixels: r = 30 at 75
            // percent gives 22. This makes the octagons irregular.
            const int rr = r * rnd(60, 100) / 100;
            p.push_back({(cx + static_cast<int>(rr * std::cos(a))) << 9, cy + static_cast<int>(rr * std::sin(a))});
        }
        // Repeating the first vertex closes the ring, so each polygon has nine entries for eight
        // corners.
        p.push_back(p.front());
        s.polygons.push_back(p);
    }
    for (int i = 0; i < 50; i++) s.labels.emplace_back(rnd(0, W - 60), -rnd(0, H - 14));
    return s;
}

// Paints background, polygons, lines and labels in that order, which drawCairo must follow for the
// two to do the same work. Clearing first makes a frame independent of the one before, so the hash
// is the same after one frame or many.
void drawOurs(const Scene &s)
{
    graph_clear(graph_rgbToPixel(240, 236, 228));
    for (const auto &p : s.polygons)
        graph_fillPolygon(static_cast<int>(p.size()), p.data(), 0, nullptr, graph_rgbToPixel(170, 210, 160));
    for (size_t i = 0; i < s.lines.size(); i++)
        graph_drawPolylineAA(static_cast<int>(s.lines[i].size()), s.lines[i].data(), graph_rgbToPixel(120, 120, 130),
                             s.widths[i]);
    for (const auto &l : s.labels) graph_drawText("Main Street", l.first, l.second, graph_rgbToPixel(20, 20, 20));
}

// Matched: what ours does. Polygons without anti-aliasing, strokes at the fast setting, the
// label's glyphs looked up once (ours are bitmaps). Default: cairo as it comes.
struct CairoSettings {
    bool matched;
    std::vector<cairo_glyph_t> glyphs; // "Main Street" at the origin, for the matched side
};

void drawCairo(cairo_t *cr, const Scene &s, const CairoSettings &how)
{
    // The cairo context keeps its state between frames, so the mode left by the strokes of the
    // last frame has to be replaced before the polygons are filled.
    cairo_set_antialias(cr, how.matched ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgb(cr, 240 / 255.0, 236 / 255.0, 228 / 255.0);
    cairo_paint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 170 / 255.0, 210 / 255.0, 160 / 255.0);
    for (const auto &p : s.polygons) {
        // Converts to cairo's pixels with y pointing down: a stored vertex (5120, -30) becomes
        // (10, 30).
        cairo_move_to(cr, p[0].x / 512.0, -p[0].y);
        for (size_t k = 1; k < p.size(); k++) cairo_line_to(cr, p[k].x / 512.0, -p[k].y);
        cairo_fill(cr);
    }
    cairo_set_antialias(cr, how.matched ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgb(cr, 120 / 255.0, 120 / 255.0, 130 / 255.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < s.lines.size(); i++) {
        const auto &l = s.lines[i];
        // Our width w means w pixels on either side of the centre line, so cairo gets 2w + 1:
        // width 0 is 1 pixel and width 3 is 7.
        cairo_set_line_width(cr, 2 * s.widths[i] + 1);
        // Cairo's whole coordinates lie on pixel corners; adding 0.5 puts the line through pixel
        // centres. The shift loses nothing, since the scene's x values are multiples of 512.
        cairo_move_to(cr, (l[0].x >> 9) + 0.5, -l[0].y + 0.5);
        for (size_t k = 1; k < l.size(); k++) cairo_line_to(cr, (l[k].x >> 9) + 0.5, -l[k].y + 0.5);
        cairo_stroke(cr);
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 20 / 255.0, 20 / 255.0, 20 / 255.0);
    std::vector<cairo_glyph_t> placed(how.glyphs.size());
    for (const auto &l : s.labels) {
        if (!how.matched) {
            // Cairo places text by its baseline, so the font size of 13 is added to the label's y:
            // a label at (40, -100) is drawn from (40, 113).
            cairo_move_to(cr, l.first, -l.second + 13);
            cairo_show_text(cr, "Main Street");
            continue;
        }
        for (size_t g = 0; g < placed.size(); g++)
            placed[g] = {how.glyphs[g].index, how.glyphs[g].x + l.first, how.glyphs[g].y - l.second + 13};
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
    }
}

// The label's glyphs at the origin in the context's current font.
std::vector<cairo_glyph_t> labelGlyphs(cairo_t *cr)
{
    // Face and size must be the same as in drawCairo, which shows these glyph numbers and
    // positions with its own font setting.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    // A null array makes cairo allocate the glyphs itself; they are copied into the vector and
    // must then be released with cairo_glyph_free.
    cairo_glyph_t *glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, "Main Street", -1, &glyphs, &count, nullptr,
                                     nullptr, nullptr);
    std::vector<cairo_glyph_t> v(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    return v;
}

// FNV-1a of the frame's pixels: identical before and after a change to the drawing code.
// The frame's hash since the anti-aliased lines lie on their centre line with smoothed ends.
constexpr uint64_t kFrameHash = 0x3197ff912bbf76d4ull;
// Each pixel is folded in as two bytes, low byte first, taken by shifting, so the result does not
// depend on the byte order of the host.
uint64_t frameHash()
{
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : g_pixels) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

// Returns the first three fields of /proc/loadavg; where that file cannot be read the strings stay
// empty and only the two spaces come back.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace

int main(int argc, char **argv)
{
    graph_setFontTable(fonts_builtinTable());
    graph_buildPalette565();
    // --ours N: only our map-like frame, N times (for a profiler).
    if (argc > 2 && std::string(argv[1]) == "--ours") {
        // The pinned hash belongs to the 16-bit frame, so this depth is needed for the comparison
        // below.
        bind(16);
        const Scene scene = makeScene();
        const int n = std::atoi(argv[2]);
        const double s = seconds([&] { drawOurs(scene); }, n);
        const uint64_t hash = frameHash();
        std::printf("our frame: hash %016llx (%s), %.3f ms per frame over %d\n", static_cast<unsigned long long>(hash),
                    hash == kFrameHash ? "as pinned" : "NOT the pinned one", s * 1e3 / n, n);
        return 0;
    }
    std::printf("load average before: %s\n", loadAverage().c_str());

    for (int depth : {16, 8}) {
        bind(depth);
        std::vector<uint8_t> data(static_cast<size_t>(W * H * depth / 8));
        std::mt19937 rng(1);
        // Runs of 64 zero bytes alternate with 128 random bytes whose lowest bit is set and which
        // are therefore never zero. A run of 64 bytes is 32 pixels at 16 bits and 64 pixels at 8
        // bits.
        for (size_t i = 0; i < data.size(); i++) data[i] = (i / 64) % 3 == 0 ? 0 : static_cast<uint8_t>(rng() | 1);
        GraphBitmap bm{};
        bm.width = W;
        bm.height = H;
        bm.depth = static_cast<uint8_t>(depth);
        bm.data = data.data();
        char name[64];
        std::snprintf(name, sizeof name, "full-screen opaque blit, %d-bit", depth);
        // The round count is given twice, to report and to seconds; the two must agree or the
        // printed rate is wrong.
        report(name, W * H, 2000, seconds([&] { graph_drawBitmap(&bm, 0, 0, 0); }, 2000));
        // The same bitmap is drawn again with only this field changed, so the difference between
        // the two results is the cost of the key.
        bm.colourKey = 1;
        std::snprintf(name, sizeof name, "full-screen colour-keyed blit, %d-bit", depth);
        report(name, W * H, 2000, seconds([&] { graph_drawBitmap(&bm, 0, 0, 0); }, 2000));
        const int corners[4] = {graph_rgbToPixel(255, 0, 0), graph_rgbToPixel(0, 255, 0), graph_rgbToPixel(0, 0, 255),
                                graph_rgbToPixel(255, 255, 255)};
        Rect all = {0, 1 - H, W - 1, 0};
        std::snprintf(name, sizeof name, "4-corner gradient, %d-bit%s", depth, depth == 16 ? ", dithered" : ", diffused");
        report(name, W * H, 500, seconds([&] { graph_fillGradientRect(&all, corners, 1); }, 500));
    }

    // The loop above ends at 8 bits; the text, polygon and frame measurements below need 16 again.
    bind(16);
    // A 20-line screen of 10 pt text: the pixels are the text cells covered.
    const char *line = "Turn left onto Station Road in 300 m";
    const int lineWidth = graph_getTextWidth(line), cell = graph_getFontHeight();
    auto textScreen = [&] {
        // Twenty lines at a spacing of 12 pixels take up the full 240 rows.
        for (int i = 0; i < 20; i++) graph_drawText(line, 2, -i * 12, 0xFFFF);
    };
    report("text, 20 lines of 10 pt (cell pixels)", 20.0 * lineWidth * cell, 2000, seconds(textScreen, 2000));

    // Thick anti-aliased polylines: pixels = band area (length x (2w + 1)).
    std::vector<PolyVertex> zigzag;
    double length = 0;
    for (int k = 0; k < 20; k++) {
        zigzag.push_back({(10 + k * 15) << 9, -(30 + (k % 2) * 150)});
        // The first vertex ends no segment, so 19 segments of about 150.7 pixels are summed,
        // roughly 2864 in all; times the band of 7 that is about 20050 pixels.
        if (k) length += std::hypot(15.0, 150.0);
    }
    report("thick AA polyline, width 3 (band pixels)", length * 7, 2000,
           seconds([&] { graph_drawPolylineAA(static_cast<int>(zigzag.size()), zigzag.data(), 0x1234, 3); }, 2000));

    // A 200-vertex polygon with two holes.
    std::vector<PolyVertex> poly;
    // Both ends of the range are included, so the outline has 161 vertices and comes back round to
    // its start. The sine term moves the horizontal radius between 70 and 100 percent of 150.
    for (int k = 0; k <= 160; k++) {
        const double a = 2 * 3.14159265 * k / 160;
        poly.push_back({static_cast<int32_t>((160 + 150 * std::cos(a) * (0.85 + 0.15 * std::sin(7 * a))) * 512),
                        static_cast<int32_t>(-120 + 110 * std::sin(a))});
    }
    for (int hole = 0; hole < 2; hole++)
        for (int k = 0; k <= 19; k++) {
            // The negative angle makes the holes run the opposite way round from the outline. They
            // have 20 vertices each and are centred at x = 110 and x = 210.
            const double a = -2 * 3.14159265 * k / 19;
            poly.push_back({static_cast<int32_t>((110 + hole * 100 + 25 * std::cos(a)) * 512),
                            static_cast<int32_t>(-120 + 25 * std::sin(a))});
        }
    // Index of the first vertex of each ring: the outline takes 0 to 160, the holes 161 to 180 and
    // 181 to 200. These must be changed together with the loop bounds above.
    const int16_t rings[3] = {0, 161, 181};
    // Pixels: the polygon's bounding box, 300 x 220.
    report("filled 201-vertex polygon with 2 holes (box)", 300.0 * 220, 2000,
           seconds([&] { graph_fillPolygon(static_cast<int>(poly.size()), poly.data(), 3, rings, 0x4321); }, 2000));

    // The map-like frame, ours and cairo's, interleaved so all sides see the same load.
    const Scene scene = makeScene();
    drawOurs(scene);
    // The hash is taken from a single frame before the timing; a mismatch is only printed and does
    // not change the exit status.
    const uint64_t hash = frameHash();
    std::printf("our frame: hash %016llx (%s)\n", static_cast<unsigned long long>(hash),
                hash == kFrameHash ? "as pinned" : "NOT the pinned one: the drawing changed");
    struct CairoTarget {
        const char *name;
        cairo_surface_t *surface;
        cairo_t *cr;
        CairoSettings how;
    };
    std::vector<CairoTarget> targets;
    for (bool matched : {true, false})
        for (cairo_format_t format : {CAIRO_FORMAT_RGB16_565, CAIRO_FORMAT_RGB24}) {
            cairo_surface_t *surface = cairo_image_surface_create(format, W, H);
            cairo_t *cr = cairo_create(surface);
            const char *name = matched ? (format == CAIRO_FORMAT_RGB24 ? "cairo matched, RGB24" : "cairo matched, RGB16_565")
                                       : (format == CAIRO_FORMAT_RGB24 ? "cairo defaults, RGB24" : "cairo defaults, RGB16_565");
            targets.push_back({name, surface, cr, {matched, labelGlyphs(cr)}});
        }
    // Our side must stay first, because the ratios below divide by frame[0].
    std::vector<BenchSide> frame = {{"graphics library", [&] { drawOurs(scene); }}};
    // The lambdas keep references to the elements of targets, so that vector must be complete by
    // now; a later push_back could move them.
    for (const CairoTarget &t : targets) frame.push_back({t.name, [&t, &scene] { drawCairo(t.cr, scene, t.how); }});
    bench_interleave(frame, 15, 20);
    std::printf("map-like frame (300 polylines, 100 polygons, 50 labels, 320 x 240, 16-bit), ms/frame min - median "
                "over 15 interleaved repetitions; ratio = cairo / ours:\n");
    for (const BenchSide &side : frame) {
        std::printf("  %-28s %7.3f - %7.3f ms", side.name.c_str(), bench_min(side.seconds) * 1e3,
                    bench_median(side.seconds) * 1e3);
        // Skips the ratio for our own side. A cairo median of 6 ms against 3 ms for ours prints
        // 2.00, so values above 1 mean cairo is slower.
        if (&side != &frame[0])
            std::printf("   ratio %.2f (of minima %.2f)", bench_median(side.seconds) / bench_median(frame[0].seconds),
                        bench_min(side.seconds) / bench_min(frame[0].seconds));
        std::printf("\n");
    }
    // The sides in frame draw through these contexts, so they are released only after the timing.
    // A context holds its own reference to the surface, hence both calls.
    for (CairoTarget &t : targets) {
        cairo_destroy(t.cr);
        cairo_surface_destroy(t.surface);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}

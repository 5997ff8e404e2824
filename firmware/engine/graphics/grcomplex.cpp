// Area fills beyond the plain rectangle (transparent overlays, dithered four-corner gradients)
// and thick, anti-aliased, dashed and textured lines and polylines built from a span table.
#include "engine/graphics/grcomplex.h"

#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grmem.h"
#include "engine/graphics/grsimple.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

// The widest area the 8-bit gradient diffuses its error over, in columns.
static constexpr int kGradientColumns = 1024;

// Ordered-dither thresholds, indexed by (X & 15) * 16 + (Y & 15); each of 0..255 once.
static const int32_t kDither[256] = {
    1,   235, 59,  219, 15,  231, 55,  215, 2,   232, 56,  216, 12,  228, 52,  212, 129, 65,  187, 123, 143, 79,
    183, 119, 130, 66,  184, 120, 140, 76,  180, 116, 33,  193, 17,  251, 47,  207, 31,  247, 34,  194, 18,  248,
    44,  204, 28,  244, 161, 97,  145, 81,  175, 111, 159, 95,  162, 98,  146, 82,  172, 108, 156, 92,  9,   225,
    49,  209, 5,   239, 63,  223, 10,  226, 50,  210, 6,   236, 60,  220, 137, 73,  177, 113, 133, 69,  191, 127,
    138, 74,  178, 114, 134, 70,  188, 124, 41,  201, 25,  241, 37,  197, 21,  255, 42,  202, 26,  242, 38,  198,
    22,  252, 169, 105, 153, 89,  165, 101, 149, 85,  170, 106, 154, 90,  166, 102, 150, 86,  3,   233, 57,  217,
    13,  229, 53,  213, 0,   234, 58,  218, 14,  230, 54,  214, 131, 67,  185, 121, 141, 77,  181, 117, 128, 64,
    186, 122, 142, 78,  182, 118, 35,  195, 19,  249, 45,  205, 29,  245, 32,  192, 16,  250, 46,  206, 30,  246,
    163, 99,  147, 83,  173, 109, 157, 93,  160, 96,  144, 80,  174, 110, 158, 94,  11,  227, 51,  211, 7,   237,
    61,  221, 8,   224, 48,  208, 4,   238, 62,  222, 139, 75,  179, 115, 135, 71,  189, 125, 136, 72,  176, 112,
    132, 68,  190, 126, 43,  203, 27,  243, 39,  199, 23,  253, 40,  200, 24,  240, 36,  196, 20,  254, 171, 107,
    155, 91,  167, 103, 151, 87,  168, 104, 152, 88,  164, 100, 148, 84,
};

GraphSpan graph_spans[GRAPH_SPAN_ROWS];

// Error accumulators of the 8-bit gradient, three channels per column, in sixteenths.
static int32_t s_errorE[kGradientColumns][3];
static int32_t s_errorF[kGradientColumns][3];

// What fills a line's spans and colours its fringe: a plain colour or a tiled texture.
struct LinePaint {
    int colour;
    const GraphBitmap *texture;
    GraphExpandedColour expanded = {}; // of colour, once per line (blended per channel)
    bool inside = false;               // every pixel of the line lies inside the clip
};

static void toGradient(GradientColour *out, int pixel);
static int packIndex(int r, int g, int b);
static void gradientRow8(int y, int left, int cols, const GradientColour &start, const GradientColour &end,
                         int32_t (*in)[3], int32_t (*out)[3], int direction);
static GraphSpan *spanRow(int base, int y);
static void clearSpanRows(int base, int bottom, int top);
static void walkBandEdge(int fromX, int fromY, int toX, int toY, int base, bool left);
static void bandOffsets(int x0, int y0, int x1, int y1, int width, int *s, int *c);
static void buildThickSpans(int x0, int y0, int x1, int y1, int width, int base);
static void fillSpans(int base, int bottom, int top, const LinePaint &paint);
static int texelAt(const GraphBitmap *texture, int x, int y, bool *skip);
static void blendFringe(int direction, int x, int y, const LinePaint &paint, int weight);
static void drawThickAA(int x0, int y0, int x1, int y1, int width, const LinePaint &paint);

void graph_fillRectTransparent(const Rect *r, int colour, int t)
{
    Rect k;
    if (graph_context.pixels == nullptr || t >= 255 || !graph_clipToContext(&k, r)) return;
    if (t <= 0) {
        graph_fillRect(&k, colour);
        return;
    }
    uint8_t cr = 0, cg = 0, cb = 0;
    graph_pixelToRgb(&cr, &cg, &cb, colour);
    const int w = 256 - t;
    const int rw = cr * w, gw = cg * w, bw = cb * w;
    if (graph_context.depth == 8) {
        int16_t mapped[256];
        std::memset(mapped, 0xFF, sizeof mapped);
        for (int y = k.top; y >= k.bottom; y--) {
            uint8_t *p = graph_address8(k.left, y);
            for (int i = k.right - k.left; i >= 0; i--) {
                uint8_t old = p[i];
                if (mapped[old] < 0)
                    mapped[old] = static_cast<int16_t>(packIndex((rw + lookup_paletteRed.v[old] * t) >> 8,
                                                                 (gw + lookup_paletteGreen.v[old] * t) >> 8,
                                                                 (bw + lookup_paletteBlue.v[old] * t) >> 8));
                p[i] = static_cast<uint8_t>(mapped[old]);
            }
        }
    } else if (graph_context.depth == 16) {
        int lastOld = -1, lastNew = 0;
        for (int y = k.top; y >= k.bottom; y--) {
            uint16_t *p = graph_address16(k.left, y);
            for (int i = k.right - k.left; i >= 0; i--) {
                if (p[i] != lastOld) {
                    lastOld = p[i];
                    int r = (rw + ((lastOld & 0xF800) >> 8) * t) >> 8;
                    int g = (gw + ((lastOld & 0x07E0) >> 3) * t) >> 8;
                    int b = (bw + ((lastOld & 0x001F) << 3) * t) >> 8;
                    lastNew = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                }
                p[i] = static_cast<uint16_t>(lastNew);
            }
        }
    }
}

void graph_gradientColourAt(GradientColour *out, const Rect *r, const GradientColour c[4], int x, int y)
{
    const int32_t fy = ((y - r->bottom) << 8) / (r->top - r->bottom + 1);
    const int32_t fx = ((x - r->left) << 8) / (r->right - r->left + 1);
    auto channel = [&](int32_t GradientColour::*ch) {
        int32_t left = c[2].*ch + (((c[0].*ch - c[2].*ch) * fy) >> 8);
        int32_t right = c[3].*ch + (((c[1].*ch - c[3].*ch) * fy) >> 8);
        return left + (((right - left) * fx) >> 8);
    };
    out->r = channel(&GradientColour::r);
    out->g = channel(&GradientColour::g);
    out->b = channel(&GradientColour::b);
}

void graph_fillGradientRect(const Rect *r, const int colours[4], int dither)
{
    Rect k;
    if (graph_context.pixels == nullptr || !graph_clipToContext(&k, r)) return;
    GradientColour corners[4], at[4];
    for (int i = 0; i < 4; i++) toGradient(&corners[i], colours[i]);
    graph_gradientColourAt(&at[0], r, corners, k.left, k.top);
    graph_gradientColourAt(&at[1], r, corners, k.right, k.top);
    graph_gradientColourAt(&at[2], r, corners, k.left, k.bottom);
    graph_gradientColourAt(&at[3], r, corners, k.right, k.bottom);
    if (graph_context.depth == 8) {
        graph_fillGradientRect8(k.left, k.bottom, k.right, k.top, at, dither);
        return;
    }
    const int rows = k.top - k.bottom + 1, cols = k.right - k.left + 1;
    GradientColour left = at[2], right = at[3];
    const GradientColour stepLeft = {(at[0].r - at[2].r) / rows, (at[0].g - at[2].g) / rows,
                                     (at[0].b - at[2].b) / rows};
    const GradientColour stepRight = {(at[1].r - at[3].r) / rows, (at[1].g - at[3].g) / rows,
                                      (at[1].b - at[3].b) / rows};
    for (int y = k.bottom; y <= k.top; y++) {
        GradientColour cur = left;
        const GradientColour step = {(right.r - left.r) / cols, (right.g - left.g) / cols, (right.b - left.b) / cols};
        uint16_t *p = graph_address16(k.left, y);
        for (int x = k.left; x <= k.right; x++, p++) {
            const int R = cur.r & 0xFFFF, G = cur.g & 0xFFFF, B = cur.b & 0xFFFF;
            if (dither) {
                const int m = kDither[(x & 15) * 16 + (y & 15)];
                int r8 = R >> 8, g8 = G >> 8, b8 = B >> 8;
                if (m <= ((R >> 3) & 0xFF) && r8 < 0xF8) r8 += 8;
                if (m <= ((G >> 2) & 0xFF) && g8 < 0xFC) g8 += 4;
                if (m <= ((B >> 3) & 0xFF) && b8 < 0xF8) b8 += 8;
                *p = static_cast<uint16_t>(((r8 >> 3) << 11) | ((g8 >> 2) << 5) | (b8 >> 3));
            } else {
                *p = static_cast<uint16_t>((B >> 11) | ((G >> 10) << 5) | (R & 0xF800));
            }
            cur.r += step.r, cur.g += step.g, cur.b += step.b;
        }
        left.r += stepLeft.r, left.g += stepLeft.g, left.b += stepLeft.b;
        right.r += stepRight.r, right.g += stepRight.g, right.b += stepRight.b;
    }
}

void graph_fillGradientRect8(int left, int bottom, int right, int top, const GradientColour c[4], int)
{
    // The accumulators cover the area drawn, never more than their tables hold.
    if (right - left + 1 > kGradientColumns) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "gradient cut to %d columns", kGradientColumns);
        right = left + kGradientColumns - 1;
    }
    const int rows = top - bottom + 1, cols = right - left + 1;
    if (rows <= 0 || cols <= 0) return;
    const GradientColour dl = {(c[0].r - c[2].r) / rows, (c[0].g - c[2].g) / rows, (c[0].b - c[2].b) / rows};
    const GradientColour dr = {(c[1].r - c[3].r) / rows, (c[1].g - c[3].g) / rows, (c[1].b - c[3].b) / rows};
    GradientColour lc = c[2], rc = c[3];
    auto step = [](GradientColour &v, const GradientColour &d) {
        v.r = static_cast<int16_t>(v.r + d.r), v.g = static_cast<int16_t>(v.g + d.g),
        v.b = static_cast<int16_t>(v.b + d.b);
        v.r &= 0xFFFF, v.g &= 0xFFFF, v.b &= 0xFFFF;
    };
    std::memset(s_errorE, 0, sizeof(s_errorE[0]) * static_cast<size_t>(cols));
    for (int y = bottom; y <= top; y += 2) {
        gradientRow8(y, left, cols, lc, rc, s_errorE, s_errorF, 1);
        step(lc, dl), step(rc, dr);
        if (y + 1 <= top) {
            gradientRow8(y + 1, left, cols, rc, lc, s_errorF, s_errorE, -1);
            step(lc, dl), step(rc, dr);
        }
    }
}

void graph_drawThickLineUnclipped(int x0, int y0, int x1, int y1, int width, int colour)
{
    if (width <= 0) {
        graph_drawLineUnclipped(x0, y0, x1, y1, colour, 0);
        return;
    }
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    buildThickSpans(x0, y0, x1, y1, width, width + 1);
    fillSpans(width + 1, (y0 < y1 ? y0 : y1) - width, (y0 > y1 ? y0 : y1) + width, {colour, nullptr});
}

void graph_drawThickLineAAUnclipped(int x0, int y0, int x1, int y1, int width, int colour)
{
    if (width <= 0) {
        graph_drawLineAAUnclipped(x0, y0, x1, y1, colour);
        return;
    }
    drawThickAA(x0, y0, x1, y1, width, {colour, nullptr});
}

void graph_drawTexturedThickLine(int x0, int y0, int x1, int y1, int width, const GraphBitmap *texture)
{
    if (texture == nullptr || width < 0) return;
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    buildThickSpans(x0, y0, x1, y1, width, width + 1);
    fillSpans(width + 1, (y0 < y1 ? y0 : y1) - width, (y0 > y1 ? y0 : y1) + width, {0, texture});
}

void graph_drawTexturedThickLineAA(int x0, int y0, int x1, int y1, int width, const GraphBitmap *texture)
{
    if (texture == nullptr || width < 0) return;
    drawThickAA(x0, y0, x1, y1, width, {0, texture});
}

void graph_drawPatternLineUnclipped(int x0, int y0, int x1, int y1, int colour, int transparency, uint32_t *pattern)
{
    if (*pattern == 0xFFFFFFFFu) {
        graph_drawLineUnclipped(x0, y0, x1, y1, colour, transparency);
        return;
    }
    if (x0 == x1 && y0 == y1) return;
    const int dx = x1 - x0, dy = y1 - y0;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const uint32_t length = imath_sqrt(static_cast<uint32_t>(ax * ax + ay * ay));
    const bool xMajor = 2 * ax > 2 * ay;
    const int major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    const uint32_t step = (static_cast<uint32_t>(major) << 8) / (length ? length : 1);
    uint32_t counter = 0;
    int x = x0, y = y0, error = 2 * minor - major;
    for (int i = 0;; i++) {
        if (*pattern & 1) {
            if (transparency == 0) graph_setPixel(x, y, colour);
            else graph_blendPixelUnclipped(x, y, colour, transparency);
        }
        if (i == major) break;
        if (xMajor) x += sx;
        else y += sy;
        if (error >= 0) {
            if (xMajor) y += sy;
            else x += sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        counter += step;
        if (counter >= 256) {
            *pattern = (*pattern >> 1) | (*pattern << 31);
            counter &= 0xFF;
        }
    }
}

int graph_drawPatternLine(int x0, int y0, int x1, int y1, int colour, int transparency, uint32_t *pattern)
{
    GraphSegment s;
    if (!graph_clipLine(x0, y0, x1, y1, &s)) return 0;
    graph_drawPatternLineUnclipped(s.x0, s.y0, s.x1, s.y1, colour, transparency, pattern);
    return 1;
}

void graph_drawPolyline(int count, const PolyVertex *points, int colour, int width)
{
    for (int i = 0; i + 1 < count; i++)
        graph_drawLine(points[i].x >> 9, points[i].y, points[i + 1].x >> 9, points[i + 1].y,
                       static_cast<int16_t>(width), colour);
}

void graph_drawPolylineAA(int count, const PolyVertex *points, int colour, int width)
{
    for (int i = 0; i + 1 < count; i++)
        graph_drawLineAA(points[i].x >> 9, points[i].y, points[i + 1].x >> 9, points[i + 1].y,
                         static_cast<int16_t>(width), colour);
}

static void toGradient(GradientColour *out, int pixel)
{
    uint8_t r = 0, g = 0, b = 0;
    graph_pixelToRgb(&r, &g, &b, pixel);
    *out = {r << 8, g << 8, b << 8};
}

static int packIndex(int r, int g, int b)
{
    return (b & 0xC0) | ((g & 0xC0) >> 2) | ((r & 0xC0) >> 4) | (((r & 0x3F) + 2 * (g & 0x3F) + (b & 0x3F)) >> 6);
}

// One row of the error-diffused gradient, from column 0 (direction 1) or from the last
// column (direction -1); `in` holds this row's incoming errors, `out` receives the next row's.
static void gradientRow8(int y, int left, int cols, const GradientColour &start, const GradientColour &end,
                         int32_t (*in)[3], int32_t (*out)[3], int direction)
{
    const int32_t step[3] = {(end.r - start.r) / cols, (end.g - start.g) / cols, (end.b - start.b) / cols};
    int32_t cur[3] = {start.r, start.g, start.b};
    const uint8_t *palette[3] = {lookup_paletteRed.v, lookup_paletteGreen.v, lookup_paletteBlue.v};
    for (int i = 0; i < cols; i++) {
        const int col = direction > 0 ? i : cols - 1 - i;
        int32_t wanted[3], clamped[3];
        for (int ch = 0; ch < 3; ch++) {
            wanted[ch] = cur[ch] + ((in[col][ch] + 8) >> 4);
            clamped[ch] = wanted[ch] < 0 ? 0 : wanted[ch] > 0xFF00 ? 0xFF00 : wanted[ch];
        }
        const int index = packIndex(clamped[0] >> 8, clamped[1] >> 8, clamped[2] >> 8);
        const bool last = i + 1 == cols;
        for (int ch = 0; ch < 3; ch++) {
            const int32_t err = wanted[ch] - palette[ch][index] * 256;
            if (!last) in[col + direction][ch] += 7 * err;
            if (i > 0) out[col - direction][ch] += 3 * err;
            if (i == 0) out[col][ch] = 5 * err;
            else out[col][ch] += 5 * err;
            if (!last) out[col + direction][ch] = err;
            cur[ch] += step[ch];
        }
        *graph_address8(left + col, y) = static_cast<uint8_t>(index);
    }
}

// Row y of a line drawn with the index base `base` (row y at base - y); NULL outside the table.
static GraphSpan *spanRow(int base, int y)
{
    int i = base - y;
    return i >= 0 && i < GRAPH_SPAN_ROWS ? &graph_spans[i] : nullptr;
}

static void clearSpanRows(int base, int bottom, int top)
{
    if (base - top >= 0 && base - bottom < GRAPH_SPAN_ROWS) {
        GraphSpan *const s = graph_spans + (base - top);
        const int n = top - bottom + 1;
        if (n < 4) {
            for (int i = 0; i < n; i++) s[i] = {INT16_MAX, INT16_MIN};
            return;
        }
        // Four rows a store, the last store overlapping the one before: every line clears
        // its rows, and a store a row cost as much as the rest of a narrow band's setting up.
        struct FourRows {
            GraphSpan row[4];
        };
        static constexpr FourRows kEmpty = {{{INT16_MAX, INT16_MIN}, {INT16_MAX, INT16_MIN}, {INT16_MAX, INT16_MIN},
                                             {INT16_MAX, INT16_MIN}}};
        for (int i = 0; i < n - 4; i += 4) std::memcpy(s + i, &kEmpty, sizeof kEmpty);
        std::memcpy(s + n - 4, &kEmpty, sizeof kEmpty);
        return;
    }
    for (int y = bottom; y <= top; y++)
        if (GraphSpan *s = spanRow(base, y)) *s = {INT16_MAX, INT16_MIN};
}

static void setLimit(int base, int y, int x, bool left)
{
    if (GraphSpan *s = spanRow(base, y)) (left ? s->left : s->right) = static_cast<int16_t>(x);
}

// The row's limit moved out to x where x lies further out: a band's edge and its round ends
// together bound the row.
static void widenLimit(int base, int y, int x, bool left)
{
    GraphSpan *s = spanRow(base, y);
    if (s == nullptr) return;
    if (left) s->left = static_cast<int16_t>(std::min<int>(s->left, x));
    else s->right = static_cast<int16_t>(std::max<int>(s->right, x));
}

// The same for discs too wide for the table, octant by octant.
static void addWideDiscSpans(int x0, int y0, int x1, int y1, int radius, int base)
{
    for (int pass = 0; pass < 2; pass++) {
        int i = 0, c = radius, d = 3 - 2 * radius;
        for (;;) {
            const int rows[2][2] = {{i, c}, {c, i}}; // {row offset, half-width}
            for (const auto &rh : rows)
                for (int sign : {-1, 1}) {
                    if (pass == 0) {
                        setLimit(base, y1 + sign * rh[0], x1 - rh[1], true);
                        setLimit(base, y0 + sign * rh[0], x0 + rh[1], false);
                    } else {
                        setLimit(base, y0 + sign * rh[0], x0 - rh[1], true);
                        setLimit(base, y1 + sign * rh[0], x1 + rh[1], false);
                    }
                }
            if (i >= c) break;
            int next = d >= 0 ? c - 1 : c;
            d += d < 0 ? 4 * i + 6 : 4 * i + 10 - 4 * c;
            i++;
            c = next;
        }
    }
}

// The half-widths of a disc's rows by the midpoint circle, row offset 0..radius: where the
// circle's octants give a row more than once, the last one counts.
static void discHalfWidths(int radius, int16_t *h)
{
    int i = 0, c = radius, d = 3 - 2 * radius;
    for (;;) {
        h[i] = static_cast<int16_t>(c);
        h[c] = static_cast<int16_t>(i);
        if (i >= c) break;
        int next = d >= 0 ? c - 1 : c;
        d += d < 0 ? 4 * i + 6 : 4 * i + 10 - 4 * c;
        i++;
        c = next;
    }
}

// The discs of the radii lines are usually drawn with, worked out once. The half-widths of
// rows -radius..radius, both halves stored: no absolute value, which the compiler branches on.
static constexpr int kDiscTableRadius = 31;
static const int16_t *discRows(int radius)
{
    static int16_t rows[kDiscTableRadius + 1][2 * kDiscTableRadius + 1];
    static bool done[kDiscTableRadius + 1];
    int16_t *const h = rows[radius] + radius;
    if (!done[radius]) {
        discHalfWidths(radius, h);
        for (int o = 1; o <= radius; o++) h[-o] = h[o];
        done[radius] = true;
    }
    return h;
}

// The end discs: on rows both cover, the start disc gives the left limit and the end disc the
// right one.
void graph_addDiscSpans(int x0, int y0, int x1, int y1, int radius, int base)
{
    if (radius < 0 || radius > kDiscTableRadius) {
        addWideDiscSpans(x0, y0, x1, y1, radius, base);
        return;
    }
    const int16_t *h = discRows(radius);
    if (base - std::max(y0, y1) - radius >= 0 && base - std::min(y0, y1) + radius < GRAPH_SPAN_ROWS) {
        // Every row inside the table: the same writes in the same order, untested.
        GraphSpan *const rows = graph_spans + base;
        for (int o = -radius; o <= radius; o++) {
            rows[-(y1 + o)].left = static_cast<int16_t>(x1 - h[o]);
            rows[-(y0 + o)].right = static_cast<int16_t>(x0 + h[o]);
        }
        for (int o = -radius; o <= radius; o++) {
            rows[-(y0 + o)].left = static_cast<int16_t>(x0 - h[o]);
            rows[-(y1 + o)].right = static_cast<int16_t>(x1 + h[o]);
        }
        return;
    }
    for (int o = -radius; o <= radius; o++) {
        const int hw = h[o];
        setLimit(base, y1 + o, x1 - hw, true);
        setLimit(base, y0 + o, x0 + hw, false);
    }
    for (int o = -radius; o <= radius; o++) {
        const int hw = h[o];
        setLimit(base, y0 + o, x0 - hw, true);
        setLimit(base, y1 + o, x1 + hw, false);
    }
}

// The end discs (radius within the table) merged into the limits the long edges wrote, every
// row inside the table: the limits of graph_addDiscSpans widened by the edges, for min and max
// do not mind the order. On rows both discs cover, the start disc gives the left limit and the
// end disc the right one, and both loops take those same limits there. A disc's limit at a
// row it may not cover is read at a clamped row and picked by a select, not a branch.
static void mergeDiscSpans(int x0, int y0, int x1, int y1, int radius, int base)
{
    const int16_t *h = discRows(radius);
    GraphSpan *const rows = graph_spans + base;
    auto merge = [&](int y, int left, int right) {
        GraphSpan &s = rows[-y];
        s = {static_cast<int16_t>(std::min<int>(s.left, left)), static_cast<int16_t>(std::max<int>(s.right, right))};
    };
    if (std::abs(y1 - y0) > 2 * radius) {
        // No row in both discs, as on most lines.
        for (int o = -radius; o <= radius; o++) {
            merge(y0 + o, x0 - h[o], x0 + h[o]);
            merge(y1 + o, x1 - h[o], x1 + h[o]);
        }
        return;
    }
    auto covers = [&](int d) { return d >= -radius && d <= radius; };
    for (int o = -radius; o <= radius; o++) {
        const int d = y1 + o - y0, startLeft = x0 - h[std::clamp(d, -radius, radius)];
        merge(y1 + o, covers(d) ? startLeft : x1 - h[o], x1 + h[o]);
    }
    for (int o = -radius; o <= radius; o++) {
        const int d = y0 + o - y1, endRight = x1 + h[std::clamp(d, -radius, radius)];
        merge(y0 + o, x0 - h[o], covers(d) ? endRight : x0 + h[o]);
    }
}

// Bresenham along the edge's major axis: each step advances, writes x as the row's limit,
// then updates the error; a row written twice keeps the outermost pixel.
static void walkBandEdge(int fromX, int fromY, int toX, int toY, int base, bool left)
{
    const int dx = toX - fromX, dy = toY - fromY;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = ax >= ay;
    const int major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    int x = fromX, y = fromY, error = 2 * minor - major;
    for (int i = 0; i <= major; i++) {
        if (xMajor) x += sx;
        else y += sy;
        setLimit(base, y, x, left);
        error += 2 * minor;
        if (error >= 0) {
            if (xMajor) y += sy;
            else x += sx;
            error -= 2 * major;
        }
    }
}

// Half the band's thickness times the sine and cosine of the line's slope (x0 <= x1).
static void bandOffsets(int x0, int y0, int x1, int y1, int width, int *s, int *c)
{
    const int dy = y1 >= y0 ? y1 - y0 : y0 - y1;
    const int theta = imath_atan2(x1 - x0, dy);
    *s = ((2 * width + 1) * imath_sin(theta)) >> 13;
    *c = ((2 * width + 1) * imath_cos(theta)) >> 13;
}

static void buildThickSpans(int x0, int y0, int x1, int y1, int width, int base)
{
    clearSpanRows(base, (y0 < y1 ? y0 : y1) - width, (y0 > y1 ? y0 : y1) + width);
    graph_addDiscSpans(x0, y0, x1, y1, width, base);
    if (x0 == x1 && y0 == y1) return;
    int S, C;
    bandOffsets(x0, y0, x1, y1, width, &S, &C);
    if (y1 >= y0) {
        walkBandEdge(x1 - S, y1 + C, x0 - S, y0 + C, base, true);
        walkBandEdge(x0 + S, y0 - C, x1 + S, y1 - C, base, false);
    } else {
        walkBandEdge(x1 - S, y1 - C, x0 - S, y0 - C, base, true);
        walkBandEdge(x0 + S, y0 + C, x1 + S, y1 + C, base, false);
    }
}

static void fillSpans(int base, int bottom, int top, const LinePaint &paint)
{
    const Rect &clip = graph_context.clip;
    if (graph_context.pixels == nullptr) return;
    if (paint.inside && paint.texture == nullptr && graph_context.depth == 16) {
        // Every limit written lies inside the clip; rows never written stay empty.
        const int stride = graph_context.width;
        const uint64_t quad = graph_quad16(static_cast<uint16_t>(paint.colour));
        uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
        uint16_t *row = pixels - bottom * stride;
        // The short runs of a narrow band without a branch on their length: its lengths change
        // from row to row at random. Eight pixels from a span's start always lie in the surface:
        // the line's box, inside the clip, reaches three rows below its lowest filled row and is
        // at least nine pixels wide.
        const GraphSpan *s = graph_spans + (base - bottom);
        for (int y = bottom; y <= top; y++, row -= stride, s--) {
            const int count = s->right - s->left + 1;
            if (count <= 0) continue;
            uint16_t *const dst = row + s->left;
            if (count <= 8) graph_fillShort16(dst, quad, count);
            else graph_fillQuads16(dst, quad, count);
        }
        return;
    }
    if (bottom < clip.bottom) bottom = clip.bottom;
    if (top > clip.top) top = clip.top;
    for (int y = bottom; y <= top; y++) {
        const GraphSpan *s = spanRow(base, y);
        if (s == nullptr) continue;
        int left = s->left > clip.left ? s->left : clip.left;
        int right = s->right < clip.right ? s->right : clip.right;
        if (right < left) continue;
        if (paint.texture == nullptr) {
            if (graph_context.depth == 16) {
                // Spans are short: inline stores beat the call.
                graph_fillRun16(graph_address16(left, y), static_cast<uint16_t>(paint.colour), right - left + 1);
            } else {
                graph_fillRow(left, y, right - left + 1, paint.colour);
            }
            continue;
        }
        for (int x = left; x <= right; x++) {
            bool skip;
            int texel = texelAt(paint.texture, x, y, &skip);
            if (skip) continue;
            if (graph_context.depth == 8) *graph_address8(x, y) = static_cast<uint8_t>(texel);
            else *graph_address16(x, y) = static_cast<uint16_t>(texel);
        }
    }
}

// The tiled texel for surface pixel (x, y), converted to the surface's depth.
static int texelAt(const GraphBitmap *texture, int x, int y, bool *skip)
{
    const int w = texture->width, h = texture->height;
    const int column = ((x % w) + w) % w, row = (y < 0 ? -y : y) % h;
    const size_t i = static_cast<size_t>(row) * w + column;
    int texel = texture->depth == 16 ? static_cast<const uint16_t *>(texture->data)[i]
                                     : static_cast<const uint8_t *>(texture->data)[i];
    *skip = texture->colourKey && texel == 0;
    if (texture->depth == 16 && graph_context.depth == 8) return graph_rgb565ToIndex(texel);
    if (texture->depth != 16 && graph_context.depth != 8) return graph_indexToRgb565(texel);
    return texel;
}

// Blends the neighbour of (x, y) in the direction (1 above, -1 below, 2 left, -2 right) at
// transparency weight >> 1 (weight 0..512).
static void blendFringe(int direction, int x, int y, const LinePaint &paint, int weight)
{
    switch (direction) {
    case 1: y++; break;
    case -1: y--; break;
    case 2: x--; break;
    case -2: x++; break;
    case 0x100: break; // the pixel itself
    default: return;
    }
    if (!paint.inside && !graph_inClip(x, y)) return;
    if (paint.texture == nullptr) {
        graph_blendExpanded(x, y, paint.expanded, weight >> 1);
        return;
    }
    int colour = paint.colour;
    {
        bool skip;
        colour = texelAt(paint.texture, x, y, &skip);
        if (skip) return;
    }
    graph_blendPixelUnclipped(x, y, colour, weight >> 1);
}

// The two long edges of an anti-aliased band as the walker steps them. Each edge's pixels are
// the band's outermost whole pixels: the first edge's give the rows' left limits, the
// second's the right ones, and one fringe pixel beyond each takes the rest of the coverage.
// Minor positions are those pixels' centres in 1/65536 pixel, both edges stepping by one slope.
struct BandEdges {
    bool steep;      // one row per step (x along the row), else one column per step
    bool firstAbove; // shallow: the first edge is the upper one (a rising line)
    int step;        // steep: the row step, +1 or -1; shallow: +1
    int count;       // steps after the first
    int majorA, majorB;
    int64_t posA, posB;
    int64_t slope;
};

// The 9-bit fixed point of the walk: a pixel's centre at value * 512 + 256.
static inline int fixed512(int64_t pos) { return static_cast<int>(pos >> 7) + 256; }

// How an edge reaches the surface. Inside565: a plain colour on a 16-bit surface, the band
// and its fringe inside the clip and the span table, nothing tested per step, the rows empty
// before the edges (mergeDiscSpans adds the discs after); Clipped565: the
// same colour where the band crosses the clip; General: a texture or an 8-bit surface.
enum class EdgeMode { Inside565, Clipped565, General };

// Steps from..to of one long edge with nothing tested, on a 16-bit surface: rows and pixels
// addressed by steps along the edge. pos: the edge's position at step 0 in 1/65536 pixel plus
// half a pixel of the 9-bit fixed point. See walkEdge. Plain: the rows hold no limits yet, so
// each step stores its pixel as the limit, no load waiting on the step before's store; the
// row's last store must then be its outermost pixel, so a shallow left edge (its column
// growing) is walked backwards. Its fringe pixels all differ, so their order does not matter.
template <bool Steep, bool Left, bool Plus, bool Plain>
static inline void walkEdgeUntested(int major, int64_t pos, int from, int to, const BandEdges &e, int base,
                                    uint64_t lanes)
{
    const ptrdiff_t stride = graph_context.width;
    uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
    GraphSpan *const rows = graph_spans + base; // row y at rows[-y]
    const int step = Steep ? e.step : 1, beyond = Plus ? 1 : -1;
    const int64_t slope = e.slope;
    major += from * step, pos += from * slope;
    auto widen = [](GraphSpan *s, int64_t x) {
        if (Plain) (Left ? s->left : s->right) = static_cast<int16_t>(x);
        else if (Left) s->left = static_cast<int16_t>(std::min<int64_t>(s->left, x));
        else s->right = static_cast<int16_t>(std::max<int64_t>(s->right, x));
    };
    auto weightAt = [](int64_t at) { return static_cast<int>((Plus ? 512 - (at & 511) : at & 511) >> 1); };
    if constexpr (Steep) {
        GraphSpan *span = rows - major;
        uint16_t *row = pixels - major * stride + beyond;
        const ptrdiff_t rowStep = -step * stride;
        for (int i = to - from; i >= 0; i--, span -= step, row += rowStep, pos += slope) {
            const int64_t x = pos >> 16;
            widen(span, x);
            graph_blendLanes565(row + x, lanes, weightAt(pos >> 7));
        }
    } else {
        constexpr int dir = Plain && Left ? -1 : 1;
        const int64_t n = to - from, along = dir * slope;
        int64_t x = dir > 0 ? major : major + n, p = dir > 0 ? pos : pos + n * slope;
        // The column is the only count, so that the loop keeps its values in registers.
        uint16_t *const fringe = pixels - beyond * stride;
        for (const int64_t end = x + dir * (n + 1); x != end; x += dir, p += along) {
            const int64_t y = p >> 16;
            widen(rows - y, x);
            graph_blendLanes565(fringe + (x - y * stride), lanes, weightAt(p >> 7));
        }
    }
}

// One long edge from its first step: each step moves its row's limit out to the edge pixel
// (Left: the left limit, else the right one) and blends the fringe pixel beyond it. Steep: one
// row per step, the position is the column; else one column per step, the position the row.
// Plus: the fringe lies on the side of growing position (right, above), where the band covers
// 512 - fraction of it, else the fraction. The two edges' fringe pixels never meet and limits
// only widen, so each edge is walked alone: fewer live values than both in one loop.
template <bool Steep, bool Left, bool Plus, EdgeMode Mode>
static void walkEdge(int major, int64_t pos, const BandEdges &e, int base, const LinePaint &paint)
{
    const Rect clip = graph_context.clip;
    const int stride = graph_context.width;
    uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
    const uint64_t lanes = graph_lanes565(static_cast<uint16_t>(paint.colour));
    const int step = Steep ? e.step : 1, beyond = Plus ? 1 : -1;
    pos += 256 << 7; // fixed512 of every step folded into the start
    if constexpr (Mode == EdgeMode::Inside565) {
        walkEdgeUntested<Steep, Left, Plus, true>(major, pos, 0, e.count, e, base, lanes);
        return;
    }
    auto tested = [&](int from, int to) {
        const bool untested = Mode == EdgeMode::General && paint.inside;
        int64_t p = pos + from * e.slope;
        for (int i = from, m = major + from * step; i <= to; i++, m += step, p += e.slope) {
            const int at = static_cast<int>(p >> 7), minor = at >> 9;
            const int weight = Plus ? 512 - (at & 511) : at & 511;
            const int x = Steep ? minor : m, y = Steep ? m : minor;
            if (untested) {
                GraphSpan &s = graph_spans[base - y];
                if (Left) s.left = static_cast<int16_t>(std::min<int>(s.left, x));
                else s.right = static_cast<int16_t>(std::max<int>(s.right, x));
            } else if (y >= clip.bottom && y <= clip.top) {
                widenLimit(base, y, x, Left);
            }
            const int fx = Steep ? x + beyond : x, fy = Steep ? y : y + beyond;
            if (Mode == EdgeMode::General) {
                blendFringe(0x100, fx, fy, paint, weight);
                continue;
            }
            if (Mode == EdgeMode::Clipped565 && !graph_inClip(fx, fy)) continue;
            graph_blendLanes565(pixels + (fx - fy * stride), lanes, weight >> 1);
        }
    };
    if constexpr (Mode == EdgeMode::General) {
        tested(0, e.count);
        return;
    }
    // Where the band crosses the clip, the steps whose limit row (in the span table) and
    // fringe pixel lie inside it form one run, for the row and the column each move one way
    // along the edge: that run goes untested, the steps before and after it tested.
    auto within = [&](int i) {
        const int minor = static_cast<int>((pos + i * e.slope) >> 16), m = major + i * step;
        const int x = Steep ? minor : m, y = Steep ? m : minor;
        const int fx = Steep ? x + beyond : x, fy = Steep ? y : y + beyond;
        return y >= clip.bottom && y <= clip.top && base - y >= 0 && base - y < GRAPH_SPAN_ROWS && graph_inClip(fx, fy);
    };
    int first = 0, last = e.count;
    while (first <= last && !within(first)) first++;
    while (last >= first && !within(last)) last--;
    tested(0, first - 1);
    if (first <= last) walkEdgeUntested<Steep, Left, Plus, false>(major, pos, first, last, e, base, lanes);
    tested(std::max(first, last + 1), e.count);
}

// Both long edges: the first gives the left limits, the second the right ones; a shallow
// band's fringe lies above its upper edge and below its lower one.
template <EdgeMode Mode> static void walkEdges(const BandEdges &e, int base, const LinePaint &paint)
{
    if (e.steep) {
        walkEdge<true, true, false, Mode>(e.majorA, e.posA, e, base, paint);
        walkEdge<true, false, true, Mode>(e.majorB, e.posB, e, base, paint);
    } else if (e.firstAbove) {
        walkEdge<false, true, true, Mode>(e.majorA, e.posA, e, base, paint);
        walkEdge<false, false, false, Mode>(e.majorB, e.posB, e, base, paint);
    } else {
        walkEdge<false, true, false, Mode>(e.majorA, e.posA, e, base, paint);
        walkEdge<false, false, true, Mode>(e.majorB, e.posB, e, base, paint);
    }
}

// sqrt(1 + t^2) and t / sqrt(1 + t^2) for t = k / 256, k = 0..256, in 1/65536: a line's length
// and the sine of its angle per unit of its major axis, for its slope t (|minor| / major).
struct SlopeTable {
    int32_t stretch[257], sine[257];
};
static const SlopeTable &slopeTable()
{
    static SlopeTable t;
    static bool done;
    if (!done) {
        for (int k = 0; k <= 256; k++) {
            // sqrt((256^2 + k^2) * 2^32) / 256 = sqrt(1 + (k / 256)^2) * 65536.
            const uint64_t q = (static_cast<uint64_t>(65536 + k * k)) << 32;
            const int64_t root = imath_sqrt64(static_cast<uint32_t>(q), static_cast<uint32_t>(q >> 32));
            t.stretch[k] = static_cast<int32_t>(graph_roundDiv(root, 256));
            t.sine[k] = static_cast<int32_t>(graph_roundDiv(int64_t(k) << 32, root));
        }
        done = true;
    }
    return t;
}

// A table's value at t (1/65536, 0..65536), between its entries linearly.
static inline int64_t slopeLookup(const int32_t *table, int64_t t)
{
    const int k = static_cast<int>(t >> 8), f = static_cast<int>(t & 255);
    return k >= 256 ? table[256] : table[k] + (((table[k + 1] - table[k]) * f + 128) >> 8);
}

// The band's long edges of a line x0 <= x1 whose ends differ. The band is the segment widened
// by w + 1/2 either side, worked out in 1/65536 pixel: both edges lie the same distance from
// the centre line, which they follow without drift, and their ends lie on the perpendiculars
// through the line's ends.
static void bandEdges(BandEdges &e, int x0, int y0, int x1, int y1, int width)
{
    const int dx = x1 - x0, dy = y1 - y0, ady = dy < 0 ? -dy : dy;
    const int64_t across = 2 * int64_t(width) + 1; // twice w + 1/2
    e.steep = ady > dx;
    const int major = e.steep ? ady : dx, minor = e.steep ? dx : dy;
    e.count = major;
    e.slope = graph_roundDiv(int64_t(minor) << 16, major);
    const SlopeTable &table = slopeTable();
    const int64_t t = e.slope < 0 ? -e.slope : e.slope;
    // Half the band along the minor axis, and the ends' perpendicular offset along the major
    // axis in whole steps.
    const int64_t half = (across * slopeLookup(table.stretch, t) + 1) >> 1;
    const int shift = static_cast<int>((across * slopeLookup(table.sine, t) + 65536) >> 17);
    // The edge pixels' centres lie one pixel inside the band's sides: the fringe beyond takes
    // the part of the band that reaches past them.
    // (A textured band of width 0, one pixel across, keeps its edge pixels on the centre line.)
    const int64_t inner = std::max<int64_t>(half - 65536, 0);
    if (e.steep) {
        e.step = dy > 0 ? 1 : -1;
        e.firstAbove = false;
        // Left edge: rows from y0 + step * shift (a rising line's left side starts above y0).
        e.majorA = y0 + e.step * shift;
        e.majorB = y0 - e.step * shift;
        e.posA = (int64_t(x0) << 16) + shift * e.slope - inner;
        e.posB = (int64_t(x0) << 16) - shift * e.slope + inner;
    } else {
        e.step = 1;
        e.firstAbove = dy >= 0;
        // First edge: columns from x0 - shift; the upper side of a rising line, the lower of a
        // falling one.
        const int64_t side = e.firstAbove ? inner : -inner;
        e.majorA = x0 - shift;
        e.majorB = x0 + shift;
        e.posA = (int64_t(y0) << 16) - shift * e.slope + side;
        e.posB = (int64_t(y0) << 16) + shift * e.slope - side;
    }
}

// The fringe of a round end of radius w: the pixels beside the disc's rows whose centres lie
// less than w + 1 from its centre, one quadrant (x > 0, y >= 0), with the weight (0..512, a
// transparency doubled) that leaves them the part of the pixel within w + 1/2.
struct CapFringe {
    int count;
    int8_t x[3 * (kDiscTableRadius + 2)], y[3 * (kDiscTableRadius + 2)];
    int16_t weight[3 * (kDiscTableRadius + 2)];
};
static const CapFringe &capFringe(int radius)
{
    static CapFringe caps[kDiscTableRadius + 1];
    static bool done[kDiscTableRadius + 1];
    CapFringe &c = caps[radius];
    if (done[radius]) return c;
    const int16_t *h = discRows(radius);
    c.count = 0;
    for (int y = 0; y <= radius; y++)
        for (int x = h[y] + 1;; x++) {
            // Coverage (radius + 1) - distance, in 1/512.
            const uint64_t q = static_cast<uint64_t>(x * x + y * y) << 18;
            const int distance =
                static_cast<int>(imath_sqrt64(static_cast<uint32_t>(q), static_cast<uint32_t>(q >> 32)));
            const int cover = (radius + 1) * 512 - distance;
            if (cover <= 0 || c.count == static_cast<int>(sizeof c.x)) break;
            c.x[c.count] = static_cast<int8_t>(x);
            c.y[c.count] = static_cast<int8_t>(y);
            c.weight[c.count] = static_cast<int16_t>(512 - std::min(cover, 512));
            c.count++;
        }
    done[radius] = true;
    return c;
}

// The fringe pixels of the round end, relative to its centre, that lie beyond the band's end:
// on the side of the perpendicular through the end away from the band (dx, dy towards the
// band; both 0: all round). The rest lies inside the band, whose own fringe or fill covers it.
// Of a quadrant pixel's four mirror images, (x, y) and (-x, -y) lie on opposite sides, and so
// do (x, -y) and (-x, y): one sign per pair picks the image beyond, if either is.
template <typename Blend> static inline void forCapFringe(const CapFringe &c, int dx, int dy, Blend blend)
{
    const bool round = dx == 0 && dy == 0;
    for (int i = 0; i < c.count; i++) {
        const int x = c.x[i], y = c.y[i], w = c.weight[i];
        const int across = x * dx, along = y * dy;
        if (round || across + along < 0) blend(x, y, w);
        if (round || across + along > 0) blend(-x, -y, w);
        if (y == 0) continue; // the centre row once each side
        if (round || across - along < 0) blend(x, -y, w);
        if (round || across - along > 0) blend(-x, y, w);
    }
}

// forCapFringe of both ends of a line whose ends differ, inside the clip on a 16-bit surface.
// The side an image lies on changes at random from pixel to pixel, so a branch on it is often
// guessed wrong: each pair's image beyond is picked by a select instead, and a pair with
// neither beyond is blended at transparency 256, which leaves its pixel as it was. Written as
// arithmetic: the compiler turns the plain conditionals back into branches. The end's
// direction is the start's negated, and so is the side of each of its pairs: each pair's image
// is worked out once for both ends. Each end changes only pixels beyond it, away from the
// other end, so no pixel is changed by both and the order of their blends does not matter.
static void blendCapsFringe565(uint16_t *start, uint16_t *end, ptrdiff_t stride, const CapFringe &c, int dx, int dy,
                               uint64_t lanes)
{
    for (int i = 0; i < c.count; i++) {
        const int x = c.x[i], y = c.y[i], t = c.weight[i] >> 1;
        const int across = x * dx, along = y * dy;
        // offset: the image (x, y) of the pair, the other one is its negation.
        auto pair = [&](int side, ptrdiff_t offset) {
            const int sign = 2 * (side < 0) - 1, none = -(side == 0), weight = t + ((256 - t) & none);
            graph_blendLanes565(start + sign * offset, lanes, weight);
            graph_blendLanes565(end - sign * offset, lanes, weight);
        };
        pair(across + along, x - y * stride);
        if (y != 0) pair(across - along, x + y * stride);
    }
}

// Blends the fringe of both round ends, the start's first (one end, all round, where they
// coincide).
static void blendCapsFringe(int x0, int y0, int x1, int y1, int radius, const LinePaint &paint, bool plain565)
{
    if (radius > kDiscTableRadius) return;
    const CapFringe &c = capFringe(radius);
    const int stride = graph_context.width;
    uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
    const uint64_t lanes = graph_lanes565(static_cast<uint16_t>(paint.colour));
    if (plain565 && paint.inside && (x0 != x1 || y0 != y1)) {
        // The usual case, apart from the others: their registers made each end cost a third more.
        blendCapsFringe565(pixels + (x0 - y0 * stride), pixels + (x1 - y1 * stride), stride, c, x1 - x0, y1 - y0,
                           lanes);
        return;
    }
    auto cap = [&](int cx, int cy, int dx, int dy) {
        if (plain565 && paint.inside) {
            uint16_t *const centre = pixels + (cx - cy * stride);
            forCapFringe(c, dx, dy, [&](int x, int y, int weight) {
                graph_blendLanes565(centre + (x - y * stride), lanes, weight >> 1);
            });
            return;
        }
        forCapFringe(c, dx, dy, [&](int x, int y, int weight) {
            x += cx, y += cy;
            if (!paint.inside && !graph_inClip(x, y)) return;
            if (plain565) graph_blendLanes565(pixels + (x - y * stride), lanes, weight >> 1);
            else blendFringe(0x100, x, y, paint, weight);
        });
    };
    cap(x0, y0, x1 - x0, y1 - y0);
    if (x0 != x1 || y0 != y1) cap(x1, y1, x0 - x1, y0 - y1);
}

// Whether every limit row of the edges lies within the rows the line clears and fills.
static bool edgeRowsWithin(const BandEdges &e, int bottom, int top)
{
    auto within = [&](int y) { return y >= bottom && y <= top; };
    if (e.steep)
        return within(e.majorA) && within(e.majorA + e.step * e.count) && within(e.majorB) &&
               within(e.majorB + e.step * e.count);
    const int64_t run = e.count * e.slope;
    return within(fixed512(e.posA) >> 9) && within(fixed512(e.posA + run) >> 9) && within(fixed512(e.posB) >> 9) &&
           within(fixed512(e.posB + run) >> 9);
}

static void drawThickAA(int x0, int y0, int x1, int y1, int width, const LinePaint &given)
{
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    // The band and its fringe stay within width + 2 of the centre line: one clip test for the
    // line where that box is inside.
    // Built field by field: a copy of the whole would wait on the caller's stores of it.
    LinePaint paint{given.colour, given.texture};
    const bool plain565 = paint.texture == nullptr && graph_context.depth == 16 && graph_context.pixels != nullptr;
    if (paint.texture == nullptr && !plain565) paint.expanded = graph_expandColour(paint.colour);
    const int margin = width + 3, low = std::min(y0, y1), high = std::max(y0, y1);
    const int base = width + 1;
    const bool ends = x0 == x1 && y0 == y1;
    // Mend: the edges from the band's exact half width, not whole-pixel offsets and a drifting
    // slope, and round ends smoothed too, so both sides of a road match and its outline is even.
    // Filled in place: a returned copy would wait on the stores of its fields.
    BandEdges e;
    if (!ends) bandEdges(e, x0, y0, x1, y1, width);
    // Inside also takes every row of the band (within width of the ends' rows) inside the
    // span table, so the walk and the fill index it without a test.
    paint.inside = graph_boxInClip(x0 - margin, low - margin, x1 + margin, high + margin) && high + width <= base &&
                   base - (low - width) < GRAPH_SPAN_ROWS && (ends || edgeRowsWithin(e, low - width, high + width));
    if (plain565 && paint.inside && !ends && width <= kDiscTableRadius) {
        // The edges store their limits into empty rows, the discs widen them after.
        clearSpanRows(base, low - width, high + width);
        walkEdges<EdgeMode::Inside565>(e, base, paint);
        mergeDiscSpans(x0, y0, x1, y1, width, base);
    } else {
        // The end discs write both limits of each of their rows: only the rows between them
        // start empty.
        if (width <= kDiscTableRadius) clearSpanRows(base, low + width + 1, high - width - 1);
        else clearSpanRows(base, low - width, high + width);
        graph_addDiscSpans(x0, y0, x1, y1, width, base);
        if (!ends) (plain565 ? walkEdges<EdgeMode::Clipped565> : walkEdges<EdgeMode::General>)(e, base, paint);
    }
    // The round ends are smoothed like the edges, each on its side of the band's end.
    // Mend: plain565 is the line's own, which asks for pixels too, so that a context without
    // them draws no end either.
    blendCapsFringe(x0, y0, x1, y1, width, paint, plain565);
    fillSpans(base, low - width, high + width, paint);
}

// The simple primitives on the current context: pixels, spans, rectangles, thin and anti-aliased
// lines, circles and ellipses, and Cohen-Sutherland clipping computed wide for far-off ends.
#include "engine/graphics/grsimple.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grmain.h"

#include <algorithm>
#include <cstdlib>

using CirclePlot = void (*)(int cx, int cy, int i, int c, int colour);

static void plotCircleOutline(int cx, int cy, int i, int c, int colour);
static void plotCircleFill(int cx, int cy, int i, int c, int colour);
static void walkCircle(int cx, int cy, int radius, int colour, CirclePlot plot);
static void storePixel(int x, int y, int colour);
static int64_t mulDiv(int64_t a, int64_t b, int64_t c);
static void blendLineAA565(int x0, int y0, int x1, int y1, uint64_t lanes);

void graph_setPixel(int x, int y, int colour)
{
    if (graph_inClip(x, y)) storePixel(x, y, colour);
}

void graph_blendPixel(int x, int y, int colour, int transparency)
{
    if (graph_inClip(x, y)) graph_blendPixelUnclipped(x, y, colour, transparency);
}

void graph_blendPixelRgb(int x, int y, int r, int g, int b, int transparency)
{
    if (!graph_inClip(x, y)) return;
    int w = 256 - transparency;
    graph_blendWeighted(x, y, r * w, g * w, b * w, transparency);
}

void graph_drawHLine(int x0, int x1, int y, int colour)
{
    const Rect &clip = graph_context.clip;
    if (x0 > clip.right || x1 < clip.left || y < clip.bottom || y > clip.top) return;
    if (x0 < clip.left) x0 = clip.left;
    if (x1 > clip.right) x1 = clip.right;
    graph_fillRow(x0, y, x1 - x0 + 1, colour);
}

void graph_drawVLine(int x, int y0, int y1, int colour)
{
    const Rect &clip = graph_context.clip;
    if (y0 > clip.top || y1 < clip.bottom || x < clip.left || x > clip.right) return;
    if (y0 < clip.bottom) y0 = clip.bottom;
    if (y1 > clip.top) y1 = clip.top;
    for (int y = y1; y >= y0; y--) storePixel(x, y, colour);
}

void graph_fillRect(const Rect *r, int colour)
{
    Rect c;
    if (!graph_clipToContext(&c, r)) return;
    for (int y = c.top; y >= c.bottom; y--) graph_fillRow(c.left, y, c.right - c.left + 1, colour);
}

void graph_drawLineUnclipped(int x0, int y0, int x1, int y1, int colour, int transparency)
{
    int dx = x1 - x0, dy = y1 - y0;
    int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    int adx = std::abs(dx), ady = std::abs(dy);
    int ax = 2 * adx, ay = 2 * ady;

    // Channels of the colour, weighted once for the whole line.
    uint8_t r = 0, g = 0, b = 0;
    graph_pixelToRgb(&r, &g, &b, colour);
    int w = 256 - transparency;
    int rw = r * w, gw = g * w, bw = b * w;
    auto plot = [&](int x, int y) {
        if (transparency == 0) storePixel(x, y, colour);
        else graph_blendWeighted(x, y, rw, gw, bw, transparency);
    };

    int x = x0, y = y0;
    if (ay < ax) {
        int error = ay - adx;
        for (;;) {
            plot(x, y);
            if (x == x1) break;
            if (error >= 0) {
                y += sy;
                error -= ax;
            }
            x += sx;
            error += ay;
        }
    } else {
        int error = ax - ady;
        for (;;) {
            plot(x, y);
            if (y == y1) break;
            if (error >= 0) {
                x += sx;
                error -= ay;
            }
            y += sy;
            error += ax;
        }
    }
}

// Positions along the minor axis in 1/65536 pixel from the start pixel's centre, the slope
// rounded; the top 9 fraction bits weigh the two pixels.
void graph_drawLineAAUnclipped(int x0, int y0, int x1, int y1, int colour)
{
    if (x0 == x1 || y0 == y1) {
        graph_drawLineUnclipped(x0, y0, x1, y1, colour, 0);
        return;
    }
    if (x1 < x0) {
        int t = x0;
        x0 = x1;
        x1 = t;
        t = y0;
        y0 = y1;
        y1 = t;
    }
    int dx = x1 - x0, dy = y1 - y0;
    // The colour is expanded and the clip tested once for the whole line where it lies inside.
    const bool inside = graph_boxInClip(x0 - 1, std::min(y0, y1) - 1, x1 + 1, std::max(y0, y1) + 1);
    if (inside && graph_context.depth == 16 && graph_context.pixels != nullptr) {
        blendLineAA565(x0, y0, x1, y1, graph_lanes565(static_cast<uint16_t>(colour)));
        return;
    }
    const GraphExpandedColour c = graph_expandColour(colour);
    auto blend = [&](int x, int y, int transparency) {
        if (inside || graph_inClip(x, y)) graph_blendExpanded(x, y, c, transparency);
    };
    // Mend: the position starts on the start pixel's centre, not half a pixel above or right of
    // it, and the slope is rounded, so the line lies on its centre line (no one-sided shift).
    if (dx >= std::abs(dy)) {
        const int64_t slope = graph_roundDiv(int64_t(dy) << 16, dx);
        int64_t fy = int64_t(y0) << 16;
        for (int x = x0; x <= x1; x++, fy += slope) {
            const int Y = static_cast<int>(fy >> 7), f = Y & 511;
            blend(x, Y >> 9, f >> 1);
            blend(x, (Y >> 9) + 1, (512 - f) >> 1);
        }
    } else {
        const int64_t slope = graph_roundDiv(int64_t(dx) << 16, std::abs(dy));
        const int step = dy > 0 ? 1 : -1;
        int64_t fx = int64_t(x0) << 16;
        for (int y = y0;; y += step, fx += slope) {
            const int X = static_cast<int>(fx >> 7), f = X & 511;
            blend(X >> 9, y, f >> 1);
            blend((X >> 9) + 1, y, (512 - f) >> 1);
            if (y == y1) break;
        }
    }
}

int graph_outcode(int x, int y)
{
    const Rect &clip = graph_context.clip;
    int code = 0;
    if (y > clip.top) code |= GRAPH_OUT_ABOVE;
    else if (y < clip.bottom) code |= GRAPH_OUT_BELOW;
    if (x > clip.right) code |= GRAPH_OUT_RIGHT;
    else if (x < clip.left) code |= GRAPH_OUT_LEFT;
    return code;
}

// Cohen-Sutherland. Far-off ends make the products of the edge intersections exceed
// 32 bits (and, at the extremes, 64), so they are computed wide.
int graph_clipLine(int x0, int y0, int x1, int y1, GraphSegment *out)
{
    const Rect &clip = graph_context.clip;
    int32_t ax = x0, ay = y0, bx = x1, by = y1;
    int codeA = graph_outcode(x0, y0), codeB = graph_outcode(x1, y1);
    while ((codeA | codeB) != 0) {
        if ((codeA & codeB) != 0) return 0;
        bool first = codeA != 0;
        int code = first ? codeA : codeB;
        int32_t x, y;
        // The moved end lies between the two ends, so the results fit in 32 bits.
        if (code & GRAPH_OUT_BELOW) {
            y = clip.bottom;
            x = static_cast<int32_t>(ax + mulDiv(bx - int64_t{ax}, y - int64_t{ay}, by - int64_t{ay}));
        } else if (code & GRAPH_OUT_ABOVE) {
            y = clip.top;
            x = static_cast<int32_t>(ax + mulDiv(bx - int64_t{ax}, y - int64_t{ay}, by - int64_t{ay}));
        } else if (code & GRAPH_OUT_RIGHT) {
            x = clip.right;
            y = static_cast<int32_t>(ay + mulDiv(by - int64_t{ay}, x - int64_t{ax}, bx - int64_t{ax}));
        } else {
            x = clip.left;
            y = static_cast<int32_t>(ay + mulDiv(by - int64_t{ay}, x - int64_t{ax}, bx - int64_t{ax}));
        }
        if (first) {
            ax = x;
            ay = y;
            codeA = graph_outcode(x, y);
        } else {
            bx = x;
            by = y;
            codeB = graph_outcode(x, y);
        }
    }
    out->x0 = static_cast<int16_t>(ax);
    out->y0 = static_cast<int16_t>(ay);
    out->x1 = static_cast<int16_t>(bx);
    out->y1 = static_cast<int16_t>(by);
    return 1;
}

// Thick lines clip their centre segment, so a line cut by the clip ends round at its edge.
int graph_drawLine(int x0, int y0, int x1, int y1, int width, int colour)
{
    GraphSegment s;
    if (!graph_clipLine(x0, y0, x1, y1, &s)) return 0;
    if (width > 0) graph_drawThickLineUnclipped(s.x0, s.y0, s.x1, s.y1, width, colour);
    else graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, colour, 0);
    return 1;
}

int graph_drawLineAA(int x0, int y0, int x1, int y1, int width, int colour)
{
    GraphSegment s;
    if (!graph_clipLine(x0, y0, x1, y1, &s)) return 0;
    if (width > 0) graph_drawThickLineAAUnclipped(s.x0, s.y0, s.x1, s.y1, width, colour);
    else graph_drawLineAAUnclipped(s.x0, s.y0, s.x1, s.y1, colour);
    return 1;
}

int graph_drawLineTransparent(int x0, int y0, int x1, int y1, int colour, int transparency)
{
    GraphSegment s;
    if (!graph_clipLine(x0, y0, x1, y1, &s)) return 0;
    graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, colour, transparency);
    return 1;
}

void graph_drawCircle(int cx, int cy, int radius, int colour) { walkCircle(cx, cy, radius, colour, plotCircleOutline); }

void graph_fillCircle(int cx, int cy, int radius, int colour) { walkCircle(cx, cy, radius, colour, plotCircleFill); }

void graph_drawEllipse(int cx, int cy, int rx, int ry, int colour)
{
    // Sine and cosine at scale 4096; the shift is arithmetic.
    auto pointX = [&](int a) { return cx + ((rx * imath_sin(a)) >> 12); };
    auto pointY = [&](int a) { return cy + ((ry * imath_cos(a)) >> 12); };
    int px = pointX(255), py = pointY(255);
    for (int a = 0; a < 256; a++) {
        int x = pointX(a), y = pointY(a);
        GraphSegment s;
        if (graph_clipLine(px, py, x, y, &s)) graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, colour, 0);
        px = x;
        py = y;
    }
}

static void walkCircle(int cx, int cy, int radius, int colour, CirclePlot plot)
{
    int i = 0, c = radius, d = 3 - 2 * radius;
    for (;;) {
        plot(cx, cy, i, c, colour);
        if (i >= c) return;
        int next = d >= 0 ? c - 1 : c;
        d += d < 0 ? 4 * i + 6 : 4 * i + 10 - 4 * c;
        i++;
        c = next;
    }
}

static void plotCircleOutline(int cx, int cy, int i, int c, int colour)
{
    graph_setPixel(cx + i, cy + c, colour);
    graph_setPixel(cx - i, cy + c, colour);
    graph_setPixel(cx + i, cy - c, colour);
    graph_setPixel(cx - i, cy - c, colour);
    graph_setPixel(cx + c, cy + i, colour);
    graph_setPixel(cx - c, cy + i, colour);
    graph_setPixel(cx + c, cy - i, colour);
    graph_setPixel(cx - c, cy - i, colour);
}

static void plotCircleFill(int cx, int cy, int i, int c, int colour)
{
    graph_drawHLine(cx - i, cx + i, cy + c, colour);
    graph_drawHLine(cx - i, cx + i, cy - c, colour);
    graph_drawHLine(cx - c, cx + c, cy + i, colour);
    graph_drawHLine(cx - c, cx + c, cy - i, colour);
}

static void storePixel(int x, int y, int colour)
{
    if (graph_context.pixels == nullptr) return;
    if (graph_context.depth == 8) *graph_address8(x, y) = static_cast<uint8_t>(colour);
    else if (graph_context.depth == 16) *graph_address16(x, y) = static_cast<uint16_t>(colour);
}

// a * b / c truncated towards zero; a * b may need more than 64 bits.
static int64_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    // Screen-sized factors: the product fits 64 bits and the narrower division gives the same.
    if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b)) return a * b / c;
    return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

// graph_drawLineAAUnclipped on a 16-bit surface where it lies inside the clip: the same
// pixels in the same order, addressed by pointer steps (x0 < x1).
static void blendLineAA565(int x0, int y0, int x1, int y1, uint64_t lanes)
{
    const int dx = x1 - x0, dy = y1 - y0, stride = graph_context.width;
    uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
    if (dx >= std::abs(dy)) {
        const int64_t slope = graph_roundDiv(int64_t(dy) << 16, dx);
        int64_t fy = int64_t(y0) << 16;
        for (int x = x0; x <= x1; x++, fy += slope) {
            const int Y = static_cast<int>(fy >> 7), f = Y & 511;
            uint16_t *p = pixels + (x - (Y >> 9) * stride);
            graph_blendLanes565(p, lanes, f >> 1);
            graph_blendLanes565(p - stride, lanes, (512 - f) >> 1);
        }
    } else {
        const int64_t slope = graph_roundDiv(int64_t(dx) << 16, std::abs(dy));
        const int step = dy > 0 ? 1 : -1;
        int64_t fx = int64_t(x0) << 16;
        uint16_t *row = pixels - y0 * stride;
        for (int y = y0;; y += step, fx += slope, row -= step * stride) {
            const int X = static_cast<int>(fx >> 7), f = X & 511;
            uint16_t *p = row + (X >> 9);
            graph_blendLanes565(p, lanes, f >> 1);
            graph_blendLanes565(p + 1, lanes, (512 - f) >> 1);
            if (y == y1) break;
        }
    }
}

// Polygon fills: the even-odd scan-line filler for multi-ring polygons, the faster convex walk,
// their anti-aliased and pattern forms, the texture mapper, and the area and centroid of outlines.
#include "engine/graphics/grpoly.h"

#include "engine/general/enlog.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grmem.h"
#include "engine/graphics/grsimple.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

struct ActiveEdge {
    int32_t x;      // 1/512 pixel
    int32_t slope;  // 1/512 pixel per row
    int16_t vertex; // the edge's first vertex
};

// What fills a span: a colour, or the texels of a tiled pattern.
struct SpanPaint {
    int colour;
    const GraphBitmap *pattern;
};

// One side of the convex walk, stepping up from the lowest vertex.
struct Chain {
    int current, next, direction;
    int32_t x, slope;     // 1/512 pixel
    int32_t u, v, du, dv; // 1/4096 texel (texture mapper)
};

static int16_t s_order[GRAPH_POLY_VERTICES];
static ActiveEdge s_edges[GRAPH_POLY_EDGES];
static int16_t s_edgeCount;
static const PolyVertex *s_vertices; // of the sort callbacks

int graph_compareVertexY(const void *a, const void *b);
int graph_compareEdgeX(const void *a, const void *b);
static bool isRingStart(int k, int ringCount, const int16_t *ringStarts);
static void addEdge(const PolyVertex *v, int first, int y);
static void removeEdge(int first);
static bool emptySpan(const ActiveEdge &a, const ActiveEdge &b, int ringCount, const int16_t *ringStarts);
static void scanFill(int count, const PolyVertex *v, int ringCount, const int16_t *ringStarts, const SpanPaint &paint);
static void fillTwoEdges565(int from, int to, uint16_t *row, int stride, uint64_t quad, int ringCount,
                            const int16_t *ringStarts);
static inline void fillSpan565(uint16_t *row, const ActiveEdge &a, const ActiveEdge &b, int left, int right,
                               uint64_t quad, int ringCount, const int16_t *ringStarts);
static void paintSpan(int x0, int x1, int y, const SpanPaint &paint);
static int patternTexel(const GraphBitmap *pattern, int x, int y, bool *skip);
static void edgeFringeAA(int x0, int y0, int x1, int y1, int colour);
static int wrap(int i, int count);
static bool startChain(Chain &c, const PolyVertex *v, int count, int from, int direction);
static bool advanceChain(Chain &c, const PolyVertex *v, int count);
static void convexWalk(int count, const PolyVertex *v, const SpanPaint &paint);
static void drawEdgeAA(int x0, int y0, int x1, int y1, int kind, int colour);

void graph_fillPolygon(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts, int colour)
{
    scanFill(count, vertices, ringCount, ringStarts, {colour, nullptr});
}

void graph_fillPolygonPattern(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts,
                              const GraphBitmap *pattern)
{
    if (pattern == nullptr) return;
    scanFill(count, vertices, ringCount, ringStarts, {0, pattern});
}

void graph_fillPolygonAA(int count, const PolyVertex *vertices, int ringCount, const int16_t *ringStarts, int colour)
{
    graph_fillPolygon(count, vertices, ringCount, ringStarts, colour);
    if (graph_context.pixels == nullptr || count > GRAPH_POLY_VERTICES) return;
    for (int i = 0; i + 1 < count; i++) {
        if (isRingStart(i + 1, ringCount, ringStarts)) continue;
        GraphSegment s;
        if (!graph_clipLine(vertices[i].x >> 9, vertices[i].y, vertices[i + 1].x >> 9, vertices[i + 1].y, &s)) continue;
        if (s.x0 == s.x1 || s.y0 == s.y1) graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, colour, 0);
        else edgeFringeAA(s.x0, s.y0, s.x1, s.y1, colour);
    }
}

void graph_fillConvexPolygon(int count, const PolyVertex *vertices, int colour)
{
    convexWalk(count, vertices, {colour, nullptr});
}

void graph_fillConvexPolygonPattern(int count, const PolyVertex *vertices, const GraphBitmap *pattern)
{
    if (pattern == nullptr) return;
    convexWalk(count, vertices, {0, pattern});
}

void graph_fillConvexPolygonAA(int count, const PolyVertex *v, int colour)
{
    if (graph_context.pixels == nullptr || count < 2) return;
    const Rect &clip = graph_context.clip;
    int low = v[0].y, high = v[0].y;
    int64_t winding = 0;
    for (int i = 0; i < count; i++) {
        if (v[i].y < low) low = v[i].y;
        if (v[i].y > high) high = v[i].y;
        // The first corner that turns gives the winding; the rest need no cross product.
        if (winding != 0) continue;
        const PolyVertex &p = v[i == 0 ? count - 1 : i - 1], &c = v[i], &n = v[i + 1 < count ? i + 1 : 0];
        winding = static_cast<int64_t>(n.y - c.y) * ((c.x >> 9) - (p.x >> 9)) -
                  static_cast<int64_t>((n.x >> 9) - (c.x >> 9)) * (c.y - p.y);
    }
    if (high < clip.bottom || low > clip.top) return;
    const int bottom = low > clip.bottom ? low : clip.bottom, top = high < clip.top ? high : clip.top;
    // Rows of this fill sit at index -y of the span table.
    for (int y = bottom; y <= top; y++)
        if (-y >= 0 && -y < GRAPH_SPAN_ROWS) graph_spans[-y] = {INT16_MAX, INT16_MIN};
    for (int i = 0; i < count; i++) {
        const PolyVertex &a = v[i], &b = v[i + 1 < count ? i + 1 : 0];
        const int dy = b.y - a.y;
        if (dy == 0) continue;
        const int kind = (dy < 0 && winding < 0) || (dy > 0 && winding >= 0) ? 2 : 1;
        drawEdgeAA(a.x >> 9, a.y, b.x >> 9, b.y, kind, colour);
    }
    for (int y = bottom; y <= top; y++) {
        if (-y < 0 || -y >= GRAPH_SPAN_ROWS) continue;
        const GraphSpan &s = graph_spans[-y];
        if (s.left == INT16_MAX || s.right == INT16_MIN) continue;
        graph_fillSpan(s.left < s.right ? s.left : s.right, s.left < s.right ? s.right : s.left, y, colour);
    }
}

void graph_fillTexturedPolygon(int count, const PolyVertex *v, const TexCoord *coords, const GraphTexture *t)
{
    if (graph_context.pixels == nullptr || count < 3 || t == nullptr) return;
    if (t->depth != graph_context.depth) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "texture depth != context depth %d != %d", t->depth,
                         static_cast<int>(graph_context.depth));
        return;
    }
    int shiftU = 0;
    const bool tiled = t->mode & 2;
    if (tiled) {
        auto log2 = [](int n) {
            for (int s = 0; s <= 7; s++)
                if (n == 1 << s) return s;
            return -1;
        };
        shiftU = log2(t->sizeU);
        if (shiftU < 0) {
            ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "unsupported tiled texture U size %d", t->sizeU);
            return;
        }
        if (log2(t->sizeV) < 0) {
            ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "unsupported tiled texture V size %d", t->sizeV);
            return;
        }
    }
    const Rect &clip = graph_context.clip;
    int lowest = 0, high = v[0].y;
    for (int i = 0; i < count; i++) {
        if (v[i].y <= v[lowest].y) lowest = i;
        if (v[i].y > high) high = v[i].y;
    }
    if (high < clip.bottom || v[lowest].y > clip.top || high == v[lowest].y) return;
    Chain a{}, b{};
    auto edgeSteps = [&](Chain &c) {
        const int n = c.next, k = c.current;
        const int64_t r = 0x400000 / (v[n].y - v[k].y);
        c.slope = static_cast<int32_t>((static_cast<int64_t>(v[n].x - v[k].x) * r) >> 22);
        c.du = static_cast<int32_t>((static_cast<int64_t>(coords[n].u - coords[k].u) * r) >> 22);
        c.dv = static_cast<int32_t>((static_cast<int64_t>(coords[n].v - coords[k].v) * r) >> 22);
    };
    auto start = [&](Chain &c, int direction) {
        if (!startChain(c, v, count, lowest, direction)) return false;
        edgeSteps(c);
        c.u = coords[c.current].u + 2048;
        c.v = coords[c.current].v + 2048;
        return true;
    };
    if (!start(b, 1) || !start(a, -1)) return;
    const int last = high < clip.top ? high : clip.top;
    int32_t du = 0, dv = 0;
    const uint32_t limitU = static_cast<uint32_t>(t->sizeU) * 4096, limitV = static_cast<uint32_t>(t->sizeV) * 4096;
    for (int j = v[lowest].y, guard = 0; guard <= 2 * count; guard++) {
        int limit = v[a.next].y < v[b.next].y ? v[a.next].y : v[b.next].y;
        if (limit > last) limit = last;
        for (; j <= limit; j++) {
            if (j >= clip.bottom) {
                if (a.x != b.x) {
                    du = static_cast<int32_t>((static_cast<int64_t>(a.u - b.u) << 9) / (a.x - b.x));
                    dv = static_cast<int32_t>((static_cast<int64_t>(a.v - b.v) << 9) / (a.x - b.x));
                }
                const int from = b.x >> 9, to = a.x >> 9, step = to >= from ? 1 : -1;
                int32_t u = b.u, tv = b.v;
                for (int x = from;; x += step, u += step * du, tv += step * dv) {
                    if (x >= clip.left && x <= clip.right) {
                        const bool inside = static_cast<uint32_t>(u) < limitU && static_cast<uint32_t>(tv) < limitV;
                        size_t index;
                        if (tiled)
                            index = (static_cast<size_t>((tv >> 12) & (t->sizeV - 1)) << shiftU) +
                                    static_cast<size_t>((u >> 12) & (t->sizeU - 1));
                        else index = inside ? static_cast<size_t>(t->sizeU) * (tv >> 12) + (u >> 12) : 0;
                        const bool wanted = (tiled && !(t->mode & 1)) || inside;
                        int texel = t->depth == 16 ? static_cast<const uint16_t *>(t->texels)[index]
                                                   : static_cast<const uint8_t *>(t->texels)[index];
                        if (wanted && !((t->mode & 1) && texel == 0)) {
                            if (t->depth == 16) *graph_address16(x, j) = static_cast<uint16_t>(texel);
                            else *graph_address8(x, j) = static_cast<uint8_t>(texel);
                        }
                    }
                    if (x == to) break;
                }
            }
            a.x += a.slope, a.u += a.du, a.v += a.dv;
            b.x += b.slope, b.u += b.du, b.v += b.dv;
        }
        if (j >= last) break;
        for (Chain *c : {&a, &b}) {
            if (v[c->next].y >= j) continue;
            if (!advanceChain(*c, v, count)) return;
            edgeSteps(*c);
            c->x = v[c->current].x + c->slope + 256;
            c->u = coords[c->current].u + c->du + 2048;
            c->v = coords[c->current].v + c->dv + 2048;
        }
    }
}

int graph_polygonCentroid(const int32_t *xs, const int32_t *ys, uint32_t count, int32_t *cx, int32_t *cy, int32_t *area)
{
    if (count < 3) return 1;
    // Map coordinates overflow 32 bits in these products: sum in 64.
    int64_t a2 = 0, sx = 0, sy = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t j = i == 0 ? count - 1 : i - 1;
        const int64_t c = static_cast<int64_t>(xs[j]) * ys[i] - static_cast<int64_t>(ys[j]) * xs[i];
        a2 += c;
        sx += c * (static_cast<int64_t>(xs[i]) + xs[j]);
        sy += c * (static_cast<int64_t>(ys[i]) + ys[j]);
    }
    *area = static_cast<int32_t>(a2 / 2);
    if (a2 == 0) return 2;
    *cx = static_cast<int32_t>(sx / (3 * a2));
    *cy = static_cast<int32_t>(sy / (3 * a2));
    return 0;
}

int graph_compareVertexY(const void *a, const void *b)
{
    return s_vertices[*static_cast<const int16_t *>(a)].y - s_vertices[*static_cast<const int16_t *>(b)].y;
}

int graph_compareEdgeX(const void *a, const void *b)
{
    const int32_t xa = static_cast<const ActiveEdge *>(a)->x, xb = static_cast<const ActiveEdge *>(b)->x;
    return xa < xb ? -1 : xa > xb;
}

static bool isRingStart(int k, int ringCount, const int16_t *ringStarts)
{
    for (int i = 0; i < ringCount; i++)
        if (ringStarts[i] == k) return true;
    return false;
}

// Spans take both ends, so two edges at one position would still fill their pixel. Between
// edges of two rings that is a hole running along its shell's outline (the sea of a map cut at
// its sector's edge, the land its hole), and the pixel would draw a line of the fill across it.
static bool emptySpan(const ActiveEdge &a, const ActiveEdge &b, int ringCount, const int16_t *ringStarts)
{
    if (a.x != b.x || ringCount < 2) return false;
    auto ringOf = [&](int vertex) {
        int ring = 0, start = -1;
        for (int i = 0; i < ringCount; i++)
            if (ringStarts[i] <= vertex && ringStarts[i] > start) ring = i, start = ringStarts[i];
        return ring;
    };
    return ringOf(a.vertex) != ringOf(b.vertex);
}

static void addEdge(const PolyVertex *v, int first, int y)
{
    if (s_edgeCount >= GRAPH_POLY_EDGES) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "more than %d active edges: edge skipped", GRAPH_POLY_EDGES);
        return;
    }
    const PolyVertex &a = v[first], &b = v[first + 1];
    const PolyVertex &lower = a.y < b.y ? a : b, &upper = a.y < b.y ? b : a;
    const int32_t slope = (upper.x - lower.x) / (upper.y - lower.y);
    s_edges[s_edgeCount++] = {lower.x + slope * (y - lower.y) + 256, slope, static_cast<int16_t>(first)};
}

// Insertion sort: the active edges of a row are few and mostly in order already. It keeps
// equal keys in order, as the C library's merge sort does.
template <typename T> static void stableSort(T *items, int count, int (*compare)(const void *, const void *))
{
    for (int i = 1; i < count; i++) {
        // Items in place are only compared: copying each whole would wait on the stores of
        // the last row's edge update.
        if (compare(&items[i], &items[i - 1]) >= 0) continue;
        const T item = items[i];
        int j = i;
        for (; j > 0 && compare(&item, &items[j - 1]) < 0; j--) items[j] = items[j - 1];
        items[j] = item;
    }
}

static void removeEdge(int first)
{
    for (int i = 0; i < s_edgeCount; i++)
        if (s_edges[i].vertex == first) {
            for (int j = i + 1; j < s_edgeCount; j++) s_edges[j - 1] = s_edges[j];
            s_edgeCount--;
            return;
        }
}

static void scanFill(int count, const PolyVertex *v, int ringCount, const int16_t *ringStarts, const SpanPaint &paint)
{
    if (graph_context.pixels == nullptr || count <= 0) return;
    if (count > GRAPH_POLY_VERTICES) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 3, "polygon of %d vertices skipped", count);
        return;
    }
    for (int i = 0; i < count; i++) s_order[i] = static_cast<int16_t>(i);
    s_vertices = v;
    // Rings of a few dozen vertices by insertion; both sorts keep equal keys in order.
    if (count <= 32) stableSort(s_order, count, graph_compareVertexY);
    else std::qsort(s_order, static_cast<size_t>(count), sizeof s_order[0], graph_compareVertexY);
    s_edgeCount = 0;
    const Rect &clip = graph_context.clip;
    const int low = v[s_order[0]].y, high = v[s_order[count - 1]].y;
    const int first = low > clip.bottom ? low : clip.bottom, last = high < clip.top ? high : clip.top;
    int next = 0;
    const bool plain565 = paint.pattern == nullptr && graph_context.depth == 16;
    const uint64_t quad = graph_quad16(static_cast<uint16_t>(paint.colour));
    // Held apart from the context: the stores to the edge table could otherwise change them.
    uint16_t *const pixels = static_cast<uint16_t *>(graph_context.pixels);
    const int stride = graph_context.width, left = clip.left, right = clip.right;
    for (int y = first; y <= last;) {
        // The last row's vertices stay unhandled, so the edges reaching it fill it.
        while (next < count && v[s_order[next]].y <= y && y < last) {
            const int k = s_order[next++];
            if (k > 0 && !isRingStart(k, ringCount, ringStarts)) {
                if (v[k - 1].y < y) removeEdge(k - 1);
                else if (v[k - 1].y > y) addEdge(v, k - 1, y);
            }
            if (k < count - 1 && !isRingStart(k + 1, ringCount, ringStarts)) {
                if (v[k + 1].y < y) removeEdge(k);
                else if (v[k + 1].y > y) addEdge(v, k, y);
            }
        }
        // The rows before the next vertex's keep these edges.
        const int end = next < count && y < last ? std::min(v[s_order[next]].y - 1, last) : last;
        if (plain565 && s_edgeCount == 2) {
            fillTwoEdges565(y, end, pixels - y * stride, stride, quad, ringCount, ringStarts);
            y = end + 1;
            continue;
        }
        for (; y <= end; y++) {
            if (s_edgeCount == 0) continue;
            stableSort(s_edges, s_edgeCount, graph_compareEdgeX);
            if (plain565) {
                // Spans of a plain colour on a 16-bit surface, clipped and stored inline.
                uint16_t *const row = pixels - y * stride;
                for (int i = 0; i + 1 < s_edgeCount; i += 2)
                    fillSpan565(row, s_edges[i], s_edges[i + 1], left, right, quad, ringCount, ringStarts);
            } else {
                for (int i = 0; i + 1 < s_edgeCount; i += 2)
                    if (!emptySpan(s_edges[i], s_edges[i + 1], ringCount, ringStarts))
                        paintSpan(s_edges[i].x >> 9, s_edges[i + 1].x >> 9, y, paint);
            }
            for (int i = 0; i < s_edgeCount; i++) s_edges[i].x += s_edges[i].slope;
        }
    }
}

// The span between two sorted edges on a row of a plain 16-bit fill, clipped to left..right.
static inline void fillSpan565(uint16_t *row, const ActiveEdge &a, const ActiveEdge &b, int left, int right,
                               uint64_t quad, int ringCount, const int16_t *ringStarts)
{
    const int x0 = std::max(a.x >> 9, left), x1 = std::min(b.x >> 9, right);
    // Only edges at one position can make an empty span: no call for the others.
    if (x0 <= x1 && (a.x != b.x || !emptySpan(a, b, ringCount, ringStarts)))
        graph_fillQuads16(row + x0, quad, x1 - x0 + 1);
}

// The rows from..to of a plain 16-bit fill with two active edges, the most common case: the
// edges are held in locals, for every pixel store could otherwise change the table under them.
// The same pixels and the same edge order after as the row-by-row fill.
static void fillTwoEdges565(int from, int to, uint16_t *row, int stride, uint64_t quad, int ringCount,
                            const int16_t *ringStarts)
{
    const int left = graph_context.clip.left, right = graph_context.clip.right;
    ActiveEdge a = s_edges[0], b = s_edges[1];
    for (int y = from; y <= to; y++, row -= stride) {
        if (b.x < a.x) std::swap(a, b);
        fillSpan565(row, a, b, left, right, quad, ringCount, ringStarts);
        a.x += a.slope, b.x += b.slope;
    }
    s_edges[0] = a, s_edges[1] = b;
}

static void paintSpan(int x0, int x1, int y, const SpanPaint &paint)
{
    if (x1 < x0) return;
    if (paint.pattern == nullptr) {
        graph_fillSpan(x0, x1, y, paint.colour);
        return;
    }
    const Rect &clip = graph_context.clip;
    if (x0 < clip.left) x0 = clip.left;
    if (x1 > clip.right) x1 = clip.right;
    for (int x = x0; x <= x1; x++) {
        bool skip;
        const int texel = patternTexel(paint.pattern, x, y, &skip);
        if (skip) continue;
        if (graph_context.depth == 8) *graph_address8(x, y) = static_cast<uint8_t>(texel);
        else *graph_address16(x, y) = static_cast<uint16_t>(texel);
    }
}

static int patternTexel(const GraphBitmap *pattern, int x, int y, bool *skip)
{
    const auto *data = static_cast<const uint8_t *>(pattern->data);
    const int texel = data[pattern->width * ((-y) & (pattern->height - 1)) + (x & (pattern->width - 1))];
    *skip = pattern->colourKey && texel == 0;
    return graph_context.depth == 8 ? texel : lookup_palette565[texel];
}

// An edge pixel in the colour and its two neighbours across the edge blended by the
// edge's sub-pixel position (the nearer one more opaque).
static void edgeFringeAA(int x0, int y0, int x1, int y1, int colour)
{
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    const int dx = x1 - x0, dy = y1 - y0, ady = dy < 0 ? -dy : dy;
    auto put = [&](int x, int y, int t) {
        if (!graph_inClip(x, y)) return;
        if (t == 0) graph_setPixel(x, y, colour);
        else graph_blendPixelUnclipped(x, y, colour, t);
    };
    if (dx >= ady) {
        const int32_t slope = (dy * 512) / dx;
        int32_t y = y0 * 512 + 256;
        for (int x = x0; x <= x1; x++, y += slope) {
            const int p = y >> 9, f = y & 511;
            put(x, p, 0);
            put(x, p - 1, f >> 1);
            put(x, p + 1, (512 - f) >> 1);
        }
    } else {
        const int sy = dy < 0 ? -1 : 1;
        const int32_t slope = (dx * 512) / ady;
        int32_t x = x0 * 512 + 256;
        for (int y = y0;; y += sy, x += slope) {
            const int p = x >> 9, f = x & 511;
            put(p, y, 0);
            put(p - 1, y, f >> 1);
            put(p + 1, y, (512 - f) >> 1);
            if (y == y1) break;
        }
    }
}

static int wrap(int i, int count) { return ((i % count) + count) % count; }

// Sets up a chain's first non-horizontal edge from vertex `from`; false when none exists.
static bool startChain(Chain &c, const PolyVertex *v, int count, int from, int direction)
{
    c.direction = direction;
    c.current = from;
    c.next = wrap(from + direction, count);
    for (int n = 0; v[c.next].y == v[c.current].y; n++) {
        if (n >= count) return false;
        c.current = c.next;
        c.next = wrap(c.current + direction, count);
    }
    c.slope = (v[c.next].x - v[c.current].x) / (v[c.next].y - v[c.current].y);
    c.x = v[c.current].x + 256;
    return true;
}

// Moves to the next edge, passing over horizontal ones; false when the chain turns down.
static bool advanceChain(Chain &c, const PolyVertex *v, int count)
{
    for (int n = 0; n < count; n++) {
        c.current = c.next;
        c.next = wrap(c.current + c.direction, count);
        if (v[c.next].y < v[c.current].y) return false;
        if (v[c.next].y != v[c.current].y) {
            c.slope = (v[c.next].x - v[c.current].x) / (v[c.next].y - v[c.current].y);
            return true;
        }
    }
    return false;
}

static void convexWalk(int count, const PolyVertex *v, const SpanPaint &paint)
{
    if (graph_context.pixels == nullptr || count <= 0) return;
    const Rect &clip = graph_context.clip;
    int lowest = 0, high = v[0].y, minX = v[0].x, maxX = v[0].x;
    for (int i = 0; i < count; i++) {
        if (v[i].y <= v[lowest].y) lowest = i;
        if (v[i].y > high) high = v[i].y;
        if (v[i].x < minX) minX = v[i].x;
        if (v[i].x > maxX) maxX = v[i].x;
    }
    const int low = v[lowest].y;
    if (high < clip.bottom || low > clip.top) return;
    if (low == high) {
        paintSpan(minX >> 9, maxX >> 9, low, paint);
        return;
    }
    Chain a{}, b{};
    if (!startChain(a, v, count, lowest, 1) || !startChain(b, v, count, lowest, -1)) return;
    const int last = high < clip.top ? high : clip.top;
    for (int j = low, guard = 0; guard <= 2 * count; guard++) {
        int limit = v[a.next].y < v[b.next].y ? v[a.next].y : v[b.next].y;
        if (limit > last) limit = last;
        for (; j <= limit; j++) {
            if (j >= clip.bottom) paintSpan((a.x < b.x ? a.x : b.x) >> 9, (a.x < b.x ? b.x : a.x) >> 9, j, paint);
            a.x += a.slope;
            b.x += b.slope;
        }
        if (j >= last) return;
        for (Chain *c : {&a, &b}) {
            if (v[c->next].y >= j) continue;
            if (!advanceChain(*c, v, count)) return;
            c->x = v[c->current].x + c->slope + 256;
        }
    }
}

// One edge of the convex anti-aliased fill: its pixel positions become left (kind 1) or
// right (kind 2) limits at index -y of the span table; a fringe pixel outside is blended.
static void drawEdgeAA(int x0, int y0, int x1, int y1, int kind, int colour)
{
    const bool left = kind == 1;
    // A left edge runs from its right end to its left end, a right edge the other way.
    if ((left && x0 < x1) || (!left && x0 > x1)) std::swap(x0, x1), std::swap(y0, y1);
    const int dx = x1 - x0, dy = y1 - y0, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const Rect &clip = graph_context.clip;
    int direction;
    if (adx <= ady) direction = left ? 4 : 2;
    else direction = (left == ((dx < 0) == (dy < 0))) ? 1 : 3;
    auto setLimit = [&](int x, int y) {
        if (y < clip.bottom || y > clip.top || -y < 0 || -y >= GRAPH_SPAN_ROWS) return;
        (left ? graph_spans[-y].left : graph_spans[-y].right) = static_cast<int16_t>(x);
    };
    static const int kStep[5][2] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const int stepX = kStep[direction][0], stepY = kStep[direction][1];
    // The colour is expanded once per edge, and an edge whose fringe lies inside the clip needs
    // no test per pixel: the fills of the 3D view draw thousands of these edges a frame.
    const GraphExpandedColour expanded = graph_expandColour(colour);
    const bool inside = graph_boxInClip(std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                                        std::max(y0, y1) + 1);
    const bool lanes565 = inside && graph_context.depth == 16;
    const uint64_t lanes = graph_lanes565(static_cast<uint16_t>(colour));
    auto fringe = [&](int x, int y, int weight) {
        x += stepX, y += stepY;
        if (lanes565) graph_blendLanes565(graph_address16(x, y), lanes, weight >> 1);
        else if (inside || graph_inClip(x, y)) graph_blendExpanded(x, y, expanded, weight >> 1);
    };
    if (adx < ady) {
        const int sy = dy < 0 ? -1 : 1;
        const int32_t slope = (dx * 512) / ady;
        int32_t x = x0 * 512 + 256;
        for (int y = y0;; y += sy, x += slope) {
            const int f = x & 511;
            setLimit(x >> 9, y);
            fringe(x >> 9, y, slope >= 0 ? 512 - f : f);
            if (y == y1) break;
        }
    } else {
        const int sx = dx < 0 ? -1 : 1;
        const int32_t slope = adx ? (dy * 512) / adx : 0;
        int32_t y = y0 * 512 + 256;
        for (int x = x0;; x += sx, y += slope) {
            const int f = y & 511;
            setLimit(x, y >> 9);
            fringe(x, y >> 9, slope >= 0 ? f : 512 - f);
            if (x == x1) break;
        }
    }
}

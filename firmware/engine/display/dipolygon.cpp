// Point lists in caller-owned buffers of 499 points: appends and inserts that stop when
// full, the band outline with an arrow head, and the 2D polygon fill.
#include "engine/display/dipolygon.h"

#include "engine/display/display.h"
#include "engine/display/divertex.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grpoly.h"

namespace {

bool full(const DisplayPolygon *list) { return list->count >= DIPOLYGON_MAX_POINTS; }

bool same(WorldPoint a, WorldPoint b) { return a.x == b.x && a.y == b.y; }

WorldPoint plus(WorldPoint a, WorldPoint b) { return {a.x + b.x, a.y + b.y}; }

// Scratch shared by calls: dipolygon_makeOutline gathers both sides here before writing them back,
// and g_screen has one slot more than a full list for the repeated first vertex. Neither user is
// reentrant.
WorldPoint g_left[DIPOLYGON_MAX_POINTS], g_right[DIPOLYGON_MAX_POINTS];
PolyVertex g_screen[DIPOLYGON_MAX_POINTS + 1];

} // namespace

void dipolygon_init(DisplayPolygon *list, WorldPoint *buffer)
{
    list->count = 0;
    list->points = buffer;
}

// Adopts the buffer without copying, so it must outlive the list. The count is held to 0..499: -3
// becomes 0, 600 becomes 499.
void dipolygon_setPoints(DisplayPolygon *list, WorldPoint *buffer, int count)
{
    list->points = buffer;
    list->count = static_cast<int16_t>(count < 0 ? 0 : (count > DIPOLYGON_MAX_POINTS ? DIPOLYGON_MAX_POINTS : count));
}

// dst->points must already have room for src->count points; the colours, pattern and holes of dst
// stay as they were.
void dipolygon_copy(DisplayPolygon *dst, const DisplayPolygon *src)
{
    dst->count = src->count;
    for (int i = 0; i < src->count; i++) dst->points[i] = src->points[i];
}

void dipolygon_append(DisplayPolygon *list, WorldPoint p)
{
    if (!full(list)) list->points[list->count++] = p;
}

// Compares with the last point alone, so a ring can still be closed by appending its first point
// again.
void dipolygon_appendUnique(DisplayPolygon *list, WorldPoint p)
{
    if (list->count == 0 || !same(list->points[list->count - 1], p)) dipolygon_append(list, p);
}

void dipolygon_insert(DisplayPolygon *list, int index, WorldPoint p)
{
    if (full(list) || index < 0 || index > list->count) return;
    // Moves from the end down, since going up would overwrite points not yet moved. An index equal
    // to count moves nothing and appends.
    for (int i = list->count; i > index; i--) list->points[i] = list->points[i - 1];
    list->points[index] = p;
    list->count++;
}

void dipolygon_insertUnique(DisplayPolygon *list, int index, WorldPoint p)
{
    if (index >= 0 && index < list->count && same(list->points[index], p)) return;
    dipolygon_insert(list, index, p);
}

void dipolygon_getBounds(const DisplayPolygon *list, Rect *out)
{
    if (list->count == 0) {
        *out = {0, 0, -1, -1};
        return;
    }
    *out = {list->points[0].x, list->points[0].y, list->points[0].x, list->points[0].y};
    for (int i = 1; i < list->count; i++) gerect_extend(out, list->points[i].x, list->points[i].y);
}

int dipolygon_removeDuplicates(DisplayPolygon *list)
{
    if (list->count < 2) return 0;
    int kept = 0;
    // Keeps the last point of each run of equal neighbours; writing in place works because kept
    // never passes i. A A B A becomes A B A and returns 1, as the two ends are not compared.
    for (int i = 0; i < list->count; i++)
        if (i + 1 == list->count || !same(list->points[i], list->points[i + 1])) list->points[kept++] = list->points[i];
    int removed = list->count - kept;
    list->count = static_cast<int16_t>(kept);
    return removed;
}

void dipolygon_offset(DisplayPolygon *list, int32_t dx, int32_t dy)
{
    for (int i = 0; i < list->count; i++) divertex_offset(&list->points[i], dx, dy);
}

void dipolygon_scale(DisplayPolygon *list, int32_t xMul, int32_t xDiv, int32_t yMul, int32_t yDiv)
{
    // An axis with equal factors or a zero divisor is left alone. Quotients truncate towards zero:
    // -7 scaled by 1/2 gives -3.
    bool scaleX = xMul != xDiv && xDiv != 0, scaleY = yMul != yDiv && yDiv != 0;
    for (int i = 0; i < list->count; i++) {
        WorldPoint &p = list->points[i];
        if (scaleX) p.x = static_cast<int32_t>(int64_t(p.x) * xMul / xDiv);
        if (scaleY) p.y = static_cast<int32_t>(int64_t(p.y) * yMul / yDiv);
    }
}

void dipolygon_fill(const DisplayPolygon *list, int colour)
{
    if (list->count < 3) return;
    Rect bounds;
    dipolygon_getBounds(list, &bounds);
    if (!display_isRectVisible(&bounds)) return;
    for (int i = 0; i < list->count; i++) {
        ScreenPoint s;
        divertex_worldToScreen(list->points[i], &s);
        g_screen[i] = divertex_toPolyVertex(s);
    }
    g_screen[list->count] = g_screen[0];
    graph_fillPolygon(list->count + 1, g_screen, 0, nullptr, colour);
}

// Turns a centre line into a ring: the left side forwards, the arrow tip, then the right side
// backwards. For (0,0), (100,0) and w 10 it gives (-10,10), (100,10), (100,20), (120,0),
// (100,-20), (100,-10), (-10,-10). The tail reaches w behind the start, the head is twice as wide
// as the band. n points become 2n+3, so up to 248 fit the list.
void dipolygon_makeOutline(DisplayPolygon *list, int32_t w)
{
    int n = list->count, left = 0, right = 0;
    if (n < 2) return;
    auto addLeft = [&](WorldPoint p) {
        if (left < DIPOLYGON_MAX_POINTS) g_left[left++] = p;
    };
    auto addRight = [&](WorldPoint p) {
        if (right < DIPOLYGON_MAX_POINTS) g_right[right++] = p;
    };
    const WorldPoint *pts = list->points;
    for (int i = 0; i < n; i++) {
        WorldPoint c = pts[i];
        if (i == 0 || i == n - 1) {
            WorldPoint v = i == 0 ? WorldPoint{pts[1].x - c.x, pts[1].y - c.y}
                                  : WorldPoint{c.x - pts[i - 1].x, c.y - pts[i - 1].y};
            dipolygon_setVectorLength(&v, w);
            WorldPoint l = {-v.y, v.x}, r = {v.y, -v.x};
            if (i == 0) {
                addLeft({c.x + l.x - v.x, c.y + l.y - v.y});
                addRight({c.x + r.x - v.x, c.y + r.y - v.y});
            } else {
                addLeft(plus(c, l));
                addLeft({c.x + 2 * l.x, c.y + 2 * l.y});
                addLeft({c.x + 2 * v.x, c.y + 2 * v.y});
                addRight(plus(c, r));
                addRight({c.x + 2 * r.x, c.y + 2 * r.y});
            }
            continue;
        }
        addLeft(divertex_getJoinPoint(c, pts[i - 1], pts[i + 1], w, 0));
        addRight(divertex_getJoinPoint(c, pts[i + 1], pts[i - 1], w, 1));
    }
    // The list is emptied here and no sooner, because pts points into the same buffer that the
    // appends now overwrite.
    list->count = 0;
    for (int i = 0; i < left; i++) dipolygon_append(list, g_left[i]);
    for (int i = right - 1; i >= 0; i--) dipolygon_append(list, g_right[i]);
}

void dipolygon_setVectorLength(WorldPoint *v, int32_t length)
{
    int64_t x = v->x, y = v->y;
    if (x == 0 && y == 0) return;
    // Keep the squares inside 64 bits; the direction survives the halving.
    while (x >= (int64_t(1) << 22) || x <= -(int64_t(1) << 22) || y >= (int64_t(1) << 22) || y <= -(int64_t(1) << 22)) {
        x /= 2;
        y /= 2;
    }
    // The extra bits keep short vectors accurate: (1,1) at length 10 has the root 362 for 256 and
    // gives (7,7), where a root of 1 would give (10,10). Components stay below 2^30, so the sum of
    // squares fits 64 bits.
    x *= 256;
    y *= 256;
    uint64_t sq = static_cast<uint64_t>(x * x + y * y);
    int64_t n = imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
    if (n == 0) return;
    v->x = static_cast<int32_t>(x * length / n);
    v->y = static_cast<int32_t>(y * length / n);
}

void dipolygon_addPoint(WorldPoint *v, WorldPoint other) { *v = plus(*v, other); }

void dipolygon_subtractPoint(WorldPoint *v, WorldPoint other)
{
    v->x -= other.x;
    v->y -= other.y;
}

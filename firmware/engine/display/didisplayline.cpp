// Screen lines of the road layer and the route chevrons drawn along them.
#include "engine/display/didisplayline.h"

#include "engine/display/dicolour.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grsimple.h"
#include "platform/platform.h"

namespace {

// Handles road-layer lines as 16-bit screen coordinates, clamped on the way in rather than
// wrapped. The label tests treat a line as its bounding box and count how many corners fall in the
// usable area. The chevrons are spaced by distance along the line, with a phase that the caller
// keeps between the pieces of a route.
int16_t clamp16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// Sorts the ends first, so the direction of the line does not matter; a partly usable box gives 1
// to 3 and is neither on nor off screen.
int usableCorners(const DisplayLine *l)
{
    int xs[2] = {l->x0 < l->x1 ? l->x0 : l->x1, l->x0 < l->x1 ? l->x1 : l->x0};
    int ys[2] = {l->y0 < l->y1 ? l->y0 : l->y1, l->y0 < l->y1 ? l->y1 : l->y0};
    int n = 0;
    for (int x : xs)
        for (int y : ys) n += didisplayline_isScreenPointUsable({x, y});
    return n;
}

} // namespace

void didisplayline_init(DisplayLine *line, int x0, int y0, int x1, int y1)
{
    *line = {clamp16(x0), clamp16(y0), clamp16(x1), clamp16(y1)};
}

void didisplayline_grow(DisplayLine *line, int d)
{
    // Outward depends on the direction: with d = 3, 10 to 20 becomes 7 to 23 and 20 to 10 becomes
    // 23 to 7.
    int dx0 = line->x0 <= line->x1 ? -d : d, dy0 = line->y0 <= line->y1 ? -d : d;
    didisplayline_init(line, line->x0 + dx0, line->y0 + dy0, line->x1 - dx0, line->y1 - dy0);
}

void didisplayline_centre(const DisplayLine *line, ScreenPoint *p)
{
    p->x = (line->x0 + line->x1) / 2;
    p->y = (line->y0 + line->y1) / 2;
}

int didisplayline_isOnScreen(const DisplayLine *line) { return usableCorners(line) == 4; }

int didisplayline_isOffScreen(const DisplayLine *line) { return usableCorners(line) == 0; }

int didisplayline_isScreenPointUsable(ScreenPoint p)
{
    int w, h;
    os_getScreenSize(&w, &h);
    // Screen y is negative below the top row: a height of 240 accepts -220 to -1.
    return p.x >= 0 && p.x < w && p.y >= 20 - h && p.y < 0;
}

void didisplayline_drawChevrons(const DisplayLine *line, int w, int spacing, int16_t *phase)
{
    int ax = line->x0, ay = line->y0, bx = line->x1, by = line->y1;
    int64_t dx = bx - ax, dy = by - ay;
    uint64_t sq = uint64_t(dx * dx + dy * dy);
    // The root takes 32 bits, so longer lines count as 65535.
    int32_t c = static_cast<int32_t>(sq > 0xFFFFFFFFu ? 0xFFFF : imath_sqrt(static_cast<uint32_t>(sq)));
    int colour = dicolour_getSchemeColour(15);
    int32_t p = *phase;
    if (c > 0) {
        // The backward direction scaled to w; a line to the right has d = 0 and e = -w, putting
        // the tip w ahead of the point.
        int32_t d = w * (ay - by) / c, e = w * (ax - bx) / c;
        int step = spacing + 6 * w;
        // A step below 1 would keep the loop from ending.
        if (step < 1) step = 1;
        for (; p < c; p += step) {
            int px = ax + static_cast<int>(dx * p / c), py = ay + static_cast<int>(dy * p / c);
            graph_drawLine(px - e, py - d, px - d, py + e, 1, colour);
            graph_drawLine(px - e, py - d, px + d, py - e, 1, colour);
        }
    }
    // What is left over starts the next piece: length 100 and step 40 draw at 0, 40 and 80, then
    // carry 20.
    p -= c;
    *phase = clamp16(p);
}

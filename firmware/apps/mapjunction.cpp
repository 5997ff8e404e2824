// Junction pictures of the turn screens: the next junction's roads as arms around its centre,
// the way the route takes through it, and the following junction when it is close; a
// roundabout as a ring with the route round it. Two 16-bit passes (the junction, then a
// roundabout's exit arrow) are combined into one 8-bit picture, 0 transparent.
#include "apps/map.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enintpic.h"
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "platform/fwreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

static_assert(sizeof(JunctionShape{}.angle[0]) == ENINTPIC_MAX_ARMS);

constexpr int kRowW = 50, kRowH = 40, kBigW = 143, kBigH = 113;
constexpr double kPi = 3.14159265358979323846;

struct Slot {
    GraphBitmap bitmap;
    uint8_t *pixels;
    int width, height;
    int shownInstr; // the instruction drawn, -1 none
    int routeId;
};

uint8_t s_rowPixels[MAP_JUNCTION_ROW_SLOTS][kRowW * kRowH];
uint8_t s_bigPixels[kBigW * kBigH];
// The two passes of the picture being built; one picture is built at a time.
uint16_t s_pass[2][kBigW * kBigH];
Slot s_slots[MAP_JUNCTION_SLOTS];

// Direction of an arm at angle a (256 per turn, clockwise, 0 the road arrived on, which
// comes in from the bottom of the picture); y grows upward.
void direction(int a, double *dx, double *dy)
{
    double r = (a & 0xFF) * 2 * kPi / 256;
    *dx = -std::sin(r);
    *dy = -std::cos(r);
}

PolyVertex vertex(double x, double y) { return {static_cast<int32_t>(std::lround(x * 512)), static_cast<int32_t>(std::lround(y))}; }

// The passes draw in RGB565 whose green component alone is the combined picture's pixel, a
// palette index below 64: the larger green wins, so the second pass lays the arrow over the
// roads without knowing what the first drew.
constexpr int green565(int index) { return (index & 63) << 5; }
constexpr int kFrame = 2016;
static_assert(kFrame == green565(MAP_JUNCTION_FRAME));

// Tip at (x, y) pointing along (dx, dy). Only the roundabout's exit arrow has anti-aliased
// edges: blended greens are indices between the colours, fine over the ring, not elsewhere.
void arrowHead(double x, double y, double dx, double dy, double size, int colour, bool smooth)
{
    PolyVertex head[3] = {vertex(x, y), vertex(x - dx * size - dy * size * 0.8, y - dy * size + dx * size * 0.8),
                          vertex(x - dx * size + dy * size * 0.8, y - dy * size - dx * size * 0.8)};
    if (smooth) graph_fillConvexPolygonAA(3, head, colour);
    else graph_fillConvexPolygon(3, head, colour);
}

struct Palette {
    int road, edge, route, island;
};
constexpr Palette kPalette = {green565(MAP_JUNCTION_ROAD), green565(MAP_JUNCTION_EDGE), green565(MAP_JUNCTION_ROUTE),
                              green565(MAP_JUNCTION_ISLAND)};

// One ordinary junction centred at (cx, cy) with arms of length len; gives the end of the exit
// arm and its direction.
void drawJunction(const JunctionShape &shape, int j, double cx, double cy, double len, int road, const Palette &p, double *ex, double *ey,
                  double *edx, double *edy)
{
    int arms = shape.arms[j], exitArm = shape.exitArm[j];
    double dx, dy;
    for (int i = 0; i < arms; i++) {
        direction(shape.angle[j][i], &dx, &dy);
        graph_drawLine(int(cx), int(cy), int(cx + dx * len), int(cy + dy * len), road + 2, p.edge);
    }
    graph_drawLine(int(cx), int(cy), int(cx), int(cy - len), road + 2, p.edge);
    for (int i = 0; i < arms; i++) {
        direction(shape.angle[j][i], &dx, &dy);
        graph_drawLine(int(cx), int(cy), int(cx + dx * len), int(cy + dy * len), road, p.road);
    }
    graph_drawLine(int(cx), int(cy), int(cx), int(cy - len), road, p.road);
    graph_fillCircle(int(cx), int(cy), road / 2 + 1, p.road);
    int w = std::max(2, road / 2);
    graph_drawLine(int(cx), int(cy - len), int(cx), int(cy), w, p.route);
    direction(exitArm < arms ? shape.angle[j][exitArm] : 128, &dx, &dy);
    *ex = cx + dx * len;
    *ey = cy + dy * len;
    *edx = dx;
    *edy = dy;
    graph_drawLine(int(cx), int(cy), int(*ex), int(*ey), w, p.route);
    graph_fillCircle(int(cx), int(cy), w / 2, p.route);
}

struct Ring {
    double cx, cy, radius, len;
    int road;
};

// First pass of a roundabout: its arms, the ring with its island, and the route up to the ring.
void drawRoundabout(const JunctionShape &shape, const Ring &r, const Palette &p)
{
    double dx, dy;
    for (int i = 0; i < shape.arms[0]; i++) {
        direction(shape.angle[0][i], &dx, &dy);
        graph_drawLine(int(r.cx + dx * r.radius), int(r.cy + dy * r.radius), int(r.cx + dx * r.len), int(r.cy + dy * r.len),
                       r.road, p.road);
    }
    graph_drawLine(int(r.cx), int(r.cy - r.radius), int(r.cx), int(r.cy - r.len), r.road, p.road);
    graph_fillCircle(int(r.cx), int(r.cy), int(r.radius + r.road / 2 + 1), p.road);
    graph_fillCircle(int(r.cx), int(r.cy), std::max(1, int(r.radius - r.road / 2 - 1)), p.island);
    graph_drawLine(int(r.cx), int(r.cy - r.len), int(r.cx), int(r.cy - r.radius), std::max(2, r.road / 2), p.route);
}

// Second pass of a roundabout: the exit arrow, a band along the ring from the entry (at the
// bottom) to the exit in the driving direction (anticlockwise with right-hand traffic), then
// out along the exit arm, with anti-aliased edges.
void drawRoundaboutExit(const JunctionShape &shape, const Ring &r, int colour)
{
    int exitArm = shape.exitArm[0];
    int target = exitArm < shape.arms[0] ? shape.angle[0][exitArm] : 128;
    // Anticlockwise on the picture is falling angles from the approach at 0 (= 256).
    int side = shape.trafficSide < 0 ? -1 : 1;
    int sweep = side > 0 ? 256 - target : target;
    if (sweep <= 0) sweep += 256;
    const double half = std::max(1.0, r.road / 4.0);
    constexpr int kSteps = 16;
    PolyVertex band[2 * (kSteps + 1) + 1];
    int count = 0;
    double dx, dy;
    for (int step = 0; step <= kSteps; step++) { // outer edge forwards
        direction(side > 0 ? 256 - sweep * step / kSteps : sweep * step / kSteps, &dx, &dy);
        band[count++] = vertex(r.cx + dx * (r.radius + half), r.cy + dy * (r.radius + half));
    }
    for (int step = kSteps; step >= 0; step--) { // inner edge back
        direction(side > 0 ? 256 - sweep * step / kSteps : sweep * step / kSteps, &dx, &dy);
        band[count++] = vertex(r.cx + dx * (r.radius - half), r.cy + dy * (r.radius - half));
    }
    band[count++] = band[0];
    graph_fillPolygonAA(count, band, 0, nullptr, colour);
    direction(target, &dx, &dy);
    double ex = r.cx + dx * r.len, ey = r.cy + dy * r.len;
    graph_drawLineAA(int(r.cx + dx * r.radius), int(r.cy + dy * r.radius), int(ex), int(ey), int(2 * half), colour);
    arrowHead(ex, ey, dx, dy, r.road + 2.0, colour, true);
}

// A 16-bit pass of w x h pixels, cleared; gives the context to restore.
void beginPass(uint16_t *pixels, int w, int h, GraphContext *saved)
{
    graph_getContext(saved);
    GraphContext c = *saved;
    c.pixels = pixels;
    c.width = w;
    c.height = h;
    c.depth = 16;
    c.clip = {0, 1 - h, w - 1, 0};
    graph_initPen(&c.pen); // whatever style the map left behind
    graph_setContext(&c);
    std::memset(pixels, 0, size_t(w) * size_t(h) * sizeof *pixels);
}

void drawPasses(const JunctionShape &shape, int w, int h)
{
    GraphContext saved;
    beginPass(s_pass[0], w, h, &saved);
    const Palette &p = kPalette;
    const double len = std::min(w, h) / 2.0 - 1;
    const int road = std::max(3, std::min(w, h) / 8);
    double cx = w / 2.0, cy = -h / 2.0, ex, ey, dx, dy;
    const Ring ring = {cx, cy, len * 0.42, len, road};
    if (shape.roundabout) {
        drawRoundabout(shape, ring, p);
    } else if (shape.arms[1] > 0) {
        // Room beyond the exit for the next junction, whose approach is the exit arm.
        double l0 = len * 0.6, l1 = len * 0.45;
        cy -= len * 0.3;
        double jx, jy;
        drawJunction(shape, 0, cx, cy, l0, road, p, &jx, &jy, &dx, &dy);
        int base = (shape.angle[0][shape.exitArm[0]] + 128) & 0xFF;
        double ax, ay;
        for (int i = 0; i < shape.arms[1]; i++) {
            direction(shape.angle[1][i] + base, &ax, &ay);
            graph_drawLine(int(jx), int(jy), int(jx + ax * l1), int(jy + ay * l1), road, p.road);
        }
        direction(shape.angle[1][shape.exitArm[1]] + base, &dx, &dy);
        ex = jx + dx * l1;
        ey = jy + dy * l1;
        graph_drawLine(int(jx), int(jy), int(ex), int(ey), std::max(2, road / 2), p.route);
        arrowHead(ex, ey, dx, dy, road + 2.0, p.route, false);
    } else {
        drawJunction(shape, 0, cx, cy, len, road, p, &ex, &ey, &dx, &dy);
        arrowHead(ex, ey, dx, dy, road + 2.0, p.route, false);
    }
    graph_drawHLine(0, w - 1, 0, kFrame);
    graph_drawHLine(0, w - 1, 1 - h, kFrame);
    graph_drawVLine(0, 1 - h, 0, kFrame);
    graph_drawVLine(w - 1, 1 - h, 0, kFrame);
    graph_setContext(&saved);
    beginPass(s_pass[1], w, h, &saved);
    if (shape.roundabout) drawRoundaboutExit(shape, ring, p.route);
    graph_setContext(&saved);
}

void junctionReset()
{
    for (int i = 0; i < MAP_JUNCTION_SLOTS; i++) {
        Slot &s = s_slots[i];
        s = Slot{};
        bool big = i == MAP_JUNCTION_BIG;
        s.width = big ? kBigW : kRowW;
        s.height = big ? kBigH : kRowH;
        s.pixels = big ? s_bigPixels : s_rowPixels[i];
        s.bitmap.width = static_cast<uint16_t>(s.width);
        s.bitmap.height = static_cast<uint16_t>(s.height);
        s.bitmap.depth = 8;
        s.bitmap.colourKey = 1;
        s.bitmap.data = s.pixels;
        std::snprintf(s.bitmap.name, sizeof s.bitmap.name, "junction%d", i);
        s.shownInstr = -1;
        s.routeId = -1;
    }
}
FW_RESET(junctionReset, FWRESET_APPS);

// The slots are laid out on first use as well: the unit starts without the resets.
Slot &slotAt(int i)
{
    if (s_slots[0].pixels == nullptr) junctionReset();
    return s_slots[i];
}

} // namespace

void map_combineJunctionPasses(const uint16_t *first, const uint16_t *second, uint8_t *out, int count)
{
    for (int i = 0; i < count; i++) {
        int a = (first[i] & 0x07E0) >> 3, b = (second[i] & 0x07E0) >> 3;
        out[i] = static_cast<uint8_t>(std::max(a, b) / 4);
    }
}

void map_drawJunction(const JunctionShape *shape, uint8_t *pixels, int width, int height)
{
    if (shape == nullptr || pixels == nullptr || width < 8 || height < 8) return;
    JunctionShape s = *shape;
    // Whatever the guidance hands over, indexes stay inside the arrays.
    for (int j = 0; j < 2; j++) {
        s.arms[j] = std::clamp(s.arms[j], 0, ENINTPIC_MAX_ARMS);
        if (s.exitArm[j] < 0 || s.exitArm[j] >= s.arms[j]) s.exitArm[j] = 0;
    }
    if (s.arms[0] == 0) s.arms[1] = 0;
    // Larger pictures than the big turn's are drawn at its size in their top-left corner.
    int w = std::min(width, kBigW), h = std::min(height, kBigH);
    drawPasses(s, w, h);
    std::memset(pixels, 0, size_t(width) * size_t(height));
    for (int y = 0; y < h; y++)
        map_combineJunctionPasses(s_pass[0] + y * w, s_pass[1] + y * w, pixels + size_t(y) * size_t(width), w);
}

int map_drawJunctionPicture(int slot, int n)
{
    if (slot < 0 || slot >= MAP_JUNCTION_SLOTS || n < 0 || n >= enguide_getInstrCount()) return 0;
    Slot &s = slotAt(slot);
    if (s.shownInstr == n && s.routeId == map_getRouteId()) return 1;
    enintpic_build(n);
    JunctionShape shape{};
    shape.roundabout = static_cast<uint8_t>(enintpic_getFlag(0) != 0);
    shape.trafficSide = static_cast<int8_t>(enintpic_getTrafficSide());
    for (int j = 0; j < enintpic_getJunctionCount() && j < 2; j++) {
        shape.arms[j] = std::min(enintpic_getArmCount(j), ENINTPIC_MAX_ARMS);
        shape.exitArm[j] = enintpic_getExitArm(j);
        for (int i = 0; i < shape.arms[j]; i++) shape.angle[j][i] = static_cast<uint8_t>(enintpic_getArmAngle(i, j));
    }
    if (shape.arms[0] <= 0) return 0;
    map_drawJunction(&shape, s.pixels, s.width, s.height);
    s.shownInstr = n;
    s.routeId = map_getRouteId();
    return 1;
}

const GraphBitmap *map_getJunctionPicture(int slot)
{
    if (slot < 0 || slot >= MAP_JUNCTION_SLOTS) return nullptr;
    return &slotAt(slot).bitmap;
}

void map_setTurnIcon(GuiWindow *window, GuiIcon *icon, int n, int image, int slot)
{
    if (icon == nullptr || icon->def == nullptr) return;
    bool picture = image != 6 && image != 7 && image != 10 && image != 11 && image != 12 &&
                   map_drawJunctionPicture(slot, n);
    if (picture) {
        gui_setIconDrawFunction(window, icon, gui_drawBitmap, const_cast<GraphBitmap *>(map_getJunctionPicture(slot)));
        return;
    }
    if (icon->draw != icon->def->draw || icon->data != icon->def->data)
        gui_setIconDrawFunction(window, icon, icon->def->draw, icon->def->data);
}

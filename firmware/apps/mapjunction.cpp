// Junction pictures of the turn screens: the next junction's roads as arms around its centre,
// the way the route takes through it, and the following junction when it is close; a
// roundabout as a ring with the route round it. Drawn at 8 bits per pixel, 0 transparent.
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

void arrowHead(double x, double y, double dx, double dy, double size, int colour)
{
    // Tip at (x, y) pointing along (dx, dy).
    PolyVertex head[3] = {vertex(x, y), vertex(x - dx * size - dy * size * 0.8, y - dy * size + dx * size * 0.8),
                          vertex(x - dx * size + dy * size * 0.8, y - dy * size - dx * size * 0.8)};
    graph_fillConvexPolygon(3, head, colour);
}

struct Palette {
    int road, edge, route, island;
};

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

// A roundabout: the ring, its exits, and the route from the bottom round to the exit in the
// driving direction (anticlockwise with right-hand traffic).
void drawRoundabout(const JunctionShape &shape, double cx, double cy, double len, int road, const Palette &p, double *ex, double *ey,
                    double *edx, double *edy)
{
    int arms = shape.arms[0], exitArm = shape.exitArm[0];
    double ring = len * 0.42, dx, dy;
    for (int i = 0; i < arms; i++) {
        direction(shape.angle[0][i], &dx, &dy);
        graph_drawLine(int(cx + dx * ring), int(cy + dy * ring), int(cx + dx * len), int(cy + dy * len), road,
                       p.road);
    }
    graph_drawLine(int(cx), int(cy - ring), int(cx), int(cy - len), road, p.road);
    graph_fillCircle(int(cx), int(cy), int(ring + road / 2 + 1), p.road);
    graph_fillCircle(int(cx), int(cy), std::max(1, int(ring - road / 2 - 1)), p.island);
    int w = std::max(2, road / 2);
    graph_drawLine(int(cx), int(cy - len), int(cx), int(cy - ring), w, p.route);
    int target = exitArm < arms ? shape.angle[0][exitArm] : 128;
    // Anticlockwise on the picture is falling angles from the approach at 0 (= 256).
    int side = shape.trafficSide < 0 ? -1 : 1;
    int sweep = side > 0 ? 256 - target : target;
    if (sweep <= 0) sweep += 256;
    double px = cx, py = cy - ring;
    for (int step = 1; step <= 16; step++) {
        int a = side > 0 ? 256 - sweep * step / 16 : sweep * step / 16;
        direction(a, &dx, &dy);
        double qx = cx + dx * ring, qy = cy + dy * ring;
        graph_drawLine(int(px), int(py), int(qx), int(qy), w, p.route);
        px = qx;
        py = qy;
    }
    direction(target, &dx, &dy);
    *ex = cx + dx * len;
    *ey = cy + dy * len;
    *edx = dx;
    *edy = dy;
    graph_drawLine(int(px), int(py), int(*ex), int(*ey), w, p.route);
}

void drawPicture(const JunctionShape &shape, uint8_t *pixels, int w, int h)
{
    GraphContext saved;
    graph_getContext(&saved);
    GraphContext c = saved;
    c.pixels = pixels;
    c.width = w;
    c.height = h;
    c.depth = 8;
    c.clip = {0, 1 - h, w - 1, 0};
    graph_initPen(&c.pen); // whatever style the map left behind
    graph_setContext(&c);
    std::memset(pixels, 0, size_t(w) * size_t(h));
    Palette p = {graph_rgbToPixel(200, 200, 208), graph_rgbToPixel(90, 90, 100), graph_rgbToPixel(255, 170, 20),
                 graph_rgbToPixel(60, 150, 70)};
    const double len = std::min(w, h) / 2.0 - 1;
    const int road = std::max(3, std::min(w, h) / 8);
    double cx = w / 2.0, cy = -h / 2.0, ex, ey, dx, dy;
    if (shape.roundabout) {
        drawRoundabout(shape, cx, cy, len, road, p, &ex, &ey, &dx, &dy);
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
    } else {
        drawJunction(shape, 0, cx, cy, len, road, p, &ex, &ey, &dx, &dy);
    }
    arrowHead(ex, ey, dx, dy, road + 2.0, p.route);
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
    drawPicture(s, pixels, width, height);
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

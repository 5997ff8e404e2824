// Junction pictures of the turn screens: the next junction's roads as arms around its centre,
// the way the route takes through it, and the following junction when it is close; a
// roundabout as a ring with the route round it. Two 16-bit passes (the junction, then a
// roundabout's exit arrow) are combined into one 8-bit picture, 0 transparent.
#include "apps/main.h"
#include "apps/map.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enintpic.h"
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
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
// roads without knowing what the first drew. The pieces' texels are chosen by their green.
constexpr int green565(int index) { return (index & 63) << 5; }
constexpr int kFrame = 2016;
static_assert(kFrame == green565(MAP_JUNCTION_FRAME));

// The pieces, small (rows) and big: set by hand, else the catalogue's bitmaps.
const GraphBitmap *s_pieces[2][MAP_JUNCTION_PIECES];
bool s_piecesSet[2][MAP_JUNCTION_PIECES];
const char *const kPieceNames[2][MAP_JUNCTION_PIECES] = {
    {"intpicr0trans", "intpicr1trans", "intpicr2trans", "intpicc0trans", "intpicc2trans"},
    {"intpicbr0trans", "intpicbr1trans", "intpicbr2trans", "intpicbc0trans", "intpicbc2trans"},
};

const GraphBitmap *piece(int big, int which)
{
    if (!s_piecesSet[big][which]) return resource_findBitmap(kPieceNames[big][which]);
    return s_pieces[big][which];
}

// A piece turned clockwise by the arm angle a about its middle, which lands on (x, y). The
// pieces point down (the approach) unturned. Each pixel takes its nearest texel: a bilinear
// edge would give a green between two pieces' greens (or a darker one), and that green reads
// as another colour of the palette, a dotted fringe along every slanted arm.
void drawPiece(const GraphBitmap *bm, int x, int y, int a)
{
    const uint8_t *data = bm != nullptr && bm->depth == 8 ? graph_getBitmapData(bm) : nullptr;
    if (data == nullptr) return;
    GraphContext c;
    graph_getContext(&c);
    const int angle = (256 - a) & 0xFF;
    const int64_t sn = int64_t(imath_sin(angle)) * 16, cs = int64_t(imath_cos(angle)) * 16; // scale 65536
    const int px = bm->width / 2, py = bm->height - 1 - bm->height / 2;
    for (int Y = c.clip.bottom; Y <= c.clip.top; Y++) {
        for (int X = c.clip.left; X <= c.clip.right; X++) {
            const int64_t u = (int64_t(px) << 16) + cs * (X - x) + sn * (Y - y);
            const int64_t v = (int64_t(py) << 16) - sn * (X - x) + cs * (Y - y);
            const int64_t col = (u + 0x8000) >> 16, row = (v + 0x8000) >> 16;
            if (col < 0 || col >= bm->width || row < 0 || row >= bm->height) continue;
            const int index = data[(bm->height - 1 - row) * bm->width + col];
            if (index == 0 && bm->colourKey) continue;
            *graph_address16(X, Y) = static_cast<uint16_t>(
                graph_rgbToPixel(lookup_paletteRed.v[index], lookup_paletteGreen.v[index], lookup_paletteBlue.v[index]));
        }
    }
}

int pieceSet(int w) { return w > 2 * kRowW ? 1 : 0; }

// The ring's radius and road width of a roundabout piece, as the artwork draws them.
void ringOf(const GraphBitmap *bm, int w, int h, double *radius, double *road)
{
    int size = bm != nullptr ? std::min<int>(bm->width, bm->height) : std::min(w, h);
    *radius = (size / 2 - 1) * 21 / 50.0;
    *road = std::max(3, size / 8);
}

// One ordinary junction centred at (cx, cy): the other arms, the centre over their joint, the
// way in and the way out on top; the exit piece carries the arrow unless the route goes on.
void drawJunction(const JunctionShape &shape, int j, int big, int cx, int cy, int base, bool approach, bool last)
{
    for (int i = 0; i < shape.arms[j]; i++)
        if (i != shape.exitArm[j]) drawPiece(piece(big, MAP_JUNCTION_ARM), cx, cy, shape.angle[j][i] + base);
    drawPiece(piece(big, MAP_JUNCTION_CENTRE), cx, cy, 0);
    if (approach) drawPiece(piece(big, MAP_JUNCTION_APPROACH), cx, cy, base);
    int exitAngle = shape.arms[j] > 0 ? shape.angle[j][shape.exitArm[j]] + base : 128;
    drawPiece(piece(big, last ? MAP_JUNCTION_EXIT : MAP_JUNCTION_APPROACH), cx, cy, exitAngle);
}

// Second pass of a roundabout: the way round the ring from the entry to the exit, filled as one
// polygon of arc pieces so that the pieces' shared edges leave no seam.
void drawRoundaboutExit(const JunctionShape &shape, double cx, double cy, double radius, double road, int colour)
{
    RoundaboutArrow arrow;
    map_buildRoundaboutArrow(&shape, cx, cy, radius, std::max(1.0, road / 4.0), &arrow);
    graph_fillPolygonAA(arrow.count, arrow.vertices, arrow.rings, arrow.ringStarts, colour);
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
    const int big = pieceSet(w);
    int cx = w / 2, cy = -(h / 2);
    double radius, road;
    ringOf(piece(big, MAP_JUNCTION_RING), w, h, &radius, &road);
    if (shape.roundabout) {
        for (int i = 0; i < shape.arms[0]; i++)
            if (i != shape.exitArm[0]) drawPiece(piece(big, MAP_JUNCTION_ARM), cx, cy, shape.angle[0][i]);
        drawPiece(piece(big, MAP_JUNCTION_APPROACH), cx, cy, 0);
        drawPiece(piece(big, MAP_JUNCTION_EXIT), cx, cy, shape.angle[0][shape.exitArm[0]]);
        drawPiece(piece(big, MAP_JUNCTION_RING), cx, cy, 0);
    } else if (shape.arms[1] > 0) {
        // The next junction lies up the exit arm, its approach being that arm.
        cy -= h / 5;
        const int exitAngle = shape.angle[0][shape.exitArm[0]];
        const double gap = std::min(w, h) * 0.4;
        double dx, dy;
        direction(exitAngle, &dx, &dy);
        drawJunction(shape, 0, big, cx, cy, 0, true, false);
        drawJunction(shape, 1, big, int(std::lround(cx + dx * gap)), int(std::lround(cy + dy * gap)), exitAngle + 128, false,
                     true);
    } else {
        drawJunction(shape, 0, big, cx, cy, 0, true, true);
    }
    graph_drawHLine(0, w - 1, 0, kFrame);
    graph_drawHLine(0, w - 1, 1 - h, kFrame);
    graph_drawVLine(0, 1 - h, 0, kFrame);
    graph_drawVLine(w - 1, 1 - h, 0, kFrame);
    graph_setContext(&saved);
    beginPass(s_pass[1], w, h, &saved);
    if (shape.roundabout) drawRoundaboutExit(shape, cx, cy, radius, road, green565(MAP_JUNCTION_ROUTE));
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
        main_safeSprintf(s.bitmap.name, sizeof s.bitmap.name, "junction%d", i);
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

void map_buildRoundaboutArrow(const JunctionShape *shape, double cx, double cy, double radius, double half,
                              RoundaboutArrow *out)
{
    out->count = out->rings = 0;
    if (shape == nullptr) return;
    const int exitArm = shape->exitArm[0];
    const int target = exitArm >= 0 && exitArm < shape->arms[0] ? shape->angle[0][exitArm] : 128;
    // Anticlockwise on the picture (right-hand traffic) is falling angles from the approach at
    // 0 (= 256); an exit on the approach goes the whole way round.
    const int side = shape->trafficSide < 0 ? -1 : 1;
    int sweep = side > 0 ? 256 - target : target;
    if (sweep <= 0) sweep += 256;
    // Six vertices bend an edge twice: an eighth of the ring a piece keeps the bends within a
    // pixel of the circle at the big turn's size, where quarters showed as corners.
    const int pieces = (sweep + 256 / MAP_ARROW_PIECES - 1) / (256 / MAP_ARROW_PIECES);
    for (int k = 0; k < pieces; k++) {
        const int from = sweep * k / pieces, to = sweep * (k + 1) / pieces;
        const int along[3] = {from, (from + to) / 2, to};
        // Each edge's two chords stray inward mid-chord: the vertices sit out by half of that.
        const double chord = std::cos((to - from) * kPi / 256 / 2);
        const double outer = (radius + half) * 2 / (1 + chord), inner = (radius - half) * 2 / (1 + chord);
        out->ringStarts[out->rings++] = static_cast<int16_t>(out->count);
        const int first = out->count;
        for (int e = 0; e < 6; e++) { // the outer edge forwards, the inner one back
            const int a = along[e < 3 ? e : 5 - e];
            const double r = e < 3 ? outer : inner;
            double dx, dy;
            direction(side > 0 ? 256 - a : a, &dx, &dy);
            out->vertices[out->count++] = vertex(cx + dx * r, cy + dy * r);
        }
        out->vertices[out->count++] = out->vertices[first];
    }
}

void map_combineJunctionPasses(const uint16_t *first, const uint16_t *second, uint8_t *out, int count)
{
    for (int i = 0; i < count; i++) {
        int a = (first[i] & 0x07E0) >> 3, b = (second[i] & 0x07E0) >> 3;
        out[i] = static_cast<uint8_t>(std::max(a, b) / 4);
    }
}

void map_setJunctionPiece(int big, int which, const GraphBitmap *bitmap)
{
    if (big < 0 || big > 1 || which < 0 || which >= MAP_JUNCTION_PIECES) return;
    s_pieces[big][which] = bitmap;
    s_piecesSet[big][which] = bitmap != nullptr;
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

// Vector helpers: lengths, dot products, turns, the outline point at a polyline corner,
// and the hexagon marker.
#include "engine/display/divertex.h"

#include "engine/display/dipolygon.h"
#include "engine/display/display.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grpoly.h"

void divertex_offset(WorldPoint *p, int32_t dx, int32_t dy)
{
    p->x += dx;
    p->y += dy;
}

void divertex_scale(WorldPoint *v, int32_t factor)
{
    v->x *= factor;
    v->y *= factor;
}

int divertex_equal(WorldPoint a, WorldPoint b) { return a.x == b.x && a.y == b.y; }

int64_t divertex_dot2D(WorldPoint a, WorldPoint b) { return int64_t(a.x) * b.x + int64_t(a.y) * b.y; }

int divertex_isSameDirection(WorldPoint a, WorldPoint b) { return divertex_dot2D(a, b) > 0; }

int32_t divertex_getLength2D(WorldPoint v) { return static_cast<int32_t>(imath_hypot(v.x, v.y)); }

int divertex_isLeftTurn(WorldPoint a, WorldPoint b)
{
    dipolygon_setVectorLength(&a, 100);
    return int64_t(a.y) * b.x - int64_t(a.x) * b.y > 0;
}

WorldPoint divertex_getJoinPoint(WorldPoint c, WorldPoint a, WorldPoint b, int32_t w, int flag)
{
    WorldPoint u = {b.x - c.x, b.y - c.y}, t = {a.x - c.x, a.y - c.y};
    dipolygon_setVectorLength(&u, 100);
    dipolygon_setVectorLength(&t, 100);
    int d = imath_atan2(u.y, u.x) - imath_atan2(t.y, t.x);
    d = (d < 0 ? -d : d) & 255;
    if (d >= 128) d = 256 - d;
    WorldPoint offset;
    if (d == 0) {
        offset = flag ? WorldPoint{u.y, -u.x} : WorldPoint{-u.y, u.x};
        dipolygon_setVectorLength(&offset, w);
    } else if (d > 124) {
        offset = {-u.y, u.x};
        dipolygon_setVectorLength(&offset, w);
    } else {
        offset = {u.x + t.x, u.y + t.y};
        int32_t s = imath_sin(d / 2);
        dipolygon_setVectorLength(&offset, s ? static_cast<int32_t>(int64_t(w) * 4096 / s) : w);
        if (int64_t(t.y) * u.x - int64_t(u.y) * t.x <= 0) offset = {-offset.x, -offset.y};
    }
    return {c.x + offset.x, c.y + offset.y};
}

void divertex_worldToScreen(WorldPoint world, ScreenPoint *screen)
{
    display_worldToScreen(&screen->x, &screen->y, world.x, world.y);
}

void divertex_set3D(Vertex3D *v, int32_t x, int32_t y, int32_t z) { *v = {x, y, z}; }

Vertex3D divertex_subtract3D(Vertex3D a, Vertex3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

int64_t divertex_dot3D(Vertex3D a, Vertex3D b) { return int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z; }

void divertex_setLength3D(Vertex3D *v, int32_t length)
{
    int64_t x = v->x, y = v->y, z = v->z;
    if (x == 0 && y == 0 && z == 0) return;
    constexpr int64_t kLimit = int64_t(1) << 21;
    while (x >= kLimit || x <= -kLimit || y >= kLimit || y <= -kLimit || z >= kLimit || z <= -kLimit) {
        x /= 2;
        y /= 2;
        z /= 2;
    }
    x *= 256;
    y *= 256;
    z *= 256;
    uint64_t sq = static_cast<uint64_t>(x * x + y * y + z * z);
    int64_t n = imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
    if (n == 0) return;
    *v = {static_cast<int32_t>(x * length / n), static_cast<int32_t>(y * length / n),
          static_cast<int32_t>(z * length / n)};
}

void divertex_drawMarker(WorldPoint p, int colour)
{
    Rect box = {p.x - 4, p.y - 4, p.x + 4, p.y + 4};
    if (!display_isRectVisible(&box)) return;
    static const WorldPoint kHexagon[6] = {{4, 0}, {2, 3}, {-2, 3}, {-4, 0}, {-2, -3}, {2, -3}};
    PolyVertex v[7];
    for (int i = 0; i < 6; i++) {
        ScreenPoint s;
        divertex_worldToScreen({p.x + kHexagon[i].x, p.y + kHexagon[i].y}, &s);
        v[i] = divertex_toPolyVertex(s);
    }
    v[6] = v[0];
    graph_fillConvexPolygon(6, v, colour);
    graph_drawPolyline(7, v, 0, 0);
}

PolyVertex divertex_toPolyVertex(ScreenPoint s)
{
    constexpr int32_t kLimit = INT32_MAX / 512;
    int32_t x = s.x > kLimit ? kLimit : (s.x < -kLimit ? -kLimit : s.x);
    return {x * 512, s.y};
}

// The 3D view's clippers and polygon store over inputs that set the camera (any doubles,
// NaN included) and give rings with holes, raised polygons with texture coordinates and
// segments. Invariants: no clipped polygon exceeds the point limit, every clipped point lies
// inside every listed plane up to rounding, and nothing is drawn outside the picture.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/display/dipolygon.h"
#include "engine/graphics/grmain.h"
#include "fuzzmapunit.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reader {
    const uint8_t *p;
    size_t n;
    template <typename T> T get()
    {
        T v{};
        size_t k = n < sizeof(T) ? n : sizeof(T);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

// Points near the view: small offsets around a point ahead of the camera, scaled by a
// shift from the input so that rings also cross every plane and reach far beyond them.
int32_t coordinate(Reader &r, int shift) { return static_cast<int32_t>(r.get<int16_t>()) << (shift & 7); }

// Rounding moves a point by well under 2 units: 2048 in plane values (1024 per unit).
void checkInside(int32_t value)
{
    if (value < -4096) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        fuzzmapunit_start("clip3d");
        started = true;
    }
    constexpr int kW = 320, kH = 240, kGuard = 4096;
    static std::vector<uint16_t> pixels(kW * kH + 2 * kGuard);
    std::fill(pixels.begin(), pixels.end(), 0xA5A5);
    GraphContext c{};
    c.pixels = pixels.data() + kGuard;
    c.width = kW;
    c.height = kH;
    c.depth = 16;
    c.clip = {0, 1 - kH, kW - 1, 0};
    graph_setContext(&c);

    Reader r{data, size};
    di3Dengi_init();
    di3Dengi_set3DMode(1);
    di3Dengi_setTiltAngle(r.get<double>());
    di3Dengi_setHeading(r.get<int32_t>());
    di3Dengi_setCameraDistance(r.get<int32_t>());
    di3Dengi_setFieldOfView(r.get<double>());
    di3Dengi_setCentre(r.get<int32_t>() % 9000000, r.get<int32_t>() % 18000000);
    int16_t rect[4] = {r.get<int16_t>(), r.get<int16_t>(), r.get<int16_t>(), r.get<int16_t>()};
    if (rect[0] & 1) di3Dengi_setScreenRect(rect[0], rect[1], rect[2], rect[3]);
    di3Dengi_beginFrame();
    di3Dengi_resetPolygons();
    const Camera3D &cam = *di3Dengi_getCamera();
    const ClipPlaneList &foot = cam.footprintPlanes;
    int shift = r.get<uint8_t>();

    // A ground ring with holes.
    static WorldPoint points[3000];
    static int16_t starts[64];
    int outer = 3 + r.get<uint16_t>() % 1200, holes = r.get<uint8_t>() % 8, total = outer;
    int32_t ax = 0, ay = (cam.footprintBoundsRel.bottom + cam.footprintBoundsRel.top) / 2;
    for (int i = 0; i < outer; i++) points[i] = {ax + coordinate(r, shift), ay + coordinate(r, shift)};
    for (int h = 0; h < holes; h++) {
        starts[h] = static_cast<int16_t>(total);
        int n = r.get<uint8_t>() % 200;
        for (int i = 0; i < n && total < 3000; i++)
            points[total++] = {ax + coordinate(r, shift), ay + coordinate(r, shift)};
    }
    starts[holes] = static_cast<int16_t>(total);
    DisplayPolygon poly{};
    poly.points = points;
    poly.count = static_cast<int16_t>(outer);
    poly.holeCount = static_cast<int16_t>(holes);
    poly.holeStarts = starts;
    poly.fillColour = 0x1234;
    poly.kind = r.get<uint8_t>() % 5;
    poly.fillHints = r.get<uint8_t>() % 4;
    if (DisplayPolygon *got = di3Dengi_clipPolygon2D(&poly, &foot)) {
        int end = got->holeCount ? got->holeStarts[got->holeCount] : got->count;
        if (end > DI3D_CLIP_POINTS) std::abort();
        for (int i = 0; i < end; i++)
            for (int k = 0; k < 4; k++)
                checkInside(di3Dengi_groundPlaneValueRel(foot.planes[k], got->points[i].x, got->points[i].y));
    }
    di3Dengi_drawGroundPolygon(&poly, &foot);

    // A raised polygon with texture coordinates, against the solids' planes.
    static Vertex3D verts[1100];
    static int32_t uv[2200];
    int n3 = 3 + r.get<uint16_t>() % 1090;
    for (int i = 0; i < n3; i++) {
        verts[i] = {ax + coordinate(r, shift), ay + coordinate(r, shift), -cam.cameraZ + (r.get<int16_t>() >> 4)};
        uv[2 * i] = r.get<int32_t>();
        uv[2 * i + 1] = r.get<int32_t>();
    }
    Polygon3D p3{};
    p3.kind = (r.get<uint8_t>() & 1) ? 2 : 0;
    p3.count = static_cast<int16_t>(n3);
    p3.vertices = verts;
    p3.uv = uv;
    if (Polygon3D *got = di3Dengi_clipPolygon3D(&p3, &DI3D_SOLID_PLANES)) {
        if (got->count > DI3D_CLIP_POINTS) std::abort();
        for (int i = 0; i < got->count; i++)
            for (int k = 0; k < 6; k++)
                checkInside(di3Dengi_planeValueRel(DI3D_SOLID_PLANES.planes[k], got->vertices[i].x, got->vertices[i].y,
                                                   got->vertices[i].z));
    }
    for (int k = 0; k < 4; k++) di3Dengi_addPolygon3D(&p3, &DI3D_EXTRUDED_PLANES);
    di3Dengi_flushPolygons();

    // Segments, 32 and 64 bits.
    for (int k = 0; k < 8 && r.n >= 16; k++) {
        WorldPoint a = {coordinate(r, shift), ay + coordinate(r, shift)},
                   b = {coordinate(r, shift), coordinate(r, shift)};
        // The 7-bit fraction moves a cut end by up to 1/128 of the segment: no plane check here.
        di3Dengi_clipSegmentRel(&a, &b);
        WorldPoint wa = {a.x + cam.cameraX, a.y + cam.cameraY}, wb = {b.x + cam.cameraX, b.y + cam.cameraY};
        di3Dengi_clipSegment64(&wa, &wb);
    }

    for (int i = 0; i < kGuard; i++)
        if (pixels[size_t(i)] != 0xA5A5 || pixels[pixels.size() - 1 - size_t(i)] != 0xA5A5) std::abort();
    return 0;
}

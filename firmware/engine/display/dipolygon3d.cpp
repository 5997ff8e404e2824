// The polygon module's 3D operations: world polygons handed to the 3D store relative to the
// camera, point lists raised into solids (the guidance arrow), the facing test, 3D vectors.
#include "engine/display/di3dengi.h"
#include "engine/display/dipolygon.h"
#include "engine/display/divertex.h"
#include "engine/graphics/grmain.h"

namespace {

constexpr int kMaxPoints = DIPOLYGON_MAX_POINTS + 1;
Vertex3D g_top[kMaxPoints];

int halved(int pixel)
{
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, pixel);
    return graph_rgbToPixel(r / 2, g / 2, b / 2);
}

} // namespace

int dipolygon_addPolygon3D(Polygon3D *poly, const Viewport *, const ClipPlaneList *list)
{
    const Camera3D &c = *di3Dengi_getCamera();
    const Vertex3D camera = {c.cameraX, c.cameraY, c.cameraZ};
    for (int i = 0; i < poly->count; i++) poly->vertices[i] = divertex_subtract3D(poly->vertices[i], camera);
    int stored = di3Dengi_addPolygon3D(poly, list);
    for (int i = 0; i < poly->count; i++) {
        poly->vertices[i].x += c.cameraX;
        poly->vertices[i].y += c.cameraY;
        poly->vertices[i].z += c.cameraZ;
    }
    return stored;
}

int dipolygon_isFacingCamera(const Polygon3D *poly, const Viewport *)
{
    if (poly->count < 3) return 0;
    const Camera3D &c = *di3Dengi_getCamera();
    const Vertex3D &p0 = poly->vertices[0], &p1 = poly->vertices[1];
    // The first edge's normal in the ground plane, as the walls of a solid are built.
    Vertex3D normal = {p0.y - p1.y, -(p0.x - p1.x), 0};
    divertex_setLength3D(&normal, 1000);
    for (int i = 0; i < poly->count; i++) {
        Vertex3D toCamera = divertex_subtract3D({c.cameraX, c.cameraY, c.cameraZ}, poly->vertices[i]);
        divertex_setLength3D(&toCamera, 1000);
        if (divertex_dot3D(toCamera, normal) < 0) return 0;
    }
    return 1;
}

void dipolygon_drawExtruded(const DisplayPolygon *list, const Viewport *frame, int colour, int32_t height)
{
    int n = list->count;
    if (n < 3 || n > DIPOLYGON_MAX_POINTS) return;
    Rect r;
    dipolygon_getBounds(list, &r);
    int32_t box[6] = {r.left, r.bottom, r.right, r.top, 0, height};
    if (!di3Dengi_isBoxVisible(box)) return;
    int16_t black = static_cast<int16_t>(graph_rgbToPixel(0, 0, 0));
    for (int i = 0; i < n; i++) g_top[i] = {list->points[i].x, list->points[i].y, height};
    Polygon3D top{};
    top.count = static_cast<int16_t>(n);
    top.vertices = g_top;
    top.fill = static_cast<int16_t>(colour);
    top.outline = black;
    dipolygon_addPolygon3D(&top, frame, &DI3D_EXTRUDED_PLANES);

    // The walls' normals are written for clockwise rings: an anticlockwise one turns them.
    int64_t area2 = 0;
    for (int i = 0; i < n; i++) {
        const WorldPoint &a = list->points[i], &b = list->points[(i + 1) % n];
        area2 += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    int32_t turn = area2 > 0 ? -1 : 1;
    int16_t wallColour = static_cast<int16_t>(halved(colour));
    for (int i = 0; i < n; i++) {
        const WorldPoint &a = list->points[i], &b = list->points[(i + 1) % n];
        Vertex3D wall[4] = {{a.x, a.y, 0}, {b.x, b.y, 0}, {b.x, b.y, height}, {a.x, a.y, height}};
        Polygon3D p{};
        p.count = 4;
        p.vertices = wall;
        p.fill = wallColour;
        p.outline = black;
        if (turn < 0) {
            // Test the wall as seen from its other side: reversed, its first edge turns round.
            Vertex3D reversed[4] = {wall[1], wall[0], wall[3], wall[2]};
            Polygon3D q = p;
            q.vertices = reversed;
            if (!dipolygon_isFacingCamera(&q, frame)) continue;
        } else if (!dipolygon_isFacingCamera(&p, frame)) {
            continue;
        }
        dipolygon_addPolygon3D(&p, frame, &DI3D_EXTRUDED_PLANES);
    }
}

// Buildings of the 3D view: each footprint becomes a prism of one height; the walls that face
// the camera are shaded by their angle or textured with u running on from wall to wall, and
// the roof is one flat polygon, all handed to the 3D polygon store.
#include "engine/display/dibuilding.h"

#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "platform/fwreset.h"

#include <cstdlib>

namespace {

int g_mode = DIBUILDING_TEXTURED;
GraphTexture g_textures[DIBUILDING_TEXTURES];
const GraphTexture *g_table[DIBUILDING_TEXTURES];
// Work buffers refilled for each building, in coordinates relative to the camera.
Vertex3D g_shell[DIPOLY_MAX_VERTICES + 1];
Vertex3D g_roof[DIPOLY_MAX_VERTICES + 1];

FW_RESET([] { g_mode = DIBUILDING_TEXTURED; }, FWRESET_GUIDANCE);

int64_t isqrt64(uint64_t v) { return imath_sqrt64(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)); }

} // namespace

// The graphics context must already have its depth, because setting the mode checks it and falls
// back to shaded walls at 8 bits.
int dibuilding_init()
{
    for (int i = 0; i < DIBUILDING_TEXTURES; i++) {
        g_textures[i] = {2, 32, 32, dibuilding_facadeTexels[i], 16};
        g_table[i] = &g_textures[i];
    }
    di3Dengi_setTextures(g_table, DIBUILDING_TEXTURES);
    dibuilding_setRenderMode(DIBUILDING_TEXTURED);
    return 1;
}

void dibuilding_setRenderMode(int mode)
{
    if (mode == DIBUILDING_TEXTURED && graph_context.depth == 8) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 1, "texture no supported in 8 bit depth");
        mode = DIBUILDING_SHADED;
    }
    // An unknown mode is ignored and the current one stays, whereas mode 3 switches to
    // DIBUILDING_OFF.
    if (mode < 0 || mode > 4) return;
    if (mode == 3) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 1, "building rendering [%d] not implemented", g_mode);
        mode = DIBUILDING_OFF;
    }
    g_mode = mode;
}

int dibuilding_getRenderMode() { return g_mode; }

// cross / length is the camera's perpendicular distance from the wall's line; dividing by the
// distance gives 1 for a wall seen head-on and near 0 for one seen edge-on. With cross 500, length
// 100 and distance 10 the shade is 128000 / 1000 = 128. A ratio of 1 would give 256, hence the
// cap.
int dibuilding_shade(int64_t cross, int64_t length, int64_t distance)
{
    if (cross < 0) cross = -cross;
    if (length <= 0 || distance <= 0) return 0;
    uint64_t s = (uint64_t(cross) << 8) / uint64_t(length * distance);
    return s > 255 ? 255 : static_cast<int>(s);
}

void dibuilding_drawShell(const AreaPoint *shell, int n, int holes, int32_t centreX, int32_t centreY, int shift)
{
    if (n < 3 || n + 1 > DIPOLY_MAX_VERTICES) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "invalid shell vert # %d %d", n, holes);
        return;
    }
    if (holes > 0) ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 1, "donut in building ignored %d", holes);
    const Camera3D &c = *di3Dengi_getCamera();
    const int32_t h = DIBUILDING_HEIGHT;
    int32_t lox = shell[0].x, hix = shell[0].x, loy = shell[0].y, hiy = shell[0].y;
    int64_t area2 = 0;
    for (int i = 0; i < n; i++) {
        const AreaPoint &p = shell[i], &q = shell[(i + 1) % n];
        lox = p.x < lox ? p.x : lox;
        hix = p.x > hix ? p.x : hix;
        loy = p.y < loy ? p.y : loy;
        hiy = p.y > hiy ? p.y : hiy;
        // Sums twice the signed area in the same pass as the bounds. The ring (0,0), (1,0), (1,1),
        // (0,1) gives +2: positive means anticlockwise.
        area2 += int64_t(p.x) * q.y - int64_t(q.x) * p.y;
    }
    auto world = [&](int32_t v, int32_t origin) { return dipoly_clampWorld(int64_t(origin) + (int64_t(v) << shift)); };
    int32_t box[6] = {world(lox, centreX), world(loy, centreY), world(hix, centreX), world(hiy, centreY), 0, h};
    // The walls are cut at the near-far plane: a box beyond it is dropped before any wall is built.
    if (!di3Dengi_isBoxVisiblePlanes(box, &DI3D_SOLID_PLANES)) return;
    // Checked again for each building, since the depth may differ from when the mode was set;
    // g_mode itself is not changed.
    int mode = g_mode;
    if (mode == DIBUILDING_TEXTURED && graph_context.depth == 8) mode = DIBUILDING_SHADED;
    // Chosen from the footprint's own first corner, so a building keeps its facade however the
    // camera moves.
    uint8_t texture = static_cast<uint8_t>(std::abs(shell[0].x) % DIBUILDING_TEXTURES);

    // Puts the camera at the origin, which the facing test and the distance below rely on. The
    // ground is therefore at -cameraZ.
    for (int i = 0; i < n; i++)
        g_shell[i] = {static_cast<int32_t>(int64_t(world(shell[i].x, centreX)) - c.cameraX),
                      static_cast<int32_t>(int64_t(world(shell[i].y, centreY)) - c.cameraY), -c.cameraZ};
    // The facing rule is written for clockwise rings; an anticlockwise footprint turns it round.
    const int64_t facing = area2 > 0 ? -1 : 1;
    const int16_t black = static_cast<int16_t>(graph_rgbToPixel(0, 0, 0));
    int64_t uSum = 0;
    for (int j = 0; j < n; j++) {
        // The first pass handles the closing wall, from the last corner to corner 0.
        int i = j == 0 ? n - 1 : j - 1;
        const Vertex3D &pi = g_shell[i], &pj = g_shell[j];
        int64_t ex = int64_t(pj.x) - pi.x, ey = int64_t(pj.y) - pi.y;
        uint64_t lenSq = uint64_t(ex * ex + ey * ey);
        // Wraps at the texture's width of 32: after a first wall of 50 texels the next starts at
        // 18.
        int32_t u0 = static_cast<int32_t>(uSum & 31), t = 0;
        if (mode == DIBUILDING_TEXTURED) {
            // Four texels per world unit. Taking the root of 16 times the square keeps part of the
            // fraction: a squared length of 2 gives 5, not 4. The sum grows before the culling
            // below, so a wall's u does not depend on which other walls are hidden.
            t = static_cast<int32_t>(isqrt64(16 * lenSq));
            uSum += t;
        }
        if (lenSq == 0) continue; // a repeated vertex has no wall (and no shade to divide by)
        // Reduces to pj.x * pi.y - pj.y * pi.x, negative for a wall facing the camera. In a
        // clockwise ring lying ahead, the near wall from (1,1) to (-1,1) gives -1 - 1 = -2 and is
        // kept. In DIBUILDING_UNCULLED mode the sign is ignored.
        int64_t cross = (int64_t(pj.x) * (int64_t(pi.y) - pj.y) + int64_t(pj.y) * (int64_t(pj.x) - pi.x)) * facing;
        if (mode != DIBUILDING_UNCULLED && cross >= 0) continue;
        Vertex3D wall[4] = {pj, pi, {pi.x, pi.y, h - c.cameraZ}, {pj.x, pj.y, h - c.cameraZ}};
        Polygon3D p{};
        p.count = 4;
        p.vertices = wall;
        int32_t uv[8];
        if (mode == DIBUILDING_TEXTURED) {
            // Pairs of u and v in the order of wall's corners: v is 63 at the ground and 0 at the
            // roof edge. The factor 4096 leaves 12 fraction bits.
            const int32_t coords[8] = {u0, 63, u0 + t, 63, u0 + t, 0, u0, 0};
            for (int k = 0; k < 8; k++) uv[k] = coords[k] * 4096;
            p.kind = 2;
            p.uv = uv;
            p.texture = texture;
        } else {
            // Distance from the camera to the wall's corner pj at half height. It is never shorter
            // than the perpendicular distance, so the shade ratio stays within 1 apart from
            // rounding.
            int64_t mid = int64_t(h / 2) - c.cameraZ;
            int64_t dist = isqrt64(uint64_t(int64_t(pj.x) * pj.x + int64_t(pj.y) * pj.y + mid * mid));
            int shade = dibuilding_shade(cross, isqrt64(lenSq), dist);
            p.kind = 0;
            p.fill = static_cast<int16_t>(graph_rgbToPixel(shade, shade, shade));
            p.outline = black;
        }
        di3Dengi_addPolygon3D(&p, &DI3D_SOLID_PLANES);
    }
    // The roof is the same ring lifted to the building's height, and is added whichever walls were
    // culled.
    for (int i = 0; i < n; i++) g_roof[i] = {g_shell[i].x, g_shell[i].y, h - c.cameraZ};
    Polygon3D roof{};
    roof.count = static_cast<int16_t>(n);
    roof.vertices = g_roof;
    roof.fill = roof.outline = static_cast<int16_t>(graph_rgbToPixel(110, 20, 8));
    di3Dengi_addPolygon3D(&roof, &DI3D_SOLID_PLANES);
}

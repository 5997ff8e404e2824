// The 3D view's own layers: the sky above the far edge of the ground (a gradient or a tiled
// horizon picture), the one-way arrows lying on the ground, and the frame steps the 3D engine
// installs into the display's neighbour table.
#include "engine/display/di3dlayr.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicaricon.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipolygon.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grmain.h"
#include "platform/fwreset.h"

#include <cmath>

namespace {

// Draws the sky and the one-way arrows of the 3D view and supplies the frame steps that drive the
// engine. The begin step rebuilds the camera and empties the polygon store, so it has to run
// before the steps that project or store anything; the flush step draws what was stored since. The
// install call puts these functions into the neighbour table, through which the display reaches
// them.
const GraphBitmap *g_horizon;
FW_RESET([] { g_horizon = nullptr; }, FWRESET_GUIDANCE);

void beginStep(Viewport *)
{
    di3Dengi_beginFrame();
    di3Dengi_resetPolygons();
}

void flushStep(Viewport *) { di3Dengi_flushPolygons(); }

void skyStep(Viewport *) { di3Dlayr_drawSky(); }

} // namespace

void di3Dlayr_setHorizonBitmap(const GraphBitmap *bitmap) { g_horizon = bitmap; }
const GraphBitmap *di3Dlayr_getHorizonBitmap() { return g_horizon; }

// The angle between the far edge and the tilt becomes rows through the focal length. With the two
// angles equal the tangent is 0 and the row is screenCentreY - 1.
int di3Dlayr_getHorizonRow()
{
    const Camera3D &c = *di3Dengi_getCamera();
    return static_cast<int>(c.focalInt * std::tan(c.farEdgeAngle - c.tilt)) - 1 + c.screenCentreY;
}

void di3Dlayr_drawSky()
{
    const Camera3D &c = *di3Dengi_getCamera();
    if (!di3Dengi_is3DMode() || !c.farBounded) return;
    int r = di3Dlayr_getHorizonRow();
    if (g_horizon == nullptr || g_horizon->width == 0) {
        // The band is 80 rows high, but its top never goes below row 0: r = -100 gives top 0, not
        // -20.
        int top = r + 80 > 0 ? r + 80 : 0;
        Rect sky = {c.left, r, c.right, top};
        int blue = graph_rgbToPixel(100, 130, 230), pale = graph_rgbToPixel(220, 220, 230);
        const int colours[4] = {blue, blue, pale, pale};
        graph_fillGradientRect(&sky, colours, 0);
        return;
    }
    int bw = g_horizon->width, bh = g_horizon->height;
    int shift = static_cast<int>(c.heading / c.halfFovH * c.width * 0.5);
    // Turning by halfFovH moves the picture half the screen width. With left 0, shift -30 and a
    // 100 wide picture the remainder is 30, so tiling starts at -70.
    int x = (c.left - shift) % bw;
    if (x > c.left) x -= bw; // a negative remainder would leave the left edge bare
    for (; x <= c.right; x += bw) graph_drawBitmap(g_horizon, x, r + bh, 0);
}

void di3Dlayr_drawArrow(int direction, WorldPoint position, Viewport *frame)
{
    const Camera3D &c = *di3Dengi_getCamera();
    int e = imath_atan2(imath_cos(direction & 255), (imath_sin(direction & 255) * c.lonScale) >> 8);
    int32_t f = imath_sin(e & 255), g = imath_cos(e & 255);
    // Tip first, then round the outline. With f = 0 and g as one unit the points are (0,6),
    // (-6,-2), (-2,-2), (-2,-10), (2,-10), (2,-2), (6,-2).
    const int32_t shape[7][2] = {{6 * f, 6 * g},
                                 {-2 * f - 6 * g, 6 * f - 2 * g},
                                 {-2 * f - 2 * g, 2 * f - 2 * g},
                                 {-10 * f - 2 * g, 2 * f - 10 * g},
                                 {2 * g - 10 * f, -2 * f - 10 * g},
                                 {2 * g - 2 * f, -2 * f - 2 * g},
                                 {6 * g - 2 * f, -6 * f - 2 * g}};
    WorldPoint pts[7];
    for (int i = 0; i < 7; i++)
        pts[i] = {static_cast<int32_t>(position.x - c.cameraX + ((int64_t(shape[i][0]) * c.lonScaleInv) >> 19)),
                  static_cast<int32_t>(position.y - c.cameraY + (shape[i][1] >> 12))};
    // Kind 3 makes the ground path add the outline; the points must already be camera-relative.
    DisplayPolygon p{};
    p.kind = 3;
    p.fillColour = static_cast<int16_t>(graph_rgbToPixel(255, 255, 255));
    p.outlineColour = static_cast<int16_t>(graph_rgbToPixel(0, 0, 0));
    p.points = pts;
    p.count = 7;
    di3Dengi_drawGroundPolygon(&p, frame->clipSet);
}

void di3Dlayr_install(DiNeighbours *n)
{
    n->init3D = di3Dengi_init;
    n->initBuildings = dibuilding_init;
    n->steps[DISTEP_3D_BEGIN] = beginStep;
    n->steps[DISTEP_3D_FLUSH] = flushStep;
    n->steps[DISTEP_SKY] = skyStep;
    n->steps[DISTEP_CAR] = dicaricon_drawStep;
    n->draw3DArrow = di3Dlayr_drawArrow;
}

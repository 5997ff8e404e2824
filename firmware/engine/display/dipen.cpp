// Line drawing with the viewport's pen: textured, transparent, thick or dashed, clipped to
// the picture; drawn screen lines can be kept for the road labels.
#include "engine/display/dipen.h"
#include "engine/display/distats.h"

#include "engine/display/di3dengi.h"
#include "engine/display/didisplayline.h"
#include "engine/display/digeopen.h"
#include "engine/display/dipolygon.h"
#include "engine/display/dineighbours.h"
#include "engine/graphics/grcomplex.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grsimple.h"

namespace {

// Length is the larger of the two axis distances. From (10,10) to (12,11) it is 2 and the line is
// dropped; to (13,11) it is 3 and the line is kept.
void recordLabelLine(int mode, ScreenPoint a, ScreenPoint b)
{
    int32_t m = a.x > b.x ? a.x - b.x : b.x - a.x, my = a.y > b.y ? a.y - b.y : b.y - a.y;
    if (!(mode & DIPEN_LABEL_LINE) || (m > my ? m : my) <= 2) return;
    DisplayLine line;
    didisplayline_init(&line, a.x, a.y, b.x, b.y);
    dineighbours_get()->addLabelLine(&line);
}

// A thin screen line or a ground ribbon of the pen's 3D half width, cut to the clip set.
int drawLineTo3D(Viewport *frame, WorldPoint p, int mode)
{
    // The pen moves before any early return, so a clipped or undrawn piece still leaves the next
    // one starting at p.
    WorldPoint a = frame->penWorld, b = p;
    frame->penWorld = p;
    if (frame->pen == nullptr) return 0;
    // Clipping may shorten a and b, which are copies; the pen keeps the uncut point. It works in
    // world coordinates, so it must precede the camera offset below.
    if (frame->clipSet != nullptr && !di3Dengi_clipSegment(&a, &b, frame->clipSet)) return 0;
    const Camera3D &c = *di3Dengi_getCamera();
    a = {a.x - c.cameraX, a.y - c.cameraY};
    b = {b.x - c.cameraX, b.y - c.cameraY};
    const GraphPen &pen = frame->pen->pen;
    ScreenPoint sa = di3Dengi_projectGroundPoint(a.x, a.y), sb = di3Dengi_projectGroundPoint(b.x, b.y);
    if (mode & DIPEN_THIN_3D) {
        if (sa.x == sb.x && sa.y == sb.y) return 0;
        if (pen.antialias) graph_drawLineAA(sa.x, sa.y, sb.x, sb.y, pen.width, pen.colour);
        else graph_drawLine(sa.x, sa.y, sb.x, sb.y, pen.width, pen.colour);
        recordLabelLine(mode, sa, sb);
        return 1;
    }
    int32_t w = frame->pen->width3D;
    // The x distance is scaled by lonScale / 256 first, so the angle is taken in ground
    // proportions.
    int angle = imath_atan2(b.y - a.y, static_cast<int32_t>((int64_t(b.x - a.x) * c.lonScale) >> 8));
    // Sine and cosine are scaled by 4096, so a sine of 4096 with w at 10 gives 10. If both offsets
    // shrink to 0 the ribbon has no area and is not drawn.
    int32_t s = (imath_sin(angle & 255) * w) >> 12, co = (imath_cos(angle & 255) * w) >> 12;
    if (s == 0 && co == 0) return 0;
    // Turns a ground offset back into x units; a lonScaleInv of 128 leaves v unchanged, and the
    // 64-bit product avoids overflow.
    auto X = [&](int32_t v) { return static_cast<int32_t>((int64_t(v) * c.lonScaleInv) >> 7); };
    WorldPoint ribbon[6] = {{a.x + X(co), a.y - s}, {a.x - X(s), a.y - co}, {a.x - X(co), a.y + s},
                            {b.x - X(co), b.y + s}, {b.x + X(s), b.y + co}, {b.x + X(co), b.y - s}};
    DisplayPolygon poly{};
    poly.kind = 0;
    poly.fillColour = pen.colour;
    poly.fillHints = 3;
    poly.points = ribbon;
    poly.count = 6;
    if (!di3Dengi_drawGroundPolygon(&poly, nullptr)) return 0;
    // Labels follow the projected centre line, not the ribbon's edges, and only once the polygon
    // was drawn.
    recordLabelLine(mode, sa, sb);
    return 1;
}

} // namespace

GeoPen *diviewport_getPen(Viewport *frame) { return frame->pen; }

void diviewport_setPen(Viewport *frame, GeoPen *pen) { frame->pen = pen; }

// The screen position is kept only in 2D, as 3D lines start from penWorld. After a change of is3D
// to 2D, move the pen again before drawing.
void diviewport_moveTo(Viewport *frame, WorldPoint p)
{
    frame->penWorld = p;
    if (!frame->is3D) diviewport_worldToScreen(frame, p, &frame->penScreen);
}

int diviewport_drawLineTo(Viewport *frame, WorldPoint p, int mode)
{
    if (frame->is3D) return drawLineTo3D(frame, p, mode);
    ScreenPoint a = frame->penScreen, b;
    diviewport_worldToScreen(frame, p, &b);
    frame->penWorld = p;
    frame->penScreen = b;
    // Differences are 64-bit because far points can lie more than a 32-bit range apart: 2000000000
    // minus -2000000000 does not fit.
    int64_t mx = a.x > b.x ? int64_t(a.x) - b.x : int64_t(b.x) - a.x;
    int64_t my = a.y > b.y ? int64_t(a.y) - b.y : int64_t(b.y) - a.y;
    int64_t m = mx > my ? mx : my;
    GraphSegment s;
    if (m == 0 || frame->pen == nullptr || !graph_clipLine(a.x, a.y, b.x, b.y, &s)) return 0;
    const GraphPen &pen = frame->pen->pen;
    // A texture outranks dashes and transparency. With width 0 nothing is painted, yet the label
    // line is still recorded and the result is 1.
    if (pen.texture != nullptr) {
        if (pen.width > 0) {
            if (pen.antialias) graph_drawTexturedThickLineAA(s.x0, s.y0, s.x1, s.y1, pen.width, pen.texture);
            else graph_drawTexturedThickLine(s.x0, s.y0, s.x1, s.y1, pen.width, pen.texture);
        }
    } else if (pen.dashPattern == -1 && pen.transparency != 0) {
        // A dashPattern of -1 means solid. This transparent form takes no width, so pen.width has
        // no effect here.
        graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, pen.colour, pen.transparency);
    } else if (pen.dashPattern == -1) {
        if (distats_line) distats_line(s.x0, s.y0, s.x1, s.y1, pen.width, pen.colour, pen.antialias);
        if (pen.antialias) graph_drawThickLineAAUnclipped(s.x0, s.y0, s.x1, s.y1, pen.width, pen.colour);
        else graph_drawThickLineUnclipped(s.x0, s.y0, s.x1, s.y1, pen.width, pen.colour);
    } else {
        // The routine gets a pointer to a local copy, so the pen's own pattern stays unchanged and
        // each line starts from it afresh.
        uint32_t pattern = static_cast<uint32_t>(pen.dashPattern);
        graph_drawPatternLine(s.x0, s.y0, s.x1, s.y1, pen.colour, pen.transparency, &pattern);
    }
    // m is the length before clipping, while the recorded ends are the clipped ones.
    if ((mode & DIPEN_LABEL_LINE) && m > 2) {
        DisplayLine line;
        didisplayline_init(&line, s.x0, s.y0, s.x1, s.y1);
        dineighbours_get()->addLabelLine(&line);
    }
    return 1;
}

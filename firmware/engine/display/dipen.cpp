// Line drawing with the viewport's pen: textured, transparent, thick or dashed, clipped to
// the picture; drawn screen lines can be kept for the road labels.
#include "engine/display/dipen.h"

#include "engine/display/didisplayline.h"
#include "engine/display/digeopen.h"
#include "engine/display/dineighbours.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grsimple.h"

GeoPen *diviewport_getPen(Viewport *frame) { return frame->pen; }

void diviewport_setPen(Viewport *frame, GeoPen *pen) { frame->pen = pen; }

void diviewport_moveTo(Viewport *frame, WorldPoint p)
{
    frame->penWorld = p;
    if (!frame->is3D) diviewport_worldToScreen(frame, p, &frame->penScreen);
}

int diviewport_drawLineTo(Viewport *frame, WorldPoint p, int mode)
{
    // The ground ribbons of the 3D view belong to the 3D engine.
    if (frame->is3D) {
        frame->penWorld = p;
        return 0;
    }
    ScreenPoint a = frame->penScreen, b;
    diviewport_worldToScreen(frame, p, &b);
    frame->penWorld = p;
    frame->penScreen = b;
    int64_t mx = a.x > b.x ? int64_t(a.x) - b.x : int64_t(b.x) - a.x;
    int64_t my = a.y > b.y ? int64_t(a.y) - b.y : int64_t(b.y) - a.y;
    int64_t m = mx > my ? mx : my;
    GraphSegment s;
    if (m == 0 || frame->pen == nullptr || !graph_clipLine(a.x, a.y, b.x, b.y, &s)) return 0;
    const GraphPen &pen = frame->pen->pen;
    if (pen.texture != nullptr) {
        if (pen.width > 0) {
            if (pen.antialias) graph_drawTexturedThickLineAA(s.x0, s.y0, s.x1, s.y1, pen.width, pen.texture);
            else graph_drawTexturedThickLine(s.x0, s.y0, s.x1, s.y1, pen.width, pen.texture);
        }
    } else if (pen.dashPattern == -1 && pen.transparency != 0) {
        graph_drawLineUnclipped(s.x0, s.y0, s.x1, s.y1, pen.colour, pen.transparency);
    } else if (pen.dashPattern == -1) {
        if (pen.antialias) graph_drawThickLineAAUnclipped(s.x0, s.y0, s.x1, s.y1, pen.width, pen.colour);
        else graph_drawThickLineUnclipped(s.x0, s.y0, s.x1, s.y1, pen.width, pen.colour);
    } else {
        uint32_t pattern = static_cast<uint32_t>(pen.dashPattern);
        graph_drawPatternLine(s.x0, s.y0, s.x1, s.y1, pen.colour, pen.transparency, &pattern);
    }
    if ((mode & DIPEN_LABEL_LINE) && m > 2) {
        DisplayLine line;
        didisplayline_init(&line, s.x0, s.y0, s.x1, s.y1);
        dineighbours_get()->addLabelLine(&line);
    }
    return 1;
}

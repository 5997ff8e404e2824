// Drawing one road segment with its style's pen: straight or with its full shape, piece by
// piece, route legs as chevrons, one-way arrows collected on long enough one-way roads.
#include "engine/display/di3dengi.h"
#include "engine/display/diartwork.h"
#include "engine/display/didisplayline.h"
#include "engine/display/diframe.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/dipen.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/display/dilod.h"
#include "engine/display/display.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"

#include <algorithm>

namespace {

// Turns one road segment into pen strokes. The segment function fetches the points, reduces them
// to the two ends when a straight line will do, drops what is too unimportant or off screen, and
// then puts a pen of its own on the frame. Pieces are drawn from the frame's current position, so
// a piece that shows nothing still has to move that position to its end. In 3D the look of a piece
// follows the depth of its nearer end. The caller's pen is put back once the pieces are done.
constexpr int kChevronSpacing = 15;
constexpr int kArrowPixels = 35;
// Beyond these depths (at natural size) a class leaves no label lines in 3D.
constexpr int32_t kLabelDistance3D[8] = {200000, 16000, 7000, 4200, 2500, 1200, 900, 600};
constexpr int32_t kRibbonDepth = 700;

const GraphBitmap *banTexture(int type)
{
    switch (type) {
    case 1: return &diartwork_geobanDetour;
    case 2: return &diartwork_geobanExpensive;
    case 3: return &diartwork_geobanForbidden;
    default: return nullptr;
    }
}

// Adds in 64 bits because the sum of two coordinates can leave the 32-bit range: 2,000,000,000 and
// 2,000,000,010 still give 2,000,000,005.
WorldPoint midPoint(WorldPoint a, WorldPoint b)
{
    return {static_cast<int32_t>((int64_t(a.x) + b.x) / 2), static_cast<int32_t>((int64_t(a.y) + b.y) / 2)};
}

void addOneWayArrow(const RoadSegment *s, WorldPoint a, WorldPoint b)
{
    OneWayBuffer *buf = diviewport_getOneWayBuffer();
    if (dionewaybuffer_isFull(buf)) return;
    int against = s->attributes & 1, along = (s->attributes >> 1) & 1;
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    // For travel against the stored point order the vector is turned round, so the angle runs from
    // b to a.
    if (against) dx = -dx, dy = -dy;
    // imath_atan2 wants components below 2^24; only the direction matters.
    while (dx > 0xFFFFFF || dx < -0xFFFFFF || dy > 0xFFFFFF || dy < -0xFFFFFF) dx /= 2, dy /= 2;
    // Halving both components keeps their ratio: 40,000,000 by 10,000,000 arrives here as
    // 10,000,000 by 2,500,000.
    int direction = imath_atan2(static_cast<int32_t>(dy), static_cast<int32_t>(dx));
    dionewaybuffer_add(buf, direction, against, along, midPoint(a, b));
}

} // namespace

uint32_t diroadstyle_oneWayMinLength(const Viewport *frame)
{
    // Metres per pixel is scale / viewMax; multiplying by metres per world unit would mix units.
    uint32_t viewMax = frame->viewWidth > frame->viewHeight ? frame->viewWidth : frame->viewHeight;
    // At scale 8000 in a view of 400 by 240 pixels the result is 35 * 8000 / 400 = 700. A view of
    // size zero divides by 1 instead of 0.
    return static_cast<uint32_t>(uint64_t(kArrowPixels) * frame->scale / (viewMax ? viewMax : 1));
}

int diroadstyle_isSimplified(const RoadStyle *, const RoadSegment *s, const Viewport *frame)
{
    if (frame->is3D) {
        // Far segments are straight: the nearer end's ground depth reaches threshold 3.
        WorldPoint a, b;
        // Without both ends there are no depths to compare, so the segment keeps its full shape.
        if (!disegment_getPoint(s, 0, &a) || !disegment_getPoint(s, disegment_getPointCount(s) - 1, &b)) return 0;
        const int32_t near = std::min(di3Dengi_getGroundDepth(a.x, a.y), di3Dengi_getGroundDepth(b.x, b.y));
        return near >= dilod_threshold(dilod_get(), 3) ? 1 : 0;
    }
    uint64_t scale = frame->scale;
    // The shift widens the scale limits: at shift 0 a segment is straight above 20480 and full
    // below 896, at shift 2 straight above 81920 and full below 3584.
    int shift = disegment_getShift(s);
    if (scale > (uint64_t(20480) << shift)) return 1;
    if (scale < (uint64_t(896) << shift)) return 0;
    // Between the limits the length decides. At scale 6400 a length below 201 is straight, and one
    // up to 1601 is too unless bit 0x2000 is set; longer segments keep their shape points if they
    // have some.
    if (s->length < scale / 32 + 1) return 1;
    if ((s->attributes & FMT_SEG_SHAPE_MASK) == 0) return 1;
    return s->length <= scale / 4 + 1 && !(s->attributes & 0x2000) ? 1 : 0;
}

namespace {

// Near pieces are ground ribbons; far ones thin lines, grey beyond the grey-line thresholds.
int drawPiece3D(RoadStyle *rs, Viewport *frame, WorldPoint from, WorldPoint to, const RoadSegment *segment, int flags)
{
    // The copies are clipped only to measure depth on the visible part; the drawing calls below
    // still get the unclipped end.
    WorldPoint a = from, b = to;
    if (frame->clipSet != nullptr && !di3Dengi_clipSegment(&a, &b, frame->clipSet)) {
        // The next piece starts at the current position, so it must advance even when this piece
        // is clipped away.
        diviewport_moveTo(frame, to);
        return 0;
    }
    int32_t za = di3Dengi_getGroundDepth(a.x, a.y), zb = di3Dengi_getGroundDepth(b.x, b.y);
    int32_t fa, fb, dist;
    di3Dengi_getDepthFactor(a.x, a.y, &dist, &fa);
    di3Dengi_getDepthFactor(b.x, b.y, &dist, &fb);
    // Depth and factor are taken from the same end, the nearer one, because the limits below
    // compare them with each other.
    int32_t z = za < zb ? za : zb, f = za < zb ? fa : fb;
    // A piece without a segment counts as class 7, which has the shortest label distance.
    int roadClass = segment != nullptr ? static_cast<int>((segment->attributes >> 10) & 7) : 7;
    bool labels = (flags & DIROADSTYLE_LABELS) != 0;
    // A factor of 128 uses the table value as it stands; a factor of 64 halves it, so class 2
    // stops leaving label lines beyond 3500 instead of 7000.
    if (z > (int64_t(f) * kLabelDistance3D[roadClass]) >> 7) labels = false;
    int label = labels ? DIPEN_LABEL_LINE : 0;
    GeoPen *pen = diviewport_getPen(frame);
    bool ferry = segment != nullptr && ((segment->attributes >> 8) & 3) == 3;
    const LevelOfDetail *lod = dilod_get();
    if (pen == nullptr) return diviewport_drawLineTo(frame, to, label);
    // The pen is shared with the following pieces, so the changes made below for this one are
    // undone before returning.
    GraphPen saved = pen->pen;
    int drawn;
    if (ferry && rs->colourMode == DIROADSTYLE_ROADS) {
        pen->pen.colour = static_cast<int16_t>(rs->ferry);
        pen->pen.width = 0;
        pen->pen.antialias = 0;
        pen->pen.dashPattern = -1;
        drawn = diviewport_drawLineTo(frame, to, DIPEN_THIN_3D);
    } else if (z < kRibbonDepth || rs->colourMode == DIROADSTYLE_ROUTE_AHEAD ||
               rs->colourMode == DIROADSTYLE_ROUTE_CURRENT) {
        // Route legs get here at any depth and keep the pen as the style set it, like the near
        // pieces.
        drawn = diviewport_drawLineTo(frame, to, label);
    } else if (dilod_threshold(lod, 5) >= f && dilod_threshold(lod, 3) <= z) {
        pen->pen.colour = static_cast<int16_t>(graph_rgbToPixel(176, 176, 176));
        pen->pen.width = 0;
        pen->pen.antialias = 0;
        drawn = diviewport_drawLineTo(frame, to, DIPEN_THIN_3D);
    } else {
        // The fill pass draws narrower than the other pass, so the edge drawn before it can stay
        // visible.
        pen->pen.width = rs->pass == DIROADSTYLE_FILL_PASS ? 0 : 1;
        pen->pen.antialias = 1;
        drawn = diviewport_drawLineTo(frame, to, DIPEN_THIN_3D | label);
    }
    pen->pen = saved;
    return drawn;
}

} // namespace

int diroadstyle_drawPiece(RoadStyle *rs, Viewport *frame, WorldPoint from, WorldPoint to, const RoadSegment *segment,
                          int flags)
{
    bool routeLeg = rs->colourMode == DIROADSTYLE_ROUTE_AHEAD || rs->colourMode == DIROADSTYLE_ROUTE_CURRENT;
    if (!frame->is3D && rs->pass == DIROADSTYLE_FILL_PASS && routeLeg) {
        ScreenPoint a, b;
        diviewport_worldToScreen(frame, from, &a);
        diviewport_worldToScreen(frame, to, &b);
        DisplayLine line;
        didisplayline_init(&line, a.x, a.y, b.x, b.y);
        int w = frame->pen != nullptr ? frame->pen->pen.width : 1;
        // The phase lives in the style and is passed on from piece to piece, so the spacing
        // continues round bends instead of starting again at each point.
        didisplayline_drawChevrons(&line, w, kChevronSpacing, &rs->chevronPhase);
        diviewport_moveTo(frame, to);
        // Reported as not drawn, so the segment loop adds no one-way arrow to a chevron piece.
        return 0;
    }
    if (frame->is3D) return drawPiece3D(rs, frame, from, to, segment, flags);
    return diviewport_drawLineTo(frame, to, (flags & DIROADSTYLE_LABELS) ? DIPEN_LABEL_LINE : 0);
}

int diroadstyle_drawSegment(RoadStyle *rs, RoadSegment *segment, Viewport *frame, int flags)
{
    WorldPoint points[20];
    int count = 20;
    Rect bounds;
    // The straight flag wins over the full-shape flag; the scale or depth test is asked only when
    // neither is set.
    bool straight = (flags & DIROADSTYLE_STRAIGHT) ||
                    (!(flags & DIROADSTYLE_FULL_SHAPE) && diroadstyle_isSimplified(rs, segment, frame));
    if (!disegment_getPoints(segment, points, &count, &bounds) || count < 2) return 0;
    if ((flags & DIROADSTYLE_BY_DISTANCE) && frame->is3D) {
        // Far away only the more important classes are drawn.
        int32_t d0 = di3Dengi_getGroundDepth(points[0].x, points[0].y);
        int32_t d1 = di3Dengi_getGroundDepth(points[count - 1].x, points[count - 1].y);
        int roadClass = static_cast<int>((segment->attributes >> 10) & 7);
        // The result is the highest class number still drawn at the nearer end's depth: 4 keeps
        // classes 0 to 4 and drops 5 to 7.
        if (dilod_classForDistance(dilod_get(), d0 < d1 ? d0 : d1) < roadClass) return 0;
    }
    if (straight) {
        points[1] = points[count - 1];
        count = 2;
        // The box is rebuilt from the two ends, since the full shape may reach into view where the
        // straight line does not.
        bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
        gerect_extend(&bounds, points[1].x, points[1].y);
    }
    if (!diviewport_isRectVisible(frame, &bounds)) return 0;

    GeoPen *saved = diviewport_getPen(frame);
    GeoPen pen;
    digeopen_init(&pen, nullptr, 0);
    diroadstyle_penForSegment(rs, segment->attributes, &pen);
    if (flags & DIROADSTYLE_BANS) {
        const GraphBitmap *texture = banTexture(dineighbours_get()->getSegmentBanType(segment->address));
        if (texture != nullptr) pen.pen.texture = const_cast<GraphBitmap *>(texture);
    }
    // From here on there is no early return: the frame points to a pen on this stack, and an
    // opened label line has to be closed.
    diviewport_setPen(frame, &pen);
    DiNeighbours *n = dineighbours_get();
    if (flags & DIROADSTYLE_LABELS) n->openLabelLine();

    bool oneWay = (segment->attributes & FMT_SEG_ONEWAY_MASK) != 0;
    // Five points make four pieces and the middle index is 2, the third piece; two points give 0,
    // the only piece.
    int middle = (count - 1) / 2, drawn = 0;
    diviewport_moveTo(frame, points[0]);
    for (int i = 0; i + 1 < count; i++) {
        // A piece that was not drawn gets no arrow either, even if it is the middle one.
        if (!diroadstyle_drawPiece(rs, frame, points[i], points[i + 1], segment, flags)) continue;
        drawn = 1;
        if ((flags & DIROADSTYLE_ONE_WAYS) && i == middle && oneWay &&
            segment->length >= diroadstyle_oneWayMinLength(frame))
            addOneWayArrow(segment, points[i], points[i + 1]);
    }
    if (flags & DIROADSTYLE_LABELS) n->closeLabelLine(segment, frame);
    diviewport_setPen(frame, saved);
    return drawn;
}

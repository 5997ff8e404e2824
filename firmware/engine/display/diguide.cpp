// Guidance arrows: spans built from the guidance list (a roundabout's entry and exit make one,
// manoeuvres closer than twice the arrow length merge), each arrow a line along the route with
// a triangular head, black under its colour.
#include "engine/display/distats.h"
#include "engine/display/diguide.h"

#include "engine/display/di3dengi.h"
#include "engine/general/gelookup.h"

#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipolygon.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/display/display.h"
#include "engine/display/divertex.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "engine/mapdata/enrfile.h"
#include "platform/fwreset.h"

namespace {

// Both limits are inclusive and only one applies to a frame: the map scale in 2D, the camera
// height in 3D.
constexpr uint32_t kMaxArrowScale = 4100;
constexpr int32_t kMaxArrowCameraZ = 1000;
// These codes belong to two different fields: kUTurnDue is compared with a turn's direction, the
// two roundabout codes with its style.
constexpr int kUTurnDue = 7, kRoundaboutEntry = 2, kRoundaboutExit = 3;

constexpr GuideArrowSettings kDefaults = {10, 50};
GuideArrowSettings g_settings = kDefaults;
// One buffer serves every shape request, so the points from diguide_getLegSegmentShape must be
// used up before the next call overwrites them.
WorldPoint g_shape[DISEGMENT_MAX_POINTS];
FW_RESET([] { g_settings = kDefaults; }, FWRESET_GUIDANCE);

DiNeighbours *n() { return dineighbours_get(); }

// The result of getTurnDetails is not checked; a field it does not fill keeps its starting value
// here, -1 or 0.
GuideTurn turn(int i)
{
    GuideTurn t{-1, 0, 0};
    n()->getTurnDetails(i, &t);
    return t;
}

// d shortened to length r when it is longer; L its length.
WorldPoint shortened(WorldPoint d, int64_t L, int64_t r)
{
    // The L == 0 test guards the division below. With d = (30, 40), L = 50 and r = 20 the result
    // is (12, 16).
    if (L <= r || L == 0) return d;
    return {static_cast<int32_t>(d.x * r / L), static_cast<int32_t>(d.y * r / L)};
}

// The squares are summed in 64 bits, as 32 would overflow for long distances, and the root
// function takes the sum as a low and a high word.
int64_t lengthOf(WorldPoint d)
{
    uint64_t sq = uint64_t(int64_t(d.x) * d.x + int64_t(d.y) * d.y);
    return imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
}

// Walks back from the last point of startSegment, inserting each point at the front so the list
// stays in travel order. r is the length still to cover: with 50 to go and pieces of 30 and then
// 40 units, the first goes in whole and leaves 20, the second is cut to 20 and ends the walk. The
// start of the leg or a segment without points ends it sooner.
void buildTail(DisplayPolygon *list, const GuideArrowSpan *span, const Viewport *frame)
{
    int64_t r = g_settings.length;
    for (int k = span->startSegment; k >= 0 && r > 0; k--) {
        int count = 0;
        const WorldPoint *p = diguide_getLegSegmentShape(span->leg, k, &count, nullptr, frame);
        if (count == 0) break;
        // Where two segments join, the shared point goes in twice; diguide_drawArrow removes such
        // duplicates once the list is complete.
        dipolygon_insert(list, 0, p[count - 1]);
        for (int q = count - 2; q >= 0 && r > 0; q--) {
            WorldPoint d = {p[q].x - p[q + 1].x, p[q].y - p[q + 1].y};
            int64_t L = lengthOf(d);
            d = shortened(d, L, r);
            dipolygon_insert(list, 0, {p[q + 1].x + d.x, p[q + 1].y + d.y});
            r = L > r ? 0 : r - L;
        }
    }
}

// The counterpart of buildTail: walks forward from the first point of endSegment and appends, with
// the same length budget. The first point itself is not added, because the list already ends there
// with the last point of the segment before.
void buildHead(DisplayPolygon *list, const GuideArrowSpan *span, const Viewport *frame)
{
    int64_t r = g_settings.length;
    int segments = diguide_getLegSegmentCount(span->leg);
    for (int k = span->endSegment; r > 0 && k < segments; k++) {
        int count = 0;
        const WorldPoint *p = diguide_getLegSegmentShape(span->leg, k, &count, nullptr, frame);
        if (count == 0) break;
        for (int q = 0; q + 1 < count && r > 0; q++) {
            WorldPoint d = {p[q + 1].x - p[q].x, p[q + 1].y - p[q].y};
            int64_t L = lengthOf(d);
            d = shortened(d, L, r);
            dipolygon_append(list, {p[q].x + d.x, p[q].y + d.y});
            r = L > r ? 0 : r - L;
        }
    }
}

void drawHeadOutline(const PolyVertex tri[3], int colour)
{
    for (int k = 0; k < 3; k++) {
        const PolyVertex &a = tri[k], &b = tri[(k + 1) % 3];
        // The x of a polygon vertex carries 9 fraction bits and is brought back to whole pixels
        // here, while y is already in pixels.
        graph_drawLineAA(a.x >> 9, a.y, b.x >> 9, b.y, 1, colour);
    }
}

// Names are placed after the arrows and keep clear of them: each line piece of at most
// kPiecePixels and the head are handed to the frame as boxes.
constexpr int kPiecePixels = 12;

// One box around a long slanted line would also block the empty corners beside it, so the line is
// cut up. For dx = 30 and dy = 10 the longer side 30 gives 30 / 12 + 1 = 3 steps of 10 by about 3
// pixels. The added 1 keeps steps above zero for a line of no length.
void keepNamesOffLine(const ScreenPoint *s, int count, int grow)
{
    for (int k = 1; k < count; k++) {
        int32_t dx = s[k].x - s[k - 1].x, dy = s[k].y - s[k - 1].y;
        int32_t longest = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        int steps = static_cast<int>(longest / kPiecePixels) + 1;
        for (int j = 0; j < steps; j++) {
            int32_t x0 = s[k - 1].x + dx * j / steps, y0 = s[k - 1].y + dy * j / steps;
            int32_t x1 = s[k - 1].x + dx * (j + 1) / steps, y1 = s[k - 1].y + dy * (j + 1) / steps;
            // Rect is filled in the order left, bottom, right, top, with bottom the smaller y, so
            // the ends are sorted first whichever way the line runs.
            Rect box = {(x0 < x1 ? x0 : x1) - grow, (y0 < y1 ? y0 : y1) - grow, (x0 > x1 ? x0 : x1) + grow,
                        (y0 > y1 ? y0 : y1) + grow};
            diframe_keepClearOfArrow(&box);
        }
    }
}

// The 3D solid: each stretch of the centre line (at most kPieceUnits long), grown by the
// outline's widest reach (gx, gy world units), from the ground to the top, projected.
constexpr int64_t kPieceUnits = 16;

// Expects the bare centre line in world units, so drawArrow3D calls it before it turns the list
// into an outline. Each stretch becomes a block of eight corners, and the screen box around their
// projections is what names avoid.
void keepNamesOffSolid(const DisplayPolygon *list, int32_t gx, int32_t gy, int32_t height)
{
    const Camera3D &c = *di3Dengi_getCamera();
    for (int k = 1; k < list->count; k++) {
        const WorldPoint &a = list->points[k - 1], &b = list->points[k];
        int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        int64_t longest = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        int64_t steps = longest / kPieceUnits + 1;
        for (int64_t j = 0; j < steps; j++) {
            // Positions are taken relative to the camera because the depth and projection calls
            // work with such values; z gets the same treatment at the projection.
            int64_t x0 = a.x + dx * j / steps - c.cameraX, y0 = a.y + dy * j / steps - c.cameraY;
            int64_t x1 = a.x + dx * (j + 1) / steps - c.cameraX, y1 = a.y + dy * (j + 1) / steps - c.cameraY;
            const int32_t xs[2] = {static_cast<int32_t>((x0 < x1 ? x0 : x1) - gx), static_cast<int32_t>((x0 > x1 ? x0 : x1) + gx)};
            const int32_t ys[2] = {static_cast<int32_t>((y0 < y1 ? y0 : y1) - gy), static_cast<int32_t>((y0 > y1 ? y0 : y1) + gy)};
            // The box starts inside out, so the first projected corner sets all four sides.
            Rect box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            bool seen = true;
            for (int32_t x : xs)
                for (int32_t y : ys) {
                    // A corner behind the near plane has no screen point: that stretch is not drawn whole.
                    if (di3Dengi_getGroundDepthRel(x, y) < c.nearDistance) seen = false;
                    const int32_t zs[2] = {0, height};
                    for (int32_t z : zs) {
                        ScreenPoint p = di3Dengi_projectPoint3D(x, y, z - c.cameraZ);
                        box = {p.x < box.left ? p.x : box.left, p.y < box.bottom ? p.y : box.bottom,
                               p.x > box.right ? p.x : box.right, p.y > box.top ? p.y : box.top};
                    }
                }
            // A single corner nearer than the near distance drops the whole stretch, since its
            // projected box could not be relied on.
            if (seen) diframe_keepClearOfArrow(&box);
        }
    }
}

void drawLines(const ScreenPoint *s, int count, int width, int colour)
{
    for (int k = 1; k < count; k++) graph_drawLineAA(s[k - 1].x, s[k - 1].y, s[k].x, s[k].y, width, colour);
}

} // namespace

int diguide_getWidth() { return g_settings.width; }

int diguide_setWidth(int width)
{
    if (width < 1 || width > 15) return 0;
    g_settings.width = width;
    return 1;
}

const GuideArrowSettings *diguide_getSettings() { return &g_settings; }

int diguide_getLegSegmentCount(int leg)
{
    const uint32_t *segments = nullptr;
    int count = n()->getLegSegments(leg, &segments);
    // A count without a list is reported as 0, which keeps buildHead from walking segments that
    // cannot be read.
    return segments != nullptr ? count : 0;
}

// A route can use the same segment twice, so the caller passes the index it has reached and gets
// the next occurrence, not an earlier one. A negative `from` searches the whole leg.
int diguide_findLegSegment(int leg, uint32_t segment, int from)
{
    const uint32_t *segments = nullptr;
    int count = n()->getLegSegments(leg, &segments);
    for (int i = from < 0 ? 0 : from; segments != nullptr && i < count; i++)
        if (segments[i] == segment) return i;
    return -1;
}

// The returned pointer is not null even on failure; a count of 0 is the only sign that there is no
// shape, and the arrow builders test or loop on it. A null frame turns simplification off, and a
// null record is allowed.
const WorldPoint *diguide_getLegSegmentShape(int leg, int index, int *count, RoadSegment *record, const Viewport *frame)
{
    *count = 0;
    const uint32_t *segments = nullptr;
    if (index < 0 || index >= n()->getLegSegments(leg, &segments) || segments == nullptr) return g_shape;
    uint8_t *sector = road_findSector(segments[index]);
    RoadSegment s;
    Rect bounds;
    // Goes in as the room in the buffer and comes back as the number of points.
    int got = DISEGMENT_MAX_POINTS;
    {
        // The lock covers just the decoding and the reading of points; what follows works on the
        // copies in s and g_shape.
        RoadSectorLock data(sector);
        if (!data.held() || !road_decodeSegment(&s, sector, segments[index])) return g_shape;
        if (!disegment_getPoints(&s, g_shape, &got, &bounds)) return g_shape;
    }
    if (record != nullptr) *record = s;
    // dijourney_drawLeg drops the inner points by the same test, so the arrow lies on the route
    // line at every scale.
    if (frame != nullptr && got > 2 && diroadstyle_isSimplified(diviewport_getRoadStyle(), &s, frame)) {
        g_shape[1] = g_shape[got - 1];
        got = 2;
    }
    *count = got;
    return g_shape;
}

namespace {

// The arrow as a solid: its outline built in metre-like units (x and y scaled by the metres
// per unit of their axes), then raised by the arrow's width.
void drawArrow3D(DisplayPolygon *list, const GuideArrowSpan *span, Viewport *frame, int colour)
{
    Rect b;
    dipolygon_getBounds(list, &b);
    int32_t cx = static_cast<int32_t>((int64_t(b.left) + b.right) / 2), cy = static_cast<int32_t>((int64_t(b.bottom) + b.top) / 2);
    // A world unit covers less ground in x the further the map is from the equator, so x gets the
    // factor for the latitude of the arrow's middle and y the one for latitude 0.
    int32_t fx = gelookup_cosLatitude((cy < 0 ? -cy : cy) >> 16), fy = gelookup_cosLatitude(0);
    // fx divides below and in the scaling back, so it must not be 0.
    if (fx <= 0) fx = 1;
    int k = span->state == DIGUIDE_NEXT ? 3 : 2;
    // The half width in scaled units, from the mean of both factors. With fx = 2048, fy = 4096 and
    // a width plus k of 10 it is 3072 * 10 / 4096 = 7, which scales back to 14 world units in x
    // and 7 in y.
    int32_t h = ((fx + fy) / 2) * (diroadstyle_get3DWidth(diviewport_getRoadStyle(), 5) + k) / 4096;
    int32_t height = g_settings.width + (span->state == DIGUIDE_NEXT ? 3 : 0);
    // The head reaches twice the half width beside and beyond the line's end.
    keepNamesOffSolid(list, static_cast<int32_t>(int64_t(2) * h * 4096 / fx) + 1,
                      static_cast<int32_t>(int64_t(2) * h * 4096 / fy) + 1, height);
    // The order matters: moved to the origin the numbers stay small while scaled, the outline is
    // made where both axes measure alike, and then scaling and shift are undone in reverse.
    // Outlining in raw world units would give an arrow whose width changes with its direction.
    dipolygon_offset(list, -cx, -cy);
    dipolygon_scale(list, fx, 4096, fy, 4096);
    dipolygon_makeOutline(list, h);
    dipolygon_scale(list, 4096, fx, 4096, fy);
    dipolygon_offset(list, cx, cy);
    dipolygon_drawExtruded(list, frame, colour, height);
}

} // namespace

// Joins tail, whole middle segments and head into one line in travel order, then draws it flat or
// hands it to drawArrow3D. Both ways also report the arrow's boxes to the frame.
void diguide_drawArrow(const GuideArrowSpan *span, Viewport *frame)
{
    WorldPoint buffer[DIPOLYGON_MAX_POINTS + 1];
    DisplayPolygon list;
    dipolygon_init(&list, buffer);
    buildTail(&list, span, frame);
    // Only the segments strictly between the two ends; when endSegment directly follows
    // startSegment there are none.
    for (int k = span->startSegment + 1; k < span->endSegment; k++) {
        int count = 0;
        const WorldPoint *p = diguide_getLegSegmentShape(span->leg, k, &count, nullptr, frame);
        for (int q = 0; q < count; q++) dipolygon_append(&list, p[q]);
    }
    buildHead(&list, span, frame);
    // Besides the doubled junction points, this matters for the head: its direction comes from the
    // last two points, which must differ.
    dipolygon_removeDuplicates(&list);
    if (list.count < 2) return;
    // Scheme colour numbers in the order later, next, passed; a state beyond these falls back to
    // the first.
    static const int kColours[3] = {6, 64, 13};
    int colour = dicolour_getSchemeColour(kColours[span->state < 3 ? span->state : 0]);
    int w = diroadstyle_getWidth(diviewport_getRoadStyle(), 5);
    Rect bounds;
    dipolygon_getBounds(&list, &bounds);
    int32_t grow = 2 * (w + 2);
    bounds = {bounds.left - grow, bounds.bottom - grow, bounds.right + grow, bounds.top + grow};
    if (!display_isRectVisible(&bounds)) return;
    distats_counters.guideArrows++;
    if (frame->is3D) {
        drawArrow3D(&list, span, frame, colour);
        return;
    }

    ScreenPoint s[DIPOLYGON_MAX_POINTS];
    for (int k = 0; k < list.count; k++) diviewport_worldToScreen(frame, list.points[k], &s[k]);
    const WorldPoint &last = list.points[list.count - 1], &before = list.points[list.count - 2];
    // The differences are taken in 64 bits and then halved together until they fit 24 bits, which
    // keeps their ratio and so the angle.
    int64_t dx = int64_t(last.x) - before.x, dy = int64_t(last.y) - before.y;
    while (dx > 0xFFFFFF || dx < -0xFFFFFF || dy > 0xFFFFFF || dy < -0xFFFFFF) dx /= 2, dy /= 2;
    // Angles count 256 to the full turn, so the mask wraps them. The view's rotation is taken off
    // because the corners are set in screen space: for a = 200 they lie at 200, 8 and 136.
    int a = (imath_atan2(static_cast<int32_t>(dy), static_cast<int32_t>(dx)) - frame->rotation) & 0xFF;
    ScreenPoint t = s[list.count - 1];
    PolyVertex tri[3];
    const int corners[3] = {a, (a + 64) & 0xFF, (a + 192) & 0xFF};
    for (int k = 0; k < 3; k++)
        tri[k] = divertex_toPolyVertex(
            {t.x + ((w * imath_sin(corners[k])) >> 11), t.y + ((w * imath_cos(corners[k])) >> 11)});
    int black = graph_rgbToPixel(0, 0, 0);
    // The black line is two pixels wider than the coloured one, so drawing it first leaves an edge
    // of one pixel on each side. The head's fill comes last and covers the line's end.
    drawLines(s, list.count, w + 2, black);
    drawHeadOutline(tri, black);
    drawLines(s, list.count, w, colour);
    graph_fillConvexPolygonAA(3, tri, colour);
    // Half the black line's width plus one pixel of margin: for w = 6 that is 8 / 2 + 1 = 5.
    keepNamesOffLine(s, list.count, (w + 2) / 2 + 1);
    const int head = 2 * w + 1;
    // A square around the line's end does not depend on the arrow's direction, so the angle is not
    // needed here.
    Rect tip = {t.x - head, t.y - head, t.x + head, t.y + head};
    diframe_keepClearOfArrow(&tip);
}

// Goes through the instructions in order, gathers those that share an arrow into a span of leg
// segments and draws each span. i is moved on to the last instruction of a span, so none of them
// starts another arrow.
void diguide_draw(Viewport *frame)
{
    if (frame->is3D ? di3Dengi_getCamera()->cameraZ > kMaxArrowCameraZ : display_getScale() > kMaxArrowScale) return;
    int count = n()->getInstrCount();
    // The last instruction can close an arrow but not start one, so at least two are needed.
    if (count - 1 <= 0) return;
    // s is the segment index where the previous arrow of this leg ended. Searches start from it so
    // that a road used twice is found at its later pass; a new leg starts again at 0.
    int s = 0, previousLeg = -1;
    bool anyLeg = false;
    for (int i = 0; i < count - 1; i++) {
        GuideTurn t = turn(i);
        if (!anyLeg || t.leg != previousLeg) previousLeg = t.leg, s = 0, anyLeg = true;
        // Ends the whole pass, not just this instruction: arrows already drawn stay, later ones
        // are not drawn.
        if (t.direction == kUTurnDue) return;
        if (n()->isFinalArrival(t.style)) continue;
        int f = i, start, end;
        // Told where its leg starts, an instruction has no road in: a roundabout's arrow then
        // starts with the leg, and a ferry boarded there or a ring left there has none.
        uint32_t in = n()->getInstrFromSegment(i);
        if (in == 0 && t.style != kRoundaboutEntry) continue;
        // The entry and exit become one arrow whatever the distance between them. Reading i + 1 is
        // within the list because the loop stops before the last instruction.
        if (t.style == kRoundaboutEntry && turn(i + 1).style == kRoundaboutExit) {
            start = in != 0 ? diguide_findLegSegment(t.leg, in, s) : 0;
            i++;
            end = diguide_findLegSegment(t.leg, n()->getInstrToSegment(i), s);
        } else {
            start = in != 0 ? diguide_findLegSegment(t.leg, in, s) : 0;
            int j = i + 1;
            // With the default length of 50, instructions nearer than 100 join. If the next three
            // distances are 80, 60 and 300, the first two are taken in, the third ends the search,
            // and the arrow ends on the road out of the second.
            for (;;) {
                GuideTurn tj = turn(j);
                bool last = j >= count - 1, arrival = n()->isFinalArrival(tj.style) != 0;
                bool near = n()->getInstrDistance(j) < 2 * g_settings.length;
                // The final arrival or the last instruction closes the arrow with the road leading
                // into it, not a road out, and is used up with it.
                if ((last || arrival) && near) {
                    end = diguide_findLegSegment(t.leg, n()->getInstrFromSegment(j), start + 1);
                    // Searching from start + 1 makes the arrow reach at least one segment beyond
                    // its start.
                    i = j;
                } else if (!last && !arrival && tj.leg == t.leg && near) {
                    j++;
                    continue;
                } else {
                    end = diguide_findLegSegment(t.leg, n()->getInstrToSegment(j - 1), start + 1);
                    i = j - 1;
                }
                break;
            }
        }
        // A segment that was not found gives -1, and an arrow needs its end after its start. s
        // stays as it was, so later searches are not affected. Without a road in, the case is
        // passed over without a message.
        if (start < 0 || end < 0 || start >= end) {
            if (in == 0) continue;
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 3, "skip invalid turn start=%d end=%d", start, end);
            continue;
        }
        s = end;
        int m = n()->getNextInstrIndex();
        // For a span of instructions 4 to 6, a next instruction of 5 makes it next, 7 makes it
        // passed and 3 leaves it for later.
        uint8_t state = m >= f && m <= i ? DIGUIDE_NEXT : (m > i ? DIGUIDE_PASSED : DIGUIDE_LATER);
        GuideArrowSpan span = {start, end, t.leg, state};
        diguide_drawArrow(&span, frame);
    }
}

// The snail trail: matched samples on one segment, or on two segments that share a node,
// are joined through the shape points between them; a gap or a change of GPS source breaks
// the line.
#include "engine/display/distats.h"
#include "engine/display/disnailtr.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dipolygon.h"

#include "engine/display/diframe.h"
#include "engine/display/dineighbours.h"
#include "engine/display/disegment.h"
#include "engine/display/display.h"
#include "engine/display/divertex.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grcomplex.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/ensnailtr.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "platform/fwreset.h"

namespace {

// Four minutes of fixes at one a second; a power of two, as the ring indexes by mask.
constexpr uint32_t kTrailSamples = 256;
SnailTrailSample g_samples[kTrailSamples];
// The engine's ring is walked first to last; an index one past the last read goes on.
int g_lastRead = -1;
SnailTrailSample g_lastRecorded;

SnailTrailCursor g_cursor;
void resetModule()
{
    disnailtr_reset(&g_cursor);
    g_cursor.mode = DISNAILTR_LINES;
}
FW_RESET(resetModule, FWRESET_GUIDANCE);

DiNeighbours *n() { return dineighbours_get(); }

WorldPoint positionOf(const TrailSample &s) { return s.isMatched ? s.matched : s.gps; }

bool sample(int index, TrailSample *out) { return index >= 0 && n()->getTrailSample(index, out) != 0; }

// Shape point i of a sample's segment (0 its first node); the sample's position when the
// segment cannot be read.
WorldPoint shapePoint(int sampleIndex, int i)
{
    TrailSample s{};
    RoadSegment seg;
    WorldPoint p;
    if (!sample(sampleIndex, &s)) return {0, 0};
    if (road_getSegment(&seg, s.segment) && disegment_getPoint(&seg, i, &p)) return p;
    ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "trail shape point %d outside its segment\n", i);
    return positionOf(s);
}

int lastPoint(uint32_t segment)
{
    RoadSegment seg;
    return road_getSegment(&seg, segment) ? disegment_getPointCount(&seg) - 1 : 0;
}

bool inRange(const SnailTrailCursor *c, int32_t i)
{
    return c->from <= c->to ? i >= c->from && i <= c->to : i >= c->to && i <= c->from;
}

// The end nodes of a segment; the second is absent when the record has none.
int endNodes(uint32_t segment, WorldPoint nodes[2])
{
    RoadSegment seg;
    if (!road_getSegment(&seg, segment) || !disegment_getPoint(&seg, 0, &nodes[0])) return 0;
    int count = disegment_getPointCount(&seg);
    return seg.end2 != 0 && disegment_getPoint(&seg, count - 1, &nodes[1]) ? 2 : 1;
}

int output(SnailTrailCursor *c, WorldPoint p, int result)
{
    c->position = p;
    return result;
}

// Samples on different segments: through the node they share, when they share one.
bool startAcrossNode(SnailTrailCursor *c, int pIndex, const TrailSample &p, int sIndex, const TrailSample &s)
{
    WorldPoint pn[2], sn[2];
    int pc = endNodes(p.segment, pn), sc = endNodes(s.segment, sn);
    for (int a = 0; a < pc; a++)
        for (int b = 0; b < sc; b++) {
            if (!divertex_equal(pn[a], sn[b])) continue;
            if (a == 0) c->from = p.shapeIndex, c->to = 0, c->step = -1;
            else c->from = p.shapeIndex + 1, c->to = lastPoint(p.segment), c->step = 1;
            if (b == 0) c->pendingFrom = 0, c->pendingTo = s.shapeIndex, c->pendingStep = 1;
            else c->pendingFrom = lastPoint(s.segment), c->pendingTo = s.shapeIndex + 1, c->pendingStep = -1;
            c->pendingStart = c->pendingFrom;
            c->pending = sIndex;
            c->index = c->from;
            c->current = pIndex;
            return true;
        }
    return false;
}

} // namespace

int disnailtr_init()
{
    resetModule();
    g_lastRead = -1;
    g_lastRecorded = {};
    return ensnailtr_setBuffer(g_samples, kTrailSamples);
}

void disnailtr_recordSample()
{
    SnailTrailSample s{};
    s.gpsValid = gpparse_isFixValid() ? 1 : 0;
    s.lockValid = maplock_isLocked() ? 1 : 0;
    if (!s.gpsValid && !s.lockValid) return;
    s.longitude = gpparse_getLongitude();
    s.latitude = gpparse_getLatitude();
    const int32_t course = gpparse_getCourse();
    s.course = static_cast<uint16_t>(course >= 0 && course < 3600000 ? course / 10000 : 0); // degrees
    s.speed = static_cast<uint16_t>(gpparse_getSpeedMps());
    if (s.lockValid) {
        s.lockPosition = maplock_getPosition();
        s.segment = maplock_getSegment();
        s.shapeIndex = static_cast<uint32_t>(maplock_getShapeIndex());
    }
    s.source = static_cast<int8_t>(gpparse_getSource());
    // A vehicle standing still adds nothing to the trail but would push its history out.
    const SnailTrailSample &last = g_lastRecorded;
    if (last.gpsValid == s.gpsValid && last.lockValid == s.lockValid && last.longitude == s.longitude &&
        last.latitude == s.latitude && last.segment == s.segment && last.shapeIndex == s.shapeIndex)
        return;
    if (ensnailtr_addSample(&s)) g_lastRecorded = s;
}

int disnailtr_getEngineSample(int index, TrailSample *out)
{
    if (index < 0) return 0;
    const SnailTrailSample *s = nullptr;
    if (index == g_lastRead + 1 && index > 0) {
        s = ensnailtr_getNextSample();
    } else {
        s = ensnailtr_getFirstSample();
        for (int i = 0; i < index && s != nullptr; i++) s = ensnailtr_getNextSample();
    }
    g_lastRead = s != nullptr ? index : -1;
    if (s == nullptr) return 0;
    *out = {{s->longitude, s->latitude},
            s->lockPosition,
            s->gpsValid,
            s->lockValid,
            static_cast<uint8_t>(s->source),
            s->segment,
            static_cast<int16_t>(s->shapeIndex)};
    return 1;
}

SnailTrailCursor *disnailtr_getCursor() { return &g_cursor; }

void disnailtr_reset(SnailTrailCursor *c)
{
    uint8_t mode = c->mode;
    *c = {mode, -1, 0, -1, -1, DISNAILTR_NONE, -9999, -1, -1, -1, DISNAILTR_NONE, -9999, {0, 0}};
}

void disnailtr_setMode(int mode)
{
    if (mode < 0 || mode > DISNAILTR_LINES) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "rs=%d", mode);
        return;
    }
    g_cursor.mode = static_cast<uint8_t>(mode);
}

int disnailtr_nextPosition(SnailTrailCursor *c)
{
    TrailSample p{}, s{};
    if (c->current < 0) {
        if (!sample(0, &s)) return 0;
        c->current = 0;
        c->next = 1;
        return output(c, positionOf(s), 1);
    }
    if (c->index != DISNAILTR_NONE) {
        c->index += c->step;
        if (inRange(c, c->index)) return output(c, shapePoint(c->current, c->index), 1);
        c->index = DISNAILTR_NONE;
        if (c->pending >= 0) {
            c->current = c->pending;
            c->from = c->pendingFrom, c->to = c->pendingTo, c->step = c->pendingStep;
            c->index = c->pendingStart;
            c->pendingStart = DISNAILTR_NONE;
            c->pending = -1;
            return output(c, shapePoint(c->current, c->index), 1);
        }
        sample(c->current, &s);
        return output(c, positionOf(s), 1);
    }
    int sIndex = c->next;
    if (!sample(sIndex, &s)) return 0;
    c->next = sIndex + 1;
    if (!s.hasGps && !s.isMatched) return 2; // a gap: the line goes on from the last position
    sample(c->current, &p);
    int pIndex = c->current;
    bool bothMatched = p.isMatched && s.isMatched;
    if (bothMatched && p.segment != s.segment && startAcrossNode(c, pIndex, p, sIndex, s))
        return output(c, shapePoint(pIndex, c->index), 1);
    c->current = sIndex;
    int result = s.source != p.source ? 2 : 1;
    if (bothMatched && p.segment == s.segment && p.shapeIndex != s.shapeIndex) {
        if (p.shapeIndex < s.shapeIndex) c->from = p.shapeIndex + 1, c->to = s.shapeIndex, c->step = 1;
        else c->from = p.shapeIndex, c->to = s.shapeIndex + 1, c->step = -1;
        c->index = c->from;
        return output(c, shapePoint(sIndex, c->index), result);
    }
    return output(c, positionOf(s), result);
}

namespace {

// 3D: a ribbon of half-width 3 with pointed ends from the previous point to the new one.
void drawRibbon3D(WorldPoint from, WorldPoint to, Rect box, int colour, Viewport *frame)
{
    Rect wide = {box.left - 3, box.bottom - 3, box.right + 3, box.top + 3};
    if ((from.x == to.x && from.y == to.y) || !diviewport_isRectVisible(frame, &wide)) return;
    const Camera3D &c = *di3Dengi_getCamera();
    WorldPoint d = {to.x - from.x, to.y - from.y};
    int64_t len = divertex_getLength2D(d);
    if (len <= 0) return;
    int32_t ux = static_cast<int32_t>(int64_t(d.x) * 3 / len), uy = static_cast<int32_t>(int64_t(d.y) * 3 / len);
    int32_t nx = -uy, ny = ux;
    WorldPoint pts[6] = {{to.x + ux, to.y + uy},     {to.x + nx, to.y + ny},     {from.x + nx, from.y + ny},
                         {from.x - ux, from.y - uy}, {from.x - nx, from.y - ny}, {to.x - nx, to.y - ny}};
    for (WorldPoint &p : pts) p = {p.x - c.cameraX, p.y - c.cameraY};
    DisplayPolygon poly{};
    poly.points = pts;
    poly.count = 6;
    poly.fillColour = static_cast<int16_t>(colour);
    ClipPlaneList planes;
    Rect rel = {wide.left - c.cameraX, wide.bottom - c.cameraY, wide.right - c.cameraX, wide.top - c.cameraY};
    di3Dengi_drawGroundPolygon(&poly, di3Dengi_getClipPlanesRel(&rel, &planes));
    distats_counters.trailPieces++;
}

} // namespace

void disnailtr_draw(SnailTrailCursor *c, Viewport *frame)
{
    if (c->mode == DISNAILTR_DOTS) {
        TrailSample s;
        for (int i = 0; sample(i, &s); i++) {
            if (!s.hasGps && !s.isMatched) continue;
            WorldPoint p = positionOf(s);
            Rect box = {p.x - 4, p.y - 4, p.x + 4, p.y + 4};
            if (!diviewport_isRectVisible(frame, &box)) continue;
            static const int8_t kHexagon[6][2] = {{4, 0}, {2, 3}, {-2, 3}, {-4, 0}, {-2, -3}, {2, -3}};
            PolyVertex poly[7];
            for (int k = 0; k < 6; k++) {
                ScreenPoint sp;
                diviewport_worldToScreen(frame, {p.x + kHexagon[k][0], p.y + kHexagon[k][1]}, &sp);
                poly[k] = divertex_toPolyVertex(sp);
            }
            poly[6] = poly[0];
            graph_fillConvexPolygon(6, poly, s.isMatched ? graph_rgbToPixel(20, 90, 20) : graph_rgbToPixel(90, 90, 20));
            graph_drawPolyline(7, poly, 0, 0);
            distats_counters.trailPieces++;
        }
        return;
    }
    if (c->mode != DISNAILTR_LINES) return;
    disnailtr_reset(c);
    if (disnailtr_nextPosition(c) == 0) return;
    int colour = graph_rgbToPixel(25, 0, 25);
    WorldPoint previous = c->position;
    for (int r; (r = disnailtr_nextPosition(c)) != 0; previous = c->position) {
        if (r != 1) continue;
        Rect box = {previous.x, previous.y, previous.x, previous.y};
        gerect_extend(&box, c->position.x, c->position.y);
        if (frame->is3D) {
            drawRibbon3D(previous, c->position, box, colour, frame);
            continue;
        }
        if (!diviewport_isRectVisible(frame, &box)) continue;
        ScreenPoint a, b;
        diviewport_worldToScreen(frame, previous, &a);
        diviewport_worldToScreen(frame, c->position, &b);
        graph_drawLine(a.x, a.y, b.x, b.y, 3, colour);
        distats_counters.trailPieces++;
    }
}

void disnailtr_drawGlobal()
{
    Viewport view;
    diviewport_copyForFrame(display_getViewport(), &view);
    disnailtr_draw(&g_cursor, &view);
}

// Area polygons in 2D: the class visibility switches and the fill of one decoded polygon,
// projected into a shared vertex buffer with its ring table.
#include "engine/display/dipoly.h"
#include "engine/display/distats.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/dipolygon.h"
#include "engine/display/direct.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grpoly.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Fills area polygons, as screen vertices in 2D and as camera-relative ground points in 3D. In 2D
// dipoly_fill projects the shell, closes it, appends the holes and picks a pattern, anti-aliased
// or plain filler. In 3D fill3D builds a DisplayPolygon with clip planes for its box and hands it
// on. Both paths write to shared static buffers, so a polygon must be finished before the next one
// starts and calls must not overlap.
constexpr uint32_t kAntiAliasScale = 3000;

// Nonzero means visible. The fill functions here do not look at it, so callers have to ask
// dipoly_isClassVisible.
uint8_t g_visible[DIPOLY_CLASSES];
// The extra slot takes the closing vertex of a shell that fills the buffer.
PolyVertex g_vertices[DIPOLY_MAX_VERTICES + 1];
int16_t g_rings[DIPOLY_MAX_RINGS];
WorldPoint g_rel[DIPOLY_MAX_VERTICES + 1];
// One slot more than the rings, because the list ends with the end position of the last hole.
int16_t g_holeStarts[DIPOLY_MAX_RINGS + 1];

FW_RESET([] { dipoly_initClassVisibility(); }, FWRESET_GUIDANCE);

// Points are offsets from the shape's centre in steps of 2^shift: centre 1000, offset 5 and shift
// 3 give 1040. The sum is made in 64 bits and clamped, since it can leave the 32-bit range. x is
// returned in 512ths of a pixel, y in whole rows.
PolyVertex project(const AreaShape *s, const Viewport *frame, AreaPoint p)
{
    WorldPoint w{dipoly_clampWorld(int64_t(s->centreX) + (int64_t(p.x) << s->shift)),
                 dipoly_clampWorld(int64_t(s->centreY) + (int64_t(p.y) << s->shift))};
    ScreenPoint sp;
    diviewport_project2D(frame, w, &sp);
    return {sp.x * 512, sp.y};
}

bool same(PolyVertex a, PolyVertex b) { return a.x == b.x && a.y == b.y; }

// Projects points[from, to) after `count` vertices, dropping repeats; returns the new count.
int appendRing(const AreaShape *s, const Viewport *frame, int from, int to, int count, bool thin)
{
    // Comparisons stay within this ring; without the start mark a ring could lose its first vertex
    // to the last one of the ring before.
    int start = count;
    // A ring that does not fit is cut off at the buffer limit, not refused.
    for (int i = from; i < to && count < DIPOLY_MAX_VERTICES; i++) {
        PolyVertex v = project(s, frame, s->points[i]);
        if (count > start && same(v, g_vertices[count - 1])) continue;
        // A middle vertex on one row or one column with its neighbours adds nothing.
        if (thin && count - start >= 2) {
            // If the last two vertices and the new one share a row or column, the middle one is
            // overwritten: (0,5), (3,5), (8,5) becomes (0,5), (8,5).
            PolyVertex a = g_vertices[count - 2], b = g_vertices[count - 1];
            if ((a.y == b.y && b.y == v.y) || (a.x == b.x && b.x == v.x)) count--;
        }
        g_vertices[count++] = v;
    }
    return count;
}

// The hole rings after the shell: each ends where the next vertex repeats its first.
int appendHoles(const AreaShape *s, const Viewport *frame, int count, int *ringCount)
{
    int end = s->shellCount + s->holeCount;
    for (int first = s->shellCount; first < end;) {
        int last = first + 1;
        while (last < end && !(s->points[last].x == s->points[first].x && s->points[last].y == s->points[first].y))
            last++;
        // The closing repeat is kept here, so A B C A D E F D splits into A B C A and D E F D. A
        // last ring without its repeat runs to the end of the points.
        int stop = last < end ? last + 1 : end;
        int before = count;
        count = appendRing(s, frame, first, stop, count, false);
        // Four vertices are a triangle with its closing one; anything smaller after projection has
        // no area worth filling. Resetting count frees its vertices for the next ring, as it does
        // when the ring table is full.
        if (count - before < 4 || *ringCount >= DIPOLY_MAX_RINGS) count = before;
        else g_rings[(*ringCount)++] = static_cast<int16_t>(before);
        first = stop;
    }
    return count;
}

// For a height class the result is the caller's own struct, so that has to live as long as the
// pointer is used. An unknown class is drawn in the colour of class 0.
const PolyClassColour *colourOf(int polyClass, PolyClassColour *height)
{
    if (polyClass >= DIPOLY_HEIGHT_CLASS) {
        *height = {0, dicolour_getAltitudeColour(dipoly_bandHeight(polyClass)), nullptr};
        return height;
    }
    if (polyClass >= DICOLOUR_CLASSES) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "unknown pol class [%d]\n", polyClass);
        return dicolour_getPolyClassColour(0);
    }
    return dicolour_getPolyClassColour(polyClass);
}

// The checks depend on their order: height classes never get smooth edges, and unholed shapes
// outside the colour table get them at any scale. Holed shapes and the remaining classes, land
// excepted, get them only below the scale limit.
bool antiAliased(const AreaShape *s, const Viewport *frame)
{
    if (s->polyClass >= DIPOLY_HEIGHT_CLASS) return false;
    if (!s->holed && s->polyClass >= DICOLOUR_CLASSES) return true;
    if (!s->holed && s->polyClass == DIPOLY_LAND_CLASS) return false;
    return frame->scale < kAntiAliasScale;
}

} // namespace

int dipoly_initClassVisibility()
{
    std::memset(g_visible, 1, sizeof g_visible);
    return 1;
}

void dipoly_setClassVisible(int index, int visible)
{
    if (index >= 0 && index < DIPOLY_CLASSES) g_visible[index] = visible ? 1 : 0;
}

// A class out of range counts as hidden.
int dipoly_isClassVisible(int index) { return index >= 0 && index < DIPOLY_CLASSES ? g_visible[index] : 0; }

namespace {

// 3D: the shape relative to the camera, cut to the planes of its own box, filled on the ground.
int fill3D(const AreaShape *s, const Viewport *frame)
{
    const Camera3D &c = *di3Dengi_getCamera();
    if (s->shellCount < 3) {
        if (!s->holed) ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "invalid vertex number [%d]\n", s->shellCount);
        return 0;
    }
    // Starts inverted, so the first point sets all four sides. Only shell points extend it.
    Rect box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // The camera position is subtracted before clamping, so that large world coordinates do not
    // lose their difference to the limit.
    auto rel = [&](AreaPoint p) {
        return WorldPoint{dipoly_clampWorld(int64_t(s->centreX) + (int64_t(p.x) << s->shift) - c.cameraX),
                          dipoly_clampWorld(int64_t(s->centreY) + (int64_t(p.y) << s->shift) - c.cameraY)};
    };
    int count = 0;
    for (int i = 0; i < s->shellCount && count < DIPOLY_MAX_VERTICES; i++) {
        WorldPoint p = rel(s->points[i]);
        if (count > 0 && p.x == g_rel[count - 1].x && p.y == g_rel[count - 1].y) continue;
        g_rel[count++] = p;
        gerect_extend(&box, p.x, p.y);
    }
    // Checked after repeats are dropped and before the holes are read, so an invisible shape costs
    // no hole work.
    if (count < 3 || !di3Dengi_isRectVisibleRel(&box)) return 0;
    DisplayPolygon poly{};
    poly.points = g_rel;
    // Set before the holes are appended to the same array, so it covers the shell alone.
    poly.count = static_cast<int16_t>(count);
    int holes = 0, end = s->shellCount + s->holeCount;
    for (int first = s->shellCount; first < end;) {
        if (holes == DIPOLY_MAX_RINGS - 1) {
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "more than %d holes in poly\n", DIPOLY_MAX_RINGS);
            break;
        }
        int last = first + 1;
        while (last < end && !(s->points[last].x == s->points[first].x && s->points[last].y == s->points[first].y))
            last++;
        int stop = last < end ? last : end; // the closing repeat is left out
        // A hole with too few points, or one that no longer fits the buffer, is left out; the
        // shell and the other holes are still drawn.
        if (stop - first < 3) ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "too few vertices in donut [%d]\n", stop - first);
        else if (count + (stop - first) <= DIPOLY_MAX_VERTICES) {
            g_holeStarts[holes++] = static_cast<int16_t>(count);
            for (int i = first; i < stop; i++) g_rel[count++] = rel(s->points[i]);
        }
        first = last < end ? last + 1 : end;
    }
    // Closes the list so that a hole's length is the difference to the next start: a shell of 4
    // points with holes of 3 and 5 gives 4, 7, 12.
    g_holeStarts[holes] = static_cast<int16_t>(count);
    poly.holeCount = static_cast<int16_t>(holes);
    poly.holeStarts = g_holeStarts;

    PolyClassColour height;
    const PolyClassColour *colour = colourOf(s->polyClass, &height);
    bool pattern = (colour->kind == 1 || colour->kind == 4) && colour->texture != nullptr && dicolour_getFillPatterns();
    // Without a usable pattern the pattern kinds fall back to plain ones: 4 becomes 3 and 1
    // becomes 0.
    poly.kind = pattern ? colour->kind : (colour->kind == 4 ? 3 : colour->kind == 1 ? 0 : colour->kind);
    poly.fillColour = static_cast<int16_t>(colour->colour);
    poly.outlineColour = static_cast<int16_t>(colour->colour);
    poly.pattern = colour->texture;
    if (s->holed) poly.fillHints = s->polyClass != DIPOLY_LAND_CLASS && c.distance < 1000 ? 2 : 0;
    else poly.fillHints = s->convex ? 1 : 0;
    ClipPlaneList planes;
    // The planes struct is passed in as storage, so it must stay alive until the polygon is drawn.
    const ClipPlaneList *list = di3Dengi_getClipPlanesRel(&box, &planes);
    (void)frame;
    return di3Dengi_drawGroundPolygon(&poly, list);
}

} // namespace

// Returns 1 when a filler was called, and 0 when the shape is out of view, shrinks below three
// vertices or has an unknown kind. In 3D the result is that of the ground polygon call.
int dipoly_fill(const AreaShape *s, const Viewport *frame)
{
    if (frame->is3D) return fill3D(s, frame);
    if (s->boxTest && !diviewport_isRectVisible(frame, &s->box)) return 0;
    int count = appendRing(s, frame, 0, s->shellCount, 0, s->holed);
    if (count < 3) return 0;
    // The ring fillers below receive the closing vertex. It also has to be in place before the
    // holes, whose start positions follow it.
    g_vertices[count++] = g_vertices[0];
    g_rings[0] = 0;
    int ringCount = 1;
    if (s->holeCount > 0) count = appendHoles(s, frame, count, &ringCount);

    PolyClassColour height;
    const PolyClassColour *c = colourOf(s->polyClass, &height);
    bool pattern = (c->kind == 1 || c->kind == 4) && c->texture != nullptr && dicolour_getFillPatterns();
    if (c->kind != 0 && c->kind != 1 && c->kind != 3 && c->kind != 4) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "corrupt polygon kind=%i\n", c->kind);
        return 0;
    }
    bool aa = antiAliased(s, frame);
    distats_counters.polygons++;
    // The hook is optional and gets colour fills only, before they are drawn.
    if (distats_fill && !pattern) distats_fill(count, g_vertices, ringCount, g_rings, c->colour, aa);
    // A simple ring goes to the convex filler when it says so or is a triangle.
    if (ringCount == 1 && !s->holed && (s->convex || count - 1 <= 3)) {
        // The convex fillers take the ring without its closing vertex, hence count - 1; the
        // general ones below take the full count and the ring table.
        if (pattern) graph_fillConvexPolygonPattern(count - 1, g_vertices, c->texture);
        else if (aa) graph_fillConvexPolygonAA(count - 1, g_vertices, c->colour);
        else graph_fillConvexPolygon(count - 1, g_vertices, c->colour);
        return 1;
    }
    if (pattern) graph_fillPolygonPattern(count, g_vertices, ringCount, g_rings, c->texture);
    else if (aa) graph_fillPolygonAA(count, g_vertices, ringCount, g_rings, c->colour);
    else graph_fillPolygon(count, g_vertices, ringCount, g_rings, c->colour);
    return 1;
}

// Bands are 200 high and the first height class gives 200, not 0; the class four above it gives
// 1000.
int32_t dipoly_bandHeight(int polyClass) { return (polyClass - DIPOLY_HEIGHT_CLASS + 1) * 200; }

// Uses the colour of altitude 0, the level below the first band of dipoly_bandHeight.
void dipoly_fillLand(const Rect *bounds, const Viewport *frame)
{
    direct_fillWorldRect(bounds, frame, dicolour_getAltitudeColour(0));
}

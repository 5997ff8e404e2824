// Culling and clipping against the camera's view planes: points, segments, rectangles and
// boxes; ground polygons with holes and raised polygons with texture coordinates, cut plane by
// plane (Sutherland-Hodgman) into the clipper's own buffers.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"

#include "engine/display/dipolygon.h"
#include "engine/general/enlog.h"
#include "platform/fwreset.h"

#include <climits>
#include <cstring>

// Plane lists end with DI3D_END and are cut in the order given. This one stops at the nearer far
// plane, which lies at 600 at most; the one below goes to the full far distance. Both hold the top
// and near planes as well, since raised shapes can cross them where the ground footprint does not.
const ClipPlaneList DI3D_SOLID_PLANES = {
    {DI3D_LEFT, DI3D_RIGHT, DI3D_NEAR_FAR, DI3D_TOP, DI3D_BOTTOM, DI3D_NEAR, DI3D_END}};
const ClipPlaneList DI3D_EXTRUDED_PLANES = {
    {DI3D_LEFT, DI3D_RIGHT, DI3D_FAR, DI3D_TOP, DI3D_BOTTOM, DI3D_NEAR, DI3D_END}};

namespace {

// A ring that survives cutting has at least three points, so the point buffer has no place for
// more rings than this.
constexpr int kMaxHoles = DI3D_CLIP_POINTS / 3;
constexpr int32_t kRelLimit = 524286;

// The 2D clipper's two point buffers, ring starts and result; the 3D clipper's vertices.
WorldPoint g_points[2][DI3D_CLIP_POINTS];
// The hole points are copied here before the outer ring is cut, so the hole loop does not read
// them from the input polygon any more.
WorldPoint g_holes[DI3D_CLIP_POINTS];
WorldPoint g_scratch[DI3D_CLIP_POINTS];
// Start of each hole plus one closing entry, so that hole h has starts[h + 1] - starts[h] points.
int16_t g_starts[kMaxHoles + 2];
DisplayPolygon g_result2D;
Vertex3D g_verts[2][DI3D_CLIP_POINTS];
int32_t g_uv[2][DI3D_CLIP_POINTS * 2];
Polygon3D g_result3D;
int32_t g_discards;
// Scratch space shared by cutRing and cut3D and overwritten by each cut. Like the other buffers
// here it allows one clip at a time.
int64_t g_values[DI3D_CLIP_POINTS]; // of the points against the plane being cut

FW_RESET([] { g_discards = 0; }, FWRESET_GUIDANCE);

const Camera3D &cam() { return *di3Dengi_getCamera(); }

// x and y are relative to the camera and the ground height is already inside groundOffsets. The
// result is the distance to the plane times 1024, positive on the inner side.
int64_t groundValue(int plane, int64_t x, int64_t y)
{
    const Camera3D &c = cam();
    return c.groundPlanes[plane][0] * x + c.groundPlanes[plane][1] * y + c.groundOffsets[plane];
}

// For raised points: z is relative to the camera too, so the ground is at z = -cameraZ and not at
// 0.
int64_t spaceValue(int plane, int64_t x, int64_t y, int64_t z)
{
    const int32_t *p = cam().groundPlanes[plane];
    return p[0] * x + p[1] * y + p[2] * z + p[3];
}

// Sign is all that is read; 128-bit keeps the sum exact for any world point.
__int128 worldValue(int plane, int64_t x, int64_t y, int64_t z)
{
    // Absolute world coordinates with 28 fraction bits; no camera position has to be subtracted
    // first.
    const int64_t *p = cam().worldPlanes64[plane];
    return __int128(p[0]) * x + __int128(p[1]) * y + __int128(p[2]) * z + p[3];
}

int64_t worldValue64(int plane, int64_t x, int64_t y)
{
    // Keeps 14 of the 28 fraction bits so that the value normally fits 64 bits, and saturates
    // beyond. di3Dengi_clipSegment64 needs the size of the value for its ratio, not just the sign.
    __int128 v = worldValue(plane, x, y, 0) >> 14;
    return v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : int64_t(v);
}

int32_t towards(int32_t from, int32_t to, int64_t t)
{
    // t has 14 fraction bits, so 16384 is the whole way and 8192 rounds. From 100 to 200 with t =
    // 4096 the step is 417792 >> 14 = 25, giving 125.
    return static_cast<int32_t>(from + (((int64_t(to) - from) * t + 8192) >> 14));
}

bool inRect(const Rect &r, int64_t x, int64_t y) { return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top; }

// One plane's cut of a ground ring; -1 when the limit is reached. A ring wholly on the inner
// side, with room for it, comes out as it went in: *kept is set and nothing is written. Each
// point's value is worked out once, not once for each of its two edges.
int cutRing(const WorldPoint *in, int n, WorldPoint *out, int room, int plane, bool *kept)
{
    // The room test matches the limit in the loop below, so a ring is passed through here just
    // when writing it out would have fitted too.
    bool allIn = n > 2 && n < room;
    for (int i = 0; i < n; i++) {
        g_values[i] = groundValue(plane, in[i].x, in[i].y);
        allIn = allIn && g_values[i] > 0;
    }
    *kept = allIn;
    if (allIn) return n;
    int w = 0;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const WorldPoint &p = in[i], &q = in[j];
        const int64_t o = g_values[i], u = g_values[j];
        if (o > 0) {
            if (w >= room - 1) return -1;
            out[w++] = p;
            if (u < 0) {
                if (w >= room) return -1;
                // Share of the way from the inner point to the plane. Values 300 and -100 give t =
                // (300 << 14) / 400 = 12288, three quarters; between x = 0 and x = 40 the cut is
                // at 30.
                int64_t t = (o << 14) / (o - u);
                out[w++] = {towards(p.x, q.x, t), towards(p.y, q.y, t)};
            }
        } else if (u > 0) {
            if (w >= room) return -1;
            // An edge coming in is also measured from its inner end. Two polygons that share an
            // edge but run along it in opposite directions thus get the same cut point, and no gap
            // opens between them.
            int64_t t = (u << 14) / (u - o);
            out[w++] = {towards(q.x, p.x, t), towards(q.y, p.y, t)};
        }
    }
    return w;
}

// A ring cut by every listed plane, alternating between two buffers; the result's buffer, or
// NULL with *count -1 on overflow and 0 when two points or fewer are left.
WorldPoint *cutRingAll(const WorldPoint *src, int *count, WorldPoint *a, WorldPoint *b, int room,
                       const ClipPlaneList *list)
{
    const WorldPoint *cur = src;
    WorldPoint *out = a;
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        bool kept = false;
        *count = cutRing(cur, *count, out, room, list->planes[i], &kept);
        // The ring did not change and nothing was written, so cur and out stay as they are and the
        // next plane reads the same points.
        if (kept) continue;
        // A count of -1 is handed on, so the caller can tell a full buffer from a ring that is
        // simply out of view.
        if (*count <= 2) {
            if (*count >= 0) *count = 0;
            return nullptr;
        }
        cur = out;
        out = out == a ? b : a;
    }
    // No plane changed the ring. It is still copied, because the caller goes on to write holes
    // behind the result and must not do that in the source.
    if (cur == src) {
        std::memcpy(a, src, sizeof(WorldPoint) * *count);
        return a;
    }
    return const_cast<WorldPoint *>(cur);
}

void discard2D(int count)
{
    g_discards++;
    ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "warning: discard clipped 2d poly m=%d", count);
}

} // namespace

int32_t di3Dengi_groundPlaneValueRel(int plane, int32_t x, int32_t y)
{
    int64_t v = groundValue(plane, x, y);
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

int32_t di3Dengi_planeValueRel(int plane, int32_t x, int32_t y, int32_t z)
{
    int64_t v = spaceValue(plane, x, y, z);
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// World coordinates. A point exactly on a plane counts as visible, here and in the other tests,
// since only negative values reject.
int di3Dengi_isPointVisible(WorldPoint p, const ClipPlaneList *list)
{
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++)
        if (worldValue(list->planes[i], p.x, p.y, 0) < 0) return 0;
    return 1;
}

int di3Dengi_isPointVisibleRel(WorldPoint p, const ClipPlaneList *list)
{
    // The bounding rectangle rejects most distant points cheaply; the planes then decide on the
    // slanted sides of the footprint.
    if (!inRect(cam().footprintBoundsRel, p.x, p.y)) return 0;
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++)
        if (groundValue(list->planes[i], p.x, p.y) < 0) return 0;
    return 1;
}

int di3Dengi_isPointNearViewRel(WorldPoint p, const ClipPlaneList *list, int32_t margin)
{
    Rect r = cam().footprintBoundsRel;
    if (!inRect({r.left - margin, r.bottom - margin, r.right + margin, r.top + margin}, p.x, p.y)) return 0;
    // Values are 1024 per unit of distance, so this allows twice the margin: with margin 10 the
    // limit is -20480, which is 20 units outside the plane.
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++)
        if (groundValue(list->planes[i], p.x, p.y) < -2048 * int64_t(margin)) return 0;
    return 1;
}

int di3Dengi_isPointNearView(WorldPoint p, const ClipPlaneList *list, int32_t margin)
{
    return di3Dengi_isPointNearViewRel({p.x - cam().cameraX, p.y - cam().cameraY}, list, margin);
}

// Rejects when both ends are outside the same plane. A segment that passes a corner of the view
// with its ends outside different planes still returns 1, so a 1 means "may be visible".
int di3Dengi_isSegmentVisibleRel(WorldPoint a, WorldPoint b, const ClipPlaneList *list)
{
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        int pl = list->planes[i];
        if (groundValue(pl, a.x, a.y) < 0 && groundValue(pl, b.x, b.y) < 0) return 0;
    }
    return 1;
}

int di3Dengi_isSegmentVisible(WorldPoint a, WorldPoint b, const ClipPlaneList *list)
{
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        int pl = list->planes[i];
        if (worldValue(pl, a.x, a.y, 0) < 0 && worldValue(pl, b.x, b.y, 0) < 0) return 0;
    }
    return 1;
}

int di3Dengi_isRectVisiblePlanes(const Rect *r, const ClipPlaneList *list)
{
    // Footprint bounds first, then the planes: the rectangle is rejected when all four corners are
    // outside one plane. As with segments, a 1 near a corner of the view can still be a miss.
    if (!gerect_overlaps(r, &cam().footprintBounds)) return 0;
    const int64_t xs[4] = {r->left, r->right, r->right, r->left}, ys[4] = {r->bottom, r->bottom, r->top, r->top};
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        int out = 0;
        for (int k = 0; k < 4; k++) out += worldValue(list->planes[i], xs[k], ys[k], 0) < 0;
        if (out == 4) return 0;
    }
    return 1;
}

int di3Dengi_isRectVisible(const Rect *r) { return di3Dengi_isRectVisiblePlanes(r, &cam().footprintPlanes); }

// The same test for a rectangle relative to the camera, with the 10-bit planes and 64-bit sums
// instead of 128-bit ones.
int di3Dengi_isRectVisibleRel(const Rect *r)
{
    if (!gerect_overlaps(r, &cam().footprintBoundsRel)) return 0;
    const int64_t xs[4] = {r->left, r->right, r->right, r->left}, ys[4] = {r->bottom, r->bottom, r->top, r->top};
    const ClipPlaneList &list = cam().footprintPlanes;
    for (int i = 0; i < 8 && list.planes[i] != DI3D_END; i++) {
        int out = 0;
        for (int k = 0; k < 4; k++) out += groundValue(list.planes[i], xs[k], ys[k]) < 0;
        if (out == 4) return 0;
    }
    return 1;
}

int di3Dengi_isBoxVisible(const int32_t box[6])
{
    // The first six view planes; the seventh, the nearer far plane, is left out so that boxes are
    // tested to the full far distance.
    static const ClipPlaneList kSix = {{0, 1, 2, 3, 4, 5, DI3D_END}};
    return di3Dengi_isBoxVisiblePlanes(box, &kSix);
}

int di3Dengi_isBoxVisiblePlanes(const int32_t box[6], const ClipPlaneList *list)
{
    // The box is left, bottom, right, top, then the two heights. viewBounds includes the camera's
    // position, so a tall box between camera and footprint is not rejected here.
    Rect r = {box[0], box[1], box[2], box[3]};
    if (!gerect_overlaps(&r, &cam().viewBounds)) return 0;
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        int pl = list->planes[i], out = 0;
        // The bits of k choose the corner: k = 5 takes box[2], box[1] and box[5]. The box goes
        // when all eight are outside one plane.
        for (int k = 0; k < 8; k++)
            out += worldValue(pl, box[(k & 1) ? 2 : 0], box[(k & 2) ? 3 : 1], box[(k & 4) ? 5 : 4]) < 0;
        if (out == 8) return 0;
    }
    return 1;
}

ClipPlaneList *di3Dengi_getClipPlanesRel(const Rect *r, ClipPlaneList *out)
{
    const ClipPlaneList &list = cam().footprintPlanes;
    auto far = [](int32_t v) { return v < -kRelLimit || v > kRelLimit; };
    // Far from the camera no planes are sorted out: the whole footprint list is returned, which
    // costs time but leaves the clipped result right.
    if (far(r->left) || far(r->right) || far(r->bottom) || far(r->top)) {
        *out = list;
        return out;
    }
    const int64_t xs[4] = {r->left, r->right, r->right, r->left}, ys[4] = {r->bottom, r->bottom, r->top, r->top};
    int n = 0;
    for (int i = 0; i < 8 && list.planes[i] != DI3D_END; i++) {
        bool allIn = true;
        // Strictly positive, as in cutRing: a plane is left out only when it would have kept every
        // ring inside the rectangle unchanged.
        for (int k = 0; k < 4; k++) allIn = allIn && groundValue(list.planes[i], xs[k], ys[k]) > 0;
        if (!allIn) out->planes[n++] = list.planes[i];
    }
    // NULL means that no plane touches the rectangle. di3Dengi_clipPolygon2D and
    // di3Dengi_clipPolygon3D take a NULL list as "nothing to cut", so the result can go straight
    // to them.
    if (n == 0) return nullptr;
    out->planes[n] = DI3D_END;
    return out;
}

ClipPlaneList *di3Dengi_getClipPlanes(const Rect *r, ClipPlaneList *out)
{
    const Camera3D &c = cam();
    auto rel = [](int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    // A coordinate that saturates is far beyond kRelLimit, so such a rectangle gets the full plane
    // list.
    Rect q = {rel(int64_t(r->left) - c.cameraX), rel(int64_t(r->bottom) - c.cameraY),
              rel(int64_t(r->right) - c.cameraX), rel(int64_t(r->top) - c.cameraY)};
    return di3Dengi_getClipPlanesRel(&q, out);
}

int di3Dengi_clipSegmentPlanesRel(WorldPoint *a, WorldPoint *b, const ClipPlaneList *list)
{
    for (int i = 0; i < 8 && list->planes[i] != DI3D_END; i++) {
        int pl = list->planes[i];
        // 64-bit values and product: far ground of high cameras exceeds 2^25.
        int64_t n = groundValue(pl, a->x, a->y), m = groundValue(pl, b->x, b->y);
        // The ends are changed in place plane by plane, so on a 0 they may already have been moved
        // by an earlier plane.
        if (n < 0 && m < 0) return 0;
        if (n < 0) {
            // The fraction has 7 bits and runs from the inner end. With n = -100 and m = 300, t =
            // 38400 / 400 = 96; a at 0 and b at 40 move a to 40 + (-3776 >> 7) = 10.
            int64_t t = (m * 128) / (m - n);
            a->x = static_cast<int32_t>(b->x + ((t * (int64_t(a->x) - b->x) + 64) >> 7));
            a->y = static_cast<int32_t>(b->y + ((t * (int64_t(a->y) - b->y) + 64) >> 7));
        } else if (m < 0) {
            int64_t t = (n * 128) / (n - m);
            b->x = static_cast<int32_t>(a->x + ((t * (int64_t(b->x) - a->x) + 64) >> 7));
            b->y = static_cast<int32_t>(a->y + ((t * (int64_t(b->y) - a->y) + 64) >> 7));
        }
    }
    return 1;
}

int di3Dengi_clipSegmentRel(WorldPoint *a, WorldPoint *b)
{
    return di3Dengi_clipSegmentPlanesRel(a, b, &cam().footprintPlanes);
}

int di3Dengi_clipSegment(WorldPoint *a, WorldPoint *b, const ClipPlaneList *list)
{
    const Camera3D &c = cam();
    auto sat = [](int64_t v) {
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    // Works on copies relative to the camera, so the caller's points stay untouched when the
    // segment is out of view.
    WorldPoint p = {sat(int64_t(a->x) - c.cameraX), sat(int64_t(a->y) - c.cameraY)},
               q = {sat(int64_t(b->x) - c.cameraX), sat(int64_t(b->y) - c.cameraY)};
    if (!di3Dengi_clipSegmentPlanesRel(&p, &q, list)) return 0;
    *a = {sat(int64_t(p.x) + c.cameraX), sat(int64_t(p.y) + c.cameraY)};
    *b = {sat(int64_t(q.x) + c.cameraX), sat(int64_t(q.y) + c.cameraY)};
    return 1;
}

int di3Dengi_clipSegment64(WorldPoint *a, WorldPoint *b)
{
    const ClipPlaneList &list = cam().footprintPlanes;
    for (int i = 0; i < 8 && list.planes[i] != DI3D_END; i++) {
        int pl = list.planes[i];
        int64_t va = worldValue64(pl, a->x, a->y), vb = worldValue64(pl, b->x, b->y);
        if (va < 0 && vb < 0) return 0;
        if (va < 0 || vb < 0) {
            // Names the inner and the outer end, so one formula serves both directions; the outer
            // end is moved onto the plane.
            WorldPoint *in = va < 0 ? b : a, *out = va < 0 ? a : b;
            int64_t vi = va < 0 ? vb : va, vo = va < 0 ? va : vb;
            // The fraction has 14 bits, against 7 in di3Dengi_clipSegmentPlanesRel, so cuts on
            // long segments land closer to the plane. The shift may leave 64 bits, hence the wider
            // type.
            int64_t t = static_cast<int64_t>((__int128(vi) << 14) / (__int128(vi) - vo));
            *out = {towards(in->x, out->x, t), towards(in->y, out->y, t)};
        }
    }
    return 1;
}

DisplayPolygon *di3Dengi_clipPolygon2D(DisplayPolygon *poly, const ClipPlaneList *list)
{
    static const ClipPlaneList none = {{DI3D_END}};
    if (list == nullptr) list = &none;
    if (poly == nullptr || poly->points == nullptr || poly->count < 3) return nullptr;
    int holes = poly->holeCount > 0 && poly->holeStarts != nullptr ? poly->holeCount : 0;
    // holeStarts has one entry more than there are holes; the last one is the end of the last
    // hole.
    int holeFirst = holes ? poly->holeStarts[0] : 0, holeEnd = holes ? poly->holeStarts[holes] : 0;
    // The hole points count in the limit too: outer ring and holes share the one buffer.
    if (poly->count > DI3D_CLIP_POINTS || holeEnd - holeFirst > DI3D_CLIP_POINTS || holeEnd < holeFirst) {
        discard2D(poly->count + holeEnd - holeFirst);
        return nullptr;
    }
    if (holes) std::memcpy(g_holes, poly->points + holeFirst, sizeof(WorldPoint) * (holeEnd - holeFirst));
    int count = poly->count;
    WorldPoint *result = cutRingAll(poly->points, &count, g_points[0], g_points[1], DI3D_CLIP_POINTS, list);
    if (result == nullptr) {
        if (count < 0) discard2D(poly->count);
        return nullptr;
    }
    // The outer ring stays in its buffer and the other is free again, so holes are cut between
    // that one and g_scratch.
    WorldPoint *other = result == g_points[0] ? g_points[1] : g_points[0];
    int used = count, kept = 0;
    for (int h = 0; h < holes; h++) {
        // g_holes begins with the first hole, so the start is rebased; the length is the same in
        // both.
        int start = poly->holeStarts[h] - holeFirst, n = poly->holeStarts[h + 1] - poly->holeStarts[h];
        if (n < 3 || start < 0) continue;
        // Holes go behind the outer ring in the same buffer, so each may use what is left. If a
        // cut runs out of it the whole polygon is discarded, not drawn without the hole.
        int room = DI3D_CLIP_POINTS - used;
        WorldPoint *ring = cutRingAll(g_holes + start, &n, other, g_scratch, room, list);
        if (ring == nullptr) {
            if (n < 0) {
                discard2D(used + poly->holeStarts[h + 1] - poly->holeStarts[h]);
                return nullptr;
            }
            continue; // a hole cut down to two points is dropped
        }
        if (kept >= kMaxHoles) break;
        std::memcpy(result + used, ring, sizeof(WorldPoint) * n);
        g_starts[kept++] = static_cast<int16_t>(used);
        used += n;
    }
    g_starts[kept] = static_cast<int16_t>(used);
    // The other fields come over from the input. The result and its points are the clipper's own
    // and last until the next clip that uses these buffers, di3Dengi_clipPointArray included.
    g_result2D = *poly;
    g_result2D.points = result;
    g_result2D.count = static_cast<int16_t>(count);
    g_result2D.holeCount = static_cast<int16_t>(kept);
    g_result2D.holeStarts = g_starts;
    return &g_result2D;
}

int di3Dengi_clipPointArray(const WorldPoint *in, int count, WorldPoint *out, int max)
{
    if (count < 3 || count > DI3D_CLIP_POINTS) return 0;
    Rect box = {in[0].x, in[0].y, in[0].x, in[0].y};
    // The bounding box gives a quick way out before any point is cut.
    for (int i = 1; i < count; i++) gerect_extend(&box, in[i].x, in[i].y);
    if (!di3Dengi_isRectVisible(&box)) return 0;
    const Camera3D &c = cam();
    // cutRing works relative to the camera. The source goes into g_scratch because g_points takes
    // the results; the camera position is added back at the end.
    for (int i = 0; i < count; i++) g_scratch[i] = {in[i].x - c.cameraX, in[i].y - c.cameraY};
    int n = count;
    WorldPoint *r = cutRingAll(g_scratch, &n, g_points[0], g_points[1], DI3D_CLIP_POINTS, &c.footprintPlanes);
    if (r == nullptr) return 0;
    // A result that is too long is shortened from its end, so the closing edge then runs from the
    // last point kept.
    if (n > max) n = max;
    for (int i = 0; i < n; i++) out[i] = {r[i].x + c.cameraX, r[i].y + c.cameraY};
    return n;
}

namespace {

// As cutRing, for a polygon in space and its texture coordinates.
int cut3D(const Vertex3D *in, const int32_t *inUV, int n, Vertex3D *out, int32_t *outUV, int room, int plane,
          bool *kept)
{
    bool allIn = n > 2 && n < room;
    for (int i = 0; i < n; i++) {
        g_values[i] = spaceValue(plane, in[i].x, in[i].y, in[i].z);
        allIn = allIn && g_values[i] > 0;
    }
    *kept = allIn;
    if (allIn) return n;
    int w = 0;
    auto emit = [&](const Vertex3D &v, const int32_t *uv) {
        out[w] = v;
        if (inUV) {
            outUV[2 * w] = uv[0];
            outUV[2 * w + 1] = uv[1];
        }
        w++;
    };
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const Vertex3D &p = in[i], &q = in[j];
        const int64_t o = g_values[i], u = g_values[j];
        // a is the inner vertex and b the outer one. The texture coordinates move by the same t as
        // the position, which keeps the texture in place on the part that remains.
        auto cross = [&](const Vertex3D &a, const Vertex3D &b, int ia, int ib, int64_t t) {
            int32_t uv[2] = {0, 0};
            if (inUV) {
                uv[0] = towards(inUV[2 * ia], inUV[2 * ib], t);
                uv[1] = towards(inUV[2 * ia + 1], inUV[2 * ib + 1], t);
            }
            emit({towards(a.x, b.x, t), towards(a.y, b.y, t), towards(a.z, b.z, t)}, uv);
        };
        if (o > 0) {
            if (w >= room - 1) return -1;
            emit(p, inUV ? inUV + 2 * i : nullptr);
            if (u < 0) {
                if (w >= room) return -1;
                cross(p, q, i, j, (o << 14) / (o - u));
            }
        } else if (u > 0) {
            if (w >= room) return -1;
            cross(q, p, j, i, (u << 14) / (u - o));
        }
    }
    return w;
}

} // namespace

Polygon3D *di3Dengi_clipPolygon3D(Polygon3D *poly, const ClipPlaneList *list)
{
    if (poly == nullptr || poly->vertices == nullptr || poly->count <= 2) return nullptr;
    // The texture coordinates are cut along for this kind alone; for others the result's uv is
    // NULL.
    bool textured = poly->kind == 2 && poly->uv != nullptr;
    if (poly->count > DI3D_CLIP_POINTS) {
        g_discards++;
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "warning: discard clipped 3d poly m=%d", poly->count);
        return nullptr;
    }
    const Vertex3D *cur = poly->vertices;
    const int32_t *curUV = textured ? poly->uv : nullptr;
    int n = poly->count, buf = 0;
    for (int i = 0; list != nullptr && i < 8 && list->planes[i] != DI3D_END; i++) {
        bool kept = false;
        n = cut3D(cur, curUV, n, g_verts[buf], textured ? g_uv[buf] : nullptr, DI3D_CLIP_POINTS, list->planes[i], &kept);
        // buf does not change either: the buffer it names was not written and is still free for
        // the next plane.
        if (kept) continue;
        if (n < 0) {
            g_discards++;
            ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "warning: discard clipped 3d poly m=%d", DI3D_CLIP_POINTS);
            return nullptr;
        }
        if (n <= 2) return nullptr;
        cur = g_verts[buf];
        curUV = textured ? g_uv[buf] : nullptr;
        // The next cut writes to the other buffer, since this one now holds its input.
        buf ^= 1;
    }
    // Copied even when nothing was cut, so that a caller can change the result, for example
    // project its vertices in place, without touching the source polygon.
    if (cur == poly->vertices) {
        std::memcpy(g_verts[0], cur, sizeof(Vertex3D) * n);
        if (textured) std::memcpy(g_uv[0], curUV, sizeof(int32_t) * 2 * n);
        cur = g_verts[0];
        curUV = textured ? g_uv[0] : nullptr;
    }
    g_result3D = *poly;
    g_result3D.vertices = const_cast<Vertex3D *>(cur);
    g_result3D.uv = const_cast<int32_t *>(curUV);
    g_result3D.count = static_cast<int16_t>(n);
    return &g_result3D;
}

int32_t di3Dengi_getClipDiscards() { return g_discards; }

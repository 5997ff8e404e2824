// The area layer: polygon and topography maps walked by level, their sectors culled by square,
// cell masks filled, records filtered and decoded for the 2D fill.
#include "engine/display/dipolymap.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicolour.h"
#include "engine/display/dilod.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoly.h"
#include "engine/general/enlog.h"
#include "engine/general/gebytes.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpfile.h"
#include "engine/mapdata/enpoly.h"
#include "engine/mapdata/ensvm.h"

namespace {

// In plan view, maps other than world maps are skipped above this scale; the 3D view has no such
// limit.
constexpr uint32_t kMaxAreaScale = 2400000;
constexpr uint32_t kMaxThreshold = 999999;
constexpr int kCellClass = 2;

// Shared by both record decoders: a shape's points refer to this array, so each shape must be
// filled before the next record is decoded.
AreaPoint g_points[DIPOLY_MAX_VERTICES];
PolyVertex g_decoded[ENPOLY_MAX_VERTICES];

bool isV9(MapHandle map) { return polyfile_getMapVersion(map) == FMT_POLY_VERSION_V9; }

uint32_t tableOf(int level) { return uint32_t(FMT_AC_SECTOR_TABLE + level); }
uint32_t strideOf(MapHandle map, int level)
{
    if (level == 0) return isV9(map) ? FMT_PS9_STRIDE : FMT_PS_SIZE;
    return isV9(map) ? FMT_PUS9_STRIDE : FMT_PUS_SIZE;
}

// Null when the position lies outside the level's sector count or its record would end beyond the
// table chunk. The product is taken in 64 bits so that a large position cannot wrap past the size
// test.
uint8_t *sectorAt(MapHandle map, int level, int position)
{
    uint32_t table = tableOf(level), stride = strideOf(map, level);
    if (position < 0 || uint32_t(position) >= enpoly_getChunkCount(map, level) ||
        uint64_t(position + 1) * stride > map[table].size)
        return nullptr;
    return svm_getSector(map[table].address + uint32_t(position) * stride,
                         level == 0 ? SECTOR_POLY : SECTOR_POLY_UPPER);
}

// The cap of 24 bounds every later shift. A 16-bit side shifted by 24 needs 40 bits, which is why
// sideOf returns 64.
int shiftOf(const uint8_t *s) { return s[FMT_PS_SHIFT] > 24 ? 24 : s[FMT_PS_SHIFT]; }
int64_t sideOf(const uint8_t *s) { return int64_t(gebytes_readU16(s + FMT_PS_SIDE)) << shiftOf(s); }
WorldPoint centreOf(const uint8_t *s)
{
    return {static_cast<int32_t>(gebytes_readU32(s + FMT_PS_X)), static_cast<int32_t>(gebytes_readU32(s + FMT_PS_Y))};
}

// The sector's extent about its centre, clamped because a large side can pass the 32-bit range. A
// side of 1000 with shift 4 is 16000 units, so the square reaches 8000 each way.
Rect squareOf(const uint8_t *s)
{
    WorldPoint c = centreOf(s);
    int64_t half = sideOf(s) >> 1;
    return {dipoly_clampWorld(c.x - half), dipoly_clampWorld(c.y - half), dipoly_clampWorld(c.x + half),
            dipoly_clampWorld(c.y + half)};
}

// When this holds for a sector's square, its records are filled without their own box tests.
bool allCornersVisible(const Viewport *frame, const Rect &r)
{
    return diviewport_isPointVisible(frame, {r.left, r.bottom}) &&
           diviewport_isPointVisible(frame, {r.right, r.bottom}) && diviewport_isPointVisible(frame, {r.left, r.top}) &&
           diviewport_isPointVisible(frame, {r.right, r.top});
}

// What the records of one sector share: dipolysector_draw fills it once, and the filter and both
// decoders read it.
struct SectorWalk {
    Viewport *frame;
    WorldPoint centre;
    int shift;
    uint32_t threshold;
    bool inside, v9;
    int pass;
};

// The two corners take separate shifts because a simple record can flag either one as stored 16
// times coarser. With sector shift 2, a flagged low offset of -100 lies at -6400 from the centre,
// and an unflagged high offset of 50 at 200.
Rect worldBox(const SectorWalk &w, AreaPoint lo, AreaPoint hi, int loShift, int hiShift)
{
    return {dipoly_clampWorld(w.centre.x + (int64_t(lo.x) << loShift)),
            dipoly_clampWorld(w.centre.y + (int64_t(lo.y) << loShift)),
            dipoly_clampWorld(w.centre.x + (int64_t(hi.x) << hiShift)),
            dipoly_clampWorld(w.centre.y + (int64_t(hi.y) << hiShift))};
}

// Fields not set here start at zero: no holes, not convex, no box test. The callers turn on what
// applies.
AreaShape shapeOf(const SectorWalk &w, int polyClass)
{
    AreaShape s{};
    s.points = g_points;
    s.polyClass = polyClass;
    s.centreX = w.centre.x;
    s.centreY = w.centre.y;
    s.shift = w.shift;
    return s;
}

// Draws a record whose n shell vertices are followed by m hole vertices, each an x,y pair of
// 12-bit values in three bytes. Repeated shell vertices are dropped, hole vertices are kept as
// stored. Returns 1 when something was drawn.
int drawHoled(const SectorWalk &w, const PolyShapeCursor &c)
{
    int32_t n = 0, m = 0;
    enpoly_getRingCounts(&c, &n, &m);
    if (n < 3 || n + 1 > DIPOLY_MAX_VERTICES) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "invalid shell vert # %d %d\n", n, m);
        return 0;
    }
    // A hole ring repeats its first vertex, so even a triangle takes four; one to three vertices
    // cannot form a ring. Bad holes are dropped and the shell is still drawn.
    if ((m >= 1 && m <= 3) || n + m + 1 > DIPOLY_MAX_VERTICES) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "invalid donut vert # %d %d\n", n, m);
        m = 0;
    }
    AreaShape s = shapeOf(w, enpoly_class(&c));
    s.holed = 1;
    int count = 0;
    AreaPoint lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
    for (int i = 0; i < n + m; i++) {
        AreaPoint p;
        gebytes_readS12Pair(&p.x, &p.y, c.data + 3 * i);
        // The box grows from the shell alone, since holes lie within it.
        if (i < n) {
            if (count > 0 && p.x == g_points[count - 1].x && p.y == g_points[count - 1].y) continue;
            lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y};
            hi = {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y};
            s.shellCount++;
        }
        g_points[count++] = p;
    }
    // Counts hole vertices, not rings. They follow the thinned shell directly: 10 shell vertices
    // with 2 repeats and 5 hole vertices give a shell at 0..7 and holes at 8..12.
    s.holeCount = count - s.shellCount;
    // Building footprints of holed maps stand up in 3D; the shell header is theirs.
    if (w.frame->is3D && s.polyClass == 3 && dibuilding_getRenderMode() != DIBUILDING_OFF) {
        dibuilding_drawShell(g_points, s.shellCount, m, w.centre.x, w.centre.y, w.shift);
        return 1;
    }
    s.boxTest = !w.inside;
    s.box = worldBox(w, lo, hi, w.shift, w.shift);
    return dipoly_fill(&s, w.frame);
}

// Draws a record without holes. Its box comes from the first six data bytes if the header says so,
// otherwise it is gathered while the vertices are decoded. A failed decode draws nothing.
int drawSimple(const SectorWalk &w, const PolyShapeCursor &c)
{
    uint32_t head = enpoly_head(&c);
    AreaShape s = shapeOf(w, enpoly_class(&c));
    PolyVertex lo{}, hi{};
    const uint8_t *after;
    if (head & ENPOLY_HAS_BOX) {
        gebytes_readS12Pair(&lo.x, &lo.y, c.data);
        gebytes_readS12Pair(&hi.x, &hi.y, c.data + 3);
        after = enpoly_decodeVertices(g_decoded, &c);
    } else {
        after = enpoly_decodeVerticesWithBounds(&lo, &hi, g_decoded, &c);
    }
    if (after == nullptr) return 0;
    int n = enpoly_vertexCount(&c) > 0 ? enpoly_vertexCount(&c) : 1;
    for (int i = 0; i < n; i++) g_points[i] = {g_decoded[i].x, g_decoded[i].y};
    s.shellCount = n;
    s.convex = (head & ENPOLY_CONVEX) != 0;
    s.boxTest = !w.inside && !(head & ENPOLY_NO_BOX_TEST);
    // The shift of 4 more bits must match the header's flag for each corner, or the box would be
    // 16 times too small or too large and the visibility test would judge the wrong area.
    s.box = worldBox(w, {lo.x, lo.y}, {hi.x, hi.y}, w.shift + ((head & ENPOLY_MIN_SCALED) ? 4 : 0),
                     w.shift + ((head & ENPOLY_MAX_SCALED) ? 4 : 0));
    return dipoly_fill(&s, w.frame);
}

// Pass 1 is the land of class 14 alone; height classes skip the level test.
bool passes(const SectorWalk &w, const PolyShapeCursor &c)
{
    int polyClass = enpoly_class(&c);
    // Pass 1 rejects all but class 14, and the other passes reject class 14, so land is not drawn
    // twice.
    if ((polyClass == DIPOLY_LAND_CLASS) != (w.pass == 1)) return false;
    if (!dipoly_isClassVisible(dipoly_visibilityIndex(polyClass))) return false;
    if (polyClass >= DIPOLY_HEIGHT_CLASS) return true;
    // Building footprints belong to the 3D view (drawn flat there from maps without holes).
    if (polyClass == 3 && !w.frame->is3D) return false;
    // Simple-polygon maps keep the level in the low byte of the header word, the others use the
    // whole word. The comparison is strict: at threshold 40 a level of 40 is left out and 41 is
    // drawn. From 255 up, no byte-sized level passes.
    uint32_t level = w.v9 ? enpoly_head(&c) : (enpoly_head(&c) & 0xFF);
    return level > w.threshold;
}

// Steps through the records packed between data and end, filters each and returns how many were
// drawn. Map version 9 selects the decoder with holes.
int drawRecords(const SectorWalk &w, const uint8_t *data, const uint8_t *end, unsigned index)
{
    PolyShapeCursor c;
    int drawn = 0;
    bool more = data < end && enpoly_startShapes(&c, data, end, !w.v9);
    const uint8_t *next = data;
    while (more) {
        if (passes(w, c)) drawn += w.v9 ? drawHoled(w, c) : drawSimple(w, c);
        // The end of this record must be taken before the cursor moves on. After the loop it marks
        // where the last readable record stopped, which the leftover check needs.
        next = c.data - ENPOLY_HEADER + enpoly_recordLength(&c);
        more = enpoly_decodeShape(&c, end, !w.v9);
    }
    // Fewer bytes than a header are padding; more is a record that does not fit.
    if (end - next >= ENPOLY_HEADER)
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "polygon sector %u: record crosses its data at %u\n", index,
                          static_cast<unsigned>(next - data));
    return drawn;
}

void drawCellMask(const uint8_t *upper, Viewport *frame)
{
    // The class switch hides the cells of the plan view; the 3D ground keeps its water.
    if (!frame->is3D && !dipoly_isClassVisible(kCellClass)) return;
    Rect square = squareOf(upper);
    // The square is split into 8 by 8 cells, one byte per row from the bottom and bit 0 at the
    // left. With a side of 8000, bits 5 in row 0 fill columns 0 and 2, the latter from left+2000
    // to left+3000.
    int64_t cell = sideOf(upper) >> 3;
    static AreaPoint corners[4];
    for (int row = 0; row < 8; row++) {
        uint8_t bits = upper[FMT_PUS_CELLS + row];
        for (int col = 0; bits != 0 && col < 8; col++) {
            if (!(bits & (1u << col))) continue;
            Rect r{dipoly_clampWorld(square.left + cell * col), dipoly_clampWorld(square.bottom + cell * row),
                   dipoly_clampWorld(square.left + cell * (col + 1)),
                   dipoly_clampWorld(square.bottom + cell * (row + 1))};
            if (!diviewport_isRectVisible(frame, &r)) continue;
            // Offsets from the cell's lower-left corner, in plain world units because the shape's
            // shift stays 0. The cell has just passed the view test, so boxTest stays 0 too.
            corners[0] = {0, 0};
            corners[1] = {0, r.top - r.bottom};
            corners[2] = {r.right - r.left, r.top - r.bottom};
            corners[3] = {r.right - r.left, 0};
            AreaShape s{};
            s.points = corners;
            s.shellCount = 4;
            s.polyClass = kCellClass;
            s.centreX = r.left;
            s.centreY = r.bottom;
            s.convex = 1;
            dipoly_fill(&s, frame);
        }
    }
}

// Records below the threshold of the view's scale are left out, in 3D as in 2D.
uint32_t detailThreshold(const Viewport *frame)
{
    return dipolymap_getLevelThreshold(frame->scale, dilod_getLevel(dilod_get()));
}

// 3D: the sectors of a range in view, nearest the camera first, so that when the polygon store
// fills, what it drops lies far away rather than in front of the car. Index order in 2D, and
// for a range longer than the table (then the store's order is the map's).
struct NearSector {
    int32_t distance;
    int32_t index;
};
// One row per level: an upper sector's walk goes down to the next level while its own order is
// still being read, so a shared row would be overwritten.
NearSector g_order[4][DIPOLYMAP_ORDERED_SECTORS];

// Fills out with the visible sectors by distance and returns their number, or -1 when index order
// applies. Sectors out of view or not obtainable are left out here.
int orderOf(MapHandle map, int level, const Viewport *frame, int first, int end, NearSector *out)
{
    if (!frame->is3D || end - first > DIPOLYMAP_ORDERED_SECTORS) return -1;
    const Camera3D &c = *di3Dengi_getCamera();
    int n = 0;
    for (int i = first; i < end; i++) {
        const uint8_t *s = sectorAt(map, level, i);
        if (s == nullptr) continue;
        Rect sq = squareOf(s);
        if (!diviewport_isRectVisible(frame, &sq)) continue;
        Rect rel = {dipoly_clampWorld(int64_t(sq.left) - c.cameraX), dipoly_clampWorld(int64_t(sq.bottom) - c.cameraY),
                    dipoly_clampWorld(int64_t(sq.right) - c.cameraX), dipoly_clampWorld(int64_t(sq.top) - c.cameraY)};
        NearSector e = {di3Dengi_getRectDistance(&rel), i};
        int k = n++;
        // Insertion sort; equal distances keep index order because only greater ones move.
        // Distances 50, 20, 50 end as 20, then the first 50, then the second.
        for (; k > 0 && out[k - 1].distance > e.distance; k--) out[k] = out[k - 1];
        out[k] = e;
    }
    return n;
}

// Calls draw(i) for the sectors of [first, end) of a level, in the order above.
template <typename F> void forEachInOrder(MapHandle map, int level, const Viewport *frame, int first, int end, F draw)
{
    // The draw callback returns false to end the whole walk, true to go on to the next sector.
    NearSector *order = g_order[level & 3];
    int n = orderOf(map, level, frame, first, end, order);
    if (n < 0) {
        for (int i = first; i < end; i++)
            if (!draw(i)) return;
        return;
    }
    for (int k = 0; k < n; k++)
        if (!draw(order[k].index)) return;
}

void drawSectors(MapHandle map, Viewport *frame, int pass, int first, int end)
{
    int count = int(enpoly_getChunkCount(map, 0));
    // The range can come from a parent sector's stored indices, so it is held to the sectors that
    // exist at level 0.
    if (end > count) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "Tried to access sector %d; Maximum is %d\n", end, count);
        end = count;
    }
    forEachInOrder(map, 0, frame, first < 0 ? 0 : first, end, [&](int i) {
        if (uint8_t *s = sectorAt(map, 0, i)) dipolysector_draw(s, map, frame, pass, false);
        return true;
    });
}

// The sector range a walk takes: narrowed by the view for simple-polygon maps.
bool rangeOf(MapHandle map, int level, const Viewport *frame, int *first, int *end)
{
    // Version 9 maps keep the full range and rely on the test of each sector's square. For the
    // rest the two ranges are intersected: 10..50 with a visible 20..70 leaves 20..50; false means
    // nothing remains.
    if (isV9(map)) return *first < *end;
    int lo, hi;
    if (!dipolymap_findVisibleSectors(map, level, diviewport_getVisibleRect(frame), &lo, &hi)) return false;
    if (lo > *first) *first = lo;
    if (hi < *end) *end = hi;
    return *first < *end;
}

// Walks down from a coarse level. Sectors at the target level draw their own records; above it,
// each visible sector draws its cell mask and passes on its child range, through this function
// again or drawSectors at the bottom.
void drawUpperSectors(MapHandle map, Viewport *frame, int level, int first, int end, int target, int pass)
{
    int count = int(enpoly_getChunkCount(map, level));
    if (end > count) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "Tried to access Polygon Level %d; Upper sector %d; Maximum is %d\n",
                          level, end, count);
        end = count;
    }
    forEachInOrder(map, level, frame, first < 0 ? 0 : first, end, [&](int i) {
        uint8_t *upper = sectorAt(map, level, i);
        if (upper == nullptr) return false;
        Rect square = squareOf(upper);
        if (!diviewport_isRectVisible(frame, &square)) return true;
        if (level == target) {
            dipolysector_draw(upper, map, frame, pass, true);
            return true;
        }
        // Held until the callback returns, so it covers the reads of the mask and child range as
        // well as the walk below.
        SvmSectorLock lock(upper);
        // Pass 1 is land alone, so the cells wait for another pass.
        if (pass != 1) drawCellMask(upper, frame);
        int from = gebytes_readU16(upper + FMT_PUS_FIRST), to = gebytes_readU16(upper + FMT_PUS_END);
        if (!rangeOf(map, level - 1, frame, &from, &to)) return true;
        if (level == 1) drawSectors(map, frame, pass, from, to);
        else drawUpperSectors(map, frame, level - 1, from, to, target, pass);
        return true;
    });
}

// Level -1 of the 3D view: coarser levels for maps whose nearest point is farther away.
int levelByDepth(const Rect *bounds)
{
    int32_t e, f;
    // Takes the first level whose limit exceeds the ratio e/f, multiplied out in 64 bits instead
    // of divided. With f 100 and a threshold of 256 the limit is 200, so an e of 150 selects that
    // level; past all three limits it is 3.
    di3Dengi_getRectDepthFactor(bounds, &e, &f);
    const LevelOfDetail *lod = dilod_get();
    for (int k = 0; k < 3; k++)
        if (e < (int64_t(f) * dilod_threshold(lod, 23 + k)) / 128) return k;
    return 3;
}

} // namespace

// The lowest level a record must exceed, growing with the square of the scale and shrinking as
// detail rises. At scale 51200 the first step gives 51200 * 100 / 64 = 80000, which the
// exponential factor then reduces. From 256000 on the divisor is 128. The result is capped at
// 999999.
uint32_t dipolymap_getLevelThreshold(uint32_t scale, int detail)
{
    uint64_t s = scale;
    uint64_t q = (s * (s >> 9)) >> (s < 256000 ? 6 : 7);
    uint64_t t = (q * uint64_t(imath_exp(-5 * detail) >> 3)) >> 3;
    return t > kMaxThreshold ? kMaxThreshold : static_cast<uint32_t>(t);
}

// Reads the map's rectangle from chunk 0 and returns 0 for a null map or a short chunk.
// dipolymap_drawMap reads its flags from the same chunk without another check, so this has to
// succeed first.
int dipolymap_getBounds(MapHandle map, Rect *out)
{
    const uint8_t *gi = map != nullptr ? mapfile_chunkData(map, 0) : nullptr;
    if (gi == nullptr || map[0].size < FMT_AGI_SIZE) return 0;
    *out = {
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1)),
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2))};
    return 1;
}

int dipolymap_isTopoMap(MapHandle map)
{
    MapHandle *maps = englobal_getPolyMaps();
    // Topography maps take the first places in the list of polygon maps, so the search stops at
    // their count.
    for (int i = 0; i < englobal_getTopoMapCount(); i++)
        if (maps[i] == map) return 1;
    return 0;
}

// Binary search over sectors sorted by centre, y first and then x; returns the half-open range
// first..end. The range still contains sectors beside the view: for a view of 0..100 and margin
// 50, a centre at y 60, x 9000 falls inside it. Callers therefore test each square as well. An
// empty level returns 0 and leaves both outputs unset.
int dipolymap_findVisibleSectors(MapHandle map, int level, const Rect *rect, int *first, int *end)
{
    int count = int(enpoly_getChunkCount(map, level));
    if (count == 0) return 0;
    // Sectors are keyed by their centres: widen by a sector's half side so that a square
    // reaching into the view from below or left is kept.
    int64_t margin = 0;
    if (const uint8_t *s = sectorAt(map, level, 0)) margin = sideOf(s) >> 1;
    auto before = [&](int i, int64_t y, int64_t x) {
        const uint8_t *s = sectorAt(map, level, i);
        if (s == nullptr) return false;
        WorldPoint c = centreOf(s);
        return c.y < y || (c.y == y && c.x < x);
    };
    // First sector not before the lower-left corner; first one past the upper-right corner.
    auto bound = [&](int64_t y, int64_t x, bool upper) {
        int lo = 0, hi = count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            // Adding 1 to x lets a centre exactly on the upper corner count as before it, so the
            // end lies just past that sector.
            if (before(mid, y, upper ? x + 1 : x)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    *first = bound(int64_t(rect->bottom) - margin, int64_t(rect->left) - margin, false);
    *end = bound(int64_t(rect->top) + margin, int64_t(rect->right) + margin, true);
    return *first < *end;
}

// Draws the records of one sector and returns how many were drawn. The view test comes first, so a
// sector out of view is not locked.
int dipolysector_draw(uint8_t *sector, MapHandle map, Viewport *frame, int pass, bool upper)
{
    Rect square = squareOf(sector);
    if (!diviewport_isRectVisible(frame, &square)) return 0;
    SectorWalk w{
        frame, centreOf(sector), shiftOf(sector), detailThreshold(frame), allCornersVisible(frame, square), isV9(map),
        pass};
    // Upper and ordinary sectors have separate lock calls, and the unlock below must match. A
    // missing data chunk does not return early, so the lock is released on that path too.
    if ((upper ? polyfile_lockUpperSector(sector) : polyfile_lockSector(sector)) == 0) return 0;
    uint32_t chunk = FMT_AC_SECTOR_DATA + gebytes_readU16(sector + FMT_PS_INDEX);
    const uint8_t *data = chunk < mapfile_getChunkCount(map) ? mapfile_chunkData(map, chunk) : nullptr;
    int drawn = 0;
    if (data != nullptr) drawn = drawRecords(w, data, data + map[chunk].size, gebytes_readU16(sector + FMT_PS_INDEX));
    if (upper) polyfile_unlockUpperSector(sector);
    else polyfile_unlockSector(sector);
    return drawn;
}

// Decides whether the map takes part in this pass, picks the target level and starts the walk at
// the coarsest level present. Returns 1 once the map is accepted, even if no sector is in view.
int dipolymap_drawMap(MapHandle map, Viewport *frame, int level, int pass)
{
    Rect bounds;
    if (!dipolymap_getBounds(map, &bounds) || !diviewport_isRectVisible(frame, &bounds)) return 0;
    // Pass 0 takes world maps and nothing else; every other pass skips them.
    if ((pass == 0) != (polyfile_isWorldMap(map) != 0)) return 0;
    if (!frame->is3D && pass != 0 && frame->scale > kMaxAreaScale) return 0;
    // A map without the own-land flag has its whole rectangle filled in pass 1, and its sectors
    // are not walked for it.
    if (pass == 1 && !(gebytes_readU16(mapfile_chunkData(map, 0) + FMT_AGI_FLAGS) & FMT_PGI_FLAG_OWN_LAND)) {
        dipoly_fillLand(&bounds, frame);
        return 1;
    }
    int top = 3;
    while (top >= 0 && enpoly_getChunkCount(map, top) == 0) top--;
    if (top < 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "corrupt polygon file\n");
        return 0;
    }
    int first = 0, end = int(enpoly_getChunkCount(map, top));
    // With no upper levels the whole range is walked; dipolysector_draw culls each sector by its
    // square.
    if (top == 0) {
        drawSectors(map, frame, pass, first, end);
        return 1;
    }
    if (level < 0 && frame->is3D) level = levelByDepth(&bounds);
    // A level still negative here means the finest, and one above the top is lowered to it: with
    // top 2, level 3 becomes 2 and -1 becomes 0.
    int target = level < 0 ? 0 : level < top ? level : top;
    if (!rangeOf(map, top, frame, &first, &end)) return 1;
    drawUpperSectors(map, frame, top, first, end, target, pass);
    return 1;
}

void dipolymap_install(DiNeighbours *table)
{
    table->initPolyClassVisibility = dipoly_initClassVisibility;
    table->isPolyClassVisible = dipoly_isClassVisible;
    table->isTopoMap = dipolymap_isTopoMap;
    table->isWorldMap = polyfile_isWorldMap;
    table->getAreaMapBounds = dipolymap_getBounds;
    // The table's detail argument is the level to draw, with a negative value leaving the choice
    // to dipolymap_drawMap. The result is dropped.
    table->drawAreaMap = [](MapHandle map, Viewport *frame, int detail, int pass) {
        dipolymap_drawMap(map, frame, detail, pass);
    };
}

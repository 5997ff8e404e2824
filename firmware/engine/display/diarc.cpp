// Line features: arc maps by level (super sectors down to arc sectors), arcs culled by their
// bounds and drawn as anti-aliased polylines in their kind's scheme colour.
#include "engine/display/diarc.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/dilod.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoly.h"
#include "engine/display/dipolymap.h"
#include "engine/display/distats.h"
#include "engine/general/enlog.h"
#include "engine/general/gebytes.h"
#include "engine/graphics/grsimple.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enarc.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"

namespace {

constexpr int kSectorHalf = 2000;
constexpr int kShiftAt = 14;
constexpr int kSideAt = 8;

ArcPoint g_points[ENARC_MAX_POINTS];
WorldPoint g_world[ENARC_MAX_POINTS];

// Capped at 24 so that a bad byte cannot shift a 64-bit value out of range; 2000 << 24 is about
// 33.5 billion, which int64_t holds and around() then clamps.
int shiftOf(const uint8_t *s) { return s[kShiftAt] > 24 ? 24 : s[kShiftAt]; }
WorldPoint centreOf(const uint8_t *s)
{
    // The record's second word fills the first coordinate and its first word the second, so the
    // stored order is swapped here.
    return {static_cast<int32_t>(gebytes_readU32(s + 4)), static_cast<int32_t>(gebytes_readU32(s))};
}

Rect around(WorldPoint c, int64_t half)
{
    return {dipoly_clampWorld(c.x - half), dipoly_clampWorld(c.y - half), dipoly_clampWorld(c.x + half),
            dipoly_clampWorld(c.y + half)};
}

// 3D: beyond the line-feature distance (threshold 33) for its depth factor.
bool tooFar(const Viewport *frame, const Rect &box)
{
    // The 2D view has no distance limit here. In 3D the threshold is scaled by f / 128: a factor
    // of 128 leaves it as it is, 256 doubles it. The product is 64-bit so it cannot overflow
    // before the shift.
    if (!frame->is3D) return false;
    int32_t d, f;
    di3Dengi_getRectDepthFactor(&box, &d, &f);
    return d > ((int64_t(f) * dilod_threshold(dilod_get(), 33)) >> 7);
}

// A sector's square: 2000 << shift on each side of its centre.
Rect sectorSquare(const uint8_t *s) { return around(centreOf(s), int64_t(kSectorHalf) << shiftOf(s)); }

uint8_t *sectorAt(MapHandle map, int level, int position)
{
    uint32_t table = uint32_t(FMT_AC_SECTOR_TABLE + level), stride = level == 0 ? FMT_AS_SIZE : FMT_AUS_SIZE;
    // The whole record must fit, not just its start: position 4 needs five strides of table bytes.
    // A null result tells drawRange that the index is bad.
    if (position < 0 || uint32_t(position) >= enarc_getChunkCount(map, level) ||
        uint64_t(position + 1) * stride > map[table].size)
        return nullptr;
    return svm_getSector(map[table].address + uint32_t(position) * stride, level == 0 ? SECTOR_ARC : SECTOR_ARC_UPPER);
}

// Walks the half-open range [first, end) of one level. Each upper sector names its own range of
// children one level down, and the recursion stops at level 0. As the level drops with every call,
// bad indices in the map cannot make it loop.
void drawRange(MapHandle map, Viewport *frame, int level, int first, int end)
{
    for (int i = first < 0 ? 0 : first; i < end; i++) {
        uint8_t *s = sectorAt(map, level, i);
        if (s == nullptr) {
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "arc level %d: sector %d beyond its table\n", level, i);
            // Gives up only this range; the caller's loop goes on with the parent's next sibling.
            return;
        }
        if (level == 0) {
            diarcsector_draw(s, map, frame);
            continue;
        }
        // Upper sectors store their full side. Halving loses the odd unit, and the 2 added more
        // than makes up for it: a side of 101 gives 50 + 2 = 52.
        int64_t half = (int64_t(gebytes_readU32(s + kSideAt)) >> 1) + 2;
        Rect box = around(centreOf(s), half);
        if (!diviewport_isRectVisible(frame, &box) || tooFar(frame, box)) continue;
        // Lives to the end of this loop pass, so it spans the whole walk below this sector.
        SvmSectorLock lock(s);
        drawRange(map, frame, level - 1, gebytes_readU16(s + FMT_AUS_FIRST), gebytes_readU16(s + FMT_AUS_END));
    }
}

} // namespace

// Arc maps carry the global info of the area maps.
int diarcmap_getBounds(MapHandle map, Rect *out) { return dipolymap_getBounds(map, out); }

void diarcmap_draw(MapHandle map, Viewport *frame)
{
    Rect bounds;
    if (!diarcmap_getBounds(map, &bounds) || !diviewport_isRectVisible(frame, &bounds)) return;
    if (!frame->is3D && frame->scale > DIARC_MAX_SCALE) return;
    // Starts at the highest level that has sectors: a map with only levels 0 and 1 starts at 1. If
    // all four are empty, top ends at -1.
    int top = 3;
    while (top >= 0 && enarc_getChunkCount(map, top) == 0) top--;
    if (top < 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 1, "corrupted arc file: no data\n");
        return;
    }
    drawRange(map, frame, top, 0, int(enarc_getChunkCount(map, top)));
}

// Culls by the sector's square before locking its data. Once the lock is taken, every path must
// reach the unlock at the end, which is why a bad chunk index gives null data instead of an early
// return.
int diarcsector_draw(uint8_t *sector, MapHandle map, Viewport *frame)
{
    Rect square = sectorSquare(sector);
    if (!diviewport_isRectVisible(frame, &square) || tooFar(frame, square)) return 0;
    WorldPoint c = centreOf(sector);
    int shift = shiftOf(sector);
    unsigned index = gebytes_readU16(sector + FMT_AS_INDEX);
    if (arcfile_lockSector(sector) == 0) return 0;
    uint32_t chunk = FMT_AC_SECTOR_DATA + index;
    const uint8_t *data = chunk < mapfile_getChunkCount(map) ? mapfile_chunkData(map, chunk) : nullptr;
    int drawn = 0;
    if (data != nullptr) {
        // next follows the end of the last whole record. If room for at least a minimal record is
        // left when the walk stops, a record did not fit; a shorter rest is accepted silently.
        const uint8_t *end = data + map[chunk].size, *next = data, *r = enarc_firstArc(data, end);
        for (; r != nullptr; r = enarc_nextArc(r, end)) {
            drawn += diarc_draw(r, frame, c.x, c.y, shift);
            next = r + enarc_getLength(r);
        }
        if (end - next >= ENARC_MIN_RECORD)
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "arc sector %u: record crosses its data at %u\n", index,
                              static_cast<unsigned>(next - data));
    }
    arcfile_unlockSector(sector);
    return drawn;
}

// Decodes into the shared g_points and g_world, so one arc must be finished before the next
// begins. The result is 1 once the arc passes the bounds test, even if the 3D clip then removes
// each of its segments.
int diarc_draw(const uint8_t *record, Viewport *frame, int32_t centreX, int32_t centreY, int shift)
{
    // The low four bits give kinds 0 to 15, hence scheme entries 32 to 47.
    int kind = record[FMT_ARC_KIND] & 0x0F;
    if (!frame->is3D &&
        (frame->scale > DIARC_MAX_SCALE || (kind == DIARC_CLOSE_KIND && frame->scale > DIARC_CLOSE_SCALE)))
        return 0;
    int n = enarc_decodePoints(g_points, record);
    if (n < 2) return 0;
    // Starts inside out, so the first point sets all four sides.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < n; i++) {
        g_world[i] = {dipoly_clampWorld(centreX + (int64_t(g_points[i].x) << shift)),
                      dipoly_clampWorld(centreY + (int64_t(g_points[i].y) << shift))};
        gerect_extend(&box, g_world[i].x, g_world[i].y);
    }
    if (!diviewport_isRectVisible(frame, &box) || tooFar(frame, box)) return 0;
    int colour = dicolour_getSchemeColour(DIARC_COLOUR_BASE + kind);
    distats_counters.arcs++;
    ScreenPoint a, b;
    if (frame->is3D) {
        // Each pair cut to the ground the camera sees before it is projected.
        const ClipPlaneList *ground = &di3Dengi_getCamera()->footprintPlanes;
        for (int i = 1; i < n; i++) {
            // Copies, because the clip can move both ends and g_world[i] is also the start of the
            // next segment.
            WorldPoint p = g_world[i - 1], q = g_world[i];
            if (!di3Dengi_clipSegment(&p, &q, ground)) continue;
            diviewport_worldToScreen(frame, p, &a);
            diviewport_worldToScreen(frame, q, &b);
            graph_drawLineAA(a.x, a.y, b.x, b.y, 0, colour);
        }
        return 1;
    }
    diviewport_worldToScreen(frame, g_world[0], &a);
    // Each end point becomes the next start, so a point is projected only once.
    for (int i = 1; i < n; i++, a = b) {
        diviewport_worldToScreen(frame, g_world[i], &b);
        graph_drawLineAA(a.x, a.y, b.x, b.y, 0, colour);
    }
    return 1;
}

void diarcmap_install(DiNeighbours *table)
{
    table->getArcMapBounds = diarcmap_getBounds;
    table->drawArcMap = diarcmap_draw;
}

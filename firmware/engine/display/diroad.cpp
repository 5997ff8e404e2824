// The road walk: whole maps by bounds, super sectors by latitude band and square, sectors by
// box, records by class order and segments by their first node, before any shape is decoded.
#include "engine/display/diroad.h"
#include "engine/display/distats.h"

#include "engine/display/di3dengi.h"
#include "engine/display/diframe.h"
#include "engine/display/dilod.h"
#include "engine/display/dipoly.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/display/display.h"
#include "engine/general/enlog.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"

namespace {

// Draws the roads in view by narrowing from map to super sector to sector to segment, rejecting at
// each step what cannot be seen. diworld_drawRoads runs a border pass over the maps and then a
// fill pass, with the style record giving the levels and class limit of each. The passes share the
// empty marks in the sector headers: a sector that drew nothing is marked, and the 3D fill pass
// skips it. The walk also swaps the frame's clip set for each 3D sector and puts it back
// afterwards.
constexpr uint32_t kOneWayScale = 1200;
// The marks sit above the low five bits of the network byte: level 0 uses 0x20, level 1 0x40 and
// level 2 0x80.
constexpr int kMarkShift = 5;

// The cap keeps 2048 << shift within 64 bits whatever the header byte holds.
int shiftOf(const uint8_t *h, int at) { return h[at] > 30 ? 30 : h[at]; }

// The square around a header's centre grown by 2048 << shift on every side.
Rect grownSquare(const uint8_t *h, int xAt, int yAt, int sideAt, int shiftAt)
{
    int64_t x = static_cast<int32_t>(gebytes_readU32(h + xAt)), y = static_cast<int32_t>(gebytes_readU32(h + yAt));
    // A side of 4096 with shift 1 gives 2048 + 4096 = 6144 each way from the centre.
    int64_t half = int64_t(gebytes_readU32(h + sideAt) >> 1) + (int64_t(2048) << shiftOf(h, shiftAt));
    // Squares near the edge of the coordinate range are cut off there instead of wrapping to the
    // other side.
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    return {clamp(x - half), clamp(y - half), clamp(x + half), clamp(y + half)};
}

uint8_t *tableSector(MapHandle map, uint32_t table, uint32_t size, int position, SectorType type)
{
    if (position < 0 || table >= mapfile_getChunkCount(map)) return nullptr;
    // The whole record has to fit in the chunk: position 3 with 24-byte records needs 96 bytes.
    if (uint32_t(position) >= mapfile_chunkRecords(map, table) || uint64_t(position + 1) * size > map[table].size)
        return nullptr;
    return svm_getSector(map[table].address + uint32_t(position) * size, type);
}

int roadClassOf(uint32_t a) { return static_cast<int>((a & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT); }

// The first node lies within the view widened by the segment's length both ways.
bool nodeNearView(const Viewport *frame, WorldPoint p, uint32_t length, int shift)
{
    // A road cannot stray further from its first node than its own length, so a node outside this
    // margin rules the segment out. With shift 4, length 800 and lonUnits 4096 the margin is 16 +
    // 800 = 816.
    int64_t mx = (int64_t(1) << shift) + ((int64_t(length) * frame->lonUnits) >> 12);
    int64_t my = (int64_t(1) << shift) + ((int64_t(length) * frame->latUnits) >> 12);
    // An eighth more as slack, which turns 816 into 918.
    mx += mx >> 3;
    my += my >> 3;
    const Rect &v = *diviewport_getVisibleRect(frame);
    return p.x >= v.left - mx && p.x <= v.right + mx && p.y >= v.bottom - my && p.y <= v.top + my;
}

// 3D: the first node within the ground footprint widened by the segment's length.
bool nodeNearGround(WorldPoint p, uint32_t length, int shift)
{
    const Camera3D &c = *di3Dengi_getCamera();
    int64_t margin = ((int64_t(length) + (int64_t(2) << shift)) * c.lonScaleInv) >> 7;
    // The margin is capped at 2048 << shift, the same amount by which grownSquare widens the
    // sector's box.
    const int64_t most = int64_t(2048) << shift;
    margin = margin < most ? margin : most;
    WorldPoint rel = {dipoly_clampWorld(int64_t(p.x) - c.cameraX), dipoly_clampWorld(int64_t(p.y) - c.cameraY)};
    return di3Dengi_isPointNearViewRel(rel, &c.footprintPlanes, static_cast<int32_t>(margin)) != 0;
}

// 3D: the distance and depth factor of a world rectangle; beyond threshold n for it.
bool beyond(const Rect &box, int n)
{
    int32_t d, f;
    di3Dengi_getRectDepthFactor(&box, &d, &f);
    // The factor counts in 128ths: 128 leaves the threshold as it is, 64 halves it.
    return d >= ((int64_t(f) * dilod_threshold(dilod_get(), n)) >> 7);
}

} // namespace

int diroadsector_isMarkedEmpty(const uint8_t *sector, int level)
{
    return (sector[FMT_RS_NETWORK] >> (kMarkShift + level)) & 1;
}

void diworld_drawRoads(Viewport *frame)
{
    RoadStyle *rs = diviewport_getRoadStyle();
    // The mode has to be set before diroadstyle_setPass, which picks colours and widths by it.
    diroadstyle_setColourMode(rs, DIROADSTYLE_ROADS);
    MapHandle *maps = englobal_getRoadMaps();
    int mapCount = englobal_getRoadMapCount();
    uint8_t encoding = la_getTransformMode();
    // The borders of all maps go down before the first fill, so fills run into each other where
    // roads meet.
    for (int pass = DIROADSTYLE_BORDER_PASS; pass <= DIROADSTYLE_FILL_PASS; pass++) {
        int flags = pass == DIROADSTYLE_BORDER_PASS ? DIROADSTYLE_LABELS : DIROADSTYLE_BANS;
        if (pass == DIROADSTYLE_FILL_PASS && (frame->is3D || frame->scale < kOneWayScale))
            flags |= DIROADSTYLE_ONE_WAYS;
        if (frame->is3D) flags |= DIROADSTYLE_BY_DISTANCE;
        // Must come before diroadstyle_getLevels, whose class limit depends on the pass stored
        // here.
        diroadstyle_setPass(rs, pass);
        int classLimit, levels, superSet;
        if (!diroadstyle_getLevels(rs, frame, &classLimit, &levels, &superSet)) continue;
        // Skipping is left to the fill pass because the border pass has just refreshed the marks
        // for this frame.
        if (pass == DIROADSTYLE_FILL_PASS) flags |= DIROADSTYLE_FILL_MARK | DIROADSTYLE_SKIP_EMPTY;
        for (int level = 0; level <= levels; level++)
            for (int m = 0; m < mapCount; m++)
                if (road_getMapEncoding(maps[m]) == encoding)
                    diroadmap_drawLevel(maps[m], superSet, level, classLimit, frame, flags);
    }
}

int diroadmap_getBounds(MapHandle map, Rect *out)
{
    const uint8_t *gi = mapfile_chunkData(map, FMT_RC_GLOBAL);
    if (gi == nullptr || map[FMT_RC_GLOBAL].size < FMT_GI_HEAD_SIZE) return 0;
    *out = {
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1)),
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2))};
    return 1;
}

void diroadmap_drawLevel(MapHandle map, int superSectorSet, int level, int classLimit, Viewport *frame, int flags)
{
    Rect bounds;
    if (!diroadmap_getBounds(map, &bounds) || !diviewport_isRectVisible(frame, &bounds)) return;
    // Set 4: the coarse set for a map whose nearest part lies beyond threshold 1.
    int set = superSectorSet;
    if (set == 4) set = frame->is3D && beyond(bounds, 1) ? 1 : 0;
    // In 3D the ground the camera sees, which reaches far beyond the flat view's rectangle.
    const Rect &v = *diviewport_getVisibleRect(frame);
    int32_t rect[4] = {v.left, v.bottom, v.right, v.top};
    int first, last;
    if (!road_findSuperSectorRange(&first, &last, map, set, rect)) return;
    // The super sector range includes its last index, unlike the sector range inside a super
    // sector, which stops before its end.
    for (int i = first; i <= last; i++) {
        uint8_t *super = tableSector(map, FMT_RC_SUPER_TABLE + uint32_t(set), FMT_RSS_SIZE, i, SECTOR_ROAD_SUPER);
        if (super != nullptr) diroadsupersector_draw(super, map, level, set, classLimit, frame, flags);
    }
}

void diroadsupersector_draw(uint8_t *super, MapHandle map, int level, int set, int classLimit, Viewport *frame,
                            int flags)
{
    Rect square = grownSquare(super, FMT_RSS_X, FMT_RSS_Y, FMT_RSS_SIDE, FMT_RSS_SHIFT);
    if (!diviewport_isRectVisible(frame, &square)) return;
    SvmSectorLock superLock(super);
    int first = gebytes_readU16(super + FMT_RSS_FIRST_SECTOR), end = gebytes_readU16(super + FMT_RSS_END_SECTOR);
    for (int k = first; k < end; k++) {
        uint8_t *sector = tableSector(map, FMT_RC_SECTOR_TABLE + uint32_t(set), FMT_RS_SIZE, k, SECTOR_ROAD);
        // Positions only rise, so once one lies beyond the table the later ones do too and the
        // loop can stop.
        if (sector == nullptr) {
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "super sector lists sector %d beyond its table\n", k);
            break;
        }
        SvmSectorLock sectorLock(sector);
        uint8_t mark = static_cast<uint8_t>(1u << (kMarkShift + level));
        // The mark has to be tested before the next line clears it.
        if ((flags & DIROADSTYLE_SKIP_EMPTY) && frame->is3D && (sector[FMT_RS_NETWORK] & mark)) continue;
        sector[FMT_RS_NETWORK] &= static_cast<uint8_t>(~mark);
        // A count of 0 sets the mark for whatever reason nothing was drawn, a sector out of view
        // or too far away included. The next border pass clears it and decides again.
        if (diroadsector_draw(sector, level, classLimit, frame, flags) == 0) sector[FMT_RS_NETWORK] |= mark;
    }
}

void diroadsector_getBounds(const uint8_t *sector, Rect *out)
{
    *out = grownSquare(sector, FMT_RS_X, FMT_RS_Y, FMT_RS_SIDE, FMT_RS_SHIFT);
}

int diroadsector_isVisible(const uint8_t *sector, const Viewport *frame)
{
    Rect box;
    diroadsector_getBounds(sector, &box);
    return diviewport_isRectVisible(frame, &box);
}

int diroadsector_draw(uint8_t *sector, int level, int classLimit, Viewport *frame, int flags)
{
    if (level < 0 || level >= FMT_RS_GROUPS || !diroadsector_isVisible(sector, frame)) return 0;
    int shift = shiftOf(sector, FMT_RS_SHIFT);
    Rect box;
    diroadsector_getBounds(sector, &box);
    // 3D: the minor network of far sectors is left out.
    if (frame->is3D && level > 1 && beyond(box, 2)) return 0;
    // A shape flag set by the caller wins over the choice by scale. With shift 2, scales above
    // 81920 draw straight lines and those below 3584 the full shape; in between neither flag is
    // set.
    if (!frame->is3D && !(flags & (DIROADSTYLE_STRAIGHT | DIROADSTYLE_FULL_SHAPE))) {
        if (frame->scale > (uint64_t(20480) << shift)) flags |= DIROADSTYLE_STRAIGHT;
        else if (frame->scale < (uint64_t(896) << shift)) flags |= DIROADSTYLE_FULL_SHAPE;
    }
    // 8 is one past the highest class and asks for the limit to be settled here; without the
    // distance rule it becomes 7, which admits every class.
    if (classLimit == 8) {
        // 3D: the classes the sector's distance allows.
        if (frame->is3D && (flags & DIROADSTYLE_BY_DISTANCE)) {
            int32_t d, f;
            di3Dengi_getRectDepthFactor(&box, &d, &f);
            classLimit = dilod_classForDistance(dilod_get(), d);
            if (classLimit < 0) return 0;
        } else {
            classLimit = 7;
        }
    }

    RoadSectorLock lock(sector);
    if (!lock.held()) return 0;
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE), end = gebytes_readU32(sector + FMT_RS_END);
    // The header stores where each group ends, so a group starts at the end of the one before.
    // Ends of 40 and 65 put level 1 at offsets 40 to 64 from the base.
    uint32_t from = level == 0 ? 0 : gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (level - 1));
    uint32_t to = gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * level);
    if (from > to || uint64_t(base) + to > end) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "road sector %u: segment group %d outside its data\n",
                          static_cast<unsigned>(gebytes_readU16(sector + FMT_RS_INDEX)), level);
        return 0;
    }
    // 3D: only the footprint planes the sector's box crosses cut its segments (none when inside).
    ClipPlaneList *clipSet = frame->clipSet;
    ClipPlaneList crossed;
    // The frame may now point at the local list, so the old set must be restored before this
    // function returns.
    if (frame->is3D) frame->clipSet = di3Dengi_getClipPlanes(&box, &crossed);
    int drawn = 0;
    RoadSegment s;
    for (uint32_t at = base + from; at < base + to; at += s.recordSize) {
        // A record size of 0 would keep the loop at the same place for ever.
        if (!road_decodeSegment(&s, sector, at) || s.recordSize == 0) {
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "road sector %u: bad segment record at %u\n",
                              static_cast<unsigned>(gebytes_readU16(sector + FMT_RS_INDEX)), static_cast<unsigned>(at));
            break;
        }
        distats_counters.segmentsVisited++;
        int roadClass = roadClassOf(s.attributes);
        if (roadClass > classLimit) {
            // Class 7 is the exception to the order: it is passed over without ending the walk, so
            // records after it still get their turn.
            if (roadClass == 7) continue;
            break; // records are stored by ascending class
        }
        WorldPoint first;
        if (!road_decodeNodePosition(&first, sector, s.end1)) break;
        if (frame->is3D ? !nodeNearGround(first, s.length, shift) : !nodeNearView(frame, first, s.length, shift))
            continue;
        drawn += disegment_draw(&s, frame, flags);
    }
    // The loop leaves by break rather than return, so this line is reached after bad records too.
    frame->clipSet = clipSet;
    distats_counters.segmentsDrawn += drawn;
    return drawn;
}

int diroad_getDisplayedRoadLevel() { return diroadstyle_getDisplayedLevel(); }

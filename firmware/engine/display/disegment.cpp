// Road segments for the display: the sector cache of the segment being drawn, and its points
// decoded from the first node, the packed shape offsets and the second node.
#include "engine/display/disegment.h"

#include "engine/display/diframe.h"
#include "engine/display/diroadstyle.h"
#include "engine/general/enaccent.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"

#include <cstring>
#include "platform/fwreset.h"

namespace {

// The sector of the segment being drawn, locked, and its first node.
struct SegmentCache {
    uint32_t sectorAddress; // -1 between segments
    // Null means the cache is empty; this is what a lookup tests before it compares the address.
    uint8_t *sector;
    // Decoded once, since the shape points are offsets from this position.
    WorldPoint first;
};
constexpr SegmentCache kNoSegment = {0xFFFFFFFFu, nullptr, {0, 0}};
SegmentCache g_cache = kNoSegment;
FW_RESET([] { g_cache = kNoSegment; }, FWRESET_GUIDANCE);

// Moves bit 11 into the sign bit and back down, so 0x7FF stays 2047, 0x800 becomes -2048 and 0xFFF
// becomes -1.
int32_t signed12(uint32_t v) { return static_cast<int32_t>(v << 20) >> 20; }

// Each point takes 3 bytes, x in the low 12 bits and y in the high 12. The offsets count from the
// first node, not from the previous point, so one point can be decoded alone. With shift 2 an x
// field of 0xFFE means -2 and lands 8 units below the first node's x.
WorldPoint shapePoint(const RoadSegment *s, WorldPoint first, int shift, int i)
{
    uint32_t v = gebytes_readU24(s->shape + 3 * i);
    int64_t x = first.x + (int64_t(signed12(v & 0xFFF)) << shift);
    int64_t y = first.y + (int64_t(signed12(v >> 12)) << shift);
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

int shapeCount(const RoadSegment *s)
{
    return static_cast<int>((s->attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
}

// The cap keeps a large stored byte from shifting by more than a 64-bit value allows.
int shiftOf(const uint8_t *sector) { return sector[FMT_RS_SHIFT] > 30 ? 30 : sector[FMT_RS_SHIFT]; }

// The segment's sector: the cached one while it is drawn, else looked up and locked.
struct SectorUse {
    uint8_t *sector = nullptr;
    bool own = false;
    explicit SectorUse(const RoadSegment *s)
    {
        // While a segment is drawn its sector is already locked, so helpers called from the
        // drawing code borrow that lock instead of taking another.
        if (g_cache.sector != nullptr && g_cache.sectorAddress == s->sector) {
            sector = g_cache.sector;
            return;
        }
        sector = disegment_lockSector(s);
        own = sector != nullptr;
    }
    ~SectorUse()
    {
        // A borrowed sector stays locked here; the drawing function releases it at its end.
        if (own) disegment_unlockSector(sector);
    }
    // A copy would unlock the same sector a second time.
    SectorUse(const SectorUse &) = delete;
    SectorUse &operator=(const SectorUse &) = delete;
};

int firstNode(const RoadSegment *s, uint8_t *sector, WorldPoint *out)
{
    if (g_cache.sector == sector && sector != nullptr && g_cache.sectorAddress == s->sector) {
        *out = g_cache.first;
        return 1;
    }
    return road_decodeNodePosition(out, sector, s->end1);
}

int secondNode(const RoadSegment *s, uint8_t *sector, WorldPoint *out)
{
    // An address is local when it lies from start up to, but not including, end with at least 5
    // bytes left. The difference is tested last, after the address is known to be below end, so it
    // cannot wrap around.
    uint32_t start = gebytes_readU32(sector + FMT_RS_START), end = gebytes_readU32(sector + FMT_RS_END);
    // Most second nodes lie in the segment's own sector, which is locked already.
    bool local = s->end2 >= start && s->end2 < end && end - s->end2 >= 5;
    return local ? road_decodeNodePosition(out, sector, s->end2) : road_getNodePosition(out, s->end2);
}

} // namespace

// A non-null result holds a lock that the caller must give back; null means there is nothing to
// release.
uint8_t *disegment_lockSector(const RoadSegment *segment)
{
    uint8_t *sector = svm_getSector(segment->sector, SECTOR_ROAD);
    if (sector == nullptr || roadfile_lockSector(sector) == 0) return nullptr;
    return sector;
}

void disegment_unlockSector(uint8_t *sector)
{
    if (sector != nullptr) roadfile_unlockSector(sector);
}

int disegment_getShift(const RoadSegment *segment)
{
    SectorUse use(segment);
    // Returns 0 when the sector cannot be locked, the same value as a real shift of 0.
    return use.sector != nullptr ? shiftOf(use.sector) : 0;
}

// Locks the sector, decodes the first node and fills the cache before the style code runs, because
// that code asks for shift and points through the cache. There is one cache entry, so these calls
// must not be nested.
int disegment_draw(RoadSegment *segment, Viewport *frame, int flags)
{
    uint8_t *sector = disegment_lockSector(segment);
    if (sector == nullptr) return 0;
    WorldPoint first;
    int drawn = 0;
    if (road_decodeNodePosition(&first, sector, segment->end1)) {
        g_cache = {segment->sector, sector, first};
        drawn = diroadstyle_drawSegment(diviewport_getRoadStyle(), segment, frame, flags);
    }
    // Cleared before the unlock, so that no later lookup borrows a sector that is no longer
    // locked.
    g_cache = kNoSegment;
    disegment_unlockSector(sector);
    return drawn;
}

// Three shape points and a second node make 5 points; with end2 at 0 there is no second node and
// the count is 4.
int disegment_getPointCount(const RoadSegment *segment) { return 1 + shapeCount(segment) + (segment->end2 != 0); }

int disegment_getPoint(const RoadSegment *segment, int i, WorldPoint *out)
{
    int count = disegment_getPointCount(segment);
    if (i < 0 || i >= count) return 0;
    SectorUse use(segment);
    WorldPoint first;
    if (use.sector == nullptr || !firstNode(segment, use.sector, &first)) return 0;
    // With three shape points, index 0 is the first node, 1 to 3 are the shape points and 4 is the
    // second node.
    if (i == 0) *out = first;
    else if (i <= shapeCount(segment)) *out = shapePoint(segment, first, shiftOf(use.sector), i - 1);
    else return secondNode(segment, use.sector, out);
    return 1;
}

int disegment_getPoints(const RoadSegment *segment, WorldPoint *out, int *maxCount, Rect *bounds)
{
    int count = disegment_getPointCount(segment);
    // Checked before anything is written, so the caller's array cannot overflow.
    if (count > *maxCount) return 0;
    SectorUse use(segment);
    if (use.sector == nullptr || !firstNode(segment, use.sector, &out[0])) return 0;
    int shapes = shapeCount(segment), shift = shiftOf(use.sector);
    for (int i = 0; i < shapes; i++) out[1 + i] = shapePoint(segment, out[0], shift, i);
    // On this failure the array is already partly filled, while the count and the bounds are still
    // untouched.
    if (segment->end2 != 0 && !secondNode(segment, use.sector, &out[count - 1])) return 0;
    *bounds = {out[0].x, out[0].y, out[0].x, out[0].y};
    for (int i = 1; i < count; i++) gerect_extend(bounds, out[i].x, out[i].y);
    *maxCount = count;
    return 1;
}

void disegment_getNames(const RoadSegment *segment, char *name1, char *name2, int *len1, int *len2)
{
    // Emptied first, so both lengths come out as 0 when the sector cannot be locked.
    name1[0] = name2[0] = '\0';
    SectorUse use(segment);
    if (use.sector != nullptr) {
        if (segment->nameIndex2 != ROAD_NO_NAME) road_getSectorRoadName(name2, use.sector, segment->nameIndex2);
        int encoding = road_getMapEncoding(svm_getSectorMap(use.sector));
        // Maps with encoding 1 store sort weights instead of characters, so '#' is converted
        // before it is compared with the stored text.
        char hash = static_cast<char>(encoding == 1 ? enaccent_charToWeight('#') : '#');
        if (name2[0] != hash && segment->nameIndex1 != ROAD_NO_NAME)
            road_getSectorRoadName(name1, use.sector, segment->nameIndex1);
    }
    *len1 = static_cast<int>(std::strlen(name1));
    *len2 = static_cast<int>(std::strlen(name2));
}

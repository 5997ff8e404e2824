// Map matching's candidate search: the road segments near the fix, decoded sector by sector,
// with their end nodes and shape points gathered into fixed tables.
#include "engine/general/gemath.h"
#include "engine/general/gerect.h"
#include "engine/guidance/maplockstate.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/general/gebytes.h"

#include <cstring>

namespace {

// An accepted segment passes within 160, 320 or 640 m of the fix at levels 0, 1 and 2.
constexpr int32_t kAcceptance = 160; // metres at level 0, doubled per level
constexpr int kLevels = 3;

// Built once per fix and passed down unchanged; each level's sectors are tested against that
// level's own box.
struct Search {
    LocalPoint p;
    Rect levelBox[kLevels];
};

// The world rectangle of half-side `metres` around the local point.
Rect boxAround(const LocalPoint &p, int32_t metres)
{
    int32_t lon, lat;
    maplock_fromLocal(&lon, &lat, p.x, p.y);
    // The scales are metres per unit x 4096, so metres turn into units by the inverse: with kx
    // 2929, 160 m is 160 x 4096 / 2929 = 223 units. A zero scale gives no extent instead of a
    // division by zero.
    int64_t dx = g_maplock.kx ? int64_t(metres) * 4096 / g_maplock.kx : 0;
    int64_t dy = g_maplock.ky ? int64_t(metres) * 4096 / g_maplock.ky : 0;
    return {maplock_clamp32(lon - dx), maplock_clamp32(lat - dy), maplock_clamp32(lon + dx), maplock_clamp32(lat + dy)};
}

bool squareOverlaps(const uint8_t *header, int xAt, int yAt, int sideAt, const Rect &box)
{
    // Coordinates are stored as raw 32-bit words; the cast restores the sign of negative ones.
    WorldPoint centre{static_cast<int32_t>(gebytes_readU32(header + xAt)),
                      static_cast<int32_t>(gebytes_readU32(header + yAt))};
    int32_t r[4];
    road_squareAround(r, &centre, static_cast<int32_t>(gebytes_readU32(header + sideAt)));
    Rect square{r[0], r[1], r[2], r[3]};
    return gerect_overlaps(&square, &box) != 0;
}

LocalPoint toLocal(const WorldPoint &w)
{
    LocalPoint l;
    maplock_toLocal(&l.x, &l.y, w.x, w.y);
    return l;
}

// Segments that meet at a node share one entry, which is how the candidates are connected. Room
// for a new entry is not checked here: addCandidateSegment does that before it calls.
int nodeEntryFor(uint32_t node, int segment)
{
    for (int i = 0; i < g_maplock.nodeCount; ++i) {
        NodeEntry &e = g_maplock.nodes[i];
        if (e.node != node) continue;
        // A node has at most 15 segments, but a loop meets its node twice: the entry stays bounded.
        if (e.count < MAPLOCK_NODE_SEGMENTS) e.segments[e.count++] = static_cast<int16_t>(segment);
        return i;
    }
    NodeEntry &e = g_maplock.nodes[g_maplock.nodeCount];
    e.node = node;
    e.count = 1;
    e.segments[0] = static_cast<int16_t>(segment);
    return g_maplock.nodeCount++;
}

// Both tables are written at the same index, so a local point can always be recomputed from its
// world position. The caller has checked the room.
void appendPoint(const WorldPoint &w)
{
    g_maplock.pointWorld[g_maplock.pointCount] = w;
    g_maplock.points[g_maplock.pointCount++] = toLocal(w);
}

// The segment's points: start node, shape points, end node when it has one.
int collectPoints(WorldPoint *out, const RoadSegment &s, const uint8_t *sector)
{
    int n = 1; // world[0], the start node, is decoded already
    int shapeCount = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
    for (int i = 0; i < shapeCount; ++i) out[n++] = road_getShapePoint(&s, sector, i);
    // Without an end node position the line stops at its last shape point; with no shape points
    // either, the count stays 1 and there is no piece to measure.
    if (s.end2 != 0 && road_getNodePosition(&out[n], s.end2)) ++n;
    return n;
}

void addCandidateSegment(const RoadSegment &s, const WorldPoint *points, int count)
{
    // All limits are tested before anything is written, so a segment is stored whole or not at
    // all. It may add two nodes and `count` points; count - 2 leaves out its two ends.
    if (g_maplock.segmentCount >= MAPLOCK_MAX_SEGMENTS || g_maplock.nodeCount > MAPLOCK_NODES_ACCEPTED ||
        g_maplock.pointCount + count > MAPLOCK_MAX_POINTS || g_maplock.pointCount + count - 2 > MAPLOCK_POINTS_ACCEPTED)
        return;
    int index = g_maplock.segmentCount++;
    CandidateSegment &c = g_maplock.segments[index];
    c.segID = s.address;
    c.blockedTowardEnd = (s.attributes & 1u) ? 1 : 0;
    c.blockedTowardStart = (s.attributes & 2u) ? 1 : 0;
    c.roadClass = static_cast<int8_t>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
    // On a loop both calls find the same entry, and the segment is listed there twice.
    c.startNode = static_cast<int16_t>(nodeEntryFor(s.end1, index));
    c.endNode = s.end2 != 0 ? static_cast<int16_t>(nodeEntryFor(s.end2, index)) : int16_t(-1);
    // The points form a half-open range: five points added at 40 give firstPoint 40 and endPoint
    // 45.
    c.firstPoint = static_cast<int16_t>(g_maplock.pointCount);
    for (int i = 0; i < count; ++i) appendPoint(points[i]);
    c.endPoint = static_cast<int16_t>(g_maplock.pointCount);
}

void offerSegment(const Search &search, const RoadSegment &s, uint8_t *sector, int level)
{
    WorldPoint world[FMT_SEG_MAX_SHAPE + 2];
    if (!road_decodeNodePosition(&world[0], sector, s.end1)) return;
    LocalPoint start = toLocal(world[0]);
    int64_t acceptance = int64_t(kAcceptance) << level;
    // No point of a segment lies farther from its start than its length, so a fix beyond length +
    // acceptance cannot be near it: 500 m at level 1 gives 500 + 320 + 20 = 840 m. This spares
    // decoding the shape points of distant segments.
    int64_t reach = s.length + acceptance + 20;
    int64_t dx = int64_t(search.p.x) - start.x, dy = int64_t(search.p.y) - start.y;
    if (dx * dx + dy * dy > reach * reach) return;
    int count = collectPoints(world, s, sector);
    // maplock_distToPiece returns a squared distance, so the limit is squared too: 160 m becomes
    // 25600.
    uint64_t accepted = uint64_t(acceptance * acceptance);
    LocalPoint previous = start;
    for (int i = 1; i < count; ++i) {
        LocalPoint next = toLocal(world[i]), nearest;
        if (maplock_distToPiece(&nearest, previous, next, search.p) < accepted) {
            addCandidateSegment(s, world, count);
            // Ends as the finest level on which a segment lay near enough.
            if (level < g_maplock.levelShift) g_maplock.levelShift = level;
            return;
        }
        previous = next;
    }
}

void searchSector(const Search &search, uint8_t *sector)
{
    int level = sector[FMT_RS_NETWORK] & 0x1F;
    // The level is checked first because it indexes levelBox.
    if (level >= kLevels || !squareOverlaps(sector, FMT_RS_X, FMT_RS_Y, FMT_RS_SIDE, search.levelBox[level])) return;
    RoadSectorLock lock(sector);
    if (!lock.held()) return;
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    // The last group's end offset closes the whole segment area, so one loop runs through all
    // groups.
    uint32_t end = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1));
    RoadSegment s;
    // Records vary in size, so each one gives the step to the next; a record that fails to decode
    // ends the sector.
    for (uint32_t at = base; at < end && road_decodeSegment(&s, sector, at); at += s.recordSize)
        offerSegment(search, s, sector, level);
}

void searchMap(const Search &search, MapHandle map, const Rect &outer)
{
    Rect bounds;
    if (!engeo_isEligible(map) || !engeo_mapRect(&bounds, map) || !gerect_overlaps(&bounds, &outer)) return;
    const Rect &wide = search.levelBox[kLevels - 1];
    // One range of super sectors, found with the coarsest level's box, serves all levels; the loop
    // then narrows it by each one's own level.
    int32_t rect[4] = {wide.left, wide.bottom, wide.right, wide.top};
    int first, last;
    if (!road_findSuperSectorRange(&first, &last, map, 0, rect)) return;
    for (int i = first; i <= last; ++i) {
        uint8_t *super = engeo_superSector(map, 0, i);
        if (super == nullptr) continue;
        int level = super[FMT_RSS_LEVEL];
        if (level >= kLevels || !squareOverlaps(super, FMT_RSS_X, FMT_RSS_Y, FMT_RSS_SIDE, search.levelBox[level]))
            continue;
        int sectorFirst = static_cast<int>(gebytes_readU16(super + FMT_RSS_FIRST_SECTOR));
        int sectorEnd = static_cast<int>(gebytes_readU16(super + FMT_RSS_END_SECTOR));
        // The end sector is exclusive, unlike `last` above.
        for (int k = sectorFirst; k < sectorEnd; ++k) {
            uint8_t *sector = engeo_sector(map, level, k);
            if (sector != nullptr) searchSector(search, sector);
        }
    }
}

} // namespace

uint32_t maplock_distToPiece(LocalPoint *nearest, const LocalPoint &a, const LocalPoint &b, const LocalPoint &p)
{
    imath_projectOnSegment(&nearest->x, &nearest->y, a.x, a.y, b.x, b.y, p.x, p.y);
    int64_t dx = int64_t(p.x) - nearest->x, dy = int64_t(p.y) - nearest->y;
    uint64_t d2 = uint64_t(dx * dx) + uint64_t(dy * dy);
    // Saturates instead of wrapping: from 65536 m on, the square no longer fits 32 bits and would
    // look small.
    return d2 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d2);
}

int maplock_findCandidates(const MapLockRecord *fix)
{
    // Only the counts are reset, so indices into these tables from an earlier search no longer
    // hold.
    g_maplock.segmentCount = g_maplock.nodeCount = g_maplock.pointCount = 0;
    // Starts at the coarsest level; offerSegment can only lower it.
    g_maplock.levelShift = 2;
    Search search;
    search.p = {fix->x, fix->y};
    Rect outer = boxAround(search.p, kAcceptance << 2);
    for (int level = 0; level < kLevels; ++level)
        search.levelBox[level] = boxAround(search.p, (g_maplock.searchRadius << level) & 0xFFFF);
    MapHandle *maps = englobal_getRoadMaps();
    for (int m = 0; maps != nullptr && m < englobal_getRoadMapCount(); ++m) searchMap(search, maps[m], outer);
    return g_maplock.segmentCount;
}

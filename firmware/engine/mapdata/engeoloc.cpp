// Geocoder results as addresses and map positions: the address lines of a result, where a
// road, a crossing, a place, a postal code or a house number lies.
#include "engine/general/gebytes.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

#include <cstring>
#include <initializer_list>

namespace {

// Gives the rectangle's midpoint and its longer side as the scale, and returns 1 for any input. It
// stands in g_fit until another function is installed.
int fitWithoutView(const Rect *rect, WorldPoint *centre, int32_t *scale)
{
    // Both sums and sides are taken in 64 bits, since two coordinates near the same end of the
    // int32 range would overflow when added; the side is then capped at INT32_MAX.
    centre->x = static_cast<int32_t>((int64_t(rect->left) + rect->right) / 2);
    centre->y = static_cast<int32_t>((int64_t(rect->bottom) + rect->top) / 2);
    int64_t w = int64_t(rect->right) - rect->left, h = int64_t(rect->top) - rect->bottom;
    int64_t side = w > h ? w : h;
    *scale = static_cast<int32_t>(side > INT32_MAX ? INT32_MAX : side);
    return 1;
}

// Kept non-null, because engeo_fitRectangle calls it without a check; engeo_setFitRectangle turns
// a null argument back into fitWithoutView.
EngeoFitFn g_fit = fitWithoutView;
FW_RESET([] { g_fit = fitWithoutView; }, FWRESET_MAPDATA);
// May be null, in which case engeo_getDisplayedRoadLevel answers 7.
EngeoRoadLevelFn g_roadLevel;
FW_RESET([] { g_roadLevel = nullptr; }, FWRESET_MAPDATA);

void placeLines(GeoAddress *out, MapHandle map, const GeoPlaceEntry &e)
{
    for (int l = 0; l < GEO_LEVELS; ++l)
        if (e.levels[l]) engeo_placeName(out->lines[1 + l], map, e.levels[l]);
    if (e.postal) engeo_postalName(out->lines[8], map, e.postal);
}

// A key packs a name index in its low 16 bits, the first level in bits 16 to 23 and the last in
// bits 24 to 31. 0x07070012 thus asks for postal code index 18. Index 0 sets no condition and
// matches every entry, which is how an absent parent key passes.
bool holdsKey(const GeoPlaceEntry &e, uint32_t key)
{
    int index = static_cast<int>(key & 0xFFFF), first = (key >> 16) & 0xFF, last = (key >> 24) & 0xFF;
    if (index == 0) return true;
    if (first == GEO_LEVEL_POSTAL) return e.postal == index;
    return engeo_entryHolds(e, index, first, last);
}

// Finds the lowest level of the key's range where the entry carries the key's index. If none does,
// the answer is the first level of the range; for a postal key that is 7, because the loop stops
// short of GEO_LEVELS.
int keyLevel(const GeoPlaceEntry &e, uint32_t key)
{
    int index = static_cast<int>(key & 0xFFFF), first = (key >> 16) & 0xFF, last = (key >> 24) & 0xFF;
    for (int l = first; l <= last && l < GEO_LEVELS; ++l)
        if (e.levels[l] == index) return l;
    return first;
}

// The first place entry of the map that holds both keys.
int findEntry(GeoPlaceEntry *e, MapHandle map, uint32_t own, uint32_t parent)
{
    // On success *e is the matching entry, which callers use without reading it again. After -1 it
    // holds nothing they may rely on.
    int count = engeo_placeEntryCount(map);
    for (int k = 0; k < count; ++k)
        if (engeo_readPlaceEntry(e, map, k) && holdsKey(*e, own) && holdsKey(*e, parent)) return k;
    return -1;
}

} // namespace

int engeo_getResultAddress(GeoAddress *out, const GeoResult *result)
{
    if (!engeo_checkGeneration(result)) return 0;
    std::memset(out, 0, sizeof *out);
    MapHandle map = engeo_resultMap(result);
    GeoPlaceEntry e;
    // These types need nothing but the name held in the result, so they are answered before the
    // map is required.
    switch (result->type) {
    case RESULT_ROAD_NAME: engeo_copyName(out->lines[9], result->name); return 1;
    case RESULT_COUNTRY: engeo_copyName(out->lines[7], result->name); return 1;
    case RESULT_REGION: engeo_copyName(out->lines[6], result->name); return 1;
    default: break;
    }
    if (map == nullptr) return 0;
    switch (result->type) {
    // For a road parentKey is a plain place entry index, not a packed key. If that entry cannot be
    // read, the road and map names are still returned.
    case RESULT_ROAD:
        engeo_roadName(out->lines[9], map, static_cast<int>(result->nameKey));
        if (engeo_readPlaceEntry(&e, map, static_cast<int>(result->parentKey))) placeLines(out, map, e);
        engeo_mapName(out->lines[0], map);
        return 1;
    // Here parentKey is the house number, so the place entry has to come from the segment itself.
    // When the sector or segment cannot be read, the address has just the road and map lines.
    case RESULT_ADDRESS: {
        engeo_roadName(out->lines[9], map, static_cast<int>(result->nameKey));
        uint8_t *sector = road_findSector(static_cast<uint32_t>(result->segment));
        if (sector && roadfile_lockSector(sector)) {
            RoadSegment s;
            int entry = road_decodeSegment(&s, sector, static_cast<uint32_t>(result->segment))
                            ? engeo_segmentPlaceEntry(sector, s)
                            : -1;
            // The entry index is a plain number, so the sector can be released before the place
            // names are read.
            roadfile_unlockSector(sector);
            if (entry >= 0 && engeo_readPlaceEntry(&e, map, entry)) placeLines(out, map, e);
        }
        engeo_mapName(out->lines[0], map);
        return 1;
    }
    case RESULT_POSTAL_CODE: {
        // The postal index is packed again with level 7 as first and last, so that holdsKey
        // compares it with the entry's postal code.
        uint32_t own = (result->nameKey & 0xFFFF) | 7u << 16 | 7u << 24;
        if (findEntry(&e, map, own, result->parentKey) < 0) return 0;
        int from = result->parentKey ? keyLevel(e, result->parentKey) : 0;
        for (int l = from; l < GEO_LEVELS; ++l)
            if (e.levels[l]) engeo_placeName(out->lines[1 + l], map, e.levels[l]);
        engeo_postalName(out->lines[8], map, e.postal);
        engeo_mapName(out->lines[0], map);
        return 1;
    }
    default:
        if (!engeo_isPlaceType(result->type)) return 0;
        engeo_mapName(out->lines[0], map);
        if (findEntry(&e, map, result->nameKey, result->parentKey) < 0) return 0;
        int level = keyLevel(e, result->nameKey);
        engeo_placeName(out->lines[1 + level], map, e.levels[level]);
        // Above the place's own line, naming resumes after engeo_levelLast(level); set levels
        // between the two are left out of the address.
        for (int l = engeo_levelLast(level) + 1; l < GEO_LEVELS; ++l)
            if (e.levels[l]) engeo_placeName(out->lines[1 + l], map, e.levels[l]);
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Places and postal codes.

namespace {

// The offsets are parameters because sector and super-sector headers keep their centre and side in
// different fields. The first square replaces *r outright, so the caller may pass an uninitialised
// rectangle with *any false.
void extendBySquare(Rect *r, bool *any, const uint8_t *header, int xAt, int yAt, int sideAt)
{
    WorldPoint c{static_cast<int32_t>(gebytes_readU32(header + xAt)),
                 static_cast<int32_t>(gebytes_readU32(header + yAt))};
    int32_t sq[4];
    road_squareAround(sq, &c, static_cast<int32_t>(gebytes_readU32(header + sideAt)));
    if (!*any) *r = Rect{sq[0], sq[1], sq[2], sq[3]};
    gerect_extend(r, sq[0], sq[1]);
    gerect_extend(r, sq[2], sq[3]);
    *any = true;
}

// A sector holds a segment whose name reference belongs to a marked slot.
bool sectorHoldsSlot(uint8_t *sector, uint8_t *super)
{
    // g_geo.slots must have been marked for this same super sector, as slot numbers are local to
    // it. A sector that cannot be locked counts as holding nothing.
    if (roadfile_lockSector(sector) == 0) return false;
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    // The end of the last group closes the sector's segment range. Segment addresses advance by
    // each record's size, not by one, so the walk has to decode every record to find the next.
    uint32_t end = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1));
    RoadSegment s;
    bool found = false;
    for (uint32_t at = base; !found && at < end && road_decodeSegment(&s, sector, at); at += s.recordSize) {
        if (!(s.attributes & (FMT_SEG_NAME1 | FMT_SEG_NAME2))) continue;
        // The first name decides when there is one; the second is consulted only for a segment
        // without it. The range check keeps a negative or large slot from indexing outside the
        // mask.
        int32_t slot = road_getNamePlaceSlot(super, (s.attributes & FMT_SEG_NAME1) ? s.nameIndex1 : s.nameIndex2);
        found = slot >= 0 && slot < GEO_MASK_SLOTS && geo_bit(g_geo.slots, static_cast<uint32_t>(slot));
    }
    roadfile_unlockSector(sector);
    return found;
}

// Locates a place that carries no rectangle: narrows the place entries by the search context and
// the result's keys, then joins the squares of the road sectors that use those entries. It
// overwrites the shared entry and super-sector masks, and returns false when no entry or no square
// is left.
bool placeRectThroughRoads(Rect *out, const GeoResult *result, MapHandle map)
{
    const GeoSearchContext &c = g_geo.context;
    int count = engeo_placeEntryCount(map);
    engeo_fillEntries(map);
    int left = count;
    // A postal code result is not filtered by the context's postal code, since its own key, tested
    // below, already selects one.
    if (result->type != RESULT_POSTAL_CODE)
        left = engeo_filterEntriesByName(g_geo.entries, count, map, c.postalCode, 7, 7);
    if (left) left = engeo_filterEntriesByName(g_geo.entries, count, map, c.region, 5, 5);
    if (left) left = engeo_filterEntriesByName(g_geo.entries, count, map, c.country, 6, 6);
    Rect area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
    if (left && !c.noArea) left = engeo_keepEntriesInArea(g_geo.entries, count, map, &area);
    // The city narrows places only when no area limits the search.
    if (left && result->type == RESULT_PLACE && c.noArea)
        left = engeo_filterEntriesByName(g_geo.entries, count, map, c.city, 0, 4);
    uint32_t own =
        result->type == RESULT_POSTAL_CODE ? ((result->nameKey & 0xFFFF) | 7u << 16 | 7u << 24) : result->nameKey;
    GeoPlaceEntry e;
    // The count is taken afresh from the mask, and entries that fail either key lose their bit, so
    // the marking steps below see just the entries of this result.
    left = 0;
    for (int k = 0; k < count; ++k) {
        if (!geo_bit(g_geo.entries, static_cast<uint32_t>(k))) continue;
        if (engeo_readPlaceEntry(&e, map, k) && holdsKey(e, own) && holdsKey(e, result->parentKey)) ++left;
        else geo_clearBit(g_geo.entries, static_cast<uint32_t>(k));
    }
    if (left == 0) return false;
    if (c.noArea) engeo_markSuperSectorsOfEntries(map);
    else engeo_markSuperSectorsInArea(map, &area);
    bool any = false;
    int detailed = 0;
    for (int i = 0; i < engeo_superSectorCount(map, 0); ++i) {
        if (!geo_bit(g_geo.supers, static_cast<uint32_t>(i))) continue;
        uint8_t *super = engeo_superSector(map, 0, i);
        if (super == nullptr) continue;
        // The lock spans the whole sector walk, because sectorHoldsSlot looks up names in this
        // super sector for each sector.
        svm_lockSector(super);
        if (engeo_markSectorSlots(super) > 0) {
            // The first five super sectors with a marked slot are examined sector by sector. Later
            // ones add their whole square, which bounds the sector reads for large places at the
            // price of a looser rectangle.
            if (detailed++ < 5) {
                int first = static_cast<int>(gebytes_readU16(super + FMT_RSS_FIRST_SECTOR)),
                    end = static_cast<int>(gebytes_readU16(super + FMT_RSS_END_SECTOR));
                for (int k = first; k < end; ++k) {
                    uint8_t *sector = engeo_sector(map, 0, k);
                    if (sector && sectorHoldsSlot(sector, super))
                        extendBySquare(out, &any, sector, FMT_RS_X, FMT_RS_Y, FMT_RS_SIDE);
                }
            } else {
                extendBySquare(out, &any, super, FMT_RSS_X, FMT_RSS_Y, FMT_RSS_SIDE);
            }
        }
        svm_unlockSector(super);
    }
    return any;
}

} // namespace

// Uses the rectangle stored in the result when there is one, and otherwise builds one from the
// roads. It sets position and scale; the name in the output is not touched.
int engeo_getPlaceLocation(NamedLocation *out, const GeoResult *place)
{
    if (!engeo_checkGeneration(place)) return 0;
    if (place->type < RESULT_POSTAL_CODE || place->type > 8) return 0;
    Rect rect;
    if (place->rectCount != 0) {
        int32_t cx = static_cast<int32_t>((int64_t(place->rect.left) + place->rect.right) / 2);
        int32_t cy = static_cast<int32_t>((int64_t(place->rect.bottom) + place->rect.top) / 2);
        int32_t w = place->rect.right - place->rect.left, h = place->rect.top - place->rect.bottom;
        // A single rectangle without duplicates is used as it is: its centre and longer side, with
        // no widening, settlement centring or fitting.
        if (place->rectCount == 1 && place->duplicateCount == 0) {
            out->x = cx;
            out->y = cy;
            rtlocation_setScale(out, w > h ? w : h);
            return 1;
        }
        // The upper bits of y give the latitude band; the sign is dropped and the band capped to
        // the table. The factor is fixed point with 4096 as one: a width of 1000 with factor 8192
        // becomes 2000, so halfW is 1000 on either side of the centre.
        int band = cy >> 16;
        band = band < 0 ? -band : band;
        int64_t s = gelookup_secLatitude(band >= GELOOKUP_BANDS ? GELOOKUP_BANDS - 1 : band);
        int32_t halfW = static_cast<int32_t>((int64_t(w) * s / 4096) >> 1),
                halfH = static_cast<int32_t>((int64_t(h) * s / 4096) >> 1);
        rect = Rect{cx - halfW, cy - halfH, cx + halfW, cy + halfH};
    } else {
        MapHandle map = engeo_resultMap(place);
        if (map == nullptr || !placeRectThroughRoads(&rect, place, map)) return 0;
    }
    // The name is cut at a comma in a local copy, leaving the result as it was. Postal codes skip
    // this step, as they do not name a settlement.
    if (place->type != RESULT_POSTAL_CODE) {
        char name[GEO_NAME_SIZE];
        engeo_copyName(name, place->name);
        engeo_cutAt(name, ',', 1);
        enpigeo_centreOnSettlement(&rect, name);
    }
    WorldPoint centre;
    int32_t scale = 0;
    engeo_fitRectangle(&rect, &centre, &scale);
    out->x = centre.x;
    out->y = centre.y;
    rtlocation_setScale(out, scale);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// House numbers.

namespace {

// Finds the point at fraction/256 of the segment's length, with fraction in 0 to 256, and the
// heading of travel there in 256ths of a turn. The heading is -1 when the piece holding the point
// has no length. Returns 0 if the segment cannot be read or has fewer than two points.
int pointAlongSegment(WorldPoint *point, int *direction, uint32_t segment, int32_t fraction, int onSide0)
{
    uint8_t *sector = road_findSector(segment);
    if (sector == nullptr || roadfile_lockSector(sector) == 0) return 0;
    RoadSegment s;
    WorldPoint pts[2 + FMT_SEG_MAX_SHAPE];
    int n = road_decodeSegment(&s, sector, segment) ? engeo_segmentPolyline(pts, sector, s) : 0;
    int flag = engeo_drivingSide(svm_getSectorMap(sector));
    // The decoded segment and its points are local copies, so the rest of the work needs no lock.
    roadfile_unlockSector(sector);
    if (n < 2) return 0;
    uint32_t lengths[1 + FMT_SEG_MAX_SHAPE], total = 0;
    for (int i = 0; i + 1 < n; ++i) total += lengths[i] = imath_hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    uint32_t target = static_cast<uint32_t>((uint64_t(total) * static_cast<uint32_t>(fraction)) / 256);
    // Whole pieces are taken off the target until it falls inside one; the loop stops at the last
    // piece. With lengths 100 and 300 and fraction 128 the target is 200: 100 remains on the
    // second piece, and within becomes 100 * 256 / 300 = 85.
    int i = 0;
    while (i + 2 < n && target > lengths[i]) target -= lengths[i++];
    // A piece of zero length is not divided by; the point is then its start.
    int32_t within = lengths[i] ? static_cast<int32_t>((uint64_t(target) * 256) / lengths[i]) : 0;
    if (within > 256) within = 256;
    point->x = pts[i].x + static_cast<int32_t>((int64_t(pts[i + 1].x - pts[i].x) * within) / 256);
    point->y = pts[i].y + static_cast<int32_t>((int64_t(pts[i + 1].y - pts[i].y) * within) / 256);
    if (lengths[i] == 0) {
        *direction = -1;
        return 1;
    }
    int r = imath_atan2(pts[i + 1].y - pts[i].y, pts[i + 1].x - pts[i].x);
    bool onewayForward = s.attributes & 2, onewayBack = s.attributes & 1;
    // The heading follows the digitised direction and is turned by half a circle when traffic runs
    // the other way: 200 becomes 72. Attribute bit 1 (value 2) keeps it and wins over bit 0, which
    // turns it. With neither set, the side and the map's driving side decide: side 0 turns when
    // driving on the right, side 1 when driving on the left.
    if (!onewayForward && (onewayBack || (onSide0 && flag == 0) || (!onSide0 && flag == 1))) r = (r + 128) & 255;
    *direction = r;
    return 1;
}

} // namespace

// Interpolates the number between the ends of the segment's matching range. On success
// out->houseNumber carries the heading of travel, or -1, and not the number. The name is written
// first, so it may have changed even when 0 is returned.
int engeo_getHouseNumberPosition(NamedLocation *out, const GeoResult *address)
{
    if (!engeo_checkGeneration(address)) return 0;
    if (address->type != RESULT_ADDRESS) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 10, "invalid resultType=%d\n", address->type);
        return 0;
    }
    MapHandle map = engeo_resultMap(address);
    if (map == nullptr) return 0;
    engeo_roadName(out->name, map, static_cast<int>(address->nameKey));
    uint8_t *sector = road_findSector(static_cast<uint32_t>(address->segment));
    HouseNumberRanges r;
    if (sector == nullptr || !road_getHouseNumberRanges(&r, sector, static_cast<uint32_t>(address->segment))) return 0;
    // For an address result parentKey is the house number itself.
    int32_t number = static_cast<int32_t>(address->parentKey), low, high;
    int side = 0;
    int32_t f = r.first0, l = r.last0;
    // The range test is made with the number as both ends. Side 0 is tried first and wins if both
    // sides hold the number.
    if (!engeo_clampHouseRange(&low, &high, r.first0, r.last0, r.mixed0, number, number)) {
        if (!engeo_clampHouseRange(&low, &high, r.first1, r.last1, r.mixed1, number, number)) return 0;
        side = 1;
        f = r.first1;
        l = r.last1;
    }
    // Signed: a descending range lies on the segment just as an ascending one.
    int64_t fraction = f == l ? 128 : ((int64_t(number) - f) * 256) / (int64_t(l) - f);
    // In a range from 1 to 99, number 25 gives 24 * 256 / 98 = 62; from 99 down to 1 it gives -74
    // * 256 / -98 = 193. The limits keep the value within what pointAlongSegment expects.
    if (fraction < 0) fraction = 0;
    if (fraction > 256) fraction = 256;
    WorldPoint p;
    int direction;
    if (!pointAlongSegment(&p, &direction, static_cast<uint32_t>(address->segment), static_cast<int32_t>(fraction),
                           side == 0))
        return 0;
    out->x = p.x;
    out->y = p.y;
    out->houseNumber = static_cast<int16_t>(direction);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Roads and crossings.

namespace {

// The road-name index of a segment's name at `position` of its sector's super sector.
int32_t roadNameAt(uint8_t *sector, int position)
{
    // Positions are local to a super sector, so a segment met through a node needs the one its own
    // sector refers to. The -1 for an unavailable super sector cannot equal a crossed road's
    // index, which is non-negative.
    uint8_t *super = svm_getSector(gebytes_readU32(sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
    if (super == nullptr) return -1;
    svm_lockSector(super);
    int32_t index = road_mapSectorNameIndex(super, position);
    svm_unlockSector(super);
    return index;
}

// A node of the segment carries a segment (other than `own`) named `crossed`.
bool nodeCrosses(uint32_t node, uint32_t own, int32_t crossed)
{
    RoadNode n;
    if (node == 0 || !road_getNodeEx(&n, node, 1)) return false;
    for (uint32_t i = 0; i < (n.flags & FMT_NODE_SEGMENT_MASK); ++i) {
        // The segment itself is passed over, or a road with two names would seem to cross itself.
        if (n.segments[i] == own) continue;
        uint8_t *sector;
        int32_t p1, p2;
        if (!engeo_segmentNamePositions(&p1, &p2, &sector, n.segments[i])) continue;
        if ((p1 >= 0 && roadNameAt(sector, p1) == crossed) || (p2 >= 0 && roadNameAt(sector, p2) == crossed))
            return true;
    }
    return false;
}

// What the walk over a road's segments gathers: the box around their end points, and the point so
// far nearest to the centre of that box. A segment of 0 means no candidate yet.
struct Extent {
    Rect rect;
    bool any;
    WorldPoint candidate;
    uint32_t segment;
    // Squared, and valid only for the current rect: when the box grows its centre moves, and this
    // has to be computed again.
    int64_t candidateDistance;
};

int64_t distanceToCentre(const Extent &e, const WorldPoint &p)
{
    int64_t cx = (int64_t(e.rect.left) + e.rect.right) / 2, cy = (int64_t(e.rect.bottom) + e.rect.top) / 2;
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
}

} // namespace

// Walks the sectors of a super sector for the segments named at `position`; `visit` returns
// true to stop.
template <typename Visit> bool engeo_findRoadSegmentInSector(MapHandle map, uint8_t *super, int position, Visit visit)
{
    int first = static_cast<int>(gebytes_readU16(super + FMT_RSS_FIRST_SECTOR)),
        end = static_cast<int>(gebytes_readU16(super + FMT_RSS_END_SECTOR));
    for (int k = first; k < end; ++k) {
        uint8_t *sector = engeo_sector(map, 0, k);
        // A sector that cannot be loaded or locked is skipped, and the search goes on with the
        // next.
        if (sector == nullptr || roadfile_lockSector(sector) == 0) continue;
        uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
        uint32_t stop = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1));
        RoadSegment s;
        bool done = false;
        for (uint32_t at = base; !done && at < stop && road_decodeSegment(&s, sector, at); at += s.recordSize) {
            bool named = ((s.attributes & FMT_SEG_NAME1) && s.nameIndex1 == position) ||
                         ((s.attributes & FMT_SEG_NAME2) && s.nameIndex2 == position);
            // The visitor runs while the sector is locked and must not keep the pointer; the lock
            // is released before a stop is passed on.
            if (named) done = visit(sector, s);
        }
        roadfile_unlockSector(sector);
        if (done) return true;
    }
    return false;
}

// Handles two requests. With road->segment negative it finds a point near the middle of the road's
// stretch in one place entry; otherwise road->segment is the name index of a crossed road, and the
// answer is the first node where both meet. The shared masks are overwritten, and the current
// search context still limits the area.
int engeo_getRoadLocationExtent(NamedLocation *out, const GeoResult *road, int32_t *scaleOut)
{
    if (!engeo_checkGeneration(road)) return 0;
    if (road->type != RESULT_ROAD) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 10, "resultType[%d] != RESULT_ROAD", road->type);
        return 0;
    }
    MapHandle map = engeo_resultMap(road);
    if (map == nullptr) return 0;
    const GeoSearchContext &c = g_geo.context;
    int count = engeo_placeEntryCount(map);
    int entry = static_cast<int>(road->parentKey);
    if (entry < 0 || entry >= count) return 0;
    // Only the road's own place entry stays marked, so without an area just the super sectors of
    // that entry are visited.
    std::memset(g_geo.entries, 0, static_cast<size_t>(count / 8 + 1));
    geo_setBit(g_geo.entries, static_cast<uint32_t>(entry));
    Rect area = engeo_squareAroundPosition(c.centreX, c.centreY, c.areaSide);
    if (c.noArea ? engeo_markSuperSectorsOfEntries(map) == 0 : engeo_markSuperSectorsInArea(map, &area) == 0) return 0;
    Extent ext{};
    bool crossingFound = false;
    WorldPoint crossing{};
    for (int i = 0; i < engeo_superSectorCount(map, 0) && !crossingFound; ++i) {
        if (!geo_bit(g_geo.supers, static_cast<uint32_t>(i))) continue;
        uint8_t *super = engeo_superSector(map, 0, i);
        if (super == nullptr) continue;
        svm_lockSector(super);
        int slots = static_cast<int>(gebytes_readU16(super + FMT_RSS_SLOT_COUNT)),
            names = static_cast<int>(gebytes_readU16(super + FMT_RSS_NAME_COUNT));
        int slot = -1, position = -1;
        // This search needs the slots in ascending order of place entry. A hit sets lo and hi
        // equal, which ends the loop.
        for (int lo = 0, hi = slots; lo < hi;) {
            int mid = (lo + hi) / 2, v = road_getSuperSectorPlace(super, mid);
            if (v == entry) slot = lo = hi = mid;
            else if (v < entry) lo = mid + 1;
            else hi = mid;
        }
        // The name index fills the low 20 bits and the slot the bits above: index 5 in slot 3 is
        // 0x300005. If no slot was found the value is meaningless, and the loop below does not
        // run.
        uint32_t wanted = road->nameKey | static_cast<uint32_t>(slot) << 20;
        for (int lo = 0, hi = names; slot >= 0 && lo < hi;) {
            int mid = (lo + hi) / 2;
            uint32_t v = static_cast<uint32_t>(road_mapSectorNameIndex(super, mid)) |
                         static_cast<uint32_t>(road_getNamePlaceSlot(super, mid)) << 20;
            // Names are ordered by name index first and slot second, so the low 20 bits are
            // compared before the whole word: 0x300005 comes before 0x100006 although it is the
            // larger number.
            if (v == wanted) position = lo = hi = mid;
            else if ((v & 0xFFFFF) < (wanted & 0xFFFFF) || ((v & 0xFFFFF) == (wanted & 0xFFFFF) && v < wanted))
                lo = mid + 1;
            else hi = mid;
        }
        if (position >= 0) {
            crossingFound =
                engeo_findRoadSegmentInSector(map, super, position, [&](uint8_t *sector, const RoadSegment &s) {
                    // In crossing mode each end node is tested, and the walk stops at the first
                    // that carries the other road and has a readable position. The extent stays
                    // empty in this mode.
                    if (road->segment >= 0) {
                        for (uint32_t node : {s.end1, s.end2}) {
                            if (nodeCrosses(node, s.address, road->segment) && road_getNodePosition(&crossing, node))
                                return true;
                        }
                        return false;
                    }
                    WorldPoint pts[2 + FMT_SEG_MAX_SHAPE];
                    int n = engeo_segmentPolyline(pts, sector, s);
                    if (n < 2) return false;
                    // The middle shape point may become the candidate, but the box is grown from
                    // the two ends alone.
                    WorldPoint ends[3] = {pts[0], pts[n - 1], pts[n / 2]};
                    Rect before = ext.rect;
                    for (int k = 0; k < 2; ++k) {
                        if (!ext.any) ext.rect = Rect{ends[k].x, ends[k].y, ends[k].x, ends[k].y};
                        gerect_extend(&ext.rect, ends[k].x, ends[k].y);
                        ext.any = true;
                    }
                    // If the box grew, the stored distance refers to the old centre and would be
                    // compared wrongly with the new points, so it is measured again first.
                    if (std::memcmp(&before, &ext.rect, sizeof before) != 0 && ext.segment)
                        ext.candidateDistance = distanceToCentre(ext, ext.candidate);
                    for (const WorldPoint &p : ends) {
                        int64_t d = distanceToCentre(ext, p);
                        if (ext.segment == 0 || d < ext.candidateDistance) {
                            ext.candidate = p;
                            ext.candidateDistance = d;
                            ext.segment = s.address;
                        }
                    }
                    return false;
                });
        }
        svm_unlockSector(super);
    }
    if (crossingFound) {
        engeo_roadName(out->name, map, static_cast<int>(road->nameKey));
        out->x = crossing.x;
        out->y = crossing.y;
        out->houseNumber = RTLOCATION_NONE;
        return 1;
    }
    // A crossing that was asked for but not found ends here; so does a road with no usable
    // segment.
    if (road->segment >= 0 || ext.segment == 0) return 0;
    engeo_roadName(out->name, map, static_cast<int>(road->nameKey));
    WorldPoint centre{static_cast<int32_t>((int64_t(ext.rect.left) + ext.rect.right) / 2),
                      static_cast<int32_t>((int64_t(ext.rect.bottom) + ext.rect.top) / 2)};
    GeoSegmentDistance d;
    WorldPoint middle;
    int direction;
    // The chosen segment is measured against the centre of the extent to get a point on the road
    // itself. If no piece of it counted, the candidate from the walk is used.
    if (engeo_measureSegmentDistance(&d, ext.segment, &centre, -1) && d.distance < 0x10000000) {
        out->x = d.x;
        out->y = d.y;
        // An end node is shared with the next segment, perhaps of the neighbouring district,
        // and the nearest road there could be either: the location stays inside its own stretch.
        if ((d.position == 0 || d.position >= 256) && pointAlongSegment(&middle, &direction, ext.segment, 128, 1)) {
            out->x = middle.x;
            out->y = middle.y;
        }
    } else {
        out->x = ext.candidate.x;
        out->y = ext.candidate.y;
    }
    out->houseNumber = RTLOCATION_NONE;
    // The scale is optional and covers the whole extent. The fitted centre is dropped, so the
    // location stays on the road. A crossing returns earlier and leaves *scaleOut unset.
    if (scaleOut) {
        WorldPoint fitted;
        engeo_fitRectangle(&ext.rect, &fitted, scaleOut);
    }
    return 1;
}

int engeo_getRoadLocation(NamedLocation *out, const GeoResult *road)
{
    return engeo_getRoadLocationExtent(out, road, nullptr);
}

// Passing null restores the built-in fit.
void engeo_setFitRectangle(EngeoFitFn fn) { g_fit = fn ? fn : fitWithoutView; }

int engeo_fitRectangle(const Rect *rect, WorldPoint *centre, int32_t *scale) { return g_fit(rect, centre, scale); }

void engeo_setDisplayedRoadLevel(EngeoRoadLevelFn fn) { g_roadLevel = fn; }
int engeo_getDisplayedRoadLevel() { return g_roadLevel != nullptr ? g_roadLevel() : 7; }

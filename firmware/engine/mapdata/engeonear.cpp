// The nearest road to a position: the segment metric (distance, travel direction, side and
// position along it), the search of the maps around a position, the house number estimated
// there, and the road names and description of a position built on it.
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

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A segment with no usable piece reports exactly this value: engeo_measureDecoded starts its best
// at 1073741824 and shifts it right by 2, which gives 0x10000000.
constexpr int32_t NO_DISTANCE = 0x10000000;
constexpr int32_t SEARCH_SIDE = 10000;
// Directions run from 0 to 255 for a full circle, so 20 is about 28 degrees to either side.
constexpr int HEADING_TOLERANCE = 20;

int latitudeBand(int32_t y)
{
    int band = std::abs(y >> 16);
    return band >= GELOOKUP_BANDS ? GELOOKUP_BANDS - 1 : band;
}

// The smaller angle between two directions, 0 to 128. The mask handles the wrap: 250 against 6
// gives 244, which folds to 12.
int angleGap(int a, int b)
{
    int d = (a - b) & 255;
    return d > 128 ? 256 - d : d;
}

// Coordinates relative to the segment's first point, scaled for the latitude. They are 64 bits
// wide because the difference of two 32-bit coordinates may not fit in 32.
struct Local {
    int64_t x, y;
};

} // namespace

// The segment's polyline in world units: start node, shape points, end node. Returns the count.
int engeo_segmentPolyline(WorldPoint *points, uint8_t *sector, const RoadSegment &s)
{
    int n = 0;
    if (!road_decodeNodePosition(&points[n], sector, s.end1)) return 0;
    ++n;
    int shapes = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
    for (int i = 0; i < shapes; ++i) points[n++] = road_getShapePoint(&s, sector, i);
    // An end node address of 0 means there is none, and the polyline stops at the last shape
    // point; an end node that cannot be read is left out likewise.
    if (s.end2 != 0) {
        // Most end nodes lie in the segment's own sector, which is locked already.
        uint32_t start = gebytes_readU32(sector + FMT_RS_START), end = gebytes_readU32(sector + FMT_RS_END);
        WorldPoint e;
        bool local = s.end2 >= start && s.end2 < end && end - s.end2 >= 5;
        if (local ? road_decodeNodePosition(&e, sector, s.end2) : road_getNodePosition(&e, s.end2)) points[n++] = e;
    }
    return n;
}

// Projects the point on each piece of the polyline and keeps the nearest. A heading of 0 or more
// admits just the pieces that can be driven along it; a negative one applies no such filter.
// Returns 0 for fewer than two points, but 1 with NO_DISTANCE when no piece qualifies, so callers
// must look at the distance too.
int engeo_measureDecoded(GeoSegmentDistance *out, uint8_t *sector, const RoadSegment &s, const WorldPoint *point,
                         int heading)
{
    std::memset(out, 0, sizeof *out);
    out->distance = NO_DISTANCE;
    out->direction = -1;
    WorldPoint world[2 + FMT_SEG_MAX_SHAPE];
    int n = engeo_segmentPolyline(world, sector, s);
    if (n < 2) return 0;
    // x shrinks with the latitude of the point, while y uses band 0, so that both axes have the
    // same scale. The conversion back to world units below uses the same two bands; they must
    // change together.
    const int64_t cosX = gelookup_cosLatitude(latitudeBand(point->y)), cosY = gelookup_cosLatitude(0);
    const WorldPoint o = world[0];
    auto local = [&](const WorldPoint &q) {
        return Local{((q.x - int64_t(o.x)) * cosX) >> 10, ((q.y - int64_t(o.y)) * cosY) >> 10};
    };
    const Local p = local(*point);
    // Value 1 allows travel from end to start only, 2 from start to end only. 3 is measured as if
    // open both ways; offerNearestSegment weighs such roads afterwards.
    uint32_t bits = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (bits == 3) bits = 0;
    const bool forwardAllowed = bits != 1, reverseAllowed = bits != 2;
    int64_t best = 1073741824;
    uint32_t total = 0;
    for (int i = 0; i + 1 < n; ++i) {
        Local a = local(world[i]), b = local(world[i + 1]);
        int32_t dx = static_cast<int32_t>(b.x - a.x), dy = static_cast<int32_t>(b.y - a.y);
        uint32_t pieceLength = imath_hypot(dx >> 2, dy >> 2);
        if (dx == 0 && dy == 0) continue;
        int r = imath_atan2(dy, dx);
        int direction = 0;
        bool counts = true;
        if (heading >= 0 && r >= 0) {
            // The drawn direction is tried first, then its reverse. With r 10 and heading 140 the
            // forward gap is 126, but the reverse direction 138 is 2 away, so the piece counts as
            // driven backwards if the road allows it.
            if (forwardAllowed && angleGap(r, heading) <= HEADING_TOLERANCE) direction = 1;
            else if (reverseAllowed && angleGap((r + 128) & 255, heading) <= HEADING_TOLERANCE) direction = -1;
            else counts = false;
        } else if (heading < 0) {
            direction = bits == 1 ? -1 : (bits == 2 ? 1 : 0);
        }
        if (counts) {
            int32_t qx, qy;
            imath_projectOnSegment(&qx, &qy, static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                                   static_cast<int32_t>(b.x), static_cast<int32_t>(b.y), static_cast<int32_t>(p.x),
                                   static_cast<int32_t>(p.y));
            int64_t ex = qx - p.x, ey = qy - p.y;
            uint64_t sum = static_cast<uint64_t>(ex * ex + ey * ey);
            int64_t d = imath_sqrt64(static_cast<uint32_t>(sum), static_cast<uint32_t>(sum >> 32));
            // Strictly nearer: where two pieces tie at their common shape point, the earlier one
            // keeps the result.
            if (d < best) {
                best = d;
                out->x = o.x + static_cast<int32_t>((int64_t(qx) * gelookup_secLatitude(latitudeBand(point->y))) >> 14);
                out->y = o.y + static_cast<int32_t>((int64_t(qy) * gelookup_secLatitude(0)) >> 14);
                // total does not include this piece yet, so this is the length of the pieces
                // before it plus the way from its start to the projected point.
                out->lengthToPoint =
                    total + imath_hypot(static_cast<int32_t>(qx - a.x) >> 2, static_cast<int32_t>(qy - a.y) >> 2);
                // The side refers to the drawn direction from a to b, not to the direction of
                // travel.
                out->side =
                    imath_sideOfLine(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                                     static_cast<int32_t>(b.y), static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
                out->decided = direction != 0;
                out->forward = direction > 0;
                out->direction = direction < 0 ? (r + 128) & 255 : r;
            }
        }
        // Pieces ruled out by the heading add their length too, so the position refers to the
        // whole segment.
        total += pieceLength;
    }
    out->totalLength = total;
    // Lengths are rounded piece by piece, so the sum up to the point could pass the total; the
    // limit keeps the position at 256 or below.
    if (out->lengthToPoint > total) out->lengthToPoint = total;
    out->distance = static_cast<int32_t>(best >> 2);
    // In 256ths from the start node: 30 of 120 gives 64, the full length 256. A total of 0 is put
    // at the middle, which also avoids the division by zero.
    out->position = total == 0 ? 128 : static_cast<uint32_t>((uint64_t(out->lengthToPoint) * 256) / total);
    return 1;
}

int engeo_measureSegmentDistance(GeoSegmentDistance *out, uint32_t segment, const WorldPoint *point, int heading)
{
    std::memset(out, 0, sizeof *out);
    out->distance = NO_DISTANCE;
    uint8_t *sector = road_findSector(segment);
    if (sector == nullptr || roadfile_lockSector(sector) == 0) return 0;
    RoadSegment s;
    int ok = road_decodeSegment(&s, sector, segment) && engeo_measureDecoded(out, sector, s, point, heading);
    roadfile_unlockSector(sector);
    return ok;
}

namespace {

struct Nearest {
    RoadLocation *out;
    int32_t best;
    WorldPoint point;
    int heading;
    int level;
    // It must start false: a segment with no usable piece has distance NO_DISTANCE, equal to the
    // starting best, and the tie rule in offerNearestSegment then refuses it because of this
    // value.
    bool bestBarred;
};

// No car may drive it: closed both ways, or no entry at both ends.
bool barredToCars(uint32_t attributes)
{
    return (attributes & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK ||
           (attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK;
}

// Both found points are ends of their segments, a unit or two apart (each is projected apart).
bool sameEnd(const GeoSegmentDistance &d, const RoadLocation &found)
{
    bool end = d.lengthToPoint == 0 || d.lengthToPoint == d.totalLength;
    bool foundEnd = found.fraction == 0 || found.fraction == 256;
    return end && foundEnd && std::abs(d.x - found.x) <= 2 && std::abs(d.y - found.y) <= 2;
}

void offerNearestSegment(Nearest &n, uint8_t *sector, const RoadSegment &s)
{
    GeoSegmentDistance d;
    if (!engeo_measureDecoded(&d, sector, s, &n.point, n.heading) || d.distance > n.best) return;
    // Where roads a car may and may not drive meet at one point (a barrier the map cuts them at),
    // the place is on the one a car may drive: on the other no car got in or out.
    bool barred = barredToCars(s.attributes);
    // At equal distance the held segment stays, unless the new one is open to cars, the held one
    // is not, and both were met at a common end.
    if (d.distance == n.best && (barred || !n.bestBarred || !sameEnd(d, *n.out))) return;
    n.best = d.distance;
    n.bestBarred = barred;
    RoadLocation *o = n.out;
    o->segment = s.address;
    o->fraction = d.position;
    o->x = d.x;
    o->y = d.y;
    o->number = d.direction;
    o->numberSet = d.decided ? 1 : 0;
    // An undecided direction counts as toward the end node. The remaining distance follows from
    // it: 100 along a length of 400 leaves 300 toward the end, or 100 toward the start.
    o->towardEnd = d.forward || !d.decided ? 1 : 0;
    o->distToDestNode = o->towardEnd ? d.totalLength - d.lengthToPoint : d.lengthToPoint;
    o->side = d.side;
    o->level = n.level;
}

// Positions [low, high] of a super sector's name table whose road-name index lies in `range`.
bool namePositions(uint8_t *super, const GeoRange &range, int *low, int *high)
{
    int count = static_cast<int>(gebytes_readU16(super + FMT_RSS_NAME_COUNT));
    // Two binary searches, which need the name indexes to ascend with the position. With indexes
    // 3, 7, 7, 12 and the range 5 to 8, the first stops at position 1 and the second at 3, so the
    // result is 1 to 2.
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (road_mapSectorNameIndex(super, mid) < range.low) lo = mid + 1;
        else hi = mid;
    }
    *low = lo;
    hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (road_mapSectorNameIndex(super, mid) <= range.high) lo = mid + 1;
        else hi = mid;
    }
    *high = lo - 1;
    return *low <= *high;
}

bool squareOverlaps(const uint8_t *header, int xAt, int yAt, int sideAt, const Rect &square)
{
    WorldPoint centre{static_cast<int32_t>(gebytes_readU32(header + xAt)),
                      static_cast<int32_t>(gebytes_readU32(header + yAt))};
    int32_t r[4];
    road_squareAround(r, &centre, static_cast<int32_t>(gebytes_readU32(header + sideAt)));
    Rect box{r[0], r[1], r[2], r[3]};
    return gerect_overlaps(&box, &square) != 0;
}

// Narrows from maps to super sectors to sectors, then offers the segments that pass the class and
// name filters. Single segments are not tested against the square, so one outside it can win if
// its sector overlaps. Returns whether this pass lowered the best distance.
bool searchPass(Nearest &n, const char *name, int maxClass, int requestedLevel, const Rect &square)
{
    bool found = false;
    MapHandle *maps = englobal_getRoadMaps();
    for (int m = 0; m < englobal_getRoadMapCount(); ++m) {
        MapHandle map = maps[m];
        Rect bounds;
        if (!engeo_isEligible(map) || !engeo_mapRect(&bounds, map) || !gerect_overlaps(&bounds, &square)) continue;
        GeoRange range{0, 0x7FFFFFFF};
        if (name[0]) {
            // The names that begin with it byte for byte (see ownRoadRange, engeoroad.cpp).
            range = engeo_lookupRange(map, GEO_LIST_ROADS, name, g_geo.context.prefixMatch ? GEO_PREFIX : GEO_EXACT);
            if (range.empty()) continue;
        }
        int level = requestedLevel;
        // Level 4 asks for the lowest numbered level that has super sectors, chosen for each map
        // on its own; a map with none is skipped.
        if (level == 4) {
            level = -1;
            for (int l = 0; l < FMT_ROAD_LEVELS && level < 0; ++l)
                if (engeo_superSectorCount(map, l) > 0) level = l;
            if (level < 0) continue;
        }
        n.level = level;
        int32_t rect[4] = {square.left, square.bottom, square.right, square.top};
        int first, last;
        if (!road_findSuperSectorRange(&first, &last, map, level, rect)) continue;
        for (int i = first; i <= last; ++i) {
            uint8_t *super = engeo_superSector(map, level, i);
            if (super == nullptr || !squareOverlaps(super, FMT_RSS_X, FMT_RSS_Y, FMT_RSS_SIDE, square)) continue;
            svm_lockSector(super);
            int low = 0, high = 0x7FFFFFFF;
            // Segments hold positions in their super sector's name table, not indexes of the map's
            // road list, so the range is translated anew for each super sector.
            bool any = !name[0] || namePositions(super, range, &low, &high);
            int sectorFirst = static_cast<int>(gebytes_readU16(super + FMT_RSS_FIRST_SECTOR));
            int sectorEnd = static_cast<int>(gebytes_readU16(super + FMT_RSS_END_SECTOR));
            for (int k = sectorFirst; any && k < sectorEnd; ++k) {
                uint8_t *sector = engeo_sector(map, level, k);
                if (sector == nullptr || !squareOverlaps(sector, FMT_RS_X, FMT_RS_Y, FMT_RS_SIDE, square)) continue;
                if (roadfile_lockSector(sector) == 0) continue;
                uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
                uint32_t end = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1));
                RoadSegment s;
                // The step to the next record is the decoded size of this one, so a record that
                // fails to decode ends the sector.
                for (uint32_t at = base; at < end && road_decodeSegment(&s, sector, at); at += s.recordSize) {
                    int roadClass = static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
                    if (roadClass > maxClass) continue;
                    if (name[0]) {
                        bool named = ((s.attributes & FMT_SEG_NAME1) && s.nameIndex1 >= low && s.nameIndex1 <= high) ||
                                     ((s.attributes & FMT_SEG_NAME2) && s.nameIndex2 >= low && s.nameIndex2 <= high);
                        if (!named) continue;
                    }
                    int32_t before = n.best;
                    offerNearestSegment(n, sector, s);
                    if (n.best < before) found = true;
                }
                roadfile_unlockSector(sector);
            }
            svm_unlockSector(super);
        }
    }
    return found;
}

// Interpolates in the number range of one side of the road, leaving 0 when there is none. It also
// settles out->number where the direction was undecided.
void estimateHouseNumber(RoadLocation *out, int whereHeading)
{
    out->houseNumberAt = 0;
    uint8_t *sector = road_findSector(out->segment);
    HouseNumberRanges r;
    if (sector == nullptr || !road_getHouseNumberRanges(&r, sector, out->segment)) return;
    int flag = engeo_drivingSide(svm_getSectorMap(sector));
    int range;
    // With a known direction the driving side gives the range: flag 1 and travel toward the end
    // give range 0, and changing either of the two gives range 1.
    if (out->numberSet) {
        range = out->towardEnd == flag ? 0 : 1;
    } else if (out->side < 0) {
        // Without a direction, the side the point lies on gives the range. The drawn direction is
        // then turned where the rule above would need travel toward the start, which for range 0
        // is under flag 0.
        range = 0;
        if (flag == 0) out->number = (out->number + 128) & 255;
    } else if (out->side > 0) {
        range = 1;
        if (flag == 1) out->number = (out->number + 128) & 255;
    } else {
        // Exactly on the line, the caller's heading is reported and the range is that of travel
        // toward the end.
        out->number = whereHeading;
        range = flag == 1 ? 0 : 1;
    }
    int32_t f = range == 0 ? r.first0 : r.first1, l = range == 0 ? r.last0 : r.last1;
    uint8_t mixed = range == 0 ? r.mixed0 : r.mixed1;
    if (f == 0) {
        f = range == 0 ? r.first1 : r.first0;
        l = range == 0 ? r.last1 : r.last0;
        mixed = range == 0 ? r.mixed1 : r.mixed0;
    }
    if (f <= 0 || l <= 0) return;
    // Rounded to the nearest number, then to an even step, which keeps the parity of the first
    // number on a side that is not mixed. From 1 to 99 at fraction 64, (98 * 64 + 128) >> 8 is 25,
    // the mask makes it 24, and the result is 25.
    int64_t v = ((int64_t(l) - f) * out->fraction + 128) >> 8;
    if (!mixed) v &= ~int64_t(1);
    v += f;
    int64_t lo = f < l ? f : l, hi = f < l ? l : f;
    // The mask can step past the end of a descending range: 10 to 5 at fraction 256 gives -6 and
    // so 4, which is raised to 5.
    out->houseNumberAt = static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace

// Searches first with the caller's name and heading and, if that finds nothing, with neither, so
// that a name or heading that fits no road nearby can still give a result. The class limit and the
// level stay the same. Returns 0 with segment 0 on failure.
int engeo_findNearestRoad(RoadLocation *out, const NamedLocation *where, uint8_t maxClass, uint8_t level)
{
    std::memset(out, 0, sizeof *out);
    char name[GEO_NAME_SIZE];
    std::memcpy(name, where->name, GEO_NAME_SIZE - 1);
    name[GEO_NAME_SIZE - 1] = '\0';
    engeo_cutAt(name, ',', 1);
    Nearest n{out, NO_DISTANCE, {where->x, where->y}, rtlocation_heading(where), level, false};
    int32_t r[4];
    road_squareAround(r, &n.point, SEARCH_SIDE);
    Rect square{r[0], r[1], r[2], r[3]};
    if (!searchPass(n, name, maxClass, level, square)) {
        // -1 turns the heading filter off. n.best is still NO_DISTANCE here, since a pass that
        // found nothing has not lowered it.
        n.heading = -1;
        if (!searchPass(n, "", maxClass, level, square)) {
            out->segment = 0;
            return 0;
        }
    }
    estimateHouseNumber(out, rtlocation_heading(where));
    return 1;
}

int engeo_getRoadNamesAt(NamedLocation *out, const WorldPoint *position, int16_t direction, const char *name,
                         uint8_t maxClass)
{
    // The direction travels in the houseNumber field, here and in `out` on return. Clearing the
    // location first leaves a missing name empty, which applies no name filter.
    NamedLocation where;
    std::memset(&where, 0, sizeof where);
    if (name) engeo_copyName(where.name, name);
    where.x = position->x;
    where.y = position->y;
    where.houseNumber = direction;
    RoadLocation found;
    if (!engeo_findNearestRoad(&found, &where, maxClass, 4)) return 0;
    char second[GEO_NAME_SIZE];
    road_getSegmentNames(found.segment, out->name, second);
    out->x = found.x;
    out->y = found.y;
    out->houseNumber = static_cast<int16_t>(found.number);
    return 1;
}

int engeo_getRoadNamesAtDisplayedLevel(NamedLocation *out, const WorldPoint *position, int16_t direction,
                                       const char *name)
{
    return engeo_getRoadNamesAt(out, position, direction, name, static_cast<uint8_t>(engeo_getDisplayedRoadLevel()));
}

int engeo_segmentNamePositions(int32_t *name1, int32_t *name2, uint8_t **sector, uint32_t address)
{
    *name1 = *name2 = -1;
    *sector = road_findSector(address);
    RoadSegment s;
    // The sector pointer is handed out even when the segment cannot be read; both positions are
    // then -1.
    if (*sector == nullptr || !road_getSegment(&s, address)) return 0;
    if (s.attributes & FMT_SEG_NAME1) *name1 = s.nameIndex1;
    if (s.attributes & FMT_SEG_NAME2) *name2 = s.nameIndex2;
    return *name1 >= 0 || *name2 >= 0;
}

// The place entry of a segment: its name reference gives the slot of its super sector.
int engeo_segmentPlaceEntry(uint8_t *sector, const RoadSegment &s)
{
    uint8_t *super = svm_getSector(gebytes_readU32(sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
    if (super == nullptr || !(s.attributes & (FMT_SEG_NAME1 | FMT_SEG_NAME2))) return -1;
    int position = (s.attributes & FMT_SEG_NAME1) ? s.nameIndex1 : s.nameIndex2;
    svm_lockSector(super);
    // Two steps under one lock: from the name's position to its slot, then from the slot to the
    // place entry. A name without a slot gives -1.
    int32_t slot = road_getNamePlaceSlot(super, position);
    int32_t entry = slot < 0 ? -1 : road_getSuperSectorPlace(super, slot);
    svm_unlockSector(super);
    return entry;
}

// Starts from a cleared result, so texts that are not available stay empty. A return of 0 can
// leave names and position filled in, so callers must go by the return value.
int engeo_describePosition(RoadInfo *out, const NamedLocation *where)
{
    std::memset(out, 0, sizeof *out);
    RoadLocation found;
    if (!engeo_findNearestRoad(&found, where, 7, 4) || found.segment == 0) return 0;
    road_getSegmentNames(found.segment, out->roadName, out->secondName);
    out->x = found.x;
    out->y = found.y;
    uint8_t *sector = road_findSector(found.segment);
    if (sector == nullptr || roadfile_lockSector(sector) == 0) return 0;
    MapHandle map = svm_getSectorMap(sector);
    out->drivingSide = static_cast<uint8_t>(engeo_drivingSide(map));
    RoadSegment s;
    // A segment that fails to decode costs just these details; the names, the position and the
    // house number are still returned.
    if (road_decodeSegment(&s, sector, found.segment)) {
        out->roadClass = static_cast<uint8_t>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
        out->segmentLength = s.length;
        out->directionBit0 = s.attributes & 1;
        out->directionBit1 = (s.attributes >> 1) & 1;
        GeoPlaceEntry e;
        int entry = engeo_segmentPlaceEntry(sector, s);
        if (entry >= 0 && engeo_readPlaceEntry(&e, map, entry)) {
            for (int l = 0; l < GEO_LEVELS; ++l)
                if (e.levels[l]) engeo_placeName(out->placeNames[l], map, e.levels[l]);
            if (e.postal) engeo_postalName(out->postalCode, map, e.postal);
        }
        HouseNumberRanges r;
        if ((s.attributes & FMT_SEG_HOUSE_NUMBERS) && road_getHouseNumberRanges(&r, sector, found.segment)) {
            out->mixed0 = r.mixed0;
            out->mixed1 = r.mixed1;
            // A first number of 0 marks a side without numbers; its texts stay empty.
            if (r.first0) {
                std::snprintf(out->firstNumber0, sizeof out->firstNumber0, "%d", r.first0);
                std::snprintf(out->lastNumber0, sizeof out->lastNumber0, "%d", r.last0);
            }
            if (r.first1) {
                std::snprintf(out->firstNumber1, sizeof out->firstNumber1, "%d", r.first1);
                std::snprintf(out->lastNumber1, sizeof out->lastNumber1, "%d", r.last1);
            }
        }
    }
    roadfile_unlockSector(sector);
    engeo_mapName(out->mapName, map);
    if (found.houseNumberAt) std::snprintf(out->houseNumber, sizeof out->houseNumber, "%d", found.houseNumberAt);
    return 1;
}

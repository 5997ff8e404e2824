// Road segments for routing: whole and partial shapes in either direction, heading vectors at
// a node, a node's manoeuvre records, and the road-name and traffic-side utilities.
#include "engine/routing/rtroadsegment.h"

#include "engine/general/enlog.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"

#include <cstdlib>

namespace {

int shapePointCount(const RoadSegment *segment)
{
    return static_cast<int>((segment->attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
}

// Every point of the segment from its first node; the count (0 when the sector is gone).
int allPoints(const RoadSegment *segment, WorldPoint *points)
{
    uint8_t *sector = road_findSector(segment->address);
    RoadSectorLock lock(sector);
    // Either end may be a glue node of another map (a segment met through the glue carries it),
    // so both are looked up by address rather than in the segment's sector.
    if (sector == nullptr || !lock.held() || !road_getNodePosition(&points[0], segment->end1)) return 0;
    int n = 1;
    for (int i = 0; i < shapePointCount(segment); ++i) points[n++] = road_getShapePoint(segment, sector, i);
    if (segment->end2 != 0 && road_getNodePosition(&points[n], segment->end2)) ++n;
    return n;
}

void append(SegmentShape *out, const WorldPoint &p)
{
    if (out->count > 0 && out->points[out->count - 1].x == p.x && out->points[out->count - 1].y == p.y) return;
    out->points[out->count++] = p;
}

// The piece of the shape nearest to the point, and the projection's position along it.
int nearestPiece(const WorldPoint *points, int n, const WorldPoint &p, int32_t *fraction)
{
    int best = -1;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i + 1 < n; ++i) {
        int32_t x, y;
        int32_t f =
            imath_projectOnSegment(&x, &y, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, p.x, p.y);
        int64_t dx = int64_t(x) - p.x, dy = int64_t(y) - p.y, d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            *fraction = f;
        }
    }
    return best;
}

} // namespace

int rtroadsegment_getShape(const RoadSegment *segment, int reversed, SegmentShape *out)
{
    WorldPoint points[RTROUTE_SHAPE_POINTS];
    out->count = 0;
    out->reversed = reversed ? 1 : 0;
    int n = allPoints(segment, points);
    for (int i = 0; i < n; ++i) out->points[i] = points[reversed ? n - 1 - i : i];
    out->count = static_cast<uint32_t>(n);
    return n > 0;
}

int rtroadsegment_getShapeById(uint32_t segment, SegmentShape *out)
{
    RoadSegment s;
    out->count = 0;
    if (!road_getSegment(&s, segment)) return 0;
    return rtroadsegment_getShape(&s, 0, out);
}

int rtroadsegment_getPartialShape(const RoadSegment *segment, const WorldPoint *from, const WorldPoint *to,
                                  SegmentShape *out)
{
    WorldPoint points[RTROUTE_SHAPE_POINTS];
    out->count = 0;
    out->reversed = 0;
    int n = allPoints(segment, points);
    if (n < 2) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Less than two vertices found!");
        return 0;
    }
    int32_t fromFraction = 0, toFraction = 0;
    int a = nearestPiece(points, n, *from, &fromFraction), b = nearestPiece(points, n, *to, &toFraction);
    if (a < 0 || b < 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "!startIndex || !endIndex");
        return 0;
    }
    out->reversed = b < a || (a == b && toFraction < fromFraction) ? 1 : 0;
    append(out, *from);
    if (a < b)
        for (int k = a + 1; k <= b; ++k) append(out, points[k]);
    else
        for (int k = a; k > b; --k) append(out, points[k]);
    append(out, *to);
    return 1;
}

int rtroadsegment_getPartialShapeById(uint32_t segment, const WorldPoint *from, const WorldPoint *to, SegmentShape *out)
{
    RoadSegment s;
    out->count = 0;
    if (!road_getSegment(&s, segment)) return 0;
    return rtroadsegment_getPartialShape(&s, from, to, out);
}

int rtroadsegment_getHeadingVector(const RoadSegment *segment, uint32_t node, WorldPoint *out)
{
    *out = {0, 0};
    WorldPoint points[RTROUTE_SHAPE_POINTS];
    int n = node != 0 && (node == segment->end1 || node == segment->end2) ? allPoints(segment, points) : 0;
    if (n < 2) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Invalid input: segment does not have specified node");
        return 0;
    }
    bool fromFirst = node == segment->end1;
    const WorldPoint &origin = points[fromFirst ? 0 : n - 1];
    // The first point far enough from the node to give a direction, else the far end.
    WorldPoint d{points[fromFirst ? n - 1 : 0].x - origin.x, points[fromFirst ? n - 1 : 0].y - origin.y};
    for (int k = 1; k + 1 < n; ++k) {
        const WorldPoint &p = points[fromFirst ? k : n - 1 - k];
        int32_t dx = p.x - origin.x, dy = p.y - origin.y;
        if ((dx & 0xFF) != 0 || (dy & 0xFF) != 0) {
            d = {dx, dy};
            break;
        }
    }
    int shift = std::abs(d.x) < 64 && std::abs(d.y) < 64 ? 10 : 12;
    out->x = static_cast<int32_t>((int64_t(d.x) * gelookup_cosLatitude(gelookup_latitudeBand(origin.y))) >> shift);
    out->y = static_cast<int32_t>((int64_t(d.y) * gelookup_cosLatitude(0)) >> shift);
    return 1;
}

int rtroadnode_getManoeuvres(const RoadNode *node, RoadManoeuvre *out)
{
    uint8_t *sector = road_findSector(node->address);
    RoadSectorLock lock(sector);
    RoadNode fresh; // its manoeuvre offsets are readable only under this lock
    if (sector == nullptr || !road_decodeNode(&fresh, sector, node->address, 0) || fresh.manoeuvres == nullptr)
        return 0;
    int count = static_cast<int>((fresh.flags & FMT_NODE_MANOEUVRE_MASK) >> FMT_NODE_MANOEUVRE_SHIFT);
    for (int i = 0; i < count; ++i)
        if (!road_getManoeuvre(&out[i], sector, gebytes_readU16(fresh.manoeuvres + 2 * i))) return i;
    return count;
}

int rtutil_compareRoadNames(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (*a == '$' && *b == '$') return 0;
        if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        if (*a == '\0') return 0;
    }
}

int rtutil_isRightHandTraffic(const uint8_t *sector) { return engeo_drivingSide(svm_getSectorMap(sector)) == 0; }

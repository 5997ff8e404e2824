// Banned segments: up to 1024 segment ids with their ban type, kept in id order (compared as
// unsigned addresses), and the bans of a segment's twin on the other network level and of a
// stretch of a calculated path.
#include "engine/routing/rtbans.h"

#include "engine/general/enlog.h"
#include "engine/general/gebytes.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/neighbours.h"
#include "engine/routing/rtroadsegment.h"
#include "engine/routing/rtsegmentlist.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t COST_SHIFT[4] = {0, 5, 5, 8};

struct Entry {
    uint32_t segment;
    uint8_t banType;
};

// A sorted array holds the table: the same answers as a tree at this size, with the
// position found by binary search.
struct Table {
    Entry entries[RTBAN_SEGMENTS];
    int count;
    uint8_t changed;
};
Table g_table;

// The first position whose id is not below `segment`.
int lowerBound(uint32_t segment)
{
    int lo = 0, hi = g_table.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (rtsegmentlist_compareIds(g_table.entries[mid].segment, segment) < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int sectorLevel(const uint8_t *sector) { return sector[FMT_RS_NETWORK] & 0x1F; }

// Segment records below the major-road part's end also exist on the major network.
bool inMajorPart(const uint8_t *sector, uint32_t segment)
{
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    return segment >= base && segment - base < gebytes_readU16(sector + FMT_RS_MAJOR_PART);
}

// A location standing for the segment on the other level: its number (else its name), its
// middle point, and for a one-way road the heading of travel along its middle stretch.
int describeForLookup(uint32_t segment, NamedLocation *out)
{
    std::memset(out, 0, sizeof *out);
    RoadSegment s;
    SegmentShape shape;
    if (!road_getSegment(&s, segment) || !rtroadsegment_getShape(&s, 0, &shape)) return 0;
    char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(segment, name, number);
    std::memcpy(out->name, number[0] ? number : name, RTLOCATION_NAME_SIZE - 1);
    if (shape.count < 2) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Segment has only one shapePoint/Node");
        return 0;
    }
    // The middle stretch runs from a to b; an odd count has a middle point, an even one the
    // midpoint of the two middle points.
    uint32_t mid = shape.count / 2;
    WorldPoint a = shape.points[mid - 1], b = shape.points[mid];
    WorldPoint centre = shape.count % 2 ? b : WorldPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (shape.count % 2 && mid + 1 < shape.count) a = b, b = shape.points[mid + 1];
    out->x = centre.x;
    out->y = centre.y;
    out->houseNumber = RTLOCATION_NONE;
    uint32_t oneWay = s.attributes & FMT_SEG_ONEWAY_MASK;
    if (oneWay == 1 || oneWay == 2) {
        // Bit 0 forbids travel toward the second node: the traffic runs from b to a.
        WorldPoint from = oneWay == 1 ? b : a, to = oneWay == 1 ? a : b;
        out->houseNumber = static_cast<int16_t>(imath_atan2(to.y - from.y, to.x - from.x) & 0xFF);
    }
    return 1;
}

uint32_t findOnLevel(uint32_t segment, uint8_t level)
{
    NamedLocation where;
    RoadLocation found;
    if (!describeForLookup(segment, &where) || !engeo_findNearestRoad(&found, &where, 7, level)) return 0;
    return found.segment;
}

// The segment at `node` that continues `from` on the detailed major-road part, when it is
// the only one; 0 otherwise.
uint32_t onlyContinuation(uint32_t node, uint32_t from)
{
    RoadNode road;
    if (!road_getNode(&road, node)) return 0;
    uint32_t found = 0;
    int count = static_cast<int>(road.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count; ++i) {
        uint32_t s = road.segments[i];
        uint8_t *sector = road_findSector(s);
        if (s == from || sector == nullptr || !inMajorPart(sector, s)) continue;
        if (found != 0) return 0;
        found = s;
    }
    return found;
}

// Bans the detailed counterpart of a major segment and, from both its ends, the detailed
// segments that continue it as long as they belong to the same major segment.
int banDetailedStretch(uint32_t major, uint32_t counterpart)
{
    int r = rtbansegments_insert(counterpart, GEOBAN_AVOID);
    if (r != 1) return r;
    RoadSegment first;
    if (!road_getSegment(&first, counterpart)) return -3;
    for (uint32_t end : {first.end1, first.end2}) {
        uint32_t at = end, from = counterpart;
        // A major segment spans a bounded stretch; the bound keeps a ring from looping.
        for (int step = 0; at != 0 && step < RTBAN_SEGMENTS; ++step) {
            uint32_t next = onlyContinuation(at, from);
            if (next == 0) break;
            uint32_t twin = findOnLevel(next, 1);
            if (twin == 0) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "ROAD_NETWORK_MAJOR segment not found on layer 1");
                break;
            }
            if (twin != major) break;
            if ((r = rtbansegments_insert(next, GEOBAN_AVOID)) != 1) return r;
            RoadSegment s;
            if (!road_getSegmentAtNode(&s, next, at)) break;
            from = next;
            at = s.end1 == at ? s.end2 : s.end1;
        }
    }
    return 1;
}

} // namespace

void rtbansegments_reset() { g_table.count = 0; }

void rtbansegments_init()
{
    rtbansegments_reset();
    g_table.changed = 1;
}

int rtbansegments_insert(uint32_t segment, uint8_t banType)
{
    if (banType == GEOBAN_NONE) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Segments cannot be banned with ban type GEOBAN_NONE");
        return -3;
    }
    if (banType > GEOBAN_FORBIDDEN) banType = GEOBAN_FORBIDDEN;
    int at = lowerBound(segment);
    if (at < g_table.count && g_table.entries[at].segment == segment) {
        if (g_table.entries[at].banType < banType) g_table.entries[at].banType = banType;
        g_table.changed = 1;
        return 1;
    }
    if (g_table.count >= RTBAN_SEGMENTS) return -1;
    std::memmove(&g_table.entries[at + 1], &g_table.entries[at],
                 sizeof(Entry) * static_cast<size_t>(g_table.count - at));
    g_table.entries[at] = {segment, banType};
    ++g_table.count;
    g_table.changed = 1;
    return 1;
}

int rtbansegments_getBanType(uint32_t segment)
{
    int at = lowerBound(segment);
    return at < g_table.count && g_table.entries[at].segment == segment ? g_table.entries[at].banType : 0;
}

uint32_t rtbansegments_getCostShift(int banType) { return banType >= 0 && banType <= 3 ? COST_SHIFT[banType] : 0; }

int rtbansegments_getIdTypeCost(uint32_t segment, CostAccumulator *cost)
{
    rtexpansion_resetCost(cost);
    int type = g_table.count ? rtbansegments_getBanType(segment) : GEOBAN_NONE;
    cost->distShift = COST_SHIFT[type];
    return type == GEOBAN_FORBIDDEN ? 0 : 1;
}

int rtbansegments_banSegment(uint32_t segment, uint8_t banType)
{
    uint8_t *sector = road_findSector(segment);
    if (sector == nullptr || sectorLevel(sector) != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "layer 0 segment id is not on layer 0!");
        return -3;
    }
    if (!inMajorPart(sector, segment)) return 0;
    uint32_t twin = findOnLevel(segment, 1);
    if (twin == 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "ROAD_NETWORK_MAJOR segment not found on layer 1");
        return -2;
    }
    return rtbansegments_insert(twin, banType);
}

int rtbansegments_banAtLocation(const NamedLocation *location, uint8_t banType)
{
    RoadLocation found;
    if (location->x == -1 || location->y == -1) return 0;
    int maxClass = engeo_getDisplayedRoadLevel();
    if (!engeo_findNearestRoad(&found, location, static_cast<uint8_t>(maxClass < 0 ? 0 : (maxClass > 7 ? 7 : maxClass)),
                               0) ||
        found.segment == 0)
        return 0;
    if (rtbansegments_insert(found.segment, banType) != 1) return 0;
    rtbansegments_banSegment(found.segment, banType);
    return 1;
}

int rtbansegments_banPathRange(const SegmentList *path, uint32_t startIndex, uint32_t from, uint32_t length,
                               uint32_t *banned)
{
    if (banned) *banned = 0;
    if (path == nullptr || path->count == 0) return -2;
    uint64_t sum = 0, end = uint64_t(from) + length;
    for (uint32_t i = startIndex; i < path->count && sum < end; ++i) {
        uint32_t segment = path->items[i];
        RoadSegment s;
        uint8_t *sector = road_findSector(segment);
        if (sector == nullptr || !road_getSegment(&s, segment)) return -3;
        sum += s.length;
        if (sum <= from) continue;
        int r = rtbansegments_insert(segment, GEOBAN_AVOID);
        if (r == -1) return -4;
        if (r != 1) return -3;
        if (sectorLevel(sector) == 0) {
            r = rtbansegments_banSegment(segment, GEOBAN_AVOID);
        } else {
            uint32_t counterpart = findOnLevel(segment, 0);
            if (counterpart == 0) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "layer 1 segment has no layer 0 equivalent");
                return -3;
            }
            r = banDetailedStretch(segment, counterpart);
        }
        if (r == -1) return -4;
        if (r < 0) return -3;
        if (banned) *banned += s.length;
    }
    return 0;
}

void rtbansegments_unban(uint8_t)
{
    int kept = 0;
    for (int i = 0; i < g_table.count; ++i)
        if (g_table.entries[i].banType != GEOBAN_AVOID) g_table.entries[kept++] = g_table.entries[i];
    g_table.count = kept;
    g_table.changed = 1;
}

int rtbansegments_getCount() { return g_table.count; }
int rtbansegments_isChanged() { return g_table.changed; }
void rtbansegments_clearChanged() { g_table.changed = 0; }

void rtbans_init()
{
    rtbansegments_init();
    rtbanareas_clear();
}
int rtbans_isChanged() { return rtbansegments_isChanged() || rtbanareas_isChanged(); }
void rtbans_clearChanged()
{
    rtbansegments_clearChanged();
    rtbanareas_setChanged(0);
}

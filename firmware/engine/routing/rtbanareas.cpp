// Avoid areas: up to 10 rectangles in the order they were added, and the tests of a polyline
// or a road segment against them that the search and the path queries use.
#include "engine/routing/rtbans.h"

#include "engine/general/enlog.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/routing/rtroadsegment.h"

#include <cstring>

namespace {

// The slots never move, so the pointers handed out stay valid while their area exists. The list
// holds the order of adding, and `count` must match both the linked areas and the slots with a ban
// type.
struct Areas {
    BanArea slots[RTBAN_AREAS];
    GeDList list;
    int count;
    uint8_t changed;
};
Areas g_areas;

// Points on the border count as inside on all four edges.
bool holds(const Rect &r, WorldPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top; }

bool touches(const Rect &r, const WorldPoint *points, uint32_t count)
{
    // A single point has no stretch for the loop to test, so it is checked by itself.
    if (count == 1) return holds(r, points[0]);
    for (uint32_t i = 0; i + 1 < count; ++i)
        if (imath_segmentInRect(r.left, r.bottom, r.right, r.top, points[i].x, points[i].y, points[i + 1].x,
                                points[i + 1].y))
            return true;
    return false;
}

// An area ranking no higher than what is already found cannot change the answer, so its geometry
// is not tested: once 2 is found, only forbidden areas remain of interest.
bool skipped(const BanArea *a, int skipInside, int found)
{
    if (a->banType == GEOBAN_NONE) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Geoban with type GEOBAN_NONE encountered");
        return true;
    }
    return (skipInside && a->inside) || a->banType <= found;
}

// Visits the areas a test may touch; `touched` says whether the shape touches one.
template <typename Touched> int highestTouched(int skipInside, Touched touched)
{
    // Rises with each area accepted. For touched areas of types 1, 3 and 2 in list order, the
    // first two are marked as hit, 3 is returned and the last is not visited; `hit` is therefore
    // no full record of the areas touched.
    int found = GEOBAN_NONE;
    for (BanArea *a = rtbanareas_getFirst(); a != nullptr; a = rtbanareas_getNext(a)) {
        if (skipped(a, skipInside, found) || !touched(a->area)) continue;
        a->hit = 1;
        found = a->banType;
        if (found == GEOBAN_FORBIDDEN) break;
    }
    return found;
}

} // namespace

void rtbanareas_clear()
{
    std::memset(&g_areas, 0, sizeof g_areas);
    gedlist_init(&g_areas.list);
    // Must follow the memset, which would wipe it. Pointers to areas handed out earlier no longer
    // stand for an area in use.
    g_areas.changed = 1;
}

BanArea *rtbanareas_add(const Rect *area, uint8_t banType)
{
    if (banType == GEOBAN_NONE || banType > GEOBAN_FORBIDDEN || g_areas.count >= RTBAN_AREAS) return nullptr;
    // The first free slot is reused but linked at the end, so the order of adding holds: with slot
    // 0 of three freed, the next area lands in slot 0 and is visited last.
    for (BanArea &slot : g_areas.slots) {
        if (slot.banType != GEOBAN_NONE) continue;
        // Drops the marks and the link left by the slot's previous area.
        std::memset(&slot, 0, sizeof slot);
        slot.area = *area;
        slot.banType = banType;
        gedlist_append(&g_areas.list, &slot.link);
        ++g_areas.count;
        g_areas.changed = 1;
        return &slot;
    }
    return nullptr;
}

void rtbanareas_remove(BanArea *area)
{
    // A freed slot is ignored, so removing an area twice neither unlinks it again nor lowers the
    // count twice.
    if (area == nullptr || area->banType == GEOBAN_NONE) return;
    gedlist_unlink(&g_areas.list, &area->link);
    area->banType = GEOBAN_NONE;
    --g_areas.count;
    g_areas.changed = 1;
}

int rtbanareas_getCount() { return g_areas.count; }
// The cast relies on `link` being the first member of BanArea.
BanArea *rtbanareas_getFirst() { return reinterpret_cast<BanArea *>(g_areas.list.head); }
BanArea *rtbanareas_getNext(const BanArea *area)
{
    return area ? reinterpret_cast<BanArea *>(area->link.next) : nullptr;
}

int rtbanareas_getDetail(const BanArea *area, Rect *out, uint8_t *banType)
{
    *out = area->area;
    *banType = area->banType;
    return 1;
}

void rtbanareas_setChanged(int flag) { g_areas.changed = flag ? 1 : 0; }
int rtbanareas_isChanged() { return g_areas.changed; }

void rtbanareas_clearHits()
{
    // Goes over the slots and not the list, so free ones are cleared too.
    for (BanArea &a : g_areas.slots) a.hit = a.inside = 0;
}

// Only forbidden areas are marked, so avoid areas around the point still count when `skipInside`
// is set. Marks add up over several calls until rtbanareas_clearHits.
void rtbanareas_markContaining(WorldPoint p)
{
    for (BanArea *a = rtbanareas_getFirst(); a != nullptr; a = rtbanareas_getNext(a))
        if (a->banType == GEOBAN_FORBIDDEN && holds(a->area, p)) a->inside = 1;
}

uint32_t rtbanareas_getMaxDistance() { return RTBAN_AREA_COST; }

int rtbanareas_validateShape(const WorldPoint *points, uint32_t count, int skipInside)
{
    if (count == 0) {
        ENLOG_ERROR(LOG_CH_ENGINE, "rtbanareas_validateShape() called with no shape points");
        return GEOBAN_NONE;
    }
    return highestTouched(skipInside, [&](const Rect &r) { return touches(r, points, count); });
}

// A cheap box test comes first, and the shape is decoded only when some area overlaps the box.
int rtbanareas_checkSegment(WorldPoint firstNode, const RoadSegment *segment, int skipInside)
{
    // Nothing of the segment lies farther from its first node than its length; a quarter more
    // covers the rounding of the metres-to-units factor.
    int64_t reach = int64_t(segment->length) * gelookup_secLatitude(gelookup_latitudeBand(firstNode.y)) / 4096;
    // A length of 1000 with a factor of 4096 gives 1000, then 1251 with the margin. The 1 keeps
    // the box from shrinking to a point when the division rounds down to 0.
    reach += reach / 4 + 1;
    Rect box{static_cast<int32_t>(firstNode.x - reach), static_cast<int32_t>(firstNode.y - reach),
             static_cast<int32_t>(firstNode.x + reach), static_cast<int32_t>(firstNode.y + reach)};
    SegmentShape shape;
    // If decoding leaves the count at 0, the segment touches no area.
    shape.count = 0;
    bool decoded = false;
    return highestTouched(skipInside, [&](const Rect &r) {
        if (r.right < box.left || r.left > box.right || r.top < box.bottom || r.bottom > box.top) return false;
        // One decoding serves the remaining areas, and a failed one is not tried again.
        if (!decoded) {
            decoded = true;
            rtroadsegment_getShape(segment, 0, &shape);
        }
        return shape.count > 0 && touches(r, shape.points, shape.count);
    });
}

// The journey: legs reset to "not calculated", read by index, the current leg, the side of a
// destination, and a finished working path moved into its leg.
#include "engine/routing/rtjourney.h"

#include "engine/general/sdebug.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"

// The stores are kept by pointer and must outlive the journey. They are set before the reset,
// which already takes lists from them.
void rtjourney_init(Journey *journey, SegmentListStore *storeA, SegmentListStore *storeB)
{
    journey->storeA = storeA;
    journey->storeB = storeB;
    rtjourney_reset(journey);
}

void rtjourney_reset(Journey *journey)
{
    journey->status = RTSTATUS_NOT_IN_JOURNEY;
    journey->legCount = 0;
    rtsegmentlist_reset(journey->storeA);
    rtsegmentlist_reset(journey->storeB);
    // Every slot is prepared, not just those in use: rtjourneycalc_start fills in only start, end
    // and status and relies on the lists attached here.
    for (int n = 0; n < RTROUTE_MAX_LEGS; ++n) {
        JourneyLeg &leg = journey->legs[n];
        leg.status = RTSTATUS_NOT_IN_JOURNEY;
        leg.path.id = RTPATH_NO_ID;
        leg.path.status = RTSTATUS_NEVER;
        getSegmentList(journey->storeA, n, &leg.path.segments);
        getSegmentList(journey->storeB, n, &leg.path.sortedIndex);
    }
    // The working path uses each store's free list, so a search does not write into the lists of
    // the legs.
    rtsegmentlist_getFreeList(journey->storeA, &journey->result.segments);
    rtsegmentlist_getFreeList(journey->storeB, &journey->result.sortedIndex);
}

uint32_t rtjourney_getMaxLegs() { return RTROUTE_MAX_LEGS; }

uint32_t rtjourney_getLegCount(const Journey *journey) { return journey->legCount; }

// The copy is shallow: out points at the leg's own segment lists, so storing the leg again changes
// what it shows.
int rtjourney_getLegPath(Journey *journey, uint32_t n, RoutePath *out)
{
    if (n >= journey->legCount) return 0;
    *out = journey->legs[n].path;
    return 1;
}

int rtjourney_setCurrentLeg(Journey *journey, uint32_t n)
{
    if (n >= journey->legCount) {
        sdebug_puts(0, "Cannot set current leg; invalid index");
        return 0;
    }
    journey->currentLeg = n;
    return 1;
}

int rtjourney_getCurrentLeg(const Journey *journey, uint32_t *out)
{
    *out = journey->currentLeg;
    return journey->legCount > 0;
}

// On the last leg the new index equals legCount, so the call returns 0 and the current leg stays.
int rtjourney_nextLeg(Journey *journey) { return rtjourney_setCurrentLeg(journey, journey->currentLeg + 1); }

int rtjourney_getLegStart(const Journey *journey, uint32_t n, RoadLocation *out)
{
    if (n >= journey->legCount) return 0;
    *out = journey->legs[n].start;
    return 1;
}

int rtjourney_getLegEnd(const Journey *journey, uint32_t n, RoadLocation *out)
{
    if (n >= journey->legCount) return 0;
    *out = journey->legs[n].end;
    return 1;
}

int rtjourney_getDestinationSide(const Journey *journey, uint32_t n)
{
    if (n >= journey->legCount) return 0;
    const JourneyLeg &leg = journey->legs[n];
    // rtnetworkloc_reachByCar clears numberSet when it moves a destination, so such a place has no
    // side either.
    if (!leg.end.numberSet) return 0;
    // Arriving along the kerb direction either way is forward: else the side flips with how the segment was digitised.
    bool forward = (leg.end.towardEnd == 1) == (leg.path.endShape.reversed == 0);
    uint8_t *sector = road_findSector(leg.end.segment);
    // Without a sector, right-hand traffic is assumed.
    bool leftHand = sector != nullptr && engeo_drivingSide(svm_getSectorMap(sector)) != 0;
    // A forward arrival gives 1 in right-hand traffic and -1 in left-hand traffic. towardEnd 0 on
    // a reversed segment counts as forward too.
    return forward != leftHand ? 1 : -1;
}

int rtjourney_storeLegResult(Journey *journey, uint32_t n)
{
    if (n >= journey->legCount) return 0;
    RoutePath &path = journey->legs[n].path;
    const RoutePath &result = journey->result;
    // The struct copy overwrites the leg's list pointers as well. If they were not put back, the
    // leg would share the working lists, which the next search fills.
    SegmentList *segments = path.segments, *sortedIndex = path.sortedIndex;
    path = result;
    path.segments = segments;
    path.sortedIndex = sortedIndex;
    rtsegmentlist_commitFreeList(journey->storeA, static_cast<int>(n));
    rtsegmentlist_commitFreeList(journey->storeB, static_cast<int>(n));
    journey->result.id = RTPATH_NO_ID;
    return 1;
}

void rtjourney_getResultPath(Journey *journey, RoutePath *out) { *out = journey->result; }

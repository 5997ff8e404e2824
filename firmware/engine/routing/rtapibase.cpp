// The routing engine's state and start, the accessors that read calculated legs without
// copying them, the old entry points, and the vehicle speed a calculation assumes.
#include "engine/routing/rtapi.h"

#include "engine/mapdata/eninit.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtoptions.h"
#include "engine/routing/rtpath.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// The single instance lives in static storage, and its parts refer to one another: each store is
// set up over one of the buffers and the journey is given both stores. Copying or moving it would
// leave those addresses pointing at the old one.
struct Engine {
    uint32_t bufferA[RTSEGMENTLIST_CAPACITY], bufferB[RTSEGMENTLIST_CAPACITY];
    SegmentListStore storeA, storeB;
    Journey journey;
    JourneyCalc calc;
    SearchState search;
    RouteOptions options;
};
Engine g_engine;
// Borrowed, not copied: the module that installs a source must keep it alive. Null means no lock
// and no fix.
const RtVehicleSource *g_vehicle = nullptr;

// The range check the leg accessors below share: null for n at or past legCount, so with no legs
// every n gives null.
const RoutePath *legPath(uint32_t n)
{
    Journey &j = g_engine.journey;
    return n < j.legCount ? &j.legs[n].path : nullptr;
}

// The map engine starts routing through this hook: it lies below the routing engine.
[[maybe_unused]] const int g_registered = eninit_setRoutingStart(rtdeprecated_init);

// Goes further than rtapibase_init, which leaves the installed vehicle source in place when the
// engine is merely started again.
void resetEngine()
{
    rtapibase_init();
    g_vehicle = nullptr;
}

} // namespace
FW_RESET(resetEngine, FWRESET_GUIDANCE);

int rtapibase_init()
{
    Engine &e = g_engine;
    // The map cache starts afresh with the engine: the pool forgets its chunks rather than
    // handing back blocks of a cache that is gone.
    rtbans_init();
    rttravelcosts_setDefaults();
    rtsearchnode_init();
    rtsearchnode_setMaximum(static_cast<int32_t>(RTSEARCHNODE_DEFAULT_MAXIMUM));
    rtoptions_setDefaults(&e.options);
    rtsegmentlist_setup(&e.storeA, e.bufferA, RTSEGMENTLIST_CAPACITY);
    rtsegmentlist_setup(&e.storeB, e.bufferB, RTSEGMENTLIST_CAPACITY);
    // The stores must already have their buffers when the journey receives them.
    rtjourney_init(&e.journey, &e.storeA, &e.storeB);
    rtjourneycalc_init(&e.calc);
    std::memset(&e.search, 0, sizeof e.search);
    rtitinerary_clear();
    return 1;
}

int rtdeprecated_init() { return rtapibase_init(); }
int rtdeprecated_getSegmentBanType(uint32_t segment) { return rtbansegments_getBanType(segment); }

void rtapibase_setVehicleSource(const RtVehicleSource *source) { g_vehicle = source; }

// A lock wins over a fix, and a fix over the default. A source lacking either callback of a pair
// falls through to the next choice. The sign is dropped, so -5 counts as 5, while a standing car
// gives 0 and not the default.
int32_t rtapibase_getVehicleSpeed()
{
    const RtVehicleSource *v = g_vehicle;
    auto magnitude = [](int32_t s) { return s < 0 ? -s : s; };
    if (v && v->isLocked && v->getLockSpeed && v->isLocked()) return magnitude(v->getLockSpeed());
    if (v && v->hasFix && v->getGpsSpeed && v->hasFix()) return magnitude(v->getGpsSpeed());
    return RTAPI_DEFAULT_SPEED;
}

const RtVehicleSource *rtapibase_getVehicleSource() { return g_vehicle; }

RouteOptions *rtapibase_currentOptions() { return &g_engine.options; }
JourneyCalc *rtapibase_calc() { return &g_engine.calc; }

Journey *rtapibase_getJourney() { return &g_engine.journey; }
SearchState *rtapibase_getSearch() { return &g_engine.search; }
const JourneyCalc *rtapibase_getJourneyCalc() { return &g_engine.calc; }

int rtapibase_setCurrentLeg(uint32_t n) { return rtjourney_setCurrentLeg(&g_engine.journey, n); }

// The result points into the leg itself, so it is only good while that leg is left unchanged. An
// unknown leg, a missing list and an empty list all give null with a count of 0.
const uint32_t *rtapibase_getLegSegments(uint32_t n, uint32_t *count)
{
    const RoutePath *p = legPath(n);
    *count = p && p->segments ? p->segments->count : 0;
    // A count above 0 implies that both the path and its list exist, so neither is tested again.
    return *count ? p->segments->items : nullptr;
}

int32_t rtapibase_findLegSegment(uint32_t n, uint32_t segment, uint32_t fromIndex, int *more)
{
    const RoutePath *p = legPath(n);
    // Answered here because the path search needs a path; `more` may be null.
    if (p == nullptr) {
        if (more) *more = 0;
        return -1;
    }
    return path_findSegmentIndex(p, segment, fromIndex, more);
}

// Without a shape the count becomes 0 but `reversed` keeps the caller's value, so the count must
// be looked at first. `reversed` may be null, `count` may not.
static const WorldPoint *shapeOf(const SegmentShape *shape, uint32_t *count, uint8_t *reversed)
{
    *count = shape ? shape->count : 0;
    if (shape && reversed) *reversed = shape->reversed;
    return shape ? shape->points : nullptr;
}

const WorldPoint *rtapibase_getLegStartShape(uint32_t n, uint32_t *count, uint8_t *reversed)
{
    const RoutePath *p = legPath(n);
    return shapeOf(p ? &p->startShape : nullptr, count, reversed);
}

const WorldPoint *rtapibase_getLegEndShape(uint32_t n, uint32_t *count, uint8_t *reversed)
{
    const RoutePath *p = legPath(n);
    return shapeOf(p ? &p->endShape : nullptr, count, reversed);
}

int rtapibase_getLegSegmentShape(uint32_t n, uint32_t i, WorldPoint *buf, uint32_t *count)
{
    const RoutePath *p = legPath(n);
    SegmentShape shape;
    // Taken before the next line overwrites it, since `count` serves both as input and output.
    uint32_t capacity = *count;
    *count = 0;
    if (p == nullptr || !path_getSegmentShape(p, i, &shape)) return 0;
    *count = shape.count;
    // The count already holds the size needed, so a caller can tell the failures apart: a capacity
    // of 10 for 12 points returns 0 with a count of 12 and copies nothing, while an unknown leg
    // leaves 0.
    if (shape.count > capacity) return 0;
    std::memcpy(buf, shape.points, shape.count * sizeof(WorldPoint));
    return 1;
}

int rtapibase_isLegRerouted(uint32_t n)
{
    const RoutePath *p = legPath(n);
    return p ? p->rerouted : 0;
}

const uint32_t *rtapibase_getLegCost(uint32_t n)
{
    const RoutePath *p = legPath(n);
    return p ? &p->cost : nullptr;
}

// The flat routing interface the screens call: destinations located as they enter, options,
// the calculation started, stepped and cancelled, legs read back, and avoid areas and bans.
#include "engine/routing/rtapi.h"

#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtnetworkloc.h"
#include "engine/routing/rtoptions.h"
#include "engine/routing/rtpath.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// The walk over the avoid areas; deleting the area it stands on leaves the next one pending,
// so that the screens can delete every area as they walk.
BanArea *g_banCursor = nullptr;
BanArea *g_banPending = nullptr;
bool g_banHasPending = false;

void resetBanWalk()
{
    g_banCursor = g_banPending = nullptr;
    g_banHasPending = false;
}

Journey &journey() { return *rtapibase_getJourney(); }

const RoutePath *legPath(uint32_t n) { return n < journey().legCount ? &journey().legs[n].path : nullptr; }

int legTest(uint32_t n, int (*test)(const RoutePath *))
{
    const RoutePath *p = legPath(n);
    return p ? test(p) : 0;
}

int locateDestination(RoadLocation *out, const NamedLocation *in)
{
    if (!rtnetworkloc_locate(out, in)) return 0;
    if (in->houseNumber < 0) out->numberSet = 0;
    return 1;
}

int describeLegEnd(uint32_t n, NamedLocation *out, int end)
{
    RoadLocation where;
    int ok = end ? rtjourney_getLegEnd(&journey(), n, &where) : rtjourney_getLegStart(&journey(), n, &where);
    return ok ? rtnetworkloc_describe(&where, out) : 0;
}

// The vehicle put on the road map matching holds it on, heading as it drives: a car standing on
// a junction leaves it as it came in, under that road's turn rules, not by any road the locator
// finds there.
// The lock's road when the start is the lock's position; 0 otherwise.
int lockRoadAt(RtVehicleRoad *road, const NamedLocation *start)
{
    const RtVehicleSource *v = rtapibase_getVehicleSource();
    return v != nullptr && v->getRoad != nullptr && v->getRoad(road) && road->position.x == start->x &&
           road->position.y == start->y;
}

void onVehicleRoad(RoadLocation *where, const NamedLocation *start)
{
    RtVehicleRoad road;
    RoadSegment s;
    if (!lockRoadAt(&road, start) || !road_getSegment(&s, road.segment) ||
        (road.nodeAhead != s.end1 && road.nodeAhead != s.end2))
        return;
    int32_t toNode = road.metresToNode < 0 ? 0 : road.metresToNode;
    if (toNode > static_cast<int32_t>(s.length)) toNode = static_cast<int32_t>(s.length);
    // A car on a junction matched to a road it heads out along did not come in by it, and on
    // the junction where a road no car may drive begins it is not on that road: either way it
    // stands on the junction, free to take any road the rules allow there.
    bool barred = (s.attributes & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK || (s.attributes & FMT_SEG_NO_ENTRY_MASK);
    uint32_t ahead = static_cast<uint32_t>(toNode), behind = s.length - ahead;
    if (behind <= RTPATHCALC_NODE_SNAP && (barred || ahead > RTPATHCALC_NODE_SNAP)) {
        // Unless it drove there: a car a few metres past the node it came to along the road
        // before stands on that node at the end of that road, and a ban it began holds.
        uint32_t node = road.nodeAhead == s.end1 ? s.end2 : s.end1;
        RoadSegment before;
        if (road.behindCount == 0 || !road_getSegment(&before, road.behind[0]) ||
            (before.end1 != node && before.end2 != node) || before.length == 0)
            return;
        s = before;
        road.nodeAhead = node;
        toNode = 0;
        road.behindCount = static_cast<uint8_t>(road.behindCount - 1);
        std::memmove(road.behind, road.behind + 1, sizeof(uint32_t) * road.behindCount);
    } else if (barred && ahead <= RTPATHCALC_NODE_SNAP) {
        return;
    }
    where->segment = s.address;
    where->x = start->x;
    where->y = start->y;
    where->towardEnd = road.nodeAhead == s.end2 ? 1 : 0;
    where->distToDestNode = toNode;
    uint32_t toSecond = where->towardEnd ? static_cast<uint32_t>(toNode) : s.length - static_cast<uint32_t>(toNode);
    // A road shorter than a metre (junction nodes drawn that close) is kept too: the car stands on its node ahead.
    where->fraction = s.length ? (s.length - toSecond) * 256 / s.length : (where->towardEnd ? 256 : 0);
    where->number = start->houseNumber;
    where->numberSet = start->houseNumber >= 0 ? 1 : 0;
    where->arrived = 1;
    where->behindCount = road.behindCount > RTLOCATION_BEHIND ? RTLOCATION_BEHIND : road.behindCount;
    std::memcpy(where->behind, road.behind, sizeof(uint32_t) * where->behindCount);
}

int locateVehicle(RoadLocation *where, const NamedLocation *start)
{
    if (!rtnetworkloc_locateVehicle(where, start)) return 0;
    if (start->houseNumber < 0) where->numberSet = 0;
    onVehicleRoad(where, start);
    // A car that has not driven has no direction of travel: its receiver's course is noise, so
    // neither way along its road costs the reverse heading, and on a junction it came by no road.
    RtVehicleRoad road;
    if (lockRoadAt(&road, start) && !road.travelKnown) where->numberSet = where->arrived = where->behindCount = 0;
    return 1;
}

} // namespace
FW_RESET(resetBanWalk, FWRESET_GUIDANCE);

int rtv3api_appendDestination(const NamedLocation *location)
{
    RoadLocation where;
    return locateDestination(&where, location) ? rtitinerary_append(&where) : 0;
}

int rtv3api_insertDestination(uint32_t index, const NamedLocation *location)
{
    if (index > rtitinerary_getCount()) return 0;
    RoadLocation where;
    return locateDestination(&where, location) ? rtitinerary_insert(index, &where) : 0;
}

int rtv3api_deleteDestination(uint32_t index) { return rtitinerary_delete(index); }

int rtv3api_getDestination(uint32_t index, NamedLocation *out)
{
    RoadLocation where;
    return rtitinerary_getDestination(index, &where) ? rtnetworkloc_describe(&where, out) : 0;
}

int rtv3api_getDestinationCount() { return static_cast<int>(rtitinerary_getCount()); }
int rtv3api_setCurrentDestination(uint32_t index) { return rtitinerary_setCurrent(index); }

int rtv3api_getCurrentDestination()
{
    uint32_t current = 0;
    return rtitinerary_getCurrent(&current) ? static_cast<int>(current) : 0;
}

void rtv3api_clearRoute()
{
    // A calculation still running would go on filling the journey being reset.
    rtjourneycalc_cancel(rtapibase_calc());
    rtjourneycalc_init(rtapibase_calc());
    rtpathcalc_freeNodes();
    rtitinerary_clear();
    rtjourney_reset(&journey());
    rtoptions_setDefaults(rtapibase_currentOptions());
}

void rtv3api_setOptions(const uint8_t bytes[RTROUTE_OPTION_BYTES])
{
    std::memcpy(rtapibase_currentOptions()->bytes, bytes, RTROUTE_OPTION_BYTES);
}
void rtv3api_getOptions(uint8_t out[RTROUTE_OPTION_BYTES])
{
    std::memcpy(out, rtapibase_currentOptions()->bytes, RTROUTE_OPTION_BYTES);
}
void rtv3api_getRouteOptions(uint8_t out[RTROUTE_OPTION_BYTES])
{
    std::memcpy(out, journey().legs[0].path.options.bytes, RTROUTE_OPTION_BYTES);
}

int rtv3api_calculateRoute(const NamedLocation *start)
{
    if (rtapibase_calc()->running || rtitinerary_getCount() == 0) return -1;
    RoadLocation where;
    if (!locateVehicle(&where, start)) return -3;
    int r = rtjourneycalc_start(rtapibase_calc(), rtapibase_getSearch(), rtapibase_currentOptions(), &where,
                                rtapibase_getVehicleSpeed(), &journey());
    return r == 0 ? 0 : -1;
}

int rtv3api_recalculateRoute(const NamedLocation *start)
{
    if (rtapibase_calc()->running) return -1;
    RoadLocation where;
    if (!locateVehicle(&where, start)) return -3;
    int r = rtjourneycalc_startReroute(rtapibase_calc(), rtapibase_getSearch(), &where, rtapibase_getVehicleSpeed(),
                                       &journey());
    return r == 0 ? 0 : -1;
}

int rtv3api_stepCalculation(uint32_t iterations)
{
    int r = rtjourneycalc_step(rtapibase_calc(), iterations);
    if (r == 255 || (r >= 2 && r <= 254)) return r;
    return r == 1 ? 0 : -1;
}

void rtv3api_cancelCalculation() { rtjourneycalc_cancel(rtapibase_calc()); }

int rtv3api_getLegCount() { return static_cast<int>(journey().legCount); }

int rtv3api_getCurrentLeg()
{
    uint32_t n = 0;
    return rtjourney_getCurrentLeg(&journey(), &n) ? static_cast<int>(n) : 0;
}

int rtv3api_nextLeg() { return rtjourney_nextLeg(&journey()); }
int rtv3api_getLegStart(uint32_t n, NamedLocation *out) { return describeLegEnd(n, out, 0); }
int rtv3api_getLegEnd(uint32_t n, NamedLocation *out) { return describeLegEnd(n, out, 1); }

int rtv3api_getLegStatus(uint32_t n)
{
    const JourneyCalc *calc = rtapibase_getJourneyCalc();
    const RoutePath *p = legPath(n);
    if (p == nullptr) return 0;
    // The leg being calculated is still in the working path; legs after it have not started.
    if (calc->running && calc->journey == &journey()) {
        if (n == calc->legIndex) {
            int16_t live = journey().result.status;
            return journey().legs[n].status >= 1 && live >= 1 && live <= 254 ? live : 0;
        }
        if (n > calc->legIndex && !calc->reroute) return 0;
    }
    int s = p->status;
    if (s == -1 || s == -7 || s == -8) return -1;
    return s;
}

int rtv3api_getDestinationSide(uint32_t n) { return rtjourney_getDestinationSide(&journey(), n); }

uint32_t rtv3api_getLegOnFoot(uint32_t n) { return n < journey().legCount ? journey().legs[n].end.onFoot : 0; }

int rtv3api_getLegBounds(uint32_t n, Rect *out)
{
    const RoutePath *p = legPath(n);
    return p ? path_getBounds(p, out) : 0;
}

int rtv3api_legHasToll(uint32_t n) { return legTest(n, path_hasToll); }
int rtv3api_legHasMotorway(uint32_t n) { return legTest(n, path_hasMotorway); }
int rtv3api_legHasUnsealed(uint32_t n) { return legTest(n, path_hasUnsealed); }
int rtv3api_legHasFerry(uint32_t n) { return legTest(n, path_hasFerry); }
int rtv3api_legCrossesBan(uint32_t n) { return legTest(n, path_crossesBan); }

BanArea *rtv3api_addBanArea(Rect area, uint8_t banType) { return rtbanareas_add(&area, banType); }

int rtv3api_deleteBanArea(BanArea *area)
{
    if (area != nullptr && area == g_banCursor) {
        g_banPending = rtbanareas_getNext(area);
        g_banHasPending = true;
        g_banCursor = nullptr;
    } else if (area != nullptr && g_banHasPending && area == g_banPending) {
        g_banPending = rtbanareas_getNext(area);
    }
    rtbanareas_remove(area);
    return 1;
}

BanArea *rtv3api_getFirstBanArea()
{
    g_banHasPending = false;
    return g_banCursor = rtbanareas_getFirst();
}

BanArea *rtv3api_getNextBanArea()
{
    if (g_banHasPending) {
        g_banHasPending = false;
        return g_banCursor = g_banPending;
    }
    return g_banCursor = g_banCursor ? rtbanareas_getNext(g_banCursor) : nullptr;
}
int rtv3api_getBanArea(const BanArea *area, Rect *out, uint8_t *banType)
{
    return rtbanareas_getDetail(area, out, banType);
}
int rtv3api_banSegmentAt(const NamedLocation *location, uint8_t banType)
{
    return rtbansegments_banAtLocation(location, banType);
}

int rtv3api_banSegmentsAhead(uint32_t from, uint32_t length, uint32_t *banned)
{
    if (banned) *banned = 0;
    const RtVehicleSource *v = rtapibase_getVehicleSource();
    Journey &j = journey();
    uint32_t leg = 0;
    if (j.legCount == 0 || !rtjourney_getCurrentLeg(&j, &leg) || j.legs[leg].path.segments == nullptr ||
        j.legs[leg].path.segments->count == 0)
        return -2;
    if (v == nullptr || !v->isLocked || !v->isLocked() || !v->getCurrentLegPathIndex) return -1;
    int32_t index = v->getCurrentLegPathIndex();
    if (index < 0) return -1;
    int32_t d = v->getDistToDestNode ? v->getDistToDestNode() : 0;
    if (d < 0) d = 0;
    uint32_t ahead = static_cast<uint32_t>(d);
    // Measured from the end of the segment the vehicle is on; a window that would begin
    // behind that end begins there.
    uint32_t start = ahead < from ? from - ahead : 0;
    uint32_t span = ahead < from ? length : (ahead - from >= length ? 0 : length - (ahead - from));
    return rtbansegments_banPathRange(j.legs[leg].path.segments, static_cast<uint32_t>(index) + 1, start, span, banned);
}

void rtv3api_unbanSegments(uint8_t banType) { rtbansegments_unban(banType); }
void rtv3api_clearBannedSegments() { rtbansegments_reset(); }

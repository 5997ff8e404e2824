// Journey calculation in slices: the legs built from the itinerary (or the one leg of a
// reroute), each leg's search started, stepped and stored, and the overall progress.
#include "engine/routing/rtjourneycalc.h"

#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourney.h"

#include <cstring>

namespace {

// Legs before first keep their status; a first at or past legCount changes nothing.
void failFrom(Journey *journey, uint32_t first)
{
    for (uint32_t n = first; n < journey->legCount; ++n) journey->legs[n].status = RTSTATUS_FAILED;
}

} // namespace

void rtjourneycalc_init(JourneyCalc *calc) { std::memset(calc, 0, sizeof *calc); }

// Refusals come before the reset, so a refused start leaves the old journey as it was. The options
// are copied, while search and journey are kept by pointer and must live until the run ends.
int rtjourneycalc_start(JourneyCalc *calc, SearchState *search, const RouteOptions *opts, const RoadLocation *start,
                        int32_t speed, Journey *journey)
{
    if (calc->running) return -3;
    uint32_t current = 0;
    rtitinerary_getCurrent(&current);
    uint32_t count = rtitinerary_getCount();
    if (current >= count) return -4;
    calc->reroute = 0;
    calc->legIndex = 0;
    calc->failed = 0;
    rtjourney_reset(journey);
    uint32_t legs = 0;
    // With current 2 of 5 destinations the legs are vehicle to 2, 2 to 3 and 3 to 4; destinations
    // before the current one are left out.
    for (uint32_t i = 0; current + i < count && i < RTROUTE_MAX_LEGS; ++i, ++legs) {
        JourneyLeg &leg = journey->legs[i];
        if (i == 0) leg.start = *start;
        else rtitinerary_getDestination(current + i - 1, &leg.start);
        rtitinerary_getDestination(current + i, &leg.end);
        leg.status = RTSTATUS_TO_CALCULATE;
    }
    journey->currentLeg = 0;
    journey->legCount = legs;
    calc->options = *opts;
    calc->search = search;
    calc->journey = journey;
    calc->speed = speed;
    calc->running = 1;
    return 0;
}

int rtjourneycalc_startReroute(JourneyCalc *calc, SearchState *search, const RoadLocation *start, int32_t speed,
                               Journey *journey)
{
    if (calc->running) return -3;
    if (journey->currentLeg >= journey->legCount) return -4;
    JourneyLeg &leg = journey->legs[journey->currentLeg];
    // A finished leg is required because its stored path supplies the options and is handed to
    // rtpathcalc_start as the old route.
    if (leg.status != RTSTATUS_DONE) return -4;
    calc->reroute = 1;
    calc->legIndex = journey->currentLeg;
    calc->failed = 0;
    leg.start = *start;
    leg.status = RTSTATUS_TO_CALCULATE;
    calc->options = leg.path.options;
    calc->search = search;
    calc->journey = journey;
    calc->speed = speed;
    calc->running = 1;
    return 0;
}

void rtjourneycalc_cancel(JourneyCalc *calc)
{
    // A search cut short still holds its nodes in the map cache.
    if (calc->running) rtpathcalc_freeNodes();
    if (calc->journey == nullptr) {
        rtjourneycalc_init(calc);
        return;
    }
    failFrom(calc->journey, calc->legIndex);
    // A second cancel then finds no leg to fail.
    calc->legIndex = calc->journey->legCount;
    calc->running = 0;
}

int rtjourneycalc_step(JourneyCalc *calc, uint32_t iterations)
{
    if (!calc->running) return -3;
    Journey *journey = calc->journey;
    JourneyLeg &leg = journey->legs[calc->legIndex];
    if (leg.status == RTSTATUS_TO_CALCULATE) {
        // A stop is left as the car came in, so that a turn ban on its node holds across it.
        if (!calc->reroute && calc->legIndex > 0) {
            // The call writes leg.start, so its input is copied first. The previous leg's path is
            // already stored, as legs run in order.
            RoadLocation start = leg.start;
            rtpathcalc_placeAfter(&start, &journey->legs[calc->legIndex - 1].path, &leg.start);
        }
        // Later legs start at a stop, so they are searched from speed 0.
        int32_t speed = calc->legIndex == journey->currentLeg ? calc->speed : 0;
        // The search fills the working path, so on a reroute the leg's old path stays readable
        // until the new one is stored.
        int r = rtpathcalc_start(calc->search, &calc->options, &leg.start, &leg.end, speed, &journey->result,
                                 calc->reroute ? &leg.path : nullptr);
        if (r != 1) {
            leg.status = RTSTATUS_FAILED;
            calc->failed = 1;
        } else {
            // 1 falls in the range stepped below, so the first slice of the search runs in this
            // same call.
            leg.status = 1;
        }
    }
    if (leg.status >= 1 && leg.status <= 254) {
        int r = rtpathcalc_step(calc->search, iterations);
        if (r < 0) {
            r = RTSTATUS_FAILED;
            calc->failed = 1;
        }
        leg.status = static_cast<int16_t>(r);
    }
    // A status below 1 is stored and passed over like a finished leg, so one failed leg does not
    // stop the others; calc->failed turns the final result into -1.
    if (leg.status == RTSTATUS_DONE || leg.status < 1) {
        if (!rtjourney_storeLegResult(journey, calc->legIndex)) {
            failFrom(journey, calc->legIndex);
            calc->running = 0;
            return -4;
        }
        ++calc->legIndex;
        if (calc->legIndex >= journey->legCount || calc->reroute) {
            calc->running = 0;
            return calc->failed ? -1 : 255;
        }
    }
    return rtjourneycalc_progress(calc->legIndex, journey->legs[calc->legIndex].status, journey->legCount);
}

// With legIndex 1, status 100 and 3 legs the result is (255 + 100) / 3 = 118. The clamp keeps a
// running journey clear of 0 and of 255, which means all legs are done.
int rtjourneycalc_progress(uint32_t legIndex, int status, uint32_t legCount)
{
    if (legCount == 0) return 254;
    uint32_t progress = (legIndex * 255 + static_cast<uint32_t>(status > 0 ? status : 0)) / legCount;
    return static_cast<int>(progress < 1 ? 1 : (progress > 254 ? 254 : progress));
}

// A journey of up to 16 legs calculated leg after leg by the route search, in slices of a
// bounded number of node expansions so that the firmware stays responsive.
#pragma once

#include "engine/routing/rtpathcalc.h"

struct JourneyCalc {
    uint8_t running;
    SearchState *search;
    uint32_t legIndex;
    uint8_t reroute;
    Journey *journey;
    uint8_t failed;
    RouteOptions options;
    int32_t speed; // m/s, for the leg that starts at the vehicle
};

void rtjourneycalc_init(JourneyCalc *calc);
// 0 started; -3 running; -4 the itinerary is empty.
int rtjourneycalc_start(JourneyCalc *calc, SearchState *search, const RouteOptions *opts, const RoadLocation *start,
                        int32_t speed, Journey *journey);
// 0 started; -3 running; -4 the current leg is not calculated.
int rtjourneycalc_startReroute(JourneyCalc *calc, SearchState *search, const RoadLocation *start, int32_t speed,
                               Journey *journey);
void rtjourneycalc_cancel(JourneyCalc *calc);
// -3 not running; 1..254 progress; 255 all legs done; -1 done with a failed leg; -4 a leg's
// result could not be stored.
int rtjourneycalc_step(JourneyCalc *calc, uint32_t iterations);
// (legIndex x 255 + the leg's status) / legCount, kept within 1..254.
int rtjourneycalc_progress(uint32_t legIndex, int status, uint32_t legCount);

// The routing engine's interface to the rest of the firmware: the itinerary, the options, the
// calculation in slices, the calculated legs, avoid areas and banned segments (rtv3api); the
// legs read without copying (rtapibase); and the two old entry points (rtdeprecated).
#pragma once

#include "engine/general/gerect.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtjourneycalc.h"

constexpr int32_t RTAPI_DEFAULT_SPEED = 13; // m/s without a lock or a fix

// The road map matching holds the vehicle on.
struct RtVehicleRoad {
    uint32_t segment;
    uint32_t nodeAhead;    // the end of the segment it heads for
    int32_t metresToNode;  // along the segment
    WorldPoint position;   // of the lock, as the screens hand it over as the start
    uint8_t travelKnown;   // 0: a car that has not driven; `nodeAhead` is a guess
    uint8_t behindCount;   // the roads driven before `segment`, the latest first
    uint32_t behind[RTLOCATION_BEHIND];
};

// What the engine asks of map matching and the GPS fix, installed by the modules above it
// (none installed: no lock and no fix).
struct RtVehicleSource {
    int (*isLocked)();
    int32_t (*getLockSpeed)(); // m/s
    int (*hasFix)();
    int32_t (*getGpsSpeed)();            // m/s
    int32_t (*getCurrentLegPathIndex)(); // -1 when not on the current leg
    int32_t (*getDistToDestNode)();      // metres, of the last lock record
    int (*getRoad)(RtVehicleRoad *out);  // 1 and the lock's road, 0 without a lock
};
void rtapibase_setVehicleSource(const RtVehicleSource *source);
int32_t rtapibase_getVehicleSpeed();

int rtapibase_init();
int rtdeprecated_init();
int rtdeprecated_getSegmentBanType(uint32_t segment);

// Itinerary.
int rtv3api_appendDestination(const NamedLocation *location);
int rtv3api_insertDestination(uint32_t index, const NamedLocation *location);
int rtv3api_deleteDestination(uint32_t index);
int rtv3api_getDestination(uint32_t index, NamedLocation *out);
int rtv3api_getDestinationCount();
int rtv3api_setCurrentDestination(uint32_t index);
int rtv3api_getCurrentDestination();
void rtv3api_clearRoute();

// Options.
void rtv3api_setOptions(const uint8_t bytes[RTROUTE_OPTION_BYTES]);
void rtv3api_getOptions(uint8_t out[RTROUTE_OPTION_BYTES]);
void rtv3api_getRouteOptions(uint8_t out[RTROUTE_OPTION_BYTES]);

// Calculation.
int rtv3api_calculateRoute(const NamedLocation *start);
int rtv3api_recalculateRoute(const NamedLocation *start);
int rtv3api_stepCalculation(uint32_t iterations);
void rtv3api_cancelCalculation();

// Legs.
int rtv3api_getLegCount();
int rtv3api_getCurrentLeg();
int rtv3api_nextLeg();
int rtv3api_getLegStart(uint32_t n, NamedLocation *out);
int rtv3api_getLegEnd(uint32_t n, NamedLocation *out);
int rtv3api_getLegStatus(uint32_t n);
int rtv3api_getDestinationSide(uint32_t n);
// Metres on foot from where leg n ends to its place, which lies where no car may go; 0 when the
// car reaches the place itself.
uint32_t rtv3api_getLegOnFoot(uint32_t n);
int rtv3api_getLegBounds(uint32_t n, Rect *out);
int rtv3api_legHasToll(uint32_t n);
int rtv3api_legHasMotorway(uint32_t n);
int rtv3api_legHasUnsealed(uint32_t n);
int rtv3api_legHasFerry(uint32_t n);
int rtv3api_legCrossesBan(uint32_t n);

// Legs without copying.
Journey *rtapibase_getJourney();
int rtapibase_setCurrentLeg(uint32_t n);
const uint32_t *rtapibase_getLegSegments(uint32_t n, uint32_t *count);
int32_t rtapibase_findLegSegment(uint32_t n, uint32_t segment, uint32_t fromIndex, int *more);
const WorldPoint *rtapibase_getLegStartShape(uint32_t n, uint32_t *count, uint8_t *reversed);
const WorldPoint *rtapibase_getLegEndShape(uint32_t n, uint32_t *count, uint8_t *reversed);
// `count` holds the capacity of `buf` on entry and the shape's point count on return.
int rtapibase_getLegSegmentShape(uint32_t n, uint32_t i, WorldPoint *buf, uint32_t *count);
int rtapibase_isLegRerouted(uint32_t n);
const uint32_t *rtapibase_getLegCost(uint32_t n);
// The engine's search, for the route tool and the benchmark.
SearchState *rtapibase_getSearch();
const JourneyCalc *rtapibase_getJourneyCalc();

// The engine's state as the interface's two files share it.
RouteOptions *rtapibase_currentOptions();
JourneyCalc *rtapibase_calc();
const RtVehicleSource *rtapibase_getVehicleSource();

// Avoid areas and banned segments.
BanArea *rtv3api_addBanArea(Rect area, uint8_t banType);
int rtv3api_deleteBanArea(BanArea *area);
BanArea *rtv3api_getFirstBanArea();
BanArea *rtv3api_getNextBanArea();
int rtv3api_getBanArea(const BanArea *area, Rect *out, uint8_t *banType);
int rtv3api_banSegmentAt(const NamedLocation *location, uint8_t banType);
int rtv3api_banSegmentsAhead(uint32_t from, uint32_t length, uint32_t *banned);
void rtv3api_unbanSegments(uint8_t banType);
void rtv3api_clearBannedSegments();

// The trip computer: each valid position adds the straight distance from the last one and the
// whole seconds since it, carrying the milliseconds over, to both sets of counters.
#include "engine/guidance/entrip.h"

#include "engine/general/gemath.h"
#include "engine/guidance/maplock.h"
#include "platform/fwreset.h"

namespace {

constexpr int32_t kDayMs = 86400000;

struct TripSet {
    uint32_t distance, time, stopped;
    int32_t maxSpeed; // 1/10000 knot
};

struct TripState {
    TripSet sets[2];
    int32_t leftoverMs; // of the first set
    int32_t lastX, lastY, lastTime;
};

TripState s_trip;

uint32_t average(const TripSet &t, int movingOnly)
{
    uint32_t divisor = movingOnly ? t.time - t.stopped : t.time;
    return divisor == 0 ? 0 : t.distance / divisor;
}

void forgetPosition()
{
    s_trip.lastX = s_trip.lastY = -1;
    s_trip.lastTime = 0;
}

// Earlier by less than half a day: the receiver's clock went back, not over midnight.
bool steppedBack(int32_t timeOfDay)
{
    bool known = s_trip.lastX != -1 || s_trip.lastY != -1;
    return known && timeOfDay < s_trip.lastTime && s_trip.lastTime - timeOfDay < kDayMs / 2;
}

void resetTrip()
{
    s_trip = {};
    forgetPosition();
}

} // namespace

void entrip_onPosition(int32_t longitude, int32_t latitude, int32_t timeOfDay, int32_t speed)
{
    // A fix without a time, or one whose clock stepped back, would count as a day's drive.
    if (timeOfDay < 0 || timeOfDay >= kDayMs || steppedBack(timeOfDay)) return;
    if (s_trip.lastX != -1 || s_trip.lastY != -1) {
        // Scaled at the newer position's band, whatever map matching's reference: a long
        // drive with matching off must not measure at a far latitude's scale.
        LocalPoint d;
        maplock_scaledDelta(&d, s_trip.lastX, s_trip.lastY, longitude, latitude);
        uint64_t d2 = uint64_t(int64_t(d.x) * d.x) + uint64_t(int64_t(d.y) * d.y);
        uint32_t metres = imath_sqrt64(static_cast<uint32_t>(d2), static_cast<uint32_t>(d2 >> 32));
        int64_t elapsed = int64_t(timeOfDay) - s_trip.lastTime;
        if (elapsed < 0) elapsed += kDayMs;
        elapsed += s_trip.leftoverMs;
        s_trip.leftoverMs = static_cast<int32_t>(elapsed % 1000);
        entrip_addSample(metres, static_cast<uint32_t>(elapsed / 1000), speed);
    }
    s_trip.lastX = longitude;
    s_trip.lastY = latitude;
    s_trip.lastTime = timeOfDay;
}

void entrip_addSample(uint32_t metres, uint32_t seconds, int32_t speed)
{
    for (TripSet &t : s_trip.sets) {
        t.distance += metres;
        t.time += seconds;
        if (metres == 0) t.stopped += seconds;
        if (seconds != 0 && speed > t.maxSpeed) t.maxSpeed = speed;
    }
}

uint32_t entrip_getDistance() { return s_trip.sets[0].distance; }
uint32_t entrip_getDistance2() { return s_trip.sets[1].distance; }
uint32_t entrip_getTime() { return s_trip.sets[0].time; }
uint32_t entrip_getTime2() { return s_trip.sets[1].time; }
uint32_t entrip_getStoppedTime() { return s_trip.sets[0].stopped; }
uint32_t entrip_getStoppedTime2() { return s_trip.sets[1].stopped; }
uint32_t entrip_getAverageSpeed(int movingOnly) { return average(s_trip.sets[0], movingOnly); }
uint32_t entrip_getAverageSpeed2(int movingOnly) { return average(s_trip.sets[1], movingOnly); }
int32_t entrip_getMaxSpeed() { return imath_knotsToMps(s_trip.sets[0].maxSpeed) / 10000; }
int32_t entrip_getMaxSpeed2() { return imath_knotsToMps(s_trip.sets[1].maxSpeed) / 10000; }

void entrip_reset()
{
    s_trip.sets[0] = {};
    s_trip.leftoverMs = 0;
    forgetPosition();
}

void entrip_reset2(int flag)
{
    if (flag) s_trip.sets[1] = {};
}

void entrip_restore2(uint32_t distance, uint32_t time, uint32_t stoppedTime, int32_t maxSpeedMps)
{
    s_trip.sets[1] = {distance, time, stoppedTime, imath_mpsToKnots(maxSpeedMps * 10000)};
}

FW_RESET(resetTrip, FWRESET_GUIDANCE);

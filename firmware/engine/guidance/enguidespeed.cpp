// The speed warning: the lock's speed against the limit of its road class, raised after the
// limit has been exceeded for the delay, again when the speed climbs by the tolerance or the
// repeat interval has passed.
#include "engine/guidance/enguideprompt.h"

#include "engine/guidance/maplock.h"
#include "platform/fwreset.h"

namespace {

constexpr int32_t kDayMs = 86400000;

struct SpeedWatch {
    int16_t limits[ENGUIDE_SPEED_CLASSES]; // km/h; 0 none
    int tolerance;
    int32_t delay, repeat; // ms of GPS time
    int32_t exceededAt;    // ENGUIDE_NO_TIME while within the limit
    int32_t warnedAt;
    int warnedSpeed;
    EnguideSpeedWarningCallback onWarning;
};
SpeedWatch s_watch;

void resetWatch()
{
    s_watch = SpeedWatch{};
    s_watch.tolerance = 10;
    // The delay is in the milliseconds of the GPS clock: three seconds.
    s_watch.delay = 3000;
    s_watch.exceededAt = s_watch.warnedAt = ENGUIDE_NO_TIME;
}

// Milliseconds since `since` on the day's clock (a fix after midnight counts on).
int32_t elapsed(int32_t since, int32_t now) { return ((now - since) % kDayMs + kDayMs) % kDayMs; }

void raise(int32_t now, int kmh)
{
    s_watch.warnedAt = now;
    s_watch.warnedSpeed = kmh;
    int type = enguide_getDistanceType();
    if (s_watch.onWarning != nullptr) s_watch.onWarning(kmh, &type);
}

void setLimits(int from, int to, int kmh)
{
    for (int c = from; c <= to; ++c) s_watch.limits[c] = static_cast<int16_t>(kmh);
}

} // namespace

FW_RESET(resetWatch, FWRESET_GUIDANCE);

void enguide_checkSpeedWarning(int32_t now)
{
    if (!maplock_isLocked()) {
        // None rather than 0: a time of 0 would count as exceeded since midnight and warn at once.
        s_watch.exceededAt = ENGUIDE_NO_TIME;
        return;
    }
    int kmh = maplock_getSpeed() * 36 / 10;
    int roadClass = maplock_getRoadClass();
    int limit = roadClass >= 0 && roadClass < ENGUIDE_SPEED_CLASSES ? s_watch.limits[roadClass] : 0;
    if (limit <= 0 || kmh <= limit) {
        s_watch.exceededAt = ENGUIDE_NO_TIME;
        s_watch.warnedSpeed = 0;
        s_watch.warnedAt = ENGUIDE_NO_TIME;
        return;
    }
    if (s_watch.exceededAt < 0) {
        s_watch.exceededAt = now;
        s_watch.warnedAt = ENGUIDE_NO_TIME;
    }
    if (elapsed(s_watch.exceededAt, now) < s_watch.delay) return;
    bool first = s_watch.warnedAt < 0;
    bool faster = s_watch.tolerance != 0 && kmh > s_watch.warnedSpeed + s_watch.tolerance;
    bool again = s_watch.repeat != 0 && !first && elapsed(s_watch.warnedAt, now) >= s_watch.repeat;
    if (first || faster || again) raise(now, kmh);
}

void enguide_setSpeedWarningCallback(EnguideSpeedWarningCallback callback) { s_watch.onWarning = callback; }

void enguide_setSpeedLimit(int roadClass, int kmh)
{
    if (roadClass >= 0 && roadClass < ENGUIDE_SPEED_CLASSES) setLimits(roadClass, roadClass, kmh);
}

int enguide_getSpeedLimit(int roadClass)
{
    return roadClass >= 0 && roadClass < ENGUIDE_SPEED_CLASSES ? s_watch.limits[roadClass] : -1;
}

void enguide_setSpeedLimitClass0(int kmh) { setLimits(0, 0, kmh); }
void enguide_setSpeedLimitClasses1to4(int kmh) { setLimits(1, 4, kmh); }
void enguide_setSpeedLimitClasses5to7(int kmh) { setLimits(5, 7, kmh); }
void enguide_setAllSpeedLimits(int kmh) { setLimits(0, 7, kmh); }
void enguide_setSpeedTolerance(int kmh) { s_watch.tolerance = kmh; }
int enguide_getSpeedTolerance() { return s_watch.tolerance; }
void enguide_setSpeedWarningDelay(int32_t ms) { s_watch.delay = ms; }
int32_t enguide_getSpeedWarningDelay() { return s_watch.delay; }
void enguide_setSpeedWarningRepeat(int32_t ms) { s_watch.repeat = ms; }
int32_t enguide_getSpeedWarningRepeat() { return s_watch.repeat; }

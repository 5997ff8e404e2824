// A headless drive of the calculated journey by the route simulation, one fix a second, with
// map matching and guidance's step per fix; the caller sees each fix. Also a car standing, as a
// receiver reports it, and a drive that stops at the journey's end as a driver does.
#pragma once

#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/ensim.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/routing/rtlocation.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdint>

// A stop of a journey at a position (1/100000 degree), no house number.
inline NamedLocation guidedrive_place(int32_t lat, int32_t lon)
{
    NamedLocation l{};
    l.x = lon;
    l.y = lat;
    l.houseNumber = RTLOCATION_NONE;
    return l;
}

// Drives until the journey's end (the vehicle stands still), four hours or `maxFixes` fixes;
// `onFix` after each fix's matching, with guidance's result. The unit's clock runs on from
// `fromMs`; returns where it stopped, for a drive that follows.
template <typename OnFix>
uint32_t guidedrive_simulate(int mps, OnFix onFix, uint32_t fromMs = 0, uint32_t maxFixes = 4 * 3600)
{
    gpparse_setSource(GPS_SOURCE_SIMULATION);
    ensim_setSpeed(mps);
    ensim_start(osTime());
    int32_t lastX = -1, lastY = -1, still = 0;
    uint32_t t = fromMs + 1000;
    for (; t < fromMs + 1000 * (maxFixes + 1); t += 1000) {
        host_setMs(t);
        int32_t before = ensim_getTravelled();
        ensim_advance(1000);
        maplock_update();
        onFix(enguide_update());
        if (ensim_getTravelled() > before + mps + 1 || ensim_getX() == -1) break;
        still = (ensim_getX() == lastX && ensim_getY() == lastY) ? still + 1 : 0;
        lastX = ensim_getX();
        lastY = ensim_getY();
        if (still >= 2) break; // the journey's end
    }
    return t;
}

// A receiver's fixes, a second apart, of a car standing at x, y facing `heading` (8-bit), each
// matched and stepped; `onFix` after each. The clock runs on from `fromMs`; returns where it stopped.
template <typename OnFix>
uint32_t guidedrive_stand(int32_t x, int32_t y, int heading, int fixes, uint32_t fromMs, OnFix onFix)
{
    gpparse_setSource(GPS_SOURCE_HELD);
    for (int k = 0; k < fixes; ++k) {
        fromMs += 1000;
        host_setMs(fromMs);
        gpparse_setLongitude(x);
        gpparse_setLatitude(y);
        gpparse_setCourse(static_cast<uint8_t>(heading));
        gpparse_setSpeedKnots(0);
        gpparse_setTimeOfDay(static_cast<int32_t>(fromMs % 86400000u));
        maplock_update();
        enguide_update();
        onFix();
    }
    return fromMs;
}

constexpr int kGuidedriveSlowMetres = 15; // an arriving car slows down this far from where it stops
constexpr int kGuidedriveSlowMps = 3;     // below map matching's moving speed

// Drives as guidedrive_simulate, `onFix` after each fix; `arrive`: the car slows down for the
// journey's end (`slowMetres` before it) and stands there for two fixes, as a driver stops.
template <typename OnFix>
uint32_t guidedrive_arrive(int mps, bool arrive, uint32_t fromMs, OnFix onFix, int slowMetres = kGuidedriveSlowMetres,
                           uint32_t maxFixes = 4 * 3600)
{
    const int last = enguide_getInstrCount() - 1;
    uint32_t t = guidedrive_simulate(
        mps,
        [&](int) {
            onFix();
            int32_t leg = -1;
            if (arrive && maplock_getRoutePathIndex(&leg) >= 0 && leg == enjourney_getLegCount() - 1 &&
                enguide_getDistanceToInstr(last) <= slowMetres)
                ensim_setSpeed(kGuidedriveSlowMps);
        },
        fromMs, maxFixes);
    WorldPoint end{};
    if (arrive && enguide_getInstrPosition(last, &end)) t = guidedrive_stand(end.x, end.y, ensim_getHeading(), 2, t, onFix);
    return t;
}

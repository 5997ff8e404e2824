// A headless drive of the calculated journey by the route simulation, one fix a second, with
// map matching and guidance's step per fix; the caller sees each fix.
#pragma once

#include "engine/guidance/enguideprompt.h"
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

// Drives until the journey's end (the vehicle stands still) or four hours; `onFix` after
// each fix's matching, with guidance's result. The unit's clock runs on from `fromMs`; returns
// where it stopped, for a drive that follows.
template <typename OnFix> uint32_t guidedrive_simulate(int mps, OnFix onFix, uint32_t fromMs = 0)
{
    gpparse_setSource(GPS_SOURCE_SIMULATION);
    ensim_setSpeed(mps);
    ensim_start(osTime());
    int32_t lastX = -1, lastY = -1, still = 0;
    uint32_t t = fromMs + 1000;
    for (; t < fromMs + 4 * 3600 * 1000u; t += 1000) {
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

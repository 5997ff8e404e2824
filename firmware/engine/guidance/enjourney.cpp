// The journey guidance reads: a reference to the routing engine's journey, and the leg
// accessors over it that answer nothing for a leg outside it or not calculated.
#include "engine/guidance/enjourney.h"

#include "platform/fwreset.h"

static Journey *s_journey;

void enjourney_set(Journey *journey) { s_journey = journey; }
Journey *enjourney_get() { return s_journey; }

int enjourney_getLegCount()
{
    if (s_journey == nullptr) return 0;
    return s_journey->legCount > RTROUTE_MAX_LEGS ? RTROUTE_MAX_LEGS : static_cast<int>(s_journey->legCount);
}

int enjourney_getCurrentLeg()
{
    if (s_journey == nullptr) return 0;
    return static_cast<int>(s_journey->currentLeg < RTROUTE_MAX_LEGS ? s_journey->currentLeg : RTROUTE_MAX_LEGS - 1);
}

const RoutePath *enjourney_getLegPath(int n)
{
    if (n < 0 || n >= enjourney_getLegCount()) return nullptr;
    const RoutePath *path = &s_journey->legs[n].path;
    return path->status == RTSTATUS_DONE && path->segments != nullptr ? path : nullptr;
}

int enjourney_isLegRerouted(int n)
{
    const RoutePath *path = enjourney_getLegPath(n);
    return path != nullptr && path->rerouted != 0 ? 1 : 0;
}

void enjourney_reset() { s_journey = nullptr; }
FW_RESET(enjourney_reset, FWRESET_GUIDANCE);

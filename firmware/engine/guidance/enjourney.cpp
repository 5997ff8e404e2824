// The journey guidance reads: the routing engine's own, or one handed over (tests, tools), and
// the leg accessors over it that answer nothing for a leg outside it or not calculated.
#include "engine/guidance/enjourney.h"

#include "engine/routing/rtapi.h"
#include "platform/fwreset.h"

static Journey *s_journey; // none: the routing engine's
static bool s_handed;

void enjourney_set(Journey *journey)
{
    s_journey = journey;
    s_handed = true;
}

Journey *enjourney_get() { return s_handed ? s_journey : rtapibase_getJourney(); }

int enjourney_getLegCount()
{
    const Journey *j = enjourney_get();
    if (j == nullptr) return 0;
    return j->legCount > RTROUTE_MAX_LEGS ? RTROUTE_MAX_LEGS : static_cast<int>(j->legCount);
}

int enjourney_getCurrentLeg()
{
    const Journey *j = enjourney_get();
    if (j == nullptr) return 0;
    return static_cast<int>(j->currentLeg < RTROUTE_MAX_LEGS ? j->currentLeg : RTROUTE_MAX_LEGS - 1);
}

const RoutePath *enjourney_getLegPath(int n)
{
    if (n < 0 || n >= enjourney_getLegCount()) return nullptr;
    const RoutePath *path = &enjourney_get()->legs[n].path;
    return path->status == RTSTATUS_DONE && path->segments != nullptr ? path : nullptr;
}

int enjourney_isLegRerouted(int n)
{
    const RoutePath *path = enjourney_getLegPath(n);
    return path != nullptr && path->rerouted != 0 ? 1 : 0;
}

void enjourney_reset()
{
    s_journey = nullptr;
    s_handed = false;
}
FW_RESET(enjourney_reset, FWRESET_GUIDANCE);

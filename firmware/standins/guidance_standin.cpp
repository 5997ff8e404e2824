// Stand-in for the services of guidance that start-up, the main loop, the map engine's start
// and the map screen call, until those modules land: guidance's start and per-fix update, the
// wrong-way seconds and the end of a leg. Map matching, simulation, the trip computer and the
// guidance list are real (engine/guidance/).
#include "apps/later_standin.h"
#include "apps/standins.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {
LegReachedCallback s_legReached;
uint32_t s_offRouteSince; // 0: on the route
int32_t s_legReported = -1;
} // namespace

// Guidance's start installs the trip computer, which is real (engine/guidance/entrip).
int enguide_init()
{
    gpparse_setPositionCallback(entrip_onPosition);
    return 1;
}

// Without the prompts: notes how long the vehicle has been off the route and reports the end
// of a leg when the vehicle is within 25 m of its last instruction.
int enguide_update()
{
    if (enguide_getInstrCount() == 0) return 245;
    int32_t fromRoute = enguide_getDistanceFromRoute();
    bool off = maplock_isLocked() && (!maplock_isOnRoute() || fromRoute > 30);
    if (!off) s_offRouteSince = 0;
    else if (s_offRouteSince == 0) s_offRouteSince = osTime() | 1;
    int32_t leg = -1;
    if (!off && maplock_getRouteLeg(&leg) && leg >= 0) {
        int last = enguide_getLastInstrOfLeg(leg);
        int32_t toEnd = last >= 0 ? enguide_getDistanceToInstr(last) : -1;
        if (leg == s_legReported && toEnd > 100) s_legReported = -1; // a new route over the same leg
        if (leg != s_legReported && last >= 0 && toEnd < 25 && s_legReached != nullptr) {
            s_legReported = leg;
            s_legReached(leg);
        }
    }
    return 245;
}
void enguide_resetLastPrompt() {}
int enguide_getWrongWaySeconds()
{
    return s_offRouteSince == 0 ? 0 : static_cast<int>((osTime() - s_offRouteSince) / 1000);
}
void enguide_setLegReachedCallback(LegReachedCallback callback) { s_legReached = callback; }

static void guidanceStandInReset()
{
    s_legReached = nullptr;
    s_offRouteSince = 0;
    s_legReported = -1;
}
FW_RESET(guidanceStandInReset, FWRESET_APPS);

// Stand-in for the services of guidance that start-up, the main loop and the map engine's
// start call, until those modules land: guidance's start and update. Map matching, simulation,
// the trip computer and the guidance list are real (engine/guidance/).
#include "apps/later_standin.h"
#include "apps/standins.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "engine/mapdata/neighbours.h"

// Guidance's start installs the trip computer, which is real (engine/guidance/entrip).
int enguide_init()
{
    gpparse_setPositionCallback(entrip_onPosition);
    return 1;
}
int enguide_update() { return 245; } // no route
void enguide_resetLastPrompt() {}

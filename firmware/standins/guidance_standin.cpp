// Stand-in for the services of guidance and voice that start-up, the main loop and the map
// engine's start call, until those modules land: guidance's start and update and the voice. Map matching, simulation,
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
void disound_setEnabled(int) {}
int disound_loadVoiceFile() { return 0; }

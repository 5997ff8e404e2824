// Stand-in for the services of positioning, guidance and voice that start-up, the main loop,
// the GPS parser and the map engine's start call, until that subsystem lands: every start
// succeeds and the simulated vehicle stands still at no position. Map matching is real
// (engine/guidance/maplock*).
#include "apps/later_standin.h"
#include "apps/standins.h"
#include "engine/guidance/ensim.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "engine/mapdata/neighbours.h"

int ensim_init() { return 1; }
int ensim_start(uint32_t) { return 1; }
int ensim_advance(int32_t) { return 1; }
int32_t ensim_getX() { return -1; }
int32_t ensim_getY() { return -1; }
uint8_t ensim_getHeading() { return 0; }
int32_t ensim_getSpeed() { return 0; }
int32_t ensim_getTimeOfDay() { return 86400001; }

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

// Stand-in for the map display's services that the map engine's start and the splash window
// call, until the display lands: it starts and keeps no fonts.
#include "apps/later_standin.h"
#include "engine/mapdata/neighbours.h"

int diinit_init() { return 1; }
void difonts_setFont(int, GraphFont *) {}

// The display's start and its road level of the last picture as the map engine, a lower layer,
// calls them.
#include "engine/display/diinit.h"
#include "engine/display/diroadstyle.h"
#include "engine/mapdata/neighbours.h"

int diinit_init() { return diinit_initModules(); }
int diroad_getDisplayedRoadLevel() { return diroadstyle_getDisplayedLevel(); }


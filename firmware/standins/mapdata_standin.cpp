// Stand-ins for the map engine's own modules that have not landed (polygon files and access,
// the snail trail): each starts and holds nothing. And what the geocoder asks of the map
// display until it lands: all road classes.
#include "engine/mapdata/neighbours.h"

int polyfile_init() { return 1; }
int enpoly_init() { return 1; }
int ensnailtr_init() { return 1; }

int diroad_getDisplayedRoadLevel() { return 7; }

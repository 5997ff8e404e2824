// Stand-ins for the map engine's own modules that have not landed (polygon files and access,
// the snail trail): each starts and holds nothing.
#include "engine/mapdata/neighbours.h"

int polyfile_init() { return 1; }
int enpoly_init() { return 1; }
int ensnailtr_init() { return 1; }

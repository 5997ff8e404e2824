// Stand-in for the routing engine's services that the map engine's start and the menus call,
// until the routing engine lands: it starts, and the journey has no legs.
#include "apps/later_standin.h"
#include "engine/mapdata/neighbours.h"

int rtdeprecated_init() { return 1; }
int rtv3api_getCurrentLeg() { return 0; }
int rtv3api_getLegCount() { return 0; }

// Route options: the defaults the engine starts with (time costs, half motorway preference,
// ferries allowed in cost but avoided, unsealed roads avoided, U-turns unrestricted).
#include "engine/routing/rtoptions.h"

void rtoptions_setDefaults(RouteOptions *out) { *out = RouteOptions{{0, 128, 0, 0, 255, 0, 1, 1, 255}}; }

// The route option bytes and their engine defaults.
#pragma once

#include "engine/routing/rtroute.h"

void rtoptions_setDefaults(RouteOptions *out);

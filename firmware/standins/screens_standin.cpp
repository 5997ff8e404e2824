// Stand-in for the services of the settings screens that start-up and the key handler call,
// until those screens land.
#include "apps/standins.h"

void settings_applyDistanceUnits() {}

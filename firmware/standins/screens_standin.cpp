// Stand-in for the services of the map, settings and destination screens that start-up and
// the key handler call, until those screens land.
#include "apps/standins.h"

void mapspeedometer_loadSettings() {}
int mapspeedometer_applySettings() { return 1; }
void settings_applyDistanceUnits() {}
void multiroute_load() {}
void ConvertFavouritesFromVer1() {}
void ConvertFavouritesFromVer2() {}
void ConvertFavouritesFromVer3() {}
void destination_resetCountry() {}

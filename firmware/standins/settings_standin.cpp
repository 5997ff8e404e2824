// Stand-in until the settings screens bring the user POI alert files: writes nothing.
#include "apps/preferences.h"

void settings_writeMyPoiFiles(int) {}

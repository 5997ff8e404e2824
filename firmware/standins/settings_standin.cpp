// Stand-in until the settings screens bring the user POI alert files: writes nothing.
// It is deleted when the real module lands (see this folder's README).
#include "apps/preferences.h"

void settings_writeMyPoiFiles(int) {}

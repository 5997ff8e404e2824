// Stand-in until the settings screens bring the user POI alert files: writes nothing.
// Weak, so the real writer replaces it wherever both are linked.
#include "apps/preferences.h"

__attribute__((weak)) void settings_writeMyPoiFiles(int) {}

// Stand-in for the services of the map, settings and destination screens that start-up and
// the key handler call, until those screens land. The voice scheme is loaded for real through
// the platform, so a unit with a voice file speaks.
#include "apps/standins.h"

#include "platform/platform.h"
#include "platform/platsound.h"

#include <cstdio>

extern __attribute__((weak))
const int volume_levelTable[11] = {0, 40, 55, 60, 65, 70, 80, 85, 90, 95, 100};

__attribute__((weak)) int voicescheme_load(const char *path, int) {
    char full[MAX_PATH];
    std::snprintf(full, sizeof full, "a:\\korvex\\sound\\%s", path);
    SpeechLanguage language{};
    SpeechVersion version{};
    return os_speechInit(full, &language, &version);
}
__attribute__((weak)) int voicescheme_scanForFiles(int) {
    return 0;
}
__attribute__((weak)) const char *voicescheme_getFileName(int) {
    return "";
}
__attribute__((weak)) void bright_setBrightness(int percent) {
    if (percent <= 100) os_setBacklight(percent / 10 * 10);
}
__attribute__((weak)) void mapspeedometer_loadSettings() {}
__attribute__((weak)) int mapspeedometer_applySettings() {
    return 1;
}
__attribute__((weak)) void settings_applyDistanceUnits() {}
__attribute__((weak)) void multiroute_load() {}
__attribute__((weak)) void ConvertFavouritesFromVer1() {}
__attribute__((weak)) void ConvertFavouritesFromVer2() {}
__attribute__((weak)) void ConvertFavouritesFromVer3() {}
__attribute__((weak)) void destination_resetCountry() {}

// Stand-in for the services of the settings and destination screens that start-up and
// the key handler call, until those screens land. The voice scheme is loaded for real through
// the platform, so a unit with a voice file speaks.
#include "apps/standins.h"

#include "platform/platform.h"
#include "platform/platsound.h"

#include <cstdio>

extern const int volume_levelTable[11] = {0, 40, 55, 60, 65, 70, 80, 85, 90, 95, 100};

int voicescheme_load(const char *path, int)
{
    char full[MAX_PATH];
    std::snprintf(full, sizeof full, "a:\\korvex\\sound\\%s", path);
    SpeechLanguage language{};
    SpeechVersion version{};
    return os_speechInit(full, &language, &version);
}
int voicescheme_scanForFiles(int) { return 0; }
const char *voicescheme_getFileName(int) { return ""; }
void bright_setBrightness(int percent)
{
    if (percent <= 100) os_setBacklight(percent / 10 * 10);
}
void settings_applyDistanceUnits() {}

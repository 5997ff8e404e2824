// Services that start-up and the main loop call in modules that are not in the tree yet.
// Their stand-ins are in firmware/standins/; this list shrinks as the real headers land.
#pragma once

#include "engine/guidance/ensim.h"

#include <cstdint>

// Screens: settings, voice, brightness, speedometer, trip plan, destinations.
extern const int volume_levelTable[11];
int voicescheme_load(const char *path, int voiceEnabled);
int voicescheme_scanForFiles(int flags);
const char *voicescheme_getFileName(int n);
void bright_setBrightness(int percent);
void settings_applyDistanceUnits();

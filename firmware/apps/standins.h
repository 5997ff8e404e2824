// Services that start-up and the main loop call in modules that are not in the tree yet.
// Their stand-ins are in firmware/standins/; this list shrinks as the real headers land.
#pragma once

#include "apps/bright.h"
#include "apps/voicescheme.h"
#include "apps/volume.h"
#include "engine/guidance/ensim.h"

#include <cstdint>

// Screens: settings, voice, brightness, speedometer, trip plan, destinations.
void settings_applyDistanceUnits();

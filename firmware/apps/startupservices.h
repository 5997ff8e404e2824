// The settings, voice, brightness and simulation services that start-up and the main loop
// call, in one include.
#pragma once

#include "apps/bright.h"
#include "apps/settings.h"
#include "apps/voicescheme.h"
#include "apps/volume.h"
#include "engine/guidance/ensim.h"

#include <cstdint>

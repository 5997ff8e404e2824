// Reset entries of the platform layer's own modules (os_reset calls them).
#pragma once

void platdebug_reset();
void platsound_reset();

// The map engine's build string: a fixed version and build-date text that the engine's start
// writes to the debug log with its generation number.
#include "engine/mapdata/gevers.h"

const char *gevers_getEngineVersion() { return "Q-lane-PELK-v1_17_0005 2006/01/12-12:46:29"; }

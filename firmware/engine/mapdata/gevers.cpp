#include "engine/mapdata/gevers.h"

const char *gevers_getEngineVersion() { return "Q-lane-PELK-v1_17_0005 2006/01/12-12:46:29"; }

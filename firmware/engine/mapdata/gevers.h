// The map engine's build string.
#pragma once

const char *gevers_getEngineVersion();

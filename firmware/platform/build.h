// The build identity shown by the start-up banner and written to version.ini.
#pragma once

#define BUILD_MODEL "RDQ-71"
#define BUILD_BRAND "Pelk"
#define BUILD_VERSION_MAJOR "3"
#define BUILD_VERSION_MINOR "60"
#define BUILD_VERSION_BUILD "1026"
#define BUILD_DATE "2006-02-28"
#define BUILD_TIME "11:15:15"

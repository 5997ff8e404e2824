// Stand-in for the resource table until it lands: resources are accepted and not used.
#include "apps/standins.h"

__attribute__((weak)) void resource_setTable() {}
__attribute__((weak)) void resource_loadBitmaps() {}

// Stand-in for the resource table until it lands: resources are accepted and not used.
#include "apps/standins.h"

#include "guicore/resource.h"

__attribute__((weak)) ResourceEntry *guidef_resourceTable() {
    static ResourceEntry none[] = {{"", 0, nullptr, nullptr, 0}};
    return none;
}
__attribute__((weak)) void resource_loadBitmaps() {}

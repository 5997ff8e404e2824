// Stand-in for the bitmap resources, the built-in fonts, text drawing and the generated
// resource table until they land: nothing is loaded or drawn; the tables are empty.
#include "apps/standins.h"

#include "guicore/resource.h"

__attribute__((weak)) ResourceEntry *guidef_resourceTable() {
    static ResourceEntry none[] = {{"", 0, nullptr, nullptr, 0}};
    return none;
}
__attribute__((weak)) void resource_loadBitmaps() {}
__attribute__((weak)) GraphFont *const *fonts_builtinTable() {
    static GraphFont *const kNone[] = {nullptr};
    return kNone;
}
__attribute__((weak)) void graph_drawText(const char *, int, int, int) {}

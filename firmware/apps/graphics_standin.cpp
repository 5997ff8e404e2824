// Stand-in for the bitmap buffers, the built-in fonts, text drawing and the generated resource
// table until they land: buffers and bitmaps are accepted and not used; the tables are empty.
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
__attribute__((weak)) void graph_setDecompressBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setBitmapStorageBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setCacheBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_drawText(const char *, int, int, int) {}

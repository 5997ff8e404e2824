// Stand-in for the bitmap buffers and the built-in fonts until they land: buffers are
// accepted and not used; the font table is empty.
#include "apps/standins.h"

__attribute__((weak)) GraphFont *const *fonts_builtinTable() {
    static GraphFont *const kNone[] = {nullptr};
    return kNone;
}
__attribute__((weak)) void graph_setDecompressBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setBitmapStorageBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setCacheBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_drawText(const char *, int, int, int) {}

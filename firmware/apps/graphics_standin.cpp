// Stand-in for the graphics library and the resource table until they land: the screen is
// bound and cleared, fonts, buffers and resources are accepted and not used.
#include "apps/standins.h"

#include "platform/platform.h"

#include <cstring>

__attribute__((weak)) void resource_setTable() {}
__attribute__((weak)) void resource_loadBitmaps() {}
__attribute__((weak)) void graph_setFontTable() {}
__attribute__((weak)) int graph_reinit() {
    std::memset(os_getFrameBuffer(), 0, 320 * 240 * (os_getScreenDepth() / 8));
    return 1;
}
__attribute__((weak)) void graph_setDecompressBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setBitmapStorageBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setCacheBuffer(uint8_t *, int32_t) {}

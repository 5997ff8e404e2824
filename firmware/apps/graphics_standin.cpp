// Stand-in for the graphics library and the resource table until they land: the screen is
// filled with the product's blue-grey as a plain splash; fonts, buffers and resources are
// accepted and not used.
#include "apps/standins.h"

#include "platform/platform.h"

#include <cstring>

__attribute__((weak)) void resource_setTable() {}
__attribute__((weak)) void resource_loadBitmaps() {}
__attribute__((weak)) void graph_setFontTable() {}
__attribute__((weak)) int graph_reinit() {
    const uint16_t blueGrey = 0x42CF; // #435B7C in RGB565
    uint8_t *pixels = static_cast<uint8_t *>(os_getFrameBuffer());
    bool wide = os_getScreenDepth() == 16;
    for (int i = 0; i < 320 * 240; ++i) {
        if (wide) {
            pixels[2 * i] = static_cast<uint8_t>(blueGrey);
            pixels[2 * i + 1] = static_cast<uint8_t>(blueGrey >> 8);
        } else {
            pixels[i] = 0x65; // the nearest palette index
        }
    }
    os_updateDisplay();
    return 1;
}
__attribute__((weak)) void graph_setDecompressBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setBitmapStorageBuffer(uint8_t *, int32_t) {}
__attribute__((weak)) void graph_setCacheBuffer(uint8_t *, int32_t) {}

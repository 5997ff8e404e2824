// Stand-in for the root window until it lands: no root window is created (the screen painted
// so far is shown), and the screen capture writes the frame buffer as a BMP file (8-bit with
// the palette, or 16-bit with RGB565 bit fields).
#include "apps/standins.h"

#include "engine/graphics/grmain.h"
#include "platform/platform.h"

#include <cstring>

namespace {

void putU32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

__attribute__((weak)) GuiWindow *rootwin_create() {
    os_updateDisplay(); // what the GUI painted so far, the background, becomes visible
    return nullptr;
}

__attribute__((weak)) void rootwin_captureScreen(const char *path) {
    OsFile file = os_fopen(path, "wb");
    if (file == nullptr) return;
    int depth = os_getScreenDepth();
    const int w = 320, h = 240;
    uint32_t row = depth == 8 ? (w + 3) / 4 * 4 : (2 * w + 3) / 4 * 4;
    uint32_t offset = depth == 8 ? 1078 : 66;
    uint8_t header[66] = {'B', 'M'};
    putU32(header + 2, offset + row * h);
    putU32(header + 10, offset);
    putU32(header + 14, 40);
    putU32(header + 18, w);
    putU32(header + 22, h);
    header[26] = 1;
    header[28] = static_cast<uint8_t>(depth);
    putU32(header + 30, depth == 8 ? 0 : 3);
    putU32(header + 34, depth == 8 ? row * h : w * h * 2);
    if (depth == 16) {
        putU32(header + 38, 4144);
        putU32(header + 42, 4144);
        putU32(header + 54, 0xF800);
        putU32(header + 58, 0x07E0);
        putU32(header + 62, 0x001F);
        os_fwrite(header, 66, file);
    } else {
        putU32(header + 46, 256);
        putU32(header + 50, 256);
        os_fwrite(header, 54, file);
        for (int i = 0; i < 256; ++i) {
            uint8_t r, g, b;
            graph_indexToRgb(&r, &g, &b, i);
            uint8_t entry[4] = {b, g, r, 0};
            os_fwrite(entry, 4, file);
        }
    }
    const uint8_t *pixels = static_cast<const uint8_t *>(os_getFrameBuffer());
    uint8_t padded[640] = {};
    for (int y = h - 1; y >= 0; --y) {
        std::memcpy(padded, pixels + y * w * (depth / 8), w * (depth / 8));
        os_fwrite(padded, static_cast<int32_t>(row), file);
    }
    os_fclose(file);
}

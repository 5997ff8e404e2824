// Screen pictures of the simulated unit: RGB of pixels at both depths (8-bit through the fixed
// BBGGRRLL palette, 16-bit RGB565) and PNG files of the whole screen.
// Screen pictures of the simulated unit: pixel colours of both depths and PNG files.
#include "platform/host/headless/hostunit.h"

#include "engine/general/gebytes.h"
#include "platform/oscall.h"

#include <png.h>

#include <vector>

// Depth 8 is the fixed BBGGRRLL palette: each channel is its own two bits over the shared two.
void host_pixelRgb(const uint8_t *pixels, int depth, int x, int row, uint8_t rgb[3])
{
    int i = row * OS_SCREEN_WIDTH + x;
    if (depth == 8) {
        uint8_t p = pixels[i];
        int shared = p & 3;
        rgb[0] = static_cast<uint8_t>(17 * (((p >> 2) & 3) * 4 + shared));
        rgb[1] = static_cast<uint8_t>(17 * (((p >> 4) & 3) * 4 + shared));
        rgb[2] = static_cast<uint8_t>(17 * (((p >> 6) & 3) * 4 + shared));
        return;
    }
    uint16_t v = gebytes_readU16(pixels + 2 * i);
    int r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

bool host_savePng(const std::string &path, const uint8_t *pixels, int depth)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = OS_SCREEN_WIDTH;
    image.height = OS_SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(OS_SCREEN_WIDTH * OS_SCREEN_HEIGHT * 3);
    for (int row = 0; row < OS_SCREEN_HEIGHT; ++row)
        for (int x = 0; x < OS_SCREEN_WIDTH; ++x)
            host_pixelRgb(pixels, depth, x, row, &rgb[(row * OS_SCREEN_WIDTH + x) * 3]);
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

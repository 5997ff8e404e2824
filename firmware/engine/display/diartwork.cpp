// Pixels of the display's fixed pictures (8-bit palette indices).
#include "engine/display/diartwork.h"

namespace {

const uint8_t kOutPolBasemap[16] = {
    0x54, 0xAA, 0xAA, 0xAA, //
    0xAA, 0x54, 0xAA, 0x54, //
    0xAA, 0xAA, 0x54, 0xAA, //
    0xAA, 0x54, 0xAA, 0x54,
};
// Palette index 86 on one diagonal, see-through elsewhere.
const uint8_t kGeobanPattern[16] = {0, 0, 0, 86, 0, 0, 86, 0, 0, 86, 0, 0, 86, 0, 0, 0};
// Two see-through pixels and two of the ban's colour on a diagonal.
const uint8_t kDetour[4] = {133, 0, 0, 133};
const uint8_t kExpensive[4] = {121, 0, 0, 121};
const uint8_t kForbidden[4] = {41, 0, 0, 41};

constexpr GraphBitmap picture(uint16_t w, uint16_t h, const char *name, const uint8_t *pixels, uint8_t key)
{
    GraphBitmap b{};
    b.width = w;
    b.height = h;
    b.depth = 8;
    for (int i = 0; i < 18 && name[i]; i++) b.name[i] = name[i];
    b.data = pixels;
    b.colourKey = key;
    return b;
}

} // namespace

const GraphBitmap diartwork_outPolBasemap = picture(4, 4, "out-polbasemap", kOutPolBasemap, 0);
const GraphBitmap diartwork_geobanPattern = picture(4, 4, "geoban-pattern", kGeobanPattern, 1);
const GraphBitmap diartwork_geobanDetour = picture(2, 2, "geobanDetour", kDetour, 1);
const GraphBitmap diartwork_geobanExpensive = picture(2, 2, "geobanExpensive", kExpensive, 1);
const GraphBitmap diartwork_geobanForbidden = picture(2, 2, "geobanForbidden", kForbidden, 1);

// The fixed 8-bit palette (layout BBGGRRLL) and its RGB565 image.
#pragma once

#include <cstdint>

struct PaletteChannel {
    uint8_t v[256];
};

// Each channel of index i is a 4-bit value, its own 2-bit level above the shared level in
// bits 1-0, scaled by 17 to 0..255.
constexpr PaletteChannel lookup_makePaletteChannel(int shift)
{
    PaletteChannel t{};
    for (int i = 0; i < 256; i++) t.v[i] = static_cast<uint8_t>(17 * (((i >> shift) & 3) * 4 + (i & 3)));
    return t;
}

inline constexpr PaletteChannel lookup_paletteRed = lookup_makePaletteChannel(2);
inline constexpr PaletteChannel lookup_paletteGreen = lookup_makePaletteChannel(4);
inline constexpr PaletteChannel lookup_paletteBlue = lookup_makePaletteChannel(6);

// Zero until graph_buildPalette565 runs.
extern uint16_t lookup_palette565[256];

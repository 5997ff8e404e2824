// GUI colour words: a tag in bits 24-31 over a payload, turned into pixel values of the
// current display depth.
#pragma once

#include <cstdint>

// Tag 0 index 0xFFFF: nothing is filled or drawn in this colour. Never converted.
constexpr uint32_t GUI_COLOUR_NONE = 0xFFFF;

enum {
    COLOUR_TAG_INDEX = 0x00,  // payload 0..35: GUI palette entry
    COLOUR_TAG_RAW = 0x01,    // low 16 bits are already a display value
    COLOUR_TAG_RGB = 0x03,    // 0xRRGGBB; any word with bit 31 set reads as this
    COLOUR_TAG_RGB555 = 0x04, // 15-bit packed
    COLOUR_TAG_RGB565 = 0x05, // 16-bit packed
};

constexpr int GUI_PALETTE_SIZE = 36;
extern uint8_t lookup_guiColour[GUI_PALETTE_SIZE][3];

// Low 16 bits: the pixel value.
int colour_getDisplayColour(uint32_t word);

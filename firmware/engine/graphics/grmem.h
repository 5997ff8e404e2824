// Pixel-run routines of the blitters and fills.
#pragma once

#include <cstdint>

// count >= 1; pairs go out as 32-bit words once the destination is 4-byte aligned.
void graph_fillPixels16(uint16_t *dst, uint16_t value, int count);
// Zero source pixels are transparent: the destination keeps its value.
void graph_copyBytesKeyed(uint8_t *dst, const uint8_t *src, int count);
void graph_copyPixels16Keyed(uint16_t *dst, const uint16_t *src, int count);

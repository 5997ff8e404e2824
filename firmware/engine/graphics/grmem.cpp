// Pixel-run routines of the blitters and fills: 16-bit fills written four pixels a store once
// aligned, and keyed copies where zero source pixels leave the destination alone.
#include "engine/graphics/grmem.h"

#include <cstring>

void graph_fillPixels16(uint16_t *dst, uint16_t value, int count)
{
    if ((reinterpret_cast<uintptr_t>(dst) & 3) != 0) {
        *dst++ = value;
        count--;
    }
    graph_fillRun16(dst, value, count);
}

void graph_copyBytesKeyed(uint8_t *dst, const uint8_t *src, int count)
{
    for (int i = count - 1; i >= 0; i--)
        if (src[i] != 0) dst[i] = src[i];
}

void graph_copyPixels16Keyed(uint16_t *dst, const uint16_t *src, int count)
{
    for (int i = count - 1; i >= 0; i--)
        if (src[i] != 0) dst[i] = src[i];
}

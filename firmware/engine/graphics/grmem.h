// Pixel-run routines of the blitters and fills.
#pragma once

#include <cstdint>
#include <cstring>

// count >= 1; four or eight pixels go out as one store.
void graph_fillPixels16(uint16_t *dst, uint16_t value, int count);
// The same, inline, for the runs of line and polygon spans: a short run is one or two
// overlapping four-pixel stores, a longer one goes eight pixels a store with the last store
// overlapping the one before. quad: the pixel four times.
inline void graph_fillQuads16(uint16_t *dst, uint64_t quad, int count)
{
    if (count < 4) {
        if (count <= 0) return;
        if (count & 2) {
            std::memcpy(dst, &quad, 4);
            dst += 2;
        }
        if (count & 1) *dst = static_cast<uint16_t>(quad);
        return;
    }
    if (count < 8) {
        std::memcpy(dst, &quad, sizeof quad);
        std::memcpy(dst + count - 4, &quad, sizeof quad);
        return;
    }
    // Longer runs eight pixels a store.
    struct Octet {
        uint64_t a, b;
    } const octet = {quad, quad};
    uint16_t *const last = dst + count - 8;
    for (; dst < last; dst += 8) std::memcpy(dst, &octet, sizeof octet);
    std::memcpy(last, &octet, sizeof octet);
}
inline uint64_t graph_quad16(uint16_t value) { return value * 0x0001000100010001ull; }
inline void graph_fillRun16(uint16_t *dst, uint16_t value, int count)
{
    graph_fillQuads16(dst, graph_quad16(value), count);
}
// Zero source pixels are transparent: the destination keeps its value.
void graph_copyBytesKeyed(uint8_t *dst, const uint8_t *src, int count);
void graph_copyPixels16Keyed(uint16_t *dst, const uint16_t *src, int count);

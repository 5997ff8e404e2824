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
// A run of 1..8 pixels written as the eight from dst with those beyond the run put back as they
// were, so that no branch depends on the run's length: the caller makes sure that all eight
// lie in the surface. quad: the pixel four times.
struct GraphRunMasks {
    uint64_t low[9], high[9]; // of pixels 0..3 and 4..7, for runs of 0..8
};
inline constexpr GraphRunMasks graph_runMasks = [] {
    GraphRunMasks m{};
    for (int n = 0; n <= 8; n++) {
        m.low[n] = n >= 4 ? ~0ull : (1ull << (16 * n)) - 1;
        m.high[n] = n >= 8 ? ~0ull : n <= 4 ? 0 : (1ull << (16 * (n - 4))) - 1;
    }
    return m;
}();
// The eight pixels from dst set to quad where the masks (of pixels 0..3 and 4..7) say so, the
// others put back as they were.
inline void graph_storeMasked16(uint16_t *dst, uint64_t quad, uint64_t maskLow, uint64_t maskHigh)
{
    uint64_t low, high;
    std::memcpy(&low, dst, sizeof low);
    std::memcpy(&high, dst + 4, sizeof high);
    low = (low & ~maskLow) | (quad & maskLow);
    high = (high & ~maskHigh) | (quad & maskHigh);
    std::memcpy(dst, &low, sizeof low);
    std::memcpy(dst + 4, &high, sizeof high);
}
inline void graph_fillShort16(uint16_t *dst, uint64_t quad, int count)
{
    graph_storeMasked16(dst, quad, graph_runMasks.low[count], graph_runMasks.high[count]);
}
// The masks of the pixels a nibble's bits pick, its top bit the first pixel.
struct GraphNibbleMasks {
    uint64_t v[16];
};
inline constexpr GraphNibbleMasks graph_nibbleMasks = [] {
    GraphNibbleMasks m{};
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 4; j++)
            if (n & (8 >> j)) m.v[n] |= 0xFFFFull << (16 * j);
    return m;
}();
// The eight pixels from dst set to quad where the bits of byte are set, its top bit the first.
inline void graph_storeBits16(uint16_t *dst, uint64_t quad, unsigned byte)
{
    graph_storeMasked16(dst, quad, graph_nibbleMasks.v[byte >> 4], graph_nibbleMasks.v[byte & 15]);
}
inline uint64_t graph_quad16(uint16_t value) { return value * 0x0001000100010001ull; }
inline void graph_fillRun16(uint16_t *dst, uint16_t value, int count)
{
    graph_fillQuads16(dst, graph_quad16(value), count);
}
// Zero source pixels are transparent: the destination keeps its value.
void graph_copyBytesKeyed(uint8_t *dst, const uint8_t *src, int count);
void graph_copyPixels16Keyed(uint16_t *dst, const uint16_t *src, int count);

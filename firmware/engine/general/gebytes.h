// Little-endian reads and writes of unaligned values in files and map data: the one place that
// knows the byte order. Header-only and without dependencies, so every layer may use it.
#pragma once

#include <cstdint>

inline uint16_t gebytes_readU16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t gebytes_readU24(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

inline uint32_t gebytes_readU32(const uint8_t *p) { return gebytes_readU24(p) | static_cast<uint32_t>(p[3]) << 24; }

// Two signed 12-bit values packed in three bytes: a the low 12 bits, b the next 12.
inline void gebytes_readS12Pair(int32_t *a, int32_t *b, const uint8_t *p)
{
    uint32_t v = gebytes_readU24(p);
    *a = static_cast<int32_t>((v & 0xFFF) ^ 0x800) - 0x800;
    *b = static_cast<int32_t>(((v >> 12) & 0xFFF) ^ 0x800) - 0x800;
}

inline void gebytes_writeU16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void gebytes_writeU24(uint8_t *p, uint32_t v)
{
    gebytes_writeU16(p, v);
    p[2] = static_cast<uint8_t>(v >> 16);
}

inline void gebytes_writeU32(uint8_t *p, uint32_t v)
{
    gebytes_writeU24(p, v);
    p[3] = static_cast<uint8_t>(v >> 24);
}

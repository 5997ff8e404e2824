// Little-endian reads and writes of unaligned values in files and map data: the one place that
// knows the byte order. Header-only and without dependencies, so every layer may use it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The map walk reads these words millions of times a frame: on a little-endian processor one
// unaligned load each (memcpy), elsewhere byte by byte.
inline uint16_t gebytes_readU16(const uint8_t *p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t gebytes_readU24(const uint8_t *p) { return gebytes_readU16(p) | static_cast<uint32_t>(p[2]) << 16; }

inline uint32_t gebytes_readU32(const uint8_t *p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return gebytes_readU24(p) | static_cast<uint32_t>(p[3]) << 24;
}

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

// LZW decoder of the bitmap resource files: codes of 9 to 12 bits (13 after the last
// entry), most significant bit first, clear 256, end 257, the width growing one code early.
#pragma once

#include <cstdint>

// Block: a little-endian 32-bit count of code bytes, then the codes; the caller
// guarantees that many bytes follow the count.
// Returns the number of bytes written to `out` (at most `capacity`; the excess is dropped
// and not counted), or 0 for an empty or malformed stream.
uint32_t lzw_decompress(uint8_t *out, uint32_t capacity, const uint8_t *block);

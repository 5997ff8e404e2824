// LZW encoder that mirrors the firmware's decoder: clear 256, end 257, codes of 9 to 12 bits
// packed most significant bit first, the width growing one code early (TIFF-compatible).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The code stream alone, starting with a clear code and ending with the end code.
std::vector<uint8_t> lzwenc_codes(const uint8_t *data, size_t size);
// The block of the bitmap resource files: a little-endian 32-bit length, then the codes.
std::vector<uint8_t> lzwenc_block(const uint8_t *data, size_t size);

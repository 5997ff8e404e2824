// The LZW decoder as it stood before strings were copied from the earlier output: the
// reference the tests hold the faster decoder to, byte for byte and result for result.
#pragma once

#include <cstdint>

namespace lzwref {

// Decodes `block` (its 32-bit code length, then the codes) into `out`, at most `capacity` bytes.
uint32_t decompress(uint8_t *out, uint32_t capacity, const uint8_t *block);

} // namespace lzwref

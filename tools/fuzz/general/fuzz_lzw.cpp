// The LZW decoder takes any block: the input is the code stream, its first byte picks the
// output capacity (so truncation paths run too). The block is exactly as long as it says.
#include "engine/general/gelzwd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    static const uint32_t kCapacities[] = {0, 1, 3, 100, 4096, 153600};
    const uint32_t capacity = kCapacities[data[0] % 6];
    const auto length = static_cast<uint32_t>(size - 1);
    std::vector<uint8_t> block(4 + length);
    for (int i = 0; i < 4; i++) block[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    if (length) std::memcpy(block.data() + 4, data + 1, length);
    std::vector<uint8_t> out(capacity);
    const uint32_t n = lzw_decompress(out.data(), capacity, block.data());
    if (n > capacity) __builtin_trap();
    return 0;
}

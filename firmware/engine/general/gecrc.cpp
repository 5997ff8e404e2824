#include "engine/general/gecrc.h"

namespace {

struct CrcTable {
    uint32_t entry[256];
};

// Entry n: the register after eight reflected shifts of n.
constexpr CrcTable makeTable()
{
    CrcTable t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t r = n;
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        t.entry[n] = r;
    }
    return t;
}

constexpr CrcTable kTable = makeTable();
static_assert(kTable.entry[1] == 0x77073096u);

} // namespace

const uint32_t *gecrc_table() { return kTable.entry; }

uint32_t gecrc_crc32(const void *buffer, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(buffer);
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) reg = kTable.entry[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

// CRC-32 of a buffer: the reflected CRC-32 (zlib's), sixteen bytes a step through tables
// derived from the byte table, so each step needs no carried dependency between bytes.
#include "engine/general/gecrc.h"

namespace {

constexpr int kSlices = 16;

// slice[0] is the byte table: entry n is the register after eight reflected shifts of n.
// slice[k] advances slice[k-1] by one more zero byte, so that the byte k places before the
// end of a step is folded in with one lookup.
struct CrcTables {
    uint32_t slice[kSlices][256];
};

constexpr CrcTables makeTables()
{
    CrcTables t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t r = n;
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        t.slice[0][n] = r;
    }
    for (int k = 1; k < kSlices; k++)
        for (uint32_t n = 0; n < 256; n++) {
            const uint32_t r = t.slice[k - 1][n];
            t.slice[k][n] = (r >> 8) ^ t.slice[0][r & 0xFF];
        }
    return t;
}

constexpr CrcTables kTables = makeTables();
static_assert(kTables.slice[0][1] == 0x77073096u);

inline uint32_t load32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

const uint32_t *gecrc_table() { return kTables.slice[0]; }

uint32_t gecrc_crc32(const void *buffer, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(buffer);
    const auto &T = kTables.slice;
    uint32_t reg = 0xFFFFFFFFu;
    for (; length >= kSlices; length -= kSlices, p += kSlices) {
        const uint32_t b = load32(p + 4), c = load32(p + 8), d = load32(p + 12);
        // The twelve lookups that do not wait for the register come first, in a tree, so
        // that only the last four sit on the chain from one step to the next.
        const uint32_t rest = ((T[11][b & 0xFF] ^ T[10][(b >> 8) & 0xFF]) ^ (T[9][(b >> 16) & 0xFF] ^ T[8][b >> 24])) ^
                              ((T[7][c & 0xFF] ^ T[6][(c >> 8) & 0xFF]) ^ (T[5][(c >> 16) & 0xFF] ^ T[4][c >> 24])) ^
                              ((T[3][d & 0xFF] ^ T[2][(d >> 8) & 0xFF]) ^ (T[1][(d >> 16) & 0xFF] ^ T[0][d >> 24]));
        const uint32_t a = load32(p) ^ reg;
        reg = rest ^ ((T[15][a & 0xFF] ^ T[14][(a >> 8) & 0xFF]) ^ (T[13][(a >> 16) & 0xFF] ^ T[12][a >> 24]));
    }
    for (; length > 0; length--) reg = T[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

// Tests of the CRC: known vectors, and agreement with a reference CRC-32 on random buffers at
// every length and alignment.
#include "engine/general/gecrc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(GeCrc, KnownVectors)
{
    struct {
        const char *text;
        uint32_t crc;
    } cases[] = {{"123456789", 0xCBF43926u}, {"abc", 0x352441C2u}, {"", 0u}};
    for (const auto &c : cases) EXPECT_EQ(gecrc_crc32(c.text, std::strlen(c.text)), c.crc) << c.text;
    EXPECT_EQ(gecrc_table()[1], 0x77073096u);
    EXPECT_EQ(gecrc_table()[255], 0x2D02EF8Du);
}

TEST(GeCrc, AgreesWithZlibOnRandomBuffers)
{
    std::mt19937 rng(42);
    std::vector<uint8_t> buffer(70000);
    for (uint8_t &b : buffer) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 300; i++) {
        const size_t start = rng() % 1000;
        const size_t length = rng() % (buffer.size() - start);
        const uLong expected = crc32(crc32(0, nullptr, 0), buffer.data() + start, static_cast<uInt>(length));
        ASSERT_EQ(gecrc_crc32(buffer.data() + start, length), expected) << start << "+" << length;
    }
}

// The sixteen-byte steps and the byte tail meet at every length and start alignment.
TEST(GeCrc, AgreesWithZlibAtEveryLengthAndAlignment)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> buffer(600);
    for (uint8_t &b : buffer) b = static_cast<uint8_t>(rng());
    for (size_t start = 0; start < 32; start++)
        for (size_t length = 0; start + length <= 300; length++) {
            const uLong expected = crc32(crc32(0, nullptr, 0), buffer.data() + start, static_cast<uInt>(length));
            ASSERT_EQ(gecrc_crc32(buffer.data() + start, length), expected) << start << "+" << length;
        }
    // Runs of one value reach table entries random bytes rarely pair up.
    for (uint8_t value : {0x00, 0xFF, 0x80}) {
        std::fill(buffer.begin(), buffer.end(), value);
        EXPECT_EQ(gecrc_crc32(buffer.data(), buffer.size()),
                  crc32(crc32(0, nullptr, 0), buffer.data(), static_cast<uInt>(buffer.size())));
    }
}

} // namespace

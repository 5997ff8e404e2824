#include "engine/general/gecrc.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

} // namespace

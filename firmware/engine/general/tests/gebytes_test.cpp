// Tests of the byte helpers: reads are little-endian and unaligned, packed pairs are sign-extended,
// and writes round-trip touching only their own bytes.
// Little-endian reads and writes: known bytes, sign extension of packed pairs, round trips.
#include "engine/general/gebytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Bytes, ReadsAreLittleEndianAndUnaligned)
{
    const uint8_t bytes[] = {0xAA, 0x01, 0x02, 0x03, 0x84};
    EXPECT_EQ(gebytes_readU16(bytes + 1), 0x0201u);
    EXPECT_EQ(gebytes_readU24(bytes + 1), 0x030201u);
    EXPECT_EQ(gebytes_readU32(bytes + 1), 0x84030201u);
}

TEST(Bytes, PackedPairsAreSignExtended)
{
    struct Case {
        uint8_t p[3];
        int32_t a, b;
    } cases[] = {
        {{0xFF, 0x0F, 0x80}, -1, -2048},
        {{0xFF, 0xF7, 0x7F}, 2047, 2047},
        {{0x00, 0x08, 0x00}, -2048, 0},
        {{0x01, 0x10, 0x00}, 1, 1},
    };
    for (const Case &c : cases) {
        int32_t a = 0, b = 0;
        gebytes_readS12Pair(&a, &b, c.p);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(Bytes, WritesRoundTripAndTouchOnlyTheirBytes)
{
    uint8_t b[6] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    gebytes_writeU32(b + 1, 0xDEADBEEF);
    EXPECT_EQ(b[0], 0x55);
    EXPECT_EQ(b[1], 0xEF);
    EXPECT_EQ(b[4], 0xDE);
    EXPECT_EQ(b[5], 0x55);
    EXPECT_EQ(gebytes_readU32(b + 1), 0xDEADBEEFu);
    gebytes_writeU24(b, 0x123456);
    EXPECT_EQ(gebytes_readU24(b), 0x123456u);
    EXPECT_EQ(b[3], 0xAD); // the fourth byte of the earlier word stays
    gebytes_writeU16(b + 4, 0xFFFF1234u);
    EXPECT_EQ(gebytes_readU16(b + 4), 0x1234u);
}

} // namespace

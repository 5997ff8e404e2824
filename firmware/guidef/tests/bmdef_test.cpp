// The generated bitmap definitions against the counts and shapes the screens rely on.
#include "guidef/bmdef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(BitmapDefinitions, CountsLinksAndSlots)
{
    int keyed = 0, eightBit = 0, screens = 0;
    std::set<std::string> names;
    std::set<const void *> slots;
    for (int i = 0; i < BMDEF_COUNT; i++) {
        const GraphBitmap &bm = bmdef_table[i];
        keyed += bm.colourKey;
        eightBit += bm.depth == 8;
        screens += bm.width == 320 && bm.height == 240;
        EXPECT_TRUE(bm.depth == 8 || bm.depth == 16) << bm.name;
        EXPECT_EQ(bm.fileBacked, 1) << bm.name;
        EXPECT_EQ(bm.compressed, 1) << bm.name;
        EXPECT_LE(std::strlen(bm.name), 15u);
        EXPECT_TRUE(names.insert(bm.name).second) << "duplicate " << bm.name;
        EXPECT_TRUE(slots.insert(bm.data).second) << "shared slot " << bm.name;
        EXPECT_EQ(bm.prev, i == 0 ? nullptr : &bmdef_table[i - 1]);
        EXPECT_EQ(bm.next, i + 1 == BMDEF_COUNT ? nullptr : &bmdef_table[i + 1]);
        // Unfilled at power-up: no file has supplied it yet.
        EXPECT_EQ(graph_bitmapSlot(&bm)->fileName[0], '\0');
    }
    EXPECT_EQ(keyed, 179);
    EXPECT_EQ(eightBit, 14);
    EXPECT_EQ(screens, 50);
}

TEST(BitmapDefinitions, FoundByExactName)
{
    struct Case {
        const char *name;
        int width, height, depth, key;
    } cases[] = {{"splash", 320, 240, 16, 0}, {"worldtrans", 512, 128, 8, 1}, {"thecar", 32, 32, 8, 1},
                 {"keydir", 43, 85, 16, 0}, {"step2trans", 9, 17, 16, 1}, {"3d_clouds_16bpp", 320, 80, 16, 0}};
    for (const Case &c : cases) {
        const GraphBitmap *bm = bmdef_find(c.name);
        ASSERT_NE(bm, nullptr) << c.name;
        EXPECT_EQ(bm->width, c.width);
        EXPECT_EQ(bm->height, c.height);
        EXPECT_EQ(bm->depth, c.depth);
        EXPECT_EQ(bm->colourKey, c.key);
    }
    EXPECT_EQ(bmdef_find("Splash"), nullptr);
    EXPECT_EQ(bmdef_find(""), nullptr);
}

} // namespace

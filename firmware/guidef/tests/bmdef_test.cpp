// Tests of the built-in bitmap definitions: counts, links and file slots, lookup by exact name,
// and every built-in bitmap decoding from the generated artwork file.
// The generated bitmap definitions against the counts and shapes the screens rely on.
#include "guidef/bmdef.h"

#include "engine/graphics/grbmfile.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the built-in bitmap table by its own entries, by lookup through bmdef_find and by
// decoding from a generated artwork file. The decoding test walks the file's records, finds the
// definition each one names and fills that definition's file slot, which graph_getBitmapData then
// needs to load the pixels. The slots belong to the whole process and CountsLinksAndSlots expects
// their file names empty, so the decoding test saves them first and copies them back at its end.
// It is built only when KX_ARTWORK_DIR is defined.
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
        // Fifteen characters and the terminator make 16 bytes; "3d_clouds_16bpp" uses the full
        // length.
        EXPECT_LE(std::strlen(bm.name), 15u);
        EXPECT_TRUE(names.insert(bm.name).second) << "duplicate " << bm.name;
        // Two definitions with one slot would overwrite each other's file position when the slots
        // are filled.
        EXPECT_TRUE(slots.insert(bm.data).second) << "shared slot " << bm.name;
        EXPECT_EQ(bm.prev, i == 0 ? nullptr : &bmdef_table[i - 1]);
        EXPECT_EQ(bm.next, i + 1 == BMDEF_COUNT ? nullptr : &bmdef_table[i + 1]);
        // Unfilled at power-up: no file has supplied it yet.
        EXPECT_EQ(graph_bitmapSlot(&bm)->fileName[0], '\0');
    }
    EXPECT_EQ(keyed, 184);
    EXPECT_EQ(eightBit, 19);
    EXPECT_EQ(screens, 50);
}

TEST(BitmapDefinitions, FoundByExactName)
{
    struct Case {
        const char *name;
        int width, height, depth, key;
    } cases[] = {{"splash", 320, 240, 16, 0}, {"worldtrans", 512, 128, 8, 1}, {"thecar", 32, 32, 8, 1},
                 {"keydir", 43, 85, 16, 0},   {"step2trans", 9, 17, 16, 1},   {"3d_clouds_16bpp", 320, 80, 16, 0}};
    for (const Case &c : cases) {
        const GraphBitmap *bm = bmdef_find(c.name);
        ASSERT_NE(bm, nullptr) << c.name;
        EXPECT_EQ(bm->width, c.width);
        EXPECT_EQ(bm->height, c.height);
        EXPECT_EQ(bm->depth, c.depth);
        EXPECT_EQ(bm->colourKey, c.key);
    }
    // Lookup respects case and has no fallback: a near match or an empty name gives null.
    EXPECT_EQ(bmdef_find("Splash"), nullptr);
    EXPECT_EQ(bmdef_find(""), nullptr);
}

} // namespace

// The generated RDQ71.bm against the definitions: slots filled from the file's records as the
// start-up scan does, then every built-in bitmap decodes through the cache to its exact size.
#ifdef KX_ARTWORK_DIR
namespace {

class ArtworkFile : public UnitFixture {};

TEST_F(ArtworkFile, EveryBuiltinBitmapDecodesFromTheGeneratedFile)
{
    std::filesystem::create_directories(hostPath('a', "korvex"));
    std::filesystem::copy_file(std::string(KX_ARTWORK_DIR) + "/RDQ71.bm", hostPath('a', "korvex/RDQ71.bm"));
    std::ifstream in(hostPath('a', "korvex/RDQ71.bm"), std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    std::vector<BitmapFileSlot> saved(BMDEF_COUNT);
    for (int i = 0; i < BMDEF_COUNT; i++) saved[i] = *graph_bitmapSlot(&bmdef_table[i]);
    int records = 0;
    // The condition asks for a whole header before any field is read. The size counts the header
    // too, so adding it to the position lands on the next record.
    for (size_t at = 0; at + BMFILE_HEADER_SIZE <= file.size(); records++) {
        // The size is stored low byte first: 10 02 00 00 in hex is 528. The top byte is widened to
        // unsigned before the shift, since a value of 0x80 or more would otherwise reach the sign
        // bit of an int.
        const uint32_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
        const GraphBitmap *bm = bmdef_find(reinterpret_cast<const char *>(&file[at + BMFILE_OFF_NAME]));
        ASSERT_NE(bm, nullptr) << "record " << records;
        EXPECT_EQ(file[at + BMFILE_OFF_WIDTH] | file[at + BMFILE_OFF_WIDTH + 1] << 8, bm->width);
        BitmapFileSlot *slot = graph_bitmapSlot(bm);
        slot->dataSize = size - BMFILE_HEADER_SIZE;
        slot->fileOffset = static_cast<uint32_t>(at + BMFILE_HEADER_SIZE);
        // The slot takes the device's path with its drive letter, while the copy above was made
        // through hostPath to the same file.
        std::snprintf(slot->fileName, sizeof slot->fileName, "a:\\korvex\\RDQ71.bm");
        at += size;
    }
    EXPECT_EQ(records, BMDEF_COUNT);

    // Static, as the three buffers come to 569,344 bytes, a lot for a stack. 153,600 bytes is one
    // 320 x 240 picture at 16 bits per pixel.
    static uint8_t decompress[153600], storage[153600], cache[262144];
    graph_resetBitmaps();
    graph_setDecompressBuffer(decompress, sizeof decompress);
    graph_setBitmapStorageBuffer(storage, sizeof storage);
    graph_setCacheBuffer(cache, sizeof cache);
    for (const GraphBitmap &bm : bmdef_table) {
        const uint8_t *pixels = graph_getBitmapData(&bm);
        ASSERT_NE(pixels, nullptr) << bm.name;
    }
    // Decoding the whole table must leave the cache filled to its entry limit.
    EXPECT_EQ(graph_cacheCount(), GRAPH_CACHE_ENTRIES);
    graph_resetBitmaps();
    for (int i = 0; i < BMDEF_COUNT; i++) *graph_bitmapSlot(&bmdef_table[i]) = saved[i];
}

} // namespace
#endif

// Tests of bitmaps: mono, coverage and subpixel glyphs, rect copy, file-backed bitmaps and the
// 50-entry cache with its eviction, and plain, scaled and rotated drawing at every depth and key.
#include "engine/graphics/grbitmap.h"

#include "bmwriter.h"
#include "engine/graphics/grbmfile.h"
#include "engine/graphics/grmain.h"
#include "lzwenc.h"
#include "platform/host/headless/unitfixture.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// A 10 x 3 glyph, two bytes per row:
//   row 0: 1100000001  row 1: 0011111100  row 2: 1010101010
const uint8_t kGlyph[] = {0xC0, 0x40, 0x3F, 0x00, 0xAA, 0x80};

// The leftmost column is the top bit of its byte. Column 9 of row 0 reads byte 1, 0x40, with mask
// 0x80 >> 1 = 0x40, so it is set.
bool glyphBit(int column, int row) { return kGlyph[row * 2 + column / 8] & (0x80 >> (column % 8)); }

TEST(GraphGlyph, MonoOpaqueAndTransparentAtBothDepths)
{
    // Surface, background and ink get the different values 5, 2 and 3, so a wrong choice between
    // them shows at both depths.
    for (int depth : {8, 16}) {
        for (int transparent : {0, 1}) {
            TestSurface s(14, 6, depth, 1);
            graph_clear(5);
            const int colours[2] = {2, 3};
            // Ten columns and three rows, both ends included. Rows count downwards from 0, so -2
            // is the glyph's first row and -4 its last.
            Rect place = {2, -4, 11, -2};
            graph_drawMonoBitmap(&place, kGlyph, 2, transparent, colours);
            for (int row = 0; row < 3; row++)
                for (int col = 0; col < 10; col++) {
                    int want = glyphBit(col, row) ? 3 : transparent ? 5 : 2;
                    ASSERT_EQ(s.get(2 + col, -2 - row), want) << depth << " " << col << "," << row;
                }
            // The column just left of the glyph lies in the clip, so only the place rectangle
            // keeps it from being written.
            EXPECT_EQ(s.get(1, -2), 5);
        }
    }
}

// Places that start left of or above the clip show the glyph from the clipped offset on.
TEST(GraphGlyph, MonoClippedOffsets)
{
    struct Case {
        Rect place;
        Rect clip;
    } cases[] = {
        {{-3, -2, 6, 0}, {0, -9, 19, 0}},   // three columns cut on the left
        {{4, -5, 13, -3}, {0, -9, 19, -4}}, // one row cut at the top
        {{4, -5, 13, -3}, {9, -9, 10, -5}}, // a window into the middle
    };
    // In the last case only surface pixels (9, -5) and (10, -5) are drawn. They are columns 5 and
    // 6 of glyph row 2, bits 0 and 1, so they become 1 and 2.
    for (const Case &c : cases) {
        TestSurface s(20, 10, 16);
        graph_clear(0);
        // The clip is narrowed only after the clear, so that pixels outside it are known to hold
        // 0.
        graph_context.clip = c.clip;
        const int colours[2] = {1, 2};
        graph_drawMonoBitmap(&c.place, kGlyph, 2, 0, colours);
        for (int y = 0; y > -10; y--)
            for (int x = 0; x < 20; x++) {
                bool inPlace = x >= c.place.left && x <= c.place.right && y >= c.place.bottom && y <= c.place.top;
                bool inClip = graph_inClip(x, y);
                // 0 is the untouched surface, 1 the background and 2 the ink. The source position
                // is counted from the unclipped place, which is what a clipped draw must keep to.
                int want = !(inPlace && inClip) ? 0 : glyphBit(x - c.place.left, c.place.top - y) ? 2 : 1;
                ASSERT_EQ(s.get(x, y), want) << x << "," << y;
            }
    }
}

// Random glyphs of every width to 40 columns, cut by the clip at every column offset on the
// left and right: each pixel is the ink where its bit is set, the background elsewhere, and
// the exactly sized source is never read past its rows (the sanitizer build sees that). The
// glyph lies inside the surface, at its bottom right corner (16-bit pixels are written eight
// at a time where those lie in the surface, so the last ones go one by one), or cut by its top
// left corner.
TEST(GraphGlyph, MonoTransparentAtEveryOffsetAndWidth)
{
    // The fixed seed gives the same glyphs on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int depth : {8, 16})
        for (int width = 1; width <= 40; width++) {
            // Rows are padded to whole bytes, so a width of 9 needs a stride of 2. The unused bits
            // are random too and would show as stray ink if they were drawn.
            const int stride = (width + 7) / 8, rows = 3;
            std::vector<uint8_t> bits(static_cast<size_t>(stride * rows));
            for (uint8_t &b : bits) b = static_cast<uint8_t>(rng());
            auto bit = [&](int column, int row) { return bits[row * stride + column / 8] & (0x80 >> (column % 8)); };
            // With a 5-row surface, a top of -2 puts the third row at -4, the last one; 48 - width
            // puts the last column at 47.
            const int corners[][2] = {{3, -1}, {48 - width, -2}, {-7, 0}}; // left, top
            for (const auto &corner : corners)
                for (int cutLeft = 0; cutLeft < std::min(width, 18); cutLeft++)
                    for (int cutRight : {0, 1, 7, 9}) {
                        if (cutLeft + cutRight >= width) continue;
                        const int left = corner[0], top = corner[1];
                        const Rect place = {left, top - 2, left + width - 1, top};
                        // The clip is held to columns 0 to 47 because the third corner starts at
                        // -7 and would otherwise let the draw leave the surface.
                        const Rect clip = {std::max(left + cutLeft, 0), -4, std::min(place.right - cutRight, 47), 0};
                        // A glyph of 7 columns or fewer at -7 ends left of the surface, which
                        // leaves no clip to test.
                        if (clip.left > clip.right) continue;
                        TestSurface s(48, 5, depth);
                        graph_clear(0x55);
                        graph_context.clip = clip;
                        // The background 0x11 must not appear anywhere, because transparent mode
                        // leaves unset bits at the surface's 0x55.
                        const int colours[2] = {0x11, 0xEE};
                        graph_drawMonoBitmap(&place, bits.data(), stride, 1, colours);
                        for (int y = 0; y > -5; y--)
                            for (int x = 0; x < 48; x++) {
                                const bool shown = graph_inClip(x, y) && x >= place.left && x <= place.right &&
                                                   y >= place.bottom && y <= place.top;
                                const int want = shown && bit(x - place.left, place.top - y) ? 0xEE : 0x55;
                                ASSERT_EQ(s.get(x, y), want)
                                    << depth << " width " << width << " from " << left << "," << top << " cut "
                                    << cutLeft << "/" << cutRight << " at " << x << "," << y;
                            }
                    }
        }
}

// Checks the blend weights on a 16-bit surface, then the choice of base colour on an 8-bit one.
// The low bits of a coverage byte scaled by four give the weight, with 0x40 counting as full: 0x20
// gives 128 and 0x40 gives 252.
TEST(GraphGlyph, CoverageWeights)
{
    TestSurface s(4, 2, 16);
    // Over a white surface in black: full coverage leaves 3/256 of the base.
    const uint8_t cover[4] = {0x40, 0x00, 0x20, 0x7F};
    const int colours[2] = {0, 0x0000};
    s.fill(0xFFFF);
    Rect place = {0, 0, 3, 0};
    graph_drawCoverageBitmap(&place, cover, 4, 1, colours);
    // Takes the red field of an RGB565 pixel as an 8-bit value with its low three bits zero, so
    // white reads 248.
    auto channelR = [&](int x) { return (s.get(x, 0) & 0xF800) >> 8; };
    EXPECT_EQ(channelR(0), ((248 * 3) >> 8) & 0xF8);   // 0x40: a = 252
    // Zero coverage still darkens the base: 248 * 255 >> 8 is 247, and dropping to five bits
    // leaves 240.
    EXPECT_EQ(channelR(1), ((248 * 255) >> 8) & 0xF8); // 0: a = 0, still rewritten
    // Half coverage gives 248 * 127 >> 8 = 123, stored as 120.
    EXPECT_EQ(channelR(2), ((248 * (255 - 128)) >> 8) & 0xF8);
    EXPECT_EQ(channelR(3), ((248 * (255 - 252)) >> 8) & 0xF8); // 0x7F: low bits 63

    // Opaque mode blends over the background colour, not the surface.
    TestSurface s8(2, 1, 8);
    s8.fill(0x00);
    const uint8_t zero[2] = {0, 0};
    // The surface is black and the background white, so a blend over the surface would stay black
    // and could not pass for the expected near white.
    const int onWhite[2] = {0xFF, 0x00};
    Rect two = {0, 0, 1, 0};
    graph_drawCoverageBitmap(&two, zero, 2, 0, onWhite);
    // 255 * 255 >> 8 = 254 per channel: index of (254, 254, 254).
    EXPECT_EQ(s8.get(0, 0), graph_rgbToPixel(254, 254, 254));
}

TEST(GraphGlyph, SubpixelChannelsFollowTheStartingThird)
{
    TestSurface s(6, 1, 8);
    s.fill(0x00);
    // Starting at third 4 (pixel 1, green): bits 1 1 1 1 -> green, blue of pixel 1, red and
    // green of pixel 2.
    const uint8_t bits[1] = {0xF0};
    const int colours[2] = {0, 0xFF};
    // The horizontal places are in thirds of a pixel while the rows stay whole: third 4 is pixel 4
    // / 3 = 1, channel 4 % 3 = 1.
    Rect place = {4, 0, 7, 0};
    graph_drawMonoBitmapSubpixel(&place, bits, 1, 0, colours);
    EXPECT_EQ(s.get(0, 0), 0);
    // Third 3, the red of pixel 1, lies before the glyph and keeps the black background, so only
    // green and blue are lit. Pixel 2 lacks its blue in the same way.
    EXPECT_EQ(s.get(1, 0), graph_rgbToPixel(0, 255, 255));
    EXPECT_EQ(s.get(2, 0), graph_rgbToPixel(255, 255, 0));
    EXPECT_EQ(s.get(3, 0), 0);
}

// A surface whose every pixel is unique shows any smear.
void fillUnique(TestSurface &s)
{
    // Neighbours differ by 997 along a row and by 7 down a column, so a copy that is off by one or
    // reads an overwritten pixel gives a different value. The pixels outside the clip are filled
    // as well.
    for (int y = 0; y > -s.height(); y--)
        for (int x = 0; x < s.width(); x++) s.set(x, y, static_cast<uint16_t>(x * 997 - y * 7 + 1));
}

// Source and destination overlap in all these moves, so the copy has to run in the order that
// reads each pixel before it is overwritten. Both signs of both directions are tried because each
// needs its own order.
TEST(GraphCopyRect, MovesWithoutSmearing)
{
    struct Case {
        int dx, dy;
    } cases[] = {{0, -10}, {0, 10}, {7, 0}, {-7, 0}, {5, -3}, {-4, 6}};
    for (const Case &c : cases) {
        TestSurface s(320, 240, 16);
        fillUnique(s);
        // The copy keeps the old pixels for comparison, while the context still draws on s.
        TestSurface before = s;
        Rect whole = {0, -239, 319, 0};
        graph_copyRect(&whole, c.dx, c.dy);
        for (int y = 0; y > -240; y -= 3)
            for (int x = 0; x < 320; x += 3) {
                int sx = x - c.dx, sy = y - c.dy;
                // A pixel whose source would lie off the surface keeps its old value. With dx = 7
                // these are columns 0 to 6.
                bool moved = sx >= 0 && sx < 320 && sy <= 0 && sy > -240;
                int want = moved ? before.get(sx, sy) : before.get(x, y);
                ASSERT_EQ(s.get(x, y), want) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

// The clip is {3, -16, 16, -3}. It cuts the source to columns 3 to 10 and rows -3 to -10; moved by
// (8, -5) these land on columns 11 to 18, which the clip cuts again at 16.
TEST(GraphCopyRect, ClippedAtBothEnds)
{
    TestSurface s(20, 20, 8, 3);
    fillUnique(s);
    TestSurface before = s;
    Rect source = {0, -10, 10, 0};
    graph_copyRect(&source, 8, -5);
    for (int y = 0; y > -20; y--)
        for (int x = 0; x < 20; x++) {
            int sx = x - 8, sy = y + 5;
            bool srcIn = sx >= 3 && sx <= 10 && sy <= -3 && sy >= -10;
            bool dstIn = graph_inClip(x, y);
            // Both conditions are needed: a pixel changes only if its source survived the first
            // cut and it lies in the clip itself.
            int want = srcIn && dstIn ? before.get(sx, sy) : before.get(x, y);
            ASSERT_EQ(s.get(x, y), want) << x << "," << y;
        }
}

} // namespace

// ---- Bitmaps: resource files, the cache and drawing ----

namespace bitmaps {

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// The pixels stay raw even when compress is set, so that tests can compare decoded data with them
// directly. The seed makes the contents of two records differ.
BmRecord record(const std::string &name, int w, int h, int depth, bool key, bool compress, uint32_t seed)
{
    BmRecord r;
    r.name = name;
    r.width = w;
    r.height = h;
    r.depth = depth;
    r.colourKey = key;
    r.compress = compress;
    r.pixels = randomBytes(static_cast<size_t>(w * h * depth / 8), seed);
    return r;
}

// The unit with its three bitmap buffers, as start-up sets them.
class BitmapFixture : public UnitFixture {
  protected:
    // The bitmap functions take no handle and so share one state between tests, which is why it is
    // reset before the buffers are handed over.
    void SetUp() override
    {
        UnitFixture::SetUp();
        graph_resetBitmaps();
        graph_setDecompressBuffer(decompress_.data(), static_cast<int32_t>(decompress_.size()));
        graph_setBitmapStorageBuffer(storage_.data(), static_cast<int32_t>(storage_.size()));
        setCache(262144);
    }
    void TearDown() override
    {
        // The reset comes first, while the buffers given in SetUp are still alive; the vectors are
        // destroyed only after TearDown.
        graph_resetBitmaps();
        UnitFixture::TearDown();
    }
    void setCache(size_t size)
    {
        // Assigning may move the vector's storage, so the buffer has to be handed over again and
        // cache pointers obtained earlier must not be used.
        cache_.assign(size, 0);
        graph_setCacheBuffer(cache_.data(), static_cast<int32_t>(size));
    }
    // Writes the records to a:\<name> and returns its unit path.
    std::string writeBm(const std::string &name, const std::vector<BmRecord> &records)
    {
        std::vector<uint8_t> bytes = bmwriter_file(records);
        writeFile('a', name, std::string(bytes.begin(), bytes.end()));
        return "a:\\" + name;
    }
    // A built-in style definition: file-backed, its slot pointing at record `index` of the file.
    GraphBitmap builtin(const BmRecord &r, BitmapFileSlot *slot, const std::string &path,
                        const std::vector<BmRecord> &records, size_t index)
    {
        // Records lie back to back, so a record starts at the summed full sizes of those before
        // it. The slot then points past the header at the stored data, and dataSize is the
        // compressed length when the record is compressed.
        uint32_t offset = 0;
        for (size_t i = 0; i < index; i++) offset += static_cast<uint32_t>(bmwriter_record(records[i]).size());
        slot->fileOffset = offset + BMFILE_HEADER_SIZE;
        slot->dataSize = static_cast<uint32_t>(bmwriter_record(records[index]).size()) - BMFILE_HEADER_SIZE;
        std::snprintf(slot->fileName, sizeof slot->fileName, "%s", path.c_str());
        GraphBitmap bm{};
        bm.width = static_cast<uint16_t>(r.width);
        bm.height = static_cast<uint16_t>(r.height);
        bm.depth = static_cast<uint8_t>(r.depth);
        std::snprintf(bm.name, sizeof bm.name, "%s", r.name.c_str());
        // For a file-backed bitmap, data points at the slot instead of at pixels, so the slot must
        // outlive the returned record.
        bm.data = slot;
        bm.colourKey = r.colourKey;
        bm.compressed = r.compress;
        bm.fileBacked = 1;
        return bm;
    }

    std::vector<uint8_t> decompress_ = std::vector<uint8_t>(153600);
    std::vector<uint8_t> storage_ = std::vector<uint8_t>(153600);
    std::vector<uint8_t> cache_;
};

TEST(BitmapFile, HeaderLayoutIsLittleEndianAt84Bytes)
{
    BmRecord r = record("arrow", 3, 2, 16, true, false, 1);
    std::vector<uint8_t> bytes = bmwriter_record(r);
    ASSERT_EQ(bytes.size(), 84u + 12u);
    // The first four bytes are the whole record's length, 84 + 12 = 96, then come width 3 and
    // height 2 in two bytes each. 0x04 marks raw 16-bit pixels, the 1 after it the colour key, and
    // the name follows.
    const uint8_t want[] = {96, 0, 0, 0, 3, 0, 2, 0, 0x04, 0x01, 'a', 'r', 'r', 'o', 'w', 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              std::vector<uint8_t>(std::begin(want), std::end(want)));
    r.depth = 8;
    r.colourKey = false;
    r.compress = true;
    // Compression sets 0x10 and 8-bit pixels are 3, which together give 0x13.
    EXPECT_EQ(bmwriter_record(r)[8], 0x13);
    EXPECT_EQ(bmwriter_record(r)[9], 0);
}

TEST_F(BitmapFixture, FileBackedBitmapsDecodeAndTheSecondDrawIsACacheHit)
{
    std::vector<BmRecord> records = {record("one", 7, 5, 16, false, true, 2), record("two", 9, 4, 8, true, false, 3),
                                     record("three", 5, 5, 8, false, true, 4)};
    std::string path = writeBm("art.bm", records);
    BitmapFileSlot slots[3] = {};
    for (size_t i = 0; i < records.size(); i++) {
        GraphBitmap bm = builtin(records[i], &slots[i], path, records, i);
        const uint8_t *data = graph_getBitmapData(&bm);
        ASSERT_NE(data, nullptr) << i;
        // The expected bytes are the raw pixels, so the two compressed records prove the decoding
        // and the middle one the plain read.
        EXPECT_EQ(std::vector<uint8_t>(data, data + records[i].pixels.size()), records[i].pixels);
    }
    EXPECT_EQ(graph_cacheCount(), 3);

    // With the file gone only the cache can answer.
    std::filesystem::remove(hostPath('a', "art.bm"));
    // A freshly built record is used, so the hit has to come from the bitmap's name and not from
    // the address of an earlier GraphBitmap.
    GraphBitmap again = builtin(records[1], &slots[1], path, records, 1);
    const uint8_t *data = graph_getBitmapData(&again);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + records[1].pixels.size()), records[1].pixels);
    EXPECT_EQ(graph_cacheCount(), 3);
}

// Cache misses read through the engine's file slots: one open of the file for all of them.
TEST_F(BitmapFixture, CacheMissesOpenTheFileOnce)
{
    std::vector<BmRecord> records = {record("one", 7, 5, 16, false, true, 2), record("two", 9, 4, 8, true, false, 3)};
    std::string path = writeBm("art.bm", records);
    // The host's counter runs on from earlier opens, so only the difference counts.
    int opens = host_fileOpens();
    BitmapFileSlot slots[2] = {};
    for (size_t i = 0; i < records.size(); i++) {
        GraphBitmap bm = builtin(records[i], &slots[i], path, records, i);
        ASSERT_NE(graph_getBitmapData(&bm), nullptr) << i;
    }
    alignas(8) uint8_t ws[4096];
    // This load searches the file by record name instead of using a slot, and it must not cause a
    // second open either.
    ASSERT_EQ(graph_loadFileBitmap(path.c_str(), "two", ws, sizeof ws), 1);
    EXPECT_EQ(host_fileOpens() - opens, 1);
}

TEST_F(BitmapFixture, FailuresOfFileBackedBitmapsReturnNull)
{
    std::vector<BmRecord> records = {record("one", 8, 8, 16, false, true, 5)};
    // The stored block has to be shorter than 128 bytes, or the case that treats it as raw data
    // would not run short.
    records[0].pixels.assign(128, 0x42); // compresses well below its 128 raw bytes
    std::string path = writeBm("art.bm", records);
    struct Case {
        // Each case damages one field of an otherwise valid slot or record, so a null result can
        // be put down to that field. A height of 7, for example, expects 7 * 8 * 2 = 112 bytes
        // where the block decodes to 128.
        const char *what;
        void (*spoil)(BitmapFileSlot &, GraphBitmap &);
    } cases[] = {
        {"no file supplied it", [](BitmapFileSlot &s, GraphBitmap &) { s.fileName[0] = '\0'; }},
        // A read that comes back short is a failure, not a partial bitmap.
        {"data past the end of the file", [](BitmapFileSlot &s, GraphBitmap &) { s.fileOffset += 10; }},
        {"block length beyond the data read", [](BitmapFileSlot &s, GraphBitmap &) { s.dataSize = 20; }},
        {"bigger than the storage buffer", [](BitmapFileSlot &s, GraphBitmap &) { s.dataSize = 153601; }},
        {"decodes to the wrong size", [](BitmapFileSlot &, GraphBitmap &b) { b.height = 7; }},
        {"raw data shorter than its pixels", [](BitmapFileSlot &, GraphBitmap &b) { b.compressed = 0; }},
    };
    for (const Case &c : cases) {
        // Slot and record are rebuilt for each case, so that damage does not carry over to the
        // next.
        BitmapFileSlot slot{};
        GraphBitmap bm = builtin(records[0], &slot, path, records, 0);
        c.spoil(slot, bm);
        EXPECT_EQ(graph_getBitmapData(&bm), nullptr) << c.what;
    }
    // All cases use the name "one", so a cached failure could also have answered a later case.
    EXPECT_EQ(graph_cacheCount(), 0);
    EXPECT_EQ(graph_getBitmapData(nullptr), nullptr);
}

TEST_F(BitmapFixture, CompressedInMemoryBitmapsAreCachedOnlyWithAName)
{
    BmRecord r = record("", 6, 6, 8, false, true, 6);
    std::vector<uint8_t> block = lzwenc_block(r.pixels.data(), r.pixels.size());
    // Zeroing leaves the name empty, and without a name there is no key to store the decoded
    // pixels under.
    GraphBitmap bm{};
    bm.width = bm.height = 6;
    bm.depth = 8;
    bm.compressed = 1;
    bm.data = block.data();
    const uint8_t *data = graph_getBitmapData(&bm);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 36), r.pixels);
    EXPECT_EQ(graph_cacheCount(), 0);
    std::snprintf(bm.name, sizeof bm.name, "named");
    ASSERT_NE(graph_getBitmapData(&bm), nullptr);
    EXPECT_EQ(graph_cacheCount(), 1);
    // Bitmaps in memory are stored under their name followed by ":mem".
    EXPECT_NE(graph_cacheFind("named:mem"), nullptr);
}

TEST_F(BitmapFixture, FiftyEntriesThenTheLeastRecentlyUsedGoes)
{
    uint8_t bytes[16] = {1, 2, 3};
    for (int i = 0; i < GRAPH_CACHE_ENTRIES; i++)
        graph_cacheAdd(("k" + std::to_string(i)).c_str(), bytes, sizeof bytes);
    EXPECT_EQ(graph_cacheCount(), 50);
    ASSERT_NE(graph_cacheFind("k0"), nullptr); // k0 becomes the newest, k1 the oldest
    graph_cacheAdd("k50", bytes, sizeof bytes);
    EXPECT_EQ(graph_cacheCount(), 50);
    // One addition to a full table removes exactly one entry, so the count stays at 50. Had the
    // lookup of k0 not renewed it, k0 would have gone instead of k1.
    EXPECT_EQ(graph_cacheFind("k1"), nullptr);
    for (const char *k : {"k0", "k2", "k49", "k50"}) EXPECT_NE(graph_cacheFind(k), nullptr) << k;
}

TEST_F(BitmapFixture, AFullHeapEvictsOldestFirstUntilTheBlockFits)
{
    setCache(4096);
    std::vector<uint8_t> block(1000, 7);
    for (const char *k : {"a", "b", "c"}) graph_cacheAdd(k, block.data(), 1000);
    ASSERT_EQ(graph_cacheCount(), 3);
    // Three blocks of 1000 bytes leave at most 1096 of the 4096 free. Evicting a and then b makes
    // room for 2000 bytes, so c has to stay.
    std::vector<uint8_t> big(2000, 9);
    const uint8_t *copy = graph_cacheAdd("big", big.data(), 2000);
    // A different address means the data was copied into the cache; the refusal below is
    // recognised by getting the caller's own pointer back.
    EXPECT_NE(copy, big.data());
    EXPECT_EQ(graph_cacheFind("a"), nullptr);
    EXPECT_EQ(graph_cacheFind("b"), nullptr);
    EXPECT_NE(graph_cacheFind("c"), nullptr);
    EXPECT_EQ(graph_cacheCount(), 2);
    // Bigger than the whole buffer: handed back uncached.
    std::vector<uint8_t> huge(5000, 1);
    EXPECT_EQ(graph_cacheAdd("huge", huge.data(), 5000), huge.data());
}

TEST_F(BitmapFixture, AnUnalignedCacheBufferStillHoldsEntries)
{
    // The three extra bytes keep the shifted 8192-byte range inside the vector.
    std::vector<uint8_t> buffer(8192 + 3);
    graph_setCacheBuffer(buffer.data() + 3, 8192);
    uint8_t bytes[100] = {42};
    const uint8_t *copy = graph_cacheAdd("odd", bytes, sizeof bytes);
    EXPECT_NE(copy, bytes);
    // The cache has to align its blocks by address and not by offset from the buffer's start,
    // which is misaligned here.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % alignof(void *), 0u);
    EXPECT_EQ(graph_cacheFind("odd"), copy);
    EXPECT_EQ(copy[0], 42);
}

// A loaded bitmap fills the workspace with a GraphBitmap followed directly by its decoded pixels,
// and the records cover both depths, raw and compressed.
TEST_F(BitmapFixture, LoadFileBitmapFindsByNameAndChecksItsWorkspace)
{
    std::vector<BmRecord> records = {record("poi_fuel", 10, 10, 16, true, true, 7),
                                     record("poi_park", 12, 9, 8, false, true, 8),
                                     record("poi_raw", 4, 4, 16, false, false, 9)};
    std::string path = writeBm("pois.bm", records);
    alignas(8) uint8_t ws[8232];
    const int32_t head = sizeof(GraphBitmap);
    for (const BmRecord &r : records) {
        ASSERT_EQ(graph_loadFileBitmap(path.c_str(), r.name.c_str(), ws, sizeof ws), 1) << r.name;
        GraphBitmap bm;
        // The record is copied out of the byte array, which avoids reading the bytes through a
        // cast pointer.
        std::memcpy(&bm, ws, sizeof bm);
        EXPECT_EQ(bm.width, r.width);
        EXPECT_EQ(bm.depth, r.depth);
        EXPECT_EQ(bm.colourKey, r.colourKey);
        // The loader hands out plain pixels, so the flags describing the stored form must be
        // cleared, or a later draw would try to decode them again.
        EXPECT_EQ(bm.compressed, 0);
        EXPECT_EQ(bm.fileBacked, 0);
        // The pointer leads into the workspace itself, so a loaded bitmap is valid only as long as
        // that memory stays in place.
        EXPECT_EQ(bm.data, ws + head);
        EXPECT_EQ(std::vector<uint8_t>(ws + head, ws + head + r.pixels.size()), r.pixels);
    }
    // A missing name and a missing file give the same result, 0.
    EXPECT_EQ(graph_loadFileBitmap(path.c_str(), "poi_none", ws, sizeof ws), 0);
    EXPECT_EQ(graph_loadFileBitmap("a:\\missing.bm", "poi_bank", ws, sizeof ws), 0);

    // Not cached yet: one byte short of record plus pixels is refused.
    std::string other = writeBm("other.bm", {record("tiny", 6, 6, 8, false, false, 10)});
    // The 6 x 6 bitmap at 8 bits needs 36 bytes after the record, so 35 must fail and 36 must do.
    EXPECT_EQ(graph_loadFileBitmap(other.c_str(), "tiny", ws, head + 35), 0);
    EXPECT_EQ(graph_loadFileBitmap(other.c_str(), "tiny", ws, head + 36), 1);
}

TEST_F(BitmapFixture, StoredDataLargerThanItsPixelsMustFitTheWorkspace)
{
    // Random pixels do not compress: the LZW block is longer than the pixels.
    BmRecord r = record("noise", 20, 20, 8, false, true, 11);
    uint32_t stored = static_cast<uint32_t>(bmwriter_record(r).size()) - 84;
    // The test means something only if the stored block really is longer than the 20 * 20 = 400
    // pixels, so this is checked first.
    ASSERT_GT(stored, 400u);
    std::string path = writeBm("noise.bm", {r});
    // The 0xEE filling marks bytes not yet written, and the vector is longer than the size passed
    // on, so an overrun can be seen without leaving the allocation.
    std::vector<uint8_t> ws(sizeof(GraphBitmap) + stored + 64, 0xEE);
    const int32_t enoughForPixels = static_cast<int32_t>(sizeof(GraphBitmap) + 400);
    EXPECT_EQ(graph_loadFileBitmap(path.c_str(), "noise", ws.data(), enoughForPixels), 0);
    // This is the first byte behind the claimed workspace. It would change if the longer stored
    // block were read in before its size was checked.
    EXPECT_EQ(ws[static_cast<size_t>(enoughForPixels)], 0xEE);
    EXPECT_EQ(
        graph_loadFileBitmap(path.c_str(), "noise", ws.data(), static_cast<int32_t>(sizeof(GraphBitmap) + stored)), 1);
}

TEST_F(BitmapFixture, SameNameFromTwoFilesSharesOneEntryAndOddFormatsAreRefused)
{
    BmRecord first = record("icon", 4, 4, 8, false, true, 12);
    BmRecord second = record("icon", 4, 4, 8, false, true, 13);
    std::string a = writeBm("a.bm", {first}), b = writeBm("b.bm", {second});
    alignas(8) uint8_t ws[1024];
    const size_t head = sizeof(GraphBitmap);
    ASSERT_EQ(graph_loadFileBitmap(a.c_str(), "icon", ws, sizeof ws), 1);
    ASSERT_EQ(graph_loadFileBitmap(b.c_str(), "icon", ws, sizeof ws), 1);
    // The second load names b.bm but gets the pixels of a.bm, because the cache goes by the
    // bitmap's name and not by its path. Names therefore have to be distinct across files.
    EXPECT_EQ(std::vector<uint8_t>(ws + head, ws + head + 16), first.pixels);

    std::vector<uint8_t> bytes = bmwriter_record(record("odd", 2, 2, 8, false, false, 14));
    // Raw records carry 3 for 8-bit and 4 for 16-bit pixels, so 5 is no known depth and the load
    // must fail.
    bytes[8] = 0x05;
    writeFile('a', "odd.bm", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(graph_loadFileBitmap("a:\\odd.bm", "odd", ws, sizeof ws), 0);
    // A record claiming to be shorter than its header ends the scan instead of spinning.
    bytes[8] = 0x03;
    // The length is in the first bytes, and 10 is less than the 84-byte header. The name asked for
    // does not match, so the search has to try to step past this record.
    bytes[0] = 10;
    writeFile('a', "short.bm", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(graph_loadFileBitmap("a:\\short.bm", "nothere", ws, sizeof ws), 0);
}

// Only the pointer to the pixels is stored, so the caller's array has to outlive the bitmap.
GraphBitmap memoryBitmap(int w, int h, int depth, int key, const void *pixels)
{
    GraphBitmap bm{};
    bm.width = static_cast<uint16_t>(w);
    bm.height = static_cast<uint16_t>(h);
    bm.depth = static_cast<uint8_t>(depth);
    bm.colourKey = static_cast<uint8_t>(key);
    bm.data = pixels;
    return bm;
}

TEST(BitmapDraw, EveryDepthKeyAndBlendCombination)
{
    // The RGB565 palette must be built before an 8-bit bitmap is drawn on a 16-bit surface.
    graph_buildPalette565();
    // Here t is the transparency: 0 draws the source alone and 256 leaves the surface as it was.
    // At 128, red 248 over blue 248 gives 248 * 128 >> 8 = 124 in each, or 15 in five bits, hence
    // 0x780F.
    struct Case {
        int surface, bitmap, key, t;
        uint16_t source, old, want;
    } cases[] = {
        {8, 8, 0, 0, 0x0C, 0xFF, 0x0C},           {8, 8, 1, 0, 0x00, 0x33, 0x33},
        {8, 8, 0, 0, 0x00, 0x33, 0x00},           {16, 16, 0, 0, 0xF800, 0x001F, 0xF800},
        {16, 16, 1, 0, 0x0000, 0x001F, 0x001F},   {16, 16, 0, 128, 0xF800, 0x001F, 0x780F}, // (124, 0, 124)
        {16, 8, 0, 0, 0x0C, 0x0000, 0xC800},                                                // the RGB565 palette entry
        {16, 8, 1, 0, 0x00, 0x1234, 0x1234},      {8, 16, 0, 0, 0xFFFF, 0x00, 0xFF}, // nearest index by the 8-bit rule
        {8, 16, 0, 0, 0xF800, 0x00, 0x0C}, // (248, 0, 0): red level 3, shared 0
        {8, 8, 0, 128, 0xFF, 0x00, 0x57},  // 127 per channel: level 1, shared 3
        {16, 16, 0, 256, 0xF800, 0x001F, 0x001F},
    };
    for (const Case &c : cases) {
        TestSurface s(6, 5, c.surface, 1);
        s.fill(c.old);
        // Both arrays are filled, but only the one matching the bitmap's depth is used.
        uint8_t px8[4];
        uint16_t px16[4];
        for (int i = 0; i < 4; i++) px8[i] = static_cast<uint8_t>(c.source), px16[i] = c.source;
        GraphBitmap bm = memoryBitmap(2, 2, c.bitmap, c.key, c.bitmap == 8 ? (void *)px8 : (void *)px16);
        graph_drawBitmap(&bm, 2, -1, c.t);
        for (int y : {-1, -2})
            for (int x : {2, 3}) EXPECT_EQ(s.get(x, y), c.want) << c.surface << "/" << c.bitmap << " src " << c.source;
        // These two pixels touch the 2 x 2 bitmap and lie inside the clip, so only the bitmap's
        // own size protects them. An 8-bit surface holds just the low byte of the old value.
        EXPECT_EQ(s.get(1, -1), c.surface == 8 ? (c.old & 0xFF) : c.old);
        EXPECT_EQ(s.get(4, -3), c.surface == 8 ? (c.old & 0xFF) : c.old);
    }
}

TEST(BitmapDraw, ClippedAtTheClipWithTheRightSourceOffset)
{
    uint8_t px[5 * 4];
    // The values 1 to 20 are all different, so a wrong row or column offset picks a wrong number.
    for (int i = 0; i < 20; i++) px[i] = static_cast<uint8_t>(i + 1);
    GraphBitmap bm = memoryBitmap(5, 4, 8, 0, px);
    TestSurface s(8, 8, 8, 2);      // clip {2, -5, 5, -2}
    graph_drawBitmap(&bm, 0, 0, 0); // columns 0..4, rows 0..-3
    EXPECT_TRUE(s.guardIntact());
    // Surface (2, -2) is bitmap column 2 of row 2.
    EXPECT_EQ(s.get(2, -2), px[2 * 5 + 2]);
    EXPECT_EQ(s.get(4, -3), px[3 * 5 + 4]);
    // Of the 5 x 4 bitmap, the clip leaves columns 2 to 4 and rows -2 and -3, which makes six
    // pixels.
    EXPECT_EQ(s.countNot(TestSurface::kGuard & 0xFF), 3 * 2);
}

TEST(BitmapDraw, GlyphBitmapsAreRefusedByTheBitmapBlitters)
{
    uint8_t bits[1] = {0xFF};
    // A depth of 1 marks glyph data, eight pixels to the byte; read as one byte per pixel it would
    // run past this single byte.
    GraphBitmap glyph = memoryBitmap(8, 1, 1, 1, bits);
    TestSurface s(16, 4, 16);
    s.fill(0x1111);
    graph_drawBitmap(&glyph, 0, 0, 0);
    graph_drawBitmapScaled(&glyph, 0, 0, 128, 128, 0);
    EXPECT_EQ(s.countNot(0x1111), 0);
}

TEST(BitmapDraw, ScaledFactorsPickTheNearestPixelAndStayInsideTheBitmap)
{
    // Exactly sized pixel storage, so a read past the bitmap shows under the sanitizers.
    std::vector<uint16_t> px(4 * 4);
    // Values start at 1, so 0 always means an undrawn pixel.
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint16_t>(i + 1);
    GraphBitmap bm = memoryBitmap(4, 4, 16, 0, px.data());
    {
        TestSurface a(10, 10, 16);
        graph_drawBitmap(&bm, 1, -1, 0);
        std::vector<int> drawn;
        for (int y = 0; y > -10; y--)
            for (int x = 0; x < 10; x++) drawn.push_back(a.get(x, y));
        TestSurface b(10, 10, 16);
        // A factor of 128 is the original size, so this draw has to match the plain one pixel for
        // pixel.
        graph_drawBitmapScaled(&bm, 1, -1, 128, 128, 0);
        std::vector<int> same;
        for (int y = 0; y > -10; y--)
            for (int x = 0; x < 10; x++) same.push_back(b.get(x, y));
        EXPECT_EQ(drawn, same);
    }
    {
        TestSurface s(10, 10, 16);
        s.fill(0);
        graph_drawBitmapScaled(&bm, 0, 0, 64, 64, 0); // 2 x 2: columns 0, 2 of rows 0, 2
        EXPECT_EQ(s.get(0, 0), 1);
        EXPECT_EQ(s.get(1, 0), 3);
        // The second row drawn comes from bitmap row 2, whose first value is 2 * 4 + 1 = 9.
        EXPECT_EQ(s.get(0, -1), 9);
        EXPECT_EQ(s.get(1, -1), 11);
        EXPECT_EQ(s.countNot(0), 4);
    }
    for (int factor : {140, 300, 1000}) {
        TestSurface s(64, 64, 16);
        s.fill(0);
        graph_drawBitmapScaled(&bm, 0, 0, factor, factor, 0);
        // The drawn width is rounded: 140 gives 623 >> 7 = 4, 300 gives 9 and 1000 gives 31, all
        // within the 64-pixel surface. The last column is where a rounding error would first read
        // past the bitmap.
        int w = (factor * 4 + 63) >> 7;
        EXPECT_EQ(s.get(w - 1, 0), 4) << factor; // the last column is the bitmap's last
    }
    TestSurface z(8, 8, 16);
    z.fill(0);
    // A zero factor in either direction leaves nothing to draw, and the step from source to
    // destination could not be computed from it.
    graph_drawBitmapScaled(&bm, 0, 0, 0, 128, 0);
    graph_drawBitmapScaled(&bm, 0, 0, 128, 0, 0);
    EXPECT_EQ(z.countNot(0), 0);
}

TEST(BitmapDraw, ScaledDrawStartsAtANarrowedClip)
{
    std::vector<uint8_t> px(6 * 6);
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(i + 1);
    GraphBitmap bm = memoryBitmap(6, 6, 8, 0, px.data());
    // The clip is {3, -8, 8, -3}, so the doubled 12 x 12 image is cut on all four sides.
    TestSurface s(12, 12, 8, 3);
    graph_drawBitmapScaled(&bm, 0, 0, 256, 256, 0);
    EXPECT_TRUE(s.guardIntact());
    // Surface (3, -3) is destination (3, 3): source (64 * 3 + 63) >> 7 = 1 in both directions.
    EXPECT_EQ(s.get(3, -3), px[1 * 6 + 1]);
    // Destination 8 takes source (64 * 8 + 63) >> 7 = 4, the last one needed before the clip ends.
    EXPECT_EQ(s.get(8, -8), px[4 * 6 + 4]);
}

TEST(BitmapDraw, RotationByZeroAndAQuarterTurn)
{
    graph_buildPalette565();
    // All values are non-zero because index 0 is the colour key and would leave gaps in the count
    // of six.
    uint8_t px[3 * 2] = {0x03, 0x0C, 0x30, 0xC0, 0x0F, 0xFF};
    GraphBitmap bm = memoryBitmap(3, 2, 8, 1, px);
    // Quarter turns are exact in the sine table (half a turn is not: cos 128 is -4095).
    for (int angle : {0, 64}) {
        TestSurface s(12, 12, 8);
        s.fill(0);
        // Pivot at the frame's origin: the bottom-left corner of the bitmap.
        graph_drawBitmapRotated(&bm, 0, 0, 5, -6, angle, 0);
        for (int r = 0; r < 2; r++)
            for (int c = 0; c < 3; c++) {
                // At 64 the rows run up the surface and the bottom row stays on the pivot.
                int x = angle == 0 ? 5 + c : 5 - (1 - r);
                int y = angle == 0 ? -6 + (1 - r) : -6 + c;
                EXPECT_EQ(s.get(x, y), px[r * 3 + c]) << angle << " " << c << "," << r;
            }
        // Exactly six pixels rule out both holes and doubled pixels in the turned bitmap.
        EXPECT_EQ(s.countNot(0), 6) << angle;
    }
    // Smoothing blends a half-covered edge with the surface.
    TestSurface s(12, 12, 8);
    s.fill(0xFF);
    uint8_t black[4] = {0x01, 0x01, 0x01, 0x01};
    GraphBitmap dark = memoryBitmap(2, 2, 8, 0, black);
    graph_drawBitmapRotated(&dark, 0, 0, 5, -6, 0, 1);
    EXPECT_EQ(s.get(5, -6), 0x01);
    uint16_t deep[4] = {};
    GraphBitmap sixteen = memoryBitmap(2, 2, 16, 0, deep);
    graph_drawBitmapRotated(&sixteen, 0, 0, 5, -6, 0, 0);
    // The surface was not refilled after the smoothed draw, so the four pixels count for both
    // draws together: neither may touch anything outside the same 2 x 2 square.
    EXPECT_EQ(s.countNot(0xFF), 4);
}

TEST(BitmapSample, QuarterPixelWeights)
{
    uint8_t px[2] = {0xFF, 0x00}; // white, then black; one row
    GraphBitmap bm = memoryBitmap(2, 1, 8, 0, px);
    // Coordinates have 16 fraction bits and the result is a transparency byte above three colour
    // bytes, so a fully covered white sample is 0x00FFFFFF.
    EXPECT_EQ(graph_sampleBitmap(&bm, px, 0, 0), 0x00FFFFFFu);
    // Half way between the two: half white.
    EXPECT_EQ(graph_sampleBitmap(&bm, px, 0x8000, 0) & 0xFF, 127u);
    // Half a pixel below the row: half outside.
    EXPECT_EQ(graph_sampleBitmap(&bm, px, 0, -0x8000) >> 24, 127u);
    // Column 5 lies outside the two-pixel row, which makes the sample wholly transparent, 255 in
    // the top byte.
    EXPECT_EQ(graph_sampleBitmap(&bm, px, 5 << 16, 0) >> 24, 255u);
    bm.colourKey = 1;
    // With the key on, the black pixel of index 0 counts as transparent, just like a place outside
    // the bitmap.
    EXPECT_EQ(graph_sampleBitmap(&bm, px, 1 << 16, 0) >> 24, 255u);
}

} // namespace bitmaps

// The map cache: unit arithmetic, static and routing limits, compaction, and a random stress of
// lock, unlock, allocate and free that checks every chunk's bytes and every converted sector
// word after each step.
#include "mapfixture.h"

#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"

#include <map>
#include <random>

namespace {

// Kept little above the minimum heap, so that the tests with many chunks can load more data than
// fits and force evictions.
constexpr uint32_t kSmallRegion = MAPCACHE_MIN_HEAP + (640u << 10);

// A map of `count` dynamic chunks whose bytes say where they belong.
uint8_t patternByte(uint32_t chunk, uint32_t i) { return static_cast<uint8_t>(chunk * 131 + i * 7 + (i >> 8)); }

// Chunk 0 is the static one, so sizes[k] describes chunk k + 1: with {1, 29}, chunk 1 holds 1 byte
// and chunk 2 holds 29.
mapgen::MapImage patternMap(const std::vector<uint32_t> &sizes)
{
    std::vector<mapgen::Chunk> chunks(sizes.size() + 1);
    chunks[0].dynamic = false;
    chunks[0].data.assign(FMT_RGI_SIZE, 0);
    for (size_t k = 0; k < sizes.size(); ++k) {
        chunks[k + 1].data.resize(sizes[k]);
        // The number passed here has to be the one chunkIntact later uses as k. The i >> 8 term
        // matters because i * 7 alone repeats every 256 bytes: chunk 1 has 131 at byte 0 but 132
        // at byte 256, so data shifted by 256 bytes is noticed.
        for (uint32_t i = 0; i < sizes[k]; ++i) chunks[k + 1].data[i] = patternByte(static_cast<uint32_t>(k + 1), i);
    }
    return mapgen::layoutChunks(chunks);
}

// Supplies a one-map engine whose chunk contents can be recomputed from chunk number and offset,
// so a test needs no copy of the data to compare with.
class CacheTest : public MapFixture {
  protected:
    MapHandle openPatternMap(const std::vector<uint32_t> &sizes, uint32_t region)
    {
        addMap("PATTR1.MAP", patternMap(sizes));
        // The order counts: the region's size is set before os_init, and the engine start takes
        // its cache memory from the region that os_init makes available.
        host_setMapCacheSize(region);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        // EXPECT is used because gtest's ASSERT macros return without a value and so don't compile
        // in a function that returns a handle.
        EXPECT_EQ(eninit_initMapEngine(), 1);
        MapHandle map = mapfile_open("b:\\korvex\\maps\\PATTR1.MAP");
        EXPECT_NE(map, nullptr);
        EXPECT_EQ(mapfile_lockChunk(map, 0), 1);
        return map;
    }

    // Samples of a chunk's bytes at its start, middle and end (or all of them).
    static bool chunkIntact(MapHandle map, uint32_t k, bool all)
    {
        // The pointer is worked out again on each call, since compaction changes the address in
        // the directory. The chunk must be loaded, so callers need a nonzero address first.
        const uint8_t *data = mapcache_pointerAt(map[k].address);
        uint32_t size = map[k].size;
        auto ok = [&](uint32_t i) { return data[i] == patternByte(k, i); };
        if (all) {
            for (uint32_t i = 0; i < size; ++i)
                if (!ok(i)) return false;
            return true;
        }
        // For an empty chunk size - 1 wraps to 0xFFFFFFFF, so the size test below has to come
        // before ok() reads a byte. With size 1 all three samples are byte 0.
        for (uint32_t i : {0u, size / 2, size - 1})
            if (size > 0 && !ok(i)) return false;
        return true;
    }
};

// The sizes lie on both sides of the rounding steps. The expected counts amount to the size plus a
// 28-byte header, rounded up to 28-byte units: 0 gives 1 unit, 1 and 28 give 2, and 29 gives 57
// bytes, so 3.
TEST_F(CacheTest, RequestsTakeWholeUnitsWithTheHeader)
{
    MapHandle map = openPatternMap({1, 29, 0, 28}, 16u << 20);
    ASSERT_NE(map, nullptr);
    struct Case {
        uint32_t chunk, units;
    } cases[] = {{1, 2}, {2, 3}, {3, 1}, {4, 2}};
    for (const Case &c : cases) {
        ASSERT_EQ(mapfile_lockChunk(map, c.chunk), 1);
        EXPECT_EQ(mapcache_blockOf(mapcache_pointerAt(map[c.chunk].address))->units, c.units) << "chunk " << c.chunk;
    }
    // A chunk without data still loads and takes one unit for its header; the log line is the only
    // sign of the empty request.
    EXPECT_TRUE(logged("0 bytes alloc map=[b:\\korvex\\maps\\PATTR1.MAP] chunkIndex=3"));
}

TEST_F(CacheTest, StaticAllocationsLeaveFiveMegabytesAndEndWithTheFirstChunk)
{
    // The spare 100000 bytes set the limit: 50000 can be taken, after which at most 50000 are
    // left, too few for the 60000 asked next.
    host_setMapCacheSize(MAPCACHE_MIN_HEAP + 100000);
    os_init();
    ASSERT_EQ(mapcache_init(), 1);
    EXPECT_NE(mapcache_allocStatic(50000), nullptr);
    EXPECT_EQ(mapcache_allocStatic(60000), nullptr); // would leave less than 5 MB
    ASSERT_NE(mapcache_allocChunk(100, nullptr, 0), nullptr);
    // 16 bytes would fit in the spare room, so the stop comes from the order of calls and not from
    // the size. A request that is merely too large returns null instead.
    EXPECT_THROW(mapcache_allocStatic(16), HostStop);
    EXPECT_TRUE(logged("static alloc after dynamic alloc"));
}

TEST_F(CacheTest, CompactionJoinsGapsAcrossFloatingBlocksOnly)
{
    MapHandle map = openPatternMap({1000, 1000, 1000, 1000, 1000, 1000}, 16u << 20);
    // Locking in ascending order into an empty heap lays the chunks side by side, which the layout
    // below relies on.
    for (uint32_t k = 1; k <= 6; ++k) ASSERT_EQ(mapfile_lockChunk(map, k), 1);
    for (uint32_t k : {1u, 3u, 5u}) mapfile_unlockChunk(map, k);
    mapcache_evictAll(); // gap | 2 | gap | 4 | gap | 6 | rest of the heap
    for (uint32_t k : {1u, 3u, 5u}) EXPECT_EQ(map[k].address, 0u);
    mapfile_unlockChunk(map, 2); // floating between gaps 1 and 3
    uint32_t before2 = map[2].address;
    MapCacheStats s;
    mapcache_getStats(&s);
    // Only the difference is checked: chunk 2 slides into gap 1, and the room it leaves joins gap
    // 3, so two free blocks become one.
    uint32_t gapsBefore = s.freeBlocks;
    mapcache_compact(0);
    mapcache_getStats(&s);
    EXPECT_EQ(s.freeBlocks, gapsBefore - 1); // the first two gaps joined; locked 4 and 6 keep the others apart
    EXPECT_LT(map[2].address, before2);      // chunk 2 slid down and knows its new place
    EXPECT_TRUE(chunkIntact(map, 2, true));
    EXPECT_EQ(mapcache_check(), 1);
}

TEST_F(CacheTest, EveryHolderOfAChunkKeepsItsPin)
{
    MapHandle map = openPatternMap({1000, 1000}, kSmallRegion);
    // More than the 15 that the directory's 4 bits can show. The full count must be kept apart
    // from them: if it stopped at 15, the first unlock would return 14 and not 39, and data would
    // be released while still in use.
    constexpr int kHolders = 40;
    for (int i = 1; i <= kHolders; ++i) ASSERT_EQ(mapfile_lockChunk(map, 1), i);
    EXPECT_EQ((map[1].info >> 24) & 0xF, 15u); // the directory's 4 bits show 15 or more
    for (int i = kHolders - 1; i >= 1; --i) ASSERT_EQ(mapfile_unlockChunk(map, 1), i);
    mapcache_evictAll();
    ASSERT_NE(map[1].address, 0u); // the last holder still has it
    EXPECT_TRUE(chunkIntact(map, 1, true));
    EXPECT_EQ(mapfile_unlockChunk(map, 1), 0);
    mapcache_evictAll();
    EXPECT_EQ(map[1].address, 0u);
}

// Locked blocks split the heap into stretches. A request that fits once two evicted blocks of
// one stretch are joined must not evict the floating blocks of every other stretch.
TEST_F(CacheTest, FragmentedCacheEvictsOnlyWhatTheRequestNeeds)
{
    // With a 28-byte header and 28-byte units this is the smallest size that takes exactly 1000
    // units: 27945 + 28 = 27973 bytes, just over 999 units. The same 55 makes the request below
    // exactly 2000.
    constexpr uint32_t kUnits = 1000, kSize = kUnits * MAPCACHE_UNIT - 55;
    // Computed from the whole region, which is larger than the heap, so there are more chunks than
    // can be loaded and the request's own chunk is not among those that fill it.
    uint32_t chunks = kSmallRegion / (kUnits * MAPCACHE_UNIT) + 2;
    std::vector<uint32_t> sizes(chunks, kSize);
    sizes.push_back(2 * kUnits * MAPCACHE_UNIT - 55); // the request: two blocks' worth
    MapHandle map = openPatternMap(sizes, kSmallRegion);
    MapCacheStats s;
    mapcache_getStats(&s);
    uint32_t filled = s.heapUnits / kUnits; // chunks 1..filled tile the heap; less than a block stays free
    ASSERT_LT(filled, sizes.size() - 1);
    for (uint32_t k = 1; k <= filled; ++k) ASSERT_EQ(mapfile_lockChunk(map, k), 1);
    // Below the last four: locked, free, locked, floating, ... Then locked, a, b, c at the top.
    std::vector<uint32_t> older;
    // With filled = 12 this covers 1 to 8: 2 and 6 are released and evicted below, 4 and 8 stay
    // locked until after that eviction, and 9 remains locked as the border below a = 10, b = 11
    // and c = 12.
    for (uint32_t k = 1; k + 4 <= filled; ++k) {
        if (k % 4 == 2) mapfile_unlockChunk(map, k);
        if (k % 4 == 0) older.push_back(k);
    }
    mapcache_evictAll();
    uint32_t a = filled - 2, b = filled - 1, c = filled;
    // The order of unlocking sets the age: a and c are the oldest, then the older chunks, then b.
    // Evicting a and c leaves two gaps with b between them; unless b slides, eviction by age would
    // go on through the older chunks, whose single-block stretches can never hold 2000 units.
    mapfile_unlockChunk(map, a);
    mapfile_unlockChunk(map, c);
    for (uint32_t k : older) mapfile_unlockChunk(map, k);
    mapfile_unlockChunk(map, b); // the most recently used: it has to slide, not go
    uint32_t request = static_cast<uint32_t>(sizes.size());
    ASSERT_EQ(mapfile_lockChunk(map, request), 1);
    EXPECT_EQ(map[a].address, 0u);
    EXPECT_EQ(map[c].address, 0u);
    ASSERT_NE(map[b].address, 0u);
    EXPECT_TRUE(chunkIntact(map, b, true));
    for (uint32_t k : older) EXPECT_NE(map[k].address, 0u) << "chunk " << k << " was evicted";
    EXPECT_TRUE(chunkIntact(map, request, false));
    EXPECT_EQ(mapcache_check(), 1);
}

TEST_F(CacheTest, RoutingLeavesOneMegabyteToChunksAndCannotFreeChunkData)
{
    MapHandle map = openPatternMap({100}, kSmallRegion);
    MapCacheStats s;
    mapcache_getStats(&s);
    uint32_t heap = s.heapUnits * MAPCACHE_UNIT;
    // Asking for the full limit must fail because the block's header has to fit under it too. The
    // second request stays a few units lower and succeeds.
    EXPECT_EQ(mapcache_malloc(heap - MAPCACHE_CHUNK_RESERVE), nullptr);
    EXPECT_TRUE(logged("alloc fail"));
    void *block = mapcache_malloc(heap - MAPCACHE_CHUNK_RESERVE - 2 * MAPCACHE_UNIT - 56);
    ASSERT_NE(block, nullptr);
    // A chunk still loads while routing holds nearly all it may, which is the purpose of the
    // reserve.
    ASSERT_EQ(mapfile_lockChunk(map, 1), 1);
    mapcache_free(mapcache_pointerAt(map[1].address));
    EXPECT_TRUE(logged("can't call mapcache_free() on map chunk data"));
    EXPECT_NE(map[1].address, 0u);
    mapcache_free(block);
    EXPECT_EQ(mapcache_check(), 1);
    mapcache_getStats(&s);
    EXPECT_EQ(s.mallocUnits, 0u);
}

// Runs random operations against a simple model, the lock counts and the routing blocks, and
// compares the cache with it after each step.
TEST_F(CacheTest, RandomLockUnlockAllocateAndFreeKeepEveryChunkIntact)
{
    // The fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937 rng(12345);
    std::vector<uint32_t> sizes;
    uint64_t total = 0;
    for (int k = 0; k < 160; ++k) {
        uint32_t size = k % 17 == 0 ? 0 : std::uniform_int_distribution<uint32_t>(1, 24000)(rng);
        sizes.push_back(size);
        total += size;
    }
    ASSERT_GT(total, 1800000u); // more than the heap leaves once routing holds its share
    MapHandle map = openPatternMap(sizes, kSmallRegion);
    // Indexed by chunk number, so slot 0 is unused.
    std::vector<int> locks(sizes.size() + 1, 0);
    std::map<void *, std::pair<uint32_t, uint8_t>> routing; // block -> size, fill
    MapCacheStats s;
    for (int step = 0; step < 4000; ++step) {
        int op = std::uniform_int_distribution<int>(0, 9)(rng);
        uint32_t k = std::uniform_int_distribution<uint32_t>(1, static_cast<uint32_t>(sizes.size()))(rng);
        // Half of the draws lock, three in ten unlock, one in ten allocates and one in ten frees.
        // At most 3 locks per chunk keep enough data evictable for further locks to succeed.
        if (op < 5) {
            if (locks[k] < 3) {
                ASSERT_GT(mapfile_lockChunk(map, k), 0);
                ++locks[k];
            }
        } else if (op < 8) {
            if (locks[k] > 0) { EXPECT_EQ(mapfile_unlockChunk(map, k), --locks[k]); }
        } else if (op == 8) {
            uint32_t size = std::uniform_int_distribution<uint32_t>(1, 300000)(rng);
            // A null result is allowed here, as routing may have used up its share; a failed chunk
            // lock is not.
            if (void *b = mapcache_malloc(size)) {
                uint8_t fill = static_cast<uint8_t>(step);
                std::memset(b, fill, size);
                routing[b] = {size, fill};
            }
        } else if (!routing.empty()) {
            auto it = routing.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, routing.size() - 1)(rng));
            mapcache_free(it->first);
            routing.erase(it);
        }
        ASSERT_EQ(mapcache_check(), 1) << "step " << step;
        // Comparing all bytes at each step would be slow, so that is done on 16 of the 4000 steps
        // and the others sample three bytes per chunk.
        bool all = step % 250 == 0;
        for (uint32_t c = 1; c <= sizes.size(); ++c) {
            // A locked chunk must be in memory. An unlocked one may be gone, but if it has an
            // address its bytes must be right.
            if (locks[c] > 0) { ASSERT_NE(map[c].address, 0u) << "locked chunk " << c << " lost at step " << step; }
            if (map[c].address != 0) { ASSERT_TRUE(chunkIntact(map, c, all)) << "chunk " << c << " step " << step; }
        }
        for (auto &[block, what] : routing) {
            const uint8_t *p = static_cast<const uint8_t *>(block);
            ASSERT_TRUE(p[0] == what.second && p[what.first - 1] == what.second)
                << "routing block moved at step " << step;
        }
    }
    mapcache_getStats(&s);
    // Shows that the run really did evict and move data; without that the checks above would prove
    // little.
    EXPECT_GT(s.evictions, 100u);
    EXPECT_GT(s.bytesMoved, 0u);
}

// Sector headers hold words that are file offsets while the data is out and cache addresses while
// it is in. The test keeps data coming, going and moving, and compares the words with the map file
// after each step.
TEST_F(CacheTest, SectorWordsFollowTheirDataThroughMovesAndEvictions)
{
    mapgen::TownOptions o;
    o.streetsX = 110;
    o.streetsY = 110;
    o.spacing = 400;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 1024;
    for (mapgen::Segment &seg : town.segments) {
        // Long shapes make the sectors' data outgrow the megabyte routing leaves to chunks.
        const mapgen::Point &a = town.nodes[static_cast<size_t>(seg.end1)].pos;
        seg.shape.clear();
        for (int k = 1; k <= 12; ++k) seg.shape.push_back({a.x + 10 * k, a.y + 5 * k});
    }
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    ASSERT_GT(w.image.file.size(), 1500000u);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(kSmallRegion), 1);
    MapCacheStats s;
    mapcache_getStats(&s);
    // Routing takes what it may; the sectors' data keeps being evicted and moved.
    void *routing = mapcache_malloc(s.heapUnits * MAPCACHE_UNIT - MAPCACHE_CHUNK_RESERVE - 300000);
    ASSERT_NE(routing, nullptr);
    void *extra = nullptr;
    std::mt19937 rng(99);
    std::vector<uint32_t> all(w.sectorHeaderOffset.begin(), w.sectorHeaderOffset.begin() + w.sectorCount);
    std::vector<uint32_t> tracked;
    // The stride is a whole number, so the town needs at least 150 sectors; with fewer it would be
    // 0 and the loop would not advance.
    for (size_t i = 0; i < all.size(); i += all.size() / 150) tracked.push_back(all[i]);
    std::vector<uint8_t *> held;
    const std::vector<uint8_t> &file = w.image.file;
    for (int step = 0; step < 3000; ++step) {
        if (held.size() < 8 && rng() % 3 != 0) {
            // A quarter of the picks come from the tracked sectors, so that those checked below
            // are loaded often enough.
            const std::vector<uint32_t> &from = rng() % 4 == 0 ? tracked : all;
            uint8_t *h = svm_getSector(from[rng() % from.size()], SECTOR_ROAD);
            ASSERT_NE(h, nullptr);
            ASSERT_GT(roadfile_lockSector(h), 0);
            held.push_back(h);
        } else if (!held.empty()) {
            size_t i = rng() % held.size();
            roadfile_unlockSector(held[i]);
            held.erase(held.begin() + static_cast<long>(i));
        }
        // Replacing one routing block every 40 steps disturbs the heap. The old one is freed
        // first, so at most 249999 bytes are in use of the 300000 left over above.
        if (step % 40 == 20) {
            if (extra) mapcache_free(extra);
            extra = mapcache_malloc(50000 + (rng() % 200000));
            ASSERT_NE(extra, nullptr);
        }
        ASSERT_EQ(mapcache_check(), 1);
        for (uint32_t at : tracked) {
            uint8_t *h = svm_getSector(at, SECTOR_ROAD);
            ASSERT_NE(h, nullptr);
            MapHandle map = svm_getSectorMap(h);
            uint32_t chunk = FMT_RC_SECTOR_DATA + os_readU16(h + FMT_RS_INDEX);
            uint32_t longNodes = mapgen::get32(file, at + FMT_RS_LONG_NODES);
            if (map[chunk].address != 0) {
                uint32_t conversion = os_readU32(h + FMT_RS_CONVERSION);
                // The conversion is what must be added to a file offset to get a cache address.
                // With data starting at 5000 in the file and loaded at 12000 it is 7000, and a
                // word of 5200 reads 12200. It has to be renewed whenever the data moves.
                ASSERT_EQ(conversion, map[chunk].address - os_readU32(h + FMT_RS_START));
                ASSERT_EQ(os_readU32(h + FMT_RS_LONG_NODES), longNodes + conversion);
                ASSERT_EQ(svm_dataAt(h, os_readU32(h + FMT_RS_START)), mapcache_pointerAt(map[chunk].address));
                ASSERT_EQ(std::memcmp(mapcache_pointerAt(map[chunk].address), file.data() + mapgen::get32(file, at),
                                      map[chunk].size),
                          0);
            } else {
                // After eviction the word must be back at its file value, or the next load would
                // add a conversion to an already converted word.
                ASSERT_EQ(os_readU32(h + FMT_RS_LONG_NODES), longNodes);
            }
        }
    }
    for (uint8_t *h : held) roadfile_unlockSector(h);
    mapcache_getStats(&s);
    EXPECT_GT(s.evictions, 50u);

    // A floating sector between two gaps slides down at the next compaction and converts again.
    mapcache_evictAll();
    uint8_t *h[3];
    for (int i = 0; i < 3; ++i) {
        h[i] = svm_getSector(tracked[static_cast<size_t>(i)], SECTOR_ROAD);
        ASSERT_GT(roadfile_lockSector(h[i]), 0);
    }
    // The middle sector stays locked through the eviction so that only its neighbours go.
    // Unlocking it earlier would evict it as well and leave nothing to slide.
    roadfile_unlockSector(h[0]);
    roadfile_unlockSector(h[2]);
    mapcache_evictAll();
    roadfile_unlockSector(h[1]);
    MapHandle map = svm_getSectorMap(h[1]);
    uint32_t chunk = FMT_RC_SECTOR_DATA + os_readU16(h[1] + FMT_RS_INDEX);
    uint32_t before = map[chunk].address;
    mapcache_getStats(&s);
    uint64_t moved = s.bytesMoved;
    // No direct call to compact: this small request is enough to bring it on, as the growth in
    // bytesMoved shows.
    ASSERT_NE(mapcache_malloc(100), nullptr);
    mapcache_getStats(&s);
    EXPECT_GT(s.bytesMoved, moved);
    ASSERT_NE(map[chunk].address, 0u);
    EXPECT_LT(map[chunk].address, before);
    EXPECT_EQ(os_readU32(h[1] + FMT_RS_CONVERSION), map[chunk].address - os_readU32(h[1] + FMT_RS_START));
    EXPECT_EQ(std::memcmp(mapcache_pointerAt(map[chunk].address), file.data() + mapgen::get32(file, tracked[1]),
                          map[chunk].size),
              0);
}

} // namespace

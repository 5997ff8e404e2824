// Sector memory: one read per header, hash collisions, recycling of unlocked slots, failed
// reads giving their slot back, and the conversion of road sectors while their data is loaded.
#include "mapfixture.h"

#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"

#include <filesystem>
#include <stdexcept>

namespace {

class SectorTest : public MapFixture {
  protected:
    mapgen::WrittenRoadMap written;

    // Puts a polygon map on the card, starts the engine and places it as the one poly map.
    MapHandle loadPolyMap(const std::vector<mapgen::Chunk> &chunks, const std::string &name)
    {
        return loadPolyMap(mapgen::layoutChunks(chunks), name);
    }

    MapHandle loadPolyMap(const mapgen::MapImage &image, const std::string &name)
    {
        EXPECT_TRUE(mapgen::saveMap(hostPath('b', "korvex/polys").string(), name, image));
        host_setMapCacheSize(16u << 20);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        EXPECT_EQ(eninit_initMapEngine(), 1);
        MapHandle map = mapfile_open(("b:\\korvex\\polys\\" + name).c_str());
        if (map == nullptr || mapfile_lockChunk(map, 0) != 1 || mapfile_placeMap(map, 0, "mapEnd - mapStart") == 0)
            return nullptr;
        englobal_getPolyMaps()[0] = map;
        englobal_setPolyMapCount(1);
        return map;
    }

    // A map of `columns` x `rows` sectors, one node each.
    void loadSectorGrid(int columns, int rows)
    {
        mapgen::RoadMap m;
        m.fileName = "GRIDR1.MAP";
        m.sectorSide = 256;
        m.superFactor = 16;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) m.addNode(1000000 + 256 * c + 128, 5000000 + 256 * r + 128);
        written = mapgen::writeRoadMap(m);
        ASSERT_EQ(written.sectorCount, columns * rows);
        addMap(m.fileName, written.image);
        ASSERT_EQ(startEngine(), 1);
    }
};

TEST_F(SectorTest, RepeatedLookupsReadTheFileOnceAndCollidingAddressesStayReachable)
{
    loadSectorGrid(20, 20);
    uint32_t a = written.sectorHeaderOffset[0];
    // Two headers whose addresses share a hash entry: h = (a ^ a >> 4) & 0x1FFF.
    uint32_t b = 0;
    for (int i = 1; i < written.sectorCount && b == 0; ++i) {
        uint32_t x = written.sectorHeaderOffset[static_cast<size_t>(i)];
        if (((x ^ (x >> 4)) & 0x1FFF) == ((a ^ (a >> 4)) & 0x1FFF)) b = x;
    }
    uint8_t *ha = svm_getSector(a, SECTOR_ROAD);
    ASSERT_NE(ha, nullptr);
    SvmStats s;
    svm_getStats(&s);
    EXPECT_EQ(s.reads, 1u);
    EXPECT_EQ(svm_getSector(a, SECTOR_ROAD), ha);
    svm_getStats(&s);
    EXPECT_EQ(s.reads, 1u);
    EXPECT_EQ(s.hashHits, 1u);
    if (b != 0) {
        uint8_t *hb = svm_getSector(b, SECTOR_ROAD);
        ASSERT_NE(hb, nullptr);
        EXPECT_EQ(svm_getSector(a, SECTOR_ROAD), ha);
        EXPECT_EQ(svm_getSector(b, SECTOR_ROAD), hb);
        svm_getStats(&s);
        EXPECT_EQ(s.reads, 2u);
        EXPECT_GE(s.treeHits, 1u);
    }
    EXPECT_EQ(os_readU16(ha + FMT_RS_INDEX), 0u);
    EXPECT_EQ(os_readU32(ha + FMT_RS_MAP), mapcache_offsetOf(englobal_getRoadMaps()[0]));
}

TEST_F(SectorTest, EveryHolderOfASectorKeepsItsPin)
{
    loadSectorGrid(2, 1);
    uint8_t *h = svm_getSector(written.sectorHeaderOffset[0], SECTOR_ROAD);
    ASSERT_NE(h, nullptr);
    constexpr int kHolders = 300; // more than a signed byte counts
    for (int i = 0; i < kHolders; ++i) svm_lockSector(h);
    for (int i = 1; i < kHolders; ++i) svm_unlockSector(h);
    EXPECT_EQ(svm_getLockedCount(), 1); // the last holder still has it
    svm_unlockSector(h);
    EXPECT_EQ(svm_getLockedCount(), 0);
}

TEST_F(SectorTest, FullSlotsRecycleTheLeastRecentlyUsedUnlockedSector)
{
    loadSectorGrid(101, 100); // 10100 sectors for 10000 slots
    uint8_t *locked = svm_getSector(written.sectorHeaderOffset[0], SECTOR_ROAD);
    svm_lockSector(locked);
    for (int i = 1; i < written.sectorCount; ++i)
        ASSERT_NE(svm_getSector(written.sectorHeaderOffset[static_cast<size_t>(i)], SECTOR_ROAD), nullptr);
    SvmStats s;
    svm_getStats(&s);
    EXPECT_EQ(s.used, static_cast<uint32_t>(SVM_SLOTS));
    EXPECT_EQ(s.recycled, static_cast<uint32_t>(written.sectorCount - SVM_SLOTS));
    // The locked sector kept its slot; the first unlocked ones were recycled.
    EXPECT_EQ(svm_getSector(written.sectorHeaderOffset[0], SECTOR_ROAD), locked);
    uint32_t reads = s.reads;
    svm_getSector(written.sectorHeaderOffset[1], SECTOR_ROAD);
    svm_getStats(&s);
    EXPECT_EQ(s.reads, reads + 1);
    svm_unlockSector(locked);
}

TEST_F(SectorTest, TooManyLockedSectorsMakeTheNextAllocationEvict)
{
    loadSectorGrid(95, 95); // 9025 sectors, each with its own data chunk
    auto lockAndRelease = [&](int i) {
        uint8_t *h = svm_getSector(written.sectorHeaderOffset[static_cast<size_t>(i)], SECTOR_ROAD);
        ASSERT_NE(h, nullptr);
        ASSERT_GT(roadfile_lockSector(h), 0);
        roadfile_unlockSector(h); // the sector stays locked by its data in memory
    };
    for (int i = 0; i < MAPCACHE_SECTOR_HIGH; ++i) lockAndRelease(i);
    EXPECT_EQ(svm_getLockedCount(), MAPCACHE_SECTOR_HIGH);
    EXPECT_FALSE(logged("SVM_MAX_MAP_CACHE_ALLOC reached"));
    // The next sector makes 8750 locked: its data's allocation evicts the oldest first.
    lockAndRelease(MAPCACHE_SECTOR_HIGH);
    EXPECT_LE(svm_getLockedCount(), MAPCACHE_SECTOR_LOW + 1);
    EXPECT_GT(svm_getLockedCount(), MAPCACHE_SECTOR_LOW - 10);
    EXPECT_TRUE(logged("SVM_MAX_MAP_CACHE_ALLOC reached"));
    EXPECT_EQ(mapcache_check(), 1);
}

TEST_F(SectorTest, FailedReadsGiveTheirSlotBack)
{
    loadSectorGrid(20, 20);
    // Cut the file after the sector tables were placed: every header read now falls short.
    std::filesystem::resize_file(hostPath('b', "korvex/maps/GRIDR1.MAP"), 200);
    geio_closeCached();
    for (int round = 0; round < 30; ++round)
        for (int i = 0; i < written.sectorCount; ++i)
            EXPECT_EQ(svm_getSector(written.sectorHeaderOffset[static_cast<size_t>(i)], SECTOR_ROAD), nullptr);
    SvmStats s;
    svm_getStats(&s);
    EXPECT_EQ(s.failed, static_cast<uint32_t>(30 * written.sectorCount));
    EXPECT_LE(s.used, 1u); // 12000 failures, one slot
    EXPECT_TRUE(logged("Can't read road sector"));
}

TEST_F(SectorTest, AddressesOutsideEveryMapAndBadDataChunksAreRefused)
{
    loadSectorGrid(4, 4);
    EXPECT_EQ(svm_getSector(0x7FFFFFF0, SECTOR_ROAD), nullptr);
    // The global info read as a sector header: its north bound lands on the index field and
    // names a data chunk the map does not have.
    EXPECT_EQ(svm_getSector(0, SECTOR_ROAD), nullptr);
    EXPECT_TRUE(logged("names data chunk"));
}

TEST_F(SectorTest, HeadersWhoseDataRangeDisagreesWithTheirChunkAreRefused)
{
    mapgen::TownOptions o;
    mapgen::RoadMap town = mapgen::makeTown(o);
    written = mapgen::writeRoadMap(town);
    uint32_t at = written.sectorHeaderOffset[0];
    mapgen::set32(written.image.file, at + FMT_RS_END, mapgen::get32(written.image.file, at + FMT_RS_END) + 64);
    uint32_t super = written.sectorHeaderOffset[static_cast<size_t>(written.sectorCount)];
    mapgen::set32(written.image.file, super + FMT_RSS_DATA,
                  mapgen::get32(written.image.file, super + FMT_RSS_DATA) + 4);
    addMap(town.fileName, written.image);
    ASSERT_EQ(startEngine(), 1);
    EXPECT_EQ(svm_getSector(at, SECTOR_ROAD), nullptr);
    EXPECT_EQ(svm_getSector(super, SECTOR_ROAD_SUPER), nullptr);
    EXPECT_TRUE(logged("disagrees with its data chunk"));
}

TEST_F(SectorTest, RoadSectorWordsPointIntoTheirDataWhileItIsLoaded)
{
    mapgen::TownOptions o;
    o.spacing = 1500;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 2048;
    written = mapgen::writeRoadMap(town);
    addMap(town.fileName, written.image);
    ASSERT_EQ(startEngine(), 1);
    uint32_t at = written.sectorHeaderOffset[0];
    uint8_t *h = svm_getSector(at, SECTOR_ROAD);
    uint32_t words[3] = {os_readU32(h + 36), os_readU32(h + 40), os_readU32(h + 44)};
    ASSERT_GT(roadfile_lockSector(h), 0);
    EXPECT_EQ(svm_getLockedCount(), 1);
    MapHandle map = svm_getSectorMap(h);
    uint32_t data = map[FMT_RC_SECTOR_DATA + os_readU16(h + FMT_RS_INDEX)].address;
    uint32_t delta = data - os_readU32(h);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(os_readU32(h + 36 + 4 * k), words[k] + delta);
    EXPECT_EQ(roadfile_unlockSector(h), 0);
    EXPECT_EQ(svm_getLockedCount(), 1); // held by its data while that stays in memory
    mapcache_evictAll();
    EXPECT_EQ(svm_getLockedCount(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(os_readU32(h + 36 + 4 * k), words[k]);
}

TEST_F(SectorTest, PolySectorsAdjustTheirSecondWordAndFollowTheirData)
{
    // A poly map of two sectors: table chunk 1 with 16-byte headers, levels 2-4 empty, data
    // chunks 5 and 6.
    std::vector<mapgen::Chunk> chunks(7);
    chunks[0].dynamic = false;
    chunks[0].data.assign(64, 0);
    mapgen::set32(chunks[0].data, FMT_GI_X2, 10);
    mapgen::set32(chunks[0].data, FMT_GI_Y2, 10);
    chunks[1].dynamic = false;
    chunks[1].records = 2;
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> h(16, 0);
        mapgen::set32(h, 4, i == 0 ? 18000001u : 18000000u);
        mapgen::set16(h, 10, static_cast<uint32_t>(i));
        chunks[1].data.insert(chunks[1].data.end(), h.begin(), h.end());
    }
    for (int c = 2; c <= 4; ++c) chunks[static_cast<size_t>(c)].dynamic = false;
    chunks[5].data.assign(40, 1);
    chunks[6].data.assign(40, 2);
    MapHandle map = loadPolyMap(chunks, "AREAP1.MAP");
    ASSERT_NE(map, nullptr);

    uint32_t table = map[1].address;
    uint8_t *first = svm_getSector(table, SECTOR_POLY);
    uint8_t *second = svm_getSector(table + 16, SECTOR_POLY);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<int32_t>(os_readU32(first + 4)), 18000001 - 0x10000000);
    EXPECT_EQ(static_cast<int32_t>(os_readU32(second + 4)), 18000000);
    EXPECT_EQ(os_readU32(first + 16), mapcache_offsetOf(map)); // the map handle, written at load
    ASSERT_EQ(mapfile_lockChunk(map, 6), 1);
    EXPECT_EQ(svm_getLockedCount(), 1); // the second sector follows its data
    mapfile_unlockChunk(map, 6);
    mapcache_evictAll();
    EXPECT_EQ(svm_getLockedCount(), 0);
}

// Version-9 records, laid out here byte by byte: a sector is 36 bytes (y at 8, x at 12, the
// side word at 16 with 4 flag bits on top, index at 20, shift at 22, class at 23, count at 24);
// an upper sector 72 bytes (a sector's bytes 8-25, first child at 26, end at 28, the cell count
// at 40 and (repeat, run, skip) triples from 41).
TEST_F(SectorTest, VersionNinePolyRecordsAreConvertedWhenRead)
{
    auto sector = [](std::vector<uint8_t> &out, int32_t y, int32_t x, uint32_t sideWord, uint16_t index, uint8_t shift,
                     uint8_t cls, uint16_t count) {
        std::vector<uint8_t> r(36, 0xEE); // bytes 0-7 and 26-35 are not read
        mapgen::set32(r, 8, static_cast<uint32_t>(y));
        mapgen::set32(r, 12, static_cast<uint32_t>(x));
        mapgen::set32(r, 16, sideWord);
        mapgen::set16(r, 20, index);
        r[22] = shift;
        r[23] = cls;
        mapgen::set16(r, 24, count);
        out.insert(out.end(), r.begin(), r.end());
    };
    std::vector<mapgen::Chunk> chunks(5 + 4);
    chunks[0].dynamic = false;
    chunks[0].data.assign(28, 0);
    mapgen::set32(chunks[0].data, 16, 100000);
    mapgen::set32(chunks[0].data, 20, 100000);
    mapgen::set16(chunks[0].data, 24, 9);
    chunks[1].dynamic = false;
    chunks[1].records = 2;
    sector(chunks[1].data, 5000, 7000, 0xA0000400u, 0, 2, 0x3C, 11);
    sector(chunks[1].data, 5000, 9000, 0x10000800u, 1, 3, 0x05, 12);
    chunks[2].dynamic = false;
    chunks[2].records = 2;
    struct Upper {
        uint8_t cells;
        std::vector<uint8_t> triples;
    } uppers[] = {{9, {1, 9, 0}}, {16, {2, 3, 1}}};
    for (uint16_t u = 0; u < 2; ++u) {
        std::vector<uint8_t> r;
        sector(r, 6000, 8000, 0x00001000u, static_cast<uint16_t>(2 + u), 4, 0x01, 2);
        r.resize(72, 0);
        mapgen::set16(r, 26, 0);
        mapgen::set16(r, 28, 2);
        r[40] = uppers[u].cells;
        std::copy(uppers[u].triples.begin(), uppers[u].triples.end(), r.begin() + 41);
        chunks[2].data.insert(chunks[2].data.end(), r.begin(), r.end());
    }
    for (int c = 3; c <= 4; ++c) chunks[static_cast<size_t>(c)].dynamic = false;
    for (int i = 0; i < 4; ++i) chunks[static_cast<size_t>(5 + i)].data.assign(40, static_cast<uint8_t>(i));
    MapHandle map = loadPolyMap(chunks, "OLDAP1.MAP");
    ASSERT_NE(map, nullptr);

    // Version 20: y 0, x 4, u16 side in 2^shift steps at 8, index 10, shift 12, byte 13 = the
    // side's flag bits below the class bits, count 14; the map handle at 16.
    uint8_t *second = svm_getSector(map[1].address + 36, SECTOR_POLY);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(os_readU32(second), 5000u);
    EXPECT_EQ(os_readU32(second + 4), 9000u);
    EXPECT_EQ(os_readU16(second + 8), 0x800u >> 3);
    EXPECT_EQ(os_readU16(second + 10), 1u);
    EXPECT_EQ(second[12], 3);
    EXPECT_EQ(second[13], 0x51);
    EXPECT_EQ(os_readU16(second + 14), 12u);
    EXPECT_EQ(os_readU32(second + 16), mapcache_offsetOf(map));
    uint8_t *first = svm_getSector(map[1].address, SECTOR_POLY);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(os_readU16(first + 8), 0x400u >> 2);
    EXPECT_EQ(first[13], 0xCA);

    struct Cells {
        uint8_t rows[8];
    } expected[] = {{{0x07, 0x07, 0x07, 0, 0, 0, 0, 0}}, {{0x03, 0x03, 0x03, 0, 0, 0, 0, 0}}};
    for (int u = 0; u < 2; ++u) {
        SCOPED_TRACE("upper " + std::to_string(u));
        uint8_t *upper = svm_getSector(map[2].address + 72 * static_cast<uint32_t>(u), SECTOR_POLY_UPPER);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(os_readU16(upper + 10), 2u + static_cast<uint32_t>(u));
        EXPECT_EQ(os_readU16(upper + 8), 0x1000u >> 4);
        EXPECT_EQ(os_readU16(upper + 16), 0u);
        EXPECT_EQ(os_readU16(upper + 18), 2u);
        EXPECT_EQ(std::vector<uint8_t>(upper + 20, upper + 28),
                  std::vector<uint8_t>(expected[u].rows, expected[u].rows + 8));
        EXPECT_EQ(os_readU32(upper + 28), mapcache_offsetOf(map));
    }
    // The handlers find the records by index with the version-9 sizes.
    ASSERT_EQ(mapfile_lockChunk(map, 5 + 1), 1);
    ASSERT_EQ(mapfile_lockChunk(map, 5 + 3), 1);
    EXPECT_EQ(svm_getLockedCount(), 2);
    mapfile_unlockChunk(map, 6);
    mapfile_unlockChunk(map, 8);
    mapcache_evictAll();
    EXPECT_EQ(svm_getLockedCount(), 0);
}

// The writer's two versions of one polygon map read alike once converted; sectors are stored
// by centre y, then x, and the flag word says the map brings its own land.
TEST_F(SectorTest, PolygonMapsOfBothVersionsReadAlike)
{
    mapgen::PolyMap model;
    const mapgen::Point centres[] = {{9000, 7000}, {5000, 7000}, {7000, 3000}, {3000, 7000}};
    for (size_t i = 0; i < std::size(centres); ++i) {
        mapgen::PolySector s;
        s.centre = centres[i];
        s.side = 4096;
        s.shift = static_cast<uint8_t>(i);
        s.sideFlags = static_cast<uint8_t>(i + 1);
        s.classFlags = static_cast<uint8_t>(0x9 - i);
        s.records = static_cast<uint16_t>(10 + i);
        s.data.assign(20, static_cast<uint8_t>(i));
        model.sectors.push_back(s);
    }
    // Rows 2-4 of columns 1 and 2, and the top right cell: three runs after a gap.
    const uint8_t cells[8] = {0, 0, 0x06, 0x06, 0x06, 0, 0, 0x80};
    std::copy(cells, cells + 8, model.cells);
    mapgen::PolyMap speckled = model;
    speckled.version = 9;
    const uint8_t speckles[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    std::copy(speckles, speckles + 8, speckled.cells);
    EXPECT_THROW(mapgen::writePolyMap(speckled), std::runtime_error); // more runs than version 9 holds
    std::vector<std::vector<uint8_t>> seen[2];
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v == 0 ? "version 9" : "version 20");
        SetUp();
        mapgen::PolyMap m = model;
        m.version = v == 0 ? 9 : 20;
        mapgen::MapImage image = mapgen::writePolyMap(m);
        EXPECT_EQ(os_readU16(image.file.data() + 26), 1u);
        MapHandle map = loadPolyMap(image, "BOTHP1.MAP");
        ASSERT_NE(map, nullptr);
        uint32_t stride = v == 0 ? 36 : 16;
        int32_t lastY = INT32_MIN, lastX = INT32_MIN;
        for (uint32_t i = 0; i < 4; ++i) {
            uint8_t *h = svm_getSector(map[1].address + i * stride, SECTOR_POLY);
            ASSERT_NE(h, nullptr);
            int32_t y = static_cast<int32_t>(os_readU32(h)), x = static_cast<int32_t>(os_readU32(h + 4));
            EXPECT_TRUE(y > lastY || (y == lastY && x > lastX)) << "sector " << i;
            lastY = y, lastX = x;
            EXPECT_EQ(os_readU16(h + 10), i);
            seen[v].emplace_back(h, h + 16);
        }
        uint8_t *upper = svm_getSector(map[2].address, SECTOR_POLY_UPPER);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(upper + 20, upper + 28), std::vector<uint8_t>(cells, cells + 8));
        seen[v].emplace_back(upper, upper + 28);
        TearDown();
    }
    EXPECT_EQ(seen[0], seen[1]);
}

} // namespace

// Road map loading: what is accepted, what is refused and why, the detailed/basemap passes,
// the chunk directory reader and the extra tables.
#include "mapfixture.h"

#include "engine/mapdata/enformat.h"

namespace {

// Builds a town of 3 by 3 streets and returns only the written image, since the tests here need
// none of the writer's offsets. The flags are stored as given whatever the file name says, so a
// caller can make the two disagree. The extra table test reads the two countries back.
mapgen::MapImage smallMap(const std::string &title, int version = 111, uint8_t flags = 0)
{
    mapgen::TownOptions o;
    o.streetsX = o.streetsY = 3;
    o.version = version;
    mapgen::RoadMap m = mapgen::makeTown(o);
    m.title = title;
    m.flags = flags;
    m.countries = {"TESTLAND", "OTHERLAND"};
    return mapgen::writeRoadMap(m).image;
}

class LoadTest : public MapFixture {};

TEST_F(LoadTest, BrokenMapsAreRefusedWithTheirReasonAndGoodOnesStillLoad)
{
    for (const mapgen::BrokenVariant &v : mapgen::brokenVariants()) {
        SCOPED_TRACE(v.name);
        // SetUp and TearDown are called by hand so that each variant runs in a fresh engine.
        // GoogleTest calls them around the whole body as well, so both have to bear being called
        // twice in a row.
        SetUp();
        mapgen::MapImage good = smallMap("GOOD");
        mapgen::MapImage broken = smallMap("BROKEN");
        std::string name = "BRKNR1.MAP";
        // apply is handed the file name along with the image, so both maps can only be added after
        // it.
        v.apply(broken, name);
        addMap(name, broken);
        addMap("GOODR1.MAP", good);
        bool invalidName = std::string(v.why) == "with invalid name";
        // The bad name is logged but does not keep the map out, so that variant loads both maps;
        // with the others only GOODR1.MAP is left.
        ASSERT_EQ(startEngine(), invalidName ? 2 : 1);
        int detailed = 0, base = 0, conflicts = 0, errors = 0;
        roadfile_getLoadCounts(&detailed, &base, &conflicts, &errors);
        // A map with a bad name still loads as a detailed map when it is otherwise sound.
        EXPECT_EQ(errors, invalidName ? 0 : 1);
        EXPECT_TRUE(logged(v.why)) << host_debugOutput();
        // The good map took the broken one's table entry and the lowest addresses.
        if (!invalidName) {
            EXPECT_EQ(englobal_getRoadMapCount(), 1);
            EXPECT_EQ(mapfile_getMapStart(englobal_getRoadMaps()[0]), 0u);
        }
        TearDown();
    }
}

TEST_F(LoadTest, ChunkDirectoryIgnoresTheCountWordsHighByte)
{
    mapgen::MapImage image = smallMap("HIGH");
    uint32_t count = mapgen::get32(image.chk, 0);
    // Sets bit 24 only: a count of 30 would be stored as 0x0100001E and must still be read as 30.
    mapgen::set32(image.chk, 0, count | 0x01000000);
    addMap("HIGHR1.MAP", image);
    ASSERT_EQ(startEngine(), 1);
    EXPECT_EQ(mapfile_readChunkCount("b:\\korvex\\maps\\HIGHR1.MAP"), count);
    // The table size asked for here is 16 bytes per chunk, which is not the 20-byte step between
    // entries in the directory file.
    EXPECT_EQ(mapfile_getChunkTableSize("b:\\korvex\\maps\\HIGHR1.MAP"), 16 * count);
}

TEST_F(LoadTest, SizesDisagreeingWithTheExtentAreRefusedSoMapsNeverOverlap)
{
    mapgen::MapImage first = smallMap("FIRST"), second = smallMap("SECOND");
    // Only the end address in the header grows, by 4096; the chunk sizes stay as written, so their
    // sum no longer matches the extent.
    mapgen::set32(first.file, FMT_GI_MAP_END, mapgen::get32(first.file, FMT_GI_MAP_END) + 4096);
    addMap("FRSTR1.MAP", first);
    addMap("SCNDR1.MAP", second);
    ASSERT_EQ(startEngine(), 1);
    EXPECT_TRUE(logged("chunk sizes("));
    MapHandle map = englobal_getRoadMaps()[0];
    EXPECT_STREQ(mapfile_getName(map), "b:\\korvex\\maps\\SCNDR1.MAP");
    EXPECT_EQ(mapfile_getMapEnd(map) - mapfile_getMapStart(map), second.file.size());
}

TEST_F(LoadTest, DetailedMapsWinOverBasemapsOfTheirArea)
{
    struct Case {
        std::vector<std::string> names;
        bool firstBroken;
        int detailed, base, conflicts;
    } cases[] = {
        {{"ABCDR1.MAP", "ABCDRB.MAP"}, false, 1, 0, 1},
        {{"ABCDR1.MAP", "ABCDRB.MAP"}, true, 0, 1, 0},  // the basemap loads when the detailed map is refused
        {{"abcdr1.map", "WXYZRB.MAP"}, false, 1, 1, 0}, // upper-cased and accepted
        {{"ABCR1.MAP", "ABCDRB.MAP"}, false, 1, 1, 0},  // a 5-character base name loads as detailed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names[0]);
        SetUp();
        for (size_t i = 0; i < c.names.size(); ++i) {
            // The sixth character decides: ABCDRB.MAP has 'B' there and gets the basemap flag,
            // ABCDR1.MAP has '1', and the shorter ABCR1.MAP has the dot.
            bool basemap = c.names[i].size() > 5 && (c.names[i][5] == 'B');
            mapgen::MapImage image = smallMap(c.names[i], 111, basemap ? FMT_RGI_FLAG_BASEMAP : 0);
            // Overwrites the version after writing, so the image is sound but for a version one
            // above 111, the newest these tests load.
            if (i == 0 && c.firstBroken) mapgen::set16(image.file, FMT_RGI_VERSION, 112);
            addMap(c.names[i], image);
        }
        ASSERT_EQ(startEngine(), c.detailed + c.base);
        int detailed = 0, base = 0, conflicts = 0;
        roadfile_getLoadCounts(&detailed, &base, &conflicts, nullptr);
        EXPECT_EQ(detailed, c.detailed);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(conflicts, c.conflicts);
        TearDown();
    }
}

TEST_F(LoadTest, BasemapFlagMismatchesAreLoggedOnceAndLoaded)
{
    addMap("AAAAR1.MAP", smallMap("A", 111, FMT_RGI_FLAG_BASEMAP));
    addMap("BBBBR1.MAP", smallMap("B", 111, FMT_RGI_FLAG_BASEMAP));
    addMap("CCCCRB.MAP", smallMap("C"));
    ASSERT_EQ(startEngine(), 3);
    const std::string &out = host_debugOutput();
    EXPECT_NE(out.find("[b:\\korvex\\maps\\AAAAR1.MAP] detailed map with basemap flag"), std::string::npos);
    EXPECT_EQ(out.find("BBBBR1.MAP] detailed map with basemap flag"), std::string::npos);
    EXPECT_NE(out.find("basemap map without basemap flag"), std::string::npos);
    EXPECT_EQ(roadfile_isBasemap(englobal_getRoadMaps()[0]), 1);
}

TEST_F(LoadTest, AtMostOneHundredFiftyMapsLoad)
{
    mapgen::MapImage image = smallMap("MANY");
    for (int i = 0; i < 152; ++i) {
        char name[16];
        // Three digits keep every name at the same length, M000R1.MAP to M151R1.MAP, two more than
        // may load.
        std::snprintf(name, sizeof name, "M%03dR1.MAP", i);
        addMap(name, image);
    }
    ASSERT_EQ(startEngine(), 150);
    EXPECT_TRUE(logged("can't load more than 150 maps"));
    // Maps lie side by side in the address space in load order.
    MapHandle *maps = englobal_getRoadMaps();
    // The end address is exclusive: each map starts exactly where the one before it ends, with
    // neither gap nor overlap.
    for (int i = 1; i < 150; ++i) EXPECT_EQ(mapfile_getMapStart(maps[i]), mapfile_getMapEnd(maps[i - 1]));
}

TEST_F(LoadTest, ExtraTablesExistFromVersion111Only)
{
    addMap("NEWWR1.MAP", smallMap("NEW", 111));
    addMap("OLDDR1.MAP", smallMap("OLD", 110));
    ASSERT_EQ(startEngine(), 2);
    MapHandle newer = englobal_getRoadMaps()[0], older = englobal_getRoadMaps()[1];
    uint8_t record[76];
    ASSERT_EQ(roadfile_getExtraTableCount(newer, FMT_ROAD_COUNTRY_TABLE), 2);
    ASSERT_EQ(roadfile_readExtraRecord(record, newer, FMT_ROAD_COUNTRY_TABLE, 1), 1);
    EXPECT_EQ(mapgen::fromTextCode(reinterpret_cast<char *>(record + FMT_COUNTRY_NAME), 1), "OTHERLAND");
    EXPECT_EQ(road_getMapEncoding(newer), 1);
    // Two countries give records 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(roadfile_readExtraRecord(record, newer, FMT_ROAD_COUNTRY_TABLE, 2), 0);
    // Fills the buffer with a non-zero pattern, so the zeros found below prove that the failed
    // read cleared the record from its first to its last byte.
    std::memset(record, 0x55, sizeof record);
    EXPECT_EQ(roadfile_getExtraTableChunk(older, 0), 0);
    EXPECT_EQ(roadfile_readExtraRecord(record, older, 0, 0), 0);
    EXPECT_EQ(record[0] | record[75], 0);
    char tag[72];
    road_getMapTag(tag, older);
    EXPECT_STREQ(tag, "OLD");
}

TEST_F(LoadTest, ChunkLocksCountAndHandlersRegisterOnce)
{
    addMap("LOCKR1.MAP", smallMap("LOCK"));
    ASSERT_EQ(startEngine(), 1);
    MapHandle map = englobal_getRoadMaps()[0];
    // Lock and unlock both return the new count. At 0 the block turns floating, and one more
    // unlock of this chunk stays at 0 rather than wrapping round.
    EXPECT_EQ(mapfile_lockChunk(map, FMT_RC_PLACE_INDEX), 1);
    EXPECT_EQ(mapfile_lockChunk(map, FMT_RC_PLACE_INDEX), 2);
    EXPECT_EQ(mapfile_unlockChunk(map, FMT_RC_PLACE_INDEX), 1);
    EXPECT_EQ(mapfile_unlockChunk(map, FMT_RC_PLACE_INDEX), 0);
    EXPECT_EQ(mapcache_blockOf(mapcache_pointerAt(map[FMT_RC_PLACE_INDEX].address))->state, MAPCACHE_FLOATING);
    EXPECT_EQ(mapfile_unlockChunk(map, FMT_RC_PLACE_INDEX), 0);
    // Chunk indexes run from 0 to count - 1, so the count itself is refused with 0.
    EXPECT_EQ(mapfile_lockChunk(map, mapfile_getChunkCount(map)), 0);
    auto handler = [](MapHandle, uint32_t, uint32_t) {};
    int kind = mapfile_registerChunkHandler(handler);
    EXPECT_GT(kind, 8);
    EXPECT_EQ(mapfile_registerChunkHandler(handler), kind);
    // Unlike the place index above, the sector table does not tolerate an unlock without a lock:
    // the engine stops, which arrives here as a HostStop exception.
    EXPECT_THROW(mapfile_unlockChunk(map, FMT_RC_SECTOR_TABLE), HostStop);
}

} // namespace

// POI map loading: names, versions, basemaps and their conflicts, damaged global info, the
// 150-map limit, placement after the road maps and the address-format tables of version 102.
#include "poifixture.h"

#include "engine/mapdata/enformat.h"

namespace {

// Five sample POIs are enough for the loading tests, which look at names, header fields and
// address ranges. The defaults give a map that loads as a detailed one, so a test changes just the
// property it is about.
mapgen::WrittenPoiMap tinyMap(int version = 102, uint8_t flags = 0, int32_t x = 1000000)
{
    mapgen::PoiMap m = samplePoiMap(x, 5000000, 5);
    m.version = version;
    m.flags = flags;
    return mapgen::writePoiMap(m);
}

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa". The tests need the number because some warnings must appear once however
// many maps cause them.
int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PoiLoadTest : public PoiFixture {};

TEST_F(PoiLoadTest, NamesFlagsAndConflictsDecideWhatLoads)
{
    struct File {
        const char *name;
        uint8_t flags;
    };
    struct Case {
        const char *what;
        std::vector<File> files;
        // Whether a map counts as detailed or base follows from its name, not its flag: WXYZIB.MAP
        // without the flag is still a basemap and ABCDI1.MAP with it is still detailed. ABCDIB.MAP
        // shares its first four letters with ABCDI1.MAP, so it is dropped and counted as a
        // conflict, not as an error.
        int detailed, base, conflicts;
        std::vector<std::pair<const char *, int>> said; // log text and how often
    } cases[] = {
        {"a detailed map", {{"ABCDI1.MAP", 0}}, 1, 0, 0, {{"name doesn't follow convention", 0}}},
        {"R names load as detailed maps after one warning",
         {{"ABCDR1.MAP", 0}, {"XY.MAP", 0}},
         2,
         0,
         0,
         {{"name doesn't follow convention", 1}}},
        {"a basemap gives way to the detailed POI map of its area",
         {{"ABCDIB.MAP", FMT_PGI_FLAG_BASEMAP}, {"ABCDI1.MAP", 0}},
         1,
         0,
         1,
         {}},
        {"a basemap of another area loads", {{"WXYZIB.MAP", FMT_PGI_FLAG_BASEMAP}, {"ABCDI1.MAP", 0}}, 1, 1, 0, {}},
        {"flags that disagree with the name are said once",
         {{"WXYZIB.MAP", 0},
          {"QRSTIB.MAP", 0},
          {"ABCDI1.MAP", FMT_PGI_FLAG_BASEMAP},
          {"EFGHI1.MAP", FMT_PGI_FLAG_BASEMAP}},
         2,
         2,
         0,
         {{"basemap map without basemap flag", 1}, {"detailed map with basemap flag", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        int32_t x = 1000000;
        for (const File &f : c.files) addPoiMap(f.name, tinyMap(102, f.flags, x += 100000));
        ASSERT_EQ(startPoiEngine(), c.detailed + c.base);
        // The counts start at -1, a value no case expects, so a count that the call leaves
        // unwritten fails the test.
        int detailed = -1, base = -1, conflicts = -1, errors = -1;
        poifile_getLoadCounts(&detailed, &base, &conflicts, &errors);
        EXPECT_EQ(detailed, c.detailed);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(conflicts, c.conflicts);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(englobal_getPoiMapCount(), c.detailed + c.base);
        for (auto [text, times] : c.said) EXPECT_EQ(countOf(host_debugOutput(), text), times) << text;
        TearDown();
    }
}

TEST_F(PoiLoadTest, DamagedMapsAreRefusedWithTheirReason)
{
    struct Case {
        const char *what;
        const char *said;
        // The damage is done to the written file or to its chunk table, after the writer has made
        // both agree. A captureless lambda converts to this plain function pointer, so the cases
        // need no std::function.
        void (*apply)(mapgen::WrittenPoiMap &);
    } cases[] = {
        {"version 99", "map version = 99 (expected 102)",
         [](mapgen::WrittenPoiMap &w) { mapgen::set16(w.file, FMT_PGI_VERSION, 99); }},
        {"version 103", "map version = 103 (expected 102)",
         [](mapgen::WrittenPoiMap &w) { mapgen::set16(w.file, FMT_PGI_VERSION, 103); }},
        {"global info of 59 bytes", "incorrect mapNumber global info",
         [](mapgen::WrittenPoiMap &w) { mapgen::set32(w.chk, 4 + FMT_CHK_ENTRY_SIZE_FIELD, 59); }},
        {"chunk sizes beside the extent", "chunk sizes(",
         [](mapgen::WrittenPoiMap &w) {
             // Only the extent in the header moves, by 8 bytes. The chunk table keeps its sizes,
             // so their sum no longer matches the extent.
             mapgen::set32(w.file, FMT_GI_MAP_END, mapgen::get32(w.file, FMT_GI_MAP_END) + 8);
         }},
        {"inverted bounds", "invalid map bounds",
         [](mapgen::WrittenPoiMap &w) {
             uint32_t x1 = mapgen::get32(w.file, FMT_GI_X1);
             mapgen::set32(w.file, FMT_GI_X1, mapgen::get32(w.file, FMT_GI_X2));
             mapgen::set32(w.file, FMT_GI_X2, x1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        mapgen::WrittenPoiMap broken = tinyMap();
        c.apply(broken);
        addPoiMap("BRKNI1.MAP", broken);
        addPoiMap("GOODI1.MAP", tinyMap());
        ASSERT_EQ(startPoiEngine(), 1);
        int errors = 0;
        // Null pointers are allowed for the counts a caller does not want. Here the error count
        // alone matters: one map refused, while the good map added after it becomes entry 0.
        poifile_getLoadCounts(nullptr, nullptr, nullptr, &errors);
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(logged(c.said)) << host_debugOutput();
        EXPECT_STREQ(mapfile_getName(poiMap(0)), "b:\\korvex\\pois\\GOODI1.MAP");
        TearDown();
    }
}

TEST_F(PoiLoadTest, PoiMapsFollowTheRoadMapsInTheAddressSpace)
{
    mapgen::TownOptions o;
    o.streetsX = o.streetsY = 3;
    mapgen::RoadMap road = mapgen::makeTown(o);
    // The road map is added before the engine starts, so that its range is taken when the POI maps
    // are placed. The first POI map must begin where the road map ends, the second where the first
    // ends, with no gap between them.
    addMap("TOWNR1.MAP", mapgen::writeRoadMap(road).image);
    addPoiMap("TOWNI1.MAP", tinyMap());
    addPoiMap("TOWNI2.MAP", tinyMap());
    ASSERT_EQ(startPoiEngine(), 2);
    EXPECT_EQ(mapfile_getMapStart(poiMap(0)), mapfile_getMapEnd(englobal_getRoadMaps()[0]));
    EXPECT_EQ(mapfile_getMapStart(poiMap(1)), mapfile_getMapEnd(poiMap(0)));
    EXPECT_EQ(svm_getNextMapAddress(), mapfile_getMapEnd(poiMap(1)));
    EXPECT_EQ(poifile_getMapCount(), 2);
    EXPECT_STREQ(poifile_getMapName(1), "b:\\korvex\\pois\\TOWNI2.MAP");
    EXPECT_EQ(poifile_getMapName(2), nullptr);
}

TEST_F(PoiLoadTest, OnlyVersion102CarriesTheAddressFormatTables)
{
    addPoiMap("OLDEI1.MAP", tinyMap(101));
    addPoiMap("NEWEI1.MAP", tinyMap(102));
    ASSERT_EQ(startPoiEngine(), 2);
    for (int k = 0; k < 4; ++k) {
        // A chunk number of 0 stands for a table that the map does not have. The version 101 map
        // still loads, it just lacks all four tables.
        EXPECT_EQ(poifile_getExtraTableChunk(poiMap(0), k), 0);
        EXPECT_NE(poifile_getExtraTableChunk(poiMap(1), k), 0);
    }
    EXPECT_EQ(poifile_getMapVersion(poiMap(0)), 101);
    EXPECT_EQ(poifile_isBasemap(poiMap(0)), 0);
}

TEST_F(PoiLoadTest, NoMoreThan150MapsLoad)
{
    mapgen::WrittenPoiMap w = tinyMap();
    // One map more than the limit. The names run from M000I1.MAP to M150I1.MAP, 10 characters
    // each, which fits the buffer of 16. The surplus map is logged and left out, and the start
    // still succeeds with 150.
    for (int i = 0; i < 151; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%03dI1.MAP", i);
        addPoiMap(name, w);
    }
    ASSERT_EQ(startPoiEngine(64u << 20), 150);
    EXPECT_TRUE(logged("can't load more than 150 maps"));
    EXPECT_EQ(englobal_getPoiMapCount(), 150);
    // The last map loaded still reads.
    char tag[FMT_PGI_NAME_SIZE];
    // Reading the tag and the types of entry 149 shows that the last slot of the table was filled
    // properly and not merely counted.
    enpoi_getMapTag(tag, poiMap(149));
    EXPECT_STREQ(tag, "Test POI");
    EXPECT_EQ(enpoi_getTypeCount(poiMap(149)), static_cast<int>(mapgen::builtinPoiTypes().types.size()));
}

} // namespace

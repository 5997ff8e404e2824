// The map scan on a fixture card tree: which files each map kind offers, the scan cache and
// what makes it invalid, customer POI files and the bounds of the tables.
#include "apps/filename.h"
#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/gecrc.h"
#include "platform/host/headless/unitfixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture for the scan tests. A test writes map lists, and in some cases a ready-made scan cache,
// onto the fixture media, runs a load, and then looks at the offered file names, the entry counts
// or the log. mapload_wasRescanned tells which way the load went: 1 when the lists were read, 0
// when the cache was used.
class MapScanTest : public UnitFixture {
  protected:
    // The module state is reset before each test, since it lives outside the fixture and entries
    // from an earlier test would otherwise be offered again.
    void SetUp() override
    {
        UnitFixture::SetUp();
        main_reset();
        filename_reset();
        mapload_reset();
    }

    // Collects the names of one kind by counting the index up until os_getFileName returns null,
    // so the result keeps the order in which the files are offered.
    std::vector<std::string> files(const char *kind)
    {
        std::vector<std::string> out;
        for (int i = 0; char *p = os_getFileName(i, kind); ++i) out.push_back(p);
        return out;
    }

    // Searches the whole output gathered so far. A test that loads twice has to call
    // host_clearDebugOutput in between, or a line from the first load would count for the second.
    bool logged(const char *text) const { return host_debugOutput().find(text) != std::string::npos; }

    // A full load as the splash runs it: scan, then the countries and the cache.
    void load()
    {
        initMapLoading();
        mapload_findCountries();
    }

    // Builds the head of scanmaps.dat from 32-bit words, low byte first: the check, one count per
    // map kind, a zero word and the number of countries. With five counts that makes 8 words, or
    // 32 bytes; the entries and then the country records follow.
    std::string header(uint32_t check, std::vector<uint32_t> counts, int32_t countries)
    {
        std::string h;
        auto word = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i));
        };
        word(check);
        for (uint32_t c : counts) word(c);
        word(0);
        word(static_cast<uint32_t>(countries));
        return h;
    }
};

TEST_F(MapScanTest, EnabledFilesOfEachKindInListOrder)
{
    // The list covers the rules one by one. [TWO] is off and offers nothing, [THREE] has no
    // Enabled key and counts as on, and [0000B] is offered although it says Enabled=0. Key names
    // match in any case, and of "C.MAP,d.chk,E.map" only the two map files are taken.
    writeFile('b', "korvex/curmaps.ini",
              "[ONE]\nDescription=First\nEnabled=1\nMaps=A.MAP\n\n"
              "[TWO]\nEnabled=0\nMaps=B.MAP\nPolys=Q.MAP\n\n"
              "[THREE]\nmaps=C.MAP,d.chk,E.map\nPolys=P1.MAP\nPOIS=PX.MAP\nArcs=R1.MAP\nTopo=T1.MAP\n\n"
              "[0000B]\nDescription=Base\nEnabled=0\nMaps=BASE.MAP\n");
    // The vector is static because the callback is a lambda without captures and can reach no
    // local variable. It is cleared since a static outlives one run of the test.
    static std::vector<std::string> seen;
    seen.clear();
    mapload_setFileCallback([](const char *name, const char *description) { seen.push_back(std::string(name) + "|" + description); });
    load();
    EXPECT_EQ(files("road:"), (std::vector<std::string>{"b:\\korvex\\maps\\A.MAP", "b:\\korvex\\maps\\C.MAP", "b:\\korvex\\maps\\E.map",
                                                         "b:\\korvex\\maps\\BASE.MAP"}));
    EXPECT_EQ(files("poly:"), std::vector<std::string>{"b:\\korvex\\polys\\P1.MAP"});
    EXPECT_EQ(files("poi:"), std::vector<std::string>{"b:\\korvex\\pois\\PX.MAP"});
    EXPECT_EQ(files("arc:"), std::vector<std::string>{"b:\\korvex\\arcs\\R1.MAP"});
    EXPECT_EQ(files("topo:"), std::vector<std::string>{"b:\\korvex\\topo\\T1.MAP"});
    EXPECT_EQ(os_getFileName(0, "log:"), nullptr);
    EXPECT_EQ(os_getFileName(0, "replay:"), nullptr);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "A.MAP|First"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "BASE.MAP|Base"), seen.end());
    // The list is absent on a: (no failure, said once); present on b:.
    EXPECT_FALSE(logged("failed to open"));
    // Equal first and last positions mean the line occurs at most once. They are equal too when it
    // is absent, so the check after this one is needed to show that it was logged.
    EXPECT_EQ(host_debugOutput().find("no map list [a:\\korvex\\curmaps.ini]"),
              host_debugOutput().rfind("no map list [a:\\korvex\\curmaps.ini]"));
    EXPECT_TRUE(logged("no map list [a:\\korvex\\curmaps.ini]"));
}

TEST_F(MapScanTest, ARoadMapNamedInBothListsLoadsOnceOtherKindsTwice)
{
    writeFile('a', "korvex/curmaps.ini", "[X]\nMaps=SAME.MAP\nPois=P.MAP\n");
    writeFile('b', "korvex/curmaps.ini", "[Y]\nMaps=same.map,OTHER.MAP\nPois=P.MAP\n");
    load();
    // Road names are compared without regard to case across both lists. The a: list comes first,
    // so its SAME.MAP is kept and same.map on b: is dropped.
    EXPECT_EQ(files("road:"), (std::vector<std::string>{"a:\\korvex\\maps\\SAME.MAP", "b:\\korvex\\maps\\OTHER.MAP"}));
    EXPECT_EQ(files("poi:").size(), 2u);
}

TEST_F(MapScanTest, RunningFromTheCardReadsItsListTwice)
{
    // With the root on b: both list paths lead to the same file. The road map is still offered
    // once, but the POI file appears twice, as duplicates are dropped for roads only.
    std::strcpy(g_strRoot, "b:");
    writeFile('b', "korvex/curmaps.ini", "[X]\nMaps=A.MAP\nPois=P.MAP\n");
    load();
    EXPECT_EQ(files("road:"), std::vector<std::string>{"b:\\korvex\\maps\\A.MAP"});
    EXPECT_EQ(files("poi:").size(), 2u);
}

TEST_F(MapScanTest, TheSecondStartUsesTheCacheUntilAListChanges)
{
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP,B.MAP\n[TWO]\nEnabled=0\nMaps=C.MAP\n");
    load();
    EXPECT_EQ(mapload_wasRescanned(), 1);
    std::vector<std::string> first = files("road:");
    ASSERT_EQ(first.size(), 2u);
    host_clearDebugOutput();
    // The reset stands for a restart: the tables are emptied, and only the cache on disk carries
    // the first scan over.
    mapload_reset();
    load();
    EXPECT_EQ(mapload_wasRescanned(), 0);
    EXPECT_FALSE(logged("Processing config file"));
    EXPECT_EQ(files("road:"), first);
    // The cache also keeps files that are switched off. A, B and C make three entries, while only
    // A and B are offered.
    EXPECT_EQ(mapload_getEntryCount(MAPKIND_ROAD), 3);

    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    host_clearDebugOutput();
    // There is no reset before this load, so the load itself has to drop the old entries;
    // otherwise B.MAP would still be offered.
    load();
    EXPECT_TRUE(logged("CRCs don't match"));
    EXPECT_EQ(mapload_wasRescanned(), 1);
    EXPECT_EQ(files("road:"), std::vector<std::string>{"b:\\korvex\\maps\\A.MAP"});
}

TEST_F(MapScanTest, DamagedCachesAreReadAgainFromTheLists)
{
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    // The check covers the map lists, so it has to be computed after the list is written. With a
    // stale value each case below would be refused for its check and not for its own damage.
    uint16_t check = mapload_computeConfigCheck();
    // The entry is all zeros, with no name and its flag off. If a damaged cache were taken after
    // all, A.MAP would be missing from the result.
    std::string entry(MAPSCAN_ENTRY_SIZE, '\0');
    std::string good = header(check, {1, 0, 0, 0, 0}, 0) + entry;
    struct Case {
        const char *what;
        // Apart from the first case the check word is right, so the sizes and counts must give the
        // damage away. The counts 401 and 31 stand here without the blocks they announce;
        // CacheCountsBeyondTheTablesAreCutToThem shows that large counts are accepted when all
        // their blocks are present.
        std::string bytes;
    } cases[] = {
        {"being written", header(MAPSCAN_WRITING, {1, 0, 0, 0, 0}, 0) + entry},
        {"cut short", good.substr(0, good.size() - 10)},
        {"header cut", good.substr(0, 20)},
        {"too long", good + "x"},
        {"count above the table", header(check, {401, 0, 0, 0, 0}, 0) + entry},
        {"negative countries", header(check, {1, 0, 0, 0, 0}, -1) + entry},
        {"countries above thirty", header(check, {1, 0, 0, 0, 0}, 31) + entry},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile('a', "scanmaps.dat", c.bytes);
        // The reset makes sure that A.MAP comes from this load and not from the case before.
        mapload_reset();
        load();
        EXPECT_EQ(mapload_wasRescanned(), 1);
        EXPECT_EQ(files("road:"), std::vector<std::string>{"b:\\korvex\\maps\\A.MAP"});
        // The rewritten cache is good again.
        mapload_reset();
        host_clearDebugOutput();
        load();
        EXPECT_EQ(mapload_wasRescanned(), 0);
    }
}

TEST_F(MapScanTest, CachedCountriesRoundTripAsRecords)
{
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    uint16_t check = mapload_computeConfigCheck();
    // The fields left alone must be zero, because the whole cache is compared byte for byte at the
    // end.
    GeoResult countries[2] = {};
    std::strcpy(countries[0].name, "ONE");
    countries[0].type = RESULT_COUNTRY;
    countries[0].generation = 7;
    std::strcpy(countries[1].name, "TWO");
    countries[1].type = RESULT_COUNTRY;
    countries[1].hierarchy[6] = 0x1234;
    // The negative values check that the sign survives the way into the record and back.
    countries[1].segment = -1;
    countries[1].rect = Rect{-5, -6, 7, 8};
    countries[1].qualifierLevel = -1;
    std::string records;
    for (const GeoResult &c : countries) {
        uint8_t record[MAPSCAN_COUNTRY_RECORD];
        // The records are made by the engine's own conversion, so the cache text does not depend
        // on how the compiler lays out GeoResult.
        engeo_resultToRecord(record, &c);
        records.append(reinterpret_cast<const char *>(record), sizeof record);
    }
    std::string cache = header(check, {1, 0, 0, 0, 0}, 2) + std::string(MAPSCAN_ENTRY_SIZE, '\0') + records;
    writeFile('a', "scanmaps.dat", cache);
    // Only the first half of a load is run. The country search is left out, so the countries seen
    // below are those read from the cache.
    initMapLoading();
    ASSERT_EQ(mapload_wasRescanned(), 0);
    GeoResult got[30];
    ASSERT_EQ(mapload_getCountries(got, 30), 2);
    EXPECT_STREQ(got[1].name, "TWO");
    EXPECT_EQ(got[1].hierarchy[6], 0x1234);
    EXPECT_EQ(got[1].segment, -1);
    EXPECT_EQ(got[1].rect.bottom, -6);
    EXPECT_EQ(got[1].qualifierLevel, -1);
    EXPECT_EQ(got[0].generation, 7);
    // With room for one the call returns 1, the number copied, and not the 2 that are held.
    EXPECT_EQ(mapload_getCountries(got, 1), 1);
    // Written back, the cache holds the same records.
    os_writeScannedMapFile();
    EXPECT_EQ(readFile('a', "scanmaps.dat"), cache);
}

// A cache that names more files than a table holds (or more countries than the list) keeps
// the first ones, says so, and still finds the blocks after the cut where they are.
TEST_F(MapScanTest, CacheCountsBeyondTheTablesAreCutToThem)
{
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    uint16_t check = mapload_computeConfigCheck();
    // Makes one enabled cache entry: the drive at offset 0, the file name at 128 and the flag at
    // 228. The zeros around them end the texts.
    auto entry = [](const char *name) {
        std::string e(MAPSCAN_ENTRY_SIZE, '\0');
        std::memcpy(&e[0], "b:", 2);
        std::memcpy(&e[128], name, std::strlen(name));
        e[228] = 1;
        return e;
    };
    // The head announces 402 road entries, one polygon entry and 31 countries, and unlike in the
    // damaged cases all of these blocks follow.
    std::string bytes = header(check, {MAPSCAN_TABLE_SIZE + 2, 1, 0, 0, 0}, MAPSCAN_COUNTRIES + 1);
    for (int i = 0; i < MAPSCAN_TABLE_SIZE + 2; ++i) bytes += entry(("R" + std::to_string(i) + ".MAP").c_str());
    // This entry lies behind all 402 road entries. A reader that stopped after the 400 it keeps
    // would take R400.MAP for the polygon file.
    bytes += entry("POLY.MAP");
    // Each record is filled with a letter of its own position, so a shift shows in the name. The
    // last one kept is number 29, and 29 % 26 = 3 gives 'd'.
    for (int i = 0; i <= MAPSCAN_COUNTRIES; ++i) bytes += std::string(MAPSCAN_COUNTRY_RECORD, static_cast<char>('a' + i % 26));
    writeFile('a', "scanmaps.dat", bytes);
    initMapLoading();
    ASSERT_EQ(mapload_wasRescanned(), 0);
    EXPECT_EQ(mapload_getEntryCount(MAPKIND_ROAD), MAPSCAN_TABLE_SIZE);
    // The first entries are kept and the end is cut, so the last road file is R399.MAP.
    EXPECT_EQ(files("road:").back(), "b:\\korvex\\maps\\R" + std::to_string(MAPSCAN_TABLE_SIZE - 1) + ".MAP");
    EXPECT_EQ(files("poly:"), std::vector<std::string>{"b:\\korvex\\polys\\POLY.MAP"});
    EXPECT_TRUE(logged("scan cache holds 402 road: entries, 400 kept"));
    EXPECT_TRUE(logged("scan cache holds 31 country entries, 30 kept"));
    static GeoResult countries[MAPSCAN_COUNTRIES + 1];
    EXPECT_EQ(mapload_getCountries(countries, MAPSCAN_COUNTRIES + 1), MAPSCAN_COUNTRIES);
    EXPECT_EQ(countries[MAPSCAN_COUNTRIES - 1].name[0], 'a' + (MAPSCAN_COUNTRIES - 1) % 26);
}

// The config check is the CRC-32 table walk, kept to 16 bits, over the firmware version, the
// 24-byte card identifier, the card drive's 16-byte identifier and the two map lists.
TEST_F(MapScanTest, ConfigCheckCoversTheCardDriveIdentifier)
{
    const char *card = "0123456789ABCDEFGHIJKLMN";
    host_setCardId(card);
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    // The expected value is worked out here independently of the module. The order of the parts
    // matters, because each byte is mixed with the value left by the bytes before it.
    uint16_t v = 4;
    auto add = [&](const std::string &bytes) {
        // One table step per byte, cut to 16 bits each time and not just at the end, so the upper
        // half of a table value never reaches the next step.
        for (unsigned char b : bytes) v = static_cast<uint16_t>((gecrc_table()[(v ^ b) & 0xFF] ^ (v >> 8)) & 0xFFFF);
    };
    add("3601026");
    add(card);
    // The expected drive identifier is the first 16 of the card's 24 characters. The log line
    // below shows the same bytes in hex, from '0' as 30 to 'F' as 46.
    add(std::string(card, 16));
    // Only the list on b: adds bytes; there is none on a:, and its absence contributes nothing.
    add("[ONE]\nMaps=A.MAP\n");
    EXPECT_EQ(mapload_computeConfigCheck(), v);
    EXPECT_TRUE(logged("SD card ID = 0x30313233343536373839414243444546"));
}

TEST_F(MapScanTest, CachedTextsAreTerminated)
{
    writeFile('b', "korvex/curmaps.ini", "[ONE]\nMaps=A.MAP\n");
    uint16_t check = mapload_computeConfigCheck();
    // No field of this entry holds a terminating zero, so the reader has to set one. The expected
    // lengths of 19 and 79 leave room for it in texts of 20 and 80 bytes.
    std::string entry(MAPSCAN_ENTRY_SIZE, 'A');
    entry[228] = 1;
    writeFile('a', "scanmaps.dat", header(check, {1, 0, 0, 0, 0}, 0) + entry);
    initMapLoading();
    ASSERT_EQ(mapload_wasRescanned(), 0);
    const MapFileEntry *e = mapload_getEntry(MAPKIND_ROAD, 0);
    EXPECT_EQ(std::string(e->name), std::string(19, 'A'));
    EXPECT_EQ(std::string(e->description).size(), 79u);
    char *path = os_getFileName(0, "road:");
    ASSERT_NE(path, nullptr);
    // The drive field is filled without an end as well, so the joined path must also stay within
    // its buffer.
    EXPECT_LT(std::strlen(path), static_cast<size_t>(MAX_PATH));
}

TEST_F(MapScanTest, ListsNamingMoreThanATableHoldsAreBounded)
{
    std::string list;
    for (int s = 0; s < 60; ++s) {
        list += "[S" + std::to_string(s) + "]\nMaps=";
        // 60 sections of 8 files give 480 names, M0.MAP to M479.MAP. They are all different, so
        // none is dropped as a duplicate, and 480 - 400 = 80 are left out.
        for (int i = 0; i < 8; ++i) list += (i ? "," : "") + std::string("M") + std::to_string(s * 8 + i) + ".MAP";
        list += "\n";
    }
    // This name has 33 characters and is refused for its length with a message of its own; it is
    // not among the 80.
    list += "[LONG]\nMaps=AVERYLONGFILENAMEOFMORETHAN19.MAP\n";
    writeFile('b', "korvex/curmaps.ini", list);
    load();
    EXPECT_EQ(mapload_getEntryCount(MAPKIND_ROAD), MAPSCAN_TABLE_SIZE);
    EXPECT_TRUE(logged("80 left out"));
    EXPECT_TRUE(logged("map file name too long"));
    // The last valid index is 399; index 400 has to give null, which is also what ends the loop in
    // files().
    EXPECT_EQ(os_getFileName(MAPSCAN_TABLE_SIZE - 1, "road:") != nullptr, true);
    EXPECT_EQ(os_getFileName(MAPSCAN_TABLE_SIZE, "road:"), nullptr);
}

TEST_F(MapScanTest, CustomerPoiFilesFollowTheMapPoisUnlessSwitchedOff)
{
    writeFile('a', "korvex/curmaps.ini", "[ONE]\nPois=MAPPOI.MAP\n");
    writeFile('a', "korvex/mypoi/OFF.MAP", "x");
    // The switch counts only in a section named after the file. OFF is therefore skipped, ELSE
    // stays on because its Enabled=0 stands under [OTHER], and EMPTY stays on because its value is
    // empty.
    writeFile('a', "korvex/mypoi/OFF.INI", "[OFF]\nEnabled=0\n");
    writeFile('a', "korvex/mypoi/EMPTY.MAP", "x");
    writeFile('a', "korvex/mypoi/EMPTY.INI", "[EMPTY]\nEnabled=\n");
    writeFile('a', "korvex/mypoi/ELSE.MAP", "x");
    writeFile('a', "korvex/mypoi/ELSE.INI", "[OTHER]\nEnabled=0\n");
    load();
    std::vector<std::string> pois = files("poi:");
    ASSERT_EQ(pois.size(), 3u);
    EXPECT_EQ(pois[0], "a:\\korvex\\pois\\MAPPOI.MAP");
    // Only the folder is checked, as the order of the two customer files among themselves is left
    // open. rfind from position 0 returns 0 only when the path starts with this text.
    for (size_t i = 1; i < pois.size(); ++i) EXPECT_EQ(pois[i].rfind("a:\\korvex\\mypoi\\", 0), 0u) << pois[i];
    EXPECT_EQ(mapload_getCustomerPoiCount(), 2);
    EXPECT_TRUE(logged("SKIPPED"));
    // Customer files are not cached: the cache holds the map POI file only.
    mapload_reset();
    load();
    EXPECT_EQ(mapload_wasRescanned(), 0);
    // The table holds the one map POI file, while os_getFileName goes on to the two customer
    // files, so an entry count is not the number of files offered.
    EXPECT_EQ(mapload_getEntryCount(MAPKIND_POI), 1);
    EXPECT_EQ(files("poi:").size(), 3u);
}

TEST_F(MapScanTest, AnUnfinishedListUpdateIsCompleted)
{
    // Only the temporary file exists. The load has to turn it into curmaps.ini before it reads the
    // lists, or A.MAP would not be offered.
    writeFile('a', "korvex/curmaps.tmp", "[ONE]\nMaps=A.MAP\n");
    load();
    EXPECT_GE(os_getFileSize("a:\\korvex\\curmaps.ini"), 0);
    EXPECT_EQ(files("road:"), std::vector<std::string>{"a:\\korvex\\maps\\A.MAP"});
}

} // namespace

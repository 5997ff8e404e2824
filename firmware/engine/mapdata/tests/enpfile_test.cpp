// Polygon, topography and arc map loading: topography first in the shared table, world maps,
// refused maps with their reasons (chunk sizes that disagree with the extent among them), and
// version-9 cell masks that never reach past their 8 bytes.
#include "areafixture.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"

#include <functional>

namespace {

// A polygon map cut down to one sector with one triangle. It serves POLY and TOPO alike, since
// both kinds share one loader and one table. The x puts the maps of a test at different places,
// and the version lets a test ask for the older version 9.
mapgen::MapImage polyImage(int32_t x, int version = 20)
{
    mapgen::PolyMap m;
    m.version = version;
    mapgen::PolySector s;
    s.centre = {x, 5000000};
    s.shapes.push_back({});
    s.shapes.back().shell = {{0, 0}, {10, 0}, {0, 10}};
    m.sectors.push_back(s);
    return mapgen::writePolyMap(m);
}

mapgen::MapImage arcImage(int32_t x)
{
    mapgen::ArcMap m;
    mapgen::ArcSector s;
    s.centre = {x, 5000000};
    s.arcs.push_back({1, false, -1, {{0, 0}, {5, 5}}});
    m.sectors.push_back(s);
    return mapgen::writeArcMap(m);
}

class AreaLoadTest : public AreaFixture {};

TEST_F(AreaLoadTest, TopographyMapsComeFirstAndEveryMapHasItsOwnRange)
{
    addAreaMap(POLY, "P1.MAP", polyImage(1000000));
    addAreaMap(TOPO, "T1.MAP", polyImage(2000000, 9));
    addAreaMap(POLY, "P2.MAP", polyImage(3000000, 9));
    addAreaMap(TOPO, "T2.MAP", polyImage(4000000));
    addAreaMap(POLY, "P3.MAP", polyImage(5000000));
    addAreaMap(ARC, "A1.MAP", arcImage(6000000));
    enlog_setLevelMask(LOG_CH_ENGINE, LOG_DEBUG | LOG_WARN | LOG_ERROR | LOG_FATAL);
    ASSERT_EQ(startAreaEngine(), 5);
    EXPECT_EQ(englobal_getTopoMapCount(), 2);
    EXPECT_EQ(englobal_getPolyMapCount(), 5);
    EXPECT_EQ(polyfile_getMapCount(), 5);
    EXPECT_EQ(arcfile_getMapCount(), 1);
    for (const char *line :
         {"2 topo found", "3 poly found", "2 topo loaded", "3 poly loaded", "1 arcs found", "1 arcs loaded"})
        EXPECT_TRUE(logged(line)) << line;
    // The maps were added as P1, T1, P2, T2, P3. The shared table must hold the two topography
    // maps first and then the three polygon maps, each group in the order it was added, so T1 is
    // entry 0 and P3 is entry 4. An index equal to the count gives a null name.
    const char *order[] = {"T1.MAP", "T2.MAP", "P1.MAP", "P2.MAP", "P3.MAP"};
    for (int i = 0; i < 5; ++i) EXPECT_NE(std::string(polyfile_getMapName(i)).find(order[i]), std::string::npos);
    EXPECT_EQ(polyfile_getMapName(5), nullptr);
    EXPECT_NE(std::string(arcfile_getMapName(0)).find("A1.MAP"), std::string::npos);
    // Arcs load first (the splash window's order), then the rest follow without overlap.
    std::vector<MapHandle> all(englobal_getPolyMaps(), englobal_getPolyMaps() + 5);
    // With the arc map in front, the six handles stand in loading order. Comparing a start with
    // the end before it catches gaps as well as overlaps. The insertion shifts the table by one,
    // so all[1] below is T1, the map written as version 9.
    all.insert(all.begin(), englobal_getArcMaps()[0]);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_EQ(mapfile_getMapStart(all[i]), mapfile_getMapEnd(all[i - 1])) << "map " << i;
    EXPECT_EQ(svm_getNextMapAddress(), mapfile_getMapEnd(all.back()));
    EXPECT_EQ(polyfile_getMapVersion(all[1]), 9);
    EXPECT_EQ(polyfile_getWorldMapCount(), 0);
}

TEST_F(AreaLoadTest, WorldMapsAreWiderThan180Degrees)
{
    struct Case {
        int32_t x1, x2;
        // Whether the map counts as a world map, at 100000 units to the degree. From -9000000 to
        // 9000000 is 18000000 units, exactly 180 degrees, and already counts. From -9000001 to
        // 8999998 is 17999999 units, one short, and does not.
        int world;
    } cases[] = {{-9000000, 9000000, 1}, {-9000001, 8999998, 0}, {0, 36000000, 1}, {100, 200, 0}};
    int i = 0;
    for (const Case &c : cases) {
        mapgen::MapImage image = polyImage(1000000);
        gebytes_writeU32(image.file.data() + FMT_GI_X1, static_cast<uint32_t>(c.x1));
        gebytes_writeU32(image.file.data() + FMT_GI_X2, static_cast<uint32_t>(c.x2));
        // The odd cases go in as topography, so the table order becomes W1, W3, W0, W2. The check
        // below therefore can't use the case index: it reads the left bound back from chunk 0 and
        // finds the case by it, which works because the four x1 values differ.
        addAreaMap(i % 2 ? TOPO : POLY, "W" + std::to_string(i) + ".MAP", image);
        ++i;
    }
    ASSERT_EQ(startAreaEngine(), 4);
    EXPECT_EQ(polyfile_getWorldMapCount(), 2);
    for (int m = 0; m < 4; ++m) {
        MapHandle map = englobal_getPolyMaps()[m];
        int32_t x1 = static_cast<int32_t>(os_readU32(mapfile_chunkData(map, 0) + FMT_GI_X1));
        int expected = 0;
        for (const Case &c : cases) expected |= c.x1 == x1 && c.world;
        EXPECT_EQ(polyfile_isWorldMap(map), expected) << "x1 " << x1;
    }
}

TEST_F(AreaLoadTest, BrokenMapsAreRefusedWithTheirReasons)
{
    // The returned closure captures the offset and the value by copy, so it stays valid in the
    // case table after patch16 has returned. The patches overwrite fields of a finished image,
    // which leaves the rest of the map well formed.
    auto patch16 = [](int at, uint16_t v) {
        return [=](mapgen::MapImage &m) { gebytes_writeU16(m.file.data() + at, v); };
    };
    auto patch32 = [](int at, uint32_t v) {
        return [=](mapgen::MapImage &m) { gebytes_writeU32(m.file.data() + at, v); };
    };
    struct Case {
        const char *what;
        Kind kind;
        std::function<void(mapgen::MapImage &)> apply;
        const char *logged;
    } cases[] = {
        {"poly version 21", POLY, patch16(FMT_AGI_VERSION, 21), "incorrect poly version: 21 ["},
        {"topo version 16", TOPO, patch16(FMT_AGI_VERSION, 16), "incorrect poly version: 16 ["},
        {"arc version 15", ARC, patch16(FMT_AGI_VERSION, 15), "incorrect arc version 15 ["},
        {"poly extent longer than its chunks", POLY,
         [](mapgen::MapImage &m) { gebytes_writeU32(m.file.data() + 4, os_readU32(m.file.data() + 4) + 4); },
         "chunk sizes("},
        {"arc extent shorter than its chunks", ARC,
         [](mapgen::MapImage &m) { gebytes_writeU32(m.file.data() + 4, os_readU32(m.file.data() + 4) - 1); },
         "chunk sizes("},
        {"poly bounds upside down", POLY, patch32(FMT_GI_Y2, 0), "invalid map bounds"},
        {"arc mapStart at mapEnd", ARC,
         [](mapgen::MapImage &m) { gebytes_writeU32(m.file.data(), os_readU32(m.file.data() + 4)); },
         "mapStart >= mapEnd"},
        {"poly global info of 32 bytes", POLY,
         [](mapgen::MapImage &m) {
             // Chunk 0 grows by 4 bytes; the others move along.
             m.file.insert(m.file.begin() + 28, 4, 0);
             // The end of the map has to grow by the same 4 bytes as chunk 0. Otherwise the chunk
             // sizes would disagree with the extent, and the map could be refused for that reason
             // instead of for its global info.
             gebytes_writeU32(m.file.data() + 4, os_readU32(m.file.data() + 4) + 4);
             // The low 24 bits of the table's first word are the chunk count. Entries of 20 bytes
             // follow from byte 4, each beginning with the chunk's address and then its size.
             // Chunk 0 keeps its address, so the shift starts at entry 1.
             uint32_t count = os_readU32(m.chk.data()) & 0xFFFFFF;
             gebytes_writeU32(m.chk.data() + 4 + 4, 32);
             for (uint32_t i = 1; i < count; ++i) {
                 uint8_t *entry = m.chk.data() + 4 + 20 * i;
                 gebytes_writeU32(entry, os_readU32(entry) + 4);
             }
         },
         "incorrect poly global info ["},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp and TearDown once around the whole test. Calling them again
        // here gives each case an engine without the previous case's maps, so both must bear being
        // run twice in a row.
        SetUp();
        mapgen::MapImage broken = c.kind == ARC ? arcImage(1000000) : polyImage(1000000);
        c.apply(broken);
        addAreaMap(c.kind, "BROKEN.MAP", broken);
        addAreaMap(c.kind, "GOOD.MAP", c.kind == ARC ? arcImage(2000000) : polyImage(2000000));
        startAreaEngine();
        EXPECT_EQ(c.kind == ARC ? englobal_getArcMapCount() : englobal_getPolyMapCount(), 1);
        EXPECT_TRUE(logged(c.logged)) << host_debugOutput();
        MapHandle good = c.kind == ARC ? englobal_getArcMaps()[0] : englobal_getPolyMaps()[0];
        EXPECT_NE(std::string(mapfile_getName(good)).find("GOOD"), std::string::npos);
        // The broken map was added first. If its refusal came after an address range had been
        // handed out, the good map would start above 0.
        EXPECT_EQ(mapfile_getMapStart(good), 0u) << "a refused map takes no address range";
        TearDown();
    }
}

// Version-9 upper sector records as read: the cell count at byte 40 and (repeat, run, skip)
// triples from 41. A count above 64 would need a grid wider than the 8-byte mask.
TEST(CellMaskTest, RunLengthCellsStayInsideTheMask)
{
    struct Case {
        uint8_t cells;
        std::vector<uint8_t> triples;
        // The expected mask, one byte per row. Cells fill a square grid column by column: 16 cells
        // make a 4 by 4 grid, and {2, 3, 1} sets three cells and skips one, twice. That sets rows
        // 0 to 2 of columns 0 and 1, so three rows read 0x03. In the {1, 0, 63, 1, 1, 0} case the
        // first 63 cells are skipped and cell 63 is row 7, column 7, hence 0x80.
        uint8_t rows[8];
        bool refused;
    } cases[] = {
        {9, {1, 9, 0}, {0x07, 0x07, 0x07, 0, 0, 0, 0, 0}, false},
        {16, {2, 3, 1}, {0x03, 0x03, 0x03, 0, 0, 0, 0, 0}, false},
        {64, {1, 64, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {64, {1, 0, 63, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0x80}, false},
        {4, {1, 255, 0}, {0x03, 0x03, 0, 0, 0, 0, 0, 0}, false},
        {0, {1, 9, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {65, {1, 65, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {255, {255, 255, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cells));
        std::vector<uint8_t> in(72, 0);
        in[40] = c.cells;
        std::copy(c.triples.begin(), c.triples.end(), in.begin() + 41);
        uint8_t out[40];
        // The fill value makes stray writes visible. The mask lies in bytes 20 to 27, and bytes 32
        // to 39 must still hold 0xAA afterwards, even for a run of 255 on a grid of 4 cells.
        std::memset(out, 0xAA, sizeof out);
        host_clearDebugOutput();
        polyfile_convertV9UpperSector(out, in.data());
        EXPECT_EQ(std::vector<uint8_t>(out + 20, out + 28), std::vector<uint8_t>(c.rows, c.rows + 8));
        for (int i = 32; i < 40; ++i) EXPECT_EQ(out[i], 0xAA) << "byte " << i;
        EXPECT_EQ(host_debugOutput().find("cells (at most 64)") != std::string::npos, c.refused);
    }
}

} // namespace

// The demo card loaded as the unit loads it (map lists, scan, road loader): the countries join
// at their borders, streets carry varied names and numbers that the road-number rules accept,
// house numbers run odd and even without overlapping, and the basemap of the uncovered country loads;
// each country has a POI map of its districts.
#include "apps/mapscan.h"
#include "engine/language/la.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enarc.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enpfile.h"
#include "engine/mapdata/enpoly.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/unitfixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRowY = 4500000 + 3 * 250; // the fourth row of crossings: an ordinary street

class DemoCardTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        mapgen::CardOptions options;
        options.countries = 3;
        options.segmentsPerMap = 16000; // as `mapgen demo` writes it
        std::string error;
        ASSERT_GT(mapgen::writeCard(hostPath('b', "korvex").string(), options, &error), 0) << error;
        initMapLoading();
        host_setMapCacheSize(32u << 20);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        ASSERT_EQ(eninit_initMapEngine(), 1);
        ASSERT_EQ(roadfile_loadMaps(), 4);
    }

    static MapHandle map(int i) { return englobal_getRoadMaps()[i]; }

    static std::string plain(const char *stored, MapHandle m)
    {
        return mapgen::fromTextCode(stored, static_cast<uint8_t>(road_getMapEncoding(m)));
    }

    // The map whose extent holds a global address.
    static int mapOf(uint32_t address)
    {
        for (int i = 0; i < englobal_getRoadMapCount(); ++i)
            if (address >= mapfile_getMapStart(map(i)) && address < mapfile_getMapEnd(map(i))) return i;
        return -1;
    }

    // The node of map i whose glue id is `id`, from the map's glue table.
    static uint32_t glueNode(int i, uint32_t id)
    {
        MapHandle m = map(i);
        if (roadfile_lockGlueTable(m) == 0) return 0;
        const uint8_t *table = mapfile_chunkData(m, FMT_RC_GLUE);
        uint32_t found = 0;
        for (uint32_t k = 0; k < mapfile_chunkRecords(m, FMT_RC_GLUE); ++k)
            if (os_readU32(table + 8 * k) == id) found = mapfile_getMapStart(m) + os_readU32(table + 8 * k + 4);
        roadfile_unlockGlueTable(m);
        return found;
    }

    struct Step {
        uint32_t segment, to;
        WorldPoint at;
    };

    // The segment leaving `node` eastwards along its row (through glue nodes too).
    static bool east(uint32_t node, Step *step)
    {
        RoadNode n;
        WorldPoint here;
        if (!road_getNode(&n, node) || !road_getNodePosition(&here, node)) return false;
        for (uint32_t k = 0; k < (n.flags & 0xF); ++k) {
            RoadSegment s;
            if (!road_getSegmentAtNode(&s, n.segments[k], node) || s.end2 == 0) continue;
            uint32_t other = s.end1 == node ? s.end2 : s.end1;
            WorldPoint p;
            if (!road_getNodePosition(&p, other)) continue;
            if (std::abs(p.y - here.y) < 50 && p.x > here.x + 50) {
                *step = {n.segments[k], other, p};
                return true;
            }
        }
        return false;
    }
};

TEST_F(DemoCardTest, CountriesJoinAtTheirBordersSoAStreetRunsThroughAllThree)
{
    int detailed = 0, base = 0, conflicts = 0, errors = 0;
    roadfile_getLoadCounts(&detailed, &base, &conflicts, &errors);
    EXPECT_EQ(detailed, 3);
    EXPECT_EQ(base, 1); // the country without a detailed map
    EXPECT_EQ(conflicts, 3);
    EXPECT_EQ(errors, 0);
    char tag[32];
    road_getMapTag(tag, map(3));
    EXPECT_STREQ(tag, "WESTERIA BASE");

    // Every crossing of a border column is one node in each of the two maps.
    for (int border = 1; border <= 2; ++border) {
        SCOPED_TRACE("border " + std::to_string(border));
        uint32_t id = 1000000u * static_cast<uint32_t>(border) + 3;
        uint32_t west = glueNode(border - 1, id), eastNode = glueNode(border, id);
        ASSERT_NE(west, 0u);
        ASSERT_NE(eastNode, 0u);
        RoadNode n;
        ASSERT_EQ(road_getNode(&n, west), 1);
        uint32_t joined[16];
        ASSERT_EQ(road_getGlueNodes(joined, 16, &n, 0, 1), 1);
        EXPECT_EQ(joined[0], eastNode);
    }

    // Along one row from the western edge of the first country to the eastern edge of the third.
    uint32_t node = glueNode(0, 1000000u + 3); // the row's crossing on the first border, in the first map
    ASSERT_NE(node, 0u);
    WorldPoint p;
    ASSERT_EQ(road_getNodePosition(&p, node), 1);
    std::set<int> maps{mapOf(node)};
    Step step{};
    int steps = 0;
    while (east(node, &step) && steps < 1000) {
        node = step.to;
        maps.insert(mapOf(node));
        ++steps;
    }
    EXPECT_EQ(maps, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(mapOf(node), 2);
    EXPECT_GT(steps, 150);
}

TEST_F(DemoCardTest, NamesAreVariedAndRoadNumbersMatchTheMapsRules)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("map " + std::to_string(i));
        MapHandle m = map(i);
        std::set<std::string> names;
        char text[ROAD_NAME_SIZE];
        for (int k = 0; k < road_getRoadNameCount(m); ++k) {
            road_getRoadName(text, m, k);
            names.insert(plain(text, m));
        }
        EXPECT_GE(names.size(), 40u);
        for (const char *expected : {"MAIN STREET", "OAK AVENUE", "RING ROAD", "NATIONAL ROAD 1"})
            EXPECT_TRUE(names.count(expected)) << expected;
        const uint8_t *rules = mapfile_chunkData(m, 0) + FMT_RGI_NUMBER_RULES;
        int numbers = 0;
        for (const std::string &name : names) {
            if (name[0] != '#') continue;
            ++numbers;
            bool accepted = false;
            for (int r = 0; r < FMT_RGI_NUMBER_RULE_COUNT && !accepted; ++r) {
                const char *pattern =
                    reinterpret_cast<const char *>(rules + r * FMT_RGI_NUMBER_RULE_SIZE + FMT_RULE_PATTERN);
                size_t length = strnlen(pattern, FMT_RULE_PATTERN_SIZE);
                accepted = length > 0 && name.compare(1, length, pattern, length) == 0;
            }
            EXPECT_TRUE(accepted) << name;
        }
        EXPECT_GE(numbers, 4);
        // One motorway through the countries: several rows of them would look like a striped
        // bar where only motorways are drawn.
        auto motorways = std::count_if(names.begin(), names.end(), [](const std::string &n) { return n.starts_with("#A"); });
        EXPECT_EQ(motorways, 1);
        EXPECT_TRUE(names.count("#A" + std::to_string(1 + 10 * i))) << "motorway of map " << i;
    }
}

TEST_F(DemoCardTest, HouseNumbersRunOddAndEvenAndGrowAlongTheStreet)
{
    uint32_t node = glueNode(1, 1000000u + 3);
    ASSERT_NE(node, 0u);
    WorldPoint p;
    ASSERT_EQ(road_getNodePosition(&p, node), 1);
    ASSERT_LT(std::abs(p.y - kRowY), 50);
    int32_t lastEven = 0, lastOdd = 0;
    int previousMap = mapOf(node), checked = 0;
    Step step{};
    while (east(node, &step) && mapOf(step.to) == previousMap) {
        uint8_t *sector = road_findSector(step.segment);
        HouseNumberRanges r;
        ASSERT_EQ(road_getHouseNumberRanges(&r, sector, step.segment), 1);
        SCOPED_TRACE("numbers " + std::to_string(r.first0) + "-" + std::to_string(r.last0) + " / " +
                     std::to_string(r.first1) + "-" + std::to_string(r.last1));
        EXPECT_EQ(r.first0 % 2, 1);
        EXPECT_EQ(r.last0 % 2, 1);
        EXPECT_EQ(r.first1 % 2, 0);
        EXPECT_EQ(r.last1 % 2, 0);
        EXPECT_LT(r.first0, r.last0);
        EXPECT_GT(r.first0, lastOdd);
        EXPECT_GT(r.first1, lastEven);
        lastOdd = r.last0;
        lastEven = r.last1;
        node = step.to;
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(DemoCardTest, EachCountryHasAPoiMapOfItsDistrictsWithUserPois)
{
    ASSERT_EQ(poifile_loadMaps(), 3);
    for (int i = 0; i < 3; ++i) {
        MapHandle m = englobal_getPoiMaps()[i];
        EXPECT_EQ(poifile_getMapVersion(m), 102);
        bool user = false;
        for (int c = 0; c < enpoi_getCategoryCount(m); ++c) user = user || enpoi_getCategoryCode(m, c) == 18;
        EXPECT_TRUE(user);
    }
    // POIs around a street crossing of the first country, in its districts.
    PoiSearchContext c = {};
    c.centreX = 600000 + 10 * 250;
    c.centreY = kRowY;
    c.areaSide = 2000;
    c.prefixMatch = 1;
    enpigeo_setSearchContext(&c);
    PoiResult r[10];
    int n = enpigeo_searchPoisNearby(r, 10, "");
    ASSERT_GT(n, 5);
    PoiAddress a;
    ASSERT_EQ(enpigeo_getResultAddress(&a, &r[0]), 1);
    EXPECT_EQ(mapgen::fromTextCode(a.place[6], 1), "NORDMARK");
}

} // namespace

namespace {

// Walks every shape of every sector (both tables) of a polygon map: the classes met, the
// codings met, and whether each walk covered its data chunk exactly.
struct ShapeCensus {
    std::set<int> classes, codings;
    int sectors = 0, shapes = 0, badWalks = 0;
    int holesOnEdge = 0; // holed records with a hole along their shell's outline
};

// A hole with two vertices on one edge of its shell runs along the shell's outline there, which
// the fill rounds apart into a line of the shell's colour across the hole (in 3D).
bool holeRunsAlongShell(const PolyShapeCursor &c)
{
    int32_t n = 0, m = 0;
    enpoly_getRingCounts(&c, &n, &m);
    std::vector<std::pair<int64_t, int64_t>> v(static_cast<size_t>(n + m));
    for (int32_t i = 0; i < n + m; ++i) {
        int32_t x = 0, y = 0;
        gebytes_readS12Pair(&x, &y, c.data + 3 * i);
        v[size_t(i)] = {x, y};
    }
    for (int32_t e = 0; e < n; ++e) {
        auto [ax, ay] = v[size_t(e)];
        auto [bx, by] = v[size_t((e + 1) % n)];
        std::set<std::pair<int64_t, int64_t>> on; // a ring's closing repeat counts once
        for (int32_t i = n; i < n + m; ++i) {
            auto [px, py] = v[size_t(i)];
            bool inBox =
                std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
            if (inBox && (bx - ax) * (py - ay) == (by - ay) * (px - ax)) on.insert(v[size_t(i)]);
        }
        if (on.size() >= 2) return true;
    }
    return false;
}

void censusOfPolyMap(MapHandle map, ShapeCensus *census)
{
    int v20 = polyfile_getMapVersion(map) == FMT_POLY_VERSION;
    for (int table = 1; table <= 2; ++table) {
        uint32_t stride = table == 1 ? (v20 ? 16 : 36) : (v20 ? 28 : 72);
        for (uint32_t i = 0; i < mapfile_chunkRecords(map, static_cast<uint32_t>(table)); ++i) {
            uint8_t *header = svm_getSector(map[table].address + stride * i, table == 1 ? SECTOR_POLY : SECTOR_POLY_UPPER);
            ASSERT_NE(header, nullptr);
            ASSERT_NE(table == 1 ? polyfile_lockSector(header) : polyfile_lockUpperSector(header), 0);
            uint32_t chunk = FMT_AC_SECTOR_DATA + os_readU16(header + FMT_PS_INDEX);
            const uint8_t *data = mapfile_chunkData(map, chunk), *end = data + map[chunk].size;
            PolyShapeCursor c;
            int shapes = 0;
            const uint8_t *last = data;
            for (int more = enpoly_startShapes(&c, data, end, v20); more; more = enpoly_decodeShape(&c, end, v20)) {
                census->classes.insert(enpoly_class(&c));
                census->codings.insert(enpoly_coding(&c));
                if (!v20) census->holesOnEdge += holeRunsAlongShell(c);
                last = c.data - ENPOLY_HEADER + enpoly_recordLength(&c);
                ++shapes;
            }
            if (shapes != os_readU16(header + FMT_PS_COUNT) || (shapes > 0 && last != end)) census->badWalks++;
            census->sectors++;
            census->shapes += shapes;
            if (table == 1) polyfile_unlockSector(header);
            else polyfile_unlockUpperSector(header);
        }
    }
}

} // namespace

TEST_F(DemoCardTest, AreaMapsLoadAndEveryRecordWalksToItsChunksEnd)
{
    ASSERT_EQ(arcfile_loadMaps(), 3);
    ASSERT_EQ(polyfile_loadMaps(), 7); // 3 topography, 3 polygon and the world map
    EXPECT_EQ(englobal_getTopoMapCount(), 3);
    EXPECT_EQ(polyfile_getWorldMapCount(), 1);
    ShapeCensus topo, poly, world;
    for (int i = 0; i < 7; ++i) {
        MapHandle m = englobal_getPolyMaps()[i];
        SCOPED_TRACE(mapfile_getName(m));
        EXPECT_EQ(polyfile_isWorldMap(m), i == 6);
        censusOfPolyMap(m, i < 3 ? &topo : i < 6 ? &poly : &world);
    }
    EXPECT_EQ(topo.classes, (std::set<int>{128, 129, 130, 131}));
    EXPECT_EQ(poly.classes, (std::set<int>{1, 2, 4}));
    EXPECT_EQ(poly.codings, (std::set<int>{0, 1, 2, 3}));
    // The world map: sectors of 10 degrees, each piece of their sea a water record with its
    // islands as holes; the sector around Monaco has its sea around the box of finer land, and
    // that box 15 sectors of its own. The upper sector holds the same sea in coarse steps for the
    // zooms past level 0. No hole runs along its record's outline.
    EXPECT_EQ(world.classes, (std::set<int>{2}));
    EXPECT_EQ(world.sectors, 36 * 18 + 15 + 1); // and the upper sector
    EXPECT_GT(world.shapes, 36 * 18);
    EXPECT_EQ(world.holesOnEdge, 0);
    EXPECT_EQ(topo.badWalks + poly.badWalks + world.badWalks, 0);
    EXPECT_GT(poly.shapes, 3 * 16 * 5);

    std::set<int> kinds;
    int arcs = 0, badWalks = 0;
    for (int i = 0; i < 3; ++i) {
        MapHandle m = englobal_getArcMaps()[i];
        for (uint32_t s = 0; s < mapfile_chunkRecords(m, FMT_AC_SECTOR_TABLE); ++s) {
            uint8_t *header = svm_getSector(m[FMT_AC_SECTOR_TABLE].address + FMT_AS_SIZE * s, SECTOR_ARC);
            ASSERT_NE(header, nullptr);
            ASSERT_NE(arcfile_lockSector(header), 0);
            uint32_t chunk = FMT_AC_SECTOR_DATA + os_readU16(header + FMT_AS_INDEX);
            const uint8_t *data = mapfile_chunkData(m, chunk), *end = data + m[chunk].size;
            const uint8_t *after = data;
            for (const uint8_t *r = enarc_firstArc(data, end); r != nullptr; r = enarc_nextArc(r, end)) {
                kinds.insert(r[2]);
                after = r + enarc_getLength(r);
                ++arcs;
            }
            if (after != data && after != end) badWalks++;
            arcfile_unlockSector(header);
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));
    EXPECT_GT(arcs, 3 * 8);
    EXPECT_EQ(badWalks, 0);
}

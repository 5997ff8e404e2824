// The Monaco card's areas and lines as the unit loads them: every shape and arc decodes to the
// importer's model, the harbour is water and the Casino square open land, small shapes give way
// to the zoom before large ones, and the buildings
// equal an independent reading of the extract.
#include "areamodel.h"
#include "engine/general/gebytes.h"
#include "engine/display/dipolymap.h"
#include "engine/mapdata/enarc.h"
#include "engine/mapdata/enpoly.h"
#include "engine/mapdata/tests/areafixture.h"
#include "extractcount.h"
#include "osmimport.h"

#include <algorithm>
#include <set>

namespace {

using mapgen::Point;

osmimport::Import s_import;
std::string s_error;

const osmimport::Import &monaco()
{
    static bool done = false;
    if (!done) {
        done = true;
        osmimport::importOsm(KX_OSM_EXTRACT, s_import, &s_error);
    }
    return s_import;
}

class MonacoAreasTest : public AreaFixture {};

// A version-9 record: the shell, then the holes, each hole closed on its first vertex.
std::vector<Point> recordPoints(const PolyShapeCursor &c)
{
    int32_t shell = 0, donut = 0;
    enpoly_getRingCounts(&c, &shell, &donut);
    std::vector<Point> points;
    for (int32_t i = 0; i < shell + donut; ++i) {
        int32_t x = 0, y = 0;
        gebytes_readS12Pair(&x, &y, c.data + 3 * i);
        points.push_back({x, y});
    }
    return points;
}

std::vector<Point> modelPoints(const mapgen::Shape &s)
{
    std::vector<Point> points = s.shell;
    for (const auto &h : s.holes) {
        points.insert(points.end(), h.begin(), h.end());
        points.push_back(h.front());
    }
    return points;
}

// Locks the sector at `i` of the map's level-0 table as the display does and hands its data
// chunk to `check`.
template <class Check>
void withSectorData(MapHandle map, uint32_t i, uint32_t stride, SectorType type, int (*lock)(uint8_t *),
                    int (*unlock)(uint8_t *), uint32_t indexAt, Check check)
{
    uint8_t *header = svm_getSector(map[1].address + stride * i, type);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(lock(header), 1);
    uint32_t chunk = 5u + os_readU16(header + indexAt);
    const uint8_t *data = mapfile_chunkData(map, chunk);
    ASSERT_NE(data, nullptr);
    check(header, data, data + map[chunk].size);
    EXPECT_EQ(unlock(header), 0);
}

TEST_F(MonacoAreasTest, LoadedShapesAndArcsEqualTheModel)
{
    ASSERT_TRUE(monaco().report.size() > 0 && s_error.empty()) << s_error;
    mapgen::PolyMap polys = s_import.areas; // the writer sorts them as the file holds them
    mapgen::ArcMap lines = s_import.arcs;
    addAreaMap(POLY, "MONAP1.MAP", mapgen::writePolyMap(polys));
    addAreaMap(ARC, "MONAA1.MAP", mapgen::writeArcMap(lines));
    ASSERT_EQ(startAreaEngine(), 1);
    ASSERT_EQ(englobal_getPolyMapCount(), 1);
    ASSERT_EQ(englobal_getArcMapCount(), 1);

    MapHandle map = englobal_getPolyMaps()[0];
    size_t shapes = 0;
    for (uint32_t i = 0; i < polys.sectors.size(); ++i) {
        SCOPED_TRACE("poly sector " + std::to_string(i));
        const mapgen::PolySector &model = polys.sectors[i];
        withSectorData(map, i, 36, SECTOR_POLY, polyfile_lockSector, polyfile_unlockSector, 10,
                       [&](const uint8_t *header, const uint8_t *data, const uint8_t *end) {
            EXPECT_EQ(static_cast<int32_t>(os_readU32(header + 4)), model.centre.x);
            EXPECT_EQ(header[12], model.shift);
            PolyShapeCursor c;
            size_t k = 0;
            for (int more = enpoly_startShapes(&c, data, end, 0); more; more = enpoly_decodeShape(&c, end, 0), ++k) {
                ASSERT_LT(k, model.shapes.size());
                EXPECT_EQ(enpoly_class(&c), model.shapes[k].polyClass);
                EXPECT_EQ(recordPoints(c), modelPoints(model.shapes[k])) << "shape " << k;
            }
            EXPECT_EQ(k, model.shapes.size());
            shapes += k;
        });
    }
    EXPECT_GT(shapes, 1000u) << "Monaco's buildings";

    // The map's land and sea end at its bounds (the extract's box), where the world map takes over:
    // bounds reaching past them would hold the browse map over nothing of the card.
    Point lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
    for (const mapgen::PolySector &sector : polys.sectors)
        for (const mapgen::Shape &shape : sector.shapes)
            for (Point p : modelPoints(shape)) {
                Point w{sector.centre.x + p.x * (1 << sector.shift), sector.centre.y + p.y * (1 << sector.shift)};
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
            }
    Rect bounds{};
    ASSERT_EQ(dipolymap_getBounds(map, &bounds), 1);
    const int32_t step = 1 << 3; // the coarsest sea step, a few metres
    EXPECT_LE(lo.x - bounds.left, step);
    EXPECT_LE(lo.y - bounds.bottom, step);
    EXPECT_LE(bounds.right - hi.x, step);
    EXPECT_LE(bounds.top - hi.y, step);

    map = englobal_getArcMaps()[0];
    size_t arcs = 0;
    for (uint32_t i = 0; i < lines.sectors.size(); ++i) {
        SCOPED_TRACE("arc sector " + std::to_string(i));
        const mapgen::ArcSector &model = lines.sectors[i];
        withSectorData(map, i, 20, SECTOR_ARC, arcfile_lockSector, arcfile_unlockSector, 12,
                       [&](const uint8_t *header, const uint8_t *data, const uint8_t *end) {
            EXPECT_EQ(header[14], model.shift);
            size_t k = 0;
            for (const uint8_t *r = enarc_firstArc(data, end); r != nullptr; r = enarc_nextArc(r, end), ++k) {
                ASSERT_LT(k, model.arcs.size());
                ArcPoint out[ENARC_MAX_POINTS];
                int n = enarc_decodePoints(out, r);
                std::vector<Point> points;
                for (int j = 0; j < n; ++j) points.push_back({out[j].x, out[j].y});
                EXPECT_EQ(r[2], model.arcs[k].kind);
                EXPECT_EQ(points, model.arcs[k].points) << "arc " << k;
            }
            EXPECT_EQ(k, model.arcs.size());
            arcs += k;
        });
    }
    EXPECT_GT(arcs, 100u);
}

TEST(MonacoAreas, TheHarbourIsWaterAndTheCasinoSquareIsOpen)
{
    ASSERT_TRUE(monaco().report.size() > 0 && s_error.empty()) << s_error;
    std::vector<int> harbour = areamodel::classesAt(s_import.areas, {742480, 4373480});
    EXPECT_NE(std::find(harbour.begin(), harbour.end(), 2), harbour.end()) << "the middle of Port Hercule";
    EXPECT_TRUE(areamodel::classesAt(s_import.areas, {742740, 4373960}).empty()) << "the Casino square";
    // The map brings its own land: the square stands on it, the harbour does not.
    EXPECT_EQ(areamodel::classesAt(s_import.areas, {742740, 4373960}, true), std::vector<int>{14});
    harbour = areamodel::classesAt(s_import.areas, {742480, 4373480}, true);
    EXPECT_EQ(std::find(harbour.begin(), harbour.end(), 14), harbour.end());
    EXPECT_TRUE(s_import.areas.ownLand);
    std::set<int> kinds;
    for (const auto &a : areamodel::arcs(s_import.arcs)) kinds.insert(a.kind);
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4})) << "coastline, waterways, railways, footways and borders";
}

// Zooming out drops small shapes first: the sea stays at 30 km, anything 30 m across is still
// drawn at 1 km, and nothing under 15 m across at 5 km.
TEST(MonacoAreas, LargeAreasStayDrawnZoomedOutAndSmallOnesGiveWay)
{
    ASSERT_TRUE(monaco().report.size() > 0 && s_error.empty()) << s_error;
    const uint32_t at30km = dipolymap_getLevelThreshold(30000, 0), at1km = dipolymap_getLevelThreshold(1000, 0),
                   at5km = dipolymap_getLevelThreshold(5000, 0);
    double seaSide = 0;
    uint32_t seaDetail = 0;
    int large = 0, small = 0;
    for (const areamodel::WorldShape &s : areamodel::shapes(s_import.areas)) {
        auto [minX, maxX] = std::minmax_element(s.rings[0].begin(), s.rings[0].end(), [](Point a, Point b) { return a.x < b.x; });
        auto [minY, maxY] = std::minmax_element(s.rings[0].begin(), s.rings[0].end(), [](Point a, Point b) { return a.y < b.y; });
        double metres = std::max(maxX->x - minX->x, maxY->y - minY->y) * 1.1132; // 1/100000 degree of latitude
        if (s.polyClass == 2 && metres > seaSide) seaSide = metres, seaDetail = s.detail;
        if (metres >= 30) {
            ++large;
            EXPECT_GT(s.detail, at1km) << metres << " m";
        }
        if (metres < 15) {
            ++small;
            EXPECT_LE(s.detail, at5km) << metres << " m";
        }
    }
    EXPECT_GT(seaSide, 3000) << "the sea";
    EXPECT_GT(seaDetail, at30km);
    EXPECT_GT(large, 1000);
    EXPECT_GT(small, 10);
}

TEST(MonacoAreas, BuildingsEqualAnIndependentCount)
{
    ASSERT_TRUE(monaco().report.size() > 0 && s_error.empty()) << s_error;
    extractcount::BuildingCount count = extractcount::countBuildings(KX_OSM_EXTRACT);
    size_t imported = 0, reported = 0;
    for (const auto &[id, cls] : s_import.areaObjects)
        if (cls == 3) imported += count.ids.count(id);
    std::set<std::pair<char, int64_t>> left;
    for (const osmimport::ReportLine &r : s_import.report)
        if (r.stage == "area" && count.ids.count({r.kind, r.id}) && !s_import.areaObjects.count({r.kind, r.id}))
            left.insert({r.kind, r.id});
    reported = left.size();
    EXPECT_GT(count.ids.size(), 1000u);
    EXPECT_EQ(imported + reported, count.ids.size()) << imported << " imported, " << reported << " reported";
}

} // namespace

// Tests of the area and line-feature layers on small written maps: fills probed where they
// project (a hole left open, the class colours, height bands, the cell mask, the land of a map
// without its own), the level threshold, the dimmed background, arcs in their kind's colour by
// scale, damaged records refused with a log line, and balanced sector locks.
#include "engine/display/di3dengi.h"
#include "engine/display/diarc.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/diinit.h"
#include "engine/display/dilod.h"
#include "engine/display/dipoly.h"
#include "engine/display/dipolymap.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "engine/display/diworld.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/tests/areafixture.h"
#include "mapbitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using mapgen::Point;
using mapgen::Shape;

constexpr int32_t kX = 1000000, kY = 5000000;

Shape shape(uint8_t cls, std::vector<Point> shell, uint32_t detail = 255)
{
    Shape s;
    s.polyClass = cls;
    s.shell = std::move(shell);
    s.detail = detail;
    return s;
}

std::vector<Point> square(int32_t x, int32_t y, int32_t half)
{
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

mapgen::PolySector sectorAt(int32_t dx, int32_t dy, std::vector<Shape> shapes)
{
    mapgen::PolySector s;
    s.centre = {kX + dx, kY + dy};
    s.shapes = std::move(shapes);
    return s;
}

// A map as wide as the world, so the frame takes the land colour as its background.
mapgen::PolyMap worldMap()
{
    mapgen::PolyMap m;
    mapgen::PolySector s;
    s.centre = {0, 0};
    s.side = 36000000;
    s.shift = 12;
    s.data.assign(4, 0);
    m.sectors.push_back(s);
    return m;
}

class AreaLayer : public AreaFixture {
  protected:
    void SetUp() override
    {
        AreaFixture::SetUp();
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
    }

    void start()
    {
        ASSERT_GE(startAreaEngine(), 0);
        ASSERT_EQ(diinit_init(), 1);
        display_setCentre(kX, kY);
        display_setScale(1000);
    }

    std::unique_ptr<MapBitmap> frame(int depth)
    {
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        dicolour_init();
        display_redraw(bm->get());
        return bm;
    }

    static int at(const MapBitmap &bm, int32_t dx, int32_t dy)
    {
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, kX + dx, kY + dy);
        return bm.at(sx, sy);
    }

    static int rgb(int r, int g, int b) { return graph_rgbToPixel(uint8_t(r), uint8_t(g), uint8_t(b)); }
};

// A water ring with a hole (holed records) beside a simple water square, over a world map.
TEST_F(AreaLayer, FillsInsideTheBackgroundOutsideAndTheHoleOpen)
{
    for (int version : {9, 20}) {
        SCOPED_TRACE(version);
        SetUp();
        Shape ring = shape(2, square(-300, 0, 250));
        if (version == 9) ring.holes = {square(-300, 0, 100)};
        mapgen::PolyMap m;
        m.version = version;
        m.sectors = {sectorAt(0, 0, {ring, shape(0, square(300, 0, 150))})};
        mapgen::PolyMap w = worldMap();
        addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
        addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
        start();
        for (int depth : {8, 16}) {
            SCOPED_TRACE(depth);
            auto bm = frame(depth);
            int water = dicolour_getPolyClassColour(2)->colour, plain = dicolour_getPolyClassColour(0)->colour;
            int background = diworld_getBackground();
            ASSERT_NE(water, background);
            EXPECT_EQ(at(*bm, -300 + 180, 0), water);
            EXPECT_EQ(at(*bm, -300, 200), water);
            EXPECT_EQ(at(*bm, -300, 0), version == 9 ? background : water) << "the hole";
            EXPECT_EQ(at(*bm, 300, 0), plain);
            EXPECT_EQ(at(*bm, 0, 250), background);
            EXPECT_EQ(at(*bm, -620, -250), background);
        }
        TearDown();
    }
}

TEST_F(AreaLayer, PatternsAndTheirSwitch)
{
    mapgen::PolyMap m;
    m.sectors = {sectorAt(0, 0, {shape(1, square(0, 0, 300))})};
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    auto bm = frame(16);
    int park = dicolour_getPolyClassColour(1)->colour;
    int background = diworld_getBackground();
    // The park pattern leaves no pixel of the background inside the park.
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, kX, kY);
    for (int d = -8; d < 8; d++) EXPECT_NE(bm->at(sx + d, sy), background) << d;
    dicolour_setFillPatterns(0);
    bm = std::make_unique<MapBitmap>(320, 240, 16);
    display_redraw(bm->get());
    for (int d = -8; d < 8; d++) EXPECT_EQ(bm->at(sx + d, sy), park) << d;
}

TEST_F(AreaLayer, LevelThresholdGrowsWithTheScaleAndStopsAtItsCap)
{
    struct Case {
        uint32_t scale;
        int detail;
        uint32_t threshold;
    } cases[] = {
        {1000, 0, 60},        // 1000 * 1 >> 6 = 15; 15 * 32 >> 3
        {50, 0, 0},           // too close for anything to be dropped
        {1000, 100, 60 * 0},  // the highest detail keeps even the smallest (256e^-1.95 >> 3 = 4)
        {100000, 0, 999999},  // 100000 * 195 >> 6 = 304687, * 4 is past the cap
        {2000000, 0, 999999}, // 32-bit products would wrap here and draw everything
        {16777216, -100, 999999},
    };
    for (const Case &c : cases) {
        uint32_t t = dipolymap_getLevelThreshold(c.scale, c.detail);
        if (c.detail == 100) {
            EXPECT_LT(t, 60u) << "a higher detail level lowers the threshold";
            continue;
        }
        EXPECT_EQ(t, c.threshold) << c.scale << " " << c.detail;
    }
    // The threshold never falls as the scale grows.
    uint32_t last = 0;
    for (uint32_t s = 50; s < 16777216; s += s / 7 + 1) {
        uint32_t t = dipolymap_getLevelThreshold(s, 0);
        EXPECT_GE(t, last) << s;
        last = t;
    }
}

// At scale 1000 the threshold is 60: a level-60 polygon is dropped, a level-61 one drawn; height
// bands skip the test but follow the contour switch, which also dims the background.
TEST_F(AreaLayer, LevelsAndTheContourSwitch)
{
    mapgen::PolyMap m, topo;
    m.sectors = {sectorAt(0, 0, {shape(2, square(-400, 0, 100), 60), shape(2, square(0, 0, 100), 61)})};
    topo.sectors = {sectorAt(0, 0, {shape(129, square(400, 0, 100), 0)})};
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    addAreaMap(TOPO, "K000T1.MAP", mapgen::writePolyMap(topo));
    start();
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        dipoly_setClassVisible(DIPOLY_HEIGHT_CLASS, 1);
        auto bm = frame(depth);
        int water = dicolour_getPolyClassColour(2)->colour, land = dicolour_getAltitudeColour(0);
        EXPECT_EQ(at(*bm, -400, 0), land);
        EXPECT_EQ(at(*bm, 0, 0), water);
        EXPECT_EQ(at(*bm, 400, 0), dicolour_getAltitudeColour(dipoly_bandHeight(129)));
        EXPECT_NE(dicolour_getAltitudeColour(dipoly_bandHeight(129)), land);

        dipoly_setClassVisible(DIPOLY_HEIGHT_CLASS, 0);
        bm = frame(depth);
        uint8_t r, g, b;
        graph_pixelToRgb(&r, &g, &b, land);
        int dimmed = rgb(r * 220 / 256, g * 220 / 256, b * 220 / 256);
        ASSERT_NE(dimmed, land);
        EXPECT_EQ(at(*bm, 400, 0), dimmed) << "no height band while contours are off";
        EXPECT_EQ(at(*bm, -400, 0), dimmed);
        EXPECT_EQ(at(*bm, 0, 0), water);
    }
}

// The level threshold holds in 3D too: at scale 1000 a level-60 shape stays off the ground, a
// level-61 one lies on it.
TEST_F(AreaLayer, In3DTheLevelThresholdDropsSmallShapes)
{
    mapgen::PolyMap m;
    m.ownLand = false;
    m.sectors = {sectorAt(0, 0, {shape(2, square(700, 500, 100), 60), shape(2, square(-500, 500, 100), 61)})};
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    start();
    ASSERT_EQ(dipolymap_getLevelThreshold(display_getScale(), 0), 60u);
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(800);
    auto bm = std::make_unique<MapBitmap>(320, 240, 16);
    display_redraw(bm->get());
    const Camera3D &c = *di3Dengi_getCamera();
    ScreenPoint small = di3Dengi_projectGroundPoint(kX + 700 - c.cameraX, kY + 500 - c.cameraY);
    ScreenPoint large = di3Dengi_projectGroundPoint(kX - 500 - c.cameraX, kY + 500 - c.cameraY);
    const int water = dicolour_getPolyClassColour(2)->colour;
    EXPECT_EQ(bm->at(large.x, large.y), water);
    EXPECT_NE(bm->at(small.x, small.y), water);
    di3Dengi_set3DMode(0);
}

// A map without land polygons of its own is filled with the colour of height 0 over its
// rectangle (seen against the dimmed background); the cell mask of its upper sector in water.
TEST_F(AreaLayer, LandOfAMapWithoutItsOwnAndTheCellMask)
{
    mapgen::PolyMap m;
    m.ownLand = false;
    m.sectors = {sectorAt(0, 0, {shape(4, square(0, 0, 50))}), sectorAt(4096, 0, {shape(4, square(0, 0, 50))})};
    m.cells[2] = 0x01; // the left cell of the third row from the bottom
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    dipoly_setClassVisible(DIPOLY_HEIGHT_CLASS, 0);
    display_setCentre(kX + 2048, kY);
    display_setScale(12000);
    auto bm = frame(16);
    int land = dicolour_getAltitudeColour(0), water = dicolour_getPolyClassColour(2)->colour;
    // The upper sector is the 8192 square around (2048, 0) over both sectors, cells 1024 wide.
    EXPECT_EQ(at(*bm, 2048, 1500), land);
    EXPECT_EQ(at(*bm, -2048 + 500, -2048 + 500), water);
    EXPECT_EQ(at(*bm, -2048 + 1500, -2048 + 500), land);
    EXPECT_EQ(at(*bm, -4000, 0), diworld_getBackground()) << "outside the map";
    dipoly_setClassVisible(2, 0);
    bm = frame(16);
    EXPECT_EQ(at(*bm, -2048 + 500, -2048 + 500), land) << "the mask follows its class's switch";
}

// More buildings in view than the 3D polygon store holds: the sectors nearest the camera are
// walked first, so what the full store drops lies far away, whichever way the camera looks
// (the map orders its sectors from south to north).
TEST_F(AreaLayer, AFull3DStoreDropsTheFarBuildingsNotTheNearOnes)
{
    mapgen::PolyMap m;
    m.version = 9;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 8; col++) {
            std::vector<Shape> blocks;
            for (int by = -112; by <= 112; by += 32)
                for (int bx = -112; bx <= 112; bx += 32) blocks.push_back(shape(3, square(bx, by, 5)));
            mapgen::PolySector s = sectorAt(col * 256 - 896, row * 256 - 896, blocks);
            s.side = 256;
            m.sectors.push_back(s);
        }
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    start();
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(250);
    dibuilding_setRenderMode(DIBUILDING_TEXTURED);
    struct Look {
        uint8_t heading;
        int32_t bx, by; // the block just ahead of the view centre
    };
    for (Look look : {Look{0, 16, 16}, Look{128, -16, -16}, Look{64, 16, -16}, Look{192, -16, 16}}) {
        SCOPED_TRACE(look.heading);
        display_setRotation(look.heading);
        auto bm = frame(16);
        EXPECT_GT(di3Dengi_getStats()->dropped, 0) << "the store must overflow for this check to mean anything";
        const Camera3D &c = *di3Dengi_getCamera();
        ScreenPoint top =
            di3Dengi_projectPoint3D(kX + look.bx - c.cameraX, kY + look.by - c.cameraY, DIBUILDING_HEIGHT - c.cameraZ);
        EXPECT_EQ(bm->at(top.x, top.y), rgb(110, 20, 8)) << "the roof of the block by the view centre";
    }
    di3Dengi_set3DMode(0);
}

// In 3D a set cell lies on the ground in class 2's colour where it projects, also with class 2
// switched off (the switch is the plan view's).
TEST_F(AreaLayer, In3DTheCellMaskLiesOnTheGround)
{
    mapgen::PolyMap m;
    m.ownLand = false;
    m.sectors = {sectorAt(0, 0, {shape(4, square(0, 0, 50))}), sectorAt(4096, 0, {shape(4, square(0, 0, 50))})};
    m.cells[4] = 0x0C; // columns 2 and 3 of the fifth row: the cells around (0, 0) to the east
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    start();
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(800);
    const int water = dicolour_getPolyClassColour(2)->colour;
    for (int shown : {1, 0}) {
        SCOPED_TRACE(shown);
        dipoly_setClassVisible(2, shown);
        auto bm = std::make_unique<MapBitmap>(320, 240, 16);
        display_redraw(bm->get());
        const Camera3D &c = *di3Dengi_getCamera();
        // The upper square is the 8192 square around (2048, 0): cells 1024 wide, the fifth row
        // from y = 0 to 1024, columns 2-3 from x = 0 to 2048.
        ScreenPoint in = di3Dengi_projectGroundPoint(kX + 700 - c.cameraX, kY + 500 - c.cameraY);
        ScreenPoint out = di3Dengi_projectGroundPoint(kX - 500 - c.cameraX, kY + 500 - c.cameraY);
        EXPECT_EQ(bm->at(in.x, in.y), water);
        EXPECT_NE(bm->at(out.x, out.y), water);
    }
    dipoly_setClassVisible(2, 1);
    di3Dengi_set3DMode(0);
}

// The 3D ground fill refuses what it cannot draw, each with its ERROR line: a simple polygon of
// two vertices, a hole ring of two, and holes beyond the 127 the polygon keeps.
TEST_F(AreaLayer, In3DBrokenShapesAreLogged)
{
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(800);
    auto bm = std::make_unique<MapBitmap>(320, 240, 16);
    display_redraw(bm->get());
    const Viewport *frame = display_getViewport();
    struct Case {
        const char *message;
        int holes, holeVertices; // hole rings and the vertices of each, before its closing repeat
        bool holed;
        int shell;
    } cases[] = {
        {"invalid vertex number [2]", 0, 0, false, 2},
        {"too few vertices in donut [2]", 1, 2, true, 4},
        {"more than 128 holes in poly", 130, 3, true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<AreaPoint> points = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
        points.resize(size_t(c.shell));
        for (int h = 0; h < c.holes; h++) {
            const int32_t x = -90 + (h % 12) * 15, y = -90 + (h / 12) * 15;
            const AreaPoint ring[3] = {{x, y}, {x + 5, y}, {x, y + 5}};
            for (int k = 0; k < c.holeVertices; k++) points.push_back(ring[k]);
            points.push_back(ring[0]);
        }
        AreaShape shape{};
        shape.points = points.data();
        shape.shellCount = c.shell;
        shape.holeCount = int(points.size()) - c.shell;
        shape.polyClass = 2;
        shape.centreX = kX;
        shape.centreY = kY;
        shape.holed = c.holed;
        EXPECT_FALSE(logged(c.message));
        dipoly_fill(&shape, frame);
        EXPECT_TRUE(logged(c.message));
    }
    di3Dengi_set3DMode(0);
}

// A record whose vertices run past its sector's data ends the walk with an ERROR line; what
// came before it is drawn, and every lock taken is released.
TEST_F(AreaLayer, ADamagedRecordStopsItsSectorWithAnError)
{
    Shape good = shape(2, square(-300, 0, 100));
    std::vector<uint8_t> data = mapgen::writeShape(good, 20);
    Shape bad = shape(2, square(300, 0, 100));
    std::vector<uint8_t> broken = mapgen::writeShape(bad, 20);
    broken[1] = 200; // 200 vertices claimed, 4 stored
    data.insert(data.end(), broken.begin(), broken.end());
    mapgen::PolyMap m;
    mapgen::PolySector s = sectorAt(0, 0, {});
    s.data = data;
    s.records = 2;
    m.sectors = {s};
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    int before = svm_getLockedCount();
    auto bm = frame(16);
    mapcache_evictAll(); // a sector stays pinned while its data is cached
    EXPECT_TRUE(logged("polygon sector 0: record crosses its data"));
    EXPECT_EQ(at(*bm, -300, 0), dicolour_getPolyClassColour(2)->colour);
    EXPECT_EQ(at(*bm, 300, 0), diworld_getBackground());
    EXPECT_EQ(svm_getLockedCount(), before);
}

TEST_F(AreaLayer, SectorLocksBalanceAcrossScales)
{
    mapgen::PolyMap m, topo;
    m.version = 9;
    for (int i = 0; i < 4; i++)
        m.sectors.push_back(
            sectorAt(4096 * (i % 2), 4096 * (i / 2), {shape(2, square(0, 0, 300)), shape(4, square(500, 500, 200))}));
    m.cells[3] = 0xFF;
    topo.sectors = {sectorAt(0, 0, {shape(128, square(0, 0, 900))})};
    mapgen::PolyMap w = worldMap();
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    addAreaMap(TOPO, "K000T1.MAP", mapgen::writePolyMap(topo));
    start();
    int before = svm_getLockedCount();
    for (uint32_t scale : {50u, 1000u, 20000u, 200000u, 3000000u, 1000u}) {
        display_setScale(scale);
        frame(8);
        mapcache_evictAll(); // a sector stays pinned while its data is cached
        EXPECT_EQ(svm_getLockedCount(), before) << scale;
    }
}

// Sectors sorted by centre y, then x: the range the view reaches holds every sector whose
// square overlaps it, also those centred just below or left of it.
TEST_F(AreaLayer, TheVisibleSectorRangeHoldsEveryOverlappingSector)
{
    mapgen::PolyMap m;
    for (int i = 0; i < 25; i++)
        m.sectors.push_back(sectorAt(4096 * (i % 5), 4096 * (i / 5), {shape(2, square(0, 0, 10))}));
    addAreaMap(POLY, "K000P1.MAP", mapgen::writePolyMap(m));
    start();
    MapHandle map = englobal_getPolyMaps()[0];
    struct Case {
        Rect view;
        int first, end;
    } cases[] = {
        {{kX - 100, kY - 100, kX + 100, kY + 100}, 0, 1},
        {{kX + 4096 + 2100, kY + 4096 + 2100, kX + 4096 + 2200, kY + 4096 + 2200}, 12, 13}, // just past 6's corner
        {{kX - 50000, kY - 50000, kX + 50000, kY + 50000}, 0, 25},
        {{kX, kY + 4096 * 4 + 1000, kX + 10, kY + 4096 * 4 + 1010}, 20, 25},
    };
    for (const Case &c : cases) {
        int first = -1, end = -1;
        ASSERT_TRUE(dipolymap_findVisibleSectors(map, 0, &c.view, &first, &end));
        EXPECT_LE(first, c.first);
        EXPECT_GE(end, c.end);
    }
    Rect away{kX + 90000, kY + 90000, kX + 91000, kY + 91000};
    int first, end;
    EXPECT_FALSE(dipolymap_findVisibleSectors(map, 0, &away, &first, &end));
}

class ArcLayer : public AreaLayer {};

// Kind 3 along y = 300, the close-zoom kind 2 along y = -300, a 256-point arc (count byte 0)
// along y = -150 whose far end is probed, and a single point that draws nothing.
TEST_F(ArcLayer, ArcsInTheirKindsColourByScale)
{
    mapgen::ArcMap model;
    mapgen::ArcSector s;
    s.centre = {kX, kY};
    mapgen::Arc main, close, dot, longArc;
    main.kind = 3;
    main.points = {{-1500, 300}, {0, 300}, {1500, 300}};
    close.kind = 2;
    close.points = {{-1500, -300}, {1500, -300}};
    dot.kind = 5;
    dot.points = {{0, 0}};
    longArc.kind = 1;
    longArc.packed = true;
    for (int i = 0; i < 256; i++) longArc.points.push_back({-637 + 5 * i, -150});
    s.arcs = {longArc, close, dot, main};
    model.sectors = {s};
    mapgen::PolyMap w = worldMap();
    addAreaMap(ARC, "K000A1.MAP", mapgen::writeArcMap(model));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    auto colourAt = [&](const MapBitmap &bm, int32_t dx, int32_t dy, int colour) {
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, kX + dx, kY + dy);
        for (int d = -1; d <= 1; d++)
            if (bm.at(sx, sy + d) == colour) return true;
        return false;
    };
    struct Case {
        uint32_t scale;
        bool main, close;
    } cases[] = {
        {1000, true, true}, {10000, true, true}, {10001, true, false}, {100000, true, false}, {100001, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        display_setScale(c.scale);
        auto bm = frame(16);
        int32_t probe = 700;
        EXPECT_EQ(colourAt(*bm, probe, 300, dicolour_getSchemeColour(DIARC_COLOUR_BASE + 3)), c.main);
        EXPECT_EQ(colourAt(*bm, probe, -300, dicolour_getSchemeColour(DIARC_COLOUR_BASE + 2)), c.close);
    }
    display_setScale(1000);
    auto bm = frame(16);
    EXPECT_TRUE(colourAt(*bm, 630, -150, dicolour_getSchemeColour(DIARC_COLOUR_BASE + 1))) << "the 256th point";
    EXPECT_NE(at(*bm, 0, 0), dicolour_getSchemeColour(DIARC_COLOUR_BASE + 5)) << "one point is no line";
}

// In 3D arcs lie on the ground: a crossing arc in its kind's colour where its points project, and
// one that starts behind the camera drawn over its part in view (cut to the ground first).
TEST_F(ArcLayer, In3DArcsAreCutToTheGroundAndDrawnWhereTheyProject)
{
    mapgen::ArcMap model;
    mapgen::ArcSector s;
    s.centre = {kX, kY};
    mapgen::Arc across, along;
    across.kind = 3;
    across.points = {{-1500, 120}, {1500, 120}};
    along.kind = 4;
    along.points = {{40, -1800}, {40, 900}};
    s.arcs = {across, along};
    model.sectors = {s};
    mapgen::PolyMap w = worldMap();
    addAreaMap(ARC, "K000A1.MAP", mapgen::writeArcMap(model));
    addAreaMap(POLY, "WORLDP.MAP", mapgen::writePolyMap(w));
    start();
    for (int kind : {3, 4}) dicolour_setSchemeColour(DIARC_COLOUR_BASE + kind, graph_rgbToPixel(255, 255, 255));
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(250);
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        display_redraw(bm->get());
        const Camera3D &c = *di3Dengi_getCamera();
        // An anti-aliased line may share its colour between two pixels: some pixel within two
        // of the projected point is lighter than the land.
        const ScreenPoint bare = di3Dengi_projectGroundPoint(kX - 500 - c.cameraX, kY + 200 - c.cameraY);
        const int land = bm->at(bare.x, bare.y);
        auto near = [&](int32_t dx, int32_t dy) {
            ScreenPoint p = di3Dengi_projectGroundPoint(kX + dx - c.cameraX, kY + dy - c.cameraY);
            for (int ex = -2; ex <= 2; ex++)
                for (int ey = -2; ey <= 2; ey++)
                    if (bm->at(p.x + ex, p.y + ey) != land) return true;
            return false;
        };
        EXPECT_TRUE(near(-60, 120));
        EXPECT_TRUE(near(40, 300));
        EXPECT_TRUE(near(40, 20));
        EXPECT_FALSE(near(-400, 300)) << "bare ground";
    }
    di3Dengi_set3DMode(0);
}

// Short arcs every 500 units ahead, east of the camera so that their distance is their own, each
// in its own sector: a camera raised above the default one draws them beyond the default line
// distance, and none beyond the distance of its own height.
TEST_F(ArcLayer, In3DTheLineDistanceGrowsWithTheCameraHeight)
{
    constexpr int kArcs = 120, kStep = 500, kEast = 2100;
    mapgen::ArcMap model;
    for (int k = 0; k < kArcs; k++) {
        mapgen::ArcSector s;
        s.centre = {kX + kEast, kY + kStep * k};
        mapgen::Arc a;
        a.kind = 0;
        a.points = {{-100, 0}, {1000, 0}};
        s.arcs = {a};
        model.sectors.push_back(s);
    }
    addAreaMap(ARC, "K000A1.MAP", mapgen::writeArcMap(model));
    start();
    di3Dengi_set3DMode(1);
    // Arcs whose box lies within the given line distance of the camera.
    auto within = [&](int32_t limit) {
        int n = 0;
        for (int k = 0; k < kArcs; k++) {
            Rect box{kX + kEast - 100, kY + kStep * k, kX + kEast + 1000, kY + kStep * k};
            int32_t d, f;
            di3Dengi_getRectDepthFactor(&box, &d, &f);
            n += d <= ((int64_t(f) * limit) >> 7);
        }
        return n;
    };
    for (int32_t distance : {640, 1120}) {
        SCOPED_TRACE(distance);
        di3Dengi_setCameraDistance(distance);
        auto bm = frame(16);
        const int drawn = distats_counters.arcs;
        const int32_t limit = dilod_threshold(dilod_get(), 33);
        ASSERT_GT(di3Dengi_getCamera()->cameraZ, DILOD_REFERENCE_HEIGHT);
        EXPECT_GT(drawn, within(10000)) << "the line distance " << limit;
        EXPECT_LE(drawn, within(limit));
    }
    di3Dengi_set3DMode(0);
}

TEST_F(ArcLayer, ADamagedArcStopsItsSectorWithAnError)
{
    mapgen::Arc a;
    a.kind = 3;
    a.points = {{-1500, 300}, {1500, 300}};
    size_t length = mapgen::writeArc(a).size();
    mapgen::ArcMap model;
    mapgen::ArcSector s;
    s.centre = {kX, kY};
    s.arcs = {a, a};
    model.sectors = {s};
    addAreaMap(ARC, "K000A1.MAP", mapgen::writeArcMap(model));
    start();
    MapHandle map = englobal_getArcMaps()[0];
    uint8_t *sector = svm_getSector(map[FMT_AC_SECTOR_TABLE].address, SECTOR_ARC);
    ASSERT_NE(sector, nullptr);
    // Held locked so the patched record stays in memory through the frame.
    ASSERT_EQ(arcfile_lockSector(sector), 1);
    uint8_t *data = mapfile_chunkData(map, FMT_AC_SECTOR_DATA);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(map[FMT_AC_SECTOR_DATA].size, 2 * length);
    data[length + 1] = 50; // the second arc claims 50 points, 2 stored
    int before = svm_getLockedCount();
    auto bm = frame(16);
    EXPECT_TRUE(logged("arc sector 0: record crosses its data"));
    EXPECT_EQ(svm_getLockedCount(), before);
    EXPECT_EQ(arcfile_unlockSector(sector), 0);
}

} // namespace

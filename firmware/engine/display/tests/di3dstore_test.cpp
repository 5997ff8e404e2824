// Tests of the 3D polygon store: the order rules, the balanced tree after random inserts, a
// roof after its walls, the arena's limits, the keys of high cameras (no wrap), and the pixels
// of stored and ground polygons.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/display/dipolygon.h"
#include "engine/graphics/grmain.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

class Store3DTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        di3Dengi_init();
        di3Dengi_set3DMode(1);
        view(250);
    }
    void view(int32_t distance)
    {
        di3Dengi_setCameraDistance(distance);
        di3Dengi_setCentre(4373000, 742000);
        di3Dengi_beginFrame();
        di3Dengi_resetPolygons();
    }
    const Camera3D &cam() { return *di3Dengi_getCamera(); }
    // A wall between two ground points (camera-relative), from the ground up to `height`.
    int addWall(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t height, int fill,
                const ClipPlaneList *list = &DI3D_SOLID_PLANES)
    {
        int32_t g = -cam().cameraZ;
        Vertex3D v[4] = {{x0, y0, g}, {x1, y1, g}, {x1, y1, g + height}, {x0, y0, g + height}};
        Polygon3D p{};
        p.kind = 0;
        p.count = 4;
        p.vertices = v;
        p.fill = int16_t(fill);
        p.outline = int16_t(fill);
        return di3Dengi_addPolygon3D(&p, list);
    }
    int addFlat(int32_t x, int32_t y, int32_t size, int32_t height, int fill, int n = 4,
                const ClipPlaneList *list = &DI3D_SOLID_PLANES)
    {
        int32_t z = -cam().cameraZ + height;
        Vertex3D v[4] = {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
        Polygon3D p{};
        p.count = int16_t(n);
        p.vertices = v;
        p.fill = int16_t(fill);
        p.outline = int16_t(fill);
        return di3Dengi_addPolygon3D(&p, list);
    }
    std::vector<uint16_t> order()
    {
        std::vector<uint16_t> r(DI3D_STORE_NODES);
        r.resize(size_t(di3Dengi_walkOrder(r.data(), int(r.size()))));
        return r;
    }
};

TEST(Store3DRules, OrderRulesAsATable)
{
    // keys: min depth, max depth, min height, max height; 1 = N is drawn after M.
    struct {
        const char *name;
        int32_t n[4], m[4];
        int after;
    } cases[] = {
        {"1: N wholly above M", {10, 50, 20, 20}, {5, 60, 0, 20}, 1},
        {"2: M wholly above N", {5, 60, 0, 20}, {10, 50, 20, 20}, 0},
        {"3: N wholly farther", {100, 120, 0, 20}, {50, 90, 0, 20}, 0},
        {"4: N wholly nearer", {50, 90, 0, 20}, {100, 120, 0, 20}, 1},
        {"5: overlapping, N higher sum", {50, 100, 5, 20}, {60, 110, 0, 20}, 1},
        {"5: overlapping, N lower sum", {50, 100, 0, 15}, {60, 110, 0, 20}, 0},
        {"6: equal sums, N nearer midpoint", {50, 100, 0, 20}, {60, 110, 0, 20}, 1},
        {"6: equal sums, N farther midpoint", {70, 120, 0, 20}, {60, 110, 0, 20}, 0},
        {"6: equal everything: after", {60, 110, 0, 20}, {60, 110, 0, 20}, 1},
    };
    for (auto &c : cases) EXPECT_EQ(di3Dengi_isAfter(c.n, c.m), c.after) << c.name;
}

TEST_F(Store3DTest, RandomInsertsKeepTheTreeBalancedAndOrdered)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> height(0, 40), xy(-50, 50);
    for (int round = 0; round < 3; round++) {
        di3Dengi_resetPolygons();
        std::vector<std::pair<int, int>> added; // height, insertion index
        for (int i = 0; i < 850; i++) {
            int h = height(rng);
            if (addFlat(xy(rng), 300 + xy(rng), 10, h, i & 0xFF)) added.push_back({h, i});
            ASSERT_GE(di3Dengi_checkTree(), 0) << "after insert " << i;
        }
        ASSERT_EQ(added.size(), 850u); // 850 x 16 halfwords fit the arena
        // Flat shapes order by height alone (rule 1); equal heights in insertion order.
        std::stable_sort(added.begin(), added.end(),
                         [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; });
        std::vector<uint16_t> walk = order();
        ASSERT_EQ(walk.size(), added.size());
        for (size_t i = 0; i < walk.size(); i++) {
            int32_t k[4];
            di3Dengi_getRecordKeys(walk[i], k);
            EXPECT_EQ(k[2], added[i].first) << i;
            EXPECT_EQ(walk[i], added[i].second * 16) << i; // records are 8 + 2 * 4 halfwords
        }
        EXPECT_LE(di3Dengi_checkTree(), 14); // 1.44 log2(850) bounds an AVL tree's height
    }
}

TEST_F(Store3DTest, RoofAfterItsWallsAndNearerWallsLater)
{
    // A 20-unit square building ahead of the camera, walls added after the roof.
    int32_t x0 = -10, y0 = 250, x1 = 10, y1 = 270;
    ASSERT_EQ(addFlat(x0, y0, 20, 20, 1), 1);
    addWall(x0, y0, x1, y0, 20, 2);
    addWall(x1, y0, x1, y1, 20, 3);
    addWall(x1, y1, x0, y1, 20, 4);
    addWall(x0, y1, x0, y0, 20, 5);
    std::vector<uint16_t> walk = order();
    ASSERT_EQ(walk.size(), 5u);
    EXPECT_EQ(walk.back(), 0); // the roof's record, stored first, is drawn last
    // The far wall (y1) comes before the near one (y0).
    auto pos = [&](uint16_t rec) { return std::find(walk.begin(), walk.end(), rec) - walk.begin(); };
    EXPECT_LT(pos(16 + 2 * 16), pos(16));
}

TEST_F(Store3DTest, HighCamerasKeepHeightsAndDepthsInOrder)
{
    // Camera heights around 4096: heights relative to the camera would wrap; above the ground
    // they do not. Depths beyond 4096 are shifted into the 12-bit keys.
    for (int32_t distance : {4900, 5000, 5100, 5200}) {
        view(distance);
        int32_t z = cam().cameraZ;
        di3Dengi_resetPolygons();
        // Nearer wall first, then a wall about 1100 units farther, then a roof on the near one.
        int32_t yNear = z * 2, yFar = z * 2 + 1100;
        // Solids stop at the near-far plane (600); the far plane bounds these.
        const ClipPlaneList *far = &DI3D_EXTRUDED_PLANES;
        ASSERT_EQ(addWall(-200, yNear, 200, yNear, 20, 1, far), 1) << distance;
        ASSERT_EQ(addWall(-200, yFar, 200, yFar, 20, 2, far), 1) << distance;
        ASSERT_EQ(addFlat(-200, yNear - 400, 400, 20, 3, 4, far), 1) << distance;
        std::vector<uint16_t> walk = order();
        ASSERT_EQ(walk.size(), 3u);
        EXPECT_EQ(walk[0], 16) << "far wall first, cameraZ " << z;
        EXPECT_EQ(walk[1], 0) << "near wall, cameraZ " << z;
        EXPECT_EQ(walk[2], 32) << "roof last, cameraZ " << z;
        int32_t k[4];
        di3Dengi_getRecordKeys(32, k);
        EXPECT_EQ(k[2], 20);
    }
}

TEST_F(Store3DTest, ArenaLimitsDropLaterPolygonsOnly)
{
    // Triangles take 14 halfwords: 1000 fill the arena before the 1200 nodes run out.
    int stored = 0;
    for (int i = 0; i < 1201; i++) stored += addFlat((i % 40) * 3 - 60, 200 + (i / 40) * 3, 2, 0, 1, 3);
    EXPECT_EQ(stored, 1201); // added: the clip kept them; the store then drops what does not fit
    EXPECT_EQ(di3Dengi_getStats()->stored, DI3D_STORE_HALFWORDS / 14);
    EXPECT_EQ(di3Dengi_getStats()->dropped, 1201 - DI3D_STORE_HALFWORDS / 14);
    EXPECT_EQ(order().size(), size_t(DI3D_STORE_HALFWORDS / 14));
    EXPECT_GE(di3Dengi_checkTree(), 0);
    di3Dengi_resetPolygons();
    EXPECT_EQ(order().size(), 0u);
    di3Dengi_flushPolygons(); // an empty store draws nothing
}

TEST_F(Store3DTest, FlushAndGroundPathsDrawWherePointsProject)
{
    for (int depth : {8, 16}) {
        DisplaySurface surface(320, 240, depth);
        graph_clear(0);
        int32_t z = cam().cameraZ;
        // A ground square ahead: filled at its projected centre.
        WorldPoint sq[4] = {{-30, 2 * z - 30}, {30, 2 * z - 30}, {30, 2 * z + 30}, {-30, 2 * z + 30}};
        DisplayPolygon poly{};
        poly.points = sq;
        poly.count = 4;
        poly.fillColour = 7;
        ASSERT_EQ(di3Dengi_drawGroundPolygon(&poly, &cam().footprintPlanes), 1);
        ScreenPoint c = di3Dengi_projectGroundPoint(0, 2 * z);
        EXPECT_EQ(surface.at(c.x, c.y), 7) << depth;
        // A ring that projects onto one pixel draws nothing.
        WorldPoint dot[3] = {{0, 5 * z}, {0, 5 * z}, {0, 5 * z}};
        poly.points = dot;
        poly.count = 3;
        EXPECT_EQ(di3Dengi_drawGroundPolygon(&poly, nullptr), 0);

        // A raised square over the ground one, stored and drawn at the flush.
        di3Dengi_resetPolygons();
        ASSERT_EQ(addFlat(-30, 2 * z - 30, 60, 10, 9), 1);
        EXPECT_EQ(surface.at(c.x, c.y), 7);
        di3Dengi_flushPolygons();
        ScreenPoint top = di3Dengi_projectPoint3D(0, 2 * z, -z + 10);
        EXPECT_EQ(surface.at(top.x, top.y), 9) << depth;
    }
}

} // namespace

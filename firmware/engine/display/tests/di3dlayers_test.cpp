// Tests of the 3D view's drawers: buildings (modes, walls a float facing test accepts, texture
// u running on, shading), the sky and the horizon picture, billboards scaled by depth, the car
// over its shadow, and the transition codes of 3D frames.
#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/dibillboard.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicaricon.h"
#include "engine/display/diname.h"
#include "engine/display/dipolygon.h"
#include "engine/display/divertex.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Draws buildings, solids, sky, billboards and the car icon through a 3D camera and checks them in
// two ways. Buildings and solids go into the engine's polygon store, where tests count records,
// walk the drawing order and read keys or vertices; a flush then paints them. Other drawers are
// checked by reading pixels from a DisplaySurface, whose rows run from 0 at the top down to -239.
// Expected places come from projecting the same points with the engine's camera. Camera and store
// are shared state, so the helpers empty the store before a count. The transition tests draw
// nothing and compare two view states.
class Layers3DTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        graph_buildPalette565();
        di3Dengi_init();
        di3Dengi_set3DMode(1);
        dibuilding_init();
        view(54, 0);
    }
    // The heading is in ten-thousandths of a degree, so 450000 is 45 degrees. The distance is not
    // set here. The store is emptied after beginFrame, so that records made with an earlier camera
    // are not counted.
    void view(double tilt, int32_t heading)
    {
        di3Dengi_setTiltAngle(tilt);
        di3Dengi_setHeading(heading);
        di3Dengi_setCentre(4373000, 742000);
        di3Dengi_beginFrame();
        di3Dengi_resetPolygons();
    }
    const Camera3D &cam() { return *di3Dengi_getCamera(); }
    Viewport frame()
    {
        // The viewport points at the engine's camera and its plane list and copies neither, so a
        // viewport made before a change of view can still be used after the next beginFrame.
        Viewport v{};
        v.is3D = 1;
        v.camera = di3Dengi_getCamera();
        v.clipSet = &di3Dengi_getCamera()->footprintPlanes;
        return v;
    }
    // A footprint given camera-relative; shift 0 around the camera position.
    void building(const std::vector<AreaPoint> &rel)
    {
        // Emptying the store first makes the stored count that of this shell alone. The camera
        // position is passed along as the origin of the relative points.
        di3Dengi_resetPolygons();
        dibuilding_drawShell(rel.data(), int(rel.size()), 0, cam().cameraX, cam().cameraY, 0);
    }
};

std::vector<AreaPoint> square(int32_t x, int32_t y, int32_t side, bool clockwise)
{
    std::vector<AreaPoint> p = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    // Swapping the second and fourth corners reverses the winding but keeps the first corner:
    // (0,0), (10,0), (10,10), (0,10) becomes (0,0), (0,10), (10,10), (10,0).
    if (clockwise) std::swap(p[1], p[3]);
    return p;
}

TEST_F(Layers3DTest, RenderModes)
{
    // A refused request leaves the mode as it was: 4 on 8 bits and 7 on 16 bits both stay at 2.
    // Request 3 differs, since from 4 it ends in 0.
    struct {
        int depth, from, request, want;
    } cases[] = {
        {16, 2, 4, 4}, {8, 2, 4, 2}, {16, 4, 3, 0}, {16, 2, 7, 2}, {16, 4, 0, 0}, {16, 0, 1, 1}, {8, 0, 2, 2},
    };
    for (auto &c : cases) {
        // The surface has to exist before the mode is set, because its depth decides: the step
        // from 2 to 4 is taken on 16 bits and refused on 8.
        DisplaySurface surface(320, 240, c.depth);
        dibuilding_setRenderMode(c.from);
        dibuilding_setRenderMode(c.request);
        EXPECT_EQ(dibuilding_getRenderMode(), c.want) << c.depth << " bits, " << c.from << " -> " << c.request;
    }
    // The output gathered over the whole loop is searched, so a message is not tied to a
    // particular case.
    EXPECT_NE(host_debugOutput().find("texture no supported in 8 bit depth"), std::string::npos);
    EXPECT_NE(host_debugOutput().find("building rendering [4] not implemented"), std::string::npos);
}

TEST_F(Layers3DTest, OnlyWallsFacingTheCameraAndTheRoofAreStored)
{
    DisplaySurface surface(320, 240, 16);
    dibuilding_setRenderMode(DIBUILDING_SHADED);
    struct {
        int32_t x, y;
    } places[] = {{-60, 250}, {40, 250}, {-10, 300}, {-150, 350}, {120, 200}};
    for (auto &p : places)
        for (bool clockwise : {false, true}) {
            std::vector<AreaPoint> sq = square(p.x, p.y, 20, clockwise);
            // Float facing: a wall is seen when the camera lies on its outer side.
            double area = 0;
            // Twice the signed area, positive for an anticlockwise ring and negative for a
            // clockwise one. The sign picks the side on which the outward normals lie.
            for (size_t i = 0; i < 4; i++)
                area += double(sq[i].x) * sq[(i + 1) % 4].y - double(sq[(i + 1) % 4].x) * sq[i].y;
            int seen = 0;
            for (size_t i = 0; i < 4; i++) {
                const AreaPoint &a = sq[i], &b = sq[(i + 1) % 4];
                double ex = b.x - a.x, ey = b.y - a.y;
                double nx = area > 0 ? ey : -ey, ny = area > 0 ? -ex : ex; // outward
                double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
                // The camera is the origin, so (-mx, -my) points from the wall's middle to it. For
                // the square at (-60, 250) the front wall has normal (0, -20) and middle (-50,
                // 250), giving 5000: seen. The left wall has (-20, 0) and (-60, 260), giving
                // -1200: hidden.
                if (-mx * nx - my * ny > 0) seen++;
            }
            building(sq);
            // One record more than the walls seen, for the roof.
            EXPECT_EQ(di3Dengi_getStats()->stored, seen + 1) << p.x << "," << p.y << (clockwise ? " cw" : " ccw");
            // The square at x = -10 reaches to 10 and straddles the camera's middle line, so both
            // its side walls face away. The others lie wholly to one side and show their front and
            // one side wall.
            if (p.x != -10) { EXPECT_GE(seen, 2); }
            EXPECT_LE(seen, 3);
            // The roof (flat at 20) is drawn last.
            std::vector<uint16_t> order(16);
            // The walk returns how many records it wrote; cut to that length, back() is the record
            // drawn last.
            order.resize(size_t(di3Dengi_walkOrder(order.data(), 16)));
            int32_t keys[4];
            di3Dengi_getRecordKeys(order.back(), keys);
            EXPECT_EQ(keys[2], DIBUILDING_HEIGHT);
        }
    // Straight ahead only the front wall is seen.
    building(square(-10, 300, 20, false));
    EXPECT_EQ(di3Dengi_getStats()->stored, 2);
}

TEST_F(Layers3DTest, TextureRunsOnFromWallToWall)
{
    DisplaySurface surface(320, 240, 16);
    dibuilding_setRenderMode(DIBUILDING_TEXTURED);
    // Side 5: each wall is 20 texels wide, so u starts at 0, 20, 8 (40 mod 32), 28.
    std::vector<AreaPoint> sq = square(-40, 200, 5, true);
    building(sq);
    std::vector<uint16_t> order(16);
    order.resize(size_t(di3Dengi_walkOrder(order.data(), 16)));
    int textured = 0;
    for (uint16_t rec : order) {
        int32_t v[4];
        // A return of 2 marks a record with texture coordinates; other records are passed over.
        if (di3Dengi_getRecordVertex(rec, 0, v) != 2) continue;
        textured++;
        int32_t next[4];
        ASSERT_EQ(di3Dengi_getRecordVertex(rec, 1, next), 2);
        // The end of a wall is not wrapped: the second wall runs from 20 on to 40 texels. Wrapped
        // to 8, the picture would run backwards across it.
        EXPECT_EQ(next[2] - v[2], 20 * 4096);
        EXPECT_EQ(v[3], 63 * 4096);
        // Which wall: its first vertex (j, on the ground) projects where this one does.
        int match = -1;
        for (int j = 0; j < 4; j++) {
            // Records come in drawing order, not in wall order, so the wall is found by projecting
            // the four ground corners and comparing screen points.
            ScreenPoint s = di3Dengi_projectPoint3D(sq[size_t(j)].x, sq[size_t(j)].y, -cam().cameraZ);
            if (s.x == v[0] && s.y == v[1]) match = j;
        }
        ASSERT_GE(match, 0);
        // The mask keeps the start within 32 texels, so wall 2 starts at 40 & 31 = 8 and wall 3 at
        // 60 & 31 = 28.
        EXPECT_EQ(v[2], ((20 * match) & 31) * 4096) << "wall " << match;
    }
    // The square lies to the left of the camera, so its front wall and the wall towards the middle
    // both face it.
    EXPECT_GE(textured, 2);
}

TEST_F(Layers3DTest, ShadeAndBadShells)
{
    // Face-on from far: almost white; grazing: dark.
    EXPECT_GE(dibuilding_shade(-1000 * 50, 50, 1000), 250);
    // The first argument is 5000 against a product of 50 * 1000 = 50000, a ratio of 0.1, where the
    // bright case has a ratio of 1. A second argument of 0 makes that product 0, and the answer
    // must then be 0.
    EXPECT_LE(dibuilding_shade(-1000 * 5, 50, 1000), 30);
    EXPECT_EQ(dibuilding_shade(-5, 0, 1000), 0);

    DisplaySurface surface(320, 240, 16);
    dibuilding_setRenderMode(DIBUILDING_SHADED);
    // Two points enclose no area, so neither a wall nor a roof is stored.
    building({{0, 250}, {10, 250}});
    EXPECT_EQ(di3Dengi_getStats()->stored, 0);
    // A shell of 1024 points is refused as a whole: no record, but a message that gives the count.
    std::vector<AreaPoint> big(1024, AreaPoint{0, 250});
    building(big);
    EXPECT_EQ(di3Dengi_getStats()->stored, 0);
    EXPECT_NE(host_debugOutput().find("invalid shell vert # 1024 0"), std::string::npos);
    // A repeated vertex is no wall (nothing to shade by), the others stand.
    building({{-60, 250}, {-40, 250}, {-40, 250}, {-40, 270}, {-60, 270}});
    // The front wall, the right wall and the roof make 3; the pair of equal points adds nothing.
    EXPECT_EQ(di3Dengi_getStats()->stored, 3);
    // Zero area: a line of points makes walls seen edge-on at most, never a crash.
    building({{-60, 250}, {-50, 250}, {-40, 250}});
    EXPECT_LE(di3Dengi_getStats()->stored, 3);
}

TEST_F(Layers3DTest, RoofColourAtTheBuildingsTop)
{
    for (int depth : {8, 16}) {
        DisplaySurface surface(320, 240, depth);
        graph_clear(0);
        dibuilding_setRenderMode(DIBUILDING_SHADED);
        building(square(-20, 250, 40, false));
        // The shell is merely stored until the flush paints it, so the pixel can be read after
        // this call.
        di3Dengi_flushPolygons();
        // The middle of the roof: the square covers x from -20 to 20 and y from 250 to 290, and
        // the height is taken relative to the camera.
        ScreenPoint top = di3Dengi_projectPoint3D(0, 270, DIBUILDING_HEIGHT - cam().cameraZ);
        // The expected colour is converted for the current surface, so one check serves both
        // depths.
        EXPECT_EQ(surface.at(top.x, top.y), graph_rgbToPixel(110, 20, 8)) << depth;
    }
}

TEST_F(Layers3DTest, SkyAboveTheHorizonOnlyWhenTheFarPlaneBoundsTheGround)
{
    DisplaySurface surface(320, 240, 16);
    graph_clear(0);
    di3Dlayr_drawSky();
    int r = di3Dlayr_getHorizonRow();
    // The horizon must fall within the surface, or the rows on either side of it could not be
    // read.
    ASSERT_GT(r, -239);
    ASSERT_LT(r, 0);
    EXPECT_NE(surface.at(160, r + 1), 0);
    EXPECT_EQ(surface.at(160, r - 1), 0);
    // Bluer towards the top.
    int top = surface.at(10, 0), low = surface.at(10, r + 1);
    // The top five bits of a 16-bit pixel are its red part, which must be smaller at the top than
    // just above the horizon.
    EXPECT_LT((top >> 11) & 31, (low >> 11) & 31);

    // Looking straight down, the far plane does not bound the ground, so there is no horizon to
    // draw above and the sampled rows keep the cleared 0.
    view(0, 0);
    ASSERT_EQ(cam().farBounded, 0);
    graph_clear(0);
    di3Dlayr_drawSky();
    for (int y = 0; y > -239; y -= 7) EXPECT_EQ(surface.at(160, y), 0) << y;
}

TEST_F(Layers3DTest, HorizonPictureSitsOnTheRowAndMovesWithHeading)
{
    DisplaySurface surface(320, 240, 16);
    static uint16_t pixels[40 * 10];
    for (int i = 0; i < 40 * 10; i++) pixels[i] = (i % 40 == 0) ? 0x001F : 0x07E0; // a blue first column
    GraphBitmap bm{};
    bm.width = 40;
    bm.height = 10;
    bm.depth = 16;
    bm.data = pixels;
    di3Dlayr_setHorizonBitmap(&bm);
    // Finds the columns where a copy of the picture begins, since just the first of its 40 columns
    // is blue.
    auto blueColumns = [&](int row) {
        std::vector<int> xs;
        for (int x = 0; x < 320; x++)
            if (surface.at(x, row) == 0x001F) xs.push_back(x);
        return xs;
    };
    for (int32_t heading : {0, 100000, 450000}) {
        view(54, heading);
        graph_clear(0);
        di3Dlayr_drawSky();
        int r = di3Dlayr_getHorizonRow();
        // The picture is 10 rows high and fills r + 1 to r + 10, so row r below it and row r + 11
        // above it stay clear.
        EXPECT_EQ(surface.at(5, r + 1) != 0, true);
        EXPECT_EQ(surface.at(5, r), 0);
        EXPECT_EQ(surface.at(5, r + 11), 0);
        std::vector<int> xs = blueColumns(r + 1);
        ASSERT_FALSE(xs.empty());
        // Turning by half the field of view moves the picture by half the width, which is 160
        // pixels at a width of 320.
        int shift = int(cam().heading / cam().halfFovH * cam().width * 0.5);
        // With a shift of 50 the blue columns would stand at 30, 70 and so on, and 30 + 50 is a
        // multiple of 40. The added 40 brings a negative remainder into 0 to 39.
        EXPECT_EQ(((xs[0] + shift) % 40 + 40) % 40, 0) << heading;
    }
    // The picture is taken out again because bm ends with this test.
    di3Dlayr_setHorizonBitmap(nullptr);
}

TEST_F(Layers3DTest, BillboardsScaleWithDepth)
{
    DisplaySurface surface(320, 240, 16);
    static uint16_t pixels[32 * 32];
    for (auto &p : pixels) p = 0xF800;
    GraphBitmap bm{};
    bm.width = 32;
    bm.height = 32;
    bm.depth = 16;
    bm.data = pixels;
    Viewport v = frame();
    // The 32-pixel picture keeps its own width at depth 256, grows to just 37 at 100 and shrinks
    // to 10 at 1000. The size is therefore not plainly inverse to depth, which would give about 82
    // and 8.
    struct {
        int32_t depth;
        int width;
        int32_t distance; // a camera that sees that depth on the ground
    } cases[] = {{100, 37, 100}, {256, 32, 100}, {1000, 10, 250}};
    for (auto &c : cases) {
        // The wanted depth has to lie on ground this camera sees. The search below steps y forward
        // until the depth is reached, which relies on depth growing with y.
        di3Dengi_setCameraDistance(c.distance);
        di3Dengi_beginFrame();
        // The ground point straight ahead at that depth.
        int32_t y = 0;
        while (di3Dengi_getGroundDepthRel(0, y) < c.depth) y++;
        graph_clear(0);
        Billboard b = {{cam().cameraX, cam().cameraY + y}, &bm};
        dibillboard_drawPlain(&b, &v);
        ScreenPoint s = di3Dengi_projectGroundPoint(0, y);
        int w = 0;
        // The width is counted along the ground point's own row, so the picture must cover that
        // row.
        for (int x = 0; x < 320; x++) w += surface.at(x, s.y) == 0xF800;
        EXPECT_NEAR(w, c.width, 1) << "depth " << c.depth;
    }
    // Behind the camera: nothing, and no division by a depth of 0 or less.
    graph_clear(0);
    Billboard behind = {{cam().cameraX, cam().cameraY - 500}, &bm};
    dibillboard_drawPlain(&behind, &v);
    int any = 0;
    for (int x = 0; x < 320; x += 3)
        for (int y = 0; y > -240; y -= 3) any += surface.at(x, y) != 0;
    EXPECT_EQ(any, 0);
}

TEST_F(Layers3DTest, CarStandsOverItsShadow)
{
    static uint8_t car8[16 * 16], big[65 * 40];
    for (auto &p : car8) p = 200;
    GraphBitmap car{};
    car.width = 16;
    car.height = 16;
    car.depth = 8;
    car.data = car8;
    car.colourKey = 1;
    GraphBitmap tooBig = car;
    tooBig.width = 65;
    tooBig.height = 40;
    tooBig.data = big;
    GraphBitmap deep = car;
    deep.depth = 16;
    CarIcon icon{};
    // A width of 65 is too much: the call returns 0, leaves the icon without a bitmap and warns
    // with the size.
    EXPECT_EQ(dicaricon_checkBitmap(&icon, &tooBig), 0);
    EXPECT_EQ(icon.bitmap, nullptr);
    EXPECT_NE(host_debugOutput().find("Warning: bitmap car icon too big [65x40]"), std::string::npos);
    // A 16-bit picture is answered with 1 although no bitmap is stored, so the return value alone
    // does not tell that the icon has a picture.
    EXPECT_EQ(dicaricon_checkBitmap(&icon, &deep), 1);
    EXPECT_EQ(icon.bitmap, nullptr);
    ASSERT_EQ(dicaricon_checkBitmap(&icon, &car), 1);

    // On 16 bits over white, so that the half-transparent shadow shows.
    const int white = 0xFFFF;
    int carColour;
    {
        // Drawing the icon on a small surface shows which 16-bit pixel palette index 200 turns
        // into. The inner scope closes this surface before the main one is made.
        DisplaySurface probe(4, 4, 16);
        graph_clear(white);
        graph_drawBitmap(&car, 0, 0, 0);
        carColour = probe.at(0, 0);
    }
    DisplaySurface surface(320, 240, 16);
    Viewport v = frame();
    // A pixel that is neither the white background nor the car's colour counts as shadow, because
    // blending over white gives a third value. Both counts restart at 0, so the helper can be
    // called again after a redraw.
    auto count = [&](int *shadow, int *body) {
        *shadow = *body = 0;
        for (int x = 0; x < 320; x++)
            for (int y = 0; y > -240; y--) {
                int p = surface.at(x, y);
                *shadow += p != white && p != carColour;
                *body += p == carColour;
            }
    };
    // Ahead of the camera at the default tilt: icon and shadow on different rows.
    dicaricon_setIconPosition(&icon, cam().cameraX, cam().cameraY + 250);
    graph_clear(white);
    dicaricon_draw(&icon, &v);
    // The icon stands 7 above the ground and its shadow lies on it. At this tilt the two heights
    // project to different rows, which is asserted before pixels are counted.
    ScreenPoint raised = di3Dengi_projectPoint3D(0, 250, 7 - cam().cameraZ);
    ScreenPoint ground = di3Dengi_projectPoint3D(0, 250, -cam().cameraZ);
    ASSERT_NE(raised.y, ground.y);
    EXPECT_EQ(surface.at(raised.x, raised.y), carColour);
    int shadow, body;
    count(&shadow, &body);
    EXPECT_GT(shadow, 0);
    EXPECT_GT(body, 0);

    // Straight down on a point near the one below the camera: one row, no shadow.
    view(0, 0);
    // Seen from straight above, a height of 7 at y = 30 does not move the point by a whole row.
    // That is asserted first, so that the absent shadow is known to come from equal rows.
    dicaricon_setIconPosition(&icon, cam().cameraX, cam().cameraY + 30);
    ASSERT_EQ(di3Dengi_projectPoint3D(0, 30, 7 - cam().cameraZ).y, di3Dengi_projectPoint3D(0, 30, -cam().cameraZ).y);
    graph_clear(white);
    dicaricon_draw(&icon, &v);
    count(&shadow, &body);
    EXPECT_EQ(shadow, 0);
    EXPECT_GT(body, 0);
}

TEST(Transitions3D, CodesOfShiftsChangesAndSwitches)
{
    ViewTransitionState a{{1000, 2000}, 5000, 0, 0, 1, 320, 240};
    Viewport vp{};
    ScreenPoint offset;
    // The codes expected here are 3 for a rotated 2D view, 4 for a 3D view whose heading or scale
    // changed, and 5 for a switch between 2D and 3D in either direction.
    struct {
        const char *name;
        uint8_t is3DBefore, is3DNow;
        int32_t dx;
        uint32_t scaleNow;
        uint8_t rotationNow;
        int code;
    } cases[] = {
        // Unchanged views need a screen to measure against: the fixtures' views check them.
        {"3D heading turned", 1, 1, 0, 5000, 10, 4}, {"3D ground width changed", 1, 1, 0, 5200, 0, 4},
        {"2D rotated", 0, 0, 0, 5000, 10, 3},        {"2D to 3D", 0, 1, 0, 5000, 0, 5},
        {"3D to 2D", 1, 0, 0, 5000, 0, 5},
    };
    for (auto &c : cases) {
        // Both states are copies of a, so the code comes from the named change alone. The
        // viewport's mode follows the new state, not the old one.
        ViewTransitionState before = a, now = a;
        before.is3D = c.is3DBefore;
        now.is3D = c.is3DNow;
        now.centre.x += c.dx;
        now.scale = c.scaleNow;
        now.rotation = c.rotationNow;
        vp.is3D = c.is3DNow;
        EXPECT_EQ(diviewporttransition_compare(&now, &before, &vp, &offset), c.code) << c.name;
    }
}

} // namespace

namespace {

TEST_F(Layers3DTest, AShiftIn3DIsCodeTwoWithItsOffset)
{
    // Both states start at the centre the camera was set to, so that the later shift of 40 is
    // measured in the view that frame() describes.
    ViewTransitionState before{{cam().centreX, cam().centreY}, 5000, 0, 1, 1, 320, 240}, now = before;
    now.centre.y += 40;
    Viewport v = frame();
    ScreenPoint offset;
    EXPECT_EQ(diviewporttransition_compare(&now, &before, &v, &offset), 2);
    EXPECT_NE(offset.y, 0);
    // With the centre put back the code is 0, which shows that the shift alone had caused code 2.
    now.centre = before.centre;
    EXPECT_EQ(diviewporttransition_compare(&now, &before, &v, &offset), 0);
}

} // namespace

namespace {

TEST_F(Layers3DTest, ExtrudedSolidsShowTheirTopAndFacingWalls)
{
    DisplaySurface surface(320, 240, 16);
    Viewport v = frame();
    for (bool clockwise : {false, true}) {
        // A square to the right ahead: its south and west walls face the camera.
        std::vector<AreaPoint> sq = square(40, 250, 20, clockwise);
        WorldPoint pts[4];
        // This drawer takes world coordinates, so the camera position is added to the relative
        // square.
        for (int i = 0; i < 4; i++) pts[i] = {cam().cameraX + sq[size_t(i)].x, cam().cameraY + sq[size_t(i)].y};
        DisplayPolygon list{};
        list.points = pts;
        list.count = 4;
        di3Dengi_resetPolygons();
        dipolygon_drawExtruded(&list, &v, graph_rgbToPixel(200, 40, 40), 10);
        // Two walls and the top. The square lies right of the camera, so its west wall, whose
        // outer side points left, faces it as the south wall does. The count must be the same for
        // both windings.
        EXPECT_EQ(di3Dengi_getStats()->stored, 3) << (clockwise ? "cw" : "ccw");
        std::vector<uint16_t> order(8);
        order.resize(size_t(di3Dengi_walkOrder(order.data(), 8)));
        int32_t keys[4];
        di3Dengi_getRecordKeys(order.back(), keys);
        EXPECT_EQ(keys[2], 10); // the top, drawn last
    }
}

} // namespace

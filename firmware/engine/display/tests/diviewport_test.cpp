// Tests of the 2D viewport: clamps, scale and rotation, world/screen transforms against a
// double-precision one at every scale, the visible rectangle, pan and fit.
#include "engine/display/direct.h"
#include "engine/display/display.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/neighbours.h"
#include "engine/graphics/grmain.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the 2D map projection, the pan and fit built on it, and the rectangle helpers that fill
// and frame areas. The viewport is state shared by the whole display, so the fixture resets it
// before each of its tests; a test then sets scale, centre and rotation and looks at where points
// land. Screen y grows upward from 0 at the top row, so a 320 x 240 view ends at -239 and has its
// centre at (160, -120). The Direct tests need no viewport and use plain rectangles or a small
// surface.
class Viewport2D : public UnitFixture {
  protected:
    // An override replaces the base SetUp, so it has to be called explicitly, and before the
    // viewport is reset.
    void SetUp() override
    {
        UnitFixture::SetUp();
        display_initViewport();
    }
};

// The transform the record's own matrix describes, worked in doubles: it has no word size
// to overflow, so any disagreement beyond rounding is an integer fault.
ScreenPoint reference(const Viewport *vp, int32_t x, int32_t y)
{
    double scale = std::ldexp(1.0, vp->zoomShift);
    // The floors mirror arithmetic right shifts, which round towards minus infinity: -3 >> 1 is
    // -2, where a truncating division would give -1. Without them points left of or below the
    // centre would drift from the integer result.
    double dx = std::floor((double(x) - vp->centre.x) / scale);
    double dy = std::floor((double(y) - vp->centre.y) / scale);
    const int32_t *a = vp->toScreen;
    double sx = vp->screenCentre.x + std::floor((dx * a[0] + dy * a[1]) / 512.0);
    double sy = vp->screenCentre.y + std::floor((dx * a[2] + dy * a[3]) / 512.0);
    // Results saturate at plus or minus 2^30, which also keeps the casts to int32_t defined. Far
    // points only agree with display_projectPoint if it limits them in the same way.
    double limit = std::ldexp(1.0, 30);
    return {int32_t(std::fmax(-limit, std::fmin(limit, sx))), int32_t(std::fmax(-limit, std::fmin(limit, sy)))};
}

TEST_F(Viewport2D, SettersClampToTheirRanges)
{
    display_setScale(10);
    EXPECT_EQ(display_getScale(), 50u);
    display_setScale(20000000);
    EXPECT_EQ(display_getScale(), 16777216u);
    // The shift gives -436, and 256 * e^(-436 / 256) is about 46.6, hence the 47 below. At 2500000
    // the exponent is 0 and the correction is the neutral 256.
    EXPECT_EQ(display_getViewport()->latCorrection, imath_exp((2500000 - 16777216) >> 15));
    EXPECT_NEAR(display_getViewport()->latCorrection, 47, 4);
    display_setScale(2500000);
    EXPECT_EQ(display_getViewport()->latCorrection, 256);

    int32_t x, y;
    display_setCentre(100, 9000000);
    display_getCentre(&x, &y);
    EXPECT_EQ(y, 8000000);
    display_setCentre(100, -9000000);
    display_getCentre(&x, &y);
    EXPECT_EQ(y, -8000000);

    uint32_t w, h;
    // The height is passed negative, as a bottom coordinate, and read back as a positive size; the
    // width is cut to 320. A zero size becomes 1 x 1.
    display_setViewSize(400, -240);
    display_getViewSize(&w, &h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    display_setViewSize(200, -100);
    EXPECT_EQ(display_getViewSizeMax(), 200u);
    display_setViewSize(0, 0);
    display_getViewSize(&w, &h);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);

    display_setScreenCentre(-5, 5);
    display_getScreenCentre(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The view size is still 1 x 1 from above, yet the limits are 319 and -239, so the screen
    // centre is not clamped to the current view size.
    display_setScreenCentre(400, -300);
    display_getScreenCentre(&x, &y);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, -239);
}

TEST_F(Viewport2D, ScaleIsMetresAcrossTheViewAndRotationTurnsIt)
{
    // No centre or rotation is set here, so the expectations rely on the reset leaving the centre
    // at (0, 0) and the map unrotated.
    display_setScale(1000);
    int32_t lonUnits, latUnits;
    display_getLatitudeScale(&lonUnits, &latUnits);
    int32_t east = 1000 * lonUnits / 4096; // 1000 m in world units at the equator
    int32_t sx, sy;
    display_projectPoint(&sx, &sy, east, 0);
    EXPECT_NEAR(sx, 160 + 320, 3);
    EXPECT_NEAR(sy, -120, 1);
    // A full turn is 256 steps, so 64 is a quarter turn: the point that lay 320 pixels to the
    // right now lies 320 pixels above the centre.
    display_setRotation(64);
    EXPECT_EQ(display_getRotation(), 64);
    display_projectPoint(&sx, &sy, east, 0);
    EXPECT_NEAR(sx, 160, 1);
    EXPECT_NEAR(sy, -120 + 320, 3);
}

// Far vertices of a close view overflowed 32-bit products and drew a garbled picture.
TEST_F(Viewport2D, WorldToScreenMatchesDoublesForFarVerticesAtEveryScaleAndRotation)
{
    // The list holds both ends of the allowed scale range and pairs of neighbours such as 2047 and
    // 2048, to catch errors where the zoom step changes.
    const uint32_t scales[] = {50, 51, 999, 1000, 2047, 2048, 5000, 65535, 1000000, 2500001, 16777216};
    const WorldPoint centres[] = {{742000, 4373000}, {-17999999, -7999999}, {0, 0}, {17000000, 6500000}};
    // 36000000 units is the full width of the world, so the largest offsets put a vertex a whole
    // world away from the centre.
    const int32_t offsets[] = {0, 1, -1, 977, -40000, 750000, -2000000, 36000000, -36000000};
    int failures = 0;
    for (uint32_t scale : scales) {
        display_setScale(scale);
        for (const WorldPoint &c : centres) {
            display_setCentre(c.x, c.y);
            for (int rot = 0; rot < 256; rot += 5) {
                display_setRotation(rot);
                const Viewport *vp = display_getViewport();
                for (int32_t ox : offsets)
                    for (int32_t oy : offsets) {
                        int32_t x = static_cast<int32_t>(std::fmax(INT32_MIN, std::fmin(INT32_MAX, double(c.x) + ox)));
                        int32_t y = c.y + oy / 8;
                        int32_t sx, sy;
                        display_projectPoint(&sx, &sy, x, y);
                        ScreenPoint want = reference(vp, x, y);
                        // The difference is taken in 64 bits because two results at opposite
                        // limits are 2^31 apart, which no longer fits an int32_t.
                        if (std::abs(int64_t(sx) - want.x) > 1 || std::abs(int64_t(sy) - want.y) > 1) {
                            // All mismatches are counted but only the first five are printed; the
                            // loops cover 185328 points, and a broken projection would flood the
                            // log.
                            if (failures++ < 5)
                                ADD_FAILURE() << "scale " << scale << " rot " << rot << " point " << x << "," << y
                                              << " got " << sx << "," << sy << " want " << want.x << "," << want.y;
                        }
                    }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Within the view the integer matrix stays close to the ideal metric projection; its
// coefficients carry about 1% of rounding at the coarse end of each zoom step.
TEST_F(Viewport2D, OnScreenPointsFollowTheIdealProjection)
{
    for (uint32_t scale : {100u, 1000u, 30000u, 2000000u}) {
        display_setScale(scale);
        display_setCentre(742000, 4373000);
        for (int rot = 0; rot < 256; rot += 16) {
            display_setRotation(rot);
            const Viewport *vp = display_getViewport();
            // The point lies 0.4 of the view width away on each axis, about 128 of 320 pixels, so
            // it stays near the view at every rotation.
            double metres = 0.4 * scale, perMetre = double(vp->viewMax) / scale;
            int32_t dx = static_cast<int32_t>(metres * vp->lonUnits / 4096.0);
            int32_t dy = static_cast<int32_t>(metres * vp->latUnits / 4096.0);
            // The expected offset is worked back from the truncated dx and dy, not from metres. At
            // scale 100 a metre is 3.2 pixels, so the fraction lost in whole world units would
            // otherwise count as projection error.
            double e = double(dx) * vp->lonMetres / 4096 * perMetre, n = double(dy) * vp->latMetres / 4096 * perMetre;
            double angle = rot * 2 * M_PI / 256, tolerance = 1 + 0.012 * std::hypot(e, n);
            int32_t sx, sy;
            display_projectPoint(&sx, &sy, vp->centre.x + dx, vp->centre.y + dy);
            EXPECT_NEAR(sx, 160 + e * std::cos(angle) - n * std::sin(angle), tolerance) << scale << " " << rot;
            EXPECT_NEAR(sy, -120 + e * std::sin(angle) + n * std::cos(angle), tolerance) << scale << " " << rot;
        }
    }
}

// Within a pixel near the centre; the corners carry the matrix rounding above.
TEST_F(Viewport2D, ScreenToWorldAndBackLandsWhereItStarted)
{
    for (uint32_t scale : {1000u, 4000u, 500000u, 16777216u})
        for (int rot : {0, 19, 64, 150}) {
            display_setScale(scale);
            display_setCentre(742000, 4373000);
            display_setRotation(rot);
            for (ScreenPoint p : std::vector<ScreenPoint>{{0, 0}, {319, -239}, {17, -200}, {160, -120}}) {
                int32_t x, y, sx, sy;
                display_unprojectPoint2D(&x, &y, p.x, p.y);
                display_projectPoint(&sx, &sy, x, y);
                // The allowance grows with the distance from the screen centre: 1 pixel at (160,
                // -120), and 1 + 0.012 * 200 = 3.4 pixels at the corner (0, 0).
                double tolerance = 1 + 0.012 * std::hypot(p.x - 160, p.y + 120);
                EXPECT_NEAR(sx, p.x, tolerance) << scale << " " << rot;
                EXPECT_NEAR(sy, p.y, tolerance) << scale << " " << rot;
            }
        }
}

TEST_F(Viewport2D, VisibleRectangleHasAMarginThatShrinksWithZoom)
{
    struct Case {
        uint32_t scale;
        int margin;
    } cases[] = {{1000, 4}, {2048, 3}, {8192, 1}, {1000000, 1}};
    for (const Case &c : cases) {
        display_setScale(c.scale);
        display_setCentre(742000, 4373000);
        const Rect *v = display_getVisibleRect();
        int32_t sx, sy;
        display_projectPoint(&sx, &sy, v->left, 4373000);
        EXPECT_NEAR(sx, -c.margin, 1) << c.scale;
        display_projectPoint(&sx, &sy, v->right, 4373000);
        EXPECT_NEAR(sx, 319 + c.margin, 1) << c.scale;
        display_projectPoint(&sx, &sy, 742000, v->top);
        EXPECT_NEAR(sy, c.margin, 1) << c.scale;
        EXPECT_TRUE(display_isPointVisible(v->left, v->top));
        EXPECT_FALSE(display_isPointVisible(v->left - 1, v->top));
        // Rect fields run left, bottom, right, top, so this one shares only the corner point of
        // the visible rectangle. Edges are inclusive: the shared point counts as visible, and one
        // unit further right does not.
        Rect touching = {v->right, v->top, v->right + 10, v->top + 10};
        EXPECT_TRUE(display_isRectVisible(&touching));
        touching.left++;
        EXPECT_FALSE(display_isRectVisible(&touching));
    }
}

TEST_F(Viewport2D, PanMovesTheMapWithTheFingerAndClampsLatitude)
{
    for (int rot : {0, 64, 100}) {
        display_setScale(1000);
        display_setCentre(742000, 4373000);
        display_setRotation(rot);
        // The delta is in screen directions whatever the rotation, so the old centre must show up
        // 32 pixels right and 20 pixels down each time.
        display_panByScreenDelta(32, -20);
        int32_t sx, sy;
        display_projectPoint(&sx, &sy, 742000, 4373000);
        EXPECT_NEAR(sx, 160 + 32, 1) << rot;
        EXPECT_NEAR(sy, -120 - 20, 1) << rot;
    }
    // The loop leaves the rotation at 100; it must be 0 for the downward drag to move the centre
    // straight north, far past the 10000 units left before the limit.
    display_setRotation(0);
    display_setScale(16777216);
    display_setCentre(0, 7990000);
    display_panByScreenDelta(0, -200);
    int32_t x, y;
    display_getCentre(&x, &y);
    EXPECT_EQ(y, 8000000);
}

TEST_F(Viewport2D, FitTakesTheDecidingSideAndSurvivesAWholeWorld)
{
    display_setCentre(0, 0);
    WorldPoint c;
    int32_t scale;
    Rect wide = {0, 0, 10000, 1000}; // 11130 m by 1113 m at the equator
    display_fitRectangle(&wide, &c, &scale);
    EXPECT_EQ(c.x, 5000);
    EXPECT_EQ(c.y, 500);
    EXPECT_EQ(scale, (10000 * 4559) >> 12);
    // The geocoder reaches the fit through the map engine's hook, installed at the start.
    WorldPoint hooked;
    int32_t hookedScale;
    engeo_fitRectangle(&wide, &hooked, &hookedScale);
    EXPECT_EQ(hookedScale, scale);
    Rect tall = {0, 0, 1000, 10000};
    display_fitRectangle(&tall, &c, &scale);
    // The scale is metres across the 320 pixel width, so a height that decides is stretched by 320
    // / 240: 11130 m gives 14840.
    EXPECT_EQ(scale, ((10000 * 4559) >> 12) * 320 / 240);
    // The whole world across: the metres pass 2^32 / 4559 units and must not wrap.
    Rect world = {-18000000, -100000, 18000000, 100000};
    display_fitRectangle(&world, &c, &scale);
    EXPECT_EQ(c.x, 0);
    // This is about 40069336 m, above the 16777216 that display_setScale accepts, so the fit
    // returns its scale without that limit.
    EXPECT_NEAR(scale, 36000000.0 * 4559 / 4096, 1);
    Rect extreme = {2147000000, 0, 2147483000, 0};
    display_fitRectangle(&extreme, &c, &scale);
    // Left plus right is 4294483000, beyond int32_t, so the midpoint has to be formed without a
    // 32-bit sum.
    EXPECT_EQ(c.x, 2147241500);
}

TEST_F(Viewport2D, FillWorldRectCoversOnlyItsPartInView)
{
    display_setScale(1000);
    display_setCentre(742000, 4373000);
    // Constructing the surface makes it the current drawing target, and its pixels start at 0, so
    // a 0 read back below means nothing was drawn there.
    DisplaySurface s(320, 240, 16);
    Viewport frame;
    display_copyViewport(&frame);
    Rect east = {742000, 4300000, 800000, 4400000}; // the right half of the view and beyond
    direct_fillWorldRect(&east, &frame, 0x2222);
    EXPECT_EQ(s.at(300, -120), 0x2222);
    EXPECT_EQ(s.at(170, -5), 0x2222);
    EXPECT_EQ(s.at(150, -120), 0);
    Rect everything = {700000, 4300000, 800000, 4400000};
    direct_fillWorldRect(&everything, &frame, 0x3333);
    EXPECT_EQ(s.at(0, 0), 0x3333);
    EXPECT_EQ(s.at(319, -239), 0x3333);
}

TEST(Direct, EmptyRectanglesAndUnions)
{
    Rect r, other = {-5, 3, 10, 20};
    direct_setEmpty(&r);
    EXPECT_TRUE(direct_isEmpty(&r));
    // A union with an empty rectangle must give the other one unchanged, so accumulating bounds
    // can start from direct_setEmpty.
    direct_union(&r, &other);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 20);
    Rect more = {-10, 5, 0, 30};
    direct_union(&r, &more);
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.top, 30);
    WorldPoint p;
    // Vertically (3 + 30) / 2 is 16.5, and the centre drops the half.
    direct_centre(&r, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 16);
    // The last argument is half the side: 4 + 3 = 7 and 6 + 3 = 9.
    direct_square(&r, 4, 6, 3);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.top, 9);
}

TEST(Direct, FramedBoxKeepsItsCornersInTheFillColour)
{
    DisplaySurface s(8, 6, 8);
    // Both ends are inclusive: columns 1 to 6 and rows -1 to -4. The first colour is the fill, the
    // second the frame.
    Rect box = {1, -4, 6, -1};
    direct_drawFramed(&box, 7, 9);
    auto at = [&](int x, int y) { return s.at(x, y); };
    EXPECT_EQ(at(1, -1), 7); // corners
    EXPECT_EQ(at(6, -4), 7);
    EXPECT_EQ(at(3, -1), 9); // edges
    EXPECT_EQ(at(1, -2), 9);
    EXPECT_EQ(at(6, -3), 9);
    EXPECT_EQ(at(3, -2), 7); // inside
    EXPECT_EQ(at(0, 0), 0);  // outside
}

} // namespace

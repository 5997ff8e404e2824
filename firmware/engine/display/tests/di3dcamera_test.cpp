// Tests of the 3D camera: the defaults and clamps, the integer projections and the footprint
// against a floating-point camera built here from tilt, heading, distance and field of view,
// the screen-to-ground round trip, depth factors and the label fonts by depth.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/display/difonts.h"
#include "engine/graphics/grfont.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A pinhole camera in a metric frame (x scaled by cos latitude), built from the view's four
// parameters with vectors and a perspective divide.
struct RefCamera {
    // Positions are in world units and focal in pixels; cosLat converts between east-west world
    // units and the metric frame.
    double cosLat, cx, cy, cz, focal, scx, scy;
    double fwd[3], right[3], up[3];
    // Both are angles in radians; the margin widens the view when the footprint is checked.
    double halfV, margin;

    RefCamera(double tiltDeg, double headingDeg, int32_t distance, double halfFovHDeg, int32_t lat, int32_t lon,
              int w = 320, int h = 240)
    {
        double t = tiltDeg * kPi / 180, hd = headingDeg * kPi / 180, fh = halfFovHDeg * kPi / 180;
        // Latitude comes in 1/100000 degree, so 18000000 stands for 180 degrees and 4373000 for
        // 43.73.
        cosLat = std::cos(lat * kPi / 18000000.0);
        // The vertical half angle follows from the aspect ratio: 45 degrees across on 320 by 240
        // gives atan(0.75), about 36.87 degrees.
        halfV = std::atan(std::tan(fh) * h / w);
        // The centre is not on the view axis but half of halfV below it, in the lower part of the
        // picture. Tilt 54 gives b of about 35.57 degrees, so distance 250 puts the camera at
        // height 203.
        double b = t - halfV / 2;
        cz = std::round(distance * std::cos(b));
        // Rounded because the camera under test holds whole world units; the tests compare the
        // positions for equality. Dividing by cosLat turns metres back into east-west units.
        cx = std::round(lon - distance * std::sin(b) * std::sin(hd) / cosLat);
        cy = std::round(lat - distance * std::sin(b) * std::cos(hd));
        // Tilt is measured from straight down: tilt 0 gives (0, 0, -1), and heading 0 looks north.
        double look[3] = {std::sin(t) * std::sin(hd), std::sin(t) * std::cos(hd), -std::cos(t)};
        double r[3] = {std::cos(hd), -std::sin(hd), 0};
        std::memcpy(fwd, look, sizeof look);
        std::memcpy(right, r, sizeof r);
        // up = right x forward
        up[0] = r[1] * look[2] - r[2] * look[1];
        up[1] = r[2] * look[0] - r[0] * look[2];
        up[2] = r[0] * look[1] - r[1] * look[0];
        focal = std::round((w / 2) / std::tan(fh));
        // Integer division on purpose, matching the camera's whole-pixel centre: 159 and -119 for
        // 320 by 240.
        scx = (w - 1) / 2;
        scy = (0 + (1 - h)) / 2;
        // A lower camera gets a wider margin; height 203 falls into the 0.01 step.
        margin = cz < 100 ? 0.12 : cz < 200 ? 0.05 : cz < 400 ? 0.01 : cz < 800 ? 0.005 : 0.001;
    }
    // Metric offset of a world point from the camera.
    void offset(double x, double y, double z, double out[3]) const
    {
        out[0] = (x - cx) * cosLat;
        out[1] = y - cy;
        out[2] = z - cz;
    }
    static double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    bool project(double x, double y, double *sx, double *sy) const
    {
        double p[3];
        offset(x, y, 0, p);
        double d = dot(p, fwd);
        // Points beside, behind or almost at the camera have no usable projection, and the outputs
        // stay unset.
        if (d <= 1) return false;
        *sx = scx + focal * dot(p, right) / d;
        *sy = scy + focal * dot(p, up) / d;
        return true;
    }
    // The ground point on the ray (up, right, depth) in camera units.
    void ground(double u, double r, double d, double *x, double *y) const
    {
        double dir[3];
        for (int k = 0; k < 3; k++) dir[k] = u * up[k] + r * right[k] + d * fwd[k];
        // Stretches the ray until it has dropped by the camera height. A ray that is level or
        // points upwards never meets the ground ahead, so callers must not pass one.
        double s = -cz / dir[2];
        *x = cx + s * dir[0] / cosLat;
        *y = cy + s * dir[1];
    }
    // The ground point at depth d on the plane through the camera at right/depth ratio rr.
    void groundAtDepth(double rr, double d, double *x, double *y) const
    {
        double r = rr * d;
        // Solves for the up component that puts the point on the ground at the given depth. up[2]
        // is the sine of the tilt, so this cannot be used at tilt 0.
        double u = (-cz - r * right[2] - d * fwd[2]) / up[2];
        double dir[3];
        for (int k = 0; k < 3; k++) dir[k] = u * up[k] + r * right[k] + d * fwd[k];
        *x = cx + dir[0] / cosLat;
        *y = cy + dir[1];
    }
};

// Each test starts from an initialised engine in 3D mode, so settings made by one test do not
// carry into the next through the setters.
class Camera3DTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        di3Dengi_init();
        di3Dengi_set3DMode(1);
    }
    // Sets all parameters and then begins a frame, which brings the derived values the tests read
    // up to date. Heading is passed on in 1/10000 degree, and fov is half the horizontal angle,
    // like the reference's halfFovHDeg.
    void setView(double tilt, double heading, int32_t distance, int32_t lat, int32_t lon, double fov = 45)
    {
        di3Dengi_setTiltAngle(tilt);
        di3Dengi_setHeading(static_cast<int32_t>(std::lround(heading * 10000)));
        di3Dengi_setCameraDistance(distance);
        di3Dengi_setFieldOfView(fov);
        di3Dengi_setCentre(lat, lon);
        di3Dengi_beginFrame();
    }
};

TEST_F(Camera3DTest, DefaultsMatchTheCameraOfTheNavigationView)
{
    di3Dengi_setCentre(4373000, 742000);
    di3Dengi_beginFrame();
    const Camera3D &c = *di3Dengi_getCamera();
    EXPECT_NEAR(c.halfFovV, std::atan(0.75), 1e-12);
    EXPECT_EQ(c.focalInt, 160);
    // The same height the reference formula gives for tilt 54 and distance 250: 250 * cos(35.57
    // degrees) is about 203.4.
    EXPECT_EQ(c.cameraZ, 203);
    EXPECT_DOUBLE_EQ(c.margin, 0.01);
    EXPECT_EQ(c.farBounded, 1);
    // 1827, which is within the 4095 that the high-camera test allows for a stored depth, so no
    // shift is needed.
    EXPECT_EQ(c.farDistance, 9 * 203);
    EXPECT_EQ(c.depthShift, 0); // the store's keys are exactly the projected depths here
    EXPECT_EQ(c.footprintPlanes.planes[2], DI3D_FAR);
    EXPECT_EQ(c.footprintPlanes.planes[4], DI3D_END);
    EXPECT_EQ(c.screenCentreX, 159);
    EXPECT_EQ(c.screenCentreY, -119);
}

TEST_F(Camera3DTest, SettersClampAndMarkDirtyOnlyOnChange)
{
    // Not-a-number must end up at 0, while infinity is clamped like any large tilt.
    struct {
        double tilt;
        double stored;
    } tilts[] = {{70, 65}, {-5, 0}, {NAN, 0}, {30, 30}, {INFINITY, 65}};
    for (auto &t : tilts) {
        di3Dengi_setTiltAngle(t.tilt);
        EXPECT_NEAR(di3Dengi_getTiltAngle(), t.stored, 1e-9) << t.tilt;
    }
    // Both ends of the range, the values just at them, and INT32_MIN, which cannot be negated in
    // 32 bits.
    struct {
        int32_t in, out;
    } distances[] = {{50, 70}, {70, 70}, {25000, 20000}, {-1, 70}, {INT32_MIN, 70}, {300, 300}};
    for (auto &d : distances) {
        di3Dengi_setCameraDistance(d.in);
        EXPECT_EQ(di3Dengi_getCameraDistance(), d.out) << d.in;
    }
    // Minus 90 degrees wraps to 270, and 270 * 256 / 360 is 192.
    di3Dengi_setHeading(-900000);
    EXPECT_EQ(di3Dengi_getHeadingAngle(), 192); // 270 degrees
    // Only the sign is checked: wrapping the most negative input must not leave a negative
    // heading.
    di3Dengi_setHeading(INT32_MIN);
    EXPECT_GE(di3Dengi_getCamera()->heading, 0.0);
    di3Dengi_setCentre(9000000, 0);
    EXPECT_EQ(di3Dengi_getCamera()->centreY, 8000000);
    di3Dengi_setCentre(-9000000, 0);
    EXPECT_EQ(di3Dengi_getCamera()->centreY, -8000000);

    di3Dengi_setTiltAngle(40);
    // Beginning the frame clears the dirty mark, so the next checks show that an equal tilt leaves
    // it clear and a different one sets it.
    di3Dengi_beginFrame();
    EXPECT_EQ(di3Dengi_getCamera()->dirty, 0);
    di3Dengi_setTiltAngle(40);
    EXPECT_EQ(di3Dengi_getCamera()->dirty, 0);
    di3Dengi_setTiltAngle(41);
    EXPECT_EQ(di3Dengi_getCamera()->dirty, 1);

    // Field of view: NaN and out of range keep half the angle within 1..89 degrees.
    for (double fov : {double(NAN), 0.0, -10.0, 90.0, 1e9}) {
        di3Dengi_setFieldOfView(fov);
        double h = di3Dengi_getCamera()->halfFovH * 180 / kPi;
        EXPECT_GE(h, 1.0) << fov;
        EXPECT_LE(h, 89.0) << fov;
        // The focal length is derived at the start of a frame. Even at 89 degrees it is 160 /
        // tan(89), about 2.8, so its integer form must stay above zero.
        di3Dengi_beginFrame();
        EXPECT_GT(di3Dengi_getCamera()->focalInt, 0) << fov;
    }
}

TEST_F(Camera3DTest, ScreenRectanglesAreClampedNeverInverted)
{
    // The screen spans x from 0 to 319 and y from -239 to 0. An inverted rectangle keeps its left
    // and top edges and shrinks to one pixel; one wholly to the right collapses onto column 319.
    struct {
        int32_t l, b, r, t;
        int32_t wl, wb, wr, wt;
    } cases[] = {
        {-10, -300, 400, 10, 0, -239, 319, 0},
        {100, -50, 50, -100, 100, -100, 100, -100}, // inverted: one pixel
        {400, 0, 500, 0, 319, 0, 319, 0},
        {10, -200, 300, -20, 10, -200, 300, -20},
    };
    for (auto &c : cases) {
        di3Dengi_setScreenRect(c.l, c.b, c.r, c.t);
        const Camera3D &cam = *di3Dengi_getCamera();
        EXPECT_EQ(cam.left, c.wl);
        EXPECT_EQ(cam.bottom, c.wb);
        EXPECT_EQ(cam.right, c.wr);
        EXPECT_EQ(cam.top, c.wt);
        EXPECT_GE(cam.width, 1);
        EXPECT_GE(cam.height, 1);
        // A one-pixel rectangle is the hard case: the focal length derived from it must still be
        // finite.
        di3Dengi_beginFrame();
        EXPECT_TRUE(std::isfinite(cam.focal));
    }
}

TEST_F(Camera3DTest, ProjectionsAndFootprintMatchAFloatCamera)
{
    // The fixed seed gives the same sample points on each run, so a failure can be repeated.
    std::mt19937 rng(24);
    const double tilts[] = {0, 10, 30, 54, 65};
    const double headings[] = {0, 37, 90, 181, 300};
    const int32_t distances[] = {70, 250, 1000, 5000, 20000};
    const int32_t lats[] = {0, 4373000, 6000000, 7500000};
    int checked = 0;
    // 5 tilts, 5 headings, 5 distances and 4 latitudes make 500 views.
    for (double tilt : tilts)
        for (double heading : headings)
            for (int32_t distance : distances)
                for (int32_t lat : lats) {
                    const int32_t lon = 742000;
                    setView(tilt, heading, distance, lat, lon);
                    const Camera3D &c = *di3Dengi_getCamera();
                    // Must be given the same values as setView, including its default half angle
                    // of 45.
                    RefCamera ref(tilt, heading, distance, 45, lat, lon);
                    // Compared exactly, since both sides round the position to whole units; the
                    // checks below rely on a shared camera position.
                    ASSERT_EQ(c.cameraZ, ref.cz);
                    ASSERT_EQ(c.cameraX, ref.cx);
                    ASSERT_EQ(c.cameraY, ref.cy);

                    // Footprint corners: the ground under the view's edges, widened by the margins.
                    double ta = std::tan(ref.halfV + ref.margin), tb = std::tan(45 * kPi / 180 + 2 * ref.margin);
                    double xs[4], ys[4];
                    // Corners 0 and 1 lie under the lower edge of the view, 2 and 3 under the far
                    // one.
                    ref.ground(-ta, tb, 1, &xs[0], &ys[0]);
                    ref.ground(-ta, -tb, 1, &xs[1], &ys[1]);
                    // With a steep tilt the upper edge looks above the horizon: 65 + 36.87 degrees
                    // is past 90, and that ray never reaches the ground. The far corners are then
                    // taken at the far distance instead.
                    if (c.farBounded) {
                        ref.groundAtDepth(tb, c.farDistance, &xs[2], &ys[2]);
                        ref.groundAtDepth(-tb, c.farDistance, &xs[3], &ys[3]);
                    } else {
                        ref.ground(ta, tb, 1, &xs[2], &ys[2]);
                        ref.ground(ta, -tb, 1, &xs[3], &ys[3]);
                    }
                    double l = xs[0], r = xs[0], b = ys[0], t = ys[0];
                    for (int i = 1; i < 4; i++) {
                        l = std::fmin(l, xs[i]);
                        r = std::fmax(r, xs[i]);
                        b = std::fmin(b, ys[i]);
                        t = std::fmax(t, ys[i]);
                    }
                    const Rect &f = c.footprintBounds;
                    // One unit for rounding to whole coordinates in either direction, plus a
                    // little slack.
                    ASSERT_NEAR(f.left, l, 1.01) << tilt << " " << heading << " " << distance << " " << lat;
                    ASSERT_NEAR(f.right, r, 1.01);
                    ASSERT_NEAR(f.bottom, b, 1.01);
                    ASSERT_NEAR(f.top, t, 1.01);
                    // Looking straight down, all ground has the same depth, so there is no far
                    // edge to bound.
                    if (tilt == 0) { EXPECT_EQ(c.farBounded, 0); }

                    // Ground points seen on the screen project back within a pixel, by every path.
                    std::uniform_real_distribution<double> sxr(2, 317), syr(-237, -2);
                    for (int k = 0; k < 20; k++) {
                        double sx = sxr(rng), sy = syr(rng);
                        double x, y;
                        // Casts the ray through a random screen position, so the samples are
                        // points the view really shows.
                        ref.ground(sy - ref.scy, sx - ref.scx, ref.focal, &x, &y);
                        double depth = 0;
                        {
                            double p[3];
                            // Depth is taken at the rounded position, because that is the point
                            // projected below.
                            ref.offset(std::round(x), std::round(y), 0, p);
                            depth = RefCamera::dot(p, ref.fwd);
                        }
                        // Points past the far distance are outside the footprint. Very near ones
                        // are skipped because one world unit covers many pixels there, 160 / 25 =
                        // 6.4 at the limit.
                        if (depth > c.farDistance || depth < 25) continue;
                        int32_t wx = int32_t(std::lround(x)), wy = int32_t(std::lround(y));
                        double ex, ey;
                        // The expected position comes from the rounded point, not from sx and sy,
                        // or the rounding would count as a projection error.
                        ASSERT_TRUE(ref.project(wx, wy, &ex, &ey));
                        int32_t px, py;
                        di3Dengi_projectWorldPoint(&px, &py, wx, wy);
                        // The 64-bit path divides toward zero, the 32-bit one shifts (floors): one
                        // pixel either side of the reference rounded the same way.
                        EXPECT_NEAR(px, ref.scx + std::trunc(ex - ref.scx), 1.0) << "world " << tilt << " " << heading;
                        EXPECT_NEAR(py, ref.scy + std::trunc(ey - ref.scy), 1.0) << "world " << tilt << " " << heading;
                        ScreenPoint g = di3Dengi_projectGroundPoint(wx - c.cameraX, wy - c.cameraY);
                        EXPECT_NEAR(g.x, std::floor(ex), 1.0) << "ground " << tilt << " " << heading << " " << distance;
                        EXPECT_NEAR(g.y, std::floor(ey), 1.0) << "ground " << tilt << " " << heading << " " << distance;
                        // Ground lies at minus the camera height relative to the camera, so the
                        // general projection must agree exactly with the ground one.
                        ScreenPoint v = di3Dengi_projectPoint3D(wx - c.cameraX, wy - c.cameraY, -c.cameraZ);
                        EXPECT_EQ(v.x, g.x);
                        EXPECT_EQ(v.y, g.y);
                        // Back to the ground and onto the screen again.
                        WorldPoint back = di3Dengi_screenToGround(g.x, g.y);
                        double bx, by;
                        ASSERT_TRUE(ref.project(back.x, back.y, &bx, &by));
                        // Within a pixel and a half, plus the pixels one world unit covers so close.
                        double tol = 1.5 + ref.focal / depth;
                        EXPECT_NEAR(bx, g.x, tol) << "round trip " << tilt << " " << heading << " " << distance;
                        EXPECT_NEAR(by, g.y, tol) << "round trip " << tilt << " " << heading << " " << distance;
                        checked++;
                    }
                }
    // Guards against the depth filter discarding nearly everything: of the 10000 samples more than
    // half must have been compared.
    EXPECT_GT(checked, 5000);
}

TEST_F(Camera3DTest, DepthFactorsShrinkWithDistance)
{
    setView(54, 0, 250, 4373000, 742000);
    const Camera3D &c = *di3Dengi_getCamera();
    int32_t dist, factor;
    // Directly below the camera the factor is at its cap and the distance at its lower bound.
    di3Dengi_getDepthFactorRel(0, 0, &dist, &factor);
    EXPECT_EQ(factor, c.maxDepthFactor);
    EXPECT_EQ(dist, c.nearestDistance);
    di3Dengi_getDepthFactorRel(0, 10 * c.cameraZ, &dist, &factor);
    // The factor is 128 times camera height over distance, cut to an integer: 128 / 10 gives 12.
    EXPECT_EQ(factor, 12);
    EXPECT_EQ(dist, 10 * c.cameraZ);
    Rect spanning = {-10, 100, 10, 200};
    EXPECT_EQ(di3Dengi_getRectDepthFactorRel(&spanning, &dist, &factor), c.maxDepthFactor);
    // The distance is the larger of the two axis gaps, not their sum: the gap in x, 4 times the
    // camera height, exceeds the 500 in y. The factor is then 32.
    Rect ahead = {4 * c.cameraZ, 500, 5 * c.cameraZ, 600};
    EXPECT_EQ(di3Dengi_getRectDepthFactorRel(&ahead, &dist, &factor), (c.cameraZ << 7) / (4 * c.cameraZ));
    EXPECT_EQ(di3Dengi_getRectDistance(&ahead), 4 * c.cameraZ);
    // The camera is inside this rectangle, so there is no gap and the result falls back to the
    // larger of the nearest distance and the camera height.
    Rect around = {-5, -5, 5, 5};
    EXPECT_EQ(di3Dengi_getRectDistance(&around), c.nearestDistance > c.cameraZ ? c.nearestDistance : c.cameraZ);
    // A point far beyond any factor still gets one, never zero.
    di3Dengi_getDepthFactorRel(INT32_MAX, 0, &dist, &factor);
    EXPECT_EQ(factor, 1);
    // Depth grows along the view and is the ground depth of the screen point.
    int32_t d0 = di3Dengi_getGroundDepthRel(0, 100), d1 = di3Dengi_getGroundDepthRel(0, 1000);
    EXPECT_LT(d0, d1);
    ScreenPoint s = di3Dengi_projectGroundPoint(0, 1000);
    // The screen point was rounded to a pixel, and far away a pixel spans much ground, so the
    // tolerance grows with depth: two percent plus two units.
    EXPECT_NEAR(di3Dengi_getScreenPointDepth(s.x, s.y), d1, d1 / 50 + 2);
}

TEST_F(Camera3DTest, ThresholdsFollowTheCameraAndHighCamerasShiftDepths)
{
    setView(54, 0, 20000, 4373000, 742000);
    const Camera3D &c = *di3Dengi_getCamera();
    EXPECT_GT(c.depthShift, 0);
    // Depths must fit 12 bits after the shift, which a camera this high cannot reach unshifted.
    EXPECT_LE(c.farDistance >> c.depthShift, 4095);
    EXPECT_EQ(c.lonScaleInv, 32768 / c.lonScale);
}

// At file scope because the font table and the label slot hold pointers to these entries.
GraphFont g_fonts[6];

TEST_F(Camera3DTest, LabelFontsGetSmallerWithDepth)
{
    // The font table is global, so the old one is kept and put back at the end; the local table
    // ceases to exist with this test.
    GraphFont *const *saved = graph_getFontTable();
    // Deliberately unsorted and with one 4-point font, so that both the ordering and the size
    // filter are exercised.
    const uint32_t sizes[] = {8, 14, 4, 10, 12, 18};
    GraphFont *table[8] = {};
    for (int i = 0; i < 6; i++) {
        g_fonts[i] = {};
        std::strcpy(g_fonts[i].name, "Label");
        g_fonts[i].pointSize = sizes[i];
        g_fonts[i].bold = 1;
        table[i] = &g_fonts[i];
    }
    graph_setFontTable(table);
    // This font becomes the fallback that the last check expects when no label font qualifies.
    difonts_setFont(7, &g_fonts[0]);
    di3Dengi_initLabelFonts();
    ASSERT_EQ(di3Dengi_getLabelFontCount(), 5);
    // Five of the family above 4 points, largest first: 18, 14, 12, 10, 8.
    struct {
        int32_t depth;
        uint32_t size;
    } cases[] = {{0, 18}, {99, 18}, {100, 14}, {199, 14}, {200, 12}, {450, 10}, {800, 8}, {100000, 8}};
    // The pairs 99 and 100, and 199 and 200, pin the exact depths where the font changes; the last
    // case shows that any greater depth keeps the smallest one.
    for (auto &c : cases) EXPECT_EQ(di3Dengi_getLabelFont(c.depth)->pointSize, c.size) << c.depth;

    // Only fonts of 4 points or less: the slot's own font, never none.
    for (int i = 0; i < 6; i++) g_fonts[i].pointSize = 3;
    // Changing the sizes in place is not enough; the label list has to be built again to drop the
    // fonts.
    di3Dengi_initLabelFonts();
    EXPECT_EQ(di3Dengi_getLabelFontCount(), 0);
    EXPECT_EQ(di3Dengi_getLabelFont(300), &g_fonts[0]);
    graph_setFontTable(saved);
}

} // namespace

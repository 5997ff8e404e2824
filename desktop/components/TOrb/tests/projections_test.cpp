// Tests of the globe view and its models: fitting and centring, clamped properties, zoom limits,
// model switches, clip codes, far-side and flat chains, surfaces, graticule and flat references.
#include "OrbFlatProjections.h"
#include "OrbXML.h"
#include "testorb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {
// Degrees are rounded to whole global units before projecting, as for any point of the view. The
// pixel is returned even when the point is hidden, so a caller that cares about visibility must
// pass the flag.
QPoint Project(TOrbProjection &p, Extended lonDeg, Extended latDeg, bool *visible = nullptr)
{
    QPoint s;
    const bool v = p.GeoToScreen(DegreesToOrbUnits(lonDeg), DegreesToOrbUnits(latDeg), s);
    if (visible)
        *visible = v;
    return s;
}

// Takes out the initial tilt of 23.5 degrees and any turn, so longitude 0 on the equator faces the
// viewer. The Z rotation is left alone.
void Flatten(TOrbProjection &p)
{
    p.SetFloatProperty(pcXRotation, 0);
    p.SetFloatProperty(pcYRotation, 0);
}
} // namespace

TEST(Projection, ConstructionFitsTheSphereAndCentresTheOrigin)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    EXPECT_EQ(p.GetProjectionClass(), QStringLiteral("TSphericalPrj"));
    EXPECT_EQ(p.XOrigin(), 400);
    EXPECT_EQ(p.YOrigin(), 300);
    // The sphere's diameter fills the smaller side of the canvas, 600 of 800 by 600 pixels.
    EXPECT_DOUBLE_EQ(double(p.ScaleFactor()), 600.0 / (2.0 * OrbEarthRadius));
    EXPECT_EQ(p.XRotation(), 23.5L);
    EXPECT_EQ(p.MaxLatitude(), 90);
    EXPECT_EQ(p.MinLongitude(), -180);
    EXPECT_EQ(p.ModelFlags, mfProjectWhole | mfTexture);
    EXPECT_EQ(p.MeridianSteps, 36);
    // A view cannot exist without its globe, and the constructor refuses null.
    EXPECT_THROW(TOrbProjection(nullptr), EOrbException);
}

TEST(Projection, SphereWithoutRotationShowsLongitudeZeroNorthUp)
{
    TTestOrb g;
    TOrbProjection &p = g.P();
    Flatten(p);
    bool visible = false;
    EXPECT_EQ(Project(p, 0, 0, &visible), QPoint(p.XOrigin(), p.YOrigin()));
    EXPECT_TRUE(visible);
    // Screen y grows downward, so a place further north has the smaller y.
    EXPECT_LT(Project(p, 0, 45).y(), p.YOrigin());
    EXPECT_GT(Project(p, 45, 0).x(), p.XOrigin());
    Project(p, 180, 0, &visible);
    EXPECT_FALSE(visible);
    // exactly on the limb counts as seen
    Project(p, 90, 0, &visible);
    EXPECT_TRUE(visible);
    // a raised point just behind the limb is seen where it sticks out
    QPoint s;
    // At 91 degrees the raised point projects to (R + 2,000,000) * sin 91, about 1,950,000 units
    // outside the radius R, so the globe does not cover it. Without the height R * sin 91 stays
    // inside the disc and the point is hidden.
    EXPECT_TRUE(p.PointToScreen(MakePointH(DegreesToOrbUnits(91), 0, 2000000), s));
    EXPECT_FALSE(p.PointToScreen(MakePointH(DegreesToOrbUnits(91), 0, 0), s));
    // the far-side pass sees exactly the hidden points
    p.FarSidePass = 1;
    // The flag turns the answer round: the same two points as before, with the opposite
    // visibility.
    Project(p, 180, 0, &visible);
    EXPECT_TRUE(visible);
    Project(p, 0, 0, &visible);
    EXPECT_FALSE(visible);
}

TEST(Projection, ScreenToGeoOffTheDiscFails)
{
    TTestOrb g;
    TOrbProjection &p = g.P();
    TOrbPoint pt;
    // The disc is fitted inside the canvas, so the canvas corner lies outside it.
    EXPECT_FALSE(p.ScreenToGeo(0, 0, pt));
    // A miss still writes the point. Its latitude is half a circle, twice what a real place can
    // have, so it cannot be mistaken for a hit.
    EXPECT_EQ(pt, (TOrbPoint{OrbHalfCircle, OrbHalfCircle, 0}));
    EXPECT_EQ(p.GetCenterLatitude(), 23.5L); // tilted towards the north by XRotation
    EXPECT_NEAR(double(p.GetCenterLongitude()), 0.0, 1e-6);
    p.SetCenterLongitude(30);
    p.SetCenterLatitude(-10);
    // Both are read only after both were set, so a latitude setter that disturbed the longitude
    // would show here.
    EXPECT_NEAR(double(p.GetCenterLongitude()), 30.0, 1e-3);
    EXPECT_NEAR(double(p.GetCenterLatitude()), -10.0, 1e-3);
}

TEST(Projection, FloatPropertiesClampAndIgnoreEqualValues)
{
    TTestOrb g;
    TOrbProjection &p = g.P();
    // Limits clamp, while angles wrap: 190 becomes 190 - 360 = -170. A smallest zoom of 0 is
    // raised to 3e-8, which keeps the scale above zero.
    const struct { int index; Extended value, stored; } cases[] = {
        {pcMaxLatitude, 95, 90},   {pcMinLatitude, -95, -90}, {pcMaxLongitude, 200, 180},
        {pcMinLongitude, -200, -180}, {pcMaxZoom, 5, 3},      {pcMinZoom, 0.5L, 0.5L}, {pcMinZoom, 0, 3e-8L},
        {pcYRotation, 190, -170},  {pcCentralMeridian, 12.5L, 12.5L},
    };
    for (const auto &c : cases) {
        p.SetFloatProperty(c.index, c.value);
        EXPECT_EQ(p.GetFloatProperty(c.index), c.stored) << c.index;
    }
    // The last row of the table left the meridian at 12.5, so setting it again changes nothing and
    // must not cause a redraw.
    const int before = g.Redraws;
    p.SetFloatProperty(pcCentralMeridian, 12.5L);
    EXPECT_EQ(g.Redraws, before);
    p.SetFloatProperty(pcXRotation, 120); // the sphere keeps its tilt within 90 degrees
    EXPECT_EQ(p.XRotation(), 90);
}

// Takes one view through the zoom limit, the fitting value 0, values that leave the scale alone,
// and zooming about the canvas centre. The steps build on each other, since each starts from the
// scale and origin the last one left.
TEST(Projection, ScaleFactorFitsClampsAndKeepsTheCentre)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    int zoomed = 0;
    g.OnZoomed = [&] { ++zoomed; };
    p.SetScaleFactor(5);
    // The request of 5 is cut to the default largest zoom, and the zoom event still comes once.
    EXPECT_EQ(p.ScaleFactor(), 3);
    EXPECT_EQ(zoomed, 1);
    // The altitude is the reciprocal of scale times tan 50, rounded to a whole number. At scale 3
    // that is about 0.28, which gives 0.
    EXPECT_EQ(p.Altitude(), OrbRound32(1 / (3 * std::tan(50 * OrbPi / 180))));
    // The canvas in global units: 800 / 3 rounds to 267 and 600 / 3 is 200.
    EXPECT_EQ(g.ViewRect(), QRect(0, 0, 267, 200));
    // Moves the origin away first, so that the fit has something to put back.
    p.SetOrigin(QPoint(100, 50));
    p.SetScaleFactor(0); // the whole model again, centred
    EXPECT_EQ(p.XOrigin(), 400);
    EXPECT_EQ(p.YOrigin(), 300);
    EXPECT_DOUBLE_EQ(double(p.ScaleFactor()), 600.0 / (2.0 * OrbEarthRadius));
    const Extended s = p.ScaleFactor();
    // A negative scale and a change of about one millionth both leave the scale as it was.
    p.SetScaleFactor(-1);
    p.SetScaleFactor(s + 1e-12L);
    EXPECT_EQ(p.ScaleFactor(), s);
    // zooming about the canvas centre keeps the point there
    p.SetOrigin(QPoint(300, 200));
    // With the origin away from the canvas centre, a zoom that scaled about the origin would carry
    // this place off. The tolerance is two pixels at the new scale, about a million units.
    TOrbPoint before, after;
    ASSERT_TRUE(p.ScreenToGeo(400, 300, before));
    p.SetScaleFactor(s * 2);
    ASSERT_TRUE(p.ScreenToGeo(400, 300, after));
    EXPECT_NEAR(after.Longitude, before.Longitude, 2 / double(s * 2));
    EXPECT_NEAR(after.Latitude, before.Latitude, 2 / double(s * 2));
    // Altitude 0 does not mean an endless zoom; it brings the fitted scale back.
    p.SetAltitude(0);
    EXPECT_DOUBLE_EQ(double(p.ScaleFactor()), double(s));
}

TEST(Projection, ZoomingFarFromTheOriginStopsAtTheEdgeOfTheRange)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    // Zooming from the fitted scale to 3 multiplies distances by about three million, and the
    // origin with them. Both coordinates must stop at the end of their own side; wrapping round
    // would flip their signs.
    p.SetOrigin(QPoint(2000000000, -2000000000));
    g.ZoomToRect(QRect(0, 0, 10, 10)); // the new origin lies far beyond 32 bits
    EXPECT_EQ(p.ScaleFactor(), 3);
    EXPECT_EQ(p.GetOrigin(), QPoint(INT32_MAX, INT32_MIN));
}

TEST(Projection, SwitchingModelsKeepsThePointUnderTheCentre)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    p.SetFloatProperty(pcYRotation, -40);
    TOrbPoint centre;
    ASSERT_TRUE(p.ScreenToGeo(400, 300, centre));
    // The name is found whatever its case, and the model reports it in the registered spelling.
    p.SetProjectionClass(QStringLiteral("tcartesianprj"));
    EXPECT_EQ(p.GetProjectionClass(), QStringLiteral("TCartesianPrj"));
    // The flags belong to the model, so the sphere's mfProjectWhole must be gone after the switch.
    EXPECT_EQ(p.ModelFlags, mfTexture);
    TOrbPoint now;
    ASSERT_TRUE(p.ScreenToGeo(400, 300, now));
    // Two pixels expressed in global units, since the centre is read back through whole pixels in
    // both models.
    const Extended tolerance = 2 / p.ScaleFactor();
    EXPECT_NEAR(now.Longitude, centre.Longitude, double(tolerance));
    EXPECT_NEAR(now.Latitude, centre.Latitude, double(tolerance));

    EXPECT_THROW(p.SetProjectionClass(QStringLiteral("TNoSuchPrj")), EOrbException);
    try {
        p.SetProjectionClass(QStringLiteral("TNoSuchPrj"));
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Class TNoSuchPrj not found"));
    }
    // A failed switch throws before the old model is given up, so the view stays usable.
    EXPECT_EQ(p.GetProjectionClass(), QStringLiteral("TCartesianPrj"));
}

namespace {
// A class the registry can create by name but which is no projection model. It exists only to get
// past the lookup and fail on its kind.
class TNotAModel : public TOrbENVPersistent {
    ORB_CLASS(TNotAModel, TOrbENVPersistent)
public:
    static TOrbRoot *NewInstance(TOrbRoot *) { return new TNotAModel; }
    void LoadEnvironment(const OrbXML_Element *) override {}
    OrbXML_Element *SaveEnvironment() override { return new OrbXML_Element; }
};
} // namespace

TEST(Projection, AClassOfTheWrongKindIsRefused)
{
    // Without registration the lookup itself would fail, with the message for an unknown class
    // instead of the one checked below.
    RegisterOrbClass<TNotAModel>();
    TTestOrb g;
    try {
        g.P().SetProjectionClass(QStringLiteral("TNotAModel"));
        FAIL() << "no exception";
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Class TNotAModel does not inherit from TProjectionModel"));
    }
    EXPECT_EQ(g.P().GetProjectionClass(), QStringLiteral("TSphericalPrj"));
}

TEST(Projection, FlatMapsPanWhenTheGlobeIsTurned)
{
    TTestOrb g;
    TOrbProjection &p = g.P();
    p.SetProjectionClass(QStringLiteral("TCartesianPrj"));
    const Extended meridian = p.CentralMeridian();
    // A flat map has no globe to turn, so the change of 30 degrees is handed to the central
    // meridian, which wraps like any angle.
    p.SetFloatProperty(pcYRotation, p.YRotation() + 30); // yaCentralMeridian by default
    EXPECT_NEAR(double(p.CentralMeridian()), double(NormalizeDegrees(meridian + 30)), 1e-9);

    p.SetYAxisChanges(TYAxisChanges::yaXOrigin);
    p.SetFloatProperty(pcCentralMeridian, 0);
    const int32_t x0 = p.XOrigin();
    p.SetFloatProperty(pcYRotation, p.YRotation() + 10);
    // In this mode the meridian stays and the map slides instead. Ten degrees are 54,000,000
    // units, times the scale in pixels, and turning east moves the map to the left.
    EXPECT_EQ(p.XOrigin(), x0 - OrbRound32(10 * OrbUnitsPerDegree * p.ScaleFactor()));

    const int32_t y0 = p.YOrigin();
    p.SetFloatProperty(pcXRotation, p.XRotation() + 5); // xaYOrigin
    // Tilting by five degrees moves the origin down the screen, because y grows downward.
    EXPECT_EQ(p.YOrigin(), y0 + OrbRound32(5 * OrbUnitsPerDegree * p.ScaleFactor()));

    // Albers handles only its parallels: turning it does not pan it
    p.SetProjectionClass(QStringLiteral("TAlbersEqualAreaConicPrj"));
    // Read after the switch, since changing the model may move the origin to keep the centre.
    const int32_t ax = p.XOrigin();
    const Extended am = p.CentralMeridian();
    p.SetFloatProperty(pcYRotation, p.YRotation() + 10);
    EXPECT_EQ(p.XOrigin(), ax);
    EXPECT_EQ(p.CentralMeridian(), am);
}

TEST(Projection, AFlatCloneTurnsLikeItsOriginal)
{
    // the model remembers the last rotations it panned for; a clone must remember the same
    for (const char *model : {"TCartesianPrj", "TMercatorPrj", "TTestCartesianPrj"}) {
        SCOPED_TRACE(model);
        TTestOrb g;
        TOrbProjection &p = g.P();
        p.SetProjectionClass(QLatin1String(model));
        p.SetYAxisChanges(TYAxisChanges::yaXOrigin);
        // The turn comes before cloning, so the remembered rotation is no longer the initial one.
        // A clone that remembered 0 instead of 15 would pan by 25 degrees on the next step, where
        // the original pans by 10.
        p.SetFloatProperty(pcYRotation, 15);
        std::unique_ptr<TOrbProjection> clone(p.Clone());
        // Both get the same relative changes, so any difference afterwards comes from state the
        // clone did not take over.
        for (TOrbProjection *q : {&p, clone.get()}) {
            q->SetFloatProperty(pcXRotation, q->XRotation() + 5);
            q->SetFloatProperty(pcYRotation, q->YRotation() + 10);
        }
        EXPECT_EQ(clone->GetOrigin(), p.GetOrigin());
        EXPECT_EQ(Project(*clone, 40, 20), Project(p, 40, 20));
    }
}

TEST(Projection, UsingMinMaxLimitsSwitchesToPlateCarree)
{
    TTestOrb g;
    TOrbProjection &p = g.P();
    // Moved off 0 first, so that the reset below is seen to happen.
    p.SetFloatProperty(pcCentralMeridian, 40);
    p.SetUseMinMaxLimits(true);
    EXPECT_EQ(p.GetProjectionClass(), QStringLiteral("TCartesianPrj"));
    EXPECT_EQ(p.CentralMeridian(), 0);
    EXPECT_EQ(p.YAxisChanges(), TYAxisChanges::yaXOrigin);
    p.SetProjectionClass(QStringLiteral("TMercatorPrj"));
    // The limits go with the plate carrée map, so choosing another model switches them off.
    EXPECT_FALSE(p.UseMinMaxLimits());
}

TEST(Projection, ClipCodeTellsEdgesAndOutside)
{
    TTestOrb g(100, 100);
    // In these rows bit 1 is left, 2 right, 4 above and 8 below; the high digit describes the
    // first point, the low digit the second. With (10,-5) above and (120,50) to the right the code
    // is 0x42. A side in both digits, as in 0x11 or 0x88, puts the whole chain outside.
    const struct { std::vector<QPoint> pts; bool visible; int code; } cases[] = {
        {{{10, 10}, {90, 90}}, true, 0},
        {{{-10, 10}, {50, 50}}, true, 0x10},           // crosses the left edge
        {{{10, -5}, {120, 50}}, true, 0x40 | 0x2},     // top and right
        {{{-50, 10}, {-10, 50}}, false, 0x11},         // wholly left
        {{{10, 110}, {50, 150}}, false, 0x88},         // wholly below
        {{{-10, -10}, {110, 110}}, true, 0x50 | 0xA},  // covers the canvas
    };
    for (const auto &c : cases) {
        for (size_t i = 0; i < c.pts.size(); ++i)
            ScreenPointBuffer[i] = c.pts[i];
        // Starts at a value no row expects, so a call that leaves the code unset fails.
        int code = -1;
        EXPECT_EQ(g.P().Model()->ClipCode(int32_t(c.pts.size()), code), c.visible);
        EXPECT_EQ(code, c.code);
    }
    int code = 77;
    // A single point makes no line: the answer is false and the caller's code stays untouched.
    EXPECT_FALSE(g.P().Model()->ClipCode(1, code));
    EXPECT_EQ(code, 77);
}

TEST(Projection, TestBoundsSamplesBothHalvesAcrossTheSeam)
{
    TTestOrb g(400, 200);
    TOrbProjection &p = g.P();
    p.SetProjectionClass(QStringLiteral("TCartesianPrj"));
    p.SetScaleFactor(0); // the whole world fills the canvas
    // Every bit is set beforehand, so the check shows that the call clears these bits and does not
    // merely leave them alone.
    uint16_t state = 0xFFFF;
    // The rectangle is given as west, south, width and height; here it is the full circle round a
    // thin band at the equator.
    EXPECT_TRUE(p.Model()->TestBounds({-OrbHalfCircle, -10, int32_t(OrbFullCircle), 20}, state));
    EXPECT_EQ(state & 0x3C30, 0);

    // show only the far west edge of the map: 180 W .. 150 W
    const Extended s = 400.0L / (30 * OrbUnitsPerDegree);
    p.SetScaleFactor(s);
    // Thirty degrees fill 400 pixels, so 180 degrees are 2400. With the origin there, 180 W falls
    // on x = 0 and 150 W on x = 400.
    p.SetOrigin(QPoint(OrbRound32(180 * OrbUnitsPerDegree * s), 100));
    // Ten degrees from 175 E reach 175 W. Only the last five are on screen, in the first 67
    // pixels, so testing the eastern half alone would miss the rectangle.
    const TOrbRect fiji{DegreesToOrbUnits(175), DegreesToOrbUnits(-1), DegreesToOrbUnits(10), DegreesToOrbUnits(2)};
    state = 0;
    EXPECT_TRUE(p.Model()->TestBounds(fiji, state)); // only its part west of 180 is on screen
    EXPECT_TRUE(state & rsNearSide);
    // From 150 E to 170 E everything lies beyond x = 4400, far to the right of the canvas.
    const TOrbRect east{DegreesToOrbUnits(150), 0, DegreesToOrbUnits(20), DegreesToOrbUnits(1)};
    EXPECT_FALSE(p.Model()->TestBounds(east, state));
}

TEST(Projection, TestBoundsMarksTheSidesOfTheSphere)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    Flatten(p);
    // The same variable goes through all the calls, so marks left over from one rectangle would
    // spoil the next: the front one must lose the far-side mark the limb set.
    uint16_t state = 0;
    const TOrbRect back{DegreesToOrbUnits(150), DegreesToOrbUnits(-10), DegreesToOrbUnits(20), DegreesToOrbUnits(20)};
    EXPECT_FALSE(p.Model()->TestBounds(back, state));
    // From 60 to 120 E it straddles the limb at 90, so it has a part on each side.
    const TOrbRect limb{DegreesToOrbUnits(60), DegreesToOrbUnits(-10), DegreesToOrbUnits(60), DegreesToOrbUnits(20)};
    EXPECT_TRUE(p.Model()->TestBounds(limb, state));
    EXPECT_EQ(state & (rsNearSide | rsFarSide), rsNearSide | rsFarSide);
    const TOrbRect front{DegreesToOrbUnits(-10), DegreesToOrbUnits(-10), DegreesToOrbUnits(20), DegreesToOrbUnits(20)};
    EXPECT_TRUE(p.Model()->TestBounds(front, state));
    EXPECT_EQ(state & (rsNearSide | rsFarSide | 0x3C00), rsNearSide);
    // In the far-side pass the rectangle refused at first is the one to draw.
    p.FarSidePass = 1;
    EXPECT_TRUE(p.Model()->TestBounds(back, state));
    EXPECT_EQ(state & (rsNearSide | rsFarSide), rsFarSide);
}

TEST(Projection, ChainsOnTheFarSideDropOrFollowTheLimb)
{
    // Run with and without the point cache, since both ways must give the same chain.
    for (uint32_t options : {uint32_t(goCache3DPoints), uint32_t(0)}) {
        TTestOrb g(800, 600);
        g.Options = options;
        TOrbProjection &p = g.P();
        Flatten(p);
        TPointStore back;
        // Seven points from 120 E round to 120 W, zigzagging between 20 N and 20 S. All are at
        // least 30 degrees behind the limb, so none is visible.
        for (int lon = 120; lon <= 240; lon += 20)
            back.Add(DegreesToPoint(lon, lon % 40 ? 20 : -20));
        // Without following the limb a hidden chain vanishes; with it the points are brought out
        // to the edge of the disc, so that a filled shape stays closed.
        EXPECT_EQ(p.Model()->ProjectPointStore(back, 0, false), 0);
        const int32_t n = p.Model()->ProjectPointStore(back, 0, true);
        ASSERT_GT(n, 1);
        const Extended r = p.ScaleFactor() * OrbEarthRadius;
        for (int32_t i = 0; i < n; ++i) {
            const QPoint s = ScreenPointBuffer[size_t(i)];
            // Each point has to lie on the circle of the globe's radius, within the rounding of
            // one pixel.
            EXPECT_NEAR(double(Hypotenuse(s.x() - p.XOrigin(), s.y() - p.YOrigin())), double(r), 1.0);
        }
    }
}

TEST(Projection, FlatChainsDropInvisibleAndNearlyEqualPoints)
{
    TTestOrb g(800, 400);
    TOrbProjection &p = g.P();
    p.SetProjectionClass(QStringLiteral("TCartesianPrj"));
    p.SetScaleFactor(0);
    TPointStore chain;
    chain.Add(DegreesToPoint(0, 0));
    chain.Add(MakePoint(100, 100)); // well within one pixel of the first
    chain.Add(DegreesToPoint(10, 0));
    chain.Add({DegreesToOrbUnits(20), DegreesToOrbUnits(91), 0}); // beyond the pole: off the map
    chain.Add(DegreesToPoint(20, 10));
    // The chain is written from index 5 and the result is the index after its last point: three
    // points kept, 5 + 3 = 8. It is not a count of points.
    EXPECT_EQ(p.Model()->ProjectPointStore(chain, 5, false), 8);
    EXPECT_EQ(ScreenPointBuffer[5], Project(p, 0, 0));
    EXPECT_EQ(ScreenPointBuffer[6], Project(p, 10, 0));
    EXPECT_EQ(ScreenPointBuffer[7], Project(p, 20, 10));
}

TEST(Projection, AChainLongerThanTheBuffersIsProjectedWhole)
{
    TTestOrb g(800, 400);
    TOrbProjection &p = g.P();
    p.SetProjectionClass(QStringLiteral("TCartesianPrj"));
    p.SetScaleFactor(1e-3L); // one pixel per thousand units: every point is kept
    TPointStore chain;
    // More points than the buffers start with, so the projection has to enlarge them and not stop
    // or write past the end.
    const int32_t n = OrbScreenBufferPoints + 5000;
    chain.SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        chain.SetPoint(i, MakePoint(i * 2000 - 300000000, (i % 2) * 2000));
    EXPECT_EQ(p.Model()->ProjectPointStore(chain, 0, false), n);
    EXPECT_GE(int64_t(ScreenPointBuffer.size()), n);
    // The clipping buffer has to grow along with the screen buffer, since a chain of this length
    // may go through both.
    EXPECT_GE(ClipPointBuffer.size(), ScreenPointBuffer.size());
    EXPECT_EQ(ScreenPointBuffer[size_t(n - 1)], Project(p, OrbUnitsToDegrees((n - 1) * 2000 - 300000000), 0));
    // the spherical model alike
    p.SetProjectionClass(QStringLiteral("TSphericalPrj"));
    p.SetScaleFactor(1e-3L);
    Flatten(p);
    // For the sphere only passing the initial size is asked for, not an exact count.
    EXPECT_GT(p.Model()->ProjectPointStore(chain, 0, true), OrbScreenBufferPoints);
}

TEST(Projection, SurfacesAndGraticule)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    TRecordingCanvas &c = g.Recorder();
    // Without a texture the globe is a single polygon of 90 points, beginning due east of the
    // centre.
    p.Model()->PaintSurface();
    ASSERT_EQ(c.Drawn.size(), 1u);
    ASSERT_EQ(c.Drawn[0].size(), 90u);
    EXPECT_EQ(c.Calls.back().B, 0x3C02);
    const Extended r = p.ScaleFactor() * OrbEarthRadius;
    EXPECT_EQ(c.Drawn[0][0], QPoint(p.XOrigin() + OrbRound32(r), p.YOrigin()));
    for (const QPoint &q : c.Drawn[0])
        EXPECT_NEAR(double(Hypotenuse(q.x() - p.XOrigin(), q.y() - p.YOrigin())), double(r), 1.0);

    g.Texture = true;
    p.Model()->PaintSurface();
    EXPECT_GT(g.Triangles, 0); // the textured sphere goes out as triangles
    // The outline from the first call is still the only polygon, so the texture replaced it and
    // was not drawn on top.
    EXPECT_EQ(c.Drawn.size(), 1u);

    p.Model()->PaintGraticule();
    ASSERT_EQ(g.Lines.size(), 24u + 24u); // 24 meridians, 6 parallels in four halves
    // 480,600,000 units are 89 degrees, so this meridian starts one degree short of the pole,
    // where the meridians would all run together.
    EXPECT_EQ(g.Lines[0].A, MakePoint(-OrbHalfCircle, 480600000));
    EXPECT_EQ(g.Lines[0].Steps, 36);
    // The end is one unit short of 180 degrees, or 972,000,000, which keeps it on the eastern side
    // of the seam.
    EXPECT_EQ(g.Lines[24].B, MakePoint(971999999, 0));
    EXPECT_EQ(g.Lines[24].Steps, 72);

    g.Texture = false;
    p.SetProjectionClass(QStringLiteral("TMercatorPrj"));
    p.SetFloatProperty(pcCentralMeridian, 90);
    p.Model()->PaintSurface();
    ASSERT_EQ(c.Drawn.back().size(), 108u);
    // the outline is the map's edge, drawn as if the central meridian were 0
    EXPECT_EQ(c.Drawn.back()[0], Project(p, -90, -90)); // the far west edge lies at 90 W with meridian 90
    // Painting works as if the meridian were 0, so this catches a painter that leaves the view
    // changed.
    EXPECT_EQ(p.CentralMeridian(), 90);
}

TEST(Projection, EnvironmentRoundTripRestoresTheView)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("projection.env"));
    TTestOrb a(640, 480);
    TOrbProjection &p = a.P();
    // The class is chosen before its parallels, because a model can bring parallels of its own
    // when it is made and would overwrite values set earlier.
    p.SetProjectionClass(QStringLiteral("TAlbersEqualAreaConicPrj"));
    p.SetFloatProperty(pcFirstParallel, 29.5L);
    p.SetFloatProperty(pcSecondParallel, 45.5L);
    p.SetFloatProperty(pcCentralMeridian, -96);
    p.SetFloatProperty(pcZRotation, 12);
    p.SetFloatProperty(pcMaxZoom, 2);
    p.SetXAxisChanges(TXAxisChanges::xaNoAction);
    // The scale comes before the origin, since zooming moves the origin to hold the canvas centre.
    p.SetScaleFactor(2e-6L);
    p.SetOrigin(QPoint(123, -45));
    p.SaveEnvironmentFile(file);

    TTestOrb b(640, 480);
    TOrbProjection &q = b.P();
    q.LoadEnvironmentFile(file);
    EXPECT_EQ(q.GetProjectionClass(), QStringLiteral("TAlbersEqualAreaConicPrj"));
    for (int index : {pcFirstParallel, pcSecondParallel, pcCentralMeridian, pcZRotation, pcMaxZoom, pcMinZoom})
        EXPECT_NEAR(double(q.GetFloatProperty(index)), double(p.GetFloatProperty(index)), 1e-12) << index;
    // Compared as a ratio, because against a scale of 2e-6 an absolute error of 1e-12 would be a
    // loose test.
    EXPECT_NEAR(double(q.ScaleFactor() / p.ScaleFactor()), 1.0, 1e-12);
    EXPECT_EQ(q.XOrigin(), 123);
    EXPECT_EQ(q.YOrigin(), -45);
    EXPECT_EQ(q.XAxisChanges(), TXAxisChanges::xaNoAction);
    // The properties could all match while something the model derives from them was stale; equal
    // pixels rule that out for these points.
    for (Extended lon : {-120.0L, -96.0L, -70.0L})
        EXPECT_EQ(Project(q, lon, 40), Project(p, lon, 40));

    // a clone sees the same map, its constructor's parallels notwithstanding
    std::unique_ptr<TOrbProjection> clone(p.Clone());
    // The clone's model is made anew with its own starting parallels, so the view's values have to
    // be copied after that.
    EXPECT_EQ(clone->FirstParallel(), 29.5L);
    EXPECT_EQ(Project(*clone, -80, 30), Project(p, -80, 30));

    p.SetProjectionClass(QStringLiteral("TTestCartesianPrj"));
    p.SetFloatProperty(pcZRotation, 30);
    std::unique_ptr<TOrbProjection> turned(p.Clone());
    EXPECT_EQ(turned->GetProjectionClass(), QStringLiteral("TTestCartesianPrj"));
    // The turned map depends on the Z rotation, so a clone that missed it would put this point
    // elsewhere.
    EXPECT_EQ(Project(*turned, 40, 20), Project(p, 40, 20));
}

// One view passes through the models in turn, and settings such as the meridian at 20 carry over
// from step to step. Moving a block therefore changes what the later ones start from.
TEST(FlatModels, ReferencePointsOfEachModel)
{
    TTestOrb g(1000, 1000);
    TOrbProjection &p = g.P();
    TOrbPoint back;
    // the screen origin maps back to the centre: (meridian, parallel) or (meridian, 0)
    p.SetProjectionClass(QStringLiteral("TAzimuthal2EquidistantPrj"));
    EXPECT_EQ(p.ModelFlags, mfProjectWhole | mfTexture);
    EXPECT_EQ(p.MeridianSteps, 180);
    p.SetFloatProperty(pcCentralMeridian, 20);
    p.SetFloatProperty(pcCentralParallel, 30);
    ASSERT_TRUE(p.ScreenToGeo(p.XOrigin(), p.YOrigin(), back));
    EXPECT_EQ(back, DegreesToPoint(20, 30));
    p.SetProjectionClass(QStringLiteral("TEquidistantPrj"));
    ASSERT_TRUE(p.ScreenToGeo(p.XOrigin(), p.YOrigin(), back));
    // The parallel is still 30 from the step before, yet the origin lies on the equator: this
    // model ignores it.
    EXPECT_EQ(back, DegreesToPoint(20, 0));
    // 30 degrees west on the equator lies left of the origin and comes back
    bool visible = false;
    const QPoint west = Project(p, -10, 0, &visible);
    EXPECT_TRUE(visible);
    EXPECT_LT(west.x(), p.XOrigin());
    ASSERT_TRUE(p.ScreenToGeo(west.x(), west.y(), back));
    EXPECT_NEAR(back.Longitude, DegreesToOrbUnits(-10), 1 / double(p.ScaleFactor()));
    // with the parallel at 0 both azimuthal models draw the same picture
    p.SetFloatProperty(pcCentralParallel, 0);
    std::vector<QPoint> equatorial;
    // Offsets from the origin are kept instead of pixels, because the switch to the other model
    // may move the origin.
    for (int lon = -150; lon <= 150; lon += 50)
        equatorial.push_back(Project(p, lon, lon / 3) - p.GetOrigin());
    p.SetProjectionClass(QStringLiteral("TAzimuthalEquidistantPrj"));
    for (size_t i = 0; i < equatorial.size(); ++i) {
        const int lon = -150 + int(i) * 50;
        const QPoint q = Project(p, lon, lon / 3) - p.GetOrigin();
        EXPECT_LE(std::abs(q.x() - equatorial[i].x()), 1);
        EXPECT_LE(std::abs(q.y() - equatorial[i].y()), 1);
    }
    // the antipode of the centre has no place on the map
    Project(p, -160, 0, &visible);
    EXPECT_FALSE(visible);

    // Peters is narrower and taller than Behrmann
    p.SetProjectionClass(QStringLiteral("TBehrmannCylEqualAreaPrj"));
    EXPECT_EQ(p.FirstParallel(), 30);
    const QPoint behrmann = Project(p, 100, 60);
    p.SetProjectionClass(QStringLiteral("TPetersPrj"));
    EXPECT_EQ(p.FirstParallel(), 45);
    // The x distance goes with the cosine of the standard parallel and y with its reciprocal. At
    // latitude 60 the height is sin 60 / cos 45 = 1.22 radii for Peters against sin 60 / cos 30 =
    // 1 for Behrmann.
    const QPoint peters = Project(p, 100, 60);
    EXPECT_LT(std::abs(peters.x() - p.XOrigin()), std::abs(behrmann.x() - p.XOrigin()));
    EXPECT_GT(std::abs(peters.y() - p.YOrigin()), std::abs(behrmann.y() - p.YOrigin()));
    // at the standard parallel 0 the cylinder is Lambert's: y = sin(latitude)
    p.SetProjectionClass(QStringLiteral("TCylEqualAreaPrj"));
    p.SetFloatProperty(pcFirstParallel, 0);
    p.SetScaleFactor(1);
    // Half the radius of 309,397,209.37 units, which rounds to 154,698,605 pixels at scale 1.
    EXPECT_EQ(p.YOrigin() - Project(p, 0, 30).y(), OrbRound32(std::sin(OrbPi / 6) * OrbHalfCircle / OrbPi));

    // Albers with both parallels at 0 uses n = 1
    p.SetProjectionClass(QStringLiteral("TAlbersEqualAreaConicPrj"));
    p.SetFloatProperty(pcFirstParallel, 0);
    p.SetFloatProperty(pcSecondParallel, 0);
    const QPoint a = Project(p, 20, 0, &visible);
    EXPECT_TRUE(visible);
    // With n = 1 and both parallels at 0 the radius is sqrt(1 - 2 sin(latitude)), so it is 1 on
    // the equator and the angle is simply the distance from the meridian.
    const Extended rho = 1, theta = 20 * OrbPi / 180 - p.CentralMeridian() * OrbPi / 180;
    EXPECT_EQ(a.x() - p.XOrigin(), OrbRound32(rho * std::sin(theta) * OrbHalfCircle / OrbPi * p.ScaleFactor()));
    // beyond 30 degrees the n = 1 cone has no place for a point
    Project(p, 20, 40, &visible);
    // At 40 degrees 1 - 2 sin 40 is about -0.29 and has no square root; the limit is sin(latitude)
    // = 0.5.
    EXPECT_FALSE(visible);

    // Sinusoidal and Bonne with meridian 20: the origin maps back to 20 degrees
    for (const char *cls : {"TSinusoidalPrj", "TBonnePrj"}) {
        p.SetProjectionClass(QLatin1String(cls));
        p.SetFloatProperty(pcCentralMeridian, 20);
        p.SetFloatProperty(pcFirstParallel, 45);
        ASSERT_TRUE(p.ScreenToGeo(p.XOrigin(), p.YOrigin(), back)) << cls;
        // Only the longitude is compared, since the origin of the Bonne map lies on its standard
        // parallel and that of the sinusoidal map on the equator.
        EXPECT_EQ(back.Longitude, DegreesToOrbUnits(20)) << cls;
    }
    // the apex of the Bonne cone is a point of the map
    const QPoint apex = Project(p, 77, 90, &visible);
    EXPECT_TRUE(visible);
    // The cosine of the latitude is 0 at the pole, so longitude 77 has no effect and the point
    // falls on the central meridian.
    EXPECT_EQ(apex.x(), p.XOrigin());
}

TEST(FlatModels, AzimuthalMapsDrawTheWorldAsACircle)
{
    TTestOrb g(800, 600);
    TOrbProjection &p = g.P();
    p.SetProjectionClass(QStringLiteral("TEquidistantPrj"));
    p.Model()->PaintSurface();
    const auto &pts = g.Recorder().Drawn.back();
    ASSERT_EQ(pts.size(), 90u);
    // Distances from the centre are true, so the antipode, half a great circle away, puts the rim
    // at pi times the radius.
    const Extended r = OrbPi * OrbEarthRadius * p.ScaleFactor();
    EXPECT_EQ(pts[0], QPoint(p.XOrigin() + OrbRound32(r), p.YOrigin()));
    // Halfway through the 90 points, 180 degrees round from the first, so a circle of the wrong
    // shape or centre would show.
    EXPECT_NEAR(double(Hypotenuse(pts[45].x() - p.XOrigin(), pts[45].y() - p.YOrigin())), double(r), 1.0);
}

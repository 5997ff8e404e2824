// Every projection model against PROJ on a grid that takes in the seam, the poles and the
// edges of validity, and the azimuthal equidistant distances and bearings against GeodSolve.

#include "OrbFlatProjections.h"
#include "oracles.h"
#include "testorb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The definitions are joined from text, so PROJ parses the digits exactly as written. With the
// radius equal to the units in one radian, PROJ's results come out directly in global units and
// need only the scale factor to become pixels.
const std::string K = "309397209.37064453276"; // the radian factor: radius of the flat models
const std::string R3D = "309397230";           // the sphere of the 3-D model

// One model with the view to try it in. Setup runs before Definition, which takes the projection
// because the sphere's centre can only be read from the finished view. The flags choose which
// points are exempt from the plain comparison or handled differently.
struct TModelCase {
    const char *Class;
    std::function<void(TOrbProjection &)> Setup;
    std::function<std::string(TOrbProjection &)> Definition;
    bool Spherical = false;
    bool Azimuthal = false;
    bool ClampPoles = false; // Mercator: the poles are clamped before projecting
};

// Seventeen significant digits bring a double back unchanged when PROJ parses the text.
std::string Num(Extended v) { return QString::number(double(v), 'g', 17).toStdString(); }

// Albers and Bonne appear twice: once with the parallels the model starts with, which the
// definition then has to name, and once with parallels set by the case. The same holds for
// Behrmann and Peters, whose 30 and 45 are never set here.
std::vector<TModelCase> Models()
{
    // The degree value is captured by copy, because the returned function runs long after this
    // call has ended.
    auto meridian = [](Extended cm) { return [cm](TOrbProjection &p) { p.SetFloatProperty(pcCentralMeridian, cm); }; };
    return {
        {"TSphericalPrj", [](TOrbProjection &p) { p.SetFloatProperty(pcYRotation, 40); },
         [](TOrbProjection &p) {
             // An orthographic definition needs the point facing the viewer, not rotations, so the
             // inverse at the screen origin supplies it. The result is only as fine as one pixel,
             // which is why callers set the scale first.
             TOrbPoint c;
             p.ScreenToGeo(p.XOrigin(), p.YOrigin(), c);
             return "+proj=ortho +R=" + R3D + " +lat_0=" + Num(OrbUnitsToDegrees(c.Latitude)) +
                    " +lon_0=" + Num(OrbUnitsToDegrees(c.Longitude));
         },
         true},
        {"TCartesianPrj", meridian(20), [](TOrbProjection &) { return "+proj=eqc +R=" + K + " +lon_0=20"; }},
        {"TMercatorPrj", meridian(-30), [](TOrbProjection &) { return "+proj=merc +R=" + K + " +lon_0=-30"; }, false,
         false, true},
        {"TTestCartesianPrj", [](TOrbProjection &p) { p.SetFloatProperty(pcZRotation, 30); },
         [](TOrbProjection &) {
             // The plain map is turned by 30 degrees after projection: x' = x cos - y sin and y' =
             // x sin + y cos. A point 90 degrees east on the equator, x = 486,000,000, goes to
             // about 420,888,346 and 243,000,000.
             return "+proj=pipeline +step +proj=eqc +R=" + K + " +step +proj=affine +s11=" + Num(std::cos(OrbPi / 6)) +
                    " +s12=" + Num(-std::sin(OrbPi / 6)) + " +s21=" + Num(std::sin(OrbPi / 6)) + " +s22=" +
                    Num(std::cos(OrbPi / 6));
         }},
        {"TAzimuthal2EquidistantPrj",
         [](TOrbProjection &p) {
             p.SetFloatProperty(pcCentralMeridian, 10);
             p.SetFloatProperty(pcCentralParallel, 40);
         },
         [](TOrbProjection &) { return "+proj=aeqd +R=" + K + " +lat_0=40 +lon_0=10"; }, false, true},
        {"TAzimuthalEquidistantPrj",
         [](TOrbProjection &p) {
             p.SetFloatProperty(pcCentralMeridian, -60);
             p.SetFloatProperty(pcCentralParallel, -20);
         },
         [](TOrbProjection &) { return "+proj=aeqd +R=" + K + " +lat_0=-20 +lon_0=-60"; }, false, true},
        {"TEquidistantPrj", meridian(20), [](TOrbProjection &) { return "+proj=aeqd +R=" + K + " +lat_0=0 +lon_0=20"; },
         false, true},
        {"TCylEqualAreaPrj", meridian(0), [](TOrbProjection &) { return "+proj=cea +R=" + K + " +lat_ts=0"; }},
        {"TBehrmannCylEqualAreaPrj", meridian(15),
         [](TOrbProjection &) { return "+proj=cea +R=" + K + " +lat_ts=30 +lon_0=15"; }},
        {"TPetersPrj", meridian(0), [](TOrbProjection &) { return "+proj=cea +R=" + K + " +lat_ts=45"; }},
        {"TAlbersEqualAreaConicPrj", meridian(0),
         [](TOrbProjection &) { return "+proj=aea +R=" + K + " +lat_0=0 +lat_1=45 +lat_2=0"; }},
        {"TAlbersEqualAreaConicPrj",
         [](TOrbProjection &p) {
             p.SetFloatProperty(pcCentralMeridian, -96);
             p.SetFloatProperty(pcFirstParallel, 29.5L);
             p.SetFloatProperty(pcSecondParallel, 45.5L);
         },
         [](TOrbProjection &) { return "+proj=aea +R=" + K + " +lat_0=0 +lat_1=29.5 +lat_2=45.5 +lon_0=-96"; }},
        {"TBonnePrj", meridian(0), [](TOrbProjection &) { return "+proj=bonne +R=" + K + " +lat_1=90"; }},
        {"TBonnePrj",
         [](TOrbProjection &p) {
             p.SetFloatProperty(pcCentralMeridian, 20);
             p.SetFloatProperty(pcFirstParallel, 45);
         },
         [](TOrbProjection &) { return "+proj=bonne +R=" + K + " +lat_1=45 +lon_0=20"; }},
        {"TSinusoidalPrj", meridian(20), [](TOrbProjection &) { return "+proj=sinu +R=" + K + " +lon_0=20"; }},
    };
}

// Steps of 20 degrees meet both names of the seam, -180 and 180, as well as the central meridians
// at 20 and -60.
std::vector<Extended> Longitudes()
{
    std::vector<Extended> v;
    for (int d = -180; d <= 180; d += 20)
        v.push_back(d);
    // These lie 0.01 degree, or 54,000 units, inside the seam, or between the regular steps.
    for (Extended d : {-179.99L, 179.99L, 180.0L, 0.5L, -95.25L})
        v.push_back(d);
    return v;
}

// Both poles are in the steps, and 89.99 degrees adds points beside them, where Mercator grows
// fastest. With the longitudes this makes 24 by 16 = 384 points for each model.
std::vector<Extended> Latitudes()
{
    std::vector<Extended> v;
    for (int d = -90; d <= 90; d += 15)
        v.push_back(d);
    for (Extended d : {-89.99L, 89.99L, 0.25L})
        v.push_back(d);
    return v;
}

// Angle at the centre of the sphere between two points, in degrees.
Extended ArcDegrees(Extended lat1, Extended lon1, Extended lat2, Extended lon2)
{
    // The spherical law of cosines. For equal or opposite points rounding can carry the sum
    // slightly past 1 or -1, where a plain arc cosine gives no number.
    const Extended r = OrbPi / 180;
    const Extended c = std::sin(lat1 * r) * std::sin(lat2 * r) + std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2 - lon1) * r);
    return SafeArcCos(c) / r;
}

} // namespace

TEST(ProjectionOracle, EveryModelAgreesWithProjOnAGridWithSeamAndPoles)
{
    for (const TModelCase &m : Models()) {
        SCOPED_TRACE(m.Class);
        TTestOrb g(1000, 1000);
        TOrbProjection &p = g.P();
        p.SetProjectionClass(QLatin1String(m.Class));
        ASSERT_EQ(p.GetProjectionClass(), QLatin1String(m.Class));
        m.Setup(p);
        p.SetScaleFactor(1); // one pixel per global unit: the comparison sees every unit
        // The setter clamps to the zoom limits, so this shows that 1 was taken. The tolerances
        // below count pixels as global units and depend on it.
        ASSERT_EQ(p.ScaleFactor(), 1);
        // Setup and scale have to be in place by now, because the sphere's definition is read from
        // the view.
        const std::string def = m.Definition(p);
        SCOPED_TRACE(def);
        ProjOracle proj(def);
        ASSERT_TRUE(proj.Valid());
        const int tolerance = m.Spherical ? 2 : 1; // the 3-D model rounds its Cartesian point too
        TCustomProjectionModel &model = *p.Model();
        // The centre serves only to measure the arc to each point, which matters for the sphere's
        // limb and the azimuthal antipode. The sphere's centre follows from its rotations, so it
        // is replaced below.
        TOrbPoint centre{DegreesToOrbUnits(p.CentralMeridian()), DegreesToOrbUnits(p.CentralParallel()), 0};
        if (m.Spherical) {
            ASSERT_TRUE(p.ScreenToGeo(p.XOrigin(), p.YOrigin(), centre));
        }
        const Extended cm = p.CentralMeridian();
        int compared = 0, hidden = 0;
        for (Extended lonDeg : Longitudes()) {
            for (Extended latDeg : Latitudes()) {
                const int32_t lon = DegreesToOrbUnits(lonDeg), lat = DegreesToOrbUnits(latDeg);
                // The call leaves its result in the shared buffer at the given index, so it is
                // copied before another projection can overwrite it.
                const bool visible = model.PointLLToXY(MakePoint(lon, lat), 0);
                const QPoint got = ScreenPointBuffer[0];
                // PROJ gets the same clamped latitude as the model, one unit short of the pole at
                // 486,000,000, since Mercator's y is infinite at the pole itself.
                int32_t oracleLat = lat;
                if (m.ClampPoles)
                    oracleLat = std::clamp(lat, -485999999, 485999999);
                const Extended arc = ArcDegrees(OrbUnitsToDegrees(centre.Latitude), OrbUnitsToDegrees(centre.Longitude),
                                                latDeg, lonDeg);
                if (m.Spherical && std::fabs(arc - 90) < 1e-3L)
                    continue; // on the limb either answer is right
                // The antipode would be the whole rim of the map, so the model has to refuse it
                // and PROJ is not asked. For a centre at 20 E on the equator it is the grid point
                // 160 W on the equator.
                if (m.Azimuthal && arc > 179.999L) {
                    EXPECT_FALSE(visible) << "antipode " << double(lonDeg) << "," << double(latDeg);
                    continue;
                }
                // Exactly opposite the central meridian the map has two edges; either is right.
                const Extended dl = std::remainder(lonDeg - cm, 360.0L);
                // The remainder lies between -180 and 180, so both ends mean the seam. With the
                // meridian at 20, longitude -160 gives -180 and counts as on it.
                const bool onSeam = std::fabs(std::fabs(dl) - 180) < 1e-9L;
                std::vector<Extended> lonsRad;
                // Both edges are offered, each moved inward by a hair so that PROJ does not wrap
                // it to the other side. With the meridian at 20 they are 200 and -160 degrees. The
                // shift is far below one unit.
                if (onSeam)
                    lonsRad = {OrbAngleOf(cm * OrbUnitsPerDegree) + OrbPi - 1e-15L, OrbAngleOf(cm * OrbUnitsPerDegree) - OrbPi + 1e-15L};
                else
                    lonsRad = {OrbAngleOf(lon)};
                bool matched = false, projOk = false;
                QPoint want;
                for (Extended lr : lonsRad) {
                    double x, y;
                    if (!proj.Forward(double(lr), double(OrbAngleOf(oracleLat)), x, y))
                        continue;
                    // One accepted edge is enough. The last one accepted stays in want for the
                    // failure message.
                    projOk = true;
                    // beyond the 32-bit range (Mercator next to the pole) both stop at its edge
                    want = QPoint(ScreenCoord(p.XOrigin(), x * p.ScaleFactor()), ScreenCoord(p.YOrigin(), -y * p.ScaleFactor()));
                    // Widened to 64 bits, because two screen values at opposite ends of the 32-bit
                    // range would overflow when subtracted.
                    matched = matched || (std::abs(int64_t(want.x()) - got.x()) <= tolerance &&
                                          std::abs(int64_t(want.y()) - got.y()) <= tolerance);
                }
                // PROJ's orthographic projection refuses points behind the globe, so its refusal
                // is the expected answer for visibility. The flat models get no such allowance and
                // must place every remaining point.
                if (m.Spherical) {
                    EXPECT_EQ(visible, projOk) << double(lonDeg) << "," << double(latDeg);
                    if (!visible) {
                        ++hidden;
                        continue;
                    }
                }
                ASSERT_TRUE(projOk) << "PROJ refused " << double(lonDeg) << "," << double(latDeg);
                ASSERT_TRUE(visible) << double(lonDeg) << "," << double(latDeg);
                EXPECT_TRUE(matched) << double(lonDeg) << "," << double(latDeg) << ": got " << got.x() << "," << got.y()
                                     << " want " << want.x() << "," << want.y();
                ++compared;
            }
        }
        // Guards against a run in which the exemptions skipped nearly everything and nothing was
        // really compared.
        EXPECT_GT(compared, 100);
        if (m.Spherical) {
            EXPECT_GT(hidden, 50); // the far side is there and hidden
        }
    }
}

// Goes forward, back and forward again through buffer slots 0, 1 and 2, and compares on the
// screen. At this scale one pixel spans 10,000 units, so the geographic point itself cannot come
// back exactly.
TEST(ProjectionOracle, InverseBringsEveryScreenPointBack)
{
    for (const TModelCase &m : Models()) {
        SCOPED_TRACE(m.Class);
        TTestOrb g(1000, 1000);
        TOrbProjection &p = g.P();
        p.SetProjectionClass(QLatin1String(m.Class));
        m.Setup(p);
        p.SetScaleFactor(1e-4L); // a world of some 200,000 pixels: inverse steps of 10,000 units
        SCOPED_TRACE(m.Definition(p));
        TCustomProjectionModel &model = *p.Model();
        int checked = 0;
        // Thirteen longitudes by eleven latitudes, 143 points, kept 30 degrees from the seam and
        // 15 from the poles, where a pixel may belong to either edge or to many longitudes.
        for (int lonDeg = -150; lonDeg <= 150; lonDeg += 25) {
            for (int latDeg = -75; latDeg <= 75; latDeg += 15) {
                const TOrbPoint there = DegreesToPoint(lonDeg + Extended(p.CentralMeridian()), latDeg);
                if (!model.PointLLToXY(there, 0))
                    continue;
                const QPoint screen = ScreenPointBuffer[0];
                ASSERT_TRUE(model.XYToPointLL(screen.x(), screen.y(), 1)) << lonDeg << "," << latDeg;
                // The inverse stores its answer in the same integer buffer, longitude as x and
                // latitude as y.
                const TOrbPoint back = MakePoint(ScreenPointBuffer[1].x(), ScreenPointBuffer[1].y());
                ASSERT_TRUE(model.PointLLToXY(back, 2));
                EXPECT_LE(std::abs(ScreenPointBuffer[2].x() - screen.x()), 1) << lonDeg << "," << latDeg;
                EXPECT_LE(std::abs(ScreenPointBuffer[2].y() - screen.y()), 1) << lonDeg << "," << latDeg;
                ++checked;
            }
        }
        // The sphere hides part of the grid, so the bound is far below 143.
        EXPECT_GT(checked, 40);
    }
}

TEST(ProjectionOracle, AzimuthalEquidistantGivesGreatCircleDistanceAndBearing)
{
    // A northern, a southern and a nearly polar centre; at latitude 89 the bearings change quickly
    // with longitude.
    const struct { Extended cm, cp; } centres[] = {{10, 40}, {-150, -35}, {0, 89}};
    for (const auto &c : centres) {
        SCOPED_TRACE(double(c.cp));
        TTestOrb g(1000, 1000);
        TOrbProjection &p = g.P();
        p.SetProjectionClass(QStringLiteral("TAzimuthal2EquidistantPrj"));
        p.SetFloatProperty(pcCentralMeridian, c.cm);
        p.SetFloatProperty(pcCentralParallel, c.cp);
        p.SetScaleFactor(1);
        // Both lists grow together, so one index names a screen point and its geodesic, and
        // GeodSolve is asked for all of them in one go.
        std::vector<GeodInverse> cases;
        std::vector<QPoint> screens;
        for (int lon = -170; lon <= 180; lon += 35) {
            for (int lat = -80; lat <= 80; lat += 20) {
                const TOrbPoint pt = DegreesToPoint(lon, lat);
                if (!p.Model()->PointLLToXY(pt, 0))
                    continue;
                screens.push_back(ScreenPointBuffer[0]);
                // The rounded point is turned back into degrees, so the oracle solves for the
                // place that was really projected. Latitude comes before longitude here.
                cases.push_back({double(c.cp), double(c.cm), double(OrbUnitsToDegrees(pt.Latitude)),
                                 double(OrbUnitsToDegrees(pt.Longitude))});
            }
        }
        ASSERT_GT(cases.size(), 50u);
        SolveGeodesics(cases, double(OrbRadiansToUnits)); // fails the test when GeodSolve is missing
        for (size_t i = 0; i < cases.size(); ++i) {
            // The screen's y grows downward, so its difference is taken the other way round to
            // make north positive.
            const Extended dx = screens[i].x() - p.XOrigin(), dy = p.YOrigin() - screens[i].y();
            const Extended distance = Hypotenuse(dx, dy) / p.ScaleFactor();
            EXPECT_NEAR(double(distance), cases[i].Distance, 2.0) << cases[i].Lat2 << "," << cases[i].Lon2;
            // Near the centre the rounding to whole pixels swings the direction widely, and the
            // centre itself has none.
            if (distance < 1e6L)
                continue;
            // East is passed first, which gives a bearing clockwise from north: due east, dx > 0
            // and dy = 0, gives 90.
            const Extended bearing = std::atan2(dx, dy) * 180 / OrbPi;
            // The angle that two units of sideways error make at this distance. One radian out, at
            // about 309,397,209 units, it is some 3.7e-7 degrees.
            const double slack = 2.0 / double(distance) * 180 / M_PI + 1e-9;
            // The remainder makes 359.9999 and -0.0001 count as the same bearing.
            EXPECT_NEAR(double(std::remainder(bearing - cases[i].Azimuth1, 360.0L)), 0.0, slack)
                << cases[i].Lat2 << "," << cases[i].Lon2;
        }
    }
}

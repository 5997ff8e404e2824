// Tests of globe drawing: circles, lines and great circles followed point by point against a
// geodesic reference, text only where seen and large enough, bearings, and layers from files.
#include "Orb4.h"
#include "OrbUtils.h"
#include "canvashost.h"
#include "oracles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int32_t U(double degrees) { return DegreesToOrbUnits(degrees); }
double Deg(int64_t units) { return double(OrbUnitsToDegrees(units)); }

struct TDrawGlobe {
    TOrb4 W;
    TRecordingBackend Recorder;
    TDrawGlobe()
    {
        W.SetScrollBars(TScrollStyle::ssNone);
        W.resize(800, 600);
        W.show();
        QCoreApplication::processEvents();
        W.OrbCanvas()->SetBackend(&Recorder);
    }
    QPoint At(int32_t lon, int32_t lat)
    {
        QPoint p;
        W.Projection()->PointToScreen({lon, lat, 0}, p);
        return p;
    }
    std::vector<QPoint> Line()
    {
        const auto lines = Recorder.Of("polyline");
        return lines.empty() ? std::vector<QPoint>{} : lines.back()->Points;
    }
};

} // namespace

TEST(Drawing, CirclesLinesAndShortGreatCircles)
{
    TDrawGlobe g;
    for (int segments : {2, 400, 12}) {
        g.W.DrawCircle(DegreesToPoint(10, 10), U(5), segments);
        EXPECT_EQ(g.Line().size(), size_t(segments == 12 ? 13 : 37)) << segments;
        EXPECT_EQ(g.Line().front(), g.Line().back()); // the last coincides with the first
    }
    // Less than a degree apart: one straight segment.
    g.W.DrawGreatCircle(DegreesToPoint(1, 1), DegreesToPoint(1.5, 1.2), 0);
    ASSERT_EQ(g.Line().size(), 2u);
    EXPECT_EQ(g.Line()[1], g.At(U(1.5), U(1.2)));
    // From 170 E to 170 W in two steps the middle is at 180, not at 0.
    // Open lines are cut at the antimeridian, two units either side of it.
    g.W.Projection()->SetFloatProperty(pcYRotation, 180);
    g.Recorder.Shapes.clear();
    g.W.DrawLineSteps(DegreesToPoint(170, 0), DegreesToPoint(-170, 0), 2);
    const auto pieces = g.Recorder.Of("polyline");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->Points, (std::vector<QPoint>{g.At(U(170), 0), g.At(OrbHalfCircle, 0), g.At(OrbHalfCircle - 2, 0)}));
    EXPECT_EQ(pieces[1]->Points, (std::vector<QPoint>{g.At(-OrbHalfCircle + 2, 0), g.At(U(-170), 0)}));
    g.W.DrawLineSteps(DegreesToPoint(10, 0), DegreesToPoint(20, 0), 0); // steps below 1 count as 1
    EXPECT_EQ(g.Line().size(), 2u);
}

TEST(Drawing, TextAtAPointOnlyWhereItIsSeenAndLargeEnough)
{
    TDrawGlobe g;
    g.W.OrbCanvas()->TextFont().SetFontSize(12);
    g.W.DrawTextAt(U(10), U(20), TOrbUnitTypes::Pixel, QStringLiteral("here"));
    g.W.DrawTextAt(U(170), U(20), TOrbUnitTypes::Pixel, QStringLiteral("behind"));
    g.W.OrbCanvas()->TextFont().SetFontSize(3); // below the minimum height of 5
    g.W.DrawTextAt(U(10), U(20), TOrbUnitTypes::Pixel, QStringLiteral("small"));
    const auto texts = g.Recorder.Of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("here"));
    EXPECT_EQ(texts[0]->Points[0], g.At(U(10), U(20)));
    EXPECT_TRUE(texts[0]->Tools.BkTransparent);
}

TEST(Drawing, LongGreatCirclesFollowGeodSolvePointByPoint)
{
    TDrawGlobe g;
    const double lat1 = 10, lon1 = -30, lat2 = 40, lon2 = 50;
    std::vector<GeodInverse> inverse{{lat1, lon1, lat2, lon2}};
    SolveGeodesics(inverse, 1);
    g.W.DrawGreatCircle(DegreesToPoint(lon1, lat1), DegreesToPoint(lon2, lat2), 0);
    const std::vector<QPoint> line = g.Line();
    const int steps = int(inverse[0].Distance * 180 / M_PI);
    ASSERT_EQ(line.size(), size_t(steps + 1));
    std::vector<GeodDirect> points;
    for (int k = 0; k <= steps; ++k)
        points.push_back({lat1, lon1, inverse[0].Azimuth1, inverse[0].Distance * k / steps});
    SolveDirectGeodesics(points, 1);
    for (int k = 0; k <= steps; ++k) {
        const QPoint want = g.At(U(points[size_t(k)].Lon2), U(points[size_t(k)].Lat2));
        EXPECT_LE((line[size_t(k)] - want).manhattanLength(), 1) << k;
    }
}

TEST(Utilities, PointAtBearingDistanceAgreesWithGeodSolve)
{
    TOrbPoint r;
    PointAtBearingDistance({0, 0, 0}, 0, 100000000, r);
    EXPECT_EQ(r, (TOrbPoint{0, 99999993, 0}));
    PointAtBearingDistance(DegreesToPoint(12, 34), U(77), 0, r);
    EXPECT_NEAR(r.Longitude, U(12), 1);
    EXPECT_NEAR(r.Latitude, U(34), 1);
    PointAtBearingDistance({0, 0, 0}, OrbQuarterCircle, OrbEarthRadius / 10, r);
    EXPECT_LT(r.Longitude, 0); // a quarter turn leads west

    // On the unit sphere: azimuth = -bearing, distance = units / 309,397,230.
    struct TCase {
        double Lon, Lat, Bearing, Distance; // degrees and global units
    };
    const TCase cases[] = {{0, 0, 30, 1e8}, {-70, 45, -120, 3e8}, {150, -60, 200, 5e8}, {10, 80, 10, 2e8}, {-179, 5, 95, 7e7}};
    std::vector<GeodDirect> direct;
    for (const TCase &c : cases)
        direct.push_back({c.Lat, c.Lon, -c.Bearing, c.Distance / OrbEarthRadius});
    SolveDirectGeodesics(direct, 1);
    for (size_t i = 0; i < direct.size(); ++i) {
        const TCase &c = cases[i];
        PointAtBearingDistance(DegreesToPoint(c.Lon, c.Lat), U(c.Bearing), int32_t(c.Distance), r);
        EXPECT_NEAR(Deg(r.Latitude), direct[i].Lat2, 1e-6) << i;
        EXPECT_NEAR(double(NormalizeDegrees(Deg(r.Longitude) - direct[i].Lon2)), 0, 1e-6) << i;
    }
}

TEST(Utilities, LayersFromFilesFindingAndCentring)
{
    TOrb4 globe;
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/notes.txt"), shp = dir.path() + QStringLiteral("/zones.shp");
    for (const QString &name : {text, shp}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(AddLayerFromFile(globe, dir.path() + QStringLiteral("/none.shp")), -1);
    EXPECT_EQ(globe.LayerStore()->Count(), 0);
    EXPECT_EQ(AddLayerFromFile(globe, text), 0);
    TOrbLayer *layer = globe.LayerStore()->GetLayer(0);
    EXPECT_EQ(layer->ObjectSource()->ClassName(), QStringLiteral("TOrbObjectSource"));
    EXPECT_TRUE(layer->ObjectSource()->Active());
    // The shape reader comes with the layer file readers; until it is registered a shape
    // file gets an empty source like any other extension.
    if (!IsOrbClassRegistered(QStringLiteral("TOrbSHPReader"))) {
        EXPECT_EQ(AddLayerFromFile(globe, shp), 1);
        EXPECT_EQ(globe.LayerStore()->GetLayer(1)->ObjectSource()->Count(), 0);
    }
    TGeoDataObject *o = OrbTestObject(layer->GetObjectSource(), {{5, 5}, {6, 6}}, false);
    EXPECT_EQ(FindObjectLayer(globe, o), layer);
    EXPECT_EQ(FindObjectLayer(globe, nullptr), nullptr);

    const Extended scale = globe.Projection()->ScaleFactor();
    CenterOnScreenRect(globe, {U(10), U(20), 0, U(4)}); // no width: the scale stays
    EXPECT_EQ(globe.Projection()->ScaleFactor(), scale);
    EXPECT_NEAR(double(globe.Projection()->GetCenterLongitude()), 10, 0.01);
    EXPECT_NEAR(double(globe.Projection()->GetCenterLatitude()), 22, 0.01);
    CenterOnScreenRect(globe, {U(10), U(20), U(4), U(4)});
    EXPECT_GT(globe.Projection()->ScaleFactor(), scale);
}

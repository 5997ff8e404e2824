// Tests of the globe canvas: clipping at the margin, buffer growth, colour adjustment, sizes in
// units, resizing, chains broken at hidden points, seam and polar polygons, arcs and textures.
#include "canvashost.h"

#include <gtest/gtest.h>

namespace {

int32_t U(double degrees) { return DegreesToOrbUnits(degrees); }

void Load(std::initializer_list<QPoint> points)
{
    int i = 0;
    for (const QPoint &p : points)
        ScreenPointAt(i++) = p;
}

std::vector<QPoint> Buffer(int n) { return {ScreenPointBuffer.begin(), ScreenPointBuffer.begin() + n}; }

TChainStore &Ring(TChainStore &chains, std::initializer_list<std::pair<double, double>> points)
{
    TPointStore &c = *chains.GetChain(chains.GetCount());
    for (const auto &[lon, lat] : points)
        c.Add(DegreesToPoint(lon, lat));
    return chains;
}

QPoint Screen(TCanvasOrb &g, int32_t lon, int32_t lat)
{
    QPoint s;
    g.P().PointToScreen({lon, lat, 0}, s);
    return s;
}

QImage Black(int w, int h)
{
    QImage black(w, h, QImage::Format_RGB888);
    black.fill(Qt::black);
    return black;
}

bool Has(const std::vector<QPoint> &points, const QPoint &p) { return std::find(points.begin(), points.end(), p) != points.end(); }

} // namespace

TEST(Canvas, ClippingCutsOnlyTheNamedEdgesAtTheMargin)
{
    TCanvasOrb g(100, 100);
    TOrbCanvas &c = g.C();
    // Inside with no clip bits, and with all four: unchanged.
    for (int flags : {0x0002, 0x3C02}) {
        Load({{10, 10}, {90, 10}, {90, 90}, {10, 90}});
        EXPECT_EQ(c.ClipPoints(4, flags, 2), 4);
        EXPECT_EQ(Buffer(4), (std::vector<QPoint>{{10, 10}, {90, 10}, {90, 90}, {10, 90}}));
    }
    // A closed square across the top edge is cut at y = -margin and stays closed.
    Load({{10, -20}, {50, -20}, {50, 30}, {10, 30}});
    EXPECT_EQ(c.ClipPoints(4, 0x0802, 2), 4);
    EXPECT_EQ(Buffer(4), (std::vector<QPoint>{{50, -2}, {50, 30}, {10, 30}, {10, -2}}));
    // Without the top bit the same list is not touched.
    Load({{10, -20}, {50, -20}, {50, 30}, {10, 30}});
    EXPECT_EQ(c.ClipPoints(4, 0x1002, 2), 4);
    EXPECT_EQ(Buffer(1)[0], QPoint(10, -20));
    // An open line out through the right edge ends on the margin line; one through all edges
    // is copied back from the second buffer.
    Load({{50, 50}, {150, 50}});
    EXPECT_EQ(c.ClipPoints(2, 0x1000, 3), 2);
    EXPECT_EQ(Buffer(2), (std::vector<QPoint>{{50, 50}, {103, 50}}));
    Load({{-50, 50}, {50, 50}, {150, 50}});
    EXPECT_EQ(c.ClipPoints(3, 0x3C00, 1), 3);
    EXPECT_EQ(Buffer(3), (std::vector<QPoint>{{-1, 50}, {50, 50}, {101, 50}}));
}

TEST(Canvas, AClipPassThatDoublesALongListGrowsTheBuffersFirst)
{
    TCanvasOrb g(1000, 100);
    // 150,000 points alternating above and below the top edge: the pass outputs 224,999,
    // more than the 131,073 points the buffers start with.
    const int n = 150000;
    for (int i = 0; i < n; ++i)
        ScreenPointAt(i) = QPoint(i % 1000, i % 2 ? -10 : 10);
    EXPECT_EQ(g.C().ClipPoints(n, 0x0800, 0), 224999);
    EXPECT_EQ(ScreenPointBuffer[1], QPoint(0, 0)); // the crossing after the first point
    g.C().DrawPoints(2, 0, 1);
    EXPECT_EQ(g.Recorder.Count("polyline"), 1);
    g.C().DrawPoints(1, 0, 1); // one point draws nothing
    EXPECT_EQ(g.Recorder.Count("polyline"), 1);
}

TEST(Canvas, ColourAdjustmentMovesEachChannelTowardTheTarget)
{
    TCanvasOrb g;
    TOrbCanvas &c = g.C();
    const int32_t generation = c.ToolGeneration();
    EXPECT_EQ(c.AdjustColor(0x0000FF), 0x0000FFu);
    c.SetColorAdjustPercent(50);
    EXPECT_EQ(c.ToolGeneration(), generation + 1);
    EXPECT_EQ(c.AdjustColor(0x0000FF), 0x6060E0u); // red 255 -> 223.5, halves to even: 224
    c.SetColorAdjustPercent(100);
    EXPECT_EQ(c.AdjustColor(0x123456), 0xC0C0C0u);
    c.SetColorAdjustTarget(0x000000);
    c.SetColorAdjustTarget(0x000000);
    EXPECT_EQ(c.ToolGeneration(), generation + 3); // an unchanged value changes nothing
    EXPECT_EQ(c.AdjustColor(0xFFFFFF), 0u);
}

TEST(Canvas, SizesInUnitsFollowTheScaleAndTheTargetDensity)
{
    for (int dpi : {96, 192}) {
        TCanvasOrb g(800, 600, 96);
        g.C().SetSize(800, 600, dpi);
        const Extended s = g.P().ScaleFactor();
        ASSERT_GT(s, 0);
        EXPECT_EQ(g.C().SizeToPixels(6, TOrbUnitTypes::Pixel), 6 * dpi / 96);
        EXPECT_EQ(g.C().UnitSizeToPixels(9, TOrbUnitTypes::Pixel), 9 * dpi / 96);
        // 10 km = 485,961 global units; a degree 5,400,000.
        EXPECT_EQ(g.C().UnitsToOrb(TOrbUnitTypes::Kilometer, 10), 485961);
        EXPECT_EQ(g.C().SizeToPixels(10, TOrbUnitTypes::Kilometer), OrbRound32(485961 * s));
        EXPECT_EQ(g.C().SizeToPixels(2, TOrbUnitTypes::Degree), OrbRound32(10800000 * s));
        // Fonts take the unit factor rounded first.
        EXPECT_EQ(g.C().UnitSizeToPixels(3, TOrbUnitTypes::Minute), OrbRound32(3 * 90000 * s));
        EXPECT_EQ(g.C().UnitsToOrb(TOrbUnitTypes::Pixel, 1), OrbRound32(1 / s));
    }
}

TEST(Canvas, ResizeKeepsTheGeographicCentreAndRefusesEmptySizes)
{
    TCanvasOrb g(800, 600);
    g.P().SetFloatProperty(pcXRotation, 30);
    g.P().SetFloatProperty(pcYRotation, -40);
    g.P().SetOrigin(QPoint(350, 320));
    TOrbPoint before, after;
    ASSERT_TRUE(g.P().ScreenToGeo(400, 300, before));
    const Extended scale = g.P().ScaleFactor();
    for (QSize refused : {QSize(0, 100), QSize(100, -1)}) {
        EXPECT_FALSE(g.C().SetSize(refused.width(), refused.height(), 96));
        EXPECT_EQ(g.C().Width(), 800);
        EXPECT_EQ(g.C().BackBuffer().size(), QSize(800, 600));
    }
    ASSERT_TRUE(g.C().SetSize(400, 300, 96));
    ASSERT_TRUE(g.P().ScreenToGeo(200, 150, after));
    EXPECT_NEAR(after.Longitude, before.Longitude, U(0.5));
    EXPECT_NEAR(after.Latitude, before.Latitude, U(0.5));
    EXPECT_NEAR(double(g.P().ScaleFactor()), double(scale / 2), double(scale) * 1e-9); // the diagonal halved
    EXPECT_EQ(g.C().BackBuffer().size(), QSize(400, 300));
}

TEST(Canvas, OpenChainsBreakAtInvisiblePoints)
{
    TCanvasOrb g;
    TChainStore chains;
    // On the sphere turned to longitude 0, 120 E and 130 E are on the far side.
    Ring(chains, {{-20, 0}, {0, 0}, {20, 0}, {120, 0}, {130, 0}, {30, 10}, {40, 10}, {50, 10}});
    Ring(chains, {{10, 10}}); // a single point draws nothing
    g.C().RenderChainStore(chains, 0x3C30, 1);
    const auto lines = g.Recorder.Of("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Points.size(), 3u);
    EXPECT_EQ(lines[1]->Points.size(), 3u);
    EXPECT_EQ(lines[0]->Points[1], Screen(g, 0, 0));
    EXPECT_EQ(lines[1]->Points[0], Screen(g, U(30), U(10)));
}

TEST(Canvas, FlatMapPolygonsAcrossTheAntimeridianSplitTwoUnitsInsideTheEdges)
{
    TCanvasOrb g;
    g.P().SetProjectionClass(QStringLiteral("TCartesianPrj"));
    g.P().SetScaleFactor(0);
    TChainStore chains;
    Ring(chains, {{170, 0}, {-170, 0}, {-170, 10}, {170, 10}});
    g.C().RenderChainStore(chains, 0x3C02, 1);
    const auto polygons = g.Recorder.Of("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_TRUE(Has(polygons[0]->Points, Screen(g, 971999998, 0)));  // east piece at the east edge
    EXPECT_TRUE(Has(polygons[0]->Points, Screen(g, U(170), U(10))));
    EXPECT_TRUE(Has(polygons[1]->Points, Screen(g, -971999998, 0))); // west piece at the west edge
    EXPECT_TRUE(Has(polygons[1]->Points, Screen(g, U(-170), U(10))));
    EXPECT_GT(Screen(g, 971999998, 0).x(), Screen(g, -971999998, 0).x());
}

TEST(Canvas, APolarRingCrossingTheMeridianOnceClosesAlongTheBottomEdge)
{
    TCanvasOrb g;
    g.P().SetProjectionClass(QStringLiteral("TCartesianPrj"));
    g.P().SetScaleFactor(0);
    TChainStore chains;
    Ring(chains, {{-120, -70}, {0, -70}, {120, -70}});
    g.C().RenderChainStore(chains, 0x3C02, 1);
    const auto polygons = g.Recorder.Of("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    const int bottom = Screen(g, 0, -485999999).y();
    int lowest = INT32_MIN;
    for (const QPoint &p : polygons[0]->Points)
        lowest = std::max(lowest, p.y());
    EXPECT_NEAR(lowest, bottom, 1);
    EXPECT_TRUE(Has(polygons[0]->Points, Screen(g, U(0), U(-70))));
}

TEST(Canvas, GreatCircleArcsAreDrawnPointByPoint)
{
    TCanvasOrb g;
    // A quarter of the equator in 9 steps of 10 degrees, from 0 eastward.
    const TMatrix3 r = QuaternionToMatrix(AxisAngleToQuaternion({0, 1, 0}, OrbPi / 18));
    const TVector3 start = PointToUnitVector({0, 0, 0});
    g.C().DrawVectorArc(start, r, 9, 0);
    const auto lines = g.Recorder.Of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->Points.size(), 10u);
    TOrbPoint end;
    TVector3 v = start;
    for (int i = 0; i < 9; ++i)
        v = MatrixTimesVector(r, v);
    UnitVectorToPoint(v, end);
    EXPECT_EQ(lines[0]->Points[9], Screen(g, end.Longitude, end.Latitude));
    EXPECT_NEAR(std::abs(end.Longitude), U(90), U(0.01));
}

TEST(Canvas, TextureTrianglesStayInsideThePictureAndTheMap)
{
    TCanvasOrb g(200, 100);
    g.P().SetProjectionClass(QStringLiteral("TCartesianPrj"));
    g.P().SetScaleFactor(0);
    QImage picture(4, 2, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, 10, 20));
    picture.setColorTable(palette);
    picture.fill(200);
    TTextureData t;
    t.Assign(picture);
    g.C().BackBuffer().fill(Qt::black);
    // The texture covers 0..90 E, 45 N..45 S; a triangle reaching beyond it on every side
    // takes the edge texels instead of reading outside the picture.
    t.SetCorner(0, U(45), 0, 0);
    t.SetCorner(U(90), U(-45), 1, 1);
    const TOrbPoint beyond[3] = {{0, U(60), 0}, {U(170), U(60), 0}, {U(170), U(-60), 0}};
    g.C().RenderTextureTriangle(beyond, t);
    const QPoint mid = Screen(g, U(150), U(40));
    const uint8_t *px = g.C().PixelAt(mid.x(), mid.y());
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0], 200); // red from the palette
    EXPECT_EQ(px[1], 10);
    // A triangle with vertices on both sides of the map edge is not drawn.
    g.C().BackBuffer().fill(Qt::black);
    const TOrbPoint straddle[3] = {{U(170), 0, 0}, {U(-170), 0, 0}, {U(170), U(10), 0}};
    g.C().RenderTextureTriangle(straddle, t);
    EXPECT_EQ(g.C().BackBuffer(), Black(200, 100));
    g.C().RenderTexture(t);
    EXPECT_EQ(g.C().PixelAt(Screen(g, U(45), U(5)).x(), Screen(g, U(45), U(5)).y())[0], 200); // the texture's area
    EXPECT_EQ(g.C().PixelAt(Screen(g, U(-45), U(5)).x(), Screen(g, U(-45), U(5)).y())[0], 0);  // and nothing else
    // On the sphere, a vertex beyond the limb skips the triangle.
    TCanvasOrb s(200, 200);
    s.C().BackBuffer().fill(Qt::black);
    const TOrbPoint behind[3] = {{0, 0, 0}, {U(10), 0, 0}, {U(150), U(10), 0}};
    s.C().RenderTextureTriangle(behind, t);
    EXPECT_EQ(s.C().BackBuffer(), Black(200, 200));
}

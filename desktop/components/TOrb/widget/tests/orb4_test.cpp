// Tests of the globe widget: zoom and rotate drags, data file names, the object cache, events,
// buffered and interrupted painting, scroll bars, environment files, night shading and selection.
#include "Orb4.h"
#include "OrbXML.h"
#include "naturalearth.h"

#include <QDate>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A source whose objects are made on demand, each of a known size.
class TBulkSource : public TOrbObjectSource {
public:
    using TOrbObjectSource::TOrbObjectSource;
    TOrbObject *ReadObject(int32_t i, bool) override
    {
        auto *o = new TGeoDataObject;
        TPointStore &c = *o->Chains().GetChain(0);
        for (int k = 0; k < Points; ++k)
            c.Add(DegreesToPoint(i % 60 - 30 + k * 0.01, i / 60 % 40 - 20));
        return o;
    }
    int Points = 100;
};

struct TGlobe {
    TOrb4 W;
    explicit TGlobe(QSize size = {400, 300})
    {
        W.SetScrollBars(TScrollStyle::ssNone);
        W.resize(size);
        W.show();
        QCoreApplication::processEvents();
    }
    TOrbLayer *Layer(TOrbObjectSource *source)
    {
        auto *l = new TOrbLayer(&W);
        l->SetObjectSource(source);
        return l;
    }
    QPoint At(double lon, double lat)
    {
        QPoint p;
        W.Projection()->PointToScreen(DegreesToPoint(lon, lat), p);
        return p;
    }
    QRgb Pixel(const QPoint &p) { return W.OrbCanvas()->BackBuffer().pixel(p); }
};

QRgb Rgb(uint32_t colour) { return qRgb(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)); }

} // namespace

TEST(Orb4, ZoomDragsBelowTenPixelsOnlyInvalidate)
{
    struct TCase {
        int W, H;
        bool Zooms;
    };
    for (const TCase &c : {TCase{9, 50, false}, TCase{50, 9, false}, TCase{50, 10, true}}) {
        TGlobe g;
        const Extended before = g.W.Projection()->ScaleFactor();
        QTest::mousePress(&g.W, Qt::RightButton, {}, QPoint(100, 100));
        QTest::mouseMove(&g.W, QPoint(100 + c.W, 100 + c.H));
        QTest::mouseRelease(&g.W, Qt::RightButton, {}, QPoint(100 + c.W, 100 + c.H));
        EXPECT_EQ(g.W.Projection()->ScaleFactor() != before, c.Zooms) << c.W << "x" << c.H;
    }
    TGlobe g;
    g.W.ZoomToRect(QRect(10, 10, 1, 1)); // never beyond 3
    EXPECT_LE(g.W.Projection()->ScaleFactor(), 3);
}

TEST(Orb4, RotateDragTurnsByTheAngleBetweenAnchorAndMouse)
{
    TGlobe g;
    const QPoint from = g.At(0, 0), to = g.At(10, 0);
    const Extended y = g.W.Projection()->YRotation();
    QTest::mousePress(&g.W, Qt::LeftButton, {}, from);
    QTest::mouseMove(&g.W, to);
    QTest::mouseRelease(&g.W, Qt::LeftButton, {}, to);
    EXPECT_NEAR(double(NormalizeDegrees(g.W.Projection()->YRotation() - y)), -10, 0.5);
}

TEST(Orb4, DataDirectoryAndFileNames)
{
    TGlobe g;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    auto touch = [&](const QString &name) {
        QFile f(dir.path() + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    QString missing;
    g.W.OnDirectoryNotFound = [&](QString &name) { missing = name; };
    g.W.SetDataDirectory(QStringLiteral("  ") + dir.path() + QStringLiteral(" "));
    EXPECT_EQ(g.W.DataDirectory(), dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(missing.isEmpty());
    g.W.SetDataDirectory(dir.path() + QStringLiteral("/nowhere"));
    EXPECT_EQ(missing, dir.path() + QStringLiteral("/nowhere/"));
    g.W.SetDataDirectory(dir.path());

    // The name itself, then the data directory with the whole name, then with the file part.
    touch(QStringLiteral("a.shp"));
    EXPECT_EQ(g.W.ResolveFileName(QStringLiteral("sub/a.shp")), dir.path() + QStringLiteral("/a.shp"));
    touch(QStringLiteral("sub/a.shp"));
    EXPECT_EQ(g.W.ResolveFileName(QStringLiteral("sub/a.shp")), dir.path() + QStringLiteral("/sub/a.shp"));
    EXPECT_EQ(g.W.ResolveFileName(dir.path() + QStringLiteral("/a.shp")), dir.path() + QStringLiteral("/a.shp"));
    EXPECT_EQ(g.W.ResolveFileName(QStringLiteral("b.shp")), QString());
    int asked = 0;
    g.W.OnFileNotFound = [&](QString &name, bool &retry) {
        ++asked;
        name = QStringLiteral("a.shp");
        retry = true;
    };
    EXPECT_EQ(g.W.ResolveFileName(QStringLiteral("b.shp")), dir.path() + QStringLiteral("/a.shp"));
    EXPECT_EQ(asked, 1);
}

TEST(Orb4, ObjectCacheStaysWithinItsCapacity)
{
    TGlobe g;
    auto *source = new TBulkSource(&g.W);
    g.Layer(source);
    source->SetCount(300);
    g.W.CacheCapacity = 100; // 102,400 bytes
    int reductions = 0;
    g.W.OnReduceCacheMemory = [&] { ++reductions; };
    int64_t highest = 0;
    for (int32_t i = 0; i < 300; ++i) {
        TOrbObject *o = source->GetObject(i);
        ASSERT_EQ(source->GetObjectData(i), o); // the object handed out is alive
        highest = std::max(highest, g.W.CacheTotal());
        EXPECT_LE(g.W.CacheTotal(), 102400 + o->GetObjectSize());
    }
    EXPECT_GT(reductions, 0);
    EXPECT_LT(g.W.CacheTotal(), 102400);
    // A reduction goes below 75 % of the capacity.
    const int before = reductions;
    while (reductions == before)
        source->GetObject(int32_t(QRandomGenerator::global()->bounded(300)));
    EXPECT_LT(g.W.CacheTotal(), 76800);

    // One object larger than the whole cache is still handed out alive.
    source->Points = 500;
    g.W.CacheCapacity = 1;
    source->ReleaseCachedObjects();
    TOrbObject *big = source->GetObject(7);
    EXPECT_EQ(source->GetObjectData(7), big);
    EXPECT_GT(big->GetObjectSize(), 1024);

    // Capacity 0: never reduced.
    g.W.CacheCapacity = 0;
    reductions = 0;
    for (int32_t i = 0; i < 300; ++i)
        source->GetObject(i);
    EXPECT_EQ(reductions, 0);
    EXPECT_GT(g.W.CacheTotal(), 102400);
}

TEST(Orb4, NotificationsBecomeEvents)
{
    TGlobe g;
    std::vector<QString> seen;
    g.W.OnLayerCreate = [&](TOrbLayer *) { seen.push_back(QStringLiteral("layer")); };
    g.W.OnLayerFree = [&](TOrbLayer *) { seen.push_back(QStringLiteral("layer gone")); };
    g.W.OnObjectSourceCreate = [&](TOrbObjectSource *) { seen.push_back(QStringLiteral("source")); };
    g.W.OnObjectSourceActiveChange = [&](TOrbObjectSource *s) { seen.push_back(s->Active() ? QStringLiteral("open") : QStringLiteral("closed")); };
    g.W.OnObjectSourceFree = [&](TOrbObjectSource *) { seen.push_back(QStringLiteral("source gone")); };
    g.W.OnObjectSelectChange = [&](TOrbObject *) { seen.push_back(QStringLiteral("selection")); };
    g.W.OnObjectCreate = [&](TOrbObject *) { seen.push_back(QStringLiteral("object")); };
    auto *source = new TBulkSource(&g.W);
    TOrbLayer *layer = g.Layer(source);
    EXPECT_EQ(g.W.LayerStore()->Count(), 1);
    source->Open();
    source->SetCount(1);
    g.W.LayerStore()->SetSelectedObject(source->GetObject(0));
    delete layer;
    EXPECT_EQ(g.W.LayerStore()->Count(), 0);
    EXPECT_EQ(seen, (std::vector<QString>{"source", "layer", "open", "object", "selection", "layer gone", "source gone"}));
}

TEST(Orb4, PaintingKeepsTheBufferUntilRedrawAndStopsWhenInterrupted)
{
    TGlobe g;
    g.W.SetOrbOptions(g.W.OrbOptions() | goInterruptable);
    auto *source = new TBulkSource(&g.W);
    source->SetCount(1000);
    g.Layer(source);
    auto *animated = new TBulkSource(&g.W);
    animated->SetCount(1);
    g.Layer(animated)->SetAnimated(true);
    int drawn = 0, drawnAnimated = 0, renders = 0, paints = 0;
    g.W.OnObjectRender = [&](TOrbObject *o, uint16_t) { ++(o->Source() == animated ? drawnAnimated : drawn); };
    g.W.OnRender = [&] { ++renders; };
    g.W.OnPaint = [&] { ++paints; };
    g.W.RenderPicture();
    EXPECT_EQ(drawn, 1000);
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(g.W.PictureCurrent());
    g.W.repaint(); // the copy: no rendering of the picture, the animated layer again
    EXPECT_EQ(drawn, 1000);
    EXPECT_EQ(drawnAnimated, 1);
    EXPECT_EQ(paints, 1);

    // A rotate drag during rendering interrupts it at the next checkpoint.
    const QPoint centre = g.At(0, 0);
    QTest::mousePress(&g.W, Qt::LeftButton, {}, centre);
    drawn = 0;
    g.W.OnObjectRender = [&](TOrbObject *, uint16_t) {
        if (++drawn == 10)
            QTest::mouseMove(&g.W, centre + QPoint(5, 0));
    };
    g.W.Redraw();
    g.W.RenderPicture();
    EXPECT_EQ(drawn, 257); // up to the checkpoint at 256
    EXPECT_EQ(renders, 1); // no OnRender for an interrupted picture
    EXPECT_FALSE(g.W.PictureCurrent());
    QTest::mouseRelease(&g.W, Qt::LeftButton, {}, centre + QPoint(5, 0));

    // Without double buffering every paint renders straight onto the window.
    g.W.SetOrbOptions(goCache3DPoints);
    g.W.OnObjectRender = nullptr;
    const int before = renders;
    const QImage shot = g.W.grab().toImage();
    g.W.repaint();
    EXPECT_EQ(renders, before + 2);
    EXPECT_EQ(shot.pixel(g.At(-40, 50)), Rgb(g.W.SurfaceColor()));
}

TEST(Orb4, ScrollBarActionsPanByTheirShareOfThePage)
{
    TGlobe g({400, 300});
    g.W.SetScrollBars(TScrollStyle::ssBoth);
    g.W.Projection()->SetScaleFactor(g.W.Projection()->ScaleFactor() * 4);
    g.W.UpdateScrollBars();
    QScrollBar *h = g.W.HorizontalBar();
    const int page = h->pageStep();
    ASSERT_GT(page, 0);
    const Extended s = g.W.Projection()->ScaleFactor();
    struct TCase {
        int Action;
        int Offset;
    };
    for (const TCase &c : {TCase{QAbstractSlider::SliderSingleStepAdd, page / 20}, TCase{QAbstractSlider::SliderSingleStepSub, -page / 20},
                           TCase{QAbstractSlider::SliderPageStepAdd, page / 2}, TCase{QAbstractSlider::SliderPageStepSub, -page / 2}}) {
        const int32_t x = g.W.Projection()->XOrigin();
        g.W.ScrollAction(Qt::Horizontal, c.Action);
        EXPECT_EQ(g.W.Projection()->XOrigin(), x - OrbRound32(c.Offset * s)) << c.Action;
    }
    // The sphere's range is its radius either way, without the page; updating does not pan.
    EXPECT_EQ(h->minimum(), -OrbEarthRadius);
    EXPECT_EQ(h->maximum(), OrbEarthRadius - page + 1);
    const int32_t x = g.W.Projection()->XOrigin();
    g.W.UpdateScrollBars();
    EXPECT_EQ(g.W.Projection()->XOrigin(), x);
}

// With the projection's limits in force the scroll-bar update keeps the view inside them and
// comes to rest (it used to call itself through the origin without end).
TEST(Orb4, MinMaxLimitsHoldTheViewAndTheUpdateEnds)
{
    TGlobe g({400, 300});
    TOrbProjection &p = *g.W.Projection();
    p.SetFloatProperty(pcMaxLatitude, 60);
    p.SetFloatProperty(pcMinLatitude, -60);
    p.SetUseMinMaxLimits(true);
    EXPECT_EQ(p.GetProjectionClass(), "TCartesianPrj");
    p.SetScaleFactor(p.ScaleFactor() * 4);
    g.W.PanBy(0, -OrbQuarterCircle); // far beyond the north limit
    TOrbPoint top;
    ASSERT_TRUE(p.ScreenToGeo(200, 0, top));
    EXPECT_LE(top.Latitude, 60 * OrbUnitsPerDegree + OrbRound32(1 / p.ScaleFactor()));
    EXPECT_GT(top.Latitude, 59 * OrbUnitsPerDegree);
    const QPoint origin = p.GetOrigin();
    g.W.UpdateScrollBars();
    EXPECT_EQ(p.GetOrigin(), origin);
    // zoomed out beyond the limits: the scale grows until they fill the height
    p.SetScaleFactor(1e-8L);
    EXPECT_NEAR(double(p.ScaleFactor()), 300.0 / (120.0 * OrbUnitsPerDegree), 1e-10);
}

TEST(Orb4, EnvironmentFileLoadsProjectionAndLayers)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/globe.env");
    {
        TGlobe g;
        g.W.Projection()->SetProjectionClass(QStringLiteral("TMercatorPrj"));
        auto *layer = new TOrbLayer(&g.W);
        layer->SetName(QStringLiteral("Coverage"));
        layer->Presenters().Add(new TPolygonPresenter(&g.W, 21));
        layer->GetObjectSource();
        OrbXML_Document doc;
        auto *orb = new OrbXML_Element;
        orb->AddAttribute(QStringLiteral("SurfaceColor"), QStringLiteral("$00123456"));
        orb->AddIntAttribute(QStringLiteral("MinTextHeight"), 7);
        orb->AddElement(QStringLiteral("Projection"), g.W.Projection()->SaveEnvironment());
        orb->AddElement(QStringLiteral("LayerStore"), g.W.LayerStore()->SaveEnvironment());
        doc.Root()->AddElement(QStringLiteral("TOrb"), orb);
        doc.SaveToFile(file);
    }
    TGlobe g;
    int loaded = 0;
    g.W.OnLoadEnvironment = [&](OrbXML_Document &) { ++loaded; };
    g.W.SetEnvironmentFile(file);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(g.W.EnvironmentFile(), file);
    EXPECT_EQ(g.W.Projection()->GetProjectionClass(), QStringLiteral("TMercatorPrj"));
    EXPECT_EQ(g.W.SurfaceColor(), 0x123456u);
    EXPECT_EQ(g.W.MinTextHeight(), 7);
    ASSERT_EQ(g.W.LayerStore()->Count(), 1);
    EXPECT_EQ(g.W.LayerStore()->GetLayer(0)->GetName(), QStringLiteral("Coverage"));
    EXPECT_NE(g.W.LayerStore()->GetLayer(0)->Presenters().FindByID(21, false), nullptr);
    // A file that does not exist leaves the globe empty.
    g.W.SetEnvironmentFile(dir.path() + QStringLiteral("/none.env"));
    EXPECT_EQ(g.W.LayerStore()->Count(), 0);
    EXPECT_TRUE(g.W.EnvironmentFile().isEmpty());
}

TEST(Orb4, RenderToCanvasAtTwiceTheDensityDoublesPixelSizes)
{
    TGlobe g;
    QImage page(900, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    int widthInRender = 0;
    g.W.OnRender = [&] { widthInRender = g.W.OrbCanvas()->SizeToPixels(3, TOrbUnitTypes::Pixel); };
    {
        QPainter painter(&page);
        g.W.RenderToCanvas(painter, QRect(50, 40, 800, 600), 192, true);
    }
    EXPECT_EQ(widthInRender, 6);
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 255, 255)); // outside the rectangle
    EXPECT_EQ(page.pixel(52, 42), Rgb(g.W.Color));       // the background inside it
    EXPECT_EQ(page.pixel(420, 330), Rgb(g.W.SurfaceColor())); // off the graticule
    EXPECT_EQ(g.W.OrbCanvas()->Width(), 400); // back to the window
    EXPECT_EQ(g.W.OrbCanvas()->SizeToPixels(3, TOrbUnitTypes::Pixel), 3);
}

TEST(Orb4, NaturalEarthUnderTheSphereAndMercator)
{
    for (const char *model : {"TSphericalPrj", "TMercatorPrj"}) {
        TGlobe g({800, 600});
        ASSERT_NE(OrbAddShapeLayer(g.W, OrbNaturalEarthFile("naturalearth_lowres.shp"), 0x3C8C3C, 0x1E461E), nullptr);
        g.W.Projection()->SetProjectionClass(QLatin1String(model));
        if (QLatin1String(model) == QLatin1String("TSphericalPrj")) {
            g.W.Projection()->SetFloatProperty(pcXRotation, 40);
            g.W.Projection()->SetFloatProperty(pcYRotation, -10);
        }
        g.W.Projection()->SetScaleFactor(0);
        g.W.GraticuleDrawMode = TGraticuleDraw::gdNone;
        g.W.RenderPicture();
        // Paris (2.35 E, 48.86 N) inside France; the mid-Atlantic (35 W, 30 N) is sea.
        EXPECT_EQ(g.Pixel(g.At(2.35, 48.86)), qRgb(0x3C, 0x8C, 0x3C)) << model;
        EXPECT_EQ(g.Pixel(g.At(-35, 30)), Rgb(g.W.SurfaceColor())) << model;
    }
}

TEST(Orb4, NightShadingAtTheJuneSolstice)
{
    TGlobe g({720, 360});
    g.W.Projection()->SetProjectionClass(QStringLiteral("TCartesianPrj"));
    g.W.Projection()->SetScaleFactor(0);
    // A little larger than the window, so that the first cell of each row is on the map.
    g.W.Projection()->SetScaleFactor(g.W.Projection()->ScaleFactor() * 1.1);
    g.W.GraticuleDrawMode = TGraticuleDraw::gdNone;
    const uint32_t night = 0x000000, twilight = 0x0000FF, surface = 0xFFFF00;
    g.W.SetSurfaceColor(surface);
    TOrbPoint sun;
    const double noon = double(QDate(1899, 12, 30).daysTo(QDate(2024, 6, 21))) + 0.5;
    g.W.OnRender = [&] { g.W.RenderDayNight(night, twilight, sun, 1, noon); };
    g.W.RenderPicture();
    EXPECT_EQ(sun.Longitude, 0);
    EXPECT_NEAR(double(OrbUnitsToDegrees(sun.Latitude)), 23.44, 0.02);
    const QRgb s = Rgb(surface);
    EXPECT_EQ(g.Pixel(g.At(0, 23.44)), s); // under the sun: day
    // Night on the other side: half-way toward black (255 - 127.5 rounded away from zero).
    EXPECT_EQ(g.Pixel(g.At(150, -30)), qRgb(0, 127, 127));
    // 3 degrees past the terminator on the equator: a quarter toward the twilight red.
    EXPECT_EQ(g.Pixel(g.At(93, 0)), qRgb(64, 191, 191));
    EXPECT_EQ(g.Pixel(g.At(87, 0)), s);
    // The first cell of a row is shaded twice.
    EXPECT_EQ(g.Pixel(QPoint(0, g.At(0, -10).y())), qRgb(0, 63, 63));
    EXPECT_EQ(g.Pixel(QPoint(1, g.At(0, -10).y())), qRgb(0, 127, 127));
}

TEST(Orb4, SurfaceTextureBandsLieOnTheGraticule)
{
    // Twelve bands of 30 degrees of longitude, palette index = band, written as a bitmap.
    QImage bands(360, 180, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i * 20 % 256, 255 - i * 20 % 256, 100));
    bands.setColorTable(palette);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            bands.setPixel(x, y, uint(x / 30));
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bands.bmp");
    ASSERT_TRUE(bands.save(file, "BMP"));
    for (const char *model : {"TSphericalPrj", "TCartesianPrj"}) {
        TGlobe g({720, 400});
        g.W.Projection()->SetProjectionClass(QLatin1String(model));
        g.W.Projection()->SetScaleFactor(0);
        g.W.SetSurfaceTextureName(file);
        ASSERT_EQ(g.W.SurfaceTextureName(), file);
        g.W.GraticuleDrawMode = TGraticuleDraw::gdNone;
        g.W.RenderPicture();
        // The middle of each band visible here has the band's colour.
        for (double lon : {-75.0, -45.0, -15.0, 15.0, 45.0, 75.0}) {
            const int band = int(lon + 180) / 30;
            EXPECT_EQ(g.Pixel(g.At(lon, 10)), palette[band]) << model << " " << lon;
        }
    }
    TGlobe g;
    g.W.SetSurfaceTextureName(dir.path() + QStringLiteral("/none.bmp"));
    EXPECT_TRUE(g.W.SurfaceTextureName().isEmpty());
}

TEST(Orb4, ClicksSelectTheTopmostObjectAndCtrlTogglesWithMultiSelect)
{
    TGlobe g({800, 600});
    ASSERT_NE(OrbAddShapeLayer(g.W, OrbNaturalEarthFile("naturalearth_lowres.shp"), 0x3C8C3C, 0x1E461E), nullptr);
    g.W.Projection()->SetFloatProperty(pcXRotation, 45);
    g.W.Projection()->SetScaleFactor(0);
    QStringList clicked;
    g.W.OnObjectClick = [&](TOrbObject *o) { clicked << o->Title; };
    const QPoint paris = g.At(2.35, 48.86), madrid = g.At(-3.7, 40.4), sea = g.At(-35, 30);
    QTest::mouseClick(&g.W, Qt::LeftButton, {}, paris);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("France")});
    ASSERT_EQ(g.W.LayerStore()->SelectedCount(), 1);
    EXPECT_EQ(g.W.LayerStore()->GetSelected(0)->Title, QStringLiteral("France"));
    // Ctrl-click adds with multi-select; a click on the sea clears the selection.
    g.W.SetOrbOptions(g.W.OrbOptions() | goMultiSelect);
    QTest::mouseClick(&g.W, Qt::LeftButton, Qt::ControlModifier, madrid);
    EXPECT_EQ(g.W.LayerStore()->SelectedCount(), 2);
    QTest::mouseClick(&g.W, Qt::LeftButton, {}, sea);
    EXPECT_EQ(g.W.LayerStore()->SelectedCount(), 0);
    EXPECT_EQ(clicked.size(), 2);
}

// The zoom rectangle is the dragged one: from the press to the release point, nothing more.
TEST(Orb4, ZoomDragGivesTheDraggedRectangle)
{
    TGlobe g;
    g.W.Projection()->SetScaleFactor(1);
    QTest::mousePress(&g.W, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(&g.W, QPoint(300, 200));
    QTest::mouseRelease(&g.W, Qt::RightButton, {}, QPoint(300, 200));
    // 200 x 100 pixels on a 400 x 300 globe: twice the scale (a rectangle one pixel wider
    // would give 400 / 201)
    EXPECT_DOUBLE_EQ(double(g.W.Projection()->ScaleFactor()), 2.0);
}

// A double click starts no drag and changes no selection; the rotation stays.
TEST(Orb4, DoubleClickStartsNoDrag)
{
    TGlobe g;
    g.W.Projection()->SetScaleFactor(0);
    const Extended x = g.W.Projection()->XRotation(), y = g.W.Projection()->YRotation(), s = g.W.Projection()->ScaleFactor();
    const QPoint centre = g.At(0, 0);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseDClick(&g.W, button, {}, centre);
        QTest::mouseMove(&g.W, centre + QPoint(60, 40));
        QTest::mouseRelease(&g.W, button, {}, centre + QPoint(60, 40));
    }
    EXPECT_EQ(g.W.Projection()->XRotation(), x);
    EXPECT_EQ(g.W.Projection()->YRotation(), y);
    EXPECT_EQ(g.W.Projection()->ScaleFactor(), s);
}

// Removing a cached object from its source lowers the cache total at once.
TEST(Orb4, RemovedObjectLeavesTheCacheTotal)
{
    TGlobe g;
    auto *source = new TBulkSource(&g.W);
    g.Layer(source);
    source->SetCount(10);
    TOrbObject *o = source->GetObject(3);
    const int64_t before = g.W.CacheTotal(), size = o->GetObjectSize();
    ASSERT_GT(size, 0);
    source->RemoveObject(o);
    EXPECT_EQ(g.W.CacheTotal(), before - size);
    delete o;
}

// Objects without a presenter draw themselves: a point as a 4-pixel ellipse, a bitmap object
// as its picture.
TEST(Orb4, ObjectsWithoutAPresenterDrawThemselves)
{
    QTemporaryDir dir;
    // a 4 x 4 picture of 256 colours, all of palette entry 1 (pure red)
    QImage picture(4, 4, QImage::Format_Indexed8);
    QList<QRgb> palette(256, qRgb(90, 90, 90));
    palette[1] = qRgb(255, 0, 0);
    picture.setColorTable(palette);
    picture.fill(1);
    const QString bmp = dir.filePath(QStringLiteral("red.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));

    TGlobe g;
    g.W.Projection()->SetScaleFactor(0);
    auto *source = new TOrbObjectSource(&g.W);
    g.Layer(source);
    auto *point = TOrbObject::CreateIn<TGeoDataObject>(source);
    point->PresenterID = 999; // no such presenter
    point->SetCentroid(DegreesToPoint(7, 7)); // clear of the graticule's lines
    auto *bitmap = TOrbObject::CreateIn<TBitmapObject>(source);
    bitmap->PresenterID = 999;
    bitmap->SetCentroid(DegreesToPoint(40, 10));
    bitmap->SetPixelSize(0, DegreesToOrbUnits(5)); // 5 degrees a pixel: 20 degrees square
    bitmap->SetBMPFilename(bmp);
    ASSERT_TRUE(bitmap->TextureData().HasData());
    g.W.Redraw();
    g.W.RenderPicture();

    const QPoint c = g.At(7, 7);
    const QRgb surface = Rgb(g.W.SurfaceColor());
    // the ellipse spans x-2 .. x+1: nothing of it two pixels right or below
    EXPECT_NE(g.Pixel(c + QPoint(-2, 0)), surface);
    EXPECT_EQ(g.Pixel(c + QPoint(3, 0)), surface);
    EXPECT_EQ(g.Pixel(c + QPoint(0, 3)), surface);
    // the bitmap's middle is red
    EXPECT_EQ(g.Pixel(g.At(50, 0)), qRgb(255, 0, 0));
}

// What the paint event draws over the picture, the animated layers and the owner's drawing,
// fails like a frame: one report, and nothing leaves the event.
TEST(Orb4, FailuresWhilePaintingStayInThePaintEvent)
{
    TGlobe g;
    g.W.Redraw();
    g.W.RenderPicture();
    QStringList reports;
    g.W.OnRenderError = [&](const std::exception &e) { reports << QString::fromUtf8(e.what()); };
    int paints = 0;
    g.W.OnPaint = [&] {
        ++paints;
        throw EOrbException(QStringLiteral("cannot paint"));
    };
    for (int i = 0; i < 2; ++i) {
        QImage shown;
        EXPECT_NO_THROW(shown = g.W.grab().toImage());
        EXPECT_EQ(shown.size(), QSize(400, 300));
    }
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(reports, QStringList{QStringLiteral("cannot paint")});
}

// A frame that fails: the event loop goes on, one report, the last good picture stays; a
// picture for another painter leaves that painter as it was.
TEST(Orb4, FailedFramesAreReportedOnceAndKeepThePicture)
{
    TGlobe g;
    g.W.Redraw();
    g.W.RenderPicture();
    const QImage good = g.W.OrbCanvas()->BackBuffer().copy();
    bool fail = true;
    g.W.OnRender = [&] {
        if (fail)
            throw EOrbException(QStringLiteral("cannot draw"));
    };
    g.W.Color = 0x0000FF; // the failing frames paint a red background before they fail
    QStringList reports;
    g.W.OnRenderError = [&](const std::exception &e) { reports << QString::fromUtf8(e.what()); };
    for (int i = 0; i < 3; ++i) {
        g.W.Redraw(); // through the render timer, as the program draws
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(g.W.OrbCanvas()->BackBuffer(), good);

    QImage target(200, 100, QImage::Format_ARGB32);
    QPainter painter(&target);
    painter.translate(7, 9);
    EXPECT_THROW(g.W.RenderToCanvas(painter, QRect(20, 30, 100, 50), 96, false), EOrbException);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(7, 9));
    EXPECT_EQ(g.W.OrbCanvas()->Width(), 400) << "the globe keeps its own size";
    painter.end();

    fail = false;
    g.W.Redraw();
    QCoreApplication::processEvents();
    fail = true;
    g.W.Redraw();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.size(), 2) << "a good frame in between: the new failure is reported";
}

// The control's operations through its abstract base, as a host holding any globe calls them.
TEST(Orb4, OperationsThroughTheCustomBase)
{
    TGlobe g;
    TCustomOrb4 &c = g.W;
    c.SetGraticuleLongitudeStep(30);
    c.SetGraticuleLatitudeStep(200); // out of range: ignored
    c.SetMaxTextHeight(12);
    EXPECT_EQ(g.W.GraticuleLongitudeStep(), 30);
    EXPECT_EQ(g.W.GraticuleLatitudeStep(), 15);
    EXPECT_EQ(c.GetMaxTextHeight(), 12);
    const TOrbViewState v = c.GetViewState();
    TOrbViewState turned = v;
    turned.YRotation += 10 * 5400000;
    c.SetViewState(turned);
    EXPECT_EQ(c.GetViewState().YRotation, turned.YRotation);
    c.SetViewState(v);
    EXPECT_EQ(c.GetViewState().YRotation, v.YRotation);
    c.CacheCapacity = 7;
    EXPECT_EQ(g.W.CacheCapacity, 7);
}

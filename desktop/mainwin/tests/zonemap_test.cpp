// The zone map: the picture converter against PROJ and by hand, the catalogue's zones, the
// choice with outer areas, the overlay pictures, the mark, and the window following a click.
#include "mapcd_fixture.h"

#include "SHPWrapper.h"
#include "uGeo2XY.h"
#include "uShowMessage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <proj.h>

namespace {

// x and y of PROJ's spherical projection on a unit sphere, in radians in and units out.
struct Proj {
    explicit Proj(const char *definition) : ctx(proj_context_create()), p(proj_create(ctx, definition)) {}
    ~Proj()
    {
        proj_destroy(p);
        proj_context_destroy(ctx);
    }
    PJ_XY at(double lon, double lat) const
    {
        PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
        return proj_trans(p, PJ_FWD, c).xy;
    }
    PJ_CONTEXT *ctx;
    PJ *p;
};

TEST(Geo2XY, ConeAndPolarPlaneAgreeWithPROJ)
{
    const struct {
        const char *name;
        double lat0, lat1, lat2, lon0;
        const char *proj;
        double lonFrom, lonTo, latFrom, latTo;
        int turn; // -1: the southern plane stands the other way up (F stays 2 at either pole)
    } cases[] = {
        {"cone over Europe", 50, 45, 55, 9, "+proj=lcc +lat_0=50 +lat_1=45 +lat_2=55 +lon_0=9 +R=1", -10, 30, 35, 70, 1},
        {"cone with the southern parallel first", 10, -35, -5, -60, "+proj=lcc +lat_0=10 +lat_1=-35 +lat_2=-5 +lon_0=-60 +R=1", -90, -30, -50, 10, 1},
        {"north polar plane", 90, 90, 60, 0, "+proj=stere +lat_0=90 +lon_0=0 +k_0=1 +R=1", -180, 180, 40, 89, 1},
        {"south polar plane", -90, -90, -60, 20, "+proj=stere +lat_0=-90 +lon_0=20 +k_0=1 +R=1", -180, 180, -89, -40, -1},
    };
    constexpr double scale = 1e6; // one pixel is a millionth of the sphere's radius
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TGeo2XY g;
        g.Alg = G2XY_LCCP;
        g.Lat0 = c.lat0, g.Lat1 = c.lat1, g.Lat2 = c.lat2, g.Long = c.lon0;
        g.XScale = g.YScale = scale;
        g.XOffset = 30, g.YOffset = -50;
        g.Right = 800, g.Bottom = 600;
        g.InitGeo2XY_LCCP();
        g.InitGeo2XY();
        const Proj proj(c.proj);
        for (double lon = c.lonFrom; lon <= c.lonTo; lon += (c.lonTo - c.lonFrom) / 7)
            for (double lat = c.latFrom; lat <= c.latTo; lat += (c.latTo - c.latFrom) / 5) {
                PJ_XY e = proj.at(lon, lat);
                e.x *= c.turn;
                e.y *= c.turn;
                // PROJ's plane starts at the pole; a latitude of origin at the south pole
                // counts its zero tangent as 1, which lifts the picture by rho0 = 2
                if (c.turn < 0)
                    e.y += g.Rho0;
                EXPECT_NEAR(g.NewSX(lon, lat), std::trunc(400 + 30 + scale * e.x), 1) << lon << "," << lat;
                EXPECT_NEAR(g.NewSY(lon, lat), std::trunc(300 - (scale * e.y + -50)), 1) << lon << "," << lat;
            }
    }
    // the default parallels of the catalogue (90 and 17) make the northern polar plane too
    TGeo2XY g;
    g.Alg = G2XY_LCCP;
    g.Lat0 = 0, g.Lat1 = 90, g.Lat2 = 17, g.Long = -91;
    g.InitGeo2XY_LCCP();
    EXPECT_EQ(g.N, 1);
    EXPECT_EQ(g.F, 2);
    g.Alg = G2XY_SCALE;
    EXPECT_THROW(g.InitGeo2XY_LCCP(), eShpError);
    g.Alg = 5;
    EXPECT_THROW(g.InitGeo2XY(), eShpError);
}

// The fits to the picture worked by hand: bounds 0..40 E, 40..60 N on a 400 x 300 picture.
TEST(Geo2XY, LinearFitsByHand)
{
    const struct {
        int alg;
        double xOffset, yOffset;
        double lon, lat;
        double right, bottom; // the picture fitted to the geography's shape
        int x, y;
    } cases[] = {
        {G2XY_SCALE, 0, 0, 30, 45, 400, 200, 300, 150},
        {G2XY_SCALE, 5, 7, 30, 45, 400, 200, 305, 143},
        {G2XY_SCALE, 0, 0, -0.25, 60, 400, 200, -2, 0}, // truncated towards zero
        {G2XY_MIDLAT, 0, 0, 30, 45, 385, 300, 288, 225},
        {G2XY_MIDLAT, 0, 0, 10, 45, 385, 300, 96, 225},
        {G2XY_ACTLAT, 0, 0, 30, 45, 400, 261, 292, 195},
        {G2XY_XY, 0, 0, 30, 45, 400, 300, 30, 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "algorithm " << c.alg << " at " << c.lon << "," << c.lat);
        TGeo2XY g;
        g.Alg = c.alg;
        g.XScale = g.YScale = 100;
        g.XOffset = c.xOffset, g.YOffset = c.yOffset;
        g.Right = 400, g.Bottom = 300;
        g.Geo = {0, 40, 40, 60};
        g.InitGeo2XY();
        EXPECT_EQ(g.Right, c.right);
        EXPECT_EQ(g.Bottom, c.bottom);
        EXPECT_EQ(g.NewSX(c.lon, c.lat), c.x);
        EXPECT_EQ(g.NewSY(c.lon, c.lat), c.y);
    }
    // bounds on both sides of the equator: no latitude factor
    TGeo2XY g;
    g.Alg = G2XY_ACTLAT;
    g.Right = 400, g.Bottom = 300;
    g.Geo = {0, -10, 40, 20};
    g.InitGeo2XY();
    EXPECT_EQ(g.C2, 1);
}

// A catalogue of hand-written areas beside the pictures, on drive Z.
class ZoneMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLanguageTransformManager::CreateManager("eng");
        qputenv("KX_DRIVES", "Z=" + dir.path().toLocal8Bit() + ",cdrom,ZONES");
        QDir(dir.path()).mkpath("Images");
        QDir(dir.path()).mkpath("Data/Maps");
        QDir(dir.path()).mkpath("Data/Topo");
        QImage map(200, 100, QImage::Format_RGB32);
        map.fill(qRgb(10, 20, 30));
        ASSERT_TRUE(map.save(dir.filePath("Images/zones.bmp")));
        // the overlay: pure white lets the map through, near-white is drawn
        QImage overlay(20, 10, QImage::Format_RGB32);
        overlay.fill(Qt::white);
        overlay.setPixel(1, 1, qRgb(0, 200, 0));
        overlay.setPixel(2, 1, qRgb(254, 255, 255));
        ASSERT_TRUE(overlay.save(dir.filePath("Images/AAAAS.BMP")));
        writeFile("Data/Maps/AAAAR01P.MAP", 3 * 1048576 / 2);
        writeFile("Data/Maps/aaaaR01P.CHK", 100);
        writeFile("Data/Maps/AAAAempty.MAP", 0);
        writeFile("Data/Topo/AAAAT01.TOP", 1000);
        writeFile("Data/Maps/BBBBR01P.MAP", 10);
        previous = SetShowMessageHandler([](const QString &text) { messages << text; });
        messages.clear();
    }
    void TearDown() override
    {
        SetShowMessageHandler(previous);
        qunsetenv("KX_DRIVES");
    }
    void writeFile(const char *name, qint64 size)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
    }
    void catalogue(const QString &areas)
    {
        QFile f(dir.filePath("MapInfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[control]\r\nPath=\\\r\nimagefile=\\Images\\zones.bmp\r\nimagepath=\\Images\\\r\n"
                 "dbffile=\\Cities\\cities.dbf\r\n[ZoneProj]\r\nZoneProjAlg=XY\r\n"
                 + areas)
                    .toLatin1());
    }
    QList<int> ids(const TZoneImage &z) const { return z.SelectedZones; }
    TZoneImage *loaded(const QString &areas)
    {
        catalogue(areas);
        image = std::make_unique<TZoneImage>();
        image->resize(200, 100);
        image->SetControlFile("Z:\\mapinfo.ini");
        return image.get();
    }

    QTemporaryDir dir;
    std::unique_ptr<TZoneImage> image;
    TShowMessageHandler previous = nullptr;
    static inline QStringList messages;
};

const char *const kAreas = "[AREA1]\r\npoints=0,0,10,0,10,10,0,10\r\nFiles=AAAA\r\nDescription.UK=Alpha\r\nOuterWorldArea=2\r\n"
                           "SelectedImage=AAAAS.BMP\r\nOverlayX=5\r\nOverlayY=6\r\n"
                           "[area2]\r\npoints=20,0,30,0,30,10,20,10\r\nFiles=BBBB\r\nDescription.UK=Beta\r\nOuterWorldArea=1\r\n"
                           "[Area3]\r\npoints=40,0,50,0,50,10,40,10,77\r\nFiles=CCCC\r\nDescription.UK=Gamma\r\nOuterWorldArea=7\r\n"
                           "[AREA4]\r\npoints=60,0,70,0,70,10,60,10\r\nFiles=DDDD\r\nDescription.UK=Delta\r\nOuterWorldArea=5\r\n"
                           "[AREA5]\r\npoints=0,50,199,50,199,99,0,99\r\nFiles=EEEE\r\nDescription.UK=Epsilon\r\nMapType=outer\r\n"
                           "[AREA6]\r\npoints=80,0,90,0,90,10,80,10\r\nFiles=FFFF\r\nDescription.UK=Phi\r\nOuterWorldArea=5\r\n"
                           "[AREA8]\r\nIsOnCD=0\r\npoints=100,0,110,0,110,10\r\nFiles=HHHH\r\nDescription.UK=Eta\r\n";

TEST_F(ZoneMap, CatalogueBecomesZones)
{
    TZoneImage *z = loaded(kAreas);
    ASSERT_EQ(z->Zones().size(), 6u) << "an area the CD does not carry is no zone";
    const TZoneInfo &alpha = *z->FindZoneByID(1);
    EXPECT_EQ(alpha.Name, "Alpha");
    EXPECT_EQ(alpha.OuterArea, 2);
    // files of the zone's code in any case, of the wanted kinds, without empty ones
    EXPECT_EQ(alpha.Size, 3 * 1048576 / 2 + 100 + 1000);
    EXPECT_EQ(TZoneImage::HintText(alpha), "Alpha 1.5MB");
    EXPECT_EQ(z->FindZoneByID(3)->Region.size(), 4) << "an odd count drops its last value";
    EXPECT_TRUE(z->FindZoneByID(5)->Outer);
    EXPECT_EQ(z->DBFFile(), "\\Cities\\cities.dbf");
    EXPECT_EQ(z->ZoneAtPoint(5, 5), &alpha);
    EXPECT_EQ(z->ZoneAtPoint(15, 5), nullptr);
    EXPECT_EQ(z->ZoneAtPoint(25, 5)->ID, 2);
    // without contours the topography no longer counts
    z->Contours = false;
    z->SetControlFile("Z:\\mapinfo.ini");
    EXPECT_EQ(z->FindZoneByID(1)->Size, 3 * 1048576 / 2 + 100);
}

TEST_F(ZoneMap, PointsWithTextOrHugeValuesKeepTheirPlace)
{
    TZoneImage *z = loaded("[AREA1]\r\npoints=1,2,x,4,99999999999,6\r\nFiles=AAAA\r\nDescription.UK=A\r\n"
                           "[AREA2]\r\npoints=\r\nFiles=BBBB\r\nDescription.UK=B\r\nOuterWorldArea=abc\r\n");
    EXPECT_EQ(z->FindZoneByID(1)->Region, QPolygon({QPoint(1, 2), QPoint(0, 4), QPoint(0, 6)}));
    EXPECT_TRUE(z->FindZoneByID(2)->Region.isEmpty());
    EXPECT_EQ(z->FindZoneByID(2)->OuterArea, -1);
    EXPECT_EQ(z->ZoneAtPoint(0, 0), nullptr);
}

// A large catalogue: 1500 areas, a 100 kB points value, a 300-character section name, bytes
// that are no text, and a chain of outer areas through all of them.
TEST_F(ZoneMap, LargeAndDamagedCatalogue)
{
    QString areas;
    for (int i = 1; i <= 1500; ++i)
        areas += QString("[AREA%1]\r\npoints=%2,0,%3,0,%3,5,%2,5\r\nFiles=Z%1\r\nDescription.UK=Zone %1\r\nOuterWorldArea=%4\r\n")
                     .arg(i).arg(i % 190).arg(i % 190 + 1).arg(i == 1500 ? 1 : i + 1);
    QString points;
    while (points.size() < 100000)
        points += "10,10,";
    areas += "[AREA2000]\r\npoints=" + points + "\r\nDescription.UK=Big\r\n";
    areas += "[AREA" + QString(300, '7') + "]\r\nDescription.UK=Long\r\n";
    areas += QString::fromLatin1("[AREA3000]\r\nDescription.UK=\x01\x02\xff\r\npoints=\x80,\x90\r\n");
    TZoneImage *z = loaded(areas);
    EXPECT_EQ(z->Zones().size(), 1503u);
    EXPECT_EQ(z->FindZoneByID(2000)->Region.size(), points.size() / 6);
    z->ClickZone(z->FindZoneByID(700));
    EXPECT_EQ(z->SelectedZones.size(), 1500) << "the chain of outer areas comes round once";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ZoneMap, ChoiceFollowsTheOuterAreas)
{
    TZoneImage *z = loaded(kAreas);
    // a cycle of outer areas: each once, and the walk ends
    z->ClickZone(z->FindZoneByID(1));
    EXPECT_EQ(ids(*z), QList<int>({1, 2}));
    EXPECT_TRUE(messages.isEmpty());
    // a missing outer area: one message, with the number right after "area"
    z->ClearSelection();
    z->ClickZone(z->FindZoneByID(3));
    EXPECT_EQ(ids(*z), QList<int>({3}));
    EXPECT_EQ(messages, QStringList{"Gamma references an outerworld called area7. But it is not on the current CD"});
    // the outer area stays while another chosen zone names it
    z->ClearSelection();
    z->ClickZone(z->FindZoneByID(4));
    z->ClickZone(z->FindZoneByID(6));
    EXPECT_EQ(ids(*z), QList<int>({4, 5, 6}));
    z->ClickZone(z->FindZoneByID(4)); // a click on a chosen zone marks it for taking back
    z->DeselectZone(z->FindZoneByID(4));
    EXPECT_EQ(ids(*z), QList<int>({5, 6}));
    z->ClickZone(z->FindZoneByID(6));
    z->DeselectZone(z->FindZoneByID(6));
    EXPECT_TRUE(ids(*z).isEmpty()) << "the last zone naming it takes the outer area along";
    // a zone that was not chosen cannot be taken back
    z->ClickZone(z->FindZoneByID(4));
    z->DeselectZone(z->FindZoneByID(4));
    EXPECT_EQ(ids(*z), QList<int>({4, 5}));
}

TEST_F(ZoneMap, MouseClicksChooseAndTakeBack)
{
    TZoneImage *z = loaded(kAreas);
    int changes = 0;
    z->OnSelectedZonesChange = [&] { ++changes; };
    const auto click = [&](QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, p, z->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(z, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, z->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(z, &release);
    };
    click({65, 5});
    EXPECT_EQ(ids(*z), QList<int>({4, 5}));
    click({150, 120}); // off every zone
    EXPECT_EQ(ids(*z), QList<int>({4, 5}));
    click({65, 5});
    EXPECT_TRUE(ids(*z).isEmpty());
    EXPECT_EQ(changes, 2);
    // the hint over a zone: its name and size
    z->show();
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 5), z->mapToGlobal(QPointF(25, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(z, &move);
    EXPECT_EQ(QToolTip::text(), "Beta 0.0MB");
    EXPECT_EQ(z->cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent away(QEvent::MouseMove, QPointF(150, 40), z->mapToGlobal(QPointF(150, 40)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(z, &away);
    EXPECT_EQ(z->cursor().shape(), Qt::ArrowCursor);
    z->DisableMouseClick();
    click({65, 5});
    z->SelectZoneByCode("DDDD");
    EXPECT_TRUE(ids(*z).isEmpty()) << "mouse handling off";
}

// An area without the user's language shows its English name; the next area is asked again.
TEST_F(ZoneMap, LanguageFallsBackPerArea)
{
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TZoneImage *z = loaded("[AREA1]\r\nFiles=AAAA\r\nDescription.UK=North\r\nLongDescription.UK=North long\r\n"
                           "[AREA2]\r\nFiles=BBBB\r\nDescription.UK=South\r\nDescription.DEU=Sued\r\n");
    TLanguageTransformManager::TransformManager().SetLanguage("eng");
    EXPECT_EQ(z->FindZoneByID(1)->Name, "North");
    EXPECT_EQ(z->FindZoneByID(1)->LongDescription, "North long");
    EXPECT_EQ(z->FindZoneByID(2)->Name, "Sued");
}

// A new catalogue keeps the chosen zones it still has.
TEST_F(ZoneMap, NewCatalogueKeepsChosenZonesThatRemain)
{
    TZoneImage *z = loaded(kAreas);
    z->ClickZone(z->FindZoneByID(4));
    z->ClickZone(z->FindZoneByID(1));
    catalogue("[AREA1]\r\nFiles=AAAA\r\nDescription.UK=Alpha\r\n[AREA5]\r\nFiles=EEEE\r\nDescription.UK=Epsilon\r\n");
    z->SetControlFile("Z:\\mapinfo.ini");
    EXPECT_EQ(ids(*z), QList<int>({5, 1}));
    ASSERT_NE(z->SelectedZone, nullptr);
    EXPECT_EQ(z->SelectedZone->Name, "Alpha");
}

// The chosen zone's overlay: drawn but for its pure white; taking it back shows the map again.
TEST_F(ZoneMap, OverlayKeepsTheMapUnderPureWhite)
{
    TZoneImage *z = loaded(kAreas);
    const QImage plain = z->Picture();
    z->ClickZone(z->FindZoneByID(1));
    const QImage chosen = z->Picture();
    EXPECT_EQ(chosen.pixel(6, 7), qRgb(0, 200, 0));
    EXPECT_EQ(chosen.pixel(7, 7), qRgb(254, 255, 255));
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            changed += chosen.pixel(x, y) != plain.pixel(x, y);
    EXPECT_EQ(changed, 2);
    z->ClickZone(z->FindZoneByID(1));
    z->DeselectZone(z->FindZoneByID(1));
    EXPECT_EQ(z->Picture(), plain);
    // a zone without pictures changes nothing
    z->ClickZone(z->FindZoneByID(4));
    EXPECT_EQ(z->Picture(), plain);
}

// The mark closes in on the place and stays there, red, until the next redraw.
TEST_F(ZoneMap, MarkStandsAtTheConvertedPlace)
{
    TZoneImage *z = loaded(kAreas);
    const QImage plain = z->Picture();
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        z->QuickMark = quick;
        z->MarkPauseMs = 0;
        z->MarkPoint("Here", 120, 60); // XY: x = longitude, y = 100 - latitude
        EXPECT_EQ(z->LastMark, QPoint(120, 40));
        QRect changed;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (z->Picture().pixel(x, y) != plain.pixel(x, y)) {
                    EXPECT_EQ(z->Picture().pixel(x, y), qRgb(255, 0, 0));
                    changed |= QRect(x, y, 1, 1);
                }
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE(QRect(QPoint(114, 34), QPoint(126, 46)).contains(changed)) << changed.x() << "," << changed.y();
        z->ClearSelection();
        EXPECT_EQ(z->Picture(), plain);
    }
}

// On the generated CD: a click on the zone map in the classic view chooses the zone with its
// outer area; the grid, the globe and the add commands follow.
class ZoneMapWindow : public MapCDWindow {};

TEST_F(ZoneMapWindow, ClickOnTheZoneMapChoosesForTheWindow)
{
    TfrmMapDownloader &w = start();
    TZoneImage *z = w.zoneMap();
    ASSERT_EQ(z->ControlFile().toLower(), "d:\\mapinfo.ini");
    ASSERT_FALSE(z->Picture().isNull());
    w.mClassicViewClick();
    QApplication::processEvents(); // the layout gives it the globe's place
    ASSERT_TRUE(z->isVisible());
    EXPECT_GT(z->width(), 400);
    const TZoneInfo *nord = z->FindZoneByID(1);
    ASSERT_NE(nord, nullptr);
    // the middle of Nordmark's outline, in the widget
    const QPointF c = nord->Region.boundingRect().center();
    const QRectF shown = QRectF(QPointF(0, 0), QSizeF(z->Picture().size()).scaled(QSizeF(z->size()), Qt::KeepAspectRatio));
    const QPointF offset((z->width() - shown.width()) / 2, (z->height() - shown.height()) / 2);
    const QPoint p = (offset + QPointF(c.x() * shown.width() / z->Picture().width(), c.y() * shown.height() / z->Picture().height())).toPoint();
    ASSERT_EQ(z->ZoneAtPoint(p.x(), p.y()), nord);
    QMouseEvent press(QEvent::MouseButtonPress, p, z->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(z, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, z->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(z, &release);
    EXPECT_EQ(z->SelectedZones, QList<int>({1, 4}));
    EXPECT_EQ(w.mapActionType(), 1);
    EXPECT_TRUE(w.MenuItem("mAddWYV")->isEnabled());
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    ASSERT_NE(grid->item(0, 1), nullptr);
    EXPECT_EQ(grid->item(0, 1)->text(), "Nordmark");
    // the globe shows the same choice
    int selected = 0;
    TOrbObjectSource *areas = w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex())->GetObjectSource();
    for (int32_t i = 0; i < areas->Count(); ++i)
        selected += (areas->GetObjectState(i) & osSelected) != 0;
    EXPECT_EQ(selected, 2);
    if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR")) {
        // Suedland chosen too, then the hint over Ostria
        const QPointF s = z->FindZoneByID(2)->Region.boundingRect().center();
        const QPoint ps = (offset + QPointF(s.x() * shown.width() / z->Picture().width(), s.y() * shown.height() / z->Picture().height())).toPoint();
        z->ClickZone(z->ZoneAtPoint(ps.x(), ps.y()));
        w.grab().save(screenshotFile("zonemap-classic.png"));
        z->ClearSelection();
        z->ClickZone(z->FindZoneByID(1));
    }
    // back on the globe the zone map's own clicks are off, and the globe's choice still reaches it
    w.mOrbViewClick();
    EXPECT_FALSE(z->MouseClickEnabled());
    w.DeselectAllDCAs();
    EXPECT_TRUE(z->SelectedZones.isEmpty());
    TOrbObject *nordOnGlobe = nullptr;
    for (int32_t i = 0; i < areas->Count(); ++i)
        if (TOrbObject *o = areas->GetObject(i); o && w.GetObjectDCA(o) == "NORD")
            nordOnGlobe = o;
    ASSERT_NE(nordOnGlobe, nullptr);
    w.SelectDCA(nordOnGlobe);
    EXPECT_EQ(z->SelectedZones, QList<int>({1, 4}));
    EXPECT_FALSE(z->MouseClickEnabled());
    // and the chosen zones install from there
    w.AddToWYV();
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList({"NORD", "BASE"}));
}

// Framing the areas of the CD and of the world set the CD names as sold elsewhere: the globe
// turns to western Europe and comes closer.
TEST_F(ZoneMapWindow, AutoRotateFramesTheColouredAreas)
{
    TfrmMapDownloader &w = start();
    TOrbProjection &p = *w.globe()->Projection();
    p.SetScaleFactor(1e-7L);
    p.SetCenterLongitude(120);
    w.AutoRotateOrb();
    EXPECT_GT(double(p.GetCenterLongitude()), -15);
    EXPECT_LT(double(p.GetCenterLongitude()), 20);
    EXPECT_GT(double(p.GetCenterLatitude()), 40);
    EXPECT_LT(double(p.GetCenterLatitude()), 65);
    EXPECT_GT(double(p.ScaleFactor()), 1e-7);
}

} // namespace

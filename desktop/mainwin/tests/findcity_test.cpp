// Find city: the cities table read, filtered and sorted; the window over the generated map CD
// turning the globe to a city with the arrow beside it and the circles round it; its place kept.
#include "platform.h"
#include "globewindow.h"

#include "Orb4.h"
#include "uFindCityCircles.h"
#include "ufrmFindCity.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <cmath>
#include <shapefil.h>

namespace {

struct TTestCity {
    QByteArray City, Name;
    int Population;
    double Lat = 0, Lon = 0;
};

// A cities table with the CD's fields; the text fields hold the given bytes.
void writeCities(const QString &base, const std::vector<TTestCity> &cities, const char *cityWidthField = "City")
{
    DBFHandle dbf = DBFCreate(base.toLocal8Bit().constData());
    ASSERT_NE(dbf, nullptr);
    DBFAddField(dbf, "Name", FTString, 254, 0);
    DBFAddField(dbf, cityWidthField, FTString, 254, 0);
    DBFAddField(dbf, "StateId", FTInteger, 4, 0);
    DBFAddField(dbf, "Pop_98", FTInteger, 9, 0);
    for (const char *f : {"Lat", "Lon", "ScrnLat", "ScrnLon"}) DBFAddField(dbf, f, FTDouble, 12, 6);
    int r = 0;
    for (const TTestCity &c : cities) {
        DBFWriteStringAttribute(dbf, r, 0, c.Name.constData());
        DBFWriteStringAttribute(dbf, r, 1, c.City.constData());
        DBFWriteIntegerAttribute(dbf, r, 2, 7);
        DBFWriteIntegerAttribute(dbf, r, 3, c.Population);
        DBFWriteDoubleAttribute(dbf, r, 4, c.Lat);
        DBFWriteDoubleAttribute(dbf, r, 5, c.Lon);
        DBFWriteDoubleAttribute(dbf, r, 6, c.Lat + 1);
        DBFWriteDoubleAttribute(dbf, r, 7, c.Lon + 1);
        ++r;
    }
    DBFClose(dbf);
}

QStringList names(const std::vector<TLocation> &cities, const QString &filter = {})
{
    QStringList n;
    for (const TLocation &c : cities)
        if (CityMatches(c, filter)) n << c.Name;
    return n;
}

// Great-circle distance in nautical miles on the sphere of one minute per mile.
double sphereMiles(double lat1, double lon1, double lat2, double lon2)
{
    const double r = M_PI / 180;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * std::asin(std::sqrt(a)) / r * 60;
}

} // namespace

TEST(FindCityTable, PopulationSortAndFilter)
{
    QTemporaryDir dir;
    writeCities(dir.filePath("cities"), {{"", "Springfield", 5000},
                                         {"", "Palm Springs", 2000},
                                         {"", "Hamlet", 999},
                                         {"", "SPRING LAKE", 0},
                                         {"", "spruce", 1000},
                                         {"North ", "Spree", 1}});
    const std::vector<TLocation> cities = ReadCities(dir.filePath("cities.dbf"));
    // 999 and 1 inhabitants are left out; 0 (unknown) and 1000 stay
    EXPECT_EQ(names(cities), QStringList({"Springfield", "Palm Springs", "SPRING LAKE", "spruce"}));
    std::vector<TLocation> sorted = cities;
    SortCities(sorted); // by code units: capitals first
    EXPECT_EQ(names(sorted), QStringList({"Palm Springs", "SPRING LAKE", "Springfield", "spruce"}));
    EXPECT_EQ(names(sorted, "spr"), QStringList({"SPRING LAKE", "Springfield", "spruce"}));
    EXPECT_EQ(names(sorted, "SPRINGF"), QStringList({"Springfield"}));
    EXPECT_EQ(names(sorted, "x"), QStringList());
    EXPECT_EQ(sorted[0].State, 7);
}

TEST(FindCityTable, TextsDecodeByTheCodePageFile)
{
    QTemporaryDir dir;
    const QByteArray utf8 = QStringLiteral("Zürich").toUtf8();
    writeCities(dir.filePath("plain"), {{"", utf8, 5000}});
    writeCities(dir.filePath("marked"), {{"", utf8, 5000}});
    QFile cpg(dir.filePath("MARKED.CPG"));
    ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
    cpg.write("UTF-8\r\n");
    cpg.close();
    EXPECT_EQ(names(ReadCities(dir.filePath("marked.dbf"))), QStringList({QStringLiteral("Zürich")}));
    EXPECT_EQ(names(ReadCities(dir.filePath("plain.dbf"))), QStringList({QString::fromLatin1(utf8)}));
}

// Tables a CD should not carry still give a list, never an error.
TEST(FindCityTable, DamagedTables)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ReadCities(dir.filePath("missing.dbf")).empty());
    writeCities(dir.filePath("empty"), {});
    EXPECT_TRUE(ReadCities(dir.filePath("empty.dbf")).empty());

    // only a name: every number counts 0, so the city stays
    DBFHandle dbf = DBFCreate(dir.filePath("nameonly").toLocal8Bit().constData());
    DBFAddField(dbf, "Name", FTString, 20, 0);
    DBFAddField(dbf, "Pop_98", FTString, 10, 0); // a text where a number belongs
    DBFAddField(dbf, "Lat", FTString, 10, 0);
    DBFWriteStringAttribute(dbf, 0, 0, "Nowhere");
    DBFWriteStringAttribute(dbf, 0, 1, "abc");
    DBFWriteStringAttribute(dbf, 0, 2, "north");
    DBFWriteStringAttribute(dbf, 1, 0, "Somewhere");
    DBFWriteStringAttribute(dbf, 1, 1, "12");
    DBFWriteStringAttribute(dbf, 1, 2, "1e999");
    DBFClose(dbf);
    const std::vector<TLocation> odd = ReadCities(dir.filePath("nameonly.dbf"));
    ASSERT_EQ(odd.size(), 1u); // 12 inhabitants: a hamlet
    EXPECT_EQ(odd[0].Name, "Nowhere");
    EXPECT_EQ(odd[0].Population, 0);
    EXPECT_EQ(odd[0].Lat, 0);
    EXPECT_EQ(odd[0].State, 0);

    // the longest names a table can hold: City and Name of 254 characters each
    writeCities(dir.filePath("long"), {{QByteArray(254, 'a'), QByteArray(254, 'b'), 5000}});
    const std::vector<TLocation> longest = ReadCities(dir.filePath("long.dbf"));
    ASSERT_EQ(longest.size(), 1u);
    EXPECT_EQ(longest[0].Name.size(), 508);
    EXPECT_TRUE(longest[0].Name.startsWith("aaa") && longest[0].Name.endsWith("bbb"));
}

TEST(FindCity, CirclesHaveNineteenPointsAtTheirDistance)
{
    const TOrbPoint city = DegreesToPoint(4.35, 50.85);
    for (const double radius : {250.0, 50.0}) {
        const std::vector<TOrbPoint> points = CityCirclePoints(city, radius);
        ASSERT_EQ(points.size(), 19u);
        EXPECT_EQ(points.front(), points.back()); // closed by its last point at 360 degrees
        for (const TOrbPoint &p : points) {
            const double d = sphereMiles(50.85, 4.35, double(p.Latitude) / OrbUnitsPerDegree,
                                         double(p.Longitude) / OrbUnitsPerDegree);
            EXPECT_NEAR(d, radius, radius * 0.01);
        }
        // the first stands north of the city, the tenth south
        EXPECT_GT(points[0].Latitude, city.Latitude);
        EXPECT_LT(points[9].Latitude, city.Latitude);
        EXPECT_NEAR(points[9].Longitude, city.Longitude, OrbUnitsPerDegree / 1000);
    }
}

namespace {

class FindCityWindow : public MainWindow {
  protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        WriteGeneratedCD(dir);
    }
    void TearDown() override
    {
        finder.reset();
        MainWindow::TearDown();
    }
    TfrmMapDownloader &openWithFinder()
    {
        TfrmMapDownloader &w = open({"eng", "WYV"});
        finder = std::make_unique<TfrmFindCity>(&w, dir.filePath("Presenters.ini"));
        w.resize(1000, 750);
        w.show();
        return w;
    }
    std::unique_ptr<TfrmFindCity> finder;
};

} // namespace

// The generated table against a plain read of it: every town of 1000 or more (or unknown).
TEST_F(FindCityWindow, GeneratedTableAgainstAPlainRead)
{
    const QString table = dir.filePath("cd/Cities/cities.dbf");
    DBFHandle dbf = DBFOpen(table.toLocal8Bit().constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    QStringList expected;
    const int pop = DBFGetFieldIndex(dbf, "Pop_98"), name = DBFGetFieldIndex(dbf, "Name");
    int hamlets = 0;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        const int p = DBFReadIntegerAttribute(dbf, r, pop);
        if (p > 0 && p < 1000) ++hamlets;
        else expected << QString::fromUtf8(DBFReadStringAttribute(dbf, r, name)); // as its .cpg says
    }
    DBFClose(dbf);
    ASSERT_GT(hamlets, 0);
    EXPECT_EQ(names(ReadCities(table)), expected);
}

// The names are listed as they are written, whatever letters they hold.
TEST_F(FindCityWindow, NamesAreListedAsTheyAreWritten)
{
    TfrmMapDownloader &w = openWithFinder();
    ASSERT_TRUE(w.mapCDPresent());
    w.MenuItem("mFindCity")->trigger();
    ASSERT_TRUE(finder->isVisible());
    for (int i = 0; i < finder->lbFind->count(); ++i)
        EXPECT_FALSE(finder->lbFind->item(i)->text().contains('?')) << finder->lbFind->item(i)->text().toStdString();
    const struct {
        QString typed, listed;
    } cases[] = {{QString::fromUtf8("\xC5\x8C"), QString::fromUtf8("\xC5\x8Csaka")},
                 {QString::fromUtf8("S\xC3\xA3o P"), QString::fromUtf8("S\xC3\xA3o Paulo")},
                 {QString::fromUtf8("\xC3\x9Cr"), QString::fromUtf8("\xC3\x9Cr\xC3\xBCmqi")}};
    for (const auto &c : cases) {
        finder->edtFindCity->setText(c.typed);
        ASSERT_EQ(finder->lbFind->count(), 1) << c.typed.toStdString();
        EXPECT_TRUE(finder->lbFind->item(0)->text().startsWith(c.listed))
            << finder->lbFind->item(0)->text().toStdString();
    }
    finder->grab().save(screenshotFile("findcity-names.png"));
}

TEST_F(FindCityWindow, ChoosingACityTurnsTheGlobeAndMarksIt)
{
    TfrmMapDownloader &w = openWithFinder();
    ASSERT_TRUE(w.mapCDPresent());
    w.MenuItem("mFindCity")->trigger();
    ASSERT_TRUE(finder->isVisible());
    EXPECT_EQ(finder->TableReads, 1);
    const int all = finder->lbFind->count();
    ASSERT_GT(all, 100);
    finder->edtFindCity->setText("lon");
    ASSERT_GE(finder->lbFind->count(), 1);
    for (int i = 0; i < finder->lbFind->count(); ++i)
        EXPECT_TRUE(finder->lbFind->item(i)->text().toUpper().startsWith("LON")) << i;
    finder->edtFindCity->clear();
    EXPECT_EQ(finder->lbFind->count(), all);

    finder->edtFindCity->setText("Bruss");
    ASSERT_EQ(finder->lbFind->count(), 1);
    finder->lbFind->setCurrentRow(0);
    const TLocation city = *finder->SelectedCity();
    finder->lbFindKeyDown(Qt::Key_Return);
    TOrb4 &globe = *w.globe();
    QPoint at;
    ASSERT_TRUE(globe.Projection()->GeoToScreen(int32_t(city.Lon * OrbUnitsPerDegree),
                                                int32_t(city.Lat * OrbUnitsPerDegree), at));
    EXPECT_NEAR(at.x(), globe.CanvasWidth() / 2, 1);
    EXPECT_NEAR(at.y(), globe.CanvasHeight() / 2, 1);
    ASSERT_NE(w.cityMarker(), nullptr);
    EXPECT_FALSE(w.cityMarker()->Hidden());
    QPoint marker;
    ASSERT_TRUE(globe.Projection()->PointToScreen(w.cityMarker()->GetCentroid(), marker));
    EXPECT_NEAR(marker.x(), at.x() + 13, 1);
    EXPECT_NEAR(marker.y(), at.y() + 13, 1);
    EXPECT_EQ(w.CircleRedraws, 5);
    // the temporary circle is gone from the coverage-area layer
    TOrbObjectSource *areas = globe.LayerStore()->GetLayer(w.dcaLayerIndex())->GetObjectSource();
    for (int32_t i = 0; i < areas->Count(); ++i) EXPECT_NE(areas->GetObjectPresenterID(i), 25) << i;

    // a refresh of the areas (a CD or a unit coming) leaves the arrow as it is
    w.UpdateMapPresenters(w.dcaLayerIndex());
    EXPECT_FALSE(w.cityMarker()->Hidden());
    EXPECT_EQ(w.cityMarker()->PresenterID, 31);

    // zooming keeps the arrow beside the city
    w.btnZoomInClick();
    ASSERT_TRUE(globe.Projection()->GeoToScreen(int32_t(city.Lon * OrbUnitsPerDegree),
                                                int32_t(city.Lat * OrbUnitsPerDegree), at));
    ASSERT_TRUE(globe.Projection()->PointToScreen(w.cityMarker()->GetCentroid(), marker));
    EXPECT_NEAR(marker.x(), at.x() + 13, 1);
    EXPECT_NEAR(marker.y(), at.y() + 13, 1);

    // a second opening reads nothing; hiding the window hides the arrow
    finder->hide();
    EXPECT_TRUE(w.cityMarker()->Hidden());
    w.MenuItem("mFindCity")->trigger();
    EXPECT_EQ(finder->TableReads, 1);
    if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR")) {
        finder->lbFindKeyDown(Qt::Key_Return);
        globe.RenderPicture();
        w.grab().save(screenshotFile("findcity-globe.png"));
        finder->grab().save(screenshotFile("findcity-window.png"));
    }
}

TEST_F(FindCityWindow, PositionIsKeptAndBroughtBackOnScreen)
{
    TfrmMapDownloader &w = openWithFinder();
    w.FindCity();
    finder->move(40, 30);
    finder->hide();
    const QByteArray ini = readFile("Presenters.ini");
    EXPECT_TRUE(ini.contains("[FindCity]")) << ini.toStdString();
    w.FindCity();
    EXPECT_EQ(finder->pos(), QPoint(40, 30));
    finder->hide();

    writeFile("Presenters.ini", "[FindCity]\r\nTop=-5000\r\nLeft=99999\r\n");
    w.FindCity();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(finder->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
}

// The zone map follows the finder: a chosen city is marked at its picture place, Ctrl on a
// city in a zone chooses that zone (and takes it back the next time), a tour marks each city.
TEST_F(FindCityWindow, CitiesAreMarkedOnTheZoneMap)
{
    // Only the test moves the zone map: the host's drive poll would reload it (and its mark)
    // whenever the CD folder shows up a second after the start.
    TPlatformGuard keep;
    Platform().makeMediaWatcher = nullptr;
    TfrmMapDownloader &w = openWithFinder();
    TZoneImage &zones = *w.zoneMap();
    zones.MarkPauseMs = 0;
    w.MenuItem("mFindCity")->trigger();
    finder->edtFindCity->setText("Bruss");
    ASSERT_EQ(finder->lbFind->count(), 1);
    finder->lbFind->setCurrentRow(0);
    const TLocation city = *finder->SelectedCity();
    finder->lbFindKeyDown(Qt::Key_Return);
    EXPECT_EQ(zones.LastMark, QPoint(zones.AGeo2XY.NewSX(city.ScrnLon, city.ScrnLat), zones.AGeo2XY.NewSY(city.ScrnLon, city.ScrnLat)));

    // a place inside Nordmark, found through the zone map's own converter
    TLocation nord;
    for (double lon = 7.5; lon < 10.5 && nord.Name.isEmpty(); lon += 0.005)
        for (double lat = 49.9; lat < 50.8 && nord.Name.isEmpty(); lat += 0.005)
            if (const TZoneInfo *z = zones.ZoneAtPicturePoint({zones.AGeo2XY.NewSX(lon, lat), zones.AGeo2XY.NewSY(lon, lat)});
                z && z->ID == 1)
                nord = {"Nordstadt", {}, 0, lat, lon, lat, lon, 5000};
    ASSERT_FALSE(nord.Name.isEmpty());
    ASSERT_TRUE(finder->OnToggleZone);
    finder->OnToggleZone(nord);
    EXPECT_EQ(zones.SelectedZones, QList<int>({1, 4}));
    EXPECT_EQ(w.mapActionType(), 1);
    if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR")) {
        w.mClassicViewClick();
        QApplication::processEvents();
        w.grab().save(screenshotFile("findcity-zonemap.png"));
        w.mOrbViewClick();
    }
    finder->OnToggleZone(nord);
    EXPECT_TRUE(zones.SelectedZones.isEmpty());
    EXPECT_EQ(w.mapActionType(), -1);

    // the tour marks the listed city quickly
    zones.LastMark = {-1, -1};
    finder->lbFindMouseUp(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(zones.LastMark, QPoint(zones.AGeo2XY.NewSX(city.ScrnLon, city.ScrnLat), zones.AGeo2XY.NewSY(city.ScrnLon, city.ScrnLat)));
    EXPECT_FALSE(zones.QuickMark);
}

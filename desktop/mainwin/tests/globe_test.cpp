// The main window's globe: the layers the start builds from the program's shape files, the
// coverage areas coloured by their state on the map CD and the media, and the colours kept
// in Presenters.ini.
#include "mainwin_fixture.h"
#include "shapeset.h"

#include "Orb4.h"
#include "OrbPresenters.h"
#include "uColourSwatch.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

class Globe : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"),
                                  {{"ABCD", "Ardenne", 4, 49, 6, 51, "1"},
                                   {"ZERO", "Nothing", 7, 49, 9, 51},
                                   {"GONE", "Elsewhere", 10, 49, 12, 51},
                                   {"N", "Land", 13, 49, 15, 51},
                                   {"ABC", "Short", 16, 49, 18, 51},
                                   {"Y", "From the maker", 19, 49, 21, 51},
                                   {"LOAD", "Loaded", 22, 49, 24, 51, "-3.5"}}));
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/EUR2"), {{"LOAD", "Loaded", 22, 49, 24, 51}, {"OTHR", "Other", 0, 0, 1, 1}}));
        ASSERT_TRUE(WriteShapeSet(dir.filePath("MyShapeFiles/own"), {{"", "Mine", 0, 0, 1, 1}}));
    }
    // A map CD in drive D: with the catalogue's areas and data files of the given sizes.
    void insertCD()
    {
        writeFile("cd/MapInfo.ini", "[Control]\r\nPath=\\\r\n[area1]\r\nFiles=ABCD\r\n[area2]\r\nFiles=ZERO\r\n"
                                    "[area3]\r\nFiles=GONE\r\nIsOnCD=0\r\n[area4]\r\nFiles=LOAD\r\n[Area5]\r\nFiles=ABC\r\n");
        writeFile("cd/Data/Maps/ABCD01.MAP", QByteArray(700, 'm'));
        writeFile("cd/Data/Maps/ABCD01.CHK", "check");
        writeFile("cd/Data/POIs/abcd01.poi", QByteArray(300, 'p'));
        writeFile("cd/Data/Maps/ZERO01.MAP", "");
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,EU1");
    }
    TOrbLayer *layer(TfrmMapDownloader &w, int i) { return w.globe()->LayerStore()->GetLayer(i); }
    int presenterOf(TfrmMapDownloader &w, int layerIndex, int object)
    {
        return layer(w, layerIndex)->GetObjectSource()->GetObjectPresenterID(object);
    }
};

TEST_F(Globe, StartBuildsTheLayersInTheirOrder)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    TOrbLayerStore &layers = *w.globe()->LayerStore();
    // own shape files, the world, the coverage areas, the empty layer, the other CD's outlines
    ASSERT_EQ(layers.Count(), 5);
    EXPECT_EQ(w.timeZoneLayerIndex(), 1);
    EXPECT_EQ(w.firstMapLayerIndex(), 2);
    EXPECT_EQ(w.dcaLayerIndex(), 2);
    EXPECT_EQ(layer(w, 0)->GetName(), dir.filePath("MyShapeFiles/own.shp"));
    EXPECT_FALSE(layer(w, 0)->Visible());
    EXPECT_TRUE(w.MenuItem("mShowMyMapLayers")->isVisible());
    EXPECT_EQ(layer(w, 1)->GetName(), dir.filePath("ShapeFiles/world"));
    EXPECT_EQ(layer(w, 2)->GetName(), dir.filePath("ShapeFiles/world"));
    EXPECT_EQ(w.dcaShapeBase(), dir.filePath("ShapeFiles/world"));
    EXPECT_EQ(layer(w, 3)->GetObjectSource()->Count(), 0);
    EXPECT_EQ(layer(w, 4)->GetName(), dir.filePath("ShapeFiles/EUR2"));
    TOrbObjectSource *outlines = layer(w, 4)->GetObjectSource();
    ASSERT_EQ(outlines->Count(), 2);
    for (int32_t i = 0; i < outlines->Count(); ++i)
        EXPECT_TRUE(outlines->GetObjectState(i) & osHidden) << i;

    auto *arrow = dynamic_cast<TPointPresenter *>(layers.GlobalPresenters().FindByID(31, false));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->PointSize(), 30);
    ASSERT_NE(w.cityMarker(), nullptr);
    EXPECT_EQ(w.cityMarker()->PresenterID, 31);
    EXPECT_TRUE(w.cityMarker()->Hidden());
    // one background layer: the marker stays below the coverage areas, which a map CD replaces
    EXPECT_EQ(w.cityMarker()->Source(), layer(w, 1)->ObjectSource());
    EXPECT_NE(w.cityMarker()->Source(), layer(w, w.dcaLayerIndex())->ObjectSource());
    const auto &sky = w.skyObjects();
    for (size_t n = 0; n < sky.size(); ++n) {
        auto *o = dynamic_cast<TGeoDataObject *>(sky[n]);
        ASSERT_NE(o, nullptr) << n;
        EXPECT_EQ(o->ID, int(n));
        EXPECT_EQ(o->PresenterID, 30);
        EXPECT_TRUE(o->Hidden());
        EXPECT_EQ(o->Source(), layer(w, 1)->ObjectSource());
        EXPECT_EQ(o->Chains().GetChain(0)->GetCount(), n == 0 ? 1 : 3 + 73) << n;
    }
    // the mast of a sky object keeps its height
    EXPECT_EQ(dynamic_cast<TGeoDataObject *>(sky[4])->Chains().GetChain(0)->GetPoint(1).Height, 54000000);
}

TEST_F(Globe, WithoutShapeFilesTheGlobeHasOnlyItsEmptyLayer)
{
    QDir(dir.filePath("ShapeFiles")).removeRecursively();
    QDir(dir.filePath("MyShapeFiles")).removeRecursively();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    EXPECT_EQ(w.globe()->LayerStore()->Count(), 1);
    EXPECT_EQ(w.timeZoneLayerIndex(), -1);
    EXPECT_EQ(w.dcaLayerIndex(), -1);
    EXPECT_FALSE(w.MenuItem("mShowMyMapLayers")->isVisible());
    w.show(); // the window's first showing colours nothing and raises nothing
    EXPECT_TRUE(w.dcaList().empty());
    EXPECT_TRUE(part(w, "lblNoCD")->isVisible());
}

// Each area's code against the CD's catalogue, its files and the media's lists.
TEST_F(Globe, AreasAreColouredByState)
{
    insertCD();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show(); // the sizes of the CD's files are taken when the window is shown
    ASSERT_TRUE(w.mapCDPresent());
    EXPECT_EQ(w.mapCDDataFolder(), "D:\\Data\\");
    EXPECT_FALSE(part(w, "lblNoCD")->isVisible()); // no request for a CD while one is in
    w.loadedDCAs()->addItem("LOAD *lbMainMemory");
    w.UpdateMapPresenters(w.dcaLayerIndex());
    const int dca = w.dcaLayerIndex();
    struct Case {
        int object;
        const char *code;
        int presenter, state;
        int64_t size;
    } cases[] = {
        {0, "ABCD", 24, 4, 1005}, // on the CD, no unit; map, check file and POIs
        {1, "ZERO", 33, 2, 0},    // on the CD, its files hold nothing
        {2, "GONE", 21, 9, 0},    // in the catalogue but not on this CD
        {3, "N", 20, -1, 0},      // land without a map
        {4, "ABC", 20, -1, 0},    // three characters are no code
        {5, "Y", 21, 9, 0},       // the maker has it
        {6, "LOAD", 23, 8, 0},    // on the medium
    };
    // the city marker shares this layer: one entry per object, plus the unused entry 0
    ASSERT_EQ(w.dcaList().size(), size_t(layer(w, dca)->GetObjectSource()->Count()) + 1);
    EXPECT_EQ(w.cityMarker()->PresenterID, 31);
    for (const Case &c : cases) {
        const TDCA &d = w.dcaList()[size_t(c.object) + 1];
        EXPECT_EQ(d.Code, c.code);
        EXPECT_EQ(presenterOf(w, dca, c.object), c.presenter) << c.code;
        EXPECT_EQ(d.State, c.state) << c.code;
        EXPECT_EQ(d.Size, c.size) << c.code;
    }
    EXPECT_EQ(w.dcaList()[1].CheckFile, "D:\\Data\\Maps\\ABCD01.CHK");
    EXPECT_EQ(w.dcaList()[2].CheckFile, "");
    EXPECT_TRUE(layer(w, dca)->Visible());
    // the other CD's outline of the loaded map is shown as on the medium, the rest stay hidden
    TOrbObjectSource *outlines = layer(w, 4)->GetObjectSource();
    EXPECT_EQ(presenterOf(w, 4, 0), 23);
    EXPECT_FALSE(outlines->GetObjectState(0) & osHidden);
    EXPECT_EQ(presenterOf(w, 4, 1), 20);
    EXPECT_TRUE(outlines->GetObjectState(1) & osHidden);
    EXPECT_TRUE(part<QListWidget>(w, "DisplayedLoadedDCAs")->findItems("LOAD", Qt::MatchExactly).size() >= 1);
}

TEST_F(Globe, TimeZonesAreReadForTheWorldLayer)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    w.UpdateMapPresenters(w.timeZoneLayerIndex());
    // the sky objects and the city marker share the world layer
    ASSERT_EQ(w.dcaList().size(), 7u + 13u + 1u + 1u);
    for (TOrbObject *sky : w.skyObjects())
        EXPECT_EQ(sky->PresenterID, 30); // still the sky view's
    EXPECT_EQ(w.cityMarker()->PresenterID, 31);
    EXPECT_EQ(w.dcaList()[1].TimeZone, "1");
    EXPECT_EQ(w.dcaList()[7].TimeZone, QString("-3") + QLocale::system().decimalPoint() + "5");
    EXPECT_EQ(w.dcaList()[1].State, 9); // no CD: nothing is on it
}

TEST_F(Globe, ActionTypeSwitchesTheSelectAndDeleteItems)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    struct Case {
        int type;
        bool selectShown, deleteEnabled;
    } cases[] = {{0, true, true}, {1, false, false}, {-1, true, false}};
    for (const Case &c : cases) {
        w.SetMapActionType(c.type);
        EXPECT_EQ(w.mapActionType(), c.type);
        for (const char *item : {"mSelectMaps", "pSelectMaps"})
            EXPECT_EQ(w.MenuItem(item)->isVisible(), c.selectShown) << c.type << item;
        for (const char *item : {"mDelete", "pDelete"})
            EXPECT_EQ(w.MenuItem(item)->isEnabled(), c.deleteEnabled) << c.type << item;
    }
    // a selected zone with nothing to add it to enables nothing; a PC card drive enables its three
    w.zoneMap()->SelectedZones = {1};
    w.SetupMapAddMenuItems();
    EXPECT_FALSE(w.MenuItem("mAddWYV")->isEnabled());
    EXPECT_FALSE(w.MenuItem("mAddSD")->isEnabled());
}

class Presenters : public Globe {};

TEST_F(Presenters, FreshInstallationDrawsClearBlackOutlines)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    TOrbPresenterStore &store = w.globe()->LayerStore()->GlobalPresenters();
    for (int id : {20, 21, 22, 23, 24, 33}) {
        auto *p = dynamic_cast<TPolyPresenter *>(store.FindByID(id, false));
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->PolyBrush().BrushStyle(), 1) << id;
        EXPECT_EQ(p->PolyPen().PenColor(), 0u) << id;
        EXPECT_EQ(p->PolyPen().PenWidth(), 1) << id;
    }
    auto *red = dynamic_cast<TPolyPresenter *>(store.FindByID(28, false));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->PolyBrush().BrushColor(), 255u);
    EXPECT_EQ(red->PolyBrush().BrushStyle(), 0);
    EXPECT_EQ(part<QLabel>(w, "Label19")->text(), "1");
}

TEST_F(Presenters, KeptValuesReachTheGlobeAndTheGroupOnlyOnce)
{
    writeFile("Presenters.ini", "[presenter24]\r\nBrushColor=65280\r\nBrushStyle=7\r\nPenColor=255\r\nPenWidth=3\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *mcd = dynamic_cast<TPolyPresenter *>(w.globe()->LayerStore()->GlobalPresenters().FindByID(24, false));
    ASSERT_NE(mcd, nullptr);
    EXPECT_EQ(mcd->PolyBrush().BrushColor(), 65280u);
    EXPECT_EQ(mcd->PolyBrush().BrushStyle(), 7);
    EXPECT_EQ(mcd->PolyPen().PenWidth(), 3);
    const TColourGroup &group = w.colourGroups()[4];
    EXPECT_EQ(group.PresenterID, 24);
    EXPECT_EQ(group.Main->FillColour, 65280u);
    EXPECT_EQ(group.Keys.at(0)->FillStyle, 7);
    EXPECT_EQ(group.Width->text(), "3");
    EXPECT_EQ(w.globeSettings().SelectionPen, QColor(255, 0, 0));
    EXPECT_EQ(w.globeSettings().SelectionBrush, QColor(0, 128, 0));
    // a second reading (a language change) refreshes the group; the globe keeps its presenter
    writeFile("Presenters.ini", "[presenter24]\r\nBrushColor=255\r\nBrushStyle=0\r\nPenColor=0\r\nPenWidth=5\r\n");
    w.ReadPresenters();
    EXPECT_EQ(group.Width->text(), "5");
    EXPECT_EQ(mcd, w.globe()->LayerStore()->GlobalPresenters().FindByID(24, false));
    EXPECT_EQ(mcd->PolyPen().PenWidth(), 3);
}

TEST_F(Presenters, WidthStaysWithinOneToTenAndEveryChangeWritesAllFive)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    const TColourGroup &g = w.colourGroups()[0]; // presenter 20
    g.Width->setText("10");
    emit g.Up->clicked();
    EXPECT_EQ(g.Width->text(), "10");
    g.Width->setText("1");
    emit g.Down->clicked();
    EXPECT_EQ(g.Width->text(), "1");
    g.Width->setText("");
    emit g.Up->clicked();
    EXPECT_EQ(g.Width->text(), "2"); // an empty width counts as 1
    auto *p20 = dynamic_cast<TPolyPresenter *>(w.globe()->LayerStore()->GlobalPresenters().FindByID(20, false));
    EXPECT_EQ(p20->PolyPen().PenWidth(), 2);
    const QByteArray ini = readFile("Presenters.ini");
    for (const char *section : {"[presenter20]", "[presenter21]", "[presenter22]", "[presenter23]", "[presenter24]", "[Globe]"})
        EXPECT_TRUE(ini.contains(section)) << section << "\n" << ini.toStdString();
    EXPECT_TRUE(ini.contains("[presenter20]\r\nBrushColor=0\r\nBrushStyle=1\r\nPenColor=0\r\nPenWidth=2\r\n")) << ini.toStdString();
    // the solid swatch fills the group's presenter
    emit g.Styles[0]->Clicked();
    EXPECT_EQ(p20->PolyBrush().BrushStyle(), 0);
    EXPECT_EQ(g.Main->FillStyle, 0);
}

TEST_F(Globe, LegendTakesTheGroupCaptionsAndHintsAreTranslated)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    EXPECT_EQ(part<QLabel>(w, "Label21")->text(), part<QGroupBox>(w, "GroupBox4")->title());
    EXPECT_EQ(part<QLabel>(w, "Label34")->text(), "Chosen to install or delete");
    EXPECT_EQ(part<QLabel>(w, "Label30")->text(), "Map not available");
    EXPECT_EQ(part<QWidget>(w, "btnZoomIn")->toolTip(), "Zoom in");
    EXPECT_EQ(part<QWidget>(w, "imgDisconnected")->toolTip(), "No device connected");
}

} // namespace

namespace {

// What the picture shows: the areas of the CD in the colour the user chose for them.
TEST_F(Globe, ScreenshotShowsTheCDsAreasInTheirColour)
{
    insertCD();
    writeFile("Presenters.ini", "[presenter24]\r\nBrushColor=65280\r\nBrushStyle=0\r\nPenColor=0\r\nPenWidth=1\r\n"
                                "[Globe]\r\nScale=1e-06\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.globe()->RenderPicture();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QWidget *globe = w.globe();
    const QRect area(globe->mapTo(&w, QPoint(0, 0)) * shot.devicePixelRatio(), globe->size() * shot.devicePixelRatio());
    int green = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            green += shot.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_GT(green, 20); // Ardenne, on the CD with no unit, fills in presenter 24's green
    EXPECT_EQ(part<QLabel>(w, "Label25")->text(), "Map on current CD");
    EXPECT_TRUE(shot.save(screenshotFile("mainwin-areas.png")));
}

} // namespace

namespace {

// The world set the build puts beside the program: land and sea on the globe, the land's
// outlines over them.
TEST(GlobeWorld, ProgramWorldSetShowsLandAndSea)
{
    QTemporaryDir dir;
    const QDir shipped(QStringLiteral(KX_DESKTOP_BIN_DIR "/ShapeFiles"));
    ASSERT_TRUE(QFileInfo(shipped.filePath("world.bmp")).isFile()) << "the build writes it with tools/mapcd";
    QDir().mkpath(dir.filePath("ShapeFiles"));
    for (const char *f : {"world.shp", "world.shx", "world.dbf", "world.bmp"})
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), dir.filePath(QString("ShapeFiles/") + f))) << f;
    QFile presenters(dir.filePath("Presenters.ini"));
    ASSERT_TRUE(presenters.open(QIODevice::WriteOnly));
    presenters.write("[Globe]\r\nScale=1e-06\r\nXRot=40\r\nYRot=-10\r\n");
    presenters.close();
    TLanguageTransformManager::CreateManager("eng");
    TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
    {
        TfrmMapDownloader w(TStartup{{"eng", "WYV"}, dir.path() + "/"});
        w.resize(1000, 700);
        w.show();
        w.ShowDNDPage();
        w.globe()->RenderPicture();
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        // the sea and the land of the surface picture both show on the globe
        const QRect area(w.globe()->mapTo(&w, QPoint(0, 0)), w.globe()->size());
        int sea = 0, land = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QColor c = shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
                sea += c == QColor(0x20, 0x50, 0x90);
                land += c == QColor(0xB8, 0xC8, 0x90);
            }
        EXPECT_GT(sea, 1000);
        EXPECT_GT(land, 1000);
        EXPECT_FALSE(part<QLabel>(w, "lblDNDComment")->text().isEmpty());
        EXPECT_TRUE(shot.save(QDir(qEnvironmentVariable("KX_SCREENSHOT_DIR", dir.path())).filePath("mainwin-world.png")));
        w.close();
    }
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
}

} // namespace

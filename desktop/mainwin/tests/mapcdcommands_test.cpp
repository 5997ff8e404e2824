// The window with the generated map CD in its drive and a unit plugged in: how it looks, the
// grid of chosen zones as the window and the layer boxes change, and a zone the CD's
// catalogue cannot give.
#include "mapcd_fixture.h"

#include "Orb4.h"
#include "uAbout.h"
#include "uColourSwatch.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

namespace {

class MapCDCommands : public MapCDWindow {
protected:
    static QStringList rows(QTableWidget *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
        return out;
    }
    int64_t sizeOf(const char *code, const TZoneMapFlags &f)
    {
        return ZoneSizeOnCD(dir.filePath("cd/Data"), code, {f.WaterAndParks, f.WaterAndParks, f.POIs, f.Roads, true, f.Contours});
    }
};

TEST_F(MapCDCommands, WindowWithTheCDAndTheUnit)
{
    TfrmMapDownloader &w = start();
    QApplication::processEvents();
    EXPECT_FALSE(part(w, "lblNoCD")->isVisible());
    EXPECT_TRUE(w.MenuItem("mFindCity")->isEnabled());
    EXPECT_EQ(entries(w, "lbMainMemory").value(0), "(0MB) Speech Size");
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB");
    EXPECT_TRUE(w.grab().save(screenshotFile("mainwin-cd-unit.png")));
    // the unit's side: its media with the voices' line
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsOnDevice"));
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("mainwin-cd-unit-device.png")));
}

// Update Software on Device with no update beside the program: the map CD in its drive
// carries the unit's software, and the run puts it on the unit: the CD's boot loader, newer
// than the unit's, and the application; the success text names both, and About shows the new
// boot loader.
TEST_F(MapCDCommands, SoftwareUpdateComesFromTheMapCD)
{
    TUnitSettings old;
    old.version = "3.50.1000";
    TfrmMapDownloader &w = start(old);
    ASSERT_TRUE(w.mapCDPresent());
    const QString versionIni = unitRoot() + "/a/version.ini";
    {
        QFile f(versionIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[VersionInfo]\r\nName = RDQ-71\r\nVersionID = 3.50.1000\r\n");
    }
    {
        TUpdateResultCloser closer; // the result form, and any question on the way
        TProgressWatcher seen;
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        EXPECT_EQ(closer.shown, QStringList{"frmSoftwareUpdateSuccess"});
        EXPECT_EQ(seen.caption, "Wyv - Software Update");
        const QString version = TIniFile(dir.filePath("cd/WYVBin/WYVApp_ENG.ini")).ReadString("default", "AppVersion", {});
        ASSERT_TRUE(version.startsWith("3.60."));
        EXPECT_EQ(closer.success.toStdString(), ("Updated on the unit:\n- the boot loader: Boot loader " + version +
                                                 "\n- the navigation software: Trailon " + version)
                                                    .toStdString());
    }
    QFile installed(versionIni), onCD(dir.filePath("cd/WYVBin/version.ini"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly) && onCD.open(QIODevice::ReadOnly));
    const QByteArray cdText = onCD.readAll();
    EXPECT_TRUE(cdText.contains("VersionID = 3.60.")) << cdText.toStdString();
    EXPECT_EQ(installed.readAll(), cdText);
    for (int tick = 0; tick < 10 && !w.deviceConnected(); ++tick) w.timConnectedTimer(nullptr); // back after its reset
    ASSERT_TRUE(w.deviceConnected());
    QString about;
    OnNextModal<TfrmAbout>([&](TfrmAbout *box) {
        about = box->redtAboutText->toPlainText();
        ClickWithMouse(box->lblClose);
    });
    w.MenuItem("mAbout")->trigger();
    const TVersion cd = SplitVersion(TIniFile(dir.filePath("cd/WYVBin/WYVApp_ENG.ini")).ReadString("default", "AppVersion", {}));
    EXPECT_TRUE(about.contains(QString::asprintf("Bootloader:\tv%.2d.%.2d.%.4d", cd.Major, cd.Minor, cd.Revision)))
        << about.toStdString();
}

// A first start with the CD in, at the size the program opens with: the globe frames the CD's
// areas without a turn of Rotate (before, they lay at its edge, partly off the picture).
TEST_F(MapCDCommands, FirstStartShowsTheCDsAreas)
{
    TfrmMapDownloader &w = start({}, true, "eng", QSize());
    QApplication::processEvents();
    const QWidget *globe = part<QWidget>(w, "ScrollBox1");
    const QRect all = globe->visibleRegion().boundingRect();
    ASSERT_FALSE(all.isEmpty());
    // framed, each area's middle stands clear of the globe's outer eighth
    const QRect middle = all.adjusted(all.width() / 8, all.height() / 8, -all.width() / 8, -all.height() / 8);
    for (const mapcd::Zone &z : zones) {
        if (!z.onCD) continue;
        QPoint p;
        const bool front = w.globe()->Projection()->GeoToScreen(int32_t((z.west + z.east) / 2 * 5400000),
                                                                int32_t((z.south + z.north) / 2 * 5400000), p);
        EXPECT_TRUE(front && middle.contains(p)) << z.code << " at " << p.x() << "," << p.y() << " of "
                                                 << all.width() << "x" << all.height();
    }
    EXPECT_TRUE(w.grab().save(screenshotFile("first-start-areas.png")));
}

// A removal is confirmed like an install: the message names what went from where.
TEST_F(MapCDCommands, DeletedMapsAreConfirmed)
{
    TfrmMapDownloader &w = start();
    clickZone(w, "SUED");
    w.MenuItem("mAddWYV")->trigger();
    ASSERT_EQ(listed(unitRoot() + "/a"), QStringList({"SUED", "BASE"}));
    if (auto *done = w.findChild<QMessageBox *>("DoneMessage")) done->close();
    QApplication::processEvents();
    clickZone(w, "SUED");
    w.MenuItem("mDelete")->trigger();
    ClickWithMouse(part<QWidget>(w, "DELQYes"));
    QApplication::processEvents();
    EXPECT_TRUE(listed(unitRoot() + "/a").isEmpty() || !listed(unitRoot() + "/a").contains("SUED"));
    QMessageBox *done = nullptr;
    for (QMessageBox *box : w.findChildren<QMessageBox *>("DoneMessage"))
        if (box->isVisible()) done = box;
    ASSERT_NE(done, nullptr) << "the user is told the maps went";
    EXPECT_TRUE(done->text().startsWith("These maps are no longer on Wyv Main Memory:\n")) << done->text().toStdString();
    EXPECT_TRUE(done->text().contains("Suedland")) << done->text().toStdString();
}

// A German window writes every size one way, with a decimal comma and "MB": the media headers,
// the lines of a medium list, the speech line and page, the chosen areas; and takes every
// caption from its table.
TEST_F(MapCDCommands, GermanSizesTakeOneFormat)
{
    TfrmMapDownloader &w = start({}, true, "deu");
    TDownloadZone zone;
    zone.Code = "SUED";
    zone.ID = 2;
    zone.Prefix = "KX";
    zone.Name = QString::fromUtf8("Südland");
    zone.Size = 150000; // 0.1 MB
    TIniFile curmaps(unitRoot() + "/a/korvex/curmaps.ini");
    WriteCurmapsSection(curmaps, zone);
    curmaps.UpdateFile();
    w.MenuItem("mRefresh")->trigger();
    QApplication::processEvents();
    const QString header = part<QLabel>(w, "lblWYV4100MemorySpace")->text();
    EXPECT_TRUE(QRegularExpression("^\\d+,\\dMB von \\d+,\\dMB frei$").match(header).hasMatch()) << header.toStdString();
    const QStringList memory = entries(w, "lbMainMemory");
    EXPECT_EQ(memory.value(0), "(0MB) Sprachdateien");
    EXPECT_EQ(memory.value(1), QString::fromUtf8("(0,1MB) 2-Südland"));
    // a click on the zone's line chooses it for removal
    auto *list = part<QListWidget>(w, "lbMainMemory");
    ASSERT_EQ(list->count(), 2);
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsOnDevice"));
    QApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    part<QMenu>(w, "OrbPopupMenu1")->hide();
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), QString::fromUtf8("Zum Entfernen ausgewählt"));
    EXPECT_TRUE(w.grab().save(screenshotFile("sizes-deu.png")));
    w.MenuItem("mChangeLanguages")->trigger();
    EXPECT_TRUE(part<QLabel>(w, "pnlSpeechSize")->text().startsWith(QString::fromUtf8("Größe der Sprachdateien = ")))
        << part<QLabel>(w, "pnlSpeechSize")->text().toStdString();
    EXPECT_TRUE(part<QLabel>(w, "pnlSpeechSize")->text().endsWith(" MB"));
    w.zoneMap()->SelectedZones = {1};
    w.sgdRefresh();
    EXPECT_TRUE(QRegularExpression("^Ausgewählt: \\d+,\\dKB$").match(part<QLabel>(w, "lblSelected2")->text()).hasMatch())
        << part<QLabel>(w, "lblSelected2")->text().toStdString();
    // the zone map's hint over a zone writes its size the same way
    TZoneImage *map = w.zoneMap();
    map->show();
    QPoint over(-1, -1);
    for (int y = 0; y < map->height() && over.x() < 0; ++y)
        for (int x = 0; x < map->width() && over.x() < 0; ++x)
            if (const TZoneInfo *z = map->ZoneAtPoint(x, y); z && z->ID == 2) over = QPoint(x, y);
    ASSERT_GE(over.x(), 0);
    QMouseEvent move(QEvent::MouseMove, over, map->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    EXPECT_TRUE(QRegularExpression("^\\S.* \\d+,\\dMB$").match(QToolTip::text()).hasMatch()) << QToolTip::text().toStdString();
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join(QChar(10)).toStdString(), "");
}

// The grid's name column takes what the window's width leaves; a zone the catalogue cannot
// give takes no row.
TEST_F(MapCDCommands, GridFollowsTheWindowAndSkipsUnknownZones)
{
    TfrmMapDownloader &w = start();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsPC"));
    w.zoneMap()->SelectedZones = {99, 1};
    w.sgdRefresh();
    EXPECT_EQ(rows(grid), QStringList({"Nordmark", "", "", ""}));
    EXPECT_TRUE(part<QLabel>(w, "lblSelected2")->text().startsWith("Selected: "));
    EXPECT_NE(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB");
    for (int width : {1000, 1400, 900}) {
        w.resize(width, 700);
        QApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(0), 20) << width;
        EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - 85) << width;
        EXPECT_EQ(grid->columnWidth(2), 65) << width;
    }
}

// The grid's narrow first column shows the chosen zone's number, clipped as it comes, not an
// ellipsis that looks the same for every zone.
TEST_F(MapCDCommands, GridShowsTheZoneNumbers)
{
    TfrmMapDownloader &w = start();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsPC"));
    QApplication::processEvents();
    QList<QImage> cells;
    for (int zone : {1, 2, 3}) {
        w.zoneMap()->SelectedZones = {zone};
        w.sgdRefresh();
        QApplication::processEvents();
        ASSERT_NE(grid->item(0, 1), nullptr);
        ASSERT_FALSE(grid->item(0, 1)->text().isEmpty()) << zone;
        cells << grid->viewport()->grab(grid->visualItemRect(grid->item(0, 0))).toImage();
    }
    EXPECT_NE(cells[0], cells[1]);
    EXPECT_NE(cells[1], cells[2]);
}

// A click on the grid of chosen zones opens the globe's menu and leaves the cells as they were
// drawn: no highlighted or focused cell.
TEST_F(MapCDCommands, GridClickLeavesNoSelectedCell)
{
    TfrmMapDownloader &w = start();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsPC"));
    w.zoneMap()->SelectedZones = {1, 2};
    w.sgdRefresh();
    QApplication::processEvents();
    ASSERT_NE(grid->item(1, 1), nullptr);
    const QRect rows = grid->visualItemRect(grid->item(0, 0)).united(grid->visualItemRect(grid->item(1, 2)));
    const QImage before = grid->viewport()->grab(rows).toImage();
    auto *menu = part<QMenu>(w, "OrbPopupMenu1");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 1)).center());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    QApplication::processEvents();
    EXPECT_EQ(grid->viewport()->grab(rows).toImage(), before);
    EXPECT_TRUE(w.grab().save(screenshotFile("grid-clicked.png")));
}

// Ticking a layer box gives the chosen zones' sizes for the layers that will be copied, and
// the choice stays.
TEST_F(MapCDCommands, LayerBoxesRecomputeTheChoice)
{
    TfrmMapDownloader &w = start();
    ASSERT_FALSE(w.refreshOnConnect());
    w.MenuItem("mSelectLayers")->trigger();
    QApplication::processEvents();
    w.zoneMap()->SelectedZones = {1};
    w.sgdRefresh();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    auto *water = part<QCheckBox>(w, "WaterCheckBox");
    const auto nordmark = [grid]() -> QString {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1) && grid->item(r, 1)->text() == "Nordmark")
                return grid->item(r, 2)->text();
        return "(no row)";
    };
    QList<int> chosen;
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(water, Qt::LeftButton, {}, QPoint(8, water->height() / 2));
        EXPECT_EQ(w.zoneMapFlags().WaterAndParks, water->isChecked());
        // the zone is chosen again as a click chooses it, with its outer area
        QList<int> now = w.zoneMap()->SelectedZones;
        std::sort(now.begin(), now.end());
        EXPECT_TRUE(now.contains(1));
        if (round > 0) {
            EXPECT_EQ(now, chosen) << "the choice stays";
        }
        chosen = now;
        EXPECT_EQ(nordmark(), FormatMemSize(sizeOf("NORD", w.zoneMapFlags()))) << water->isChecked();
    }
    EXPECT_NE(sizeOf("NORD", {true, true, true, true}), sizeOf("NORD", {true, true, false, true}))
        << "the CD's zone has water layers, so the box matters";
}

} // namespace

namespace {

// What the globe shows against its legend, with the colours that ship beside the program: each
// area is filled in the colour of the legend key that names its state, and so is a chosen one.
class GlobeLegend : public MapCDCommands {
protected:
    // The window's picture at the middle of the zone's area, the view turned there first.
    QColor colourAt(TfrmMapDownloader &w, const char *code, QPoint *at = nullptr)
    {
        for (const mapcd::Zone &z : zones)
            if (z.code == code) {
                const double lon = (z.west + z.east) / 2, lat = (z.south + z.north) / 2;
                w.globe()->CenterOnPoint(int32_t(lon * 5400000), int32_t(lat * 5400000));
                w.globe()->Redraw();
                w.globe()->RenderPicture();
                QApplication::processEvents();
                QPoint p;
                EXPECT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t(lon * 5400000), int32_t(lat * 5400000), p));
                if (at) *at = p;
                const QImage shot = w.grab().toImage();
                return shot.pixelColor(w.globe()->mapTo(&w, p) * shot.devicePixelRatio());
            }
        ADD_FAILURE() << "no zone " << code;
        return {};
    }
    QColor keyColour(TfrmMapDownloader &w, const char *key)
    {
        auto *swatch = part<TColourSwatch>(w, key);
        EXPECT_EQ(swatch->FillStyle, 0) << key << " is filled";
        return BgrToColour(swatch->FillColour);
    }
    // The presenter the coverage-area layer draws the zone's area with, and its state.
    std::pair<int, int> drawnAs(TfrmMapDownloader &w, const char *code)
    {
        TOrbObjectSource *areas = w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex())->GetObjectSource();
        for (int32_t i = 0; i < areas->Count(); ++i)
            if (TOrbObject *o = areas->GetObject(i); o && w.GetObjectDCA(o) == code)
                return {areas->GetObjectPresenterID(i), w.dcaList()[size_t(i) + 1].State};
        return {-1, -1};
    }
    void click(TfrmMapDownloader &w, QPoint p)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, w.globe()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w.globe(), &e);
        }
    }
    void SetUp() override
    {
        MapCDCommands::SetUp();
        QFile::remove(dir.filePath("Presenters.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/Colours.ini"), dir.filePath("Presenters.ini")));
        QFile f(dir.filePath("Presenters.ini"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
    }
};

TEST_F(GlobeLegend, AreasWithoutAUnitTakeTheirKeysColour)
{
    TfrmMapDownloader &w = start({}, false);
    EXPECT_EQ(drawnAs(w, "NORD"), std::make_pair(24, 4));
    EXPECT_EQ(colourAt(w, "NORD"), keyColour(w, "MCD3")) << "on the CD";
    EXPECT_EQ(colourAt(w, "WEST"), keyColour(w, "MDA3")) << "not on this CD";
    EXPECT_TRUE(w.grab().save(screenshotFile("legend-no-unit.png")));
}

// An area of the CD whose files hold nothing yet is still an area of the current CD.
TEST_F(GlobeLegend, EmptyAreasOfTheCDTakeTheKeyOfTheCD)
{
    for (const char *code : {"NORD", "BASE"}) {
        QDirIterator it(dir.filePath("cd/Data"), {QString(code) + "*"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.fileName().toStdString();
        }
    }
    TfrmMapDownloader &w = start({}, false);
    EXPECT_EQ(drawnAs(w, "NORD"), std::make_pair(33, 2));
    EXPECT_EQ(colourAt(w, "NORD"), keyColour(w, "MCD3"));
    EXPECT_TRUE(w.grab().save(screenshotFile("legend-empty-area.png")));
    // a new look chosen for the CD's areas reaches them too
    ClickWithMouse(part<QWidget>(w, "MCDh"));
    EXPECT_EQ(TIniFile(dir.filePath("Presenters.ini")).ReadInteger("presenter33", "BrushStyle", -1), 7);
    EXPECT_EQ(TIniFile(dir.filePath("Presenters.ini")).ReadInteger("presenter24", "BrushStyle", -1), 7);
}

TEST_F(GlobeLegend, AreasWithAUnitTakeTheirKeysColour)
{
    TfrmMapDownloader &w = start();
    QPoint nord;
    EXPECT_EQ(colourAt(w, "NORD", &nord), keyColour(w, "MRR3")) << "ready to install";
    click(w, nord);
    ASSERT_TRUE(w.zoneMap()->SelectedZones.contains(1));
    EXPECT_EQ(colourAt(w, "NORD"), keyColour(w, "MDOD3")) << "chosen";
    EXPECT_TRUE(w.grab().save(screenshotFile("legend-chosen.png")));
}

} // namespace

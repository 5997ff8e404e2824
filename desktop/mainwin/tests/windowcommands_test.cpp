// The window's smaller commands as a user reaches them with a unit plugged in: the GPS-log and
// capture items per product, the voices' line of the memory list, the speech size, the set-up
// and debug items, the Colours button and the legend, the layer page, the map-CD page's
// "Next >", the media panels under the mouse and the grid that follows the window.
#include "mainwin_fixture.h"

#include "uColourSwatch.h"
#include "uLabelButton.h"
#include "uLanguageTransform.h"
#include "uLogsAndCaptures.h"
#include "unitlayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

class WindowCommands : public UnitWindow {
protected:
    // A plugged unit; its memory folder.
    QString plug()
    {
        EXPECT_TRUE(unitCreate(units.toStdString(), {}));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, true));
        return QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a";
    }
    TDeviceTimerMuffler muffler;
    static QString pageShown(TfrmMapDownloader &w)
    {
        auto *pages = part<QTabWidget>(w, "PageControl1");
        return pages->isVisible() ? pages->currentWidget()->objectName() : QString();
    }
    static QStringList lines(TfrmMapDownloader &w, const char *list)
    {
        QStringList out;
        auto *l = part<QListWidget>(w, list);
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    static void clickLine(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

// The logs and captures the unit has make their items appear, per product; the items open
// their pages with the files listed.
TEST_F(WindowCommands, LogsAndCapturesReachableWhereTheUnitHasThem)
{
    const struct {
        const char *product;
        bool files;
        const char *logItem; // the item that opens the log page
        QStringList logs, captures;
    } cases[] = {
        {"WYV", true, "mGet_NMEA_LogFileFromDevice", {"DRIVE", "A:\\TRIP.log"}, {"captures\\errcap01", "A:\\korvex\\captures\\00000001"}},
        {"MRW", true, "mGet_NMEA_LogFileFromDevice", {"DRIVE", "A:\\TRIP.log"}, {"captures\\errcap01", "A:\\korvex\\captures\\00000001"}},
        {"RDQ", true, "mGet_NMEA_LogFileFromDevice", {"TRIP.log"}, {"captures\\errcap01", "A:\\korvex\\captures\\00000001"}},
        {"WYV", false, "mGet_NMEA_LogFileFromDevice", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.product) + (c.files ? " with files" : " without files"));
        QDir(units).removeRecursively();
        const QString memory = plug();
        if (c.files) {
            writeFile("units/unit0/a/TRIP.log", "$GPRMC");
            writeFile("units/unit0/b/DRIVE.log", "$GPGSV");
            writeFile("units/unit0/b/captures/errcap01.bmp", "BM");
            writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM");
        }
        TfrmMapDownloader &w = shown(c.product);
        QAction *logs = w.MenuItem(c.logItem), *captures = w.MenuItem("mBMPFiles");
        ASSERT_NE(logs, nullptr);
        ASSERT_NE(captures, nullptr);
        EXPECT_EQ(logs->isVisible() && logs->isEnabled(), c.files);
        EXPECT_EQ(captures->isVisible() && captures->isEnabled(), c.files);
        if (QAction *sub = w.MenuItem("mNMEA_LogFiles")) {
            EXPECT_EQ(sub->isVisible(), c.files);
        }
        if (!c.files) continue;
        logs->trigger();
        EXPECT_EQ(pageShown(w), "DLGPS");
        EXPECT_EQ(lines(w, "GPSLogList"), c.logs);
        EXPECT_EQ(part<QLabel>(w, "lblDirListStatus")->text(), "Successfully Retrieved File Listing");
        // the page's own Delete takes the chosen log off the unit and the list, once the user says Yes
        auto *list = part<QListWidget>(w, "GPSLogList");
        for (qsizetype n = c.logs.size(); n > 0; --n) {
            clickLine(list, 0);
            OnNextModal<QMessageBox>([](QMessageBox *question) { question->button(QMessageBox::Yes)->click(); });
            click(part(w, "lblDelLog"));
        }
        EXPECT_TRUE(lines(w, "GPSLogList").isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("units/unit0/a/TRIP.log")));
        EXPECT_EQ(QFile::exists(dir.filePath("units/unit0/b/DRIVE.log")), QString(c.product) == "RDQ");
        captures->trigger();
        EXPECT_EQ(pageShown(w), "DLBMP");
        EXPECT_EQ(lines(w, "BMPList"), c.captures);
    }
}

// Types 3 and 6 open the memory list with the voices' size; a click on it offers the languages.
TEST_F(WindowCommands, VoicesLineOfTheMemoryList)
{
    const struct {
        const char *product;
        bool line;
    } cases[] = {{"WYV", true}, {"RDQ", true}, {"MRW", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        QDir(units).removeRecursively();
        plug();
        writeFile("units/unit0/a/korvex/sound/UKFEM.DAT", QByteArray(1572864, 'v'));
        writeFile("units/unit0/a/korvex/sound/DEUFEM.DAT", QByteArray(1048576, 'v'));
        TfrmMapDownloader &w = shown(c.product);
        auto *memory = part<QListWidget>(w, "lbMainMemory");
        ASSERT_EQ(memory->count() > 0, c.line);
        if (!c.line) continue;
        EXPECT_EQ(memory->item(0)->text(), "(3MB) Speech Size"); // 2.5 MB of 1048576 bytes, rounded half up
        clickLine(memory, 0);
        EXPECT_EQ(pageShown(w), "SL");
        EXPECT_FALSE(memory->item(0)->isSelected()) << "never part of a removal";
    }
}

// A voice is any .DAT file whose name begins with its language's tag; the size caption adds
// the chosen languages' files.
TEST_F(WindowCommands, VoiceFilesAndTheSpeechSize)
{
    plug();
    for (const char *name : {"ITAMALE.DAT", "DANFEM2.DAT", "XYZ.DAT", "SWEFEM.TXT", "MYUK.DAT"})
        writeFile(QString("units/unit0/a/korvex/sound/") + name, "voice");
    writeFile("WyvBin/SoundFiles.ini", "[englishUK]\r\nVoice=UKFEM.DAT,korvex\\sound\\UKFEM.DAT\r\n"
                                       "[german]\r\nVoice=DEUFEM.DAT,korvex\\sound\\DEUFEM.DAT\r\n");
    writeFile("WyvBin/UKFEM.DAT", QByteArray(1048576 * 3 / 2, 'u')); // 1.5 MB
    writeFile("WyvBin/DEUFEM.DAT", QByteArray(1048576 * 2 / 5, 'd')); // 0.4 MB
    TfrmMapDownloader &w = shown("WYV");
    w.MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(w, "SoundFileListView");
    ASSERT_EQ(list->count(), 9);
    // index order: UK, German, Italian, Spanish, Danish, US, French, Dutch, Swedish
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, i == 2 || i == 4) << i;
    auto *size = part<QLabel>(w, "pnlSpeechSize");
    EXPECT_EQ(size->text(), "Speech File Size = 0 MB");
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(size->text(), "Speech File Size = 2 MB");
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(size->text(), "Speech File Size = 0 MB");
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(size->text(), "Speech File Size = 2 MB"); // 1.9 MB
}

// Setup > Device Settings, the Debug list of loaded areas, the Colours button and the legend.
TEST_F(WindowCommands, SetupDebugAndColourCommands)
{
    plug();
    writeFile("debug.txt", "");
    TfrmMapDownloader &w = shown("WYV");
    auto *tabs = part<QTabWidget>(w, "PageControl2");
    auto *device = part<QTabWidget>(w, "PageControl7");
    w.MenuItem("mSetupDevice")->trigger();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsOnDevice");
    EXPECT_EQ(device->currentWidget()->objectName(), "tsTargetDevSettings");

    QAction *loaded = w.MenuItem("mShowLoadedDCAList"), *layersItem = w.MenuItem("mShowLayerList");
    ASSERT_NE(loaded, nullptr);
    auto *list = part<QListWidget>(w, "LoadedDCAs");
    loaded->trigger();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->parentWidget(), part(w, "ScrollBox1"));
    layersItem->trigger();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(loaded->isChecked());
    layersItem->trigger();
    loaded->trigger();
    loaded->trigger();
    EXPECT_FALSE(list->isVisible());

    auto *settings = part<QTabWidget>(w, "PageControl6");
    const auto away = [&] {
        tabs->setCurrentWidget(part(w, "tsOnDevice"));
        part(w, "Panel1")->hide();
    };
    away();
    click(part<QToolButton>(w, "btnColors"));
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsPC");
    EXPECT_EQ(settings->currentWidget()->objectName(), "tsSettingsColors");
    EXPECT_TRUE(part(w, "Panel1")->isVisible());
    away();
    click(part<TColourSwatch>(w, "MDOD2"));
    EXPECT_EQ(settings->currentWidget()->objectName(), "tsSettingsColors");
    EXPECT_TRUE(part(w, "Panel1")->isVisible());
    away();
    w.MenuItem("mSelectColors")->trigger();
    EXPECT_EQ(settings->currentWidget()->objectName(), "tsSettingsColors");
}

// The commands that open a page of the side panel bring the panel back when View > Show Work
// Area has hidden it, and the item's tick follows.
TEST_F(WindowCommands, SidePanelPagesShowTheHiddenPanel)
{
    plug();
    TfrmMapDownloader &w = shown("WYV");
    const struct {
        const char *item, *tabs, *page;
    } cases[] = {
        {"mSetupDevice", "PageControl7", "tsTargetDevSettings"},
        {"mSelectLayers", "PageControl6", "tsSettingsLayers"},
        {"mSelectColors", "PageControl6", "tsSettingsColors"},
    };
    QAction *workArea = w.MenuItem("mShowWorkArea");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        if (workArea->isChecked()) workArea->trigger();
        ASSERT_FALSE(part(w, "Panel1")->isVisible());
        w.MenuItem(c.item)->trigger();
        EXPECT_TRUE(part(w, "Panel1")->isVisible());
        EXPECT_TRUE(part<QTabWidget>(w, c.tabs)->currentWidget()->isVisible());
        EXPECT_EQ(part<QTabWidget>(w, c.tabs)->currentWidget()->objectName(), c.page);
        EXPECT_TRUE(workArea->isChecked());
    }
}

// The colours page opened by its command shows every caption of its colour groups whole, in
// English and in German.
TEST_F(WindowCommands, ColourGroupsShowTheirWholeCaptions)
{
    for (const char *language : {"eng", "deu"}) {
        SCOPED_TRACE(language);
        TLanguageTransformManager::TransformManager().SetLanguage(language);
        TfrmMapDownloader &w = open({language, "WYV"});
        w.resize(1000, 700);
        w.show();
        w.MenuItem("mSelectColors")->trigger();
        QApplication::processEvents();
        QStringList seen, cut;
        for (QLabel *l : part(w, "tsSettingsColors")->findChildren<QLabel *>()) {
            if (!l->isVisible()) continue;
            seen << l->text();
            if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width()) cut << l->text();
        }
        EXPECT_GE(seen.size(), 5);
        EXPECT_TRUE(cut.isEmpty()) << cut.join('|').toStdString();
    }
    TLanguageTransformManager::TransformManager().SetLanguage("eng");
}

// The map layers: a box shows its legend pictures and is kept; the page's OK keeps the choice.
TEST_F(WindowCommands, MapLayerBoxesAndTheirOK)
{
    plug();
    TfrmMapDownloader &w = shown("WYV");
    w.MenuItem("mSelectLayers")->trigger();
    auto *poi = part<QCheckBox>(w, "POICheckBox");
    const bool before = poi->isChecked();
    click(poi);
    EXPECT_NE(poi->isChecked(), before);
    EXPECT_EQ(part(w, "POIbitmap1")->isVisible(), poi->isChecked());
    EXPECT_EQ(w.zoneMapFlags().POIs, poi->isChecked());
    EXPECT_TRUE(readFile("Settings.ini").contains(poi->isChecked() ? "POI=1" : "POI=0")) << readFile("Settings.ini").toStdString();
    QFile::remove(dir.filePath("Settings.ini"));
    click(part<QPushButton>(w, "lblLYRSOK"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Settings.ini")));
    EXPECT_EQ(pageShown(w), QString());
}

// "Next >" of the map-CD page reads the media again and closes the page.
TEST_F(WindowCommands, MapCDPageNext)
{
    const QString memory = plug();
    TfrmMapDownloader &w = shown("WYV");
    EXPECT_TRUE(lines(w, "lbMainMemory").filter("-Nordmark").isEmpty());
    writeFile("units/unit0/a/korvex/curmaps.ini",
              "[NORD]\r\nDescription=Nordmark\r\nFiles=NORD\r\nZone=EUR112\r\nPrefixLength=3\r\nSize=1.5\r\n");
    w.ShowInsertMapCDPage();
    EXPECT_EQ(pageShown(w), "MCDR");
    click(part(w, "lblMCDRNext"));
    EXPECT_EQ(pageShown(w), QString());
    EXPECT_EQ(lines(w, "lbMainMemory").filter("-Nordmark"), QStringList{"(1.5MB) 112-Nordmark"});
    // a line of the list chosen for removal names the choice so
    auto *memoryList = part<QListWidget>(w, "lbMainMemory");
    clickLine(memoryList, int(lines(w, "lbMainMemory").indexOf("(1.5MB) 112-Nordmark")));
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected for Removal");
}

// The media panels open under the mouse and close again when their list is empty; the grid's
// columns follow the window's width.
TEST_F(WindowCommands, PanelsUnderTheMouseAndTheGridFollowsTheWindow)
{
    plug();
    TfrmMapDownloader &w = shown("WYV");
    for (const char *name : {"lblWYV4100Target", "lblWYV4100SDMemorySpace", "lblPCSDTarget"}) {
        SCOPED_TRACE(name);
        const char *listName = name == std::string("lblWYV4100Target")          ? "lbMainMemory"
                               : name == std::string("lblWYV4100SDMemorySpace") ? "lbInternalSD"
                                                                                : "lbPCRM";
        auto *list = part<QListWidget>(w, listName);
        list->clear();
        QWidget *label = part(w, name);
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(label, &enter);
        EXPECT_FALSE(list->isHidden());
        QApplication::sendEvent(label, &leave);
        EXPECT_TRUE(list->isHidden());
    }
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB");
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsPC"));
    for (int width : {1200, 900}) {
        w.resize(width, 700);
        QApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width()) << width;
        EXPECT_EQ(grid->columnWidth(0), 0);
    }
}

} // namespace

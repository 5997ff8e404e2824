// Adding zones of the generated map CD to the unit's memory, its card and a PC card through
// the window's add commands: the checks before copying, the batch with progress and Cancel,
// and the commands switched off while it runs.
#include "mapcd_fixture.h"

#include <QMessageBox>

namespace {

using Add = MapCDWindow;

// Each add command puts the chosen zones on its medium and lists them as the medium shows them.
TEST_F(Add, EachCommandInstallsOnItsMedium)
{
    const struct {
        const char *name;
        void (TfrmMapDownloader::*command)();
        QList<int> zones;
        const char *list;
        const char *root; // below the test folder
        QStringList sections;
    } cases[] = {
        {"memory", &TfrmMapDownloader::AddToWYV, {1}, "lbMainMemory", "units/unit0/a", {"NORD"}},
        {"card in the unit", &TfrmMapDownloader::AddToInternal, {2, 3}, "lbInternalSD", "units/unit0/b", {"SUED", "OSTR"}},
        {"PC card", &TfrmMapDownloader::AddToRM, {3}, "lbPCRM", "cardE", {"OSTR"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmMapDownloader &w = start();
        w.zoneMap()->SelectedZones = c.zones;
        TCopyErrorCloser closer;
        (w.*c.command)();
        EXPECT_EQ(closer.seen, QStringList());
        QStringList sections = listed(dir.filePath(c.root));
        EXPECT_EQ(sections, c.sections);
        ASSERT_EQ(mapLines(w, c.list).size(), c.zones.size()); // the maps, not the voices' line
        for (int id : c.zones) {
            TDownloadZone zone;
            ASSERT_TRUE(ReadDownloadZone(dir.filePath("cd/MapInfo.ini"), id, zone));
            zone.Size = ZoneSizeOnCD(dir.filePath("cd/Data"), zone.Code, {true, true, true, true, true, true});
            EXPECT_TRUE(entries(w, c.list).contains(TfrmMapDownloader::MediumEntry(zone))) << zone.Code.toStdString();
            // every file of the manifest is on the medium, the empty one excepted
            for (const mapcd::Zone &z : zones)
                if (z.id == id)
                    for (const auto &category : z.files)
                        for (const std::string &f : category) {
                            const QFileInfo cd(dir.filePath("cd/Data/" + QString::fromStdString(f)));
                            const QStringList on = filesOn(dir.filePath(c.root));
                            bool found = false;
                            for (const QString &p : on)
                                found = found || p.endsWith("/" + QFileInfo(QString::fromStdString(f)).fileName());
                            EXPECT_TRUE(found || cd.size() == 0) << f;
                        }
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(c.root) + "/korvex/download.ini")));
        EXPECT_EQ(part<QProgressBar>(w, "TotalProgress")->value(), 100);
        EXPECT_EQ(part<QLabel>(w, "DispPcnt")->text(), "100%");
        EXPECT_TRUE(w.MenuItem("mRefresh")->isEnabled()) << "the commands come back";
        EXPECT_TRUE(w.zoneMap()->SelectedZones.isEmpty()) << "the lists are refreshed and the choice is gone";
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(dir.filePath("units")).removeRecursively();
        QDir(dir.filePath("cardE")).removeRecursively();
        QDir().mkpath(dir.filePath("cardE"));
    }
}

// What is refused before anything moves, and what one zone's refusal leaves to the others.
TEST_F(Add, ChecksBeforeCopying)
{
    const int64_t nord = ZoneSizeOnCD(dir.filePath("cd/Data"), "NORD", {true, true, true, true, true, true});
    const int64_t sued = ZoneSizeOnCD(dir.filePath("cd/Data"), "SUED", {true, true, true, true, true, true});
    ASSERT_GT(nord, 0);
    struct {
        const char *name;
        int64_t memory; // bytes of the unit's memory beyond what it holds at the start
        QList<int> zones;
        QStringList errors;
        QStringList installed;
    } cases[] = {
        {"everything fits", nord + sued + 1048576, {1, 2}, {}, {"NORD", "SUED"}},
        // the batch check keeps one megabyte back
        {"the batch needs the reserve", nord + sued + 1048575, {1, 2}, {"Maps are too large to fit on Wyv Main Memory"}, {}},
        {"nothing chosen", 64 << 20, {}, {}, {}},
        {"an area not on the CD is no zone to copy", 64 << 20, {5}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TUnitSettings unit;
        // the unit's own files take some of its memory
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        int64_t used = 0;
        for (QDirIterator it(unitRoot() + "/a", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        unit.memoryBytes = used + c.memory;
        TfrmMapDownloader &w = start(unit);
        w.zoneMap()->SelectedZones = c.zones;
        TCopyErrorCloser closer;
        w.AddToWYV();
        EXPECT_EQ(closer.seen, c.errors);
        EXPECT_EQ(listed(unitRoot() + "/a"), c.installed);
        if (c.installed.isEmpty()) {
            EXPECT_EQ(filesOn(unitRoot() + "/a").filter("/maps/").size(), 0);
        }
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(units).removeRecursively();
    }
}

// A zone already on the medium is refused with a message; the other zones go on.
TEST_F(Add, ZoneAlreadyOnTheMediumIsRefused)
{
    TfrmMapDownloader &w = start();
    w.zoneMap()->SelectedZones = {1};
    w.AddToWYV();
    ASSERT_EQ(listed(unitRoot() + "/a"), QStringList{"NORD"});
    const QStringList before = filesOn(unitRoot() + "/a");
    w.zoneMap()->SelectedZones = {1, 2};
    TCopyErrorCloser closer;
    w.AddToWYV();
    EXPECT_EQ(closer.seen, QStringList{"Nordmark map already exists on Wyv Main Memory"});
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList({"NORD", "SUED"}));
    for (const QString &f : before)
        EXPECT_TRUE(filesOn(unitRoot() + "/a").contains(f)) << f.toStdString();
}

// Cancel on the download page during the first zone: that zone is cleaned up, the next one is
// skipped, and the medium is as before.
TEST_F(Add, CancelStopsTheBatchAndLeavesTheMediumAsItWas)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 4096; // many polls per file, so Cancel lands in the middle
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/a");
    w.zoneMap()->SelectedZones = {1, 2};
    auto *total = part<QProgressBar>(w, "TotalProgress");
    auto *cancel = part<TClickLabel>(w, "lblCancel");
    int clicks = 0;
    QObject::connect(total, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && clicks++ == 0)
            emit cancel->Click();
    });
    w.AddToWYV();
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(filesOn(unitRoot() + "/a"), before);
    EXPECT_FALSE(w.Batch.CancelRequested) << "cleared at the end";
    EXPECT_TRUE(w.MenuItem("mRefresh")->isEnabled());
}

// The cable pulled during the first of two zones: the user is told which zone did not arrive,
// the second is not tried, and once the unit is back the next device query clears the start.
TEST_F(Add, CablePulledMidCopyIsReportedAndCleanedAtTheReturn)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 4096;
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/b");
    w.zoneMap()->SelectedZones = {2, 3};
    auto *total = part<QProgressBar>(w, "TotalProgress");
    bool pulled = false;
    QObject::connect(total, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !pulled)
            pulled = unitPlug(units.toStdString(), 0, false);
    });
    TCopyErrorCloser closer;
    TDialogCloser reports;
    w.AddToInternal();
    ASSERT_TRUE(pulled);
    EXPECT_EQ(closer.seen.join('|').toStdString(), "The unit did not answer for a while: Suedland is not installed on Wyv SD. "
                                                 "Your Wyv does not answer now.");
    EXPECT_EQ(reports.seen.join('|').toStdString(), "");
    EXPECT_EQ(w.findChild<QMessageBox *>("DoneMessage"), nullptr) << "nothing is reported as installed";
    EXPECT_TRUE(filesOn(unitRoot() + "/b").contains("download.ini")) << "the unit keeps the start of the copy";
    EXPECT_TRUE(listed(unitRoot() + "/b").isEmpty());

    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    for (int tick = 0; tick < 5; ++tick)
        w.timConnectedTimer(nullptr);
    EXPECT_EQ(filesOn(unitRoot() + "/b"), before);
}

// The cable pulled after the zone's lists were replaced but before its tracker was deleted: the
// next refresh finds the tracker, yet the zone is listed and keeps every file; only the tracker goes.
TEST_F(Add, TrackerLeftAfterTheListsKeepsTheListedZone)
{
    TfrmMapDownloader &w = start();
    w.zoneMap()->SelectedZones = {1};
    w.AddToInternal();
    ASSERT_EQ(listed(unitRoot() + "/b"), QStringList{"NORD"});
    const QStringList installed = filesOn(unitRoot() + "/b");
    static const std::pair<const char *, const char *> kKeys[] = {{"arcs/", "Arcs"},   {"maps/", "Maps"},   {"polys/", "Polys"},
                                                                  {"pois/", "POIs"},   {"sound/", "Sounds"}, {"topo/", "Topo"}};
    QByteArray tracker = "[CurrentMap]\r\n";
    for (const auto &[folder, key] : kKeys) {
        const QStringList names = installed.filter(folder).replaceInStrings(folder, "");
        ASSERT_TRUE(QString(key) != "Maps" || !names.isEmpty());
        tracker += QByteArray(key) + "=" + names.join(',').toLatin1() + "\r\n";
    }
    {
        QFile f(unitRoot() + "/b/korvex/download.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tracker);
    }
    w.MenuItem("mRefresh")->trigger();
    QStringList expected = installed;
    expected.removeAll("download.ini");
    EXPECT_EQ(filesOn(unitRoot() + "/b").join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(listed(unitRoot() + "/b"), QStringList{"NORD"});
}

// Closing the window during the first zone stops the batch as Cancel does, and no box reports
// maps installed after the window is gone.
TEST_F(Add, ClosingTheWindowStopsTheBatch)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 4096;
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/a");
    w.zoneMap()->SelectedZones = {1, 2};
    auto *total = part<QProgressBar>(w, "TotalProgress");
    int closes = 0;
    QObject::connect(total, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && closes++ == 0)
            w.close();
    });
    w.AddToWYV();
    EXPECT_GT(closes, 0);
    EXPECT_EQ(filesOn(unitRoot() + "/a"), before);
    EXPECT_EQ(w.findChild<QMessageBox *>("DoneMessage"), nullptr);
}

// With no unit the memory command copies nothing, and a drop on memory is not accepted.
TEST_F(Add, WithoutTheUnitNothingGoesToIt)
{
    TfrmMapDownloader &w = start({}, false);
    EXPECT_FALSE(w.AcceptDragOver(part<QListWidget>(w, "lbMainMemory")));
    EXPECT_FALSE(w.AcceptDragOver(part<QListWidget>(w, "lbInternalSD")));
    EXPECT_TRUE(w.AcceptDragOver(part<QListWidget>(w, "lbPCRM"))) << "the PC card is there";
    w.zoneMap()->SelectedZones = {1};
    TCopyErrorCloser closer;
    w.AddToWYV();
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList());
    EXPECT_EQ(closer.seen, QStringList());
}

// A drop works like the add command: the commands are off while it copies and come back after.
TEST_F(Add, DropSwitchesTheCommandsOffAndBack)
{
    TfrmMapDownloader &w = start();
    w.zoneMap()->SelectedZones = {3};
    QAction *refresh = w.MenuItem("mRefresh");
    ASSERT_TRUE(refresh->isEnabled());
    bool offWhileCopying = false;
    QObject::connect(part<QProgressBar>(w, "FileProgress"), &QProgressBar::valueChanged,
                     [&] { offWhileCopying = offWhileCopying || !refresh->isEnabled(); });
    auto *pcCard = part<QListWidget>(w, "lbPCRM");
    ASSERT_TRUE(w.AcceptDragOver(pcCard));
    w.MemoryDragDrop(pcCard);
    EXPECT_TRUE(offWhileCopying);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(listed(dir.filePath("cardE")), QStringList{"OSTR"});
    EXPECT_TRUE(w.grab().save(screenshotFile("add-after-drop.png")));
}

} // namespace

namespace {

// The grid of chosen zones: one row each (at least four), the ID right-aligned in three
// places, the total counting an outer area once even when it is chosen itself as well.
TEST_F(Add, GridListsTheChoiceWithItsTotal)
{
    TfrmMapDownloader &w = start();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    auto *total = part<QLabel>(w, "lblTotal");
    const auto size = [&](const char *code) { return ZoneSizeOnCD(dir.filePath("cd/Data"), code, {true, true, true, true, true, true}); };
    const struct {
        const char *name;
        QList<int> zones;
        QStringList rows; // "id|name|size" of the filled rows
        int64_t total;
    } cases[] = {
        {"nothing chosen", {}, {}, 0},
        {"a zone with its outer area", {1, 4}, {"  1|Nordmark|" + FormatMemSize(size("NORD")), "  4|Basemap|" + FormatMemSize(size("BASE"))},
         size("NORD") + size("BASE")},
        {"the outer area reached through the zone only", {2}, {"  2|Suedland|" + FormatMemSize(size("SUED"))}, size("SUED") + size("BASE")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.zoneMap()->SelectedZones = c.zones;
        w.sgdRefresh();
        EXPECT_EQ(grid->rowCount(), std::max<int>(4, int(c.zones.size())));
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0))
                rows << grid->item(r, 0)->text() + "|" + grid->item(r, 1)->text() + "|" + grid->item(r, 2)->text();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(total->text(), "Total size of maps selected: " + FormatMemSize(c.total));
        if (c.zones.isEmpty()) {
            EXPECT_FALSE(w.MenuItem("mAddWYV")->isEnabled());
            EXPECT_FALSE(part<QPushButton>(w, "sbAddPCSD")->isEnabled());
        }
    }
    EXPECT_TRUE(w.grab().save(screenshotFile("add-grid.png")));
}

// A click on a medium's map line is a removal choice: the other lists lose theirs and the
// popup menu offers the commands.
TEST_F(Add, ClickOnAMediumLineChoosesItForRemoval)
{
    TfrmMapDownloader &w = start();
    w.zoneMap()->SelectedZones = {1, 3};
    w.AddToWYV();
    w.zoneMap()->SelectedZones = {3};
    w.AddToRM();
    auto *memory = part<QListWidget>(w, "lbMainMemory");
    auto *pcCard = part<QListWidget>(w, "lbPCRM");
    ASSERT_EQ(memory->count(), 3); // the voices' line, then the two maps
    ASSERT_EQ(pcCard->count(), 1);
    memory->setCurrentRow(2);
    ASSERT_FALSE(memory->selectedItems().isEmpty());
    pcCard->setCurrentRow(0);
    w.lbPCRMClick();
    EXPECT_TRUE(memory->selectedItems().isEmpty());
    EXPECT_EQ(memory->currentRow(), -1);
    EXPECT_EQ(pcCard->selectedItems().size(), 1);
    EXPECT_EQ(w.mapActionType(), 0);
    auto *popup = part<QMenu>(w, "OrbPopupMenu1");
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
}

// Choosing the PC card drive reads its maps and remembers it for the next start.
TEST_F(Add, ChosenPCCardDriveIsReadAndKept)
{
    QDir().mkpath(dir.filePath("cardG/korvex"));
    writeFile("cardG/korvex/curmaps.ini", "[MC01]\r\nDescription=Monaco\r\nFiles=MC01\r\nZone=map9\r\nSize=1.2\r\n");
    TfrmMapDownloader &w = start();
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";E=" + dir.filePath("cardE").toLocal8Bit()
                             + ",removable;G=" + dir.filePath("cardG").toLocal8Bit() + ",removable");
    auto *drives = part<QComboBox>(w, "cmbRMType");
    drives->addItem("G:\\");
    drives->setCurrentIndex(drives->findText("G:\\"));
    w.cmbRMTypeChange();
    EXPECT_EQ(w.removableDrive(), "G:\\");
    auto *pcCard = part<QListWidget>(w, "lbPCRM");
    ASSERT_EQ(pcCard->count(), 1);
    EXPECT_EQ(pcCard->item(0)->text(), "(1.2MB) 9-Monaco");
    EXPECT_EQ(TIniFile(dir.filePath("Presenters.ini")).ReadString("Drive", "Removeable", ""), "G:\\");
}

} // namespace

namespace {

// The window as a user sees it on the shipped world with the map CD: areas on the unit, on the
// CD and chosen, the download page while a zone copies, and the unit's lists. The pictures go
// to KX_SCREENSHOT_DIR when it is set.
// A copy shows its progress once: on the window's download page, with no progress dialog beside
// it while the zones go.
TEST_F(Add, OneCopyShowsOneProgress)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 65536; // long enough to be seen copying
    TfrmMapDownloader &w = start(unit);
    w.zoneMap()->SelectedZones = {1, 2};
    w.SetupMapAddMenuItems();
    int pageSeen = 0, dialogsBesideIt = 0;
    QObject::connect(part<QProgressBar>(w, "FileProgress"), &QProgressBar::valueChanged, [&](int v) {
        if (v <= 0 || !part<QWidget>(w, "DNLD")->isVisible()) return;
        ++pageSeen;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmProgressDialog *>(top) && top->isVisible()) ++dialogsBesideIt;
    });
    TCopyErrorCloser closer;
    QAction *add = w.MenuItem("mAddWYV");
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    EXPECT_EQ(closer.seen, QStringList());
    EXPECT_GT(pageSeen, 2);
    EXPECT_EQ(dialogsBesideIt, 0);
}

TEST_F(Add, TourOfTheInstallation)
{
    const QDir shipped(QStringLiteral(KX_DESKTOP_BIN_DIR "/ShapeFiles"));
    QDir().mkpath(dir.filePath("ShapeFiles"));
    for (const char *f : {"world.shp", "world.shx", "world.dbf", "world.bmp"})
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), dir.filePath(QString("ShapeFiles/") + f))) << f;
    // the colours that ship with the program, and a closer view
    QFile colours(QStringLiteral(KX_TEST_DATA "/../config/Colours.ini"));
    ASSERT_TRUE(colours.open(QIODevice::ReadOnly));
    writeFile("Presenters.ini", colours.readAll() + "[Globe]\r\nScale=2e-05\r\n");
    TfrmMapDownloader &w = start();
    w.globe()->CenterOnPoint(int32_t(8.8 * 5400000), int32_t(50.2 * 5400000));
    w.zoneMap()->SelectedZones = {1};
    w.AddToWYV();
    w.zoneMap()->SelectedZones = {2};
    w.sgdRefresh();
    w.SetupMapAddMenuItems();
    w.globe()->RenderPicture();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("tour-areas.png")));
    bool pageShown = false;
    QObject::connect(part<QProgressBar>(w, "FileProgress"), &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !pageShown) {
            pageShown = part<QWidget>(w, "DNLD")->isVisible();
            // the page names the zone and the medium, and shows the percentages beside the bars
            EXPECT_EQ(part<QLabel>(w, "Label5")->text(), "Suedland is being transferred to your Wyv SD");
            EXPECT_EQ(part<QLabel>(w, "MapProgPcnt")->text(), QString::number(v) + "%");
            EXPECT_TRUE(w.grab().save(screenshotFile("tour-download.png")));
        }
    });
    w.AddToInternal();
    EXPECT_TRUE(pageShown) << "the download page shows while the zone copies";
    w.globe()->RenderPicture();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("tour-installed.png")));
    auto *tabs = part<QTabWidget>(w, "PageControl2");
    tabs->setCurrentWidget(part<QWidget>(w, "tsOnDevice"));
    QApplication::processEvents();
    EXPECT_EQ(entries(w, "lbMainMemory").filter("-Nordmark").size(), 1);
    EXPECT_EQ(entries(w, "lbInternalSD").filter("-Suedland").size(), 1);
    EXPECT_TRUE(w.grab().save(screenshotFile("tour-media.png")));
}

} // namespace

namespace {

// Memory too small for the maps but not once voices the user can spare are gone: the offer to
// remove voices comes exactly then, and its Remove makes the room the installation needs.
class SpeechRoom : public MapCDWindow {
protected:
    // A unit with two voices of the given sizes whose memory has `extra` bytes beyond its files.
    TfrmMapDownloader &startWithVoices(int64_t uk, int64_t german, int64_t extra)
    {
        writeFile("WyvBin/SpeechFiles.ini", "[SpeechText]\r\nUKFEM.DAT=English (UK)\r\nDEUFEM.DAT=German\r\n");
        TUnitSettings unit;
        EXPECT_TRUE(unitCreate(units.toStdString(), unit));
        const QString sound = unitRoot() + "/a/korvex/sound/";
        for (const auto &[name, size] : {std::pair{"UKFEM.DAT", uk}, std::pair{"DEUFEM.DAT", german}})
            if (size > 0) {
                QFile f(sound + name);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                EXPECT_TRUE(f.resize(size));
            }
        int64_t used = 0;
        for (QDirIterator it(unitRoot() + "/a", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        unit.memoryBytes = used + extra;
        return start(unit);
    }
    static QString pageShown(const TfrmMapDownloader &w)
    {
        auto *pages = part<QTabWidget>(w, "PageControl1");
        return pages->isHidden() ? QString() : pages->currentWidget()->objectName();
    }
    int64_t nord() { return ZoneSizeOnCD(dir.filePath("cd/Data"), "NORD", {true, true, true, true, true, true}); }
};

TEST_F(SpeechRoom, OfferedExactlyWhenRemovingVoicesWouldMakeRoom)
{
    ASSERT_GT(nord(), 0);
    // memory one byte short of the zone and its megabyte of reserve; the voices decide
    const struct {
        const char *name;
        int64_t uk, german;
        const char *page;
        QStringList errors;
    } cases[] = {
        {"voices two megabytes and two bytes", 1 << 20, (1 << 20) + 2, "NES", {}},
        {"voices two megabytes and a byte: not enough", 1 << 20, (1 << 20) + 1, "",
         {"Maps are too large to fit on Wyv Main Memory"}},
        {"one voice only is not offered", 0, 8 << 20, "", {"Maps are too large to fit on Wyv Main Memory"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmMapDownloader &w = startWithVoices(c.uk, c.german, nord() + (1 << 20) - 1);
        EXPECT_EQ(w.speechFileList().size(), c.uk > 0 ? 2 : 1);
        EXPECT_EQ(w.getLoadedSoundFileSize(), c.uk + c.german);
        w.zoneMap()->SelectedZones = {1};
        TCopyErrorCloser closer;
        w.AddToWYV();
        EXPECT_EQ(closer.seen, c.errors);
        EXPECT_EQ(pageShown(w), c.page);
        EXPECT_EQ(listed(unitRoot() + "/a"), QStringList()) << "nothing is copied";
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(units).removeRecursively();
    }
    // a card is not memory: no voices to remove there
    TUnitSettings unit;
    unit.cardBytes = nord() - 1;
    ASSERT_TRUE(unitCreate(units.toStdString(), unit));
    QDir().mkpath(unitRoot() + "/a/korvex/sound");
    for (const char *name : {"UKFEM.DAT", "DEUFEM.DAT"}) {
        QFile f(unitRoot() + "/a/korvex/sound/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(8 << 20));
    }
    TfrmMapDownloader &w = start(unit);
    w.zoneMap()->SelectedZones = {1};
    TCopyErrorCloser closer;
    w.AddToInternal();
    EXPECT_EQ(closer.seen, QStringList{"Maps are too large to fit on Wyv SD"});
    EXPECT_EQ(pageShown(w), "");
}

TEST_F(SpeechRoom, RemoveFreesTheRoomAndTheInstallationGoesOn)
{
    const int64_t german = (1 << 20) + 4096;
    TfrmMapDownloader &w = startWithVoices(1 << 20, german, nord() + (1 << 20) - 1);
    w.zoneMap()->SelectedZones = {1};
    w.AddToWYV();
    ASSERT_EQ(pageShown(w), "NES");
    auto *voices = part<QListWidget>(w, "WyvSpeechFiles");
    QStringList lines;
    for (int i = 0; i < voices->count(); ++i) {
        lines << voices->item(i)->text();
        EXPECT_EQ(voices->item(i)->checkState(), Qt::Checked) << "every voice is kept unless unticked";
    }
    lines.sort();
    EXPECT_EQ(lines, QStringList({"English (UK)", "German"}));
    EXPECT_TRUE(w.grab().save(screenshotFile("speech-room.png")));
    for (int i = 0; i < voices->count(); ++i)
        if (voices->item(i)->text() == "German")
            voices->item(i)->setCheckState(Qt::Unchecked);
    auto *remove = part<TClickLabel>(w, "EraseSpeechFiles");
    ASSERT_TRUE(remove->isEnabled() && remove->isVisible());
    emit remove->Click();
    EXPECT_EQ(pageShown(w), "");
    const QString a = unitRoot() + "/a/korvex/";
    EXPECT_FALSE(QFile::exists(a + "sound/DEUFEM.DAT"));
    EXPECT_TRUE(QFile::exists(a + "sound/UKFEM.DAT"));
    QFile list(a + "strings/strings.ini");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), "[Strings]\r\nStrings=engUK.res\r\n") << "the unit speaks only what it keeps";
    EXPECT_EQ(w.speechFileList(), QStringList{"English (UK)"});
    // the same choice now fits
    w.zoneMap()->SelectedZones = {1};
    TCopyErrorCloser closer;
    w.AddToWYV();
    EXPECT_EQ(closer.seen, QStringList());
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"NORD"});
}

// Nothing ticked keeps the last female voice; a list the unit refuses removes nothing.
TEST_F(SpeechRoom, RemoveNeverLeavesTheUnitWithoutItsVoice)
{
    TfrmMapDownloader &w = startWithVoices(1 << 20, 1 << 20, 64 << 20);
    auto *voices = part<QListWidget>(w, "WyvSpeechFiles");
    ASSERT_EQ(voices->count(), 2);
    const QString last = voices->item(1)->text() == "German" ? "DEUFEM.DAT" : "UKFEM.DAT";
    const QString first = last == "UKFEM.DAT" ? "DEUFEM.DAT" : "UKFEM.DAT";
    const QString sound = unitRoot() + "/a/korvex/sound/";
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\korvex\\strings\\strings.tmp", "8"));
    int boxes = 0;
    QTimer closeBoxes;
    QObject::connect(&closeBoxes, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++boxes;
            modal->close();
        }
    });
    closeBoxes.start(5);
    for (int i = 0; i < voices->count(); ++i)
        voices->item(i)->setCheckState(Qt::Unchecked);
    w.EraseSpeechFilesClick();
    EXPECT_GT(boxes, 0) << "the failure is told";
    EXPECT_TRUE(QFile::exists(sound + "UKFEM.DAT"));
    EXPECT_TRUE(QFile::exists(sound + "DEUFEM.DAT"));
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\korvex\\strings\\strings.tmp", "0"));
    for (int i = 0; i < voices->count(); ++i)
        voices->item(i)->setCheckState(Qt::Unchecked);
    w.EraseSpeechFilesClick();
    EXPECT_TRUE(QFile::exists(sound + last));
    EXPECT_FALSE(QFile::exists(sound + first));
}

// The connection test of the application-path search: a pulled unit is no unit, not a failure.
TEST_F(Add, TestDeviceConnectionAnswersWhetherTheUnitIsThere)
{
    for (bool plugged : {true, false}) {
        SCOPED_TRACE(plugged);
        TfrmMapDownloader &w = start({}, plugged);
        EXPECT_EQ(w.TestDeviceConnection(), plugged);
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, !plugged));
        EXPECT_EQ(w.TestDeviceConnection(), !plugged);
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(units).removeRecursively();
    }
}

} // namespace

// Two blanks of a text, filled in order; a name holding "%s" itself is not filled again.
TEST(DownloadTexts, FormatTwo)
{
    const struct {
        const char *text, *first, *second, *expected;
    } cases[] = {
        {"%s is being transfered to your %s", "Nordmark", "PC SD", "Nordmark is being transfered to your PC SD"},
        {"%s to %s", "50%s off", "card", "50%s off to card"},
        {"only %s", "one", "two", "only one"},
        {"none", "one", "two", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTwo(c.text, c.first, c.second), c.expected) << c.text;
}

// Every read of the unit that decides what is written, kept, formatted or deleted, through the
// window's own menus and buttons: each operation run once to list its calls, then with the cable
// slipped for one call at each of its reads (the run ends as the first did, with the same message
// and the same files), then pulled there (nothing of the user's is lost, no success is said unless
// the work stands, and run again it finishes).
#include "cablecut_fixture.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupOnUnit.h"
#include "uBackupRecord.h"
#include "uInstallProgressAction.h"
#include "uLogsAndCaptures.h"
#include "uRestoreSelection.h"
#include "unit_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <numeric>

namespace {

// The calls that read the unit (existence, size, listing, free space, version, identity).
const std::set<std::string> kReads = {"PelladorFileExists",          "PelladorGetInstalledFiles",
                                      "PelladorGetAvailableStorage", "GetDeviceInformation",
                                      "PelladorGetDeviceID",         "PelladorDirectoryExists"};

// The seven files the firmware keeps for its user, each of its own size.
const QStringList kUserFiles = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                "config.ini",  "poitypes.dat", "geoban.dat"};
QByteArray userBytes(const QString &name, bool old = true)
{
    const int i = int(kUserFiles.indexOf(name));
    return name.toLatin1() + (old ? " old " : " backed up ") + QByteArray(3000 + 700 * i, char('a' + i));
}

const QStringList kBackupForms = {"frmBackup", "frmBackupAs", "frmRestoreSelection"};

class UnitReads : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // the same backup name and folder at every run, so that every run has the same "after"
        TfrmProgressDialog::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)); });
        SetBackupPollScale(1);
        InstallPollMs = 1;
        InstallResetWaitMs = 1;
        previousTemp = qgetenv("TMPDIR"); // the update's copies of the user's files: this test's own
        qputenv("TMPDIR", dir.filePath("tmp").toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("tmp"))); // a missing one is passed over for the PC's own
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
        unit.version = "3.50.1000"; // older than the CD's boot loader, which wants the memory formatted
        unit.bytesPerPoll = 16384;
        layOut = [this](const QString &unit) {
            for (const QString &name : kUserFiles) putFile(unit + "/a/" + name, userBytes(name));
            putFile(unit + "/a/version.ini", "[VersionInfo]\r\nName = Wyv 340\r\nVersionID = 3.50.1000\r\n");
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Reset", "AwayPolls", "2"));
            QDir(dir.filePath("tmp/Installation")).removeRecursively();
            if (extra) extra(unit);
        };
    }
    void TearDown() override
    {
        TfrmProgressDialog::SetClock(nullptr);
        SetBackupPollScale(0);
        InstallPollMs = 300;
        InstallResetWaitMs = 6000;
        if (previousTemp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", previousTemp);
        CableCutWindow::TearDown();
    }
    static std::vector<int> readsOf(const std::vector<std::string> &calls)
    {
        std::vector<int> reads;
        for (size_t i = 0; i < calls.size(); ++i)
            if (kReads.count(calls[i])) reads.push_back(int(i) + 1);
        return reads;
    }
    // The operation with the cable slipped for one call at each read of its dry run.
    void slipAtEveryRead(const TCutOperation &op)
    {
        SCOPED_TRACE(op.name);
        TfrmMapDownloader *w = &fresh();
        const TFileSnapshot before = snapshot();
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        QString dry;
        {
            TMessageCollector messages(op.driven);
            op.run(*w);
            messages.collectOpen(*w);
            dry = messages.all();
        }
        ASSERT_TRUE(dry.contains(op.success)) << dry.toStdString();
        const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
        stopCounting();
        const TFileSnapshot after = snapshot();
        ASSERT_NE(after, before) << "the operation wrote nothing";
        const std::vector<int> reads = readsOf(calls);
        ASSERT_FALSE(reads.empty());
        for (int at : reads) {
            SCOPED_TRACE(QStringLiteral("cable slipped at call %1 of %2 (%3)")
                             .arg(at)
                             .arg(calls.size())
                             .arg(QString::fromStdString(calls[size_t(at - 1)]))
                             .toStdString());
            w = &fresh();
            ASSERT_EQ(snapshot(), before);
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, at, 1));
            TMessageCollector messages(op.driven);
            op.run(*w);
            messages.collectOpen(*w);
            stopCounting();
            EXPECT_EQ(messages.all().toStdString(), dry.toStdString());
            EXPECT_EQ(NeitherOldNorNew(snapshot(), after, after).join(", ").toStdString(), "");
            EXPECT_EQ(snapshot().keys(), after.keys());
            if (::testing::Test::HasFailure()) return; // one slip's faults say enough
        }
    }
    // The operation with the cable pulled at each read of its dry run.
    void cutAtEveryRead(TCutOperation op)
    {
        op.points = readsOf;
        prove(op);
    }
    // Update Software on Device: what every stage does to the user's files.
    TCutOperation update()
    {
        QFile f(dir.filePath("cd/firmware/firmware.ini"));
        EXPECT_TRUE(f.open(QIODevice::Append));
        f.write("[Format_REQUIRED]\r\nMajorVersion=3\r\nMinorVersion=55\r\nRevision=0\r\n");
        TCutOperation op{"software update", [](TfrmMapDownloader &w) { w.MenuItem("mUpdateSoftwareonDevice")->trigger(); },
                         QRegularExpression("^Updated on the unit")};
        op.whole = false; // the format empties the memory before the files go back
        op.afterCut = [this] {
            for (const QString &name : kUserFiles) {
                const QString onUnit = unitRoot() + "/a/" + name;
                const QByteArray kept = QFileInfo::exists(onUnit)
                                            ? getFile(onUnit)
                                            : getFile(dir.filePath("tmp/Installation/Unit1/" + name));
                EXPECT_EQ(kept, userBytes(name)) << name.toStdString() << " is neither on the unit nor on the PC";
            }
        };
        return op;
    }
    TCutOperation backup()
    {
        pcFolders = {dir.filePath("Backup")};
        // the user's catalogue as its first use made it, from the groups beside the program
        extra = [this](const QString &) {
            QDir().mkpath(dir.filePath("Backup"));
            EXPECT_TRUE(QFile::copy(dir.filePath("BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
        };
        return {.name = "backup",
                .run = [](TfrmMapDownloader &w) { ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew); },
                .success = QRegularExpression(QStringLiteral("^Your Wyv is backed up as \"[^\"]*\".$")),
                .driven = kBackupForms};
    }
    // A backup of the unit's seven files, made by this program, to put back.
    TCutOperation restore()
    {
        pcFolders = {dir.filePath("Backup")};
        extra = [this](const QString &) {
            const QString folder = dir.filePath("Backup/1483697583");
            for (const QString &name : kUserFiles) putFile(folder + "/" + name, userBytes(name, false));
            putFile(folder + "/BackupUnit.ini", "[Unit]\r\nId=1\r\nName=Wyv 340\r\n");
            EXPECT_TRUE(WriteBackupRecord(folder, kUserFiles));
            TIniFile catalogue(dir.filePath("Backup/backup.ini"));
            for (const QString &line : TIniFile(dir.filePath("BackupGroups.ini")).ReadSectionLines("BackupFiles"))
                catalogue.WriteString("BackupFiles", line.section('=', 0, 0), line.section('=', 1));
            catalogue.WriteString("Directory", "Monday", "1483697583");
            EXPECT_TRUE(catalogue.UpdateFile());
        };
        return {.name = "restore",
                .run = [](TfrmMapDownloader &w) {
                    ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
                },
                .success = QRegularExpression(QStringLiteral("^\"Monday\" is restored to your Wyv.$")),
                .driven = kBackupForms};
    }
    // Update Device Settings with miles.
    TCutOperation settings()
    {
        extra = [](const QString &unit) { putFile(unit + "/a/config.ini", kConfig); };
        return {"device settings",
                [](TfrmMapDownloader &w) {
                    part<QRadioButton>(w, "rbMiles")->click();
                    part<QPushButton>(w, "bUpdateDeviceSettings")->click();
                },
                QRegularExpression("The settings are on the unit now")};
    }
    // Unplugged, seen gone, plugged again: the window's ticks until it has found the unit anew.
    bool seenAfterReplug(TfrmMapDownloader &w, long long slipAt)
    {
        const QDeadlineTimer deadline(60000);
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, false));
        while (w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
        EXPECT_TRUE(unitCountCalls(units.toStdString(), 0, slipAt, slipAt > 0 ? 1 : 0));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, true));
        while (!w.deviceConnected() && !deadline.hasExpired()) {
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        return w.deviceConnected();
    }
    static inline const QByteArray kConfig = "[Guide]\r\nUnits=1\r\n[User]\r\nLastCountry=BELGIUM\r\n";
    QByteArray previousTemp;
    std::function<void(const QString &unit)> extra;
};

using ReadSlipBackup = UnitReads;
using ReadCutBackup = UnitReads;
using ReadSlipRestore = UnitReads;
using ReadCutRestore = UnitReads;
using ReadSlipUpdate = UnitReads;
using ReadCutUpdate = UnitReads;
using ReadSlipSettings = UnitReads;
using ReadCutSettings = UnitReads;

TEST_F(ReadSlipBackup, EveryRead) { slipAtEveryRead(backup()); }
TEST_F(ReadCutBackup, EveryRead) { cutAtEveryRead(backup()); }
TEST_F(ReadSlipRestore, EveryRead) { slipAtEveryRead(restore()); }
TEST_F(ReadCutRestore, EveryRead) { cutAtEveryRead(restore()); }
TEST_F(ReadSlipUpdate, EveryRead) { slipAtEveryRead(update()); }
TEST_F(ReadCutUpdate, EveryRead) { cutAtEveryRead(update()); }
TEST_F(ReadSlipSettings, EveryRead) { slipAtEveryRead(settings()); }

// The unit's settings as the window reads them when it finds the unit, the cable slipped at each
// read: the sheets show the unit's own values, from a whole copy of its file.
TEST_F(ReadSlipSettings, TheReadAtConnection)
{
    settings();
    TfrmMapDownloader *w = &fresh();
    ASSERT_TRUE(seenAfterReplug(*w, 0));
    const std::vector<int> reads = readsOf(unitCalls(units.toStdString(), 0));
    ASSERT_FALSE(reads.empty());
    for (int at : reads) {
        SCOPED_TRACE(testing::Message() << "cable slipped at call " << at);
        w = &fresh();
        ASSERT_TRUE(seenAfterReplug(*w, at));
        stopCounting();
        auto *pages = part<QTabWidget>(*w, "PageControl7");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(part<QWidget>(*w, "tsTargetDevSettings"))));
        EXPECT_TRUE(part<QRadioButton>(*w, "rbMiles")->isChecked());
        EXPECT_EQ(getFile(dir.filePath("Wyv_User_Settings.ini")), kConfig);
        if (HasFailure()) return;
    }
}
TEST_F(ReadCutSettings, EveryRead) { cutAtEveryRead(settings()); }

} // namespace

namespace {

// A GPS log or a screen capture fetched over the user's older file of the same name, the cable
// pulled at every call of the fetch: the older file stays whole until the new one is, and a fetch
// that saved nothing says that the older file is kept.
class UnitFileOverAnOldOne : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        saved = AskSaveFileName;
        pcFolders = {dir.filePath("documents")};
        AskSaveFileName = [this](const QString &proposal, const QString &) { return pcFolders[0] + "/" + proposal; };
        layOut = [this](const QString &unit) {
            putFile(unit + "/a/LOG0001.log", QByteArray(30000, 'n'));
            putFile(unit + "/a/korvex/captures/00000001.bmp", "BM" + QByteArray(30000, 'z'));
            putFile(pcFolders[0] + "/LOG0001.log", "the user's older log");
            putFile(pcFolders[0] + "/00000001.BMP", "the user's older capture");
        };
    }
    void TearDown() override
    {
        AskSaveFileName = saved;
        CableCutWindow::TearDown();
    }
    TCutOperation fetch(const char *name, const char *menu, const char *list, const char *command, const char *success,
                        const QString &older)
    {
        TCutOperation op{name,
                         [=](TfrmMapDownloader &w) {
                             w.findChild<QAction *>(QString::fromLatin1(menu))->trigger();
                             auto *lines = part<QListWidget>(w, list);
                             ASSERT_GT(lines->count(), 0);
                             QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                                               lines->visualItemRect(lines->item(0)).center());
                             ClickWithMouse(part<QWidget>(w, command));
                         },
                         QRegularExpression(QString::fromLatin1(success))};
        op.points = [](const std::vector<std::string> &calls) {
            std::vector<int> all(calls.size());
            std::iota(all.begin(), all.end(), 1);
            return all;
        };
        op.told = [this, success, older](const QString &messages, int, const std::vector<std::string> &) {
            if (messages.contains(QLatin1String(success))) return;
            EXPECT_TRUE(messages.contains("The file that was there, " + QDir::toNativeSeparators(pcFolders[0] + "/" + older) +
                                          ", is kept as it was."))
                << messages.toStdString();
        };
        return op;
    }
    std::function<QString(const QString &, const QString &)> saved;
};

TEST_F(UnitFileOverAnOldOne, GPSLog)
{
    prove(fetch("log", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDnldLog", "The GPS log is saved as",
                "LOG0001.log"));
}

TEST_F(UnitFileOverAnOldOne, ScreenCapture)
{
    prove(fetch("capture", "mBMPFiles", "BMPList", "lblDnldBMP", "The screen capture is saved as", "00000001.BMP"));
}

} // namespace

namespace {

// A map deleted from the unit's memory with the cable pulled at each step: the message says whether
// the map is still installed, never the device link's own text cut to fit a report.
using MapDeletePulled = CableCutWindow;

TEST_F(MapDeletePulled, SaysWhetherTheMapIsStillInstalled)
{
    layOut = [](const QString &unit) { // the Basemap on the card: a click chooses one zone alone
        putFile(unit + "/b/korvex/curmaps.ini", "[BASE]\r\nDescription=Basemap\r\nSize=0.1\r\nZone=map4\r\n"
                                                "PrefixLength=3\r\nEnabled=1\r\nFiles=BASE\r\n");
    };
    {
        TfrmMapDownloader &w = fresh();
        TMessageCollector messages;
        clickZone(w, "NORD");
        w.MenuItem("mAddWYV")->trigger();
        messages.collectOpen(w);
        ASSERT_TRUE(messages.all().contains("These maps are now on ")) << messages.all().toStdString();
        keepUnitAsLayOut();
    }
    TCutOperation op{"delete from memory",
                     [this](TfrmMapDownloader &w) {
                         clickZone(w, "NORD");
                         if (!w.MenuItem("mDelete")->isEnabled()) return; // gone already
                         w.MenuItem("mDelete")->trigger();
                         ClickWithMouse(part<QLabel>(w, "DELQYes"));
                     },
                     QRegularExpression("These maps are no longer on ")};
    op.loose = {QStringLiteral("A:/korvex/DCA.ini")};
    op.told = [](const QString &messages, int, const std::vector<std::string> &) {
        if (messages.contains("These maps are no longer on ")) return;
        EXPECT_TRUE(messages.contains("They are still installed") || messages.contains("are no longer listed on") ||
                    messages.contains("its list of maps could not be read"))
            << messages.toStdString();
        EXPECT_FALSE(messages.contains("No device")) << messages.toStdString();
    };
    prove(op);
}

} // namespace

namespace {

// A user file the unit writes while it resets (the firmware's own at its start) has no copy on the
// PC: the memory is not formatted, the failure says why, and every file is still on the unit.
TEST_F(UnitReads, NoFormatWithAUserFileNotSaved)
{
    TCutOperation op = update();
    const QString unit = QString::fromStdString(unitFolder(units.toStdString(), 0));
    extra = [](const QString &unit) { QFile::remove(unit + "/a/route.dat"); };
    this->unit.name = "Wyv 320"; // a model that asks the user to reset it: the window waits meanwhile
    TfrmMapDownloader &w = fresh();
    QTimer atReset;
    QObject::connect(&atReset, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(unit + "/resetting")) return;
        atReset.stop();
        putFile(unit + "/a/route.dat", "written by the unit at its start");
    });
    atReset.start(1);
    TMessageCollector messages;
    op.run(w);
    messages.collectOpen(w);
    EXPECT_TRUE(messages.all().contains("the unit's memory could not be formatted: route.dat is not saved whole on "
                                        "the PC; nothing was erased"))
        << messages.all().toStdString();
    EXPECT_EQ(getFile(unit + "/a/route.dat"), "written by the unit at its start");
    for (const QString &name : kUserFiles)
        if (name != "route.dat") { EXPECT_EQ(getFile(unit + "/a/" + name), userBytes(name)) << name.toStdString(); }
}

} // namespace

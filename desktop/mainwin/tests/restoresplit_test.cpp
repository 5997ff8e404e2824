// A restore cut while its files took their places, whose copies left on the unit an earlier version
// then deleted when it found the unit: the window that finds the unit next finishes what it can and
// says which files are the backup's, which the unit's own, and which backup holds them whole; the
// restore of that backup run again puts the whole group on the unit.
#include "mainwin_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupRecord.h"
#include "uIniFile.h"
#include "uRestoreSelection.h"
#include "uShowMessage.h"
#include "unitlayout.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <map>

namespace {

QStringList splitMessages;

class RestoreFinishedInPart : public UnitWindow {
  protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        SetBackupPollScale(1);
        splitMessages.clear();
        previousMessage = SetShowMessageHandler([](const QString &text) { splitMessages << text; });
        QDir().mkpath(dir.filePath("Backup"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
        TUnitSettings unit;
        unit.bytesPerPoll = 2048; // each file over a few polls
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        memory = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/";
        unitAs("backed up");
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        SetShowMessageHandler(previousMessage);
        UnitWindow::TearDown();
    }
    // The unit's user files, each of its own size for each state.
    void unitAs(const QByteArray &state)
    {
        for (const QString &name : files) {
            QFile f(memory + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(name.toLatin1() + " " + state + " " + QByteArray(2500 + 300 * int(files.indexOf(name)), 'x'));
        }
    }
    QByteArray onUnit(const QString &name) const
    {
        QFile f(memory + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The window sees the unit go and, plugged back, come again.
    void findUnitAgain(TfrmMapDownloader &w)
    {
        const QDeadlineTimer deadline(120000);
        while (w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        while (!w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
        ASSERT_TRUE(w.deviceConnected());
        QApplication::processEvents();
    }
    // The restore's calls counted on a whole run, then the cable set to be pulled at its third move
    // of the next: the mark took its new name and the first file its place by then.
    // whole: what the restore run whole says.
    void pullAtThirdMove(TfrmMapDownloader &w, const QString &name, QString whole = {})
    {
        if (whole.isEmpty()) whole = "\"" + name + "\" is restored to your Wyv.";
        unitAs("since");
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        splitMessages.clear();
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
        ASSERT_EQ(splitMessages, QStringList{whole});
        const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
        int moves = 0, at = 0;
        for (size_t i = 0; i < calls.size() && !at; ++i)
            if (calls[i] == "PelladorMoveFile" && ++moves == 3) at = int(i) + 1;
        ASSERT_GT(at, 0);
        unitAs("since");
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, at));
    }
    const QStringList files = {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini"};
    QString memory;
    TDeviceTimerMuffler muffler;
    TShowMessageHandler previousMessage = nullptr;
};

TEST_F(RestoreFinishedInPart, TheWindowThatFindsTheUnitSaysWhatIsWhere)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
    ASSERT_EQ(splitMessages.size(), 1);
    ASSERT_TRUE(splitMessages[0].startsWith("Your Wyv is backed up as")) << splitMessages[0].toStdString();
    const QString name = splitMessages[0].section('"', 1, 1);
    const QString folder = QDir(dir.filePath("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    ASSERT_FALSE(folder.isEmpty());
    std::map<QString, QByteArray> backedUp;
    for (const QString &file : files) backedUp[file] = onUnit(file);

    unitAs("since");
    std::map<QString, QByteArray> since;
    for (const QString &file : files) since[file] = onUnit(file);
    ASSERT_NO_FATAL_FAILURE(pullAtThirdMove(w, name));
    splitMessages.clear();
    ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    QFile::remove(memory + "../" + kUnitCallCounter);
    ASSERT_EQ(splitMessages, QStringList{"\"" + name + "\" is not restored whole yet: Wyv 340 did not answer for a while "
                                         "as its files took their places. Restored: FavVer4.dat. On the unit whole and "
                                         "taking their places when it is next found: Recent.dat, route.dat, config.ini. "
                                         "Wyv 340 does not answer now."});

    // an earlier version finds the unit in between and deletes what it takes for a restore's leftovers
    for (const QString &file : files) QFile::remove(memory + file + ".rst");
    findUnitAgain(w);
    QStringList shown;
    for (QMessageBox *box : w.findChildren<QMessageBox *>("DoneMessage"))
        if (box->isVisible()) {
            shown << box->text();
            box->close();
        }
    EXPECT_EQ(shown, QStringList{"A restore to Wyv 340 that was cut off could not be finished whole: some of the files it "
                                 "had left there to take their places were gone or cut short. Restored: FavVer4.dat. "
                                 "Not restored: Recent.dat, route.dat, config.ini. These are the unit's own files, not "
                                 "the backup's. The backup \"" + name + "\" on this PC holds them whole, in " +
                                 QDir::toNativeSeparators(dir.filePath("Backup/" + folder)) +
                                 ": restore it again to put them all on the unit."});
    EXPECT_EQ(onUnit("FavVer4.dat"), backedUp["FavVer4.dat"]);
    for (const QString file : {"Recent.dat", "route.dat", "config.ini"}) EXPECT_EQ(onUnit(file), since[file]) << file.toStdString();
    EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());

    // as it says: the backup restored again, the whole group is the backup's
    splitMessages.clear();
    ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    EXPECT_EQ(splitMessages, QStringList{"\"" + name + "\" is restored to your Wyv."});
    for (const QString &file : files) EXPECT_EQ(onUnit(file), backedUp[file]) << file.toStdString();
    EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());
}

// The restore's own message that its files wait for the next connection is still open when the
// window finds the unit and they take their places: the confirmation replaces it, it does not sit
// behind a message that says the unit does not answer.
TEST_F(RestoreFinishedInPart, TheConfirmationReplacesTheWaitingMessage)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
    ASSERT_EQ(splitMessages.size(), 1);
    const QString name = splitMessages[0].section('"', 1, 1);
    std::map<QString, QByteArray> backedUp;
    for (const QString &file : files) backedUp[file] = onUnit(file);
    ASSERT_NO_FATAL_FAILURE(pullAtThirdMove(w, name));

    // the program's own message boxes, the user leaving the restore's open
    SetShowMessageHandler(nullptr);
    QString waiting;
    bool waitingStillOpen = false;
    QStringList confirmed;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QPointer<QMessageBox> box;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(top); b && b->isVisible() && b->objectName() != "DoneMessage")
                box = b;
        if (!box) return;
        look.stop();
        waiting = box->text();
        QFile::remove(memory + "../" + kUnitCallCounter);
        findUnitAgain(w);
        QApplication::processEvents();
        waitingStillOpen = box && box->isVisible();
        for (QMessageBox *done : w.findChildren<QMessageBox *>("DoneMessage"))
            if (done->isVisible()) {
                confirmed << done->text();
                done->close();
            }
        if (box && box->isVisible()) box->done(QMessageBox::Ok); // the user answers it at last
    });
    look.start();
    ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    look.stop();
    SetShowMessageHandler([](const QString &text) { splitMessages << text; });

    EXPECT_EQ(waiting, "\"" + name + "\" is not restored whole yet: Wyv 340 did not answer for a while as its files "
                       "took their places. Restored: FavVer4.dat. On the unit whole and taking their places when it "
                       "is next found: Recent.dat, route.dat, config.ini. Wyv 340 does not answer now.");
    EXPECT_FALSE(waitingStillOpen);
    EXPECT_EQ(confirmed, QStringList{"The restore that was cut short while its files took their places is finished: "
                                     "Recent.dat, route.dat, config.ini are on the unit now."});
    for (const QString &file : files) EXPECT_EQ(onUnit(file), backedUp[file]) << file.toStdString();
    EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());
}

} // namespace

// A restore cut while its files took their places, from a backup that holds no copy of some files
// of its groups: the cut run names them, and so does the confirmation of the window that finishes
// it later, from the restore's mark on the unit (names with blanks at an end and letters beyond
// ASCII among them). A backup holding its groups whole is confirmed without a word of them.
TEST_F(RestoreFinishedInPart, TheLaterConfirmationNamesWhatTheBackupHoldsNoCopyOf)
{
    const struct {
        const char *kind;
        bool keepRecord;   // false: the backup as an earlier version made it, recording nothing
        QString favourites; // the catalogue's line for the first group; empty: as shipped
        QString absent;     // as named, after "the backup holds no copy of "
        bool split = false; // an earlier version deletes the waiting temporaries in between
    } rows[] = {
        {"a backup of this program", true, {}, {}},
        {"an earlier version's backup", false, {}, "tripPlan.dat, poitypes.dat, geoban.dat"},
        {"an earlier version's backup, a group naming odd names", false,
         QString::fromUtf8("4,FavVer4.dat,Recent.dat,notes\\Entwürf , Notiz.txt,Favourites,clBlue,Yours"),
         QString::fromUtf8("notes\\Entwürf ,  Notiz.txt, tripPlan.dat, poitypes.dat, geoban.dat")},
        {"an earlier version's backup, finished in part", false, {}, "tripPlan.dat, poitypes.dat, geoban.dat", true},
    };
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QString catalogue = dir.filePath("Backup/backup.ini");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        // the row's backup the only one, under the shipped groups
        ASSERT_TRUE(QDir(dir.filePath("Backup")).removeRecursively());
        QDir().mkpath(dir.filePath("Backup"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), catalogue));
        unitAs("backed up");
        splitMessages.clear();
        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
        ASSERT_EQ(splitMessages.size(), 1);
        ASSERT_TRUE(splitMessages[0].startsWith("Your Wyv is backed up as")) << splitMessages[0].toStdString();
        const QString name = splitMessages[0].section('"', 1, 1);
        const QString listed = TIniFile(catalogue).ReadString("Directory", name, {});
        ASSERT_FALSE(listed.isEmpty());
        const QString folder = dir.filePath("Backup/" + listed);
        std::map<QString, QByteArray> backedUp;
        for (const QString &file : files) backedUp[file] = onUnit(file);
        if (!row.keepRecord) {
            ASSERT_TRUE(QFile::remove(folder + "/" + kBackupRecordFile)) << "a backup of this program records its files";
        }
        if (!row.favourites.isEmpty()) {
            TIniFile ini(catalogue);
            ini.WriteString("BackupFiles", "Favourites", row.favourites);
            ASSERT_TRUE(ini.UpdateFile());
        }
        const QString absentSaid =
            row.absent.isEmpty() ? QString() : " The backup holds no copy of " + row.absent + ". These files on the unit are as they were.";

        const QString whole = row.absent.isEmpty()
                                  ? QString()
                                  : "\"" + name + "\" was not restored whole: the backup holds no copy of " + row.absent +
                                        ". These files on the unit are as they were. Restored: FavVer4.dat, Recent.dat, "
                                        "route.dat, config.ini.";
        ASSERT_NO_FATAL_FAILURE(pullAtThirdMove(w, name, whole));
        splitMessages.clear();
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
        QFile::remove(memory + "../" + kUnitCallCounter);
        EXPECT_EQ(splitMessages, QStringList{"\"" + name + "\" is not restored whole yet: Wyv 340 did not answer for a "
                                             "while as its files took their places. Restored: FavVer4.dat. On the unit "
                                             "whole and taking their places when it is next found: Recent.dat, "
                                             "route.dat, config.ini. Wyv 340 does not answer now." + absentSaid});

        std::map<QString, QByteArray> since;
        for (const QString &file : files) since[file] = onUnit(file);
        if (row.split)
            for (const QString &file : files) QFile::remove(memory + file + ".rst");
        findUnitAgain(w);
        QStringList confirmed;
        for (QMessageBox *box : w.findChildren<QMessageBox *>("DoneMessage"))
            if (box->isVisible()) {
                confirmed << box->text();
                box->close();
            }
        const QString named = row.absent.isEmpty() ? QString()
                                                   : " \"" + name + "\" was not restored whole: the backup holds no copy of " +
                                                         row.absent + ". These files on the unit are as they were.";
        if (row.split) {
            EXPECT_EQ(confirmed, QStringList{"A restore to Wyv 340 that was cut off could not be finished whole: some of "
                                             "the files it had left there to take their places were gone or cut short. "
                                             "Restored: FavVer4.dat. Not restored: Recent.dat, route.dat, config.ini. "
                                             "These are the unit's own files, not the backup's. The backup \"" + name +
                                             "\" on this PC holds them whole, in " + QDir::toNativeSeparators(folder) +
                                             ": restore it again to put them all on the unit." + absentSaid});
            EXPECT_EQ(onUnit("FavVer4.dat"), backedUp["FavVer4.dat"]);
            for (const QString file : {"Recent.dat", "route.dat", "config.ini"})
                EXPECT_EQ(onUnit(file), since[file]) << file.toStdString();
        } else {
            EXPECT_EQ(confirmed, QStringList{"The restore that was cut short while its files took their places is "
                                             "finished: Recent.dat, route.dat, config.ini are on the unit now." + named});
            for (const QString &file : files) EXPECT_EQ(onUnit(file), backedUp[file]) << file.toStdString();
        }
        EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());
        EXPECT_FALSE(QFileInfo::exists(memory + "notes")) << "no file the backup lacks is made";
        if (HasFailure()) return;
    }
}

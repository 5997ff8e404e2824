// File > Backup and File > Restore with the cable pulled, or slipping for one call, at every call: the
// user's folder holds the whole backup, listed, or nothing of it; the unit's files are each the
// old one or the backup's whole one, with nothing left under a temporary name once the window
// has seen the unit again; run again, each finishes. A read of the unit slipped for one call is
// asked again: that run ends as the one without the slip, with the same message and files.
#include "cablecut_fixture.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupRecord.h"
#include "uProgressDialog.h"
#include "uRestoreSelection.h"

#include <span>

namespace {

// The seven files the firmware keeps for its user.
const QStringList kUserFiles = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                "config.ini",  "poitypes.dat", "geoban.dat"};
const QStringList kFourFiles = {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini"};
const QStringList kBackupForms = {"frmBackup", "frmBackupAs", "frmRestoreSelection"};

// The bytes of a user file as the unit had it (old) or as the backup holds it: each of its own
// size, longer than one transfer step, so a pull in its transfer leaves a part of it written.
QByteArray userFile(const QString &name, bool old)
{
    const int i = int(kUserFiles.indexOf(name));
    return name.toLatin1() + (old ? " old " : " backed up ") + QByteArray((old ? 5000 : 9000) + 700 * i, char('a' + i));
}

// The unit's user files a run starts from; for a restore, the backup's, and whether the backup
// notes the unit it came from (an earlier version's does not).
struct TLayout {
    const char *what;
    QStringList files;
    bool unitNoted;
};

const TLayout kBackups[] = {
    {"four of the seven files on the unit", kFourFiles, false},
    {"all seven files on the unit", kUserFiles, false},
};
const TLayout kRestores[] = {
    {"an earlier version's backup of four files", kFourFiles, false},
    {"a backup of all seven files noting its unit", kUserFiles, true},
};

class CableCutBackup : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // the same backup name and folder at every run, so that every run has the same "after"
        TfrmProgressDialog::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)); });
        SetBackupPollScale(1);
        pcFolders = {dir.filePath("Backup")};
        // the groups the program ships, beside it: the restore offers them
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
    }
    void TearDown() override
    {
        TfrmProgressDialog::SetClock(nullptr);
        SetBackupPollScale(0);
        CableCutWindow::TearDown();
    }
    // The user's catalogue as its first use made it from the shipped groups, and the unit's files.
    void catalogueAndUnit(const QString &unit, const QStringList &files)
    {
        QDir().mkpath(dir.filePath("Backup"));
        EXPECT_TRUE(QFile::copy(dir.filePath("BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
        for (const QString &name : files) putFile(unit + "/a/" + name, userFile(name, true));
    }
    TCutOperation backup(const TLayout &l)
    {
        layOut = [this, l](const QString &unit) { catalogueAndUnit(unit, l.files); };
        return {.name = "backup",
                .run =
                    [](TfrmMapDownloader &w) {
                        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
                    },
                .success = QRegularExpression(QStringLiteral("^Your Wyv is backed up as \"[^\"]*\".$")),
                .whole = true,
                .driven = kBackupForms,
                .asksAgain = true};
    }
    TCutOperation restore(const TLayout &l)
    {
        layOut = [this, l](const QString &unit) {
            catalogueAndUnit(unit, l.files);
            const QString folder = dir.filePath("Backup/1483697583");
            for (const QString &name : l.files) putFile(folder + "/" + name, userFile(name, false));
            if (l.unitNoted) putFile(folder + "/BackupUnit.ini", "[Unit]\r\nId=1\r\nName=Wyv 340\r\n");
            ASSERT_TRUE(WriteBackupRecord(folder, l.files));
            TIniFile catalogue(dir.filePath("Backup/backup.ini"));
            catalogue.WriteString("Directory", "Monday", "1483697583");
            ASSERT_TRUE(catalogue.UpdateFile());
        };
        // a pull between two files' moves leaves the first restored and the rest as they were, as
        // the message says: each file is old or new, not all of them together
        return {.name = "restore",
                .run =
                    [](TfrmMapDownloader &w) {
                        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
                    },
                .success = QRegularExpression(QStringLiteral("^\"Monday\" is restored to your Wyv.$")),
                .whole = false,
                .driven = kBackupForms,
                .asksAgain = true};
    }
    // Each layout's backup, or restore, pulled or slipped at every call.
    enum TWork { Backups, Restores };
    void proveEach(TWork work, TPull pull)
    {
        for (const TLayout &l : work == Backups ? std::span(kBackups) : std::span(kRestores)) {
            if (HasFailure()) return;
            SCOPED_TRACE(l.what);
            prove(work == Backups ? backup(l) : restore(l), pull);
        }
    }
};

using CableSlipBackup = CableCutBackup;
using CableCutRestore = CableCutBackup;
using CableSlipRestore = CableCutBackup;

TEST_F(CableCutBackup, Backup) { proveEach(Backups, TPull::Cut); }

TEST_F(CableSlipBackup, Backup) { proveEach(Backups, TPull::Slip); }

TEST_F(CableCutRestore, Restore) { proveEach(Restores, TPull::Cut); }

TEST_F(CableSlipRestore, Restore) { proveEach(Restores, TPull::Slip); }

} // namespace

// File > Backup and File > Restore with the cable pulled, or slipping for one call, at every call: the
// user's folder holds the whole backup, listed, or nothing of it; the unit's files are each the
// old one or the backup's whole one, with nothing left under a temporary name once the window
// has seen the unit again; run again, each finishes.
#include "cablecut_fixture.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupRecord.h"
#include "uProgressDialog.h"
#include "uRestoreSelection.h"

namespace {

const QStringList kUserFiles = {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini"};
const QStringList kBackupForms = {"frmBackup", "frmBackupAs", "frmRestoreSelection"};

// The bytes of a user file as the unit had it (old) or as the backup holds it.
QByteArray userFile(const QString &name, bool old)
{
    return QByteArray(old ? 1500 : 9000 + int(name.size()) * 100, old ? 'o' : name.at(0).toLatin1());
}

class CableCutBackup : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // the same backup name and folder at every run, so that every run has the same "after"
        TfrmProgressDialog::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)); });
        SetBackupPollScale(1);
        pcFolders = {dir.filePath("Backup")};
    }
    void TearDown() override
    {
        TfrmProgressDialog::SetClock(nullptr);
        SetBackupPollScale(0);
        CableCutWindow::TearDown();
    }
    // The shipped catalogue beside the program, and the unit's files, old or as backed up.
    void catalogueAndUnit(const QString &unit, bool oldOnUnit)
    {
        QDir().mkpath(dir.filePath("Backup"));
        QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/Backup/backup.ini"), dir.filePath("Backup/backup.ini"));
        for (const QString &name : kUserFiles) putFile(unit + "/a/" + name, userFile(name, oldOnUnit));
    }
    TCutOperation backup()
    {
        layOut = [this](const QString &unit) { catalogueAndUnit(unit, false); };
        return {.name = "backup",
                .run =
                    [](TfrmMapDownloader &w) {
                        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
                    },
                .success = QRegularExpression(QStringLiteral("Your Wyv is backed up as ")),
                .whole = true,
                .driven = kBackupForms};
    }
    TCutOperation restore()
    {
        layOut = [this](const QString &unit) {
            catalogueAndUnit(unit, true);
            const QString folder = dir.filePath("Backup/1483697583");
            for (const QString &name : kUserFiles) putFile(folder + "/" + name, userFile(name, false));
            ASSERT_TRUE(WriteBackupRecord(folder, kUserFiles));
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
                .success = QRegularExpression(QStringLiteral("\"Monday\" is restored to your Wyv.")),
                .whole = false,
                .driven = kBackupForms};
    }
};

using CableSlipBackup = CableCutBackup;
using CableCutRestore = CableCutBackup;
using CableSlipRestore = CableCutBackup;

TEST_F(CableCutBackup, Backup) { prove(backup(), TPull::Cut); }

TEST_F(CableSlipBackup, Backup)
{
    TCutOperation op = backup();
    // the other change of this round mends these: reads of the unit the backup takes for answers
    op.known = {
        {TPull::Slip, 4, 5,
         "the unit's id or name, unanswered, is recorded as the backup's unit, and backed up is said"},
        {TPull::Slip, 6, 6, "a look for a user file, unanswered, leaves it out of a backup said to be made"},
        {TPull::Slip, 8, 8, "a look for a user file, unanswered, leaves it out of a backup said to be made"},
        {TPull::Slip, 11, 11, "a look for a user file, unanswered, leaves it out of a backup said to be made"},
        {TPull::Slip, 13, 13, "a look for a user file, unanswered, leaves it out of a backup said to be made"},
    };
    prove(op, TPull::Slip);
}

TEST_F(CableCutRestore, Restore) { prove(restore(), TPull::Cut); }

TEST_F(CableSlipRestore, Restore) { prove(restore(), TPull::Slip); }

} // namespace

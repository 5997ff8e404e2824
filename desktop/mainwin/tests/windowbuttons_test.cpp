// The buttons of the windows that File > Backup, File > Restore and the add commands bring up,
// each clicked as a person clicks it: through the window system, while the windows under it wait
// modally as they do in the program.
#include "kx_window_input.h"
#include "mapcd_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uRestoreSelection.h"
#include "uTransferError.h"

#include <gtest/gtest.h>

namespace {

class WindowButtonsClicked : public MapCDWindow {
protected:
    void SetUp() override
    {
        MapCDWindow::SetUp();
        SetBackupPollScale(1);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        MapCDWindow::TearDown();
    }
    TDeviceTimerMuffler muffler;
};

// Every button of the backup form, the name form, the restore choice, the delete question, the
// transfer-error form and the message after a run does what it says when clicked.
TEST_F(WindowButtonsClicked, EveryButtonOfTheBackupWindows)
{
    TfrmMapDownloader &w = start();
    for (const char *name : {"FavVer4.dat", "Recent.dat", "route.dat"}) {
        QFile f(unitRoot() + "/a/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, name[0]));
    }
    const auto refuseFavourites = [this](const char *code) {
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\favver4.dat", code));
    };
    const struct {
        const char *what, *menu;
        std::vector<TPerson::TStep> script;
        const char *says; // a part of the one message box's text, or null: none
        int listed;       // backups listed afterwards
        const char *refusal = "0";
    } cases[] = {
        {"Close of the backup form", "mBackup", {{"TfrmBackup", "lblClose"}}, nullptr, 0},
        {"Cancel of the name form",
         "mBackup",
         {{"TfrmBackup", "lblNew"}, {"TfrmBackupAs", "lblCancel"}, {"TfrmBackup", "lblClose"}},
         nullptr,
         0},
        {"OK of the name form and of the message",
         "mBackup",
         {{"TfrmBackup", "lblNew"}, {"TfrmBackupAs", "lblOK"}, {"QMessageBox", "Ok"}, {"TfrmBackup", "lblClose"}},
         "is backed up as",
         1},
        {"OK of the transfer-error form",
         "mBackup",
         {{"TfrmBackup", "lblNew"},
          {"TfrmBackupAs", "lblOK"},
          {"TfrmTransferError", "lblOK"},
          {"QMessageBox", "Ok"},
          {"TfrmBackup", "lblClose"}},
         "would not give: FavVer4.dat",
         2,
         "40"},
        {"Cancel of the restore choice",
         "mRestore",
         {{"TfrmBackup", "lblRestore"}, {"TfrmRestoreSelection", "lblCancel"}, {"TfrmBackup", "lblClose"}},
         nullptr,
         2},
        {"OK of the restore choice",
         "mRestore",
         {{"TfrmBackup", "lblRestore"},
          {"TfrmRestoreSelection", "lblOK"},
          {"QMessageBox", "Ok"},
          {"TfrmBackup", "lblClose"}},
         "is restored",
         2},
        {"Cancel of the delete question",
         "mRestore",
         {{"TfrmBackup", "lblDelete"}, {"QMessageBox", "Cancel"}, {"TfrmBackup", "lblClose"}},
         "Delete the backup",
         2},
        {"OK of the delete question",
         "mRestore",
         {{"TfrmBackup", "lblDelete"}, {"QMessageBox", "Ok"}, {"TfrmBackup", "lblClose"}},
         "Delete the backup",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        refuseFavourites(c.refusal);
        TPerson person(c.script);
        w.MenuItem(c.menu)->trigger();
        EXPECT_TRUE(person.Done());
        EXPECT_EQ(person.stuck, QStringList());
        const QStringList &said = person.said;
        if (c.says) {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(c.says)) << said[0].toStdString();
        } else {
            EXPECT_EQ(said, QStringList());
        }
        EXPECT_EQ(TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory").size(), c.listed);
        const auto *form = w.findChild<TfrmBackup *>();
        EXPECT_TRUE(form && !form->isVisible()) << "the backup form closed";
    }
}

// Cancel of the add commands' download page, clicked as the first zone copies: the batch stops
// and the unit's memory is as it was.
TEST_F(WindowButtonsClicked, CancelOfTheMapInstall)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 4096; // many polls per file, so Cancel lands in the middle
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/a");
    w.zoneMap()->SelectedZones = {1, 2};
    auto *cancel = part<TClickLabel>(w, "lblCancel");
    bool clicked = false;
    QObject::connect(part<QProgressBar>(w, "TotalProgress"), &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !clicked) clicked = ClickAsPerson(cancel);
    });
    w.AddToWYV();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(filesOn(unitRoot() + "/a"), before);
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList());
}

} // namespace

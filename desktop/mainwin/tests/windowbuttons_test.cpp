// The buttons of the windows that File > Backup, File > Restore, the add, delete, speech and
// software update commands bring up, each clicked as a person clicks it: through the window system, while the windows under it wait
// modally as they do in the program.
#include "kx_window_input.h"
#include "mapcd_fixture.h"
#include "speech_fixture.h"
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

namespace {

// Yes and No of the main window's question before zones are deleted, clicked through the window
// system as a person answers it: No first, then Yes on the question asked again.
TEST_F(WindowButtonsClicked, TheDeleteQuestionsNoThenYes)
{
    writeFile("Presenters.ini", "[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
    TfrmMapDownloader &w = start();
    w.zoneMap()->SelectedZones = {1};
    w.AddToWYV();
    if (auto *done = w.findChild<QMessageBox *>("DoneMessage")) done->close();
    ASSERT_EQ(listed(unitRoot() + "/a"), QStringList{"NORD"});
    clickZone(w, "NORD");
    const struct {
        const char *button;
        QStringList left; // zones on the unit afterwards
    } answers[] = {{"DELQNo", {"NORD"}}, {"DELQYes", {}}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.button);
        ASSERT_TRUE(w.MenuItem("mDelete")->isEnabled()) << "the installed zone is chosen for removal";
        w.MenuItem("mDelete")->trigger();
        ASSERT_TRUE(ClickAsPerson(part<QWidget>(w, a.button)));
        EXPECT_EQ(listed(unitRoot() + "/a"), a.left);
        EXPECT_FALSE(part<QWidget>(w, "DELQComment")->isVisible()) << "the question is answered";
    }
}

} // namespace

namespace {

// OK of the form that ends Update Software on Device, as it succeeded from the map CD and as it
// failed for want of the CD's update files, clicked through the window system.
TEST_F(WindowButtonsClicked, OKOfTheUpdateResult)
{
    const struct {
        const char *form;
        bool filesOnCD;
    } cases[] = {{"TfrmSoftwareUpdateSuccess", true}, {"TfrmSoftwareUpdateFail", false}};
    TUnitSettings old;
    old.version = "3.50.1000";
    TfrmMapDownloader &w = start(old);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        if (!c.filesOnCD) { ASSERT_TRUE(QFile::remove(dir.filePath("cd/WYVBin/WYVApp_ENG.ini"))); }
        TPerson person(std::vector<TPerson::TStep>{{c.form, "lblOK"}});
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        EXPECT_TRUE(person.Done());
        EXPECT_EQ(person.stuck, QStringList());
        EXPECT_EQ(person.said, QStringList());
    }
}

} // namespace

namespace {

// Cancel of the speech update, clicked through the window system as the first voice goes over:
// the update stops and says so.
TEST_F(WindowButtonsClicked, CancelOfTheSpeechUpdate)
{
    ShipSpeechLanguages(dir.path(), {0, 1}, 64 * 1024, 100);
    TUnitSettings unit;
    unit.bytesPerPoll = 4096; // many polls per voice, so Cancel lands in the middle
    TfrmMapDownloader &w = start(unit);
    w.MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(w, "SoundFileListView");
    ASSERT_GE(list->count(), 2);
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    bool clicked = false;
    QObject::connect(part<QProgressBar>(w, "LanguageProgress"), &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !clicked) clicked = ClickAsPerson(part<QWidget>(w, "lblSelLangCancel"));
    });
    TPerson person(std::vector<TPerson::TStep>{{"QMessageBox", "Ok"}});
    ASSERT_TRUE(ClickAsPerson(part<QWidget>(w, "lblSelLang")));
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(person.Done());
    ASSERT_EQ(person.said.size(), 1);
    EXPECT_TRUE(person.said[0].startsWith("The language update was cancelled.")) << person.said[0].toStdString();
}

} // namespace

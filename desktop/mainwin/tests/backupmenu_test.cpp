// Tests of the main window's File menu: Backup and Restore open the backup form in its two
// modes, through the same path a click takes.
#include "Commons.h"
#include "kx_test_support.h"
#include "mainwin_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uRestoreSelection.h"
#include "uShowMessage.h"
#include "uTransferError.h"
#include "uIniFile.h"
#include "unitlayout.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "uOldUserFiles.h"
#include "ufrmMapDownloader.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QSysInfo>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts the transfer-error forms that come up while it lives, closing each.
class TTransferErrorForms {
  public:
    TTransferErrorForms()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *f = qobject_cast<TfrmTransferError *>(QApplication::activeModalWidget())) {
                ++count;
                f->close();
            }
        });
        timer.start(5);
    }
    int count = 0;

  private:
    QTimer timer;
};

// The File menu's Backup and Restore open the one backup form in their mode, with the
// English texts and the catalogue beside the program.
TEST(BackupMenu, BackupAndRestoreOpenTheBackupForm)
{
    QTemporaryDir dir;
    const TPrivateUserFolders user(dir.filePath("user"));
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit());
    QDir().mkpath(dir.filePath("c/Windows")); // there before the window's media watcher looks
    TLanguageTransformManager::CreateManager("eng");
    TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
    TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
    QDir().mkpath(dir.filePath("Backup"));
    QFile ini(dir.filePath("Backup/backup.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n[Directory]\r\nMonday=1483697583\r\n");
    ini.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        TfrmMapDownloader window(TStartup{{"eng", "WYV"}, dir.path() + "/"});
        for (const char *item : {"mBackup", "mRestore"}) {
            struct {
                bool seen = false, newVisible = false, restoreVisible = false;
                int backups = 0;
                QString newCaption;
            } form;
            // looked at once it is up, however long the menu command takes to get there
            OnNextModal<TfrmBackup>([&form, &dir](TfrmBackup *b) {
                form.seen = true;
                form.newVisible = b->lblNew->parentWidget()->isVisible();
                form.restoreVisible = b->lblRestore->parentWidget()->isVisible();
                form.backups = b->lbxBackups->count();
                form.newCaption = b->lblNew->text();
                b->grab().save(ScreenshotPath("backupform.png", dir.path()));
                b->close();
            });
            QAction *action = window.findChild<QAction *>(item);
            ASSERT_NE(action, nullptr);
            action->trigger();
            EXPECT_TRUE(form.seen) << item;
            EXPECT_EQ(form.newVisible, QString(item) == "mBackup");
            EXPECT_EQ(form.restoreVisible, QString(item) == "mRestore");
            EXPECT_EQ(form.backups, 1);
            EXPECT_EQ(form.newCaption, "New Backup");
        }
        EXPECT_EQ(window.findChildren<TfrmBackup *>().size(), 1); // made once, reused
    }
    QDir::setCurrent(previous);
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
    qunsetenv("KX_DRIVES");
}

// In German the backup form's buttons are as wide as their captions.
TEST_F(MainWindow, GermanBackupButtonsShowTheirWholeCaptions)
{
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TfrmMapDownloader &w = open({"deu", "WYV"});
    for (const char *item : {"mBackup", "mRestore"}) {
        QStringList cut, seen;
        OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
            QApplication::processEvents();
            for (TClickLabel *l : form->findChildren<TClickLabel *>()) {
                if (!l->isVisible()) continue;
                seen << l->text();
                if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width()) cut << l->text();
            }
            form->grab().save(screenshotFile(QString("backupform-deu-%1.png").arg(item)));
            form->close();
        });
        w.findChild<QAction *>(item)->trigger();
        EXPECT_TRUE(seen.contains(QString(item) == "mBackup" ? "Neue Sicherung" : "Wiederherstellen"))
            << seen.join('|').toStdString();
        EXPECT_EQ(cut, QStringList()) << item;
    }
    QDir::setCurrent(previous);
}

// A unit holds its settings and route but no trip plan, POI types or avoided areas: a
// backup made through File > Backup offers every group it holds files of through File >
// Restore, and puts the chosen ones back.
class BackupThroughTheMenu : public UnitWindow {
  protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        SetBackupPollScale(1);
        messages.clear();
        previousMessage = SetShowMessageHandler([](const QString &text) { messages << text; });
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
        ASSERT_TRUE(unitCreate(units.toStdString(), {}));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        unit = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/";
        for (const auto &[name, text] : files) putOnUnit(name, text);
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        SetShowMessageHandler(previousMessage);
        UnitWindow::TearDown();
    }
    void putOnUnit(const QString &name, const QByteArray &text)
    {
        QFile f(unit + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // File > Backup, New Backup, OK: a backup under the proposed name.
    static void backUp(TfrmMapDownloader &w)
    {
        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
    }
    // A backup through the menu; the name it was made under, from its confirmation.
    QString backUpNamed(TfrmMapDownloader &w)
    {
        messages.clear();
        backUp(w);
        const QString name = messages.value(0).section('"', 1, 1);
        EXPECT_FALSE(name.isEmpty()) << messages.join('|').toStdString();
        return name;
    }
    // File > Restore, Restore, OK: every group the first backup holds.
    static void restoreAll(TfrmMapDownloader &w)
    {
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    }
    QByteArray onUnit(const QString &name)
    {
        QFile f(unit + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    const std::vector<std::pair<QString, QByteArray>> files = {{"FavVer4.dat", "favourites"},
                                                               {"Recent.dat", "recent"},
                                                               {"config.ini", "[Route]\r\nAvoidTolls=1\r\n"},
                                                               {"route.dat", "route"}};
    QString unit;
    TDeviceTimerMuffler muffler;
    TShowMessageHandler previousMessage = nullptr;
    static inline QStringList messages;
};

TEST_F(BackupThroughTheMenu, RestoreOffersEveryGroupTheBackupHolds)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());

    backUp(w);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Your Wyv is backed up as \"Backup from ")) << messages[0].toStdString();

    for (const auto &[name, text] : files) putOnUnit(name, "changed");
    QStringList offered;
    OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
        OnNextModal<TfrmRestoreSelection>([&](TfrmRestoreSelection *choice) {
            for (int i = 0; i < choice->cbxFileSelection->count(); ++i)
                offered << choice->cbxFileSelection->item(i)->text();
            choice->grab().save(ScreenshotPath("restore-offered.png", dir.path()));
            choice->cbxFileSelection->item(0)->setCheckState(Qt::Unchecked); // not the favourites
            ClickWithMouse(choice->lblOK);
            if (choice->isVisible()) choice->reject(); // OK was not there to click
        });
        ASSERT_EQ(form->lbxBackups->count(), 1);
        ClickWithMouse(form->lblRestore);
        form->close();
    });
    w.findChild<QAction *>("mRestore")->trigger();
    EXPECT_EQ(offered.join("|"), "Favourites|Trips and route|Settings");
    EXPECT_EQ(onUnit("config.ini"), "[Route]\r\nAvoidTolls=1\r\n");
    EXPECT_EQ(onUnit("route.dat"), "route");
    EXPECT_EQ(onUnit("FavVer4.dat"), "changed");
    EXPECT_EQ(onUnit("Recent.dat"), "changed");
}

// A restore says how it ended: whole, with files the unit refused, or with no unit to restore
// to; the files it could put back are on the unit.
TEST_F(BackupThroughTheMenu, RestoreSaysHowItEnded)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    ASSERT_EQ(messages.size(), 1);
    const QString name = messages[0].section('"', 1, 1);
    ASSERT_FALSE(name.isEmpty());

    const struct {
        const char *what;
        bool plugged;
        const char *refused; // a device file the unit refuses, or null
        QString message;
        QByteArray favourites; // FavVer4.dat on the unit afterwards
    } cases[] = {
        {"whole", true, nullptr, "\"" + name + "\" is restored to your Wyv.", "favourites"},
        // every file goes over before the first takes its place: one refused, none moves
        {"a file refused", true, "a:\\Recent.dat.rst",
         "\"" + name + "\" was not restored: Wyv 340 did not take Recent.dat. The files on the unit are as they were.",
         "changed"},
        {"no unit", false, nullptr, "No Wyv is connected: nothing was restored.", "changed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putOnUnit("FavVer4.dat", "changed");
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, c.plugged));
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", c.refused ? c.refused : "a:\\Recent.dat.rst",
                                 c.refused ? "7" : "0"));
        messages.clear();
        const TTransferErrorForms errorForms; // one message says it all: no error form per file besides it
        restoreAll(w);
        EXPECT_EQ(messages.join('|').toStdString(), c.message.toStdString());
        EXPECT_EQ(errorForms.count, 0);
        EXPECT_EQ(onUnit("FavVer4.dat"), c.favourites);
    }
}

} // namespace

namespace {

// Backing up and restoring through the File menu show their progress while they work: the
// dialog with its title, what it does and a bar that moves.
TEST_F(BackupThroughTheMenu, BackupAndRestoreShowTheirProgress)
{
    putOnUnit("FavVer4.dat", QByteArray(300000, 'f'));
    putOnUnit("Recent.dat", QByteArray(200000, 'r'));
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "BytesPerPoll", "16384"));
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    {
        TProgressWatcher seen;
        backUp(w);
        EXPECT_EQ(seen.caption, "KORVEX Desktop - Backup/Restore");
        EXPECT_TRUE(seen.major.startsWith("Please wait while your Wyv is backed up as")) << seen.major.toStdString();
        EXPECT_TRUE(seen.minor.startsWith("Backing up")) << seen.minor.toStdString();
        EXPECT_GT(seen.dialogProgress, 0);
    }
    {
        TProgressWatcher seen;
        restoreAll(w);
        EXPECT_EQ(seen.caption, "KORVEX Desktop - Backup/Restore");
        EXPECT_TRUE(seen.major.startsWith("Please wait while")) << seen.major.toStdString();
        EXPECT_TRUE(seen.major.endsWith("is Restored")) << seen.major.toStdString();
        EXPECT_GT(seen.dialogProgress, 0);
    }
    EXPECT_EQ(onUnit("FavVer4.dat"), QByteArray(300000, 'f'));
}

} // namespace

namespace {

// The delete question names the backup, and the window's Close button closes it.
TEST_F(BackupThroughTheMenu, DeleteNamesTheBackupAndCloseCloses)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    const auto previousConfirm = TfrmBackup::ConfirmDelete;
    QString asked;
    TfrmBackup::ConfirmDelete = [&asked](const QString &text) {
        asked = text;
        return false;
    };
    QString name;
    bool closedByItsButton = false;
    OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
        QApplication::processEvents();
        name = form->lbxBackups->item(0)->text();
        ClickWithMouse(form->lblDelete);
        form->grab().save(screenshotFile("backupform-close.png"));
        ClickWithMouse(form->lblClose);
        closedByItsButton = !form->isVisible();
        form->close();
    });
    w.findChild<QAction *>("mRestore")->trigger();
    TfrmBackup::ConfirmDelete = previousConfirm;
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(asked, "Delete the backup \"" + name + "\"?");
    EXPECT_TRUE(closedByItsButton);
}

// Once the only backup is deleted, Restore and Delete look switched off, not as they did while
// they had a backup to act on.
TEST_F(BackupThroughTheMenu, ButtonsWithNothingToActOnLookSwitchedOff)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    const auto previousConfirm = TfrmBackup::ConfirmDelete;
    TfrmBackup::ConfirmDelete = [](const QString &) { return true; };
    QImage before, after;
    int left = -1;
    OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
        QApplication::processEvents();
        before = form->lblRestore->grab().toImage();
        ClickWithMouse(form->lblDelete);
        QApplication::processEvents();
        left = form->lbxBackups->count();
        after = form->lblRestore->grab().toImage();
        form->close();
    });
    w.findChild<QAction *>("mRestore")->trigger();
    TfrmBackup::ConfirmDelete = previousConfirm;
    ASSERT_EQ(left, 0);
    EXPECT_NE(before, after);
}

// A backup the user cancels is not made and not listed; one with a file the unit refuses to give
// is made and listed without it: the message says which.
TEST_F(BackupThroughTheMenu, ACancelledOrIncompleteBackupSaysWhatItHolds)
{
    const struct {
        const char *key, *devicePath, *value;
        bool cancel;
        const char *says;
        int listed;
    } cases[] = {
        {"Stall", "a:\\recent.dat", "1", true, "was cancelled: no backup was made.", 0},
        {"Inject", "a:\\favver4.dat", "40", false,
         ", without what Wyv 340 would not give: FavVer4.dat. Restoring it offers only the groups it holds whole. "
         "Left out with them, as their groups restore only whole: Recent.dat. These stay on the unit as they are.",
         1},
    };
    SetTransferErrorHook([](TfrmTransferError &) {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        messages.clear();
        QDir(dir.filePath("units")).removeRecursively();
        ASSERT_TRUE(unitCreate(units.toStdString(), {}));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        for (const auto &[name, text] : files) putOnUnit(name, text);
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, c.key, c.devicePath, c.value));
        TfrmMapDownloader &w = open({"eng", "WYV"});
        w.show();
        w.timConnectedTimer(nullptr);
        ASSERT_TRUE(w.deviceConnected());
        QTimer canceller;
        if (c.cancel) {
            QObject::connect(&canceller, &QTimer::timeout, [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<TfrmProgressDialog *>(top); d && d->isVisible())
                        ClickWithMouse(d->lblCancel);
            });
            canceller.start(50);
        }
        backUp(w);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(c.says)) << messages[0].toStdString();
        EXPECT_EQ(TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory").size(), c.listed);
        QFile::remove(dir.filePath("Backup/backup.ini"));
    }
    SetTransferErrorHook(nullptr);
}

// With the user's folder set, as the program sets it at start, the backups and their list go
// there; the shipped catalogue beside the program is only read.
TEST_F(BackupThroughTheMenu, BackupsLiveInTheUsersFolder)
{
    const QByteArray shipped = readFile("BackupGroups.ini");
    TfrmMapDownloader &w = shown("WYV", dir.filePath("user") + "/");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(readFile("BackupGroups.ini"), shipped) << "the shipped groups stay as they came";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Backup"))) << "nothing of the user's beside the program";
    const QString list = dir.filePath("user/Backup/backup.ini");
    const QStringList backups = TIniFile(list).ReadSection("Directory");
    ASSERT_EQ(backups.size(), 1);
    const QString folder = TIniFile(list).ReadString("Directory", backups[0], {});
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("user/Backup/" + folder + "/FavVer4.dat"))) << folder.toStdString();
    putOnUnit("FavVer4.dat", "changed");
    restoreAll(w);
    EXPECT_EQ(onUnit("FavVer4.dat"), "favourites");
}

} // namespace

namespace {

// A click on a line of the backup form's list, as the mouse gives it.
void chooseBackup(TfrmBackup *form, int row)
{
    QListWidget *list = form->lbxBackups;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// File > Restore of the backup on a row: the windows that came up besides the backup form, each
// closed unanswered (a choice of groups, an error report).
QStringList restoreOfRowShows(TfrmMapDownloader &w, int row)
{
    QStringList shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !qobject_cast<TfrmBackup *>(modal)) {
            shown << modal->metaObject()->className();
            modal->close();
        }
    });
    watcher.start(5);
    OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
        chooseBackup(form, row);
        ClickWithMouse(form->lblRestore);
        form->close();
    });
    w.MenuItem("mRestore")->trigger();
    return shown;
}

// An earlier version kept Settings.ini and Presenters.ini beside the program and the backups below
// the folder it was started in. Carried over at the first start, as the program does before its
// window, the Mercator view and day/night are on again and File > Restore puts the old backup back
// on the unit; a listed backup whose folder is gone says so instead of offering nothing.
TEST_F(BackupThroughTheMenu, AnEarlierVersionsBackupsAndSettingsComeAlong)
{
    writeFile("Settings.ini", "[Projection]\r\nMercator=1\r\nDayNight=1\r\n");
    writeFile("Presenters.ini", "[presenter21]\r\nBrushColor=255\r\nBrushStyle=0\r\nPenColor=0\r\nPenWidth=1\r\n"
                                "[Globe]\r\nScale=0.000002\r\nCLat=45\r\nCLon=7\r\n");
    writeFile("started-in/Backup/backup.ini", "[BackupFiles]\r\n1=2,FavVer4.dat,Recent.dat,Favourites,clBlue,Yours\r\n"
                                              "[Directory]\r\nOld backup=1483697583\r\nFolder gone=1483697584\r\n");
    writeFile("started-in/Backup/1483697583/FavVer4.dat", "old favourites");
    writeFile("started-in/Backup/1483697583/Recent.dat", "old recent");
    QDir::setCurrent(dir.filePath("started-in"));
    const QString user = dir.filePath("data") + "/";
    PrepareUserFolder(dir.path() + "/", QDir::currentPath(), user);
    TfrmMapDownloader &w = shown("WYV", user);
    ASSERT_TRUE(w.deviceConnected());
    EXPECT_TRUE(w.MenuItem("mMercatorPrj")->isChecked());
    EXPECT_TRUE(w.MenuItem("mShowDayNight")->isChecked());

    restoreAll(w); // the first listed
    EXPECT_EQ(messages.join('|'), "\"Old backup\" is restored to your Wyv.");
    EXPECT_EQ(onUnit("FavVer4.dat"), "old favourites");
    EXPECT_EQ(onUnit("Recent.dat"), "old recent");

    messages.clear();
    EXPECT_EQ(restoreOfRowShows(w, 1), QStringList());
    EXPECT_EQ(messages.join('|'), "The files of the backup \"Folder gone\" are missing: there is no folder " +
                                      QDir::toNativeSeparators(QDir::cleanPath(user + "Backup/1483697584")) + ".");
}

// Started from another folder, the window finds what ships beside the program: the unit's map
// lists and the size of its voices (by the product's folder names), the beta server's marker,
// and the backup catalogue whose groups File > Backup copies into the user's folder.
TEST_F(BackupThroughTheMenu, StartedFromAnotherFolderTheProgramsFilesAreFound)
{
    writeFile("Korvex.beta", "");
    putOnUnit("korvex/sound/UKFEM.DAT", QByteArray(3 << 20, 'v'));
    putOnUnit("../b/korvex/curmaps.ini", "[FR02]\r\nDescription=Nice\r\nFiles=FR02\r\nZone=mapFR02\r\nSize=30\r\n");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    QDir::setCurrent(dir.filePath("elsewhere"));
    const QString user = dir.filePath("data") + "/";
    TfrmMapDownloader &w = shown("WYV", user);
    ASSERT_TRUE(w.deviceConnected());
    auto *card = part<QListWidget>(w, "lbInternalSD");
    ASSERT_EQ(card->count(), 1);
    EXPECT_EQ(card->item(0)->text(), "(30MB) FR02-Nice");
    EXPECT_EQ(part<QListWidget>(w, "lbMainMemory")->item(0)->text(), "(3MB) Speech Size");
    EXPECT_TRUE(part(w, "BetaServer")->isVisible());
    backUp(w);
    const TIniFile catalogue(user + "Backup/backup.ini");
    const QStringList backups = catalogue.ReadSection("Directory");
    ASSERT_EQ(backups.size(), 1);
    const QString folder = user + "Backup/" + catalogue.ReadString("Directory", backups[0], {});
    for (const char *name : {"FavVer4.dat", "config.ini"}) EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name;
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}

// A backup put onto another unit than the one it was made from asks first: Cancel leaves the
// unit as it was, OK restores.
TEST_F(BackupThroughTheMenu, RestoreOntoAnotherUnitAsksFirst)
{
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "DeviceId", "1"));
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "Name", "Wyv 320"));
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    const QString name = messages.value(0).section('"', 1, 1);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "DeviceId", "2"));
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "Name", "Wyv 340"));
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        putOnUnit("FavVer4.dat", "another unit's");
        QString asked;
        OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
            OnNextModal<TfrmRestoreSelection>([&](TfrmRestoreSelection *choice) {
                OnNextModal<QMessageBox>([&](QMessageBox *box) {
                    asked = box->text();
                    box->button(answer ? QMessageBox::Ok : QMessageBox::Cancel)->click();
                });
                ClickWithMouse(choice->lblOK);
            });
            ClickWithMouse(form->lblRestore);
            form->close();
        });
        w.MenuItem("mRestore")->trigger();
        EXPECT_EQ(asked, "The backup \"" + name +
                             "\" was made from another Wyv (Wyv 320, 1). Restore it to the Wyv connected now "
                             "(Wyv 340, 2) all the same?");
        EXPECT_EQ(onUnit("FavVer4.dat"), answer ? "favourites" : "another unit's");
    }
}

} // namespace

namespace {

// File > Restore refuses, with a message that names why, a backup whose catalogue entry climbs
// out of the backups' folder and one whose files are not as it recorded them: no choice is
// offered and nothing goes to the unit.
TEST_F(BackupThroughTheMenu, RestoreRefusesABackupItCannotTrust)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QString name = backUpNamed(w);
    TIniFile catalogue(dir.filePath("Backup/backup.ini"));
    const QString folder = catalogue.ReadString("Directory", name, {});
    writeFile("Backup/" + folder + "/Recent.dat", "rec"); // cut short after it was made
    catalogue.WriteString("Directory", "Climbing", "..\\..\\..\\..\\..\\tmp");
    ASSERT_TRUE(catalogue.UpdateFile());
    putOnUnit("Recent.dat", "the unit's own");
    const struct {
        int row;
        QString says;
    } cases[] = {
        {0, "\"" + name +
                "\" cannot be restored: some of its files are no longer as they were backed up (Recent.dat). "
                "Nothing was put on your Wyv."},
        {1,
         "The backup \"Climbing\" cannot be restored: its entry in the catalogue, \"..\\..\\..\\..\\..\\tmp\", names "
         "no folder inside " +
             QDir::cleanPath(dir.filePath("Backup")) + "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        messages.clear();
        EXPECT_EQ(restoreOfRowShows(w, c.row), QStringList());
        EXPECT_EQ(messages, QStringList{c.says});
        EXPECT_EQ(onUnit("Recent.dat"), "the unit's own");
    }
}

} // namespace

namespace {

// The progress dialog of the run under way.
TfrmProgressDialog *runningDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmProgressDialog *>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Calls f once, when the next progress dialog's bar first reaches the position.
void atProgress(int position, std::function<void(TfrmProgressDialog *)> f)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, position, f] {
        TfrmProgressDialog *d = runningDialog();
        if (!d) return;
        timer->stop();
        timer->deleteLater();
        auto done = std::make_shared<bool>(false);
        QObject::connect(d->pbProgress, &QProgressBar::valueChanged, d, [d, position, f, done](int v) {
            if (v < position || *done) return;
            *done = true;
            f(d);
        });
    });
    timer->start(0);
}

// A click of the mouse that waits in the queue, as the user's does while the program works.
void queueClick(QWidget *w)
{
    const QPoint p = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QApplication::postEvent(w, new QMouseEvent(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                                                   type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                                    : Qt::NoButton,
                                                   Qt::NoModifier));
}

// Cancel, clicked as the restore's last file goes over, stops it before any file takes the place of
// the unit's own, and the message says so.
TEST_F(BackupThroughTheMenu, CancelDuringARestoreLeavesTheUnitsFiles)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QString name = backUpNamed(w);
    for (const auto &[file, text] : files) putOnUnit(file, "changed");
    bool visible = false;
    atProgress(100, [&visible](TfrmProgressDialog *d) {
        visible = d->lblCancel->isVisible();
        queueClick(d->lblCancel);
    });
    messages.clear();
    restoreAll(w);
    EXPECT_TRUE(visible) << "Cancel is shown, and it works";
    EXPECT_EQ(messages.join('|'), "Cancelled: \"" + name + "\" was not restored. The files on the unit are as they were.");
    for (const auto &[file, text] : files) EXPECT_EQ(onUnit(file), "changed") << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unit + "Recent.dat.rst"));
}

// The PC's disk that fills while a backup copies is named as the reason, with no error forms that
// blame the unit, and the backup is neither made nor listed.
TEST_F(BackupThroughTheMenu, APCDiskThatFillsDuringABackupIsNamed)
{
    putOnUnit("FavVer4.dat", QByteArray(40000, 'f')); // copied over several polls, before Recent.dat
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "BytesPerPoll", "8192"));
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    int asked = 0;
    SetBackupRoomProbe([&asked](const QString &) { return ++asked == 1 ? qint64(1) << 40 : qint64(1000); });
    // the file after the first goes to a disk that takes no byte
    atProgress(1, [this](TfrmProgressDialog *) {
        const QStringList work = QDir(dir.filePath("Backup")).entryList({"*.tmp"}, QDir::Dirs);
        ASSERT_EQ(work.size(), 1);
        QFile::link("/dev/full", dir.filePath("Backup/" + work[0] + "/Recent.dat"));
    });
    const TTransferErrorForms errorForms;
    backUp(w);
    SetBackupRoomProbe(nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith("was not made: there is no room for it in " +
                                     QDir::toNativeSeparators(QDir::cleanPath(dir.filePath("Backup"))) + "."))
        << messages[0].toStdString();
    EXPECT_EQ(errorForms.count, 0);
    EXPECT_TRUE(TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory").isEmpty());
    EXPECT_EQ(QDir(dir.filePath("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A unit that fills while a restore sends its files (it writes files of its own) is said to have no
// room, and none of its files is replaced: all were to go over before the first took its place.
TEST_F(BackupThroughTheMenu, AUnitThatFillsDuringARestoreKeepsItsFiles)
{
    putOnUnit("FavVer4.dat", QByteArray(40000, 'f'));
    putOnUnit("Recent.dat", QByteArray(40000, 'r'));
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "BytesPerPoll", "8192"));
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QString name = backUpNamed(w);
    for (const auto &[file, text] : files) putOnUnit(file, "old " + text);
    qint64 used = 0;
    for (QDirIterator it(unit, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) used += QFileInfo(it.next()).size();
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(used + 200000)));
    atProgress(55, [this](TfrmProgressDialog *) { putOnUnit("korvex/own.dat", QByteArray(170000, 'u')); }); // the unit's own file
    messages.clear();
    restoreAll(w);
    EXPECT_EQ(messages.join('|'), "\"" + name + "\" was not restored: Wyv 340 has no room for its files. The files on "
                                                "the unit are as they were.");
    for (const auto &[file, text] : files) EXPECT_EQ(onUnit(file), "old " + text) << file.toStdString();
    EXPECT_TRUE(QDir(unit).entryList({"*.rst"}, QDir::Files).isEmpty());
}

// A backup without a file the unit would not give offers only the groups it holds whole.
TEST_F(BackupThroughTheMenu, ARestoreOffersOnlyTheGroupsABackupHoldsWhole)
{
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\recent.dat", "40"));
    SetTransferErrorHook([](TfrmTransferError &) {});
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    SetTransferErrorHook(nullptr);
    ASSERT_TRUE(messages.value(0).contains("without what Wyv 340 would not give: Recent.dat.")) << messages.value(0).toStdString();
    QStringList offered;
    OnNextModal<TfrmBackup>([&](TfrmBackup *form) {
        OnNextModal<TfrmRestoreSelection>([&](TfrmRestoreSelection *choice) {
            for (int i = 0; i < choice->cbxFileSelection->count(); ++i) offered << choice->cbxFileSelection->item(i)->text();
            choice->reject();
        });
        ClickWithMouse(form->lblRestore);
        form->close();
    });
    w.findChild<QAction *>("mRestore")->trigger();
    EXPECT_EQ(offered.join("|"), "Trips and route|Settings");
}

// A restore file another program on the PC (another login) is sending, as its mark on the unit
// says, stays on the unit when this program finds the unit; once that program is gone, it goes as
// a cut restore's leftover.
TEST_F(BackupThroughTheMenu, ARestoreFileAnotherProgramSendsIsLeftAlone)
{
    putOnUnit("Recent.dat.rst", "being sent");
    QProcess other; // the other program, running until the test ends it
    other.start("sleep", {"120"});
    ASSERT_TRUE(other.waitForStarted());
    putOnUnit("RestoreSending.ini", "[Restore]\r\nOwner=" + QSysInfo::machineHostName().toUtf8() + "|" +
                                        QByteArray::number(other.processId()) + "|sleep\r\nStarted=" +
                                        QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
                                        "\r\nFiles=1\r\n[Files]\r\n1=Recent.dat,10\r\n[End]\r\nWhole=1\r\n");
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    EXPECT_EQ(onUnit("Recent.dat.rst"), "being sent");
    other.kill();
    ASSERT_TRUE(other.waitForFinished());
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, false));
    const QDeadlineTimer deadline(60000);
    while (w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    while (!w.deviceConnected() && !deadline.hasExpired()) w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    EXPECT_FALSE(QFileInfo::exists(unit + "Recent.dat.rst"));
}

} // namespace

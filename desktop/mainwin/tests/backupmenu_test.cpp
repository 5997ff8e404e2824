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
#include "uUserFolder.h"
#include "uIniFile.h"
#include "unitlayout.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmMapDownloader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The File menu's Backup and Restore open the one backup form in their mode, with the
// English texts and the catalogue below the current folder.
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
        QDir().mkpath(dir.filePath("Backup"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/Backup/backup.ini"), dir.filePath("Backup/backup.ini")));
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
    static void backUp(TfrmMapDownloader &w) { ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew); }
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
        {"a file refused", true, "a:\\Recent.dat",
         "\"" + name + "\" is restored to your Wyv, but some of its files could not be copied.", "favourites"},
        {"no unit", false, nullptr, "No Wyv is connected: nothing was restored.", "changed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putOnUnit("FavVer4.dat", "changed");
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, c.plugged));
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\Recent.dat", c.refused ? "7" : "0"));
        messages.clear();
        QTimer transferErrors; // the refused file's own error form
        QObject::connect(&transferErrors, &QTimer::timeout, [] {
            if (auto *f = qobject_cast<TfrmTransferError *>(QApplication::activeModalWidget())) f->close();
        });
        transferErrors.start(5);
        restoreAll(w);
        EXPECT_EQ(messages.join('|').toStdString(), c.message.toStdString());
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

// A backup the user cancels, or one whose files the unit did not all give, is not confirmed
// as made: the message says what became of it.
TEST_F(BackupThroughTheMenu, ACancelledOrIncompleteBackupIsNotConfirmedAsMade)
{
    const struct {
        const char *key, *devicePath, *value;
        bool cancel;
        const char *says;
    } cases[] = {
        {"Stall", "a:\\recent.dat", "1", true, "was cancelled"},
        {"Inject", "a:\\favver4.dat", "40", false, "some of its files could not be copied"},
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
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
    }
    SetTransferErrorHook(nullptr);
}

// With the user's folder set, as the program sets it at start, the backups and their list go
// there; the shipped catalogue beside the program is only read.
TEST_F(BackupThroughTheMenu, BackupsLiveInTheUsersFolder)
{
    SetUserFolder(dir.filePath("user"));
    struct TReset {
        ~TReset() { SetUserFolder({}); }
    } reset;
    const QByteArray shipped = readFile("Backup/backup.ini");
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(readFile("Backup/backup.ini"), shipped) << "the shipped catalogue stays as it came";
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

// Tests of the main window's File menu: Backup and Restore open the backup form in its two
// modes, through the same path a click takes.
#include "Commons.h"
#include "kx_test_support.h"
#include "uBackup.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmMapDownloader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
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
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit());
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
            QTimer::singleShot(50, [&form, &dir] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *b = qobject_cast<TfrmBackup *>(w); b && b->isVisible()) {
                        form.seen = true;
                        form.newVisible = b->lblNew->parentWidget()->isVisible();
                        form.restoreVisible = b->lblRestore->parentWidget()->isVisible();
                        form.backups = b->lbxBackups->count();
                        form.newCaption = b->lblNew->text();
                        b->grab().save(ScreenshotPath("backupform.png", dir.path()));
                        b->close();
                    }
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

} // namespace

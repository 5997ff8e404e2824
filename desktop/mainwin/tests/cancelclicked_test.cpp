// Cancel on the progress of File > Backup and File > Restore, given as a person gives it: a click,
// a long press or Escape through the window system, while the backup forms wait modally under
// the progress. Every window on the way is answered the same way.
#include "kx_window_input.h"
#include "mainwin_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uIniFile.h"
#include "uRestoreSelection.h"
#include "unitlayout.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

enum class TCancelGesture { Click, LongPress, Escape };

// Cancels the next backup or restore once its bar reaches a position: the person's gesture on
// the progress dialog, and what the unit had been asked to move by then.
class TCancelAt : public QObject {
public:
    TCancelAt(TCancelGesture gesture, int position, std::string units)
        : gesture(gesture), position(position), units(std::move(units))
    {
        qApp->installEventFilter(this);
    }
    ~TCancelAt() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *d = qobject_cast<TfrmProgressDialog *>(o); d && e->type() == QEvent::Show && !dialog) {
            dialog = d;
            connect(d->pbProgress, &QProgressBar::valueChanged, this, [this](int value) { step(value); });
        }
        return false;
    }
    QString minorAtGesture; // what the dialog said it was moving
    size_t transfersBegun = 0;
    bool done = false;

private:
    void step(int value)
    {
        if (done || !dialog) return;
        if (pressed) { // let go at the bar's next step
            done = ReleaseAsPerson(dialog->lblCancel);
            return;
        }
        if (value < position) return;
        minorAtGesture = dialog->lblMinorTitle->text();
        for (const std::string &call : unitCalls(units, 0))
            transfersBegun += call == "PelladorLoadFile" || call == "PelladorSaveFile";
        switch (gesture) {
        case TCancelGesture::Click: done = ClickAsPerson(dialog->lblCancel); break;
        case TCancelGesture::LongPress: pressed = PressAsPerson(dialog->lblCancel); break;
        case TCancelGesture::Escape: done = KeyAsPerson(dialog, Qt::Key_Escape); break;
        }
    }
    TCancelGesture gesture;
    int position;
    std::string units;
    QPointer<TfrmProgressDialog> dialog;
    bool pressed = false;
};

const struct TCancelCase {
    const char *what;
    TCancelGesture gesture;
    int position; // of the bar: 1 as the first file goes over
} kCancelCases[] = {
    {"click on the first file", TCancelGesture::Click, 1},
    {"long press on the first file", TCancelGesture::LongPress, 1},
    {"Escape on the first file", TCancelGesture::Escape, 1},
    {"click half way", TCancelGesture::Click, 50},
    {"long press half way", TCancelGesture::LongPress, 50},
    {"Escape half way", TCancelGesture::Escape, 50},
};

// The seven files of the shipped groups on a unit that moves half a KB a poll: each file takes
// several polls, so the bar moves while a file goes over.
class CancelClicked : public UnitWindow {
protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        SetBackupPollScale(1);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
        TUnitSettings settings;
        settings.bytesPerPoll = 512;
        ASSERT_TRUE(unitCreate(units.toStdString(), settings));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        unit = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/";
        for (const char *name : kFiles) putOnUnit(name, fileText(name[0]));
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        UnitWindow::TearDown();
    }
    // Four KB, read as a comment where the unit reads the file as settings.
    static QByteArray fileText(char letter) { return "; " + QByteArray(4000, letter) + "\r\n"; }
    void putOnUnit(const QString &name, const QByteArray &bytes)
    {
        QFile f(unit + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Every file of the unit's memory with its digest, the firmware's own folders aside.
    QMap<QString, QByteArray> unitFiles() const
    {
        QMap<QString, QByteArray> files;
        for (QDirIterator it(unit, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString name = QDir(unit).relativeFilePath(path);
            if (name.startsWith("korvex/")) continue;
            QFile f(path);
            // a digest: a difference names the file without pages of its bytes
            files[name] = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()
                                                      : QByteArray("<unreadable>");
        }
        return files;
    }
    // File > Backup, New Backup, OK, the message answered, the form closed: all by clicks.
    QStringList backUp(TfrmMapDownloader &w)
    {
        TPerson person({{"TfrmBackup", "lblNew"}, {"TfrmBackupAs", "lblOK"}, {"QMessageBox", "Ok"},
                        {"TfrmBackup", "lblClose"}});
        w.MenuItem("mBackup")->trigger();
        EXPECT_TRUE(person.Done());
        EXPECT_EQ(person.stuck, QStringList());
        return person.said;
    }
    // File > Restore, Restore, OK on every group, the message answered, the form closed.
    QStringList restore(TfrmMapDownloader &w)
    {
        TPerson person({{"TfrmBackup", "lblRestore"}, {"TfrmRestoreSelection", "lblOK"}, {"QMessageBox", "Ok"},
                        {"TfrmBackup", "lblClose"}});
        w.MenuItem("mRestore")->trigger();
        EXPECT_TRUE(person.Done());
        EXPECT_EQ(person.stuck, QStringList());
        return person.said;
    }
    size_t transfers() const
    {
        size_t n = 0;
        for (const std::string &call : unitCalls(units.toStdString(), 0))
            n += call == "PelladorLoadFile" || call == "PelladorSaveFile";
        return n;
    }
    static constexpr const char *kFiles[] = {"FavVer4.dat",  "Recent.dat", "tripPlan.dat", "route.dat",
                                             "config.ini",   "poitypes.dat", "geoban.dat"};
    QString unit;
    TDeviceTimerMuffler muffler;
};

// A backup cancelled by a click, a long press or Escape stops before the next file, is not made
// and not listed, and the message says so.
TEST_F(CancelClicked, ABackupCancelledIsNeitherMadeNorListed)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    for (const TCancelCase &c : kCancelCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        TCancelAt cancel(c.gesture, c.position, units.toStdString());
        const QStringList said = backUp(w);
        ASSERT_TRUE(cancel.done);
        if (c.position == 1) { EXPECT_EQ(cancel.minorAtGesture, "Backing up FavVer4.dat..."); }
        EXPECT_EQ(transfers(), cancel.transfersBegun) << "no file begun after Cancel";
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].endsWith("was cancelled: no backup was made.")) << said[0].toStdString();
        EXPECT_TRUE(TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory").isEmpty());
        EXPECT_EQ(QDir(dir.filePath("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
}

// A restore cancelled by a click, a long press or Escape stops before the next file, leaves every
// file of the unit as it was, and says so; never that the backup is restored.
TEST_F(CancelClicked, ARestoreCancelledLeavesTheUnitsFiles)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QStringList made = backUp(w);
    ASSERT_EQ(made.size(), 1);
    const QString name = made[0].section('"', 1, 1);
    ASSERT_FALSE(name.isEmpty()) << made[0].toStdString();
    for (const char *file : kFiles) putOnUnit(file, fileText('x'));
    const QMap<QString, QByteArray> before = unitFiles();
    for (const TCancelCase &c : kCancelCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        TCancelAt cancel(c.gesture, c.position, units.toStdString());
        const QStringList said = restore(w);
        ASSERT_TRUE(cancel.done);
        if (c.position == 1) { EXPECT_EQ(cancel.minorAtGesture, "FavVer4.dat..."); }
        EXPECT_EQ(transfers(), cancel.transfersBegun) << "no file begun after Cancel";
        EXPECT_EQ(said, QStringList({"Cancelled: \"" + name + "\" was not restored. The files on the unit are as they were."}));
        EXPECT_EQ(unitFiles(), before);
    }
}

// Clicks a button of a window under the progress, through the window system, once the bar of
// the next backup or restore has moved.
class TClickDuringProgress : public QObject {
public:
    TClickDuringProgress(const char *windowClass, const char *button) : windowClass(windowClass), button(button)
    {
        qApp->installEventFilter(this);
    }
    ~TClickDuringProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *d = qobject_cast<TfrmProgressDialog *>(o); d && e->type() == QEvent::Show && !clicked)
            connect(d->pbProgress, &QProgressBar::valueChanged, this, [this](int value) {
                if (value < 1 || clicked) return;
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->inherits(windowClass))
                        if (auto *b = top->findChild<QWidget *>(button)) clicked = ClickAsPerson(b);
            });
        return false;
    }
    bool clicked = false; // the button was on the screen and clicked

private:
    const char *windowClass, *button;
};

using BackupFormDuringProgress = CancelClicked;

// The windows under a running backup or restore take no clicks: a restore's backup is not
// deleted under it, nor a second run started, nor the form closed while it goes on.
TEST_F(BackupFormDuringProgress, ItsButtonsDoNothing)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    const QStringList made = backUp(w);
    ASSERT_EQ(made.size(), 1);
    const QString name = made[0].section('"', 1, 1);
    const struct {
        const char *what, *windowClass, *button;
        bool restoring; // else backing up
    } cases[] = {
        {"Delete during a restore", "TfrmBackup", "lblDelete", true},
        {"Restore during a restore", "TfrmBackup", "lblRestore", true},
        {"Close during a restore", "TfrmBackup", "lblClose", true},
        {"OK of the name form during a backup", "TfrmBackupAs", "lblOK", false},
        {"Cancel of the name form during a backup", "TfrmBackupAs", "lblCancel", false},
    };
    int listed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TClickDuringProgress click(c.windowClass, c.button);
        const QStringList said = c.restoring ? restore(w) : backUp(w);
        EXPECT_TRUE(click.clicked);
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains(c.restoring ? "is restored" : "is backed up as")) << said[0].toStdString();
        listed += c.restoring ? 0 : 1;
        const TIniFile catalog(dir.filePath("Backup/backup.ini"));
        EXPECT_EQ(catalog.ReadSection("Directory").size(), listed);
        EXPECT_TRUE(catalog.ReadSection("Directory").contains(name));
        const auto *form = w.findChild<TfrmBackup *>();
        EXPECT_TRUE(form && !form->isVisible()) << "the backup form closed";
    }
}

} // namespace

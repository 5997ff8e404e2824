// Tests of backup and restore: catalogue groups and times, files into the DOS-time folder, failed,
// stalled and cancelled transfers, restore by group, deletion, refused paths and product folders.
#include "kx_test_support.h"
#include "kx_unit_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupCatalog.h"
#include "uBackupOnUnit.h"
#include "uBackupRecord.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uRestoreMark.h"
#include "uRestoreSelection.h"
#include "uShowMessage.h"
#include "uTransferError.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <optional>

namespace {

TEST(BackupCatalogue, GroupLinesParseOrAreLeftOut)
{
    struct Case {
        const char *value;
        bool ok;
        QStringList files;
        const char *caption, *colour, *description;
    } cases[] = {
        {"2,a.txt,b.txt,Settings,clBlue,Your settings",
         true,
         {"a.txt", "b.txt"},
         "Settings",
         "clBlue",
         "Your settings"},
        {"1,sub\\x.dat,Trips,$00FF00,Trip plan, route and more",
         true,
         {"sub\\x.dat"},
         "Trips",
         "$00FF00",
         "Trip plan, route and more"},
        {"0,Nothing,clRed", true, {}, "Nothing", "clRed", ""},
        {"", false, {}, "", "", ""},
        {"x,a,b,c", false, {}, "", "", ""},
        {"-1,Caption,clRed,d", false, {}, "", "", ""},
        {"3,a,b,Caption", false, {}, "", "", ""}, // N past the fields
        {"2147483647,a", false, {}, "", "", ""},
        // an earlier catalogue's names, blanks around the fields as people write them
        {"2, a.txt , 100%.txt ,Own, clBlue ,d", true, {"a.txt", "100%.txt"}, "Own", "clBlue", "d"},
        // names a line holds only written as the update's record writes them
        {"3,notes\\Entwurf%0020,notes\\Einkauf%002C Markt.txt,%0020vorn,Own,clBlue,d",
         true,
         {"notes\\Entwurf ", "notes\\Einkauf, Markt.txt", " vorn"},
         "Own",
         "clBlue",
         "d"},
    };
    for (const Case &c : cases) {
        TBackupGroup g;
        ASSERT_EQ(ParseBackupGroup(c.value, g), c.ok) << c.value;
        if (!c.ok) continue;
        EXPECT_EQ(g.Files, c.files) << c.value;
        EXPECT_EQ(g.Caption, c.caption);
        EXPECT_EQ(g.Colour, c.colour);
        EXPECT_EQ(g.Description, c.description);
    }
    TBackupGroup g;
    ASSERT_TRUE(ParseBackupGroup("1,a,C,clRed," + QString(1500, 'd'), g));
    EXPECT_EQ(g.Description.size(), 1000);
    // every name a unit holds comes back from the line it is written into
    for (const QString &name : {QString("notes\\Entwurf "), QString("notes\\Entwurf."), QString(" vorn.txt"),
                               QString("a, b.txt"), QString("100%.txt"), QString("x;y.txt"), QString("caf\u00E9.dat"),
                               QString("\u65E5\u672C\u8A9E.txt"), QString("Urlaub \U0001F3D6.txt"), QString("a=b.txt")}) {
        TBackupGroup one;
        const QString line = "1," + CatalogueNameText(name) + ",Own,clBlue,d";
        ASSERT_TRUE(ParseBackupGroup(line, one)) << line.toStdString();
        EXPECT_EQ(one.Files, QStringList{name}) << line.toStdString();
        for (const QChar c : CatalogueNameText(name)) EXPECT_LT(c.unicode(), 0x80) << line.toStdString();
    }
}

// A plain field with a blank at an end stands for its trimmed name, which earlier versions backed
// up, and for the name as written, which may be the unit's own; a coded or blank-free one for itself.
TEST(BackupCatalogue, APlainNameWithABlankAtAnEndHasBothSpellings)
{
    const struct {
        QString value;
        QList<QStringList> entries;
    } cases[] = {
        {"2,notes\\Entwurf ,b.txt,Own,clBlue,d", {{"notes\\Entwurf", "notes\\Entwurf "}, {"b.txt"}}},
        {"2, a.txt , 100%.txt ,Own, clBlue ,d", {{"a.txt", " a.txt "}, {"100%.txt", " 100%.txt "}}},
        {"1,\tx.dat,Own,clBlue,d", {{"x.dat", "\tx.dat"}}},
        {"1,notes\\Entwurf%0020,Own,clBlue,d", {{"notes\\Entwurf "}}},
        {"2,a.txt,  ,Own,clBlue,d", {{"a.txt"}, {""}}}, // a field of blanks names no file either way
    };
    for (const auto &c : cases) {
        TBackupGroup g;
        ASSERT_TRUE(ParseBackupGroup(c.value, g)) << c.value.toStdString();
        EXPECT_EQ(g.Entries, c.entries) << c.value.toStdString();
        QStringList all, first;
        for (const QStringList &e : c.entries) {
            all << e;
            first << e.first();
        }
        EXPECT_EQ(g.Spellings(), all) << c.value.toStdString();
        EXPECT_EQ(g.Files, first) << "as earlier versions read it: " << c.value.toStdString();
    }
}

TEST(BackupCatalogue, TheShippedCatalogueNamesTheUnitsUserFiles)
{
    const QList<TBackupGroup> groups = ReadBackupGroups(TIniFile(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"));
    QStringList files;
    for (const TBackupGroup &g : groups) {
        files << g.Files;
        EXPECT_NE(BackupColour(g.Colour), QColor(Qt::black)) << g.Caption.toStdString();
    }
    EXPECT_EQ(files, QStringList({"FavVer4.dat", "Recent.dat", "tripPlan.dat", "route.dat", "config.ini",
                                  "poitypes.dat", "geoban.dat"}));
    // copied over the folder an earlier version ran in, a file of that name replaced the user's catalogue
    EXPECT_FALSE(QFileInfo::exists(KX_DESKTOP_BIN_DIR "/Backup/backup.ini"));
}

TEST(BackupCatalogue, ColoursDosTimesAndPaths)
{
    EXPECT_EQ(BackupColour("clBlue"), QColor(0, 0, 255));
    EXPECT_EQ(BackupColour("CLMAROON"), QColor(128, 0, 0));
    EXPECT_EQ(BackupColour("$0000FF"), QColor(255, 0, 0)); // $BBGGRR
    EXPECT_EQ(BackupColour("65280"), QColor(0, 255, 0));
    EXPECT_EQ(BackupColour("clNoSuch"), QColor(Qt::black));
    EXPECT_EQ(BackupColour("$1000000"), QColor(Qt::black));

    const struct {
        QDateTime t;
        uint32_t dos;
    } times[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 2162688},
        {QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)), 1483697583},
        {QDateTime(QDate(2024, 3, 15), QTime(13, 45, 31)), 1483697583},
    };
    for (const auto &c : times) EXPECT_EQ(DateTimeToFileDate(c.t), c.dos) << c.t.toString().toStdString();

    const struct {
        const char *relative;
        const char *result; // null: refused
    } paths[] = {
        {"123", "/b/root/123"},   {"sub\\x.dat", "/b/root/sub/x.dat"},
        {"a/../b", "/b/root/b"},  {"..", nullptr},
        {"..\\other", nullptr},   {"a\\..\\..\\x", nullptr},
        {"/etc/passwd", nullptr}, {"\\abs", nullptr},
        {"C:\\x", nullptr},       {"", nullptr},
        {".", nullptr},
    };
    for (const auto &c : paths) {
        QString out;
        EXPECT_EQ(PathInside("/b/root/", c.relative, out), c.result != nullptr) << c.relative;
        if (c.result) { EXPECT_EQ(out, c.result); }
    }
    QString out;
    EXPECT_FALSE(PathInside("/b/root/", QString("a") + QChar(0) + "b", out)); // no file has that name
}

// The backup form of a program whose folder is the one the test works in, with the catalogue
// below it and the user's files there too.
struct TWorkFolderBackup : TfrmBackup {
    TWorkFolderBackup() { ProgramFolder = QDir::currentPath() + QLatin1Char('/'); }
};

// Calls f on the next modal dialog that opens (the event loop of exec() runs the timer).
void onNextModal(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(5);
}

// Presses Cancel on the progress dialog once it has polled a few times; the picture of
// the dialog just before goes to the screenshot folder, when one is named.
void cancelProgressSoon()
{
    auto *timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmProgressDialog *>(w); d && d->isVisible() && ++*ticks > 3) {
                if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR"))
                    d->grab().save(ScreenshotPath("progress-midbackup.png", QString()));
                d->lblCancel->Click();
                timer->stop();
                timer->deleteLater();
            }
    });
    timer->start(5);
}

QStringList messages;
QStringList transferErrors;

class BackupOfTheUnit : public TUnitFixture {
  protected:
    void SetUp() override
    {
        TUnitFixture::SetUp();
        TLanguageTransformManager::CreateManager("none");
        previousFolder = QDir::currentPath();
        work = dir.filePath("program");
        QDir().mkpath(work + "/Backup");
        QDir::setCurrent(work);
        now = QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30));
        TfrmProgressDialog::SetClock([this] { return now; });
        SetBackupPollScale(1);
        messages.clear();
        transferErrors.clear();
        previousMessage = SetShowMessageHandler([](const QString &t) { messages << t; });
        SetTransferErrorHook(
            [](TfrmTransferError &f) { transferErrors << f.lblError->text() + "|" + f.lblErrorCode->text(); });
        TfrmBackup::ConfirmDelete = [](const QString &) { return true; };
        writeCatalogue("[BackupFiles]\r\n"
                       "1=2,FavVer4.dat,Recent.dat,Favourites,clBlue,Your favourite and recent destinations\r\n"
                       "2=1,sub\\tripPlan.dat,Trips,clGreen,Your trip plan\r\n"
                       "3=1,absent.dat,Never there,clRed,Missing on the unit\r\n");
        addUnit({});
        putOnUnit("FavVer4.dat", QByteArray(3000, 'F'));
        putOnUnit("Recent.dat", QByteArray(1500000, 'R')); // more than one poll
        putOnUnit("sub/tripPlan.dat", "trip");
    }
    void TearDown() override
    {
        QDir::setCurrent(previousFolder);
        SetShowMessageHandler(previousMessage);
        SetTransferErrorHook(nullptr);
        SetBackupPollScale(0);
        SetBackupRoomProbe(nullptr);
        TfrmProgressDialog::SetClock(nullptr);
        TLanguageTransformManager::FreeManager();
        TUnitFixture::TearDown();
    }
    void writeCatalogue(const QByteArray &text)
    {
        QFile f(work + "/Backup/backup.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void putOnUnit(const QString &name, const QByteArray &bytes, const QString &prefix = QString())
    {
        const QString path = unitPath(0, "a/" + prefix + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    TIniFile catalogue() const { return TIniFile(work + "/Backup/backup.ini"); }
    // No backup listed and nothing of one below the root: no folder, no work folder.
    void expectNoBackupLeft()
    {
        EXPECT_TRUE(catalogue().ReadSection("Directory").isEmpty());
        EXPECT_EQ(QDir(work + "/Backup").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"backup.ini"});
    }
    // The unit's memory files other than what the unit lays out itself, with their bytes.
    QMap<QString, QByteArray> unitFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir memory(unitPath(0, "a"));
        for (QDirIterator it(memory.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString name = memory.relativeFilePath(path);
            if (name != "version.ini" && name != "config.ini" && !name.startsWith("korvex/"))
                files[name] = contents(path);
        }
        return files;
    }
    // Calls f once, at the first progress the dialog of the next run shows.
    void atFirstProgress(std::function<void()> f)
    {
        auto done = std::make_shared<bool>(false);
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, done, f] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TfrmProgressDialog *>(w); d && !d->property("watched").toBool()) {
                    d->setProperty("watched", true);
                    QObject::connect(d->pbProgress, &QProgressBar::valueChanged, [done, f](int v) {
                        if (v > 0 && !*done) {
                            *done = true;
                            f();
                        }
                    });
                    timer->stop();
                    timer->deleteLater();
                }
        });
        timer->start(0);
    }
    // A backup through the name form, as the user makes it.
    QString backUp(TfrmBackup &form)
    {
        form.NewBackupMode = true;
        form.FormShow();
        form.frmBackupAs->CatalogPath = form.BackupIniPath();
        form.frmBackupAs->FormShow();
        const QString folder = form.frmBackupAs->FolderName;
        const qsizetype before = messages.size();
        form.frmBackupAs->btnOKClick();
        // the confirmation, kept apart from the messages of the run
        EXPECT_EQ(messages.size(), before + 1);
        confirmation = messages.size() > before ? messages.takeLast() : QString();
        return folder;
    }
    // A restore of the selected backup, choosing the groups by their check states.
    void restore(TfrmBackup &form, QList<bool> checks = {})
    {
        onNextModal([checks](QWidget *w) {
            auto *sel = qobject_cast<TfrmRestoreSelection *>(w);
            ASSERT_NE(sel, nullptr);
            for (int i = 0; i < checks.size() && i < sel->cbxFileSelection->count(); ++i)
                sel->cbxFileSelection->item(i)->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
            sel->lblOK->Click();
        });
        form.btnRestoreClick();
    }

    QString previousFolder, work, confirmation;
    QDateTime now;
    TShowMessageHandler previousMessage = nullptr;
};

TEST_F(BackupOfTheUnit, FilesLandInTheDosTimeFolderAndTheCatalogueListsThem)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    EXPECT_EQ(folder, "1483697583");
    const QString base = work + "/Backup/" + folder + "/";
    EXPECT_EQ(contents(base + "FavVer4.dat"), contents(unitPath(0, "a/FavVer4.dat")));
    EXPECT_EQ(contents(base + "Recent.dat"), contents(unitPath(0, "a/Recent.dat")));
    EXPECT_EQ(contents(base + "sub/tripPlan.dat"), "trip");
    EXPECT_FALSE(QFileInfo::exists(base + "absent.dat"));
    const QString name = form.frmBackupAs->editBackupAs->text();
    EXPECT_TRUE(name.startsWith("Backup from "));
    EXPECT_EQ(catalogue().ReadString("Directory", name, ""), folder);
    ASSERT_EQ(form.lbxBackups->count(), 1);
    EXPECT_EQ(form.lbxBackups->item(0)->text(), name);
    EXPECT_TRUE(transferErrors.isEmpty());

    // a second backup in the same two seconds: its own folder and name
    const QString second = backUp(form);
    EXPECT_EQ(second, "1483697584");
    EXPECT_EQ(form.frmBackupAs->editBackupAs->text(), name + " (2)");
    EXPECT_EQ(catalogue().ReadSection("Directory").size(), 2);
    EXPECT_EQ(contents(work + "/Backup/" + second + "/Recent.dat"), contents(unitPath(0, "a/Recent.dat")));
}

// A file the unit refuses while it answers shows its error and is named in the confirmation and in
// the backup's record; the backup of the others is kept and listed, and its restore offers only the
// groups it holds whole.
TEST_F(BackupOfTheUnit, AFileTheUnitRefusesIsNamedAndTheBackupIsKept)
{
    ASSERT_TRUE(unitSetValue(root, 0, "Inject", "a:\\favver4.dat", "40")); // the session maps it to 5
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text(), base = work + "/Backup/" + folder;
    EXPECT_EQ(transferErrors, QStringList({"Unable to copy FavVer4.dat from the device|Error Code: 5"}));
    EXPECT_EQ(confirmation, "Your Wyv is backed up as \"" + name +
                                "\", without what Wyv 340 would not give: FavVer4.dat. Restoring it offers only the "
                                "groups it holds whole. Left out with them, as their groups restore only whole: "
                                "Recent.dat. These stay on the unit as they are.");
    EXPECT_EQ(catalogue().ReadString("Directory", name, ""), folder);
    EXPECT_EQ(RefusedBackupFiles(base), QStringList{"FavVer4.dat"});
    // an earlier version reads no refusals: it finds no file of the group to restore alone
    EXPECT_FALSE(QFileInfo::exists(base + "/FavVer4.dat"));
    EXPECT_FALSE(QFileInfo::exists(base + "/Recent.dat"));
    EXPECT_EQ(contents(base + "/sub/tripPlan.dat"), "trip");
    EXPECT_TRUE(UnwholeBackupFiles(base, {"FavVer4.dat", "Recent.dat", "sub\\tripPlan.dat"}).isEmpty());

    putOnUnit("Recent.dat", "recent since");
    putOnUnit("sub/tripPlan.dat", "trip since");
    QStringList offered;
    onNextModal([&offered](QWidget *w) {
        auto *choice = qobject_cast<TfrmRestoreSelection *>(w);
        ASSERT_NE(choice, nullptr);
        for (int i = 0; i < choice->cbxFileSelection->count(); ++i) offered << choice->cbxFileSelection->item(i)->text();
        choice->lblOK->Click();
    });
    form.NewBackupMode = false;
    form.FormShow();
    form.btnRestoreClick();
    EXPECT_EQ(offered, QStringList{"Trips"}) << "the favourites without FavVer4.dat are no whole group";
    EXPECT_EQ(contents(unitPath(0, "a/sub/tripPlan.dat")), "trip");
    EXPECT_EQ(contents(unitPath(0, "a/Recent.dat")), "recent since");
}

// A file the unit keeps refusing while a slipped cable cut one of its tries shows the code the unit
// refused it with, not the one of the cut try.
TEST_F(BackupOfTheUnit, ARefusalShowsTheUnitsOwnCodeThoughACutEndedItsLastTry)
{
    ASSERT_TRUE(unitSetValue(root, 0, "Inject", "a:\\favver4.dat", "40")); // the session maps it to 5
    ASSERT_TRUE(unitCountCalls(root, 0));
    TWorkFolderBackup form;
    backUp(form);
    ASSERT_EQ(transferErrors, QStringList({"Unable to copy FavVer4.dat from the device|Error Code: 5"}));
    const std::vector<std::string> calls = unitCalls(root, 0);
    // FavVer4.dat comes first: its third try is the third pull the unit is asked for
    int pulls = 0;
    size_t lastTry = 0;
    for (size_t i = 0; i < calls.size() && pulls < 3; ++i)
        if (calls[i] == "PelladorSaveFile" && ++pulls == 3) lastTry = i;
    ASSERT_EQ(pulls, 3);
    ASSERT_EQ(calls.at(lastTry + 1), "PelladorSaveFileStatus");
    transferErrors.clear();
    now = now.addSecs(10);
    ASSERT_TRUE(unitCountCalls(root, 0, (long long)lastTry + 2, 1)); // its first status poll finds no unit
    backUp(form);
    EXPECT_EQ(unitCalls(root, 0).at(lastTry + 1), "PelladorSaveFileStatus");
    EXPECT_EQ(transferErrors, QStringList({"Unable to copy FavVer4.dat from the device|Error Code: 5"}));
}

TEST_F(BackupOfTheUnit, AStalledTransferCanBeCancelledAndNoBackupIsMade)
{
    ASSERT_TRUE(unitSetValue(root, 0, "Stall", "a:\\recent.dat", "1"));
    TWorkFolderBackup form;
    cancelProgressSoon();
    backUp(form);
    EXPECT_TRUE(journalLines().filter("PelladorCancelSaveFile").size() == 1);
    EXPECT_EQ(confirmation,
              "The backup \"" + form.frmBackupAs->editBackupAs->text() + "\" was cancelled: no backup was made.");
    expectNoBackupLeft();
}

// A backup whose unit goes mid-file is not made: nothing listed, nothing left, one message; made
// again, it is whole. A file the unit gives at another size than it listed is asked for again while
// the unit answers: the backup holds it as the unit has it then, or, never given whole, names it.
TEST_F(BackupOfTheUnit, ACutFileMakesNoBackupAChangedOneIsAskedForAgain)
{
    enum TAt { Pull, Grow, Shrink };
    enum TEnd { NotMade, Whole, WithoutRecent };
    const struct {
        const char *what;
        TAt at;               // what happens at the first step of the progress
        const char *injected; // the library's exit code for Recent.dat, or null
        TEnd end;
    } cases[] = {
        {"cable pulled", Pull, nullptr, NotMade},
        {"a file grown since it was listed", Grow, nullptr, Whole},
        {"a shrunk file the library calls done and leaves nothing of", Shrink, "36", WithoutRecent},
    };
    ASSERT_TRUE(unitSetValue(root, 0, "Unit", "BytesPerPoll", "65536")); // Recent.dat over many polls
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putOnUnit("sub/tripPlan.dat", "trip");
        putOnUnit("Recent.dat", QByteArray(1500000, 'R'));
        ASSERT_TRUE(unitSetValue(root, 0, "Inject", "a:\\recent.dat", c.injected ? c.injected : "0"));
        const std::string units = root;
        const QString trip = unitPath(0, "a/sub/tripPlan.dat"), recent = unitPath(0, "a/Recent.dat");
        atFirstProgress([&c, units, trip, recent] {
            if (c.at == Pull) {
                unitPlug(units, 0, false);
            } else if (c.at == Grow) {
                QFile f(trip);
                f.open(QIODevice::Append);
                f.write(" and more");
            } else {
                QFile::resize(recent, 100000);
            }
        });
        TWorkFolderBackup form;
        QString folder = backUp(form);
        EXPECT_TRUE(transferErrors.isEmpty());
        const QString name = "\"" + form.frmBackupAs->editBackupAs->text() + "\"";
        if (c.end == NotMade) {
            EXPECT_EQ(confirmation, "The backup " + name +
                                        " was not made: Wyv 340 did not answer for a while as Recent.dat was copied. "
                                        "Wyv 340 does not answer now.");
            expectNoBackupLeft();
            ASSERT_TRUE(unitPlug(root, 0, true));
            now = now.addSecs(10);
            folder = backUp(form);
        }
        const QString base = work + "/Backup/" + folder;
        if (c.end == WithoutRecent) {
            EXPECT_EQ(confirmation, "Your Wyv is backed up as " + name +
                                        ", without what Wyv 340 would not give: Recent.dat. Restoring it offers only "
                                        "the groups it holds whole. Left out with them, as their groups restore only "
                                        "whole: FavVer4.dat. These stay on the unit as they are.");
            EXPECT_FALSE(QFileInfo::exists(base + "/Recent.dat"));
            EXPECT_FALSE(QFileInfo::exists(base + "/FavVer4.dat"));
        } else {
            EXPECT_EQ(confirmation, "Your Wyv is backed up as \"" + form.frmBackupAs->editBackupAs->text() + "\".");
            EXPECT_EQ(contents(base + "/Recent.dat"), contents(recent));
        }
        EXPECT_EQ(contents(base + "/sub/tripPlan.dat"), contents(trip));
        EXPECT_TRUE(UnwholeBackupFiles(base, {"FavVer4.dat", "Recent.dat", "sub\\tripPlan.dat"}).isEmpty());
        form.FormShow();
        form.lbxBackups->item(0)->setSelected(true);
        form.btnDeleteClick();
        now = now.addSecs(10);
    }
}

// What a backup stopped by the end of the program left below the root goes at the next backup,
// and is never listed.
TEST_F(BackupOfTheUnit, AWorkFolderLeftByAnEarlierRunGoesAtTheNextBackup)
{
    ASSERT_TRUE(QDir().mkpath(work + "/Backup/1483697500.tmp/sub"));
    QFile(work + "/Backup/1483697500.tmp/Recent.dat").open(QIODevice::WriteOnly);
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    EXPECT_EQ(QDir(work + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folder});
    EXPECT_EQ(catalogue().ReadSection("Directory").size(), 1);
}

// Without room on the PC's disk for the unit's files no backup is begun.
TEST_F(BackupOfTheUnit, NoRoomForTheBackupBeginsNone)
{
    SetBackupRoomProbe([](const QString &) { return qint64(100000); });
    TWorkFolderBackup form;
    backUp(form);
    EXPECT_EQ(confirmation, "The backup \"" + form.frmBackupAs->editBackupAs->text() +
                                "\" was not made: there is no room for it in " + QDir::cleanPath(work + "/Backup") +
                                ".");
    EXPECT_TRUE(journalLines().filter("PelladorSaveFile").isEmpty());
    expectNoBackupLeft();
}

TEST_F(BackupOfTheUnit, NothingOnTheUnitStillMakesFolderAndEntryUnpluggedMakesNeither)
{
    writeCatalogue("[BackupFiles]\r\n1=1,absent.dat,Never there,clRed,Missing\r\n");
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    EXPECT_TRUE(QFileInfo(work + "/Backup/" + folder).isDir());
    // none of the unit's files, only the note of the unit it came from
    EXPECT_EQ(QDir(work + "/Backup/" + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"BackupSizes.ini", "BackupUnit.ini"}));
    EXPECT_EQ(catalogue().ReadSection("Directory").size(), 1);
    EXPECT_EQ(confirmation, "Your Wyv is backed up as \"" + form.frmBackupAs->editBackupAs->text() + "\".");

    ASSERT_TRUE(unitPlug(root, 0, false));
    now = now.addSecs(60);
    const QString unplugged = backUp(form);
    EXPECT_EQ(confirmation, "No Wyv is connected: nothing was backed up.");
    EXPECT_FALSE(QFileInfo::exists(work + "/Backup/" + unplugged));
    EXPECT_EQ(catalogue().ReadSection("Directory").size(), 1);
}

TEST_F(BackupOfTheUnit, RestorePutsTheChosenGroupsBack)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    const QByteArray recent = contents(unitPath(0, "a/Recent.dat"));
    QFile::remove(unitPath(0, "a/FavVer4.dat"));
    QFile::remove(unitPath(0, "a/Recent.dat"));
    QDir(unitPath(0, "a/sub")).removeRecursively();
    form.NewBackupMode = false;
    form.FormShow();
    ASSERT_EQ(form.SelectedIndex(), 0);
    restore(form, {false, true}); // only the trips
    EXPECT_EQ(contents(unitPath(0, "a/sub/tripPlan.dat")), "trip");
    EXPECT_FALSE(QFileInfo::exists(unitPath(0, "a/FavVer4.dat")));
    restore(form);
    EXPECT_EQ(contents(unitPath(0, "a/FavVer4.dat")), QByteArray(3000, 'F'));
    EXPECT_EQ(contents(unitPath(0, "a/Recent.dat")), recent);
    // each run confirms itself, and nothing else is said
    const QString done = "\"" + form.lbxBackups->item(0)->text() + "\" is restored to your Wyv.";
    EXPECT_EQ(messages, QStringList({done, done}));
    EXPECT_TRUE(QDir(work + "/Backup/" + folder).exists());
}

// Cancel stops a restore before anything takes the place of the unit's files, also a click that
// waits in the queue while the last file goes over; the message says the files are as they were.
TEST_F(BackupOfTheUnit, ACancelledRestoreStopsTheLibraryAndChangesNothing)
{
    TWorkFolderBackup form;
    backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text();
    const struct {
        const char *what;
        const char *stalled; // a temporary the unit stalls on, or null
    } cases[] = {{"a stalled file", "a:\\recent.dat.rst"}, {"a click queued as the last file is over", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putOnUnit("FavVer4.dat", "changed");
        const QMap<QString, QByteArray> before = unitFiles();
        const qsizetype cancels = journalLines().filter("PelladorCancelLoadFile").size();
        ASSERT_TRUE(unitSetValue(root, 0, "Stall", "a:\\recent.dat.rst", c.stalled ? "1" : "0"));
        form.NewBackupMode = false;
        form.FormShow();
        if (c.stalled) {
            cancelProgressSoon();
        } else {
            auto queued = std::make_shared<bool>(false);
            atFirstProgress([queued] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<TfrmProgressDialog *>(w); d && d->isVisible())
                        QObject::connect(d->pbProgress, &QProgressBar::valueChanged, d, [d, queued](int v) {
                            if (v < 100 || *queued) return;
                            *queued = true;
                            QMetaObject::invokeMethod(d->lblCancel, &TClickLabel::Click, Qt::QueuedConnection);
                        });
            });
        }
        messages.clear();
        restore(form);
        EXPECT_EQ(messages, QStringList({"Cancelled: \"" + name +
                                         "\" was not restored. The files on the unit are as they were."}));
        if (c.stalled) { EXPECT_EQ(journalLines().filter("PelladorCancelLoadFile").size(), cancels + 1); }
        EXPECT_EQ(unitFiles(), before); // what went over whole was never put in place
    }
}

// The cable pulled while a restore sends its files: every file of the unit is as it was, the
// message names the unit and what was not restored, and what the restore left on the unit goes
// at the next connection; restored again, the backup is on the unit.
TEST_F(BackupOfTheUnit, ACutRestoreLeavesTheUnitsFilesAsTheyWere)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    putOnUnit("FavVer4.dat", "old favourites");
    putOnUnit("Recent.dat", "old recent");
    QFile::remove(unitPath(0, "a/sub/tripPlan.dat"));
    const QMap<QString, QByteArray> before = unitFiles();
    ASSERT_TRUE(unitSetValue(root, 0, "Unit", "BytesPerPoll", "65536"));
    form.NewBackupMode = false;
    form.FormShow();
    const std::string units = root;
    atFirstProgress([units] { unitPlug(units, 0, false); });
    restore(form);
    const QString name = form.lbxBackups->item(0)->text();
    EXPECT_EQ(messages, QStringList({"\"" + name +
                                     "\" was not restored: Wyv 340 did not answer for a while. Nothing was put "
                                     "back: the files on the unit are as they were. Wyv 340 does not answer now."}));
    const QMap<QString, QByteArray> after = unitFiles();
    for (const QString &file : before.keys()) EXPECT_EQ(after.value(file), before[file]) << file.toStdString();
    EXPECT_TRUE(after.contains("Recent.dat.rst")) << "the cut temporary, until the next connection";
    EXPECT_TRUE(RestoreCutPending());

    ASSERT_TRUE(unitPlug(root, 0, true));
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    RemoveRestoreLeftovers(*session, work, work);
    EXPECT_EQ(unitFiles(), before);
    EXPECT_FALSE(RestoreCutPending());

    messages.clear();
    restore(form);
    EXPECT_EQ(messages, QStringList({"\"" + name + "\" is restored to your Wyv."}));
    for (const char *file : {"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat"})
        EXPECT_EQ(contents(unitPath(0, QString("a/") + file)), contents(work + "/Backup/" + folder + "/" + file))
            << file;
}

// The cable out for a few calls from the restore's first move of a file: a gap the session's and
// the restore's own tries span, or one the unit comes back from while the restore waits for it,
// ends with the backup restored in that run; a longer one leaves the files whole on the unit, said
// so, and they take their places at the next look.
TEST_F(BackupOfTheUnit, AMoveTheUnitWasAwayForIsMadeOnceItAnswers)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text();
    const QStringList files = {"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat"};
    const auto unitAsBefore = [this, &files] {
        for (const QString &file : files) putOnUnit(file, "the unit's own " + file.toLatin1());
    };
    const auto restoredWhole = [this, &files, &folder] {
        for (const QString &file : files)
            EXPECT_EQ(contents(unitPath(0, "a/" + file)), contents(work + "/Backup/" + folder + "/" + file)) << file.toStdString();
        EXPECT_EQ(unitFiles().keys(), QStringList({"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat"})) << "no copy or mark left";
    };
    form.NewBackupMode = false;
    form.FormShow();
    unitAsBefore();
    ASSERT_TRUE(unitCountCalls(root, 0));
    messages.clear();
    restore(form);
    const std::vector<std::string> calls = unitCalls(root, 0);
    ASSERT_EQ(messages, QStringList{"\"" + name + "\" is restored to your Wyv."});
    // the first move renames the mark: the second is the first file's
    const auto commit = std::find(calls.begin(), calls.end(), "PelladorMoveFile");
    const auto move = std::find(commit + 1, calls.end(), "PelladorMoveFile");
    ASSERT_NE(move, calls.end());
    const int at = int(move - calls.begin()) + 1;
    const QString waiting = "\"" + name + "\" is not restored whole yet: Wyv 340 did not answer for a while as its files "
                            "took their places. On the unit whole and taking their places when it is next found: "
                            "FavVer4.dat, Recent.dat, sub\\tripPlan.dat. Wyv 340 answers again now.";
    const struct {
        int gap; // calls the cable is out from the move on
        bool restoredInTheRun;
    } cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("cable out for %1 calls from call %2").arg(c.gap).arg(at).toStdString());
        unitAsBefore();
        ASSERT_TRUE(unitCountCalls(root, 0, at, c.gap));
        messages.clear();
        restore(form);
        QFile::remove(unitPath(0, kUnitCallCounter));
        EXPECT_EQ(messages, QStringList{c.restoredInTheRun ? "\"" + name + "\" is restored to your Wyv." : waiting});
        if (!c.restoredInTheRun) {
            TNavRAPIImpl *session = connect();
            ASSERT_NE(session, nullptr);
            RemoveRestoreLeftovers(*session, work, work); // the window's next look at the unit
        }
        restoredWhole();
        EXPECT_FALSE(RestoreCutPending());
    }
}

// The mark a restore keeps on the unit decides what a program that finds the unit does with the
// restore's temporaries: a program that still works (another login's, with a temporary folder of
// its own) keeps them; a mark whose program is gone, ran on another PC, is this program's own from
// a run that ended, or is older than any restore, is stale: a restore cut while it sent is cleared,
// one cut while its files took their places is finished. No mark at all: the temporaries go.
TEST_F(BackupOfTheUnit, TheMarkOnTheUnitSaysWhoseRestoreIsUnderWay)
{
    enum TOwner { LiveOther, GoneOther, OtherPC, ThisIdle, ThisWorking, LiveButOld, NoMark };
    enum TEnd { Kept, Cleared, Finished };
    const struct {
        const char *what;
        TOwner owner;
        bool moving, cutShort;
        TEnd end;
    } cases[] = {
        {"another program sends now", LiveOther, false, false, Kept},
        {"another program moves now", LiveOther, true, false, Kept},
        {"its mark cut short while it is still sending", LiveOther, false, true, Kept},
        {"a program that ended while it sent", GoneOther, false, false, Cleared},
        {"a program that ended with its mark cut short", GoneOther, false, true, Cleared},
        {"a program that ended while the files took their places", GoneOther, true, false, Finished},
        {"a program on another PC", OtherPC, true, false, Finished},
        {"this program, its restore over", ThisIdle, false, false, Cleared},
        {"this program, its restore under way", ThisWorking, true, false, Kept},
        {"a mark older than any restore", LiveButOld, false, false, Cleared},
        {"no mark", NoMark, false, false, Cleared},
    };
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putOnUnit("FavVer4.dat", "old favourites");
        putOnUnit("Recent.dat", "old recent");
        putOnUnit("FavVer4.dat.rst", "new favourites");
        putOnUnit("Recent.dat.rst", "new recent");
        QProcess other; // another program, running as long as the case needs
        other.start("sleep", {"60"});
        ASSERT_TRUE(other.waitForStarted());
        QString owner = ThisRestoreOwner();
        const QStringList parts = owner.split('|');
        if (c.owner == LiveOther || c.owner == GoneOther || c.owner == LiveButOld)
            owner = parts[0] + "|" + QString::number(other.processId()) + "|sleep";
        if (c.owner == OtherPC) owner = "another-pc|" + QString::number(other.processId()) + "|sleep";
        const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(c.owner == LiveButOld ? -7 * 3600 : -60);
        const TRestoreMark mark{owner, started, {{"FavVer4.dat", 14}, {"Recent.dat", 10}}, false, true};
        if (c.owner != NoMark) {
            ASSERT_TRUE(WriteRestoreMark(*session, QString(), mark));
            if (c.moving) {
                ASSERT_EQ(CommitRestoreMark(*session, QString()), TUnitAnswer::Yes);
            }
            const QString written = unitPath(0, c.moving ? "a/RestoreMoving.ini" : "a/RestoreSending.ini");
            if (c.cutShort) {
                ASSERT_TRUE(QFile::resize(written, QFileInfo(written).size() - 12));
            }
        }
        if (c.owner == GoneOther) {
            other.kill();
            ASSERT_TRUE(other.waitForFinished());
        }
        {
            std::optional<TRestoreUnderWay> working;
            if (c.owner == ThisWorking) working.emplace();
            RemoveRestoreLeftovers(*session, work, work);
        }
        const QMap<QString, QByteArray> files = unitFiles();
        const bool marked = files.contains("RestoreSending.ini") || files.contains("RestoreMoving.ini");
        switch (c.end) {
        case Kept:
            EXPECT_TRUE(marked);
            EXPECT_EQ(files.value("FavVer4.dat.rst"), "new favourites");
            EXPECT_EQ(files.value("Recent.dat.rst"), "new recent");
            EXPECT_EQ(files.value("Recent.dat"), "old recent");
            break;
        case Cleared:
            EXPECT_FALSE(marked);
            EXPECT_FALSE(files.contains("FavVer4.dat.rst") || files.contains("Recent.dat.rst"));
            EXPECT_EQ(files.value("FavVer4.dat"), "old favourites");
            EXPECT_EQ(files.value("Recent.dat"), "old recent");
            break;
        case Finished:
            EXPECT_FALSE(marked);
            EXPECT_FALSE(files.contains("FavVer4.dat.rst") || files.contains("Recent.dat.rst"));
            EXPECT_EQ(files.value("FavVer4.dat"), "new favourites");
            EXPECT_EQ(files.value("Recent.dat"), "new recent");
            break;
        }
        other.kill();
        other.waitForFinished();
        QFile::remove(unitPath(0, "a/RestoreSending.ini"));
        QFile::remove(unitPath(0, "a/RestoreMoving.ini"));
        QFile::remove(unitPath(0, "a/FavVer4.dat.rst"));
        QFile::remove(unitPath(0, "a/Recent.dat.rst"));
    }
}

// A restore finds another program's restore under way on the unit: it sends nothing and says so.
TEST_F(BackupOfTheUnit, ARestoreWaitsForAnotherProgramsRestore)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    putOnUnit("Recent.dat", "recent since");
    putOnUnit("Recent.dat.rst", "the other program's");
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    const QString owner = ThisRestoreOwner().section('|', 0, 0) + "|" + QString::number(other.processId()) + "|sleep";
    ASSERT_TRUE(WriteRestoreMark(*session, QString(), {owner, QDateTime::currentDateTimeUtc(), {{"Recent.dat", 19}}, false, true}));
    form.NewBackupMode = false;
    form.FormShow();
    restore(form);
    const QString name = form.lbxBackups->item(0)->text();
    EXPECT_EQ(messages, QStringList{"\"" + name + "\" was not restored: another program is restoring files to Wyv 340 "
                                                  "now. The files on the unit are as they were."});
    EXPECT_EQ(unitFiles().value("Recent.dat"), "recent since");
    EXPECT_EQ(unitFiles().value("Recent.dat.rst"), "the other program's");
    other.kill();
    other.waitForFinished();
    messages.clear();
    restore(form);
    EXPECT_EQ(messages, QStringList{"\"" + name + "\" is restored to your Wyv."});
    EXPECT_EQ(unitFiles().value("Recent.dat"), contents(work + "/Backup/" + folder + "/Recent.dat"));
    EXPECT_FALSE(unitFiles().contains("Recent.dat.rst"));
    EXPECT_FALSE(unitFiles().contains("RestoreSending.ini"));
}

// A restore that finds an earlier one cut on the unit, whose copies there are not all whole any more,
// finishes it as far as they go and says so before its own message.
TEST_F(BackupOfTheUnit, ARestoreSaysWhatItCouldNotFinishOfAnEarlierOne)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text();
    putOnUnit("FavVer4.dat", "favourites since");
    putOnUnit("Recent.dat", "recent since");
    putOnUnit("FavVer4.dat.rst", "earlier favourites"); // whole; Recent.dat's was deleted
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    TRestoreMark earlier{"other-pc|4242|Trailon_Desktop.exe", QDateTime::currentDateTimeUtc(), {{"FavVer4.dat", 18}, {"Recent.dat", 14}}, false, true};
    earlier.BackupName = "Tuesday";
    earlier.BackupFolder = "D:\\Backups\\1483697583";
    ASSERT_TRUE(WriteRestoreMark(*session, QString(), earlier));
    ASSERT_EQ(CommitRestoreMark(*session, QString()), TUnitAnswer::Yes);
    form.NewBackupMode = false;
    form.FormShow();
    messages.clear();
    restore(form);
    EXPECT_EQ(messages, QStringList({"A restore to Wyv 340 that was cut off could not be finished whole: some of the files "
                                     "it had left there to take their places were gone or cut short. Restored: "
                                     "FavVer4.dat. Not restored: Recent.dat. These are the unit's own files, not the "
                                     "backup's. The backup \"Tuesday\" on the PC other-pc holds them whole, in "
                                     "D:\\Backups\\1483697583: restore it again there to put them all on the unit.",
                                     "\"" + name + "\" is restored to your Wyv."}));
    for (const char *file : {"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat"})
        EXPECT_EQ(contents(unitPath(0, QString("a/") + file)), contents(work + "/Backup/" + folder + "/" + file)) << file;
    EXPECT_EQ(unitFiles().keys(), QStringList({"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat"}));
}

// A file the unit does not take, or one of the backup that changed while it was sent, is named and
// nothing takes the place of the unit's files: every one went over before the first would move.
TEST_F(BackupOfTheUnit, AFileTheUnitDoesNotHoldWholeIsNamedAndNothingMoves)
{
    putOnUnit("FavVer4.dat", QByteArray(200000, 'F')); // sent first, over several polls
    putOnUnit("Recent.dat", QByteArray(50000, 'R'));
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text();
    const QString source = work + "/Backup/" + folder + "/Recent.dat";
    const QByteArray recent = contents(source);
    const struct {
        const char *what, *injected; // the library's exit code for the temporary
        bool shrink;                 // the backup's Recent.dat cut short after it was measured, before it is sent
        QString says;
    } cases[] = {
        {"refused", "7", false,
         "\"" + name + "\" was not restored: Wyv 340 did not take Recent.dat. The files on the unit are as they were."},
        {"the backup's file cut short while the restore ran", "0", true,
         "\"" + name +
             "\" cannot be restored: some of its files are no longer as they were backed up (Recent.dat). Nothing was "
             "put on Wyv 340."},
    };
    ASSERT_TRUE(unitSetValue(root, 0, "Unit", "BytesPerPoll", "65536"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(recent);
        }
        putOnUnit("FavVer4.dat", "old favourites");
        putOnUnit("Recent.dat", "old recent");
        const QMap<QString, QByteArray> before = unitFiles();
        ASSERT_TRUE(unitSetValue(root, 0, "Inject", "a:\\recent.dat.rst", c.injected));
        if (c.shrink) atFirstProgress([source] { QFile::resize(source, 10000); });
        messages.clear();
        form.NewBackupMode = false;
        form.FormShow();
        restore(form);
        EXPECT_EQ(messages, QStringList{c.says});
        EXPECT_EQ(unitFiles(), before) << "no temporary left beside them either";
    }
}

// A backup whose files are not as it recorded them is refused before anything goes to the unit,
// naming those files; one an earlier version made, without the record, restores as before.
TEST_F(BackupOfTheUnit, ABackupThatIsNotWholeIsRefusedBeforeAnythingGoesToTheUnit)
{
    TWorkFolderBackup form;
    const QString folder = work + "/Backup/" + backUp(form);
    const QString name = form.frmBackupAs->editBackupAs->text();
    putOnUnit("FavVer4.dat", "old favourites");
    putOnUnit("Recent.dat", "old recent");
    const QMap<QString, QByteArray> before = unitFiles();
    const QString pristine = dir.filePath("pristine");
    ASSERT_TRUE(QDir().mkpath(pristine + "/sub"));
    for (const char *f : {"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat", "BackupSizes.ini", "BackupUnit.ini"})
        ASSERT_TRUE(QFile::copy(folder + "/" + f, pristine + "/" + f)) << f;
    const auto write = [&folder](const char *file, const QByteArray &bytes) {
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto recordWithout = [&](const char *line) {
        QByteArray record = contents(pristine + "/BackupSizes.ini");
        const qsizetype at = record.indexOf(line);
        ASSERT_GE(at, 0) << line;
        record.remove(at, record.indexOf('\n', at) - at + 1);
        write("BackupSizes.ini", record);
    };
    const struct {
        const char *what;
        std::function<void()> damage;
        const char *named; // null: restored as before
    } cases[] = {
        {"a file cut short", [&] { write("Recent.dat", QByteArray(1536, 'R')); }, "Recent.dat"},
        {"other bytes of the same size", [&] { write("FavVer4.dat", QByteArray(2999, 'F') + "X"); }, "FavVer4.dat"},
        {"a recorded file gone", [&] { QFile::remove(folder + "/sub/tripPlan.dat"); }, "sub\\tripPlan.dat"},
        {"a file never recorded", [&] { write("absent.dat", "stray"); }, "absent.dat"},
        {"the record cut", [&] { recordWithout("sub\\tripPlan.dat="); }, "FavVer4.dat, Recent.dat, sub\\tripPlan.dat"},
        {"an earlier version's backup", [&] { QFile::remove(folder + "/BackupSizes.ini"); }, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
        for (const char *f : {"FavVer4.dat", "Recent.dat", "sub/tripPlan.dat", "BackupSizes.ini", "BackupUnit.ini"})
            ASSERT_TRUE(QFile::copy(pristine + "/" + f, folder + "/" + f)) << f;
        c.damage();
        for (const auto &[file, bytes] : before.asKeyValueRange()) putOnUnit(file, bytes);
        messages.clear();
        const qsizetype pushes = journalLines().filter("PelladorLoadFile").size();
        form.NewBackupMode = false;
        form.FormShow();
        if (c.named) {
            bool offered = false; // a choice of groups, closed unanswered
            QTimer watcher;
            QObject::connect(&watcher, &QTimer::timeout, [&offered] {
                if (auto *choice = qobject_cast<TfrmRestoreSelection *>(QApplication::activeModalWidget())) {
                    offered = true;
                    choice->reject();
                }
            });
            watcher.start(5);
            form.btnRestoreClick();
            EXPECT_FALSE(offered);
            EXPECT_EQ(messages, QStringList({"\"" + name +
                                             "\" cannot be restored: some of its files are no longer as "
                                             "they were backed up (" +
                                             c.named + "). Nothing was put on your Wyv."}));
            EXPECT_EQ(journalLines().filter("PelladorLoadFile").size(), pushes);
            EXPECT_EQ(unitFiles(), before);
        } else {
            restore(form);
            EXPECT_EQ(messages, QStringList({"\"" + name + "\" is restored to your Wyv."}));
            EXPECT_EQ(contents(unitPath(0, "a/FavVer4.dat")), QByteArray(3000, 'F'));
        }
    }
}

// The action itself refuses a damaged backup too, whoever starts it.
TEST_F(BackupOfTheUnit, TheRestoreActionChecksTheBackupItself)
{
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    {
        QFile f(work + "/Backup/" + folder + "/Recent.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("cut");
    }
    putOnUnit("Recent.dat", "old recent");
    form.FileList = QStringList({"FavVer4.dat", "Recent.dat"});
    TBackupOutcome outcome;
    auto action = std::make_unique<TRestoreProgressAction>(form.MakeJob(nullptr));
    action->SetItemName("Monday");
    action->SetItemFolder(folder);
    action->Outcome = &outcome;
    TfrmProgressDialog::RunProgressAction(std::move(action));
    EXPECT_EQ(outcome.NotWhole, QStringList{"Recent.dat"});
    EXPECT_EQ(contents(unitPath(0, "a/Recent.dat")), "old recent");
    EXPECT_TRUE(journalLines().filter("PelladorLoadFile").isEmpty());
}

// Without room in the unit's memory for the files beside its own, nothing is sent.
TEST_F(BackupOfTheUnit, ARestoreWithoutRoomOnTheUnitChangesNothing)
{
    TWorkFolderBackup form;
    backUp(form);
    putOnUnit("Recent.dat", "old recent");
    const QMap<QString, QByteArray> before = unitFiles();
    qint64 used = 0;
    for (QDirIterator it(unitPath(0, "a"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        used += it.fileInfo().size();
    }
    ASSERT_TRUE(unitSetValue(root, 0, "Memory", "Total", std::to_string(used + 100000)));
    form.NewBackupMode = false;
    form.FormShow();
    restore(form);
    EXPECT_EQ(messages, QStringList({"\"" + form.lbxBackups->item(0)->text() +
                                     "\" was not restored: Wyv 340 has no room for its files. The files on the unit "
                                     "are as they were."}));
    EXPECT_EQ(unitFiles(), before);
    EXPECT_TRUE(journalLines().filter("PelladorLoadFile").isEmpty());
}

TEST_F(BackupOfTheUnit, DeleteRemovesTheWholeTreeThenTheKeyAndKeepsTheCurrentFolder)
{
    TWorkFolderBackup form;
    const QString first = backUp(form);
    now = now.addSecs(10);
    const QString second = backUp(form);
    now = now.addSecs(10);
    const QString third = backUp(form);
    form.NewBackupMode = false;
    form.FormShow();
    ASSERT_EQ(form.lbxBackups->count(), 3);
    form.lbxBackups->clearSelection();
    form.lbxBackups->item(2)->setSelected(true);
    form.btnDeleteClick(); // the last one: the new last is selected
    EXPECT_EQ(QDir::currentPath(), work);
    EXPECT_FALSE(QFileInfo::exists(work + "/Backup/" + third));
    EXPECT_TRUE(QFileInfo::exists(work + "/Backup/" + second + "/sub/tripPlan.dat"));
    ASSERT_EQ(form.lbxBackups->count(), 2);
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_EQ(catalogue().ReadSection("Directory").size(), 2);
    form.btnDeleteClick();
    form.btnDeleteClick();
    EXPECT_EQ(form.lbxBackups->count(), 0);
    EXPECT_FALSE(form.lblRestore->isEnabled());
    EXPECT_FALSE(form.lblDelete->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(work + "/Backup/" + first));
    EXPECT_TRUE(QFileInfo(work + "/Backup/backup.ini").isFile());
    EXPECT_TRUE(catalogue().ReadSection("Directory").isEmpty());
}

TEST_F(BackupOfTheUnit, ListingsOutsideTheBackupRootAreRefused)
{
    QDir().mkpath(work + "/precious");
    QFile(work + "/precious/keep.txt").open(QIODevice::WriteOnly);
    writeCatalogue("[BackupFiles]\r\n1=1,..\\..\\escape.dat,Bad,clRed,x\r\n"
                   "[Directory]\r\nClimbing=..\\precious\r\nAbsolute=" +
                   work.toUtf8() + "/precious\r\nEmpty=\r\n");
    TWorkFolderBackup form;
    form.FormShow();
    ASSERT_EQ(form.lbxBackups->count(), 3);
    int otherWindows = 0; // an error report instead of the message, closed
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&otherWindows] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++otherWindows;
            modal->close();
        }
    });
    closer.start(5);
    for (int row = 0; row < 3; ++row) {
        form.lbxBackups->clearSelection();
        form.lbxBackups->item(row)->setSelected(true);
        messages.clear();
        form.btnRestoreClick();
        const QString entry = catalogue().ReadString("Directory", form.lbxBackups->item(row)->text(), "");
        EXPECT_EQ(messages, QStringList({"The backup \"" + form.lbxBackups->item(row)->text() +
                                         "\" cannot be restored: its entry in the catalogue, \"" + entry +
                                         "\", names no folder inside " + work + "/Backup."}));
    }
    closer.stop();
    EXPECT_EQ(otherWindows, 0);
    form.lbxBackups->item(0)->setSelected(true);
    form.btnDeleteClick(); // only the listing goes
    EXPECT_TRUE(QFileInfo::exists(work + "/precious/keep.txt"));
    EXPECT_EQ(form.lbxBackups->count(), 2);
    // a catalogue file name that climbs out is never written
    backUp(form);
    EXPECT_FALSE(QFileInfo::exists(work + "/escape.dat"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.dat")));
}

TEST_F(BackupOfTheUnit, ProductTypeFiveUsesItsModelFolderSectionAndPrefix)
{
    InitProductIdentity("SAB");
    putOnUnit("FavVer4.dat", "sab-fav", "My Flash Disk/");
    putOnUnit("Recent.dat", "sab-recent", "My Flash Disk/");
    TWorkFolderBackup form;
    const QString folder = backUp(form);
    EXPECT_EQ(form.ListSection, "Wyv210Directory");
    EXPECT_EQ(contents(work + "/Backup/Wyv210/" + folder + "/FavVer4.dat"), "sab-fav");
    EXPECT_FALSE(QFileInfo::exists(work + "/Backup/Wyv210/" + folder + "/sub/tripPlan.dat"));
    EXPECT_EQ(catalogue().ReadSection("Wyv210Directory").size(), 1);
    EXPECT_TRUE(catalogue().ReadSection("Directory").isEmpty());
    QFile::remove(unitPath(0, "a/My Flash Disk/FavVer4.dat"));
    form.NewBackupMode = false;
    form.FormShow();
    restore(form);
    EXPECT_EQ(contents(unitPath(0, "a/My Flash Disk/FavVer4.dat")), "sab-fav");
}

class RestoreChoice : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TLanguageTransformManager::CreateManager("none");
        InitProductIdentity("WYV");
        formHolder = std::make_unique<TfrmRestoreSelection>();
        form = formHolder.get();
        QDir().mkpath(dir.filePath("b/sub"));
        for (const char *f : {"a.txt", "c1", "c2", "d1", "d2", "d3", "sub/e"})
            QFile(dir.filePath(QString("b/") + f)).open(QIODevice::WriteOnly);
        form->BackupFolderPath = dir.filePath("b");
        form->CatalogPath = dir.filePath("backup.ini");
    }
    void TearDown() override
    {
        formHolder.reset();
        TLanguageTransformManager::FreeManager();
    }
    void catalogue(const QByteArray &text)
    {
        QFile f(form->CatalogPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir dir;
    std::unique_ptr<TfrmRestoreSelection> formHolder;
    TfrmRestoreSelection *form = nullptr;
};

// A group is offered with the files the backup holds; one it holds none of is not.
TEST_F(RestoreChoice, AGroupIsOfferedWithTheFilesTheBackupHolds)
{
    catalogue("[BackupFiles]\n1=2,b.txt,a.txt,Settings,clBlue,Your settings\n2=3,x,d2,y,Trips,clGreen,Route\n"
              "3=2,b.txt,c.txt,Gone,clRed,None held\n");
    form->FormShow();
    ASSERT_EQ(form->cbxFileSelection->count(), 2);
    EXPECT_EQ(form->cbxFileSelection->item(0)->text(), "Settings");
    EXPECT_EQ(form->cbxFileSelection->item(1)->text(), "Trips");
    EXPECT_EQ(form->AllFiles, QStringList({"a.txt", "d2"}));
    form->cbxFileSelection->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->SelectedFiles, QStringList({"d2"}));
    EXPECT_TRUE(form->lblOK->isEnabled());

    catalogue("[BackupFiles]\n1=2,b.txt,c.txt,Settings,clBlue,Your settings\n");
    form->FormShow();
    EXPECT_EQ(form->cbxFileSelection->count(), 0);
    EXPECT_FALSE(form->lblOK->isEnabled());
    EXPECT_EQ(form->memLongDescription->toPlainText(), "No Directories were found.");
    EXPECT_TRUE(form->SelectedFiles.isEmpty());
}

TEST_F(RestoreChoice, CheckedGroupsSelectExactlyTheirFiles)
{
    catalogue("[BackupFiles]\nx=2,c1,c2,First,clRed,One, two\ny=9,bad\nz=3,d1,d2,d3,Second,$FF0000,Three\n"
              "w=1,missing,Hidden,clLime,x\nv=1,sub\\e,Third,clGreen,Sub folder\n");
    form->FormShow();
    ASSERT_EQ(form->cbxFileSelection->count(), 3);
    EXPECT_EQ(form->AllFiles, QStringList({"c1", "c2", "d1", "d2", "d3", "sub\\e"}));
    EXPECT_EQ(form->SelectedFiles, form->AllFiles);
    EXPECT_TRUE(form->lblOK->isEnabled());
    form->cbxFileSelection->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->SelectedFiles, QStringList({"d1", "d2", "d3", "sub\\e"}));
    form->cbxFileSelection->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->SelectedFiles, QStringList({"d1", "d2", "d3"}));
    form->cbxFileSelection->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(form->SelectedFiles.isEmpty());
    EXPECT_FALSE(form->lblOK->isEnabled());
    form->cbxFileSelection->setCurrentRow(0);
    EXPECT_EQ(form->memLongDescription->toPlainText(), "One, two");
    EXPECT_EQ(form->memLongDescription->textColor(), QColor(255, 0, 0));
    form->cbxFileSelection->setCurrentRow(1);
    EXPECT_EQ(form->memLongDescription->toPlainText(), "Three");
    EXPECT_EQ(form->memLongDescription->textColor(), QColor(0, 0, 255));
}

TEST_F(RestoreChoice, Screenshots)
{
    catalogue("[BackupFiles]\n1=2,c1,c2,Favourites,clBlue,Your favourite destinations and the recent ones\n"
              "2=3,d1,d2,d3,Settings,clMaroon,Your settings, POI types and avoided areas\n");
    form->show();
    form->cbxFileSelection->setCurrentRow(1);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(ScreenshotPath("restoreselection.png", dir.path())));
    QFile ini(dir.filePath("Backup/backup.ini"));
    QDir().mkpath(dir.filePath("Backup"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Directory]\nBackup from 15/03/2024 13:45:30=1483697583\nBackup from 16/03/2024 09:12:04=1483752834\n");
    ini.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TWorkFolderBackup backup;
    backup.show();
    QApplication::processEvents();
    EXPECT_EQ(backup.lbxBackups->count(), 2);
    EXPECT_TRUE(backup.grab().save(ScreenshotPath("backuplist.png", dir.path())));
    QDir::setCurrent(previous);
}

} // namespace

// Tests of the program as a process: it starts for the product on its command line with the
// expected traces, a second start ends at once, and traces stay off the console.
#include "program_fixture.h"
#include "uIniFile.h"
#include "unitlayout.h"

namespace {

TEST_F(Program, StartsForTheProductAndASecondStartEndsAtOnce)
{
    const QString first = dir.filePath("first.txt");
    QProcess *p = start(first, {"eng", "wyv"});
    ASSERT_TRUE(waitForTrace(first, "[TfrmMapDownloader.FormShow] END", kStartMs)) << trace(first).toStdString();
    const QString lines = trace(first);
    for (const char *expected : {"[PVDK] [TfrmMapDownloader.FormCreate] BEGIN", "[PVDK] [TfrmMapDownloader.InitApp] BEGIN",
                                 "[PVDK] [TfrmMapDownloader.ReadSetupINI] END", "FORM:frmMapDownloader", "Leaving Transformer"})
        EXPECT_TRUE(lines.contains(expected)) << expected;
    EXPECT_EQ(p->state(), QProcess::Running);

    const QString second = dir.filePath("second.txt");
    QProcess *q = start(second, {"eng", "WYV"});
    ASSERT_TRUE(q->waitForFinished(kStartMs));
    EXPECT_EQ(q->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(q->exitCode(), 0);
    EXPECT_FALSE(trace(second).contains("FormCreate")); // no window at all
    EXPECT_FALSE(p->waitForFinished(300)); // the first one still runs
    // the window loads the shared session before it sets its own parameters: the defaults
    QFile journal(dir.filePath("c/Ostrabel.log"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(journal.readAll().contains("LoadDevice(0, \"pellador.dll\", 2, 2000, 0)"));

    // ending the session closes the window: Settings.ini is written to the user's data folder,
    // nothing beside the program
    const QString settings = dir.filePath("xdg_data_home/RDQ-71 Desktop/Settings.ini");
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(kStartMs));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(trace(first).contains("[TfrmMapDownloader.FormClose] END"));
    QFile written(settings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("[maplayers]\r\nPOI=1\r\n"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("xdg_data_home/RDQ-71 Desktop/Presenters.ini")));
    for (const char *name : {"Settings.ini", "Presenters.ini", "Backup"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("bin/") + name)) << name;
}

// The method traces go to the debugger channel, not to the console: a plain start
// prints none of them.
TEST_F(Program, TracesStayOffTheConsole)
{
    QProcess *p = start(QString(), {"eng", "WYV"});
    // the window is up once the journal of the device session exists and the end is handled
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(dir.filePath("c/Ostrabel.log")) && catchesTerm(p); }, kStartMs));
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(kStartMs));
    EXPECT_EQ(p->exitCode(), 0);
    const QByteArray console = p->readAllStandardError() + p->readAllStandardOutput();
    EXPECT_FALSE(console.contains("[PVDK]")) << console.left(300).toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("xdg_data_home/RDQ-71 Desktop/Settings.ini"))); // it ran and closed the ordinary way
}

// Started from another folder, as the top README's command does, the program finds what ships
// beside it: with the product's folder names it reads the map list of the unit's card from the
// card's korvex folder. It writes nothing beside itself; the globe's caches go to the user's
// cache folder.
TEST_F(Program, StartedFromAnotherFolderFindsItsOwnFilesAndWritesNoneThere)
{
    shipBesideTheProgram();
    ASSERT_TRUE(unitCreate(dir.filePath("units").toStdString(), {}));
    ASSERT_TRUE(unitPlug(dir.filePath("units").toStdString(), 0, true));
    const QStringList before = filesBelow("bin");
    const QString traceFile = dir.filePath("trace.txt");
    QProcess *p = start(traceFile, {"eng", "WYV"}, dir.filePath("elsewhere"));
    endOrdinarily(p, traceFile);
    EXPECT_TRUE(get("c/Ostrabel.log").contains("\"B:\\korvex\\curmaps.ini\""))
        << "the card's list where the unit keeps it";
    EXPECT_EQ(filesBelow("bin"), before);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("xdg_cache_home/RDQ-71 Desktop/world.shp.md")));
    EXPECT_TRUE(filesBelow("elsewhere").isEmpty());
}

// What the program writes for its user, by path below the user's folder ("/" at the end: all
// below that folder). An earlier version kept them beside the program: a file shipped there under
// one of these names replaces the user's when a new program folder is copied over the old one.
const char *const kUsersFiles[] = {"Settings.ini",    "Presenters.ini", "Wyv_User_Settings.ini",
                                   "CarriedOver.ini", "Backup/",        "ShapeFiles/MapDataVersions.ini"};

bool IsUsersFile(const QString &path)
{
    for (const char *name : kUsersFiles) {
        const QString user = QString::fromLatin1(name);
        // Windows names: any letter case is the same file
        if (user.endsWith('/') ? path.startsWith(user, Qt::CaseInsensitive)
                               : path.compare(user, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Every file the build puts beside the program against every file the program writes for the
// user: none bears a user's file's name. A start with a unit writes the user's files the table
// names (its first colours the shipped ones), and no other.
TEST_F(Program, NothingShippedBesideTheProgramBearsAUsersFileName)
{
    const QDir built = QFileInfo(QStringLiteral(KX_PROGRAM)).dir();
    QStringList shipped;
    for (QDirIterator it(built.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        shipped << built.relativeFilePath(it.next());
    ASSERT_TRUE(shipped.contains("Colours.ini"));
    for (const QString &file : shipped)
        EXPECT_FALSE(IsUsersFile(file)) << file.toStdString() << " ships beside the program";

    shipBesideTheProgram();
    ASSERT_TRUE(unitCreate(dir.filePath("units").toStdString(), {}));
    put("units/unit0/a/config.ini", "[Guide]\r\nUnits=1\r\n");
    ASSERT_TRUE(unitPlug(dir.filePath("units").toStdString(), 0, true));
    const QString traceFile = dir.filePath("trace.txt");
    QProcess *p = start(traceFile, {"eng", "WYV"}, dir.filePath("bin"));
    ASSERT_TRUE(
        waitUntil([&] { return QFileInfo::exists(dir.filePath("xdg_data_home/RDQ-71 Desktop/Wyv_User_Settings.ini")); },
                  kStartMs))
        << "the unit's settings were never fetched";
    endOrdinarily(p, traceFile);
    const QDir user(dir.filePath("xdg_data_home/RDQ-71 Desktop"));
    QStringList written;
    for (QDirIterator it(user.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << user.relativeFilePath(it.next());
    for (const char *name : {"Settings.ini", "Presenters.ini", "Wyv_User_Settings.ini"})
        EXPECT_TRUE(written.contains(name)) << name << " not written: " << written.join(", ").toStdString();
    for (const QString &file : written) EXPECT_TRUE(IsUsersFile(file)) << file.toStdString() << " is not in the table";
    // the user's first colours are the shipped ones
    const TIniFile colours(built.filePath("Colours.ini")), own(user.filePath("Presenters.ini"));
    ASSERT_FALSE(colours.ReadSections().isEmpty());
    for (const QString &section : colours.ReadSections())
        for (const QString &key : colours.ReadSection(section))
            EXPECT_EQ(own.ReadString(section, key, "<none>"), colours.ReadString(section, key, {}))
                << section.toStdString() << " " << key.toStdString();
}

// An earlier version kept the user's files beside the program and the backups below the folder
// it was started in. The first start after the upgrade carries them into the user's folder
// (copies, with a line in the trace) and uses them: the Mercator view and day/night it had are
// still on when the window closes.
TEST_F(Program, AnEarlierVersionsFilesAreCarriedIntoTheUsersFolder)
{
    shipBesideTheProgram();
    put("bin/Settings.ini", "[Projection]\r\nMercator=1\r\nDayNight=1\r\n");
    const QByteArray presenters = "[presenter21]\r\nBrushColor=255\r\nBrushStyle=0\r\nPenColor=0\r\nPenWidth=1\r\n"
                                  "[Globe]\r\nScale=0.000002\r\nCLat=45\r\nCLon=7\r\nXRot=56\r\nYRot=-50\r\n";
    put("bin/Presenters.ini", presenters);
    put("bin/Wyv_User_Settings.ini", "[Guide]\r\nUnits=1\r\n");
    put("started-in/Backup/backup.ini", "[BackupFiles]\r\n1=1,FavVer4.dat,Favourites,clBlue,Yours\r\n"
                                        "[Directory]\r\nOld backup=1483697583\r\n");
    put("started-in/Backup/1483697583/FavVer4.dat", "old favourites");
    const QString traceFile = dir.filePath("trace.txt");
    QProcess *p = start(traceFile, {"eng", "WYV"}, dir.filePath("started-in"));
    endOrdinarily(p, traceFile);
    EXPECT_TRUE(
        trace(traceFile).contains("[PrepareUserFolder] carried over from an earlier version: Settings.ini, "
                                  "Presenters.ini, Wyv_User_Settings.ini, Backup/backup.ini, Backup/1483697583"))
        << trace(traceFile).toStdString();
    const QString user = "xdg_data_home/RDQ-71 Desktop/";
    const QByteArray settings = get(user + "Settings.ini");
    EXPECT_TRUE(settings.contains("Mercator=1\r\n") && settings.contains("DayNight=1\r\n")) << settings.toStdString();
    EXPECT_TRUE(get(user + "Presenters.ini").contains("BrushColor=255\r\n"));
    EXPECT_EQ(get(user + "Backup/1483697583/FavVer4.dat"), "old favourites");
    EXPECT_TRUE(get(user + "Backup/backup.ini").contains("Old backup=1483697583"));
    // the old places keep what they had
    EXPECT_EQ(get("bin/Settings.ini"), "[Projection]\r\nMercator=1\r\nDayNight=1\r\n");
    EXPECT_EQ(get("bin/Presenters.ini"), presenters);
    EXPECT_EQ(get("started-in/Backup/1483697583/FavVer4.dat"), "old favourites");
}

// Started from a folder that happens to hold another program's Settings.ini: that file is no
// earlier version's, so nothing of it comes into the user's folder; the same folder's Settings.ini
// written by this program (its globe sections) comes.
TEST_F(Program, AnotherProgramsSettingsInTheStartFolderStayThere)
{
    const struct {
        const char *what;
        QByteArray settings;
        bool carried;
    } cases[] = {
        {"another program's", "[Config]\r\nKorvexWyvURL=http://stray.example/\r\n[General]\r\nTheme=dark\r\n", false},
        {"an earlier version's", "[Config]\r\nKorvexWyvURL=http://stray.example/\r\n[Projection]\r\nMercator=1\r\n", true},
    };
    shipBesideTheProgram();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString started = QStringLiteral("started-in-%1").arg(c.carried);
        QDir(dir.filePath("xdg_data_home")).removeRecursively();
        put(started + "/Settings.ini", c.settings);
        const QString traceFile = dir.filePath(started + "-trace.txt");
        QProcess *p = start(traceFile, {"eng", "WYV"}, dir.filePath(started));
        endOrdinarily(p, traceFile);
        const QByteArray settings = get("xdg_data_home/RDQ-71 Desktop/Settings.ini");
        EXPECT_EQ(trace(traceFile).contains("carried over from an earlier version: Settings.ini"), c.carried)
            << trace(traceFile).toStdString();
        EXPECT_EQ(settings.contains("stray.example"), c.carried) << settings.toStdString();
        EXPECT_EQ(get(started + "/Settings.ini"), c.settings) << "the start folder keeps its file";
    }
}

} // namespace

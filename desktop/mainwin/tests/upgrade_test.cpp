// An upgrade of the desktop program made any way, the real program started on each old layout:
// the user's settings and every backup come into the user's folder, none twice, the old places
// stay as they were, and what could not be copied comes at a later start.
#include "program_fixture.h"

#include "uBackupCatalog.h"
#include "uIniFile.h"

#include <QLocale>
#include <QRegularExpression>
#include <map>

namespace {

// The checks look for these lines as text in the user's copy after the last start: Mercator=1 and
// DayNight=1 show that the old settings came.
const QByteArray kOldSettings = "[Projection]\r\nMercator=1\r\nDayNight=1\r\n";
// BrushColor=255 marks the user's own colours. Where another file has replaced this one, the
// layout expects a different number, and where it must not come at all, the layout expects 255 and
// the Scale line to be absent.
const QByteArray kOldPresenters = "[presenter21]\r\nBrushColor=255\r\nBrushStyle=0\r\nPenColor=0\r\nPenWidth=1\r\n"
                                  "[Globe]\r\nScale=2.35e-05\r\nXRot=56\r\nYRot=-50\r\nCLat=50.25\r\nCLon=8.8\r\n";
const QByteArray kOldUnitSettings = "[Guide]\r\nUnits=1\r\n";
// One group only, against the three of kShippedGroups, so the groups line of a listing tells
// whether the user's own catalogue or the shipped groups ended up in the user's folder.
const QByteArray kOldGroups = "[BackupFiles]\r\nFavourites=2,FavVer4.dat,Recent.dat,Favourites,clBlue,Yours\r\n";
const QString kShippedGroups = "groups=Favourites,Trips and route,Settings";

// The three backups of the earlier version, each folder named by its DOS date and time.
struct TOldBackup {
    const char *name;
    QDateTime when;
    char fill; // its favourites: larger than a disk with 16 KB of room takes
    // The DOS number packs the date above the time and counts seconds in twos: Monday, 2 January
    // 2017 at 9:00:00, gives 18978 * 65536 + 18432 = 1243760640. The times below all have even
    // seconds, since an odd one could not be read back from the folder's name for dated().
    QString folder() const { return QString::number(DateTimeToFileDate(when)); }
    // The name expected for a backup whose folder no readable catalogue entry names. It is
    // formatted in the locale of the test process, so the started program has to format dates the
    // same way for the listings to match.
    QString dated() const
    {
        return "Backup from " + QLocale().toString(when.date(), QLocale::ShortFormat) + " " +
               QLocale().toString(when.time(), QLocale::LongFormat);
    }
    // 20000 bytes is above the 16384 of noRoom, while the settings files stay far below it. The
    // repeated letter tells one backup's favourites from another's.
    QByteArray favourites() const { return QByteArray(20000, fill); }
};
const TOldBackup kBackups[] = {{"Monday", QDateTime(QDate(2017, 1, 2), QTime(9, 0, 0)), 'm'},
                               {"Tuesday", QDateTime(QDate(2017, 1, 3), QTime(18, 30, 12)), 't'},
                               {"Wednesday", QDateTime(QDate(2017, 1, 4), QTime(7, 45, 58)), 'w'}};
// The array runs from the oldest to the newest, and the folder numbers rise with it. The expected
// traces and listings are written in that order.
const TOldBackup &kMonday = kBackups[0], &kTuesday = kBackups[1], &kWednesday = kBackups[2];

// Writes folders the way the trace lists them: Monday and Wednesday give "Backup/1243760640,
// Backup/1243889085".
QString folders(std::initializer_list<const TOldBackup *> backups, const char *prefix = "Backup/")
{
    QStringList out;
    for (const TOldBackup *b : backups) out << prefix + b->folder();
    return out.join(", ");
}

// Lays out old installations in two places, "bin" (the program's folder) and "old-start" (another
// folder a start can be made from), runs the real program on them and reads what arrived in the
// user's folder. One test goes through many layouts on the same fixture, so clean() has to come
// before each one.
class Upgrade : public Program {
  protected:
    // Relative to the test's folder, as put() and get() take it; QDir and QFileInfo need
    // dir.filePath() around it.
    QString user(const QString &name = {}) const { return "xdg_data_home/RDQ-71 Desktop/" + name; }
    // Everything of the last layout gone; a fresh program folder.
    void clean()
    {
        // Folders that do not exist are passed over. Folders without write permission cannot be
        // emptied, which is why every layout ends by making "bin" and "old-start" writable again.
        for (const char *folder : {"bin", "old-start", "xdg_data_home", "xdg_cache_home", "home", "units"})
            QDir(dir.filePath(folder)).removeRecursively();
        // Has to follow the removal, which took the program's folder away too.
        makeProgramFolder();
    }
    void oldUserFiles(const QString &place = "bin")
    {
        put(place + "/Settings.ini", kOldSettings);
        put(place + "/Presenters.ini", kOldPresenters);
        put(place + "/Wyv_User_Settings.ini", kOldUnitSettings);
    }
    // The three backups below a folder with the catalogue that lists them.
    void oldBackups(const QString &place)
    {
        // The user's group first, then one name=folder line for each backup, gathered in the loop
        // and written at the end. A layout that wants another catalogue writes over this one
        // afterwards.
        QByteArray catalogue = kOldGroups + "[Directory]\r\n";
        for (const TOldBackup &b : kBackups) {
            catalogue += b.name + QByteArray("=") + b.folder().toLatin1() + "\r\n";
            put(place + "/Backup/" + b.folder() + "/FavVer4.dat", b.favourites());
            // The text names its backup, so a file that landed in the wrong folder shows up in the
            // comparison.
            put(place + "/Backup/" + b.folder() + "/Recent.dat", QByteArray("recent of ") + b.name);
            put(place + "/Backup/" + b.folder() + "/BackupUnit.ini", "[Unit]\r\nId=7\r\nName=Wyv 340\r\n");
        }
        put(place + "/Backup/backup.ini", catalogue);
    }
    // The groups' captions and the listing of the user's catalogue.
    QStringList listed() const
    {
        const TIniFile ini(dir.filePath(user("Backup/backup.ini")));
        QStringList lines, captions;
        for (const TBackupGroup &g : ReadBackupGroups(ini)) captions << g.Caption;
        // A catalogue without groups gives no groups line at all, so it differs from every
        // expected listing that begins with one.
        if (!captions.isEmpty()) lines << "groups=" + captions.join(',');
        // Entries are listed in the order the section gives them. The expected lists rely on this:
        // a backup that comes at a later start stands last.
        for (const QString &key : ini.ReadSection("Directory"))
            lines << key + "=" + ini.ReadString("Directory", key, {});
        return lines;
    }
    // One start, from the folder named, ended the ordinary way; its trace (on the console, which
    // a disk without room still takes).
    QString run(const QString &from, rlim_t largestFile)
    {
        // Turns on the logging category that carries the trace, which is read from standard error
        // below.
        env.insert("QT_LOGGING_RULES", "kx.debugger=true");
        QProcess *p = start({}, {"eng", "WYV"}, dir.filePath(from), largestFile);
        QString console;
        // The form has to be shown and the program has to be catching the terminate signal before
        // it is sent. An earlier signal would simply kill the process, and the exit code would not
        // be that of an ordinary end.
        const bool shown = waitUntil(
            [&] {
                // Also the pause between two looks, at most 20 ms. Reading takes the output out of
                // the process, so the pieces are added up.
                p->waitForReadyRead(20);
                console += QString::fromLocal8Bit(p->readAllStandardError());
                return console.contains("[TfrmMapDownloader.FormShow] END") && catchesTerm(p);
            },
            kStartMs);
        // Only an EXPECT, so a program that never showed its window is still told to end and
        // waited for.
        EXPECT_TRUE(shown) << console.toStdString();
        p->terminate();
        EXPECT_TRUE(p->waitForFinished(kStartMs));
        EXPECT_EQ(p->exitCode(), 0);
        // What was written between the last look and the exit belongs to the trace too.
        return console + QString::fromLocal8Bit(p->readAllStandardError());
    }
    // The rest of the line after the first occurrence of the heading, without the line end. A
    // missing heading gives a null string, which compares equal to "", so a start that carried
    // nothing may leave the heading out.
    static QString traceList(const QString &console, const QString &heading)
    {
        const qsizetype at = console.indexOf(heading);
        return at < 0 ? QString() : console.mid(at + heading.size()).section('\n', 0, 0).trimmed();
    }
    QStringList oldPlaces() const { return filesBelow("bin") + filesBelow("old-start"); }
    // Every file and folder below a folder of the test read-only (or writable again), the folder too.
    void setWritable(const QString &folder, bool writable)
    {
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QStringList all{dir.filePath(folder)};
        // The paths are gathered first and changed afterwards, so the walk does not run over
        // folders whose permissions are changing. next() has to be called before fileInfo() speaks
        // of the new entry. Links are left out because setPermissions would act on what they point
        // to.
        for (QDirIterator it(dir.filePath(folder), QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            if (!it.next().isEmpty() && !it.fileInfo().isSymLink()) all << it.filePath();
        // Read-only takes every write bit away; writable gives back the owner's only, which is
        // enough for removing the files. For a folder that was never laid, setPermissions merely
        // returns false.
        for (const QString &path : all)
            QFile::setPermissions(path, writable ? QFile::permissions(path) | QFile::WriteOwner
                                                 : QFile::permissions(path) & ~write);
    }
};

// One start of the program and what its trace has to say. The starts of a layout run in order,
// each on what the one before it left behind.
struct TStart {
    const char *from;
    rlim_t largestFile;
    QString carried;        // the trace's list of what came, empty: nothing came
    QStringList notCarried; // what the trace says did not come this time
    // Run just before this start, to change the old places between two starts; does nothing unless
    // a layout sets it.
    std::function<void()> before = [] {};
};

// For each layout the folders are cleaned and laid, and each start has its trace and the untouched
// old places checked. The listing, the files and the number of backup folders are checked once,
// after the last start. A last start with an empty list shows that nothing is brought twice.
TEST_F(Upgrade, EveryLayoutBringsTheSettingsAndEveryBackupOnce)
{
    // The limit is on the size of a single file: with 16384 bytes the settings can be written, but
    // no backup's favourites of 20000.
    const rlim_t room = RLIM_INFINITY, noRoom = 16 * 1024;
    // The trace of a start that brings every backup: the catalogue first, then the folders from
    // the oldest on.
    const QString old = "Backup/backup.ini, " + folders({&kMonday, &kTuesday, &kWednesday});
    // The length is given because the text holds zero bytes, at which a plain string would end.
    // The Evil entry leads out of the backup folder, and the expected listing has no line for it.
    const QByteArray damaged =
        QByteArray("\x00\xff[Direc\x00tory]\r\nMon", 19) + "\r\n[Directory]\r\nEvil=../../bin\r\n";
    // Joined with commas and split again in the layouts, so neither these names nor the dates in
    // byDate may contain one.
    const QString byName =
        "Monday=" + kMonday.folder() + ",Tuesday=" + kTuesday.folder() + ",Wednesday=" + kWednesday.folder();
    const QString byDate = kMonday.dated() + "=" + kMonday.folder() + "," + kTuesday.dated() + "=" + kTuesday.folder() +
                           "," + kWednesday.dated() + "=" + kWednesday.folder();
    // One row for each old installation: how it is laid, the starts made on it, and what the
    // user's folder holds after the last of them. The listed entries also give the number of
    // backup folders expected there.
    const struct {
        const char *what;
        std::function<void()> lay;
        std::vector<TStart> starts;
        QStringList listed;
        std::map<QString, QByteArray> files; // of the user's folder; "<none>": not there
        QStringList settings, presenters;    // what the user's files hold after the last start; "!": does not
        QStringList writable = {};           // of the user's folder: the user's to change
    } layouts[] = {
        {"the old files left in place",
         [&] {
             shipBesideTheProgram();
             oldUserFiles();
             oldBackups("bin");
         },
         {{"bin", room, "Settings.ini, Presenters.ini, Wyv_User_Settings.ini, " + old, {}}, {"bin", room, "", {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Backup/" + kMonday.folder() + "/FavVer4.dat", kMonday.favourites()},
          {"Backup/" + kWednesday.folder() + "/BackupUnit.ini", "[Unit]\r\nId=7\r\nName=Wyv 340\r\n"},
          {"Wyv_User_Settings.ini", kOldUnitSettings}},
         {"Mercator=1", "DayNight=1"},
         {"BrushColor=255"}},
        // the groups and the colours ship under names of their own: the user's catalogue stays with
        // the names the user gave the backups, and the user's colours and globe view come
        {"the new program folder copied over the old one",
         [&] {
             // The old files are laid first and the shipped ones put over them, the reverse of the
             // layout before. The expectations are the same, so the order must make no difference.
             oldUserFiles();
             oldBackups("bin");
             shipBesideTheProgram();
         },
         {{"bin", room, "Settings.ini, Presenters.ini, Wyv_User_Settings.ini, " + old, {}}, {"bin", room, "", {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Backup/" + kTuesday.folder() + "/FavVer4.dat", kTuesday.favourites()},
          {"Backup/" + kTuesday.folder() + "/Recent.dat", "recent of Tuesday"}},
         {"Mercator=1", "DayNight=1"},
         {"BrushColor=255"}},
        // the last release carried the settings of a copied-over folder, recorded that it was done
        // and never looked again
        {"the new program folder copied over the old one, the settings carried by the last release",
         [&] {
             oldUserFiles();
             oldBackups("bin");
             shipBesideTheProgram();
             // that release's copy shipped its catalogue and colours where the user's were
             put("bin/Backup/backup.ini", get("bin/BackupGroups.ini"));
             // The user's colours and backup names are gone from the old folder now, so this
             // layout expects another BrushColor and the backups listed by date under the shipped
             // groups.
             put("bin/Presenters.ini", get("bin/Colours.ini"));
             // The two settings files are already with the user and the record below names them as
             // carried, so the first start may list only the catalogue and the backups. The record
             // must not keep the program from looking for those.
             put(user("Settings.ini"), kOldSettings);
             put(user("Wyv_User_Settings.ini"), kOldUnitSettings);
             put(user("CarriedOver.ini"), "[CarriedOver]\r\nProgramFolder=" + dir.filePath("bin").toUtf8() +
                                              "\r\nCurrentFolder=" + dir.filePath("bin").toUtf8() +
                                              "\r\nFiles=Settings.ini,Wyv_User_Settings.ini\r\n");
         },
         {{"bin", room, old, {}}, {"bin", room, "", {}}},
         QStringList{kShippedGroups} + byDate.split(','),
         {{"Backup/" + kWednesday.folder() + "/FavVer4.dat", kWednesday.favourites()},
          {"Wyv_User_Settings.ini", kOldUnitSettings}},
         {"Mercator=1"},
         {"BrushColor=10547455"}},
        {"the earlier version started from another folder: first from the program's, then from that one",
         [&] {
             // Settings in one place and backups in the other: the start from "bin" finds only the
             // settings, and the backups come once the program is started from "old-start". Two
             // further starts, one from each, bring nothing.
             shipBesideTheProgram();
             oldUserFiles();
             oldBackups("old-start");
         },
         {{"bin", room, "Settings.ini, Presenters.ini, Wyv_User_Settings.ini", {}},
          {"old-start", room, old, {}},
          {"old-start", room, "", {}},
          {"bin", room, "", {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Backup/" + kWednesday.folder() + "/FavVer4.dat", kWednesday.favourites()}},
         {"Mercator=1"},
         {"BrushColor=255"}},
        // a new version installed in another folder, started once from the earlier version's
        // folder as the README says: its settings come with its backups
        {"the new version elsewhere, started from the earlier version's folder",
         [&] {
             shipBesideTheProgram();
             oldUserFiles("old-start");
             oldBackups("old-start");
         },
         {{"old-start", room, "Settings.ini, Presenters.ini, Wyv_User_Settings.ini, " + old, {}},
          {"bin", room, "", {}},
          {"old-start", room, "", {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Wyv_User_Settings.ini", kOldUnitSettings}},
         {"Mercator=1", "DayNight=1"},
         {"BrushColor=255"}},
        // its own Monday under the old one's folder; Settings.ini without Presenters.ini
        {"the user's folder already holding newer files",
         [&] {
             shipBesideTheProgram();
             oldUserFiles();
             oldBackups("bin");
             // With a Settings.ini of the user's own, the old Presenters.ini stays behind although
             // the user has none; the two lines with "!" below check that.
             put(user("Settings.ini"), "[Projection]\r\nMercator=0\r\n");
             put(user("Wyv_User_Settings.ini"), "newer");
             // The same folder number stands for two different Mondays. The user's keeps folder
             // and name, and the old one comes under the next number, 1243760641, as "Monday (2)".
             // The user's catalogue is added to rather than replaced, so the trace does not name
             // backup.ini.
             put(user("Backup/backup.ini"),
                 kOldGroups + "[Directory]\r\nMonday=" + kMonday.folder().toLatin1() + "\r\n");
             put(user("Backup/" + kMonday.folder() + "/FavVer4.dat"), "my own monday");
         },
         {{"bin",
           room,
           "Backup/" + QString::number(kMonday.folder().toUInt() + 1) + ", " + folders({&kTuesday, &kWednesday}),
           {}}},
         {"groups=Favourites", "Monday=" + kMonday.folder(),
          "Monday (2)=" + QString::number(kMonday.folder().toUInt() + 1), "Tuesday=" + kTuesday.folder(),
          "Wednesday=" + kWednesday.folder()},
         {{"Backup/" + kMonday.folder() + "/FavVer4.dat", "my own monday"},
          {"Backup/" + QString::number(kMonday.folder().toUInt() + 1) + "/FavVer4.dat", kMonday.favourites()},
          {"Wyv_User_Settings.ini", "newer"}},
         {"Mercator=0"},
         {"!Scale=2.35e-05", "!BrushColor=255"}},
        {"a damaged old catalogue",
         [&] {
             shipBesideTheProgram();
             oldBackups("old-start");
             // Written over the catalogue oldBackups() made. The backups have to be found by their
             // folders alone, so they get dated names and the shipped groups.
             put("old-start/Backup/backup.ini", damaged);
         },
         {{"old-start", room, old, {}}},
         QStringList{kShippedGroups} + byDate.split(','),
         {{"Backup/" + kMonday.folder() + "/FavVer4.dat", kMonday.favourites()}},
         {},
         {}},
        {"a half-written old catalogue: cut in Tuesday's line",
         [&] {
             shipBesideTheProgram();
             oldBackups("old-start");
             // Tuesday's line ends after five digits, Tuesday=12438, and Wednesday has none. The
             // cut entry stays in the listing as it is, while the two folders without a whole
             // entry are added under their dates.
             put("old-start/Backup/backup.ini", kOldGroups + "[Directory]\r\nMonday=" + kMonday.folder().toLatin1() +
                                                    "\r\nTuesday=" + kTuesday.folder().left(5).toLatin1());
         },
         {{"old-start", room, old, {}}},
         {"groups=Favourites", "Monday=" + kMonday.folder(), "Tuesday=" + kTuesday.folder().left(5),
          kTuesday.dated() + "=" + kTuesday.folder(), kWednesday.dated() + "=" + kWednesday.folder()},
         {{"Backup/" + kWednesday.folder() + "/Recent.dat", "recent of Wednesday"}},
         {},
         {}},
        {"no room for the backups at the first start, room at the next",
         [&] {
             // None of the backups fits at the first start, and the catalogue is not carried
             // without them either: it comes with the backups at the second.
             shipBesideTheProgram();
             oldUserFiles();
             oldBackups("bin");
         },
         {{"bin",
           noRoom,
           "Settings.ini, Presenters.ini, Wyv_User_Settings.ini",
           {"bin/Backup/" + kMonday.folder(), "bin/Backup/" + kTuesday.folder(), "bin/Backup/" + kWednesday.folder()}},
          {"bin", room, old, {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Backup/" + kMonday.folder() + "/FavVer4.dat", kMonday.favourites()}},
         {"Mercator=1"},
         {"BrushColor=255"}},
        {"a backup file that cannot be read at the first start, and can at the next",
         [&] {
             shipBesideTheProgram();
             oldBackups("bin");
             QFile::remove(dir.filePath("bin/Backup/" + kTuesday.folder() + "/Recent.dat"));
             // The link points to itself, so opening it fails whatever rights the test runs with.
             // One unreadable file holds back the whole Tuesday backup, not just that file.
             QFile::link("Recent.dat", dir.filePath("bin/Backup/" + kTuesday.folder() + "/Recent.dat"));
         },
         {{"bin", room, "Backup/backup.ini, " + folders({&kMonday, &kWednesday}), {"bin/Backup/" + kTuesday.folder()}},
          {"bin",
           room,
           "Backup/" + kTuesday.folder(),
           {},
           [&] {
               // The link has to go first, as writing through it would fail like reading. Tuesday
               // then comes under its old name, added after Wednesday.
               QFile::remove(dir.filePath("bin/Backup/" + kTuesday.folder() + "/Recent.dat"));
               put("bin/Backup/" + kTuesday.folder() + "/Recent.dat", "recent of Tuesday");
           }}},
         QStringList{"groups=Favourites", "Monday=" + kMonday.folder(), "Wednesday=" + kWednesday.folder(),
                     "Tuesday=" + kTuesday.folder()},
         {{"Backup/" + kTuesday.folder() + "/Recent.dat", "recent of Tuesday"}},
         {},
         {}},
        // a write-protected drive (modes 0444 and 0555); what comes is the user's to change
        {"a read-only old folder",
         [&] {
             shipBesideTheProgram();
             oldUserFiles();
             oldBackups("old-start");
             // Only after everything is laid, as nothing could be written there later. One start
             // has to take the backups from here and the settings from "bin"; a copy that kept the
             // permissions would leave the user with files that cannot be changed.
             setWritable("old-start", false);
             setWritable("bin", false);
         },
         {{"old-start", room, "Settings.ini, Presenters.ini, Wyv_User_Settings.ini, " + old, {}}},
         QStringList{"groups=Favourites"} + byName.split(','),
         {{"Backup/" + kMonday.folder() + "/FavVer4.dat", kMonday.favourites()}},
         {"Mercator=1"},
         {"BrushColor=255"},
         {"Settings.ini", "Presenters.ini", "Wyv_User_Settings.ini", "Backup/backup.ini", "Backup/" + kMonday.folder(),
          "Backup/" + kMonday.folder() + "/FavVer4.dat", "Backup/" + kMonday.folder() + "/BackupUnit.ini"}},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.what);
        clean();
        layout.lay();
        for (const TStart &s : layout.starts) {
            SCOPED_TRACE(std::string("started from ") + s.from);
            s.before();
            // Taken after before(), which may itself change the old places; from here on only the
            // program could.
            const QStringList before = oldPlaces();
            const QString console = run(s.from, s.largestFile);
            EXPECT_EQ(traceList(console, "carried over from an earlier version: "), s.carried);
            const QString notCarried = traceList(console, "not carried over, tried again at the next start: ");
            // Counts the entries by their separators: three folders have two, and 2 + 1 = 3; an
            // empty list gives 0 + 0 = 0.
            EXPECT_EQ(notCarried.count(", ") + !notCarried.isEmpty(), s.notCarried.size()) << notCarried.toStdString();
            for (const QString &source : s.notCarried)
                EXPECT_TRUE(notCarried.contains(dir.filePath(source))) << notCarried.toStdString();
            EXPECT_EQ(oldPlaces(), before) << "the old places are only read";
        }
        EXPECT_EQ(listed(), layout.listed);
        for (const auto &[name, bytes] : layout.files) EXPECT_EQ(get(user(name)), bytes) << name.toStdString();
        // A leading "!" is cut off by mid(1) and turns the check round: "!BrushColor=255" passes
        // only if the file does not contain BrushColor=255.
        for (const auto &[file, texts] :
             {std::pair{"Settings.ini", layout.settings}, {"Presenters.ini", layout.presenters}})
            for (const QString &text : texts)
                EXPECT_EQ(get(user(file)).contains(text.mid(text.startsWith('!')).toLatin1()), !text.startsWith('!'))
                    << file << ": " << text.toStdString() << "\n"
                    << get(user(file)).toStdString();
        for (const QString &name : layout.writable)
            EXPECT_TRUE(QFileInfo(dir.filePath(user(name))).permissions() & QFile::WriteOwner) << name.toStdString();
        // Every backup folder needs exactly one entry with a whole ten-digit number, so a second
        // copy or a folder nobody listed fails here. Tuesday=12438 of the half-written catalogue
        // has five digits and is not counted.
        const QStringList backups = QDir(dir.filePath(user("Backup"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(backups.size(), layout.listed.filter(QRegularExpression("=\\d{10}$")).size())
            << backups.join(',').toStdString();
        // Needed before the next clean(), which could not empty read-only folders. The checks
        // above do not leave the test when they fail, so this is reached all the same.
        setWritable("bin", true);
        setWritable("old-start", true);
    }
}

} // namespace

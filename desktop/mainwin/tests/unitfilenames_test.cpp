// Every name a unit holds goes to the PC and back unchanged: the formatting update, run from the
// menu as a person runs it, puts each file back byte for byte under its own name (accents,
// umlauts, Nordic letters, spaces, upper case, names that differ only in case, a trailing dot or
// blank, characters and device names Windows refuses, letters the PC's code page lacks, the
// firmware's own code page, deep folders) and the folders that held nothing; its messages name
// the files as the unit has them; a file the unit rewrote at its reset goes back as it is then,
// however alike in size; a run cut while it puts the files back puts back every name when run
// again. File > Backup and File > Restore keep the names too, and an earlier version's backup,
// which holds each file under the unit's own name, still restores.
#include "cablecut_update_fixture.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupCatalog.h"
#include "uBackupAs.h"
#include "uBackupRecord.h"
#include "uIniFile.h"
#include "uRestoreSelection.h"
#include "uUnitNames.h"

#include <QLabel>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// One file of the unit's memory: its path there as the bytes its storage holds ("/" separated).
struct TNamedFile {
    const char *kind;
    std::string path;
    int size;
};

const TNamedFile kNamedFiles[] = {
    {"accents", "Meine Touren/café crème.dat", 700},
    {"a Nordic letter, longer than a transfer step", "Meine Touren/Sommer/Tour nach Århus.gpx", 20000},
    {"umlauts and a sharp s", "notes/2026/Dezember/Übersicht Straße.txt", 900},
    {"spaces", "Meine Touren/Sommer/Tour am See 2.gpx", 300},
    {"upper case", "notes/WICHTIG.TXT", 250},
    {"names that differ only in case (1)", "notes/Liste.txt", 310},
    {"names that differ only in case (2)", "notes/liste.txt", 320},
    {"names that differ only in case (3)", "notes/LISTE.TXT", 330},
    {"a trailing dot", "notes/Entwurf.", 200},
    {"a trailing blank, the same safe name as the dot's", "notes/Entwurf ", 210},
    {"characters Windows refuses", "notes/Frage: wohin?.txt", 220},
    {"a device name", "notes/con.txt", 230},
    {"an equals sign", "notes/a=b.txt", 235},
    {"letters the PC's code page lacks", "Reisen/Łódź.gpx", 240},
    {"a name ending like the PC's partial copies", "Reisen/Route.tmp", 190},
    {"a folder with a trailing dot", "Ablage./Rechnung.pdf", 260},
    {"deep folders", "tief/1/2/3/4/5/6/7/8/unten.txt", 270},
    {"bytes of the firmware's own code page", "notes/\xE9t\xE9.txt", 280},
};

// Folders of the memory that hold nothing.
const char *const kEmptyFolders[] = {"Leer", "Meine Touren/Winter", "Ablage./leer ", "tief/1/2/3/4/5/6/7/8/9"};

// The folders at the memory's root the table's files and folders are in; the update's own files
// are elsewhere.
const std::set<std::string> kTopFolders = {"Meine Touren", "notes", "Reisen", "Ablage.", "tief", "Leer"};

QByteArray namedBytes(const TNamedFile &f)
{
    QByteArray bytes = QByteArray::fromStdString(f.path) + " of the user ";
    for (int i = 0; bytes.size() < f.size; ++i) bytes += char('a' + (i * 7 + f.size) % 26);
    return bytes;
}

QByteArray readRaw(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(no such file)";
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

void writeRaw(const fs::path &path, const QByteArray &bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.constData(), bytes.size());
}

// The unit's path of a file as its messages and lists name it.
QString shown(const std::string &path) { return QString::fromStdString(path).replace('/', '\\'); }

class UnitFileNames : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        SetBackupPollScale(1);
        layFiles("Wyv 340", {});
        extra = [this](const QString &unit) {
            const fs::path memory = fs::path(unit.toStdString()) / "a";
            for (const TNamedFile &f : kNamedFiles) writeRaw(memory / f.path, namedBytes(f));
            for (const char *folder : kEmptyFolders) fs::create_directories(memory / folder);
            // a storage that tells names apart by case, or no unit could hold the three lists
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "CaseSensitive", "1"));
            if (more) more(unit);
        };
        formatDue();
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        CableCutUpdateWindow::TearDown();
        // a name of the firmware's code page is no name Qt's own removal can say
        std::error_code ec;
        fs::remove_all(units.toStdString(), ec);
    }
    fs::path memory() const { return fs::path(unitRoot().toStdString()) / "a"; }
    // Every file of the table on the unit with its bytes, each empty folder there, and nothing
    // else in their folders: no copy's safe name, no temporary.
    void expectEveryNameOnTheUnit()
    {
        std::set<std::string> expected;
        for (const TNamedFile &f : kNamedFiles) {
            EXPECT_TRUE(readRaw(memory() / f.path) == namedBytes(f)) << f.kind << ": " << f.path;
            expected.insert(f.path);
        }
        for (const char *folder : kEmptyFolders) EXPECT_TRUE(fs::is_directory(memory() / folder)) << folder;
        std::error_code ec;
        for (const std::string &top : kTopFolders)
            for (fs::recursive_directory_iterator it(memory() / top, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file()) {
                    EXPECT_TRUE(expected.count(it->path().lexically_relative(memory()).string()))
                        << "a file the unit did not hold: " << it->path().lexically_relative(memory()).string();
                }
    }
    // Runs the update from the menu; what it said.
    QString runUpdate(TfrmMapDownloader &w)
    {
        TMessageCollector messages;
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        messages.collectOpen(w);
        return messages.all();
    }
    std::function<void(const QString &unit)> more; // what else a test's unit holds
};

// From the menu: asked first, then every name back byte for byte, the empty folders too, and the
// copies on the PC gone once all are back.
TEST_F(UnitFileNames, EveryNameBackByteForByteAfterTheUpdate)
{
    TfrmMapDownloader &w = fresh();
    const QString said = runUpdate(w);
    EXPECT_TRUE(said.startsWith("The update formats the unit's memory. Everything on it")) << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression("Updated on the unit:\n- the boot loader"))) << said.toStdString();
    expectEveryNameOnTheUnit();
    int left = 0;
    for (QDirIterator it(savedCopies(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++left;
    EXPECT_EQ(left, 0) << "the copies go once all are back";
}

// A file the unit will not give stops the update before anything is changed, and the message
// names it as the unit has it, not in another code page's letters.
TEST_F(UnitFileNames, TheMessageNamesAFileAsTheUnitHasIt)
{
    // a name in UTF-8, one beyond the PC's code page and one the PC keeps under a safe name (the
    // unit's refusal is set by a key without regard to case or trailing blanks)
    const char *const refused[] = {"Meine Touren/café crème.dat", "Reisen/Łódź.gpx", "notes/Frage: wohin?.txt"};
    for (const char *path : refused) {
        SCOPED_TRACE(path);
        more = [this, path](const QString &) {
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\" + shown(path).toStdString(), "40"));
        };
        TfrmMapDownloader &w = fresh();
        const QString said = runUpdate(w);
        EXPECT_TRUE(said.contains("The unit was not updated")) << said.toStdString();
        EXPECT_TRUE(said.contains("(cannot save " + shown(path) + ")")) << said.toStdString();
        EXPECT_FALSE(said.contains(QChar(0xC3))) << "a name in another code page's letters: " << said.toStdString();
        expectEveryNameOnTheUnit();
    }
}

// The unit rewrites a file at its reset, to the same size: the copy saved before is not the file
// any more, and the check before the format finds it by its content, fetches it again and puts
// back the file as the unit had it then.
TEST_F(UnitFileNames, AFileTheUnitRewroteAtItsResetGoesBackAsItWasThen)
{
    unit.name = "Wyv 320"; // a model that asks the user to reset it: the window waits meanwhile
    const TNamedFile &rewritten = kNamedFiles[0];
    QByteArray later = namedBytes(rewritten);
    later.replace(later.size() - 5, 5, "LATER");
    TfrmMapDownloader &w = fresh();
    QTimer atReset;
    const fs::path file = memory() / rewritten.path;
    const QString folder = unitRoot();
    QObject::connect(&atReset, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(folder + "/resetting")) return;
        atReset.stop();
        writeRaw(file, later);
    });
    atReset.start(1);
    const QString said = runUpdate(w);
    EXPECT_TRUE(said.contains(QRegularExpression("Updated on the unit"))) << said.toStdString();
    EXPECT_FALSE(atReset.isActive()) << "the unit was never reset";
    EXPECT_TRUE(readRaw(file) == later) << "the copy made before the reset went back";
}

// The cable pulled while the files go back after the format: run again, the update puts back
// every name from the copies alone, under the unit's names, and the empty folders.
TEST_F(UnitFileNames, ARunCutWhileItPutsTheFilesBackPutsBackEveryNameWhenRunAgain)
{
    std::vector<std::string> calls;
    {
        TfrmMapDownloader &w = fresh();
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        ASSERT_TRUE(runUpdate(w).contains(QRegularExpression("Updated on the unit")));
        calls = unitCalls(units.toStdString(), 0);
        stopCounting();
    }
    // a few files back, the rest on the PC only
    auto sent = std::find(calls.begin(), calls.end(), "PelladorFormatMedia");
    for (int file = 0; file < 12 && sent != calls.end(); ++file) sent = std::find(sent + 1, calls.end(), "PelladorLoadFile");
    ASSERT_NE(sent, calls.end());
    TfrmMapDownloader &w = fresh();
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, long(sent - calls.begin()) + 1));
    const QString cut = runUpdate(w);
    stopCounting();
    EXPECT_FALSE(cut.contains("Updated on the unit")) << cut.toStdString();
    EXPECT_TRUE(std::any_of(std::begin(kNamedFiles), std::end(kNamedFiles),
                            [this](const TNamedFile &f) { return !fs::exists(memory() / f.path); }))
        << "every file was back before the cut: the case is not reached";
    // the copies waiting on the PC have names a Windows PC holds, one in a folder for each file
    QMap<QString, QStringList> inFolder;
    for (QDirIterator it(savedCopies(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo copy(it.next());
        EXPECT_TRUE(PcHoldsName(copy.fileName())) << "a name a Windows PC does not hold: " << copy.fileName().toStdString();
        QStringList &names = inFolder[copy.path()];
        EXPECT_FALSE(names.contains(copy.fileName(), Qt::CaseInsensitive))
            << "one name for two files on a Windows PC: " << copy.filePath().toStdString();
        names << copy.fileName();
    }
    seeUnitAgain(w);
    const QString again = runUpdate(w);
    EXPECT_TRUE(again.contains(QRegularExpression("Updated on the unit"))) << again.toStdString();
    expectEveryNameOnTheUnit();
}

// The catalogue's groups name files of every kind the catalogue can hold (its 8-bit characters,
// no trailing blank: its fields are trimmed).
const char *const kBackedUp[] = {"Meine Touren/café crème.dat", "Meine Touren/Sommer/Tour nach Århus.gpx",
                                 "notes/Liste.txt",            "notes/liste.txt",
                                 "notes/Entwurf.",             "notes/Frage: wohin?.txt",
                                 "notes/con.txt",              "notes/a=b.txt",
                                 "tief/1/2/3/4/5/6/7/8/unten.txt"};

// Every text the progress dialog's minor title showed, as it was drawn.
class TMinorTitles : public QObject {
  public:
    TMinorTitles() { qApp->installEventFilter(this); }
    ~TMinorTitles() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *label = qobject_cast<QLabel *>(o);
            e->type() == QEvent::Paint && label && label->objectName() == QLatin1String("lblMinorTitle") &&
            !shown.contains(label->text()))
            shown << label->text();
        return false;
    }
    QStringList shown;
};

const TNamedFile &named(const std::string &path)
{
    return *std::find_if(std::begin(kNamedFiles), std::end(kNamedFiles), [&](const TNamedFile &f) { return f.path == path; });
}

class UnitFileNamesBackedUp : public UnitFileNames {
  protected:
    void catalogue()
    {
        QDir().mkpath(dir.filePath("Backup"));
        TIniFile ini(dir.filePath("Backup/backup.ini"));
        QStringList line = {QString::number(std::size(kBackedUp))};
        for (const char *path : kBackedUp) line << shown(path);
        line << "Own files" << "clBlue" << "The user's own files";
        ini.WriteString("BackupFiles", "1", line.join(','));
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Each file of the catalogue on the unit another now.
    void overwriteOnUnit()
    {
        for (const char *path : kBackedUp) writeRaw(memory() / path, "changed since");
    }
    void expectBackedUpOnUnit()
    {
        for (const char *path : kBackedUp) EXPECT_TRUE(readRaw(memory() / path) == namedBytes(named(path))) << path;
    }
    QString restoreFromMenu(TfrmMapDownloader &w)
    {
        TMessageCollector messages(kForms);
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
        messages.collectOpen(w);
        return messages.all();
    }
    // File > Backup from the menu, said done; the backup's name and folder in the catalogue's listing.
    void backUpFromMenu(TfrmMapDownloader &w, QString &name, QString &folder)
    {
        TMessageCollector messages(kForms);
        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
        messages.collectOpen(w);
        ASSERT_TRUE(messages.all().contains(QRegularExpression("^Your Wyv is backed up as \"[^\"]*\".$")))
            << messages.all().toStdString();
        const TIniFile listing(dir.filePath("Backup/backup.ini"));
        const QStringList made = listing.ReadSection("Directory");
        ASSERT_EQ(made.size(), 1);
        name = made[0];
        folder = dir.filePath("Backup/" + listing.ReadString("Directory", made[0], {}));
    }
    const QStringList kForms = {"frmBackup", "frmBackupAs", "frmRestoreSelection"};
};

// File > Backup keeps every name the catalogue gives, each under a name the PC holds; File >
// Restore puts each back under the unit's own.
TEST_F(UnitFileNamesBackedUp, BackupAndRestoreKeepEveryName)
{
    TfrmMapDownloader &w = fresh();
    catalogue();
    TMinorTitles titles;
    QString made, folder;
    ASSERT_NO_FATAL_FAILURE(backUpFromMenu(w, made, folder));
    for (QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString name = QFileInfo(it.next()).fileName();
        EXPECT_TRUE(PcHoldsName(name)) << "a name a Windows PC does not hold: " << name.toStdString();
    }
    overwriteOnUnit();
    const QString said = restoreFromMenu(w);
    EXPECT_TRUE(said.contains("is restored to your Wyv")) << said.toStdString();
    expectBackedUpOnUnit();
    // the progress names each file as the unit has it, at its backup and at its restore
    EXPECT_EQ(titles.shown.filter("Frage: wohin?.txt...").size(), 2) << titles.shown.join(" | ").toStdString();
    EXPECT_TRUE(titles.shown.filter("Frage_").isEmpty()) << titles.shown.join(" | ").toStdString();
}

// Names a catalogue line cannot hold as they are, beside every name of the table: written as the
// update's record writes them, each is backed up and restored under its own name.
const TNamedFile kCatalogueOnly[] = {
    {"CJK letters", "notes/日本語のメモ.txt", 330},
    {"an emoji", "notes/Urlaub \xF0\x9F\x8F\x96.txt", 340},
    {"a comma", "notes/Einkauf, Markt.txt", 350},
    {"a leading blank", "notes/ vorn.txt", 360},
    {"a leading blank at the top of the memory", " oben.txt", 365},
    {"a percent sign", "notes/100%.txt", 370},
};

class CatalogueNames : public UnitFileNamesBackedUp {
  protected:
    // Every name of the unit the catalogue names (not the firmware's own code page's bytes).
    std::vector<const TNamedFile *> rows() const
    {
        std::vector<const TNamedFile *> all;
        for (const TNamedFile &f : kNamedFiles)
            if (f.path.find('\xE9') == std::string::npos) all.push_back(&f);
        for (const TNamedFile &f : kCatalogueOnly) all.push_back(&f);
        return all;
    }
};

TEST_F(CatalogueNames, EveryKindOfNameThroughBackupAndRestore)
{
    more = [](const QString &unit) {
        for (const TNamedFile &f : kCatalogueOnly) writeRaw(fs::path(unit.toStdString()) / "a" / f.path, namedBytes(f));
    };
    TfrmMapDownloader &w = fresh();
    QDir().mkpath(dir.filePath("Backup"));
    {
        TIniFile ini(dir.filePath("Backup/backup.ini"));
        QStringList line = {QString::number(rows().size())};
        for (const TNamedFile *f : rows()) line << CatalogueNameText(shown(f->path));
        line << "Own files" << "clBlue" << "The user's own files";
        ini.WriteString("BackupFiles", "1", line.join(','));
        ASSERT_TRUE(ini.UpdateFile());
    }
    QString made, folder;
    ASSERT_NO_FATAL_FAILURE(backUpFromMenu(w, made, folder));
    for (const TNamedFile *f : rows()) writeRaw(memory() / f->path, "changed since");
    EXPECT_EQ(restoreFromMenu(w), "\"" + made + "\" is restored to your Wyv.");
    for (const TNamedFile *f : rows()) EXPECT_TRUE(readRaw(memory() / f->path) == namedBytes(*f)) << f->kind << ": " << f->path;
}

// A catalogue name no copy below the backup's folder can take (it starts at the unit's root or
// steps through "." or ".."), of a file the unit has: the backup names it before it says it is made,
// leaves its group out, and the restore offers only the groups the backup holds whole.
TEST_F(CatalogueNames, ANameNoBackupCanHoldIsSaid)
{
    const struct {
        const char *kind, *entry;
    } cases[] = {
        {"from the root", "\\notes\\Plan.txt"},
        {"back in through ..", "notes\\..\\notes\\Plan.txt"},
        {"through .", "notes\\.\\Plan.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        TfrmMapDownloader &w = fresh();
        QDir(dir.filePath("Backup")).removeRecursively();
        QDir().mkpath(dir.filePath("Backup"));
        const std::map<std::string, QByteArray> was = {
            {"notes/Plan.txt", "plan as backed up"}, {"notes/Liste.txt", "list as backed up"}, {"notes/Andere.txt", "other as backed up"}};
        for (const auto &[path, bytes] : was) writeRaw(memory() / path, bytes);
        {
            TIniFile ini(dir.filePath("Backup/backup.ini"));
            ini.WriteString("BackupFiles", "1", QString("2,") + c.entry + ",notes\\Liste.txt,Plans,clBlue,The plans");
            ini.WriteString("BackupFiles", "2", "1,notes\\Andere.txt,Others,clRed,The others");
            ASSERT_TRUE(ini.UpdateFile());
        }
        QString said;
        {
            TMessageCollector messages(kForms);
            ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
            messages.collectOpen(w);
            said = messages.all();
        }
        const QString made = TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory").value(0);
        ASSERT_FALSE(made.isEmpty()) << said.toStdString();
        EXPECT_EQ(said, "Your Wyv is backed up as \"" + made + "\", without what the backup catalogue names as no "
                                  "backup can hold it: " + c.entry + ". Restoring it offers only the groups it holds "
                                  "whole. Left out with them, as their groups restore only whole: notes\\Liste.txt. "
                                  "These stay on the unit as they are.");
        for (const auto &[path, bytes] : was) writeRaw(memory() / path, "changed since");
        EXPECT_EQ(restoreFromMenu(w), "\"" + made + "\" is restored to your Wyv.");
        EXPECT_EQ(readRaw(memory() / "notes/Andere.txt"), was.at("notes/Andere.txt"));
        // the group the backup does not hold whole is not put back in part
        EXPECT_EQ(readRaw(memory() / "notes/Plan.txt"), QByteArray("changed since"));
        EXPECT_EQ(readRaw(memory() / "notes/Liste.txt"), QByteArray("changed since"));
    }
}

// A catalogue line typed plainly, as a person or an earlier version writes it, with a blank at an
// end of a name: the unit's file of that very name is backed up and restored under it, and one of
// the trimmed name too, so an earlier catalogue's blanks around its names still read.
TEST_F(CatalogueNames, APlainNameWithABlankAtAnEndIsBackedUpUnderItsOwn)
{
    const struct {
        const char *kind;
        const char *line;
        std::vector<TNamedFile> alsoOnUnit;
        std::vector<std::string> restored; // the unit's files the line stands for, each put back byte for byte
        std::vector<std::string> never;    // names of no file of the unit, which no restore may make
    } rows[] = {
        {"a trailing blank", "2,notes\\Entwurf ,notes\\Liste.txt,Plans,clBlue,The plans", {},
         {"notes/Entwurf ", "notes/Liste.txt"}, {"notes/Entwurf"}},
        {"a leading blank at the root", "1, Notiz.txt,Notes,clBlue,The notes", {{"at the root", " Notiz.txt", 380}},
         {" Notiz.txt"}, {"Notiz.txt"}},
        {"blanks around names the unit has trimmed, as an earlier catalogue writes them",
         "2, notes\\Liste.txt , notes\\WICHTIG.TXT ,Plans, clBlue ,The plans", {},
         {"notes/Liste.txt", "notes/WICHTIG.TXT"}, {" notes"}},
        {"both spellings on the unit", "1,notes\\Entwurf ,Drafts,clBlue,The drafts", {{"trimmed", "notes/Entwurf", 390}},
         {"notes/Entwurf ", "notes/Entwurf"}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        more = [&row](const QString &unit) {
            for (const TNamedFile &f : row.alsoOnUnit) writeRaw(fs::path(unit.toStdString()) / "a" / f.path, namedBytes(f));
        };
        TfrmMapDownloader &w = fresh();
        QDir(dir.filePath("Backup")).removeRecursively();
        QDir().mkpath(dir.filePath("Backup"));
        {
            TIniFile ini(dir.filePath("Backup/backup.ini"));
            ini.WriteString("BackupFiles", "1", row.line);
            ASSERT_TRUE(ini.UpdateFile());
        }
        std::map<std::string, QByteArray> was;
        for (const std::string &path : row.restored) was[path] = readRaw(memory() / path);
        for (const auto &[path, bytes] : was) ASSERT_NE(bytes, QByteArray("(no such file)")) << path;
        QString made, folder;
        ASSERT_NO_FATAL_FAILURE(backUpFromMenu(w, made, folder));
        for (const std::string &path : row.restored) writeRaw(memory() / path, "changed since");
        EXPECT_EQ(restoreFromMenu(w), "\"" + made + "\" is restored to your Wyv.");
        for (const auto &[path, bytes] : was) EXPECT_EQ(readRaw(memory() / path), bytes) << "'" << path << "'";
        for (const std::string &path : row.never) EXPECT_FALSE(fs::exists(memory() / path)) << "'" << path << "'";
        if (HasFailure()) return;
    }
}

// A file of a restored group that the backup holds no copy of is named, and the group is not
// called restored whole: an earlier version's backup, which records nothing, may have lost a file
// from its folder, and a backup of this program made before it read a name typed with a blank at its
// end lacks that file. A backup whose record vouches that the unit had no such file says nothing.
TEST_F(CatalogueNames, AFileTheBackupDoesNotHoldIsNamedAtTheRestore)
{
    const char *const plans = "2,notes\\Liste.txt,notes\\WICHTIG.TXT,Plans,clBlue,The plans";
    const char *const others = "1,notes\\con.txt,Others,clRed,The others";
    const struct {
        const char *kind;
        std::vector<const char *> lines;
        std::vector<std::string> held; // the backup's files, as the unit had them
        bool recorded;
        QString said;
        std::vector<std::string> restored, kept; // on the unit after: the backup's bytes, or as they were
    } rows[] = {
        {"an earlier version's backup without one file of a group", {plans, others},
         {"notes/Liste.txt", "notes/con.txt"}, false,
         "\"Monday\" was not restored whole: the backup holds no copy of notes\\WICHTIG.TXT. These files on the unit "
         "are as they were. Restored: notes\\Liste.txt, notes\\con.txt.",
         {"notes/Liste.txt", "notes/con.txt"}, {"notes/WICHTIG.TXT"}},
        {"a backup made before a name typed with a trailing blank was read whole",
         {"2,notes\\Entwurf ,notes\\Liste.txt,Plans,clBlue,The plans"}, {"notes/Liste.txt"}, true,
         "\"Monday\" was not restored whole: the backup holds no copy of notes\\Entwurf . These files on the unit are "
         "as they were. Restored: notes\\Liste.txt.",
         {"notes/Liste.txt"}, {"notes/Entwurf "}},
        {"a recorded backup of a unit that had no such file", {plans, others}, {"notes/Liste.txt", "notes/con.txt"}, true,
         "\"Monday\" is restored to your Wyv.", {"notes/Liste.txt", "notes/con.txt"}, {"notes/WICHTIG.TXT"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        TfrmMapDownloader &w = fresh();
        QDir(dir.filePath("Backup")).removeRecursively();
        const fs::path folder = fs::path(dir.filePath("Backup/1483697583").toStdString());
        QStringList names;
        for (const std::string &path : row.held) {
            writeRaw(folder / path, namedBytes(named(path)));
            names << shown(path);
        }
        if (row.recorded) {
            ASSERT_TRUE(WriteBackupRecord(QString::fromStdString(folder.string()), names));
        }
        {
            TIniFile ini(dir.filePath("Backup/backup.ini"));
            for (size_t i = 0; i < row.lines.size(); ++i) ini.WriteString("BackupFiles", QString::number(i + 1), row.lines[i]);
            ini.WriteString("Directory", "Monday", "1483697583");
            ASSERT_TRUE(ini.UpdateFile());
        }
        for (const std::string &path : row.restored) writeRaw(memory() / path, "changed since");
        for (const std::string &path : row.kept) writeRaw(memory() / path, "the unit's own");
        EXPECT_EQ(restoreFromMenu(w), row.said);
        for (const std::string &path : row.restored)
            EXPECT_EQ(readRaw(memory() / path), namedBytes(named(path))) << "'" << path << "'";
        for (const std::string &path : row.kept) EXPECT_EQ(readRaw(memory() / path), QByteArray("the unit's own")) << "'" << path << "'";
        if (HasFailure()) return;
    }
}

// An earlier version kept each file under the unit's own name and noted nothing else: its backup
// is offered and restored as before.
TEST_F(UnitFileNamesBackedUp, AnEarlierVersionsBackupRestores)
{
    TfrmMapDownloader &w = fresh();
    catalogue();
    const fs::path folder = fs::path(dir.filePath("Backup/1483697583").toStdString());
    for (const char *path : kBackedUp) writeRaw(folder / path, namedBytes(named(path)));
    TIniFile listing(dir.filePath("Backup/backup.ini"));
    listing.WriteString("Directory", "Monday", "1483697583");
    ASSERT_TRUE(listing.UpdateFile());
    overwriteOnUnit();
    const QString said = restoreFromMenu(w);
    EXPECT_TRUE(said.contains("\"Monday\" is restored to your Wyv")) << said.toStdString();
    expectBackedUpOnUnit();
}

} // namespace

// Tests of the unit's names on the link and on the PC: every name the unit holds crosses the link
// as it is, gets a copy's name a Windows PC holds, and comes back from that copy unchanged, also
// from the record alone; an earlier version's copies are found under the unit's own names.
#include "kx_unit_fixture.h"
#include "uNavRAPIImpl.h"
#include "uRestoreMark.h"
#include "uUnitAnswer.h"
#include "uUnitNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

namespace {

struct TNameRow {
    const char *kind;
    QString unit; // the unit's name
    QString pc;   // its copy's, as written out by hand here
    bool pcHolds; // a Windows PC holds the unit's name as it is
};

// The copy's names are the expectations of this table, not what the map computes.
const TNameRow kNames[] = {
    {"accents", QStringLiteral("café crème.dat"), QStringLiteral("café crème.dat"), true},
    {"umlauts and sharp s", QStringLiteral("Übersicht Straße.txt"), QStringLiteral("Übersicht Straße.txt"), true},
    {"Nordic letters", QStringLiteral("Tour nach Århus.gpx"), QStringLiteral("Tour nach Århus.gpx"), true},
    {"the euro sign", QStringLiteral("Kosten in €.txt"), QStringLiteral("Kosten in €.txt"), true},
    {"letters the PC's code page lacks", QStringLiteral("Wycieczka do Łodzi.gpx"), QStringLiteral("Wycieczka do _odzi.gpx"), false},
    {"a character beyond 16 bits", QStringLiteral("Gipfel \U0001F3D4.gpx"), QStringLiteral("Gipfel _.gpx"), false},
    {"a trailing dot", QStringLiteral("Tour."), QStringLiteral("Tour_"), false},
    {"a trailing blank", QStringLiteral("Tour "), QStringLiteral("Tour_"), false},
    {"a device name", QStringLiteral("CON"), QStringLiteral("_CON"), false},
    {"a device name with an extension", QStringLiteral("nul.txt"), QStringLiteral("_nul.txt"), false},
    {"a port name", QStringLiteral("com1.log"), QStringLiteral("_com1.log"), false},
    {"a longer name that is no device", QStringLiteral("COM10.log"), QStringLiteral("COM10.log"), true},
    {"characters Windows refuses", QStringLiteral("a:b*c?.txt"), QStringLiteral("a_b_c_.txt"), false},
    {"quotes and pipes", QStringLiteral("<x>|\"y\".txt"), QStringLiteral("_x___y_.txt"), false},
    {"a control character", QStringLiteral("tab\there"), QStringLiteral("tab_here"), false},
    {"a name like a partial copy", QStringLiteral("export.tmp"), QStringLiteral("export.tmp_"), true},
    {"a name the firmware wrote in its code page",
     QString(QChar(0xDCE9)) + QStringLiteral("t") + QChar(0xDCE9) + QStringLiteral(".txt"), QStringLiteral("_t_.txt"), false},
};

class UnitNamesOnThePC : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

TEST_F(UnitNamesOnThePC, EveryNameGetsOneThePCHoldsAndComesBack)
{
    for (const TNameRow &row : kNames) {
        SCOPED_TRACE(row.kind);
        const QString folder = dir.filePath(QString::fromLatin1(row.kind));
        const QString unitPath = QStringLiteral("Meine Touren\\") + row.unit;
        QString pc;
        {
            TUnitNames names(folder);
            ASSERT_TRUE(names.PcPath(unitPath, pc));
            EXPECT_EQ(pc.toStdString(), (folder + QStringLiteral("/Meine Touren/") + row.pc).toStdString());
            EXPECT_EQ(names.UnitPath(pc), unitPath);
            ASSERT_TRUE(names.Save());
        }
        EXPECT_TRUE(PcHoldsName(row.pc));
        EXPECT_EQ(PcHoldsName(row.unit), row.pcHolds);
        // a later run, or a restore, knows the names from the record alone
        const TUnitNames later(folder);
        QString found;
        ASSERT_TRUE(later.FindPcPath(unitPath, found));
        EXPECT_EQ(found, pc);
        EXPECT_EQ(later.UnitPath(pc).toStdString(), unitPath.toStdString());
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/UnitNames.txt")), row.unit != row.pc);
    }
}

// A Windows PC keeps one of two names that differ only in case: the second gets a name of its
// own, also beside a copy an earlier run left, and each comes back as the unit wrote it.
TEST_F(UnitNamesOnThePC, NamesThatDifferOnlyInCaseGetACopyEach)
{
    const QString folder = dir.filePath("case");
    QDir().mkpath(folder + "/Notes");
    QFile earlier(folder + "/Notes/README.TXT");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    TUnitNames names(folder);
    QString a, b, c, d;
    ASSERT_TRUE(names.PcPath("Notes\\Readme.txt", a));
    ASSERT_TRUE(names.PcPath("Notes\\readme.txt", b));
    ASSERT_TRUE(names.PcPath("Notes\\README.TXT", c));
    ASSERT_TRUE(names.PcPath("notes\\x.txt", d));
    QString record;
    ASSERT_TRUE(names.PcPath("UnitNames.txt", record));
    EXPECT_EQ(record, folder + "/UnitNames~2.txt") << "the record's own name is taken";
    EXPECT_EQ(a, folder + "/Notes/Readme~2.txt");
    EXPECT_EQ(b, folder + "/Notes/readme~3.txt");
    EXPECT_EQ(c, folder + "/Notes/README.TXT") << "the copy an earlier run left is this file's";
    EXPECT_EQ(d, folder + "/notes~2/x.txt") << "a folder's name is the folder's own";
    ASSERT_TRUE(names.Save());
    const TUnitNames later(folder);
    for (const QString &unit : {QStringLiteral("Notes\\Readme.txt"), QStringLiteral("Notes\\readme.txt"), QStringLiteral("Notes\\README.TXT"), QStringLiteral("notes\\x.txt")}) {
        QString pc;
        ASSERT_TRUE(later.FindPcPath(unit, pc));
        EXPECT_EQ(later.UnitPath(pc).toStdString(), unit.toStdString());
    }
}

// Copies the earlier versions made hold each file under the unit's own name, without a record:
// they are found there, whatever the name.
TEST_F(UnitNamesOnThePC, AnEarlierVersionsCopiesAreFoundUnderTheUnitsNames)
{
    const TUnitNames names(dir.path());
    for (const QString &unit : {QStringLiteral("Meine Touren\\café crème.dat"), QStringLiteral("Tour."), QStringLiteral("a/b/CON")}) {
        QString pc;
        ASSERT_TRUE(names.FindPcPath(unit, pc));
        EXPECT_EQ(pc, dir.path() + "/" + QString(unit).replace('\\', '/'));
        EXPECT_EQ(names.UnitPath(pc), QString(unit).replace('/', '\\'));
    }
}

TEST_F(UnitNamesOnThePC, APathThatLeavesTheFolderGetsNoCopy)
{
    TUnitNames names(dir.path());
    for (const QString &unit : {QStringLiteral(""), QStringLiteral("..\\x.dat"), QStringLiteral("a\\..\\..\\x.dat"), QStringLiteral("\\x.dat"), QStringLiteral("C:\\x.dat"), QStringLiteral("a\\.\\x")}) {
        QString pc;
        EXPECT_FALSE(names.PcPath(unit, pc)) << unit.toStdString();
        EXPECT_FALSE(names.FindPcPath(unit, pc)) << unit.toStdString();
    }
}

// The record's text keeps every wide name, also one no UTF-8 can say; its ASCII form is read back
// by a reader of the PC's 8-bit code page.
TEST_F(UnitNamesOnThePC, TheRecordsTextKeepsEveryWideName)
{
    const QString names[] = {QStringLiteral("café crème.dat"), QStringLiteral("100% sure; really.txt"), QStringLiteral("a\tb\nc"),
                             QStringLiteral("Gipfel \U0001F3D4.gpx"), QString(QChar(0xDC80)) + QStringLiteral("x"),
                             QString(QChar(0xD800)), QString(QChar(0xDFFF)) + QChar(0xD800) + QStringLiteral("%")};
    for (const QString &name : names) {
        EXPECT_EQ(UnitNameFromText(UnitNameText(name)), name);
        const QByteArray ascii = UnitNameText(name, true);
        EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << ascii.toStdString();
        EXPECT_EQ(UnitNameFromText(ascii), name);
    }
    EXPECT_EQ(UnitNameText(QStringLiteral("café")), QByteArray("caf\xC3\xA9"));
    EXPECT_EQ(UnitNameText(QStringLiteral("café"), true), QByteArray("caf%00E9"));
}

// The same name found among the unit's files: its own spelling first; one that differs only in case
// where the unit does not list that spelling itself.
TEST_F(UnitNamesOnThePC, AUnitPathIsFoundAtItsOwnSpelling)
{
    const QStringList names = {"FavVer4.dat", "Notes.txt", "notes.txt"};
    EXPECT_EQ(IndexOfUnitPath(names, "notes.txt", {"Notes.txt", "notes.txt"}), 2);
    EXPECT_EQ(IndexOfUnitPath(names, "favver4.dat", {"favver4.dat"}), 0);
    EXPECT_EQ(IndexOfUnitPath(names, "favver4.dat", {"favver4.dat", "FavVer4.dat"}), -1);
    EXPECT_EQ(IndexOfUnitPath(names, "other.dat"), -1);
}

class UnitNamesOnTheLink : public TUnitFixture {
  protected:
    void SetUp() override
    {
        TUnitFixture::SetUp();
        addUnit({});
        session = connect();
        ASSERT_NE(session, nullptr);
    }
    void putRaw(const std::string &relative, const QByteArray &bytes)
    {
        const std::filesystem::path path = std::filesystem::path(unitPath(0, "a").toStdString()) / relative;
        std::filesystem::create_directories(path.parent_path());
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    QByteArray pulled(const QString &devicePath)
    {
        const QString pc = dir.filePath("pulled.bin");
        QFile::remove(pc);
        EXPECT_TRUE(session->PullFile(devicePath, pc, 0));
        waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPullStatus(a, f, d); });
        QFile in(pc);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
    }
    TNavRAPIImpl *session = nullptr;
};

struct TLinkRow {
    const char *kind;
    std::string bytes; // the name on the unit's storage
    QString wide;      // the name on the link, written out by hand
};

const TLinkRow kLinkNames[] = {
    {"plain", "Tour.gpx", QStringLiteral("Tour.gpx")},
    {"accents in UTF-8", "caf\xC3\xA9 cr\xC3\xA8me.dat", QStringLiteral("café crème.dat")},
    {"a Nordic letter", "\xC3\x85rhus.gpx", QStringLiteral("Århus.gpx")},
    {"beyond 16 bits", "\xF0\x9F\x8F\x94.gpx", QStringLiteral("\U0001F3D4.gpx")},
    {"bytes in the firmware's code page", "\xE9t\xE9.txt", QChar(0xDCE9) + QStringLiteral("t") + QChar(0xDCE9) + QStringLiteral(".txt")},
    {"a cut UTF-8 character", "x\xC3", QStringLiteral("x") + QChar(0xDCC3)},
};

// The unit's names cross the link as they are: listed, fetched by the listed name, and a file
// sent under that name lands on the storage with the same bytes.
TEST_F(UnitNamesOnTheLink, EveryNameCrossesAsItIs)
{
    for (const TLinkRow &row : kLinkNames) {
        SCOPED_TRACE(row.kind);
        putRaw("names/" + row.bytes, QByteArray::fromStdString("bytes of " + row.bytes));
        TFileList list;
        ASSERT_TRUE(UnitFolderList(*session, "names", "*.*", 0, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Name, row.wide);
        EXPECT_EQ(pulled("names\\" + row.wide), QByteArray::fromStdString("bytes of " + row.bytes));
        ASSERT_TRUE(session->MoveFile("names\\" + row.wide, "names\\moved", 0));
        ASSERT_TRUE(session->MoveFile("names\\moved", "names\\" + row.wide, 0));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(unitPath(0, "a/names").toStdString()) / row.bytes));
        std::filesystem::remove_all(unitPath(0, "a/names").toStdString());
    }
}

// A restore's mark on the unit names each file as the unit has it, whatever its characters: a
// restore cut while moving is finished by those names when a program next finds the unit.
TEST_F(UnitNamesOnTheLink, TheRestoreMarkNamesEveryFileAsTheUnitHasIt)
{
    TRestoreMark mark{ThisRestoreOwner(), QDateTime::currentDateTimeUtc(), {}, false, true};
    for (const TLinkRow &row : kLinkNames) mark.Files.append({QStringLiteral("names\\") + row.wide, 17});
    mark.Files.append({QStringLiteral("a=b, c;d%20.txt"), 3});
    ASSERT_TRUE(WriteRestoreMark(*session, {}, mark));
    TRestoreMark read;
    ASSERT_EQ(ReadRestoreMark(*session, {}, read), TUnitAnswer::Yes);
    ASSERT_EQ(read.Files.size(), mark.Files.size());
    for (qsizetype i = 0; i < mark.Files.size(); ++i) {
        EXPECT_EQ(read.Files[i].DevicePath, mark.Files[i].DevicePath);
        EXPECT_EQ(read.Files[i].Size, mark.Files[i].Size);
    }
    EXPECT_TRUE(read.Whole);
}

// The copy is whole when the unit's CRC-32 of its file and the library's of the copy agree.
TEST_F(UnitNamesOnTheLink, TheCopysCrcIsTheUnitsFiles)
{
    putRaw("check.txt", "123456789");
    uint32_t unit = 0, pc = 0;
    ASSERT_TRUE(session->FileCRC("check.txt", 0, unit));
    EXPECT_EQ(unit, 0xCBF43926u) << "the CRC-32 of the standard's check string";
    const QString copy = writePcFile("copy.txt", "123456789");
    ASSERT_TRUE(session->LocalFileCRC(copy, pc));
    EXPECT_EQ(pc, unit);
    writePcFile("copy.txt", "123456788");
    ASSERT_TRUE(session->LocalFileCRC(copy, pc));
    EXPECT_NE(pc, unit);
    EXPECT_FALSE(session->FileCRC("missing.txt", 0, unit));
}

} // namespace

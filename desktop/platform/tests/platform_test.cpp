// Tests of the platform layer: drive letters and letter case map to host names, fallbacks to the
// environment and home, drive kind and label, refused paths, the mutex, processes and drive info.
#include "platform.h"
#include "winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Maps B: to a temporary tree with mixed-case names, so lookups run against real host files. Drive
// roots set through winpath outlive a single test, so TearDown() clears them before the folder is
// deleted with the fixture. The tests below also set KX_DRIVES for the whole process and unset it
// themselves. The HostServices tests need no fixture and go through Platform(), which holds the
// host implementations unless others were installed.
class WinPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no case runs against a
        // half-built tree.
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("korvex/Maps");
        QFile f(dir.path() + "/korvex/Maps/UK.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        winpath::setDriveRoot('b', dir.path().toStdString());
    }
    void TearDown() override { winpath::clearDriveRoots(); }
    QTemporaryDir dir;
};

TEST_F(WinPath, DriveLettersAndLetterCaseMapToExistingHostNames)
{
    const std::string root = dir.path().toStdString();
    struct Case {
        const char *windows;
        std::string host;
    } cases[] = {
        {"B:\\KORVEX\\maps\\uk.DAT", root + "/korvex/Maps/UK.dat"},
        {"b:\\korvex\\MAPS\\", root + "/korvex/Maps/"},
        {"B:\\korvex\\maps\\new\\File.txt", root + "/korvex/Maps/new/File.txt"}, // the rest stays as written
        {"b:", root},
        {"B:/korvex//MAPS\\uk.dat", root + "/korvex/Maps/UK.dat"}, // either separator, doubled ones dropped
        {"B:\\korvex\\.\\MAPS\\..\\maps\\UK.DAT", root + "/korvex/./Maps/../Maps/UK.dat"}, // dots kept
        {"B:\\korvex\\maps\\uk.dat\\x", root + "/korvex/Maps/UK.dat/x"}, // a file is no folder to look in
    };
    for (const Case &c : cases)
        EXPECT_EQ(winpath::hostPath(c.windows), c.host) << c.windows;
}

TEST_F(WinPath, UnmappedDriveFallsBackToEnvironmentThenHome)
{
    qputenv("KX_DRIVES", "Q=/srv/q;R=/srv/r");
    EXPECT_EQ(winpath::driveRoot('r'), "/srv/r");
    // The same letter is asked for before and after the variable goes, so this also proves that
    // the environment is read afresh and not cached.
    qunsetenv("KX_DRIVES");
    // Only the tail is compared, because the part before it depends on the user's home.
    EXPECT_NE(winpath::driveRoot('r').find("/.local/share/korvex/drives/r"), std::string::npos);
}

TEST_F(WinPath, DriveEntriesCarryKindAndLabel)
{
    // Each entry is root, kind, label. D gives all three, E leaves out the label and has its kind
    // lowered, and F's empty kind becomes "fixed" while its label keeps its space.
    qputenv("KX_DRIVES", "D=/srv/cd,cdrom,EU;E=/media/card,Removable;F=/srv/f,,Backup disk");
    const struct {
        char letter;
        const char *root, *kind, *label;
        bool mapped;
    } cases[] = {
        {'d', "/srv/cd", "cdrom", "EU", true},
        {'E', "/media/card", "removable", "", true},
        {'F', "/srv/f", "fixed", "Backup disk", true},
        {'G', nullptr, "fixed", "", false},
    };
    for (const auto &c : cases) {
        const winpath::DriveEntry e = winpath::driveEntry(c.letter);
        // G is unmapped, so its root depends on the machine; the null marks it as not compared.
        if (c.root) {
            EXPECT_EQ(e.root, c.root) << c.letter;
        }
        EXPECT_EQ(e.kind, c.kind) << c.letter;
        EXPECT_EQ(e.label, c.label) << c.letter;
        EXPECT_EQ(e.mapped, c.mapped) << c.letter;
    }
    EXPECT_EQ(winpath::hostPath("D:\\x"), "/srv/cd/x");
    // KX_DRIVES still maps D here, so this shows that a root set in code wins over the
    // environment, with its kind lowered too.
    winpath::setDriveRoot('D', "/tmp/other", "CDROM", "Maps");
    EXPECT_EQ(winpath::driveEntry('d').kind, "cdrom");
    EXPECT_EQ(winpath::driveEntry('d').label, "Maps");
    qunsetenv("KX_DRIVES");
}

// Depth explains the table: "maps\..\..\x" goes 1, 0, -1 and climbs out, "maps\.." ends at 0 and
// names nothing, while "korvex\maps\..\topo" never drops below 1 and is accepted.
TEST(WinPathGuard, EmptyOrClimbingPathsAreRefused)
{
    struct Case {
        const char *path;
        bool refused;
    } cases[] = {
        {"", true}, {"\\", true}, {".", true}, {"..", true}, {"maps\\..\\..\\x", true},
        {"maps\\..", true}, {"maps", false}, {"korvex\\maps\\..\\topo", false}, {".\\maps", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(winpath::escapesOrEmpty(c.path), c.refused) << c.path;
}

TEST(HostServices, SecondHolderOfTheMutexIsRefused)
{
    // The host mutex is a lock file in the shared temporary folder, so the process id keeps
    // parallel test runs from blocking each other.
    const QString name = QString("kx-test-mutex-%1").arg(QCoreApplication::applicationPid());
    auto first = Platform().makeMutex(name);
    ASSERT_TRUE(first->acquire());
    auto second = Platform().makeMutex(name);
    EXPECT_FALSE(second->acquire());
    // Dropping the only owner destroys the lock object, which releases the file; the third holder
    // can then succeed.
    first.reset();
    auto third = Platform().makeMutex(name);
    EXPECT_TRUE(third->acquire());
}

TEST(HostServices, ProcessSnapshotSeesThisProgram)
{
    // Reading the link gives the full file name, as executableOf() does for our own process, so
    // the 15-character limit of comm does not matter.
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    EXPECT_TRUE(Platform().processes->executableNames().contains(self));
    EXPECT_EQ(Platform().processes->executableOf(QCoreApplication::applicationPid()), self);
    // Ids of zero and below yield an empty name before any /proc path is built.
    EXPECT_EQ(Platform().processes->executableOf(0), QString());
    EXPECT_EQ(Platform().processes->executableOf(-1), QString());
}

TEST(HostServices, DriveInfoReadsFoldersAndRefusesMissingOnes)
{
    QTemporaryDir dir;
    qint64 total = 0, freeBytes = 0;
    // Fatal on failure, since the size checks below mean nothing if query() left both values at 0.
    ASSERT_TRUE(Platform().drives->query(dir.path(), total, freeBytes));
    EXPECT_GT(total, 0);
    EXPECT_LE(freeBytes, total);
    EXPECT_FALSE(Platform().drives->query(dir.path() + "/missing", total, freeBytes));
}

} // namespace

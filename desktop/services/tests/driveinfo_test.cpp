// Tests of drive information: volume labels from the drive map, the temporary folder's order of
// choice, 64-bit file sizes and raised failures, and device screen size with one session release.
#include "DiskInfo.h"
#include "kx_unit_fixture.h"
#include "uDeviceComm.h"
#include "uExceptions.h"
#include "uTempFolder.h"
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DriveInformation, VolumeLabelFromTheDriveMap)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("cd");
    qputenv("KX_DRIVES", QString("D=%1/cd,cdrom,EU MAPS 2024;E=%1/missing,removable,Card;F=%1/missing")
                             .arg(dir.path())
                             .toUtf8());
    const struct {
        const char *letter;
        const char *label;
    } cases[] = {
        {"D", "EU MAPS 2024"},
        {"d", "EU MAPS 2024"},
        {"E", "Card"}, // the map's label stands even when the folder is gone
        {"F", ""},     // no label and nothing to read
        {"", ""},
    };
    for (const auto &c : cases) {
        TDiskInfo info;
        info.SetDrive(c.letter);
        EXPECT_EQ(info.VolumeName(), c.label) << c.letter;
    }
    qunsetenv("KX_DRIVES");
}

TEST(TemporaryFolder, SystemFolderThenTempThenTmpAtTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    QDir().mkpath(root);
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unmakeable = dir.filePath("file/sub"); // below a plain file
    QString path = "stale";
    TTempFolder::ChooseTempFolder(dir.filePath("sys"), root, path);
    EXPECT_EQ(path, dir.filePath("sys") + "/");
    EXPECT_TRUE(QFileInfo(dir.filePath("sys")).isDir());
    TTempFolder::ChooseTempFolder(unmakeable, root, path);
    EXPECT_EQ(path, root + "/TEMP/");
    QDir(root).rmdir("TEMP");
    QFile(root + "/TEMP").open(QIODevice::WriteOnly); // a file where TEMP would go
    TTempFolder::ChooseTempFolder(unmakeable, root, path);
    EXPECT_EQ(path, root + "/TMP/");
    QDir(root).rmdir("TMP");
    QFile(root + "/TMP").open(QIODevice::WriteOnly);
    path = "stale";
    EXPECT_THROW(TTempFolder::ChooseTempFolder(unmakeable, root, path), Exception);
    EXPECT_TRUE(path.isEmpty());
    TTempFolder::GetTempFolderPath(path);
    EXPECT_EQ(path, QDir::tempPath() + "/");
}

TEST(TemporaryFolder, FileSizesAreSixtyFourBitAndFailuresRaise)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize((5LL << 30) + 3)); // sparse
    big.close();
    EXPECT_EQ(TTempFolder::GetFileSize(big.fileName()), (5LL << 30) + 3);
    EXPECT_THROW(TTempFolder::GetFileSize(dir.filePath("missing")), EInOutError);
    EXPECT_THROW(TTempFolder::GetFileSize(dir.path()), EInOutError);
}

class DeviceMetrics : public TUnitFixture {};

TEST_F(DeviceMetrics, ScreenSizeFromTheUnitAndTheSessionFreedOnce)
{
    addUnit({});
    ASSERT_TRUE(unitSetValue(root, 0, "Metrics", "0", "320"));
    ASSERT_TRUE(unitSetValue(root, 0, "Metrics", "1", "240"));
    {
        TDeviceComm comm;
        EXPECT_EQ(comm.GetDeviceMetric(0), 0); // no session yet
        comm.Session = connect();
        ASSERT_NE(comm.Session, nullptr);
        EXPECT_EQ(comm.GetDeviceMetric(0), 320);
        EXPECT_EQ(comm.GetDeviceMetric(1), 240);
        EXPECT_EQ(comm.GetDeviceMetric(7), 0);
    }
    // the component is gone; the shared session is still the manager's to use and free
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    EXPECT_EQ(session->GetSystemMetrics(1), 240);
    TNavRAPIManager::FreeInstance(); // ASan reports a second release
}

} // namespace

// GPS logs and screen captures fetched to the user's folder and deleted on the unit, the cable
// pulled or slipping for one call at every call: the saved copy is whole or absent, the user's
// older file of the same name stays whole until the new one is and a fetch that saved nothing
// says it is kept, a file the unit kept stays listed, and every outcome is said.
#include "cablecut_fixture.h"

#include "uLogsAndCaptures.h"

#include <QListWidget>
#include <QTest>

namespace {

class CableCutUnitFiles : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        saved = AskSaveFileName;
        pcFolders = {dir.filePath("documents")};
        // the save dialog answered with the proposed name in the user's folder
        AskSaveFileName = [this](const QString &proposal, const QString &) {
            QDir().mkpath(pcFolders[0]);
            return pcFolders[0] + "/" + proposal;
        };
        layOut = [this](const QString &unit) {
            // each a few transfer steps long: a pull in the middle leaves a part of it written
            QByteArray log, capture = "BM";
            for (int i = 0; log.size() < 10000; ++i)
                log += "$GPGGA,1200" + QByteArray::number(i) + ",4807.038,N,01131.000,E\r\n";
            capture += QByteArray(10000, '\x5a');
            putFile(unit + "/a/LOG0001.log", log);
            putFile(unit + "/a/korvex/captures/00000001.bmp", capture);
            // the user's older copies of the same names, replaced when the user says Yes
            if (!olderOnPC) return;
            putFile(pcFolders[0] + "/LOG0001.log", "$GPGGA,older log\r\n");
            putFile(pcFolders[0] + "/00000001.BMP", "BM older capture");
        };
    }
    void TearDown() override
    {
        FolderRoom = savedRoom;
        AskSaveFileName = saved;
        CableCutWindow::TearDown();
    }
    // The page's first line chosen with the mouse and the page's command clicked; nothing when the
    // list is empty (the work was done before).
    static TCutOperation onPage(const char *name, const char *menu, const char *list, const char *command,
                                const char *success)
    {
        return {name,
                [=](TfrmMapDownloader &w) {
                    w.findChild<QAction *>(QString::fromLatin1(menu))->trigger();
                    auto *lines = part<QListWidget>(w, list);
                    if (lines->count() == 0) return;
                    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                                      lines->visualItemRect(lines->item(0)).center());
                    ClickWithMouse(part<QWidget>(w, command));
                },
                QRegularExpression(QString::fromLatin1(success))};
    }
    // A download over the user's older file: unless it is saved, the message says that one is kept.
    TCutOperation download(TCutOperation op, const QString &older)
    {
        const QRegularExpression success = op.success;
        op.told = [this, success, older](const QString &messages, int, const std::vector<std::string> &) {
            if (messages.contains(success)) return;
            EXPECT_TRUE(messages.contains("The file that was there, " +
                                          QDir::toNativeSeparators(pcFolders[0] + "/" + older) + ", is kept as it was."))
                << messages.toStdString();
        };
        return op;
    }
    TCutOperation logDownload()
    {
        return download(onPage("log download", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDnldLog",
                               "The GPS log is saved as"),
                        "LOG0001.log");
    }
    TCutOperation captureDownload()
    {
        return download(
            onPage("capture download", "mBMPFiles", "BMPList", "lblDnldBMP", "The screen capture is saved as"),
            "00000001.BMP");
    }
    bool olderOnPC = true;
    std::function<QString(const QString &, const QString &)> saved;
    std::function<qint64(const QString &)> savedRoom = FolderRoom;
};

using CableSlipUnitFiles = CableCutUnitFiles;

TEST_F(CableCutUnitFiles, GPSLogDownload) { prove(logDownload(), TPull::Cut); }

TEST_F(CableSlipUnitFiles, GPSLogDownload) { prove(logDownload(), TPull::Slip); }

TEST_F(CableCutUnitFiles, GPSLogDelete)
{
    prove(onPage("log delete", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDelLog", "is deleted from the unit"),
          TPull::Cut);
}

TEST_F(CableSlipUnitFiles, GPSLogDelete)
{
    prove(onPage("log delete", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDelLog", "is deleted from the unit"),
          TPull::Slip);
}

TEST_F(CableCutUnitFiles, CaptureDownload) { prove(captureDownload(), TPull::Cut); }

TEST_F(CableSlipUnitFiles, CaptureDownload) { prove(captureDownload(), TPull::Slip); }

TEST_F(CableCutUnitFiles, CaptureDelete)
{
    prove(onPage("capture delete", "mBMPFiles", "BMPList", "lblDelBMP", "is deleted from the unit"), TPull::Cut);
}

TEST_F(CableSlipUnitFiles, CaptureDelete)
{
    prove(onPage("capture delete", "mBMPFiles", "BMPList", "lblDelBMP", "is deleted from the unit"), TPull::Slip);
}

// The user's folder without room for the log or the capture, from the start or once the copy
// writes into it (a disk that refuses every byte): the message says so and names the folder,
// nothing is saved there, and the unit keeps its file.
TEST_F(CableCutUnitFiles, NoRoomInTheUsersFolder)
{
    const struct {
        const char *what;
        TCutOperation download;
        const char *shown;
        bool fullFromTheStart;
    } cases[] = {
        {"log, full from the start", onPage("", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDnldLog", ""),
         "A:\\LOG0001.log", true},
        {"capture, full from the start", onPage("", "mBMPFiles", "BMPList", "lblDnldBMP", ""),
         "A:\\korvex\\captures\\00000001", true},
        {"log, filling as it is written", onPage("", "mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDnldLog", ""),
         "A:\\LOG0001.log", false},
        {"capture, filling as it is written", onPage("", "mBMPFiles", "BMPList", "lblDnldBMP", ""),
         "A:\\korvex\\captures\\00000001", false},
    };
    olderOnPC = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMapDownloader &w = fresh();
        const TFileSnapshot before = snapshot();
        int asked = 0;
        FolderRoom = [&](const QString &) { return ++asked == 1 && !c.fullFromTheStart ? qint64(1) << 40 : 100; };
        if (!c.fullFromTheStart) {
            // the copy is written beside its name until whole: there the disk takes no byte
            AskSaveFileName = [this](const QString &proposal, const QString &) {
                const QString target = pcFolders[0] + "/" + proposal;
                QDir().mkpath(pcFolders[0]);
                EXPECT_TRUE(QFile::link("/dev/full", target + ".tmp"));
                return target;
            };
        }
        TMessageCollector messages;
        c.download.run(w);
        messages.collectOpen(w);
        EXPECT_EQ(messages.all().toStdString(),
                  QString("%1 was not saved: there is no room for it in %2.")
                      .arg(QString::fromLatin1(c.shown), QDir::toNativeSeparators(pcFolders[0]))
                      .toStdString());
        EXPECT_EQ(QDir(pcFolders[0]).entryList(QDir::Files | QDir::System), QStringList()) << "nothing saved";
        EXPECT_EQ(snapshot(), before);
        AskSaveFileName = [this](const QString &proposal, const QString &) {
            QDir().mkpath(pcFolders[0]);
            return pcFolders[0] + "/" + proposal;
        };
    }
}

} // namespace

// Update Software on Device through the cable-cut harness: the map CD's boot loader and
// application, a unit old enough for the whole run, the update's copies kept in this test's own
// temporary folder and cleared before every run.
#pragma once

#include "cablecut_fixture.h"

#include "uInstallProgressAction.h"
#include "unit_fixture.h"

class CableCutUpdateWindow : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp(); // the update never looks at the zones nor at the globe
        foundIsRefreshed = true;
        InstallPollMs = 1;
        InstallResetWaitMs = 1;
        unit.version = "3.50.1000"; // older than the CD's boot loader: the whole run goes
        unit.bytesPerPoll = 16384;
        // the groups the program ships beside it: the user's files it saves besides its own seven
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
    }
    void TearDown() override
    {
        CableCutWindow::TearDown();
        InstallPollMs = 300;
        InstallResetWaitMs = 6000;
    }
    // The unit every run starts from: its name and its memory's files (paths below its root, "/").
    void layFiles(const QByteArray &name, const std::vector<std::pair<QString, QByteArray>> &files)
    {
        layOut = [this, name, files](const QString &unit) {
            putFile(unit + "/a/version.ini", "[VersionInfo]\r\nName = " + name + "\r\nVersionID = 3.50.1000\r\n");
            for (const auto &[path, bytes] : files) putFile(unit + "/a/" + path, bytes);
            // the unit is away for a few attempts after its reset, as a real one is
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Reset", "AwayPolls", "2"));
            clearCopies();
            if (extra) extra(unit);
        };
    }
    // every run starts without copies of an earlier one
    void clearCopies() { QDir(dir.filePath("tmp/Installation")).removeRecursively(); }
    QString savedCopies() const { return dir.filePath("tmp/Installation/Unit1"); } // the unit's own copies
    // The boot loader on the CD wants the memory formatted on a unit as old as this one.
    void formatDue()
    {
        QFile f(dir.filePath("cd/firmware/firmware.ini"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[Format_REQUIRED]\r\nMajorVersion=3\r\nMinorVersion=55\r\nRevision=0\r\n");
    }
    // The success form's text, after the question before a format when there is one.
    static QRegularExpression updated() { return QRegularExpression("(^| \\| )Updated on the unit"); }
    TCutOperation update()
    {
        TCutOperation op{"software update",
                         [](TfrmMapDownloader &w) { w.MenuItem("mUpdateSoftwareonDevice")->trigger(); }, updated()};
        op.restart = [this] { clearCopies(); };
        return op;
    }
    std::function<void(const QString &unit)> extra; // what else the unit holds
};

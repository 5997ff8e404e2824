// File > Backup and File > Restore with the unit's cable pulled at every step of their progress,
// and with no room for them. After each: the user's catalogue lists no backup that is not whole,
// every file of the unit is its old one or the backup's whole one, nothing a restore sent under a
// temporary name is left once the window has seen the unit again, no message says the run
// succeeded, and the same command run again finishes.
#include "backupcut.h"
#include "mainwin_fixture.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uIniFile.h"
#include "uRestoreSelection.h"
#include "uShowMessage.h"

#include <map>

namespace {

using TUnitFiles = std::map<QString, QByteArray>; // a file not in it is not on the unit

QStringList cutMessages;

class CableCutBackupSteps : public UnitWindow {
  protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        SetBackupPollScale(1);
        cutMessages.clear();
        previousMessage = SetShowMessageHandler([](const QString &text) { cutMessages << text; });
        freshCatalogue();
        TUnitSettings unit;
        unit.bytesPerPoll = 512;
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        memory = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/";
        putOnUnit(newFiles);
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        SetBackupRoomProbe(nullptr);
        SetShowMessageHandler(previousMessage);
        UnitWindow::TearDown();
    }
    void freshCatalogue()
    {
        QDir(dir.filePath("Backup")).removeRecursively();
        QDir().mkpath(dir.filePath("Backup"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
    }
    void putOnUnit(const TUnitFiles &files)
    {
        for (const QString &name : catalogueFiles) {
            QFile::remove(memory + name);
            if (auto it = files.find(name); it != files.end()) {
                QFile f(memory + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(it->second);
            }
        }
    }
    TUnitFiles onUnit() const
    {
        TUnitFiles files;
        for (const QString &name : catalogueFiles)
            if (QFile f(memory + name); f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
        return files;
    }
    QStringList temporaries() const { return QDir(memory).entryList({"*.rst"}, QDir::Files); }
    QStringList listed() const { return TIniFile(dir.filePath("Backup/backup.ini")).ReadSection("Directory"); }
    QStringList backupFolders() const
    {
        return QDir(dir.filePath("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // What the only listed backup holds of the catalogue's files.
    TUnitFiles inBackup() const
    {
        const TIniFile catalogue(dir.filePath("Backup/backup.ini"));
        const QString folder = dir.filePath("Backup/" + catalogue.ReadString("Directory", listed().value(0), "x"));
        TUnitFiles files;
        for (const QString &name : catalogueFiles)
            if (QFile f(folder + "/" + name); f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
        return files;
    }
    static void backUp(TfrmMapDownloader &w)
    {
        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
    }
    static void restoreAll(TfrmMapDownloader &w)
    {
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    }
    // The window's own device timer until it has asked the unit (every fifth tick does).
    static void ticksUntilQueried(TfrmMapDownloader &w)
    {
        for (int i = 0; i < 5; ++i) w.timConnectedTimer(nullptr);
    }

    const QStringList catalogueFiles = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                        "config.ini",  "poitypes.dat", "geoban.dat"};
    // a few hundred bytes a poll: each file over several polls, each poll a step of the bar
    const TUnitFiles newFiles = {{"FavVer4.dat", QByteArray(3000, 'f')},
                                 {"Recent.dat", QByteArray(5000, 'r')},
                                 {"route.dat", QByteArray(1500, 'x')},
                                 {"config.ini", "[Route]\r\nAvoidTolls=1\r\n"}};
    // no route on the unit: a cut must not leave one either
    const TUnitFiles oldFiles = {{"FavVer4.dat", QByteArray(1200, 'o')},
                                 {"Recent.dat", QByteArray(1800, 'p')},
                                 {"config.ini", "[Route]\r\nAvoidTolls=0\r\n"}};
    QString memory;
    TDeviceTimerMuffler muffler;
    TShowMessageHandler previousMessage = nullptr;
};

TEST_F(CableCutBackupSteps, BackupPulledAtEveryStep)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    int steps = 0;
    {
        TCutAtStep count(units.toStdString());
        backUp(w);
        steps = count.steps;
    }
    ASSERT_EQ(listed().size(), 1);
    ASSERT_GE(steps, 10);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        freshCatalogue();
        cutMessages.clear();
        {
            TCutAtStep cut(units.toStdString(), step);
            backUp(w);
            ASSERT_TRUE(cut.pulled);
        }
        ASSERT_EQ(cutMessages.size(), 1);
        if (listed().isEmpty()) {
            EXPECT_EQ(backupFolders(), QStringList());
            EXPECT_TRUE(cutMessages[0].contains("was not made: Wyv 340 did not answer for a while as ") &&
                        cutMessages[0].endsWith("Wyv 340 does not answer now."))
                << cutMessages[0].toStdString();
        } else { // pulled at the last step, once every file was over
            EXPECT_EQ(inBackup(), newFiles);
            EXPECT_TRUE(cutMessages[0].startsWith("Your Wyv is backed up as")) << cutMessages[0].toStdString();
        }

        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        ticksUntilQueried(w);
        freshCatalogue();
        cutMessages.clear();
        backUp(w);
        EXPECT_TRUE(cutMessages.value(0).startsWith("Your Wyv is backed up as")) << cutMessages.value(0).toStdString();
        EXPECT_EQ(listed().size(), 1);
        EXPECT_EQ(inBackup(), newFiles);
    }
}

TEST_F(CableCutBackupSteps, RestorePulledAtEveryStep)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    backUp(w);
    ASSERT_EQ(listed().size(), 1);
    const QString done = "\"" + listed()[0] + "\" is restored to your Wyv.";
    int steps = 0;
    {
        putOnUnit(oldFiles);
        TCutAtStep count(units.toStdString());
        restoreAll(w);
        steps = count.steps;
        ASSERT_EQ(onUnit(), newFiles);
    }
    ASSERT_GE(steps, 10);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        putOnUnit(oldFiles);
        cutMessages.clear();
        {
            TCutAtStep cut(units.toStdString(), step);
            restoreAll(w);
            ASSERT_TRUE(cut.pulled);
        }
        const TUnitFiles after = onUnit();
        for (const QString &name : catalogueFiles) {
            const auto now = after.find(name), old = oldFiles.find(name), whole = newFiles.find(name);
            const bool asBefore =
                (now == after.end()) == (old == oldFiles.end()) && (now == after.end() || now->second == old->second);
            const bool restored = now != after.end() && whole != newFiles.end() && now->second == whole->second;
            EXPECT_TRUE(asBefore || restored) << name.toStdString();
        }
        ASSERT_EQ(cutMessages.size(), 1);
        EXPECT_FALSE(cutMessages[0].contains("is restored")) << cutMessages[0].toStdString();
        EXPECT_TRUE(cutMessages[0].endsWith("Nothing was put back: the files on the unit are as they were. Wyv 340 "
                                            "does not answer now."))
            << cutMessages[0].toStdString();

        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        ticksUntilQueried(w);
        EXPECT_EQ(temporaries(), QStringList());
        cutMessages.clear();
        restoreAll(w);
        EXPECT_EQ(cutMessages, QStringList{done});
        EXPECT_EQ(onUnit(), newFiles);
    }
}

// A backup into a disk without room for it, and a restore onto a unit without room for the files
// beside its own, say so, leave nothing half written, and go through once there is room.
TEST_F(CableCutBackupSteps, NoRoomIsToldAndNothingIsHalfWritten)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    SetBackupRoomProbe([](const QString &) { return qint64(4096); });
    backUp(w);
    ASSERT_EQ(cutMessages.size(), 1);
    EXPECT_TRUE(cutMessages[0].endsWith("was not made: there is no room for it in " +
                                        QDir::cleanPath(dir.filePath("Backup")) + "."))
        << cutMessages[0].toStdString();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(backupFolders(), QStringList());
    SetBackupRoomProbe(nullptr);
    cutMessages.clear();
    backUp(w);
    ASSERT_EQ(listed().size(), 1);

    putOnUnit(oldFiles);
    qint64 used = 0;
    for (QDirIterator it(memory, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        used += it.fileInfo().size();
    }
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(used + 2000)));
    cutMessages.clear();
    restoreAll(w);
    EXPECT_EQ(cutMessages, QStringList{"\"" + listed()[0] +
                                       "\" was not restored: Wyv 340 has no room for its files. The files on the unit "
                                       "are as they were."});
    EXPECT_EQ(onUnit(), oldFiles);
    EXPECT_EQ(temporaries(), QStringList());
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(64 << 20)));
    cutMessages.clear();
    restoreAll(w);
    EXPECT_EQ(onUnit(), newFiles);
}

// What a restore cut in an earlier run of the program left on the unit goes when the window
// first finds the unit.
TEST_F(CableCutBackupSteps, WhatAnEarlierCutLeftGoesWhenTheWindowFindsTheUnit)
{
    for (const char *name : {"FavVer4.dat.rst", "Recent.dat.rst"}) {
        QFile f(memory + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1024, 'c'));
    }
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    EXPECT_EQ(temporaries(), QStringList());
    EXPECT_EQ(onUnit(), newFiles);
}

} // namespace

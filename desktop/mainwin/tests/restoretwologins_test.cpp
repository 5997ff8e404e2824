// Two logins on one PC, each with a temporary folder of its own, both reaching the unit: the
// program of the second, started while the first restores a backup, finds the unit and leaves the
// files the restore sent alone, and the restore puts the whole backup back.
#include "mainwin_fixture.h"
#include "otherlogin.h"
#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uRestoreSelection.h"
#include "uShowMessage.h"

namespace {

// The test backs up four files through the window's own menus, overwrites them on the simulated
// unit, then restores them while a second program starts midway. The fixture plugs in the unit and
// fills it before the window opens. Message texts are collected in this list, which sits outside
// the fixture so that the captureless handler can reach it.
QStringList loginMessages;

class RestoreOfTwoLogins : public UnitWindow {
  protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        SetBackupPollScale(1);
        loginMessages.clear();
        previousMessage = SetShowMessageHandler([](const QString &text) { loginMessages << text; });
        QDir().mkpath(dir.filePath("Backup"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
        TUnitSettings unit;
        unit.bytesPerPoll = 512; // each file over several polls
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        memory = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/";
        for (const auto &[name, bytes] : files) putOnUnit(name, bytes);
    }
    void TearDown() override
    {
        SetBackupPollScale(0);
        // The handler was installed for the whole program, so the earlier one must go back or
        // later tests would still write to this list.
        SetShowMessageHandler(previousMessage);
        UnitWindow::TearDown();
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the caller carries on.
    void putOnUnit(const QString &name, const QByteArray &bytes)
    {
        QFile f(memory + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray onUnit(const QString &name) const
    {
        QFile f(memory + name);
        // The marker tells a file that cannot be opened from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // These bytes are both what the backup takes and what the restored files are compared with at
    // the end.
    const std::map<QString, QByteArray> files = {{"FavVer4.dat", QByteArray(3000, 'f')},
                                                 {"Recent.dat", QByteArray(5000, 'r')},
                                                 {"route.dat", QByteArray(1500, 'x')},
                                                 {"config.ini", "[Route]\r\nAvoidTolls=1\r\n"}};
    QString memory;
    TOtherLogin other;
    TDeviceTimerMuffler muffler;
    TShowMessageHandler previousMessage = nullptr;
};

TEST_F(RestoreOfTwoLogins, WhatOneSendsTheOtherLeavesAlone)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
    ASSERT_EQ(loginMessages.size(), 1);
    ASSERT_TRUE(loginMessages[0].startsWith("Your Wyv is backed up as")) << loginMessages[0].toStdString();
    // Takes the text between the first and second quotation marks: from as "X" it yields X.
    const QString name = loginMessages[0].section('"', 1, 1);
    // Without this change the final comparison would pass even if the restore wrote nothing.
    for (const auto &[file, bytes] : files) putOnUnit(file, "changed since: " + file.toLatin1());

    // once two files lie whole on the unit under their temporary names, the other login starts
    bool looked = false;
    QStringList seenThere;
    loginMessages.clear();
    {
        TAtEveryStep otherLogin([&] {
            // Runs again at each step, so started() keeps the launch to one. A third .rst name
            // means two files are complete and the next has begun.
            if (other.started() || QDir(memory).entryList({"*.rst"}, QDir::Files).size() < 3) return;
            ASSERT_TRUE(other.start(dir.filePath("other-login"), units));
            looked = other.lookedAtTheUnit();
            // Listed only after the other program has looked, so a file it removed would be
            // missing from the count.
            seenThere = QDir(memory).entryList({"*.rst"}, QDir::Files);
        });
        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
    }
    // An ASSERT inside the lambda ends only the lambda, so the outcome is checked again here.
    ASSERT_TRUE(other.started()) << "the restore never had two files whole on the unit";
    ASSERT_TRUE(looked) << "the other program never looked at the unit";
    EXPECT_EQ(seenThere.size(), 3) << seenThere.join(", ").toStdString();
    EXPECT_EQ(loginMessages, QStringList{"\"" + name + "\" is restored to your Wyv."});
    for (const auto &[file, bytes] : files) EXPECT_EQ(onUnit(file), bytes) << file.toStdString();
    // Neither temporary files nor a restore list may remain on the unit.
    EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());
}

} // namespace

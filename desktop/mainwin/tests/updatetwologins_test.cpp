// Two logins on one PC, both reaching the unit: the program of the second, started while the
// first's software update puts the user's files back after its format, finds the unit and leaves
// the files being put back alone, and the update ends with every one of them on the unit; an
// update started while the other program puts files back says the unit is busy and moves none.
#include "cablecut_update_fixture.h"
#include "otherlogin.h"

#include <QProcess>
#include <QSysInfo>

namespace {

class UpdateOfTwoLogins : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        unit.bytesPerPoll = 512; // each file over several polls
        layFiles("Wyv 340", files);
        formatDue();
    }
    const std::vector<std::pair<QString, QByteArray>> files = {{"FavVer4.dat", QByteArray(3000, 'f')},
                                                               {"Recent.dat", QByteArray(5000, 'r')},
                                                               {"route.dat", QByteArray(1500, 'x')},
                                                               {"LOG0001.log", QByteArray(2500, 'l')}};
    TOtherLogin other;
};

TEST_F(UpdateOfTwoLogins, WhatTheUpdatePutsBackTheOtherLeavesAlone)
{
    TfrmMapDownloader &w = fresh();
    const QString memory = unitRoot() + "/a/";
    bool looked = false;
    QStringList seenBefore, seenAfter;
    TMessageCollector messages;
    {
        TAtEveryStep otherLogin([&] {
            if (other.started() || QDir(memory).entryList({"*.rst"}, QDir::Files).isEmpty()) return;
            seenBefore = QDir(memory).entryList({"*.rst"}, QDir::Files);
            ASSERT_TRUE(other.start(dir.filePath("other-login"), units));
            looked = other.lookedAtTheUnit();
            seenAfter = QDir(memory).entryList({"*.rst"}, QDir::Files);
        });
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        messages.collectOpen(w);
    }
    ASSERT_TRUE(other.started()) << "the update never put a file back";
    ASSERT_TRUE(looked) << "the other program never looked at the unit";
    EXPECT_EQ(seenAfter, seenBefore);
    EXPECT_TRUE(messages.all().contains(updated())) << messages.all().toStdString();
    for (const auto &[path, bytes] : files) EXPECT_EQ(getFile(memory + path), bytes) << path.toStdString();
    EXPECT_EQ(QDir(memory).entryList({"*.rst", "Restore*.ini"}, QDir::Files), QStringList());
}

// The other login's program restoring files to the unit (its mark there, naming it, as it writes
// one): the update, started before that or reaching its format while it goes on, says the unit is
// busy and leaves the user's files on the unit as they are; once the other is done it goes through.
TEST_F(UpdateOfTwoLogins, AnUpdateWhileAnotherProgramRestoresSaysTheUnitIsBusy)
{
    const struct {
        const char *what;
        bool atReset; // the other's restore begins while the unit resets, its files saved on the PC
        const char *message;
    } cases[] = {
        {"the other's restore under way first", false, "the unit is busy: another program is putting files back "
                                                       "on it now; nothing on it was changed"},
        {"the other's restore begun as the unit resets", true,
         "the unit's memory could not be formatted: the unit is busy, another program is putting files back on it "
         "now; nothing was erased"},
    };
    // the other login's program as the mark's owner check sees it: a process of the program's name
    const QString program = dir.filePath("other-login/Trailon_Desktop");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("other-login")));
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QProcess otherProgram;
    otherProgram.start(program, {"600"});
    ASSERT_TRUE(otherProgram.waitForStarted());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // a model that asks the user to reset it: the window waits meanwhile, and the other begins
        unit.name = c.atReset ? "Wyv 320" : "Wyv 340";
        TfrmMapDownloader &w = fresh();
        const QString memory = unitRoot() + "/a/";
        const QString mark = memory + "RestoreSending.ini";
        const auto otherRestores = [&] {
            putFile(mark, "[Restore]\r\nOwner=" + QSysInfo::machineHostName().toUtf8() + "|" +
                              QByteArray::number(otherProgram.processId()) + "|Trailon_Desktop\r\nStarted=" +
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
                              "\r\nFiles=1\r\n[Files]\r\n1=Recent.dat,10\r\n[End]\r\nWhole=1\r\n");
        };
        if (!c.atReset) otherRestores();
        const QByteArray markBytes = getFile(mark);
        {
            QTimer atReset;
            QObject::connect(&atReset, &QTimer::timeout, [&] {
                if (!QFileInfo::exists(unitRoot() + "/resetting")) return;
                atReset.stop();
                otherRestores();
            });
            if (c.atReset) atReset.start(1);
            TMessageCollector messages;
            w.MenuItem("mUpdateSoftwareonDevice")->trigger();
            messages.collectOpen(w);
            EXPECT_TRUE(messages.all().contains(c.message)) << messages.all().toStdString();
        }
        ASSERT_TRUE(QFileInfo::exists(mark)) << "the other program's mark is its own to remove";
        if (!c.atReset) { EXPECT_EQ(getFile(mark), markBytes); }
        for (const auto &[path, bytes] : files) EXPECT_EQ(getFile(memory + path), bytes) << path.toStdString();
        EXPECT_EQ(QDir(memory).entryList({"*.rst"}, QDir::Files), QStringList());
        QFile::remove(mark); // the other program is done
        TMessageCollector messages;
        w.MenuItem("mUpdateSoftwareonDevice")->trigger();
        messages.collectOpen(w);
        EXPECT_TRUE(messages.all().contains(updated())) << messages.all().toStdString();
        for (const auto &[path, bytes] : files) EXPECT_EQ(getFile(memory + path), bytes) << path.toStdString();
    }
    otherProgram.kill();
    otherProgram.waitForFinished();
}

} // namespace

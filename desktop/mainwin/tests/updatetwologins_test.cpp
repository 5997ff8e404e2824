// Two logins on one PC, both reaching the unit: the program of the second, started while the
// first's software update puts the user's files back after its format, finds the unit and leaves
// the files being put back alone, and the update ends with every one of them on the unit.
#include "cablecut_update_fixture.h"
#include "otherlogin.h"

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

} // namespace

// A formatting update cut, or slipping longer than its retries, while it puts the user's files back
// after the format: its message says where the files wait on the PC, and the program puts them
// back by itself when it next finds the unit (the same window, or the program started again),
// saying so. Every file of the unit, and none left on the PC, checked byte for byte after.
#include "cablecut_update_fixture.h"
#include "otherlogin.h"

namespace {

const char *const kAllBack = "The files the software update kept on this PC are all on the unit again.";

class CableCutPutBack : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        unit.bytesPerPoll = 4096; // each file over a few polls
        std::vector<std::pair<QString, QByteArray>> files;
        int i = 0;
        for (const char *path : {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini", "LOG0001.log",
                                 "korvex/captures/00000001.bmp", "korvex/maps/NORDR01P.MAP"}) {
            files.emplace_back(path, QByteArray(path) + " " + QByteArray(3000 + 2500 * i, char('a' + i)));
            ++i;
        }
        layFiles("Wyv 340", files);
        formatDue();
    }
    // What waits on the PC for the unit.
    QStringList onThePC() const
    {
        QStringList left;
        for (QDirIterator it(dir.filePath("tmp/Installation"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            left << it.next();
        return left;
    }
    // Every file the unit began with back on it as it was (its software's version.ini the new one,
    // or none until the update is run again), nothing else there, nothing left on the PC.
    void expectAllBack(const TFileSnapshot &before)
    {
        const TFileSnapshot now = snapshot();
        TFileSnapshot expected = Without(before, {"A:/version.ini"});
        if (now.contains("A:/version.ini")) expected["A:/version.ini"] = getFile(dir.filePath("cd/WYVBin/version.ini"));
        EXPECT_EQ(now.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_TRUE(now.value(it.key()) == it.value()) << it.key().toStdString();
        EXPECT_EQ(onThePC().join(", ").toStdString(), "");
    }
    // The program whose window ended here is this test, which runs on: the mark its cut put-back
    // left on the unit is given the id of a process that has ended, as the program's would be.
    void endedOwner()
    {
        const QString mark = unitRoot() + "/a/RestoreSending.ini";
        if (!QFileInfo::exists(mark)) return;
        QProcess ended;
        ended.start("true", {});
        ASSERT_TRUE(ended.waitForStarted(60000));
        const qint64 pid = ended.processId();
        ASSERT_TRUE(ended.waitForFinished(60000));
        const QByteArray own = '|' + QByteArray::number(QCoreApplication::applicationPid()) + '|';
        QByteArray text = getFile(mark);
        ASSERT_TRUE(text.contains(own)) << text.toStdString();
        putFile(mark, text.replace(own, '|' + QByteArray::number(pid) + '|'));
    }
    // The clause of a failure that leaves the files on the PC.
    QString waitClause() const
    {
        return "your files wait on this PC in " + QDir::toNativeSeparators(dir.filePath("tmp/Installation/Unit1")) +
               " and go back onto the unit by themselves when this program next finds it";
    }
};

TEST_F(CableCutPutBack, TheFilesGoBackWhenTheUnitIsFoundAgain)
{
    std::vector<std::string> calls;
    ASSERT_NO_FATAL_FAILURE(countCalls(fresh(), update(), calls));
    // the put-back: from the call after the format to its last file's move, before the software's
    // room is asked
    const auto format = std::find(calls.begin(), calls.end(), "PelladorFormatMedia");
    ASSERT_NE(format, calls.end());
    const auto putBackRoom = std::find(format, calls.end(), "PelladorGetAvailableStorage");
    const auto softwareRoom = std::find(putBackRoom + 1, calls.end(), "PelladorGetAvailableStorage");
    ASSERT_NE(softwareRoom, calls.end());
    const int first = int(format - calls.begin()) + 2;
    int last = int(softwareRoom - calls.begin());
    while (last > first && calls[size_t(last - 1)] != "PelladorMoveFile") --last;
    ASSERT_GT(last, first + 20) << "the put-back is a few calls long";
    enum TFinder { SameWindow, Restarted };
    struct TRow {
        int cut;
        int out; // calls the cable is out for; 0: until it is plugged again
        TFinder finder;
    };
    std::vector<TRow> rows;
    for (int k = 0; k <= 5; ++k) {
        const int cut = first + (last - first) * k / 5;
        rows.push_back({cut, 0, SameWindow});
        rows.push_back({cut, 3 * kUnitAskTries, SameWindow}); // longer than the retries, back before the run ends
    }
    rows.push_back({first, 0, Restarted});
    rows.push_back({(first + last) / 2, 0, Restarted});
    int told = 0;
    for (const TRow &row : rows) {
        SCOPED_TRACE(QStringLiteral("cable %1 at call %2 (%3), found again by %4")
                         .arg(row.out ? QStringLiteral("out for %1 calls").arg(row.out) : QStringLiteral("pulled"))
                         .arg(row.cut)
                         .arg(QString::fromStdString(calls[size_t(row.cut - 1)]))
                         .arg(row.finder == SameWindow ? "the same window" : "the program started again")
                         .toStdString());
        TfrmMapDownloader &w = fresh();
        const TFileSnapshot before = snapshot();
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, row.cut, row.out));
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        stopCounting();
        const QString said = messages.all();
        // the put-back failed: the message says where the files are, unless the update went through
        const bool waiting = !said.contains(updated());
        if (waiting) {
            ++told;
            EXPECT_TRUE(said.contains(waitClause())) << said.toStdString();
            EXPECT_FALSE(onThePC().isEmpty()) << "the files are said to wait on the PC, and none is there";
        }
        if (row.finder == Restarted) {
            window.reset(); // the program ends, and is started again with the unit plugged in
            endedOwner();
            // the program polls a transfer every 300 ms: each file in one poll here
            ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Unit", "BytesPerPoll", "1048576"));
            ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
            TOtherLogin again; // this login: the same temporary folder
            ASSERT_TRUE(again.start(dir.path(), units));
            const QDeadlineTimer deadline(180000);
            QString trace;
            while (!trace.contains("finishPutBack: ") && !deadline.hasExpired()) {
                QThread::msleep(50);
                trace = QString::fromUtf8(getFile(dir.filePath("trace.txt")));
            }
            EXPECT_TRUE(trace.contains(QStringLiteral("finishPutBack: ") + kAllBack)) << trace.right(2000).toStdString();
        } else {
            if (row.out == 0) seeUnitAgain(w);
            else lookAgain(w);
            messages.collectOpen(w);
            EXPECT_EQ(messages.all().contains(kAllBack), waiting) << messages.all().toStdString();
        }
        expectAllBack(before);
        QFile::remove(dir.filePath("trace.txt"));
        if (HasFailure()) return; // one row's faults say enough
    }
    EXPECT_GE(told, int(rows.size()) - 2) << "few rows left the files on the PC: the case is hardly reached";
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join('\n').toStdString(), "");
}

} // namespace

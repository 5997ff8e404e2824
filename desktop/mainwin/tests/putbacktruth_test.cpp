// What the program says of the files a formatting update kept on the PC, held against the files
// themselves: "all on the unit again" only when every file and empty folder is, byte for byte;
// a copy gone from the PC named as lost, never called back; nothing said, and nothing left on the
// PC, after a run in which no file left the unit. Driven through the menu; the cut put-back is
// finished by the window when it sees the unit again.
#include "cablecut_update_fixture.h"
#include "otherlogin.h"

#include <QProcess>
#include <QSysInfo>

#include <set>

namespace {

const QString kAllBack = QStringLiteral("The files the software update kept on this PC are all on the unit again.");
const QString kLostHead = QStringLiteral("Not every file the software update kept on this PC is on the unit again (not "
                                         "on the unit, and their copies are no longer on this PC: ");
const QStringList kEmptyFolders = {"korvex/captures", "notes/old", "zz"};

// Answers the command's messages as a user would, and No to the format question.
class TDeclineFormat {
  public:
    TDeclineFormat()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible()) return;
            if (auto *box = qobject_cast<QMessageBox *>(m)) {
                seen << box->text();
                const bool format = box->text().contains("The update formats the unit's memory");
                QAbstractButton *b = box->button(format ? QMessageBox::No : QMessageBox::Ok);
                if (!b) b = box->button(QMessageBox::Yes);
                if (b) b->click();
            } else if (auto *fail = qobject_cast<TfrmSoftwareUpdateFail *>(m)) {
                seen << "fail: " + fail->memReasons->toPlainText();
                fail->close();
            } else {
                seen << m->objectName();
                m->close();
            }
        });
        timer.start(5);
    }
    QStringList seen;

  private:
    QTimer timer;
};

// Another login while it lives: user folders and a temporary folder of its own below root.
class TOtherLoginFolders {
  public:
    explicit TOtherLoginFolders(const QString &root)
        : user(root + "/user"), ownTemp(qgetenv("TMPDIR"))
    {
        QDir().mkpath(root + "/tmp");
        qputenv("TMPDIR", (root + "/tmp").toLocal8Bit());
    }
    ~TOtherLoginFolders() { qputenv("TMPDIR", ownTemp); }
    TOtherLoginFolders(const TOtherLoginFolders &) = delete;
    TOtherLoginFolders &operator=(const TOtherLoginFolders &) = delete;

  private:
    TPrivateUserFolders user;
    QByteArray ownTemp;
};

// Where the put-back's calls are in a run without a cut: from the call after the format to the
// last file's move, then the empty folders made, before the software's room is asked.
struct TPutBackCalls {
    int first = 0, lastMove = 0;
    std::vector<int> folders; // each folder made
    int firstCrcBeforeFormat = 0;
};

class PutBackTruth : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        unit.bytesPerPoll = 4096; // each file over a few polls
        std::vector<std::pair<QString, QByteArray>> files;
        int i = 0;
        for (const char *path : {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini", "LOG0001.log",
                                 "korvex/maps/NORDR01P.MAP", "notes/Entwurf.txt"}) {
            files.emplace_back(path, QByteArray(path) + " " + QByteArray(3000 + 2100 * i, char('a' + i)));
            ++i;
        }
        layFiles("Wyv 340", files);
        extra = [](const QString &unit) {
            for (const QString &folder : kEmptyFolders) QDir().mkpath(unit + "/a/" + folder);
        };
        formatDue();
    }
    void findPutBack(std::vector<std::string> &calls, TPutBackCalls &at)
    {
        ASSERT_NO_FATAL_FAILURE(countCalls(fresh(), update(), calls));
        const auto format = std::find(calls.begin(), calls.end(), "PelladorFormatMedia");
        ASSERT_NE(format, calls.end());
        const auto putBackRoom = std::find(format, calls.end(), "PelladorGetAvailableStorage");
        const auto softwareRoom = std::find(putBackRoom + 1, calls.end(), "PelladorGetAvailableStorage");
        ASSERT_NE(softwareRoom, calls.end());
        at.first = int(format - calls.begin()) + 2;
        const int end = int(softwareRoom - calls.begin());
        for (int i = at.first; i < end; ++i)
            if (calls[size_t(i - 1)] == "PelladorMoveFile") at.lastMove = i;
        for (int i = at.lastMove + 1; i < end; ++i)
            if (calls[size_t(i - 1)] == "PelladorCreateDirectory") at.folders.push_back(i);
        const auto crc = std::find(calls.begin(), format, "PelladorGetFileCRC");
        ASSERT_NE(crc, format);
        at.firstCrcBeforeFormat = int(crc - calls.begin()) + 1;
        ASSERT_GT(at.lastMove, at.first + 20) << "the put-back is a few calls long";
        ASSERT_GE(at.folders.size(), size_t(3)) << "the empty folders are made again";
    }
    QString note() const { return dir.filePath("tmp/Installation/PutBack.ini"); }
    QStringList copiesLeft() const
    {
        QStringList left;
        for (QDirIterator it(savedCopies(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            left << it.next();
        return left;
    }
    QStringList foldersMissing() const
    {
        QStringList missing;
        for (const QString &folder : kEmptyFolders)
            if (!QFileInfo(unitRoot() + "/a/" + folder).isDir()) missing << folder;
        return missing;
    }
    // The unit's files of the start that are not on it now, as the unit names them.
    static std::set<QString> missingFrom(const TFileSnapshot &before, const TFileSnapshot &now)
    {
        std::set<QString> missing;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key().startsWith("A:/") && it.key() != "A:/version.ini" && !now.contains(it.key()))
                missing.insert(it.key().mid(3).replace('/', '\\'));
        return missing;
    }
    // The update run with the cable pulled halfway through the files it puts back, and not updated.
    void cutHalfwayThroughTheFiles(TfrmMapDownloader &w, const TPutBackCalls &at)
    {
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, (at.first + at.lastMove) / 2, 0));
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        stopCounting();
        ASSERT_FALSE(messages.all().contains(updated())) << messages.all().toStdString();
    }
    // A fresh window's update cut halfway through the put-back, some files left waiting on the PC,
    // and the cable plugged in again: `before` the unit as the run started, `waiting` what is not on it.
    void leaveFilesWaitingOnThePC(const TPutBackCalls &at, TFileSnapshot &before, std::set<QString> &waiting)
    {
        TfrmMapDownloader &w = fresh();
        before = snapshot();
        ASSERT_NO_FATAL_FAILURE(cutHalfwayThroughTheFiles(w, at));
        waiting = missingFrom(before, snapshot());
        ASSERT_FALSE(waiting.empty()) << "files wait on the PC: the case is reached";
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    }
    // What another login's program says of the files that wait in this login's copies folder.
    QString toldWhereTheyWait() const
    {
        return "Files of this unit that a software update kept wait on the PC " + QSysInfo::machineHostName() + " in " +
               QDir::toNativeSeparators(savedCopies()) +
               ": they go back onto the unit when the program that kept them next finds it, run by the login that "
               "ran the update.";
    }
    // A program shown on the unit, its device timer ticking until it has said what it says then.
    TfrmMapDownloader &startProgram(TMessageCollector &messages)
    {
        TfrmMapDownloader &p = open({"eng", "WYV"});
        p.resize(windowSize);
        p.show();
        const QDeadlineTimer deadline(120000);
        do {
            p.timConnectedTimer(nullptr);
            messages.collectOpen(p);
        } while ((!p.deviceConnected() || messages.seen.isEmpty()) && !deadline.hasExpired());
        return p;
    }
    // Every file on the unit now is as it began (its software's version.ini the new one or the old).
    void expectWholeWhereThere(const TFileSnapshot &before)
    {
        const TFileSnapshot now = snapshot();
        const QByteArray newVersion = getFile(dir.filePath("cd/WYVBin/version.ini"));
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (!it.key().startsWith("A:/")) continue;
            if (it.key() == "A:/version.ini" && it.value() == newVersion) continue;
            EXPECT_TRUE(before.contains(it.key()) && before[it.key()] == it.value()) << it.key().toStdString();
        }
    }
};

TEST_F(PutBackTruth, WhatIsSaidIsWhatTheUnitHolds)
{
    std::vector<std::string> calls;
    TPutBackCalls at;
    ASSERT_NO_FATAL_FAILURE(findPutBack(calls, at));

    enum class TThen { Nothing, CopiesFolderGone, OneCopyGone, EarlierVersionsNote, FormatDeclined };
    struct TRow {
        QString what;
        int cut = 0, out = 0; // out: calls the cable is out for; 0: until plugged again
        TThen then = TThen::Nothing;
    };
    std::vector<TRow> rows;
    for (int k = 0; k <= 4; ++k)
        rows.push_back({QStringLiteral("cut in the files, step %1").arg(k), at.first + (at.lastMove - at.first) * k / 4});
    for (size_t k = 0; k < at.folders.size(); ++k)
        rows.push_back({QStringLiteral("cut as empty folder %1 is made").arg(k + 1), at.folders[k]});
    const int middle = (at.first + at.lastMove) / 2;
    rows.push_back({"the copies folder deleted", middle, 0, TThen::CopiesFolderGone});
    rows.push_back({"one copy deleted", middle, 0, TThen::OneCopyGone});
    rows.push_back({"an earlier version's note", middle, 0, TThen::EarlierVersionsNote});
    rows.push_back({"nothing left the unit: the format declined", 0, 0, TThen::FormatDeclined});
    rows.push_back({"nothing left the unit: a slip at the checks before the format", at.firstCrcBeforeFormat,
                    3 * kUnitAskTries + 3});

    for (const TRow &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 (call %2 of %3)")
                         .arg(row.what)
                         .arg(row.cut)
                         .arg(row.cut > 0 ? QString::fromStdString(calls[size_t(row.cut - 1)]) : QString("-"))
                         .toStdString());
        TfrmMapDownloader &w = fresh();
        const TFileSnapshot before = snapshot();
        ASSERT_EQ(foldersMissing(), QStringList());
        QString said;
        if (row.then == TThen::FormatDeclined) {
            TDeclineFormat user;
            update().run(w);
            QApplication::processEvents();
            said = user.seen.join(" | ");
        } else {
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, row.cut, row.out));
            TMessageCollector messages;
            update().run(w);
            messages.collectOpen(w);
            stopCounting();
            said = messages.all();
        }
        const bool nothingLeft = row.then == TThen::FormatDeclined || row.out > 0;
        if (nothingLeft) {
            // the cause first, no word of the cable where the unit answered
            if (row.then == TThen::FormatDeclined) {
                EXPECT_TRUE(said.contains("fail: The update did not finish; choose Update Software on Device again "
                                          "to finish it once the cause below is dealt with."))
                    << said.toStdString();
                EXPECT_TRUE(said.contains("(the format of the unit's memory was declined)")) << said.toStdString();
                EXPECT_FALSE(said.contains("Check that")) << said.toStdString();
            }
            // the unit was reset, which may take its files as a format does: the copies stay noted
            // until the unit is found holding them
            EXPECT_TRUE(QFileInfo::exists(note())) << "the copies of a reset unit are not noted";
            EXPECT_FALSE(copiesLeft().isEmpty());
            TMessageCollector later;
            lookAgain(w);
            later.collectOpen(w);
            // nothing was said to wait, and nothing came back: "all on the unit again" is untrue
            EXPECT_EQ(later.all(), QString());
            EXPECT_FALSE(QFileInfo::exists(note())) << "the copies of a unit found whole stay noted";
            EXPECT_EQ(copiesLeft(), QStringList());
            EXPECT_TRUE(missingFrom(before, snapshot()).empty());
            expectWholeWhereThere(before);
            EXPECT_EQ(foldersMissing(), QStringList());
            if (HasFailure()) return;
            continue;
        }
        ASSERT_FALSE(said.contains(updated())) << "the cut did not stop the update: " << said.toStdString();
        ASSERT_TRUE(QFileInfo::exists(note()));
        QString goneCopy;
        switch (row.then) {
        case TThen::CopiesFolderGone: ASSERT_TRUE(QDir(savedCopies()).removeRecursively()); break;
        case TThen::OneCopyGone: {
            // a copy of a file the unit lacks now
            const std::set<QString> missing = missingFrom(before, snapshot());
            ASSERT_FALSE(missing.empty());
            goneCopy = *missing.rbegin();
            ASSERT_TRUE(QFile::remove(savedCopies() + "/" + QString(goneCopy).replace('\\', '/')));
            break;
        }
        case TThen::EarlierVersionsNote: putFile(note(), "[PutBack]\r\n1=1\r\n"); break;
        default: break;
        }
        const std::set<QString> lost = row.then == TThen::CopiesFolderGone ? missingFrom(before, snapshot())
                                       : goneCopy.isEmpty()                ? std::set<QString>{}
                                                                           : std::set<QString>{goneCopy};
        TMessageCollector later;
        seeUnitAgain(w);
        later.collectOpen(w);
        const QString found = later.all();
        if (lost.empty()) {
            EXPECT_EQ(found, kAllBack);
            EXPECT_TRUE(missingFrom(before, snapshot()).empty());
        } else {
            EXPECT_FALSE(found.contains(kAllBack)) << found.toStdString();
            ASSERT_TRUE(found.startsWith(kLostHead) && found.endsWith(").")) << found.toStdString();
            const QStringList named = found.mid(kLostHead.size()).chopped(2).split(", ");
            EXPECT_EQ(std::set<QString>(named.begin(), named.end()), lost) << found.toStdString();
            EXPECT_EQ(missingFrom(before, snapshot()), lost);
        }
        expectWholeWhereThere(before);
        EXPECT_EQ(foldersMissing(), QStringList());
        // said once: nothing waits on the PC any more
        EXPECT_FALSE(QFileInfo::exists(note()));
        EXPECT_EQ(copiesLeft(), QStringList());
        if (HasFailure()) return; // one row's faults say enough
    }
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join('\n').toStdString(), "");
}

// Another login's program cannot see this login's note: the mark on the unit tells it where the
// files wait, and this login's window puts them all back when it finds the unit.
TEST_F(PutBackTruth, AnotherLoginIsToldWhereTheFilesWait)
{
    std::vector<std::string> calls;
    TPutBackCalls at;
    ASSERT_NO_FATAL_FAILURE(findPutBack(calls, at));
    TfrmMapDownloader &w = fresh();
    const TFileSnapshot before = snapshot();
    ASSERT_NO_FATAL_FAILURE(cutHalfwayThroughTheFiles(w, at));
    ASSERT_FALSE(missingFrom(before, snapshot()).empty()) << "files wait on the PC: the case is reached";
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    {
        TOtherLogin other;
        ASSERT_TRUE(other.start(dir.filePath("other-login"), units));
        const QString told = "finishPutBack: " + toldWhereTheyWait();
        const QDeadlineTimer deadline(120000);
        QString trace;
        while (!trace.contains(told) && !deadline.hasExpired()) {
            QThread::msleep(50);
            trace = QString::fromUtf8(getFile(dir.filePath("other-login/trace.txt")));
        }
        EXPECT_TRUE(trace.contains(told)) << trace.right(1500).toStdString();
    }
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, false));
    TMessageCollector later;
    seeUnitAgain(w);
    later.collectOpen(w);
    EXPECT_EQ(later.all(), kAllBack);
    EXPECT_TRUE(missingFrom(before, snapshot()).empty());
    expectWholeWhereThere(before);
    EXPECT_EQ(foldersMissing(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/PutBackWaits.ini")) << "the mark stays once all are back";
}

// Another login runs the update itself while this login's files wait in this login's copies
// folder: its "Updated" form says where they wait, in the words its window finds the unit with;
// it leaves every file of the unit as it was and the mark on the unit; this login's program,
// started again, puts them all back.
TEST_F(PutBackTruth, AnotherLoginsUpdateSaysWhereTheFilesWait)
{
    std::vector<std::string> calls;
    TPutBackCalls at;
    ASSERT_NO_FATAL_FAILURE(findPutBack(calls, at));
    const TFileSnapshot whole = snapshot(); // the unit after an update nothing cut
    TFileSnapshot before;
    std::set<QString> waiting;
    ASSERT_NO_FATAL_FAILURE(leaveFilesWaitingOnThePC(at, before, waiting));
    const QString markFile = unitRoot() + "/a/PutBackWaits.ini";
    const QByteArray mark = getFile(markFile);
    ASSERT_FALSE(mark.isEmpty());
    const QString told = toldWhereTheyWait();
    // The unit's memory as it is now against an update's whole end: each file of it the same bytes
    // (its version.ini the new one or the old), but for those named, which are not on it.
    const auto heldAsWhole = [&](const std::set<QString> &absent) {
        const TFileSnapshot now = snapshot();
        for (auto it = whole.begin(); it != whole.end(); ++it) {
            if (!it.key().startsWith("A:/")) continue;
            const QString name = it.key().mid(3).replace('/', '\\');
            if (absent.count(name)) {
                EXPECT_FALSE(now.contains(it.key())) << name.toStdString();
            } else if (it.key() == "A:/version.ini") {
                EXPECT_TRUE(now.value(it.key()) == it.value() || now.value(it.key()) == before.value(it.key()));
            } else {
                EXPECT_TRUE(now.contains(it.key()) && now.value(it.key()) == it.value()) << name.toStdString();
            }
        }
        for (auto it = now.begin(); it != now.end(); ++it)
            if (it.key().startsWith("A:/") && it.key() != "A:/PutBackWaits.ini") {
                EXPECT_TRUE(whole.contains(it.key())) << "a file the unit did not hold: " << it.key().toStdString();
            }
    };
    window.reset(); // this login's program ends
    {
        TOtherLoginFolders otherLogin(dir.filePath("other-login"));
        TfrmMapDownloader *other = nullptr;
        {
            TMessageCollector found; // gone before the update: its answers would be no one's
            other = &startProgram(found);
            EXPECT_EQ(found.all(), told);
        }
        TMessageCollector messages;
        other->MenuItem("mUpdateSoftwareonDevice")->trigger();
        messages.collectOpen(*other);
        const QString said = messages.all();
        EXPECT_TRUE(said.contains(QRegularExpression("(^| \\| )Updated on the unit:\n- [^|]*\n\n" +
                                                     QRegularExpression::escape(told) + "$")))
            << said.toStdString();
        heldAsWhole(waiting);
        EXPECT_EQ(getFile(markFile), mark) << "the mark of the files that wait stays on the unit";
        window.reset();
    }
    TMessageCollector later;
    startProgram(later);
    EXPECT_EQ(later.all(), kAllBack);
    heldAsWhole({});
    EXPECT_FALSE(QFileInfo::exists(markFile)) << "the mark stays once all are back";
    EXPECT_FALSE(QFileInfo::exists(note()));
    EXPECT_EQ(copiesLeft(), QStringList());
    EXPECT_EQ(foldersMissing(), QStringList());
}

// Another login's update that fails, whatever its cause, says too where this login's files wait,
// after its own cause; it changes none of the unit's files, and this login's program, started
// again, puts them all back.
TEST_F(PutBackTruth, AnotherLoginsFailedUpdateSaysWhereTheFilesWait)
{
    std::vector<std::string> calls;
    TPutBackCalls at;
    ASSERT_NO_FATAL_FAILURE(findPutBack(calls, at));
    // (no format is due for it: the unit has the new boot loader since this login's run)
    enum class TEnd { Busy, NoRoom, Cut };
    const struct {
        const char *what;
        TEnd end;
        QString cause; // its failure's words before where the files wait
    } rows[] = {
        {"a third program restoring to the unit", TEnd::Busy,
         "(the unit is busy: another program is putting files back on it now; nothing on it was changed)"},
        {"no room on the unit", TEnd::NoRoom, "The unit was not updated."},
        {"the cable pulled early in its run", TEnd::Cut, "The unit was not updated. Check that it is connected"},
    };
    // the restoring program as the mark's owner check sees it: a process of the program's name
    const QString program = dir.filePath("third/Trailon_Desktop");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("third")));
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QProcess third;
    third.start(program, {"600"});
    ASSERT_TRUE(third.waitForStarted());
    struct TEndThird {
        QProcess &p;
        ~TEndThird() { p.kill(), p.waitForFinished(); }
    } endThird{third};
    const QString told = toldWhereTheyWait();
    const QString markFile = unitRoot() + "/a/PutBackWaits.ini";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        TFileSnapshot before;
        std::set<QString> waiting;
        ASSERT_NO_FATAL_FAILURE(leaveFilesWaitingOnThePC(at, before, waiting));
        const QByteArray mark = getFile(markFile);
        ASSERT_FALSE(mark.isEmpty());
        const TFileSnapshot cut = snapshot();
        window.reset(); // this login's program ends
        {
            QDir(dir.filePath("other-login")).removeRecursively(); // each row's login starts afresh
            TOtherLoginFolders otherLogin(dir.filePath("other-login"));
            TfrmMapDownloader *other = nullptr;
            {
                TMessageCollector found;
                other = &startProgram(found);
                EXPECT_EQ(found.all(), told);
            }
            QString said;
            const QString restoreMark = unitRoot() + "/a/RestoreSending.ini";
            {
                if (row.end == TEnd::Busy) {
                    putFile(restoreMark, "[Restore]\r\nOwner=" + QSysInfo::machineHostName().toUtf8() + "|" +
                                             QByteArray::number(third.processId()) + "|Trailon_Desktop\r\nStarted=" +
                                             QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
                                             "\r\nFiles=1\r\n[Files]\r\n1=Recent.dat,10\r\n[End]\r\nWhole=1\r\n");
                } else if (row.end == TEnd::NoRoom) {
                    qint64 used = 0; // the unit's memory as its files fill it
                    for (auto it = cut.begin(); it != cut.end(); ++it)
                        if (it.key().startsWith("A:/")) used += it.value().size();
                    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(used + 2000)));
                } else
                    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, 12, 0));
                TMessageCollector messages;
                other->MenuItem("mUpdateSoftwareonDevice")->trigger();
                messages.collectOpen(*other);
                stopCounting();
                said = messages.all();
                ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(unit.memoryBytes)));
                ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
                if (row.end == TEnd::Busy) {
                    ASSERT_TRUE(QFile::remove(restoreMark)) << "the third program's to remove";
                }
            }
            EXPECT_FALSE(said.contains(updated())) << said.toStdString();
            const qsizetype failAt = said.indexOf("fail: ");
            ASSERT_GE(failAt, 0) << said.toStdString();
            const QString reasons = said.mid(failAt + 6).section(" | ", 0, 0);
            EXPECT_TRUE(reasons.contains(row.cause)) << reasons.toStdString();
            EXPECT_TRUE(reasons.endsWith("\n\n" + told)) << reasons.toStdString();
            EXPECT_LT(reasons.indexOf(row.cause), reasons.indexOf(told)) << "the cause first";
            // none of the unit's files changed, the mark of the files that wait kept (what the cut
            // put-back left under temporary names goes when a program finds the unit)
            const TFileSnapshot now = snapshot();
            for (auto it = cut.begin(); it != cut.end(); ++it)
                if (it.key().startsWith("A:/") && it.key() != "A:/version.ini" && !it.key().endsWith(".rst") &&
                    !it.key().startsWith("A:/Restore")) {
                    EXPECT_TRUE(now.contains(it.key()) && now.value(it.key()) == it.value()) << it.key().toStdString();
                }
            for (const QString &gone : waiting) EXPECT_FALSE(now.contains("A:/" + QString(gone).replace('\\', '/')));
            EXPECT_EQ(getFile(markFile), mark);
            window.reset();
        }
        TMessageCollector later;
        startProgram(later);
        EXPECT_EQ(later.all(), kAllBack);
        EXPECT_TRUE(missingFrom(before, snapshot()).empty());
        expectWholeWhereThere(before);
        EXPECT_FALSE(QFileInfo::exists(markFile)) << "the mark stays once all are back";
        EXPECT_EQ(copiesLeft(), QStringList());
        EXPECT_EQ(foldersMissing(), QStringList());
        window.reset();
        if (HasFailure()) return;
    }
}

} // namespace

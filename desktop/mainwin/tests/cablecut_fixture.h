// The cable pulled, or slipping for one call, at every call of an operation that writes to the
// unit or the user's folder. A dry run counts the calls the operation makes on the unit; then,
// for each call, the same unit and folders put back from memory, the cable out at that call
// (until plugged again, or back for the next call), and after it: a message, never one of
// success unless the work stands, every file old or new and whole once the window has seen the
// unit again (no leftover under a temporary name), and the same command run again finishes it.
#pragma once

#include "mapcd_fixture.h"

#include "uAbout.h"
#include "uProgressDialog.h"
#include "uTransferError.h"
#include "uUnitAnswer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QImage>
#include <QMessageBox>
#include <filesystem>
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

// Every file below the folders, with its bytes, by its path below the folder's key.
using TFileSnapshot = QMap<QString, QByteArray>;

inline void AddSnapshot(TFileSnapshot &snapshot, const QString &key, const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        snapshot[key + path.mid(folder.size())] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
}

// The names of the files whose bytes are neither those before nor those after the whole work.
inline QStringList NeitherOldNorNew(const TFileSnapshot &now, const TFileSnapshot &before, const TFileSnapshot &after)
{
    QStringList wrong;
    for (auto it = now.begin(); it != now.end(); ++it) {
        const bool old = before.contains(it.key()) && before[it.key()] == it.value();
        const bool fresh = after.contains(it.key()) && after[it.key()] == it.value();
        if (!old && !fresh) wrong << QStringLiteral("%1 (%2 bytes)").arg(it.key()).arg(it.value().size());
    }
    return wrong;
}

// Notes every message an operation shows and answers it as a user going on would: a question
// with Yes, anything else with its OK or by closing it.
class TMessageCollector {
  public:
    // The forms named (object names) are the operation's own to drive: they are left alone.
    explicit TMessageCollector(QStringList driven = {}) : driven(std::move(driven))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(QApplication::activeModalWidget()); });
        timer.start(5);
    }
    // The confirmations that do not hold the window, still open once the command returned.
    void collectOpen(QWidget &window)
    {
        QApplication::processEvents();
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            if (box->isVisible()) answer(box);
    }
    QString all() const { return seen.join(QLatin1String(" | ")); }
    QStringList seen;
    std::function<void()> onMessage; // called as each message is seen, before it is answered

  private:
    void answer(QWidget *m)
    {
        if (!m || !m->isVisible() || driven.contains(m->objectName())) return;
        if (onMessage) onMessage();
        if (auto *box = qobject_cast<QMessageBox *>(m)) {
            seen << box->text();
            QAbstractButton *yes =
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
            if (yes) yes->click();
            else box->close();
        } else if (auto *custom = qobject_cast<TfrmCustomDialog *>(m)) {
            seen << custom->DialogText;
            custom->btnCustom2Click();
        } else if (auto *transfer = qobject_cast<TfrmTransferError *>(m)) {
            seen << transfer->lblError->text() + QLatin1Char(' ') + transfer->lblErrorCode->text();
            transfer->close();
        } else if (auto *report = qobject_cast<TfrmException *>(m)) {
            seen << report->lblMessage2->text();
            report->lblOKClick();
        } else if (auto *fail = qobject_cast<TfrmSoftwareUpdateFail *>(m)) {
            seen << QStringLiteral("fail: ") + fail->memReasons->toPlainText();
            fail->close();
        } else if (auto *success = qobject_cast<TfrmSoftwareUpdateSuccess *>(m)) {
            seen << success->lblSuccessMessage->text();
            success->close();
        } else {
            seen << m->objectName();
            m->close();
        }
    }
    QTimer timer;
    QStringList driven;
};

// Counts the progress dialogs shown while it lives: a command run again shows a second one.
class TProgressShown : public QObject {
  public:
    TProgressShown() { qApp->installEventFilter(this); }
    ~TProgressShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TfrmProgressDialog *>(o)) ++shown;
        return false;
    }
    int shown = 0;
};

// Gaps in the unit's answers (in calls) around the tries a question gets, and one well past them.
inline const std::vector<int> kSlipsAroundTheRetries = {kUnitAskTries - 1, kUnitAskTries, kUnitAskTries + 1,
                                                        kUnitAskTries + 2, 3 * kUnitAskTries};

// The cable pulled until plugged again, or slipping out for one call and back.
enum class TPull { Cut, Slip };

// The calls that read the unit (existence, size, listing, free space, version, identity).
inline const std::set<std::string> kUnitReads = {"PelladorFileExists",          "PelladorGetInstalledFiles",
                                                 "PelladorGetAvailableStorage", "GetDeviceInformation",
                                                 "PelladorGetDeviceID",         "PelladorDirectoryExists"};

// One operation as a user runs it through the window. The command runs to its end (answering
// what it asks is the collector's); run again after a cut it must finish the work, or find it
// done.
struct TCutOperation {
    const char *name;
    std::function<void(TfrmMapDownloader &)> run;
    QRegularExpression success; // a message that says the work is done
    bool whole = true;          // the files, taken together, are either all old or all new
    QStringList loose = {};     // files left out of that, each still old or new
    std::function<void()> afterCut = {}; // what else holds after each cut and the next connection
    QStringList stepwise = {};           // files rewritten whole at each step: afterCut judges them
    QStringList driven = {};             // the forms the run drives itself (object names)
    // what the messages of a run cut at call `cut` of the dry run's calls must say
    std::function<void(const QString &messages, int cut, const std::vector<std::string> &calls)> told = {};
    std::function<void()> whileAway = {}; // what holds before the window sees the unit again
    std::function<void()> restart = {};   // what else each run starts from (the PC's own leftovers)
    // a read the unit did not answer for one call is asked again: the run ends as the one
    // without the slip did, with the same messages and the same files
    bool asksAgain = false;
    // the window's own work, begun without a command (a card put into the unit): until it asks,
    // a pull may end it without a word, so long as it changed nothing
    bool unasked = false;
};

// What an operation's run without a pull called and left.
struct TDryRun {
    std::vector<std::string> calls;
    TFileSnapshot before, after;
    QString messages;
};

// The files named in one snapshot and not in the other.
inline QStringList Missing(const TFileSnapshot &now, const TFileSnapshot &before)
{
    QStringList gone;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!now.contains(it.key())) gone << it.key();
    return gone;
}

// A folder's files and subfolders kept in memory, and put back over what a run made of it.
struct TFolderCopy {
    QStringList folders;
    TFileSnapshot files;
    static TFolderCopy of(const QString &root)
    {
        TFolderCopy c;
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) c.folders << it.next().mid(root.size());
        AddSnapshot(c.files, QString(), root);
        for (const QString &own : harnessOwn()) c.files.remove(own);
        return c;
    }
    // the cable and the journal are the harness's to set
    static QStringList harnessOwn() { return {QStringLiteral("/") + QLatin1String(kUnitCallCounter), QStringLiteral("/plugged")}; }
    void putBack(const QString &root) const
    {
        QDir().mkpath(root);
        QStringList extra;
        QDirIterator it(root, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().mid(root.size());
            if (it.fileInfo().isDir() ? !folders.contains(name) : !files.contains(name) && !harnessOwn().contains(name))
                extra << name;
        }
        std::sort(extra.begin(), extra.end(), std::greater<>()); // the deepest first
        for (const QString &name : extra)
            if (!QFile::remove(root + name)) QDir(root + name).removeRecursively();
        for (const QString &folder : folders) QDir().mkpath(root + folder);
        for (auto f = files.begin(); f != files.end(); ++f)
            if (!sameBytes(root + f.key(), f.value())) {
                QFile out(root + f.key());
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(f.value());
            }
    }
    // Compared piece by piece: the tree is not held in memory twice.
    static bool sameBytes(const QString &path, const QByteArray &kept)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() != kept.size()) return false;
        char piece[65536];
        for (qint64 at = 0; at < kept.size();) {
            const qint64 got = f.read(piece, sizeof piece);
            if (got <= 0 || std::memcmp(piece, kept.constData() + at, size_t(got)) != 0) return false;
            at += got;
        }
        return f.read(piece, 1) == 0;
    }
};

// The snapshot without the files named.
inline TFileSnapshot Without(TFileSnapshot s, const QStringList &names)
{
    for (const QString &name : names) s.remove(name);
    return s;
}

class CableCutWindow : public MapCDWindow {
  protected:
    void SetUp() override
    {
        MapCDWindow::SetUp();
        unit.bytesPerPoll = 4096; // a small file takes a few polls, a map file tens
        // the simulated unit moves a step at each status call, not with time: waiting between the
        // calls only spun the event loop
        TransferPollMs = 0;
        laidOut = [this] {
            if (layOut) layOut(unitRoot());
        };
        // The window reads the zone picture again and draws the globe again at every refresh,
        // and these runs refresh hundreds of times; an operation that never looks at the zones
        // or the globe gets a few pixels for the CD's full picture and a small window.
        if (zonesUnlooked) {
            ASSERT_TRUE(QImage(8, 6, QImage::Format_RGB888).save(dir.filePath("cd/Images/zones.bmp"), "BMP"));
            windowSize = {400, 300};
        }
    }
    // The window on a fresh unit laid out as every run starts it, once it has seen the unit.
    TfrmMapDownloader &fresh()
    {
        std::error_code ec;
        std::filesystem::remove_all(unitRoot().toStdString(), ec);
        for (const QString &folder : pcFolders) QDir(folder).removeRecursively();
        TfrmMapDownloader &w = start(unit, true, "eng", windowSize);
        w.hide();
        QApplication::processEvents();
        return w;
    }
    TFileSnapshot snapshot() const
    {
        TFileSnapshot s;
        AddSnapshot(s, QStringLiteral("A:"), unitRoot() + "/a");
        AddSnapshot(s, QStringLiteral("B:"), unitRoot() + "/b");
        for (const QString &folder : pcFolders) AddSnapshot(s, folder, folder);
        return s;
    }
    // The window sees the unit go and, plugged back, come again (its first query reads the
    // media and clears what an interrupted command left).
    void seeUnitAgain(TfrmMapDownloader &w)
    {
        const QDeadlineTimer deadline(120000);
        while (w.deviceConnected() && !deadline.hasExpired()) {
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        while (!w.deviceConnected() && !deadline.hasExpired()) {
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        ASSERT_TRUE(w.deviceConnected()) << "the window never saw the unit again";
    }
    void stopCounting() { QFile::remove(unitRoot() + "/" + kUnitCallCounter); }
    // KX_CUT_LOG=FILE appends each pull's messages and a digest of the files after it, without
    // this run's temporary folder: two builds' logs compare line by line.
    void logCut(const QString &line, const TFileSnapshot &files) const
    {
        const QString log = qEnvironmentVariable("KX_CUT_LOG");
        if (log.isEmpty()) return;
        const QByteArray tmp = dir.path().toUtf8();
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (auto it = files.begin(); it != files.end(); ++it) {
            h.addData(it.key().toUtf8().replace(tmp, "<dir>") + '\0');
            h.addData(QByteArray(it.value()).replace(tmp, "<dir>") + '\0');
        }
        QFile out(log);
        if (out.open(QIODevice::Append))
            out.write(QByteArray(line.toUtf8()).replace(tmp, "<dir>").replace('\n', "\\n") + " files " + h.result().toHex() + '\n');
    }
    // The unit's drives as they are now become what every later run starts from (a zone
    // installed by the window, to be deleted).
    void keepUnitAsLayOut()
    {
        namespace fs = std::filesystem;
        const fs::path kept = dir.filePath("kept-unit").toStdString();
        std::error_code ec;
        fs::remove_all(kept, ec);
        for (const char *drive : {"a", "b"}) {
            fs::create_directories(kept / drive, ec);
            fs::copy(unitRoot().toStdString() + "/" + drive, kept / drive, fs::copy_options::recursive, ec);
            ASSERT_FALSE(ec) << ec.message();
        }
        layOut = [kept](const QString &unit) {
            std::error_code e;
            for (const char *drive : {"a", "b"}) {
                fs::remove_all(unit.toStdString() + "/" + drive, e);
                fs::copy(kept / drive, unit.toStdString() + "/" + drive, fs::copy_options::recursive, e);
            }
        };
    }

    // The unit's folder as it is now (its drives and unit.ini), and the user's folders: what every
    // run of prove starts from, put back without a new window.
    void keepStart()
    {
        startUnit = TFolderCopy::of(unitRoot());
        startPC.clear();
        for (const QString &folder : pcFolders) startPC.push_back(TFolderCopy::of(folder));
    }
    // The unit and folders as kept, read again by the window's Refresh once it sees the unit.
    void restart(TfrmMapDownloader &w, const TCutOperation &op)
    {
        startUnit.putBack(unitRoot());
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        for (size_t i = 0; i < startPC.size(); ++i) startPC[i].putBack(pcFolders[int(i)]);
        if (op.restart) op.restart();
        const QDeadlineTimer deadline(120000);
        const bool finds = !w.deviceConnected(); // finding the unit, the window reads it whole
        while (!w.deviceConnected() && !deadline.hasExpired()) { // a unit reset by the run comes back
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        ASSERT_TRUE(w.deviceConnected()) << "the window never saw the unit again";
        // also unchooses a zone a failed run left chosen; where none is ever chosen, a read just
        // made on finding the unit would only be made again
        if (!finds || !foundIsRefreshed) w.MenuItem("mRefresh")->trigger();
    }
    // The window's next look at the unit after a slip: the unit is back (a slip at the last call
    // has no later call to come back for), the window asks it.
    void lookAgain(TfrmMapDownloader &w)
    {
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        const QDeadlineTimer deadline(120000);
        for (int tick = 0; (tick < 5 || !w.deviceConnected()) && !deadline.hasExpired(); ++tick) {
            w.timConnectedTimer(nullptr);
            QApplication::processEvents();
        }
        ASSERT_TRUE(w.deviceConnected()) << "the window never saw the unit again";
    }

    // The calls on the unit of a run without a pull, which must end in success.
    void countCalls(TfrmMapDownloader &w, const TCutOperation &op, std::vector<std::string> &calls)
    {
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        {
            TMessageCollector messages(op.driven);
            op.run(w);
            messages.collectOpen(w);
            ASSERT_TRUE(messages.all().contains(op.success)) << messages.all().toStdString();
        }
        calls = unitCalls(units.toStdString(), 0);
        stopCounting();
    }

    // The cable out for each of `slips` calls from the first call named `from` of a run without a
    // pull, the unit back after: the run goes again by itself, or says whether the unit answers
    // now; never that a change failed. Run again, it finishes. Some slip must outlast the retries
    // with the unit back before the run ends, or the case is not reached.
    void slipsLongerThanTheRetries(const TCutOperation &op, const char *from, const std::vector<int> &slips)
    {
        std::vector<std::string> calls;
        ASSERT_NO_FATAL_FAILURE(countCalls(fresh(), op, calls));
        const auto first = std::find(calls.begin(), calls.end(), from);
        ASSERT_NE(first, calls.end()) << from;
        const int at = int(first - calls.begin()) + 1;
        bool back = false;
        for (int out : slips) {
            SCOPED_TRACE(QStringLiteral("cable out for %1 calls from call %2 (%3)").arg(out).arg(at).arg(from).toStdString());
            TfrmMapDownloader &again = fresh();
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, at, out));
            TProgressShown dialogs;
            QString said;
            {
                TMessageCollector messages(op.driven); // ended before the rerun, whose messages are its own
                op.run(again);
                messages.collectOpen(again);
                said = messages.all();
            }
            stopCounting();
            if (qEnvironmentVariableIsSet("KX_CUT_CALLS"))
                std::fprintf(stderr, "out %d from call %d: %s\n", out, at, said.toUtf8().constData());
            EXPECT_FALSE(said.isEmpty()) << "the user is told nothing";
            EXPECT_FALSE(said.contains("a change to it failed")) << said.toStdString();
            back = back || said.contains("answers again now") || (dialogs.shown > 1 && said.contains(op.success));
            lookAgain(again);
            if (said.contains(op.success)) continue;
            EXPECT_TRUE(said.contains("answers again now") || said.contains("does not answer now")) << said.toStdString();
            TMessageCollector rerun(op.driven);
            op.run(again);
            rerun.collectOpen(again);
            EXPECT_TRUE(rerun.all().contains(op.success))
                << "run again it does not finish: " << rerun.all().toStdString() << "; after " << said.toStdString();
        }
        EXPECT_TRUE(back) << "no gap outlasted the retries with the unit back: the case is not reached";
        window.reset();
    }

    // The operation with the cable pulled (Cut) or slipping for one call (Slip) at each call of
    // its dry run.
    void prove(const TCutOperation &op, TPull pull)
    {
        SCOPED_TRACE(op.name);
        TfrmMapDownloader &w = fresh();
        keepStart();
        restart(w, op);
        TDryRun dry;
        dry.before = snapshot();
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        {
            TMessageCollector messages(op.driven);
            op.run(w);
            messages.collectOpen(w);
            dry.messages = messages.all();
            ASSERT_TRUE(dry.messages.contains(op.success)) << dry.messages.toStdString();
        }
        dry.calls = unitCalls(units.toStdString(), 0);
        stopCounting();
        dry.after = snapshot();
        logCut(QStringLiteral("%1 dry run, %2 calls: %3").arg(op.name).arg(dry.calls.size()).arg(dry.messages), dry.after);
        ASSERT_NE(dry.after, dry.before) << "the operation wrote nothing";
        ASSERT_FALSE(dry.calls.empty());
        // KX_CUT_CALLS=1 prints the dry run's calls and each pulled run's messages
        if (qEnvironmentVariableIsSet("KX_CUT_CALLS"))
            for (size_t i = 0; i < dry.calls.size(); ++i)
                std::fprintf(stderr, "call %zu %s\n", i + 1, dry.calls[i].c_str());
        // KX_CUT_SURVEY=1 goes on past a failing pull, to see every pull that fails
        const bool survey = qEnvironmentVariableIsSet("KX_CUT_SURVEY");
        for (int cut = 1; cut <= int(dry.calls.size()); ++cut) {
            pullAt(w, op, pull, cut, dry);
            if (::testing::Test::HasFailure() && !survey) return; // one pull's faults say enough
        }
    }

    // One run with the cable pulled at call `cut` and everything that must hold after it.
    void pullAt(TfrmMapDownloader &w, const TCutOperation &op, TPull pull, int cut, const TDryRun &dry)
    {
        const std::vector<std::string> &calls = dry.calls;
        const TFileSnapshot &before = dry.before, &after = dry.after;
        SCOPED_TRACE(QStringLiteral("cable %1 at call %2 of %3 (%4)")
                         .arg(pull == TPull::Cut ? "pulled" : "slipping for one call")
                         .arg(cut)
                         .arg(calls.size())
                         .arg(QString::fromStdString(calls[size_t(cut - 1)]))
                         .toStdString());
        restart(w, op);
        ASSERT_EQ(snapshot(), before) << "every run starts from the same unit";
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, cut, pull == TPull::Cut ? 0 : 1));
        // ended before the rerun, whose messages are the rerun's own collector's
        std::optional<TMessageCollector> cutMessages(std::in_place, op.driven);
        TMessageCollector &messages = *cutMessages;
        op.run(w);
        messages.collectOpen(w);
        const std::vector<std::string> journal = unitCalls(units.toStdString(), 0);
        stopCounting();
        // the run went as the dry run did up to the pull: the pull is where it is said to be
        ASSERT_GE(journal.size(), size_t(cut));
        const auto differs = std::mismatch(calls.begin(), calls.begin() + cut, journal.begin());
        ASSERT_TRUE(differs.first == calls.begin() + cut)
            << "the run took another way before the pull: call " << (differs.first - calls.begin()) + 1 << " was "
            << *differs.second << ", not " << *differs.first;
        if (op.unasked && messages.seen.isEmpty()) {
            const TFileSnapshot now = snapshot();
            EXPECT_TRUE(now == before) << "changed without a word: "
                                       << (NeitherOldNorNew(now, before, before) + Missing(now, before)).join(", ").toStdString();
        } else {
            EXPECT_FALSE(messages.seen.isEmpty()) << "the user is told nothing";
        }
        if (pull == TPull::Slip && op.asksAgain && kUnitReads.count(calls[size_t(cut - 1)])) {
            EXPECT_EQ(messages.all().toStdString(), dry.messages.toStdString())
                << "a read that went unanswered once is asked again";
            const TFileSnapshot now = snapshot();
            EXPECT_EQ(NeitherOldNorNew(now, after, after).join(", ").toStdString(), "");
            EXPECT_EQ(now.keys(), after.keys());
        }
        if (qEnvironmentVariableIsSet("KX_CUT_CALLS"))
            std::fprintf(stderr, "cut %d messages: %s\n", cut, messages.all().toUtf8().constData());
        if (op.whileAway && pull == TPull::Cut) op.whileAway();
        if (pull == TPull::Cut) seeUnitAgain(w);
        else lookAgain(w);
        const TFileSnapshot again = snapshot();
        logCut(QStringLiteral("%1 cut %2: %3").arg(op.name).arg(cut).arg(messages.all()), again);
        // done: the work stands once what the pull left behind is cleared
        if (again != after) {
            EXPECT_FALSE(messages.all().contains(op.success))
                << "success said after a failure: " << messages.all().toStdString();
        }
        EXPECT_EQ(NeitherOldNorNew(Without(again, op.stepwise), before, after).join(", ").toStdString(), "")
            << "after the next connection; messages: " << messages.all().toStdString();
        if (op.whole) {
            const TFileSnapshot tight = Without(again, op.loose);
            EXPECT_TRUE(tight == Without(before, op.loose) || tight == Without(after, op.loose))
                << "neither the old files nor the new ones: "
                << NeitherOldNorNew(again, before, before).join(", ").toStdString() << " differ from before, "
                << Missing(again, before).join(", ").toStdString()
                << " gone; messages: " << messages.all().toStdString();
        }
        if (op.afterCut) op.afterCut();
        if (op.told) op.told(messages.all(), cut, calls);
        cutMessages.reset();
        if (again == after) return; // done: run again it would be a second backup, not this one
        TMessageCollector rerun(op.driven);
        op.run(w);
        rerun.collectOpen(w);
        const TFileSnapshot finished = snapshot();
        logCut(QStringLiteral("%1 cut %2 run again: %3").arg(op.name).arg(cut).arg(rerun.all()), finished);
        EXPECT_EQ(NeitherOldNorNew(finished, after, after).join(", ").toStdString(), "")
            << "run again it does not finish: " << rerun.all().toStdString();
        EXPECT_EQ(finished.keys(), after.keys()) << "run again it does not finish: " << rerun.all().toStdString();
    }

    TFolderCopy startUnit;
    std::vector<TFolderCopy> startPC;
    TUnitSettings unit;
    QSize windowSize{1000, 700}; // the globe is drawn again at its size at every refresh
    bool zonesUnlooked = true;   // false where the operation chooses zones on the globe
    bool foundIsRefreshed = false; // no zone is ever chosen: the window's read on finding the unit is the refresh
    std::function<void(const QString &unitRoot)> layOut; // the unit's files before the operation
    QStringList pcFolders;                               // the user's folders the operation writes to
};

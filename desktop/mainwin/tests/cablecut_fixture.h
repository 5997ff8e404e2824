// The cable pulled at every step of an operation that writes to the unit or the user's folder.
// A dry run counts the calls the operation makes on the unit; then, for each chosen call, a fresh
// unit with the same files, the cable pulled at that call, and after it: a message, never one of
// success unless the work stands, every file old or new and whole once the window has seen the
// unit again (no leftover under a temporary name), and the same command run again finishes it.
#pragma once

#include "mapcd_fixture.h"

#include "uAbout.h"
#include "uTransferError.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <filesystem>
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

  private:
    void answer(QWidget *m)
    {
        if (!m || !m->isVisible() || driven.contains(m->objectName())) return;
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
    // the calls to pull the cable at, when the operation chooses them itself (else cutPoints)
    std::function<std::vector<int>(const std::vector<std::string> &calls)> points = {};
    std::function<void()> whileAway = {}; // what holds before the window sees the unit again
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
        laidOut = [this] {
            if (layOut) layOut(unitRoot());
        };
    }
    // The window on a fresh unit laid out as every run starts it, once it has seen the unit.
    TfrmMapDownloader &fresh()
    {
        std::error_code ec;
        std::filesystem::remove_all(unitRoot().toStdString(), ec);
        for (const QString &folder : pcFolders) QDir(folder).removeRecursively();
        TfrmMapDownloader &w = start(unit);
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
    // The calls of the dry run at which the cable is pulled: every move, deletion, reset or image
    // load (the steps that make the new files count), and fourteen in all with the pushes, pulls
    // and status polls spread between them.
    static std::vector<int> cutPoints(const std::vector<std::string> &calls)
    {
        static const std::set<std::string> commits = {
            "PelladorMoveFile",       "PelladorDeleteFile",      "PelladorRemoveDirectory", "PelladorFormatMedia",
            "PelladorLoadBootloader", "PelladorLoadGPSFirmware", "PelladorGenericCommand"};
        static const std::set<std::string> writes = {"PelladorLoadFile", "PelladorSaveFile", "PelladorCreateDirectory"};
        const int n = int(calls.size()), most = 14;
        std::set<int> points, others;
        for (int i = 0; i < n; ++i) {
            const std::string &call = calls[size_t(i)];
            const bool again = i > 0 && calls[size_t(i - 1)] == call; // a run of one call counts once
            if (commits.count(call) && !again) points.insert(i + 1);
            else if (writes.count(call) && !again) others.insert(i + 1);
        }
        for (int k = 0; k < most; ++k) others.insert(1 + int((long long)k * (n - 1) / (most - 1)));
        const std::vector<int> spread(others.begin(), others.end());
        const int room = std::max(0, most - int(points.size()));
        for (int k = 0; k < room && !spread.empty(); ++k)
            points.insert(spread[size_t((long long)k * (long long)(spread.size() - 1) / std::max(1, room - 1))]);
        return {points.begin(), points.end()};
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

    // The operation with the cable pulled at each chosen call of its dry run.
    void prove(const TCutOperation &op)
    {
        SCOPED_TRACE(op.name);
        TfrmMapDownloader *w = &fresh();
        const TFileSnapshot before = snapshot();
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        {
            TMessageCollector messages(op.driven);
            op.run(*w);
            messages.collectOpen(*w);
            ASSERT_TRUE(messages.all().contains(op.success)) << messages.all().toStdString();
        }
        const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
        stopCounting();
        const TFileSnapshot after = snapshot();
        ASSERT_NE(after, before) << "the operation wrote nothing";
        ASSERT_FALSE(calls.empty());
        for (int cut : op.points ? op.points(calls) : cutPoints(calls)) {
            SCOPED_TRACE(QStringLiteral("cable pulled at call %1 of %2 (%3)")
                             .arg(cut)
                             .arg(calls.size())
                             .arg(QString::fromStdString(calls[size_t(cut - 1)]))
                             .toStdString());
            w = &fresh();
            ASSERT_EQ(snapshot(), before) << "every run starts from the same unit";
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, cut));
            // ended before the rerun, whose messages are the rerun's own collector's
            std::optional<TMessageCollector> cutMessages(std::in_place, op.driven);
            TMessageCollector &messages = *cutMessages;
            op.run(*w);
            messages.collectOpen(*w);
            stopCounting();
            EXPECT_FALSE(messages.seen.isEmpty()) << "the user is told nothing";
            if (op.whileAway) op.whileAway();
            seeUnitAgain(*w);
            const TFileSnapshot again = snapshot();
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
                    << NeitherOldNorNew(again, before, before).join(", ").toStdString() << " differ from before";
            }
            if (op.afterCut) op.afterCut();
            if (op.told) op.told(messages.all(), cut, calls);
            cutMessages.reset();
            TMessageCollector rerun(op.driven);
            op.run(*w);
            rerun.collectOpen(*w);
            EXPECT_EQ(NeitherOldNorNew(snapshot(), after, after).join(", ").toStdString(), "")
                << "run again it does not finish: " << rerun.all().toStdString();
            EXPECT_EQ(snapshot().keys(), after.keys()) << "run again it does not finish: " << rerun.all().toStdString();
            if (::testing::Test::HasFailure()) return; // one pull's faults say enough; the others would repeat them
        }
    }

    TUnitSettings unit;
    std::function<void(const QString &unitRoot)> layOut; // the unit's files before the operation
    QStringList pcFolders;                               // the user's folders the operation writes to
};

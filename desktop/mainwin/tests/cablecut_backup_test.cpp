// File > Backup and File > Restore with the cable pulled, or slipping for one call, at every call: the
// user's folder holds the whole backup, listed, or nothing of it; the unit's files are each the
// old one or the backup's whole one, with nothing left under a temporary name once the window
// has seen the unit again; run again, each finishes. A read of the unit slipped for one call is
// asked again: that run ends as the one without the slip, with the same message and files.
#include "cablecut_fixture.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupCatalog.h"
#include "uBackupRecord.h"
#include "uIniFile.h"
#include "uProgressDialog.h"
#include "uRestoreSelection.h"

#include <span>

namespace {

// The seven files the firmware keeps for its user.
const QStringList kUserFiles = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                "config.ini",  "poitypes.dat", "geoban.dat"};
const QStringList kFourFiles = {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini"};
const QStringList kBackupForms = {"frmBackup", "frmBackupAs", "frmRestoreSelection"};

// The bytes of a user file as the unit had it (old) or as the backup holds it: each of its own
// size, longer than one transfer step, so a pull in its transfer leaves a part of it written.
QByteArray userFile(const QString &name, bool old)
{
    const int i = int(kUserFiles.indexOf(name));
    return name.toLatin1() + (old ? " old " : " backed up ") + QByteArray((old ? 5000 : 9000) + 700 * i, char('a' + i));
}

// The unit's user files a run starts from; for a restore, the backup's, and whether the backup
// notes the unit it came from (an earlier version's does not).
struct TLayout {
    const char *what;
    QStringList files;
    bool unitNoted;
};

const TLayout kBackups[] = {
    {"four of the seven files on the unit", kFourFiles, false},
    {"all seven files on the unit", kUserFiles, false},
};
const TLayout kRestores[] = {
    {"an earlier version's backup of four files", kFourFiles, false},
    {"a backup of all seven files noting its unit", kUserFiles, true},
};

class CableCutBackup : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // the same backup name and folder at every run, so that every run has the same "after"
        TfrmProgressDialog::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)); });
        SetBackupPollScale(1);
        pcFolders = {dir.filePath("Backup")};
        // the groups the program ships, beside it: the restore offers them
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/BackupGroups.ini"), dir.filePath("BackupGroups.ini")));
    }
    void TearDown() override
    {
        TfrmProgressDialog::SetClock(nullptr);
        SetBackupPollScale(0);
        CableCutWindow::TearDown();
    }
    // The user's catalogue as its first use made it from the shipped groups, and the unit's files.
    void catalogueAndUnit(const QString &unit, const QStringList &files)
    {
        QDir().mkpath(dir.filePath("Backup"));
        EXPECT_TRUE(QFile::copy(dir.filePath("BackupGroups.ini"), dir.filePath("Backup/backup.ini")));
        for (const QString &name : files) putFile(unit + "/a/" + name, userFile(name, true));
    }
    TCutOperation backup(const TLayout &l)
    {
        layOut = [this, l](const QString &unit) { catalogueAndUnit(unit, l.files); };
        return {.name = "backup",
                .run =
                    [](TfrmMapDownloader &w) {
                        ThroughMenuForm<TfrmBackup, TfrmBackupAs>(w, "mBackup", &TfrmBackup::lblNew);
                    },
                .success = QRegularExpression(QStringLiteral("^Your Wyv is backed up as \"[^\"]*\".$")),
                .whole = true,
                .driven = kBackupForms,
                .asksAgain = true};
    }
    TCutOperation restore(const TLayout &l)
    {
        layOut = [this, l](const QString &unit) {
            catalogueAndUnit(unit, l.files);
            const QString folder = dir.filePath("Backup/1483697583");
            for (const QString &name : l.files) putFile(folder + "/" + name, userFile(name, false));
            if (l.unitNoted) putFile(folder + "/BackupUnit.ini", "[Unit]\r\nId=1\r\nName=Wyv 340\r\n");
            ASSERT_TRUE(WriteBackupRecord(folder, l.files));
            TIniFile catalogue(dir.filePath("Backup/backup.ini"));
            catalogue.WriteString("Directory", "Monday", "1483697583");
            ASSERT_TRUE(catalogue.UpdateFile());
        };
        // a pull between two files' moves is finished from the whole temporaries once the unit is
        // found again: the files are all old or all new together
        return {.name = "restore",
                .run =
                    [](TfrmMapDownloader &w) {
                        ThroughMenuForm<TfrmBackup, TfrmRestoreSelection>(w, "mRestore", &TfrmBackup::lblRestore);
                    },
                .success = QRegularExpression(QStringLiteral("^\"Monday\" is restored to your Wyv.$")),
                .whole = true,
                .driven = kBackupForms,
                .asksAgain = true};
    }
    // Each layout's backup, or restore, pulled or slipped at every call.
    enum TWork { Backups, Restores };
    void proveEach(TWork work, TPull pull)
    {
        for (const TLayout &l : work == Backups ? std::span(kBackups) : std::span(kRestores)) {
            if (HasFailure()) return;
            SCOPED_TRACE(l.what);
            prove(work == Backups ? backup(l) : restore(l), pull);
        }
    }
};

// The restore's last step, where its files take their places: the cable pulled, or slipping for
// 1 to 8 calls, at every call from the first move on. After the next connection every group of the
// catalogue is all old or all new; right after the run too, unless the message names the files that
// wait whole on the unit for their places; and the message says which.
class CableCutRestoreMoves : public CableCutBackup {
  protected:
    // The catalogue's groups as the unit's snapshot names their files.
    QList<QStringList> groups() const
    {
        QList<QStringList> all;
        for (const TBackupGroup &g : ReadBackupGroups(TIniFile(dir.filePath("BackupGroups.ini")))) {
            QStringList keys;
            for (const QString &f : g.Files) keys << "A:/" + f;
            all << keys;
        }
        return all;
    }
    // The groups whose files are neither all as before nor all as after the whole restore.
    QStringList split(const TFileSnapshot &now, const TFileSnapshot &before, const TFileSnapshot &after) const
    {
        QStringList wrong;
        for (const QStringList &g : groups()) {
            const auto same = [&now, &g](const TFileSnapshot &s) {
                return std::all_of(g.begin(), g.end(), [&](const QString &k) {
                    return now.contains(k) == s.contains(k) && now.value(k) == s.value(k);
                });
            };
            if (!same(before) && !same(after)) wrong << g.join('+');
        }
        return wrong;
    }
    // The files the message names after its label ("Restored: a, b.").
    static QStringList named(const QString &message, const QString &label)
    {
        const qsizetype at = message.indexOf(label);
        if (at < 0) return {};
        const qsizetype from = at + label.size(), end = message.indexOf(QLatin1String(". "), from);
        QString list = message.mid(from, end < 0 ? -1 : end - from);
        if (list.endsWith('.')) list.chop(1);
        return list.split(QStringLiteral(", "));
    }
    // What the message of a run says must be so on the unit right after it.
    void toldTruly(const QString &message, const TFileSnapshot &now, const TFileSnapshot &before,
                   const TFileSnapshot &after, TPull pull)
    {
        const auto is = [&now](const QString &file, const TFileSnapshot &s) {
            return now.contains("A:/" + file) == s.contains("A:/" + file) && now.value("A:/" + file) == s.value("A:/" + file);
        };
        if (pull == TPull::Cut) {
            EXPECT_FALSE(message.contains("answers again now")) << message.toStdString();
        }
        if (message == "\"Monday\" is restored to your Wyv.") {
            for (const QString &f : kUserFiles) EXPECT_TRUE(is(f, after)) << f.toStdString();
        } else if (message.contains("Nothing was put back: the files on the unit are as they were.")) {
            for (const QString &f : kUserFiles) EXPECT_TRUE(is(f, before)) << f.toStdString();
        } else if (message.startsWith("\"Monday\" is not restored whole yet: Wyv 340 did not answer for a while")) {
            const QStringList waiting = named(message, "next found: ");
            EXPECT_FALSE(waiting.isEmpty()) << message.toStdString();
            for (const QString &f : named(message, "Restored: ")) EXPECT_TRUE(is(f, after)) << f.toStdString();
            for (const QString &f : waiting) {
                EXPECT_TRUE(is(f, before)) << f.toStdString();
                EXPECT_EQ(now.value("A:/" + f + ".rst"), after.value("A:/" + f)) << f.toStdString();
            }
        } else {
            ADD_FAILURE() << "a message that says nothing of the unit's files: " << message.toStdString();
        }
    }
};

TEST_F(CableCutRestoreMoves, EveryGroupIsAllOldOrAllNew)
{
    const TCutOperation op = restore(kRestores[1]);
    TfrmMapDownloader &w = fresh();
    keepStart();
    restart(w, op);
    const TFileSnapshot before = snapshot();
    std::vector<std::string> calls;
    ASSERT_NO_FATAL_FAILURE(countCalls(w, op, calls));
    const TFileSnapshot after = snapshot();
    const auto firstMove = std::find(calls.begin(), calls.end(), std::string("PelladorMoveFile"));
    ASSERT_NE(firstMove, calls.end());
    for (int cut = int(firstMove - calls.begin()) + 1; cut <= int(calls.size()); ++cut) {
        for (int slip = 0; slip <= 8; ++slip) { // 0: pulled until plugged again
            const TPull pull = slip == 0 ? TPull::Cut : TPull::Slip;
            SCOPED_TRACE(QStringLiteral("call %1 (%2), %3").arg(cut).arg(QString::fromStdString(calls[size_t(cut - 1)]))
                             .arg(slip == 0 ? QStringLiteral("pulled") : QStringLiteral("slipping for %1 calls").arg(slip))
                             .toStdString());
            restart(w, op);
            ASSERT_EQ(snapshot(), before);
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, cut, slip));
            TMessageCollector messages(op.driven);
            op.run(w);
            messages.collectOpen(w);
            stopCounting();
            ASSERT_EQ(messages.seen.size(), 1) << messages.all().toStdString();
            if (qEnvironmentVariableIsSet("KX_CUT_CALLS"))
                std::fprintf(stderr, "cut %d slip %d: %s\n", cut, slip, messages.all().toUtf8().constData());
            const TFileSnapshot now = snapshot();
            // a unit away while its files take their places is split until it is found again: the
            // message names the files waiting on it
            if (!messages.seen[0].contains("is not restored whole yet")) {
                EXPECT_EQ(split(now, before, after), QStringList()) << "right after the run: " << messages.all().toStdString();
            }
            toldTruly(messages.seen[0], now, before, after, pull);
            if (pull == TPull::Cut) seeUnitAgain(w);
            else lookAgain(w);
            messages.collectOpen(w);
            // the files that waited take their places then, and the user is told which
            QStringList waited = named(messages.seen[0], "next found: "), finished;
            if (messages.seen.size() > 1) {
                finished = named(messages.seen[1], "took their places is finished: ");
                if (!finished.isEmpty()) finished.last().remove(" are on the unit now");
            }
            waited.sort();
            finished.sort();
            EXPECT_EQ(finished, waited) << messages.all().toStdString();
            EXPECT_LE(messages.seen.size(), waited.isEmpty() ? 1 : 2) << messages.all().toStdString();
            const TFileSnapshot again = snapshot();
            EXPECT_EQ(split(again, before, after), QStringList()) << "after the next connection";
            EXPECT_TRUE(again == before || again == after)
                << "left on the unit: " << NeitherOldNorNew(again, before, after).join(", ").toStdString();
            if (!messages.seen[0].contains("Nothing was put back")) {
                EXPECT_TRUE(again == after);
            }
            if (HasFailure()) return; // one run's faults say enough
        }
    }
}

// The cable out from the middle of a backup's, or a restore's, copying for a few lengths around
// the retries, the unit back after.
TEST_F(CableCutBackup, ASlipLongerThanTheRetriesThenTheUnitBack)
{
    const struct {
        const char *what;
        std::function<TCutOperation()> op; // which also lays out the unit its runs start from
        const char *from;
    } cases[] = {
        {"backup", [this] { return backup(kBackups[1]); }, "PelladorSaveFile"},
        {"restore", [this] { return restore(kRestores[1]); }, "PelladorLoadFile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        slipsLongerThanTheRetries(c.op(), c.from, kSlipsAroundTheRetries);
    }
}

using CableSlipBackup = CableCutBackup;
using CableCutRestore = CableCutBackup;
using CableSlipRestore = CableCutBackup;

TEST_F(CableCutBackup, Backup) { proveEach(Backups, TPull::Cut); }

TEST_F(CableSlipBackup, Backup) { proveEach(Backups, TPull::Slip); }

TEST_F(CableCutRestore, Restore) { proveEach(Restores, TPull::Cut); }

TEST_F(CableSlipRestore, Restore) { proveEach(Restores, TPull::Slip); }

} // namespace

// The restore's mark on the unit as the next program to find the unit reads it: whose program
// still works there, asked of the system's process snapshot whatever the system; and a restore cut
// while its files took their places, finished from the copies it left whole, with the files whose
// copies were gone or cut short named (the backup's, the unit's own) and where the backup is;
// a pulled or slipped cable at any call of that changes none of it.
#include "kx_unit_fixture.h"
#include "md5.h"
#include "platform.h"
#include "uBackupOnUnit.h"
#include "uLanguageTransform.h"
#include "uRestoreMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QSysInfo>
#include <optional>

namespace {

// The process snapshot of a system the test makes up: ids and their executables.
class TMadeUpProcesses : public IProcessSnapshot {
  public:
    QStringList executableNames() const override { return Running.values(); }
    QString executableOf(qint64 processId) const override { return Running.value(processId); }
    QMap<qint64, QString> Running;
};

TEST(RestoreMarkOwner, WhetherItWorksIsAskedOfTheProcessSnapshot)
{
    TPlatformGuard guard;
    auto processes = std::make_shared<TMadeUpProcesses>();
    Platform().processes = processes;
    const QString here = QSysInfo::machineHostName();
    const qint64 self = QCoreApplication::applicationPid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char *what;
        QString owner;
        qint64 ageSecs;
        QMap<qint64, QString> running;
        bool underWay; // this program's own restore works now
        bool works;
    } cases[] = {
        {"its program runs under that id", here + "|4242|Trailon_Desktop.exe", 60, {{4242, "Trailon_Desktop.exe"}}, false, true},
        {"its name as a system that cuts it to 15 characters shows it", here + "|4242|Trailon_Desktop.exe", 60,
         {{4242, "Trailon_Desktop"}}, false, true},
        {"its name in other letters' case", here + "|4242|Trailon_Desktop.exe", 60, {{4242, "TRAILON_DESKTOP.EXE"}}, false, true},
        {"the id taken by another program since", here + "|4242|Trailon_Desktop.exe", 60, {{4242, "notepad.exe"}}, false, false},
        {"a shorter name that only begins like it", here + "|4242|Trailon_Desktop.exe", 60, {{4242, "Trailon"}}, false, false},
        {"no process of that id: the program crashed", here + "|4242|Trailon_Desktop.exe", 60, {{4243, "Trailon_Desktop.exe"}},
         false, false},
        {"a program on another PC", "other-pc|4242|Trailon_Desktop.exe", 60, {{4242, "Trailon_Desktop.exe"}}, false, false},
        {"a mark older than any restore", here + "|4242|Trailon_Desktop.exe", 7 * 3600, {{4242, "Trailon_Desktop.exe"}},
         false, false},
        {"this program, its restore over", here + "|" + QString::number(self) + "|Trailon_Desktop.exe", 60, {}, false, false},
        {"this program, its restore under way", here + "|" + QString::number(self) + "|Trailon_Desktop.exe", 60, {}, true,
         true},
        {"an owner line cut short", here + "|4242", 60, {{4242, "Trailon_Desktop.exe"}}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        processes->Running = c.running;
        std::optional<TRestoreUnderWay> working;
        if (c.underWay) working.emplace();
        EXPECT_EQ(RestoreOwnerWorks({c.owner, now.addSecs(-c.ageSecs), {}, true, true}), c.works);
    }
}

// What became of one file of the restore before the program that finishes it finds the unit.
enum TLeft {
    Whole,   // its copy lies whole on the unit, to take its place
    Placed,  // it took its place before the cut
    Deleted, // its copy was deleted (as an earlier version does): the unit's own file stays
    SameSize, // deleted, and the unit's own file is as big as the backup's
    CutShort, // its copy is cut short
    Never,   // deleted, and the unit had no such file
};

// As the outcome reads in a failure.
std::string settled(TRestoreSettle s)
{
    switch (s) {
    case TRestoreSettle::Clear: return "Clear";
    case TRestoreSettle::OtherWorks: return "OtherWorks";
    case TRestoreSettle::NoAnswer: return "NoAnswer";
    case TRestoreSettle::Stuck: return "Stuck";
    }
    return "?";
}

const QStringList kGroup = {"FavVer4.dat", "Recent.dat", "route.dat", "config.ini"};
const QString kFolder = QStringLiteral("C:\\Users\\Anna\\AppData\\Roaming\\RDQ-71 Desktop\\Backup\\1483697583");

QByteArray backupBytes(const QString &name) { return name.toLatin1() + " of the backup " + QByteArray(3000 + int(name.size()) * 100, 'b'); }

QByteArray unitBytes(const QString &name, bool sameSize)
{
    const QByteArray head = name.toLatin1() + " of the unit's own ";
    return head + QByteArray(int(backupBytes(name).size() - head.size()) - (sameSize ? 0 : 777), 'u');
}

class EarlierRestore : public TUnitFixture {
  protected:
    void SetUp() override
    {
        TUnitFixture::SetUp();
        TUnitSettings unit;
        unit.bytesPerPoll = 2048; // a fetch over a few polls
        addUnit(unit);
        Platform().processes = std::make_shared<TMadeUpProcesses>(); // no owner runs
        TLanguageTransformManager::CreateManager("none");
        TakeRestoreNotices();
    }
    void TearDown() override
    {
        TakeRestoreNotices();
        TLanguageTransformManager::FreeManager();
        TUnitFixture::TearDown();
    }
    TPlatformGuard platform;
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-60);
    QString onUnit(const QString &name) const { return unitPath(0, "a/" + name); }
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(onUnit(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The unit's memory as a restore of the group cut while its files took their places left it,
    // and as an earlier version or a person then changed it; the mark written as the restore writes it.
    void layOut(const std::vector<TLeft> &left, bool digests, bool backupNamed, const QString &host)
    {
        for (const QString &name : QDir(unitPath(0, "a")).entryList(QDir::Files)) QFile::remove(onUnit(name));
        TRestoreMark mark{host + "|4242|Trailon_Desktop.exe", started, {}, false, true};
        for (size_t i = 0; i < left.size(); ++i) {
            const QString &name = kGroup[int(i)];
            const QByteArray fresh = backupBytes(name);
            switch (left[i]) {
            case Whole: put(name, unitBytes(name, false)); put(name + ".rst", fresh); break;
            case Placed: put(name, fresh); break;
            case Deleted: put(name, unitBytes(name, false)); break;
            case SameSize: put(name, unitBytes(name, true)); break;
            case CutShort: put(name, unitBytes(name, false)); put(name + ".rst", fresh.left(1000)); break;
            case Never: break;
            }
            TMD5Context context;
            TMD5Digest digest{};
            MD5Init(context);
            MD5Update(context, fresh.constData(), fresh.size());
            MD5Final(context, digest);
            mark.Files.append({name, fresh.size(), digests ? MD5DigestToHex(digest) : QString()});
        }
        if (backupNamed) {
            mark.BackupName = "Monday";
            mark.BackupFolder = kFolder;
        }
        TNavRAPIImpl *session = connect();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(WriteRestoreMark(*session, QString(), mark));
        ASSERT_EQ(CommitRestoreMark(*session, QString()), TUnitAnswer::Yes);
    }
    // Every file of the unit's memory with its bytes.
    QMap<QString, QByteArray> unitFiles() const
    {
        QMap<QString, QByteArray> files;
        for (QDirIterator it(unitPath(0, "a"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) files[it.fileName()] = f.readAll();
        }
        return files;
    }
    // The files whose bytes differ between the two, or that only one has.
    static std::string differing(const QMap<QString, QByteArray> &now, const QMap<QString, QByteArray> &want)
    {
        QStringList names;
        const QStringList all = now.keys() + want.keys();
        for (const QString &name : QSet<QString>(all.begin(), all.end()))
            if (now.contains(name) != want.contains(name) || now.value(name) != want.value(name))
                names << QStringLiteral("%1 (%2 bytes, not %3)").arg(name).arg(now.contains(name) ? now.value(name).size() : -1)
                             .arg(want.contains(name) ? want.value(name).size() : -1);
        names.sort();
        return names.join(", ").toStdString();
    }
    // The memory as each file must end: the backup's, the unit's own, or none; no copy, no mark.
    QMap<QString, QByteArray> expected(const std::vector<TLeft> &left) const
    {
        QMap<QString, QByteArray> files = unitFiles();
        for (const QString &name : files.keys())
            if (kGroup.contains(name) || name.endsWith(".rst") || name.startsWith("Restore")) files.remove(name);
        for (size_t i = 0; i < left.size(); ++i) {
            const QString &name = kGroup[int(i)];
            switch (left[i]) {
            case Whole: case Placed: files[name] = backupBytes(name); break;
            case Deleted: case CutShort: files[name] = unitBytes(name, false); break;
            case SameSize: files[name] = unitBytes(name, true); break;
            case Never: break;
            }
        }
        return files;
    }
};

const QString kHead = QStringLiteral("A restore to Wyv 340 that was cut off could not be finished whole: some of the "
                                     "files it had left there to take their places were gone or cut short.");
const QString kHere = QStringLiteral(" The backup \"Monday\" on this PC holds them whole, in ") + kFolder +
                      QStringLiteral(": restore it again to put them all on the unit.");
const QString kOwn = QStringLiteral(" These are the unit's own files, not the backup's.");

// Each file of a cut restore's group as the finishing program finds it; after it, each file the
// backup's or the unit's own byte for byte, no copy or mark left, and told what is which.
TEST_F(EarlierRestore, FinishedFromItsWholeCopiesAndTheRestNamed)
{
    const QString here = QSysInfo::machineHostName();
    const struct {
        const char *what;
        std::vector<TLeft> left;
        bool digests, backupNamed;
        QString host, notice; // "": nothing to tell
    } cases[] = {
        {"every copy whole", {Whole, Whole, Whole, Whole}, true, true, here, ""},
        {"cut between two moves", {Placed, Placed, Whole, Whole}, true, true, here, ""},
        {"every file placed, the mark left", {Placed, Placed, Placed, Placed}, true, true, here, ""},
        {"the copies left deleted by an earlier version", {Placed, Deleted, Deleted, Deleted}, true, true, here,
         kHead + " Restored: FavVer4.dat. Not restored: Recent.dat, route.dat, config.ini." + kOwn + kHere},
        {"every copy deleted, the unit's own files as big as the backup's", {SameSize, SameSize, SameSize, SameSize}, true,
         true, here, kHead + " Not restored: FavVer4.dat, Recent.dat, route.dat, config.ini." + kOwn + kHere},
        {"one copy cut short", {Placed, CutShort, Whole, Placed}, true, true, here,
         kHead + " Restored: FavVer4.dat, route.dat, config.ini. Not restored: Recent.dat." + kOwn + kHere},
        {"a file the unit did not have", {Placed, Never, Placed, Whole}, true, true, here,
         kHead + " Restored: FavVer4.dat, route.dat, config.ini. Not restored: Recent.dat." + kOwn + kHere},
        {"an earlier version's mark, without digests or the backup", {Placed, Deleted, Whole, Placed}, false, false, here,
         kHead + " Restored: FavVer4.dat, route.dat, config.ini. Not restored: Recent.dat." + kOwn +
             " The backup they came from holds them whole: restore it again to put them all on the unit."},
        {"a restore from another PC", {Placed, Placed, Deleted, SameSize}, true, true, "other-pc",
         kHead + " Restored: FavVer4.dat, Recent.dat. Not restored: route.dat, config.ini." + kOwn +
             " The backup \"Monday\" on the PC other-pc holds them whole, in " + kFolder +
             ": restore it again there to put them all on the unit."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(layOut(c.left, c.digests, c.backupNamed, c.host));
        const QMap<QString, QByteArray> wanted = expected(c.left);
        TNavRAPIImpl *session = connect();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
        EXPECT_EQ(differing(unitFiles(), wanted), "");
        EXPECT_EQ(TakeRestoreNotices(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        // told once: the next look finds nothing more to do or say
        EXPECT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
        EXPECT_EQ(TakeRestoreNotices(), QStringList());
    }
}

// The cable pulled, or slipping for one call, at each call of the finishing: a slipped call is asked
// again and the finishing ends as the one without it; a pulled one leaves every file the unit's or
// the backup's, and the look once the unit is back ends as the one without it, told once.
TEST_F(EarlierRestore, CutOrSlippedAtEveryCall)
{
    const std::vector<TLeft> left = {Placed, CutShort, Whole, SameSize};
    const QString told = kHead + " Restored: FavVer4.dat, route.dat. Not restored: Recent.dat, config.ini." + kOwn + kHere;
    ASSERT_NO_FATAL_FAILURE(layOut(left, true, true, QSysInfo::machineHostName()));
    const QMap<QString, QByteArray> before = unitFiles(), after = expected(left);
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(unitCountCalls(root, 0));
    ASSERT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
    const std::vector<std::string> calls = unitCalls(root, 0);
    ASSERT_EQ(differing(unitFiles(), after), "");
    ASSERT_EQ(TakeRestoreNotices(), QStringList{told});
    for (const bool slip : {false, true}) {
        for (int at = 1; at <= int(calls.size()); ++at) {
            SCOPED_TRACE(QStringLiteral("cable %1 at call %2 of %3 (%4)")
                             .arg(slip ? "slipping for one call" : "pulled")
                             .arg(at)
                             .arg(calls.size())
                             .arg(QString::fromStdString(calls[size_t(at - 1)]))
                             .toStdString());
            ASSERT_NO_FATAL_FAILURE(layOut(left, true, true, QSysInfo::machineHostName()));
            ASSERT_EQ(differing(unitFiles(), before), "");
            session = connect();
            ASSERT_NE(session, nullptr);
            ASSERT_TRUE(unitCountCalls(root, 0, at, slip ? 1 : 0));
            const TRestoreSettle first = SettleEarlierRestore(*session, QString());
            QStringList notices = TakeRestoreNotices();
            QFile::remove(unitPath(0, kUnitCallCounter));
            if (slip) {
                EXPECT_EQ(settled(first), "Clear") << "a call that slipped is asked again";
                EXPECT_EQ(notices, QStringList{told});
                EXPECT_EQ(differing(unitFiles(), after), "");
                continue;
            }
            // each file of the group is the unit's own or the backup's, whole, while the unit is away
            const QMap<QString, QByteArray> away = unitFiles();
            for (const QString &name : kGroup)
                EXPECT_TRUE(away.value(name) == before.value(name) || away.value(name) == after.value(name))
                    << name.toStdString() << " is neither";
            ASSERT_TRUE(unitPlug(root, 0, true));
            session = connect();
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
            notices += TakeRestoreNotices();
            EXPECT_EQ(differing(unitFiles(), after), "");
            EXPECT_EQ(notices, QStringList{told}) << "told once, whichever look finished it";
            if (HasFailure()) return;
        }
    }
}


// The cable out for a few calls from the finishing's first move: the session tries a move three
// times, and a move that failed while the unit answers is tried again, so a gap as long as the
// session's tries ends the finishing as the one without it; a longer one leaves it to the next look.
TEST_F(EarlierRestore, AMoveThatFailedWhileTheUnitAnswersIsTriedAgain)
{
    const std::vector<TLeft> left = {Whole, Placed, Whole, Whole};
    ASSERT_NO_FATAL_FAILURE(layOut(left, true, true, QSysInfo::machineHostName()));
    const QMap<QString, QByteArray> after = expected(left);
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(unitCountCalls(root, 0));
    ASSERT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
    const std::vector<std::string> calls = unitCalls(root, 0);
    const int move = int(std::find(calls.begin(), calls.end(), "PelladorMoveFile") - calls.begin()) + 1;
    ASSERT_LE(move, int(calls.size()));
    const struct {
        int gap; // calls the cable is out from the move on
        TRestoreSettle first;
    } cases[] = {
        {1, TRestoreSettle::Clear},    {2, TRestoreSettle::Clear},    {3, TRestoreSettle::Clear},
        {4, TRestoreSettle::NoAnswer}, {6, TRestoreSettle::NoAnswer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("cable out for %1 calls from call %2").arg(c.gap).arg(move).toStdString());
        ASSERT_NO_FATAL_FAILURE(layOut(left, true, true, QSysInfo::machineHostName()));
        session = connect();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(unitCountCalls(root, 0, move, c.gap));
        EXPECT_EQ(settled(SettleEarlierRestore(*session, QString())), settled(c.first));
        QFile::remove(unitPath(0, kUnitCallCounter));
        ASSERT_TRUE(unitPlug(root, 0, true));
        EXPECT_EQ(settled(SettleEarlierRestore(*session, QString())), "Clear");
        EXPECT_EQ(differing(unitFiles(), after), "");
        EXPECT_EQ(TakeRestoreNotices(), QStringList());
    }
}

} // namespace

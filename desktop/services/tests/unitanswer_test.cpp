// Tests of the rule for the reads of the unit: every read answers as the unit would with a cable
// that slips for one call at any of its calls, and gives no answer, never a wrong one, when the
// cable is pulled at any of them.
#include "kx_unit_fixture.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

class UnitReads : public TUnitFixture {
  protected:
    void SetUp() override
    {
        TUnitFixture::SetUp();
        addUnit({});
        put("a/Recent.dat", "recent");
        put("a/sub/deep.dat", "deep file");
        put("b/korvex/card.dat", "on the card");
        ASSERT_TRUE(QDir().mkpath(unitPath(0, "a/folder.dat"))); // a folder with a file's name
        session = connect();
        ASSERT_NE(session, nullptr);
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(unitPath(0, name)).path());
        QFile f(unitPath(0, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TNavRAPIImpl *session = nullptr;
};

const char *const kNoAnswer = "no answer";

QString answerText(TUnitAnswer a, qint64 size)
{
    return a == TUnitAnswer::Yes ? QStringLiteral("yes %1").arg(size) : a == TUnitAnswer::No ? "no" : kNoAnswer;
}

struct TRead {
    const char *what;
    std::function<QString(TNavRAPIImpl &)> ask;
    const char *answer; // what the unit says with its cable in
};

const TRead kReads[] = {
    {"a file at the root",
     [](TNavRAPIImpl &s) {
         qint64 size = -1;
         const TUnitAnswer a = UnitHasFile(s, "Recent.dat", 0, &size);
         return answerText(a, size);
     },
     "yes 6"},
    {"a file in a folder",
     [](TNavRAPIImpl &s) {
         qint64 size = -1;
         const TUnitAnswer a = UnitHasFile(s, "sub\\deep.dat", 0, &size);
         return answerText(a, size);
     },
     "yes 9"},
    {"a file on the card",
     [](TNavRAPIImpl &s) {
         qint64 size = -1;
         const TUnitAnswer a = UnitHasFile(s, "korvex\\card.dat", 1, &size);
         return answerText(a, size);
     },
     "yes 11"},
    {"a file the unit lacks", [](TNavRAPIImpl &s) { return answerText(UnitHasFile(s, "absent.dat", 0), 0); }, "no"},
    {"a file in a folder the unit lacks",
     [](TNavRAPIImpl &s) { return answerText(UnitHasFile(s, "nofolder\\x.dat", 0), 0); }, "no"},
    {"a folder of the file's name", [](TNavRAPIImpl &s) { return answerText(UnitHasFile(s, "folder.dat", 0), 0); },
     "no"},
    {"a folder's listing",
     [](TNavRAPIImpl &s) {
         TFileList list;
         if (!UnitFolderList(s, "sub", "*.*", 0, list)) return QString(kNoAnswer);
         QStringList names;
         for (const TFileListItem &f : list) names << f.Name;
         return "listed " + names.join(',');
     },
     "listed deep.dat"},
    {"a folder the unit lacks",
     [](TNavRAPIImpl &s) {
         TFileList list;
         return UnitFolderList(s, "nofolder", "*.*", 0, list) ? "listed " + QString::number(list.size())
                                                              : QString(kNoAnswer);
     },
     "listed 0"},
    {"free memory",
     [](TNavRAPIImpl &s) {
         TMemoryStatus m;
         return UnitMemoryStatus(s, 0, m) ? QStringLiteral("total %1").arg(m.Total) : QString(kNoAnswer);
     },
     "total 67108864"},
    {"name and version",
     [](TNavRAPIImpl &s) {
         TDeviceInformation info;
         return UnitInformation(s, info) ? QStringLiteral("%1 %2.%3.%4")
                                               .arg(info.DeviceName)
                                               .arg(info.VersionMajor)
                                               .arg(info.VersionMinor)
                                               .arg(info.VersionBuild)
                                         : QString(kNoAnswer);
     },
     "Wyv 340 3.60.1026"},
    {"identity",
     [](TNavRAPIImpl &s) {
         uint32_t id = 0;
         return UnitId(s, id) ? QStringLiteral("id %1").arg(id) : QString(kNoAnswer);
     },
     "id 1"},
};

// Each read counted, then slipped for one call at each of its calls (and the one after), then
// with the cable pulled at each: the slip changes nothing, the pull gives no answer.
TEST_F(UnitReads, ASlipChangesNoAnswerAPullGivesNone)
{
    for (const TRead &r : kReads) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(unitCountCalls(root, 0));
        EXPECT_EQ(r.ask(*session).toStdString(), r.answer);
        const int calls = int(unitCalls(root, 0).size());
        ASSERT_GT(calls, 0);
        for (int at = 1; at <= calls + 1; ++at) {
            SCOPED_TRACE(testing::Message() << "slip at call " << at << " of " << calls);
            ASSERT_TRUE(unitCountCalls(root, 0, at, 1));
            EXPECT_EQ(r.ask(*session).toStdString(), r.answer);
            ASSERT_TRUE(unitPlug(root, 0, true));
        }
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(testing::Message() << "pulled at call " << at << " of " << calls);
            ASSERT_TRUE(unitCountCalls(root, 0, at));
            EXPECT_EQ(r.ask(*session).toStdString(), kNoAnswer);
            ASSERT_TRUE(unitPlug(root, 0, true));
        }
    }
    QFile::remove(unitPath(0, "calls"));
}

// The session's own listing tells a listing that failed from an empty one.
TEST_F(UnitReads, AFailedListingIsNoEmptyOne)
{
    TFileList list;
    EXPECT_TRUE(session->ReadFileList("A:\\sub", "*.*", 0, list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(session->ReadFileList("A:\\nofolder", "*.*", 0, list));
    ASSERT_TRUE(unitPlug(root, 0, false));
    EXPECT_FALSE(session->ReadFileList("A:\\sub", "*.*", 0, list));
    EXPECT_TRUE(list.empty());
}

} // namespace

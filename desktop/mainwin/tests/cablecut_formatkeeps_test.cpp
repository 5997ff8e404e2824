// An update that formats the unit's memory keeps every file the user has there, not only the
// seven the lists name: logs, captures, own POIs and their sounds, colour schemes, voices,
// strings and maps are copied whole to the PC first and put back after the format. With the
// cable pulled or slipping at every call each file ends whole on the unit, or whole on the PC
// waiting to go back; without room on the PC nothing is formatted; a look before the format the
// unit did not answer formats nothing.
#include "cablecut_update_fixture.h"

#include "uMapDownload.h"

namespace {

// One file of every kind the unit's memory holds, some longer than a transfer step.
struct TKeptFile {
    const char *kind;
    QString path; // below the memory's root
    int size;
};

const TKeptFile kKeptFiles[] = {
    {"user file", "FavVer4.dat", 17000},
    {"user file", "Recent.dat", 900},
    {"user file", "tripPlan.dat", 700},
    {"user file", "route.dat", 600},
    {"user file", "config.ini", 500},
    {"user file", "poitypes.dat", 400},
    {"user file", "geoban.dat", 300},
    {"GPS log", "LOG0001.log", 2500},
    {"screen capture", "korvex/captures/00000001.bmp", 18000},
    {"own POIs", "korvex/mypoi/MY POI.poi", 1200},
    {"own POIs' alert", "korvex/mypoi/SIGHTS.ini", 200},
    {"own POIs' sound", "korvex/mypoi/ping.wav", 3000},
    {"colour scheme", "MapCols/night.col", 800},
    {"voice", "korvex/sound/ENGUK.DAT", 17500},
    {"strings", "korvex/strings/engUK.res", 1500},
    {"map", "korvex/maps/SUEDR01P.MAP", 19000},
};

QByteArray keptBytes(const TKeptFile &f)
{
    QByteArray bytes = f.path.toLatin1() + " of the user ";
    for (int i = 0; bytes.size() < f.size; ++i) bytes += char('a' + (i * 7 + f.size) % 26);
    return bytes;
}

std::vector<std::pair<QString, QByteArray>> everyKind()
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (const TKeptFile &f : kKeptFiles) files.emplace_back(f.path, keptBytes(f));
    return files;
}

class CableCutFormatKeeps : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        layFiles("Wyv 340", everyKind());
        formatDue();
    }
    void TearDown() override
    {
        FolderRoom = savedRoom;
        CableCutUpdateWindow::TearDown();
    }
    // Each file of every kind whole on the unit, or whole on the PC until the update puts it back.
    void expectEveryFileKept()
    {
        for (const TKeptFile &f : kKeptFiles) {
            const QString onUnit = unitRoot() + "/a/" + f.path;
            if (QFileInfo::exists(onUnit)) {
                EXPECT_EQ(getFile(onUnit), keptBytes(f)) << f.kind << " " << f.path.toStdString();
            } else {
                EXPECT_EQ(getFile(savedCopies() + "/" + f.path), keptBytes(f))
                    << f.kind << " " << f.path.toStdString() << " is neither on the unit nor on the PC";
            }
        }
    }
    TCutOperation keeping()
    {
        TCutOperation op = update();
        op.whole = false; // the format empties the memory before the files go back
        op.asksAgain = true;
        op.afterCut = [this] { expectEveryFileKept(); };
        return op;
    }
    std::function<qint64(const QString &)> savedRoom = FolderRoom;
};

using CableSlipFormatKeeps = CableCutFormatKeeps;

TEST_F(CableCutFormatKeeps, EveryKindOfFile) { prove(keeping(), TPull::Cut); }

TEST_F(CableSlipFormatKeeps, EveryKindOfFile) { prove(keeping(), TPull::Slip); }

// As a user runs it from the menu: told first that the memory is formatted and everything on it
// kept, then every file of every kind back as it was, and "Updated" said.
TEST_F(CableCutFormatKeeps, EveryKindBackAfterTheUpdate)
{
    TfrmMapDownloader &w = fresh();
    const QString before = getFile(unitRoot() + "/unit.ini");
    TMessageCollector messages;
    w.MenuItem("mUpdateSoftwareonDevice")->trigger();
    messages.collectOpen(w);
    ASSERT_GE(messages.seen.size(), 2) << messages.all().toStdString();
    EXPECT_TRUE(messages.seen[0].startsWith("The update formats the unit's memory. Everything on it"))
        << messages.all().toStdString();
    EXPECT_TRUE(messages.all().contains(QRegularExpression("Updated on the unit:\n- the boot loader")))
        << messages.all().toStdString();
    EXPECT_NE(getFile(unitRoot() + "/unit.ini"), before) << "the new boot loader is on the unit";
    for (const TKeptFile &f : kKeptFiles)
        EXPECT_EQ(getFile(unitRoot() + "/a/" + f.path), keptBytes(f)) << f.kind << " " << f.path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(savedCopies() + "/LOG0001.log")) << "the copies go once all are back";
}

// No room on the PC for the copies: nothing on the unit is changed (no boot loader, no format) and
// the message says why; with room again the update goes through.
TEST_F(CableCutFormatKeeps, NoRoomOnThePC)
{
    TfrmMapDownloader &w = fresh();
    const TFileSnapshot before = snapshot();
    const QByteArray unitIni = getFile(unitRoot() + "/unit.ini");
    FolderRoom = [](const QString &) { return qint64(50000); }; // less than the memory holds
    {
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        EXPECT_TRUE(messages.all().startsWith("fail: The unit was not updated")) << messages.all().toStdString();
        EXPECT_TRUE(messages.all().contains("this PC has no room to keep a copy of what it holds (1 MB); nothing on "
                                            "the unit was changed"))
            << messages.all().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(getFile(unitRoot() + "/unit.ini"), unitIni) << "the boot loader went without room for the copies";
    FolderRoom = savedRoom;
    TMessageCollector messages;
    update().run(w);
    messages.collectOpen(w);
    EXPECT_TRUE(messages.all().contains(QRegularExpression("Updated on the unit"))) << messages.all().toStdString();
    for (const TKeptFile &f : kKeptFiles)
        EXPECT_EQ(getFile(unitRoot() + "/a/" + f.path), keptBytes(f)) << f.kind << " " << f.path.toStdString();
}

// The looks at the unit just before the format (for another program's restore, then at every file of
// its memory), unanswered for a few calls while the unit wrote a file at its reset that no copy holds:
// unanswered is no "nothing more there", so the memory is not formatted and the file stays, however
// long the cable is out; answered, the file is fetched then and put back after the format.
TEST_F(CableCutFormatKeeps, NoFormatWhenTheLastLookGoesUnanswered)
{
    extra = [](const QString &unit) { QFile::remove(unit + "/a/LOG0001.log"); };
    unit.name = "Wyv 320"; // a model that asks the user to reset it: the window waits meanwhile
    const auto writeAtReset = [this](QTimer &timer) {
        const QString folder = unitRoot();
        QObject::connect(&timer, &QTimer::timeout, [&timer, folder] {
            if (!QFileInfo::exists(folder + "/resetting")) return;
            timer.stop();
            putFile(folder + "/a/LOG0001.log", "written by the unit at its start");
        });
        timer.start(1);
    };
    TfrmMapDownloader &w = fresh();
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
    {
        QTimer atReset;
        writeAtReset(atReset);
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        // fetched at that look, as the user's files before it were, and put back after the format
        ASSERT_TRUE(messages.all().contains(QRegularExpression("Updated on the unit"))) << messages.all().toStdString();
        ASSERT_EQ(getFile(unitRoot() + "/a/LOG0001.log"), "written by the unit at its start");
    }
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    const auto reset = std::find(calls.begin(), calls.end(), "PelladorGenericCommand");
    const auto markLook = std::find(reset, calls.end(), "PelladorGetInstalledFiles");
    ASSERT_NE(markLook, calls.end());
    const auto memoryLook = std::find(markLook + 1, calls.end(), "PelladorGetInstalledFiles");
    ASSERT_NE(memoryLook, calls.end());
    const struct {
        const char *what;
        int at;
        std::vector<int> slips; // calls the cable is out
    } looks[] = {
        {"the look for another program's restore", int(markLook - calls.begin()) + 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // from the listing's own first call: the look before it answered, so only the listing's
        // check of its answers stands between a slip and the format
        {"the listing of the memory", int(memoryLook - calls.begin()) + 1, kSlipsAroundTheRetries},
    };
    for (const auto &look : looks) {
        bool unanswered = false; // some slip outlasted every try of the look
        for (const int out : look.slips) {
            SCOPED_TRACE(QStringLiteral("%1: cable out for %2 calls from call %3").arg(look.what).arg(out).arg(look.at).toStdString());
            TfrmMapDownloader &again = fresh();
            ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, look.at, out));
            QTimer atReset;
            writeAtReset(atReset);
            TMessageCollector messages;
            update().run(again);
            messages.collectOpen(again);
            stopCounting();
            EXPECT_EQ(getFile(unitRoot() + "/a/LOG0001.log"), "written by the unit at its start")
                << messages.all().toStdString();
            const bool stopped = messages.all().contains("the unit's memory could not be formatted");
            EXPECT_TRUE(stopped || messages.all().contains(QRegularExpression("Updated on the unit")))
                << messages.all().toStdString();
            unanswered = unanswered || messages.all().contains("the unit did not answer for a while before");
            for (const TKeptFile &f : kKeptFiles)
                if (f.path != "LOG0001.log") {
                    EXPECT_EQ(getFile(unitRoot() + "/a/" + f.path), keptBytes(f)) << f.kind << " " << f.path.toStdString();
                }
        }
        EXPECT_TRUE(unanswered) << look.what << ": no slip left the look unanswered: the case is not reached";
    }
}

} // namespace

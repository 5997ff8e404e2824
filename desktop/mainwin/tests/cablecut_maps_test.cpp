// Maps installed on the unit's memory and card and deleted from it, the cable pulled or slipping
// for one call at every call: a zone is on the medium whole with its list entries, or not at all,
// and the medium's own lists are never cut.
#include "cablecut_fixture.h"
#include "folder_modes.h"
#include "uProgressDialog.h"

namespace {

class CableCutMaps : public CableCutWindow {
  protected:
    CableCutMaps() { zonesUnlooked = false; } // its zones are chosen on the globe
    // The Basemap listed on one of the unit's drives: it serves every zone, so a click on the
    // globe chooses one zone alone and the work is that zone's. The other drive lists a zone of
    // an older CD, its lists longer than one transfer step, so that a pull can cut them.
    void basemapOn(const char *drive)
    {
        layOut = [drive](const QString &unit) {
            putFile(unit + "/" + drive + "/korvex/curmaps.ini",
                    "[BASE]\r\nDescription=Basemap\r\nSize=0.1\r\nZone=map4\r\nPrefixLength=3\r\nEnabled=1\r\nFiles="
                    "BASE\r\n");
            const QString other = unit + (drive[0] == 'a' ? "/b" : "/a") + "/korvex/";
            putFile(other + "curmaps.ini",
                    "[OLDZ]\r\nDescription=Old zone\r\nLongDescription=" + QByteArray(5000, 'o') +
                        "\r\nSize=0.1\r\nZone=map9\r\nPrefixLength=3\r\nEnabled=1\r\nFiles=OLDZ\r\n");
            putFile(other + "DCA.ini", "[OLDZ]\r\nPoints=" + QByteArray("1,2,").repeated(1200) + "3,4\r\n");
        };
    }
    // Nordmark and Suedland installed on the unit's memory by the window: every later run starts
    // from that unit.
    void bothOnMemory() { onMemory({"NORD", "SUED"}); }
    void onMemory(const QStringList &zones)
    {
        basemapOn("b");
        TfrmMapDownloader &w = fresh();
        for (const QString &code : zones) {
            const QByteArray zone = code.toLatin1();
            TMessageCollector messages;
            clickZone(w, zone.constData());
            w.MenuItem("mAddWYV")->trigger();
            messages.collectOpen(w);
            ASSERT_TRUE(messages.all().contains("These maps are now on ")) << messages.all().toStdString();
        }
        keepUnitAsLayOut();
    }
    // Nordmark deleted as the user does: chosen on the globe, Delete, Yes. A run that did not
    // delete it says whether it is still installed, never the device link's own text cut to fit.
    TCutOperation deleteNordmark()
    {
        TCutOperation op{"delete from memory",
                         [this](TfrmMapDownloader &w) {
                             clickZone(w, "NORD");
                             if (!w.MenuItem("mDelete")->isEnabled()) return; // gone already: nothing to choose
                             w.MenuItem("mDelete")->trigger();
                             ClickWithMouse(part<QLabel>(w, "DELQYes"));
                         },
                         QRegularExpression("These maps are no longer on "),
                         true,
                         {QStringLiteral("A:/korvex/DCA.ini")}};
        op.told = [](const QString &messages, int, const std::vector<std::string> &) {
            if (messages.contains("These maps are no longer on ")) return;
            EXPECT_TRUE(messages.contains("They are still installed") || messages.contains("are no longer listed on") ||
                        messages.contains("its list of maps could not be read"))
                << messages.toStdString();
            EXPECT_FALSE(messages.contains("No device")) << messages.toStdString();
        };
        op.asksAgain = true;
        return op;
    }
    // The zone clicked on the globe and the add command of the medium.
    TCutOperation install(const char *name, const char *code, const char *command)
    {
        TCutOperation op{name,
                         [this, code, command](TfrmMapDownloader &w) {
                             // a zone still chosen after a failed run is added again as it is
                             if (!w.MenuItem(QString::fromLatin1(command))->isEnabled()) clickZone(w, code);
                             w.MenuItem(QString::fromLatin1(command))->trigger();
                         },
                         QRegularExpression(QStringLiteral("These maps are now on ")),
                         true,
                         // nothing reads the area of a zone the map list lacks: a pull between the two
                         // lists' moves leaves it there
                         {QStringLiteral("A:/korvex/DCA.ini"), QStringLiteral("B:/korvex/DCA.ini")}};
        op.asksAgain = true;
        return op;
    }
};

using CableSlipMaps = CableCutMaps;
using CableCutMapsCard = CableCutMaps;
using CableSlipMapsCard = CableCutMaps;
using CableCutMapsDelete = CableCutMaps;
using CableSlipMapsDelete = CableCutMaps;

TEST_F(CableCutMaps, InstallOnTheUnitsMemory)
{
    basemapOn("b");
    prove(install("install on memory", "NORD", "mAddWYV"), TPull::Cut);
}

// A slip while a map list is pulled to be rewritten: the list is pulled again once the unit
// answers, and the zone is installed.
void ListPulledAgain(const QString &messages, int cut, const std::vector<std::string> &calls)
{
    const std::string &call = calls[size_t(cut - 1)];
    if (call != "PelladorSaveFile" && call != "PelladorSaveFileStatus") return;
    EXPECT_TRUE(messages.startsWith("These maps are now on ")) << messages.toStdString();
}

TEST_F(CableSlipMaps, InstallOnTheUnitsMemory)
{
    basemapOn("b");
    TCutOperation op = install("install on memory", "NORD", "mAddWYV");
    op.told = ListPulledAgain;
    prove(op, TPull::Slip);
}

TEST_F(CableCutMapsCard, InstallOnTheUnitsCard)
{
    basemapOn("a");
    prove(install("install on the card", "SUED", "mAddSD"), TPull::Cut);
}

TEST_F(CableSlipMapsCard, InstallOnTheUnitsCard)
{
    basemapOn("a");
    TCutOperation op = install("install on the card", "SUED", "mAddSD");
    op.told = ListPulledAgain;
    prove(op, TPull::Slip);
}

// A zone installed alone or beside another one, deleted as the user does: chosen on the globe,
// Delete, Yes. The other zone and its files stay whatever happens.
const std::pair<const char *, QStringList> kDeletes[] = {{"the only zone on the memory", {"NORD"}},
                                                         {"beside another zone", {"NORD", "SUED"}}};

TEST_F(CableCutMapsDelete, DeleteFromTheUnitsMemory)
{
    for (const auto &[what, zones] : kDeletes) {
        SCOPED_TRACE(what);
        onMemory(zones);
        if (!HasFailure()) prove(deleteNordmark(), TPull::Cut);
    }
}

// A deletion whose answer a slip lost is asked about again: the maps go whole, and that alone
// is said.
TEST_F(CableSlipMapsDelete, DeleteFromTheUnitsMemory)
{
    for (const auto &[what, zones] : kDeletes) {
        SCOPED_TRACE(what);
        onMemory(zones);
        TCutOperation op = deleteNordmark();
        op.told = [told = op.told](const QString &messages, int cut, const std::vector<std::string> &calls) {
            told(messages, cut, calls);
            if (calls[size_t(cut - 1)] != "PelladorDeleteFile") return;
            EXPECT_TRUE(messages.startsWith("These maps are no longer on ") && !messages.contains(" | "))
                << messages.toStdString();
        };
        if (!HasFailure()) prove(op, TPull::Slip);
    }
}

// Map files the unit keeps refusing to delete, while it answers, are named as they are: the
// maps are off its lists, these files still on it; the next look at the unit deletes them.
TEST_F(CableCutMapsDelete, FilesTheUnitKeepsAreNamed)
{
    onMemory({"NORD"});
    TfrmMapDownloader &w = fresh();
    const QString maps = unitRoot() + "/a/korvex/maps";
    const QStringList kept = QDir(maps).entryList({"NORD*"}, QDir::Files);
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(maps, QFile::ReadOwner | QFile::ExeOwner));
    TMessageCollector messages;
    {
        TFolderModesHeld modes;
        deleteNordmark().run(w);
        messages.collectOpen(w);
    }
    ASSERT_TRUE(QFile::setPermissions(maps, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QStringList expected;
    for (const QString &file : kept) expected << "korvex\\maps\\" + file;
    const QRegularExpressionMatch said =
        QRegularExpression("The maps are no longer listed on Wyv Main Memory, but these of their files are still "
                           "there: (.*)\\. They are deleted the next time the program reads it\\.")
            .match(messages.all());
    ASSERT_TRUE(said.hasMatch()) << messages.all().toStdString();
    QStringList named = said.captured(1).split(", ");
    named.sort();
    expected.sort();
    EXPECT_EQ(named, expected);
    EXPECT_EQ(QDir(maps).entryList({"NORD*"}, QDir::Files), kept);
    TMessageCollector refresh;
    w.MenuItem("mRefresh")->trigger();
    refresh.collectOpen(w);
    EXPECT_TRUE(QDir(maps).entryList({"NORD*"}, QDir::Files).isEmpty()) << "the next look deletes them";
}

// What an earlier cut left on the unit's memory is cleared by a look at the unit, with the cable
// slipping for one or two calls at every call of that look: a file goes only when the unit said the zone
// is not listed, the tracker only once every file it names is gone, and the next look finishes.
// Two looks: the window's Refresh finding a tracker (a listed zone whose tracker stayed, and a
// zone cut while it copied), and a zone whose last file the unit refuses, removed at once.
TEST_F(CableSlipMaps, ClearingWhatACutLeftTakesOnlyAnswers)
{
    const QString memory = QStringLiteral("/a/korvex/");
    const QStringList listed = {"arcs/NORDA01.ARC", "maps/NORDR01P.MAP"},
                      unlisted = {"arcs/SUEDA01.ARC", "maps/SUEDR01P.MAP"};
    struct TCase {
        const char *what;
        std::function<void(TfrmMapDownloader &)> look;
        QStringList kept, gone; // below the memory's product folder
    } cases[] = {
        {"a tracker found by Refresh", [](TfrmMapDownloader &w) { w.MenuItem("mRefresh")->trigger(); }, listed,
         unlisted},
        {"a zone the unit refuses, removed",
         [this](TfrmMapDownloader &w) {
             TMessageCollector messages;
             if (!w.MenuItem("mAddWYV")->isEnabled()) clickZone(w, "SUED");
             w.MenuItem("mAddWYV")->trigger();
             messages.collectOpen(w);
         },
         listed,
         {"arcs/SUEDA01.ARC", "polys/SUEDP01.PLY", "maps/SUEDR01P.MAP", "maps/SUEDR01P.chk", "sound/SUEDS01.SND",
          "download.ini"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        basemapOn("b");
        TfrmMapDownloader &w = fresh();
        const QString a = unitRoot() + memory;
        putFile(a + "curmaps.ini", "[NORD]\r\nDescription=Nordmark\r\nZone=map1\r\nPrefixLength=3\r\nFiles=NORD\r\n"
                                   "Arcs=NORDA01.ARC\r\nMaps=NORDR01P.MAP\r\n");
        for (const QString &f : listed) putFile(a + f, QByteArray(6000, 'n'));
        if (c.gone.contains("download.ini")) {
            // the zone's last file refused: the copy fails and what it copied goes
            ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\korvex\\sound\\sueds01.snd", "8"));
        } else {
            putFile(a + "download.ini",
                    "[CurrentMap]\r\nArcs=NORDA01.ARC,SUEDA01.ARC\r\nMaps=NORDR01P.MAP,SUEDR01P.MAP\r\n");
            for (const QString &f : unlisted) putFile(a + f, QByteArray(6000, 's'));
        }
        keepStart();
        const auto expectCleared = [&](bool whole) {
            for (const QString &f : c.kept)
                EXPECT_TRUE(QFileInfo::exists(a + f)) << f.toStdString() << " of a listed zone";
            const bool tracker = QFileInfo::exists(a + "download.ini");
            for (const QString &f : c.gone)
                if (f != "download.ini") {
                    EXPECT_FALSE(QFileInfo::exists(a + f) && (whole || !tracker))
                        << f.toStdString() << " stays with no tracker to name it";
                }
            if (whole) { EXPECT_FALSE(tracker); }
        };
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
        {
            TMessageCollector messages;
            c.look(w);
            messages.collectOpen(w);
        }
        const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
        stopCounting();
        expectCleared(true);
        // out for one call, or for two: the look again that follows a question then goes unanswered too
        for (int out : {1, 2})
            for (int slip = 1; slip <= int(calls.size()) && !HasFailure(); ++slip) {
                SCOPED_TRACE(QStringLiteral("slipping at call %1 (%2) for %3")
                                 .arg(slip)
                                 .arg(calls[size_t(slip - 1)].c_str())
                                 .arg(out)
                                 .toStdString());
                startUnit.putBack(unitRoot());
                ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, slip, out));
                {
                    TMessageCollector messages;
                    c.look(w);
                    messages.collectOpen(w);
                }
                stopCounting();
                ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
                expectCleared(false);
                lookAgain(w);
                TMessageCollector refresh;
                w.MenuItem("mRefresh")->trigger(); // the next look finishes the clearing
                refresh.collectOpen(w);
                expectCleared(true);
            }
        window.reset();
    }
}

// The removal reads the unit's two lists before it writes anything. A cable out at that read,
// back at once or a few calls later, must not pass for lists the unit lacks: rewritten, they
// would take Suedland off the unit too. Each run ends with the unit's files all as before or
// all as after the removal (its lists included), and success said only of the latter.
TEST_F(CableCutMaps, AListReadThatFailsWritesNothing)
{
    bothOnMemory();
    const TCutOperation removal = deleteNordmark();
    TfrmMapDownloader *w = &fresh();
    const TFileSnapshot before = snapshot();
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
    {
        TMessageCollector messages;
        removal.run(*w);
        messages.collectOpen(*w);
    }
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    stopCounting();
    const TFileSnapshot after = snapshot();
    // the pulls of DCA.ini and curmaps.ini are the last two before the tracker goes over, each
    // after the questions whether the list is there
    const auto tracker = std::find(calls.begin(), calls.end(), "PelladorLoadFile");
    std::vector<int> pulls;
    for (auto it = calls.begin(); it != tracker; ++it)
        if (*it == "PelladorSaveFile") pulls.push_back(int(it - calls.begin()) + 1);
    ASSERT_GE(pulls.size(), 2u);
    struct TCase {
        std::string what;
        int call;
        int slip; // calls the cable stays out (0: until it is plugged again)
    };
    std::vector<TCase> cases;
    for (const auto &[list, pull] :
         {std::pair{"DCA.ini", pulls[pulls.size() - 2]}, std::pair{"curmaps.ini", pulls.back()}}) {
        // every question whether the list is there, the cable back at once or two calls later
        for (int ask = pull - 1; ask > 0 && calls[size_t(ask - 1)] == "PelladorFileExists"; --ask)
            for (int slip : {1, 2})
                cases.push_back({std::string(list) + " looked for at call " + std::to_string(ask) + ", out for " +
                                     std::to_string(slip),
                                 ask, slip});
        cases.push_back({std::string(list) + " fetched, every try refused", pull, 3});
    }
    cases.push_back({"DCA.ini looked for, the cable out until plugged", pulls[pulls.size() - 2] - 1, 0});
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        w = &fresh();
        ASSERT_EQ(snapshot(), before);
        ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, c.call, c.slip));
        TMessageCollector messages;
        removal.run(*w);
        messages.collectOpen(*w);
        stopCounting();
        if (c.slip == 0) {
            seeUnitAgain(*w);
        } else { // back already: the window's next look finds it
            ASSERT_TRUE(QFileInfo::exists(unitRoot() + "/plugged"));
            w->timConnectedTimer(nullptr);
        }
        const TFileSnapshot now = snapshot();
        EXPECT_TRUE(now == before || now == after)
            << "files changed: " << NeitherOldNorNew(now, before, before).join(", ").toStdString()
            << "; messages: " << messages.all().toStdString();
        EXPECT_EQ(messages.all().contains(removal.success), now == after) << messages.all().toStdString();
        if (now == before) {
            EXPECT_EQ(messages.all().toStdString(),
                      "The maps were not deleted from Wyv Main Memory: its list of maps could not be read, and nothing "
                      "on it was changed. Choose Delete again once the unit answers.");
        }
    }
}

} // namespace

namespace {

// The bytes of a zone's files on the CD.
qint64 zoneBytes(const QString &cd, const char *code)
{
    qint64 bytes = 0;
    for (QDirIterator it(cd, {QString::fromLatin1(code) + "*"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// The cable out at the first file a map command sends, for longer than the retries, and back
// before the command ends: the command goes again by itself, or says that the unit answers again
// and what is on it; never that a change failed. Run again, it finishes.
TEST_F(CableCutMaps, ASlipLongerThanTheRetriesThenTheUnitBack)
{
    struct TCase {
        const char *what;
        std::function<void()> lay;
        std::function<TCutOperation()> op;
    };
    const TCase cases[] = {
        {"install on memory", [this] { basemapOn("b"); }, [this] { return install("install on memory", "NORD", "mAddWYV"); }},
        {"install on the card", [this] { basemapOn("a"); }, [this] { return install("install on the card", "SUED", "mAddSD"); }},
        {"delete from memory", [this] { onMemory({"NORD"}); }, [this] { return deleteNordmark(); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        c.lay();
        slipsLongerThanTheRetries(c.op(), "PelladorLoadFile", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    }
}

// Nordmark onto a medium without room for it: the unit's memory, its card with too little free
// (a card the add command takes, most of it filled), and the card filled by the unit itself while
// the zone copies. A message says the zone is not there, and the medium is as it was.
TEST_F(CableCutMaps, NoRoom)
{
    const qint64 zone = zoneBytes(dir.filePath("cd"), "NORD");
    ASSERT_GT(zone, 0);
    const struct {
        const char *what, *command, *drive, *section;
        qint64 free; // bytes beyond what the drive holds and keeps back
        // the unit writes a file of its own once this file is there (its name begins so; none: no file)
        const char *fillAfter;
        const char *message;
    } cases[] = {
        {"memory", "mAddWYV", "a", "Memory", 1048576 + zone / 2, nullptr,
         "Maps are too large to fit on Wyv Main Memory"},
        {"card", "mAddSD", "b", "Card", zone / 2, nullptr, "Maps are too large to fit on Wyv SD"},
        {"card filled meanwhile", "mAddSD", "b", "Card", 2 * zone, "nord",
         "Nordmark is not installed: Wyv SD ran out of room while it was copied."},
        // the zone's first file then refused before its copy begins
        {"card filled before the zone's first file", "mAddSD", "b", "Card", 2 * zone, "download.ini",
         "Nordmark is not installed: Wyv SD ran out of room while it was copied."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        basemapOn(c.drive[0] == 'a' ? "b" : "a");
        TfrmMapDownloader &w = fresh();
        const QString drive = unitRoot() + "/" + c.drive;
        // a card of 2 MB, most of it taken by the unit's own file: the add command takes it
        if (c.drive[0] == 'b') putFile(drive + "/filler.dat", QByteArray(2 * 1048576 - 4 * zone, 'x'));
        qint64 used = 0;
        for (QDirIterator it(drive, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, c.section, "Total", std::to_string(used + c.free)));
        w.RefreshMem();
        const TFileSnapshot before = snapshot();
        QTimer filler;
        QObject::connect(&filler, &QTimer::timeout, [&] {
            for (QDirIterator it(drive, {QString::fromLatin1(c.fillAfter) + "*"}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                it.next();
                putFile(drive + "/LOG0001.log", QByteArray(int(2 * zone), 'g'));
                filler.stop();
                return;
            }
        });
        if (c.fillAfter) filler.start(1);
        TMessageCollector messages;
        clickZone(w, "NORD");
        ASSERT_TRUE(w.MenuItem(c.command)->isEnabled());
        w.MenuItem(c.command)->trigger();
        messages.collectOpen(w);
        EXPECT_EQ(messages.all().toStdString(), c.message);
        TFileSnapshot now = snapshot();
        now.remove(QString::fromLatin1(c.drive).toUpper() + ":/LOG0001.log");
        EXPECT_EQ(NeitherOldNorNew(now, before, before).join(", ").toStdString(), "");
        EXPECT_EQ(now.keys(), before.keys());
        window.reset();
    }
}

} // namespace

// Speech languages updated through the language page, the cable pulled or slipping for one call
// at every call: each
// file is old or new and whole once the window has seen the unit again, the unit's list names
// only whole languages and never none, and the same Update finishes the work; with too little
// room, a message and nothing written.
#include "cablecut_fixture.h"

#include "uSpeechLanguages.h"
#include "unit_fixture.h"
#include "speech_fixture.h"

namespace {

class CableCutSpeech : public CableCutWindow {
  protected:
    // a voice and a text file each longer than one step of the unit: a pull can cut either
    static constexpr int kVoice = 9000, kText = 5000;
    void SetUp() override
    {
        CableCutWindow::SetUp();
        ASSERT_GT(kText, unit.bytesPerPoll);
        ShipSpeechLanguages(dir.path(), {0, 1, 2, 3, 4, 5, 6, 7, 8}, kVoice, kText);
    }
    // The languages on the unit as an earlier update left them, its settings naming `voice`;
    // room >= 0: the unit's memory has that many bytes beyond the megabyte an update keeps free.
    void languagesOnUnit(QList<int> languages, QByteArray voice, qint64 room = -1)
    {
        layOut = [=, this](const QString &unit) {
            QStringList names;
            for (int i : languages) {
                const TSpeechLanguage &l = kSpeechLanguages[size_t(i)];
                const QString voiceName = QString(l.Tag) + "FEM.DAT";
                putFile(unit + "/a/korvex/sound/" + voiceName, readFile("WyvBin/" + voiceName));
                putFile(unit + "/a/korvex/strings/" + l.ResourceFile, readFile(QString("WyvBin/") + l.ResourceFile));
                names << l.ResourceFile;
            }
            putFile(unit + "/a/korvex/strings/strings.ini",
                    "[Strings]\r\nStrings=" + names.join(',').toLatin1() + "\r\n");
            putFile(unit + "/a/config.ini", "[Guide]\r\nVoiceScheme=" + voice + "\r\n");
            if (room < 0) return;
            qint64 used = 0;
            for (QDirIterator it(unit + "/a", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                used += QFileInfo(it.next()).size();
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(used + 1048576 + room)));
        };
    }
    static void choose(TfrmMapDownloader &w, const QList<int> &chosen)
    {
        w.MenuItem("mChangeLanguages")->trigger();
        auto *list = part<QListWidget>(w, "SoundFileListView");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(chosen.contains(i) ? Qt::Checked : Qt::Unchecked);
        ClickWithMouse(part<QWidget>(w, "lblSelLang"));
    }
    // The unit's list is rewritten at each step of a swap for room, and after a failed copy names
    // the languages that are whole: expectListedWhole judges it.
    TCutOperation update(const char *name, QList<int> chosen)
    {
        return {name,
                [chosen](TfrmMapDownloader &w) { choose(w, chosen); },
                QRegularExpression(QStringLiteral("The unit's speech languages are updated.")),
                false, // a cut between two languages leaves the first one in
                {},
                [this, chosen] {
                    expectListedWhole();
                    expectNothingLeftOfTheOthers(chosen);
                },
                {QStringLiteral("A:/korvex/strings/strings.ini")}};
    }
    // The files of the languages not chosen and no longer on the unit's list: once the window has
    // seen the unit again, none stays (a cut while they went left them).
    QStringList leftOfTheOthers(const QList<int> &chosen) const
    {
        const QByteArray list = getFile(unitRoot() + "/a/korvex/strings/strings.ini");
        QStringList left;
        for (int i = 0; i < kSpeechLanguageCount; ++i) {
            const TSpeechLanguage &l = kSpeechLanguages[size_t(i)];
            if (chosen.contains(i) || list.contains(l.ResourceFile)) continue;
            for (const QString &f : {"sound\\" + QString(l.Tag) + "FEM.DAT", "strings\\" + QString(l.ResourceFile)})
                if (QFileInfo::exists(unitRoot() + "/a/korvex/" + QString(f).replace('\\', '/'))) left << "korvex\\" + f;
        }
        return left;
    }
    void expectNothingLeftOfTheOthers(const QList<int> &chosen)
    {
        EXPECT_EQ(leftOfTheOthers(chosen).join(", ").toStdString(), "");
    }
    // The unit's list names a language, and only whole ones: its voice and text as the program's.
    void expectListedWhole()
    {
        const QString strings = unitRoot() + "/a/korvex/strings/";
        const QByteArray list = getFile(strings + "strings.ini");
        const QStringList names =
            QString::fromLatin1(list.mid(list.indexOf("Strings=") + 8).trimmed()).split(',', Qt::SkipEmptyParts);
        EXPECT_FALSE(names.isEmpty()) << list.toStdString();
        for (const QString &name : names) {
            const auto l = std::find_if(kSpeechLanguages.begin(), kSpeechLanguages.end(),
                                        [&](const TSpeechLanguage &x) { return name == x.ResourceFile; });
            ASSERT_NE(l, kSpeechLanguages.end()) << name.toStdString();
            const QString voice = QString(l->Tag) + "FEM.DAT";
            EXPECT_EQ(getFile(unitRoot() + "/a/korvex/sound/" + voice), readFile("WyvBin/" + voice))
                << name.toStdString();
            EXPECT_EQ(getFile(strings + name), readFile("WyvBin/" + name)) << name.toStdString();
        }
    }
};

using CableSlipSpeech = CableCutSpeech;
using CableCutSpeechSwap = CableCutSpeech;
using CableSlipSpeechSwap = CableCutSpeech;

// A pull while the unit's languages are read (up to the look at its free room) ends the Update
// before anything is written, and says so.
void ExpectUnreadSaid(const QString &messages, int cut, const std::vector<std::string> &calls)
{
    const auto room = std::find(calls.begin(), calls.end(), "PelladorGetAvailableStorage");
    if (cut > int(room - calls.begin())) return;
    EXPECT_TRUE(
        messages.contains(QRegularExpression("^The unit Wyv( 340)? did not answer while its languages were read. "
                                             "Nothing was changed; choose Update again once it answers.$")))
        << messages.toStdString();
}

TEST_F(CableCutSpeech, NewLanguagesBesideTheOldOnes)
{
    languagesOnUnit({0, 1}, "UKFEM.DAT");
    TCutOperation op = update("Italian and French added", {0, 1, 2, 6});
    op.told = ExpectUnreadSaid;
    prove(op, TPull::Cut);
}

TEST_F(CableSlipSpeech, NewLanguagesBesideTheOldOnes)
{
    languagesOnUnit({0, 1}, "UKFEM.DAT");
    TCutOperation op = update("Italian and French added", {0, 1, 2, 6});
    // a file cut by a slip goes again once the unit answers: the update is done
    op.told = [&op](const QString &messages, int cut, const std::vector<std::string> &calls) {
        if (calls[size_t(cut - 1)] == "PelladorLoadFileStatus") {
            EXPECT_TRUE(messages.contains(op.success)) << messages.toStdString();
        }
    };
    prove(op, TPull::Slip);
}

// Dutch and Swedish in the place of four old languages, room for half a voice beside them.
TEST_F(CableCutSpeechSwap, ASwapThatNeedsTheOldLanguagesRoom)
{
    languagesOnUnit({0, 1, 2, 6}, "a:\\korvex\\sound\\DEUFEM.DAT", kVoice / 2);
    TCutOperation op = update("a swap for room", {7, 8});
    QStringList left; // the old languages' unlisted files the run left, before the window sees the unit
    op.whileAway = [&] { left = leftOfTheOthers({7, 8}); };
    op.told = [&](const QString &messages, int cut, const std::vector<std::string> &calls) {
        ExpectUnreadSaid(messages, cut, calls);
        // a pull while the last old languages' files go, once the new ones are on the list: the
        // files the unit did not answer for are named, and go when it answers again
        const auto lastCopy = std::find(calls.rbegin(), calls.rend(), "PelladorMoveFile");
        const auto refresh = std::find(lastCopy.base(), calls.end(), "PelladorConnect");
        if (cut <= int(lastCopy.base() - calls.begin()) || cut > int(refresh - calls.begin())) return;
        if (left.isEmpty()) { // the pull at a look for a temporary file that is not there
            EXPECT_TRUE(messages.contains(QRegularExpression("^The unit's speech languages are updated.$")))
                << messages.toStdString();
            return;
        }
        EXPECT_EQ(messages.toStdString(), ("The chosen languages are on the unit, but it did not answer while these "
                                           "files of the others were removed: " +
                                           left.join(", ") + ". They are removed once it answers again.")
                                              .toStdString());
    };
    prove(op, TPull::Cut);
}

TEST_F(CableSlipSpeechSwap, ASwapThatNeedsTheOldLanguagesRoom)
{
    languagesOnUnit({0, 1, 2, 6}, "a:\\korvex\\sound\\DEUFEM.DAT", kVoice / 2);
    prove(update("a swap for room", {7, 8}), TPull::Slip);
}

// A swap for room in which the unit, answering, refuses Dutch's voice, then the cable pulled as
// the final list goes: the unit's list, as the swap's last step left it, never names Dutch.
TEST_F(CableCutSpeechSwap, ALanguageTheUnitRefusedIsNeverListed)
{
    languagesOnUnit({0, 1, 2, 6}, "a:\\korvex\\sound\\DEUFEM.DAT", kVoice / 2);
    TfrmMapDownloader &w = fresh();
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\korvex\\sound\\nldfem.tmp", "7"));
    const TCutOperation op = update("a swap with a refused voice", {7, 8});
    keepStart();
    restart(w, op);
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
    {
        TMessageCollector messages;
        op.run(w);
        messages.collectOpen(w);
        ASSERT_TRUE(messages.all().contains("could not be copied to the unit: korvex\\sound\\NLDFEM.DAT"))
            << messages.all().toStdString();
    }
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    stopCounting();
    expectListedWhole();
    ASSERT_TRUE(getFile(unitRoot() + "/a/korvex/strings/strings.ini").contains("swedish.res")) << "Swedish came";
    // the final list is the last file the run sends
    const auto finalList = std::find(calls.rbegin(), calls.rend(), "PelladorLoadFile");
    ASSERT_NE(finalList, calls.rend());

    restart(w, op);
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, int(calls.rend() - finalList), 0));
    {
        TMessageCollector messages;
        op.run(w);
        messages.collectOpen(w);
        EXPECT_FALSE(messages.all().contains(op.success)) << messages.all().toStdString();
    }
    stopCounting();
    seeUnitAgain(w);
    const QByteArray list = getFile(unitRoot() + "/a/korvex/strings/strings.ini");
    EXPECT_FALSE(list.contains("dutch.res")) << list.toStdString();
    expectListedWhole();
}

// The cable out as the first language file goes, for a few lengths around the retries, the unit
// back after.
TEST_F(CableCutSpeech, ASlipLongerThanTheRetriesThenTheUnitBack)
{
    languagesOnUnit({0, 1}, "UKFEM.DAT");
    slipsLongerThanTheRetries(update("Italian and French added", {0, 1, 2, 6}), "PelladorLoadFile",
                              kSlipsAroundTheRetries);
}

// Too little room: the message says so and the unit is as it was.
TEST_F(CableCutSpeech, NoRoom)
{
    const struct {
        const char *what;
        QList<int> onUnit, chosen;
        const char *message;
    } cases[] = {
        {"more than the unit holds", {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "Sound Files are too large to fit on Wyv"},
        {"only in the room of the last language",
         {0},
         {7},
         "The chosen languages fit on the unit only in the room of the last language it has, and it would be left "
         "without one. Nothing was changed; choose fewer languages or make room on the unit."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        languagesOnUnit(c.onUnit, "UKFEM.DAT", kVoice / 2);
        TfrmMapDownloader &w = fresh();
        const TFileSnapshot before = snapshot();
        TMessageCollector messages;
        choose(w, c.chosen);
        messages.collectOpen(w);
        EXPECT_EQ(messages.all().toStdString(), c.message);
        EXPECT_EQ(NeitherOldNorNew(snapshot(), before, before).join(", ").toStdString(), "");
        EXPECT_EQ(snapshot().keys(), before.keys());
    }
}

} // namespace

// Speech languages on a simulated unit: the files of each language copied and removed,
// strings.ini as the firmware's string-file scan reads it, and failures that never leave
// the unit without a language or with a list naming files it lacks.
#include "unit_fixture.h"

#include "uSpeechLanguages.h"
#include "speech_fixture.h"

#include <QDirIterator>

namespace {

// A language's voice and string file as the build lays them out beside the program.
class SpeechLanguages : public SimulatedUnit {
  protected:
    void SetUp() override
    {
        SimulatedUnit::SetUp();
        sources.BinFolder = dir.filePath("WyvBin");
        sources.SoundFilesIni = sources.BinFolder + "/SoundFiles.ini";
        sources.TempFolder = dir.filePath("temp");
        QDir().mkpath(sources.TempFolder);
        QByteArray ini;
        for (const TSpeechLanguage &l : kSpeechLanguages) {
            const QString voice = QString(l.Tag) + "FEM.DAT";
            ini += QByteArray("[") + l.Section + "]\r\nVoice=" + voice.toLatin1() + ",korvex\\sound\\" +
                   voice.toLatin1() + "\r\nText=" + l.ResourceFile + ",korvex\\strings\\" + l.ResourceFile + "\r\n";
            putFile(sources.BinFolder + "/" + voice, VoiceBytes(l.FirmwareCode, 3000, char('A' + l.FirmwareCode)));
            putFile(sources.BinFolder + "/" + l.ResourceFile,
                    "LANGUAGE_CODE:" + QByteArray::number(l.FirmwareCode) + "\r\nMSG_OK:OK\r\n");
        }
        putFile(sources.SoundFilesIni, ini);
    }
    // Puts a language on the unit as an earlier update would have, named by the unit's list.
    void onUnit(int index)
    {
        const TSpeechLanguage &l = kSpeechLanguages[size_t(index)];
        putFile(memory + "/korvex/sound/" + l.Tag + "FEM.DAT", getFile(sources.BinFolder + "/" + l.Tag + "FEM.DAT"));
        putFile(memory + "/korvex/strings/" + l.ResourceFile, getFile(sources.BinFolder + "/" + l.ResourceFile));
        listed << l.ResourceFile;
        putFile(memory + "/korvex/strings/strings.ini", "[Strings]\r\nStrings=" + listed.join(',').toLatin1() + "\r\n");
    }
    QStringList unitFiles() const
    {
        QStringList files;
        for (QDirIterator it(memory + "/korvex", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (const QString f = it.next().mid(memory.size() + 8); f.startsWith("sound/") || f.startsWith("strings/"))
                files << f;
        files.sort();
        return files;
    }
    void clearUnit()
    {
        QDir(memory + "/korvex/sound").removeRecursively();
        QDir(memory + "/korvex/strings").removeRecursively();
        listed.clear();
    }
    static std::array<bool, kSpeechLanguageCount> choose(std::initializer_list<int> languages)
    {
        std::array<bool, kSpeechLanguageCount> chosen{};
        for (int i : languages) chosen[size_t(i)] = true;
        return chosen;
    }
    TLanguageSources sources;
    QStringList listed; // what onUnit put on the unit's list
};

TEST_F(SpeechLanguages, ChosenLanguagesReachTheFirmwareInOrder)
{
    onUnit(1);
    putFile(memory + "/korvex/strings/strings.ini", "[Strings]\r\nStrings=german.res,and a much longer old list\r\n");
    std::array<bool, kSpeechLanguageCount> chosen{};
    chosen[0] = chosen[1] = true;
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, chosen);
    EXPECT_EQ(r.Result, TLanguageUpdate::Done);
    EXPECT_EQ(getFile(memory + "/korvex/strings/strings.ini"), "[Strings]\r\nStrings=engUK.res,german.res\r\n");
    EXPECT_EQ(firmwareReads("strings"),
              QStringList({"a:\\korvex\\strings\\engUK.res", "a:\\korvex\\strings\\german.res"}));
    EXPECT_EQ(getFile(memory + "/korvex/sound/UKFEM.DAT"), getFile(sources.BinFolder + "/UKFEM.DAT"));
    EXPECT_EQ(getFile(memory + "/korvex/strings/engUK.res"), getFile(sources.BinFolder + "/engUK.res"));

    // German goes, Swedish and US English come: the list follows the desktop's order
    chosen = {};
    chosen[8] = chosen[5] = chosen[0] = true;
    const TLanguageUpdateResult next = UpdateSpeechLanguages(session, sources, chosen);
    EXPECT_EQ(next.ListText, "engUK.res,engUS.res,swedish.res");
    EXPECT_EQ(firmwareReads("strings"), QStringList({"a:\\korvex\\strings\\engUK.res", "a:\\korvex\\strings\\engUS.res",
                                                     "a:\\korvex\\strings\\swedish.res"}));
    EXPECT_EQ(unitFiles(), QStringList({"sound/SWEFEM.DAT", "sound/UKFEM.DAT", "sound/USFEM.DAT", "strings/engUK.res",
                                        "strings/engUS.res", "strings/strings.ini", "strings/swedish.res"}));
}

TEST_F(SpeechLanguages, NothingChosenKeepsALanguage)
{
    struct Case {
        int presentIndex; // -1: none on the unit
        const char *list;
    } cases[] = {{6, "french.res"}, {-1, "engUK.res"}};
    for (const Case &c : cases) {
        clearUnit();
        if (c.presentIndex >= 0) onUnit(c.presentIndex);
        const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, {});
        EXPECT_EQ(r.ListText, c.list);
        EXPECT_EQ(getFile(memory + "/korvex/strings/strings.ini"),
                  QByteArray("[Strings]\r\nStrings=") + c.list + "\r\n");
    }
}

// The temporary folder is shared with other programs: a strings.ini of theirs there is neither
// sent to the unit nor touched, and a name the update cannot write there does not stop it.
TEST_F(SpeechLanguages, TheListGoesUnderANameOfItsOwn)
{
    const QByteArray theirList = "[Strings]\r\nStrings=dutch.res\r\n";
    const struct {
        const char *what;
        bool folder; // else another program's list
    } cases[] = {{"another program's list", false}, {"a folder of that name", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearUnit();
        onUnit(1);
        const QString theirs = sources.TempFolder + "/strings.ini";
        QFile::remove(theirs);
        QDir(theirs).removeRecursively();
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(theirs));
        } else {
            putFile(theirs, theirList);
        }
        const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({0, 1}));
        EXPECT_EQ(r.Result, TLanguageUpdate::Done);
        EXPECT_EQ(getFile(memory + "/korvex/strings/strings.ini"), "[Strings]\r\nStrings=engUK.res,german.res\r\n");
        EXPECT_EQ(QFileInfo(theirs).isDir(), c.folder);
        if (!c.folder) { EXPECT_EQ(getFile(theirs), theirList); }
        EXPECT_EQ(QDir(sources.TempFolder).entryList(QDir::Files),
                  c.folder ? QStringList() : QStringList{"strings.ini"})
            << "the update leaves nothing of its own";
    }
}

TEST_F(SpeechLanguages, TooLargeChangesNothing)
{
    ASSERT_TRUE(unitSetValue(root(), 0, "Memory", "Total", "3145728"));
    putFile(sources.BinFolder + "/DEUFEM.DAT", QByteArray(2 << 20, 'x'));
    onUnit(0);
    const QStringList before = unitFiles();
    std::array<bool, kSpeechLanguageCount> chosen{};
    chosen[1] = true;
    ASSERT_LT(session->GetMemoryStatus(0).Free, 3 << 20);
    EXPECT_EQ(UpdateSpeechLanguages(session, sources, chosen).Result, TLanguageUpdate::TooLarge);
    EXPECT_EQ(unitFiles(), before);
}

// A copy failing midway: the language that did not arrive is not listed, and the old one
// that was to go stays, so the unit still speaks.
TEST_F(SpeechLanguages, ACopyFailingMidwayLeavesAWorkingUnit)
{
    onUnit(1);
    putFile(memory + "/korvex/strings/strings.ini", "[Strings]\r\nStrings=german.res\r\n");
    inject("a:\\korvex\\strings\\french.tmp", 7); // files go over under a temporary name
    std::array<bool, kSpeechLanguageCount> chosen{};
    chosen[0] = chosen[6] = true; // UK English arrives, French fails at its string file
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, chosen);
    EXPECT_EQ(r.Result, TLanguageUpdate::CopyFailed);
    EXPECT_EQ(r.Failed, QStringList({"korvex\\strings\\french.res"}));
    EXPECT_EQ(firmwareReads("strings"), QStringList({"a:\\korvex\\strings\\engUK.res"}));
    EXPECT_TRUE(QFile::exists(memory + "/korvex/sound/DEUFEM.DAT")) << "nothing is removed after a failed copy";

    // the list cannot be replaced: the old one stays whole
    inject("a:\\korvex\\strings\\french.tmp", 0);
    inject("a:\\korvex\\strings\\strings.tmp", 8);
    const QByteArray list = getFile(memory + "/korvex/strings/strings.ini");
    EXPECT_EQ(UpdateSpeechLanguages(session, sources, chosen).Result, TLanguageUpdate::ListFailed);
    EXPECT_EQ(getFile(memory + "/korvex/strings/strings.ini"), list);
    EXPECT_FALSE(QFile::exists(memory + "/korvex/strings/strings.tmp"));
}

// Only a language whose every file is whole on the unit, as the files say of themselves, and
// which the unit's list names counts as installed; leftovers of a cut copy make it unfinished.
TEST_F(SpeechLanguages, OnlyWholeLanguagesCountAsInstalled)
{
    const QString voice = memory + "/korvex/sound/FRAFEM.DAT", text = memory + "/korvex/strings/french.res";
    const QByteArray ours = getFile(sources.BinFolder + "/FRAFEM.DAT");
    struct Case {
        const char *what;
        std::function<void()> lay;
        TLanguageState french;
    } cases[] = {
        {"nothing", [] {}, TLanguageState::Absent},
        {"all files", [&] { onUnit(6); }, TLanguageState::Installed},
        {"the voice alone", [&] { putFile(voice, ours); }, TLanguageState::Unfinished},
        {"the voice cut short",
         [&] {
             onUnit(6);
             putFile(voice, ours.left(ours.size() - 1));
         },
         TLanguageState::Unfinished},
        {"the voice's header alone",
         [&] {
             onUnit(6);
             putFile(voice, ours.left(kVoiceHeaderSize));
         },
         TLanguageState::Unfinished},
        {"another release's voice and text",
         [&] {
             onUnit(6);
             putFile(voice, VoiceBytes(3, 5000, 'z'));
             putFile(text, "LANGUAGE_CODE:3\r\nMSG_OK:D'accord\r\n");
         },
         TLanguageState::Installed},
        {"a text of another language under its name",
         [&] {
             onUnit(6);
             putFile(text, "LANGUAGE_CODE:4\r\nMSG_OK:OK\r\n");
         },
         TLanguageState::Unfinished},
        {"whole files the list does not name",
         [&] {
             onUnit(6);
             listed.removeAll("french.res");
             putFile(memory + "/korvex/strings/strings.ini",
                     "[Strings]\r\nStrings=" + listed.join(',').toLatin1() + "\r\n");
         },
         TLanguageState::Unfinished},
        {"a transfer's temporary file", [&] { putFile(memory + "/korvex/strings/french.tmp", "LANG"); },
         TLanguageState::Unfinished},
    };
    for (const Case &c : cases) {
        clearUnit();
        onUnit(1);
        c.lay();
        const TLanguageStates states = UnitLanguageStates(session, sources);
        EXPECT_EQ(states[6], c.french) << c.what;
        EXPECT_EQ(states[1], TLanguageState::Installed) << c.what;
        EXPECT_EQ(states[2], TLanguageState::Absent) << c.what;
    }
    // a language the program's list does not describe is known by its voice alone
    putFile(sources.SoundFilesIni, "[german]\r\nText=german.res,korvex\\strings\\german.res\r\n");
    putFile(memory + "/korvex/sound/SWEFEM.DAT", "voice");
    EXPECT_EQ(UnitLanguageStates(session, sources)[8], TLanguageState::Installed);
}

// A language installed by another release is kept as it is: Update copies nothing over it.
TEST_F(SpeechLanguages, AnotherReleasesLanguageIsNotCopiedAgain)
{
    onUnit(1);
    const QByteArray theirs = VoiceBytes(4, 7000, 'o');
    putFile(memory + "/korvex/sound/DEUFEM.DAT", theirs);
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({0, 1}));
    EXPECT_EQ(r.Result, TLanguageUpdate::Done);
    EXPECT_EQ(r.ListText, "engUK.res,german.res");
    EXPECT_EQ(getFile(memory + "/korvex/sound/DEUFEM.DAT"), theirs);
}

// A copy cut halfway, by a pulled cable or by Cancel: the languages that arrived are whole, the
// unit's list never names one that did not, and the next Update finishes the rest.
TEST_F(SpeechLanguages, ACutCopyIsFinishedByTheNextUpdate)
{
    enum Cut { Pulled, Cancelled };
    for (const Cut cut : {Pulled, Cancelled}) {
        SCOPED_TRACE(cut == Pulled ? "pulled" : "cancelled");
        clearUnit();
        onUnit(0);
        onUnit(1);
        putFile(memory + "/korvex/strings/strings.ini", "[Strings]\r\nStrings=engUK.res,german.res\r\n");
        // French's text file never ends until the cut
        ASSERT_TRUE(unitSetValue(root(), 0, "Stall", "a:\\korvex\\strings\\french.tmp", "1"));
        const auto chosen = choose({0, 1, 2, 6, 7});
        const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, chosen, {}, [&] {
            if (!QFile::exists(memory + "/korvex/strings/french.tmp")) return false;
            if (cut == Cancelled) return true;
            EXPECT_TRUE(unitPlug(root(), 0, false));
            return false;
        });
        EXPECT_EQ(r.Result, cut == Pulled ? TLanguageUpdate::UnitLost : TLanguageUpdate::Cancelled);
        // Italian arrived whole, but only Cancel's list names it: the pulled unit keeps its old list
        EXPECT_EQ(r.Unfinished, cut == Pulled ? QList<int>({2, 6, 7}) : QList<int>({6, 7}));
        EXPECT_EQ(firmwareReads("strings").join(' ').toStdString(),
                  cut == Pulled ? "a:\\korvex\\strings\\engUK.res a:\\korvex\\strings\\german.res"
                                : "a:\\korvex\\strings\\engUK.res a:\\korvex\\strings\\german.res "
                                  "a:\\korvex\\strings\\italian.res");
        EXPECT_FALSE(QFile::exists(memory + "/korvex/strings/french.res"));

        ASSERT_TRUE(unitSetValue(root(), 0, "Stall", "a:\\korvex\\strings\\french.tmp", "0"));
        ASSERT_TRUE(unitPlug(root(), 0, true));
        ASSERT_TRUE(session->Connect());
        const TLanguageStates states = UnitLanguageStates(session, sources);
        // whole, and unfinished until a list names it
        EXPECT_EQ(states[2], cut == Pulled ? TLanguageState::Unfinished : TLanguageState::Installed);
        EXPECT_EQ(states[6], TLanguageState::Unfinished) << "its voice is there, its text is not";
        EXPECT_EQ(states[7], TLanguageState::Absent);

        const TLanguageUpdateResult next = UpdateSpeechLanguages(session, sources, chosen);
        EXPECT_EQ(next.Result, TLanguageUpdate::Done);
        EXPECT_TRUE(next.Unfinished.isEmpty());
        EXPECT_EQ(next.ListText, "engUK.res,german.res,italian.res,french.res,dutch.res");
        EXPECT_EQ(firmwareReads("strings").size(), 5);
        EXPECT_EQ(getFile(memory + "/korvex/strings/french.res"), getFile(sources.BinFolder + "/french.res"));
        EXPECT_EQ(unitFiles().filter(".tmp"), QStringList()) << "no transfer's leftover stays";
    }
}

// What the build ships beside the program: every language installed from both device
// folders, each voice loaded by the firmware under its language, each string file read.
TEST_F(SpeechLanguages, ShippedFoldersInstallEveryLanguage)
{
    // The voices' own names, in Windows-1252 like every text of the unit.
    static const char *const kVoiceNames[kSpeechLanguageCount] = {"UK English",  "Deutsch",    "Italiano",
                                                                  "Espa\xf1ol",  "Dansk",      "US English",
                                                                  "Fran\347ais", "Nederlands", "Svenska"};
    for (const char *folder : {"WyvBin", "RDQBin"}) {
        SCOPED_TRACE(folder);
        clearUnit();
        TLanguageSources shipped = sources;
        shipped.BinFolder = QStringLiteral(KX_DESKTOP_BIN_DIR "/") + folder;
        shipped.SoundFilesIni = shipped.BinFolder + "/SoundFiles.ini";
        std::array<bool, kSpeechLanguageCount> all;
        all.fill(true);
        ASSERT_EQ(UpdateSpeechLanguages(session, shipped, all).Result, TLanguageUpdate::Done);
        QStringList expectedStrings;
        for (int i = 0; i < kSpeechLanguageCount; ++i) {
            const TSpeechLanguage &l = kSpeechLanguages[size_t(i)];
            expectedStrings << QStringLiteral("a:\\korvex\\strings\\") + l.ResourceFile;
            const QByteArray text = getFile(memory + "/korvex/strings/" + l.ResourceFile);
            EXPECT_TRUE(text.startsWith("LANGUAGE_CODE:" + QByteArray::number(l.FirmwareCode) + "\r\n")) << l.ResourceFile;
            EXPECT_GT(text.size(), 1000) << "the unit's texts follow";
            QProcess fw;
            fw.start(QStringLiteral(KX_UNITFWREAD),
                     {memory, "voice", QStringLiteral("a:\\korvex\\sound\\") + l.Tag + "FEM.DAT"});
            ASSERT_TRUE(fw.waitForFinished(20000));
            EXPECT_EQ(fw.readAllStandardOutput().trimmed().toStdString(), std::string("1 ") + kVoiceNames[i]) << l.Tag;
        }
        EXPECT_EQ(firmwareReads("strings").join(' ').toStdString(), expectedStrings.join(' ').toStdString());
    }
}

// A string file under another name that the unit's list reads serves its language, and the
// unit's English texts with no language line, as the demo unit's english.txt, serve UK English:
// the language counts as installed, stays listed under that name, and goes with the language.
TEST_F(SpeechLanguages, AStringFileOfAnotherNameServesItsLanguage)
{
    const QString english = memory + "/korvex/strings/english.txt";
    putFile(memory + "/korvex/sound/UKFEM.DAT", getFile(sources.BinFolder + "/UKFEM.DAT"));
    struct Case {
        const char *text, *list;
        TLanguageState uk;
    } cases[] = {
        {"IDS_DEMO_UNIT:Demo unit\r\n", "english.txt", TLanguageState::Installed},
        {"LANGUAGE_CODE:1\r\nMSG_OK:OK\r\n", "english.txt", TLanguageState::Installed},
        {"IDS_DEMO_UNIT:Demo unit\r\n", "", TLanguageState::Unfinished},
        {"LANGUAGE_CODE:4\r\nMSG_OK:OK\r\n", "english.txt", TLanguageState::Unfinished},
    };
    for (const Case &c : cases) {
        putFile(english, c.text);
        putFile(memory + "/korvex/strings/strings.ini", QByteArray("[Languages]\r\nStrings=") + c.list + "\r\n");
        const TUnitLanguages u = ReadUnitLanguages(session, sources);
        EXPECT_EQ(u.States[0], c.uk) << c.text << c.list;
        EXPECT_EQ(u.TextFiles[0], c.uk == TLanguageState::Installed ? "english.txt" : "") << c.text << c.list;
    }
    putFile(english, "IDS_DEMO_UNIT:Demo unit\r\n");
    putFile(memory + "/korvex/strings/strings.ini", "[Languages]\r\nStrings=english.txt\r\n");
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({0, 1}));
    EXPECT_EQ(r.Result, TLanguageUpdate::Done);
    EXPECT_EQ(r.ListText, "english.txt,german.res");
    EXPECT_FALSE(QFile::exists(memory + "/korvex/strings/engUK.res")) << "its text was there already";
    EXPECT_EQ(firmwareReads("strings"),
              QStringList({"a:\\korvex\\strings\\english.txt", "a:\\korvex\\strings\\german.res"}));

    EXPECT_EQ(UpdateSpeechLanguages(session, sources, choose({1})).Result, TLanguageUpdate::Done);
    EXPECT_EQ(unitFiles(), QStringList({"sound/DEUFEM.DAT", "strings/german.res", "strings/strings.ini"}));
}

// The demo unit as the build lays it out holds every language: its English texts in
// english.txt, its translations and the nine voices the program also ships.
TEST_F(SpeechLanguages, TheDemoUnitHoldsEveryLanguage)
{
    clearUnit();
    for (const char *folder : {"korvex/sound", "korvex/strings"})
        for (QDirIterator it(QStringLiteral(KX_DEMO_UNIT_A "/") + folder, QDir::Files); it.hasNext();) {
            const QString file = it.next();
            putFile(memory + "/" + folder + "/" + QFileInfo(file).fileName(), getFile(file));
        }
    TLanguageSources shipped = sources;
    shipped.BinFolder = QStringLiteral(KX_DESKTOP_BIN_DIR "/WyvBin");
    shipped.SoundFilesIni = shipped.BinFolder + "/SoundFiles.ini";
    const TLanguageStates states = UnitLanguageStates(session, shipped);
    for (int i = 0; i < kSpeechLanguageCount; ++i) EXPECT_EQ(states[size_t(i)], TLanguageState::Installed) << i;
}

// Two new languages that fit only in the room of old ones: the old ones go one at a time as a
// new one needs their room, the voice in use last, and the rest only once every new one is there.
class SpeechRoomSwap : public SpeechLanguages {
  protected:
    static constexpr int kVoiceSize = 200000;
    void SetUp() override
    {
        SpeechLanguages::SetUp();
        for (const TSpeechLanguage &l : kSpeechLanguages)
            putFile(sources.BinFolder + "/" + l.Tag + "FEM.DAT", VoiceBytes(l.FirmwareCode, kVoiceSize, l.Tag[0]));
    }
    // UK English, German, Italian and French on the unit, `voice` its settings' voice, room for
    // half a voice beside the megabyte an update leaves free.
    void layOldLanguages(const char *voice, std::initializer_list<int> old = {0, 1, 2, 6})
    {
        clearUnit();
        QFile::remove(memory + "/config.ini");
        for (int i : old) onUnit(i);
        if (voice) putFile(memory + "/config.ini", QByteArray("[Guide]\r\nVoiceScheme=") + voice + "\r\n");
        qint64 used = 0;
        for (QDirIterator it(memory, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        ASSERT_TRUE(unitSetValue(root(), 0, "Memory", "Total", std::to_string(used + 1048576 + kVoiceSize / 2)));
    }
    // Every language file on the unit is a whole copy of the program's, and each the firmware
    // lists has its voice whole.
    void expectWholeFiles(const std::string &when)
    {
        for (const QString &f : unitFiles())
            if (!f.endsWith(".ini") && !f.endsWith(".tmp")) {
                EXPECT_EQ(getFile(memory + "/korvex/" + f), getFile(sources.BinFolder + "/" + QFileInfo(f).fileName()))
                    << f.toStdString() << " " << when;
            }
        const QStringList reads = firmwareReads("strings");
        EXPECT_FALSE(reads.isEmpty()) << "the unit always reads a language " << when;
        const QByteArray list = getFile(memory + "/korvex/strings/strings.ini");
        const qsizetype names = list.mid(list.indexOf("Strings=")).split('\n').first().count(',') + 1;
        EXPECT_EQ(names, reads.size()) << "the list names only files the unit has " << when;
        for (const QString &path : reads) {
            const QString name = path.mid(path.lastIndexOf('\\') + 1);
            const auto l = std::find_if(kSpeechLanguages.begin(), kSpeechLanguages.end(),
                                        [&](const TSpeechLanguage &x) { return name == x.ResourceFile; });
            ASSERT_NE(l, kSpeechLanguages.end()) << name.toStdString();
            EXPECT_TRUE(QFile::exists(memory + "/korvex/sound/" + l->Tag + "FEM.DAT")) << name.toStdString() << when;
        }
    }
};

TEST_F(SpeechRoomSwap, OldLanguagesGoOnlyAsTheRoomNeedsTheVoiceInUseLast)
{
    const struct {
        const char *voice;
        QList<int> removed;
    } cases[] = {{"a:\\korvex\\sound\\DEUFEM.DAT", {0, 2}}, {"UKFEM.DAT", {1, 2}}, {nullptr, {0, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.voice ? c.voice : "no voice set");
        layOldLanguages(c.voice);
        const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({7, 8}));
        EXPECT_EQ(r.Result, TLanguageUpdate::Done);
        EXPECT_EQ(r.Removed, c.removed);
        EXPECT_EQ(r.ListText, "dutch.res,swedish.res");
        EXPECT_EQ(unitFiles(), QStringList({"sound/NLDFEM.DAT", "sound/SWEFEM.DAT", "strings/dutch.res",
                                            "strings/strings.ini", "strings/swedish.res"}));
    }
}

// A swap that needs the room of the unit's only language before any new one is whole is
// refused before anything changes.
TEST_F(SpeechRoomSwap, TheLastLanguagesRoomIsNeverTakenFirst)
{
    layOldLanguages(nullptr, {0});
    const QStringList before = unitFiles();
    const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({7}));
    EXPECT_EQ(r.Result, TLanguageUpdate::NoLanguageLeft);
    EXPECT_EQ(unitFiles(), before);
    EXPECT_EQ(firmwareReads("strings"), QStringList({"a:\\korvex\\strings\\engUK.res"}));
}

// The cable pulled at every status poll of the copies: the unit's list names only whole
// languages and never none, the message's lists say what went and what did not come, and the
// same Update again finishes the swap.
TEST_F(SpeechRoomSwap, ACutAtAnyPollLeavesALanguage)
{
    ASSERT_TRUE(unitSetValue(root(), 0, "Unit", "BytesPerPoll", std::to_string(kVoiceSize / 8)));
    int cuts = 0;
    for (int at = 1;; ++at) {
        const std::string when = "cut at poll " + std::to_string(at);
        layOldLanguages("a:\\korvex\\sound\\DEUFEM.DAT");
        int polls = 0;
        const TLanguageUpdateResult r = UpdateSpeechLanguages(session, sources, choose({7, 8}), [&](int) {
            if (++polls == at) { EXPECT_TRUE(unitPlug(root(), 0, false)); }
        });
        if (polls < at) {
            EXPECT_EQ(r.Result, TLanguageUpdate::Done);
            break;
        }
        ++cuts;
        EXPECT_EQ(r.Result, TLanguageUpdate::UnitLost) << when;
        EXPECT_FALSE(r.Unfinished.isEmpty()) << when;
        for (int i : r.Unfinished) EXPECT_TRUE(i == 7 || i == 8) << when;
        for (int i : r.Removed) EXPECT_TRUE(i == 0 || i == 2) << when;
        expectWholeFiles(when);

        ASSERT_TRUE(unitPlug(root(), 0, true));
        ASSERT_TRUE(session->Connect());
        const TLanguageUpdateResult next = UpdateSpeechLanguages(session, sources, choose({7, 8}));
        EXPECT_EQ(next.Result, TLanguageUpdate::Done) << when;
        EXPECT_EQ(unitFiles(), QStringList({"sound/NLDFEM.DAT", "sound/SWEFEM.DAT", "strings/dutch.res",
                                            "strings/strings.ini", "strings/swedish.res"}))
            << when;
        expectWholeFiles(when + ", finished");
    }
    EXPECT_GE(cuts, 10);
}

TEST(VoiceFileHeads, WholeVoicesAndStringFileLanguages)
{
    const QByteArray voice = VoiceBytes(3, 1000);
    QByteArray version4 = voice, tooMany = voice, backwards = VoiceBytes(3, 1000);
    version4[0] = 4;
    tooMany[kVoiceWaveCountAt] = char(kVoiceMaxWaves + 1);
    // two waves whose second ends before the first
    backwards[kVoiceWaveCountAt] = 2;
    backwards.replace(kVoiceHeaderSize + 4, 4, QByteArray("\x10\0\0\0", 4));
    const struct {
        const char *what;
        QByteArray head;
        qint64 size;
        bool whole;
    } voices[] = {
        {"whole", voice, voice.size(), true},
        {"a byte short", voice, voice.size() - 1, false},
        {"longer than its samples", voice, voice.size() + 100, true},
        {"only its header read", voice.left(kVoiceHeaderSize), voice.size(), false},
        {"version 4", version4, voice.size(), false},
        {"more waves than the firmware takes", tooMany, voice.size(), false},
        {"offsets going back", backwards, voice.size(), false},
        {"empty", QByteArray(), 0, false},
    };
    for (const auto &v : voices) EXPECT_EQ(VoiceFileIsWhole(v.head, v.size), v.whole) << v.what;

    const struct {
        QByteArray head;
        int language;
    } texts[] = {
        {"LANGUAGE_CODE:3\r\nMSG_OK:OK\r\n", 3},
        {"\r\n\nLANGUAGE_CODE: 4\n", 4},
        {"LANGUAGE_CODE:260\r\n", 4},
        {"LANGUAGE_CODE:1", -1},
        {"MSG_OK:OK\r\nLANGUAGE_CODE:3\r\n", -1},
        {"LANG", -1},
    };
    for (const auto &t : texts) EXPECT_EQ(StringFileLanguage(t.head), t.language) << t.head.toStdString();
}

TEST(SpeechLanguageFiles, ValuesAndLists)
{
    struct Case {
        const char *value;
        bool ok;
        const char *pc, *device;
    } cases[] = {
        {"UKFEM.DAT,korvex\\sound\\UKFEM.DAT", true, "UKFEM.DAT", "korvex\\sound\\UKFEM.DAT"},
        {" a.res , korvex\\strings\\a.res ", true, "a.res", "korvex\\strings\\a.res"},
        {"UKFEM.DAT", false, "", ""},
        {"UKFEM.DAT,", false, "", ""},
        {",korvex\\x", false, "", ""},
        {"UKFEM.DAT,korvex\\..\\..\\config.ini", false, "", ""},
        {"..\\secret,korvex\\sound\\x", false, "", ""},
        {"x,c:\\windows\\x", false, "", ""},
        {"x,korvex\\sound\\", false, "", ""},
    };
    for (const Case &c : cases) {
        TLanguageFile f;
        EXPECT_EQ(ParseLanguageFile(c.value, f), c.ok) << c.value;
        if (c.ok) { EXPECT_TRUE(f.PCName == c.pc && f.DevicePath == c.device) << c.value; }
    }
    EXPECT_EQ(AddToStringsINI("", 0), "engUK.res");
    EXPECT_EQ(AddToStringsINI("engUK.res", 1), "engUK.res,german.res");
    EXPECT_EQ(AddToStringsINI("engUK.res,german.res", 1), "engUK.res,german.res");
    EXPECT_EQ(AddToStringsINI("engUK.res", 9), "engUK.res");
    EXPECT_EQ(StringsIniText("engUK.res,german.res"), "[Strings]\r\nStrings=engUK.res,german.res\r\n");
    // the two numberings
    QList<int> firmware;
    for (const TSpeechLanguage &l : kSpeechLanguages) firmware << l.FirmwareCode;
    EXPECT_EQ(firmware, QList<int>({1, 4, 5, 6, 7, 0, 3, 2, 8}));
}

} // namespace

// Tests of voice output: which voice files load and what they tell the language layer, the
// voice path limit, the utterance bracket, the built-in clips and generated silence.
#include "engine/language/disound.h"

#include "phrasefixture.h"

#include <string>

namespace {

// Checks voice loading, utterance building and clip playback through what they leave behind:
// queued phrase numbers, PCM bytes, the debug log and the language settings. The fixture clears
// the change counter and sets the volume before each test, and its load() writes a voice file,
// selects it and returns the loader's result. Tests that queue phrases, silence or sounds begin an
// utterance first. PCM lengths are compared in bytes, at four bytes per frame.
int s_changes = 0;
void countChange() { ++s_changes; }

constexpr const char *kPath = "a:\\korvex\\sound\\test.dat";

class VoiceOutputTest : public PhraseFixture {
  protected:
    void SetUp() override
    {
        PhraseFixture::SetUp();
        s_changes = 0;
        os_setVolume(100);
    }
    // Each file under a name of its own: the platform answers a path it loaded from memory.
    int load(const std::string &file)
    {
        std::string name = "v" + std::to_string(files_++) + ".dat";
        // The same file is named twice, here by drive letter and forward slashes and below as a
        // full path with backslashes, so both spellings must change together.
        writeFile('a', "korvex/sound/" + name, file);
        disound_setVoiceFile(("a:\\korvex\\sound\\" + name).c_str());
        return disound_loadVoiceFile();
    }
    bool logged(const char *text) const { return host_debugOutput().find(text) != std::string::npos; }
    int files_ = 0;
};

// Overwrites two bytes, low byte first: 60000 is 0xEA60 and is stored as 0x60, 0xEA. The file is
// taken by value, so the caller's good copy stays intact for the next case.
std::string withWord(std::string file, size_t at, uint16_t value)
{
    file[at] = static_cast<char>(value & 0xFF);
    file[at + 1] = static_cast<char>(value >> 8);
    return file;
}

TEST_F(VoiceOutputTest, BrokenVoiceFilesAreRefusedAndLeaveTheLanguage)
{
    // The cases patch this four-sample file: version at byte 0, language at byte 2, and four-byte
    // offsets from byte 48. Cutting at 48 + 4 * 2 = 56 bytes leaves only two offsets. The single
    // accepted file comes last, so no earlier case has left a voice that could play the chime.
    std::string good = phraseVoice(LA_GERMAN, 4);
    struct Case {
        const char *what;
        std::string file;
        int loaded;
    } cases[] = {
        {"version 3", withWord(good, 0, 3), 0},
        {"120 samples", phraseVoice(LA_GERMAN, 120), 0},
        {"a short offset table", good.substr(0, 48 + 4 * 2), 0},
        {"offsets past the end", withWord(good, 48 + 4 * 3, 60000), 0},
        {"offsets descending", withWord(good, 48 + 4 * 1, 1), 0},
        {"language 9", withWord(good, 2, 9), 0},
        {"a header only", good.substr(0, 20), 0},
        {"119 samples", phraseVoice(LA_GERMAN, 119), 1},
    };
    for (const Case &c : cases) {
        // Set again for every case to values that differ from the file's German and version 5, so
        // any change made by a refused file shows up.
        la_setLanguage(LA_DUTCH);
        la_setVoiceVersion(0);
        EXPECT_EQ(load(c.file), c.loaded) << c.what;
        EXPECT_EQ(la_getLanguage(), c.loaded ? LA_GERMAN : LA_DUTCH) << c.what;
        EXPECT_EQ(la_getVoiceVersion(), c.loaded ? 5u : 0u) << c.what;
        EXPECT_EQ(disound_isEnabled(), 1) << c.what;
        EXPECT_EQ(disound_playChime(), c.loaded) << c.what;
    }
}

TEST_F(VoiceOutputTest, MissingFileOrNoPathLoadsNothing)
{
    disound_setVoiceFile("a:\\korvex\\sound\\none.dat");
    EXPECT_EQ(disound_loadVoiceFile(), 0);
    disound_setVoiceFile("");
    EXPECT_EQ(disound_loadVoiceFile(), 0);
    EXPECT_EQ(disound_isEnabled(), 1);
    EXPECT_STREQ(disound_getVoiceName(), "");
}

TEST_F(VoiceOutputTest, LoadingAnotherLanguageSwitchesItWithOneCallback)
{
    // Set before the callback is registered, so this change is not counted.
    la_setLanguage(LA_UK_ENGLISH);
    la_setLanguageChangeCallback(countChange);
    ASSERT_EQ(load(phraseVoice(LA_GERMAN, 10)), 1);
    EXPECT_EQ(la_getLanguage(), LA_GERMAN);
    EXPECT_EQ(s_changes, 1);
    EXPECT_STREQ(disound_getVoiceName(), "Test");
    // A second file in the same language loads, but the language does not change, so the count
    // stays at 1.
    ASSERT_EQ(load(phraseVoice(LA_GERMAN, 10)), 1);
    EXPECT_EQ(s_changes, 1);
    la_setLanguageChangeCallback(nullptr);
}

TEST_F(VoiceOutputTest, ThirtyCharacterNameStopsBeforeTheSampleCount)
{
    const std::string name(30, 'N');
    ASSERT_EQ(load(phraseVoice(LA_FRENCH, 7, name)), 1);
    EXPECT_EQ(std::string(disound_getVoiceName()), name);
}

TEST_F(VoiceOutputTest, VoicePathHoldsAtMost127Characters)
{
    // "a:\" takes three characters, so the path is exactly DISOUND_PATH_MAX long, the longest that
    // is accepted.
    std::string path = "a:\\" + std::string(DISOUND_PATH_MAX - 3, 'p');
    disound_setVoiceFile(path.c_str());
    EXPECT_EQ(std::string(disound_getVoiceFile()), path);
    host_clearDebugOutput();
    disound_setVoiceFile((path + "q").c_str());
    // A path one character too long is dropped whole rather than cut, since a cut path could name
    // a different file.
    EXPECT_STREQ(disound_getVoiceFile(), "");
    EXPECT_TRUE(logged("longer than 127"));
    EXPECT_EQ(disound_loadVoiceFile(), 0);
}

TEST_F(VoiceOutputTest, PhrasesBeyondTheVoiceAreSkippedAndTheRestSpoken)
{
    ASSERT_EQ(load(phraseVoice(LA_UK_ENGLISH, 4)), 1);
    disound_beginUtterance();
    // Four samples are numbered 0 to 3, so 4 and 119 are skipped while 2, 0 and 3 keep their
    // order.
    for (int n : {2, 4, 119, 0, 3}) os_speechAddBuffer(n);
    EXPECT_EQ(spoken(), (std::vector<int>{2, 0, 3}));
    EXPECT_TRUE(logged("Can't play sample 4, Max= 4"));
    EXPECT_EQ(disound_speak(), 1);
    disound_setEnabled(0);
    EXPECT_EQ(disound_speak(), 0);
}

TEST_F(VoiceOutputTest, SilenceIsQueuedInPiecesOfAThousand)
{
    ASSERT_EQ(load(phraseVoice(LA_UK_ENGLISH, 4)), 1);
    disound_beginUtterance();
    // The 12160 frames are twelve pieces of 1000 and a last one of 160, and that last size is the
    // value returned.
    EXPECT_EQ(disound_queueSilence(1103), 160);
    ASSERT_EQ(os_pcmLength(), 12160 * 4);
    for (int f = 0; f < 12160; ++f) ASSERT_EQ(os_pcmBuffer()[4 * f] | os_pcmBuffer()[4 * f + 1], 0) << f;
    EXPECT_EQ(disound_queueSilence(0), 0);
    EXPECT_EQ(os_pcmLength(), 12160 * 4);

    // More than the buffer holds stops at the buffer rather than looping for hours.
    disound_beginUtterance();
    EXPECT_EQ(disound_queueSilence(UINT32_MAX), 500);
    EXPECT_LE(os_pcmLength(), PCM_BUFFER_SIZE);
}

TEST_F(VoiceOutputTest, ClipsHaveTheirLengthsAndNeedAVoice)
{
    EXPECT_EQ(disound_playChime(), 0);
    EXPECT_EQ(disound_playBeep(), 0);
    EXPECT_EQ(os_pcmLength(), 0);
    EXPECT_TRUE(host_soundPlayed().empty());

    ASSERT_EQ(load(phraseVoice(LA_UK_ENGLISH, 4)), 1);
    struct Case {
        int (*play)();
        int id;
        int length;
    } cases[] = {
        {disound_playAlert1, 196, 6875},
        {disound_playBeep, 197, 277},
        {disound_playChime, 198, 8909},
        {disound_playAlert2, 199, 7390},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.play(), 1) << c.id;
        // The length is that of this clip alone, so each play starts the buffer afresh instead of
        // adding to the clip before.
        EXPECT_EQ(os_pcmLength(), c.length * 4) << c.id;
        EXPECT_EQ(disound_getClipLength(c.id), c.length);
        int loud = 0;
        for (int f = 0; f < c.length; ++f) loud += (os_pcmBuffer()[4 * f] | os_pcmBuffer()[4 * f + 1]) != 0;
        EXPECT_GT(loud, c.length / 2) << c.id; // a tone, not silence
    }
}

TEST_F(VoiceOutputTest, QueuedSoundsAppendWithoutPlaying)
{
    ASSERT_EQ(load(phraseVoice(LA_UK_ENGLISH, 4)), 1);
    disound_beginUtterance();
    disound_queueSound(DISOUND_CHIME);
    disound_queueSound(DISOUND_PAUSE);
    disound_queueSound(DISOUND_TONE);
    // 8909 + 12160 + 4577 = 25646 frames, or 102584 bytes: queued sounds add up, unlike played
    // clips.
    EXPECT_EQ(os_pcmLength(), (8909 + 12160 + 4577) * 4);
    host_clearDebugOutput();
    // 195 and 202 lie just outside the valid range of 196 to 201. Unknown numbers are logged and
    // leave the buffer as it was.
    for (int id : {0, 195, 202, -1}) disound_queueSound(id);
    EXPECT_EQ(os_pcmLength(), (8909 + 12160 + 4577) * 4);
    EXPECT_TRUE(logged("no sound 195"));
    EXPECT_FALSE(os_isPlaying());
    for (int id = 190; id < 210; ++id) EXPECT_EQ(disound_isSoundId(id), id >= 196 && id <= 201) << id;
}

} // namespace

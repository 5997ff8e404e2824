#include "platform/platsound.h"

#include "platform/host/headless/unitfixture.h"
#include "platform/host/headless/voicefile.h"

#include <cstring>
#include <vector>

namespace {

std::string wavFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::string &data,
                    uint32_t claimedSize = UINT32_MAX, const char *riff = "RIFF") {
    std::string s = riff;
    putU32(s, 36 + static_cast<uint32_t>(data.size()));
    s += "WAVEfmt ";
    putU32(s, 16);
    putU16(s, 1);
    putU16(s, channels);
    putU32(s, rate);
    putU32(s, rate * channels * bits / 8);
    putU16(s, static_cast<uint16_t>(channels * bits / 8));
    putU16(s, bits);
    s += "data";
    putU32(s, claimedSize == UINT32_MAX ? static_cast<uint32_t>(data.size()) : claimedSize);
    return s + data;
}

int16_t frameValue(const uint8_t *pcm, int frame, int channel) {
    const uint8_t *p = pcm + 4 * frame + 2 * channel;
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

class SoundTest : public UnitFixture {
  protected:
    void SetUp() override {
        UnitFixture::SetUp();
        os_setVolume(100);
        os_clearPcm();
    }
    bool logged(const std::string &text) const {
        return host_debugOutput().find(text) != std::string::npos;
    }
};

TEST_F(SoundTest, VolumeIsTheLevelCubedOver4000) {
    struct Case {
        int level;
        int16_t expected; // frame value of sample 129 (one step above silence)
    } cases[] = {{0, 0}, {40, 16}, {60, 54}, {100, 250}};
    for (const Case &c : cases) {
        os_setVolume(c.level);
        os_clearPcm();
        const uint8_t sample = 129;
        os_soundAddBuffer(&sample, 1);
        EXPECT_EQ(frameValue(os_pcmBuffer(), 0, 0), c.expected) << c.level;
        EXPECT_EQ(frameValue(os_pcmBuffer(), 0, 1), c.expected) << c.level;
    }
    const uint8_t low = 0;
    os_soundAddBuffer(&low, 1);
    EXPECT_EQ(frameValue(os_pcmBuffer(), 1, 0), -128 * 250);
}

TEST_F(SoundTest, BufferTakes82499SamplesButNot82500) {
    std::vector<uint8_t> clip(82500, 200);
    os_soundAddBuffer(clip.data(), 82500);
    EXPECT_EQ(os_pcmLength(), 0);
    EXPECT_TRUE(logged("os_speechAddBuffer:No room in speechPCM for system sound\r\n"));
    os_soundAddBuffer(clip.data(), 82499);
    EXPECT_EQ(os_pcmLength(), 82499 * 4);
    os_soundAddBuffer(clip.data(), 1);
    EXPECT_EQ(os_pcmLength(), 82499 * 4);
}

TEST_F(SoundTest, PlayingHandsOutWholeChunksThenAnEmptyOneThenTheEnd) {
    std::vector<uint8_t> clip(8184 * 3 / 4, 140);
    os_soundAddBuffer(clip.data(), static_cast<int32_t>(clip.size()));
    os_playPcm();
    EXPECT_TRUE(os_isPlaying());
    os_sleep(1); // the system drains while the firmware sleeps
    EXPECT_FALSE(os_isPlaying());
    EXPECT_EQ(host_soundChunks(), (std::vector<int32_t>{8184, 8184, 8184, 0, -1}));
    ASSERT_EQ(host_soundPlayed().size(), 8184u * 3);
    EXPECT_EQ(0, std::memcmp(host_soundPlayed().data(), os_pcmBuffer(), 8184 * 3));
}

TEST_F(SoundTest, NewPhraseWaitsUntilThePreviousOneWasPlayed) {
    std::vector<uint8_t> clip(10000, 90);
    os_soundAddBuffer(clip.data(), 10000);
    os_playPcm();
    os_clearPcm();
    EXPECT_FALSE(os_isPlaying());
    EXPECT_EQ(host_soundPlayed().size(), 40000u);
    EXPECT_EQ(os_pcmLength(), 0);
    os_playPcm(); // nothing appended: nothing starts
    EXPECT_FALSE(os_isPlaying());
}

TEST_F(SoundTest, SpeechSamplesAreAppendedByNumber) {
    writeFile('a', "korvex/sound/de.dat", voiceFile(5, {"\x80\x81", "\xC0\x40\x80"}));
    SpeechLanguage language{};
    SpeechVersion version{};
    ASSERT_EQ(os_speechInit("a:\\korvex\\sound\\de.dat", &language, &version), 1);
    EXPECT_EQ(language.value, 4);
    EXPECT_EQ(version.value, 5);
    EXPECT_EQ(os_speechWaveCount(), 2);
    EXPECT_TRUE(logged("Soundfile Good: a:\\korvex\\sound\\de.dat\r\n"));

    os_speechAddBuffer(1);
    ASSERT_EQ(os_pcmLength(), 12);
    EXPECT_EQ(frameValue(os_pcmBuffer(), 0, 0), 64 * 250);
    EXPECT_EQ(frameValue(os_pcmBuffer(), 1, 1), -64 * 250);
    EXPECT_EQ(frameValue(os_pcmBuffer(), 2, 0), 0);

    os_speechAddBuffer(2);
    EXPECT_TRUE(logged("os_speechAddBuffer: Can't play sample 2, Max= 2\r\n"));
    EXPECT_EQ(os_pcmLength(), 12);

    host_clearDebugOutput();
    language = {};
    ASSERT_EQ(os_speechInit("a:\\korvex\\sound\\de.dat", &language, &version), 1);
    EXPECT_EQ(language.value, 4);
    EXPECT_EQ(host_debugOutput(), "os_soundInit() - file already loaded.\r\n");
}

TEST_F(SoundTest, VoiceFilesAreCheckedBeforeUse) {
    std::vector<std::string> waves119(119, "\x80");
    std::vector<std::string> waves120(120, "\x80");
    const std::vector<uint32_t> descending = {2, 1, 3};
    const std::vector<uint32_t> pastEnd = {1, 500};
    struct Case {
        const char *name;
        std::string file;
        bool accepted;
        const char *log;
    } cases[] = {
        {"119 waves", voiceFile(5, waves119), true, "Soundfile Good"},
        {"120 waves", voiceFile(5, waves120), false, "Soundfile contains too many waves"},
        {"version 3", voiceFile(3, {"\x80"}), false, "incorrect speech version!"},
        {"descending ends", voiceFile(5, {"\x80", "\x80", "\x80"}, "x", &descending), false,
         "Soundfile wave ptrs out of order"},
        {"ends past the file", voiceFile(5, {"\x80", "\x80"}, "x", &pastEnd), false,
         "Soundfile wave data past end of file"},
        {"short table", voiceFile(5, {"\x80", "\x80"}).substr(0, 52), false,
         "Reading soundfile wave ptrs"},
        {"short header", voiceFile(5, {}).substr(0, 40), false, "Failed to read soundfile header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        os_reset();
        host_clearDebugOutput();
        writeFile('a', "voice.dat", c.file);
        SpeechLanguage language{};
        SpeechVersion version{};
        EXPECT_EQ(os_speechInit("a:\\voice.dat", &language, &version), c.accepted ? 1 : 0);
        EXPECT_TRUE(logged(c.log));
        if (!c.accepted) {
            EXPECT_EQ(os_speechWaveCount(), 0);
            os_speechAddBuffer(0);
            EXPECT_EQ(os_pcmLength(), 0);
        }
    }
}

TEST_F(SoundTest, VoiceNameIsTerminatedEvenWhenTheFileFillsIt) {
    std::string file = voiceFile(5, {"\x80"}, std::string(30, 'N'));
    writeFile('a', "voice.dat", file);
    SpeechLanguage language{};
    SpeechVersion version{};
    ASSERT_EQ(os_speechInit("a:\\voice.dat", &language, &version), 1);
    // The name field is followed by the wave count word: 32 bytes, then our terminator.
    EXPECT_EQ(std::strlen(os_speechName()), 31u); // 30 'N', count 1, then the count's zero byte
    EXPECT_EQ(std::string(os_speechName(), 30), std::string(30, 'N'));
}

TEST_F(SoundTest, WavFilesMustBeMono8Bit11kHz) {
    std::string data(300, '\x90');
    struct Case {
        const char *name;
        std::string file;
        int result;
        const char *log;
    } cases[] = {
        {"8 bit 11025 mono", wavFile(1, 11025, 8, data), 1, "about to play 300 samples."},
        {"16 bits", wavFile(1, 11025, 16, data), 0, "1 channels,16 bits,11025 Hz"},
        {"22050 Hz", wavFile(1, 22050, 8, data), 0, "1 channels,8 bits,22050 Hz"},
        {"stereo", wavFile(2, 11025, 8, data), 0, "2 channels,8 bits,11025 Hz"},
        {"not RIFF", wavFile(1, 11025, 8, data, UINT32_MAX, "RIFX"), 0, "data header error"},
        {"claims more data", wavFile(1, 11025, 8, data, 5000), 0, "error reading data"},
        {"short header", wavFile(1, 11025, 8, "").substr(0, 30), 0, "error reading data header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_clearDebugOutput();
        writeFile('a', "startup.wav", c.file);
        size_t playedBefore = host_soundPlayed().size();
        EXPECT_EQ(os_playWavFile("startup.wav"), c.result);
        EXPECT_TRUE(logged(c.log));
        os_sleep(1);
        EXPECT_EQ(host_soundPlayed().size() - playedBefore, c.result ? 1200u : 0u);
    }
    EXPECT_EQ(os_playWavFile("missing.wav"), 0);
    EXPECT_TRUE(logged("error opening sound file missing.wav"));
}

TEST_F(SoundTest, LongWavIsCutToWhatTheBufferHolds) {
    writeFile('a', "long.wav", wavFile(1, 11025, 8, std::string(90000, '\x81')));
    EXPECT_EQ(os_playWavFile("long.wav"), 1);
    EXPECT_TRUE(logged("reading in 82500 samples from sound file"));
    EXPECT_EQ(os_pcmLength(), PCM_BUFFER_SIZE);
}

} // namespace

// Checks of the generated voice files: each loads, names its language in its own words and
// letters, and holds a spoken recording (not the filler silence) at every phrase number its
// language's builders produce, enumerated over styles, grades, directions, exit counters, flags
// and distance types.
#include "engine/language/tests/phrasefixture.h"

#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr int kFillerSamples = 11025 / 20; // what the generator stores for unused numbers

std::string readVoice(const char *name)
{
    std::ifstream in(std::string(KX_VOICE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t u32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

class GeneratedVoiceTest : public PhraseFixture {
  protected:
    // Every phrase number the builders of `language` queue, read back from a synthetic voice.
    std::set<int> producedPhrases(int language)
    {
        loadVoice(language);
        std::set<int> all;
        // Prompts are appended one after another and only each one's new samples read, so the
        // buffer is cleared only when it fills.
        disound_beginUtterance();
        auto collect = [&](auto speak) {
            if (os_pcmLength() > PCM_BUFFER_SIZE / 2) disound_beginUtterance();
            int from = os_pcmLength() / 4;
            speak();
            const uint8_t *pcm = os_pcmBuffer();
            for (int f = from; f + kRun <= os_pcmLength() / 4; f += kRun)
                all.insert(static_cast<int16_t>(pcm[4 * f] | pcm[4 * f + 1] << 8) / 250 + 128);
        };
        const uint32_t distances[] = {0,    60,   149,   300,   460,   949,    1000,    1234,    1500,
                                      1950, 5000, 10460, 21000, 99499, 123456, 1115000, 99999999};
        const uint32_t flags[] = {0, 1, 2, 3, 4, 8, 0x10, 0x20, 0x40, 0x7F, 0x400}; // 0x400: the rest on foot
        for (int style = -1; style <= 11; ++style) {
            for (int grade = -1; grade <= 9; ++grade) {
                for (int direction = -1; direction <= 1; ++direction) {
                    for (int exit : {0, 1, 2, 3, 4, 5, 6, 7, 8, 255}) {
                        for (uint32_t f : flags) {
                            collect(
                                [&] { la_speakTurnNow(grade, direction, style, exit, 1, grade, direction, style, f); });
                        }
                    }
                    for (int type = 0; type <= 3; ++type)
                        for (uint32_t d : distances)
                            collect([&] { la_speakPrepareTurn(d, 2, direction, style, type, grade, 0x2); });
                }
            }
            for (int type = 0; type <= 3; ++type)
                for (uint32_t d : distances) collect([&] { la_speakDistanceAhead(d, style, type); });
        }
        collect([] { la_speakUTurn(); });
        return all;
    }
};

struct VoiceCase {
    const char *file;
    int language;
    const char *name; // the name the voice list shows, in Windows-1252
};
const VoiceCase kVoices[] = {{"USFEM.DAT", LA_US_ENGLISH, "US English"}, {"UKFEM.DAT", LA_UK_ENGLISH, "UK English"},
                             {"NLDFEM.DAT", LA_DUTCH, "Nederlands"},     {"FRAFEM.DAT", LA_FRENCH, "Fran\347ais"},
                             {"DEUFEM.DAT", LA_GERMAN, "Deutsch"},       {"ITAFEM.DAT", LA_ITALIAN, "Italiano"},
                             {"ESNFEM.DAT", LA_SPANISH, "Espa\xf1ol"},   {"DANFEM.DAT", LA_DANISH, "Dansk"},
                             {"SWEFEM.DAT", LA_SWEDISH, "Svenska"}};

void PrintTo(const VoiceCase &c, std::ostream *out) { *out << c.file; }

class EachVoice : public GeneratedVoiceTest, public ::testing::WithParamInterface<VoiceCase> {};

// One voice per test, so the nine run side by side.
TEST_P(EachVoice, LoadsAndSpeaksEveryPhraseItsBuildersUse)
{
    const VoiceCase cases[] = {GetParam()};
    for (const VoiceCase &c : cases) {
        SCOPED_TRACE(c.file);
        std::set<int> phrases = producedPhrases(c.language);
        ASSERT_GT(phrases.size(), 60u);

        std::string file = readVoice(c.file);
        ASSERT_GT(file.size(), 48u);
        EXPECT_EQ(std::string(file.c_str() + 4), c.name);
        writeFile('a', std::string("korvex/sound/") + c.file, file);
        la_setLanguage(c.language == LA_UK_ENGLISH ? LA_US_ENGLISH : LA_UK_ENGLISH);
        disound_setVoiceFile((std::string("a:\\korvex\\sound\\") + c.file).c_str());
        ASSERT_EQ(disound_loadVoiceFile(), 1);
        EXPECT_EQ(la_getLanguage(), c.language);
        int count = os_speechWaveCount();
        ASSERT_EQ(*phrases.rbegin() + 1, count); // the highest number used ends the file
        for (int n : phrases) {
            uint32_t start = n == 0 ? 0 : u32(file, 48 + 4 * (n - 1));
            uint32_t end = u32(file, 48 + 4 * n);
            EXPECT_GT(end - start, static_cast<uint32_t>(kFillerSamples)) << "phrase " << n << " is not spoken";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, EachVoice, ::testing::ValuesIn(kVoices),
                         [](const testing::TestParamInfo<VoiceCase> &i) {
                             return std::string(i.param.file).substr(0, std::string(i.param.file).find('.'));
                         });

} // namespace

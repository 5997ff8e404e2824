// A unit with a synthetic voice loaded: sample k is a run of its own byte value, so the
// phrase numbers of an utterance can be read back from the PCM buffer.
#pragma once

#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "platform/host/headless/unitfixture.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <string>
#include <vector>

constexpr int kRun = 3; // bytes per synthetic sample

// A version-5 voice of `count` samples for `language`.
inline std::string phraseVoice(int language, int count = SPEECH_MAX_WAVES, const std::string &name = "Test")
{
    std::vector<std::string> waves;
    for (int k = 0; k < count; ++k) waves.emplace_back(kRun, static_cast<char>(k));
    std::string file = voiceFile(5, waves, name);
    file[2] = static_cast<char>(language); // the language word, low byte
    return file;
}

class PhraseFixture : public UnitFixture {
  protected:
    void loadVoice(int language, int count = SPEECH_MAX_WAVES)
    {
        // A file per language and size: the platform keeps a voice loaded under its path.
        std::string name = "korvex/sound/t" + std::to_string(language) + "-" + std::to_string(count) + ".dat";
        writeFile('a', name, phraseVoice(language, count));
        disound_setVoiceFile(("a:\\" + name).c_str());
        ASSERT_EQ(disound_loadVoiceFile(), 1);
        os_setVolume(100);
        disound_beginUtterance();
    }

    // The samples appended since the last clear, each recognised by its byte value.
    static std::vector<int> spoken()
    {
        std::vector<int> out;
        const uint8_t *pcm = os_pcmBuffer();
        int frames = os_pcmLength() / 4;
        for (int f = 0; f + kRun <= frames; f += kRun) {
            int16_t v = static_cast<int16_t>(pcm[4 * f] | pcm[4 * f + 1] << 8);
            out.push_back(v / 250 + 128); // the platform's factor at volume 100
        }
        return out;
    }
};

// Prints the phrase numbers of the British English number words of 1..19999, one number a
// line ("n: p p p"), for the comparison of voicegen's word table with python3-num2words.
#include "engine/language/laspuk.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

int main()
{
    // A voice whose sample k is the single byte k, so the PCM buffer tells the numbers.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("kxnumbers-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    host_reset();
    host_setDrive('a', root.string());
    fwreset_all();
    std::vector<std::string> waves;
    for (int k = 0; k < SPEECH_MAX_WAVES; ++k) waves.emplace_back(1, static_cast<char>(k));
    std::ofstream(root / "v.dat", std::ios::binary) << voiceFile(5, waves);
    SpeechLanguage language{};
    SpeechVersion version{};
    if (!os_speechInit("a:\\v.dat", &language, &version)) return 1;
    os_setVolume(100);
    for (uint32_t n = 1; n <= 19999; ++n) {
        os_clearPcm();
        laSpUK_speakNumber(n);
        std::printf("%u:", n);
        for (int f = 0; f < os_pcmLength() / 4; ++f) {
            const uint8_t *p = os_pcmBuffer() + 4 * f;
            std::printf(" %d", static_cast<int16_t>(p[0] | p[1] << 8) / 250 + 128);
        }
        std::printf("\n");
    }
    host_reset();
    std::filesystem::remove_all(root);
    return 0;
}

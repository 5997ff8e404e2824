// Prints the phrase numbers of one spoken prompt, one line:
//   kx_sayphrases LANG now GRADE DIR STYLE EXIT FOLLOWON NEXTGRADE NEXTDIR NEXTSTYLE FLAGS
//   kx_sayphrases LANG prepare DISTANCE EXIT DIR STYLE TYPE GRADE FLAGS
//   kx_sayphrases LANG far DISTANCE STYLE TYPE
//   kx_sayphrases LANG uturn
// The prompt is built on a voice whose sample k is the byte k, so the PCM buffer tells them.
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct Prompt {
    const char *name;
    int args;
    void (*speak)(const long *a);
};

const Prompt kPrompts[] = {
    {"now", 9,
     [](const long *a) {
         la_speakTurnNow(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                         static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<int>(a[5]),
                         static_cast<int>(a[6]), static_cast<int>(a[7]), static_cast<uint32_t>(a[8]));
     }},
    {"prepare", 7,
     [](const long *a) {
         la_speakPrepareTurn(static_cast<uint32_t>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                             static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<int>(a[5]),
                             static_cast<uint32_t>(a[6]));
     }},
    {"far", 3,
     [](const long *a) {
         la_speakDistanceAhead(static_cast<uint32_t>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]));
     }},
    {"uturn", 0, [](const long *) { la_speakUTurn(); }},
};

int usage()
{
    std::fprintf(stderr, "usage: kx_sayphrases LANG now|prepare|far|uturn ARGS (see the source)\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    const Prompt *prompt = nullptr;
    for (const Prompt &p : kPrompts)
        if (std::strcmp(p.name, argv[2]) == 0) prompt = &p;
    if (prompt == nullptr || argc != 3 + prompt->args) return usage();
    long args[9] = {};
    for (int i = 0; i < prompt->args; ++i) args[i] = std::strtol(argv[3 + i], nullptr, 0);

    std::filesystem::path root = std::filesystem::temp_directory_path() / ("kxsay-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    host_reset();
    host_setDrive('a', root.string());
    fwreset_all();
    std::vector<std::string> waves;
    for (int k = 0; k < SPEECH_MAX_WAVES; ++k) waves.emplace_back(1, static_cast<char>(k));
    std::ofstream(root / "v.dat", std::ios::binary) << voiceFile(5, waves);
    SpeechLanguage language{};
    SpeechVersion version{};
    int ok = os_speechInit("a:\\v.dat", &language, &version);
    os_setVolume(100);
    os_clearPcm();
    la_setLanguage(std::atoi(argv[1]));
    prompt->speak(args);
    for (int f = 0; ok && f < os_pcmLength() / 4; ++f) {
        const uint8_t *p = os_pcmBuffer() + 4 * f;
        std::printf("%s%d", f ? " " : "", static_cast<int16_t>(p[0] | p[1] << 8) / 250 + 128);
    }
    std::printf("\n");
    host_reset();
    std::filesystem::remove_all(root);
    return ok ? 0 : 1;
}

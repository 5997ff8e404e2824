// A simulated unit for the phrase tools: a voice whose sample k is the single byte k on
// drive a:, so that the PCM buffer tells the phrase numbers a prompt queued.
#pragma once

#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct PhraseUnit {
    std::filesystem::path root;
    bool ok = false;

    explicit PhraseUnit(const char *tag)
        : root(std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(root);
        host_reset();
        host_setDrive('a', root.string());
        fwreset_all();
        std::vector<std::string> waves;
        for (int k = 0; k < SPEECH_MAX_WAVES; ++k) waves.emplace_back(1, static_cast<char>(k));
        std::ofstream(root / "v.dat", std::ios::binary) << voiceFile(5, waves);
        SpeechLanguage language{};
        SpeechVersion version{};
        ok = os_speechInit("a:\\v.dat", &language, &version) != 0;
        os_setVolume(100);
    }
    ~PhraseUnit()
    {
        host_reset();
        std::filesystem::remove_all(root);
    }
    // The phrase numbers appended since the last clear, separated by blanks.
    static void print()
    {
        for (int f = 0; f < os_pcmLength() / 4; ++f) {
            const uint8_t *p = os_pcmBuffer() + 4 * f;
            std::printf("%s%d", f ? " " : "", static_cast<int16_t>(p[0] | p[1] << 8) / 250 + 128);
        }
    }
};

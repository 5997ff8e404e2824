// A long prompt on each language's generated voice: the phrase builders between
// disound_beginUtterance and disound_speak, beside appending the same samples directly with
// os_speechAddBuffer. Sound output is disabled, so disound_speak starts no playing.
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "interleave.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platsound.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : "build/dev/demo-unit/a";
    host_reset();
    host_setDrive('a', folder);
    fwreset_all();
    os_setVolume(80);
    const char *const files[LA_LANGUAGE_COUNT] = {"USFEM",  "UKFEM",  "NLDFEM", "FRAFEM", "DEUFEM",
                                                  "ITAFEM", "ESNFEM", "DANFEM", "SWEFEM"};
    std::printf("bench_voice: load %s\n", bench_loadAverage().c_str());
    for (int language = 0; language < LA_LANGUAGE_COUNT; ++language) {
        std::string file = std::string("a:\\korvex\\sound\\") + files[language] + ".DAT";
        disound_setVoiceFile(file.c_str());
        if (!disound_loadVoiceFile()) {
            std::fprintf(stderr, "bench_voice: no voice %s under %s (build demo_unit_voices)\n", file.c_str(),
                         folder.c_str());
            return 1;
        }
        disound_setEnabled(0);
        // A long preparation: 1950 m, a roundabout's third exit, a ferry after it.
        auto prompt = [] { la_speakPrepareTurn(1950, 2, 1, 2, 0, 0, 0x2); };
        // The same phrases, as the unit's log records them, appended directly.
        disound_beginUtterance();
        prompt();
        disound_speak();
        std::vector<int> phrases = host_utterances().back().ids;
        std::vector<BenchSide> sides = {
            {"builders, begin to speak",
             [&] {
                 disound_beginUtterance();
                 prompt();
                 disound_speak();
             }},
            {"os_speechAddBuffer direct",
             [&] {
                 os_clearPcm();
                 for (int p : phrases) os_speechAddBuffer(p);
             }},
        };
        bench_interleave(sides, 15, 20);
        host_clearUtterances();
        std::printf("%s (%zu phrases, %d samples): prompts per second\n", files[language], phrases.size(),
                    os_pcmLength() / 4);
        bench_report(sides, 1.0, 1.0, "prompts/s");
    }
    return 0;
}

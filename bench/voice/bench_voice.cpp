// A long English prompt on the generated voice: the phrase builders between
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
    struct Voice {
        const char *file;
        int language;
    } voices[] = {{"a:\\korvex\\sound\\USFEM.DAT", LA_US_ENGLISH}, {"a:\\korvex\\sound\\UKFEM.DAT", LA_UK_ENGLISH}};
    // "In one hundred and fifty metres, at the roundabout, turn sharp left": 8 phrases.
    const int phrases[] = {67, 0, 27, 38, 22, 33, 55, 42};
    std::printf("bench_voice: load %s\n", bench_loadAverage().c_str());
    for (const Voice &v : voices) {
        disound_setVoiceFile(v.file);
        if (!disound_loadVoiceFile()) {
            std::fprintf(stderr, "bench_voice: no voice %s under %s (build demo_unit_voices)\n", v.file, folder.c_str());
            return 1;
        }
        disound_setEnabled(0);
        std::vector<BenchSide> sides = {
            {"builders, begin to speak",
             [] {
                 disound_beginUtterance();
                 la_speakPrepareTurn(149, 0, -1, 1, 0, 4, 0);
                 disound_speak();
             }},
            {"os_speechAddBuffer direct",
             [&] {
                 os_clearPcm();
                 for (int p : phrases) os_speechAddBuffer(p);
             }},
        };
        bench_interleave(sides, 15, 20);
        std::printf("%s (%d samples): prompts per second\n", v.file, os_pcmLength() / 4);
        bench_report(sides, 1.0, 1.0, "prompts/s");
    }
    return 0;
}

// Guidance per fix on the demo drive: the drive's fixes recorded once from the route
// simulation at 20 m/s, then replayed as held fixes, map matching alone beside map matching
// followed by enguide_update (prompts built into the PCM buffer with sound output disabled),
// interleaved in the same run. Usage: bench_guideprompt [demo unit folder]
#include "../../tools/common/cardunit.h"
#include "../../tools/guidedump/guidedrive.h"
#include "engine/guidance/enguide.h"
#include "engine/language/disound.h"
#include "engine/routing/rtapi.h"
#include "interleave.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Fix {
    int32_t longitude, latitude, course, knots, time;
};

void hold(const Fix &f)
{
    gpparse_setLongitude(f.longitude);
    gpparse_setLatitude(f.latitude);
    gpparse_setCourse(static_cast<uint8_t>(f.course));
    gpparse_setSpeedKnots(f.knots);
    gpparse_setTimeOfDay(f.time);
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : "build/dev/demo-unit";
    CardUnit unit;
    cardunit_start(&unit, folder + "/b", "bench_guideprompt", [] {
        eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
        eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
        eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
    });
    // The demo unit's voice copied onto the run's own drive a:.
    std::string voice = folder + "/a/korvex/sound/UKFEM.DAT";
    std::error_code ec;
    std::filesystem::copy_file(voice, unit.internal / "UKFEM.DAT", ec);
    disound_setVoiceFile("a:\\UKFEM.DAT");
    if (!disound_loadVoiceFile()) std::printf("no voice at %s: prompts are built on none\n", voice.c_str());
    disound_setEnabled(0);
    NamedLocation from = guidedrive_place(4500500, 600500), to = guidedrive_place(4503000, 606000);
    rtv3api_appendDestination(&to);
    int r = rtv3api_calculateRoute(&from);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    if (r != 255 || !enguide_rebuild()) return std::printf("no route on %s\n", folder.c_str()), 1;

    std::vector<Fix> fixes;
    guidedrive_simulate(20, [&fixes](int) {
        fixes.push_back({gpparse_getLongitude(), gpparse_getLatitude(), gpparse_getCourse(), gpparse_getSpeedKnots(),
                         gpparse_getTimeOfDay()});
    });
    gpparse_setSource(GPS_SOURCE_HELD);
    size_t before = host_utterances().size();
    std::vector<BenchSide> sides = {
        {"maplock_update + enguide_update",
         [&fixes] {
             maplock_reset();
             enguide_clearLastPrompt();
             for (const Fix &f : fixes) {
                 hold(f);
                 maplock_update();
                 enguide_update();
             }
         }},
        {"maplock_update alone",
         [&fixes] {
             maplock_reset();
             for (const Fix &f : fixes) {
                 hold(f);
                 maplock_update();
             }
         }},
    };
    bench_interleave(sides, 9, 5);
    std::printf("bench_guideprompt: load %s, %zu fixes of the demo drive, %zu prompts per drive\n",
                bench_loadAverage().c_str(), fixes.size(), (host_utterances().size() - before) / (1 + 9 * 5));
    bench_report(sides, static_cast<double>(fixes.size()), 1000.0, "thousand fixes/s");
    return 0;
}

// The demo unit run for two simulated hours (by default) with a receiver standing in
// Monte-Carlo, random keys and card pulls: the resident memory every ten simulated minutes, and
// its growth after the first ten.
#include "randomrun.h"
#include "script.h"
#include "statedump.h"

#include "platform/host/headless/hostunit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char *kUsage = "usage: bench_longrun [--minutes N] [--every N] [--seed N] [--no-receiver] [--demo-unit DIR]\n";

// s_nextMs starts at 0, so the first pump already takes a sample. A baseline of 0 means that none
// has been taken yet.
uint64_t s_everyMs = 600000, s_nextMs = 0, s_baselineKb = 0, s_lastKb = 0;
std::chrono::steady_clock::time_point s_start;

// Skips the six characters of the label; atol passes over the blanks and stops at the unit.
// Returns -1 if the line is not found.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void report(uint64_t ms)
{
    const long kb = residentKb();
    s_lastKb = static_cast<uint64_t>(kb);
    // The baseline is the first sample at or after ten minutes, not exactly at ten: with --every
    // 15 it is the one at fifteen.
    if (ms >= 600000 && s_baselineKb == 0) s_baselineKb = s_lastKb;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_start).count();
    std::printf("%4llu min  %7ld kB resident", static_cast<unsigned long long>(ms / 60000), kb);
    if (s_baselineKb > 0)
        std::printf("  %+6.2f %% since 10 min", 100.0 * (double(kb) - double(s_baselineKb)) / double(s_baselineKb));
    std::printf("  (%.0f s real)\n", real);
    std::fflush(stdout);
}

// Called by the host through kFrontEnd while the unit runs. Script entries and random keys are
// handled first, then a sample is taken if one is due.
void pump()
{
    script_poll();
    randomrun_poll();
    const uint64_t now = host_elapsedMs();
    if (now >= s_nextMs) {
        report(now);
        // Adds the interval to the planned time and not to the current one, so a late pump does
        // not shift the samples that follow.
        s_nextMs += s_everyMs;
    }
}

const HostFrontEnd kFrontEnd = {nullptr, pump, nullptr, nullptr};

} // namespace

int main(int argc, char **argv)
{
    uint64_t minutes = 120;
    bool receiver = true;
    RandomRunOptions keys;
    std::string demo = KX_DEMO_UNIT;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option at the end of the line without a value reads as "0" and does not index past
        // argv.
        const char *value = i + 1 < argc ? argv[i + 1] : "0";
        if (arg == "--minutes") minutes = std::strtoull(value, nullptr, 10), ++i;
        else if (arg == "--every") s_everyMs = std::strtoull(value, nullptr, 10) * 60000, ++i;
        else if (arg == "--seed") keys.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10)), ++i;
        else if (arg == "--demo-unit") demo = value, ++i;
        else if (arg == "--no-receiver") receiver = false;
        else return std::fprintf(stderr, "%s", kUsage), 64;
    }
    // Checked before anything is copied, so a missing demo unit leaves no work folder behind.
    if (!fs::exists(fs::path(demo) / "b/korvex/maps/OSM.TXT"))
        return std::fprintf(stderr, "bench_longrun: no demo unit in %s (build demo_unit)\n", demo.c_str()), 1;
    // With an interval of 0 the next sample time would never move on and every pump would print a
    // line.
    if (s_everyMs == 0) s_everyMs = 600000;

    // The unit writes to its drives: a copy of its own.
    const fs::path work = fs::temp_directory_path() / ("kx_longrun-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make the copy fail on files that
    // already exist.
    fs::remove_all(work);
    fs::copy(demo, work, fs::copy_options::recursive);

    host_reset();
    // The end time must be set before randomrun_script turns the options into key entries.
    keys.toMs = minutes * 60000;
    for (const std::string &line : randomrun_script(keys)) script_addKeyEntry(line);
    host_setDrive('a', (work / "a").string());
    host_setDrive('b', (work / "b").string());
    host_setCardPresent(true);
    host_setAutoAdvanceMs(5);
    host_setTimeLimitMs(keys.toMs + 1000); // the last sample is taken while the unit still runs
    host_setFrontEnd(&kFrontEnd);
    host_setSoundKept(false); // as kx_headless does when no entry writes the sound out
    if (receiver) randomrun_standReceiver(0);
    randomrun_watchFocus(1000);
    std::printf("bench_longrun: %llu simulated minutes, seed %u, %s receiver\n", static_cast<unsigned long long>(minutes),
                keys.seed, receiver ? "a standing" : "no");
    s_start = std::chrono::steady_clock::now();
    const int code = script_runFirmware("bench_longrun");
    // A run too short to reach a sample at ten minutes has no baseline; the test avoids dividing
    // by zero.
    if (s_baselineKb > 0)
        std::printf("growth after the first ten minutes: %+.2f %%\n",
                    100.0 * (double(s_lastKb) - double(s_baselineKb)) / double(s_baselineKb));
    std::printf("focus gaps over 1 s: %d (longest %llu ms); the unit's exit code %d\n", randomrun_focusGaps(),
                static_cast<unsigned long long>(randomrun_longestFocusGapMs()), code);
    statedump_flush();
    fs::remove_all(work);
    return code;
}

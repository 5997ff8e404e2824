// Measures, on the headless unit with empty drives, the wall time from program entry to the
// first main-loop pass (start-up) and the time of one idle main-loop pass.
#include "platform/fwreset.h"
#include "apps/main.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, so 1500 ns becomes 1.5; the per-pass figures need it.
double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    int passes = argc > 2 ? std::atoi(argv[2]) : 100000;
    // The process id in the name keeps two benches running at once out of each other's folders.
    auto root = std::filesystem::temp_directory_path() / ("kxbench-" + std::to_string(getpid()));
    std::vector<double> startUps, passTimes;
    for (int run = 0; run < runs; ++run) {
        // Each run starts on newly made, empty drive folders, so files left by the run before
        // cannot change this one's start-up.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "a");
        std::filesystem::create_directories(root / "b");
        host_reset();
        host_setDrive('a', (root / "a").string());
        host_setDrive('b', (root / "b").string());
        fwreset_all();

        char program[] = "a:\\korvex\\kx.bin";
        char *firmwareArgv[] = {program};
        uint32_t lastKeyTime = 0;
        int exitValue = 0;
        // The clock starts after the folders and the reset are done, so only main_test and the
        // first pass are measured.
        auto start = Clock::now();
        if (main_test(1, firmwareArgv) != 0) return std::fprintf(stderr, "start-up failed\n"), 1;
        main_loopPass(&lastKeyTime, &exitValue);
        startUps.push_back(microseconds(Clock::now() - start));

        start = Clock::now();
        for (int i = 0; i < passes; ++i) {
            // This call is inside the timed loop, so its cost is part of the reported pass time.
            host_advanceMs(1);
            main_loopPass(&lastKeyTime, &exitValue);
        }
        passTimes.push_back(microseconds(Clock::now() - start) / passes);
    }
    std::filesystem::remove_all(root);
    // Sorting puts the minimum first, the maximum last and the median at size / 2; with the
    // default 20 runs that is element 10, the upper of the two middle values.
    std::sort(startUps.begin(), startUps.end());
    std::sort(passTimes.begin(), passTimes.end());
    std::printf("start-up to the first main-loop pass: median %.1f us (min %.1f, max %.1f) over %d "
                "runs\n",
                startUps[startUps.size() / 2], startUps.front(), startUps.back(), runs);
    std::printf("idle main-loop pass: median %.3f us over %d runs of %d passes\n",
                passTimes[passTimes.size() / 2], runs, passes);
    return 0;
}

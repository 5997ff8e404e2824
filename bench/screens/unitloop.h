// The simulated unit's main loop as the screen benchmarks drive it: passes of the loop, runs
// for a span of the unit's clock, and a main() that reports a stopped unit instead of dying.
#pragma once

#include "apps/main.h"
#include "platform/host/headless/hostunit.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline uint32_t &unitloop_lastKey()
{
    static uint32_t lastKey;
    return lastKey;
}

inline void pass()
{
    int exitValue = 0;
    main_loopPass(&unitloop_lastKey(), &exitValue);
}

inline void passUntil(uint64_t ms)
{
    while (host_elapsedMs() < ms) pass();
}

inline void runFor(uint64_t ms) { passUntil(host_elapsedMs() + ms); }

// A config.ini for storage `a` that asks neither the language nor the tutorial at start-up, so
// a benchmark reaches the main menu past the legal notice alone.
inline void unitloop_writeQuietConfig(const std::filesystem::path &a)
{
    std::ofstream(a / "config.ini") << "[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n"
                                        "[User]\r\nTutorial=0\r\n";
}

inline int unitloop_main(int (*run)(int, char **), int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const HostStop &stop) {
        std::fprintf(stderr, "the unit stopped (%d): %s\n", static_cast<int>(stop.kind), stop.text.c_str());
        return 1;
    }
}

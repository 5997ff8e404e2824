// Each step is settled once the window shows the screen memory at some pump between half-way to
// the next step and the next step: drawing in progress and a display frozen for a series of
// changes are allowed to differ for a while, a window that stopped presenting is not.
#include "windowcheck.h"

#include "platform/host/headless/hostunit.h"
#include "platform/host/sdl/hostsdl.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr uint64_t kLastStepMs = 2000; // how long the last step is watched
constexpr uint64_t kMinGapMs = 200;    // steps closer than this (typed text) are one step

struct Step {
    uint64_t at, from, until;
    bool matched = false;
    int differing = -1; // at the last comparison
};

std::vector<uint64_t> s_times;
std::vector<Step> s_steps;
size_t s_next = 0;

void build()
{
    std::sort(s_times.begin(), s_times.end());
    s_steps.clear();
    for (size_t i = 0; i < s_times.size(); ++i) {
        uint64_t at = s_times[i];
        if (!s_steps.empty() && at - s_steps.back().at < kMinGapMs) continue;
        size_t j = i;
        while (j < s_times.size() && s_times[j] - at < kMinGapMs) ++j;
        uint64_t until = j < s_times.size() ? s_times[j] : at + kLastStepMs;
        s_steps.push_back({at, at + (until - at) / 2, until});
    }
}

} // namespace

std::string windowcheck_addSteps(const std::string &keyFile)
{
    std::ifstream in(keyFile);
    if (!in) return "cannot read " + keyFile;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        uint64_t at = 0;
        if (std::istringstream(line) >> at) s_times.push_back(at);
    }
    build();
    return "";
}

void windowcheck_poll()
{
    uint64_t now = host_elapsedMs();
    while (s_next < s_steps.size()) {
        Step &step = s_steps[s_next];
        if (now < step.from) return;
        if (now < step.until) {
            step.differing = hostsdl_windowDifference();
            step.matched = step.differing == 0;
            if (!step.matched) return;
        }
        ++s_next; // matched, or its time is over
    }
}

int windowcheck_finish()
{
    int failed = 0;
    uint64_t end = host_elapsedMs();
    for (const Step &step : s_steps) {
        if (!step.matched && step.from >= end) {
            // The unit was off by then (powered off, or the run's time was up).
            std::fprintf(stderr, "window-check: step at %llu ms: after the run's end\n",
                         static_cast<unsigned long long>(step.at));
            continue;
        }
        if (step.matched) {
            std::fprintf(stderr, "window-check: step at %llu ms: the window shows the screen\n",
                         static_cast<unsigned long long>(step.at));
            continue;
        }
        ++failed;
        if (step.differing < 0)
            std::fprintf(stderr, "window-check: step at %llu ms: not compared (no window, or the run ended)\n",
                         static_cast<unsigned long long>(step.at));
        else
            std::fprintf(stderr, "window-check: step at %llu ms: the window differs from the screen in %d pixels\n",
                         static_cast<unsigned long long>(step.at), step.differing);
    }
    return failed;
}

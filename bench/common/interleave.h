// Side-by-side timing for the benchmarks: the sides run in turn, repetition after
// repetition, so that a change of machine load falls on all of them alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct BenchSide {
    std::string name;
    std::function<void()> run;  // one measured unit of work
    std::vector<double> seconds = {}; // one entry per repetition
};

// Runs every side `reps` times, alternating, each time timing `rounds` calls of its work.
inline void bench_interleave(std::vector<BenchSide> &sides, int reps, int rounds)
{
    for (BenchSide &s : sides) s.run(); // warm caches and tables once
    for (int r = 0; r < reps; r++)
        for (size_t i = 0; i < sides.size(); i++) {
            // Alternate the order too, so no side always follows the same neighbour.
            BenchSide &s = sides[(r % 2) ? sides.size() - 1 - i : i];
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < rounds; k++) s.run();
            s.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                rounds);
        }
}

// The first field of /proc/loadavg: the machine is shared, so every figure carries it.
inline std::string bench_loadAverage()
{
    char text[64] = "?";
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    const std::string s(text);
    return s.substr(0, s.find(' '));
}

inline double bench_min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

inline double bench_median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double bench_max(std::vector<double> v) { return *std::max_element(v.begin(), v.end()); }

// The rate of `work` units per call: lowest and median over the repetitions.
struct BenchRate {
    double low, median;
};
inline BenchRate bench_rate(const BenchSide &s, double work)
{
    return {work / bench_max(s.seconds), work / bench_median(s.seconds)};
}

// Prints "name  min - median unit" for each side and the ratio of the first side's median
// rate to each other side's (and of the lowest rates).
inline void bench_report(const std::vector<BenchSide> &sides, double work, double scale, const char *unit)
{
    const BenchRate first = bench_rate(sides[0], work);
    for (const BenchSide &s : sides) {
        const BenchRate r = bench_rate(s, work);
        std::printf("  %-28s %9.3f - %9.3f %s", s.name.c_str(), r.low / scale, r.median / scale, unit);
        if (&s != &sides[0]) std::printf("   ratio %.2f (of minima %.2f)", first.median / r.median, first.low / r.low);
        std::printf("\n");
    }
}

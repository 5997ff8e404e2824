// bench_nmea [log]: sentences per second through gpparse_putChar over a whole receiver log,
// beside a pass that only splits lines and verifies checksums over the same bytes. The
// ratio tells how close the parser comes to the cost of reading the bytes.
#include "engine/guidance/gpparse.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Lines handed on, counted the way the parser counts them.
uint32_t parsePass(const std::string &bytes) {
    gpparse_reset();
    for (char c : bytes)
        gpparse_putChar(static_cast<uint8_t>(c));
    return gpparse_getStats().total;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Splits at control bytes and checks each line's checksum; gives the lines seen.
uint32_t checksumPass(const std::string &bytes, uint32_t *good) {
    uint32_t lines = 0;
    unsigned sum = 0;
    int afterStar = -1; // -1 before '*', then the digits read
    unsigned expected = 0;
    bool inLine = false;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b > 0x7E) {
            if (inLine) {
                ++lines;
                if (afterStar >= 0 && sum == expected) ++*good;
            }
            inLine = false;
            sum = 0;
            afterStar = -1;
            expected = 0;
            continue;
        }
        inLine = true;
        if (afterStar >= 0) {
            if (afterStar < 2) expected = expected * 16 + hexDigit(c);
            ++afterStar;
        } else if (c == '*') {
            afterStar = 0;
        } else if (c != '$') {
            sum ^= b;
        }
    }
    return lines;
}

template <typename Pass> double sentencesPerSecond(Pass pass, uint32_t *lines) {
    // Repeat for at least one second, after one pass to warm the caches.
    *lines = pass();
    uint64_t total = 0;
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    do {
        total += pass();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 1.0);
    return total / seconds;
}

} // namespace

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : KX_NMEA_LOG;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    uint32_t parsedLines = 0, checkedLines = 0, good = 0;
    const double parsed = sentencesPerSecond([&] { return parsePass(bytes); }, &parsedLines);
    const double checked = sentencesPerSecond(
        [&] {
            good = 0;
            return checksumPass(bytes, &good);
        },
        &checkedLines);
    const GpsParseStats stats = gpparse_getStats();
    std::printf("log %s: %zu bytes, %u lines (%u accepted, %u with a good checksum)\n", path,
                bytes.size(), parsedLines, stats.full, good);
    std::printf("parser:        %12.0f sentences/s (%.1f MB/s)\n", parsed,
                parsed / parsedLines * bytes.size() / 1e6);
    std::printf("checksum only: %12.0f sentences/s (%.1f MB/s)\n", checked,
                checked / checkedLines * bytes.size() / 1e6);
    std::printf("parser / checksum-only: %.2f\n", parsed / checked);
    return 0;
}

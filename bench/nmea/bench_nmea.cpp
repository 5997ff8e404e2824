// bench_nmea [log]: sentences per second through gpparse_putBytes (as the main loop feeds
// it) and gpparse_putChar over a whole receiver log, beside a pass that only splits lines
// and verifies checksums over the same bytes, interleaved. The ratio tells how close the
// parser comes to the cost of reading the bytes.
#include "engine/guidance/gpparse.h"
#include "interleave.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Lines handed on, counted the way the parser counts them.
uint32_t putCharPass(const std::string &bytes) {
    gpparse_reset();
    for (char c : bytes)
        gpparse_putChar(static_cast<uint8_t>(c));
    return gpparse_getStats().total;
}

// The main loop's way: chunks of what waits on the port, each fed until it is used up.
uint32_t putBytesPass(const std::string &bytes) {
    gpparse_reset();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    for (int at = 0; at < size;) {
        int accepted = 0;
        at += gpparse_putBytes(data + at, size - at, &accepted);
    }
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

} // namespace

int main(int argc, char **argv) {
    // --bulk N [log]: only the bulk entry, N passes (for a profiler).
    const bool bulkOnly = argc > 2 && std::string(argv[1]) == "--bulk";
    const int bulkPasses = bulkOnly ? std::atoi(argv[2]) : 0;
    if (bulkOnly) argv += 2, argc -= 2;
    const char *path = argc > 1 ? argv[1] : KX_NMEA_LOG;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    if (bulkOnly) {
        uint32_t lines = 0;
        for (int i = 0; i < bulkPasses; i++) lines = putBytesPass(bytes);
        std::printf("%u lines a pass, %d passes\n", lines, bulkPasses);
        return 0;
    }
    uint32_t lines = putBytesPass(bytes), good = 0;
    const GpsParseStats stats = gpparse_getStats();
    if (putCharPass(bytes) != lines || checksumPass(bytes, &good) != lines) {
        std::fprintf(stderr, "the passes count different lines\n");
        return 1;
    }
    std::printf("log %s: %zu bytes, %u lines (%u accepted, %u with a good checksum)\n", path,
                bytes.size(), lines, stats.full, good);
    volatile uint32_t sink = 0; // keeps the checksum pass from being optimised away
    std::vector<BenchSide> sides = {
        {"gpparse_putBytes", [&] { putBytesPass(bytes); }},
        {"checksum only", [&] {
             uint32_t g = 0;
             sink = sink + checksumPass(bytes, &g) + g;
         }},
        {"gpparse_putChar", [&] { putCharPass(bytes); }},
    };
    bench_interleave(sides, 15, 20);
    std::printf("M sentences/s, min - median over 15 interleaved repetitions (load %s):\n",
                bench_loadAverage().c_str());
    bench_report(sides, lines, 1e6, "M/s");
    return 0;
}

// The bulk entry and the single-byte entry against the parser as it was before the bulk
// entry (gpparse_reference.h): after every accepted sentence and every chunk, everything
// published must be the same, on the receiver logs and on corrupted copies of them.
#include "engine/guidance/gpparse.h"
#include "gpparse_reference.h"
#include "gpparse_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Corruptions the receiver's line can suffer: flipped bytes, control bytes, overlong
// lines, stray '$' and '*'.
std::string corrupted(const std::string &bytes, std::mt19937 &rng)
{
    const char kInserts[] = {'$', '*', ',', '\r', '\0', '.', 'G'};
    std::string out;
    for (char c : bytes) {
        switch (rng() % 400) {
        case 0: out += static_cast<char>(rng()); break;
        case 1: out += kInserts[rng() % sizeof kInserts]; break;
        case 2: out += std::string(200 + rng() % 100, static_cast<char>('A' + rng() % 26)) + c; break;
        default: out += c; break;
        }
    }
    return out;
}

// Feeds `bytes` to both parsers: ours through gpparse_putBytes in random chunks (or
// gpparse_putChar when chunks is 0), the reference byte by byte. Compares at every stop.
void expectSameAsReference(const std::string &bytes, unsigned chunks, std::mt19937 &rng, const std::string &what)
{
    gpparse_reset();
    gpref::gpparse_reset();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    for (int at = 0; at < size;) {
        int taken = 1, accepted = 0;
        if (chunks) {
            const int chunk = std::min(size - at, 1 + static_cast<int>(rng() % chunks));
            taken = gpparse_putBytes(data + at, chunk, &accepted);
            ASSERT_GT(taken, 0);
            ASSERT_TRUE(taken == chunk || accepted) << what << " stopped early at " << at;
        } else {
            accepted = gpparse_putChar(data[at]);
        }
        int expected = 0;
        for (int i = 0; i < taken; ++i) {
            expected = gpref::gpparse_putChar(data[at + i]);
            ASSERT_TRUE(!expected || i == taken - 1) << what << ": an accepted sentence passed by at " << at + i;
        }
        ASSERT_EQ(accepted, expected) << what << " at " << at;
        at += taken;
        int64_t ours[GPPARSE_FLAT_SIZE], reference[GPPARSE_FLAT_SIZE];
        gpref::unitParserFlat(ours);
        gpref::gpparse_flat(reference);
        if (std::memcmp(ours, reference, sizeof ours) != 0) {
            const std::vector<int64_t> oursListed = GPPARSE_SNAPSHOT(::), referenceListed = GPPARSE_SNAPSHOT(gpref::);
            ASSERT_EQ(oursListed, referenceListed) << what << " at " << at;
        }
    }
}

TEST(GpparseReference, BothEntriesPublishAsTheReferenceOnEveryLog)
{
    std::mt19937 rng(16);
    int logs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(KX_TEST_DATA_DIR) + "/nmea")) {
        if (entry.path().extension() != ".log") continue;
        const std::string bytes = readFile(entry.path());
        const std::string name = entry.path().filename().string();
        for (unsigned chunks : {0u, 1u, 7u, 300u, 5000u}) {
            expectSameAsReference(bytes, chunks, rng, name);
            expectSameAsReference(corrupted(bytes, rng), chunks, rng, name + " corrupted");
        }
        ++logs;
    }
    EXPECT_EQ(logs, 10);
}

// A byte that ends a line's plain run (or may look like one to a test of eight bytes at a time)
// at every place of the first words of a sentence, and the sentence whole after it.
TEST(GpparseReference, RunEndingBytesAtEveryPlaceOfAWord)
{
    const std::string sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    std::string bytes;
    for (char special : {'\x00', '\x1f', ' ', '~', '\x7f', '\x80', '\xff', '$', '*', '#', '+'})
        for (size_t at = 1; at < 20; at++) {
            std::string line = sentence;
            line[at] = special;
            bytes += line + sentence;
        }
    std::mt19937 rng(8);
    for (unsigned chunks : {0u, 9u, 100000u})
        expectSameAsReference(bytes, chunks, rng, "run ends");
}

} // namespace

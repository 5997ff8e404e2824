#include "engine/general/enaccent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts are Windows-1252 bytes, written as escapes; names are compared in weights.
std::string weights(const std::string &text)
{
    std::string out;
    for (char c : text) out += static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(c)));
    return out;
}

class EnAccent : public ::testing::Test {
protected:
    void SetUp() override { enaccent_init(); }
};

TEST_F(EnAccent, CollationIsAPermutationWithAnExactInverse)
{
    bool used[256] = {};
    for (int c = 0; c < 256; c++) {
        const uint8_t w = enaccent_charToWeight(static_cast<uint8_t>(c));
        EXPECT_FALSE(used[w]) << "weight " << int(w) << " twice";
        used[w] = true;
        EXPECT_EQ(enaccent_weightToChar(w), c);
        EXPECT_EQ(enaccent_collation()[c], w);
        EXPECT_EQ(enaccent_collation()[256 + w], c);
    }
}

TEST_F(EnAccent, AccentedCapitalsSortRightAfterTheirBaseLetter)
{
    // Each capital with its accented forms, in Latin-1 order.
    const char *runs[] = {"A\xC0\xC1\xC2\xC3\xC4\xC5\xC6", "C\xC7", "E\xC8\xC9\xCA\xCB",
                          "I\xCC\xCD\xCE\xCF", "N\xD1", "O\xD2\xD3\xD4\xD5\xD6\xD7\xD8",
                          "U\xD9\xDA\xDB\xDC", "Y\xDD", "Z\xDE"};
    for (const char *run : runs) {
        const std::string r(run);
        for (size_t i = 1; i < r.size(); i++)
            EXPECT_EQ(enaccent_charToWeight(static_cast<uint8_t>(r[i])),
                      enaccent_charToWeight(static_cast<uint8_t>(r[i - 1])) + 1)
                << run << " at " << i;
        // The next letter follows the run; only Ð stands between I's run and J.
        const uint8_t last = enaccent_charToWeight(static_cast<uint8_t>(r.back()));
        const uint8_t next = static_cast<uint8_t>(r[0] == 'I' ? 0xD0 : r[0] + 1);
        if (next != '[') {
            EXPECT_EQ(enaccent_charToWeight(next), last + 1) << run;
        }
    }
    // Capitals in alphabetical order, all below '[' and the small letters.
    for (char c = 'A'; c < 'Z'; c++) EXPECT_LT(enaccent_charToWeight(c), enaccent_charToWeight(c + 1));
    EXPECT_LT(enaccent_charToWeight('Z'), enaccent_charToWeight('['));
    EXPECT_LT(enaccent_charToWeight('`'), enaccent_charToWeight(0x7F));
    EXPECT_LT(enaccent_charToWeight(0xBF), enaccent_charToWeight('a'));
    EXPECT_LT(enaccent_charToWeight('~'), enaccent_charToWeight(0xDF));

    struct {
        uint8_t c, w;
    } fixed[] = {{'0', '0'}, {'A', 65}, {0xC0, 66}, {'B', 73}, {0xD0, 90}, {'[', 122},
                 {0x60, 127}, {0x7F, 128}, {0x9F, 160}, {'a', 193}, {'~', 222}, {0xE9, 0xE9}};
    for (const auto &f : fixed) EXPECT_EQ(enaccent_charToWeight(f.c), f.w) << int(f.c);
}

TEST_F(EnAccent, FoldGroups)
{
    int foldable = 0;
    for (int w = 1; w < 256; w++) {
        const uint8_t fw = enaccent_fold(static_cast<uint8_t>(w));
        const uint8_t end = enaccent_groupEnd(static_cast<uint8_t>(w));
        if (!enaccent_isFoldable(static_cast<uint8_t>(w))) {
            EXPECT_EQ(fw, w);
            EXPECT_EQ(end, w);
            continue;
        }
        foldable++;
        EXPECT_LE(fw, w);
        EXPECT_GE(end, w);
        EXPECT_EQ(enaccent_fold(end), fw); // both ends lie in one group
    }
    EXPECT_EQ(foldable, 40);
    EXPECT_EQ(enaccent_isFoldable(0), 0);
    EXPECT_EQ(enaccent_fold(enaccent_charToWeight(0x9F)), enaccent_charToWeight('Y'));
    EXPECT_EQ(enaccent_groupEnd(enaccent_charToWeight('Y')), 160);
    EXPECT_EQ(enaccent_groupEnd(32), 45);
}

TEST_F(EnAccent, AccentBlindCompare)
{
    struct {
        const char *a, *b;
        int n, expected;
    } cases[] = {
        {"SAINT-DENIS", "SAINT DENIS", 11, 0},
        {"\xC9" "COLE", "ECOLE", 5, 0},       // É
        {"ECOLE", "ECOLES", 6, -1},
        {"ECOLE", "ECOLES", 5, 0},
        {"ECOLES", "ECOLE", 6, 1},
        {"\xD0", "D", 1, 1},                  // Ð is no D
        {"\xDE", "Z", 1, 1},                  // Þ is no Z
        {"\xDF", "S", 1, 1},                  // ß is in no group
        {"\xE9", "e", 1, 1},                  // small accented letters do not fold
        {"\xC6", "A", 1, 0},                  // Æ folds to A
        {"M\xDC" "NCHEN", "MUNCHEN", 7, 0},   // Ü
        {"ABC", "XYZ", 0, 0},                 // an empty key matches everything
        {"", "", 5, 0},
        {"AB", "AC", 5, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enaccent_compare(weights(c.a).c_str(), weights(c.b).c_str(), c.n), c.expected)
            << c.a << " / " << c.b << " n=" << c.n;
}

} // namespace

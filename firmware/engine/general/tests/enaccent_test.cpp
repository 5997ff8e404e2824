// Tests of the map's text code: the collation is a permutation with an exact inverse, accented
// capitals sort after their base, fold groups, and bound ranges hold every accent-blind match.
#include "engine/general/enaccent.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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
    void SetUp() override
    {
        enaccent_init();
        engeo_setRangeLimitMode(0);
    }
    void TearDown() override { engeo_setRangeLimitMode(0); }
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
    const char *runs[] = {"A\xC0\xC1\xC2\xC3\xC4\xC5\xC6",
                          "C\xC7",
                          "E\xC8\xC9\xCA\xCB",
                          "I\xCC\xCD\xCE\xCF",
                          "N\xD1",
                          "O\xD2\xD3\xD4\xD5\xD6\xD7\xD8",
                          "U\xD9\xDA\xDB\xDC",
                          "Y\xDD",
                          "Z\xDE"};
    for (const char *run : runs) {
        const std::string r(run);
        for (size_t i = 1; i < r.size(); i++)
            EXPECT_EQ(enaccent_charToWeight(static_cast<uint8_t>(r[i])),
                      enaccent_charToWeight(static_cast<uint8_t>(r[i - 1])) + 1)
                << run << " at " << i;
        // The next letter follows the run; only Ð stands between I's run and J.
        const uint8_t last = enaccent_charToWeight(static_cast<uint8_t>(r.back()));
        const uint8_t next = static_cast<uint8_t>(r[0] == 'I' ? 0xD0 : r[0] + 1);
        if (next != '[') { EXPECT_EQ(enaccent_charToWeight(next), last + 1) << run; }
    }
    // Capitals in alphabetical order, all below '[' and the small letters.
    for (char c = 'A'; c < 'Z'; c++) EXPECT_LT(enaccent_charToWeight(c), enaccent_charToWeight(c + 1));
    EXPECT_LT(enaccent_charToWeight('Z'), enaccent_charToWeight('['));
    EXPECT_LT(enaccent_charToWeight('`'), enaccent_charToWeight(0x7F));
    EXPECT_LT(enaccent_charToWeight(0xBF), enaccent_charToWeight('a'));
    EXPECT_LT(enaccent_charToWeight('~'), enaccent_charToWeight(0xDF));

    struct {
        uint8_t c, w;
    } fixed[] = {{'0', '0'},  {'A', 65},   {0xC0, 66},  {'B', 73},  {0xD0, 90}, {'[', 122},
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
        {"\xC9"
         "COLE",
         "ECOLE", 5, 0}, // É
        {"ECOLE", "ECOLES", 6, -1},
        {"ECOLE", "ECOLES", 5, 0},
        {"ECOLES", "ECOLE", 6, 1},
        {"\xD0", "D", 1, 1}, // Ð is no D
        {"\xDE", "Z", 1, 1}, // Þ is no Z
        {"\xDF", "S", 1, 1}, // ß is in no group
        {"\xE9", "e", 1, 1}, // small accented letters do not fold
        {"\xC6", "A", 1, 0}, // Æ folds to A
        {"M\xDC"
         "NCHEN",
         "MUNCHEN", 7, 0},    // Ü
        {"ABC", "XYZ", 0, 0}, // an empty key matches everything
        {"", "", 5, 0},
        {"AB", "AC", 5, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enaccent_compare(weights(c.a).c_str(), weights(c.b).c_str(), c.n), c.expected)
            << c.a << " / " << c.b << " n=" << c.n;
}

TEST_F(EnAccent, BoundComparisonAndRangeLimitMode)
{
    struct {
        const char *key, *name;
        int upper, limit, expected;
    } cases[] = {
        {"EC", "ECOLE", 0, 0, 0},
        {"EC", "ECOLE", 1, 0, 1}, // before the last variant E-Cedilla of the key
        {"EC",
         "\xC9"
         "COLE",
         0, 0, -1}, // an accented match lies after the lower end
        {"EC",
         "\xC9"
         "COLE",
         1, 0, 1},                   // and before the upper end
        {"EC", "\xCB\xC7", 1, 0, 0}, // the key's last variant
        {"EC", "ED", 1, 0, 1},
        {"EC", "FA", 1, 0, -1},
        {"EC", "EB", 0, 0, 1},
        {" ", "#A", 1, 0, 1}, // '-' names after '#' still match a blank
        {"EC", "ECOLE", 0, 1, 0},
        {"EC",
         "\xC9"
         "COLE",
         0, 1, -1}, // range-limit mode compares bytes: E sorts before É
        {"#A", "-A", 0, 0, -1},
    };
    for (const auto &c : cases) {
        engeo_setRangeLimitMode(c.limit);
        std::string key = weights(c.key), name = weights(c.name);
        EXPECT_EQ(enaccent_compareBound(key.c_str(), name.c_str(), static_cast<int>(key.size()), c.upper), c.expected)
            << c.key << " / " << c.name << " upper=" << c.upper << " limit=" << c.limit;
    }
}

TEST_F(EnAccent, CountMatchesStopsAtTheNonMatchingTail)
{
    GeoResult r[3] = {};
    std::string names[3] = {weights("\xC9"
                                    "COLE"),
                            weights("ECOLES"), weights("EDEN")};
    for (int i = 0; i < 3; ++i) std::strcpy(r[i].name, names[i].c_str());
    std::string key = weights("ECO");
    EXPECT_EQ(enaccent_countMatches(r, key.c_str(), 3), 2);
    EXPECT_EQ(enaccent_countMatches(r, "", 3), 3);
    engeo_setRangeLimitMode(1);
    EXPECT_EQ(enaccent_countMatches(r, key.c_str(), 3), 3);
}

std::string dump(const std::string &w)
{
    std::string out;
    for (char c : w) out += static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(c)));
    return "'" + out + "'";
}
std::string dumpList(const std::vector<std::string> &l)
{
    std::string out;
    for (const auto &w : l) out += dump(w) + " ";
    return out;
}

int readList(char *out, int index, void *context)
{
    const auto &list = *static_cast<const std::vector<std::string> *>(context);
    std::strcpy(out, list[static_cast<size_t>(index)].c_str());
    return 1;
}

// Random exactly sorted lists over letters with their accents, blanks, '-', '#' and digits:
// the binary-searched range holds every name that matches the key accent-blind.
TEST_F(EnAccent, BoundRangeHoldsEveryAccentBlindMatch)
{
    const std::string alphabet = weights("A\xC0\xC1"
                                         "E\xC9\xD0- #0123456789");
    std::mt19937 rng(11);
    auto randomText = [&](int maxLength) {
        std::string t;
        int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxLength));
        for (int i = 0; i < n; ++i) t += alphabet[rng() % alphabet.size()];
        return t;
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> list;
        int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) list.push_back(randomText(6));
        std::sort(list.begin(), list.end(), [](const std::string &a, const std::string &b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uint8_t(x) < uint8_t(y); });
        });
        list.erase(std::unique(list.begin(), list.end()), list.end());
        std::string key = randomText(3);
        if (rng() % 3 == 0) key = list[rng() % list.size()].substr(0, 1 + rng() % 3);
        GeoRange range = engeo_lookupRangeIn(readList, &list, static_cast<int>(list.size()), key.c_str(),
                                             static_cast<int>(key.size()), GEO_BOUND);
        for (size_t i = 0; i < list.size(); ++i)
            if (enaccent_compare(list[i].c_str(), key.c_str(), static_cast<int>(key.size())) == 0) {
                EXPECT_TRUE(range.holds(static_cast<int32_t>(i)))
                    << "round " << round << " name " << i << " outside [" << range.low << ", " << range.high << "] key "
                    << dump(key) << " list " << dumpList(list);
            }
    }
}

TEST_F(EnAccent, OverlongKeysFindNoRange)
{
    std::vector<std::string> list = {weights("A"), weights("B")};
    std::string key(72, 'A'), fits(71, 'A');
    EXPECT_TRUE(engeo_lookupRangeIn(readList, &list, 2, key.c_str(), 72, GEO_BOUND).empty());
    EXPECT_TRUE(
        engeo_lookupRangeIn(readList, &list, 2, fits.c_str(), 71, GEO_BOUND).empty()); // no such name, but looked up
    GeoRange all = engeo_lookupRangeIn(readList, &list, 2, "", 0, GEO_BOUND);
    EXPECT_EQ(all.low, 0);
    EXPECT_EQ(all.high, 1);
}

} // namespace

// The map's text code: names are stored as Windows-1252 collation weights so byte order is sort
// order, with accent folding groups for accent-blind comparison, range bounds and prefix counts.
#include "engine/general/enaccent.h"

#include <cstring>

namespace {

// Characters of weights 66..127 in weight order: capitals with their accented forms, then
// the punctuation from '[' to '`'. Weights below 66 are the characters themselves.
constexpr char kCapitalOrder[] = "\xC0\xC1\xC2\xC3\xC4\xC5\xC6"
                                 "B"
                                 "C\xC7"
                                 "D"
                                 "E\xC8\xC9\xCA\xCB"
                                 "FGH"
                                 "I\xCC\xCD\xCE\xCF"
                                 "\xD0"
                                 "JKLM"
                                 "N\xD1"
                                 "O\xD2\xD3\xD4\xD5\xD6\xD7\xD8"
                                 "PQRST"
                                 "U\xD9\xDA\xDB\xDC"
                                 "VWX"
                                 "Y\xDD"
                                 "Z\xDE"
                                 "[\\]^_`";
static_assert(sizeof(kCapitalOrder) - 1 == 127 - 66 + 1);

struct Collation {
    uint8_t bytes[512];
};

constexpr Collation makeCollation()
{
    Collation t{};
    uint8_t *toWeight = t.bytes;
    for (int c = 0; c <= 0x41; c++) toWeight[c] = static_cast<uint8_t>(c);
    for (int i = 0; i < 62; i++) toWeight[static_cast<uint8_t>(kCapitalOrder[i])] = static_cast<uint8_t>(66 + i);
    for (int c = 0x7F; c <= 0xBF; c++) toWeight[c] = static_cast<uint8_t>(c + 1);  // 128..192
    for (int c = 0x61; c <= 0x7E; c++) toWeight[c] = static_cast<uint8_t>(c + 96); // 193..222
    for (int c = 0xDF; c <= 0xFF; c++) toWeight[c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 256; c++) t.bytes[256 + toWeight[c]] = static_cast<uint8_t>(c);
    return t;
}

constexpr Collation kCollation = makeCollation();

// The folding groups, each listed from its first to its last weight; together the 40
// foldable weights. 160 is the character 0x9F (Y with diaeresis in the unit's fonts).
constexpr uint8_t kFoldable[] = {32,  45,                                // space, '-'
                                 65,  66,  67,  68,  69,  70,  71,  72,  // A
                                 74,  75,                                // C
                                 77,  78,  79,  80,  81,                 // E
                                 85,  86,  87,  88,  89,                 // I
                                 95,  96,                                // N
                                 97,  98,  99,  100, 101, 102, 103, 104, // O
                                 110, 111, 112, 113, 114,                // U
                                 118, 119, 160,                          // Y
                                 0};
constexpr uint8_t kGroupSizes[] = {2, 8, 2, 5, 5, 2, 8, 5, 3};
static_assert(sizeof(kFoldable) - 1 == 40);

uint8_t s_fold[256];
uint8_t s_groupEnd[256];

} // namespace

const uint8_t *enaccent_collation() { return kCollation.bytes; }
uint8_t enaccent_charToWeight(uint8_t c) { return kCollation.bytes[c]; }
uint8_t enaccent_weightToChar(uint8_t w) { return kCollation.bytes[256 + w]; }

void enaccent_init()
{
    for (int w = 0; w < 256; w++) s_fold[w] = s_groupEnd[w] = static_cast<uint8_t>(w);
    const uint8_t *group = kFoldable;
    for (uint8_t size : kGroupSizes) {
        for (int i = 0; i < size; i++) {
            s_fold[group[i]] = group[0];
            s_groupEnd[group[i]] = group[size - 1];
        }
        group += size;
    }
}

uint8_t enaccent_fold(uint8_t weight) { return s_fold[weight]; }
uint8_t enaccent_groupEnd(uint8_t weight) { return s_groupEnd[weight]; }

int enaccent_isFoldable(uint8_t weight)
{
    return weight != 0 && std::memchr(kFoldable, weight, sizeof(kFoldable) - 1) ? 1 : 0;
}

int enaccent_compare(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++) {
        const uint8_t fa = s_fold[static_cast<uint8_t>(a[i])];
        const uint8_t fb = s_fold[static_cast<uint8_t>(b[i])];
        if (fa != fb) return fa < fb ? -1 : 1;
        if (fa == 0) return 0; // both names end here
    }
    return 0;
}

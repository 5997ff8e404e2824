// Turn grades worked by hand: the rank table, single preferred arms at a crossroads and on a
// crowded side, forks with their directions and marks, and keep directions.
#include "engine/guidance/gdcalcgrade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TurnGrade, RankTableByArmsLessAndMoreSharp)
{
    struct Case {
        int magnitude;
        std::vector<int> others;
        int grade;
    };
    const Case cases[] = {
        {40, {}, 0},           // alone on its side
        {40, {60}, 1},         // the gentler of two
        {40, {20}, 5},         // the sharper of two
        {40, {20, 60}, 3},     // one either way
        {90, {20, 50}, 5},     // the sharpest of three
        {10, {20, 50}, 1},     // the gentlest of three
        {40, {10, 20, 60}, 4}, // two gentler, one sharper
        {40, {10, 60, 70}, 2}, // one gentler, two sharper
        {40, {10, 50, 60, 70}, 2},
        {40, {10, 50, 60, 70, 80}, 1},
        {40, {50, 60, 70}, 1},
        {40, {40}, 0}, // an equal turn is neither
    };
    for (const Case &c : cases)
        EXPECT_EQ(gdcalcgrade_rankGrade(c.magnitude, c.others.data(), static_cast<int>(c.others.size())), c.grade)
            << c.magnitude << " among " << c.others.size();
}

// A crossroads entered northbound: from arm 0 points back south (128); east 64, north 0, west 192.
TEST(TurnGrade, SinglePreferredArmAtACrossroads)
{
    const uint8_t headings[] = {128, 64, 0, 192};
    struct Case {
        int preferred, mark, to;
        int grade, direction, angle;
    };
    const Case cases[] = {
        {2, 3, 2, -1, 0, 0},                         // straight on along the preferred arm: no instruction
        {2, 2, 2, 8, 0, 0},                          // a weakly preferred continuation
        {2, 3, 1, 0, 1, 64},                         // right: alone on its side
        {2, 3, 3, 0, -1, 192}, {-1, 0, 1, 0, 1, 64}, // no preferred arm: against straight ahead
        {-1, 0, 2, 1, -1, 0},                        // straight on without a preference is no side: ranked on the left
        {1, 3, 1, -1, 1, 0},                         // the preferred arm 64 off straight has a side
        {1, 2, 2, 1, -1, 192}, // against the preferred east arm, north is left of it, west sharper
    };
    for (const Case &c : cases) {
        int8_t direction = 9;
        int16_t angle = -1;
        EXPECT_EQ(gdcalcgrade_gradeSingle(headings, 4, 0, c.to, c.preferred, c.mark, &direction, &angle), c.grade)
            << c.preferred << "->" << c.to;
        EXPECT_EQ(direction, c.direction) << c.preferred << "->" << c.to;
        EXPECT_EQ(angle, c.angle) << c.preferred << "->" << c.to;
    }
}

TEST(TurnGrade, ThreeArmsOnOneSideAreRankedBySharpness)
{
    const uint8_t headings[] = {128, 16, 48, 96};
    const int expected[] = {0, 1, 3, 5};
    for (int to = 1; to <= 3; ++to) {
        int8_t direction;
        int16_t angle;
        EXPECT_EQ(gdcalcgrade_gradeSingle(headings, 4, 0, to, -1, 0, &direction, &angle), expected[to]) << to;
        EXPECT_EQ(direction, 1);
        EXPECT_EQ(angle, headings[to]);
    }
}

TEST(TurnGrade, ForkBranchesGroupsAndDirections)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> headings; // arm 0 is the from arm
        int p0, p1, m0, m1, to;
        int grade, direction, angle;
    };
    const Case cases[] = {
        {"symmetric fork, left", {128, 240, 16}, 1, 2, 3, 3, 1, 8, -1, 0},
        {"symmetric fork, right", {128, 240, 16}, 1, 2, 3, 3, 2, 8, 1, 0},
        {"left branch clearly straighter", {128, 254, 30}, 1, 2, 3, 3, 1, 8, 0, 0},
        {"right branch clearly straighter", {128, 226, 2}, 1, 2, 3, 3, 2, 8, 0, 0},
        {"both on the right: the left one is straight", {128, 4, 40}, 1, 2, 3, 3, 1, 8, 0, 0},
        {"weak left with strong right keeps its side", {128, 254, 30}, 1, 2, 2, 3, 1, 7, -1, 0},
        {"a side road right of the fork", {128, 240, 16, 64}, 1, 2, 3, 3, 3, 0, 1, 48},
        {"a middle road between the branches", {128, 224, 32, 0}, 1, 2, 3, 3, 3, 8, 0, 32},
        {"a side road left of the fork", {128, 240, 16, 192}, 1, 2, 3, 3, 3, 0, -1, 208},
    };
    for (const Case &c : cases) {
        int preferred[2] = {c.p0, c.p1}, marks[2] = {c.m0, c.m1};
        int8_t direction = 9;
        int16_t angle = -1;
        int count = static_cast<int>(c.headings.size());
        EXPECT_EQ(gdcalcgrade_calcGrade(c.headings.data(), count, 0, c.to, preferred, marks, 2, &direction, &angle),
                  c.grade)
            << c.what;
        EXPECT_EQ(direction, c.direction) << c.what;
        EXPECT_EQ(angle, c.angle) << c.what;
    }
}

TEST(TurnGrade, KeepDirectionAgainstTheOtherBranch)
{
    const uint32_t segments[] = {10, 11, 12, 13};
    const uint8_t headings[] = {128, 240, 16, 80};
    struct Case {
        int count, to;
        uint32_t other;
        int style, direction, angle;
    };
    const Case cases[] = {
        {3, 1, 0, 4, -1, 240},                          // three arms: the third is the other branch
        {3, 2, 0, 6, 1, 16},    {4, 1, 12, 5, -1, 240}, // the record names the other branch
        {4, 1, 13, 4, -1, 240}, {4, 3, 12, 4, 1, 80},
        {4, 3, 99, 4, 1, 80},  // not an arm: the first other arm (11) stands in
        {4, 2, 13, 4, -1, 16}, // against the recorded branch (80): left
        {4, 2, 13, 6, 1, 16},  // exits ignore the record: against the first other arm (240), right
    };
    for (const Case &c : cases) {
        int8_t direction = 9;
        int16_t angle = -1;
        gdcalcgrade_keepDirection(segments, headings, c.count, 0, c.to, c.other, c.style, &direction, &angle);
        EXPECT_EQ(direction, c.direction) << c.count << " " << c.to << " " << c.other;
        EXPECT_EQ(angle, c.angle) << c.count << " " << c.to << " " << c.other;
    }
}

} // namespace

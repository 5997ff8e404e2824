// Tests of the road-number rules (name patterns, number ranges, shortening, level ranges) and
// of the highlight list's bound.
#include "engine/display/dirule.h"
#include "engine/mapdata/enroad.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The rules are pure, but the highlight list lives in the unit's memory.
class DisplayRules : public UnitFixture {};
class HighlightLists : public UnitFixture {};

// `expected` is 0 for a match, 1 for no match and -1 for a range that lacks a bound.
// `dirule_matches` works the other way round and returns 1 for a match.
struct MatchCase {
    const char *pattern, *name;
    int expected;
};

TEST_F(DisplayRules, NamesMatchPatternsAndRanges)
{
    // A leading `#` in the name is skipped, ranges include both ends, and `%` stands for one
    // digit. A plain pattern only has to match the start, so "E4" accepts "E45". The text between
    // `!` marks must still be present. The twenty-digit number exceeds 64 bits and must not wrap
    // round into the range.
    const MatchCase cases[] = {
        {"100-199@", "150", 0},   {"100-199@", "#150", 0}, {"100-199@", "A150", 1}, {"100-199@", "250", 1},
        {"100-199@", "100", 0},   {"100-199@", "199", 0},  {"0-9@", "-", 1},        {"0-9@", "7", 0},
        {"-@", "5", -1},          {"5-@", "5", -1},        {"E4", "E45", 0},        {"E4", "E4", 0},
        {"E4", "E", 1},           {"E4", "A4", 1},         {"A%", "A1", 0},         {"A%", "A10", 0},
        {"A%", "AB", 1},          {"A%", "A", 1},          {"!A!%%", "A12", 0},     {"!A!%%", "A1", 1},
        {"E4", "#", 1},           {"E4", "", 1},           {"100-199@", "99999999999999999999", 1},
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        // The name comes first in this call, the reverse of the table's order.
        EXPECT_EQ(dirule_matchName(c.name, c.pattern), c.expected);
    }
}

TEST_F(DisplayRules, PatternOfEightCharactersNeedsNoTerminator)
{
    // Eight pattern bytes followed by bytes that are not part of it.
    char buffer[16];
    std::memcpy(buffer, "ABCDEFGHXYZ", 12);
    char pattern[8];
    std::memcpy(pattern, buffer, 8);
    DisplayRule rule = {};
    // This fills the whole field and leaves no zero byte in it, so the matcher has to stop by
    // count.
    std::memcpy(rule.pattern, pattern, 8);
    rule.maxLevel = 7;
    RuleRoad road;
    dirule_initRoad(&road, "ABCDEFGH", 3);
    EXPECT_EQ(dirule_matches(&rule, &road), 1);
    // Only the eighth character differs, which proves that it is compared too.
    dirule_initRoad(&road, "ABCDEFGX", 3);
    EXPECT_EQ(dirule_matches(&rule, &road), 0);
}

TEST_F(DisplayRules, LevelRangeAndEmptyPatternDecide)
{
    DisplayRule rule = {};
    std::memcpy(rule.pattern, "E%", 2);
    rule.minLevel = 2;
    rule.maxLevel = 4;
    RuleRoad road;
    for (int level = 0; level <= 6; level++) {
        dirule_initRoad(&road, "#E15", level);
        EXPECT_EQ(dirule_matches(&rule, &road), level >= 2 && level <= 4) << level;
    }
    // Level 3 lies inside 0 to 7, so it is the empty pattern alone that makes this rule match
    // nothing.
    DisplayRule empty = {};
    empty.maxLevel = 7;
    dirule_initRoad(&road, "#E15", 3);
    EXPECT_EQ(dirule_matches(&empty, &road), 0);
    // Only the first byte is replaced, leaving "*%", which still counts as a wildcard.
    std::memcpy(rule.pattern, "*", 1);
    EXPECT_TRUE(dirule_isWildcard(&rule));
}

TEST_F(DisplayRules, ShorteningDropsTheMarkedPart)
{
    // The part between the marks is removed and a leading `#` is kept. A mark that is never
    // closed, as in "!A", drops the rest of the name.
    const struct {
        const char *pattern, *name, *expected;
    } cases[] = {
        {"!A!%%", "A12", "12"}, {"!A!%%", "#A12", "#12"}, {"E%", "#E15", "#E15"},
        {"!AB!", "ABC7", "C7"}, {"!A", "A", ""},           {"A%", "A1 X", "A1 X"},
    };
    for (const auto &c : cases) {
        char name[80];
        std::strcpy(name, c.name);
        dirule_transformName(name, c.pattern);
        EXPECT_STREQ(name, c.expected) << c.pattern << " " << c.name;
    }
    // A long name is cut at 71 characters.
    char name[200];
    std::memset(name, '7', sizeof name - 1);
    name[sizeof name - 1] = '\0';
    dirule_transformName(name, "%");
    EXPECT_EQ(std::strlen(name), size_t(DIRULE_NAME_MAX));
}

TEST_F(HighlightLists, CollectsBothNamesUpToItsBound)
{
    HighlightList *list = dihighlightlist_get();
    // The list and its name are shared state, so the test clears both before it starts and again
    // at the end.
    dihighlightlist_setName(nullptr);
    dihighlightlist_clear();
    RoadSegment segment = {};
    // With no name set, empty road names must not count as a match.
    dihighlightlist_collect(list, &segment, "", "");
    EXPECT_EQ(list->count, 0);
    dihighlightlist_setName("RUE GRIMALDI");
    // The loop offers 51 matches: two for address 100, then one for each of the other 49. Entry k
    // from 1 on thus holds address 99 + k, so entry 39 is 138, and the surplus is dropped at the
    // bound.
    for (int i = 0; i < 50; i++) {
        segment.address = uint32_t(100 + i);
        dihighlightlist_collect(list, &segment, i == 0 ? "RUE GRIMALDI" : "OTHER", "RUE GRIMALDI");
    }
    ASSERT_EQ(list->count, DIHIGHLIGHT_SEGMENTS);
    // The first segment carries the name twice; the rest come in order.
    EXPECT_EQ(list->segments[0], 100u);
    EXPECT_EQ(list->segments[1], 100u);
    EXPECT_EQ(list->segments[39], 138u);
    dihighlightlist_clear();
    EXPECT_EQ(list->count, 0);
    dihighlightlist_setName(nullptr);
}

} // namespace

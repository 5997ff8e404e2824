// Road-number rules of the road maps (pattern, road levels, three palette colours) and the
// highlighted road: its name and the segments of it drawn in this frame.
#pragma once

#include <cstdint>

struct RoadSegment;
struct Viewport;

constexpr int DIRULE_PATTERN_SIZE = 8;
constexpr int DIRULE_NAME_MAX = 71; // characters a shortened number keeps

struct DisplayRule {
    uint8_t colours[3]; // text, fill, border of a shield (palette indices)
    char pattern[DIRULE_PATTERN_SIZE]; // not NUL-terminated when 8 long
    uint8_t minLevel, maxLevel;
};

struct RuleRoad {
    const char *name;
    uint8_t level;
};

// A rule from its 16 stored bytes.
void dirule_read(DisplayRule *rule, const uint8_t *bytes);
void dirule_initRoad(RuleRoad *road, const char *name, int level);
int dirule_matches(const DisplayRule *rule, const RuleRoad *road);
int dirule_isWildcard(const DisplayRule *rule);
// 0 match, 1 no match, -1 a range pattern without usable bounds.
int dirule_matchName(const char *name, const char *pattern);
void dirule_transformName(char *name, const char *pattern);
int dirule_getFirstColour(const DisplayRule *rule);
int dirule_getSecondColour(const DisplayRule *rule);
int dirule_getThirdColour(const DisplayRule *rule);

constexpr int DIHIGHLIGHT_NAME_SIZE = 72;
constexpr int DIHIGHLIGHT_SEGMENTS = 40;

struct HighlightList {
    char name[DIHIGHLIGHT_NAME_SIZE];
    uint32_t segments[DIHIGHLIGHT_SEGMENTS];
    int count;
};

HighlightList *dihighlightlist_get();
void dihighlightlist_setName(const char *name);
void dihighlightlist_clear();
void dihighlightlist_collect(HighlightList *list, const RoadSegment *segment, const char *name1, const char *name2);
void dihighlightlist_draw(HighlightList *list, Viewport *frame);

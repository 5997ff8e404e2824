// Road-number rules: pattern matching, number ranges and shortening; the highlighted road's
// segments collected while names are gathered and drawn again after the roads.
#include "engine/display/dirule.h"

#include "engine/display/diframe.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "platform/fwreset.h"

#include <cctype>
#include <initializer_list>
#include <cstring>

namespace {

// Matches road names against short patterns, shortens them by the same patterns, and keeps the
// segments of one highlighted road. A pattern is either a number range or a character mask, and
// both are bounded by length because a full one has no terminator. The highlight works on one
// shared list: set the name, clear the segments for a new collection, collect while names are
// read, then draw. Only segment addresses are kept, so drawing finds and decodes the segments
// again.
HighlightList g_highlight;

FW_RESET([] { g_highlight = {}; }, FWRESET_GUIDANCE);

// The cast matters because isspace is undefined for negative char values, which accented letters
// can have.
bool endsToken(char c) { return c == '\0' || c == '-' || c == '@' || std::isspace(static_cast<unsigned char>(c)); }

// The number at the start of a token and whether the token had any character; the scan
// stops at the token's end so long digit runs cannot overflow.
int32_t leadingNumber(const char *s, const char *end, bool *empty, const char **next)
{
    const char *p = s;
    int64_t v = 0;
    bool digits = true;
    while (p < end && !endsToken(*p)) {
        if (digits && std::isdigit(static_cast<unsigned char>(*p))) {
            if (v < 1000000000) v = v * 10 + (*p - '0');
        } else {
            // Digits after the first other character no longer count: "12a34" gives 12 and "A5"
            // gives 0, though neither token is empty.
            digits = false;
        }
        p++;
    }
    *empty = p == s;
    *next = p;
    return static_cast<int32_t>(v);
}

// For "100@199" the name "150" matches and "200" does not. The first token ends at a blank as
// well, so "1 @50" leaves the upper bound empty and gives -1.
int matchRange(const char *name, const char *pattern, size_t length)
{
    const char *end = pattern + length, *sep;
    bool emptyLo, emptyHi, emptyName;
    int32_t lo = leadingNumber(pattern, end, &emptyLo, &sep);
    const char *after = sep < end ? sep + 1 : end, *rest;
    int32_t hi = leadingNumber(after, end, &emptyHi, &rest);
    // Only a missing bound makes the range unusable; a written 0, as in "0@50", is a valid one.
    if ((emptyLo && lo == 0) || (emptyHi && hi == 0)) return -1;
    int32_t v = leadingNumber(name, name + std::strlen(name), &emptyName, &rest);
    if (emptyName && v == 0) return 1;
    return lo <= v && v <= hi ? 0 : 1;
}

} // namespace

// The pattern is copied without adding a terminator, so readers must limit themselves to
// DIRULE_PATTERN_SIZE characters.
void dirule_read(DisplayRule *rule, const uint8_t *bytes)
{
    std::memcpy(rule->colours, bytes + FMT_RULE_COLOURS, 3);
    std::memcpy(rule->pattern, bytes + FMT_RULE_PATTERN, FMT_RULE_PATTERN_SIZE);
    rule->minLevel = bytes[FMT_RULE_MIN_LEVEL];
    rule->maxLevel = bytes[FMT_RULE_MAX_LEVEL];
}

void dirule_initRoad(RuleRoad *road, const char *name, int level)
{
    // Only the pointer is kept, so the name must outlive the road.
    road->name = name;
    road->level = static_cast<uint8_t>(level);
}

int dirule_matches(const DisplayRule *rule, const RuleRoad *road)
{
    // An empty pattern matches nothing here, and both level limits are inclusive.
    if (rule->pattern[0] == '\0' || road->level < rule->minLevel || road->level > rule->maxLevel) return 0;
    char pattern[DIRULE_PATTERN_SIZE + 1] = {};
    std::memcpy(pattern, rule->pattern, DIRULE_PATTERN_SIZE);
    return dirule_matchName(road->name, pattern) == 0;
}

// The name matcher compares '*' like an ordinary character, so wildcard rules have to be
// recognised with this test.
int dirule_isWildcard(const DisplayRule *rule) { return rule->pattern[0] == '*'; }

// Works on the part after the first '#', if there is one. A mask only has to fit the start of the
// name: '%' takes one digit, '!' takes nothing, so "!1!%%" matches "125" and also "1257".
int dirule_matchName(const char *name, const char *pattern)
{
    const char *hash = std::strchr(name, '#');
    if (hash != nullptr) name = hash + 1;
    if (name[0] == '\0') return 1;
    size_t length = strnlen(pattern, DIRULE_PATTERN_SIZE);
    if (std::memchr(pattern, '@', length) != nullptr) return matchRange(name, pattern, length);
    for (size_t i = 0; i < length; i++) {
        char p = pattern[i];
        if (p == '!') continue;
        char c = *name++;
        // A name shorter than the mask fails here on its terminator, so the loop does not read
        // beyond it.
        if (p == '%' ? !std::isdigit(static_cast<unsigned char>(c)) : c != p) return 1;
    }
    return 0;
}

// Shortens in place, which works because the write position never passes the read position.
// Characters between two '!' are dropped: "!1!%%" turns "#125" into "#25".
void dirule_transformName(char *name, const char *pattern)
{
    size_t length = strnlen(pattern, DIRULE_PATTERN_SIZE);
    char *out = name;
    const char *in = name;
    if (*in == '#') out++, in++;
    const char *last = name + DIRULE_NAME_MAX;
    bool drop = false;
    // Pattern characters other than '!' only count positions. Text beyond the pattern is copied
    // even if the last '!' was not closed.
    for (size_t i = 0; i < length && *in != '\0' && in < last; i++) {
        if (pattern[i] == '!') {
            drop = !drop;
            continue;
        }
        if (!drop) *out++ = *in;
        in++;
    }
    while (*in != '\0' && in < last) *out++ = *in++;
    *out = '\0';
}

int dirule_getFirstColour(const DisplayRule *rule) { return graph_indexToPixel(rule->colours[0]); }
int dirule_getSecondColour(const DisplayRule *rule) { return graph_indexToPixel(rule->colours[1]); }
int dirule_getThirdColour(const DisplayRule *rule) { return graph_indexToPixel(rule->colours[2]); }

HighlightList *dihighlightlist_get() { return &g_highlight; }

void dihighlightlist_setName(const char *name)
{
    // A null name leaves the name empty, which switches collecting off; segments already collected
    // stay until the list is cleared.
    g_highlight.name[0] = '\0';
    if (name != nullptr) {
        std::strncpy(g_highlight.name, name, DIHIGHLIGHT_NAME_SIZE - 1);
        g_highlight.name[DIHIGHLIGHT_NAME_SIZE - 1] = '\0';
    }
}

void dihighlightlist_clear() { g_highlight.count = 0; }

void dihighlightlist_collect(HighlightList *list, const RoadSegment *segment, const char *name1, const char *name2)
{
    // Absent names are read as empty strings, so an empty highlight name would match them.
    if (list->name[0] == '\0') return;
    for (const char *name : {name1, name2})
        if (list->count < DIHIGHLIGHT_SEGMENTS && name != nullptr && std::strcmp(name, list->name) == 0)
            list->segments[list->count++] = segment->address;
}

void dihighlightlist_draw(HighlightList *list, Viewport *frame)
{
    if (list->count == 0) return;
    // The style is borrowed for the highlight and handed back as the road layer left it.
    RoadStyle *rs = diviewport_getRoadStyle();
    int mode = rs->colourMode, pass = rs->pass;
    diroadstyle_setColourMode(rs, DIROADSTYLE_HIGHLIGHT);
    diroadstyle_setPass(rs, DIROADSTYLE_BORDER_PASS);
    for (int i = list->count - 1; i >= 0; i--) {
        RoadSegment segment;
        uint8_t *sector = road_findSector(list->segments[i]);
        RoadSectorLock lock(sector);
        // A segment that cannot be locked or decoded is skipped, and the others are still drawn.
        if (!lock.held() || !road_decodeSegment(&segment, sector, list->segments[i])) continue;
        disegment_draw(&segment, frame, 0);
    }
    diroadstyle_setColourMode(rs, mode);
    diroadstyle_setPass(rs, pass);
}

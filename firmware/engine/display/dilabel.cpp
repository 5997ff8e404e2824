// Road-name labels and road-number shields: their boxes, their drawing, the shield colours and
// the reduction of a combined road number to the part a road map's rule accepts.
#include "engine/display/dilabel.h"

#include "engine/display/di3dcalls.h"
#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/difonts.h"
#include "engine/display/dirule.h"
#include "engine/display/display.h"
#include "engine/display/diroad.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

namespace {

// Measures and paints road labels and picks shield colours from rules stored in the road maps. A
// label's box can be worked out without painting it, so placement code can test it for collisions
// first. Both steps measure with the font selected at the time, so dilabel_selectFont has to run
// before either. For a number, ShowMotorwayLabel settles the screen and world points, looks up the
// colours, selects the font and paints; diworld_findColourRule instead uses the same rule table to
// rewrite the number itself.
void textSize(const char *text, int *w, int *h)
{
    *w = graph_getTextWidth(text);
    *h = graph_getFontHeight();
}

void formatted(char *out, const char *stored)
{
    char buffer[ROAD_NAME_SIZE];
    std::strncpy(buffer, stored, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    road_formatName(out, buffer);
}

bool contains(MapHandle map, int32_t x, int32_t y)
{
    Rect r;
    return diroadmap_getBounds(map, &r) && x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

void boxOf(DisplayLine *out, int x0, int y0, int x1, int y1) { didisplayline_init(out, x0, y0, x1, y1); }

} // namespace

// Bit 1 of type puts the label left of the anchor and bit 0 puts it below; y grows upwards. For a
// text 40 by 10 at (100, -50), type 0 gives x 98 to 142 and y -48 to -34, and type 3 gives x 58 to
// 102 and y -66 to -52. The size is measured only while left > right, so a caller that keeps
// bounds pays for it once.
void dilabel_getBox(const char *text, Rect *bounds, int a, int b, int type, DisplayLine *out)
{
    if (bounds->left > bounds->right) {
        // Measured as it is drawn: the stored form ("OSTENDE$AVENUE D'$") is wider than the label.
        char shown[ROAD_NAME_SIZE];
        formatted(shown, text);
        int w, h;
        textSize(shown, &w, &h);
        *bounds = {0, 0, w, h};
    }
    int wt = bounds->right, ht = bounds->top;
    int x0 = type >= 2 ? a - wt - 2 : a - 2, x1 = type >= 2 ? a + 2 : a + wt + 2;
    int y0 = (type & 1) ? b - ht - 6 : b + 2, y1 = (type & 1) ? b - 2 : b + ht + 6;
    boxOf(out, x0, y0, x1, y1);
}

void dilabel_drawRoadName(const char *text, int a, int b, int type, int marker, int fill)
{
    Rect bounds = {1, 0, 0, 0};
    DisplayLine box;
    dilabel_getBox(text, &bounds, a, b, type, &box);
    char shown[ROAD_NAME_SIZE];
    formatted(shown, text);
    Rect anchor = {a - 2, b - 2, a + 2, b + 2};
    graph_fillRect(&anchor, marker);
    graph_drawLine(box.x0, box.y0, box.x1, box.y0, 1, marker);
    graph_drawLine(box.x0, box.y1, box.x1, box.y1, 1, marker);
    graph_drawLine(box.x0, box.y0, box.x0, box.y1, 1, marker);
    graph_drawLine(box.x1, box.y0, box.x1, box.y1, 1, marker);
    Rect inside = {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
    graph_fillRectTransparent(&inside, fill, 160);
    graph_drawText(shown, box.x0 + 3, box.y1 - 3, 0);
}

// The fill box is the text's size plus about one unit a side, and the border adds two more around
// it. The outer ring of lines is shorter and the box's own corner pixels take the border colour,
// which makes the corners look rounded. A leading '#' would be drawn, so callers strip it.
void dilabel_drawShield(const char *text, int a, int b, int textColour, int fill, int border)
{
    int w, h;
    textSize(text, &w, &h);
    int x0 = a - (w >> 1) - 1, x1 = a + (w >> 1) + 1, y0 = b - (h >> 1) - 1, y1 = b + (h >> 1) + 1;
    Rect box = {x0, y0, x1, y1};
    graph_fillRect(&box, fill);
    graph_drawLine(x0 - 1, y0 - 1, x1 + 1, y0 - 1, 1, border);
    graph_drawLine(x0 - 1, y1 + 1, x1 + 1, y1 + 1, 1, border);
    graph_drawLine(x0 - 1, y0 - 1, x0 - 1, y1 + 1, 1, border);
    graph_drawLine(x1 + 1, y0 - 1, x1 + 1, y1 + 1, 1, border);
    graph_drawLine(x0 + 1, y0 - 2, x1 - 1, y0 - 2, 1, border);
    graph_drawLine(x0 + 1, y1 + 2, x1 - 1, y1 + 2, 1, border);
    graph_drawLine(x0 - 2, y0 + 1, x0 - 2, y1 - 1, 1, border);
    graph_drawLine(x1 + 2, y0 + 1, x1 + 2, y1 - 1, 1, border);
    graph_setPixel(x0, y0, border);
    graph_setPixel(x1, y0, border);
    graph_setPixel(x0, y1, border);
    graph_setPixel(x1, y1, border);
    graph_drawText(text, x0 + 1 + ((x1 - x0 - 1 - w) >> 1), y1, textColour);
}

void dilabel_getShieldBox(const char *number, int a, int b, DisplayLine *out)
{
    int w, h;
    textSize(number[0] == '#' ? number + 1 : number, &w, &h);
    // This is the extent of the fill box in dilabel_drawShield; the painted border reaches two
    // units beyond it.
    int hw = (w + 2) / 2, hh = (h + 2) / 2;
    boxOf(out, a - hw, b - hh, a + hw, b + hh);
}

// Answers 0 for an index past the table as well as for a map without a complete global chunk, so
// callers can loop from 0 until it fails.
int diroadmap_readRule(MapHandle map, int i, DisplayRule *out)
{
    const uint8_t *gi = mapfile_chunkData(map, FMT_RC_GLOBAL);
    if (gi == nullptr || i < 0 || i >= FMT_RGI_NUMBER_RULE_COUNT || map[FMT_RC_GLOBAL].size < FMT_RGI_SIZE) return 0;
    dirule_read(out, gi + FMT_RGI_NUMBER_RULES + i * FMT_RGI_NUMBER_RULE_SIZE);
    return 1;
}

// The first matching rule in table order wins; *out is left alone when nothing matches.
int diroadmap_findShieldRule(MapHandle map, const char *name, int roadClass, int allowWildcard, DisplayRule *out)
{
    RuleRoad road;
    dirule_initRoad(&road, name, roadClass);
    DisplayRule rule;
    for (int i = 0; diroadmap_readRule(map, i, &rule); i++) {
        if (dirule_isWildcard(&rule) && !allowWildcard) continue;
        if (dirule_matches(&rule, &road)) {
            *out = rule;
            return 1;
        }
    }
    return 0;
}

// Rules are the outer loop, so an earlier rule that fits the second part beats a later rule that
// fits the first. capacity limits how many '/' parts are tried and is not the size of name; name
// needs room for the candidate written back, and keeps its text when 0 is returned.
int diroadmap_matchNameRule(MapHandle map, int roadClass, char *name, int capacity)
{
    DisplayRule rule;
    for (int i = 0; diroadmap_readRule(map, i, &rule); i++) {
        if (rule.pattern[0] == '\0' || roadClass < rule.minLevel || roadClass > rule.maxLevel) continue;
        // The extra zeroed byte ends the string even when the pattern fills all its bytes.
        char pattern[DIRULE_PATTERN_SIZE + 1] = {};
        std::memcpy(pattern, rule.pattern, DIRULE_PATTERN_SIZE);
        const char *p = name;
        for (int part = 0; part < capacity && *p != '\0'; part++) {
            const char *slash = std::strchr(p, '/');
            size_t n = slash ? size_t(slash - p) : std::strlen(p);
            char candidate[DIRULE_NAME_MAX + 2];
            size_t at = 0;
            // Later parts of a combined number may lack the '#': "#E40/A10" is tried as "#E40" and
            // then as "#A10".
            if (*p != '#') candidate[at++] = '#';
            size_t copy = n < sizeof candidate - 1 - at ? n : sizeof candidate - 1 - at;
            std::memcpy(candidate + at, p, copy);
            candidate[at + copy] = '\0';
            // The whole part is matched, so that a pattern may hold a blank; the shield shows it up to one.
            if (dirule_matchName(candidate, pattern) == 0) {
                candidate[strcspn(candidate, " ")] = '\0';
                dirule_transformName(candidate, pattern);
                std::strcpy(name, candidate);
                return 1;
            }
            if (slash == nullptr) break;
            p = slash + 1;
        }
    }
    return 0;
}

// Three searches, each entered only if the one before failed: maps whose encoding differs from the
// display's, if they cover the point; then maps of the display's encoding wherever they lie; then
// those maps again with wildcard rules allowed. A wildcard in one map thus cannot hide a specific
// rule in another. Without a match the scheme's colours are used.
void diworld_getShieldColours(int *border, int *fill, int *text, const char *number, int roadClass, int32_t x, int32_t y)
{
    MapHandle *maps = englobal_getRoadMaps();
    int count = englobal_getRoadMapCount();
    uint8_t encoding = la_getTransformMode();
    DisplayRule rule;
    bool found = false;
    for (int m = 0; m < count && !found; m++)
        found = road_getMapEncoding(maps[m]) != encoding && contains(maps[m], x, y) &&
                diroadmap_findShieldRule(maps[m], number, roadClass, 0, &rule);
    for (int wildcard = 0; wildcard <= 1 && !found; wildcard++)
        for (int m = 0; m < count && !found; m++)
            found = road_getMapEncoding(maps[m]) == encoding && diroadmap_findShieldRule(maps[m], number, roadClass, wildcard, &rule);
    if (found) {
        *text = dirule_getFirstColour(&rule);
        *fill = dirule_getSecondColour(&rule);
        *border = dirule_getThirdColour(&rule);
    } else {
        *text = dicolour_getSchemeColour(5);
        *fill = dicolour_getSchemeColour(4);
        *border = dicolour_getSchemeColour(3);
    }
}

// Goes from the last map to the first and stops at the first rule that fits, having rewritten name
// in place. Without one, name stays whole and the caller still uses it.
void diworld_findColourRule(char *name, int roadClass, int32_t x, int32_t y)
{
    MapHandle *maps = englobal_getRoadMaps();
    uint8_t encoding = la_getTransformMode();
    for (int m = englobal_getRoadMapCount() - 1; m >= 0; m--)
        if (road_getMapEncoding(maps[m]) == encoding && contains(maps[m], x, y) &&
            diroadmap_matchNameRule(maps[m], roadClass, name, 8))
            return;
    ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "no colour rule for [%s] x=%d y=%d\n", name, x, y);
}

// Either point may be null and is then derived from the other; with both null nothing is drawn.
// The world point chooses the colours, the screen point places the shield.
void ShowMotorwayLabel(const char *name, const ScreenPoint *screen, const WorldPoint *world, int roadClass)
{
    ScreenPoint s;
    WorldPoint w;
    if (screen != nullptr) {
        s = *screen;
        if (world != nullptr) w = *world;
        else display_screenToWorld(&w.x, &w.y, s.x, s.y);
    } else if (world != nullptr) {
        w = *world;
        display_worldToScreen(&s.x, &s.y, w.x, w.y);
    } else {
        return;
    }
    const char *number = name[0] == '#' ? name + 1 : name;
    int border, fill, text;
    diworld_getShieldColours(&border, &fill, &text, number, roadClass, w.x, w.y);
    ENLOG_DEBUG(LOG_CH_DISPLAY, "ShowMotorwayLabel(fillcolour=%s,%d %d - %d,%d)\n", number, roadClass, fill, w.x, w.y);
    dilabel_selectFont(di3Dengi_is3DMode(), s.x, s.y);
    dilabel_drawShield(number, s.x, s.y, text, fill, border);
}

void dilabel_selectFont(int is3D, int32_t sx, int32_t sy)
{
    GraphFont *font = is3D ? di3Dengi_getLabelFont(di3Dengi_getScreenPointDepth(sx, sy)) : nullptr;
    if (font != nullptr) graph_setFont(nullptr, font);
    else difonts_select(DILABEL_FONT);
}

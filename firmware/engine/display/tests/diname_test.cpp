// Tests of the road names on a written map: at most ten labels, never overlapping each other or
// the bottom rows, the highlighted name first, labels kept at their world anchors over a pan,
// combined road numbers reduced by the map's rules, shield colours, and every store's bound.
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/difonts.h"
#include "engine/display/diinit.h"
#include "engine/display/dilabel.h"
#include "engine/display/diname.h"
#include "engine/display/dirule.h"
#include "engine/display/display.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/tests/mapfixture.h"
#include "guidef/builtinfonts.h"
#include "mapbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Draws a small written road map through the engine and checks which road names end up as labels,
// then fills the name and line stores up to their limits. The fixture writes the map, starts the
// engine on it, then starts the display and gives it fonts. A frame collects names into the
// display name set, places labels in the line store and keeps their world anchors in a position
// set. Set and store are shared, so tests that fill them by hand empty them first.
constexpr int32_t kX = 1000000, kY = 5000000;

class RoadNames : public MapFixture {
  protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        // Seventeen named streets across the view, more than can be labelled.
        for (int i = 0; i < 17; i++) {
            // The streets lie 50 units apart from kY - 400 to kY + 400, each on two nodes of its
            // own, so none of them joins another.
            int a = map_.addNode(kX - 500, kY - 400 + 50 * i), b = map_.addNode(kX + 500, kY - 400 + 50 * i);
            map_.addSegment(a, b, 3 + i % 3, "STREET " + std::string(1, char('A' + i)));
        }
        // ZED LANE is 40 units long against 1000 for the streets, so sorting by length alone would
        // not put it first in the highlight test.
        int c = map_.addNode(kX - 20, kY + 10), d = map_.addNode(kX + 20, kY + 10);
        map_.addSegment(c, d, 5, "ZED LANE");
        int e = map_.addNode(kX - 25, kY - 400), f = map_.addNode(kX - 25, kY + 400);
        // Carries a combined number and an empty name, and runs north to south across the streets.
        map_.addSegment(e, f, 0, "", "#A1/E15");
        mapgen::NumberRule rule;
        rule.pattern = "E%";
        rule.colours[0] = 7, rule.colours[1] = 9, rule.colours[2] = 11;
        map_.numberRules.push_back(rule);
        rule.pattern = "M %"; // a pattern with a blank: no road of the map carries it
        map_.numberRules.push_back(rule);
        addMap(map_.fileName, mapgen::writeRoadMap(map_).image);
        ASSERT_EQ(startEngine(), 1);
        ASSERT_EQ(diinit_init(), 1);
        graph_setFontTable(fonts_builtinTable());
        for (int slot = 0; slot < 2; slot++) difonts_setFont(slot, graph_findFont("Tahoma", 10, 1, 0));
        display_setCentre(kX, kY);
        display_setScale(1000);
        dicolour_init();
    }

    void TearDown() override
    {
        // Clears the name that the highlight test sets, so it cannot carry over into the next
        // test.
        diname_setHighlightName(nullptr);
        MapFixture::TearDown();
    }

    void frame()
    {
        MapBitmap bm(320, 240, 16);
        display_redraw(bm.get());
    }

    static RoadNamePosSet *shown()
    {
        // positions is an array, and current picks the set to read, so call this anew after a
        // frame instead of keeping the pointer.
        DisplayNameSet *set = didisplaynameset_get();
        return &set->positions[set->current];
    }

    static std::map<std::string, WorldPoint> anchors()
    {
        std::map<std::string, WorldPoint> out;
        RoadNamePosSet *p = shown();
        // The name is an offset into the position set's own pool, not into that of the display
        // name set. Two labels with the same text would leave one entry here.
        for (int i = 0; i < p->count; i++) out[p->pool + p->entries[i].name] = p->entries[i].anchor;
        return out;
    }

    // Gives the store tests an empty set without drawing a frame. It is the display's shared set,
    // so names collected earlier are dropped.
    static DisplayNameSet *emptySet(const Viewport *vp)
    {
        DisplayNameSet *set = didisplaynameset_get();
        didisplaynameset_reset(set, vp);
        return set;
    }

    mapgen::RoadMap map_;
};

// Compares closed ranges in x and y and orders the ends itself, since a box may give them either
// way round. Touching counts as overlap: x ranges 10 to 20 and 20 to 30 meet because 20 <= 20.
bool overlap(const DisplayLine &a, const DisplayLine &b)
{
    return std::min(a.x0, a.x1) <= std::max(b.x0, b.x1) && std::min(b.x0, b.x1) <= std::max(a.x0, a.x1) &&
           std::min(a.y0, a.y1) <= std::max(b.y0, b.y1) && std::min(b.y0, b.y1) <= std::max(a.y0, a.y1);
}

TEST_F(RoadNames, AtMostTenLabelsClearOfEachOtherAndTheBottomRows)
{
    frame();
    LabelLineStore *store = diline_get();
    int boxes = diline_getBoxCount(store);
    // More names than may be shown must have been collected, or the upper limit below would hold
    // without being put to the test.
    EXPECT_GT(didisplaynameset_get()->count, DINAME_MAX_SHOWN);
    EXPECT_GE(boxes, 5);
    EXPECT_LE(boxes, DINAME_MAX_SHOWN);
    EXPECT_EQ(shown()->count, boxes);
    for (int i = 0; i < boxes; i++) {
        DisplayLine a;
        diline_getBox(store, i, &a);
        EXPECT_TRUE(didisplayline_isOnScreen(&a)) << i;
        // Rows run from 0 down to -239, so no box may reach below row -220.
        EXPECT_GE(std::min(a.y0, a.y1), 20 - 240) << i;
        for (int j = i + 1; j < boxes; j++) {
            DisplayLine b;
            diline_getBox(store, j, &b);
            EXPECT_FALSE(overlap(a, b)) << i << " " << j;
        }
    }
}

TEST_F(RoadNames, CombinedNumberIsReducedAndShownAsItsShield)
{
    frame();
    DisplayNameSet *set = didisplaynameset_get();
    // Of the two parts, E15 fits the rule E% and A1 fits none, so the set holds the reduced number
    // and not the combined one.
    uint16_t number = didisplaynameset_find(set, "#E15");
    ASSERT_NE(number, DINAME_NONE);
    EXPECT_EQ(didisplaynameset_find(set, "#A1/E15"), DINAME_NONE);
    // The value that finds the name in the set is also the key of its label in the line store.
    EXPECT_TRUE(diline_isLabelPlaced(diline_get(), number));

    char name[ROAD_NAME_SIZE] = "#A1/E15";
    // Rewrites the name in place and returns 1 on a match, keeping the leading #. Without a match,
    // as for #A1/A2 below, it returns 0 and leaves the text as it was.
    EXPECT_EQ(diroadmap_matchNameRule(englobal_getRoadMaps()[0], 0, name, 8), 1);
    EXPECT_STREQ(name, "#E15");
    std::strcpy(name, "#A1/A2");
    EXPECT_EQ(diroadmap_matchNameRule(englobal_getRoadMaps()[0], 0, name, 8), 0);
    EXPECT_STREQ(name, "#A1/A2");
    // The part is matched whole, blank and all, and cut at its blank afterwards.
    std::strcpy(name, "#A1/M 5 NORD");
    EXPECT_EQ(diroadmap_matchNameRule(englobal_getRoadMaps()[0], 0, name, 8), 1);
    EXPECT_STREQ(name, "#M");
}

// A name's placement box is the box its label is drawn in: the stored form's '$' and moved
// article are measured as the label shows them.
TEST_F(RoadNames, PlacementBoxFitsTheNameAsShown)
{
    // The expected widths are measured in the current font, so the one from slot 0 has to be
    // selected first.
    graph_setFont(nullptr, difonts_getFont(0));
    // The text after the first $ moves to the front. A closing $ joins the parts without a blank,
    // as in AVENUE D'OSTENDE; without it a blank goes between them, as in AVENUE DE LA COSTA.
    struct Case {
        const char *stored, *shown;
    } cases[] = {
        {"OSTENDE$AVENUE D'$", "AVENUE D'OSTENDE"},
        {"COSTA$AVENUE DE LA", "AVENUE DE LA COSTA"},
        {"HIGH STREET", "HIGH STREET"},
    };
    for (const Case &c : cases) {
        // Left 1 and right 0 make these bounds empty.
        Rect bounds = {1, 0, 0, 0};
        DisplayLine box;
        dilabel_getBox(c.stored, &bounds, 100, -100, 0, &box);
        EXPECT_EQ(box.x1 - box.x0, graph_getTextWidth(c.shown) + 4) << c.stored;
    }
}

// Road numbers take the names' font slot: with only slot 0 filled the shield is still placed.
TEST_F(RoadNames, ShieldsNeedOnlyTheNamesFontSlot)
{
    // Empties the second of the two slots that SetUp filled.
    difonts_setFont(1, nullptr);
    frame();
    DisplayNameSet *set = didisplaynameset_get();
    uint16_t number = didisplaynameset_find(set, "#E15");
    ASSERT_NE(number, DINAME_NONE);
    EXPECT_TRUE(diline_isLabelPlaced(diline_get(), number));
}

TEST_F(RoadNames, ShieldColoursComeFromTheMatchingRuleElseTheScheme)
{
    int border, fill, text;
    diworld_getShieldColours(&border, &fill, &text, "E15", 0, kX, kY);
    // The rule's colours 7, 9 and 11 serve as text, fill and border in that order. B7 fits no
    // rule, so scheme colours 5, 4 and 3 take the same roles.
    EXPECT_EQ(text, graph_indexToPixel(7));
    EXPECT_EQ(fill, graph_indexToPixel(9));
    EXPECT_EQ(border, graph_indexToPixel(11));
    diworld_getShieldColours(&border, &fill, &text, "B7", 0, kX, kY);
    EXPECT_EQ(text, dicolour_getSchemeColour(5));
    EXPECT_EQ(fill, dicolour_getSchemeColour(4));
    EXPECT_EQ(border, dicolour_getSchemeColour(3));
}

TEST_F(RoadNames, HighlightedNameGoesFirst)
{
    diname_setHighlightName("ZED LANE");
    frame();
    DisplayNameSet *set = didisplaynameset_get();
    ASSERT_GT(set->count, 0);
    EXPECT_STREQ(didisplaynameset_name(set, set->entries[0].name), "ZED LANE");
    EXPECT_TRUE(diline_isLabelPlaced(diline_get(), set->entries[0].name));
    EXPECT_EQ(dihighlightlist_get()->count, 1);
}

TEST_F(RoadNames, PanKeepsLabelsAtTheirWorldAnchors)
{
    frame();
    auto before = anchors();
    int common = 0;
    for (int step = 0; step < 4; step++) {
        display_panByScreenDelta(6, -4);
        frame();
        auto after = anchors();
        // Compares with the frame just before, not with the first one, since names may come and go
        // during the pan; a name new in this frame has no anchor to keep.
        for (const auto &[name, anchor] : after) {
            auto it = before.find(name);
            if (it == before.end()) continue;
            common++;
            EXPECT_EQ(anchor.x, it->second.x) << name;
            EXPECT_EQ(anchor.y, it->second.y) << name;
        }
        EXPECT_LE(after.size(), size_t(DINAME_MAX_SHOWN));
        before = after;
    }
    // Without this count the loop could pass with no name in common between frames.
    EXPECT_GE(common, 8);
}

// The 2D codes of two frames' views, and the pan's offset pointing where the view went (the
// old centre moves the other way on the screen).
TEST_F(RoadNames, TransitionCodesAndTheOffsetTowardsThePan)
{
    frame();
    const Viewport vp = *display_getViewport();
    const ViewTransitionState base{vp.centre, vp.scale, vp.rotation, 0, 1, vp.viewWidth, vp.viewHeight};
    WorldPoint left, right;
    // The height is cast to signed before use, because 1 - 240 in unsigned arithmetic would wrap.
    // The result, -239, is the bottom row of a 240-row view.
    diviewport_screenToWorld(&vp, {0, 1 - int32_t(vp.viewHeight)}, &left);
    diviewport_screenToWorld(&vp, {int32_t(vp.viewWidth) - 1, 1 - int32_t(vp.viewHeight)}, &right);
    const int32_t span = right.x - left.x;
    ASSERT_GT(span, 100);
    // The codes expected are 0 for an unchanged view, 1 for a pan with an offset, 3 for a turn
    // close to the old view and 5 where nothing can be kept. A shift of a quarter span gives 1,
    // one of span + 10 gives 5.
    struct Case {
        const char *name;
        int32_t dx, dy;     // of the earlier frame's centre
        uint32_t scale, earlierScale; // of the two frames (0: the view's)
        int rotation;       // of this frame
        bool earlier3D;
        int code;
        int signX, signY;   // of the offset
    } cases[] = {
        {"unchanged", 0, 0, 0, 0, 0, false, 0, 0, 0},
        {"earlier view west: panned east", -span / 4, 0, 0, 0, 0, false, 1, 1, 0},
        {"earlier view east: panned west", span / 4, 0, 0, 0, 0, false, 1, -1, 0},
        {"earlier view south: panned north", 0, -span / 4, 0, 0, 0, false, 1, 0, 1},
        {"zoomed", 0, 0, vp.scale * 2, 0, 0, false, 5, 0, 0},
        {"beyond the last continuous scale", 0, 0, 600001, 600001, 0, false, 5, 0, 0},
        {"turned near the old view", span / 8, 0, 0, 0, 16, false, 3, 0, 0},
        {"jumped farther than the screen", span + 10, 0, 0, 0, 0, false, 5, 0, 0},
        {"turned and jumped", span + 10, 0, 0, 0, 16, false, 5, 0, 0},
        {"from 3D", 0, 0, 0, 0, 0, true, 5, 0, 0},
    };
    for (const Case &c : cases) {
        ViewTransitionState now = base, before = base;
        before.centre.x += c.dx;
        before.centre.y += c.dy;
        before.is3D = c.earlier3D;
        if (c.scale != 0) now.scale = c.scale;
        if (c.earlierScale != 0) before.scale = c.earlierScale;
        now.rotation = static_cast<uint8_t>(c.rotation);
        // The starting 99 is positive, so a pan that failed to write the offset would miss the
        // cases that expect 0 or -1.
        ScreenPoint offset{99, 99};
        EXPECT_EQ(diviewporttransition_compare(&now, &before, &vp, &offset), c.code) << c.name;
        if (c.code != 1) continue;
        EXPECT_EQ(offset.x > 0 ? 1 : offset.x < 0 ? -1 : 0, c.signX) << c.name;
        EXPECT_EQ(offset.y > 0 ? 1 : offset.y < 0 ? -1 : 0, c.signY) << c.name;
    }
    // Another picture's size (a destination preview between two map frames), or no earlier
    // frame at all: nothing to keep, even with the view unchanged.
    ViewTransitionState narrower = base, unset = base;
    narrower.width = vp.viewWidth / 2;
    unset.valid = 0;
    ScreenPoint offset;
    EXPECT_EQ(diviewporttransition_compare(&base, &narrower, &vp, &offset), 5);
    EXPECT_EQ(diviewporttransition_compare(&base, &unset, &vp, &offset), 5);
    EXPECT_EQ(diviewporttransition_compare(&base, &base, &vp, &offset), 0);
}

TEST_F(RoadNames, StoresStopAtTheirBounds)
{
    Viewport vp = *display_getViewport();
    DisplayNameSet *set = emptySet(&vp);
    RoadSegment segment = {};
    segment.length = 10;
    char name[80];
    for (int i = 0; i < 600; i++) {
        std::snprintf(name, sizeof name, "N%04d", i);
        didisplaynameset_insert(set, name, &segment, &vp);
    }
    EXPECT_EQ(set->count, DINAME_MAX_NAMES);
    // Long names fill the pool first.
    didisplaynameset_reset(set, &vp);
    std::memset(name, 'L', 70);
    for (int i = 0; i < 300; i++) {
        // Each name takes 70 letters, 4 digits and the closing zero, 75 bytes in all, which is the
        // divisor in the count expected below.
        std::snprintf(name + 70, 8, "%04d", i);
        didisplaynameset_insert(set, name, &segment, &vp);
    }
    EXPECT_LE(set->poolUsed, DINAME_POOL_SIZE);
    EXPECT_EQ(set->count, DINAME_POOL_SIZE / 75);

    LabelLineStore *store = diline_get();
    diline_clear(store);
    DisplayLine line = {1, -1, 2, -2};
    // At five segments a line the segment store fills before the line store. Later lines can still
    // be begun, but they end up empty and are not counted.
    for (int i = 0; i < DILINE_MAX_LINES + 5; i++) {
        if (!diline_beginLine(store)) break;
        for (int k = 0; k < 5; k++) diline_addSegment(store, &line);
        diline_endLine(store, 1, 0);
    }
    EXPECT_EQ(store->segmentCount, DILINE_MAX_SEGMENTS);
    EXPECT_EQ(diline_getLineCount(store), DILINE_MAX_SEGMENTS / 5);
    EXPECT_EQ(diline_beginLine(store), 1);
    diline_endLine(store, 1, 0); // holds no screen line: dropped
    EXPECT_EQ(diline_getLineCount(store), DILINE_MAX_SEGMENTS / 5);
    EXPECT_EQ(diline_addLabelBox(store, 0, &line), 0);
}

TEST_F(RoadNames, LongRoadSaturatesAndStillSortsFirst)
{
    Viewport vp = *display_getViewport();
    DisplayNameSet *set = emptySet(&vp);
    RoadSegment segment = {};
    segment.length = 60000;
    // Three segments of 60000 under one name come to 180000, more than 16 bits can hold.
    for (int i = 0; i < 3; i++) didisplaynameset_insert(set, "LONG ROAD", &segment, &vp);
    segment.length = 100;
    didisplaynameset_insert(set, "SHORT ROAD", &segment, &vp);
    didisplaynameset_sort(set);
    EXPECT_STREQ(didisplaynameset_name(set, set->entries[0].name), "LONG ROAD");
    // The stored length reads as -32768, which a plain signed comparison would rank behind 100;
    // the sort must still treat it as the longest.
    EXPECT_EQ(set->entries[0].length, -32768);
}

} // namespace

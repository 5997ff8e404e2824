// Tests of the overlays over fakes of the routing interface, the trail samples and the GPS
// fix, on a written L-shaped street: route legs in their colours up to a reroute, the flags,
// the trail through the shared node, avoid areas, favourites, the GPS arrow and the frame-time text.
#include "engine/display/diarrow.h"
#include "engine/display/dicolour.h"
#include "engine/display/difavour.h"
#include "engine/display/dipoi.h"
#include "engine/display/diframe.h"
#include "engine/display/difps.h"
#include "engine/display/diguide.h"
#include "engine/display/diinit.h"
#include "engine/display/dijourney.h"
#include "engine/display/dineighbours.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/display/disnailtr.h"
#include "engine/general/enlog.h"
#include "engine/guidance/gpparse.h"
#include "engine/mapdata/tests/mapfixture.h"
#include "mapbitmap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int32_t kX = 1000000, kY = 5000000;

// What the fakes hand out.
struct Journey {
    std::vector<std::vector<uint32_t>> legs;
    int current = 0, reroute = -1;
    std::vector<WorldPoint> ends;
    WorldPoint start{};
    std::vector<Rect> bans;
    std::vector<TrailSample> trail;
    std::vector<FavouriteMapItem> favourites;
    // Guidance: per instruction its turn, entry and exit segments and distance.
    std::vector<GuideTurn> turns;
    std::vector<uint32_t> from, to;
    std::vector<int32_t> distance;
    int next = -1;
} g_j;

// Pictures whose every pixel has one palette index, for finding them on the map.
struct Flag {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(16 * 16);
    GraphBitmap bitmap{};
    explicit Flag(uint8_t index)
    {
        std::fill(pixels.begin(), pixels.end(), index);
        bitmap.width = bitmap.height = 16;
        bitmap.depth = 8;
        bitmap.data = pixels.data();
    }
};
Flag g_final(201), g_waypoint(202), g_start(203);

class Overlays : public MapFixture {
  protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        g_j = Journey{};
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        // An L: west to east along y = kY to the corner B, then north; and a road east of it.
        a_ = map_.addNode(kX - 600, kY);
        b_ = map_.addNode(kX, kY);
        c_ = map_.addNode(kX, kY + 300);
        int d = map_.addNode(kX + 400, kY - 200);
        map_.addSegment(a_, b_, 3);
        map_.segments.back().shape = {{kX - 400, kY}, {kX - 200, kY}};
        map_.addSegment(b_, c_, 3);
        map_.segments.back().shape = {{kX, kY + 100}, {kX, kY + 200}};
        map_.addSegment(c_, d, 3);
        written_ = mapgen::writeRoadMap(map_);
        addMap(map_.fileName, written_.image);
        ASSERT_EQ(startEngine(), 1);
        installFakes();
        ASSERT_EQ(diinit_init(), 1);
        display_setCentre(kX, kY + 100);
        display_setScale(1000);
    }

    void installFakes()
    {
        DiNeighbours *n = dineighbours_get();
        n->getLegCount = [] { return int(g_j.legs.size()); };
        n->getCurrentLeg = [] { return g_j.current; };
        n->getLegStatus = [](int) { return 255; };
        n->isLegRerouted = [](int leg) { return leg == g_j.reroute ? 1 : 0; };
        n->getLegSegments = [](int leg, const uint32_t **segments) {
            *segments = g_j.legs[size_t(leg)].data();
            return int(g_j.legs[size_t(leg)].size());
        };
        n->getLegEnd = [](int leg, WorldPoint *out) {
            *out = g_j.ends[size_t(leg)];
            return 1;
        };
        n->getLegStart = [](int, WorldPoint *out) {
            *out = g_j.start;
            return 1;
        };
        n->getBanArea = [](int i, Rect *out) {
            if (i >= int(g_j.bans.size())) return 0;
            *out = g_j.bans[size_t(i)];
            return 1;
        };
        n->getTrailSample = [](int i, TrailSample *out) {
            if (i < 0 || i >= int(g_j.trail.size())) return 0;
            *out = g_j.trail[size_t(i)];
            return 1;
        };
        n->getInstrCount = [] { return int(g_j.turns.size()); };
        n->getTurnDetails = [](int i, GuideTurn *out) {
            *out = g_j.turns[size_t(i)];
            return 1;
        };
        n->isFinalArrival = [](int style) { return style == 9 ? 1 : 0; };
        n->getInstrFromSegment = [](int i) { return g_j.from[size_t(i)]; };
        n->getInstrToSegment = [](int i) { return g_j.to[size_t(i)]; };
        n->getInstrDistance = [](int i) { return g_j.distance[size_t(i)]; };
        n->getNextInstrIndex = [] { return g_j.next; };
        n->findBitmap = [](const char *name) -> const GraphBitmap * {
            std::string s = name;
            return s == "checkedFlag" ? &g_final.bitmap
                   : s == "redFlag"   ? &g_waypoint.bitmap
                   : s == "greenFlag" ? &g_start.bitmap
                                      : nullptr;
        };
    }

    uint32_t segment(int i) const
    {
        return mapfile_getMapStart(englobal_getRoadMaps()[0]) + written_.segmentOffset[size_t(i)];
    }
    WorldPoint node(int i) const { return {map_.nodes[size_t(i)].pos.x, map_.nodes[size_t(i)].pos.y}; }

    std::unique_ptr<MapBitmap> frame(int depth = 8)
    {
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        dicolour_init();
        display_redraw(bm->get());
        return bm;
    }

    // Pixels of the colour within r pixels of a world point.
    static int countNear(const MapBitmap &bm, WorldPoint p, int r, int colour)
    {
        int32_t sx, sy, n = 0;
        display_worldToScreen(&sx, &sy, p.x, p.y);
        for (int y = sy - r; y <= sy + r; y++)
            for (int x = sx - r; x <= sx + r; x++)
                if (x >= 0 && x < 320 && y <= 0 && y > -240 && bm.at(x, y) == colour) n++;
        return n;
    }
    static WorldPoint mid(WorldPoint a, WorldPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

    mapgen::RoadMap map_;
    mapgen::WrittenRoadMap written_;
    int a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(Overlays, LegsAreDrawnUpToTheRerouteWithTheCurrentOneOnTop)
{
    // Leg 1 was calculated from the vehicle: legs 2 and 1 show, leg 0 does not.
    g_j.legs = {{segment(0)}, {segment(1)}, {segment(2)}};
    g_j.current = 1;
    g_j.reroute = 1;
    g_j.ends = {node(b_), node(c_), node(3)};
    g_j.start = node(a_);
    auto bm = frame();
    int route = dicolour_getSchemeColour(0);
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, route);
    int dim = graph_rgbToPixel(r / 2, g / 2, b / 2);
    ASSERT_NE(route, dim);
    WorldPoint legs[3] = {mid(node(a_), {kX - 400, kY}), mid(node(b_), {kX, kY + 100}), mid(node(c_), node(3))};
    EXPECT_EQ(countNear(*bm, legs[0], 3, route) + countNear(*bm, legs[0], 3, dim), 0);
    EXPECT_GT(countNear(*bm, legs[1], 3, route), 0); // the current leg
    EXPECT_EQ(countNear(*bm, legs[1], 3, dim), 0);
    EXPECT_GT(countNear(*bm, legs[2], 3, dim), 0); // a leg still ahead
    // The route's fill pass draws chevrons in scheme colour 15 along the legs.
    EXPECT_GT(countNear(*bm, legs[1], 6, dicolour_getSchemeColour(15)), 0);

    // Flags: the destination's at the last leg's end, the waypoint's at leg 1's end; after
    // the reroute neither leg 0's end nor the start has one.
    EXPECT_GT(countNear(*bm, node(3), 4, 201), 0);
    EXPECT_GT(countNear(*bm, node(c_), 4, 202), 0);
    EXPECT_EQ(countNear(*bm, node(b_), 8, 202), 0);
    EXPECT_EQ(countNear(*bm, node(a_), 8, 203), 0);

    // Without the reroute every leg shows and the start has its flag.
    g_j.reroute = -1;
    bm = frame();
    EXPECT_GT(countNear(*bm, legs[0], 3, dim), 0);
    EXPECT_GT(countNear(*bm, node(b_), 4, 202), 0);
    EXPECT_GT(countNear(*bm, node(a_), 4, 203), 0);
}

TEST_F(Overlays, GuidanceArrowsBySpanAndState)
{
    // One leg A-B-C-D: a turn at B, a turn at C, the arrival at D.
    g_j.legs = {{segment(0), segment(1), segment(2)}};
    g_j.ends = {node(3)};
    g_j.from = {segment(0), segment(1), segment(2)};
    g_j.to = {segment(1), segment(2), 0};
    WorldPoint midBC = {kX, kY + 150};
    frame(); // the colours below are those of the 8-bit surface
    int later = dicolour_getSchemeColour(6), next = dicolour_getSchemeColour(64), passed = dicolour_getSchemeColour(13);
    ASSERT_TRUE(later != next && next != passed && later != passed);
    struct Case {
        const char *what;
        std::vector<GuideTurn> turns;
        std::vector<int32_t> distance;
        int next;
        int atB, atC; // the arrow colour at each turn (0: no arrow)
        bool joined;  // one arrow along the whole of B-C
    } cases[] = {
        {"two turns, the second next", {{0, 1, 1}, {0, 1, 1}, {0, 0, 9}}, {500, 500, 500}, 1, passed, next, false},
        {"not locked: all later", {{0, 1, 1}, {0, 1, 1}, {0, 0, 9}}, {500, 500, 500}, -1, later, later, false},
        {"a roundabout's entry and exit", {{0, 1, 2}, {0, 1, 3}, {0, 0, 9}}, {500, 500, 500}, 0, next, next, true},
        {"close turns merge", {{0, 1, 1}, {0, 1, 1}, {0, 0, 9}}, {500, 60, 500}, 0, next, next, true},
        {"a U-turn due stops them", {{0, 7, 1}, {0, 1, 1}, {0, 0, 9}}, {500, 500, 500}, 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_j.turns = c.turns;
        g_j.distance = c.distance;
        g_j.next = c.next;
        auto bm = frame();
        for (int colour : {later, next, passed}) {
            EXPECT_EQ(countNear(*bm, node(b_), 4, colour) > 0, colour == c.atB) << colour;
            EXPECT_EQ(countNear(*bm, node(c_), 4, colour) > 0, colour == c.atC) << colour;
        }
        EXPECT_EQ(countNear(*bm, midBC, 2, c.atB) > 0, c.joined && c.atB != 0);
    }
}

TEST_F(Overlays, AnArrowWhoseSegmentsAreNotInTheLegIsSkippedWithAnError)
{
    g_j.legs = {{segment(0), segment(1)}};
    g_j.ends = {node(c_)};
    g_j.turns = {{0, 1, 1}, {0, 0, 9}};
    g_j.from = {segment(2), segment(1)};
    g_j.to = {segment(1), 0};
    g_j.distance = {500, 500};
    frame();
    EXPECT_TRUE(logged("skip invalid turn start=-1 end=1"));
}

// Told where a leg starts (a ferry boarded there, a ring the car stands on), an instruction has
// no road in: a roundabout's arrow starts with the leg, the others draw none, and none is an error.
TEST_F(Overlays, AnInstructionToldWhereItsLegStartsHasNoRoadIn)
{
    g_j.legs = {{segment(0), segment(1), segment(2)}};
    g_j.ends = {node(3)};
    frame();
    int next = dicolour_getSchemeColour(64);
    struct Case {
        const char *what;
        std::vector<GuideTurn> turns;
        std::vector<uint32_t> from, to;
        bool arrow; // along A-B and on through B
    } cases[] = {
        {"a ferry boarded at the start", {{0, 0, 11}, {0, 0, 9}}, {0, segment(2)}, {segment(0), 0}, false},
        {"a roundabout left two segments on",
         {{0, 0, 2}, {0, 1, 3}, {0, 0, 9}},
         {0, segment(1), segment(2)},
         {segment(0), segment(2), 0},
         true},
        {"a roundabout left where it is told",
         {{0, 0, 2}, {0, 1, 3}, {0, 0, 9}},
         {0, 0, segment(2)},
         {segment(0), segment(0), 0},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_j.turns = c.turns;
        g_j.from = c.from;
        g_j.to = c.to;
        g_j.distance = std::vector<int32_t>(c.turns.size(), 500);
        g_j.distance[0] = 0;
        g_j.next = 0;
        auto bm = frame();
        EXPECT_EQ(countNear(*bm, node(b_), 4, next) > 0, c.arrow);
    }
    EXPECT_FALSE(logged("skip invalid turn"));
}

TEST_F(Overlays, NoJourneyDrawsNoRouteAndNoFlags)
{
    auto bm = frame();
    EXPECT_EQ(countNear(*bm, node(b_), 20, dicolour_getSchemeColour(0)), 0);
    EXPECT_EQ(countNear(*bm, node(c_), 20, 202), 0);
}

TEST_F(Overlays, TheTrailFollowsTheRoadThroughTheSharedNode)
{
    // One sample on the west arm, the next on the north arm: the line turns at the corner B.
    TrailSample p{{kX - 300, kY}, {kX - 300, kY}, 1, 1, 0, segment(0), 1};
    TrailSample s{{kX, kY + 150}, {kX, kY + 150}, 1, 1, 0, segment(1), 1};
    g_j.trail = {p, s};
    SnailTrailCursor c{};
    disnailtr_reset(&c);
    std::vector<std::pair<int, WorldPoint>> got;
    for (int r; (r = disnailtr_nextPosition(&c)) != 0 && got.size() < 20;) got.push_back({r, c.position});
    // p, then the west arm's points after p's up to B, then the north arm from B to s's, then s.
    std::vector<WorldPoint> expected = {p.matched, {kX - 200, kY}, node(b_), node(b_), {kX, kY + 100}, s.matched};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].first, 1) << i;
        EXPECT_EQ(got[i].second.x, expected[i].x) << i;
        EXPECT_EQ(got[i].second.y, expected[i].y) << i;
    }
    auto bm = frame();
    int trail = graph_rgbToPixel(25, 0, 25);
    EXPECT_GT(countNear(*bm, node(b_), 1, trail), 0);
    EXPECT_EQ(countNear(*bm, mid(p.matched, s.matched), 2, trail), 0); // not the chord
}

TEST_F(Overlays, TrailBreaksAtGapsAndSourceChanges)
{
    TrailSample gps{{kX - 300, kY + 50}, {0, 0}, 1, 0, 0, 0, 0};
    TrailSample gap{};
    TrailSample other = gps;
    other.gps.x += 100;
    TrailSample replay = other;
    replay.gps.x += 100;
    replay.source = 3;
    g_j.trail = {gps, gap, other, replay};
    SnailTrailCursor c{};
    disnailtr_reset(&c);
    std::vector<int> results;
    for (int r; (r = disnailtr_nextPosition(&c)) != 0 && results.size() < 10;) results.push_back(r);
    EXPECT_EQ(results, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(c.position.x, replay.gps.x);

    // A shape-point index beyond its segment is logged and the sample's own position used.
    TrailSample bad = g_j.trail[0];
    bad = {{kX - 300, kY}, {kX - 300, kY}, 1, 1, 0, segment(0), 0};
    TrailSample far = bad;
    far.shapeIndex = 40;
    g_j.trail = {bad, far};
    disnailtr_reset(&c);
    int n = 0;
    while (disnailtr_nextPosition(&c) != 0 && n < 100) n++;
    EXPECT_LT(n, 100);
    EXPECT_TRUE(logged("outside its segment"));
}

TEST_F(Overlays, AnAvoidAreaIsFilledOnlyOverItsVisiblePart)
{
    // From the view's centre far to the east.
    g_j.bans = {{kX, kY - 5000, kX + 100000, kY + 5000}};
    auto bm = frame();
    int west = 0, east = 0;
    for (int y = -20; y > -220; y--)
        for (int x = 0; x < 320; x++)
            if (bm->at(x, y) == 86) (x < 155 ? west : east)++;
    EXPECT_EQ(west, 0);
    EXPECT_GT(east, 1000);
}

TEST_F(Overlays, FavouritesInViewAreCentredOnTheirPosition)
{
    static Flag icon(204);
    static WorldPoint in = {kX + 100, kY + 50}, out = {kX + 90000, kY};
    difavour_setEnumerator([](FavouriteMapItem *item, const Rect *, int n) {
        if (n > 1) return 0;
        item->bitmap = &icon.bitmap;
        item->position = n == 0 ? in : out;
        return 1;
    });
    auto bm = frame();
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, in.x, in.y);
    EXPECT_EQ(bm->at(sx, sy), 204);
    EXPECT_EQ(bm->at(sx - 8, sy + 8), 204);
    EXPECT_NE(bm->at(sx - 9, sy), 204);
    EXPECT_EQ(countNear(*bm, in, 7, 204), 15 * 15);
}

// Favourites are seen through as the POI icons are.
TEST_F(Overlays, FavouritesTakeThePoiIconTransparency)
{
    static Flag icon(204);
    static WorldPoint at = {kX + 100, kY + 50};
    difavour_setEnumerator([](FavouriteMapItem *item, const Rect *, int n) {
        item->bitmap = &icon.bitmap;
        item->position = at;
        return n == 0 ? 1 : 0;
    });
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, at.x, at.y);
    auto opaque = frame(16);
    int solid = opaque->at(sx, sy);
    EXPECT_EQ(solid, graph_indexToPixel(204));
    dipoiranklist_setTransparency(128);
    auto seen = frame(16);
    dipoiranklist_setTransparency(0);
    EXPECT_NE(seen->at(sx, sy), solid);
    difavour_setEnumerator(nullptr);
    auto none = frame(16);
    EXPECT_NE(seen->at(sx, sy), none->at(sx, sy)); // a blend of both, neither alone
}

TEST_F(Overlays, TheGpsArrowShowsOnlyWhenSwitchedOnWithAFix)
{
    ASSERT_EQ(gpparse_parseSentence("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,003.1,W*61"), 1);
    ASSERT_TRUE(gpparse_isFixValid());
    WorldPoint fix = {gpparse_getLongitude(), gpparse_getLatitude()};
    display_setCentre(fix.x, fix.y);
    int yellow = graph_rgbToPixel(255, 255, 0);
    auto bm = frame(16);
    EXPECT_EQ(countNear(*bm, fix, 20, yellow), 0);
    diarrow_show();
    bm = frame(16);
    yellow = graph_rgbToPixel(255, 255, 0);
    EXPECT_GT(countNear(*bm, fix, 20, yellow), 10);
    // Course 84.4 degrees: the arrow points east.
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, fix.x, fix.y);
    EXPECT_NE(bm->at(sx + 15, sy), bm->at(sx - 15, sy));
}

TEST_F(Overlays, FrameTimeTextHasOneDecimal)
{
    struct Case {
        uint32_t ms;
        const char *text;
    } cases[] = {{40, "[40 ms  25.0 fr/s]"},
                 {199, "[199 ms  5.0 fr/s]"},
                 {0, "[1 ms  1000.0 fr/s]"},
                 {3, "[3 ms  333.3 fr/s]"},
                 {10001, "[10001 ms  0.0 fr/s]"}};
    for (const Case &c : cases) {
        char text[48];
        difps_formatText(text, sizeof text, c.ms);
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace

// Tests of the display's start-up and frame: the layer order in 2D, the bitmap checks, the
// area background with and without world base maps, the scale gates of the layers, the
// partial redraw, and the queries on the maps and the shown POIs.
#include "engine/display/dicolour.h"
#include "engine/display/difavour.h"
#include "engine/display/diframe.h"
#include "engine/display/diinit.h"
#include "engine/display/dilod.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoiranklist.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/gpparse.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enpigeopriv.h"
#include "engine/mapdata/neighbours.h"
#include "guidef/builtinfonts.h"
#include "mapbitmap.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives whole display frames against fake maps and checks what was drawn, in which order and with
// which pixels. The fixture starts the display; a test then replaces functions in the neighbour
// table with lambdas that append a short string to the shared call log, redraws a bitmap and
// compares the log or the pixels. The lambdas capture nothing, which is why the log and the world
// map's bounds are globals. The log has to be cleared just before the frame under test, or calls
// of earlier frames would be counted too.
std::vector<std::string> g_calls;
Rect g_worldBounds;

// Fake map handles: the tests put these into the engine's map tables.
MapHandle fakeMap(uintptr_t n) { return reinterpret_cast<MapHandle>(n * 64); }
// Inverse of fakeMap: number 20 becomes handle 1280, and 1280 / 64 gives 20 again. The handles
// point at no real map, so a function that receives one must be a fake that does not dereference
// it.
uintptr_t mapNumber(MapHandle m) { return reinterpret_cast<uintptr_t>(m) / 64; }

void record(const std::string &what) { g_calls.push_back(what); }

// Starts the display with a fixed centre and scale, and offers recorders that tests combine:
// recordSteps for the overlay steps, fakeMaps for the map layers. Both run after start-up, so they
// replace what diinit_init has put in the neighbour table.
class Frame : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        g_calls.clear();
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        ASSERT_EQ(diinit_init(), 1);
        // Later checks rest on this centre: a base map that ends at x 1000000 splits the view in
        // the middle, and the bounds of POI map 21 enclose it.
        display_setCentre(1000000, 5000000);
        display_setScale(1000);
    }

    // Every overlay step records its name.
    void recordSteps()
    {
        static const char *const kNames[] = {
            "3d-begin", "names-reset",       "settlements-reset", "label-lines",      "highlights", "sky",
            "3d-flush", "settlements-place", "road-names",        "settlement-names", "car",        "gps-stats"};
        // A step count that no longer matches the name list stops the build. The order of kNames
        // still has to be kept in line with the step numbers by hand.
        static_assert(std::size(kNames) == DISTEP_COUNT);
        // Static storage lets the captureless lambdas reach the strings and keeps them alive after
        // this function returns, when a frame calls the steps.
        static std::string names[DISTEP_COUNT];
        for (int i = 0; i < DISTEP_COUNT; i++) names[i] = kNames[i];
        // One function per step: captureless lambdas indexed at compile time.
        [&]<size_t... I>(std::index_sequence<I...>)
        {
            ((dineighbours_get()->steps[I] = [](Viewport *) { record(names[I]); }), ...);
        }
        (std::make_index_sequence<DISTEP_COUNT>{});
        // The overlays built here show their place by what they ask for first.
        DiNeighbours *n = dineighbours_get();
        // Zero legs leave nothing to draw, yet the question itself marks the layer's place. A 2D
        // frame asks it before the guide and again after the highlights, so the entry shows up
        // twice.
        n->getLegCount = [] {
            record("legs");
            return 0;
        };
        n->getInstrCount = [] {
            record("guide");
            return 0;
        };
        // Recording index 0 alone gives one entry per pass over the samples, however far the
        // caller counts on. The avoid areas and favourites below work the same way.
        n->getTrailSample = [](int i, TrailSample *) {
            if (i == 0) record("trail");
            return 0;
        };
        n->getBanArea = [](int i, Rect *) {
            if (i == 0) record("bans");
            return 0;
        };
        difavour_setEnumerator([](FavouriteMapItem *, const Rect *, int i) {
            if (i == 0) record("favourites");
            return 0;
        });
    }

    // Area, arc and POI maps that record their drawing.
    void fakeMaps(int areas, int arcs, int pois)
    {
        // Numbers from 1 for areas, 10 for arcs and 20 for POI maps keep the kinds apart; more
        // than nine areas or ten arcs would run into the next range.
        for (int i = 0; i < areas; i++) englobal_getPolyMaps()[i] = fakeMap(i + 1);
        for (int i = 0; i < arcs; i++) englobal_getArcMaps()[i] = fakeMap(10 + i);
        for (int i = 0; i < pois; i++) englobal_getPoiMaps()[i] = fakeMap(20 + i);
        englobal_setPolyMapCount(areas);
        englobal_setArcMapCount(arcs);
        englobal_setPoiMapCount(pois);
        DiNeighbours *n = dineighbours_get();
        // Fake maps have no files for the real map queries to read.
        n->isTopoMap = [](MapHandle) { return 0; };
        // By default the fake areas are neither topography nor world maps, so they are drawn as
        // plain polygon maps in passes 0, 1 and 2. BaseMap replaces these answers.
        n->isWorldMap = [](MapHandle) { return 0; };
        // A 0 means that no bounds were given. The layer tests show that such a map is still
        // drawn.
        n->getAreaMapBounds = [](MapHandle, Rect *) { return 0; };
        n->getArcMapBounds = [](MapHandle, Rect *) { return 0; };
        n->drawAreaMap = [](MapHandle m, Viewport *, int detail, int pass) {
            record("area" + std::to_string(mapNumber(m)) + " d" + std::to_string(detail) + " p" + std::to_string(pass));
        };
        n->drawArcMap = [](MapHandle m, Viewport *) { record("arc" + std::to_string(mapNumber(m))); };
        // Must equal the current transform mode, since a POI map of another encoding is left out.
        n->getPoiMapEncoding = [](MapHandle) { return int(la_getTransformMode()); };
        // Appends one entry at (123, 456) with address 0x1000, the values the shown-POI queries
        // must later hand back.
        n->drawPoiMap = [](MapHandle m, Viewport *, int detail, PoiRankList *list) {
            record("poi" + std::to_string(mapNumber(m)) + " d" + std::to_string(detail));
            list->entries[list->count++] = {0, 1, 0, 0, 0, 0, 0, {123, 456}, 0, 0x1000};
        };
        n->collectSettlements = [](MapHandle m, Viewport *, int detail) {
            record("towns" + std::to_string(mapNumber(m)) + " d" + std::to_string(detail));
        };
    }

    // Draws one picture into a fresh bitmap and returns the calls of that frame alone, because the
    // log is cleared right before the redraw. The result is a copy, so a later frame cannot change
    // it.
    std::vector<std::string> drawFrame(int depth = 16, uint32_t scale = 1000)
    {
        display_setScale(scale);
        MapBitmap bm(320, 240, depth);
        g_calls.clear();
        display_redraw(bm.get());
        return g_calls;
    }
};

TEST_F(Frame, LayersRunInTheirOrderIn2D)
{
    recordSteps();
    fakeMaps(1, 1, 1);
    // Route, then guide; flags after the highlights, then trail and avoid areas.
    std::vector<std::string> expected = {"names-reset",
                                         "settlements-reset",
                                         "area1 d0 p0",
                                         "area1 d0 p1",
                                         "area1 d0 p2",
                                         "arc10",
                                         "label-lines",
                                         "legs",
                                         "guide",
                                         "highlights",
                                         "legs",
                                         "trail",
                                         "bans",
                                         "poi20 d1",
                                         "favourites",
                                         "towns20 d0",
                                         "settlements-place",
                                         "road-names",
                                         "settlement-names",
                                         "car",
                                         "gps-stats"};
    // The steps 3d-begin, sky and 3d-flush would be recorded as well, so their absence from the
    // list shows that a 2D frame skips them.
    EXPECT_EQ(drawFrame(), expected);
    EXPECT_EQ(diworld_getShownPoiCount(), 1);
    WorldPoint p;
    uint32_t address = 0;
    ASSERT_EQ(diworld_getShownPoi(&p, &address, 0), 1);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(address, 0x1000u);
    // One POI was added, so index 1 is the first past the end and must give 0.
    EXPECT_EQ(diworld_getShownPoi(&p, &address, 1), 0);
}

// The POI search's lookups at a point ask the display: the POIs of the last picture, its type
// filter, its detail level and its centre.
TEST_F(Frame, PoiSearchSeesThePoisOfTheLastPicture)
{
    fakeMaps(0, 0, 1);
    DiNeighbours *n = dineighbours_get();
    n->isPoiTypeShown = [](int type) { return type == 1 ? 1 : 0; };
    n->selectPoiTypeFilterMap = [](MapHandle m) { return mapNumber(m) == 20 ? 3 : 0; };
    drawFrame();
    const PoiDisplayServices *d = enpigeo_display();
    ASSERT_EQ(d->shownPoiCount(), 1);
    WorldPoint p{};
    uint32_t address = 0;
    d->shownPoi(&p, &address, 0);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 456);
    EXPECT_EQ(address, 0x1000u);
    EXPECT_EQ(d->isTypeShown(1), 1);
    EXPECT_EQ(d->isTypeShown(2), 0);
    EXPECT_EQ(d->selectTypeFilterMap(fakeMap(20)), 3);
    // Compared with the display's own computation for scale 1000 and the current LOD level, not
    // with a fixed number, so the check holds whatever that level is.
    EXPECT_EQ(d->poiDetailLevel(), diworld_getPoiDetailLevel(1000, dilod_getLevel(dilod_get())));
    int32_t x = 0, y = 0;
    d->getCentre(&x, &y);
    EXPECT_EQ(x, 1000000);
    EXPECT_EQ(y, 5000000);
}

// The cases sit on both sides of the limits: arcs are drawn up to and including 600000, POIs up to
// 150000. The detail of area passes 1 and 2 rises from 0 at 120000 through 1 at 150000 and 2 at
// 600000 to 3 at 3000001, while pass 0 leaves 0 just in the 3000001 case.
TEST_F(Frame, LayersGateByScale)
{
    fakeMaps(1, 1, 1);
    struct Case {
        uint32_t scale;
        bool arcs, pois;
        const char *area; // the detail of passes 0, 1, 2
    } cases[] = {
        {600000, true, false, "area1 d0 p0|area1 d2 p1|area1 d2 p2"},
        {600001, false, false, "area1 d0 p0|area1 d2 p1|area1 d2 p2"},
        {150000, true, true, "area1 d0 p0|area1 d1 p1|area1 d1 p2"},
        {150001, true, false, "area1 d0 p0|area1 d1 p1|area1 d1 p2"},
        {3000001, false, false, "area1 d1 p0|area1 d3 p1|area1 d3 p2"},
        {120000, true, true, "area1 d0 p0|area1 d0 p1|area1 d0 p2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        std::vector<std::string> calls = drawFrame(16, c.scale);
        std::string areas;
        bool arcs = false, pois = false;
        for (const std::string &s : calls) {
            // rfind from position 0 is a prefix test. Joining the calls in order lets one string
            // check both the details and the sequence of passes.
            if (s.rfind("area", 0) == 0) areas += (areas.empty() ? "" : "|") + s;
            arcs |= s == "arc10";
            pois |= s.rfind("poi", 0) == 0;
        }
        EXPECT_EQ(areas, c.area);
        EXPECT_EQ(arcs, c.arcs);
        EXPECT_EQ(pois, c.pois);
        // The case at 150001 follows one at 150000 that showed a POI, so a list kept over from the
        // earlier frame would fail here.
        EXPECT_EQ(diworld_getShownPoiCount(), c.pois ? 1 : 0);
    }
}

TEST_F(Frame, TheViewTakesTheBitmapsSizeBeforeTheFrame)
{
    // Taken as a copy, because the display's own rectangle may change with the frames below.
    const Rect full = *display_getVisibleRect();
    int64_t fullWidth = int64_t(full.right) - full.left;
    // A bitmap beyond 320 by 240 does not enlarge the view: 400 by 300 still gives 320 by 240,
    // while the smaller sizes are taken as they are.
    struct Case {
        int w, h;
        uint32_t viewW, viewH;
    } cases[] = {{240, 240, 240, 240}, {400, 300, 320, 240}, {160, 120, 160, 120}};
    for (const Case &c : cases) {
        MapBitmap bm(c.w, c.h, 16);
        display_redraw(bm.get());
        uint32_t w, h;
        display_getViewSize(&w, &h);
        EXPECT_EQ(w, c.viewW);
        EXPECT_EQ(h, c.viewH);
        // The scale spans the larger view side, so the transform is made again for the new
        // size: the visible width stays the scale's, and its east edge projects onto the
        // view's right edge (a stale transform would put it 320 pixels out).
        const Rect *v = display_getVisibleRect();
        EXPECT_NEAR(double(int64_t(v->right) - v->left), double(fullWidth), fullWidth * 0.03) << c.w;
        int32_t cx, cy, sx, sy;
        display_getCentre(&cx, &cy);
        display_worldToScreen(&sx, &sy, v->right, cy);
        EXPECT_NEAR(sx, int(c.viewW), 4) << c.w;
    }
}

TEST_F(Frame, InvalidBitmapsDrawNothing)
{
    recordSteps();
    display_redraw(nullptr);
    GraphBitmap empty{};
    for (int i = 0; i < 6; i++) display_redraw(&empty);
    EXPECT_TRUE(g_calls.empty());
    std::string log = host_debugOutput();
    size_t lines = 0;
    // Resuming one character past a match moves the search on to the next one.
    for (size_t at = log.find("display_update called with invalid map bitmap"); at != std::string::npos;
         at = log.find("display_update called with invalid map bitmap", at + 1))
        lines++;
    // Seven invalid redraws went in, one null and six empty, yet the message appears five times.
    EXPECT_EQ(lines, 5u); // then the throttle line
    EXPECT_NE(log.find("Throttle count"), std::string::npos);

    MapBitmap packed(8, 8, 16);
    // This flag alone makes the bitmap unusable, so the refusal below rests on it.
    packed.get()->compressed = 1;
    display_redraw(packed.get());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(packed.at(0, 0), 0xEEEE);
}

TEST_F(Frame, WithoutBaseMapThePictureIsThePattern)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        MapBitmap bm(320, 240, depth);
        display_redraw(bm.get());
        static const uint8_t rows[4][4] = {
            {0x54, 0xAA, 0xAA, 0xAA}, {0xAA, 0x54, 0xAA, 0x54}, {0xAA, 0xAA, 0x54, 0xAA}, {0xAA, 0x54, 0xAA, 0x54}};
        // Tiles start at the clip's bottom row; the picture's bottom is 240 rows down (a multiple of 4).
        for (int y : {0, -1, -2, -3, -116, -239})
            for (int x : {0, 1, 2, 3, 161, 319}) {
                // Rows count down from 0 to -239, so -y is the distance from the top. For x 161
                // and y -239, 239 % 4 is row 3 and 161 % 4 is column 1, which gives 0x54.
                int row = ((-y) % 4 + 4) % 4, expected = rows[row][x % 4];
                // The table holds palette indices, while a 16-bit surface stores the converted
                // pixel.
                if (depth == 16) expected = graph_indexToPixel(expected);
                EXPECT_EQ(bm.at(x, y), expected) << x << "," << y;
            }
    }
}

// The frame's last step is the receiver statistics the start-up installs: shown, they lie over
// the picture where they are placed; hidden, the picture is the plain pattern.
TEST_F(Frame, TheInstalledGpsStatisticsStepDrawsOverThePicture)
{
    graph_setFontTable(fonts_builtinTable());
    gpparse_setStatsFont(graph_findFont("Tahoma", 10, 1, 0));
    int32_t oldX, oldY;
    gpparse_setStatsPosition(10, -20, &oldX, &oldY);
    MapBitmap plain(320, 240, 16), shown(320, 240, 16);
    display_redraw(plain.get());
    gpparse_setStatsShown(1);
    // Same view and size as the plain picture, with the switch as the sole difference, so
    // differing pixels can be put down to the statistics step.
    display_redraw(shown.get());
    gpparse_setStatsShown(0);
    int changed = 0, elsewhere = 0; // the box hangs below its point
    for (int y = 0; y > -240; y--)
        for (int x = 0; x < 320; x++)
            if (plain.at(x, y) != shown.at(x, y)) (y <= -20 && y > -40 ? changed : elsewhere)++;
    // Rows -20 to -39 hold 20 * 320 = 6400 pixels; more than 500 of them must differ, and none
    // outside those rows.
    EXPECT_GT(changed, 500);
    EXPECT_EQ(elsewhere, 0);
}

class BaseMap : public Frame {
  protected:
    void SetUp() override
    {
        Frame::SetUp();
        // Has to come before the overrides: fakeMaps sets these same three functions, and called
        // later it would turn both maps back into plain ones without bounds.
        fakeMaps(2, 0, 0);
        DiNeighbours *n = dineighbours_get();
        n->isWorldMap = [](MapHandle m) { return mapNumber(m) == 2 ? 1 : 0; };
        n->isTopoMap = [](MapHandle m) { return mapNumber(m) == 1 ? 1 : 0; };
        n->getAreaMapBounds = [](MapHandle, Rect *out) {
            *out = g_worldBounds;
            return 1;
        };
    }
};

TEST_F(BaseMap, AViewInsideTheBaseMapIsClearedWithTheBackground)
{
    g_worldBounds = {-18000000, -9000000, 18000000, 9000000};
    for (int depth : {8, 16}) {
        MapBitmap bm(320, 240, depth);
        dicolour_init(); // the colours of the surface's depth
        display_redraw(bm.get());
        int land = dicolour_getAltitudeColour(0);
        // Columns 0 to 3 take in a full period of the four-pixel pattern, so pattern pixels left
        // behind would show.
        for (int y : {0, -120, -239})
            for (int x : {0, 1, 2, 3, 160, 319}) EXPECT_EQ(bm.at(x, y), land) << depth << " " << x << "," << y;
    }
}

TEST_F(BaseMap, APartlyCoveredViewShowsThePatternBeyondTheMap)
{
    // The base map ends at the view's centre: west of it the pattern, east the background.
    g_worldBounds = {1000000, -9000000, 18000000, 9000000};
    MapBitmap bm(320, 240, 16);
    display_redraw(bm.get());
    int land = dicolour_getAltitudeColour(0);
    // The map's left edge falls on column 160 of 320. Columns 100 and 101 are positions 0 and 1 of
    // the pattern tile, and the rows tested are its rows 0, 0 and 3, so both pattern values are
    // compared with the land colour.
    for (int y : {0, -120, -239}) {
        EXPECT_EQ(bm.at(200, y), land);
        EXPECT_EQ(bm.at(319, y), land);
        EXPECT_NE(bm.at(100, y), land);
        EXPECT_NE(bm.at(101, y), land);
    }
}

TEST_F(BaseMap, HiddenAltitudeClassDimsTheBackgroundAndSkipsTopography)
{
    g_worldBounds = {-18000000, -9000000, 18000000, 9000000};
    dineighbours_get()->isPolyClassVisible = [](int polyClass) { return polyClass == 128 ? 0 : 1; };
    MapBitmap bm(320, 240, 16);
    g_calls.clear();
    display_redraw(bm.get());
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, dicolour_getAltitudeColour(0));
    // Multiplying before dividing keeps the fraction in integers: a channel of 200 becomes 200 *
    // 220 / 256 = 171.
    EXPECT_EQ(bm.at(160, -120), graph_rgbToPixel(r * 220 / 256, g * 220 / 256, b * 220 / 256));
    for (const std::string &s : g_calls) EXPECT_EQ(s.rfind("area1", 0), std::string::npos) << s;
    // Keeps the loop above from passing on an empty log: the world map must still be drawn in pass
    // 1, exactly once.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "area2 d0 p1"), 1);

    // Shown again: topography joins passes 0 and 2 only, before the polygon maps.
    dineighbours_get()->isPolyClassVisible = [](int) { return 1; };
    g_calls.clear();
    // Reuses the same bitmap, so the dimmed pixels of the first picture have to be overwritten
    // with the full colour.
    display_redraw(bm.get());
    std::vector<std::string> expected = {"area1 d0 p0", "area2 d0 p0", "area2 d0 p1", "area1 d0 p2", "area2 d0 p2"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(bm.at(160, -120), dicolour_getAltitudeColour(0));
}

TEST_F(Frame, StartUpStopsAtTheFirstFailingModule)
{
    DiNeighbours *n = dineighbours_get();
    n->init3D = [] {
        record("3d");
        return 0;
    };
    n->initBuildings = [] {
        record("buildings");
        return 1;
    };
    EXPECT_EQ(diinit_init(), 0);
    // No buildings entry: a 0 from the 3D module ends the start-up before the buildings module is
    // reached.
    EXPECT_EQ(g_calls, std::vector<std::string>{"3d"});
    EXPECT_NE(host_debugOutput().find("error initialising di3engi module"), std::string::npos);

    // This version does not record, so the second start logs the buildings alone. It also shows
    // that start-up can be run again after a failure.
    n->init3D = [] { return 1; };
    g_calls.clear();
    EXPECT_EQ(diinit_init(), 1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"buildings"});
}

TEST_F(Frame, PartialRedrawDrawsTheMaskedLayersInOrder)
{
    fakeMaps(1, 1, 1);
    recordSteps();
    Viewport frame;
    diviewport_copyForFrame(display_getViewport(), &frame);
    struct Case {
        // Bit 0x04 brings the three area passes, 0x80 with 0x200 the arcs and settlements, and
        // 0x01 with 0x02 the label lines and POIs.
        uint16_t mask;
        uint32_t options;
        std::vector<std::string> calls;
    } cases[] = {
        {0x04, 0, {"area1 d0 p0", "area1 d0 p1", "area1 d0 p2"}},
        {0x80 | 0x200, 0, {"arc10", "towns20 d0"}},
        {0x01 | 0x02, DIWORLD_OPTION_CALLBACK, {"label-lines", "stage0", "poi20 d1", "stage1"}},
        {0x01 | 0x02, 0, {"label-lines", "poi20 d1"}},
    };
    for (const Case &c : cases) {
        // The callback is set in every case but runs just when the options carry
        // DIWORLD_OPTION_CALLBACK: the last two cases share a mask and differ in the stage entries
        // alone. Stages count from 0, and each call comes after its layer is drawn.
        LayerRequest request{c.options, c.mask, [](LayerRequest *r) { record("stage" + std::to_string(r->stage)); }, 9};
        g_calls.clear();
        diworld_drawLayers(&request, &frame);
        EXPECT_EQ(g_calls, c.calls) << c.mask;
    }
}

// An adjustment of 100 acts like halving the scale: 1400 gives POI level 1 as 700 does, and 1398
// gives 0 as 699 does. The largest 32-bit scale must stay at level 3, so the arithmetic must not
// wrap round to a small value.
TEST_F(Frame, PoiAndSettlementLevelsByScale)
{
    struct Case {
        uint32_t scale;
        int adjust, poi, settlement;
    } cases[] = {{699, 0, 0, 0},    {700, 0, 1, 0},    {2999, 0, 1, 0},     {3000, 0, 2, 0},
                 {6000, 0, 2, 1},   {15000, 0, 3, 1},  {20000, 0, 3, 2},    {50000, 0, 3, 3},
                 {1400, 100, 1, 0}, {1398, 100, 0, 0}, {30000, -100, 3, 2}, {4294967295u, 100, 3, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(diworld_getPoiDetailLevel(c.scale, c.adjust), c.poi) << c.scale << " " << c.adjust;
        EXPECT_EQ(diworld_getSettlementDetailLevel(c.scale, c.adjust), c.settlement) << c.scale << " " << c.adjust;
    }
}

TEST_F(Frame, MapsBoundsTakeInEveryKindAndIconsComeFromTheMapAroundTheView)
{
    Rect r;
    diworld_getMapsBounds(&r);
    EXPECT_LT(r.right, r.left); // empty
    fakeMaps(1, 1, 2);
    DiNeighbours *n = dineighbours_get();
    n->getAreaMapBounds = [](MapHandle, Rect *out) {
        *out = {0, 0, 10, 10};
        return 1;
    };
    n->getArcMapBounds = [](MapHandle, Rect *out) {
        *out = {-5, 3, 4, 30};
        return 1;
    };
    // POI map 20 lies elsewhere, map 21 around the view centre; both know "fuel".
    n->getPoiMapBounds = [](MapHandle m, Rect *out) {
        *out = mapNumber(m) == 20 ? Rect{100, 100, 200, 200} : Rect{900000, 4900000, 1100000, 5100000};
        return 1;
    };
    static GraphBitmap icons[2];
    n->getPoiMapIcon = [](MapHandle m, const char *name) -> GraphBitmap * {
        // Map 20 hands out icons[0] and map 21 icons[1], so the returned address tells which map
        // answered.
        if (std::string(name) == "fuel") return &icons[mapNumber(m) - 20];
        if (std::string(name) == "atm" && mapNumber(m) == 20) return &icons[0];
        return nullptr;
    };
    diworld_getMapsBounds(&r);
    // The union takes left -5 from the arc map, bottom 0 from the area map, and right and top from
    // POI map 21.
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 1100000);
    EXPECT_EQ(r.top, 5100000);
    // Both POI maps know this name; map 21 wins because its bounds hold the view's centre,
    // although map 20 comes first in the table.
    EXPECT_EQ(diworld_findPoiIcon("fuel"), &icons[1]);
    // Map 20 alone knows this name, and lying away from the centre does not keep its icon from
    // being found.
    EXPECT_EQ(diworld_getPoiIcon("atm"), &icons[0]);
    EXPECT_EQ(diworld_findPoiIcon("zoo"), nullptr);
    // A POI map of another text encoding is never drawn: its bounds are left out.
    n->getPoiMapEncoding = [](MapHandle m) {
        return static_cast<int>(mapNumber(m) == 21 ? la_getTransformMode() + 1 : la_getTransformMode());
    };
    diworld_getMapsBounds(&r);
    // With map 21 left out, the largest right and top are those of POI map 20.
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.top, 200);
}

} // namespace

// Tests of the road layer on a small written map: road fill and border where the roads
// project, one-way arrows only on long enough one-way roads, the no-entry sign by its switch,
// balanced sector locks, the segment's points, and a broken segment group refused with a log line;
// in 3D, classes and the minor network left out by distance and a far map walked in its coarse set;
// the bounds of the maps drawn, which leave out a road map of another text code.
#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/dicolour.h"
#include "engine/display/dilod.h"
#include "engine/display/diframe.h"
#include "engine/display/diinit.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "engine/display/diworld.h"
#include "engine/general/enlog.h"
#include "engine/mapdata/enformat.h"
#include "engine/display/di3dcalls.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"
#include "engine/mapdata/tests/mapfixture.h"
#include "mapbitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kX = 1000000, kY = 5000000;
int g_billboards;

class RoadLayer : public MapFixture {
  protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        g_billboards = 0;
        dineighbours_get()->drawBillboard = [](const GraphBitmap *, WorldPoint, Viewport *) { g_billboards++; };
        // The main road runs across the whole view in one segment whose first node lies far
        // west of it: only the margin its length gives lets it through.
        int a = map_.addNode(kX - 1500, kY), b = map_.addNode(kX + 1500, kY);
        map_.addSegment(a, b, 0, "HIGH STREET");
        int c = map_.addNode(kX - 600, kY + 150), d = map_.addNode(kX + 600, kY + 150);
        map_.addSegment(c, d, 3, "MILL LANE", "#B12");
        map_.segments.back().flags = 2; // one way, toward its second node (east)
        int e = map_.addNode(kX - 40, kY - 150), f = map_.addNode(kX + 40, kY - 150);
        map_.addSegment(e, f, 3);
        map_.segments.back().flags = 1; // one way but only about 57 m long
        int g = map_.addNode(kX - 300, kY - 60), h = map_.addNode(kX + 300, kY - 60);
        map_.addSegment(g, h, 4);
        map_.segments.back().flags = 3; // closed both ways
        // A bent street: 15 shape points and a second node.
        int i = map_.addNode(kX + 200, kY + 250), j = map_.addNode(kX + 400, kY + 250);
        map_.addSegment(i, j, 5);
        for (int k = 0; k < 15; k++) map_.segments.back().shape.push_back({kX + 210 + 12 * k, kY + 250 + (k % 2) * 6});
        written_ = mapgen::writeRoadMap(map_);
        addMap(map_.fileName, written_.image);
        ASSERT_EQ(startEngine(), 1);
        ASSERT_EQ(diinit_init(), 1);
        display_setCentre(kX, kY);
        display_setScale(1000);
    }

    // Draws a frame at the depth; the colours are those of that depth.
    std::unique_ptr<MapBitmap> frame(int depth)
    {
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        dicolour_init();
        display_redraw(bm->get());
        return bm;
    }

    mapgen::RoadMap map_;
    mapgen::WrittenRoadMap written_;
};

TEST_F(RoadLayer, RoadsHaveTheirFillWithTheBorderAlikeOnBothSides)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        auto bm = frame(depth);
        const RoadStyle *rs = diviewport_getRoadStyle();
        int fill = rs->fill[0], border = rs->border[0];
        ASSERT_NE(fill, border);
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, kX, kY);
        ASSERT_EQ(sy, -120);
        // Class 0 at scale 1000: fill half width 2, border half width 4; the anti-aliased
        // bands cover the 2w + 1 rows about the centre line, and a level road's sides fall on
        // pixel boundaries: the fill on sy + 2 .. sy - 2, the border on the two rows either side,
        // alike above and below, and nothing of it beyond.
        ASSERT_EQ(diroadstyle_getWidth(rs, 0), 2);
        for (int x : {10, sx, 300}) {
            for (int y : {sy + 2, sy + 1, sy, sy - 1, sy - 2}) EXPECT_EQ(bm->at(x, y), fill) << x << "," << y;
            for (int y : {sy + 3, sy - 3, sy + 4, sy - 4}) EXPECT_EQ(bm->at(x, y), border) << x << "," << y;
            EXPECT_EQ(bm->at(x, sy + 5), bm->at(x, sy - 5)) << x;
            EXPECT_NE(bm->at(x, sy + 5), border) << x;
            EXPECT_NE(bm->at(x, sy + 5), fill) << x;
        }
    }
}

TEST_F(RoadLayer, OneWayArrowsOnlyOnLongOneWaysAndNoEntryByItsSwitch)
{
    frame(16);
    const OneWayBuffer *buf = diviewport_getOneWayBuffer();
    ASSERT_EQ(buf->count, 2);
    // The long one-way (east) and the road closed both ways; the 57 m one-way has no arrow.
    int arrows = 0, closed = 0;
    for (int i = 0; i < buf->count; i++) {
        const OneWayEntry &e = buf->entries[i];
        if (e.against && e.along) {
            closed++;
            EXPECT_EQ(e.position.y, kY - 60);
        } else {
            arrows++;
            EXPECT_EQ(e.direction, 64);
            EXPECT_EQ(e.position.y, kY + 150);
        }
    }
    EXPECT_EQ(arrows, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(g_billboards, 1);

    dionewaybuffer_setNoEntryShown(0);
    frame(16);
    EXPECT_EQ(g_billboards, 1);

    // At scale 1200 and above no arrows are collected.
    display_setScale(1200);
    frame(16);
    EXPECT_EQ(buf->count, 0);
}

TEST_F(RoadLayer, TheArrowIsDrawnOnTheLongOneWayOnly)
{
    // A one-way arrow of one palette index, so its pixels can be told from the roads'.
    static std::vector<uint8_t> arrow(14 * 11, 205);
    static GraphBitmap bitmap{};
    bitmap.width = 14;
    bitmap.height = 11;
    bitmap.depth = 8;
    bitmap.data = arrow.data();
    dineighbours_get()->findBitmap = [](const char *name) -> const GraphBitmap * {
        return std::string(name) == "arrow_trans" ? &bitmap : nullptr;
    };
    auto bm = frame(8);
    auto arrowPixelsNear = [&](int32_t x, int32_t y) {
        int32_t sx, sy, n = 0;
        display_worldToScreen(&sx, &sy, x, y);
        for (int dy = -8; dy <= 8; dy++)
            for (int dx = -8; dx <= 8; dx++) n += bm->at(sx + dx, sy + dy) == 205;
        return n;
    };
    EXPECT_GT(arrowPixelsNear(kX, kY + 150), 60); // the long one-way's middle
    EXPECT_EQ(arrowPixelsNear(kX, kY - 150), 0);  // the 57 m one-way
}

TEST_F(RoadLayer, TheEngineReadsTheLastPicturesRoadLevel)
{
    EXPECT_EQ(diroad_getDisplayedRoadLevel(), 7); // no picture yet: every class
    struct Case {
        uint32_t scale;
        int level;
    } cases[] = {{1000, 6}, {800, 7}, {100000, 0}};
    for (const Case &c : cases) {
        display_setScale(c.scale);
        frame(16);
        EXPECT_EQ(diroad_getDisplayedRoadLevel(), c.level) << c.scale;
    }
}

TEST_F(RoadLayer, TheOneWayBufferStopsAtItsBound)
{
    OneWayBuffer buf;
    dionewaybuffer_clear(&buf);
    for (int i = 0; i < DIONEWAYBUFFER_SIZE + 5; i++) dionewaybuffer_add(&buf, i & 0xFF, 1, 0, {kX + i, kY});
    EXPECT_EQ(buf.count, DIONEWAYBUFFER_SIZE);
    EXPECT_TRUE(dionewaybuffer_isFull(&buf));
    EXPECT_EQ(buf.entries[DIONEWAYBUFFER_SIZE - 1].position.x, kX + DIONEWAYBUFFER_SIZE - 1);
}

TEST_F(RoadLayer, ArrowThresholdIsThirtyFivePixelsOfMetres)
{
    Viewport vp = *display_getViewport();
    struct Case {
        uint32_t scale, width, height, metres;
    } cases[] = {{1000, 320, 240, 109},
                 {320, 320, 240, 35},
                 {100000, 320, 240, 10937},
                 {1000, 240, 320, 109},
                 {16777216, 320, 240, 1835008}};
    for (const Case &c : cases) {
        vp.scale = c.scale;
        vp.viewWidth = c.width;
        vp.viewHeight = c.height;
        EXPECT_EQ(diroadstyle_oneWayMinLength(&vp), c.metres) << c.scale;
    }
}

TEST_F(RoadLayer, SectorLocksBalanceAfterEveryFrame)
{
    // The road finder keeps its two most recent sectors locked; everything else is released.
    int before = svm_getLockedCount();
    for (uint32_t scale : {50u, 1000u, 20000u, 600000u, 1000u, 50u}) {
        display_setScale(scale);
        frame(16);
        EXPECT_LE(svm_getLockedCount(), before + 2) << scale;
    }
}

TEST_F(RoadLayer, NothingIsDrawnOutsideThePicture)
{
    // A bitmap larger than the screen: the view takes the screen's size and the frame may
    // touch only that part; guard bands around the pixels catch writes beyond the bitmap.
    constexpr int kW = 400, kH = 300, kGuard = 1024;
    constexpr uint16_t kUntouched = 0xA5A5;
    std::vector<uint16_t> pixels(kW * kH + 2 * kGuard, kUntouched);
    GraphBitmap bm{};
    bm.width = kW;
    bm.height = kH;
    bm.depth = 16;
    bm.data = pixels.data() + kGuard;
    DisplaySurface screen(4, 4, 16);
    dicolour_init();
    for (int rotation : {0, 37, 64, 200})
        for (uint32_t scale : {50u, 1000u, 20000u, 600000u}) {
            display_setRotation(rotation);
            display_setScale(scale);
            display_redraw(&bm);
            int outside = 0;
            for (int row = 0; row < kH; row++)
                for (int x = 0; x < kW; x++)
                    if ((x >= 320 || row >= 240) && pixels[size_t(kGuard + row * kW + x)] != kUntouched) outside++;
            for (int i = 0; i < kGuard; i++)
                outside += (pixels[size_t(i)] != kUntouched) + (pixels[pixels.size() - 1 - size_t(i)] != kUntouched);
            EXPECT_EQ(outside, 0) << rotation << " " << scale;
            EXPECT_NE(pixels[size_t(kGuard + 120 * kW + 160)], kUntouched); // the picture itself was drawn
        }
}

TEST_F(RoadLayer, ASegmentGivesItsSeventeenPoints)
{
    const mapgen::Segment &ms = map_.segments.back();
    RoadSegment s;
    ASSERT_EQ(road_getSegment(&s, mapfile_getMapStart(englobal_getRoadMaps()[0]) + written_.segmentOffset.back()), 1);
    ASSERT_EQ(disegment_getPointCount(&s), 17);
    WorldPoint points[20];
    int count = 20;
    Rect bounds;
    ASSERT_EQ(disegment_getPoints(&s, points, &count, &bounds), 1);
    ASSERT_EQ(count, 17);
    EXPECT_EQ(points[0].x, map_.nodes[size_t(ms.end1)].pos.x);
    EXPECT_EQ(points[16].x, map_.nodes[size_t(ms.end2)].pos.x);
    for (int k = 0; k < 15; k++) {
        EXPECT_EQ(points[k + 1].x, ms.shape[size_t(k)].x);
        EXPECT_EQ(points[k + 1].y, ms.shape[size_t(k)].y);
    }
    WorldPoint p;
    ASSERT_EQ(disegment_getPoint(&s, 7, &p), 1);
    EXPECT_EQ(p.x, points[7].x);
    EXPECT_EQ(disegment_getPoint(&s, 17, &p), 0);
    count = 16; // more points than asked for
    EXPECT_EQ(disegment_getPoints(&s, points, &count, &bounds), 0);
    EXPECT_EQ(bounds.left, map_.nodes[size_t(ms.end1)].pos.x);
}

// In 3D a segment is drawn straight when even its nearer end lies at least threshold 3 deep
// on the ground: the bent street straightens as the camera looks at it from farther off.
TEST_F(RoadLayer, In3DOnlyFarSegmentsAreStraight)
{
    RoadSegment s;
    ASSERT_EQ(road_getSegment(&s, mapfile_getMapStart(englobal_getRoadMaps()[0]) + written_.segmentOffset.back()), 1);
    di3Dengi_set3DMode(1);
    di3Dengi_setTiltAngle(30);
    di3Dengi_setHeading(0);
    di3Dengi_setCentre(kY + 250, kX + 300); // latitude first
    Viewport v{};
    v.is3D = 1;
    v.camera = di3Dengi_getCamera();
    int straight = 0, bent = 0;
    for (int32_t distance : {300, 1000, 4000, 20000, 80000}) {
        di3Dengi_setCameraDistance(distance);
        di3Dengi_beginFrame();
        const int32_t threshold = dilod_threshold(dilod_get(), 3);
        ASSERT_GT(threshold, 0);
        WorldPoint a, b;
        ASSERT_EQ(disegment_getPoint(&s, 0, &a), 1);
        ASSERT_EQ(disegment_getPoint(&s, 16, &b), 1);
        const int32_t near = std::min(di3Dengi_getGroundDepth(a.x, a.y), di3Dengi_getGroundDepth(b.x, b.y));
        const int want = near >= threshold ? 1 : 0;
        EXPECT_EQ(diroadstyle_isSimplified(diviewport_getRoadStyle(), &s, &v), want) << distance << " depth " << near;
        (want ? straight : bent)++;
    }
    EXPECT_GT(straight, 0);
    EXPECT_GT(bent, 0);
    di3Dengi_set3DMode(0);
}

TEST_F(RoadLayer, NamesReadTheRoadNumberFirst)
{
    struct Case {
        int segment;
        const char *name1, *name2;
    } cases[] = {{0, "HIGH STREET", ""}, {1, "", "#B12"}, {2, "", ""}};
    uint32_t base = mapfile_getMapStart(englobal_getRoadMaps()[0]);
    for (const Case &c : cases) {
        RoadSegment s;
        ASSERT_EQ(road_getSegment(&s, base + written_.segmentOffset[size_t(c.segment)]), 1);
        char name1[ROAD_NAME_SIZE], name2[ROAD_NAME_SIZE];
        int len1 = -1, len2 = -1;
        disegment_getNames(&s, name1, name2, &len1, &len2);
        EXPECT_EQ(mapgen::fromTextCode(name1, map_.encoding), c.name1) << c.segment;
        EXPECT_EQ(mapgen::fromTextCode(name2, map_.encoding), c.name2) << c.segment;
        EXPECT_EQ(len1, int(std::strlen(c.name1)));
        EXPECT_EQ(len2, int(std::strlen(c.name2)));
    }
}

TEST_F(RoadLayer, ABrokenSegmentGroupStopsItsSectorWithAnError)
{
    MapHandle map = englobal_getRoadMaps()[0];
    uint8_t *sector = svm_getSector(map[FMT_RC_SECTOR_TABLE].address, SECTOR_ROAD);
    ASSERT_NE(sector, nullptr);
    svm_lockSector(sector); // keep the patched header in sector memory
    sector[FMT_RS_GROUP_END] = 0xFF;
    sector[FMT_RS_GROUP_END + 1] = 0xFF;
    Viewport vp;
    diviewport_copyForFrame(display_getViewport(), &vp);
    EXPECT_EQ(diroadsector_draw(sector, 0, 7, &vp, 0), 0);
    EXPECT_TRUE(logged("segment group 0 outside its data"));
    svm_unlockSector(sector);
}

// The 3D walk on two straight roads running away from the camera in 50-unit segments: a minor
// one (class 7) and a major one (class 1). Near the car both are drawn; beyond the distance the
// class limits allow a minor road, only the major one is.
class RoadLayer3D : public MapFixture {
  protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        if (farEast_) {
            // Small sectors, and a minor and a major road east of the camera far ahead: their
            // sectors' boxes lie wholly beside the camera, so their distance is their own.
            map_.sectorSide = 1024;
            for (int32_t x : {3500, 3600}) {
                int from = map_.addNode(kX + x, kY + 1500);
                for (int32_t y = 1600; y <= 9000; y += 100) {
                    int to = map_.addNode(kX + x, kY + y);
                    map_.addSegment(from, to, x == 3500 ? 6 : 1);
                    from = to;
                }
            }
        }
        for (int32_t x : {-60, 60}) {
            int from = map_.addNode(kX + x, kY - 200);
            for (int32_t y = -150; y <= 6000; y += 50) {
                int to = map_.addNode(kX + x, kY + y);
                map_.addSegment(from, to, x < 0 ? 7 : 1);
                from = to;
            }
        }
        // Three segments of the major network well east: the coarse sector set holds only them.
        int from = map_.addNode(kX + 2000, kY, 1);
        for (int32_t y = 1000; y <= 3000; y += 1000) {
            int to = map_.addNode(kX + 2000, kY + y, 1);
            map_.addSegment(from, to, 1);
            from = to;
        }
        addMap(map_.fileName, mapgen::writeRoadMap(map_).image);
        ASSERT_EQ(startEngine(), 1);
        ASSERT_EQ(diinit_init(), 1);
        display_setCentre(kX, kY);
        display_setScale(1000);
        di3Dengi_set3DMode(1);
        di3Dengi_setCameraDistance(700);
    }
    void TearDown() override
    {
        di3Dengi_set3DMode(0);
        MapFixture::TearDown();
    }
    mapgen::RoadMap map_;
    bool farEast_ = false;
};

class RoadLayer3DFarEast : public RoadLayer3D {
  protected:
    RoadLayer3DFarEast() { farEast_ = true; }
};

TEST_F(RoadLayer3D, FarMinorRoadsAreLeftOutByTheirDistance)
{
    auto bm = std::make_unique<MapBitmap>(320, 240, 16);
    dicolour_init();
    display_redraw(bm->get());
    const Camera3D &c = *di3Dengi_getCamera();
    // Something drawn within a pixel of where a road point projects: the picture there differs
    // from the background 20 pixels farther out (the background pattern repeats every 2). Rows
    // near the horizon are left out: the far ground fades there.
    auto drawnAt = [&](int32_t x, int32_t y, int away) {
        ScreenPoint p = di3Dengi_projectGroundPoint(kX + x - c.cameraX, kY + y - c.cameraY);
        for (int ex = -1; ex <= 1; ex++)
            for (int ey = -1; ey <= 1; ey++)
                if (bm->at(p.x + ex, p.y + ey) != bm->at(p.x + ex + away, p.y + ey)) return true;
        return false;
    };
    const int32_t minorLimit = dilod_threshold(dilod_get(), 8 + 7), majorLimit = dilod_threshold(dilod_get(), 8 + 1);
    ASSERT_LT(minorLimit, majorLimit);
    int nearMinor = 0, farMinor = 0, farMajor = 0, farChecked = 0;
    for (int32_t y = -100; y <= 6000; y += 5) {
        const int32_t depth = di3Dengi_getGroundDepth(kX - 60, kY + y);
        ScreenPoint p = di3Dengi_projectGroundPoint(kX - 60 - c.cameraX, kY + y - c.cameraY);
        if (depth <= 0 || p.x < 25 || p.x > 295 || p.y > -2 || p.y < -237 || p.y > di3Dlayr_getHorizonRow() - 12)
            continue;
        if (depth < minorLimit - 40) nearMinor += drawnAt(-60, y, -20);
        if (depth > minorLimit + 100 && depth < majorLimit - 40) {
            farChecked++;
            farMinor += drawnAt(-60, y, -20);
            farMajor += drawnAt(60, y, 20);
        }
    }
    EXPECT_GT(nearMinor, 3);
    ASSERT_GT(farChecked, 3) << "no ground between the two class limits in view";
    EXPECT_EQ(farMinor, 0);
    EXPECT_EQ(farMajor, farChecked);
}

// Each level-0 sector in view, drawn at a network level with no class limit by distance.
struct SectorDraw {
    int32_t depth, factor;
    int minor, major; // segments drawn of network levels 2 and 0
};
std::vector<SectorDraw> drawSectorsAtLevels(Viewport *vp)
{
    std::vector<SectorDraw> out;
    MapHandle map = englobal_getRoadMaps()[0];
    for (uint32_t k = 0; k < mapfile_chunkRecords(map, FMT_RC_SECTOR_TABLE); k++) {
        uint8_t *sector = svm_getSector(map[FMT_RC_SECTOR_TABLE].address + k * FMT_RS_SIZE, SECTOR_ROAD);
        if (sector == nullptr) continue;
        svm_lockSector(sector);
        Rect box;
        diroadsector_getBounds(sector, &box);
        SectorDraw d{};
        di3Dengi_getRectDepthFactor(&box, &d.depth, &d.factor);
        d.minor = diroadsector_draw(sector, 2, 7, vp, 0);
        d.major = diroadsector_draw(sector, 0, 7, vp, 0);
        svm_unlockSector(sector);
        if (d.major > 0) out.push_back(d);
    }
    return out;
}

TEST_F(RoadLayer3DFarEast, FarSectorsLeaveOutTheMinorNetworkWhateverTheClassLimit)
{
    auto bm = std::make_unique<MapBitmap>(320, 240, 16);
    dicolour_init();
    display_redraw(bm->get());
    Viewport vp;
    diviewport_copyForFrame(display_getViewport(), &vp);
    ASSERT_TRUE(vp.is3D);
    // The minor network's distance, for a sector's depth factor (128 = 1.0).
    const int64_t limit = dilod_threshold(dilod_get(), 2);
    int nearSectors = 0, farSectors = 0;
    for (const SectorDraw &d : drawSectorsAtLevels(&vp)) {
        if (d.depth >= (d.factor * limit) >> 7) {
            farSectors++;
            EXPECT_EQ(d.minor, 0) << "depth " << d.depth;
        } else {
            nearSectors++;
            EXPECT_GT(d.minor, 0) << "depth " << d.depth;
        }
    }
    EXPECT_GT(nearSectors, 0);
    EXPECT_GT(farSectors, 0);
}

TEST_F(RoadLayer3D, AMapWhoseNearestPartIsFarIsWalkedInItsCoarseSet)
{
    MapHandle map = englobal_getRoadMaps()[0];
    Rect bounds;
    ASSERT_TRUE(diroadmap_getBounds(map, &bounds));
    // Visited records of the whole map at network level 0, with the set chosen by distance.
    auto visited = [&](int32_t distance, bool *far) {
        di3Dengi_setCameraDistance(distance);
        auto bm = std::make_unique<MapBitmap>(320, 240, 16);
        dicolour_init();
        display_redraw(bm->get());
        Viewport vp;
        diviewport_copyForFrame(display_getViewport(), &vp);
        int32_t d, f;
        di3Dengi_getRectDepthFactor(&bounds, &d, &f);
        const int64_t limit = dilod_threshold(dilod_get(), 1);
        *far = d >= ((int64_t(f) * limit) >> 7);
        int before = distats_counters.segmentsVisited;
        diroadmap_drawLevel(map, 4, 0, 7, &vp, 0);
        return distats_counters.segmentsVisited - before;
    };
    bool far = true;
    EXPECT_GT(visited(700, &far), 3) << "the detailed sectors near the car";
    EXPECT_FALSE(far);
    int coarse = visited(20000, &far);
    ASSERT_TRUE(far);
    EXPECT_GT(coarse, 0);
    EXPECT_LE(coarse, 3) << "only the major network's three segments";
}

// The browse map is kept inside the bounds of the maps drawn: a road map of another text code is
// never drawn, so its bounds are left out until the text code is its own.
class MapsBounds : public MapFixture {};

TEST_F(MapsBounds, RoadMapOfAnotherTextCodeIsLeftOut)
{
    mapgen::TownOptions near;
    near.prefix = "NEAR";
    mapgen::TownOptions far = near;
    far.prefix = "FARR";
    far.x += 500000;
    mapgen::RoadMap a = mapgen::makeTown(near), b = mapgen::makeTown(far);
    b.encoding = 0;
    addMap(a.fileName, mapgen::writeRoadMap(a).image);
    addMap(b.fileName, mapgen::writeRoadMap(b).image);
    ASSERT_EQ(startEngine(), 2);
    ASSERT_EQ(diinit_init(), 1);
    Rect bounds[2];
    for (int i = 0; i < 2; i++) ASSERT_TRUE(diroadmap_getBounds(englobal_getRoadMaps()[i], &bounds[i]));
    ASSERT_LT(bounds[0].right, bounds[1].left);
    for (int encoding : {1, 0}) {
        setLanguageEncoding(encoding);
        const Rect &own = bounds[encoding == 1 ? 0 : 1];
        Rect r;
        diworld_getMapsBounds(&r);
        EXPECT_EQ(r.left, own.left) << encoding;
        EXPECT_EQ(r.bottom, own.bottom) << encoding;
        EXPECT_EQ(r.right, own.right) << encoding;
        EXPECT_EQ(r.top, own.top) << encoding;
    }
}

} // namespace

// Road segments for routing on a small written map: shapes both ways, partial shapes, heading
// vectors (also south of the equator), manoeuvre records and the name and traffic utilities.
#include "routemap.h"

#include "engine/general/gelookup.h"
#include "engine/routing/rtroadsegment.h"

namespace {

class RoadSegmentTest : public RouteMapFixture {
  protected:
    int bent = -1, straight = -1, cross = -1;
    int32_t x0 = 1000000, y0 = 5000000;

    // A segment bent through two shape points, a straight one after it and a crossing one,
    // with a prohibition from the bent into the crossing segment.
    void build()
    {
        m.places.push_back({});
        int a = m.addNode(x0, y0), b = m.addNode(x0 + 1000, y0), c = m.addNode(x0 + 2000, y0),
            d = m.addNode(x0 + 1000, y0 + 800);
        bent = m.addSegment(a, b, 5, "BENT");
        m.segments[static_cast<size_t>(bent)].shape = {{x0 + 300, y0 + 300}, {x0 + 700, y0 + 300}};
        straight = m.addSegment(b, c, 5, "STRAIGHT");
        cross = m.addSegment(b, d, 4, "CROSS");
        m.manoeuvres.push_back({b, 2, {bent, cross}});
        write();
    }
    static std::vector<std::pair<int32_t, int32_t>> points(const SegmentShape &s)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (uint32_t i = 0; i < s.count; ++i) out.emplace_back(s.points[i].x, s.points[i].y);
        return out;
    }
};

TEST_F(RoadSegmentTest, ShapesInEitherDirection)
{
    build();
    RoadSegment s;
    ASSERT_EQ(road_getSegment(&s, seg(bent)), 1);
    SegmentShape shape;
    ASSERT_EQ(rtroadsegment_getShape(&s, 0, &shape), 1);
    std::vector<std::pair<int32_t, int32_t>> forward = {
        {x0, y0}, {x0 + 300, y0 + 300}, {x0 + 700, y0 + 300}, {x0 + 1000, y0}};
    EXPECT_EQ(points(shape), forward);
    EXPECT_EQ(shape.reversed, 0);
    ASSERT_EQ(rtroadsegment_getShape(&s, 1, &shape), 1);
    std::vector<std::pair<int32_t, int32_t>> backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(points(shape), backward);
    EXPECT_EQ(shape.reversed, 1);
    ASSERT_EQ(rtroadsegment_getShapeById(seg(straight), &shape), 1);
    EXPECT_EQ(shape.count, 2u);
}

TEST_F(RoadSegmentTest, PartialShapes)
{
    build();
    struct Case {
        WorldPoint from, to;
        std::vector<std::pair<int32_t, int32_t>> want;
        uint8_t reversed;
    };
    const Case cases[] = {
        // Both on the middle piece: just the two points, either way.
        {{x0 + 400, y0 + 310}, {x0 + 600, y0 + 290}, {{x0 + 400, y0 + 310}, {x0 + 600, y0 + 290}}, 0},
        {{x0 + 600, y0 + 300}, {x0 + 400, y0 + 300}, {{x0 + 600, y0 + 300}, {x0 + 400, y0 + 300}}, 1},
        // From the first piece to the last: both bends between.
        {{x0 + 100, y0 + 100},
         {x0 + 900, y0 + 100},
         {{x0 + 100, y0 + 100}, {x0 + 300, y0 + 300}, {x0 + 700, y0 + 300}, {x0 + 900, y0 + 100}},
         0},
        {{x0 + 900, y0 + 100},
         {x0 + 100, y0 + 100},
         {{x0 + 900, y0 + 100}, {x0 + 700, y0 + 300}, {x0 + 300, y0 + 300}, {x0 + 100, y0 + 100}},
         1},
        // From a node: the node is not repeated.
        {{x0, y0}, {x0 + 500, y0 + 300}, {{x0, y0}, {x0 + 300, y0 + 300}, {x0 + 500, y0 + 300}}, 0},
    };
    for (const Case &c : cases) {
        SegmentShape shape;
        ASSERT_EQ(rtroadsegment_getPartialShapeById(seg(bent), &c.from, &c.to, &shape), 1);
        EXPECT_EQ(points(shape), c.want);
        EXPECT_EQ(shape.reversed, c.reversed);
    }
}

TEST_F(RoadSegmentTest, HeadingVectorsAndAForeignNode)
{
    build();
    RoadSegment s;
    ASSERT_EQ(road_getSegment(&s, seg(bent)), 1);
    WorldPoint v;
    int32_t cosBand = gelookup_cosLatitude(gelookup_latitudeBand(y0)), cosEquator = gelookup_cosLatitude(0);
    // From the first node: toward the first bend (300, 300); from the second: toward the last.
    ASSERT_EQ(rtroadsegment_getHeadingVector(&s, node(0), &v), 1);
    EXPECT_EQ(v.x, (300 * cosBand) >> 12);
    EXPECT_EQ(v.y, (300 * cosEquator) >> 12);
    ASSERT_EQ(rtroadsegment_getHeadingVector(&s, node(1), &v), 1);
    EXPECT_EQ(v.x, (-300 * cosBand) >> 12);
    EXPECT_EQ(v.y, (300 * cosEquator) >> 12);
    v = {5, 5};
    EXPECT_EQ(rtroadsegment_getHeadingVector(&s, node(3), &v), 0);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_TRUE(logged("segment does not have specified node"));
}

TEST(LatitudeBand, NorthAndSouthAlikeAndClamped)
{
    struct Case {
        int32_t latitude;
        int band;
    };
    const Case cases[] = {{0, 0},        {65535, 0},     {65536, 1},       {-65536, 1},     {-5000000, 76},
                          {5000000, 76}, {9000000, 137}, {INT32_MIN, 137}, {INT32_MAX, 137}};
    for (const Case &c : cases) EXPECT_EQ(gelookup_latitudeBand(c.latitude), c.band) << c.latitude;
}

// A segment of the neighbouring map met through a glue node carries that node, which lies
// in another map, as its end: its shape and heading still start at the node.
TEST_F(RoadSegmentTest, SegmentMetThroughAGlueNode)
{
    mapgen::TownOptions a, b;
    gluedTowns(&a, &b, 0);
    mapgen::RoadMap west = mapgen::makeTown(a);
    mapgen::RoadMap east = mapgen::makeTown(b);
    mapgen::WrittenRoadMap ww = mapgen::writeRoadMap(west), we = mapgen::writeRoadMap(east);
    addMap(west.fileName, ww.image);
    addMap(east.fileName, we.image);
    ASSERT_EQ(startEngine(), 2);
    MapHandle *maps = englobal_getRoadMaps();
    uint32_t address = mapfile_getMapStart(maps[0]) + ww.nodeOffset[static_cast<size_t>(a.streetsX - 1)];
    uint32_t partner = mapfile_getMapStart(maps[1]) + we.nodeOffset[0];
    RoadNode other;
    ASSERT_EQ(road_getNodeEx(&other, partner, 0), 1);
    int count = static_cast<int>(other.flags & 0xF);
    ASSERT_GT(count, 0);
    WorldPoint at;
    ASSERT_EQ(road_getNodePosition(&at, address), 1);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        RoadSegment s;
        ASSERT_EQ(road_getSegmentAtNode(&s, other.segments[i], address), 1);
        uint32_t far = s.end1 == address ? s.end2 : s.end1;
        ASSERT_NE(far, address);
        WorldPoint farAt;
        ASSERT_EQ(road_getNodePosition(&farAt, far), 1);
        SegmentShape shape;
        ASSERT_EQ(rtroadsegment_getShape(&s, s.end1 == address ? 0 : 1, &shape), 1);
        ASSERT_GE(shape.count, 2u);
        EXPECT_EQ(shape.points[0].x, at.x);
        EXPECT_EQ(shape.points[0].y, at.y);
        WorldPoint v;
        ASSERT_EQ(rtroadsegment_getHeadingVector(&s, address, &v), 1);
        // It points from the node towards the segment's far end.
        int64_t dx = int64_t(farAt.x) - at.x, dy = int64_t(farAt.y) - at.y;
        EXPECT_GT(v.x * dx + v.y * dy, 0) << v.x << "," << v.y;
    }
    EXPECT_FALSE(logged("outside its sector"));
}

TEST_F(RoadSegmentTest, ManoeuvresOfANode)
{
    build();
    RoadNode n;
    ASSERT_EQ(road_getNode(&n, node(1)), 1);
    RoadManoeuvre out[15];
    ASSERT_EQ(rtroadnode_getManoeuvres(&n, out), 1);
    EXPECT_EQ(out[0].head >> 4, 2);
    EXPECT_EQ(out[0].head & 15, 2);
    EXPECT_EQ(out[0].segments[0], seg(bent));
    EXPECT_EQ(out[0].segments[1], seg(cross));
    ASSERT_EQ(road_getNode(&n, node(0)), 1);
    EXPECT_EQ(rtroadnode_getManoeuvres(&n, out), 0);

    uint8_t *sector = road_findSector(seg(bent));
    EXPECT_EQ(rtutil_isRightHandTraffic(sector), 1);
}

TEST(RoadNames, DollarEndsTheComparison)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    const Case cases[] = {{"MAIN$1", "MAIN$2", 0}, {"MAIN", "MAIN", 0}, {"MAIN$", "MAINS", -1}, {"A", "B", -1},
                          {"B", "A", 1},           {"AB", "A", 1},      {"A$X", "AB$X", -1}};
    for (const Case &c : cases) {
        int r = rtutil_compareRoadNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

} // namespace

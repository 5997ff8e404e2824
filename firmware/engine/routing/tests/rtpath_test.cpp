// Path queries over paths laid on small written maps: entry nodes past loops, shapes in travel
// order, road kinds, the seconds junctions take, occurrences of a segment (also with ids beyond
// 2 GiB) and bounds.
#include "routemap.h"

#include "engine/mapdata/enformat.h"
#include "engine/routing/rtpath.h"

namespace {

// A path's lists over its own buffers.
struct TestPath {
    std::vector<uint32_t> ids, index;
    SegmentList segments{}, sorted{};
    RoutePath path{};
    explicit TestPath(std::vector<uint32_t> segmentIds) : ids(std::move(segmentIds)), index(ids.size() + 1)
    {
        segments = {static_cast<uint32_t>(ids.size()), static_cast<uint32_t>(ids.size()), ids.data()};
        sorted = {0, static_cast<uint32_t>(index.size()), index.data()};
        EXPECT_EQ(rtsegmentlist_sort(&segments, &sorted), 1);
        path.segments = &segments;
        path.sortedIndex = &sorted;
        path.status = RTSTATUS_DONE;
    }
};

class PathTest : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    std::vector<uint32_t> segs(std::initializer_list<int> list) const
    {
        std::vector<uint32_t> out;
        for (int i : list) out.push_back(seg(i));
        return out;
    }
};

// X -0- P =1= Q and P =2= Q (a loop), P -3- Y, Q -4- Z.
TEST_F(PathTest, EntryNodesPastLoopsAndShapesInTravelOrder)
{
    m.places.push_back({});
    int x = m.addNode(X0, Y0), p = m.addNode(X0 + 500, Y0), q = m.addNode(X0 + 1000, Y0),
        y = m.addNode(X0 + 500, Y0 - 500);
    m.addSegment(x, p, 5);
    m.addSegment(p, q, 5);
    m.addSegment(q, p, 5);
    m.segments[2].shape = {{X0 + 750, Y0 + 300}};
    m.addSegment(p, y, 5);
    m.addSegment(q, m.addNode(X0 + 1500, Y0), 5);
    write();

    TestPath t(segs({0, 1, 2, 3}));
    struct Case {
        uint32_t n;
        int result;
        uint32_t node;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, node(p)}, {2, 1, node(q)}, {3, 1, node(p)}, {4, 0, 0}};
    for (const Case &c : cases) {
        uint32_t got = 99;
        EXPECT_EQ(path_getSegmentEntryNode(&t.path, c.n, &got), c.result) << c.n;
        EXPECT_EQ(got, c.node) << c.n;
    }
    // Segment 2 is written from Q to P and driven that way; segment 1 runs P to Q.
    SegmentShape shape;
    ASSERT_EQ(path_getSegmentShape(&t.path, 2, &shape), 1);
    EXPECT_EQ(shape.reversed, 0);
    ASSERT_EQ(shape.count, 3u);
    EXPECT_EQ(shape.points[0].x, X0 + 1000);
    EXPECT_EQ(shape.points[2].x, X0 + 500);
    ASSERT_EQ(path_getSegmentShape(&t.path, 1, &shape), 1);
    EXPECT_EQ(shape.points[0].x, X0 + 500);

    // A path starting on the loop: the start shape's direction decides.
    TestPath loop(segs({1, 2, 3}));
    for (uint8_t reversed : {0, 1}) {
        loop.path.startShape.reversed = reversed;
        uint32_t got;
        ASSERT_EQ(path_getSegmentEntryNode(&loop.path, 1, &got), 1);
        EXPECT_EQ(got, reversed ? node(p) : node(q));
    }
    // The first and last segments give the stored partial shapes.
    t.path.startShape = {2, {{1, 2}, {3, 4}}, 1};
    t.path.endShape = {2, {{5, 6}, {7, 8}}, 0};
    ASSERT_EQ(path_getSegmentShape(&t.path, 0, &shape), 1);
    EXPECT_EQ(shape.points[1].y, 4);
    ASSERT_EQ(path_getSegmentShape(&t.path, 3, &shape), 1);
    EXPECT_EQ(shape.points[1].y, 8);
    // Segments that do not meet: no entry node.
    TestPath apart(segs({3, 4}));
    uint32_t got;
    EXPECT_EQ(path_getSegmentEntryNode(&apart.path, 1, &got), 0);
    t.path.status = RTSTATUS_NEVER;
    EXPECT_EQ(path_getSegmentEntryNode(&t.path, 1, &got), 0);
    EXPECT_EQ(path_getSegmentShape(&t.path, 0, &shape), 0);
}

TEST_F(PathTest, RoadKinds)
{
    m.places.push_back({});
    int a = m.addNode(X0, Y0), b = m.addNode(X0 + 500, Y0), c = m.addNode(X0 + 1000, Y0), d = m.addNode(X0 + 1500, Y0);
    m.addSegment(a, b, 5);
    m.addSegment(b, c, 0);
    m.segments[1].form = 2;
    m.segments[1].flags = FMT_SEG_TOLL;
    m.addSegment(c, d, 6);
    m.segments[2].form = 3;
    write();
    struct Case {
        std::vector<uint32_t> path;
        int toll, motorway, unsealed, ferry;
    };
    const Case cases[] = {{segs({0}), 0, 0, 0, 0}, {segs({0, 1}), 1, 1, 0, 0}, {segs({2}), 0, 0, 0, 1}};
    for (const Case &c : cases) {
        TestPath t(c.path);
        EXPECT_EQ(path_hasToll(&t.path), c.toll);
        EXPECT_EQ(path_hasMotorway(&t.path), c.motorway);
        EXPECT_EQ(path_hasUnsealed(&t.path), c.unsealed);
        EXPECT_EQ(path_hasFerry(&t.path), c.ferry);
        t.path.status = 17; // still being calculated
        EXPECT_EQ(path_hasToll(&t.path) + path_hasFerry(&t.path), 0);
    }
}

// The seconds a junction takes from a journey, where the route enters each path segment: W2 -
// W(stop) - J - E(signals) - E2 - K - K2 - L, J's arms N and S (a minor road), K's a minor road.
TEST_F(PathTest, JunctionSecondsByTurnSignalsAndStops)
{
    struct Case {
        const char *what;
        std::vector<int> path; // segment names below
        bool leftHand, roundabout; // traffic side; N a roundabout's segment
        uint8_t reversed;          // of the start shape
        uint32_t seconds;          // at the entry of the path's second segment
    };
    enum { W2, WJ, JE, EE2, E2K, KK2, K2L, JN, JS, KS };
    const Case cases[] = {
        {"straight on across a road as important", {WJ, JE}, false, false, 0, 2},
        {"straight on past a minor road", {E2K, KK2}, false, false, 0, 0},
        {"a bend between two segments", {KK2, K2L}, false, false, 0, 0},
        {"left at a right angle", {WJ, JN}, false, false, 0, 6},
        {"right at a right angle", {WJ, JS}, false, false, 0, 4},
        {"left at a right angle, driving on the left", {WJ, JN}, true, false, 0, 4},
        {"onto a roundabout", {WJ, JN}, false, true, 0, 4},
        {"off a roundabout", {JN, WJ}, false, true, 1, 0},
        {"through traffic signals", {JE, EE2}, false, false, 0, 8},
        {"past a stop sign", {W2, WJ}, false, false, 0, 4},
        {"a U-turn on one segment", {WJ, WJ}, false, false, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m = {};
        m.places.push_back({});
        m.flags = c.leftHand ? 1 : 0;
        int w2 = m.addNode(X0 - 1000, Y0), w = m.addNode(X0 - 500, Y0), j = m.addNode(X0, Y0), e = m.addNode(X0 + 500, Y0);
        int e2 = m.addNode(X0 + 1000, Y0), k = m.addNode(X0 + 1500, Y0), k2 = m.addNode(X0 + 2000, Y0);
        int l = m.addNode(X0 + 2500, Y0 + 100);
        m.nodes[static_cast<size_t>(w)].extraFlags = FMT_NODE_STOP;
        m.nodes[static_cast<size_t>(e)].extraFlags = FMT_NODE_SIGNALS;
        for (auto [a, b] : {std::pair{w2, w}, {w, j}, {j, e}, {e, e2}, {e2, k}, {k, k2}, {k2, l}}) m.addSegment(a, b, 5);
        m.addSegment(j, m.addNode(X0, Y0 + 500), 5);
        m.addSegment(j, m.addNode(X0, Y0 - 500), 6);
        m.addSegment(k, m.addNode(X0 + 1500, Y0 - 500), 6);
        if (c.roundabout) m.segments[JN].flags |= FMT_SEG_ROUNDABOUT;
        write();
        std::vector<uint32_t> ids;
        for (int i : c.path) ids.push_back(seg(i));
        TestPath t(ids);
        t.path.startShape.reversed = c.reversed;
        EXPECT_EQ(path_getJunctionSeconds(&t.path, 1), c.seconds);
        EXPECT_EQ(path_getJunctionSeconds(&t.path, 0), 0u);
        EXPECT_EQ(path_getJunctionSeconds(&t.path, 2), 0u);
        TearDown();
        SetUp();
    }
}

TEST(PathIndex, OccurrencesFromAnIndex)
{
    // Id 7 at positions 4 and 9; ids on both sides of 2^31.
    for (uint32_t high : {0u, 0x80000000u}) {
        std::vector<uint32_t> ids = {0, 1, 2, 3, 7, 5, 6, 8, 0xF0000000u, 7, 10};
        for (uint32_t &id : ids) id += high;
        TestPath t(ids);
        struct Case {
            uint32_t id, from;
            int32_t at;
            int more;
        };
        const Case cases[] = {
            {7 + high, 0, 4, 1},   {7 + high, 4, 4, 1},           {7 + high, 5, 9, 0},  {7 + high, 9, 9, 0},
            {7 + high, 10, -1, 0}, {0xF0000000u + high, 0, 8, 0}, {4 + high, 0, -1, 0}, {10 + high, 3, 10, 0},
        };
        for (const Case &c : cases) {
            int more = -1;
            EXPECT_EQ(path_findSegmentIndex(&t.path, c.id, c.from, &more), c.at)
                << std::hex << c.id << " from " << std::dec << c.from;
            EXPECT_EQ(more, c.more) << std::hex << c.id << " from " << std::dec << c.from;
        }
        EXPECT_EQ(path_findSegmentIndex(&t.path, 7 + high, 0, nullptr), 4);
    }
}

TEST(PathId, ConsecutiveCalculationsGetConsecutiveIds)
{
    RoutePath a{}, b{};
    path_assignId(&a);
    path_assignId(&b);
    EXPECT_EQ(path_getId(&b), path_getId(&a) + 1);
}

TEST_F(PathTest, BoundsWidenWithTheSegmentCount)
{
    // A chain of 120 segments eastward, each 100 units, the first bent 40 units north.
    m.places.push_back({});
    for (int i = 0; i <= 120; ++i) m.addNode(X0 + 100 * i, Y0);
    for (int i = 0; i < 120; ++i) m.addSegment(i, i + 1, 5);
    m.segments[0].shape = {{X0 + 50, Y0 + 40}};
    write();
    struct Case {
        int count;
        Rect want;
    };
    const Case cases[] = {
        {49, {X0 - 50, Y0 - 50, X0 + 4900 + 50, Y0 + 40 + 50}},
        // From 50 segments on only first nodes count: the bend is not seen.
        {50, {X0 - 500, Y0 - 500, X0 + 4900 + 500, Y0 + 500}},
        {99, {X0 - 500, Y0 - 500, X0 + 9800 + 500, Y0 + 500}},
        {100, {X0 - 2000, Y0 - 2000, X0 + 9900 + 2000, Y0 + 2000}},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < c.count; ++i) ids.push_back(seg(i));
        TestPath t(ids);
        Rect r;
        ASSERT_EQ(path_getBounds(&t.path, &r), 1) << c.count;
        EXPECT_EQ(r.left, c.want.left) << c.count;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.count;
        EXPECT_EQ(r.right, c.want.right) << c.count;
        EXPECT_EQ(r.top, c.want.top) << c.count;
    }
    TestPath t({seg(0)});
    t.path.status = RTSTATUS_FAILED;
    Rect r;
    EXPECT_EQ(path_getBounds(&t.path, &r), 0);
}

} // namespace

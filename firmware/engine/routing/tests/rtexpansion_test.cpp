// Expanding a search node on a small written map: its candidates seen from the node, far
// nodes, the back heading (also past a segment too short to tell), manoeuvres, the speed weight
// near the vehicle, the cost accumulator and the rings an expansion maintains.
#include "routemap.h"

#include "engine/routing/rtcosts.h"
#include "engine/routing/rtexpansion.h"

namespace {

class ExpansionTest : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    SearchState state{};
    int a = -1, b = -1, c = -1, d = -1, e = -1;
    int ab = -1, bc = -1, bd = -1, eb = -1;

    // A -ab- B -bc- C, B -bd- D northward, E -eb- B: a stub of no length (E lies on B).
    void build()
    {
        m.places.push_back({});
        a = m.addNode(X0 - 1000, Y0);
        b = m.addNode(X0, Y0);
        c = m.addNode(X0 + 1000, Y0);
        d = m.addNode(X0, Y0 + 1000);
        e = m.addNode(X0, Y0);
        ab = m.addSegment(a, b, 5);
        bc = m.addSegment(b, c, 5);
        bd = m.addSegment(b, d, 5);
        eb = m.addSegment(e, b, 5);
        m.manoeuvres.push_back({b, 2, {ab, bd}});
        write();
        rtsearchnode_init();
        rtmanoeuvrestore_clear(&state.pemQueue);
        rtexpansionhints_clear(&state.hintQueue);
    }
    void TearDown() override
    {
        rtsearchnode_freeAll();
        RouteMapFixture::TearDown();
    }
    SearchNode *reached(int nodeIndex, int segment, SearchNode *parent)
    {
        SearchNode *n = rtsearchnode_alloc();
        *n = {};
        n->key = node(nodeIndex);
        n->segment = seg(segment);
        n->parent = rtsearchnode_link(parent);
        return n;
    }
};

TEST_F(ExpansionTest, CandidatesFarNodesAndManoeuvres)
{
    build();
    SearchNode *start = reached(a, ab, nullptr);
    SearchNode *atB = reached(b, ab, start);
    ExpansionSet set;
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, atB), 1);
    ASSERT_EQ(rtexpansion_getCandidateCount(&set), 3);
    std::set<uint32_t> candidates, farNodes;
    for (int j = 0; j < 3; ++j) {
        Expansion exp;
        ASSERT_EQ(rtexpansion_beginCandidate(&set, j, &exp), 1);
        EXPECT_NE(exp.segment.address, seg(ab));
        candidates.insert(exp.segment.address);
        ASSERT_EQ(rtexpansion_unpackFarNode(&exp), 1);
        farNodes.insert(exp.farNode.address);
        EXPECT_EQ(rtexpansion_costValue(&exp.cost), 0u);
        rtexpansion_endCandidate(&exp);
    }
    EXPECT_EQ(candidates, (std::set<uint32_t>{seg(bc), seg(bd), seg(eb)}));
    EXPECT_EQ(farNodes, (std::set<uint32_t>{node(c), node(d), node(e)}));
    Expansion none;
    EXPECT_EQ(rtexpansion_beginCandidate(&set, 3, &none), 0);

    ASSERT_EQ(rtexpansion_unpackManoeuvres(&set), 1);
    ASSERT_EQ(set.manoeuvreCount, 1);
    EXPECT_EQ(set.manoeuvres[0].segments[1], seg(bd));
    // The back heading points from B back toward A: west.
    ASSERT_EQ(rtexpansion_calcBackHeading(&set), 1);
    EXPECT_LT(set.backHeading.x, 0);
    EXPECT_EQ(set.backHeading.y, 0);
    rtexpansion_endSet(&set);

    // A node with a single segment has no candidates.
    SearchNode *atD = reached(d, bd, atB);
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, atD), 1);
    EXPECT_EQ(rtexpansion_getCandidateCount(&set), 0);
    rtexpansion_endSet(&set);
}

TEST_F(ExpansionTest, BackHeadingPastAStubTakesTheParentsSegment)
{
    build();
    // C -> B -> E: at E the stub gives no direction, so B's look back along B-C (east) counts.
    SearchNode *atC = reached(c, bc, nullptr);
    SearchNode *atBfromC = reached(b, bc, atC);
    SearchNode *atE = reached(e, eb, atBfromC);
    ExpansionSet set;
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, atE), 1);
    ASSERT_EQ(rtexpansion_calcBackHeading(&set), 1);
    EXPECT_GT(set.backHeading.x, 0);
    rtexpansion_endSet(&set);
}

TEST_F(ExpansionTest, SpeedWeightNearTheVehicle)
{
    build();
    // B reached over A-B (about 750 m, beyond the reach of 14 s) and over the stub E-B (0 m).
    SearchNode *start = reached(a, ab, nullptr);
    SearchNode *far = reached(b, ab, start);
    SearchNode *near = reached(b, eb, reached(e, eb, nullptr));
    struct Case {
        int32_t speed;
        uint8_t side;
        uint32_t used;
        uint32_t atStart, overStub, overLongSegment;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},      {3, 0, 0, 0, 0, 0},  {20, 0, 0, 240, 240, 0},
        {30, 0, 0, 256, 256, 0}, {30, 1, 0, 0, 0, 0},
        // However many nodes the search has made: a route's cost is its own, not when it was reached.
        {30, 0, 151, 256, 256, 0}, {30, 0, 5000, 256, 256, 0},
    };
    for (const Case &c : cases) {
        state.speed = c.speed;
        state.side = c.side;
        state.searchNodesUsed = c.used;
        EXPECT_EQ(rtexpansion_speedWeightAt(&state, start), c.atStart)
            << c.speed << "/" << int(c.side) << "/" << c.used;
        EXPECT_EQ(rtexpansion_speedWeightAt(&state, near), c.overStub) << c.speed;
        EXPECT_EQ(rtexpansion_speedWeightAt(&state, far), c.overLongSegment) << c.speed;
    }
    // Set up on the origin search near a fast vehicle, sharp turns cost more than the slow table.
    state = {};
    state.speed = 30;
    ExpansionSet set;
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, start), 1);
    rtexpansion_setupTurnCosts(&set);
    EXPECT_EQ(rtturncosts_getCost(TURN_SHARPRIGHT), 600u);
    rtexpansion_endSet(&set);
    state.side = 1;
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, start), 1);
    rtexpansion_setupTurnCosts(&set);
    EXPECT_EQ(rtturncosts_getCost(TURN_SHARPRIGHT), 200u);
    rtexpansion_endSet(&set);
}

TEST_F(ExpansionTest, EndingASetPopsTheManoeuvreItFollowed)
{
    build();
    SearchNode *atB = reached(b, ab, nullptr);
    RoadManoeuvre record{};
    record.head = 0x12;
    ASSERT_EQ(rtmanoeuvrestore_pushBack(&state.pemQueue, 0, node(b), 1, 1, &record), 1);
    ExpansionSet set;
    ASSERT_EQ(rtexpansion_beginSet(&set, &state, atB), 1);
    EXPECT_EQ(set.pemPending, 1);
    rtexpansionhints_lock(&state.hintQueue);
    rtexpansion_endSet(&set);
    EXPECT_EQ(rtmanoeuvrestore_getCount(&state.pemQueue), 0u);
    EXPECT_FALSE(rtexpansionhints_isLocked(&state.hintQueue));
    // Without a pending entry nothing is popped.
    ASSERT_EQ(rtmanoeuvrestore_pushBack(&state.pemQueue, 0, node(b), 1, 1, &record), 1);
    ExpansionSet later;
    rtmanoeuvrestore_popFront(&state.pemQueue);
    ASSERT_EQ(rtexpansion_beginSet(&later, &state, atB), 1);
    ASSERT_EQ(rtmanoeuvrestore_pushBack(&state.pemQueue, 0, node(b), 1, 1, &record), 1);
    rtexpansion_endSet(&later);
    EXPECT_EQ(rtmanoeuvrestore_getCount(&state.pemQueue), 1u);
}

TEST(CostAccumulator, ValueShiftsAndSaturates)
{
    struct Case {
        CostAccumulator cost;
        uint32_t value;
    };
    const Case cases[] = {
        {{0, 1, 0, 0, 1, 0}, 0},
        {{10, 1, 0, 100, 1, 0}, 110},
        {{10, 2, 1, 100, 1, 5}, 40 + 3200},
        {{10, 1, 32, 100, 1, 0}, 100},
        {{0, 1, 0, 0x10000000, 1, 8}, 0xFFFFFFFFu},
        {{0xFFFFFFFF, 0xFFFFFFFF, 31, 0, 1, 0}, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) EXPECT_EQ(rtexpansion_costValue(&c.cost), c.value);
    CostAccumulator a = {1, 2, 3, 4, 5, 6}, b = {10, 3, 1, 20, 2, 2};
    rtexpansion_mergeCost(&a, &b);
    EXPECT_EQ(a.turnCost, 11u);
    EXPECT_EQ(a.turnMul, 6u);
    EXPECT_EQ(a.turnShift, 4u);
    EXPECT_EQ(a.distCost, 24u);
    EXPECT_EQ(a.distMul, 10u);
    EXPECT_EQ(a.distShift, 8u);
}

} // namespace

// Avoid areas and banned segments without a map: the ten slots, ban types that only rise,
// unban of type 1, a full table, ids beyond 2 GiB kept in unsigned order, shapes touching an
// area's border, and the overall progress of a journey calculation.
#include "engine/routing/rtbans.h"
#include "engine/routing/rtjourneycalc.h"

#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class BansTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        rtbans_init();
    }
};

TEST_F(BansTest, AreasTakeTenSlotsAndNeverTypeZero)
{
    Rect r{0, 0, 10, 10};
    EXPECT_EQ(rtbanareas_add(&r, GEOBAN_NONE), nullptr);
    BanArea *areas[RTBAN_AREAS];
    for (int i = 0; i < RTBAN_AREAS; ++i) ASSERT_NE(areas[i] = rtbanareas_add(&r, 1 + i % 3), nullptr) << i;
    EXPECT_EQ(rtbanareas_add(&r, 1), nullptr);
    rtbanareas_remove(areas[4]);
    rtbanareas_remove(nullptr);
    EXPECT_EQ(rtbanareas_getCount(), RTBAN_AREAS - 1);
    EXPECT_NE(rtbanareas_add(&r, 2), nullptr) << "a freed slot is taken again";
    // The list keeps the order of adding: the new area comes last.
    int n = 0;
    BanArea *last = nullptr;
    for (BanArea *a = rtbanareas_getFirst(); a != nullptr; a = rtbanareas_getNext(a), ++n) last = a;
    EXPECT_EQ(n, RTBAN_AREAS);
    EXPECT_EQ(last, areas[4]);
}

TEST_F(BansTest, ShapesTouchingAnAreaIncludingItsBorder)
{
    Rect r{100, 100, 200, 200};
    ASSERT_NE(rtbanareas_add(&r, 2), nullptr);
    struct Case {
        std::vector<WorldPoint> points;
        int type;
    };
    const Case cases[] = {
        {{{100, 150}}, 2},           // one point on the border
        {{{99, 150}}, 0},            // just outside
        {{{0, 150}, {300, 150}}, 2}, // crossing without a point inside
        {{{0, 0}, {50, 300}}, 0},    // passing by
        {{{0, 201}, {300, 201}}, 0}, // just above
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtbanareas_validateShape(c.points.data(), static_cast<uint32_t>(c.points.size()), 0), c.type) << c.points[0].x;
    EXPECT_EQ(rtbanareas_validateShape(nullptr, 0, 0), 0);
    // An area marked as holding the start is passed over when asked, and only type 3 is marked.
    rtbanareas_markContaining({150, 150});
    WorldPoint inside{150, 150};
    EXPECT_EQ(rtbanareas_validateShape(&inside, 1, 1), 2) << "type 2 areas are never marked";
    Rect forbidden{140, 140, 160, 160};
    ASSERT_NE(rtbanareas_add(&forbidden, 3), nullptr);
    rtbanareas_markContaining({150, 150});
    EXPECT_EQ(rtbanareas_validateShape(&inside, 1, 1), 2);
    EXPECT_EQ(rtbanareas_validateShape(&inside, 1, 0), 3);
}

TEST_F(BansTest, BanTypesOnlyRiseAndUnbanRemovesTypeOne)
{
    EXPECT_EQ(rtbansegments_insert(7, GEOBAN_NONE), -3);
    struct Step {
        uint32_t segment;
        uint8_t type;
        int stored;
    };
    const Step steps[] = {{7, 1, 1}, {7, 3, 3}, {7, 2, 3}, {9, 1, 1}, {11, 2, 2}};
    for (const Step &s : steps) {
        EXPECT_EQ(rtbansegments_insert(s.segment, s.type), 1);
        EXPECT_EQ(rtbansegments_getBanType(s.segment), s.stored) << s.segment << "/" << int(s.type);
    }
    CostAccumulator cost;
    EXPECT_EQ(rtbansegments_getIdTypeCost(11, &cost), 1);
    EXPECT_EQ(cost.distShift, 5u);
    EXPECT_EQ(rtbansegments_getIdTypeCost(7, &cost), 0);
    EXPECT_EQ(cost.distShift, 8u);
    rtbansegments_unban(3);
    EXPECT_EQ(rtbansegments_getBanType(9), 0);
    EXPECT_EQ(rtbansegments_getBanType(7), 3);
    EXPECT_EQ(rtbansegments_getBanType(11), 2);
    EXPECT_EQ(rtbansegments_getCount(), 2);
}

TEST_F(BansTest, FullTableAndIdsBeyondTwoGigabytes)
{
    // Ids on both sides of 2^31: a signed difference would misorder them.
    for (uint32_t i = 0; i < RTBAN_SEGMENTS; ++i) {
        uint32_t id = (i % 2 ? 0x80000000u : 0x10u) + i * 0x100000u;
        ASSERT_EQ(rtbansegments_insert(id, 1 + i % 3), 1) << i;
    }
    EXPECT_EQ(rtbansegments_insert(0x12345, 1), -1);
    EXPECT_EQ(rtbansegments_insert(0x10u, 3), 1) << "raising a stored ban needs no room";
    for (uint32_t i = 0; i < RTBAN_SEGMENTS; ++i) {
        uint32_t id = (i % 2 ? 0x80000000u : 0x10u) + i * 0x100000u;
        EXPECT_NE(rtbansegments_getBanType(id), 0) << std::hex << id;
    }
    EXPECT_EQ(rtbansegments_getBanType(0xFFFFFFF0u), 0);
}

TEST(JourneyProgress, OverallProgressOfTheLegs)
{
    struct Case {
        uint32_t leg;
        int status;
        uint32_t legs;
        int progress;
    };
    const Case cases[] = {{1, 100, 3, 118},   {0, 0, 3, 1},     {0, 1, 16, 1},
                          {15, 254, 16, 254}, {2, 200, 3, 236}, {0, -1, 2, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(rtjourneycalc_progress(c.leg, c.status, c.legs), c.progress) << c.leg << "/" << c.status;
}

} // namespace

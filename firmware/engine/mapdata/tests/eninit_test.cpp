// Tests of the map engine's start: a cache failure stops it without a new generation, each start
// makes the next generation, generations wrap their low bits past zero, and the build string.
// Engine start: module order stops at the first failure, generations, the loaded-map tables.
#include "mapfixture.h"

#include "engine/mapdata/gevers.h"

namespace {

class EngineTest : public MapFixture {};

TEST_F(EngineTest, ACacheFailureStopsTheStartWithoutANewGeneration)
{
    enlog_setLevelMask(LOG_CH_ENGINE, LOG_DEBUG | LOG_WARN | LOG_ERROR | LOG_FATAL);
    eninit_setGeneration(7);
    // No os_init: the platform hands out no map-cache region.
    EXPECT_EQ(eninit_initMapEngine(), 0);
    EXPECT_EQ(eninit_getGeneration(), 7u);
    EXPECT_TRUE(logged("failed to get cache memory for map data"));
    EXPECT_FALSE(logged("Initialised svm"));
    host_setMapCacheSize(16u << 20);
    os_init();
    EXPECT_EQ(eninit_initMapEngine(), 1);
    EXPECT_TRUE(logged("Initialised svm (l1=10000 l2=8192)"));
    EXPECT_TRUE(logged("Initialising map engine [Q-lane-PELK-v1_17_0005 2006/01/12-12:46:29] #7"));
}

TEST_F(EngineTest, EachStartMakesTheNextGenerationAndClearsTheCounts)
{
    host_setMapCacheSize(16u << 20);
    os_init();
    eninit_setGeneration(40);
    englobal_setRoadMapCount(3);
    englobal_setTopoMapCount(2);
    ASSERT_EQ(eninit_initMapEngine(), 1);
    EXPECT_EQ(eninit_getGeneration(), 41u);
    EXPECT_EQ(englobal_getRoadMapCount() + englobal_getTopoMapCount() + englobal_getPolyMapCount() +
                  englobal_getPoiMapCount() + englobal_getArcMapCount(),
              0);
    uint16_t mark = eninit_getGenerationMark();
    ASSERT_EQ(eninit_initMapEngine(), 1);
    EXPECT_EQ(eninit_getGeneration(), 42u);
    EXPECT_EQ(eninit_isCurrentGeneration(mark), 0);
    EXPECT_EQ(eninit_isCurrentGeneration(eninit_getGenerationMark()), 1);
}

TEST_F(EngineTest, GenerationsWrapTheirLowBitsPastZero)
{
    host_setMapCacheSize(16u << 20);
    os_init();
    struct Case {
        uint32_t before, after;
    } cases[] = {{0xFFFE, 0xFFFF}, {0xFFFF, 0x10001}, {0xFFFFFFFF, 1}};
    for (const Case &c : cases) {
        eninit_setGeneration(c.before);
        ASSERT_EQ(eninit_initMapEngine(), 1);
        EXPECT_EQ(eninit_getGeneration(), c.after);
        EXPECT_NE(eninit_getGenerationMark(), 0);
        EXPECT_EQ(eninit_isCurrentGeneration(static_cast<uint16_t>(c.before)), 0);
    }
    EXPECT_EQ(eninit_isCurrentGeneration(0), 0); // the preferred-result mark is never current
}

TEST(EngineVersion, BuildString)
{
    EXPECT_STREQ(gevers_getEngineVersion(), "Q-lane-PELK-v1_17_0005 2006/01/12-12:46:29");
}

} // namespace

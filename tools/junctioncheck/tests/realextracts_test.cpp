// The check on five real extracts nobody here drew (`data/osm-real`): random journeys on the card
// the importer makes of each, held against the extract as the check reads it. Every pair is
// counted (a journey, a place a car may not reach, or a finding) and every finding fails. A suite
// per extract, so that they run side by side.
#include "pairs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace junctioncheck;
namespace fs = std::filesystem;

// What the extract holds that the rules are about, so that a reading that lost it shows.
struct Holds {
    size_t restrictions = 0, rings = 0, minis = 0, closedNodes = 0;
};

class RealExtract : public ::testing::Test {
  protected:
    fs::path card;

    void TearDown() override
    {
        unitrun_stop();
        if (!card.empty()) fs::remove_all(card);
    }

    // `pairs` random journeys (seed 1): between nodes of roads open to cars, and one in four to a
    // place part way along a road (on the roads leaving restrictions' via nodes first): under a
    // minute each under the sanitizers on a busy machine.
    void run(const char *file, int pairs, Holds holds)
    {
        const std::string osm = std::string(KX_JUNCTION_DATA) + "/osm-real/" + file;
        OsmModel m;
        std::string error;
        ASSERT_TRUE(osmmodel_read(osm, m, &error)) << error;
        EXPECT_GE(m.restrictions.size(), holds.restrictions);
        EXPECT_GE(m.rings.size(), holds.rings);
        EXPECT_GE(m.minis.size(), holds.minis);
        EXPECT_GE(m.nodeAccess.size(), holds.closedNodes);
        card = fs::temp_directory_path() / ("junctioncheck-real-" + std::string(file) + "-" + std::to_string(getpid()));
        fs::remove_all(card);
        ASSERT_TRUE(pairs_importCard(osm, card.string(), &error)) << error;
        ASSERT_TRUE(unitrun_start(card.string()));
        int beside = 0;
        std::vector<PlacePair> places = pairs_pickPlaces(m, pairs_placeCount(pairs), 1);
        EXPECT_GE(places.size(), static_cast<size_t>(pairs_placeCount(pairs) / 2)) << "places between nodes";
        PairsResult r = pairs_check(m, pairs_pick(m, pairs - static_cast<int>(places.size()), 1, &beside));
        pairs_checkPlaces(m, places, r);
        for (const std::string &f : r.found) ADD_FAILURE() << f;
        EXPECT_EQ(r.journeys + r.unreachable + r.eitherWay + r.missed, pairs);
        EXPECT_GT(r.journeys, pairs / 3);
        std::printf("%s: %s%d road nodes beside another road's bridge or tunnel left out\n", file,
                    pairs_summary(m, pairs, r).c_str(), beside);
    }
};

class Andorra : public RealExtract {};
TEST_F(Andorra, RingsSplitMiniRoundaboutsAndMountainRoads) { run("andorra.osm.pbf", 200, {0, 30, 10, 2}); }

class Krems : public RealExtract {};
TEST_F(Krems, RingsWithLanesBesideThemGatesAndBollards) { run("krems.osm.pbf", 300, {5, 5, 0, 3}); }

class NorthBayreuth : public RealExtract {};
TEST_F(NorthBayreuth, RestrictionsAndTracksForFarmsAndForests) { run("north-bayreuth.osm.pbf", 150, {30, 0, 0, 0}); }

class Harrisburg : public RealExtract {};
TEST_F(Harrisburg, AGridWithMotorwayLinksAndRestrictions) { run("harrisburg.osm.pbf", 150, {8, 0, 0, 0}); }

class Baltimore : public RealExtract {};
TEST_F(Baltimore, OfficialRoadsGatesAndTunnels) { run("baltimore.osm.pbf", 150, {3, 3, 0, 20}); }

} // namespace

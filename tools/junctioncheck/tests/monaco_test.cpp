// Random journeys across Monaco: the card imported from the real extract, the check reading the
// extract itself.
#include "pairs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace junctioncheck;
namespace fs = std::filesystem;

class MonacoPairs : public ::testing::Test {
  protected:
    static inline OsmModel s_osm;
    static inline fs::path s_card;
    static inline std::string s_error;

    static void SetUpTestSuite()
    {
        s_card = fs::temp_directory_path() / ("junctioncheck-monaco-" + std::to_string(getpid()));
        fs::remove_all(s_card);
        if (osmmodel_read(KX_OSM_EXTRACT, s_osm, &s_error)) pairs_importCard(KX_OSM_EXTRACT, s_card.string(), &s_error);
    }
    static void TearDownTestSuite() { fs::remove_all(s_card); }
    void TearDown() override { unitrun_stop(); }
};

TEST_F(MonacoPairs, RandomJourneysKeepTheRestrictionsAndTellTheExitsCounted)
{
    ASSERT_TRUE(s_error.empty()) << s_error;
    // The extract has what the rules are about.
    EXPECT_GT(s_osm.restrictions.size(), 10u);
    EXPECT_GT(s_osm.rings.size(), 10u);
    ASSERT_TRUE(unitrun_start(s_card.string()));
    const int pairs = 200;
    PairsResult r = pairs_check(s_osm, pairs_pick(s_osm, pairs, 1));
    for (const std::string &f : r.found) ADD_FAILURE() << f;
    // Every pair is counted: a journey, a place a car may not reach, or a finding.
    EXPECT_EQ(r.journeys + r.unreachable + r.eitherWay + r.missed, pairs) << pairs_summary(s_osm, pairs, r);
    // Most random pairs are joined, and the journeys pass roundabouts.
    EXPECT_GT(r.journeys, pairs * 3 / 4);
    EXPECT_GT(r.roundabouts, 20);
}

} // namespace

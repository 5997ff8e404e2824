// Map matching on the real streets of Monaco (the demo card's OpenStreetMap import): a
// receiver's track along a calculated route through the GPS parser, each fix's lock against
// the ground truth. A fix counts as matched on its true segment, or on the neighbouring path
// segment within 20 m of the node they share.
#include "../../common/cardunit.h"
#include "../guidedrive.h"
#include "../guidetrack.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/routing/rtapi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Scenario {
    const char *name;
    double sigma; // metres of position noise
    double floor; // least share of fixes matched
    unsigned seed;
};

// Baseline: clean and 5 m 100 %; 10 m 98.3 to 99.4 %; 15 m (seeds 1 to 6) 92.2 to 96.1 %. The
// thresholds sit a few points under it, never under the floors (clean 99 %, 5 m 97 %, 15 m 90 %).
// At 15 m a dead-reckoned record agrees with the fix within 50 m: two fixes' along-road noise
// differs by about 21 m, and the 32 m gate matching had before refused the true road's record
// often enough that a side street's record won (83.8 to 94.4 %).
const Scenario kScenarios[] = {
    {"clean1", 0, 0.99, 1},    {"clean2", 0, 0.99, 2},    {"clean3", 0, 0.99, 3},
    {"noise5a", 5, 0.97, 1},   {"noise5b", 5, 0.97, 2},   {"noise5c", 5, 0.97, 3},
    {"noise10a", 10, 0.95, 1}, {"noise10b", 10, 0.95, 2}, {"noise10c", 10, 0.95, 3},
    {"noise15a", 15, 0.9, 1},  {"noise15b", 15, 0.9, 2},  {"noise15c", 15, 0.9, 3},
    {"noise15d", 15, 0.9, 4},  {"noise15e", 15, 0.9, 5},  {"noise15f", 15, 0.9, 6},
};

double pieceLength(const nmeagen::Piece &p)
{
    double total = 0;
    for (size_t i = 1; i < p.points.size(); ++i)
        total += std::hypot((p.points[i].x - p.points[i - 1].x) * nmeagen::metresPerUnitX(p.points[i].y),
                            (p.points[i].y - p.points[i - 1].y) * nmeagen::metresPerUnitY());
    return total;
}

void PrintTo(const Scenario &s, std::ostream *out) { *out << s.name; }

// The demo card with a route from Monte-Carlo down through the tunnel under the Rock towards
// Fontvieille; the route's path as track pieces.
std::vector<nmeagen::Piece> monacoRoute(CardUnit &unit)
{
    cardunit_start(&unit, KX_DEMO_CARD, "monacomatch", [] {
        eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
        eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
        eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
    });
    EXPECT_GT(unit.loaded, 0);
    gpparse_reset();
    NamedLocation from = guidedrive_place(4373840, 742460), to = guidedrive_place(4373110, 741970);
    EXPECT_EQ(rtv3api_appendDestination(&to), 1);
    int r = rtv3api_calculateRoute(&from);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    EXPECT_EQ(r, 255);
    enguide_rebuild();
    return guidetrack_journeyPath();
}

class MonacoMatching : public ::testing::TestWithParam<Scenario> {};

TEST_P(MonacoMatching, FixesLockToTheirTrueSegment)
{
    const Scenario &s = GetParam();
    CardUnit unit;
    std::vector<nmeagen::Piece> path = monacoRoute(unit);
    ASSERT_GT(path.size(), 20u);
    nmeagen::Track track = guidetrack_generate(path, s.seed, s.sigma, 14);
    std::vector<const nmeagen::Fix *> emitted;
    for (const nmeagen::Fix &f : track.fixes)
        if (f.emitted && f.valid) emitted.push_back(&f);
    size_t k = 0;
    int matched = 0, counted = 0;
    guidetrack_feed(track.nmea, [&](int) {
        if (k >= emitted.size()) return;
        const nmeagen::Fix &f = *emitted[k++];
        if (f.piece < 0) return;
        uint32_t lock = maplock_getSegment();
        size_t i = static_cast<size_t>(f.piece);
        bool ok = lock == static_cast<uint32_t>(path[i].segment) ||
                  (i + 1 < path.size() && lock == static_cast<uint32_t>(path[i + 1].segment) &&
                   pieceLength(path[i]) - f.along <= 20) ||
                  (i > 0 && lock == static_cast<uint32_t>(path[i - 1].segment) && f.along <= 20);
        matched += ok ? 1 : 0;
        ++counted;
    });
    ASSERT_GT(counted, 100);
    double share = static_cast<double>(matched) / counted;
    std::printf("%s: %d of %d fixes matched (%.1f %%)\n", s.name, matched, counted, 100 * share);
    EXPECT_GE(share, s.floor);
}

// On a clean track, the next instruction is the ground truth's and its distance agrees with
// the distance along the path from the true position within one fix's travel (14 m).
TEST(MonacoGuidance, NextInstructionAndDistanceAgreeWithTheGroundTruth)
{
    CardUnit unit;
    std::vector<nmeagen::Piece> path = monacoRoute(unit);
    ASSERT_GT(enguide_getInstrCount(), 3);
    nmeagen::Track track = guidetrack_generate(path, 1, 0, 14);
    std::vector<const nmeagen::Fix *> emitted;
    for (const nmeagen::Fix &f : track.fixes)
        if (f.emitted && f.valid) emitted.push_back(&f);
    size_t k = 0;
    int compared = 0;
    guidetrack_feed(track.nmea, [&](int) {
        if (k >= emitted.size()) return;
        const nmeagen::Fix &f = *emitted[k++];
        if (f.piece < 0 || k < 3) return; // matching settles over the first fixes
        // The instruction ahead: the first whose approach segment is not behind the truth.
        int next = -1;
        for (int i = 0; i < enguide_getInstrCount() && next < 0; ++i)
            if (gdlist_getItem(enguide_getList(), i)->pathIndex >= f.piece) next = i;
        ASSERT_GE(next, 0);
        int at = gdlist_getItem(enguide_getList(), next)->pathIndex;
        double toGo = pieceLength(path[static_cast<size_t>(f.piece)]) - f.along;
        for (int j = f.piece + 1; j <= at; ++j) toGo += pieceLength(path[static_cast<size_t>(j)]);
        // At the node itself either side is right.
        if (toGo > 14) { EXPECT_EQ(enguide_getNextInstrIndex(), next) << "second " << f.second; }
        EXPECT_NEAR(enguide_getDistanceToInstr(next), toGo, 14) << "second " << f.second;
        ++compared;
    });
    EXPECT_GT(compared, 100);
}

std::string scenarioName(const testing::TestParamInfo<Scenario> &i) { return i.param.name; }
INSTANTIATE_TEST_SUITE_P(Monaco, MonacoMatching, ::testing::ValuesIn(kScenarios), scenarioName);

} // namespace

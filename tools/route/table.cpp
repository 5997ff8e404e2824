// route_table: seeded journeys on OpenStreetMap extracts, each searched by the firmware's engine
// and by the exact search under the engine's own costs, by distance, by time and with the unit's
// options, from a standing car and from one at 13 m/s; one line per journey and a summary.
#include "oracle.h"
#include "osmimport.h"
#include "../common/cardunit.h"

#include "apps/map.h"
#include "apps/preferences.h"
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtnetworkloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "usage: route_table EXTRACT.pbf... [--pairs n] [--seed n] [--work DIR] [--over]\n"
                      "  Per extract n seeded journeys (30) between open roads and n anywhere on roads, each by distance,\n"
                      "  by time and with the unit's options, at 0 and 13 m/s: the engine's cost, the exact optimum's,\n"
                      "  their ratio and the engine's expansions. --over prints only the journeys off the optimum.\n";

// One set of route options to compare under. With `unit` set, `bytes` is only a placeholder,
// overwritten for each journey before use.
struct Mode {
    const char *name;
    uint8_t bytes[RTROUTE_OPTION_BYTES];
    bool unit; // the bytes the map screen builds for the journey's start instead
};
// The unit's options come from the map screen itself, from the preferences a unit starts with:
// they differ by region, so they are built for each journey's start.
const Mode kModes[] = {{"distance", {255, 128, 0, 0, 255, 0, 0, 0, 255}, false},
                       {"time", {0, 128, 0, 0, 255, 0, 0, 0, 255}, false},
                       {"unit", {}, true}};
// Starting speeds in m/s, handed to both searches so that they solve the same problem.
const int32_t kSpeeds[] = {0, 13};

struct Pair {
    NamedLocation from, to;
};

// Seeded pairs of places given by position as a driver would: `count` half way along open two-way
// roads of the model (ordinary roads, not tracks), then `count` anywhere on any road of the
// detailed network, a quarter of them on a road node.
std::vector<Pair> drawPairs(const mapgen::RoadMap &m, int count, uint32_t seed)
{
    // Both lists hold indexes into `m.segments`. Each road in `open` is also in `any`, so testing
    // `open` for emptiness covers both draws below.
    std::vector<int> open, any;
    for (size_t g = 0; g < m.segments.size(); ++g) {
        const mapgen::Segment &s = m.segments[g];
        // `along` looks up both end nodes, so roads lacking either one must be dropped here. The
        // level is read from the first node only.
        if (s.end2 < 0 || s.end1 < 0 || m.nodes[static_cast<size_t>(s.end1)].level != 0) continue;
        any.push_back(static_cast<int>(g));
        if ((s.flags & (FMT_SEG_NO_ENTRY_MASK | FMT_SEG_ONEWAY_MASK)) == 0 && s.form == 0 && s.roadClass < 7)
            open.push_back(static_cast<int>(g));
    }
    std::vector<Pair> out;
    if (open.empty()) return out;
    // The standard fixes this generator's sequence, and the draws use plain remainders instead of
    // library distributions, so a seed gives the same pairs on any platform.
    std::mt19937 rng(seed);
    // The point a share `t` (0..1) of the way along the segment's points, by point count.
    auto along = [&](int g, double t) {
        const mapgen::Segment &s = m.segments[static_cast<size_t>(g)];
        std::vector<mapgen::Point> points{m.nodes[static_cast<size_t>(s.end1)].pos};
        points.insert(points.end(), s.shape.begin(), s.shape.end());
        points.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
        // With four points and t = 0.5, `at` is 1.5: half way from the second point to the third,
        // however long the pieces are.
        double at = t * double(points.size() - 1);
        // Capped at the last piece, because t = 1 would otherwise read past the final point; there
        // `u` becomes 1 and gives that point exactly.
        size_t i = std::min(points.size() - 2, static_cast<size_t>(at));
        double u = at - double(i);
        NamedLocation n{};
        n.x = points[i].x + static_cast<int32_t>(std::lround((points[i + 1].x - points[i].x) * u));
        n.y = points[i].y + static_cast<int32_t>(std::lround((points[i + 1].y - points[i].y) * u));
        n.houseNumber = RTLOCATION_NONE;
        return n;
    };
    while (static_cast<int>(out.size()) < count) {
        int a = open[rng() % open.size()], b = open[rng() % open.size()];
        if (a != b) out.push_back({along(a, 0.5), along(b, 0.5)});
    }
    // These pairs follow the `count` open ones, so with 30 pairs the printed numbers 0 to 29 are
    // open roads and 30 to 59 lie anywhere. Here both ends may fall on the same road.
    auto anywhere = [&]() {
        int g = any[rng() % any.size()];
        // Two of the eight values pick an end node, first or second; the other six give a share
        // from 0 to 0.999 in thousandths.
        uint32_t r = rng() % 8;
        return along(g, r == 0 ? 0.0 : r == 1 ? 1.0 : double(rng() % 1000) / 1000.0);
    };
    while (static_cast<int>(out.size()) < 2 * count) out.push_back({anywhere(), anywhere()});
    return out;
}

struct Figures {
    int status = 0;
    uint32_t cost = 0, expansions = 0;
};

// Runs one search to its end on the engine's shared journey and search state. The figures are
// copied out because the next call resets that journey.
Figures engine(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts, int32_t speed)
{
    Journey *journey = rtapibase_getJourney();
    SearchState *state = rtapibase_getSearch();
    rtjourney_reset(journey);
    Figures f;
    // Statuses 1 to 254 mean the search is still going, so it is stepped until it returns 255, a
    // route, or a value outside that range, no route.
    f.status = rtpathcalc_start(state, &opts, &from, &to, speed, &journey->result, nullptr);
    while (f.status >= 1 && f.status <= 254) f.status = rtpathcalc_step(state, 1000);
    f.cost = journey->result.cost;
    // The engine keeps two expansion counters, and their sum is the effort reported.
    f.expansions = state->expanded[0] + state->expanded[1];
    return f;
}

// Sums for one extract, mode and speed. `worst` starts at 1.0, so it stays there when the engine
// is never dearer than the optimum.
struct Tally {
    int journeys = 0, over = 0, missed = 0, extra = 0;
    double worst = 1.0;
    uint64_t expansions = 0;
};

} // namespace

// Builds a card from each extract, starts a unit on it and runs the same journeys through each
// mode and speed. Bad arguments return 2 and a failed import returns 1, which ends the run before
// the summary.
int main(int argc, char **argv)
{
    std::vector<std::string> extracts;
    int pairs = 30;
    uint32_t seed = 90;
    bool onlyOver = false;
    fs::path work = fs::temp_directory_path() / ("route-table-" + std::to_string(getpid()));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails this test and the similar ones below, reaches the
        // check for a leading "--" and ends in the usage text.
        if (a == "--pairs" && i + 1 < argc) pairs = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--work" && i + 1 < argc) work = argv[++i];
        else if (a == "--over") onlyOver = true;
        else if (a.rfind("--", 0) == 0) return std::fprintf(stderr, "%s", kUsage), 2;
        else extracts.push_back(a);
    }
    if (extracts.empty()) return std::fprintf(stderr, "%s", kUsage), 2;
    std::printf("%-16s %4s %-21s %-21s %-8s %5s %6s %8s %8s %7s %8s\n", "extract", "pair", "from", "to", "mode", "speed",
                "status", "engine", "exact", "ratio", "expanded");
    std::vector<std::pair<std::string, Tally>> tallies;
    for (const std::string &path : extracts) {
        // Two stems strip a double ending, so "town.osm.pbf" becomes "town". The name is also the
        // card's folder, so extracts in one run need different names.
        std::string name = fs::path(path).stem().stem().string();
        osmimport::Import im;
        std::string error;
        fs::path card = work / name;
        fs::create_directories(card / "korvex");
        if (!osmimport::importOsm(path, im, &error) || !osmimport::writeImport(im, (card / "korvex").string(), &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // Drawn once per extract, so all modes and speeds are compared on the same journeys.
        std::vector<Pair> journeys = drawPairs(im.roads, pairs, seed);
        CardUnit unit;
        cardunit_start(&unit, card.string(), "route-table", nullptr);
        prefs_load(); // the unit's drive a: is new, without config.ini: every preference at its default
        std::string shown; // the unit's option bytes last printed
        for (const Mode &mode : kModes)
            for (int32_t speed : kSpeeds) {
                RouteOptions opts;
                std::memcpy(opts.bytes, mode.bytes, sizeof opts.bytes);
                Tally t;
                for (size_t k = 0; k < journeys.size(); ++k) {
                    if (mode.unit) {
                        // Rebuilt for each pair, since the bytes depend on where the journey
                        // starts.
                        map_routeOptionBytes(opts.bytes, journeys[k].from.x, journeys[k].from.y);
                        std::string bytes;
                        for (uint8_t b : opts.bytes) bytes += (bytes.empty() ? "" : ",") + std::to_string(b);
                        // Printed only when the bytes change. `shown` outlives the speed loop, so
                        // the second speed repeats nothing if it begins with the bytes last
                        // printed.
                        if (bytes != shown) std::printf("%-16s unit options %s from pair %zu\n", name.c_str(), bytes.c_str(), k);
                        shown = bytes;
                    }
                    RoadLocation from{}, to{};
                    // A journey with an end that cannot be placed on a road is left out before it
                    // is counted, so the summary may show fewer than twice the pairs asked for.
                    if (!rtnetworkloc_locate(&from, &journeys[k].from) || !rtnetworkloc_locate(&to, &journeys[k].to))
                        continue;
                    Figures f = engine(from, to, opts, speed);
                    uint64_t exact = routeOracle_exact(from, to, opts, 4000000, nullptr, speed);
                    ++t.journeys;
                    t.expansions += f.expansions;
                    double ratio = 0;
                    if (f.status == 255 && exact != UINT64_MAX) {
                        // Cost 1050 against 1000 gives 1.05. An exact cost of 0 cannot be divided
                        // by: the ratio is then 1 if the engine's cost is 0 too, otherwise 2.
                        ratio = exact ? double(f.cost) / double(exact) : (f.cost ? 2.0 : 1.0);
                        if (f.cost > exact) ++t.over;
                        if (ratio > t.worst) t.worst = ratio;
                    } else if (f.status == 255) {
                        ++t.extra;
                    } else if (exact != UINT64_MAX) {
                        // When neither search finds a route nothing is counted beyond the journey
                        // itself, and the ratio prints as 0.
                        ++t.missed;
                    }
                    // Wider than `over`: any difference counts, also an engine cost below the
                    // exact one. 990 against 1000 is printed under --over but does not raise the
                    // tally.
                    bool off = f.status == 255 ? exact == UINT64_MAX || f.cost != exact : exact != UINT64_MAX;
                    // Comes after the counting, so --over shortens the listing without changing
                    // the summary.
                    if (onlyOver && !off) continue;
                    char a[32], b[32], e[24];
                    // Positions are whole numbers in 1/100000 of a degree, printed with y first:
                    // 5212345 becomes 52.12345.
                    std::snprintf(a, sizeof a, "%.5f %.5f", from.y / 1e5, from.x / 1e5);
                    std::snprintf(b, sizeof b, "%.5f %.5f", to.y / 1e5, to.x / 1e5);
                    // Made into text first because the column holds either a number or "none".
                    std::snprintf(e, sizeof e, "%s", exact == UINT64_MAX ? "none" : std::to_string(exact).c_str());
                    std::printf("%-16s %4zu %-21s %-21s %-8s %5d %6d %8u %8s %7.4f %8u\n", name.c_str(), k, a, b,
                                mode.name, speed, f.status, f.status == 255 ? f.cost : 0, e, ratio, f.expansions);
                }
                tallies.push_back({name + " " + mode.name + " " + std::to_string(speed) + " m/s", t});
            }
        // Called once per extract, after its six passes of three modes at two speeds.
        rtpathcalc_freeNodes();
    }
    std::printf("\n%-32s %8s %6s %8s %8s %9s %12s\n", "extract mode speed", "journeys", "over", "worst", "missed",
                "not exact", "expansions");
    for (const auto &[what, t] : tallies)
        std::printf("%-32s %8d %6d %8.4f %8d %9d %12llu\n", what.c_str(), t.journeys, t.over, t.worst, t.missed,
                    t.extra, static_cast<unsigned long long>(t.expansions));
    std::printf("(over: engine dearer than the exact optimum; missed: no route where the exact search finds one; "
                "not exact: a route where it finds none)\n");
    // Deletes the whole work directory, including one named with --work, so that option must not
    // point at a folder with anything to keep.
    fs::remove_all(work);
    return 0;
}

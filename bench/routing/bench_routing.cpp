// Route searches on the demo card and a stress card, beside a plain Dijkstra on the same pairs:
// time, expansions, nodes, open set, slices, map-cache use and chunk reads at 6, 8 and 16 MiB.
#include "benchcard.h"
#include "oracle.h"

#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtnetworkloc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBins = 4;
const char *const kBinNames[kBins] = {"<2 km", "2-5 km", "5-15 km", ">15 km"};
// A distance on an edge goes to the longer bin: exactly 2 km gives 1 and exactly 15 km gives 3.
// The result indexes kBinNames, so the two must change together.
int binOf(double km) { return km < 2 ? 0 : km < 5 ? 1 : km < 15 ? 2 : 3; }

// One engine search with its two reference searches on the same pair. runPair fills the
// measurements; main adds card, mode and cacheMb afterwards, and the summaries group by these.
struct Row {
    std::string card, mode;
    int cacheMb, bin;
    double km;
    // The last value from the search: 255 counts as a route found, and the summaries leave other
    // values out of their cost ratios.
    int status;
    double engineMs, dijkstraMs;
    uint32_t expansions, searchNodes, peakOpen, slices, peakCacheKb, chunkReads, settled;
    uint64_t cost, dijkstraCost, exactCost; // exact: the optimum under the engine's own costs
};

// Restarts the engine on the unit with a cache of cacheMb MiB; 6 becomes 6 << 20 = 6291456 bytes.
// Returns -1 when the engine does not start, otherwise the result of roadfile_loadMaps.
int useCard(const fs::path &unit, int cacheMb)
{
    benchcard_use(unit, static_cast<uint32_t>(cacheMb) << 20);
    if (!eninit_initMapEngine()) return -1;
    initMapLoading();
    return roadfile_loadMaps();
}

// Returns a snapshot by value, so that runPair can subtract the counters before a search from
// those after it.
MapCacheStats cacheStats()
{
    MapCacheStats s;
    mapcache_getStats(&s);
    return s;
}

// Both ends as the engine located them on roads, with the straight-line distance between them,
// which is shorter than the route in general.
struct Pair {
    RoadLocation from, to;
    double km;
};

// Seeded pairs on roads: within one square of `side` units at a random corner of the area.
std::vector<Pair> makePairs(int count, uint32_t seed, int32_t x0, int32_t y0, int32_t width, int32_t height,
                            int32_t side)
{
    // std::mt19937 yields the same sequence for a seed on every platform, and plain remainders
    // keep it so, where the standard distributions may differ between libraries. main passes one
    // seed throughout, so each cache size gets the same draws.
    std::mt19937 rng(seed);
    std::vector<Pair> pairs;
    // At most 20 tries per wanted pair, 800 for 40, so an area with few roads ends the loop with
    // fewer pairs instead of running on.
    for (int tries = 0; static_cast<int>(pairs.size()) < count && tries < count * 20; ++tries) {
        // std::max keeps the remainder from dividing by zero when the square fills the area. On
        // the demo card 47000 - 15700 leaves corners 0 to 31299 units along x, while the height
        // equals the side, so cy is always y0.
        int32_t cx = x0 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(1, width - side)));
        int32_t cy = y0 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(1, height - side)));
        // Short and long pairs alike: the span of each pair is drawn first.
        int32_t span = std::max(200, static_cast<int32_t>(side * std::pow(double(rng() % 1000) / 1000.0, 2)));
        NamedLocation a{}, b{};
        a.houseNumber = b.houseNumber = RTLOCATION_NONE;
        a.x = cx + static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        a.y = cy + static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        b.x = cx + static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        b.y = cy + static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        Pair p;
        // Drops the pair when an end finds no road or when both land on the same segment, which
        // would leave next to nothing to search.
        if (!rtnetworkloc_locate(&p.from, &a) || !rtnetworkloc_locate(&p.to, &b) || p.from.segment == p.to.segment)
            continue;
        // Coordinates are in 1/100000 degree, about 1.11 m of latitude. The factor 0.0111 gives
        // hundreds of metres, and the division by 10 below makes kilometres: 1000 units north are
        // 11.1, then 1.11 km. The cosine of the latitude shrinks the eastward part.
        double dx = (p.from.x - p.to.x) * 0.0111 * std::cos(p.from.y / 100000.0 * M_PI / 180),
               dy = (p.from.y - p.to.y) * 0.0111;
        p.km = std::sqrt(dx * dx + dy * dy) / 10;
        pairs.push_back(p);
    }
    return pairs;
}

// Runs one search to its end in steps, collects the engine's counters, and then runs the two
// reference searches on the same pair and options. The card must be loaded, and the pair located,
// before the call.
Row runPair(const Pair &p, const RouteOptions &opts)
{
    Row r{};
    r.km = p.km;
    r.bin = binOf(p.km);
    Journey *j = rtapibase_getJourney();
    SearchState *state = rtapibase_getSearch();
    // The journey is shared between runs and the search writes into its result, so it is cleared
    // before each start.
    rtjourney_reset(j);
    MapCacheStats before = cacheStats();
    auto t0 = Clock::now();
    int s = rtpathcalc_start(state, &opts, &p.from, &p.to, 0, &j->result, nullptr);
    // Values 1 to 254 mean that the search is still going; 0 or 255 ends the loop. The measured
    // time covers the start and all steps.
    while (s >= 1 && s <= 254) { s = rtpathcalc_step(state, 1000); }
    r.engineMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    r.status = s;
    r.cost = j->result.cost;
    // Adds the expansions of both halves of the search state, to compare with the nodes settled by
    // the single Dijkstra.
    r.expansions = state->expanded[0] + state->expanded[1];
    r.searchNodes = j->result.searchNodesUsed;
    r.peakOpen = rtpathcalc_getStats()->peakOpen;
    r.slices = rtpathcalc_getStats()->slices;
    // Memory of the search nodes alone, not the fill of the whole cache. The product is taken in
    // 64 bits before the division to KB, so that it cannot wrap.
    r.peakCacheKb = static_cast<uint32_t>(uint64_t(rtpathcalc_getStats()->allocated) * sizeof(SearchNode) / 1024);
    // Taken before the reference searches below, so that chunks they may read are not charged to
    // the engine.
    r.chunkReads = cacheStats().chunkAllocs - before.chunkAllocs;
    t0 = Clock::now();
    r.dijkstraCost = routeOracle_cheapest(p.from, p.to, opts, 2000000, &r.settled);
    r.dijkstraMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // Runs after the second clock reading, so its time counts for neither the engine nor the
    // Dijkstra.
    r.exactCost = routeOracle_exact(p.from, p.to, opts);
    return r;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * double(v.size() - 1) + 0.5)];
}

// Per card and mode over every cache size and distance: the engine's cost over the exact
// optimum under its own costs, and the peak search memory (node chunks in the map cache).
void summariseExact(const std::vector<Row> &rows)
{
    std::map<std::string, std::vector<const Row *>> groups;
    // The groups point into rows, which must not change while they are in use.
    for (const Row &r : rows) groups[r.card + " " + r.mode].push_back(&r);
    std::printf("\n%-20s %5s %8s %8s %8s %10s %10s\n", "card mode", "n", "x.med", "x.p95", "x.max", "peak KB",
                "max nodes");
    for (auto &[name, list] : groups) {
        std::vector<double> ratios;
        uint32_t peak = 0, nodes = 0;
        for (const Row *r : list) {
            // The peaks take in failed searches too, since those also use memory. The ratios need
            // a found route and a usable exact cost, so the printed n can be smaller than the
            // group.
            peak = std::max(peak, r->peakCacheKb);
            nodes = std::max(nodes, r->searchNodes);
            if (r->status == 255 && r->exactCost && r->exactCost != UINT64_MAX)
                ratios.push_back(double(r->cost) / double(r->exactCost));
        }
        std::printf("%-20s %5zu %8.3f %8.3f %8.3f %10u %10u\n", name.c_str(), ratios.size(), quantile(ratios, 0.5),
                    quantile(ratios, 0.95), quantile(ratios, 1.0), peak, nodes);
    }
    std::printf("(x.* is the cost of the engine over the exact optimum under its own costs: turns, manoeuvres "
                "and option rules included)\n");
}

void summarise(const std::vector<Row> &rows)
{
    std::map<std::string, std::vector<const Row *>> groups;
    // The map sorts its keys as text, which sets the order of the table: 16 MiB comes before 6 and
    // 8, and the "<2 km" bin comes after "5-15 km".
    for (const Row &r : rows)
        groups[r.card + " " + r.mode + " " + std::to_string(r.cacheMb) + " MiB " + kBinNames[r.bin]].push_back(&r);
    std::printf("\n%-34s %5s %5s %8s %8s %8s %8s %7s %7s %7s %6s %6s %6s\n", "card mode cache bin", "n", "fail",
                "eng ms", "dij ms", "expand", "settled", "nodes", "cacheKB", "reads", "c.med", "c.p95", "c.max");
    for (auto &[name, list] : groups) {
        std::vector<double> ratios, ms, dms, exp, settled, nodes, kb, reads;
        int failures = 0;
        for (const Row *r : list) {
            // Failed searches are counted and kept out of the medians, where a quick failure would
            // look like a fast search. The n column still includes them.
            if (r->status != 255) {
                ++failures;
                continue;
            }
            ms.push_back(r->engineMs), dms.push_back(r->dijkstraMs), exp.push_back(r->expansions);
            settled.push_back(r->settled), nodes.push_back(r->searchNodes), kb.push_back(r->peakCacheKb);
            reads.push_back(r->chunkReads);
            if (r->dijkstraCost && r->dijkstraCost != UINT64_MAX)
                ratios.push_back(double(r->cost) / double(r->dijkstraCost));
        }
        std::printf("%-34s %5zu %5d %8.2f %8.2f %8.0f %8.0f %7.0f %7.0f %7.0f %6.3f %6.3f %6.3f\n", name.c_str(),
                    list.size(), failures, quantile(ms, 0.5), quantile(dms, 0.5), quantile(exp, 0.5),
                    quantile(settled, 0.5), quantile(nodes, 0.5), quantile(kb, 0.5), quantile(reads, 0.5),
                    quantile(ratios, 0.5), quantile(ratios, 0.95), quantile(ratios, 1.0));
    }
    std::printf("(medians; c.* is the cost of the engine over the turn-free Dijkstra's: a lower bound in time mode)\n");
    summariseExact(rows);
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx-bench-routing";
    int pairsPerCard = argc > 2 ? std::atoi(argv[2]) : 40;
    int stressMaps = argc > 3 ? std::atoi(argv[3]) : 24;
    // The demo unit holding the Monaco card (build/<tree>/demo-unit), when given.
    fs::path monaco = argc > 4 ? fs::path(argv[4]) : fs::path();
    // demo keeps the default card options; stress changes the number of maps and their size.
    mapgen::CardOptions demo, stress;
    stress.maps = stressMaps;
    stress.segmentsPerMap = 6000;
    struct Card {
        const char *name;
        fs::path unit;
        mapgen::CardOptions options;
        int32_t x0, y0, width, height, side;
    };
    // The demo countries lie side by side (64 streets of 250 units each); the stress maps lie
    // apart on a grid of 12 across, so pairs stay inside one map's square.
    std::vector<Card> cards = {{"demo", work / "demo", demo, 600000, 4500000, 47000, 15700, 15700},
                               {"stress", work / "stress", stress, 600000, 4500000, 15000, 15000, 14000}};
    // Monaco and the corniches around it.
    if (!monaco.empty()) cards.push_back({"monaco", monaco, demo, 738000, 4372000, 10000, 4500, 4500});
    // Opening fails while the work folder does not exist yet; the folder is then made and the open
    // tried again. Without a file the run goes on and prints its tables.
    std::FILE *csv = std::fopen((work / "routing.csv").string().c_str(), "w");
    fs::create_directories(work);
    if (csv == nullptr) csv = std::fopen((work / "routing.csv").string().c_str(), "w");
    if (csv)
        std::fprintf(csv,
                     "card,mode,cache_mb,bin,km,status,engine_ms,dijkstra_ms,expansions,search_nodes,peak_open,slices,"
                     "peak_cache_kb,chunk_reads,dijkstra_settled,cost,dijkstra_cost,exact_cost,from_lat,from_lon,to_lat,to_lon\n");
    std::vector<Row> rows;
    // The two modes differ in the first byte alone, so differences between their results come from
    // that option.
    const uint8_t timeMode[9] = {0, 128, 0, 0, 255, 0, 0, 0, 255},
                  distanceMode[9] = {255, 128, 0, 0, 255, 0, 0, 0, 255};
    for (const Card &c : cards) {
        // The Monaco unit is handed in ready-made and must not be overwritten; the other cards are
        // generated here, once for the three cache sizes.
        if (c.unit != monaco && !benchcard_write(c.unit, c.options)) return 1;
        for (int cacheMb : {6, 8, 16}) {
            int loaded = useCard(c.unit, cacheMb);
            std::printf("%s card, %d MiB: %d road maps\n", c.name, cacheMb, loaded);
            // Made after the maps are loaded, because makePairs places both ends on the roads of
            // the current card.
            std::vector<Pair> pairs = makePairs(pairsPerCard, 17, c.x0, c.y0, c.width, c.height, c.side);
            for (const uint8_t *mode : {timeMode, distanceMode}) {
                RouteOptions opts;
                std::copy(mode, mode + 9, opts.bytes);
                for (const Pair &p : pairs) {
                    Row r = runPair(p, opts);
                    // Compares the array address, not the bytes, to name the mode.
                    r.card = c.name, r.mode = mode == timeMode ? "time" : "distance", r.cacheMb = cacheMb;
                    if (csv)
                        std::fprintf(csv, "%s,%s,%d,%s,%.2f,%d,%.3f,%.3f,%u,%u,%u,%u,%u,%u,%u,%llu,%llu,%llu,%d,%d,%d,%d\n",
                                     r.card.c_str(), r.mode.c_str(), r.cacheMb, kBinNames[r.bin], r.km, r.status,
                                     r.engineMs, r.dijkstraMs, r.expansions, r.searchNodes, r.peakOpen, r.slices,
                                     r.peakCacheKb, r.chunkReads, r.settled, static_cast<unsigned long long>(r.cost),
                                     static_cast<unsigned long long>(r.dijkstraCost),
                                     static_cast<unsigned long long>(r.exactCost), p.from.y, p.from.x, p.to.y,
                                     p.to.x);
                    rows.push_back(r);
                }
            }
        }
    }
    if (csv) std::fclose(csv);
    summarise(rows);
    std::printf("CSV: %s\n", (work / "routing.csv").string().c_str());
    return 0;
}

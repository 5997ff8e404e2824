// POI search benchmarks on the headless unit: the nearby search at the largest radius (with and
// without a category) in the densest map and on cards of 10 and 150 maps, and the name search
// per keystroke on 1, 10 and 150 maps; beside each, a brute-force search over the writer's
// model on the same queries in the same run (the ratio is brute force over engine).
// Usage: bench_poi [work folder]
#include "benchcard.h"
#include "engine/mapdata/eninit.h"
#include "engine/general/gelookup.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpigeo.h"
#include "mapgen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Result limit shared by the engine calls and both brute-force searches, so that the printed
// counts can be compared.
constexpr int kCapacity = 30;

// Typed keys and model names both pass through this coding, so the brute-force prefix test
// compares like with like.
std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }

// A card of `maps` POI maps of `pois` POIs each, side by side; the models as the writer left them.
std::vector<mapgen::PoiMap> writeCard(const fs::path &unit, int maps, int pois)
{
    std::vector<mapgen::PoiMap> models;
    fs::create_directories(unit / "a");
    fs::path folder = unit / "b" / "korvex";
    fs::create_directories(folder);
    std::ofstream list(folder / "curmaps.ini");
    for (int i = 0; i < maps; ++i) {
        mapgen::TownOptions o;
        // Maps lie on a grid 12 across with a pitch of 40000 units. Map 13 falls in column 1, row
        // 1, at x 640000 and y 4540000. A town of 40 streets at 800 units spans about 32000, which
        // leaves a gap to its neighbour.
        o.x = 600000 + (i % 12) * 40000;
        o.y = 4500000 + (i / 12) * 40000;
        o.streetsX = o.streetsY = 40;
        o.spacing = 800;
        mapgen::RoadMap road = mapgen::makeTown(o);
        // Keeps entry 0 alone; the 16 towns added below take indices 1 to 16.
        road.places.resize(1);
        // The towns form a 4 by 4 grid of squares with sides of 8000, covering the 32000 units of
        // the street grid. Town 6 is in column 2, row 1, so its centre is at o.x + 20000, o.y +
        // 12000.
        for (int d = 0; d < 16; ++d) {
            mapgen::Place p;
            p.names[0] = "TOWN " + std::to_string(i) + " " + std::to_string(d);
            p.names[6] = "BENCHLAND";
            // Sixteen codes per map keep them distinct over the card: the last town of map 149
            // gets 10000 + 2384 + 15 = 12399.
            p.postal = std::to_string(10000 + 16 * i + d);
            p.centre = {o.x + (d % 4) * 8000 + 4000, o.y + (d / 4) * 8000 + 4000};
            p.size = 8000;
            road.places.push_back(p);
        }
        char area[16];
        std::snprintf(area, sizeof area, "B%03d", i);
        mapgen::PoiMap m = mapgen::makePoiMap(road, area, pois, 11 + static_cast<uint32_t>(i));
        m.formats = nullptr;
        mapgen::WrittenPoiMap w = mapgen::writePoiMap(m);
        mapgen::saveMap((folder / "pois").string(), m.fileName, mapgen::MapImage{w.file, w.chk});
        // The section must name the same file that saveMap has just written into pois. It is
        // written before the move below, which may leave m.fileName empty.
        list << "[" << area << "]\nDescription=" << area << "\nEnabled=1\nPois=" << m.fileName << "\n\n";
        models.push_back(std::move(m));
    }
    // The list stream closes on return, so curmaps.ini is complete on disk before main has the
    // engine load the card.
    return models;
}

// Starts the engine afresh on the card with a 16 MiB cache. Returns -1 when the engine does not
// start, otherwise the result of poifile_loadMaps, which main checks against the number of maps
// written.
int useCard(const fs::path &unit)
{
    benchcard_use(unit, 16u << 20);
    if (!eninit_initMapEngine()) return -1;
    initMapLoading();
    return poifile_loadMaps();
}

// Mean microseconds per call of `run` over `rounds` rounds.
double timed(int rounds, const std::function<void()> &run)
{
    // One clock reading spans the whole loop, so short calls are not swamped by the cost of
    // reading the clock. rounds must be above zero, as it is the divisor.
    auto t = Clock::now();
    for (int r = 0; r < rounds; ++r) run();
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count() / rounds;
}

// The brute force of the nearby search: every POI of the models by the same metric.
int bruteNearby(const std::vector<mapgen::PoiMap> &models, const PoiSearchContext &c)
{
    // The band of the search centre serves for all POIs, so the longitude scale is the same across
    // the whole search area.
    int band = gelookup_latitudeBand(c.centreY);
    // Distances are compared squared, which saves a root per POI. A side of 65535 halves to 32767
    // by integer division, so the limit is 32767 squared, 1073676289.
    uint64_t limit = uint64_t(c.areaSide / 2) * (c.areaSide / 2);
    std::vector<uint64_t> found;
    for (const mapgen::PoiMap &m : models)
        for (const mapgen::Poi &p : m.pois) {
            // Category 0 switches the filter off.
            if (c.categoryCode && m.types[static_cast<size_t>(p.type)].category != c.categoryCode) continue;
            // The scale factors are fixed point with 12 fraction bits, so 4096 stands for 1. The
            // 64-bit difference keeps the product from overflowing before the shift.
            int64_t dx = ((int64_t(p.x) - c.centreX) * gelookup_cosLatitude(band)) >> 12;
            int64_t dy = ((int64_t(p.y) - c.centreY) * gelookup_cosLatitude(0)) >> 12;
            uint64_t d = uint64_t(dx * dx + dy * dy);
            if (d <= limit) found.push_back(d);
        }
    // Sorts no more than the n nearest hits into order, as a result list would need; the squared
    // distances themselves are dropped and n is returned. With 500 hits the result is 30, with 12
    // it is 12.
    size_t n = std::min<size_t>(found.size(), kCapacity);
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(n), found.end());
    return static_cast<int>(n);
}

// The brute force of the name search: every name of the models against the key.
int bruteNames(const std::vector<mapgen::PoiMap> &models, const std::string &key)
{
    std::vector<std::string> found;
    for (const mapgen::PoiMap &m : models)
        for (const mapgen::Poi &p : m.pois)
            for (const std::string *name : {&p.name, &p.name2}) {
                // A hit is a name that begins with the key; one shorter than the key cannot match.
                // Empty names, such as a missing second name, are passed over.
                std::string c = coded(*name);
                if (!name->empty() && c.compare(0, key.size(), key) == 0)
                    found.push_back(c + m.places[static_cast<size_t>(p.place)].names[0]);
            }
    // std::unique removes neighbouring repeats, so the list has to be sorted first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return static_cast<int>(std::min<size_t>(found.size(), kCapacity));
}

void benchNearby(const char *title, const std::vector<mapgen::PoiMap> &models)
{
    // Searches around the first POI of the middle map: index 0 of 1, 5 of 10 or 75 of 150. On the
    // large card this is column 3, row 6, with other maps on each side. The map must hold at least
    // one POI.
    const mapgen::PoiMap &m = models[models.size() / 2];
    PoiSearchContext c = {};
    c.centreX = m.pois[0].x;
    c.centreY = m.pois[0].y;
    c.areaSide = 65535;
    c.prefixMatch = 1;
    for (uint8_t category : {uint8_t(0), uint8_t(1)}) {
        c.categoryCode = category;
        // Set again after each change of category and before the timed search that depends on it;
        // bruteNearby reads the same c.
        enpigeo_setSearchContext(&c);
        PoiResult results[kCapacity];
        int n = 0;
        double engine = timed(5, [&] { n = enpigeo_searchPoisNearby(results, kCapacity, ""); });
        int b = 0;
        double brute = timed(5, [&] { b = bruteNearby(models, c); });
        std::printf("  nearby %s, 32767 m%s: %d results, %.0f us; brute force %.0f us (%d), ratio %.2f\n", title,
                    category ? ", fuel only" : "", n, engine, brute, b, brute / engine);
    }
}

// Types the name one character at a time and adds up the mean time of each prefix. Dividing by the
// number of keys gives the mean per keystroke: 2200 us over 11 keys prints as 200 us.
void benchNames(const char *title, const std::vector<mapgen::PoiMap> &models)
{
    PoiSearchContext c = {};
    c.noArea = 1;
    c.prefixMatch = 1;
    enpigeo_setSearchContext(&c);
    // Coded once and then cut, so each key is a true prefix of the coded name.
    std::string typed = coded("ROYAL HOTEL");
    double engine = 0, brute = 0;
    for (size_t k = 1; k <= typed.size(); ++k) {
        std::string key = typed.substr(0, k);
        PoiResult results[kCapacity];
        engine += timed(3, [&] { enpigeo_searchPois(results, kCapacity, key.c_str()); });
        brute += timed(3, [&] { bruteNames(models, key); });
    }
    size_t keys = typed.size();
    std::printf("  name search per keystroke, %s: %.0f us; brute force %.0f us, ratio %.2f\n", title, engine / keys,
                brute / keys, brute / engine);
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx-bench-poi";
    std::printf("POI searches, capacity %d\n", kCapacity);
    struct Card {
        int maps, pois;
    } cards[] = {{1, 5000}, {10, 2000}, {150, 2000}};
    // The cards hold 5000, 20000 and 300000 POIs in total, so the brute force has up to 60 times
    // the work of the first card.
    for (const Card &card : cards) {
        fs::path unit = work / ("pois-" + std::to_string(card.maps) + "-" + std::to_string(card.pois));
        fs::remove_all(unit);
        std::vector<mapgen::PoiMap> models = writeCard(unit, card.maps, card.pois);
        int loaded = useCard(unit);
        std::printf("%d POI maps of %d POIs (%d loaded)\n", card.maps, card.pois, loaded);
        // With a map missing, the engine would search fewer POIs than the brute force and the
        // ratio would mean nothing, so the run ends here.
        if (loaded != card.maps) return 1;
        std::string title = std::to_string(card.maps) + (card.maps == 1 ? " map" : " maps");
        benchNearby(title.c_str(), models);
        benchNames(title.c_str(), models);
    }
    return 0;
}

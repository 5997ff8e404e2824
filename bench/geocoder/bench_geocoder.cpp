// Geocoder benchmarks on the headless unit: searches per keystroke (names typed letter by
// letter, capacity 4 and 30, with and without an area, count variants, the empty key),
// crossings and house numbers of a long road and the nearest road at dense spots, on generated
// cards of 1, 10 and 150 maps and on the demo card. Each line gives microseconds per search,
// names decoded, sector headers and chunks read per search, and the ratio to a brute-force scan
// of every name of the searched lists, timed on the same queries in the same run. A CRC of
// every result record of a line's searches (with the number of results) lets two builds be
// compared: the results must not change when the timings do.
// Usage: bench_geocoder [work folder] [segments per map] [cards: demo,1,10,150]
#include "benchcard.h"

#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/enaccent.h"
#include "engine/general/gecrc.h"
#include "engine/general/geio.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double usSince(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }

int useCard(const fs::path &unit)
{
    benchcard_use(unit, 16u << 20);
    if (!eninit_initMapEngine()) return -1;
    initMapLoading();
    return roadfile_loadMaps();
}

struct Counters {
    uint64_t names;
    uint32_t headers, chunks;
};

Counters counters()
{
    GeoStats g;
    engeo_getStats(&g);
    SvmStats v;
    svm_getStats(&v);
    MapCacheStats c;
    mapcache_getStats(&c);
    return {g.namesDecoded, v.reads, c.chunkAllocs};
}

// Every name of one list of every map, folded and compared with the key: what a search
// without indexes would have to read.
int bruteForce(bool roads, const char *key, int capacity)
{
    int found = 0, length = static_cast<int>(std::strlen(key));
    char name[72];
    for (int m = 0; m < englobal_getRoadMapCount(); ++m) {
        MapHandle map = englobal_getRoadMaps()[m];
        int n = roads ? road_getRoadNameCount(map) : road_getPlaceNameCount(map);
        for (int i = 0; i < n; ++i) {
            roads ? road_getRoadName(name, map, i) : road_getPlaceName(name, map, i);
            if (enaccent_compare(name, key, length) == 0 && found < capacity) ++found;
        }
    }
    return found;
}

struct Line {
    const char *what;
    int queries = 0;
    double us = 0, bruteUs = 0;
    Counters used{};
    long results = 0;
    uint32_t digest = 0;
};

void foldBytes(Line &line, const void *data, size_t size)
{
    uint8_t block[4 + 256];
    std::memcpy(block, &line.digest, 4);
    std::memcpy(block + 4, data, size < 256 ? size : 256);
    line.digest = gecrc_crc32(block, 4 + (size < 256 ? size : 256));
}

// Folds a search's results, as stored records, into the line's digest (only the number
// without `results`).
void fold(Line &line, const GeoResult *results, int count)
{
    uint8_t record[GEO_RESULT_RECORD];
    line.results += count;
    for (int i = 0; results != nullptr && i < count; ++i) {
        // The map as its place in the table: its cache offset is no result of the search.
        GeoResult r = results[i];
        MapHandle map = engeo_resultMap(&r);
        r.map = 0;
        for (int m = 0; map != nullptr && m < englobal_getRoadMapCount(); ++m)
            if (englobal_getRoadMaps()[m] == map) r.map = static_cast<uint32_t>(m + 1);
        engeo_resultToRecord(record, &r);
        foldBytes(line, record, GEO_RESULT_RECORD);
    }
    foldBytes(line, &count, sizeof count);
}

void report(const Line &l)
{
    if (l.queries == 0) return;
    double q = l.queries;
    std::printf("    %-52s results %5ld %08x %9.1f us/search  names %8.1f  headers %7.1f  chunks %6.1f", l.what,
                l.results, l.digest, l.us / q, l.used.names / q, l.used.headers / q, l.used.chunks / q);
    if (l.bruteUs > 0) std::printf("  brute force %9.1f us (x%.1f)", l.bruteUs / q, l.bruteUs / l.us);
    std::printf("\n");
}

// Times one search (which returns its number of results in `results`) and the brute force.
void measure(Line &line, const GeoResult *results, const std::function<int()> &search, const std::function<void()> &brute)
{
    Counters before = counters();
    auto t = Clock::now();
    int count = search();
    line.us += usSince(t);
    fold(line, results, count);
    Counters after = counters();
    line.used.names += after.names - before.names;
    line.used.headers += after.headers - before.headers;
    line.used.chunks += after.chunks - before.chunks;
    if (brute) {
        t = Clock::now();
        brute();
        line.bruteUs += usSince(t);
    }
    ++line.queries;
}

void benchCard(const char *title, const fs::path &unit)
{
    int maps = useCard(unit);
    std::printf("  %s: %d road maps\n", title, maps);
    if (maps <= 0) return;
    static const char *const kTyped[] = {"TOWN 1 12", "MAIN STREET", "SAINT-DENIS", "\xC9" "COLE", "OAK AVENUE", "ZZZ"};
    GeoResult results[31];
    for (int area = 0; area < 2; ++area) {
        GeoSearchContext c{};
        c.prefixMatch = 1;
        c.noArea = area == 0;
        c.centreX = 612000;
        c.centreY = 4512000;
        c.areaSide = 5000;
        for (int capacity : {4, 30}) {
            char label[6][64];
            std::snprintf(label[0], 64, "places, capacity %d%s", capacity, area ? ", area" : "");
            std::snprintf(label[1], 64, "roads, capacity %d%s", capacity, area ? ", area" : "");
            std::snprintf(label[2], 64, "count places, capacity %d%s", capacity, area ? ", area" : "");
            std::snprintf(label[3], 64, "count roads, capacity %d%s", capacity, area ? ", area" : "");
            std::snprintf(label[4], 64, "empty key: places, roads, capacity %d%s", capacity, area ? ", area" : "");
            Line places{label[0]}, roads{label[1]}, countPlaces{label[2]}, countRoads{label[3]}, empty{label[4]};
            for (const char *word : kTyped)
                for (size_t n = 1; n <= std::strlen(word); ++n) {
                    std::string key = coded(std::string(word, n));
                    engeo_setSearchContext(&c);
                    measure(places, results, [&] { return engeo_searchPlaces(results, capacity, key.c_str()); },
                            [&] { bruteForce(false, key.c_str(), capacity); });
                    measure(roads, results, [&] { return engeo_searchRoads(results, capacity, key.c_str()); },
                            [&] { bruteForce(true, key.c_str(), capacity); });
                    // The count variants answer a number: their array holds no finished results.
                    measure(countPlaces, nullptr, [&] { return engeo_countPlaces(results, capacity, key.c_str()); },
                            nullptr);
                    measure(countRoads, nullptr, [&] { return engeo_countRoads(results, capacity, key.c_str()); },
                            nullptr);
                }
            GeoResult placesFound[31];
            int placeCount = 0;
            measure(empty, results, [&] {
                placeCount = engeo_searchPlaces(placesFound, capacity, "");
                return engeo_searchRoads(results, capacity, "");
            }, [&] {
                bruteForce(false, "", capacity);
                bruteForce(true, "", capacity);
            });
            fold(empty, placesFound, placeCount);
            for (const Line *l : {&places, &roads, &countPlaces, &countRoads, &empty}) report(*l);
        }
    }
    // Crossings and house numbers of a road that runs through every map: in the bare context
    // (every map's MAIN STREET), and in the road's own place as the destination screens narrow it.
    GeoSearchContext c{};
    c.prefixMatch = 0;
    c.noArea = 1;
    engeo_setSearchContext(&c);
    std::string street = coded("MAIN STREET");
    GeoResult road;
    if (engeo_searchRoads(&road, 1, street.c_str()) == 1) {
        Line crossings{"crossings of MAIN STREET typed O, OA, OAK..."};
        Line untyped{"house numbers of MAIN STREET, none typed"}, numbers{"house numbers of MAIN STREET typed 1, 12, 123"};
        Line inPlace{"house numbers of MAIN STREET in its place: -, 1, 12, 123"};
        for (const char *typed : {"", "O", "OA", "OAK", "OAK ", "OAK A", "OAK AV", "OAK AVENUE"}) {
            std::string key = coded(typed);
            measure(crossings, results, [&] { return engeo_searchIntersections(results, 30, &road, key.c_str()); }, nullptr);
        }
        for (const char *typed : {"", "1", "12", "123"})
            measure(typed[0] ? numbers : untyped, results, [&] { return engeo_searchHouseNumbers(results, 30, &road, typed); },
                    nullptr);
        GeoSearchContext narrowed = c;
        narrowed.prefixMatch = 1;
        engeo_setSearchContext(&narrowed);
        engeo_applyResultToContext(&narrowed, &road);
        engeo_setSearchContext(&narrowed);
        for (const char *typed : {"", "1", "12", "123"})
            measure(inPlace, results, [&] { return engeo_searchHouseNumbers(results, 30, &road, typed); }, nullptr);
        for (const Line *l : {&crossings, &untyped, &numbers, &inPlace}) report(*l);
    }
    Line nearest{"nearest road, 1000 points inside the first town"};
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        NamedLocation where{};
        where.x = 601000 + static_cast<int32_t>(rng() % 20000);
        where.y = 4501000 + static_cast<int32_t>(rng() % 20000);
        where.houseNumber = static_cast<int16_t>(i % 2 ? -1 : static_cast<int>(rng() % 256));
        RoadLocation out{};
        measure(nearest, nullptr, [&] { return engeo_findNearestRoad(&out, &where, 7, 4); }, nullptr);
        foldBytes(nearest, &out, sizeof out);
    }
    report(nearest);
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx-bench-geocoder";
    int segments = argc > 2 ? std::atoi(argv[2]) : 6000;
    std::string cards = "," + std::string(argc > 3 ? argv[3] : "demo,1,10,150") + ",";
    auto wanted = [&](const std::string &card) { return cards.find("," + card + ",") != std::string::npos; };
    std::printf("Geocoder searches per keystroke (mean over the keystrokes of six typed names)\n");
    mapgen::CardOptions demo;
    demo.segmentsPerMap = 16000;
    if (wanted("demo") && !benchcard_write(work / "demo", demo)) return 1;
    if (wanted("demo")) benchCard("demo card (host bar: 10000 us per keystroke)", work / "demo");
    for (int maps : {1, 10, 150}) {
        if (!wanted(std::to_string(maps))) continue;
        mapgen::CardOptions o;
        o.countries = 0;
        o.maps = maps;
        o.segmentsPerMap = segments;
        fs::path unit = work / ("maps-" + std::to_string(maps) + "-" + std::to_string(segments));
        if (!benchcard_write(unit, o)) return 1;
        std::string title = std::to_string(maps) + " maps of " + std::to_string(segments) + " segments";
        benchCard(title.c_str(), unit);
    }
    return 0;
}

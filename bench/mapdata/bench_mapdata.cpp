// Map engine benchmarks on the headless unit:
//  1. engine start plus loading the demo card (milliseconds, static cache memory taken);
//  2. decoding every road sector of the stress card twice at map-cache sizes of 6, 16 and
//     64 MiB: sectors per second, chunk reads, evictions and bytes moved.
// Usage: bench_mapdata [work folder] [stress maps] [segments per map]
#include "benchcard.h"

#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void useCard(const fs::path &unit, uint32_t cacheBytes) { benchcard_use(unit, cacheBytes); }

bool writeCard(const fs::path &unit, const mapgen::CardOptions &options)
{
    if (fs::exists(unit / "b" / "korvex" / "curmaps.ini")) return true;
    fs::create_directories(unit / "a");
    std::string error;
    auto t = Clock::now();
    long segments = mapgen::writeCard((unit / "b" / "korvex").string(), options, &error);
    if (segments < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("  wrote %ld segments in %.0f ms\n", segments, msSince(t));
    return true;
}

// Loads the card's road maps; returns the number loaded.
int load()
{
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    if (!eninit_initMapEngine()) return -1;
    initMapLoading();
    return roadfile_loadMaps();
}

long decodeSector(uint8_t *h)
{
    long records = 0;
    if (roadfile_lockSector(h) == 0) return 0;
    uint32_t nodeBase = os_readU32(h + FMT_RS_NODE_BASE), segBase = os_readU32(h + FMT_RS_SEGMENT_BASE);
    uint32_t segEnd = segBase + os_readU16(h + FMT_RS_GROUP_END + 4);
    for (uint32_t at = nodeBase; at < segBase; ++records) {
        RoadNode n;
        if (!road_decodeNode(&n, h, at, 0)) break;
        at += n.recordSize;
    }
    for (uint32_t at = segBase; at < segEnd; ++records) {
        RoadSegment s;
        if (!road_decodeSegment(&s, h, at)) break;
        at += s.recordSize;
    }
    roadfile_unlockSector(h);
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx-bench-mapdata";
    int stressMaps = argc > 2 ? std::atoi(argv[2]) : 150;
    int stressSegments = argc > 3 ? std::atoi(argv[3]) : 6000;

    std::printf("Engine start and demo card load\n");
    fs::path demo = work / "demo";
    mapgen::CardOptions demoOptions;
    demoOptions.segmentsPerMap = 16000;
    if (!writeCard(demo, demoOptions)) return 1;
    for (int run = 0; run < 3; ++run) {
        useCard(demo, 16u << 20);
        auto t = Clock::now();
        int maps = load();
        double ms = msSince(t);
        MapCacheStats s;
        mapcache_getStats(&s);
        std::printf("  run %d: %d road maps in %.2f ms, static cache memory %u bytes\n", run + 1, maps, ms, s.staticTotal);
    }

    std::printf("Decoding all road sectors of the stress card (%d maps x %d segments), two passes\n", stressMaps, stressSegments);
    fs::path stress = work / ("stress-" + std::to_string(stressMaps) + "-" + std::to_string(stressSegments));
    mapgen::CardOptions stressOptions;
    stressOptions.countries = 0;
    stressOptions.maps = stressMaps;
    stressOptions.segmentsPerMap = stressSegments;
    if (!writeCard(stress, stressOptions)) return 1;
    // Two workloads: every sector of every map twice in file order (more sectors than the
    // sector memory holds, so nothing survives a pass), and 60000 decodes drawn at random from
    // a window of 4000 neighbouring sectors (a driver's part of the map), where the cache size
    // decides how much is read again.
    for (int workload = 0; workload < 2; ++workload) {
        std::printf(workload == 0 ? " all sectors, two passes in order\n" : " 60000 random decodes within 4000 neighbouring sectors\n");
        uint32_t reference = 0;
        for (uint32_t mib : {64u, 16u, 6u}) {
            useCard(stress, mib << 20);
            int maps = load();
            std::vector<std::pair<MapHandle, uint32_t>> headers;
            for (int m = 0; m < maps; ++m) {
                MapHandle map = englobal_getRoadMaps()[m];
                for (uint32_t table = FMT_RC_SECTOR_TABLE; table < FMT_RC_SECTOR_TABLE + 2; ++table)
                    for (uint32_t i = 0; i < mapfile_chunkRecords(map, table); ++i) headers.push_back({map, map[table].address + i * FMT_RS_SIZE});
            }
            std::vector<uint32_t> order;
            if (workload == 0) {
                for (int pass = 0; pass < 2; ++pass)
                    for (auto &h : headers) order.push_back(h.second);
            } else {
                std::mt19937 rng(5);
                size_t window = std::min<size_t>(4000, headers.size()), first = headers.size() / 3;
                if (first + window > headers.size()) first = 0;
                for (int i = 0; i < 60000; ++i) order.push_back(headers[first + rng() % window].second);
            }
            long sectors = 0, records = 0;
            auto t = Clock::now();
            for (uint32_t address : order) {
                uint8_t *h = svm_getSector(address, SECTOR_ROAD);
                if (h == nullptr) continue;
                records += decodeSector(h);
                ++sectors;
            }
            double ms = msSince(t);
            MapCacheStats s;
            mapcache_getStats(&s);
            SvmStats v;
            svm_getStats(&v);
            if (mib == 64) reference = s.chunkAllocs;
            std::printf("  %2u MiB: %d maps, %ld sector decodes (%ld records) in %.0f ms = %.0f sectors/s; chunk reads %u "
                        "(%.2f x 64 MiB), header reads %u, evictions %u, compactions %u, bytes moved %llu\n",
                        mib, maps, sectors, records, ms, sectors / (ms / 1000.0), s.chunkAllocs,
                        reference ? static_cast<double>(s.chunkAllocs) / reference : 0.0, v.reads, s.evictions, s.compactions,
                        static_cast<unsigned long long>(s.bytesMoved));
        }
    }
    return 0;
}

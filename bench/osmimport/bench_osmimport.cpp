// Import benchmark: the Monaco import against a plain libosmium read of the same extract in
// the same run (the ratio), the card's size per map kind, and the engine's start and road-map
// loading on the headless unit with the Monaco card alone and beside the generated countries.
// Usage: bench_osmimport [work folder]
#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"
#include "interleave.h"
#include "benchcard.h"
#include "osmimport.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <osmium/handler.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/visitor.hpp>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What a plain read does: every object decoded and counted.
struct Count : osmium::handler::Handler {
    // Starts at zero with each Count, so a fresh handler per round gives the count of one read,
    // not a sum over rounds.
    long objects = 0;
    // osmium::apply calls this for nodes, ways and relations alike, so one counter covers the
    // three kinds.
    void osm_object(const osmium::OSMObject &) { ++objects; }
};

// Puts the unit's card in use with a 16 MiB cache (16u << 20 = 16777216 bytes), then starts the
// engine and loads the road maps, in that order. Returns -1 when the engine does not start,
// otherwise the result of roadfile_loadMaps, which main prints as the number of maps.
int startUnit(const fs::path &unit)
{
    benchcard_use(unit, 16u << 20);
    if (!eninit_initMapEngine()) return -1;
    initMapLoading();
    return roadfile_loadMaps();
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_osmimport";
    std::printf("load average %s\n", bench_loadAverage().c_str());

    long objects = 0;
    osmimport::Import last;
    std::vector<BenchSide> sides = {
        {"libosmium read", [&] {
             // A Reader can be read through once, so each round opens a new one; the time
             // therefore includes opening the file.
             osmium::io::Reader reader{KX_OSM_EXTRACT};
             Count c;
             osmium::apply(reader, c);
             objects = c.objects;
         }},
        {"import", [&] {
             std::string error;
             if (!osmimport::importOsm(KX_OSM_EXTRACT, last, &error)) std::fprintf(stderr, "%s\n", error.c_str());
         }},
    };
    bench_interleave(sides, 5, 1);
    // The ratio is import over read: a 40 ms read and a 100 ms import print 2.50, so lower is
    // better.
    double read = bench_median(sides[0].seconds), import = bench_median(sides[1].seconds);
    std::printf("%ld objects: read %.1f ms, import %.1f ms (median of 5), ratio %.2f\n", objects, read * 1e3, import * 1e3, import / read);

    // The card alone and beside the generated demo countries.
    fs::path alone = work / "alone", demo = work / "demo";
    for (const fs::path &unit : {alone, demo}) {
        // Clears what an earlier run left in this unit, so old map files cannot be loaded or
        // measured; the rest of the work folder stays.
        fs::remove_all(unit);
        fs::create_directories(unit / "a");
        std::string error;
        if (unit == demo) {
            mapgen::CardOptions options;
            options.countries = 3;
            options.segmentsPerMap = 16000;
            if (mapgen::writeCard((unit / "b" / "korvex").string(), options, &error) < 0) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
        }
        // writeImport works on a copy, so the second unit starts from the same import and the
        // counts printed from last below are those of importOsm.
        osmimport::Import copy = last;
        if (!osmimport::writeImport(copy, (unit / "b" / "korvex").string(), &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    }
    for (const char *file : {"MONAR1.MAP", "MONAR1.chk", "MONARB.MAP", "MONARB.chk"})
        std::printf("%-10s %8ju bytes\n", file, static_cast<uintmax_t>(fs::file_size(alone / "b" / "korvex" / "maps" / file)));
    std::printf("roads: %zu segments, %zu nodes, %zu manoeuvres, %zu house numbers placed; basemap %zu segments\n",
                last.roads.segments.size(), last.roads.nodes.size(), last.roads.manoeuvres.size(), last.addresses.size(),
                last.basemap.segments.size());

    for (const auto &[name, unit] : {std::pair{"Monaco alone", alone}, std::pair{"Monaco and the demo countries", demo}}) {
        int maps = 0;
        // The lambda takes unit through the init-capture u because C++17 does not let a lambda
        // capture a structured binding directly.
        std::vector<BenchSide> start = {{name, [&, u = unit] { maps = startUnit(u); }}};
        bench_interleave(start, 5, 1);
        // Read after the fifth start, so the figures describe the cache as that start left it and
        // are not summed over the rounds.
        MapCacheStats c;
        mapcache_getStats(&c);
        std::printf("%s: %d road maps, engine start and loading %.2f ms (median of 5), cache: %u static bytes, %u of %u heap units in use\n",
                    name, maps, bench_median(start[0].seconds) * 1e3, c.staticTotal, c.heapUnits - c.freeUnits, c.heapUnits);
    }
    host_reset();
    return 0;
}

// Generated cards for the benchmarks: written once into a work folder and kept for the next
// run, and the simulated unit set up on one with a given map cache.
#pragma once

#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/language/la.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Writes the card into unit/b/korvex unless it is there; false on a writer error.
inline bool benchcard_write(const std::filesystem::path &unit, const mapgen::CardOptions &options)
{
    if (std::filesystem::exists(unit / "b" / "korvex" / "curmaps.ini")) return true;
    std::filesystem::create_directories(unit / "a");
    std::string error;
    if (mapgen::writeCard((unit / "b" / "korvex").string(), options, &error) < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// A fresh unit on the card (drive a: unit/a, b: unit/b) with `cacheBytes` of map cache.
inline void benchcard_use(const std::filesystem::path &unit, uint32_t cacheBytes)
{
    host_reset();
    host_setDrive('a', (unit / "a").string());
    host_setDrive('b', (unit / "b").string());
    host_setMapCacheSize(cacheBytes);
    os_reset();
    os_init();
    main_reset();
    mapload_reset();
    geio_reset();
    mapcache_reset();
    svm_reset();
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
}

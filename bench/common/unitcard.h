// The headless unit on a card folder for the benchmarks: drives a: and b: under `unit`, a map
// cache of `cacheBytes`, and every module the map engine's start depends on back at power-on.
#pragma once

#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/ensvm.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdint>
#include <filesystem>

inline void bench_useCard(const std::filesystem::path &unit, uint32_t cacheBytes)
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
}

// The simulated unit of the map benchmarks: drives a and b from a work folder, a map cache of
// the given size, and the platform, file slots, map cache and sector memory reset, ready for a
// start of the map engine.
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

inline void benchunit_use(const std::filesystem::path &unit, uint32_t cacheBytes)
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

// The headless unit a map benchmark runs on: drives a: and b: of a card folder, a fresh map
// cache of the given size, the map engine started and the card's map lists scanned.
#pragma once

#include "apps/main.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/ensvm.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <filesystem>

// The unit back at power-on over the card folder, the map engine not started.
inline void benchunit_reset(const std::filesystem::path &unit, uint32_t cacheBytes)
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

// The unit over the card with the map engine started; false when it does not start.
inline bool benchunit_useCard(const std::filesystem::path &unit, uint32_t cacheBytes)
{
    benchunit_reset(unit, cacheBytes);
    if (!eninit_initMapEngine()) return false;
    initMapLoading();
    return true;
}

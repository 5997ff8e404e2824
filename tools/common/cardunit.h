// A headless unit on a card for the command-line tools: drive b: the card's root (given as the
// root or its korvex folder), drive a: a fresh temporary folder, the map engine started and
// the road maps loaded.
#pragma once

#include "apps/mapscan.h"
#include "engine/language/la.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enrfile.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <filesystem>
#include <string>
#include <unistd.h>

struct CardUnit {
    std::filesystem::path card, internal;
    int loaded;
    ~CardUnit() { std::filesystem::remove_all(internal); }
};

// `installStarts` runs before the engine starts (the modules above it install their starts);
// `cacheBytes` other than 0 sizes the map cache.
inline void cardunit_start(CardUnit *unit, const std::string &card, const char *tag, void (*installStarts)(),
                           uint32_t cacheBytes = 0)
{
    namespace fs = std::filesystem;
    unit->card = card;
    if ((fs::exists(unit->card / "maps") || fs::exists(unit->card / "curmaps.ini")) && !fs::exists(unit->card / "korvex"))
        unit->card = unit->card.parent_path();
    unit->internal = fs::temp_directory_path() / (std::string(tag) + "-a-" + std::to_string(getpid()));
    fs::create_directories(unit->internal);
    host_reset();
    fwreset_all(); // a second unit in one process starts as afresh as the first
    host_setDrive('a', unit->internal.string());
    host_setDrive('b', unit->card.string());
    host_setCardPresent(true);
    if (cacheBytes) host_setMapCacheSize(cacheBytes);
    os_init();
    initMapLoading();
    if (installStarts) installStarts();
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    unit->loaded = eninit_initMapEngine() ? roadfile_loadMaps() : 0;
}

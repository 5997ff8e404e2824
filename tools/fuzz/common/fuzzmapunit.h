// The simulated unit the map harnesses share: a folder in shared memory as drives a: and b:,
// one road map b:\korvex\maps\FUZZR1.MAP that each input rewrites, the town it starts from
// and the engine started afresh on it.
#pragma once

#include "engine/general/geio.h"
#include "engine/language/la.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/fileprov.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path &fuzzmapunit_folder()
{
    static std::filesystem::path folder;
    return folder;
}

// The file-name provider's "road:" kind: the one fuzzed map.
inline int fuzzmapunit_roadFile(int index, char *buffer)
{
    if (index != 0) return 0;
    std::strcpy(buffer, "b:\\korvex\\maps\\FUZZR1.MAP");
    return 1;
}

// A fresh unit over /dev/shm/kxfuzz-<tag>-<pid> with a 6 MiB map cache.
inline void fuzzmapunit_start(const char *tag)
{
    std::filesystem::path &folder = fuzzmapunit_folder();
    folder = std::filesystem::path("/dev/shm") / ("kxfuzz-" + std::string(tag) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "b" / "korvex" / "maps");
    host_reset();
    host_setDrive('a', folder.string());
    host_setDrive('b', (folder / "b").string());
    host_setMapCacheSize(6u << 20);
    os_init();
}

inline void fuzzmapunit_save(const mapgen::MapImage &image)
{
    mapgen::saveMap((fuzzmapunit_folder() / "b" / "korvex" / "maps").string(), "FUZZR1.MAP", image);
}

// The town the harnesses start from: 6 x 5 streets 700 units apart, in sectors of 2048.
inline mapgen::RoadMap fuzzmapunit_town(const char *prefix = "TOWN")
{
    mapgen::TownOptions o;
    o.streetsX = 6;
    o.streetsY = 5;
    o.spacing = 700;
    o.prefix = prefix;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 2048;
    return town;
}

// The engine started afresh on the saved map; false when it does not load it.
inline bool fuzzmapunit_loadMap()
{
    geio_reset();
    mapcache_reset();
    svm_reset();
    roadfile_reset();
    filename_addKind("road:", fuzzmapunit_roadFile);
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    return eninit_initMapEngine() && roadfile_loadMaps() == 1;
}

// Writes `image` over the fuzzed map `file` of `folder` (under b:\korvex) and runs `run`; a fatal
// stop of the engine (HostStop) is a controlled end, not a fault.
inline void fuzzmapunit_saveAndRun(const char *folder, const char *file, const mapgen::MapImage &image, void (*run)())
{
    mapgen::saveMap((fuzzmapunit_folder() / "b" / "korvex" / folder).string(), file, image);
    try {
        run();
    } catch (const HostStop &) {
    }
}

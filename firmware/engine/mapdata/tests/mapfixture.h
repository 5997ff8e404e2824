// A simulated unit with a map card: maps written by the map-card writer into b:\korvex\maps,
// offered to the engine through the "road:" kind of the file-name provider.
#pragma once

#include "platform/fileprov.h"
#include "engine/general/geio.h"
#include "engine/language/la.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <string>
#include <vector>

class MapFixture : public UnitFixture {
  protected:
    static inline std::vector<std::string> s_roadFiles;

    static int roadFileName(int index, char *buffer)
    {
        if (index < 0 || index >= static_cast<int>(s_roadFiles.size())) return 0;
        std::snprintf(buffer, MAX_PATH, "b:\\korvex\\maps\\%s", s_roadFiles[static_cast<size_t>(index)].c_str());
        return 1;
    }

    void SetUp() override
    {
        UnitFixture::SetUp();
        geio_reset();
        mapcache_reset();
        svm_reset();
        roadfile_reset();
        road_init();
        s_roadFiles.clear();
        filename_addKind("road:", roadFileName);
    }

    void TearDown() override
    {
        geio_reset();
        UnitFixture::TearDown();
    }

    // Puts a map on the card and in the list the engine is offered, in order.
    void addMap(const std::string &name, const mapgen::MapImage &image)
    {
        ASSERT_TRUE(mapgen::saveMap(hostPath('b', "korvex/maps").string(), name, image));
        s_roadFiles.push_back(name);
    }

    // Starts the engine on a region of `cacheBytes` and loads the road maps.
    int startEngine(uint32_t cacheBytes = 16u << 20)
    {
        host_setMapCacheSize(cacheBytes);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        if (!eninit_initMapEngine()) return -1;
        return roadfile_loadMaps();
    }

    // Two towns side by side whose facing columns share glue ids: the eastern column of the
    // western town (`west`) and the western column of the eastern one, `gap` units east of it.
    static void gluedTowns(mapgen::TownOptions *west, mapgen::TownOptions *east, int32_t gap)
    {
        *west = {};
        west->prefix = "WEST";
        west->withGlueEdge = true;
        west->glueBase = 100;
        *east = *west;
        east->prefix = "EAST";
        east->glueBase = 101; // its western ids equal the western town's eastern ones
        east->x = west->x + (west->streetsX - 1) * west->spacing + gap;
    }
    bool logged(const char *text) const { return host_debugOutput().find(text) != std::string::npos; }
};

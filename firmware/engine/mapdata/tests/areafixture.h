// A simulated unit whose card carries polygon, topography and arc maps written by the map-card
// writer, offered to the engine through the "poly:", "topo:" and "arc:" kinds.
#pragma once

#include "mapfixture.h"

#include "engine/language/la.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enpfile.h"

#include <map>

class AreaFixture : public MapFixture {
  protected:
    enum Kind { TOPO, POLY, ARC };
    static inline std::vector<std::string> s_files[3];
    static constexpr const char *kFolders[3] = {"topo", "polys", "arcs"};

    template <int K> static int fileName(int index, char *buffer)
    {
        if (index < 0 || index >= static_cast<int>(s_files[K].size())) return 0;
        std::snprintf(buffer, MAX_PATH, "b:\\korvex\\%s\\%s", kFolders[K],
                      s_files[K][static_cast<size_t>(index)].c_str());
        return 1;
    }

    void SetUp() override
    {
        MapFixture::SetUp();
        for (auto &files : s_files) files.clear();
        filename_addKind("topo:", fileName<TOPO>);
        filename_addKind("poly:", fileName<POLY>);
        filename_addKind("arc:", fileName<ARC>);
    }

    void addAreaMap(Kind kind, const std::string &name, const mapgen::MapImage &image)
    {
        ASSERT_TRUE(mapgen::saveMap(hostPath('b', std::string("korvex/") + kFolders[kind]).string(), name, image));
        s_files[kind].push_back(name);
    }

    // Starts the engine and loads the area maps as the splash window does: arcs, then
    // topography and polygons. Returns the polygon loader's count.
    int startAreaEngine()
    {
        host_setMapCacheSize(16u << 20);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        if (!eninit_initMapEngine()) return -1;
        arcfile_loadMaps();
        return polyfile_loadMaps();
    }
};

// A simulated unit with POI maps on its card (b:\korvex\pois, the "poi:" kind), and a small POI
// map model that uses every record field, content, settlements and several levels.
#pragma once

#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpoi.h"
#include "mapfixture.h"

#include <random>

class PoiFixture : public MapFixture {
  protected:
    static inline std::vector<std::string> s_poiFiles;

    static int poiFileName(int index, char *buffer)
    {
        if (index < 0 || index >= static_cast<int>(s_poiFiles.size())) return 0;
        std::snprintf(buffer, MAX_PATH, "b:\\korvex\\pois\\%s", s_poiFiles[static_cast<size_t>(index)].c_str());
        return 1;
    }

    void SetUp() override
    {
        MapFixture::SetUp();
        poifile_reset();
        s_poiFiles.clear();
        filename_addKind("poi:", poiFileName);
    }

    void addPoiMap(const std::string &name, const mapgen::WrittenPoiMap &w)
    {
        mapgen::MapImage image{w.file, w.chk};
        ASSERT_TRUE(mapgen::saveMap(hostPath('b', "korvex/pois").string(), name, image));
        s_poiFiles.push_back(name);
    }

    // Starts the engine and loads the road maps, then the POI maps; the POI map count.
    int startPoiEngine(uint32_t cacheBytes = 16u << 20)
    {
        if (startEngine(cacheBytes) < 0) return -1;
        return poifile_loadMaps();
    }

    MapHandle poiMap(int i) const { return englobal_getPoiMaps()[i]; }

    // Chunks of the loaded POI maps still locked (a sector header stays pinned by the sector
    // memory while its data is cached, so the chunks tell whether a reader let go).
    static int lockedPoiChunks()
    {
        int held = 0;
        for (int m = 0; m < englobal_getPoiMapCount(); ++m)
            for (uint32_t c = 1; c < mapfile_getChunkCount(englobal_getPoiMaps()[m]); ++c)
                held += mapfile_lockCount(englobal_getPoiMaps()[m], c) != 0;
        return held;
    }
};

// A town of `places` districts around (x, y): POIs of every type with names shared between
// districts, second names, ranks, values, flag 0x20, extra points, content, settlements.
inline mapgen::PoiMap samplePoiMap(int32_t x = 1000000, int32_t y = 5000000, int count = 400, uint32_t seed = 5,
                                   const std::string &prefix = "")
{
    const mapgen::PoiTypeTables &t = mapgen::builtinPoiTypes();
    mapgen::PoiMap m;
    m.categories = t.categories;
    m.types = t.types;
    m.tags = t.tags;
    m.levelMinRank = {0, 2};
    m.sectorSide = 4096;
    m.superFactor = 2;
    static const char *const kTowns[] = {"ALDER", "BRAMBLE", "CRESTON", "DUNMORE", "ESKDALE", "FARLEIGH"};
    static const char *const kWords[] = {"STAR", "CROWN", "GREEN", "ROYAL", "CENTRAL", "OLD MILL", "RIVERSIDE", "PARK"};
    m.places.push_back({});
    for (int i = 0; i < 6; ++i) {
        mapgen::PoiPlace p;
        p.names[0] = prefix + kTowns[i];
        p.names[2] = i < 3 ? "NORTH DISTRICT" : "SOUTH DISTRICT";
        p.names[5] = "MIDSHIRE";
        p.names[6] = "TESTLAND";
        p.postal = std::to_string(1000 + 10 * i);
        m.places.push_back(p);
    }
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    for (int i = 0; i < count; ++i) {
        mapgen::Poi p;
        p.place = 1 + pick(6);
        p.x = x + (p.place - 1) % 3 * 9000 + pick(9000);
        p.y = y + (p.place - 1) / 3 * 9000 + pick(9000);
        p.type = pick(static_cast<int>(m.types.size()));
        p.rank = m.types[static_cast<size_t>(p.type)].rank;
        p.name = std::string(kWords[pick(8)]) + " " + m.types[static_cast<size_t>(p.type)].names[0];
        if (pick(4) == 0) p.name2 = std::string(kWords[pick(8)]) + " " + std::to_string(i % 7);
        p.hasValue = pick(3) == 0;
        p.value = rng();
        p.flag20 = pick(5) == 0;
        if (pick(6) == 0)
            for (int k = pick(20) + 1; k > 0; --k) p.points.push_back({p.x + pick(800) - 400, p.y + pick(800) - 400});
        if (pick(2) == 0) p.content.push_back({1, "MO-FR 8-18"});
        if (pick(2) == 0) p.content.push_back({2, "+44 " + std::to_string(rng() % 1000000)});
        if (pick(8) == 0) p.content.push_back({37, "ABC"});
        m.pois.push_back(p);
    }
    for (int i = 1; i <= 6; ++i) {
        mapgen::PoiSettlement s;
        s.place = i;
        s.name = m.places[static_cast<size_t>(i)].names[0];
        s.x = x + (i - 1) % 3 * 9000 + 4500;
        s.y = y + (i - 1) / 3 * 9000 + 4500;
        s.marker = i != 4;
        s.extra = i % 2 ? -1 : 40 + i;
        m.settlements.push_back(s);
    }
    return m;
}

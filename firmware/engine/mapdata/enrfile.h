// Road map files: the loader of all road maps the file-name provider offers (detailed maps
// first, then basemaps of areas without a detailed map), and the locks through which every
// reader of road data reaches a chunk.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

enum RoadNameStore : uint8_t { ROAD_STORE_ROADS, ROAD_STORE_POSTAL, ROAD_STORE_PLACES };

int roadfile_init();
int roadfile_loadMaps();
void roadfile_getLoadCounts(int *detailed, int *base, int *conflicts, int *errors);

int roadfile_lockSector(uint8_t *sector);
int roadfile_unlockSector(uint8_t *sector);
int roadfile_lockSuperSector(uint8_t *superSector);
int roadfile_unlockSuperSector(uint8_t *superSector);

// Chunk locks: each returns the lock count (0: the chunk could not be locked).
int roadfile_lockGlueTable(MapHandle map);
int roadfile_unlockGlueTable(MapHandle map);
int roadfile_lockPlaceIndex(MapHandle map);
int roadfile_unlockPlaceIndex(MapHandle map);
int roadfile_lockPlaceTable(MapHandle map);
int roadfile_unlockPlaceTable(MapHandle map);
int roadfile_lockNameText(MapHandle map, RoadNameStore store, int i);
int roadfile_unlockNameText(MapHandle map, RoadNameStore store, int i);
int roadfile_lockNameOffsets(MapHandle map, RoadNameStore store, int i);
int roadfile_unlockNameOffsets(MapHandle map, RoadNameStore store, int i);
int roadfile_lockNameSearch(MapHandle map, int i);
int roadfile_unlockNameSearch(MapHandle map, int i);
// First chunk and chunk count of a name store.
int roadfile_nameTextChunk(RoadNameStore store, int i);
int roadfile_nameOffsetChunk(RoadNameStore store, int i);
int roadfile_nameChunkCount(RoadNameStore store);

int road_getMapEncoding(MapHandle map);
void road_getMapTag(char *out, MapHandle map);
int roadfile_getVersion();
int roadfile_getMapVersion(MapHandle map);
uint32_t roadfile_getChunkTableSize(const char *path);
const char *roadfile_getMapName(int i);
int roadfile_getMapCount();
int roadfile_isBasemap(MapHandle map);
int road_getEncodingBounds(int32_t rect[4]);

int roadfile_getExtraTableChunk(MapHandle map, int k);
int roadfile_getExtraTableCount(MapHandle map, int k);
int roadfile_readExtraRecord(uint8_t *out, MapHandle map, int k, uint32_t n);

void roadfile_reset();

// Holds a road sector or super sector and its data chunk locked for a scope; `held()` says
// whether the data could be locked.
class RoadSectorLock {
  public:
    explicit RoadSectorLock(uint8_t *sector)
        : m_sector(sector != nullptr && roadfile_lockSector(sector) != 0 ? sector : nullptr)
    {
    }
    ~RoadSectorLock()
    {
        if (m_sector != nullptr) roadfile_unlockSector(m_sector);
    }
    RoadSectorLock(const RoadSectorLock &) = delete;
    RoadSectorLock &operator=(const RoadSectorLock &) = delete;
    bool held() const { return m_sector != nullptr; }

  private:
    uint8_t *m_sector;
};

// POI map files: the loader of all POI maps the file-name provider offers (detailed maps first,
// then basemaps of areas without a detailed POI map), and the locks through which the POI
// readers reach the chunks of a map.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

// Chunk groups of a POI map; a lock names the group and the part i within it.
enum PoiChunkGroup : uint8_t {
    POI_CHUNKS_POSTAL_TEXT,
    POI_CHUNKS_POSTAL_OFFS,
    POI_CHUNKS_NAME_TEXT,
    POI_CHUNKS_NAME_OFFS,
    POI_CHUNKS_TYPE_TEXT,
    POI_CHUNKS_TYPE_OFFS,
    POI_CHUNKS_TAG_TEXT,
    POI_CHUNKS_TAG_OFFS,
    POI_CHUNKS_PLACE_TEXT,
    POI_CHUNKS_SETTLEMENT_OFFS,
    POI_CHUNKS_PLACE_OFFS,
    POI_CHUNKS_PLACE_INDEX,
    POI_CHUNKS_CATEGORY_CODES,
    POI_CHUNKS_CATEGORY_TEXT,
    POI_CHUNKS_CATEGORY_OFFS,
    POI_CHUNKS_TYPE_TABLE,
    POI_CHUNKS_ICON_TEXT,
    POI_CHUNKS_ICON_OFFS,
    POI_CHUNK_GROUPS
};

int poifile_init();
int poifile_loadMaps();
void poifile_getLoadCounts(int *detailed, int *base, int *conflicts, int *errors);

// The sector header locked, then its data chunk; 0 when the data cannot be locked or its
// header's range is not its data chunk's (nothing is then held).
int poifile_lockSector(uint8_t *sector, MapHandle map);
int poifile_unlockSector(uint8_t *sector, MapHandle map);
int poifile_lockSuperSector(uint8_t *superSector, MapHandle map);
int poifile_unlockSuperSector(uint8_t *superSector, MapHandle map);

// Chunk locks: each returns the lock count (0: the chunk could not be locked).
int poifile_chunkOf(PoiChunkGroup group, int i); // -1 outside the group
int poifile_partCount(PoiChunkGroup group);
int poifile_lockChunks(MapHandle map, PoiChunkGroup group, int i);
int poifile_unlockChunks(MapHandle map, PoiChunkGroup group, int i);
int poifile_lockTypeTable(MapHandle map);
int poifile_unlockTypeTable(MapHandle map);
// Address-format tables 0-3 (version 102): the chunk, 0 when the map has none.
int poifile_getExtraTableChunk(MapHandle map, int k);
int poifile_lockExtraTable(MapHandle map, int k);
int poifile_unlockExtraTable(MapHandle map, int k);

int poifile_getVersion();
int poifile_getMapVersion(MapHandle map);
uint32_t poifile_getChunkTableSize(const char *path);
const char *poifile_getMapName(int i);
int poifile_getMapCount();
int poifile_isBasemap(MapHandle map);

void poifile_reset();

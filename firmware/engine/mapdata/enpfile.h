// Polygon and topography map files: the loader (topography maps first, in one table with the
// polygon maps), the locks of their sectors, world maps, and the readers of version-9 sector
// records, which the sector memory converts to the version-20 layouts as it reads them.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

struct GeioSlot;

constexpr int POLYFILE_V9_SECTOR_KEPT = 20; // version-20 sector and the map handle
constexpr int POLYFILE_V9_UPPER_KEPT = 32;  // version-20 upper sector and the map handle
constexpr int POLYFILE_V9_MAX_CELLS = 64;   // an 8 x 8 mask

int polyfile_init();
// Loads the "topo:" maps, then the "poly:" maps; returns how many of both were loaded.
int polyfile_loadMaps();

// Each locks the header and then the data chunk of the sector; returns the chunk's lock count
// (0: nothing stays locked). The unlocks release the header first, then the data.
int polyfile_lockSector(uint8_t *sector);
int polyfile_unlockSector(uint8_t *sector);
int polyfile_lockUpperSector(uint8_t *sector);
int polyfile_unlockUpperSector(uint8_t *sector);

// A map wider than 180 degrees.
int polyfile_isWorldMap(MapHandle map);
int polyfile_getWorldMapCount();

// Version of a loaded polygon or topography map (9 or 20).
int polyfile_getMapVersion(MapHandle map);
// The accepted versions by position (9, 20), 0 past them.
int polyfile_getVersion(int i);
const char *polyfile_getMapName(int i);
int polyfile_getMapCount();
uint32_t polyfile_getChunkTableSize(const char *path);

// Convert one version-9 record (26 or 72 bytes) into `out` (20 or 32 bytes, map handle 0).
void polyfile_convertV9Sector(uint8_t *out, const uint8_t *in);
void polyfile_convertV9UpperSector(uint8_t *out, const uint8_t *in);
// Read a record at the file's position and convert it: 20 or 32, or 0 on a short read.
int polyfile_readV9Sector(uint8_t *header, GeioSlot *file);
int polyfile_readV9UpperSector(uint8_t *header, GeioSlot *file);

void polyfile_reset();

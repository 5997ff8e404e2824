// Arc map files: the loader of the "arc:" maps and the locks of their sectors.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

int arcfile_init();
// Loads the "arc:" maps (at most 150); returns how many were loaded.
int arcfile_loadMaps();

// Each locks the header and then the data chunk of the sector; returns the chunk's lock count
// (0: nothing stays locked). The unlocks release the header first, then the data.
int arcfile_lockSector(uint8_t *sector);
int arcfile_unlockSector(uint8_t *sector);
int arcfile_lockUpperSector(uint8_t *sector);
int arcfile_unlockUpperSector(uint8_t *sector);

int arcfile_getVersion();
const char *arcfile_getMapName(int i);
int arcfile_getMapCount();
uint32_t arcfile_getChunkTableSize(const char *path);

// Opens and checks one polygon or topography map (or an arc map), its handle into `slot`;
// returns its size in the address space, 0 when it is refused with its reason logged.
uint32_t mapsector_loadMap(const char *path, MapHandle *slot, uint32_t base, bool arcs);
// Lock and unlock of a poly or arc sector with its data chunk, by where the sector keeps its
// index; shared with the polygon files.
int mapsector_lockData(uint8_t *sector, int indexAt);
int mapsector_unlockData(uint8_t *sector, int indexAt);

// Polygon and topography map files: the readers of version-9 sector records, which the sector
// memory converts to the version-20 layouts as it reads them.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

struct GeioSlot;

constexpr int POLYFILE_V9_SECTOR_KEPT = 20; // version-20 sector and the map handle
constexpr int POLYFILE_V9_UPPER_KEPT = 32;  // version-20 upper sector and the map handle

// Version of a loaded polygon or topography map (9 or 20).
int polyfile_getMapVersion(MapHandle map);
// Convert one version-9 record (26 or 72 bytes) into `out` (20 or 32 bytes, map handle 0).
void polyfile_convertV9Sector(uint8_t *out, const uint8_t *in);
void polyfile_convertV9UpperSector(uint8_t *out, const uint8_t *in);
// Read a record at the file's position and convert it: 20 or 32, or 0 on a short read.
int polyfile_readV9Sector(uint8_t *header, GeioSlot *file);
int polyfile_readV9UpperSector(uint8_t *header, GeioSlot *file);

// The area layer's walk over a polygon or topography map: sector levels by detail, the cell
// masks of upper sectors, the record filter by pass, class and level threshold.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct DiNeighbours;

// The 3D view orders at most this many sectors of a range by their distance from the camera.
constexpr int DIPOLYMAP_ORDERED_SECTORS = 512;

// The whole map for one pass (0 world maps, 1 land, 2 the rest); 1 when something was walked.
int dipolymap_drawMap(MapHandle map, Viewport *frame, int level, int pass);
int dipolymap_getBounds(MapHandle map, Rect *out);
int dipolymap_isTopoMap(MapHandle map);
// Records at or below it are too small for the scale and detail level; 64-bit, at most 999999.
uint32_t dipolymap_getLevelThreshold(uint32_t scale, int detail);
// The range [*first, *end) of a level's sectors (sorted by centre y, then x) that the rectangle
// can reach; 0 when empty.
int dipolymap_findVisibleSectors(MapHandle map, int level, const Rect *rect, int *first, int *end);
// One sector's (or upper sector's) records; the number filled.
int dipolysector_draw(uint8_t *sector, MapHandle map, Viewport *frame, int pass, bool upper);
// Puts the area drawing into the display's neighbour table.
void dipolymap_install(DiNeighbours *table);

// The line-feature layer: arc maps walked through their sector levels, each arc a thin
// anti-aliased polyline in the scheme colour of its kind.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct DiNeighbours;

constexpr int DIARC_COLOUR_BASE = 32;         // scheme entry of kind 0
constexpr uint32_t DIARC_MAX_SCALE = 100000;  // 2D
constexpr uint32_t DIARC_CLOSE_SCALE = 10000; // kind 2 only up to here
constexpr int DIARC_CLOSE_KIND = 2;

void diarcmap_draw(MapHandle map, Viewport *frame);
int diarcmap_getBounds(MapHandle map, Rect *out);
// Arcs of a level-0 sector; the number drawn.
int diarcsector_draw(uint8_t *sector, MapHandle map, Viewport *frame);
// One arc record around the sector centre; 1 when drawn.
int diarc_draw(const uint8_t *record, Viewport *frame, int32_t centreX, int32_t centreY, int shift);
void diarcmap_install(DiNeighbours *table);

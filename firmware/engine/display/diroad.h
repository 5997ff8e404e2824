// The road layer: road maps, their super sectors and sectors in view, and the segment records
// of each sector by network level and class, in a border and a fill pass.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

void diworld_drawRoads(Viewport *frame);
// The road class limit of the last map picture (7 before the first).
int diroad_getDisplayedRoadLevel();
void diroadmap_drawLevel(MapHandle map, int superSectorSet, int networkLevel, int classLimit, Viewport *frame,
                         int flags);
int diroadmap_getBounds(MapHandle map, Rect *out);
void diroadsupersector_draw(uint8_t *superSector, MapHandle map, int networkLevel, int superSectorSet, int classLimit,
                            Viewport *frame, int flags);
// Number of segments drawn.
int diroadsector_draw(uint8_t *sector, int networkLevel, int classLimit, Viewport *frame, int flags);
void diroadsector_getBounds(const uint8_t *sector, Rect *out);
int diroadsector_isVisible(const uint8_t *sector, const Viewport *frame);
// The empty mark of a network level (bits 5-7 of the header's network byte).
int diroadsector_isMarkedEmpty(const uint8_t *sector, int networkLevel);

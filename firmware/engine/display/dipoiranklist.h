// The POIs placed on the last picture, best ranked first; the POI layer fills it and the POI
// search reads it back until the next picture.
#pragma once

#include "engine/mapdata/worldpoint.h"

#include <cstdint>

constexpr int DIPOIRANKLIST_SLOTS = 40;
constexpr int DIPOIRANKLIST_MAX = 39; // the last slot only holds an entry being inserted

struct PlacedPoi {
    int16_t rank; // 3 - importance: 0 is the best
    uint16_t type;
    uint16_t mapIndex;      // in the engine's POI map table
    int32_t x0, y0, x1, y1; // screen square
    WorldPoint position;
    int32_t depth;         // 0 in 2D
    uint32_t recordOffset; // of the POI record in the map cache; 0 = none
};

struct PoiRankList {
    PlacedPoi entries[DIPOIRANKLIST_SLOTS];
    int count;
};

void dipoiranklist_clear(PoiRankList *list);
PoiRankList *diworld_getPoiRankList();

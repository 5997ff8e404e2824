// The tables of loaded maps, one per map kind, and the engine's fatal stop.
#pragma once

#include "engine/general/enlog.h"
#include "platform/platform.h"

#include <cstdint>

struct MapChunk;
using MapHandle = MapChunk *; // the chunk table of an open map (enmfile.h)

constexpr int ENGLOBAL_ROAD_MAPS = 150;
constexpr int ENGLOBAL_POI_MAPS = 150;
constexpr int ENGLOBAL_POLY_MAPS = 300;
constexpr int ENGLOBAL_ARC_MAPS = 150;

// A broken invariant of the map data in memory: logged, then the firmware stops.
#define ENGINE_FATAL(...)                                                                                              \
    do {                                                                                                               \
        ENLOG_FATAL(LOG_CH_ENGINE, __VA_ARGS__);                                                                       \
        AppExit(__FILE__, __LINE__, 1);                                                                                \
    } while (0)

int englobal_init();
MapHandle *englobal_getRoadMaps();
MapHandle *englobal_getPoiMaps();
MapHandle *englobal_getPolyMaps();
MapHandle *englobal_getArcMaps();
int englobal_getRoadMapCount();
int englobal_getPoiMapCount();
int englobal_getPolyMapCount(); // topo and poly maps together
int englobal_getTopoMapCount();
int englobal_getArcMapCount();
void englobal_setRoadMapCount(int count);
void englobal_setPoiMapCount(int count);
void englobal_setPolyMapCount(int count);
void englobal_setTopoMapCount(int count);
void englobal_setArcMapCount(int count);

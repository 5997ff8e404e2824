/*
 * Holds the handles of the open maps in one fixed table per kind, with a count beside each. The
 * getters return the raw arrays, so entries are written through those pointers and the matching
 * count is set separately. No setter checks its value, so the caller must keep a count within its
 * table, for example 0 to 150 for roads.
 */
#include "engine/mapdata/englobal.h"

#include "platform/fwreset.h"

#include <cstring>

static MapHandle s_roadMaps[ENGLOBAL_ROAD_MAPS];
static MapHandle s_poiMaps[ENGLOBAL_POI_MAPS];
static MapHandle s_polyMaps[ENGLOBAL_POLY_MAPS];
static MapHandle s_arcMaps[ENGLOBAL_ARC_MAPS];
// s_topoCount has no table of its own, since s_polyMaps serves topo and poly maps together.
static int s_roadCount, s_poiCount, s_polyCount, s_topoCount, s_arcCount;

// The tables keep their old contents; only entries below the counts are ever read.
int englobal_init()
{
    s_roadCount = s_poiCount = s_polyCount = s_topoCount = s_arcCount = 0;
    return 1;
}

MapHandle *englobal_getRoadMaps() { return s_roadMaps; }
MapHandle *englobal_getPoiMaps() { return s_poiMaps; }
MapHandle *englobal_getPolyMaps() { return s_polyMaps; }
MapHandle *englobal_getArcMaps() { return s_arcMaps; }
int englobal_getRoadMapCount() { return s_roadCount; }
int englobal_getPoiMapCount() { return s_poiCount; }
int englobal_getPolyMapCount() { return s_polyCount; }
int englobal_getTopoMapCount() { return s_topoCount; }
int englobal_getArcMapCount() { return s_arcCount; }
void englobal_setRoadMapCount(int count) { s_roadCount = count; }
void englobal_setPoiMapCount(int count) { s_poiCount = count; }
void englobal_setPolyMapCount(int count) { s_polyCount = count; }
void englobal_setTopoMapCount(int count) { s_topoCount = count; }
void englobal_setArcMapCount(int count) { s_arcCount = count; }

// Unlike englobal_init, this also wipes the handles, so no old pointer is left behind the zero
// counts.
static void resetMapLists()
{
    std::memset(s_roadMaps, 0, sizeof s_roadMaps);
    std::memset(s_poiMaps, 0, sizeof s_poiMaps);
    std::memset(s_polyMaps, 0, sizeof s_polyMaps);
    std::memset(s_arcMaps, 0, sizeof s_arcMaps);
    s_roadCount = s_poiCount = s_polyCount = s_topoCount = s_arcCount = 0;
}
FW_RESET(resetMapLists, FWRESET_MAPDATA);

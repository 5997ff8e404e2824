// The map scan: which map files the engine loads. The map lists curmaps.ini of the internal
// storage and of the card are read into one table per map kind, the customer POI files of
// \korvex\mypoi are added, and the file-name provider hands the enabled files out under the
// kinds "road:", "poly:", "topo:", "arc:" and "poi:". The result and the countries found are
// cached in a:\scanmaps.dat for as long as the config check value stays the same.
#pragma once

#include "engine/mapdata/engeo.h"

#include <cstdint>

constexpr int MAPSCAN_TABLE_SIZE = 400;
constexpr int MAPSCAN_COUNTRIES = 30;
constexpr int MAPSCAN_COUNTRY_RECORD = GEO_RESULT_RECORD; // a country result of the geocoder, stored
constexpr int MAPSCAN_ENTRY_SIZE = 236;                   // bytes of an entry in scanmaps.dat
constexpr uint32_t MAPSCAN_WRITING = 0x55AA5A5A;

// One map file of the scan; stored in scanmaps.dat as 236 bytes.
struct MapFileEntry {
    char root[128];
    char name[20];
    char description[80];
    uint8_t enabled;
};

enum MapKind : uint8_t { MAPKIND_ROAD, MAPKIND_POLY, MAPKIND_POI, MAPKIND_ARC, MAPKIND_TOPO, MAPKIND_COUNT };

using MapFileCallback = void (*)(const char *name, const char *description);

void initMapLoading();
void mapload_setFileCallback(MapFileCallback callback);
void mapload_findCountries();
int mapload_getCountries(GeoResult *buffer, int max);
void os_writeScannedMapFile();
uint16_t mapload_computeConfigCheck();

// Tests: the tables as read, whether the lists were read anew, and power-up state.
int mapload_getEntryCount(MapKind kind); // POI: map POI files only
int mapload_getCustomerPoiCount();
const MapFileEntry *mapload_getEntry(MapKind kind, int i);
int mapload_wasRescanned();
void mapload_reset();

// Module starts of the engine's neighbours that eninit calls: POI and polygon files and access,
// the geocoder, routing, simulation, guidance, map lock, snail trail, display and voice; the
// map-text encoding of the language layer; and the geocoder's country search. The modules
// that have not landed have stand-ins in firmware/standins/.
#pragma once

#include <cstdint>

int poifile_init();
int polyfile_init();
int enpoi_init();
int enpoly_init();
int engeo_init();
int rtdeprecated_init();
int ensim_init();
int enguide_init();
int maplock_init();
int ensnailtr_init();
int diinit_init();
int disound_loadVoiceFile();
uint8_t la_getTransformMode();

struct GeoResult;
int engeo_searchCountries(GeoResult *results, int maximum, const char *prefix);

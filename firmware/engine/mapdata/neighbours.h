// Module starts of the engine's neighbours that eninit calls: POI and polygon files and access,
// the geocoder, simulation, guidance, map lock, snail trail and display (voice loading and the
// map-text encoding come from the language layer). The display, above the engine, is started
// through eninit_setUpperStart.
#pragma once

#include "engine/language/disound.h"
#include "engine/language/la.h"

#include <cstdint>

int poifile_init();
int polyfile_init();
int enpoi_init();
int enpoly_init();
int engeo_init();
int ensnailtr_init();

// What the geocoder asks of the POI layer and the map display.
struct PoiSearchContext;
struct Rect;
struct WorldPoint;
// The POI layer's context supplies a country when the geocoder's has none.
void enpigeo_getSearchContext(PoiSearchContext *out);
// Moves a rectangle onto the one settlement of that name inside it.
int enpigeo_centreOnSettlement(Rect *rect, const char *name);
// The view scale that shows a rectangle, and its centre. The map display sits above the
// map engine and installs its fit at its start; until then the rectangle's own centre and
// its larger side in world units.
using EngeoFitFn = int (*)(const Rect *rect, WorldPoint *centre, int32_t *scale);
void engeo_setFitRectangle(EngeoFitFn fn);
int engeo_fitRectangle(const Rect *rect, WorldPoint *centre, int32_t *scale);
// The road level the last map picture showed. The display installs its answer at its start;
// until then every class (7).
using EngeoRoadLevelFn = int (*)();
void engeo_setDisplayedRoadLevel(EngeoRoadLevelFn fn);
int engeo_getDisplayedRoadLevel();

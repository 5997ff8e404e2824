// Weak stand-ins for the map engine's own modules that have not landed (POI and polygon
// files and access, the snail trail): each starts and holds nothing.
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/neighbours.h"

#define KX_STANDIN __attribute__((weak))

KX_STANDIN int poifile_init()
{
    englobal_setPoiMapCount(0);
    return 1;
}
KX_STANDIN int polyfile_init() { return 1; }
KX_STANDIN int enpoi_init() { return 1; }
KX_STANDIN int enpoly_init() { return 1; }
KX_STANDIN int ensnailtr_init() { return 1; }

// What the geocoder asks of the POI layer and the map display until they land: no POI
// context or settlements, all road classes.
#include "engine/mapdata/engeo.h"

#include <cstring>

KX_STANDIN void enpigeo_getSearchContext(PoiSearchContext *out) { std::memset(out, 0, sizeof *out); }
KX_STANDIN int enpigeo_centreOnSettlement(Rect *, const char *) { return 0; }
KX_STANDIN int diroad_getDisplayedRoadLevel() { return 7; }

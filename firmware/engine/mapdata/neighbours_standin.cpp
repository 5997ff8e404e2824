// Weak stand-ins for the map engine's own modules that have not landed (POI and polygon
// files and access, the geocoder, the snail trail): each starts and holds nothing.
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
KX_STANDIN int engeo_init() { return 1; }
KX_STANDIN int ensnailtr_init() { return 1; }

struct GeoResult;
KX_STANDIN int engeo_searchCountries(GeoResult *, int, const char *) { return 0; }

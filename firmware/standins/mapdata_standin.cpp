// Stand-ins for the map engine's own modules that have not landed (POI and polygon files and
// access, the geocoder, the snail trail): each starts and holds nothing.
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/neighbours.h"

int poifile_init()
{
    englobal_setPoiMapCount(0);
    return 1;
}
int polyfile_init() { return 1; }
int enpoi_init() { return 1; }
int enpoly_init() { return 1; }
int engeo_init() { return 1; }
int ensnailtr_init() { return 1; }
int engeo_searchCountries(GeoResult *, int, const char *) { return 0; }

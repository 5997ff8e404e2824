// Stand-ins for the map engine's own modules that have not landed (POI and polygon files and
// access, the snail trail): each starts and holds nothing. And what the geocoder asks of the
// POI layer until it lands: no POI context or settlements.
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

int poifile_init()
{
    englobal_setPoiMapCount(0);
    return 1;
}
int polyfile_init() { return 1; }
int enpoi_init() { return 1; }
int enpoly_init() { return 1; }
int ensnailtr_init() { return 1; }

void enpigeo_getSearchContext(PoiSearchContext *out) { std::memset(out, 0, sizeof *out); }
int enpigeo_centreOnSettlement(Rect *, const char *) { return 0; }

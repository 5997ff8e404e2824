// Stand-ins for the map engine's own modules that have not landed (POI files and access): each
// starts and holds nothing. And what the geocoder asks of the POI layer and the map display
// until they land: no POI context or settlements, all road classes.
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

int poifile_init()
{
    englobal_setPoiMapCount(0);
    return 1;
}
int enpoi_init() { return 1; }

void enpigeo_getSearchContext(PoiSearchContext *out) { std::memset(out, 0, sizeof *out); }
int enpigeo_centreOnSettlement(Rect *, const char *) { return 0; }
int diroad_getDisplayedRoadLevel() { return 7; }

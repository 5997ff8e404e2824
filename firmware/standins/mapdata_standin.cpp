// Stand-ins for the map engine's own modules that have not landed (POI and polygon files and
// access, the snail trail): each starts and holds nothing. And what the geocoder asks of the
// POI layer and the map display until they land: no POI context or settlements, the
// rectangle's own centre and size as the view, all road classes.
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
int display_fitRectangle(const Rect *rect, WorldPoint *centre, int32_t *scale)
{
    centre->x = static_cast<int32_t>((int64_t(rect->left) + rect->right) / 2);
    centre->y = static_cast<int32_t>((int64_t(rect->bottom) + rect->top) / 2);
    int32_t w = rect->right - rect->left, h = rect->top - rect->bottom;
    *scale = w > h ? w : h;
    return 1;
}
int diroad_getDisplayedRoadLevel() { return 7; }

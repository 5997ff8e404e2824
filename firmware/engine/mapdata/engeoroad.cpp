// The geocoder's road, crossing and house-number searches: roads by name through the
// road-name search index or the super sectors of the area, the roads that cross a road, and
// the house numbers on a road.
#include "engine/general/enaccent.h"
#include "engine/general/gebsrch.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"

#include <cstdio>
#include <cstring>

int engeo_clampHouseRange(int32_t *low, int32_t *high, int32_t first, int32_t last, int mixed, int32_t queryLow, int32_t queryHigh)
{
    int32_t lo = first < last ? first : last, hi = first < last ? last : first;
    *low = lo > queryLow ? lo : queryLow;
    *high = hi < queryHigh ? hi : queryHigh;
    if (*high < *low) return 0;
    if (!mixed) {
        bool odd = (first & 1) != 0;
        if (((*low & 1) != 0) != odd) ++*low;
        if (((*high & 1) != 0) != odd) --*high;
    }
    return *high >= *low ? 1 : 0;
}

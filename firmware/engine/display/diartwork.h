// The display's own small pictures whose pixels are fixed: the pattern of the parts of the
// view no world base map covers, and the ban textures of the route's banned segments.
#pragma once

#include "engine/graphics/grbitmap.h"

extern const GraphBitmap diartwork_outPolBasemap; // 4 x 4
extern const GraphBitmap diartwork_geobanPattern; // 4 x 4, the avoid areas
extern const GraphBitmap diartwork_geobanDetour;  // 2 x 2, colour-keyed
extern const GraphBitmap diartwork_geobanExpensive;
extern const GraphBitmap diartwork_geobanForbidden;

// Places on the road network: locating a position with text on the nearest road, and the
// text of a road location.
#pragma once

#include "engine/routing/rtlocation.h"

// A destination: located without a heading; its house number (or -1) stays in `number`,
// with `numberSet` 1 and the direction of travel that puts the house on the kerb side.
int rtnetworkloc_locate(RoadLocation *out, const NamedLocation *in);
// The vehicle position: the heading in `houseNumber` (0..255) chooses the direction of travel.
int rtnetworkloc_locateVehicle(RoadLocation *out, const NamedLocation *in);
// A location on a road no car may drive (closed, or barred at both ends) moved to the nearest
// node where a road open to cars begins, along the barred roads; 1 moved, 0 left as it was.
int rtnetworkloc_reachByCar(RoadLocation *location);
int rtnetworkloc_describe(const RoadLocation *in, NamedLocation *out);
RoadLocation rtnetworkloc_identity(RoadLocation location);

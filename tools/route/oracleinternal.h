// What the oracles share: segment costs, a junction as seen from one node, and the rules a
// road obeys when the route takes it.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtroute.h"

#include <cstdint>

namespace routeoracle {

uint64_t costOf(uint32_t metres, uint32_t attributes);
// Travel along `s` from its node `from` that its direction bits allow (closed: none).
bool mayLeave(const RoadSegment &s, uint32_t from);
// Metres from a location to its segment's first and second node.
void ends(const RoadLocation &l, const RoadSegment &s, uint32_t *toFirst, uint32_t *toSecond);

// A road node with its segments as seen from it, their headings leaving it and its manoeuvres.
struct Junction {
    int count = 0;
    RoadSegment segments[ROAD_MAX_SEGMENTS];
    WorldPoint headings[ROAD_MAX_SEGMENTS];
    int manoeuvres = 0;
    RoadManoeuvre records[16];
    int rightHand = 1;
    WorldPoint position{};
};
bool readJunction(uint32_t key, Junction &j);

// The cost of driving all of `out` from `at` after `in` (null: an ordinary open road), every
// rule but its direction bits and turns applied: no entry, class 7, tolls, unsealed roads,
// ferries (boarding costs its penalty), bans (type 3 only after type 3; types 1 and 2 shift the
// cost) and avoid areas (type 3 refused, the others cost the area distance when `in` touched
// none: `inTouched`). `touched` receives whether `out` touches an area. UINT64_MAX refused.
uint64_t takeCost(const RoadSegment *in, bool inTouched, const RoadSegment &out, WorldPoint at,
                  const RouteOptions &opts, bool *touched);

} // namespace routeoracle

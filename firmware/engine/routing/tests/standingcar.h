// A car standing where a drive left it, as map matching hands it to routing: the road it came in
// by, heading on along it, the roads driven before; and a route started from it through the
// routing interface, as the map screen starts one from the lock.
#pragma once

#include "engine/routing/rtapi.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtnetworkloc.h"
#include "engine/routing/rtpathcalc.h"
#include "engine/routing/rtsegmentlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace standingcar {

struct Held {
    static inline RtVehicleRoad road{};
};
inline const RtVehicleSource kSource = {
    [] { return 1; },
    [] { return 0; },
    [] { return 1; },
    [] { return 0; },
    [] { return -1; },
    [] { return Held::road.metresToNode; },
    [](RtVehicleRoad *out) {
        *out = Held::road;
        return 1;
    },
};

// Where the car stands once it drove `path` to `place`: on the road it came in by, heading on
// along it, on the node when the place lies on one, with the path's roads before as its way in.
inline RtVehicleRoad after(const RoutePath &path, const RoadLocation &place)
{
    RoadLocation stop = place;
    rtnetworkloc_reachByCar(&stop);
    RtVehicleRoad car{};
    car.travelKnown = 1;
    const SegmentList &list = *path.segments;
    car.segment = list.items[list.count - 1];
    for (uint32_t i = list.count - 1; i > 0 && car.behindCount < RTLOCATION_BEHIND; --i)
        car.behind[car.behindCount++] = list.items[i - 1];
    RoadSegment came, own;
    EXPECT_TRUE(road_getSegment(&came, car.segment) && road_getSegment(&own, stop.segment));
    // The locator may put a place just past a road's end on it, farther from its node than its length.
    uint32_t ahead = std::min<uint32_t>(static_cast<uint32_t>(std::max(stop.distToDestNode, 0)), own.length);
    uint32_t toSecond = stop.towardEnd ? ahead : own.length - ahead;
    uint32_t toFirst = own.length - toSecond;
    uint32_t node = rtpathcalc_nearNode(own, toFirst, toSecond);
    if (node != 0) {
        car.nodeAhead = node;
        car.metresToNode = 0;
        road_getNodePosition(&car.position, node);
    } else {
        EXPECT_EQ(stop.segment, car.segment) << "a place along a road is reached on it";
        car.nodeAhead = path.endShape.reversed ? came.end1 : came.end2;
        car.metresToNode = static_cast<int32_t>(car.nodeAhead == came.end2 ? toSecond : toFirst);
        car.position = {stop.x, stop.y};
    }
    return car;
}

// The same car as a start location, read by the oracle.
inline RoadLocation location(const RtVehicleRoad &car, const RoadSegment &s, int heading)
{
    RoadLocation l{};
    l.segment = car.segment;
    l.x = car.position.x;
    l.y = car.position.y;
    l.towardEnd = car.nodeAhead == s.end2 ? 1 : 0;
    l.distToDestNode = car.metresToNode;
    l.number = heading;
    l.numberSet = 1;
    l.arrived = 1;
    l.behindCount = car.behindCount;
    for (int i = 0; i < car.behindCount; ++i) l.behind[i] = car.behind[i];
    return l;
}

// The 8-bit heading of travel along `s` toward its end `ahead`.
inline int headingToward(const RoadSegment &s, uint32_t ahead)
{
    WorldPoint p, q;
    road_getNodePosition(&p, ahead == s.end2 ? s.end1 : s.end2);
    road_getNodePosition(&q, ahead);
    double east = (q.x - p.x) * std::cos(q.y * 1e-5 * M_PI / 180), north = q.y - p.y;
    return static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 255;
}

// The car standing at `car` routed through `stops` (the last the destination) from the lock (or
// from `handed`); the final status.
inline int route(const RouteOptions &opts, const RtVehicleRoad &car, int heading, std::initializer_list<RoadLocation> stops,
                 const WorldPoint *handed = nullptr)
{
    rtv3api_clearRoute();
    rtv3api_setOptions(opts.bytes);
    for (const RoadLocation &l : stops) rtitinerary_append(&l);
    Held::road = car;
    rtapibase_setVehicleSource(&kSource);
    NamedLocation start{};
    start.x = handed ? handed->x : car.position.x;
    start.y = handed ? handed->y : car.position.y;
    start.houseNumber = static_cast<int16_t>(heading);
    int r = rtv3api_calculateRoute(&start);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    rtapibase_setVehicleSource(nullptr);
    return r;
}

} // namespace standingcar

// Places on a small card imported from an OSM extract: positions along its ways in metres from
// a node, with the heading of a car there, handed to the routing interface; and the phrases a
// drive said once per junction. Shared by the tables of places on nodes and of junction shapes.
#pragma once

#include "placedrive.h"
#include "osmimport.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace placedrive {

// Metres a world unit (1/100000 degree) measures at 43.7 N, north and east.
constexpr double kNorth = 1.11319, kEast = 0.80464;

struct Place {
    int32_t x, y;
    int heading; // 8-bit direction of travel of a car there
};

// From node a toward node b, metres along; heading from a toward b, or back when `facingA`.
inline Place along(const osmimport::OsmData &d, int64_t a, int64_t b, double metres, bool facingA = false)
{
    mapgen::Point p = d.locations.at(a), q = d.locations.at(b);
    double east = (q.x - p.x) * kEast, north = (q.y - p.y) * kNorth, length = std::hypot(east, north);
    int heading = static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 0xFF;
    return {p.x + static_cast<int32_t>(std::lround(east * metres / length / kEast)),
            p.y + static_cast<int32_t>(std::lround(north * metres / length / kNorth)),
            facingA ? (heading + 128) & 0xFF : heading};
}

// On node `at`, come from node `from`.
inline Place arriving(const osmimport::OsmData &d, int64_t from, int64_t at) { return along(d, at, from, 0, true); }

inline NamedLocation location(const Place &p, bool withHeading)
{
    NamedLocation l = guidedrive_place(p.y, p.x);
    if (withHeading) l.houseNumber = static_cast<int16_t>(p.heading);
    return l;
}

class OsmPlaceDrive : public PlaceDrive {
  protected:
    // The route of `role` through `place`, from `before` and on to `after`.
    static Told route(Role role, const Place &place, const Place &before, const Place &after, int mps)
    {
        switch (role) {
        case START: return drive(location(place, true), {location(after, false)}, mps);
        case STOP: return drive(location(before, true), {location(place, false), location(after, false)}, mps);
        case DESTINATION: return drive(location(before, true), {location(place, false)}, mps);
        case STANDING: {
            drive(location(before, true), {location(place, false)}, mps, false, true);
            // Come to rest at the place, the car routes on from the road map matching holds it on.
            NamedLocation here{};
            maplock_getCurrentLocation(&here);
            uint32_t road = maplock_getSegment();
            rtv3api_clearRoute();
            s_reached.clear();
            Told told = drive(here, {location(after, false)}, mps, true);
            EXPECT_EQ(enjourney_get()->legs[0].start.segment, road);
            return told;
        }
        }
        return {};
    }
};

// The phrase from lo to hi - 1 that prompts name, once per junction told (its preparation and
// its turn-now name the same).
inline std::vector<int> saidPerJunction(const std::vector<Heard> &heard, int lo, int hi)
{
    std::vector<int> said;
    std::vector<std::pair<int, uint32_t>> junctions;
    for (const Heard &h : heard)
        for (int id : h.ids)
            if (id >= lo && id < hi &&
                std::find(junctions.begin(), junctions.end(), std::make_pair(h.leg, h.node)) == junctions.end()) {
                junctions.emplace_back(h.leg, h.node);
                said.push_back(id);
            }
    return said;
}

} // namespace placedrive

// Small cards built around one road node of a kind where a route may begin, stop or end: a
// junction whose east road carries an option or access kind, a banned turn or an only-turn, a
// ferry landing, and a roundabout's ring node. Each card names its node, the roads at it and
// two far places (`from` before the node, `to` beyond it), so that routing and guidance tests
// can put places on the node, a few metres along each road and between the ring's nodes.
#pragma once

#include "mapgen.h"

#include "engine/mapdata/enformat.h"
#include "engine/routing/rtroute.h"

#include <vector>

namespace nodecards {

enum Layout { JUNCTION, RING };

struct Kind {
    const char *name;
    Layout layout;
    uint32_t flags;  // attribute bits of the junction's east road (JUNCTION)
    int roadClass;   // of that road
    int form;        // of that road (3: a ferry leaves the junction)
    int optionByte;  // set to 1 for the routes, -1 none
    int banType;     // banned-segment type of that road, 0 none
    int areaType;    // avoid area over that road's middle, 0 none
    int manoeuvre;   // at the junction, arriving from the west: 2 no straight on, 1 only left
};

// Where a car may go: a ring one way N-W-S-E (right-hand traffic), the rest two-way.
constexpr Kind kKinds[] = {
    {"open junction", JUNCTION, 0, 5, 0, -1, 0, 0, 0},
    {"no straight on from the west", JUNCTION, 0, 5, 0, -1, 0, 0, 2},
    {"only left from the west", JUNCTION, 0, 5, 0, -1, 0, 0, 1},
    {"roundabout ring node", RING, 0, 5, 0, -1, 0, 0, 0},
    {"private road east", JUNCTION, FMT_SEG_NO_ENTRY_MASK, 5, 0, -1, 0, 0, 0},
    {"no entry to the east road at the junction", JUNCTION, 4, 5, 0, -1, 0, 0, 0},
    {"ferry landing", JUNCTION, 0, 5, 3, -1, 0, 0, 0},
    {"ferry, avoided", JUNCTION, 0, 5, 3, RTOPT_AVOID_FERRIES, 0, 0, 0},
    {"toll, avoided", JUNCTION, FMT_SEG_TOLL, 5, 0, RTOPT_AVOID_TOLLS, 0, 0, 0},
    {"unsealed, avoided", JUNCTION, 0, 5, 1, RTOPT_AVOID_UNSEALED, 0, 0, 0},
    {"track", JUNCTION, 0, 7, 0, -1, 0, 0, 0},
    {"banned road", JUNCTION, 0, 5, 0, -1, 3, 0, 0},
    {"in a forbidden avoid area", JUNCTION, 0, 5, 0, -1, 0, 3, 0},
    {"closed to cars", JUNCTION, FMT_SEG_ONEWAY_MASK, 5, 0, -1, 0, 0, 0},
    {"one way away from the junction", JUNCTION, 2, 5, 0, -1, 0, 0, 0},
    {"one way into the junction", JUNCTION, 1, 5, 0, -1, 0, 0, 0},
};

struct Card {
    int node = -1;          // the node under test
    std::vector<int> roads; // its segments
    int east = -1;          // the road carrying the kind (JUNCTION) or the ring's way out (RING)
    int between = -1;       // a ring segment half way along which a place lies between nodes
    int from = -1, to = -1; // the journeys' far places lie half way along these
};

constexpr int32_t X0 = 1000000, Y0 = 5000000;

// A junction V of four roads 400 units long, their ends joined by a square of roads, and spurs
// of 500 units beyond the west and east ends; the east road V-E carries the kind.
inline Card junction(mapgen::RoadMap &m, const Kind &k)
{
    m.places.push_back({});
    Card c;
    int v = m.addNode(X0, Y0), w = m.addNode(X0 - 400, Y0), e = m.addNode(X0 + 400, Y0);
    int n = m.addNode(X0, Y0 + 300), s = m.addNode(X0, Y0 - 300);
    int nw = m.addNode(X0 - 400, Y0 + 300), ne = m.addNode(X0 + 400, Y0 + 300);
    int se = m.addNode(X0 + 400, Y0 - 300), sw = m.addNode(X0 - 400, Y0 - 300);
    int fw = m.addNode(X0 - 900, Y0), fe = m.addNode(X0 + 900, Y0);
    int west = m.addSegment(w, v, 5, "WEST ROAD");
    c.east = m.addSegment(v, e, k.roadClass, "EAST ROAD");
    int north = m.addSegment(v, n, 5, "NORTH ROAD"), south = m.addSegment(s, v, 5, "SOUTH ROAD");
    const int square[][2] = {{w, nw}, {nw, n}, {n, ne}, {ne, e}, {e, se}, {se, s}, {s, sw}, {sw, w}};
    for (const auto &p : square) m.addSegment(p[0], p[1], 5, "SQUARE");
    c.from = m.addSegment(fw, w, 5, "FAR WEST");
    c.to = m.addSegment(e, fe, 5, "FAR EAST");
    mapgen::Segment &special = m.segments[static_cast<size_t>(c.east)];
    special.flags |= k.flags;
    special.form = k.form;
    if (k.manoeuvre) m.manoeuvres.push_back({v, k.manoeuvre, {west, k.manoeuvre == 2 ? c.east : north}});
    c.node = v;
    c.roads = {west, c.east, north, south};
    return c;
}

// A roundabout: ring nodes N, W, S, E about 50 m from its centre, one way N-W-S-E, avenues of
// 400 units from each; the node under test is S, and a place between nodes lies on W-S.
inline Card ring(mapgen::RoadMap &m)
{
    m.places.push_back({});
    Card c;
    int n = m.addNode(X0, Y0 + 45), w = m.addNode(X0 - 70, Y0), s = m.addNode(X0, Y0 - 45), e = m.addNode(X0 + 70, Y0);
    for (int r : {n, w, s, e}) m.nodes[static_cast<size_t>(r)].extraFlags = FMT_NODE_ROUNDABOUT_LIKE;
    int ring[4];
    const int order[] = {n, w, s, e};
    for (int i = 0; i < 4; ++i) {
        ring[i] = m.addSegment(order[i], order[(i + 1) % 4], 5, "ROND-POINT");
        m.segments[static_cast<size_t>(ring[i])].flags |= 2 | FMT_SEG_ROUNDABOUT; // one way, end 1 to end 2
    }
    int an = m.addNode(X0, Y0 + 445), aw = m.addNode(X0 - 470, Y0), as = m.addNode(X0, Y0 - 445),
        ae = m.addNode(X0 + 470, Y0);
    m.addSegment(n, an, 5, "NORTH AVENUE");
    c.to = m.addSegment(w, aw, 5, "WEST AVENUE");
    int south = m.addSegment(s, as, 5, "SOUTH AVENUE");
    c.from = m.addSegment(e, ae, 5, "EAST AVENUE");
    c.node = s;
    c.roads = {ring[1], ring[2], south};
    c.east = ring[2];
    c.between = ring[1];
    return c;
}

inline Card build(mapgen::RoadMap &m, const Kind &k) { return k.layout == RING ? ring(m) : junction(m, k); }

} // namespace nodecards

// A small written map the guidance tests share: MAIN runs east A - B - C - D (800 units, 572 m
// a block at 50 N); NORTH leaves B northward to N1 (600 units, 667 m); CROSS crosses C from S2
// to N2. Legs are laid over it by hand.
#pragma once

#include "engine/mapdata/enformat.h"
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include <vector>

class MainStreetMap : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
    int a, b, c, d, n1, n2, s2;
    int ab, bc, cd, bn, cn, cs;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        a = m.addNode(X0, Y0);
        b = m.addNode(X0 + 800, Y0);
        c = m.addNode(X0 + 1600, Y0);
        d = m.addNode(X0 + 2400, Y0);
        n1 = m.addNode(X0 + 800, Y0 + 600);
        n2 = m.addNode(X0 + 1600, Y0 + 600);
        s2 = m.addNode(X0 + 1600, Y0 - 600);
        ab = m.addSegment(a, b, 5, "MAIN");
        bc = m.addSegment(b, c, 5, "MAIN");
        cd = m.addSegment(c, d, 5, "MAIN");
        bn = m.addSegment(b, n1, 5, "NORTH");
        cn = m.addSegment(c, n2, 5, "CROSS");
        cs = m.addSegment(s2, c, 5, "CROSS");
        write();
    }
    // Leg l over model segments, its first or last driven against their stored direction.
    void leg(int l, const std::vector<int> &segments, bool firstBackward = false, bool lastBackward = false)
    {
        std::vector<uint32_t> ids;
        for (int s : segments) ids.push_back(seg(s));
        hand.setLeg(l, ids, m, segments, firstBackward, lastBackward);
    }
};

// A one-way roundabout R1 (south) -> R2 (east) -> R3 (north) -> R4 (west), 300 units from its
// centre, with an arm out at every node; SOUTH leads in to R1.
struct RingModel {
    int r[4], ring[4], approach, east, north, west;
};

inline RingModel addRing(mapgen::RoadMap &m, int32_t x, int32_t y)
{
    RingModel g{};
    const int32_t at[4][2] = {{0, -300}, {300, 0}, {0, 300}, {-300, 0}};
    for (int i = 0; i < 4; ++i) g.r[i] = m.addNode(x + at[i][0], y + at[i][1]);
    for (int i = 0; i < 4; ++i) {
        g.ring[i] = m.addSegment(g.r[i], g.r[(i + 1) % 4], 5, "RING");
        m.segments.back().flags = FMT_SEG_ROUNDABOUT | 2; // no travel toward its first node
    }
    g.approach = m.addSegment(m.addNode(x, y - 900), g.r[0], 5, "SOUTH");
    g.east = m.addSegment(g.r[1], m.addNode(x + 900, y), 5, "EAST");
    g.north = m.addSegment(g.r[2], m.addNode(x, y + 900), 5, "NORTH");
    g.west = m.addSegment(g.r[3], m.addNode(x - 900, y), 5, "WEST");
    return g;
}

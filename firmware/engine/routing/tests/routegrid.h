// Seeded street grids for route tests: roads of mixed class and form, some one-way, in any
// quadrant of latitude and longitude, and places on their segments for the oracles.
#pragma once

#include "mapgen.h"
#include "routeoracle.h"

#include <random>

struct RouteGridOptions {
    int32_t x = 1000000, y = 5000000; // south-west corner
    int columns = 10, rows = 10;
    int spacing = 400; // world units
    uint32_t seed = 1;
    int oneWayPercent = 20;
    bool forms = true; // unsealed roads and motorways among them
    bool urban = true; // some built-up segments
    bool bends = true; // a shape point on some segments
};

inline void buildRouteGrid(mapgen::RoadMap &m, const RouteGridOptions &g)
{
    std::mt19937 rng(g.seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    m.places.push_back({});
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) m.addNode(g.x + c * g.spacing + pick(60), g.y + r * g.spacing + pick(60));
    auto id = [&](int c, int r) { return r * g.columns + c; };
    auto road = [&](int a, int b, int k) {
        int s = m.addSegment(a, b, pick(7), k % 2 ? "AVENUE " + std::to_string(k) : "STREET " + std::to_string(k));
        mapgen::Segment &seg = m.segments[static_cast<size_t>(s)];
        if (pick(100) < g.oneWayPercent) seg.flags |= 1u + static_cast<uint32_t>(pick(2));
        if (g.forms && pick(10) == 0) seg.form = 1 + pick(2);
        if (g.urban && pick(6) == 0) seg.flags |= oracle::URBAN;
        if (g.bends && pick(3) == 0) {
            const auto &p = m.nodes[static_cast<size_t>(a)].pos, &q = m.nodes[static_cast<size_t>(b)].pos;
            seg.shape.push_back({(p.x + q.x) / 2 + pick(80) - 40, (p.y + q.y) / 2 + pick(80) - 40});
        }
    };
    int k = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            if (c + 1 < g.columns) road(id(c, r), id(c + 1, r), k++);
            if (r + 1 < g.rows) road(id(c, r), id(c, r + 1), k++);
        }
}

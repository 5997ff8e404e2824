// The area and arc models in world units, as the display would place them, for the tests.
#pragma once

#include "osmimport.h"

#include <vector>

namespace areamodel {

using mapgen::Point;

inline Point world(Point centre, int shift, Point d) { return {centre.x + (d.x << shift), centre.y + (d.y << shift)}; }

// A shape's rings (shell, then holes), each closed by repeating its first vertex.
struct WorldShape {
    int polyClass = 0;
    std::vector<std::vector<Point>> rings;
    uint32_t detail = 0; // the level word: drawn while above the display's threshold
};
inline std::vector<WorldShape> shapes(const mapgen::PolyMap &m)
{
    std::vector<WorldShape> out;
    for (const mapgen::PolySector &s : m.sectors)
        for (const mapgen::Shape &shape : s.shapes) {
            WorldShape w{shape.polyClass, {}, shape.detail};
            std::vector<std::vector<Point>> rings = shape.holes;
            rings.insert(rings.begin(), shape.shell);
            for (const auto &r : rings) {
                w.rings.emplace_back();
                for (Point d : r) w.rings.back().push_back(world(s.centre, s.shift, d));
                w.rings.back().push_back(w.rings.back().front());
            }
            out.push_back(std::move(w));
        }
    return out;
}

// Even-odd over all rings, so holes leave their inside out.
inline bool inside(const WorldShape &s, Point p)
{
    bool in = false;
    for (const auto &r : s.rings)
        for (size_t i = 1; i < r.size(); ++i) {
            Point a = r[i - 1], b = r[i];
            if ((a.y > p.y) != (b.y > p.y) && double(p.x) < double(b.x - a.x) * (p.y - a.y) / double(b.y - a.y) + a.x) in = !in;
        }
    return in;
}

// The classes of the shapes at p. The map's own land (class 14) lies under all that stands on
// the land: left out unless asked for.
inline std::vector<int> classesAt(const mapgen::PolyMap &m, Point p, bool withLand = false)
{
    std::vector<int> out;
    for (const WorldShape &s : shapes(m))
        if ((withLand || s.polyClass != 14) && inside(s, p)) out.push_back(s.polyClass);
    return out;
}

struct WorldArc {
    int kind = 0;
    std::vector<Point> points;
};
inline std::vector<WorldArc> arcs(const mapgen::ArcMap &m)
{
    std::vector<WorldArc> out;
    for (const mapgen::ArcSector &s : m.sectors)
        for (const mapgen::Arc &a : s.arcs) {
            out.push_back({a.kind, {}});
            for (Point d : a.points) out.back().points.push_back(world(s.centre, s.shift, d));
        }
    return out;
}

} // namespace areamodel

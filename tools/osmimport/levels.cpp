// The major network (classes 0-2 again on level 1, joined to level 0 by twin nodes, with the
// manoeuvres among them) and the basemap (classes 0-3 with coarser shapes, in a map of its own).
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <cmath>

namespace osmimport {

namespace {

constexpr int kMajorClass = 2;
constexpr int kBasemapClass = 3;
constexpr double kBasemapTolerance = 30; // world units a coarser shape may stray

double distanceToLine(Point p, Point a, Point b)
{
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(double(p.x) - a.x, double(p.y) - a.y);
    return std::fabs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / len;
}

// Douglas-Peucker over the line a, shape..., b: the shape points that stay.
void simplify(const std::vector<Point> &line, size_t from, size_t to, std::vector<bool> &keep)
{
    if (to <= from + 1) return;
    size_t far = from;
    double most = 0;
    for (size_t i = from + 1; i < to; ++i) {
        double d = distanceToLine(line[i], line[from], line[to]);
        if (d > most) most = d, far = i;
    }
    if (most <= kBasemapTolerance) return;
    keep[far] = true;
    simplify(line, from, far, keep);
    simplify(line, far, to, keep);
}

} // namespace

void buildMajorNetwork(Context &c)
{
    mapgen::RoadMap &m = c.out.roads;
    size_t level0 = m.segments.size();
    auto twinOf = [&](int n) {
        if (m.nodes[static_cast<size_t>(n)].twin >= 0) return m.nodes[static_cast<size_t>(n)].twin;
        mapgen::Point p = m.nodes[static_cast<size_t>(n)].pos;
        // Before the ring junctions are marked, a roundabout-like node is a mini roundabout.
        int controls =
            m.nodes[static_cast<size_t>(n)].extraFlags & (FMT_NODE_SIGNALS | FMT_NODE_STOP | FMT_NODE_ROUNDABOUT_LIKE);
        int t = m.addNode(p.x, p.y, 1);
        m.nodes[static_cast<size_t>(t)].extraFlags |= controls; // the wait on either level
        m.nodes[static_cast<size_t>(t)].twin = n;
        m.nodes[static_cast<size_t>(n)].twin = t;
        return t;
    };
    std::vector<int> twinSegment(level0, -1);
    for (size_t g = 0; g < level0; ++g) {
        if (m.segments[g].roadClass > kMajorClass) continue;
        mapgen::Segment copy = m.segments[g];
        copy.end1 = twinOf(copy.end1);
        copy.end2 = twinOf(copy.end2);
        copy.hasHouseNumbers = false;
        copy.house[0] = copy.house[1] = {};
        twinSegment[g] = static_cast<int>(m.segments.size());
        m.segments.push_back(copy);
    }
    // A long search goes on over the major network: a restriction all of whose roads are there
    // binds it there too, or the route drove what the map forbids once it got that far.
    size_t level0Manoeuvres = m.manoeuvres.size();
    for (size_t k = 0; k < level0Manoeuvres; ++k) {
        mapgen::Manoeuvre copy = m.manoeuvres[k];
        bool major = true;
        for (int &g : copy.segments) {
            major = major && twinSegment[static_cast<size_t>(g)] >= 0;
            if (major) g = twinSegment[static_cast<size_t>(g)];
        }
        if (!major) continue;
        copy.node = m.nodes[static_cast<size_t>(copy.node)].twin;
        m.manoeuvres.push_back(copy);
    }
    markRoundaboutJunctions(m); // each level's junctions as that level sees them
}

void buildBasemap(Context &c)
{
    const mapgen::RoadMap &m = c.out.roads;
    mapgen::RoadMap &b = c.out.basemap;
    b.fileName = "MONARB.MAP";
    b.title = "MONACO BASE (OSM)";
    b.indexWords = m.indexWords;
    b.flags = FMT_RGI_FLAG_BASEMAP | (m.flags & FMT_RGI_FLAG_LEFT_HAND);
    b.sectorSide = 16384;
    b.places = m.places;
    b.countries = m.countries;
    std::vector<int> node(m.nodes.size(), -1);
    auto nodeOf = [&](int n) {
        if (node[static_cast<size_t>(n)] < 0) {
            const mapgen::Point &p = m.nodes[static_cast<size_t>(n)].pos;
            node[static_cast<size_t>(n)] = b.addNode(p.x, p.y);
        }
        return node[static_cast<size_t>(n)];
    };
    for (const mapgen::Segment &s : m.segments) {
        if (s.roadClass > kBasemapClass || m.nodes[static_cast<size_t>(s.end1)].level != 0) continue;
        mapgen::Segment copy = s;
        copy.end1 = nodeOf(s.end1);
        copy.end2 = nodeOf(s.end2);
        copy.hasHouseNumbers = false;
        copy.house[0] = copy.house[1] = {};
        std::vector<Point> line{m.nodes[static_cast<size_t>(s.end1)].pos};
        line.insert(line.end(), s.shape.begin(), s.shape.end());
        line.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
        std::vector<bool> keep(line.size(), false);
        simplify(line, 0, line.size() - 1, keep);
        copy.shape.clear();
        for (size_t i = 1; i + 1 < line.size(); ++i)
            if (keep[i]) copy.shape.push_back(line[i]);
        b.segments.push_back(copy);
    }
    markRoundaboutJunctions(b);
}

} // namespace osmimport

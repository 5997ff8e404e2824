// Roundabout rings on the road model: a link that closes a ring between two of its pieces is part
// of the ring, and a car that comes to a ring node along a road goes round the ring to leave by
// another road of that node, unless that road comes before the ring on its way in.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cmath>

namespace osmimport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr long kNodeManoeuvres = 15; // what a node record holds

bool isRing(const mapgen::Segment &s) { return (s.flags & FMT_SEG_ROUNDABOUT) != 0; }

// May a car drive segment s away from node n / into node n?
bool leaves(const mapgen::Segment &s, int n)
{
    return s.end1 == n ? !(s.flags & 0x01) : s.end2 == n && !(s.flags & 0x02);
}
bool arrives(const mapgen::Segment &s, int n)
{
    return s.end2 == n ? !(s.flags & 0x01) : s.end1 == n && !(s.flags & 0x02);
}
int farEnd(const mapgen::Segment &s, int n) { return s.end1 == n ? s.end2 : s.end1; }

struct Network {
    mapgen::RoadMap &m;
    std::vector<std::vector<int>> at; // segments at each node

    explicit Network(mapgen::RoadMap &map) : m(map), at(map.nodes.size())
    {
        for (size_t g = 0; g < m.segments.size(); ++g)
            for (int n : {m.segments[g].end1, m.segments[g].end2})
                if (n >= 0) at[static_cast<size_t>(n)].push_back(static_cast<int>(g));
    }
    const mapgen::Segment &seg(int g) const { return m.segments[static_cast<size_t>(g)]; }
    // The points of segment g driven away from node n, the far node last.
    std::vector<Point> pointsFrom(int g, int n) const
    {
        const mapgen::Segment &s = seg(g);
        std::vector<Point> out = s.shape;
        if (s.end2 == n) std::reverse(out.begin(), out.end());
        out.push_back(m.nodes[static_cast<size_t>(farEnd(s, n))].pos);
        return out;
    }
    // Compass degrees with which segment g leaves node n.
    double heading(int g, int n) const
    {
        Point a = m.nodes[static_cast<size_t>(n)].pos, b = pointsFrom(g, n).front();
        double east = (b.x - a.x) * std::cos(a.y / 100000.0 * kPi / 180), north = b.y - a.y;
        return std::fmod(std::atan2(east, north) * 180 / kPi + 360, 360);
    }
    int count(int n, bool ring, bool leaving) const
    {
        int k = 0;
        for (int g : at[static_cast<size_t>(n)])
            if (isRing(seg(g)) == ring && (leaving ? leaves(seg(g), n) : arrives(seg(g), n))) ++k;
        return k;
    }
    // 1 when the ring that segment g leaves node n on turns anticlockwise as its traffic drives
    // it, -1 clockwise, 0 when it cannot be followed round (the area its points enclose).
    int sense(int g, int n) const
    {
        std::vector<int> taken;
        const Point o = m.nodes[static_cast<size_t>(n)].pos;
        Point last = o;
        double area2 = 0;
        for (int at0 = n; taken.size() < 64;) {
            taken.push_back(g);
            for (const Point &p : pointsFrom(g, at0)) {
                area2 += double(last.x - o.x) * (p.y - o.y) - double(last.y - o.y) * (p.x - o.x);
                last = p;
            }
            at0 = farEnd(seg(g), at0);
            if (at0 == n) return area2 > 0 ? 1 : area2 < 0 ? -1 : 0;
            g = -1;
            for (int h : at[static_cast<size_t>(at0)])
                if (g < 0 && isRing(seg(h)) && leaves(seg(h), at0) &&
                    std::find(taken.begin(), taken.end(), h) == taken.end())
                    g = h;
            if (g < 0) return 0;
        }
        return 0;
    }
};

// A ring drawn as pieces whose one gap a one-way link closes (a turbo roundabout's lane joining
// two pieces): the link is driven as part of the ring, else the ring was told as two roundabouts.
void closeRingGaps(Network &net)
{
    for (size_t x = 0; x < net.at.size(); ++x) {
        int n = static_cast<int>(x);
        if (net.count(n, true, false) == 0 || net.count(n, true, true) > 0) continue; // no piece ends here
        int link = -1, links = 0;
        for (int g : net.at[x]) {
            const mapgen::Segment &s = net.seg(g);
            int y = farEnd(s, n);
            if (isRing(s) || !leaves(s, n) || arrives(s, n) || y < 0) continue;
            if (net.count(y, true, true) > 0 && net.count(y, true, false) == 0)
                link = g, ++links; // a piece starts there
        }
        if (links == 1) net.m.segments[static_cast<size_t>(link)].flags |= FMT_SEG_ROUNDABOUT;
    }
}

// Clockwise degrees from a to b, 0 to 360.
double clockwiseFrom(double a, double b) { return std::fmod(b - a + 720, 360); }

// A car come to a ring node along a road leaves by another road of that node only after going
// round the ring, unless that road lies before the ring going on, on the side the ring turns
// away from: the turn straight from one to the other is banned (else the route made it there,
// and the driver was told to turn off where the ring must be driven round).
void banTurnsAcrossRingNodes(Context &c, Network &net)
{
    for (size_t x = 0; x < net.at.size(); ++x) {
        int n = static_cast<int>(x), onward = -1, rings = 0;
        for (int g : net.at[x])
            if (isRing(net.seg(g)) && leaves(net.seg(g), n)) onward = g, ++rings;
        if (rings != 1 || net.m.nodes[x].level != 0) continue;
        int sense = net.sense(onward, n);
        if (sense == 0) continue;
        double ring = net.heading(onward, n);
        for (int a : net.at[x]) {
            if (isRing(net.seg(a)) || !arrives(net.seg(a), n)) continue;
            for (int b : net.at[x]) {
                if (b == a || isRing(net.seg(b)) || !leaves(net.seg(b), n)) continue;
                double ha = net.heading(a, n), hb = net.heading(b, n);
                bool beforeRing = sense > 0 ? clockwiseFrom(ring, hb) < clockwiseFrom(ring, ha)
                                            : clockwiseFrom(hb, ring) < clockwiseFrom(ha, ring);
                long at = std::count_if(net.m.manoeuvres.begin(), net.m.manoeuvres.end(),
                                        [&](const mapgen::Manoeuvre &mv) { return mv.node == n; });
                if (beforeRing || at >= kNodeManoeuvres) continue;
                c.out.ringTurns.push_back(static_cast<int>(net.m.manoeuvres.size()));
                net.m.manoeuvres.push_back({n, 2, {a, b}});
            }
        }
    }
}

} // namespace

void importRings(Context &c)
{
    Network net(c.out.roads);
    closeRingGaps(net);
    banTurnsAcrossRingNodes(c, net);
}

} // namespace osmimport

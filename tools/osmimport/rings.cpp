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

// The one segment of `ring` kind that a car may drive away from node n (leaving) or to it, -1
// none or several.
int onlyRing(const Network &net, int n, bool leaving)
{
    int found = -1;
    for (int g : net.at[static_cast<size_t>(n)]) {
        const mapgen::Segment &s = net.seg(g);
        if (!isRing(s) || !(leaving ? leaves(s, n) : arrives(s, n))) continue;
        if (found >= 0) return -1;
        found = g;
    }
    return found;
}

// The nodes a car may reach from node n along ring segments, where they lead back to n (a ring
// with pieces across it forks); empty where they do not.
std::vector<int> ringNodes(const Network &net, int n)
{
    constexpr size_t kMostNodes = 256;
    std::vector<int> nodes = {n};
    bool closes = false;
    for (size_t k = 0; k < nodes.size() && nodes.size() < kMostNodes; ++k)
        for (int g : net.at[static_cast<size_t>(nodes[k])]) {
            const mapgen::Segment &s = net.seg(g);
            if (!isRing(s) || !leaves(s, nodes[k])) continue;
            int far = farEnd(s, nodes[k]);
            closes = closes || far == n;
            if (far >= 0 && std::find(nodes.begin(), nodes.end(), far) == nodes.end()) nodes.push_back(far);
        }
    return closes ? nodes : std::vector<int>{};
}

// A one-way road named as its ring that leaves a ring node into the ring's inside and comes back
// to another node of it is a lane of the roundabout (a turbo roundabout's lane across it): a
// driver neither counts it as an exit nor enters the ring again where it comes back.
void markRingLanes(Network &net)
{
    constexpr size_t kLaneSegments = 16;
    std::vector<int> lanes; // marked once all are found: a lane marked first broke the ring's walk
    for (size_t x = 0; x < net.at.size(); ++x) {
        const int n = static_cast<int>(x), onward = onlyRing(net, n, true), back = onlyRing(net, n, false);
        if (onward < 0 || back < 0 || net.seg(onward).name1.empty()) continue;
        const int sense = net.sense(onward, n);
        const std::vector<int> ring = ringNodes(net, n);
        if (sense == 0 || ring.empty()) continue;
        const double on = net.heading(onward, n), in = net.heading(back, n);
        for (int g : net.at[x]) {
            const mapgen::Segment &s = net.seg(g);
            if (isRing(s) || !leaves(s, n) || arrives(s, n) || s.name1 != net.seg(onward).name1) continue;
            // Inside: between the ring going on and the ring coming in, turned the way the ring turns.
            const double h = net.heading(g, n);
            if (sense > 0 ? clockwiseFrom(h, on) >= clockwiseFrom(in, on) : clockwiseFrom(on, h) >= clockwiseFrom(on, in))
                continue;
            std::vector<int> lane = {g};
            int at = farEnd(s, n);
            while (at >= 0 && std::find(ring.begin(), ring.end(), at) == ring.end() && lane.size() < kLaneSegments) {
                int next = -1, count = 0;
                for (int h2 : net.at[static_cast<size_t>(at)]) {
                    const mapgen::Segment &t = net.seg(h2);
                    if (h2 != lane.back() && !isRing(t) && leaves(t, at) && t.name1 == s.name1) next = h2, ++count;
                }
                if (count != 1) break;
                lane.push_back(next);
                at = farEnd(net.seg(next), at);
            }
            if (at < 0 || at == n || std::find(ring.begin(), ring.end(), at) == ring.end()) continue;
            lanes.insert(lanes.end(), lane.begin(), lane.end());
        }
    }
    for (int k : lanes) net.m.segments[static_cast<size_t>(k)].flags |= FMT_SEG_ROUNDABOUT;
}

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
    markRingLanes(net);
    banTurnsAcrossRingNodes(c, net);
}

} // namespace osmimport

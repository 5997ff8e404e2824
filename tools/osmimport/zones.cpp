// Places a car reaches only past a private or no-through-traffic gate or road: the roads behind
// are read as that kind themselves, so that the search enters them only for a place there and
// a car standing there drives out, as it does on a private road.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace osmimport {

namespace {
// Road behind a barrier, in world units (about 2-3 km): a square, a lane, an old town.
constexpr double kBehindClosedLength = 3000;
// How near the extract's edge a road's node lies for its network to run on beyond it (world units).
constexpr int32_t kEdgeMargin = 50;
} // namespace

Zones findZones(Context &c, const std::vector<ZoneWay> &ways, const std::set<int64_t> &closed,
                const std::map<int64_t, bool> &gates)
{
    Zones z;
    decltype(z.comp) group;  // what cars reach past gates and private roads too
    decltype(z.comp) across; // and what lies past nodes no car passes
    auto apart = [&](int64_t n) { return closed.count(n) > 0 || gates.count(n) > 0; };
    auto metres = [&](int64_t a, int64_t b) {
        Point p, q;
        if (!c.location(a, p) || !c.location(b, q)) return 0.0;
        return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
    };
    std::vector<uint32_t> flags(ways.size());
    std::vector<std::pair<int64_t, double>> owned; // a piece of open road and the node it belongs with
    std::vector<int64_t> destinationNodes;
    for (size_t w = 0; w < ways.size(); ++w) {
        std::vector<std::string> ignored;
        flags[w] = accessFlags(*ways[w].tags, ignored) | onewayFlags(*ways[w].tags, false, ignored);
        if ((flags[w] & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK) continue;
        bool shut = (flags[w] & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK;
        const std::vector<int64_t> &nodes = *ways[w].nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            int64_t a = nodes[i];
            if (!apart(a)) z.comp.find(a);
            if (shut && (flags[w] & FMT_SEG_DESTINATION)) destinationNodes.push_back(a);
            if (i + 1 == nodes.size()) break;
            int64_t b = nodes[i + 1];
            if (!closed.count(a) && !closed.count(b)) group.join(a, b);
            across.join(a, b);
            if (shut) continue;
            double d = metres(a, b);
            if (!apart(a) && !apart(b)) z.comp.join(a, b);
            if (!apart(a)) owned.push_back({a, d});
            else if (!apart(b)) owned.push_back({b, d});
        }
    }
    // A gate for through traffic too lets in what lies behind it only to reach a place there.
    for (size_t w = 0; w < ways.size(); ++w) {
        const std::vector<int64_t> &nodes = *ways[w].nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto g = gates.find(nodes[i]);
            if (g == gates.end() || !g->second) continue;
            if (i > 0) destinationNodes.push_back(nodes[i - 1]);
            if (i + 1 < nodes.size()) destinationNodes.push_back(nodes[i + 1]);
        }
    }
    std::unordered_map<int64_t, double> length;
    for (const auto &[n, d] : owned) length[z.comp.find(n)] += d;
    // Networks that run to the extract's edge (a node at it, or one the extract lacks): they may
    // go on outside it, where another way in may lie.
    std::unordered_set<int64_t> atEdge;
    for (size_t w = 0; w < ways.size(); ++w) {
        if ((flags[w] & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK) continue;
        for (int64_t n : *ways[w].nodes) {
            if (apart(n)) continue;
            Point p;
            bool edge = !c.location(n, p) || p.x <= c.data.boxMin.x + kEdgeMargin ||
                        p.y <= c.data.boxMin.y + kEdgeMargin || p.x >= c.data.boxMax.x - kEdgeMargin ||
                        p.y >= c.data.boxMax.y - kEdgeMargin;
            if (edge) atEdge.insert(z.comp.find(n));
        }
    }
    // The widest network of each group is the one outside; the rest lies behind its gates.
    std::unordered_map<int64_t, int64_t> outside; // group root -> component root
    std::vector<int64_t> nodes;
    for (const auto &entry : z.comp.parent) nodes.push_back(entry.first);
    for (int64_t n : nodes) {
        int64_t root = z.comp.find(n), g = group.find(n);
        auto it = outside.find(g);
        if (it == outside.end()) outside[g] = root;
        else if (length[root] > length[it->second] || (length[root] == length[it->second] && root < it->second))
            it->second = root;
    }
    // A small network reached only past a bollard or a gate closed to cars is closed to cars: a
    // place there is brought to the barrier, where the one open road meets it (cut, the place had
    // no route at all). A wide one that runs to the extract's edge may go on outside it and stays
    // as it is; a wide one closed inside the extract is reached past the barrier alone all the same
    // (taken as going on outside, a place in it had no route).
    std::unordered_map<int64_t, int64_t> outsideAcross;
    for (int64_t n : nodes) {
        int64_t root = z.comp.find(n), g = across.find(n);
        auto it = outsideAcross.find(g);
        if (it == outsideAcross.end()) outsideAcross[g] = root;
        else if (length[root] > length[it->second] || (length[root] == length[it->second] && root < it->second))
            it->second = root;
    }
    std::unordered_set<int64_t> behindClosed;
    for (int64_t n : nodes) {
        int64_t root = z.comp.find(n);
        if (outside[group.find(n)] == root && outsideAcross[across.find(n)] != root &&
            (length[root] <= kBehindClosedLength || !atEdge.count(root)))
            behindClosed.insert(root);
    }
    std::unordered_set<int64_t> reachedToStop;
    for (int64_t n : destinationNodes)
        if (!apart(n) && z.comp.parent.count(n)) reachedToStop.insert(z.comp.find(n));
    for (int64_t n : nodes) {
        int64_t root = z.comp.find(n);
        if (outside[group.find(n)] == root) continue;
        z.zoneFlags[root] = FMT_SEG_NO_ENTRY_MASK | (reachedToStop.count(root) ? FMT_SEG_DESTINATION : 0);
    }
    for (int64_t root : behindClosed) z.zoneFlags[root] = FMT_SEG_ONEWAY_MASK;
    for (int64_t node : closed) {
        int open = 0, behind = 0, wide = 0;
        for (size_t w = 0; w < ways.size(); ++w) {
            const std::vector<int64_t> &ns = *ways[w].nodes;
            if ((flags[w] & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK) continue;
            for (size_t i = 0; i < ns.size(); ++i) {
                if (ns[i] != node) continue;
                for (size_t k : {i - 1, i + 1}) {
                    if (k >= ns.size() || apart(ns[k])) continue; // i - 1 wraps at the first node
                    int64_t root = z.comp.find(ns[k]);
                    if (behindClosed.count(root)) ++behind;
                    else if (outside[group.find(ns[k])] == root && outsideAcross[across.find(ns[k])] != root) ++wide;
                    else ++open;
                }
            }
        }
        // Roads behind it are reached on foot from it, from any open road that meets there; the
        // open roads are kept apart by turn bans at the node (importRoads), so a car comes up to
        // the barrier and turns round but never passes it, however many meet there. Cut, a place
        // behind it had no route (more than four open roads were still cut).
        if (behind > 0 && open >= 1) {
            z.joined.insert(node);
            z.parted.insert(node);
            c.report('n', node, "access",
                     "barrier where " + std::to_string(open) + " open road(s) meet roads behind it: reached on foot, passed by none");
        }
        // A wider network beyond it that runs to the extract's edge stays open: it may go on
        // outside, where a car reaches it (another map glued at the edge), so none of it is taken
        // as reached on foot. The barrier is left whole and parted all the same, so that a place
        // at it is reached from either side and no car passes; a place beyond has no route on
        // this card alone.
        if (wide > 0 && behind == 0 && open + wide >= 2) {
            z.joined.insert(node);
            z.parted.insert(node);
            c.report('n', node, "access",
                     "barrier before a network that runs to the extract's edge: reached from either side, passed by none");
        }
    }
    // A gate between two open roads of the same network is cut as before: nothing lies behind it.
    for (const auto &[gate, destination] : gates) {
        (void)destination;
        int open = 0;
        bool zone = false;
        for (size_t w = 0; w < ways.size(); ++w) {
            const std::vector<int64_t> &ns = *ways[w].nodes;
            if ((flags[w] & FMT_SEG_ONEWAY_MASK) == FMT_SEG_ONEWAY_MASK) continue;
            bool shut = (flags[w] & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK;
            for (size_t i = 0; i < ns.size(); ++i) {
                if (ns[i] != gate) continue;
                for (size_t k : {i - 1, i + 1}) {
                    if (k >= ns.size()) continue; // i - 1 wraps at the first node
                    if (shut) zone = true;
                    else if (!apart(ns[k]) && z.zoneFlags.count(z.comp.find(ns[k]))) zone = true;
                    else ++open;
                }
            }
        }
        if (open >= 2 && !zone) z.cut.insert(gate);
        // Left whole for the zone behind it, it let a car pass from one open road to the other.
        else if (open >= 2) {
            z.parted.insert(gate);
            c.report('n', gate, "access",
                     "gate where " + std::to_string(open) + " open roads meet the zone behind it: passed by none between them");
        }
    }
    return z;
}

uint32_t Zones::flagsOf(const std::vector<int64_t> &nodes, size_t from, size_t to)
{
    for (size_t i = from; i <= to && i < nodes.size(); ++i) {
        auto it = comp.parent.find(nodes[i]);
        if (it == comp.parent.end()) continue;
        auto zone = zoneFlags.find(comp.find(nodes[i]));
        return zone == zoneFlags.end() ? 0 : zone->second;
    }
    return 0;
}

} // namespace osmimport

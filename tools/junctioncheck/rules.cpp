// Restrictions against the drive, and the exits of roundabouts counted from the extract.
#include "rules.h"

#include <algorithm>
#include <cmath>

namespace junctioncheck {

namespace {

// Through node V: move a arrives at it and move b leaves it, both whole there.
bool through(const Move &a, const Move &b) { return !a.partialEnd && !b.partialStart && a.to == b.from; }

std::string describe(const Restriction &r) { return "restriction r" + std::to_string(r.id) + " (" + r.kind + ")"; }

// The node two ways share, 0 none.
int64_t shared(const OsmModel &m, int64_t a, int64_t b)
{
    const std::vector<int64_t> &x = m.ways.at(a).nodes, &y = m.ways.at(b).nodes;
    for (int64_t n : {x.front(), x.back()})
        if (std::find(y.begin(), y.end(), n) != y.end()) return n;
    for (int64_t n : x)
        if (std::find(y.begin(), y.end(), n) != y.end()) return n;
    return 0;
}

// Whether moves from k follow `via` from `start` to its end (each via way to where the next
// one, or `to`, meets it); returns the index after the chain, or -1 when the drive leaves the
// chain, or the size when the drive ends inside it.
long followChain(const OsmModel &m, const std::vector<Move> &trip, size_t k, int64_t start, const Restriction &r)
{
    int64_t at = start;
    for (size_t v = 0; v < r.viaWays.size(); ++v) {
        int64_t next = v + 1 < r.viaWays.size() ? r.viaWays[v + 1] : r.to;
        int64_t target = shared(m, r.viaWays[v], next);
        while (at != target) {
            if (k >= trip.size()) return static_cast<long>(trip.size());
            const Move &mv = trip[k];
            if (mv.from != at || mv.partialStart || !walk_onWay(mv, r.viaWays[v])) return -1;
            if (mv.partialEnd) return static_cast<long>(trip.size());
            at = mv.to;
            ++k;
        }
    }
    return static_cast<long>(k);
}

void checkViaNode(const OsmModel &m, const Restriction &r, const std::vector<Move> &trip, std::vector<std::string> &out)
{
    (void)m;
    for (size_t i = 0; i + 1 < trip.size(); ++i) {
        const Move &in = trip[i], &on = trip[i + 1];
        if (in.to != r.viaNode || !through(in, on) || !walk_onWay(in, r.from)) continue;
        // From and to the same way: only turning back along it is the manoeuvre.
        bool onTo = walk_onWay(on, r.to) && (r.from != r.to || on.to == in.from);
        if (r.only ? !onTo : onTo)
            out.push_back(describe(r) + ": from w" + std::to_string(r.from) + " at node " + std::to_string(r.viaNode) +
                          " the drive goes on to node " + std::to_string(on.to) + " (leg " + std::to_string(on.leg) + ")");
    }
}

void checkViaWays(const OsmModel &m, const Restriction &r, const std::vector<Move> &trip, std::vector<std::string> &out)
{
    int64_t start = shared(m, r.from, r.viaWays.front());
    if (start == 0) return;
    for (size_t i = 0; i < trip.size(); ++i) {
        const Move &in = trip[i];
        if (in.to != start || in.partialEnd || !walk_onWay(in, r.from)) continue;
        long after = followChain(m, trip, i + 1, start, r);
        if (after == static_cast<long>(trip.size())) continue; // the drive ends within
        bool onTo = after >= 0 && !trip[static_cast<size_t>(after)].partialStart &&
                    walk_onWay(trip[static_cast<size_t>(after)], r.to);
        if (r.only ? !onTo : onTo)
            out.push_back(describe(r) + ": from w" + std::to_string(r.from) + " at node " + std::to_string(start) +
                          (r.only ? " the drive leaves the ways it must take" : " the drive takes the via ways onto w" +
                                                                                    std::to_string(r.to)) +
                          " (leg " + std::to_string(in.leg) + ")");
    }
}

double bearing(const Pos &a, const Pos &b)
{
    double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
    return std::atan2(east, north);
}

struct Exit {
    int64_t toward;
    double rank; // anticlockwise from the road come by
};

// The roads a car may take away from v, not on the ways in `skip`, ranked anticlockwise from
// the direction of `cameFrom`.
std::vector<Exit> exitsAt(const OsmModel &m, int64_t v, int64_t cameFrom, const std::set<int64_t> &skip)
{
    std::vector<Exit> out;
    auto it = m.waysAt.find(v);
    if (it == m.waysAt.end()) return out;
    const Pos &at = m.nodes.at(v);
    double back = bearing(at, m.nodes.at(cameFrom));
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        if (skip.count(id) || w.closed) continue;
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            if (w.nodes[i] != v) continue;
            for (int step : {-1, 1}) {
                if ((step < 0 && i == 0) || (step > 0 && i + 1 == w.nodes.size())) continue;
                size_t j = i + static_cast<size_t>(step);
                if (!osmmodel_canDrive(w, i, j)) continue;
                double rank = std::fmod(back - bearing(at, m.nodes.at(w.nodes[j])) + 4 * M_PI, 2 * M_PI);
                out.push_back({w.nodes[j], rank <= 1e-9 ? 2 * M_PI : rank});
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Exit &a, const Exit &b) { return a.rank < b.rank; });
    return out;
}

// Exits up to and including the one toward `taken` (all of them when taken is 0).
int countUpTo(const std::vector<Exit> &exits, int64_t taken)
{
    if (taken == 0) return static_cast<int>(exits.size());
    for (size_t k = 0; k < exits.size(); ++k)
        if (exits[k].toward == taken) return static_cast<int>(k) + 1;
    return static_cast<int>(exits.size()) + 1;
}

int ringOf(const OsmModel &m, const Move &mv)
{
    for (size_t r = 0; r < m.rings.size(); ++r)
        for (int64_t w : mv.ways)
            if (m.rings[r].ways.count(w)) return static_cast<int>(r);
    return -1;
}

// The ring node after `to` when driving from `from` to `to` on ring r.
int64_t nextOnRing(const Ring &ring, int64_t from, int64_t to)
{
    const std::vector<int64_t> &n = ring.nodes;
    size_t i = static_cast<size_t>(std::find(n.begin(), n.end(), to) - n.begin());
    size_t after = (i + 1) % n.size(), before = (i + n.size() - 1) % n.size();
    if (!ring.twoWay) return n[after];
    return n[before] == from ? n[after] : n[before];
}

// The ring node a car heading `heading` (8-bit) at ring node v came from along the ring, 0
// when it did not come along it: facing nearer the way into v than the way on from it (a car
// just past the node faces on), within 60 degrees (a ring of few nodes bends sharply at each).
int64_t cameAlongRing(const OsmModel &m, const Ring &ring, int64_t v, int heading)
{
    if (heading < 0) return 0;
    const std::vector<int64_t> &n = ring.nodes;
    size_t i = static_cast<size_t>(std::find(n.begin(), n.end(), v) - n.begin());
    int64_t before = n[(i + n.size() - 1) % n.size()], after = n[(i + 1) % n.size()];
    std::vector<std::pair<int64_t, int64_t>> ways = {{before, after}};
    if (ring.twoWay) ways.emplace_back(after, before);
    double h = heading * M_PI / 128;
    auto off = [&](int64_t a, int64_t b) {
        return std::fabs(std::remainder(bearing(m.nodes.at(a), m.nodes.at(b)) - h, 2 * M_PI));
    };
    for (const auto &[behind, ahead] : ways)
        if (off(behind, v) < M_PI / 3 && off(behind, v) < off(v, ahead)) return behind;
    return 0;
}

// Where a leg starts whole on a node of ring r that the car came to along the ring (the leg
// before ended there on the ring, or the car faced along it): the ring node behind, else 0.
int64_t startsAlongRing(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, int startHeading,
                        int r)
{
    const Move &first = legs[legIndex].moves.front();
    if (first.partialStart || r < 0) return 0;
    const Ring &ring = m.rings[static_cast<size_t>(r)];
    if (std::find(ring.nodes.begin(), ring.nodes.end(), first.from) == ring.nodes.end()) return 0;
    if (legIndex == 0) return cameAlongRing(m, ring, first.from, startHeading);
    if (legs[legIndex - 1].moves.empty()) return 0;
    const Move &before = legs[legIndex - 1].moves.back();
    return ringOf(m, before) == r && before.to == first.from && !before.partialEnd ? before.from : 0;
}

// The right-positive turn, radians, of a drive from `behind` through v on to `next`.
double turnAt(const OsmModel &m, int64_t behind, int64_t v, int64_t next)
{
    const Pos &at = m.nodes.at(v);
    return std::remainder(bearing(at, m.nodes.at(next)) - bearing(m.nodes.at(behind), at), 2 * M_PI);
}

// The node a car heading `heading` (8-bit) on node v came from along a road into v, within 60
// degrees; 0 none.
int64_t cameByRoad(const OsmModel &m, int64_t v, int heading)
{
    auto it = m.waysAt.find(v);
    if (heading < 0 || it == m.waysAt.end()) return 0;
    int64_t best = 0;
    double nearest = M_PI / 3;
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        for (size_t i = 0; i < w.nodes.size(); ++i)
            for (size_t j : {i - 1, i + 1}) {
                if (w.nodes[i] != v || j >= w.nodes.size() || w.closed || !osmmodel_canDrive(w, j, i)) continue;
                double off = std::fabs(std::remainder(bearing(m.nodes.at(w.nodes[j]), m.nodes.at(v)) -
                                                          heading * M_PI / 128, 2 * M_PI));
                if (off < nearest) nearest = off, best = w.nodes[j];
            }
    }
    return best;
}

Passage miniPassage(const OsmModel &m, int64_t behind, int64_t v, int64_t next)
{
    Passage p;
    p.mini = true;
    p.entry = p.exitNode = v;
    p.exit = countUpTo(exitsAt(m, v, behind, {}), next);
    p.turn = turnAt(m, behind, v, next);
    return p;
}

// Where a leg starts whole on a mini roundabout's node it came to along a road: that road's far
// node, else 0 (the way come by unknown).
int64_t startsAtMini(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, int startHeading)
{
    const Move &first = legs[legIndex].moves.front();
    if (first.partialStart || !m.minis.count(first.from)) return 0;
    if (legIndex == 0) return cameByRoad(m, first.from, startHeading);
    if (legs[legIndex - 1].moves.empty()) return 0;
    const Move &before = legs[legIndex - 1].moves.back();
    return before.to == first.from && !before.partialEnd ? before.from : 0;
}

// `entryBehind`: where a leg starts on the entry node, come along another ring from that node.
Passage ringPassage(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, size_t i, size_t j,
                    int startHeading, int64_t entryBehind)
{
    const std::vector<Move> &mv = legs[legIndex].moves;
    int r = ringOf(m, mv[i]);
    const Ring &ring = m.rings[static_cast<size_t>(r)];
    Passage p;
    p.entry = mv[i].from;
    p.optional = ring.twoWay;
    // Starting on a ring node: its exits lie ahead of a car that came to it along the ring; a car
    // put there facing no way may have come either way onto it.
    int startExits = i == 0 && !mv[0].partialStart ? countUpTo(exitsAt(m, mv[0].from, mv[0].to, ring.ways), 0) : 0;
    if (i == 0 && startsAlongRing(m, legs, legIndex, startHeading, r) != 0) p.exit += startExits;
    else if (i == 0 && legIndex == 0 && startHeading < 0 && startExits > 0) p.exitAlt = startExits;
    // Entered from a road: a road leaving the entry node the way round before the ring goes on
    // is passed on the ring.
    int64_t came = i > 0 ? (mv[i - 1].partialEnd ? 0 : mv[i - 1].from) : entryBehind;
    if (came != 0 && !mv[i].partialStart) {
        std::vector<Exit> at = exitsAt(m, mv[i].from, came, ring.ways);
        double onward = 0;
        for (const Exit &e : exitsAt(m, mv[i].from, came, {}))
            if (e.toward == mv[i].to) onward = e.rank;
        p.exit += static_cast<int>(std::count_if(at.begin(), at.end(), [&](const Exit &e) { return e.rank < onward; }));
    }
    for (size_t k = i; k <= j; ++k) {
        bool last = k == j;
        if (!last) {
            p.exit += countUpTo(exitsAt(m, mv[k].to, mv[k].from, ring.ways), 0);
            continue;
        }
        if (j + 1 < mv.size()) {
            p.exitNode = mv[k].to;
            p.exit += countUpTo(exitsAt(m, mv[k].to, mv[k].from, ring.ways), mv[j + 1].to);
            continue;
        }
        // The leg ends on the ring: up to the first exit at or after its end.
        int64_t from = mv[k].from, at = mv[k].to;
        for (size_t guard = 0; guard < ring.nodes.size(); ++guard) {
            if (!exitsAt(m, at, from, ring.ways).empty()) {
                p.exitNode = at;
                p.exit += 1;
                break;
            }
            int64_t next = nextOnRing(ring, from, at);
            from = at;
            at = next;
        }
    }
    return p;
}

} // namespace

std::vector<std::string> rules_checkTurns(const OsmModel &m, const std::vector<Move> &trip)
{
    std::vector<std::string> out;
    for (const Restriction &r : m.restrictions) {
        if (r.viaNode != 0) checkViaNode(m, r, trip, out);
        else checkViaWays(m, r, trip, out);
    }
    return out;
}

std::vector<std::string> rules_checkAccess(const OsmModel &m, const std::vector<Move> &trip)
{
    std::vector<std::string> out;
    bool leftStart = false;
    for (const Move &mv : trip) {
        bool open = false, along = false;
        for (int64_t id : mv.ways) {
            const Way &w = m.ways.at(id);
            for (size_t k = 0; k + 1 < w.nodes.size(); ++k) {
                if (w.nodes[k] == mv.from && w.nodes[k + 1] == mv.to) along = along || osmmodel_canDrive(w, k, k + 1);
                if (w.nodes[k] == mv.to && w.nodes[k + 1] == mv.from) along = along || osmmodel_canDrive(w, k + 1, k);
            }
            open = open || !w.closed;
        }
        leftStart = leftStart || open;
        std::string edge = " from node " + std::to_string(mv.from) + " to node " + std::to_string(mv.to) + " (leg " +
                           std::to_string(mv.leg) + ")";
        if (!along) out.push_back("against the one-way road" + edge);
        if (!open && leftStart) out.push_back("onto a road closed to cars" + edge);
    }
    return out;
}

std::vector<Passage> rules_countExits(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex,
                                      int startHeading)
{
    std::vector<Passage> out;
    const std::vector<Move> &mv = legs[legIndex].moves;
    for (size_t i = 0; i < mv.size(); ++i) {
        int r = ringOf(m, mv[i]);
        int64_t ringBehind = 0;
        if (i == 0) {
            // Leaving the ring the car came along at once from the node the leg starts on, for a
            // road or for another ring touching it there.
            int on = osmmodel_ringAt(m, mv[0].from, r);
            int64_t behind = startsAlongRing(m, legs, legIndex, startHeading, on);
            if (behind != 0) {
                Passage p;
                p.entry = p.exitNode = mv[0].from;
                p.exit = countUpTo(exitsAt(m, mv[0].from, behind, m.rings[static_cast<size_t>(on)].ways), mv[0].to);
                p.optional = m.rings[static_cast<size_t>(on)].twoWay;
                out.push_back(p);
                if (r < 0) continue;
                ringBehind = behind;
            }
        }
        if (i == 0) {
            // Going back the way it came is a U-turn where the leg starts, as on a ring.
            int64_t behind = startsAtMini(m, legs, legIndex, startHeading);
            if (behind != 0 && behind != mv[0].to) out.push_back(miniPassage(m, behind, mv[0].from, mv[0].to));
        }
        if (r >= 0) {
            size_t j = i;
            while (j + 1 < mv.size() && ringOf(m, mv[j + 1]) == r) ++j;
            out.push_back(ringPassage(m, legs, legIndex, i, j, startHeading, ringBehind));
            i = j;
            continue;
        }
        if (i + 1 < mv.size() && m.minis.count(mv[i].to) && through(mv[i], mv[i + 1]))
            out.push_back(miniPassage(m, mv[i].from, mv[i].to, mv[i + 1].to));
    }
    return out;
}

bool rules_turnFits(double turn, int direction)
{
    const double straight = M_PI / 4, bent = M_PI / 9, back = 5 * M_PI / 6;
    if (std::fabs(turn) > back) return direction < 0;
    if (direction == 0) return std::fabs(turn) < straight;
    return direction * turn > bent;
}

std::string rules_format(const std::vector<int> &exits)
{
    std::string s = "[";
    for (size_t i = 0; i < exits.size(); ++i) s += (i ? " " : "") + std::to_string(exits[i]);
    return s + "]";
}

} // namespace junctioncheck

// Restrictions against the drive, and the exits of roundabouts counted from the extract.
#include "rules.h"

#include <algorithm>
#include <cmath>

namespace junctioncheck {

namespace {

// Through node V: move a arrives at it and move b leaves it, both whole there.
bool through(const Move &a, const Move &b) { return !a.partialEnd && !b.partialStart && a.to == b.from; }

std::string describe(const Restriction &r) { return "restriction r" + std::to_string(r.id) + " (" + r.kind + ")"; }

bool onAny(const Move &mv, const std::vector<int64_t> &ways)
{
    return std::any_of(ways.begin(), ways.end(), [&](int64_t w) { return walk_onWay(mv, w); });
}

int64_t wayOf(const Move &mv, const std::vector<int64_t> &ways)
{
    for (int64_t w : ways)
        if (walk_onWay(mv, w)) return w;
    return 0;
}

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

// Whether moves from k follow the chain of `r` from its start to its end; returns the index after
// the chain, or -1 when the drive leaves the chain, or the size when the drive ends inside it.
long followChain(const std::vector<Move> &trip, size_t k, const Chain &chain, const Restriction &r)
{
    int64_t at = chain.start;
    for (size_t v = 0; v < r.viaWays.size(); ++v) {
        while (at != chain.ends[v]) {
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

// Whether leaving along `on` after coming along `in` makes the manoeuvre onto one of the to ways
// (from and to the same way: only turning back along it).
bool ontoTo(const Restriction &r, const Move &in, const Move &on)
{
    for (int64_t t : r.tos)
        if (walk_onWay(on, t) &&
            (!walk_onWay(in, t) || std::find(r.froms.begin(), r.froms.end(), t) == r.froms.end() || on.to == in.from))
            return true;
    return false;
}

void checkViaNode(const Restriction &r, const std::vector<Move> &trip, std::vector<std::string> &out)
{
    for (size_t i = 0; i + 1 < trip.size(); ++i) {
        const Move &in = trip[i], &on = trip[i + 1];
        if (in.to == r.viaNode && through(in, on) && rules_breaksViaNode(r, in, on))
            out.push_back(describe(r) + ": from w" + std::to_string(wayOf(in, r.froms)) + " at node " +
                          std::to_string(r.viaNode) + " the drive goes on to node " + std::to_string(on.to) + " (leg " +
                          std::to_string(on.leg) + ")");
    }
}

void checkViaWays(const OsmModel &m, const Restriction &r, const std::vector<Move> &trip, std::vector<std::string> &out)
{
    for (int64_t from : r.froms) {
        const Chain chain = rules_chain(m, r, from);
        if (chain.start == 0) continue;
        for (size_t i = 0; i < trip.size(); ++i) {
            const Move &in = trip[i];
            if (in.to != chain.start || in.partialEnd || !walk_onWay(in, from)) continue;
            long after = followChain(trip, i + 1, chain, r);
            if (after == static_cast<long>(trip.size())) continue; // the drive ends within
            bool onTo = after >= 0 && !trip[static_cast<size_t>(after)].partialStart &&
                        onAny(trip[static_cast<size_t>(after)], r.tos);
            if (r.only ? !onTo : onTo)
                out.push_back(describe(r) + ": from w" + std::to_string(from) + " at node " +
                              std::to_string(chain.start) +
                              (r.only ? " the drive leaves the ways it must take"
                                      : " the drive takes the via ways onto the to way") +
                              " (leg " + std::to_string(in.leg) + ")");
        }
    }
}

double bearing(const Pos &a, const Pos &b)
{
    double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
    return std::atan2(east, north);
}

struct Exit {
    int64_t toward;
    double rank;   // round from the road come by, the way the traffic turns
    bool doubtful; // a road a car may or may not take away: a driver may count it or not
};

// How far round from the road back to `cameFrom` the direction toward `toward` lies, going the
// way traffic turns (anticlockwise where it keeps right: the road to the right comes first).
double rankAt(const OsmModel &m, int64_t v, int64_t cameFrom, int64_t toward, bool clockwise)
{
    const Pos &at = m.nodes.at(v);
    double back = bearing(at, m.nodes.at(cameFrom)), to = bearing(at, m.nodes.at(toward));
    double rank = std::fmod((clockwise ? to - back : back - to) + 4 * M_PI, 2 * M_PI);
    return rank <= 1e-9 ? 2 * M_PI : rank;
}

// The roads a car may take away from v, not on the ways in `skip`, ranked round from the
// direction of `cameFrom`.
std::vector<Exit> exitsAt(const OsmModel &m, int64_t v, int64_t cameFrom, const std::set<int64_t> &skip, bool clockwise)
{
    std::vector<Exit> out;
    auto it = m.waysAt.find(v);
    if (it == m.waysAt.end()) return out;
    for (int64_t id : it->second) {
        const Way &w = m.ways.at(id);
        if (skip.count(id)) continue;
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            if (w.nodes[i] != v) continue;
            for (int step : {-1, 1}) {
                if ((step < 0 && i == 0) || (step > 0 && i + 1 == w.nodes.size())) continue;
                size_t j = i + static_cast<size_t>(step);
                Access a = osmmodel_access(w, i, j).access;
                if (!w.road || a == Access::Closed) continue;
                out.push_back({w.nodes[j], rankAt(m, v, cameFrom, w.nodes[j], clockwise), a != Access::Open});
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Exit &a, const Exit &b) { return a.rank < b.rank; });
    return out;
}

struct Count {
    int sure = 0, doubtful = 0;
};

// Exits up to and including the one toward `taken` (all of them when taken is 0); the one taken
// is an exit for sure.
Count countUpTo(const std::vector<Exit> &exits, int64_t taken)
{
    Count c;
    for (const Exit &e : exits) {
        if (taken != 0 && e.toward == taken) return ++c.sure, c;
        ++(e.doubtful ? c.doubtful : c.sure);
    }
    if (taken != 0) ++c.sure;
    return c;
}

void add(Passage &p, Count c)
{
    p.exit += c.sure;
    p.doubtful += c.doubtful;
}

int ringOf(const OsmModel &m, const Move &mv)
{
    for (size_t r = 0; r < m.rings.size(); ++r)
        for (int64_t w : mv.ways)
            if (m.rings[r].ways.count(w)) return static_cast<int>(r);
    return -1;
}

long indexOn(const Ring &ring, int64_t n)
{
    auto it = std::find(ring.nodes.begin(), ring.nodes.end(), n);
    return it == ring.nodes.end() ? -1 : it - ring.nodes.begin();
}

int64_t cycleStep(const Ring &ring, long i, long step)
{
    const long n = static_cast<long>(ring.nodes.size());
    return ring.nodes[static_cast<size_t>(((i + step) % n + n) % n)];
}

// Whether a drive from `from` to `to` on ring `ring` goes round it clockwise.
bool drivesClockwise(const Ring &ring, int64_t from, int64_t to)
{
    long i = indexOn(ring, from);
    if (ring.twoWay && i >= 0 && cycleStep(ring, i, -1) == to) return !ring.clockwise;
    return ring.clockwise;
}

// The ring node after `to` when driving from `from` to `to` on ring r (along a lane across it,
// its next node); 0 none.
int64_t nextOnRing(const OsmModel &m, const Ring &ring, int64_t from, int64_t to)
{
    long i = indexOn(ring, to);
    if (i < 0) {
        for (const auto &[id, chord] : ring.chords) {
            const std::vector<int64_t> &n = m.ways.at(id).nodes;
            for (size_t k = 0; k + 1 < n.size(); ++k) {
                if (n[k] == from && n[k + 1] == to && k + 2 < n.size()) return n[k + 2];
                if (n[k + 1] == from && n[k] == to && k > 0) return n[k - 1];
            }
        }
        return 0;
    }
    if (!ring.twoWay) return cycleStep(ring, i, 1);
    return cycleStep(ring, i, -1) == from ? cycleStep(ring, i, 1) : cycleStep(ring, i, -1);
}

// The ring node a car heading `heading` (8-bit) at ring node v came from along the ring, 0
// when it did not come along it: facing nearer the way into v than the way on from it (a car
// just past the node faces on), within 60 degrees (a ring of few nodes bends sharply at each).
int64_t cameAlongRing(const OsmModel &m, const Ring &ring, int64_t v, int heading)
{
    long i = indexOn(ring, v);
    if (heading < 0 || i < 0) return 0;
    int64_t before = cycleStep(ring, i, -1), after = cycleStep(ring, i, 1);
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
int64_t startsAlongRing(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, int startHeading, int r)
{
    const Move &first = legs[legIndex].moves.front();
    if (first.partialStart || r < 0) return 0;
    const Ring &ring = m.rings[static_cast<size_t>(r)];
    if (indexOn(ring, first.from) < 0) return 0;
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
                if (w.nodes[i] != v || j >= w.nodes.size() || osmmodel_access(w, j, i).access == Access::Closed)
                    continue;
                double off = std::fabs(
                    std::remainder(bearing(m.nodes.at(w.nodes[j]), m.nodes.at(v)) - heading * M_PI / 128, 2 * M_PI));
                if (off < nearest) nearest = off, best = w.nodes[j];
            }
    }
    return best;
}

// Where a leg starts whole on a node of ring r that the car came to by a road (the leg before
// ended there by it, or the car faced along it into the node): that road's far node, else 0.
int64_t startsFromRoad(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, int startHeading, int r)
{
    const Move &first = legs[legIndex].moves.front();
    if (first.partialStart || r < 0 || indexOn(m.rings[static_cast<size_t>(r)], first.from) < 0) return 0;
    Move in;
    if (legIndex == 0) {
        in.from = cameByRoad(m, first.from, startHeading);
        in.to = first.from;
        in.ways = osmmodel_waysOfEdge(m, in.from, in.to);
        // Facing nearer the ring's way on than the road's way in, the car stands past the node on
        // the ring (its roads behind it).
        const Ring &ring = m.rings[static_cast<size_t>(r)];
        const double h = startHeading * M_PI / 128;
        auto off = [&](int64_t a, int64_t b) {
            return std::fabs(std::remainder(bearing(m.nodes.at(a), m.nodes.at(b)) - h, 2 * M_PI));
        };
        if (in.from != 0 && off(first.from, nextOnRing(m, ring, 0, first.from)) <= off(in.from, first.from)) return 0;
    } else if (!legs[legIndex - 1].moves.empty()) {
        in = legs[legIndex - 1].moves.back();
    }
    if (in.from == 0 || in.to != first.from || in.partialEnd || ringOf(m, in) >= 0) return 0;
    return in.from;
}

Passage miniPassage(const OsmModel &m, int64_t behind, int64_t v, int64_t next)
{
    Passage p;
    p.mini = true;
    p.side = m.drivingSide;
    p.entry = p.exitNode = v;
    const std::vector<Exit> exits = exitsAt(m, v, behind, {}, m.drivingSide < 0);
    add(p, countUpTo(exits, next));
    p.turn = turnAt(m, behind, v, next);
    // On a road through it with no other road a car may take there, the driver has nothing to
    // choose: told as a roundabout or not at all, either is fair.
    p.optional = std::all_of(exits.begin(), exits.end(),
                             [&](const Exit &e) { return e.toward == next || e.toward == behind; });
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

// The cycle nodes a lane across a one-way ring passes beside, from `from` to `to` (both on it).
std::vector<int64_t> besideLane(const Ring &ring, int64_t from, int64_t to)
{
    std::vector<int64_t> out;
    long i = indexOn(ring, from);
    if (i < 0 || indexOn(ring, to) < 0) return out;
    for (long k = 1; k < static_cast<long>(ring.nodes.size()) && cycleStep(ring, i, k) != to; ++k)
        out.push_back(cycleStep(ring, i, k));
    return out;
}

// The roads off the cycle beside a one-way lane across the ring, all of them.
int exitsBesideLane(const OsmModel &m, const Ring &ring, const Chord &lane, bool clockwise)
{
    int exits = 0;
    for (int64_t n : besideLane(ring, lane.from, lane.to)) {
        Count c = countUpTo(exitsAt(m, n, cycleStep(ring, indexOn(ring, n), -1), ring.ways, clockwise), 0);
        exits += c.sure + c.doubtful;
    }
    return exits;
}

// `entryBehind`: where a leg starts on the entry node, the node the car came to it from (along
// another ring, or by a road).
Passage ringPassage(const OsmModel &m, const std::vector<LegWalk> &legs, size_t legIndex, size_t i, size_t j,
                    int startHeading, int64_t entryBehind)
{
    const std::vector<Move> &mv = legs[legIndex].moves;
    int r = ringOf(m, mv[i]);
    const Ring &ring = m.rings[static_cast<size_t>(r)];
    const bool clockwise = drivesClockwise(ring, mv[i].from, mv[i].to);
    Passage p;
    p.entry = mv[i].from;
    p.optional = ring.twoWay;
    // Starting on a ring node: its exits lie ahead of a car that came to it along the ring; a car
    // put there facing no way may have come either way onto it.
    Count startExits;
    if (i == 0 && !mv[0].partialStart)
        startExits = countUpTo(exitsAt(m, mv[0].from, mv[0].to, ring.ways, clockwise), 0);
    if (i == 0 && startsAlongRing(m, legs, legIndex, startHeading, r) != 0) add(p, startExits);
    else if (i == 0 && legIndex == 0 && startHeading < 0 && startExits.sure + startExits.doubtful > 0)
        p.exitAlt = startExits.sure, p.doubtful += startExits.doubtful;
    // Entered from a road: a road leaving the entry node the way round before the ring goes on
    // is passed on the ring.
    int64_t came = i > 0 ? (mv[i - 1].partialEnd ? 0 : mv[i - 1].from) : entryBehind;
    if (came != 0 && !mv[i].partialStart) {
        double onward = rankAt(m, mv[i].from, came, mv[i].to, clockwise);
        for (const Exit &e : exitsAt(m, mv[i].from, came, ring.ways, clockwise))
            if (e.rank < onward) ++(e.doubtful ? p.doubtful : p.exit);
    }
    for (size_t k = i; k <= j; ++k) {
        // A lane across the ring passes the exits of the cycle beside it, or not.
        for (int64_t w : mv[k].ways) {
            auto chord = ring.chords.find(w);
            if (chord == ring.chords.end() || chord->second.twoWay || chord->second.to != mv[k].to) continue;
            p.doubtful += exitsBesideLane(m, ring, chord->second, clockwise);
            break;
        }
        bool last = k == j;
        if (!last) {
            add(p, countUpTo(exitsAt(m, mv[k].to, mv[k].from, ring.ways, clockwise), 0));
            continue;
        }
        if (j + 1 < mv.size()) {
            p.exitNode = mv[k].to;
            add(p, countUpTo(exitsAt(m, mv[k].to, mv[k].from, ring.ways, clockwise), mv[j + 1].to));
            continue;
        }
        // The leg ends on the ring: up to the first exit at or after its end. Started on the ring
        // and passing no road on the way (but those a driver may count or not: beside a lane
        // across it), the car has no exit to take before it arrives: told the one after its end,
        // or nothing.
        if (i == 0 && entryBehind == 0 && p.exit == 0) p.optional = true;
        // Ended part way along a lane across the ring, the way on to the next exit follows the
        // lane to its end: the exits beside it are passed on the way, counted or not as above.
        const Chord *lane = nullptr;
        for (int64_t w : mv[k].ways) {
            auto chord = ring.chords.find(w);
            if (chord != ring.chords.end() && !chord->second.twoWay && chord->second.to != mv[k].to) lane = &chord->second;
        }
        int64_t from = mv[k].from, at = mv[k].to;
        for (size_t guard = 0; at != 0 && guard < ring.nodes.size() + ring.chords.size() * 16; ++guard) {
            if (lane != nullptr && at == lane->to) {
                p.doubtful += exitsBesideLane(m, ring, *lane, clockwise);
                lane = nullptr;
            }
            std::vector<Exit> there = exitsAt(m, at, from, ring.ways, clockwise);
            if (!there.empty()) {
                p.exitNode = at;
                p.exit += 1;
                break;
            }
            int64_t next = nextOnRing(m, ring, from, at);
            from = at;
            at = next;
        }
    }
    return p;
}

// A drive that comes by a road into a node of a one-way ring and leaves at once by another
// road: the car turns off the ring where it came on. A road the ring reaches right after the
// entry is its first exit (or a plain turn); one it reaches only round the ring (a one-way road
// in and one out at the same node, or back the way it came) is a cut: a car goes round.
bool ringTurn(const OsmModel &m, const Move &in, const Move &on, Passage *p)
{
    int r = osmmodel_ringAt(m, in.to);
    if (r < 0 || !through(in, on) || ringOf(m, on) >= 0 || m.minis.count(in.to)) return false;
    const Ring &ring = m.rings[static_cast<size_t>(r)];
    if (ring.twoWay) return false;
    const long i = indexOn(ring, in.to);
    const double taken = rankAt(m, in.to, in.from, on.to, ring.clockwise),
                 onward = rankAt(m, in.to, in.from, cycleStep(ring, i, 1), ring.clockwise),
                 behind = rankAt(m, in.to, in.from, cycleStep(ring, i, -1), ring.clockwise);
    p->entry = p->exitNode = in.to;
    if (taken < onward) {
        p->optional = p->asTurn = true;
        p->turn = turnAt(m, in.from, in.to, on.to);
        p->side = ring.clockwise ? -1 : 1;
        add(*p, countUpTo(exitsAt(m, in.to, in.from, ring.ways, ring.clockwise), on.to));
        return true;
    }
    // Between the way on and the way in round the ring lies its inside (a road through it).
    if (taken <= behind) return false;
    p->cut = true;
    return true;
}

} // namespace

bool rules_breaksViaNode(const Restriction &r, const Move &in, const Move &on)
{
    if (!onAny(in, r.froms)) return false;
    bool onTo = ontoTo(r, in, on);
    return r.only ? !onTo : onTo;
}

Chain rules_chain(const OsmModel &m, const Restriction &r, int64_t from)
{
    Chain c;
    c.start = shared(m, from, r.viaWays.front());
    for (size_t v = 0; v < r.viaWays.size(); ++v)
        c.ends.push_back(shared(m, r.viaWays[v], v + 1 < r.viaWays.size() ? r.viaWays[v + 1] : r.tos.front()));
    return c;
}

std::vector<std::string> rules_checkTurns(const OsmModel &m, const std::vector<Move> &trip)
{
    std::vector<std::string> out;
    for (const Restriction &r : m.restrictions) {
        if (r.timed) continue; // the card cannot tell the hours: kept or not, both are fair
        if (r.viaNode != 0) checkViaNode(r, trip, out);
        else checkViaWays(m, r, trip, out);
    }
    return out;
}

std::vector<std::string> rules_checkAccess(const OsmModel &m, const std::vector<Move> &trip)
{
    std::vector<std::string> out;
    // A car that starts where only closed roads are may drive them out; one on a road a car may
    // use, or on a node of one (a place belongs to the road a car may use), may not enter them.
    bool onOpen = !trip.empty() && !trip.front().partialStart && osmmodel_onOpenRoad(m, trip.front().from);
    // So may one standing on open roads that the rest of the network reaches only past roads or
    // nodes closed to cars: it came in that way, with leave to, until it is out on other open roads.
    int64_t behindPart = 0;
    if (onOpen && m.oneWidestOpenPart && m.openPart.count(trip.front().from) &&
        m.openPart.at(trip.front().from) != m.widestOpenPart) {
        behindPart = m.openPart.at(trip.front().from);
        onOpen = false;
    }
    auto outside = [&](int64_t n) {
        if (behindPart == 0) return true;
        auto closedNode = m.nodeAccess.find(n);
        if (closedNode != m.nodeAccess.end() && closedNode->second.access != Access::Open &&
            closedNode->second.access != Access::Either)
            return false;
        return !m.openPart.count(n) || m.openPart.at(n) != behindPart;
    };
    struct {
        bool inside = false;
        int64_t entry = 0; // where the drive came onto the roads closed to through traffic, 0 from a place on them
        std::string why;
    } zoneRun;
    for (size_t k = 0; k < trip.size(); ++k) {
        const Move &mv = trip[k];
        bool along = false;
        for (int64_t id : mv.ways) {
            const Way &w = m.ways.at(id);
            for (size_t i = 0; i + 1 < w.nodes.size(); ++i) {
                if (w.nodes[i] == mv.from && w.nodes[i + 1] == mv.to) along = along || osmmodel_canDrive(w, i, i + 1);
                if (w.nodes[i] == mv.to && w.nodes[i + 1] == mv.from) along = along || osmmodel_canDrive(w, i + 1, i);
            }
        }
        std::string why;
        const Access a = osmmodel_edgeAccess(m, mv.from, mv.to, &why);
        std::string edge = " from node " + std::to_string(mv.from) + " to node " + std::to_string(mv.to) + " (leg " +
                           std::to_string(mv.leg) + ")";
        if (!along) out.push_back("against the one-way road" + edge);
        else if ((a == Access::Closed || a == Access::Private) && onOpen)
            out.push_back("onto a road closed to cars (" + why + ")" + edge);
        // Closed to through traffic: entered from the road before it in the same leg, and left
        // elsewhere onto one in the part of the network it was entered from (the way round open),
        // the drive went through it.
        const bool zone = a == Access::Destination;
        const bool sameLeg = k > 0 && trip[k - 1].leg == mv.leg;
        if (zone && (!sameLeg || !zoneRun.inside)) {
            zoneRun = {true, sameLeg && !trip[k - 1].partialEnd ? mv.from : 0, why};
        } else if (!zone && zoneRun.inside) {
            if (zoneRun.entry != 0 && zoneRun.entry != mv.from && sameLeg && !mv.partialStart && m.throughPart.count(mv.from) &&
                m.throughPart.at(mv.from) == m.throughPart.at(zoneRun.entry))
                out.push_back("through a road closed to through traffic (" + zoneRun.why + ") from node " +
                              std::to_string(zoneRun.entry) + " to node " + std::to_string(mv.from) + " (leg " +
                              std::to_string(mv.leg) + ")");
            zoneRun.inside = false;
        }
        onOpen = onOpen || ((a == Access::Open || a == Access::Either) && outside(mv.to)) || zone;
        if (k + 1 == trip.size() || !through(mv, trip[k + 1]) || trip[k + 1].to == mv.from) continue;
        const Access n = osmmodel_nodeAccess(m, mv.to, &why);
        if ((n == Access::Closed || n == Access::Private) && onOpen)
            out.push_back("through node " + std::to_string(mv.to) + " closed to cars (" + why + ") (leg " +
                          std::to_string(mv.leg) + ")");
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
            // A car put on a node of a one-way ring facing no way, leaving it at once by a road,
            // may have come along the ring to it or not.
            bool either = behind == 0 && on >= 0 && r < 0 && legIndex == 0 && startHeading < 0 && !mv[0].partialStart &&
                          !m.rings[static_cast<size_t>(on)].twoWay;
            if (either)
                behind = cycleStep(m.rings[static_cast<size_t>(on)],
                                   indexOn(m.rings[static_cast<size_t>(on)], mv[0].from), -1);
            if (behind != 0) {
                const Ring &ring = m.rings[static_cast<size_t>(on)];
                Passage p;
                p.entry = p.exitNode = mv[0].from;
                add(p, countUpTo(exitsAt(m, mv[0].from, behind, ring.ways, drivesClockwise(ring, behind, mv[0].from)),
                                 mv[0].to));
                p.optional = ring.twoWay || either;
                out.push_back(p);
                if (r < 0) continue;
                ringBehind = behind;
            }
            // Onto the ring at the node the car came to by a road (and stopped or stood at): the
            // roads there before the ring goes on are passed, as where it drives straight on.
            if (r >= 0 && ringBehind == 0 && startsAlongRing(m, legs, legIndex, startHeading, r) == 0)
                ringBehind = startsFromRoad(m, legs, legIndex, startHeading, r);
        }
        if (i == 0 && r < 0 && !mv[0].partialStart) {
            // Leaving a ring node by another road at once, come to it by a road: the leg before,
            // or the way the car faces (turning back there, where the car stood, either way).
            Move in;
            if (legIndex > 0 && !legs[legIndex - 1].moves.empty()) in = legs[legIndex - 1].moves.back();
            else if (legIndex == 0) in.from = cameByRoad(m, mv[0].from, startHeading), in.to = mv[0].from;
            if (in.ways.empty() && in.from != 0) in.ways = osmmodel_waysOfEdge(m, in.from, in.to);
            Passage turn;
            if (in.from != 0 && in.from != mv[0].to && in.to == mv[0].from && !in.partialEnd && ringOf(m, in) < 0 &&
                ringTurn(m, in, mv[0], &turn))
                out.push_back(turn);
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
        if (i + 1 >= mv.size()) continue;
        Passage turn;
        if (ringTurn(m, mv[i], mv[i + 1], &turn)) out.push_back(turn);
        else if (m.minis.count(mv[i].to) && through(mv[i], mv[i + 1]))
            out.push_back(miniPassage(m, mv[i].from, mv[i].to, mv[i + 1].to));
    }
    // Ending on a mini roundabout's node: a destination there lies on whichever road of the node
    // the route's last piece (of no length) takes, through the roundabout.
    if (!mv.empty() && !mv.back().partialEnd && m.minis.count(mv.back().to)) {
        Passage p;
        p.mini = p.optional = p.anyTurn = true;
        p.entry = p.exitNode = mv.back().to;
        out.push_back(p);
    }
    return out;
}

bool rules_turnFits(double turn, int direction, int side)
{
    const double straight = M_PI / 4, bent = M_PI / 9, back = 5 * M_PI / 6;
    // Round a mini roundabout and back: the way its traffic goes round.
    if (std::fabs(turn) > back) return side == 0 ? direction != 0 : direction == -side;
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

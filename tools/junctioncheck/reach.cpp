// A breadth-first search over the drive's states: the edge it came along, whether it has been on
// a road a car may use, and the via-way restrictions it is inside.
#include "reach.h"

#include "rules.h"

#include <algorithm>
#include <deque>
#include <map>

namespace junctioncheck {

namespace {

struct State {
    int64_t came = 0, at = 0;
    bool onOpen = false;
    std::vector<std::pair<size_t, size_t>> chains; // restriction, via way followed
    bool operator<(const State &o) const
    {
        return std::tie(came, at, onOpen, chains) < std::tie(o.came, o.at, o.onOpen, o.chains);
    }
};

bool allowed(Access a, Reading reading)
{
    // A road closed to through traffic only in the lenient reading: the strict one demands no
    // journey across or into it.
    return a == Access::Open || (reading == Reading::Lenient && (a == Access::Either || a == Access::Destination));
}

Move moveOf(const OsmModel &m, int64_t a, int64_t b)
{
    Move mv;
    mv.from = a;
    mv.to = b;
    mv.ways = osmmodel_waysOfEdge(m, a, b);
    return mv;
}

bool onAny(const Move &mv, const std::vector<int64_t> &ways)
{
    return std::any_of(ways.begin(), ways.end(), [&](int64_t w) { return walk_onWay(mv, w); });
}

// Takes the move `on` from the state, which came by the move `in`: false where a restriction
// forbids it; the chains followed after it in `chains`.
bool restrictionsAllow(const OsmModel &m, const State &s, const Move &in, const Move &on, Reading reading,
                       std::vector<std::pair<size_t, size_t>> &chains)
{
    chains.clear();
    for (auto [ri, vi] : s.chains) {
        const Restriction &r = m.restrictions[ri];
        // Where the drive came to the chain from does not matter once it is on it.
        const Chain chain = rules_chain(m, r, r.froms.front());
        while (vi < r.viaWays.size() && s.at == chain.ends[vi]) ++vi;
        if (vi == r.viaWays.size()) {
            if (r.only != onAny(on, r.tos)) return false;
            continue;
        }
        if (walk_onWay(on, r.viaWays[vi])) chains.emplace_back(ri, vi);
        else if (r.only) return false;
    }
    for (size_t ri = 0; ri < m.restrictions.size(); ++ri) {
        const Restriction &r = m.restrictions[ri];
        if (r.timed && reading == Reading::Lenient) continue;
        if (r.viaNode == s.at && s.came != 0 && rules_breaksViaNode(r, in, on)) return false;
        if (r.viaNode != 0) continue;
        for (int64_t from : r.froms)
            if (walk_onWay(on, from) && rules_chain(m, r, from).start == on.to) chains.emplace_back(ri, 0);
    }
    std::sort(chains.begin(), chains.end());
    chains.erase(std::unique(chains.begin(), chains.end()), chains.end());
    return true;
}

} // namespace

Reach reach_find(const OsmModel &m, int64_t from, int64_t to, Reading reading, int64_t toOther)
{
    Reach out;
    if (!m.waysAt.count(from) || !m.waysAt.count(to)) return out;
    // A place part way along the edge to-toOther is reached by a move onto that edge either way.
    auto arrives = [&](int64_t at, int64_t next) {
        return toOther == 0 ? next == to : (at == to && next == toOther) || (at == toOther && next == to);
    };
    std::vector<State> states;
    std::vector<long> parent;
    std::map<State, size_t> seen;
    std::deque<size_t> todo;
    State start;
    start.at = from;
    start.onOpen = osmmodel_onOpenRoad(m, from);
    states.push_back(start);
    parent.push_back(-1);
    seen[start] = 0;
    todo.push_back(0);
    long found = from == to && toOther == 0 ? 0 : -1;
    while (!todo.empty() && found < 0) {
        const size_t k = todo.front();
        todo.pop_front();
        const State s = states[k];
        // Passing the node it stands on.
        const Access node = osmmodel_nodeAccess(m, s.at);
        const bool mayPass = s.came == 0 || allowed(node, reading) || !s.onOpen;
        const Move in = moveOf(m, s.came, s.at); // the same for every move on from here
        for (int64_t id : m.waysAt.at(s.at)) {
            const Way &w = m.ways.at(id);
            for (size_t i = 0; i < w.nodes.size() && found < 0; ++i) {
                if (w.nodes[i] != s.at) continue;
                for (size_t j : {i - 1, i + 1}) {
                    if (j >= w.nodes.size()) continue;
                    const int64_t next = w.nodes[j];
                    const bool back = next == s.came;
                    if (!back && !mayPass) continue;
                    if (back && reading == Reading::Strict) continue;
                    const Access a = osmmodel_edgeAccess(m, s.at, next);
                    if (!osmmodel_canDrive(w, i, j) || (!allowed(a, reading) && s.onOpen)) continue;
                    State n;
                    n.came = s.at;
                    n.at = next;
                    n.onOpen = s.onOpen || a == Access::Open || a == Access::Either || a == Access::Destination;
                    if (!restrictionsAllow(m, s, in, moveOf(m, s.at, next), reading, n.chains)) continue;
                    if (seen.count(n)) continue;
                    seen[n] = states.size();
                    states.push_back(n);
                    parent.push_back(static_cast<long>(k));
                    if (arrives(s.at, next)) {
                        found = static_cast<long>(states.size() - 1);
                        break;
                    }
                    todo.push_back(states.size() - 1);
                }
            }
        }
    }
    if (found < 0) return out;
    out.found = true;
    for (long k = found; k >= 0; k = parent[static_cast<size_t>(k)])
        out.nodes.push_back(states[static_cast<size_t>(k)].at);
    std::reverse(out.nodes.begin(), out.nodes.end());
    for (size_t i = 1; i < out.nodes.size(); ++i)
        out.metres += walk_metres(m.nodes.at(out.nodes[i - 1]), m.nodes.at(out.nodes[i]));
    return out;
}

} // namespace junctioncheck

// Turn restrictions as rules on the sequence of segments a route drives, read from the manoeuvre
// records of every road node the search comes to, whichever node of a record holds it.
#include "oracleinternal.h"

#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtroadsegment.h"

#include <algorithm>

namespace routeoracle {

size_t Rules::SequenceHash::operator()(const std::vector<uint32_t> &v) const
{
    size_t h = v.size();
    for (uint32_t x : v) h = h * 1000003u ^ x;
    return h;
}

Rules::Rules() { tails.push_back({}); }

void Rules::readNode(uint32_t key)
{
    if (key == 0 || !readNodes.insert(key).second) return;
    RoadNode node;
    if (!road_getNode(&node, key)) return;
    RoadManoeuvre records[16];
    int n = rtroadnode_getManoeuvres(&node, records);
    for (int r = 0; r < n; ++r) {
        int count = records[r].head & 0x0F, kind = records[r].head >> 4;
        if (count < 2 || (kind != 1 && kind != 2)) continue;
        std::vector<uint32_t> segments(records[r].segments, records[r].segments + count);
        // The same record stored at several nodes is one rule.
        int index = static_cast<int>(rules.size());
        auto [it, added] = known.insert({{kind, segments}, index});
        if (!added) {
            rules[static_cast<size_t>(it->second)].nodes.push_back(key);
            continue;
        }
        rules.push_back({kind, segments, {key}});
        for (uint32_t s : segments) inRules.insert(s);
        for (int k = 1; k < count; ++k) {
            std::vector<uint32_t> prefix(segments.begin(), segments.begin() + k);
            auto &list = byPrefix[prefix];
            if (kind == 1) list.push_back(index);
        }
        if (kind == 2) byLast[segments.back()].push_back(index);
    }
}

void Rules::readSegmentEnds(uint32_t segment)
{
    RoadSegment s;
    if (!road_getSegment(&s, segment)) return;
    readNode(s.end1);
    readNode(s.end2);
}

uint32_t Rules::intern(const std::vector<uint32_t> &tail)
{
    auto [it, added] = tailIds.insert({tail, static_cast<uint32_t>(tails.size())});
    if (added) tails.push_back(tail);
    return it->second;
}

uint32_t Rules::after(uint32_t tail, uint32_t segment)
{
    if (!inRules.count(segment)) return 0;
    std::vector<uint32_t> seq = tails[tail];
    seq.push_back(segment);
    for (size_t len = seq.size(); len > 0; --len) {
        std::vector<uint32_t> t(seq.end() - static_cast<std::ptrdiff_t>(len), seq.end());
        if (byPrefix.count(t)) return intern(t);
    }
    return 0;
}

bool Rules::forbids(uint32_t tail, uint32_t node, uint32_t out) const
{
    const std::vector<uint32_t> &seq = tails[tail];
    auto last = byLast.find(out);
    if (last != byLast.end())
        for (int r : last->second) {
            const Rule &rule = rules[static_cast<size_t>(r)];
            const std::vector<uint32_t> &s = rule.segments;
            if (s.size() - 1 <= seq.size() &&
                std::equal(s.begin(), s.end() - 1, seq.end() - static_cast<std::ptrdiff_t>(s.size() - 1)) &&
                heldAt(rule, s.size() - 1, node))
                return true;
        }
    // Each obligation begun on the way (grouped by where it began) must go on by one of its records.
    for (size_t len = 1; len <= seq.size(); ++len) {
        std::vector<uint32_t> t(seq.end() - static_cast<std::ptrdiff_t>(len), seq.end());
        auto it = byPrefix.find(t);
        if (it == byPrefix.end()) continue;
        bool applies = false, kept = false;
        for (int r : it->second) {
            const Rule &rule = rules[static_cast<size_t>(r)];
            const std::vector<uint32_t> &s = rule.segments;
            // A first segment driven away from the record's node begins nothing.
            if (len == 1 && (!touches(s[1], node) || !heldAt(rule, 1, node))) continue;
            applies = true;
            kept = kept || s[len] == out;
        }
        if (applies && !kept) return true;
    }
    return false;
}

// Whether the turn into the record's segment `at` may be the one taken at `node`. A turn from a
// road back onto itself is the record's where the card stores it: the road's two ends tell
// nothing (it was bound at both ends of the road, where the engine reads it at its node alone).
bool Rules::heldAt(const Rule &rule, size_t at, uint32_t node) const
{
    if (rule.segments[at] != rule.segments[at - 1]) return true;
    return std::find(rule.nodes.begin(), rule.nodes.end(), node) != rule.nodes.end();
}

bool Rules::touches(uint32_t segment, uint32_t node) const
{
    RoadSegment s;
    return road_getSegment(&s, segment) && (s.end1 == node || s.end2 == node);
}

} // namespace routeoracle

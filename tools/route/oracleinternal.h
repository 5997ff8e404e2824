// What the oracles share: segment costs, a junction as seen from one node, and the rules a
// road obeys when the route takes it.
#pragma once

#include "engine/mapdata/enroad.h"
#include "engine/routing/rtroute.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace routeoracle {

uint64_t costOf(uint32_t metres, uint32_t attributes);
// Travel along `s` from its node `from` that its direction bits allow (closed: none).
bool mayLeave(const RoadSegment &s, uint32_t from);
// Metres from a location to its segment's first and second node.
void ends(const RoadLocation &l, const RoadSegment &s, uint32_t *toFirst, uint32_t *toSecond);

// A road node with its segments as seen from it, their headings leaving it and its manoeuvres.
struct Junction {
    int count = 0;
    RoadSegment segments[ROAD_MAX_SEGMENTS];
    WorldPoint headings[ROAD_MAX_SEGMENTS];
    int manoeuvres = 0;
    RoadManoeuvre records[16];
    int rightHand = 1;
    WorldPoint position{};
};
bool readJunction(uint32_t key, Junction &j);

// The cost of driving all of `out` from `at` after `in` (null: an ordinary open road), every
// rule but its direction bits, turns and tracks between roads applied: no entry, tolls, unsealed roads,
// ferries (boarding costs its penalty), bans (type 3 only after type 3; types 1 and 2 shift the
// cost) and avoid areas (type 3 refused, the others cost the area distance when `in` touched
// none: `inTouched`). `touched` receives whether `out` touches an area. UINT64_MAX refused.
// `keptEntry`: `out` begins the last run of roads kept to a route's ends (tolls, unsealed roads
// and ferries the options avoid, roads the driver banned), which may be entered from any road.
uint64_t takeCost(const RoadSegment *in, bool inTouched, const RoadSegment &out, WorldPoint at,
                  const RouteOptions &opts, bool *touched, bool keptEntry = false);
// Of the roads kept to a route's ends but zones, the kinds `s` is of (a bit each).
uint8_t keptKinds(const RoadSegment &s, const RouteOptions &opts);

// The manoeuvre records of the nodes read so far as rules on the driven sequence of segments.
// A search state carries a tail: the longest end of its driven sequence that some record may
// still continue (0 the empty one).
class Rules {
  public:
    Rules();
    // Takes the records of a road node (each node once; a record stored at several nodes once).
    void readNode(uint32_t key);
    void readSegmentEnds(uint32_t segment);
    // The tail after driving `segment` on from `tail`.
    uint32_t after(uint32_t tail, uint32_t segment);
    // Whether taking `out` at `node` after `tail` drives a prohibition whole or leaves an
    // obligation begun on the way.
    bool forbids(uint32_t tail, uint32_t node, uint32_t out) const;
    uint32_t intern(const std::vector<uint32_t> &tail);

  private:
    struct SequenceHash {
        size_t operator()(const std::vector<uint32_t> &v) const;
    };
    struct Rule {
        int kind;
        std::vector<uint32_t> segments;
        std::vector<uint32_t> nodes; // where the card stores it
    };
    bool touches(uint32_t segment, uint32_t node) const;
    bool heldAt(const Rule &rule, size_t at, uint32_t node) const;
    std::vector<Rule> rules;
    std::map<std::pair<int, std::vector<uint32_t>>, int> known;
    std::unordered_set<uint32_t> readNodes, inRules;
    // Every proper beginning of a record, with the obligations it begins.
    std::unordered_map<std::vector<uint32_t>, std::vector<int>, SequenceHash> byPrefix;
    std::unordered_map<uint32_t, std::vector<int>> byLast; // prohibitions by their last segment
    std::vector<std::vector<uint32_t>> tails;
    std::unordered_map<std::vector<uint32_t>, uint32_t, SequenceHash> tailIds;
};

} // namespace routeoracle

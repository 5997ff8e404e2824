// Expansion of a search node: the road node locked and decoded, its candidate segments seen
// from it, and the lazily decoded back segment, back heading, turn tables, manoeuvres and far
// nodes; locks taken here are released when the candidate or the set ends.
#include "engine/routing/rtexpansion.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtroadsegment.h"

#include <cstring>

namespace {

// The car's speed weighs a turn only while at most this many roads lie between the origin's
// initial node and it; both the walk back and the blend stop here.
constexpr int TURN_WEIGHT_SEGMENTS = 10;

// The 64-bit product of two 32-bit numbers cannot overflow, but a shift of up to 31 can still push
// bits out at the top, which rtexpansion_costValue tests for.
uint64_t part(uint32_t cost, uint32_t mul, uint32_t shift) { return shift >= 32 ? 0 : (uint64_t(cost) * mul) << shift; }

} // namespace

// Multipliers start at 1 and shifts at 0, so that a fresh accumulator is worth 0 and changes
// nothing when merged into another.
void rtexpansion_resetCost(CostAccumulator *cost) { *cost = {0, 1, 0, 0, 1, 0}; }

// Each part is cost times multiplier, shifted left: turn 100, 3, 2 gives 1200 and distance 500, 1,
// 0 gives 500, together 1700.
uint32_t rtexpansion_costValue(const CostAccumulator *c)
{
    uint64_t turn = part(c->turnCost, c->turnMul, c->turnShift), dist = part(c->distCost, c->distMul, c->distShift);
    uint64_t v = turn + dist;
    // Shifting a part back must return its product; if it does not, high bits were lost and the
    // small remainder would pass for a cheap road.
    bool wrapped = (c->turnShift < 32 && turn >> c->turnShift != uint64_t(c->turnCost) * c->turnMul) ||
                   (c->distShift < 32 && dist >> c->distShift != uint64_t(c->distCost) * c->distMul);
    return wrapped || v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// The merged factors act on the sum of both costs, so this is not the sum of two values: 10 times
// 2 merged with 5 times 3 becomes 15 times 6, or 90, not 35.
void rtexpansion_mergeCost(CostAccumulator *into, const CostAccumulator *other)
{
    into->turnCost += other->turnCost;
    into->turnMul *= other->turnMul;
    into->turnShift += other->turnShift;
    into->distCost += other->distCost;
    into->distMul *= other->distMul;
    into->distShift += other->distShift;
}

// Clears the whole set, so atPlace must be set after this call. A 0 can come with the node's
// sector already locked, when only the decoding failed, so rtexpansion_endSet is due after a
// failure too.
int rtexpansion_beginSet(ExpansionSet *set, SearchState *state, SearchNode *node)
{
    std::memset(set, 0, sizeof *set);
    set->state = state;
    set->node = node;
    // Counted before any candidate is checked, because the checks append entries for further nodes
    // to the same queue, and those must outlive this expansion.
    set->pemPending = static_cast<uint8_t>(rtmanoeuvrestore_countFrontNode(&state->pemQueue));
    set->sector = road_findSector(node->key);
    if (set->sector == nullptr || roadfile_lockSector(set->sector) == 0) {
        set->sector = nullptr;
        return 0;
    }
    set->unpacked = RTUNPACK_NODE_SECTOR_LOCKED;
    return road_decodeNodeGlued(&set->road, set->sector, node->key);
}

int rtexpansion_getCandidateCount(const ExpansionSet *set)
{
    int n = static_cast<int>(set->road.flags & FMT_NODE_SEGMENT_MASK);
    // At a junction of four roads a place has four candidates, while a node reached by one of them
    // has three.
    if (set->atPlace) return n;
    return n > 0 ? n - 1 : 0;
}

// Finds the j-th segment without counting the one the node was reached by: with A, B, C reached by
// B, j 0 is A and j 1 is C. An index past the last candidate gives 0. A failed decoding may leave
// the sector locked, so end the candidate in that case as well.
int rtexpansion_beginCandidate(ExpansionSet *set, int j, Expansion *exp)
{
    std::memset(exp, 0, sizeof *exp);
    exp->set = set;
    rtexpansion_resetCost(&exp->cost);
    int count = static_cast<int>(set->road.flags & FMT_NODE_SEGMENT_MASK), seen = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t address = set->road.segments[i];
        if ((!set->atPlace && address == set->node->segment) || seen++ != j) continue;
        exp->sector = road_findSector(address);
        if (exp->sector == nullptr) return 0;
        // The set already holds the node's own sector; only another one needs a lock, and
        // sectorLocked has rtexpansion_endCandidate release it.
        if (exp->sector != set->sector) {
            if (roadfile_lockSector(exp->sector) == 0) return 0;
            exp->sectorLocked = 1;
        }
        return road_decodeSegmentAtNode(&exp->segment, exp->sector, address, set->node->key);
    }
    return 0;
}

int rtexpansion_unpackBackSegment(ExpansionSet *set)
{
    if (set->unpacked & RTUNPACK_BACK_SEGMENT) return 1;
    uint8_t *sector = road_findSector(set->node->segment);
    if (sector == nullptr) return 0;
    set->unpacked |= RTUNPACK_BACK_SECTOR_KNOWN;
    if (sector != set->sector) {
        if (roadfile_lockSector(sector) == 0) return 0;
        set->backSector = sector;
        // Noted before the decoding, so that rtexpansion_endSet releases the lock even if the
        // segment cannot be decoded.
        set->unpacked |= RTUNPACK_BACK_SECTOR_LOCKED;
    }
    if (!road_decodeSegmentAtNode(&set->backSegment, sector, set->node->segment, set->node->key)) return 0;
    set->unpacked |= RTUNPACK_BACK_SEGMENT;
    return 1;
}

int rtexpansion_calcBackHeading(ExpansionSet *set)
{
    if (set->unpacked & RTUNPACK_BACK_HEADING) return 1;
    if (!rtexpansion_unpackBackSegment(set)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Invalid state when calculating back heading");
        return 0;
    }
    WorldPoint v;
    rtroadsegment_getHeadingVector(&set->backSegment, set->node->key, &v);
    // A heading too short to tell a direction is taken from further back along the chain.
    for (const SearchNode *n = set->node; (v.x & 0xFF) == 0 && (v.y & 0xFF) == 0 && n->parent != 0;) {
        n = rtsearchnode_at(n->parent);
        RoadSegment s;
        if (n->key == RTSEARCHNODE_ONE_SEGMENT_KEY || road_getSegmentAtNode(&s, n->segment, n->key) != 1) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Invalid state when calculating back heading");
            break;
        }
        rtroadsegment_getHeadingVector(&s, n->key, &v);
    }
    // If the walk back ends at the chain's root or at an unreadable segment, the last heading
    // found is kept and counts as decoded.
    set->backHeading = v;
    set->unpacked |= RTUNPACK_BACK_HEADING;
    return 1;
}

// Not after the search's first 150 nodes too, as the car's own route is costed: else a route's
// cost hung on when the search reached its nodes, and no search could tell the cheapest.
uint32_t rtexpansion_speedWeightNear(const SearchState *state, RtSpeedNear near)
{
    if (state->speed <= 0 || near.segments < 0 || near.segments > TURN_WEIGHT_SEGMENTS) return 0;
    uint32_t speed = static_cast<uint32_t>(state->speed);
    // The reach grows with speed: 56 gives 800 metres.
    uint32_t w = rtexpansionchecks_speedWeight(speed), reach = speed * 400 / 28;
    if (w == 0 || near.metres >= reach) return 0;
    // The blend fades evenly to nothing at the reach: with a reach of 800, a weight of 100 is 75
    // after 200 metres.
    return static_cast<uint32_t>(uint64_t(w) * (reach - near.metres) / reach);
}

RtSpeedNear rtexpansion_speedNear(const SearchState *state, const SearchNode *node)
{
    RtSpeedNear near{0, 0};
    if (state->speed <= 0) return {0, -1};
    uint32_t reach = static_cast<uint32_t>(state->speed) * 400 / 28;
    // Metres from the node back to the origin's initial node.
    for (const SearchNode *n = node; n->parent != 0; n = rtsearchnode_at(n->parent)) {
        RoadSegment s;
        // Counted before the test, so ten roads still pass and the eleventh gives -1. This also
        // bounds the walk however long the chain is.
        if (++near.segments > TURN_WEIGHT_SEGMENTS || !road_getSegment(&s, n->segment)) return {0, -1};
        near.metres += s.length;
        if (near.metres > reach) return {0, -1};
    }
    return near;
}

uint32_t rtexpansion_speedWeightAt(const SearchState *state, const SearchNode *node)
{
    // A destination chain does not know how far it lies from the car, so its turns are weighed
    // without speed and rtexpansion_speedCostOnward adds the difference later.
    if (state->side != 0 || state->speed <= 0) return 0;
    return rtexpansion_speedWeightNear(state, rtexpansion_speedNear(state, node));
}

// Follows the chain in driving order: at each step the car arrives by d's segment at its parent's
// node and leaves by the parent's segment.
uint32_t rtexpansion_speedCostOnward(const SearchState *state, RtSpeedNear near, const SearchNode *destination)
{
    uint64_t extra = 0;
    const RouteOptions &opts = state->result->options;
    for (const SearchNode *d = destination; d->parent != 0 && near.segments >= 0;) {
        const SearchNode *next = rtsearchnode_at(d->parent);
        uint32_t weight = rtexpansion_speedWeightNear(state, near);
        // The distance only grows along the chain, so once the weight is 0 no later turn can add
        // anything.
        if (weight == 0) break;
        RoadSegment arrival, departure;
        RoadNode road;
        if (!road_getSegment(&arrival, d->segment) || !road_getSegment(&departure, next->segment) ||
            !road_getNode(&road, next->key))
            break;
        // The destination search weighed the turn into `next`'s segment without the car's speed.
        if ((road.flags & FMT_NODE_SEGMENT_MASK) > 2) {
            uint8_t *sector = road_findSector(next->key);
            int rightHand = sector ? rtutil_isRightHandTraffic(sector) : 1;
            int type = rtsearchnode_getTurnType(d);
            // The same turn is priced with and without the speed weight, and only a surplus
            // counts. The tables are shared by all callers and stay at weight 0 afterwards.
            rtturncosts_setTables(rightHand, weight);
            uint32_t weighed = rtturncosts_getInitialTurnCost(type, &opts, &arrival, &departure);
            rtturncosts_setTables(rightHand, 0);
            uint32_t plain = rtturncosts_getInitialTurnCost(type, &opts, &arrival, &departure);
            if (weighed > plain) extra += weighed - plain;
        }
        near.metres += departure.length;
        ++near.segments;
        d = next;
    }
    return extra > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(extra);
}

// The tables belong to the cost module, not to the set, so the flag holds only as long as nobody
// else sets them before this set's last turn is priced.
int rtexpansion_setupTurnCosts(ExpansionSet *set)
{
    if (set->unpacked & RTUNPACK_TURN_COSTS) return 1;
    rtturncosts_setTables(rtutil_isRightHandTraffic(set->sector), rtexpansion_speedWeightAt(set->state, set->node));
    set->unpacked |= RTUNPACK_TURN_COSTS;
    return 1;
}

int rtexpansion_unpackManoeuvres(ExpansionSet *set)
{
    if (set->unpacked & RTUNPACK_MANOEUVRES) return 1;
    set->manoeuvreCount = rtroadnode_getManoeuvres(&set->road, set->manoeuvres);
    // The flag, not the count, marks the work as done, so a node without records is not read again
    // for each candidate.
    set->unpacked |= RTUNPACK_MANOEUVRES;
    return 1;
}

int rtexpansion_unpackFarNode(Expansion *exp)
{
    if (exp->farNodeDecoded) return 1;
    uint32_t key = exp->set->node->key;
    uint32_t far = exp->segment.end1 == key ? exp->segment.end2 : exp->segment.end1;
    std::memset(&exp->farNode, 0, sizeof exp->farNode);
    // Key 0 means the segment has no node at that end.
    if (far == 0) {
        sdebug_puts(0, "No forward node to unpack!");
        return 0;
    }
    // A far node in the candidate's sector is decoded directly, since that sector is already held
    // by the candidate or the set.
    int ok = exp->sector != nullptr && road_findSector(far) == exp->sector
                 ? road_decodeNodeGlued(&exp->farNode, exp->sector, far)
                 : road_getNode(&exp->farNode, far);
    exp->farNodeDecoded = ok ? 1 : 0;
    return ok;
}

void rtexpansion_endCandidate(Expansion *exp)
{
    if (exp->sectorLocked) roadfile_unlockSector(exp->sector);
    exp->sectorLocked = 0;
}

// Call once per set: the lock flags are cleared, but a second call would pop the queues again.
void rtexpansion_endSet(ExpansionSet *set)
{
    if (set->unpacked & RTUNPACK_BACK_SECTOR_LOCKED) roadfile_unlockSector(set->backSector);
    if (set->unpacked & RTUNPACK_NODE_SECTOR_LOCKED) roadfile_unlockSector(set->sector);
    set->unpacked &= ~static_cast<uint32_t>(RTUNPACK_BACK_SECTOR_LOCKED | RTUNPACK_NODE_SECTOR_LOCKED);
    HintQueue &hints = set->state->hintQueue;
    if (set->pemPending) {
        // Every entry the expansion followed is done, not only the front: each would bind it again.
        for (int i = 0; i < set->pemPending; ++i) rtmanoeuvrestore_popFront(&set->state->pemQueue);
        rtexpansionhints_clear(&hints);
    }
    // Tests the lock left by an earlier expansion. Hints queued while unlocked are thus only
    // locked at this end, then dropped one at each following end until the empty queue is
    // unlocked.
    if (rtexpansionhints_isLocked(&hints)) rtexpansionhints_popFront(&hints);
    if (rtexpansionhints_isEmpty(&hints)) rtexpansionhints_unlock(&hints);
    else rtexpansionhints_lock(&hints);
}

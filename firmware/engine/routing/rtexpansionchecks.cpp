// The checks a candidate segment passes before the search may take it, in their fixed order:
// class, ends, no-entry, direction, class 7, tolls, unsealed roads, ferries, bans,
// prohibited and obligatory manoeuvres, avoid areas, the turn and a dual-carriageway U-turn.
#include "engine/routing/rtpathcalc.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtroadsegment.h"

namespace {

enum ManoeuvreKind : int { OBLIGATION = 1, PROHIBITION = 2 };

int roadClass(const RoadSegment &s)
{
    return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
}
int form(const RoadSegment &s) { return road_getSegmentForm(s.attributes); }
uint32_t directionBits(const RoadSegment &s) { return s.attributes & FMT_SEG_ONEWAY_MASK; }
bool oneWay(uint32_t bits) { return bits == 1 || bits == 2; }
bool privateRoad(const RoadSegment &s) { return (s.attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK; }
bool zoneRoad(const RoadSegment &s) { return privateRoad(s) && (s.attributes & FMT_SEG_DESTINATION); }
int count(const RoadManoeuvre &m) { return m.head & 0x0F; }
int kind(const RoadManoeuvre &m) { return m.head >> 4; }

// Travel from `from` along the segment: bit 0 forbids heading for the second node, bit 1 for
// the first.
bool forbidsLeaving(const RoadSegment &s, uint32_t from)
{
    return (directionBits(s) & (s.end1 == from ? 1u : 2u)) != 0;
}

// The node's chain of segments (its own, its parent's, ...) against `segments`; 1 all of them
// matched, 0 a mismatch, 2 the chain ended first. An origin chain goes on along the way the car
// came in to its start (`state`, null for none).
int chainMatches(const SearchState *state, const SearchNode *node, const uint32_t *segments, int n)
{
    for (int i = 0; i < n; ++i) {
        if (node == nullptr || node->key == RTSEARCHNODE_ONE_SEGMENT_KEY) return 2;
        if (node->segment != segments[i]) return 0;
        if (node->parent != 0) {
            node = rtsearchnode_at(node->parent);
            continue;
        }
        const uint32_t *behind = nullptr;
        int have = state ? rtpathcalc_startHistory(state, node, &behind) : 0;
        for (int k = 0; k < have && i + 1 < n; ++k)
            if (behind[k] != segments[++i]) return 0;
        return i + 1 < n ? 2 : 1;
    }
    return 1;
}

// The same walking the record backward from `last`.
int chainMatchesReversed(const SearchState *state, const SearchNode *node, const RoadManoeuvre &m, int last)
{
    uint32_t reversed[ROAD_MAX_SEGMENTS];
    for (int i = 0; i <= last; ++i) reversed[i] = m.segments[last - i];
    return chainMatches(state, node, reversed, last + 1);
}

bool validObligation(const RoadManoeuvre &m)
{
    if (kind(m) != OBLIGATION) return false;
    if (count(m) < 2) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Obligation with less than two segments!");
        return false;
    }
    return true;
}

uint32_t farKey(const Expansion *exp)
{
    uint32_t key = exp->set->node->key;
    return exp->segment.end1 == key ? exp->segment.end2 : exp->segment.end1;
}

bool prohibited(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    rtexpansion_unpackManoeuvres(set);
    uint32_t candidate = exp->segment.address;
    for (int r = 0; r < set->manoeuvreCount; ++r) {
        const RoadManoeuvre &m = set->manoeuvres[r];
        int n = count(m);
        if (kind(m) != PROHIBITION || n < 2) continue;
        if (set->state->side == 0) {
            if (m.segments[n - 1] == candidate && chainMatchesReversed(set->state, set->node, m, n - 2) == 1) return true;
        } else if (m.segments[0] == candidate && chainMatches(nullptr, set->node, m.segments + 1, n - 1) == 1) {
            return true;
        }
    }
    return false;
}

// An obligation the route is held to where it stands: the record and the position of the segment
// it must take next. Held ones of one position began together (on the same way in, at the same
// node): they are alternatives, one of them enough; those of different positions each bind.
struct Held {
    const RoadManoeuvre *record;
    int next;
};
constexpr int MAX_HELD = RTQUEUE_SLOTS + 2 * RTEXPANSION_MAX_MANOEUVRES;

// Two held records going on from their positions name the same segments as far as both go.
bool agree(const Held &a, const Held &b)
{
    for (int i = a.next + 1, j = b.next + 1; i < count(*a.record) && j < count(*b.record); ++i, ++j)
        if (a.record->segments[i] != b.record->segments[j]) return false;
    return true;
}

// What holds the origin search at the node: the entries being followed here, the records begun
// here by the node's own segment, and for a start in the middle of an only-turn (a stop or a
// standing car past its first junction) those its way in began.
int heldAtOrigin(ExpansionSet *set, Held *held)
{
    int n = 0;
    auto hold = [&](const RoadManoeuvre *m, int next) {
        if (n < MAX_HELD && next < count(*m)) held[n++] = {m, next};
    };
    for (int i = 0; i < set->pemPending; ++i) {
        const PendingManoeuvre *e = rtmanoeuvrestore_peek(&set->state->pemQueue, static_cast<uint32_t>(i));
        hold(&e->manoeuvre, static_cast<int>(e->index));
    }
    const uint32_t *behind = nullptr;
    bool underWay = set->node->parent == 0 && rtpathcalc_startHistory(set->state, set->node, &behind) > 0;
    for (int r = 0; r < set->manoeuvreCount; ++r) {
        const RoadManoeuvre &m = set->manoeuvres[r];
        if (!validObligation(m)) continue;
        if (m.segments[0] == set->node->segment) hold(&m, 1);
        for (int k = 1; underWay && k + 1 < count(m); ++k)
            if (m.segments[k] == set->node->segment && chainMatchesReversed(set->state, set->node, m, k) == 1) hold(&m, k + 1);
    }
    return n;
}

// A chain the route is bound to holds while another begins: every position's records must go on
// by the candidate, those going on must not part ways further on, and each of them is followed.
bool obligationsAllowOrigin(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    rtexpansion_unpackManoeuvres(set);
    Held held[MAX_HELD];
    int n = heldAtOrigin(set, held);
    bool on[MAX_HELD];
    for (int i = 0; i < n; ++i) on[i] = held[i].record->segments[held[i].next] == exp->segment.address;
    // Each going on needs a partner of every other position's that agrees with it.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n && on[i]; ++j) {
            if (held[j].next == held[i].next) continue;
            bool partner = false;
            for (int k = 0; k < n && !partner; ++k) partner = on[k] && held[k].next == held[j].next && agree(held[i], held[k]);
            on[i] = partner;
        }
    for (int i = 0; i < n; ++i) {
        bool going = false;
        for (int k = 0; k < n && !going; ++k) going = on[k] && held[k].next == held[i].next;
        if (!going) return false;
    }
    uint32_t far = farKey(exp);
    for (int i = 0; i < n; ++i)
        if (on[i] && held[i].next + 1 < count(*held[i].record))
            rtmanoeuvrestore_pushBack(&set->state->pemQueue, 0, far, 1, static_cast<uint32_t>(held[i].next + 1),
                                      held[i].record);
    return true;
}

bool obligationsAllowDestination(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    rtexpansion_unpackManoeuvres(set);
    PemQueue *q = &set->state->pemQueue;
    uint32_t candidate = exp->segment.address, far = farKey(exp);
    for (int i = 0; i < set->pemPending; ++i) {
        const PendingManoeuvre *e = rtmanoeuvrestore_peek(q, static_cast<uint32_t>(i));
        if (e->mandatory && (e->index >= static_cast<uint32_t>(count(e->manoeuvre)) || e->manoeuvre.segments[e->index] != candidate))
            return false;
    }
    bool violated = false, consistent = false;
    for (int r = 0; r < set->manoeuvreCount; ++r) {
        const RoadManoeuvre &m = set->manoeuvres[r];
        if (!validObligation(m) || m.segments[0] != candidate) continue;
        if (chainMatches(nullptr, set->node, m.segments + 1, count(m) - 1) == 0) violated = true;
        else consistent = true;
    }
    // A record begun by the candidate that the way on breaks forbids it, whatever other chain
    // ends here.
    if (violated && !consistent) return false;
    for (int r = 0; r < set->manoeuvreCount; ++r) {
        const RoadManoeuvre &m = set->manoeuvres[r];
        int n = count(m);
        if (validObligation(m) && n >= 3 && m.segments[n - 1] == set->node->segment && m.segments[n - 2] == candidate)
            rtmanoeuvrestore_pushBack(q, 1, far, 0, static_cast<uint32_t>(n - 3), &m);
    }
    for (int i = 0; i < set->pemPending; ++i) {
        const PendingManoeuvre *e = rtmanoeuvrestore_peek(q, static_cast<uint32_t>(i));
        if (e->index > 0 && e->index < static_cast<uint32_t>(count(e->manoeuvre)) && e->manoeuvre.segments[e->index] == candidate)
            rtmanoeuvrestore_pushBack(q, 1, far, e->mandatory, e->index - 1, &e->manoeuvre);
    }
    return true;
}

} // namespace

int rtexpansionchecks_mayTurnBack(SearchState *state, uint32_t key)
{
    SearchNode at{};
    at.key = key;
    at.segment = state->start.segment;
    const uint32_t own = at.segment;
    ExpansionSet set;
    bool forbidden = false, constrained = false, met = false;
    if (rtexpansion_beginSet(&set, state, &at) && rtexpansion_unpackManoeuvres(&set)) {
        for (int r = 0; r < set.manoeuvreCount; ++r) {
            const RoadManoeuvre &m = set.manoeuvres[r];
            int n = count(m);
            if (kind(m) == PROHIBITION && n >= 2 && m.segments[n - 1] == own &&
                chainMatchesReversed(state, &at, m, n - 2) == 1)
                forbidden = true;
            if (!validObligation(m)) continue;
            // An only-turn begun by the way in, here or further back, goes on by its next segment.
            for (int k = 0; k + 1 < n; ++k) {
                if (m.segments[k] != own || (k > 0 && chainMatchesReversed(state, &at, m, k) != 1)) continue;
                constrained = true;
                met = met || m.segments[k + 1] == own;
            }
        }
    }
    rtexpansion_endSet(&set);
    return forbidden || (constrained && !met) ? 0 : 1;
}

namespace {

bool avoidAreasAllow(Expansion *exp)
{
    if (rtbanareas_getCount() == 0) return true;
    ExpansionSet *set = exp->set;
    int type = rtbanareas_checkSegment(set->road.position, &exp->segment, 1);
    if (type == GEOBAN_FORBIDDEN) return false;
    if (type != GEOBAN_NONE) {
        exp->avoidHit = 1;
        // Only the first entry into an area costs; inside it the route may go on.
        if ((set->node->word2 & 4) == 0) exp->cost.distCost += rtbanareas_getMaxDistance();
    }
    return true;
}

void addTurnCost(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    exp->turnType = TURN_NONE;
    if ((set->road.flags & FMT_NODE_SEGMENT_MASK) <= 2) {
        sdebug_puts(0, "Turn type not calculated as only two segments at node");
        return;
    }
    rtexpansion_setupTurnCosts(set);
    rtexpansion_calcBackHeading(set);
    WorldPoint heading;
    rtroadsegment_getHeadingVector(&exp->segment, set->node->key, &heading);
    bool origin = set->state->side == 0;
    exp->turnType = origin ? rtturncosts_getTurnType(set->backHeading, heading)
                           : rtturncosts_getTurnType(heading, set->backHeading);
    const RoadSegment *arrival = origin ? &set->backSegment : &exp->segment;
    const RoadSegment *departure = origin ? &exp->segment : &set->backSegment;
    exp->cost.turnCost +=
        rtturncosts_getInitialTurnCost(exp->turnType, &set->state->result->options, arrival, departure);
}

bool medianUturnAllows(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    const RouteOptions &opts = set->state->result->options;
    if (opts.bytes[RTOPT_UTURN_ALLOWANCE] == 255 || (set->road.flags & FMT_NODE_SEGMENT_MASK) < 3) return true;
    uint32_t penalty = 0;
    if (!rtexpansionchecks_isMedianUturn(&exp->segment, &set->backSegment, set->node, exp->turnType, &penalty, &opts,
                                         rtutil_isRightHandTraffic(set->sector)))
        return true;
    exp->cost.turnCost += penalty;
    sdebug_printf(0, "Dual-carriageway U-turn penalty is %d", static_cast<int>(penalty));
    return opts.bytes[RTOPT_UTURN_ALLOWANCE] != 0;
}

} // namespace

int rtexpansionchecks_isMedianUturn(const RoadSegment *candidate, const RoadSegment *back, const SearchNode *node,
                                    int turnType, uint32_t *penalty, const RouteOptions *opts, int rightHand)
{
    int dead = rightHand ? TURN_DEAD_LEFT : TURN_DEAD_RIGHT;
    if (!oneWay(directionBits(*candidate)) || back->length > RTPATHCALC_UTURN_LENGTH || node->parent == 0 ||
        turnType != dead || rtsearchnode_getTurnType(node) != dead)
        return 0;
    const SearchNode *parent = rtsearchnode_at(node->parent);
    RoadSegment parentSegment;
    if (parent->key == RTSEARCHNODE_ONE_SEGMENT_KEY || !road_getSegment(&parentSegment, parent->segment) ||
        !oneWay(directionBits(parentSegment)))
        return 0;
    char nameA[ROAD_NAME_SIZE + 1], numberA[ROAD_NAME_SIZE + 1], nameB[ROAD_NAME_SIZE + 1], numberB[ROAD_NAME_SIZE + 1];
    road_getSegmentNames(candidate->address, nameA, numberA);
    road_getSegmentNames(parent->segment, nameB, numberB);
    if (rtutil_compareRoadNames(nameA, nameB) != 0 || rtutil_compareRoadNames(numberA, numberB) != 0) return 0;
    uint32_t b8 = opts->bytes[RTOPT_UTURN_ALLOWANCE], b0 = opts->bytes[RTOPT_DISTANCE_WEIGHT];
    *penalty = ((255 - b8) * rtturncosts_getCost(TURN_UTURN) / 256) * (255 - b0) / 256;
    return 1;
}

int rtpathcalc_checkExpansion(Expansion *exp)
{
    ExpansionSet *set = exp->set;
    SearchState *state = set->state;
    const RoadSegment &cand = exp->segment;
    const RouteOptions &opts = state->result->options;
    bool origin = state->side == 0;
    uint32_t key = set->node->key;
    if (roadClass(cand) > state->maxClass) return 0;
    if (farKey(exp) == 0) return 0;
    // A place on a node came by none of its roads: its own must not pass a toll, a closed road
    // or a ferry on to the road it takes.
    static const RoadSegment kOpenRoad{};
    static const RoadSegment kZoneRoad = [] {
        RoadSegment s{};
        s.attributes = FMT_SEG_NO_ENTRY_MASK | FMT_SEG_DESTINATION;
        return s;
    }();
    if (!set->atPlace && !rtexpansion_unpackBackSegment(set)) return 0;
    const RoadSegment &back = set->atPlace == 2 ? kZoneRoad : set->atPlace ? kOpenRoad : set->backSegment;
    // A car on a private road drives on along private roads to leave them, as along closed ones.
    if ((cand.attributes & FMT_SEG_NO_ENTRY_MASK) && !(privateRoad(cand) && privateRoad(back))) return 0;
    // A road closed only to through traffic and a private one are no way on into each other: a
    // car let in to reach a place there has no business on the private road, in either search.
    if (privateRoad(cand) && !zoneRoad(cand) && zoneRoad(back)) return 0;
    bool bothBits = directionBits(cand) == 3 && directionBits(back) == 3;
    // In travel order the destination search runs the candidate toward the node.
    if (!bothBits && forbidsLeaving(cand, origin ? key : farKey(exp))) return 0;
    // A track beside another road costs a last resort's price, not a refusal: a place behind tracks is reached.
    if (!set->atPlace && roadClass(cand) == 7 && roadClass(back) != 7) exp->cost.turnCost += RTPATHCALC_TRACK_PASSAGE;
    if (opts.bytes[RTOPT_AVOID_TOLLS] && (cand.attributes & FMT_SEG_TOLL) && !(back.attributes & FMT_SEG_TOLL))
        return 0;
    if (opts.bytes[RTOPT_AVOID_UNSEALED] && form(cand) == 1 && form(back) != 1) return 0;
    if (form(cand) == 3 && form(back) != 3) {
        if (opts.bytes[RTOPT_AVOID_FERRIES]) return 0;
        if (origin) exp->cost.distCost += rttravelcosts_getFerryPenalty();
    } else if (!origin && form(cand) != 3 && form(back) == 3) {
        exp->cost.distCost += rttravelcosts_getFerryPenalty();
    }
    int ban = rtbansegments_getBanType(cand.address);
    exp->cost.distShift = rtbansegments_getCostShift(ban);
    if (ban == GEOBAN_FORBIDDEN && rtbansegments_getBanType(back.address) != GEOBAN_FORBIDDEN) return 0;
    if (!set->atPlace) {
        if (prohibited(exp)) return 0;
        if (!(origin ? obligationsAllowOrigin(exp) : obligationsAllowDestination(exp))) return 0;
    }
    if (!avoidAreasAllow(exp)) return 0;
    if (set->atPlace) return 1;
    addTurnCost(exp);
    return medianUturnAllows(exp) ? 1 : 0;
}

bool rtpathcalc_keptToEnds(const RoadSegment &s, const RouteOptions &opts)
{
    return (s.attributes & FMT_SEG_NO_ENTRY_MASK) || directionBits(s) == 3 ||
           rtbansegments_getBanType(s.address) == GEOBAN_FORBIDDEN ||
           (opts.bytes[RTOPT_AVOID_TOLLS] && (s.attributes & FMT_SEG_TOLL)) ||
           (opts.bytes[RTOPT_AVOID_UNSEALED] && form(s) == 1) || (opts.bytes[RTOPT_AVOID_FERRIES] && form(s) == 3);
}

uint32_t rtpathcalc_nodeLimitAfterMeeting(uint32_t used)
{
    uint32_t more = used / 8 + used / 16;
    return used + (more < RTPATHCALC_ONE_SEGMENT_LIMIT ? RTPATHCALC_ONE_SEGMENT_LIMIT : more);
}

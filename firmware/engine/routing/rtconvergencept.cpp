// Meeting points of the two searches: whether the origin and destination chains may be joined
// at a road node (turn, manoeuvres across the node, a U-turn through a median) and the cost of
// the route through it.
#include "engine/routing/rtpathcalc.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtexpansion.h"
#include "engine/routing/rtroadsegment.h"

namespace {

constexpr int WINDOW_SIDE = 14; // positions on each side, the meeting node counted on the origin's

// A road node of the window with the segment by which the route arrives at it.
struct Position {
    uint32_t node;
    uint8_t hasRecords;
    int records;
    RoadManoeuvre manoeuvres[RTEXPANSION_MAX_MANOEUVRES];
};

struct Window {
    Position positions[2 * WINDOW_SIDE];
    uint32_t segments[2 * WINDOW_SIDE + 1]; // segments[i] arrives at position i
    int count;
};

// Whether a road node takes part in manoeuvre checks, with its records.
bool readPosition(uint32_t key, Position *p)
{
    RoadNode road;
    p->node = key;
    p->records = 0;
    if (key == RTSEARCHNODE_ONE_SEGMENT_KEY || !road_getNode(&road, key)) return false;
    p->records = rtroadnode_getManoeuvres(&road, p->manoeuvres);
    p->hasRecords = p->records > 0;
    return p->records > 0 || (road.flags & FMT_NODE_CONVERGENCE) != 0;
}

void buildWindow(const ConvergencePoint *cp, Window *w)
{
    // Origin side: the meeting node, then its ancestors while they take part, in reverse.
    Position back[WINDOW_SIDE];
    uint32_t backSegments[WINDOW_SIDE];
    int n = 0;
    readPosition(cp->origin->key, &back[0]);
    backSegments[n++] = cp->origin->segment;
    const SearchNode *s = cp->origin;
    bool whole = true;
    while (n < WINDOW_SIDE && s->parent != 0) {
        s = rtsearchnode_at(s->parent);
        if (!readPosition(s->key, &back[n])) {
            whole = false;
            break;
        }
        backSegments[n++] = s->segment;
    }
    // The chain began at the start: the way the car came in to it goes on before it.
    const uint32_t *behind = nullptr;
    int have = whole && s->parent == 0 && cp->state ? rtpathcalc_startHistory(cp->state, s, &behind) : 0;
    for (int k = 0; k < have && n < WINDOW_SIDE; ++k) {
        RoadSegment in, after;
        uint32_t next = k == 0 ? s->segment : behind[k - 1];
        if (!road_getSegment(&in, behind[k]) || !road_getSegment(&after, next)) break;
        uint32_t node = in.end1 == after.end1 || in.end1 == after.end2 ? in.end1 : in.end2;
        if (!readPosition(node, &back[n])) break;
        backSegments[n++] = behind[k];
    }
    w->count = 0;
    for (int i = n - 1; i >= 0; --i) {
        w->positions[w->count] = back[i];
        w->segments[w->count++] = backSegments[i];
    }
    // Destination side: the destination node's ancestors, each reached over the segment
    // before it in travel order.
    w->segments[w->count] = cp->destination->segment;
    int m = 0;
    for (const SearchNode *s = cp->destination; m < WINDOW_SIDE && s->parent != 0; ++m) {
        s = rtsearchnode_at(s->parent);
        if (!readPosition(s->key, &w->positions[w->count])) break;
        w->segments[++w->count] = s->segment;
    }
}

// 1 complete match, 2 the window ended while matching, 0 a mismatch.
int matchFrom(const Window &w, int at, const RoadManoeuvre &m)
{
    int n = m.head & 0x0F;
    for (int k = 1; k < n; ++k) {
        if (at + k > w.count) return 2;
        if (w.segments[at + k] != m.segments[k]) return 0;
    }
    return 1;
}

bool manoeuvresAllow(const ConvergencePoint *cp)
{
    Window w;
    buildWindow(cp, &w);
    for (int p = 0; p < w.count; ++p) {
        const Position &pos = w.positions[p];
        if (!pos.hasRecords) continue;
        bool applies = false, satisfied = false;
        for (int r = 0; r < pos.records; ++r) {
            const RoadManoeuvre &m = pos.manoeuvres[r];
            int n = m.head & 0x0F, kind = m.head >> 4;
            if (m.segments[0] != w.segments[p]) continue;
            if (kind == 1 && n < 2) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Obligation with less than two segments!");
                continue;
            }
            int match = matchFrom(w, p, m);
            if (kind == 2 && match == 1) return false;
            if (kind == 1) {
                applies = true;
                if (match != 0) satisfied = true;
            }
        }
        // Checked at every position: a chain begun inside another one binds as well.
        if (applies && !satisfied) {
            sdebug_puts(0, "Disallowing convergence pt: breaches manoeuvres");
            return false;
        }
    }
    return true;
}

} // namespace

void rtconvergencept_init(ConvergencePoint *cp, const RouteOptions *opts, SearchNode *node, SearchNode *otherNode,
                          int nodeIsOrigin)
{
    *cp = {};
    cp->origin = nodeIsOrigin ? node : otherNode;
    cp->destination = nodeIsOrigin ? otherNode : node;
    cp->options = opts;
    cp->turnType = TURN_NONE;
}

int rtconvergencept_evaluate(ConvergencePoint *cp)
{
    cp->allowed = 0;
    SearchNode *o = cp->origin, *d = cp->destination;
    if (o->key != d->key || o->segment == d->segment) return 0;
    if (!road_getSegmentAtNode(&cp->originSegment, o->segment, o->key) ||
        !road_getSegmentAtNode(&cp->destinationSegment, d->segment, d->key) || !road_getNode(&cp->node, o->key))
        return 0;
    int segments = static_cast<int>(cp->node.flags & FMT_NODE_SEGMENT_MASK);
    uint8_t *originSector = road_findSector(o->segment);
    int rightHand = originSector ? rtutil_isRightHandTraffic(originSector) : 1;
    {
        // Headings read the shape, which lives in the locked sectors.
        RoadSectorLock lockO(originSector), lockD(road_findSector(d->segment));
        WorldPoint in, out;
        if (!rtroadsegment_getHeadingVector(&cp->originSegment, o->key, &in) ||
            !rtroadsegment_getHeadingVector(&cp->destinationSegment, d->key, &out)) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Could not determine heading from convergence point");
            cp->turnType = TURN_NONE;
        } else {
            cp->turnType = rtturncosts_getTurnType(in, out);
        }
    }
    if (cp->node.flags & (FMT_NODE_MANOEUVRE_MASK | FMT_NODE_CONVERGENCE))
        if (!manoeuvresAllow(cp)) return 0;
    const RouteOptions &opts = *cp->options;
    // As in the expansion, none at two segments: else the same route's cost would hang on where the searches meet.
    if (opts.bytes[RTOPT_UTURN_ALLOWANCE] != 255 && segments >= 3) {
        rtturncosts_setTables(rightHand, 0);
        uint32_t penalty = 0;
        for (int way = 0; way < 2; ++way) {
            const RoadSegment *cand = way == 0 ? &cp->destinationSegment : &cp->originSegment;
            const RoadSegment *back = way == 0 ? &cp->originSegment : &cp->destinationSegment;
            if (!rtexpansionchecks_isMedianUturn(cand, back, way == 0 ? o : d, cp->turnType, &penalty, &opts,
                                                 rightHand))
                continue;
            cp->total += penalty;
            if (opts.bytes[RTOPT_UTURN_ALLOWANCE] == 0) return 0;
        }
    }
    uint64_t total = uint64_t(cp->total) + rtsearchnode_getG(o) + rtsearchnode_getG(d);
    uint32_t back = rtpathcalc_passageBack(rtpathcalc_roadClass(cp->originSegment) == 7, rtsearchnode_onRoads(o),
                                           rtpathcalc_roadClass(cp->destinationSegment) == 7, rtsearchnode_onRoads(d));
    total = total > back ? total - back : 0;
    // Met where the route boards a ferry: the destination search counts a boarding only once it
    // expands past it, so without this it would cost only where the searches meet elsewhere.
    if (road_getSegmentForm(cp->destinationSegment.attributes) == 3 &&
        road_getSegmentForm(cp->originSegment.attributes) != 3)
        total += rttravelcosts_getFerryPenalty();
    if (segments > 2) {
        // Near a moving car the turn weighs its speed as the origin search would have weighed it,
        // so that a route costs the same wherever the searches meet on it.
        uint32_t weight = cp->state ? rtexpansion_speedWeightNear(cp->state, rtexpansion_speedNear(cp->state, o)) : 0;
        rtturncosts_setTables(rightHand, weight);
        uint32_t turn =
            rtturncosts_getInitialTurnCost(cp->turnType, &opts, &cp->originSegment, &cp->destinationSegment);
        sdebug_printf(0, "Convergence point has turn cost %d", static_cast<int>(turn));
        total += turn;
    }
    cp->total = total > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(total);
    cp->allowed = 1;
    sdebug_puts(0, "Allowing convergence point");
    return 1;
}

uint32_t rtconvergencept_getCost(const ConvergencePoint *cp) { return cp->allowed ? cp->total : 0xFFFFFFFFu; }

uint32_t rtpathcalc_passageBack(bool trackBefore, bool roadsBefore, bool trackAfter, bool roadsAfter)
{
    // A run across the node was paid by each search that saw it begin beside a road: twice for a
    // run between roads, once for one the route starts or ends on.
    return trackBefore && trackAfter && (roadsBefore || roadsAfter) ? RTPATHCALC_TRACK_PASSAGE : 0;
}

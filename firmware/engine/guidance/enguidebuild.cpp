// Building the guidance list: each leg's junctions classified in travel order with the
// distance and time since the last instruction, an arrival per leg, and weak instructions
// just before another merged into it.
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtpath.h"
#include "platform/fwreset.h"

#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kDefaultOptions[ENGUIDE_OPTIONS] = {0, 1, 1, 1, 1, 0, 0, 0, 0};
constexpr int32_t kMergeWeak = 30, kMergeStraight = 80; // metres to the next instruction
constexpr int kToldAtJunction = 3; // a ring entered, left, and the next ring entered, at one node
constexpr int32_t kOnNode = 5; // metres: a place this close to a node is on it, as routing takes it

GuideList s_list;
uint8_t s_options[ENGUIDE_OPTIONS] = {0, 1, 1, 1, 1, 0, 0, 0, 0};

int32_t shapeLength(const SegmentShape &shape)
{
    uint32_t n = shape.count > RTROUTE_SHAPE_POINTS ? RTROUTE_SHAPE_POINTS : shape.count;
    int64_t total = 0;
    for (uint32_t i = 1; i < n; ++i) {
        LocalPoint d;
        maplock_scaledDelta(&d, shape.points[i - 1].x, shape.points[i - 1].y, shape.points[i].x, shape.points[i].y);
        uint64_t d2 = uint64_t(int64_t(d.x) * d.x) + uint64_t(int64_t(d.y) * d.y);
        total += imath_sqrt64(static_cast<uint32_t>(d2), static_cast<uint32_t>(d2 >> 32));
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int arrivalStyle(int leg)
{
    int legs = enjourney_getLegCount();
    if (legs == 1) return GD_STYLE_ARRIVE;
    return leg == legs - 1 ? GD_STYLE_ARRIVE_LAST : GD_STYLE_ARRIVE_WAYPOINT;
}

bool isWeak(const GuideInstr *in)
{
    return (in->turnStyle == GD_STYLE_TURN || in->turnStyle == GD_STYLE_ROUNDABOUT_JUNCTION) && in->grade == 8;
}

// Appends the instruction with the way driven since the previous one, then starts that again.
bool append(GuideList *list, GuideInstr *instr, int leg, int index, int32_t *distance, int32_t *time)
{
    instr->dest = leg;
    instr->pathIndex = static_cast<uint16_t>(index);
    instr->distance = *distance;
    instr->time = *time;
    if (!gdlist_add(list, instr)) return false;
    *instr = {};
    *distance = *time = 0;
    return true;
}

// Whether segments a and b both end at node.
bool meetAt(uint32_t a, uint32_t b, uint32_t node)
{
    RoadSegment x, y;
    return node != 0 && road_getSegment(&x, a) && road_getSegment(&y, b) && (x.end1 == node || x.end2 == node) &&
           (y.end1 == node || y.end2 == node);
}

// Whether segments a and b share both their nodes (one segment, or a loop of two: a small ring
// split where it closes and at its one road).
bool shareBothNodes(uint32_t a, uint32_t b)
{
    RoadSegment x;
    return road_getSegment(&x, a) && x.end1 != x.end2 && meetAt(a, b, x.end1) && meetAt(a, b, x.end2);
}

// The node the leg starts on: segment 0's entry node when the start lies on it; 0 otherwise.
uint32_t startNode(const RoutePath *path, int leg)
{
    uint32_t entry = 0, exit = 0;
    const SegmentShape &shape = path->segments->count == 1 ? path->endShape : path->startShape;
    WorldPoint at;
    if (shape.count == 0 || !enguide_getSegmentNodes(leg, 0, &entry, &exit) || !road_getNodePosition(&at, entry))
        return 0;
    LocalPoint d;
    maplock_scaledDelta(&d, at.x, at.y, shape.points[0].x, shape.points[0].y);
    return int64_t(d.x) * d.x + int64_t(d.y) * d.y <= int64_t(kOnNode) * kOnNode ? entry : 0;
}

// The node the car heads for on the road it comes to a leg's start by: where the last leg ended
// after a stop, else the way the start faced (the car's matched road, or its heading); 0 unknown.
uint32_t aheadOnRoadIn(int leg, uint32_t in)
{
    uint32_t entry = 0, exit = 0;
    const RoutePath *before = leg > 0 && !enjourney_isLegRerouted(leg) ? enjourney_getLegPath(leg - 1) : nullptr;
    if (before != nullptr)
        return before->segments->count > 0 &&
                       enguide_getSegmentNodes(leg - 1, static_cast<int>(before->segments->count) - 1, &entry, &exit)
                   ? exit
                   : 0;
    const Journey *journey = enjourney_get();
    RoadSegment s;
    if (journey == nullptr || leg < 0 || static_cast<uint32_t>(leg) >= journey->legCount) return 0;
    const RoadLocation &start = journey->legs[leg].start;
    if (start.segment != in || (!start.arrived && !start.numberSet) || !road_getSegment(&s, in)) return 0;
    return start.towardEnd ? s.end2 : s.end1;
}

// A road no car may enter either way is left by the node the route leaves from, whichever way the
// car standing on it faced: else a car inside a private drive's gate was told nothing of the turn out.
bool leftAt(uint32_t road, uint32_t node)
{
    RoadSegment s;
    return road != 0 && road_getSegment(&s, road) && (s.attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK &&
           (s.end1 == node || s.end2 == node);
}

// Instructions where the leg starts, before any junction of its path, each with no road in
// (`from` 0): a ferry boarded at its node (else the route never said the ferry); a leg that
// leaves back along the road the car came by (a U-turn at a stop or where the car stands, else
// never said); the node the car stands on taken as the junction it came to it by, a ring node
// come to along the ring keeping its exits ahead (counted from the next node they came one
// short). Returns how many it added.
int addStartInstrs(const RoutePath *path, int leg, GuideList *list, int room, int32_t *distance, int32_t *time)
{
    uint32_t first = path->segments->items[0], node = room > 1 ? startNode(path, leg) : 0,
             in = enguide_getLegRoadIn(leg);
    GuideInstr instr{};
    // Come to the node along a ring, the car leaves the ring by its exit before it boards (else
    // the ferry was told and the ring's exit not).
    RoadSegment inSegment;
    bool onRing = in != 0 && enguide_isRingSegment(in), ring = onRing || enguide_isRingSegment(first);
    bool alongRing = onRing && meetAt(in, first, node) &&
                     road_getSegment(&inSegment, in) && !enguide_isOneWayAt(&inSegment, node);
    if (node != 0 && enguide_isFerrySegment(first) && enguide_getAnnounceOption(ENGUIDE_OPT_FERRY) && !alongRing) {
        instr.node = node;
        instr.to = first;
        instr.turnStyle = GD_STYLE_ATTRIBUTE;
        instr.attrChange = GD_ATTR_FERRY;
        int heading = enguide_getSegmentHeading(first, node);
        instr.angle = static_cast<int16_t>(heading < 0 ? 0 : heading);
        return append(list, &instr, leg, 0, distance, time) ? 1 : 0;
    }
    uint32_t ahead = in != 0 && room > 1 ? aheadOnRoadIn(leg, in) : 0, entry = 0, exit = 0;
    if (node != 0 && leftAt(in, node)) ahead = node;
    if (ahead != 0 && in == first && enguide_getSegmentNodes(leg, 0, &entry, &exit) && exit != ahead) {
        instr.node = ahead;
        instr.to = first;
        instr.turnStyle = GD_STYLE_UTURN;
        return append(list, &instr, leg, 0, distance, time) ? 1 : 0;
    }
    // Off a ring, the car is at that junction only when it came to the node along `in`: a place
    // handed over without a heading has no road in.
    if (node == 0 || in == 0 || in == first || !meetAt(in, first, node) || (!ring && ahead != node))
        return 0;
    // A car on a ring segment one-way away from the node stands just past it: it did not come
    // along that ring (else a ring it never drove was told entered and left there).
    if (onRing && road_getSegment(&inSegment, in) && enguide_isOneWayAt(&inSegment, node)) return 0;
    if (onRing) enguide_startLegOnRing();
    else enguide_startLeg();
    int added = 0;
    // The node as the junction the car came to it by; leaving the ring right there gives the
    // roundabout and its exit, as at a first junction.
    for (int k = 0; k < kToldAtJunction && added < room - 1 && enguide_classifyJunction(in, first, leg, 0, node, &instr);
         ++k) {
        bool again = enguide_isJunctionToldAgain();
        instr.from = 0;
        if (!append(list, &instr, leg, 0, distance, time)) break;
        ++added;
        if (!again) break;
    }
    // Nothing told there: the leg's junctions count the ring from the car on.
    if (added == 0 && enguide_isRingSegment(first)) enguide_startLegOnRing();
    return added;
}

void resetGuide()
{
    gdlist_clear(&s_list);
    std::memcpy(s_options, kDefaultOptions, sizeof s_options);
}

} // namespace

GuideList *enguide_getList() { return &s_list; }
int enguide_getInstrCount() { return gdlist_getCount(&s_list); }
int enguide_rebuild()
{
    enguide_setUTurnDue(0);
    return enguide_buildList(&s_list, GDLIST_MAX) > 0 ? 1 : 0;
}

int enguide_buildList(GuideList *list, int maximum)
{
    gdlist_clear(list);
    int legs = enjourney_getLegCount();
    if (legs == 0) return 0;
    for (int leg = enjourney_getCurrentLeg(); leg < legs; ++leg) {
        const RoutePath *path = enjourney_getLegPath(leg);
        int segments = path != nullptr ? static_cast<int>(path->segments->count) : 0;
        // Every later leg keeps a slot for its arrival, so a full list still reaches each waypoint.
        int reserve = legs - 1 - leg, room = maximum - gdlist_getCount(list) - reserve;
        if (room > 0) enguide_buildLegInstrs(segments, list, room, leg);
    }
    enguide_mergeInstrs(list);
    if (enlog_enabled(LOG_CH_GUIDANCE, LOG_DEBUG)) gdlist_dumpFull(list);
    return gdlist_getCount(list);
}

int enguide_buildLegInstrs(int n, GuideList *list, int maximum, int leg)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    SegmentShape first;
    if (n <= 0 || maximum <= 0 || path == nullptr || static_cast<uint32_t>(n) > path->segments->count ||
        !path_getSegmentShape(path, 0, &first) || first.count == 0)
        return 0;
    if (enguide_isRingSegment(path->segments->items[0])) enguide_startLegOnRing();
    else enguide_startLeg();
    enguide_clearLastPrompt();
    maplock_setReference(first.points[0].y, first.points[0].x);
    GuideInstr instr{};
    int32_t distance = 0, time = 0;
    int added = addStartInstrs(path, leg, list, maximum, &distance, &time);
    for (int i = 0; i + 1 < n && added < maximum - 1; ++i) {
        uint32_t from = path->segments->items[i], to = path->segments->items[i + 1];
        int32_t length = enguide_getSegmentLength(from, leg, i);
        distance += length;
        // The junction into the next segment counts with the stretch before it.
        time += enguide_getDrivingSeconds(from, length) + static_cast<int32_t>(path_getJunctionSeconds(path, i + 1));
        // Turning back on one segment, or going on round a loop of two, the segments share both
        // nodes: the junction is where the route leaves the first (the first node they share was
        // taken, and a small ring's one road counted as an exit passed on the way round to it).
        uint32_t entry = 0, node = enguide_findJunctionArm(from, to);
        if (from == to || shareBothNodes(from, to)) enguide_getSegmentNodes(leg, i, &entry, &node);
        if (node == 0 || !enguide_classifyJunction(from, to, leg, i, node, &instr)) {
            instr = {};
            continue;
        }
        // A leg that starts on a ring and leaves it at its first junction is told its exit and
        // leaves there; a ring left for one that touches it is left and the other entered: each
        // instruction stands at that junction.
        for (int k = 0; k < kToldAtJunction; ++k) {
            bool again = enguide_isJunctionToldAgain();
            if (!append(list, &instr, leg, i, &distance, &time)) return added;
            ++added;
            if (!again || added >= maximum - 1 || !enguide_classifyJunction(from, to, leg, i, node, &instr)) break;
        }
    }
    GuideInstr arrival{};
    uint32_t entry = 0, exit = 0;
    enguide_getSegmentNodes(leg, n - 1, &entry, &exit);
    arrival.turnStyle = static_cast<int8_t>(arrivalStyle(leg));
    arrival.grade = -1;
    int side =
        enjourney_get() != nullptr ? rtjourney_getDestinationSide(enjourney_get(), static_cast<uint32_t>(leg)) : 0;
    arrival.direction = static_cast<int8_t>(side < 0 ? -1 : (side > 0 ? 1 : 0));
    // A place no car may reach is told as such where the route ends short of it.
    const Journey *journey = enjourney_get();
    if (journey != nullptr && static_cast<uint32_t>(leg) < journey->legCount && journey->legs[leg].end.onFoot > 0)
        arrival.attrChange = GD_ATTR_ON_FOOT;
    arrival.node = exit;
    arrival.from = path->segments->items[n - 1];
    // A place on a ring is reached before the ring is left: the arrival holds the exit at or after
    // it, the one its roundabout announces (else the first exit, whatever exits lay before it).
    int exits = enguide_getRoundaboutExits();
    if (exits >= 0) arrival.exitCounter = static_cast<uint8_t>(exits);
    int32_t last = enguide_getSegmentLength(arrival.from, leg, n - 1);
    arrival.distance = distance + last;
    // The last stretch takes time as it takes distance: a summary without it is short by it.
    arrival.time = time + enguide_getDrivingSeconds(arrival.from, last);
    arrival.dest = leg;
    arrival.pathIndex = static_cast<uint16_t>(n - 1);
    return gdlist_add(list, &arrival) ? added + 1 : added;
}

void enguide_mergeInstrs(GuideList *list)
{
    for (int32_t i = gdlist_getCount(list) - 2; i >= 0; --i) {
        GuideInstr *in = gdlist_getItem(list, i), *next = gdlist_getItem(list, i + 1);
        const GuideInstr *before = i > 0 ? gdlist_getItem(list, i - 1) : nullptr;
        bool weak = isWeak(in);
        // Just after a turn, a weak one is where that turn's short link meets the road taken:
        // the same manoeuvre, which was told twice ("RIGHT: M37", then "RIGHT: M37/ROUTE DE LA TURBIE").
        // A weak one before it goes into it instead, below.
        bool justAfter = before != nullptr && before->dest == in->dest && !gdlist_isArrival(before) &&
                         !isWeak(before) && before->turnStyle != GD_STYLE_ATTRIBUTE && in->distance < kMergeWeak;
        bool close = next->distance < kMergeWeak || justAfter ||
                     (in->turnStyle == GD_STYLE_TURN && in->direction == 0 && next->distance < kMergeStraight);
        if (!weak || !close) continue;
        if (in->attrChange & 0x7E) {
            in->turnStyle = GD_STYLE_ATTRIBUTE;
            in->grade = 0;
            in->direction = 0;
            continue;
        }
        next->distance += in->distance;
        next->time += in->time;
        gdlist_delete(list, i);
    }
}

void enguide_setAnnounceOption(int n, int flag)
{
    if (n >= 0 && n < ENGUIDE_OPTIONS) s_options[n] = flag ? 1 : 0;
}

int enguide_getAnnounceOption(int n) { return n >= 0 && n < ENGUIDE_OPTIONS ? s_options[n] : 0; }
void enguide_clearAnnounceOptions() { std::memset(s_options, 0, sizeof s_options); }

void enguide_setAnnounceOptions(const int *indexes, int count)
{
    enguide_clearAnnounceOptions();
    for (int i = 0; i < count; ++i) enguide_setAnnounceOption(indexes[i], 1);
}

int32_t enguide_getShapeLength(const SegmentShape *shape) { return shapeLength(*shape); }

int32_t enguide_getDrivingSeconds(uint32_t segment, int32_t metres)
{
    RoadSegment s;
    if (metres <= 0 || !road_getSegment(&s, segment)) return 0;
    // The routing speeds of the segment's class and kind, the ones the time-mode search weighs.
    return static_cast<int32_t>(rttravelcosts_getDrivingSeconds(static_cast<uint32_t>(metres), s.attributes));
}

int32_t enguide_getSegmentLength(uint32_t segment, int leg, int index)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    if (index >= 0 && path != nullptr) {
        int32_t last = static_cast<int32_t>(path->segments->count) - 1;
        if (index == last) return shapeLength(path->endShape);
        if (index == 0) return shapeLength(path->startShape);
    }
    RoadSegment s;
    return road_getSegment(&s, segment) ? s.length : 0;
}

int enguide_getSegmentNodes(int leg, int index, uint32_t *entry, uint32_t *exit)
{
    *entry = *exit = 0;
    const RoutePath *path = enjourney_getLegPath(leg);
    RoadSegment s;
    if (path == nullptr || index < 0 || static_cast<uint32_t>(index) >= path->segments->count ||
        !road_getSegment(&s, path->segments->items[index]))
        return 0;
    // A leg of one segment keeps no start shape; its end shape says which way it is driven.
    uint8_t backward = path->segments->count == 1 ? path->endShape.reversed : path->startShape.reversed;
    if (index == 0) *entry = backward ? s.end2 : s.end1;
    else if (!path_getSegmentEntryNode(path, static_cast<uint32_t>(index), entry)) return 0;
    *exit = *entry == s.end1 ? s.end2 : s.end1;
    return 1;
}

uint32_t enguide_getLegRoadIn(int leg)
{
    const RoutePath *before = leg > 0 && !enjourney_isLegRerouted(leg) ? enjourney_getLegPath(leg - 1) : nullptr;
    if (before != nullptr && before->segments->count > 0) return before->segments->items[before->segments->count - 1];
    const Journey *journey = enjourney_get();
    return journey != nullptr && leg >= 0 && static_cast<uint32_t>(leg) < journey->legCount
               ? journey->legs[leg].start.segment
               : 0;
}

int enguide_isArrivalStyle(int style) { return style >= GD_STYLE_ARRIVE && style <= GD_STYLE_ARRIVE_LAST ? 1 : 0; }
int enguide_isFinalArrival(int style) { return style == GD_STYLE_ARRIVE || style == GD_STYLE_ARRIVE_LAST ? 1 : 0; }

FW_RESET(resetGuide, FWRESET_GUIDANCE);

// Classifying a junction of the route: attribute changes, the arms a driver could take, the
// manoeuvre's style (turn, roundabout, keep, exit, U-turn, attribute change), its grade,
// direction and angle, and the roundabout state carried along one leg.
#include "engine/general/enlog.h"
#include "engine/general/mtangle.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gdcalcgrade.h"
#include "engine/guidance/gdprefturn.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtroadsegment.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

constexpr int kMotorwayArmReach = 40; // off straight ahead, arms leaving a motorway are ignored
constexpr int kBendNameChange = 96;
constexpr int kRouteBranchRecord = 2;

struct Roundabout {
    bool inside;
    int exits;
    // The leg starts on a ring: its first junction there is where the driver learns his exit.
    bool startsOnRing;
    // The junction just classified needs another instruction: the ring is left right where it
    // was entered, or for another ring that touches it there.
    bool again;
};

Roundabout s_roundabout;

struct Seg {
    RoadSegment s;
    int form() const { return static_cast<int>((s.attributes & FMT_SEG_FORM_MASK) >> FMT_SEG_FORM_SHIFT); }
    int roadClass() const { return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT); }
    bool slip() const { return (s.attributes & FMT_SEG_SLIP_ROAD) != 0; }
    bool motorway() const { return form() == 2; }
    bool ferry() const { return form() == 3; }
    bool unsealed() const { return form() == 1; }
    bool toll() const { return (s.attributes & FMT_SEG_TOLL) != 0; }
    bool roundabout() const { return (s.attributes & FMT_SEG_ROUNDABOUT) != 0; }
    bool privateRoad() const { return (s.attributes & FMT_SEG_NO_ENTRY_MASK) == FMT_SEG_NO_ENTRY_MASK; }
};

struct Arms {
    uint32_t segments[GD_MAX_ARMS];
    uint8_t headings[GD_MAX_ARMS];
    bool ring[GD_MAX_ARMS];
    int count, from, to;
    bool sideRoundabout;
    int slipArms, motorwayArms;
};

bool leftHandTraffic(uint32_t node)
{
    uint8_t *sector = road_findSector(node);
    return sector != nullptr && engeo_drivingSide(svm_getSectorMap(sector)) != 0;
}

int readManoeuvres(uint32_t node, RoadManoeuvre *out)
{
    RoadNode n;
    return road_getNode(&n, node) ? rtroadnode_getManoeuvres(&n, out) : 0;
}

// A kind-2 record: a path along the route into F that ends with the arm.
bool isRouteBranch(uint32_t arm, int leg, const RoadManoeuvre &r, uint32_t from)
{
    int listed = r.head & 0x0F;
    const RoutePath *path = enjourney_getLegPath(leg);
    if (listed == 0 || path == nullptr || r.segments[listed - 1] != arm) return false;
    int32_t b = path_findSegmentIndex(path, r.segments[0], 0, nullptr);
    if (b < 0 || (listed > 1 && r.segments[listed - 2] != from)) return false;
    for (int k = 1; k + 1 < listed; ++k)
        if (b + k >= static_cast<int32_t>(path->segments->count) || path->segments->items[b + k] != r.segments[k])
            return false;
    return true;
}

bool isIgnorableArm(uint32_t arm, int leg, uint32_t node, const Seg &from, int fromHeading)
{
    RoadSegment a;
    if (!road_getSegment(&a, arm)) return true;
    if (enguide_isNoEntryFrom(&a, node) || enguide_isOneWayFrom(&a, node)) return true;
    RoadManoeuvre records[ROAD_MAX_SEGMENTS];
    int n = readManoeuvres(node, records);
    for (int r = 0; r < n; ++r)
        if ((records[r].head >> 4) == kRouteBranchRecord && isRouteBranch(arm, leg, records[r], from.s.address))
            return true;
    // A ring tagged as a motorway's link still has every road off it as an exit.
    if (from.motorway() && !from.roundabout()) {
        int h = enguide_getSegmentHeading(arm, node);
        if (h >= 0 && mtangle_diff(h, (fromHeading + 128) & 0xFF) > kMotorwayArmReach) return true;
    }
    return false;
}

bool collectArms(Arms *arms, uint32_t node, const Seg &from, const Seg &to, int leg)
{
    RoadNode n;
    if (!road_getNode(&n, node)) return false;
    std::memset(arms, 0, sizeof *arms);
    arms->from = arms->to = -1;
    int fromHeading = enguide_getSegmentHeading(from.s.address, node);
    int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS && arms->count < GD_MAX_ARMS; ++i) {
        uint32_t segment = n.segments[i];
        bool isFrom = segment == from.s.address, isTo = segment == to.s.address;
        if (!isFrom && !isTo && isIgnorableArm(segment, leg, node, from, fromHeading)) continue;
        int h = enguide_getSegmentHeading(segment, node);
        if (h < 0) continue;
        int k = arms->count++;
        arms->segments[k] = segment;
        arms->headings[k] = static_cast<uint8_t>(h);
        if (isFrom && arms->from < 0) arms->from = k;
        if (isTo && (arms->to < 0 || arms->to == arms->from)) arms->to = k;
        Seg s;
        if (!road_getSegment(&s.s, segment)) continue;
        arms->ring[k] = s.roundabout();
        if (!isFrom && !isTo && s.roundabout()) arms->sideRoundabout = true;
        if (isFrom) continue;
        if (s.slip()) ++arms->slipArms;
        else if (s.motorway()) ++arms->motorwayArms;
    }
    return arms->from >= 0 && arms->to >= 0;
}

// Arms leaving at the same heading are told apart by a unit.
void separateEqualHeadings(Arms *arms, uint32_t node, const Seg &from, const Seg &to)
{
    for (int m = 0; m < arms->count; ++m)
        for (int h = 0; h < arms->count; ++h) {
            if (m == h || arms->headings[m] != arms->headings[h]) continue;
            if (from.motorway() && to.slip() && (m == arms->to || h == arms->to)) {
                arms->headings[arms->to] =
                    static_cast<uint8_t>(arms->headings[arms->to] + (leftHandTraffic(node) ? -1 : 1));
            } else if (enguide_isLeftOf(arms->segments[m], arms->segments[h], node)) {
                arms->headings[m] = static_cast<uint8_t>(arms->headings[m] + 1);
            } else {
                arms->headings[h] = static_cast<uint8_t>(arms->headings[h] + 1);
            }
        }
}

// Past slip roads, does the route go on onto a motorway?
bool ontoMotorway(const Seg &from, const Seg &to, int leg, int index)
{
    if (from.motorway()) return false;
    if (to.motorway()) return true;
    if (!to.slip()) return false;
    const RoutePath *path = enjourney_getLegPath(leg);
    for (uint32_t i = static_cast<uint32_t>(index) + 2; path != nullptr && i < path->segments->count; ++i) {
        Seg s;
        if (!road_getSegment(&s.s, path->segments->items[i])) return false;
        if (!s.slip()) return s.motorway();
    }
    return false;
}

bool isBifurcation(uint32_t node, const Seg &from, const Seg &to, const Arms &arms, uint32_t *otherBranch)
{
    *otherBranch = 0;
    bool debug = enlog_enabled(LOG_CH_GUIDANCE, LOG_DEBUG);
    RoadManoeuvre records[ROAD_MAX_SEGMENTS];
    int n = readManoeuvres(node, records);
    bool found = false;
    for (int r = 0; r < n && !found; ++r) {
        int kind = records[r].head >> 4, listed = records[r].head & 0x0F;
        if (kind < 4 || kind > 6 || listed < 2 || records[r].segments[0] != from.s.address) continue;
        bool listsTo = false;
        for (int k = 1; k < listed; ++k) listsTo |= records[r].segments[k] == to.s.address;
        if (!listsTo) continue;
        for (int k = 1; k < listed && *otherBranch == 0; ++k)
            if (records[r].segments[k] != to.s.address) *otherBranch = records[r].segments[k];
        found = true;
        if (debug)
            ENLOG_DEBUG(LOG_CH_GUIDANCE, "Bifurcation matches route  = %d, type = %d\n", static_cast<int>(node), kind);
    }
    if (!found && arms.count == 3 && from.motorway()) {
        if (to.slip() && arms.slipArms >= 2) {
            found = true;
            if (debug) ENLOG_DEBUG(LOG_CH_GUIDANCE, "offramp heuristic bifurcation = %d\n", static_cast<int>(node));
        } else if (to.motorway() && arms.motorwayArms >= 2) {
            found = true;
            if (debug) ENLOG_DEBUG(LOG_CH_GUIDANCE, "motorway heuristic bifurcation = %d\n", static_cast<int>(node));
        }
    }
    WorldPoint p;
    if (debug && road_getNodePosition(&p, node))
        ENLOG_DEBUG(LOG_CH_GUIDANCE, "<pos x=\"%d\" y=\"%d\"></pos>\n", p.x, p.y);
    return found;
}

uint32_t attributeChanges(const Seg &from, const Seg &to)
{
    uint32_t bits = 0;
    if (to.ferry() && !from.ferry() && enguide_getAnnounceOption(ENGUIDE_OPT_FERRY)) bits |= GD_ATTR_FERRY;
    // Mend: a private road is one no car may enter at either end (class 7 is a track), else
    // "Enter private road" was never told.
    if (enguide_getAnnounceOption(ENGUIDE_OPT_PRIVATE) && to.privateRoad() && !from.privateRoad())
        bits |= GD_ATTR_PRIVATE;
    if (enguide_getAnnounceOption(ENGUIDE_OPT_UNSEALED) && to.unsealed() && !from.unsealed()) bits |= GD_ATTR_UNSEALED;
    if (enguide_getAnnounceOption(ENGUIDE_OPT_TOLL) && to.toll() && !from.toll()) bits |= GD_ATTR_TOLL;
    if (from.motorway()) bits |= GD_ATTR_FROM_MOTORWAY;
    if (to.motorway()) bits |= GD_ATTR_TO_MOTORWAY;
    if (to.slip()) bits |= GD_ATTR_TO_SLIP;
    return bits;
}

bool namesChangeAtBend(const Seg &from, const Seg &to, const Arms &arms)
{
    char fromName[ROAD_NAME_SIZE + 1] = {}, fromNumber[ROAD_NAME_SIZE + 1] = {};
    char toName[ROAD_NAME_SIZE + 1] = {}, toNumber[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(from.s.address, fromName, fromNumber);
    road_getSegmentNames(to.s.address, toName, toNumber);
    bool namesDiffer = fromName[0] == '\0' || std::strcmp(fromName, toName) != 0;
    bool numbersDiffer = fromNumber[0] != '#' || std::strcmp(fromNumber, toNumber) != 0;
    return namesDiffer && numbersDiffer &&
           mtangle_diff(arms.headings[arms.from], arms.headings[arms.to]) < kBendNameChange;
}

// The way the ring of a ring segment turns (1 anticlockwise, -1 clockwise), the segment leaving
// `node` or coming to it: the way its traffic drives it, not the map's side of the road (a ring
// drawn clockwise where traffic keeps right was counted from the wrong side). Where the ring
// cannot be followed round, the way rings turn where the map's traffic keeps.
int ringSense(const Seg &ring, uint32_t node, bool leaving)
{
    uint32_t start = leaving ? node : (ring.s.end1 == node ? ring.s.end2 : ring.s.end1);
    int sense = ring.roundabout() ? enguide_getRingSense(ring.s.address, start) : 0;
    if (sense != 0) return sense;
    return leftHandTraffic(node) ? -1 : 1;
}

// A segment of the ring that comes to the node by `ringIn` (0 none), other than that: the ring
// going on, or a lane of it split off. Neither is a road off the ring.
bool onRing(const Arms &arms, int i, uint32_t node, uint32_t ringIn)
{
    return ringIn != 0 && arms.ring[i] && arms.segments[i] != ringIn &&
           enguide_isSameRing(ringIn, arms.segments[i], node);
}

// The arms other than the two driven that a car going round from F meets before T: at the entry
// those on the way round, at the exit those before it. Each is an exit a driver counts, also
// where two leave one node (counting the node once told him an exit too few); the ring going on
// is none, however its first piece lies beside the exit, and nor is a lane split off it
// (`ringIn`: the ring segment by which the ring counted comes to the node). Entered from a road
// inside the ring (`ringBack`: the ring coming to the entry), the roads outside it lie beyond
// the ring: none is passed before the ring goes on.
int armsBefore(const Arms &arms, uint32_t node, int sense, uint32_t ringIn, uint32_t ringBack = 0)
{
    // Turned from T the way round the ring turns away from: the order a car meets the roads in.
    auto fromTo = [&](int heading) {
        return (sense < 0 ? arms.headings[arms.to] - heading : heading - arms.headings[arms.to]) & 0xFF;
    };
    int back = ringBack != 0 ? enguide_getSegmentHeading(ringBack, node) : -1;
    bool inside = back >= 0 && fromTo(back) < fromTo(arms.headings[arms.from]);
    int count = 0;
    for (int i = 0; i < arms.count; ++i) {
        if (i == arms.from || i == arms.to || onRing(arms, i, node, ringIn)) continue;
        int d = fromTo(arms.headings[i]);
        if (d < fromTo(arms.headings[arms.from]) && (!inside || d > fromTo(back))) ++count;
    }
    return count;
}

// The roads off the ring at a node a car goes on round.
int armsPassed(const Arms &arms, uint32_t node)
{
    int count = 0;
    for (int i = 0; i < arms.count; ++i)
        if (i != arms.from && i != arms.to && !onRing(arms, i, node, arms.segments[arms.from])) ++count;
    return count;
}

// The one ring segment a car may drive away from the node on, 0 when there is none or more.
uint32_t ringLeaving(const RoadNode &n, uint32_t node)
{
    uint32_t out = 0;
    int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i) {
        Seg s;
        if (!road_getSegment(&s.s, n.segments[i]) || !s.roundabout() || enguide_isOneWayFrom(&s.s, node)) continue;
        if (out != 0) return 0;
        out = n.segments[i];
    }
    return out;
}

constexpr int kOutlineWalk = 64; // ring segments: longer rings are taken as one

// Of the ring segments a car may drive away from `node` on (of the ring `in` comes to it by, when
// known), the outermost: the one the ring's turn reaches last. 0 when there is none.
uint32_t outerRingPiece(uint32_t node, uint32_t in, int sense)
{
    RoadNode n;
    if (!road_getNode(&n, node)) return 0;
    uint32_t outer = 0;
    int count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i) {
        Seg s;
        uint32_t c = n.segments[i];
        if (c == in || !road_getSegment(&s.s, c) || !s.roundabout() || enguide_isOneWayFrom(&s.s, node) ||
            enguide_isNoEntryFrom(&s.s, node) || (in != 0 && !enguide_isSameRing(in, c, node)))
            continue;
        // Turning anticlockwise the outside lies to the right: c is further out when outer lies
        // anticlockwise of it.
        if (outer == 0 || (sense > 0 ? enguide_isLeftOf(c, outer, node) : enguide_isLeftOf(outer, c, node))) outer = c;
    }
    return outer;
}

// The roads off a ring node a car may take away from it.
int exitsAt(uint32_t node)
{
    RoadNode n;
    if (!road_getNode(&n, node)) return 0;
    int exits = 0, count = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i) {
        Seg s;
        if (road_getSegment(&s.s, n.segments[i]) && !s.roundabout() && !enguide_isOneWayFrom(&s.s, node) &&
            !enguide_isNoEntryFrom(&s.s, node))
            ++exits;
    }
    return exits;
}

// The route leaves `node` on the ring segment at path index `index` + 1. Where that is a lane
// across the ring (a turbo roundabout's inner lane, a ring piece across it), the roads off the
// ring's outline between here and where the route comes back onto it are exits a driver passes
// beside the lane and counts; driven along the outline itself, none.
int exitsBesideLane(int leg, int index, uint32_t node, uint32_t ringIn, int sense)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    if (path == nullptr) return 0;
    uint32_t outline[kOutlineWalk];
    int nodes = 0;
    uint32_t at = node, in = ringIn;
    while (nodes < kOutlineWalk) {
        uint32_t out = outerRingPiece(at, in, sense);
        RoadSegment s;
        if (out == 0 || !road_getSegment(&s, out)) return 0;
        at = s.end1 == at ? s.end2 : s.end1;
        if (at == node) break;
        outline[nodes++] = at;
        in = out;
    }
    if (nodes == kOutlineWalk) return 0;
    at = node;
    for (uint32_t k = static_cast<uint32_t>(index) + 1; k < path->segments->count; ++k) {
        Seg s;
        uint32_t segment = path->segments->items[k];
        if (!road_getSegment(&s.s, segment) || !s.roundabout() || (s.s.end1 != at && s.s.end2 != at)) return 0;
        at = s.s.end1 == at ? s.s.end2 : s.s.end1;
        for (int p = 0; p < nodes; ++p) {
            if (outline[p] != at) continue;
            int passed = 0;
            for (int q = 0; q < p; ++q) passed += exitsAt(outline[q]);
            return passed;
        }
        if (at == node) return 0;
    }
    return 0;
}

} // namespace

void enguide_startLeg() { s_roundabout = {}; }
void enguide_startLegOnRing() { s_roundabout = {false, 0, true, false}; }
int enguide_isJunctionToldAgain() { return s_roundabout.again ? 1 : 0; }
int enguide_getRoundaboutExits() { return s_roundabout.inside ? s_roundabout.exits : -1; }

int enguide_isRingSegment(uint32_t segment)
{
    Seg s;
    return road_getSegment(&s.s, segment) && s.roundabout() ? 1 : 0;
}

int enguide_isFerrySegment(uint32_t segment)
{
    Seg s;
    return road_getSegment(&s.s, segment) && s.ferry() ? 1 : 0;
}

int enguide_classifyJunction(uint32_t fromSegment, uint32_t toSegment, int leg, int index, uint32_t node,
                             GuideInstr *instr)
{
    Seg from, to;
    RoadNode n;
    s_roundabout.again = false;
    if (!road_getSegment(&from.s, fromSegment) || !road_getSegment(&to.s, toSegment) || !road_getNode(&n, node))
        return 0;
    int segments = static_cast<int>(n.flags & FMT_NODE_SEGMENT_MASK);
    uint32_t attr = attributeChanges(from, to);
    bool ontoFerry = to.ferry() && !from.ferry();
    // A ring left by a ferry is left by its exit first (the ferry then told at the same node):
    // else the exit counted on into the ferry's far side.
    bool ferryOffRing = ontoFerry && (s_roundabout.inside || (s_roundabout.startsOnRing && from.roundabout()));
    if (segments < 3 && !(attr & GD_ATTR_ANNOUNCED)) return 0;
    std::memset(instr, 0, sizeof *instr);
    instr->node = node;
    instr->from = fromSegment;
    instr->to = toSegment;
    instr->attrChange = attr;
    instr->turnStyle = GD_STYLE_CONTINUE;
    int toHeading = enguide_getSegmentHeading(toSegment, node);
    if (segments < 3 || (ontoFerry && !ferryOffRing && enguide_getAnnounceOption(ENGUIDE_OPT_FERRY))) {
        instr->turnStyle = GD_STYLE_ATTRIBUTE;
        instr->angle = static_cast<int16_t>(toHeading < 0 ? 0 : toHeading);
        return 1;
    }
    if (ontoFerry && !ferryOffRing) return 0;
    Arms arms;
    if (!collectArms(&arms, node, from, to, leg)) return 0;
    separateEqualHeadings(&arms, node, from, to);

    uint32_t otherBranch = 0;
    bool bifurcation = isBifurcation(node, from, to, arms, &otherBranch);
    bool roundaboutLike =
        (n.flags & FMT_NODE_ROUNDABOUT_LIKE) || (arms.sideRoundabout && !from.roundabout() && !to.roundabout());
    // From a road straight into another at a ring node: the ring that goes on from there.
    uint32_t nodeRing = !from.roundabout() && !to.roundabout() && fromSegment != toSegment ? ringLeaving(n, node) : 0;
    // Two rings that share a node: going from one onto the other leaves the first there (one of
    // its exits) and enters the second (else both were counted as one ring, and a driver told
    // "fourth exit" left the first ring where he came in).
    bool otherRing = from.roundabout() && to.roundabout() && fromSegment != toSegment &&
                     !enguide_isSameRing(fromSegment, toSegment, node);
    bool startsOnRing = s_roundabout.startsOnRing;
    int style;
    if (fromSegment == toSegment) style = GD_STYLE_UTURN;
    else if (to.roundabout() && !from.roundabout()) style = GD_STYLE_ENTER_ROUNDABOUT;
    // A car already on the ring has no entry: its first ring junction stands for one, so the exit
    // is counted from where it stands (it was told turns round the ring instead).
    else if (startsOnRing && from.roundabout()) style = GD_STYLE_ENTER_ROUNDABOUT;
    else if (s_roundabout.inside) {
        style = to.roundabout() && !otherRing ? GD_STYLE_CONTINUE : GD_STYLE_LEAVE_ROUNDABOUT;
        // Every road off the ring here is an exit passed, not the node once.
        // A lane across the ring passes the outline's exits beside it: a driver counts them.
        if (style == GD_STYLE_CONTINUE)
            s_roundabout.exits += armsPassed(arms, node) +
                                  exitsBesideLane(leg, index, node, fromSegment, ringSense(to, node, true));
    } else if (otherRing) style = GD_STYLE_ENTER_ROUNDABOUT;
    // Into that ring and out by that exit (else a driver at a roundabout was told a turn).
    else if (nodeRing != 0) style = GD_STYLE_ENTER_ROUNDABOUT;
    else if (roundaboutLike) style = GD_STYLE_ROUNDABOUT_JUNCTION;
    else if (arms.count < 3) style = GD_STYLE_CONTINUE;
    else if (from.motorway() && to.slip()) style = bifurcation ? GD_STYLE_KEEP_SLIP : GD_STYLE_EXIT;
    else if (bifurcation) style = GD_STYLE_KEEP;
    else if (from.motorway() && to.motorway()) style = GD_STYLE_CONTINUE;
    else style = GD_STYLE_TURN;

    bool noPreference = false;
    if (style == GD_STYLE_CONTINUE && arms.count == 2 && !s_roundabout.inside &&
        enguide_getAnnounceOption(ENGUIDE_OPT_NAME_CHANGE) && namesChangeAtBend(from, to, arms)) {
        style = GD_STYLE_TURN;
        noPreference = true;
    }
    bool angleSet = false;
    int8_t direction = 0;
    int16_t angle = 0;
    switch (style) {
    case GD_STYLE_ENTER_ROUNDABOUT:
        s_roundabout.inside = true;
        s_roundabout.startsOnRing = false;
        s_roundabout.again = (startsOnRing && from.roundabout() && (!to.roundabout() || otherRing)) || nodeRing != 0;
        // Entered from a road, the ring entered turns its way; a car already on it goes on round
        // its own. Left right here, the leave counts the exits before it (counted here as well,
        // a car on the ring was told an exit beyond the one it takes).
        if (s_roundabout.again) s_roundabout.exits = 0;
        else if (from.roundabout() && !otherRing)
            s_roundabout.exits = armsBefore(arms, node, ringSense(from, node, false), fromSegment);
        else {
            uint32_t ringBack = enguide_getRingReturn(toSegment, node);
            s_roundabout.exits =
                armsBefore(arms, node, ringSense(to, node, true), ringBack, from.roundabout() ? 0 : ringBack);
        }
        if (!s_roundabout.again && to.roundabout())
            s_roundabout.exits += exitsBesideLane(
                leg, index, node, from.roundabout() && !otherRing ? fromSegment : enguide_getRingReturn(toSegment, node),
                ringSense(to, node, true));
        break;
    case GD_STYLE_LEAVE_ROUNDABOUT: {
        s_roundabout.inside = false;
        s_roundabout.again = otherRing || (ferryOffRing && enguide_getAnnounceOption(ENGUIDE_OPT_FERRY));
        instr->attrChange &= ~GD_ATTR_FERRY;
        int sense;
        if (nodeRing != 0) {
            Seg ring;
            sense = road_getSegment(&ring.s, nodeRing) ? ringSense(ring, node, true) : ringSense(from, node, false);
            instr->exitCounter = static_cast<uint8_t>(armsBefore(arms, node, sense, 0));
        } else {
            sense = ringSense(from, node, false);
            instr->exitCounter = static_cast<uint8_t>(s_roundabout.exits + armsBefore(arms, node, sense, fromSegment));
        }
        // Mend: the exit's side is the one the ring's own traffic turns away from, not the map's
        // side of the road (a ring drawn anticlockwise on a left-hand card was told "EXIT LEFT").
        instr->direction = static_cast<int8_t>(sense < 0 ? -1 : 1);
        break;
    }
    case GD_STYLE_KEEP:
    case GD_STYLE_KEEP_SLIP:
    case GD_STYLE_EXIT:
        gdcalcgrade_keepDirection(arms.segments, arms.headings, arms.count, arms.from, arms.to, otherBranch, style,
                                  &direction, &angle);
        instr->direction = direction;
        instr->angle = angle;
        angleSet = true;
        break;
    case GD_STYLE_CONTINUE:
    case GD_STYLE_TURN:
    case GD_STYLE_ROUNDABOUT_JUNCTION: {
        int preferred[2] = {-1, -1}, marks[2] = {0, 0}, found = 0;
        if (!noPreference)
            gdprefturn_findPreferred(node, arms.segments, arms.headings, arms.count, arms.from, preferred, marks,
                                     &found);
        int grade = gdcalcgrade_calcGrade(arms.headings, arms.count, arms.from, arms.to, preferred, marks, found,
                                          &direction, &angle);
        instr->grade = static_cast<int8_t>(grade);
        instr->direction = direction;
        instr->angle = angle;
        angleSet = true;
        if (grade == GD_GRADE_NONE && style != GD_STYLE_ROUNDABOUT_JUNCTION) style = GD_STYLE_CONTINUE;
        if (ontoMotorway(from, to, leg, index) && enguide_getAnnounceOption(ENGUIDE_OPT_MOTORWAY))
            instr->attrChange |= GD_ATTR_MOTORWAY;
        break;
    }
    default: instr->grade = 0; break;
    }
    if (style == GD_STYLE_CONTINUE && (instr->attrChange & 0x7E)) {
        style = GD_STYLE_ATTRIBUTE;
        instr->grade = 0;
        instr->direction = 0;
        instr->angle = static_cast<int16_t>(toHeading < 0 ? 0 : toHeading);
        angleSet = true;
    }
    if (!angleSet) instr->angle = arms.headings[arms.to];
    instr->turnStyle = static_cast<int8_t>(style);
    return style != GD_STYLE_CONTINUE ? 1 : 0;
}

FW_RESET(enguide_startLeg, FWRESET_GUIDANCE);

// Guidance queries over the list and the lock: where the vehicle is in the list, how far and
// how long to an instruction, what the screens show of it, and the distance to the route.
#include "engine/guidance/enguidequery.h"

#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtroadsegment.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

constexpr int32_t kFarFromRoute = 9999999;
constexpr int64_t kStartSlack = 3; // metres
constexpr int64_t kStartLeft = 20; // metres into its leg: the car has done what its start told
constexpr int32_t kAtStop = 10;    // metres: a car this close to a stop has come to it
constexpr int32_t kNearExit = 10;  // metres: a lock held this near its exit node may be past it
constexpr int32_t kExitNoise = 5;  // metres: a receiver off its lock by more is not noise
constexpr int32_t kFixGap = 1500;  // ms: fixes this close follow each other
constexpr int32_t kDayMs = 86400000;

int s_uturnDue;
struct PastExit {
    uint32_t segment, path;
    int32_t leg, index, time; // time: of the fix it was last seen at
};
PastExit s_pastExit; // the route exit the car was last seen past

const GuideInstr *item(int n) { return gdlist_getItem(enguide_getList(), n); }

// Appends text, never past `length` characters.
void append(char *out, int length, const char *text)
{
    size_t have = std::strlen(out), room = length > 0 && static_cast<size_t>(length) > have ? length - have : 0;
    std::strncat(out, text, room);
}

// Metres of the leg's last segment that lie past its destination. A leg of one segment starts
// inside it, so its end shape begins at the start rather than at a node: the part past the
// destination is measured from the destination to the node ahead.
int64_t pastDestination(const RoutePath *path, uint32_t segment, int leg, int32_t index)
{
    int64_t full = enguide_getSegmentLength(segment, leg, -1), driven = enguide_getSegmentLength(segment, leg, index);
    const SegmentShape &end = path->endShape;
    RoadSegment s;
    WorldPoint ahead;
    SegmentShape rest;
    if (index > 0 || end.count == 0 || !road_getSegment(&s, segment) ||
        !road_getNodePosition(&ahead, end.reversed ? s.end1 : s.end2) ||
        !rtroadsegment_getPartialShape(&s, &end.points[end.count - 1], &ahead, &rest))
        return full - driven;
    return enguide_getShapeLength(&rest);
}

// The receiver lies farther from a lock this near the exit node than the lock from the node, by
// more than its noise: the car is round the corner while a crawl keeps the lock on the road it
// left (the same-segment bonus), and the noise moved that lock on and off the node for seconds.
bool pastExitNode(int32_t d)
{
    if (d > kNearExit) return false;
    const MapLockRecord *fix = maplock_getLastFix();
    WorldPoint at = maplock_getPosition();
    int32_t x = 0, y = 0;
    maplock_toLocal(&x, &y, at.x, at.y);
    int64_t dx = int64_t(fix->x) - x, dy = int64_t(fix->y) - y, beyond = int64_t(d) + kExitNoise;
    return dx * dx + dy * dy > beyond * beyond;
}

// A lock standing on the node by which the route leaves its segment, or as good as there.
bool atRouteExit(int32_t leg, int32_t index)
{
    uint32_t entry = 0, exit = 0;
    if (s_uturnDue || !enguide_getSegmentNodes(leg, index, &entry, &exit) || exit == 0 || entry == exit ||
        maplock_getDestNode() != exit)
        return false;
    int32_t d = maplock_getDistToDestNode();
    const RoutePath *legPath = enjourney_getLegPath(leg);
    uint32_t segment = maplock_getSegment(), path = legPath != nullptr ? path_getId(legPath) : 0;
    int32_t now = gpparse_getTimeOfDay();
    if (d == 0 || pastExitNode(d)) {
        s_pastExit = {segment, path, leg, index, now};
        return true;
    }
    // Once round the corner, a lock the noise puts back a few metres short of the node stays there,
    // from one fix to the next (a lock that came back later came back along the road).
    int32_t since = (now - s_pastExit.time + kDayMs) % kDayMs;
    bool held = d <= kExitNoise && s_pastExit.segment == segment && s_pastExit.path == path &&
                s_pastExit.leg == leg && s_pastExit.index == index && since <= kFixGap;
    if (held) s_pastExit.time = now;
    return held;
}

// Metres from the lock to where the route leaves its path segment i (on the leg's last, to the
// destination); `stepped`: the lock stands on segment i - 1's far node.
int64_t metresOnSegment(const RoutePath *path, int32_t leg, int32_t i, bool stepped)
{
    int32_t count = static_cast<int32_t>(path->segments->count);
    uint32_t locked = path->segments->items[i];
    uint32_t entry = 0, exit = 0;
    enguide_getSegmentNodes(leg, i, &entry, &exit);
    // A car that faces back along the route (a due U-turn, or standing turned the other way at
    // its start) has the route's way out of the segment behind it: the remaining metres are the
    // rest of the whole segment, else a standing start counted the wrong end and the time to go
    // ran past the summary's.
    bool against = !stepped && (s_uturnDue || (entry != 0 && entry != exit && maplock_getDestNode() == entry));
    int64_t d = stepped ? enguide_getSegmentLength(locked, leg, -1) : maplock_getDistToDestNode();
    if (against) d = int64_t(enguide_getSegmentLength(locked, leg, -1)) - d;
    if (i == count - 1) { // beyond the destination the segment is not driven
        int64_t beyond = pastDestination(path, locked, leg, i);
        d = d - beyond < 0 ? 0 : d - beyond;
    }
    if (d < 0) d = 0;
    // Standing where the route was planned from, the lock and the route's start differ by the
    // rounding of two planes: the remaining route is then the list's own, second for second.
    if (i == 0 && count > 1) {
        int64_t start = enguide_getSegmentLength(locked, leg, 0);
        if (d >= start - kStartSlack && d <= start + kStartSlack) d = start;
    }
    return d;
}

// An instruction made where its leg starts (a ferry boarded there, a ring the car stands on) has
// no road leading in.
bool atLegStart(const GuideInstr *in) { return in != nullptr && in->from == 0 && in->to != 0; }

// The junction a path segment leads to: its instruction, past those made where the leg starts.
int junctionAhead(int32_t pathIndex, int leg, const GuideList *list)
{
    int n = enguide_findInstrForSegment(pathIndex, leg, list);
    while (n >= 0 && atLegStart(item(n))) ++n;
    return n;
}

// Has the car, `metres` short of leaving path segment i, driven on from where its leg starts? A
// U-turn told there is made once the car heads along the route: what follows may lie within
// metres of the stop.
bool leftLegStart(const RoutePath *path, int32_t leg, int32_t i, int64_t metres)
{
    if (i > 0) return true;
    const GuideInstr *start = item(enguide_getFirstInstrOfLeg(leg));
    uint32_t entry = 0, exit = 0;
    if (atLegStart(start) && start->turnStyle == GD_STYLE_UTURN)
        return !s_uturnDue && enguide_getSegmentNodes(leg, 0, &entry, &exit) && maplock_getDestNode() == exit;
    return enguide_getSegmentLength(path->segments->items[0], leg, 0) - metres > kStartLeft;
}

bool distanceTime(int n, int32_t *metres, int32_t *seconds)
{
    *metres = *seconds = 0;
    int32_t leg = -1;
    int32_t i = maplock_getRoutePathIndex(&leg);
    const RoutePath *path = enjourney_getLegPath(leg);
    if (i < 0 || path == nullptr) return false;
    int32_t count = static_cast<int32_t>(path->segments->count);
    if (i >= count) {
        ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 2, "Stale maplock info\n");
        return false;
    }
    int32_t lockIndex = enguide_getLockPathIndex(&leg);
    bool stepped = lockIndex != i;
    i = lockIndex;
    uint32_t locked = path->segments->items[i];
    int64_t d = metresOnSegment(path, leg, i, stepped);
    int64_t t = enguide_getDrivingSeconds(locked, static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : d));
    int c = enguide_findInstrForSegment(i, leg, enguide_getList());
    if (c < 0) return false;
    // The start's own instructions are where the car is; what follows them counts from the car on.
    if (atLegStart(item(c))) {
        bool left = leftLegStart(path, leg, i, d);
        for (; atLegStart(item(c)); ++c)
            if (!left && (n < 0 || n == c)) return true;
        if (item(c) == nullptr) return false;
        stepped = stepped || left;
    }
    if (stepped && n >= 0 && n < c) return true; // made where the car stands
    const GuideInstr *next = item(c);
    for (int32_t k = i + 1; k <= next->pathIndex && k < count; ++k) {
        int32_t length = enguide_getSegmentLength(path->segments->items[k], leg, k);
        d += length;
        t += int64_t(path_getJunctionSeconds(path, static_cast<uint32_t>(k))) +
             enguide_getDrivingSeconds(path->segments->items[k], length);
    }
    // The instruction's own junction, as its time in the list counts it.
    if (next->pathIndex >= i) t += path_getJunctionSeconds(path, static_cast<uint32_t>(next->pathIndex) + 1);
    for (int k = c + 1; k <= n && item(k) != nullptr; ++k) {
        d += item(k)->distance;
        t += item(k)->time;
    }
    *metres = d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
    *seconds = t > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
    return true;
}

void fillTurnDetails(TurnDetails *out, int n, bool withName)
{
    std::memset(out, 0, sizeof *out);
    out->turnStyle = -1;
    out->grade = -1;
    if (s_uturnDue) {
        out->turnStyle = GD_STYLE_UTURN;
        return;
    }
    const GuideInstr *in = item(n);
    if (in == nullptr) return;
    out->leg = in->dest;
    bool arrival = gdlist_isArrival(in) != 0;
    uint32_t shown = arrival ? in->from : in->to;
    int32_t index = arrival || atLegStart(in) ? in->pathIndex : in->pathIndex + 1;
    if (withName) enguide_getInstrRoadName(out->roadName, ENGUIDE_NAME_SIZE - 1, shown, index, in->dest);
    out->turnStyle = in->turnStyle;
    out->grade = in->grade;
    out->direction = in->direction;
    out->attrChange = in->attrChange;
    if (const GuideInstr *after = item(n + 1)) out->exitCounter = after->exitCounter;
}

// The name of a segment as shown: a '#' number first, then the name after "/", each formatted.
void segmentText(char *out, int length, uint32_t segment)
{
    char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {}, formatted[ROAD_NAME_SIZE + 8] = {};
    out[0] = '\0';
    if (segment == 0) return;
    road_getSegmentNames(segment, name, number);
    bool marked = number[0] == '#';
    if (marked) {
        road_formatName(formatted, number);
        append(out, length, formatted);
    }
    if (name[0] != '\0') {
        // Each name in its display form: formatted after joining, the number would land inside
        // the name ("TURBIE$ROUTE DE LA" after "D2564/" gave "ROUTE DE LA D2564/TURBIE").
        road_formatName(formatted, name);
        if (marked && static_cast<int>(std::strlen(out)) + 1 < length) append(out, length, "/");
        if (!marked || static_cast<int>(std::strlen(out)) < length) append(out, length, formatted);
    } else if (!marked) {
        append(out, length, number);
    }
}

// A road known only by its number ("M37") shows the name that number takes on before the next
// instruction ("M37/ROUTE DE LA TURBIE"), the road the driver is sent onto.
void namedAhead(char *out, int length, uint32_t segment, const RoutePath *path, int32_t pathIndex, int leg)
{
    char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(segment, name, number);
    if (name[0] != '\0' || number[0] != '#') return;
    const GuideList *list = enguide_getList();
    int instr = junctionAhead(pathIndex, leg, list);
    int count = static_cast<int>(path->segments->count);
    for (int p = pathIndex + 1; p < count && junctionAhead(p, leg, list) == instr; ++p) {
        char nextName[ROAD_NAME_SIZE + 1] = {}, nextNumber[ROAD_NAME_SIZE + 1] = {};
        road_getSegmentNames(path->segments->items[p], nextName, nextNumber);
        if (std::strcmp(nextNumber, number) != 0) return;
        if (nextName[0] != '\0') {
            segmentText(out, length, path->segments->items[p]);
            return;
        }
    }
}

void resetQueries()
{
    s_uturnDue = 0;
    s_pastExit = {};
}

} // namespace

void enguide_setUTurnDue(int due) { s_uturnDue = due ? 1 : 0; }
int enguide_isUTurnDue() { return s_uturnDue; }

int enguide_findInstrForSegment(int32_t pathIndex, int leg, const GuideList *list)
{
    int first = enguide_findFirstInstrOfLeg(leg, list);
    if (pathIndex < 0 || first < 0) return -1;
    for (int i = first; i < list->count && i < GDLIST_MAX; ++i)
        if (list->items[i].pathIndex >= pathIndex || list->items[i].dest != leg) return i;
    return -1;
}

int32_t enguide_getLockPathIndex(int32_t *leg)
{
    int32_t index = maplock_getRoutePathIndex(leg);
    const RoutePath *path = enjourney_getLegPath(*leg);
    if (index < 0 || path == nullptr || index + 1 >= static_cast<int32_t>(path->segments->count)) return index;
    // Its segment's end is where the car stands on the next one: counted on the segment it
    // leaves, the turn just made there read "0 m" again whenever the lock fell back onto it.
    return atRouteExit(*leg, index) ? index + 1 : index;
}

int enguide_isStopBehind(int n)
{
    const GuideInstr *at = item(n);
    // A stop announced only with the turn before it ("then you will arrive") moved the journey on
    // there, but its own arrival is still to be said.
    return at != nullptr && gdlist_isArrival(at) && at->dest < enjourney_getCurrentLeg() && item(n + 1) != nullptr &&
                   enguide_isArrivalHeard(at->dest)
               ? 1
               : 0;
}

int enguide_findNextInstr(int32_t index, int leg)
{
    int c = enguide_findInstrForSegment(index, leg, enguide_getList());
    // Its exit was told at the ring's entry; the ring entered right there is what comes next.
    if (enguide_isEntryBehindExit(c)) ++c;
    // At a stop said as reached, what comes after it is next (a ring driven on past a stop on it
    // falls back onto the stop's road); short of it, the stop still is.
    if (enguide_isStopBehind(c) && enguide_getDistanceToInstr(c) <= kAtStop) ++c;
    if (!atLegStart(item(c))) return c;
    // Those made where a leg starts are the car's until it drives on along that leg.
    leg = item(c)->dest;
    int32_t lockLeg = -1;
    int32_t i = enguide_getLockPathIndex(&lockLeg);
    const RoutePath *path = enjourney_getLegPath(leg);
    if (i < 0 || lockLeg != leg || path == nullptr || i >= static_cast<int32_t>(path->segments->count) ||
        !leftLegStart(path, leg, i, i > 0 ? 0 : metresOnSegment(path, leg, 0, false)))
        return c;
    int next = c;
    while (atLegStart(item(next))) ++next;
    return item(next) != nullptr ? next : c;
}

int enguide_getNextInstrIndex()
{
    int32_t leg = -1;
    int32_t index = enguide_getLockPathIndex(&leg);
    return index < 0 ? -1 : enguide_findNextInstr(index, leg);
}

int enguide_isArrivalBehindExit(int n)
{
    const GuideInstr *exit = item(n), *after = item(n + 1);
    return exit != nullptr && after != nullptr && exit->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT &&
                   !enguide_getAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS) && gdlist_isArrival(after) &&
                   after->distance < ENGUIDE_ARRIVAL_BEHIND_EXIT
               ? 1
               : 0;
}

int enguide_isEntryBehindExit(int n)
{
    const GuideInstr *exit = item(n), *after = item(n + 1);
    if (exit == nullptr || after == nullptr || exit->turnStyle != GD_STYLE_LEAVE_ROUNDABOUT ||
        after->node != exit->node || after->dest != exit->dest)
        return 0;
    // A ferry boarded at the exit is entered there too: behind the exit, "Enter ferry" came up
    // only once the car was on board, and was never said.
    bool boarded = after->turnStyle == GD_STYLE_ATTRIBUTE && (after->attrChange & GD_ATTR_FERRY) != 0;
    return after->turnStyle == GD_STYLE_ENTER_ROUNDABOUT || boarded ? 1 : 0;
}

int enguide_getShownInstr(int n)
{
    return enguide_isArrivalBehindExit(n) || enguide_isEntryBehindExit(n) ? n + 1 : n;
}

int enguide_findFirstInstrOfLeg(int leg, const GuideList *list)
{
    for (int i = 0; i < list->count && i < GDLIST_MAX; ++i)
        if (list->items[i].dest == leg) return i;
    return -1;
}

int enguide_getFirstInstrOfLeg(int leg) { return enguide_findFirstInstrOfLeg(leg, enguide_getList()); }

int enguide_getLastInstrOfLeg(int leg)
{
    int count = enguide_getInstrCount();
    if (count == 0) return -1;
    if (leg >= enjourney_getLegCount() - 1) return count - 1;
    int next = enguide_getFirstInstrOfLeg(leg + 1);
    return next < 0 ? -1 : next - 1;
}

int32_t enguide_getInstrDistance(int n) { return item(n) ? item(n)->distance : 0; }
int32_t enguide_getInstrTime(int n) { return item(n) ? item(n)->time : 0; }
uint32_t enguide_getInstrNode(int n) { return item(n) ? item(n)->node : 0; }
uint32_t enguide_getInstrFromSegment(int n) { return item(n) ? item(n)->from : 0; }
uint32_t enguide_getInstrToSegment(int n) { return item(n) ? item(n)->to : 0; }

int enguide_getInstrTurnStyle(int n)
{
    if (s_uturnDue) return GD_STYLE_UTURN;
    return item(n) ? item(n)->turnStyle : -1;
}

int enguide_isInstrRight(int n) { return item(n) && item(n)->direction == 1 ? 1 : 0; }
int enguide_isInstrLeft(int n) { return item(n) && item(n)->direction == -1 ? 1 : 0; }

int enguide_getInstrSharpness(int n)
{
    const GuideInstr *in = item(n);
    if (in == nullptr || in->turnStyle == GD_STYLE_CONTINUE) return 0;
    switch (in->grade) {
    case 4:
    case 5: return 3;
    case 1:
    case 2:
    case 7: return 1;
    case 8: return in->direction != 0 ? 1 : 0;
    case 6:
    case 9: return 0;
    default: return 2;
    }
}

int32_t enguide_getDistanceToInstr(int n)
{
    int32_t metres, seconds;
    distanceTime(n, &metres, &seconds);
    return metres;
}

int32_t enguide_getTimeToInstr(int n)
{
    int32_t metres, seconds;
    distanceTime(n, &metres, &seconds);
    return seconds;
}

void enguide_getTurnDetails(TurnDetails *out, int n) { fillTurnDetails(out, n, true); }
void enguide_getTurnDetailsNoName(TurnDetails *out, int n) { fillTurnDetails(out, n, false); }

int enguide_getInstrRoadName(char *out, int length, uint32_t segment, int32_t pathIndex, int leg)
{
    out[0] = '\0';
    if (length <= 0) return 0;
    segmentText(out, length, segment);
    const RoutePath *path = enjourney_getLegPath(leg);
    if (pathIndex < 0 || path == nullptr) return static_cast<int>(std::strlen(out));
    const GuideList *list = enguide_getList();
    int count = static_cast<int>(path->segments->count);
    int instr = junctionAhead(pathIndex, leg, list);
    if (out[0] != '\0') {
        namedAhead(out, length, segment, path, pathIndex, leg);
        return static_cast<int>(std::strlen(out));
    }
    // Follow the route while no instruction lies between; past one, only its next segment.
    for (int p = pathIndex + 1; p < count && out[0] == '\0'; ++p) {
        segmentText(out, length, path->segments->items[p]);
        if (junctionAhead(p, leg, list) != instr) break;
    }
    const GuideInstr *at = item(enguide_findInstrForSegment(pathIndex + 1, leg, list));
    if (out[0] == '\0' && at != nullptr && pathIndex + 2 < count &&
        (at->turnStyle == GD_STYLE_ENTER_ROUNDABOUT || at->turnStyle == GD_STYLE_EXIT))
        segmentText(out, length, path->segments->items[pathIndex + 2]);
    // An unnamed ring names the road its exit leads onto, as the exit itself does: the entry read
    // a bare "THIRD EXIT" where the exit's first metres are unnamed.
    const GuideInstr *exit = item(instr);
    if (out[0] == '\0' && exit != nullptr && exit->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT && exit->dest == leg &&
        exit->pathIndex + 1 < count)
        return enguide_getInstrRoadName(out, length, exit->to, exit->pathIndex + 1, leg);
    // Unnamed all the way to where the leg ends (an on-ramp to a place on its merge node): the
    // road the place was found on names it (else "Destination" stood bare).
    const Journey *journey = enjourney_get();
    if (out[0] == '\0' && journey != nullptr && static_cast<uint32_t>(leg) < journey->legCount &&
        instr == junctionAhead(count - 1, leg, list))
        segmentText(out, length, journey->legs[leg].end.segment);
    return static_cast<int>(std::strlen(out));
}

int enguide_getInstrPosition(int n, WorldPoint *out) { return item(n) ? enguide_getInstrPositionOf(item(n), out) : 0; }

int enguide_getEndHeading(const WorldPoint *points, int count, int *heading)
{
    if (count < 2) return 0;
    const WorldPoint &last = points[count - 1];
    int k = count - 2;
    while (k > 0 && points[k].x == last.x && points[k].y == last.y) --k;
    if (points[k].x == last.x && points[k].y == last.y) return 0;
    LocalPoint d;
    maplock_scaledDelta(&d, points[k].x, points[k].y, last.x, last.y);
    *heading = imath_atan2(d.y, d.x);
    return 1;
}

int enguide_getInstrApproachHeading(int n)
{
    const GuideInstr *in = item(n);
    if (in == nullptr) return 0;
    if (gdlist_isArrival(in)) {
        const RoutePath *path = enjourney_getLegPath(in->dest);
        int heading = 0;
        if (path != nullptr && path->endShape.count <= RTROUTE_SHAPE_POINTS &&
            enguide_getEndHeading(path->endShape.points, static_cast<int>(path->endShape.count), &heading))
            return heading;
    }
    if (in->node == 0) return 0;
    int h = enguide_getSegmentHeading(in->from, in->node);
    return h < 0 ? 0 : (h + 128) & 0xFF;
}

int32_t enguide_getDistanceFromRoute()
{
    if (maplock_isOnRoute()) return 0;
    int current = enjourney_getCurrentLeg();
    if (enjourney_getLegPath(current) == nullptr) return -1;
    WorldPoint at = maplock_getPosition();
    LocalPoint p;
    maplock_toLocal(&p.x, &p.y, at.x, at.y);
    uint32_t best = UINT32_MAX;
    int firstLeg = current > 0 && !enjourney_isLegRerouted(current) ? current - 1 : current;
    for (int leg = firstLeg; leg <= current; ++leg) {
        const RoutePath *path = enjourney_getLegPath(leg);
        for (uint32_t i = 0; path != nullptr && i < path->segments->count; ++i) {
            RoadSegment s;
            uint32_t address = path->segments->items[i];
            uint8_t *sector = road_findSector(address);
            RoadSectorLock lock(sector);
            if (!lock.held() || !road_decodeSegment(&s, sector, address)) continue;
            WorldPoint w[FMT_SEG_MAX_SHAPE + 2];
            int n = 0;
            if (road_getNodePosition(&w[n], s.end1)) ++n;
            int shapes = static_cast<int>((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
            for (int k = 0; k < shapes; ++k) w[n++] = road_getShapePoint(&s, sector, k);
            if (s.end2 != 0 && road_getNodePosition(&w[n], s.end2)) ++n;
            for (int k = 0; k + 1 < n; ++k) {
                LocalPoint a, b, nearest;
                maplock_toLocal(&a.x, &a.y, w[k].x, w[k].y);
                maplock_toLocal(&b.x, &b.y, w[k + 1].x, w[k + 1].y);
                uint32_t d2 = maplock_distToPiece(&nearest, a, b, p);
                if (d2 < best) best = d2;
            }
        }
    }
    uint32_t root = imath_sqrt(best);
    return root < static_cast<uint32_t>(kFarFromRoute) ? static_cast<int32_t>(root) : kFarFromRoute;
}

FW_RESET(resetQueries, FWRESET_GUIDANCE);

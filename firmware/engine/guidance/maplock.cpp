// Map matching's per-fix step, its settings and the local plane: the fix ring, the reference
// point that moves with the vehicle, and the current road refreshed after every fix.
#include "engine/guidance/maplock.h"

#include "engine/general/enlog.h"
#include "engine/general/gelookup.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplockstate.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtpath.h"
#include "platform/fwreset.h"

#include <algorithm>
#include <climits>
#include <cstring>

MapLockState g_maplock;

namespace {

constexpr MapLockTuning kDefaultTuning = {32768, 8, 4, 4096, 3072, 32768, 8192, 80};

void reexpress(MapLockRecord *records, int count)
{
    for (int i = 0; i < count; ++i)
        maplock_toLocal(&records[i].x, &records[i].y, records[i].longitude, records[i].latitude);
}

void fillFixRecord(MapLockRecord *fix)
{
    std::memset(fix, 0, sizeof *fix);
    fix->longitude = gpparse_getLongitude();
    fix->latitude = gpparse_getLatitude();
    maplock_toLocal(&fix->x, &fix->y, fix->longitude, fix->latitude);
    if (fix->x < -MAPLOCK_LOCAL_LIMIT || fix->x > MAPLOCK_LOCAL_LIMIT || fix->y < -MAPLOCK_LOCAL_LIMIT ||
        fix->y > MAPLOCK_LOCAL_LIMIT) {
        maplock_setReference(fix->latitude, fix->longitude);
        maplock_toLocal(&fix->x, &fix->y, fix->longitude, fix->latitude);
    }
    if (g_maplock.lock >= 0) {
        const MapLockRecord &lock = g_maplock.candidates[g_maplock.lock];
        fix->segID = lock.segID;
        fix->distToDestNode = lock.distToDestNode;
        fix->destNodeID = lock.destNodeID;
    } else if (g_maplock.held.valid) {
        // A lock lost (the card taken out, the engine restarted) comes back on the road and
        // heading it had, not on whichever road a wandering fix of a standing car lies nearest.
        fix->segID = g_maplock.held.segID;
        fix->distToDestNode = g_maplock.held.distToDestNode;
        fix->destNodeID = g_maplock.held.destNodeID;
    }
    fix->speed = gpparse_getSpeedMmps();
    // A course of "none" (3600001) still gives some heading; the speed decides how much it counts.
    uint32_t course = static_cast<uint32_t>(gpparse_getCourse());
    // A first lock of a standing car that drove while nothing matched (the map screen opened
    // later) faces the way it drove, not its receiver's noise.
    if (g_maplock.lock < 0 && !g_maplock.held.valid && fix->speed < MAPLOCK_MOVING_MMPS &&
        gpparse_getDrivenCourse() != GPS_NO_COURSE)
        course = static_cast<uint32_t>(gpparse_getDrivenCourse());
    fix->heading = static_cast<int16_t>((uint64_t(course) * 256u / 3600000u) & 0xFF);
    fix->pathIndex = -1;
    fix->pathId = -1;
}

void refreshRoad()
{
    NamedLocation &road = g_maplock.road;
    if (g_maplock.lock < 0) {
        road.name[0] = '\0';
        return;
    }
    const MapLockRecord &lock = g_maplock.candidates[g_maplock.lock];
    road.x = lock.longitude;
    road.y = lock.latitude;
    road.houseNumber = static_cast<int16_t>(lock.heading & 0xFF);
    char name[ROAD_NAME_SIZE + 1] = {};
    char number[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(lock.segID, name, number);
    const char *shown = (name[0] == '\0' || number[0] == '#') ? number : name;
    std::strncpy(road.name, shown, RTLOCATION_NAME_SIZE - 1);
    road.name[RTLOCATION_NAME_SIZE - 1] = '\0';
}

constexpr int64_t kProgressScatter = 60; // metres

// A route just planned from where the car is begins there: a later pass of the route through
// the same place (a route that leaves a junction and comes back to it) is out of reach until the
// car has driven up to it, else a car standing at its start took the lock there and was shown the
// route's end. Once per path of the current leg, at its first fix.
void startProgress(const MapLockRecord *fix)
{
    constexpr int64_t kNearStart = 30; // metres
    MapLockProgress &p = g_maplock.progress;
    int32_t leg = enjourney_getCurrentLeg();
    const RoutePath *path = enjourney_getLegPath(leg);
    if (path == nullptr || path->segments == nullptr || path->segments->count == 0) return;
    int32_t id = static_cast<int32_t>(path_getId(path));
    if (p.started && p.startedPathId == id) return;
    p.started = 1;
    p.startedPathId = id;
    const SegmentShape &first = path->startShape.count > 0 ? path->startShape : path->endShape;
    if (first.count == 0) return;
    int32_t x, y;
    maplock_toLocal(&x, &y, first.points[0].x, first.points[0].y);
    int64_t dx = int64_t(x) - fix->x, dy = int64_t(y) - fix->y;
    if (dx * dx + dy * dy > kNearStart * kNearStart) return;
    p.valid = 1;
    p.leg = leg;
    p.index = 0;
    p.pathId = id;
    p.reach = kProgressScatter;
}

// The last place on the route the car was matched to, and the metres it may have driven since:
// twice the faster of the two speeds over each elapsed time, after a margin for the receiver's
// scatter. Kept through fixes matched off the route, forgotten with the route or a long gap.
void noteProgress(int32_t dt, const MapLockRecord *fix)
{
    MapLockProgress &p = g_maplock.progress;
    const RoutePath *path = p.valid ? enjourney_getLegPath(p.leg) : nullptr;
    if (path == nullptr || static_cast<int32_t>(path_getId(path)) != p.pathId || dt >= MAPLOCK_DR_LIMIT_MS) {
        p.valid = 0;
        startProgress(fix);
        return;
    }
    int64_t v = fix->speed;
    if (g_maplock.lock >= 0 && g_maplock.candidates[g_maplock.lock].speed > v) v = g_maplock.candidates[g_maplock.lock].speed;
    p.reach += 2 * int64_t(dt) * (v < 0 ? 0 : v) / 1000000;
}

void takeProgress(const MapLockRecord &lock)
{
    MapLockProgress &p = g_maplock.progress;
    if (lock.pathIndex >= 0) p = {1, lock.leg, lock.pathIndex, lock.pathId, kProgressScatter, p.started, p.startedPathId};
}

// The held road stands in for the previous lock only where the fix still finds it, its node
// among its ends, and the car has not gone from there. With no road around at all (the card
// out) it waits for the maps.
void checkHeld(MapLockRecord *fix)
{
    constexpr int64_t kHeldMetres = 30;
    MapLockHeld &h = g_maplock.held;
    if (g_maplock.lock >= 0 || !h.valid) return;
    if (g_maplock.segmentCount == 0) {
        fix->segID = fix->destNodeID = 0;
        fix->distToDestNode = 0;
        return;
    }
    int c = maplock_findSegment(h.segID);
    int32_t x, y;
    maplock_toLocal(&x, &y, h.position.x, h.position.y);
    int64_t dx = int64_t(x) - fix->x, dy = int64_t(y) - fix->y;
    bool found = c >= 0 && (maplock_entryNode(g_maplock.segments[c].startNode) == h.destNodeID ||
                            maplock_entryNode(g_maplock.segments[c].endNode) == h.destNodeID);
    if (found && dx * dx + dy * dy <= kHeldMetres * kHeldMetres) return;
    h.valid = 0;
    g_maplock.entry = {};
    g_maplock.trail = {};
    fix->segID = fix->destNodeID = 0;
    fix->distToDestNode = 0;
}

// A standing car's lock near the node it came to, on another road there or turned round on its
// own, stands for the road it came by: a route planned from the lock (a card change plans it
// again at once) took the node as reached some other way, and went straight through a ban.
void noteEntry(const MapLockRecord &lock, const MapLockRecord *fix)
{
    constexpr uint32_t kScatter = 15; // metres from the node
    MapLockEntry &e = g_maplock.entry;
    RoadSegment s;
    bool other = lock.segID != e.segID || lock.destNodeID != e.node;
    if (fix->speed < MAPLOCK_MOVING_MMPS && e.valid && other && road_getSegment(&s, lock.segID)) {
        uint32_t behind = s.end1 == lock.destNodeID ? s.end2 : s.end1;
        uint32_t fromNode = s.length > lock.distToDestNode ? s.length - lock.distToDestNode : 0;
        e.onNode = (behind == e.node && fromNode <= kScatter) ||
                   (lock.destNodeID == e.node && lock.distToDestNode <= kScatter);
        if (e.onNode) return;
    }
    e = {1, 0, lock.segID, lock.destNodeID};
}

// `segID` heading for `node` put at the head of the trail, before its entries from `from` on
// (none when negative).
void pushTrail(MapLockTrail &t, int from, uint32_t segID, uint32_t node)
{
    int kept = from < 0 ? 0 : std::min(t.count - from, MAPLOCK_TRAIL - 1), src = from < 0 ? 0 : from;
    std::memmove(t.segID + 1, t.segID + src, sizeof(uint32_t) * static_cast<size_t>(kept));
    std::memmove(t.node + 1, t.node + src, sizeof(uint32_t) * static_cast<size_t>(kept));
    t.segID[0] = segID;
    t.node[0] = node;
    t.count = static_cast<uint8_t>(kept + 1);
}

// The one road near the car from node a to node b, 0 if none or several.
uint32_t roadBetween(uint32_t a, uint32_t b)
{
    uint32_t found = 0;
    for (int i = 0; i < g_maplock.segmentCount; ++i) {
        const CandidateSegment &c = g_maplock.segments[i];
        uint32_t p = maplock_entryNode(c.startNode), q = maplock_entryNode(c.endNode);
        if (!((p == a && q == b) || (p == b && q == a))) continue;
        if (found != 0 && found != c.segID) return 0;
        found = c.segID;
    }
    return found;
}

// The lock's road put at the head of the trail. A road that goes on from the node an earlier one
// headed for follows that one, and one a road beyond the head's node follows the road between
// (a short road the lock passed over between two fixes); a standing car's lock drifting back
// onto a road of the trail goes back to it; any other road starts the trail afresh (or,
// standing, leaves it be).
void noteTrail(const MapLockRecord &lock, const MapLockRecord *fix)
{
    MapLockTrail &t = g_maplock.trail;
    bool standing = fix->speed < MAPLOCK_MOVING_MMPS;
    RoadSegment s;
    if ((t.count > 0 && t.segID[0] == lock.segID && t.node[0] == lock.destNodeID) || !road_getSegment(&s, lock.segID))
        return;
    int from = -1;
    for (int k = 0; k < t.count && from < 0; ++k) {
        if (standing && t.segID[k] == lock.segID && t.node[k] == lock.destNodeID) {
            std::memmove(t.segID, t.segID + k, sizeof(uint32_t) * static_cast<size_t>(t.count - k));
            std::memmove(t.node, t.node + k, sizeof(uint32_t) * static_cast<size_t>(t.count - k));
            t.count = static_cast<uint8_t>(t.count - k);
            return;
        }
        if (t.node[k] != lock.destNodeID && (s.end1 == t.node[k] || s.end2 == t.node[k])) from = k;
    }
    uint32_t in = s.end1 == lock.destNodeID ? s.end2 : s.end1, between = 0;
    if (from < 0 && t.count > 0 && in != t.node[0] && (between = roadBetween(t.node[0], in)) != 0) {
        pushTrail(t, 0, between, in);
        from = 0;
    }
    // A car turning slowly off at a junction leaves the lock a few fixes on the road straight on
    // there, at its first metres; then at the next node it was never driven: the road between
    // the junction and that node was.
    constexpr uint32_t kStartMetres = 15;
    RoadSegment head;
    if (from < 0 && t.count > 1 && fix->segID == t.segID[0] && fix->destNodeID == t.node[0] &&
        road_getSegment(&head, t.segID[0]) && head.length <= fix->distToDestNode + kStartMetres &&
        (between = roadBetween(t.node[1], in)) != 0) {
        pushTrail(t, 1, between, in);
        from = 0;
    }
    if (from < 0 && standing && t.count > 0) return;
    pushTrail(t, from, lock.segID, lock.destNodeID);
}

// Below driving speed the receiver's course is noise, but where its lock goes along the road is
// not: a car that crept 12 m one way along its road travels that way, also once it stopped there,
// whichever way the road's rules or its last lock said (else one that crept the wrong way into a
// one-way, or turned on a street, stood for a car facing the road's way, and was told the turn
// behind it).
void noteCreep(MapLockRecord *lock, const MapLockRecord *fix)
{
    constexpr int32_t kCreepMetres = 12, kCreepMmps = 1000;
    RoadSegment s;
    if (!road_getSegment(&s, lock->segID) || (lock->destNodeID != s.end1 && lock->destNodeID != s.end2) ||
        s.end1 == s.end2) {
        g_maplock.creepSegment = 0;
        return;
    }
    int32_t along = lock->destNodeID == s.end1 ? lock->distToDestNode
                                                : static_cast<int32_t>(s.length) - lock->distToDestNode;
    if (fix->speed >= MAPLOCK_MOVING_MMPS || g_maplock.creepSegment != lock->segID) {
        g_maplock.creepSegment = lock->segID;
        g_maplock.creepFrom = along;
        g_maplock.creepToward = 0;
        return;
    }
    int32_t moved = along - g_maplock.creepFrom;
    if (fix->speed >= kCreepMmps && (moved >= kCreepMetres || moved <= -kCreepMetres))
        g_maplock.creepToward = moved > 0 ? s.end2 : s.end1;
    if (g_maplock.creepToward == 0) return;
    g_maplock.travelKnown = 1;
    if (lock->destNodeID == g_maplock.creepToward) return;
    int32_t left = static_cast<int32_t>(s.length) - lock->distToDestNode;
    lock->destNodeID = g_maplock.creepToward;
    lock->distToDestNode = static_cast<uint16_t>(left < 0 ? 0 : left);
}

void chooseLock(const MapLockRecord *fix)
{
    bool fresh = g_maplock.lock < 0;
    g_maplock.candidateCount = 0;
    g_maplock.lock = -1;
    int chosen = g_maplock.drCount > 0 ? maplock_lockWithDr(fix) : maplock_lockFresh(fix);
    g_maplock.lock = chosen;
    if (chosen < 0) return;
    const MapLockRecord &lock = g_maplock.candidates[chosen];
    g_maplock.lastLock = {lock.longitude, lock.latitude};
    takeProgress(lock);
    MapLockHeld &h = g_maplock.held;
    // A standing car's course is noise: only a lock driven to, or kept since, knows which way
    // the car travels.
    // A first lock at rest knows the way only of a receiver that drove since the unit started
    // (matching runs with the map screen; the trip computer sees every fix).
    if (fix->speed >= MAPLOCK_MOVING_MMPS) g_maplock.travelKnown = 1;
    else if (fresh && h.valid) g_maplock.travelKnown = h.segID == lock.segID && h.destNodeID == lock.destNodeID ? h.travelKnown : 0;
    else if (fresh) g_maplock.travelKnown = entrip_getMaxSpeed() >= MAPLOCK_MOVING_MMPS / 1000 ? 1 : 0;
    if (fresh) g_maplock.creepSegment = 0; // crept from where it is matched afresh
    noteCreep(&g_maplock.candidates[chosen], fix);
    h = {1, g_maplock.travelKnown, lock.segID, lock.destNodeID, lock.distToDestNode, g_maplock.lastLock};
    noteEntry(lock, fix);
    noteTrail(lock, fix);
}

void resetAll()
{
    std::memset(&g_maplock, 0, sizeof g_maplock);
    g_maplock.lock = -1;
    g_maplock.lastTime = MAPLOCK_NO_TIME;
    g_maplock.tuning = kDefaultTuning;
    g_maplock.searchRadius = 2000;
    g_maplock.enabled = 1;
    g_maplock.road.x = g_maplock.road.y = -1;
    g_maplock.road.houseNumber = RTLOCATION_NONE;
    maplock_setReference(0, 0);
}

int hasFix() { return gpparse_isFixValid() ? 1 : 0; }
int32_t distToDestNode() { return maplock_getLastFix()->distToDestNode; }

int lockRoad(RtVehicleRoad *out)
{
    if (!maplock_isLocked()) return 0;
    const MapLockEntry &e = g_maplock.entry;
    *out = {maplock_getSegment(), maplock_getDestNode(), maplock_getDistToDestNode(), maplock_getPosition(),
            static_cast<uint8_t>(maplock_isTravelKnown()), 0, {}};
    if (e.onNode) {
        out->segment = e.segID;
        out->nodeAhead = e.node;
        out->metresToNode = 0;
    }
    const MapLockTrail &t = g_maplock.trail;
    for (int k = 0; k < t.count; ++k) {
        if (t.segID[k] != out->segment || t.node[k] != out->nodeAhead) continue;
        for (int i = k + 1; i < t.count && out->behindCount < RTLOCATION_BEHIND; ++i)
            out->behind[out->behindCount++] = t.segID[i];
        break;
    }
    return 1;
}

// What the routing engine reads of the vehicle when it starts or recalculates a route.
const RtVehicleSource kVehicleSource = {maplock_isLocked,      maplock_getSpeed,
                                        hasFix,                gpparse_getSpeedMps,
                                        maplock_getCurrentLegPathIndex, distToDestNode,
                                        lockRoad};

} // namespace

int32_t maplock_clamp32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int maplock_init()
{
    // The map engine restarts with a card change: the car still stands where it stood.
    MapLockHeld held = g_maplock.held;
    MapLockEntry entry = g_maplock.entry;
    MapLockResume resume = g_maplock.resume;
    MapLockTrail trail = g_maplock.trail;
    maplock_reset();
    g_maplock.held = held;
    g_maplock.resume = resume;
    g_maplock.trail = trail;
    g_maplock.entry = {entry.valid, 0, entry.segID, entry.node};
    g_maplock.enabled = 1;
    g_maplock.tuning = kDefaultTuning;
    g_maplock.searchRadius = 2000;
    g_maplock.levelShift = 0;
    rtapibase_setVehicleSource(&kVehicleSource);
    return 1;
}

int maplock_reset()
{
    g_maplock.drCount = 0;
    g_maplock.candidateCount = 0;
    g_maplock.lastTime = MAPLOCK_NO_TIME;
    g_maplock.fix = 0;
    g_maplock.lock = -1;
    g_maplock.progress = {};
    g_maplock.travelKnown = 0;
    g_maplock.creepSegment = 0;
    g_maplock.held = {};
    g_maplock.entry = {};
    g_maplock.resume = {};
    g_maplock.trail = {};
    return 1;
}

int maplock_update()
{
    if (!g_maplock.enabled) {
        g_maplock.lock = -1;
        g_maplock.candidateCount = 0;
        g_maplock.road.name[0] = '\0';
        return -1;
    }
    int32_t now = gpparse_getTimeOfDay();
    if (gpparse_isFixValid() && now != g_maplock.lastTime && now >= 0 && now < MAPLOCK_DAY_MS) {
        int32_t dt;
        if (g_maplock.lastTime == MAPLOCK_NO_TIME) {
            maplock_setReference(gpparse_getLatitude(), gpparse_getLongitude());
            dt = 1000;
        } else if (now < g_maplock.lastTime) {
            dt = now - g_maplock.lastTime + MAPLOCK_DAY_MS;
        } else {
            dt = now - g_maplock.lastTime;
        }
        g_maplock.lastTime = now;
        g_maplock.fix = (g_maplock.fix + 1) % MAPLOCK_FIX_RING;
        MapLockRecord *fix = &g_maplock.fixes[g_maplock.fix];
        fillFixRecord(fix);
        noteProgress(dt, fix);
        maplock_deadReckon(dt, fix);
        maplock_findCandidates(fix);
        maplock_takeResume(fix);
        checkHeld(fix);
        chooseLock(fix);
    }
    refreshRoad();
    return g_maplock.lock >= 0 ? 1 : 0;
}

void maplock_setTuning(int32_t base, int32_t distanceWeight, int32_t headingWeight, int32_t sameSegmentBonus,
                       int32_t onRouteBonus, int32_t wrongWayPenalty, int32_t classPenalty, int32_t currentLegBonus)
{
    g_maplock.tuning = {base,         distanceWeight,  headingWeight, sameSegmentBonus,
                        onRouteBonus, wrongWayPenalty, classPenalty,  currentLegBonus};
}

MapLockTuning maplock_getTuning() { return g_maplock.tuning; }
void maplock_setSearchRadius(int32_t metres) { g_maplock.searchRadius = metres; }
int32_t maplock_getSearchRadius() { return g_maplock.searchRadius; }
void maplock_setEnabled(int flag) { g_maplock.enabled = flag ? 1 : 0; }
int maplock_isEnabled() { return g_maplock.enabled; }
int maplock_getLevelShift() { return g_maplock.levelShift; }
uint32_t maplock_getNodesExplored() { return g_maplock.nodesExplored; }

void maplock_toLocal(int32_t *x, int32_t *y, int32_t longitude, int32_t latitude)
{
    *x = maplock_clamp32(((int64_t(longitude) - g_maplock.reference.x) * g_maplock.kx) >> 12);
    *y = maplock_clamp32((int64_t(g_maplock.ky) * (int64_t(latitude) - g_maplock.reference.y)) >> 12);
}

void maplock_fromLocal(int32_t *longitude, int32_t *latitude, int32_t x, int32_t y)
{
    *longitude =
        g_maplock.kx == 0 ? INT32_MAX : maplock_clamp32(int64_t(x) * 4096 / g_maplock.kx + g_maplock.reference.x);
    *latitude =
        g_maplock.ky == 0 ? INT32_MAX : maplock_clamp32(int64_t(y) * 4096 / g_maplock.ky + g_maplock.reference.y);
}

void maplock_setReference(int32_t latitude, int32_t longitude)
{
    g_maplock.reference = {longitude, latitude};
    g_maplock.kx = gelookup_cosLatitude(gelookup_latitudeBand(latitude));
    g_maplock.ky = gelookup_cosLatitude(0);
    // Guidance moves the plane when it rebuilds its list: nothing held may stay in the old one.
    reexpress(g_maplock.fixes, MAPLOCK_FIX_RING);
    reexpress(g_maplock.candidates, g_maplock.candidateCount);
    reexpress(g_maplock.dr, g_maplock.drCount);
    for (int i = 0; i < g_maplock.pointCount; ++i)
        maplock_toLocal(&g_maplock.points[i].x, &g_maplock.points[i].y, g_maplock.pointWorld[i].x,
                        g_maplock.pointWorld[i].y);
}

WorldPoint maplock_getReference() { return g_maplock.reference; }

void maplock_scaledDelta(LocalPoint *out, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int64_t kx = gelookup_cosLatitude(gelookup_latitudeBand(y2)), ky = gelookup_cosLatitude(0);
    out->x = maplock_clamp32(((int64_t(x2) - x1) * kx) >> 12);
    out->y = maplock_clamp32(((int64_t(y2) - y1) * ky) >> 12);
}

void maplock_setWorldFromLocal(MapLockRecord *r) { maplock_fromLocal(&r->longitude, &r->latitude, r->x, r->y); }

static void resetMapLock() { resetAll(); }
FW_RESET(resetMapLock, FWRESET_GUIDANCE);

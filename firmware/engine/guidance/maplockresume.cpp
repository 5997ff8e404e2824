// Map matching across a power-off: the place and way of travel a car stands at, for storing, and
// the stored ones taken back by the first fix after the start, so that a car standing on a
// junction is routed from the road it came by, as it was before the unit was switched off.
#include "engine/general/gemath.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/maplockstate.h"

namespace {

constexpr int64_t kResumeMetres = 15;       // a standing receiver's scatter
constexpr int32_t kResumeSpeedMmps = 10000; // the stored heading weighs as a driving car's

// A car held on a node's other road (its lock drifted there) came by the entry's road: the
// node's place and that road's heading into it.
bool entryTravel(WorldPoint *position, int *heading)
{
    const MapLockEntry &e = g_maplock.entry;
    int c = e.valid && e.onNode ? maplock_findSegment(e.segID) : -1;
    if (c < 0) return false;
    const CandidateSegment &s = g_maplock.segments[c];
    if (s.endPoint - s.firstPoint < 2) return false;
    int node, before;
    if (s.endNode >= 0 && maplock_entryNode(s.endNode) == e.node) node = s.endPoint - 1, before = node - 1;
    else if (maplock_entryNode(s.startNode) == e.node) node = s.firstPoint, before = node + 1;
    else return false;
    const LocalPoint &a = g_maplock.points[before], &b = g_maplock.points[node];
    *heading = imath_atan2(b.y - a.y, b.x - a.x);
    *position = g_maplock.pointWorld[node];
    return true;
}

// Best of the candidate segments for a car at the stored place driving the stored way. Of equal
// scores the road that brings it to its node wins: at the node itself the road it came by and the
// one straight on out of it score alike, and the car had not yet driven on.
bool resolve(const MapLockResume &r, MapLockRecord *best)
{
    MapLockRecord probe{};
    maplock_toLocal(&probe.x, &probe.y, r.position.x, r.position.y);
    probe.longitude = r.position.x;
    probe.latitude = r.position.y;
    probe.heading = r.heading;
    probe.speed = kResumeSpeedMmps;
    probe.pathIndex = probe.pathId = -1;
    bool found = false;
    for (int i = 0; i < g_maplock.segmentCount; ++i) {
        MapLockRecord scored{};
        if (maplock_scoreSegment(&probe, i, &scored) <= 0) continue;
        if (found && (scored.score < best->score ||
                      (scored.score == best->score && scored.distToDestNode >= best->distToDestNode)))
            continue;
        *best = scored;
        found = true;
    }
    return found;
}

} // namespace

int maplock_getStanding(WorldPoint *position, int *heading)
{
    if (!maplock_isLocked()) return 0;
    *position = g_maplock.lastLock;
    *heading = maplock_isTravelKnown() ? maplock_getHeading() : -1;
    if (*heading >= 0) entryTravel(position, heading);
    return 1;
}

void maplock_setResume(WorldPoint position, int heading)
{
    g_maplock.resume = {1, static_cast<uint8_t>(heading & 0xFF), position};
}

void maplock_takeResume(MapLockRecord *fix)
{
    MapLockResume r = g_maplock.resume;
    g_maplock.resume = {};
    if (!r.valid || g_maplock.lock >= 0 || g_maplock.held.valid) return;
    if (fix->speed >= MAPLOCK_MOVING_MMPS || entrip_getMaxSpeed() >= MAPLOCK_MOVING_MMPS / 1000) return;
    int32_t x, y;
    maplock_toLocal(&x, &y, r.position.x, r.position.y);
    int64_t dx = int64_t(x) - fix->x, dy = int64_t(y) - fix->y;
    if (dx * dx + dy * dy > kResumeMetres * kResumeMetres) return;
    MapLockRecord road{};
    if (!resolve(r, &road)) return;
    // Held as a card change holds a lock: the fixes that follow keep this road while they find it.
    g_maplock.held = {1, 1, road.segID, road.destNodeID, road.distToDestNode, r.position};
    g_maplock.entry = {1, 0, road.segID, road.destNodeID};
    fix->segID = road.segID;
    fix->destNodeID = road.destNodeID;
    fix->distToDestNode = road.distToDestNode;
}

// Queries on the map lock: position, speed, heading and road of the last lock, where it lies
// on the route and whether the route changed under it, and the current road's name.
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/maplockstate.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtpath.h"

#include <cstring>

namespace {

// Resolves the lock index afresh on each call, so a negative or out-of-range index reads as no
// lock. The pointer refers to the live candidate table, not to a copy.
const MapLockRecord *lock()
{
    int i = g_maplock.lock;
    return i >= 0 && i < g_maplock.candidateCount ? &g_maplock.candidates[i] : nullptr;
}

// The buffer behind out must hold ROAD_NAME_SIZE + 1 bytes: strncpy pads short names with zeros up
// to the full size, and the terminator goes one past that.
void copyName(char *out, const char *name)
{
    std::strncpy(out, name, ROAD_NAME_SIZE);
    out[ROAD_NAME_SIZE] = '\0';
}

// One of the lock segment's names (0 the name, 1 the number) into out, the other into the
// road text buffer.
void namesInto(char *out, int which)
{
    // Zeroed so that without a lock both texts come out empty.
    char names[2][ROAD_NAME_SIZE + 1] = {};
    if (lock() != nullptr) road_getSegmentNames(lock()->segID, names[0], names[1]);
    copyName(out, names[which]);
    // With which = 1, out gets the number and the shared road text gets the name, replacing
    // whatever maplock_getRoadNameText left there.
    std::strncpy(g_maplock.roadText, names[1 - which], MAPLOCK_ROAD_TEXT_SIZE - 1);
    g_maplock.roadText[MAPLOCK_ROAD_TEXT_SIZE - 1] = '\0';
}

} // namespace

int maplock_isLocked() { return lock() != nullptr ? 1 : 0; }
// Answers even without a lock, so callers that need a current place test maplock_isLocked first,
// as maplock_getStanding does.
WorldPoint maplock_getPosition() { return g_maplock.lastLock; }
// Whole metres per second, the fraction dropped: 13900 mm/s gives 13.
int32_t maplock_getSpeed() { return lock() ? lock()->speed / 1000 : 0; }
// A full turn is 256 steps; the mask wraps any value into 0 to 255, so -64 reads as 192.
int maplock_getHeading() { return lock() ? lock()->heading & 0xFF : 0; }
uint32_t maplock_getSegment() { return lock() ? lock()->segID : 0; }
int32_t maplock_getShapeIndex() { return lock() ? lock()->shapeIndex : 0; }
int32_t maplock_getDistToDestNode() { return lock() ? lock()->distToDestNode : 0; }
uint32_t maplock_getDestNode() { return lock() ? lock()->destNodeID : 0; }
int maplock_getRoadClass() { return lock() ? lock()->roadClass : -1; }
int maplock_isHeadingFromRoad() { return lock() ? lock()->headingFromRoad : 0; }
int maplock_isTravelKnown() { return lock() ? g_maplock.travelKnown : 0; }

// Returns 1 when the lock can still be used, 0 when there is none or its route path is gone or
// replaced. An off-route lock refers to no path and so passes.
int maplock_checkStale()
{
    const MapLockRecord *l = lock();
    if (l == nullptr) return 0;
    if (!l->onRoute) return 1;
    const RoutePath *path = enjourney_getLegPath(l->leg);
    if (path == nullptr) return 0;
    int32_t id = static_cast<int32_t>(path_getId(path));
    // The path index was recorded against the path with this id; after a reroute the same index
    // could mean another segment.
    if (id == l->pathId) return 1;
    ENLOG_WARN_LIMIT(LOG_CH_GUIDANCE, 5, "Stale maplock. Old path = %d, new path = %d\n", l->pathId, id);
    return 0;
}

// The check also passes off-route locks, hence the second test; it fails without a lock, so the
// dereference is never reached on null.
int maplock_isOnRoute() { return maplock_checkStale() && lock()->onRoute ? 1 : 0; }

int maplock_getRouteLeg(int32_t *leg)
{
    if (!maplock_isOnRoute()) return 0;
    *leg = lock()->leg;
    return 1;
}

int32_t maplock_getRoutePathIndex(int32_t *leg)
{
    if (!maplock_getRouteLeg(leg)) return -1;
    return lock()->pathIndex;
}

int32_t maplock_getCurrentLegPathIndex()
{
    int32_t leg;
    int32_t index = maplock_getRoutePathIndex(&leg);
    // The lock may lie on the leg before the current one, whose index means nothing here. leg is
    // set only when index is not negative, so the order of the tests matters.
    return index >= 0 && leg == enjourney_getCurrentLeg() ? index : -1;
}

int maplock_getHeadingToLegEnd()
{
    const RoutePath *path = enjourney_getLegPath(enjourney_getCurrentLeg());
    if (path == nullptr || path->segments->count == 0 || path->endShape.count == 0) return maplock_getHeading();
    // The count may exceed the points stored, so it is capped before indexing the last one.
    uint32_t n = path->endShape.count > RTROUTE_SHAPE_POINTS ? RTROUTE_SHAPE_POINTS : path->endShape.count;
    const WorldPoint &end = path->endShape.points[n - 1];
    int32_t x0, y0, x1, y1;
    maplock_toLocal(&x0, &y0, g_maplock.lastLock.x, g_maplock.lastLock.y);
    maplock_toLocal(&x1, &y1, end.x, end.y);
    return imath_atan2(y1 - y0, x1 - x0);
}

const char *maplock_getRoadNameText()
{
    // Cleared first so that no lock yields an empty string rather than the previous text. The
    // returned buffer is shared and changes with the next name query.
    g_maplock.roadText[0] = '\0';
    if (lock() != nullptr) road_formatName(g_maplock.roadText, g_maplock.road.name);
    return g_maplock.roadText;
}

void maplock_getRoadName(char *out) { namesInto(out, 0); }
void maplock_getRoadNumber(char *out) { namesInto(out, 1); }

int maplock_describeRoad(RoadInfo *out) { return engeo_describePosition(out, &g_maplock.road); }
void maplock_getCurrentLocation(NamedLocation *out) { *out = g_maplock.road; }
int maplock_getCandidateCount() { return g_maplock.candidateCount & 0xFF; }

int32_t maplock_getCandidateScore(int i)
{
    return i >= 0 && i < g_maplock.candidateCount ? g_maplock.candidates[i].score & 0xFFFF : 0;
}

const MapLockRecord *maplock_getLastFix() { return &g_maplock.fixes[g_maplock.fix]; }
int maplock_getCandidateSegmentCount() { return g_maplock.segmentCount; }

const CandidateSegment *maplock_getCandidateSegment(int i)
{
    return i >= 0 && i < g_maplock.segmentCount ? &g_maplock.segments[i] : nullptr;
}

uint32_t maplock_getNodeAddress(int entry) { return maplock_entryNode(entry); }

const MapLockRecord *maplock_getCandidate(int i)
{
    return i >= 0 && i < g_maplock.candidateCount ? &g_maplock.candidates[i] : nullptr;
}

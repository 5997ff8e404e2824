// Map matching: each new GPS fix placed on the road network around it, carried forward from the
// previous fix by dead reckoning, scored by distance, heading, continuity and the route; and
// the queries on the lock that guidance, the screens and the routing interface read.
//
// Everything works in a local plane in metres around a reference point: longitude differences
// scaled by the reference latitude's band factor, latitude differences by the equator's.
#pragma once

#include "engine/mapdata/worldpoint.h"
#include "engine/routing/rtlocation.h"

#include <cstdint>

struct RoadInfo;

constexpr int MAPLOCK_FIX_RING = 10;
constexpr int MAPLOCK_MAX_SEGMENTS = 200;
constexpr int MAPLOCK_MAX_NODES = 150;
constexpr int MAPLOCK_NODES_ACCEPTED = 148; // a segment brings up to two entries
constexpr int MAPLOCK_MAX_POINTS = 600;
constexpr int MAPLOCK_POINTS_ACCEPTED = 598;
constexpr int MAPLOCK_MAX_CANDIDATES = 40;
constexpr int MAPLOCK_NODE_SEGMENTS = 16;
// Nodes dead reckoning may explore for one fix: the walk branches at every node, so a dense
// network multiplies it; past the budget the fix is matched fresh.
constexpr uint32_t MAPLOCK_NODE_BUDGET = 1000000;
constexpr int32_t MAPLOCK_NO_TIME = 86400001;
constexpr int32_t MAPLOCK_DAY_MS = 86400000;
constexpr int32_t MAPLOCK_LOCAL_LIMIT = 32767; // metres from the reference before it moves
constexpr int MAPLOCK_ROAD_TEXT_SIZE = 80;
constexpr int32_t MAPLOCK_MOVING_MMPS = 5000; // below: the road decides the heading, not the receiver
constexpr int32_t MAPLOCK_DR_LIMIT_MS = 10000; // older candidates are not carried forward

// One record serves as fix record, lock candidate and dead-reckoned record.
struct MapLockRecord {
    int32_t x, y;    // local plane, metres
    int16_t heading; // 8-bit heading in the low byte
    int32_t speed;   // mm/s
    uint32_t segID;  // fix record: the previous lock's segment
    int32_t shapeIndex;
    int32_t longitude, latitude;
    uint16_t distToDestNode; // metres along the segment
    uint32_t destNodeID;
    uint8_t headingFromRoad;
    int8_t roadClass;
    uint8_t onRoute;
    int32_t score;
    int32_t pathId;
    int32_t leg;
    int32_t pathIndex; // -1 off route
};

struct CandidateSegment {
    uint32_t segID;
    int16_t firstPoint, endPoint; // [first, end) in the point table
    int16_t startNode, endNode;   // node entries; endNode -1 when the segment has no end node
    uint8_t blockedTowardEnd, blockedTowardStart;
    int8_t roadClass;
};

struct NodeEntry {
    uint32_t node;
    int16_t count;
    int16_t segments[MAPLOCK_NODE_SEGMENTS]; // candidate segment indexes
};

struct MapLockTuning {
    int32_t base, distanceWeight, headingWeight, sameSegmentBonus, onRouteBonus, wrongWayPenalty, classPenalty,
        currentLegBonus;
};

struct LocalPoint {
    int32_t x, y;
};

int maplock_init();
int maplock_reset();
int maplock_update();
void maplock_setTuning(int32_t base, int32_t distanceWeight, int32_t headingWeight, int32_t sameSegmentBonus,
                       int32_t onRouteBonus, int32_t wrongWayPenalty, int32_t classPenalty, int32_t currentLegBonus);
MapLockTuning maplock_getTuning();
void maplock_setSearchRadius(int32_t metres);
int32_t maplock_getSearchRadius();
void maplock_setEnabled(int flag);
int maplock_isEnabled();

// The local plane. Products and sums are 64-bit, so a fix far from the reference gives its
// true (clamped) offset and never wraps back into range.
void maplock_toLocal(int32_t *x, int32_t *y, int32_t longitude, int32_t latitude);
void maplock_fromLocal(int32_t *longitude, int32_t *latitude, int32_t x, int32_t y);
// Moves the plane; every held record and point is re-expressed from its world position.
void maplock_setReference(int32_t latitude, int32_t longitude);
WorldPoint maplock_getReference();
// Second minus first world position in metres, by the second's latitude band (x) and the
// equator's (y).
void maplock_scaledDelta(LocalPoint *out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Squared distance from p to the piece a-b (saturated at 2^32 - 1) and its nearest point.
uint32_t maplock_distToPiece(LocalPoint *nearest, const LocalPoint &a, const LocalPoint &b, const LocalPoint &p);

// Steps of the per-fix work, public for tests and the benchmark.
int maplock_deadReckon(int32_t dt, const MapLockRecord *fix);
int maplock_findCandidates(const MapLockRecord *fix);
int32_t maplock_scorePoint(uint32_t d2, int h, const CandidateSegment *c, int32_t v, uint32_t fixSegID,
                           uint32_t nodeHeadingFor, int32_t leg, int32_t pathIndex);
int32_t maplock_scoreSegment(const MapLockRecord *fix, int candidate, MapLockRecord *out);
uint32_t maplock_chooseDestNode(const CandidateSegment *c, int32_t v, int h, uint32_t prevSegID, uint32_t prevDestNode,
                                uint32_t nodeFromHeading);
int maplock_lockFresh(const MapLockRecord *fix);
int maplock_lockWithDr(const MapLockRecord *fix);
int maplock_getLevelShift();
uint32_t maplock_getNodesExplored();
// Tables of the last fix (tests, benchmark, diagnostics).
int maplock_getCandidateSegmentCount();
const CandidateSegment *maplock_getCandidateSegment(int i);
uint32_t maplock_getNodeAddress(int entry);
int maplock_getDrCount();
const MapLockRecord *maplock_getDrRecord(int i);
const MapLockRecord *maplock_getCandidate(int i);

// Queries on the lock.
int maplock_isLocked();
WorldPoint maplock_getPosition();
int32_t maplock_getSpeed(); // m/s
int maplock_getHeading();
uint32_t maplock_getSegment();
int32_t maplock_getShapeIndex();
int32_t maplock_getDistToDestNode();
uint32_t maplock_getDestNode();
int maplock_getRoadClass();
int maplock_isHeadingFromRoad();
// 1 when the lock's direction of travel is the car's: matched at driving speed, or kept since
// on a lock that never lapsed (a card change keeps it); 0 for a car that has not driven.
int maplock_isTravelKnown();
// The lock's place and, when its way of travel is known, the heading (0-255) of the road the car
// came by, else -1; 0 without a lock.
int maplock_getStanding(WorldPoint *position, int *heading);
// A car that stood at `position` heading so (0-255) when the unit was switched off: a first lock
// within 15 m of it, the car not driven since, keeps that way of travel as known.
void maplock_setResume(WorldPoint position, int heading);
int maplock_checkStale();
int maplock_isOnRoute();
int maplock_getRouteLeg(int32_t *leg);
int32_t maplock_getRoutePathIndex(int32_t *leg);
int32_t maplock_getCurrentLegPathIndex();
int maplock_getHeadingToLegEnd();
const char *maplock_getRoadNameText();
void maplock_getRoadName(char *out);
void maplock_getRoadNumber(char *out);
int maplock_describeRoad(RoadInfo *out);
void maplock_getCurrentLocation(NamedLocation *out);
int maplock_getCandidateCount();
int32_t maplock_getCandidateScore(int i);
const MapLockRecord *maplock_getLastFix();

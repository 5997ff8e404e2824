// State of map matching shared by its files (plane, search, scoring, dead reckoning and
// queries); no other module includes it.
#pragma once

#include "engine/guidance/maplock.h"

// The last place on the route the lock lay on and how far the car may have driven since: a
// later pass of the route through the same place is out of reach until the car has driven to it.
struct MapLockProgress {
    uint8_t valid;
    int32_t leg, index, pathId;
    int64_t reach; // metres
    // The path of the current leg the progress last began at its start (`started` 1).
    uint8_t started;
    int32_t startedPathId;
};

// The road a lock held when the map engine restarted (a card change), kept for the first fix
// after it.
struct MapLockHeld {
    uint8_t valid;
    uint8_t travelKnown;
    uint32_t segID, destNodeID;
    uint16_t distToDestNode;
    WorldPoint position;
};

// The road the car came to the node ahead by. While it stands there its lock may drift onto a
// road out of the node (the route's, by its bonus); routing still starts it on the road it came by.
struct MapLockEntry {
    uint8_t valid;
    uint8_t onNode; // the lock lies on a road out of `node` near it, the car not driven from it
    uint32_t segID, node;
};

// Where the car stood and which way it travelled when the unit was switched off, for the first
// fix after the start.
struct MapLockResume {
    uint8_t valid;
    uint8_t heading; // 8-bit
    WorldPoint position;
};

// The roads the car drove, the latest first: [0] the lock's, each with the node it headed for.
// A turn ban through a via way the car began before its road still holds where it stands.
constexpr int MAPLOCK_TRAIL = RTLOCATION_BEHIND + 1;
struct MapLockTrail {
    uint8_t count;
    uint32_t segID[MAPLOCK_TRAIL], node[MAPLOCK_TRAIL];
};

struct MapLockState {
    int enabled;
    MapLockTuning tuning;
    int32_t searchRadius;
    int levelShift; // L: scores weigh distance and heading less when only coarse levels were searched
    int32_t lastTime;
    uint32_t nodesExplored;

    WorldPoint reference;
    int32_t kx, ky; // metres per 1/100000 degree x 4096

    MapLockRecord fixes[MAPLOCK_FIX_RING];
    int fix; // current record of the ring

    CandidateSegment segments[MAPLOCK_MAX_SEGMENTS];
    int segmentCount;
    NodeEntry nodes[MAPLOCK_MAX_NODES];
    int nodeCount;
    LocalPoint points[MAPLOCK_MAX_POINTS];
    WorldPoint pointWorld[MAPLOCK_MAX_POINTS]; // what the points are re-expressed from
    int pointCount;

    MapLockRecord candidates[MAPLOCK_MAX_CANDIDATES];
    int candidateCount;
    MapLockRecord dr[MAPLOCK_MAX_CANDIDATES];
    int drCount;

    int lock; // candidate index, -1 none
    WorldPoint lastLock;
    MapLockProgress progress;
    // 1 once the lock was matched at driving speed: its direction of travel is the car's, not
    // a standing receiver's course.
    uint8_t travelKnown;
    // Where a car below driving speed was first matched on its road (the segment, its metres from
    // the segment's first node) and the node it crept toward from there, 0 none yet.
    uint32_t creepSegment;
    int32_t creepFrom;
    uint32_t creepToward;
    MapLockHeld held;
    MapLockEntry entry;
    MapLockResume resume;
    MapLockTrail trail;
    NamedLocation road;
    char roadText[MAPLOCK_ROAD_TEXT_SIZE];
};

extern MapLockState g_maplock;

uint32_t maplock_pieceLength(const LocalPoint &a, const LocalPoint &b);
// (2 x difference x walked + 1) / length, halved: a rounded share of a piece.
int32_t maplock_scaleRounded(int32_t difference, int32_t walked, int32_t length);
int maplock_findSegment(uint32_t segID);
uint32_t maplock_entryNode(int entry);
void maplock_setWorldFromLocal(MapLockRecord *r);
int32_t maplock_clamp32(int64_t v);
// The stored way of travel made the held road of the first fix, when that fix finds the car
// where it stood; spent by the first fix either way.
void maplock_takeResume(MapLockRecord *fix);

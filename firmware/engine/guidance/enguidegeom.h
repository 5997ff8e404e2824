// Guidance's geometry on the road network: the heading with which a segment leaves a node, and
// where an instruction lies.
#pragma once

#include "engine/guidance/gdlist.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

// 8-bit heading with which `segment` leaves `node`; -1 when either cannot be read.
int enguide_getSegmentHeading(uint32_t segment, uint32_t node);
// The node's position, or for an arrival the last point of its leg's end shape; 0 when none.
int enguide_getInstrPositionOf(const GuideInstr *instr, WorldPoint *out);

// Road attributes guidance reads at a junction (decoded segment attributes).
int enguide_isOneWay(uint32_t attributes);                      // exactly one direction closed
int enguide_isOneWayFrom(const RoadSegment *s, uint32_t node);  // no travel away from node
int enguide_isOneWayAt(const RoadSegment *s, uint32_t node);    // no travel into node
int enguide_isNoEntryFrom(const RoadSegment *s, uint32_t node); // no entry at node
// True when arm B lies anticlockwise of arm A where both leave `node`.
int enguide_isLeftOf(uint32_t armA, uint32_t armB, uint32_t node);
int enguide_isAngleBetween(int a, int b, int c);                        // (b - a) mod 256 < (c - a) mod 256
uint32_t enguide_findJunctionArm(uint32_t segmentA, uint32_t segmentB); // shared node, 0 none
// True when `to`, leaving `node`, goes on around the ring that `from` came in by (both ring
// segments); false when it belongs to another ring that touches this one at `node`.
int enguide_isSameRing(uint32_t from, uint32_t to, uint32_t node);
// The ring segment by which the ring `segment` leaves `node` on comes back to it; 0 when the walk
// cannot tell (the ring forks or breaks on the way).
uint32_t enguide_getRingReturn(uint32_t segment, uint32_t node);
// The way a ring's traffic turns, driven on from `node` along its ring segment `segment`: 1
// anticlockwise, -1 clockwise, 0 when the ring cannot be followed round.
int enguide_getRingSense(uint32_t segment, uint32_t node);

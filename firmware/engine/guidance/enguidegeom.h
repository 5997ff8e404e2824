// Guidance's geometry on the road network: the heading with which a segment leaves a node, and
// where an instruction lies.
#pragma once

#include "engine/guidance/gdlist.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

// 8-bit heading with which `segment` leaves `node`; -1 when either cannot be read.
int enguide_getSegmentHeading(uint32_t segment, uint32_t node);
// The node's position, or for an arrival the last point of its leg's end shape; 0 when none.
int enguide_getInstrPositionOf(const GuideInstr *instr, WorldPoint *out);

// The preferred continuation at a junction: the arm (or the two arms of a fork) a driver takes
// without being told, from returning carriageways, turn records, roundabouts, road classes,
// names and angles.
#pragma once

#include <cstdint>

// Marks: 0 excluded, 1 not preferred, 2 preferred, 3 strongly preferred.
constexpr int GD_MARK_EXCLUDED = 0, GD_MARK_NONE = 1, GD_MARK_WEAK = 2, GD_MARK_STRONG = 3;

// Up to two preferred arms with their marks, the first the less far clockwise from the from
// arm; *count is 0, 1 or 2.
void gdprefturn_findPreferred(uint32_t node, const uint32_t *segments, const uint8_t *headings, int count, int from,
                              int preferred[2], int marks[2], int *preferredCount);
// True when the arm only leads back along the other carriageway of the approach road.
int gdprefturn_isReturningArm(uint32_t node, uint32_t arm, uint32_t from, int fromHeading);

// The turn grade at a junction: how a turn onto one arm is worded against the preferred
// continuation and the other arms on its side, and the direction of keep and exit manoeuvres.
//
// Arms are a junction's kept arms in the node's order: 8-bit headings leaving the node; the
// from arm's heading points back along the approach, so straight ahead is it + 128.
#pragma once

#include <cstdint>

constexpr int GD_MAX_ARMS = 16;

// Grades: -1 no instruction, 0..5 rank on the turn's side, 7 a weakly preferred fork branch
// with a direction, 8 a weakly preferred continuation or a fork branch.
constexpr int GD_GRADE_NONE = -1, GD_GRADE_WEAK_FORK = 7, GD_GRADE_WEAK = 8;

// Rank of a turn of `magnitude` among the other arms on its side (their magnitudes).
int gdcalcgrade_rankGrade(int magnitude, const int *others, int count);
// With no (preferred < 0) or one preferred arm of `mark`.
int gdcalcgrade_gradeSingle(const uint8_t *headings, int count, int from, int to, int preferred, int mark,
                            int8_t *direction, int16_t *angle);
// With two preferred arms, the first the left-hand branch.
int gdcalcgrade_gradeFork(const uint8_t *headings, int count, int from, int to, const int preferred[2],
                          const int marks[2], int8_t *direction, int16_t *angle);
// Directions of the two branches of a fork (-1, 0 or 1) given the size of its middle group.
void gdcalcgrade_forkDirections(const uint8_t *headings, int from, const int preferred[2], const int marks[2],
                                int middle, int out[2]);
int gdcalcgrade_calcGrade(const uint8_t *headings, int count, int from, int to, const int preferred[2],
                          const int marks[2], int preferredCount, int8_t *direction, int16_t *angle);
// Keep (styles 4, 5) and exit (6): direction against the other branch and the angle from
// straight ahead; `otherBranch` is the segment a bifurcation record names, 0 when none.
void gdcalcgrade_keepDirection(const uint32_t *segments, const uint8_t *headings, int count, int from, int to,
                               uint32_t otherBranch, int style, int8_t *direction, int16_t *angle);

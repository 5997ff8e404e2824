// The junction picture of the big-turn screen: the next junction's arms at their angles from
// the approach (0 = the road arrived on, clockwise), the exit taken, the following junction
// when it is close, and a roundabout drawn as a ring with its exits.
#pragma once

#include <cstdint>

constexpr int ENINTPIC_MAX_ARMS = 32;
constexpr int ENINTPIC_RING_SEGMENTS = 29;
constexpr int ENINTPIC_RING_POINTS = 60;

void enintpic_build(int n);
// 0 built, 1 more than 29 ring segments, 3 the ring does not close.
int enintpic_buildRoundabout(int n, int j);
int enintpic_getJunctionCount();
int enintpic_getArmCount(int j);
int enintpic_getExitArm(int j);
int enintpic_getArmAngle(int i, int j);
int enintpic_getFlag(int j);
int enintpic_getTrafficSide();
void enintpic_setMinArmSeparation(int a);
// Pushes arms closer than the separation apart (a junction's b arms after the approach at 0).
void enintpic_spreadArms(uint8_t *angles, int b, int separation);

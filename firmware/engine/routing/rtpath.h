// Questions about a calculated path: where it enters each segment, each segment's shape in
// travel order, the kinds of road it uses, where a segment occurs in it, its bounds and its id.
#pragma once

#include "engine/general/gerect.h"
#include "engine/routing/rtroute.h"

constexpr int32_t RTPATH_BOUNDS_LIMIT = 268435456;

void path_assignId(RoutePath *path);
uint32_t path_getId(const RoutePath *path);
// The road node at which the route enters segment n (n >= 1).
int path_getSegmentEntryNode(const RoutePath *path, uint32_t n, uint32_t *node);
int path_getSegmentShape(const RoutePath *path, uint32_t n, SegmentShape *out);
// Seconds lost at the junction where the route enters segment n (0 for n = 0 and past the end):
// journey times add them to the segments' driving seconds.
uint32_t path_getJunctionSeconds(const RoutePath *path, uint32_t n);

using PathSegmentTest = int (*)(uint32_t attributes);
int path_anySegment(const RoutePath *path, PathSegmentTest test);
int path_isTollSegment(uint32_t attributes);
int path_isMotorwaySegment(uint32_t attributes);
int path_isUnsealedSegment(uint32_t attributes);
int path_isFerrySegment(uint32_t attributes);
int path_hasToll(const RoutePath *path);
int path_hasMotorway(const RoutePath *path);
int path_hasUnsealed(const RoutePath *path);
int path_hasFerry(const RoutePath *path);
// 1 when a segment is banned or its shape in travel order touches an avoid area.
int path_crossesBan(const RoutePath *path);

// The smallest position >= fromIndex holding `segment`, or -1; `more` (when given) tells
// whether a later occurrence follows.
int32_t path_findSegmentIndex(const RoutePath *path, uint32_t segment, uint32_t fromIndex, int *more);
int path_getBounds(const RoutePath *path, Rect *out);

// A journey: up to 16 calculated legs, each with its path, and the working path the search
// fills for the leg being calculated. Paths keep their ids in the journey's two stores.
#pragma once

#include "engine/routing/rtroute.h"

constexpr uint32_t RTPATH_NO_ID = 0xFFFFFFFF;

void rtjourney_init(Journey *journey, SegmentListStore *storeA, SegmentListStore *storeB);
void rtjourney_reset(Journey *journey);
uint32_t rtjourney_getMaxLegs();
uint32_t rtjourney_getLegCount(const Journey *journey);
int rtjourney_getLegPath(Journey *journey, uint32_t n, RoutePath *out);
int rtjourney_setCurrentLeg(Journey *journey, uint32_t n);
int rtjourney_getCurrentLeg(const Journey *journey, uint32_t *out);
int rtjourney_nextLeg(Journey *journey);
int rtjourney_getLegStart(const Journey *journey, uint32_t n, RoadLocation *out);
int rtjourney_getLegEnd(const Journey *journey, uint32_t n, RoadLocation *out);
// The side of the road the destination of leg n lies on as the route arrives: -1 left,
// 1 right, 0 unknown (no house number).
int rtjourney_getDestinationSide(const Journey *journey, uint32_t n);
// Leg n takes over the working path; its segments change hands without copying.
int rtjourney_storeLegResult(Journey *journey, uint32_t n);
void rtjourney_getResultPath(Journey *journey, RoutePath *out);

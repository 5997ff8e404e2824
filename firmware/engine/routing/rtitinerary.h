// The engine's one itinerary: the ordered destinations of a trip and the one being driven to.
#pragma once

#include "engine/routing/rtroute.h"

void rtitinerary_clear();
int rtitinerary_insert(uint32_t index, const RoadLocation *location);
int rtitinerary_append(const RoadLocation *location);
int rtitinerary_delete(uint32_t index);
uint32_t rtitinerary_getCount();
int rtitinerary_getDestination(uint32_t index, RoadLocation *out);
int rtitinerary_setCurrent(uint32_t index);
// Stores `current` even when the itinerary is empty (then 0 is returned).
int rtitinerary_getCurrent(uint32_t *out);

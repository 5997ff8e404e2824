// The calculated journey as guidance and map matching read it: its legs' paths, the current
// leg and each leg's partial start and end shapes. It is the routing engine's journey unless
// one was handed over (tests and tools fill their own).
#pragma once

#include "engine/routing/rtroute.h"

#include <cstdint>

void enjourney_set(Journey *journey); // nullptr: no route at all
Journey *enjourney_get();
int enjourney_getLegCount();
int enjourney_getCurrentLeg();
// The path of leg n when it is calculated (status 255), else nullptr.
const RoutePath *enjourney_getLegPath(int n);
int enjourney_isLegRerouted(int n);
void enjourney_reset();

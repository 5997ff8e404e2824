// The calculated journey as guidance and map matching read it: its legs' paths, the current
// leg and each leg's partial start and end shapes. The routing interface hands its journey
// over when a calculation is done; tests hand over journeys they fill themselves.
#pragma once

#include "engine/routing/rtroute.h"

#include <cstdint>

void enjourney_set(Journey *journey); // nullptr: no route
Journey *enjourney_get();
int enjourney_getLegCount();
int enjourney_getCurrentLeg();
// The path of leg n when it is calculated (status 255), else nullptr.
const RoutePath *enjourney_getLegPath(int n);
int enjourney_isLegRerouted(int n);
void enjourney_reset();

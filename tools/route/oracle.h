// A plain Dijkstra over the loaded road network with the engine's segment costs and one-way
// rules, without turn costs or manoeuvres: a lower bound to hold the engine's cost against.
#pragma once

#include "engine/routing/rtroute.h"

#include <cstdint>

// The cheapest cost from `from` to `to`, or UINT64_MAX when none is found within `maxNodes`.
// `settled` (when given) receives the number of nodes settled.
uint64_t routeOracle_cheapest(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                              uint32_t maxNodes = 2000000, uint32_t *settled = nullptr);

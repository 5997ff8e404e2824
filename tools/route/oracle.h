// Oracles over the loaded road network: a plain Dijkstra with the engine's segment costs and
// one-way rules, without turn costs or manoeuvres (a lower bound), and an exact search under the
// engine's own costs over (segment, node) states, turns, manoeuvres and option rules included.
#pragma once

#include "engine/routing/rtroute.h"

#include <cstdint>

// The cheapest cost from `from` to `to`, or UINT64_MAX when none is found within `maxNodes`.
// `settled` (when given) receives the number of nodes settled.
uint64_t routeOracle_cheapest(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                              uint32_t maxNodes = 2000000, uint32_t *settled = nullptr);

// The cheapest cost under the engine's costs: a Dijkstra over (segment, node reached) states on
// the detailed network with segment costs, ferry penalties, turn costs at nodes of three or more
// segments (slow tables), one-way, no-entry, class-7, toll, unsealed and ferry rules, and turn
// restrictions (prohibitions along the state's chain, obligations on the step after their
// first segment). UINT64_MAX when none is found within `maxStates` settled states.
uint64_t routeOracle_exact(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                           uint32_t maxStates = 4000000, uint32_t *settled = nullptr);

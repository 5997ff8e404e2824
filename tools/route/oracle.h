// Oracles over the loaded road network: a plain Dijkstra with the engine's segment costs and
// one-way rules, without turn costs or manoeuvres (a lower bound), and an exact search under the
// engine's own costs over (segment, node) states, turns, manoeuvres, option and access rules,
// bans and avoid areas included, with places on road nodes and places on roads no car may
// drive taken as the engine takes them.
#pragma once

#include "engine/routing/rtroute.h"

#include <cstdint>

// The cheapest cost from `from` to `to`, or UINT64_MAX when none is found within `maxNodes`.
// `settled` (when given) receives the number of nodes settled.
uint64_t routeOracle_cheapest(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                              uint32_t maxNodes = 2000000, uint32_t *settled = nullptr);

// The cheapest cost under the engine's costs: a Dijkstra over (segment, node reached) states on
// the detailed network with segment costs, ferry penalties, turn costs at nodes of three or more
// segments (slow tables), one-way, no-entry, class-7, toll, unsealed and ferry rules, banned
// segments and avoid areas, and turn restrictions (prohibitions along the state's chain,
// obligations on the step after their first segment). A place within a few metres of a road
// node is that node, left or reached over the node's roads that pass those rules after an
// ordinary open road, with no turn there (over its own segment alone when none passes); a
// place along a segment leaves or reaches it under its own road's rules. `to` is first taken
// where a car may reach it (`routeOracle_carPoint`); a destination with a house number stays on
// its street. Reverse-heading costs are not counted. UINT64_MAX when none is found within `maxStates` settled states.
uint64_t routeOracle_exact(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                           uint32_t maxStates = 4000000, uint32_t *settled = nullptr);

// A place on a road no car may drive (closed, or no entry at both ends) moved along such roads
// to the nearest node where a road open to cars begins; any other place as it is.
RoadLocation routeOracle_carPoint(const RoadLocation &place);

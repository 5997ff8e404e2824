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
// segments (slow tables), one-way, no-entry, toll, unsealed and ferry rules, banned segments
// and avoid areas, a run of class-7 roads with roads of other classes before and after it
// costing `RTPATHCALC_TRACK_PASSAGE` (a place on a node counts as on such a road when one of
// the roads it may take is), and turn restrictions: each manoeuvre record met on the way is a
// rule on the sequence of segments driven, wherever the card stores it (a prohibition never
// driven whole, an obligation followed to its end once its first segment reached its node),
// the states carrying the part of the sequence a record may still continue, and a start's
// way in (`behind`) counted as driven. A place within a few metres of a road
// node is that node, left or reached over the node's roads that pass those rules after an
// ordinary open road, with no turn there (over its own segment alone when none passes, or a
// road of the node a car may use where it may not use its own; a start with a heading on the node
// pays its reverse heading to go back along its own road when it heads into the node, and to take
// any other when it heads out along its own); a place along a segment, and a start the car came to along its road
// (`arrived`, even on a node), leaves or reaches it under its own road's rules (within a few metres of the node it
// heads for, turning round is a turn at that node, under its rules). A car leaves its own
// road whatever its access; private roads lead on only from a private road. A toll or unsealed road
// or a ferry the options avoid, and a road the driver banned, is driven only in a run that begins the route
// (left, never entered again) or ends it (entered from any road, never left). `to` is first taken where a car
// may reach it (`routeOracle_carPoint`); a destination with a house number stays on its
// street. A start with a heading pays the slow table's reverse heading (halved on class 5 and
// more) to leave against it; a destination's is not counted. A car moving at `speed` m/s (5 and
// more) weighs its turns toward the fast tables, fully at the first node it reaches and less and
// less over the metres it covers in about 14 s (at most ten roads on), and its reverse heading
// wholly by its speed. UINT64_MAX when none is found within `maxStates` settled states.
uint64_t routeOracle_exact(const RoadLocation &from, const RoadLocation &to, const RouteOptions &opts,
                           uint32_t maxStates = 4000000, uint32_t *settled = nullptr, int32_t speed = 0);

// A place on a road no car may drive (closed, or no entry at both ends) moved along such roads
// to the nearest node a car drives into over a road open to cars (not one way away from it); any
// other place as it is.
RoadLocation routeOracle_carPoint(const RoadLocation &place);

// Where the next leg starts after a leg that came to `stop` over the segment `cameBy`: on a
// road node (within a few metres, where a car reaches the stop), at the node on `cameBy`,
// heading into it, without a heading of its own (`arrived`), with the `before` segments the leg
// drove before `cameBy` (the latest first) as its way in; between nodes on `cameBy` itself, with
// no heading of its own, heading on the way the leg drove it, with the same way in; elsewhere the
// stop itself.
RoadLocation routeOracle_placeAfter(const RoadLocation &stop, uint32_t cameBy, const uint32_t *before = nullptr,
                                   int beforeCount = 0);

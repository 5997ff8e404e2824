// The junction shapes, each card a suite of its own so that they run side by side.
#include "junctiontable.h"

namespace {

using junctiontable::JunctionTable;
using junctiontable::Row;

// Bans and an only-turn at a crossroads, both ways round: S-W and W-S banned, E-W straight on
// banned, from N only W, no U-turn back along E.
class NodeBans : public JunctionTable {};
TEST_F(NodeBans, NoJourneyTurnsAgainstTheRestrictionsAtTheNode) { run({"nodebans.osm", {1}, {2, 3, 4, 5}}); }

// A dual carriageway: no U-turn across the median via the crossing way (both carriageways), only
// straight on across it from either side street, no left turn across it from the northbound;
// places by both nodes of the crossing way.
class MedianBans : public JunctionTable {};
TEST_F(MedianBans, NoJourneyCrossesTheMedianAgainstTheRestrictions) { run({"medianbans.osm", {1, 2}, {9, 10, 11, 12}}); }

// The same bans through a crossing way of three nodes, places by each of them: a stop or a car
// standing halfway across, or on the far carriageway's node, still came in by the way it began on.
class ViaWayNodes : public JunctionTable {};
TEST_F(ViaWayNodes, NoJourneyFromAnyNodeOfTheViaWayCompletesABannedCrossing)
{
    run({"viawaynodes.osm", {1, 13, 2}, {9, 10, 11, 12}});
}

class TouchingRings : public JunctionTable {};
TEST_F(TouchingRings, EachRingIsToldWithTheExitsCountedRoundIt) { run({"touchingrings.osm", {1}, {12, 13, 14, 15, 16, 17}}); }

// Driven either way round; a one-way road into the ring is no exit.
class TwoWayRing : public JunctionTable {};
TEST_F(TwoWayRing, TheExitIsCountedTheWayTheCarGoesRound) { run({"twowayring.osm", {1}, {11, 12, 13, 14}}); }

class MiniRoundabout : public JunctionTable {};
TEST_F(MiniRoundabout, TheNodeIsToldAsARoundaboutWithItsExit) { run({"miniroundabout.osm", {1}, {2, 3, 4, 5}}); }

class SlipRoads : public JunctionTable {};
TEST_F(SlipRoads, OffAndOntoTheMotorwayByTheSlipRoads) { run({"slipramps.osm", {2}, {1, 4, 8, 9}}); }

class RingStops : public JunctionTable {};
TEST_F(RingStops, StopsAndStandingCarsOnTheRingArriveOnceAtTheEndOfTheirLeg) { run({"ringstops.osm", {1}, {11, 13, 15, 17}}); }

class ClosedRoads : public JunctionTable {};
TEST_F(ClosedRoads, NoJourneyEntersAPrivateOrNoEntryRoad) { run({"closedroads.osm", {1}, {2, 3, 4, 5}}); }

// A track closed to motor vehicles from the road to node 5, where an open track begins: a place
// there belongs to the open track, never reached or left over the closed one.
class ClosedTrack : public JunctionTable {};
TEST_F(ClosedTrack, APlaceWhereTheTracksMeetIsOnTheOpenOne) { run({"closedtrack.osm", {5}, {1, 4, 6}}); }

class Ferry : public JunctionTable {};
TEST_F(Ferry, TheFerryIsBoardedAndEachArrivalSaidOnce) { run({"ferry.osm", {2}, {1, 4, 5}}); }

} // namespace

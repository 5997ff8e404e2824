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

// Two only_straight_on chains through via ways overlapping: the second begins on the first's via
// way and leaves it where the first goes on, so a car bound by both has no way on; places by each
// node of both via ways.
class OverlappingChains : public JunctionTable {};
TEST_F(OverlappingChains, NoJourneyLeavesAChainItIsBoundTo) { run({"overlappingchains.osm", {2, 3, 13}, {1, 6, 11, 26}}); }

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

// What a map writes for a car, a card per rule: each journey keeps to it as OpenStreetMap defines
// it, as a start, a stop, a destination and a car standing by the rule's node.

// Arms closed by agricultural and forestry values and a list of them, open by destination and by
// motorcar=yes under access=no; the corniche north-east for customers only.
class AccessValues : public JunctionTable {};
TEST_F(AccessValues, NoJourneyEntersARoadItsAccessValuesCloseToCars) { run({"accessvalues.osm", {1}, {2, 3, 4, 5}}); }

// North open only away from the crossroads (access=no, access:forward=yes), east closed away from
// it (motorcar:backward=no), south private toward it.
class DirectionAccess : public JunctionTable {};
TEST_F(DirectionAccess, EachArmIsDrivenOnlyTheWayItsDirectionTagsOpen)
{
    run({"directionaccess.osm", {1}, {2, 3, 4, 5}});
}

// Rungs across a ladder of streets: a bollard, a gate, a private lift gate, a block, a lift gate;
// the upper street closed at a node tagged access=no.
class NodeBarriers : public JunctionTable {};
TEST_F(NodeBarriers, NoJourneyPassesABarrierOrNodeClosedToCars)
{
    run({"nodebarriers.osm", {11, 13, 16}, {21, 22, 23, 24}});
}

// Rungs one-way but two-way for cars, one-way for motor vehicles against their drawing, one-way
// for vehicles on a two-way road, reversible, alternating.
class OneWayModes : public JunctionTable {};
TEST_F(OneWayModes, EachRungIsDrivenTheWaysItsOneWayForCarsAllows)
{
    run({"onewaymodes.osm", {12, 14}, {21, 22, 23, 24}});
}

// No entry onto the north arm from the south and the west; no exit from the east onto the north and
// the south arms.
class EntryExit : public JunctionTable {};
TEST_F(EntryExit, NoJourneyMakesATurnBannedFromOrOntoAnyOfSeveralWays) { run({"entryexit.osm", {1}, {2, 3, 4, 5}}); }

// South to west banned except for cars (the only way there, driven); north to east banned except
// for buses.
class ExceptMotorcar : public JunctionTable {};
TEST_F(ExceptMotorcar, ABanThatExceptsCarsIsDrivenAndOneThatDoesNotIsKept)
{
    run({"exceptmotorcar.osm", {1}, {2, 3, 4, 5}});
}

// South to west banned by restriction:motorcar, north to east by restriction:hgv only.
class MotorcarRestriction : public JunctionTable {};
TEST_F(MotorcarRestriction, TheCarsOwnRestrictionTagBindsAndALorrysDoesNot)
{
    run({"motorcarrestriction.osm", {1}, {2, 3, 4, 5}});
}

// Bans held to hours (either kept or not) beside one held always.
class ConditionalRestriction : public JunctionTable {};
TEST_F(ConditionalRestriction, TimedBansMayBeKeptOrNotAndTheOtherIsKept)
{
    run({"conditionalrestriction.osm", {1}, {2, 3, 4, 5}});
}

// West to south: no right turn on red, the only way there, driven.
class TurnOnRed : public JunctionTable {};
TEST_F(TurnOnRed, NoRightTurnOnRedBansNoTurn) { run({"turnonred.osm", {1}, {2, 3, 4, 5}}); }

// North one-way away from the junction at some hours (kept at every hour by the unit), east a road
// for emergency vehicles, tyre spikes and a wicket gate on the square round it: no car passes them.
class MisreadAccess : public JunctionTable {};
TEST_F(MisreadAccess, NoJourneyTakesAnEmergencyRoadOrPassesSpikesOrAWicketGate)
{
    run({"misreadaccess.osm", {1}, {2, 3, 4, 5}});
}

// No turn on red (no ban), an obligation from two ways (no one turn: set aside by both), and a
// ban from a copy of the north street, which binds the street kept.
class RestrictionForms : public JunctionTable {};
TEST_F(RestrictionForms, ABanFromACopiedWayBindsTheWayKept) { run({"restrictionforms.osm", {1}, {2, 3, 4, 5}}); }

// Driven clockwise where traffic keeps left: at node 3 the road west leaves before the one north-west.
class LeftHandRing : public JunctionTable {};
TEST_F(LeftHandRing, TheExitsAreCountedClockwise) { run({"lefthandring.osm", {3}, {11, 13, 15, 17, 20}}); }

// The same ring drawn clockwise where traffic keeps right: driven as it is drawn.
class ClockwiseRing : public JunctionTable {};
TEST_F(ClockwiseRing, TheExitsAreCountedTheWayTheRingIsDrawn)
{
    run({"clockwisering.osm", {3}, {11, 13, 15, 17, 20}});
}

class CircularRing : public JunctionTable {};
TEST_F(CircularRing, AJunctionCircularIsToldAsARoundabout) { run({"circularring.osm", {1}, {11, 13, 15, 17}}); }

class RingFerry : public JunctionTable {};
TEST_F(RingFerry, AFerryLeavingTheRingIsAnExit) { run({"ringferry.osm", {5}, {11, 13, 17, 31}}); }

// A ring piece across the ring from node 2 and a one-way lane named as the ring from node 4.
class TurboRoundabout : public JunctionTable {};
TEST_F(TurboRoundabout, LanesAcrossTheRingAreOneRoundabout) { run({"turboroundabout.osm", {2, 40}, {11, 13, 15, 17}}); }

// A one-way road in from the south-east and one out to the south-west at ring node 1.
class RingEntryExit : public JunctionTable {};
TEST_F(RingEntryExit, FromTheRoadInToTheRoadOutAtOneNodeTheCarGoesRound)
{
    run({"ringentryexit.osm", {1}, {12, 13, 14, 51, 52}});
}

// The ring cards of the guidance's ring table, each counted the way its traffic drives it.
class DrawnClockwiseRing : public JunctionTable {};
TEST_F(DrawnClockwiseRing, ARingDrawnClockwiseIsCountedTheWayItIsDriven)
{
    run({"ringdrawnclockwise.osm", {1}, {11, 13, 15, 17}});
}

class KeepLeftRing : public JunctionTable {};
TEST_F(KeepLeftRing, TwoRoadsOutOfOneNodeAreCountedClockwise) { run({"ringkeepleft.osm", {5}, {11, 13, 15, 16, 17}}); }

class CircularSquare : public JunctionTable {};
TEST_F(CircularSquare, ACircularRingIsToldAsARoundabout) { run({"ringcircular.osm", {1}, {11, 13, 15, 17}}); }

class FerryRing : public JunctionTable {};
TEST_F(FerryRing, AFerryOffTheRingIsAnExit) { run({"ferryring.osm", {3}, {11, 15, 17, 23}}); }

// In and out at the south node goes round (journeys between the ends).
class EntryExitRing : public JunctionTable {};
TEST_F(EntryExitRing, InAndOutAtOneNodeGoesRound) { run({"entryexitring.osm", {3}, {11, 12, 13, 15, 17}}); }

class ChordRing : public JunctionTable {};
TEST_F(ChordRing, ABusLaneAcrossIsNoExit) { run({"chordring.osm", {3}, {11, 13, 15, 17}}); }

class PiecesRing : public JunctionTable {};
TEST_F(PiecesRing, FourWaysDrawnClockwiseAreOneRing) { run({"piecesring.osm", {3}, {11, 13, 15, 17}}); }

class TurboRing : public JunctionTable {};
TEST_F(TurboRing, TwoPiecesJoinedByANamedLinkAreOneRing) { run({"turboring.osm", {1}, {11, 13, 15, 17}}); }

class SplitRing : public JunctionTable {};
TEST_F(SplitRing, ALaneSplitOffTheRingIsNoExit) { run({"splitring.osm", {3}, {11, 13, 15, 17}}); }

} // namespace

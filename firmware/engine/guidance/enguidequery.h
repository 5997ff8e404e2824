// The read side of guidance: the next instruction ahead of the lock, distances and times to
// instructions, turn details, the road name shown for an instruction, positions and
// headings, and how far the vehicle is from the route.
#pragma once

#include "engine/guidance/gdlist.h"
#include "engine/guidance/gdturndetails.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

constexpr int ENGUIDE_NAME_SIZE = TURNDETAILS_NAME_SIZE;
// Metres: an arrival this close after an instruction is announced with it.
constexpr int32_t ENGUIDE_ARRIVAL_BEHIND_EXIT = 30;

// While a U-turn is due (the prompt logic decides) the queries describe the U-turn.
void enguide_setUTurnDue(int due);
int enguide_isUTurnDue();

int enguide_findInstrForSegment(int32_t pathIndex, int leg, const GuideList *list);
// The lock's path index on its leg (-1 off the route); a lock on the node where the route leaves
// its segment counts on the segment the route takes from there, its junction passed.
int32_t enguide_getLockPathIndex(int32_t *leg);
// Instruction n is the arrival at a stop the journey has gone on from (said as reached).
int enguide_isStopBehind(int n);
// The arrival of `leg` was said at its stop since the list was built (a repeat request keeps it).
int enguide_isArrivalHeard(int leg);
// The instruction ahead of a lock at `index` of `leg`: the one for that segment (the entry to a
// ring rather than the exit of the ring that touches it there), the one after a stop said as
// reached once the car is at it, past those made where the leg starts once the car has driven
// on from there.
int enguide_findNextInstr(int32_t index, int leg);
int enguide_getNextInstrIndex();
// An unannounced roundabout exit with an arrival right behind it stands for that arrival: the
// instruction the driver is shown for n (n + 1 there, else n).
int enguide_isArrivalBehindExit(int n);
// 1 when instruction n leaves a ring right where the next enters another ring touching it or
// boards a ferry.
int enguide_isEntryBehindExit(int n);
int enguide_getShownInstr(int n);
int enguide_findFirstInstrOfLeg(int leg, const GuideList *list);
int enguide_getFirstInstrOfLeg(int leg);
int enguide_getLastInstrOfLeg(int leg);
int32_t enguide_getInstrDistance(int n);
int32_t enguide_getInstrTime(int n);
uint32_t enguide_getInstrNode(int n);
uint32_t enguide_getInstrFromSegment(int n);
uint32_t enguide_getInstrToSegment(int n);
int enguide_getInstrTurnStyle(int n);
int enguide_isInstrRight(int n);
int enguide_isInstrLeft(int n);
int enguide_getInstrSharpness(int n); // 0 none or straight, 1 slight, 2 normal, 3 sharp
// Metres and seconds from the locked position to instruction n (n < 0: the next one).
int32_t enguide_getDistanceToInstr(int n);
int32_t enguide_getTimeToInstr(int n);
void enguide_getTurnDetails(TurnDetails *out, int n);
void enguide_getTurnDetailsNoName(TurnDetails *out, int n);
int enguide_getInstrRoadName(char *out, int length, uint32_t segment, int32_t pathIndex, int leg);
int enguide_getInstrPosition(int n, WorldPoint *out);
int enguide_getInstrApproachHeading(int n);
// Heading of the last distinct piece of the points; 0 when there is none.
int enguide_getEndHeading(const WorldPoint *points, int count, int *heading);
int32_t enguide_getDistanceFromRoute(); // metres; 0 on route, -1 without a calculated leg

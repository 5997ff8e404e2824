// Guidance: the list of instructions built from the journey's legs, with its announcement
// options, driving times and the lengths and nodes of path segments it measures.
#pragma once

#include "engine/guidance/gdlist.h"
#include "engine/routing/rtroute.h"

#include <cstdint>

constexpr int ENGUIDE_OPTIONS = 9;
// Announcement options: 0 roundabout exits spoken, 1 name change at a bend, 2 onto a motorway,
// 3 onto a ferry, 4 onto a private road, 5 onto unsealed, 6 onto toll; 7 and 8 unused.
enum EnguideOption : int {
    ENGUIDE_OPT_ROUNDABOUT_EXITS = 0,
    ENGUIDE_OPT_NAME_CHANGE = 1,
    ENGUIDE_OPT_MOTORWAY = 2,
    ENGUIDE_OPT_FERRY = 3,
    ENGUIDE_OPT_PRIVATE = 4,
    ENGUIDE_OPT_UNSEALED = 5,
    ENGUIDE_OPT_TOLL = 6,
};

GuideList *enguide_getList();
int enguide_getInstrCount();
int enguide_rebuild(); // 1 when the list holds instructions
int enguide_buildList(GuideList *list, int maximum);
int enguide_buildLegInstrs(int segments, GuideList *list, int maximum, int leg);
// Fills `instr` for the junction `node` between path segments `index` (from) and index + 1
// (to) of `leg`; 1 when the junction needs an instruction.
int enguide_classifyJunction(uint32_t from, uint32_t to, int leg, int index, uint32_t node, GuideInstr *instr);
void enguide_mergeInstrs(GuideList *list);
// A leg's build starts outside any roundabout, or on a roundabout's ring.
void enguide_startLeg();
void enguide_startLegOnRing();
// 1 when the junction just classified needs one more instruction there (after a ring entered
// where the leg starts: its exit; after a ring left: the entry to the ring that touches it).
int enguide_isJunctionToldAgain();
// Inside a roundabout, the exits passed so far (0: the next is the first); -1 outside one.
int enguide_getRoundaboutExits();
int enguide_isRingSegment(uint32_t segment);
int enguide_isFerrySegment(uint32_t segment);

void enguide_setAnnounceOption(int n, int flag);
int enguide_getAnnounceOption(int n);
void enguide_clearAnnounceOptions();
void enguide_setAnnounceOptions(const int *indexes, int count);

// Seconds to drive `metres` of a segment at the speeds of its road class and kind.
int32_t enguide_getDrivingSeconds(uint32_t segment, int32_t metres);
// Length of path segment `index` of `leg` (its partial shape at either end; a negative index:
// the whole segment).
int32_t enguide_getSegmentLength(uint32_t segment, int leg, int index);
int32_t enguide_getShapeLength(const SegmentShape *shape); // metres along its pieces
int enguide_getSegmentNodes(int leg, int index, uint32_t *entry, uint32_t *exit);
// The road by which the car comes to where a leg starts: the last leg's last segment after a
// stop, else the road its start was found on; 0 when unknown.
uint32_t enguide_getLegRoadIn(int leg);
int enguide_isArrivalStyle(int style);
int enguide_isFinalArrival(int style);

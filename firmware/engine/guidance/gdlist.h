// The guidance list: one instruction per junction that needs one and one arrival per leg, in
// order of travel, in one static list of 512; and its XML dump in the engine log.
#pragma once

#include <cstdint>

constexpr int GDLIST_MAX = 512;

enum GuideTurnStyle : int8_t {
    GD_STYLE_CONTINUE = -1, // never stored
    GD_STYLE_TURN = 0,
    GD_STYLE_ROUNDABOUT_JUNCTION = 1,
    GD_STYLE_ENTER_ROUNDABOUT = 2,
    GD_STYLE_LEAVE_ROUNDABOUT = 3,
    GD_STYLE_KEEP = 4,
    GD_STYLE_KEEP_SLIP = 5,
    GD_STYLE_EXIT = 6,
    GD_STYLE_UTURN = 7,
    GD_STYLE_ARRIVE = 8,
    GD_STYLE_ARRIVE_WAYPOINT = 9,
    GD_STYLE_ARRIVE_LAST = 10,
    GD_STYLE_ATTRIBUTE = 11,
};

// Attribute-change bits; the low seven are announced.
constexpr uint32_t GD_ATTR_MOTORWAY = 0x1, GD_ATTR_FERRY = 0x2, GD_ATTR_PRIVATE = 0x4, GD_ATTR_UNSEALED = 0x8,
                   GD_ATTR_TOLL = 0x10, GD_ATTR_BRIDGE = 0x20, GD_ATTR_TUNNEL = 0x40, GD_ATTR_ANNOUNCED = 0x7F,
                   GD_ATTR_FROM_MOTORWAY = 0x80, GD_ATTR_TO_MOTORWAY = 0x100, GD_ATTR_TO_SLIP = 0x200,
                   GD_ATTR_ON_FOOT = 0x400; // an arrival short of a place no car may reach

struct GuideInstr {
    uint32_t node; // junction; for an arrival the far node of the leg's last segment
    int8_t turnStyle;
    int8_t grade;     // -1 none
    int8_t direction; // -1 left, 0 straight, 1 right
    int32_t distance; // metres from the previous instruction
    int16_t angle;
    uint32_t attrChange;
    uint32_t from, to; // segments; to 0 for an arrival
    uint8_t exitCounter;
    uint16_t pathIndex; // of `from` in the leg's path
    int32_t dest;       // leg
    int32_t time;       // seconds from the previous instruction
};

struct GuideList {
    int32_t count;
    GuideInstr items[GDLIST_MAX];
};

void gdlist_clear(GuideList *list);
void gdlist_init(GuideList *list);
int gdlist_isFull(const GuideList *list);
int gdlist_add(GuideList *list, const GuideInstr *instr); // 0 when full
int32_t gdlist_getCount(const GuideList *list);
GuideInstr *gdlist_getItem(GuideList *list, int32_t n); // nullptr when n is not below the count
void gdlist_delete(GuideList *list, int32_t n);
int gdlist_isArrival(const GuideInstr *instr);

// The dump as text (full: with the detailed members); returns the length, cut to size - 1.
int gdlist_format(const GuideList *list, int full, char *out, int size);
// The dump through the engine log (guidance channel, debug level), line by line.
void gdlist_dumpFull(const GuideList *list);
void gdlist_dumpBrief(const GuideList *list);

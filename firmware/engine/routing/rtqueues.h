// Two small rings in the search state that can override best-first order: pending manoeuvres
// (obligations being followed, whose far node is expanded next) and expansion hints (adding
// to them is disabled, so they stay empty while the search still keeps them).
#pragma once

#include "engine/mapdata/enroad.h"

#include <cstdint>

constexpr uint32_t RTQUEUE_SLOTS = 16; // one stays free: at most 15 entries

struct PendingManoeuvre {
    uint32_t side; // 0 origin search, 1 destination search
    uint32_t node;
    uint32_t mandatory;
    RoadManoeuvre manoeuvre;
    uint32_t index; // the record's segment to take next
};

struct PemQueue {
    uint32_t head, tail;
    PendingManoeuvre entries[RTQUEUE_SLOTS];
};

struct HintQueue {
    uint32_t head, tail;
    uint8_t locked;
    struct {
        uint8_t side;
        uint32_t node;
    } entries[RTQUEUE_SLOTS];
};

void rtmanoeuvrestore_clear(PemQueue *q);
int rtmanoeuvrestore_pushBack(PemQueue *q, uint32_t side, uint32_t node, uint32_t mandatory, uint32_t index,
                              const RoadManoeuvre *record);
int rtmanoeuvrestore_popFront(PemQueue *q);
uint32_t rtmanoeuvrestore_getCount(const PemQueue *q);
// Front accessors: 0 when empty. The side goes to where the search keeps its next side.
int rtmanoeuvrestore_takeFrontSide(const PemQueue *q, uint32_t *nextSide);
int rtmanoeuvrestore_getFrontNode(const PemQueue *q, uint32_t *node);
int rtmanoeuvrestore_getFrontMandatory(const PemQueue *q, uint32_t *flag);
int rtmanoeuvrestore_getFrontRecord(const PemQueue *q, RoadManoeuvre *record);
int rtmanoeuvrestore_getFrontSegment(const PemQueue *q, uint32_t *segment);
int rtmanoeuvrestore_getFrontIndex(const PemQueue *q, uint32_t *index);
// The entry `i` places behind the front (0: the front); null past the last.
const PendingManoeuvre *rtmanoeuvrestore_peek(const PemQueue *q, uint32_t i);
// The entries from the front on that name the front's side and node: the obligations one
// expansion of that node follows together.
uint32_t rtmanoeuvrestore_countFrontNode(const PemQueue *q);
const PemQueue *rtmanoeuvrestore_dump(const PemQueue *q);

void rtexpansionhints_clear(HintQueue *q);
int rtexpansionhints_pushBack(HintQueue *q, uint8_t side, uint32_t node);
int rtexpansionhints_popFront(HintQueue *q);
uint32_t rtexpansionhints_getCount(const HintQueue *q);
int rtexpansionhints_takeFrontSide(const HintQueue *q, uint32_t *nextSide);
int rtexpansionhints_getFrontNode(const HintQueue *q, uint32_t *node);
int rtexpansionhints_isEmpty(const HintQueue *q);
void rtexpansionhints_lock(HintQueue *q);
void rtexpansionhints_unlock(HintQueue *q);
int rtexpansionhints_isLocked(const HintQueue *q);
void rtexpansionhints_dump(const HintQueue *q);

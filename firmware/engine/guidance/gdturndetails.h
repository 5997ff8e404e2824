// The description of one guidance instruction that the screens, the turn icons and the
// instruction texts are made from.
#pragma once

#include <cstdint>

constexpr int TURNDETAILS_NAME_SIZE = 72;
// In `attrChange` of an arrival: the place lies beyond where a car may go, the rest is on foot.
constexpr uint32_t TURNDETAILS_ON_FOOT = 0x400;

struct TurnDetails {
    char roadName[TURNDETAILS_NAME_SIZE]; // empty when not asked for
    int8_t turnStyle;                     // -1 no instruction; 7 while a U-turn is due
    int8_t grade;                         // -1 none
    int8_t direction;                     // 1 right, -1 left, 0 none or straight on
    uint8_t exitCounter;                  // of the following instruction: a roundabout's exit
    int32_t leg;
    uint32_t attrChange;
};

// Spoken prompts in British and American English: phrase numbers of the voice file queued
// for the turn-now, preparation, far and U-turn prompts, with numbers and distances as words.
#pragma once

#include <cstdint>

void laSpUK_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,
                         int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange);
void laSpUK_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                             int grade, uint32_t attrChange);
void laSpUK_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType);
void laSpUK_speakUTurn();
int laSpUK_getOnesSampleBase();
int laSpUK_getTenSample();
int laSpUK_getTensSampleBase();

void laSpUS_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                             int grade, uint32_t attrChange);
void laSpUS_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType);

// The words of a number (1..999999) alone, as the distances speak it.
void laSpUK_speakNumber(uint32_t n);

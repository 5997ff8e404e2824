// Spoken prompts in Dutch, French, German, Italian, Spanish, Danish and Swedish: the phrase
// numbers of each language's voice queued for the turn-now, preparation, far and U-turn
// prompts, one algorithm over a table of phrases and arrangements per language.
#pragma once

#include <cstdint>

#define LASP_DECLARE(P)                                                                                                \
    void P##_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,            \
                          int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange);                   \
    void P##_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,      \
                              int grade, uint32_t attrChange);                                                         \
    void P##_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType);                                   \
    void P##_speakUTurn();                                                                                             \
    int P##_getOnesSampleBase();                                                                                       \
    int P##_getTenSample();                                                                                            \
    int P##_getTensSampleBase();

LASP_DECLARE(laSpNl)
LASP_DECLARE(laSpFr)
LASP_DECLARE(laSpDe)
LASP_DECLARE(laSpIt)
LASP_DECLARE(laSpEs)
LASP_DECLARE(laSpDa)
LASP_DECLARE(laSpSw)

#undef LASP_DECLARE

// The number words of 1..999999 alone in a language (2..8), as the distances speak them.
void laSpEu_speakNumber(int language, uint32_t n);

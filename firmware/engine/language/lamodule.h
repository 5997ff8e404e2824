// What the language layer dispatches speech to: one table per language of its spoken phrase
// builders and its number phrases.
#pragma once

#include <cstdint>

struct LaLanguageModule {
    void (*speakTurnNow)(int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,
                         int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange);
    void (*speakPrepareTurn)(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                             int grade, uint32_t attrChange);
    void (*speakDistanceAhead)(uint32_t distance, int turnStyle, int distanceType);
    void (*speakUTurn)();
    int onesSampleBase; // the phrase before the one for "one"
    int tenSample;
    int tensSampleBase; // + 2 is twenty ... + 9 ninety, + 10 hundred
    int onFootSample;   // after an arrival short of a place no car may reach: the rest is on foot
};

extern const LaLanguageModule laSpUK_module;
extern const LaLanguageModule laSpUS_module;
extern const LaLanguageModule laSpNl_module, laSpFr_module, laSpDe_module, laSpIt_module, laSpEs_module, laSpDa_module,
    laSpSw_module;

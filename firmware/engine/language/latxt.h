// The on-screen instruction texts in the nine guidance languages: one line such as
// "Bear RIGHT: HIGH ST" built from a TurnDetails into a buffer of LA_TURNTEXT_SIZE bytes or more.
#pragma once

#include "engine/language/la.h"

struct TurnDetails;

using LaTxtBuildFn = void (*)(char *out, const TurnDetails *turn);

// Each language: the text builder, and the direction word (1 right, -1 left, anything else
// straight on) appended to a text already in a LA_TURNTEXT_SIZE buffer.
#define LATXT_DECLARE(lang)                                                                                            \
    void laTxt##lang##_buildTurnText(char *out, const TurnDetails *turn);                                              \
    void laTxt##lang##_getDirectionWord(char *out, int direction);
LATXT_DECLARE(US)
LATXT_DECLARE(UK)
LATXT_DECLARE(Nl)
LATXT_DECLARE(Fr)
LATXT_DECLARE(De)
LATXT_DECLARE(It)
LATXT_DECLARE(Es)
LATXT_DECLARE(Da)
LATXT_DECLARE(Sw)
#undef LATXT_DECLARE

// The builders in LanguageIndex order.
extern const LaTxtBuildFn laTxt_builders[LA_LANGUAGE_COUNT];

// The language layer: language index and its change callback, map text mode and conversions,
// voice version, and the dispatchers that prepare arguments for the per-language builders.
#include "engine/language/la.h"

#include "engine/language/lalatin1.h"
#include "engine/language/lamodule.h"
#include "engine/language/latxt.h"
#include "engine/guidance/gdturndetails.h"
#include "platform/fwreset.h"
#include "platform/platsound.h"

#include <cstring>

namespace {

// US English until a voice is loaded or chosen (the voice's header names its language), and
// names as stored until start-up sets the map's text code from config.ini (before any map name
// is read).
constexpr int kStartLanguage = LA_US_ENGLISH;
constexpr uint8_t kStartTransformMode = 0;

int s_language = kStartLanguage;
LaChangeCallback s_changeCallback = nullptr;
uint8_t s_transformMode = kStartTransformMode;
uint32_t s_voiceVersion = 0;

// Indexed by LanguageIndex.
const LaLanguageModule *const kModules[LA_LANGUAGE_COUNT] = {
    &laSpUS_module, &laSpUK_module, &laSpNl_module, &laSpFr_module, &laSpDe_module,
    &laSpIt_module, &laSpEs_module, &laSpDa_module, &laSpSw_module,
};

const LaLanguageModule *currentModule()
{
    return s_language >= 0 && s_language < LA_LANGUAGE_COUNT ? kModules[s_language] : nullptr;
}

// Longer texts are cut rather than overrunning the work buffer.
void copyBounded(char *work, const char *text)
{
    size_t n = strnlen(text, LA_TEXT_MAX);
    std::memcpy(work, text, n);
    work[n] = '\0';
}

// A roundabout (style 1) without a grade is spoken as a plain straight-on manoeuvre.
bool isGradelessRoundabout(int turnStyle, int grade) { return turnStyle == 1 && grade == -1; }

// An arrival short of a place no car may reach says the rest is on foot, ahead and there. A voice
// recorded before it has no such phrase: the platform passes over a number past its last.
void sayOnFoot(const LaLanguageModule *m, int turnStyle, uint32_t attrChange)
{
    if (turnStyle >= 8 && turnStyle <= 10 && (attrChange & TURNDETAILS_ON_FOOT) && m->onFootSample > 0)
        os_speechAddBuffer(m->onFootSample);
}

void resetLanguage()
{
    s_language = kStartLanguage;
    s_changeCallback = nullptr;
    s_transformMode = kStartTransformMode;
    s_voiceVersion = 0;
}

} // namespace

FW_RESET(resetLanguage, FWRESET_GENERAL);

void la_setLanguage(int language)
{
    int before = s_language;
    s_language = language;
    if (language != before && s_changeCallback != nullptr) s_changeCallback();
}

int la_getLanguage() { return s_language; }
void la_setLanguageChangeCallback(LaChangeCallback callback) { s_changeCallback = callback; }

void setLanguageEncoding(int mode) { s_transformMode = static_cast<uint8_t>(mode); }
uint8_t la_getTransformMode() { return s_transformMode; }

void la_encodeText(char *out, const char *text)
{
    char work[LA_TEXT_MAX + 1];
    copyBounded(work, text);
    if (s_transformMode == 1) laLatin1_encode(out, work);
    else std::memcpy(out, work, std::strlen(work) + 1);
}

void la_decodeText(char *out, const char *text)
{
    char work[LA_TEXT_MAX + 1];
    copyBounded(work, text);
    if (s_transformMode == 1) laLatin1_decode(work, work);
    std::memcpy(out, work, std::strlen(work) + 1);
}

void la_setVoiceVersion(uint32_t version) { s_voiceVersion = version; }
uint32_t la_getVoiceVersion() { return s_voiceVersion; }
bool la_isValidVoiceVersion(uint32_t version) { return version == 2 || version == 3 || version == 5; }
uint16_t la_getFollowOnThreshold() { return LA_FOLLOW_ON_THRESHOLD; }

void la_buildTurnText(char *out, const TurnDetails *turn)
{
    if (s_language >= 0 && s_language < LA_LANGUAGE_COUNT) laTxt_builders[s_language](out, turn);
}

int la_getOnesSampleBase()
{
    const LaLanguageModule *m = currentModule();
    return m != nullptr ? m->onesSampleBase : -1;
}

int la_getTenSample()
{
    const LaLanguageModule *m = currentModule();
    return m != nullptr ? m->tenSample : -1;
}

int la_getTensSampleBase()
{
    const LaLanguageModule *m = currentModule();
    return m != nullptr ? m->tensSampleBase : -1;
}

void la_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, int followOn, int nextGrade,
                     int nextDirection, int nextTurnStyle, uint32_t attrChange)
{
    const LaLanguageModule *m = currentModule();
    if (m == nullptr || m->speakTurnNow == nullptr) return;
    uint16_t distanceClass = followOn != 0 ? 1 : LA_NO_FOLLOW_ON;
    if (isGradelessRoundabout(turnStyle, grade)) {
        grade = 0;
        direction = 0;
    } else if (grade == 8 && direction == 0 && nextGrade == 8 && nextDirection == 0) {
        distanceClass = LA_NO_FOLLOW_ON; // two straight-ons in a row: say it once
    }
    m->speakTurnNow(grade, direction, turnStyle, exitCounter, distanceClass, nextGrade, nextDirection, nextTurnStyle,
                    attrChange);
    // Said with the turn before it, the arrival's words follow the turn's.
    bool arrivalFollows = followOn != 0 && nextTurnStyle >= 8 && nextTurnStyle <= 10;
    sayOnFoot(m, arrivalFollows ? nextTurnStyle : turnStyle, attrChange);
}

void la_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType, int grade,
                         uint32_t attrChange)
{
    const LaLanguageModule *m = currentModule();
    if (m == nullptr || m->speakPrepareTurn == nullptr) return;
    if (isGradelessRoundabout(turnStyle, grade)) {
        grade = 0;
        direction = 0;
    }
    m->speakPrepareTurn(distance, exitCounter, direction, turnStyle, distanceType, grade, attrChange);
    sayOnFoot(m, turnStyle, attrChange);
}

void la_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType)
{
    const LaLanguageModule *m = currentModule();
    if (m != nullptr && m->speakDistanceAhead != nullptr) m->speakDistanceAhead(distance, turnStyle, distanceType);
}

void la_speakUTurn()
{
    const LaLanguageModule *m = currentModule();
    if (m != nullptr && m->speakUTurn != nullptr) m->speakUTurn();
}

// The language layer: the guidance language and its change callback, the map text mode with
// the Latin-1 collation code, the voice version, and the dispatchers to the per-language
// instruction texts and spoken phrase builders.
#pragma once

#include <cstdint>

struct TurnDetails;

enum LanguageIndex : int {
    LA_US_ENGLISH = 0,
    LA_UK_ENGLISH = 1,
    LA_DUTCH = 2,
    LA_FRENCH = 3,
    LA_GERMAN = 4,
    LA_ITALIAN = 5,
    LA_SPANISH = 6,
    LA_DANISH = 7,
    LA_SWEDISH = 8,
    LA_LANGUAGE_COUNT = 9,
};

constexpr int LA_TEXT_MAX = 255;      // longest text the conversions take; longer is cut
constexpr int LA_TURNTEXT_SIZE = 110; // smallest buffer a turn text may be built into
constexpr uint16_t LA_FOLLOW_ON_THRESHOLD = 100;
constexpr uint16_t LA_NO_FOLLOW_ON = 1000;

using LaChangeCallback = void (*)();

void la_setLanguage(int language);
int la_getLanguage();
void la_setLanguageChangeCallback(LaChangeCallback callback);

// 0 names as stored, 1 the Latin-1 collation code.
void setLanguageEncoding(int mode);
uint8_t la_getTransformMode();
// Both write at most LA_TEXT_MAX characters and a terminator into `out`.
void la_encodeText(char *out, const char *text);
void la_decodeText(char *out, const char *text);

void la_setVoiceVersion(uint32_t version);
uint32_t la_getVoiceVersion();
bool la_isValidVoiceVersion(uint32_t version);
uint16_t la_getFollowOnThreshold();

// A language outside 0..8 does nothing; the number queries then answer -1.
void la_buildTurnText(char *out, const TurnDetails *turn);
int la_getOnesSampleBase();
int la_getTenSample();
int la_getTensSampleBase();
void la_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, int followOn, int nextGrade,
                     int nextDirection, int nextTurnStyle, uint32_t attrChange);
void la_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                         int grade, uint32_t attrChange);
void la_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType);
void la_speakUTurn();

// Guidance per fix: which prompt is due for the next instruction (far notice, preparation,
// turn now, U-turn or silence), spoken once each through the language layer; the journey
// advanced at waypoints; the speed watched against per-class limits.
#pragma once

#include <cstdint>

constexpr int ENGUIDE_THRESHOLDS = 14;
constexpr int ENGUIDE_SPEED_CLASSES = 8;
constexpr int32_t ENGUIDE_NO_TIME = -1;

// Results of enguide_update (the older 245..249 are the same bytes read unsigned).
enum EnguideResult : int {
    ENGUIDE_HANDLED = 1,
    ENGUIDE_SILENT = -1,       // silent band: nothing spoken
    ENGUIDE_REPEAT = -2,       // already spoken for this junction in this state
    ENGUIDE_NOTHING = -3,      // no prompt state
    ENGUIDE_UTURN_WAIT = -4,   // U-turn due for under four seconds
    ENGUIDE_UTURN_SPOKEN = -5, // the U-turn prompt was given already
    ENGUIDE_UTURN_SLOW = -6,   // U-turn due but slower than 5 m/s
    ENGUIDE_SAME_TIME = -7,    // no new fix
    ENGUIDE_OFF_ROUTE = -8,
    ENGUIDE_NOT_LOCKED = -9,
    ENGUIDE_NO_INSTRUCTIONS = -10,
    ENGUIDE_NO_ROUTE = -11,
    ENGUIDE_EXIT_UNSPOKEN = -12, // leaving a roundabout while exits are not announced
};

enum EnguidePromptState : int8_t {
    ENGUIDE_STATE_RESET = -2, // the next update speaks again
    ENGUIDE_STATE_NONE = 0,
    ENGUIDE_STATE_FAR = 1,
    ENGUIDE_STATE_EARLY = 2, // motorway only
    ENGUIDE_STATE_PREPARE = 3,
    ENGUIDE_STATE_NOW = 4,
    ENGUIDE_STATE_UTURN = 5,
    ENGUIDE_STATE_SILENT = 6,
};

struct GuidePrompt {
    uint32_t node;
    int8_t turnStyle; // 7 while a U-turn is due
    int8_t grade;
    int8_t direction;
    int16_t angle;
    int32_t distanceToGo;
    uint32_t attrChange;
    int8_t state;
    uint8_t exitCounter;  // a roundabout entry: the exit instruction's
    int32_t nextDistance; // -1 when there is no following instruction
    int8_t nextGrade, nextDirection, nextTurnStyle;
    uint8_t spoken;
    int32_t leg;
    uint32_t nextAttrChange; // 0 when there is no following instruction
};

using EnguidePromptCallback = void (*)(int nextInstr);
using EnguideSpeedWarningCallback = void (*)(int kmh, const int *distanceType);
using EnguideLegReachedCallback = void (*)(int leg);

// Guidance's start (installed as the map engine's guidance step); returns 1.
int enguide_init();
int enguide_update();
void enguide_resetLastPrompt();
const GuidePrompt *enguide_getLastPrompt();
// Forgets the last prompt (every leg build starts afresh).
void enguide_clearLastPrompt();

void enguide_setPromptCallback(EnguidePromptCallback callback);
void enguide_setSpeedWarningCallback(EnguideSpeedWarningCallback callback);
void enguide_setLegReachedCallback(EnguideLegReachedCallback callback);
void enguide_setChime(int flag);

// Steps of the update, public for tests and tools.
int enguide_selectPromptState(const GuidePrompt *prompt);
int enguide_speakPrompt(GuidePrompt *prompt);
int32_t enguide_getNextRepeatDistance(int32_t b);
void enguide_advanceLegs(int leg);
void enguide_checkUTurn(uint32_t timeOfDay);
void enguide_checkSpeedWarning(int32_t timeOfDay);
int32_t enguide_getUTurnDueTime(); // ENGUIDE_NO_TIME when none is due
// Seconds since the last update that found the vehicle on its route without a U-turn due
// (0 below 1.5 s); -1 when the current leg has no segments.
int enguide_getWrongWaySeconds();

void enguide_setDistanceType(int type);
int enguide_getDistanceType();
void enguide_useKilometres();
void enguide_useMilesFeet();
void enguide_useNauticalMiles();
void enguide_useMilesYards();
void enguide_setThreshold(int n, int32_t value);
int32_t enguide_getThreshold(int n);
void enguide_setRoundingLimit(int32_t value);
int32_t enguide_getRoundingStep();
int enguide_setSpeedBand(int n, int32_t value);
int32_t enguide_getSpeedBand(int n);

void enguide_setSpeedLimit(int roadClass, int kmh);
int enguide_getSpeedLimit(int roadClass); // -1 outside 0..7
void enguide_setSpeedLimitClass0(int kmh);
void enguide_setSpeedLimitClasses1to4(int kmh);
void enguide_setSpeedLimitClasses5to7(int kmh);
void enguide_setAllSpeedLimits(int kmh);
void enguide_setSpeedTolerance(int kmh);
int enguide_getSpeedTolerance();
void enguide_setSpeedWarningDelay(int32_t ms);
int32_t enguide_getSpeedWarningDelay();
void enguide_setSpeedWarningRepeat(int32_t ms);
int32_t enguide_getSpeedWarningRepeat();

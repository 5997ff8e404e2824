// Guidance per fix: the next instruction ahead of the lock, the prompt its distance and the
// speed call for, spoken once per state through the language layer; the U-turn watch; the
// journey's current leg moved on at waypoints.
#include "engine/guidance/enguideprompt.h"

#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enintpic.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/entrip.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/routing/rtjourney.h"
#include "platform/fwreset.h"

namespace {

constexpr int32_t kDayMs = 86400000;
constexpr int32_t kUTurnWaitMs = 3999;
constexpr int32_t kUTurnSpeed = 5;      // m/s to speak it
constexpr int32_t kUTurnWatchSpeed = 4; // m/s to become due
constexpr int32_t kFollowingArrival = ENGUIDE_ARRIVAL_BEHIND_EXIT;
constexpr int32_t kBand0 = 19, kBand1 = 12;

enum : int {
    T_REPEAT,
    T_MOTORWAY_FAR,
    T_FAR,
    T_MOTORWAY_EARLY,
    T_MOTORWAY_PREPARE,
    T_PREPARE_BAND0,
    T_PREPARE_BAND1,
    T_PREPARE_SLOW,
    T_NOW,
    T_NOW_ARRIVAL,
    T_FOLLOW_ON,
    T_FOLLOW_WEAK,
    T_FOLLOW_SLIP,
    T_FOLLOW_MOTORWAY
};

// Thresholds per distance type: km, miles and feet, nautical miles, miles and yards.
constexpr int32_t kTables[4][ENGUIDE_THRESHOLDS] = {
    {20000, 2500, 1000, 1000, 250, 600, 500, 400, 60, 60, 120, 200, 500, 1500},
    {16093, 2414, 1000, 1000, 244, 609, 457, 305, 80, 80, 120, 200, 500, 1500},
    {18520, 1852, 1000, 1000, 250, 600, 500, 400, 80, 80, 120, 200, 500, 1500},
    {16093, 2414, 1000, 1000, 250, 600, 500, 400, 60, 60, 120, -1, 500, 1500}, // T11 kept
};

struct Guide {
    int32_t thresholds[ENGUIDE_THRESHOLDS];
    int32_t roundingStep;
    int32_t bands[2];
    int distanceType;
    int32_t lastTime;
    int32_t uturnTime;   // when the U-turn became due; ENGUIDE_NO_TIME when none
    int32_t noUTurnTime; // the last update without a U-turn due
    int32_t repeatDistance;
    bool chime;
    uint32_t arrivalsSaid; // a bit per leg whose arrival was said as reached
    uint32_t arrivalsHeard; // the same, kept when the driver asks for the prompt again
    uint32_t legsReported;  // a bit per leg given to the leg-reached callback
    uint32_t legsPending;   // a bit per leg the journey moved past before the car got to its stop
    GuidePrompt last;
    EnguidePromptCallback onPrompt;
    EnguideLegReachedCallback onLegReached;
};
Guide s_guide;

void loadTable(int type)
{
    for (int n = 0; n < ENGUIDE_THRESHOLDS; ++n)
        if (kTables[type][n] >= 0) enguide_setThreshold(n, kTables[type][n]);
    s_guide.distanceType = type;
}

void resetPrompts()
{
    s_guide = Guide{};
    loadTable(0);
    s_guide.bands[0] = kBand0;
    s_guide.bands[1] = kBand1;
    s_guide.uturnTime = ENGUIDE_NO_TIME;
    s_guide.noUTurnTime = ENGUIDE_NO_TIME;
}

void prompted(int next)
{
    if (s_guide.onPrompt != nullptr) s_guide.onPrompt(next);
}

// Milliseconds from a to b on the day's clock, the shorter way round (negative: b before a).
int32_t clockDelta(int32_t a, int32_t b)
{
    int32_t d = (b - a) % kDayMs;
    if (d > kDayMs / 2) d -= kDayMs;
    if (d < -kDayMs / 2) d += kDayMs;
    return d;
}

bool isArrival(int style) { return enguide_isArrivalStyle(style) != 0; }

// The following arrival is announced with the turn before it, so the legs move on there.
bool reachesWaypoint(const GuidePrompt *p)
{
    return isArrival(p->turnStyle) ||
           (isArrival(p->nextTurnStyle) && p->nextDistance >= 0 && p->nextDistance < kFollowingArrival);
}

bool followsOn(const GuidePrompt *p)
{
    if (p->nextDistance < 0) return false;
    const int32_t *t = s_guide.thresholds;
    if (p->nextDistance < t[T_FOLLOW_ON]) return true;
    bool weak = (p->turnStyle == GD_STYLE_TURN || p->turnStyle == GD_STYLE_ROUNDABOUT_JUNCTION) && p->grade == 8;
    if (weak && p->nextDistance < t[T_FOLLOW_WEAK]) return true;
    if ((p->attrChange & GD_ATTR_FROM_MOTORWAY) == 0) return false;
    if ((p->attrChange & GD_ATTR_TO_SLIP) != 0 && p->nextDistance < t[T_FOLLOW_SLIP]) return true;
    return (p->attrChange & GD_ATTR_TO_MOTORWAY) != 0 && p->nextDistance < t[T_FOLLOW_MOTORWAY];
}

// An exit left unspoken with the stop just behind it is where the driver arrives, and the lock
// may never pass it: the arrival is spoken in its place. Only at the exit itself: measured
// ahead by speed, a small roundabout's far exit is already "now" where the car enters it, and
// the route ended before the roundabout.
bool arrivalStandsIn(const GuidePrompt *p)
{
    return p->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT && !enguide_getAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS) &&
           p->state == ENGUIDE_STATE_NOW && isArrival(p->nextTurnStyle) && reachesWaypoint(p) &&
           p->distanceToGo <= kFollowingArrival;
}

uint32_t legBit(int leg) { return leg >= 0 && leg < 32 ? 1u << leg : 0; }

void reportLeg(int leg)
{
    if ((s_guide.legsReported & legBit(leg)) != 0) return;
    s_guide.legsReported |= legBit(leg);
    s_guide.legsPending &= ~legBit(leg);
    if (s_guide.onLegReached != nullptr) s_guide.onLegReached(leg);
}

// Moves the journey on past leg L and the legs up to the next one with instructions of its own;
// `report`: the car is at L's stop, which the callback is given once (and any stop before it
// still pending, in order).
void moveLegsOn(int leg, bool report)
{
    const GuideList *list = enguide_getList();
    int legs = enjourney_getLegCount();
    int bound = legs;
    int from = enguide_getNextInstrIndex();
    for (int i = from < 0 ? 0 : from; i < list->count && i < GDLIST_MAX; ++i) {
        if (list->items[i].dest > leg) {
            bound = list->items[i].dest;
            break;
        }
    }
    if (report)
        for (int l = 0; l < leg; ++l)
            if ((s_guide.legsPending & legBit(l)) != 0) reportLeg(l);
    Journey *journey = enjourney_get();
    for (int l = leg; l >= 0 && l < legs; ++l) {
        if (report) reportLeg(l);
        else s_guide.legsPending |= legBit(l);
        if (journey == nullptr || !rtjourney_setCurrentLeg(journey, static_cast<uint32_t>(l + 1))) break;
        if (enjourney_getCurrentLeg() >= bound) break;
    }
}

// A leg's arrival is said as reached once: an exit standing in for it was, and the car then
// came to the stop behind it, which was said again (the leg reached twice).
bool arrivalSaid(const GuidePrompt *p)
{
    return (isArrival(p->turnStyle) || arrivalStandsIn(p)) && (s_guide.arrivalsSaid & legBit(p->leg)) != 0;
}

// A prompt for the junction spoken last must move on to a later state; a far notice may
// come again once the distance falls to the stored repeat distance.
bool isRepeat(const GuidePrompt *p, int32_t b)
{
    const GuidePrompt &l = s_guide.last;
    // A U-turn prompt names no junction: the turn there is still to be announced. An arrival
    // is not the turn at its node: a place on a ring lies before the node the ring was entered
    // at, and its arrival went unsaid after the entry's.
    if (!l.spoken || l.state == ENGUIDE_STATE_UTURN || l.node != p->node || l.leg != p->leg ||
        isArrival(l.turnStyle) != (isArrival(p->turnStyle) || arrivalStandsIn(p)))
        return false;
    switch (p->state) {
    case ENGUIDE_STATE_EARLY: return l.state != ENGUIDE_STATE_FAR;
    case ENGUIDE_STATE_PREPARE: return l.state != ENGUIDE_STATE_FAR && l.state != ENGUIDE_STATE_EARLY;
    case ENGUIDE_STATE_NOW: return l.state < ENGUIDE_STATE_FAR || l.state > ENGUIDE_STATE_PREPARE;
    case ENGUIDE_STATE_FAR:
        return !(l.state == ENGUIDE_STATE_FAR && s_guide.thresholds[T_REPEAT] >= s_guide.roundingStep &&
                 b <= s_guide.repeatDistance);
    default: return true;
    }
}

int32_t roundToUnit(int32_t b)
{
    // Miles and yards round like miles; the rounding knows kilometres, miles and nautical miles.
    int type = s_guide.distanceType == 3 ? IMATH_DIST_MILES : s_guide.distanceType;
    return imath_roundDistance(b, type);
}

void fillPrompt(GuidePrompt *p, int c)
{
    GuideList *list = enguide_getList();
    const GuideInstr *in = gdlist_getItem(list, c);
    const GuideInstr *next = gdlist_getItem(list, c + 1);
    *p = GuidePrompt{};
    p->node = in->node;
    p->turnStyle = enguide_isUTurnDue() ? static_cast<int8_t>(GD_STYLE_UTURN) : in->turnStyle;
    p->grade = in->grade;
    p->direction = in->direction;
    p->angle = in->angle;
    p->attrChange = in->attrChange;
    p->exitCounter =
        in->turnStyle == GD_STYLE_ENTER_ROUNDABOUT && next != nullptr ? next->exitCounter : in->exitCounter;
    p->leg = in->dest;
    p->distanceToGo = enguide_getDistanceToInstr(c);
    p->nextDistance = next != nullptr ? next->distance : -1;
    p->nextGrade = next != nullptr ? next->grade : -1;
    p->nextDirection = next != nullptr ? next->direction : 0;
    p->nextTurnStyle = next != nullptr ? next->turnStyle : -1;
    p->nextAttrChange = next != nullptr ? next->attrChange : 0;
    p->state = static_cast<int8_t>(enguide_selectPromptState(p));
}

} // namespace

FW_RESET(resetPrompts, FWRESET_GUIDANCE);

int enguide_init()
{
    resetPrompts();
    gdlist_clear(enguide_getList());
    enguide_setUTurnDue(0);
    enguide_setSpeedWarningCallback(nullptr);
    enguide_setAllSpeedLimits(0);
    enguide_setSpeedTolerance(10);
    enguide_setSpeedWarningDelay(3000);
    enguide_setSpeedWarningRepeat(0);
    gpparse_setPositionCallback(entrip_onPosition);
    // The private road's move is told as the ferry's is: off, no route ever showed its text.
    const int options[] = {ENGUIDE_OPT_NAME_CHANGE, ENGUIDE_OPT_MOTORWAY, ENGUIDE_OPT_FERRY, ENGUIDE_OPT_PRIVATE};
    enguide_setAnnounceOptions(options, 4);
    return 1;
}

int enguide_update()
{
    int32_t now = gpparse_getTimeOfDay();
    enguide_checkSpeedWarning(now);
    const RoutePath *path = enjourney_getLegPath(enjourney_getCurrentLeg());
    if (path == nullptr || path->segments->count == 0) return ENGUIDE_NO_ROUTE;
    if (enguide_getInstrCount() == 0) enguide_buildList(enguide_getList(), GDLIST_MAX);
    if (enguide_getInstrCount() == 0) return ENGUIDE_NO_INSTRUCTIONS;
    if (maplock_getSegment() == 0) return ENGUIDE_NOT_LOCKED;
    if (now == s_guide.lastTime && s_guide.last.state != ENGUIDE_STATE_RESET) return ENGUIDE_SAME_TIME;
    s_guide.lastTime = now;
    // The wrong-way clock of a new list runs from its first update.
    if (s_guide.noUTurnTime == ENGUIDE_NO_TIME) s_guide.noUTurnTime = now;

    enguide_checkUTurn(static_cast<uint32_t>(now));
    int32_t leg = -1;
    int32_t index = maplock_getRoutePathIndex(&leg);
    if (index < 0) {
        if (!enguide_isUTurnDue() || maplock_getSegment() != path->segments->items[0]) {
            prompted(-1);
            return ENGUIDE_OFF_ROUTE;
        }
        index = 0;
        leg = enjourney_getCurrentLeg();
    }
    if (!enguide_isUTurnDue()) s_guide.noUTurnTime = now;

    int c = enguide_findNextInstr(index, leg);
    // A lock on a leg the list no longer covers (a stop just skipped) is off the route, not an
    // empty list: the caller cancels the whole route on the latter.
    if (c < 0) return ENGUIDE_OFF_ROUTE;
    // Short of a stop said as reached, the stop is still next and is not said again (the next
    // leg's turn came right after the arrival, 60 m short of it); asked again, what comes after.
    if (enguide_isStopBehind(c) && s_guide.last.state == ENGUIDE_STATE_RESET) ++c;
    GuidePrompt prompt;
    fillPrompt(&prompt, c);
    enintpic_build(c);
    return enguide_speakPrompt(&prompt);
}

int enguide_selectPromptState(const GuidePrompt *p)
{
    const int32_t *t = s_guide.thresholds;
    int32_t v = maplock_getSpeed();
    int32_t b = p->distanceToGo - 2 * v;
    if (b < 0) b = 0;
    if ((p->attrChange & GD_ATTR_FROM_MOTORWAY) != 0) {
        if (b > t[T_MOTORWAY_FAR]) return ENGUIDE_STATE_FAR;
        if (b > t[T_MOTORWAY_EARLY]) return ENGUIDE_STATE_EARLY;
        if (b > t[T_MOTORWAY_PREPARE]) return ENGUIDE_STATE_PREPARE;
        return ENGUIDE_STATE_NOW;
    }
    int32_t prepare = v >= s_guide.bands[0]   ? t[T_PREPARE_BAND0]
                      : v >= s_guide.bands[1] ? t[T_PREPARE_BAND1]
                                              : t[T_PREPARE_SLOW];
    int32_t now = isArrival(p->turnStyle) ? t[T_NOW_ARRIVAL] : t[T_NOW];
    if (b > prepare) return b > t[T_FAR] ? ENGUIDE_STATE_FAR : ENGUIDE_STATE_SILENT;
    return b > now ? ENGUIDE_STATE_PREPARE : ENGUIDE_STATE_NOW;
}

int enguide_speakPrompt(GuidePrompt *p)
{
    GuidePrompt &last = s_guide.last;
    int32_t b = p->distanceToGo - 2 * maplock_getSpeed();
    if (b < 1) b = 1;
    if (enguide_isUTurnDue()) {
        if (last.state == ENGUIDE_STATE_UTURN) return ENGUIDE_UTURN_SPOKEN;
        int32_t waited = clockDelta(s_guide.uturnTime, gpparse_getTimeOfDay());
        if (waited >= -kUTurnWaitMs && waited <= kUTurnWaitMs) return ENGUIDE_UTURN_WAIT;
        if (maplock_getSpeed() < kUTurnSpeed) return ENGUIDE_UTURN_SLOW;
        p->state = ENGUIDE_STATE_UTURN;
    } else if (isRepeat(p, b) || arrivalSaid(p)) {
        return ENGUIDE_REPEAT;
    }
    if (last.state == ENGUIDE_STATE_RESET && p->state == ENGUIDE_STATE_SILENT) p->state = ENGUIDE_STATE_PREPARE;
    if (p->turnStyle == GD_STYLE_LEAVE_ROUNDABOUT && !enguide_getAnnounceOption(ENGUIDE_OPT_ROUNDABOUT_EXITS)) {
        // Its arrival spoken in its place moves the legs on.
        if (!arrivalStandsIn(p)) return ENGUIDE_EXIT_UNSPOKEN;
        p->turnStyle = p->nextTurnStyle;
        p->grade = p->nextGrade;
        p->direction = p->nextDirection;
        p->exitCounter = 0;
        p->attrChange = p->nextAttrChange & GD_ATTR_ON_FOOT; // the arrival's own words
        p->nextAttrChange = 0;
        p->nextDistance = -1;
        p->nextGrade = -1;
        p->nextDirection = 0;
        p->nextTurnStyle = -1;
    }

    disound_beginUtterance();
    if (s_guide.chime) {
        // Clips, not voice samples: no voice file numbers its phrases that high.
        disound_queueSound(DISOUND_CHIME);
        disound_queueSound(DISOUND_PAUSE);
    }
    int type = s_guide.distanceType;
    switch (p->state) {
    case ENGUIDE_STATE_FAR:
        if (s_guide.repeatDistance != 0 && last.state != ENGUIDE_STATE_RESET) b = roundToUnit(b);
        la_speakDistanceAhead(static_cast<uint32_t>(b), p->turnStyle, type);
        prompted(-1);
        break;
    case ENGUIDE_STATE_EARLY:
    case ENGUIDE_STATE_PREPARE:
        la_speakPrepareTurn(static_cast<uint32_t>(b), p->exitCounter, p->direction, p->turnStyle, type, p->grade,
                            p->attrChange);
        prompted(-1);
        break;
    case ENGUIDE_STATE_NOW: {
        // An arrival said with the turn before it says the rest is on foot there too; it said the
        // turn and "then you will arrive" with no such word.
        bool follows = followsOn(p);
        uint32_t attr = p->attrChange;
        if (follows && isArrival(p->nextTurnStyle)) attr |= p->nextAttrChange & GD_ATTR_ON_FOOT;
        la_speakTurnNow(p->grade, p->direction, p->turnStyle, p->exitCounter, follows ? 1 : 0, p->nextGrade,
                        p->nextDirection, p->nextTurnStyle, attr);
        prompted(enguide_isFinalArrival(p->turnStyle) ? -1 : enguide_getNextInstrIndex());
        break;
    }
    case ENGUIDE_STATE_UTURN:
        la_speakUTurn();
        prompted(enguide_getNextInstrIndex());
        break;
    case ENGUIDE_STATE_SILENT: prompted(-1); return ENGUIDE_SILENT;
    default: return ENGUIDE_NOTHING;
    }
    disound_speak();
    p->spoken = 1;
    s_guide.repeatDistance = p->state == ENGUIDE_STATE_FAR ? enguide_getNextRepeatDistance(b) : 0;
    last = *p;
    if (p->state == ENGUIDE_STATE_NOW && isArrival(p->turnStyle)) {
        s_guide.arrivalsSaid |= legBit(p->leg);
        s_guide.arrivalsHeard |= legBit(p->leg);
    }
    // A stop announced with the turn before it moves the journey on there, but is reached where
    // its own arrival is said: reported at the turn it was reached up to 260 m early (off a
    // motorway, with no arrival said) and again at the stop, dropping a stop or ending the route
    // short of the destination.
    if (p->state == ENGUIDE_STATE_NOW && reachesWaypoint(p)) moveLegsOn(p->leg, isArrival(p->turnStyle));
    return ENGUIDE_HANDLED;
}

int32_t enguide_getNextRepeatDistance(int32_t b)
{
    int32_t step = s_guide.thresholds[T_REPEAT];
    if (step <= 0 || b < 0) return 0;
    int32_t c = b / step * step;
    if (b - c < s_guide.roundingStep && c >= step) c -= step;
    return c;
}

void enguide_advanceLegs(int leg) { moveLegsOn(leg, true); }

void enguide_checkUTurn(uint32_t timeOfDay)
{
    int cur = enjourney_getCurrentLeg();
    const RoutePath *path = enjourney_getLegPath(cur);
    int32_t leg = -1;
    int32_t index = maplock_getRoutePathIndex(&leg);
    bool placed = false;
    if (path != nullptr && maplock_isHeadingFromRoad()) {
        int32_t count = static_cast<int32_t>(path->segments->count);
        if (index >= 0) placed = leg == cur && index < count - 1;
        else if (count > 0 && maplock_getSegment() == path->segments->items[0]) placed = true, index = 0;
    }
    uint32_t entry = 0, exit = 0;
    bool backward = placed && enguide_getSegmentNodes(cur, index, &entry, &exit) && maplock_getDestNode() == entry;
    if (backward && maplock_getSpeed() < kUTurnWatchSpeed) return;
    if (backward) {
        if (!enguide_isUTurnDue()) s_guide.uturnTime = static_cast<int32_t>(timeOfDay);
        enguide_setUTurnDue(1);
        return;
    }
    enguide_setUTurnDue(0);
    s_guide.uturnTime = ENGUIDE_NO_TIME;
}

int enguide_isArrivalHeard(int leg) { return (s_guide.arrivalsHeard & legBit(leg)) != 0 ? 1 : 0; }

int32_t enguide_getUTurnDueTime() { return enguide_isUTurnDue() ? s_guide.uturnTime : ENGUIDE_NO_TIME; }

void enguide_resetLastPrompt()
{
    s_guide.last.state = ENGUIDE_STATE_RESET;
    s_guide.last.spoken = 0;
    s_guide.arrivalsSaid = 0; // asked for again, it is said again
}

void enguide_clearLastPrompt()
{
    s_guide.last = GuidePrompt{};
    s_guide.arrivalsSaid = 0;
    s_guide.arrivalsHeard = 0;
    s_guide.legsReported = 0;
    s_guide.legsPending = 0;
    s_guide.repeatDistance = 0;
    s_guide.noUTurnTime = ENGUIDE_NO_TIME;
}

int enguide_getWrongWaySeconds()
{
    const RoutePath *path = enjourney_getLegPath(enjourney_getCurrentLeg());
    if (path == nullptr || path->segments->count == 0) return -1;
    if (s_guide.noUTurnTime == ENGUIDE_NO_TIME) return 0;
    int32_t t = clockDelta(s_guide.noUTurnTime, gpparse_getTimeOfDay());
    return t >= 1500 ? (t + 500) / 1000 : 0;
}

const GuidePrompt *enguide_getLastPrompt() { return &s_guide.last; }

void enguide_setPromptCallback(EnguidePromptCallback callback) { s_guide.onPrompt = callback; }
void enguide_setLegReachedCallback(EnguideLegReachedCallback callback) { s_guide.onLegReached = callback; }
void enguide_setChime(int flag) { s_guide.chime = flag != 0; }

void enguide_setDistanceType(int type)
{
    if (type < 0 || type > 2) {
        ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 2, "Unknown distance type %d\n", type);
        return;
    }
    s_guide.distanceType = type;
}

int enguide_getDistanceType() { return s_guide.distanceType; }
void enguide_useKilometres() { loadTable(0); }
void enguide_useMilesFeet() { loadTable(1); }
void enguide_useNauticalMiles() { loadTable(2); }
void enguide_useMilesYards() { loadTable(3); }

void enguide_setThreshold(int n, int32_t value)
{
    if (n == T_REPEAT) enguide_setRoundingLimit(value);
    else if (n > 0 && n < ENGUIDE_THRESHOLDS) s_guide.thresholds[n] = value;
}

int32_t enguide_getThreshold(int n) { return n >= 0 && n < ENGUIDE_THRESHOLDS ? s_guide.thresholds[n] : 0; }

void enguide_setRoundingLimit(int32_t value)
{
    s_guide.thresholds[T_REPEAT] = value;
    s_guide.roundingStep = value > 10009 ? value / 10 : 1000;
}

int32_t enguide_getRoundingStep() { return s_guide.roundingStep; }

int enguide_setSpeedBand(int n, int32_t value)
{
    if (n < 0 || n > 1) return 0;
    if (n == 0 && value < s_guide.bands[1]) return 0;
    if (n == 1 && value > s_guide.bands[0]) return 0;
    s_guide.bands[n] = value;
    return 1;
}

int32_t enguide_getSpeedBand(int n) { return n >= 0 && n <= 1 ? s_guide.bands[n] : 0; }

// Spoken prompts in British and American English: the phrase numbers and the order they are
// queued in; American English differs only in its distance words.
#include "engine/language/laspuk.h"

#include "engine/language/la.h"
#include "engine/language/lamodule.h"
#include "platform/platsound.h"

#include <algorithm>

namespace {

// Phrase numbers of the voice file.
enum Phrase : int {
    P_ONES_BASE = -1, // "one" is 0 ... "nineteen" is 18
    P_TEN = 9,
    // The tens digit is added straight to this base, so forty is 17 + 4 = 21. A digit of 1 would
    // land on 18, which is "nineteen", so 10 to 19 must go through P_ONES_BASE.
    P_TENS_BASE = 17, // + 2 "twenty" ... + 9 "ninety"
    P_HUNDRED = 27,
    P_THOUSAND = 28,
    P_POINT = 29,
    P_KILOMETRE = 30,
    P_KILOMETRES = 31,
    P_METRES = 33,
    P_MILE = 34,
    P_MILES = 35,
    P_FEET = 37,
    P_AND = 38,
    P_TURN_RIGHT = 39,
    P_BEAR_RIGHT = 40,
    P_SHARP_RIGHT = 41,
    P_TURN_LEFT = 42,
    P_BEAR_LEFT = 43,
    P_SHARP_LEFT = 44,
    P_EXIT_LEFT = 45,
    P_EXIT_RIGHT = 46,
    P_FIRST_EXIT = 47,
    P_ROUNDABOUT = 55,
    P_KEEP_RIGHT = 56,
    P_KEEP_LEFT = 57,
    P_THEN = 59,
    P_THEN_ROUNDABOUT = 60,
    P_THEN_ARRIVAL = 61,
    P_MOTORWAY = 62,
    P_ARRIVAL = 63,
    P_UTURN = 64,
    P_CONTINUE = 66,
    P_IN = 67,
    P_LEFT = 74,
    P_RIGHT = 75,
    P_STRAIGHT_ON = 77,
    P_ARRIVAL_STYLE9 = 78,
    P_ARRIVAL_STYLE10 = 79,
    P_ON_FOOT = 80,
};

// A counter of 8 would give 47 + 8 = 55, which is P_ROUNDABOUT.
constexpr int kExitPhrases = 8; // from the ninth exit on, base + counter is another role's phrase
constexpr uint32_t kMotorwayFlag = 1;
// The union of the flags in kAttributes, without the motorway bit. It has to grow with that table,
// or speakTurnNow will pass over a new attribute.
constexpr uint32_t kSpokenAttributes = 0x7E;

// The attribute spoken for a set of flags: the first that is set, in this order.
struct AttributePhrase {
    uint32_t flag;
    int phrase;
};
// The order is a priority and not numeric: flags 0x0C speak phrase 72, because 0x08 is tested
// before 0x04.
constexpr AttributePhrase kAttributes[] = {
    {0x02, 68}, {0x10, 69}, {0x08, 72}, {0x40, 70}, {0x20, 71}, {0x04, 73},
};

struct Sides {
    int right, left;
};
constexpr Sides kTurnWords = {P_TURN_RIGHT, P_TURN_LEFT};
constexpr Sides kBearWords = {P_BEAR_RIGHT, P_BEAR_LEFT};
constexpr Sides kSharpWords = {P_SHARP_RIGHT, P_SHARP_LEFT};
constexpr Sides kKeepWords = {P_KEEP_RIGHT, P_KEEP_LEFT};
constexpr Sides kExitWords = {P_EXIT_RIGHT, P_EXIT_LEFT};
constexpr Sides kSideWords = {P_RIGHT, P_LEFT};

// How the variants say distances.
struct Variant {
    bool feet;          // miles and feet below about 400 m; else never below a tenth of a mile
    bool yardsAsMiles;  // distance type 3: metres below 1000 m, miles from there
};
constexpr Variant kUK = {true, true};
constexpr Variant kUS = {false, false};

// In tenths of a mile. 199990 / 10000 = 19 is the highest thousands count that sayOnes has a
// phrase for.
constexpr uint32_t kMaxTenthsOfMile = 199990; // the words stop at 19999 miles
constexpr uint32_t kMaxNumber = 999999;       // and at 999999 kilometres

void say(int phrase) { os_speechAddBuffer(phrase); }
// Any direction other than 1 picks the left phrase, so sayTurn and sayKeepOrExit deal with 0
// before they call this.
void saySide(const Sides &words, int direction) { say(direction == 1 ? words.right : words.left); }
// Takes 1 to 19 only. Zero would queue phrase -1 and 20 would queue "twenty" plus nothing sensible
// for 21 up, so callers split off tens and skip zero.
void sayOnes(uint32_t n) { say(P_ONES_BASE + static_cast<int>(n)); }

// The counter starts at zero: 0 speaks the first exit, 47. Values outside 0 to 7 queue nothing,
// which leaves the caller's other words standing alone.
void sayExit(int exitCounter)
{
    if (exitCounter >= 0 && exitCounter < kExitPhrases) say(P_FIRST_EXIT + exitCounter);
}

// Queues at most one phrase, and none when no flag of the table is set, so a caller that says
// "then" first must check the flags itself.
void sayAttribute(uint32_t flags)
{
    for (const AttributePhrase &a : kAttributes) {
        if (flags & a.flag) {
            say(a.phrase);
            return;
        }
    }
}

void sayStraightOn()
{
    say(P_CONTINUE);
    say(P_STRAIGHT_ON);
}

// Direction 0 overrides the grade and speaks "continue straight on". Grades without a case queue
// nothing. With sharpWords false, grades 4 and 5 use the plain turn phrases.
void sayTurn(int grade, int direction, bool sharpWords)
{
    if (direction == 0) {
        sayStraightOn();
        return;
    }
    switch (grade) {
    case 0:
    case 3: saySide(kTurnWords, direction); break;
    case 1:
    case 2:
    case 7: saySide(kBearWords, direction); break;
    case 4:
    case 5: saySide(sharpWords ? kSharpWords : kTurnWords, direction); break;
    case 8:
        say(P_CONTINUE);
        saySide(kSideWords, direction);
        break;
    default: break;
    }
}

// Numbers below 1000 with "and" before a rest under 100, as in "one hundred and fifteen".
void sayBelowThousand(uint32_t rest)
{
    // 115 becomes "one", "hundred", "and", then 15 from the ones phrases. An even hundred leaves
    // rest at 0 and so gets no "and"; an input of 0 queues nothing at all.
    if (rest >= 100) {
        sayOnes(rest / 100);
        say(P_HUNDRED);
        rest %= 100;
        if (rest != 0) say(P_AND);
    }
    if (rest >= 20) {
        say(P_TENS_BASE + static_cast<int>(rest / 10));
        rest %= 10;
    }
    if (rest != 0) sayOnes(rest);
}

void sayNumber(uint32_t n)
{
    // The clamp keeps n / 1000 at 999 or less, the range sayBelowThousand can speak.
    n = std::min(n, kMaxNumber);
    if (n >= 1000) {
        // Above 19999 the thousands are a number of their own, never a phrase beyond nineteen.
        sayBelowThousand(n / 1000);
        say(P_THOUSAND);
        n %= 1000;
        // sayBelowThousand adds "and" only after a hundred, so 1005 needs it here, while 1115 gets
        // its single "and" there.
        if (n >= 1 && n <= 99) say(P_AND);
    }
    sayBelowThousand(n);
}

void sayMetric(uint32_t d)
{
    if (d < 500) {
        // Rounds to the nearest 50: 130 becomes 155 / 50 * 50 = 150, "one hundred and fifty". From
        // 475 the result is 500, so the hundreds run from 1 to 5.
        uint32_t a = (d + 25) / 50 * 50;
        if (a >= 100) {
            sayOnes(a / 100);
            say(P_HUNDRED);
            if (a % 100 == 50) {
                say(P_AND);
                say(P_TENS_BASE + 5);
            }
        } else if (a == 50) {
            say(P_TENS_BASE + 5);
        }
        say(P_METRES);
        return;
    }
    // Stopping at 950 keeps the rounded count at 9 or less: 949 gives 999 / 100 = 9, and 950 is
    // already spoken as one kilometre.
    if (d < 950) {
        sayOnes((d + 50) / 100);
        say(P_HUNDRED);
        say(P_METRES);
        return;
    }
    if (d < 1050) {
        sayOnes(1);
        say(P_KILOMETRE);
        return;
    }
    // 64 bits, so that the rounding added below cannot wrap for distances near the top of
    // uint32_t.
    uint64_t wide = d;
    uint32_t n = 0, tenth = 0;
    if (d < 10000) {
        // The same 50 m is added before taking kilometres and tenths, so a round-up carries over:
        // 1960 gives 2010, which is 2 and no tenth, and 2340 gives 2390, which is 2 and 3 tenths.
        n = static_cast<uint32_t>((wide + 50) / 1000);
        tenth = static_cast<uint32_t>((wide + 50) % 1000 / 100);
    } else if (d < 100000) {
        n = static_cast<uint32_t>((wide + 500) / 1000);
    } else {
        // From 100 km on, the nearest ten kilometres: 123456 gives 128456 / 10000 * 10 = 120.
        n = static_cast<uint32_t>((wide + 5000) / 10000 * 10);
    }
    sayNumber(n);
    if (tenth != 0) {
        say(P_POINT);
        sayOnes(tenth);
    }
    say(n == 1 && tenth == 0 ? P_KILOMETRE : P_KILOMETRES);
}

// Tenths of a mile, rounded coarser as the distance grows.
uint32_t tenthsOfMile(uint32_t d)
{
    // 159 / 25600 is about 0.00621 tenths of a mile per metre, and the 80 m added is about half a
    // tenth, for rounding. 1609 m gives 1689 * 159 / 256 / 100 = 10, one mile. The product needs
    // 64 bits for large distances.
    uint64_t m = (static_cast<uint64_t>(d) + 80) * 159 / 256 / 100;
    // Above 100 miles this rounds to ten miles, above 10 miles to whole miles: 234 becomes 230.
    // Only values up to 100 keep a spoken tenth.
    if (m > 1000)
        m = (m + 50) / 100 * 100;
    else if (m > 100)
        m = (m + 5) / 10 * 10;
    return static_cast<uint32_t>(std::min<uint64_t>(m, kMaxTenthsOfMile));
}

void sayFeet(uint32_t d)
{
    // 105 / 32 is 3.28125 feet per metre. sayImperial comes here only up to 403 m, which gives
    // 1322 and is rounded to 1300, so the thousands count is never above 1.
    uint32_t f = static_cast<uint32_t>(static_cast<uint64_t>(d) * 105 / 32);
    f = f < 500 ? (f + 25) / 50 * 50 : (f + 50) / 100 * 100;
    if (f >= 1000) {
        sayOnes(f / 1000);
        say(P_THOUSAND);
        f %= 1000;
    }
    sayBelowThousand(f);
    say(P_FEET);
}

void sayMiles(uint32_t m)
{
    // m counts tenths, so 10 is exactly one mile, the only value that takes the singular.
    if (m == 10) {
        sayOnes(1);
        say(P_MILE);
        return;
    }
    if (m >= 10000) {
        sayOnes(m / 10000);
        say(P_THOUSAND);
    }
    uint32_t rest = m % 10000;
    if (rest >= 1000) {
        sayOnes(rest / 1000);
        say(P_HUNDRED);
        rest %= 1000;
    }
    // Still in tenths, so 200 is twenty miles: 230 speaks "twenty" and leaves 30 for "three".
    // Values from 10 to 199 go whole to the ones phrases below, as 1 to 19.
    if (rest >= 200) {
        say(P_TENS_BASE + static_cast<int>(rest / 100));
        rest %= 100;
    }
    if (rest >= 10) {
        sayOnes(rest / 10);
        rest %= 10;
    }
    // Below one mile no whole number has been spoken, so 3 comes out as "point three miles".
    if (rest != 0) {
        say(P_POINT);
        sayOnes(rest);
    }
    say(P_MILES);
}

void sayImperial(uint32_t d, const Variant &v, bool feetAllowed)
{
    uint32_t m = tenthsOfMile(d);
    // m stays below 3 up to 403 m. A variant without feet speaks tenths of a mile there instead.
    if (m < 3 && v.feet && feetAllowed) {
        sayFeet(d);
        return;
    }
    sayMiles(std::max<uint32_t>(m, 1)); // never "zero miles"
}

void sayDistance(uint32_t d, int distanceType, const Variant &v)
{
    switch (distanceType) {
    case 0: sayMetric(d); break;
    case 1: sayImperial(d, v, true); break;
    case 3:
        // Only the UK variant switches to miles here; the US one stays metric for type 3 at every
        // distance.
        if (v.yardsAsMiles && d >= 1000)
            sayImperial(d, v, false);
        else
            sayMetric(d);
        break;
    default: break; // nautical miles and unknown types: no distance words
    }
}

void sayArrivalOpening(int turnStyle)
{
    if (turnStyle == 9) say(P_ARRIVAL_STYLE9);
    if (turnStyle == 10) say(P_ARRIVAL_STYLE10);
    say(P_ARRIVAL);
}

void sayKeepOrExit(const Sides &words, int direction)
{
    if (direction == 1 || direction == -1)
        saySide(words, direction);
    else
        say(P_CONTINUE);
}

void prepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType, int grade,
                 uint32_t attrChange, const Variant &v)
{
    // Style 3 has no preparation prompt, and must leave before "in" is queued.
    if (turnStyle == 3) return;
    // The arrival's own phrases: voice files record them to hold ahead of it too.
    if (turnStyle >= 8 && turnStyle <= 10) sayArrivalOpening(turnStyle);
    say(P_IN);
    sayDistance(distance, distanceType, v);
    switch (turnStyle) {
    case 2:
        say(P_ROUNDABOUT);
        sayExit(exitCounter);
        return;
    case 4:
    case 5: sayKeepOrExit(kKeepWords, direction); return;
    case 6: sayKeepOrExit(kExitWords, direction); return;
    // The arrival was spoken ahead of the distance, so nothing may follow it here.
    case 8:
    case 9:
    case 10: return;
    case 11: sayAttribute(attrChange); return;
    // Goes on to sayTurn, so the roundabout is named before the turn; speakTurnNow puts the two
    // the other way round.
    case 1: say(P_ROUNDABOUT); break;
    default: break;
    }
    sayTurn(grade, direction, false);
}

void distanceAhead(uint32_t distance, int turnStyle, int distanceType, const Variant &v)
{
    if (turnStyle == 3 || turnStyle == 7) return;
    say(P_CONTINUE);
    sayDistance(distance, distanceType, v);
}

void sayFollowing(int nextGrade, int nextDirection, int nextTurnStyle)
{
    // Each case queues its own "then", so a style without a follow-on, such as 3, 7 or 11, leaves
    // no stray "then" behind. Bear and sharp turns are reduced to plain left or right.
    switch (nextTurnStyle) {
    case 0:
        say(P_THEN);
        if (nextGrade == 8) {
            say(P_CONTINUE);
            say(nextDirection == 1 ? P_RIGHT : nextDirection == -1 ? P_LEFT : P_STRAIGHT_ON);
        } else {
            say(nextDirection == -1 ? P_TURN_LEFT : P_TURN_RIGHT);
        }
        break;
    case 1:
    case 2: say(P_THEN_ROUNDABOUT); break;
    case 4:
    case 5:
    case 6:
        say(P_THEN);
        say(nextDirection == -1 ? P_KEEP_LEFT : P_KEEP_RIGHT);
        break;
    case 8:
    case 9:
    case 10: say(P_THEN_ARRIVAL); break;
    default: break;
    }
}

} // namespace

void laSpUK_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,
                         int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange)
{
    // Cases that return end the prompt, so styles 2, 3 and 6 never get an attribute, a following
    // turn or the motorway phrase. Cases that break go on to all three checks below.
    switch (turnStyle) {
    case 11: sayAttribute(attrChange); break;
    case 4:
    case 5: saySide(kKeepWords, direction); break;
    case 2:
        // The exit is the whole prompt; an exit without a phrase of its own is just "roundabout".
        if (exitCounter >= 0 && exitCounter < kExitPhrases)
            sayExit(exitCounter);
        else
            say(P_ROUNDABOUT);
        return;
    case 3:
    case 6: saySide(kExitWords, direction); return;
    case 8:
    case 9:
    case 10:
        sayArrivalOpening(turnStyle);
        if (direction == 1 || direction == -1) saySide(kSideWords, direction);
        break;
    case 0:
    case 1:
        sayTurn(grade, direction, true);
        if (turnStyle == 1) say(P_ROUNDABOUT);
        break;
    case 7: say(P_UTURN); break;
    default: break;
    }
    // Style 11 has already spoken its attribute. The motorway flag suppresses the others: 0x12
    // adds "then" and phrase 68, while 0x03 adds only P_MOTORWAY, at the very end.
    if (turnStyle != 11 && (attrChange & kSpokenAttributes) != 0 && (attrChange & kMotorwayFlag) == 0) {
        say(P_THEN);
        sayAttribute(attrChange);
    }
    // The next manoeuvre is joined on only when its distance class is at or below the threshold; a
    // larger class leaves it out.
    if (distanceClass <= la_getFollowOnThreshold()) sayFollowing(nextGrade, nextDirection, nextTurnStyle);
    if (attrChange & kMotorwayFlag) say(P_MOTORWAY);
}

void laSpUK_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                             int grade, uint32_t attrChange)
{
    prepareTurn(distance, exitCounter, direction, turnStyle, distanceType, grade, attrChange, kUK);
}

void laSpUS_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                             int grade, uint32_t attrChange)
{
    prepareTurn(distance, exitCounter, direction, turnStyle, distanceType, grade, attrChange, kUS);
}

void laSpUK_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType)
{
    distanceAhead(distance, turnStyle, distanceType, kUK);
}

void laSpUS_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType)
{
    distanceAhead(distance, turnStyle, distanceType, kUS);
}

void laSpUK_speakUTurn() { say(P_UTURN); }
void laSpUK_speakNumber(uint32_t n) { sayNumber(n); }
int laSpUK_getOnesSampleBase() { return P_ONES_BASE; }
int laSpUK_getTenSample() { return P_TEN; }
int laSpUK_getTensSampleBase() { return P_TENS_BASE; }

const LaLanguageModule laSpUK_module = {
    laSpUK_speakTurnNow, laSpUK_speakPrepareTurn, laSpUK_speakDistanceAhead, laSpUK_speakUTurn,
    P_ONES_BASE,       P_TEN,               P_TENS_BASE,         P_ON_FOOT,
};
// Shares the turn-now and U-turn functions with the UK table because neither speaks a distance.
// The entries are positional, so both tables must keep the field order of LaLanguageModule.
const LaLanguageModule laSpUS_module = {
    laSpUK_speakTurnNow, laSpUS_speakPrepareTurn, laSpUS_speakDistanceAhead, laSpUK_speakUTurn,
    P_ONES_BASE,       P_TEN,               P_TENS_BASE,         P_ON_FOOT,
};

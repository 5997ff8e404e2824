// Spoken prompts of the seven other languages: one algorithm (the English one's steps) over a
// table per language of its phrase numbers, number words and the arrangements that differ.
#include "engine/language/laspeu.h"

#include "engine/language/la.h"
#include "engine/language/lamodule.h"
#include "platform/platsound.h"

#include <algorithm>

namespace {

// A role a language leaves out holds this; say(int) drops negative numbers, so callers can speak
// the role without testing for it first.
constexpr int kNone = -1;
constexpr int kExitPhrases = 8; // from the ninth exit on, base + counter is another role's phrase
// Bit 0 is handled apart from the spoken attributes: when it is set, sayAttributeChange stays
// silent and turnNow says the motorway phrase itself.
constexpr uint32_t kMotorwayFlag = 1;
// The union of the six bits in kAttributeFlags. A bit added there must be added here too, or
// sayAttributeChange returns before it looks for it.
constexpr uint32_t kSpokenAttributes = 0x7E;
// The position of a flag here is also its index in Lang::attribute and Lang::attributeAfter, so
// reordering this list means reordering both columns in every table.
constexpr uint32_t kAttributeFlags[] = {0x02, 0x10, 0x08, 0x40, 0x20, 0x04}; // the order they are looked for
constexpr uint32_t kMaxNumber = 999999; // as the English words: at most 999999 kilometres
constexpr uint32_t kSingleThousands = 19; // from 20000 the count of thousands is a number of its own

// A few phrases said in a row; count 0 says nothing.
struct Ph {
    // Phrase 0 is a real recording and unused slots of p are zero-filled, so only the count tells
    // how many entries to speak.
    int count;
    int p[4];
};
// The tables fill this by position, right before left; swapping the two members would silently
// mirror every prompt.
struct Sides {
    int right, left;
};
// The member named other is taken for a direction that is neither 1 nor -1.
struct SidePh {
    Ph right, left, other;
};

// Where the roundabout phrase stands relative to the turn phrase for style 1. Only prepareTurn
// tells Both apart; turnNow treats it like After.
enum class Rb { After, Before, Both };
// How a style 2 preparation ends after the distance: roundabout then exit, roundabout then the
// complete turn-now prompt, or exit then roundabout.
enum class RbPrep { Exit, TurnNowExit, ExitFirst };

// One language as data. The functions below hold the order of a prompt and read from here which
// phrases fill it and which of the optional steps apply, so a change to a shared function touches
// all seven languages.
struct Lang {
    // The bases are added to a digit: with Dutch's tensBase of 17, twenty is 17 + 2 = 19 and fifty
    // 17 + 5 = 22.
    int onesBase, ten, tensBase;
    void (*number)(uint32_t n);
    // Only the Spanish function looks at fiftyFollows, since its word for one hundred changes when
    // more follows.
    void (*hundreds)(uint32_t h, bool fiftyFollows);
    void (*belowFiveHundred)(uint32_t d, int metres); // nullptr: the common rounding to 50 m
    // The far notice is farOpen, distance, farClose, with kNone on the side a language leaves
    // silent; prepOpen stands before the distance of a preparation.
    int farOpen, farClose, prepOpen;
    // The Prep variants let a voice record the unit differently in mid-sentence; only the German
    // table gives them numbers of their own.
    int metres, metresPrep, km, kmPrep, separator, fifty;
    // Exactly one kilometre, number and unit together, because it may need another "one" or
    // another unit phrase: Italian says 0, 33 here but 32 for other kilometres.
    Ph oneKm, oneKmPrep;
    // Returns -2 when the whole part has no special phrase, which tells sayKilometres to use the
    // ordinary number words instead.
    int (*whole)(uint32_t n); // the phrase of a whole part 1..9 before the separator
    int (*tenth)(uint32_t t);
    // Selects sayPrepRounded for preparations; when false they go through sayMetric, which keeps
    // steps of 50 m below 500 m.
    bool prepRounded;      // the preparation rounds to 100 m first
    bool hundredsOfMetres; // 1050..1999 m as hundreds of metres
    Sides turn, bear, sharp;
    SidePh grade8; // other: direction 0, any grade
    Ph prepStraight;
    int roundabout;
    Rb nowRoundabout, prepRoundabout;
    int exitBase;
    Sides exitSide, keep;
    int uturn;
    SidePh arrival[3]; // styles 8, 9, 10
    // Indexed like kAttributeFlags. These are the bare phrases, for style 11, where the attribute
    // is the whole message.
    int attribute[6];
    // The same attributes when they trail a turn; most languages put the connector phrase in
    // front, which is why an entry can hold several numbers.
    Ph attributeAfter[6];
    int motorway;
    // Ends the turn-now prompt at the U-turn phrase, dropping the attribute change, the following
    // instruction and the motorway.
    bool endsAfterUTurn;
    bool roundaboutCarriesOn; // after the exit phrase: the attribute change and the motorway
    int connector;            // before a following instruction; kNone: none
    Sides followTurn;
    // When false, a following grade 8 turn is left out entirely, connector included.
    bool followGrade8;
    int followRoundabout;
    Sides followKeep;
    bool followKeepConnector;
    bool followExitAsExit;
    // Spoken without the separate connector, so a language that wants one has it inside these
    // entries, as French does with 57.
    SidePh followArrival[3];
    Ph prepArrival[3]; // shared with the arrival itself: voice files record it to hold ahead of it
    // The first flag adds prepArrivalSides after the arrival phrase, the second drops prepOpen
    // before the distance.
    bool prepArrivalSide, prepArrivalNoOpening;
    Sides prepArrivalSides;
    // Used when a keep or exit is prepared with direction 0; P0 leaves the prompt at opening and
    // distance.
    Ph prepKeepStraight, prepExitStraight;
    // The first drops prepOpen for style 6; the second reduces a style 11 preparation to the
    // attribute alone, with no opening or distance.
    bool prepExitNoOpening, prepAttributeOnly;
    RbPrep prepRoundaboutExit;
};

void say(int phrase)
{
    // Drops kNone and any other negative number before it reaches the platform's speech queue.
    if (phrase >= 0) os_speechAddBuffer(phrase);
}
void say(const Ph &ph)
{
    for (int i = 0; i < ph.count; ++i) say(ph.p[i]);
}
// Two-way choice: anything but 1, 0 included, takes the left phrase. prepareTurn therefore checks
// for 1 or -1 before it calls this.
void saySide(const Sides &s, int direction) { say(direction == 1 ? s.right : s.left); }
void saySide(const SidePh &s, int direction) { say(direction == 1 ? s.right : direction == -1 ? s.left : s.other); }

// ---- Number words, 1..999999 ----
// Each language says up to nineteen thousands with the phrase of the count; above that the
// count is said as a number of its own before the thousand word ("twenty-one thousand").

void numberNl(uint32_t n)
{
    // Phrases 0 to 18 are one to nineteen. 21500 recurses with 21 (0, 39, 19), then says 77 for
    // thousand and 31 for five hundred. Callers cap n at 999999, so the count is at most 999 and
    // the recursion goes one level deep.
    if (n >= 2000) {
        if (n / 1000 > kSingleThousands) numberNl(n / 1000);
        else say(static_cast<int>(n / 1000) - 1);
        say(77);
        n %= 1000;
    } else if (n >= 1100) {
        // From 1100 to 1999 the number is read in hundreds by a single phrase: 1250 gives 67 + 12
        // = 79, then 22 for the fifty.
        say(67 + static_cast<int>(n / 100));
        n %= 100;
    } else if (n >= 1000) {
        // 1000 to 1099 say the thousand phrase without a count in front.
        say(77);
        n %= 1000;
    }
    if (n >= 100) {
        say(26 + static_cast<int>(n / 100));
        n %= 100;
    }
    if (n == 0) return;
    if (n < 20) return say(static_cast<int>(n) - 1);
    // The ones come before the tens with phrase 39 between them: 47 is 6, 39, 21.
    if (n % 10 != 0) {
        say(static_cast<int>(n % 10) - 1);
        say(39);
    }
    say(17 + static_cast<int>(n / 10));
}

void numberFr(uint32_t n)
{
    if (n >= 1000) {
        if (n / 1000 > kSingleThousands) numberFr(n / 1000);
        else say(static_cast<int>(n / 1000) - 1);
        say(28);
        n %= 1000;
    }
    if (n >= 100) {
        // One hundred is the hundred phrase alone; from two hundred on the count goes first, so
        // 200 is 1, 27.
        if (n / 100 != 1) say(static_cast<int>(n / 100) - 1);
        say(27);
        n %= 100;
    }
    int v = static_cast<int>(n);
    if (v == 0) return;
    if (v <= 20) return say(v - 1);
    // 21 to 24 are single recordings 64 to 67 and 26 to 29 are 68 to 71. 25 has none and is put
    // together from twenty and five, which is why it sits between the two ranges.
    if (v <= 24) return say(v + 43);
    if (v == 25) return say(Ph{2, {19, 4}});
    if (v <= 29) return say(v + 42);
    // 61 is built from three phrases and must be caught before the general rule below, which would
    // use the joined phrase 62.
    if (v == 61) return say(Ph{3, {23, 35, 0}});
    if (v < 70) {
        say(17 + v / 10);
        // For 31, 41 and 51 phrase 62 covers all that follows the tens, so no separate "one" is
        // said: 31 is 20, 62.
        if (v % 10 == 1) say(62);
        else if (v % 10 != 0) say(v % 10 - 1);
        return;
    }
    if (v == 70) return say(Ph{2, {23, 9}});
    if (v == 71) return say(96);
    // French counts on from sixty: 72 is 23 and then 72 - 61 = 11, the phrase for twelve. 70 and
    // 71 are taken out above.
    if (v < 80) return say(Ph{2, {23, v - 61}});
    say(25);
    // The count runs on from eighty through 99, so 95 is 25 and then 95 - 81 = 14, the phrase for
    // fifteen.
    if (v > 80) say(v - 81);
}

void numberDe(uint32_t n)
{
    // Taken before n is reduced, so that only the number 1 itself gets phrase 78; the one left
    // over from 101 gets the ordinary phrase 1.
    bool alone = n == 1;
    if (n >= 1000) {
        if (n / 1000 > kSingleThousands) numberDe(n / 1000);
        else say(static_cast<int>(n / 1000));
        say(29);
        n %= 1000;
    }
    if (n >= 100) {
        say(66 + static_cast<int>(n / 100));
        n %= 100;
    }
    int v = static_cast<int>(n);
    if (v == 0) return;
    if (alone) return say(78);
    if (v <= 20) return say(v);
    // Ones, joining phrase 35, then tens: 21 is 1, 35, 20.
    if (v % 10 != 0) {
        say(v % 10);
        say(35);
    }
    say(18 + v / 10);
}

void numberIt(uint32_t n)
{
    // Must be read before n is reduced: a bare 1 is phrase 0, while the 1 that ends 101 is phrase
    // 2 through v + 1.
    bool alone = n == 1;
    if (n >= 2000) {
        if (n / 1000 > kSingleThousands) numberIt(n / 1000);
        else say(static_cast<int>(n / 1000) + 1);
        say(73);
        n %= 1000;
    } else if (n >= 1000) {
        // A single thousand has its own phrase 30; counted thousands use 73 after the count.
        say(30);
        n %= 1000;
    }
    if (n >= 100) {
        if (n / 100 != 1) say(static_cast<int>(n / 100) + 1);
        say(29);
        n %= 100;
    }
    int v = static_cast<int>(n);
    if (v == 0) return;
    if (alone) return say(0);
    if (v < 20) return say(v + 1);
    // Italian tens lose their last vowel before one and eight, so these are whole recordings: 21
    // is 63 + 2 = 65 and 28 is 75 + 2 = 77. Both tests must precede the tens-and-ones rule below.
    if (v % 10 == 1) return say(63 + v / 10);
    if (v % 10 == 8) return say(75 + v / 10);
    say(19 + v / 10);
    if (v % 10 != 0) say(v % 10 + 1);
}

// One has phrase 88 instead of the 0 that the v - 1 rule would give.
void onesEs(int v) { say(v == 1 ? 88 : v - 1); }

void numberEs(uint32_t n)
{
    if (n >= 2000) {
        if (n / 1000 > kSingleThousands) numberEs(n / 1000);
        else say(static_cast<int>(n / 1000) - 1);
        say(36);
        n %= 1000;
    } else if (n >= 1000) {
        say(36);
        n %= 1000;
    }
    if (n >= 100) {
        uint32_t h = n / 100;
        // Reduced before the choice below, which needs to know whether anything follows the
        // hundred: 100 is 86, but 120 is 27 and then 19.
        n %= 100;
        say(h == 1 ? (n == 0 ? 86 : 27) : 26 + static_cast<int>(h));
    }
    int v = static_cast<int>(n);
    if (v == 0) return;
    if (v <= 20) return onesEs(v);
    // The twenties start with their own joining form 89 in place of twenty and a connector: 23 is
    // 89, 2. From 31 on it is tens, 87, ones.
    if (v < 30) {
        say(89);
        return onesEs(v - 20);
    }
    say(17 + v / 10);
    if (v % 10 != 0) {
        say(87);
        onesEs(v % 10);
    }
}

// Danish and Swedish: below a hundred, tens with the ones before (Danish, "and" between) or
// after (Swedish).
void belowHundredDa(int v)
{
    if (v == 0) return;
    if (v == 1) return say(0);
    if (v <= 20) return say(v);
    if (v % 10 != 0) {
        // Phrase 1 is passed over for 0 here as well, so 31 is 0, 72, 21.
        say(v % 10 == 1 ? 0 : v % 10);
        say(72);
    }
    say(18 + v / 10);
}

void belowHundredSw(int v)
{
    if (v == 0) return;
    if (v == 1) return say(0);
    if (v <= 20) return say(v);
    // Tens first and nothing between: 31 is 21, 0.
    say(18 + v / 10);
    if (v % 10 != 0) say(v % 10 == 1 ? 0 : v % 10);
}

// Hundred1 and Thousand1 are the phrases for a single hundred and a single thousand, said without
// a count. AndAfter must stay false for Swedish, where phrase 72 is not a joining word but its one
// hundred.
template <void (*BelowHundred)(int), int Hundred1, int Thousand1, bool AndAfter> void numberNordic(uint32_t n)
{
    // Records that something larger was already said, so the joining phrase never opens a number.
    // Danish 2345 is 2, 29, 72, 3, 28, 72 and then 5, 72, 22 for the forty-five.
    bool big = false;
    if (n >= 2000) {
        if (n / 1000 > kSingleThousands) numberNordic<BelowHundred, Hundred1, Thousand1, AndAfter>(n / 1000);
        else say(static_cast<int>(n / 1000));
        say(29);
        n %= 1000;
        big = true;
    } else if (n >= 1000) {
        say(Thousand1);
        n %= 1000;
        big = true;
    }
    if (n >= 100) {
        if (big && AndAfter) say(72);
        if (n / 100 == 1) say(Hundred1);
        else say(Ph{2, {static_cast<int>(n / 100), 28}});
        n %= 100;
        big = true;
    }
    if (n != 0 && big && AndAfter) say(72);
    // Called even when nothing is left; both below-hundred functions return at once on 0.
    BelowHundred(static_cast<int>(n));
}

// ---- Whole hundreds of metres ----

void hundredsNl(uint32_t h, bool) { say(26 + static_cast<int>(h)); }
// Follows the hundreds rule of numberFr, so a distance and a plain number sound alike: 1 is 27
// alone, 3 is 2, 27.
void hundredsFr(uint32_t h, bool)
{
    if (h != 1) say(static_cast<int>(h) - 1);
    say(27);
}
void hundredsDe(uint32_t h, bool) { say(66 + static_cast<int>(h)); }
void hundredsIt(uint32_t h, bool)
{
    if (h != 1) say(static_cast<int>(h) + 1);
    say(29);
}
// With fifty to follow, one hundred must take the joining form 27; standing before the unit it is
// 86, as in numberEs.
void hundredsEs(uint32_t h, bool fiftyFollows) { say(h == 1 ? (fiftyFollows ? 27 : 86) : 26 + static_cast<int>(h)); }
// 73 is the single hundred that numberNordic is given for Danish; the two have to change together,
// as do 72 here below and in Swedish.
void hundredsDa(uint32_t h, bool) { h == 1 ? say(73) : say(Ph{2, {static_cast<int>(h), 28}}); }
void hundredsSw(uint32_t h, bool) { h == 1 ? say(72) : say(Ph{2, {static_cast<int>(h), 28}}); }

// French below 500 m rounds to the hundred, with fifty only after at least one hundred.
void belowFiveHundredFr(uint32_t d, int metres)
{
    // Up to 449 m the steps are 50 m, from 450 m on the result is 500. For 240 m, 265 / 100 gives
    // 2 and the remainder 65 adds fifty: 250 metres. Below 75 m h is 0 and only the unit is said.
    uint32_t h = d >= 450 ? (d + 50) / 100 : (d + 25) / 100;
    if (h >= 1) {
        hundredsFr(h, false);
        if (d < 450 && (d + 25) % 100 >= 50) say(22);
    }
    say(metres);
}

// One before the separator is phrase 0 here, even in German, whose number function would give 78
// for a lone 1.
int wholeCommon(uint32_t n) { return n == 1 ? 0 : -2; }
int tenthMinusOne(uint32_t t) { return static_cast<int>(t) - 1; }
int tenthEs(uint32_t t) { return t == 1 ? 88 : static_cast<int>(t) - 1; }
int tenthSame(uint32_t t) { return static_cast<int>(t); }
// The three Italian ones stay apart: 0 alone, 2 inside a larger number, and 1 on either side of
// the separator.
int tenthIt(uint32_t t) { return t == 1 ? 1 : static_cast<int>(t) + 1; }
int tenthNordic(uint32_t t) { return t == 1 ? 0 : static_cast<int>(t); }
// Six and eight also have recordings of their own for standing before the separator.
int wholeFr(uint32_t n) { return n == 1 ? 0 : n == 6 ? 78 : n == 8 ? 79 : -2; }
int wholeIt(uint32_t n) { return n == 1 ? 1 : -2; }

// ---- Distances ----

void sayKilometres(const Lang &l, uint32_t n, uint32_t tenth, bool prep)
{
    // Exactly one kilometre bypasses the number words, which have no knowledge of the unit that
    // follows.
    if (n == 1 && tenth == 0) return say(prep ? l.oneKmPrep : l.oneKm);
    // The special whole phrases apply only when a tenth follows. The result is compared with -2
    // and not simply spoken, because say would swallow it and lose the number.
    int w = tenth != 0 ? l.whole(n) : -2;
    if (w != -2) say(w);
    else l.number(std::min(n, kMaxNumber));
    if (tenth != 0) {
        say(l.separator);
        say(l.tenth(tenth));
    }
    say(prep ? l.kmPrep : l.km);
}

void sayHundreds(const Lang &l, uint32_t h, bool prep)
{
    l.hundreds(h, false);
    say(prep ? l.metresPrep : l.metres);
}

// The far notice's words (and Danish and Swedish preparations'): as the English ones round.
void sayMetric(const Lang &l, uint32_t d, bool prep)
{
    int metres = prep ? l.metresPrep : l.metres;
    // Rounds to the nearest 50 m: 130 gives 155 / 50 * 50 = 150, said as one hundred and fifty.
    // 480 gives 500 with no fifty. Under 25 m neither part applies and the unit stands alone.
    if (d < 500) {
        if (l.belowFiveHundred != nullptr) return l.belowFiveHundred(d, metres);
        uint32_t a = (d + 25) / 50 * 50;
        if (a >= 100) {
            // The second argument tells Spanish that fifty comes next, so it must agree with the
            // test on the line after.
            l.hundreds(a / 100, a % 100 == 50);
            if (a % 100 == 50) say(l.fifty);
        } else if (a == 50) {
            say(l.fifty);
        }
        return say(metres);
    }
    if (d < 950) return sayHundreds(l, (d + 50) / 100, prep);
    // 950 to 1049 m is one kilometre. From 1050 m the tenths take over without a gap, since 1050 +
    // 50 gives 1 and 1.
    if (d < 1050) return sayKilometres(l, 1, 0, prep);
    // Shares the single phrases of numberNl: 1240 m gives 67 + 12 = 79, the same recording as in
    // 1200.
    if (l.hundredsOfMetres && d < 2000) return say(Ph{2, {67 + static_cast<int>((d + 50) / 100), metres}});
    // The additions below could wrap in 32 bits for distances near the top of the range, so they
    // are done in 64.
    uint64_t wide = d;
    if (d < 10000)
        return sayKilometres(l, static_cast<uint32_t>((wide + 50) / 1000),
                             static_cast<uint32_t>((wide + 50) % 1000 / 100), prep);
    if (d < 100000) return sayKilometres(l, static_cast<uint32_t>((wide + 500) / 1000), 0, prep);
    // From 100 km on, the nearest ten kilometres: 123456 m gives 128456 / 10000 = 12, so 120.
    sayKilometres(l, static_cast<uint32_t>((wide + 5000) / 10000 * 10), 0, prep);
}

// The preparation's own rounding: to 100 m first.
void sayPrepRounded(const Lang &l, uint32_t d)
{
    // h counts hundreds of metres and everything after works on h alone, so longer distances are
    // rounded twice. 10450 m becomes 105 and then 11 km here, where sayMetric says 10 km.
    uint64_t h = (static_cast<uint64_t>(d) + 50) / 100;
    if (h == 0) return say(l.metresPrep);
    if (h <= 9) return sayHundreds(l, static_cast<uint32_t>(h), true);
    if (h == 10) return sayKilometres(l, 1, 0, true);
    if (h <= 99) {
        if (l.hundredsOfMetres && h <= 19) return say(Ph{2, {67 + static_cast<int>(h), l.metresPrep}});
        // Whole kilometres and tenths are the digits of h: 1240 m is h = 12, said as 1 and 2
        // tenths.
        return sayKilometres(l, static_cast<uint32_t>(h / 10), static_cast<uint32_t>(h % 10), true);
    }
    if (h <= 999) return sayKilometres(l, static_cast<uint32_t>((h + 5) / 10), 0, true);
    sayKilometres(l, static_cast<uint32_t>((h + 50) / 100 * 10), 0, true);
}

// Miles and nautical miles have no words in these languages; miles and yards speak metres.
void sayDistance(const Lang &l, uint32_t d, int distanceType, bool prep)
{
    // Other distance types leave the distance out, but the caller's opening and turn phrases are
    // still spoken around the gap.
    if (distanceType != 0 && distanceType != 3) return;
    // Languages without prepRounded still pass prep on, so that sayMetric picks the preparation's
    // unit phrases.
    if (prep && l.prepRounded) sayPrepRounded(l, d);
    else sayMetric(l, d, prep);
}

// ---- Instructions ----

void sayTurn(const Lang &l, int grade, int direction, bool sharpWords, const Ph &straight)
{
    // Direction 0 wins over every grade. The caller supplies the words because turnNow uses
    // grade8.other and prepareTurn uses prepStraight.
    if (direction == 0) return say(straight);
    switch (grade) {
    case 0:
    case 3: saySide(l.turn, direction); break;
    case 1:
    case 2:
    case 7: saySide(l.bear, direction); break;
    case 4:
    // Preparations pass sharpWords as false and announce a sharp turn as a plain one; the sharp
    // phrase comes with the turn itself.
    case 5: saySide(sharpWords ? l.sharp : l.turn, direction); break;
    case 8: saySide(l.grade8, direction); break;
    default: break; // grades 6 and -1 say nothing
    }
}

// Reports whether a phrase was said, so that turnNow can fall back to the roundabout phrase for a
// counter outside 0..7.
bool sayExit(const Lang &l, int exitCounter)
{
    if (exitCounter < 0 || exitCounter >= kExitPhrases) return false;
    say(l.exitBase + exitCounter);
    return true;
}

int attributeIndex(uint32_t flags)
{
    // The first match in list order wins, not the lowest bit, and only one attribute is spoken:
    // for flags 0x18 the hit is 0x10 at index 1, and 0x08 is ignored.
    for (int i = 0; i < 6; ++i)
        if (flags & kAttributeFlags[i]) return i;
    return -1;
}

void sayAttribute(const Lang &l, uint32_t flags)
{
    int i = attributeIndex(flags);
    if (i >= 0) say(l.attribute[i]);
}

void sayAttributeChange(const Lang &l, uint32_t flags)
{
    // With the motorway bit set the attribute gives way to the motorway phrase: flags 0x11 say
    // nothing here.
    if ((flags & kSpokenAttributes) == 0 || (flags & kMotorwayFlag) != 0) return;
    int i = attributeIndex(flags);
    if (i >= 0) say(l.attributeAfter[i]);
}

void sayFollowing(const Lang &l, int nextGrade, int nextDirection, int nextTurnStyle)
{
    switch (nextTurnStyle) {
    case 0:
        if (nextGrade == 8) {
            if (!l.followGrade8) return;
            say(l.connector);
            saySide(l.grade8, nextDirection);
        } else {
            say(l.connector);
            // Here everything except -1 counts as right, the reverse of saySide, which sends
            // everything except 1 to the left.
            say(nextDirection == -1 ? l.followTurn.left : l.followTurn.right);
        }
        return;
    case 1:
    // The phrase goes out without the connector, whatever the direction of the roundabout.
    case 2: say(l.followRoundabout); return;
    case 4:
    case 5:
    case 6:
        if (l.followKeepConnector) say(l.connector);
        // German announces a following exit with its exit phrases; the others fall through to the
        // keep phrases.
        if (nextTurnStyle == 6 && l.followExitAsExit)
            return say(nextDirection == 1 ? l.exitSide.right : l.exitSide.left);
        return say(nextDirection == -1 ? l.followKeep.left : l.followKeep.right);
    case 8:
    case 9:
    // Maps styles 8, 9 and 10 to entries 0, 1 and 2, as arrival and prepArrival do.
    case 10: return saySide(l.followArrival[nextTurnStyle - 8], nextDirection);
    default: return;
    }
}

// Speaks the manoeuvre by style, then attribute change, following instruction and motorway, in
// that order. Styles that return inside the switch skip this tail, so a following instruction is
// never added to a roundabout exit (style 2) or to styles 3 and 6.
void turnNow(const Lang &l, int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,
             int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange)
{
    // la_speakTurnNow passes 1 for a follow-on and 1000 for none, so the threshold of 100
    // separates the two.
    bool follow = distanceClass <= la_getFollowOnThreshold();
    switch (turnStyle) {
    case 11: sayAttribute(l, attrChange); break;
    case 4:
    case 5: saySide(l.keep, direction); break;
    case 2:
        // The exit is the whole prompt; an exit without a phrase of its own is the roundabout.
        if (!sayExit(l, exitCounter)) say(l.roundabout);
        // Only German goes on past this point, with attribute change and motorway but still
        // without a following instruction.
        if (!l.roundaboutCarriesOn) return;
        sayAttributeChange(l, attrChange);
        if (attrChange & kMotorwayFlag) say(l.motorway);
        return;
    case 3:
    case 6: return saySide(l.exitSide, direction);
    case 8:
    case 9:
    case 10: saySide(l.arrival[turnStyle - 8], direction); break;
    case 0:
    case 1:
        if (turnStyle == 1 && l.nowRoundabout == Rb::Before) say(l.roundabout);
        // A style 1 roundabout without a grade arrives here as grade 0, direction 0, set by
        // la_speakTurnNow, and so gets the straight-on words.
        sayTurn(l, grade, direction, true, l.grade8.other);
        if (turnStyle == 1 && l.nowRoundabout != Rb::Before) say(l.roundabout);
        break;
    case 7:
        say(l.uturn);
        if (l.endsAfterUTurn) return;
        break;
    default: break;
    }
    // Style 11 has already spoken its attribute in the switch and would otherwise say it twice.
    if (turnStyle != 11) sayAttributeChange(l, attrChange);
    if (follow) sayFollowing(l, nextGrade, nextDirection, nextTurnStyle);
    if (attrChange & kMotorwayFlag) say(l.motorway);
}

// Builds arrival phrase if any, opening, distance, then the manoeuvre. An arrival is named ahead
// of its distance, all other styles after it.
void prepareTurn(const Lang &l, uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,
                 int grade, uint32_t attrChange)
{
    if (turnStyle == 3) return;
    if (turnStyle == 11 && l.prepAttributeOnly) return sayAttribute(l, attrChange);
    bool arrival = turnStyle >= 8 && turnStyle <= 10;
    if (arrival) {
        say(l.prepArrival[turnStyle - 8]);
        if (l.prepArrivalSide && (direction == 1 || direction == -1)) saySide(l.prepArrivalSides, direction);
    }
    bool opening = !(arrival && l.prepArrivalNoOpening) && !(turnStyle == 6 && l.prepExitNoOpening);
    if (opening) say(l.prepOpen);
    sayDistance(l, distance, distanceType, true);
    switch (turnStyle) {
    case 2:
        if (l.prepRoundaboutExit == RbPrep::ExitFirst) {
            sayExit(l, exitCounter);
            return say(l.roundabout);
        }
        say(l.roundabout);
        // Goes back through the dispatcher in la.cpp, so the words come from the language selected
        // there and not from l. The follow-on of 0 keeps a next instruction out, and turnNow's
        // style 2 branch adds the exit.
        if (l.prepRoundaboutExit == RbPrep::TurnNowExit)
            return la_speakTurnNow(0, direction, 2, exitCounter, 0, -1, 0, 0, attrChange);
        sayExit(l, exitCounter);
        if (l.roundaboutCarriesOn) {
            sayAttributeChange(l, attrChange);
            if (attrChange & kMotorwayFlag) say(l.motorway);
        }
        return;
    case 4:
    // Direction 0 has its own words here because saySide would turn it into left.
    case 5: return direction == 1 || direction == -1 ? saySide(l.keep, direction) : say(l.prepKeepStraight);
    case 6: return direction == 1 || direction == -1 ? saySide(l.exitSide, direction) : say(l.prepExitStraight);
    case 8:
    case 9:
    // The arrival was said before the distance, so nothing is left to add.
    case 10: return;
    case 11: return sayAttribute(l, attrChange);
    case 1:
        // Both satisfies this test and the one after the turn, so Swedish says the roundabout
        // phrase on either side of the turn.
        if (l.prepRoundabout != Rb::After) say(l.roundabout);
        sayTurn(l, grade, direction, false, l.prepStraight);
        if (l.prepRoundabout != Rb::Before) say(l.roundabout);
        return;
    default: return sayTurn(l, grade, direction, false, l.prepStraight);
    }
}

void distanceAhead(const Lang &l, uint32_t distance, int turnStyle, int distanceType)
{
    // No far notice is given for styles 3 and 7; checking first keeps the opening phrase from
    // being spoken alone.
    if (turnStyle == 3 || turnStyle == 7) return;
    say(l.farOpen);
    sayDistance(l, distance, distanceType, false);
    say(l.farClose);
}

// For roles that are silent by design; say loops zero times over it.
constexpr Ph P0{0, {}};
constexpr Ph p1(int a) { return Ph{1, {a}}; }
constexpr Ph p2(int a, int b) { return Ph{2, {a, b}}; }
constexpr Ph p3(int a, int b, int c) { return Ph{3, {a, b, c}}; }
constexpr SidePh same(int a) { return SidePh{p1(a), p1(a), p1(a)}; }
// The phrase a followed by the side, or a alone when there is no side. The arguments run right,
// then left, like the members of Sides.
constexpr SidePh opening(int a, int right, int left) { return SidePh{p2(a, right), p2(a, left), p1(a)}; }

// Each language's phrase numbers and arrangements.
const Lang kNl = {
    .onesBase = -1,
    .ten = 9,
    .tensBase = 17,
    .number = numberNl,
    .hundreds = hundredsNl,
    .belowFiveHundred = nullptr,
    .farOpen = kNone,
    .farClose = 47,
    .prepOpen = 56,
    .metres = 37,
    .metresPrep = 37,
    .km = 36,
    .kmPrep = 36,
    .separator = 38,
    .fifty = 22,
    .oneKm = p2(0, 36),
    .oneKmPrep = p2(0, 36),
    .whole = wholeCommon,
    .tenth = tenthMinusOne,
    .prepRounded = true,
    .hundredsOfMetres = true,
    .turn = {70, 55},
    .bear = {68, 53},
    .sharp = {73, 72},
    .grade8 = {p1(68), p1(53), p1(104)},
    .prepStraight = p1(47),
    .roundabout = 67,
    .nowRoundabout = Rb::After,
    .prepRoundabout = Rb::After,
    .exitBase = 58,
    .exitSide = {41, 40},
    .keep = {69, 54},
    .uturn = 42,
    .arrival = {{p1(106), p1(105), p1(43)}, {p1(107), p1(108), p1(102)}, {p1(109), p1(110), p1(103)}},
    .attribute = {96, 93, 98, 94, 95, 97},
    .attributeAfter = {p2(50, 96), p2(50, 93), p2(50, 98), p2(50, 94), p2(50, 95), p2(50, 97)},
    .motorway = 52,
    .endsAfterUTurn = true,
    .roundaboutCarriesOn = false,
    .connector = 50,
    .followTurn = {70, 55},
    .followGrade8 = true,
    .followRoundabout = 51,
    .followKeep = {69, 54},
    .followKeepConnector = true,
    .followExitAsExit = false,
    .followArrival = {same(57), same(57), same(57)},
    .prepArrival = {p1(43), p1(102), p1(103)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = p1(69),
    .prepExitStraight = p1(41),
    .prepExitNoOpening = true,
    .prepAttributeOnly = true,
    .prepRoundaboutExit = RbPrep::Exit,
};
// The only table with its own rounding below 500 m, and only for far notices, since prepRounded
// sends preparations elsewhere. 240 m ahead is 33, 1, 27, 22, 30 for 250 metres; the preparation
// for a right turn is 34, 1, 27, 30, 60 for 200.
const Lang kFr = {
    .onesBase = -1,
    .ten = 9,
    .tensBase = 17,
    .number = numberFr,
    .hundreds = hundredsFr,
    .belowFiveHundred = belowFiveHundredFr,
    .farOpen = 33,
    .farClose = kNone,
    .prepOpen = 34,
    .metres = 30,
    .metresPrep = 30,
    .km = 29,
    .kmPrep = 29,
    .separator = 63,
    .fifty = 22,
    .oneKm = p2(0, 29),
    .oneKmPrep = p2(0, 29),
    .whole = wholeFr,
    .tenth = tenthMinusOne,
    .prepRounded = true,
    .hundredsOfMetres = false,
    .turn = {60, 61},
    .bear = {39, 40},
    .sharp = {49, 50},
    .grade8 = {p1(74), p1(75), p1(110)},
    .prepStraight = p1(110),
    .roundabout = 32,
    .nowRoundabout = Rb::After,
    .prepRoundabout = Rb::After,
    .exitBase = 41,
    .exitSide = {51, 52},
    .keep = {58, 59},
    .uturn = 38,
    .arrival = {opening(31, 108, 107), opening(72, 108, 107), opening(73, 108, 107)},
    .attribute = {89, 86, 91, 87, 88, 90},
    .attributeAfter = {p2(57, 100), p2(57, 97), p2(57, 102), p2(57, 98), p2(57, 99), p2(57, 101)},
    .motorway = 36,
    .endsAfterUTurn = true,
    .roundaboutCarriesOn = false,
    .connector = 57,
    .followTurn = {60, 61},
    .followGrade8 = true,
    .followRoundabout = 37,
    .followKeep = {58, 59},
    .followKeepConnector = true,
    .followExitAsExit = false,
    .followArrival = {SidePh{p3(57, 31, 108), p3(57, 31, 107), p2(57, 31)},
                      SidePh{p3(57, 72, 108), p3(57, 72, 107), p2(57, 72)},
                      SidePh{p3(57, 73, 108), p3(57, 73, 107), p2(57, 73)}},
    .prepArrival = {p1(31), p1(72), p1(73)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = P0,
    .prepExitStraight = P0,
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::Exit,
};
// The only table whose prompts carry on after a roundabout exit and which announces a following
// exit as an exit. Its unit phrases differ between far notice (30, 32) and preparation (31, 33).
const Lang kDe = {
    .onesBase = 0,
    .ten = 10,
    .tensBase = 18,
    .number = numberDe,
    .hundreds = hundredsDe,
    .belowFiveHundred = nullptr,
    .farOpen = 95,
    .farClose = kNone,
    .prepOpen = 55,
    .metres = 30,
    .metresPrep = 31,
    .km = 32,
    .kmPrep = 33,
    .separator = 34,
    .fifty = 23,
    .oneKm = p2(78, 32),
    .oneKmPrep = p2(77, 32),
    .whole = wholeCommon,
    .tenth = tenthSame,
    .prepRounded = true,
    .hundredsOfMetres = false,
    .turn = {57, 52},
    .bear = {37, 36},
    .sharp = {61, 60},
    .grade8 = {p2(95, 99), p2(95, 98), p2(95, 97)},
    .prepStraight = p2(95, 97),
    .roundabout = 51,
    .nowRoundabout = Rb::Before,
    .prepRoundabout = Rb::After,
    .exitBase = 38,
    .exitSide = {58, 53},
    .keep = {59, 54},
    .uturn = 50,
    .arrival = {SidePh{p1(91), p1(90), p1(65)}, opening(92, 94, 93), SidePh{p1(91), p1(90), p1(65)}},
    .attribute = {82, 79, 84, 80, 81, 83},
    .attributeAfter = {p2(47, 82), p2(47, 79), p2(47, 84), p2(47, 80), p2(47, 81), p2(47, 83)},
    .motorway = 62,
    .endsAfterUTurn = true,
    .roundaboutCarriesOn = true,
    .connector = 47,
    .followTurn = {57, 52},
    .followGrade8 = true,
    .followRoundabout = 63,
    .followKeep = {59, 54},
    .followKeepConnector = true,
    .followExitAsExit = true,
    .followArrival = {same(46), same(46), same(46)},
    .prepArrival = {p1(65), p1(92), p1(65)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = p1(59),
    .prepExitStraight = p1(58),
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::Exit,
};
// All three arrival styles are prepared with phrase 36, which also replaces the opening: at 300 m
// the prompt is 36, 4, 29, 31.
const Lang kIt = {
    .onesBase = 1,
    .ten = 11,
    .tensBase = 19,
    .number = numberIt,
    .hundreds = hundredsIt,
    .belowFiveHundred = nullptr,
    .farOpen = 59,
    .farClose = kNone,
    .prepOpen = 39,
    .metres = 31,
    .metresPrep = 31,
    .km = 32,
    .kmPrep = 32,
    .separator = 34,
    .fifty = 24,
    .oneKm = p2(0, 33),
    .oneKmPrep = p2(0, 33),
    .whole = wholeIt,
    .tenth = tenthIt,
    .prepRounded = true,
    .hundredsOfMetres = false,
    .turn = {40, 41},
    .bear = {60, 61},
    .sharp = {42, 43},
    .grade8 = {p1(74), p1(75), p1(98)},
    .prepStraight = p1(98),
    .roundabout = 35,
    .nowRoundabout = Rb::After,
    .prepRoundabout = Rb::After,
    .exitBase = 47,
    .exitSide = {62, 63},
    .keep = {60, 61},
    .uturn = 38,
    .arrival = {SidePh{p1(104), p1(103), p1(46)}, opening(95, 100, 99), opening(96, 100, 99)},
    .attribute = {88, 85, 90, 86, 87, 89},
    .attributeAfter = {p2(64, 88), p2(64, 85), p2(64, 90), p2(64, 86), p2(64, 87), p2(64, 89)},
    .motorway = 45,
    .endsAfterUTurn = true,
    .roundaboutCarriesOn = false,
    .connector = 64,
    .followTurn = {40, 41},
    .followGrade8 = true,
    .followRoundabout = 44,
    .followKeep = {60, 61},
    .followKeepConnector = true,
    .followExitAsExit = false,
    .followArrival = {same(102), same(102), same(102)},
    .prepArrival = {p1(36), p1(36), p1(36)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = true,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = P0,
    .prepExitStraight = P0,
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::TurnNowExit,
};
// The roundabout phrase comes before the turn both in the preparation and at the turn. Arrivals
// sound the same for all sides and styles on reaching them, while their preparations use three
// different phrases.
const Lang kEs = {
    .onesBase = -1,
    .ten = 9,
    .tensBase = 17,
    .number = numberEs,
    .hundreds = hundredsEs,
    .belowFiveHundred = nullptr,
    .farOpen = 78,
    .farClose = kNone,
    .prepOpen = 42,
    .metres = 38,
    .metresPrep = 38,
    .km = 40,
    .kmPrep = 40,
    .separator = 41,
    .fifty = 22,
    .oneKm = p2(88, 39),
    .oneKmPrep = p2(88, 39),
    .whole = [](uint32_t n) { return n == 1 ? 88 : -2; },
    .tenth = tenthEs,
    .prepRounded = true,
    .hundredsOfMetres = false,
    .turn = {44, 43},
    .bear = {52, 51},
    .sharp = {54, 53},
    .grade8 = {p2(78, 103), p2(78, 102), p2(78, 104)},
    .prepStraight = p1(78),
    .roundabout = 81,
    .nowRoundabout = Rb::Before,
    .prepRoundabout = Rb::Before,
    .exitBase = 66,
    .exitSide = {56, 55},
    .keep = {58, 57},
    .uturn = 65,
    .arrival = {same(79), same(79), same(79)},
    .attribute = {93, 90, 95, 91, 92, 94},
    .attributeAfter = {p2(64, 93), p2(64, 90), p2(64, 95), p2(64, 91), p2(64, 92), p2(64, 94)},
    .motorway = 74,
    .endsAfterUTurn = true,
    .roundaboutCarriesOn = false,
    .connector = 77,
    .followTurn = {44, 43},
    .followGrade8 = true,
    .followRoundabout = 75,
    .followKeep = {58, 57},
    .followKeepConnector = true,
    .followExitAsExit = false,
    .followArrival = {same(108), same(108), same(108)},
    .prepArrival = {p1(79), p1(82), p1(83)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = p1(78),
    .prepExitStraight = p1(78),
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::TurnNowExit,
};
// There is no connector: following instructions have recordings of their own, 50 and 51 against 48
// and 49 for a plain turn. Preparations keep the 50 m steps, so 230 m is said as 2, 28, 23, 32.
const Lang kDa = {
    .onesBase = 0,
    .ten = 9,
    .tensBase = 18,
    .number = numberNordic<belowHundredDa, 73, 74, true>,
    .hundreds = hundredsDa,
    .belowFiveHundred = nullptr,
    .farOpen = 67,
    .farClose = kNone,
    .prepOpen = 62,
    .metres = 32,
    .metresPrep = 32,
    .km = 33,
    .kmPrep = 33,
    .separator = 30,
    .fifty = 23,
    .oneKm = p2(0, 33),
    .oneKmPrep = p2(0, 33),
    .whole = wholeCommon,
    .tenth = tenthNordic,
    .prepRounded = false,
    .hundredsOfMetres = false,
    .turn = {48, 49},
    .bear = {44, 45},
    .sharp = {46, 47},
    .grade8 = {p2(67, 80), p2(67, 79), p2(67, 94)},
    .prepStraight = p2(67, 94),
    .roundabout = 56,
    .nowRoundabout = Rb::After,
    .prepRoundabout = Rb::After,
    .exitBase = 36,
    .exitSide = {61, 60},
    .keep = {44, 45},
    .uturn = 57,
    .arrival = {opening(68, 80, 79), opening(77, 80, 79), opening(78, 80, 79)},
    .attribute = {91, 88, 93, 89, 90, 92},
    .attributeAfter = {p1(99), p2(95, 96), p2(95, 101), p2(95, 97), p2(95, 98), p2(95, 100)},
    .motorway = 54,
    .endsAfterUTurn = false,
    .roundaboutCarriesOn = false,
    .connector = kNone,
    .followTurn = {50, 51},
    .followGrade8 = false,
    .followRoundabout = 52,
    .followKeep = {58, 59},
    .followKeepConnector = false,
    .followExitAsExit = false,
    .followArrival = {same(53), same(53), same(53)},
    .prepArrival = {p1(68), p1(77), p1(78)},
    .prepArrivalSide = false,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {0, 0},
    .prepKeepStraight = P0,
    .prepExitStraight = P0,
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::ExitFirst,
};
// Like Danish it has no connector and keeps the 50 m steps in preparations. A following arrival is
// spoken for style 8 only, and a prepared arrival names its side before the distance, 96 for right
// and 95 for left.
const Lang kSw = {
    .onesBase = 0,
    .ten = 10,
    .tensBase = 18,
    .number = numberNordic<belowHundredSw, 72, 73, false>,
    .hundreds = hundredsSw,
    .belowFiveHundred = nullptr,
    .farOpen = 49,
    .farClose = kNone,
    .prepOpen = 65,
    .metres = 30,
    .metresPrep = 30,
    .km = 31,
    .kmPrep = 31,
    .separator = 32,
    .fifty = 23,
    .oneKm = p2(0, 31),
    .oneKmPrep = p2(0, 31),
    .whole = wholeCommon,
    .tenth = tenthNordic,
    .prepRounded = false,
    .hundredsOfMetres = false,
    .turn = {68, 69},
    .bear = {55, 56},
    .sharp = {66, 67},
    .grade8 = {p2(49, 96), p2(49, 95), p2(49, 102)},
    .prepStraight = p2(49, 102),
    .roundabout = 57,
    .nowRoundabout = Rb::After,
    .prepRoundabout = Rb::Both,
    .exitBase = 37,
    .exitSide = {70, 71},
    .keep = {55, 56},
    .uturn = 54,
    .arrival = {opening(46, 96, 95), opening(93, 96, 95), opening(94, 96, 95)},
    .attribute = {81, 78, 83, 79, 80, 82},
    .attributeAfter = {p1(87), p1(84), p1(89), p1(85), p1(86), p1(88)},
    .motorway = 64,
    .endsAfterUTurn = false,
    .roundaboutCarriesOn = false,
    .connector = kNone,
    .followTurn = {62, 63},
    .followGrade8 = false,
    .followRoundabout = 61,
    .followKeep = {59, 60},
    .followKeepConnector = false,
    .followExitAsExit = false,
    .followArrival = {same(45), SidePh{P0, P0, P0}, SidePh{P0, P0, P0}},
    .prepArrival = {p1(94), p1(93), p1(94)},
    .prepArrivalSide = true,
    .prepArrivalNoOpening = false,
    .prepArrivalSides = {96, 95},
    .prepKeepStraight = P0,
    .prepExitStraight = P0,
    .prepExitNoOpening = false,
    .prepAttributeOnly = false,
    .prepRoundaboutExit = RbPrep::Exit,
};

} // namespace

// Binds one table to the plain function pointers the dispatcher needs, which carry no table
// argument. The module constants get external linkage from their extern declarations in
// lamodule.h; without those a namespace-scope const would be private to this file.
#define LASP_DEFINE(P, L, ON_FOOT)                                                                                     \
    void P##_speakTurnNow(int grade, int direction, int turnStyle, int exitCounter, uint16_t distanceClass,            \
                          int nextGrade, int nextDirection, int nextTurnStyle, uint32_t attrChange)                    \
    {                                                                                                                  \
        turnNow(L, grade, direction, turnStyle, exitCounter, distanceClass, nextGrade, nextDirection, nextTurnStyle,   \
                attrChange);                                                                                           \
    }                                                                                                                  \
    void P##_speakPrepareTurn(uint32_t distance, int exitCounter, int direction, int turnStyle, int distanceType,      \
                              int grade, uint32_t attrChange)                                                          \
    {                                                                                                                  \
        prepareTurn(L, distance, exitCounter, direction, turnStyle, distanceType, grade, attrChange);                  \
    }                                                                                                                  \
    void P##_speakDistanceAhead(uint32_t distance, int turnStyle, int distanceType)                                    \
    {                                                                                                                  \
        distanceAhead(L, distance, turnStyle, distanceType);                                                           \
    }                                                                                                                  \
    void P##_speakUTurn() { say(L.uturn); }                                                                            \
    int P##_getOnesSampleBase() { return L.onesBase; }                                                                 \
    int P##_getTenSample() { return L.ten; }                                                                           \
    int P##_getTensSampleBase() { return L.tensBase; }                                                                 \
    const LaLanguageModule P##_module = {                                                                              \
        P##_speakTurnNow, P##_speakPrepareTurn, P##_speakDistanceAhead, P##_speakUTurn, L.onesBase, L.ten, L.tensBase, \
        ON_FOOT};

// The last argument is the on-foot phrase that la.cpp adds after an arrival. In each language it
// is one above the highest number in its table.
LASP_DEFINE(laSpNl, kNl, 111)
LASP_DEFINE(laSpFr, kFr, 111)
LASP_DEFINE(laSpDe, kDe, 100)
LASP_DEFINE(laSpIt, kIt, 105)
LASP_DEFINE(laSpEs, kEs, 109)
LASP_DEFINE(laSpDa, kDa, 102)
LASP_DEFINE(laSpSw, kSw, 103)

void laSpEu_speakNumber(int language, uint32_t n)
{
    // In LanguageIndex order starting at LA_DUTCH, because the language is used as an index after
    // subtracting that value.
    static const Lang *const kLangs[] = {&kNl, &kFr, &kDe, &kIt, &kEs, &kDa, &kSw};
    // The two English indexes, unknown languages and 0, which has no word in these functions, say
    // nothing; larger numbers are capped at kMaxNumber.
    if (language >= LA_DUTCH && language <= LA_SWEDISH && n >= 1)
        kLangs[language - LA_DUTCH]->number(std::min(n, kMaxNumber));
}

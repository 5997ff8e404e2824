// Tests of the phrase builders of the seven other languages: distance and number words and the
// arrangements in which they differ, read back as phrase numbers from a synthetic voice of
// each language. Expectations are written out from the languages' phrase tables.
#include "engine/language/laspeu.h"

#include "phrasefixture.h"

#include <functional>

namespace {

// Each row names its own language because neighbouring rows use different voices. The prompt is
// kept as a callable so that nothing is spoken until check() has loaded that voice, and phrases
// holds the expected phrase numbers in spoken order.
struct Case {
    const char *what;
    int language;
    std::function<void()> speak;
    std::vector<int> phrases;
};

// The la_ functions take no language argument, so what they say depends on the voice loaded last.
// The rows therefore go through check(), which sets the voice before it runs the prompt.
class OtherLanguagesTest : public PhraseFixture {
  protected:
    // Loads the voice, opens a new utterance and only then speaks, so spoken() holds the phrases
    // of this row alone. Rows that expect an empty list depend on that. EXPECT_EQ lets the
    // remaining rows run after a mismatch, and what tells which one failed.
    void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            loadVoice(c.language);
            disound_beginUtterance();
            c.speak();
            EXPECT_EQ(spoken(), c.phrases) << c.what;
        }
    }
};

// Builds a far announcement for d metres with style 0; type picks the units, 0 being kilometres
// and metres.
std::function<void()> far(uint32_t d, int type = 0)
{
    // Captured by value because the lambda runs in check(), long after the parameters of far() are
    // gone.
    return [=] { la_speakDistanceAhead(d, 0, type); };
}
// A right turn of grade 0 prepared at d.
std::function<void()> prepRight(uint32_t d, int style = 0, int exit = 0, uint32_t flags = 0, int direction = 1,
                                int grade = 0)
{
    // The helper takes style before exit, while la_speakPrepareTurn wants exit, direction, style.
    // The distance type is fixed at 0. Rows that pass direction 0 get a straight instruction
    // despite the helper's name.
    return [=] { la_speakPrepareTurn(d, exit, direction, style, 0, grade, flags); };
}
// Only grade, direction and style are required. The defaults describe a turn with nothing after
// it: followOn 0 and -1 for the next grade and style. Rows that expect a following instruction
// pass followOn 1 and fill in the last three.
std::function<void()> now(int grade, int direction, int style, int exit = 0, uint32_t flags = 0, int followOn = 0,
                          int nextGrade = -1, int nextDirection = 0, int nextStyle = -1)
{
    // The flags move from the middle of the helper's list to the end of the call, so a row's
    // sixth-from-last value when all are given is the exit counter's neighbour, not the follow-on.
    return
        [=] { la_speakTurnNow(grade, direction, style, exit, followOn, nextGrade, nextDirection, nextStyle, flags); };
}

TEST_F(OtherLanguagesTest, DistanceWords)
{
    // French 460 m shows the rounding: it becomes 500, spoken as 33 (opening), 4 (five), 27
    // (hundred), 30 (metres), while 110 becomes a bare 27 with no "one" before it. The far and
    // preparation forms can differ for one distance: Dutch 1970 m stays in metres (37) when far
    // but rounds to two kilometres (1, 36) in a preparation. Spanish has 86 for an exact hundred
    // and 27 when more follows, as in 150.
    check({
        {"French 50 m", LA_FRENCH, far(50), {33, 30}},
        {"French 460 m", LA_FRENCH, far(460), {33, 4, 27, 30}},
        {"French 110 m: one hundred", LA_FRENCH, far(110), {33, 27, 30}},
        {"French 130 m: one hundred fifty", LA_FRENCH, far(130), {33, 27, 22, 30}},
        {"French 6100 m", LA_FRENCH, far(6100), {33, 78, 63, 0, 29}},
        {"Dutch 1500 m far", LA_DUTCH, far(1500), {82, 37, 47}},
        {"Dutch 1500 m preparation", LA_DUTCH, prepRight(1500), {56, 82, 37, 70}},
        {"Dutch 1970 m far", LA_DUTCH, far(1970), {87, 37, 47}},
        {"Dutch 1970 m preparation", LA_DUTCH, prepRight(1970), {56, 1, 36, 70}},
        {"Dutch in miles", LA_DUTCH, far(5000, 1), {47}},
        {"Dutch in miles and yards", LA_DUTCH, far(5000, 3), {4, 36, 47}},
        {"German 300 m far", LA_GERMAN, far(300), {95, 69, 30}},
        {"German 300 m preparation", LA_GERMAN, prepRight(300), {55, 69, 31, 57}},
        {"German 1000 m far", LA_GERMAN, far(1000), {95, 78, 32}},
        {"German 1000 m preparation", LA_GERMAN, prepRight(1000), {55, 77, 32, 57}},
        {"German 10460 m far", LA_GERMAN, far(10460), {95, 10, 32}},
        {"German 10460 m preparation", LA_GERMAN, prepRight(10460), {55, 11, 33, 57}},
        {"Italian 21 km", LA_ITALIAN, far(21000), {59, 65, 32}},
        {"Spanish 21 km", LA_SPANISH, far(21000), {78, 89, 88, 40}},
        {"Danish 21 km", LA_DANISH, far(21000), {67, 0, 72, 20, 33}},
        {"German 21 km", LA_GERMAN, far(21000), {95, 1, 35, 20, 32}},
        {"Spanish 100 m", LA_SPANISH, far(100), {78, 86, 38}},
        {"Spanish 150 m", LA_SPANISH, far(150), {78, 27, 22, 38}},
        {"Italian 1.5 km: one is 1, five is 6", LA_ITALIAN, far(1500), {59, 1, 34, 6, 32}},
        {"Swedish 2.1 km", LA_SWEDISH, far(2100), {49, 2, 32, 0, 31}},
        {"Danish 150 m: fifty straight after the hundred", LA_DANISH, far(150), {67, 73, 23, 32}},
        {"Spanish 1.1 km preparation: one tenth is 88", LA_SPANISH, prepRight(1100), {42, 88, 41, 88, 40, 44}},
        {"nautical miles: no distance words", LA_FRENCH, far(5000, 2), {33}},
        {"far in a U-turn: nothing", LA_GERMAN, [] { la_speakDistanceAhead(500, 7, 0); }, {}},
    });
}

TEST_F(OtherLanguagesTest, NumberWords)
{
    // Whole kilometres make the count n the number that is read out. The largest used here,
    // 250000, gives 250,000,000 m; a count above 4,294,967 would wrap in 32 bits.
    auto km = [](uint32_t n) { return far(n * 1000); };
    // Languages differ in the order of tens and ones. Dutch 34 puts the four first: 3, then the
    // joining word 39, then thirty as 20. French 97 is eighty (25) plus seventeen (16), and French
    // 71 is one recorded phrase, 96. French 61 needs the joining word 35 before the one, but 25
    // does not.
    check({
        {"Dutch 34", LA_DUTCH, km(34), {3, 39, 20, 36, 47}},
        {"French 71", LA_FRENCH, km(71), {33, 96, 29}},
        {"French 97", LA_FRENCH, km(97), {33, 25, 16, 29}},
        {"French 25", LA_FRENCH, km(25), {33, 19, 4, 29}},
        {"French 61", LA_FRENCH, km(61), {33, 23, 35, 0, 29}},
        {"German 45", LA_GERMAN, km(45), {95, 5, 35, 22, 32}},
        {"Italian 38", LA_ITALIAN, km(38), {59, 78, 32}},
        {"Italian 45", LA_ITALIAN, km(45), {59, 23, 6, 32}},
        {"Spanish 35", LA_SPANISH, km(35), {78, 20, 87, 4, 40}},
        {"Swedish 45", LA_SWEDISH, km(45), {49, 22, 5, 31}},
        {"Danish 99", LA_DANISH, km(99), {67, 9, 72, 27, 33}},
        // From 20000 the count of thousands is a number of its own.
        {"Swedish 21000", LA_SWEDISH, km(21000), {49, 20, 0, 29, 31}},
        {"Dutch 250000", LA_DUTCH, km(250000), {28, 22, 77, 36, 47}},
        {"German 21000", LA_GERMAN, km(21000), {95, 1, 35, 20, 29, 32}},
        {"Italian 21000", LA_ITALIAN, km(21000), {59, 65, 73, 32}},
        {"Spanish 120000", LA_SPANISH, km(120000), {78, 27, 19, 36, 40}},
        {"French 80000", LA_FRENCH, km(80000), {33, 25, 28, 29}},
        {"Danish 21500", LA_DANISH, km(21500), {67, 0, 72, 20, 29, 72, 5, 28, 33}},
    });
}

TEST_F(OtherLanguagesTest, TurnNowArrangements)
{
    // Flag 2 is the ferry and flag 1 the motorway; with both set (3), German speaks the motorway's
    // 62 in place of the ferry's 47, 82. Dutch stops after a U-turn even with a ferry and a next
    // turn given, whereas Danish speaks both after it. The exit counter starts at 0, so 9 lies
    // past the eighth exit and Italian names just the roundabout.
    check({
        {"German roundabout, ferry", LA_GERMAN, now(0, 1, 2, 0, 2), {38, 47, 82}},
        {"German roundabout, ferry and motorway", LA_GERMAN, now(0, 1, 2, 0, 3), {38, 62}},
        {"Danish right, ferry, then left", LA_DANISH, now(0, 1, 0, 0, 2, 1, 0, -1, 0), {48, 99, 51}},
        {"Dutch style 1", LA_DUTCH, now(3, 1, 1), {70, 67}},
        {"German style 1: roundabout first", LA_GERMAN, now(3, 1, 1), {51, 57}},
        {"Spanish style 1", LA_SPANISH, now(3, 1, 1), {81, 44}},
        {"Dutch U-turn ends the prompt", LA_DUTCH, now(0, 0, 7, 0, 2, 1, 0, 1, 0), {42}},
        {"Danish U-turn carries on", LA_DANISH, now(0, 0, 7, 0, 2, 1, 0, 1, 0), {57, 99, 50}},
        {"French arrival, left", LA_FRENCH, now(-1, -1, 8), {31, 107}},
        {"Dutch waypoint, right", LA_DUTCH, now(-1, 1, 9), {107}},
        {"Swedish follows only an arrival of style 8", LA_SWEDISH, now(0, 1, 0, 0, 0, 1, -1, 0, 9), {68}},
        {"French follows an arrival with its side", LA_FRENCH, now(0, 1, 0, 0, 0, 1, -1, 1, 10), {60, 57, 73, 108}},
        {"German follows an exit with its exit phrase", LA_GERMAN, now(0, 1, 0, 0, 0, 1, -1, -1, 6), {57, 47, 53}},
        {"Spanish connector 77 and attribute connector 64",
         LA_SPANISH,
         now(0, -1, 0, 0, 0x10, 1, 8, 1, 0),
         {43, 64, 90, 77, 78, 103}},
        {"Danish says nothing for a grade-8 follower", LA_DANISH, now(0, 1, 0, 0, 0, 1, 8, 1, 0), {48}},
        {"Italian exit past the eighth: the roundabout", LA_ITALIAN, now(0, 1, 2, 9), {35}},
        {"grade 6 says nothing", LA_SWEDISH, now(6, 1, 0), {}},
    });
}

TEST_F(OtherLanguagesTest, PreparationArrangements)
{
    // What surrounds the distance depends on the style. Dutch opens a turn with 56 but leaves it
    // out before an exit, and for style 11 drops the distance too. Italian and Spanish append what
    // the turn-now prompt says for a roundabout, so changing that prompt changes these rows as
    // well. Style 3 must stay wholly silent, without even an opening.
    check({
        {"Dutch exit: no opening", LA_DUTCH, prepRight(300, 6), {29, 37, 41}},
        {"Dutch attribute only", LA_DUTCH, prepRight(300, 11, 0, 2), {96}},
        {"Italian arrival: no opening", LA_ITALIAN, prepRight(300, 9), {36, 4, 29, 31}},
        {"Swedish arrival with its side", LA_SWEDISH, prepRight(300, 8), {94, 96, 65, 3, 28, 30}},
        {"Swedish waypoint", LA_SWEDISH, prepRight(300, 9, 0, 0, 0), {93, 65, 3, 28, 30}},
        {"Dutch final destination", LA_DUTCH, prepRight(300, 10), {103, 56, 29, 37}},
        {"French waypoint", LA_FRENCH, prepRight(300, 9), {72, 34, 2, 27, 30}},
        {"German arrival", LA_GERMAN, prepRight(300, 8), {65, 55, 69, 31}},
        {"Spanish arrival", LA_SPANISH, prepRight(300, 8), {79, 42, 29, 38}},
        {"Danish waypoint", LA_DANISH, prepRight(300, 9), {77, 62, 3, 28, 32}},
        {"Swedish style 1: roundabout around the turn",
         LA_SWEDISH,
         prepRight(300, 1, 0, 0, 1, 3),
         {65, 3, 28, 30, 57, 68, 57}},
        {"Danish exit before its roundabout", LA_DANISH, prepRight(300, 2, 1), {62, 3, 28, 32, 37, 56}},
        {"Spanish roundabout through the turn-now prompt", LA_SPANISH, prepRight(300, 2, 0), {42, 29, 38, 81, 66}},
        {"Italian roundabout through the turn-now prompt", LA_ITALIAN, prepRight(300, 2, 1), {39, 4, 29, 31, 35, 48}},
        {"German roundabout with the attribute change",
         LA_GERMAN,
         prepRight(300, 2, 2, 2),
         {55, 69, 31, 51, 40, 47, 82}},
        {"French keep straight: nothing after the distance", LA_FRENCH, prepRight(300, 4, 0, 0, 0), {34, 2, 27, 30}},
        {"Spanish exit straight: 78", LA_SPANISH, prepRight(300, 6, 0, 0, 0), {42, 29, 38, 78}},
        {"Dutch straight on: 47", LA_DUTCH, prepRight(300, 0, 0, 0, 0, 8), {56, 29, 37, 47}},
        {"leaving a roundabout: nothing", LA_FRENCH, prepRight(300, 3), {}},
    });
}

TEST_F(OtherLanguagesTest, NumberQueriesAndUTurns)
{
    // The bases are added to a digit to get a phrase number. For Dutch 34, -1 + 4 gives 3 and 17 +
    // 3 gives 20, the numbers expected in NumberWords. A base of -1 is thus an offset, not a
    // phrase.
    struct Query {
        int language, ones, ten, tens, uturn;
    };
    const Query queries[] = {{LA_DUTCH, -1, 9, 17, 42},   {LA_FRENCH, -1, 9, 17, 38},  {LA_GERMAN, 0, 10, 18, 50},
                             {LA_ITALIAN, 1, 11, 19, 38}, {LA_SPANISH, -1, 9, 17, 65}, {LA_DANISH, 0, 9, 18, 57},
                             {LA_SWEDISH, 0, 10, 18, 54}};
    for (const Query &q : queries) {
        // The three queries answer for the loaded voice, so this has to come before them.
        loadVoice(q.language);
        EXPECT_EQ(la_getOnesSampleBase(), q.ones) << q.language;
        EXPECT_EQ(la_getTenSample(), q.ten) << q.language;
        EXPECT_EQ(la_getTensSampleBase(), q.tens) << q.language;
        disound_beginUtterance();
        la_speakUTurn();
        // The braces build a list with the single phrase q.uturn; parentheses would build q.uturn
        // zeros instead.
        EXPECT_EQ(spoken(), std::vector<int>{q.uturn}) << q.language;
    }
}

// Every distance in every language stays within the voice's phrases.
TEST_F(OtherLanguagesTest, EveryDistanceStaysWithinTheVoice)
{
    // Counts through the language constants, so it relies on them being consecutive from LA_DUTCH
    // to LA_SWEDISH.
    for (int language = LA_DUTCH; language <= LA_SWEDISH; ++language) {
        loadVoice(language);
        // Values just below a change of rounding or units, such as 999 and 9949, and values up to
        // the largest 32-bit number, where rounding up could wrap.
        for (uint32_t d : {0u, 1u, 49u, 999u, 1999u, 9949u, 9999u, 19999999u, 4000000000u, UINT32_MAX}) {
            for (int type = 0; type < 4; ++type) {
                disound_beginUtterance();
                la_speakDistanceAhead(d, 0, type);
                // Spoken into the same utterance as the far prompt, so one pass over spoken()
                // checks both. Exit counter 7 is the eighth exit, and 0x7F sets seven attribute
                // flags at once.
                la_speakPrepareTurn(d, 7, 1, 2, type, 0, 0x7F);
                for (int id : spoken()) EXPECT_LT(id, SPEECH_MAX_WAVES) << language << " " << d;
            }
        }
    }
}

} // namespace

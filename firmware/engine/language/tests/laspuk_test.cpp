// Tests of the English phrase builders: number and distance words in kilometres, miles and
// feet, miles and yards, and the turn-now, preparation, far and U-turn prompts, read back
// as phrase numbers from a synthetic voice.
#include "engine/language/laspuk.h"

#include "phrasefixture.h"

#include <functional>

namespace {

// Calls the laSpUK_ and laSpUS_ builders directly. Both are read back from the UK voice, so the US
// rows use the same phrase numbers as the British ones.
class EnglishTest : public PhraseFixture {
  protected:
    // An override replaces the base SetUp, so that one is called explicitly before the voice is
    // loaded.
    void SetUp() override
    {
        PhraseFixture::SetUp();
        loadVoice(LA_UK_ENGLISH);
    }

    struct Case {
        const char *what;
        std::function<void()> speak;
        std::vector<int> phrases;
    };
    // The voice stays the same for the whole test, so disound_beginUtterance() alone separates one
    // row's phrases from the next.
    void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            disound_beginUtterance();
            c.speak();
            EXPECT_EQ(spoken(), c.phrases) << c.what;
        }
    }
};

std::function<void()> far(uint32_t d, int type, bool us = false)
{
    // The two builders share a signature, which lets the conditional pick one and call it with the
    // same arguments. The 0 is the style of an ordinary turn.
    return [=] { (us ? laSpUS_speakDistanceAhead : laSpUK_speakDistanceAhead)(d, 0, type); };
}

TEST_F(EnglishTest, KilometresAndMetres)
{
    // Below a kilometre the steps are 50 m up to a few hundred metres, then 100 m: 149 becomes
    // 150, but 949 becomes 900. Then come tenths (1949 m is 1.9, 1950 m is 2), whole kilometres,
    // and tens from a hundred up, so 1115 km is read as 1120. A distance that rounds to nothing,
    // such as 12 m, has a unit but no number. One kilometre takes the singular 30 instead of 31.
    // UINT32_MAX is about 4,294,967 km and is held at 999,999.
    check({
        {"300 m", far(300, 0), {66, 2, 27, 33}},
        {"149 m", far(149, 0), {66, 0, 27, 38, 22, 33}},
        {"12 m", far(12, 0), {66, 33}},
        {"50 m", far(60, 0), {66, 22, 33}},
        {"949 m", far(949, 0), {66, 8, 27, 33}},
        {"one kilometre", far(1049, 0), {66, 0, 30}},
        {"1234 m", far(1234, 0), {66, 0, 29, 1, 31}},
        {"1949 m", far(1949, 0), {66, 0, 29, 8, 31}},
        {"1950 m", far(1950, 0), {66, 1, 31}},
        {"99499 m", far(99499, 0), {66, 26, 8, 31}},
        {"99500 m", far(99500, 0), {66, 0, 27, 31}},
        {"123456 m", far(123456, 0), {66, 0, 27, 38, 19, 31}},
        {"1115 km in tens", far(1115000, 0), {66, 0, 28, 0, 27, 38, 19, 31}},
        {"1005 km", far(1005000, 0), {66, 0, 28, 38, 9, 31}},
        // Thousands beyond nineteen are a number of their own, never a phrase past "nineteen".
        {"25000 km", far(25000000, 0), {66, 19, 4, 28, 31}},
        {"the longest distance", far(UINT32_MAX, 0), {66, 8, 27, 38, 26, 8, 28, 8, 27, 38, 26, 8, 31}},
    });
}

TEST_F(EnglishTest, MilesAndFeetAndMilesAndYards)
{
    // 400 m is 1312 feet, read as 1300: 0, 28, 2, 27, 37. At 500 m the British builder has moved
    // to tenths of a mile, 0.31 becoming "point three" (29, 2, 35), while the US one uses tenths
    // even at 10 m. Hundreds take no joining 38 here, unlike in kilometres. The longest distance,
    // over two million miles, is held at 19,999.
    check({
        {"10 m", far(10, 1), {66, 22, 37}},
        {"300 m", far(300, 1), {66, 0, 28, 37}},
        {"400 m", far(400, 1), {66, 0, 28, 2, 27, 37}},
        {"500 m", far(500, 1), {66, 29, 2, 35}},
        {"1609 m", far(1609, 1), {66, 0, 34}},
        {"2000 m", far(2000, 1), {66, 0, 29, 1, 35}},
        {"200000 m", far(200000, 1), {66, 0, 27, 19, 35}},
        {"US 10 m", far(10, 1, true), {66, 29, 0, 35}},
        {"US 500 m", far(500, 1, true), {66, 29, 2, 35}},
        {"the longest distance in miles", far(UINT32_MAX, 1), {66, 18, 28, 8, 27, 26, 8, 35}},
        {"yards below 1000 m are metres", far(300, 3), {66, 2, 27, 33}},
        {"yards from 1000 m are miles", far(2000, 3), {66, 0, 29, 1, 35}},
        {"US yards are kilometres", far(2000, 3, true), {66, 1, 31}},
        {"nautical miles have no words", far(2000, 2), {66}},
        {"unknown distance type", far(2000, 77), {66}},
    });
}

TEST_F(EnglishTest, TurnNow)
{
    // Passes its arguments on in the same order, so the rows can be read against
    // laSpUK_speakTurnNow directly.
    auto now = [](int grade, int dir, int style, int exit, uint16_t cls, int ng, int nd, int ns, uint32_t flags) {
        return [=] { laSpUK_speakTurnNow(grade, dir, style, exit, cls, ng, nd, ns, flags); };
    };
    // Rows with 1000 as cls have no following instruction; with 1 the next one is added after an
    // ordinary turn or a keep, but not after a roundabout or an exit. The joining phrase 59 serves
    // both a next turn and an attribute, though the motorway's 62 goes without it. Exit counter 2
    // is the third exit (49); 8 has no phrase of its own and falls back to the roundabout, 55.
    check({
        {"ferry and toll", now(3, 1, 0, 0, 1000, 0, 0, 0, 0x12), {39, 59, 68}},
        {"onto the motorway", now(3, 1, 0, 0, 1000, 0, 0, 0, 3), {39, 62}},
        {"then turn right", now(3, 1, 0, 0, 1, 1, 0, 0, 0), {39, 59, 39}},
        {"sharp left, then keep left", now(4, -1, 0, 0, 1, 0, -1, 5, 0), {44, 59, 57}},
        {"bear right, then the roundabout", now(2, 1, 0, 0, 1, 0, 0, 2, 0), {40, 60}},
        {"roundabout, third exit", now(0, 1, 2, 2, 1, 3, 1, 0, 0), {49}},
        {"ninth exit is just the roundabout", now(0, 1, 2, 8, 1, 3, 1, 0, 0), {55}},
        {"exit left", now(0, -1, 6, 0, 1, 3, 1, 0, 2), {45}},
        {"arrival on the left", now(0, -1, 9, 0, 1000, 0, 0, 0, 0), {78, 63, 74}},
        {"arrival ahead", now(0, 0, 8, 0, 1000, 0, 0, 0, 0), {63}},
        {"keep right, then arrive", now(0, 1, 4, 0, 1, 0, 0, 10, 0), {56, 61}},
        {"attribute instruction", now(0, 0, 11, 0, 1000, 0, 0, 0, 0x60), {70}},
        {"U-turn style", now(0, 0, 7, 0, 1000, 0, 0, 0, 0), {64}},
        {"grade 6 says nothing of the turn", now(6, 1, 0, 0, 1000, 0, 0, 0, 0), {}},
        {"unknown style", now(0, 1, 42, 0, 1000, 0, 0, 0, 0), {}},
    });
}

TEST_F(EnglishTest, PreparationFarAndUTurn)
{
    auto prep = [](uint32_t d, int exit, int dir, int style, int type, int grade, uint32_t flags) {
        return [=] { laSpUK_speakPrepareTurn(d, exit, dir, style, type, grade, flags); };
    };
    // A preparation opens with 67 where a far prompt opens with 66. Arrivals put the destination
    // phrase 63, and any side before it, ahead of the distance. Unlike the turn-now prompt, a
    // roundabout is announced as 55 and then its exit, and an ordinary turn ignores its attribute
    // flags; only style 11 speaks them.
    check({
        {"roundabout exit", prep(300, 2, 1, 2, 0, 0, 0), {67, 2, 27, 33, 55, 49}},
        {"roundabout, ninth exit", prep(300, 8, 1, 2, 0, 0, 0), {67, 2, 27, 33, 55}},
        {"motorway exit style 3", prep(300, 0, 1, 3, 0, 0, 0), {}},
        {"arrival", prep(300, 0, 0, 8, 0, 0, 0), {63, 67, 2, 27, 33}},
        {"waypoint on the left", prep(300, 0, -1, 9, 0, 0, 0), {78, 63, 67, 2, 27, 33}},
        {"arrival style 10", prep(300, 0, 1, 10, 0, 0, 0), {79, 63, 67, 2, 27, 33}},
        {"no sharp words ahead", prep(300, 0, -1, 0, 0, 5, 0), {67, 2, 27, 33, 42}},
        {"bear left", prep(300, 0, -1, 0, 0, 7, 0), {67, 2, 27, 33, 43}},
        {"keep straight", prep(300, 0, 0, 4, 0, 0, 0), {67, 2, 27, 33, 66}},
        {"exit right", prep(300, 0, 1, 6, 0, 0, 0), {67, 2, 27, 33, 46}},
        {"attribute ahead", prep(300, 0, 0, 11, 0, 0, 0x08), {67, 2, 27, 33, 72}},
        {"attributes of a turn are not spoken ahead", prep(300, 0, 1, 0, 0, 0, 0x13), {67, 2, 27, 33, 39}},
        {"far, U-turn style", [] { laSpUK_speakDistanceAhead(300, 7, 0); }, {}},
        {"far, exit style 3", [] { laSpUK_speakDistanceAhead(300, 3, 0); }, {}},
        {"U-turn", [] { laSpUK_speakUTurn(); }, {64}},
    });
}

// Every distance and type must leave a bounded prompt with phrases the voice holds.
TEST_F(EnglishTest, AnyDistanceGivesAShortPromptOfKnownPhrases)
{
    // Mostly pairs on either side of a rounding or unit change, such as 949 and 950. 402336 and
    // 16093440 are exactly 250 and 10000 miles.
    const uint32_t distances[] = {0, 1, 24, 25, 474, 475, 499, 500, 949, 950, 1049, 1050, 9949, 9950, 9999, 10000,
                                  99999, 100000, 402336, 1000000, 16093440, 2000000000u, UINT32_MAX};
    for (bool us : {false, true}) {
        // Covers each value of one byte, nearly all of them unknown types, which must still give a
        // prompt that ends.
        for (int type = 0; type < 256; ++type) {
            for (uint32_t d : distances) {
                disound_beginUtterance();
                // Emptied before each prompt, so a message found below belongs to this distance
                // and type.
                host_clearDebugOutput();
                far(d, type, us)();
                std::vector<int> phrases = spoken();
                // The longest kilometre prompt in the tables has 13 phrases, so 16 leaves a little
                // room.
                EXPECT_LE(phrases.size(), 16u) << d << " type " << type;
                // A phrase the voice lacks shows up as this text in the debug output, so the
                // wording here has to match the engine's message.
                EXPECT_EQ(host_debugOutput().find("Can't play"), std::string::npos) << d << " type " << type;
            }
        }
    }
}

} // namespace

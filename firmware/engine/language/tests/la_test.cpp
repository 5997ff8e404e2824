// Tests of the language layer: the change callback, the map text conversions, the voice
// version, and the dispatchers' language choice and argument preparation.
#include "engine/language/la.h"

#include "engine/guidance/gdturndetails.h"
#include "engine/language/lalatin1.h"
#include "phrasefixture.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

int s_callbacks = 0;
int s_languageSeen = -1;
void countCallback()
{
    ++s_callbacks;
    s_languageSeen = la_getLanguage();
}

class LanguageTest : public PhraseFixture {
  protected:
    void SetUp() override
    {
        PhraseFixture::SetUp();
        s_callbacks = 0;
        s_languageSeen = -1;
    }
};

TEST_F(LanguageTest, CallbackRunsOnceAfterARealChangeAndSeesTheNewLanguage)
{
    EXPECT_EQ(la_getLanguage(), LA_US_ENGLISH);
    EXPECT_EQ(la_getTransformMode(), 0);
    la_setLanguageChangeCallback(countCallback);
    la_setLanguage(LA_US_ENGLISH);
    EXPECT_EQ(s_callbacks, 0);
    la_setLanguage(LA_GERMAN);
    EXPECT_EQ(s_callbacks, 1);
    EXPECT_EQ(s_languageSeen, LA_GERMAN);
    la_setLanguage(LA_GERMAN);
    EXPECT_EQ(s_callbacks, 1);
    la_setLanguageChangeCallback(nullptr);
    la_setLanguage(LA_DANISH);
    EXPECT_EQ(s_callbacks, 1);
    EXPECT_EQ(la_getLanguage(), LA_DANISH);
}

TEST_F(LanguageTest, MapTextModeOneUsesTheCollationCodeAndModeZeroCopies)
{
    const std::string brucke = "Br\xFC"
                               "cke";
    char out[LA_TEXT_MAX + 1];
    setLanguageEncoding(1);
    EXPECT_EQ(la_getTransformMode(), 1);
    la_encodeText(out, brucke.c_str());
    EXPECT_EQ(std::string(out), std::string("\x49\xD2\xFC\xC3\xCB\xC5"));
    la_decodeText(out, "\x41\x42\x49");
    EXPECT_EQ(std::string(out), std::string("A\xC0"
                                            "B"));
    la_decodeText(out, "\x66\xC1");
    EXPECT_EQ(std::string(out), std::string("\xD6"
                                            "a")); // 'Ö' is stored as 102, 'a' as 193

    setLanguageEncoding(0);
    la_encodeText(out, brucke.c_str());
    EXPECT_EQ(std::string(out), brucke);
    la_decodeText(out, "\x41\x42\x49");
    EXPECT_EQ(std::string(out), "\x41\x42\x49");
}

TEST_F(LanguageTest, Latin1CodeIsAPermutationWithZeroOnlyAsTheEnd)
{
    for (int c = 1; c < 256; ++c) {
        const char text[2] = {static_cast<char>(c), '\0'};
        char code[2], back[2];
        laLatin1_encode(code, text);
        ASSERT_NE(code[0], '\0') << c;
        laLatin1_decode(back, code);
        EXPECT_EQ(static_cast<uint8_t>(back[0]), c);
    }
}

TEST_F(LanguageTest, TextsLongerThanTheWorkBufferAreCut)
{
    std::string longText(400, 'x');
    char out[LA_TEXT_MAX + 1];
    for (int mode : {0, 1}) {
        setLanguageEncoding(mode);
        la_encodeText(out, longText.c_str());
        EXPECT_EQ(std::string(out).size(), static_cast<size_t>(LA_TEXT_MAX)) << mode;
        la_decodeText(out, longText.c_str());
        EXPECT_EQ(std::string(out).size(), static_cast<size_t>(LA_TEXT_MAX)) << mode;
    }
}

TEST_F(LanguageTest, VoiceVersionsTwoThreeAndFiveAreValid)
{
    for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(la_isValidVoiceVersion(v), v == 2 || v == 3 || v == 5) << v;
    EXPECT_EQ(la_getVoiceVersion(), 0u);
    la_setVoiceVersion(5);
    EXPECT_EQ(la_getVoiceVersion(), 5u);
}

TEST_F(LanguageTest, LanguageOutsideTheNineDoesNothing)
{
    loadVoice(LA_UK_ENGLISH);
    for (int language : {-1, 9, 200}) {
        la_setLanguage(language);
        EXPECT_EQ(la_getOnesSampleBase(), -1) << language;
        EXPECT_EQ(la_getTenSample(), -1) << language;
        EXPECT_EQ(la_getTensSampleBase(), -1) << language;
        la_speakTurnNow(3, 1, 0, 0, 1, 3, 1, 0, 0);
        la_speakPrepareTurn(300, 0, 1, 0, 0, 3, 0);
        la_speakDistanceAhead(300, 0, 0);
        la_speakUTurn();
        char text[LA_TURNTEXT_SIZE] = "untouched";
        TurnDetails turn{};
        la_buildTurnText(text, &turn);
        EXPECT_EQ(std::string(text), "untouched");
    }
    EXPECT_EQ(os_pcmLength(), 0);
}

TEST_F(LanguageTest, EnglishNumberQueries)
{
    for (int language : {LA_US_ENGLISH, LA_UK_ENGLISH}) {
        la_setLanguage(language);
        EXPECT_EQ(la_getOnesSampleBase(), -1);
        EXPECT_EQ(la_getTenSample(), 9);
        EXPECT_EQ(la_getTensSampleBase(), 17);
    }
}

// What the dispatchers hand on, seen through the English phrases.
TEST_F(LanguageTest, DispatchersPrepareTheirArguments)
{
    loadVoice(LA_UK_ENGLISH);
    struct Case {
        const char *what;
        void (*speak)();
        std::vector<int> phrases;
    } cases[] = {
        {"two straight-ons say no follow-on", [] { la_speakTurnNow(8, 0, 0, 0, 1, 8, 0, 0, 0); }, {66, 77}},
        {"straight then right keeps the follow-on", [] { la_speakTurnNow(8, 0, 0, 0, 1, 8, 1, 0, 0); },
         {66, 77, 59, 66, 75}},
        {"follow-on flag clear", [] { la_speakTurnNow(3, 1, 0, 0, 0, 3, -1, 0, 0); }, {39}},
        {"follow-on flag set", [] { la_speakTurnNow(3, 1, 0, 0, 1, 3, -1, 0, 0); }, {39, 59, 42}},
        {"gradeless roundabout now", [] { la_speakTurnNow(-1, 1, 1, 0, 0, 0, 0, 0, 0); }, {66, 77, 55}},
        {"gradeless roundabout ahead", [] { la_speakPrepareTurn(300, 0, 1, 1, 0, -1, 0); },
         {67, 2, 27, 33, 55, 66, 77}},
        {"far", [] { la_speakDistanceAhead(300, 0, 0); }, {66, 2, 27, 33}},
        {"U-turn", [] { la_speakUTurn(); }, {64}},
    };
    for (const Case &c : cases) {
        disound_beginUtterance();
        c.speak();
        EXPECT_EQ(spoken(), c.phrases) << c.what;
    }
}

// Some arrival phrases are said both ahead of a stop (the preparation, after "then") and at it;
// voice files record them in words true in both (tools/say's trip test reads the words). No
// other phrase of the arrival may come ahead of it, and a preparation in numbers of its own
// would be silent in voice files made to the common numbering.
TEST_F(LanguageTest, NoArrivalIsAnnouncedAsReachedBeforeIt)
{
    struct Shared {
        int language;
        std::set<int> phrases;
    };
    const Shared kShared[] = {
        {LA_US_ENGLISH, {63, 78, 79}},
        {LA_UK_ENGLISH, {63, 78, 79}},
        {LA_DUTCH, {43, 102, 103}},
        {LA_FRENCH, {31, 72, 73, 107, 108}},
        {LA_GERMAN, {65, 92}},
        {LA_ITALIAN, {}},
        {LA_SPANISH, {79}},
        {LA_DANISH, {68, 77, 78}},
        {LA_SWEDISH, {93, 94, 95, 96}},
    };
    for (const Shared &c : kShared) {
        loadVoice(c.language);
        std::set<int> at, ahead;
        auto collect = [](std::set<int> &into, auto speak) {
            disound_beginUtterance();
            speak();
            const std::vector<int> ids = spoken();
            into.insert(ids.begin(), ids.end());
        };
        for (int style = 8; style <= 10; ++style) {
            for (int direction = -1; direction <= 1; ++direction) {
                collect(at, [&] { la_speakTurnNow(-1, direction, style, 0, 1000, -1, 0, -1, 0); });
                collect(ahead, [&] { la_speakPrepareTurn(300, 0, direction, style, 0, -1, 0); });
                collect(ahead, [&] { la_speakTurnNow(3, -1, 0, 0, 1, -1, direction, style, 0); });
            }
        }
        std::set<int> both;
        std::set_intersection(at.begin(), at.end(), ahead.begin(), ahead.end(), std::inserter(both, both.end()));
        EXPECT_EQ(both, c.phrases) << "language " << c.language;
    }
}

} // namespace

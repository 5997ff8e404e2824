// Tests of the language layer: the change callback, the map text conversions, the voice
// version, the dispatchers' language choice and argument preparation, and a drive in every
// language in which no place is said to be reached before the car is there.
#include "engine/language/la.h"

#include "engine/general/gelookup.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/gdturndetails.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/guidance/tests/handjourney.h"
#include "engine/language/lalatin1.h"
#include "engine/routing/tests/routemap.h"
#include "phrasefixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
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

// What the voices' recordings say (tools/voicegen/phrases.py) and what those words claim of a
// place (tools/say/arrivalwords.py: "arrival", "reached", "destination", "waypoint"), read
// through Python: phrase number -> claims, for every phrase that has words.
std::map<int, std::set<std::string>> recordedClaims(int language)
{
    const std::string command = "python3 -c \"import sys; sys.path[:0] = ['" KX_TOOLS_DIR "/voicegen', '" KX_TOOLS_DIR
                                "/say']; import arrivalwords, phrases; l = " +
                                std::to_string(language) +
                                "; [print(k, *sorted(arrivalwords.claims(l, w))) for k, w in "
                                "phrases.VOICES[l][3].items()]\"";
    std::map<int, std::set<std::string>> out;
    FILE *in = popen(command.c_str(), "r");
    if (in == nullptr) return out;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        std::istringstream words(line);
        int phrase = -1;
        words >> phrase;
        std::set<std::string> &claims = out[phrase];
        for (std::string claim; words >> claim;) claims.insert(claim);
    }
    pclose(in);
    return out;
}

// A drive toward the places of a journey, as guidance speaks it: NORTH 2000 m from A to B, a right
// turn at B onto EAST, the first place P1 100 m on (the turn's prompt announces it as following),
// the second P2 600 m farther east.
class ArrivalDrive : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    static constexpr double kToB = 2000, kToP1 = 2100, kToP2 = 2700; // metres along the road from A
    HandJourney hand;
    int ab = 0, bp1 = 0, p1p2 = 0;
    int32_t time = 43200000;

    static int32_t northUnits(double metres) { return static_cast<int32_t>(std::lround(metres / 1.1131949)); }
    static int32_t eastUnits(double metres)
    {
        return static_cast<int32_t>(
            std::lround(metres / 1.1131949 * 4096.0 / gelookup_cosLatitude(gelookup_latitudeBand(Y0))));
    }
    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        const int a = m.addNode(X0, Y0), b = m.addNode(X0, Y0 + northUnits(kToB));
        const int p1 = m.addNode(X0 + eastUnits(kToP1 - kToB), Y0 + northUnits(kToB));
        const int p2 = m.addNode(X0 + eastUnits(kToP2 - kToB), Y0 + northUnits(kToB));
        ab = m.addSegment(a, b, 3, "NORTH");
        bp1 = m.addSegment(b, p1, 3, "EAST");
        p1p2 = m.addSegment(p1, p2, 3, "EAST");
        m.addSegment(b, m.addNode(X0, Y0 + northUnits(kToB + 800)), 3, "NORTH");
        write();
    }
    void leg(int l, const std::vector<int> &segments)
    {
        std::vector<uint32_t> ids;
        for (int s : segments) ids.push_back(seg(s));
        hand.setLeg(l, ids, m, segments);
    }
    // The car's position `along` metres from A.
    void fixAt(double along, int mps)
    {
        const bool north = along < kToB;
        gpparse_setLongitude(X0 + eastUnits(north ? 0 : along - kToB));
        gpparse_setLatitude(Y0 + northUnits(north ? along : kToB));
        gpparse_setCourse(north ? 0 : 64);
        gpparse_setSpeedKnots(mps * 19438);
        gpparse_setTimeOfDay(time += 1000);
        maplock_update();
        enguide_update();
    }
};

std::vector<int> s_reachedLegs;
void onLegReached(int leg) { s_reachedLegs.push_back(leg); }

// Nothing a driver hears says a place is reached before the car is there, and the journey counts a
// place as reached only there: judged from where the car is on the road when each prompt is said,
// and from the words the voices record, in all nine languages, for a trip of two places (a
// waypoint, then the last stop) and for the one destination. Every phrase said has words.
TEST_F(ArrivalDrive, NoArrivalIsAnnouncedAsReachedBeforeIt)
{
    // At 20 m/s guidance speaks the arrival from 60 m + 2 s ahead on: that is "at the place".
    constexpr int kMps = 20;
    constexpr double kAtPlace = 60 + 2 * kMps;
    struct Journey {
        const char *what;
        std::vector<std::vector<int>> legs;
        std::vector<double> places; // metres from A
    };
    const Journey journeys[] = {
        {"a waypoint and the last stop", {{ab, bp1}, {p1p2}}, {kToP1, kToP2}},
        {"one destination", {{ab, bp1}}, {kToP1}},
    };
    for (int language = LA_US_ENGLISH; language <= LA_SWEDISH; ++language) {
        const std::map<int, std::set<std::string>> claims = recordedClaims(language);
        ASSERT_FALSE(claims.empty()) << "no words for language " << language;
        const std::string voice = "korvex/sound/t" + std::to_string(language) + ".dat";
        writeFile('a', voice, phraseVoice(language));
        disound_setVoiceFile(("a:\\" + voice).c_str());
        ASSERT_EQ(disound_loadVoiceFile(), 1);
        la_setLanguage(language);
        for (const Journey &j : journeys) {
            SCOPED_TRACE(std::string(j.what) + ", language " + std::to_string(language));
            hand = HandJourney{};
            for (size_t l = 0; l < j.legs.size(); ++l) leg(static_cast<int>(l), j.legs[l]);
            enguide_init();
            enguide_setLegReachedCallback(onLegReached);
            gpparse_reset();
            gpparse_setSource(GPS_SOURCE_HELD);
            maplock_init();
            ASSERT_EQ(enguide_rebuild(), 1);
            s_reachedLegs.clear();
            host_clearUtterances();
            std::vector<std::string> arrivalsSaid(j.places.size());
            for (double along = kToB - 1500; along < j.places.back() + 3 * kMps; along += kMps) {
                const size_t heard = host_utterances().size(), reached = s_reachedLegs.size();
                fixAt(along, kMps);
                const size_t place = std::min(reached, j.places.size() - 1);
                const double toPlace = j.places[place] - along;
                for (size_t u = heard; u < host_utterances().size(); ++u) {
                    std::set<std::string> said;
                    for (int phrase : host_utterances()[u].ids) {
                        auto words = claims.find(phrase);
                        ASSERT_NE(words, claims.end()) << "phrase " << phrase << " has no recording, " << toPlace
                                                       << " m before place " << place;
                        said.insert(words->second.begin(), words->second.end());
                    }
                    EXPECT_FALSE(toPlace > kAtPlace && said.count("reached"))
                        << "place " << place << " said as reached " << toPlace << " m before it";
                    if (said.count("arrival") && toPlace <= kAtPlace) arrivalsSaid[place] = "said";
                }
                for (size_t r = reached; r < s_reachedLegs.size(); ++r) {
                    EXPECT_LE(toPlace, kAtPlace) << "place " << r << " counted as reached " << toPlace << " m before it";
                    EXPECT_GE(toPlace, -kMps) << "place " << r << " counted as reached past it";
                }
            }
            EXPECT_EQ(s_reachedLegs.size(), j.places.size()) << "every place reached";
            for (size_t p = 0; p < j.places.size(); ++p)
                EXPECT_EQ(arrivalsSaid[p], "said") << "no arrival said at place " << p;
        }
    }
}

} // namespace

namespace {

// An arrival short of a place no car may reach, in each voice: the phrase that says the rest is on
// foot (its number in the voice's table of words, tools/voicegen/phrases.py), after the arrival,
// ahead of it and there, and never for another instruction or without the flag.
struct OnFootVoice {
    int language;
    int phrase;
};
const OnFootVoice kOnFootVoices[] = {{LA_US_ENGLISH, 80}, {LA_UK_ENGLISH, 80}, {LA_DUTCH, 111},
                                     {LA_FRENCH, 111},    {LA_GERMAN, 100},    {LA_ITALIAN, 105},
                                     {LA_SPANISH, 109},   {LA_DANISH, 102},    {LA_SWEDISH, 103}};

TEST_F(LanguageTest, AnArrivalShortOfItsPlaceSaysTheRestIsOnFootInEveryVoice)
{
    for (const OnFootVoice &v : kOnFootVoices) {
        SCOPED_TRACE(v.language);
        loadVoice(v.language);
        for (int style : {8, 9, 10, 0, 2, 11}) {
            for (uint32_t flags : {0u, static_cast<uint32_t>(TURNDETAILS_ON_FOOT)}) {
                bool told = flags != 0 && style >= 8 && style <= 10;
                disound_beginUtterance();
                la_speakTurnNow(6, 1, style, 0, 0, -1, 0, -1, flags);
                std::vector<int> now = spoken();
                EXPECT_EQ(!now.empty() && now.back() == v.phrase, told)
                    << "there, style " << style << " flags " << flags;
                EXPECT_EQ(std::count(now.begin(), now.end(), v.phrase), told ? 1 : 0);
                disound_beginUtterance();
                la_speakPrepareTurn(300, 0, 1, style, 0, 6, flags);
                std::vector<int> ahead = spoken();
                EXPECT_EQ(!ahead.empty() && ahead.back() == v.phrase, told)
                    << "ahead, style " << style << " flags " << flags;
            }
        }
    }
}

// The arrival said with the turn just before it ("... then you will arrive"): the on-foot phrase
// follows the combined phrase when that arrival is short of its place, in every voice, and not
// when the turn is said alone or the arrival is an ordinary one.
struct CombinedArrival {
    const char *what;
    int followOn, nextStyle;
    uint32_t flags;
    bool told;
};
const CombinedArrival kCombinedArrivals[] = {
    {"turn then arrival on foot", 1, 10, TURNDETAILS_ON_FOOT, true},
    {"turn then stop on foot", 1, 8, TURNDETAILS_ON_FOOT, true},
    {"turn then plain arrival", 1, 10, 0, false},
    {"turn alone, arrival further on", 0, 10, TURNDETAILS_ON_FOOT, false},
    {"turn then turn", 1, 0, TURNDETAILS_ON_FOOT, false},
};

TEST_F(LanguageTest, AnArrivalSaidWithTheTurnBeforeItSaysTheRestIsOnFootInEveryVoice)
{
    for (const OnFootVoice &v : kOnFootVoices) {
        SCOPED_TRACE(v.language);
        loadVoice(v.language);
        for (const CombinedArrival &c : kCombinedArrivals) {
            SCOPED_TRACE(c.what);
            disound_beginUtterance();
            la_speakTurnNow(3, 1, 0, 0, c.followOn, -1, 0, c.nextStyle, c.flags);
            std::vector<int> now = spoken();
            ASSERT_FALSE(now.empty()) << "nothing said";
            EXPECT_EQ(now.back() == v.phrase, c.told);
            EXPECT_EQ(std::count(now.begin(), now.end(), v.phrase), c.told ? 1 : 0);
        }
    }
}

} // namespace

// Guidance per fix over hand-laid routes on a written map: the prompts a drive hears and where
// (far notice, silence, preparation, turn now, each once), waypoint arrivals moving the
// journey on, the U-turn prompt, repeats and resets, the chime, the speed warning.
#include "engine/language/tests/phrasefixture.h"
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"
#include "mainstreet.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"

#include "engine/general/gelookup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// UK phrase numbers, written out from the phrase table.
enum : int {
    FOURTH_EXIT = 50,
    ONE = 0,
    TWO = 1,
    FIVE = 4,
    KILOMETRE = 30,
    THEN = 59,
    THEN_ARRIVE = 61,
    EXIT_RIGHT = 46,
    SIX = 5,
    EIGHT = 7,
    HUNDRED = 27,
    POINT = 29,
    KILOMETRES = 31,
    METRES = 33,
    TURN_RIGHT = 39,
    TURN_LEFT = 42,
    CONTINUE = 66,
    IN = 67,
    ARRIVAL = 63,
    UTURN = 64,
    WAYPOINT = 78,
    LAST = 79,
    CHIME = 198,
    PAUSE = 200,
};

constexpr double kMetresPerUnit = 1.1131949; // a hundred-thousandth of a degree of latitude
constexpr int32_t kNoon = 43200000;

struct Heard {
    int32_t toGo; // metres to the instruction when it was spoken
    std::vector<int> ids;
};

std::vector<int> s_legsReached;
std::vector<int> s_warnings;
void onLeg(int leg) { s_legsReached.push_back(leg); }
void onWarning(int kmh, const int *) { s_warnings.push_back(kmh); }

// Held fixes driven over a written map with a synthetic British voice loaded.
class PromptDrive : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
    int32_t time = kNoon;

    void start()
    {
        write();
        writeFile('a', "korvex/sound/test.dat", phraseVoice(LA_UK_ENGLISH));
        disound_setVoiceFile("a:\\korvex\\sound\\test.dat");
        ASSERT_EQ(disound_loadVoiceFile(), 1);
        s_legsReached.clear();
        s_warnings.clear();
        enguide_init();
        enguide_setLegReachedCallback(onLeg);
        gpparse_reset();
        gpparse_setSource(GPS_SOURCE_HELD);
        maplock_init();
    }
    void route(const std::vector<std::vector<int>> &legs)
    {
        for (size_t l = 0; l < legs.size(); ++l) {
            std::vector<uint32_t> ids;
            for (int s : legs[l]) ids.push_back(seg(s));
            hand.setLeg(static_cast<int>(l), ids, m, legs[l]);
        }
        ASSERT_EQ(enguide_rebuild(), 1);
    }
    static int32_t units(double metres) { return static_cast<int32_t>(metres / kMetresPerUnit + 0.5); }
    static int32_t eastUnits(double metres)
    {
        return static_cast<int32_t>(metres / kMetresPerUnit * 4096.0 / gelookup_cosLatitude(gelookup_latitudeBand(Y0)) +
                                    0.5);
    }
    int fix(int32_t x, int32_t y, uint8_t heading, int mps)
    {
        time += 1000;
        gpparse_setLongitude(x);
        gpparse_setLatitude(y);
        gpparse_setCourse(heading);
        gpparse_setSpeedKnots(mps * 19438);
        gpparse_setTimeOfDay(time);
        maplock_update();
        return enguide_update();
    }
    // Fixes along the polyline (in metres from X0, Y0) at `mps`, one a second; every
    // utterance with the distance to go at its fix.
    std::vector<Heard> drive(const std::vector<std::pair<double, double>> &line, int mps)
    {
        std::vector<Heard> heard;
        size_t seen = host_utterances().size();
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            double dx = line[i + 1].first - line[i].first, dy = line[i + 1].second - line[i].second;
            double length = std::hypot(dx, dy);
            uint8_t heading = static_cast<uint8_t>(std::lround(std::atan2(dx, dy) * 128.0 / M_PI) & 0xFF);
            for (double s = i == 0 ? 0 : std::fmod(length, mps); s < length; s += mps) {
                fix(X0 + eastUnits(line[i].first + dx * s / length), Y0 + units(line[i].second + dy * s / length),
                    heading, mps);
                if (host_utterances().size() > seen) {
                    seen = host_utterances().size();
                    heard.push_back({enguide_getLastPrompt()->distanceToGo, host_utterances().back().ids});
                }
            }
        }
        return heard;
    }
};

// A (south) - B: 3000 m north; at B a crossroads, the route right (east) to C, 1000 m; a
// second leg C - D east again, a third D - E.
class GuidePrompts : public PromptDrive {
  protected:
    int a, b, c, d, e, ab, bc, cd, de;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        a = m.addNode(X0, Y0);
        b = m.addNode(X0, Y0 + units(3000));
        c = m.addNode(X0 + eastUnits(1000), Y0 + units(3000));
        d = m.addNode(X0 + eastUnits(2000), Y0 + units(3000));
        e = m.addNode(X0 + eastUnits(3000), Y0 + units(3000));
        ab = m.addSegment(a, b, 3, "NORTH");
        bc = m.addSegment(b, c, 3, "EAST");
        cd = m.addSegment(c, d, 3, "EAST");
        de = m.addSegment(d, e, 3, "EAST");
        m.addSegment(b, m.addNode(X0, Y0 + units(3800)), 3, "NORTH");
        m.addSegment(b, m.addNode(X0 - eastUnits(800), Y0 + units(3000)), 3, "WEST");
        start();
    }
    // North from `from` metres before B, then east.
    std::vector<Heard> drive(double from, double east, int mps)
    {
        return PromptDrive::drive({{0, 3000 - from}, {0, 3000}, {east, 3000}}, mps);
    }
    // A trip whose first stop lies 20 m along B - C, driven at 10 m/s to the turn at B, told with
    // it ("turn right, then you will arrive").
    void driveToTurnBeforeStop()
    {
        route({{ab, bc}, {bc, cd}});
        SegmentShape &end = hand.journey.legs[0].path.endShape, &begin = hand.journey.legs[1].path.startShape;
        WorldPoint stop = {end.points[0].x + eastUnits(20), end.points[0].y};
        end.points[1] = begin.points[0] = stop;
        end.count = 2;
        ASSERT_EQ(enguide_rebuild(), 1);
        std::vector<Heard> heard = drive(700, 0, 10);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().ids, (std::vector<int>{TURN_RIGHT, THEN_ARRIVE}));
    }
};

TEST_F(GuidePrompts, AtTwentyMetresASecondEachPromptComesOnceInItsBand)
{
    route({{ab, bc}});
    std::vector<Heard> heard = drive(1620, 1000, 20);
    ASSERT_EQ(heard.size(), 5u);
    // 2 s at 20 m/s are taken off: far above 1040, silence down to 640, preparation above 100.
    EXPECT_GT(heard[0].toGo, 1040);
    EXPECT_EQ(heard[0].ids, (std::vector<int>{CONTINUE, ONE, POINT, SIX, KILOMETRES}));
    EXPECT_LE(heard[1].toGo, 640);
    EXPECT_GT(heard[1].toGo, 620);
    EXPECT_EQ(heard[1].ids, (std::vector<int>{IN, SIX, HUNDRED, METRES, TURN_RIGHT}));
    EXPECT_LE(heard[2].toGo, 100);
    EXPECT_GT(heard[2].toGo, 80);
    EXPECT_EQ(heard[2].ids, (std::vector<int>{TURN_RIGHT}));
    // Then the arrival, 1000 m east: silent band first, so its preparation and its arrival.
    EXPECT_LE(heard[3].toGo, 640);
    EXPECT_EQ(heard[3].ids, (std::vector<int>{ARRIVAL, IN, SIX, HUNDRED, METRES}));
    EXPECT_LE(heard[4].toGo, 100);
    EXPECT_EQ(heard[4].ids, (std::vector<int>{ARRIVAL}));
    EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
    for (const HostUtterance &u : host_utterances()) EXPECT_TRUE(u.played);
}

TEST_F(GuidePrompts, WaypointArrivalsMoveTheJourneyOnOnceEach)
{
    route({{ab, bc}, {cd}, {de}});
    std::vector<Heard> heard = drive(700, 3000, 20);
    EXPECT_EQ(s_legsReached, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(enjourney_getCurrentLeg(), 2);
    std::vector<std::vector<int>> arrivals;
    for (const Heard &h : heard)
        if (h.ids.size() <= 2 && !h.ids.empty() && (h.ids[0] == WAYPOINT || h.ids[0] == LAST))
            arrivals.push_back(h.ids);
    EXPECT_EQ(arrivals, (std::vector<std::vector<int>>{{WAYPOINT, ARRIVAL}, {WAYPOINT, ARRIVAL}, {LAST, ARRIVAL}}));
}

TEST_F(GuidePrompts, AWrongWayStartGivesOneUTurnPromptAfterFourSecondsAcrossMidnightToo)
{
    route({{ab, bc}});
    const int U = ENGUIDE_UTURN_WAIT, S = ENGUIDE_UTURN_SPOKEN;
    for (int32_t start : {kNoon, 86400000 - 3000}) {
        enguide_resetLastPrompt();
        enguide_setUTurnDue(0);
        time = start - 1000;
        std::vector<int> results;
        size_t before = host_utterances().size();
        // Heading south from the middle of A - B at 10 m/s: due from the first fix.
        for (int k = 0; k < 8; ++k) {
            results.push_back(fix(X0, Y0 + units(1500 - 10 * k), 128, 10));
            if (time >= 86400000) time -= 86400000;
        }
        EXPECT_EQ(results, (std::vector<int>{U, U, U, U, ENGUIDE_HANDLED, S, S, S})) << start;
        ASSERT_EQ(host_utterances().size(), before + 1);
        EXPECT_EQ(host_utterances().back().ids, (std::vector<int>{UTURN}));
    }
    // Slower than 5 m/s it stays due but is not spoken.
    enguide_resetLastPrompt();
    enguide_setUTurnDue(0);
    for (int k = 0; k < 6; ++k) fix(X0, Y0 + units(1000 - 4 * k), 128, 4);
    EXPECT_EQ(enguide_isUTurnDue(), 1);
    EXPECT_EQ(fix(X0, Y0 + units(970), 128, 4), ENGUIDE_UTURN_SLOW);
}

// The U-turn prompt names no junction of its own: once turned, the turn ahead is announced.
TEST_F(GuidePrompts, AfterTheUTurnTheTurnAheadIsStillAnnounced)
{
    route({{ab, bc}});
    for (int k = 0; k < 6; ++k) fix(X0, Y0 + units(2000 - 10 * k), 128, 10);
    ASSERT_EQ(host_utterances().back().ids, (std::vector<int>{UTURN}));
    std::vector<Heard> heard = drive(1100, 200, 20);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].ids, (std::vector<int>{IN, SIX, HUNDRED, METRES, TURN_RIGHT}));
    EXPECT_EQ(heard.back().ids, (std::vector<int>{TURN_RIGHT}));
}

TEST_F(GuidePrompts, TheSamePromptIsNotRepeatedButIsAfterAReset)
{
    route({{ab, bc}});
    EXPECT_EQ(fix(X0, Y0 + units(1000), 0, 10), ENGUIDE_HANDLED); // far notice, 2000 m to go
    EXPECT_EQ(fix(X0, Y0 + units(1010), 0, 10), ENGUIDE_REPEAT);
    EXPECT_EQ(enguide_update(), ENGUIDE_SAME_TIME);
    enguide_resetLastPrompt();
    EXPECT_EQ(enguide_update(), ENGUIDE_HANDLED); // same time, but the reset speaks again
    // In the silent band (below 12 m/s: 400 to 1000 m) after a reset it is a preparation.
    EXPECT_EQ(fix(X0, Y0 + units(2200), 0, 10), ENGUIDE_REPEAT); // the silent band never follows on its own
    enguide_resetLastPrompt();
    EXPECT_EQ(fix(X0, Y0 + units(2210), 0, 10), ENGUIDE_HANDLED);
    EXPECT_EQ(enguide_getLastPrompt()->state, ENGUIDE_STATE_PREPARE);
    EXPECT_EQ(host_utterances().back().ids, (std::vector<int>{IN, EIGHT, HUNDRED, METRES, TURN_RIGHT}));
}

// A stop's arrival is the last thing said on the way to it: the journey is on its next leg from
// there, but what comes after the stop is said once the car is at it, not on the next fix 60 m
// short of it. The next leg runs on east to E, a far notice due at once; the stop on the node C,
// or halfway along B - C, and the car drives up to 14 m short of it and stands 6 m short of it,
// still matched to the stop's leg.
TEST_F(GuidePrompts, NothingOfTheNextLegIsSaidBeforeTheCarIsAtTheStop)
{
    struct Case {
        const char *what;
        double east; // metres from B to the stop
    };
    for (const Case &c : {Case{"on C", 1000}, Case{"halfway from B to C", 500}}) {
        SCOPED_TRACE(c.what);
        start();
        hand = {};
        bool halfway = c.east < 1000;
        route(halfway ? std::vector<std::vector<int>>{{ab, bc}, {bc, cd, de}}
                      : std::vector<std::vector<int>>{{ab, bc}, {cd, de}});
        if (halfway) {
            // Both legs cut in the middle of B - C.
            SegmentShape &end = hand.journey.legs[0].path.endShape, &begin = hand.journey.legs[1].path.startShape;
            WorldPoint mid = {(end.points[0].x + end.points[end.count - 1].x) / 2, end.points[0].y};
            end.points[1] = begin.points[0] = mid;
            end.count = 2;
            ASSERT_EQ(enguide_rebuild(), 1);
        }
        GuideList *list = enguide_getList();
        const int32_t onFromStop = gdlist_getItem(list, gdlist_getCount(list) - 1)->distance;
        std::vector<Heard> heard = drive(700, c.east - 14, 10);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().ids, (std::vector<int>{WAYPOINT, ARRIVAL}));
        EXPECT_LE(heard.back().toGo, 80);
        EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
        size_t said = host_utterances().size();
        for (int k = 0; k < 3; ++k) fix(X0 + eastUnits(c.east - 6), Y0 + units(3000), 64, 0);
        int32_t leg = -1;
        ASSERT_GE(maplock_getRoutePathIndex(&leg), 0);
        EXPECT_EQ(leg, 0);
        ASSERT_EQ(host_utterances().size(), said + 1);
        EXPECT_EQ(host_utterances().back().ids.front(), CONTINUE);
        EXPECT_EQ(enguide_getLastPrompt()->leg, 1);
        // From where it stands: the stop's last metres, then the leg on from it.
        EXPECT_GT(enguide_getLastPrompt()->distanceToGo, onFromStop);
        EXPECT_LE(enguide_getLastPrompt()->distanceToGo, onFromStop + 10);
    }
}

// Once a stop is said to be reached the journey is on its next leg, though the car is still a
// few metres short of it: asked to repeat the prompt there, the driver hears what comes next.
TEST_F(GuidePrompts, AStopSaidToBeReachedIsNotSaidAgainWhenThePromptIsRepeated)
{
    route({{ab, bc}, {cd}});
    std::vector<Heard> heard = drive(700, 960, 10);
    ASSERT_FALSE(heard.empty());
    ASSERT_EQ(heard.back().ids, (std::vector<int>{WAYPOINT, ARRIVAL}));
    ASSERT_EQ(s_legsReached, (std::vector<int>{0}));
    enguide_resetLastPrompt();
    size_t said = host_utterances().size();
    EXPECT_EQ(fix(X0 + eastUnits(965), Y0 + units(3000), 64, 10), ENGUIDE_HANDLED);
    ASSERT_EQ(host_utterances().size(), said + 1);
    EXPECT_NE(host_utterances().back().ids.front(), WAYPOINT);
    EXPECT_EQ(enguide_getLastPrompt()->leg, 1);
    EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
}

// A stop 20 m past the turn is announced with it ("turn right, then you will arrive"), and the
// journey moves on there; its arrival is still said when the car comes to it, though the first
// fix past the turn is already within 10 m of it, and only there is the stop reached, once. At
// 10 m/s: 10 m before B, 12 m east of it, then standing 4 m short of the stop.
TEST_F(GuidePrompts, AStopAnnouncedWithTheTurnBeforeItIsSaidWhenTheCarGetsThere)
{
    ASSERT_NO_FATAL_FAILURE(driveToTurnBeforeStop());
    EXPECT_EQ(enjourney_getCurrentLeg(), 1);
    EXPECT_TRUE(s_legsReached.empty());
    size_t said = host_utterances().size();
    std::vector<std::vector<int>> after;
    for (double east : {12.0, 16.0, 16.0, 16.0}) {
        fix(X0 + eastUnits(east), Y0 + units(3000), 64, east < 16 ? 10 : 0);
        for (; said < host_utterances().size(); ++said) after.push_back(host_utterances()[said].ids);
    }
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), (std::vector<int>{WAYPOINT, ARRIVAL}));
    EXPECT_EQ(std::count(after.begin(), after.end(), std::vector<int>{WAYPOINT, ARRIVAL}), 1);
    EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
}

// The journey moved past that stop at the turn; a later stop reached (the simulation standing past
// it) comes after it, so that the trip drops its stops in their order.
TEST_F(GuidePrompts, AStopMovedPastAtTheTurnIsReachedBeforeALaterOne)
{
    ASSERT_NO_FATAL_FAILURE(driveToTurnBeforeStop());
    ASSERT_TRUE(s_legsReached.empty());
    enguide_advanceLegs(1);
    EXPECT_EQ(s_legsReached, (std::vector<int>{0, 1}));
    enguide_advanceLegs(1);
    EXPECT_EQ(s_legsReached, (std::vector<int>{0, 1}));
}

TEST_F(GuidePrompts, TheChimeIsQueuedAsClipsAheadOfThePrompt)
{
    route({{ab, bc}});
    enguide_setChime(1);
    ASSERT_EQ(fix(X0, Y0 + units(1000), 0, 10), ENGUIDE_HANDLED);
    const std::vector<int> &ids = host_utterances().back().ids;
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], CHIME);
    EXPECT_EQ(ids[1], PAUSE);
    // The chime's samples are in the buffer although the voice has 119 phrases at most.
    int chime = disound_getClipLength(DISOUND_CHIME), pause = disound_getClipLength(DISOUND_PAUSE);
    EXPECT_GE(os_pcmLength() / 4, chime + pause);
    EXPECT_FALSE(logged("Can't play sample 198"));
}

TEST_F(GuidePrompts, NoRouteNoLockAndOffRoute)
{
    EXPECT_EQ(enguide_update(), ENGUIDE_NO_ROUTE);
    route({{ab, bc}});
    EXPECT_EQ(enguide_update(), ENGUIDE_NOT_LOCKED);
    static std::vector<int> prompts;
    prompts.clear();
    enguide_setPromptCallback([](int n) { prompts.push_back(n); });
    EXPECT_EQ(fix(X0 - eastUnits(500), Y0 + units(3000), 64, 10), ENGUIDE_OFF_ROUTE); // on WEST
    EXPECT_EQ(prompts, (std::vector<int>{-1}));
}

TEST_F(GuidePrompts, SpeedWarningAfterTheDelayAgainWhenFasterAndNotAtOnceAfterALockLoss)
{
    route({{ab, bc}});
    enguide_setSpeedWarningCallback(onWarning);
    EXPECT_EQ(enguide_getSpeedWarningDelay(), 3000);
    // Limits of 0 never warn.
    for (int k = 0; k < 6; ++k) fix(X0, Y0 + units(100 + 40 * k), 0, 40);
    EXPECT_TRUE(s_warnings.empty());
    enguide_setSpeedLimit(3, 100); // 30 m/s is 108 km/h
    for (int k = 0; k < 3; ++k) fix(X0, Y0 + units(400 + 30 * k), 0, 30);
    EXPECT_TRUE(s_warnings.empty()); // exceeded since the first: 2 s
    fix(X0, Y0 + units(490), 0, 30);
    fix(X0, Y0 + units(520), 0, 30);
    EXPECT_EQ(s_warnings, (std::vector<int>{108}));
    fix(X0, Y0 + units(560), 0, 34); // 122 km/h: more than the tolerance above the warning
    EXPECT_EQ(s_warnings, (std::vector<int>{108, 122}));
    // Within the limit, the lock lost (a fix far off the roads), then over the limit again:
    // the delay runs anew.
    fix(X0, Y0 + units(580), 0, 20);
    fix(X0 + eastUnits(20000), Y0 - units(20000), 0, 30);
    ASSERT_EQ(maplock_isLocked(), 0);
    fix(X0, Y0 + units(700), 0, 30);
    fix(X0, Y0 + units(730), 0, 30);
    EXPECT_EQ(s_warnings.size(), 2u);
}

// A motorway north, M0 - M1 4000 m; at M1 a slip road leaves east, 100 m to S1, where the
// route turns left (north) and 100 m later, at N1, right (east) to the end, 1000 m on.
class GuidePromptsMotorway : public PromptDrive {
  protected:
    int way, slip, link, last;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        int m0 = m.addNode(X0, Y0), m1 = m.addNode(X0, Y0 + units(4000));
        int s1 = m.addNode(X0 + eastUnits(100), Y0 + units(4000));
        int n1 = m.addNode(X0 + eastUnits(100), Y0 + units(4100));
        way = m.addSegment(m0, m1, 0, "", "#A1");
        int onward = m.addSegment(m1, m.addNode(X0, Y0 + units(6000)), 0, "", "#A1");
        m.segments[static_cast<size_t>(way)].form = m.segments[static_cast<size_t>(onward)].form = 2;
        slip = m.addSegment(m1, s1, 3);
        m.segments[static_cast<size_t>(slip)].flags = FMT_SEG_SLIP_ROAD;
        link = m.addSegment(s1, n1, 3, "LINK");
        m.addSegment(s1, m.addNode(X0 + eastUnits(900), Y0 + units(4000)), 3, "SIDE");
        m.addSegment(n1, m.addNode(X0 + eastUnits(100), Y0 + units(4900)), 3, "LINK");
        last = m.addSegment(n1, m.addNode(X0 + eastUnits(1100), Y0 + units(4100)), 3, "LAST");
        start();
        route({{way, slip, link, last}});
    }
};

TEST_F(GuidePromptsMotorway, ExitByMotorwayThresholdsThenAFollowOnTurn)
{
    ASSERT_EQ(enguide_getInstrCount(), 4);
    ASSERT_EQ(gdlist_getItem(enguide_getList(), 0)->turnStyle, GD_STYLE_EXIT);
    // At 30 m/s, 60 m taken off: far above 2560 m to go, early preparation down to 1060,
    // preparation down to 310, then the exit.
    std::vector<Heard> heard = drive({{0, 1200}, {0, 4000}, {100, 4000}, {100, 4100}, {1100, 4100}}, 30);
    ASSERT_GE(heard.size(), 6u);
    EXPECT_GT(heard[0].toGo, 2560);
    EXPECT_EQ(heard[0].ids[0], CONTINUE);
    EXPECT_LE(heard[1].toGo, 2560);
    EXPECT_GT(heard[1].toGo, 2530);
    EXPECT_EQ(heard[1].ids, (std::vector<int>{IN, TWO, POINT, FIVE, KILOMETRES, EXIT_RIGHT}));
    EXPECT_LE(heard[2].toGo, 1060);
    EXPECT_GT(heard[2].toGo, 1030);
    EXPECT_EQ(heard[2].ids, (std::vector<int>{IN, ONE, KILOMETRE, EXIT_RIGHT}));
    EXPECT_LE(heard[3].toGo, 310);
    EXPECT_GT(heard[3].toGo, 280);
    EXPECT_EQ(heard[3].ids, (std::vector<int>{EXIT_RIGHT})); // nothing follows an exit
    // The left turn 100 m after the slip road, and the right turn 100 m after it, in one phrase.
    EXPECT_EQ(heard[4].ids, (std::vector<int>{TURN_LEFT, THEN, TURN_RIGHT}));
    EXPECT_EQ(heard[5].ids, (std::vector<int>{TURN_RIGHT}));
}

class GuidePromptSettings : public UnitFixture {};

TEST_F(GuidePromptSettings, RepeatDistancesTablesBandsAndLimits)
{
    enguide_init();
    EXPECT_EQ(enguide_getRoundingStep(), 2000);
    struct Case {
        int32_t b, repeat;
    };
    for (const Case &c : {Case{45000, 40000}, Case{41000, 20000}, Case{20500, 0}, Case{19000, 0}, Case{60000, 40000}})
        EXPECT_EQ(enguide_getNextRepeatDistance(c.b), c.repeat) << c.b;
    enguide_useMilesFeet();
    EXPECT_EQ(enguide_getThreshold(8), 80);
    EXPECT_EQ(enguide_getThreshold(11), 200);
    enguide_setThreshold(11, 333);
    enguide_useMilesYards();
    EXPECT_EQ(enguide_getDistanceType(), 3);
    EXPECT_EQ(enguide_getThreshold(11), 333); // miles and yards keep it
    EXPECT_EQ(enguide_getThreshold(8), 60);
    EXPECT_EQ(enguide_getThreshold(14), 0);
    enguide_setDistanceType(7);
    EXPECT_EQ(enguide_getDistanceType(), 3);
    enguide_setThreshold(0, 5000);
    EXPECT_EQ(enguide_getRoundingStep(), 1000);
    EXPECT_EQ(enguide_setSpeedBand(0, 11), 0); // below band 1
    EXPECT_EQ(enguide_setSpeedBand(1, 20), 0); // above band 0
    EXPECT_EQ(enguide_setSpeedBand(2, 5), 0);
    EXPECT_EQ(enguide_setSpeedBand(1, 15), 1);
    EXPECT_EQ(enguide_getSpeedBand(1), 15);
    enguide_setSpeedLimitClasses1to4(80);
    EXPECT_EQ(enguide_getSpeedLimit(0), 0);
    EXPECT_EQ(enguide_getSpeedLimit(4), 80);
    EXPECT_EQ(enguide_getSpeedLimit(5), 0);
    EXPECT_EQ(enguide_getSpeedLimit(8), -1);
}

TEST_F(GuidePromptSettings, FarNoticeRepeatsAtTheStoredDistanceRounded)
{
    writeFile('a', "korvex/sound/test.dat", phraseVoice(LA_UK_ENGLISH));
    disound_setVoiceFile("a:\\korvex\\sound\\test.dat");
    ASSERT_EQ(disound_loadVoiceFile(), 1);
    enguide_init();
    GuidePrompt p{};
    p.node = 77;
    p.turnStyle = GD_STYLE_TURN;
    p.state = ENGUIDE_STATE_FAR;
    p.nextDistance = -1;
    struct Step {
        int32_t toGo;
        int result;
    };
    // No lock: nothing is taken off for speed.
    const Step steps[] = {{45000, ENGUIDE_HANDLED}, {42000, ENGUIDE_REPEAT}, {40000, ENGUIDE_HANDLED},
                          {39000, ENGUIDE_REPEAT},  {20001, ENGUIDE_REPEAT}, {19950, ENGUIDE_HANDLED}};
    for (const Step &s : steps) {
        GuidePrompt q = p;
        q.distanceToGo = s.toGo;
        EXPECT_EQ(enguide_speakPrompt(&q), s.result) << s.toGo;
    }
    // The repeat at 19950 m is spoken rounded to whole kilometres: "twenty kilometres".
    EXPECT_EQ(host_utterances().back().ids, (std::vector<int>{CONTINUE, 17 + 2, KILOMETRES}));
}

} // namespace

namespace {

// A one-way roundabout entered from the south; its first exit, east, is a short arm of 20 m
// ending at the stop. Roundabout exits are not announced (the default options).
class GuidePromptsRoundaboutStop : public PromptDrive {
  protected:
    RingModel g{};
    int arm = 0, onward = 0;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        g = addRing(m, X0, Y0);
        int end = m.addNode(X0 + 300 + eastUnits(20), Y0);
        arm = m.addSegment(g.r[1], end, 5, "ARM");
        onward = m.addSegment(end, m.addNode(X0 + 300 + eastUnits(820), Y0), 5, "ONWARD");
        start();
    }
    static double eastMetres(int32_t u)
    {
        return u * kMetresPerUnit * gelookup_cosLatitude(gelookup_latitudeBand(Y0)) / 4096.0;
    }
    // Up the approach and round to the exit node at 10 m/s, then standing there, heading on
    // along the ring as a receiver that stopped does.
    std::vector<Heard> arriveAtTheExit()
    {
        const double r = 300 * kMetresPerUnit;
        std::vector<Heard> heard = drive({{0, -3 * r}, {0, -r}, {eastMetres(300), 0}}, 10);
        size_t seen = host_utterances().size();
        for (int k = 0; k < 5; ++k) fix(X0 + 300, Y0, 32, 0);
        for (size_t i = seen; i < host_utterances().size(); ++i)
            heard.push_back({enguide_getLastPrompt()->distanceToGo, host_utterances()[i].ids});
        return heard;
    }
};

TEST_F(GuidePromptsRoundaboutStop, AnUnspokenExitWithTheStopBehindItArrivesThere)
{
    struct Case {
        const char *what;
        std::vector<std::vector<int>> legs;
        std::vector<int> arrival; // spoken at the exit
        int legAfter;
    };
    const Case cases[] = {
        {"the destination", {{g.approach, g.ring[0], arm}}, {ARRIVAL}, 0},
        {"a waypoint", {{g.approach, g.ring[0], arm}, {onward}}, {WAYPOINT, ARRIVAL}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s_legsReached.clear();
        hand.journey = {};
        enguide_resetLastPrompt();
        route(c.legs);
        // The screens show the exit as the arrival 20 m behind it; the entry as itself.
        ASSERT_EQ(gdlist_getItem(enguide_getList(), 1)->turnStyle, GD_STYLE_LEAVE_ROUNDABOUT);
        EXPECT_EQ(enguide_getShownInstr(0), 0);
        EXPECT_EQ(enguide_getShownInstr(1), 2);
        std::vector<Heard> heard = arriveAtTheExit();
        EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
        EXPECT_EQ(enjourney_getCurrentLeg(), c.legAfter);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().ids, c.arrival);
        // At the exit, not where the turn-now range ahead of the car first reaches it.
        EXPECT_LE(heard.back().toGo, 30);
        // Once: standing on, nothing more is said and no leg is reached again.
        size_t said = host_utterances().size();
        for (int k = 0; k < 3; ++k) fix(X0 + 300, Y0, 32, 0);
        EXPECT_EQ(host_utterances().size(), said);
        EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
        // Nor driven on to the stop itself: it was said, and the leg reached, at the exit.
        double exit = eastMetres(300);
        for (const Heard &h : drive({{exit, 0}, {exit + 20, 0}, {exit + 21, 0}}, 5)) EXPECT_NE(h.ids, c.arrival);
        for (int k = 0; k < 3; ++k) fix(X0 + 300 + eastUnits(20), Y0, 64, 0);
        EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
    }
}

} // namespace

namespace {

// A one-way roundabout entered from the south at R1 and driven round to a stop halfway from R4
// back to R1: the exit at or after it is SOUTH at R1, the fourth, and its arrival is where the
// ring piece ends, R1, the node the ring was entered at.
class GuidePromptsRingPlace : public PromptDrive {
  protected:
    RingModel g{};

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        g = addRing(m, X0, Y0);
        start();
    }
    static double eastMetres(int32_t u)
    {
        return u * kMetresPerUnit * gelookup_cosLatitude(gelookup_latitudeBand(Y0)) / 4096.0;
    }
};

TEST_F(GuidePromptsRingPlace, AnArrivalBeforeTheNodeTheRingWasEnteredAtIsSaid)
{
    std::vector<int> route = {g.approach, g.ring[0], g.ring[1], g.ring[2], g.ring[3]};
    std::vector<uint32_t> ids;
    for (int s : route) ids.push_back(seg(s));
    hand.setLeg(0, ids, m, route);
    // Halfway along R4 - R1.
    SegmentShape &end = hand.journey.legs[0].path.endShape;
    end.points[1] = {X0 - 150, Y0 - 150};
    end.count = 2;
    ASSERT_EQ(enguide_rebuild(), 1);
    const double r = 300 * kMetresPerUnit, e = eastMetres(300);
    std::vector<Heard> heard = drive({{0, -3 * r}, {0, -r}, {e, 0}, {0, r}, {-e, 0}, {-e / 2, -r / 2}}, 10);
    std::vector<std::vector<int>> said;
    for (const Heard &h : heard) said.push_back(h.ids);
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1], (std::vector<int>{FOURTH_EXIT}));
    EXPECT_EQ(said.back(), (std::vector<int>{ARRIVAL}));
    EXPECT_EQ(s_legsReached, (std::vector<int>{0}));
}

} // namespace

// Drives on the demo card: route, route simulation at 20 m/s, map matching and guidance, with
// the prompts read from the unit's utterance log. Each prompt comes once per instruction, in
// its band of distances to go (2 s at 20 m/s taken off the thresholds), with the phrase
// numbers written out by hand from the phrase tables, in every language; waypoint arrivals move
// the journey on.
#include "../../common/cardunit.h"
#include "../guidedrive.h"
#include "../guidetrack.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/enguidequery.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/language/tests/phrasefixture.h"
#include "engine/routing/rtapi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

namespace {

struct Heard {
    uint32_t node;
    int32_t leg;
    int state;
    int32_t toGo;
    uint32_t attrChange;
    std::vector<int> ids;
};

struct Drive {
    const char *name;
    int language;
    void (*units)();
    int32_t prepareBelow, nowBelow; // thresholds T5 and T8 of the units
    std::vector<NamedLocation> stops;
    std::vector<std::vector<int>> firstPrompts; // by hand
    std::vector<int> legsReached;
    double trackSigma = -1; // metres of position noise of a receiver's track; below 0: simulation
};

const NamedLocation kFrom = guidedrive_place(4500500, 600500), kTo = guidedrive_place(4503000, 606000);
std::vector<int> s_legs;

// UK phrases: 0 one, 1 two, 2 three, 3 four, 5 six; 22 fifty, 27 hundred, 28 thousand, 29
// point, 31 kilometres, 33 metres, 35 miles, 37 feet, 38 and, 39 turn right, 63 arrival, 66
// continue, 67 in, 78 waypoint, 79 last stop.
const Drive kDrives[] = {
    {"kilometres",
     LA_UK_ENGLISH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{67, 2, 27, 38, 22, 33, 39}, {39}, {66, 1, 29, 1, 31}},
     {0}},
    {"milesFeet",
     LA_UK_ENGLISH,
     enguide_useMilesFeet,
     609,
     80,
     {kFrom, kTo},
     {{67, 0, 28, 0, 27, 37, 39}, {39}, {66, 0, 29, 3, 35}},
     {0}},
    {"milesYards",
     LA_UK_ENGLISH,
     enguide_useMilesYards,
     600,
     60,
     {kFrom, kTo},
     {{67, 2, 27, 38, 22, 33, 39}, {39}, {66, 0, 29, 3, 35}},
     {0}},
    {"usMilesFeet",
     LA_US_ENGLISH,
     enguide_useMilesFeet,
     609,
     80,
     {kFrom, kTo},
     {{67, 29, 1, 35, 39}, {39}, {66, 0, 29, 3, 35}},
     {0}},
    // The same drive in the other languages, with their phrase tables' numbers.
    {"dutch",
     LA_DUTCH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{56, 29, 37, 70}, {70}, {1, 38, 1, 36, 47}},
     {0}},
    {"french",
     LA_FRENCH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{34, 2, 27, 30, 60}, {60}, {33, 1, 63, 1, 29}},
     {0}},
    {"german",
     LA_GERMAN,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{55, 69, 31, 57}, {57}, {95, 2, 34, 2, 32}},
     {0}},
    {"italian",
     LA_ITALIAN,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{39, 4, 29, 31, 40}, {40}, {59, 3, 34, 3, 32}},
     {0}},
    {"spanish",
     LA_SPANISH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{42, 29, 38, 44}, {44}, {78, 1, 41, 1, 40}},
     {0}},
    {"danish",
     LA_DANISH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{62, 3, 28, 23, 32, 48}, {48}, {67, 2, 30, 2, 33}},
     {0}},
    {"swedish",
     LA_SWEDISH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, kTo},
     {{65, 3, 28, 23, 30, 68}, {68}, {49, 2, 32, 2, 31}},
     {0}},
    // A receiver's track through the GPS parser, 3 m of noise.
    {"track", LA_UK_ENGLISH, enguide_useKilometres, 600, 60, {kFrom, kTo}, {{67, 2, 27, 38, 22, 33, 39}, {39}}, {0}, 3},
    {"threeLegs",
     LA_UK_ENGLISH,
     enguide_useKilometres,
     600,
     60,
     {kFrom, guidedrive_place(4501500, 603000), guidedrive_place(4502500, 605000), kTo},
     {},
     {0, 1, 2}},
};

void PrintTo(const Drive &d, std::ostream *out) { *out << d.name; }

class DemoCardDrive : public ::testing::TestWithParam<Drive> {};

std::vector<Heard> drive(const Drive &d, CardUnit &unit)
{
    cardunit_start(&unit, KX_DEMO_CARD, "guidedrive", [] {
        eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
        eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
        eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
    });
    EXPECT_GT(unit.loaded, 0);
    std::ofstream(unit.internal / "voice.dat", std::ios::binary) << phraseVoice(d.language);
    disound_setVoiceFile("a:\\voice.dat");
    EXPECT_EQ(disound_loadVoiceFile(), 1);
    d.units();
    s_legs.clear();
    enguide_setLegReachedCallback([](int leg) { s_legs.push_back(leg); });
    gpparse_reset();
    std::vector<NamedLocation> stops = d.stops;
    for (size_t i = 1; i < stops.size(); ++i) EXPECT_EQ(rtv3api_appendDestination(&stops[i]), 1);
    int r = rtv3api_calculateRoute(&stops[0]);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(enguide_rebuild(), 1);
    std::vector<Heard> heard;
    auto onFix = [&heard](int) {
        const std::vector<HostUtterance> &said = host_utterances();
        if (said.size() == heard.size()) return;
        const GuidePrompt *p = enguide_getLastPrompt();
        heard.push_back({p->node, p->leg, p->state, p->distanceToGo, p->attrChange, said.back().ids});
    };
    if (d.trackSigma < 0) guidedrive_simulate(20, onFix);
    else guidetrack_feed(guidetrack_alongJourney(1, d.trackSigma, 20), onFix);
    return heard;
}

TEST_P(DemoCardDrive, EachPromptOnceInItsBandWithItsPhrases)
{
    const Drive &d = GetParam();
    CardUnit unit;
    std::vector<Heard> heard = drive(d, unit);
    ASSERT_GE(heard.size(), 6u);
    int32_t slack = 2 * 20;                                            // two seconds at 20 m/s
    std::map<std::pair<uint32_t, int32_t>, int> lastState, nowPrompts; // by junction and leg
    // Instructions made where a leg starts (no road in): due once the car is at the stop before.
    std::map<std::pair<uint32_t, int32_t>, bool> atStop;
    for (int i = 0; i < enguide_getInstrCount(); ++i) {
        const GuideInstr *in = gdlist_getItem(enguide_getList(), i);
        if (in->from == 0 && in->to != 0) atStop[{in->node, in->dest}] = true;
    }
    for (const Heard &h : heard) {
        std::pair<uint32_t, int32_t> key{h.node, h.leg};
        SCOPED_TRACE(testing::Message() << "node " << h.node << " state " << h.state << " to go " << h.toGo);
        EXPECT_GT(h.state, lastState[key]); // far, preparation, turn now: each once, in order
        lastState[key] = h.state;
        ASSERT_EQ(h.attrChange & GD_ATTR_FROM_MOTORWAY, 0u); // the ordinary road's bands below
        switch (h.state) {
        case ENGUIDE_STATE_FAR: EXPECT_GT(h.toGo, 1000 + slack); break;
        case ENGUIDE_STATE_PREPARE:
            EXPECT_LE(h.toGo, d.prepareBelow + slack);
            EXPECT_GT(h.toGo, d.nowBelow + slack);
            break;
        case ENGUIDE_STATE_NOW:
            EXPECT_LE(h.toGo, atStop[key] ? 10 : d.nowBelow + slack);
            if (!atStop[key]) { EXPECT_GT(h.toGo, d.nowBelow + slack - 25); } // the first fix inside the band
            ++nowPrompts[key];
            break;
        default: ADD_FAILURE() << "unexpected prompt state";
        }
    }
    // Every instruction of the list had its turn-now prompt.
    EXPECT_EQ(static_cast<int>(nowPrompts.size()), enguide_getInstrCount());
    for (size_t i = 0; i < d.firstPrompts.size(); ++i) EXPECT_EQ(heard[i].ids, d.firstPrompts[i]) << i;
    EXPECT_EQ(s_legs, d.legsReached);
    if (d.legsReached.size() > 1) {
        std::vector<std::vector<int>> arrivals;
        for (const Heard &h : heard)
            if (h.state == ENGUIDE_STATE_NOW && !h.ids.empty() && (h.ids[0] == 78 || h.ids[0] == 79))
                arrivals.push_back(h.ids);
        EXPECT_EQ(arrivals, (std::vector<std::vector<int>>{{78, 63}, {78, 63}, {79, 63}}));
        EXPECT_EQ(enjourney_getCurrentLeg(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, DemoCardDrive, ::testing::ValuesIn(kDrives),
                         [](const testing::TestParamInfo<Drive> &i) { return std::string(i.param.name); });

} // namespace

// A unit on a small card that plans a journey through the routing interface, reads its guidance
// list and drives it by the route simulation with map matching, recording what the driver gets:
// the list's texts, the turn the top bar shows at each fix and the phrases spoken. Shared by the
// tables of places on nodes.
#pragma once

#include "../../common/cardunit.h"
#include "../guidedrive.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/language/la.h"
#include "engine/language/tests/phrasefixture.h"
#include "engine/routing/rtapi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace placedrive {

enum Role { START, STOP, DESTINATION, STANDING };
inline const char *const kRoles[] = {"start", "stop", "destination", "standing"};

struct Heard {
    int leg;
    uint32_t node;
    std::vector<int> ids;
};

// What the driver got on one route.
struct Told {
    std::vector<std::string> rows;  // the list's texts, UK English
    std::vector<int> rowLegs;       // each row's leg
    std::vector<int> roundabouts;   // the exit of each roundabout row, 1 the first
    std::string first;              // the turn shown once the car is placed on the route
    int32_t firstMetres = -1;       // and its distance
    std::vector<std::string> shown; // the turns shown, each once in their order
    std::vector<int> shownLegs;     // the leg of each
    std::vector<std::string> fixes; // the turn shown at each fix
    std::vector<Heard> heard;
    std::vector<int> legsReached;
};

inline std::vector<int> s_reached;
inline uint32_t s_clock; // the unit's milliseconds: a second drive goes on from the first

class PlaceDrive : public ::testing::Test {
  protected:
    CardUnit unit;

    // `cacheBytes` other than 0 sizes the map cache (a small card needs little; clearing the
    // unit's whole cache for each case is slow under the sanitizers).
    void startOn(const std::filesystem::path &card, const char *tag, uint32_t cacheBytes = 0)
    {
        cardunit_start(
            &unit, card.string(), tag,
            [] {
                eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
                eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
                eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
            },
            cacheBytes);
        ASSERT_GT(unit.loaded, 0);
        std::ofstream(unit.internal / "voice.dat", std::ios::binary) << phraseVoice(LA_UK_ENGLISH);
        disound_setVoiceFile("a:\\voice.dat");
        ASSERT_EQ(disound_loadVoiceFile(), 1);
        la_setLanguage(LA_UK_ENGLISH);
        gpparse_reset();
        s_reached.clear();
        s_clock = 0;
        enguide_setLegReachedCallback([](int leg) { s_reached.push_back(leg); });
    }

    static std::string text(int n)
    {
        TurnDetails t;
        enguide_getTurnDetails(&t, n);
        char out[160] = {};
        la_buildTurnText(out, &t);
        return out;
    }

    // The turn shown and the phrases spoken since `said`, after a fix.
    static void observe(Told &told, size_t &said)
    {
        int next = enguide_getNextInstrIndex();
        int shown = next >= 0 ? enguide_getShownInstr(next) : -1;
        if (told.firstMetres < 0 && shown >= 0) {
            told.first = text(shown);
            told.firstMetres = enguide_getDistanceToInstr(shown);
        }
        std::string now = shown >= 0 ? text(shown) : "";
        told.fixes.push_back(now);
        if (!now.empty() && (told.shown.empty() || told.shown.back() != now)) {
            told.shown.push_back(now);
            told.shownLegs.push_back(gdlist_getItem(enguide_getList(), shown)->dest);
        }
        for (; said < host_utterances().size(); ++said)
            told.heard.push_back(
                {enguide_getLastPrompt()->leg, enguide_getLastPrompt()->node, host_utterances()[said].ids});
    }

    // A receiver's fixes, a second apart, of a car standing at x, y facing `heading`.
    static void standStill(int32_t x, int32_t y, int heading, int fixes, Told *told = nullptr, size_t *said = nullptr)
    {
        s_clock = guidedrive_stand(x, y, heading, fixes, s_clock, [&] {
            if (told != nullptr) observe(*told, *said);
        });
    }

    // Calculates the journey, reads its list, drives it at `mps` (`maxFixes` fixes at most).
    // `standFirst`: the car stands where the route starts for two fixes before it moves off;
    // `arrive`: it slows down for the journey's end (`slowMetres` before it) and stands there, as
    // a driver stops.
    static Told drive(NamedLocation from, std::vector<NamedLocation> stops, int mps, bool standFirst = false,
                      bool arrive = false, int slowMetres = kGuidedriveSlowMetres, uint32_t maxFixes = 4 * 3600)
    {
        Told told;
        // The unit as shipped avoids nothing; it sets its options for every calculation.
        const uint8_t options[RTROUTE_OPTION_BYTES] = {};
        rtv3api_setOptions(options);
        for (NamedLocation &stop : stops) EXPECT_EQ(rtv3api_appendDestination(&stop), 1);
        int r = rtv3api_calculateRoute(&from);
        while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
        EXPECT_EQ(r, 255);
        if (r != 255) return told;
        EXPECT_EQ(enguide_rebuild(), 1);
        for (int n = 0; n < enguide_getInstrCount(); ++n) {
            const GuideInstr *in = gdlist_getItem(enguide_getList(), n);
            told.rows.push_back(text(n));
            told.rowLegs.push_back(in->dest);
            TurnDetails t;
            enguide_getTurnDetailsNoName(&t, n);
            if (in->turnStyle == GD_STYLE_ENTER_ROUNDABOUT) told.roundabouts.push_back(t.exitCounter + 1);
        }
        size_t said = host_utterances().size();
        if (standFirst) standStill(from.x, from.y, from.houseNumber, 2, &told, &said);
        if (maxFixes > 0) s_clock = guidedrive_arrive(mps, arrive, s_clock, [&] { observe(told, said); }, slowMetres, maxFixes);
        told.legsReached = s_reached;
        return told;
    }
};

} // namespace placedrive

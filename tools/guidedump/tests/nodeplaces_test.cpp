// Places on the nodes of a roundabout's ring and of a ferry, on a small card the importer makes
// from an extract written here: a one-way ring N-W-S-E of 50 m radius with four avenues, and a
// quay road, a ferry across a lake and an island road. Each place (on the node, 3 m and 20 m
// along each of its roads, and between two ring nodes) is a route's start, a trip's stop, its
// destination, and where a car stands after arriving; the route is calculated by the engine,
// driven by the simulation with map matching, and what the driver gets is read: the list's
// texts, the turn shown at the first fix and the phrases spoken. A roundabout is told with the
// exit counted from where the car comes onto the ring (or stands on it) to the exit it must take
// or the first exit at or after the place, "ENTER FERRY" comes where the ferry is boarded, also
// where the route starts, and a stop's arrival is said once.
#include "../../common/cardunit.h"
#include "../guidedrive.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/language/la.h"
#include "engine/language/tests/phrasefixture.h"
#include "engine/routing/rtapi.h"
#include "osmimport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// UK phrase numbers: the k-th exit is 47 + k - 1; the rest written out from the phrase table.
constexpr int kFirstExit = 47, kFerry = 68, kIn = 67, kWaypoint = 78, kLastStop = 79;
// Metres a world unit (1/100000 degree) measures at 43.7 N, north and east.
constexpr double kNorth = 1.11319, kEast = 0.80464;

// OSM node ids of the extract.
enum : int64_t {
    N = 1,
    W,
    S,
    E,
    NORTH_END,
    WEST_END,
    SOUTH_END,
    EAST_END,
    QUAY_END,
    LANDING,
    ISLAND,
    ISLAND_END,
    PIER
};

struct Place {
    int32_t x, y;
    int heading; // 8-bit direction of travel of a car there
};

// From node a toward node b, metres along; heading from a toward b, or back when `facingA`.
Place along(const osmimport::OsmData &d, int64_t a, int64_t b, double metres, bool facingA = false)
{
    mapgen::Point p = d.locations.at(a), q = d.locations.at(b);
    double east = (q.x - p.x) * kEast, north = (q.y - p.y) * kNorth, length = std::hypot(east, north);
    int heading = static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 0xFF;
    return {p.x + static_cast<int32_t>(std::lround(east * metres / length / kEast)),
            p.y + static_cast<int32_t>(std::lround(north * metres / length / kNorth)),
            facingA ? (heading + 128) & 0xFF : heading};
}

// On node `at`, come from node `from`.
Place arriving(const osmimport::OsmData &d, int64_t from, int64_t at) { return along(d, at, from, 0, true); }

NamedLocation location(const Place &p, bool withHeading)
{
    NamedLocation l = guidedrive_place(p.y, p.x);
    if (withHeading) l.houseNumber = static_cast<int16_t>(p.heading);
    return l;
}

osmimport::OsmData extract()
{
    osmimport::OsmData d;
    d.boxMin = {738000, 4369000};
    d.boxMax = {741500, 4371500};
    // The ring about 7.40000 E 43.70000 N, 50 m: 45 units north, 62 east.
    d.locations = {{N, {740000, 4370045}},
                   {W, {739938, 4370000}},
                   {S, {740000, 4369955}},
                   {E, {740062, 4370000}},
                   {NORTH_END, {740000, 4370300}},
                   {WEST_END, {739600, 4370000}},
                   {SOUTH_END, {740000, 4369700}},
                   {EAST_END, {740500, 4370000}},
                   // The ferry 1 km north: quay road - LANDING = ferry = ISLAND - island road; a pier
                   // north of the landing.
                   {QUAY_END, {738500, 4371000}},
                   {LANDING, {739000, 4371000}},
                   {ISLAND, {739600, 4371000}},
                   {ISLAND_END, {740100, 4371000}},
                   {PIER, {739000, 4371200}}};
    auto way = [&d](int64_t id, std::vector<int64_t> nodes, osmimport::Tags tags) {
        d.ways[id] = {std::move(nodes), std::move(tags)};
    };
    const osmimport::Tags ring = {{"highway", "primary"}, {"junction", "roundabout"}, {"name", "Rond-Point"}};
    way(11, {N, W}, ring);
    way(12, {W, S}, ring);
    way(13, {S, E}, ring);
    way(14, {E, N}, ring);
    way(21, {N, NORTH_END}, {{"highway", "residential"}, {"name", "Avenue du Nord"}});
    way(22, {W, WEST_END}, {{"highway", "residential"}, {"name", "Avenue de l'Ouest"}});
    way(23, {S, SOUTH_END}, {{"highway", "residential"}, {"name", "Avenue du Sud"}});
    way(24, {E, EAST_END}, {{"highway", "residential"}, {"name", "Avenue de l'Est"}});
    way(31, {QUAY_END, LANDING}, {{"highway", "residential"}, {"name", "Rue du Port"}});
    way(32, {LANDING, ISLAND}, {{"route", "ferry"}, {"name", "Bac du Lac"}});
    way(33, {ISLAND, ISLAND_END}, {{"highway", "residential"}, {"name", "Rue de l'Ile"}});
    way(34, {LANDING, PIER}, {{"highway", "residential"}, {"name", "Rue du Quai"}});
    return d;
}

enum Role { START, STOP, DESTINATION, STANDING };
const char *const kRoles[] = {"start", "stop", "destination", "standing"};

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
    std::vector<std::string> fixes; // the turn shown at each fix
    std::vector<Heard> heard;
    std::vector<int> legsReached;
};

std::vector<int> s_reached;
uint32_t s_clock; // the unit's milliseconds: a second drive goes on from the first

class NodePlaces : public ::testing::Test {
  protected:
    static inline fs::path s_card;
    static inline osmimport::OsmData s_osm;

    static void SetUpTestSuite()
    {
        s_osm = extract();
        osmimport::Import import;
        osmimport::importData(s_osm, import);
        s_card = fs::temp_directory_path() / ("nodeplaces-" + std::to_string(getpid()));
        fs::remove_all(s_card);
        std::string error;
        ASSERT_TRUE(osmimport::writeImport(import, (s_card / "korvex").string(), &error)) << error;
    }
    static void TearDownTestSuite() { fs::remove_all(s_card); }

    CardUnit unit;

    void start()
    {
        cardunit_start(&unit, s_card.string(), "nodeplaces", [] {
            eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
            eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
            eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
        });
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

    // Calculates the journey, reads its list, drives it at `mps`.
    static Told drive(NamedLocation from, std::vector<NamedLocation> stops, int mps)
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
        s_clock = guidedrive_simulate(
            mps,
            [&](int) {
                int next = enguide_getNextInstrIndex();
                if (told.firstMetres < 0 && next >= 0) {
                    told.first = text(enguide_getShownInstr(next));
                    told.firstMetres = enguide_getDistanceToInstr(enguide_getShownInstr(next));
                }
                std::string now = next >= 0 ? text(enguide_getShownInstr(next)) : "";
                told.fixes.push_back(now);
                if (!now.empty() && (told.shown.empty() || told.shown.back() != now)) told.shown.push_back(now);
                for (; said < host_utterances().size(); ++said)
                    told.heard.push_back(
                        {enguide_getLastPrompt()->leg, enguide_getLastPrompt()->node, host_utterances()[said].ids});
            },
            s_clock);
        told.legsReached = s_reached;
        return told;
    }

    // The route of `role` through `place`, from `before` and on to `after`.
    Told route(Role role, const Place &place, const Place &before, const Place &after, int mps)
    {
        switch (role) {
        case START: return drive(location(place, true), {location(after, false)}, mps);
        case STOP: return drive(location(before, true), {location(place, false), location(after, false)}, mps);
        case DESTINATION: return drive(location(before, true), {location(place, false)}, mps);
        case STANDING: {
            drive(location(before, true), {location(place, false)}, mps);
            // Standing where the simulation left it, the car routes on from its lock.
            NamedLocation here{};
            maplock_getCurrentLocation(&here);
            rtv3api_clearRoute();
            s_reached.clear();
            return drive(here, {location(after, false)}, mps);
        }
        }
        return {};
    }
};

// The phrase from lo to hi - 1 that prompts name, once per junction told (its preparation and
// its turn-now name the same).
std::vector<int> saidPerJunction(const std::vector<Heard> &heard, int lo, int hi)
{
    std::vector<int> said;
    std::vector<std::pair<int, uint32_t>> junctions;
    for (const Heard &h : heard)
        for (int id : h.ids)
            if (id >= lo && id < hi &&
                std::find(junctions.begin(), junctions.end(), std::make_pair(h.leg, h.node)) == junctions.end()) {
                junctions.emplace_back(h.leg, h.node);
                said.push_back(id);
            }
    return said;
}

const char *const kOrdinals[] = {"", "FIRST EXIT", "SECOND EXIT", "THIRD EXIT", "FOURTH EXIT", "FIFTH EXIT"};

bool startsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST_F(NodePlaces, ARingIsToldWithTheExitCountedFromWhereTheCarComesOntoIt)
{
    // From 190 m out on the east avenue (entering at E: N, W, S, E are the 1st to 4th exits) and
    // on to 250 m out on the west avenue.
    const Place east = along(s_osm, E, EAST_END, 190, true), west = along(s_osm, W, WEST_END, 250);
    struct Case {
        const char *what;
        Place place;
        std::vector<int> exits[4]; // the roundabouts told, by role: start, stop, destination, standing
    };
    // Places on S: on it (facing on along the ring, or coming up the south avenue), 3 m and 20 m
    // along each road (the ring piece from W, the one on to E, the south avenue), and halfway
    // along the ring piece from W. A place within 5 m of S is S. Counted by hand: on S or before
    // it on the ring, S's own exit is ahead; past it, E is the first; a car leaving or entering by
    // the south avenue meets E first.
    const Case cases[] = {
        {"on S", arriving(s_osm, W, S), {{4}, {3, 4}, {3}, {4}}},
        {"on S from the south avenue", arriving(s_osm, SOUTH_END, S), {{3}, {3, 4}, {3}, {4}}},
        {"3 m before S on the ring", along(s_osm, S, W, 3, true), {{4}, {3, 4}, {3}, {4}}},
        {"20 m before S on the ring", along(s_osm, S, W, 20, true), {{4}, {3, 4}, {3}, {4}}},
        {"3 m after S on the ring", along(s_osm, S, E, 3), {{3}, {3, 4}, {3}, {4}}},
        {"20 m after S on the ring", along(s_osm, S, E, 20), {{3}, {4, 3}, {4}, {3}}},
        {"3 m down the south avenue", along(s_osm, S, SOUTH_END, 3, true), {{3}, {3, 4}, {3}, {4}}},
        {"20 m down the south avenue", along(s_osm, S, SOUTH_END, 20, true), {{3}, {3, 3}, {3}, {3}}},
        {"between W and S", along(s_osm, W, S, 35), {{4}, {3, 4}, {3}, {4}}},
    };
    for (const Case &c : cases)
        for (Role role : {START, STOP, DESTINATION, STANDING}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << kRoles[role]);
            start();
            // The stop at the speed of the unit's simulated drive: its arrival is said before the car
            // is there, and the lock may take the ring ahead for the next leg's.
            Told told = route(role, c.place, east, west, role == STOP ? 30 : 10);
            EXPECT_EQ(told.roundabouts, c.exits[role]);
            std::vector<int> exits = saidPerJunction(told.heard, kFirstExit, kFirstExit + 8);
            for (int &e : exits) e -= kFirstExit - 1;
            EXPECT_EQ(exits, c.exits[role]);
            // Round the ring nothing is told as a turn.
            for (const std::string &row : told.rows) {
                EXPECT_FALSE(startsWith(row, "LEFT") || startsWith(row, "RIGHT") || startsWith(row, "STRAIGHT") ||
                             startsWith(row, "Bear") || startsWith(row, "Sharp"))
                    << row;
            }
            // Each roundabout row reads its exit: the first one is what the top bar shows first
            // when the car starts on or at the ring.
            size_t k = 0;
            for (const std::string &row : told.rows)
                if (row.find(" EXIT") != std::string::npos && !startsWith(row, "Exit")) {
                    ASSERT_LT(k, c.exits[role].size()) << row;
                    EXPECT_TRUE(startsWith(row, kOrdinals[c.exits[role][k++]])) << row;
                }
            if (role == START || role == STANDING) {
                EXPECT_TRUE(startsWith(told.first, kOrdinals[c.exits[role][0]])) << told.first;
            }
            // Every leg's arrival is said once: the waypoint's words and the last stop's.
            int waypoints = 0, lastStops = 0;
            for (const Heard &h : told.heard) {
                bool prepare = std::find(h.ids.begin(), h.ids.end(), kIn) != h.ids.end();
                if (!h.ids.empty() && h.ids[0] == kWaypoint && !prepare) ++waypoints;
                if (!h.ids.empty() && h.ids[0] == kLastStop && !prepare) ++lastStops;
            }
            EXPECT_EQ(waypoints, role == STOP ? 1 : 0);
            EXPECT_EQ(lastStops, role == STOP ? 1 : 0);
            EXPECT_EQ(told.legsReached, role == STOP ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
        }
}

TEST_F(NodePlaces, AFerryIsBoardedWithItsInstructionAlsoWhereTheRouteStarts)
{
    // From 300 m out on the quay road, through LANDING, across the ferry to the island road.
    const Place quay = along(s_osm, LANDING, QUAY_END, 300, true), island = along(s_osm, ISLAND, ISLAND_END, 300, true);
    struct Case {
        const char *what;
        Place place;
        int ferryLeg[4];  // the leg whose list boards the ferry, by role; -1 none
        bool toldAtStart; // starting there, the ferry is the first thing shown, 0 m away
    };
    // On the landing, 3 m and 20 m along its roads: the quay road, the pier, the ferry. A car
    // 20 m out on the ferry is on board.
    const Case cases[] = {
        {"on the landing", arriving(s_osm, QUAY_END, LANDING), {0, 1, 0, 0}, true},
        {"3 m along the quay road", along(s_osm, LANDING, QUAY_END, 3, true), {0, 1, 0, 0}, true},
        {"20 m along the quay road", along(s_osm, LANDING, QUAY_END, 20, true), {0, 1, 0, 0}, false},
        {"3 m along the pier", along(s_osm, LANDING, PIER, 3, true), {0, 1, 0, 0}, true},
        {"20 m along the pier", along(s_osm, LANDING, PIER, 20, true), {0, 1, 0, 0}, false},
        {"3 m out on the ferry", along(s_osm, LANDING, ISLAND, 3), {0, 1, 0, 0}, true},
        {"20 m out on the ferry", along(s_osm, LANDING, ISLAND, 20), {-1, 0, 0, -1}, false},
    };
    for (const Case &c : cases)
        for (Role role : {START, STOP, DESTINATION, STANDING}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << kRoles[role]);
            start();
            // The destination comes from the island: the ferry is boarded there.
            const Place &from = role == DESTINATION ? island : quay;
            const Place &to = role == DESTINATION ? quay : island;
            Told told = route(role, c.place, from, to, 10);
            std::vector<int> boarded;
            for (size_t i = 0; i < told.rows.size(); ++i)
                if (startsWith(told.rows[i], "Enter ferry: BAC DU LAC")) boarded.push_back(told.rowLegs[i]);
            int leg = c.ferryLeg[role];
            EXPECT_EQ(boarded, leg < 0 ? std::vector<int>{} : std::vector<int>{leg});
            EXPECT_EQ(saidPerJunction(told.heard, kFerry, kFerry + 1).size(), leg < 0 ? 0u : 1u);
            if (role == START && c.toldAtStart) {
                EXPECT_EQ(told.first, "Enter ferry: BAC DU LAC");
                EXPECT_EQ(told.firstMetres, 0);
                // On board (60 m out at the sixth fix), the arrival is shown, and the ferry not again.
                ASSERT_GT(told.fixes.size(), 5u);
                EXPECT_EQ(told.fixes[5], "Destination: RUE DE L'ILE");
                EXPECT_EQ(told.shown,
                          (std::vector<std::string>{"Enter ferry: BAC DU LAC", "Destination: RUE DE L'ILE"}));
            }
        }
}

} // namespace

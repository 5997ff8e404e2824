// Places on the nodes of a roundabout's ring and of a ferry, on a small card the importer makes
// from an extract written here: a one-way ring N-W-S-E of 50 m radius with four avenues, and a
// quay road, a ferry across a lake and an island road. Each place (on the node, 3 m and 20 m
// along each of its roads, and between two ring nodes) is a route's start, a trip's stop, its
// destination, and where a car stands after arriving; the route is calculated by the engine,
// driven by the simulation with map matching, and what the driver gets is read: the list's
// texts, the turn shown at the first fix and the phrases spoken. A roundabout is told with the
// exit counted from where the car comes onto the ring (or stands on it) to the exit it must take
// or the first exit at or after the place, "ENTER FERRY" comes where the ferry is boarded, also
// where the route starts, and a stop's arrival is said once. The same roles and places on the
// junction cards of the routing tests (a banned turn, an only-turn, a private road, a road with no
// entry at the node): no leg makes the banned turn, and what the car must do where a leg starts,
// a turn at the node or a U-turn, is told first, shown and said.
#include "osmplaces.h"

#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/englobal.h"
#include "engine/routing/tests/nodecards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace placedrive;

// UK phrase numbers: the k-th exit is 47 + k - 1; the rest written out from the phrase table.
constexpr int kFirstExit = 47, kFerry = 68, kIn = 67, kWaypoint = 78, kLastStop = 79;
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

class NodePlaces : public OsmPlaceDrive {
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

    void start() { startOn(s_card, "nodeplaces"); }
};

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
        bool standsAway = false;   // come to rest there, the car faces away from the ring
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
        {"20 m down the south avenue", along(s_osm, S, SOUTH_END, 20, true), {{3}, {3, 3}, {3}, {3}}, true},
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
                // Standing turned away from the ring, the car is told to turn back first.
                bool back = role == STANDING && c.standsAway;
                EXPECT_EQ(told.first == "Perform a legal U-Turn", back) << told.first;
                const std::string &ring = back && told.shown.size() > 1 ? told.shown[1] : told.first;
                EXPECT_TRUE(startsWith(ring, kOrdinals[c.exits[role][0]])) << ring;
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

namespace {

using namespace placedrive;
namespace fs = std::filesystem;

// UK phrase numbers, written out from the phrase table.
constexpr int kTurnRight = 39, kTurnLeft = 42, kUTurn = 64, kArrival = 63, kPlannedWaypoint = 78, kPlannedLast = 79,
              kPrepare = 67;

// What a car that came to a leg's start along one road must do there to take the leg's first.
enum Move { NOTHING, LEFT, RIGHT, BACK };
const char *const kMoves[] = {"nothing", "left", "right", "back"};

// The junction kinds of the node cards whose east road or turn rules matter to a car at the node.
const nodecards::Kind *const kJunctions[] = {&nodecards::kKinds[1], &nodecards::kKinds[2], &nodecards::kKinds[4],
                                             &nodecards::kKinds[5]};

// Places on and by a junction node V of the node cards: a banned turn, an only-turn, a private
// road and a road with no entry at V, each card written to a card folder of its own.
class JunctionPlaces : public PlaceDrive {
  protected:
    mapgen::RoadMap m;
    mapgen::WrittenRoadMap w;
    nodecards::Card card;
    fs::path dir;

    void TearDown() override
    {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void writeCard(const nodecards::Kind &k)
    {
        m = {};
        card = nodecards::build(m, k);
        w = mapgen::writeRoadMap(m);
        dir = fs::temp_directory_path() / ("junctionplaces-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "korvex" / "maps");
        ASSERT_TRUE(mapgen::saveMap((dir / "korvex" / "maps").string(), m.fileName, w.image));
        std::ofstream(dir / "korvex" / "curmaps.ini", std::ios::binary)
            << "[NODES]\nDescription=Node card\nEnabled=1\nMaps=" << m.fileName << "\n";
    }
    uint32_t base() const { return mapfile_getMapStart(englobal_getRoadMaps()[0]); }
    uint32_t seg(int i) const { return base() + w.segmentOffset[static_cast<size_t>(i)]; }
    uint32_t node(int i) const { return base() + w.nodeOffset[static_cast<size_t>(i)]; }
    int model(uint32_t segment) const
    {
        for (size_t i = 0; i < m.segments.size(); ++i)
            if (seg(static_cast<int>(i)) == segment) return static_cast<int>(i);
        return -1;
    }
    int modelNode(uint32_t address) const
    {
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (node(static_cast<int>(i)) == address) return static_cast<int>(i);
        return -1;
    }
    const mapgen::Segment &segment(int i) const { return m.segments[static_cast<size_t>(i)]; }
    const mapgen::Point &at(int n) const { return m.nodes[static_cast<size_t>(n)].pos; }
    static int headingOf(const mapgen::Point &a, const mapgen::Point &b)
    {
        double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
        return static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 255;
    }
    int otherEnd(int s, int n) const { return segment(s).end1 == n ? segment(s).end2 : segment(s).end1; }
    // `metres` along road `road` from V, facing V (with `facing`), else without a heading.
    NamedLocation place(int road, int metres, bool facing) const
    {
        const mapgen::Point &v = at(card.node), &far = at(otherEnd(road, card.node));
        double t = static_cast<double>(metres) / segment(road).length;
        NamedLocation l = guidedrive_place(v.y + static_cast<int32_t>(std::lround((far.y - v.y) * t)),
                                           v.x + static_cast<int32_t>(std::lround((far.x - v.x) * t)));
        if (facing) l.houseNumber = static_cast<int16_t>(headingOf(far, v));
        return l;
    }
    // Halfway along a far road, facing its second node.
    NamedLocation halfway(int road, bool facing) const
    {
        const mapgen::Point &a = at(segment(road).end1), &b = at(segment(road).end2);
        NamedLocation l = guidedrive_place((a.y + b.y) / 2, (a.x + b.x) / 2);
        if (facing) l.houseNumber = static_cast<int16_t>(headingOf(a, b));
        return l;
    }
    // Turning at node n from road `in` (come along it to n) onto `out`.
    Move turn(int in, int out, int n) const
    {
        if (in == out) return BACK;
        int d = (headingOf(at(n), at(otherEnd(out, n))) - headingOf(at(otherEnd(in, n)), at(n))) & 255;
        return d < 32 || d > 224 ? NOTHING : d < 96 ? RIGHT : d > 160 ? LEFT : BACK;
    }
    // The model node a leg's first segment is driven toward.
    int firstExit(const RoutePath &p) const
    {
        const SegmentShape &s = p.segments->count == 1 ? p.endShape : p.startShape;
        const mapgen::Segment &g = segment(model(p.segments->items[0]));
        return s.reversed ? g.end1 : g.end2;
    }
    // What a car on road `in`, heading for node `ahead`, must do to take the leg `p`.
    Move due(const RoutePath &p, int in, int ahead) const
    {
        int first = model(p.segments->items[0]);
        if (first == in) return firstExit(p) == ahead ? NOTHING : BACK;
        if (ahead != card.node || (segment(first).end1 != card.node && segment(first).end2 != card.node))
            return NOTHING;
        return turn(in, first, card.node);
    }
};

bool has(const std::vector<int> &ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST_F(JunctionPlaces, ALegIsToldWhatTheCarMustDoWhereItStartsAndNeverThroughABan)
{
    int moves[4] = {};
    for (const nodecards::Kind *k : kJunctions) {
        writeCard(*k);
        // Arriving from the west at V, the turns its rule rules out.
        std::vector<int> ruledOut;
        if (k->manoeuvre == 2) ruledOut = {card.east};
        if (k->manoeuvre == 1) ruledOut = {card.east, card.roads[3]};
        const int west = card.roads[0];
        for (int road : card.roads)
            for (int metres : {0, 3, 20})
                for (Role role : {START, STOP, DESTINATION, STANDING}) {
                    SCOPED_TRACE(testing::Message() << k->name << ": " << kRoles[role] << " " << metres << " m along "
                                                    << segment(road).name1);
                    startOn(dir, "junctionplaces");
                    NamedLocation from = halfway(card.from, true), to = halfway(card.to, false),
                                  there = place(road, metres, false);
                    Told told;
                    int in = -1, ahead = -1, leg = role == STOP ? 1 : 0;
                    if (role == START) told = drive(place(road, metres, true), {to}, 10, true);
                    if (role == STOP) told = drive(from, {there, to}, 10);
                    if (role == DESTINATION) told = drive(from, {there}, 10);
                    if (role == STANDING) {
                        drive(from, {there}, 10, false, true);
                        // The road map matching holds the standing car on.
                        in = model(maplock_getSegment());
                        ahead = modelNode(maplock_getDestNode());
                        NamedLocation here{};
                        maplock_getCurrentLocation(&here);
                        rtv3api_clearRoute();
                        s_reached.clear();
                        told = drive(here, {to}, 10, true);
                    }
                    const Journey *j = enjourney_get();
                    ASSERT_NE(j, nullptr);
                    ASSERT_EQ(j->legCount, role == STOP ? 2u : 1u);
                    const RoutePath &p = j->legs[leg].path;
                    if (role == START) {
                        // A place handed over: the road the engine found it on, the way it faced.
                        const RoadLocation &s = j->legs[0].start;
                        in = model(s.segment);
                        ahead = s.towardEnd ? segment(in).end2 : segment(in).end1;
                    }
                    if (role == STOP) {
                        const RoutePath &before = j->legs[0].path;
                        in = model(before.segments->items[before.segments->count - 1]);
                        ahead = before.endShape.reversed ? segment(in).end1 : segment(in).end2;
                    }
                    if (role == STANDING) {
                        EXPECT_EQ(j->legs[0].start.segment, seg(in)) << "the route starts on the road the car is on";
                    }
                    // Nothing told as nothing: every row says a manoeuvre or an arrival.
                    for (const std::string &row : told.rows) { EXPECT_FALSE(row.empty() || row[0] == ':') << row; }
                    // No turn through the ban, on a leg, across the stop or from where the car stands.
                    for (uint32_t l = 0; l < j->legCount; ++l) {
                        const SegmentList *s = j->legs[l].path.segments;
                        std::vector<int> roads;
                        if (l == static_cast<uint32_t>(leg) && role != DESTINATION && role != START)
                            roads.push_back(in);
                        for (uint32_t i = 0; i < s->count; ++i) roads.push_back(model(s->items[i]));
                        for (size_t i = 0; i + 1 < roads.size(); ++i)
                            for (int banned : ruledOut) EXPECT_FALSE(roads[i] == west && roads[i + 1] == banned) << i;
                    }
                    // The legs reached in order (an arrival said with the turn just before it reaches
                    // its leg there, and again where it is said itself: the map screen takes it once).
                    std::vector<int> reached = told.legsReached;
                    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
                    EXPECT_EQ(reached, role == STOP ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
                    if (role == DESTINATION) {
                        EXPECT_TRUE(!told.heard.empty() && told.heard.back().ids.front() == kArrival);
                        continue;
                    }
                    Move move = due(p, in, ahead);
                    ++moves[move];
                    const GuideInstr *first = gdlist_getItem(enguide_getList(), enguide_getFirstInstrOfLeg(leg));
                    ASSERT_NE(first, nullptr);
                    std::string shown;
                    for (size_t i = 0; i < told.shown.size() && shown.empty(); ++i)
                        if (told.shownLegs[i] == leg) shown = told.shown[i];
                    std::vector<int> heard;
                    for (size_t i = 0; i < told.heard.size() && heard.empty(); ++i)
                        if (told.heard[i].leg == leg) heard = told.heard[i].ids;
                    SCOPED_TRACE(testing::Message() << "due " << kMoves[move] << ", shown " << shown);
                    if (move == BACK) {
                        EXPECT_EQ(first->turnStyle, GD_STYLE_UTURN);
                        EXPECT_EQ(shown, "Perform a legal U-Turn");
                        EXPECT_TRUE(has(heard, kUTurn));
                    } else if (move != NOTHING) {
                        EXPECT_EQ(first->turnStyle, GD_STYLE_TURN);
                        EXPECT_EQ(first->direction, move == LEFT ? -1 : 1);
                        EXPECT_EQ(first->to, p.segments->items[0]);
                        std::string road = segment(model(p.segments->items[0])).name1;
                        EXPECT_EQ(shown, (move == LEFT ? "LEFT: " : "RIGHT: ") + road);
                        EXPECT_TRUE(has(heard, move == LEFT ? kTurnLeft : kTurnRight));
                    }
                    // Each arrival said once as reached.
                    int waypoints = 0, lastStops = 0, arrivals = 0;
                    for (const Heard &h : told.heard) {
                        if (has(h.ids, kPrepare)) continue;
                        waypoints += h.ids.front() == kPlannedWaypoint;
                        lastStops += h.ids.front() == kPlannedLast;
                        arrivals += h.ids.front() == kArrival;
                    }
                    EXPECT_EQ(waypoints, role == STOP ? 1 : 0);
                    EXPECT_EQ(lastStops + arrivals, 1);
                }
    }
    // The table reaches every kind of move.
    for (int n : moves) EXPECT_GT(n, 0);
}

} // namespace

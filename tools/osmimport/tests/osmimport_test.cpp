// The importer on small extracts built in the test: names, the attribute bits of tagged ways,
// splits, the 15-road limit, the major network, areas, the sea and arcs, and bad input reported
// without a model the writer refuses; the real extract imports to the same bytes twice.
#include "areamodel.h"
#include "handextract.h"
#include "osmimport.h"

#include "engine/mapdata/enformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using handextract::Extract;
using osmimport::Tags;

bool reported(const osmimport::Import &im, char kind, int64_t id, const std::string &stage, const std::string &why)
{
    return std::any_of(im.report.begin(), im.report.end(), [&](const osmimport::ReportLine &r) {
        return r.kind == kind && r.id == id && r.stage == stage && r.why.find(why) != std::string::npos;
    });
}

// The level-0 segments of a way.
std::vector<const mapgen::Segment *> segmentsOf(const osmimport::Import &im, int64_t way)
{
    std::vector<const mapgen::Segment *> out;
    auto it = im.ways.find(way);
    if (it == im.ways.end()) return out;
    for (int g : it->second.segments) out.push_back(&im.roads.segments[static_cast<size_t>(g)]);
    return out;
}

TEST(OsmImportNames, OddNamesAreRepairedAndSayWhy)
{
    const std::string longName = "Rue " + std::string(80, 'x');
    struct Case {
        const char *utf8;
        std::string stored, plain;
        bool repaired, cut;
    } const kCases[] = {
        {"Ulica \xC5\x81\xC3\xB3\x64\xC5\xBA", "ULICA L\xD3" "DZ", "ULICA L\xD3" "DZ", true, false}, // Łódź: Ł, ź to base letters, ó kept
        {"Rue d\xE2\x80\x99Ostende", "OSTENDE$RUE D'$", "RUE D'OSTENDE", true, false},            // typographic apostrophe
        {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 Street", "STREET", "STREET", true, false},   // Greek has no base letter
        {"  Avenue   de la  Costa ", "COSTA$AVENUE DE LA", "AVENUE DE LA COSTA", true, false},
        {"Avenue", "AVENUE", "AVENUE", false, false},               // nothing distinctive left
        {"Avenue des", "DES$AVENUE", "AVENUE DES", false, false},   // the article alone is the rest
        {"Rue Avenue", "AVENUE$RUE", "RUE AVENUE", false, false},
        {"Ruelle Basse", "BASSE$RUELLE", "RUELLE BASSE", false, false}, // RUE is no prefix of RUELLE's
        {"#5 Main", "5 MAIN", "5 MAIN", true, false},
        {"Place $ Money", "S MONEY$PLACE", "PLACE S MONEY", true, false},
        {"stra\xC3\x9F" "e", "STRA\xDF" "E", "STRA\xDF" "E", false, false}, // ß has no capital: kept
        {"\xC5\x93uf \xC3\xBF", "\x8C" "UF \x9F", "\x8C" "UF \x9F", false, false}, // œ and ÿ to Œ and Ÿ
        {longName.c_str(), std::string(67, 'X') + "$RUE", "RUE " + std::string(67, 'X'), false, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.utf8);
        osmimport::CardName n = osmimport::convertName(c.utf8);
        EXPECT_EQ(n.stored, c.stored);
        EXPECT_EQ(n.plain, c.plain);
        EXPECT_EQ(n.repaired, c.repaired);
        EXPECT_EQ(n.cut, c.cut);
        EXPECT_LE(n.stored.size(), static_cast<size_t>(FMT_NAME_MAX_LENGTH));
    }
    const std::pair<const char *, const char *> kRefs[] = {
        {"A 8", "#A8"}, {"D 6007;N 7", "#D6007"}, {"", ""}, {" ; ", ""}, {"m 1", "#M1"}, {"A 500", "#A500"},
        {"Bretelle Vistaero", "#BRETELLE VISTAERO"}, // words keep their blank
        {"RN  7 ", "#RN7"}, {"E 80 Bis", "#E80BIS"}, {" # D $ 2564", "#D2564"}};
    for (auto [ref, expected] : kRefs) EXPECT_EQ(osmimport::convertRef(ref), expected) << ref;
}

TEST(OsmImportRoads, ClassFormAndAttributeBitsFollowTheTags)
{
    struct Case {
        Tags tags;
        int roadClass, form;
        uint32_t flags;
    } const kCases[] = {
        {{{"highway", "residential"}}, 5, 0, 0},
        {{{"highway", "residential"}, {"oneway", "yes"}}, 5, 0, 0x02},
        {{{"highway", "residential"}, {"oneway", "-1"}}, 5, 0, 0x01},
        {{{"highway", "residential"}, {"junction", "roundabout"}}, 5, 0, 0x02 | FMT_SEG_ROUNDABOUT},
        // A ring cars may drive either way is a plain road: told as a roundabout, its exits were
        // counted the usual way round while the route went the other.
        {{{"highway", "primary"}, {"junction", "roundabout"}, {"oneway", "no"}}, 2, 0, 0},
        {{{"highway", "residential"}, {"junction", "roundabout"}, {"oneway", "-1"}}, 5, 0, 0x01 | FMT_SEG_ROUNDABOUT},
        {{{"highway", "motorway"}, {"toll", "yes"}}, 0, FMT_FORM_MOTORWAY, 0x02 | FMT_SEG_TOLL},
        {{{"highway", "motorway_link"}, {"oneway", "yes"}}, 0, FMT_FORM_MOTORWAY, 0x02 | FMT_SEG_SLIP_ROAD},
        {{{"highway", "primary_link"}}, 2, 0, FMT_SEG_SLIP_ROAD},
        {{{"highway", "trunk"}}, 1, 0, 0},
        {{{"highway", "secondary"}}, 3, 0, 0},
        {{{"highway", "tertiary"}}, 4, 0, 0},
        {{{"highway", "unclassified"}, {"maxspeed", "30"}}, 6, 0, 0},
        {{{"highway", "residential"}, {"maxspeed", "50"}}, 5, 0, 0},
        {{{"highway", "residential"}, {"maxspeed", "20 mph"}}, 5, 0, 0}, // 32 km/h
        {{{"highway", "primary"}, {"maxspeed", "70"}}, 1, 0, 0}, // a country main road
        {{{"highway", "primary"}, {"maxspeed", "50"}}, 2, 0, 0},
        {{{"highway", "living_street"}}, 6, 0, 0},
        {{{"highway", "service"}, {"access", "private"}}, 6, 0, FMT_SEG_NO_ENTRY_MASK},
        {{{"highway", "residential"}, {"access", "no"}}, 5, 0, FMT_SEG_ONEWAY_MASK},
        {{{"highway", "track"}, {"surface", "gravel"}}, 7, 1, 0},
        {{{"route", "ferry"}}, 5, 3, 0},
    };
    Extract e;
    int64_t id = 100;
    for (const Case &c : kCases) {
        e.way(id, e.row(0, static_cast<int>(id) * 2, 2), c.tags);
        ++id;
    }
    // Not roads: footways wait for the arcs, a highway area is no road.
    e.way(900, e.row(0, 1000, 2), {{"highway", "footway"}});
    e.way(901, e.row(0, 1002, 2), {{"highway", "service"}, {"area", "yes"}});
    osmimport::Import im = e.run();
    id = 100;
    for (const Case &c : kCases) {
        SCOPED_TRACE(id);
        auto segs = segmentsOf(im, id++);
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0]->roadClass, c.roadClass);
        EXPECT_EQ(segs[0]->form, c.form);
        EXPECT_EQ(segs[0]->flags, c.flags);
    }
    EXPECT_TRUE(segmentsOf(im, 900).empty());
    EXPECT_TRUE(segmentsOf(im, 901).empty());
    EXPECT_TRUE(reported(im, 'w', 901, "road", "area"));
}

// The tags that speak for cars, the most specific first (motorcar, motor_vehicle, vehicle,
// access): "no" closes the road in both directions, "private" sets both no-entry bits, any other
// value leaves it open; a way that is no road stays out whatever its access.
TEST(OsmImportRoads, CarAccessClosesOrBarsTheRoad)
{
    constexpr uint32_t kClosed = FMT_SEG_ONEWAY_MASK, kBarred = FMT_SEG_NO_ENTRY_MASK;
    struct Case {
        Tags tags;
        uint32_t flags;
    } const kCases[] = {
        {{{"access", "no"}}, kClosed},
        {{{"vehicle", "no"}}, kClosed},
        {{{"motor_vehicle", "no"}}, kClosed},
        {{{"motorcar", "no"}}, kClosed},
        {{{"access", "yes"}, {"motor_vehicle", "no"}}, kClosed},      // open to walkers only
        {{{"access", "private"}, {"motor_vehicle", "no"}}, kClosed},
        {{{"vehicle", "no"}, {"motor_vehicle", "yes"}, {"motorcar", "no"}}, kClosed},
        {{{"access", "no"}, {"oneway", "yes"}}, kClosed},             // closed whatever its one-way
        {{{"access", "no"}, {"motor_vehicle", "yes"}}, 0},
        {{{"access", "no"}, {"motor_vehicle", "destination"}}, kBarred}, // closed to through traffic
        {{{"vehicle", "no"}, {"motorcar", "yes"}}, 0},
        {{{"access", "private"}}, kBarred},
        {{{"motor_vehicle", "private"}}, kBarred},
        {{{"access", "no"}, {"motorcar", "private"}}, kBarred},
        {{{"access", "private"}, {"motor_vehicle", "permissive"}}, 0},
        {{{"access", "destination"}}, kBarred},
        {{{"access", "permissive"}}, 0},
        {{{"motor_vehicle", "yes"}}, 0},
    };
    Extract e;
    int64_t id = 100;
    for (const Case &c : kCases) {
        Tags tags = c.tags;
        tags["highway"] = "service";
        e.way(id, e.row(0, static_cast<int>(id) * 2, 3), tags);
        ++id;
    }
    e.way(900, e.row(0, 1000, 3), {{"highway", "footway"}, {"motorcar", "no"}});
    e.way(901, e.row(0, 1002, 3), {{"highway", "motorway"}, {"access", "no"}}); // one-way implied, closed still
    osmimport::Import im = e.run();
    id = 100;
    for (const Case &c : kCases) {
        std::string tags;
        for (const auto &[k, v] : c.tags) tags += k + "=" + v + " ";
        SCOPED_TRACE(tags);
        auto segs = segmentsOf(im, id++);
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0]->flags & (kClosed | kBarred), c.flags);
    }
    EXPECT_TRUE(segmentsOf(im, 900).empty());
    ASSERT_EQ(segmentsOf(im, 901).size(), 1u);
    EXPECT_EQ(segmentsOf(im, 901)[0]->flags & (kClosed | kBarred), kClosed);
}

// A ring of a roundabout with two roads meeting it, a long way, and a major road: splits,
// roundabout junctions, the major network's twins.
TEST(OsmImportRoads, WaysSplitAtJunctionsAndEveryFifteenShapePoints)
{
    Extract e;
    std::vector<int64_t> ring = {e.node(10, 10), e.node(11, 9), e.node(12, 10), e.node(11, 11)};
    ring.push_back(ring.front());
    e.way(1, ring, {{"highway", "primary"}, {"junction", "roundabout"}, {"name", "Rond-Point du Portier"}});
    std::vector<int64_t> west = e.row(0, 10, 10); // ends on the ring's first node
    west.back() = ring[0];
    e.way(2, west, {{"highway", "residential"}, {"name", "Rue Grimaldi"}});
    std::vector<int64_t> longWay = e.row(12, 10, 40);
    longWay.front() = ring[2];
    e.way(3, longWay, {{"highway", "primary"}, {"ref", "D 6007"}});
    std::vector<int64_t> alone = {e.node(0, 50), e.node(1, 51), e.node(2, 50), e.node(1, 49)};
    alone.push_back(alone.front());
    e.way(4, alone, {{"highway", "residential"}, {"junction", "roundabout"}}); // a ring meeting nothing
    osmimport::Import im = e.run();
    const mapgen::RoadMap &m = im.roads;

    for (const mapgen::Segment &s : m.segments) {
        EXPECT_NE(s.end1, s.end2);
        EXPECT_LE(s.shape.size(), static_cast<size_t>(FMT_SEG_MAX_SHAPE));
    }
    EXPECT_EQ(segmentsOf(im, 1).size(), 2u); // cut at the two roads that meet it
    EXPECT_EQ(segmentsOf(im, 3).size(), 3u); // 39 steps: 16 + 16 + 7
    EXPECT_EQ(segmentsOf(im, 4).size(), 2u); // cut in the middle so that no segment is a loop
    EXPECT_EQ(segmentsOf(im, 3)[0]->name1, "");
    EXPECT_EQ(segmentsOf(im, 3)[0]->name2, "#D6007");
    EXPECT_EQ(segmentsOf(im, 2)[0]->name1, "GRIMALDI$RUE");
    // The junction flag where the ring meets other roads, nowhere else.
    std::set<int64_t> flagged;
    for (const auto &[osm, n] : im.osmNodes)
        if (m.nodes[static_cast<size_t>(n)].extraFlags & FMT_NODE_ROUNDABOUT_LIKE) flagged.insert(osm);
    EXPECT_EQ(flagged, (std::set<int64_t>{ring[0], ring[2]}));
    // On level 1 the residential road is gone: only the primary road leaves the ring there.
    auto twinFlags = [&](int64_t osm) { return m.nodes[static_cast<size_t>(m.nodes[static_cast<size_t>(im.osmNodes.at(osm))].twin)].extraFlags; };
    EXPECT_FALSE(twinFlags(ring[0]) & FMT_NODE_ROUNDABOUT_LIKE);
    EXPECT_TRUE(twinFlags(ring[2]) & FMT_NODE_ROUNDABOUT_LIKE);

    // Classes 0-2 again on level 1, between twins at the same places.
    int major0 = 0, level1 = 0;
    for (const mapgen::Segment &s : m.segments) {
        const mapgen::Node &a = m.nodes[static_cast<size_t>(s.end1)];
        if (a.level == 1) {
            ++level1;
            EXPECT_LE(s.roadClass, 2);
            ASSERT_GE(a.twin, 0);
            EXPECT_EQ(m.nodes[static_cast<size_t>(a.twin)].twin, s.end1);
            EXPECT_EQ(m.nodes[static_cast<size_t>(a.twin)].pos, a.pos);
            EXPECT_EQ(m.nodes[static_cast<size_t>(a.twin)].level, 0);
        } else if (s.roadClass <= 2) {
            ++major0;
        }
    }
    EXPECT_EQ(level1, major0);
    EXPECT_EQ(level1, 5);
    // The basemap keeps classes 0-3 only, with no more shape than the road map.
    EXPECT_EQ(im.basemap.segments.size(), 5u);
    mapgen::RoadMap copy = im.roads, base = im.basemap;
    EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
    EXPECT_NO_THROW(mapgen::writeRoadMap(base));
}

// A mini roundabout painted on a junction is a roundabout to guidance: its node carries the
// roundabout-like flag on both network levels; one on no road is reported.
TEST(OsmImportRoads, AMiniRoundaboutMarksItsJunctionRoundaboutLike)
{
    Extract e;
    std::vector<int64_t> main = e.row(0, 0, 5), plain = e.row(0, 10, 5);
    main[2] = e.node(2, 0, {{"highway", "mini_roundabout"}});
    e.way(1, main, {{"highway", "primary"}, {"name", "Boulevard du Larvotto"}});
    e.way(2, {main[2], e.node(2, 3)}, {{"highway", "residential"}});
    e.way(3, {e.node(2, -3), main[2]}, {{"highway", "residential"}});
    e.way(4, plain, {{"highway", "primary"}});
    e.way(5, {plain[2], e.node(2, 13)}, {{"highway", "residential"}});
    int64_t alone = e.node(9, 9, {{"highway", "mini_roundabout"}});
    osmimport::Import im = e.run();
    const mapgen::RoadMap &m = im.roads;
    auto node = [&](int64_t osm) -> const mapgen::Node & { return m.nodes[static_cast<size_t>(im.osmNodes.at(osm))]; };
    EXPECT_TRUE(node(main[2]).extraFlags & FMT_NODE_ROUNDABOUT_LIKE);
    ASSERT_GE(node(main[2]).twin, 0);
    EXPECT_TRUE(m.nodes[static_cast<size_t>(node(main[2]).twin)].extraFlags & FMT_NODE_ROUNDABOUT_LIKE);
    EXPECT_FALSE(node(plain[2]).extraFlags & FMT_NODE_ROUNDABOUT_LIKE) << "a crossroads painted as none";
    EXPECT_TRUE(reported(im, 'n', alone, "road", "on no road"));
    mapgen::RoadMap copy = im.roads;
    EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
}

// A small ring S (10,10), E (11,11), N (10,12), W (9,11), anticlockwise as drawn unless
// `clockwise`, a road out of each of E, N and W, and the ways of the test at S.
struct RingExtract : Extract {
    int64_t s, east, n, west;
    RingExtract(Tags ring, bool clockwise)
    {
        s = node(10, 10), east = node(11, 11), n = node(10, 12), west = node(9, 11);
        std::vector<int64_t> round =
            clockwise ? std::vector<int64_t>{s, west, n, east, s} : std::vector<int64_t>{s, east, n, west, s};
        way(1, round, ring);
        way(2, {east, node(14, 11)}, {{"highway", "residential"}});
        way(3, {n, node(10, 15)}, {{"highway", "residential"}});
        way(4, {west, node(6, 11)}, {{"highway", "residential"}});
    }
};

bool ringSegments(const osmimport::Import &im, int64_t way)
{
    auto segs = segmentsOf(im, way);
    return !segs.empty() && std::all_of(segs.begin(), segs.end(),
                                        [](const mapgen::Segment *g) { return (g->flags & FMT_SEG_ROUNDABOUT) != 0; });
}

// A ring is a ring however it is tagged or drawn: junction=circular like a roundabout, a road of
// unknown kind leaving it is a road, and ring pieces whose gap a one-way link closes (a turbo
// roundabout) make one ring with the link; a link that closes no gap stays a road.
TEST(OsmImportRings, CircularRingsUnknownRoadsAndLinksBetweenPieces)
{
    {
        RingExtract e({{"highway", "primary"}, {"junction", "circular"}}, false);
        e.way(5, {e.s, e.node(10, 7)}, {{"highway", "road"}});
        osmimport::Import im = e.run();
        EXPECT_TRUE(ringSegments(im, 1));
        ASSERT_EQ(segmentsOf(im, 5).size(), 1u);
        EXPECT_EQ(segmentsOf(im, 5)[0]->roadClass, 5);
        EXPECT_TRUE(im.roads.nodes[static_cast<size_t>(im.osmNodes.at(e.east))].extraFlags & FMT_NODE_ROUNDABOUT_LIKE);
    }
    struct Case {
        const char *what;
        Tags link;
        bool gap;      // the pieces leave a gap between N and W
        bool ringLink; // the link is driven as the ring
    } const kCases[] = {
        {"a named one-way link closing the gap",
         {{"highway", "primary"}, {"oneway", "yes"}, {"name", "Voie"}},
         true,
         true},
        {"a link cars may drive either way", {{"highway", "primary"}, {"name", "Voie"}}, true, false},
        {"a one-way link beside a closed ring", {{"highway", "primary"}, {"oneway", "yes"}}, false, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Extract e;
        int64_t s = e.node(10, 10), east = e.node(11, 11), n = e.node(10, 12), west = e.node(9, 11);
        Tags ring = {{"highway", "primary"}, {"junction", "roundabout"}};
        e.way(1, {s, east, n}, ring);
        e.way(2, c.gap ? std::vector<int64_t>{west, s} : std::vector<int64_t>{n, west, s}, ring);
        e.way(3, {n, west}, c.link);
        for (int64_t k : {east, n, west})
            e.way(10 + k, {k, e.node(20 + static_cast<int>(k), 30)}, {{"highway", "residential"}});
        osmimport::Import im = e.run();
        EXPECT_TRUE(ringSegments(im, 1) && ringSegments(im, 2));
        EXPECT_EQ(ringSegments(im, 3), c.ringLink);
    }
}

// A ring of eight nodes drawn anticlockwise from the south, named Place Ronde, roads out of S, E,
// N and W; and a way from its north-east node to its south-west one (or from E out and back to
// NE outside it): a one-way lane named as the ring through its inside is part of it (a turbo
// roundabout's lane, no exit), anything else a road.
TEST(OsmImportRings, AOneWayLaneNamedAsItsRingAcrossItIsPartOfIt)
{
    struct Case {
        const char *what;
        Tags lane;
        bool outside; // from E out of the ring and back to NE
        bool ringLane;
    } const kCases[] = {
        {"named as the ring, one-way", {{"highway", "primary"}, {"oneway", "yes"}, {"name", "Place Ronde"}}, false, true},
        {"drawn from its far end", {{"highway", "primary"}, {"oneway", "-1"}, {"name", "Place Ronde"}}, false, true},
        {"named otherwise", {{"highway", "primary"}, {"oneway", "yes"}, {"name", "Voie"}}, false, false},
        {"unnamed", {{"highway", "primary"}, {"oneway", "yes"}}, false, false},
        {"two-way", {{"highway", "primary"}, {"name", "Place Ronde"}}, false, false},
        {"outside the ring", {{"highway", "primary"}, {"oneway", "yes"}, {"name", "Place Ronde"}}, true, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Extract e;
        int64_t s = e.node(10, 6), se = e.node(13, 7), east = e.node(14, 10), ne = e.node(13, 13), n = e.node(10, 14),
                nw = e.node(7, 13), west = e.node(6, 10), sw = e.node(7, 7);
        e.way(1, {s, se, east, ne, n, nw, west, sw, s},
              {{"highway", "primary"}, {"junction", "roundabout"}, {"name", "Place Ronde"}});
        e.way(2, {s, e.node(10, 2)}, {{"highway", "residential"}});
        e.way(3, {east, e.node(18, 10)}, {{"highway", "residential"}});
        e.way(4, {n, e.node(10, 18)}, {{"highway", "residential"}});
        e.way(5, {west, e.node(2, 10)}, {{"highway", "residential"}});
        // oneway=-1: driven from SW through the inside to NE.
        e.way(6, c.outside ? std::vector<int64_t>{east, e.node(17, 14), ne} : std::vector<int64_t>{ne, e.node(10, 11), sw},
              c.lane);
        osmimport::Import im = e.run();
        EXPECT_TRUE(ringSegments(im, 1));
        EXPECT_EQ(ringSegments(im, 6), c.ringLane);
        EXPECT_FALSE(ringSegments(im, 3));
        mapgen::RoadMap copy = im.roads;
        EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
    }
}

// A one-way road into a ring node and another out of it: the turn from one to the other is made by
// going round, unless the road out comes before the ring goes on (on the side the ring turns away
// from); either way the ring is drawn, and wherever the extract's traffic keeps.
TEST(OsmImportRings, ARoadInAndARoadOutAtOneNodeAreJoinedRoundTheRing)
{
    struct Case {
        bool clockwise;
        int inX, outX; // the road in from (inX, 7), the road out to (outX, 7); S at (10, 10)
        bool banned;
    } const kCases[] = {
        {false, 11, 9, true},  // in from the right of the way out: all the way round
        {false, 9, 11, false}, // out before the ring goes on
        {true, 9, 11, true},
        {true, 11, 9, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.clockwise ? "clockwise" : "anticlockwise") << " in " << c.inX);
        RingExtract e({{"highway", "primary"}, {"junction", "roundabout"}}, c.clockwise);
        e.way(5, {e.node(c.inX, 7), e.s}, {{"highway", "residential"}, {"oneway", "yes"}});
        e.way(6, {e.s, e.node(c.outX, 7)}, {{"highway", "residential"}, {"oneway", "yes"}});
        osmimport::Import im = e.run();
        std::vector<std::vector<int>> bans;
        for (int k : im.ringTurns) {
            const mapgen::Manoeuvre &mv = im.roads.manoeuvres[static_cast<size_t>(k)];
            EXPECT_EQ(mv.kind, 2);
            EXPECT_EQ(mv.node, im.osmNodes.at(e.s));
            bans.push_back(mv.segments);
        }
        int in = im.ways.at(5).segments.front(), out = im.ways.at(6).segments.front();
        std::vector<std::vector<int>> expected;
        if (c.banned) expected.push_back({in, out});
        EXPECT_EQ(bans, expected);
        mapgen::RoadMap copy = im.roads;
        EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
    }
}

// The side of the road the card keeps: that of the national boundary holding most of its road
// nodes, its driving_side when it says, else its ISO 3166-1 code; with no closed boundary over
// the roads, left only when every national boundary present keeps left.
TEST(OsmImportRings, TheCardKeepsTheSideOfTheCountryItsRoadsLieIn)
{
    struct Country {
        Tags tags;
        int from, to; // the boundary's square from (from, from) to (to, to); closed unless from < 0
    };
    auto gb = Tags{{"ISO3166-1", "GB"}}, fr = Tags{{"ISO3166-1", "FR"}};
    struct Case {
        const char *what;
        std::vector<Country> countries;
        bool left;
    } const kCases[] = {
        {"no country", {}, false},
        {"in Great Britain", {{gb, 0, 30}}, true},
        {"its code in small letters", {{{{"ISO3166-1", "gb"}}, 0, 30}}, true},
        {"the alpha2 code alone", {{{{"ISO3166-1:alpha2", "JP"}}, 0, 30}}, true},
        {"in France", {{fr, 0, 30}}, false},
        {"driving_side over the code", {{{{"ISO3166-1", "GB"}, {"driving_side", "right"}}, 0, 30}}, false},
        {"driving_side without a code", {{{{"driving_side", "left"}}, 0, 30}}, true},
        // The ring's 4 nodes in one, all 9 road nodes in the other.
        {"most roads in Great Britain", {{gb, 5, 40}, {fr, 8, 13}}, true},
        {"most roads in France", {{gb, 8, 13}, {fr, 5, 40}}, false},
        {"clipped, every country keeping left", {{gb, -1, 0}}, true},
        {"clipped, one country keeping right", {{gb, -1, 0}, {fr, -1, 0}}, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        RingExtract e({{"highway", "primary"}, {"junction", "roundabout"}}, true);
        e.way(7, {e.s, e.node(10, 7)}, {{"highway", "residential"}, {"driving_side", "right"}});
        int64_t id = 1000;
        for (const Country &k : c.countries) {
            int lo = k.from < 0 ? 0 : k.from, hi = k.from < 0 ? 30 : k.to;
            std::vector<int64_t> edge = {e.node(lo, lo), e.node(hi, lo), e.node(hi, hi), e.node(lo, hi)};
            if (k.from >= 0) edge.push_back(edge.front());
            e.way(id, edge, {});
            Tags tags = k.tags;
            tags["boundary"] = "administrative";
            tags["admin_level"] = "2";
            tags["type"] = "boundary";
            e.relation(id, {{'w', id, "outer"}}, tags);
            ++id;
        }
        osmimport::Import im = e.run();
        EXPECT_EQ((im.roads.flags & FMT_RGI_FLAG_LEFT_HAND) != 0, c.left);
        EXPECT_EQ((im.basemap.flags & FMT_RGI_FLAG_LEFT_HAND) != 0, c.left);
        EXPECT_EQ(reported(im, 'w', 7, "road", "driving_side=right where the card keeps left"), c.left);
    }
}

// An extract cut from a city holds no national boundary: the card keeps the side of the country
// its roads lie in. Each side here is the country's own traffic rule, written down apart from
// the outlines; the places lie inland, on a coast the coarse outline cuts off (Mumbai,
// Singapore, Hong Kong) and either side of a border between the two sides (Dover and Calais,
// Hong Kong and Shenzhen, Nong Khai and Vientiane).
TEST(OsmImportRings, WithoutANationalBoundaryTheCardKeepsTheSideOfWhereItsRoadsLie)
{
    struct Case {
        const char *city;
        double lat, lon;
        bool left;
    } const kCases[] = {
        {"Bristol", 51.4560, -2.5952, true},     {"Melbourne", -37.8136, 144.9631, true},
        {"Singapore", 1.2903, 103.8519, true},   {"Hong Kong", 22.2820, 114.1588, true},
        {"Shenzhen", 22.5431, 114.0579, false},  {"Dover", 51.1279, 1.3134, true},
        {"Calais", 50.9513, 1.8587, false},      {"Mumbai", 18.9388, 72.8354, true},
        {"Tokyo", 35.6812, 139.7671, true},      {"Dublin", 53.3498, -6.2603, true},
        {"Nong Khai", 17.8783, 102.7420, true},  {"Vientiane", 17.9757, 102.6331, false},
        {"Helsinki", 60.1699, 24.9384, false},   {"New York", 40.7128, -74.0060, false},
        {"Valletta", 35.8989, 14.5146, true},    {"Auckland", -36.8485, 174.7633, true},
        {"Nairobi", -1.2921, 36.8219, true},     {"Kinshasa", -4.4419, 15.2663, false},
        {"Georgetown", 6.8013, -58.1551, true},  {"Paramaribo", 5.8520, -55.2038, true},
        {"Cayenne", 4.9224, -52.3135, false},    {"Moscow", 55.8120, 37.5827, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.city);
        Extract e;
        int32_t x = static_cast<int32_t>(std::lround(c.lon * 100000)), y = static_cast<int32_t>(std::lround(c.lat * 100000));
        e.d.boxMin = {x - 1000, y - 1000};
        e.d.boxMax = {x + 1000, y + 1000};
        // A small crossroads, 200 m each way.
        int64_t j = e.next++, ends[4];
        e.d.locations[j] = {x, y};
        const int dx[4] = {200, -200, 0, 0}, dy[4] = {0, 0, 200, -200};
        for (int k = 0; k < 4; ++k) {
            ends[k] = e.next++;
            e.d.locations[ends[k]] = {x + dx[k], y + dy[k]};
            e.way(10 + k, {j, ends[k]}, {{"highway", "residential"}});
        }
        osmimport::Import im = e.run();
        EXPECT_EQ((im.roads.flags & FMT_RGI_FLAG_LEFT_HAND) != 0, c.left);
        EXPECT_EQ((im.basemap.flags & FMT_RGI_FLAG_LEFT_HAND) != 0, c.left);
        EXPECT_EQ(im.drivingSide.rfind(c.left ? "left, by where its roads lie" : "right, by where its roads lie", 0), 0u)
            << im.drivingSide;
    }
}

TEST(OsmImportRoads, ANodeOfMoreThanFifteenRoadsKeepsTheFifteenMostImportant)
{
    Extract e;
    int64_t centre = e.node(50, 50);
    for (int k = 0; k < 17; ++k) {
        const char *hw = k < 2 ? "track" : "tertiary";
        e.way(10 + k, {centre, e.node(50 + (k % 6) - 3, 60 + k)}, {{"highway", hw}});
    }
    osmimport::Import im = e.run();
    EXPECT_TRUE(segmentsOf(im, 10).empty());
    EXPECT_TRUE(segmentsOf(im, 11).empty());
    EXPECT_TRUE(reported(im, 'w', 10, "node", "more than 15 roads"));
    EXPECT_TRUE(reported(im, 'w', 11, "node", "more than 15 roads"));
    for (int k = 2; k < 17; ++k) EXPECT_EQ(segmentsOf(im, 10 + k).size(), 1u) << k;
    mapgen::RoadMap copy = im.roads;
    EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
}

// Traffic signals and stop signs become node flags that the card carries: one within a way cuts
// it there, one on a junction stays on it, one a few metres from a junction goes onto it, a primary road's twin on the major network carries its
// flag too, one on no road is reported.
TEST(OsmImportRoads, TrafficSignalsAndStopSignsMarkTheirRoadNodes)
{
    Extract e;
    std::vector<int64_t> main = e.row(0, 0, 5), side = {e.node(2, 1), e.node(2, 2)};
    main[1] = e.node(1, 0, {{"highway", "traffic_signals"}});
    side[0] = e.node(2, 1, {{"highway", "stop"}});
    main[2] = e.node(2, 0, {{"highway", "traffic_signals"}, {"crossing", "traffic_signals"}});
    int64_t stopLine = e.node(2, 0, {{"highway", "stop"}}); // about 16 m east of the junction
    e.d.locations[stopLine].x += 20;
    main.insert(main.begin() + 3, stopLine);
    e.way(1, main, {{"highway", "primary"}, {"name", "Boulevard Albert 1er"}});
    e.way(2, {main[2], side[0], side[1]}, {{"highway", "residential"}});
    int64_t alone = e.node(9, 9, {{"highway", "traffic_signals"}});
    int64_t giveWay = e.node(8, 8, {{"highway", "give_way"}});
    osmimport::Import im = e.run();
    const mapgen::RoadMap &m = im.roads;
    auto flags = [&](int64_t osm) {
        auto it = im.osmNodes.find(osm);
        return it == im.osmNodes.end() ? -1 : m.nodes[static_cast<size_t>(it->second)].extraFlags & 0x6000;
    };
    struct Case {
        const char *what;
        int64_t osm;
        int flags;
    } const cases[] = {
        {"signals within the way", main[1], FMT_NODE_SIGNALS},
        {"signals on the junction, a stop sign just beside it", main[2], FMT_NODE_SIGNALS | FMT_NODE_STOP},
        {"the stop sign beside the junction", stopLine, -1},
        {"stop sign within the side road", side[0], FMT_NODE_STOP},
        {"a plain node within the way", main[4], -1},
        {"signals on no road", alone, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(flags(c.osm), c.flags) << c.what;
    EXPECT_EQ(segmentsOf(im, 1).size(), 3u) << "cut at the signals and the junction";
    EXPECT_EQ(segmentsOf(im, 2).size(), 2u) << "cut at the stop sign";
    const mapgen::Node &junction = m.nodes[static_cast<size_t>(im.osmNodes.at(main[1]))];
    ASSERT_GE(junction.twin, 0);
    EXPECT_EQ(m.nodes[static_cast<size_t>(junction.twin)].extraFlags & 0x6000, FMT_NODE_SIGNALS);
    EXPECT_TRUE(reported(im, 'n', alone, "road", "on no road"));
    EXPECT_FALSE(reported(im, 'n', giveWay, "road", "")) << "a give-way sign is no wait of its own";
    mapgen::RoadMap copy = im.roads;
    EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
}

// Every kind of bad input is reported with its id, and the writer takes what remains.
TEST(OsmImportBadInput, IsReportedAndTheWriterAcceptsWhatRemains)
{
    Extract e;
    std::vector<int64_t> main = e.row(0, 0, 5);
    e.way(1, main, {{"highway", "residential"}, {"name", "Rue Grimaldi"}});
    e.way(2, {main[1]}, {{"highway", "residential"}});                                     // one node
    e.way(3, {main[2], main[2], e.node(2, 3)}, {{"highway", "residential"}});              // repeated node
    e.way(4, std::vector<int64_t>(main.rbegin(), main.rend()), {{"highway", "residential"}}); // duplicate
    e.way(5, {main[3], 999999, e.node(3, 4)}, {{"highway", "service"}});                   // missing node
    e.way(6, {main[4], e.node(4, -3)}, {{"highway", "residential"}, {"name", std::string(90, 'z')}});
    e.way(7, {main[0], e.node(0, -3)}, {{"highway", "residential"}, {"name", "Ulica \xC5\x81odz"}});
    int64_t far = e.node(2, 40);
    e.way(8, {far, e.node(3, 40)}, {{"highway", "residential"}}); // meets nothing
    // Restrictions: ways that do not meet, a missing member, one of unknown kind, good ones.
    e.relation(20, {{'w', 1, "from"}, {'n', main[4], "via"}, {'w', 8, "to"}}, {{"type", "restriction"}, {"restriction", "no_left_turn"}});
    e.relation(21, {{'w', 1, "from"}, {'n', main[4], "via"}, {'w', 77777, "to"}}, {{"type", "restriction"}, {"restriction", "no_right_turn"}});
    e.relation(22, {{'w', 6, "from"}, {'n', main[4], "via"}, {'w', 1, "to"}}, {{"type", "restriction"}, {"restriction", "maybe_turn"}});
    e.relation(23, {{'w', 6, "from"}, {'n', main[4], "via"}, {'w', 1, "to"}}, {{"type", "restriction"}, {"restriction", "no_right_turn"}});
    e.relation(24, {{'w', 7, "from"}, {'n', main[0], "via"}, {'w', 1, "to"}}, {{"type", "restriction"}, {"restriction", "only_left_turn"}});
    e.relation(25, {{'w', 1, "from"}, {'n', main[2], "via"}, {'w', 3, "to"}}, {{"type", "restriction"}, {"restriction", "no_u_turn"}}); // runs on
    // Addresses: placed, without digits, of an unknown street, too far, without a street.
    int64_t placed = e.node(1, 1, {{"addr:housenumber", "12bis"}, {"addr:street", "Rue Grimaldi"}});
    int64_t letters = e.node(1, 1, {{"addr:housenumber", "A"}, {"addr:street", "Rue Grimaldi"}});
    int64_t unknown = e.node(1, 1, {{"addr:housenumber", "3"}, {"addr:street", "Rue Inconnue"}});
    int64_t distant = e.node(2, 300, {{"addr:housenumber", "5"}, {"addr:street", "Rue Grimaldi"}});
    e.node(1, 1, {{"addr:housenumber", "7"}});
    // A boundary whose ring does not close and that no place node stands for.
    std::vector<int64_t> open = {e.node(-10, -10), e.node(10, -10), e.node(10, 10)};
    e.way(50, open, {});
    e.relation(30, {{'w', 50, "outer"}, {'w', 51, "outer"}}, {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "8"}, {"name", "Nulle Part"}});
    // A ring that crosses itself (a bow tie).
    std::vector<int64_t> bow = {e.node(20, 20), e.node(30, 30), e.node(30, 20), e.node(20, 30)};
    bow.push_back(bow.front());
    e.way(52, bow, {});
    e.relation(31, {{'w', 52, "outer"}}, {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "10"}, {"name", "Noeud"}});

    osmimport::Import im = e.run();
    struct Expected {
        char kind;
        int64_t id;
        const char *stage, *why;
    } const kExpected[] = {
        {'w', 2, "road", "fewer than two nodes"},
        {'w', 3, "road", "repeated node"},
        {'w', 4, "road", "duplicate"},
        {'w', 5, "road", "node 999999 missing"},
        {'w', 6, "name", "cut to 71 bytes"},
        {'w', 7, "name", "written as ULICA LODZ"},
        {'r', 20, "restriction", "does not meet"},
        {'r', 21, "restriction", "way 77777 is no imported road"},
        {'r', 22, "restriction", "unknown kind"},
        {'r', 25, "restriction", "runs on through the via point"},
        {'n', letters, "address", "does not start with digits"},
        {'n', unknown, "address", "no imported road of that name"},
        {'n', distant, "address", "within 150 m"},
        {'r', 30, "place", "left out"},
        {'r', 31, "place", "crosses itself"},
    };
    for (const Expected &x : kExpected) EXPECT_TRUE(reported(im, x.kind, x.id, x.stage, x.why)) << x.kind << x.id << " " << x.why;
    EXPECT_EQ(segmentsOf(im, 3).size(), 1u); // repaired, kept
    EXPECT_EQ(segmentsOf(im, 5).size(), 1u);
    EXPECT_TRUE(segmentsOf(im, 2).empty());
    EXPECT_TRUE(segmentsOf(im, 4).empty());

    ASSERT_EQ(im.restrictions.size(), 2u);
    EXPECT_EQ(im.restrictions[0].first, 23);
    EXPECT_EQ(im.restrictions[1].first, 24);
    const mapgen::Manoeuvre &ban = im.roads.manoeuvres[static_cast<size_t>(im.restrictions[0].second)];
    const mapgen::Manoeuvre &only = im.roads.manoeuvres[static_cast<size_t>(im.restrictions[1].second)];
    EXPECT_EQ(ban.kind, 2);
    EXPECT_EQ(only.kind, 1);
    EXPECT_EQ(ban.node, im.osmNodes.at(main[4]));
    EXPECT_EQ(only.node, im.osmNodes.at(main[0]));
    EXPECT_EQ(ban.segments, (std::vector<int>{im.ways.at(6).segments[0], im.ways.at(1).segments.back()}));

    ASSERT_EQ(im.addresses.size(), 1u);
    EXPECT_EQ(im.addresses[0].id, placed);
    EXPECT_EQ(im.addresses[0].number, 12);
    const mapgen::Segment &street = im.roads.segments[static_cast<size_t>(im.addresses[0].segment)];
    EXPECT_TRUE(street.hasHouseNumbers);
    EXPECT_EQ(street.house[0].first, 12); // north of a way running east: its left, side 0
    EXPECT_EQ(street.house[1].first, 0);

    mapgen::RoadMap roads = im.roads;
    EXPECT_NO_THROW(mapgen::writeRoadMap(roads));
    EXPECT_TRUE(im.basemap.segments.empty()); // no road of classes 0-3: no basemap file
}

// Per side, the number nearest end 1 comes first; one that lies outside that range would not be
// found by number, so it is reported rather than placed.
TEST(OsmImportHouseNumbers, SidesTakeTheirEndsNumbersAndReportStragglers)
{
    Extract e;
    e.way(1, e.row(0, 0, 2), {{"highway", "residential"}, {"name", "Rue Basse"}});
    // North side (left, 0) from west to east: 2, 10, 4; south side (right, 1): 3, 6.
    int64_t n2 = e.node(0, 0), n10 = e.node(0, 0), n4 = e.node(0, 0), s3 = e.node(0, 0), s6 = e.node(0, 0);
    auto at = [&](int64_t id, int dx, int dy, const char *number) {
        e.d.locations[id] = {740000 + dx, 4370000 + dy};
        e.d.nodeTags[id] = {{"addr:housenumber", number}, {"addr:street", "Rue Basse"}};
    };
    at(n2, 10, 20, "2");
    at(n10, 50, 20, "10");
    at(n4, 90, 20, "4");
    at(s3, 20, -20, "3");
    at(s6, 80, -20, "6");
    osmimport::Import im = e.run();
    const mapgen::Segment &s = *segmentsOf(im, 1)[0];
    EXPECT_EQ(s.house[0].first, 2);
    EXPECT_EQ(s.house[0].last, 4);
    EXPECT_FALSE(s.house[0].mixed);
    EXPECT_EQ(s.house[1].first, 3);
    EXPECT_EQ(s.house[1].last, 6);
    EXPECT_TRUE(s.house[1].mixed);
    EXPECT_TRUE(reported(im, 'n', n10, "address", "outside the range"));
    std::set<int64_t> placed;
    for (const osmimport::PlacedAddress &a : im.addresses) placed.insert(a.id);
    EXPECT_EQ(placed, (std::set<int64_t>{n2, n4, s3, s6}));
}

// Address objects: nodes, buildings (at their box's centre) and the houses of an
// associatedStreet relation, which names the street for members that do not.
TEST(OsmImportHouseNumbers, AddressesComeFromNodesBuildingsAndAssociatedStreets)
{
    Extract e;
    e.way(1, e.row(0, 0, 2), {{"highway", "residential"}, {"name", "Rue Basse"}});
    int64_t shop = e.node(0, 0, {{"addr:housenumber", "1"}, {"addr:street", "Rue Basse"}});
    e.d.locations[shop] = {740010, 4369980};
    std::vector<int64_t> corners = {e.node(0, 0), e.node(0, 0), e.node(0, 0), e.node(0, 0)};
    const mapgen::Point kCorners[] = {{740040, 4370010}, {740060, 4370010}, {740060, 4370030}, {740040, 4370030}};
    for (size_t k = 0; k < 4; ++k) e.d.locations[corners[k]] = kCorners[k];
    std::vector<int64_t> outline = corners;
    outline.push_back(corners[0]);
    e.way(2, outline, {{"building", "yes"}, {"addr:housenumber", "6"}, {"addr:street", "Rue Basse"}});
    int64_t house = e.node(0, 0, {{"addr:housenumber", "9"}});
    e.d.locations[house] = {740090, 4369980};
    e.relation(3, {{'w', 1, "street"}, {'n', house, "house"}, {'n', 424242, "house"}}, {{"type", "associatedStreet"}, {"name", "Rue Basse"}});
    osmimport::Import im = e.run();
    ASSERT_EQ(im.addresses.size(), 3u);
    std::map<int64_t, osmimport::PlacedAddress> byId;
    for (const osmimport::PlacedAddress &a : im.addresses) byId[a.id] = a;
    EXPECT_EQ(byId.at(shop).side, 1);
    EXPECT_EQ(byId.at(2).kind, 'w');
    EXPECT_EQ(byId.at(2).at, (mapgen::Point{740050, 4370020}));
    EXPECT_EQ(byId.at(2).side, 0);
    EXPECT_EQ(byId.at(house).number, 9);
    EXPECT_TRUE(reported(im, 'r', 3, "address", "house member n424242 missing"));
    const mapgen::Segment &s = *segmentsOf(im, 1)[0];
    EXPECT_EQ(s.house[1].first, 1);
    EXPECT_EQ(s.house[1].last, 9);
    EXPECT_EQ(s.house[0].first, 6);
}

// A restriction over via ways runs from the from way through every via segment to the to way.
TEST(OsmImportRestrictions, ViaWaysRunThroughTheirSegmentsInOrder)
{
    Extract e;
    std::vector<int64_t> from = e.row(0, 0, 3), via = e.row(2, 0, 3), to = {e.node(4, 0), e.node(4, 3)};
    via.front() = from.back();
    to.front() = via.back();
    std::vector<int64_t> reversedVia(via.rbegin(), via.rend()); // digitised against the turn
    e.way(1, from, {{"highway", "primary"}});
    e.way(2, reversedVia, {{"highway", "primary"}});
    e.way(3, to, {{"highway", "primary"}});
    e.way(4, {via[1], e.node(3, -2)}, {{"highway", "residential"}}); // cuts the via way in two
    e.relation(10, {{'w', 1, "from"}, {'w', 2, "via"}, {'w', 3, "to"}}, {{"type", "restriction"}, {"restriction", "no_left_turn"}});
    osmimport::Import im = e.run();
    ASSERT_EQ(im.restrictions.size(), 1u);
    const mapgen::Manoeuvre &mv = im.roads.manoeuvres[static_cast<size_t>(im.restrictions[0].second)];
    std::vector<int> viaSegments = im.ways.at(2).segments;
    ASSERT_EQ(viaSegments.size(), 2u);
    std::vector<int> expected = {im.ways.at(1).segments.back(), viaSegments[1], viaSegments[0], im.ways.at(3).segments.front()};
    EXPECT_EQ(mv.segments, expected);
    EXPECT_EQ(mv.node, im.osmNodes.at(from.back()));
    EXPECT_EQ(mv.kind, 2);
    // The same record at every node it passes: where the search forward takes its last segment,
    // where the search backward takes its first, and where a route may stop or meet in between;
    // the roads being primary ones, again on the major network over their twins.
    const mapgen::RoadMap &m = im.roads;
    auto twinSegment = [&](int g) {
        const mapgen::Segment &s = m.segments[static_cast<size_t>(g)];
        for (size_t t = 0; t < m.segments.size(); ++t)
            if (m.segments[t].end1 == m.nodes[static_cast<size_t>(s.end1)].twin &&
                m.segments[t].end2 == m.nodes[static_cast<size_t>(s.end2)].twin)
                return static_cast<int>(t);
        return -1;
    };
    std::vector<int> twins;
    for (int g : expected) twins.push_back(twinSegment(g));
    std::vector<int> holders;
    for (const mapgen::Manoeuvre &o : m.manoeuvres) {
        EXPECT_EQ(o.segments, m.nodes[static_cast<size_t>(o.node)].level == 0 ? expected : twins);
        holders.push_back(o.node);
    }
    std::vector<int> passed = {im.osmNodes.at(from.back()), im.osmNodes.at(via[1]), im.osmNodes.at(to.front())};
    for (size_t i = 0; i < 3; ++i) passed.push_back(m.nodes[static_cast<size_t>(passed[i])].twin);
    EXPECT_EQ(holders, passed);
}

// A no_exit through a via way to two ways is one manoeuvre per pair, each stored at every node
// it passes; one through a node no car passes, or through a via way that does, bans nothing a
// car could drive and is reported.
TEST(OsmImportRestrictions, EachPairThroughAViaWayIsAManoeuvreAndClosedNodesAreReported)
{
    Extract e;
    std::vector<int64_t> from = e.row(0, 0, 3), via = e.row(2, 0, 3);
    via.front() = from.back();
    int64_t north = e.node(4, 3), south = e.node(4, -3);
    e.way(1, from, {{"highway", "residential"}});
    e.way(2, via, {{"highway", "residential"}});
    e.way(3, {via.back(), north}, {{"highway", "residential"}});
    e.way(4, {south, via.back()}, {{"highway", "residential"}}); // drawn toward the via way
    e.relation(10, {{'w', 1, "from"}, {'w', 2, "via"}, {'w', 3, "to"}, {'w', 4, "to"}},
               {{"type", "restriction"}, {"restriction", "no_exit"}});
    // A bollard where a street meets a lane, and a gate closed to motor vehicles within a via way.
    std::vector<int64_t> street = e.row(0, 10, 3), lane = {e.node(2, 10), e.node(2, 13)};
    street[2] = lane[0] = e.node(2, 10, {{"barrier", "bollard"}});
    e.way(5, street, {{"highway", "residential"}});
    e.way(6, lane, {{"highway", "residential"}});
    e.relation(11, {{'w', 5, "from"}, {'n', lane[0], "via"}, {'w', 6, "to"}},
               {{"type", "restriction"}, {"restriction", "no_left_turn"}});
    std::vector<int64_t> gated = e.row(0, 20, 5);
    gated[2] = e.node(2, 20, {{"barrier", "gate"}, {"motor_vehicle", "no"}});
    e.way(7, {gated[0], gated[1]}, {{"highway", "residential"}});
    e.way(8, {gated[1], gated[2], gated[3]}, {{"highway", "residential"}});
    e.way(9, {gated[3], gated[4]}, {{"highway", "residential"}});
    e.relation(12, {{'w', 7, "from"}, {'w', 8, "via"}, {'w', 9, "to"}},
               {{"type", "restriction"}, {"restriction", "no_straight_on"}});
    osmimport::Import im = e.run();

    ASSERT_EQ(im.restrictions.size(), 2u);
    std::set<std::vector<int>> records;
    for (const mapgen::Manoeuvre &mv : im.roads.manoeuvres) {
        EXPECT_EQ(mv.kind, 2);
        records.insert(mv.segments);
    }
    int f = im.ways.at(1).segments.back(), v = im.ways.at(2).segments.front();
    std::set<std::vector<int>> expected = {{f, v, im.ways.at(3).segments.front()},
                                           {f, v, im.ways.at(4).segments.front()}};
    EXPECT_EQ(records, expected);
    EXPECT_EQ(im.roads.manoeuvres.size(), 4u) << "each at both nodes of the via way";
    EXPECT_TRUE(reported(im, 'r', 11, "restriction", "closed to cars"));
    EXPECT_TRUE(reported(im, 'r', 12, "restriction", "closed to cars"));
    mapgen::RoadMap copy = im.roads;
    EXPECT_NO_THROW(mapgen::writeRoadMap(copy));
}

// The card's list entry goes first and replaces an earlier one; the other entries stay.
// A closed square way of side `n` grid steps with its south-west corner at (x, y).
std::vector<int64_t> square(Extract &e, int x, int y, int n)
{
    std::vector<int64_t> ids = {e.node(x, y), e.node(x + n, y), e.node(x + n, y + n), e.node(x, y + n)};
    ids.push_back(ids.front());
    return ids;
}

mapgen::Point at(int x, int y) { return {740000 + 100 * x, 4370000 + 100 * y}; }

TEST(OsmImportAreas, ClassesFollowTheTagsAndHolesStayOpen)
{
    struct Case {
        Tags tags;
        int polyClass; // -1: no area
    } cases[] = {
        {{{"building", "yes"}}, 3},
        {{{"building", "yes"}, {"leisure", "park"}}, 3},
        {{{"building", "no"}, {"leisure", "park"}}, 1},
        {{{"leisure", "garden"}}, 1},
        {{{"natural", "water"}}, 2},
        {{{"leisure", "swimming_pool"}}, 2},
        {{{"landuse", "retail"}}, 4},
        {{{"landuse", "construction"}}, 5},
        {{{"leisure", "pitch"}}, 6},
        {{{"natural", "wood"}}, 13},
        {{{"landuse", "cemetery"}}, 15},
        {{{"natural", "beach"}}, 16},
        {{{"highway", "pedestrian"}, {"area", "yes"}}, -1},
    };
    Extract e;
    int64_t id = 100;
    for (size_t i = 0; i < std::size(cases); ++i) e.way(id++, square(e, 4 * static_cast<int>(i), 0, 2), cases[i].tags);
    // A forest of two outer ways (one drawn the other way round) around a clearing.
    std::vector<int64_t> north = {e.node(0, 20), e.node(10, 20), e.node(10, 30)}, south = {e.node(0, 30), north.front()};
    south.insert(south.begin(), north.back());
    std::reverse(south.begin(), south.end());
    e.way(200, north, {});
    e.way(201, south, {});
    e.way(202, square(e, 4, 24, 2), {});
    e.relation(1, {{'w', 200, "outer"}, {'w', 201, "outer"}, {'w', 202, "inner"}}, {{"type", "multipolygon"}, {"landuse", "forest"}});
    e.relation(2, {{'w', 200, "outer"}, {'w', 999, "outer"}}, {{"type", "multipolygon"}, {"natural", "water"}});
    e.way(203, {e.node(50, 50), e.node(52, 50), e.node(52, 52)}, {{"natural", "water"}});
    // A lake of 1500 vertices, more than a record holds: thinned, still water at its middle.
    std::vector<int64_t> lake;
    for (int i = 0; i < 1500; ++i) {
        lake.push_back(9000 + i);
        double a = 2 * M_PI * i / 1500;
        e.d.locations[9000 + i] = {at(70, 70).x + int32_t(std::lround(1500 * std::cos(a))), at(70, 70).y + int32_t(std::lround(1500 * std::sin(a)))};
    }
    lake.push_back(lake.front());
    e.way(204, lake, {{"natural", "water"}});

    osmimport::Import im = e.run();
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<int> expected;
        if (cases[i].polyClass >= 0) expected.push_back(cases[i].polyClass);
        EXPECT_EQ(areamodel::classesAt(im.areas, at(4 * static_cast<int>(i) + 1, 1)), expected) << "case " << i;
    }
    EXPECT_EQ(areamodel::classesAt(im.areas, at(2, 22)), std::vector<int>{13});
    EXPECT_TRUE(areamodel::classesAt(im.areas, at(5, 25)).empty()) << "the clearing is a hole";
    EXPECT_TRUE(reported(im, 'r', 2, "area", "member way 999 missing"));
    EXPECT_TRUE(reported(im, 'w', 203, "area", "does not close"));
    EXPECT_TRUE(reported(im, 'w', 204, "area", "thinned to 1023 vertices"));
    EXPECT_EQ(areamodel::classesAt(im.areas, at(70, 70)), std::vector<int>{2});
    EXPECT_EQ(areamodel::classesAt(im.areas, at(70, 84)), std::vector<int>{2}) << "the shore stays within a step or so";
    EXPECT_EQ(im.areas.version, 9);
    EXPECT_TRUE(im.areas.ownLand) << "the land the coast leaves is the map's own";
    EXPECT_NO_THROW(mapgen::writePolyMap(im.areas));
}

TEST(OsmImportAreas, TheSeaLiesOnTheWaterSideOfTheCoastline)
{
    // A coastline across the box at y = 50 in two ways, west to east (water south) or the
    // other way round, and a closed island south of it.
    for (bool westward : {false, true}) {
        SCOPED_TRACE(westward ? "westward" : "eastward");
        Extract e;
        std::vector<int64_t> coast;
        for (int x = 10; x <= 90; x += 10) coast.push_back(e.node(x, 50 + (x % 20 ? 3 : 0)));
        if (westward) std::reverse(coast.begin(), coast.end());
        e.way(1, std::vector<int64_t>(coast.begin(), coast.begin() + 5), {{"natural", "coastline"}});
        e.way(2, std::vector<int64_t>(coast.begin() + 4, coast.end()), {{"natural", "coastline"}});
        std::vector<int64_t> island = square(e, 40, 20, 4);
        std::reverse(island.begin(), island.end());
        e.way(3, island, {{"natural", "coastline"}});
        osmimport::Import im = e.run();
        std::vector<int> water = {2}, land = {14};
        EXPECT_EQ(areamodel::classesAt(im.areas, at(20, 20), true), westward ? land : water);
        EXPECT_EQ(areamodel::classesAt(im.areas, at(95, 5), true), westward ? land : water) << "a corner of the box";
        EXPECT_EQ(areamodel::classesAt(im.areas, at(20, 80), true), westward ? water : land);
        EXPECT_EQ(areamodel::classesAt(im.areas, at(5, 95), true), westward ? water : land);
        EXPECT_EQ(areamodel::classesAt(im.areas, at(42, 22), true), land) << "the island";
        // The sea and the land tile the box: each point lies in one of them, up to the box's edge.
        for (int x = 1; x < 100; x += 7)
            for (int y = 1; y < 100; y += 7)
                EXPECT_EQ(areamodel::classesAt(im.areas, at(x, y), true).size(), 1u) << x << "," << y;
        EXPECT_TRUE(im.areas.ownLand);
        EXPECT_NO_THROW(mapgen::writePolyMap(im.areas));
    }
}

TEST(OsmImportArcs, KindsPiecesAndBordersFollowTheTags)
{
    struct Case {
        Tags tags;
        int kind; // -1: no arc
    } cases[] = {
        {{{"natural", "coastline"}}, 0}, {{{"waterway", "stream"}}, 1},  {{{"railway", "rail"}}, 2},
        {{{"highway", "steps"}}, 3},     {{{"highway", "pedestrian"}}, 3}, {{{"highway", "residential"}}, -1},
        {{{"waterway", "riverbank"}}, -1},
    };
    Extract e;
    for (size_t i = 0; i < std::size(cases); ++i) e.way(static_cast<int64_t>(10 + i), e.row(0, 2 * static_cast<int>(i), 3), cases[i].tags);
    // A path of 600 nodes zigzagging over 5 km: three pieces that share their ends.
    std::vector<int64_t> path;
    for (int i = 0; i < 600; ++i) path.push_back(e.node(i % 50, 30 + i / 50 * 2 + i % 2));
    e.way(50, path, {{"highway", "path"}});
    e.way(51, {e.node(0, 60)}, {{"highway", "path"}});
    e.way(60, e.row(0, 70, 3), {});
    e.way(61, e.row(10, 70, 3), {});
    e.way(62, e.row(20, 70, 3), {});
    e.relation(1, {{'w', 60, "outer"}, {'w', 61, "outer"}}, {{"boundary", "administrative"}, {"admin_level", "8"}});
    e.relation(2, {{'w', 61, "outer"}, {'w', 999, "outer"}}, {{"boundary", "administrative"}, {"admin_level", "2"}});
    e.relation(3, {{'w', 62, "outer"}}, {{"boundary", "administrative"}, {"admin_level", "4"}});

    osmimport::Import im = e.run();
    std::vector<areamodel::WorldArc> arcs = areamodel::arcs(im.arcs);
    auto arcsFrom = [&](mapgen::Point first) {
        std::vector<const areamodel::WorldArc *> out;
        for (const auto &a : arcs)
            if (a.points.front() == first) out.push_back(&a);
        return out;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto found = arcsFrom(at(0, 2 * static_cast<int>(i)));
        ASSERT_EQ(found.size(), cases[i].kind < 0 ? 0u : 1u) << "case " << i;
        if (cases[i].kind >= 0) {
            EXPECT_EQ(found[0]->kind, cases[i].kind) << "case " << i;
            EXPECT_EQ(found[0]->points, (std::vector<mapgen::Point>{at(0, 2 * int(i)), at(1, 2 * int(i)), at(2, 2 * int(i))}));
        }
    }
    std::vector<mapgen::Point> joined, expected;
    for (int64_t n : path) expected.push_back(e.d.locations.at(n));
    for (mapgen::Point first = expected.front();;) {
        auto piece = arcsFrom(first);
        ASSERT_EQ(piece.size(), 1u);
        EXPECT_LE(piece[0]->points.size(), 256u);
        joined.insert(joined.end(), piece[0]->points.begin() + (joined.empty() ? 0 : 1), piece[0]->points.end());
        if (joined.size() >= expected.size()) break;
        first = joined.back();
    }
    EXPECT_EQ(joined, expected);
    size_t borders = static_cast<size_t>(std::count_if(arcs.begin(), arcs.end(), [](const auto &a) { return a.kind == 4; }));
    EXPECT_EQ(borders, 2u) << "ways 60 and 61 once each; level 4 is not drawn";
    EXPECT_TRUE(reported(im, 'r', 2, "arc", "member way 999 missing"));
    EXPECT_TRUE(reported(im, 'w', 51, "arc", "fewer than two"));
    EXPECT_NO_THROW(mapgen::writeArcMap(im.arcs));
}

TEST(OsmImportCard, TheMapListEntryGoesFirstOnceAndKeepsTheOthers)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("osmimport-list-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "curmaps.ini") << "[K000]\nDescription=NORDMARK 1\nEnabled=1\nMaps=K000R1.MAP\n\n"
                                          "[MONA]\nDescription=old\nEnabled=0\nMaps=MONAR1.MAP\n\n[0000B]\nMaps=K000RB.MAP\n";
    Extract e;
    e.way(1, e.row(0, 0, 3), {{"highway", "residential"}, {"name", "Rue Basse"}});
    for (int run = 0; run < 2; ++run) {
        osmimport::Import im = e.run();
        std::string error;
        ASSERT_TRUE(osmimport::writeImport(im, dir.string(), &error)) << error;
    }
    std::ifstream in(dir / "curmaps.ini");
    std::string list((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(list.rfind("[MONA]\nDescription=Monaco - Map data \xA9 OpenStreetMap contributors, ODbL 1.0\nEnabled=1\nMaps=MONAR1.MAP\n\n[K000]\n", 0), 0u) << list;
    EXPECT_EQ(list.find("[MONA]", 1), std::string::npos);
    EXPECT_EQ(list.find("old"), std::string::npos);
    EXPECT_NE(list.find("[0000B]\nMaps=K000RB.MAP\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "maps" / "MONAR1.MAP"));
    EXPECT_FALSE(fs::exists(dir / "maps" / "MONARB.MAP")); // no road of classes 0-3
    EXPECT_TRUE(fs::exists(dir / "maps" / "OSM.TXT"));
    // Without areas or lines there is no area entry; with a park and a path both maps are listed.
    EXPECT_EQ(list.find("[MONAA]"), std::string::npos);
    e.way(2, square(e, 0, 5, 2), {{"leisure", "park"}});
    e.way(3, e.row(0, 9, 2), {{"highway", "footway"}});
    osmimport::Import im = e.run();
    std::string error;
    ASSERT_TRUE(osmimport::writeImport(im, dir.string(), &error)) << error;
    std::ifstream again(dir / "curmaps.ini");
    list.assign((std::istreambuf_iterator<char>(again)), {});
    EXPECT_NE(list.find("\n\n[MONAA]\nDescription=Monaco - Map data \xA9 OpenStreetMap contributors, ODbL 1.0\nEnabled=1\n"
                        "Polys=MONAP1.MAP\nArcs=MONAA1.MAP\n\n[K000]\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("[MONAA]", list.find("[MONAA]") + 1), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "polys" / "MONAP1.MAP"));
    EXPECT_TRUE(fs::exists(dir / "arcs" / "MONAA1.MAP"));
    fs::remove_all(dir);
}

TEST(OsmImportCard, TheSameExtractGivesTheSameBytes)
{
    mapgen::MapImage first[4], second[4];
    for (mapgen::MapImage *images : {first, second}) {
        osmimport::Import im;
        std::string error;
        ASSERT_TRUE(osmimport::importOsm(KX_OSM_EXTRACT, im, &error)) << error;
        images[0] = mapgen::writeRoadMap(im.roads).image;
        images[1] = mapgen::writeRoadMap(im.basemap).image;
        images[2] = mapgen::writePolyMap(im.areas);
        images[3] = mapgen::writeArcMap(im.arcs);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_GT(first[k].file.size(), 1000u);
        EXPECT_TRUE(first[k].file == second[k].file) << k;
        EXPECT_TRUE(first[k].chk == second[k].chk) << k;
    }
    osmimport::Import none;
    std::string error;
    EXPECT_FALSE(osmimport::importOsm("/nonexistent/monaco.osm.pbf", none, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace

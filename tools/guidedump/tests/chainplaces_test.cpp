// Places on every node of a turn restriction's chain, on the cards of
// `tools/osmimport/tests/viawaycards.h` (a restriction via a node, via one way of two or three
// nodes, via two ways, and from a way back onto itself), each on the node and 3 m and 20 m along
// the chain's roads from it, as a route's start, a trip's stop, its destination and where a car
// stands after it drove there: the journey is planned through the routing interface and driven by
// the simulation with map matching. No drive makes what the restriction forbids; a standing car is
// handed to routing on the road it came by, with the roads it drove before; and what the car must
// do where a leg starts (a turn at the node, a U-turn back along its road) is the leg's first
// instruction, the turn shown first and at its distance, and the words said first.
#include "osmplaces.h"

#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enmfile.h"
#include "engine/routing/tests/chaindrive.h"
#include "engine/routing/tests/standingcar.h"
#include "tests/viawaycards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace vc = viawaycards;
using namespace placedrive;

// UK phrase numbers, written out from the phrase table.
constexpr int kTurnRight = 39, kTurnLeft = 42, kUTurn = 64;
// Fixes a car is driven on from where its route starts: its first turn is told by then.
constexpr uint32_t kFirstFixes = 20;

enum Move { NOTHING, LEFT, RIGHT, BACK };
const char *const kMoves[] = {"nothing", "left", "right", "back"};

// A place by a node of the chain: `metres` from it toward `toward`, one of its neighbours along
// the chain (`previous` the one before it).
struct ChainPlace {
    int64_t node, toward, previous;
    int metres;
    bool towardPrevious;
};

class ChainPlaces : public OsmPlaceDrive {
  protected:
    osmimport::OsmData osm;
    osmimport::Import import;
    mapgen::WrittenRoadMap written;
    fs::path dir;

    void TearDown() override
    {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void writeCard(const vc::Restriction &r, vc::Layout layout)
    {
        dir = fs::temp_directory_path() / ("chainplaces-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "card.osm") << vc::osm(r, layout);
        std::string error;
        osm = {};
        import = {};
        ASSERT_TRUE(osmimport::readOsm((dir / "card.osm").string(), osm, &error)) << error;
        osmimport::importData(osm, import);
        ASSERT_EQ(import.restrictions.size(), 1u) << "the relation is kept";
        written = mapgen::writeRoadMap(import.roads);
        ASSERT_TRUE(osmimport::writeImport(import, (dir / "korvex").string(), &error)) << error;
    }
    uint32_t segmentBetween(int64_t a, int64_t b) const
    {
        int na = import.osmNodes.at(a), nb = import.osmNodes.at(b);
        uint32_t base = mapfile_getMapStart(englobal_getRoadMaps()[0]);
        for (size_t i = 0; i < import.roads.segments.size(); ++i) {
            const mapgen::Segment &g = import.roads.segments[i];
            if ((g.end1 == na && g.end2 == nb) || (g.end1 == nb && g.end2 == na)) return base + written.segmentOffset[i];
        }
        ADD_FAILURE() << "no segment from node " << a << " to " << b;
        return 0;
    }
    uint32_t roadNode(int64_t osmNode) const
    {
        return mapfile_getMapStart(englobal_getRoadMaps()[0]) +
               written.nodeOffset[static_cast<size_t>(import.osmNodes.at(osmNode))];
    }
    Place spot(const vc::Spot &s) const
    {
        const std::vector<int64_t> &nodes = osm.ways.at(s.way).nodes;
        return along(osm, nodes.front(), nodes.back(), s.metres, s.toFirst);
    }
    static int headingOf(const RoadSegment &s, uint32_t toward) { return standingcar::headingToward(s, toward); }
    // Turning at a node from a road driven toward it onto one leaving it, by their headings.
    static Move turn(const RoadSegment &in, uint32_t node, const RoadSegment &out)
    {
        if (in.address == out.address) return BACK;
        int d = (headingOf(out, out.end1 == node ? out.end2 : out.end1) - headingOf(in, node)) & 255;
        return d < 32 || d > 224 ? NOTHING : d < 96 ? RIGHT : d > 160 ? LEFT : BACK;
    }
    // What a car on road `in`, heading for node `ahead`, must do to take the leg `p`.
    static Move due(const RoutePath &p, uint32_t in, uint32_t ahead)
    {
        uint32_t first = p.segments->items[0];
        uint32_t heads = chaindrive::heads(p, 0);
        RoadSegment road, out;
        if (!road_getSegment(&road, in) || !road_getSegment(&out, first)) return NOTHING;
        if (first == in) return heads == 0 || heads == ahead ? NOTHING : BACK;
        if (out.end1 != ahead && out.end2 != ahead) return NOTHING;
        return turn(road, ahead, out);
    }
    // The words of the leg's start against what the car must do there: the list's first
    // instruction, and where the car stands when the route is planned (not a stop driven through,
    // where a car the simulation turns at once has made its turn by the next fix) the turn shown
    // first, at its distance, and the words said first.
    void expectFirstWords(const Told &told, int leg, Move move, const RoutePath &p, bool standing)
    {
        int index = enguide_getFirstInstrOfLeg(leg);
        const GuideInstr *first = gdlist_getItem(enguide_getList(), index);
        ASSERT_NE(first, nullptr);
        std::string planned = text(index), shown;
        for (size_t i = 0; i < told.shown.size() && shown.empty(); ++i)
            if (told.shownLegs[i] == leg) shown = told.shown[i];
        std::vector<int> heard;
        for (size_t i = 0; i < told.heard.size() && heard.empty(); ++i)
            if (told.heard[i].leg == leg) heard = told.heard[i].ids;
        SCOPED_TRACE(testing::Message() << "due " << kMoves[move] << ", planned " << planned << ", shown " << shown);
        if (move == BACK) {
            EXPECT_EQ(first->turnStyle, GD_STYLE_UTURN);
        } else if (move != NOTHING) {
            EXPECT_EQ(first->turnStyle, GD_STYLE_TURN);
            EXPECT_EQ(first->direction, move == LEFT ? -1 : 1);
            EXPECT_EQ(first->to, p.segments->items[0]);
        }
        if (!standing) return;
        EXPECT_EQ(shown, planned) << "the first turn shown is the route's first";
        EXPECT_LE(std::abs(told.firstMetres - first->distance), 15) << told.firstMetres << " m";
        int word = move == BACK ? kUTurn : move == LEFT ? kTurnLeft : kTurnRight;
        if (move != NOTHING) {
            EXPECT_TRUE(std::find(heard.begin(), heard.end(), word) != heard.end()) << "the words said first";
        }
    }
};

TEST_F(ChainPlaces, ACarInsideARestrictionIsBoundByItAndToldTheRouteItsFirstWords)
{
    int moves[4] = {};
    for (const vc::Chain &chain : vc::chains())
        for (vc::Layout layout : chain.layouts) {
            SCOPED_TRACE(testing::Message() << chain.rule.kind << " from way " << chain.rule.from << ", layout " << layout);
            ASSERT_NO_FATAL_FAILURE(writeCard(chain.rule, layout));
            std::vector<int64_t> nodes = vc::chainNodes(chain, layout);
            std::vector<ChainPlace> places;
            for (size_t i = 1; i + 1 < nodes.size(); ++i) {
                places.push_back({nodes[i], nodes[i + 1], nodes[i - 1], 0, false});
                for (int metres : {3, 20}) {
                    places.push_back({nodes[i], nodes[i - 1], nodes[i - 1], metres, true});
                    if (nodes[i + 1] != nodes[i - 1]) places.push_back({nodes[i], nodes[i + 1], nodes[i - 1], metres, false});
                }
            }
            bool only = std::string(chain.rule.kind).rfind("only_", 0) == 0;
            // A standing car drove there at 10 m/s and slowed down 15 m before it, or crept the last
            // 60 m (through the chain's junctions below map matching's driving speed).
            struct Way {
                Role role;
                int slowMetres;
            };
            const Way ways[] = {{START, 0}, {STOP, 0}, {DESTINATION, 0}, {STANDING, kGuidedriveSlowMetres}, {STANDING, 60}};
            for (const ChainPlace &cp : places)
                for (const Way &way : ways) {
                    Role role = way.role;
                    SCOPED_TRACE(testing::Message() << kRoles[role] << " " << cp.metres << " m from node " << cp.node
                                                    << " toward " << cp.toward << ", slowing " << way.slowMetres << " m before");
                    startOn(dir, "chainplaces", 8u << 20);
                    std::vector<uint32_t> order;
                    for (size_t i = 0; i + 1 < nodes.size(); ++i) order.push_back(segmentBetween(nodes[i], nodes[i + 1]));
                    uint32_t junction = roadNode(nodes[1]);
                    const Place before = spot(chain.from), after = spot(chain.to);
                    // Started from there, the car faces the way the chain is driven; elsewhere the
                    // place has no heading.
                    Place place = along(osm, cp.node, cp.toward, cp.metres, cp.towardPrevious);
                    if (cp.metres == 0) place.heading = along(osm, cp.previous, cp.node, 0).heading;
                    bool midRoad = cp.metres > static_cast<int>(RTPATHCALC_NODE_SNAP);
                    chaindrive::Drive d;
                    Told told;
                    uint32_t in = 0, ahead = 0;
                    int leg = role == STOP ? 1 : 0;
                    const Journey *j = nullptr;
                    if (role == STANDING) {
                        drive(location(before, true), {location(place, false)}, 10, false, true, way.slowMetres);
                        j = enjourney_get();
                        ASSERT_EQ(j->legs[0].path.status, RTSTATUS_DONE);
                        chaindrive::append(j->legs[0].path, midRoad, &d);
                        // Where it stands, as the drive there left it.
                        RtVehicleRoad car = standingcar::after(j->legs[0].path, j->legs[0].end);
                        in = car.segment;
                        ahead = car.nodeAhead;
                        NamedLocation here{};
                        maplock_getCurrentLocation(&here);
                        rtv3api_clearRoute();
                        s_reached.clear();
                        told = drive(here, {location(after, false)}, 10, true, false, kGuidedriveSlowMetres, kFirstFixes);
                        j = enjourney_get();
                        ASSERT_EQ(j->legCount, 1u);
                        const RoadLocation &start = j->legs[0].start;
                        RoadSegment s;
                        ASSERT_TRUE(road_getSegment(&s, start.segment));
                        // On the road it came by, with the roads before it: the drive's last three,
                        // or, a few metres past the node it drove through, the three before them.
                        EXPECT_EQ(start.arrived, 1) << "the route starts on the road the car came by";
                        std::vector<uint32_t> handed{start.segment}, drove{car.segment};
                        for (int k = 0; k < 3; ++k) {
                            handed.push_back(k < start.behindCount ? start.behind[k] : 0);
                            drove.push_back(k < car.behindCount ? car.behind[k] : 0);
                        }
                        uint32_t ahead = start.towardEnd ? s.end2 : s.end1;
                        bool same = std::equal(handed.begin(), handed.begin() + 3, drove.begin()) && ahead == car.nodeAhead;
                        bool onNode = std::equal(handed.begin(), handed.begin() + 3, drove.begin() + 1) &&
                                      ahead == chaindrive::meeting(car.segment, car.behind[0]);
                        EXPECT_TRUE(same || onNode) << "handed " << std::hex << handed[0] << " " << handed[1] << " "
                                                    << handed[2] << ", drove " << drove[0] << " " << drove[1] << " "
                                                    << drove[2] << " " << drove[3];
                    } else if (role == START) {
                        told = drive(location(place, true), {location(after, false)}, 10, true, false,
                                     kGuidedriveSlowMetres, kFirstFixes);
                    } else {
                        // Planned only: what is read of a stop or a destination is the journey.
                        std::vector<NamedLocation> stops{location(place, false)};
                        if (role == STOP) stops.push_back(location(after, false));
                        told = drive(location(before, true), stops, 10, false, false, kGuidedriveSlowMetres, 0);
                    }
                    j = enjourney_get();
                    ASSERT_EQ(j->legCount, role == STOP ? 2u : 1u);
                    for (uint32_t l = 0; l < j->legCount; ++l) {
                        ASSERT_EQ(j->legs[l].path.status, RTSTATUS_DONE) << "leg " << l;
                        chaindrive::append(j->legs[l].path, midRoad, &d);
                    }
                    EXPECT_FALSE(chaindrive::breaks(only, order, junction, d.segments)) << "drives what the restriction forbids";
                    if (role == DESTINATION) continue;
                    const RoutePath &p = j->legs[leg].path;
                    if (role == START) {
                        const RoadLocation &s = j->legs[0].start;
                        RoadSegment g;
                        ASSERT_TRUE(road_getSegment(&g, s.segment));
                        in = s.segment;
                        ahead = s.towardEnd ? g.end2 : g.end1;
                    }
                    if (role == STOP) {
                        const RoutePath &b = j->legs[0].path;
                        RoadSegment g;
                        in = b.segments->items[b.segments->count - 1];
                        ASSERT_TRUE(road_getSegment(&g, in));
                        ahead = chaindrive::heads(b, b.segments->count - 1);
                    }
                    Move move = due(p, in, ahead);
                    ++moves[move];
                    expectFirstWords(told, leg, move, p, role != STOP);
                }
            TearDown();
        }
    // The table reaches every kind of move.
    for (int n : moves) EXPECT_GT(n, 0);
}

} // namespace

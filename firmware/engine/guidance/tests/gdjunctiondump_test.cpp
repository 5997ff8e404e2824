// The guidance list built over small written junctions of every kind, compared as its full and
// brief XML dumps with the instructions worked out by hand: positions, styles, grades, directions, exits,
// announced changes, angles, distances and the arm headings at the node.
//
// Geometry at 50 N, as guidance measures it: a unit east is 2942 / 4096 m (the band from 49.8
// degrees; 800 units: 574 m eastward, 575 m westward, the product shifted down), a unit north
// 4559 / 4096 m (600 units: 667 m northward, 668 m southward). Headings: 0 north, 64 east, 128 south, 192 west. The first
// and last segments of a leg count by those planes; whole segments between them by their
// stored length (the map's own metres on the ellipsoid).
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include "engine/guidance/enguide.h"
#include "engine/guidance/gdlist.h"
#include "engine/mapdata/enformat.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kNone = -1;

// One instruction as worked out by hand; segments and nodes are the model's.
struct Instr {
    int node; // its position in the dump
    int style, grade, direction, exit, attr;
    int from, to; // kNone: not dumped
    int angle;
    int distance;
    int source, dest; // headings leaving the node; kNone: "--"
    int leg = 0;
};

class JunctionDumps : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
    GuideList list;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        const int defaults[] = {1, 2, 3};
        enguide_setAnnounceOptions(defaults, 3);
    }
    int at(int32_t x, int32_t y) { return m.addNode(X0 + x, Y0 + y); }
    int road(int a, int b, const char *name, const char *number = "", int roadClass = 5)
    {
        return m.addSegment(a, b, roadClass, name, number);
    }
    // A one-way lane from `from` into node j: it cannot be taken at j, so j keeps two arms while
    // having three segments (a node of two segments never gets a turn).
    void laneInto(int j, int from)
    {
        road(from, j, "LANE");
        m.segments.back().flags = 2; // no travel toward its first node
    }
    // A whole segment's stored length.
    int stored(int s) const
    {
        const mapgen::Segment &g = m.segments[static_cast<size_t>(s)];
        return static_cast<int>(std::lround(mapgen::lengthInMetres(
            {m.nodes[static_cast<size_t>(g.end1)].pos, m.nodes[static_cast<size_t>(g.end2)].pos})));
    }
    void leg(int l, const std::vector<int> &segments, bool firstBackward = false, bool lastBackward = false)
    {
        std::vector<uint32_t> ids;
        for (int s : segments) ids.push_back(seg(s));
        hand.setLeg(l, ids, m, segments, firstBackward, lastBackward);
    }

    std::string names(const char *tag, int s) const
    {
        const mapgen::Segment &g = m.segments[static_cast<size_t>(s)];
        return "<" + std::string(tag) + ">" + g.name1 + "</" + tag + "><" + tag + ">" + g.name2 + "</" + tag + ">\n";
    }
    std::string expected(const std::vector<Instr> &want, bool full) const
    {
        std::string out = "<guideList>\n<numTurns>" + std::to_string(want.size()) + "</numTurns>\n";
        auto line = [](const char *tag, const std::string &value) {
            return "<" + std::string(tag) + ">" + value + "</" + tag + ">\n";
        };
        auto heading = [](int h) { return h == kNone ? std::string("--") : std::to_string(h); };
        for (size_t i = 0; i < want.size(); ++i) {
            const Instr &in = want[i];
            const mapgen::Point &p = m.nodes[static_cast<size_t>(in.node)].pos;
            out += "<guideInstr>\n";
            if (full) out += line("index", std::to_string(i));
            out += "<pos x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"></pos>\n";
            out += line("turnStyle", std::to_string(in.style)) + line("grade", std::to_string(in.grade)) +
                   line("direction", std::to_string(in.direction)) + line("exitCounter", std::to_string(in.exit)) +
                   line("attrChange", std::to_string(in.attr));
            if (!full) {
                out += "</guideInstr>\n";
                continue;
            }
            if (in.from != kNone) out += names("from", in.from);
            if (in.to != kNone) out += names("to", in.to);
            out += line("angle", std::to_string(in.angle)) + line("distance", std::to_string(in.distance)) +
                   line("ontoMotorWay", (in.attr & GD_ATTR_MOTORWAY) ? "True" : "False") +
                   line("dest", std::to_string(in.leg)) + line("res", "0") + line("sourceHeading", heading(in.source)) +
                   line("destHeading", heading(in.dest)) + "</guideInstr>\n";
        }
        return out + "</guideList>\n";
    }
    // Builds the list of the legs laid and compares its full and brief dumps.
    void expectDump(const std::vector<Instr> &want)
    {
        enguide_buildList(&list, GDLIST_MAX);
        static char text[32768];
        gdlist_format(&list, 1, text, sizeof text);
        EXPECT_EQ(std::string(text), expected(want, true));
        gdlist_format(&list, 0, text, sizeof text);
        EXPECT_EQ(std::string(text), expected(want, false));
    }
};

// West Road runs east into C; North Road leaves C northward, East Road on eastward.
TEST_F(JunctionDumps, LeftTurnAtAT)
{
    int w = at(-800, 0), c = at(0, 0), n = at(0, 600), e = at(800, 0);
    int west = road(w, c, "WEST ROAD"), north = road(c, n, "NORTH ROAD", "#N7");
    road(c, e, "EAST ROAD");
    write();
    leg(0, {west, north});
    // East Road is straight ahead and preferred; North Road is the only arm on the left.
    expectDump({{c, GD_STYLE_TURN, 0, -1, 0, 0, west, north, 192, 574, 192, 0},
                {n, GD_STYLE_ARRIVE, -1, 0, 0, 0, north, kNone, 0, 667, 128, kNone}});
}

// High Street runs north through C; East Road and West Road cross it there.
class Crossroads : public JunctionDumps {
  protected:
    int s, c, n, e, w, south, northOn, east, west;
    void SetUp() override
    {
        JunctionDumps::SetUp();
        s = at(0, -600), c = at(0, 0), n = at(0, 600), e = at(800, 0), w = at(-800, 0);
        south = road(s, c, "HIGH STREET");
        northOn = road(c, n, "HIGH STREET");
        east = road(c, e, "EAST ROAD");
        west = road(w, c, "WEST ROAD");
        write();
    }
};

TEST_F(Crossroads, RightLeftAndStraightOn)
{
    leg(0, {south, east});
    expectDump({{c, GD_STYLE_TURN, 0, 1, 0, 0, south, east, 64, 667, 128, 64},
                {e, GD_STYLE_ARRIVE, -1, 0, 0, 0, east, kNone, 0, 574, 192, kNone}});
    leg(0, {south, west}, false, true); // West Road is stored eastward
    expectDump({{c, GD_STYLE_TURN, 0, -1, 0, 0, south, west, 192, 667, 128, 192},
                {w, GD_STYLE_ARRIVE, -1, 0, 0, 0, west, kNone, 0, 575, 64, kNone}});
    // Straight on needs nothing: the arrival counts both blocks.
    leg(0, {south, northOn});
    expectDump({{n, GD_STYLE_ARRIVE, -1, 0, 0, 0, northOn, kNone, 0, 667 + 667, 128, kNone}});
}

// South Road forks at C into two roads of its class 40 either side of straight on: within 44,
// beyond 32, so both are preferred weakly (mark 2) and taking one is a slight fork (grade 7).
// Right Fork leaves C at (502, 333) m: heading 40, 602 m; Left Fork at (-503, 333) m: 216, 603 m.
TEST_F(JunctionDumps, YForkWithin44)
{
    int s = at(0, -600), c = at(0, 0), l = at(-700, 300), r = at(700, 300);
    int south = road(s, c, "SOUTH ROAD"), left = road(c, l, "LEFT FORK"), right = road(c, r, "RIGHT FORK");
    write();
    leg(0, {south, right});
    expectDump({{c, GD_STYLE_TURN, 7, 1, 0, 0, south, right, 0, 667, 128, 40},
                {r, GD_STYLE_ARRIVE, -1, 0, 0, 0, right, kNone, 0, 602, 168, kNone}});
    leg(0, {south, left});
    expectDump({{c, GD_STYLE_TURN, 7, -1, 0, 0, south, left, 0, 667, 128, 216},
                {l, GD_STYLE_ARRIVE, -1, 0, 0, 0, left, kNone, 0, 603, 88, kNone}});
}

// A motorway runs east M0 - M1 - M2 (1600 units a block: 1149 m eastward); at M1 a branch
// leaves to B at (800, -514) units, (574, -573) m: heading 96, 811 m long, 224 back from B.
// The branch is a slip road, or, for the split, a second motorway.
class MotorwayJunction : public JunctionDumps {
  protected:
    int m1, b, mainIn, mainOut, branch;
    void lay(bool split)
    {
        int m0 = at(-1600, 0);
        m1 = at(0, 0);
        int m2 = at(1600, 0);
        b = at(800, -514);
        mainIn = road(m0, m1, "", "#A1", 0);
        mainOut = road(m1, m2, "", "#A1", 0);
        branch = road(m1, b, "", split ? "#A2" : "", split ? 0 : 3);
        m.segments[static_cast<size_t>(mainIn)].form = m.segments[static_cast<size_t>(mainOut)].form = 2;
        if (split) m.segments[static_cast<size_t>(branch)].form = 2;
        else m.segments[static_cast<size_t>(branch)].flags = FMT_SEG_SLIP_ROAD;
    }
};

// Leaving by the slip road is an exit (6), or a keep (5) where a bifurcation record of kind 4,
// 5 or 6 lists it; the other branch (the motorway on) lies anticlockwise, so both go right, at
// 32 from straight on. Staying on the motorway at the record is a keep to the left (4).
// Leaving or staying on a motorway announces nothing (the from and to bits are not dumped).
TEST_F(MotorwayJunction, ExitAndKeepsAtBifurcationRecords)
{
    lay(false);
    write();
    leg(0, {mainIn, branch});
    expectDump({{m1, GD_STYLE_EXIT, 0, 1, 0, 0, mainIn, branch, 32, 1149, 192, 96},
                {b, GD_STYLE_ARRIVE, -1, 0, 0, 0, branch, kNone, 0, 811, 224, kNone}});
    for (int kind : {4, 5, 6}) {
        SCOPED_TRACE(kind);
        m.manoeuvres = {{m1, kind, {mainIn, branch, mainOut}}};
        write();
        leg(0, {mainIn, branch});
        expectDump({{m1, GD_STYLE_KEEP_SLIP, 0, 1, 0, 0, mainIn, branch, 32, 1149, 192, 96},
                    {b, GD_STYLE_ARRIVE, -1, 0, 0, 0, branch, kNone, 0, 811, 224, kNone}});
        leg(0, {mainIn, mainOut});
        expectDump({{m1, GD_STYLE_KEEP, 0, -1, 0, 0, mainIn, mainOut, 0, 1149, 192, 64},
                    {m1 + 1, GD_STYLE_ARRIVE, -1, 0, 0, 0, mainOut, kNone, 0, 1149, 192, kNone}});
    }
    // Without a record the motorway straight on needs nothing.
    m.manoeuvres.clear();
    write();
    leg(0, {mainIn, mainOut});
    expectDump({{m1 + 1, GD_STYLE_ARRIVE, -1, 0, 0, 0, mainOut, kNone, 0, 1149 + 1149, 192, kNone}});
}

// Two motorways part at a node of three arms: a bifurcation without a record, a keep (4).
TEST_F(MotorwayJunction, MotorwaySplit)
{
    lay(true);
    write();
    leg(0, {mainIn, branch});
    expectDump({{m1, GD_STYLE_KEEP, 0, 1, 0, 0, mainIn, branch, 32, 1149, 192, 96},
                {b, GD_STYLE_ARRIVE, -1, 0, 0, 0, branch, kNone, 0, 811, 224, kNone}});
    leg(0, {mainIn, mainOut});
    expectDump({{m1, GD_STYLE_KEEP, 0, -1, 0, 0, mainIn, mainOut, 0, 1149, 192, 64},
                {m1 + 1, GD_STYLE_ARRIVE, -1, 0, 0, 0, mainOut, kNone, 0, 1149, 192, kNone}});
}

// Two arms: a new name at a bend is a turn (option 1), a new name straight on is nothing (J
// has a lane in as its third segment); onto a ferry, and onto a toll road with option 6, is an
// attribute change (11) with the new road's heading as its angle (J of two segments).
TEST_F(JunctionDumps, TwoArmNodes)
{
    int a = at(-800, 0), j = at(0, 0), n = at(0, 600), e = at(800, 0);
    int in = road(a, j, "OLD ROAD"), bend = road(j, n, "NEW ROAD"), on = road(j, e, "NEW ROAD");
    int lane = at(0, -600);
    // Each case uses one of the two ways on; the other is not written.
    struct Case {
        const char *what;
        int to;
        int form;
        uint32_t flags;
        bool toll; // option 6 on
        std::vector<Instr> list;
    };
    const Case cases[] = {
        {"name change at a bend", bend, 0, 0, false,
         {{j, GD_STYLE_TURN, 0, -1, 0, 0, in, bend, 192, 574, 192, 0},
          {n, GD_STYLE_ARRIVE, -1, 0, 0, 0, bend, kNone, 0, 667, 128, kNone}}},
        {"name change straight on", on, 0, 0, false,
         {{e, GD_STYLE_ARRIVE, -1, 0, 0, 0, on, kNone, 0, 574 + 574, 192, kNone}}},
        {"onto a ferry", on, 3, 0, false,
         {{j, GD_STYLE_ATTRIBUTE, 0, 0, 0, GD_ATTR_FERRY, in, on, 64, 574, 192, 64},
          {e, GD_STYLE_ARRIVE, -1, 0, 0, 0, on, kNone, 0, 574, 192, kNone}}},
        {"onto a toll road", on, 0, FMT_SEG_TOLL, true,
         {{j, GD_STYLE_ATTRIBUTE, 0, 0, 0, GD_ATTR_TOLL, in, on, 64, 574, 192, 64},
          {e, GD_STYLE_ARRIVE, -1, 0, 0, 0, on, kNone, 0, 574, 192, kNone}}},
        {"onto a toll road unannounced", on, 0, FMT_SEG_TOLL, false,
         {{e, GD_STYLE_ARRIVE, -1, 0, 0, 0, on, kNone, 0, 574 + 574, 192, kNone}}},
    };
    mapgen::RoadMap plain = m;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m = plain;
        m.segments[static_cast<size_t>(c.to)].form = c.form;
        m.segments[static_cast<size_t>(c.to)].flags = c.flags;
        // The unused way on goes to a node of its own, so j keeps two segments.
        int other = c.to == bend ? on : bend;
        m.segments[static_cast<size_t>(other)].end1 = m.addNode(X0 + 400, Y0 + 300);
        if (c.form == 0 && c.flags == 0) laneInto(j, lane);
        write();
        const int options[] = {1, 2, 3, 6};
        enguide_setAnnounceOptions(options, c.toll ? 4 : 3);
        leg(0, {in, c.to});
        expectDump(c.list);
    }
}

// Turning back at C of the T: a U-turn (7) with the road's own heading as its angle.
TEST_F(JunctionDumps, UTurnAtAJunction)
{
    int w = at(-800, 0), c = at(0, 0), n = at(0, 600), e = at(800, 0);
    int west = road(w, c, "WEST ROAD");
    road(c, n, "NORTH ROAD");
    road(c, e, "EAST ROAD");
    write();
    leg(0, {west, west}, false, true);
    expectDump({{c, GD_STYLE_UTURN, 0, 0, 0, 0, west, west, 192, 574, 192, 192},
                {w, GD_STYLE_ARRIVE, -1, 0, 0, 0, west, kNone, 0, 575, 64, kNone}});
}

// A journey of two legs, each of one segment: the waypoint (9) and the last destination (10),
// each at the far end of its leg.
TEST_F(JunctionDumps, ArrivalsOfAJourneyOfTwoLegs)
{
    int w = at(-800, 0), c = at(0, 0), n = at(0, 600);
    int west = road(w, c, "WEST ROAD"), north = road(c, n, "NORTH ROAD");
    write();
    leg(0, {west});
    leg(1, {north});
    Instr waypoint{c, GD_STYLE_ARRIVE_WAYPOINT, -1, 0, 0, 0, west, kNone, 0, 574, 192, kNone};
    Instr last{n, GD_STYLE_ARRIVE_LAST, -1, 0, 0, 0, north, kNone, 0, 667, 128, kNone};
    last.leg = 1;
    expectDump({waypoint, last});
}

// MAIN runs east through J1, where a bypass of a higher class leaves south, so MAIN on is only
// weakly preferred: straight on there is a weak instruction (grade 8, direction 0). At J2,
// 70 or 170 units (50 or 122 m) further, MAIN bends north as NORTH: a turn. Under 80 m the weak
// instruction is merged into the turn, which takes its distance.
TEST_F(JunctionDumps, WeakStraightOnMergedUnder80Metres)
{
    for (int gap : {70, 170}) {
        SCOPED_TRACE(gap);
        m = {};
        m.places.push_back({});
        int a = at(-800, 0), j1 = at(0, 0), j2 = at(gap, 0), n = at(gap, 600), s = at(0, -600);
        int in = road(a, j1, "MAIN"), on = road(j1, j2, "MAIN"), north = road(j2, n, "NORTH");
        road(j1, s, "BYPASS", "", 4);
        laneInto(j2, at(gap, -600));
        write();
        leg(0, {in, on, north});
        Instr turn{j2, GD_STYLE_TURN, 0, -1, 0, 0, on, north, 192, stored(on), 192, 0};
        Instr arrive{n, GD_STYLE_ARRIVE, -1, 0, 0, 0, north, kNone, 0, 667, 128, kNone};
        if (gap == 70) {
            turn.distance += 574;
            expectDump({turn, arrive});
        } else {
            expectDump({{j1, GD_STYLE_TURN, 8, 0, 0, 0, in, on, 0, 574, 192, 64}, turn, arrive});
        }
    }
}

// A square one-way roundabout, anticlockwise through P0 (0, -300) at the bottom, P1 the corner
// (300, -300), P2 (300, 0), P3 the corner (300, 300), P4 (0, 300), P5 (-300, 300), P6 (-300, 0)
// and P7 (-300, -300). A two-way approach comes up from the south into P0. The other exits are
// pairs of one-way lanes: out straight away from the ring (600 units, east or west: 431 m
// westward), in from beside it; a lane in cannot be taken at the ring, so an exit node keeps
// three arms and counts once when passed. Corners without an exit have two segments and do not.
TEST_F(JunctionDumps, RoundaboutsOfThreeToSixExitsWithOneWayLanes)
{
    const int32_t ring[8][2] = {{0, -300}, {300, -300}, {300, 0},   {300, 300},
                                {0, 300},  {-300, 300}, {-300, 0}, {-300, -300}};
    // Way out of each ring node that can have an exit: east for P1 and P2, north for P4, west
    // for P6 and P7; the lane in runs beside it, on the right of a driver coming in.
    const int32_t out[8][2] = {{0, 0}, {600, 0}, {600, 0}, {0, 0}, {0, 600}, {0, 0}, {-600, 0}, {-600, 0}};
    const int32_t beside[8][2] = {{0, 0}, {0, -40}, {0, -40}, {0, 0}, {40, 0}, {0, 0}, {0, 40}, {0, 40}};
    struct Case {
        const char *what;
        std::vector<int> exits; // ring nodes with an exit besides the approach
        int leaveAt;
        int counter; // exits passed
    };
    const Case cases[] = {
        {"three exits, the second", {2, 6}, 6, 1},
        {"four exits, the third", {2, 4, 6}, 6, 2},
        {"five exits, the fourth", {1, 2, 4, 6}, 6, 3},
        {"six exits, the fourth", {1, 2, 4, 6, 7}, 6, 3},
        {"six exits, the fifth", {1, 2, 4, 6, 7}, 7, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m = {};
        m.places.push_back({});
        int p[8], seg[8], lane[8] = {}, far[8] = {};
        for (int i = 0; i < 8; ++i) p[i] = at(ring[i][0], ring[i][1]);
        for (int i = 0; i < 8; ++i) {
            seg[i] = road(p[i], p[(i + 1) % 8], "RING");
            m.segments.back().flags = FMT_SEG_ROUNDABOUT | 2; // no travel toward its first node
        }
        int approach = road(at(0, -900), p[0], "APPROACH");
        for (int i : c.exits) {
            int32_t x = ring[i][0] + out[i][0], y = ring[i][1] + out[i][1];
            far[i] = at(x, y);
            lane[i] = road(p[i], far[i], "OUT");
            m.segments.back().flags = 2;
            laneInto(p[i], at(x + beside[i][0], y + beside[i][1]));
        }
        write();
        std::vector<int> route{approach};
        int around = 0;
        for (int i = 0; i < c.leaveAt; ++i) {
            route.push_back(seg[i]);
            around += stored(seg[i]);
        }
        route.push_back(lane[c.leaveAt]);
        leg(0, route);
        // Entering: the ring's first segment leaves P0 eastward; leaving: the ring comes down
        // from the north and the lane leaves westward, on the right (right-hand traffic).
        expectDump({{p[0], GD_STYLE_ENTER_ROUNDABOUT, 0, 0, 0, 0, approach, seg[0], 64, 667, 128, 64},
                    {p[c.leaveAt], GD_STYLE_LEAVE_ROUNDABOUT, 0, 1, c.counter, 0, seg[c.leaveAt - 1], lane[c.leaveAt],
                     192, around, 0, 192},
                    {far[c.leaveAt], GD_STYLE_ARRIVE, -1, 0, 0, 0, lane[c.leaveAt], kNone, 0, 431, 64, kNone}});
    }
}

// MAIN runs east into J1 and bears off right there, 40 from straight on (within 44, beyond 32:
// weakly preferred), past a farm road north: a weak instruction to the right (grade 8). At J2,
// 25 or 60 m on, MAIN bends north as NORTH (J2 has a lane in as its third segment): a turn
// graded against straight on, 102 anticlockwise of it. A weak turn to one side is merged only
// under 30 m.
// J1 to J2 at (20, -18) units is (14, -21) m: heading 104, 230 back; at (48, -44) units
// (34, -49) m: 103 and 230.
TEST_F(JunctionDumps, WeakBearMergedUnder30Metres)
{
    struct Case {
        int32_t x, y;
        int heading;
        bool merged;
    };
    for (const Case &c : {Case{20, -18, 104, true}, Case{48, -44, 103, false}}) {
        SCOPED_TRACE(c.merged);
        m = {};
        m.places.push_back({});
        int a = at(-800, 0), j1 = at(0, 0), j2 = at(c.x, c.y), n = at(c.x, c.y + 600);
        int in = road(a, j1, "MAIN"), on = road(j1, j2, "MAIN"), north = road(j2, n, "NORTH");
        road(j1, at(0, 600), "FARM ROAD", "", 6);
        laneInto(j2, at(c.x, c.y - 600));
        write();
        leg(0, {in, on, north});
        Instr turn{j2, GD_STYLE_TURN, 0, -1, 0, 0, on, north, 154, stored(on), 230, 0};
        Instr arrive{n, GD_STYLE_ARRIVE, -1, 0, 0, 0, north, kNone, 0, 667, 128, kNone};
        if (c.merged) {
            turn.distance += 574;
            expectDump({turn, arrive});
        } else {
            expectDump({{j1, GD_STYLE_TURN, 8, 1, 0, 0, in, on, 0, 574, 192, c.heading}, turn, arrive});
        }
    }
}

} // namespace

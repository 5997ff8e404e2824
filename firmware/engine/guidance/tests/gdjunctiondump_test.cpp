// The guidance list built over small written junctions of every kind, compared as its full XML
// dump with the instructions worked out by hand: positions, styles, grades, directions, exits,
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
    std::string expected(const std::vector<Instr> &want) const
    {
        std::string out = "<guideList>\n<numTurns>" + std::to_string(want.size()) + "</numTurns>\n";
        auto line = [](const char *tag, const std::string &value) {
            return "<" + std::string(tag) + ">" + value + "</" + tag + ">\n";
        };
        auto heading = [](int h) { return h == kNone ? std::string("--") : std::to_string(h); };
        for (size_t i = 0; i < want.size(); ++i) {
            const Instr &in = want[i];
            const mapgen::Point &p = m.nodes[static_cast<size_t>(in.node)].pos;
            out += "<guideInstr>\n" + line("index", std::to_string(i));
            out += "<pos x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"></pos>\n";
            out += line("turnStyle", std::to_string(in.style)) + line("grade", std::to_string(in.grade)) +
                   line("direction", std::to_string(in.direction)) + line("exitCounter", std::to_string(in.exit)) +
                   line("attrChange", std::to_string(in.attr));
            if (in.from != kNone) out += names("from", in.from);
            if (in.to != kNone) out += names("to", in.to);
            out += line("angle", std::to_string(in.angle)) + line("distance", std::to_string(in.distance)) +
                   line("ontoMotorWay", (in.attr & GD_ATTR_MOTORWAY) ? "True" : "False") +
                   line("dest", std::to_string(in.leg)) + line("res", "0") + line("sourceHeading", heading(in.source)) +
                   line("destHeading", heading(in.dest)) + "</guideInstr>\n";
        }
        return out + "</guideList>\n";
    }
    // Builds the list of the legs laid and compares its full dump.
    void expectDump(const std::vector<Instr> &want)
    {
        enguide_buildList(&list, GDLIST_MAX);
        static char text[32768];
        gdlist_format(&list, 1, text, sizeof text);
        EXPECT_EQ(std::string(text), expected(want));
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

} // namespace

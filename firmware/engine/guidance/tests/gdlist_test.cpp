// The guidance list: its bounds (a full list refuses, deleting moves the rest down) and its XML
// dumps over a small written T junction, compared with dumps written by hand.
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include "engine/general/enlog.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/gdlist.h"

#include <string>

namespace {

// Tests the guidance list in two ways. The first test fills it to GDLIST_MAX and deletes entries,
// using each entry's distance as a tag to see which one sits where. The second builds a route with
// one turn and one arrival on a written map, then compares the full and brief dumps with literal
// text, in a buffer, through the log and cut short. Both tests share one list, so each calls
// gdlist_init before adding anything.
GuideList g_list;

GuideInstr instr(int32_t distance)
{
    // Value-initialised, so every field except the distance is zero.
    GuideInstr in{};
    in.distance = distance;
    return in;
}

TEST(GuideList, FullListRefusesAndDeletingMovesTheRestDown)
{
    gdlist_init(&g_list);
    // Each entry's distance equals its index at the time of adding, so a later mismatch shows
    // exactly how far entries moved.
    for (int i = 0; i < GDLIST_MAX; ++i) {
        GuideInstr in = instr(i);
        ASSERT_EQ(gdlist_add(&g_list, &in), 1);
    }
    EXPECT_EQ(gdlist_isFull(&g_list), 1);
    GuideInstr extra = instr(9999);
    EXPECT_EQ(gdlist_add(&g_list, &extra), 0);
    EXPECT_EQ(gdlist_getCount(&g_list), GDLIST_MAX);
    // The refused entry with 9999 must not have replaced the last one.
    EXPECT_EQ(gdlist_getItem(&g_list, GDLIST_MAX - 1)->distance, GDLIST_MAX - 1);
    EXPECT_EQ(gdlist_getItem(&g_list, GDLIST_MAX), nullptr);
    EXPECT_EQ(gdlist_getItem(&g_list, -1), nullptr);

    gdlist_delete(&g_list, GDLIST_MAX - 1); // the last: only the count drops
    EXPECT_EQ(gdlist_getCount(&g_list), GDLIST_MAX - 1);
    // Read straight from the array, because the index now lies past the count. The old value is
    // still there, which shows that deleting the last entry does not wipe its slot.
    EXPECT_EQ(g_list.items[GDLIST_MAX - 1].distance, GDLIST_MAX - 1);
    gdlist_delete(&g_list, 3);
    EXPECT_EQ(gdlist_getItem(&g_list, 3)->distance, 4);
    // With two entries gone the last valid index is GDLIST_MAX - 3. It holds the entry added at
    // GDLIST_MAX - 2, moved down one place by the deletion at 3.
    EXPECT_EQ(gdlist_getItem(&g_list, GDLIST_MAX - 3)->distance, GDLIST_MAX - 2);
    gdlist_delete(&g_list, GDLIST_MAX); // out of range: nothing
    gdlist_delete(&g_list, -1);
    EXPECT_EQ(gdlist_getCount(&g_list), GDLIST_MAX - 2);
    gdlist_clear(&g_list);
    EXPECT_EQ(gdlist_getCount(&g_list), 0);
    EXPECT_EQ(gdlist_isFull(&g_list), 0);
}

class GuideListDump : public RouteMapFixture {
  protected:
    // Round base coordinates, so the positions in the expected text can be read off directly: N,
    // 600 north of C, appears as y 5000600.
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    HandJourney hand;
};

// West Road runs east into the junction C; North Road leaves C northward to N.
TEST_F(GuideListDump, FullAndBriefDumpsOfATurnAndAnArrival)
{
    m.places.push_back({});
    int w = m.addNode(X0 - 800, Y0), c = m.addNode(X0, Y0), n = m.addNode(X0, Y0 + 600), e = m.addNode(X0 + 800, Y0);
    // The order of adding fixes the numbers used below: seg(0) is West Road, seg(1) North Road.
    // East Road is not on the route and only gives C its third arm.
    m.addSegment(w, c, 5, "WEST ROAD");
    m.addSegment(c, n, 4, "NORTH ROAD", "#N7");
    m.addSegment(c, e, 5, "EAST ROAD");
    write();
    hand.setLeg(0, {seg(0), seg(1)}, m, {0, 1});

    gdlist_init(&g_list);
    GuideInstr turn{};
    turn.node = node(c);
    turn.turnStyle = GD_STYLE_TURN;
    turn.grade = 2;
    turn.direction = -1;
    turn.distance = 560;
    turn.angle = -64;
    // The two flags come out apart in the full dump, as attrChange 1 and ontoMotorWay True.
    turn.attrChange = GD_ATTR_MOTORWAY | GD_ATTR_TO_MOTORWAY;
    turn.from = seg(0);
    turn.to = seg(1);
    turn.time = 40;
    // No segment to leave by is set, so the full dump has no "to" line for this entry and prints
    // its destHeading as "--".
    GuideInstr arrive{};
    arrive.node = node(n);
    arrive.turnStyle = GD_STYLE_ARRIVE;
    arrive.grade = -1;
    arrive.distance = 667;
    arrive.from = seg(1);
    arrive.pathIndex = 1;
    ASSERT_EQ(gdlist_add(&g_list, &turn), 1);
    ASSERT_EQ(gdlist_add(&g_list, &arrive), 1);

    // Headings split the circle into 256 steps clockwise from north and point away from the node.
    // At C, West Road lies at 192 and North Road at 0; at N, North Road leads back south, 128. The
    // angle -64 is a quarter turn left, from travelling east to travelling north.
    const std::string full = "<guideList>\n<numTurns>2</numTurns>\n"
                             "<guideInstr>\n<index>0</index>\n<pos x=\"1000000\" y=\"5000000\"></pos>\n"
                             "<turnStyle>0</turnStyle>\n<grade>2</grade>\n<direction>-1</direction>\n"
                             "<exitCounter>0</exitCounter>\n<attrChange>1</attrChange>\n"
                             "<from>WEST ROAD</from><from></from>\n<to>NORTH ROAD</to><to>#N7</to>\n"
                             "<angle>-64</angle>\n<distance>560</distance>\n<ontoMotorWay>True</ontoMotorWay>\n"
                             "<dest>0</dest>\n<res>0</res>\n<sourceHeading>192</sourceHeading>\n"
                             "<destHeading>0</destHeading>\n</guideInstr>\n"
                             "<guideInstr>\n<index>1</index>\n<pos x=\"1000000\" y=\"5000600\"></pos>\n"
                             "<turnStyle>8</turnStyle>\n<grade>-1</grade>\n<direction>0</direction>\n"
                             "<exitCounter>0</exitCounter>\n<attrChange>0</attrChange>\n"
                             "<from>NORTH ROAD</from><from>#N7</from>\n"
                             "<angle>0</angle>\n<distance>667</distance>\n<ontoMotorWay>False</ontoMotorWay>\n"
                             "<dest>0</dest>\n<res>0</res>\n<sourceHeading>128</sourceHeading>\n"
                             "<destHeading>--</destHeading>\n</guideInstr>\n</guideList>\n";
    // The brief form drops the index, names, angle, distance, motorway flag and headings.
    const std::string brief = "<guideList>\n<numTurns>2</numTurns>\n"
                              "<guideInstr>\n<pos x=\"1000000\" y=\"5000000\"></pos>\n"
                              "<turnStyle>0</turnStyle>\n<grade>2</grade>\n<direction>-1</direction>\n"
                              "<exitCounter>0</exitCounter>\n<attrChange>1</attrChange>\n</guideInstr>\n"
                              "<guideInstr>\n<pos x=\"1000000\" y=\"5000600\"></pos>\n"
                              "<turnStyle>8</turnStyle>\n<grade>-1</grade>\n<direction>0</direction>\n"
                              "<exitCounter>0</exitCounter>\n<attrChange>0</attrChange>\n</guideInstr>\n"
                              "</guideList>\n";
    char text[8192];
    gdlist_format(&g_list, 1, text, sizeof text);
    EXPECT_EQ(text, full);
    // The same buffer is reused, so this also shows that the shorter dump ends cleanly over the
    // longer one.
    gdlist_format(&g_list, 0, text, sizeof text);
    EXPECT_EQ(text, brief);

    // Through the engine log, line by line.
    enlog_setChannel(LOG_CH_GUIDANCE, true);
    enlog_setLevelMask(LOG_CH_GUIDANCE, LOG_DEBUG | LOG_WARN | LOG_ERROR);
    gdlist_dumpFull(&g_list);
    // These three lines cover the missing heading, a road without a second name, and the end of
    // the dump.
    EXPECT_TRUE(logged("<destHeading>--</destHeading>"));
    EXPECT_TRUE(logged("<from>WEST ROAD</from><from></from>"));
    EXPECT_TRUE(logged("</guideList>"));

    // A buffer too small is cut, not overrun.
    char small[40];
    // The result counts the characters written, not those needed: 40 bytes hold 39 and the
    // terminator.
    EXPECT_EQ(gdlist_format(&g_list, 1, small, sizeof small), 39);
}

} // namespace

// The preferred continuation at junctions written on a small map: the class rule (one arm of
// the approach's class ahead, a fork of two, three too many, a more important road nearby),
// names, turn records and roundabouts; and the grade the route gets from it.
#include "engine/routing/tests/routemap.h"

#include "engine/guidance/enguidegeom.h"
#include "engine/mapdata/enformat.h"
#include "engine/guidance/gdcalcgrade.h"
#include "engine/guidance/gdprefturn.h"

#include <vector>

namespace {

struct ArmModel {
    int32_t dx, dy; // world units from the junction
    int roadClass;
    const char *name;
    uint32_t flags = 0;
};

struct Junction {
    const char *what;
    int approachClass;
    const char *approachName;
    std::vector<ArmModel> arms; // besides the approach from the south
    int turnRecordTo;           // arm a kind-3 record prefers after the approach, -1 none
    std::vector<int> preferred; // arms (0 = the first of `arms`), left to right
    std::vector<int> marks;
};

const Junction kJunctions[] = {
    {"one arm of the class ahead", 5, "MAIN", {{0, 600, 5, "MAIN"}, {800, 0, 5, "SIDE"}}, -1, {0}, {3}},
    {"a fork of two", 5, "MAIN", {{-380, 600, 5, "LEFT"}, {380, 600, 5, "RIGHT"}}, -1, {0, 1}, {3, 3}},
    {"three ahead: none preferred", 5, "MAIN", {{-380, 600, 5, "A"}, {0, 600, 5, "B"}, {380, 600, 5, "C"}}, -1, {}, {}},
    {"ahead but 35 off: weakly", 5, "MAIN", {{1070, 600, 5, "BEND"}, {-800, 0, 5, "SIDE"}}, -1, {0}, {2}},
    {"a more important road: the name decides, weakly",
     5,
     "MAIN",
     {{0, 600, 5, "MAIN"}, {800, 0, 2, "TRUNK"}},
     -1,
     {0},
     {2}},
    {"of a minor class: the angle decides", 6, "LANE", {{100, 600, 6, "OTHER"}, {800, 0, 6, "SIDE"}}, -1, {0}, {3}},
    {"a turn record wins over the rules", 5, "MAIN", {{0, 600, 5, "MAIN"}, {800, 0, 5, "SIDE"}}, 1, {1}, {3}},
};

class PreferredTurn : public RouteMapFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    struct Built {
        int centre, approach;
        std::vector<int> arms;
    };
    std::vector<Built> built;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        m.places.push_back({});
        for (size_t j = 0; j < std::size(kJunctions); ++j) {
            const Junction &jn = kJunctions[j];
            int32_t x = X0 + static_cast<int32_t>(j) * 4000;
            Built b;
            b.centre = m.addNode(x, Y0);
            b.approach = m.addSegment(m.addNode(x, Y0 - 600), b.centre, jn.approachClass, jn.approachName);
            for (const ArmModel &a : jn.arms) {
                b.arms.push_back(m.addSegment(b.centre, m.addNode(x + a.dx, Y0 + a.dy), a.roadClass, a.name));
                m.segments.back().flags = a.flags;
            }
            if (jn.turnRecordTo >= 0)
                m.manoeuvres.push_back({b.centre, 3, {b.approach, b.arms[static_cast<size_t>(jn.turnRecordTo)]}});
            built.push_back(b);
        }
        write();
    }
};

TEST_F(PreferredTurn, JunctionTable)
{
    for (size_t j = 0; j < std::size(kJunctions); ++j) {
        const Junction &jn = kJunctions[j];
        const Built &b = built[j];
        SCOPED_TRACE(jn.what);
        // The node's arms in its own order, with their headings.
        RoadNode n;
        ASSERT_EQ(road_getNode(&n, node(b.centre)), 1);
        int count = static_cast<int>(n.flags & 0xF), from = -1;
        uint32_t segments[GD_MAX_ARMS];
        uint8_t headings[GD_MAX_ARMS];
        std::vector<int> armOf(static_cast<size_t>(count), -1); // node order -> model arm
        for (int i = 0; i < count; ++i) {
            segments[i] = n.segments[i];
            int h = enguide_getSegmentHeading(segments[i], node(b.centre));
            ASSERT_GE(h, 0);
            headings[i] = static_cast<uint8_t>(h);
            if (segments[i] == seg(b.approach)) from = i;
            for (size_t a = 0; a < b.arms.size(); ++a)
                if (segments[i] == seg(b.arms[a])) armOf[static_cast<size_t>(i)] = static_cast<int>(a);
        }
        ASSERT_GE(from, 0);
        EXPECT_NEAR(headings[from], 128, 1);
        int preferred[2] = {-1, -1}, marks[2] = {-1, -1}, found = -1;
        gdprefturn_findPreferred(node(b.centre), segments, headings, count, from, preferred, marks, &found);
        ASSERT_EQ(found, static_cast<int>(jn.preferred.size()));
        for (int k = 0; k < found; ++k) {
            EXPECT_EQ(armOf[static_cast<size_t>(preferred[k])], jn.preferred[static_cast<size_t>(k)]);
            EXPECT_EQ(marks[k], jn.marks[static_cast<size_t>(k)]);
        }
        // Following a strongly preferred single arm needs no instruction; any other arm is graded.
        if (found == 1 && marks[0] == 3) {
            int8_t direction;
            int16_t angle;
            EXPECT_EQ(
                gdcalcgrade_calcGrade(headings, count, from, preferred[0], preferred, marks, found, &direction, &angle),
                GD_GRADE_NONE);
            for (int to = 0; to < count; ++to) {
                if (to == from || to == preferred[0]) continue;
                EXPECT_GE(gdcalcgrade_calcGrade(headings, count, from, to, preferred, marks, found, &direction, &angle),
                          0);
            }
        }
    }
}

// Arriving on a roundabout segment, the ring is preferred however it bends; the exit is not.
TEST_F(PreferredTurn, TheRingIsPreferredFromARoundabout)
{
    mapgen::RoadMap &r = m;
    int32_t x = X0 + 60000;
    int c = r.addNode(x, Y0), in = r.addNode(x - 300, Y0 - 300), ring = r.addNode(x + 300, Y0 - 200),
        out = r.addNode(x - 400, Y0 + 400);
    int from = r.addSegment(in, c, 5, "RING"), next = r.addSegment(c, ring, 5, "RING"),
        exit = r.addSegment(c, out, 5, "EXIT");
    // Both one-way in their stored direction (no travel toward their first node).
    r.segments[static_cast<size_t>(from)].flags = FMT_SEG_ROUNDABOUT | 2;
    r.segments[static_cast<size_t>(next)].flags = FMT_SEG_ROUNDABOUT | 2;
    write();
    uint32_t segments[3] = {seg(from), seg(next), seg(exit)};
    uint8_t headings[3];
    for (int i = 0; i < 3; ++i) headings[i] = static_cast<uint8_t>(enguide_getSegmentHeading(segments[i], node(c)));
    int preferred[2], marks[2], found = -1;
    gdprefturn_findPreferred(node(c), segments, headings, 3, 0, preferred, marks, &found);
    ASSERT_GE(found, 1);
    EXPECT_EQ(preferred[0], 1);
    EXPECT_EQ(marks[0], 3);
}

} // namespace

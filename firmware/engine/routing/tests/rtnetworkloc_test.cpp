// Road locations on a small written map: destinations located without a heading and facing
// their kerb, the vehicle located with its heading, descriptions, and the side of a
// destination as a leg arrives in either direction and either traffic side.
#include "routemap.h"

#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtnetworkloc.h"

namespace {

constexpr int32_t X0 = 1000000, Y0 = 5000000;

class NetworkLocTest : public RouteMapFixture {
  protected:
    int east = -1, north = -1, numbered = -1;

    // An east-west street, a north-south street from its middle, and an unnamed road with a
    // number further south.
    void build(uint8_t flags)
    {
        m.flags = flags;
        m.places.push_back({});
        int a = m.addNode(X0, Y0), b = m.addNode(X0 + 300, Y0), c = m.addNode(X0 + 600, Y0);
        int d = m.addNode(X0 + 300, Y0 + 600);
        int e = m.addNode(X0, Y0 - 900), f = m.addNode(X0 + 600, Y0 - 900);
        east = m.addSegment(a, b, 5, "MAIN ST");
        m.addSegment(b, c, 5, "MAIN ST");
        north = m.addSegment(b, d, 5, "CROSS RD");
        numbered = m.addSegment(e, f, 3, "", "A7");
        write();
        GeoSearchContext context{};
        context.noArea = 1;
        engeo_setSearchContext(&context);
    }
    static NamedLocation at(int32_t x, int32_t y, int16_t number)
    {
        NamedLocation l{};
        l.x = x;
        l.y = y;
        l.houseNumber = number;
        return l;
    }
};

TEST_F(NetworkLocTest, HouseNumberIsNoHeadingButAVehicleHeadingIs)
{
    build(0);
    // 20 units north of the east-west street, 40 east of the north-south one.
    NamedLocation where = at(X0 + 260, Y0 + 20, 17);
    RoadLocation vehicle, destination;
    ASSERT_EQ(rtnetworkloc_locateVehicle(&vehicle, &where), 1);
    EXPECT_EQ(vehicle.segment, seg(north)) << "driving north-north-east, the crossing street";
    EXPECT_EQ(vehicle.numberSet, 1);

    ASSERT_EQ(rtnetworkloc_locate(&destination, &where), 1);
    EXPECT_EQ(destination.segment, seg(east)) << "number 17 is the nearest street's house";
    EXPECT_EQ(destination.number, 17);
    EXPECT_EQ(destination.numberSet, 1);

    where.houseNumber = -1;
    ASSERT_EQ(rtnetworkloc_locate(&destination, &where), 1);
    EXPECT_EQ(destination.segment, seg(east));
    EXPECT_EQ(destination.numberSet, 0);
    EXPECT_EQ(destination.number, -1);
}

TEST_F(NetworkLocTest, FailuresAreLoggedAndRefused)
{
    build(0);
    struct Case {
        int32_t x, y;
        const char *log;
    };
    const Case cases[] = {
        {-1, Y0, "bad GPS coordinates"},
        {X0, -1, "bad GPS coordinates"},
        {X0 + 300, Y0 + 20000, "unable to unpack road location"},
    };
    for (const Case &c : cases) {
        NamedLocation where = at(c.x, c.y, -1);
        RoadLocation out;
        EXPECT_EQ(rtnetworkloc_locate(&out, &where), 0);
        EXPECT_EQ(out.segment, 0u);
        EXPECT_TRUE(logged(c.log)) << c.log;
    }
}

TEST_F(NetworkLocTest, DescribeGivesNameOrNumberAndTheHouseNumberWhenSet)
{
    build(0);
    struct Case {
        int32_t x, y;
        int16_t number;
        const char *name;
    };
    const Case cases[] = {
        {X0 + 100, Y0 + 10, 12, "MAIN ST"},
        {X0 + 100, Y0 + 10, -1, "MAIN ST"},
        {X0 + 200, Y0 - 890, 5, "A7"},
    };
    for (const Case &c : cases) {
        NamedLocation where = at(c.x, c.y, c.number), back;
        RoadLocation l;
        ASSERT_EQ(rtnetworkloc_locate(&l, &where), 1);
        EXPECT_EQ(rtnetworkloc_describe(&l, &back), 1);
        EXPECT_EQ(mapgen::fromTextCode(back.name, m.encoding), c.name);
        EXPECT_EQ(back.houseNumber, c.number);
        EXPECT_EQ(back.x, l.x);
        EXPECT_EQ(back.y, l.y);
        EXPECT_EQ(rtnetworkloc_identity(l).segment, l.segment);
    }
}

// A house north of the east-west street is on the right driving west in right-hand traffic
// (east in left-hand): the destination faces that way, and the leg's arrival reads the side.
TEST_F(NetworkLocTest, DestinationSideFollowsKerbArrivalAndTraffic)
{
    for (uint8_t flags : {uint8_t(0), FMT_RGI_FLAG_LEFT_HAND}) {
        SCOPED_TRACE(flags ? "left-hand traffic" : "right-hand traffic");
        if (flags) { // a fresh unit for the second map
            TearDown();
            SetUp();
            m = {};
        }
        build(flags);
        NamedLocation where = at(X0 + 100, Y0 + 15, 8);
        RoadLocation l;
        ASSERT_EQ(rtnetworkloc_locate(&l, &where), 1);
        ASSERT_EQ(l.segment, seg(east));
        EXPECT_EQ(l.towardEnd, flags ? 1 : 0);
        // The node ahead in the kerb direction: west node in right-hand traffic, 100 m-ish.
        RoadSegment s;
        ASSERT_EQ(road_getSegment(&s, l.segment), 1);
        int32_t toWest = static_cast<int32_t>(s.length) * 100 / 300;
        EXPECT_NEAR(l.distToDestNode, flags ? s.length - toWest : toWest, 3);

        std::vector<uint32_t> ids(RTSEGMENTLIST_CAPACITY), index(RTSEGMENTLIST_CAPACITY);
        SegmentListStore a, b;
        rtsegmentlist_setup(&a, ids.data(), RTSEGMENTLIST_CAPACITY);
        rtsegmentlist_setup(&b, index.data(), RTSEGMENTLIST_CAPACITY);
        Journey journey;
        rtjourney_init(&journey, &a, &b);
        journey.legCount = 1;
        journey.legs[0].end = l;
        for (uint8_t reversed : {0, 1}) {
            journey.legs[0].path.endShape.reversed = reversed;
            // Arriving westward (reversed) the house is on the right.
            EXPECT_EQ(rtjourney_getDestinationSide(&journey, 0), reversed ? 1 : -1) << "reversed " << int(reversed);
        }
        journey.legs[0].end.numberSet = 0;
        EXPECT_EQ(rtjourney_getDestinationSide(&journey, 0), 0);
    }
}

} // namespace

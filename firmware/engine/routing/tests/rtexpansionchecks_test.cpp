// One traffic rule per case on a small written map: the direct road between two junctions
// carries the rule, a longer detour does not, and the route takes the direct road only where
// the rule allows it. Obligations, median U-turns and the meeting of the two searches have
// maps of their own.
#include "routesearch.h"

#include "engine/routing/rtbans.h"
#include "engine/routing/rtcosts.h"

#include <algorithm>

namespace {

class ExpansionChecksTest : public RouteSearchFixture {
  protected:
    static constexpr int32_t X0 = 1000000, Y0 = 5000000;
    // W -in- A -ab- B -bc- C -out- E, detour A -ad- D -df- F -fc- C; stub B -bg- G -gc- C and
    // G -gh- H -hc- C below the direct road for the obligations.
    int in = -1, ab = -1, bc = -1, out = -1, ad = -1, df = -1, fc = -1, bg = -1, gc = -1, gh = -1, hc = -1;
    int a = -1, b = -1, c = -1, g = -1, h = -1;

    void build()
    {
        m.places.push_back({});
        int w = m.addNode(X0 - 1000, Y0);
        a = m.addNode(X0, Y0);
        b = m.addNode(X0 + 1000, Y0);
        c = m.addNode(X0 + 2000, Y0);
        int e = m.addNode(X0 + 3000, Y0);
        int d = m.addNode(X0, Y0 + 1500), f = m.addNode(X0 + 2000, Y0 + 1500);
        g = m.addNode(X0 + 1000, Y0 - 600);
        h = m.addNode(X0 + 1600, Y0 - 1200);
        in = m.addSegment(w, a, 5, "WEST ROAD");
        ab = m.addSegment(a, b, 5, "MAIN ROAD");
        bc = m.addSegment(b, c, 5, "MAIN ROAD");
        out = m.addSegment(c, e, 5, "EAST ROAD");
        ad = m.addSegment(a, d, 5, "DETOUR");
        df = m.addSegment(d, f, 5, "DETOUR");
        fc = m.addSegment(f, c, 5, "DETOUR");
        bg = m.addSegment(b, g, 5, "STUB");
        gc = m.addSegment(g, c, 5, "SHORTCUT");
        gh = m.addSegment(g, h, 5, "LOOP");
        hc = m.addSegment(h, c, 5, "LOOP");
    }
    bool uses(int segment) const
    {
        std::vector<int> p = modelPath(result());
        return std::find(p.begin(), p.end(), segment) != p.end();
    }
    int route(const uint8_t opts[9]) { return search(opts, placeOn(in, 500), placeOn(out, 500)); }
    // The map with a rule on the direct road B-C, and distance mode with one option byte set.
    void buildWithRule(uint32_t flags, int roadClass, int form, int optionByte, int optionValue, uint8_t opts[9])
    {
        m = {};
        build();
        mapgen::Segment &direct = m.segments[static_cast<size_t>(bc)];
        direct.flags |= flags;
        direct.roadClass = roadClass;
        direct.form = form;
        std::memcpy(opts, kDistance, 9);
        if (optionByte >= 0) opts[optionByte] = static_cast<uint8_t>(optionValue);
    }
};

TEST_F(ExpansionChecksTest, EachRuleKeepsTheRouteOffTheDirectRoadOnlyWhereItApplies)
{
    enum Turn { NO_TURN, TURN_ON, TURN_OFF }; // a manoeuvre at B: {ab, bc} or {ab, bg}
    struct Case {
        const char *name;
        uint32_t flags; // of bc
        int roadClass, form;
        int optionByte, optionValue;
        int manoeuvreKind;
        Turn turn;
        bool direct;
    };
    const Case cases[] = {
        {"plain", 0, 5, 0, -1, 0, 0, NO_TURN, true},
        {"one-way with travel", 2, 5, 0, -1, 0, 0, NO_TURN, true},
        {"one-way against travel", 1, 5, 0, -1, 0, 0, NO_TURN, false},
        {"both direction bits", 3, 5, 0, -1, 0, 0, NO_TURN, false},
        {"no entry at its first node", 4, 5, 0, -1, 0, 0, NO_TURN, false},
        {"class 7", 0, 7, 0, -1, 0, 0, NO_TURN, false},
        {"toll, allowed", oracle::TOLL, 5, 0, -1, 0, 0, NO_TURN, true},
        {"toll, avoided", oracle::TOLL, 5, 0, RTOPT_AVOID_TOLLS, 1, 0, NO_TURN, false},
        {"unsealed, allowed", 0, 5, 1, -1, 0, 0, NO_TURN, true},
        {"unsealed, avoided", 0, 5, 1, RTOPT_AVOID_UNSEALED, 1, 0, NO_TURN, false},
        {"ferry, avoided", 0, 5, 3, RTOPT_AVOID_FERRIES, 1, 0, NO_TURN, false},
        {"prohibited turn {ab, bc}", 0, 5, 0, -1, 0, 2, TURN_ON, false},
        {"prohibition of another turn {ab, bg}", 0, 5, 0, -1, 0, 2, TURN_OFF, true},
        {"obligation to turn off {ab, bg}", 0, 5, 0, -1, 0, 1, TURN_OFF, false},
        {"obligation to go on {ab, bc}", 0, 5, 0, -1, 0, 1, TURN_ON, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        uint8_t opts[9];
        buildWithRule(k.flags, k.roadClass, k.form, k.optionByte, k.optionValue, opts);
        if (k.turn != NO_TURN) m.manoeuvres.push_back({b, k.manoeuvreKind, {ab, k.turn == TURN_ON ? bc : bg}});
        writeAndStart();
        ASSERT_EQ(route(opts), RTSTATUS_DONE);
        EXPECT_EQ(uses(bc), k.direct);
        TearDown();
        SetUp();
    }
}

// A start or destination within a few metres of a junction may leave or reach it over any
// segment of the node that the checks of every candidate allow after an ordinary open road.
// The rule on the direct road B-C holds a start on the road into B (or a destination on the
// road out of C) 2 m from the junction as it does 20 m from it.
TEST_F(ExpansionChecksTest, APlaceOnAJunctionNodeGetsTheChecksOfEveryCandidate)
{
    struct Case {
        const char *name;
        uint32_t flags; // of bc
        int roadClass, form;
        int optionByte, optionValue;
        int banType;  // on bc, 0 none
        int areaType; // over the middle of bc, 0 none
        bool direct;
    };
    const Case cases[] = {
        {"plain", 0, 5, 0, -1, 0, 0, 0, true},
        {"one-way against travel", 1, 5, 0, -1, 0, 0, 0, false},
        {"both direction bits", 3, 5, 0, -1, 0, 0, 0, false},
        {"no entry at its first node", 4, 5, 0, -1, 0, 0, 0, false},
        {"class 7", 0, 7, 0, -1, 0, 0, 0, false},
        {"toll, allowed", oracle::TOLL, 5, 0, -1, 0, 0, 0, true},
        {"toll, avoided", oracle::TOLL, 5, 0, RTOPT_AVOID_TOLLS, 1, 0, 0, false},
        {"unsealed, avoided", 0, 5, 1, RTOPT_AVOID_UNSEALED, 1, 0, 0, false},
        {"ferry, avoided", 0, 5, 3, RTOPT_AVOID_FERRIES, 1, 0, 0, false},
        {"ban type 1 costs 32 times", 0, 5, 0, -1, 0, 1, 0, false},
        {"ban type 3 forbids", 0, 5, 0, -1, 0, 3, 0, false},
        {"avoid area type 2 costs extra", 0, 5, 0, -1, 0, 0, 2, false},
        {"avoid area type 3 forbids", 0, 5, 0, -1, 0, 0, 3, false},
    };
    struct Placement {
        bool start;      // else the destination
        uint32_t metres; // from the junction
    };
    const Placement placements[] = {{true, 20}, {true, 2}, {false, 20}, {false, 2}};
    for (const Case &k : cases) {
        uint8_t opts[9];
        buildWithRule(k.flags, k.roadClass, k.form, k.optionByte, k.optionValue, opts);
        writeAndStart();
        rtbans_init();
        if (k.banType) { ASSERT_EQ(rtbansegments_insert(seg(bc), static_cast<uint8_t>(k.banType)), 1); }
        const auto &mid = m.nodes[static_cast<size_t>(b)].pos;
        Rect r{mid.x + 400, mid.y - 50, mid.x + 600, mid.y + 50};
        if (k.areaType) { ASSERT_NE(rtbanareas_add(&r, static_cast<uint8_t>(k.areaType)), nullptr); }
        for (const Placement &p : placements) {
            SCOPED_TRACE(testing::Message() << k.name << ": " << (p.start ? "start " : "destination ") << p.metres
                                            << " m from the junction");
            RoadLocation from =
                p.start ? placeOn(ab, m.segments[static_cast<size_t>(ab)].length - p.metres) : placeOn(in, 500);
            RoadLocation to = p.start ? placeOn(out, 500) : placeOn(out, p.metres);
            ASSERT_EQ(search(opts, from, to), RTSTATUS_DONE);
            EXPECT_EQ(uses(bc), k.direct);
        }
        TearDown();
        SetUp();
    }
}

// In time mode a place on a junction turns nowhere: it lies on the road it leaves by, so a
// start handed over on W -in- A 2 m before A leaving by A -ad- D costs what it costs handed over
// on A -ad- D (likewise a destination reached by A -ad- D from B); a start with a direction into
// the junction as one without (a destination with one is an address, kept to its street).
TEST_F(ExpansionChecksTest, APlaceOnAJunctionNodeCostsTheSameOnEveryRoadOfTheNode)
{
    build();
    writeAndStart();
    struct Case {
        const char *name;
        bool start;
    };
    for (const Case &k : {Case{"start leaving by A -ad- D", true}, Case{"destination reached by A -ad- D", false}}) {
        std::vector<uint32_t> costs;
        for (int road : {in, ad}) {
            for (int held = 0; held <= (k.start ? 1 : 0); ++held) {
                SCOPED_TRACE(testing::Message() << k.name << ", handed over on " << (road == in ? "in" : "ad")
                                                << (held ? " with a direction" : ""));
                uint32_t length = m.segments[static_cast<size_t>(in)].length;
                RoadLocation place = road == in ? placeOn(in, length - 2) : placeOn(ad, 2);
                if (!k.start && road == in)
                    place.towardEnd = 0, place.distToDestNode = static_cast<int32_t>(length - 2);
                place.numberSet = static_cast<uint8_t>(held);
                RoadLocation other = k.start ? placeOn(df, 500) : placeOn(bc, 500);
                ASSERT_EQ(k.start ? search(kTime, place, other) : search(kTime, other, place), RTSTATUS_DONE);
                costs.push_back(result().cost);
                EXPECT_EQ(costs.back(), costs.front());
            }
        }
    }
}

TEST_F(ExpansionChecksTest, ObligationOfThreeSegmentsIsFollowedToItsEnd)
{
    build();
    // The direct road is closed eastward; from B the stub leads on by the shortcut G-C unless
    // {ab, bg, gh} obliges the loop past H. The record sits at both junctions it spans.
    m.segments[static_cast<size_t>(bc)].flags |= 1;
    struct Case {
        bool obliged;
        std::vector<int> middle;
    };
    for (const Case &k : {Case{false, {ab, bg, gc}}, Case{true, {ab, bg, gh, hc}}}) {
        SCOPED_TRACE(k.obliged);
        m.manoeuvres.clear();
        if (k.obliged) {
            m.manoeuvres.push_back({b, 1, {ab, bg, gh}});
            m.manoeuvres.push_back({g, 1, {ab, bg, gh}});
        }
        writeAndStart();
        for (const uint8_t *opts : {kDistance, kTime}) {
            ASSERT_EQ(route(opts), RTSTATUS_DONE);
            std::vector<int> expected{in};
            expected.insert(expected.end(), k.middle.begin(), k.middle.end());
            expected.push_back(out);
            EXPECT_EQ(modelPath(result()), expected);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ExpansionChecksTest, BansAndAvoidAreas)
{
    build();
    writeAndStart();
    ASSERT_EQ(route(kDistance), RTSTATUS_DONE);
    uint32_t plainCost = result().cost;
    struct Case {
        const char *name;
        int banType;  // on bc, 0 none
        int areaType; // over the middle of bc, 0 none
        bool direct;
    };
    const Case cases[] = {
        {"ban type 1 costs 32 times", 1, 0, false},
        {"ban type 3 forbids", 3, 0, false},
        {"avoid area type 2 costs extra", 0, 2, false},
        {"avoid area type 3 forbids", 0, 3, false},
    };
    const auto &mid = m.nodes[static_cast<size_t>(b)].pos;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        rtbans_init();
        if (k.banType) { ASSERT_EQ(rtbansegments_insert(seg(bc), static_cast<uint8_t>(k.banType)), 1); }
        Rect r{mid.x + 400, mid.y - 50, mid.x + 600, mid.y + 50};
        if (k.areaType) { ASSERT_NE(rtbanareas_add(&r, static_cast<uint8_t>(k.areaType)), nullptr); }
        ASSERT_EQ(route(kDistance), RTSTATUS_DONE);
        EXPECT_EQ(uses(bc), k.direct);
        EXPECT_GT(result().cost, plainCost);
    }
}

TEST_F(ExpansionChecksTest, ForbiddenAreaMayBeLeftOrReachedButNotCrossed)
{
    build();
    writeAndStart();
    const auto &w = m.nodes[static_cast<size_t>(m.segments[static_cast<size_t>(in)].end1)].pos;
    const auto &e = m.nodes[static_cast<size_t>(m.segments[static_cast<size_t>(out)].end2)].pos;
    struct Case {
        const char *name;
        Rect area;
        int status;
    };
    // The start and destination roads are the only ways in and out.
    const Case cases[] = {
        {"holding the start", {w.x - 10, w.y - 100, w.x + 1200, w.y + 100}, RTSTATUS_DONE},
        {"holding the destination", {e.x - 1200, e.y - 100, e.x + 10, e.y + 100}, RTSTATUS_DONE},
        {"across both roads leaving A", {w.x + 1100, w.y - 100, w.x + 1200, w.y + 1700}, RTSTATUS_NO_ROUTE},
        {"across the start road ahead of the start", {w.x + 700, w.y - 100, w.x + 800, w.y + 100}, RTSTATUS_NO_ROUTE},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        rtbans_init();
        ASSERT_NE(rtbanareas_add(&k.area, GEOBAN_FORBIDDEN), nullptr);
        EXPECT_EQ(route(kDistance), k.status);
    }
}

TEST_F(ExpansionChecksTest, MeetingPointsHonourManoeuvresAcrossThem)
{
    // Origin chain W -in- A -ab- B -bg- G; the destination chain leaves G over gh or gc.
    struct Case {
        const char *name;
        int kind;     // of the record at B and G, 0 none
        bool viaLoop; // the destination leaves G over gh (else gc)
        bool allowed;
    };
    const Case cases[] = {
        {"no record", 0, false, true},
        {"obligation {ab, bg, gh} kept", 1, true, true},
        {"obligation {ab, bg, gh} broken", 1, false, false},
        {"prohibition {ab, bg, gh} completed", 2, true, false},
        {"prohibition {ab, bg, gh} not completed", 2, false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        m = {};
        build();
        if (k.kind) {
            m.manoeuvres.push_back({b, k.kind, {ab, bg, gh}});
            m.manoeuvres.push_back({g, k.kind, {ab, bg, gh}});
        }
        writeAndStart();
        rtsearchnode_init();
        auto node = [&](int at, int segment, SearchNode *parent, uint32_t g) {
            SearchNode *n = rtsearchnode_alloc();
            *n = {};
            n->key = this->node(at);
            n->segment = seg(segment);
            n->parent = rtsearchnode_link(parent);
            rtsearchnode_setG(n, g);
            return n;
        };
        SearchNode *atA = node(a, in, nullptr, 100), *atB = node(b, ab, atA, 200), *atG = node(g, bg, atB, 300);
        int farEnd = k.viaLoop ? h : c;
        SearchNode *beyond = node(farEnd, k.viaLoop ? hc : out, nullptr, 50);
        SearchNode *meeting = node(g, k.viaLoop ? gh : gc, beyond, 70);
        RouteOptions opts;
        std::memcpy(opts.bytes, kDistance, 9);
        ConvergencePoint cp;
        rtconvergencept_init(&cp, &opts, meeting, atG, 0);
        EXPECT_EQ(cp.origin, atG);
        EXPECT_EQ(rtconvergencept_evaluate(&cp), k.allowed ? 1 : 0);
        EXPECT_EQ(rtconvergencept_getCost(&cp), k.allowed ? 370u : 0xFFFFFFFFu) << "distance mode: no turn cost";
        rtsearchnode_freeAll();
        TearDown();
        SetUp();
    }
    // Both searches on the same segment at the meeting node form no route.
    build();
    writeAndStart();
    rtsearchnode_init();
    SearchNode *o = rtsearchnode_alloc(), *d = rtsearchnode_alloc();
    *o = {};
    *d = {};
    o->key = d->key = node(b);
    o->segment = d->segment = seg(ab);
    RouteOptions opts;
    std::memcpy(opts.bytes, kDistance, 9);
    ConvergencePoint cp;
    rtconvergencept_init(&cp, &opts, o, d, 1);
    EXPECT_EQ(rtconvergencept_evaluate(&cp), 0);
    rtsearchnode_freeAll();
}

} // namespace

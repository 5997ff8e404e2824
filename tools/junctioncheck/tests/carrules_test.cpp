// The tags read as OpenStreetMap defines them for a private car: access values and lists, the
// hierarchy of modes with its directions, barriers, one-ways per mode, which restriction
// relations bind a car, and the side traffic keeps to.
#include "carrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace junctioncheck;

// Turns an access reading into a word so that a failed check prints "private" against "closed"
// instead of two bare numbers. It serves the value, way and node tests below, which compare its
// results with EXPECT_STREQ because they are C strings: EXPECT_EQ would compare the pointers.
const char *name(Access a)
{
    // There is no default branch, so a compiler that checks enum coverage can point out an
    // enumerator added later without a case here.
    switch (a) {
    case Access::Open: return "open";
    case Access::Private: return "private";
    case Access::Closed: return "closed";
    case Access::Either: return "either";
    case Access::Destination: return "destination";
    }
    // Reached only by a value without a case above. Two different values that both end here would
    // compare as equal, so a new enumerator needs its own word before the tests can tell it apart.
    return "?";
}

// Each row passes a bare value, without its key, to carrules_value. Values that name other users,
// such as bus or foot, are expected to close the road to a private car, while an unknown value is
// left to either reading and not taken as closed.
TEST(CarRules, AccessValuesAndListsForACar)
{
    struct Case {
        const char *value;
        Access expected;
    };
    // In a list, a closing value beside private or destination leaves that milder reading:
    // "private;delivery" gives Private. Only an outright yes beside a no gives Either. The two
    // agricultural and forestry rows differ by a space after the semicolon, which must not change
    // the result.
    const Case cases[] = {
        {"yes", Access::Open},
        {"permissive", Access::Open},
        {"designated", Access::Open},
        {"destination", Access::Destination},
        {"private", Access::Private},
        {"customers", Access::Private},
        {"no", Access::Closed},
        {"agricultural", Access::Closed},
        {"forestry", Access::Closed},
        {"psv", Access::Closed},
        {"bus", Access::Closed},
        {"taxi", Access::Closed},
        {"minibus", Access::Closed},
        {"foot", Access::Closed},
        {"restricted", Access::Closed},
        {"military", Access::Closed},
        {"official", Access::Closed},
        {"emergency", Access::Closed},
        {"delivery", Access::Closed},
        {"permit", Access::Closed},
        {"unknown", Access::Either},
        {"discouraged", Access::Either},
        // Lists: every value closes, every one opens, or both (either reading).
        {"agricultural;forestry", Access::Closed},
        {"agricultural; forestry", Access::Closed},
        {"yes;permissive", Access::Open},
        {"private;delivery", Access::Private},
        {"destination;delivery", Access::Destination},
        {"yes;no", Access::Either},
    };
    // EXPECT lets the loop go on after a failure, so one run reports every wrong row, each named
    // by its value.
    for (const Case &c : cases) EXPECT_STREQ(name(carrules_value(c.value)), name(c.expected)) << c.value;
}

// Both directions are read from the same tags. With access=no and access:forward=yes, the forward
// tag opens the way forward, while backward only the plain access=no applies and the way stays
// closed.
TEST(CarRules, TheMostSpecificModeDecidesEachWayAlongTheWay)
{
    struct Case {
        Tags tags;
        Access forward, backward;
        // Compared word for word with the reason returned: the deciding tag as key=value, two tags
        // joined by " or " when they leave either reading, and empty when no tag speaks for that
        // direction.
        const char *why; // of the forward direction
    };
    // The emergency_access service acts as a default below the access tags. In the row with
    // access:forward=no the forward reason is that tag, but backward it does not apply, so the
    // service value still closes the way. In the last row motorcar=yes is more specific by mode
    // and access:forward=no by direction, hence Either forward; backward only motorcar=yes
    // applies, hence Open.
    const Case cases[] = {
        {{}, Access::Open, Access::Open, ""},
        {{{"access", "no"}, {"motorcar", "yes"}}, Access::Open, Access::Open, "motorcar=yes"},
        // A road for emergency vehicles: closed to a car its access tags do not let in.
        {{{"highway", "service"}, {"service", "emergency_access"}}, Access::Closed, Access::Closed, "service=emergency_access"},
        {{{"service", "emergency_access"}, {"motor_vehicle", "yes"}}, Access::Open, Access::Open, "motor_vehicle=yes"},
        {{{"service", "emergency_access"}, {"access:forward", "no"}}, Access::Closed, Access::Closed, "access:forward=no"},
        {{{"access", "yes"}, {"motor_vehicle", "no"}}, Access::Closed, Access::Closed, "motor_vehicle=no"},
        {{{"vehicle", "no"}, {"motor_vehicle", "destination"}},
         Access::Destination,
         Access::Destination,
         "motor_vehicle=destination"},
        {{{"motor_vehicle", "agricultural;forestry"}},
         Access::Closed,
         Access::Closed,
         "motor_vehicle=agricultural;forestry"},
        // Per direction.
        {{{"access", "no"}, {"access:forward", "yes"}}, Access::Open, Access::Closed, "access:forward=yes"},
        {{{"motorcar:backward", "no"}}, Access::Open, Access::Closed, ""},
        {{{"motor_vehicle:forward", "private"}, {"motor_vehicle", "yes"}},
         Access::Private,
         Access::Open,
         "motor_vehicle:forward=private"},
        // A direction tag of a general mode beside a plain tag of a specific one reads either way.
        {{{"motorcar", "yes"}, {"access:forward", "no"}},
         Access::Either,
         Access::Open,
         "motorcar=yes or access:forward=no"},
    };
    for (const Case &c : cases) {
        // The second argument picks the direction: true is along the way as drawn, false against
        // it.
        CarAccess f = carrules_wayAccess(c.tags, true), b = carrules_wayAccess(c.tags, false);
        // Adds the row's tags to a failure of any of the three checks below; the trace ends with
        // each pass of the loop.
        SCOPED_TRACE(testing::PrintToString(c.tags));
        EXPECT_STREQ(name(f.access), name(c.forward));
        EXPECT_STREQ(name(b.access), name(c.backward));
        EXPECT_EQ(f.why, c.why);
    }
}

// A node has one reading for both directions. Access tags are weighed first and the kind of
// barrier counts only without them: a bollard with access=no and motorcar=permissive is Open,
// because motorcar outranks access and either outranks the bollard. A node with neither a barrier
// nor an access tag is Open.
TEST(CarRules, BarriersCloseANodeOrNotByTheirKindUnlessAccessTagsSay)
{
    struct Case {
        Tags tags;
        Access expected;
    };
    const Case cases[] = {
        {{{"barrier", "bollard"}}, Access::Closed},
        {{{"barrier", "block"}}, Access::Closed},
        {{{"barrier", "jersey_barrier"}}, Access::Closed},
        {{{"barrier", "cycle_barrier"}}, Access::Closed},
        {{{"barrier", "kissing_gate"}}, Access::Closed},
        {{{"barrier", "chain"}}, Access::Closed},
        {{{"barrier", "bollard"}, {"motor_vehicle", "yes"}}, Access::Open},
        {{{"barrier", "bollard"}, {"access", "no"}, {"motorcar", "permissive"}}, Access::Open},
        {{{"barrier", "gate"}}, Access::Open},
        {{{"barrier", "lift_gate"}}, Access::Open},
        {{{"barrier", "swing_gate"}}, Access::Open},
        {{{"barrier", "toll_booth"}}, Access::Open},
        {{{"barrier", "cattle_grid"}}, Access::Open},
        {{{"barrier", "gate"}, {"access", "private"}}, Access::Private},
        {{{"barrier", "lift_gate"}, {"motor_vehicle", "no"}}, Access::Closed},
        {{{"barrier", "gate"}, {"access", "no"}, {"motorcar", "yes"}}, Access::Open},
        // Kinds the wiki leaves to the tags, and unknown ones: either reading.
        {{{"barrier", "kerb"}}, Access::Either},
        {{{"barrier", "yes"}}, Access::Either},
        {{{"barrier", "garage door"}}, Access::Either},
        // Access on a node without a barrier.
        {{{"access", "no"}}, Access::Closed},
        {{{"motor_vehicle", "no"}}, Access::Closed},
        {{{"highway", "traffic_signals"}}, Access::Open},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(name(carrules_nodeAccess(c.tags).access), name(c.expected)) << testing::PrintToString(c.tags);
}

// The tag of the most specific mode wins: oneway:motor_vehicle=-1 beside oneway:motorcar=yes gives
// 1. Roundabouts and motorways are one-way without a tag, but an explicit oneway=no on a
// roundabout or a motorway link brings the result back to 0.
TEST(CarRules, OneWaysPerModeRingsMotorwaysAndReversibleRoads)
{
    struct Case {
        Tags tags;
        // 1 is one-way in the direction the way is drawn, -1 against it, 0 no one-way that binds a
        // car.
        int along;
        // In these rows reversible comes only with along 0, since no fixed direction can be named,
        // and doubtful only with a direction: along then says which way the one-way runs if it
        // holds at all.
        bool reversible, doubtful;
    };
    // The condition "(Mo-Fr 07:00-09:00; Sa 08:00-12:00)" has a semicolon inside its brackets, so
    // clauses must not be split there. In "no @ (Su); -1 @ (16:00-18:00)" the semicolon does part
    // two clauses: the first only opens a road already open both ways, the second leaves a
    // doubtful -1.
    const Case cases[] = {
        {{}, 0, false, false},
        {{{"oneway", "yes"}}, 1, false, false},
        {{{"oneway", "-1"}}, -1, false, false},
        {{{"oneway", "reverse"}}, -1, false, false},
        {{{"oneway", "yes"}, {"oneway:motorcar", "no"}}, 0, false, false},
        {{{"oneway", "no"}, {"oneway:motor_vehicle", "yes"}}, 1, false, false},
        {{{"oneway:vehicle", "-1"}}, -1, false, false},
        {{{"oneway:motor_vehicle", "-1"}, {"oneway:motorcar", "yes"}}, 1, false, false},
        // Other modes' one-ways bind no car.
        {{{"oneway:bicycle", "yes"}}, 0, false, false},
        {{{"oneway", "yes"}, {"oneway:bicycle", "no"}}, 1, false, false},
        {{{"oneway", "reversible"}}, 0, true, false},
        {{{"oneway", "alternating"}}, 0, false, false},
        {{{"junction", "roundabout"}}, 1, false, false},
        {{{"junction", "circular"}}, 1, false, false},
        {{{"junction", "roundabout"}, {"oneway", "no"}}, 0, false, false},
        {{{"highway", "motorway"}}, 1, false, false},
        {{{"highway", "motorway_link"}}, 1, false, true},
        {{{"highway", "motorway_link"}, {"oneway", "no"}}, 0, false, false},
        // One-way at some hours: kept or not by a car that cannot tell the hour.
        {{{"oneway:conditional", "yes @ (Mo-Fr 07:00-09:00)"}}, 1, false, true},
        {{{"oneway:conditional", "-1 @ (Mo-Fr 07:00-09:00; Sa 08:00-12:00)"}}, -1, false, true},
        {{{"oneway", "no"}, {"oneway:motor_vehicle:conditional", "yes @ (22:00-06:00)"}}, 1, false, true},
        {{{"oneway:conditional", "no @ (Su); -1 @ (16:00-18:00)"}}, -1, false, true},
        // A timed opening, or one-ways both ways at different hours, leave a way both ways.
        {{{"oneway", "yes"}, {"oneway:conditional", "no @ (Su)"}}, 1, false, false},
        {{{"oneway:conditional", "yes @ (Mo); -1 @ (Tu)"}}, 0, false, false},
        {{{"oneway:bicycle:conditional", "yes @ (Mo)"}}, 0, false, false},
    };
    for (const Case &c : cases) {
        OneWay o = carrules_oneway(c.tags);
        SCOPED_TRACE(testing::PrintToString(c.tags));
        EXPECT_EQ(o.along, c.along);
        EXPECT_EQ(o.reversible, c.reversible);
        EXPECT_EQ(o.doubtful, c.doubtful);
    }
}

// Whether a relation binds depends on its tags together with how many from and to members it has,
// so each row gives both counts beside the tags.
TEST(CarRules, RestrictionRelationsThatBindACar)
{
    struct Case {
        Tags tags;
        size_t froms, tos;
        Binding binding;
        // The restriction value read for a car. It is also expected where the relation is timed,
        // bans nothing or is invalid for its value or counts, and is empty where the relation is
        // not for cars or is no restriction at all.
        const char *value;
    };
    const Tags plain = {{"type", "restriction"}, {"restriction", "no_left_turn"}};
    // Works on a copy of the plain relation and assigns by key, so a given "restriction" replaces
    // no_left_turn, while other keys are added beside it.
    auto with = [&](Tags more) {
        Tags t = plain;
        for (auto &[k, v] : more) t[k] = v;
        return t;
    };
    // restriction:motorcar outranks the plain tag, so only_straight_on replaces no_left_turn. A
    // conditional value is read up to its "@"; where that is "none", the plain no_left_turn is the
    // value and the relation is Timed.
    const Case cases[] = {
        {plain, 1, 1, Binding::Binds, "no_left_turn"},
        {with({{"except", "psv;bicycle"}}), 1, 1, Binding::Binds, "no_left_turn"},
        {with({{"except", "bicycle;motorcar"}}), 1, 1, Binding::NotForCars, ""},
        {with({{"except", "motor_vehicle"}}), 1, 1, Binding::NotForCars, ""},
        {with({{"restriction:motorcar", "only_straight_on"}}), 1, 1, Binding::Binds, "only_straight_on"},
        {{{"type", "restriction"}, {"restriction:motorcar", "no_u_turn"}}, 1, 1, Binding::Binds, "no_u_turn"},
        {{{"type", "restriction"}, {"restriction:hgv", "no_u_turn"}}, 1, 1, Binding::NotForCars, ""},
        {{{"type", "restriction:hgv"}, {"restriction", "no_u_turn"}}, 1, 1, Binding::NotForCars, ""},
        {{{"type", "restriction:motorcar"}, {"restriction", "no_u_turn"}}, 1, 1, Binding::Binds, "no_u_turn"},
        // Held to hours the card cannot tell.
        {{{"type", "restriction"}, {"restriction:conditional", "no_left_turn @ (Mo-Fr 07:00-09:00)"}},
         1,
         1,
         Binding::Timed,
         "no_left_turn"},
        {with({{"restriction:conditional", "none @ (Sa,Su)"}}), 1, 1, Binding::Timed, "no_left_turn"},
        {with({{"hour_on", "7:00"}, {"hour_off", "9:00"}}), 1, 1, Binding::Timed, "no_left_turn"},
        {with({{"restriction", "no_right_turn_on_red"}}), 1, 1, Binding::NoBan, "no_right_turn_on_red"},
        {with({{"restriction", "no_turn_on_red"}}), 1, 1, Binding::NoBan, "no_turn_on_red"},
        // Several from ways for no_entry, several to ways for no_exit, nothing else.
        {with({{"restriction", "no_entry"}}), 3, 1, Binding::Binds, "no_entry"},
        {with({{"restriction", "no_exit"}}), 1, 2, Binding::Binds, "no_exit"},
        {with({{"restriction", "no_exit"}}), 2, 1, Binding::Invalid, "no_exit"},
        {plain, 2, 1, Binding::Invalid, "no_left_turn"},
        {plain, 1, 0, Binding::Invalid, "no_left_turn"},
        {with({{"restriction", "give_way"}}), 1, 1, Binding::Invalid, "give_way"},
        {{{"type", "multipolygon"}}, 1, 1, Binding::Invalid, ""},
    };
    for (const Case &c : cases) {
        RestrictionRule r = carrules_restriction(c.tags, c.froms, c.tos);
        // The counts belong in the trace because several rows share the plain tags and differ only
        // in them.
        SCOPED_TRACE(testing::PrintToString(c.tags) + " " + std::to_string(c.froms) + "/" + std::to_string(c.tos));
        // The cast makes a failure show plain numbers, the enumerators' values in Binding; the
        // rule's own reason is printed beside them.
        EXPECT_EQ(static_cast<int>(r.binding), static_cast<int>(c.binding)) << r.why;
        EXPECT_EQ(r.value, c.value);
    }
}

// The result is 1 where traffic keeps right, -1 where it keeps left and 0 where the boundaries
// disagree, as with GB and FR together; IE and GB agree on -1. Without any boundary it is 1. A
// driving_side tag outranks the country code, so "right" on GB gives 1.
TEST(CarRules, TrafficKeepsLeftByTheCountrysDrivingSideOrItsCode)
{
    const Tags country = {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "2"}};
    auto with = [&](Tags more) {
        Tags t = country;
        for (auto &[k, v] : more) t[k] = v;
        return t;
    };
    struct Case {
        std::vector<Tags> boundaries;
        int side;
    };
    const Case cases[] = {
        {{}, 1},
        {{with({{"ISO3166-1", "FR"}})}, 1},
        {{with({{"ISO3166-1", "GB"}})}, -1},
        {{with({{"ISO3166-1:alpha2", "JP"}})}, -1},
        {{with({{"ISO3166-1", "IE"}}), with({{"ISO3166-1", "GB"}})}, -1},
        {{with({{"driving_side", "left"}})}, -1},
        {{with({{"driving_side", "right"}, {"ISO3166-1", "GB"}})}, 1},
        {{with({{"ISO3166-1", "GB"}}), with({{"ISO3166-1", "FR"}})}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(carrules_drivingSide(c.boundaries), c.side) << testing::PrintToString(c.boundaries);
    EXPECT_TRUE(carrules_isCountryBoundary(country));
    // Assigning admin_level replaces the 2 and keeps the other tags, so the level alone makes the
    // difference between this check and the one before.
    EXPECT_FALSE(carrules_isCountryBoundary(with({{"admin_level", "4"}})));
}

} // namespace
